// A whole worksheet page of the world map printed into a PDF in memory, as
// the print job draws it (header, list, footer, the map layer by layer), and
// the print preview of the same worksheet.
#include "layout/map_frame.h"
#include "layout/word_list_layout.h"
#include "printing/fillable_pdf.h"
#include "printing/print_preview.h"
#include "printing/print_rendering.h"
#include "shell/batch_export.h"
#include "worksheet/views.h"
#include "worksheet/worksheet.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "worksheet/fill_palette.h"
#include "worksheet/map_key.h"

using namespace kartavel;

namespace {

// Fills every area of the map (a country, a state) with one of the five
// "Colour All" colours and puts a key on it, as a coloured-in worksheet has.
// Answers how many areas were filled.
int FillEveryArea(Worksheet &ws)
{
    canvas::Canvas &md = ws.mdMap;
    const canvas::Handle areas = md.picture().findLayer(QStringLiteral("Areas"));
    if (areas == canvas::kNoHandle)
        return 0;
    const std::vector<canvas::ColorRef> &colours = ColourAllColours();
    int n = 0;
    for (canvas::Handle h : md.picture().membersOf(areas)) {
        canvas::Object *o = md.pictureForEdit().findForEdit(h);
        if (o->type != canvas::ObjType::Area)
            continue;
        o->transparent = false;
        o->fillColor = colours[size_t(n++) % colours.size()];
    }
    md.pictureChanged();
    AddMapKey(md, md.group(), md.visiblePictureRect());
    return n;
}

// The world worksheet's page written to PDF with every country filled, in
// colour (0) or in black printing, where every colour is a pattern (1).
void BM_RenderPdfPage(benchmark::State &state)
{
    QString map = qEnvironmentVariable("KARTAVEL_BENCH_MAP");
    if (map.isEmpty())
        map = QCoreApplication::applicationDirPath() + QStringLiteral("/maps/WLMEWorld.mw0");
    if (!QFileInfo::exists(map)) {
        state.SkipWithError("no world map (build the maps or set KARTAVEL_BENCH_MAP)");
        return;
    }
    Worksheet &ws = NewWorksheetOfMap(map);
    const int filled = FillEveryArea(ws);
    AppSettingsData settings;
    settings.BWPrinting = state.range(0) == 1;
    state.SetLabel(filled > 0 ? QStringLiteral("%1 areas filled%2")
                                    .arg(filled)
                                    .arg(settings.BWPrinting ? QStringLiteral(", black printing") : QString())
                                    .toStdString()
                              : "the map has no areas: nothing filled");
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        pdf.setPageSize(QPageSize(QPageSize::Letter));
        pdf.setPageMargins(QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch);
        pdf.setResolution(1200);
        QPainter p(&pdf);
        SetPrintTransform(p, pdf.resolution(), ComputePrintOrigin(settings));
        PrintRoutines(p, ws, settings);
        p.end();
        state.counters["pdf_bytes"] = double(buffer.size());
    }
}
BENCHMARK(BM_RenderPdfPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Print Preview of the world worksheet, from opening to the first paint that
// shows both sheets (the dialog at the size the program opens it for a
// 1600 x 1000 main window).
void BM_PrintPreviewShown(benchmark::State &state)
{
    QString map = qEnvironmentVariable("KARTAVEL_BENCH_MAP");
    if (map.isEmpty())
        map = QCoreApplication::applicationDirPath() + QStringLiteral("/maps/WLMEWorld.mw0");
    if (!QFileInfo::exists(map)) {
        state.SkipWithError("no world map (build the maps or set KARTAVEL_BENCH_MAP)");
        return;
    }
    Worksheet &ws = NewWorksheetOfMap(map);
    for (auto _ : state) {
        frmPrintPreview dialog(ws);
        dialog.resize(1200, 800);
        dialog.show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(dialog.grab());
        if (dialog.pages().size() != 2)
            state.SkipWithError("the preview drew no sheets");
    }
}
BENCHMARK(BM_PrintPreviewShown)->Unit(benchmark::kMillisecond);

// "Export as Fillable PDF..." of the world worksheet with twenty answer
// lines: the page drawn to PDF, the form added by qpdf, the file written
// through its temporary file and renamed into place.
void BM_ExportFillablePdf(benchmark::State &state)
{
    QString map = qEnvironmentVariable("KARTAVEL_BENCH_MAP");
    if (map.isEmpty())
        map = QCoreApplication::applicationDirPath() + QStringLiteral("/maps/WLMEWorld.mw0");
    if (!QFileInfo::exists(map)) {
        state.SkipWithError("no world map (build the maps or set KARTAVEL_BENCH_MAP)");
        return;
    }
    Worksheet &ws = NewWorksheetOfMap(map);
    ws.mintPlaceNameCount = 20;
    for (int k = 1; k <= 20; ++k)
        ws.lblWordList(k).setCaption(QStringLiteral("Capital %1").arg(k));
    ws.optPlaceNamesList = kShowNumbers;
    WordListLayout(ws);
    AdjustLayout(ws);
    const AppSettingsData settings;
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("capitals.pdf"));
    for (auto _ : state) {
        const Error e = ExportFillableWorksheetPdf(ws, out, settings);
        if (e.number) {
            state.SkipWithError(e.description.toStdString().c_str());
            break;
        }
    }
    state.counters["pdf_bytes"] = double(QFileInfo(out).size());
}
BENCHMARK(BM_ExportFillablePdf)->Unit(benchmark::kMillisecond);

} // namespace
