// The county table and the county lines of the US state maps.
#include <gtest/gtest.h>

#include "counties.h"

#include <cmath>
#include <stdexcept>
#include <string>

using namespace mapc;

namespace {

// A square "state" one degree a side round (0.5, 40.5), split into four counties at
// lon 0.5 and lat 40.5 (on the table's four-decimal grid), and a county of another
// state east of it that the table lists with its own state and is never read.
const char *kTable = "# fips\tstate\tname\trings\n"
                     "01001\tAA\tSouth West\t0.0000,40.0000 0.5000,40.0000 0.5000,40.5000 0.0000,40.5000\n"
                     "01002\tAA\tSouth East\t0.5000,40.0000 1.0000,40.0000 1.0000,40.5000 0.5000,40.5000\n"
                     "01003\tAA\tNorth West\t0.0000,40.5000 0.5000,40.5000 0.5000,41.0000 0.0000,41.0000\n"
                     "01004\tAA\tNorth East\t0.5000,40.5000 1.0000,40.5000 1.0000,41.0000 0.5000,41.0000\n"
                     "02001\tBB\tBeyond\t1.0000,40.0000 2.0000,40.0000 2.0000,41.0000 1.0000,41.0000\n";

LineLL Square(double west, double east, double south, double north)
{
    return {{west, south}, {east, south}, {east, north}, {west, north}, {west, south}};
}

double LengthKm(const LineLL &line)
{
    double km = 0;
    for (std::size_t i = 1; i < line.size(); ++i)
        km += DistanceKm(line[i], {{line[i - 1], line[i - 1]}});
    return km;
}

} // namespace

TEST(CountyTable, ReadsOneStateAndRefusesDamageWithTheLine)
{
    const std::vector<County> counties = ParseCounties(kTable, "t.tsv", "AA");
    ASSERT_EQ(counties.size(), 4u);
    EXPECT_EQ(counties[3].fips, "01004");
    EXPECT_EQ(counties[3].name, "North East");
    ASSERT_EQ(counties[3].rings.size(), 1u);
    EXPECT_EQ(counties[3].rings[0].size(), 4u);
    EXPECT_EQ(ParseCounties(kTable, "t.tsv", "BB").size(), 1u);
    EXPECT_TRUE(ParseCounties(kTable, "t.tsv", "CC").empty());
    // An independent city named as a county is told apart from it; one named alone is not.
    const std::vector<County> named = ParseCounties("51159\tVA\tRichmond\t0,0 1,0 1,1\n"
                                                    "51760\tVA\tRichmond\t2,0 3,0 3,1\n"
                                                    "51610\tVA\tFalls Church\t4,0 5,0 5,1\n",
                                                    "t.tsv", "VA");
    ASSERT_EQ(named.size(), 3u);
    EXPECT_EQ(named[0].name, "Richmond");
    EXPECT_EQ(named[1].name, "Richmond (city)");
    EXPECT_EQ(named[2].name, "Falls Church");

    const struct {
        const char *text, *message;
    } kDamaged[] = {
        {"01001\tAA\tX\t0,0 1,0\n", "t.tsv:1: a ring has fewer than three points"},
        {"01001\tAA\tX\t0,0 1,0 1;1\n", "t.tsv:1: \"1;1\" is not a longitude,latitude pair"},
        {"01001\tAA\tX\t0,0 1,0 1,x\n", "t.tsv:1: \"x\" is not a number"},
        {"01001\tAA\tX\t0,0 1,0 1,91\n", "t.tsv:1: a point is not on the globe"},
        {"#\n01001\tAA\t\t0,0 1,0 1,1\n", "t.tsv:2: a county needs its FIPS code, state, name and rings"},
        {"1001\tAA\tX\t0,0 1,0 1,1\n", "t.tsv:1: a county begins with its five-digit FIPS code"},
    };
    for (const auto &c : kDamaged) {
        try {
            ParseCounties(c.text, "t.tsv", "AA");
            ADD_FAILURE() << c.text;
        } catch (const std::runtime_error &e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(CountyTable, StatesAndTheMapsThatShowThem)
{
    const std::vector<UsState> states = ParseUsStates(
        "# c\n48\tTX\tTexas\tAustin\t-97.74306\t30.26715\n53\tWA\tWashington\tOlympia\t-122.9\t47.0\n",
        "s.tsv");
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0].capital, "Austin");
    EXPECT_DOUBLE_EQ(states[0].capitalPosition.lat, 30.26715);
    ASSERT_TRUE(StateOfMap(states, "US", "Washington"));
    EXPECT_EQ(StateOfMap(states, "US", "Washington")->postal, "WA");
    EXPECT_FALSE(StateOfMap(states, "NA", "Texas")); // a map of another region named so is not the state
    EXPECT_FALSE(StateOfMap(states, "US", "Northeast"));
    EXPECT_THROW(ParseUsStates("48\tTX\tTexas\tAustin\t-97.7\n", "s.tsv"), std::runtime_error);
    EXPECT_THROW(ParseUsStates("48\tTX\tTexas\tAustin\t-197.7\t30\n", "s.tsv"), std::runtime_error);
}

TEST(CountyLines, MeetTheStateOutlineWithoutRunningAlongIt)
{
    const std::vector<County> counties = ParseCounties(kTable, "t.tsv", "AA");
    const double nearKm = 1.0;
    // The state outline as the other data has it: the west edge 2 km further out than the
    // table's, the east edge 2 km further in, so lines must be carried on and cut back.
    const double k = 2 / (111.2 * std::cos(40.5 * M_PI / 180));
    const std::vector<LineLL> outline{Square(0 - k, 1 - k, 40, 41)};
    const CountyLayer layer = BuildCountyLayer(counties, outline, nearKm);

    // The two county lines cross at the middle: four pieces from the crossing to the outline.
    ASSERT_EQ(layer.lines.size(), 4u);
    int meeting = 0;
    for (const LineLL &line : layer.lines) {
        for (const LonLat &end : {line.front(), line.back()}) {
            const double d = DistanceKm(end, outline);
            if (d < 1e-6)
                ++meeting;
            else
                EXPECT_NEAR(end.lon, 0.5, 1e-9) << "an end is the crossing or on the outline";
        }
        // Away from its ends, no point comes near the outline.
        LineLL dense = line;
        for (std::size_t i = 0; i + 1 < line.size(); ++i)
            for (int s = 1; s < 50; ++s)
                dense.push_back({line[i].lon + (line[i + 1].lon - line[i].lon) * s / 50,
                                 line[i].lat + (line[i + 1].lat - line[i].lat) * s / 50});
        for (const LonLat &p : dense) {
            const double fromEnds = std::min(DistanceKm(p, {{line.front(), line.front()}}),
                                             DistanceKm(p, {{line.back(), line.back()}}));
            if (fromEnds > 2 * nearKm) {
                EXPECT_GT(DistanceKm(p, outline), nearKm * 0.99);
            }
        }
    }
    EXPECT_EQ(meeting, 4) << "every piece reaches the outline";
    // West piece carried on by 2 km, east piece cut back by 2 km: both end on the outline.
    double west = 0, east = 0;
    for (const LineLL &line : layer.lines) {
        for (const LonLat &p : line) {
            west = std::min(west, p.lon - 0.5);
            east = std::max(east, p.lon - 0.5);
        }
    }
    EXPECT_NEAR(west, -0.5 - k, 1e-6);
    EXPECT_NEAR(east, 0.5 - k, 1e-6);

    // Touches: shared edges only; the corner at the middle makes no neighbours.
    ASSERT_EQ(layer.areas.size(), 4u);
    EXPECT_EQ(layer.areas[0].touches, (std::vector<std::string>{"01002", "01003"}));
    EXPECT_EQ(layer.areas[3].touches, (std::vector<std::string>{"01002", "01003"}));
}

TEST(CountyLines, AStretchAlongTheOutlineIsLeftOut)
{
    const std::vector<County> counties = ParseCounties(kTable, "t.tsv", "AA");
    // The other data's state ends just north of the line at 40.5 (a coast there): the
    // east-west county line runs along the coast, inside by less than the margin, and
    // must not double it; the north-south line ends on the coast.
    const double nearKm = 1.0;
    const std::vector<LineLL> outline{Square(-0.1, 1.1, 39.96, 40.5 + 0.5 / 111.2)};
    const CountyLayer layer = BuildCountyLayer(counties, outline, nearKm);
    ASSERT_EQ(layer.lines.size(), 1u);
    const LineLL &line = layer.lines[0];
    EXPECT_NEAR(line.front().lon, 0.5, 1e-9);
    EXPECT_NEAR(std::max(line.front().lat, line.back().lat), 40.5 + 0.5 / 111.2, 1e-6);
    EXPECT_NEAR(std::min(line.front().lat, line.back().lat), 39.96, 1e-6);
    EXPECT_NEAR(LengthKm(line), (40.5 + 0.5 / 111.2 - 39.96) * 111.2, 0.1);
}

TEST(CountyLines, LabelStandsWhereTheCountyIsWidest)
{
    // A square with a long thin arm: the label belongs in the square, not on the arm
    // nor in the middle of the box round both.
    const std::vector<LineLL> rings{{{0, 0}, {3, 0}, {3, 0.2}, {1, 0.2}, {1, 1}, {0, 1}}};
    const LonLat p = LabelPoint(rings);
    EXPECT_NEAR(p.lon, 0.5, 0.1);
    EXPECT_NEAR(p.lat, 0.5, 0.1);
}
