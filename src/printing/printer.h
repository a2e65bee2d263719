#pragma once
// The one printer of the program: the Print Options dialog, "Printer
// Setup..." of the main window and every print job use it, so a printer
// chosen in either place is the printer that prints.
#include <QString>

class QPrinter;

namespace kartavel {

QPrinter &ThePrinter();

// What a teacher without a printer is told, instead of a failed job.
inline const QString kNoPrinterMessage =
    QStringLiteral("No printer is set up on this computer. Add a printer in the system's printer settings, "
                   "or choose Export as PDF... from the File menu and print the PDF elsewhere.");

// The printer the next job goes to: the one chosen in Printer Setup while it
// is still there, else the system's default printer; empty when there is none.
QString JobPrinterName();

// Sets a fresh printer up for one job on `name` with the paper and sides
// chosen in Printer Setup. Nothing else of a print dialog carries over:
// copies, page ranges and printing to a file would otherwise multiply, cut
// or divert every later job, whose copies are Print Options' counts.
void SetUpJobPrinter(QPrinter &job, const QString &name);

// After a print dialog on the shared printer: back to one copy of all pages
// on a real printer, keeping the printer, paper and sides chosen.
void ForgetJobSettings(QPrinter &printer);

} // namespace kartavel
