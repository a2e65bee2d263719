#include <gtest/gtest.h>

#include <QFontMetricsF>

#include "layout/line_wrap.h"

using namespace kartavel;

namespace {
PageLabel Field(const QString &text, double width, bool visible = true)
{
    PageLabel field(text, PageFont{QStringLiteral("Arial"), 4.5, false, true}, true, width);
    field.left = 540;
    field.top = 900;
    field.visible = visible;
    return field;
}

const QString kRiddle = QStringLiteral(
    "Why did the map go to school? Because it wanted to find its way in life, one country at a time.");
} // namespace

TEST(LineWrap, ShortTextStaysOneLine)
{
    PageLabel field = Field(QStringLiteral("Complete the Activity."), 5000);
    PageTextBox box;
    WrapLabelToTextBox(box, field);
    EXPECT_EQ(box.text, field.caption());
    EXPECT_EQ(box.tag, QStringLiteral("Print"));
    EXPECT_TRUE(box.visible);
    EXPECT_EQ(field.foreColor, kWhite);
    EXPECT_EQ(box.font, field.font());
    EXPECT_EQ(box.rect(), field.rect());
}

// Every line of the box fits the box's width in its font, and the lines
// together are the field's text; the field is as tall as its lines.
TEST(LineWrap, LongTextBreaksAtTheBoxWidth)
{
    for (double width : {1500.0, 2855.0, 3000.0}) {
        SCOPED_TRACE(width);
        PageLabel field = Field(kRiddle, width);
        PageTextBox box;
        WrapLabelToTextBox(box, field);
        const QStringList lines = box.text.split(kCRLF);
        EXPECT_GE(lines.size(), 2);
        EXPECT_FALSE(box.text.contains(QStringLiteral("\r\r")));
        EXPECT_EQ(lines.join(QString()), kRiddle);
        for (const QString &line : lines)
            EXPECT_LE(TextWidth(line.trimmed(), box.font), width);
        // Each break is as late as it can be: the next word would not fit.
        for (int i = 0; i + 1 < lines.size(); ++i) {
            const QString next = lines[i + 1].section(QLatin1Char(' '), 0, 0);
            EXPECT_GT(TextWidth(lines[i] + next, box.font), width);
        }
        EXPECT_DOUBLE_EQ(field.height(), std::ceil(TextHeight(int(lines.size()), field.font())));
    }
}

TEST(LineWrap, ThreeLineRiddleHoldsTwoBreaks)
{
    PageLabel field = Field(kRiddle, 1600);
    ASSERT_EQ(field.lines().size(), 3);
    PageTextBox box;
    WrapLabelToTextBox(box, field);
    EXPECT_EQ(box.text.count(kCRLF), 2);
}

TEST(LineWrap, HiddenFieldIsFormattedButNotPrinted)
{
    PageLabel field = Field(kRiddle, 1600, false);
    PageTextBox box;
    box.visible = true;
    box.tag = QStringLiteral("Print");
    WrapLabelToTextBox(box, field);
    EXPECT_FALSE(box.visible);
    EXPECT_TRUE(box.tag.isEmpty());
    EXPECT_EQ(box.text.count(kCRLF), 2);
}

TEST(LineWrap, WrappingTwiceGivesTheSameText)
{
    PageLabel field = Field(kRiddle, 1600);
    PageTextBox box;
    WrapLabelToTextBox(box, field);
    const QString once = box.text;
    field.setCaption(box.text);
    WrapLabelToTextBox(box, field);
    EXPECT_EQ(box.text, once);
}

TEST(LineWrap, LineBreaksInTheTextStay)
{
    struct Case {
        QString caption;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("Knock knock.\r\nWho's there?"), QStringLiteral("Knock knock.\r\nWho's there?")},
        {QStringLiteral("One\nTwo"), QStringLiteral("One\r\nTwo")},
        {QStringLiteral("One\r\r\nTwo"), QStringLiteral("One\r\nTwo")},
        {QStringLiteral("One\r\n\r\nTwo"), QStringLiteral("One\r\n\r\nTwo")},
        {QString(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        PageLabel field = Field(c.caption, 5000);
        PageTextBox box;
        box.text = QStringLiteral("old");
        WrapLabelToTextBox(box, field);
        EXPECT_EQ(box.text, c.expected);
    }
}

// A word wider than the box is split rather than left sticking out.
TEST(LineWrap, OverlongWordIsSplit)
{
    const QString word = QStringLiteral("Llanfairpwllgwyngyllgogerychwyrndrobwllllantysiliogogogoch");
    const QStringList lines = BreakLines(word, PageFont{}, 1000);
    EXPECT_GE(lines.size(), 2);
    EXPECT_EQ(lines.join(QString()), word);
    for (const QString &line : lines)
        EXPECT_LE(TextWidth(line, PageFont{}), 1000);
}

// The breaks do not depend on the scale the page is drawn at.
TEST(LineWrap, BreaksHoldAtPrintScale)
{
    const PageFont font{QStringLiteral("Arial"), 5.25, false, false};
    for (const QString &line : BreakLines(kRiddle, font, 2855)) {
        const QFontMetricsF screen(PageQFont(font, 1));
        const QFontMetricsF paper(PageQFont(font, 2));
        EXPECT_LE(paper.horizontalAdvance(line.trimmed()), 2 * 2855);
        EXPECT_NEAR(paper.horizontalAdvance(line), 2 * screen.horizontalAdvance(line), 2.0);
    }
}

// A header text of 64,000 characters without a space (a file nobody on the
// project wrote): the word is broken at the box's width, each piece as full
// as it can be, and nothing of the text is lost.
TEST(LineWrap, OverLongWordsBreakAtTheWidthAndKeepEveryCharacter)
{
    const QString word = QStringLiteral("Ab").repeated(32000);
    const QString text =
        QStringLiteral("Find the river ") + word + QStringLiteral(" and the sea. ") + word.left(900);
    PageLabel field = Field(text, 3000);
    PageTextBox box;
    WrapLabelToTextBox(box, field);
    const QStringList lines = box.text.split(kCRLF);
    EXPECT_EQ(lines.join(QString()), text);
    ASSERT_GT(lines.size(), 50);
    EXPECT_EQ(lines.front(), QStringLiteral("Find the river "));
    int full = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        EXPECT_LE(TextWidth(line.trimmed(), box.font), 3000) << i;
        // A piece of the long word: one more character would not fit.
        if (i + 1 < lines.size() && !line.contains(u' ') && !lines[i + 1].isEmpty()) {
            EXPECT_GT(TextWidth(line + lines[i + 1].left(1), box.font), 3000) << i;
            ++full;
        }
    }
    EXPECT_GT(full, 50);
    // The word's last piece shares its line with the words after it.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString &l) {
        return l.contains(QStringLiteral("b and the"));
    })) << "the rest of the long word stands alone";
}
