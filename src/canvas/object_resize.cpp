/*
 * Measures, resizes and nudges canvas objects and records each change as an undo step.
 * ResizedGeometry turns a drag of one of the handles from HandlePoints (laid out on HandleBox)
 * into a candidate ObjectGeometry. SetGeometry checks that candidate, writes it through
 * ApplyGeometry and records a step that reapplies the before or after snapshot. NudgeSelection
 * moves the selection at once and then pushes a NudgeCommand, so the stack's first redo must do
 * nothing, and close presses on the same objects merge into one step.
 */
#include "canvas/object_resize.h"

#include "util/error.h"
#include "util/fonts.h"

#include <QFont>
#include <QFontMetricsF>
#include <QUndoCommand>
#include <QUndoStack>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace kartavel::canvas {

namespace {
// Texts are measured large, where hinting rounds nothing away, and scaled.
constexpr int kMeasurePixels = 400;

// Column and row (0, 1, 2) of box handle i.
constexpr int kHandleColumn[] = {0, 1, 2, 2, 2, 1, 0, 0};
// Handles run clockwise from the top left: 0 top left, 1 top middle, 2 top right, 3 right middle,
// 4 bottom right, 5 bottom middle, 6 bottom left, 7 left middle.
constexpr int kHandleRow[] = {0, 0, 0, 1, 2, 2, 2, 1};

double Sign(double v)
{
    // Zero counts as positive, so a scale floored up from 0 grows in the positive direction.
    return v < 0 ? -1.0 : 1.0;
}

[[noreturn]] void Refuse(const QString &what)
{
    Raise(err::kInvalidProcedureCall, what);
}

// The objects a move of the selection moves: selected, and not inside a
// selected layer (that one carries them).
QVector<Handle> MovedBySelection(const Canvas &canvas)
{
    const Picture &p = canvas.picture();
    QVector<Handle> out;
    for (Handle h : canvas.selection()) {
        bool carried = false;
        // Walks up the parent chain until it finds a selected ancestor or runs out of parents.
        for (const Object *q = p.find(p.at(h).parent); q && !carried; q = p.find(q->parent))
            carried = q->selected;
        if (!carried)
            out.push_back(h);
    }
    // Sorted so the same objects give an equal list whatever the selection order, which mergeWith
    // compares.
    std::sort(out.begin(), out.end());
    return out;
}

// One burst of nudges: the objects and how far they went.
class NudgeCommand : public QUndoCommand {
public:
    // QUndoStack only offers a command for merging with one of the same id.
    static constexpr int kId = 0x4E55;
    NudgeCommand(Canvas &canvas, QVector<Handle> handles, QPointF delta)
        : QUndoCommand(QStringLiteral("Nudge")), mCanvas(canvas), mHandles(std::move(handles)), mDelta(delta)
    {
    }
    int id() const override { return kId; }
    bool mergeWith(const QUndoCommand *other) override
    {
        // A burst: the same objects, presses close together, and nothing
        // undone or redone in between.
        const auto *next = dynamic_cast<const NudgeCommand *>(other);
        // A nudge more than kBurstGap after the last merged one, or on other objects or another
        // canvas, becomes a separate step.
        if (!next || !mInBurst || &next->mCanvas != &mCanvas || next->mHandles != mHandles ||
            next->mAt - mAt > kBurstGap)
            return false;
        mDelta += next->mDelta;
        mAt = next->mAt;
        return true;
    }
    void undo() override
    {
        // Once undone or redone, this step takes no further nudges, so a later press cannot fold
        // into a step already replayed.
        mInBurst = false;
        shift(-mDelta);
    }
    void redo() override
    {
        // The first redo comes from the push itself; std::exchange reads the flag and clears it,
        // so the move is not made twice.
        if (std::exchange(mFirst, false))
            return; // pushed after the move was made
        mInBurst = false;
        shift(mDelta);
    }

private:
    void shift(QPointF d)
    {
        Picture &p = mCanvas.pictureForEdit();
        // Objects deleted since the nudge are skipped.
        for (Handle h : mHandles)
            if (p.contains(h))
                p.move(h, d);
        mCanvas.pictureChanged();
    }
    // Presses further apart than this start a new step.
    static constexpr std::chrono::milliseconds kBurstGap{1500};
    Canvas &mCanvas;
    QVector<Handle> mHandles;
    QPointF mDelta;
    std::chrono::steady_clock::time_point mAt = std::chrono::steady_clock::now();
    bool mFirst = true;
    bool mInBurst = true;
};
} // namespace

ObjectGeometry GeometryOf(const Picture &picture, Handle h)
{
    return GeometryOf(picture.at(h));
}

ObjectGeometry GeometryOf(const Object &o)
{
    ObjectGeometry g;
    if (o.hasVertices())
        g.points = o.points;
    else
        g.rect = o.rect;
    if (o.type == ObjType::Text)
        g.fontSize = o.fontSize;
    return g;
}

void ApplyGeometry(Picture &picture, Handle h, const ObjectGeometry &g)
{
    Object *o = picture.findForSmallEdit(h);
    if (!o || o->isLayer())
        Refuse(QStringLiteral("There is no canvas object %1 to resize.").arg(h));
    if (o->hasVertices()) {
        if (g.points.size() != o->points.size())
            Refuse(QStringLiteral("A resized line keeps its points."));
        o->points = g.points;
        // The levels are derived from the points, so they are rebuilt with them.
        o->levels = ComputeLevels(*o);
    } else {
        // Normalized, so a rect given with negative width or height is stored with positive
        // extents.
        o->rect = g.rect.normalized();
    }
    if (o->type == ObjType::Text)
        o->fontSize = g.fontSize;
    picture.edited(h);
}

void SetGeometry(Canvas &canvas, Handle h, const ObjectGeometry &g)
{
    const Object &o = canvas.picture().at(h);
    if (o.isLayer())
        Refuse(QStringLiteral("A layer is not resized."));
    // Checked before anything is written, so a refused call leaves the picture unchanged.
    for (double v : {g.rect.x(), g.rect.y(), g.rect.width(), g.rect.height(), g.fontSize})
        if (!std::isfinite(v))
            Refuse(QStringLiteral("A size must be a number."));
    for (const QPointF &p : g.points)
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            Refuse(QStringLiteral("A position must be a number."));
    if (o.type == ObjType::Text && !(g.fontSize > 0))
        Refuse(QStringLiteral("A font size must be above 0."));
    const ObjectGeometry before = GeometryOf(canvas.picture(), h);
    ApplyGeometry(canvas.pictureForEdit(), h, g);
    // Read back after applying, so the step stores what was actually kept (for example the
    // normalized rect), and a geometry equal to the old one records no step.
    const ObjectGeometry after = GeometryOf(canvas.picture(), h);
    if (!(after == before)) {
        Canvas *c = &canvas;
        // The lambdas hold copies of both snapshots, so undo and redo just reapply a whole
        // geometry.
        canvas.RecordStep([c, h, before] { ApplyGeometry(c->pictureForEdit(), h, before); },
                          [c, h, after] { ApplyGeometry(c->pictureForEdit(), h, after); });
    }
    canvas.pictureChanged();
}

void NudgeSelection(Canvas &canvas, double dx, double dy)
{
    if (canvas.InEdit()) {
        // Inside an edit step the move belongs to that step, so no command of its own is pushed.
        canvas.MoveObjects(dx, dy, 4100);
        return;
    }
    QVector<Handle> moved = MovedBySelection(canvas);
    // With nothing to move or a zero offset, nothing is moved and no step is pushed.
    if (moved.isEmpty() || (dx == 0 && dy == 0))
        return;
    canvas.MoveObjects(dx, dy, 4100); // outside an edit step: not recorded there
    canvas.undoStack().push(new NudgeCommand(canvas, std::move(moved), QPointF(dx, dy)));
}

QRectF TextExtent(const Object &o)
{
    if (o.type != ObjType::Text || o.text.isEmpty() || !(o.fontSize > 0))
        return QRectF(o.rect.topLeft(), QSizeF(0, 0));
    QFont font(o.fontName.isEmpty() ? QStringLiteral("Liberation Sans") : ResolveFontFamily(o.fontName));
    font.setPixelSize(kMeasurePixels);
    const QFontMetricsF fm(font);
    // Font sizes are points at the picture's own size: 20 units a point.
    const double scale = o.fontSize * 20.0 / kMeasurePixels;
    const QRectF used = fm.boundingRect(QRectF(0, 0, 1e7, 1e7), Qt::AlignLeft | Qt::AlignTop, o.text);
    return QRectF(o.rect.topLeft() + used.topLeft() * scale, used.size() * scale);
}

QRectF HandleBox(const Object &o)
{
    if (o.type == ObjType::Text)
        return o.rect.normalized().united(TextExtent(o));
    return o.bounds();
}

bool HasEndPointHandles(const Object &o)
{
    return o.type == ObjType::Line && o.points.size() == 2;
}

QVector<QPointF> HandlePoints(const Object &o)
{
    // A two-point line gets only its end points as handles, numbered 0 and 1 as ResizedGeometry
    // expects.
    if (HasEndPointHandles(o))
        return {o.points[0], o.points[1]};
    const QRectF r = HandleBox(o);
    const double xs[] = {r.left(), r.center().x(), r.right()};
    const double ys[] = {r.top(), r.center().y(), r.bottom()};
    QVector<QPointF> out;
    for (int i = 0; i < 8; ++i)
        out.push_back(QPointF(xs[kHandleColumn[i]], ys[kHandleRow[i]]));
    return out;
}

ObjectGeometry ResizedGeometry(const Object &o, const QRectF &box, int handle, QPointF to, bool keepAspect,
                               double minExtent)
{
    ObjectGeometry g;
    g.rect = o.rect;
    g.points = o.points;
    g.fontSize = o.type == ObjType::Text ? o.fontSize : 0;
    minExtent = std::max(0.0, minExtent);

    if (HasEndPointHandles(o)) {
        if (handle != 0 && handle != 1)
            return g;
        const QPointF fixed = o.points[1 - handle];
        QPointF end = to;
        const QPointF along = o.points[handle] - fixed;
        const double length = std::hypot(along.x(), along.y());
        if (keepAspect && length > 0) {
            // The line keeps its direction: the end slides along it.
            const QPointF unit = along / length;
            const double t = QPointF::dotProduct(to - fixed, unit);
            // The drag is projected onto the line and held at least minExtent from the fixed end:
            // fixed (0,0), end (10,0) and the pointer at (5,3) give t = 5 and a new end at (5,0).
            end = fixed + unit * std::max(t, minExtent);
        } else if (QLineF(fixed, end).length() < minExtent) {
            return g; // a line shorter than that would vanish under the pointer
        }
        g.points[handle] = end;
        return g;
    }
    if (handle < 0 || handle > 7)
        return g;
    const int col = kHandleColumn[handle], row = kHandleRow[handle];
    const bool text = o.type == ObjType::Text;
    const bool proportional = keepAspect || text;
    const double w = box.width(), h = box.height();

    // The scale of each side, measured from the opposite edge.
    double sx = 1, sy = 1;
    if (col != 1 && w > 0)
        sx = col == 2 ? (to.x() - box.left()) / w : (box.right() - to.x()) / w;
    if (row != 1 && h > 0)
        sy = row == 2 ? (to.y() - box.top()) / h : (box.bottom() - to.y()) / h;
    if (text) {
        // Letters are never mirrored.
        sx = std::abs(sx);
        sy = std::abs(sy);
    }
    if (proportional) {
        double s;
        if (col != 1 && row != 1)
            s = std::max(std::abs(sx), std::abs(sy));
        else
            s = std::abs(col != 1 ? sx : sy);
        if (col != 1)
            sx = Sign(sx) * s;
        else
            sx = s;
        if (row != 1)
            sy = Sign(sy) * s;
        else
            sy = s;
    }
    // No side shrinks away under the pointer.
    const auto floorScale = [minExtent](double s, double extent) {
        if (extent <= 0)
            return s;
        // With minExtent 2 and a side of 100 units, the scale cannot fall below 0.02 in magnitude.
        const double least = minExtent / extent;
        return std::abs(s) < least ? Sign(s) * least : s;
    };
    sx = floorScale(sx, w);
    sy = floorScale(sy, h);
    if (proportional) {
        // Flooring can raise one axis alone, so the two are matched again to keep the proportion.
        const double s = std::max(std::abs(sx), std::abs(sy));
        sx = Sign(sx) * s;
        sy = Sign(sy) * s;
    }

    // Scaled about the opposite edge; an edge handle in proportion grows
    // the other side about its middle (a text from its left or top edge,
    // where its letters start).
    const double ax = col == 0 ? box.right() : col == 2 ? box.left() : (text ? box.left() : box.center().x());
    const double ay = row == 0 ? box.bottom() : row == 2 ? box.top() : (text ? box.top() : box.center().y());
    const auto map = [&](QPointF p) { return QPointF(ax + (p.x() - ax) * sx, ay + (p.y() - ay) * sy); };
    if (o.hasVertices()) {
        for (QPointF &p : g.points)
            p = map(p);
    } else {
        // Normalized because a negative scale swaps the corners.
        g.rect = QRectF(map(o.rect.topLeft()), map(o.rect.bottomRight())).normalized();
    }
    if (text)
        g.fontSize = o.fontSize * std::abs(sx);
    return g;
}

} // namespace kartavel::canvas
