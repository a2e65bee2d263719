#include "canvas/picture.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace kartavel::canvas {

// ---------------------------------------------------------------- levels of detail

namespace {

// Douglas-Peucker without recursion: keeps the vertices that lie further than
// `tolerance` from the simplified line.
QVector<QPointF> Simplify(const QVector<QPointF> &in, double tolerance)
{
    const qsizetype n = in.size();
    if (n <= 2)
        return in;
    std::vector<char> keep(size_t(n), 0);
    keep[0] = keep[size_t(n - 1)] = 1;
    std::vector<std::pair<qsizetype, qsizetype>> stack{{0, n - 1}};
    const double tol2 = tolerance * tolerance;
    while (!stack.empty()) {
        const auto [a, b] = stack.back();
        stack.pop_back();
        const QPointF pa = in[a], pb = in[b];
        const double dx = pb.x() - pa.x(), dy = pb.y() - pa.y();
        const double len2 = dx * dx + dy * dy;
        double worst = -1;
        qsizetype at = -1;
        for (qsizetype i = a + 1; i < b; ++i) {
            const double px = in[i].x() - pa.x(), py = in[i].y() - pa.y();
            double d2;
            if (len2 <= 0) {
                d2 = px * px + py * py;
            } else {
                const double t = std::clamp((px * dx + py * dy) / len2, 0.0, 1.0);
                const double ex = px - t * dx, ey = py - t * dy;
                d2 = ex * ex + ey * ey;
            }
            if (d2 > worst) {
                worst = d2;
                at = i;
            }
        }
        if (at >= 0 && worst > tol2) {
            keep[size_t(at)] = 1;
            stack.push_back({a, at});
            stack.push_back({at, b});
        }
    }
    QVector<QPointF> out;
    out.reserve(n / 2 + 2);
    for (qsizetype i = 0; i < n; ++i)
        if (keep[size_t(i)])
            out.push_back(in[i]);
    return out;
}

} // namespace

bool LevelsOfDetail::add(double tolerance, const QPointF *points, int count, const qint32 *rings,
                         int ringCount)
{
    if (mCount >= kMax)
        return false;
    mTolerance[size_t(mCount)] = float(tolerance);
    const qsizetype at = mPoints.size();
    mPoints.resize(at + count);
    std::copy(points, points + count, mPoints.begin() + at);
    mStart[size_t(mCount) + 1] = mStart[size_t(mCount)] + count;
    if (rings && ringCount > 0)
        mRings.append(QVector<qint32>(rings, rings + ringCount));
    mRingStart[size_t(mCount) + 1] = qint32(mRings.size());
    ++mCount;
    return true;
}

void LevelsOfDetail::assign(const double *tolerances, const int *counts, int levels, const QPointF *points,
                            const int *ringCounts, const qint32 *rings)
{
    clear();
    mCount = std::min(levels, kMax);
    for (int i = 0; i < mCount; ++i) {
        mTolerance[size_t(i)] = float(tolerances[i]);
        mStart[size_t(i) + 1] = mStart[size_t(i)] + counts[i];
        mRingStart[size_t(i) + 1] = mRingStart[size_t(i)] + (ringCounts ? ringCounts[i] : 0);
    }
    mPoints.resize(mStart[size_t(mCount)]);
    std::copy(points, points + mStart[size_t(mCount)], mPoints.begin());
    if (rings && mRingStart[size_t(mCount)] > 0)
        mRings = QVector<qint32>(rings, rings + mRingStart[size_t(mCount)]);
}

void LevelsOfDetail::translate(QPointF delta)
{
    for (QPointF &p : mPoints)
        p += delta;
}

LevelsOfDetail ComputeLevels(const QVector<QPointF> &points, bool closed)
{
    // Tolerances in picture units (twips at the picture's own size): from a
    // fraction of a screen pixel at 100 % up to the size of a small country.
    static constexpr double kTolerances[] = {1, 4, 16, 64, 256};
    LevelsOfDetail levels;
    const qsizetype minimum = closed ? 4 : 2;
    if (points.size() <= minimum + 2)
        return levels;
    QVector<QPointF> previous = points;
    for (double tol : kTolerances) {
        QVector<QPointF> simpler = Simplify(previous, tol);
        if (simpler.size() < minimum)
            break;
        if (double(simpler.size()) > 0.7 * double(previous.size()))
            continue; // not worth a copy; try the next coarser level
        levels.add(tol, simpler.constData(), int(simpler.size()));
        previous = std::move(simpler);
        if (previous.size() <= minimum + 1)
            break;
    }
    return levels;
}

LevelsOfDetail ComputeAreaLevels(const QVector<QPointF> &points, const QVector<qint32> &rings)
{
    static constexpr double kTolerances[] = {1, 4, 16, 64, 256};
    // A ring keeps at least this many vertices at a level, or is left out of
    // it (an island smaller than the tolerance).
    constexpr qsizetype kMinRing = 4;
    LevelsOfDetail levels;
    if (points.size() <= 2 * kMinRing)
        return levels;
    std::vector<QVector<QPointF>> previous;
    previous.reserve(size_t(rings.size()));
    qsizetype at = 0;
    for (qint32 n : rings) {
        previous.push_back(points.mid(at, n));
        at += n;
    }
    qsizetype previousTotal = points.size();
    QVector<QPointF> all;
    QVector<qint32> counts;
    for (double tol : kTolerances) {
        std::vector<QVector<QPointF>> simpler;
        simpler.reserve(previous.size());
        all.clear();
        counts.clear();
        for (const QVector<QPointF> &ring : previous) {
            // Closed: the first vertex is repeated at the end so that the
            // closing edge is simplified like the others.
            QVector<QPointF> closedRing = ring;
            closedRing.push_back(ring.first());
            QVector<QPointF> s = Simplify(closedRing, tol);
            s.removeLast();
            if (s.size() < kMinRing)
                continue;
            all += s;
            counts.push_back(qint32(s.size()));
            simpler.push_back(std::move(s));
        }
        if (simpler.empty())
            break;
        if (double(all.size()) > 0.7 * double(previousTotal))
            continue; // not worth a copy; try the next coarser level
        levels.add(tol, all.constData(), int(all.size()), counts.constData(), int(counts.size()));
        previous = std::move(simpler);
        previousTotal = all.size();
        if (previousTotal <= 2 * kMinRing)
            break;
    }
    return levels;
}

LevelsOfDetail ComputeLevels(const Object &object)
{
    if (object.type == ObjType::Area)
        return ComputeAreaLevels(object.points, object.rings);
    if (object.hasVertices())
        return ComputeLevels(object.points, object.type == ObjType::Polygon);
    return {};
}

bool RingsContain(const QPointF *points, const qint32 *rings, int ringCount, QPointF p)
{
    // Crossings of a ray to the right: every ring counts, so a hole (or a
    // lake's island in it) flips the answer as the even-odd rule says.
    bool inside = false;
    const double px = p.x(), py = p.y();
    for (int r = 0; r < ringCount; ++r) {
        const qint32 n = rings[r];
        const QPointF *q = points;
        points += n;
        if (n < 3)
            continue;
        QPointF a = q[n - 1];
        for (qint32 i = 0; i < n; ++i) {
            const QPointF b = q[i];
            if ((b.y() > py) != (a.y() > py)) {
                const double x = b.x() + (py - b.y()) * (a.x() - b.x()) / (a.y() - b.y());
                if (px < x)
                    inside = !inside;
            }
            a = b;
        }
    }
    return inside;
}

} // namespace kartavel::canvas
