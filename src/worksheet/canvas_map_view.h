#pragma once
// The page's map frame shown through the canvas: the frame's place and size
// stay with the page (the layout moves them), the zoom, pan and picture with
// the canvas.
#include <functional>
#include <memory>

#include "canvas/canvas.h"
#include "worksheet/map_view.h"

namespace kartavel {

class CanvasMapView : public MapView {
public:
    // `frameSize` answers the frame's current size in twips.
    CanvasMapView(std::shared_ptr<canvas::Canvas> canvas, std::function<QSizeF()> frameSize);

    double PicXSize() const override { return mCanvas->PicXSize(); }
    double PicYSize() const override { return mCanvas->PicYSize(); }
    void setPicXSize(double v) override { mCanvas->setPicXSize(v); }
    void setPicYSize(double v) override { mCanvas->setPicYSize(v); }
    double PicXOfs() const override { return mCanvas->PicXOfs(); }
    double PicYOfs() const override { return mCanvas->PicYOfs(); }
    void setPicXOfs(double v) override { mCanvas->setPicXOfs(v); }
    void setPicYOfs(double v) override { mCanvas->setPicYOfs(v); }
    double OrigWidth() const override { return mCanvas->OrigWidth(); }
    double OrigHeight() const override { return mCanvas->OrigHeight(); }
    void setPicFit(int mode) override;
    void setRedraw(bool on) override { mCanvas->setRedraw(on); }

    void paint(QPainter &painter, const QRectF &target) const override;

    canvas::Canvas &canvas() const { return *mCanvas; }

private:
    // The canvas control takes the frame's size before it fits or draws.
    void syncSize() const;

    std::shared_ptr<canvas::Canvas> mCanvas;
    std::function<QSizeF()> mFrameSize;
};

} // namespace kartavel
