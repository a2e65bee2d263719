#pragma once
// Printing a worksheet: one job of worksheet copies followed by answer-key
// copies, each page drawn by the page painter at twice the on-screen size.
// The same drawing feeds the printer, the print preview and PDF export.
#include <QImage>
#include <QRectF>
#include <functional>
#include <vector>

#include "layout/writing_spaces.h"
#include "settings/app_settings.h"
#include "util/error.h"

class QPageLayout;
class QPainter;
class QPrinter;

namespace kartavel {

class Worksheet;

namespace canvas {
class Canvas;
}

// The print origin in twips: the logical point that lands on the top-left
// corner of the printer's printable area.
struct PrintOrigin {
    double x = 180;
    double y = 0;
};
PrintOrigin ComputePrintOrigin(const AppSettingsData &settings);

// Printed line width: the setting counts dots of a 600-dpi printer (the
// common laser resolution), whatever the real printer's resolution is.
inline constexpr double kTwipsPerLineWidthStep = 1440.0 / 600.0;

// The layers printed, in this order; "Background" never prints.
const QStringList &PrintedLayers();

// Draws the map of `md` layer by layer into `target` (painter units): each
// layer the canvas has and shows, clipped to what the frame shows.
void PrintMapLayers(QPainter &painter, canvas::Canvas &md, const QRectF &target);

// Draws the worksheet in the view it shows now onto a painter whose units are
// twips of paper with the print origin applied; starts and ends no page.
// `writingSpaces` is told where students write, in device units.
void PrintRoutines(QPainter &painter, Worksheet &ws, const AppSettingsData &settings,
                   const WritingSpaceSink &writingSpaces = {});

// Sets `painter` (active on a device of `resolution` dots per inch) to twips
// of paper with the origin; `corner` is the printable area's corner in device
// pixels (a printer's painter starts there already).
void SetPrintTransform(QPainter &painter, double resolution, const PrintOrigin &origin,
                       const QPointF &corner = {});

// Puts back the view whose caption (`Worksheet::lblView`) was showing.
void RestoreView(Worksheet &ws, const QString &caption);

// Prepares a printer for a worksheet: orientation and colour mode.
void PreparePrinter(QPrinter &printer, const Worksheet &ws, const AppSettingsData &settings);

// One job: `worksheetCopies` pages in the worksheet view, then
// `answerKeyCopies` in the answer-key view, exactly one page break between
// pages; the worksheet returns to the view it showed. Failing steps are
// reported and the job goes on; a job that cannot start or finish answers
// the error (printer errors are otherwise shown to nobody, so callers say it).
// `writingSpaces` is told where students write on the worksheet pages (in
// the printer's device pixels, from the printable area's corner).
Error PrintData(Worksheet &ws, QPrinter &printer, int worksheetCopies, int answerKeyCopies,
                const AppSettingsData &settings, const WritingSpaceSink &writingSpaces = {});

// The sheets of one job as pictures: for each entry (true: answer key) a
// whole sheet of `layout`'s paper at `dpi`, drawn exactly as the printer
// draws it (same painter, same origin, grey when printing in black), without
// a printer. The worksheet returns to the view it showed.
std::vector<QImage> RenderPrintedPages(Worksheet &ws, const QPageLayout &layout,
                                       const std::vector<bool> &answerKeys, const AppSettingsData &settings,
                                       double dpi);

} // namespace kartavel
