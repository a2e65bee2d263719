/*
 * Turns one manifest entry into a compiled map. The constructor builds the projection and decides
 * from its name whether lines are cut at a seam, which latitude limit and horizon bound the
 * domain, and which extents are allowed. SetUpFrame then fixes scale, origin and the paper frame,
 * and SetUpRegion sets the lon/lat box to extract. Compile pulls coast, lakes, rivers and borders
 * for that region from the shoreline source and sends every line set through Process. Process
 * unwraps, densifies, cuts at the seam and the domain, projects, clips to the frame and
 * simplifies. Scale-dependent choices (rivers, cities, smallest islands and lakes) all come from
 * KmPerPrintedMm.
 */
#include "compiler.h"

#include <algorithm>
#include <map>
#include <cmath>
#include <limits>
#include <set>
#include <sstream>
#include <stdexcept>
#include <tuple>

namespace mapc {

namespace {

// Lines are densified to this step before projection, so straight lon/lat segments bend smoothly
// on paper.
constexpr double kDensifyStepDegrees = 0.25;
// Keeps seam points a hair inside ±180 from the centre, so each projects onto one side of the map.
constexpr double kSeamInset = 1e-7;
// Metres; the default sphere radius when a vertical perspective gives no +R.
constexpr double kEarthRadius = 6371000;

} // namespace

const char *LayerTag(LayerKind kind)
{
    switch (kind) {
    case LayerKind::Background: return "Background";
    case LayerKind::Coastlines: return "Coastlines";
    case LayerKind::Rivers: return "Rivers";
    case LayerKind::International: return "International Boundaries";
    case LayerKind::National: return "National Boundaries";
    case LayerKind::Graticule: return "Latitude and Longitude";
    case LayerKind::Frame: return "Frame";
    }
    // Reached only for a value outside the listed enumerators.
    return "";
}

std::size_t CompiledMap::PointCount() const
{
    std::size_t count = 0;
    for (const CompiledLayer &layer : layers)
        for (const Line &line : layer.lines)
            count += line.size();
    return count;
}

const CompiledLayer *CompiledMap::Find(LayerKind kind) const
{
    // Returns the first layer of that kind, or nullptr when there is none, e.g. one that Compile
    // removed as empty.
    for (const CompiledLayer &layer : layers)
        if (layer.kind == kind)
            return &layer;
    return nullptr;
}

MapCompiler::MapCompiler(const ManifestEntry &mapEntry) : m_entry(mapEntry)
{
    m_projection = std::make_unique<Projection>(mapEntry.proj);
    m_projName = ProjValue(mapEntry.proj, "proj");
    static const std::set<std::string> azimuthal{"laea", "aeqd", "nsper", "ortho", "stere", "gnom", "tpers"};
    // Azimuthal projections have no seam; every other projection is cut at the meridian opposite
    // the centre.
    m_continuousAcrossSeam = azimuthal.count(m_projName) > 0;
    // Mercator runs to infinity at the poles, so points beyond 85° are kept out of the domain.
    if (m_projName == "merc")
        m_latitudeLimit = 85;
    m_centre = {mapEntry.CentralMeridian(), mapEntry.CentralLatitude()};
    if (m_continuousAcrossSeam)
        m_horizon = 179; // the antipode has no single image
    if (m_projName == "ortho")
        m_horizon = 90;
    if (m_projName == "nsper") {
        const double height = ProjNumber(mapEntry.proj, "h", 0);
        const double radius = ProjNumber(mapEntry.proj, "R", kEarthRadius);
        if (height <= 0)
            throw std::runtime_error("a vertical perspective needs +h (height above the surface)");
        // Seen from height h, the visible cap has radius acos(R/(R+h)); h = R gives 60°. The 1e-3
        // shaved off keeps limb points inside the domain.
        m_horizon = std::acos(radius / (radius + height)) * 180 / M_PI - 1e-3;
    }
    if (mapEntry.extent == ExtentKind::Cap)
        m_horizon = std::min(m_horizon, mapEntry.capRadius);
    if (mapEntry.extent == ExtentKind::Globe && m_continuousAcrossSeam)
        throw std::runtime_error("a whole-globe map needs a world projection; use cap:90 for a hemisphere");
    if (mapEntry.extent == ExtentKind::Globe && m_latitudeLimit < 90)
        throw std::runtime_error("a Mercator map needs a west/east/south/north extent");
    if (mapEntry.extent == ExtentKind::Cap && !m_continuousAcrossSeam)
        throw std::runtime_error("a cap extent needs an azimuthal projection");
    SetUpFrame();
}

bool MapCompiler::InDomain(LonLat p) const
{
    if (std::abs(p.lat) > m_latitudeLimit)
        return false;
    // A horizon of 180 or more means the whole globe; otherwise the test is great-circle distance
    // from the centre, in degrees.
    return m_horizon >= 180 || AngularDistance(m_centre, p) <= m_horizon;
}

Point MapCompiler::MetresToPaper(Point metres) const
{
    // Paper y runs downward, so y is measured from the frame's top (m_originY) and x from its
    // left.
    return {(metres.x - m_originX) * m_scale + kMargin, (m_originY - metres.y) * m_scale + kMargin};
}

bool MapCompiler::ToLonLat(Point paper, LonLat &out) const
{
    // Inverts MetresToPaper, then the projection; false when the projection has no inverse for
    // that point.
    return m_projection->Inverse(
        {(paper.x - kMargin) / m_scale + m_originX, m_originY - (paper.y - kMargin) / m_scale}, out);
}

double MapCompiler::KmPerPrintedMm() const
{
    // kUnitsPerPrintedMm divided by the scale gives metres per printed millimetre; dividing by
    // 1000 gives km.
    return kUnitsPerPrintedMm / m_scale / 1000;
}

std::string MapCompiler::RiverSelection() const
{
    std::string classes = m_entry.rivers;
    if (classes == "-")
        return {};
    if (classes == "auto") {
        // The database's classes: 1 permanent major rivers, 2 additional major rivers,
        // 3 additional rivers, 4 minor rivers. Continents and the world show the major
        // rivers, large regions the next class, countries more, small regions all.
        const double km = KmPerPrintedMm();
        // For example, at 20 km per mm the map gets classes "1/2".
        classes = km > 40 ? "1" : km > 12 ? "1/2" : km > 4 ? "1/2/3" : "1/2/3/4";
    }
    std::replace(classes.begin(), classes.end(), '/', ' ');
    std::istringstream words(classes);
    std::string selection;
    for (std::string word; words >> word;)
        selection += (selection.empty() ? "-I" : " -I") + word;
    return selection;
}

double MapCompiler::Ink(const std::vector<Line> &lines) const
{
    double length = 0;
    for (const Line &line : lines)
        for (std::size_t i = 1; i < line.size(); ++i)
            length += std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
    const double area = std::abs(SignedArea(m_frame));
    // Line length per unit of frame area, times 15; an empty frame gives 0.
    return area > 0 ? length * 15 / area : 0;
}

std::string MapCompiler::ChooseRivers(Gshhg &source, std::vector<LineLL> *lonLat,
                                      std::vector<Line> *paper) const
{
    std::string selection = RiverSelection();
    std::vector<LineLL> rivers;
    std::vector<Line> lines;
    // Only with "auto": extract and process, and while the ink exceeds kMostRiverInk drop the
    // finest class. The loop stops once a single class is left.
    for (;;) {
        rivers = selection.empty() ? std::vector<LineLL>{}
                                   : JoinPieces(source.Extract(m_region, m_entry.resolution, selection));
        lines = Process(rivers);
        // A dense network at this scale (central Europe, southern China) reads as a blue
        // tangle: leave out the finest class and look again.
        const std::size_t last = selection.rfind(" -I");
        if (m_entry.rivers != "auto" || last == std::string::npos || Ink(lines) <= kMostRiverInk)
            break;
        // Drops the last class, e.g. "-I1 -I2 -I3" becomes "-I1 -I2".
        selection.erase(last);
    }
    if (lonLat)
        *lonLat = std::move(rivers);
    if (paper)
        *paper = std::move(lines);
    return selection;
}

double MapCompiler::SmallestIslandMm() const
{
    return 0.4;
}

double MapCompiler::SmallestLakeMm() const
{
    // Smaller lakes print as black blots under the 0.3 mm shore line.
    return 1.2;
}

double MapCompiler::SmallestRiverLakeMm() const
{
    return 0.3;
}

double MapCompiler::RiverLakeWidthKm() const
{
    return 10;
}

long long MapCompiler::SmallestCity() const
{
    const double km = KmPerPrintedMm();
    // For example, at 20 km per mm only places of 500000 or more are shown.
    return km > 100   ? 5000000
           : km > 40  ? 2000000
           : km > 15  ? 500000
           : km > 6   ? 200000
           : km > 2.5 ? 100000
                      : 50000;
}

Point MapCompiler::ToPaper(LonLat p) const
{
    const Point metres = m_projection->Forward(p);
    // Non-finite coordinates pass through unchanged, so callers test isfinite(x).
    if (!std::isfinite(metres.x))
        return metres;
    return MetresToPaper(metres);
}

void MapCompiler::SetUpFrame()
{
    const double lon0 = m_centre.lon;
    Line metres;
    // Densifies, projects and drops points that do not project, leaving the result in `metres`.
    auto projectOutline = [&](LineLL outline) {
        Densify(outline, kDensifyStepDegrees);
        metres = m_projection->Forward(outline);
        std::erase_if(metres, [](Point p) { return !std::isfinite(p.x); });
    };
    auto boundingRectangle = [](const Line &points) {
        double minX = std::numeric_limits<double>::max(), maxX = -minX, minY = minX, maxY = -minX;
        for (const Point &p : points) {
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
        // A closed five-point rectangle, starting at the lower left in metres.
        return Line{{minX, minY}, {maxX, minY}, {maxX, maxY}, {minX, maxY}, {minX, minY}};
    };

    switch (m_entry.extent) {
    case ExtentKind::Box: {
        // Clamping to the latitude limit keeps a Mercator box finite.
        const double s = std::max(m_entry.south, -m_latitudeLimit);
        const double n = std::min(m_entry.north, m_latitudeLimit);
        projectOutline(
            {{m_entry.west, s}, {m_entry.east, s}, {m_entry.east, n}, {m_entry.west, n}, {m_entry.west, s}});
        // The frame is the bounding rectangle of the projected box, so a box whose edges curve on
        // paper still gives a rectangular frame.
        metres = boundingRectangle(metres);
        break;
    }
    case ExtentKind::Plane: {
        const double hw = m_entry.halfWidthKm * 1000, hh = m_entry.halfHeightKm * 1000;
        // Half-sizes in km around the projection's origin, converted to metres.
        metres = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}, {-hw, -hh}};
        break;
    }
    case ExtentKind::Cap: {
        LineLL circle;
        // 1441 points at 0.25° of azimuth, so the ring's last point repeats its first.
        for (int i = 0; i <= 1440; ++i)
            circle.push_back(Destination(m_centre, i * 0.25, m_horizon));
        metres = m_projection->Forward(circle);
        break;
    }
    case ExtentKind::Globe: {
        // The globe's outline runs just inside the seam on both sides, so each edge projects onto
        // its own side.
        const double west = lon0 - 180 + kSeamInset, east = lon0 + 180 - kSeamInset;
        projectOutline({{west, -90}, {west, 90}, {east, 90}, {east, -90}, {west, -90}});
        break;
    }
    }
    for (const Point &p : metres)
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            throw std::runtime_error("the frame of " + m_entry.DisplayName() + " does not project");
    // Fewer than four points cannot close around an area.
    if (metres.size() < 4)
        throw std::runtime_error("the frame of " + m_entry.DisplayName() + " is empty");

    const Line box = boundingRectangle(metres);
    const double w = box[2].x - box[0].x, h = box[2].y - box[0].y;
    // The tighter axis sets the scale, e.g. a frame twice as wide as it is tall fills the width.
    m_scale = std::min((kMaxWidth - 2 * kMargin) / w, (kMaxHeight - 2 * kMargin) / h);
    m_originX = box[0].x;
    m_originY = box[2].y;
    m_width = w * m_scale + 2 * kMargin;
    m_height = h * m_scale + 2 * kMargin;
    m_frame.clear();
    for (const Point &p : metres) {
        const Point paper = MetresToPaper(p);
        // Consecutive points closer than 1e-9 paper units collapse into one.
        if (m_frame.empty() || std::hypot(paper.x - m_frame.back().x, paper.y - m_frame.back().y) > 1e-9)
            m_frame.push_back(paper);
    }
    if (!IsClosed(m_frame))
        m_frame.push_back(m_frame.front());
    SetUpRegion(metres);
}

void MapCompiler::SetUpRegion(const Line &frameMetres)
{
    const double lon0 = m_centre.lon;
    // Starts as the whole globe centred on the map's meridian; a globe extent keeps it that way.
    m_region = {lon0 - 180, lon0 + 180, -90, 90};
    if (m_entry.extent == ExtentKind::Globe)
        return;
    if (m_entry.extent == ExtentKind::Cap) {
        // A cap keeps every longitude but only the latitude band within the horizon of the centre,
        // plus one degree.
        m_region.south = std::max(-90.0, m_centre.lat - m_horizon - 1);
        m_region.north = std::min(90.0, m_centre.lat + m_horizon + 1);
        return;
    }
    // A rectangle: its edge, taken back to the globe, bounds what it shows unless it holds a pole.
    double minRel = 180, maxRel = -180, south = 90, north = -90;
    for (std::size_t i = 0; i + 1 < frameMetres.size(); ++i) {
        const Point a = frameMetres[i], b = frameMetres[i + 1];
        // Samples each frame edge at 200 points and takes each back to the globe; points with no
        // inverse are skipped.
        for (int k = 0; k < 200; ++k) {
            const double t = k / 200.0;
            LonLat p;
            if (!m_projection->Inverse({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)}, p))
                continue;
            // Longitudes are measured from the centre in -180..180, so a frame crossing ±180 gives
            // a narrow range, not one near 360.
            const double rel = std::remainder(p.lon - lon0, 360.0);
            minRel = std::min(minRel, rel), maxRel = std::max(maxRel, rel);
            south = std::min(south, p.lat), north = std::max(north, p.lat);
        }
    }
    bool holdsPole = false;
    for (double poleLat : {90.0, -90.0}) {
        if (std::abs(poleLat) > m_latitudeLimit)
            continue;
        const Point pole = m_projection->Forward(LonLat{lon0, poleLat});
        // A pole inside the frame shows every longitude, and the latitude bound must reach that
        // pole.
        if (std::isfinite(pole.x) && InsideConvex(frameMetres, pole)) {
            holdsPole = true;
            (poleLat > 0 ? north : south) = poleLat;
        }
    }
    const double margin = 1;
    m_region.south = std::max(-90.0, south - margin);
    m_region.north = std::min(90.0, north + margin);
    // With a pole shown, or a range within 2° of a full circle, the region keeps all longitudes.
    if (!holdsPole && maxRel - minRel < 358) {
        m_region.west = lon0 + std::max(-180.0, minRel - margin);
        m_region.east = lon0 + std::min(180.0, maxRel + margin);
    }
}

std::vector<Line> MapCompiler::Process(std::vector<LineLL> lines, double tolerance, bool unwrap) const
{
    // The database wraps longitudes inside a piece; lines must run continuously before
    // they are densified, and are cut at the seam only after that.
    for (LineLL &line : lines) {
        if (unwrap)
            UnwrapLongitudes(line);
        Densify(line, kDensifyStepDegrees);
    }
    // Seamed projections cut lines at the meridian opposite the centre, so no segment jumps across
    // the map.
    if (!m_continuousAcrossSeam)
        lines = CutAtSeam(lines, m_centre.lon, kSeamInset);
    // Lines are cut only where the domain is limited; parts outside the latitude limit or horizon
    // are removed.
    if (m_latitudeLimit < 90 || m_horizon < 180)
        lines = CutWhere(lines, [this](LonLat p) { return InDomain(p); });

    std::vector<Line> paper;
    paper.reserve(lines.size());
    for (const LineLL &line : lines) {
        Line projected = m_projection->Forward(line);
        for (std::size_t i = 0; i < projected.size(); ++i) {
            // After the cuts every point should project; one that does not stops the compile,
            // naming its coordinates.
            if (!std::isfinite(projected[i].x) || !std::isfinite(projected[i].y))
                throw std::runtime_error(m_entry.DisplayName() + ": the point " +
                                         std::to_string(line[i].lon) + ", " + std::to_string(line[i].lat) +
                                         " does not project");
            projected[i] = MetresToPaper(projected[i]);
        }
        paper.push_back(std::move(projected));
    }
    std::vector<Line> clipped = ClipToConvex(paper, m_frame);
    std::vector<Line> result;
    result.reserve(clipped.size());
    for (const Line &line : clipped) {
        Line simple = Simplify(line, tolerance);
        // Lines simplified to fewer than two points are dropped.
        if (simple.size() >= 2)
            result.push_back(std::move(simple));
    }
    return result;
}

std::vector<LineLL> MapCompiler::GraticuleLines() const
{
    // g is the spacing in degrees and must be positive for the loops below to end.
    const double g = m_entry.graticule;
    const double south = std::max(m_region.south, -m_latitudeLimit);
    const double north = std::min(m_region.north, m_latitudeLimit);
    const bool fullCircle = m_region.east - m_region.west >= 360 - 1e-9;
    std::vector<LineLL> lines;
    std::set<long long> seen;
    // The 1e-9 absorbs rounding, e.g. a west edge of -30.0000000001 with g = 10 still starts at k
    // = -3.
    for (long long k = static_cast<long long>(std::ceil(m_region.west / g - 1e-9));
         k * g <= m_region.east + 1e-9; ++k) {
        const double lon = k * g;
        const double rel = std::remainder(lon - m_centre.lon, 360.0);
        // On a seamed map the meridian 180° from the centre is the frame's edge, so it is skipped.
        if (!m_continuousAcrossSeam && std::abs(rel) >= 180 - 1e-9)
            continue; // the seam is the map's edge
        // Keys on longitude modulo 360 in millionths of a degree, so -180 and 180 are drawn only
        // once.
        const long long key = std::llround(std::remainder(lon, 360.0) * 1e6);
        if (!seen.insert(key).second)
            continue;
        // On polar maps only every ninetieth meridian reaches the pole, so the pole stays legible.
        double s = south, n = north;
        const bool major = std::abs(std::remainder(lon, 90.0)) < 1e-9;
        if (m_continuousAcrossSeam && !major) {
            // On azimuthal maps, meridians other than multiples of 90° stop one spacing short of
            // each pole.
            s = std::max(s, -90 + g);
            n = std::min(n, 90 - g);
        }
        if (n > s)
            lines.push_back({{lon, s}, {lon, n}});
    }
    for (long long k = static_cast<long long>(std::ceil(south / g - 1e-9)); k * g <= north + 1e-9; ++k) {
        const double lat = k * g;
        // Parallels at ±90 are single points and are skipped.
        if (std::abs(lat) >= 90 - 1e-9)
            continue;
        LineLL parallel{{m_region.west, lat}, {m_region.east, lat}};
        // A full-circle parallel on a seamed map runs twice the inset from the seam, so it lies
        // inside the cut.
        if (fullCircle && !m_continuousAcrossSeam) {
            const double inset = 2 * kSeamInset;
            parallel = {{m_centre.lon - 180 + inset, lat}, {m_centre.lon + 180 - inset, lat}};
        }
        lines.push_back(parallel);
    }
    return lines;
}

CompiledMap MapCompiler::Compile(Gshhg &source, const ExtraData *extra) const
{
    CompiledMap map;
    map.mapEntry = m_entry;
    map.width = m_width;
    map.height = m_height;
    map.frame = m_frame;

    // Islands and lakes too small for the map's scale are left out: they would print
    // as specks (lakes as blots) and clutter the coast.
    auto minArea = [this](double sideMm, const char *levels) {
        const double sideKm = sideMm * KmPerPrintedMm();
        // The -A option takes the area of a square of that side, in whole km²; e.g. 1.2 mm at 10
        // km per mm gives "-A144".
        return "-A" + std::to_string(static_cast<long long>(std::floor(sideKm * sideKm))) + levels;
    };
    auto raw = [&](const std::string &selection, const std::string &extraOptions = {}) {
        return JoinPieces(source.Extract(m_region, m_entry.resolution, selection, extraOptions));
    };
    std::vector<LineLL> rivers;
    std::vector<Line> riverLines;
    // Fills both the lon/lat rivers, used for lake splitting, and their paper lines.
    ChooseRivers(source, &rivers, &riverLines);

    // Lakes a river runs through (reservoirs, river-lakes) are drawn with the river, so
    // that the river stays one colour; on a map without rivers they remain lakes.
    std::vector<LineLL> lakes = raw("-W", minArea(SmallestLakeMm(), "/2/2+l"));
    std::vector<LineLL> riverLakes;
    // Without rivers, river-lakes are drawn as ordinary lakes.
    if (rivers.empty()) {
        riverLakes = raw("-W", minArea(SmallestLakeMm(), "/2/2+r"));
        lakes.insert(lakes.end(), riverLakes.begin(), riverLakes.end());
        riverLakes.clear();
    } else {
        // Where the database draws a wide river as a lake (the Niger's inner delta),
        // the river line breaks off: keep those stretches much smaller than a lake
        // would be kept, or the river prints in pieces. They are long and narrow, so
        // at the map's scale they print as the river's line, not as blots.
        riverLakes = raw("-W", minArea(SmallestRiverLakeMm(), "/2/2+r"));
        // How near a lake must lie to a river: 0.2 printed mm at the map's scale, but at least 1
        // km, e.g. 8 km at 40 km per mm.
        const double touchKm = std::max(1.0, 0.2 * KmPerPrintedMm());
        // So is a lake too small for the map that a river runs through (Lake Nasser
        // on the map of Africa): without it the river stops short on both sides.
        std::set<std::tuple<std::size_t, double, double>> kept;
        // Lakes are identified by point count and first point, to find which lakes of the finer
        // extraction are new.
        for (const LineLL &lake : lakes)
            kept.insert({lake.size(), lake.front().lon, lake.front().lat});
        std::vector<LineLL> small;
        for (LineLL &lake : raw("-W", minArea(SmallestRiverLakeMm(), "/2/2+l")))
            if (!lake.empty() && !kept.count({lake.size(), lake.front().lon, lake.front().lat}))
                small.push_back(std::move(lake));
        // Only the river-lakes of this split are used; the small lakes it leaves out are not
        // drawn.
        LakeSplit through =
            SplitRiverLakes(std::move(small), rivers, std::numeric_limits<double>::infinity(), touchKm);
        riverLakes.insert(riverLakes.end(), through.riverLakes.begin(), through.riverLakes.end());
        LakeSplit split = SplitRiverLakes(std::move(lakes), rivers, RiverLakeWidthKm(), touchKm);
        lakes = std::move(split.lakes);
        riverLakes.insert(riverLakes.end(), split.riverLakes.begin(), split.riverLakes.end());
    }
    // River-lakes go into the rivers layer, so a river keeps one colour.
    for (Line &line : Process(riverLakes))
        riverLines.push_back(std::move(line));
    // The physical features' courses follow the drawn rivers, and the shores of the
    // lakes they run through (Lake Kariba on the Zambezi).
    const std::vector<Line> lakeShores = Process(lakes);
    // Copied here because riverLines is moved into its layer below.
    std::vector<Line> drawnRivers = riverLines;
    drawnRivers.insert(drawnRivers.end(), lakeShores.begin(), lakeShores.end());
    const std::vector<LineLL> lakeIslands = raw("-W", minArea(SmallestLakeMm(), "/3/4"));
    if (extra) {
        std::vector<LineLL> water = lakes;
        water.insert(water.end(), riverLakes.begin(), riverLakes.end());
        water.insert(water.end(), lakeIslands.begin(), lakeIslands.end());
        map.areas = Areas(*extra, water);
    }

    auto borders = [&](const char *level) {
        return DropCoveredLines(
            JoinPieces(DropRepeatedSegments(source.Extract(m_region, m_entry.resolution, level))));
    };
    std::vector<Line> national = Process(borders("-N2"));
    if (extra)
        for (Line &line : SubdivisionBorders(*extra))
            national.push_back(std::move(line));

    // Layers are pushed in drawing order: background first, frame last.
    map.layers.push_back({LayerKind::Background, {m_frame}});
    map.layers.push_back({LayerKind::Graticule, Process(GraticuleLines(), kFinestTolerance, false)});
    map.layers.push_back({LayerKind::Rivers, std::move(riverLines)});
    map.layers.push_back({LayerKind::National, std::move(national)});
    std::vector<LineLL> international = borders("-N1");
    if (extra)
        international = PatchBorders(std::move(international), *extra);
    map.layers.push_back({LayerKind::International, Process(std::move(international))});
    std::vector<Line> coast = Process(raw("-W", minArea(SmallestIslandMm(), "/1/1")));
    coast.insert(coast.end(), lakeShores.begin(), lakeShores.end());
    for (Line &shore : Process(lakeIslands))
        coast.push_back(std::move(shore));
    map.layers.push_back({LayerKind::Coastlines, std::move(coast)});
    map.layers.push_back({LayerKind::Frame, {m_frame}});
    if (extra) {
        map.places = Places(*extra);
        AddCounties(map, *extra);
        std::vector<LineLL> drawnWater = lakes;
        drawnWater.insert(drawnWater.end(), riverLakes.begin(), riverLakes.end());
        drawnWater.insert(drawnWater.end(), lakeIslands.begin(), lakeIslands.end());
        AddPhysical(map, extra->physical, drawnRivers, drawnWater);
    }
    // The feature list sets its check marks by position and counts on Coastlines and
    // Rivers coming first, so every map has both, if need be without lines (a state
    // without coast or lakes large enough to show).
    // County lines are drawn in the internal borders' layer.
    std::erase_if(map.layers, [&map](const CompiledLayer &layer) {
        // Empty layers are removed, except Rivers and Coastlines, and National when county lines
        // are drawn in it.
        return layer.lines.empty() && layer.kind != LayerKind::Rivers &&
               layer.kind != LayerKind::Coastlines &&
               !(layer.kind == LayerKind::National && !map.countyLines.empty());
    });
    return map;
}

} // namespace mapc
