// International borders the shoreline database draws wrongly, taken from the country
// outlines instead (docs/map-library.md, "Borders from the country outlines").
#include "compiler.h"

#include <cmath>

namespace mapc {

namespace {

constexpr double kMetresPerDegree = 111200;

// Inside the box, the database's international lines are left out and the country's
// outline drawn instead. The box holds only land borders of the country.
struct BorderPatch {
    double west, east, south, north;
    const char *country;
};

const std::vector<BorderPatch> &BorderPatches()
{
    static const std::vector<BorderPatch> patches{
        // Libya and Chad: the border is the great circle from 24 E 19.5 N to 16 E on the
        // Tropic; the database's line bows up to 4 km north of it, the outline follows it.
        {16.3, 23.8, 19.6, 23.3, "LY"},
        // Serbia and Montenegro: the database's line runs up to 11 km off between the
        // Drina and Kosovo, and so does its line of Bosnia and Montenegro near the meeting
        // point of the three. The two countries' outlines do not quite meet there, so
        // each draws its own side: Montenegro's west of 19.17 E, Serbia's east of it.
        {19.0, 19.17, 43.25, 43.58, "ME"},
        {19.17, 19.89, 42.95, 43.6, "RS"},
        // Iraq and Jordan: the database draws two straight lines where the border
        // follows its survey. Only Iraq's outline has the survey (Jordan's is straight).
        {38.77, 39.35, 32.22, 33.36, "IQ"},
    };
    return patches;
}

bool InPatch(const BorderPatch &patch, LonLat p)
{
    return p.lon >= patch.west && p.lon <= patch.east && p.lat >= patch.south && p.lat <= patch.north;
}

// Whether a point lies on the box's edge, where a cut ended a line.
bool OnEdge(const BorderPatch &patch, LonLat p)
{
    const double near = 1e-6;
    return InPatch({patch.west - near, patch.east + near, patch.south - near, patch.north + near, ""}, p) &&
           !InPatch({patch.west + near, patch.east - near, patch.south + near, patch.north - near, ""}, p);
}

// The two sources seldom cross the box's edge at one point. Each end of a line that a
// cut left on the edge is joined by a straight step to the other source's nearest point:
// to an end of the database's lines for the outline's lines, to any point of the
// outline's lines for the database's (the outline may pass the edge without crossing
// it), so that no end dangles.
void JoinAtEdge(const BorderPatch &patch, LineLL &line, const std::vector<LineLL> &others, bool toEndsOnly)
{
    const double farthest = 0.1; // degrees; farther apart, the ends belong to different lines
    for (const bool atFront : {true, false}) {
        const LonLat end = atFront ? line.front() : line.back();
        if (!OnEdge(patch, end))
            continue;
        const LonLat *nearest = nullptr;
        double best = farthest;
        for (const LineLL &other : others)
            for (std::size_t i = 0; i < other.size(); ++i) {
                if (toEndsOnly && i != 0 && i + 1 != other.size())
                    continue;
                const double d = std::hypot(other[i].lon - end.lon, other[i].lat - end.lat);
                if (d < best && (!toEndsOnly || OnEdge(patch, other[i])))
                    best = d, nearest = &other[i];
            }
        if (!nearest || best < 1e-9)
            continue;
        if (atFront)
            line.insert(line.begin(), *nearest);
        else
            line.push_back(*nearest);
    }
}

} // namespace

std::vector<LineLL> MapCompiler::PatchBorders(std::vector<LineLL> international, const ExtraData &extra) const
{
    const double degreesPerUnit = 1 / (m_scale * kMetresPerDegree);
    const double tolerance = kFinestTolerance * degreesPerUnit;
    for (const BorderPatch &patch : BorderPatches()) {
        if (patch.east < m_region.west || patch.west > m_region.east || patch.north < m_region.south ||
            patch.south > m_region.north)
            continue;
        international = CutWhere(international, [&patch](LonLat p) { return !InPatch(patch, p); });
        std::vector<LineLL> lines;
        for (const Outline &piece : extra.outlines) {
            if (piece.subdivision || piece.hole || piece.code != patch.country)
                continue;
            const Box box = BoxOf(piece.ring);
            if (box.east < patch.west || box.west > patch.east || box.north < patch.south ||
                box.south > patch.north)
                continue;
            lines.push_back(SimplifyDegrees(piece.ring, tolerance));
        }
        std::vector<LineLL> outline = CutWhere(lines, [&patch](LonLat p) { return InPatch(patch, p); });
        for (LineLL &line : outline)
            JoinAtEdge(patch, line, international, true);
        for (LineLL &line : international)
            JoinAtEdge(patch, line, outline, false);
        for (LineLL &line : outline)
            international.push_back(std::move(line));
    }
    return international;
}

} // namespace mapc
