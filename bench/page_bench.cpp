// One step of a page-zoom change in the worksheet window: the whole page,
// header, footer and the map in its largest frame, painted afresh at the
// next zoom (the window repaints exactly this after a Ctrl+wheel notch).
#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include "bench_map.h"
#include "canvas/picture.h"
#include "layout/map_frame.h"
#include "layout/page_painter.h"
#include "layout/worksheet_setup.h"
#include "settings/settings_store.h"
#include "worksheet/worksheet.h"
#include "worksheet/worksheet_globals.h"

using namespace kartavel;

namespace {

Worksheet &BenchWorksheet()
{
    static Worksheet *made = [] {
        SetSettingsRoot(QStringLiteral("Software\\Tessaly\\Kartavel 2 Bench"));
        Worksheet &ws = CreateWorksheet();
        BeginWorksheetLoad(ws);
        ws.mbytOrientation = kPortrait;
        SetupForm(ws);
        ws.LoadWordListControls();
        SetupWorksheet(ws);
        ws.lblNumber(1).top = ws.linFooter.y1;
        AdjustLayout(ws);
        const QString library =
            QCoreApplication::applicationDirPath() + QStringLiteral("/maps/WLMEWorld.mw0");
        if (QFileInfo::exists(library))
            ws.mdMap.setPicture(canvas::LoadPictureFile(library));
        MaxFrameSize(ws);
        ws.mdMap.setPicFit(2);
        ws.mdMap.setPicFit(0);
        ws.mdMap.picture().index();
        ActivateWorksheet(ws);
        return &ws;
    }();
    return *made;
}

void BM_PageZoomStep(benchmark::State &state)
{
    Worksheet &ws = BenchWorksheet();
    // Between the zoom steps around "Fit Page" on a 1600 x 1000 screen.
    const double zooms[] = {1.5, 1.75};
    const double screen = 96.0 / 1440.0;
    int i = 0;
    for (auto _ : state) {
        const double k = screen * zooms[i++ % 2];
        QImage image(int(ws.picWorksheet.width * k) + 1, int(ws.picWorksheet.height * k) + 1,
                     QImage::Format_ARGB32_Premultiplied);
        QPainter p(&image);
        p.scale(k, k);
        PaintPage(p, ws);
    }
    state.counters["map_loaded"] = ws.mdMap.picture().objectCount() > 0 ? 1 : 0;
}
BENCHMARK(BM_PageZoomStep)->Unit(benchmark::kMillisecond);

} // namespace
