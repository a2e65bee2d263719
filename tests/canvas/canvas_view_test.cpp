// The canvas widget: it follows the canvas's place on the page, pans with the
// right mouse button, picks only shown objects and reports keys.
#include <gtest/gtest.h>

#include "canvas/canvas_view.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPixmap>

using namespace kartavel::canvas;

namespace {
// Sends one synthetic mouse event straight to the widget. A release holds no buttons. A move
// reports no changed button but the given button as held, so passing Qt::NoButton gives a plain
// move.
void Mouse(QWidget &w, QEvent::Type type, Qt::MouseButton button, QPoint at)
{
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(at), w.mapToGlobal(QPointF(at)),
                  type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}
} // namespace

TEST(CanvasView, FollowsTheCanvasAndPansWithTheRightButton)
{
    Canvas canvas;
    Picture p;
    p.setSize(QSizeF(3000, 3000));
    Style red;
    // Colour numbers keep red in the low byte: 0x0000FF paints pixels that read back as RGB
    // 0xFF0000.
    red.lineColor = 0x0000FF;
    red.fillColor = 0x0000FF;
    red.filled = true;
    // A filled rectangle at the top level over the picture's left half.
    p.addRectangle(kNoHandle, QRectF(0, 0, 1500, 3000), red);
    canvas.setPicture(p);
    QWidget page;
    CanvasView view(&canvas, &page);
    // Canvas positions are in units, tpp to a pixel, so each value below is a pixel count times
    // tpp, and the geometry follows in pixels.
    const double tpp = canvas.twipsPerPixel();
    canvas.setLeft(36 * tpp);
    canvas.setTop(20 * tpp);
    canvas.setWidth(200 * tpp);
    canvas.setHeight(100 * tpp);
    EXPECT_EQ(view.geometry(), QRect(36, 20, 200, 100));
    canvas.setPicXSize(3000);
    canvas.setPicYSize(3000);
    canvas.setVisible(false);
    EXPECT_TRUE(view.isHidden());
    canvas.setVisible(true);

    // Painted: red on the left half of the picture, white on the right.
    const QImage shot = view.grab().toImage();
    // Pixel 10 falls in the red half and pixel 190 in the white half of the 200-pixel-wide view.
    EXPECT_EQ(shot.pixel(10, 50) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(shot.pixel(190, 50) & 0xFFFFFF, 0xFFFFFFu);

    // After the pan, the X offset is 10 pixels' worth lower and the Y offset 5 pixels' worth
    // higher, the opposite of the pointer's move.
    const double x0 = canvas.PicXOfs(), y0 = canvas.PicYOfs();
    Mouse(view, QEvent::MouseButtonPress, Qt::RightButton, QPoint(50, 50));
    Mouse(view, QEvent::MouseMove, Qt::RightButton, QPoint(60, 45));
    Mouse(view, QEvent::MouseButtonRelease, Qt::RightButton, QPoint(60, 45));
    EXPECT_DOUBLE_EQ(canvas.PicXOfs(), x0 - 10 * tpp); // the picture follows the pointer
    EXPECT_DOUBLE_EQ(canvas.PicYOfs(), y0 + 5 * tpp);
    // A plain move after release pans no more.
    Mouse(view, QEvent::MouseMove, Qt::NoButton, QPoint(90, 90));
    EXPECT_DOUBLE_EQ(canvas.PicXOfs(), x0 - 10 * tpp);
}

TEST(CanvasView, SelectToolPicksOnlyShownObjectsAndKeysAreReported)
{
    Canvas canvas;
    Picture p;
    p.setSize(QSizeF(1500, 1500));
    const Handle layer = p.addLayer(QStringLiteral("Frame"));
    const Handle box = p.addRectangle(layer, QRectF(0, 0, 750, 750));
    // Added after the box, so the hidden rectangle lies on top at the click point.
    const Handle hidden = p.addRectangle(layer, QRectF(0, 0, 300, 300));
    p.findForEdit(hidden)->visible = false;
    canvas.setPicture(p);
    CanvasView view(&canvas);
    const double tpp = canvas.twipsPerPixel();
    canvas.setWidth(100 * tpp);
    canvas.setHeight(100 * tpp);
    canvas.setPicXSize(100 * tpp);
    canvas.setPicYSize(100 * tpp);
    canvas.setDrawTool(11);
    std::vector<int> objectEvents, keys;
    std::vector<QPointF> clicks;
    // Hooks record each object event kind, key code and click position the canvas reports.
    canvas.events().objectEvent = [&](int kind) { objectEvents.push_back(kind); };
    canvas.events().keyDown = [&](int code) { keys.push_back(code); };
    canvas.events().click = [&](double x, double y) { clicks.push_back(QPointF(x, y)); };

    Mouse(view, QEvent::MouseButtonPress, Qt::LeftButton,
          QPoint(10, 10)); // inside both; the hidden one is on top
    EXPECT_TRUE(canvas.picture().at(box).selected);
    EXPECT_FALSE(canvas.picture().at(hidden).selected);
    EXPECT_EQ(canvas.Current(), box);
    EXPECT_EQ(objectEvents, std::vector<int>{1});
    ASSERT_EQ(clicks.size(), 1u);
    // The click is reported in picture units: pixel 10 times tpp, since picture and canvas share
    // one size.
    EXPECT_DOUBLE_EQ(clicks[0].x(), 10 * tpp);

    Mouse(view, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(90, 90)); // empty: nothing stays selected
    EXPECT_FALSE(canvas.picture().at(box).selected);

    // Key presses reach the hook as 46 for Delete and 37 for Left.
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(&view, &del);
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(&view, &left);
    EXPECT_EQ(keys, (std::vector<int>{46, 37}));
}

// ---------------------------------------------------------------- drawing tools

#include <QLineEdit>
#include <QTest>
#include <QUndoStack>

namespace {
// A 300 x 300 pixel view onto a 3000 x 3000 picture: ten units a pixel at
// 100 %. The picture has a background layer (never pickable) and a "Frame"
// layer that new drawings join.
struct ToolBench {
    Canvas canvas;
    QWidget page;
    // Declared after page, so it is destroyed first. Otherwise page would delete its child view
    // itself, and the unique_ptr would then delete it again.
    std::unique_ptr<CanvasView> view;
    Handle background = 0;
    // Counts object events of kind 2, the ones the handler below treats as creation.
    int created = 0;

    // zoom scales the picture's display size. At 1.0 the 3000-unit picture spans 300 pixels, ten
    // units a pixel; at 2.0 it is five units a pixel.
    explicit ToolBench(double zoom = 1.0)
    {
        Picture p;
        p.setSize(QSizeF(3000, 3000));
        const Handle back = p.addLayer(QStringLiteral("Background"));
        Style sea;
        sea.filled = true;
        background = p.addRectangle(back, QRectF(0, 0, 3000, 3000), sea);
        p.addLayer(QStringLiteral("Frame"));
        canvas.setPicture(p);
        // Frame is made current and then the group, so new drawings join it.
        canvas.setCurrent(5);
        canvas.FindObjectTags(QStringLiteral("Frame"), QStringLiteral("Layer"), Canvas::kFindLayers);
        canvas.setGroupSelect(true);
        page.resize(400, 400);
        view = std::make_unique<CanvasView>(&canvas, &page);
        const double tpp = canvas.twipsPerPixel();
        canvas.setWidth(300 * tpp);
        canvas.setHeight(300 * tpp);
        canvas.setPicXSize(300 * tpp * zoom);
        canvas.setPicYSize(300 * tpp * zoom);
        // Only objects that are not layers and not in Background can be picked, so a click over
        // the sea alone selects nothing.
        canvas.events().pickable = [this](Handle h) {
            const Object *o = canvas.picture().find(h);
            return o && !o->isLayer() &&
                   o->parent != canvas.picture().findLayer(QStringLiteral("Background"));
        };
        // Whoever handles the created event styles the new object in the same step.
        canvas.events().objectEvent = [this](int kind) {
            // Colouring inside the creation event puts the colour in the creation's own undo step,
            // which the step counts below rely on.
            if (kind == 2) {
                ++created;
                canvas.setObjLineColor(0x0000FF);
            }
        };
        page.show();
        QApplication::setActiveWindow(&page);
    }

    void press(QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mousePress(view.get(), Qt::LeftButton, mods, at);
    }
    // Press, then four moves in quarter steps with the left button held, then release. The moves
    // give a freehand stroke at least four points.
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mousePress(view.get(), Qt::LeftButton, mods, from);
        for (int i = 1; i <= 4; ++i) {
            // When from equals to, every move stays on the press point, so the drag acts as a
            // click.
            const QPoint at = from + (to - from) * i / 4;
            QMouseEvent e(QEvent::MouseMove, QPointF(at), view->mapToGlobal(QPointF(at)), Qt::NoButton,
                          Qt::LeftButton, mods);
            QApplication::sendEvent(view.get(), &e);
        }
        QTest::mouseRelease(view.get(), Qt::LeftButton, mods, to);
    }
    QVector<Handle> drawings() const
    {
        const Picture &p = canvas.picture();
        return p.membersOf(p.findLayer(QStringLiteral("Frame")));
    }
    const Object &last() const { return canvas.picture().at(drawings().last()); }
};
} // namespace

TEST(CanvasViewTools, ShapesAreDrawnCornerToCornerEachOneUndoStep)
{
    ToolBench b;
    struct Case {
        int tool;
        QPoint from, to;
        Qt::KeyboardModifiers mods;
        ObjType type;
        QVector<QPointF> points; // lines
        QRectF rect;             // boxes
    };
    // At ten units a pixel, pixel (10,20) is (100,200) and (60,80) is (600,800). With Shift the
    // end keeps the start's y of 200. The box from either drag direction is 500 by 600 at
    // (100,200).
    const Case cases[] = {
        {1, {10, 20}, {60, 80}, Qt::NoModifier, ObjType::Line, {QPointF(100, 200), QPointF(600, 800)}, {}},
        // Shift keeps the line horizontal.
        {1, {10, 20}, {60, 80}, Qt::ShiftModifier, ObjType::Line, {QPointF(100, 200), QPointF(600, 200)}, {}},
        // Dragged up and left: the box is the same.
        {2, {60, 80}, {10, 20}, Qt::NoModifier, ObjType::Rectangle, {}, QRectF(100, 200, 500, 600)},
        {4, {10, 20}, {60, 80}, Qt::NoModifier, ObjType::Ellipse, {}, QRectF(100, 200, 500, 600)},
    };
    for (const Case &k : cases) {
        b.canvas.setDrawTool(k.tool);
        const int before = b.drawings().size();
        b.drag(k.from, k.to, k.mods);
        ASSERT_EQ(b.drawings().size(), before + 1) << k.tool;
        const Object &o = b.last();
        EXPECT_EQ(o.type, k.type);
        if (!k.points.isEmpty())
            EXPECT_EQ(o.points, k.points);
        else
            EXPECT_EQ(o.rect, k.rect);
        EXPECT_EQ(o.lineColor, 0x0000FFu); // styled by the created handler
    }
    EXPECT_EQ(b.created, 4);
    // Freehand follows the pointer.
    b.canvas.setDrawTool(8);
    b.drag({100, 100}, {140, 180});
    EXPECT_EQ(b.last().type, ObjType::Freehand);
    EXPECT_EQ(b.last().points.first(), QPointF(1000, 1000));
    EXPECT_EQ(b.last().points.last(), QPointF(1400, 1800));
    EXPECT_GE(b.last().points.size(), 4);
    // A click without a drag draws nothing.
    const int count = b.drawings().size();
    // A drag with no movement adds nothing with any of the four tools.
    for (int tool : {1, 2, 4, 8}) {
        b.canvas.setDrawTool(tool);
        b.drag({200, 200}, {200, 200});
    }
    EXPECT_EQ(b.drawings().size(), count);
    // Each shape with its styling is one undo step.
    ASSERT_EQ(b.canvas.undoStack().count(), 5);
    // Undo removes only the stroke. The ellipse before it keeps the colour its creation step set.
    b.canvas.undoStack().undo();
    EXPECT_EQ(b.drawings().size(), count - 1);
    EXPECT_EQ(b.last().type, ObjType::Ellipse);
    EXPECT_EQ(b.last().lineColor, 0x0000FFu);
}

TEST(CanvasViewTools, ShapesKeepTheirScreenSizeAtAnyZoom)
{
    // The same 40 by 20 pixel drag at two zooms is 400 units wide at ten units a pixel and 200 by
    // 100 at five.
    ToolBench at100(1.0), at200(2.0);
    for (ToolBench *b : {&at100, &at200}) {
        b->canvas.setDrawTool(2);
        b->drag({10, 10}, {50, 30});
    }
    EXPECT_DOUBLE_EQ(at100.last().rect.width(), 400);
    EXPECT_DOUBLE_EQ(at200.last().rect.width(), 200);
    EXPECT_DOUBLE_EQ(at200.last().rect.height(), 100);
}

TEST(CanvasViewTools, SelectPicksBandsAddsWithShiftAndDragsOneStep)
{
    ToolBench b;
    Handle a = 0, c = 0, far = 0;
    // Pixel ranges are picture units divided by ten: c covers 100..140 by 100..130, and far covers
    // 250..290.
    a = b.canvas.AddObject(2, 100, 100, 500, 400);     // pixels 10..50, 10..40
    c = b.canvas.AddObject(4, 1000, 1000, 1400, 1300); // pixels 100..140
    far = b.canvas.AddObject(2, 2500, 2500, 2900, 2900);
    b.canvas.setDrawTool(11);

    b.press({30, 25});
    EXPECT_EQ(b.canvas.selection(), QVector<Handle>{a});
    b.press({120, 115}, Qt::ShiftModifier); // Shift adds
    EXPECT_EQ(b.canvas.selection(), (QVector<Handle>{a, c}));
    b.press({30, 25}, Qt::ShiftModifier); // and takes out again
    EXPECT_EQ(b.canvas.selection(), QVector<Handle>{c});
    // The background under everything is never picked: a click there clears.
    b.press({200, 60});
    EXPECT_TRUE(b.canvas.selection().isEmpty());
    // A band selects what it encloses whole, never the background.
    b.drag({5, 5}, {150, 150});
    EXPECT_EQ(b.canvas.selection(), (QVector<Handle>{a, c}));

    // Dragging a selected object moves the whole selection, as one step.
    const int steps = b.canvas.undoStack().count();
    // Starting on the selected c, the drag moves 40 pixels right and 20 up (400 and -200 units)
    // for a and c both. Far was not selected and stays put.
    b.drag({120, 115}, {160, 95});
    EXPECT_EQ(b.canvas.picture().at(a).rect, QRectF(500, -100, 400, 300));
    EXPECT_EQ(b.canvas.picture().at(c).rect, QRectF(1400, 800, 400, 300));
    EXPECT_EQ(b.canvas.picture().at(far).rect, QRectF(2500, 2500, 400, 400));
    ASSERT_EQ(b.canvas.undoStack().count(), steps + 1);
    b.canvas.undoStack().undo();
    EXPECT_EQ(b.canvas.picture().at(a).rect, QRectF(100, 100, 400, 300));
    // A wobble shorter than the drag distance moves nothing.
    b.drag({120, 115}, {121, 116});
    EXPECT_EQ(b.canvas.picture().at(c).rect, QRectF(1000, 1000, 400, 300));
    EXPECT_EQ(b.canvas.undoStack().count(), steps + 1);
}

TEST(CanvasViewTools, TextIsTypedInPlaceAndEnterStartsTheNextLabelBelow)
{
    ToolBench b;
    // Font name and size 12 used by the labels typed below.
    b.canvas.setTextToolStyle({QStringLiteral("Liberation Sans"), 12, 0});
    b.canvas.setDrawTool(10);
    b.press({50, 60});
    QLineEdit *edit = b.view->textEditor();
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, QStringLiteral("Paris"));
    // Return commits Paris at the press point, pixel (50,60) being (500,600), and opens a new
    // editor on the line below.
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_EQ(b.drawings().size(), 1);
    const Object first = b.last();
    EXPECT_EQ(first.type, ObjType::Text);
    EXPECT_EQ(first.text, QStringLiteral("Paris"));
    EXPECT_EQ(first.rect.topLeft(), QPointF(500, 600));
    // The next box waits on the line below.
    edit = b.view->textEditor();
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, QStringLiteral("Lyon"));
    // Escape commits the typed Lyon and closes the editor without opening another.
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(b.view->textEditor(), nullptr);
    ASSERT_EQ(b.drawings().size(), 2);
    const Object second = b.last();
    EXPECT_EQ(second.text, QStringLiteral("Lyon"));
    EXPECT_DOUBLE_EQ(second.rect.left(), 500);
    // A 12-point line is 12 * 20 = 240 units at 20 twips a point. The new label must lie between
    // 0.9 and 1.6 such lines lower.
    EXPECT_GT(second.rect.top(), 600 + 12 * 20 * 0.9); // about a line of 12 points lower
    EXPECT_LT(second.rect.top(), 600 + 12 * 20 * 1.6);
    EXPECT_EQ(b.created, 2);

    // An empty box leaves nothing; a click beside a box ends the typing.
    b.press({200, 200});
    ASSERT_NE(b.view->textEditor(), nullptr);
    // Escape on an empty editor adds no label.
    QTest::keyClick(b.view->textEditor(), Qt::Key_Escape);
    b.press({200, 100});
    QTest::keyClicks(b.view->textEditor(), QStringLiteral("Nice"));
    // A press away from the open editor commits Nice and leaves no editor open.
    b.press({20, 250});
    EXPECT_EQ(b.view->textEditor(), nullptr);
    ASSERT_EQ(b.drawings().size(), 3);
    EXPECT_EQ(b.last().text, QStringLiteral("Nice"));
    EXPECT_EQ(b.canvas.undoStack().count(), 3);
}

// ---------------------------------------------------------------- resizing by handles

#include "canvas/object_resize.h"

namespace {
// The view's pixel of a handle of `h`.
QPoint HandlePixel(const Canvas &c, Handle h, int handle)
{
    // HandlePoints lists an object's handle positions in picture units, and pictureToPixel turns
    // the chosen one into a view pixel.
    return c.pictureToPixel(HandlePoints(c.picture().at(h))[handle]).toPoint();
}
} // namespace

TEST(CanvasViewTools, EveryKindOfObjectIsResizedByItsHandlesOneUndoStepADrag)
{
    // In the cases here, handle 0 is top-left, 1 top, 2 top-right, 3 right, 4 bottom-right and 5
    // bottom; for a line, 1 is its end point.
    struct Case {
        const char *name;
        std::function<Handle(Canvas &)> make;
        int handle;
        QPoint to; // pixels; ten picture units a pixel
        bool shift;
        QRectF rect;             // boxes
        QVector<QPointF> points; // lines and strokes
    };
    // The rectangle spans pixels 10..50 by 10..40. Handle 4 dragged from (50,40) to (70,50) gives
    // 600 by 400. With Shift, the larger scale (600 / 400 = 1.5) also sets the height to 450.
    const auto rectangle = [](Canvas &c) { return c.AddObject(2, 100, 100, 500, 400); };
    // The ellipse's right handle moves from (50,25) to (60,25), making it 500 wide. With Shift,
    // the scale 1.25 also grows the height from 300 to 375 about its middle at 250, so the top
    // moves to 62.5.
    const auto ellipse = [](Canvas &c) { return c.AddObject(4, 100, 100, 500, 400); };
    // The line ends at (500,400) and is dragged to (600,600). With Shift, that point is projected
    // along the line's direction (0.8,0.6) from (100,100): 700 along, giving (660,520).
    const auto line = [](Canvas &c) { return c.AddObject(1, 100, 100, 500, 400); };
    // The stroke's box is 100..500 by 100..400. Its top-left dragged to (0,0) scales x by 1.25 and
    // y by 4/3 about (500,400), so (300,400) becomes (250,400). With Shift, 4/3 is used for both.
    const auto stroke = [](Canvas &c) {
        return c.AddFreehand({QPointF(100, 100), QPointF(300, 400), QPointF(500, 200)});
    };
    // The picture spans pixels 100..140 by 100..120. Its bottom handle moves from (120,120) to
    // (120,140), making it 400 high. With Shift, the width doubles about its middle at 1200, so
    // the left side moves to 800.
    const auto picture = [](Canvas &c) { return c.AddObject(12, 1000, 1000, 1400, 1200); };
    const Case cases[] = {
        // Corner: both sides follow; with Shift the larger scale for both.
        {"rectangle corner", rectangle, 4, {70, 50}, false, QRectF(100, 100, 600, 400), {}},
        {"rectangle corner, Shift", rectangle, 4, {70, 50}, true, QRectF(100, 100, 600, 450), {}},
        // Edge: one side; with Shift the other grows about its middle.
        {"ellipse edge", ellipse, 3, {60, 25}, false, QRectF(100, 100, 500, 300), {}},
        {"ellipse edge, Shift", ellipse, 3, {60, 25}, true, QRectF(100, 62.5, 500, 375), {}},
        // A line's end point moves; with Shift it slides along the line.
        {"line end", line, 1, {60, 60}, false, {}, {QPointF(100, 100), QPointF(600, 600)}},
        {"line end, Shift", line, 1, {60, 60}, true, {}, {QPointF(100, 100), QPointF(660, 520)}},
        // A stroke scales about the opposite corner.
        {"stroke corner",
         stroke,
         0,
         {0, 0},
         false,
         {},
         {QPointF(0, 0), QPointF(250, 400), QPointF(500, 2 * 200 / 3.0)}},
        {"stroke corner, Shift",
         stroke,
         0,
         {0, 0},
         true,
         {},
         {QPointF(500 - 400 * 4 / 3.0, 0), QPointF(500 - 200 * 4 / 3.0, 400),
          QPointF(500, 400 - 200 * 4 / 3.0)}},
        // A picture (a quick symbol) by its bottom edge.
        {"picture edge", picture, 5, {120, 140}, false, QRectF(1000, 1000, 400, 400), {}},
        {"picture edge, Shift", picture, 5, {120, 140}, true, QRectF(800, 1000, 800, 400), {}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        ToolBench b;
        const Handle h = k.make(b.canvas);
        const ObjectGeometry before = GeometryOf(b.canvas.picture(), h);
        // Clearing the stack leaves only the drag's own step to count.
        b.canvas.undoStack().clear();
        b.canvas.setDrawTool(11);
        b.canvas.setSelection({h});
        b.drag(HandlePixel(b.canvas, h, k.handle), k.to, k.shift ? Qt::ShiftModifier : Qt::NoModifier);
        const Object &o = b.canvas.picture().at(h);
        if (k.points.isEmpty()) {
            EXPECT_NEAR(o.rect.left(), k.rect.left(), 1e-9);
            EXPECT_NEAR(o.rect.top(), k.rect.top(), 1e-9);
            EXPECT_NEAR(o.rect.width(), k.rect.width(), 1e-9);
            EXPECT_NEAR(o.rect.height(), k.rect.height(), 1e-9);
        } else {
            ASSERT_EQ(o.points.size(), k.points.size());
            for (qsizetype i = 0; i < o.points.size(); ++i) {
                EXPECT_NEAR(o.points[i].x(), k.points[i].x(), 1e-9) << i;
                EXPECT_NEAR(o.points[i].y(), k.points[i].y(), 1e-9) << i;
            }
        }
        // Still the only one selected, and the whole drag one step.
        EXPECT_EQ(b.canvas.selection(), QVector<Handle>{h});
        ASSERT_EQ(b.canvas.undoStack().count(), 1);
        b.canvas.undoStack().undo();
        // Undo restores the geometry exactly, and redo brings the changed geometry back.
        EXPECT_EQ(GeometryOf(b.canvas.picture(), h), before);
        b.canvas.undoStack().redo();
        EXPECT_NE(GeometryOf(b.canvas.picture(), h), before);
    }
}

TEST(CanvasViewTools, ALabelsHandlesScaleItsFontSizeFromTheOppositeSide)
{
    for (const bool shift : {false, true}) {
        SCOPED_TRACE(shift ? "Shift" : "no Shift");
        ToolBench b;
        // The label gets a one-unit rect; HandleBox, not rect, gives the box around its drawn
        // text.
        const Handle h = b.canvas.AddObject(10, 1000, 1000, 1001, 1001);
        b.canvas.setObjText(QStringLiteral("Rhine"));
        b.canvas.setObjFontSize(12);
        b.canvas.undoStack().clear();
        b.canvas.setDrawTool(11);
        b.canvas.setSelection({h});
        const QRectF box = HandleBox(b.canvas.picture().at(h));
        // The right edge dragged out by the box's width: twice as large,
        // growing right and down from the top-left corner.
        const QPoint right = HandlePixel(b.canvas, h, 3);
        // Dragging the right handle by the box width in pixels (width / 10) doubles the box. So 12
        // points become about 24, while the top-left stays at (1000,1000).
        b.drag(right, right + QPoint(int(std::lround(box.width() / 10)), 0),
               shift ? Qt::ShiftModifier : Qt::NoModifier);
        const Object &o = b.canvas.picture().at(h);
        EXPECT_NEAR(o.fontSize, 24, 0.5);
        EXPECT_DOUBLE_EQ(o.rect.left(), 1000);
        EXPECT_DOUBLE_EQ(o.rect.top(), 1000);
        EXPECT_NEAR(HandleBox(o).width(), 2 * box.width(), 12);
        // The top edge pulled down to half the height: the bottom stays.
        const QPoint top = HandlePixel(b.canvas, h, 1);
        const double bottom = HandleBox(o).bottom();
        // Moving the top handle down by height / 20 pixels removes half the box's height. That
        // brings the size back to about 12, with the bottom kept within 12 units.
        b.drag(top, top + QPoint(0, int(std::lround(HandleBox(o).height() / 20))),
               shift ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_NEAR(b.canvas.picture().at(h).fontSize, 12, 0.5);
        EXPECT_NEAR(HandleBox(b.canvas.picture().at(h)).bottom(), bottom, 12);
        EXPECT_EQ(b.canvas.undoStack().count(), 2);
        b.canvas.undoStack().undo();
        b.canvas.undoStack().undo();
        EXPECT_DOUBLE_EQ(b.canvas.picture().at(h).fontSize, 12);
        // A drag through the opposite side never mirrors or loses the text.
        const QPoint corner = HandlePixel(b.canvas, h, 4);
        // Handle 4 dragged 200 pixels up and left, 2000 units, crosses the opposite corner.
        b.drag(corner, corner - QPoint(200, 200));
        EXPECT_GT(b.canvas.picture().at(h).fontSize, 0);
        EXPECT_GE(b.canvas.picture().at(h).rect.width(), 0);
    }
}

TEST(CanvasViewTools, HandlesAreEightPixelsAtEveryZoomAndSurroundTheWholeText)
{
    for (const double zoom : {0.5, 1.0, 3.0}) {
        SCOPED_TRACE(zoom);
        ToolBench b(zoom);
        // Wide letters run past a box made for narrow ones.
        const Handle h = b.canvas.AddObject(10, 300, 300, 320, 320);
        b.canvas.setObjText(QStringLiteral("WWM mw"));
        b.canvas.setObjFontSize(10 / zoom);
        // 0x0000FF is red in the canvas's colour order, so the scan below finds the text's pixels
        // by colour.
        b.canvas.setObjTextColor(0x0000FF);
        b.canvas.setSelection({h});
        const QImage shot = b.view->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QRect ink;
        // Grows ink to the bounding box of every strongly red pixel in the grab, which is the
        // drawn text.
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                if (c.red() > 150 && c.green() < 120 && c.blue() < 120)
                    ink |= QRect(x, y, 1, 1);
            }
        ASSERT_FALSE(ink.isEmpty());
        const QVector<QPointF> handles = HandlePoints(b.canvas.picture().at(h));
        QRectF around;
        // Each handle point becomes a tiny rect so that QRectF's union keeps it in the bounds.
        for (const QPointF &p : handles)
            around |= QRectF(b.canvas.pictureToPixel(p), QSizeF(0.001, 0.001));
        EXPECT_LE(around.left(), ink.left() + 0.5);
        EXPECT_GE(around.right(), ink.right() - 0.5);
        EXPECT_LE(around.top(), ink.top() + 0.5);
        EXPECT_GE(around.bottom(), ink.bottom() - 0.5);
        // The top-left handle: a white square with a black edge eight pixels across.
        const QPoint c = b.canvas.pictureToPixel(handles[0]).toPoint();
        // The square's edges sit kHandlePixels / 2 before the centre. The pixels at offsets 0 and
        // 7 on each axis are black, and the one at (3,3) inside is white.
        const int left = int(std::round(b.canvas.pictureToPixel(handles[0]).x() - kHandlePixels / 2));
        const int top = int(std::round(b.canvas.pictureToPixel(handles[0]).y() - kHandlePixels / 2));
        EXPECT_EQ(shot.pixel(left, c.y()) & 0xFFFFFF, 0u);
        EXPECT_EQ(shot.pixel(left + 7, c.y()) & 0xFFFFFF, 0u);
        EXPECT_EQ(shot.pixel(c.x(), top) & 0xFFFFFF, 0u);
        EXPECT_EQ(shot.pixel(c.x(), top + 7) & 0xFFFFFF, 0u);
        EXPECT_EQ(shot.pixel(left + 3, top + 3) & 0xFFFFFF, 0xFFFFFFu);
    }
}

TEST(CanvasViewTools, TheCursorShowsTheResizeDirectionOverAHandle)
{
    // The box spans pixels 10..50 by 10..40, and the line runs level from pixel (100,100) to
    // (200,100).
    ToolBench b;
    const Handle box = b.canvas.AddObject(2, 100, 100, 500, 400);
    const Handle line = b.canvas.AddObject(1, 1000, 1000, 2000, 1000);
    b.canvas.setDrawTool(11);
    b.canvas.setSelection({box, line});
    // A move with no button held, as when the pointer hovers; returns the cursor the view chose.
    const auto hover = [&](QPoint at) {
        QMouseEvent e(QEvent::MouseMove, QPointF(at), b.view->mapToGlobal(QPointF(at)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(b.view.get(), &e);
        return b.view->cursor().shape();
    };
    // Handles 0 and 4 give the falling diagonal, 2 the rising one, 1 and 5 vertical, and 3
    // horizontal. A point a few pixels off handle 4 still counts as on it.
    const struct {
        QPoint at;
        Qt::CursorShape shape;
    } cases[] = {
        {HandlePixel(b.canvas, box, 0), Qt::SizeFDiagCursor},
        {HandlePixel(b.canvas, box, 1), Qt::SizeVerCursor},
        {HandlePixel(b.canvas, box, 2), Qt::SizeBDiagCursor},
        {HandlePixel(b.canvas, box, 3), Qt::SizeHorCursor},
        {HandlePixel(b.canvas, box, 4) + QPoint(2, -3), Qt::SizeFDiagCursor},
        {HandlePixel(b.canvas, line, 1), Qt::SizeHorCursor}, // a level line's end
        {QPoint(30, 25), Qt::ArrowCursor},                   // inside, away from the handles
        {HandlePixel(b.canvas, box, 5), Qt::SizeVerCursor},
        {QPoint(250, 250), Qt::ArrowCursor},
    };
    for (const auto &c : cases)
        EXPECT_EQ(hover(c.at), c.shape) << c.at.x() << "," << c.at.y();
    // A drag from inside still moves the object, not resizes it.
    b.drag({30, 25}, {40, 25});
    EXPECT_EQ(b.canvas.picture().at(box).rect, QRectF(200, 100, 400, 300));
}
