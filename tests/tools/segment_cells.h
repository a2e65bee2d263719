// The drawn segments of a map's lines in a grid of cells, for "how near is the
// nearest line?" over many points.
#pragma once

#include <QPointF>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

// The drawn segments of lines in cells of `cell` units, for "how near is the nearest?".
class SegmentCells {
public:
    explicit SegmentCells(double cell) : m_cell(cell) {}
    void Add(const QVector<QPointF> &line)
    {
        for (qsizetype i = 0; i + 1 < line.size(); ++i) {
            const QPointF a = line[i], b = line[i + 1];
            const std::size_t id = m_segments.size();
            m_segments.push_back({a, b});
            for (long long x = Cell(std::min(a.x(), b.x())); x <= Cell(std::max(a.x(), b.x())); ++x)
                for (long long y = Cell(std::min(a.y(), b.y())); y <= Cell(std::max(a.y(), b.y())); ++y)
                    m_cells[Key(x, y)].push_back(id);
        }
    }
    // The distance to the nearest segment, or the cell size when none is nearer.
    double Nearest(QPointF p) const
    {
        double best = m_cell;
        for (long long x = Cell(p.x()) - 1; x <= Cell(p.x()) + 1; ++x) {
            for (long long y = Cell(p.y()) - 1; y <= Cell(p.y()) + 1; ++y) {
                const auto it = m_cells.find(Key(x, y));
                if (it == m_cells.end())
                    continue;
                for (std::size_t id : it->second) {
                    const auto &[a, b] = m_segments[id];
                    const QPointF d = b - a;
                    const double len2 = d.x() * d.x() + d.y() * d.y();
                    const double t =
                        len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, d) / len2, 0.0, 1.0) : 0.0;
                    const QPointF q = a + t * d;
                    best = std::min(best, std::hypot(p.x() - q.x(), p.y() - q.y()));
                }
            }
        }
        return best;
    }

private:
    long long Cell(double v) const { return static_cast<long long>(std::floor(v / m_cell)); }
    static long long Key(long long x, long long y) { return x * 1000003 + y; }
    double m_cell;
    std::vector<std::pair<QPointF, QPointF>> m_segments;
    std::unordered_map<long long, std::vector<std::size_t>> m_cells;
};
