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

class CupsPrintTest : public PrintFixture {};

TEST_F(CupsPrintTest, WorksheetAndAnswerKeyArriveAsOneJob)
{
    const QString cupsDir = qEnvironmentVariable("KARTAVEL_CUPS_DIR");
    if (cupsDir.isEmpty())
        GTEST_SKIP() << "run through ctest, which starts the private scheduler";
    QFile unavailable(cupsDir + QStringLiteral("/unavailable"));
    if (unavailable.open(QIODevice::ReadOnly))
        GTEST_SKIP() << unavailable.readAll().trimmed().toStdString();
    // The private scheduler, before anything asks CUPS for its printers.
    qputenv("CUPS_SERVER", QFile::encodeName(cupsDir + QStringLiteral("/cups.sock")));

    ASSERT_TRUE(QPrinterInfo::availablePrinterNames().contains(QLatin1String(kQueue)))
        << "the queue is not visible through " << qgetenv("CUPS_SERVER").toStdString();
    QPrinter &printer = ThePrinter();
    printer.setPrinterName(QLatin1String(kQueue));
    ASSERT_TRUE(printer.isValid());
    const QString title = QStringLiteral("kartavel_cups_%1").arg(QCoreApplication::applicationPid());
    printer.setDocName(title);

    Worksheet &ws = fullWorksheet();
    const QDateTime started = QDateTime::currentDateTime().addSecs(-1);
    auto *dialog = new frmPrintMenu;
    dialog->worksheet = [&ws] { return &ws; };
    EXPECT_EQ(dialog->lblDefaultPrinter->text(), QLatin1String(kQueue));
    dialog->txtPrintWSCopies->setText(QStringLiteral("1"));
    dialog->txtPrintAKCopies->setText(QStringLiteral("1"));
    dialog->cmdPrint_Click();
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].text.toStdString());

    // The queue converts and hands the job to cups-pdf; wait for the file.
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
    ASSERT_FALSE(arrived.isEmpty()) << "no PDF arrived in " << OutputFolder().toStdString();
    QThread::msleep(500); // cups-pdf may still be closing the file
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
