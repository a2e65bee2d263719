// Pattern ink cut to a shape: every family of parallel lines is crossed with
// the shape's edges once (each edge hands its crossings to the lines it
// spans), so the cost follows the outline and the ink, not the shape's box.
#include "canvas/pattern_shapes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kartavel::canvas {

namespace {

// Pieces one pattern may have; more is a damaged size, not a map.
constexpr qint64 kMaxPieces = 4'000'000;

// Keeps the part of `ring` on one side of the line `axis` = `value` (x for
// axis 0, y for 1): Sutherland and Hodgman's step. Concave rings come out
// with edges along the line where they were cut, which fill nothing.
QPolygonF CutRing(const QPolygonF &ring, int axis, double value, bool keepAbove)
{
    QPolygonF out;
    const qsizetype n = ring.size();
    if (n == 0)
        return out;
    out.reserve(n + 4);
    const auto coord = [axis](const QPointF &p) { return axis == 0 ? p.x() : p.y(); };
    const auto inside = [&](const QPointF &p) { return keepAbove ? coord(p) >= value : coord(p) <= value; };
    QPointF prev = ring[n - 1];
    bool prevIn = inside(prev);
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF &cur = ring[i];
        const bool curIn = inside(cur);
        if (curIn != prevIn) {
            const double t = (value - coord(prev)) / (coord(cur) - coord(prev));
            QPointF at = prev + t * (cur - prev);
            // Exactly on the line, whatever the rounding.
            (axis == 0 ? at.rx() : at.ry()) = value;
            out.push_back(at);
        }
        if (curIn)
            out.push_back(cur);
        prev = cur;
        prevIn = curIn;
    }
    return out;
}

std::vector<QPolygonF> CutRings(const std::vector<QPolygonF> &rings, int axis, double lo, double hi)
{
    std::vector<QPolygonF> out;
    for (const QPolygonF &ring : rings) {
        QPolygonF cut = CutRing(CutRing(ring, axis, lo, true), axis, hi, false);
        if (cut.size() >= 3)
            out.push_back(std::move(cut));
    }
    return out;
}

double Area(const QPolygonF &ring)
{
    double twice = 0;
    const qsizetype n = ring.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF &a = ring[i], &b = ring[(i + 1) % n];
        twice += a.x() * b.y() - b.x() * a.y();
    }
    return twice / 2;
}

QRectF BoundsOf(const std::vector<QPolygonF> &rings)
{
    double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
    for (const QPolygonF &ring : rings)
        for (const QPointF &p : ring) {
            x0 = std::min(x0, p.x());
            x1 = std::max(x1, p.x());
            y0 = std::min(y0, p.y());
            y1 = std::max(y1, p.y());
        }
    return x0 <= x1 ? QRectF(QPointF(x0, y0), QPointF(x1, y1)) : QRectF();
}

// Where the lines x*dx + y*dy = phase + k*step cross the rings' edges: for
// each line from k = first on, the crossings' positions along it (x, or y
// on vertical lines), sorted. Between the first and second crossing, the
// third and fourth and so on, the line is inside (odd-even).
struct Crossings {
    qint64 first = 0;
    std::vector<std::vector<double>> at;
    bool tooMany = false;
    const std::vector<double> *line(qint64 k) const
    {
        return k >= first && k - first < qint64(at.size()) ? &at[size_t(k - first)] : nullptr;
    }
};

Crossings CrossingsOf(const std::vector<QPolygonF> &rings, double dx, double dy, double step, double phase,
                      qint64 &budget)
{
    Crossings out;
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (const QPolygonF &ring : rings)
        for (const QPointF &p : ring) {
            const double c = p.x() * dx + p.y() * dy;
            lo = std::min(lo, c);
            hi = std::max(hi, c);
        }
    if (!(lo <= hi) || !(step > 0))
        return out;
    const double first = std::ceil((lo - phase) / step), last = std::ceil((hi - phase) / step) - 1;
    if (last < first)
        return out;
    if (!(last - first < 1e5)) {
        out.tooMany = true;
        return out;
    }
    out.first = qint64(first);
    out.at.resize(size_t(last - first + 1));
    for (const QPolygonF &ring : rings) {
        const qsizetype n = ring.size();
        for (qsizetype i = 0; i < n; ++i) {
            const QPointF &p = ring[i], &q = ring[(i + 1) % n];
            const double cp = p.x() * dx + p.y() * dy, cq = q.x() * dx + q.y() * dy;
            if (cp == cq)
                continue;
            // Lines with lo <= c < hi: a vertex on a line counts once where
            // the outline passes through it and twice (or not) at a turn.
            const double elo = std::min(cp, cq), ehi = std::max(cp, cq);
            const qint64 k0 = qint64(std::ceil((elo - phase) / step));
            const qint64 k1 = qint64(std::ceil((ehi - phase) / step)) - 1;
            for (qint64 k = k0; k <= k1; ++k) {
                if (--budget < 0) {
                    out.tooMany = true;
                    return out;
                }
                const double c = phase + double(k) * step;
                const double t = (c - cp) / (cq - cp);
                const QPointF at = p + t * (q - p);
                if (const qint64 slot = k - out.first; slot >= 0 && slot < qint64(out.at.size()))
                    out.at[size_t(slot)].push_back(dy != 0 ? at.x() : at.y());
            }
        }
    }
    for (auto &line : out.at)
        std::sort(line.begin(), line.end());
    return out;
}

void AddLinesInside(std::vector<QLineF> &out, const std::vector<QPolygonF> &rings, double dx, double dy,
                    double step, double phase, qint64 &budget)
{
    const Crossings crossings = CrossingsOf(rings, dx, dy, step, phase, budget);
    if (crossings.tooMany)
        return;
    for (size_t i = 0; i < crossings.at.size(); ++i) {
        const std::vector<double> &s = crossings.at[i];
        const double c = phase + double(crossings.first + qint64(i)) * step;
        for (size_t j = 0; j + 1 < s.size(); j += 2) {
            if (s[j + 1] <= s[j])
                continue;
            if (dy != 0)
                out.emplace_back(s[j], (c - s[j] * dx) / dy, s[j + 1], (c - s[j + 1] * dx) / dy);
            else
                out.emplace_back(c / dx, s[j], c / dx, s[j + 1]);
        }
    }
}

// Whether [x0, x1] lies inside one stretch of a line's crossings.
bool Within(const std::vector<double> *crossings, double x0, double x1)
{
    if (!crossings)
        return false;
    const auto it = std::upper_bound(crossings->begin(), crossings->end(), x0);
    const auto index = it - crossings->begin();
    return index % 2 == 1 && it != crossings->end() && *it >= x1;
}

void AddDotsInside(std::vector<QRectF> &out, const std::vector<QPolygonF> &rings, const PatternGrid &g,
                   qint64 &budget)
{
    const double r = g.dotDiameter / 2;
    const double rowPhase = g.originY + g.step / 2, colPhase = g.originX + g.step / 2;
    // A dot is drawn whole or not at all: its row must be inside across its
    // width at its middle, top and bottom.
    const Crossings mid = CrossingsOf(rings, 0, 1, g.step, rowPhase, budget);
    const Crossings top = CrossingsOf(rings, 0, 1, g.step, rowPhase - r, budget);
    const Crossings bottom = CrossingsOf(rings, 0, 1, g.step, rowPhase + r, budget);
    if (mid.tooMany || top.tooMany || bottom.tooMany)
        return;
    for (size_t i = 0; i < mid.at.size(); ++i) {
        const qint64 k = mid.first + qint64(i);
        const double y = rowPhase + double(k) * g.step;
        const std::vector<double> &s = mid.at[i];
        for (size_t j = 0; j + 1 < s.size(); j += 2) {
            const qint64 c0 = qint64(std::ceil((s[j] + r - colPhase) / g.step));
            const qint64 c1 = qint64(std::floor((s[j + 1] - r - colPhase) / g.step));
            for (qint64 c = c0; c <= c1; ++c) {
                if (--budget < 0)
                    return;
                const double x = colPhase + double(c) * g.step;
                if (Within(top.line(k), x - r, x + r) && Within(bottom.line(k), x - r, x + r))
                    out.emplace_back(x - r, y - r, 2 * r, 2 * r);
            }
        }
    }
}

// Whether `p` is inside `ring` (odd-even).
bool Contains(const QPolygonF &ring, const QPointF &p)
{
    bool in = false;
    const qsizetype n = ring.size();
    for (qsizetype i = 0, j = n - 1; i < n; j = i++) {
        const QPointF &a = ring[i], &b = ring[j];
        if ((a.y() > p.y()) != (b.y() > p.y()) &&
            p.x() < (b.x() - a.x()) * (p.y() - a.y()) / (b.y() - a.y()) + a.x())
            in = !in;
    }
    return in;
}

// A point just inside the ring, beside the middle of its longest edge.
QPointF PointInside(const QPolygonF &ring)
{
    qsizetype best = 0;
    double longest = -1;
    for (qsizetype i = 0; i < ring.size(); ++i) {
        const double l = QLineF(ring[i], ring[(i + 1) % ring.size()]).length();
        if (l > longest) {
            longest = l;
            best = i;
        }
    }
    const QLineF edge(ring[best], ring[(best + 1) % ring.size()]);
    const QPointF normal =
        QPointF(-edge.dy(), edge.dx()) / std::max(edge.length(), 1e-12) * (edge.length() * 1e-3);
    const QPointF a = edge.center() + normal;
    return Contains(ring, a) ? a : edge.center() - normal;
}

// Adds the pieces of one square, which nest (odd-even) but share edges
// where they were cut: each turned the way its depth asks and filled by
// winding, so that shared edges run against each other and cancel exactly.
// (Filled odd-even, smoothing readers draw such edges as hairlines.)
void AddNested(QPainterPath &out, std::vector<QPolygonF> &pieces)
{
    for (size_t i = 0; i < pieces.size(); ++i) {
        int depth = 0;
        if (pieces.size() > 1) {
            const QPointF inside = PointInside(pieces[i]);
            // Only a larger piece can hold this one (the point may lie in
            // a smaller one nested in it).
            const double size = std::abs(Area(pieces[i]));
            for (size_t j = 0; j < pieces.size(); ++j)
                depth += j != i && std::abs(Area(pieces[j])) > size && Contains(pieces[j], inside);
        }
        if ((Area(pieces[i]) > 0) != (depth % 2 == 0))
            std::reverse(pieces[i].begin(), pieces[i].end());
        out.addPolygon(pieces[i]);
        out.closeSubpath();
    }
}

void AddChecksInside(QPainterPath &out, const std::vector<QPolygonF> &rings, const PatternGrid &g,
                     qint64 &budget)
{
    const QRectF box = BoundsOf(rings);
    if (box.isNull())
        return;
    const double step = g.step;
    const qint64 r0 = qint64(std::floor((box.top() - g.originY) / step));
    const qint64 r1 = qint64(std::ceil((box.bottom() - g.originY) / step));
    if (!(double(r1 - r0) < 1e5))
        return;
    out.setFillRule(Qt::WindingFill);
    for (qint64 row = r0; row < r1; ++row) {
        const double y = g.originY + double(row) * step;
        const std::vector<QPolygonF> band = CutRings(rings, 1, y, y + step);
        if (band.empty())
            continue;
        const QRectF bandBox = BoundsOf(band);
        qint64 c0 = qint64(std::floor((bandBox.left() - g.originX) / step));
        const qint64 c1 = qint64(std::ceil((bandBox.right() - g.originX) / step));
        // Squares where column and row add up to an even number.
        if ((c0 + row) % 2 != 0)
            ++c0;
        for (qint64 col = c0; col < c1; col += 2) {
            const double x = g.originX + double(col) * step;
            // Pieces that cover the whole square (an outline round it, a
            // lake's outline round it too) cancel out in pairs.
            std::vector<QPolygonF> pieces;
            int whole = 0;
            for (QPolygonF &piece : CutRings(band, 0, x, x + step)) {
                budget -= piece.size();
                if (budget < 0)
                    return;
                if (std::abs(std::abs(Area(piece)) - step * step) < 1e-6 * step * step)
                    ++whole;
                else
                    pieces.push_back(std::move(piece));
            }
            if (whole % 2 == 1)
                pieces.push_back(QPolygonF(QRectF(x, y, step, step)));
            AddNested(out, pieces);
        }
    }
}

} // namespace

PatternShapes PatternInside(const std::vector<QPolygonF> &rings, FillPattern kind, const PatternGrid &grid,
                            const QRectF &bounds)
{
    PatternShapes out;
    if (!(grid.step > 0) || !(grid.diagonal > 0))
        return out;
    std::vector<QPolygonF> cut;
    const std::vector<QPolygonF> *shape = &rings;
    if (!bounds.isEmpty()) {
        // Only what can be seen: a shape reaching far past the page costs nothing there.
        cut = CutRings(CutRings(rings, 0, bounds.left(), bounds.right()), 1, bounds.top(), bounds.bottom());
        shape = &cut;
    }
    qint64 budget = kMaxPieces;
    const double step = grid.step, diag = grid.diagonal;
    switch (kind) {
    case FillPattern::Horizontal: AddLinesInside(out.lines, *shape, 0, 1, step, grid.originY, budget); break;
    case FillPattern::Vertical: AddLinesInside(out.lines, *shape, 1, 0, step, grid.originX, budget); break;
    case FillPattern::CrossHatch:
        AddLinesInside(out.lines, *shape, 0, 1, step, grid.originY, budget);
        AddLinesInside(out.lines, *shape, 1, 0, step, grid.originX, budget);
        break;
    case FillPattern::DiagonalHatch:
        AddLinesInside(out.lines, *shape, 1, 1, diag, grid.rising, budget);
        break;
    case FillPattern::ReverseDiagonal:
        AddLinesInside(out.lines, *shape, 1, -1, diag, grid.falling, budget);
        break;
    case FillPattern::DiagonalCross:
        AddLinesInside(out.lines, *shape, 1, 1, diag, grid.rising, budget);
        AddLinesInside(out.lines, *shape, 1, -1, diag, grid.falling, budget);
        break;
    case FillPattern::Dots: AddDotsInside(out.dots, *shape, grid, budget); break;
    case FillPattern::Checks: AddChecksInside(out.squares, *shape, grid, budget); break;
    case FillPattern::Solid: break;
    }
    return out;
}

} // namespace kartavel::canvas
