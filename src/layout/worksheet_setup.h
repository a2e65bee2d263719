#pragma once
// Page setup of a worksheet: window and panels for the orientation, the
// header and footer filled from the worksheet defaults, and their layout.
#include <QDate>
#include <QString>
#include <functional>

namespace kartavel {

class Worksheet;

// Where the automatic header comment and date come from: the riddle and
// quotation draws and today's date. Tests fix them.
struct AutoInsertSources {
    std::function<QString()> RandomRiddle;
    std::function<QString()> RandomQuotation;
    std::function<QString()> RandomCustomQuote;
    std::function<QDate()> Today;
    AutoInsertSources();
};
AutoInsertSources &AutoInsert();

// The date as the header shows it: the full month name in the system's
// language, a blank, the day without a leading zero.
QString HeaderDate(const QDate &date);

// Sizes the window and its panels for the worksheet's orientation and, unless
// worksheets cascade, puts the window at the top-left corner.
void SetupForm(Worksheet &ws);

// Applies the worksheet defaults to the header and footer, draws the riddle
// or quotation and stamps the date when asked, then lays out picture (not
// while a saved worksheet is being opened), header and footer.
void SetupWorksheet(Worksheet &ws);

// Places the header fields and rule lines, wraps the riddle and instructions
// into their wrap boxes and sets the top of the map area, `mlngPageTop`.
void SetupWorksheetHeader(Worksheet &ws);

// Places the footer line and the three footer fields.
void SetupWorksheetFooter(Worksheet &ws);

// A new worksheet, made active, with its page laid out as the worksheet
// window's load lays out a new one, but without the window: for the command
// line and the tests.
Worksheet &NewWorksheetPage();

// The layout values of the header for an orientation and picture.
struct HeaderColumns {
    double leftX;
    double rightX;
    double ruleRight;
    double textWidth;
};
HeaderColumns HeaderColumnsFor(quint8 orientation, bool pictureShown, bool pictureOnRight);

} // namespace kartavel
