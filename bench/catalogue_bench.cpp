// The catalogue's search over the whole library, run at every key the teacher
// types into the search box: it must answer well inside a frame.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "shell/map_selection.h"

using namespace kartavel;

namespace {

void BM_CatalogueSearch(benchmark::State &state)
{
    // The search as the dialog builds it from its maps folder and the index
    // beside it, made once. Only the plain search outlives this call: a
    // static dialog was destroyed after the application, and crashed the exit.
    static const CatalogueSearch search = [] {
        const frmMapSelection dialog(QCoreApplication::applicationDirPath());
        return dialog.search();
    }();
    if (search.entries().size() < 150) {
        state.SkipWithError("The map library is not built beside the benchmarks.");
        return;
    }
    // Each key of a few words as typed; one iteration is one key.
    QStringList keys;
    for (const QString &word : {QStringLiteral("texas"), QStringLiteral("france"), QStringLiteral("ohio"),
                                QStringLiteral("south america"), QStringLiteral("sao"), QStringLiteral("e")})
        for (qsizetype n = 1; n <= word.size(); ++n)
            keys << word.left(n);
    qsizetype next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(search.Search(keys[next]));
        next = (next + 1) % keys.size();
    }
    state.counters["maps"] = double(search.entries().size());
}
BENCHMARK(BM_CatalogueSearch)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
