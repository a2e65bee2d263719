// International borders the shoreline database draws wrongly, taken from the country
// outlines instead (docs/map-library.md, "Borders from the country outlines").
#include "compiler.h"

#include <algorithm>

namespace mapc {

namespace {

constexpr double kMetresPerDegree = 111200;

// Inside the box, the database's international lines are left out and the country's
// outline drawn instead. The box holds only land borders of the country, and its
// edges cross them where both sources agree, so the lines meet.
struct BorderPatch {
    double west, east, south, north;
    const char *country;
};

const std::vector<BorderPatch> &BorderPatches()
{
    static const std::vector<BorderPatch> patches{
        // Libya and Chad: the database bows the straight line from 24 E 19.5 N to the
        // Tropic north by about 12 km.
        {16.3, 23.8, 19.6, 23.3, "LY"},
        // Serbia and Montenegro: the database's line runs up to 11 km off between the
        // Drina and Kosovo.
        {19.0, 20.05, 42.95, 43.6, "RS"},
        // Iraq and Jordan: the database draws two straight lines where the border
        // follows its survey.
        {38.7, 39.35, 32.22, 33.38, "IQ"},
    };
    return patches;
}

bool InPatch(const BorderPatch &patch, LonLat p)
{
    return p.lon >= patch.west && p.lon <= patch.east && p.lat >= patch.south && p.lat <= patch.north;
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
        for (const Outline &piece : extra.outlines) {
            if (piece.subdivision || piece.code != patch.country)
                continue;
            const Box box = BoxOf(piece.ring);
            if (box.east < patch.west || box.west > patch.east || box.north < patch.south ||
                box.south > patch.north)
                continue;
            for (LineLL &line : CutWhere({SimplifyDegrees(piece.ring, tolerance)},
                                         [&patch](LonLat p) { return InPatch(patch, p); }))
                international.push_back(std::move(line));
        }
    }
    return international;
}

} // namespace mapc
