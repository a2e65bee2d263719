// Reference places through the compiler against PROJ on its own.
#include <gtest/gtest.h>

#include "compiler.h"
#include "manifest.h"

#include <proj.h>

#include <cmath>
#include <map>

using namespace mapc;

namespace {

struct ReferencePlace {
    const char *name;
    double lon, lat;
};

const ReferencePlace kPlaces[] = {
    {"London", -0.1276, 51.5072},
    {"Paris", 2.3522, 48.8566},
    {"Madrid", -3.7038, 40.4168},
    {"Rome", 12.4964, 41.9028},
    {"Moscow", 37.6173, 55.7558},
    {"Reykjavik", -21.9426, 64.1466},
    {"North Cape", 25.7837, 71.17},
    {"Cairo", 31.2357, 30.0444},
    {"Nairobi", 36.8219, -1.2921},
    {"Cape of Good Hope", 18.4735, -34.3568},
    {"Cape Agulhas", 20.0094, -34.8297},
    {"Cape Verde (Dakar)", -17.4677, 14.7167},
    {"Delhi", 77.209, 28.6139},
    {"Beijing", 116.4074, 39.9042},
    {"Tokyo", 139.6917, 35.6895},
    {"Singapore", 103.8198, 1.3521},
    {"Sydney", 151.2093, -33.8688},
    {"Perth", 115.8605, -31.9505},
    {"Cape York", 142.53, -10.69},
    {"Wellington", 174.7762, -41.2865},
    {"Suva", 178.4419, -18.1416},
    {"Anadyr", 177.5089, 64.7337},
    {"Honolulu", -157.8583, 21.3069},
    {"Anchorage", -149.9003, 61.2181},
    {"Los Angeles", -118.2437, 34.0522},
    {"New York", -74.006, 40.7128},
    {"Toronto", -79.3832, 43.6532},
    {"Mexico City", -99.1332, 19.4326},
    {"Cape Farewell", -43.9, 59.77},
    {"Lima", -77.0428, -12.0464},
    {"Rio de Janeiro", -43.1729, -22.9068},
    {"Buenos Aires", -58.3816, -34.6037},
    {"Cape Horn", -67.2733, -55.9797},
    {"McMurdo Station", 166.6863, -77.8419},
};

// The place as PROJ alone projects it, in metres.
bool ProjAlone(const std::string &definition, const ReferencePlace &place, double &x, double &y)
{
    // A fresh PROJ context for each call, destroyed on every return path. When proj_create fails,
    // false is returned and x and y are left untouched.
    PJ_CONTEXT *context = proj_context_create();
    PJ *pj = proj_create(context, definition.c_str());
    if (!pj) {
        proj_context_destroy(context);
        return false;
    }
    // Input is converted to radians, as an operation built from a PROJ string expects; the output
    // is in metres.
    const PJ_COORD out =
        proj_trans(pj, PJ_FWD, proj_coord(proj_torad(place.lon), proj_torad(place.lat), 0, 0));
    // Success needs no PROJ error and two finite coordinates. x and y are written even when this
    // is false, and callers skip the place in that case.
    const bool ok = proj_errno(pj) == 0 && std::isfinite(out.xy.x) && std::isfinite(out.xy.y);
    x = out.xy.x;
    y = out.xy.y;
    proj_destroy(pj);
    proj_context_destroy(context);
    return ok;
}

} // namespace

TEST(MapCompiler, ReferencePlacesLandWhereProjPutsThem)
{
    // Tolerance is 0.1 mm in the paper units the compiler returns.
    const double tolerance = 0.1 * kUnitsPerPrintedMm; // 0.1 mm on paper
    const std::vector<ManifestEntry> maps = ReadManifest(MAPC_MANIFEST);
    // Counts, for each place, how many maps actually checked it; the total is checked at the end.
    std::map<std::string, int> shownOn;
    int checked = 0;
    for (const ManifestEntry &mapEntry : maps) {
        const MapCompiler compiler(mapEntry);
        const ConvexRegion frame(compiler.Frame());
        for (const ReferencePlace &place : kPlaces) {
            double x = 0, y = 0;
            // Places PROJ itself cannot project on this map are left out, not counted as failures.
            if (!ProjAlone(mapEntry.proj, place, x, y))
                continue;
            // The expected point comes from PROJ's metres through the compiler's own
            // metres-to-paper step. So only the line pipeline is being compared against PROJ.
            const Point expected = compiler.MetresToPaper({x, y});
            // Only places the map shows: inside its frame, on its side of the globe, off the seam.
            if (!compiler.InDomain({place.lon, place.lat}) || !frame.Contains(expected, -tolerance))
                continue;
            // A short line from the place through the whole pipeline: seam and horizon cuts,
            // densifying, projection, clipping and simplification.
            const std::vector<Line> lines =
                compiler.Process({{{place.lon, place.lat}, {place.lon + 1e-3, place.lat + 1e-3}}});
            // Exactly one line must come back, so nothing cuts or drops a line through a place the
            // map shows.
            ASSERT_EQ(lines.size(), 1u) << place.name << " on " << mapEntry.FileName();
            // The first point of the result must still be the place itself.
            const Point got = lines[0].front();
            EXPECT_NEAR(got.x, expected.x, tolerance) << place.name << " on " << mapEntry.FileName();
            EXPECT_NEAR(got.y, expected.y, tolerance) << place.name << " on " << mapEntry.FileName();
            EXPECT_TRUE(frame.Contains(got)) << place.name << " on " << mapEntry.FileName();
            // The result must also lie on the paper, from 0 to Width and Height, with 1e-6 slack
            // for rounding.
            EXPECT_GE(got.x, 0);
            EXPECT_LE(got.x, compiler.Width() + 1e-6);
            EXPECT_GE(got.y, 0);
            EXPECT_LE(got.y, compiler.Height() + 1e-6);
            ++shownOn[place.name];
            ++checked;
        }
    }
    // Each reference place must be checked on at least three maps, so no place goes effectively
    // untested.
    for (const ReferencePlace &place : kPlaces)
        EXPECT_GE(shownOn[place.name], 3) << place.name << " is on too few maps";
    // More than 300 place-and-map checks are required in total.
    EXPECT_GT(checked, 300);
}

TEST(MapCompiler, FramesFitTheMaximumSize)
{
    for (const ManifestEntry &mapEntry : ReadManifest(MAPC_MANIFEST)) {
        const MapCompiler compiler(mapEntry);
        EXPECT_LE(compiler.Width(), kMaxWidth + 1e-6) << mapEntry.FileName();
        EXPECT_LE(compiler.Height(), kMaxHeight + 1e-6) << mapEntry.FileName();
        // At least one side must equal the maximum, so every frame is scaled to fill the available
        // size along one axis.
        EXPECT_TRUE(std::abs(compiler.Width() - kMaxWidth) < 1e-6 ||
                    std::abs(compiler.Height() - kMaxHeight) < 1e-6)
            << mapEntry.FileName();
        // The bounding box of the frame outline, compared with the margin below.
        double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
        for (const Point &p : compiler.Frame()) {
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
        // The outline touches the margin round the drawing on all four sides.
        EXPECT_NEAR(minX, kMargin, 1e-6) << mapEntry.FileName();
        EXPECT_NEAR(minY, kMargin, 1e-6) << mapEntry.FileName();
        EXPECT_NEAR(maxX, compiler.Width() - kMargin, 1e-6) << mapEntry.FileName();
        EXPECT_NEAR(maxY, compiler.Height() - kMargin, 1e-6) << mapEntry.FileName();
        // North is up (polar maps have north at their centre instead).
        if (std::abs(mapEntry.CentralLatitude()) >= 60)
            continue;
        // Two points on the central meridian, 5° north and south of the centre, clamped to ±60°.
        // For example, a central latitude of 58 gives 60 and 53. The north point must have the
        // smaller y.
        const Point north =
            compiler.ToPaper({mapEntry.CentralMeridian(), std::min(60.0, mapEntry.CentralLatitude() + 5)});
        const Point south =
            compiler.ToPaper({mapEntry.CentralMeridian(), std::max(-60.0, mapEntry.CentralLatitude() - 5)});
        EXPECT_LT(north.y, south.y) << mapEntry.FileName();
    }
}

TEST(MapCompiler, BadProjectionsAreRefused)
{
    // A hand-made entry, so each refusal below comes from the projection alone.
    ManifestEntry mapEntry;
    mapEntry.region = "WL";
    mapEntry.projection = "AZ";
    mapEntry.name = "Bad";
    mapEntry.proj = "+proj=nosuchprojection";
    EXPECT_THROW(MapCompiler{mapEntry}, std::runtime_error);
    mapEntry.proj = "+proj=laea";
    // Lambert azimuthal with a whole-globe extent must also be refused.
    mapEntry.extent = ExtentKind::Globe; // an azimuthal world has no single image of the antipode
    EXPECT_THROW(MapCompiler{mapEntry}, std::runtime_error);
    mapEntry.proj = "+proj=nsper +R=6371000";
    mapEntry.extent = ExtentKind::Cap;
    // A near-side perspective projection with a cap extent but no height is refused.
    EXPECT_THROW(MapCompiler{mapEntry}, std::runtime_error); // no height
}
