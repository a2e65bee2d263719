#pragma once
// The map frame's view of a canvas picture: the zoomed size and pan offset
// of the picture inside the frame, in twips on the page.
#include <functional>
#include <memory>

#include "canvas/picture.h"
#include "worksheet/map_view.h"

namespace kartavel {

class PictureMapView : public MapView {
public:
    // `frameSize` answers the frame's current size in twips (for PicFit).
    PictureMapView(std::shared_ptr<canvas::Picture> picture, std::function<QSizeF()> frameSize);

    double PicXSize() const override { return mXSize; }
    double PicYSize() const override { return mYSize; }
    void setPicXSize(double v) override { mXSize = v; }
    void setPicYSize(double v) override { mYSize = v; }
    double PicXOfs() const override { return mXOfs; }
    double PicYOfs() const override { return mYOfs; }
    void setPicXOfs(double v) override { mXOfs = v; }
    void setPicYOfs(double v) override { mYOfs = v; }
    double OrigWidth() const override;
    double OrigHeight() const override;
    // 2 scales the picture to fit the frame keeping its proportions.
    void setPicFit(int mode) override;
    void setRedraw(bool on) override { mRedraw = on; }
    bool redraw() const { return mRedraw; }

    void paint(QPainter &painter, const QRectF &target) const override;

    const canvas::Picture &picture() const { return *mPicture; }

private:
    std::shared_ptr<canvas::Picture> mPicture;
    std::function<QSizeF()> mFrameSize;
    double mXSize = 0, mYSize = 0, mXOfs = 0, mYOfs = 0;
    bool mRedraw = true;
};

} // namespace kartavel
