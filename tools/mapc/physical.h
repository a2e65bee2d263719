// The physical world on the maps: seas, rivers, lakes, mountains, deserts,
// islands and the rest, from the project's table (data/physical.tsv). The
// table is checked against the shoreline database when the library is built;
// each map's gazetteer carries the features its frame and scale show.
#pragma once

#include "geometry.h"

#include <map>
#include <string>
#include <vector>

namespace mapc {

struct PhysicalFeature {
    std::string kind; // "sea", "river", "peak" ... (PhysicalKinds())
    std::string name;
    int rank = 1;   // 1 on world maps, 2 from continents down, 3 on countries and regions
    int height = 0; // metres, peaks only
    LineLL points;  // a label point; a river from source to mouth, a range from end to end
    int line = 0;   // in the table, for messages
};

// The kinds the table knows, in the order the check report lists them.
const std::vector<std::string> &PhysicalKinds();
bool IsWaterKind(const std::string &kind);

// Reads the table; a bad line throws with the file and line.
std::vector<PhysicalFeature> ReadPhysicalTable(const std::string &path);

// What the checks found, per kind: how many features, how many passed untouched.
struct PhysicalCheckReport {
    std::map<std::string, int> features, unmodified;
    std::vector<std::string> failures; // one line each: kind, name, what is wrong
    std::vector<std::string> moved;    // river points moved onto the nearest river
    std::string Text() const;
};

// Checks every feature against the shoreline database at high resolution: seas,
// gulfs, bays and straits in water, a lake in a lake of its rank's size (never at
// sea), everything on land on land, an island on an island of its own (no
// continent, no other island's), a river's points within 2 km of a river of the
// database (else moved onto the nearest one within 40 km, and listed; farther is a
// failure). Moved river points are written back into `features`.
PhysicalCheckReport CheckPhysicalFeatures(std::vector<PhysicalFeature> &features);

// Writes the table (after river points were moved) in its own format.
void WritePhysicalTable(const std::vector<PhysicalFeature> &features, const std::string &path);

// The smallest lake (square kilometres) of each rank: a lake of rank 1 shows on world maps.
double SmallestLakeKm2(int rank);

} // namespace mapc
