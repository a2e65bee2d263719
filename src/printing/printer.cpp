/*
 * Keeps one shared printer, made on first use, and derives job printers from it. JobPrinterName
 * picks where a job goes, SetUpJobPrinter copies only paper size and duplex into a fresh job, and
 * ForgetJobSettings clears a dialog's copies, range and file output on the shared printer.
 */
#include "printing/printer.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace kartavel {

QPrinter &ThePrinter()
{
    // Made on first use, after the application object exists.
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

QString JobPrinterName()
{
    const QString chosen = ThePrinter().printerName();
    if (!chosen.isEmpty() && QPrinterInfo::availablePrinterNames().contains(chosen))
        return chosen;
    return QPrinterInfo::defaultPrinterName();
}

void SetUpJobPrinter(QPrinter &job, const QString &name)
{
    const QPrinter &shared = ThePrinter();
    job.setOutputFileName(QString());
    job.setOutputFormat(QPrinter::NativeFormat);
    job.setPrinterName(name);
    job.setPageSize(shared.pageLayout().pageSize());
    job.setDuplex(shared.duplex());
    job.setCopyCount(1);
    job.setCollateCopies(true);
    job.setPrintRange(QPrinter::AllPages);
    job.setFromTo(0, 0);
}

void ForgetJobSettings(QPrinter &printer)
{
    printer.setCopyCount(1);
    printer.setPrintRange(QPrinter::AllPages);
    printer.setFromTo(0, 0);
    // The printer name is chosen again only when a dialog left file output or a non-native format,
    // so a real printer picked there stays.
    if (printer.outputFormat() != QPrinter::NativeFormat || !printer.outputFileName().isEmpty()) {
        printer.setOutputFileName(QString());
        const QString name = JobPrinterName();
        if (!name.isEmpty())
            printer.setPrinterName(name);
    }
}

} // namespace kartavel
