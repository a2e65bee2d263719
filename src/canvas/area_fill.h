#pragma once
// Filled areas and patterns, for the renderer: the rings of an area at a
// level of detail and the pattern as a brush on pixels.
#include "canvas/picture.h"

#include <QBrush>
#include <QPainter>
#include <QPolygonF>
#include <QRectF>

#include <vector>

class QPainterPath;

namespace kartavel::canvas {

// Whole pixels after which every pattern repeats on a pixel device of `dpi`
// (a raster drawn from a multiple of it joins up with direct drawing).
int PatternPeriodInPixels(double dpi);

// A brush that paints `pattern` (FillPattern, not solid) in `colour` on
// white on pixels, as FillPatterned draws it, for a painter whose combined
// transformation is `toDevice`: one small tile repeated from the picture's
// origin, of whole pixels whatever the zoom.
QBrush PatternBrush(ColorRef colour, int pattern, double dpi, const QTransform &toDevice);

// The rings of area `o` at the coarsest level of detail within `tolerance`
// picture units (rings too small to enclose anything left out).
std::vector<QPolygonF> AreaRings(const Object &o, double tolerance);

} // namespace kartavel::canvas
