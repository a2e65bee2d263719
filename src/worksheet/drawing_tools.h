#pragma once
// The rules of the drawing tools on a worksheet's map, as plain functions:
// which objects the teacher may pick, the tags of labels and auto numbers,
// the settings lists of the "Tools" and "Symbols" tabs, the quick symbols
// and the font symbols grid.
#include <QString>
#include <array>

#include "canvas/canvas.h"
#include "worksheet/views.h"

class QFont;

namespace kartavel {

class Worksheet;

// Tag values (kTextLabelTag, kNumberLabelTag): a label typed with the "Text"
// tool carries a tag named by its own text valued "TextLabel"; an auto number
// likewise "NumberLabel". The views hide and show them by these tags.

// One of the map's seven layer objects (background ... frame).
bool IsMapLayerObject(const Worksheet &ws, canvas::Handle h);
// Whether the teacher may select, move or delete `h`: never a layer, a part
// of a feature layer or the background, nor the frame's own outline (the
// first part of the "Frame" layer, which also holds the teacher's drawings).
bool IsPickableOnMap(const Worksheet &ws, canvas::Handle h);
// Deselects every layer object of the map (a layer stays selected when it
// is made the group new drawings join).
void DeselectMapLayers(const Worksheet &ws, canvas::Canvas &md);

// "Line Width:" of the "Tools" tab: entry n draws n x 0.075 mm ("4" is 0.3).
double DrawLineWidthOfEntry(int entry);

// Deletes every auto number (a text whose tag named by its own text is
// "NumberLabel") among the members of the canvas's group, last to first.
// Answers how many went.
int ClearAutoNumbers(canvas::Canvas &md);
// The highest auto number among the members of the canvas's group (0 when
// there is none). The next auto number is one more, whatever happened since
// the last one was placed: an opened worksheet, undo, paste or delete.
int HighestAutoNumber(const canvas::Canvas &md);
// Puts the worksheet's count of auto numbers in step with its map.
void SyncAutoNumber(Worksheet &ws);

// The 15 quick symbols: their picture (an SVG resource of our own) and the
// size in twips that sets their placed size.
struct QuickSymbol {
    const char *key;
    int width;
    int height;
};
const std::array<QuickSymbol, 15> &QuickSymbols();
// The picture of quick symbol i (0 to 14) as it is embedded in the canvas:
// a vector metafile drawn from the resource, so it stays crisp when zoomed
// and printed. Empty when i is out of range.
canvas::EmbeddedImage QuickSymbolPicture(int i);
// The resource path of quick symbol i.
QString QuickSymbolResource(int i);

// The font symbols grid: 39 rows of 5 cells, codes 32 to 223.
inline constexpr int kSymbolRows = 39;
inline constexpr int kSymbolColumns = 5;
// The code of a cell, or 0 for the three empty cells at the end.
int SymbolCode(int row, int column);
// The default symbol font: a free font of pictographs installed with the program.
inline const QString kDefaultSymbolFont = QStringLiteral("FontAwesome");
// Whether the font keeps its symbols in the private-use range U+F020 to
// U+F0FF (as symbol fonts made for Windows do) rather than at the codes.
bool HasPrivateUseSymbols(const QString &family);
// The character of `code` in the font: U+F000 + code for a private-use
// symbol font, else the code's character in the Western code page.
QString SymbolText(int code, bool privateUse);
// The family to draw symbols in: `family` when it is installed, else the
// default symbol font.
QString SymbolFontOrDefault(const QString &family);

} // namespace kartavel
