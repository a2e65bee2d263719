#pragma once
// Font family and font size lists (modFonts).
#include <QString>
#include <QStringList>

class QComboBox;

namespace kartavel {

// The installed font families, one entry per family, sorted by name.
QStringList InstalledFontFamilies();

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
