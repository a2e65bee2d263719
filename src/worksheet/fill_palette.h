#pragma once
// The fills a teacher colours map areas with: the eight colours of the colour
// lists, lighter colours that print well, and black-and-white patterns. Also
// the one rule that turns the colour fills of a map into patterns for a
// black-and-white printer, shared by the map key and printing so that both
// show the same pattern for the same colour.
#include <QHash>
#include <QString>
#include <QVector>

#include <vector>

#include "canvas/picture.h"

namespace kartavel {

// Pattern numbers as a canvas object's `fillPattern` holds them (drawn in the
// fill colour on white; 0 is a plain colour).
namespace fillpattern {
inline constexpr quint8 kSolid = 0;
inline constexpr quint8 kDiagonalHatch = 1;
inline constexpr quint8 kCrossHatch = 2;
inline constexpr quint8 kDots = 3;
inline constexpr quint8 kHorizontal = 4;
inline constexpr quint8 kVertical = 5;
inline constexpr quint8 kChecks = 6;
inline constexpr quint8 kReverseDiagonal = 7;
inline constexpr quint8 kDiagonalCross = 8;
inline constexpr int kCount = 9;
} // namespace fillpattern

struct FillChoice {
    QString name;           // as the fill chooser and the key name it, e.g. "Light Blue"
    canvas::ColorRef color; // 0x00BBGGRR; a pattern's lines are drawn in it (black)
    quint8 pattern;         // fillpattern::k...
    bool isPattern() const { return pattern != fillpattern::kSolid; }
    friend bool operator==(const FillChoice &, const FillChoice &) = default;
};

// Every fill in chooser order: the eight colours of the colour lists (Black
// to Yellow), then the light colours, then the black patterns.
const std::vector<FillChoice> &FillPalette();
// How many of FillPalette() are plain colours (they come first).
int ColourFillCount();
// The palette entry of a fill, or -1 when the palette has none like it.
int FillIndexOf(canvas::ColorRef color, quint8 pattern);
// The palette entry's name for a fill, else a description ("Colour #RRGGBB").
QString FillName(canvas::ColorRef color, quint8 pattern);

// The five colours "Colour All" uses, in the order it prefers them.
const std::vector<canvas::ColorRef> &ColourAllColours();

// Black-and-white printing: the pattern each colour fill of a map is drawn
// with. `coloursInOrder` are the colour fills used (plain colours, in the
// order they were first used; repeats are ignored); `patternsInUse` the
// pattern fills the map carries already, which no colour is given, so every
// fill still looks different. Black needs no pattern (it prints as itself).
// Patterns are handed out in a fixed order, most distinct first; when they
// run out the remaining colours are left out of the table and print as grey
// tones. The table is the canvas render option `colourPatterns`.
QHash<canvas::ColorRef, quint8> BlackAndWhitePatterns(const QVector<canvas::ColorRef> &coloursInOrder,
                                                      const QVector<quint8> &patternsInUse = {});

} // namespace kartavel
