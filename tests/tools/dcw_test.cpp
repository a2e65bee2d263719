// Shared borders of neighbouring outlines, river-lakes, and the city table.
#include <gtest/gtest.h>

#include "dcw.h"

#include <cmath>

using namespace mapc;

namespace {

LineLL Ring(std::initializer_list<LonLat> points)
{
    LineLL ring(points);
    ring.push_back(ring.front());
    return ring;
}

double Length(const LineLL &line)
{
    double length = 0;
    for (std::size_t i = 1; i < line.size(); ++i)
        length += std::hypot(line[i].lon - line[i - 1].lon, line[i].lat - line[i - 1].lat);
    return length;
}

} // namespace

TEST(SharedBorders, EachSharedStretchOnceAndNoCoast)
{
    // Two provinces side by side along lon 1 (their vertices a little apart, as real
    // outlines are), a third touching neither; the outer edges are coast or foreign border.
    const std::vector<std::pair<int, LineLL>> polygons{
        {0, Ring({{0, 0}, {1, 0}, {1.0002, 0.5}, {1, 1}, {0, 1}})},
        {1, Ring({{1.0001, 1}, {0.9999, 0.5}, {1.0001, 0}, {2, 0}, {2, 1}})},
        {2, Ring({{5, 5}, {6, 5}, {6, 6}, {5, 6}})},
    };
    const std::vector<LineLL> borders = SharedBorders(polygons, 0.005);
    ASSERT_EQ(borders.size(), 1u);
    EXPECT_NEAR(Length(borders[0]), 1, 0.01);
    for (const LonLat &p : borders[0])
        EXPECT_NEAR(p.lon, 1, 0.001);
    // An enclave's whole outline is a border.
    const std::vector<std::pair<int, LineLL>> enclave{
        {0, Ring({{0, 0}, {3, 0}, {3, 3}, {0, 3}})},
        {0, Ring({{1, 1}, {1, 2}, {2, 2}, {2, 1}})}, // the hole's outline, same owner
        {1, Ring({{1, 1}, {2, 1}, {2, 2}, {1, 2}})},
    };
    double total = 0;
    for (const LineLL &line : SharedBorders(enclave, 0.005))
        total += Length(line);
    EXPECT_NEAR(total, 4, 0.01);
}

TEST(SplitRiverLakes, NarrowLakesARiverRunsThroughGoWithTheRiver)
{
    // Near the equator a degree is about 111 km.
    const LineLL reservoir = Ring({{0, 0}, {1, 0}, {1, 0.05}, {0, 0.05}}); // 111 km by 5.5 km
    const LineLL wide = Ring({{3, 0}, {4, 0}, {4, 1}, {3, 1}});            // 111 km by 111 km
    const LineLL pond = Ring({{6, 0}, {7, 0}, {7, 0.05}, {6, 0.05}});      // narrow, a river ends in it
    const std::vector<LineLL> rivers{
        {{-1, 0.02}, {0, 0.02}},  // into the reservoir
        {{1, 0.02}, {2, 0.02}},   // out of it
        {{2.5, 0.5}, {3, 0.5}},   // into the wide lake
        {{4, 0.5}, {5, 0.5}},     // out of it
        {{5.5, 0.02}, {6, 0.02}}, // into the pond, nothing out
    };
    const LakeSplit split = SplitRiverLakes({reservoir, wide, pond}, rivers, 10, 1);
    ASSERT_EQ(split.riverLakes.size(), 1u);
    EXPECT_DOUBLE_EQ(split.riverLakes[0][0].lon, 0);
    ASSERT_EQ(split.lakes.size(), 2u);
    // A river passing straight through counts as in and out.
    const LakeSplit through = SplitRiverLakes({reservoir}, {{{-1, 0.025}, {2, 0.025}}}, 10, 1);
    EXPECT_EQ(through.riverLakes.size(), 1u);
}

TEST(CityTable, ReadsTheTableAndRefusesDamage)
{
    const std::vector<City> cities =
        ParseCities("# comment\n3435910\tBuenos Aires\tAR\tPPLC\t13076300\t-58.37723\t-34.61315\n", "t");
    ASSERT_EQ(cities.size(), 1u);
    EXPECT_EQ(cities[0].name, "Buenos Aires");
    EXPECT_EQ(cities[0].feature, "PPLC");
    EXPECT_EQ(cities[0].population, 13076300);
    EXPECT_DOUBLE_EQ(cities[0].position.lat, -34.61315);
    for (const char *bad :
         {"1\tX\tAR\tPPL\t5\t1\n", "1\tX\tARG\tPPL\t5\t1\t2\n", "1\tX\tAR\tPPL\tmany\t1\t2\n",
          "1\tX\tAR\tPPL\t5\t190\t2\n", "1\t\tAR\tPPL\t5\t1\t2\n"})
        EXPECT_THROW(ParseCities(bad, "t"), std::runtime_error) << bad;
}
