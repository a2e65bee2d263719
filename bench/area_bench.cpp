// Colour-in maps: the click that finds the country under the pointer, and
// the repaint of a screen-sized frame with every country filled.
//
// Both run on the library's Mercator world map (maps/ beside the benchmark,
// or the file KARTAVEL_BENCH_AREA_MAP names) when it holds areas; otherwise
// on a generated world of 250 areas with about 200,000 vertices (some with
// islands and holes). The label says which.
#include "canvas/canvas.h"
#include "canvas/picture.h"
#include "canvas/renderer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

using namespace kartavel::canvas;

namespace {

// Blobs on a 25 x 10 grid over a 5000 x 3500 picture, each a wobbly ring of
// about 790 vertices filling most of its cell; every fifth has an island,
// every seventh a lake.
Picture GeneratedWorld()
{
    Picture pic;
    pic.setSize(QSizeF(5000, 3500));
    const Handle background = pic.addLayer(QStringLiteral("Background"));
    Style sea;
    sea.filled = true;
    sea.fillColor = 0xFFF0E0;
    pic.addRectangle(background, QRectF(0, 0, 5000, 3500), sea);
    const Handle layer = pic.addLayer(QStringLiteral("Areas"));
    QRandomGenerator rng(20261213);
    const auto blob = [&](QPointF c, double rx, double ry, int n) {
        QVector<QPointF> ring;
        ring.reserve(n);
        double wobble = 0;
        for (int i = 0; i < n; ++i) {
            const double a = 2 * M_PI * i / n;
            wobble = std::clamp(wobble + rng.bounded(0.04) - 0.02, -0.12, 0.12);
            ring.push_back(c + QPointF(std::cos(a) * rx * (1 + wobble), std::sin(a) * ry * (1 + wobble)));
        }
        return ring;
    };
    int k = 0;
    for (int row = 0; row < 10; ++row)
        for (int col = 0; col < 25; ++col, ++k) {
            const QPointF c(100 + col * 200, 175 + row * 350);
            QVector<QVector<QPointF>> rings{blob(c, 88, 155, 780)};
            if (k % 5 == 0)
                rings.push_back(blob(c + QPointF(70, 150), 12, 12, 40));
            if (k % 7 == 0)
                rings.push_back(blob(c, 20, 30, 60));
            const Handle h = pic.addArea(layer, rings);
            pic.findForEdit(h)->setTag(QStringLiteral("Area"), QStringLiteral("A%1").arg(k));
        }
    const Handle coast = pic.addLayer(QStringLiteral("Coastlines"));
    pic.addRectangle(coast, QRectF(0, 0, 5000, 3500));
    return pic;
}

bool HasAreas(const Picture &p)
{
    return std::any_of(p.objects().begin(), p.objects().end(),
                       [](const Object &o) { return o.type == ObjType::Area; });
}

struct World {
    Picture picture;
    std::string label;
    World()
    {
        QString path = qEnvironmentVariable("KARTAVEL_BENCH_AREA_MAP");
        if (path.isEmpty())
            path = QCoreApplication::applicationDirPath() + QStringLiteral("/maps/WLMEWorld.mw0");
        if (QFileInfo::exists(path)) {
            Picture p = LoadPictureFile(path);
            if (HasAreas(p)) {
                picture = std::move(p);
                label = "map " + QFileInfo(path).fileName().toStdString();
            }
        }
        if (label.empty()) {
            picture = GeneratedWorld();
            label = "generated world (the map has no areas)";
        }
        int areas = 0;
        qint64 vertices = 0;
        for (const Object &o : picture.objects())
            if (o.type == ObjType::Area) {
                ++areas;
                vertices += o.points.size();
            }
        label += ", " + std::to_string(areas) + " areas, " + std::to_string(vertices) + " vertices";
    }
};

World &Shared()
{
    static World w;
    return w;
}

// One click at a time over the whole map, the index built beforehand as in
// the program (it is built on the first repaint).
void BM_HitTestArea(benchmark::State &state)
{
    World &w = Shared();
    const Picture &p = w.picture;
    p.index();
    QRandomGenerator rng(7);
    std::vector<QPointF> clicks(4096);
    for (QPointF &c : clicks)
        c = QPointF(rng.bounded(p.size().width()), rng.bounded(p.size().height()));
    size_t i = 0;
    int found = 0;
    for (auto _ : state) {
        const Handle h = p.areaAt(clicks[i++ % clicks.size()]);
        found += h != kNoHandle;
        benchmark::DoNotOptimize(h);
    }
    state.counters["hit_share"] = double(found) / double(std::max<size_t>(i, 1));
    state.SetLabel(w.label);
}
BENCHMARK(BM_HitTestArea)->Unit(benchmark::kMicrosecond);

// The whole map in a 1000 x 700 pixel frame, every area filled: Arg 0 in
// plain colours, Arg 1 each in one of the patterns.
void BM_RepaintFrameAllFilled(benchmark::State &state)
{
    World &w = Shared();
    Picture picture = w.picture;
    int k = 0;
    for (const Object &o : w.picture.objects())
        if (o.type == ObjType::Area) {
            Object *e = picture.findForEdit(o.handle);
            e->transparent = false;
            e->fillColor = ColorRef(0x3050A0 + 0x2B1D0F * (k % 9)) & 0xFFFFFF;
            e->fillPattern = state.range(0) ? quint8(1 + k % (kFillPatternCount - 1)) : 0;
            ++k;
        }
    Canvas canvas;
    canvas.setPicture(picture);
    // 15 twips a pixel, as the canvas shows a frame at 100 %.
    canvas.setWidth(15000);
    canvas.setHeight(10500);
    canvas.setPicFit(2);
    QImage image(1000, 700, QImage::Format_ARGB32_Premultiplied);
    canvas.picture().index();
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter p(&image);
        canvas.renderView(p, QRectF(image.rect()));
    }
    state.SetLabel(w.label);
}
BENCHMARK(BM_RepaintFrameAllFilled)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// For comparison: the filled areas alone drawn one by one, as on paper and in
// PDF, without the raster the screen keeps (Arg as above).
void BM_DrawFilledAreasDirectly(benchmark::State &state)
{
    World &w = Shared();
    Picture picture = w.picture;
    int k = 0;
    Handle layer = kNoHandle;
    for (const Object &o : w.picture.objects())
        if (o.type == ObjType::Area) {
            Object *e = picture.findForEdit(o.handle);
            e->transparent = false;
            e->fillColor = ColorRef(0x3050A0 + 0x2B1D0F * (k % 9)) & 0xFFFFFF;
            e->fillPattern = state.range(0) ? quint8(1 + k % (kFillPatternCount - 1)) : 0;
            layer = o.parent;
            ++k;
        }
    QImage image(1000, 700, QImage::Format_ARGB32_Premultiplied);
    const QRectF all(QPointF(0, 0), picture.size());
    const double s = std::min(1000 / all.width(), 700 / all.height());
    picture.index();
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter p(&image);
        RenderPicture(p, picture, all, QRectF(0, 0, all.width() * s, all.height() * s), layer);
    }
    state.SetLabel(w.label);
}
BENCHMARK(BM_DrawFilledAreasDirectly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
