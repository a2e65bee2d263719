/*
 * Presents a canvas as a MapView. Before it fits or paints, it copies the frame's current size
 * from the callback into the canvas.
 */
#include "worksheet/canvas_map_view.h"

#include <QPainter>

namespace kartavel {

CanvasMapView::CanvasMapView(std::shared_ptr<canvas::Canvas> canvas, std::function<QSizeF()> frameSize)
    : mCanvas(std::move(canvas)), mFrameSize(std::move(frameSize))
{
}

void CanvasMapView::syncSize() const
{
    const QSizeF size = mFrameSize();
    // A non-positive size is ignored, and a dimension is set only when it differs, so an unchanged
    // frame costs nothing.
    if (size.width() > 0 && size.width() != mCanvas->Width())
        mCanvas->setWidth(size.width());
    if (size.height() > 0 && size.height() != mCanvas->Height())
        mCanvas->setHeight(size.height());
}

void CanvasMapView::setPicFit(int mode)
{
    syncSize();
    mCanvas->setPicFit(mode);
}

void CanvasMapView::paint(QPainter &painter, const QRectF &target) const
{
    syncSize();
    painter.save();
    painter.setClipRect(target, Qt::IntersectClip);
    mCanvas->renderView(painter, target);
    painter.restore();
}

} // namespace kartavel
