// The US state maps of the compiled library: each state's counties, its county
// lines and its capital.
#include <gtest/gtest.h>

#include "compiler.h"
#include "counties.h"
#include "manifest.h"
#include "map_layers.h"
#include "segment_cells.h"
#include "writer.h"

#include "canvas/picture.h"
#include "worksheet/gazetteer.h"

#include <QFile>
#include <QLineF>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <map>
#include <unordered_map>

using namespace mapc;
using namespace kartavel::canvas;
using kartavel::GazetteerPlace;
using mapc::testing::IsCountyLine;
using mapc::testing::Layer;

namespace {

std::vector<UsState> States()
{
    // An unreadable state file gives an empty list. The first test then fails its count of 51,
    // while the other two tests loop over no states and pass.
    QFile f(QStringLiteral(MAPC_US_STATES));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return ParseUsStates(f.readAll().toStdString(), MAPC_US_STATES);
}

// Returns the first manifest entry that StateOfMap matches to this single state, or nullptr. The
// pointer points into `maps`, so it is valid only while that vector lives and is not resized.
const ManifestEntry *MapOf(const std::vector<ManifestEntry> &maps, const UsState &state)
{
    for (const ManifestEntry &mapEntry : maps)
        if (StateOfMap({state}, mapEntry.region, mapEntry.name))
            return &mapEntry;
    return nullptr;
}

std::string MapPath(const std::string &file)
{
    // Joins the file name onto the library folder with a slash. The name is not checked, so an
    // empty name gives the folder path with a trailing slash.
    return std::string(MAPC_LIBRARY_DIR) + "/" + file;
}

} // namespace

TEST(StateMaps, EveryStateHasAMapWithExactlyItsCountiesAndCapital)
{
    const std::vector<UsState> states = States();
    // ASSERT ends the test here, so no state is checked when the table has the wrong size.
    ASSERT_EQ(states.size(), 51u) << "fifty states and the District";
    // The table against what the Census Bureau counts.
    const std::map<std::string, std::size_t> kKnown{{"TX", 254}, {"DE", 3},   {"LA", 64}, {"CT", 8},
                                                    {"RI", 5},   {"GA", 159}, {"DC", 1},  {"VA", 133}};
    const std::vector<ManifestEntry> maps = ReadManifest(MAPC_MANIFEST);
    for (const UsState &state : states) {
        SCOPED_TRACE(state.name);
        const ManifestEntry *mapEntry = MapOf(maps, state);
        ASSERT_TRUE(mapEntry) << "no map named " << state.name << " in region US";
        const std::vector<County> counties = ReadCounties(MAPC_COUNTIES, state.postal);
        // Only the states listed in kKnown get their county count checked. For every other state,
        // whatever the county table holds is taken as the expected set.
        const auto known = kKnown.find(state.postal);
        if (known != kKnown.end()) {
            EXPECT_EQ(counties.size(), known->second);
        }
        std::vector<std::string> expected, listed;
        for (const County &county : counties)
            expected.push_back(county.name);
        // Once a Capital place with exactly the state's capital name is seen, `capital` stays true
        // for the rest of the gazetteer.
        bool capital = false;
        for (const GazetteerPlace &p :
             kartavel::LoadGazetteer(QString::fromStdString(MapPath(GazetteerFileName(*mapEntry))))) {
            if (p.kind == GazetteerPlace::Kind::County)
                listed.push_back(p.name.toStdString());
            capital =
                capital || (p.kind == GazetteerPlace::Kind::Capital && p.name.toStdString() == state.capital);
        }
        // Sorting both lists makes the comparison ignore order but not duplicates. A county named
        // twice in the gazetteer but once in the table still fails.
        std::sort(expected.begin(), expected.end());
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, expected);
        EXPECT_TRUE(capital) << state.capital;
    }
}

TEST(StateMaps, CountyLinesShowAndNeverRunAlongStateLinesOrCoast)
{
    // Sampled every 0.05 mm, a county line never runs within 0.1 mm of a drawn state
    // line, border or shore for more than 1.5 mm (a line crossing a lake's shore comes
    // that near only where it crosses), except in the last 0.6 mm before its ends,
    // where it meets them.
    const double step = 0.05 * kUnitsPerPrintedMm, apart = 0.1 * kUnitsPerPrintedMm,
                 meeting = 0.6 * kUnitsPerPrintedMm, along = 1.5 * kUnitsPerPrintedMm;
    const std::vector<ManifestEntry> maps = ReadManifest(MAPC_MANIFEST);
    for (const UsState &state : States()) {
        const ManifestEntry *mapEntry = MapOf(maps, state);
        ASSERT_TRUE(mapEntry);
        SCOPED_TRACE(mapEntry->FileName());
        const Picture picture = LoadPictureFile(QString::fromStdString(MapPath(mapEntry->FileName())));
        // This may be null. It is only asserted after the shared-edge check, so maps whose
        // counties never touch (the District, Hawaii) need not have the layer.
        const Object *national = Layer(picture, "National Boundaries");
        // The District has one county, Hawaii's counties are islands: no county lines.
        bool sharedEdges = false;
        // Builds the county areas from the table only to learn whether any county touches another.
        // The resulting layer is then discarded.
        for (const CountyArea &area :
             BuildCountyLayer(ReadCounties(MAPC_COUNTIES, state.postal), {}, 1).areas)
            sharedEdges = sharedEdges || !area.touches.empty();
        if (!sharedEdges)
            continue;
        ASSERT_TRUE(national);
        // Shown from the start: the map is about its counties.
        EXPECT_TRUE(national->visible);
        EXPECT_EQ(national->status, 3);
        // Nearest searches the 3×3 block of cells around a point, so it finds every segment closer
        // than one cell width. With cells of 1.2 mm, any border within the 0.1 mm `apart` is
        // always found.
        SegmentCells borders(2 * meeting);
        std::vector<const Object *> countyLines;
        // Hidden members are skipped. Each visible member becomes either a county line to test or
        // a border to test it against.
        for (Handle h : national->members) {
            const Object &part = picture.at(h);
            if (!part.visible)
                continue;
            if (IsCountyLine(part))
                countyLines.push_back(&part);
            else
                borders.Add(part.points);
        }
        for (const char *tag : {"Coastlines", "International Boundaries"})
            if (const Object *layer = Layer(picture, tag))
                for (Handle h : layer->members)
                    if (picture.at(h).visible)
                        borders.Add(picture.at(h).points);
        ASSERT_FALSE(countyLines.empty());
        // tooNear counts every sample past the `along` limit. Because of the post-increment test,
        // ADD_FAILURE is only reached on the first one, so a long run reports one position instead
        // of hundreds.
        int tooNear = 0;
        double longest = 0;
        for (const Object *line : countyLines) {
            const QVector<QPointF> &points = line->points;
            // The whole length of the line is needed first, to know how far each sample is from
            // the line's far end.
            double total = 0;
            for (qsizetype i = 0; i + 1 < points.size(); ++i)
                total += QLineF(points[i], points[i + 1]).length();
            // `walked` is the length of the segments before the current one. `nearSince` is where
            // the current near run began, or -1 when no run is open.
            double walked = 0, nearSince = -1;
            for (qsizetype i = 0; i + 1 < points.size(); ++i) {
                const QLineF segment(points[i], points[i + 1]);
                // Sampling restarts at 0 on each segment. The remainder shorter than `step` at a
                // segment's end is not sampled, and a zero-length segment gives no samples.
                for (double s = 0; s < segment.length(); s += step) {
                    const double at = walked + s;
                    const QPointF p = segment.pointAt(s / segment.length());
                    // Samples within `meeting` of either end never count as near. For example, on
                    // a 10 mm line, only samples from 0.6 mm to 9.4 mm can count.
                    const bool near = at >= meeting && total - at >= meeting && borders.Nearest(p) < apart;
                    if (near && nearSince < 0)
                        nearSince = at;
                    if (!near)
                        nearSince = -1;
                    if (near) {
                        // For example, with a run starting at 2.0 mm, a sample at 3.55 mm gives
                        // 1.55 mm, which exceeds 1.5 mm and counts as too near.
                        longest = std::max(longest, at - nearSince);
                        if (at - nearSince > along && tooNear++ == 0)
                            ADD_FAILURE()
                                << "a county line runs along a border at " << p.x() << ", " << p.y();
                    }
                }
                // `walked` advances by the full segment length, not by the last sample, so `at`
                // stays the true distance along the line.
                walked += segment.length();
            }
        }
        // The longest near run is printed even when the test passes, which shows how close each
        // map comes to the limit.
        std::printf("%s longest %.2f mm\n", mapEntry->FileName().c_str(), longest / kUnitsPerPrintedMm);
        EXPECT_EQ(tooNear, 0);
    }
}

TEST(StateMaps, CountiesAreTheStateMapsAreasAndNeighboursAreNot)
{
    const std::vector<ManifestEntry> maps = ReadManifest(MAPC_MANIFEST);
    for (const UsState &state : States()) {
        const ManifestEntry *mapEntry = MapOf(maps, state);
        ASSERT_TRUE(mapEntry);
        SCOPED_TRACE(mapEntry->FileName());
        // Every county of the table with an area (Falls Church has none at its scale).
        std::map<std::string, std::string> expected;
        for (const County &county : ReadCounties(MAPC_COUNTIES, state.postal)) {
            // `twice` is the shoelace sum, twice the signed area in degrees squared, added up over
            // all rings. The modulo closes each ring back to its first point. For example, the
            // square (0,0),(1,0),(1,1),(0,1) gives 0+1+1+0 = 2.
            double twice = 0;
            for (const LineLL &ring : county.rings)
                for (std::size_t i = 0; i < ring.size(); ++i) {
                    const LonLat &a = ring[i], &b = ring[(i + 1) % ring.size()];
                    twice += a.lon * b.lat - b.lon * a.lat;
                }
            // Counties whose rings give no area are left out of the expected set. Kept ones are
            // keyed by the same "US-postal-fips" code the map's areas carry.
            if (std::abs(twice) > 1e-9)
                expected["US-" + state.postal + "-" + county.fips] = county.name;
        }
        const Picture picture = LoadPictureFile(QString::fromStdString(MapPath(mapEntry->FileName())));
        const Object *areas = Layer(picture, "Areas");
        ASSERT_TRUE(areas);
        std::map<std::string, std::string> counties;
        std::map<std::string, std::vector<std::string>> touches;
        // Set at the first county, so a subdivision area seen after it fails the order check
        // below.
        bool countySeen = false;
        for (Handle h : areas->members) {
            const Object &area = picture.at(h);
            // ASSERT ends the whole test on the first area of another type, including the
            // remaining states.
            ASSERT_EQ(area.type, ObjType::Area);
            EXPECT_TRUE(area.transparent) << "unfilled until the teacher fills it";
            const std::string code = area.tag("Area").toStdString();
            const QString kind = area.tag("AreaKind");
            if (kind == "subdivision") {
                // The state itself may be an area; its neighbours are drawn, not filled.
                EXPECT_EQ(code, "US-" + state.postal);
                EXPECT_FALSE(countySeen) << "counties come last, so a click finds them first";
            } else if (kind == "county") {
                countySeen = true;
                // A duplicate code overwrites the earlier entry, so the last name wins and the
                // duplicate goes unnoticed.
                counties[code] = area.tag("AreaName").toStdString();
                EXPECT_EQ(area.tag("Country"), "US");
                EXPECT_FALSE(area.rings.isEmpty());
                // Touches is a space-separated list of codes. Repeated spaces give empty parts,
                // which are skipped.
                for (const QString &other : area.tag("Touches").split(' ', Qt::SkipEmptyParts))
                    touches[code].push_back(other.toStdString());
            } else {
                EXPECT_EQ(kind, "country") << code;
            }
        }
        EXPECT_EQ(counties, expected);
        // Neighbours are neighbours both ways, and counties of this map.
        for (const auto &[code, others] : touches)
            for (const std::string &other : others) {
                // The neighbour must be a county area of this same map, not just any code.
                EXPECT_TRUE(counties.count(other)) << code << " touches " << other;
                const auto back = touches.find(other);
                EXPECT_TRUE(back != touches.end() &&
                            std::find(back->second.begin(), back->second.end(), code) != back->second.end())
                    << code << " and " << other;
            }
        // Hawaii's counties are islands and a single county has no neighbour, so only other states
        // must record some touching pair.
        if (state.postal != "HI" && counties.size() > 1) {
            EXPECT_FALSE(touches.empty());
        }
    }
}
