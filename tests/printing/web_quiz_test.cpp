// The web quiz as a file: its answers hashed (never in the page as text),
// its inputs where the sheet's writing spaces are, the SCORM package a real
// zip with a well-formed manifest, and the file written through the atomic
// writer. The browser tests (web_quiz_browser_test) run the page itself.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include "files/saved_worksheet.h"
#include "print_fixture.h"
#include "printing/quiz_answers.h"
#include "printing/map_export.h"
#include "printing/web_quiz.h"
#include "printing/web_quiz_commands.h"
#include "quiz_normalise_table.h"
#include "util/zip_writer.h"
#include "worksheet/views.h"

using namespace kartavel;
using namespace kartavel::test;

namespace {

// The outcome of one tool run: code stays -1 when the tool did not start, timed out or crashed,
// and out stays raw bytes so extracted entries compare exactly.
struct ToolRun {
    int code = -1;
    QByteArray out;
    QString err;
};

// Blocks for up to 10 seconds to start and 60 to finish; if either wait fails, code stays -1 and
// err names the program, so a missing unzip or xmllint fails the check on code instead of hanging.
ToolRun Tool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    ToolRun r;
    if (!p.waitForStarted(10000) || !p.waitForFinished(60000)) {
        r.err = program + QStringLiteral(" did not run (scripts/setup.sh installs it)");
        return r;
    }
    // A crash counts as -1, never as its exit code, so a crashed tool cannot pass a check for 0.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// The page's data: the JSON the script reads.
QJsonObject QuizData(const QByteArray &html)
{
    const QString page = QString::fromUtf8(html);
    // The lazy group stops at the first closing script tag, and DotMatchesEverythingOption lets
    // the JSON span lines; no match, or JSON that is not an object, gives an empty object, so
    // later lookups read as missing.
    static const QRegularExpression data(
        QStringLiteral(R"(<script type="application/json" id="quiz-data">(.*?)</script>)"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = data.match(page);
    return m.hasMatch() ? QJsonDocument::fromJson(m.captured(1).toUtf8()).object() : QJsonObject();
}

} // namespace

TEST(QuizAnswersTest, NormalisesAsTheTableSays)
{
    // The browser test sends this same table to the page's script, so a row changed here changes
    // what both sides must produce.
    for (const auto &[typed, normalised] : NormaliseTable())
        EXPECT_EQ(NormaliseAnswer(typed), normalised) << typed.toStdString();
}

TEST(QuizAnswersTest, HashesTheSaltedNormalisedAnswerWithSha256)
{
    // sha256sum of "k3y:paris" and "k3y:sao paulo".
    EXPECT_EQ(AnswerHash(QStringLiteral("k3y"), QStringLiteral(" The PARIS")),
              QStringLiteral("2cf1052ad312b2dc2d8dae11c63244e83bfa0228cedaae3855f15ea5fdd429fd"));
    // The first call shows normalising comes before salting: " The PARIS" loses its spaces, its
    // leading word "the" and its capitals, leaving "paris"; here the ã folds to a.
    EXPECT_EQ(AnswerHash(QStringLiteral("k3y"), QStringLiteral("São Paulo")),
              QStringLiteral("88d4b92062a87dcc8e299efa75f18871fe6594a97b175998c05924fb777cb3f3"));
    // Each salt is 32 characters, and two drawn in a row must differ.
    const QString a = NewQuizSalt(), b = NewQuizSalt();
    EXPECT_EQ(a.size(), 32);
    EXPECT_NE(a, b);
}

TEST(ZipWriterTest, WritesAnArchiveUnzipReads)
{
    EXPECT_EQ(Crc32("123456789"), 0xCBF43926u); // the standard check value
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A thousand copies of a line with a two-byte UTF-8 character make an entry of several
    // kilobytes, and empty.txt checks an entry of zero bytes.
    const QByteArray page = QByteArray("<p>Zoë</p>\n").repeated(1000);
    const QString zip = dir.filePath(QStringLiteral("p.zip"));
    WriteFileBytes(zip, ZipStored({{QStringLiteral("imsmanifest.xml"), "<manifest/>"},
                                   {QStringLiteral("index.html"), page},
                                   {QStringLiteral("empty.txt"), QByteArray()}}));
    // unzip -t checks every entry against its stored CRC, -Z1 lists the names one per line in
    // archive order, and -p writes one entry's bytes to standard output.
    const ToolRun test = Tool(QStringLiteral("unzip"), {QStringLiteral("-t"), zip});
    EXPECT_EQ(test.code, 0) << test.out.toStdString() << test.err.toStdString();
    const ToolRun list = Tool(QStringLiteral("unzip"), {QStringLiteral("-Z1"), zip});
    EXPECT_EQ(list.out, "imsmanifest.xml\nindex.html\nempty.txt\n");
    EXPECT_EQ(Tool(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, QStringLiteral("index.html")}).out,
              page);
}

class WebQuizTest : public PrintFixture {};

TEST_F(WebQuizTest, ThePageHasAnInputOnEveryAnswerLineAndNoAnswerAsText)
{
    Worksheet &ws = fullWorksheet();
    // With numbers shown in place of the names, the names become the answers to type.
    ws.optPlaceNamesList = kShowNumbers;
    AnswerKeyView(ws); // the quiz is the students' sheet whatever shows
    QuizSheet sheet;
    ASSERT_EQ(DrawQuizSheet(ws, AppSettings(), sheet).number, 0);
    EXPECT_TRUE(ws.lblWordList(1).visible) << "the view that showed is put back";
    QStringList answers;
    for (const QuizField &f : sheet.fields) {
        // Every input rectangle must lie inside the page, since the inputs sit over the drawn
        // writing spaces.
        EXPECT_TRUE(QRectF(QPointF(0, 0), sheet.size).contains(f.rect)) << f.name.toStdString();
        if (!f.answer.isEmpty())
            answers << f.name + u'=' + f.answer;
    }
    EXPECT_EQ(answers, (QStringList{QStringLiteral("answer-1=Danube"), QStringLiteral("answer-2=Rhine"),
                                    QStringLiteral("answer-3=Volga")}));

    for (const bool showAnswers : {false, true}) {
        SCOPED_TRACE(showAnswers);
        const QString salt = NewQuizSalt();
        const QByteArray html = QuizPageHtml(sheet, {showAnswers, false}, salt);
        // Both sides are lowercased, so the name fails the check in any casing, with or without
        // show answers.
        for (const QString &name :
             {QStringLiteral("Danube"), QStringLiteral("Rhine"), QStringLiteral("Volga")})
            EXPECT_FALSE(html.toLower().contains(name.toLower().toUtf8())) << name.toStdString();
        // Hashes are taken in field order, skipping fields without one, and must equal the salted
        // hashes of the lowercased names: the page holds normalised answers hashed with this
        // page's salt.
        const QJsonArray fields = QuizData(html).value(QStringLiteral("fields")).toArray();
        QStringList hashes;
        for (const QJsonValue &v : fields)
            if (v.toObject().contains(QStringLiteral("hash")))
                hashes << v.toObject().value(QStringLiteral("hash")).toString();
        EXPECT_EQ(hashes, (QStringList{AnswerHash(salt, QStringLiteral("danube")),
                                       AnswerHash(salt, QStringLiteral("rhine")),
                                       AnswerHash(salt, QStringLiteral("volga"))}));
        EXPECT_EQ(html.contains("id=\"show\""), showAnswers);
        // Nothing the browser would fetch.
        static const QRegularExpression fetch(QStringLiteral(R"((src|href)\s*=\s*"(?!#))"));
        // The pattern matches any src or href whose value does not start with '#', so only links
        // within the page pass.
        EXPECT_FALSE(QString::fromUtf8(html).contains(fetch));
    }
}

TEST_F(WebQuizTest, TheScormPackageIsAZipWithAWellFormedManifest)
{
    Worksheet &ws = fullWorksheet();
    ws.optPlaceNamesList = kShowNumbers;
    const QString zip = dir.filePath(QStringLiteral("quiz.zip"));
    // The second option asks for the SCORM package; the first, show answers, is off.
    ASSERT_EQ(ExportWebQuiz(ws, zip, {false, true}, AppSettings()).number, 0);
    ASSERT_EQ(Tool(QStringLiteral("unzip"), {QStringLiteral("-tq"), zip}).code, 0);
    const QString folder = dir.filePath(QStringLiteral("unpacked"));
    ASSERT_EQ(Tool(QStringLiteral("unzip"), {QStringLiteral("-q"), zip, QStringLiteral("-d"), folder}).code,
              0);
    const QString manifest = folder + QStringLiteral("/imsmanifest.xml");
    const ToolRun lint = Tool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), manifest});
    EXPECT_EQ(lint.code, 0) << lint.err.toStdString();
    // Each query runs xmllint once and returns its trimmed output, which is empty when the query
    // finds nothing.
    const auto xpath = [&](const QString &path) {
        return QString::fromUtf8(
                   Tool(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), path, manifest}).out)
            .trimmed();
    };
    // Matching by local-name() finds elements and attributes whatever namespace prefixes the
    // manifest uses.
    const QString ns = QStringLiteral("/*[local-name()='manifest']");
    EXPECT_EQ(
        xpath(
            QStringLiteral("string(%1/*[local-name()='metadata']/*[local-name()='schemaversion'])").arg(ns)),
        QStringLiteral("1.2"));
    const QString resource = ns + QStringLiteral("/*[local-name()='resources']/*[local-name()='resource']");
    EXPECT_EQ(xpath(QStringLiteral("string(%1/@href)").arg(resource)), QStringLiteral("index.html"));
    EXPECT_EQ(xpath(QStringLiteral("string(%1/@*[local-name()='scormtype'])").arg(resource)),
              QStringLiteral("sco"));
    // The organization's item points at that resource.
    EXPECT_EQ(xpath(QStringLiteral(
                        "string(%1/*[local-name()='organizations']/*/*[local-name()='item']/@identifierref)")
                        .arg(ns)),
              xpath(QStringLiteral("string(%1/@identifier)").arg(resource)));
    const QJsonObject data = QuizData(ReadFileBytes(folder + QStringLiteral("/index.html")));
    EXPECT_TRUE(data.value(QStringLiteral("scorm")).toBool());
}

TEST_F(WebQuizTest, IsWrittenThroughATemporaryFileAndNeverOverItsWorksheet)
{
    Worksheet &ws = fullWorksheet();
    ws.optPlaceNamesList = kShowNumbers;
    const QString saved = dir.filePath(QStringLiteral("rivers.mw1"));
    WriteWorksheetPair(ws, nullptr, saved);
    const QByteArray before = ReadFileBytes(saved);
    Error mapError;
    Worksheet &opened = OpenWorksheetDocument(saved, &mapError);
    ASSERT_EQ(mapError.number, 0);
    // Exporting onto the saved worksheet or onto its picture file must fail, and the byte
    // comparison after shows the worksheet was left as it was.
    for (const QString &own : {saved, PicturePathForReading(saved)})
        EXPECT_NE(ExportWebQuiz(opened, own, {}, AppSettings()).number, 0) << own.toStdString();
    EXPECT_EQ(ReadFileBytes(saved), before);

    const QString page = dir.filePath(QStringLiteral("rivers.html"));
    WriteFileBytes(page, "the old quiz");
    ASSERT_EQ(ExportWebQuiz(ws, page, {}, AppSettings()).number, 0);
    EXPECT_TRUE(ReadFileBytes(page).startsWith("<!DOCTYPE html>"));
    // No hidden files may remain in the folder, so the temporary file does not outlive a
    // successful export.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral(".*")}, QDir::Hidden | QDir::Files), QStringList());
    // A folder that is not there: nothing written, a message that names it.
    const Error e = ExportWebQuiz(ws, dir.filePath(QStringLiteral("no/such/q.html")), {}, AppSettings());
    EXPECT_NE(e.number, 0);
    EXPECT_FALSE(e.description.isEmpty());
}

TEST_F(WebQuizTest, ASheetWithNothingToMarkAsksFirst)
{
    Worksheet &ws = fullWorksheet();
    ws.optPlaceNamesList = kShowPlaceNames; // the names show: nothing to type
    int asked = 0;
    const QString page = dir.filePath(QStringLiteral("colour.html"));
    // The callback is asked when the sheet has nothing to mark; returning false must stop the
    // export with kDialogCancelled, after asking once and before any file is made.
    const Error declined = ExportWebQuiz(ws, page, {}, AppSettings(), {}, [&] {
        ++asked;
        return false;
    });
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(declined.number, err::kDialogCancelled);
    EXPECT_FALSE(QFile::exists(page));
}

// The menu command: the options the teacher chose, then the file, whose
// name gets the kind's extension from the save dialog.
TEST_F(WebQuizTest, TheCommandWritesWhatTheDialogChose)
{
    Worksheet &ws = fullWorksheet();
    ws.optPlaceNamesList = kShowNumbers;
    // The two dialogs are replaceable functions returned by reference; the originals are kept here
    // and put back at the end so later tests see them unchanged.
    const auto keptOptions = ExportWebQuizDialog();
    const auto keptFile = ExportSaveDialog();
    QStringList filters;
    // First a plain page with show answers on, then a SCORM package with it off; each round swaps
    // in dialogs that return that choice and its path.
    for (const WebQuizOptions &chosen : {WebQuizOptions{true, false}, WebQuizOptions{false, true}}) {
        const QString path = dir.filePath(chosen.scorm ? QStringLiteral("q.zip") : QStringLiteral("q.html"));
        ExportWebQuizDialog() = [&](QWidget *) { return std::optional<WebQuizOptions>(chosen); };
        ExportSaveDialog() = [&](QWidget *, const QString &filter, const QString &) {
            filters << filter;
            return path;
        };
        ExportWebQuizCommand(&ws, nullptr);
        const QByteArray bytes = ReadFileBytes(path);
        EXPECT_TRUE(bytes.startsWith(chosen.scorm ? "PK" : "<!DOCTYPE html>")) << path.toStdString();
        if (!chosen.scorm) {
            EXPECT_TRUE(bytes.contains("id=\"show\""));
        }
    }
    // The filter given to the save dialog follows the kind chosen, in the order of the rounds.
    EXPECT_EQ(filters,
              (QStringList{QStringLiteral("Web Page (*.html)"), QStringLiteral("SCORM Package (*.zip)")}));
    // Cancelled options: no file dialog.
    ExportWebQuizDialog() = [](QWidget *) { return std::optional<WebQuizOptions>(); };
    // With the options dialog cancelled, the command must stop before the save dialog, so no
    // filter is added.
    ExportWebQuizCommand(&ws, nullptr);
    EXPECT_EQ(filters.size(), 2);
    ExportWebQuizDialog() = keptOptions;
    ExportSaveDialog() = keptFile;
}
