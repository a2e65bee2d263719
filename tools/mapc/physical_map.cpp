// The physical features a map's gazetteer carries: those inside its frame that
// its scale shows, a lake only where the map draws it, a river along the river
// pieces the map draws (its course) with its name on them.
#include "compiler.h"
#include "physical.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>
#include <stdexcept>
#include <unordered_map>

namespace mapc {

namespace {

// The drawn rivers as one network: the lines' vertices, joined along each line and
// wherever lines touch (a tributary's mouth). The lakes' outlines are lines of it
// too, closed, so a river runs on through the reservoir that breaks its line. Where
// the map leaves a gap (a river-lake too small to draw), a line's end is bridged to
// the lines near it, at a cost that makes any drawn way preferred.
class RiverNetwork {
public:
    RiverNetwork(const std::vector<Line> &lines, double joinReach, double gapReach)
        : m_cell(std::max(1.0, joinReach))
    {
        for (const Line &line : lines) {
            if (line.empty())
                continue;
            const std::size_t first = m_points.size();
            for (std::size_t i = 0; i < line.size(); ++i) {
                m_points.push_back(line[i]);
                m_edges.emplace_back();
                m_lineOf.push_back(m_ends.size());
                m_grid[Key(line[i])].push_back(m_points.size() - 1);
                if (i > 0)
                    Link(m_points.size() - 2, m_points.size() - 1, 1);
            }
            const bool closed = line.size() >= 3 && std::hypot(line.front().x - line.back().x,
                                                               line.front().y - line.back().y) < 1e-6;
            if (closed)
                Link(first, m_points.size() - 1, 1); // a lake's outline
            m_ends.push_back({first, m_points.size() - 1});
            m_closed.push_back(closed);
        }
        // Lines that touch join there, and so does a line that comes back to itself:
        // a wide stretch's banks (one line up one bank and down the other) meet
        // across the river, and a river's line meets the outline it runs inside.
        for (std::size_t v = 0; v < m_points.size(); ++v)
            for (std::size_t u : Within(m_points[v], joinReach))
                if (u > v + 2 || (u > v && m_lineOf[u] != m_lineOf[v]))
                    Link(v, u, 1);
        // A line's end is bridged to the nearest vertex of each other line within the
        // gap's reach, dearly; also where it touches one already (a tributary's end
        // may touch the river it flows into and lie beside a reservoir its river
        // runs on through).
        for (std::size_t l = 0; l < m_ends.size(); ++l) {
            if (m_closed[l])
                continue; // an outline has no ends; the rivers' ends join it
            for (std::size_t end : {m_ends[l].first, m_ends[l].second})
                for (std::size_t v : NearestOfEachLine(m_points[end], gapReach, l))
                    Link(end, v, kGapCost);
        }
    }

    static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
    // A bridged gap counts this many times its length.
    static constexpr double kGapCost = 4;

    // The vertex nearest `p` within `reach` (kNone when none).
    std::size_t Nearest(Point p, double reach) const
    {
        std::size_t best = kNone;
        double bestDistance = reach;
        ForEachWithin(p, reach, [&](std::size_t v, double d) {
            if (d <= bestDistance)
                bestDistance = d, best = v;
        });
        return best;
    }

    // The shortest way along the network from `from` to `to`, as vertices; empty when
    // they are not connected.
    std::vector<std::size_t> Path(std::size_t from, std::size_t to) const
    {
        std::vector<double> distance(m_points.size(), std::numeric_limits<double>::infinity());
        std::vector<std::size_t> previous(m_points.size(), kNone);
        using Entry = std::pair<double, std::size_t>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
        distance[from] = 0;
        queue.push({0, from});
        while (!queue.empty()) {
            const auto [d, v] = queue.top();
            queue.pop();
            if (d > distance[v])
                continue;
            if (v == to)
                break;
            for (const auto &[n, cost] : m_edges[v]) {
                const double nd =
                    d + cost * std::hypot(m_points[n].x - m_points[v].x, m_points[n].y - m_points[v].y);
                if (nd < distance[n]) {
                    distance[n] = nd, previous[n] = v;
                    queue.push({nd, n});
                }
            }
        }
        std::vector<std::size_t> path;
        if (!std::isfinite(distance[to]))
            return path;
        for (std::size_t v = to; v != kNone; v = previous[v])
            path.push_back(v);
        std::reverse(path.begin(), path.end());
        return path;
    }

    // The whole line that holds vertex `v`.
    std::vector<std::size_t> LineOf(std::size_t v) const
    {
        const auto [a, b] = m_ends[m_lineOf[v]];
        std::vector<std::size_t> all;
        for (std::size_t i = a; i <= b; ++i)
            all.push_back(i);
        return all;
    }

    Point At(std::size_t v) const { return m_points[v]; }

private:
    void Link(std::size_t a, std::size_t b, double cost)
    {
        m_edges[a].emplace_back(b, cost);
        m_edges[b].emplace_back(a, cost);
    }

    // Calls `f(vertex, distance)` for each vertex within `reach` of `p`.
    template <typename F> void ForEachWithin(Point p, double reach, F &&f) const
    {
        const int span = static_cast<int>(std::ceil(reach / m_cell));
        const long long cx = static_cast<long long>(std::floor(p.x / m_cell)),
                        cy = static_cast<long long>(std::floor(p.y / m_cell));
        for (long long dx = -span; dx <= span; ++dx)
            for (long long dy = -span; dy <= span; ++dy)
                if (const auto it = m_grid.find(KeyOf(cx + dx, cy + dy)); it != m_grid.end())
                    for (std::size_t v : it->second)
                        if (const double d = std::hypot(m_points[v].x - p.x, m_points[v].y - p.y); d <= reach)
                            f(v, d);
    }

    // The vertices within `reach` of `p`.
    std::vector<std::size_t> Within(Point p, double reach) const
    {
        std::vector<std::size_t> out;
        ForEachWithin(p, reach, [&](std::size_t v, double) { out.push_back(v); });
        return out;
    }

    // For each line but `own` with a vertex within `reach` of `p`: its nearest vertex.
    std::vector<std::size_t> NearestOfEachLine(Point p, double reach, std::size_t own) const
    {
        std::unordered_map<std::size_t, std::pair<double, std::size_t>> best; // line: distance, vertex
        ForEachWithin(p, reach, [&](std::size_t v, double d) {
            if (m_lineOf[v] == own)
                return;
            const auto [found, added] = best.try_emplace(m_lineOf[v], d, v);
            if (!added && d < found->second.first)
                found->second = {d, v};
        });
        std::vector<std::size_t> out;
        for (const auto &[line, hit] : best)
            out.push_back(hit.second);
        std::sort(out.begin(), out.end()); // the same network on every run
        return out;
    }

    static long long KeyOf(long long x, long long y) { return x * 1000003LL + y; }
    long long Key(Point p) const
    {
        return KeyOf(static_cast<long long>(std::floor(p.x / m_cell)),
                     static_cast<long long>(std::floor(p.y / m_cell)));
    }

    double m_cell;
    Line m_points;
    std::vector<std::vector<std::pair<std::size_t, double>>> m_edges; // neighbour, cost per unit
    std::vector<std::size_t> m_lineOf;                                // vertex: its line
    std::vector<std::pair<std::size_t, std::size_t>> m_ends;          // line: first and last vertex
    std::vector<bool> m_closed;                                       // line: an outline
    std::unordered_map<long long, std::vector<std::size_t>> m_grid;
};

// The point halfway along `lines` (by length).
Point Halfway(const std::vector<Line> &lines)
{
    double total = 0;
    for (const Line &line : lines)
        for (std::size_t i = 1; i < line.size(); ++i)
            total += std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
    double left = total / 2;
    for (const Line &line : lines)
        for (std::size_t i = 1; i < line.size(); ++i) {
            const double step = std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
            if (step >= left && step > 0) {
                // A vertex, not a point between: it lies on the drawn river itself.
                return left < step / 2 ? line[i - 1] : line[i];
            }
            left -= step;
        }
    return lines.empty() || lines.front().empty() ? Point{} : lines.front().front();
}

} // namespace

int MapCompiler::PhysicalRank() const
{
    const double km = KmPerPrintedMm();
    return km > 60 ? 1 : km > 15 ? 2 : 3;
}

void MapCompiler::AddPhysical(CompiledMap &map, const std::vector<PhysicalFeature> &features,
                              const std::vector<Line> &drawnRivers,
                              const std::vector<LineLL> &drawnWater) const
{
    const ConvexRegion frame(m_frame);
    const double inset = -kUnitsPerPrintedMm;
    const double unitsPerKm = m_scale * 1000;
    const double reach = std::max(40 * unitsPerKm, 2 * kUnitsPerPrintedMm);
    const RiverNetwork network(drawnRivers, 0.5 * kUnitsPerPrintedMm, 6 * kUnitsPerPrintedMm);
    std::vector<Box> waterBoxes;
    for (const LineLL &ring : drawnWater)
        waterBoxes.push_back(BoxOf(ring));
    const int rank = PhysicalRank();
    for (const PhysicalFeature &f : features) {
        if (f.rank > rank)
            continue;
        Place place;
        place.kind = Place::Kind::Physical;
        place.physicalKind = f.kind;
        place.name = f.name;
        place.population = f.height;
        if (f.kind == "river") {
            // The course: along the drawn rivers from waypoint to waypoint.
            std::vector<std::size_t> stops;
            for (const LonLat &p : f.points) {
                if (!InDomain(p))
                    continue;
                const Point paper = ToPaper(p);
                if (!std::isfinite(paper.x))
                    continue;
                const std::size_t v = network.Nearest(paper, reach);
                if (v != RiverNetwork::kNone && (stops.empty() || stops.back() != v))
                    stops.push_back(v);
            }
            // Pieces of vertices: a leg joins the piece it starts from, else begins one.
            std::vector<std::vector<std::size_t>> course;
            if (stops.size() == 1)
                course.push_back(network.LineOf(stops.front()));
            for (std::size_t k = 1; k < stops.size(); ++k) {
                std::vector<std::size_t> leg = network.Path(stops[k - 1], stops[k]);
                // A way round by other rivers (where the river's own line breaks off at
                // a lake the map draws apart) is not its course: that leg stays out.
                const Point a = network.At(stops[k - 1]), b = network.At(stops[k]);
                double along = 0;
                for (std::size_t i = 1; i < leg.size(); ++i)
                    along += std::hypot(network.At(leg[i]).x - network.At(leg[i - 1]).x,
                                        network.At(leg[i]).y - network.At(leg[i - 1]).y);
                if (leg.size() < 2 || along > 3 * std::hypot(b.x - a.x, b.y - a.y) + reach) {
                    // Its drawn pieces at either end still show where it runs.
                    for (std::size_t stop : {stops[k - 1], stops[k]}) {
                        std::vector<std::size_t> line = network.LineOf(stop);
                        if (std::none_of(course.begin(), course.end(), [&](const auto &piece) {
                                return std::find(piece.begin(), piece.end(), stop) != piece.end();
                            }))
                            course.push_back(std::move(line));
                    }
                    continue;
                }
                if (!course.empty() && course.back().back() == leg.front())
                    course.back().insert(course.back().end(), leg.begin() + 1, leg.end());
                else
                    course.push_back(std::move(leg));
            }
            for (const std::vector<std::size_t> &piece : course) {
                Line line;
                for (std::size_t v : piece)
                    line.push_back(network.At(v));
                if (line.size() >= 2)
                    place.shape.push_back(Simplify(line, 0.1 * kUnitsPerPrintedMm));
            }
            std::erase_if(place.shape, [](const Line &l) { return l.size() < 2; });
            if (place.shape.empty())
                continue;
            // The label point: the drawn vertex halfway along the course.
            std::vector<Line> full;
            for (const std::vector<std::size_t> &piece : course) {
                full.emplace_back();
                for (std::size_t v : piece)
                    full.back().push_back(network.At(v));
            }
            place.paper = Halfway(full);
            if (!frame.Contains(place.paper, inset) || !ToLonLat(place.paper, place.position))
                continue;
        } else if (f.kind == "range") {
            // Only the part in the map's region: a transverse Mercator cannot project
            // the far side of the globe (the Andes seen from Maine).
            const Region &r = m_region;
            std::vector<LineLL> near = CutWhere({f.points}, [&r](LonLat p) {
                const double lon = r.west + std::remainder(p.lon - r.west, 360.0);
                const double east = lon < r.west ? lon + 360 : lon;
                return p.lat >= r.south && p.lat <= r.north && east <= r.east;
            });
            std::vector<Line> pieces;
            try {
                pieces = Process(std::move(near), 0.1 * kUnitsPerPrintedMm);
            } catch (const std::runtime_error &) {
                continue; // the range lies beyond what the projection draws
            }
            std::erase_if(pieces, [](const Line &l) { return l.size() < 2; });
            if (pieces.empty())
                continue;
            place.shape = pieces;
            place.paper = Halfway(pieces);
            if (!frame.Contains(place.paper, inset) || !ToLonLat(place.paper, place.position))
                continue;
        } else {
            place.position = f.points.front();
            if (!InDomain(place.position))
                continue;
            place.paper = ToPaper(place.position);
            if (!std::isfinite(place.paper.x) || !frame.Contains(place.paper, inset))
                continue;
            if (f.kind == "lake") {
                // Only where the map draws it: inside an odd number of its water rings.
                int inside = 0;
                for (std::size_t k = 0; k < drawnWater.size(); ++k)
                    inside += InsideRing(drawnWater[k], waterBoxes[k], place.position);
                if (inside % 2 == 0)
                    continue;
            }
        }
        map.places.push_back(std::move(place));
    }
}

} // namespace mapc
