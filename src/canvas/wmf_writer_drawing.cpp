// The metafile writer's drawing: device geometry clipped and rounded to the
// file's 16-bit units, shapes, dashes, images and text as records.
#include <QFontMetricsF>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "canvas/wmf_format.h"
#include "canvas/wmf_paint_engine.h"
#include "canvas/wmf_reader.h"

namespace kartavel::canvas {

using namespace wmf;

namespace {

// Sutherland-Hodgman against an axis-aligned rectangle: a filled polygon
// keeps its shape inside the rectangle.
QPolygonF ClipPolygon(const QPolygonF &in, const QRectF &r)
{
    QPolygonF poly = in;
    // Clips against one rectangle edge per pass, each pass feeding the next, with points on the
    // edge counting as inside. Each vertex is judged together with its predecessor, wrapping to
    // the last vertex for the first, so the closing side is clipped too. An empty result stops the
    // passes early.
    for (int edge = 0; edge < 4 && !poly.isEmpty(); ++edge) {
        const auto inside = [&](QPointF p) {
            switch (edge) {
            case 0: return p.x() >= r.left();
            case 1: return p.x() <= r.right();
            case 2: return p.y() >= r.top();
            default: return p.y() <= r.bottom();
            }
        };
        const auto cut = [&](QPointF a, QPointF b) {
            // cut is only called when one point is inside this edge and the other outside, so they
            // differ along the edge's axis and the divisor is nonzero. For example, a at x = -10
            // and b at x = 10 against left 0 give t = 0.5, the midpoint.
            double t = 0;
            switch (edge) {
            case 0: t = (r.left() - a.x()) / (b.x() - a.x()); break;
            case 1: t = (r.right() - a.x()) / (b.x() - a.x()); break;
            case 2: t = (r.top() - a.y()) / (b.y() - a.y()); break;
            default: t = (r.bottom() - a.y()) / (b.y() - a.y()); break;
            }
            return a + (b - a) * t;
        };
        QPolygonF out;
        for (qsizetype i = 0; i < poly.size(); ++i) {
            const QPointF cur = poly[i], prev = poly[(i + poly.size() - 1) % poly.size()];
            if (inside(cur)) {
                if (!inside(prev))
                    out.append(cut(prev, cur));
                out.append(cur);
            } else if (inside(prev)) {
                out.append(cut(prev, cur));
            }
        }
        poly = out;
    }
    return poly;
}

// Liang-Barsky for each segment: an open line becomes the runs inside the rectangle.
std::vector<QPolygonF> ClipPolyline(const QPolygonF &in, const QRectF &r)
{
    std::vector<QPolygonF> out;
    QPolygonF run;
    // For each segment, p and q are the Liang-Barsky terms for the left, right, top and bottom
    // edges, and t0..t1 narrows to the part inside. A zero p means the segment runs parallel to
    // that edge; it is visible only if it lies on the inner side.
    for (qsizetype i = 0; i + 1 < in.size(); ++i) {
        const QPointF a = in[i], b = in[i + 1];
        double t0 = 0, t1 = 1;
        const double dx = b.x() - a.x(), dy = b.y() - a.y();
        const double p[4] = {-dx, dx, -dy, dy};
        const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
        bool visible = true;
        for (int k = 0; k < 4 && visible; ++k) {
            if (p[k] == 0) {
                visible = q[k] >= 0;
            } else {
                const double t = q[k] / p[k];
                // Entering edges raise t0 and leaving edges lower t1; once t0 passes t1, the
                // segment misses the rectangle. For (0,0) to (10,0) against right 5: p = 10, q =
                // 5, so t1 = 0.5 and only the part up to (5,0) stays.
                if (p[k] < 0)
                    t0 = std::max(t0, t);
                else
                    t1 = std::min(t1, t);
                visible = t0 <= t1;
            }
        }
        if (!visible) {
            if (run.size() > 1)
                out.push_back(run);
            run.clear();
            continue;
        }
        const QPointF s = a + (b - a) * t0, e = a + (b - a) * t1;
        // A segment entering from outside (t0 > 0) starts a new run and finishes any run before
        // it. Otherwise it continues the current run from the shared point.
        if (run.isEmpty() || t0 > 0) {
            if (run.size() > 1)
                out.push_back(run);
            run = QPolygonF{s};
        }
        run.append(e);
        // A segment that leaves the rectangle (t1 < 1) closes its run.
        if (t1 < 1) {
            out.push_back(run);
            run.clear();
        }
    }
    if (run.size() > 1)
        out.push_back(run);
    return out;
}

bool InsideGuard(const QPolygonF &poly)
{
    for (const QPointF &p : poly) {
        // Written as a negated test so that a NaN coordinate, which fails every comparison, counts
        // as outside.
        if (!(std::abs(p.x()) <= kGuard && std::abs(p.y()) <= kGuard))
            return false;
    }
    return true;
}

} // namespace

// ------------------------------------------------------------- geometry

QPolygonF WmfPaintEngine::toFile(const QPolygonF &device) const
{
    QPolygonF out;
    out.reserve(device.size());
    // Device units times mScale give file units; rounding happens later, in Compact or Coord.
    for (const QPointF &p : device)
        out.append(p * mScale);
    return out;
}

void WmfPaintEngine::putPoints(QByteArray &b, const QPolygonF &poly) const
{
    // Each point is written as x then y, each passed through Coord.
    for (const QPointF &p : poly) {
        Put16(b, quint16(Coord(p.x())));
        Put16(b, quint16(Coord(p.y())));
    }
}

namespace {
// Rounds to whole units, drops repeated points and keeps the count in range.
QPolygonF Compact(const QPolygonF &poly, bool closed)
{
    // Rounds each point and drops any point equal to the one before it. For a closed ring it also
    // drops a last point equal to the first, since polygon records close themselves.
    QPolygonF out;
    out.reserve(poly.size());
    for (const QPointF &p : poly) {
        const QPointF r(std::round(p.x()), std::round(p.y()));
        if (out.isEmpty() || out.last() != r)
            out.append(r);
    }
    if (closed && out.size() > 1 && out.first() == out.last())
        out.removeLast();
    // Thinning takes every step-th point. With twice kMaxPoints points, step is 2 and every second
    // point is kept.
    if (out.size() > kMaxPoints) {
        // Only a closed ring needs thinning; open lines are split instead.
        QPolygonF thin;
        const double step = double(out.size()) / kMaxPoints;
        for (int i = 0; i < kMaxPoints; ++i)
            thin.append(out[qsizetype(i * step)]);
        out = thin;
    }
    return out;
}
} // namespace

bool WmfPaintEngine::fillPolygons(const std::vector<QPolygonF> &polys, const LogBrush &brush,
                                  Qt::FillRule rule)
{
    std::vector<QPolygonF> rings;
    const QRectF guard(-kGuard, -kGuard, 2 * kGuard, 2 * kGuard);
    for (const QPolygonF &p : polys) {
        // Rings wholly within ±kGuard are used as they are; others are cut to that square so their
        // coordinates fit in 16 bits. Rings left with fewer than three points are dropped.
        QPolygonF ring = InsideGuard(p) ? p : ClipPolygon(p, guard);
        ring = Compact(ring, true);
        if (ring.size() >= 3)
            rings.push_back(ring);
    }
    // With nothing left to fill it returns false before selecting a brush, and drawDeviceShape
    // then strokes the outline instead.
    if (rings.empty())
        return false;
    // The pen the caller already selected outlines these polygons in the same records.
    useBrush(brush);
    useFillMode(rule);
    QByteArray b;
    if (rings.size() == 1) {
        Put16(b, quint16(rings[0].size()));
        putPoints(b, rings[0]);
        record(kPolygon, b);
        return true;
    }
    // A polypolygon's counts are 16-bit: write it in pieces of at most 32767 rings.
    for (size_t first = 0; first < rings.size(); first += 32767) {
        const size_t n = std::min<size_t>(32767, rings.size() - first);
        b.clear();
        Put16(b, quint16(n));
        for (size_t i = 0; i < n; ++i)
            Put16(b, quint16(rings[first + i].size()));
        for (size_t i = 0; i < n; ++i)
            putPoints(b, rings[first + i]);
        record(kPolyPolygon, b);
    }
    return true;
}

void WmfPaintEngine::emitPolyline(const QPolygonF &poly)
{
    const QRectF guard(-kGuard, -kGuard, 2 * kGuard, 2 * kGuard);
    // Open lines are cut to the guard square, then rounded with consecutive duplicates removed.
    const std::vector<QPolygonF> runs =
        InsideGuard(poly) ? std::vector<QPolygonF>{poly} : ClipPolyline(poly, guard);
    for (const QPolygonF &run : runs) {
        QPolygonF line;
        for (const QPointF &p : run) {
            const QPointF r(std::round(p.x()), std::round(p.y()));
            if (line.isEmpty() || line.last() != r)
                line.append(r);
        }
        // A run whose points all round to one spot is written as a two-point line.
        if (line.size() == 1)
            line.append(line.first()); // a dot still shows with round caps
        // Pieces hold at most kMaxPoints points. The step is kMaxPoints - 1, so each piece starts
        // at the previous piece's last point and the line stays joined.
        for (qsizetype first = 0; first + 1 < line.size(); first += kMaxPoints - 1) {
            const qsizetype n = std::min<qsizetype>(kMaxPoints, line.size() - first);
            QByteArray b;
            Put16(b, quint16(n));
            putPoints(b, line.mid(first, n));
            record(kPolyline, b);
        }
    }
}

void WmfPaintEngine::strokePolyline(const QPolygonF &device, bool closed)
{
    // Outlines a device-unit polyline with the current Qt pen, closing it by repeating the first
    // point when asked. Ordinary pens go straight to emitPolyline. Wide dashed pens are first cut
    // to the guard square and then broken into dashes by strokeDashes, all drawn with the solid
    // pen penFor made.
    bool wideDash = false;
    double width = 0;
    const LogPen pen = penFor(mPen, &wideDash, &width);
    if (pen.style == kPsNull || device.size() < 2)
        return;
    QPolygonF line = toFile(device);
    if (closed && line.first() != line.last())
        line.append(line.first());
    usePen(pen);
    if (!wideDash) {
        emitPolyline(line);
        return;
    }
    const QRectF guard(-kGuard, -kGuard, 2 * kGuard, 2 * kGuard);
    for (const QPolygonF &run : InsideGuard(line) ? std::vector<QPolygonF>{line} : ClipPolyline(line, guard))
        strokeDashes(run, width);
}

void WmfPaintEngine::strokeDashes(const QPolygonF &line, double width)
{
    // Wide dashes: walk the dash pattern along the line, one polyline per dash.
    QList<qreal> pattern = mPen.dashPattern();
    // Dash entries are measured in pen widths, so they are scaled by the file width (at least 1).
    // Each is kept at least half a unit so the walk always advances. Pattern 4, 2 at width 3
    // becomes 12, 6, with a total of 18.
    const double unit = std::max(1.0, width);
    double total = 0;
    for (qreal &v : pattern) {
        v = std::max<qreal>(v * unit, 0.5);
        total += v;
    }
    // A pattern with fewer than two entries cannot alternate, so the line is drawn solid.
    if (pattern.size() < 2 || total <= 0) {
        emitPolyline(line);
        return;
    }
    // The dash offset is wrapped into 0..total and then walked through the pattern. Offset 5 with
    // the pattern above gives phase 15; that passes the 12-unit dash and leaves index 1, a gap,
    // with 3 units to go. Even indexes are dashes and odd ones gaps.
    double phase = std::fmod(mPen.dashOffset() * unit, total);
    if (phase < 0)
        phase += total;
    int index = 0;
    while (phase >= pattern[index]) {
        phase -= pattern[index];
        index = (index + 1) % int(pattern.size());
    }
    double left = pattern[index] - phase; // of the current dash or gap
    QPolygonF dash;
    bool on = index % 2 == 0;
    if (on)
        dash.append(line.first());
    std::vector<QPolygonF> dashes;
    // Each segment is used up in pieces. If the current dash or gap outlasts what is left of the
    // segment, it carries over into the next segment. Otherwise the segment is cut where the entry
    // ends: a dash is finished there, or a new one starts there, and the next pattern entry takes
    // over.
    for (qsizetype i = 0; i + 1 < line.size(); ++i) {
        QPointF a = line[i];
        const QPointF b = line[i + 1];
        double length = std::hypot(b.x() - a.x(), b.y() - a.y());
        while (length > 0) {
            if (left >= length) {
                left -= length;
                if (on)
                    dash.append(b);
                break;
            }
            const QPointF mid = a + (b - a) * (left / length);
            length -= left;
            a = mid;
            if (on) {
                dash.append(mid);
                dashes.push_back(dash);
                dash.clear();
            } else {
                dash = QPolygonF{mid};
            }
            on = !on;
            index = (index + 1) % int(pattern.size());
            left = pattern[index];
        }
    }
    // A dash still open at the end of the line is kept if it has more than one point.
    if (on && dash.size() > 1)
        dashes.push_back(dash);
    for (const QPolygonF &d : dashes)
        emitPolyline(d);
}

void WmfPaintEngine::drawDeviceShape(const std::vector<QPolygonF> &subpaths, bool fill, Qt::FillRule rule,
                                     std::optional<QRectF> simpleRect, bool ellipse)
{
    bool wideDash = false;
    double width = 0;
    // Draws a device-coordinate shape as a fill plus an outline. simpleRect is set only by
    // drawRects and drawEllipse, and only when the shape stays axis-aligned.
    const LogPen pen = penFor(mPen, &wideDash, &width);
    const LogBrush brush = fill ? brushFor(mBrush) : LogBrush{};
    const bool hasPen = pen.style != kPsNull, hasBrush = brush.style != kBsNull;
    if (!hasPen && !hasBrush)
        return;
    // A rectangle or an ellipse inside the 16-bit range is one record.
    if (simpleRect && !wideDash) {
        // The shape becomes one rectangle or ellipse record when it fits inside the guard and its
        // pen needs no dash cutting. Those records take bottom, right, top, left.
        const QRectF r(simpleRect->topLeft() * mScale, simpleRect->bottomRight() * mScale);
        if (InsideGuard(QPolygonF(r))) {
            usePen(pen);
            useBrush(brush);
            record(ellipse ? kEllipse : kRectangle,
                   {Coord(r.bottom()), Coord(r.right()), Coord(r.top()), Coord(r.left())});
            return;
        }
    }
    // For fills, a usable pen is selected along with the brush so the polygon record also draws
    // the outline. With no pen, or a wide dashed one, the default empty pen is selected and the
    // outline is stroked separately below. If nothing fillable remains, the outline is still
    // stroked.
    if (hasBrush) {
        std::vector<QPolygonF> file;
        for (const QPolygonF &p : subpaths)
            file.push_back(toFile(p));
        if (hasPen && !wideDash)
            usePen(pen);
        else
            usePen(LogPen{});
        if (fillPolygons(file, brush, rule) && hasPen && !wideDash)
            return; // the polygon's outline was drawn with it
    }
    if (hasPen) {
        for (const QPolygonF &p : subpaths)
            strokePolyline(p, fill || (p.size() > 2 && p.first() == p.last()));
    }
}

void WmfPaintEngine::drawPath(const QPainterPath &path)
{
    // toSubpathPolygons flattens curves and applies the transform, giving polygons in device
    // units.
    const QList<QPolygonF> polys = path.toSubpathPolygons(mTransform);
    std::vector<QPolygonF> subpaths(polys.begin(), polys.end());
    const bool fill = mBrush.style() != Qt::NoBrush;
    // With a brush, all subpaths go to drawDeviceShape together so they form one polypolygon under
    // the path's fill rule.
    if (fill) {
        drawDeviceShape(subpaths, true, path.fillRule());
        return;
    }
    // Outline only: closed subpaths stay closed, open ones open.
    for (const QPolygonF &p : subpaths)
        strokePolyline(p, p.size() > 2 && p.first() == p.last());
}

void WmfPaintEngine::drawPolygon(const QPointF *points, int count, PolygonDrawMode mode)
{
    const QPolygonF device = mTransform.map(QPolygonF(QList<QPointF>(points, points + count)));
    if (mode == PolylineMode) {
        strokePolyline(device, false);
        return;
    }
    drawDeviceShape({device}, true, mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
}

void WmfPaintEngine::drawRects(const QRectF *rects, int count)
{
    // A transform that does no more than scale keeps rectangles axis-aligned, so mapRect gives the
    // exact device rectangle for the one-record case. Rotated or sheared rectangles go as
    // polygons.
    const bool axisAligned = mTransform.type() <= QTransform::TxScale;
    for (int i = 0; i < count; ++i) {
        const QPolygonF device = mTransform.map(QPolygonF(rects[i]));
        std::optional<QRectF> simple;
        if (axisAligned)
            simple = mTransform.mapRect(rects[i]);
        drawDeviceShape({device}, true, Qt::OddEvenFill, simple);
    }
}

void WmfPaintEngine::drawRects(const QRect *rects, int count)
{
    for (int i = 0; i < count; ++i) {
        const QRectF r(rects[i]);
        drawRects(&r, 1);
    }
}

void WmfPaintEngine::drawEllipse(const QRectF &r)
{
    QPainterPath path;
    path.addEllipse(r);
    // The flattened polygon is the fallback used when the ellipse is rotated, sheared or outside
    // the guard.
    const QList<QPolygonF> polys = path.toSubpathPolygons(mTransform);
    std::optional<QRectF> simple;
    if (mTransform.type() <= QTransform::TxScale)
        simple = mTransform.mapRect(r);
    drawDeviceShape(std::vector<QPolygonF>(polys.begin(), polys.end()), true, Qt::OddEvenFill, simple, true);
}

// ------------------------------------------------------------- images

void WmfPaintEngine::drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &sr)
{
    drawImage(r, pm.toImage(), sr, Qt::AutoColor);
}

void WmfPaintEngine::drawImage(const QRectF &r, const QImage &image, const QRectF &sr,
                               Qt::ImageConversionFlags)
{
    // Only the pixels under sr are kept.
    QImage part = image.copy(sr.toAlignedRect());
    if (part.isNull())
        return;
    // Keep what a reader will accept.
    const qint64 pixels = qint64(part.width()) * part.height();
    // Images above half the reader's per-bitmap pixel limit are scaled down evenly in both
    // directions to about that half. 4096 × 4096 is twice the half, so f = √0.5 ≈ 0.707, giving
    // 2896 × 2896.
    if (pixels > WmfLimits::kMaxBitmapPixels / 2) {
        const double f = std::sqrt(double(WmfLimits::kMaxBitmapPixels / 2) / double(pixels));
        part = part.scaled(std::max(1, int(part.width() * f)), std::max(1, int(part.height() * f)),
                           Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // No transparency in a metafile: flatten on white.
    QImage flat(part.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter p(&flat);
        p.drawImage(0, 0, part);
    }
    const QRectF device = mTransform.mapRect(r);
    const QRectF file(device.topLeft() * mScale, device.bottomRight() * mScale);
    // An image whose target lies outside the 16-bit guard is dropped rather than clipped.
    if (!InsideGuard(QPolygonF(file)))
        return;
    // The stretch mode follows the painter's smooth-pixmap hint and is recorded only when it
    // changes.
    const quint16 stretch =
        painter() && painter()->testRenderHint(QPainter::SmoothPixmapTransform) ? kHalftone : kColorOnColor;
    if (mOut.stretchMode != stretch) {
        record(kSetStretchBltMode, {qint16(stretch)});
        mOut.stretchMode = stretch;
    }
    const int w = flat.width(), h = flat.height();
    // DIB rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and are stored as
    // 16.
    const int stride = ((w * 3 + 3) / 4) * 4;
    QByteArray b;
    // StretchDIB parameters in record order: raster operation and colour usage; source height,
    // width, y and x; then destination height, width, top and left in file units.
    Put32(b, kSrcCopy);
    Put16(b, 0); // colours are RGB
    Put16(b, quint16(h));
    Put16(b, quint16(w));
    Put16(b, 0);
    Put16(b, 0);
    Put16(b, quint16(Coord(file.height())));
    Put16(b, quint16(Coord(file.width())));
    Put16(b, quint16(Coord(file.top())));
    Put16(b, quint16(Coord(file.left())));
    // A 40-byte BITMAPINFOHEADER: size, width, and a positive height meaning bottom-up rows. Then
    // one plane, 24 bits, no compression and the image size, followed by zero resolutions and
    // colour counts.
    Put32(b, 40);
    Put32(b, quint32(w));
    Put32(b, quint32(h));
    Put16(b, 1);
    Put16(b, 24);
    Put32(b, 0);
    Put32(b, quint32(stride * h));
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    QByteArray row(stride, '\0');
    // Rows go bottom first, each pixel as blue, green, red. The same row buffer is reused and only
    // its first 3 × w bytes are overwritten, so the padding bytes stay zero.
    for (int y = h - 1; y >= 0; --y) {
        const auto *line = reinterpret_cast<const QRgb *>(flat.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            row[3 * x] = char(qBlue(line[x]));
            row[3 * x + 1] = char(qGreen(line[x]));
            row[3 * x + 2] = char(qRed(line[x]));
        }
        b += row;
    }
    record(kStretchDib, b);
}

// ------------------------------------------------------------- text

void WmfPaintEngine::drawTextItem(const QPointF &p, const QTextItem &ti)
{
    const QString text = ti.text();
    QByteArray bytes;
    // Text becomes an ExtTextOut record only when it is non-empty, at most 8000 characters,
    // encodable in code page 1252 and left-to-right. The transform must also be a positive scale
    // equal in x and y within 1e-3. Anything else goes to QPaintEngine's own drawing.
    const bool upright = mTransform.type() <= QTransform::TxScale && mTransform.m11() > 0 &&
                         mTransform.m22() > 0 && std::abs(mTransform.m11() / mTransform.m22() - 1) < 1e-3;
    if (text.isEmpty() || text.size() > 8000 || !upright || !EncodeCp1252(text, &bytes) ||
        (ti.renderFlags() & QTextItem::RightToLeft)) {
        QPaintEngine::drawTextItem(p, ti); // as filled outlines
        return;
    }
    const QFont font = ti.font();
    // Em size in device units: pixel sizes already are device units, point sizes are converted at
    // unitsPerInch per 72 points, and the transform's y scale applies. 12 points at 1440 units per
    // inch is 240; with mScale 1 the font height is -240. The negative value asks a reader for
    // character height, kept within 1..32767.
    const double emDevice =
        (font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * mDevice->unitsPerInch() / 72.0) *
        mTransform.m22();
    LogFont lf;
    lf.height = qint16(-std::clamp(std::lround(emDevice * mScale), 1L, 32767L));
    lf.weight = qint16(std::clamp(int(font.weight()), 1, 1000));
    lf.italic = font.italic();
    lf.underline = font.underline();
    lf.strikeOut = font.strikeOut();
    EncodeCp1252(font.family(), &lf.face);
    useFont(lf);
    useTextColor(MeanColor(mPen.brush()));

    // Character advances, so that a reader with another font keeps the width.
    QFontMetricsF fm(font, mDevice);
    // Advances are summed as real numbers, and each written value is the difference between
    // rounded running totals, so the error stays within half a unit. Advances of 10.4 give totals
    // 10.4 and 20.8, which round to 10 and 21 and are written as 10 and 11.
    const double sx = mTransform.m11() * mScale;
    const QPointF at = mTransform.map(p) * mScale;
    QByteArray b;
    // ExtTextOut parameters: y, x, byte count, options 0, the bytes padded to a whole word, then
    // one advance per character.
    Put16(b, quint16(Coord(at.y())));
    Put16(b, quint16(Coord(at.x())));
    Put16(b, quint16(bytes.size()));
    Put16(b, 0);
    b += bytes;
    if (bytes.size() % 2)
        b.append('\0');
    double cumulative = 0;
    long previous = 0;
    for (const QChar c : text) {
        cumulative += fm.horizontalAdvance(c) * sx;
        const long next = std::lround(cumulative);
        Put16(b, quint16(qint16(std::clamp(next - previous, -32768L, 32767L))));
        previous = next;
    }
    // Text whose start point lies outside the guard is not written, although the font and colour
    // records above already are.
    if (!InsideGuard(QPolygonF{at}))
        return;
    record(kExtTextOut, b);
}

} // namespace kartavel::canvas
