/*
 * Turns the manifest, a tab-separated text with one map per line, into ManifestEntry values. Blank
 * lines and lines whose first non-blank character is '#' are skipped. Each field is checked, and
 * the first bad one throws runtime_error with the text "source:line: reason". Helpers split and
 * trim fields and read numbers strictly with from_chars. ProjValue and ProjNumber pull
 * "+name=value" settings out of an entry's projection string, which is where an entry's central
 * meridian and latitude come from.
 */
#include "manifest.h"

#include <array>
#include <charconv>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace mapc {

namespace {

// ProjectionSuffix returns an unknown code unchanged, and ParseManifest relies on that to reject
// it, so each accepted projection code needs an entry here.
const std::array<std::pair<const char *, const char *>, 9> kSuffixes{{
    {"ME", " - Mercator Projection"},
    {"AZ", " - Azimuthal Projection"},
    {"CO", " - Conic Projection"},
    {"RO", " - Robinson Projection"},
    {"HA", " - Hammer Projection"},
    {"VP", " - Vertical Perspective"},
    {"ER", " - Equirectangular Projection"},
    {"ED", " - Equidistant Projection"},
    {"EA", " - Equal-Area Projection"},
}};

const std::array<const char *, 10> kRegions{"WL", "NA", "US", "CA", "SA", "EU", "AF", "AS", "AU", "AR"};

// std::getline drops an empty last field, so one is added back when the text ends with the
// separator. "1/2/" then gives three parts and fails a count of two. Empty text gives no parts at
// all.
std::vector<std::string> Split(const std::string &text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream stream(text);
    while (std::getline(stream, part, separator))
        parts.push_back(part);
    if (!text.empty() && text.back() == separator)
        parts.emplace_back();
    return parts;
}

std::string Trim(const std::string &s)
{
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    // The length runs from the first to the last non-blank character: for " ab\r" that is first 1,
    // last 2, length 2, giving "ab".
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

double Number(const std::string &text, const std::string &what, const std::string &where)
{
    double value = 0;
    const char *end = text.data() + text.size();
    // The whole text must be consumed. "12x", "" and "+5" are all rejected, because from_chars
    // takes no leading '+' or blanks.
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end)
        throw std::runtime_error(where + ": " + what + " \"" + text + "\" is not a number");
    return value;
}

std::vector<double> Numbers(const std::string &text, std::size_t count, const std::string &what,
                            const std::string &where)
{
    const std::vector<std::string> parts = Split(text, '/');
    if (parts.size() != count)
        throw std::runtime_error(where + ": " + what + " \"" + text + "\" needs " + std::to_string(count) +
                                 " numbers separated by /");
    std::vector<double> values;
    for (const std::string &p : parts)
        values.push_back(Number(p, what, where));
    return values;
}

// River classes as the shoreline database takes them: -, a, r, i or numbers like 1/2.
bool IsRiverSelection(const std::string &rivers)
{
    if (rivers == "-" || rivers == "auto" || rivers == "a" || rivers == "r" || rivers == "i")
        return true;
    // Accepts digit runs separated by single slashes: "1/2" and "10" pass, while "1/", "/1" and
    // "1//2" fail, because a slash is only allowed right after a digit and the text must end on a
    // digit.
    bool afterDigit = false;
    for (const char c : rivers) {
        if (c >= '0' && c <= '9')
            afterDigit = true;
        else if (c == '/' && afterDigit)
            afterDigit = false;
        else
            return false;
    }
    return afterDigit;
}

} // namespace

std::string ProjValue(const std::string &proj, const std::string &name)
{
    const std::string key = "+" + name + "=";
    // A match counts only at the start of the string or right after a space, so a longer name
    // ending in the same text is not taken for this one.
    for (std::size_t at = proj.find(key); at != std::string::npos; at = proj.find(key, at + 1)) {
        if (at != 0 && proj[at - 1] != ' ')
            continue;
        const std::size_t begin = at + key.size();
        // With no later space, find returns npos and substr stops at the end of the string, so the
        // last setting's value runs to the end.
        return proj.substr(begin, proj.find(' ', begin) - begin);
    }
    return {};
}

double ProjNumber(const std::string &proj, const std::string &name, double fallback)
{
    const std::string value = ProjValue(proj, name);
    const char *begin = value.data();
    // A leading '+' is skipped by hand because from_chars would reject it, so "+10" reads as 10.
    // Only a leading number is required, so "10x" gives 10. An empty or missing value gives
    // `fallback`.
    if (!value.empty() && *begin == '+')
        ++begin;
    double number = 0;
    const auto [end, error] = std::from_chars(begin, value.data() + value.size(), number);
    return error == std::errc() && end != begin ? number : fallback;
}

std::string ProjectionSuffix(const std::string &code)
{
    for (const auto &[c, suffix] : kSuffixes)
        if (code == c)
            return suffix;
    return code;
}

bool IsRegionCode(const std::string &code)
{
    for (const char *r : kRegions)
        if (code == r)
            return true;
    return false;
}

std::string ManifestEntry::FileName() const
{
    // For region "EU", projection "ME" and name "Europe" this gives "EUMEEurope.mw0". The name
    // check below keeps path characters out of it.
    return region + projection + name + ".mw0";
}
std::string ManifestEntry::DisplayName() const
{
    return name + ProjectionSuffix(projection);
}
double ManifestEntry::CentralMeridian() const
{
    return ProjNumber(proj, "lon_0", 0);
}
double ManifestEntry::CentralLatitude() const
{
    return ProjNumber(proj, "lat_0", 0);
}

std::vector<ManifestEntry> ParseManifest(const std::string &text, const std::string &sourceName)
{
    std::vector<ManifestEntry> maps;
    std::set<std::string> displayNames;
    std::istringstream stream(text);
    std::string raw;
    int lineNumber = 0;
    while (std::getline(stream, raw)) {
        ++lineNumber;
        const std::string where = sourceName + ":" + std::to_string(lineNumber);
        if (Trim(raw).empty() || Trim(raw)[0] == '#')
            continue;
        std::vector<std::string> fields;
        // Blank fields are dropped, so repeated tabs act as one separator. A field left empty
        // therefore shifts the fields after it rather than leaving a gap.
        for (const std::string &f : Split(raw, '\t'))
            if (!Trim(f).empty())
                fields.push_back(Trim(f));
        if (fields.size() != 8 && fields.size() != 9)
            throw std::runtime_error(where + ": expected 8 tab-separated fields (9 with a subject), found " +
                                     std::to_string(fields.size()));
        ManifestEntry map;
        map.line = lineNumber;
        map.region = fields[0];
        map.projection = fields[1];
        map.name = fields[2];
        if (!IsRegionCode(map.region))
            throw std::runtime_error(where + ": unknown region code \"" + map.region + "\"");
        if (ProjectionSuffix(map.projection) == map.projection)
            throw std::runtime_error(where + ": unknown projection code \"" + map.projection + "\"");
        if (map.name.find_first_of("/\\:*?\"<>|") != std::string::npos)
            throw std::runtime_error(where + ": map name \"" + map.name + "\" cannot be part of a file name");

        const std::string &extent = fields[3];
        // The extent is "globe", "cap:R" (R in degrees), "plane:W/H" (half sizes in km) or a box
        // "west/east/south/north" such as "-10/40/35/72".
        if (extent == "globe") {
            map.extent = ExtentKind::Globe;
        } else if (extent.rfind("cap:", 0) == 0) {
            map.extent = ExtentKind::Cap;
            map.capRadius = Number(extent.substr(4), "cap radius", where);
            if (map.capRadius <= 0 || map.capRadius > 90)
                throw std::runtime_error(where + ": cap radius must lie in (0, 90] degrees");
        } else if (extent.rfind("plane:", 0) == 0) {
            map.extent = ExtentKind::Plane;
            const auto v = Numbers(extent.substr(6), 2, "plane extent", where);
            map.halfWidthKm = v[0];
            map.halfHeightKm = v[1];
            if (v[0] <= 0 || v[1] <= 0)
                throw std::runtime_error(where + ": plane extent must be positive");
        } else {
            const auto v = Numbers(extent, 4, "extent", where);
            map.extent = ExtentKind::Box;
            map.west = v[0], map.east = v[1], map.south = v[2], map.north = v[3];
            // The test is written as a negation, so a NaN that from_chars accepted also fails it.
            // West must be below east, so a box cannot be written across the ±180 seam with east
            // less than west.
            if (!(map.west < map.east && map.east - map.west <= 360 && map.south < map.north &&
                  map.south >= -90 && map.north <= 90))
                throw std::runtime_error(where + ": extent \"" + extent + "\" is not west/east/south/north");
        }
        map.proj = fields[4];
        if (map.proj.rfind("+proj=", 0) != 0)
            throw std::runtime_error(where + ": projection \"" + map.proj + "\" must start with +proj=");
        if (fields[5].size() != 1 || std::string("clihf").find(fields[5][0]) == std::string::npos)
            throw std::runtime_error(where + ": resolution must be one of c, l, i, h, f");
        map.resolution = fields[5][0];
        map.graticule = Number(fields[6], "graticule spacing", where);
        if (map.graticule <= 0 || map.graticule > 90)
            throw std::runtime_error(where + ": graticule spacing must lie in (0, 90] degrees");
        map.rivers = fields[7];
        if (!IsRiverSelection(map.rivers))
            throw std::runtime_error(where + ": rivers \"" + map.rivers +
                                     "\" must be auto, -, a, r, i or classes like 1/2");
        // A ninth field may only be "subdivisions", which sets the flag. Any other word is an
        // error rather than being ignored.
        if (fields.size() == 9) {
            if (fields[8] != "subdivisions")
                throw std::runtime_error(where + ": the subject \"" + fields[8] +
                                         "\" is not \"subdivisions\" (the only one known)");
            map.subdivisions = true;
        }
        // Uniqueness is checked on the display name, which is the name plus the projection suffix.
        // Two regions with the same name and projection are rejected even though their file names
        // differ.
        if (!displayNames.insert(map.DisplayName()).second)
            throw std::runtime_error(where + ": display name \"" + map.DisplayName() + "\" is used twice");
        maps.push_back(std::move(map));
    }
    return maps;
}

std::vector<ManifestEntry> ReadManifest(const std::string &path)
{
    // The path becomes the source name in every error message ParseManifest raises.
    std::ifstream file(path);
    if (!file)
        throw std::runtime_error("cannot open the manifest " + path);
    std::ostringstream text;
    text << file.rdbuf();
    return ParseManifest(text.str(), path);
}

} // namespace mapc
