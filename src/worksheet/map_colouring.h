#pragma once
// Colouring a map so that no two neighbours share a colour: the graph part of
// "Colour All Countries", without canvas or worksheet.
#include <chrono>
#include <vector>

namespace kartavel {

struct MapColouring {
    std::vector<int> colour; // per area, 0 to colours - 1
    int clashes = 0;         // neighbouring pairs that share a colour (0 when it worked out)
    bool exact = true;       // false when the search gave up and the fallback coloured
};

// Colours the areas of `neighbours` (for each area the indexes of the areas
// it touches; one-sided or repeated entries are fine, self-loops ignored)
// with `colours` colours. Tries DSATUR with backtracking, which finds a
// colouring with five colours for any map of countries. The search stops
// after `budget` steps (0: a budget that grows with the number of areas, so
// that a map colours alike on every machine) or after `timeLimit`, whichever
// comes first (an adjacency that is not a plane map may have no such
// colouring); it then falls back to the greedy order with the fewest
// clashes, so it always ends quickly. Among free colours the least used is
// taken, so the colours spread evenly.
inline constexpr std::chrono::milliseconds kColouringTimeLimit{2000};
MapColouring ColourMap(const std::vector<std::vector<int>> &neighbours, int colours = 5, long budget = 0,
                       std::chrono::milliseconds timeLimit = kColouringTimeLimit);

} // namespace kartavel
