/*
 * Turns a worksheet page into a zoomable widget and lets a drag on the map frame's right or bottom
 * edge resize it. Widget pixels become twips by dividing by pixelsPerTwip, and painting scales the
 * painter by the same factor so PaintPage can draw in twips. A drag runs press, then move, then
 * release. Press finds the grip and calls BeginFrameDrag, move feeds FrameOverlayMoved while the
 * worksheet's drag flags are set, and release calls FrameDragReleased and emits frameResized.
 * Child widgets laid over the page get an event filter, so their input reaches the same handlers,
 * mapped into this widget.
 */
#include "layout/page_view.h"

#include <QChildEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

#include "layout/map_frame.h"
#include "layout/page_painter.h"
#include "worksheet/worksheet.h"

namespace kartavel {

WorksheetPageView::WorksheetPageView(Worksheet *worksheet, QWidget *parent)
    : QWidget(parent), mWorksheet(worksheet)
{
    // Opaque painting tells Qt not to clear the background first, so paintEvent must cover the
    // whole rect itself, which it does with the window colour.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Tracking delivers moves with no button held, which is how the sizing cursor appears while
    // the pointer only hovers over a grip.
    setMouseTracking(true);
}

double WorksheetPageView::pixelsPerTwip() const
{
    return logicalDpiX() / kTwipsPerInch * mZoom;
}

void WorksheetPageView::setPageZoom(double zoom)
{
    // The negated test also turns away NaN, which fails every comparison. An unchanged zoom
    // returns early, so no relayout or repaint is queued.
    if (!(zoom > 0) || !std::isfinite(zoom) || zoom == mZoom)
        return;
    mZoom = zoom;
    updateGeometry();
    update();
}

void WorksheetPageView::setDrawMap(bool on)
{
    mDrawMap = on;
    update();
}

QSize WorksheetPageView::sizeHint() const
{
    if (!mWorksheet)
        return QWidget::sizeHint();
    const double k = pixelsPerTwip();
    return QSize(int(std::ceil(mWorksheet->picWorksheet.width * k)),
                 int(std::ceil(mWorksheet->picWorksheet.height * k)));
}

QPointF WorksheetPageView::toPage(const QPointF &pos) const
{
    return pos / pixelsPerTwip();
}

char WorksheetPageView::gripAt(const QPointF &p) const
{
    if (!mWorksheet)
        return 0;
    const canvas::Canvas &c = mWorksheet->mdMap;
    if (!c.Visible() || c.Width() <= 0 || c.Height() <= 0)
        return 0;
    // The grip straddles the drawn edge: half inside the frame, half on
    // the exposed strip, and never narrower than the strip itself.
    const double half = std::max(kGripPixels / 2 / pixelsPerTwip(), kOverlayMargin / 2);
    const double right = c.Left() + c.Width(), bottom = c.Top() + c.Height();
    // The right grip runs down past the bottom edge by half, and the bottom grip runs past the
    // right edge, so the corner is covered. At the corner the right edge is tested first and wins.
    const bool alongRight = p.y() >= c.Top() && p.y() <= bottom + half;
    const bool alongBottom = p.x() >= c.Left() && p.x() <= right + half;
    if (alongRight && std::abs(p.x() - right) <= half)
        return 'r';
    if (alongBottom && std::abs(p.y() - bottom) <= half)
        return 'b';
    return 0;
}

void WorksheetPageView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    if (!mWorksheet)
        return;
    const double k = pixelsPerTwip();
    p.scale(k, k);
    PagePaintOptions options;
    options.drawMap = mDrawMap;
    PaintPage(p, *mWorksheet, options);
}

bool WorksheetPageView::press(const QPointF &pos, Qt::MouseButton button)
{
    if (!mWorksheet || button != Qt::LeftButton)
        return false;
    const QPointF page = toPage(pos);
    const char grip = gripAt(page);
    if (!grip)
        return false;
    const canvas::Canvas &c = mWorksheet->mdMap;
    // Keeps the signed gap between the pointer and the edge on the dragged axis. A grip taken 30
    // twips right of the right edge stores 30, and move subtracts it, so the edge stays 30 twips
    // behind the pointer instead of jumping.
    mGripOffset = grip == 'r' ? page.x() - (c.Left() + c.Width()) : page.y() - (c.Top() + c.Height());
    BeginFrameDrag(*mWorksheet, grip == 'r');
    update();
    return true;
}

bool WorksheetPageView::move(const QPointF &pos, Qt::MouseButtons buttons, QWidget *over)
{
    if (!mWorksheet)
        return false;
    Worksheet &ws = *mWorksheet;
    const QPointF page = toPage(pos);
    const bool dragging = ws.mblnDragFrameBottom || ws.mblnDragFrameRight;
    if (!dragging && buttons != Qt::NoButton)
        return false; // another drag (a pan, a drawing tool) owns the pointer
    const char grip = dragging ? (ws.mblnDragFrameRight ? 'r' : 'b') : gripAt(page);
    if (!grip) {
        // Only the sizing arrows set here are taken back.
        if (mCursorOwner) {
            mCursorOwner->unsetCursor();
            mCursorOwner = nullptr;
        }
        return false;
    }
    // When the pointer passes between the view and an overlaid child, the previous widget's cursor
    // is reset before the new one takes it. mCursorOwner is a QPointer, so a destroyed widget
    // reads as null here.
    if (mCursorOwner && mCursorOwner != over)
        mCursorOwner->unsetCursor();
    over->setCursor(grip == 'r' ? Qt::SizeHorCursor : Qt::SizeVerCursor);
    mCursorOwner = over;
    if (!dragging)
        return false; // the map below keeps its own hover handling
    // Overlay coordinates as if the pointer were on the exposed strip, so
    // the edge follows the pointer and the limits stay those of the strip.
    const double x = page.x() - mGripOffset - ws.imgPicSize.left + kEdgeGrip;
    const double y = page.y() - mGripOffset - ws.imgPicSize.top + kEdgeGrip;
    FrameOverlayMoved(ws, ws.mblnDragFrameRight ? x : 0, ws.mblnDragFrameBottom ? y : 0);
    update();
    return true;
}

bool WorksheetPageView::release()
{
    if (!mWorksheet || !(mWorksheet->mblnDragFrameBottom || mWorksheet->mblnDragFrameRight))
        return false;
    FrameDragReleased(*mWorksheet);
    update();
    Q_EMIT frameResized();
    return true;
}

void WorksheetPageView::mousePressEvent(QMouseEvent *event)
{
    if (!press(event->position(), event->button()))
        QWidget::mousePressEvent(event);
}

void WorksheetPageView::mouseMoveEvent(QMouseEvent *event)
{
    move(event->position(), event->buttons(), this);
}

void WorksheetPageView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!release())
        QWidget::mouseReleaseEvent(event);
}

void WorksheetPageView::wheelEvent(QWheelEvent *event)
{
    if (!wheel(event->position(), event->angleDelta().y(), event->modifiers()))
        event->ignore(); // the scroll area scrolls
}

bool WorksheetPageView::wheel(const QPointF &pos, int delta, Qt::KeyboardModifiers modifiers)
{
    if (!(modifiers & Qt::ControlModifier) || !mWorksheet)
        return false;
    // Whole notches only (120 eighths of a degree); touch pads send parts.
    mWheelRemainder += delta;
    // Integer division truncates toward zero and the remainder keeps its sign. Deltas of 40, 40
    // and 40 give 0, 0 and then 1 step, and -130 gives -1 step with -10 left over.
    const int steps = mWheelRemainder / 120;
    mWheelRemainder -= steps * 120;
    // Still returns true with no whole step, so a partial Ctrl+wheel is consumed and does not
    // scroll the area.
    if (!steps)
        return true;
    const QPointF page = toPage(pos);
    const canvas::Canvas &c = mWorksheet->mdMap;
    // The frame rectangle in twips decides which zoom is requested; while the map is hidden, the
    // page zoom is always requested.
    if (c.Visible() && QRectF(c.Left(), c.Top(), c.Width(), c.Height()).contains(page))
        Q_EMIT mapZoomRequested(steps, page);
    else
        Q_EMIT pageZoomRequested(steps);
    return true;
}

void WorksheetPageView::childEvent(QChildEvent *event)
{
    // The live map lies over the frame: the grips along its edges must
    // reach the page through it.
    if (event->added() && event->child()->isWidgetType())
        event->child()->installEventFilter(this);
    QWidget::childEvent(event);
}

bool WorksheetPageView::eventFilter(QObject *watched, QEvent *event)
{
    auto *child = qobject_cast<QWidget *>(watched);
    if (child && child->parentWidget() == this) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *e = static_cast<QMouseEvent *>(event);
            // Returning true consumes the event, so the child never sees a grip press; any other
            // press goes on to the child unchanged.
            if (press(child->mapToParent(e->position()), e->button()))
                return true;
            break;
        }
        case QEvent::MouseMove: {
            auto *e = static_cast<QMouseEvent *>(event);
            if (move(child->mapToParent(e->position()), e->buttons(), child))
                return true;
            break;
        }
        case QEvent::MouseButtonRelease:
            if (release())
                return true;
            break;
        case QEvent::Wheel: {
            // Ctrl+wheel over the map zooms it here, before the map view.
            auto *e = static_cast<QWheelEvent *>(event);
            if (wheel(child->mapToParent(e->position()), e->angleDelta().y(), e->modifiers()))
                return true;
            break;
        }
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kartavel
