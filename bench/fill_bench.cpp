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

#include <array>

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
