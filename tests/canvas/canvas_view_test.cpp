// The canvas widget: it follows the canvas's place on the page, pans with the
// right mouse button, picks only shown objects and reports keys.
#include <gtest/gtest.h>

#include "canvas/canvas_view.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPixmap>

using namespace kartavel::canvas;

namespace {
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
    red.lineColor = 0x0000FF;
    red.fillColor = 0x0000FF;
    red.filled = true;
    p.addRectangle(kNoHandle, QRectF(0, 0, 1500, 3000), red);
    canvas.setPicture(p);
    QWidget page;
    CanvasView view(&canvas, &page);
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
    EXPECT_EQ(shot.pixel(10, 50) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(shot.pixel(190, 50) & 0xFFFFFF, 0xFFFFFFu);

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
    EXPECT_DOUBLE_EQ(clicks[0].x(), 10 * tpp);

    Mouse(view, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(90, 90)); // empty: nothing stays selected
    EXPECT_FALSE(canvas.picture().at(box).selected);

    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(&view, &del);
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(&view, &left);
    EXPECT_EQ(keys, (std::vector<int>{46, 37}));
}
