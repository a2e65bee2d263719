// The web quiz in a real browser: each shipped sample and a world sheet of
// twenty capitals, exported by the program's command line, loaded from
// file:// in Debian's Chromium (driven by puppeteer-core, quiz_browser.mjs):
// right, wrong, accented and case-changed answers typed and marked, the
// score, a keyboard-only run, "Find it" clicks on the right and a wrong
// area, and the SCORM package inside a page that offers the SCORM API. Any
// network request or console error fails. Chromium comes from scripts/setup.sh
// (apt), the driver from its lock file (npm, into <build>/npm-browser); a
// missing one fails these tests.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "files/saved_worksheet.h"
#include "printing/web_quiz.h"
#include "quiz_normalise_table.h"
#include "settings/app_settings.h"
#include "shell/batch_export.h"
#include "test_support.h"
#include "tool_run.h"
#include "worksheet/worksheet.h"

using namespace kartavel;
using namespace kartavel::test;

namespace {

// The browser runs whole quiz sessions: they get longer than other tools.
ToolRun Start(const QString &program, const QStringList &args, const QString &folder = {})
{
    return RunTool(program, args, folder, 280000);
}

QString DriverDir()
{
    return BinaryDir() + QStringLiteral("/npm-browser");
}

// What the test knows and the page must not tell: the answers of the
// sheet's fields and the area of each place "Find it" asks for.
struct Key {
    QJsonObject answers;
    QJsonObject areas;
    QStringList texts; // answers that would give themselves away in the page
};

Key KeyOf(const QString &worksheet)
{
    Key key;
    Error mapError;
    Worksheet &ws = OpenWorksheetDocument(worksheet, &mapError);
    QuizSheet sheet;
    EXPECT_EQ(DrawQuizSheet(ws, AppSettings(), sheet).number, 0);
    for (const QuizField &f : sheet.fields) {
        if (f.answer.isEmpty())
            continue;
        key.answers.insert(f.name, f.answer);
        bool number = false;
        f.answer.toInt(&number);
        if (!number)
            key.texts << f.answer;
    }
    for (size_t i = 0; i < sheet.areas.size(); ++i)
        if (sheet.areas[i].asked)
            key.areas.insert(sheet.areas[i].name, int(i));
    return key;
}

class WebQuizBrowserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        ASSERT_FALSE(chromium.isEmpty()) << "no chromium: run scripts/setup.sh";
        ASSERT_TRUE(QFile::exists(DriverDir() + QStringLiteral("/node_modules/puppeteer-core/package.json")))
            << "puppeteer-core is not installed in " << DriverDir().toStdString() << ": run scripts/setup.sh";
    }

    // The quiz of `worksheet` as the command line writes it.
    QString exportQuiz(const QString &worksheet, const QString &out, const QStringList &extra = {})
    {
        const ToolRun r = Start(BinaryDir() + QStringLiteral("/kartavel"),
                                QStringList{QStringLiteral("--export-quiz"), out} << extra << worksheet);
        EXPECT_EQ(r.code, batch_exit::kOk) << r.err.toStdString();
        return out;
    }

    // Runs quiz_browser.mjs on `plan`; true when every check in it held.
    bool runBrowser(QJsonObject plan, const QString &name)
    {
        plan.insert(QStringLiteral("chromium"), chromium);
        QJsonArray table;
        for (const auto &[typed, normalised] : NormaliseTable())
            table.append(QJsonArray{typed, normalised});
        plan.insert(QStringLiteral("normalise"), table);
        const QString shots = qEnvironmentVariable("KARTAVEL_QUIZ_SHOTS");
        if (!shots.isEmpty()) {
            QDir().mkpath(shots + u'/' + name);
            plan.insert(QStringLiteral("shots"), shots + u'/' + name);
        }
        const QString planFile = dir.filePath(name + QStringLiteral(".json"));
        WriteFileBytes(planFile, QJsonDocument(plan).toJson());
        const ToolRun r =
            Start(QStringLiteral("node"),
                  {SourceDir() + QStringLiteral("/tests/printing/browser/quiz_browser.mjs"), planFile},
                  DriverDir());
        EXPECT_EQ(r.code, 0) << name.toStdString() << ": " << r.err.toStdString();
        return r.code == 0;
    }

    void checkQuiz(const QString &worksheet, const QString &name, int typed, int found)
    {
        const Key key = KeyOf(worksheet);
        EXPECT_EQ(key.answers.size(), typed);
        EXPECT_EQ(key.areas.size(), found);
        const QString page = exportQuiz(worksheet, dir.filePath(name + QStringLiteral(".html")));
        const QByteArray html = ReadFileBytes(page);
        ASSERT_FALSE(html.isEmpty());
        for (const QString &answer : key.texts)
            EXPECT_FALSE(html.contains(answer.toUtf8()) || html.contains(answer.toHtmlEscaped().toUtf8()))
                << "the page gives away \"" << answer.toStdString() << "\"";
        runBrowser({{QStringLiteral("page"), page},
                    {QStringLiteral("answers"), key.answers},
                    {QStringLiteral("areas"), key.areas}},
                   name);
    }

    QTemporaryDir dir;
    QString chromium;
};

struct SampleCase {
    const char *file;
    int typed; // answers to type
    int found; // places to find on the map
};

void PrintTo(const SampleCase &c, std::ostream *os)
{
    *os << c.file;
}

class WebQuizSampleTest : public WebQuizBrowserTest, public ::testing::WithParamInterface<SampleCase> {};

TEST_P(WebQuizSampleTest, MarksTypedAnswersAndClicks)
{
    const SampleCase &c = GetParam();
    const QString sheet =
        BinaryDir() + QStringLiteral("/Samples/") + QLatin1String(c.file) + QStringLiteral(".mw1");
    ASSERT_TRUE(QFile::exists(sheet)) << "no " << sheet.toStdString() << ": build the samples";
    checkQuiz(sheet, QString::fromLatin1(c.file).remove(u' '), c.typed, c.found);
}

INSTANTIATE_TEST_SUITE_P(Samples, WebQuizSampleTest,
                         ::testing::Values(SampleCase{"Auto Numbers as Answers", 20, 0},
                                           SampleCase{"Map Labels as Answers", 15, 0},
                                           SampleCase{"Place Names as Answers", 20, 20},
                                           SampleCase{"Fills as Answers", 0, 27}),
                         [](const ::testing::TestParamInfo<SampleCase> &info) {
                             return QString::fromLatin1(info.param.file).remove(u' ').toStdString();
                         });

TEST_F(WebQuizBrowserTest, AWorldSheetOfTwentyCapitals)
{
    const QString map = BinaryDir() + QStringLiteral("/maps/WLMEWorld.mw0");
    ASSERT_TRUE(QFile::exists(map)) << "no " << map.toStdString() << ": build the maps";
    const ToolRun demo =
        Start(BinaryDir() + QStringLiteral("/tests/printing/fillable_demo"), {map, dir.path()});
    ASSERT_EQ(demo.code, 0) << demo.err.toStdString();
    checkQuiz(dir.filePath(QStringLiteral("capitals.mw1")), QStringLiteral("world"), 20, 0);
}

// The package in a page of a class platform: the frame finds the API,
// starts, reports the score and finishes; opened alone it marks all the
// same, and "Show answers" fills in what was wrong.
TEST_F(WebQuizBrowserTest, TheScormPackageReportsToThePlatform)
{
    const QString sheet = BinaryDir() + QStringLiteral("/Samples/Place Names as Answers.mw1");
    ASSERT_TRUE(QFile::exists(sheet)) << "no " << sheet.toStdString() << ": build the samples";
    const QString zip = exportQuiz(sheet, dir.filePath(QStringLiteral("quiz.zip")),
                                   {QStringLiteral("--scorm"), QStringLiteral("--show-answers")});
    const QString folder = dir.filePath(QStringLiteral("platform"));
    ASSERT_EQ(Start(QStringLiteral("unzip"), {QStringLiteral("-q"), zip, QStringLiteral("-d"), folder}).code,
              0);
    const QString wrapper = folder + QStringLiteral("/platform.html");
    WriteFileBytes(wrapper, R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>Platform</title>
<script>
window.calls = [];
const values = {'cmi.core.lesson_status': 'not attempted'};
const record = (name, result) => (...args) => { window.calls.push([name, ...args]); return result(...args); };
window.API = {
  LMSInitialize: record('LMSInitialize', () => 'true'),
  LMSFinish: record('LMSFinish', () => 'true'),
  LMSGetValue: record('LMSGetValue', (k) => values[k] ?? ''),
  LMSSetValue: record('LMSSetValue', (k, v) => { values[k] = v; return 'true'; }),
  LMSCommit: record('LMSCommit', () => 'true'),
  LMSGetLastError: () => '0', LMSGetErrorString: () => '', LMSGetDiagnostic: () => '',
};
</script></head><body><iframe src="index.html" width="1300" height="700"></iframe></body></html>
)");
    runBrowser({{QStringLiteral("page"), folder + QStringLiteral("/index.html")},
                {QStringLiteral("scormWrapper"), wrapper},
                {QStringLiteral("showAnswers"), true},
                {QStringLiteral("answers"), KeyOf(sheet).answers}},
               QStringLiteral("scorm"));
}

} // namespace
