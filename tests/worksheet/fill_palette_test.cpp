// The fills of the fill chooser and the black-and-white patterns the key and
// printing give the colour fills of a map.
#include <gtest/gtest.h>

#include <QColor>
#include <QSet>

#include "worksheet/fill_palette.h"
#include "worksheet/map_layers.h"

using namespace kartavel;
using canvas::ColorRef;

TEST(FillPaletteTest, HoldsTheColourListLightColoursAndTheSixPatterns)
{
    const auto &palette = FillPalette();
    // The eight entries of the colour lists come first, in their order.
    ASSERT_GE(palette.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(palette[i].color, ColorEntries()[i].value) << i;
        EXPECT_EQ(palette[i].name, ColorEntries()[i].key) << i;
        EXPECT_FALSE(palette[i].isPattern());
    }
    // At least eight more colours, all light enough to print a name on.
    int light = 0;
    for (int i = 8; i < ColourFillCount(); ++i) {
        const QColor c = canvas::ToQColor(palette[size_t(i)].color);
        EXPECT_GT(c.lightnessF(), 0.7) << palette[size_t(i)].name.toStdString();
        ++light;
    }
    EXPECT_GE(light, 8);
    // Colours first, then patterns; every pattern of the canvas but solid.
    QSet<int> patterns;
    for (size_t i = 0; i < palette.size(); ++i) {
        EXPECT_EQ(palette[i].isPattern(), int(i) >= ColourFillCount()) << i;
        if (palette[i].isPattern()) {
            EXPECT_EQ(palette[i].color, 0u) << "patterns are drawn in black";
            patterns.insert(palette[i].pattern);
        }
    }
    for (quint8 p : {fillpattern::kDiagonalHatch, fillpattern::kCrossHatch, fillpattern::kDots,
                     fillpattern::kHorizontal, fillpattern::kVertical, fillpattern::kChecks})
        EXPECT_TRUE(patterns.contains(p)) << int(p);
    // No fill twice, no name twice: the chooser and the key tell them apart.
    QSet<QString> names;
    for (size_t i = 0; i < palette.size(); ++i) {
        EXPECT_EQ(FillIndexOf(palette[i].color, palette[i].pattern), int(i));
        EXPECT_FALSE(names.contains(palette[i].name)) << palette[i].name.toStdString();
        names.insert(palette[i].name);
        EXPECT_EQ(FillName(palette[i].color, palette[i].pattern), palette[i].name);
    }
    EXPECT_EQ(FillIndexOf(0x123456, 0), -1);
    EXPECT_EQ(FillName(0x0000FF, 0), QStringLiteral("Red"));
    EXPECT_EQ(FillName(0x563412, 0), QStringLiteral("Colour #123456"));
}

TEST(FillPaletteTest, ColourAllTakesFiveDistinctLightColoursOfThePalette)
{
    const auto &colours = ColourAllColours();
    ASSERT_EQ(colours.size(), 5u);
    QSet<ColorRef> seen;
    for (ColorRef c : colours) {
        const int i = FillIndexOf(c, fillpattern::kSolid);
        EXPECT_GE(i, 8) << "one of the light colours";
        seen.insert(c);
    }
    EXPECT_EQ(seen.size(), 5);
}

TEST(FillPaletteTest, BlackAndWhiteGivesEachColourItsOwnPatternInTheOrderFirstUsed)
{
    const ColorRef a = FillPalette()[13].color, b = FillPalette()[6].color, c = FillPalette()[10].color;
    const auto table = BlackAndWhitePatterns({a, b, a, c});
    ASSERT_EQ(table.size(), 3);
    EXPECT_EQ(table.value(a), fillpattern::kDiagonalHatch) << "the first colour used takes the first pattern";
    QSet<quint8> distinct{table.value(a), table.value(b), table.value(c)};
    EXPECT_EQ(distinct.size(), 3);
    EXPECT_FALSE(distinct.contains(fillpattern::kSolid));
    // The same fills in another order swap their patterns: the order decides,
    // so the key and the printed map, which both ask with the map's order, agree.
    const auto swapped = BlackAndWhitePatterns({b, a, c});
    EXPECT_EQ(swapped.value(b), table.value(a));
    EXPECT_EQ(swapped.value(a), table.value(b));
    EXPECT_EQ(BlackAndWhitePatterns({a, b, c}), table);
}

TEST(FillPaletteTest, BlackAndWhiteKeepsClearOfBlackAndOfPatternsTheMapUses)
{
    const ColorRef a = FillPalette()[8].color, b = FillPalette()[9].color;
    // Black prints as itself; a pattern fill already on the map is not handed
    // to a colour, or the two would look alike on paper.
    const auto table = BlackAndWhitePatterns({0, a, b}, {fillpattern::kDiagonalHatch, fillpattern::kChecks});
    EXPECT_FALSE(table.contains(0));
    ASSERT_EQ(table.size(), 2);
    for (quint8 p : table)
        EXPECT_TRUE(p != fillpattern::kDiagonalHatch && p != fillpattern::kChecks && p != 0) << int(p);
    EXPECT_NE(table.value(a), table.value(b));

    // More colours than patterns: every pattern once, the rest keep their colour.
    QVector<ColorRef> all;
    for (int i = 1; i < ColourFillCount(); ++i)
        all << FillPalette()[size_t(i)].color;
    const auto full = BlackAndWhitePatterns(all);
    EXPECT_EQ(full.size(), fillpattern::kCount - 1);
    EXPECT_EQ(QSet<quint8>(full.begin(), full.end()).size(), fillpattern::kCount - 1);
    EXPECT_TRUE(full.contains(all.front()));
    EXPECT_FALSE(full.contains(all.back()));
}
