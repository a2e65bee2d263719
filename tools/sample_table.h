// What a sample worksheet is made of: the map, the header's texts, the places
// marked and how the worksheet view shows them (the table is in make_samples.cpp).
#pragma once

#include <vector>

namespace kartavel::samples {

struct Place {
    const char *name;
    double lon, lat;
};

enum class Marks { AutoNumbers, TextLabels, None };

// Countries coloured in on a colour-in sample: their area codes, the fill's
// palette name and the text of its row in the key.
struct FillGroup {
    const char *fill;
    const char *keyText;
    std::vector<const char *> areas;
};

struct Sample {
    const char *file; // in the Samples folder, without extension
    const char *region, *projection, *map;
    const char *title;
    const char *instructions;
    const char *quotation;
    Marks marks;
    bool placeNamesList;  // the numbered list below the map
    int listShows;        // 0 names, 1 numbers, 2 both (worksheet view)
    bool showTextLabels;  // in the worksheet view
    bool showAutoNumbers; // in the worksheet view
    std::vector<Place> places;
    // A colour-in sample: the fills (shown only on the answer key) and the
    // key's title.
    std::vector<FillGroup> fills = {};
    const char *keyTitle = nullptr;
};

} // namespace kartavel::samples
