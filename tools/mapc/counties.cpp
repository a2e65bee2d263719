#include "counties.h"

#include "compiler.h"
#include "dcw.h"

#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

namespace mapc {

namespace {

constexpr double kKmPerDegree = 111.2;
// How far a county line that ended at the table's outline is carried on to meet
// the country outlines' (the two outlines differ by a kilometre or two on the coast).
constexpr double kCarryOnKm = 6;

std::vector<std::string> SplitTabs(const std::string &line)
{
    std::vector<std::string> parts;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = line.find('\t', begin);
        parts.push_back(line.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
        if (end == std::string::npos)
            return parts;
        begin = end + 1;
    }
}

double Number(const std::string &text, const std::string &where)
{
    std::size_t used = 0;
    double v = 0;
    try {
        v = std::stod(text, &used);
    } catch (const std::exception &) {
        used = 0;
    }
    if (used == 0 || used != text.size() || !std::isfinite(v))
        throw std::runtime_error(where + ": \"" + text + "\" is not a number");
    return v;
}

template <typename Each> void ForEachLine(const std::string &text, Each &&each)
{
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        each(line, number);
    }
}

// A plane round a latitude, in km: good enough for distances of a few km.
struct LocalPlane {
    double k = 1; // km per degree of longitude
    explicit LocalPlane(double lat) : k(std::cos(lat * M_PI / 180) * kKmPerDegree) {}
    double X(LonLat p) const { return p.lon * k; }
    double Y(LonLat p) const { return p.lat * kKmPerDegree; }
    LonLat Back(double x, double y) const { return {x / k, y / kKmPerDegree}; }
};

double SegmentDistance(double px, double py, double ax, double ay, double bx, double by, double *t = nullptr)
{
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    const double s = len2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / len2, 0.0, 1.0) : 0.0;
    if (t)
        *t = s;
    return std::hypot(ax + s * dx - px, ay + s * dy - py);
}

// The state's outline: even-odd inside tests through latitude bands, and the nearest
// outline point through a grid of cells, both in time independent of its size.
class OutlineIndex {
public:
    OutlineIndex(const std::vector<LineLL> &rings, double cellKm, const LocalPlane &plane)
        : m_plane(plane), m_cell(std::max(cellKm, 0.5))
    {
        for (const LineLL &ring : rings) {
            for (std::size_t i = 0; i < ring.size(); ++i) {
                const LonLat a = ring[i], b = ring[(i + 1) % ring.size()];
                const std::size_t id = m_segments.size();
                m_segments.push_back({a, b});
                m_south = std::min(m_south, std::min(a.lat, b.lat));
                m_north = std::max(m_north, std::max(a.lat, b.lat));
                const long long x0 = Cell(std::min(m_plane.X(a), m_plane.X(b))),
                                x1 = Cell(std::max(m_plane.X(a), m_plane.X(b)));
                const long long y0 = Cell(std::min(m_plane.Y(a), m_plane.Y(b))),
                                y1 = Cell(std::max(m_plane.Y(a), m_plane.Y(b)));
                for (long long x = x0; x <= x1; ++x)
                    for (long long y = y0; y <= y1; ++y)
                        m_cells[Key(x, y)].push_back(id);
            }
        }
        m_bandHeight = std::max((m_north - m_south) / 512, 1e-6);
        m_bands.resize(513);
        for (std::size_t id = 0; id < m_segments.size(); ++id) {
            const auto &[a, b] = m_segments[id];
            for (std::size_t band = Band(std::min(a.lat, b.lat)); band <= Band(std::max(a.lat, b.lat));
                 ++band)
                m_bands[band].push_back(id);
        }
    }

    bool Inside(LonLat p) const
    {
        if (m_segments.empty() || p.lat < m_south || p.lat > m_north)
            return false;
        bool inside = false;
        for (std::size_t id : m_bands[Band(p.lat)]) {
            const auto &[a, b] = m_segments[id];
            if ((a.lat > p.lat) != (b.lat > p.lat) &&
                p.lon < (b.lon - a.lon) * (p.lat - a.lat) / (b.lat - a.lat) + a.lon)
                inside = !inside;
        }
        return inside;
    }

    // The nearest outline point within `within` km (the cell size at most), and its
    // distance; infinity when none is that near.
    double Nearest(LonLat p, LonLat *nearest = nullptr) const
    {
        const double px = m_plane.X(p), py = m_plane.Y(p);
        const long long cx = Cell(px), cy = Cell(py);
        double best = std::numeric_limits<double>::infinity();
        for (long long x = cx - 1; x <= cx + 1; ++x) {
            for (long long y = cy - 1; y <= cy + 1; ++y) {
                const auto it = m_cells.find(Key(x, y));
                if (it == m_cells.end())
                    continue;
                for (std::size_t id : it->second) {
                    const auto &[a, b] = m_segments[id];
                    double t = 0;
                    const double d =
                        SegmentDistance(px, py, m_plane.X(a), m_plane.Y(a), m_plane.X(b), m_plane.Y(b), &t);
                    if (d < best) {
                        best = d;
                        if (nearest)
                            *nearest = {a.lon + t * (b.lon - a.lon), a.lat + t * (b.lat - a.lat)};
                    }
                }
            }
        }
        return best <= m_cell ? best : std::numeric_limits<double>::infinity();
    }

private:
    long long Cell(double v) const { return static_cast<long long>(std::floor(v / m_cell)); }
    static std::uint64_t Key(long long x, long long y)
    {
        return (static_cast<std::uint64_t>(x) << 32) ^ (static_cast<std::uint64_t>(y) & 0xffffffffu);
    }
    std::size_t Band(double lat) const
    {
        return static_cast<std::size_t>(std::clamp((lat - m_south) / m_bandHeight, 0.0, 512.0));
    }

    LocalPlane m_plane;
    double m_cell;
    std::vector<std::pair<LonLat, LonLat>> m_segments;
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> m_cells;
    double m_south = 90, m_north = -90, m_bandHeight = 1;
    std::vector<std::vector<std::size_t>> m_bands;
};

// Vertices are compared on the table's grid of four decimals: neighbours share them exactly.
std::uint64_t VertexKey(LonLat p)
{
    const auto lon = static_cast<std::int64_t>(std::llround(p.lon * 1e4));
    const auto lat = static_cast<std::int64_t>(std::llround(p.lat * 1e4));
    return (static_cast<std::uint64_t>(lon) << 32) ^ (static_cast<std::uint64_t>(lat) & 0xffffffffu);
}

struct EdgeKeyHash {
    std::size_t operator()(const std::pair<std::uint64_t, std::uint64_t> &e) const
    {
        return std::hash<std::uint64_t>()(e.first * 0x9E3779B97F4A7C15ull ^ e.second);
    }
};

struct Chain {
    LineLL points;
    bool startsAtOutline = false, endsAtOutline = false;
};

// The county lines as chains between the points where three or more counties meet
// or a line reaches the table's outline. `touches` gets every pair of counties that
// share an edge.
std::vector<Chain> InteriorChains(const std::vector<County> &counties,
                                  std::vector<std::set<std::size_t>> &touches)
{
    std::unordered_map<std::pair<std::uint64_t, std::uint64_t>, std::vector<std::size_t>, EdgeKeyHash> owners;
    std::unordered_map<std::uint64_t, LonLat> where;
    for (std::size_t c = 0; c < counties.size(); ++c) {
        for (const LineLL &ring : counties[c].rings) {
            for (std::size_t i = 0; i < ring.size(); ++i) {
                const LonLat a = ring[i], b = ring[(i + 1) % ring.size()];
                const std::uint64_t ka = VertexKey(a), kb = VertexKey(b);
                if (ka == kb)
                    continue;
                where.emplace(ka, a);
                where.emplace(kb, b);
                std::vector<std::size_t> &list = owners[{std::min(ka, kb), std::max(ka, kb)}];
                if (list.empty() || list.back() != c)
                    list.push_back(c);
            }
        }
    }
    // Edges of one county only are the state's outline (coast or a neighbour state).
    std::set<std::uint64_t> onOutline;
    std::unordered_map<std::uint64_t, std::vector<std::uint64_t>> next;
    for (const auto &[edge, list] : owners) {
        if (list.size() == 1) {
            onOutline.insert(edge.first);
            onOutline.insert(edge.second);
            continue;
        }
        for (std::size_t i = 0; i < list.size(); ++i)
            for (std::size_t j = i + 1; j < list.size(); ++j) {
                touches[list[i]].insert(list[j]);
                touches[list[j]].insert(list[i]);
            }
        next[edge.first].push_back(edge.second);
        next[edge.second].push_back(edge.first);
    }
    std::set<std::pair<std::uint64_t, std::uint64_t>> used;
    auto take = [&](std::uint64_t a, std::uint64_t b) {
        return used.insert({std::min(a, b), std::max(a, b)}).second;
    };
    auto isNode = [&](std::uint64_t v) { return next[v].size() != 2 || onOutline.count(v) > 0; };
    std::vector<Chain> chains;
    auto walk = [&](std::uint64_t from, std::uint64_t to) {
        Chain chain;
        chain.points.push_back(where[from]);
        chain.startsAtOutline = onOutline.count(from) > 0;
        std::uint64_t previous = from, current = to;
        for (;;) {
            chain.points.push_back(where[current]);
            if (isNode(current) || current == from)
                break;
            const std::vector<std::uint64_t> &ways = next[current];
            const std::uint64_t following = ways[0] == previous ? ways[1] : ways[0];
            if (!take(current, following))
                break;
            previous = current;
            current = following;
        }
        chain.endsAtOutline = onOutline.count(current) > 0;
        chains.push_back(std::move(chain));
    };
    // Sorted start points keep the output the same from run to run.
    std::vector<std::uint64_t> vertices;
    for (const auto &[v, ways] : next)
        vertices.push_back(v);
    std::sort(vertices.begin(), vertices.end());
    for (std::uint64_t v : vertices)
        if (isNode(v))
            for (std::uint64_t w : next[v])
                if (take(v, w))
                    walk(v, w);
    // What is left are closed rings: a county (or an independent city) inside another.
    for (std::uint64_t v : vertices)
        for (std::uint64_t w : next[v])
            if (take(v, w))
                walk(v, w);
    return chains;
}

} // namespace

std::vector<UsState> ParseUsStates(const std::string &text, const std::string &sourceName)
{
    std::vector<UsState> states;
    ForEachLine(text, [&](const std::string &line, int number) {
        const std::string where = sourceName + ":" + std::to_string(number);
        const std::vector<std::string> f = SplitTabs(line);
        if (f.size() != 6 || f[0].size() != 2 || f[1].size() != 2 || f[2].empty() || f[3].empty())
            throw std::runtime_error(where + ": a state needs its FIPS code, postal code, name, capital, "
                                             "longitude and latitude");
        UsState state{f[0], f[1], f[2], f[3], {Number(f[4], where), Number(f[5], where)}};
        if (std::abs(state.capitalPosition.lon) > 180 || std::abs(state.capitalPosition.lat) > 90)
            throw std::runtime_error(where + ": the capital is not on the globe");
        states.push_back(std::move(state));
    });
    return states;
}

std::vector<County> ParseCounties(const std::string &text, const std::string &sourceName,
                                  const std::string &state)
{
    std::vector<County> counties;
    const std::string wanted = "\t" + state + "\t";
    ForEachLine(text, [&](const std::string &line, int number) {
        const std::string where = sourceName + ":" + std::to_string(number);
        if (line.size() < 6 || line[5] != '\t')
            throw std::runtime_error(where + ": a county begins with its five-digit FIPS code");
        if (line.compare(5, wanted.size(), wanted) != 0)
            return; // another state's
        const std::vector<std::string> f = SplitTabs(line);
        if (f.size() != 4 || f[2].empty())
            throw std::runtime_error(where + ": a county needs its FIPS code, state, name and rings");
        County county{f[0], f[1], f[2], {}};
        std::istringstream rings(f[3]);
        for (std::string ring; std::getline(rings, ring, '|');) {
            LineLL points;
            std::istringstream pairs(ring);
            for (std::string pair; pairs >> pair;) {
                const std::size_t comma = pair.find(',');
                if (comma == std::string::npos)
                    throw std::runtime_error(where + ": \"" + pair + "\" is not a longitude,latitude pair");
                const LonLat p{Number(pair.substr(0, comma), where), Number(pair.substr(comma + 1), where)};
                if (std::abs(p.lon) > 180 || std::abs(p.lat) > 90)
                    throw std::runtime_error(where + ": a point is not on the globe");
                points.push_back(p);
            }
            if (points.size() < 3)
                throw std::runtime_error(where + ": a ring has fewer than three points");
            county.rings.push_back(std::move(points));
        }
        if (county.rings.empty())
            throw std::runtime_error(where + ": the county has no rings");
        counties.push_back(std::move(county));
    });
    // Virginia's independent cities (and Baltimore, St. Louis) share their names with
    // counties: the cities are told apart as a teacher would read them.
    std::map<std::string, int> named;
    for (const County &county : counties)
        ++named[county.name];
    for (County &county : counties)
        if (named[county.name] > 1 && county.fips.compare(2, 3, "500") >= 0)
            county.name += " (city)";
    return counties;
}

std::vector<County> ReadCounties(const std::string &path, const std::string &state)
{
    std::ifstream file(path);
    if (!file)
        throw std::runtime_error("cannot open " + path);
    std::ostringstream text;
    text << file.rdbuf();
    return ParseCounties(text.str(), path, state);
}

void ReadUsStates(ExtraData &extra, const std::string &statesPath, const std::string &countiesPath)
{
    std::ifstream file(statesPath);
    if (!file)
        throw std::runtime_error("cannot open " + statesPath);
    std::ostringstream text;
    text << file.rdbuf();
    extra.usStates = ParseUsStates(text.str(), statesPath);
    if (!std::ifstream(countiesPath))
        throw std::runtime_error("cannot open " + countiesPath);
    extra.countiesPath = countiesPath;
}

const UsState *StateOfMap(const std::vector<UsState> &states, const std::string &region,
                          const std::string &name)
{
    if (region != "US")
        return nullptr;
    for (const UsState &state : states)
        if (state.name == name)
            return &state;
    return nullptr;
}

double DistanceKm(LonLat p, const std::vector<LineLL> &lines)
{
    const LocalPlane plane(p.lat);
    double best = std::numeric_limits<double>::infinity();
    for (const LineLL &line : lines)
        for (std::size_t i = 0; i + 1 < line.size(); ++i)
            best = std::min(best, SegmentDistance(plane.X(p), plane.Y(p), plane.X(line[i]), plane.Y(line[i]),
                                                  plane.X(line[i + 1]), plane.Y(line[i + 1])));
    return best;
}

LonLat LabelPoint(const std::vector<LineLL> &rings)
{
    double west = 1e9, east = -1e9, south = 1e9, north = -1e9;
    std::size_t largest = 0;
    for (std::size_t r = 0; r < rings.size(); ++r) {
        if (rings[r].size() > rings[largest].size())
            largest = r;
        for (const LonLat &p : rings[r]) {
            west = std::min(west, p.lon), east = std::max(east, p.lon);
            south = std::min(south, p.lat), north = std::max(north, p.lat);
        }
    }
    const LocalPlane plane((south + north) / 2);
    std::vector<LineLL> closed = rings;
    for (LineLL &ring : closed)
        ring.push_back(ring.front());
    const OutlineIndex inside(rings, 1e9, plane);
    constexpr int kSteps = 24;
    LonLat best{(west + east) / 2, (south + north) / 2};
    double bestDistance = -1;
    for (int i = 0; i < kSteps; ++i) {
        for (int j = 0; j < kSteps; ++j) {
            const LonLat p{west + (i + 0.5) * (east - west) / kSteps,
                           south + (j + 0.5) * (north - south) / kSteps};
            if (!inside.Inside(p))
                continue;
            const double d = DistanceKm(p, closed);
            if (d > bestDistance)
                bestDistance = d, best = p;
        }
    }
    if (bestDistance < 0 && !rings.empty() && !rings[largest].empty())
        best = rings[largest].front(); // a sliver narrower than the grid
    return best;
}

CountyLayer BuildCountyLayer(const std::vector<County> &counties, const std::vector<LineLL> &outline,
                             double nearKm)
{
    CountyLayer layer;
    std::vector<std::set<std::size_t>> touches(counties.size());
    const std::vector<Chain> chains = InteriorChains(counties, touches);
    for (std::size_t c = 0; c < counties.size(); ++c) {
        CountyArea area{counties[c].fips, counties[c].name, counties[c].rings, {}};
        for (std::size_t other : touches[c])
            area.touches.push_back(counties[other].fips);
        std::sort(area.touches.begin(), area.touches.end());
        layer.areas.push_back(std::move(area));
    }
    if (outline.empty())
        return layer;

    double south = 90, north = -90;
    for (const LineLL &ring : outline)
        for (const LonLat &p : ring)
            south = std::min(south, p.lat), north = std::max(north, p.lat);
    const LocalPlane plane((south + north) / 2);
    const OutlineIndex index(outline, std::max(nearKm, kCarryOnKm) * 2, plane);
    auto far = [&](LonLat p) { return index.Inside(p) && !(index.Nearest(p) <= nearKm); };
    auto boundary = [&](LonLat in, LonLat out) {
        for (int i = 0; i < 40; ++i) {
            const LonLat mid{(in.lon + out.lon) / 2, (in.lat + out.lat) / 2};
            (far(mid) ? in : out) = mid;
        }
        return in;
    };
    const double step = std::max(nearKm / 3, 0.05);

    for (const Chain &chain : chains) {
        // The chain densified, each point marked as the table's (true) or carried on (false).
        std::vector<std::pair<LonLat, bool>> points;
        auto add = [&](LonLat a, LonLat b, bool own) {
            const double km = std::hypot(plane.X(b) - plane.X(a), plane.Y(b) - plane.Y(a));
            const int n = std::max(1, static_cast<int>(std::ceil(km / step)));
            for (int k = points.empty() ? 0 : 1; k <= n; ++k)
                points.push_back({{a.lon + (b.lon - a.lon) * k / n, a.lat + (b.lat - a.lat) * k / n}, own});
        };
        auto carried = [&](LonLat end, LonLat before) {
            const double dx = plane.X(end) - plane.X(before), dy = plane.Y(end) - plane.Y(before);
            const double len = std::hypot(dx, dy);
            if (len <= 0)
                return end;
            return plane.Back(plane.X(end) + dx / len * kCarryOnKm, plane.Y(end) + dy / len * kCarryOnKm);
        };
        const LineLL &line = chain.points;
        if (chain.startsAtOutline)
            add(carried(line[0], line[1]), line[0], false);
        for (std::size_t i = 0; i + 1 < line.size(); ++i)
            add(line[i], line[i + 1], true);
        if (chain.endsAtOutline)
            add(line.back(), carried(line.back(), line[line.size() - 2]), false);

        // The runs far enough inside; where a run stops near the outline it is joined to
        // the outline's nearest point, so the line meets the border without following it.
        LineLL run;
        bool own = false, startsAtEdge = false;
        auto finish = [&](bool endsAtEdge) {
            if (endsAtEdge && !run.empty()) {
                LonLat nearest;
                if (index.Nearest(run.back(), &nearest) <= 2 * nearKm)
                    run.push_back(nearest);
            }
            double km = 0;
            for (std::size_t i = 1; i < run.size(); ++i)
                km +=
                    std::hypot(plane.X(run[i]) - plane.X(run[i - 1]), plane.Y(run[i]) - plane.Y(run[i - 1]));
            // A piece between two touches of the outline shorter than this is a line that
            // runs along the outline, not across the state.
            const bool stub = startsAtEdge && endsAtEdge && km < 4 * nearKm;
            if (own && run.size() >= 2 && !stub)
                layer.lines.push_back(run);
            run.clear();
            own = false;
        };
        bool wasFar = false;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const LonLat p = points[i].first;
            const bool isFar = far(p);
            if (i > 0 && isFar != wasFar) {
                const LonLat edge =
                    isFar ? boundary(p, points[i - 1].first) : boundary(points[i - 1].first, p);
                if (isFar) {
                    run.push_back(edge);
                    LonLat nearest;
                    startsAtEdge = index.Nearest(edge, &nearest) <= 2 * nearKm;
                    if (startsAtEdge)
                        run.insert(run.begin(), nearest);
                } else {
                    run.push_back(edge);
                    finish(true);
                }
            }
            if (isFar) {
                if (run.empty())
                    startsAtEdge = false;
                run.push_back(p);
                own = own || points[i].second;
            }
            wasFar = isFar;
        }
        finish(false);
    }
    return layer;
}

} // namespace mapc

// The compiler's side: what a state's map takes from the table.
namespace mapc {

namespace {

// The county lines less every stretch of more than 0.6 mm that runs within 0.15 mm of a
// drawn line; crossing a drawn line (a lake's shore) comes that near for less.
std::vector<Line> AwayFromDrawnLines(const std::vector<Line> &lines, const std::vector<Line> &drawn)
{
    const double near = 0.15 * kUnitsPerPrintedMm, along = 0.6 * kUnitsPerPrintedMm,
                 step = 0.05 * kUnitsPerPrintedMm, cell = 1.0 * kUnitsPerPrintedMm;
    std::unordered_map<std::uint64_t, std::vector<std::pair<Point, Point>>> cells;
    auto key = [](long long x, long long y) {
        return (static_cast<std::uint64_t>(x) << 32) ^ (static_cast<std::uint64_t>(y) & 0xffffffffu);
    };
    auto at = [cell](double v) { return static_cast<long long>(std::floor(v / cell)); };
    for (const Line &line : drawn)
        for (std::size_t i = 0; i + 1 < line.size(); ++i) {
            const Point a = line[i], b = line[i + 1];
            for (long long x = at(std::min(a.x, b.x)); x <= at(std::max(a.x, b.x)); ++x)
                for (long long y = at(std::min(a.y, b.y)); y <= at(std::max(a.y, b.y)); ++y)
                    cells[key(x, y)].push_back({a, b});
        }
    auto isNear = [&](Point p) {
        for (long long x = at(p.x) - 1; x <= at(p.x) + 1; ++x)
            for (long long y = at(p.y) - 1; y <= at(p.y) + 1; ++y) {
                const auto it = cells.find(key(x, y));
                if (it != cells.end())
                    for (const auto &[a, b] : it->second)
                        if (SegmentDistance(p.x, p.y, a.x, a.y, b.x, b.y) < near)
                            return true;
            }
        return false;
    };
    std::vector<Line> result;
    for (const Line &line : lines) {
        // The line sampled, each sample marked near or not.
        Line samples;
        std::vector<char> flags;
        for (std::size_t i = 0; i + 1 < line.size(); ++i) {
            const double length = std::hypot(line[i + 1].x - line[i].x, line[i + 1].y - line[i].y);
            const int n = std::max(1, static_cast<int>(std::ceil(length / step)));
            for (int k = 0; k < n; ++k)
                samples.push_back({line[i].x + (line[i + 1].x - line[i].x) * k / n,
                                   line[i].y + (line[i + 1].y - line[i].y) * k / n});
        }
        if (!line.empty())
            samples.push_back(line.back());
        for (const Point &p : samples)
            flags.push_back(isNear(p));
        // Runs of near samples longer than `along` are left out.
        std::vector<char> drop(samples.size(), 0);
        for (std::size_t i = 0; i < samples.size();) {
            std::size_t j = i;
            while (j < samples.size() && flags[j])
                ++j;
            if (j > i && double(j - i) * step > along)
                std::fill(drop.begin() + long(i), drop.begin() + long(j), 1);
            i = j == i ? i + 1 : j;
        }
        Line piece;
        auto flush = [&] {
            if (piece.size() >= 2) {
                Line simple = Simplify(piece, kFinestTolerance);
                if (simple.size() >= 2)
                    result.push_back(std::move(simple));
            }
            piece.clear();
        };
        for (std::size_t i = 0; i < samples.size(); ++i) {
            if (drop[i])
                flush();
            else
                piece.push_back(samples[i]);
        }
        flush();
    }
    return result;
}

// Sutherland-Hodgman: the part of `subject` (any polygon) inside the convex `window`.
// Where the subject leaves the window and comes back the result runs along the
// window's edge; filled even-odd, that adds no area.
QPolygonF ClipToConvexPolygon(const QPolygonF &subject, const QPolygonF &window)
{
    QPolygonF ring = window;
    if (ring.size() > 1 && ring.front() == ring.back())
        ring.removeLast();
    double area = 0;
    for (qsizetype i = 0; i < ring.size(); ++i) {
        const QPointF &a = ring[i], &b = ring[(i + 1) % ring.size()];
        area += a.x() * b.y() - b.x() * a.y();
    }
    const double sense = area >= 0 ? 1 : -1;
    QPolygonF out = subject;
    for (qsizetype e = 0; e < ring.size() && !out.isEmpty(); ++e) {
        const QPointF a = ring[e], b = ring[(e + 1) % ring.size()];
        auto side = [&](QPointF p) {
            return sense * ((b.x() - a.x()) * (p.y() - a.y()) - (b.y() - a.y()) * (p.x() - a.x()));
        };
        const QPolygonF in = out;
        out.clear();
        for (qsizetype i = 0; i < in.size(); ++i) {
            const QPointF p = in[i], q = in[(i + 1) % in.size()];
            const double sp = side(p), sq = side(q);
            if (sp >= 0)
                out << p;
            if ((sp >= 0) != (sq >= 0))
                out << p + (q - p) * (sp / (sp - sq));
        }
    }
    return out;
}

} // namespace

void MapCompiler::AddCounties(CompiledMap &map, const ExtraData &extra) const
{
    const UsState *state = StateOfMap(extra.usStates, m_spec.region, m_spec.name);
    if (!state || extra.countiesPath.empty())
        return;
    std::vector<County> counties = ReadCounties(extra.countiesPath, state->postal);
    if (counties.empty())
        throw std::runtime_error("the county table has no county of " + state->name);
    // One window of longitudes round the state, so that the Aleutians west of 180
    // sit beside the rest of Alaska.
    const double centre = state->capitalPosition.lon;
    auto wrap = [centre](LineLL &ring) {
        for (LonLat &p : ring)
            p.lon = centre + std::remainder(p.lon - centre, 360.0);
    };
    for (County &county : counties)
        for (LineLL &ring : county.rings)
            wrap(ring);
    std::vector<LineLL> outline;
    for (const Outline &piece : extra.outlines) {
        if (piece.subdivision && piece.code == "US-" + state->postal) {
            outline.push_back(piece.ring);
            wrap(outline.back());
        }
    }
    if (outline.empty())
        throw std::runtime_error("the country outlines have no outline of " + state->name);

    // Nothing of a county line nearer the state's border than this (0.3 printed mm).
    const double nearKm = 0.3 * KmPerPrintedMm();
    const CountyLayer layer = BuildCountyLayer(counties, outline, nearKm);
    // Where the other data's coast or borders run beside a county line (a county line in
    // a narrow sound or along a lake's shore), the drawn line stands for both.
    std::vector<Line> drawn;
    for (const CompiledLayer &other : map.layers)
        if (other.kind == LayerKind::Coastlines || other.kind == LayerKind::International ||
            other.kind == LayerKind::National)
            drawn.insert(drawn.end(), other.lines.begin(), other.lines.end());
    map.countyLines = AwayFromDrawnLines(Process(layer.lines), drawn);

    // The counties as areas: on paper, clipped to the state's outline and the frame.
    auto toPaper = [this](LineLL ring) {
        ring.push_back(ring.front());
        Densify(ring, 0.05);
        QPolygonF polygon;
        for (const LonLat &p : ring) {
            const Point paper = ToPaper(p);
            if (std::isfinite(paper.x) && std::isfinite(paper.y))
                polygon << QPointF(paper.x, paper.y);
        }
        return polygon;
    };
    // Neighbouring states and provinces are drawn, but only the state's own counties are areas.
    const std::string stateCode = "US-" + state->postal;
    std::erase_if(map.areas, [&](const CompiledArea &area) {
        return area.kind == "subdivision" && area.code != stateCode;
    });
    std::set<std::string> kept;
    for (const CompiledArea &area : map.areas)
        kept.insert(area.code);
    for (CompiledArea &area : map.areas)
        std::erase_if(area.touches, [&](const std::string &code) { return !kept.count(code); });
    // Counties are clipped to the state's own area, which has the lakes cut out already,
    // or else to the state's outline.
    std::vector<QPolygonF> stateRings;
    const auto own = std::find_if(map.areas.begin(), map.areas.end(),
                                  [&](const CompiledArea &area) { return area.code == stateCode; });
    if (own != map.areas.end()) {
        for (const Line &ring : own->rings) {
            QPolygonF polygon;
            for (const Point &p : ring)
                polygon << QPointF(p.x, p.y);
            stateRings.push_back(polygon);
        }
    } else {
        for (const LineLL &ring : outline)
            stateRings.push_back(toPaper(ring));
    }
    QPolygonF frame;
    for (const Point &p : m_frame)
        frame << QPointF(p.x, p.y);
    const ConvexRegion frameRegion(m_frame);
    auto areaOf = [](const QPolygonF &polygon) {
        double area = 0;
        for (qsizetype i = 0; i < polygon.size(); ++i) {
            const QPointF &a = polygon[i], &b = polygon[(i + 1) % polygon.size()];
            area += a.x() * b.y() - b.x() * a.y();
        }
        return std::abs(area) / 2;
    };
    for (const CountyArea &area : layer.areas) {
        QPainterPath shape;
        shape.setFillRule(Qt::OddEvenFill);
        for (const LineLL &ring : area.rings)
            shape.addPolygon(toPaper(ring));
        // Only the part of the state and frame round the county takes part: clipping to
        // the whole outline is slow. A county whose box lies inside one ring and meets
        // no other (most of them) needs no clipping at all.
        const QRectF box = shape.boundingRect().adjusted(-1, -1, 1, 1);
        const QPolygonF window = ClipToConvexPolygon(QPolygonF(box), frame);
        const double windowArea = areaOf(window);
        QPainterPath near;
        near.setFillRule(Qt::OddEvenFill);
        int whole = 0, partial = 0;
        for (const QPolygonF &ring : stateRings) {
            if (!ring.boundingRect().intersects(box))
                continue;
            const QPolygonF part = ClipToConvexPolygon(ring, window);
            const double a = areaOf(part);
            if (a <= 1e-9 * windowArea)
                continue;
            (std::abs(a - windowArea) <= 1e-9 * windowArea ? whole : partial) += 1;
            near.addPolygon(part);
        }
        if (partial > 0 || whole != 1)
            shape = shape.intersected(near);
        CompiledArea county;
        county.code = stateCode + "-" + area.fips;
        county.name = area.name;
        county.kind = "county";
        county.country = "US";
        for (const std::string &fips : area.touches)
            county.touches.push_back(stateCode + "-" + fips);
        const double smallest = std::pow(SmallestIslandMm() * kUnitsPerPrintedMm, 2);
        Line largest;
        for (const QPolygonF &polygon : shape.toSubpathPolygons()) {
            Line ring;
            for (const QPointF &p : polygon)
                ring.push_back({p.x(), p.y()});
            if (!IsClosed(ring))
                ring.push_back(ring.front());
            ring = Simplify(ring, kFinestTolerance);
            if (ring.size() < 4)
                continue;
            ring.pop_back(); // the areas' rings are not closed
            // As the other areas: islands the coastline leaves out are left out, but a
            // small independent city keeps its one ring.
            if (std::abs(SignedArea(ring)) < smallest) {
                if (std::abs(SignedArea(ring)) > std::abs(SignedArea(largest)))
                    largest = std::move(ring);
                continue;
            }
            county.rings.push_back(std::move(ring));
        }
        if (county.rings.empty() && largest.size() >= 3)
            county.rings.push_back(std::move(largest));

        // The gazetteer names the county where it is widest.
        Place place;
        place.kind = Place::Kind::County;
        place.name = area.name;
        place.country = "US";
        place.position = LabelPoint(area.rings);
        place.paper = ToPaper(place.position);
        if (county.rings.empty()) {
            // Nothing of it on the map, or no area at all: the table's smallest independent
            // cities (Falls Church) collapsed into a line at its scale. Still a place.
            if (!frameRegion.Contains(place.paper, -kUnitsPerPrintedMm))
                continue;
            map.places.push_back(std::move(place));
            continue;
        }
        if (!frameRegion.Contains(place.paper, -kUnitsPerPrintedMm)) {
            // Widest beyond the frame (an island chain cut by it): the middle of its
            // largest piece on the map instead.
            const Line *largest = &county.rings.front(); // not closed: the mean is fair
            for (const Line &ring : county.rings)
                if (std::abs(SignedArea(ring)) > std::abs(SignedArea(*largest)))
                    largest = &ring;
            Point middle;
            for (const Point &p : *largest)
                middle.x += p.x / double(largest->size()), middle.y += p.y / double(largest->size());
            if (!frameRegion.Contains(middle, -kUnitsPerPrintedMm) || !ToLonLat(middle, place.position))
                middle = largest->front(), ToLonLat(middle, place.position);
            place.paper = ToPaper(place.position);
        }
        map.places.push_back(std::move(place));
        map.areas.push_back(std::move(county));
    }

    // A county with no area (Falls Church) is no neighbour either.
    std::set<std::string> present;
    for (const CompiledArea &area : map.areas)
        present.insert(area.code);
    for (CompiledArea &area : map.areas)
        if (area.kind == "county")
            std::erase_if(area.touches, [&](const std::string &code) { return !present.count(code); });

    // The state's capital, as the cities table may have it already as a city.
    Place capital;
    capital.kind = Place::Kind::Capital;
    capital.name = state->capital;
    capital.country = "US";
    capital.position = state->capitalPosition;
    capital.paper = ToPaper(capital.position);
    for (auto it = map.places.begin(); it != map.places.end(); ++it) {
        if (it->kind != Place::Kind::County && it->name == capital.name &&
            AngularDistance(it->position, capital.position) < 0.2) {
            capital.population = it->population;
            map.places.erase(it);
            break;
        }
    }
    // Before the cities, after the countries and the other capitals.
    auto at = std::find_if(map.places.begin(), map.places.end(), [](const Place &p) {
        return p.kind == Place::Kind::City || p.kind == Place::Kind::County;
    });
    map.places.insert(at, std::move(capital));
}

} // namespace mapc
