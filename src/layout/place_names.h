#pragma once
// The worksheet's place names: the list handed to the page (EnterWords), the
// names collected from the map's own text labels, the list's font, and the
// "Include Place Names List" switch that gives the list its room under the map.
#include <QString>
#include <QStringList>

namespace kartavel {

class Worksheet;

namespace canvas {
class Canvas;
}

inline const QString kOverwriteListQuestion =
    QStringLiteral("The current place name list will be overwritten. Do you wish to continue?");

// Puts lstPlaceNames on the page: names and numbers in columns, the design
// view, and the map frame shortened when the list now reaches higher.
void EnterWords(Worksheet &ws);

// The texts of every object tagged as a text label, in drawing order (hidden
// ones too).
QStringList MapTextLabels(canvas::Canvas &md);

// "&Add Names from Map": asks before replacing a list, then takes the map's
// text labels as the list (the first 100 when there are more, and says so).
// False when the user kept the old list, or when the names would not fit the
// page at the list's font size (said in a message; the old list stays).
bool AddNamesFromMap(Worksheet &ws);

// True when `names` fit the page at `fontSize` (on-screen points), with the
// word bank when it is on; otherwise says in one message what to change and
// answers false.
bool CheckWordListFits(const Worksheet &ws, const QStringList &names, double fontSize);

// Gives every number and name label the list font (not bold, not italic).
void SetWordListFont(Worksheet &ws);
// The list's font and size lists changed; a size text outside the list's
// sizes changes nothing, and a size at which the list does not fit is
// refused with a message (false: the size list should show the old size).
void WordListFontNameChanged(Worksheet &ws, const QString &font);
bool WordListFontSizeChanged(Worksheet &ws, const QString &sizeText);

// The size list's text for an on-screen list font size ("" when none).
QString ListFontSizeText(double fontSize);

// "&Include Place Names List" changed: switched on, the frame takes the
// largest size above the list; then the view in force is applied again.
void IncludePlaceNamesListChanged(Worksheet &ws, bool include);

} // namespace kartavel
