#pragma once
// A Windows metafile (WMF) player of our own, onto any QPainter.
//
// Metafiles come from users (clip-art for the header picture, quick symbols),
// so the reader trusts nothing: every record, count and bitmap header is
// checked against the bytes present, and hard limits bound the file size, the
// number of records and objects and the pixels of embedded bitmaps. A file is
// decoded and checked completely by load(); play() then only draws.
#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "util/error.h"

class QPainter;

namespace kartavel::canvas {

struct WmfLimits {
    static constexpr qsizetype kMaxFileBytes = 32 * 1024 * 1024;
    static constexpr int kMaxRecords = 1'000'000;
    // Size of the object table a file may ask for (pens, brushes, fonts...).
    static constexpr int kMaxObjects = 4096;
    // Pixels of one embedded bitmap, and of all of them together.
    static constexpr qint64 kMaxBitmapPixels = 16 * 1024 * 1024;
    static constexpr qint64 kMaxTotalBitmapPixels = 64 * 1024 * 1024;
    static constexpr int kMaxSavedStates = 256;
    // Files without a placeable header state no size: their logical units
    // count as screen pixels unless a metric mapping mode says otherwise.
    static constexpr int kFallbackUnitsPerInch = 96;
    // Records that can be checked cheaply can still be slow to draw (a few
    // thousand lines across the whole target, many times over): play() stops
    // after this long and leaves the rest undrawn.
    static constexpr int kMaxPlayMilliseconds = 3000;
};

class WmfPicture {
public:
    // Decodes and checks the whole file. On failure returns nothing and, when
    // error is given, fills it with err::kInvalidPicture and a description.
    static std::optional<WmfPicture> load(const QByteArray &data, Error *error);
    // The same with a smaller allowance for the pixels of all embedded
    // bitmaps together (never more than kMaxTotalBitmapPixels).
    static std::optional<WmfPicture> load(const QByteArray &data, Error *error, qint64 maxBitmapPixels);
    static std::optional<WmfPicture> loadFile(const QString &path, Error *error);

    // The picture's own size in inches (placeable header: bounding box over
    // units per inch; otherwise the logical bounds over unitsPerInch()).
    QSizeF sizeInches() const;
    // The picture's frame in its logical units: what play() maps onto the target.
    QRectF bounds() const;
    int unitsPerInch() const;
    bool isPlaceable() const;
    int recordCount() const;
    // Memory the decoded picture holds: its bytes and its bitmaps.
    qint64 decodedBytes() const;

    // Draws the picture scaled into target (in the painter's current
    // coordinates), clipped to it. The painter's state is left as it was.
    void play(QPainter &painter, const QRectF &target) const;

    // Convenience: the picture rendered on white into an image of the given size.
    QImage toImage(const QSize &size, const QColor &background = Qt::white) const;

    struct Data;

private:
    explicit WmfPicture(std::shared_ptr<const Data> d) : d(std::move(d)) {}
    std::shared_ptr<const Data> d;
};

} // namespace kartavel::canvas
