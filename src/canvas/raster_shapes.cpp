#include "canvas/raster_shapes.h"

#include <QImage>
#include <QPainterPath>
#include <QPaintDevice>
#include <QPaintEngine>

#include <algorithm>
#include <cmath>

namespace kartavel::canvas {

namespace {

// Up to this many points a shape wholly near the view goes to Qt as it is
// (antialiased as the painter says): every map's own shapes stay that way.
constexpr qsizetype kPlainPoints = 256;
// Further than this outside the view a shape is clipped first.
constexpr double kNearView = 4096;
// Outlines are stroked in pieces of this many segments, the clock checked
// between them.
constexpr qsizetype kStrokePiece = 1024;
// Rows of one band of the scanline filler's image, and its largest size.
constexpr int kBandRows = 256;
constexpr qint64 kBandPixels = qint64(4) << 20;

// An outline whose pen would cover the view more often than this is not drawn.
constexpr double kMaxInk = 8;
// Further than this many times round the view, an outline is filled by rows.
constexpr double kCrossings = 16;

// A brush that paints on the device as `brush` does under the painter's
// transformation `t` (a pattern's tile keeps its size and place).
QBrush DeviceBrush(const QBrush &brush, const QTransform &t)
{
    if (brush.style() == Qt::NoBrush || brush.style() == Qt::SolidPattern)
        return brush;
    QBrush device = brush;
    device.setTransform(brush.transform() * t);
    return device;
}

// From here on the painter's units are the device's (as mapped by
// combinedTransform), and its brush still paints as before: a pattern's
// transformation is relative to the painter's, and left as it was, the
// tile grew by the whole zoom (patterns of 45-pixel squares on screen).
void ToDeviceUnits(QPainter &painter)
{
    painter.setBrush(DeviceBrush(painter.brush(), painter.combinedTransform()));
    painter.setViewTransformEnabled(false);
    painter.setWorldTransform(QTransform());
}

QRectF DeviceView(const QPainter &painter)
{
    const QPaintDevice *d = painter.device();
    const double dpr = d ? std::max(1.0, d->devicePixelRatioF()) : 1.0;
    QRectF view = d ? QRectF(0, 0, d->width() * dpr, d->height() * dpr) : QRectF(0, 0, 1, 1);
    if (painter.hasClipping())
        view &= painter.combinedTransform().mapRect(painter.clipBoundingRect());
    return view;
}

// The pen's width in device units.
double PenDeviceWidth(const QPen &pen, const QTransform &t)
{
    if (pen.style() == Qt::NoPen)
        return 0;
    const double w = std::max(1.0, pen.widthF());
    if (pen.isCosmetic())
        return w;
    const double scale = std::sqrt(std::abs(t.determinant()));
    return std::max(1.0, pen.widthF() * (std::isfinite(scale) ? scale : 1.0));
}

bool Finite(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// One pass of Sutherland-Hodgman against the half-plane where `inside`
// holds. For filling, the parts outside run along the boundary instead,
// which keeps every point inside covered as often as before.
template <typename Inside, typename Cross>
void ClipAgainst(const std::vector<QPointF> &in, std::vector<QPointF> &out, Inside inside, Cross cross)
{
    out.clear();
    if (in.empty())
        return;
    QPointF prev = in.back();
    bool prevIn = inside(prev);
    for (const QPointF &cur : in) {
        const bool curIn = inside(cur);
        if (curIn != prevIn)
            out.push_back(cross(prev, cur));
        if (curIn)
            out.push_back(cur);
        prev = cur;
        prevIn = curIn;
    }
}

void ClipRing(std::vector<QPointF> &ring, const QRectF &r)
{
    std::vector<QPointF> tmp;
    const auto atX = [](double x) {
        return [x](const QPointF &a, const QPointF &b) {
            const double t = (x - a.x()) / (b.x() - a.x());
            return QPointF(x, a.y() + t * (b.y() - a.y()));
        };
    };
    const auto atY = [](double y) {
        return [y](const QPointF &a, const QPointF &b) {
            const double t = (y - a.y()) / (b.y() - a.y());
            return QPointF(a.x() + t * (b.x() - a.x()), y);
        };
    };
    ClipAgainst(
        ring, tmp, [&](const QPointF &p) { return p.x() >= r.left(); }, atX(r.left()));
    ClipAgainst(
        tmp, ring, [&](const QPointF &p) { return p.x() <= r.right(); }, atX(r.right()));
    ClipAgainst(
        ring, tmp, [&](const QPointF &p) { return p.y() >= r.top(); }, atY(r.top()));
    ClipAgainst(
        tmp, ring, [&](const QPointF &p) { return p.y() <= r.bottom(); }, atY(r.bottom()));
}

// Snapped to an eighth of a device pixel, repeated points dropped: finer
// detail does not change a pixel.
void Simplify(std::vector<QPointF> &ring)
{
    qsizetype kept = 0;
    for (const QPointF &p : ring) {
        const QPointF s(std::round(p.x() * 8) / 8, std::round(p.y() * 8) / 8);
        if (kept == 0 || ring[size_t(kept - 1)] != s)
            ring[size_t(kept++)] = s;
    }
    while (kept > 1 && ring[size_t(kept - 1)] == ring[0])
        --kept;
    ring.resize(size_t(kept));
}

// Liang-Barsky: the part of a segment inside `r`, or false when none is.
bool ClipSegment(QPointF &a, QPointF &b, const QRectF &r)
{
    double t0 = 0, t1 = 1;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    const QPointF from = a;
    a = from + t0 * QPointF(dx, dy);
    b = from + t1 * QPointF(dx, dy);
    return true;
}

struct Edge {
    double yTop, yBottom, x, dxdy;
    int dir;
};

// Fills the rings (device units) row by row at pixel centres, without
// antialiasing, into bands of an image that is then drawn at once. Returns
// false when the budget ran out.
bool ScanlineFill(QPainter &painter, const std::vector<std::vector<QPointF>> &rings, Qt::FillRule rule,
                  const QRectF &view, const DrawBudget &budget)
{
    std::vector<Edge> edges;
    double top = view.bottom(), bottom = view.top();
    for (const auto &ring : rings) {
        const size_t n = ring.size();
        for (size_t i = 0; i < n; ++i) {
            QPointF a = ring[i], b = ring[(i + 1) % n];
            if (a.y() == b.y())
                continue;
            int dir = 1;
            if (a.y() > b.y()) {
                std::swap(a, b);
                dir = -1;
            }
            edges.push_back(Edge{a.y(), b.y(), a.x(), (b.x() - a.x()) / (b.y() - a.y()), dir});
            top = std::min(top, a.y());
            bottom = std::max(bottom, b.y());
        }
    }
    if (edges.empty())
        return true;
    std::sort(edges.begin(), edges.end(), [](const Edge &l, const Edge &r) { return l.yTop < r.yTop; });
    const int x0 = int(std::floor(view.left())), x1 = int(std::ceil(view.right()));
    const int y0 = std::max(int(std::floor(top)), int(std::floor(view.top())));
    const int y1 = std::min(int(std::ceil(bottom)), int(std::ceil(view.bottom())));
    const int width = x1 - x0;
    if (width <= 0 || y1 <= y0)
        return true;
    const int bandRows = int(std::clamp<qint64>(kBandPixels / width, 1, kBandRows));

    const QBrush brush = painter.brush();
    const bool solid = brush.style() == Qt::SolidPattern;
    const bool opaqueBack = !solid && painter.backgroundMode() == Qt::OpaqueMode;
    const QColor back = painter.background().color();
    QImage band(width, bandRows, QImage::Format_ARGB32_Premultiplied);
    const QRgb ink = solid ? qPremultiply(brush.color().rgba()) : 0xFF000000u;

    std::vector<size_t> active;
    // Per row, what the crossings add to the count from each column on: no
    // sorting, a pass over the row instead (a sort of thousands of crossings
    // per row was most of the cost).
    std::vector<int> steps(size_t(width) + 1);
    const bool oddEven = rule == Qt::OddEvenFill;
    size_t next = 0;
    bool complete = true;
    painter.save();
    ToDeviceUnits(painter);
    const QBrush deviceBrush = painter.brush();
    for (int bandTop = y0; bandTop < y1 && complete; bandTop += bandRows) {
        const int rows = std::min(bandRows, y1 - bandTop);
        band.fill(Qt::transparent);
        bool inked = false;
        for (int row = 0; row < rows; ++row) {
            if ((row & 15) == 0 && budget.spent()) {
                complete = false;
                break;
            }
            const double yc = bandTop + row + 0.5;
            while (next < edges.size() && edges[next].yTop <= yc)
                active.push_back(next++);
            std::fill(steps.begin(), steps.end(), 0);
            size_t kept = 0, crossings = 0;
            for (size_t k : active) {
                const Edge &e = edges[k];
                if (e.yBottom <= yc)
                    continue;
                active[kept++] = k;
                if (e.yTop > yc)
                    continue;
                // Pixels whose centres lie right of the crossing.
                const double at = std::ceil(e.x + (yc - e.yTop) * e.dxdy - 0.5) - x0;
                steps[size_t(std::clamp(at, 0.0, double(width)))] += oddEven ? 1 : e.dir;
                ++crossings;
            }
            active.resize(kept);
            if (crossings < 2)
                continue;
            auto *line = reinterpret_cast<QRgb *>(band.scanLine(row));
            int count = 0;
            for (int x = 0; x < width; ++x) {
                count += steps[size_t(x)];
                if (oddEven ? (count & 1) : count != 0) {
                    line[x] = ink;
                    inked = true;
                }
            }
        }
        if (!inked)
            continue;
        if (!solid) {
            // Patterns keep their place on the device, as Qt draws them.
            QPainter bp(&band);
            bp.setCompositionMode(QPainter::CompositionMode_SourceIn);
            if (opaqueBack)
                bp.fillRect(band.rect(), back);
            bp.setCompositionMode(opaqueBack ? QPainter::CompositionMode_SourceAtop
                                             : QPainter::CompositionMode_SourceIn);
            QBrush bandBrush = deviceBrush;
            bandBrush.setTransform(deviceBrush.transform() * QTransform::fromTranslate(-x0, -bandTop));
            bp.fillRect(band.rect(), bandBrush);
        }
        painter.drawImage(QPointF(x0, bandTop), band, QRectF(0, 0, width, rows));
    }
    painter.restore();
    return complete;
}

// Strokes the lines (device units) clipped to `view`, in pieces with the
// clock checked between them. The painter's pen is already in device units.
bool StrokeClipped(QPainter &painter, const std::vector<std::vector<QPointF>> &rings, bool closed,
                   const QRectF &view, double penWidth, const DrawBudget &budget)
{
    // An outline that would cover the view many times over shows nothing
    // but its pen, and costs every one of those pixels: it is left to the
    // placeholder at once.
    double ink = 0;
    for (const auto &ring : rings) {
        const size_t n = ring.size();
        const size_t segments = closed && n > 2 ? n : n - 1;
        for (size_t i = 0; n >= 2 && i < segments; ++i) {
            QPointF a = ring[i], b = ring[(i + 1) % n];
            if (ClipSegment(a, b, view))
                ink += std::hypot(b.x() - a.x(), b.y() - a.y()) * penWidth;
        }
    }
    if (ink > kMaxInk * view.width() * view.height())
        return false;
    std::vector<QPointF> run;
    const auto draw = [&] {
        if (run.size() >= 2)
            painter.drawPolyline(run.data(), int(run.size()));
        run.clear();
    };
    qsizetype sinceCheck = 0;
    for (const auto &ring : rings) {
        const size_t n = ring.size();
        const size_t segments = closed && n > 2 ? n : n - 1;
        for (size_t i = 0; n >= 2 && i < segments; ++i) {
            QPointF a = ring[i], b = ring[(i + 1) % n];
            const QPointF end = b;
            if (!ClipSegment(a, b, view)) {
                draw();
                continue;
            }
            if (run.empty() || run.back() != a) {
                draw();
                run.push_back(a);
            }
            run.push_back(b);
            if (b != end)
                draw(); // left the view
            if (++sinceCheck >= kStrokePiece) {
                const bool joined = !run.empty();
                const QPointF last = joined ? run.back() : QPointF();
                draw();
                if (joined)
                    run.push_back(last); // the next piece goes on from here
                sinceCheck = 0;
                if (budget.spent())
                    return false;
            }
        }
        draw();
    }
    return !budget.spent();
}

} // namespace

bool ClipSegmentToRect(QPointF &a, QPointF &b, const QRectF &rect)
{
    return ClipSegment(a, b, rect);
}

bool IsRasterPainter(const QPainter &painter)
{
    const QPaintEngine *engine = painter.paintEngine();
    return engine && engine->type() == QPaintEngine::Raster;
}

bool DrawRingsBounded(QPainter &painter, const std::vector<QPolygonF> &rings, bool closed, bool fill,
                      Qt::FillRule rule, const DrawBudget &budget)
{
    const bool filled = closed && fill && painter.brush().style() != Qt::NoBrush;
    const bool stroked = painter.pen().style() != Qt::NoPen;
    if (!filled && !stroked)
        return true;
    const QTransform t = painter.combinedTransform();
    const QRectF view = DeviceView(painter);
    qsizetype total = 0;
    QRectF bounds;
    for (const QPolygonF &ring : rings) {
        total += ring.size();
        bounds |= t.mapRect(ring.boundingRect());
    }
    const bool near = view.adjusted(-kNearView, -kNearView, kNearView, kNearView).contains(bounds);
    // Thin outlines cost Qt what they are long, and so do shapes of a few
    // points near the view.
    const bool thin = !filled && PenDeviceWidth(painter.pen(), t) <= 1.5;
    const bool plain = !IsRasterPainter(painter) || (near && (total <= kPlainPoints || thin));
    if (plain) {
        painter.save();
        if (!filled)
            painter.setBrush(Qt::NoBrush);
        if (closed && rings.size() > 1) {
            // One path, so that the fill rule makes holes across rings.
            QPainterPath path;
            path.setFillRule(rule);
            for (const QPolygonF &ring : rings) {
                path.addPolygon(ring);
                path.closeSubpath();
            }
            painter.drawPath(path);
        } else {
            for (const QPolygonF &ring : rings) {
                if (closed)
                    painter.drawPolygon(ring, rule);
                else
                    painter.drawPolyline(ring);
            }
        }
        painter.restore();
        return true;
    }

    // In device units from here; the pen's margin keeps the cut edges out of sight.
    std::vector<std::vector<QPointF>> device;
    device.reserve(rings.size());
    for (const QPolygonF &ring : rings) {
        std::vector<QPointF> d;
        d.reserve(size_t(ring.size()));
        for (const QPointF &p : ring) {
            const QPointF q = t.map(p);
            if (Finite(q))
                d.push_back(q);
        }
        device.push_back(std::move(d));
    }
    QPen pen = painter.pen();
    const double penWidth =
        stroked ? std::min(PenDeviceWidth(pen, t), 2 * (view.width() + view.height())) : 0;
    const double margin = penWidth + 2;
    const QRectF wide = view.adjusted(-margin, -margin, margin, margin);
    bool complete = true;
    painter.save();
    if (filled) {
        std::vector<std::vector<QPointF>> clipped = device;
        qsizetype left = 0;
        double length = 0;
        for (auto &ring : clipped) {
            ClipRing(ring, wide);
            Simplify(ring);
            left += qsizetype(ring.size());
            for (size_t i = 0; i < ring.size(); ++i) {
                const QPointF d = ring[(i + 1) % ring.size()] - ring[i];
                length += std::abs(d.x()) + std::abs(d.y());
            }
        }
        // An outline that crosses the view back and forth many times is what
        // makes Qt slow; anything less it fills (antialiased) as before.
        if (left <= kPlainPoints || length <= kCrossings * (view.width() + view.height())) {
            ToDeviceUnits(painter);
            painter.setPen(Qt::NoPen);
            QPainterPath path;
            path.setFillRule(rule);
            for (const auto &ring : clipped) {
                if (ring.size() >= 3)
                    path.addPolygon(QPolygonF(QList<QPointF>(ring.begin(), ring.end())));
                path.closeSubpath();
            }
            painter.drawPath(path);
        } else {
            complete = ScanlineFill(painter, clipped, rule, view, budget);
        }
    }
    if (stroked && complete) {
        ToDeviceUnits(painter);
        if (penWidth <= 1.5) {
            // Qt's fast thin-line path; it looks the same.
            pen.setCosmetic(true);
            pen.setWidthF(0);
        } else if (!pen.isCosmetic()) {
            pen.setWidthF(penWidth);
        } else {
            pen.setWidthF(std::min(pen.widthF(), penWidth));
        }
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        complete = StrokeClipped(painter, device, closed, wide, penWidth, budget);
    }
    painter.restore();
    return complete;
}

bool DrawPolyBounded(QPainter &painter, const QPointF *points, qsizetype count, bool closed, bool fill,
                     Qt::FillRule rule, const DrawBudget &budget)
{
    if (count <= 0)
        return true;
    const std::vector<QPolygonF> rings{QPolygonF(QList<QPointF>(points, points + count))};
    return DrawRingsBounded(painter, rings, closed, fill, rule, budget);
}

void DrawPlaceholder(QPainter &painter, const QRectF &rect)
{
    painter.save();
    QPen pen(QColor(128, 128, 128));
    pen.setCosmetic(true);
    pen.setStyle(Qt::DashLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Within what the painter shows: a frame far outside would not be seen.
    QRectF r = rect;
    if (painter.hasClipping())
        r &= painter.clipBoundingRect();
    if (r.isValid()) {
        painter.drawRect(r);
        painter.drawLine(r.topLeft(), r.bottomRight());
        painter.drawLine(r.bottomLeft(), r.topRight());
    }
    painter.restore();
}

} // namespace kartavel::canvas
