/*
 * Reads the state table and one state's counties from tab-separated text, then turns the counties
 * into a county layer: every county becomes an area with its neighbours, and the edges they share
 * become county lines. InteriorChains matches vertices on a four-decimal grid so that neighbouring
 * counties' edges coincide, and walks the shared edges into chains that break where three or more
 * counties meet or where the table's outline is reached. BuildCountyLayer densifies each chain,
 * carries ends that reached the table's outline on by kCarryOnKm, and keeps only the stretches
 * inside the state's outline and more than nearKm from it, using OutlineIndex. All distances use
 * LocalPlane, a flat approximation in km around one latitude.
 */
#include "counties.h"

#include "compiler.h"
#include "dcw.h"
#include "counties_internal.h"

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

// Km per degree of latitude, and of longitude at the equator, on the local plane.
constexpr double kKmPerDegree = 111.2;
// How far a county line that ended at the table's outline is carried on to meet
// the country outlines' (the two outlines differ by a kilometre or two on the coast).
constexpr double kCarryOnKm = 6;

// Splits at every tab and keeps empty fields: "a\t\tb" gives three parts, an empty line gives one
// empty part, and a trailing tab gives a trailing empty part.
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

// Line numbers count the skipped blank and '#' lines too, so an error points at the file's own
// line; a trailing CR is dropped first so CRLF files read the same.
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
    // A degree of longitude shrinks with cos(lat): at 60° it is 55.6 km against 111.2 km at the
    // equator.
    explicit LocalPlane(double lat) : k(std::cos(lat * M_PI / 180) * kKmPerDegree) {}
    double X(LonLat p) const { return p.lon * k; }
    double Y(LonLat p) const { return p.lat * kKmPerDegree; }
    LonLat Back(double x, double y) const { return {x / k, y / kKmPerDegree}; }
};

// The state's outline: even-odd inside tests through latitude bands, and the nearest
// outline point through a grid of cells, both in time independent of its size.
class OutlineIndex {
public:
    // Each segment, including the closing one from the last vertex back to the first, is filed in
    // every grid cell its bounding box covers and in every latitude band it spans. Cells are at
    // least 0.5 km wide.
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
        // 512 bands cover the outline's latitude span, and a 513th takes points exactly on its
        // northern edge; the floor on the height keeps the division defined for an outline with no
        // height.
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
        // Points outside the outline's latitude span, or an outline with no segments, count as
        // outside.
        if (m_segments.empty() || p.lat < m_south || p.lat > m_north)
            return false;
        bool inside = false;
        // Even-odd test counting crossings east of p; only p's band is searched, because any
        // segment that crosses p's latitude was filed in it.
        for (std::size_t id : m_bands[Band(p.lat)]) {
            const auto &[a, b] = m_segments[id];
            // The half-open comparison counts a vertex lying on the ray once and never picks a
            // horizontal segment, so the division below never divides by zero.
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
        // Only the 3x3 cells round p are searched; any segment within one cell size of p lies
        // partly in one of them, since each segment was filed in every cell its box covers.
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
        // A farther best may have missed a nearer segment in an unsearched cell, so it is reported
        // as infinity.
        return best <= m_cell ? best : std::numeric_limits<double>::infinity();
    }

private:
    long long Cell(double v) const { return static_cast<long long>(std::floor(v / m_cell)); }
    static std::uint64_t Key(long long x, long long y)
    {
        // Packs the two cell indices into one key: x in the high 32 bits, the low 32 bits of y in
        // the low half.
        return (static_cast<std::uint64_t>(x) << 32) ^ (static_cast<std::uint64_t>(y) & 0xffffffffu);
    }
    std::size_t Band(double lat) const
    {
        // The clamp puts points at or beyond the outline's extreme latitudes into bands 0 and 512.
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
    // Rounding to 1e-4 degrees makes two counties' copies of a shared vertex give the same key
    // even when their last digits of floating point differ.
    const auto lon = static_cast<std::int64_t>(std::llround(p.lon * 1e4));
    const auto lat = static_cast<std::int64_t>(std::llround(p.lat * 1e4));
    return (static_cast<std::uint64_t>(lon) << 32) ^ (static_cast<std::uint64_t>(lat) & 0xffffffffu);
}

struct EdgeKeyHash {
    std::size_t operator()(const std::pair<std::uint64_t, std::uint64_t> &e) const
    {
        // x is multiplied by a large odd constant before the xor so that edges with swapped or
        // nearby keys do not hash alike.
        return std::hash<std::uint64_t>()(e.first * 0x9E3779B97F4A7C15ull ^ e.second);
    }
};

struct Chain {
    LineLL points;
    // True where the chain's first or last point lies on an edge that only one county has.
    bool startsAtOutline = false, endsAtOutline = false;
};

// The county lines as chains between the points where three or more counties meet
// or a line reaches the table's outline. `touches` gets every pair of counties that
// share an edge.
std::vector<Chain> InteriorChains(const std::vector<County> &counties,
                                  std::vector<std::set<std::size_t>> &touches)
{
    // Each undirected edge is keyed with its smaller vertex key first, so two counties tracing it
    // in opposite directions meet on one entry; the list holds the counties that have it.
    std::unordered_map<std::pair<std::uint64_t, std::uint64_t>, std::vector<std::size_t>, EdgeKeyHash> owners;
    std::unordered_map<std::uint64_t, LonLat> where;
    for (std::size_t c = 0; c < counties.size(); ++c) {
        for (const LineLL &ring : counties[c].rings) {
            for (std::size_t i = 0; i < ring.size(); ++i) {
                const LonLat a = ring[i], b = ring[(i + 1) % ring.size()];
                const std::uint64_t ka = VertexKey(a), kb = VertexKey(b);
                // Edges whose two ends round to the same key are skipped; `where` keeps the first
                // position seen for each key.
                if (ka == kb)
                    continue;
                where.emplace(ka, a);
                where.emplace(kb, b);
                std::vector<std::size_t> &list = owners[{std::min(ka, kb), std::max(ka, kb)}];
                // A county's edges are all added before the next county's, so this lists each
                // county at most once per edge.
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
        // Every pair of owners of an edge touch; edges with two or more owners are the only ones
        // linked in `next`.
        for (std::size_t i = 0; i < list.size(); ++i)
            for (std::size_t j = i + 1; j < list.size(); ++j) {
                touches[list[i]].insert(list[j]);
                touches[list[j]].insert(list[i]);
            }
        next[edge.first].push_back(edge.second);
        next[edge.second].push_back(edge.first);
    }
    std::set<std::pair<std::uint64_t, std::uint64_t>> used;
    // Marks an undirected edge as walked and is true only the first time, so each interior edge
    // goes into one chain.
    auto take = [&](std::uint64_t a, std::uint64_t b) {
        return used.insert({std::min(a, b), std::max(a, b)}).second;
    };
    // A chain ends at a vertex with other than two interior edges (a junction of three or more
    // counties, or a dead end) or at a vertex on the outline.
    auto isNode = [&](std::uint64_t v) { return next[v].size() != 2 || onOutline.count(v) > 0; };
    std::vector<Chain> chains;
    // The caller has already taken the first edge; the walk follows the single other way at each
    // plain vertex until a node or the starting vertex is reached.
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
            // Stops where the next edge already belongs to another chain.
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
    // Starting only from nodes first makes every chain run from node to node; each node's edges
    // start chains in turn.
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
        // Six fields: two-character FIPS code, two-character postal code, name, capital, and the
        // capital's longitude and latitude; Number parses the last two, given `where` for its
        // errors.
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
    // Every line has a five-digit FIPS code and a tab, so its state's postal code sits at offset 5
    // between tabs; lines of other states are rejected with one comparison before being split.
    const std::string wanted = "\t" + state + "\t";
    ForEachLine(text, [&](const std::string &line, int number) {
        const std::string where = sourceName + ":" + std::to_string(number);
        // Lines of every state must pass this check, not only the wanted state's.
        if (line.size() < 6 || line[5] != '\t')
            throw std::runtime_error(where + ": a county begins with its five-digit FIPS code");
        if (line.compare(5, wanted.size(), wanted) != 0)
            return; // another state's
        const std::vector<std::string> f = SplitTabs(line);
        if (f.size() != 4 || f[2].empty())
            throw std::runtime_error(where + ": a county needs its FIPS code, state, name and rings");
        County county{f[0], f[1], f[2], {}};
        // Rings are separated by '|', each a run of whitespace-separated "lon,lat" pairs, as
        // "-95.1,29.7 -95.0,29.7 -95.0,29.8".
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
            // An empty ring between two bars ("a||b") also has no points and throws here.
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
    // Only a name held by more than one county and a county part of the code (digits 3 to 5) of
    // 500 or above take the suffix: 51059 keeps its name, while 51600 sharing it reads "...
    // (city)".
    for (County &county : counties)
        if (named[county.name] > 1 && county.fips.compare(2, 3, "500") >= 0)
            county.name += " (city)";
    return counties;
}

// Reads the whole file first, so parse errors name `path` with the line.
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
    // The states are parsed now; the county table is only checked to open, and its path is kept so
    // a state's counties can be read from it with ReadCounties.
    extra.usStates = ParseUsStates(text.str(), statesPath);
    if (!std::ifstream(countiesPath))
        throw std::runtime_error("cannot open " + countiesPath);
    extra.countiesPath = countiesPath;
}

const UsState *StateOfMap(const std::vector<UsState> &states, const std::string &region,
                          const std::string &name)
{
    // Only maps of region "US" are matched, on the state's full name; the first match is returned
    // as a pointer into `states`, valid while that vector is.
    if (region != "US")
        return nullptr;
    for (const UsState &state : states)
        if (state.name == name)
            return &state;
    return nullptr;
}

double DistanceKm(LonLat p, const std::vector<LineLL> &lines)
{
    // Works on a plane round p's latitude and only between consecutive vertices, so a ring's
    // last-to-first edge counts only if the ring is closed; empty input gives infinity.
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
    // The 24x24 grid spans the bounding box of all rings; `largest` is the ring with the most
    // vertices.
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
    // The copy is closed because DistanceKm skips the last-to-first edge, while OutlineIndex
    // closes the rings itself.
    std::vector<LineLL> closed = rings;
    for (LineLL &ring : closed)
        ring.push_back(ring.front());
    // A cell of 1e9 km makes the grid moot; only the inside test is used here.
    const OutlineIndex inside(rings, 1e9, plane);
    constexpr int kSteps = 24;
    LonLat best{(west + east) / 2, (south + north) / 2};
    double bestDistance = -1;
    // Each grid cell's centre inside the rings is scored by its distance to the nearest edge, and
    // the farthest wins.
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
    // Areas keep each county's rings as read, with its neighbours' FIPS codes sorted; without an
    // outline the layer has the areas and no lines.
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
    // Cells of at least twice nearKm let Nearest answer the 2 * nearKm snapping checks below
    // instead of returning infinity.
    const OutlineIndex index(outline, std::max(nearKm, kCarryOnKm) * 2, plane);
    // Far means inside the outline and more than nearKm from it; an infinite Nearest counts as
    // far.
    auto far = [&](LonLat p) { return index.Inside(p) && !(index.Nearest(p) <= nearKm); };
    // Bisects 40 times between a far point and one that is not, keeping the far end: a 1 km gap
    // shrinks below 1e-9 km.
    auto boundary = [&](LonLat in, LonLat out) {
        for (int i = 0; i < 40; ++i) {
            const LonLat mid{(in.lon + out.lon) / 2, (in.lat + out.lat) / 2};
            (far(mid) ? in : out) = mid;
        }
        return in;
    };
    // A third of nearKm, at least 50 m: with nearKm 1.5 points are 0.5 km apart, so the near band
    // is sampled several times across.
    const double step = std::max(nearKm / 3, 0.05);

    for (const Chain &chain : chains) {
        // The chain densified, each point marked as the table's (true) or carried on (false).
        std::vector<std::pair<LonLat, bool>> points;
        // Only the chain's first segment adds its first point; later segments start at the
        // previous end, which is already in.
        auto add = [&](LonLat a, LonLat b, bool own) {
            const double km = std::hypot(plane.X(b) - plane.X(a), plane.Y(b) - plane.Y(a));
            const int n = std::max(1, static_cast<int>(std::ceil(km / step)));
            for (int k = points.empty() ? 0 : 1; k <= n; ++k)
                points.push_back({{a.lon + (b.lon - a.lon) * k / n, a.lat + (b.lat - a.lat) * k / n}, own});
        };
        // The point kCarryOnKm beyond `end` in the direction before→end: if `end` is 2 km east of
        // `before`, the result is 6 km east of `end`.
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
        // `own` holds once a run has a point of the table's own, so runs made only of carried
        // points are dropped; `startsAtEdge` notes a run that began at the outline.
        bool own = false, startsAtEdge = false;
        auto finish = [&](bool endsAtEdge) {
            if (endsAtEdge && !run.empty()) {
                LonLat nearest;
                // A run that stops near the outline is joined to the outline's nearest point when
                // it lies within 2 * nearKm.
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
            // Crossing between far and not far, the bisection finds the last far point on the way.
            if (i > 0 && isFar != wasFar) {
                const LonLat edge =
                    isFar ? boundary(p, points[i - 1].first) : boundary(points[i - 1].first, p);
                // Entering the far zone: the run starts with the crossing, preceded by the
                // outline's nearest point when that is within 2 * nearKm.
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
                // A run begun at the chain's first point, far already, did not start at the
                // outline.
                if (run.empty())
                    startsAtEdge = false;
                run.push_back(p);
                own = own || points[i].second;
            }
            wasFar = isFar;
        }
        // A run still far at the chain's end is kept without snapping to the outline.
        finish(false);
    }
    return layer;
}

} // namespace mapc
