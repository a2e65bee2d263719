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

using namespace kartavel;

namespace {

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
    const AppSettingsData settings;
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
BENCHMARK(BM_RenderPdfPage)->Unit(benchmark::kMillisecond);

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
