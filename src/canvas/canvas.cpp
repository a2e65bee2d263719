/*
 * Implements the canvas: it holds one Picture, the view's twip settings and a list of listeners,
 * and each setter or edit changes that state and then calls notify so whoever shows the canvas can
 * redraw. Edits to objects go through the Picture model and are recorded for undo with
 * recordAdded, recordRemoval or record. Hit tests and rubber-band searches ask the picture's
 * spatial index for candidate slots by bounding box, then test each object's own shape. Saving as
 * BMP or metafile and ExportDC all draw through RenderPicture, which maps a rectangle of picture
 * units onto a target rectangle.
 */
#include "canvas/canvas.h"
#include "canvas/canvas_checks.h"

#include "canvas/canvas_edit_step.h"
#include "canvas/renderer.h"
#include "canvas/spatial_index.h"
#include "util/atomic_write.h"
#include "util/error.h"

#if __has_include("canvas/wmf_writer.h")
#include "canvas/wmf_writer.h"
// Set to 1 only when the metafile writer header is present; without it, format 2 in SavePicture
// raises an error instead of writing.
#define KARTAVEL_HAVE_WMF_WRITER 1
#else
#define KARTAVEL_HAVE_WMF_WRITER 0
#endif

#include <QImageWriter>
#include <QPainter>
#include <QBuffer>
#include <QUndoStack>

#include <cmath>

namespace kartavel::canvas {

using Kind = canvas::ObjType;

namespace {

// Distance from p to the closed segment a-b: t is p's projection along the segment as a fraction
// of its length, clamped to [0, 1] so points past an end measure to that end; a zero-length
// segment uses t = 0, the distance to a. E.g. p (5, 3), a (0, 0), b (10, 0): t = 0.5, distance 3.
double SegmentDistance(QPointF p, QPointF a, QPointF b)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x() - (a.x() + t * dx), p.y() - (a.y() + t * dy));
}
} // namespace

// The view starts with its shown size equal to the default picture's width and height.
Canvas::Canvas() : mUndo(std::make_unique<QUndoStack>())
{
    mPicXSize = mPicture.size().width();
    mPicYSize = mPicture.size().height();
}

Canvas::~Canvas()
{
    // The stack empties itself as it goes and says so; whoever listens may
    // already be half gone with the canvas's owner.
    mUndo->blockSignals(true);
}

// Picture and View changes are dropped while Redraw is off; Geometry and Visibility changes are
// always passed on.
void Canvas::notify(CanvasChange c)
{
    if (!mRedraw && (c == CanvasChange::Picture || c == CanvasChange::View))
        return;
    // Listeners added during this call are not told of this change, since the loop runs over the
    // copy.
    const auto listeners = mListeners; // a listener may remove itself
    for (const auto &[id, l] : listeners)
        l(c);
}

// Ids count up from 1 and are not reused; removeListener takes the returned id.
int Canvas::addListener(Listener l)
{
    mListeners.push_back({mNextListener, std::move(l)});
    return mNextListener++;
}

void Canvas::removeListener(int id)
{
    // An unknown id removes nothing.
    std::erase_if(mListeners, [id](const auto &e) { return e.first == id; });
}

void Canvas::resetObjects()
{
    // 5 is the number that stands for no current object (see Current), so the next search starts
    // from the beginning.
    mCurrent = 5;
    mGroup = kNoHandle;
}

// The view settings stay; the undo stack is emptied because its steps name handles of the old
// picture.
void Canvas::setPicture(Picture picture)
{
    mPicture = std::move(picture);
    resetObjects();
    mUndo->clear();
    notify(CanvasChange::Picture);
}

// ------------------------------------------------------------ files

void Canvas::LoadPicture(const QString &path)
{
    // Unlike setPicture, loading also resets the shown size to the file's own size with zero
    // offsets, then refits when fit mode 2 is on.
    Picture p = LoadPictureFile(path);
    mPicture = std::move(p);
    resetObjects();
    mUndo->clear();
    // Shown at its own size until the caller fits or zooms it.
    mPicXSize = OrigWidth();
    mPicYSize = OrigHeight();
    mPicXOfs = mPicYOfs = 0;
    if (mPicFit == 2)
        setPicFit(2);
    notify(CanvasChange::Picture);
}

void Canvas::SavePicture(const QString &path, int /*option*/, int format)
{
    if (format == kFormatOwn) {
        SavePictureFile(mPicture, path);
        return;
    }
    if (format == kFormatBmp) {
        // BMP size is the back picture's pixels, else the control's twips over twips per pixel;
        // e.g. 5040 x 5040 twips at 15 twips per pixel give 336 x 336 pixels.
        QSize size = mBackPicture.size();
        if (size.isEmpty())
            size =
                QSize(int(std::lround(mWidth / mTwipsPerPixel)), int(std::lround(mHeight / mTwipsPerPixel)));
        // Empty sizes and sides over 30000 pixels are refused before any image is allocated.
        if (size.isEmpty() || size.width() > 30000 || size.height() > 30000)
            BadArgument(QStringLiteral("The canvas is too small or too large to save as a bitmap."));
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            renderView(p, QRectF(QPointF(0, 0), QSizeF(size)));
        }
        // The image is encoded into memory first and written only after that succeeds, so an
        // encoding error does not touch the file at path.
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "bmp");
        if (!writer.write(image))
            Raise(err::kInvalidPicture, writer.errorString() + QStringLiteral(": ") + path);
        if (const Error e = WriteFileAtomically(path, buffer.data()); e.number)
            throw KartavelError(e);
        return;
    }
    if (format == kFormatWmf) {
#if KARTAVEL_HAVE_WMF_WRITER
        // As large as the control (or its back picture), in twips.
        QSizeF twips(mWidth, mHeight);
        // Back picture pixels times twips per pixel; e.g. 800 x 600 pixels at 15 give 12000 x 9000
        // twips.
        if (!mBackPicture.isNull())
            twips = QSizeF(mBackPicture.size()) * mTwipsPerPixel;
        if (twips.isEmpty())
            BadArgument(QStringLiteral("The canvas is too small to save as a metafile."));
        WmfPaintDevice wmf(twips / 1440.0, 1440);
        {
            QPainter p(&wmf);
            renderView(p, QRectF(0, 0, twips.width(), twips.height()));
        }
        Error e;
        if (!wmf.save(path, &e))
            Raise(e.number, e.description);
        return;
#else
        Raise(err::kInvalidProcedureCall,
              QStringLiteral("Saving a canvas as a Windows metafile is not available in this version."));
#endif
    }
    // Any format other than 10, 1 and 2 reaches this.
    BadArgument(QStringLiteral("Unknown picture format %1.").arg(format));
}

// ------------------------------------------------------------ view

void Canvas::setPicXOfs(double v)
{
    // Offsets may be any value Checked accepts, negative included; only the view changes, so
    // listeners get View.
    mPicXOfs = Checked(v, "PicXOfs");
    notify(CanvasChange::View);
}

void Canvas::setPicYOfs(double v)
{
    mPicYOfs = Checked(v, "PicYOfs");
    notify(CanvasChange::View);
}

void Canvas::setPicXSize(double v)
{
    // Written as not greater than zero so a NaN fails too; the mapping functions divide by these
    // sizes.
    if (!(Checked(v, "PicXSize") > 0))
        BadArgument(QStringLiteral("The picture size must be positive."));
    mPicXSize = v;
    notify(CanvasChange::View);
}

void Canvas::setPicYSize(double v)
{
    if (!(Checked(v, "PicYSize") > 0))
        BadArgument(QStringLiteral("The picture size must be positive."));
    mPicYSize = v;
    notify(CanvasChange::View);
}

void Canvas::setPicFit(int v)
{
    // The value is stored whatever it is; only 2 with a non-empty control acts, scaling by the
    // smaller ratio so the whole picture fits. E.g. control 5040 x 2520, picture 5000 x 5000: s =
    // 0.504, shown size 2520 x 2520.
    mPicFit = v;
    if (v == 2 && mWidth > 0 && mHeight > 0) {
        const double s = std::min(mWidth / OrigWidth(), mHeight / OrigHeight());
        mPicXSize = OrigWidth() * s;
        mPicYSize = OrigHeight() * s;
        mPicXOfs = mPicYOfs = 0;
        notify(CanvasChange::View);
    }
}

void Canvas::setRedraw(bool on)
{
    // Only the off-to-on edge notifies, with a Picture change so views redraw everything skipped
    // meanwhile.
    const bool was = mRedraw;
    mRedraw = on;
    if (on && !was)
        notify(CanvasChange::Picture);
}

void Canvas::setLeft(double v)
{
    mLeft = Checked(v, "Left");
    notify(CanvasChange::Geometry);
}

void Canvas::setTop(double v)
{
    mTop = Checked(v, "Top");
    notify(CanvasChange::Geometry);
}

void Canvas::setWidth(double v)
{
    // Zero is allowed; only negative widths are refused.
    if (Checked(v, "Width") < 0)
        BadArgument(QStringLiteral("The width cannot be negative."));
    mWidth = v;
    notify(CanvasChange::Geometry);
}

void Canvas::setHeight(double v)
{
    if (Checked(v, "Height") < 0)
        BadArgument(QStringLiteral("The height cannot be negative."));
    mHeight = v;
    notify(CanvasChange::Geometry);
}

void Canvas::setVisible(bool v)
{
    mVisible = v;
    notify(CanvasChange::Visibility);
}

void Canvas::setTwipsPerPixel(double v)
{
    // A nonpositive or unchanged value is ignored without error, so setting the same scale again
    // sends nothing.
    if (Checked(v, "twips per pixel") > 0 && v != mTwipsPerPixel) {
        mTwipsPerPixel = v;
        // A view shown at another scale places itself anew.
        notify(CanvasChange::Geometry);
    }
}

double Canvas::ScreenToPicX(double pixel) const
{
    // Pixels times twips per pixel, plus the pan offset, give twips into the displayed picture;
    // original over shown width turns that into picture units. E.g. 15 twips per pixel, offset 0,
    // PicXSize 2500, OrigWidth 5000: pixel 100 is 1500 twips, picture x 3000.
    return (pixel * mTwipsPerPixel + mPicXOfs) * OrigWidth() / mPicXSize;
}

double Canvas::ScreenToPicY(double pixel) const
{
    return (pixel * mTwipsPerPixel + mPicYOfs) * OrigHeight() / mPicYSize;
}

QPointF Canvas::pictureToPixel(QPointF p) const
{
    // The inverse of ScreenToPicX and ScreenToPicY: scale to displayed twips, subtract the offset,
    // divide by twips per pixel.
    return QPointF((p.x() * mPicXSize / OrigWidth() - mPicXOfs) / mTwipsPerPixel,
                   (p.y() * mPicYSize / OrigHeight() - mPicYOfs) / mTwipsPerPixel);
}

QRectF Canvas::visiblePictureRect() const
{
    // Offsets and control size are twips of the displayed picture; kx and ky convert them to
    // picture units, so the rectangle starts at the panned point and spans the control.
    const double kx = OrigWidth() / mPicXSize, ky = OrigHeight() / mPicYSize;
    return QRectF(mPicXOfs * kx, mPicYOfs * ky, mWidth * kx, mHeight * ky);
}

void Canvas::renderView(QPainter &painter, const QRectF &target, bool withSelection) const
{
    // The back picture goes first, at its own pixel size at the target's corner, so the objects
    // paint over it.
    if (!mBackPicture.isNull())
        painter.drawImage(target.topLeft(), mBackPicture);
    RenderOptions o;
    o.selection = withSelection;
    // Pattern density follows the print: device pixels across the target over the printed width in
    // inches. E.g. 336 device pixels, Width 5040 twips, PrintScale 2: 336 * 1440 / 10080 = 48 dots
    // per inch. The hypot gives the painter's horizontal scale even when rotated.
    if (mPrintScale > 0 && mWidth > 0) {
        // Device pixels across the view, over the printed inches it stands for.
        const QTransform t = painter.combinedTransform();
        o.patternDpi = target.width() * std::hypot(t.m11(), t.m12()) * 1440.0 / (mWidth * mPrintScale);
    }
    RenderPicture(painter, mPicture, visiblePictureRect(), target, kNoHandle, o);
}

Handle Canvas::AddObject(int type, double x1, double y1, double x2, double y2)
{
    // Checked is called only to validate; its result is not needed here.
    for (double v : {x1, y1, x2, y2})
        Checked(v, "A position");
    // New objects join the group layer only while it still exists, otherwise the top level.
    const Handle layer = mPicture.contains(mGroup) ? mGroup : kNoHandle;
    // The box is normalized to nonnegative size whichever corner came first; a line keeps its
    // endpoints in the given order.
    const QRectF box = QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized();
    Object o;
    switch (Kind(type)) {
    case Kind::Text: o.type = Kind::Text; break;
    case Kind::Picture:
        o.type = Kind::Picture;
        // A picture takes the image last given to DrawPicture, which stays set for later pictures.
        o.image = mNextImage;
        break;
    case Kind::Rectangle: o.type = Kind::Rectangle; break;
    case Kind::Ellipse: o.type = Kind::Ellipse; break;
    case Kind::Line:
        o.type = Kind::Line;
        o.points = {QPointF(x1, y1), QPointF(x2, y2)};
        break;
    // Every other kind, freehand, polygon and area among them, is refused here.
    default: BadArgument(QStringLiteral("Objects of type %1 cannot be added this way.").arg(type));
    }
    o.rect = box;
    const Handle h = mPicture.addObject(layer, std::move(o));
    recordAdded(h);
    mCurrent = h;
    notify(CanvasChange::Picture);
    return h;
}

Handle Canvas::AddFreehand(const QVector<QPointF> &points)
{
    if (points.isEmpty())
        BadArgument(QStringLiteral("A freehand line needs points."));
    for (const QPointF &p : points) {
        Checked(p.x(), "A position");
        Checked(p.y(), "A position");
    }
    const Handle layer = mPicture.contains(mGroup) ? mGroup : kNoHandle;
    Object o;
    o.type = Kind::Freehand;
    o.points = points;
    const Handle h = mPicture.addObject(layer, std::move(o));
    recordAdded(h);
    mCurrent = h;
    notify(CanvasChange::Picture);
    return h;
}

Handle Canvas::AddMadeObject(Handle layer, Object object)
{
    // kNoHandle means the top level; any other handle must name an existing layer.
    if (layer != kNoHandle && (!mPicture.contains(layer) || !mPicture.at(layer).isLayer()))
        BadArgument(QStringLiteral("There is no layer %1 to add to.").arg(layer));
    // Members are cleared and the selection flag reset, so the object arrives empty and
    // unselected.
    object.members.clear();
    object.selected = false;
    const Handle h = mPicture.addObject(layer, std::move(object));
    recordAdded(h);
    notify(CanvasChange::Picture);
    return h;
}

void Canvas::DeleteObjects(int what)
{
    QVector<Handle> victims;
    // Because 2 means the selection here, handle 2 can only be deleted through the QVector
    // overload.
    if (what == kSelection) {
        for (const Object &o : mPicture.objects())
            if (o.selected)
                victims.push_back(o.handle);
    } else {
        if (!mPicture.contains(what))
            BadArgument(QStringLiteral("There is no canvas object %1.").arg(what));
        victims.push_back(what);
    }
    // Recorded while the victims are still in the picture.
    recordRemoval(victims);
    mPicture.removeMany(victims);
    // Deleting the group layer, or a layer holding it, ends the group.
    if (!mPicture.contains(mGroup))
        mGroup = kNoHandle;
    notify(CanvasChange::Picture);
}

void Canvas::DeleteObjects(const QVector<Handle> &handles)
{
    // An empty list records and notifies nothing, whereas the int overload notifies even when
    // nothing is selected.
    if (handles.isEmpty())
        return;
    // Every handle is checked before anything is recorded or removed, so one bad handle deletes
    // nothing.
    for (Handle h : handles)
        if (!mPicture.contains(h))
            BadArgument(QStringLiteral("There is no canvas object %1.").arg(h));
    recordRemoval(handles);
    mPicture.removeMany(handles);
    if (!mPicture.contains(mGroup))
        mGroup = kNoHandle;
    notify(CanvasChange::Picture);
}

void Canvas::MoveObjects(double dx, double dy, int /*flags*/)
{
    Checked(dx, "dx");
    Checked(dy, "dy");
    // True when any ancestor layer is selected: such an object moves with that layer, and listing
    // it too would move it twice. The walk stops at a missing parent.
    const auto selectedAbove = [&](const Object &o) {
        for (Handle p = o.parent; p != kNoHandle;) {
            const Object *q = mPicture.find(p);
            if (!q)
                break;
            if (q->selected)
                return true;
            p = q->parent;
        }
        return false;
    };
    QVector<Handle> moving;
    for (const Object &o : mPicture.objects())
        if (o.selected && !selectedAbove(o))
            moving.push_back(o.handle);
    for (Handle h : moving)
        mPicture.move(h, QPointF(dx, dy));
    // An empty selection or a zero move records no step, though listeners are still told.
    if (!moving.isEmpty() && (dx != 0 || dy != 0)) {
        EditStep step;
        step.kind = EditStep::Move;
        step.handles = moving;
        step.delta = QPointF(dx, dy);
        record(std::move(step));
    }
    notify(CanvasChange::Picture);
}

bool Canvas::shownWithParents(const Object &o) const
{
    // Shown only if the object and every ancestor are visible; the walk ends when find returns
    // null.
    for (const Object *q = &o; q; q = mPicture.find(q->parent))
        if (!q->visible)
            return false;
    return true;
}

Handle Canvas::hitTest(QPointF p, double tolerance) const
{
    return hitTest(p, tolerance, {});
}

Handle Canvas::hitTest(QPointF p, double tolerance, const std::function<bool(Handle)> &pickable) const
{
    // The index yields slots whose bounds meet the square of side 2 * tolerance around p; they are
    // tried from last to first and the first real hit is returned.
    const auto index = mPicture.index();
    std::vector<int> hits;
    index->query(QRectF(p.x() - tolerance, p.y() - tolerance, 2 * tolerance, 2 * tolerance), 0, index->size(),
                 hits);
    const auto &objects = mPicture.objects();
    for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
        const Object &o = objects[size_t(index->slotAt(*it))];
        if (!shownWithParents(o) || (pickable && !pickable(o.handle)))
            continue;
        bool hit = false;
        if (o.type == Kind::Area) {
            // Never outlined; only a filled one shows, and then all over.
            hit = !o.transparent &&
                  RingsContain(o.points.constData(), o.rings.constData(), int(o.rings.size()), p);
        } else if (o.hasVertices()) {
            // Vertex objects are hit near any segment within tolerance; a polygon also tests its
            // closing edge and, when not transparent, its inside by the odd-even rule.
            const qsizetype n = o.points.size();
            for (qsizetype i = 1; i < n && !hit; ++i)
                hit = SegmentDistance(p, o.points[i - 1], o.points[i]) <= tolerance;
            if (o.type == Kind::Polygon && n > 2) {
                hit = hit || SegmentDistance(p, o.points[n - 1], o.points[0]) <= tolerance;
                if (!o.transparent)
                    hit = hit || QPolygonF(o.points).containsPoint(p, Qt::OddEvenFill);
            }
            // A single point has no segments, so it is hit within tolerance of the point itself.
            if (n == 1)
                hit = QLineF(p, o.points[0]).length() <= tolerance;
        } else {
            // Other objects: the bounding box grown by tolerance on each side.
            hit = o.bounds().adjusted(-tolerance, -tolerance, tolerance, tolerance).contains(p);
        }
        if (hit)
            return o.handle;
    }
    return kNoHandle;
}

void Canvas::selectOnly(Handle h)
{
    setSelection(h == kNoHandle ? QVector<Handle>{} : QVector<Handle>{h});
}

QVector<Handle> Canvas::selection() const
{
    QVector<Handle> out;
    for (const Object &o : mPicture.objects())
        if (o.selected)
            out.push_back(o.handle);
    if (out.size() > 1) {
        // In drawing order, so that copies keep their stacking.
        QVector<Handle> ordered;
        // allInOrder walks the whole picture, so this runs only when more than one object is
        // selected.
        for (Handle h : mPicture.allInOrder())
            if (mPicture.find(h)->selected)
                ordered.push_back(h);
        return ordered;
    }
    return out;
}

void Canvas::setSelection(const QVector<Handle> &handles)
{
    // The selection is drawn from the objects, not the index: no rebuild.
    for (const Object &o : mPicture.objects())
        if (o.selected && !handles.contains(o.handle))
            mPicture.findForSmallEdit(o.handle)->selected = false;
    // Handles not in the picture are skipped without error.
    for (Handle h : handles)
        if (Object *o = mPicture.findForSmallEdit(h))
            o->selected = true;
    notify(CanvasChange::Picture);
}

bool Canvas::isPickable(Handle h) const
{
    const Object *o = mPicture.find(h);
    if (!o)
        return false;
    // The events' pickable, when set, decides alone, for layers as well.
    if (mEvents.pickable)
        return mEvents.pickable(h);
    return !o->isLayer();
}

QVector<Handle> Canvas::objectsInside(const QRectF &area, const std::function<bool(Handle)> &pickable) const
{
    QVector<Handle> out;
    const auto index = mPicture.index();
    std::vector<int> hits;
    index->query(area, 0, index->size(), hits);
    const auto &objects = mPicture.objects();
    for (int pos : hits) {
        const Object &o = objects[size_t(index->slotAt(pos))];
        // Hidden objects (as the index records them), layers and objects only partly inside are
        // left out; containment uses the index's bounds.
        if (!index->shownAt(pos) || o.isLayer() || !area.contains(index->boundsAt(pos)))
            continue;
        if (pickable && !pickable(o.handle))
            continue;
        out.push_back(o.handle);
    }
    return out;
}

// ------------------------------------------------------------ export

void Canvas::ExportDC(QPainter &painter) const
{
    // With kExportClipInView the clip is in view twips and is scaled by the ratios
    // visiblePictureRect uses. E.g. OrigWidth 5000, PicXSize 2500: a clip left of 100 becomes 200.
    QRectF clip = mClip;
    if (mExportOptions & kExportClipInView) {
        const double kx = OrigWidth() / mPicXSize, ky = OrigHeight() / mPicYSize;
        clip = QRectF(clip.left() * kx, clip.top() * ky, clip.width() * kx, clip.height() * ky);
    }
    // Both rectangles must have positive size; they are empty until set.
    if (clip.width() <= 0 || clip.height() <= 0 || mTarget.width() <= 0 || mTarget.height() <= 0)
        BadArgument(QStringLiteral("The export needs a clip and a target rectangle."));
    // When Current names an object in the picture, only that object is drawn; otherwise the whole
    // clip.
    const Handle only = mPicture.contains(mCurrent) ? mCurrent : kNoHandle;
    RenderOptions options;
    options.paperWidths = (mExportOptions & kExportPaperWidths) != 0;
    // An empty table passes no pointer, so colours are drawn as they are.
    if (!mExportPatterns.isEmpty())
        options.colourPatterns = &mExportPatterns;
    RenderPicture(painter, mPicture, clip, mTarget, only, options);
}

void Canvas::ExportDC(QPaintDevice *device) const
{
    if (!device)
        BadArgument(QStringLiteral("There is nothing to draw on."));
    QPainter painter(device);
    // A painter that could not begin on the device is refused rather than drawing nothing.
    if (!painter.isActive())
        BadArgument(QStringLiteral("The export device cannot be drawn on."));
    ExportDC(painter);
}

} // namespace kartavel::canvas
