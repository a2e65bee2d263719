#pragma once
// The sizing handles of a selected object and what dragging one makes of it.
// Plain geometry in picture units: the renderer draws the handles, the view
// finds them under the pointer, and both ask here where they stand.
#include "canvas/canvas.h"

#include <QVector>

namespace kartavel::canvas {

// What resizing an object changes: the box of a shape, text or picture, the
// vertices of a line or stroke, and a text's font size.
struct ObjectGeometry {
    QRectF rect;
    QVector<QPointF> points;
    double fontSize = 0;
    friend bool operator==(const ObjectGeometry &, const ObjectGeometry &) = default;
};
ObjectGeometry GeometryOf(const Object &o);
ObjectGeometry GeometryOf(const Picture &picture, Handle h);
// Gives `h` (not a layer) the geometry `g` without an undo step, keeping its
// levels of detail and the spatial index in step (a drag in progress).
void ApplyGeometry(Picture &picture, Handle h, const ObjectGeometry &g);
// The same as a change of the canvas: recorded in the open edit step (see
// Canvas::BeginEdit), and shown. Raises error 5 for a layer, a geometry
// that does not fit the object or a size that is not a number.
void SetGeometry(Canvas &canvas, Handle h, const ObjectGeometry &g);

// Moves the selection by (dx, dy) units as one undo step that joins the
// step before it when that was a nudge of the same objects: a burst of
// arrow presses is undone at once. Inside an open edit step the move is
// simply part of that step.
void NudgeSelection(Canvas &canvas, double dx, double dy);

// Handles are squares this many screen pixels wide, whatever the zoom.
inline constexpr double kHandlePixels = 8;

// The box a text's letters take in picture units, from its box's top-left
// corner, measured as the renderer lays the text out.
QRectF TextExtent(const Object &o);
// The box the handles of `o` surround: a text's box together with its
// letters (never narrower than what is drawn), else the object's bounds.
QRectF HandleBox(const Object &o);
// Where the handles of `o` stand: a line's two end points, else the corners
// and edge middles of HandleBox in the order top-left, top, top-right,
// right, bottom-right, bottom, bottom-left, left.
QVector<QPointF> HandlePoints(const Object &o);
// Whether `o` has end-point handles (a line) rather than a box.
bool HasEndPointHandles(const Object &o);

// The geometry `o` takes when its handle `handle` (HandlePoints order) is
// dragged to `to`. `box` is HandleBox(o) as the drag began. Shapes,
// strokes and pictures scale from the opposite corner or edge, with
// `keepAspect` in the box's proportions; a line's end point moves (along
// the line with `keepAspect`); a text scales its font size with its box,
// always in proportion. No side shrinks below `minExtent` units.
ObjectGeometry ResizedGeometry(const Object &o, const QRectF &box, int handle, QPointF to, bool keepAspect,
                               double minExtent);

} // namespace kartavel::canvas
