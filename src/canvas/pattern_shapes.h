#pragma once
// The ink of a fill pattern cut to the shape it fills, as plain geometry:
// line pieces, dots and squares that lie inside the rings. Vector outputs
// (PDF, SVG, metafiles, printers) draw these instead of clipping whole rows
// of lines to the shape, because several readers lose or ignore a clip (Qt's
// SVG writer drops it; metafile readers draw hatched brushes solid or as
// the wrong hatch), and a clip costs a copy of the outline in every file.
#include "canvas/picture.h"

#include <QLineF>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>

#include <vector>

namespace kartavel::canvas {

// Where the pattern's lines and dots sit, in device units: all fixed to the
// picture's origin, so a pattern continues across neighbouring shapes.
struct PatternGrid {
    double step = 0;                 // distance of the lines across and along, and of the dots
    double diagonal = 0;             // x ± y from one diagonal line to the next
    double originX = 0, originY = 0; // one line of each family (modulo step)
    double rising = 0, falling = 0;  // x + y, x - y of one diagonal (modulo diagonal)
    double dotDiameter = 0;
};

struct PatternShapes {
    std::vector<QLineF> lines; // to be stroked with flat caps
    std::vector<QRectF> dots;  // bounding squares of round dots
    QPainterPath squares;      // the checks (winding fill)
};

// The pattern `kind` inside `rings` (device units, filled odd-even),
// restricted to `bounds` when it is not empty. Work is bounded: a pattern of
// more than a few million pieces is left out.
PatternShapes PatternInside(const std::vector<QPolygonF> &rings, FillPattern kind, const PatternGrid &grid,
                            const QRectF &bounds = QRectF());

} // namespace kartavel::canvas
