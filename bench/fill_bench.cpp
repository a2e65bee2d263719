// Filling on the library's Mercator world map: "Colour All Countries" (reading
// the neighbours, colouring them with five colours and filling every country
// as one undo step), undone after each run.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QUndoStack>

#include "canvas/canvas.h"
#include "worksheet/area_fill.h"
#include "worksheet/map_colouring.h"
#include "worksheet/map_key.h"
#include "worksheet/worksheet.h"

#include <array>
#include <cmath>

using namespace kartavel;

namespace {

void BM_ColourAllCountries(benchmark::State &state)
{
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/maps/WLMEWorld.mw0");
    if (!QFileInfo::exists(path)) {
        state.SkipWithError("The library's world map is not built.");
        return;
    }
    canvas::Canvas md;
    md.LoadPicture(path);
    if (AreasOfKind(md.picture(), kAreaKindCountry).isEmpty()) {
        state.SkipWithError("The world map has no countries to fill.");
        return;
    }
    ColourAllResult result;
    for (auto _ : state) {
        result = ColourAll(md, kAreaKindCountry);
        state.PauseTiming();
        md.undoStack().undo();
        state.ResumeTiming();
    }
    state.counters["countries"] = result.areas;
    state.counters["clashes"] = result.clashes;
}
BENCHMARK(BM_ColourAllCountries)->Unit(benchmark::kMillisecond);

// The colouring alone on hostile adjacencies: 0 a plane map of 100,000
// areas (a triangulation grown one area inside a triangle at a time; it ran
// out of stack after about 21 s), 1 2,000 areas that all touch (no five
// colours serve them; 19 s before, as every step scanned every area).
void BM_ColourMapHostile(benchmark::State &state)
{
    std::vector<std::vector<int>> g;
    if (state.range(0) == 0) {
        const int n = 100000;
        g.resize(size_t(n));
        std::vector<std::array<int, 3>> faces = {{0, 1, 2}};
        g[0] = {1}, g[1] = {2}, g[2] = {0};
        quint32 seed = 17;
        for (int v = 3; v < n; ++v) {
            seed = seed * 1664525u + 1013904223u;
            const size_t f = seed % faces.size();
            const auto [a, b, c] = faces[f];
            g[size_t(v)] = {a, b, c};
            faces[f] = {a, b, v};
            faces.push_back({b, c, v});
            faces.push_back({a, c, v});
        }
    } else {
        g.resize(2000);
        for (int i = 0; i < 2000; ++i)
            for (int j = 0; j < i; ++j)
                g[size_t(i)].push_back(j);
    }
    MapColouring m;
    for (auto _ : state)
        m = ColourMap(g, 5);
    state.counters["areas"] = double(g.size());
    state.counters["clashes"] = m.clashes;
}
BENCHMARK(BM_ColourMapHostile)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

} // namespace

// "Colour All Countries" on a grid of countries that each had a fill of its
// own, with a map key listing them all: the key drops almost every row
// inside the same step. 3,000 rows took 2.2 s and 455 MB, 10,000 rows 30 s
// and 3.4 GB, as each dropped row was deleted and stashed on its own.
void BM_ColourAllWithLargeKey(benchmark::State &state)
{
    const int n = int(state.range(0));
    const int side = int(std::ceil(std::sqrt(double(n))));
    canvas::Picture p;
    p.setSize(QSizeF(side * 100.0, side * 100.0));
    p.addLayer(QStringLiteral("Background"));
    const canvas::Handle areas = p.addLayer(QStringLiteral("Areas"));
    const auto code = [](int i) { return QStringLiteral("C%1").arg(i); };
    for (int i = 0; i < n; ++i) {
        const int x = i % side, y = i / side;
        canvas::Style s;
        s.filled = true;
        s.fillColor = canvas::ColorRef(0x010101 * (i % 200) + i);
        const canvas::Handle h =
            p.addArea(areas, {{QPointF(x * 100, y * 100), QPointF(x * 100 + 100, y * 100),
                               QPointF(x * 100 + 100, y * 100 + 100), QPointF(x * 100, y * 100 + 100)}},
                      s);
        canvas::Object *o = p.findForEdit(h);
        o->transparent = false;
        o->setTag(QStringLiteral("Area"), code(i));
        o->setTag(QStringLiteral("AreaKind"), kAreaKindCountry);
        QStringList touches;
        if (x > 0)
            touches << code(i - 1);
        if (x + 1 < side && i + 1 < n)
            touches << code(i + 1);
        if (y > 0)
            touches << code(i - side);
        if (i + side < n)
            touches << code(i + side);
        o->setTag(QStringLiteral("Touches"), touches.join(QLatin1Char(' ')));
    }
    const canvas::Handle frame = p.addLayer(QStringLiteral("Frame"));
    Worksheet ws;
    ws.mdMap.setPicture(p);
    AddMapKey(ws.mdMap, frame, QRectF(QPointF(0, 0), p.size()));
    const canvas::Handle key = FindMapKey(ws.mdMap.picture());
    state.counters["rows before"] = double(MapKeyRows(ws.mdMap.picture(), key).size());
    for (auto _ : state) {
        ColourAll(ws.mdMap, kAreaKindCountry);
        state.PauseTiming();
        state.counters["rows after"] = double(MapKeyRows(ws.mdMap.picture(), key).size());
        ws.mdMap.undoStack().undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ColourAllWithLargeKey)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
