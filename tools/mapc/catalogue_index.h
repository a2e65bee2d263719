// The catalogue's index: for each map, the countries and states it shows, so
// that the catalogue's search finds "Ohio" on the Midwest map. Written as
// "catalogue.tsv" beside the maps.
#pragma once

#include "dcw.h"
#include "manifest.h"

#include <string>
#include <vector>

namespace mapc {

class Gshhg;

struct ShownPlace {
    std::string name;
    LineLL ring; // coarse: the index needs no detail
};

// The rings of every country and of the first-level divisions (states, provinces)
// the outlines have, simplified to about 5 km.
std::vector<ShownPlace> IndexPlaces(Gshhg &source, const ExtraData &data);

// The places a map shows in good part: at least half of the place, or enough of
// it to cover a twentieth of the frame. In the outlines' order.
std::vector<std::string> PlacesShown(const ManifestEntry &mapEntry, const std::vector<ShownPlace> &places);

// The physical features a map shows: those its scale names (by rank) whose point lies
// in the frame; a river or range when at least a third of its line does.
std::vector<std::string> FeaturesShown(const ManifestEntry &mapEntry,
                                       const std::vector<PhysicalFeature> &features);

// Writes the index of `maps` to `path` (through a temporary file): the places
// each map shows, then the physical features; throws std::runtime_error when it
// cannot.
void WriteCatalogueIndex(const std::vector<ManifestEntry> &maps, const std::vector<ShownPlace> &places,
                         const std::string &path, const std::vector<PhysicalFeature> &features = {});

} // namespace mapc
