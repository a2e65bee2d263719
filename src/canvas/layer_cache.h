#pragma once
// Rasters of the parts of a picture that repaint after repaint draw the same
// pixels: the map's filled areas and its line layers. Each is kept with the
// picture's spatial index (one state of the picture), found again after a
// pan of whole pixels, and patched where an object of it changes (the index
// notes the change) instead of being drawn anew.
//
// A cached run is a stretch of the drawing order without texts or pictures
// (those stay sharp and cheap when drawn directly) that holds a filled area
// or enough lines to be worth a raster (as the index was built: an area
// filled later is drawn directly until the index is built anew).
#include <QRectF>

#include <functional>
#include <utility>

class QPainter;

namespace kartavel::canvas {

class SpatialIndex;

// The run of positions [first, second) that holds `position` and is worth a
// raster, or {position, position} when it is in none.
std::pair<int, int> CachedRunAt(const SpatialIndex &index, int position);

// What decides the pixels of a run apart from the view's position in whole
// pixels: a raster is used only when all of it matches.
struct RunRasterKey {
    int begin = 0, end = 0; // positions of the run in the index
    double scaleX = 0, scaleY = 0;
    double fractionX = 0, fractionY = 0; // of the translation, in pixels
    double dpi = 0;
    double tolerance = 0;
    bool antialias = true;
    bool paperWidths = false;
    quint64 patterns = 0; // a digest of the colour-to-pattern table
    bool operator==(const RunRasterKey &) const = default;
};

// Draws the run onto `painter` (set up for the raster's pixels) as the
// renderer would with `area` (picture units) as the part shown, drawing only
// the objects whose bounds touch `touching` (picture units).
using RunPainter = std::function<void(QPainter &painter, const QRectF &area, const QRectF &touching)>;

// Draws the run `key` names over `clip` (picture units) from its raster,
// making or patching the raster with `paint` as needed. False, with nothing
// drawn, where a raster does not fit: a turned view, a high-density device,
// or a view of more pixels than a raster may hold.
bool DrawRunFromRaster(QPainter &painter, const SpatialIndex &index, const RunRasterKey &key,
                       const QRectF &clip, const RunPainter &paint);

} // namespace kartavel::canvas
