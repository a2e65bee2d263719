/*
 * Geometry helpers for map lines: lines in longitude and latitude (LineLL) are joined end to end,
 * cleared of repeated segments and of copies covered by longer lines, cut at a longitude seam or
 * where a test fails, densified, unwrapped, measured on the sphere and tested against rings;
 * planar lines (Line) are tested against and clipped to convex polygons and simplified. EndKey
 * rounds points to a micro-degree grid, so that JoinPieces and DropRepeatedSegments can match
 * points exactly. DropDuplicatePoints cleans most lines on the way in and on the way out.
 * ClipToConvex builds a ConvexRegion to accept whole segments quickly before it clips against each
 * edge, and Simplify relies on IsClosed and the stack-based SimplifyRange.
 */
#include "geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace mapc {

namespace {

// Multiplying a value in degrees by this gives radians: 90 becomes pi/2.
constexpr double kDegree = M_PI / 180.0;

// Longitude micro-degrees fill the upper 32 bits and the low 32 bits of latitude micro-degrees are
// XORed in, so two points that round to the same grid point, such as (10.0000004, 5) and (10, 5),
// get the same key.
std::uint64_t EndKey(LonLat p)
{
    // The database stores coordinates on a micro-degree grid; neighbouring
    // pieces share their end points exactly on it.
    const auto lon = static_cast<std::int64_t>(std::llround(p.lon * 1e6));
    const auto lat = static_cast<std::int64_t>(std::llround(p.lat * 1e6));
    return (static_cast<std::uint64_t>(lon) << 32) ^ static_cast<std::uint64_t>(lat & 0xffffffff);
}

// Twice the signed area of the triangle o, a, b; it is positive when b lies left of the ray from o
// through a: o=(0,0), a=(1,0), b=(0,1) gives 1.
double Cross(Point o, Point a, Point b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

} // namespace

// Compacts the line in place, comparing each point with the last point kept rather than with its
// original neighbour, so a run of small steps that are each within epsilon collapses to its first
// point; the first point always stays.
void DropDuplicatePoints(LineLL &line, double epsilon)
{
    if (line.empty())
        return;
    std::size_t out = 1;
    for (std::size_t i = 1; i < line.size(); ++i) {
        const LonLat &last = line[out - 1];
        if (std::abs(line[i].lon - last.lon) > epsilon || std::abs(line[i].lat - last.lat) > epsilon)
            line[out++] = line[i];
    }
    line.resize(out);
}

// Open pieces whose end keys match are chained into longer lines; closed pieces only lose their
// duplicate points. Pieces left with fewer than two points are removed first, so piece[1] and
// line[size - 2] exist further down.
std::vector<LineLL> JoinPieces(std::vector<LineLL> pieces)
{
    for (LineLL &piece : pieces)
        DropDuplicatePoints(piece);
    std::erase_if(pieces, [](const LineLL &piece) { return piece.size() < 2; });

    // Each end point knows the pieces that start or end there.
    std::unordered_multimap<std::uint64_t, std::size_t> ends;
    ends.reserve(pieces.size() * 2);
    // Keys, not coordinates, are compared, so a ring closed to within micro-degree rounding counts
    // as closed and is never entered in the index of ends.
    auto isClosed = [](const LineLL &l) { return EndKey(l.front()) == EndKey(l.back()); };
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (isClosed(pieces[i]))
            continue;
        ends.emplace(EndKey(pieces[i].front()), i);
        ends.emplace(EndKey(pieces[i].back()), i);
    }
    std::vector<bool> used(pieces.size(), false);
    // The next piece at the line's tail; never one that turns straight back along the
    // line's last step (a piece's twin), which would fold the line onto itself.
    // Its twin may have its vertices elsewhere along the same straight stretch, so the
    // test is the direction of the first step, not the point it reaches.
    auto turnsBack = [](LonLat before, LonLat tail, LonLat next) {
        const double ax = tail.lon - before.lon, ay = tail.lat - before.lat;
        const double bx = next.lon - tail.lon, by = next.lat - tail.lat;
        const double dot = ax * bx + ay * by, cross = ax * by - ay * bx;
        return dot < 0 && std::abs(cross) <= 1e-6 * std::hypot(ax, ay) * std::hypot(bx, by);
    };
    // Returns the index of the first unused piece that has an end on the line's tail and does not
    // fold back onto the line, or -1 if there is none.
    auto takeAt = [&](const LineLL &line, std::size_t self) -> std::ptrdiff_t {
        const std::uint64_t tail = EndKey(line.back());
        auto [first, last] = ends.equal_range(tail);
        for (auto it = first; it != last; ++it) {
            if (used[it->second] || it->second == self)
                continue;
            const LineLL &piece = pieces[it->second];
            // A piece that meets the tail with its back end will be reversed, so its first step
            // runs to its second-last point.
            const LonLat next = EndKey(piece.front()) == tail ? piece[1] : piece[piece.size() - 2];
            if (!turnsBack(line[line.size() - 2], line.back(), next))
                return static_cast<std::ptrdiff_t>(it->second);
        }
        return -1;
    };

    std::vector<LineLL> joined;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (used[i])
            continue;
        used[i] = true;
        LineLL line = std::move(pieces[i]);
        // Closed pieces are kept as they are; only open lines grow.
        if (!isClosed(line)) {
            // Grow at the tail, then at the head.
            for (int side = 0; side < 2; ++side) {
                for (;;) {
                    // Once the two ends meet, the line is a ring and stops growing.
                    if (EndKey(line.front()) == EndKey(line.back()))
                        break;
                    const std::ptrdiff_t next = takeAt(line, i);
                    if (next < 0)
                        break;
                    used[static_cast<std::size_t>(next)] = true;
                    LineLL &piece = pieces[static_cast<std::size_t>(next)];
                    // The piece is turned to start at the tail; its first point equals the tail
                    // and is skipped by the insert.
                    if (EndKey(piece.front()) != EndKey(line.back()))
                        std::reverse(piece.begin(), piece.end());
                    line.insert(line.end(), piece.begin() + 1, piece.end());
                }
                std::reverse(line.begin(), line.end());
            }
        }
        DropDuplicatePoints(line);
        if (line.size() >= 2)
            joined.push_back(std::move(line));
    }
    return joined;
}

// Keeps each undirected segment only the first time it occurs across all pieces, with the smaller
// end key first so that A-B and B-A match; a piece is split wherever a repeat interrupts it.
// Pieces A-B-C and C-B-A-D give A-B-C and A-D.
std::vector<LineLL> DropRepeatedSegments(const std::vector<LineLL> &pieces)
{
    struct SegmentHash {
        std::size_t operator()(const std::pair<std::uint64_t, std::uint64_t> &s) const
        {
            return std::hash<std::uint64_t>()(s.first * 0x9e3779b97f4a7c15ULL ^ s.second);
        }
    };
    std::unordered_set<std::pair<std::uint64_t, std::uint64_t>, SegmentHash> seen;
    std::vector<LineLL> out;
    // The piece is taken by value because DropDuplicatePoints changes it.
    for (LineLL piece : pieces) {
        DropDuplicatePoints(piece);
        LineLL current;
        for (std::size_t i = 0; i + 1 < piece.size(); ++i) {
            const std::uint64_t a = EndKey(piece[i]), b = EndKey(piece[i + 1]);
            if (seen.insert({std::min(a, b), std::max(a, b)}).second) {
                if (current.empty())
                    current.push_back(piece[i]);
                current.push_back(piece[i + 1]);
            } else if (!current.empty()) {
                out.push_back(std::move(current));
                current.clear();
            }
        }
        if (current.size() >= 2)
            out.push_back(std::move(current));
    }
    return out;
}

// Drops each line whose vertices and segment midpoints all lie within epsilon of a segment of a
// longer line that was kept. Coverage is sampled only at vertices and midpoints, and an empty line
// has no samples, so it counts as covered and is dropped.
std::vector<LineLL> DropCoveredLines(std::vector<LineLL> lines, double epsilon)
{
    // Longest first, so that of two copies the one that holds the other stays.
    auto length = [](const LineLL &l) {
        double total = 0;
        for (std::size_t i = 1; i < l.size(); ++i)
            total += std::hypot(l[i].lon - l[i - 1].lon, l[i].lat - l[i - 1].lat);
        return total;
    };
    std::vector<std::pair<double, std::size_t>> order;
    for (std::size_t i = 0; i < lines.size(); ++i)
        order.push_back({-length(lines[i]), i});
    std::sort(order.begin(), order.end());

    // The kept lines' segments in a grid of cells.
    constexpr double kCell = 0.25;
    std::unordered_map<std::uint64_t, std::vector<std::pair<LonLat, LonLat>>> grid;
    auto key = [](long long x, long long y) {
        return (static_cast<std::uint64_t>(x) << 32) ^ static_cast<std::uint64_t>(y & 0xffffffff);
    };
    auto cell = [](double v) { return static_cast<long long>(std::floor(v / kCell)); };
    auto near = [&](LonLat p) {
        const auto found = grid.find(key(cell(p.lon), cell(p.lat)));
        if (found == grid.end())
            return false;
        for (const auto &[a, b] : found->second) {
            // The projection parameter is clamped to the segment, so the distance is measured to
            // the nearest point of the segment; a segment of zero length is measured from its
            // first end.
            const double dx = b.lon - a.lon, dy = b.lat - a.lat, len2 = dx * dx + dy * dy;
            const double t =
                len2 > 0 ? std::clamp(((p.lon - a.lon) * dx + (p.lat - a.lat) * dy) / len2, 0.0, 1.0) : 0.0;
            if (std::hypot(p.lon - (a.lon + t * dx), p.lat - (a.lat + t * dy)) <= epsilon)
                return true;
        }
        return false;
    };
    std::vector<LineLL> kept;
    // The lengths were negated, so ascending order visits the longest line first, and equal
    // lengths go by index.
    for (const auto &[negative, i] : order) {
        const LineLL &line = lines[i];
        bool covered = true;
        // The scan stops at the first sample that no kept segment is near.
        for (std::size_t k = 0; k < line.size() && covered; ++k) {
            covered = near(line[k]);
            if (covered && k + 1 < line.size())
                covered = near({(line[k].lon + line[k + 1].lon) / 2, (line[k].lat + line[k + 1].lat) / 2});
        }
        if (covered)
            continue;
        for (std::size_t k = 0; k + 1 < line.size(); ++k) {
            const LonLat a = line[k], b = line[k + 1];
            for (long long x = cell(std::min(a.lon, b.lon) - epsilon);
                 x <= cell(std::max(a.lon, b.lon) + epsilon); ++x)
                for (long long y = cell(std::min(a.lat, b.lat) - epsilon);
                     y <= cell(std::max(a.lat, b.lat) + epsilon); ++y)
                    grid[key(x, y)].push_back({a, b});
        }
        kept.push_back(line);
    }
    return kept;
}

// Longitudes are taken relative to centre in [-180, 180] and clamped to within inset of the seam
// at centre ± 180. A line is split where consecutive relative longitudes jump by more than 180,
// and the output longitudes stay within centre ± edge.
std::vector<LineLL> CutAtSeam(const std::vector<LineLL> &lines, double centre, double inset)
{
    auto relative = [centre](double lon) { return std::remainder(lon - centre, 360.0); };
    const double edge = 180.0 - inset;
    std::vector<LineLL> out;
    for (const LineLL &line : lines) {
        LineLL current;
        double previous = 0;
        for (std::size_t i = 0; i < line.size(); ++i) {
            // The clamp keeps points in the inset band off the seam itself.
            double rel = std::clamp(relative(line[i].lon), -edge, edge);
            const double lat = line[i].lat;
            if (i > 0 && std::abs(rel - previous) > 180.0) {
                // Crossing: unwrap, find the latitude on the seam, end here, go on from the other side.
                const double side = previous > 0 ? 1.0 : -1.0;
                const double unwrapped = rel + side * 360.0;
                // t is measured to ±180, the true seam, not to the inset edge. With centre 0, a
                // step from 179 to -179 unwraps to 181, giving t = 0.5 and the mean of the two
                // latitudes.
                const double t = (side * 180.0 - previous) / (unwrapped - previous);
                const double seamLat = line[i - 1].lat + t * (lat - line[i - 1].lat);
                // This part ends at the inset edge on the side it came from, and the next part
                // starts at the inset edge on the other side, both at the seam latitude.
                current.push_back({centre + side * edge, seamLat});
                if (current.size() >= 2)
                    out.push_back(std::move(current));
                current.clear();
                current.push_back({centre - side * edge, seamLat});
            }
            current.push_back({centre + rel, lat});
            previous = rel;
        }
        DropDuplicatePoints(current);
        if (current.size() >= 2)
            out.push_back(std::move(current));
    }
    return out;
}

// Keeps the parts of each line where inside holds, with each entry and exit point placed on the
// straight segment in degrees. Only a change of state between vertices is seen, so a segment whose
// ends both lie outside is dropped even if it passes through the inside.
std::vector<LineLL> CutWhere(const std::vector<LineLL> &lines, const std::function<bool(LonLat)> &inside)
{
    auto boundary = [&](LonLat in, LonLat out) {
        // Bisection keeps the found point on the inside.
        for (int i = 0; i < 48; ++i) {
            const LonLat mid{(in.lon + out.lon) / 2, (in.lat + out.lat) / 2};
            (inside(mid) ? in : out) = mid;
        }
        // The inside end is returned, so the added boundary point itself passes the test.
        return in;
    };
    std::vector<LineLL> result;
    for (const LineLL &line : lines) {
        LineLL current;
        bool wasInside = false;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const bool isInside = inside(line[i]);
            if (i > 0 && isInside != wasInside) {
                const LonLat edge =
                    isInside ? boundary(line[i], line[i - 1]) : boundary(line[i - 1], line[i]);
                if (isInside) {
                    current.push_back(edge);
                } else {
                    current.push_back(edge);
                    DropDuplicatePoints(current);
                    if (current.size() >= 2)
                        result.push_back(std::move(current));
                    current.clear();
                }
            }
            if (isInside)
                current.push_back(line[i]);
            wasInside = isInside;
        }
        DropDuplicatePoints(current);
        if (current.size() >= 2)
            result.push_back(std::move(current));
    }
    return result;
}

// Each step becomes its remainder modulo 360 in [-180, 180], so 179 followed by -179 becomes 179,
// 181 and the line runs on across the antimeridian.
void UnwrapLongitudes(LineLL &line)
{
    for (std::size_t i = 1; i < line.size(); ++i)
        line[i].lon = line[i - 1].lon + std::remainder(line[i].lon - line[i - 1].lon, 360.0);
}

// Inserts evenly spaced points so that no step exceeds maxStep in either coordinate. From (0,0) to
// (1,0.2) with maxStep 0.3, the span is 1, steps is 4 and points at t = 0.25, 0.5 and 0.75 are
// added; a step of zero span adds none.
void Densify(LineLL &line, double maxStep)
{
    if (line.size() < 2)
        return;
    LineLL out;
    out.reserve(line.size());
    out.push_back(line.front());
    for (std::size_t i = 1; i < line.size(); ++i) {
        const LonLat a = line[i - 1];
        const LonLat b = line[i];
        const double span = std::max(std::abs(b.lon - a.lon), std::abs(b.lat - a.lat));
        const int steps = static_cast<int>(std::ceil(span / maxStep));
        for (int s = 1; s < steps; ++s) {
            const double t = static_cast<double>(s) / steps;
            out.push_back({a.lon + t * (b.lon - a.lon), a.lat + t * (b.lat - a.lat)});
        }
        out.push_back(b);
    }
    line = std::move(out);
}

// Haversine distance in degrees of arc: (0,0) to (90,0) gives 90. The min keeps rounding from
// pushing the root above 1, where asin would give NaN.
double AngularDistance(LonLat a, LonLat b)
{
    const double dLat = (b.lat - a.lat) * kDegree;
    const double dLon = (b.lon - a.lon) * kDegree;
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2) + std::cos(a.lat * kDegree) *
                                                                   std::cos(b.lat * kDegree) *
                                                                   std::sin(dLon / 2) * std::sin(dLon / 2);
    return 2 * std::asin(std::min(1.0, std::sqrt(h))) / kDegree;
}

// Bearing is clockwise from north and distance is in degrees of arc; the longitude is not brought
// back into [-180, 180]. From the north pole with bearing 0 and distance 10, the result is
// (centre.lon + 180, 80).
LonLat Destination(LonLat centre, double bearing, double distance)
{
    if (std::abs(std::abs(centre.lat) - 90) < 1e-12) {
        // From a pole every direction is south (or north); bearings then count from the central meridian.
        const bool north = centre.lat > 0;
        return {centre.lon + (north ? 180 - bearing : bearing), north ? 90 - distance : distance - 90};
    }
    const double phi = centre.lat * kDegree;
    const double theta = bearing * kDegree;
    const double delta = distance * kDegree;
    const double lat =
        std::asin(std::sin(phi) * std::cos(delta) + std::cos(phi) * std::sin(delta) * std::cos(theta));
    const double lon = centre.lon * kDegree + std::atan2(std::sin(theta) * std::sin(delta) * std::cos(phi),
                                                         std::cos(delta) - std::sin(phi) * std::sin(lat));
    return {lon / kDegree, lat / kDegree};
}

// Shoelace formula, positive for counter-clockwise order. The last point is paired with the first,
// so a repeated closing point adds nothing.
double SignedArea(const Line &polygon)
{
    double area = 0;
    for (std::size_t i = 0, n = polygon.size(); i < n; ++i) {
        const Point &a = polygon[i];
        const Point &b = polygon[(i + 1) % n];
        area += a.x * b.y - b.x * a.y;
    }
    return area / 2;
}

// The sign of the area makes the test work for either winding. p is outside once its distance
// beyond any edge exceeds tolerance, and edges of zero length are skipped.
bool InsideConvex(const Line &polygon, Point p, double tolerance)
{
    const double orientation = SignedArea(polygon) >= 0 ? 1.0 : -1.0;
    for (std::size_t i = 0, n = polygon.size(); i < n; ++i) {
        const Point &a = polygon[i];
        const Point &b = polygon[(i + 1) % n];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        if (length == 0)
            continue;
        if (orientation * Cross(a, b, p) / length < -tolerance)
            return false;
    }
    return true;
}

// Drops the closing point and makes the order counter-clockwise, which the fan search in Contains
// needs.
ConvexRegion::ConvexRegion(Line polygon) : m_vertices(std::move(polygon))
{
    if (m_vertices.size() > 1 && IsClosed(m_vertices))
        m_vertices.pop_back();
    if (SignedArea(m_vertices) < 0)
        std::reverse(m_vertices.begin(), m_vertices.end());
}

// Binary search over the fan of triangles from vertex 0 finds, in logarithmic time, the only edge
// that p has to lie left of. Points outside the fan's first or last ray fall back to the full edge
// test, and fewer than three vertices contain nothing.
bool ConvexRegion::Contains(Point p, double tolerance) const
{
    const Line &v = m_vertices;
    const std::size_t m = v.size();
    if (m < 3)
        return false;
    auto leftOf = [&](Point a, Point b) {
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        return length == 0 || Cross(a, b, p) / length >= -tolerance;
    };
    // Outside the fan's first or last ray: test against the two edges at vertex 0.
    if (Cross(v[0], v[1], p) < 0)
        return leftOf(v[0], v[1]) && InsideConvex(v, p, tolerance);
    if (Cross(v[0], v[m - 1], p) > 0)
        return leftOf(v[m - 1], v[0]) && InsideConvex(v, p, tolerance);
    // At the end, p lies left of the ray to v[lo] and right of the ray to v[hi] = v[lo + 1].
    std::size_t lo = 1, hi = m - 1;
    while (hi - lo > 1) {
        const std::size_t mid = (lo + hi) / 2;
        (Cross(v[0], v[mid], p) >= 0 ? lo : hi) = mid;
    }
    return leftOf(v[lo], v[lo + 1]);
}

// Parametric clipping: each edge narrows the visible interval [t0, t1] of a segment. Clipped
// pieces continue one output line until a segment enters late (t0 > 0) or leaves early (t1 < 1).
// The polygon needs at least one point, since polygon[0] seeds the box.
std::vector<Line> ClipToConvex(const std::vector<Line> &lines, const Line &polygonIn)
{
    Line polygon = polygonIn;
    if (polygon.size() > 1 && IsClosed(polygon))
        polygon.pop_back();
    if (SignedArea(polygon) < 0)
        std::reverse(polygon.begin(), polygon.end());
    const std::size_t n = polygon.size();
    // Inward edge normals: for a counter-clockwise polygon the inside is on the left.
    struct Edge {
        Point origin;
        Point normal;
    };
    std::vector<Edge> edges;
    // The polygon's box rejects segments lying wholly to one side of it before any edge is tested.
    double minX = polygon[0].x, maxX = minX, minY = polygon[0].y, maxY = minY;
    for (std::size_t i = 0; i < n; ++i) {
        const Point a = polygon[i];
        const Point b = polygon[(i + 1) % n];
        if (a.x == b.x && a.y == b.y)
            continue;
        // (-dy, dx) is the left normal, which points inward for a counter-clockwise polygon.
        edges.push_back({a, {-(b.y - a.y), b.x - a.x}});
        minX = std::min(minX, a.x), maxX = std::max(maxX, a.x);
        minY = std::min(minY, a.y), maxY = std::max(maxY, a.y);
    }
    const ConvexRegion region(polygon);
    auto insideFan = [&](Point p) { return region.Contains(p); };
    auto outsideBox = [&](Point a, Point b) {
        return (a.x < minX && b.x < minX) || (a.x > maxX && b.x > maxX) || (a.y < minY && b.y < minY) ||
               (a.y > maxY && b.y > maxY);
    };

    std::vector<Line> result;
    for (const Line &line : lines) {
        Line current;
        auto finish = [&] {
            if (current.size() >= 2)
                result.push_back(std::move(current));
            current.clear();
        };
        for (std::size_t i = 1; i < line.size(); ++i) {
            const Point a = line[i - 1];
            const Point b = line[i];
            double t0 = 0, t1 = 1;
            bool visible = !outsideBox(a, b);
            const Point d{b.x - a.x, b.y - a.y};
            // Both ends inside a convex polygon: the whole segment is.
            const bool inside = visible && insideFan(a) && insideFan(b);
            for (const Edge &e : edges) {
                if (inside)
                    break;
                if (!visible)
                    break;
                // num is the scaled signed distance of a from the edge's line, and -num/den is
                // where the segment crosses that line. A positive den means the segment enters
                // there and raises t0, a negative one means it leaves and lowers t1, and a
                // parallel segment is outside if a is.
                const double num = e.normal.x * (a.x - e.origin.x) + e.normal.y * (a.y - e.origin.y);
                const double den = e.normal.x * d.x + e.normal.y * d.y;
                if (den == 0) {
                    if (num < 0)
                        visible = false;
                } else {
                    const double t = -num / den;
                    if (den > 0)
                        t0 = std::max(t0, t);
                    else
                        t1 = std::min(t1, t);
                    if (t0 > t1)
                        visible = false;
                }
            }
            if (!visible) {
                finish();
                continue;
            }
            // A late entry cannot join the previous output, so a new line starts.
            if (t0 > 0)
                finish();
            if (current.empty())
                current.push_back({a.x + t0 * d.x, a.y + t0 * d.y});
            current.push_back(t1 < 1 ? Point{a.x + t1 * d.x, a.y + t1 * d.y} : b);
            if (t1 < 1)
                finish();
        }
        finish();
    }
    return result;
}

// More than two points are needed, so a two-point line with equal ends is not closed.
bool IsClosed(const Line &line, double epsilon)
{
    return line.size() > 2 && std::abs(line.front().x - line.back().x) <= epsilon &&
           std::abs(line.front().y - line.back().y) <= epsilon;
}

namespace {

// Douglas-Peucker run with an explicit stack instead of recursion, marking the indexes to keep.
// Distance is measured to the chord's infinite line, or to its start when the chord has zero
// length.
void SimplifyRange(const Line &line, std::size_t first, std::size_t last, double tolerance,
                   std::vector<bool> &keep)
{
    std::vector<std::pair<std::size_t, std::size_t>> stack{{first, last}};
    while (!stack.empty()) {
        auto [i, j] = stack.back();
        stack.pop_back();
        if (j <= i + 1)
            continue;
        const Point a = line[i];
        const Point b = line[j];
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double length = std::hypot(dx, dy);
        double worst = -1;
        std::size_t worstIndex = i;
        for (std::size_t k = i + 1; k < j; ++k) {
            const double distance = length > 0
                                        ? std::abs(dx * (line[k].y - a.y) - dy * (line[k].x - a.x)) / length
                                        : std::hypot(line[k].x - a.x, line[k].y - a.y);
            if (distance > worst) {
                worst = distance;
                worstIndex = k;
            }
        }
        if (worst > tolerance) {
            keep[worstIndex] = true;
            stack.push_back({i, worstIndex});
            stack.push_back({worstIndex, j});
        }
    }
}

} // namespace

// Lines of fewer than three points come back unchanged. A ring that collapses, either lying wholly
// within tolerance of its start or keeping fewer than four points (a triangle plus its closing
// point), comes back empty.
Line Simplify(const Line &line, double tolerance)
{
    if (line.size() < 3)
        return line;
    std::vector<bool> keep(line.size(), false);
    keep.front() = keep.back() = true;
    if (IsClosed(line)) {
        // A ring is split at its point farthest from the start, so both halves have a chord.
        std::size_t far = 1;
        double best = -1;
        for (std::size_t k = 1; k + 1 < line.size(); ++k) {
            const double d = std::hypot(line[k].x - line[0].x, line[k].y - line[0].y);
            if (d > best) {
                best = d;
                far = k;
            }
        }
        if (best <= tolerance)
            return {};
        keep[far] = true;
        SimplifyRange(line, 0, far, tolerance, keep);
        SimplifyRange(line, far, line.size() - 1, tolerance, keep);
    } else {
        SimplifyRange(line, 0, line.size() - 1, tolerance, keep);
    }
    Line out;
    for (std::size_t k = 0; k < line.size(); ++k)
        if (keep[k])
            out.push_back(line[k]);
    if (IsClosed(line) && out.size() < 4)
        return {};
    return out;
}

void Box::Add(LonLat p)
{
    west = std::min(west, p.lon), east = std::max(east, p.lon);
    south = std::min(south, p.lat), north = std::max(north, p.lat);
}

Box BoxOf(const LineLL &ring)
{
    Box box;
    for (const LonLat &p : ring)
        box.Add(p);
    return box;
}

// p's longitude is shifted by whole turns into [west, west + 360], so a ring whose longitudes run
// on past 180 still matches: with a ring from 170 to 190, a point at -175 is tested at 185. The
// box rejects distant points, then an even-odd count of crossings toward greater longitude
// decides.
bool InsideRing(const LineLL &ring, const Box &box, LonLat p)
{
    while (p.lon < box.west)
        p.lon += 360;
    while (p.lon > box.west + 360)
        p.lon -= 360;
    if (p.lon > box.east || p.lat < box.south || p.lat > box.north)
        return false;
    bool inside = false;
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const LonLat a = ring[i], b = ring[j];
        if ((a.lat > p.lat) != (b.lat > p.lat) &&
            p.lon < (b.lon - a.lon) * (p.lat - a.lat) / (b.lat - a.lat) + a.lon)
            inside = !inside;
    }
    return inside;
}

} // namespace mapc
