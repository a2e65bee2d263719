#include "layout/page_view.h"

#include <QMouseEvent>
#include <QPainter>

#include "layout/page_painter.h"
#include "layout/map_frame.h"
#include "worksheet/worksheet.h"

namespace kartavel {

WorksheetPageView::WorksheetPageView(Worksheet *worksheet, QWidget *parent)
    : QWidget(parent), mWorksheet(worksheet)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

double WorksheetPageView::pixelsPerTwip() const
{
    return logicalDpiX() / kTwipsPerInch;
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

bool WorksheetPageView::onOverlayStrip(const QPointF &p) const
{
    const FrameOverlay &o = mWorksheet->imgPicSize;
    const canvas::Canvas &c = mWorksheet->mdMap;
    const QRectF overlay(o.left, o.top, o.width, o.height);
    return overlay.contains(p) && !QRectF(c.Left(), c.Top(), c.Width(), c.Height()).contains(p);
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

void WorksheetPageView::mousePressEvent(QMouseEvent *event)
{
    const QPointF page = toPage(event->position());
    if (mWorksheet && event->button() == Qt::LeftButton && onOverlayStrip(page)) {
        FrameOverlayPressed(*mWorksheet, page.x() - mWorksheet->imgPicSize.left);
        update();
        return;
    }
    QWidget::mousePressEvent(event);
}

void WorksheetPageView::mouseMoveEvent(QMouseEvent *event)
{
    if (!mWorksheet)
        return;
    Worksheet &ws = *mWorksheet;
    const QPointF page = toPage(event->position());
    const bool dragging = ws.mblnDragFrameBottom || ws.mblnDragFrameRight;
    if (dragging || onOverlayStrip(page)) {
        const EdgeCursor c =
            FrameOverlayMoved(ws, page.x() - ws.imgPicSize.left, page.y() - ws.imgPicSize.top);
        setCursor(c == EdgeCursor::SizeHorizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor);
        if (dragging)
            update();
    } else {
        unsetCursor();
    }
}

void WorksheetPageView::mouseReleaseEvent(QMouseEvent *event)
{
    if (mWorksheet && (mWorksheet->mblnDragFrameBottom || mWorksheet->mblnDragFrameRight)) {
        FrameDragReleased(*mWorksheet);
        update();
        Q_EMIT frameResized();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace kartavel
