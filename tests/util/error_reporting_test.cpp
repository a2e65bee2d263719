/*
 * These tests pin down the error report: the exact text of the report box, which error numbers
 * show a box and in what style, how an ErrorScope runs steps and reports a failing one, and what
 * Cancel does. Message boxes go to whatever handler SetMessageBoxHandler installs, so most tests
 * read the recorder's boxes list instead of showing a window. The program's ending goes through
 * SetTerminateHandler in the same way. Each test that swaps a handler puts the old one back, so
 * the next test starts with the usual handlers. The last test shows real modal boxes and dismisses
 * them from a timer.
 */
#include <gtest/gtest.h>

#include "test_support.h"

#include "util/error_reporting.h"
#include "util/message_box.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <vector>

using namespace kartavel;

namespace {
using kartavel::test::BoxRecorder;
} // namespace

TEST(ErrorReporting, ReportTextIsExact)
{
    // The arguments are module, procedure, error number, description and line, and each one lands
    // on its own labelled line: 53 gives "Error: 53" and the final 0 gives "Line: 0".
    const QString text = ErrorReportText(QStringLiteral("frmMenu"), QStringLiteral("Load"), 53,
                                         QStringLiteral("File not found"), 0);
    // The text has no CRLF at its end (checked last), so the split gives exactly 11 items with no
    // empty one after them.
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 11);
    // The trailing spaces are part of the expected line, so trimming or rewrapping the first line
    // would fail this check.
    EXPECT_EQ(lines[0],
              QStringLiteral("An error has occurred in the application. Click OK and the               "));
    EXPECT_EQ(lines[2],
              QStringLiteral("Please write down what you were doing and the error information below, "));
    EXPECT_EQ(lines[3], QStringLiteral("and pass them on to whoever looks after this program for you."));
    // No address to write to: the program has none that would reach anyone.
    EXPECT_FALSE(text.contains(u'@'));
    EXPECT_FALSE(text.contains(QLatin1String(".example")));
    EXPECT_TRUE(lines[4].isEmpty());
    // The version is written out here, so any change to the program's version must change this
    // line too.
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
    // boxes is how many boxes the number must show, and style is the exact flag set of the first
    // one.
    struct Case {
        qint32 number;
        size_t boxes;
        int style;
    };
    // 396 and 482 to 484 show nothing, 3043 shows an OK-only notice, and an ordinary number such
    // as 53 shows the OK/Cancel report on which Esc means OK.
    const Case cases[] = {
        {396, 0, 0},
        {482, 0, 0},
        {483, 0, 0},
        {484, 0, 0},
        {3043, 1, box::kOkOnly | box::kInformation},
        {53, 1, box::kOkCancel | box::kInformation | box::kEscapeMeansOk},
    };
    for (const Case &c : cases) {
        // A fresh recorder for each case keeps the counts apart, and answering Ok keeps the
        // program from ending.
        BoxRecorder rec(BoxAnswer::Ok);
        ReportError(QStringLiteral("m"), QStringLiteral("p"), c.number, QStringLiteral("d"), 0);
        ASSERT_EQ(rec.boxes.size(), c.boxes) << c.number;
        if (c.boxes) {
            EXPECT_EQ(rec.boxes[0].style, c.style) << c.number;
            EXPECT_EQ(rec.boxes[0].title, kAppTitle);
        }
        if (c.number == 3043) {
            // The disk-failure text, line for line as the program must show it.
            EXPECT_EQ(
                rec.boxes[0].text,
                QStringLiteral(
                    "An internal disk or drive failure prevents reading from or writing to the disk.\r\n"
                    "\r\n"
                    "Possible causes: \r\n"
                    "\r\n"
                    "You tried to use a network drive, and the network is temporarily busy, or you're no "
                    "longer connected to the network. Check the network connection, and then try the "
                    "operation again. \r\n"
                    "\r\n"
                    "The disk or drive has failed.\r\n"
                    "\r\n"
                    "Also check that you have read and write access to the currently loaded database."));
        }
    }
}

TEST(ErrorReporting, ScopeReportsAndGoesOn)
{
    BoxRecorder rec(BoxAnswer::Ok);
    ErrorScope es(QStringLiteral("modX"), QStringLiteral("Proc"));
    std::vector<int> ran;
    // The step number becomes the report's line, so the failing step 2 ends the text with "Line:
    // 2".
    es.step(1, [&] { ran.push_back(1); });
    es.step(2, [&] { Raise(err::kFileNotFound, QString()); });
    // Step 3 still runs after step 2 raised, so a failed step is reported and then skipped past,
    // not thrown out of the scope.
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
    // With true as the third argument, a raised kDialogCancelled counts as cancelled() and shows
    // no box.
    ErrorScope es(QStringLiteral("modSaveOpenWorksheets"), QStringLiteral("SaveWorksheet"), true);
    es.step([&] { Raise(err::kDialogCancelled, QString()); });
    EXPECT_TRUE(es.cancelled());
    EXPECT_TRUE(rec.boxes.empty());
}

TEST(ErrorReporting, CancelEndsTheProgram)
{
    BoxRecorder rec(BoxAnswer::Cancel);
    bool ended = false;
    // The old handler is kept and put back, so later tests don't end up calling a lambda that
    // refers to this test's local variable.
    auto old = SetTerminateHandler([&] { ended = true; });
    ReportError(QStringLiteral("m"), QStringLiteral("p"), 5, QStringLiteral("d"), 0);
    SetTerminateHandler(old);
    EXPECT_TRUE(ended);
}

TEST(ErrorReportingDeathTest, CancelWithoutHandlerExitsAtOnce)
{
    // The block runs in a child process. _Exit(7) is reached only if ReportError returns after
    // Cancel, and that would fail the check for exit code 0.
    EXPECT_EXIT(
        {
            SetMessageBoxHandler([](const BoxRequest &) { return BoxAnswer::Cancel; });
            ReportError(QStringLiteral("m"), QStringLiteral("p"), 5, QStringLiteral("d"), 0);
            std::_Exit(7);
        },
        ::testing::ExitedWithCode(0), "");
}

namespace {
void PressEscape(QWidget *w)
{
    ASSERT_NE(w, nullptr);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// Shows a real report box and gets rid of it the way a user would: Esc, or
// the box's close button. Returns whether the program would have ended.
bool DismissRealReport(bool escape)
{
    // An empty handler makes the real box show, which the timer then finds as the active modal
    // widget.
    const BoxHandler old = SetMessageBoxHandler({});
    bool ended = false;
    const TerminateHandler oldEnd = SetTerminateHandler([&] { ended = true; });
    // ReportError blocks inside the box's own event loop, and the 50 ms timer fires there to
    // dismiss it.
    QTimer::singleShot(50, [escape] {
        QWidget *box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        if (escape)
            PressEscape(box);
        else
            box->close();
    });
    ReportError(QStringLiteral("m"), QStringLiteral("p"), 5, QStringLiteral("d"), 0);
    SetTerminateHandler(oldEnd);
    SetMessageBoxHandler(old);
    return ended;
}
} // namespace

TEST(ErrorReporting, EscapeAndTheCloseButtonMeanOk)
{
    // They used to count as Cancel, which ends the program at once.
    EXPECT_FALSE(DismissRealReport(true));
    EXPECT_FALSE(DismissRealReport(false));
    // Other OK/Cancel boxes keep Esc as Cancel.
    const BoxHandler old = SetMessageBoxHandler({});
    // A plain OK/Cancel box lacks kEscapeMeansOk, so here Esc still answers Cancel.
    QTimer::singleShot(50, [] { PressEscape(QApplication::activeModalWidget()); });
    EXPECT_EQ(ShowMessageBox(QStringLiteral("?"), box::kOkCancel, QStringLiteral("t")), BoxAnswer::Cancel);
    SetMessageBoxHandler(old);
}
