// The command line for scripts, run as the real program in its own process
// without a display: exports, every failure with its exit code and message,
// --help and --version, and a running copy that is left alone.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>

#include "files/saved_worksheet.h"
#include "files/worksheet_record.h"
#include "layout/place_names.h"
#include "layout/version_b.h"
#include "layout/word_bank.h"
#include "pdf_form.h"
#include "print_fixture.h"
#include "printing/fillable_pdf.h"
#include "shell/batch_export.h"
#include "shell/single_instance.h"
#include "worksheet/views.h"

using namespace kartavel;
using namespace kartavel::test;

namespace {

// Returns an empty array when the file cannot be opened, so a vanished input never matches the
// bytes saved before a run; the tests use this to show that inputs are left untouched.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// code stays -1 when the program does not start, runs past the time limit or ends abnormally, so
// these show as -1 and not as an exit code.
struct ProgramRun {
    int code = -1;
    QString out;
    QString err;
};

class BatchExportTest : public PrintFixture {
protected:
    // Each test gets two inputs in the fixture's directory. map is the fixture's map saved as a
    // picture file, and saved is a worksheet pair of the same map whose header shows "Saved Rivers
    // Quiz".
    void SetUp() override
    {
        PrintFixture::SetUp();
        // When the base fixture has skipped the test, no files are made.
        if (IsSkipped())
            return;
        // A map file as the library's: the fixture's map saved as a picture file.
        Worksheet &ws = newWorksheet();
        putMap(ws);
        map = dir.filePath(QStringLiteral("EUCOTest Europe.mw0"));
        canvas::SavePictureFile(ws.mdMap.picture(), map);
        // And a saved worksheet of it, a file pair.
        ws.lblHeaderTextFields[4].setCaption(QStringLiteral("Saved Rivers Quiz"));
        saved = dir.filePath(QStringLiteral("saved quiz.mw1"));
        // No window is passed. The pair's picture half is found later through
        // PicturePathForReading(saved).
        WriteWorksheetPair(ws, nullptr, saved);
    }

    // Runs the built kartavel binary from BinaryDir as a child process with the display variables
    // removed, so it must work without a display. It polls in 20 ms waits for up to 60 s. With
    // settle true, this process also handles its own events between waits, which lets a server in
    // this process answer while the child runs, as in LeavesARunningCopyAlone. Output and error
    // text are read only after the child has ended.
    ProgramRun run(const QStringList &args, bool settle = true)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // No display of any kind.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        p.setProcessEnvironment(env);
        p.start(BinaryDir() + QStringLiteral("/kartavel"), args);
        ProgramRun r;
        // If the program does not start within 10 s, the run comes back with code -1 and no text.
        if (!p.waitForStarted(10000))
            return r;
        QElapsedTimer clock;
        clock.start();
        while (p.state() != QProcess::NotRunning && clock.elapsed() < 60000) {
            p.waitForFinished(20);
            if (settle)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        // A child still running at the 60 s limit is killed and reported as code -1, with no
        // output read.
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        // A crash gives -1 rather than its exit code.
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
        r.err = QString::fromLocal8Bit(p.readAllStandardError());
        return r;
    }

    QString map;
    QString saved;
};

TEST_F(BatchExportTest, ExportsAPdfOfTheChosenPages)
{
    // Each case lists the extra flags, the page count expected and whether page 1 is the answer
    // key. No flag gives the students' page alone, --answer-key gives the key alone, and --both
    // gives the students' page followed by the key.
    struct Case {
        QStringList extra;
        int pages;
        bool answerKeyFirst;
    } cases[] = {
        {{}, 1, false}, {{QStringLiteral("--answer-key")}, 1, true}, {{QStringLiteral("--both")}, 2, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.extra.join(u' ').toStdString());
        const QString out = dir.filePath(QStringLiteral("out.pdf"));
        // The output is removed first so a PDF from the previous case cannot satisfy the page
        // count.
        QFile::remove(out);
        const ProgramRun r = run(QStringList{QStringLiteral("--export-pdf"), out} << c.extra << map);
        ASSERT_EQ(r.code, batch_exit::kOk) << r.err.toStdString();
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        ASSERT_EQ(PdfPageCount(out), c.pages);
        const QString first = PdfText(out, 1);
        // Either header or footer text shows that a worksheet page was printed.
        EXPECT_TRUE(first.contains(QStringLiteral("WS#:")) || first.contains(QStringLiteral("Name")));
        EXPECT_EQ(first.contains(QStringLiteral("Answer Key")), c.answerKeyFirst);
        if (c.pages == 2) {
            EXPECT_TRUE(PdfText(out, 2).contains(QStringLiteral("Answer Key")));
        }
    }
}

TEST_F(BatchExportTest, ExportsAFillableWorksheet)
{
    // The saved worksheet with numbers and answer lines for three names.
    Worksheet &ws = fullWorksheet();
    // With numbers shown, the form gets one answer field per place name, answer-1 to answer-3,
    // besides name, class and teacher.
    ws.optPlaceNamesList = kShowNumbers;
    const QString quiz = dir.filePath(QStringLiteral("form quiz.mw1"));
    WriteWorksheetPair(ws, nullptr, quiz);
    const QString out = dir.filePath(QStringLiteral("form.pdf"));
    const ProgramRun r = run({QStringLiteral("--export-pdf"), out, QStringLiteral("--fillable"), quiz});
    ASSERT_EQ(r.code, batch_exit::kOk) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    ASSERT_EQ(PdfPageCount(out), 1);
    EXPECT_FALSE(PdfText(out, 1).contains(QStringLiteral("Answer Key")));
    QStringList names;
    for (const PdfFormField &f : ReadPdfFormFields(out))
        names << f.name;
    // The names are sorted, so only the set of field names is checked and not their order in the
    // file.
    names.sort();
    EXPECT_EQ(names,
              (QStringList{QStringLiteral("answer-1"), QStringLiteral("answer-2"), QStringLiteral("answer-3"),
                           QStringLiteral("class"), QStringLiteral("name"), QStringLiteral("teacher")}));
}

TEST_F(BatchExportTest, ExportsAWebQuizAndItsScormPackage)
{
    Worksheet &ws = fullWorksheet();
    ws.optPlaceNamesList = kShowNumbers;
    const QString quiz = dir.filePath(QStringLiteral("rivers.mw1"));
    WriteWorksheetPair(ws, nullptr, quiz);
    const QString page = dir.filePath(QStringLiteral("rivers.html"));
    // With --show-answers the page holds an element with id "show", yet the name Danube must not
    // appear in the HTML as plain text.
    ProgramRun r = run({QStringLiteral("--export-quiz"), page, QStringLiteral("--show-answers"), quiz});
    ASSERT_EQ(r.code, batch_exit::kOk) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    const QByteArray html = ReadAll(page);
    EXPECT_TRUE(html.startsWith("<!DOCTYPE html>"));
    EXPECT_TRUE(html.contains("id=\"show\""));
    EXPECT_FALSE(html.contains("Danube"));
    const QString zip = dir.filePath(QStringLiteral("rivers.zip"));
    r = run({QStringLiteral("--export-quiz"), zip, QStringLiteral("--scorm"), quiz});
    ASSERT_EQ(r.code, batch_exit::kOk) << r.err.toStdString();
    // PK\x03\x04 is the ZIP local file header signature, so the SCORM output is a ZIP archive.
    EXPECT_TRUE(ReadAll(zip).startsWith("PK\x03\x04"));
    // A colour-in sheet: written, with a warning.
    r = run({QStringLiteral("--export-quiz"), page, map});
    EXPECT_EQ(r.code, batch_exit::kOk) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("warning: This worksheet has nothing for the quiz to mark")))
        << r.err.toStdString();
}

// A settings file whose place-name count disagrees with its list (damaged,
// or made by hand) printed the names on the students' sheet: a count below
// the list left the rest shown, one out of range was dropped for 0.
TEST_F(BatchExportTest, ADamagedPlaceNameCountNeverShowsTheAnswers)
{
    Worksheet &ws = fullWorksheet();
    const QStringList names{QStringLiteral("Danube"), QStringLiteral("Rhine"), QStringLiteral("Volga")};
    ws.lstPlaceNames = names;
    EnterWords(ws);
    ws.optPlaceNamesList = kShowNumbers;
    const QString quiz = dir.filePath(QStringLiteral("count quiz.mw1"));
    WriteWorksheetPair(ws, nullptr, quiz);
    const WorksheetRecord good = ReadWorksheetRecordFile(quiz);
    // Makes sure the count's index exists before items is written at it.
    ASSERT_GT(good.settings.size(), setting::kPlaceNameCount);
    // Counts above the list's limit, a negative one, zero, a count too small and the right 3 all
    // go through the same checks.
    for (const qint16 count : {500, 101, -1, 32767, 0, 1, 3}) {
        SCOPED_TRACE(count);
        WorksheetRecord r = good;
        r.settings.items[size_t(setting::kPlaceNameCount)] = RecordValue::integer(count);
        {
            // The file is closed at the end of this block so the child reads the whole record.
            QFile f(quiz);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(EncodeWorksheetRecord(r));
        }
        // The count follows the names the page holds.
        EXPECT_EQ(OpenWorksheetDocument(quiz).mintPlaceNameCount, 3);
        const QString out = dir.filePath(QStringLiteral("count.pdf"));
        // With --both, page 1 is the students' sheet and must hold none of the names, while page 2
        // is the key and must hold all of them. The fillable form made afterwards must hold none
        // either.
        ProgramRun run1 = run({QStringLiteral("--export-pdf"), out, QStringLiteral("--both"), quiz});
        ASSERT_EQ(run1.code, batch_exit::kOk) << run1.err.toStdString();
        const QString students = PdfText(out, 1), key = PdfText(out, 2);
        for (const QString &name : names) {
            EXPECT_FALSE(students.contains(name)) << name.toStdString() << "\n" << students.toStdString();
            EXPECT_TRUE(key.contains(name)) << name.toStdString() << "\n" << key.toStdString();
        }
        run1 = run({QStringLiteral("--export-pdf"), out, QStringLiteral("--fillable"), quiz});
        ASSERT_EQ(run1.code, batch_exit::kOk) << run1.err.toStdString();
        const QString form = PdfText(out, 1);
        for (const QString &name : names)
            EXPECT_FALSE(form.contains(name)) << name.toStdString() << "\n" << form.toStdString();
    }
}

// A header picture that cannot be read printed the window's error box
// ("Click OK ... or click Cancel"), exited 0 and wrote the page without it:
// the page is written, a plain line names the picture, and the exit code
// says the page is incomplete.
TEST_F(BatchExportTest, AHeaderPictureThatCannotBeReadIsNamedAndThePageIsIncomplete)
{
    const QString svg = dir.filePath(QStringLiteral("clip.svg"));
    {
        QFile f(svg);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The SVG is cut off inside its rect element, so it cannot be read as a picture.
        f.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"30\"><rect width=");
    }
    Worksheet &ws = fullWorksheet();
    ws.mstrPicturePath = svg;
    ws.mblnPictureVisible = true;
    const QString quiz = dir.filePath(QStringLiteral("picture quiz.mw1"));
    WriteWorksheetPair(ws, nullptr, quiz);
    const QString out = dir.filePath(QStringLiteral("picture.pdf"));
    const ProgramRun r = run({QStringLiteral("--export-pdf"), out, quiz});
    // One page is still written, but the exit code is kIncomplete. The error text names the
    // picture and its path, and it does not repeat the window's box text.
    EXPECT_EQ(r.code, batch_exit::kIncomplete) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("Click OK"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("header picture"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(svg)) << r.err.toStdString();
    EXPECT_EQ(PdfPageCount(out), 1);

    // --help documents the code.
    const ProgramRun help = run({QStringLiteral("--help")});
    EXPECT_TRUE(help.out.contains(QStringLiteral("5 written, but incomplete"))) << help.out.toStdString();
}

TEST_F(BatchExportTest, AFillableSheetWithNowhereToAnswerIsWrittenWithAWarning)
{
    // Names and the map's label shown: nothing for a student to type.
    Worksheet &ws = fullWorksheet();
    // kShowBoth shows the names as well as the map's labels, so no answer fields are made.
    ws.optPlaceNamesList = kShowBoth;
    const QString quiz = dir.filePath(QStringLiteral("colour quiz.mw1"));
    WriteWorksheetPair(ws, nullptr, quiz);
    const QString out = dir.filePath(QStringLiteral("colour.pdf"));
    const ProgramRun r = run({QStringLiteral("--export-pdf"), out, QStringLiteral("--fillable"), quiz});
    ASSERT_EQ(r.code, batch_exit::kOk) << r.err.toStdString();
    // The whole error output must be this one warning line.
    EXPECT_EQ(r.err.trimmed(), QStringLiteral("kartavel: warning: ") + NoAnswerFieldsWarning());
    EXPECT_EQ(ReadPdfFormFields(out).size(), 3u); // name, class, teacher
}

TEST_F(BatchExportTest, ExportsASavedWorksheet)
{
    const QString out = dir.filePath(QStringLiteral("saved.pdf"));
    ProgramRun r = run({QStringLiteral("--export-pdf"), out, QStringLiteral("--both"), saved});
    ASSERT_EQ(r.code, batch_exit::kOk) << r.err.toStdString();
    ASSERT_EQ(PdfPageCount(out), 2);
    EXPECT_TRUE(PdfText(out, 1).contains(QStringLiteral("Saved Rivers Quiz")));

    // Without its map picture the pair is incomplete: nothing is written.
    QFile::remove(PicturePathForReading(saved));
    QFile::remove(out);
    r = run({QStringLiteral("--export-pdf"), out, saved});
    EXPECT_EQ(r.code, batch_exit::kBadInput);
    EXPECT_TRUE(r.err.contains(QStringLiteral(".mw2"))) << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out));
}

TEST_F(BatchExportTest, AMapCanvasWithoutWidthStillPrintsItsMap)
{
    // A settings file whose map canvas is 0 wide printed pages without
    // their map, reported the failure on every page and still exited 0.
    WorksheetRecord r = ReadWorksheetRecordFile(saved);
    // Every width item is set to 0. The export must still give two pages, exit with kOk and print
    // nothing to standard error.
    for (auto &w : r.Canvas.Width.items)
        w = 0;
    {
        QFile f(saved);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(EncodeWorksheetRecord(r));
    }
    const QString out = dir.filePath(QStringLiteral("no width.pdf"));
    const ProgramRun run1 = run({QStringLiteral("--export-pdf"), out, QStringLiteral("--both"), saved});
    EXPECT_EQ(run1.code, batch_exit::kOk) << run1.err.toStdString();
    EXPECT_TRUE(run1.err.isEmpty()) << run1.err.toStdString();
    EXPECT_EQ(PdfPageCount(out), 2);
}

TEST_F(BatchExportTest, ExportsTheMapInEveryFormat)
{
    // Each format is exported from the same map. A size above 100 bytes shows that a real file was
    // written, and the PNG is also checked by its detected format.
    for (const char *ext : {"png", "bmp", "svg", "pdf", "wmf"}) {
        SCOPED_TRACE(ext);
        const QString out = dir.filePath(QStringLiteral("map.") + QLatin1String(ext));
        const ProgramRun r = run({QStringLiteral("--export-map"), out, map});
        ASSERT_EQ(r.code, batch_exit::kOk) << r.err.toStdString();
        ASSERT_TRUE(QFileInfo(out).size() > 100);
        if (QLatin1String(ext) == QLatin1String("png")) {
            EXPECT_EQ(QImageReader(out).format(), QByteArray("png"));
        }
    }
}

TEST_F(BatchExportTest, TheMapExportShowsTheFillsOfASavedWorksheet)
{
    // A country filled red on the saved worksheet's map.
    Worksheet &ws = newWorksheet();
    putMap(ws);
    canvas::Picture &p = ws.mdMap.pictureForEdit();
    // One square area, tagged as a country, sits in its own Areas layer. The same worksheet is
    // saved once unfilled and once after its fill is switched on.
    const canvas::Handle areas = p.addLayer(QStringLiteral("Areas"));
    const canvas::Handle country = p.addArea(
        areas, {{QPointF(3600, 1000), QPointF(5000, 1000), QPointF(5000, 2500), QPointF(3600, 2500)}}, {});
    canvas::Object *o = p.findForEdit(country);
    o->setTag(QStringLiteral("Area"), QStringLiteral("XX"));
    o->setTag(QStringLiteral("AreaKind"), QStringLiteral("country"));
    const QString unfilled = dir.filePath(QStringLiteral("unfilled.mw1"));
    WriteWorksheetPair(ws, nullptr, unfilled);
    o->transparent = false;
    // 0x0000FF is expected to give pure red pixels, so the colour value holds red in its low byte.
    o->fillColor = 0x0000FF;
    const QString filled = dir.filePath(QStringLiteral("filled.mw1"));
    WriteWorksheetPair(ws, nullptr, filled);

    // Exports the map of a worksheet as PNG and counts the pixels exactly equal to pure red. It
    // returns that count together with the total pixel count.
    const auto redPixels = [&](const QString &worksheet) {
        const QString out = dir.filePath(QStringLiteral("fill.png"));
        QFile::remove(out);
        const ProgramRun r = run({QStringLiteral("--export-map"), out, worksheet});
        EXPECT_EQ(r.code, batch_exit::kOk) << r.err.toStdString();
        const QImage image(out);
        int red = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                red += image.pixelColor(x, y) == QColor(255, 0, 0);
        return std::pair{red, image.width() * image.height()};
    };
    const auto [none, total] = redPixels(unfilled);
    EXPECT_EQ(none, 0);
    const auto [red, all] = redPixels(filled);
    // The country covers about a ninth of the map.
    EXPECT_GT(red, all / 20);
    // A large total shows that the unfilled export really held an image, so its count of 0 means
    // no red rather than no picture.
    EXPECT_GT(total, 10000);
}

TEST_F(BatchExportTest, FailuresSayWhatAndExitNonZero)
{
    const QString damaged = dir.filePath(QStringLiteral("damaged.mw0"));
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QFile source(map);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        // The map is cut to its first 200 bytes. A copy with .mw1 added serves as a damaged
        // settings file.
        f.write(source.read(200)); // cut short
        QFile::copy(damaged, damaged + QStringLiteral(".mw1"));
    }
    const QString foreign = dir.filePath(QStringLiteral("photo.mw0"));
    {
        QImage image(20, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        // A PNG image saved under a .mw0 name.
        ASSERT_TRUE(image.save(foreign, "PNG"));
    }
    const QString pdf = dir.filePath(QStringLiteral("x.pdf"));
    // Each case gives the arguments, the exit code expected and a piece of text the error must
    // contain. The cases cover usage mistakes, missing, damaged or foreign input, and output
    // folders that do not exist.
    struct Case {
        QStringList args;
        int code;
        const char *says;
    } cases[] = {
        {{QStringLiteral("--export-pdf"), pdf}, batch_exit::kUsage, "worksheet"},
        {{QStringLiteral("--export-pdf"), pdf, QStringLiteral("--export-map"), pdf, map},
         batch_exit::kUsage,
         "exactly one"},
        {{QStringLiteral("--export-pdf"), pdf, QStringLiteral("--both"), QStringLiteral("--answer-key"), map},
         batch_exit::kUsage,
         "combined"},
        {{QStringLiteral("--export-map"), dir.filePath(QStringLiteral("m.gif")), map},
         batch_exit::kUsage,
         ".png"},
        // The answer key is not a form; a form is a PDF.
        {{QStringLiteral("--export-pdf"), pdf, QStringLiteral("--fillable"), QStringLiteral("--answer-key"),
          map},
         batch_exit::kUsage,
         "not a form"},
        {{QStringLiteral("--export-pdf"), pdf, QStringLiteral("--both"), QStringLiteral("--fillable"), map},
         batch_exit::kUsage,
         "not a form"},
        {{QStringLiteral("--fillable"), map}, batch_exit::kUsage, "--fillable belongs to --export-pdf"},
        {{QStringLiteral("--export-map"), dir.filePath(QStringLiteral("m.png")), QStringLiteral("--fillable"),
          map},
         batch_exit::kUsage,
         "--fillable belongs to --export-pdf"},
        {{QStringLiteral("--export-pdf"), pdf, dir.filePath(QStringLiteral("missing.mw0"))},
         batch_exit::kBadInput,
         "no such file"},
        {{QStringLiteral("--export-pdf"), pdf, damaged}, batch_exit::kBadInput, "damaged.mw0"},
        {{QStringLiteral("--export-pdf"), pdf, foreign}, batch_exit::kBadInput, "photo.mw0"},
        {{QStringLiteral("--export-pdf"), pdf, damaged + QStringLiteral(".mw1")},
         batch_exit::kBadInput,
         ".mw1"},
        {{QStringLiteral("--export-pdf"), dir.filePath(QStringLiteral("no/folder/x.pdf")), map},
         batch_exit::kCannotWrite,
         "folder"},
        {{QStringLiteral("--export-map"), dir.filePath(QStringLiteral("no/folder/x.png")), map},
         batch_exit::kCannotWrite,
         "x.png"},
        {{QStringLiteral("--export-quiz"), dir.filePath(QStringLiteral("q.zip")), map},
         batch_exit::kUsage,
         ".html"},
        {{QStringLiteral("--export-quiz"), dir.filePath(QStringLiteral("q.html")), QStringLiteral("--scorm"),
          map},
         batch_exit::kUsage,
         ".zip"},
        {{QStringLiteral("--export-pdf"), pdf, QStringLiteral("--scorm"), map},
         batch_exit::kUsage,
         "--scorm belongs to --export-quiz"},
        {{QStringLiteral("--export-quiz"), dir.filePath(QStringLiteral("q.html")), QStringLiteral("--both"),
          map},
         batch_exit::kUsage,
         "--export-pdf"},
        {{QStringLiteral("--export-quiz"), dir.filePath(QStringLiteral("q.html")), damaged},
         batch_exit::kBadInput,
         "damaged.mw0"},
        {{QStringLiteral("--export-quiz"), dir.filePath(QStringLiteral("no/folder/q.html")), map},
         batch_exit::kCannotWrite,
         "folder"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const ProgramRun r = run(c.args);
        EXPECT_EQ(r.code, c.code);
        const QStringList lines = r.err.trimmed().split(u'\n');
        // Every failure must be reported on exactly one line starting with "kartavel: ", and no
        // PDF may be left at pdf.
        EXPECT_EQ(lines.size(), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("kartavel: "))) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.says))) << r.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(pdf));
    }
    // No hidden file matching these patterns may remain in the directory after the failed runs.
    EXPECT_EQ(
        QDir(dir.path())
            .entryList({QStringLiteral(".*.pdf*"), QStringLiteral(".*.png*"), QStringLiteral(".kartavel-*")},
                       QDir::Hidden | QDir::Files),
        QStringList());
}

TEST_F(BatchExportTest, NeverWritesOverItsInputAndAFullDiskIsAWriteError)
{
    // "--export-pdf w.mw1 w.mw1" used to put a PDF where the worksheet was, and exit 0.
    const QByteArray settings = ReadAll(saved), picture = ReadAll(PicturePathForReading(saved));
    const QString mw2 = PicturePathForReading(saved);
    // The first two cases would write over the worksheet's own settings or picture file. They must
    // fail with kCannotWrite and a message containing "made from". The two .png outputs have names
    // of their own and are written.
    for (const QStringList &args :
         {QStringList{QStringLiteral("--export-pdf"), saved, saved},
          QStringList{QStringLiteral("--export-pdf"), mw2, saved},
          QStringList{QStringLiteral("--export-map"), map + QStringLiteral(".png"), map},
          QStringList{QStringLiteral("--export-map"), dir.filePath(QStringLiteral("saved quiz.png")),
                      saved}}) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        const ProgramRun r = run(args);
        if (args[1].endsWith(QStringLiteral(".png"))) {
            EXPECT_EQ(r.code, batch_exit::kOk) << r.err.toStdString(); // another name is fine
            continue;
        }
        EXPECT_EQ(r.code, batch_exit::kCannotWrite);
        EXPECT_TRUE(r.err.contains(QStringLiteral("made from"))) << r.err.toStdString();
    }
    // A quiz named so that it lands on the worksheet (through a link).
    const QString linked = dir.filePath(QStringLiteral("saved quiz.html"));
    // Through a link, the HTML path leads to the worksheet file. The export must refuse, and both
    // files of the pair keep their bytes.
    ASSERT_TRUE(QFile::link(saved, linked));
    const ProgramRun quiz = run({QStringLiteral("--export-quiz"), linked, saved});
    EXPECT_EQ(quiz.code, batch_exit::kCannotWrite) << quiz.err.toStdString();
    EXPECT_EQ(ReadAll(saved), settings);
    EXPECT_EQ(ReadAll(mw2), picture);
    // The map file itself as the output of its own export.
    const QByteArray mapBytes = ReadAll(map);
    const QString mapAsPng = dir.filePath(QStringLiteral("europe.png"));
    // The same check through a link onto the map file itself.
    ASSERT_TRUE(QFile::link(map, mapAsPng));
    const ProgramRun self = run({QStringLiteral("--export-map"), mapAsPng, map});
    EXPECT_EQ(self.code, batch_exit::kCannotWrite) << self.err.toStdString();
    EXPECT_EQ(ReadAll(map), mapBytes);

    // A 128k tmpfs is mounted for the full-disk check. When it cannot be mounted, the rest of the
    // test is skipped.
    TmpfsMount disk(QStringLiteral("size=128k"));
    if (!disk.mounted())
        GTEST_SKIP() << disk.reason().toStdString();
    const QString pdf = disk.path() + QStringLiteral("/quiz.pdf");
    {
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The old content must survive a failed export, so a full disk never leaves the file cut
        // short or replaced.
        f.write("the old quiz");
    }
    // With the disk filled, both a PDF export and a map export to quiz.pdf must fail with
    // kCannotWrite, name the file and say the disk is full.
    disk.fill(1024);
    for (const QStringList &args :
         {QStringList{QStringLiteral("--export-pdf"), pdf, QStringLiteral("--both"), saved},
          QStringList{QStringLiteral("--export-map"), pdf, saved}}) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        const ProgramRun r = run(args);
        EXPECT_EQ(r.code, batch_exit::kCannotWrite);
        EXPECT_TRUE(r.err.contains(QStringLiteral("quiz.pdf"))) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("full"))) << r.err.toStdString();
        EXPECT_EQ(ReadAll(pdf), QByteArray("the old quiz"));
    }
}

TEST_F(BatchExportTest, HelpAndVersion)
{
    // --help and --version both exit with 0. The help text must list each export option and
    // --scorm.
    ProgramRun r = run({QStringLiteral("--help")});
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.out.contains(QStringLiteral("--export-pdf")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("--export-map")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("--export-quiz")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("--scorm")));
    r = run({QStringLiteral("--version")});
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.out.contains(QStringLiteral("2.1.0"))) << r.out.toStdString();
}

TEST_F(BatchExportTest, LeavesARunningCopyAlone)
{
    // This test process is the running copy; nothing may reach it.
    InstanceClaim claim = ClaimInstance(HandOffSocketPath());
    // This process claims the hand-off socket first, as a running window would, and records every
    // path delivered to it.
    ASSERT_EQ(claim.state, InstanceState::First);
    QStringList received;
    claim.server->startDelivering([&](const QString &p) { received << p; });
    const QString out = dir.filePath(QStringLiteral("alongside.pdf"));
    const ProgramRun r = run({QStringLiteral("--export-pdf"), out, map});
    EXPECT_EQ(r.code, batch_exit::kOk) << r.err.toStdString();
    EXPECT_EQ(PdfPageCount(out), 1);
    // Events are handled for up to 200 ms more, so a late hand-off would still arrive before
    // received is checked.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    EXPECT_TRUE(received.isEmpty());
}

} // namespace

namespace {

// A saved worksheet with four names, auto numbers 1 to 4 on the map, the
// shuffled word bank and "Show Numbers" for the students.
QString SaveNumberedWorksheet(Worksheet &ws, const QString &path)
{
    // Four names get a text "1" to "4" each, at x 800, 1800, 2800 and 3800 in the Frame layer.
    // Each text is tagged with its number as key and "NumberLabel" as value.
    const QStringList names{QStringLiteral("Oslo"), QStringLiteral("Rome"), QStringLiteral("Bern"),
                            QStringLiteral("Kiev")};
    canvas::Picture &pic = ws.mdMap.pictureForEdit();
    const canvas::Handle frame = pic.findLayer(QStringLiteral("Frame"));
    for (int i = 0; i < names.size(); ++i) {
        const QString number = QString::number(i + 1);
        const canvas::Handle h =
            pic.addText(frame, QRectF(800 + 1000 * i, 1000, 200, 300), number, QStringLiteral("Arial"), 12);
        pic.findForEdit(h)->setTag(number, QStringLiteral("NumberLabel"));
    }
    ws.lstPlaceNames = names;
    EnterWords(ws);
    ws.optPlaceNamesList = kShowNumbers;
    // The word bank is turned on shuffled, and the call must report a change.
    EXPECT_TRUE(WordBankChanged(ws, true, kWordBankShuffled));
    WriteWorksheetPair(ws, nullptr, path);
    return path;
}

} // namespace

// "--version-b SEED" prints the version B that the window with that seed
// shows: twice the same, its key right, and the word bank on the students'
// sheet; without auto numbers, or a seed that is no number, it says so.
TEST_F(BatchExportTest, VersionBOfASavedWorksheet)
{
    Worksheet &source = newWorksheet();
    putMap(source);
    const QString numbered = SaveNumberedWorksheet(source, dir.filePath(QStringLiteral("capitals.mw1")));
    const QString out = dir.filePath(QStringLiteral("b.pdf"));
    const QStringList args{QStringLiteral("--export-pdf"), out,
                           QStringLiteral("--both"),       QStringLiteral("--version-b"),
                           QStringLiteral("31337"),        numbered};
    // Two runs with seed 31337 must give the same text on both pages.
    ProgramRun r = run(args);
    ASSERT_EQ(r.code, batch_exit::kOk) << r.err.toStdString();
    const QString students = PdfText(out, 1), key = PdfText(out, 2);
    r = run(args);
    ASSERT_EQ(r.code, batch_exit::kOk) << r.err.toStdString();
    EXPECT_EQ(PdfText(out, 1), students);
    EXPECT_EQ(PdfText(out, 2), key);

    // The same version made here: its list, in order, is the key's.
    Worksheet &b = OpenWorksheetDocument(numbered);
    // The same seed applied here gives the list the key must follow. The list must differ from the
    // source's, and each name must be found in the key after the one before it.
    MakeVersionB(b, 31337);
    ASSERT_NE(b.lstPlaceNames, source.lstPlaceNames);
    qsizetype at = -1;
    for (const QString &name : b.lstPlaceNames) {
        const qsizetype found = key.indexOf(name);
        EXPECT_GT(found, at) << name.toStdString() << "\n" << key.toStdString();
        at = found;
    }
    EXPECT_TRUE(key.contains(QStringLiteral(" (B)"))) << key.toStdString();
    // The students' sheet shows the numbers with lines, and the names only in the bank.
    for (const QString &name : b.lstPlaceNames)
        EXPECT_EQ(students.count(name), 1) << name.toStdString() << "\n" << students.toStdString();

    const QString pdf = dir.filePath(QStringLiteral("x.pdf"));
    // There are three failures. Seed 0 is a usage error, --version-b with a map export is a usage
    // error, and a worksheet without auto numbers is bad input. None of them leaves a PDF.
    const struct {
        QStringList args;
        int code;
        const char *says;
    } failures[] = {
        {{QStringLiteral("--export-pdf"), pdf, QStringLiteral("--version-b"), QStringLiteral("0"), numbered},
         batch_exit::kUsage,
         "seed"},
        {{QStringLiteral("--export-map"), dir.filePath(QStringLiteral("m.png")),
          QStringLiteral("--version-b"), QStringLiteral("5"), numbered},
         batch_exit::kUsage,
         "--export-pdf"},
        {{QStringLiteral("--export-pdf"), pdf, QStringLiteral("--version-b"), QStringLiteral("5"), saved},
         batch_exit::kBadInput,
         "no auto numbers"},
    };
    for (const auto &c : failures) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        r = run(c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_TRUE(r.err.contains(QLatin1String(c.says))) << r.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(pdf));
    }
}
