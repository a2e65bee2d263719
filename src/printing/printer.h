#pragma once
// The one printer of the program: the Print Options dialog, "Printer
// Setup..." of the main window and every print job use it, so a printer
// chosen in either place is the printer that prints.
class QPrinter;

namespace kartavel {

QPrinter &ThePrinter();

} // namespace kartavel
