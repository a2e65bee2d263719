#pragma once
// The numbered place names list above the footer: columns that fill from top
// to bottom, then left to right, the last row ending 80 above the footer line.
#include <QRectF>
#include <QString>
#include <algorithm>
#include <vector>

namespace kartavel {

class Worksheet;

// Numbers, names and lines in columns sized to the names they hold: the
// columns keep their usual places while every name fits there; otherwise they
// are packed and widened to their longest names across the list's width; a
// name still too long for its column is drawn smaller, down to
// `ListNameFloor`, and past that cut with an ellipsis. No
// name ever reaches into the next column or past the page's margin.
void WordListLayout(Worksheet &ws);

// The smallest share of the list's font size a long name is drawn at, and
// the smallest size (on-screen points; 6 points printed) it is shrunk to.
inline constexpr double kListNameFloor = 0.6;
inline constexpr double kListNameSmallest = 3.0;
// The smallest size a name of a list at `size` is drawn at.
inline double ListNameFloor(double size)
{
    return std::min(size, std::max(size * kListNameFloor, kListNameSmallest));
}

// One column of the list as laid out (twips on the page): `numberEdge` is
// where its numbers end, `box` the room of its names and answer lines (from
// the names' left edge to the column's right end, the list's rows high).
struct WordListColumn {
    double numberEdge = 0;
    QRectF box;
    int first = 1; // entries first .. last
    int last = 0;
};

// The columns of the worksheet's list as WordListLayout places them (none
// without names). The fillable PDF sizes the answer fields within them.
std::vector<WordListColumn> WordListColumns(const Worksheet &ws);

// The most place names the list can hold at `fontSize` (on-screen points) in
// the worksheet's orientation while the map keeps its smallest height under
// the header: the list never reaches over the map or the header.
int WordListCapacity(const Worksheet &ws, double fontSize);

// The one message for a list that does not fit: how many names fit at the
// size and what to change. `sizeText` is the size as the font size list shows it.
QString WordListTooLongMessage(int names, int capacity, const QString &sizeText);

} // namespace kartavel
