#include "canvas/line_batch.h"

#include "canvas/raster_shapes.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace kartavel::canvas {

LineBatch::LineBatch(QPainter &painter, const QTransform &toDevice, double scale, const QRectF &clip,
                     double dotSize, bool vectorDevice)
    : mPainter(painter), mToDevice(toDevice), mScale(scale), mClip(clip), mOnePixel(1.0 / scale),
      mVector(vectorDevice), mDotSize(dotSize)
{
    mCull = clip.adjusted(-2 * mOnePixel, -2 * mOnePixel, 2 * mOnePixel, 2 * mOnePixel);
    // The dot cells are counted from the picture's origin, so that a dot
    // lands alike whatever part of the picture is drawn.
    const double col0 = std::floor(clip.left() / dotSize), row0 = std::floor(clip.top() / dotSize);
    const double cols = std::floor(clip.right() / dotSize) - col0 + 1,
                 rows = std::floor(clip.bottom() / dotSize) - row0 + 1;
    // The cells themselves are made at the first dot: most drawings have none,
    // and a print-sized view has millions of cells to clear.
    if (cols * rows <= 8e6 && cols > 0 && rows > 0 && std::abs(col0) < 1e15 && std::abs(row0) < 1e15) {
        mDotCol0 = qint64(col0);
        mDotRow0 = qint64(row0);
        mDotCols = qint64(cols);
        mDotRows = qint64(rows);
    }
}

void LineBatch::start(const StyleKey &key, const QPen &pen)
{
    flush();
    mKey = key;
    mPen = pen;
    mHave = true;
    ++mDotStamp;
}

void LineBatch::dot(const QPointF &c)
{
    if (mDotCols > 0) {
        if (mDotStamps.empty())
            mDotStamps.assign(size_t(mDotCols * mDotRows), 0);
        const double fx = std::floor(c.x() / mDotSize) - double(mDotCol0);
        const double fy = std::floor(c.y() / mDotSize) - double(mDotRow0);
        const qint64 x = fx >= 0 && fx < double(mDotCols) ? qint64(fx) : -1;
        const qint64 y = fy >= 0 && fy < double(mDotRows) ? qint64(fy) : -1;
        if (x >= 0 && y >= 0 && x < mDotCols && y < mDotRows) {
            quint32 &stamp = mDotStamps[size_t(y * mDotCols + x)];
            if (stamp == mDotStamp)
                return;
            stamp = mDotStamp;
        }
    }
    mRuns.push_back(2);
    mPoints.push_back(c);
    mPoints.push_back(c + QPointF(mOnePixel * 0.5, 0));
}

void LineBatch::dashes(const VertexSpan &pts, int lineStyle, bool closed)
{
    // Qt's patterns, in pen widths (a thin line's is one pixel).
    static const std::vector<double> kPatterns[] = {{4, 2}, {4, 2}, {1, 2}, {4, 2, 1, 2}, {4, 2, 1, 2, 1, 2}};
    const std::vector<double> &pattern = kPatterns[std::clamp(lineStyle, 1, 4)];
    const double unit = std::max(1.0, mPen.widthF());
    const qsizetype n = pts.size;
    double period = 0;
    for (double d : pattern)
        period += d * unit;
    size_t dash = 0;
    double left = pattern[0] * unit; // device pixels left of the current dash or gap
    int run = 0;
    const auto end = [&] {
        if (run)
            mRuns.push_back(run);
        run = 0;
    };
    // Goes `d` pixels on along the pattern without drawing.
    const auto advance = [&](double d) {
        d = std::fmod(d, period);
        while (d > 0) {
            if (d < left) {
                left -= d;
                return;
            }
            d -= left;
            dash = (dash + 1) % pattern.size();
            left = pattern[dash] * unit;
        }
    };
    const auto segment = [&](const QPointF &a, const QPointF &b) {
        const QPointF da = mToDevice.map(a);
        const double length = QLineF(da, mToDevice.map(b)).length();
        if (!(length < 1e12)) {
            end();
            return;
        }
        // Only the part in sight is cut into dashes; the rest just counts.
        QPointF ca = a, cb = b;
        if (!ClipSegmentToRect(ca, cb, mCull)) {
            end();
            advance(length);
            return;
        }
        const double from = QLineF(da, mToDevice.map(ca)).length(),
                     to = QLineF(da, mToDevice.map(cb)).length();
        if (from > 0) {
            end();
            advance(from);
        }
        const auto point = [&](double at) { return length > 0 ? a + (b - a) * (at / length) : a; };
        for (double at = from; at < to;) {
            const double step = std::min(left, to - at);
            if (dash % 2 == 0) {
                if (!run) {
                    mPoints.push_back(point(at));
                    run = 1;
                }
                mPoints.push_back(point(at + step));
                ++run;
            }
            at += step;
            left -= step;
            if (left <= 0) {
                if (dash % 2 == 0)
                    end();
                dash = (dash + 1) % pattern.size();
                left = pattern[dash] * unit;
            }
        }
        if (to < length) {
            end();
            advance(length - to);
        }
    };
    for (qsizetype i = 1; i < n; ++i)
        segment(pts[i - 1], pts[i]);
    if (closed && n > 2)
        segment(pts[n - 1], pts[0]);
    end();
}

void LineBatch::segments(const VertexSpan &pts, bool closed)
{
    const qsizetype n = pts.size;
    const QRectF &cull = mCull;
    const auto out = [&](const QPointF &a, const QPointF &b) {
        return (a.x() < cull.left() && b.x() < cull.left()) ||
               (a.x() > cull.right() && b.x() > cull.right()) || (a.y() < cull.top() && b.y() < cull.top()) ||
               (a.y() > cull.bottom() && b.y() > cull.bottom());
    };
    // Runs break where the line leaves the visible area.
    int run = 0;
    const auto segment = [&](const QPointF &a, const QPointF &b) {
        if (out(a, b)) {
            if (run)
                mRuns.push_back(run);
            run = 0;
            return;
        }
        if (!run) {
            mPoints.push_back(a);
            run = 1;
        }
        mPoints.push_back(b);
        ++run;
    };
    for (qsizetype i = 1; i < n; ++i)
        segment(pts[i - 1], pts[i]);
    if (closed && n > 2)
        segment(pts[n - 1], pts[0]);
    if (run)
        mRuns.push_back(run);
}

QPointF LineBatch::snapped(const QPointF &p) const
{
    const QPointF d = mToDevice.map(p);
    return QPointF(std::round(d.x()), std::round(d.y()));
}

void LineBatch::flush()
{
    if (mRuns.empty())
        return;
    mPainter.setPen(mPen);
    mPainter.setBrush(Qt::NoBrush);
    const QPointF *p = mPoints.data();
    if (mVector) {
        // In whole device units (1/1200 inch on PDF): shorter numbers,
        // smaller files, no visible change.
        QPainterPath path;
        path.reserve(int(mPoints.size()));
        for (int n : mRuns) {
            QPointF last = snapped(p[0]);
            path.moveTo(last);
            int drawn = 0;
            for (int i = 1; i < n; ++i) {
                const QPointF d = snapped(p[i]);
                if (d != last) {
                    path.lineTo(d);
                    last = d;
                    ++drawn;
                }
            }
            if (!drawn)
                path.lineTo(last + QPointF(1, 0));
            p += n;
        }
        mPainter.save();
        mPainter.resetTransform(); // device units, as snapped
        mPainter.drawPath(path);
        mPainter.restore();
    } else {
        mLines.clear();
        mLines.reserve(mPoints.size());
        // Cut to the view (and the pen beside it): a wide pen's outline
        // of a segment reaching far outside costs as much as it is long.
        const double margin = (mPen.widthF() + 2) / mScale;
        const QRectF view = mClip.adjusted(-margin, -margin, margin, margin);
        for (int n : mRuns) {
            for (int i = 1; i < n; ++i) {
                QPointF a = p[i - 1], b = p[i];
                if (ClipSegmentToRect(a, b, view))
                    mLines.push_back(QLineF(a, b));
            }
            p += n;
        }
        mPainter.drawLines(mLines.data(), int(mLines.size()));
    }
    mRuns.clear();
    mPoints.clear();
}

} // namespace kartavel::canvas
