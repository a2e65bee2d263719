// Colouring areas so that no two neighbours share a colour: plane maps of
// every shape get five colours without a clash; an adjacency that no five
// colours can serve still ends, with as few clashes as it can.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <set>

#include "worksheet/map_colouring.h"

using namespace kartavel;

namespace {

using Adjacency = std::vector<std::vector<int>>;

// Neighbouring pairs alike, each pair once however the adjacency lists it.
int CountClashes(const Adjacency &g, const std::vector<int> &colour)
{
    std::set<std::pair<int, int>> pairs;
    for (size_t v = 0; v < g.size(); ++v)
        for (int w : g[v])
            if (colour[v] == colour[size_t(w)] && size_t(w) != v)
                pairs.insert({std::min(int(v), w), std::max(int(v), w)});
    return int(pairs.size());
}

void Link(Adjacency &g, int a, int b)
{
    g[size_t(a)].push_back(b); // one side only: the colouring must not rely on both
}

// A plane triangulation grown by putting each new area inside a random
// triangle of the ones before (every area touches the three around it).
Adjacency Triangulation(int n, unsigned seed)
{
    Adjacency g(static_cast<size_t>(n));
    std::mt19937 rng(seed);
    std::vector<std::array<int, 3>> faces = {{0, 1, 2}};
    Link(g, 0, 1), Link(g, 1, 2), Link(g, 2, 0);
    for (int v = 3; v < n; ++v) {
        const size_t f = rng() % faces.size();
        const auto [a, b, c] = faces[f];
        Link(g, v, a), Link(g, v, b), Link(g, v, c);
        faces[f] = {a, b, v};
        faces.push_back({b, c, v});
        faces.push_back({a, c, v});
    }
    return g;
}

// A grid of squares where diagonal neighbours touch too (four meet at each corner).
Adjacency KingsGrid(int w, int h)
{
    Adjacency g(static_cast<size_t>(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (auto [dx, dy] : {std::pair{1, 0}, {0, 1}, {1, 1}, {-1, 1}})
                if (x + dx >= 0 && x + dx < w && y + dy < h)
                    Link(g, y * w + x, (y + dy) * w + x + dx);
    return g;
}

} // namespace

TEST(MapColouringTest, PlaneMapsTakeFiveColoursWithoutAClash)
{
    struct Case {
        const char *name;
        Adjacency g;
        int colours;
    };
    Adjacency wheel(8); // a hub ringed by seven areas: four colours at least
    for (int i = 1; i <= 7; ++i)
        Link(wheel, 0, i), Link(wheel, i, i % 7 + 1);
    Adjacency islands(6); // areas that touch nothing
    const std::vector<Case> cases = {
        {"triangulation 300", Triangulation(300, 1), 5},
        {"triangulation 3000", Triangulation(3000, 7), 5},
        {"four-coloured triangulation", Triangulation(400, 3), 4},
        {"four corners everywhere", KingsGrid(30, 20), 5},
        {"odd wheel", wheel, 4},
        {"islands", islands, 5},
        {"nothing", {}, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const MapColouring m = ColourMap(c.g, c.colours);
        ASSERT_EQ(m.colour.size(), c.g.size());
        EXPECT_TRUE(m.exact);
        EXPECT_EQ(m.clashes, 0);
        EXPECT_EQ(CountClashes(c.g, m.colour), 0);
        for (int col : m.colour)
            EXPECT_TRUE(col >= 0 && col < c.colours) << col;
    }
    // The colours spread: on a big map every one of the five is used, none
    // for most of it.
    const MapColouring big = ColourMap(Triangulation(1000, 11), 5);
    std::vector<int> used(5, 0);
    for (int c : big.colour)
        ++used[size_t(c)];
    for (int u : used)
        EXPECT_TRUE(u > 100 && u < 400) << u;
}

TEST(MapColouringTest, AnAdjacencyNoFiveColoursServeEndsWithFewClashes)
{
    // Six areas all touching each other cannot be a plane map, yet the data
    // could claim it; inside a big plane map the search must give up in time
    // and colour the rest properly.
    Adjacency g = Triangulation(500, 5);
    const int base = int(g.size());
    g.resize(g.size() + 6);
    for (int i = 0; i < 6; ++i) {
        for (int j = i + 1; j < 6; ++j)
            Link(g, base + i, base + j);
        Link(g, base + i, i * 37); // tied into the map
    }
    const MapColouring m = ColourMap(g, 5);
    EXPECT_FALSE(m.exact);
    EXPECT_GE(m.clashes, 1);
    EXPECT_LE(m.clashes, 3) << "only the impossible part clashes";
    EXPECT_EQ(CountClashes(g, m.colour), m.clashes);

    // A bare six-clique: exactly one pair must share.
    Adjacency k6(6);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < i; ++j)
            Link(k6, i, j);
    const MapColouring c = ColourMap(k6, 5);
    EXPECT_EQ(c.clashes, 1);
    std::set<int> distinct(c.colour.begin(), c.colour.end());
    EXPECT_EQ(distinct.size(), 5u);
}

TEST(MapColouringTest, BadIndexesAndSelfLoopsAreIgnored)
{
    Adjacency g = {{0, 1, 7, -3}, {0}, {1, 1}};
    const MapColouring m = ColourMap(g, 2);
    EXPECT_EQ(m.clashes, 0);
    EXPECT_NE(m.colour[0], m.colour[1]);
    EXPECT_NE(m.colour[1], m.colour[2]);
}

// The search went one call deeper per area: a map of 100,000 areas ran out
// of stack (after picking each area by a scan of all of them). And 2,000
// areas that all touch (no plane map, but the data could claim it) end with
// a colouring that serves them as well as five colours can.
TEST(MapColouringTest, HugeAndDenseAdjacenciesEnd)
{
    const Adjacency huge = Triangulation(100000, 17);
    // Time enough on any machine: what is tested is depth, not speed.
    const MapColouring m = ColourMap(huge, 5, 0, std::chrono::minutes(5));
    ASSERT_EQ(m.colour.size(), huge.size());
    EXPECT_TRUE(m.exact);
    EXPECT_EQ(CountClashes(huge, m.colour), 0);

    Adjacency all(2000);
    for (int i = 0; i < 2000; ++i)
        for (int j = 0; j < i; ++j)
            Link(all, i, j);
    const MapColouring dense = ColourMap(all, 5);
    EXPECT_FALSE(dense.exact);
    EXPECT_EQ(CountClashes(all, dense.colour), dense.clashes);
    // Five equal shares of 400 areas: 5 x (400 x 399 / 2) pairs at the least.
    std::vector<int> used(5, 0);
    for (int c : dense.colour)
        ++used[size_t(c)];
    EXPECT_EQ(used, std::vector<int>(5, 400));
    EXPECT_EQ(dense.clashes, 5 * 400 * 399 / 2);
}
