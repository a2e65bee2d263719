#include <gtest/gtest.h>

#include "layout/line_wrap.h"
#include "layout/worksheet_setup.h"
#include "worksheet_fixture.h"

using namespace kartavel;
using namespace kartavel::test;

namespace {
class HeaderLayoutTest : public WorksheetFixture {
protected:
    void showOnly(const std::vector<int> &shown)
    {
        for (int i = 0; i < kHeaderFieldCount; ++i)
            put(key::kVisible, QStringLiteral("Header%1").arg(i), QStringLiteral("0"));
        for (int i : shown)
            put(key::kVisible, QStringLiteral("Header%1").arg(i), QStringLiteral("1"));
    }
};
} // namespace

// Field heights come from the real font: a 6 point Arial line is about 1.15
// × 120 twips high, and a larger font makes a taller field.
TEST_F(HeaderLayoutTest, FieldHeightsFollowTheFont)
{
    Worksheet &ws = newWorksheet();
    const double name = ws.lblHeaderTextFields[0].height();
    EXPECT_GT(name, 125);
    EXPECT_LT(name, 150);
    EXPECT_GT(ws.lblHeaderTextFields[4].height(), name * 1.4);
    EXPECT_GT(ws.lblHeaderTextFields[0].width(), 300);
    EXPECT_LT(ws.lblHeaderTextFields[0].width(), 600);
}

TEST_F(HeaderLayoutTest, AllFieldsHiddenStackTheRowsAt15)
{
    showOnly({});
    Worksheet &ws = newWorksheet();
    const auto &f = ws.lblHeaderTextFields;
    for (const PageLine &rule : ws.linHeader)
        EXPECT_FALSE(rule.visible);
    EXPECT_EQ(f[0].top, 420);
    EXPECT_EQ(f[2].top, 435);
    EXPECT_EQ(f[4].top, 450);
    EXPECT_EQ(f[5].top, 465);
    EXPECT_EQ(f[6].top, 600);
    EXPECT_EQ(ws.mlngPageTop, 555);
    EXPECT_EQ(ws.mdMap.Top(), 555);
    EXPECT_FALSE(anyReport());
}

// Rows by which fields are shown and how tall they are; every rule line spans
// the whole row whichever of its fields is shown.
TEST_F(HeaderLayoutTest, RowsTakeTheirTallestShownField)
{
    struct Case {
        const char *name;
        std::vector<int> shown;
        float nameSize;
        float dateSize;
    };
    const Case cases[] = {
        {"name only", {0}, 6, 6},       {"date only", {1}, 6, 6},          {"name larger", {0, 1}, 12, 6},
        {"date larger", {0, 1}, 6, 14}, {"class and title", {2, 4}, 6, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        raw().clear();
        showOnly(c.shown);
        put(key::kFont, QStringLiteral("Header0"), QString::number(c.nameSize));
        put(key::kFont, QStringLiteral("Header1"), QString::number(c.dateSize));
        Worksheet &ws = newWorksheet();
        const auto &f = ws.lblHeaderTextFields;
        const auto shown = [&](int i) {
            return std::find(c.shown.begin(), c.shown.end(), i) != c.shown.end();
        };

        const bool row1 = shown(0) || shown(1);
        const double y2 = row1 ? 420 + std::max(f[0].height(), f[1].height()) + 15 : 435;
        EXPECT_EQ(ws.linHeader[0].visible, row1);
        EXPECT_DOUBLE_EQ(ws.linHeader[0].y1, y2 - 15);
        EXPECT_DOUBLE_EQ(ws.linHeader[0].x1, 540);
        EXPECT_DOUBLE_EQ(ws.linHeader[0].x2, 5580);
        EXPECT_DOUBLE_EQ(f[1].left, 2880);
        EXPECT_DOUBLE_EQ(f[2].top, y2);
        const bool row2 = shown(2) || shown(3);
        const double y3 = row2 ? y2 + std::max(f[2].height(), f[3].height()) + 15 : y2 + 15;
        EXPECT_EQ(ws.linHeader[1].visible, row2);
        EXPECT_DOUBLE_EQ(f[4].top, y3);
        const double y4 = shown(4) ? y3 + f[4].height() + 15 : y3 + 15;
        EXPECT_EQ(ws.linHeader[2].visible, shown(4));
        EXPECT_DOUBLE_EQ(ws.linHeader[2].y1, y4 - 15);
        EXPECT_DOUBLE_EQ(f[5].top, y4);
        EXPECT_DOUBLE_EQ(f[6].top, y4 + 15 + 120);
        EXPECT_EQ(ws.mlngPageTop, qRound(y4 + 15 + 15 + 60));
        ResetWorksheetGlobals();
    }
}

TEST_F(HeaderLayoutTest, RiddleAndInstructionsMoveTheMapDown)
{
    showOnly({0, 1, 4, 5, 6});
    Worksheet &ws = newWorksheet();
    const auto &f = ws.lblHeaderTextFields;
    EXPECT_DOUBLE_EQ(f[5].width(), 5000);
    EXPECT_DOUBLE_EQ(f[6].top, f[5].top + f[5].height() + 15 + 120);
    EXPECT_EQ(ws.mlngPageTop, qRound(f[5].top + f[5].height() + 15 + f[6].height() + 60 + 60));
    EXPECT_TRUE(ws.txtWrapHeader[0].visible);
    EXPECT_EQ(ws.txtWrapHeader[0].tag, QStringLiteral("Print"));
    EXPECT_EQ(f[5].foreColor, kWhite);
}

// The header columns for each orientation and picture place.
TEST_F(HeaderLayoutTest, ColumnsFollowOrientationAndPicture)
{
    struct Case {
        quint8 orientation;
        const char *visible;
        const char *left;
        double leftX, rightX, ruleRight, textWidth;
    };
    const Case cases[] = {
        {0, "1", "0", 540, 2480, 3575, 2855},
        {0, "1", "1", 2500, 4440, 5580, 2855},
        {0, "0", "0", 540, 2880, 5580, 5000},
        {1, "1", "0", 540, 2480, 5375, 4775},
        // Landscape without a picture: the texts end at the rule lines (540 + 6840).
        {1, "1", "1", 2500, 4440, 7380, 4775},
        {1, "0", "1", 540, 2880, 7380, 6840},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.orientation) << c.visible << c.left);
        raw().clear();
        put(key::kPicture, QStringLiteral("PictureVisible"), QString::fromLatin1(c.visible));
        put(key::kPicture, QStringLiteral("PictureLeft"), QString::fromLatin1(c.left));
        Worksheet &ws = newWorksheet();
        if (c.orientation == kLandscape)
            ChangeOrientation(ws, kLandscape);
        const auto &f = ws.lblHeaderTextFields;
        EXPECT_DOUBLE_EQ(f[0].left, c.leftX);
        EXPECT_DOUBLE_EQ(f[4].left, c.leftX);
        EXPECT_DOUBLE_EQ(f[1].left, c.rightX);
        EXPECT_DOUBLE_EQ(f[3].left, c.rightX);
        EXPECT_DOUBLE_EQ(ws.linHeader[0].x1, c.leftX);
        EXPECT_DOUBLE_EQ(ws.linHeader[0].x2, c.ruleRight);
        EXPECT_DOUBLE_EQ(f[5].width(), c.textWidth);
        EXPECT_DOUBLE_EQ(f[6].width(), c.textWidth);
        if (*c.visible == '1') {
            EXPECT_EQ(ws.mlngPageTop, 1770);
        }
        ResetWorksheetGlobals();
    }
}

// With a picture the map starts under it, or under the header text when the
// text beside the picture runs lower (it used to print over the map).
TEST_F(HeaderLayoutTest, MapStartsUnderThePictureOrTheTextBesideIt)
{
    put(key::kPicture, QStringLiteral("PictureVisible"), QStringLiteral("1"));
    showOnly({0, 1, 2, 3, 4, 5, 6});
    {
        Worksheet &ws = newWorksheet();
        ASSERT_LT(ws.lblHeaderTextFields[6].bottom(), 1710);
        EXPECT_EQ(ws.mlngPageTop, 1770);
        ResetWorksheetGlobals();
    }
    put(key::kText, QStringLiteral("Header6"),
        QStringLiteral("Colour the oceans blue, label every continent, and draw the equator in red. ")
            .repeated(3));
    Worksheet &ws = newWorksheet();
    const double textBottom = ws.lblHeaderTextFields[6].bottom();
    ASSERT_GT(textBottom, 1710);
    EXPECT_EQ(ws.mlngPageTop, std::lround(textBottom + 60));
    EXPECT_EQ(ws.mdMap.Top(), ws.mlngPageTop);
    EXPECT_FALSE(ws.mblnHeaderCut);
}

// A header that leaves no room: the map keeps a minimum height, the header is
// cut at the map, nothing is reported.
TEST_F(HeaderLayoutTest, AHeaderWithNoRoomLeftStillLeavesAMap)
{
    showOnly({0, 1, 2, 3, 4, 5, 6});
    put(key::kText, QStringLiteral("Header6"),
        QStringLiteral("Colour the oceans blue, label every continent, and draw the equator in red. ")
            .repeated(120));
    for (quint8 o : {kPortrait, kLandscape}) {
        SCOPED_TRACE(int(o));
        Worksheet &ws = newWorksheet();
        if (o == kLandscape)
            ChangeOrientation(ws, kLandscape);
        MaxFrameSize(ws);
        EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? std::string() : boxes[0].text.toStdString());
        EXPECT_TRUE(ws.mblnHeaderCut);
        EXPECT_GE(ws.mdMap.Height(), 600); // about an inch of paper, printed
        EXPECT_LE(ws.mdMap.Top() + ws.mdMap.Height(), ws.linFooter.y1);
        ResetWorksheetGlobals();
    }
}

TEST_F(HeaderLayoutTest, FooterPositionsInBothOrientations)
{
    Worksheet &ws = newWorksheet();
    struct Case {
        quint8 orientation;
        double right, y, numberLeft;
    };
    for (const Case &c : {Case{kLandscape, 7380, 5400, 4000}, Case{kPortrait, 5580, 7080, 3060}}) {
        SCOPED_TRACE(int(c.orientation));
        ChangeOrientation(ws, c.orientation);
        const auto &f = ws.lblFooterTextFields;
        EXPECT_DOUBLE_EQ(ws.linFooter.x1, 540);
        EXPECT_DOUBLE_EQ(ws.linFooter.x2, c.right);
        EXPECT_DOUBLE_EQ(ws.linFooter.y1, c.y);
        EXPECT_DOUBLE_EQ(ws.linFooter.y2, c.y);
        for (const PageLabel &l : f)
            EXPECT_DOUBLE_EQ(l.top, c.y + 15);
        EXPECT_DOUBLE_EQ(f[0].left, 540);
        EXPECT_DOUBLE_EQ(f[1].left, c.numberLeft);
        EXPECT_DOUBLE_EQ(f[2].right(), c.right);
    }
}

TEST_F(HeaderLayoutTest, AnswerKeyStaysRightAlignedWhenItGrows)
{
    Worksheet &ws = newWorksheet();
    PageLabel &mark = ws.lblFooterTextFields[2];
    EXPECT_EQ(mark.caption(), QStringLiteral("Answer Key"));
    EXPECT_TRUE(mark.visible);
    EXPECT_EQ(mark.foreColor, RGBRef(192, 0, 0));
    const double width = mark.width();
    mark.setCaption(QStringLiteral("Answer Key - Teacher Copy"));
    mark.setFontSize(12);
    SetupWorksheetFooter(ws);
    EXPECT_GT(mark.width(), width * 2);
    EXPECT_DOUBLE_EQ(mark.right(), 5580);
}

TEST_F(HeaderLayoutTest, UnknownOrientationLeavesTheFooter)
{
    Worksheet &ws = newWorksheet();
    ws.mbytOrientation = 7;
    ws.linFooter.y1 = 1234;
    SetupWorksheetFooter(ws);
    EXPECT_DOUBLE_EQ(ws.linFooter.y1, 1234);
    EXPECT_FALSE(anyReport());
}

// Font sizes from the settings can be anything; the page stays measurable.
// A header taller than the page leaves no room for the map: the frame cannot
// take a negative height, which is reported, and set-up goes on.
TEST_F(HeaderLayoutTest, AbsurdFontSizesStayBounded)
{
    // A field as tall as the page no longer leaves a map of negative height
    // (that was reported as "The height cannot be negative" and no map).
    struct Case {
        const char *size;
        double minHeight, maxHeight;
    };
    for (const Case &c : {Case{"100000", 16000, 20000}, Case{"-5", 0, 5}, Case{"0", 0, 5}}) {
        SCOPED_TRACE(c.size);
        raw().clear();
        boxes.clear();
        put(key::kFont, QStringLiteral("Header0"), QString::fromLatin1(c.size));
        Worksheet &ws = newWorksheet();
        EXPECT_GE(ws.lblHeaderTextFields[0].height(), c.minHeight);
        EXPECT_LE(ws.lblHeaderTextFields[0].height(), c.maxHeight);
        EXPECT_FALSE(anyReport());
        EXPECT_GT(ws.mlngMaxFrameHeight, 0);
        ResetWorksheetGlobals();
    }
}
