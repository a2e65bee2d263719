/*
 * Holds a canvas picture's zoomed size and pan offset inside a map frame, in frame twips, and
 * draws it from them. setPicFit mode 2 sets those values to centre the picture at its largest
 * proportional size, and paint scales them onto the target rectangle, clipped to it.
 */
#include "worksheet/picture_map_view.h"

#include <QPainter>

#include "canvas/renderer.h"

namespace kartavel {

PictureMapView::PictureMapView(std::shared_ptr<canvas::Picture> picture, std::function<QSizeF()> frameSize)
    : mPicture(std::move(picture)), mFrameSize(std::move(frameSize))
{
}

double PictureMapView::OrigWidth() const
{
    return mPicture->size().width();
}

double PictureMapView::OrigHeight() const
{
    return mPicture->size().height();
}

void PictureMapView::setPicFit(int mode)
{
    if (mode != 2)
        return;
    const QSizeF frame = mFrameSize();
    const QSizeF own = mPicture->size();
    if (own.width() <= 0 || own.height() <= 0 || frame.width() <= 0 || frame.height() <= 0)
        return;
    // The smaller ratio keeps the whole picture inside the frame: a 400×400 picture in a 2000×1000
    // frame scales by 2.5 to 1000×1000, offset 500 across and 0 down.
    const double scale = std::min(frame.width() / own.width(), frame.height() / own.height());
    mXSize = own.width() * scale;
    mYSize = own.height() * scale;
    mXOfs = (frame.width() - mXSize) / 2;
    mYOfs = (frame.height() - mYSize) / 2;
}

void PictureMapView::paint(QPainter &painter, const QRectF &target) const
{
    const QSizeF frame = mFrameSize();
    if (frame.width() <= 0 || mXSize <= 0 || mYSize <= 0)
        return;
    // k converts frame twips to target units; it comes from the widths alone and scales the
    // heights too.
    const double k = target.width() / frame.width();
    const QRectF shown(target.left() + mXOfs * k, target.top() + mYOfs * k, mXSize * k, mYSize * k);
    painter.save();
    painter.setClipRect(target, Qt::IntersectClip);
    canvas::RenderPicture(painter, *mPicture, QRectF(QPointF(0, 0), mPicture->size()), shown);
    painter.restore();
}

} // namespace kartavel
