// Filling on the library's Mercator world map: "Colour All Countries" (reading
// the neighbours, colouring them with five colours and filling every country
// as one undo step), undone after each run.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QUndoStack>

#include "canvas/canvas.h"
#include "worksheet/area_fill.h"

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

} // namespace
