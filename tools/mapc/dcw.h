// The data beside the shoreline database: the Digital Chart of the World's
// country and first-level outlines (as packaged for GMT) and the city table.
#pragma once

#include "counties.h"
#include "geometry.h"
#include "physical.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace mapc {

struct DcwCountry {
    std::string continent, code;
    std::string name;  // as the outlines name it
    std::string label; // as a school atlas prints it ("Russia" for "Russian Federation")
};

struct City {
    std::string name, country, feature; // feature: GeoNames code, PPLC for a capital
    std::string admin;                  // GeoNames' first-order division code ("KY", "09")
    long long population = 0;
    LonLat position;
};

struct DcwState {
    std::string country, code; // "US", "TX"
    std::string name;          // as the outlines name it: "Ontario (Ontario)"
    std::string label;         // without the name in the other language: "Ontario"
};

// One ring of the country outlines: a country's ("France") or a subdivision's
// ("Anhui (China)"), longitudes continuous and starting between -180 and 180.
// The outlines mark the holes of a country ("-Ph South Africa", round Lesotho).
struct Outline {
    std::string name;
    bool subdivision = false;
    LineLL ring;
    std::string code;    // the area's code: "ZA", "US-TX"; empty when the name is unknown
    std::string country; // ISO 3166-1 alpha-2
    bool hole = false;
};

struct ExtraData {
    std::string dcwDir; // the folder holding dcw-gmt.nc
    std::vector<DcwCountry> countries;
    // Country code to its subdivision codes, for the countries whose internal borders
    // come from the outlines (the shoreline database has none for them).
    std::map<std::string, std::vector<std::string>> subdivisions;
    // Every first-level subdivision the outlines have (the fillable states and provinces).
    std::vector<DcwState> states;
    // The US states with their capitals and the county table (counties.h); empty, the
    // state maps have no counties.
    std::vector<UsState> usStates;
    std::string countiesPath;
    std::vector<City> cities;
    // The named seas, rivers, mountains and the rest (physical.h); empty, the maps name none.
    std::vector<PhysicalFeature> physical;
    // Every country's rings and the rings of the subdivisions above.
    std::vector<Outline> outlines;
};

// The label of a subdivision's name: "Ontario" for "Ontario (Ontario)".
std::string StateLabel(const std::string &name);

class Gshhg;
// Reads the outlines of every country and of every subdivision in `data` through GMT,
// simplified to 0.003 degree (about 300 m, a few hundredths of a millimetre on the
// largest-scale maps of the library).
std::vector<Outline> ExtractOutlines(Gshhg &source, const ExtraData &data);
// The outlines as one file, so that each map's compiler reads them in a moment
// instead of asking GMT again; raise std::runtime_error on any failure.
void WriteOutlines(const std::vector<Outline> &outlines, const std::string &path);
struct Region;
// With `region`, only the rings that may show there (by their box, longitudes modulo
// 360): each map's compiler then copies a few of the file's megabytes, not all.
std::vector<Outline> ReadOutlines(const std::string &path, const Region *region = nullptr);

// Douglas-Peucker in degrees.
LineLL SimplifyDegrees(const LineLL &line, double tolerance);

// Countries the shoreline database has internal borders for; their outlines'
// subdivisions are not used (the two would draw every border twice).
bool ShorelineDatabaseHasSubdivisions(const std::string &countryCode);

// Reads dcw-countries.txt and dcw-states.txt from `dcwDir` and the city table;
// throws std::runtime_error naming the file and line of anything malformed.
ExtraData ReadExtraData(const std::string &dcwDir, const std::string &citiesPath);
std::vector<City> ParseCities(const std::string &text, const std::string &sourceName);
// The places a gazetteer lists (cities.cpp; the rules in docs/map-library.md): populated
// places and capitals, not sections of a city, historical, abandoned or destroyed places,
// nor a figure that cannot be the place's own (one shared with a place close by, or a
// place in its division's seat's town counting more people than the seat).
std::vector<City> CitiesToList(std::vector<City> cities);

// A number field of a committed data table; anything else is an error naming `where`.
double Number(const std::string &text, const std::string &where);

// Where two of the polygons (each tagged by its owner) run along each other: every
// shared stretch once, as lines. Vertices within `tolerance` degrees of another
// owner's outline count as shared; outlines along the sea or a foreign border are not.
std::vector<LineLL> SharedBorders(const std::vector<std::pair<int, LineLL>> &polygons, double tolerance);

// Which of the polygons (each tagged by its owner) share a border: a pair of owners
// touches where two consecutive vertices of one lie within `tolerance` degrees of the
// other's outline and `counts` holds for both (a border off the map does not count).
// Meeting at a corner only (four states at one point) is not touching. Each pair once,
// the smaller owner first.
std::vector<std::pair<int, int>> TouchingOwners(const std::vector<std::pair<int, LineLL>> &polygons,
                                                double tolerance, const std::function<bool(LonLat)> &counts);

// Splits lakes into those a river runs through (narrow on average, at least two
// river contacts within `touchKm` of the shore) and the others.
struct LakeSplit {
    std::vector<LineLL> lakes, riverLakes;
};
LakeSplit SplitRiverLakes(std::vector<LineLL> lakes, const std::vector<LineLL> &rivers, double maxMeanWidthKm,
                          double touchKm);

} // namespace mapc
