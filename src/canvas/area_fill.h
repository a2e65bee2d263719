#pragma once
// Filled areas and patterns, for the renderer: the rings of an area at a
// level of detail, the pattern as a brush on pixels, and a raster of the filled areas of one run of them,
// kept with the picture's index for the next repaint of the same view.
#include "canvas/picture.h"

#include <QBrush>
#include <QPainter>
#include <QPolygonF>
#include <QRectF>

#include <functional>
#include <vector>

class QPainterPath;

namespace kartavel::canvas {

class SpatialIndex;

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

// What decides the look of a run of areas on pixels, apart from the view's
// position: the cache is used only when all of it matches.
struct AreaRasterKey {
    int begin = 0, end = 0; // positions of the run in the index
    double scaleX = 0, scaleY = 0;
    double fractionX = 0, fractionY = 0; // of the translation, in pixels
    double dpi = 0;
    double tolerance = 0;
    bool antialias = true;
    quint64 patterns = 0; // a digest of the colour-to-pattern table
    bool operator==(const AreaRasterKey &) const = default;
};

using AreaPainter = std::function<void(QPainter &, const Object &)>;

// Draws the filled, shown areas at positions [key.begin, key.end) of the
// index that touch `clip` from a raster kept in the index (made with
// `paintOne` when missing). False, with nothing drawn, where a raster does
// not fit: a turned view, a high-density device, or a view of more pixels
// than a raster may hold.
bool DrawAreasFromRaster(QPainter &painter, const Picture &picture, const SpatialIndex &index,
                         const AreaRasterKey &key, const QRectF &clip, const AreaPainter &paintOne);

} // namespace kartavel::canvas
