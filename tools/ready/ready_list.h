#pragma once
// The ready worksheets of the start page's shelf: what each one asks and of
// which map. Data only; make_ready.cpp makes them from the map library the
// way a teacher would, and tests/tools/ready_worksheets_test.cpp checks every
// answer against the maps' gazetteers. A new worksheet is one more entry.
#include <vector>

namespace kartavel::ready {

enum class Ask {
    Countries,         // places: ISO codes; a number in each country, list "Kenya"
    Capitals,          // places: ISO codes; a number on each capital, list "Nairobi (Kenya)"
    States,            // places: subdivision names of `country`; a number in each, list "Ohio"
    StatesAndCapitals, // places: "State|Capital"; a number in each state, list "Ohio: Columbus"
    Cities,   // places: "City|State" of `country`'s gazetteer; a number on each, list "Mérida (Yucatán)"
    ColourIn, // fills: areas coloured as the key says; list: the names the key covers
    Features, // places: physical features of the map's gazetteer ("Nile"); a number on each, list "Nile"
};

// Areas coloured in on a colour-in: the fill's palette name, the key's text,
// and the area codes ("FR"; for subdivisions "US-TX").
struct Fill {
    const char *fill;
    const char *keyText;
    std::vector<const char *> areas;
};

struct ReadyWorksheet {
    const char *file;    // in the Ready folder, without extension; also the sort key
    const char *subject; // the shelf's group
    const char *title;
    const char *instructions;
    const char *map; // library file name without ".mw0", e.g. "AFMEAfrica"
    Ask ask;
    std::vector<const char *> places;
    const char *country = nullptr; // States, StatesAndCapitals, Cities
    bool wordBank = true;
    std::vector<Fill> fills = {}; // ColourIn
    const char *keyTitle = nullptr;
    const char *listNames = nullptr;       // ColourIn: the list's lines, '|' between
    std::vector<const char *> traces = {}; // Features: rivers whose course the key shows
};

const std::vector<ReadyWorksheet> &ReadyWorksheets();

} // namespace kartavel::ready
