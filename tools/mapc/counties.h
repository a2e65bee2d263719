// The counties of the US state maps: the Census Bureau's county table
// (data/counties.tsv, derived by derive-counties.sh), its county lines clipped
// to the state's outline from the country outlines, and the counties as areas.
#pragma once

#include "geometry.h"

#include <map>
#include <string>
#include <vector>

namespace mapc {

struct UsState {
    std::string fips;   // "48"
    std::string postal; // "TX"
    std::string name;   // "Texas"; a map of region US with this name is the state's map
    std::string capital;
    LonLat capitalPosition;
};

struct County {
    std::string fips;  // five digits, "48201"
    std::string state; // postal code
    std::string name;  // as the source names it ("Harris")
    std::vector<LineLL> rings;
};

// Reads data/us-states.tsv; throws std::runtime_error naming the file and line.
std::vector<UsState> ParseUsStates(const std::string &text, const std::string &sourceName);
// The counties of one state (postal code) from the county table's text; the other
// states' lines are skipped unread. Throws std::runtime_error naming the file and line.
std::vector<County> ParseCounties(const std::string &text, const std::string &sourceName,
                                  const std::string &state);
std::vector<County> ReadCounties(const std::string &path, const std::string &state);

struct ExtraData;
// Reads the states into `extra` and notes the county table for the state maps.
void ReadUsStates(ExtraData &extra, const std::string &statesPath, const std::string &countiesPath);

// The state a map shows: a map of region "US" named as the state is.
const UsState *StateOfMap(const std::vector<UsState> &states, const std::string &region,
                          const std::string &name);

// A county as a fillable area: its rings clipped to the state's outline.
struct CountyArea {
    std::string fips, name;
    std::vector<LineLL> rings;
    std::vector<std::string> touches; // FIPS codes of the counties sharing a border with it
};

struct CountyLayer {
    std::vector<LineLL> lines; // county lines inside the state, meeting its outline
    std::vector<CountyArea> areas;
};

// The lines between two counties of the state, clipped to `outline` (the state's
// rings from the country outlines, even-odd): nothing of them within `nearKm` of
// the outline except the point where a line meets it, so county lines never double
// the state's own border or coast. Lines that ended at the table's outline are
// carried on to the outline's, so none stops short of it.
CountyLayer BuildCountyLayer(const std::vector<County> &counties, const std::vector<LineLL> &outline,
                             double nearKm);

// Distance in km from `p` to the nearest segment of `lines` (local plane).
double DistanceKm(LonLat p, const std::vector<LineLL> &lines);

// Where a county's name fits best: the point of its rings farthest from their edges
// (on a coarse grid over the county).
LonLat LabelPoint(const std::vector<LineLL> &rings);

} // namespace mapc
