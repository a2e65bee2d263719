// The map library's manifest: one line per map, tab-separated (format in
// tools/mapc/README.md).
#pragma once

#include <string>
#include <vector>

namespace mapc {

enum class ExtentKind {
    Box,   // a longitude/latitude box; the frame is the rectangle round its projection
    Globe, // the whole earth; the frame is the projected edge of the world
    Cap,   // a circle of angular radius round the projection centre; the frame is that circle
    Plane, // a rectangle of given half width and height (km) round the projection centre
};

// One line of the manifest: a map of the library and how it is compiled.
struct ManifestEntry {
    std::string region;     // two-letter region code
    std::string projection; // two-letter projection code
    std::string name;
    ExtentKind extent = ExtentKind::Box;
    double west = -180, east = 180, south = -90, north = 90; // Box
    double capRadius = 90;                                   // Cap, degrees
    double halfWidthKm = 0, halfHeightKm = 0;                // Plane
    std::string proj;                                        // PROJ definition
    char resolution = 'l';                                   // shoreline database resolution: c, l, i, h, f
    double graticule = 10;                                   // degrees between graticule lines
    std::string rivers; // river classes for the database ("1/2", "r", "a") or "-" for none
    // The map is about first-level subdivisions (states, provinces): it carries them as
    // fillable areas and opens with their borders shown.
    bool subdivisions = false;
    int line = 0; // line in the manifest, for messages

    std::string FileName() const;    // e.g. "WLMEWorld.mw0"
    std::string DisplayName() const; // e.g. "World - Mercator Projection"
    double CentralMeridian() const;  // +lon_0, 0 when absent
    double CentralLatitude() const;  // +lat_0, 0 when absent
};

// The text after "+name=" in a PROJ definition, up to the next space; empty when absent.
std::string ProjValue(const std::string &proj, const std::string &name);
// The number after "+name=" in a PROJ definition; fallback when absent or not a number.
double ProjNumber(const std::string &proj, const std::string &name, double fallback);

// The suffix the catalogue shows for a projection code; the code itself when unknown.
std::string ProjectionSuffix(const std::string &code);
bool IsRegionCode(const std::string &code);

// Reads and checks a manifest; throws std::runtime_error naming the file and line.
std::vector<ManifestEntry> ReadManifest(const std::string &path);
std::vector<ManifestEntry> ParseManifest(const std::string &text, const std::string &sourceName);

} // namespace mapc
