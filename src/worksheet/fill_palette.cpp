/*
 * Defines the fill palette: eight basic colours, nine light colours and eight black-and-white
 * patterns, each with a name. It also finds palette entries and names off-palette fills, lists the
 * five "Colour All" colours, and hands out patterns to colours for black-and-white printing.
 */
#include "worksheet/fill_palette.h"

#include <algorithm>

namespace kartavel {

// The palette's pattern numbers are the canvas's.
static_assert(fillpattern::kDiagonalHatch == quint8(canvas::FillPattern::DiagonalHatch));
// The palette's pattern numbers go straight into canvas objects as quint8, so these asserts stop
// the build if the two numberings differ.
static_assert(fillpattern::kCrossHatch == quint8(canvas::FillPattern::CrossHatch));
static_assert(fillpattern::kDots == quint8(canvas::FillPattern::Dots));
static_assert(fillpattern::kHorizontal == quint8(canvas::FillPattern::Horizontal));
static_assert(fillpattern::kVertical == quint8(canvas::FillPattern::Vertical));
static_assert(fillpattern::kChecks == quint8(canvas::FillPattern::Checks));
static_assert(fillpattern::kReverseDiagonal == quint8(canvas::FillPattern::ReverseDiagonal));
static_assert(fillpattern::kDiagonalCross == quint8(canvas::FillPattern::DiagonalCross));
static_assert(fillpattern::kCount == canvas::kFillPatternCount);

namespace {
// Puts red in the low byte, then green, then blue. Example: Rgb(255, 0, 0) is 0x0000FF.
constexpr canvas::ColorRef Rgb(int r, int g, int b)
{
    return canvas::ColorRef(r) | canvas::ColorRef(g) << 8 | canvas::ColorRef(b) << 16;
}

// Patterns for black-and-white printing, the most easily told apart first;
// the two diagonals sit far apart because they differ only in direction.
constexpr quint8 kPatternOrder[] = {
    fillpattern::kDiagonalHatch,   fillpattern::kDots,          fillpattern::kHorizontal,
    fillpattern::kChecks,          fillpattern::kVertical,      fillpattern::kCrossHatch,
    fillpattern::kReverseDiagonal, fillpattern::kDiagonalCross,
};
} // namespace

// Built once, on the first call. The pattern entries share colour 0 with Black, but lookups still
// tell them apart by pattern.
const std::vector<FillChoice> &FillPalette()
{
    using namespace fillpattern;
    static const std::vector<FillChoice> palette = {
        // The colour lists' eight entries, with their own names.
        {QStringLiteral("Black"), Rgb(0, 0, 0), kSolid},
        {QStringLiteral("Blue"), Rgb(0, 0, 255), kSolid},
        {QStringLiteral("Cyan"), Rgb(0, 255, 255), kSolid},
        {QStringLiteral("Green"), Rgb(0, 255, 0), kSolid},
        {QStringLiteral("Grey"), Rgb(128, 128, 128), kSolid},
        {QStringLiteral("Magenta"), Rgb(255, 0, 255), kSolid},
        {QStringLiteral("Red"), Rgb(255, 0, 0), kSolid},
        {QStringLiteral("Yellow"), Rgb(255, 255, 0), kSolid},
        // Light colours: names stay readable on them and a page of them
        // costs little ink.
        {QStringLiteral("Pale Pink"), Rgb(250, 200, 200), kSolid},
        {QStringLiteral("Peach"), Rgb(253, 215, 170), kSolid},
        {QStringLiteral("Pale Yellow"), Rgb(255, 244, 160), kSolid},
        {QStringLiteral("Light Green"), Rgb(196, 232, 170), kSolid},
        {QStringLiteral("Mint"), Rgb(170, 225, 205), kSolid},
        {QStringLiteral("Light Blue"), Rgb(185, 215, 242), kSolid},
        {QStringLiteral("Lavender"), Rgb(212, 198, 238), kSolid},
        {QStringLiteral("Light Tan"), Rgb(230, 212, 180), kSolid},
        {QStringLiteral("Light Grey"), Rgb(215, 215, 215), kSolid},
        // Black-and-white patterns.
        {QStringLiteral("Diagonal Hatch"), 0, kDiagonalHatch},
        {QStringLiteral("Cross-Hatch"), 0, kCrossHatch},
        {QStringLiteral("Dots"), 0, kDots},
        {QStringLiteral("Horizontal Lines"), 0, kHorizontal},
        {QStringLiteral("Vertical Lines"), 0, kVertical},
        {QStringLiteral("Checks"), 0, kChecks},
        {QStringLiteral("Reverse Diagonal"), 0, kReverseDiagonal},
        {QStringLiteral("Diagonal Cross"), 0, kDiagonalCross},
    };
    return palette;
}

// Counts the entries that are not patterns, which is 17 with this table.
int ColourFillCount()
{
    const auto &p = FillPalette();
    return int(std::count_if(p.begin(), p.end(), [](const FillChoice &f) { return !f.isPattern(); }));
}

// Returns the first entry matching both colour and pattern, or -1.
int FillIndexOf(canvas::ColorRef color, quint8 pattern)
{
    const auto &p = FillPalette();
    for (size_t i = 0; i < p.size(); ++i)
        if (p[i].color == color && p[i].pattern == pattern)
            return int(i);
    return -1;
}

// A fill outside the palette is named by its colour as #RRGGBB. Red is the low byte, so 0xC08040
// gives "#4080C0", and a pattern gives "Pattern n in #4080C0".
QString FillName(canvas::ColorRef color, quint8 pattern)
{
    const int i = FillIndexOf(color, pattern);
    if (i >= 0)
        return FillPalette()[size_t(i)].name;
    const QString hex = QStringLiteral("#%1%2%3")
                            .arg(color & 0xFF, 2, 16, QLatin1Char('0'))
                            .arg((color >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
                            .arg((color >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
                            .toUpper();
    return pattern == fillpattern::kSolid ? QStringLiteral("Colour %1").arg(hex)
                                          : QStringLiteral("Pattern %1 in %2").arg(pattern).arg(hex);
}

// These five repeat light palette entries by value.
const std::vector<canvas::ColorRef> &ColourAllColours()
{
    static const std::vector<canvas::ColorRef> colours = {
        Rgb(255, 244, 160), // Pale Yellow
        Rgb(196, 232, 170), // Light Green
        Rgb(185, 215, 242), // Light Blue
        Rgb(250, 200, 200), // Pale Pink
        Rgb(253, 215, 170), // Peach
    };
    return colours;
}

// Each distinct non-zero colour, in the given order, takes the next pattern of kPatternOrder that
// is not already in patternsInUse. Black (0) and repeated colours are skipped. Once the patterns
// run out, the remaining colours get none. Example: [red, blue, red] with kDots in use gives red
// DiagonalHatch and blue Horizontal.
QHash<canvas::ColorRef, quint8> BlackAndWhitePatterns(const QVector<canvas::ColorRef> &coloursInOrder,
                                                      const QVector<quint8> &patternsInUse)
{
    QHash<canvas::ColorRef, quint8> table;
    const quint8 *next = std::begin(kPatternOrder);
    for (canvas::ColorRef c : coloursInOrder) {
        if (c == 0 || table.contains(c))
            continue;
        while (next != std::end(kPatternOrder) && patternsInUse.contains(*next))
            ++next;
        if (next == std::end(kPatternOrder))
            break;
        // The post-increment keeps any pattern from being given out twice.
        table.insert(c, *next++);
    }
    return table;
}

} // namespace kartavel
