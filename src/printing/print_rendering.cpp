/*
 * Turns a worksheet into printed pages: the same drawing, PrintRoutines through PaintPage, goes to
 * a QPrinter in PrintData and to white QImages in RenderPrintedPages. Both take the origin from
 * the settings, switch the worksheet into the worksheet or answer-key view for each page, set the
 * painter to twips with SetPrintTransform, and at the end put back the view whose caption was
 * showing. The map is exported from the canvas layer by layer in PrintedLayers order, clipped to
 * what its frame shows. Each piece of work runs as a numbered ErrorScope step.
 */
#include "printing/print_rendering.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

#include <cmath>

#include "canvas/canvas.h"
#include "layout/page_painter.h"
#include "printing/printer.h"
#include "util/error_reporting.h"
#include "worksheet/map_layers.h"
#include "worksheet/map_key.h"
#include "worksheet/views.h"
#include "worksheet/worksheet.h"

namespace kartavel {

namespace {
const QString kModule = QStringLiteral("modPrinting");
} // namespace

PrintOrigin ComputePrintOrigin(const AppSettingsData &s)
{
    // When MarginAdjustment is set, the stored offsets are ignored; otherwise LMargin 30 and
    // TMargin -15 give the origin (210, -15).
    if (s.MarginAdjustment)
        return {180, 0};
    return {180.0 + s.LMargin, double(s.TMargin)};
}

const QStringList &PrintedLayers()
{
    // The fillable areas first: under every line, as on the screen.
    static const QStringList layers{kLayerAreas,    kLayerCoastlines, kLayerRivers, kLayerInternational,
                                    kLayerNational, kLayerLatLong,    kLayerFrame};
    return layers;
}

void PrintMapLayers(QPainter &painter, canvas::Canvas &md, const QRectF &target)
{
    ErrorScope es(kModule, QStringLiteral("PrintRoutines"));
    // The loop changes the canvas's current object; it is put back after the last layer.
    const canvas::Handle current = md.Current();
    for (const QString &layer : PrintedLayers()) {
        es.step(5, [&] {
            md.setCurrent(5);
            // A layer the canvas lacks, or one it hides, is not printed.
            if (md.FindObjectTags(layer, QStringLiteral("Layer"), canvas::Canvas::kFindLayers) <= 0)
                return;
            if (!md.ObjVisible())
                return;
            // Paper's line widths also when a preview draws the page at
            // screen size (on printers and PDF they are so anyway).
            md.setExportOptions(19 | canvas::Canvas::kExportPaperWidths);
            // The part of the picture the frame shows at its zoom and pan.
            md.setClipLeft(md.PicXOfs() * md.OrigWidth() / md.PicXSize());
            md.setClipTop(md.PicYOfs() * md.OrigHeight() / md.PicYSize());
            md.setClipWidth(md.Width() * md.OrigWidth() / md.PicXSize());
            md.setClipHeight(md.Height() * md.OrigHeight() / md.PicYSize());
            // The export rectangle is the target in the painter's units.
            md.setExportLeft(target.left());
            md.setExportTop(target.top());
            md.setExportWidth(target.width());
            md.setExportHeight(target.height());
            md.ExportDC(painter);
        });
    }
    // The frame layer stays the group new drawings join; only the current
    // object moved.
    md.setCurrent(current);
}

void RestoreView(Worksheet &ws, const QString &caption)
{
    // Any other caption, the empty one too, gives the worksheet view.
    if (caption == kDesignViewCaption)
        AnswerKeyView(ws);
    else
        WorksheetView(ws);
}

void PrintRoutines(QPainter &painter, Worksheet &ws, const AppSettingsData &s,
                   const WritingSpaceSink &writingSpaces)
{
    PagePaintOptions o;
    o.scale = kPrintedScale;
    o.fillBackground = false;
    // The width in twips of that many 600-dpi dots, divided by the page scale: 3 steps are 3 × 2.4
    // = 7.2 twips of paper.
    o.lineWidth = s.LineWidth * kTwipsPerLineWidthStep / o.scale;
    o.print = PrintColors{ColorRef(s.TextColor), ColorRef(s.LineColor)};
    // Captures the worksheet and settings by reference; it is meant to run only during PaintPage
    // below.
    o.mapPainter = [&ws, &s](QPainter &p, const QRectF &target) {
        // Black printing tells the colour fills apart by patterns, the same
        // ones the map's key shows.
        canvas::Canvas &md = ws.mdMap;
        md.setExportColourPatterns(s.BWPrinting ? BlackAndWhiteFills(md.picture())
                                                : QHash<canvas::ColorRef, quint8>());
        PrintMapLayers(p, md, target);
        // Cleared afterwards so later exports of the canvas use no patterns.
        md.setExportColourPatterns({});
    };
    o.writingSpaces = writingSpaces;
    PaintPage(painter, ws, o);
}

void SetPrintTransform(QPainter &painter, double resolution, const PrintOrigin &origin, const QPointF &corner)
{
    // Device pixels per twip, at 1440 twips per inch. At 600 dpi k ≈ 0.4167, so the point (1620,
    // 720) with origin (180, 0) lands 600 pixels right and 300 down from the corner.
    const double k = resolution / 1440.0;
    // Reset first, so one call per page never adds to the last page's transform.
    painter.resetTransform();
    painter.translate(corner);
    painter.scale(k, k);
    painter.translate(-origin.x, -origin.y);
}

void PreparePrinter(QPrinter &printer, const Worksheet &ws, const AppSettingsData &s)
{
    printer.setPageOrientation(ws.mbytOrientation == kPortrait ? QPageLayout::Portrait
                                                               : QPageLayout::Landscape);
    printer.setColorMode(s.BWPrinting ? QPrinter::GrayScale : QPrinter::Color);
}

Error PrintData(Worksheet &ws, QPrinter &printer, int worksheetCopies, int answerKeyCopies,
                const AppSettingsData &s, const WritingSpaceSink &writingSpaces)
{
    ErrorScope es(kModule, QStringLiteral("PrintData"));
    Error result;
    PrintOrigin origin;
    es.step(2, [&] { origin = ComputePrintOrigin(s); });
    es.step(3, [&] { PreparePrinter(printer, ws, s); });
    // Negative counts print nothing; with no pages at all no job starts, although the printer was
    // already prepared.
    const int w = std::max(0, worksheetCopies), a = std::max(0, answerKeyCopies);
    if (w + a == 0)
        return result;
    QPainter painter;
    if (!painter.begin(&printer)) {
        // The message names the output file, else the printer; with neither it is the no-printer
        // message.
        const QString where =
            printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
        if (where.isEmpty())
            return Error{err::kPrinterError, kNoPrinterMessage};
        return Error{err::kPrinterError,
                     QStringLiteral("The printer could not start the job (%1).").arg(where)};
    }
    // Counting pages left makes newPage run only between pages: w + a − 1 breaks in all.
    int remaining = w + a;
    // Taken before any view switches, for RestoreView at the end.
    const QString shownView = ws.lblView;
    const auto pages = [&](int copies, void (*view)(Worksheet &), qint16 line,
                           const WritingSpaceSink &spaces) {
        if (copies <= 0)
            return;
        // The view is switched once for all copies of one kind.
        es.step(line, [&] { view(ws); });
        for (int i = 0; i < copies; ++i) {
            es.step(line, [&] {
                SetPrintTransform(painter, printer.resolution(), origin);
                PrintRoutines(painter, ws, s, spaces);
            });
            --remaining;
            // A failed page break does not stop the job; only the first error is kept.
            if (remaining > 0 && !printer.newPage() && result.number == 0)
                result = Error{err::kPrinterError, QStringLiteral("The printer could not start a new page.")};
        }
    };
    pages(w, &WorksheetView, 8, writingSpaces);
    // Writing spaces are reported for the worksheet pages only.
    pages(a, &AnswerKeyView, 9, {});
    es.step(10, [&] {
        if (!painter.end() && result.number == 0)
            result = Error{err::kPrinterError, QStringLiteral("The printer could not finish the job.")};
    });
    // The printer's own error state counts only when nothing failed before.
    if (printer.printerState() == QPrinter::Error && result.number == 0)
        result = Error{err::kPrinterError, QStringLiteral("The printer reported an error.")};
    es.step(11, [&] { RestoreView(ws, shownView); });
    return result;
}

std::vector<QImage> RenderPrintedPages(Worksheet &ws, const QPageLayout &layout,
                                       const std::vector<bool> &answerKeys, const AppSettingsData &s,
                                       double dpi)
{
    ErrorScope es(kModule, QStringLiteral("PrintData"));
    std::vector<QImage> pages;
    // In points, the paper's own unit (inches are rounded to hundredths).
    const QRectF sheet = layout.fullRect(QPageLayout::Point);
    const QRectF printable = layout.paintRect(QPageLayout::Point);
    // Whole pixels round up, as PDF viewers do: the sheet's edge is not lost.
    const double k = dpi / 72.0;
    // Rounded up, minus a little for rounding noise: letter paper, 612 points at 150 dpi, is
    // exactly 1275 pixels, not 1276.
    const QSize size(int(std::ceil(sheet.width() * k - 1e-6)), int(std::ceil(sheet.height() * k - 1e-6)));
    // A preview is never larger than a sheet at print resolution.
    if (!(dpi > 0) || size.isEmpty() || qint64(size.width()) * size.height() > 200'000'000)
        return pages;
    PrintOrigin origin;
    es.step(2, [&] { origin = ComputePrintOrigin(s); });
    const QString shownView = ws.lblView;
    for (const bool answerKey : answerKeys) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        // Dots per metre for the image's stated density: 96 dpi gives 3780.
        const int dotsPerMeter = int(std::lround(dpi / 0.0254));
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        es.step(answerKey ? 9 : 8, [&] {
            answerKey ? AnswerKeyView(ws) : WorksheetView(ws);
            QPainter painter(&image);
            // The image's painter starts at the sheet's corner, so the printable area's corner is
            // added, as a printer's painter already starts there.
            SetPrintTransform(painter, dpi, origin, printable.topLeft() * k);
            PrintRoutines(painter, ws, s);
        });
        // Black printing turns every colour into its grey, as the printer does.
        if (s.BWPrinting)
            image = image.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_RGB32);
        pages.push_back(std::move(image));
    }
    // Runs after all entries, also when a step failed.
    es.step(11, [&] { RestoreView(ws, shownView); });
    return pages;
}

} // namespace kartavel
