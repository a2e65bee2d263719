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
// where a line's end meets another line (a tributary's mouth).
class RiverNetwork {
public:
    RiverNetwork(const std::vector<Line> &lines, double joinReach) : m_cell(std::max(1.0, joinReach))
    {
        for (const Line &line : lines) {
            const std::size_t first = m_points.size();
            for (std::size_t i = 0; i < line.size(); ++i) {
                m_points.push_back(line[i]);
                m_edges.emplace_back();
                m_grid[Key(line[i])].push_back(m_points.size() - 1);
                if (i > 0)
                    Link(m_points.size() - 2, m_points.size() - 1);
            }
            if (line.size() >= 2)
                m_ends.push_back({first, m_points.size() - 1});
        }
        // A line's end joins the nearest vertex of another line within reach.
        for (const auto &[a, b] : m_ends)
            for (std::size_t end : {a, b}) {
                const std::size_t near = Nearest(m_points[end], joinReach, a, b);
                if (near != kNone)
                    Link(end, near);
            }
    }

    static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

    // The vertex nearest `p` within `reach` (kNone when none), leaving out the
    // vertices from `skipFirst` to `skipLast`.
    std::size_t Nearest(Point p, double reach, std::size_t skipFirst = kNone,
                        std::size_t skipLast = kNone) const
    {
        std::size_t best = kNone;
        double bestDistance = reach;
        const int span = static_cast<int>(std::ceil(reach / m_cell));
        const long long cx = static_cast<long long>(std::floor(p.x / m_cell)),
                        cy = static_cast<long long>(std::floor(p.y / m_cell));
        for (long long dx = -span; dx <= span; ++dx)
            for (long long dy = -span; dy <= span; ++dy) {
                const auto it = m_grid.find(KeyOf(cx + dx, cy + dy));
                if (it == m_grid.end())
                    continue;
                for (std::size_t v : it->second) {
                    if (skipFirst != kNone && v >= skipFirst && v <= skipLast)
                        continue;
                    const double d = std::hypot(m_points[v].x - p.x, m_points[v].y - p.y);
                    if (d <= bestDistance)
                        bestDistance = d, best = v;
                }
            }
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
            for (std::size_t n : m_edges[v]) {
                const double nd =
                    d + std::hypot(m_points[n].x - m_points[v].x, m_points[n].y - m_points[v].y);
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
        for (const auto &[a, b] : m_ends)
            if (v >= a && v <= b) {
                std::vector<std::size_t> all;
                for (std::size_t i = a; i <= b; ++i)
                    all.push_back(i);
                return all;
            }
        return {v};
    }

    Point At(std::size_t v) const { return m_points[v]; }

private:
    void Link(std::size_t a, std::size_t b)
    {
        m_edges[a].push_back(b);
        m_edges[b].push_back(a);
    }
    static long long KeyOf(long long x, long long y) { return x * 1000003LL + y; }
    long long Key(Point p) const
    {
        return KeyOf(static_cast<long long>(std::floor(p.x / m_cell)),
                     static_cast<long long>(std::floor(p.y / m_cell)));
    }

    double m_cell;
    Line m_points;
    std::vector<std::vector<std::size_t>> m_edges;
    std::vector<std::pair<std::size_t, std::size_t>> m_ends;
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
    const RiverNetwork network(drawnRivers, 0.5 * kUnitsPerPrintedMm);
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
