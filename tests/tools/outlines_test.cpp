// Every state map draws its whole state outline and every single-country map its
// whole country outline, held against outlines nobody on this project drew: the
// US Census Bureau's states and Natural Earth's countries (fetch-outlines.sh puts
// them into the build).
#include <gtest/gtest.h>

#include "compiler.h"
#include "manifest.h"
#include "segment_cells.h"
#include "writer.h"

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

const Object *Layer(const Picture &picture, const char *tag)
{
    for (Handle h : picture.topLevel())
        if (picture.at(h).tag(QString::fromLatin1(tag)) == "Layer")
            return &picture.at(h);
    return nullptr;
}

bool IsCountyLine(const Object &part)
{
    const LayerStyle county = CountyLineStyle();
    return part.lineColor == county.lineColor && float(part.lineWidth) == float(county.lineWidth) &&
           part.lineStyle == county.lineStyle;
}

struct Coverage {
    double length = 0;  // of the outline inside the frame, picture units
    double undrawn = 0; // of it with no line within the tolerance
    double longest = 0; // the longest undrawn stretch
    QPointF worstAt;    // where that stretch ends
};

// Walks the outline in steps of a tenth of a printed millimetre and measures how
// much of it has no drawn line within `tolerance`.
Coverage Measure(const MapCompiler &compiler, const ReferenceOutline &outline, const SegmentCells &drawn,
                 double tolerance)
{
    const double step = 0.1 * kUnitsPerPrintedMm;
    // Away from the frame's edge, where clipping ends lines.
    const ConvexRegion inner(compiler.Frame());
    const double margin = kUnitsPerPrintedMm;
    // Islands narrower than a millimetre: the library leaves out what would print as a speck.
    const double smallest = kUnitsPerPrintedMm;
    Coverage c;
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
            double stretch = 0;
            for (std::size_t i = 0; i + 1 < piece.size(); ++i) {
                const QLineF segment(piece[i].x, piece[i].y, piece[i + 1].x, piece[i + 1].y);
                const double length = segment.length();
                for (double s = 0; s < length; s += step) {
                    const double walked = std::min(step, length - s);
                    const QPointF p = segment.pointAt(s / length);
                    if (!inner.Contains({p.x(), p.y()}, -margin)) {
                        stretch = 0;
                        continue;
                    }
                    c.length += walked;
                    if (drawn.Nearest(p) <= tolerance) {
                        stretch = 0;
                        continue;
                    }
                    c.undrawn += walked;
                    stretch += walked;
                    if (stretch > c.longest)
                        c.longest = stretch, c.worstAt = p;
                }
            }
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

    // Maps whose outline still has a gap that is not the doubled-border fault, each
    // to be looked into; listed so that every other map is held to the rule, and
    // checked to still have its gap, so that a mended map leaves the list.
    const std::map<std::string, const char *> kKnownGaps{
        {"USMEDelaware.mw0", "the north, round the arc with Pennsylvania"},
        {"AFCOLibya.mw0", "not yet looked into"},
        {"AFCOMorocco.mw0", "the line with Western Sahara"},
        {"AFMEEgypt.mw0", "the Sudan line at 22 degrees north (disputed ground)"},
        {"AFMESenegal.mw0", "not yet looked into"},
        {"AFMESudan.mw0", "not yet looked into"},
        {"ASCOBangladesh.mw0", "the border with India"},
        {"ASCOIraq.mw0", "not yet looked into"},
        {"ASCOJordan.mw0", "not yet looked into"},
        {"ASCOSyria.mw0", "not yet looked into"},
        {"ASMESri Lanka.mw0", "not yet looked into"},
        {"EUCOBulgaria.mw0", "not yet looked into"},
        {"EUCODenmark.mw0", "not yet looked into"},
        {"EUCOPoland.mw0", "not yet looked into"},
        {"EUCOSerbia.mw0", "the line with Kosovo"},
        {"EUCOSlovenia.mw0", "not yet looked into"},
        {"EUMELuxembourg.mw0", "not yet looked into"},
        {"NAMEPanama.mw0", "not yet looked into"},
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
        const Coverage c = Measure(compiler, found->second, drawn, tolerance);
        ASSERT_GT(c.length, 0) << "the outline does not show on the map";
        const double share = c.undrawn / c.length;
        std::printf("%-42s %9.2f %7.2f mm %9.2f mm\n", mapEntry.DisplayName().c_str(), 100 * (1 - share),
                    c.longest / kUnitsPerPrintedMm, tolerance / kUnitsPerPrintedMm);
        const auto gap = kKnownGaps.find(mapEntry.FileName());
        if (gap != kKnownGaps.end()) {
            EXPECT_TRUE(share > mostUndrawnShare || c.longest > longestUndrawnMm * kUnitsPerPrintedMm)
                << "drawn whole now: take it off the list of known gaps (" << gap->second << ")";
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
