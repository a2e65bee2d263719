#pragma once
// The numbered place names list above the footer: columns that fill from top
// to bottom, then left to right, the last row ending 80 above the footer line.
#include <QString>

namespace kartavel {

class Worksheet;

void WordListLayout(Worksheet &ws);

// The most place names the list can hold at `fontSize` (on-screen points) in
// the worksheet's orientation while the map keeps its smallest height under
// the header: the list never reaches over the map or the header.
int WordListCapacity(const Worksheet &ws, double fontSize);

// The one message for a list that does not fit: how many names fit at the
// size and what to change. `sizeText` is the size as the font size list shows it.
QString WordListTooLongMessage(int names, int capacity, const QString &sizeText);

} // namespace kartavel
