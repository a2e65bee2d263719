// Every state map draws its whole state outline and every single-country map its
// whole country outline, held against outlines nobody on this project drew: the
// US Census Bureau's states and Natural Earth's countries (fetch-outlines.sh puts
// them into the build).
#include <gtest/gtest.h>

#include "compiler.h"
#include "manifest.h"
#include "map_layers.h"
#include "segment_cells.h"

#include "canvas/picture.h"

#include <QFile>
#include <QLineF>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

using namespace mapc;
using namespace kartavel::canvas;
using mapc::testing::IsCountyLine;
using mapc::testing::Layer;

namespace {

struct ReferenceOutline {
    bool state = false;
    std::vector<LineLL> rings;
};

// outlines.tsv: "kind <tab> name <tab> rings", rings "lon,lat lon,lat ..." separated by "|".
std::map<std::string, ReferenceOutline> ReadOutlines(const char *path)
{
    std::map<std::string, ReferenceOutline> outlines;
    QFile file(QString::fromUtf8(path));
    if (!file.open(QIODevice::ReadOnly))
        return outlines;
    std::istringstream lines(file.readAll().toStdString());
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::size_t tab1 = line.find('\t'), tab2 = line.find('\t', tab1 + 1);
        if (tab2 == std::string::npos)
            continue;
        const bool state = line.compare(0, tab1, "state") == 0;
        ReferenceOutline &outline =
            outlines[(state ? "state:" : "country:") + line.substr(tab1 + 1, tab2 - tab1 - 1)];
        outline.state = state;
        std::istringstream rings(line.substr(tab2 + 1));
        for (std::string ring; std::getline(rings, ring, '|');) {
            LineLL points;
            std::istringstream pairs(ring);
            for (std::string pair; pairs >> pair;) {
                const std::size_t comma = pair.find(',');
                points.push_back({std::stod(pair.substr(0, comma)), std::stod(pair.substr(comma + 1))});
            }
            if (points.size() >= 3) {
                points.push_back(points.front());
                outline.rings.push_back(std::move(points));
            }
        }
    }
    return outlines;
}

// A stretch of an outline where the independent source and the map's own data
// disagree about where the border runs (disputed or administered ground): the map
// draws the border as its data has it, and the stretch inside the box is not held
// against it. The box must still hold undrawn outline, so a mended map drops it.
struct Disagreement {
    double west, east, south, north; // degrees
    const char *why;
};

struct Stretch {
    double length = 0; // picture units
    LonLat from, middle, to;
};

struct Coverage {
    double length = 0;              // of the outline inside the frame, picture units
    double undrawn = 0;             // of it with no line within the tolerance
    double longest = 0;             // the longest undrawn stretch
    QPointF worstAt;                // where that stretch ends
    std::vector<double> excused;    // undrawn inside each of the map's disagreements, not counted above
    std::vector<Stretch> stretches; // the undrawn stretches of a millimetre or more
};

// Walks the outline in steps of a tenth of a printed millimetre and measures how
// much of it has no drawn line within `tolerance`.
Coverage Measure(const MapCompiler &compiler, const ReferenceOutline &outline, const SegmentCells &drawn,
                 double tolerance, const std::vector<Disagreement> &disagreements)
{
    const double step = 0.1 * kUnitsPerPrintedMm;
    // Away from the frame's edge, where clipping ends lines.
    const ConvexRegion inner(compiler.Frame());
    const double margin = kUnitsPerPrintedMm;
    // Islands narrower than a millimetre: the library leaves out what would print as a speck.
    const double smallest = kUnitsPerPrintedMm;
    // The disagreement a point lies in, or -1.
    auto excusedBy = [&](QPointF p) {
        LonLat at;
        if (disagreements.empty() || !compiler.ToLonLat({p.x(), p.y()}, at))
            return -1;
        for (std::size_t i = 0; i < disagreements.size(); ++i) {
            const Disagreement &d = disagreements[i];
            if (at.lon >= d.west && at.lon <= d.east && at.lat >= d.south && at.lat <= d.north)
                return static_cast<int>(i);
        }
        return -1;
    };
    Coverage c;
    c.excused.assign(disagreements.size(), 0);
    Stretch open;
    QPointF openFrom, openTo;
    std::vector<QPointF> openPoints;
    auto close = [&] {
        if (open.length >= kUnitsPerPrintedMm) {
            compiler.ToLonLat({openFrom.x(), openFrom.y()}, open.from);
            compiler.ToLonLat({openTo.x(), openTo.y()}, open.to);
            const QPointF middle = openPoints[openPoints.size() / 2];
            compiler.ToLonLat({middle.x(), middle.y()}, open.middle);
            c.stretches.push_back(open);
        }
        open = {};
        openPoints.clear();
    };
    for (const LineLL &ring : outline.rings) {
        const std::vector<Line> pieces = compiler.Process({ring}, 0.01);
        double minX = 1e18, maxX = -1e18, minY = 1e18, maxY = -1e18;
        for (const Line &piece : pieces)
            for (const Point &p : piece)
                minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minY = std::min(minY, p.y),
                maxY = std::max(maxY, p.y);
        if (pieces.empty() || std::max(maxX - minX, maxY - minY) < smallest)
            continue;
        for (const Line &piece : pieces) {
            for (std::size_t i = 0; i + 1 < piece.size(); ++i) {
                const QLineF segment(piece[i].x, piece[i].y, piece[i + 1].x, piece[i + 1].y);
                const double length = segment.length();
                for (double s = 0; s < length; s += step) {
                    const double walked = std::min(step, length - s);
                    const QPointF p = segment.pointAt(s / length);
                    if (!inner.Contains({p.x(), p.y()}, -margin)) {
                        close();
                        continue;
                    }
                    const bool undrawn = drawn.Nearest(p) > tolerance;
                    if (const int box = excusedBy(p); box >= 0) {
                        c.excused[box] += undrawn ? walked : 0;
                        close();
                        continue;
                    }
                    c.length += walked;
                    if (!undrawn) {
                        close();
                        continue;
                    }
                    c.undrawn += walked;
                    if (open.length == 0)
                        openFrom = p;
                    openTo = p;
                    openPoints.push_back(p);
                    open.length += walked;
                    if (open.length > c.longest)
                        c.longest = open.length, c.worstAt = p;
                }
            }
            close();
        }
    }
    return c;
}

} // namespace

TEST(MapOutlines, EveryStateAndCountryMapDrawsItsWholeOutline)
{
    const std::map<std::string, ReferenceOutline> outlines = ReadOutlines(MAPC_OUTLINES);
    ASSERT_GT(outlines.size(), 200u)
        << "no outlines at " << MAPC_OUTLINES
        << "; tools/mapc/fetch-outlines.sh fetches them (scripts/setup.sh runs it)";
    // Drawn means a line within 1 km on the ground or 1 printed mm, whichever is more:
    // the sources were generalised differently (rivers that carry a border moved, a
    // coast smoothed), by up to about a millimetre at the scale of each map; a missing
    // line is missing over tens of millimetres (Wyoming's east line over 56 mm).
    const double lineWidth = kUnitsPerPrintedMm;
    // At most this much of an outline may go undrawn (skerries and deltas the sources
    // draw differently), and no stretch of it longer than this on paper.
    const double mostUndrawnShare = 0.05;
    const double longestUndrawnMm = 12;

    // Maps whose outline still has gaps all round, which no box of disagreement
    // describes; checked to still have them, so that a mended map leaves the list.
    const std::map<std::string, const char *> kKnownGaps{
        // The border database's arc of the Twelve-Mile Circle runs up to 2.4 km outside a
        // circle of 12 miles round New Castle (the Census Bureau's up to 1.3 km), and its
        // line with Maryland 1 to 2 km off: 2 mm at this map's scale.
        {"USMEDelaware.mw0", "the state lines of the border database, up to 2.4 km off"},
        // All round: the map's two sources agree with each other and lie 1 to 3 km from
        // Natural Earth's line, which at these scales is 1.5 to 3 mm.
        {"EUMELuxembourg.mw0",
         "the border database's and the outlines' lines 1 to 2 km from Natural Earth's"},
        {"EUCOSlovenia.mw0",
         "the line with Croatia along the Kolpa and Sotla, 1 to 3 km from Natural Earth's"},
        // Water Natural Earth draws as coast and the shoreline database does not.
        {"ASMESri Lanka.mw0", "the lagoons (Jaffna, Batticaloa, Kokkilai) behind the sand bars"},
        {"ASCOBangladesh.mw0",
         "the Meghna estuary's banks, drawn with the rivers, and the channels of the delta"},
    };
    // Stretches where the sources disagree on where the border runs; the map keeps its
    // data's line (docs/map-library.md, "Where the sources disagree").
    const Disagreement kHalaib{33.17, 36.95, 21.9, 22.1,
                               "22 N east of 33.2 E: the map draws the administrative line (the Halaib "
                               "Triangle with Sudan, Bir Tawil with Egypt), Natural Earth the parallel"};
    const std::map<std::string, std::vector<Disagreement>> kDisagreements{
        {"AFMEEgypt.mw0", {kHalaib}},
        {"AFMESudan.mw0", {kHalaib}},
        {"AFCOMorocco.mw0",
         {{-7.3, -3.5, 29.4, 31.0,
           "the line with Algeria between 3.5 and 7.3 W: the map's two sources and Natural Earth "
           "lie up to 40 km apart"}}},
        {"ASCOIraq.mw0",
         {{39.3, 44.6, 29.3, 32.2,
           "the line with Saudi Arabia: the map's two sources agree on it, Natural Earth's runs up to "
           "15 km south of it in the west and across the former Neutral Zone, whose northern edge "
           "the map's sources keep"}}},
        {"ASCOJordan.mw0",
         {{36.95, 37.25, 31.24, 31.51,
           "the line with Saudi Arabia between 37 and 37.25 E: the map's two sources agree, "
           "Natural Earth's runs up to 6 km south-west of it"}}},
        {"EUCOPoland.mw0",
         {{20.6, 21.8, 54.3, 54.45,
           "the line with Russia between 20.6 and 21.8 E: the map's two sources agree, Natural "
           "Earth's runs 4 to 5 km north of it"}}},
        {"EUCOBulgaria.mw0",
         {{23.0, 24.55, 43.65, 43.9,
           "the Danube below Vidin: the map's border follows the river's bends, Natural Earth's "
           "cuts them by up to 7 km"}}},
        {"EUCODenmark.mw0",
         {{9.75, 10.3, 56.44, 57.1,
           "the Limfjord's eastern end, Mariager Fjord and Randers Fjord, under 2 km wide: Natural "
           "Earth draws them as coast, the shoreline database ends them at their mouths"}}},
        {"NAMEPanama.mw0",
         {{-78.0, -77.7, 8.05, 8.3,
           "the Tuira's estuary above La Palma: Natural Earth draws it as coast, the map as a river"}}},
        {"AFMESenegal.mw0",
         {{-16.25, -15.3, 12.5, 12.95,
           "the Casamance above Ziguinchor: Natural Earth draws the river as coast"},
          {-16.65, -16.0, 13.95, 14.2,
           "the Saloum above Foundiougne: Natural Earth draws the river as coast"}}},
        {"ASCOSyria.mw0",
         {{35.6, 35.95, 32.7, 33.35,
           "the Golan Heights: the map draws Syria's border along the Jordan and the Sea of Galilee, "
           "Natural Earth the ceasefire line east of the heights Israel holds"},
          {40.15, 40.8, 34.05, 34.4,
           "the line with Iraq south-west of Abu Kamal: the map's two sources agree, Natural "
           "Earth's runs up to 6 km north-west of it"}}},
    };
    int checked = 0, states = 0;
    std::printf("%-42s %9s %9s %12s\n", "map", "drawn %", "longest", "tolerance");
    for (const ManifestEntry &mapEntry : ReadManifest(MAPC_MANIFEST)) {
        const bool aboutState = mapEntry.region == "US" && mapEntry.name != "United States";
        const auto found = outlines.find((aboutState ? "state:" : "country:") + mapEntry.name);
        if (mapEntry.region == "WL" || found == outlines.end())
            continue;
        SCOPED_TRACE(mapEntry.FileName());
        const MapCompiler compiler(mapEntry);
        const Picture picture = LoadPictureFile(
            QString::fromStdString(std::string(MAPC_LIBRARY_DIR) + "/" + mapEntry.FileName()));
        const double tolerance = std::max(1000 * compiler.Scale(), lineWidth);
        SegmentCells drawn(2 * tolerance);
        // Hidden layers count: the teacher switches them on with one click.
        for (const char *tag : {"Coastlines", "International Boundaries", "National Boundaries"})
            if (const Object *layer = Layer(picture, tag))
                for (Handle h : layer->members)
                    if (!IsCountyLine(picture.at(h)))
                        drawn.Add(picture.at(h).points);
        const auto disputed = kDisagreements.find(mapEntry.FileName());
        const Coverage c =
            Measure(compiler, found->second, drawn, tolerance,
                    disputed == kDisagreements.end() ? std::vector<Disagreement>{} : disputed->second);
        ASSERT_GT(c.length, 0) << "the outline does not show on the map";
        const double share = c.undrawn / c.length;
        std::printf("%-42s %9.2f %7.2f mm %9.2f mm\n", mapEntry.DisplayName().c_str(), 100 * (1 - share),
                    c.longest / kUnitsPerPrintedMm, tolerance / kUnitsPerPrintedMm);
        const bool whole = share <= mostUndrawnShare && c.longest <= longestUndrawnMm * kUnitsPerPrintedMm;
        // Where the outline goes undrawn, for whoever mends the map.
        for (const Stretch &stretch : c.stretches)
            if (!whole && stretch.length >= 2 * kUnitsPerPrintedMm)
                std::printf("    undrawn %6.1f mm from %.3f, %.3f by %.3f, %.3f to %.3f, %.3f\n",
                            stretch.length / kUnitsPerPrintedMm, stretch.from.lon, stretch.from.lat,
                            stretch.middle.lon, stretch.middle.lat, stretch.to.lon, stretch.to.lat);
        for (std::size_t i = 0; i < c.excused.size(); ++i)
            EXPECT_GT(c.excused[i], 2 * kUnitsPerPrintedMm)
                << "the map draws this stretch now: take it off the list (" << disputed->second[i].why << ")";
        const auto gap = kKnownGaps.find(mapEntry.FileName());
        if (gap != kKnownGaps.end()) {
            EXPECT_FALSE(whole) << "drawn whole now: take it off the list of known gaps (" << gap->second
                                << ")";
            continue;
        }
        EXPECT_LE(share, mostUndrawnShare) << 100 * share << " % of the outline is not drawn";
        EXPECT_LE(c.longest, longestUndrawnMm * kUnitsPerPrintedMm)
            << c.longest / kUnitsPerPrintedMm << " mm of the outline are not drawn, up to " << c.worstAt.x()
            << ", " << c.worstAt.y();
        ++checked;
        states += found->second.state;
    }
    EXPECT_EQ(states, 50) << "every state and the District but Delaware";
    EXPECT_GE(checked, 150);
}
