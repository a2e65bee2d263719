// The gazetteers beside the library's maps, and the reader and search over them.
#include <gtest/gtest.h>

#include "compiler.h"
#include "manifest.h"
#include "writer.h"

#include "util/error.h"
#include "worksheet/gazetteer.h"

#include <proj.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <map>
#include <set>

using namespace mapc;
using kartavel::GazetteerPlace;

namespace {

// Loads the gazetteer file that sits beside a library map in MAPC_LIBRARY_DIR. Its name comes from
// GazetteerFileName of the entry. A missing file makes LoadGazetteer throw KartavelError with
// kFileNotFound, as the last test checks, so a map without a gazetteer fails the calling test.
std::vector<GazetteerPlace> GazetteerOf(const ManifestEntry &mapEntry)
{
    return kartavel::LoadGazetteer(
        QString::fromStdString(std::string(MAPC_LIBRARY_DIR) + "/" + GazetteerFileName(mapEntry)));
}

// Metres as PROJ alone projects the place.
bool ProjAlone(const std::string &definition, double lon, double lat, double &x, double &y)
{
    // Each call makes its own PROJ context and destroys it before returning, so no PROJ object
    // outlives the call.
    PJ_CONTEXT *context = proj_context_create();
    // proj_create returns null for a definition PROJ cannot parse. Then ok stays false and x and y
    // are left as the caller set them.
    PJ *pj = proj_create(context, definition.c_str());
    bool ok = false;
    if (pj) {
        // The test holds degrees, so they are converted to radians for the forward projection to
        // metres. The two trailing zeros fill the unused z and t of the coordinate.
        const PJ_COORD out = proj_trans(pj, PJ_FWD, proj_coord(proj_torad(lon), proj_torad(lat), 0, 0));
        // The projection counts as done only if PROJ recorded no error on pj and both outputs are
        // finite. A point the projection cannot reach is reported false, although x and y are
        // still written.
        ok = proj_errno(pj) == 0 && std::isfinite(out.xy.x) && std::isfinite(out.xy.y);
        x = out.xy.x;
        y = out.xy.y;
        proj_destroy(pj);
    }
    proj_context_destroy(context);
    return ok;
}

// Returns the first place with both the given kind and the exact UTF-8 name, or null when none
// matches. The pointer points into places and is valid only while that vector lives unchanged.
const GazetteerPlace *Find(const std::vector<GazetteerPlace> &places, const char *name,
                           GazetteerPlace::Kind kind)
{
    for (const GazetteerPlace &p : places)
        if (p.kind == kind && p.name == QString::fromUtf8(name))
            return &p;
    return nullptr;
}

} // namespace

TEST(Gazetteer, PlacesStandWherePrintedMapsDrawThem)
{
    // 30 capitals and cities on every map that lists them, within 0.1 mm at print size.
    const char *kPlaces[] = {"London",  "Paris",       "Madrid",  "Rome",     "Berlin",      "Warsaw",
                             "Athens",  "Moscow",      "Cairo",   "Nairobi",  "Addis Ababa", "Lagos",
                             "Tehran",  "New Delhi",   "Beijing", "Shanghai", "Tokyo",       "Seoul",
                             "Jakarta", "Manila",      "Hanoi",   "Canberra", "Sydney",      "Ottawa",
                             "Toronto", "Mexico City", "Bogotá",  "Lima",     "Santiago",    "Buenos Aires"};
    // Converts 0.1 printed mm into paper units, the unit of the stored positions.
    const double tolerance = 0.1 * kUnitsPerPrintedMm;
    // Counts, over all maps, how often each listed name was checked. A name found on fewer than
    // two maps fails the loop at the end.
    std::map<std::string, int> seen;
    for (const ManifestEntry &mapEntry : ReadManifest(MAPC_MANIFEST)) {
        const std::vector<GazetteerPlace> places = GazetteerOf(mapEntry);
        const MapCompiler compiler(mapEntry);
        for (const GazetteerPlace &p : places) {
            for (const char *name : kPlaces) {
                // Country entries are skipped, so only the city or capital of that name is
                // compared with the projection.
                if (p.kind == GazetteerPlace::Kind::Country || p.name != QString::fromUtf8(name))
                    continue;
                double x = 0, y = 0;
                // ASSERT ends the whole test if PROJ cannot project a listed place on some map.
                ASSERT_TRUE(ProjAlone(mapEntry.proj, p.longitude, p.latitude, x, y)) << name;
                // The expected paper position takes PROJ's metres through the compiler's
                // MetresToPaper. The gazetteer's stored position is thus compared with a
                // projection made outside the compiler's own path.
                const Point expected = compiler.MetresToPaper({x, y});
                EXPECT_NEAR(p.position.x(), expected.x, tolerance) << name << " on " << mapEntry.FileName();
                EXPECT_NEAR(p.position.y(), expected.y, tolerance) << name << " on " << mapEntry.FileName();
                ++seen[name];
            }
        }
    }
    for (const char *name : kPlaces)
        EXPECT_GE(seen[name], 2) << name << " is in too few gazetteers";
}

TEST(Gazetteer, EveryMapNamesWhatItShows)
{
    // Pairs a map file with the country and capital it must name. An entry is erased once its map
    // is found, so whatever is left at the end names a map the manifest does not hold.
    std::map<std::string, std::pair<const char *, const char *>> expected{
        {"ASCOChina.mw0", {"China", "Beijing"}},       {"EUCOFrance.mw0", {"France", "Paris"}},
        {"AFMENigeria.mw0", {"Nigeria", "Abuja"}},     {"SAMEPeru.mw0", {"Peru", "Lima"}},
        {"ASCOJapan.mw0", {"Japan", "Tokyo"}},         {"EUCOGermany.mw0", {"Germany", "Berlin"}},
        {"NACOMexico.mw0", {"Mexico", "Mexico City"}}, {"AFCOSouth Africa.mw0", {"South Africa", "Pretoria"}},
    };
    for (const ManifestEntry &mapEntry : ReadManifest(MAPC_MANIFEST)) {
        SCOPED_TRACE(mapEntry.FileName());
        const std::vector<GazetteerPlace> places = GazetteerOf(mapEntry);
        const MapCompiler compiler(mapEntry);
        // Every place, of any kind, must lie inside the map's convex frame.
        const ConvexRegion frame(compiler.Frame());
        int countries = 0;
        for (const GazetteerPlace &p : places) {
            countries += p.kind == GazetteerPlace::Kind::Country;
            EXPECT_TRUE(frame.Contains({p.position.x(), p.position.y()})) << p.name.toStdString();
        }
        // Antarctica has no country; every other map shows at least one.
        if (mapEntry.name != "Antarctica") {
            EXPECT_GE(countries, 1);
        }
        // World maps of the whole globe must name more than 150 countries.
        if (mapEntry.region == "WL" && mapEntry.extent == ExtentKind::Globe) {
            EXPECT_GT(countries, 150);
        }
        const auto it = expected.find(mapEntry.FileName());
        if (it != expected.end()) {
            EXPECT_TRUE(Find(places, it->second.first, GazetteerPlace::Kind::Country)) << it->second.first;
            EXPECT_TRUE(Find(places, it->second.second, GazetteerPlace::Kind::Capital)) << it->second.second;
            expected.erase(it);
        }
    }
    // gtest builds the streamed message only when the check fails, so begin() is read only when
    // expected is not empty.
    EXPECT_TRUE(expected.empty()) << expected.begin()->first << " is not in the library";
}

TEST(Gazetteer, CountryNamesStandInsideTheFrameAndOffDisputedGround)
{
    const std::vector<ManifestEntry> maps = ReadManifest(MAPC_MANIFEST);
    // Returns a copy of the first manifest entry with that name. An unknown name records a failure
    // and returns a default entry, so the test goes on and reports later checks too.
    auto entry = [&maps](const char *name) {
        for (const ManifestEntry &mapEntry : maps)
            if (mapEntry.name == name)
                return mapEntry;
        ADD_FAILURE() << "no map " << name;
        return ManifestEntry{};
    };
    // Finland shows as a strip along the top of the Estonia map: its name stands clear
    // of the frame's line, not on it.
    {
        const ManifestEntry estonia = entry("Estonia");
        const ConvexRegion frame(MapCompiler(estonia).Frame());
        const std::vector<GazetteerPlace> places = GazetteerOf(estonia);
        const GazetteerPlace *finland = Find(places, "Finland", GazetteerPlace::Kind::Country);
        ASSERT_TRUE(finland);
        // The negative margin, unlike the positive tolerance used elsewhere with Contains, shrinks
        // the frame. Finland's name must stand a clear 3 printed mm inside the frame line.
        EXPECT_TRUE(frame.Contains({finland->position.x(), finland->position.y()}, -3 * kUnitsPerPrintedMm))
            << finland->position.x() << ", " << finland->position.y();
    }
    // Syria's name on the maps of Israel is not put in the Golan Heights (drawn here
    // round the area Israel holds, from the Hermon to the Yarmouk).
    const LineLL golan{{35.62, 33.25}, {35.76, 33.34}, {35.83, 33.28}, {35.81, 33.12}, {35.87, 32.90},
                       {35.83, 32.70}, {35.64, 32.68}, {35.63, 32.85}, {35.58, 33.00}, {35.62, 33.25}};
    // Counts the maps that name Syria. A map may leave it out, but at least one of the two must
    // name it.
    int named = 0;
    for (const char *name : {"Israel", "Israel and Lebanon"}) {
        SCOPED_TRACE(name);
        const std::vector<GazetteerPlace> places = GazetteerOf(entry(name));
        const GazetteerPlace *syria = Find(places, "Syria", GazetteerPlace::Kind::Country);
        if (!syria)
            continue; // no undisputed ground of its own on the map: no name for it
        ++named;
        // The check is made in longitude and latitude. InsideRing takes the ring, its bounding box
        // and the point.
        EXPECT_FALSE(InsideRing(golan, BoxOf(golan), {syria->longitude, syria->latitude}))
            << syria->longitude << ", " << syria->latitude;
    }
    EXPECT_GE(named, 1) << "the map of Israel and Lebanon shows Syria beyond the Golan Heights";
}

TEST(Gazetteer, CityListsHoldNoQuartersNorBorrowedFigures)
{
    // Found in the lists before: quarters of a city (Bucharest's sectors, Vienna's
    // districts, New Mosul, Old Basra) and figures that are not the place's own.
    const std::set<QString> kNever{"Ironville",
                                   "Meads",
                                   "Sector 2",
                                   "Sector 3",
                                   "Favoriten",
                                   "Pasragad Branch",
                                   QString::fromUtf8("Al Mawşil al Jadīdah"),
                                   QString::fromUtf8("Al Başrah al Qadīmah")};
    // Counts every city checked. The final bound of 5000 keeps the checks from passing on nearly
    // empty lists.
    int cities = 0;
    for (const ManifestEntry &mapEntry : ReadManifest(MAPC_MANIFEST)) {
        SCOPED_TRACE(mapEntry.FileName());
        const std::vector<GazetteerPlace> places = GazetteerOf(mapEntry);
        // The index loop lets the inner loop start after i, so each pair of places in one map is
        // compared once.
        for (std::size_t i = 0; i < places.size(); ++i) {
            const GazetteerPlace &p = places[i];
            if (p.kind != GazetteerPlace::Kind::City)
                continue;
            ++cities;
            EXPECT_FALSE(kNever.count(p.name)) << p.name.toStdString();
            // No two places of one country near each other with the very same figure.
            for (std::size_t j = i + 1; j < places.size(); ++j) {
                const GazetteerPlace &q = places[j];
                // Two cities of one country count as a borrowed figure when their populations are
                // equal and they lie under 0.25 degrees apart.
                if (q.kind == GazetteerPlace::Kind::City && q.country == p.country &&
                    q.population == p.population &&
                    AngularDistance({p.longitude, p.latitude}, {q.longitude, q.latitude}) < 0.25)
                    ADD_FAILURE() << p.name.toStdString() << " and " << q.name.toStdString() << " both have "
                                  << p.population;
            }
        }
    }
    EXPECT_GT(cities, 5000);
}

TEST(Gazetteer, SearchIgnoresAccentsAndCaseAndFindsWordStarts)
{
    std::vector<GazetteerPlace> places;
    // Builds a place with only kind, name and population set; the search reads no other field
    // here. The index comments below are the positions that SearchGazetteer returns.
    auto add = [&](GazetteerPlace::Kind kind, const char *name, qint64 population) {
        GazetteerPlace p;
        p.kind = kind;
        p.name = QString::fromUtf8(name);
        p.population = population;
        places.push_back(p);
    };
    using K = GazetteerPlace::Kind;
    add(K::City, "São Paulo", 10000000);                    // 0
    add(K::City, "Zürich", 400000);                         // 1
    add(K::City, "New York City", 8000000);                 // 2
    add(K::Country, "Democratic Republic of the Congo", 0); // 3
    add(K::Country, "Congo", 0);                            // 4
    add(K::City, "Newcastle", 300000);                      // 5
    add(K::Capital, "Brasília", 2000000);                   // 6
    add(K::City, "Łódź", 700000);                           // 7
    add(K::City, "Santos", 400000);                         // 8
    struct Case {
        const char *query;
        std::vector<int> found;
    };
    // Each case lists the indices in the order they must come. A larger population goes first, a
    // whole-name match precedes a word-start match, and empty or blank queries find nothing.
    for (const Case &c : std::vector<Case>{
             {"sao", {0}},
             {"SÃO P", {0}},
             {"zurich", {1}},
             {"ZÜR", {1}},
             {"new", {2, 5}},   // the larger city first
             {"york", {2}},     // a word inside the name
             {"congo", {4, 3}}, // the whole name first
             {"brasilia", {6}},
             {"lodz", {7}},
             {"ork", {}}, // not at a word's start
             {"xyzzy", {}},
             {"", {}},
             {"   ", {}},
         }) {
        EXPECT_EQ(kartavel::SearchGazetteer(places, QString::fromUtf8(c.query)), c.found) << c.query;
    }
    // The third argument caps the number of results. "s" starts São Paulo, Santos and other words,
    // yet only one index comes back.
    EXPECT_EQ(kartavel::SearchGazetteer(places, QStringLiteral("s"), 1).size(), 1u);
}

TEST(Gazetteer, CountiesOfAStateMapAreReadAndFound)
{
    // A state map's gazetteer: counties after the capital and cities; a county named as
    // its city comes after the city (a place before an area), and a whole-name match first.
    const QByteArray text = "Kartavel gazetteer 1\n"
                            "capital\tAustin\tUS\t931830\t3297.16\t2682.13\t-97.74306\t30.26715\n"
                            "city\tHouston\tUS\t2296224\t4100\t3000\t-95.36327\t29.76328\n"
                            "county\tHarris\tUS\t0\t4120\t2950\t-95.4\t29.86\n"
                            "county\tHouston\tUS\t0\t4000\t2300\t-95.42\t31.3\n"
                            "county\tTravis\tUS\t0\t3300\t2650\t-97.8\t30.33\n";
    // Rows follow the header line and hold kind, name, country, population, paper x and y, then
    // longitude and latitude.
    const std::vector<GazetteerPlace> places = kartavel::ParseGazetteer(text);
    ASSERT_EQ(places.size(), 5u);
    EXPECT_EQ(places[2].kind, GazetteerPlace::Kind::County);
    EXPECT_EQ(places[2].name, "Harris");
    EXPECT_EQ(kartavel::SearchGazetteer(places, QStringLiteral("har")), std::vector<int>{2});
    // City Houston (index 1) comes before county Houston (index 3), although both names match
    // whole.
    EXPECT_EQ(kartavel::SearchGazetteer(places, QStringLiteral("houston")), (std::vector<int>{1, 3}));
    // An unknown kind word is refused rather than read as some other kind.
    EXPECT_THROW(kartavel::ParseGazetteer("Kartavel gazetteer 1\nparish\tX\tUS\t0\t1\t1\t1\t1\n"),
                 kartavel::KartavelError);
}

TEST(Gazetteer, DamagedFilesAreRefusedWithTheLine)
{
    const QByteArray head = "Kartavel gazetteer 1\n";
    const QByteArray good = "city\tLima\tPE\t7737002\t100.5\t200.25\t-77.02824\t-12.04318\n";
    const std::vector<GazetteerPlace> ok = kartavel::ParseGazetteer(head + good);
    ASSERT_EQ(ok.size(), 1u);
    EXPECT_EQ(ok[0].name, QStringLiteral("Lima"));
    EXPECT_EQ(ok[0].position, QPointF(100.5, 200.25));
    EXPECT_EQ(ok[0].population, 7737002);
    // The damaged texts, in order, have a wrong header, too few fields, an unknown kind, an empty
    // name, a NaN x, a negative population, latitude 95 and an x of 1e300. Each must be refused
    // with kBadFileFormat.
    for (const QByteArray &bad :
         {QByteArray("not a gazetteer\n") + good, head + "city\tLima\tPE\t1\t2\n",
          head + "town\tLima\tPE\t1\t2\t3\t4\t5\n", head + "city\t\tPE\t1\t2\t3\t4\t5\n",
          head + "city\tLima\tPE\t1\tnan\t3\t4\t5\n", head + "city\tLima\tPE\t-5\t2\t3\t4\t5\n",
          head + "city\tLima\tPE\t1\t2\t3\t4\t95\n", head + "city\tLima\tPE\t1\t1e300\t3\t4\t5\n"}) {
        try {
            kartavel::ParseGazetteer(bad);
            ADD_FAILURE() << "accepted: " << bad.toStdString();
        } catch (const kartavel::KartavelError &e) {
            EXPECT_EQ(e.error().number, kartavel::err::kBadFileFormat);
        }
    }
    // A missing file reports its file error; the path names the gazetteer beside a map.
    EXPECT_EQ(kartavel::GazetteerPathForMap(QStringLiteral("/x/maps/EUCOFrance.mw0")),
              QStringLiteral("/x/maps/EUCOFrance.mwg"));
    try {
        kartavel::LoadGazetteer(QStringLiteral("/nonexistent/EUCOFrance.mwg"));
        ADD_FAILURE() << "a missing file was read";
    } catch (const kartavel::KartavelError &e) {
        EXPECT_EQ(e.error().number, kartavel::err::kFileNotFound);
    }
}
