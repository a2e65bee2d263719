// "Add Place" on the library's Mercator world map: the search run at every
// key the teacher types (it should answer well inside a frame, 16 ms), and
// "Label All Countries" (choosing room for every country and marking them as
// one undo step), undone after each run.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QUndoStack>

#include "shell/add_place_dialog.h"
#include "worksheet/gazetteer.h"
#include "worksheet/place_marking.h"
#include "worksheet/worksheet.h"

using namespace kartavel;

namespace {

const QString &WorldMap()
{
    // Built once; both the gazetteer lookup and LoadPicture use this same path.
    static const QString path =
        QCoreApplication::applicationDirPath() + QStringLiteral("/maps/WLMEWorld.mw0");
    return path;
}

const std::vector<GazetteerPlace> *WorldPlaces(benchmark::State &state)
{
    // Loaded once for every benchmark in this file; a missing gazetteer file leaves the vector
    // empty rather than failing.
    static const std::vector<GazetteerPlace> places = [] {
        const QString path = GazetteerPathForMap(WorldMap());
        return QFileInfo::exists(path) ? LoadGazetteer(path) : std::vector<GazetteerPlace>{};
    }();
    // An empty list makes every caller skip with this error; callers must return on the null
    // answer before touching the places.
    if (places.empty()) {
        state.SkipWithError("The library's world map and its gazetteer are not built.");
        return nullptr;
    }
    return &places;
}

void BM_SearchGazetteer(benchmark::State &state)
{
    const std::vector<GazetteerPlace> *places = WorldPlaces(state);
    if (!places)
        return;
    const QStringList typed = {QStringLiteral("s"), QStringLiteral("sa"), QStringLiteral("sao"),
                               QStringLiteral("sao p")};
    // Each timed iteration runs all four searches, one per keystroke of the growing query, so the
    // iteration time covers four answers.
    for (auto _ : state)
        for (const QString &q : typed)
            benchmark::DoNotOptimize(SearchGazetteer(*places, q));
    state.counters["places"] = double(places->size());
    state.counters["searches"] = double(typed.size());
}
BENCHMARK(BM_SearchGazetteer)->Unit(benchmark::kMillisecond);

void BM_LabelAllCountries(benchmark::State &state)
{
    const std::vector<GazetteerPlace> *places = WorldPlaces(state);
    if (!places)
        return;
    Worksheet ws;
    canvas::Canvas &md = ws.mdMap;
    md.LoadPicture(WorldMap());
    // Frame and picture are both set to the map's original size, so room for labels is chosen at
    // the map's own scale.
    md.setWidth(md.OrigWidth());
    md.setHeight(md.OrigHeight());
    md.setPicXSize(md.OrigWidth());
    md.setPicYSize(md.OrigHeight());
    PlaceMarkStyle style;
    style.fontName = QStringLiteral("Liberation Sans");
    style.fontSize = 6;
    int marked = 0;
    for (auto _ : state) {
        std::vector<GazetteerPlace> chosen;
        std::vector<int> all;
        // Each label's index points into places; the copy takes the chosen spot c.at as its
        // position, and all lists every index from 0 to n-1 so that every chosen country is added.
        for (const CountryLabel &c : CountriesToLabel(ws, *places, PlaceMarkKind::TextLabel, style)) {
            chosen.push_back((*places)[size_t(c.index)]);
            chosen.back().position = c.at;
            all.push_back(int(all.size()));
        }
        marked = int(AddPlaces(ws, chosen, all, PlaceMarkKind::TextLabel, style, false,
                               QStringLiteral("Label All Countries"))
                         .size());
        // Undoing the last step on the map's stack, untimed, returns the map to its unmarked
        // state, so each iteration labels the same map.
        state.PauseTiming();
        md.undoStack().undo();
        state.ResumeTiming();
    }
    state.counters["countries"] = marked;
}
BENCHMARK(BM_LabelAllCountries)->Unit(benchmark::kMillisecond);

} // namespace
