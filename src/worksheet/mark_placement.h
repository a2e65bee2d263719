#pragma once
// Where a new mark goes on the map so that it stays inside the frame and
// covers none of the teacher's other names and numbers: a label beside its
// symbol on the side with room, a number on its place or, when that is
// taken, at the nearest free spot with a leader line back to the place.
// All boxes are in picture units.
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <vector>

#include "canvas/canvas.h"
#include "worksheet/page_elements.h"

namespace kartavel {

class Worksheet;

// Tag value of the line that leads from a place to its moved number (the
// tag's name is the number); it shows and hides with the numbers.
inline const QString kNumberLeaderTag = QStringLiteral("NumberLeader");

// The boxes of the map's text labels and auto numbers, but `except`.
std::vector<QRectF> TakenMarkBoxes(const canvas::Picture &picture, canvas::Handle except = canvas::kNoHandle);

// `box` moved the least that puts it inside `frame` (as much as fits).
QRectF KeepInside(QRectF box, const QRectF &frame);

// A box of `size` centred on `point` when that lies inside `frame` and
// covers nothing `taken`; else the free spot nearest the point; else (no
// free spot near) the centred box moved inside the frame.
QRectF PlaceNear(QPointF point, QSizeF size, const QRectF &frame, const std::vector<QRectF> &taken);

// A label of `size` beside `symbol`: right of it, else left, above or
// below, the first side inside `frame` that covers nothing `taken`; else
// the first inside the frame; else the one most inside it.
QRectF PlaceBeside(const QRectF &symbol, QSizeF size, double gap, const QRectF &frame,
                   const std::vector<QRectF> &taken);

// A line from `point` to the edge of `box` (when the box does not hold the
// point) in `color`, tagged as the number `number`'s leader; kNoHandle
// when none was needed. Joins the caller's edit step.
canvas::Handle AddNumberLeader(canvas::Canvas &md, QPointF point, const QRectF &box, const QString &number,
                               ColorRef color);

// Moves the number text `number` (just placed centred on `point`) to where
// it covers no other name or number inside the frame, with its leader
// line when it had to leave the point.
void ClearNumberFromOthers(Worksheet &ws, canvas::Handle number, QPointF point);

} // namespace kartavel
