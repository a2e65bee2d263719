#pragma once
// What the worksheet needs from the canvas that shows the map inside the
// frame: the displayed picture size (zoom), the pan offset, the picture's own
// size, and drawing the shown part into a rectangle. Units are the canvas's.
#include <QRectF>

class QPainter;

namespace kartavel {

class MapView {
public:
    virtual ~MapView() = default;

    virtual double PicXSize() const = 0;
    virtual double PicYSize() const = 0;
    virtual void setPicXSize(double v) = 0;
    virtual void setPicYSize(double v) = 0;
    virtual double PicXOfs() const = 0;
    virtual double PicYOfs() const = 0;
    virtual void setPicXOfs(double v) = 0;
    virtual void setPicYOfs(double v) = 0;
    virtual double OrigWidth() const = 0;
    virtual double OrigHeight() const = 0;
    // 2 fits the picture into the control once, 0 keeps the set sizes.
    virtual void setPicFit(int mode) = 0;
    // Off during multi-step changes.
    virtual void setRedraw(bool on) = 0;

    // Draws the part of the picture that the frame shows into `target`.
    virtual void paint(QPainter &painter, const QRectF &target) const = 0;
};

// A view without a drawing: the frame's numbers only. A worksheet holds one
// until its canvas is attached.
class EmptyMapView : public MapView {
public:
    double PicXSize() const override { return mXSize; }
    double PicYSize() const override { return mYSize; }
    void setPicXSize(double v) override { mXSize = v; }
    void setPicYSize(double v) override { mYSize = v; }
    double PicXOfs() const override { return mXOfs; }
    double PicYOfs() const override { return mYOfs; }
    void setPicXOfs(double v) override { mXOfs = v; }
    void setPicYOfs(double v) override { mYOfs = v; }
    double OrigWidth() const override { return mOrigWidth; }
    double OrigHeight() const override { return mOrigHeight; }
    void setOrigSize(double w, double h)
    {
        mOrigWidth = w;
        mOrigHeight = h;
    }
    void setPicFit(int) override {}
    void setRedraw(bool) override {}
    void paint(QPainter &, const QRectF &) const override {}

private:
    double mXSize = 0, mYSize = 0, mXOfs = 0, mYOfs = 0, mOrigWidth = 0, mOrigHeight = 0;
};

} // namespace kartavel
