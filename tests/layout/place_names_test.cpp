// The place names on the page: the numbered columns, EnterWords, the names
// collected from the map, the list font and the "Include Place Names List"
// switch, on documents without any window.
#include <gtest/gtest.h>

#include <array>

#include "layout/place_names.h"
#include "layout/word_list_layout.h"
#include "page_image.h"
#include "worksheet/views.h"
#include "worksheet_fixture.h"

using namespace kartavel;
using namespace kartavel::test;

namespace {

QStringList Names(int n, const QString &stem = QStringLiteral("Place"))
{
    QStringList list;
    for (int i = 1; i <= n; ++i)
        list << QStringLiteral("%1 %2").arg(stem).arg(i);
    return list;
}

class PlaceNamesTest : public WorksheetFixture {
protected:
    // A map whose "Frame" layer holds the given text labels (and one auto
    // number, which is no place name).
    static void putLabels(Worksheet &ws, const QStringList &texts, int hiddenIndex = -1)
    {
        canvas::Picture p;
        p.setSize(QSizeF(4000, 3000));
        const canvas::Handle frame = p.addLayer(QStringLiteral("Frame"));
        const canvas::Handle number =
            p.addText(frame, QRectF(50, 50, 200, 200), QStringLiteral("1"), QStringLiteral("Arial"), 10);
        p.findForEdit(number)->setTag(QStringLiteral("1"), kNumberLabelTag);
        for (int i = 0; i < texts.size(); ++i) {
            const canvas::Handle h =
                p.addText(frame, QRectF(100 + i * 10, 300, 800, 200), texts[i], QStringLiteral("Arial"), 10);
            p.findForEdit(h)->setTag(texts[i], kTextLabelTag);
            p.findForEdit(h)->visible = i != hiddenIndex;
        }
        ws.mdMap.setPicture(p);
    }

    static double frameBottom(const Worksheet &ws) { return ws.mdMap.Top() + ws.mdMap.Height(); }
};

// n names in each orientation: rows, the columns used, where every number
// ends, where names and answer lines start, and the list's top.
TEST_F(PlaceNamesTest, ColumnsFillTopToBottomThenLeftToRight)
{
    Worksheet &ws = newWorksheet();
    const std::array<double, 4> portraitEdges{640, 1900, 3160, 4420};
    const std::array<double, 5> landscapeEdges{640, 1968, 3335, 4704, 6072};
    struct Case {
        quint8 orientation;
        int n;
        int rows;
        int columnsUsed;
    };
    const Case cases[] = {
        {kPortrait, 0, 0, 0},   {kPortrait, 1, 1, 1},     {kPortrait, 5, 2, 3},    {kPortrait, 9, 3, 3},
        {kPortrait, 12, 3, 4},  {kPortrait, 20, 5, 4},    {kPortrait, 100, 25, 4}, {kLandscape, 0, 0, 0},
        {kLandscape, 1, 1, 1},  {kLandscape, 5, 1, 5},    {kLandscape, 9, 2, 5},   {kLandscape, 12, 3, 4},
        {kLandscape, 20, 4, 5}, {kLandscape, 100, 20, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.orientation == kPortrait ? "portrait " : "landscape ") << c.n);
        ws.mbytOrientation = c.orientation;
        ws.lstPlaceNames = Names(c.n);
        EnterWords(ws);
        const double bottom = c.orientation == kPortrait ? 7000 : 5320;
        const double h = ws.lblNumber(1).height();
        ASSERT_GT(h, 100);
        EXPECT_DOUBLE_EQ(ws.lblNumber(1).top, bottom - c.rows * h);
        int lastColumn = -1;
        for (int k = 1; k <= c.n; ++k) {
            const PageLabel &number = ws.lblNumber(k);
            const int column = (k - 1) / c.rows;
            const int row = (k - 1) % c.rows;
            lastColumn = std::max(lastColumn, column);
            const double edge =
                c.orientation == kPortrait ? portraitEdges[size_t(column)] : landscapeEdges[size_t(column)];
            ASSERT_EQ(number.caption(), QStringLiteral("%1.").arg(k));
            EXPECT_DOUBLE_EQ(number.right(), edge) << k;
            EXPECT_NEAR(number.top, bottom - (c.rows - row) * h, 1e-6) << k;
            EXPECT_DOUBLE_EQ(ws.lblWordList(k).left, edge + 30) << k;
            EXPECT_DOUBLE_EQ(ws.lblWordList(k).top, number.top) << k;
            const PageLine &line = ws.linHorizontal(k);
            EXPECT_DOUBLE_EQ(line.x1, edge + 30) << k;
            EXPECT_DOUBLE_EQ(line.x2, edge + 830) << k;
            EXPECT_DOUBLE_EQ(line.y1, number.bottom() - 30) << k;
            EXPECT_DOUBLE_EQ(line.y2, line.y1) << k;
        }
        EXPECT_EQ(lastColumn + 1, c.columnsUsed);
        // The map ends 45 above the list (above the footer line without names).
        EXPECT_LE(frameBottom(ws), ws.lblNumber(1).top - 45 + 0.5);
    }
}

// Numbers of different widths end at one x, so their names line up.
TEST_F(PlaceNamesTest, NumbersAreRightAligned)
{
    Worksheet &ws = newWorksheet();
    ws.lstPlaceNames = Names(20); // portrait: column 2 holds 6 to 10
    EnterWords(ws);
    EXPECT_GT(ws.lblNumber(10).width(), ws.lblNumber(9).width());
    EXPECT_DOUBLE_EQ(ws.lblNumber(9).right(), 1900);
    EXPECT_DOUBLE_EQ(ws.lblNumber(10).right(), 1900);
    EXPECT_DOUBLE_EQ(ws.lblWordList(9).left, ws.lblWordList(10).left);
}

TEST_F(PlaceNamesTest, EnterWordsPutsTheListOnThePageInTheDesignView)
{
    Worksheet &ws = newWorksheet();
    MaxFrameSize(ws); // down to the footer while there is no list
    const double fullFrame = frameBottom(ws);
    ws.lstPlaceNames = Names(12, QStringLiteral("Capital"));
    ws.lblView = kWorksheetViewCaption;
    EnterWords(ws);
    ASSERT_EQ(ws.mintPlaceNameCount, 12);
    for (int k = 1; k <= 12; ++k) {
        EXPECT_EQ(ws.lblWordList(k).caption(), QStringLiteral("Capital %1").arg(k));
        EXPECT_EQ(ws.lblNumber(k).caption(), QStringLiteral("%1.").arg(k));
        EXPECT_TRUE(ws.lblWordList(k).visible);
        EXPECT_TRUE(ws.lblNumber(k).visible);
        EXPECT_FALSE(ws.linHorizontal(k).visible);
    }
    EXPECT_EQ(ws.lblView, kDesignViewCaption);
    EXPECT_TRUE(ws.lblFooterTextFields[2].visible);
    EXPECT_LT(frameBottom(ws), fullFrame);
    EXPECT_LE(frameBottom(ws), ws.lblNumber(1).top - 45 + 0.5);

    // A shorter list leaves nothing of the longer one on the page, not even
    // a writing line the worksheet view had shown.
    ws.optPlaceNamesList = kShowNumbers;
    WorksheetView(ws);
    ASSERT_TRUE(ws.linHorizontal(12).visible);
    ws.lstPlaceNames = Names(5);
    EnterWords(ws);
    EXPECT_EQ(ws.mintPlaceNameCount, 5);
    for (int k = 6; k <= 12; ++k) {
        EXPECT_TRUE(ws.lblWordList(k).caption().isEmpty());
        EXPECT_TRUE(ws.lblNumber(k).caption().isEmpty());
        EXPECT_FALSE(ws.linHorizontal(k).visible);
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PlaceNamesTest, AddNamesFromMap)
{
    Worksheet &ws = newWorksheet();
    // An empty list: nothing is asked; hidden labels count too; auto numbers do not.
    putLabels(ws, {QStringLiteral("Paris"), QStringLiteral("Berlin"), QStringLiteral("Madrid")}, 1);
    ws.mdMap.setDrawTool(4);
    ASSERT_TRUE(AddNamesFromMap(ws));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(ws.mdMap.DrawTool(), 0);
    EXPECT_EQ(ws.lstPlaceNames,
              (QStringList{QStringLiteral("Paris"), QStringLiteral("Berlin"), QStringLiteral("Madrid")}));
    EXPECT_EQ(ws.mintPlaceNameCount, 3);
    EXPECT_EQ(ws.lblWordList(2).caption(), QStringLiteral("Berlin"));

    // A list exists: the question; No keeps list and page as they were.
    putLabels(ws, {QStringLiteral("Rome")});
    {
        BoxRecorder no(BoxAnswer::No);
        EXPECT_FALSE(AddNamesFromMap(ws));
        ASSERT_EQ(no.boxes.size(), 1u);
        EXPECT_EQ(no.boxes[0].text, kOverwriteListQuestion);
        EXPECT_EQ(no.boxes[0].style, box::kYesNo | box::kInformation);
    }
    EXPECT_EQ(ws.lstPlaceNames.size(), 3);
    EXPECT_EQ(ws.mintPlaceNameCount, 3);
    EXPECT_EQ(ws.lblWordList(1).caption(), QStringLiteral("Paris"));

    // Yes on a map without labels empties the list and the page.
    {
        BoxRecorder yes(BoxAnswer::Yes);
        putLabels(ws, {});
        EXPECT_TRUE(AddNamesFromMap(ws));
        EXPECT_EQ(yes.boxes.size(), 1u);
    }
    EXPECT_TRUE(ws.lstPlaceNames.isEmpty());
    EXPECT_EQ(ws.mintPlaceNameCount, 0);
    EXPECT_TRUE(ws.lblWordList(1).caption().isEmpty());
}

TEST_F(PlaceNamesTest, MoreThanAHundredLabelsKeepTheFirstHundred)
{
    Worksheet &ws = newWorksheet();
    putLabels(ws, Names(130, QStringLiteral("Town")));
    AddNamesFromMap(ws);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("130"))) << boxes[0].text.toStdString();
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("first 100"))) << boxes[0].text.toStdString();
    EXPECT_EQ(ws.lstPlaceNames, Names(100, QStringLiteral("Town")));
    EXPECT_EQ(ws.mintPlaceNameCount, 100);
    EXPECT_EQ(ws.lblNumber(100).caption(), QStringLiteral("100."));
}

TEST_F(PlaceNamesTest, ListFont)
{
    Worksheet &ws = newWorksheet();
    ws.mstrWordListFont = QStringLiteral("Arial"); // as the window's set-up leaves it
    SetWordListFont(ws);
    ws.lstPlaceNames = Names(12);
    EnterWords(ws);
    const double h = ws.lblNumber(1).height();

    WordListFontSizeChanged(ws, QStringLiteral("24"));
    EXPECT_FLOAT_EQ(ws.msngWordListFontSize, 12.0f);
    EXPECT_GT(ws.lblNumber(1).height(), h);
    // Larger rows: the list reaches higher and the frame ends above it.
    EXPECT_DOUBLE_EQ(ws.lblNumber(12).bottom(), 7000);
    EXPECT_LE(frameBottom(ws), ws.lblNumber(1).top - 45 + 0.5);
    WordListFontSizeChanged(ws, QStringLiteral("14"));
    EXPECT_FLOAT_EQ(ws.msngWordListFontSize, 6.75f);
    EXPECT_DOUBLE_EQ(ws.lblNumber(1).height(), h);
    WordListFontSizeChanged(ws, QStringLiteral("13")); // not a size of the list: nothing changes
    EXPECT_FLOAT_EQ(ws.msngWordListFontSize, 6.75f);

    // Another face, not bold or italic; numbers still end at their column's edge.
    ws.lblNumber(3).setBold(true);
    WordListFontNameChanged(ws, QStringLiteral("Liberation Serif"));
    for (int k : {1, 3, 100}) {
        EXPECT_EQ(ws.lblNumber(k).font(), (PageFont{QStringLiteral("Liberation Serif"), 6.75, false, false}));
        EXPECT_EQ(ws.lblWordList(k).font(), ws.lblNumber(k).font());
    }
    EXPECT_DOUBLE_EQ(ws.lblNumber(3).right(), 640);
    EXPECT_DOUBLE_EQ(ws.lblWordList(3).left, 670);
    EXPECT_TRUE(boxes.empty());
}

// A list that would not fit between the map's smallest height and the footer
// is refused with one message saying what to change, whether a larger list
// font or more names ask for it; the page keeps the list it had.
TEST_F(PlaceNamesTest, AListThatDoesNotFitThePageIsRefusedWithOneMessage)
{
    Worksheet &ws = newWorksheet();
    ws.mstrWordListFont = QStringLiteral("Arial");
    SetWordListFont(ws);
    ws.lstPlaceNames = Names(100);
    EnterWords(ws);
    const float size = ws.msngWordListFontSize;
    const double top = ws.lblNumber(1).top;
    const double lowestTop = ws.mlngPageTop + 720 + 45; // the smallest map above the list
    ASSERT_GE(top, lowestTop);
    ASSERT_TRUE(boxes.empty());

    // 100 names in 25 rows of 24-point text reach into the header.
    WordListFontSizeChanged(ws, QStringLiteral("24"));
    ASSERT_EQ(boxes.size(), 1u);
    const QString said = boxes[0].text;
    EXPECT_TRUE(said.contains(QStringLiteral("font size 24"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("smaller font size"))) << said.toStdString();
    EXPECT_FLOAT_EQ(ws.msngWordListFontSize, size);
    EXPECT_DOUBLE_EQ(ws.lblNumber(1).top, top);
    EXPECT_EQ(ws.lblNumber(1).font().size, size);

    // The same size with a short list is taken, and the list stays below the map.
    boxes.clear();
    ws.lstPlaceNames = Names(8);
    EnterWords(ws);
    WordListFontSizeChanged(ws, QStringLiteral("24"));
    EXPECT_TRUE(boxes.empty());
    EXPECT_FLOAT_EQ(ws.msngWordListFontSize, 12.0f);
    EXPECT_GE(ws.lblNumber(1).top, lowestTop);

    // Then 100 names from the map at that size: refused, the 8 stay.
    putLabels(ws, Names(100, QStringLiteral("Town")));
    {
        BoxRecorder yes(BoxAnswer::Yes);
        AddNamesFromMap(ws);
        const auto refusal = std::find_if(yes.boxes.begin(), yes.boxes.end(), [](const BoxRequest &b) {
            return b.text.contains(QStringLiteral("do not fit"));
        });
        ASSERT_NE(refusal, yes.boxes.end());
        EXPECT_TRUE(refusal->text.contains(QStringLiteral("100 place names"))) << refusal->text.toStdString();
    }
    EXPECT_EQ(ws.lstPlaceNames, Names(8));
    EXPECT_EQ(ws.mintPlaceNameCount, 8);
}

// A list longer than the page (from an older file, or a page turned) is drawn
// only between the map and the footer line: not over the header, the map or
// the footer.
TEST_F(PlaceNamesTest, AListLongerThanThePageIsNotDrawnOverHeaderMapOrFooter)
{
    Worksheet &ws = newWorksheet();
    ws.mstrWordListFont = QStringLiteral("Arial");
    const QImage empty = RenderPage(ws);
    ws.msngWordListFontSize = 12;
    SetWordListFont(ws);
    ws.lstPlaceNames = Names(100, QStringLiteral("Wide Place"));
    for (int k = 1; k <= 100; ++k) {
        ws.lblWordList(k).setCaption(ws.lstPlaceNames[k - 1]);
        ws.lblWordList(k).visible = ws.lblNumber(k).visible = true;
    }
    ws.mintPlaceNameCount = 100;
    WordListLayout(ws);
    ASSERT_LT(ws.lblNumber(1).top, ws.mdMap.Top()); // it does reach into the header
    const QImage page = RenderPage(ws);
    const double k = kPageImageScale * kPageImageDpi / kTwipsPerInch;
    const int mapBottom = int(std::floor((ws.mdMap.Top() + ws.mdMap.Height()) * k));
    const int footer = int(std::ceil(ws.linFooter.y1 * k)) - 1;
    for (const QRect band :
         {QRect(0, 0, page.width(), mapBottom), QRect(0, footer, page.width(), page.height() - footer)}) {
        SCOPED_TRACE(band.top());
        EXPECT_EQ(page.copy(band), empty.copy(band));
    }
    EXPECT_NE(page, empty); // the part that fits is drawn
}

TEST_F(PlaceNamesTest, IncludingTheListGivesItItsRoom)
{
    Worksheet &ws = newWorksheet();
    ws.lstPlaceNames = Names(20);
    EnterWords(ws);
    const double withList = frameBottom(ws);

    IncludePlaceNamesListChanged(ws, false);
    EXPECT_FALSE(ws.lblWordList(1).visible);
    EXPECT_FALSE(ws.lblNumber(1).visible);
    EXPECT_DOUBLE_EQ(frameBottom(ws), withList); // the frame keeps its size
    MaxFrameSize(ws);
    EXPECT_GT(frameBottom(ws), withList); // now the map may reach down to the footer

    IncludePlaceNamesListChanged(ws, true);
    EXPECT_TRUE(ws.lblWordList(1).visible);
    EXPECT_DOUBLE_EQ(frameBottom(ws), ws.mlngWorkspaceBottom);
    EXPECT_EQ(ws.mlngWorkspaceBottom, qRound(ws.lblNumber(1).top - 45));
    EXPECT_DOUBLE_EQ(ws.imgPicSize.height, ws.mdMap.Height() + 30);
    EXPECT_TRUE(boxes.empty());
}

} // namespace
