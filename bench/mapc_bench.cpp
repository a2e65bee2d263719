// The map compiler's speed: one whole map from the database to picture units.
#include <benchmark/benchmark.h>

#include "compiler.h"
#include "writer.h"

#include <stdexcept>

namespace {

// Reads the manifest once into a static on the first call, then returns a reference into that
// vector, so the entry outlives the call; a file name not in the manifest throws instead of
// answering.
const mapc::ManifestEntry &Entry(const std::string &file)
{
    static const std::vector<mapc::ManifestEntry> maps = mapc::ReadManifest(MAPC_MANIFEST);
    for (const mapc::ManifestEntry &mapEntry : maps)
        if (mapEntry.FileName() == file)
            return mapEntry;
    throw std::runtime_error("no map " + file);
}

// The compiler is built once, outside the timed loop, so each iteration measures only Compile over
// the whole map; the points counter keeps the count from the last iteration.
void BM_CompileMap(benchmark::State &state, const char *file)
{
    mapc::Gshhg source;
    const mapc::MapCompiler compiler(Entry(file));
    std::size_t points = 0;
    for (auto _ : state) {
        const mapc::CompiledMap map = compiler.Compile(source);
        points = map.PointCount();
        benchmark::DoNotOptimize(points);
    }
    state.counters["points"] = double(points);
}

void BM_BuildPicture(benchmark::State &state)
{
    mapc::Gshhg source;
    // The map is compiled once, untimed, so the loop times BuildPicture alone.
    const mapc::CompiledMap map = mapc::MapCompiler(Entry("WLROWorld.mw0")).Compile(source);
    for (auto _ : state)
        benchmark::DoNotOptimize(mapc::BuildPicture(map).objectCount());
}

} // namespace

// Each capture names the case and passes the map's file name through to Entry.
BENCHMARK_CAPTURE(BM_CompileMap, world_robinson, "WLROWorld.mw0")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CompileMap, northern_hemisphere, "WLAZNorthern Hemisphere.mw0")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CompileMap, british_isles, "EUCOBritish Isles.mw0")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildPicture)->Unit(benchmark::kMillisecond);
