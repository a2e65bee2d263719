// "Print Options" driven as a user would: the copy boxes and their arrows,
// the kept copy counts, the margin arrows and their limits, colours, line
// width, and Print through the program's printer into a PDF.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "print_fixture.h"
#include "printing/map_export.h"
#include "printing/pdf_export.h"
#include "printing/print_commands.h"
#include "printing/print_options_dialog.h"
#include "printing/printer.h"

using namespace kartavel;
using namespace kartavel::test;

namespace {

class PrintOptionsTest : public PrintFixture {
protected:
    // Restores the static colour chooser captured when the fixture was built, so a lambda a test
    // installs does not reach later tests. It also sets ThePrinter back to native output whatever
    // a print path chose. The base TearDown runs last.
    void TearDown() override
    {
        frmPrintMenu::colorChooser() = mOldColors;
        ThePrinter().setOutputFormat(QPrinter::NativeFormat);
        PrintFixture::TearDown();
    }
    // Reads one value from the Printing group of the raw settings store as text, after a sync, so
    // it sees what the dialog wrote. Booleans therefore compare as "True" and numbers as "90".
    static QString stored(const QString &name)
    {
        raw().sync();
        return raw().value(QStringLiteral("Printing/") + name).toString();
    }
    // A default member initializer runs before the test body, so this holds the chooser in force
    // before any test replaces it.
    frmPrintMenu::ColorChooser mOldColors = frmPrintMenu::colorChooser();
};

TEST_F(PrintOptionsTest, OpensWithItsTabsAndDefaults)
{
    frmPrintMenu dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Print Options"));
    EXPECT_FALSE(dialog.isModal());
    const QStringList tabs{QStringLiteral("  Copies  "), QStringLiteral("  Printer  "),
                           QStringLiteral("  Margins  "), QStringLiteral("  Colors  "),
                           QStringLiteral("  Lines  ")};
    // Only the current tab's frame is enabled, and tab 0 is current on opening.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(dialog.SSTab1->tabText(i), tabs[i]);
        EXPECT_EQ(dialog.fraTab[size_t(i)]->isEnabled(), i == 0);
    }
    EXPECT_EQ(dialog.txtPrintWSCopies->text(), QStringLiteral("1"));
    EXPECT_EQ(dialog.txtPrintAKCopies->text(), QStringLiteral("1"));
    EXPECT_FALSE(dialog.chkSaveSettings->isChecked());
    EXPECT_TRUE(dialog.optBWPrinting[1]->isChecked());
    EXPECT_EQ(dialog.cboLineWidth->currentText(), QStringLiteral("5"));
    // Preview position is 8.25 less the offset divided by 120 twips. Zero offsets give 8.25,
    // LMargin -1080 gives 8.25 + 9 = 17.25, and TMargin 1080 gives -0.75.
    EXPECT_DOUBLE_EQ(dialog.previewLeft(), 8.25);
    EXPECT_DOUBLE_EQ(dialog.previewTop(), 8.25);
    EXPECT_EQ(dialog.cmdPrint->toolTip(), QStringLiteral("Prints the current worksheet."));
    // Switching tabs moves the enabled state: the new tab's frame turns on and tab 0's turns off.
    dialog.SSTab1->setCurrentIndex(2);
    EXPECT_TRUE(dialog.fraTab[2]->isEnabled());
    EXPECT_FALSE(dialog.fraTab[0]->isEnabled());
}

TEST_F(PrintOptionsTest, CopyCountsComeBackOnlyWhenKept)
{
    {
        frmPrintMenu dialog;
        // Setting the scroll bar value updates the text box to match.
        dialog.vsbPrintWSCopies->setValue(3); // the up arrow counts up
        EXPECT_EQ(dialog.txtPrintWSCopies->text(), QStringLiteral("3"));
        dialog.txtPrintAKCopies->setText(QStringLiteral("12"));
        dialog.close();
    }
    // Closing writes the counts even while SavePrintSettings is "0"; the flag only decides whether
    // the next dialog reads them back.
    EXPECT_EQ(stored(QStringLiteral("PrintWSCopies")), QStringLiteral("3"));
    EXPECT_EQ(stored(QStringLiteral("SavePrintSettings")), QStringLiteral("0"));
    {
        frmPrintMenu dialog;
        // Not restored, because the first dialog left the flag off.
        EXPECT_EQ(dialog.txtPrintWSCopies->text(), QStringLiteral("1"));
        dialog.txtPrintWSCopies->setText(QStringLiteral("4"));
        dialog.chkSaveSettings->setChecked(true);
        dialog.close();
    }
    frmPrintMenu dialog;
    EXPECT_TRUE(dialog.chkSaveSettings->isChecked());
    EXPECT_EQ(dialog.txtPrintWSCopies->text(), QStringLiteral("4"));
    // AK is "1", not "12": the second dialog opened with the unkept default and wrote it on close.
    EXPECT_EQ(dialog.txtPrintAKCopies->text(), QStringLiteral("1"));
    // A restored count also moves the scroll bar to the same value.
    EXPECT_EQ(dialog.vsbPrintWSCopies->value(), 4);
}

TEST_F(PrintOptionsTest, CopyBoxesTakeDigitsOnly)
{
    frmPrintMenu dialog;
    QLineEdit *box = dialog.txtPrintWSCopies;
    box->setFocus();
    // Selecting all first makes the typed text replace the initial "1".
    box->selectAll();
    // From "a7-x9" only the digits land, giving "79".
    QTest::keyClicks(box, QStringLiteral("a7-x9"));
    EXPECT_EQ(box->text(), QStringLiteral("79"));
    QTest::keyClick(box, Qt::Key_Backspace); // discarded, as every other non-digit
    EXPECT_EQ(box->text(), QStringLiteral("79"));
    QTest::keyClick(box, Qt::Key_Home);
    // Delete is accepted where Backspace is not: from Home, two Deletes empty "79".
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClick(box, Qt::Key_Delete);
    EXPECT_EQ(box->text(), QString());
}

TEST_F(PrintOptionsTest, MarginArrowsMoveThePreviewAndWriteBothOffsets)
{
    frmPrintMenu dialog;
    // Each arrow moves 90 twips. Index 0 lowers TMargin, 1 raises LMargin, 2 lowers it and 3
    // raises TMargin. Every click writes both offsets, which is why LMargin reads "0" here.
    dialog.cmdAdjustMargins_Click(0); // down
    EXPECT_EQ(stored(QStringLiteral("TMargin")), QStringLiteral("-90"));
    EXPECT_EQ(stored(QStringLiteral("LMargin")), QStringLiteral("0"));
    dialog.cmdAdjustMargins_Click(1); // left
    EXPECT_EQ(stored(QStringLiteral("LMargin")), QStringLiteral("90"));
    EXPECT_EQ(AppSettings().LMargin, 90);
    for (int i = 0; i < 12; ++i)
        dialog.cmdAdjustMargins_Click(2); // right, up to the limit
    // 90 - 12 × 90 = -990.
    EXPECT_EQ(AppSettings().LMargin, -990);
    dialog.cmdAdjustMargins_Click(2);
    dialog.cmdAdjustMargins_Click(2);
    EXPECT_DOUBLE_EQ(dialog.previewLeft(), 17.25);
    // Two more steps reach -1080, the limit, and the next click stays there rather than going to
    // -1170.
    EXPECT_EQ(stored(QStringLiteral("LMargin")), QStringLiteral("-1080"));
    dialog.cmdAdjustMargins_Click(2);
    EXPECT_EQ(stored(QStringLiteral("LMargin")), QStringLiteral("-1080"));
    for (int i = 0; i < 30; ++i)
        dialog.cmdAdjustMargins_Click(3); // up, to its limit
    // Up from -90, 13 steps reach the 1080 limit and the remaining clicks are clamped.
    EXPECT_DOUBLE_EQ(dialog.previewTop(), -0.75);
    EXPECT_EQ(AppSettings().TMargin, 1080);

    // Turned off: arrows disabled, offsets kept.
    dialog.chkNoMarginAdjust->setChecked(true);
    // Storing MarginAdjustment "True" disables the arrows but keeps both offsets.
    EXPECT_EQ(stored(QStringLiteral("MarginAdjustment")), QStringLiteral("True"));
    EXPECT_FALSE(dialog.cmdAdjustMargins[0]->isEnabled());
    EXPECT_EQ(AppSettings().TMargin, 1080);
    // A new dialog reads the checkbox and both offsets back, and its preview still shows the
    // offsets.
    frmPrintMenu again;
    EXPECT_TRUE(again.chkNoMarginAdjust->isChecked());
    EXPECT_DOUBLE_EQ(again.previewTop(), -0.75);
    EXPECT_DOUBLE_EQ(again.previewLeft(), 17.25);
}

TEST_F(PrintOptionsTest, ColoursBlackPrintingAndLineWidthAreWrittenAtOnce)
{
    frmPrintMenu dialog;
    // Option 0 is black printing; it is written to the store and to AppSettings at once.
    dialog.optBWPrinting[0]->setChecked(true);
    EXPECT_EQ(stored(QStringLiteral("BWPrinting")), QStringLiteral("True"));
    EXPECT_TRUE(AppSettings().BWPrinting);

    frmPrintMenu::colorChooser() = [](const QColor &, QWidget *) {
        return std::optional<QColor>(QColor(255, 0, 0));
    };
    // Index 1 sets the line colour and index 0 the text colour. Pure red is stored as the integer
    // 255.
    dialog.picPrintColor_Click(1);
    EXPECT_EQ(stored(QStringLiteral("LineColor")), QStringLiteral("255"));
    EXPECT_EQ(stored(QStringLiteral("TextColor")), QStringLiteral("0"));
    // A chooser returning no colour counts as a cancel and leaves TextColor at 0.
    frmPrintMenu::colorChooser() = [](const QColor &, QWidget *) { return std::optional<QColor>(); };
    dialog.picPrintColor_Click(0); // cancelled
    EXPECT_EQ(AppSettings().TextColor, 0);
    EXPECT_EQ(AppSettings().LineColor, 255);

    // Width items start at 1, so index 11 is width 12, as index 4 gave the default "5".
    dialog.cboLineWidth->setCurrentIndex(11);
    EXPECT_EQ(stored(QStringLiteral("LineWidth")), QStringLiteral("12"));
    EXPECT_EQ(AppSettings().LineWidth, 12);
}

// Both counts 0: Print does nothing and the dialog stays. (Printing the
// counts goes through a real queue: cups_print_test.)
TEST_F(PrintOptionsTest, PrintWithBothCountsZeroDoesNothing)
{
    Worksheet &ws = fullWorksheet();
    auto *dialog = new frmPrintMenu;
    dialog->worksheet = [&ws] { return &ws; };
    // An empty box counts as zero copies, so both counts are zero.
    dialog->txtPrintWSCopies->setText(QString());
    dialog->txtPrintAKCopies->setText(QStringLiteral("0"));
    dialog->show();
    dialog->cmdPrint_Click();
    EXPECT_TRUE(dialog->isVisible());
    // Nothing prints and no message box opens; boxes collects the boxes the fixture caught.
    EXPECT_TRUE(boxes.empty());
    dialog->close();
}

// No printer on the computer: Print says so and points to Export as PDF,
// and the dialog shows it before anything is tried.
TEST_F(PrintOptionsTest, WithoutAPrinterPrintSaysSoAndPointsToExportAsPdf)
{
    // A scheduler that is not there: CUPS knows no printer.
    qputenv("CUPS_SERVER", QFile::encodeName(dir.filePath(QStringLiteral("no-scheduler.sock"))));
    // The variable is set before the dialog is built, because the printer label is filled in its
    // constructor.
    Worksheet &ws = fullWorksheet();
    auto *dialog = new frmPrintMenu;
    dialog->worksheet = [&ws] { return &ws; };
    EXPECT_EQ(dialog->lblPrinterName->text(), QStringLiteral("No printer is set up: use Export as PDF..."));
    dialog->show();
    dialog->cmdPrint_Click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("No printer is set up on this computer. Add a printer in the "
                                            "system's printer settings, or choose Export as PDF... from the "
                                            "File menu and print the PDF elsewhere."));
    EXPECT_TRUE(dialog->isVisible()) << "the teacher can still change the options";
    dialog->close();
    qunsetenv("CUPS_SERVER");
}

} // namespace

namespace {

TEST_F(PrintOptionsTest, ExportAsPdfWritesTheChosenPages)
{
    const auto oldPages = ExportPdfPagesDialog();
    const auto oldFile = ExportSaveDialog();
    Worksheet &ws = fullWorksheet();
    const QString path = dir.filePath(QStringLiteral("class set.pdf"));
    int asked = 0;
    // Both pages are chosen, so the export has two pages. The save hook checks the filter and
    // extension it is given.
    ExportPdfPagesDialog() = [](QWidget *) { return std::optional<PdfPages>(PdfPages::Both); };
    ExportSaveDialog() = [&](QWidget *, const QString &filter, const QString &ext) {
        ++asked;
        EXPECT_EQ(filter, QStringLiteral("PDF Document (*.pdf)"));
        EXPECT_EQ(ext, QStringLiteral("pdf"));
        return path;
    };
    // A null parent is passed to both hooks.
    ExportPdfCommand(&ws, nullptr);
    EXPECT_EQ(PdfPageCount(path), 2);
    EXPECT_TRUE(boxes.empty());

    // Cancelling the choice asks for no file and writes nothing.
    QFile::remove(path);
    ExportPdfPagesDialog() = [](QWidget *) { return std::optional<PdfPages>(); };
    ExportPdfCommand(&ws, nullptr);
    // With the page choice cancelled, the save hook is not called again, so asked stays 1.
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(QFileInfo::exists(path));

    // A folder that is not there: said in a box, nothing written.
    ExportPdfPagesDialog() = [](QWidget *) { return std::optional<PdfPages>(PdfPages::Worksheet); };
    ExportSaveDialog() = [&](QWidget *, const QString &, const QString &) {
        return dir.filePath(QStringLiteral("gone/x.pdf"));
    };
    // The save path is in a folder that does not exist. The export shows one box and writes no
    // file.
    ExportPdfCommand(&ws, nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("The PDF was not written.")));
    // Puts the original hooks back for the tests that follow.
    ExportPdfPagesDialog() = oldPages;
    ExportSaveDialog() = oldFile;
}

} // namespace
