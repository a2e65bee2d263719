// The fillable areas of a map: country and subdivision outlines turned into
// polygons in picture units, cut at the seam, the map's latitude limit or its
// horizon, clipped to the frame, the lakes the map draws cut out.
#include "compiler.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>

namespace mapc {

namespace {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

constexpr double kDensifyStepDegrees = 0.25; // as the lines: long borders bow with the projection
// Cuts stay this far inside the seam (a metre; a few units of the polygon arithmetic),
// so that no cut point rounds onto the seam and lands on the map's other side.
constexpr double kSeamInset = 1e-5;
constexpr double kDegreeScale = 1e6; // polygon arithmetic in micro-degrees
constexpr double kPlaneScale = 1e8;  // and on the unit sphere's azimuthal plane
constexpr double kPaperScale = 1000; // and in thousandths of a picture unit
constexpr double kMetresPerDegree = 111200;
// How closely an area follows its outline: 0.05 printed mm, hidden under the 0.3 mm
// shore and border lines at 100 %, and finer than the outlines themselves (about 300 m)
// on all but the smallest-scale maps. The lines keep a fifth of this; areas at that
// detail would hold four times the vertices of the lines they fill between.
constexpr double kAreaTolerance = 0.05 * kUnitsPerPrintedMm;

cInt ToInt(double v, double scale)
{
    return static_cast<cInt>(std::llround(v * scale));
}

Path ToPath(const LineLL &ring)
{
    Path path;
    path.reserve(ring.size());
    for (const LonLat &p : ring)
        path.push_back({ToInt(p.lon, kDegreeScale), ToInt(p.lat, kDegreeScale)});
    return path;
}

LineLL ToRing(const Path &path, double shiftLon = 0)
{
    LineLL ring;
    ring.reserve(path.size());
    for (const IntPoint &p : path)
        ring.push_back({double(p.X) / kDegreeScale + shiftLon, double(p.Y) / kDegreeScale});
    return ring;
}

Path Rectangle(double x0, double y0, double x1, double y1, double scale)
{
    return {{ToInt(x0, scale), ToInt(y0, scale)},
            {ToInt(x1, scale), ToInt(y0, scale)},
            {ToInt(x1, scale), ToInt(y1, scale)},
            {ToInt(x0, scale), ToInt(y1, scale)}};
}

Paths Clip(const Paths &subject, const Paths &clip, ClipperLib::ClipType type)
{
    ClipperLib::Clipper clipper;
    clipper.AddPaths(subject, ClipperLib::ptSubject, true);
    clipper.AddPaths(clip, ClipperLib::ptClip, true);
    Paths out;
    clipper.Execute(type, out, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    return out;
}

// Densifies a closed ring, its closing edge included.
void DensifyRing(LineLL &ring)
{
    ring.push_back(ring.front());
    Densify(ring, kDensifyStepDegrees);
    ring.pop_back();
}

// A ring that runs once round the globe (Antarctica's coast) encloses its pole: close
// it along the pole, so that it is a polygon in the longitude/latitude plane.
void CloseRoundPole(LineLL &ring)
{
    if (std::abs(ring.back().lon - ring.front().lon) <= 180)
        return;
    double lat = 0;
    for (const LonLat &p : ring)
        lat += p.lat;
    const double pole = lat < 0 ? -90 : 90;
    const LonLat last = ring.back(), first = ring.front();
    ring.push_back({last.lon, pole});
    ring.push_back({first.lon, pole});
}

struct Bounds {
    cInt left = std::numeric_limits<cInt>::max(), top = left, right = std::numeric_limits<cInt>::min(),
         bottom = right;
    void Add(const Path &path)
    {
        for (const IntPoint &p : path) {
            left = std::min(left, p.X), right = std::max(right, p.X);
            top = std::min(top, p.Y), bottom = std::max(bottom, p.Y);
        }
    }
    bool Meets(const Bounds &o) const
    {
        return left <= o.right && o.left <= right && top <= o.bottom && o.top <= bottom;
    }
};

// The rings of one area (or of all the lakes) in thousandths of a picture unit, not yet
// clipped to the frame: every part of the globe they cover that the map can draw. Each
// ring on its own: the even-odd inside of the rings cut one by one is the inside of
// the whole cut, and the polygon arithmetic stays small (it slows down with the number
// of rings it joins). Rings that need no cut (most) go round it.
Paths ToPaperPaths(const MapCompiler &map, std::vector<LineLL> rings)
{
    std::vector<LineLL> drawable;
    const double limit = map.LatitudeLimit();
    const LonLat c = map.Centre();
    const double sin0 = std::sin(c.lat * M_PI / 180), cos0 = std::cos(c.lat * M_PI / 180);
    // The equal-area plane of the unit sphere round the centre, where the horizon is a circle.
    auto forward = [&](LonLat p) {
        const double lat = p.lat * M_PI / 180, dl = (p.lon - c.lon) * M_PI / 180;
        const double cosc = sin0 * std::sin(lat) + cos0 * std::cos(lat) * std::cos(dl);
        const double k = std::sqrt(2 / std::max(1 + cosc, 1e-12));
        return IntPoint{ToInt(k * std::cos(lat) * std::sin(dl), kPlaneScale),
                        ToInt(k * (cos0 * std::sin(lat) - sin0 * std::cos(lat) * std::cos(dl)), kPlaneScale)};
    };
    auto inverse = [&](const IntPoint &q) {
        const double x = double(q.X) / kPlaneScale, y = double(q.Y) / kPlaneScale;
        const double rho = std::hypot(x, y);
        if (rho < 1e-15)
            return c;
        const double angle = 2 * std::asin(std::min(1.0, rho / 2));
        const double lat =
            std::asin(std::clamp(std::cos(angle) * sin0 + y * std::sin(angle) * cos0 / rho, -1.0, 1.0));
        const double lon =
            std::atan2(x * std::sin(angle), rho * cos0 * std::cos(angle) - y * sin0 * std::sin(angle));
        return LonLat{c.lon + lon * 180 / M_PI, lat * 180 / M_PI};
    };
    // The horizon a hair inside, as a polygon of 0.25 degree steps.
    const double horizon = map.Horizon() - 1e-4;
    Path disk;
    if (map.ContinuousAcrossSeam() && map.Horizon() < 179) {
        const double radius = 2 * std::sin(horizon * M_PI / 360);
        for (int i = 0; i < 1440; ++i)
            disk.push_back({ToInt(radius * std::cos(i * M_PI / 720), kPlaneScale),
                            ToInt(radius * std::sin(i * M_PI / 720), kPlaneScale)});
    }

    std::vector<std::size_t> source; // which ring each drawable piece comes from
    auto cut = [&](LineLL &ring) {
        UnwrapLongitudes(ring);
        CloseRoundPole(ring);
        DensifyRing(ring);
        if (!map.ContinuousAcrossSeam()) {
            // Cut into the copies of the globe between seams, each moved next to the
            // central meridian; Mercator's latitude limit cuts at the same time.
            double west = 1e9, east = -1e9, south = 90, north = -90;
            for (const LonLat &p : ring) {
                west = std::min(west, p.lon), east = std::max(east, p.lon);
                south = std::min(south, p.lat), north = std::max(north, p.lat);
            }
            const double seam = c.lon - 180;
            const long long first = static_cast<long long>(std::floor((west - seam) / 360));
            const long long last = static_cast<long long>(std::floor((east - seam) / 360));
            for (long long k = first; k <= last; ++k) {
                const double from = seam + 360.0 * double(k);
                if (first == last && west >= from + kSeamInset && east <= from + 360 - kSeamInset &&
                    south >= -limit && north <= limit) {
                    for (LonLat &p : ring)
                        p.lon -= 360.0 * double(k);
                    drawable.push_back(std::move(ring));
                    break;
                }
                const Paths part =
                    Clip({ToPath(ring)},
                         {Rectangle(from + kSeamInset, -limit, from + 360 - kSeamInset, limit, kDegreeScale)},
                         ClipperLib::ctIntersection);
                for (const Path &path : part) {
                    LineLL piece = ToRing(path, -360.0 * double(k));
                    DensifyRing(piece); // the cut edges along the seam and the limit
                    drawable.push_back(std::move(piece));
                }
            }
        } else if (!disk.empty()) {
            // Wholly in front of the horizon as it is; wholly behind it shows nothing (and
            // a ring round the centre's antipode would turn inside out on the plane).
            const auto inFront = [&](LonLat p) { return AngularDistance(c, p) <= horizon; };
            if (std::all_of(ring.begin(), ring.end(), inFront)) {
                drawable.push_back(std::move(ring));
                return;
            }
            if (std::none_of(ring.begin(), ring.end(), inFront))
                return;
            Path path;
            for (const LonLat &p : ring)
                path.push_back(forward(p));
            for (const Path &part : Clip({path}, {disk}, ClipperLib::ctIntersection)) {
                LineLL piece;
                for (const IntPoint &q : part)
                    piece.push_back(inverse(q));
                drawable.push_back(std::move(piece));
            }
        } else {
            drawable.push_back(std::move(ring));
        }
    };
    for (std::size_t r = 0; r < rings.size(); ++r) {
        cut(rings[r]);
        source.resize(drawable.size(), r);
    }

    Paths paper;
    std::vector<std::size_t> paperSource;
    for (std::size_t d = 0; d < drawable.size(); ++d) {
        const LineLL &ring = drawable[d];
        Path path;
        path.reserve(ring.size());
        for (const LonLat &p : ring) {
            if (!map.InDomain(p))
                continue; // a hair over the limit after rounding
            const Point q = map.ToPaper(p);
            if (std::isfinite(q.x) && std::isfinite(q.y))
                path.push_back({ToInt(q.x, kPaperScale), ToInt(q.y, kPaperScale)});
        }
        if (path.size() >= 3) {
            paper.push_back(std::move(path));
            paperSource.push_back(source[d]);
        }
    }
    // The pieces of one ring that meet on the map (Antarctica's, cut where its outline
    // starts, not at the seam) become one again: grown apart they would overlap, and an
    // overlap is a hole to the even-odd rule.
    Paths joined;
    for (std::size_t i = 0; i < paper.size();) {
        std::size_t j = i;
        while (j < paper.size() && paperSource[j] == paperSource[i])
            ++j;
        if (j - i == 1) {
            joined.push_back(std::move(paper[i]));
        } else {
            ClipperLib::Clipper clipper;
            for (std::size_t k = i; k < j; ++k)
                clipper.AddPath(paper[k], ClipperLib::ptSubject, true);
            Paths out;
            clipper.Execute(ClipperLib::ctUnion, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
            for (Path &path : out)
                joined.push_back(std::move(path));
        }
        i = j;
    }
    return joined;
}

// Which cells of a coarse grid over a ring's box its edges pass through: a lake whose
// box meets none of them lies wholly inside the ring or wholly outside.
class EdgeCells {
public:
    EdgeCells(const Path &ring, const Bounds &box) : m_box(box)
    {
        m_cell = std::max<cInt>(1, std::max(box.right - box.left, box.bottom - box.top) / kCells + 1);
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const IntPoint a = ring[i], b = ring[(i + 1) % ring.size()];
            for (int x = Cell(std::min(a.X, b.X), m_box.left); x <= Cell(std::max(a.X, b.X), m_box.left); ++x)
                for (int y = Cell(std::min(a.Y, b.Y), m_box.top); y <= Cell(std::max(a.Y, b.Y), m_box.top);
                     ++y)
                    m_marked[std::size_t(y * kCells + x)] = 1;
        }
    }
    bool Crosses(const Bounds &box) const
    {
        if (box.left < m_box.left || box.right > m_box.right || box.top < m_box.top ||
            box.bottom > m_box.bottom)
            return true;
        for (int x = Cell(box.left, m_box.left); x <= Cell(box.right, m_box.left); ++x)
            for (int y = Cell(box.top, m_box.top); y <= Cell(box.bottom, m_box.top); ++y)
                if (m_marked[std::size_t(y * kCells + x)])
                    return true;
        return false;
    }

private:
    static constexpr int kCells = 64;
    int Cell(cInt v, cInt origin) const { return std::clamp(int((v - origin) / m_cell), 0, kCells - 1); }
    Bounds m_box;
    cInt m_cell = 1;
    std::vector<char> m_marked = std::vector<char>(kCells * kCells, 0);
};

} // namespace

std::vector<CompiledArea> MapCompiler::Areas(const ExtraData &extra, const std::vector<LineLL> &water) const
{
    struct Gathered {
        CompiledArea area;
        std::vector<LineLL> rings;
        std::vector<char> holes; // the outlines' holes (enclaves) among the rings
    };
    std::map<std::string, std::string> countryLabel, stateLabel;
    for (const DcwCountry &c : extra.countries)
        countryLabel[c.code] = c.label;
    for (const DcwState &s : extra.states)
        stateLabel[s.country + "-" + s.code] = s.label;

    // The outlines carry detail for the largest-scale maps; a third of the areas' detail
    // in degrees keeps the shape within it where the projection stretches (Mercator's
    // high latitudes) and spares projecting and cutting the rest.
    const double degreesPerUnit = 1 / (m_scale * kMetresPerDegree);
    const double tolerance = kFinestTolerance * degreesPerUnit; // the borders' own, for neighbours

    // Countries first, then (on maps about them) subdivisions, each kind by code.
    std::map<std::pair<bool, std::string>, Gathered> gathered;
    for (const Outline &piece : extra.outlines) {
        if (piece.code.empty() || (piece.subdivision && !m_entry.subdivisions))
            continue;
        double west = 1e9, east = -1e9, south = 90, north = -90;
        for (const LonLat &p : piece.ring) {
            west = std::min(west, p.lon), east = std::max(east, p.lon);
            south = std::min(south, p.lat), north = std::max(north, p.lat);
        }
        // Whether the ring's box may show in the data region (longitudes modulo 360).
        bool meets = north >= m_region.south && south <= m_region.north;
        if (meets && m_region.east - m_region.west < 360) {
            meets = false;
            for (int k = -1; k <= 1; ++k)
                meets = meets || (east + 360 * k >= m_region.west && west + 360 * k <= m_region.east);
        }
        if (!meets)
            continue;
        Gathered &g = gathered[{piece.subdivision, piece.code}];
        g.area.code = piece.code;
        g.area.kind = piece.subdivision ? "subdivision" : "country";
        g.area.country = piece.country;
        const auto &labels = piece.subdivision ? stateLabel : countryLabel;
        const auto label = labels.find(piece.code);
        g.area.name = label != labels.end() ? label->second : piece.code;
        LineLL ring = SimplifyDegrees(piece.ring, kAreaTolerance * degreesPerUnit / 3);
        if (ring.size() >= 3) {
            g.rings.push_back(std::move(ring));
            g.holes.push_back(piece.hole);
        }
    }
    if (gathered.empty())
        return {};

    Path frame;
    for (std::size_t i = 0; i + 1 < m_frame.size(); ++i)
        frame.push_back({ToInt(m_frame[i].x, kPaperScale), ToInt(m_frame[i].y, kPaperScale)});
    // The lakes each with its box, so an area meets only the few near it.
    // (Islands in lakes lie inside their lake's box, so the boxes keep them together.)
    std::vector<LineLL> waterRings;
    for (const LineLL &ring : water)
        if (ring.size() >= 3)
            waterRings.push_back(ring);
    std::vector<std::pair<Path, Bounds>> lakes;
    for (Path &path : ToPaperPaths(*this, std::move(waterRings))) {
        Bounds box;
        box.Add(path);
        lakes.emplace_back(std::move(path), box);
    }

    const double smallest = std::pow(SmallestIslandMm() * kUnitsPerPrintedMm, 2);
    std::vector<CompiledArea> areas;
    std::vector<std::vector<LineLL>> areaRings;
    const ConvexRegion frameRegion(m_frame);
    for (auto &[key, g] : gathered) {
        // Each ring grown by the areas' detail (an outline's hole shrunk), so that two
        // neighbours, each simplified on its own, overlap a hair under their border line
        // rather than leave a gap a click on the border would fall through; then clipped
        // to the frame ring by ring (most lie wholly inside it).
        Paths shown;
        std::vector<char> enclave; // rings that are an outline's hole
        for (std::size_t i = 0; i < g.rings.size(); ++i) {
            for (Path &path : ToPaperPaths(*this, {g.rings[i]})) {
                if (ClipperLib::Orientation(path) == bool(g.holes[i]))
                    ClipperLib::ReversePath(path);
                ClipperLib::ClipperOffset offset;
                offset.AddPath(path, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
                Paths grown;
                offset.Execute(grown, kAreaTolerance * kPaperScale);
                for (Path &ring : grown) {
                    const bool inside = std::all_of(ring.begin(), ring.end(), [&](const IntPoint &p) {
                        return frameRegion.Contains({double(p.X) / kPaperScale, double(p.Y) / kPaperScale});
                    });
                    Paths parts;
                    if (inside)
                        parts.push_back(std::move(ring));
                    else
                        parts = Clip({ring}, {frame}, ClipperLib::ctIntersection);
                    for (Path &part : parts) {
                        shown.push_back(std::move(part));
                        enclave.push_back(g.holes[i]);
                    }
                }
            }
        }
        // The lakes out: the area less the water is, inside out, the area's rings and
        // each ring's share of each lake ring, all taken even-odd. A lake wholly inside
        // a ring is its own share.
        Paths dry = shown;
        enclave.resize(dry.size(), 0);
        for (const Path &ring : shown) {
            Bounds box;
            box.Add(ring);
            std::unique_ptr<EdgeCells> edges;
            Paths crossing; // the lakes the ring's outline may cross, cut in one go
            for (const auto &[lake, lakeBox] : lakes) {
                if (!box.Meets(lakeBox))
                    continue;
                if (!edges)
                    edges = std::make_unique<EdgeCells>(ring, box);
                if (edges->Crosses(lakeBox))
                    crossing.push_back(lake);
                else if (ClipperLib::PointInPolygon(lake.front(), ring) != 0)
                    dry.push_back(lake);
            }
            if (!crossing.empty())
                for (Path &part : Clip({ring}, crossing, ClipperLib::ctIntersection))
                    dry.push_back(std::move(part));
        }
        std::vector<Line> rings;
        std::vector<char> kept;
        for (std::size_t i = 0; i < dry.size(); ++i) {
            Line ring;
            ring.reserve(dry[i].size() + 1);
            for (const IntPoint &p : dry[i])
                ring.push_back({double(p.X) / kPaperScale, double(p.Y) / kPaperScale});
            ring.push_back(ring.front());
            ring = Simplify(ring, kAreaTolerance);
            if (ring.size() < 4)
                continue;
            ring.pop_back();
            // Islands and lakes the coastline leaves out are left out here too; enclaves
            // stay (the Vatican inside Rome).
            kept.push_back(i < enclave.size() && enclave[i]);
            rings.push_back(std::move(ring));
        }
        // An area too small for the rule keeps its largest ring: it is still there to fill.
        std::size_t largest = rings.size();
        for (std::size_t i = 0; i < rings.size(); ++i)
            if (largest == rings.size() ||
                std::abs(SignedArea(rings[i])) > std::abs(SignedArea(rings[largest])))
                largest = i;
        for (std::size_t i = 0; i < rings.size(); ++i)
            if (kept[i] || i == largest || std::abs(SignedArea(rings[i])) >= smallest)
                g.area.rings.push_back(std::move(rings[i]));
        if (g.area.rings.empty())
            continue;
        areas.push_back(std::move(g.area));
        areaRings.push_back(std::move(g.rings));
    }

    // Neighbours: areas of one kind whose outlines run along each other inside the
    // frame, at the tolerance the first-level borders are found with.
    auto shown = [&](LonLat p) {
        if (!InDomain(p))
            return false;
        const Point q = ToPaper(p);
        return std::isfinite(q.x) && frameRegion.Contains(q);
    };
    for (const char *kind : {"country", "subdivision"}) {
        std::vector<std::pair<int, LineLL>> polygons;
        for (std::size_t i = 0; i < areas.size(); ++i) {
            if (areas[i].kind != kind)
                continue;
            for (const LineLL &ring : areaRings[i]) {
                // Detail finer than the matching tolerance only slows the search.
                LineLL simple = SimplifyDegrees(ring, std::max(0.01, 3 * tolerance) / 2);
                if (simple.size() >= 3)
                    polygons.emplace_back(static_cast<int>(i), std::move(simple));
            }
        }
        for (const auto &[a, b] : TouchingOwners(polygons, std::max(0.01, 3 * tolerance), shown)) {
            areas[std::size_t(a)].touches.push_back(areas[std::size_t(b)].code);
            areas[std::size_t(b)].touches.push_back(areas[std::size_t(a)].code);
        }
    }
    for (CompiledArea &area : areas)
        std::sort(area.touches.begin(), area.touches.end());
    return areas;
}

} // namespace mapc
