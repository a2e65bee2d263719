#pragma once
// Lines of one pen collected as runs of connected vertices and drawn with one
// call: separate segments on raster devices (Qt's fastest thin-line path),
// one path on vector devices (PDF, SVG, printers), which keeps their output
// small. Part of the renderer; nothing else draws with it.
#include "canvas/picture.h"

#include <QPen>
#include <QRectF>
#include <QTransform>

#include <vector>

class QPainter;

namespace kartavel::canvas {

// A run of vertices as the renderer picks them (the object's own or a
// level of detail), without copying.
struct VertexSpan {
    const QPointF *data;
    qsizetype size;
    const QPointF &operator[](qsizetype i) const { return data[i]; }
};

class LineBatch {
public:
    // Batches of dashes cut by dashes(): style kCutDashes + the line style.
    static constexpr int kCutDashes = 16;
    struct StyleKey {
        ColorRef color;
        float width;
        int style;
        bool operator==(const StyleKey &) const = default;
    };

    // `scale` device pixels per picture unit; `toDevice` the painter's
    // transformation; objects smaller than `dotSize` picture units are drawn
    // as one dot, one per dot cell of `clip`.
    LineBatch(QPainter &painter, const QTransform &toDevice, double scale, const QRectF &clip, double dotSize,
              bool vectorDevice);

    // Whether lines of `key` need a new pen (and so a start()).
    bool needs(const StyleKey &key) const { return !mHave || !(key == mKey); }
    // Draws what was collected and goes on with `pen`.
    void start(const StyleKey &key, const QPen &pen);
    const QPen &pen() const { return mPen; }

    // Smaller than a dot: one dot says as much, and one per dot cell is enough.
    void dot(const QPointF &c);
    // A solid line, cut into runs where it leaves the visible area.
    void segments(const VertexSpan &pts, bool closed);
    // A dashed line of `lineStyle` 1 to 4. On pixels the dashes are cut here,
    // counted from the line's first vertex: Qt starts them anew where it cuts
    // a line at the edge of the device, so they would shift with every
    // scroll of the view and differ between a raster kept of the map and
    // the view itself.
    void dashes(const VertexSpan &pts, int lineStyle, bool closed);
    // Draws what was collected.
    void flush();

private:
    QPointF snapped(const QPointF &p) const;

    QPainter &mPainter;
    QTransform mToDevice;
    double mScale;
    QRectF mClip;
    QRectF mCull;
    double mOnePixel;
    bool mVector;
    StyleKey mKey{};
    bool mHave = false;
    QPen mPen;
    std::vector<int> mRuns;
    std::vector<QPointF> mPoints;
    std::vector<QLineF> mLines;
    // One stamp per dot cell of the target, to draw one dot per cell.
    std::vector<quint32> mDotStamps;
    double mDotSize;
    qint64 mDotCol0 = 0, mDotRow0 = 0, mDotCols = 0, mDotRows = 0;
    quint32 mDotStamp = 0;
};

} // namespace kartavel::canvas
