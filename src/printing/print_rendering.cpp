#include "printing/print_rendering.h"

#include <QPainter>
#include <QPrinter>

#include "canvas/canvas.h"
#include "layout/page_painter.h"
#include "util/error_reporting.h"
#include "worksheet/views.h"
#include "worksheet/worksheet.h"

namespace kartavel {

namespace {
const QString kModule = QStringLiteral("modPrinting");
} // namespace

PrintOrigin ComputePrintOrigin(const AppSettingsData &s)
{
    if (s.MarginAdjustment)
        return {180, 0};
    return {180.0 + s.LMargin, double(s.TMargin)};
}

const QStringList &PrintedLayers()
{
    static const QStringList layers{QStringLiteral("Coastlines"),
                                    QStringLiteral("Rivers"),
                                    QStringLiteral("International Boundaries"),
                                    QStringLiteral("National Boundaries"),
                                    QStringLiteral("Latitude and Longitude"),
                                    QStringLiteral("Frame")};
    return layers;
}

void PrintMapLayers(QPainter &painter, canvas::Canvas &md, const QRectF &target)
{
    ErrorScope es(kModule, QStringLiteral("PrintRoutines"));
    const canvas::Handle current = md.Current();
    for (const QString &layer : PrintedLayers()) {
        es.step(5, [&] {
            md.setCurrent(5);
            if (md.FindObjectTags(layer, QStringLiteral("Layer"), canvas::Canvas::kFindLayers) <= 0)
                return;
            if (!md.ObjVisible())
                return;
            md.setExportOptions(19);
            // The part of the picture the frame shows at its zoom and pan.
            md.setClipLeft(md.PicXOfs() * md.OrigWidth() / md.PicXSize());
            md.setClipTop(md.PicYOfs() * md.OrigHeight() / md.PicYSize());
            md.setClipWidth(md.Width() * md.OrigWidth() / md.PicXSize());
            md.setClipHeight(md.Height() * md.OrigHeight() / md.PicYSize());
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

void PrintRoutines(QPainter &painter, Worksheet &ws, const AppSettingsData &s)
{
    PagePaintOptions o;
    o.scale = 2.0;
    o.fillBackground = false;
    o.lineWidth = s.LineWidth * kTwipsPerLineWidthStep / o.scale;
    o.print = PrintColors{ColorRef(s.TextColor), ColorRef(s.LineColor)};
    o.mapPainter = [&ws](QPainter &p, const QRectF &target) { PrintMapLayers(p, ws.mdMap, target); };
    PaintPage(painter, ws, o);
}

void SetPrintTransform(QPainter &painter, int resolution, const PrintOrigin &origin)
{
    const double k = resolution / 1440.0;
    painter.resetTransform();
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
                const AppSettingsData &s)
{
    ErrorScope es(kModule, QStringLiteral("PrintData"));
    Error result;
    PrintOrigin origin;
    es.step(2, [&] { origin = ComputePrintOrigin(s); });
    es.step(3, [&] { PreparePrinter(printer, ws, s); });
    const int w = std::max(0, worksheetCopies), a = std::max(0, answerKeyCopies);
    if (w + a == 0)
        return result;
    QPainter painter;
    if (!painter.begin(&printer)) {
        const QString where =
            printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
        return Error{err::kPrinterError,
                     QStringLiteral("The printer could not start the job (%1).").arg(where)};
    }
    int remaining = w + a;
    const QString shownView = ws.lblView;
    const auto pages = [&](int copies, void (*view)(Worksheet &), qint16 line) {
        if (copies <= 0)
            return;
        es.step(line, [&] { view(ws); });
        for (int i = 0; i < copies; ++i) {
            es.step(line, [&] {
                SetPrintTransform(painter, printer.resolution(), origin);
                PrintRoutines(painter, ws, s);
            });
            --remaining;
            if (remaining > 0 && !printer.newPage() && result.number == 0)
                result = Error{err::kPrinterError, QStringLiteral("The printer could not start a new page.")};
        }
    };
    pages(w, &WorksheetView, 8);
    pages(a, &AnswerKeyView, 9);
    es.step(10, [&] {
        if (!painter.end() && result.number == 0)
            result = Error{err::kPrinterError, QStringLiteral("The printer could not finish the job.")};
    });
    if (printer.printerState() == QPrinter::Error && result.number == 0)
        result = Error{err::kPrinterError, QStringLiteral("The printer reported an error.")};
    es.step(11, [&] {
        if (shownView == kDesignViewCaption)
            AnswerKeyView(ws);
        else
            WorksheetView(ws);
    });
    return result;
}

} // namespace kartavel
