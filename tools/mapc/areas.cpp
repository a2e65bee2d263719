// The fillable areas of a map: country and subdivision outlines turned into
// polygons in picture units, cut at the seam, the map's latitude limit or its
// horizon, clipped to the frame, the lakes the map draws cut out.
#include "compiler.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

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
// clipped to the frame: every part of the globe they cover that the map can draw.
Paths ToPaperPaths(const MapCompiler &map, std::vector<LineLL> rings)
{
    for (LineLL &ring : rings) {
        UnwrapLongitudes(ring);
        CloseRoundPole(ring);
        DensifyRing(ring);
    }
    std::vector<LineLL> drawable;
    const double limit = map.LatitudeLimit();
    if (!map.ContinuousAcrossSeam()) {
        // Cut into the copies of the globe between seams, each moved next to the
        // central meridian; Mercator's latitude limit cuts at the same time.
        Paths subject;
        double west = 1e9, east = -1e9;
        for (const LineLL &ring : rings) {
            subject.push_back(ToPath(ring));
            for (const LonLat &p : ring)
                west = std::min(west, p.lon), east = std::max(east, p.lon);
        }
        const double seam = map.Centre().lon - 180;
        for (long long k = static_cast<long long>(std::floor((west - seam) / 360));
             k <= static_cast<long long>(std::floor((east - seam) / 360)); ++k) {
            const double from = seam + 360.0 * double(k);
            const Paths part = Clip(
                subject, {Rectangle(from + kSeamInset, -limit, from + 360 - kSeamInset, limit, kDegreeScale)},
                ClipperLib::ctIntersection);
            for (const Path &path : part) {
                LineLL ring = ToRing(path, -360.0 * double(k));
                DensifyRing(ring); // the cut edges along the seam and the limit
                drawable.push_back(std::move(ring));
            }
        }
    } else if (map.Horizon() < 179) {
        // The part inside the horizon, cut on the unit sphere's equal-area plane round
        // the centre, where the horizon is a circle.
        const LonLat c = map.Centre();
        const double sin0 = std::sin(c.lat * M_PI / 180), cos0 = std::cos(c.lat * M_PI / 180);
        auto forward = [&](LonLat p) {
            const double lat = p.lat * M_PI / 180, dl = (p.lon - c.lon) * M_PI / 180;
            const double cosc = sin0 * std::sin(lat) + cos0 * std::cos(lat) * std::cos(dl);
            const double k = std::sqrt(2 / std::max(1 + cosc, 1e-12));
            return IntPoint{
                ToInt(k * std::cos(lat) * std::sin(dl), kPlaneScale),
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
        Paths subject;
        for (const LineLL &ring : rings) {
            // A ring wholly behind the horizon shows nothing, and one round the centre's
            // antipode would turn inside out on this plane.
            if (std::none_of(ring.begin(), ring.end(), [&](LonLat p) { return map.InDomain(p); }))
                continue;
            Path path;
            for (const LonLat &p : ring)
                path.push_back(forward(p));
            subject.push_back(std::move(path));
        }
        // The horizon a hair inside, as a polygon of 0.25 degree steps.
        const double radius = 2 * std::sin((map.Horizon() - 1e-4) * M_PI / 360);
        Path disk;
        for (int i = 0; i < 1440; ++i)
            disk.push_back({ToInt(radius * std::cos(i * M_PI / 720), kPlaneScale),
                            ToInt(radius * std::sin(i * M_PI / 720), kPlaneScale)});
        for (const Path &path : Clip(subject, {disk}, ClipperLib::ctIntersection)) {
            LineLL ring;
            for (const IntPoint &q : path)
                ring.push_back(inverse(q));
            drawable.push_back(std::move(ring));
        }
    } else {
        drawable = std::move(rings);
    }

    Paths paper;
    for (const LineLL &ring : drawable) {
        Path path;
        path.reserve(ring.size());
        for (const LonLat &p : ring) {
            if (!map.InDomain(p))
                continue; // a hair over the limit after rounding
            const Point q = map.ToPaper(p);
            if (std::isfinite(q.x) && std::isfinite(q.y))
                path.push_back({ToInt(q.x, kPaperScale), ToInt(q.y, kPaperScale)});
        }
        if (path.size() >= 3)
            paper.push_back(std::move(path));
    }
    return paper;
}

} // namespace

std::vector<CompiledArea> MapCompiler::Areas(const ExtraData &extra, const std::vector<LineLL> &water) const
{
    struct Gathered {
        CompiledArea area;
        std::vector<LineLL> rings;
    };
    std::map<std::string, std::string> countryLabel, stateLabel;
    for (const DcwCountry &c : extra.countries)
        countryLabel[c.code] = c.label;
    for (const DcwState &s : extra.states)
        stateLabel[s.country + "-" + s.code] = s.label;

    // The outlines carry detail for the largest-scale maps; a third of the map's finest
    // detail in degrees keeps the shape within it where the projection stretches
    // (Mercator's high latitudes) and spares projecting and cutting the rest.
    const double degreesPerUnit = 1 / (m_scale * kMetresPerDegree);
    const double tolerance = kFinestTolerance * degreesPerUnit;

    // Countries first, then (on maps about them) subdivisions, each kind by code.
    std::map<std::pair<bool, std::string>, Gathered> gathered;
    for (const Outline &piece : extra.outlines) {
        if (piece.code.empty() || (piece.subdivision && !m_spec.subdivisions))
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
        LineLL ring = SimplifyDegrees(piece.ring, tolerance / 3);
        if (ring.size() >= 3)
            g.rings.push_back(std::move(ring));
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
    for (auto &[key, g] : gathered) {
        Paths shown = Clip(ToPaperPaths(*this, g.rings), {frame}, ClipperLib::ctIntersection);
        if (shown.empty())
            continue;
        Bounds box;
        for (const Path &path : shown)
            box.Add(path);
        Paths wet;
        for (const auto &[lake, lakeBox] : lakes)
            if (box.Meets(lakeBox))
                wet.push_back(lake);
        if (!wet.empty())
            shown = Clip(shown, wet, ClipperLib::ctDifference);
        for (const Path &path : shown) {
            Line ring;
            ring.reserve(path.size() + 1);
            for (const IntPoint &p : path)
                ring.push_back({double(p.X) / kPaperScale, double(p.Y) / kPaperScale});
            ring.push_back(ring.front());
            ring = Simplify(ring, kFinestTolerance);
            // Islands (and holes) the coastline leaves out are left out here too.
            if (ring.size() < 4 || std::abs(SignedArea(ring)) < smallest)
                continue;
            ring.pop_back();
            g.area.rings.push_back(std::move(ring));
        }
        if (g.area.rings.empty())
            continue;
        areas.push_back(std::move(g.area));
        areaRings.push_back(std::move(g.rings));
    }

    // Neighbours: areas of one kind whose outlines run along each other inside the
    // frame, at the tolerance the first-level borders are found with.
    const ConvexRegion frameRegion(m_frame);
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
                LineLL simple = SimplifyDegrees(ring, tolerance);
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
