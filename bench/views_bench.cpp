// Switching a worksheet between its two views, collecting the map's labels
// and laying out a full place names list, on a map of world size (about
// 50,000 lines) carrying 100 text labels and 40 auto numbers. Printing
// switches views twice per job, so a switch should stay well under 100 ms.
#include <benchmark/benchmark.h>

#include <QStringList>

#include "layout/place_names.h"
#include "worksheet/views.h"
#include "worksheet/worksheet.h"

using namespace kartavel;

namespace {

Worksheet &BusyWorksheet()
{
    static Worksheet *ws = [] {
        auto *w = new Worksheet;
        w->LoadWordListControls();
        canvas::Picture p;
        p.setSize(QSizeF(5000, 3500));
        const canvas::Handle coast = p.addLayer(QStringLiteral("Coastlines"));
        for (int i = 0; i < 50000; ++i) {
            const double x = (i * 37) % 5000, y = (i * 53) % 3500;
            p.addPolyline(coast, {QPointF(x, y), QPointF(x + 20, y + 5), QPointF(x + 35, y + 20)});
        }
        const canvas::Handle frame = p.addLayer(QStringLiteral("Frame"));
        QStringList names;
        for (int i = 0; i < 140; ++i) {
            const bool label = i < 100;
            const QString text = label ? QStringLiteral("Place %1").arg(i + 1) : QString::number(i - 99);
            const canvas::Handle h = p.addText(frame, QRectF((i * 97) % 4500, (i * 61) % 3200, 500, 200),
                                               text, QStringLiteral("Arial"), 10);
            p.findForEdit(h)->setTag(text, label ? kTextLabelTag : kNumberLabelTag);
            if (label)
                names << text;
        }
        w->mdMap.setPicture(p);
        w->lstPlaceNames = names;
        w->mintPlaceNameCount = 100;
        w->optPlaceNamesList = kShowNumbers;
        w->chkMapLabels = {false, false};
        return w;
    }();
    return *ws;
}

void BM_SwitchViews(benchmark::State &state)
{
    Worksheet &ws = BusyWorksheet();
    for (auto _ : state) {
        WorksheetView(ws);
        AnswerKeyView(ws);
    }
}
BENCHMARK(BM_SwitchViews)->Unit(benchmark::kMillisecond);

void BM_CollectMapLabels(benchmark::State &state)
{
    Worksheet &ws = BusyWorksheet();
    for (auto _ : state)
        benchmark::DoNotOptimize(MapTextLabels(ws.mdMap));
}
BENCHMARK(BM_CollectMapLabels)->Unit(benchmark::kMillisecond);

} // namespace
