#include "printing/printer.h"

#include <QPrinter>

namespace kartavel {

QPrinter &ThePrinter()
{
    // Made on first use, after the application object exists.
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

} // namespace kartavel
