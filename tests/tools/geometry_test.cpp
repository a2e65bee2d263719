/*
 * Tests the planar and spherical line helpers used to build maps. It joins border pieces and drops
 * their duplicates, unwraps, densifies and cuts lines at a longitude seam or where a predicate
 * fails, matches Destination with AngularDistance, clips lines to a convex region and simplifies
 * them within a tolerance. Two local helpers give measures that do not go through the code under
 * test: a point-to-segment distance and the largest single-coordinate step. Several cases run
 * UnwrapLongitudes before Densify, the order the seam test says the compiler uses.
 */
#include <gtest/gtest.h>

#include "geometry.h"

#include <algorithm>
#include <cmath>

using namespace mapc;

namespace {

// Projects p onto segment ab with t clamped to [0, 1], so the nearest point stays on the segment.
// A zero-length segment measures from a. Example: p (5,5), a (0,0), b (10,0) gives t 0.5 and
// distance 5.
double DistanceToSegment(Point p, Point a, Point b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0;
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Returns the largest change in longitude or in latitude alone between neighbouring points, not
// the diagonal length. A line of fewer than two points gives 0.
double MaxStep(const LineLL &line)
{
    double step = 0;
    for (std::size_t i = 1; i < line.size(); ++i)
        step = std::max(
            {step, std::abs(line[i].lon - line[i - 1].lon), std::abs(line[i].lat - line[i - 1].lat)});
    return step;
}

} // namespace

TEST(MapGeometry, JoinPiecesFollowsSharedEndsInAnyDirection)
{
    // A line cut into three database pieces, one of them reversed and one repeated point.
    std::vector<LineLL> pieces{
        {{2, 0}, {3, 0}},
        {{0, 0}, {1, 0}, {1, 0}},
        {{2, 0}, {1.5, 0.5}, {1, 0}},
        {{5, 5}, {5, 5}},                 // no distinct points
        {{7, 7}, {8, 8}, {7, 8}, {7, 7}}, // a closed ring stays alone
    };
    // The repeated point collapses, the pure duplicate piece vanishes and the ring stays apart.
    // The other three join to 0, 1, 1.5, 2, 3: five points, two lines in all.
    std::vector<LineLL> joined = JoinPieces(pieces);
    ASSERT_EQ(joined.size(), 2u);
    const LineLL &line = joined[0].size() == 5 ? joined[0] : joined[1];
    ASSERT_EQ(line.size(), 5u);
    // The join may come out in either direction, so the ends are read both ways.
    const bool forward = line.front().lon == 0;
    const LonLat first = forward ? line.front() : line.back();
    const LonLat last = forward ? line.back() : line.front();
    EXPECT_EQ(first.lon, 0);
    EXPECT_EQ(last.lon, 3);
}

TEST(MapGeometry, BordersTracedTwiceJoinOnceAndNeverThereAndBack)
{
    // A straight border as the database returns it: every piece twice, the twin
    // reversed, and one piece overlapping its neighbour by a step.
    const LineLL a{{-104.05, 41}, {-104.05, 42}}, b{{-104.05, 42}, {-104.05, 43}, {-104.05, 44}},
        c{{-104.05, 43}, {-104.05, 44}, {-104.05, 45}};
    auto reversed = [](LineLL l) {
        std::reverse(l.begin(), l.end());
        return l;
    };
    // Each piece appears with its twin. b is repeated as is, a and c with one copy reversed, and c
    // overlaps b on the stretch 43 to 44.
    const std::vector<LineLL> pieces{a, reversed(a), b, b, reversed(c), c};
    // Joined as they come, a piece meets its twin first and folds back onto itself.
    for (const LineLL &line : JoinPieces(pieces)) {
        ASSERT_GE(line.size(), 2u);
        // A point equal to the one two before it means the line went A, B, A: there and back along
        // one segment.
        for (std::size_t i = 2; i < line.size(); ++i)
            EXPECT_FALSE(line[i].lon == line[i - 2].lon && line[i].lat == line[i - 2].lat)
                << "the line turns back on itself at point " << i;
    }
    // Each segment once: one line from 41 to 45 degrees north.
    const std::vector<LineLL> once = JoinPieces(DropRepeatedSegments(pieces));
    // With every segment kept once, 41 to 42, 42 to 43, 43 to 44 and 44 to 45 join into one
    // five-point line.
    ASSERT_EQ(once.size(), 1u);
    ASSERT_EQ(once[0].size(), 5u);
    EXPECT_EQ(std::min(once[0].front().lat, once[0].back().lat), 41);
    EXPECT_EQ(std::max(once[0].front().lat, once[0].back().lat), 45);
    // A twin cut at other points along the same straight stretch: not joined back onto
    // the line, and left out as a copy.
    const std::vector<LineLL> cutElsewhere{{{-104.05, 41}, {-104.05, 45}},
                                           {{-104.05, 45}, {-104.05, 43.5}, {-104.05, 41}}};
    // The twin shares only its end points with the first line and has an extra vertex at 43.5. The
    // assertion message is shown if the two were joined into one line.
    const std::vector<LineLL> joined = JoinPieces(cutElsewhere);
    ASSERT_EQ(joined.size(), 2u) << "joined onto its twin";
    // One of the two lines lies along the other and is dropped. The one left spans 41 to 45, four
    // degrees.
    const std::vector<LineLL> single = DropCoveredLines(joined);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(std::abs(single[0].front().lat - single[0].back().lat), 4);
    // A line only partly along another stays.
    EXPECT_EQ(DropCoveredLines({{{0, 0}, {0, 2}}, {{0, 1}, {0, 3}}}).size(), 2u);
    // A piece whose middle was drawn already is split round it.
    const std::vector<LineLL> split =
        DropRepeatedSegments({{{0, 1}, {0, 2}}, {{0, 0}, {0, 1}, {0, 2}, {0, 3}}});
    // The first piece keeps 1 to 2. The second loses that stretch and splits into 0 to 1 and 2 to
    // 3, giving three pieces, the last starting at latitude 2.
    ASSERT_EQ(split.size(), 3u);
    EXPECT_EQ(split[1].size(), 2u);
    EXPECT_EQ(split[2].front().lat, 2);
}

TEST(MapGeometry, CutAtSeamSplitsOnlyRealCrossings)
{
    struct Case {
        const char *what;
        LineLL line;
        double centre;
        std::size_t pieces;
    };
    const Case cases[] = {
        {"crossing 180 east to west", {{170, 10}, {-170, 20}}, 0, 2},
        {"crossing 180 west to east", {{-175, -5}, {175, 5}}, 0, 2},
        {"centred on 180: no seam there", {{170, 10}, {-170, 20}}, 180, 1},
        {"crossing the seam of a map centred on 150", {{-40, 0}, {-20, 0}}, 150, 2},
        {"far from the seam", {{-10, 0}, {10, 0}}, 0, 1},
    };
    for (const Case &c : cases) {
        LineLL line = c.line;
        // Unwrapping turns -170 into 190, so densifying fills the 20-degree step across 180
        // instead of the 340 degrees the other way.
        UnwrapLongitudes(line); // as the compiler does before densifying
        Densify(line, 0.25);
        const std::vector<LineLL> out = CutAtSeam({line}, c.centre);
        EXPECT_EQ(out.size(), c.pieces) << c.what;
        for (const LineLL &piece : out) {
            // A step of a degree or more in a piece would mean a segment still spans the seam;
            // densified steps are 0.25.
            for (std::size_t i = 1; i < piece.size(); ++i)
                EXPECT_LT(std::abs(piece[i].lon - piece[i - 1].lon), 1.0) << c.what;
            for (const LonLat &p : piece)
                EXPECT_LT(std::abs(std::remainder(p.lon - c.centre, 360.0)), 180.0) << c.what;
        }
    }
    // The cut lies on the seam at the interpolated latitude.
    LineLL crossing{{170, 10}, {-170, 20}};
    const std::vector<LineLL> out = CutAtSeam({crossing}, 0);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_NEAR(out[0].back().lon, 180, 1e-6);
    // Unwrapped, the segment runs from 170 to 190, so 180 falls halfway and latitude halfway
    // between 10 and 20 is 15.
    EXPECT_NEAR(out[0].back().lat, 15, 1e-9);
    EXPECT_NEAR(out[1].front().lon, -180, 1e-6);
    EXPECT_NEAR(out[1].front().lat, 15, 1e-9);
}

TEST(MapGeometry, UnwrapAndDensifyKeepStepsShort)
{
    LineLL line{{179.5, 0}, {-179.5, 0}, {-175, 10}};
    UnwrapLongitudes(line);
    // -179.5 becomes 180.5, so the first step is one degree east, not 359 degrees west.
    EXPECT_DOUBLE_EQ(line[1].lon, 180.5);
    Densify(line, 0.25);
    // Each step is at most 0.25, allowing rounding, and the last point keeps its latitude.
    EXPECT_LE(MaxStep(line), 0.25 + 1e-12);
    EXPECT_DOUBLE_EQ(line.back().lat, 10);
}

TEST(MapGeometry, CutWhereEndsLinesOnTheHorizon)
{
    const LonLat centre{0, 0};
    LineLL line{{60, 0}, {120, 0}, {60, 10}};
    Densify(line, 0.25);
    // The predicate keeps the hemisphere within 90 degrees of the centre. The line runs out to 120
    // and back, so it leaves and re-enters: two pieces, each cut exactly on the horizon.
    const std::vector<LineLL> out =
        CutWhere({line}, [&](LonLat p) { return AngularDistance(centre, p) <= 90; });
    ASSERT_EQ(out.size(), 2u);
    EXPECT_NEAR(AngularDistance(centre, out[0].back()), 90, 1e-9);
    EXPECT_NEAR(AngularDistance(centre, out[1].front()), 90, 1e-9);
    for (const LineLL &piece : out)
        for (const LonLat &p : piece)
            EXPECT_LE(AngularDistance(centre, p), 90);
}

TEST(MapGeometry, DestinationAndDistanceAgree)
{
    const LonLat centres[] = {{0, 0}, {-90, 0}, {10, 52}, {0, 90}, {0, -90}, {150, -30}};
    // The centres include both poles and a point on the antimeridian side. Every bearing and
    // distance must come back as the same angular distance.
    for (const LonLat c : centres) {
        for (double bearing = 0; bearing < 360; bearing += 45) {
            for (double d : {1.0, 35.0, 90.0}) {
                const LonLat p = Destination(c, bearing, d);
                EXPECT_NEAR(AngularDistance(c, p), d, 1e-9)
                    << c.lon << "," << c.lat << " bearing " << bearing;
            }
        }
    }
    // From a pole the bearings fan out over different meridians.
    EXPECT_NE(std::remainder(Destination({0, 90}, 0, 35).lon - Destination({0, 90}, 90, 35).lon, 360.0), 0);
}

TEST(MapGeometry, ClipToConvexKeepsWhatLiesInside)
{
    const Line square{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    struct Case {
        const char *what;
        Line line;
        std::size_t pieces;
    };
    const Case cases[] = {
        {"inside", {{1, 1}, {9, 9}}, 1},
        {"crossing", {{-5, 5}, {15, 5}}, 1},
        {"leaving and coming back", {{5, 5}, {5, 15}, {6, 15}, {6, 5}}, 2},
        {"outside", {{-5, -5}, {-1, 20}}, 0},
        {"through two corners", {{-1, -1}, {11, 11}}, 1},
    };
    // The region only checks the results. ClipToConvex itself takes the square as a line.
    const ConvexRegion region(square);
    for (const Case &c : cases) {
        const std::vector<Line> out = ClipToConvex({c.line}, square);
        EXPECT_EQ(out.size(), c.pieces) << c.what;
        for (const Line &piece : out)
            for (const Point &p : piece)
                EXPECT_TRUE(region.Contains(p, 1e-9)) << c.what << " " << p.x << "," << p.y;
    }
    const std::vector<Line> crossing = ClipToConvex({{{-5, 5}, {15, 5}}}, square);
    // The horizontal line is cut exactly where it meets the sides x = 0 and x = 10.
    EXPECT_NEAR(crossing[0].front().x, 0, 1e-12);
    EXPECT_NEAR(crossing[0].back().x, 10, 1e-12);
}

TEST(MapGeometry, ConvexRegionAgreesWithTheSlowTest)
{
    // Builds a 360-sided polygon of radius 100. Grid points inside, near and outside it are
    // checked with both containment tests.
    Line circle;
    for (int i = 0; i < 360; ++i)
        circle.push_back({100 * std::cos(i * M_PI / 180), 100 * std::sin(i * M_PI / 180)});
    const ConvexRegion region(circle);
    for (double x = -120; x <= 120; x += 7.3)
        for (double y = -120; y <= 120; y += 6.1)
            EXPECT_EQ(region.Contains({x, y}), InsideConvex(circle, {x, y})) << x << "," << y;
}

TEST(MapGeometry, SimplifyStaysWithinTolerance)
{
    Line wiggle;
    // A large sine of amplitude 20 carries a small ripple of amplitude 0.2. The tolerances 0.05,
    // 0.3 and 2.0 fall below and above the ripple's size.
    for (int i = 0; i <= 2000; ++i)
        wiggle.push_back({i * 0.1, std::sin(i * 0.05) * 20 + std::sin(i * 1.3) * 0.2});
    Line ring = wiggle;
    ring.push_back(wiggle.front());
    for (double tolerance : {0.05, 0.3, 2.0}) {
        for (const Line *line : {&wiggle, &ring}) {
            // The simplified line must have fewer points and stay open or closed as the input was.
            // Every original point must lie within the tolerance of some simplified segment.
            const Line simple = Simplify(*line, tolerance);
            ASSERT_GE(simple.size(), 2u);
            EXPECT_LT(simple.size(), line->size());
            EXPECT_EQ(IsClosed(simple), IsClosed(*line));
            for (const Point &p : *line) {
                double best = 1e300;
                for (std::size_t k = 1; k < simple.size(); ++k)
                    best = std::min(best, DistanceToSegment(p, simple[k - 1], simple[k]));
                EXPECT_LE(best, tolerance + 1e-9);
            }
        }
    }
    // An island smaller than the tolerance disappears.
    EXPECT_TRUE(Simplify({{0, 0}, {0.01, 0}, {0.01, 0.01}, {0, 0}}, 0.1).empty());
}
