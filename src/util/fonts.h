#pragma once
// Font family and font size lists (modFonts).
#include <QString>
#include <QStringList>

class QComboBox;

namespace kartavel {

// The installed font families, one entry per family under its plain name
// (no foundry tag such as " [UKWN]"), sorted by name.
QStringList InstalledFontFamilies();

// A family name without the foundry tag the font database may add when two
// foundries make a family of that name: "C059 [UKWN]" gives "C059".
QString PlainFamilyName(const QString &family);

// The metric-compatible face that stands in for one of the classic Windows
// fonts (Arial, Times New Roman, Courier New; any letter case), or an empty
// text for any other name.
QString MetricCompatibleFamily(const QString &family);

// The one place a stored font name becomes a family to draw with: the name
// itself when it is installed, else its metric-compatible face when that is
// installed, else the name unchanged (the font system then picks its best match).
QString ResolveFontFamily(const QString &family);

// The 24 sizes of the map font size box and the 10 of the word list box.
QStringList MapFontSizes();
QStringList ListFontSizes();

// Clear the box and fill it with the list above.
void FillFontList(QComboBox *box);
void FillMapFontSizes(QComboBox *box);
void FillListFontSizes(QComboBox *box);

// The on-screen page size (points) of the word list labels for a size chosen
// in the list box ("8" gives 3.75 ... "24" gives 12); 0 for any other text.
float ListFontSize(const QString &size);

} // namespace kartavel
