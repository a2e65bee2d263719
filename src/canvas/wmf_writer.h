#pragma once
// A paint device that records what a QPainter draws as a placeable Windows
// metafile, so that any drawing code can export WMF:
//
//     WmfPaintDevice wmf(QSizeF(1.32, 0.894), 1440);
//     QPainter p(&wmf);
//     ... paint in device units (1/unitsPerInch inch) ...
//     p.end();
//     wmf.save(path, &error);
//
// Output: window origin/extent, pens (colour, width, dash, caps, joins),
// brushes (solid, hatched; other brushes by their mean colour), fonts,
// polyline, polygon, polypolygon, rectangle, ellipse, ext-text-out and
// stretch-DIB for images. Curves are flattened. Coordinates are 16-bit: when
// the page would not fit, the file uses fewer units per inch, and geometry is
// clipped to the 16-bit range rather than bent. Readers draw dashes only for
// pens one unit wide, so wider dashed lines are written as solid segments.
// Text that the Western code page cannot hold, or that is rotated, is written
// as filled outlines. Metafiles have no transparency: images are flattened on
// white and partly transparent colours become opaque.
#include <QPaintDevice>
#include <QSizeF>
#include <QString>
#include <memory>

#include "util/error.h"

namespace kartavel::canvas {

class WmfPaintEngine;

class WmfPaintDevice : public QPaintDevice {
public:
    explicit WmfPaintDevice(QSizeF sizeInches, int unitsPerInch = 1440);
    ~WmfPaintDevice() override;
    WmfPaintDevice(const WmfPaintDevice &) = delete;
    WmfPaintDevice &operator=(const WmfPaintDevice &) = delete;

    QPaintEngine *paintEngine() const override;

    QSizeF sizeInches() const { return mSizeInches; }
    int unitsPerInch() const { return mUnitsPerInch; }
    // Units per inch of the file itself (fewer than unitsPerInch() when the
    // page would overflow 16-bit coordinates).
    int fileUnitsPerInch() const;

    // The complete metafile of what has been painted (valid after the painter
    // has ended; a new painter starts a new picture).
    QByteArray data() const;
    // Writes data() atomically; on failure fills error and returns false.
    bool save(const QString &path, Error *error) const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    QSizeF mSizeInches;
    int mUnitsPerInch;
    std::unique_ptr<WmfPaintEngine> mEngine;
};

} // namespace kartavel::canvas
