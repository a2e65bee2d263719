/*
 * Places new map marks so each stays inside the visible frame and off the boxes of existing text
 * labels and auto numbers. TakenMarkBoxes gathers those boxes from the picture. PlaceNear and
 * PlaceBeside each try candidate boxes in a fixed order and take the first one that Clear accepts,
 * falling back to boxes that only fit the frame. ClearNumberFromOthers chains these for a number
 * text: it re-places the number away from the others, moves it only if its box changed, and then
 * adds a leader line back to its place.
 */
#include "worksheet/mark_placement.h"

#include <algorithm>
#include <cmath>

#include "canvas/object_resize.h"
#include "worksheet/views.h"
#include "worksheet/worksheet.h"

namespace kartavel {

namespace {
// A box is clear when the frame holds it whole and it intersects none of the taken boxes; with an
// empty taken list only the frame test remains.
bool Clear(const QRectF &box, const QRectF &frame, const std::vector<QRectF> &taken)
{
    return frame.contains(box) &&
           std::none_of(taken.begin(), taken.end(), [&](const QRectF &r) { return r.intersects(box); });
}

} // namespace

// Each axis is pushed past the far edge first, then the near edge, so a box larger than the frame
// ends flush with the left or top and overhangs the other side. Example: box 0..120 in frame
// 0..100 becomes -20..100, then 0..120.
QRectF KeepInside(QRectF box, const QRectF &frame)
{
    if (box.right() > frame.right())
        box.moveRight(frame.right());
    if (box.left() < frame.left())
        box.moveLeft(frame.left());
    if (box.bottom() > frame.bottom())
        box.moveBottom(frame.bottom());
    if (box.top() < frame.top())
        box.moveTop(frame.top());
    return box;
}

namespace {
// Ranks the sides in PlaceBeside's last resort; a box wholly outside the frame scores 0.
double AreaInside(const QRectF &box, const QRectF &frame)
{
    const QRectF in = box.intersected(frame);
    return in.isEmpty() ? 0 : in.width() * in.height();
}
} // namespace

std::vector<QRectF> TakenMarkBoxes(const canvas::Picture &picture, canvas::Handle except)
{
    std::vector<QRectF> taken;
    for (const canvas::Object &o : picture.objects()) {
        // The object being placed is skipped so it never counts as blocking itself; non-text and
        // empty texts are never marks.
        if (o.handle == except || o.type != canvas::ObjType::Text || o.text.isEmpty())
            continue;
        // The tag is looked up under the object's own text as its name; only the two mark tag
        // values count as taken.
        const QString value = o.tag(o.text);
        if (value == kTextLabelTag || value == kNumberLabelTag)
            taken.push_back(o.rect);
    }
    return taken;
}

QRectF PlaceNear(QPointF point, QSizeF size, const QRectF &frame, const std::vector<QRectF> &taken)
{
    const QRectF centred(point.x() - size.width() / 2, point.y() - size.height() / 2, size.width(),
                         size.height());
    if (Clear(centred, frame, taken))
        return centred;
    // Spots on a grid around the place, nearest first: half a box across,
    // most of a line down, up to a few boxes away.
    const double sx = std::max(size.width() * 0.5, 1.0), sy = std::max(size.height() * 0.75, 1.0);
    struct Spot {
        double distance;
        QRectF box;
    };
    std::vector<Spot> spots;
    // 13 columns by 11 rows minus the centre give 142 spots. Example: size 40×20 gives sx 20 and
    // sy 15, so spot (0,1) at distance 15 comes before (1,0) at distance 20.
    for (int i = -6; i <= 6; ++i) {
        for (int j = -5; j <= 5; ++j) {
            if (i == 0 && j == 0)
                continue;
            const QPointF d(i * sx, j * sy);
            spots.push_back({std::hypot(d.x(), d.y()), centred.translated(d)});
        }
    }
    // Stable sorting keeps generation order on equal distances, so (-1,0) is tried before (1,0)
    // and upward before downward.
    std::stable_sort(spots.begin(), spots.end(),
                     [](const Spot &a, const Spot &b) { return a.distance < b.distance; });
    for (const Spot &s : spots)
        if (Clear(s.box, frame, taken))
            return s.box;
    // With no clear spot on the grid the centred box is only clamped into the frame, even if it
    // still covers taken boxes.
    return KeepInside(centred, frame);
}

QRectF PlaceBeside(const QRectF &symbol, QSizeF size, double gap, const QRectF &frame,
                   const std::vector<QRectF> &taken)
{
    const QPointF c = symbol.center();
    const double w = size.width(), h = size.height();
    // The array order is the preference order in every pass below and breaks ties in the final
    // one.
    const QRectF sides[] = {
        QRectF(symbol.right() + gap, c.y() - h / 2, w, h),    // right
        QRectF(symbol.left() - gap - w, c.y() - h / 2, w, h), // left
        QRectF(c.x() - w / 2, symbol.top() - gap - h, w, h),  // above
        QRectF(c.x() - w / 2, symbol.bottom() + gap, w, h),   // below
    };
    for (const QRectF &s : sides)
        if (Clear(s, frame, taken))
            return s;
    // Near a corner no side fits whole: a side slid along the symbol into
    // the frame, as long as it stays clear of the symbol.
    std::vector<QRectF> slid;
    // A slid side is kept only if it then fits the frame whole and does not touch the symbol; a
    // label larger than the frame never passes.
    for (const QRectF &s : sides) {
        const QRectF in = KeepInside(s, frame);
        if (frame.contains(in) && !in.intersects(symbol))
            slid.push_back(in);
    }
    for (const QRectF &s : slid)
        if (Clear(s, frame, taken))
            return s;
    // From here taken boxes are ignored: first a side inside the frame, then the first slid side.
    for (const QRectF &s : sides)
        if (frame.contains(s))
            return s;
    if (!slid.empty())
        return slid.front();
    // The strict comparison keeps the earlier side on ties, so the right side wins among equals.
    const QRectF *best = &sides[0];
    for (const QRectF &s : sides)
        if (AreaInside(s, frame) > AreaInside(*best, frame))
            best = &s;
    return *best;
}

canvas::Handle AddNumberLeader(canvas::Canvas &md, QPointF point, const QRectF &box, const QString &number,
                               ColorRef color)
{
    if (box.contains(point))
        return canvas::kNoHandle;
    // To the nearest point of the box's edge, stopping a little short of it.
    const QPointF end(std::clamp(point.x(), box.left(), box.right()),
                      std::clamp(point.y(), box.top(), box.bottom()));
    // The end is the point clamped into the box, the nearest point of its edge when the point lies
    // outside.
    const QPointF along = end - point;
    const double length = std::hypot(along.x(), along.y());
    if (length <= 0)
        return canvas::kNoHandle;
    // Example: length 40 and box height 16 give min(10, 2) = 2, so the line stops 2 units short of
    // the edge along its own direction.
    const double shortBy = std::min(length / 4, box.height() / 8);
    const QPointF stop = end - along * (shortBy / length);
    const canvas::Handle h =
        md.AddObject(int(canvas::ObjType::Line), point.x(), point.y(), stop.x(), stop.y());
    // The new line becomes current so that the following colour, width and tag calls apply to it.
    md.setCurrent(h);
    md.setObjLineColor(color);
    md.setObjLineWidth(0.2);
    md.setObjTag(number, kNumberLeaderTag);
    return h;
}

void ClearNumberFromOthers(Worksheet &ws, canvas::Handle number, QPointF point)
{
    canvas::Canvas &md = ws.mdMap;
    const canvas::Object *o = md.picture().find(number);
    // A missing handle or a non-text object leaves everything unchanged.
    if (!o || o->type != canvas::ObjType::Text)
        return;
    const QString text = o->text;
    const ColorRef color = o->textColor;
    canvas::ObjectGeometry g = canvas::GeometryOf(md.picture(), number);
    // The number's own box is excluded from the taken boxes, so its current spot does not block
    // itself.
    const QRectF box =
        PlaceNear(point, g.rect.size(), md.visiblePictureRect(), TakenMarkBoxes(md.picture(), number));
    // Geometry is written only when the chosen box differs from the current one.
    if (box != g.rect) {
        g.rect = box;
        canvas::SetGeometry(md, number, g);
    }
    // When the number stays centred its box holds the point, so no leader is added.
    AddNumberLeader(md, point, box, text, color);
    // The number is made current again, since adding a leader made the line current.
    md.setCurrent(number);
}

} // namespace kartavel
