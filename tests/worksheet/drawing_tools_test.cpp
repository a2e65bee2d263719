// The plain rules of the drawing tools: the font symbols grid and its fonts.
#include <gtest/gtest.h>

#include "worksheet/drawing_tools.h"

using namespace kartavel;

TEST(FontSymbols, GridHoldsCodes32To223RowByRow)
{
    const struct {
        int row, column, code;
    } cells[] = {{0, 0, 32}, {0, 4, 36}, {1, 0, 37}, {6, 3, 65}, {38, 0, 222}, {38, 1, 223},
                 {38, 2, 0}, {38, 4, 0}, {39, 0, 0}, {-1, 0, 0}, {0, 5, 0}};
    for (const auto &c : cells)
        EXPECT_EQ(SymbolCode(c.row, c.column), c.code) << c.row << "," << c.column;
}

TEST(FontSymbols, PrivateUseFontsShowTheirSymbolsAtF000PlusTheCode)
{
    EXPECT_EQ(SymbolText(65, false), QStringLiteral("A"));
    EXPECT_EQ(SymbolText(128, false), QString(QChar(0x20AC))); // the euro sign of the Western code page
    EXPECT_EQ(SymbolText(65, true), QString(QChar(0xF041)));
    EXPECT_TRUE(SymbolText(31, true).isEmpty());
    // The symbol font installed with the program keeps its pictures there;
    // an ordinary text font does not.
    EXPECT_TRUE(HasPrivateUseSymbols(kDefaultSymbolFont));
    EXPECT_FALSE(HasPrivateUseSymbols(QStringLiteral("Liberation Sans")));
    EXPECT_EQ(SymbolFontOrDefault(QStringLiteral("No Such Symbol Font")), kDefaultSymbolFont);
    EXPECT_EQ(SymbolFontOrDefault(QStringLiteral("Liberation Sans")), QStringLiteral("Liberation Sans"));
}
