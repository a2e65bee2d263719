// Not a test: Print Preview of a world worksheet on the left of the screen,
// and beside it the PDF page of the same worksheet drawn by poppler at the
// very size the preview shows its sheets, for a screenshot.
//   preview_demo MAP.mw0 OUT_FOLDER
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPixmap>
#include <QProcess>

#include "printing/pdf_export.h"
#include "printing/print_preview.h"
#include "settings/app_settings.h"
#include "shell/batch_export.h"
#include "worksheet/worksheet.h"

using namespace kartavel;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QString out = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(out);
    QueryRegistrySettings();
    Worksheet &ws = NewWorksheetOfMap(QString::fromLocal8Bit(argv[1]));
    const QString pdf = out + QStringLiteral("/world.pdf");
    if (ExportWorksheetPdf(ws, pdf, PdfPages::Worksheet, AppSettings()).number)
        return 1;

    frmPrintPreview preview(ws);
    preview.setGeometry(0, 0, 1060, 960);
    preview.show();
    QApplication::processEvents();
    const double ppi = preview.zoom();
    QProcess::execute(QStringLiteral("pdftoppm"),
                      {QStringLiteral("-r"), QString::number(ppi), QStringLiteral("-png"),
                       QStringLiteral("-singlefile"), pdf, out + QStringLiteral("/world_pdf")});
    QLabel page;
    page.setWindowTitle(QStringLiteral("PDF page at %1 per inch").arg(ppi, 0, 'f', 1));
    page.setPixmap(QPixmap(out + QStringLiteral("/world_pdf.png")));
    page.move(1080, 40);
    page.show();
    return QApplication::exec();
}
