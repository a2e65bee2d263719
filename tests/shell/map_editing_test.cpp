// Editing on the map as the teacher does it in the worksheet window: resizing
// by handles, nudging with the arrows, pasting, the drawing line width,
// hand-placed numbers, Ctrl+wheel zoom and turning the page.
#include <gtest/gtest.h>

#include "test_support.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QUndoStack>
#include <QWheelEvent>

#include <cmath>

#include "world_map_fixture.h"
#include "canvas/canvas_view.h"
#include "canvas/object_resize.h"
#include "canvas/renderer.h"
#include "layout/map_frame.h"
#include "layout/page_area.h"
#include "layout/page_view.h"
#include "shell/map_window.h"
#include "shell/swatch_combo.h"
#include "worksheet/drawing_tools.h"
#include "worksheet/map_layers.h"
#include "worksheet/worksheet.h"
#include "worksheet/worksheet_globals.h"

using namespace kartavel;
using canvas::Handle;

namespace {
class MapEditingTest : public test::WorldMapFixture {
protected:
    MapEditingTest() : WorldMapFixture(QSize(1600, 1000)) {}
    // A rectangle drawn with the tool, selected with the Select tool.
    static Handle selectedRectangle(frmMap &w, QRectF r)
    {
        tool(w, QStringLiteral("Rectangle"));
        drag(w, r.topLeft(), r.bottomRight());
        const Handle h = drawings(w).last();
        tool(w, QStringLiteral("Select"));
        click(w, r.center());
        EXPECT_EQ(w.mdMap().selection(), QVector<Handle>{h});
        return h;
    }
    static void key(frmMap &w, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(w.mapView, k, mods);
    }
};
} // namespace

// A rectangle and a typed label resized by their handles in the window: the
// rectangle's corner freely and with Shift in proportion, the label's corner
// scaling its font; each drag one undo step.
TEST_F(MapEditingTest, RectanglesAndLabelsAreResizedByTheirHandles)
{
    frmMap *w = openWorld();
    canvas::Canvas &md = w->mdMap();
    const Handle r = selectedRectangle(*w, QRectF(1000, 1000, 600, 300));
    const QRectF start = object(*w, r).rect;
    const int steps = undo(*w).count();
    // The bottom-right corner 40 pixels right and 10 down.
    const QPoint corner = pixel(*w, canvas::HandlePoints(object(*w, r))[4]);
    dragPixels(*w, corner, corner + QPoint(40, 10));
    const double ux = md.twipsPerPixel() * md.OrigWidth() / md.PicXSize();
    QRectF now = object(*w, r).rect;
    EXPECT_EQ(now.topLeft(), start.topLeft());
    EXPECT_NEAR(now.width(), start.width() + 40 * ux, 1.5 * ux);
    EXPECT_NEAR(now.height(), start.height() + 10 * ux, 1.5 * ux);
    EXPECT_EQ(undo(*w).count(), steps + 1);
    // With Shift: the proportions of the box as the drag began.
    const QPoint again = pixel(*w, canvas::HandlePoints(object(*w, r))[4]);
    dragPixels(*w, again, again + QPoint(60, 0), Qt::ShiftModifier);
    const QRectF shifted = object(*w, r).rect;
    EXPECT_NEAR(shifted.width() / shifted.height(), now.width() / now.height(), 0.02);
    EXPECT_GT(shifted.width(), now.width() + 50 * ux);
    EXPECT_EQ(undo(*w).count(), steps + 2);
    w->actUndo->trigger();
    EXPECT_EQ(object(*w, r).rect, now);
    w->actUndo->trigger();
    EXPECT_EQ(object(*w, r).rect, start);

    // A label: its handle changes its font size, its box follows.
    tool(*w, QStringLiteral("Text"));
    click(*w, {2500, 1500});
    QTest::keyClicks(w->mapView->textEditor(), QStringLiteral("Danube"));
    QTest::keyClick(w->mapView->textEditor(), Qt::Key_Escape);
    const Handle label = drawings(*w).last();
    tool(*w, QStringLiteral("Select"));
    click(*w, canvas::HandleBox(object(*w, label)).center());
    ASSERT_EQ(md.selection(), QVector<Handle>{label});
    const double size = object(*w, label).fontSize;
    const QPointF corner0 = object(*w, label).rect.topLeft();
    const QRectF box = canvas::HandleBox(object(*w, label));
    const QPoint right = pixel(*w, canvas::HandlePoints(object(*w, label))[4]);
    dragPixels(*w, right, right + QPoint(int(std::lround(box.width() / 2 / ux)), 0));
    EXPECT_NEAR(object(*w, label).fontSize, size * 1.5, size * 0.05);
    EXPECT_NEAR(canvas::HandleBox(object(*w, label)).width(), box.width() * 1.5, box.width() * 0.05);
    EXPECT_EQ(object(*w, label).rect.topLeft(), corner0); // it grows from where its letters start
    EXPECT_EQ(object(*w, label).tag(QStringLiteral("Danube")), kTextLabelTag);
    w->actUndo->trigger();
    EXPECT_DOUBLE_EQ(object(*w, label).fontSize, size);
}

// The arrows move the selection one screen pixel at whatever page and map
// zoom, Shift+arrow ten; a burst of presses is one undo step.
TEST_F(MapEditingTest, ArrowsNudgeByScreenPixelsAndABurstIsOneStep)
{
    frmMap *w = openWorld();
    canvas::Canvas &md = w->mdMap();
    const Handle r = selectedRectangle(*w, QRectF(1200, 900, 500, 400));
    struct Zoom {
        const char *name;
        int pageChoice; // 0 Fit Page, 2 100 %
        int mapStep;
    };
    for (const Zoom &z : {Zoom{"100 %", 2, 20}, Zoom{"Fit Page", 0, 20}, Zoom{"Fit Page, map 200 %", 0, 40},
                          Zoom{"100 %, map 50 %", 2, 10}}) {
        SCOPED_TRACE(z.name);
        w->cboPageZoom->setCurrentIndex(z.pageChoice);
        w->cboPageZoom_Click(z.pageChoice);
        w->HScroll1->setValue(z.mapStep);
        md.setSelection({r});
        md.setCurrent(r);
        w->mapView->setFocus();
        const QPointF at = pixelF(*w, object(*w, r).rect.topLeft());
        const int steps = undo(*w).count();
        for (int i = 0; i < 3; ++i)
            key(*w, Qt::Key_Right);
        key(*w, Qt::Key_Down, Qt::ShiftModifier);
        key(*w, Qt::Key_Left);
        const QPointF moved = pixelF(*w, object(*w, r).rect.topLeft()) - at;
        EXPECT_NEAR(moved.x(), 2, 1e-6);
        EXPECT_NEAR(moved.y(), 10, 1e-6);
        // One step for the burst; undone, the box is back where it was.
        EXPECT_EQ(undo(*w).count(), steps + 1);
        w->actUndo->trigger();
        EXPECT_NEAR(pixelF(*w, object(*w, r).rect.topLeft()).x(), at.x(), 1e-6);
        EXPECT_NEAR(pixelF(*w, object(*w, r).rect.topLeft()).y(), at.y(), 1e-6);
        w->actRedo->trigger();
    }
    // Another change between two bursts keeps them apart.
    const int steps = undo(*w).count();
    key(*w, Qt::Key_Up);
    tool(*w, QStringLiteral("Line"));
    drag(*w, {300, 300}, {600, 500});
    tool(*w, QStringLiteral("Select"));
    md.setSelection({r});
    md.setCurrent(r);
    w->mapView->setFocus();
    key(*w, Qt::Key_Up);
    EXPECT_EQ(undo(*w).count(), steps + 3);
}

// Paste puts the copy ten screen pixels on from the original, the next ten
// further, or at the pointer when it rests on the map; the copies are selected.
TEST_F(MapEditingTest, PasteLandsOffsetOrAtThePointerSelected)
{
    frmMap *w = openWorld();
    canvas::Canvas &md = w->mdMap();
    const Handle r = selectedRectangle(*w, QRectF(1000, 800, 400, 300));
    const QPointF origin = pixelF(*w, object(*w, r).rect.topLeft());
    tool(*w, QStringLiteral("Copy"));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w->mapView, &leave); // the pointer went to the tool bar
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        tool(*w, QStringLiteral("Paste"));
        const Handle copy = drawings(*w).last();
        ASSERT_NE(copy, r);
        EXPECT_EQ(md.selection(), QVector<Handle>{copy});
        const QPointF d = pixelF(*w, object(*w, copy).rect.topLeft()) - origin;
        EXPECT_NEAR(d.x(), 10 * n, 1e-6);
        EXPECT_NEAR(d.y(), 10 * n, 1e-6);
        EXPECT_EQ(object(*w, copy).rect.size(), object(*w, r).rect.size());
    }
    // Ctrl+V with the pointer resting on the map: the copy centred on it.
    const QPoint pointer(w->mapView->width() / 3, w->mapView->height() / 2);
    move(*w, pointer, Qt::NoButton);
    QApplication::setActiveWindow(window.get());
    w->mapView->setFocus();
    const int before = drawings(*w).size();
    key(*w, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(drawings(*w).size(), before + 1);
    const Handle atPointer = drawings(*w).last();
    EXPECT_EQ(md.selection(), QVector<Handle>{atPointer});
    const QPointF centre = pixelF(*w, canvas::HandleBox(object(*w, atPointer)).center());
    EXPECT_NEAR(centre.x(), pointer.x(), 1e-6);
    EXPECT_NEAR(centre.y(), pointer.y(), 1e-6);
    // Each paste is one step, the offset included.
    const QRectF pasted = object(*w, atPointer).rect;
    w->actUndo->trigger();
    EXPECT_EQ(drawings(*w).size(), before);
    w->actRedo->trigger();
    EXPECT_EQ(object(*w, atPointer).rect, pasted);

    // A cut and its first paste put the object back where it was.
    md.setSelection({r});
    const QRectF place = object(*w, r).rect;
    tool(*w, QStringLiteral("Cut"));
    QApplication::sendEvent(w->mapView, &leave);
    tool(*w, QStringLiteral("Paste"));
    EXPECT_EQ(object(*w, drawings(*w).last()).rect, place);
}

// What the "Line Width:" list shows is the width new lines take and are drawn
// with, in a new worksheet and in one opened with another width chosen.
TEST_F(MapEditingTest, TheLineWidthShownIsTheWidthDrawn)
{
    frmMap *w = openWorld();
    w->SSTab1->setCurrentIndex(2);
    ASSERT_EQ(w->cboDrawLineWidth->currentText(), QStringLiteral("4"));
    w->imgcboColors[1]->setEntry(7); // red lines, told apart from the map
    const auto drawnWidth = [&](double y) {
        w->ReleaseDrawingTools();
        tool(*w, QStringLiteral("Line"));
        const int before = drawings(*w).size();
        drag(*w, {300, y}, {1800, y});
        EXPECT_EQ(drawings(*w).size(), before + 1);
        return object(*w, drawings(*w).last()).lineWidth;
    };
    EXPECT_NEAR(drawnWidth(2000), DrawLineWidthOfEntry(4), 1e-6);
    for (int entry : {1, 9, 20}) {
        w->cboDrawLineWidth->setCurrentIndex(entry - 1);
        EXPECT_NEAR(drawnWidth(2000 + 60 * entry), DrawLineWidthOfEntry(entry), 1e-6) << entry;
    }
    // Controls restored quietly (as a saved worksheet's are): the width
    // shown is again the width drawn.
    {
        gblnFormLoading() = true;
        w->cboDrawLineWidth->setCurrentIndex(11);
        gblnFormLoading() = false;
    }
    w->TakeRestoredOptions();
    EXPECT_NEAR(drawnWidth(1700), DrawLineWidthOfEntry(12), 1e-6);
    // Drawn as wide as that on the screen: "12" is 0.9 mm, over three pixels.
    const Handle line = drawings(*w).last();
    const QImage shot = w->mapView->grab().toImage();
    const int x = pixel(*w, {1000, 1700}).x();
    int dark = 0;
    for (int y = 0; y < shot.height(); ++y) {
        const QColor k = shot.pixelColor(x, y);
        if (k.red() > 150 && k.green() < 100 && k.blue() < 100 &&
            std::abs(y - pixel(*w, {1000, 1700}).y()) < 8)
            ++dark;
    }
    EXPECT_GE(dark, int(std::floor(canvas::PenWidthInPixels(object(*w, line).lineWidth, 96))));
}

// A number placed by hand is centred on the click, as "Add Place" centres
// it on the place.
TEST_F(MapEditingTest, HandPlacedNumbersAreCentredOnTheClick)
{
    frmMap *w = openWorld();
    w->SSTab1->setCurrentIndex(2);
    w->cboFontSizeMap->setCurrentIndex(w->cboFontSizeMap->findText(QStringLiteral("24")));
    w->imgcboColors[2]->setEntry(7); // red
    for (int step : {20, 40}) {
        SCOPED_TRACE(step);
        w->HScroll1->setValue(step);
        w->ReleaseDrawingTools();
        tool(*w, QStringLiteral("Numbers"));
        const QPointF at = w->mdMap().visiblePictureRect().center() + QPointF(step, 0);
        const int before = drawings(*w).size();
        click(*w, at);
        ASSERT_EQ(drawings(*w).size(), before + 1);
        const canvas::Object &number = object(*w, drawings(*w).last());
        EXPECT_EQ(number.tag(number.text), kNumberLabelTag);
        const QRectF box = canvas::HandleBox(number);
        const QPointF clicked(w->mdMap().ScreenToPicX(pixel(*w, at).x()),
                              w->mdMap().ScreenToPicY(pixel(*w, at).y()));
        EXPECT_NEAR(box.center().x(), clicked.x(), 1e-6);
        EXPECT_NEAR(box.center().y(), clicked.y(), 1e-6);
        // And so it is drawn: its red digits stand about the click.
        const QImage shot = w->mapView->grab().toImage();
        QRect ink;
        const QPoint c = pixel(*w, at);
        for (int y = c.y() - 40; y <= c.y() + 40; ++y)
            for (int x = c.x() - 40; x <= c.x() + 40; ++x) {
                const QColor k = shot.pixelColor(x, y);
                if (k.red() > 150 && k.green() < 100 && k.blue() < 100)
                    ink |= QRect(x, y, 1, 1);
            }
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_NEAR(ink.center().x(), c.x(), 2.5);
        EXPECT_NEAR(ink.center().y(), c.y(), 0.25 * ink.height() + 1);
        EXPECT_TRUE(ink.contains(c));
    }
}

// Ctrl+wheel: a quarter more or less a notch on the zoom bar's steps, never
// stuck on a step; a touch pad's small scrolls add up to notches.
TEST_F(MapEditingTest, WheelZoomStepsByAFactorAndTouchPadScrollsAddUp)
{
    const struct {
        int from, notches, to;
    } steps[] = {
        {20, 1, 25}, {25, 1, 31},  {20, 2, 31},    {25, -1, 20},   {20, -1, 16},
        {10, 1, 13}, {11, -1, 10}, {10, -3, 10},   {190, 1, 200},  {200, 4, 200},
        {12, 1, 15}, {20, 0, 20},  {20, 100, 200}, {20, -100, 10},
    };
    for (const auto &s : steps)
        EXPECT_EQ(WheelZoomValue(s.from, s.notches), s.to) << s.from << " " << s.notches;
    // Every notch moves at least one step, in and out.
    for (int v = kZoomMin; v < kZoomMax; ++v) {
        EXPECT_GT(WheelZoomValue(v, 1), v);
        if (v > kZoomMin) {
            EXPECT_LT(WheelZoomValue(v, -1), v);
        }
    }

    frmMap *w = openWorld();
    const QPointF at(w->mapView->width() * 0.4, w->mapView->height() * 0.5);
    const auto wheel = [&](int delta) {
        QWheelEvent e(at, w->mapView->mapToGlobal(at), QPoint(0, delta / 4), QPoint(0, delta), Qt::NoButton,
                      Qt::ControlModifier, Qt::ScrollUpdate, false);
        QApplication::sendEvent(w->mapView, &e);
    };
    // 100 % to 125 % in one notch, 156 % in the next.
    wheel(120);
    EXPECT_EQ(w->HScroll1->value(), 25);
    EXPECT_EQ(w->lblZoom->text(), QStringLiteral("125%"));
    // A touch pad's quarter notches: nothing until they make a whole one.
    for (int i = 0; i < 3; ++i) {
        wheel(30);
        EXPECT_EQ(w->HScroll1->value(), 25);
    }
    wheel(30);
    EXPECT_EQ(w->HScroll1->value(), 31);
    for (int i = 0; i < 8; ++i)
        wheel(-15);
    EXPECT_EQ(w->HScroll1->value(), 25);
}

// After turning the page the frame shows the part of the map it showed
// before: as it was when it fits, else zoomed out about its middle until it
// fits; and turned back it still shows that part.
TEST_F(MapEditingTest, TurningThePageKeepsTheFramedPart)
{
    frmMap *w = openWorld();
    Worksheet &ws = w->ws();
    canvas::Canvas &md = ws.mdMap;
    w->SSTab1->setCurrentIndex(0);
    const auto within = [&] {
        EXPECT_LE(md.Width(), ws.mlngMaxFrameWidth + 1e-6);
        EXPECT_LE(md.Height(), ws.mlngMaxFrameHeight + 1e-6);
        EXPECT_LE(md.Top() + md.Height(), ws.linFooter.y1);
        EXPECT_EQ(w->HScroll1->value(), ws.HScroll1);
        EXPECT_EQ(w->lblZoom->text(), ZoomCaption(ws.HScroll1));
    };
    // Zoomed in on Europe, the frame full height: too high for landscape.
    w->HScroll1->setValue(40);
    w->cmdMaxFrameSize->click();
    w->cmdPan[2]->click();
    const QRectF portrait = md.visiblePictureRect();
    w->optOrientation[1]->setChecked(true);
    ASSERT_EQ(ws.mbytOrientation, kLandscape);
    within();
    const QRectF landscape = md.visiblePictureRect();
    EXPECT_LT(ws.HScroll1, 40);
    // Everything framed before is framed still, about the same middle.
    EXPECT_LE(landscape.left(), portrait.left() + 1);
    EXPECT_LE(landscape.top(), portrait.top() + 1);
    EXPECT_GE(landscape.right(), portrait.right() - 1);
    EXPECT_GE(landscape.bottom(), portrait.bottom() - 1);
    EXPECT_NEAR(landscape.center().x(), portrait.center().x(), 1);
    EXPECT_NEAR(landscape.center().y(), portrait.center().y(), 1);
    // The frame is as large as the part allows: one more step would not fit.
    const double r = (ws.HScroll1 + 1) / double(ws.HScroll1);
    EXPECT_TRUE(md.Width() * r > ws.mlngMaxFrameWidth || md.Height() * r > ws.mlngMaxFrameHeight);
    // Back to portrait, where it fits: the very same part.
    const int step = ws.HScroll1;
    w->optOrientation[0]->setChecked(true);
    within();
    EXPECT_EQ(ws.HScroll1, step);
    const QRectF back = md.visiblePictureRect();
    EXPECT_NEAR(back.left(), landscape.left(), 1e-6);
    EXPECT_NEAR(back.top(), landscape.top(), 1e-6);
    EXPECT_NEAR(back.width(), landscape.width(), 1e-6);
    EXPECT_NEAR(back.height(), landscape.height(), 1e-6);
    // The live map shows it: the view is the frame's size.
    EXPECT_EQ(w->mapView->width(), int(std::lround(md.Width() / md.twipsPerPixel())));
}

// A change of the map marks the caption at once, not only when some later
// input happens to reach the program's watcher; undoing it takes the mark away.
TEST_F(MapEditingTest, AChangeOfTheMapMarksTheCaptionAtOnce)
{
    frmMap *w = openWorld();
    QApplication::processEvents();
    ASSERT_FALSE(w->windowTitle().endsWith(u'*')) << w->windowTitle().toStdString();
    tool(*w, QStringLiteral("Rectangle"));
    drag(*w, QPointF(1000, 1000), QPointF(1600, 1300));
    EXPECT_TRUE(w->windowTitle().endsWith(u'*')) << w->windowTitle().toStdString();
    undo(*w).undo();
    EXPECT_FALSE(w->windowTitle().endsWith(u'*')) << w->windowTitle().toStdString();
}
