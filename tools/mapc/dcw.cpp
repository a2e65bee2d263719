/*
 * Reads the tables that go with the shoreline data and offers the geometry that maps built from
 * them rely on. Countries, states and cities come from text tables into one ExtraData. A grid of
 * segments answers which rings run near a point, and on it are built the neighbour pairs, the
 * shared borders and the sorting of lakes into river lakes. Outlines taken from the shoreline
 * source are written to a binary file and later read back filtered by region, so WriteOutlines and
 * ReadOutlines must keep the same layout field for field.
 */
#include "dcw.h"

#include "gshhg.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string_view>
#include <stdexcept>
#include <tuple>
#include <unordered_map>

namespace mapc {

namespace {

// Kilometres in one degree of latitude; a degree of longitude is this times the cosine of the
// latitude, which is how every distance and area below is reckoned.
constexpr double kKmPerDegree = 111.2;

std::string ReadText(const std::string &path)
{
    std::ifstream file(path);
    // A missing or unreadable table stops the build with its path rather than giving empty data.
    if (!file)
        throw std::runtime_error("cannot open " + path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // Empty lines are kept, so a line's index plus one is its number in the file for the error
    // messages.
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> Split(const std::string &line, char separator, std::size_t maxParts)
{
    std::vector<std::string> parts;
    std::size_t begin = 0;
    // Splits at the first maxParts - 1 separators only, so the last part keeps any further
    // separators: Split("EU FR Saint Pierre", ' ', 3) gives "EU", "FR" and "Saint Pierre". Text
    // with no separator gives one part.
    while (parts.size() + 1 < maxParts) {
        const std::size_t end = line.find(separator, begin);
        if (end == std::string::npos)
            break;
        parts.push_back(line.substr(begin, end - begin));
        begin = end + 1;
    }
    parts.push_back(line.substr(begin));
    return parts;
}

// Segments of lines in a uniform grid of cells `cell` degrees wide, for "what runs
// near this point?" in time independent of the number of lines.
class SegmentGrid {
public:
    explicit SegmentGrid(double cell) : m_cell(cell) {}

    void Add(const LineLL &line, int owner)
    {
        for (std::size_t i = 0; i + 1 < line.size(); ++i) {
            const LonLat a = line[i], b = line[i + 1];
            const long long x0 = Cell(std::min(a.lon, b.lon)), x1 = Cell(std::max(a.lon, b.lon));
            const long long y0 = Cell(std::min(a.lat, b.lat)), y1 = Cell(std::max(a.lat, b.lat));
            // Such a segment would fill more than 4096 cells; leaving it out means no border or
            // contact is found along it.
            if ((x1 - x0 + 1) * (y1 - y0 + 1) > 4096)
                continue; // a degenerate giant segment (a polygon closing across the map): no border
            const std::size_t id = m_segments.size();
            m_segments.push_back({a, b, owner});
            // A segment goes into every cell its box covers, so Near can meet the same segment in
            // several of the nine cells and call visit more than once for it; every caller here
            // collects into sets or flags, so repeats do no harm.
            for (long long x = x0; x <= x1; ++x)
                for (long long y = y0; y <= y1; ++y)
                    m_cells[Key(x, y)].push_back(id);
        }
    }

    // Calls `visit(owner, distanceKm)` for every segment with a cell next to `p`.
    template <typename Visit> void Near(LonLat p, Visit &&visit) const
    {
        const long long cx = Cell(p.lon), cy = Cell(p.lat);
        // Longitudes are scaled by the cosine of the point's latitude, giving an equirectangular
        // plane centred on the point.
        const double k = std::cos(p.lat * M_PI / 180);
        for (long long x = cx - 1; x <= cx + 1; ++x) {
            for (long long y = cy - 1; y <= cy + 1; ++y) {
                const auto it = m_cells.find(Key(x, y));
                if (it == m_cells.end())
                    continue;
                for (std::size_t id : it->second) {
                    const Segment &s = m_segments[id];
                    visit(s.owner, DistanceKm(p, s.a, s.b, k));
                }
            }
        }
    }

private:
    struct Segment {
        LonLat a, b;
        int owner;
    };
    long long Cell(double v) const { return static_cast<long long>(std::floor(v / m_cell)); }
    static std::uint64_t Key(long long x, long long y)
    {
        // The high 32 bits hold x and the low 32 bits hold y's low bits, so a cell index of -1
        // still makes its own key.
        return (static_cast<std::uint64_t>(x) << 32) ^ (static_cast<std::uint64_t>(y) & 0xffffffffu);
    }
    static double DistanceKm(LonLat p, LonLat a, LonLat b, double k)
    {
        const double ax = (a.lon - p.lon) * k, ay = a.lat - p.lat;
        const double bx = (b.lon - p.lon) * k, by = b.lat - p.lat;
        const double dx = bx - ax, dy = by - ay;
        const double len2 = dx * dx + dy * dy;
        // The projection of the origin, which is the query point p, onto the segment, clamped to
        // its ends; the hypotenuse is then the distance from p to the nearest point of the
        // segment, in degrees and then in km.
        const double t = len2 > 0 ? std::clamp(-(ax * dx + ay * dy) / len2, 0.0, 1.0) : 0.0;
        return std::hypot(ax + t * dx, ay + t * dy) * kKmPerDegree;
    }

    double m_cell;
    std::vector<Segment> m_segments;
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> m_cells;
};

// Area (km^2) and perimeter (km) of a ring on a local plane round its first point.
void AreaAndPerimeter(const LineLL &ring, double &area, double &perimeter)
{
    area = perimeter = 0;
    if (ring.size() < 3)
        return;
    // All points are measured in km from the first point, with longitude scaled at that point's
    // latitude.
    const double k = std::cos(ring.front().lat * M_PI / 180) * kKmPerDegree;
    auto x = [&](const LonLat &p) { return (p.lon - ring.front().lon) * k; };
    auto y = [&](const LonLat &p) { return (p.lat - ring.front().lat) * kKmPerDegree; };
    // The area uses the shoelace sum with the wrap-around edge from last to first; the perimeter
    // adds only consecutive pairs, so a ring stored closed (last point equal to the first) gets
    // its full length.
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const LonLat &a = ring[i], &b = ring[(i + 1) % ring.size()];
        area += x(a) * y(b) - x(b) * y(a);
        if (i + 1 < ring.size())
            perimeter += std::hypot(x(b) - x(a), y(b) - y(a));
    }
    area = std::abs(area) / 2;
}

} // namespace

double Number(const std::string &text, const std::string &where)
{
    std::size_t used = 0;
    double v = 0;
    try {
        v = std::stod(text, &used);
    } catch (const std::exception &) {
        used = 0;
    }
    // Rejects empty text, trailing characters and non-finite values: "12" gives 12, "12abc" stops
    // after 2 of 5 characters and throws, "" makes stod throw, and "inf" parses but is not finite.
    if (used == 0 || used != text.size() || !std::isfinite(v))
        throw std::runtime_error(where + ": \"" + text + "\" is not a number");
    return v;
}

bool ShorelineDatabaseHasSubdivisions(const std::string &code)
{
    // The shoreline database's level-2 borders cover the Americas and Australia.
    static const std::set<std::string> covered{"US", "CA", "MX", "BR", "AR", "AU"};
    // ReadExtraData keeps state codes only for countries outside this list.
    return covered.count(code) > 0;
}

std::vector<City> ParseCities(const std::string &text, const std::string &sourceName)
{
    std::vector<City> cities;
    int number = 0;
    for (const std::string &line : Lines(text)) {
        ++number;
        if (line.empty() || line[0] == '#')
            continue;
        const std::string where = sourceName + ":" + std::to_string(number);
        // Nine parts allowed, eight required: a line with a ninth tab-separated field leaves that
        // extra text in a ninth part and fails the size check, as does one with fewer than eight.
        const std::vector<std::string> f = Split(line, '\t', 9);
        if (f.size() != 8)
            throw std::runtime_error(where + ": a city needs 8 tab-separated fields");
        City city;
        city.name = f[1];
        city.country = f[2];
        city.feature = f[3];
        city.admin = f[4];
        city.population = static_cast<long long>(Number(f[5], where));
        // Field 6 is the longitude and field 7 the latitude, as the range check below shows.
        city.position = {Number(f[6], where), Number(f[7], where)};
        if (city.name.empty() || city.country.size() != 2 || city.population < 0 ||
            std::abs(city.position.lon) > 180 || std::abs(city.position.lat) > 90)
            throw std::runtime_error(where + ": the city is not a name, country, population and place");
        cities.push_back(std::move(city));
    }
    return cities;
}

ExtraData ReadExtraData(const std::string &dcwDir, const std::string &citiesPath)
{
    ExtraData data;
    data.dcwDir = dcwDir;
    const std::string countriesPath = dcwDir + "/dcw-countries.txt";
    int number = 0;
    // Each line is a continent, a two-letter country code and a name that may hold spaces.
    for (const std::string &line : Lines(ReadText(countriesPath))) {
        ++number;
        if (line.empty() || line[0] == '#')
            continue;
        const std::vector<std::string> f = Split(line, ' ', 3);
        if (f.size() != 3 || f[1].size() != 2)
            throw std::runtime_error(countriesPath + ":" + std::to_string(number) +
                                     ": expected a continent, a country code and a name");
        // The short names school atlases print; the outlines' formal names otherwise.
        static const std::map<std::string, std::string> kShort{
            {"Democratic People's Republic of Korea", "North Korea"},
            {"Republic of Korea", "South Korea"},
            {"Lao People's Democratic Republic", "Laos"},
            {"Russian Federation", "Russia"},
            {"Viet Nam", "Vietnam"},
            {"Holy See (Vatican City State)", "Vatican City"},
            {"Falkland Islands (Malvinas)", "Falkland Islands"},
        };
        const auto shortName = kShort.find(f[2]);
        // Each country keeps its formal name, which ExtractOutlines matches against the outline
        // names, beside the short name for labels.
        data.countries.push_back({f[0], f[1], f[2], shortName == kShort.end() ? f[2] : shortName->second});
    }
    const std::string statesPath = dcwDir + "/dcw-states.txt";
    number = 0;
    for (const std::string &line : Lines(ReadText(statesPath))) {
        ++number;
        if (line.empty() || line[0] == '#')
            continue;
        const std::vector<std::string> f = Split(line, ' ', 3);
        if (f.size() != 3 || f[0].size() != 2 || f[1].empty())
            throw std::runtime_error(statesPath + ":" + std::to_string(number) +
                                     ": expected a country code, a state code and a name");
        if (!ShorelineDatabaseHasSubdivisions(f[0]))
            data.subdivisions[f[0]].push_back(f[1]);
        // States are listed whatever their country; only the subdivisions map is limited to
        // countries the shoreline database does not cover.
        data.states.push_back({f[0], f[1], f[2], StateLabel(f[2])});
    }
    data.cities = CitiesToList(ParseCities(ReadText(citiesPath), citiesPath));
    return data;
}

std::string StateLabel(const std::string &name)
{
    // "Ivanovo Oblast (Ivanovskaya Oblast)": the outlines add the local name in brackets.
    const std::size_t open = name.find(" (");
    // A name without a closing bracket at its end is returned whole, so "Cordoba (Argentina" stays
    // as it is.
    return open != std::string::npos && name.back() == ')' ? name.substr(0, open) : name;
}

std::vector<std::pair<int, int>> TouchingOwners(const std::vector<std::pair<int, LineLL>> &polygons,
                                                double tolerance, const std::function<bool(LonLat)> &counts)
{
    // The cell is at least 0.02 degrees, so a tiny tolerance does not make the grid vast.
    SegmentGrid grid(std::max(tolerance, 0.02));
    for (const auto &[owner, ring] : polygons)
        grid.Add(ring, owner);
    const double toleranceKm = tolerance * kKmPerDegree;
    std::set<std::pair<int, int>> pairs;
    for (const auto &[owner, ring] : polygons) {
        std::set<int> before;
        bool beforeCounts = false;
        // Round the closed ring, so the stretch through its first vertex is seen too.
        for (std::size_t k = 0; k <= ring.size(); ++k) {
            const LonLat p = ring[k % ring.size()];
            std::set<int> near;
            const bool here = counts(p);
            if (here) {
                // Only vertices that counts() accepts look for neighbours, and only neighbours
                // within the tolerance and other than the ring's own owner are kept.
                grid.Near(p, [&, self = owner](int other, double km) {
                    if (other != self && km <= toleranceKm)
                        near.insert(other);
                });
            }
            // A pair is recorded only where two consecutive accepted vertices are both near the
            // same neighbour, so a ring that meets another at a single vertex, a corner, is not
            // counted as touching.
            if (beforeCounts)
                for (int other : near)
                    if (before.count(other))
                        pairs.insert({std::min(owner, other), std::max(owner, other)});
            before = std::move(near);
            beforeCounts = here;
        }
    }
    // Pairs are stored smaller owner first, each once, and come out in sorted order.
    return {pairs.begin(), pairs.end()};
}

std::vector<LineLL> SharedBorders(const std::vector<std::pair<int, LineLL>> &polygons, double tolerance)
{
    SegmentGrid grid(std::max(tolerance, 0.02));
    for (const auto &[owner, ring] : polygons)
        grid.Add(ring, owner);
    const double toleranceKm = tolerance * kKmPerDegree;
    std::vector<LineLL> borders;
    for (const auto &[owner, ring] : polygons) {
        // A vertex is kept for the border with every neighbour of a higher number,
        // so each border is drawn from one side only.
        std::vector<char> keep(ring.size(), 0);
        for (std::size_t i = 0; i < ring.size(); ++i) {
            grid.Near(ring[i], [&, self = owner](int other, double km) {
                // Only neighbours with a higher owner number mark a vertex, so of two rings
                // sharing a border only the lower-numbered one yields it; the run does not record
                // which neighbour it runs beside.
                if (other > self && km <= toleranceKm)
                    keep[i] = 1;
            });
        }
        LineLL run;
        auto flush = [&] {
            if (run.size() >= 2)
                borders.push_back(run);
            run.clear();
        };
        // Start after a vertex that is not kept, so a run round the ring's start stays whole.
        const std::size_t n = ring.size();
        std::size_t start = 0;
        // For a ring whose vertices 8, 9, 0 and 1 are kept, starting at 0 would split that border
        // in two; starting after a vertex that is not kept makes it one run.
        while (start < n && keep[start])
            ++start;
        if (start == n) {
            borders.push_back(ring); // an enclave: its whole outline is a border
            continue;
        }
        // A run ends at each vertex not kept, and a run of one vertex is dropped by flush.
        for (std::size_t k = 1; k <= n; ++k) {
            const std::size_t i = (start + k) % n;
            if (keep[i])
                run.push_back(ring[i]);
            else
                flush();
        }
        flush();
    }
    return borders;
}

LakeSplit SplitRiverLakes(std::vector<LineLL> lakes, const std::vector<LineLL> &rivers, double maxMeanWidthKm,
                          double touchKm)
{
    LakeSplit split;
    // The cell is the touch distance in degrees, at least 0.02; rivers are densified to half a
    // cell so no stretch of shore is stepped over.
    const double cell = std::max(touchKm / kKmPerDegree, 0.02);
    SegmentGrid grid(cell);
    for (std::size_t i = 0; i < lakes.size(); ++i)
        grid.Add(lakes[i], static_cast<int>(i));
    // Contacts: runs of river vertices near the shore, so a river that ends at the lake
    // counts once and one that passes through counts twice (in and out).
    std::vector<int> contacts(lakes.size(), 0);
    for (LineLL river : rivers) {
        Densify(river, cell / 2);
        std::set<int> before;
        for (const LonLat &p : river) {
            std::set<int> now;
            grid.Near(p, [&](int lake, double km) {
                if (km <= touchKm)
                    now.insert(lake);
            });
            // A lake counts a contact only when the river comes near it after a point that was not
            // near it, so a run of nearby points counts once.
            for (int lake : now)
                if (!before.count(lake))
                    ++contacts[static_cast<std::size_t>(lake)];
            before = std::move(now);
        }
    }
    for (std::size_t i = 0; i < lakes.size(); ++i) {
        double area = 0, perimeter = 0;
        AreaAndPerimeter(lakes[i], area, perimeter);
        // Twice the area over the perimeter is a mean width: a closed ring round a 10 km by 1 km
        // rectangle gives 2 * 10 / 22, about 0.91 km. A lake goes to river lakes only if it is
        // narrower than maxMeanWidthKm and met by rivers at least twice.
        const bool narrow = perimeter > 0 && 2 * area / perimeter < maxMeanWidthKm;
        (narrow && contacts[i] >= 2 ? split.riverLakes : split.lakes).push_back(std::move(lakes[i]));
    }
    return split;
}

namespace {

// The outlines give some longitudes from 0 to 360 and some from -180 to 180: make
// each ring continuous, starting between -180 and 180.
void Normalise(LineLL &ring)
{
    UnwrapLongitudes(ring);
    // Shifts the whole unwrapped ring by a multiple of 360 so its first point lies in [-180, 180):
    // a first longitude of 190 gives shift 360 and -170, one of 180 gives -180, and one of -180
    // stays.
    const double shift = 360 * std::floor((ring.front().lon + 180) / 360);
    for (LonLat &p : ring)
        p.lon -= shift;
}

// Tells ReadOutlines that a file has this layout; the last character differs for any other layout.
constexpr char kOutlineMagic[8] = {'m', 'a', 'p', 'c', 'D', 'C', 'W', '3'};

// Whether a ring's box may show in the region, as the map compiler asks it of
// every ring it uses (longitudes compared modulo 360).
bool RingMeets(const char *data, std::uint32_t points, const Region &region)
{
    double west = 1e9, east = -1e9, south = 1e9, north = -1e9;
    for (std::uint32_t i = 0; i < points; ++i) {
        LonLat p;
        // Points are copied out with memcpy, as the mapped bytes need not be aligned for a LonLat.
        std::memcpy(&p, data + std::size_t(i) * sizeof(LonLat), sizeof p);
        west = std::min(west, p.lon), east = std::max(east, p.lon);
        south = std::min(south, p.lat), north = std::max(north, p.lat);
    }
    if (north < region.south || south > region.north)
        return false;
    // A region 360 degrees wide or more takes every ring whose latitudes meet it.
    if (region.east - region.west >= 360)
        return true;
    // The box is tried shifted by -360, 0 and +360: a region from 170 to 190 meets a ring spanning
    // -175 to -170 at k = 1, as 185 to 190.
    for (int k = -1; k <= 1; ++k)
        if (east + 360 * k >= region.west && west + 360 * k <= region.east)
            return true;
    return false;
}

} // namespace

LineLL SimplifyDegrees(const LineLL &line, double tolerance)
{
    Line plane;
    plane.reserve(line.size());
    for (const LonLat &p : line)
        plane.push_back({p.lon, p.lat});
    LineLL out;
    // Longitude and latitude are taken as x and y of a plane, so the tolerance is in degrees in
    // both directions, whatever the latitude.
    for (const Point &p : Simplify(plane, tolerance))
        out.push_back({p.x, p.y});
    return out;
}

std::vector<Outline> ExtractOutlines(Gshhg &source, const ExtraData &data)
{
    std::vector<std::pair<std::string, bool>> codes;
    // What the outlines call each piece, to its area's code and country.
    std::map<std::string, std::pair<std::string, std::string>> named;
    std::map<std::string, std::string> countryName;
    for (const DcwCountry &c : data.countries) {
        codes.emplace_back(c.code, false);
        named[c.name] = {c.code, c.code};
        countryName[c.code] = c.name;
    }
    for (const DcwState &s : data.states) {
        codes.emplace_back(s.country + "." + s.code, true);
        // State outlines are named with their country in brackets; the formal country name is
        // used, as the outlines give it.
        named[s.name + " (" + countryName[s.country] + ")"] = {s.country + "-" + s.code, s.country};
    }
    std::vector<Outline> outlines;
    // Countries and subdivisions never share a call: a piece's name does not tell
    // which of the two it is.
    for (const bool subdivision : {false, true}) {
        std::vector<std::string> list;
        for (const auto &[code, isSubdivision] : codes)
            if (isSubdivision == subdivision)
                list.push_back(code);
        for (Gshhg::NamedPiece &piece : source.ExtractOutlines(data.dcwDir, list)) {
            if (piece.line.size() < 3)
                continue;
            // Longitudes are made continuous before simplifying, so a ring crossing 180 does not
            // jump from one end of the plane to the other.
            Normalise(piece.line);
            LineLL ring = SimplifyDegrees(piece.line, 0.003);
            if (ring.size() < 3)
                continue;
            Outline outline;
            outline.name = std::move(piece.name);
            outline.subdivision = subdivision;
            outline.ring = std::move(ring);
            // A piece named with the "-Ph " prefix is a hole; the code is looked up with those
            // four characters removed. A piece with no known name keeps an empty code and country.
            outline.hole = outline.name.rfind("-Ph ", 0) == 0;
            const auto code = named.find(outline.hole ? outline.name.substr(4) : outline.name);
            if (code != named.end())
                std::tie(outline.code, outline.country) = code->second;
            outlines.push_back(std::move(outline));
        }
    }
    return outlines;
}

void WriteOutlines(const std::vector<Outline> &outlines, const std::string &path)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(kOutlineMagic, sizeof kOutlineMagic);
    // Numbers and points are written in the machine's own byte order and layout of LonLat, so the
    // file is read back only where it was made.
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char *>(&v), sizeof v); };
    u32(static_cast<std::uint32_t>(outlines.size()));
    auto str = [&](const std::string &s) {
        u32(static_cast<std::uint32_t>(s.size()));
        out.write(s.data(), static_cast<std::streamsize>(s.size()));
    };
    for (const Outline &o : outlines) {
        str(o.name);
        str(o.code);
        str(o.country);
        // Bit 1 marks a subdivision and bit 2 a hole, as ReadOutlines decodes them.
        u32((o.subdivision ? 1 : 0) | (o.hole ? 2 : 0));
        u32(static_cast<std::uint32_t>(o.ring.size()));
        out.write(reinterpret_cast<const char *>(o.ring.data()),
                  static_cast<std::streamsize>(o.ring.size() * sizeof(LonLat)));
    }
    if (!out.flush())
        throw std::runtime_error("cannot write the outlines to " + path);
}

std::vector<Outline> ReadOutlines(const std::string &path, const Region *region)
{
    // Written by this build a moment ago; still, nothing is trusted beyond its bytes.
    // Mapped, not read: the rings a map does not need are never copied.
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot open " + path);
    const std::size_t size = static_cast<std::size_t>(file.size());
    const uchar *mapped = size > 0 ? file.map(0, file.size()) : nullptr;
    if (!mapped && size > 0)
        throw std::runtime_error("cannot read " + path);
    const char *bytes = reinterpret_cast<const char *>(mapped);
    std::size_t at = 0;
    auto need = [&](std::size_t n) {
        // Each read is checked against the bytes left before the offset moves, so the offset never
        // passes the end of the file; since it is at most size, the subtraction cannot wrap.
        if (size - at < n)
            throw std::runtime_error("the outline file " + path + " is cut short");
    };
    auto u32 = [&] {
        need(4);
        std::uint32_t v;
        std::memcpy(&v, bytes + at, 4);
        at += 4;
        return v;
    };
    need(sizeof kOutlineMagic);
    if (std::memcmp(bytes, kOutlineMagic, sizeof kOutlineMagic) != 0)
        throw std::runtime_error(path + " is not an outline file");
    at = sizeof kOutlineMagic;
    const std::uint32_t count = u32();
    std::vector<Outline> outlines;
    auto str = [&] {
        const std::uint32_t n = u32();
        need(n);
        // The view points into the mapped file; it is copied into the outline with assign before
        // the file closes on return.
        const std::string_view view(bytes + at, n);
        at += n;
        return view;
    };
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string_view name = str(), code = str(), country = str();
        const std::uint32_t flags = u32();
        const std::uint32_t points = u32();
        need(std::size_t(points) * sizeof(LonLat));
        const char *data = bytes + at;
        // The offset moves past the points before the region test, so a skipped ring still leaves
        // the next record aligned.
        at += std::size_t(points) * sizeof(LonLat);
        if (region && !RingMeets(data, points, *region))
            continue;
        Outline &o = outlines.emplace_back();
        o.name.assign(name);
        o.code.assign(code);
        o.country.assign(country);
        o.subdivision = (flags & 1) != 0;
        o.hole = (flags & 2) != 0;
        o.ring.resize(points);
        std::memcpy(o.ring.data(), data, std::size_t(points) * sizeof(LonLat));
    }
    return outlines;
}

} // namespace mapc
