#include <gtest/gtest.h>

#include "layout/word_list_layout.h"
#include "worksheet_fixture.h"

using namespace kartavel;
using namespace kartavel::test;

namespace {
class MapFrameTest : public WorksheetFixture {
protected:
    // A new worksheet with a map of w × h canvas units loaded at 100 %.
    Worksheet &withMap(double w, double h)
    {
        Worksheet &ws = newWorksheet();
        canvas::Picture picture;
        picture.setSize(QSizeF(w, h));
        ws.mdMap.setPicture(picture);
        ws.mdMap.setPicXSize(w);
        ws.mdMap.setPicYSize(h);
        ws.mlngBaseXSize = qRound(w);
        ws.mlngBaseYSize = qRound(h);
        return ws;
    }
    canvas::Canvas &view(Worksheet &ws) { return ws.mdMap; }
};
} // namespace

TEST_F(MapFrameTest, WorkspaceLimitsFollowListFooterAndOrientation)
{
    Worksheet &ws = newWorksheet();
    ASSERT_EQ(ws.mlngPageTop,
              420 + qRound(std::max(ws.lblHeaderTextFields[0].height(), ws.lblHeaderTextFields[1].height())) +
                  15 + 15 + qRound(ws.lblHeaderTextFields[4].height()) + 15 + 15 + 15 + 60);
    struct Case {
        bool includeList;
        quint8 orientation;
        qint32 bottom, width;
    };
    ws.lblNumber(1).top = 6000;
    for (const Case &c : {Case{true, kPortrait, 5955, 5040}, Case{false, kPortrait, 7035, 5040},
                          Case{false, kLandscape, 5355, 6840}}) {
        ws.chkIncludePlcNmsList = c.includeList;
        ws.mbytOrientation = c.orientation;
        ws.linFooter.y1 = c.orientation == kPortrait ? 7080 : 5400;
        WorkspaceDimensions(ws);
        EXPECT_EQ(ws.mblnIncludeList, c.includeList);
        EXPECT_EQ(ws.mlngWorkspaceBottom, c.bottom);
        EXPECT_EQ(ws.mlngMaxFrameWidth, c.width);
        EXPECT_EQ(ws.mlngMaxFrameHeight, c.bottom - ws.mlngPageTop);
    }
    // Another orientation value leaves the width limit alone.
    ws.mbytOrientation = 5;
    WorkspaceDimensions(ws);
    EXPECT_EQ(ws.mlngMaxFrameWidth, 6840);
}

TEST_F(MapFrameTest, AdjustLayoutKeepsTheFrameInsideItsLimits)
{
    Worksheet &ws = newWorksheet();
    ws.mdMap.setWidth(9000);
    ws.mdMap.setHeight(9000);
    AdjustLayout(ws);
    EXPECT_DOUBLE_EQ(ws.mdMap.Width(), 5040);
    EXPECT_DOUBLE_EQ(ws.mdMap.Height(), ws.mlngMaxFrameHeight);
    EXPECT_DOUBLE_EQ(ws.mdMap.Left(), 540);
    EXPECT_DOUBLE_EQ(ws.mdMap.Top(), ws.mlngPageTop);
    EXPECT_DOUBLE_EQ(ws.imgPicSize.width, ws.mdMap.Width() + 30);
    EXPECT_DOUBLE_EQ(ws.imgPicSize.height, ws.mdMap.Height() + 30);
    EXPECT_TRUE(ws.picWorksheet.visible);

    ws.mdMap.setWidth(3000);
    ws.mdMap.setHeight(2000);
    AdjustLayout(ws);
    EXPECT_DOUBLE_EQ(ws.mdMap.Width(), 3000);
    EXPECT_DOUBLE_EQ(ws.mdMap.Height(), 2000);
}

TEST_F(MapFrameTest, FitFrameToMap)
{
    struct Case {
        double picW, picH;
        bool fitsWidth, fitsHeight;
    };
    for (const Case &c : {Case{3000, 2000, true, true}, Case{8000, 2000, false, true},
                          Case{3000, 9000, true, false}, Case{9000, 9000, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.picW << " x " << c.picH);
        Worksheet &ws = withMap(c.picW, c.picH);
        MaxFrameSize(ws);
        view(ws).setPicXOfs(-200);
        view(ws).setPicYOfs(-300);
        const double w = ws.mdMap.Width(), h = ws.mdMap.Height();
        FitFrameToMap(ws);
        EXPECT_DOUBLE_EQ(ws.mdMap.Width(), c.fitsWidth ? c.picW - 30 : w);
        EXPECT_DOUBLE_EQ(view(ws).PicXOfs(), c.fitsWidth ? 15 : -200);
        EXPECT_DOUBLE_EQ(ws.mdMap.Height(), c.fitsHeight ? c.picH - 30 : h);
        EXPECT_DOUBLE_EQ(view(ws).PicYOfs(), c.fitsHeight ? 15 : -300);
        EXPECT_DOUBLE_EQ(ws.imgPicSize.width, ws.mdMap.Width() + 30);
        ResetWorksheetGlobals();
    }
}

TEST_F(MapFrameTest, MaxFrameSizeInBothOrientations)
{
    Worksheet &ws = withMap(2000, 1000);
    ws.mdMap.setWidth(1000);
    MaxFrameSize(ws);
    EXPECT_DOUBLE_EQ(ws.mdMap.Width(), 5040);
    EXPECT_DOUBLE_EQ(ws.mdMap.Height(), ws.mlngMaxFrameHeight);
    ChangeOrientation(ws, kLandscape);
    MaxFrameSize(ws);
    EXPECT_DOUBLE_EQ(ws.mdMap.Width(), 6840);
    EXPECT_DOUBLE_EQ(ws.mdMap.Top() + ws.mdMap.Height(), 5320 - 45);
}

// Turning the page widens the limit; the frame shows the part of the map it
// showed, zoomed out to the largest step at which it fits when it does not,
// and never passes the limit of the orientation it is in. Without a map it
// is fitted to the picture.
TEST_F(MapFrameTest, OrientationChangeKeepsTheFramedPart)
{
    Worksheet &ws = withMap(12000, 8000);
    ws.HScroll1 = 20;
    ws.mdMap.setPicXOfs(3000);
    ws.mdMap.setPicYOfs(1000);
    const QRectF portrait = ws.mdMap.visiblePictureRect();
    ChangeOrientation(ws, kLandscape);
    EXPECT_EQ(ws.mbytOrientation, kLandscape);
    EXPECT_TRUE(ws.window.visible);
    EXPECT_EQ(ws.mlngWorkspaceBottom, 5320 - 45);
    EXPECT_LE(ws.mdMap.Width(), 6840);
    EXPECT_LE(ws.mdMap.Height(), ws.mlngWorkspaceBottom - ws.mlngPageTop);
    EXPECT_LT(ws.mdMap.Top() + ws.mdMap.Height(), ws.linFooter.y1);
    // Too high for the landscape page: the largest step that fits it.
    const int step = ws.HScroll1;
    EXPECT_LT(step, 20);
    EXPECT_NEAR(ws.mdMap.PicXSize(), 12000 * step * 0.05, 1e-6);
    EXPECT_EQ(ws.lblZoom, ZoomCaption(step));
    EXPECT_FLOAT_EQ(ws.msngZoom, float(step * 0.05));
    EXPECT_GT(portrait.height() * (step + 1) / 20.0 * 1.0, ws.mlngMaxFrameHeight);
    const QRectF landscape = ws.mdMap.visiblePictureRect();
    EXPECT_NEAR(landscape.left(), portrait.left(), 1e-6);
    EXPECT_NEAR(landscape.top(), portrait.top(), 1e-6);
    EXPECT_NEAR(landscape.width(), portrait.width(), 1e-6);
    EXPECT_NEAR(landscape.height(), portrait.height(), 1e-6);

    // Back in portrait it fits as it is: the same part, the same step.
    ChangeOrientation(ws, kPortrait);
    EXPECT_EQ(ws.mlngWorkspaceBottom, 7000 - 45);
    EXPECT_EQ(ws.HScroll1, step);
    const QRectF back = ws.mdMap.visiblePictureRect();
    EXPECT_NEAR(back.left(), portrait.left(), 1e-6);
    EXPECT_NEAR(back.width(), portrait.width(), 1e-6);
    EXPECT_NEAR(back.height(), portrait.height(), 1e-6);
    EXPECT_DOUBLE_EQ(ws.imgPicSize.width, ws.mdMap.Width() + 30);

    // A whole small map stays whole.
    Worksheet &small = withMap(3000, 1500);
    FitFrameToMap(small);
    ChangeOrientation(small, kLandscape);
    EXPECT_DOUBLE_EQ(small.mdMap.Width(), 2970);
    EXPECT_DOUBLE_EQ(small.mdMap.Height(), 1470);
    EXPECT_DOUBLE_EQ(small.mdMap.PicXOfs(), 15);

    // No map: the frame takes the new limits and fits the picture.
    Worksheet &none = newWorksheet();
    ChangeOrientation(none, kLandscape);
    EXPECT_DOUBLE_EQ(none.mdMap.Width(), none.mdMap.PicXSize() - 30);
    EXPECT_DOUBLE_EQ(none.mdMap.Height(), none.mlngMaxFrameHeight);
}

TEST_F(MapFrameTest, ZoomScalesFromTheLoadedSize)
{
    struct Case {
        int value;
        const char *caption;
        double factor;
    };
    for (const Case &c : {Case{10, "50%", 0.5}, Case{20, "100%", 1.0}, Case{11, "55%", 0.55},
                          Case{37, "185%", 1.85}, Case{200, "1000%", 10.0}}) {
        SCOPED_TRACE(c.value);
        Worksheet &ws = withMap(4000, 3000);
        ZoomFrame(ws, c.value, false);
        EXPECT_EQ(ws.lblZoom, QString::fromLatin1(c.caption));
        EXPECT_EQ(ZoomCaption(c.value), QString::fromLatin1(c.caption));
        EXPECT_DOUBLE_EQ(view(ws).PicXSize(), 4000 * c.factor);
        EXPECT_DOUBLE_EQ(view(ws).PicYSize(), 3000 * c.factor);
        EXPECT_FLOAT_EQ(ws.msngZoom, float(c.factor));
        ResetWorksheetGlobals();
    }
}

// The offset keeps its share of the picture and moves by a seventh of the
// growth, so the view stays about where it was.
TEST_F(MapFrameTest, ZoomKeepsThePanShare)
{
    Worksheet &ws = withMap(4000, 3000);
    view(ws).setPicXOfs(-400);
    view(ws).setPicYOfs(-300);
    ZoomFrame(ws, 40, false);
    EXPECT_DOUBLE_EQ(view(ws).PicXOfs(), -800 + 4000.0 / 7);
    EXPECT_DOUBLE_EQ(view(ws).PicYOfs(), -600 + 3000.0 / 7);

    // Dragging the thumb zooms without storing the factor.
    ZoomFrame(ws, 10, true);
    EXPECT_EQ(ws.lblZoom, QStringLiteral("50%"));
    EXPECT_FLOAT_EQ(ws.msngZoom, 2.0f);
}

// Before a map has set the 100 % size there is nothing to zoom: the canvas
// refuses a picture of no size, the failure is reported and the view stays.
TEST_F(MapFrameTest, ZoomBeforeAMapIsLoadedLeavesTheView)
{
    Worksheet &ws = newWorksheet();
    ws.mlngBaseXSize = 0;
    ws.mlngBaseYSize = 0;
    const double size = view(ws).PicXSize();
    ZoomFrame(ws, 30, false);
    EXPECT_TRUE(anyReport());
    EXPECT_DOUBLE_EQ(view(ws).PicXSize(), size);
    EXPECT_TRUE(std::isfinite(view(ws).PicXOfs()));
    EXPECT_TRUE(view(ws).Redraw());
}

TEST_F(MapFrameTest, PanButtonsMoveThePicture)
{
    struct Case {
        PanButton button;
        double dx, dy;
    };
    Worksheet &ws = withMap(4000, 3000);
    for (const Case &c : {Case{PanButton::Down, 0, -100}, Case{PanButton::Up, 0, 100},
                          Case{PanButton::Left, 100, 0}, Case{PanButton::Right, -100, 0}}) {
        SCOPED_TRACE(int(c.button));
        view(ws).setPicXOfs(0);
        view(ws).setPicYOfs(0);
        PanMap(ws, c.button, kPanClickStep);
        EXPECT_DOUBLE_EQ(view(ws).PicXOfs(), c.dx);
        EXPECT_DOUBLE_EQ(view(ws).PicYOfs(), c.dy);
        PanMap(ws, c.button, kPanRepeatStep);
        EXPECT_DOUBLE_EQ(view(ws).PicXOfs(), c.dx * 5);
        EXPECT_DOUBLE_EQ(view(ws).PicYOfs(), c.dy * 5);
    }
}

// The grip is the last 45 twips of the width; a drag sizes the frame only
// between 500 and the limit + 30.
TEST_F(MapFrameTest, EdgeDragStaysWithinLimits)
{
    struct Case {
        double pressX;
        double moveX, moveY;
        bool right;
        bool changes;
    };
    Worksheet &ws = withMap(4000, 3000);
    MaxFrameSize(ws);
    const double maxH = ws.mlngMaxFrameHeight;
    const Case cases[] = {
        {1000, 1000, 2000, false, true},      {1000, 1000, 499, false, false},
        {1000, 1000, 500, false, false},      {1000, 1000, maxH + 30, false, false},
        {1000, 1000, maxH + 29, false, true}, {5040 - 44, 3000, 800, true, true},
        {5040 - 44, 499, 800, true, false},   {5040 - 44, 5070, 800, true, false},
        {5040 - 45, 3000, 2000, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.pressX << " -> " << c.moveX << ", " << c.moveY);
        MaxFrameSize(ws);
        const double w = ws.mdMap.Width(), h = ws.mdMap.Height();
        FrameOverlayPressed(ws, c.pressX);
        EXPECT_EQ(ws.mblnDragFrameRight, c.right);
        EXPECT_EQ(ws.mblnDragFrameBottom, !c.right);
        FrameOverlayMoved(ws, c.moveX, c.moveY);
        // The map stays shown under the dragged outline.
        EXPECT_TRUE(ws.mdMap.Visible());
        EXPECT_TRUE(ws.imgPicSize.border);
        if (c.right) {
            EXPECT_DOUBLE_EQ(ws.mdMap.Width(), c.changes ? c.moveX - 45 : w);
            EXPECT_DOUBLE_EQ(ws.mdMap.Height(), h);
        } else {
            EXPECT_DOUBLE_EQ(ws.mdMap.Height(), c.changes ? c.moveY - 45 : h);
            EXPECT_DOUBLE_EQ(ws.mdMap.Width(), w);
        }
        FrameDragReleased(ws);
        EXPECT_FALSE(ws.mblnDragFrameRight || ws.mblnDragFrameBottom);
        EXPECT_TRUE(ws.mdMap.Visible());
        EXPECT_FALSE(ws.imgPicSize.border);
    }
    EXPECT_EQ(FrameOverlayMoved(ws, 5040 - 44, 10), EdgeCursor::SizeHorizontal);
    EXPECT_EQ(FrameOverlayMoved(ws, 5040 - 45, 10), EdgeCursor::SizeVertical);
}

TEST_F(MapFrameTest, PlaceNamesListFillsColumnsAboveTheFooter)
{
    Worksheet &ws = newWorksheet();
    const double h = ws.lblNumber(1).height();
    struct Case {
        quint8 orientation;
        int names;
        int lastColumnStart; // first entry of the last used column
        double lastEdge;
        double bottom;
    };
    for (const Case &c : {Case{kPortrait, 9, 7, 3160, 7000}, Case{kPortrait, 5, 5, 3160, 7000},
                          Case{kLandscape, 20, 17, 6072, 5320}, Case{kPortrait, 1, 1, 640, 7000}}) {
        SCOPED_TRACE(testing::Message() << int(c.orientation) << "/" << c.names);
        ws.mbytOrientation = c.orientation;
        ws.mintPlaceNameCount = qint16(c.names);
        WordListLayout(ws);
        const int columns = c.orientation == kPortrait ? 4 : 5;
        const int rows = (c.names + columns - 1) / columns;
        EXPECT_DOUBLE_EQ(ws.lblNumber(1).top, c.bottom - rows * h);
        EXPECT_DOUBLE_EQ(ws.lblNumber(1).right(), 640);
        EXPECT_DOUBLE_EQ(ws.lblNumber(c.lastColumnStart).top, ws.lblNumber(1).top);
        EXPECT_DOUBLE_EQ(ws.lblNumber(c.lastColumnStart).right(), c.lastEdge);
        EXPECT_DOUBLE_EQ(ws.lblNumber(c.names).bottom(),
                         ws.lblNumber(1).top + (c.names - c.lastColumnStart + 1) * h);
        EXPECT_EQ(ws.lblNumber(c.names).caption(), QStringLiteral("%1.").arg(c.names));
        EXPECT_DOUBLE_EQ(ws.lblWordList(c.names).left, ws.lblNumber(c.names).right() + 30);
        EXPECT_DOUBLE_EQ(ws.linHorizontal(c.names).x2 - ws.linHorizontal(c.names).x1, 800);
        EXPECT_DOUBLE_EQ(ws.linHorizontal(c.names).y1, ws.lblNumber(c.names).bottom() - 30);
    }
    ws.mintPlaceNameCount = 0;
    ws.mbytOrientation = kPortrait;
    WordListLayout(ws);
    EXPECT_DOUBLE_EQ(ws.lblNumber(1).top, 7000);
}

// An orientation change lays the header out afresh; when that moves the
// header's bottom (here the worksheet's picture is switched on meanwhile),
// the frame starts under the new header and still ends above the place
// names list.
TEST_F(MapFrameTest, OrientationChangeMovesTheFrameUnderTheHeader)
{
    Worksheet &ws = withMap(12000, 8000);
    const qint32 before = ws.mlngPageTop;
    ws.mblnPictureVisible = true;
    for (quint8 o : {kLandscape, kPortrait}) {
        SCOPED_TRACE(int(o));
        ChangeOrientation(ws, o);
        EXPECT_EQ(ws.mlngPageTop, 1770);
        EXPECT_NE(ws.mlngPageTop, before);
        EXPECT_DOUBLE_EQ(ws.mdMap.Top(), ws.mlngPageTop);
        EXPECT_LE(ws.mdMap.Top() + ws.mdMap.Height(), ws.mlngWorkspaceBottom);
        // Turned to landscape the framed part no longer fits: as high as it
        // allows, one zoom step more would not fit. Turned back it fits.
        if (o == kLandscape) {
            EXPECT_GT(ws.mdMap.Height() * (ws.HScroll1 + 1) / ws.HScroll1, ws.mlngMaxFrameHeight);
        }
        EXPECT_DOUBLE_EQ(ws.imgPicSize.top, ws.mdMap.Top());
    }
}

// The wheel zooms in the bar's steps about the pointer: the picture point
// under it stays put, and zooming back returns the map to where it was.
TEST_F(MapFrameTest, ZoomAboutAPointKeepsThatPointStill)
{
    Worksheet &ws = withMap(4000, 3000);
    canvas::Canvas &md = view(ws);
    MaxFrameSize(ws);
    md.setPicXOfs(300);
    md.setPicYOfs(200);
    const QPointF at(1200, 900);
    const auto pictureUnder = [&] {
        return QPointF((md.PicXOfs() + at.x()) / md.PicXSize(), (md.PicYOfs() + at.y()) / md.PicYSize());
    };
    const QPointF before = pictureUnder();
    for (int value : {21, 25, 60, 200, 19, 10}) {
        SCOPED_TRACE(value);
        ZoomFrameAbout(ws, value, at);
        EXPECT_NEAR(md.PicXSize(), 4000 * value * 0.05, 1e-9);
        EXPECT_NEAR(pictureUnder().x(), before.x(), 1e-12);
        EXPECT_NEAR(pictureUnder().y(), before.y(), 1e-12);
        EXPECT_EQ(ws.HScroll1, value);
        EXPECT_EQ(ws.lblZoom, ZoomCaption(value));
        EXPECT_FLOAT_EQ(ws.msngZoom, float(value * 0.05));
    }
    ZoomFrameAbout(ws, 20, at);
    EXPECT_NEAR(md.PicXOfs(), 300, 1e-9);
    EXPECT_NEAR(md.PicYOfs(), 200, 1e-9);
    // Beyond the bar's range the step stops at its ends.
    ZoomFrameAbout(ws, 500, at);
    EXPECT_EQ(ws.HScroll1, kZoomMax);
    ZoomFrameAbout(ws, -3, at);
    EXPECT_EQ(ws.HScroll1, kZoomMin);
}

// "Whole Map" takes the largest step at which the map fits the largest
// frame, fits the frame to it and centres it; a wide map gets a larger step
// on a landscape page.
TEST_F(MapFrameTest, WholeMapFitsTheLargestStepAndCentres)
{
    struct Case {
        quint8 orientation;
        double w, h;
    };
    int portraitStep = 0;
    for (const Case &c : {Case{kPortrait, 4000, 2600}, Case{kLandscape, 4000, 2600},
                          Case{kPortrait, 1000, 600}, Case{kPortrait, 9000, 9000}}) {
        SCOPED_TRACE(testing::Message() << int(c.orientation) << " " << c.w << "x" << c.h);
        Worksheet &ws = withMap(c.w, c.h);
        ws.mbytOrientation = c.orientation;
        canvas::Canvas &md = view(ws);
        const int v = WholeMap(ws);
        const double f = v * 0.05;
        const auto fits = [&](double k) {
            return c.w * k - 30 <= ws.mlngMaxFrameWidth && c.h * k - 30 <= ws.mlngMaxFrameHeight;
        };
        EXPECT_TRUE(fits(f) || v == kZoomMin);
        if (v < kZoomMax) {
            EXPECT_FALSE(fits((v + 1) * 0.05));
        }
        EXPECT_EQ(ws.HScroll1, v);
        EXPECT_NEAR(md.PicXSize(), c.w * f, 1e-9);
        EXPECT_LE(md.Width(), ws.mlngMaxFrameWidth);
        EXPECT_LE(md.Height(), ws.mlngMaxFrameHeight);
        EXPECT_NEAR(2 * md.PicXOfs() + md.Width(), md.PicXSize(), 1e-9);
        EXPECT_NEAR(2 * md.PicYOfs() + md.Height(), md.PicYSize(), 1e-9);
        EXPECT_DOUBLE_EQ(ws.imgPicSize.width, md.Width() + 30);
        if (c.orientation == kPortrait && c.w == 4000)
            portraitStep = v;
        if (c.orientation == kLandscape) {
            EXPECT_GT(v, portraitStep);
        }
    }
}
