#pragma once
// Polygons and polylines on raster devices within a time allowance.
//
// Qt's raster filler walks every cell an edge crosses, inside the picture or
// not, and searches the whole outline again for every band it renders: a
// polygon of a few thousand points spread over a large coordinate range took
// from thirty seconds to minutes to fill. Here shapes are clipped to what the
// device shows and snapped to its pixels first; a shape that still has many
// edges is filled by our own scanline filler, which costs rows times the
// edges that cross them and checks the clock as it goes. Vector devices (PDF,
// SVG, printers) draw the shape as it is: their output stays exact.
#include <QElapsedTimer>
#include <QPainter>
#include <QPolygonF>

#include <vector>

namespace kartavel::canvas {

// The time one drawing may spend on its costly shapes.
struct DrawBudget {
    const QElapsedTimer *clock = nullptr;
    qint64 milliseconds = 0;
    bool spent() const { return clock && clock->isValid() && clock->elapsed() > milliseconds; }
};

// Draws `rings` with the painter's brush (when `fill`, under `rule`) and
// pen, as QPainter::drawPolygon / drawPolyline would. Returns false when the
// budget ran out before the shape was complete; the caller then draws a
// placeholder over `PlaceholderRect`.
bool DrawRingsBounded(QPainter &painter, const std::vector<QPolygonF> &rings, bool closed, bool fill,
                      Qt::FillRule rule, const DrawBudget &budget);

// One polygon or polyline (see DrawRingsBounded).
bool DrawPolyBounded(QPainter &painter, const QPointF *points, qsizetype count, bool closed, bool fill,
                     Qt::FillRule rule, const DrawBudget &budget);

// The dashed grey frame with its diagonals that stands for a picture or a
// shape that could not be drawn, over `rect` (painter units) within what
// the painter shows.
void DrawPlaceholder(QPainter &painter, const QRectF &rect);

// Cuts the segment a-b to the part inside `rect`; false when none is.
bool ClipSegmentToRect(QPointF &a, QPointF &b, const QRectF &rect);

// Whether drawing goes to pixels (the only devices these bounds are for).
bool IsRasterPainter(const QPainter &painter);

} // namespace kartavel::canvas
