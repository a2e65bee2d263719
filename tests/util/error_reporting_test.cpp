#include <gtest/gtest.h>

#include "test_support.h"

#include "util/error_reporting.h"
#include "util/message_box.h"

#include <vector>

using namespace kartavel;

namespace {
using kartavel::test::BoxRecorder;
} // namespace

TEST(ErrorReporting, ReportTextIsExact)
{
    const QString text = ErrorReportText(QStringLiteral("frmMenu"), QStringLiteral("Load"), 53,
                                         QStringLiteral("File not found"), 0);
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines[0],
              QStringLiteral("An error has occurred in the application. Click OK and the               "));
    EXPECT_EQ(lines[2], QStringLiteral("Please record and report the error information below to "));
    EXPECT_EQ(lines[3], kSupportAddress + u'.');
    EXPECT_TRUE(lines[4].isEmpty());
    EXPECT_EQ(lines[5], QStringLiteral("Version: 2.1.0"));
    EXPECT_EQ(lines[6], QStringLiteral("Error: 53"));
    EXPECT_EQ(lines[7], QStringLiteral("Description: File not found"));
    EXPECT_EQ(lines[8], QStringLiteral("Module: frmMenu"));
    EXPECT_EQ(lines[9], QStringLiteral("Procedure: Load"));
    EXPECT_EQ(lines[10], QStringLiteral("Line: 0"));
    EXPECT_FALSE(text.endsWith(QStringLiteral("\r\n")));
}

TEST(ErrorReporting, WhichNumbersShowWhat)
{
    struct Case {
        qint32 number;
        size_t boxes;
        int style;
    };
    const Case cases[] = {
        {396, 0, 0},
        {482, 0, 0},
        {483, 0, 0},
        {484, 0, 0},
        {3043, 1, box::kOkOnly | box::kInformation},
        {53, 1, box::kOkCancel | box::kInformation},
    };
    for (const Case &c : cases) {
        BoxRecorder rec(BoxAnswer::Ok);
        ReportError(QStringLiteral("m"), QStringLiteral("p"), c.number, QStringLiteral("d"), 0);
        ASSERT_EQ(rec.boxes.size(), c.boxes) << c.number;
        if (c.boxes) {
            EXPECT_EQ(rec.boxes[0].style, c.style) << c.number;
            EXPECT_EQ(rec.boxes[0].title, kAppTitle);
        }
        if (c.number == 3043) {
            EXPECT_EQ(rec.boxes[0].text, DiskErrorText());
        }
    }
}

TEST(ErrorReporting, ScopeReportsAndGoesOn)
{
    BoxRecorder rec(BoxAnswer::Ok);
    ErrorScope es(QStringLiteral("modX"), QStringLiteral("Proc"));
    std::vector<int> ran;
    es.step(1, [&] { ran.push_back(1); });
    es.step(2, [&] { Raise(err::kFileNotFound, QString()); });
    es.step(3, [&] { ran.push_back(3); });
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_TRUE(rec.boxes[0].text.endsWith(QStringLiteral("Procedure: Proc\r\nLine: 2")));
    EXPECT_TRUE(rec.boxes[0].text.contains(QStringLiteral("Error: 53\r\nDescription: File not found")));
    EXPECT_TRUE(es.failed());
}

TEST(ErrorReporting, CancelledDialogIsQuiet)
{
    BoxRecorder rec(BoxAnswer::Ok);
    ErrorScope es(QStringLiteral("modSaveOpenWorksheets"), QStringLiteral("SaveWorksheet"), true);
    es.step([&] { Raise(err::kDialogCancelled, QString()); });
    EXPECT_TRUE(es.cancelled());
    EXPECT_TRUE(rec.boxes.empty());
}

TEST(ErrorReporting, CancelEndsTheProgram)
{
    BoxRecorder rec(BoxAnswer::Cancel);
    bool ended = false;
    auto old = SetTerminateHandler([&] { ended = true; });
    ReportError(QStringLiteral("m"), QStringLiteral("p"), 5, QStringLiteral("d"), 0);
    SetTerminateHandler(old);
    EXPECT_TRUE(ended);
}

TEST(ErrorReportingDeathTest, CancelWithoutHandlerExitsAtOnce)
{
    EXPECT_EXIT(
        {
            SetMessageBoxHandler([](const BoxRequest &) { return BoxAnswer::Cancel; });
            ReportError(QStringLiteral("m"), QStringLiteral("p"), 5, QStringLiteral("d"), 0);
            std::_Exit(7);
        },
        ::testing::ExitedWithCode(0), "");
}
