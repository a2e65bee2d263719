// The rasters the screen keeps of the map's areas and line layers: a repaint
// after a pan of any size, or after an edit of one object, shows exactly what
// a repaint from scratch shows.
#include <gtest/gtest.h>

#include "canvas/renderer.h"
#include "image_comparison.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <functional>
#include <string>

using namespace kartavel;
using namespace kartavel::canvas;

namespace {

// A ring round (cx, cy), wavy enough to have many short edges, as a coast has.
QVector<QPointF> Coast(double cx, double cy, double r, int n)
{
    QVector<QPointF> out;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        const double rr = r * (1 + 0.15 * std::sin(a * 7) + 0.05 * std::cos(a * 23));
        out.push_back(QPointF(cx + rr * std::cos(a), cy + rr * std::sin(a)));
    }
    return out;
}

struct World {
    Picture picture;
    QVector<Handle> countries, coasts, rivers;
    Handle shape = kNoHandle;
};

// A world map as the library's are layered: the sea, 48 countries (every
// third patterned, some left unfilled), their coastlines, dashed rivers, a
// graticule, and in the frame layer a label between two drawn shapes, on a
// 12000 x 8000 picture.
World MakeWorld()
{
    World w;
    Picture &p = w.picture;
    p.setSize(QSizeF(12000, 8000));
    Style sea;
    sea.filled = true;
    sea.fillColor = 0xF0E0C0;
    p.addRectangle(p.addLayer(QStringLiteral("Background")), QRectF(0, 0, 12000, 8000), sea);
    const Handle areas = p.addLayer(QStringLiteral("Areas"));
    const Handle coastLayer = p.addLayer(QStringLiteral("Coastlines"));
    const Handle riverLayer = p.addLayer(QStringLiteral("Rivers"));
    const Handle grid = p.addLayer(QStringLiteral("Latitude and Longitude"));
    Style coast;
    coast.lineWidth = 0.25;
    Style river;
    river.lineColor = 0xC06000;
    river.lineStyle = 1;
    Style line;
    line.lineColor = 0x808080;
    line.lineWidth = 0.1;
    for (int k = 0; k < 48; ++k) {
        const double cx = 750 + (k % 8) * 1500, cy = 700 + (k / 8) * 1300;
        const QVector<QPointF> ring = Coast(cx, cy, 520, 180);
        Style fill;
        fill.filled = k % 5 != 4;
        fill.fillColor = ColorRef(0x3050A0 + 0x2B1D0F * (k % 9)) & 0xFFFFFF;
        fill.fillPattern = k % 3 == 0 ? quint8(1 + k % (kFillPatternCount - 1)) : 0;
        w.countries << p.addArea(areas, {ring}, fill);
        QVector<QPointF> closed = ring;
        closed << ring.front();
        w.coasts << p.addPolyline(coastLayer, closed, coast);
        w.rivers << p.addPolyline(
            riverLayer, {QPointF(cx - 300, cy - 200), QPointF(cx, cy + 50), QPointF(cx + 250, cy + 300)},
            river);
    }
    for (int x = 0; x <= 12000; x += 1000)
        p.addPolyline(grid, {QPointF(x, 0), QPointF(x, 8000)}, line);
    for (int y = 0; y <= 8000; y += 1000)
        p.addPolyline(grid, {QPointF(0, y), QPointF(12000, y)}, line);
    const Handle frame = p.addLayer(QStringLiteral("Frame"));
    Style pen;
    pen.lineWidth = 0.6;
    p.addEllipse(frame, QRectF(5000, 3000, 600, 400), pen);
    p.addText(frame, QRectF(5200, 3500, 1200, 300), QStringLiteral("Atlantis"),
              QStringLiteral("Liberation Sans"), 12);
    w.shape = p.addRectangle(frame, QRectF(6000, 4200, 500, 300), pen);
    return w;
}

constexpr int kWidth = 400, kHeight = 300;
constexpr int kShading = 64;
constexpr double kUnitsPerPixel = 4; // the whole picture is 3000 x 2000 pixels

// The view with its top-left corner at `at` (pixels of the whole picture).
QImage View(const Picture &p, QPoint at)
{
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter painter(&img);
    const QRectF clip(at.x() * kUnitsPerPixel, at.y() * kUnitsPerPixel, kWidth * kUnitsPerPixel,
                      kHeight * kUnitsPerPixel);
    RenderPicture(painter, p, clip, QRectF(0, 0, kWidth, kHeight));
    return img;
}

// The same view of a copy of the picture with an index (and rasters) of its own.
QImage FromScratch(const Picture &p, QPoint at)
{
    Picture fresh = p;
    fresh.boundsChanged();
    return View(fresh, at);
}

// Smoothing may shade a pixel of a line a few levels differently where a
// raster ends (Qt cuts lines at the edge of what it draws on); a line or a
// fill missing, added or misplaced moves pixels by far more.
testing::AssertionResult Same(const QImage &kept, const QImage &scratch)
{
    const test::ImageDifference d = test::CompareImages(kept, scratch, test::ImageTolerance{kShading});
    if (d.sameSize && d.pixels == 0)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << d.pixels << " pixels differ from a repaint from scratch";
}

} // namespace

// Pans of every size, in every direction: smaller than a pixel's worth of
// the margin kept around the view, as large as it, and larger than the view.
TEST(LayerCache, ARepaintAfterAnyPanEqualsARepaintFromScratch)
{
    const World w = MakeWorld();
    QPoint at(1300, 850);
    const QImage start = View(w.picture, at);
    ASSERT_TRUE(Same(start, FromScratch(w.picture, at)));
    ASSERT_EQ(View(w.picture, at), start); // the second repaint comes from the raster
    const QPoint directions[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}, {1, -1}};
    for (int size : {1, 7, 60, 199, 200, 201, 299, 450, 1100}) {
        for (QPoint d : directions) {
            QPoint next = at + d * size;
            // Back the other way at the edge of the picture.
            if (next.x() < 0 || next.x() > 3000 - kWidth)
                next.setX(at.x() - d.x() * size);
            if (next.y() < 0 || next.y() > 2000 - kHeight)
                next.setY(at.y() - d.y() * size);
            at = next;
            SCOPED_TRACE(testing::Message() << "pan " << size << " to " << at.x() << ", " << at.y());
            ASSERT_TRUE(Same(View(w.picture, at), FromScratch(w.picture, at)));
        }
    }
}

// Edits of one object mend the raster where the object was and is: a fill,
// a cleared fill, a coast's colour, a hidden river, a moved shape, each after
// a pan and seen from another pan.
TEST(LayerCache, ARepaintAfterAnEditEqualsARepaintFromScratch)
{
    World w = MakeWorld();
    Picture &p = w.picture;
    const auto small = [&](Handle h, const std::function<void(Object &)> &change) {
        change(*p.findForSmallEdit(h));
        p.edited(h);
    };
    struct Edit {
        const char *what;
        std::function<void()> change;
    };
    const Edit edits[] = {
        {"fill a country",
         [&] {
             small(w.countries[12], [](Object &o) {
                 o.transparent = false;
                 o.fillColor = 0x00C0FF;
             });
         }},
        {"pattern on an unfilled country",
         [&] {
             small(w.countries[14], [](Object &o) {
                 o.transparent = false;
                 o.fillPattern = quint8(FillPattern::Dots);
             });
         }},
        {"clear a fill", [&] { small(w.countries[11], [](Object &o) { o.transparent = true; }); }},
        {"colour and widen a coast",
         [&] {
             small(w.coasts[12], [](Object &o) {
                 o.lineColor = 0x0000FF;
                 o.lineWidth = 1.5;
             });
         }},
        {"hide a river", [&] { small(w.rivers[13], [](Object &o) { o.visible = false; }); }},
        {"move a shape", [&] { p.move(w.shape, QPointF(-700, 260)); }},
    };
    QPoint at(1000, 560);
    View(p, at);
    for (const Edit &e : edits) {
        SCOPED_TRACE(e.what);
        at += QPoint(37, 11);
        View(p, at);
        e.change();
        EXPECT_TRUE(Same(View(p, at), FromScratch(p, at)));
        const QPoint beside = at + QPoint(-260, 90);
        EXPECT_TRUE(Same(View(p, beside), FromScratch(p, beside)));
    }
}
