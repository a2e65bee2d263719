// One worksheet printed through a real CUPS queue: the private scheduler of
// cups_scheduler.sh with Debian's PDF printer, reached through the program's
// own printer and Print button. The PDF that arrives is read back.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QPrinter>
#include <QPointer>
#include <QPrinterInfo>
#include <QThread>

#include <pwd.h>
#include <unistd.h>

#include "../canvas/wmf_test_support.h"
#include "print_fixture.h"
#include "printing/pdf_export.h"
#include "printing/print_options_dialog.h"
#include "printing/printer.h"

using namespace kartavel;
using namespace kartavel::test;

namespace {

constexpr char kQueue[] = "KartavelPDF";

// Where cups-pdf puts a job: ~/PDF of the job's owner.
QString OutputFolder()
{
    const passwd *pw = ::getpwuid(::geteuid());
    return QString::fromLocal8Bit(pw ? pw->pw_dir : "/root") + QStringLiteral("/PDF");
}

class CupsPrintTest : public PrintFixture {
protected:
    // The private scheduler, before anything asks CUPS for its printers;
    // false (and the test skipped) without it.
    bool useScheduler()
    {
        const QString cupsDir = qEnvironmentVariable("KARTAVEL_CUPS_DIR");
        if (cupsDir.isEmpty()) {
            mWhy = "run through ctest, which starts the private scheduler";
            return false;
        }
        QFile unavailable(cupsDir + QStringLiteral("/unavailable"));
        if (unavailable.open(QIODevice::ReadOnly)) {
            mWhy = unavailable.readAll().trimmed().toStdString();
            return false;
        }
        qputenv("CUPS_SERVER", QFile::encodeName(cupsDir + QStringLiteral("/cups.sock")));
        return true;
    }

    // The PDF cups-pdf writes for the job titled `title` after `started`.
    static QString arrivedPdf(const QString &title, const QDateTime &started)
    {
        QString arrived;
        QElapsedTimer clock;
        clock.start();
        while (arrived.isEmpty() && clock.elapsed() < 90000) {
            const QFileInfoList pdfs =
                QDir(OutputFolder()).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time);
            for (const QFileInfo &f : pdfs) {
                if (f.lastModified() >= started && f.fileName().contains(title))
                    arrived = f.absoluteFilePath();
            }
            QThread::msleep(200);
        }
        QThread::msleep(500); // cups-pdf may still be closing the file
        return arrived;
    }

    std::string mWhy;
};

// Printer Setup's print dialog leaves copies, a page range and a file to
// print to on the program's printer; none of them may reach a job: the job
// prints exactly Print Options' counts, all pages, on the printer it names.
TEST_F(CupsPrintTest, EachJobPrintsTheOptionsCountsOnTheNamedPrinterWhateverPrinterSetupLeft)
{
    if (!useScheduler())
        GTEST_SKIP() << mWhy;
    ASSERT_TRUE(QPrinterInfo::availablePrinterNames().contains(QLatin1String(kQueue)));
    QPrinter &printer = ThePrinter();
    printer.setPrinterName(QLatin1String(kQueue));
    // What a print dialog may leave behind.
    const QString leftover = dir.filePath(QStringLiteral("leftover.pdf"));
    printer.setCopyCount(25);
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(2, 2);
    printer.setOutputFileName(leftover);

    Worksheet &ws = fullWorksheet();
    const QString title = QStringLiteral("kartavel_counts_%1").arg(QCoreApplication::applicationPid());
    ws.lblHeaderTextFields[4].setCaption(title); // the job's title: the worksheet's
    const QDateTime started = QDateTime::currentDateTime().addSecs(-1);
    auto *dialog = new frmPrintMenu;
    dialog->worksheet = [&ws] { return &ws; };
    EXPECT_EQ(dialog->lblPrinterName->text(), QStringLiteral("Prints on: %1").arg(QLatin1String(kQueue)));
    dialog->txtPrintWSCopies->setText(QStringLiteral("2"));
    dialog->txtPrintAKCopies->setText(QStringLiteral("1"));
    QPointer<frmPrintMenu> watch(dialog);
    dialog->cmdPrint_Click();
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].text.toStdString());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull()) << "the dialog closes after printing";
    raw().sync();
    EXPECT_EQ(raw().value(QStringLiteral("Printing/PrintWSCopies")).toString(), QStringLiteral("2"));

    const QString arrived = arrivedPdf(title, started);
    EXPECT_FALSE(QFileInfo::exists(leftover)) << "the job went to the file of an earlier dialog";
    ASSERT_FALSE(arrived.isEmpty()) << "no PDF arrived in " << OutputFolder().toStdString();
    EXPECT_EQ(PdfPageCount(arrived), 3); // 2 worksheets and 1 key, once
    if (!HasFailure())
        QFile::remove(arrived);
}

TEST_F(CupsPrintTest, WorksheetAndAnswerKeyArriveAsOneJob)
{
    if (!useScheduler())
        GTEST_SKIP() << mWhy;

    ASSERT_TRUE(QPrinterInfo::availablePrinterNames().contains(QLatin1String(kQueue)))
        << "the queue is not visible through " << qgetenv("CUPS_SERVER").toStdString();
    QPrinter &printer = ThePrinter();
    printer.setPrinterName(QLatin1String(kQueue));
    ASSERT_TRUE(printer.isValid());
    const QString title = QStringLiteral("kartavel_cups_%1").arg(QCoreApplication::applicationPid());

    Worksheet &ws = fullWorksheet();
    ws.lblHeaderTextFields[4].setCaption(title); // the job's title: the worksheet's
    const QDateTime started = QDateTime::currentDateTime().addSecs(-1);
    auto *dialog = new frmPrintMenu;
    dialog->worksheet = [&ws] { return &ws; };
    EXPECT_EQ(dialog->lblDefaultPrinter->text(), QLatin1String(kQueue));
    dialog->txtPrintWSCopies->setText(QStringLiteral("1"));
    dialog->txtPrintAKCopies->setText(QStringLiteral("1"));
    dialog->cmdPrint_Click();
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].text.toStdString());

    // The queue converts and hands the job to cups-pdf; wait for the file.
    const QString arrived = arrivedPdf(title, started);
    ASSERT_FALSE(arrived.isEmpty()) << "no PDF arrived in " << OutputFolder().toStdString();
    ASSERT_EQ(PdfPageCount(arrived), 2);
    // The queue's converter turns text into pictures of glyphs, so the pages
    // are compared as pictures with the same job written straight to PDF.
    const QString direct = dir.filePath(QStringLiteral("direct.pdf"));
    QPrinter pdf(QPrinter::HighResolution);
    ConfigurePdfPrinter(pdf, direct);
    pdf.setPageLayout(printer.pageLayout());
    ASSERT_EQ(PrintData(ws, pdf, 1, 1, AppSettings()).number, 0);
    for (int page = 1; page <= 2; ++page) {
        SCOPED_TRACE(page);
        const QImage got = PdfPageImage(arrived, page, 50, dir.path());
        const QImage want = PdfPageImage(direct, page, 50, dir.path());
        ASSERT_EQ(got.size(), want.size());
        const ImageDifference d = CompareImages(got, want, 2);
        EXPECT_LT(d.differentShare, 0.01);
        EXPECT_LT(d.meanDelta, 3.0);
    }
    if (!HasFailure())
        QFile::remove(arrived);
}

} // namespace
