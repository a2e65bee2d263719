// The fillable PDF in programs nobody on this project wrote: each shipped
// sample and a world sheet of twenty capitals, exported by the program's
// command line, filled in and saved by pdf.js (Firefox's PDF engine) and by
// pdf-lib with long, accented, Greek and Cyrillic answers, then drawn by
// poppler, mupdf and Ghostscript: every answer shows whole inside its field.
// The clients are installed by scripts/setup.sh (apt: mupdf-tools,
// ghostscript, poppler-utils; npm: pdfjs-dist, pdf-lib into <build>/npm); a
// missing one fails these tests.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "answer_ink.h"
#include "pdf_form.h"
#include <qpdf/QPDFWriter.hh>
#include "test_support.h"
#include "tool_run.h"

using namespace kartavel::test;

namespace {

QString NpmDir()
{
    return BinaryDir() + QStringLiteral("/npm");
}

// Text `phrase` repeated and cut to `n` characters (no space at its end).
QString OfLength(const QString &phrase, int n)
{
    QString s;
    while (s.size() < n)
        s += (s.isEmpty() ? QString() : QStringLiteral(" ")) + phrase;
    s.truncate(n);
    while (s.endsWith(u' ') && s.size() > 1)
        s[s.size() - 1] = u'x';
    return s;
}

// What a student types: names of real places and people, short and long,
// in Latin with accents, Greek and Cyrillic; the long ones as long as
// `longest` characters.
QStringList Answers(int longest)
{
    return {QStringLiteral("Washington, D.C."),
            QStringLiteral("Москва"),
            QStringLiteral("Αθήνα"),
            QStringLiteral("São Paulo"),
            OfLength(QStringLiteral("Ciudad Autónoma de Buenos Aires"), longest),
            QStringLiteral("South Dakota"),
            QStringLiteral("Buenos Aires"),
            OfLength(QStringLiteral("Петропавловск-Камчатский"), longest),
            QStringLiteral("Kuala Lumpur"),
            QStringLiteral("Ouagadougou"),
            OfLength(QStringLiteral("Αλεξανδρούπολη Θεσσαλονίκη"), longest),
            QStringLiteral("Zoë Núñez")};
}

// The values typed into every field of `form`: answers in turn, a number
// where the map's auto number stood, a name and a class in the header.
std::map<QString, QString> TypedValues(const PdfForm &form, int longest)
{
    const QStringList answers = Answers(longest);
    std::map<QString, QString> typed;
    int next = 0;
    for (const PdfFormField &f : form.fields) {
        if (f.name == QLatin1String("name"))
            typed[f.name] = QStringLiteral("Zoë Núñez");
        else if (f.name == QLatin1String("class"))
            typed[f.name] = QStringLiteral("6Б");
        else if (f.name == QLatin1String("teacher"))
            typed[f.name] = QStringLiteral("Κα Παπαδοπούλου");
        else if (f.name == QLatin1String("date"))
            typed[f.name] = QStringLiteral("13 December");
        else if (f.name.startsWith(QLatin1String("number-")))
            typed[f.name] = QString::number(7 + next++ % 13);
        else
            typed[f.name] = answers[next++ % answers.size()];
    }
    return typed;
}

// Fills `in` with `client` ("pdfjs", "pdflib") into `out`.
bool Fill(const QString &client, const QString &in, const QString &out,
          const std::map<QString, QString> &values)
{
    QJsonObject json;
    for (const auto &[k, v] : values)
        json.insert(k, v);
    const QString valuesFile = out + QStringLiteral(".json");
    QFile f(valuesFile);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(QJsonDocument(json).toJson());
    f.close();
    const ToolRun r = RunTool(
        QStringLiteral("node"),
        {SourceDir() + QStringLiteral("/tests/printing/clients/fill_form.mjs"), client, in, out, valuesFile},
        NpmDir());
    EXPECT_EQ(r.code, 0) << client.toStdString() << ": " << r.err.toStdString()
                         << "\n(npm packages: scripts/setup.sh installs them into " << NpmDir().toStdString()
                         << ")";
    return r.code == 0 && QFile::exists(out);
}

std::vector<TypedAnswer> ToAnswers(const QString &pdf, const PdfForm &form,
                                   const std::map<QString, QString> &typed)
{
    const QString info = QString::fromUtf8([&] {
        QProcess p;
        p.start(QStringLiteral("pdfinfo"), {pdf});
        p.waitForFinished(30000);
        return p.readAllStandardOutput();
    }());
    double height = 0;
    for (const QString &line : info.split(u'\n'))
        if (line.startsWith(QLatin1String("Page size:")))
            height = line.mid(10).simplified().split(u' ').value(2).toDouble();
    std::vector<TypedAnswer> answers;
    for (const PdfFormField &f : form.fields)
        if (typed.count(f.name))
            answers.push_back({f.name, typed.at(f.name),
                               QRectF(QPointF(f.llx, height - f.ury), QPointF(f.urx, height - f.lly))});
    return answers;
}

class PdfClientsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QFile::exists(NpmDir() + QStringLiteral("/node_modules/pdfjs-dist/package.json")) &&
                    QFile::exists(NpmDir() + QStringLiteral("/node_modules/pdf-lib/package.json")))
            << "pdfjs-dist and pdf-lib are not installed in " << NpmDir().toStdString()
            << ": run scripts/setup.sh";
    }

    // The fillable PDF of a saved worksheet, as the command line writes it.
    QString exportForm(const QString &sheet, const QString &name, QString *stderrText = nullptr)
    {
        const QString pdf = dir.filePath(name + QStringLiteral(".pdf"));
        const ToolRun r = RunTool(BinaryDir() + QStringLiteral("/kartavel"),
                                  {QStringLiteral("--export-pdf"), pdf, QStringLiteral("--fillable"), sheet});
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        if (stderrText)
            *stderrText = r.err;
        return pdf;
    }

    // Fills the form in both clients and checks the answers in all renderers.
    void fillAndCheck(const QString &form, const QString &name, int longest)
    {
        const PdfForm f = ReadPdfForm(form);
        const std::map<QString, QString> typed = TypedValues(f, longest);
        for (const QString &client : {QStringLiteral("pdfjs"), QStringLiteral("pdflib")}) {
            SCOPED_TRACE(client.toStdString());
            const QString folder = dir.filePath(name + u'-' + client);
            QDir().mkpath(folder);
            const QString filled = folder + QStringLiteral("/filled.pdf");
            ASSERT_TRUE(Fill(client, form, filled, typed));
            const QStringList faults = AnswerFaults(form, filled, ToAnswers(form, f, typed), folder);
            EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
            keep(folder, name + u'-' + client);
        }
    }

    // Renderings kept for a look when KARTAVEL_PDF_SHOTS names a folder.
    static void keep(const QString &folder, const QString &stem)
    {
        const QString shots = qEnvironmentVariable("KARTAVEL_PDF_SHOTS");
        if (shots.isEmpty())
            return;
        QDir().mkpath(shots);
        for (const QString &r :
             {QStringLiteral("poppler"), QStringLiteral("mupdf"), QStringLiteral("ghostscript")}) {
            const QString to = shots + u'/' + stem + u'-' + r + QStringLiteral(".png");
            QFile::remove(to);
            QFile::copy(folder + u'/' + r + QStringLiteral(".png"), to);
        }
        QFile::remove(shots + u'/' + stem + QStringLiteral(".pdf"));
        QFile::copy(folder + QStringLiteral("/filled.pdf"), shots + u'/' + stem + QStringLiteral(".pdf"));
    }

    // fillable_demo's world sheet of twenty capitals as a fillable PDF ("" when it cannot be made).
    QString worldForm()
    {
        const QString map = BinaryDir() + QStringLiteral("/maps/WLMEWorld.mw0");
        if (!QFile::exists(map)) {
            ADD_FAILURE() << "no " << map.toStdString() << ": build the maps";
            return {};
        }
        const ToolRun demo =
            RunTool(BinaryDir() + QStringLiteral("/tests/printing/fillable_demo"), {map, dir.path()});
        if (demo.code != 0) {
            ADD_FAILURE() << demo.err.toStdString();
            return {};
        }
        return exportForm(dir.filePath(QStringLiteral("capitals.mw1")), QStringLiteral("world"));
    }

    QTemporaryDir dir;
};

TEST_F(PdfClientsTest, AWorldSheetsAnswersShowWholeInEveryReader)
{
    const QString form = worldForm();
    ASSERT_FALSE(form.isEmpty());
    const PdfForm f = ReadPdfForm(form);
    int answers = 0;
    for (const PdfFormField &field : f.fields)
        answers += field.name.startsWith(QLatin1String("answer-"));
    EXPECT_EQ(answers, 20);
    fillAndCheck(form, QStringLiteral("world"), 24);
}

struct SampleCase {
    const char *file;
    const char *fieldPrefix; // of its answer fields
    int fields;
    int longestName;
};

void PrintTo(const SampleCase &c, std::ostream *os)
{
    *os << c.file;
}

class PdfClientsSampleTest : public PdfClientsTest, public ::testing::WithParamInterface<SampleCase> {};

TEST_P(PdfClientsSampleTest, AnswersShowWholeInEveryReader)
{
    const SampleCase &c = GetParam();
    const QString sheet =
        BinaryDir() + QStringLiteral("/Samples/") + QLatin1String(c.file) + QStringLiteral(".mw1");
    ASSERT_TRUE(QFile::exists(sheet)) << "no " << sheet.toStdString() << ": build the samples";
    QString said;
    const QString name = QString::fromLatin1(c.file).replace(u' ', u'-');
    const QString form = exportForm(sheet, name, &said);
    const PdfForm f = ReadPdfForm(form);
    int answers = 0;
    for (const PdfFormField &field : f.fields)
        answers += *c.fieldPrefix && field.name.startsWith(QLatin1String(c.fieldPrefix));
    EXPECT_EQ(answers, c.fields);
    // Nothing to type an answer into is said, and the form still written.
    EXPECT_EQ(said.contains(QLatin1String("warning: This worksheet gives students nowhere to type")),
              c.fields == 0)
        << said.toStdString();
    fillAndCheck(form, name, std::max(24, c.longestName));
}

INSTANTIATE_TEST_SUITE_P(Samples, PdfClientsSampleTest,
                         ::testing::Values(SampleCase{"Auto Numbers as Answers", "number-", 20, 10},
                                           SampleCase{"Map Labels as Answers", "label-", 15, 12},
                                           SampleCase{"Place Names as Answers", "answer-", 20, 12},
                                           SampleCase{"Fills as Answers", "", 0, 11}),
                         [](const ::testing::TestParamInfo<SampleCase> &info) {
                             return QString::fromLatin1(info.param.file).remove(u' ').toStdString();
                         });

// The check itself: an answer typed at a fixed size too large for its field
// is cut by the reader, and the check says so (in poppler's text and in
// every renderer it is the same field).
TEST_F(PdfClientsTest, ACutAnswerIsFound)
{
    const QString form = worldForm();
    ASSERT_FALSE(form.isEmpty());

    // The field of answer 2 at a fixed size too large for the answer.
    const QString fixed = dir.filePath(QStringLiteral("fixed.pdf"));
    {
        const QByteArray in = form.toLocal8Bit(), out = fixed.toLocal8Bit();
        QPDF q;
        q.processFile(in.constData());
        for (QPDFFormFieldObjectHelper &field : QPDFAcroFormDocumentHelper(q).getFormFields())
            if (field.getFullyQualifiedName() == "answer-2")
                field.getObjectHandle().replaceKey("/DA",
                                                   QPDFObjectHandle::newString("/LiberationSans 18 Tf 0 g"));
        QPDFWriter w(q, out.constData());
        w.write();
    }
    const PdfForm f = ReadPdfForm(fixed);
    const std::map<QString, QString> typed{{QStringLiteral("answer-1"), QStringLiteral("Москва")},
                                           {QStringLiteral("answer-2"), QStringLiteral("Washington, D.C.")}};
    for (const QString &client : {QStringLiteral("pdfjs"), QStringLiteral("pdflib")}) {
        SCOPED_TRACE(client.toStdString());
        const QString folder = dir.filePath(client);
        QDir().mkpath(folder);
        ASSERT_TRUE(Fill(client, fixed, folder + QStringLiteral("/filled.pdf"), typed));
        const QStringList faults =
            AnswerFaults(fixed, folder + QStringLiteral("/filled.pdf"), ToAnswers(fixed, f, typed), folder);
        ASSERT_FALSE(faults.isEmpty());
        for (const QString &fault : faults)
            EXPECT_TRUE(fault.contains(QLatin1String("answer-2"))) << fault.toStdString();
    }
}

} // namespace
