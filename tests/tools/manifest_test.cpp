/*
 * Tests that parse manifest text into ManifestEntry records and check the committed manifest read
 * from MAPC_MANIFEST. Each entry is one tab-separated line. ParseManifest throws
 * std::runtime_error, with a message that carries the source name and line, for any malformed line
 * and for two maps that share a display name. The file also tests the helpers that pull parameters
 * out of a "+proj" string and the helper that turns a projection code into a display-name suffix.
 */
#include <gtest/gtest.h>

#include "manifest.h"

#include <set>
#include <stdexcept>

using namespace mapc;

TEST(MapManifest, ParsesEveryExtentForm)
{
    const std::string text =
        "# comment\n"
        "\n"
        "WL\tME\tWorld\t-180/180/-62/82\t+proj=merc\ti\t30\t1\n"
        "WL\tRO\tWorld\tglobe\t+proj=robin +lon_0=150\tl\t30\t1/2\n"
        "WL\tAZ\tArctic\tcap:35\t+proj=laea +lat_0=90\tl\t10\t-\n"
        "AR\tAZ\tAustralia\tplane:2250/2000\t+proj=laea +lon_0=134 +lat_0=-27\ti\t5\tr\n";
    const std::vector<ManifestEntry> maps = ParseManifest(text, "test");
    ASSERT_EQ(maps.size(), 4u);
    // The file name is region, projection and name joined with ".mw0", so WL + ME + World gives
    // "WLMEWorld.mw0".
    EXPECT_EQ(maps[0].FileName(), "WLMEWorld.mw0");
    EXPECT_EQ(maps[0].DisplayName(), "World - Mercator Projection");
    EXPECT_EQ(maps[0].extent, ExtentKind::Box);
    EXPECT_EQ(maps[0].south, -62);
    EXPECT_EQ(maps[0].line, 3);
    EXPECT_EQ(maps[1].extent, ExtentKind::Globe);
    EXPECT_EQ(maps[1].CentralMeridian(), 150);
    EXPECT_EQ(maps[2].extent, ExtentKind::Cap);
    EXPECT_EQ(maps[2].capRadius, 35);
    EXPECT_EQ(maps[2].CentralLatitude(), 90);
    EXPECT_EQ(maps[3].extent, ExtentKind::Plane);
    EXPECT_EQ(maps[3].halfHeightKm, 2000);
    EXPECT_EQ(maps[3].DisplayName(), "Australia - Azimuthal Projection");
}

TEST(MapManifest, RejectsBadLinesNamingTheLine)
{
    struct Case {
        const char *line;
        const char *complaint;
    };
    // Each case breaks one field. Examples are east below west in "10/0/0/10", a south of -95, a
    // cap of 120, a negative plane value, a river field empty on one side of "/", a "/" inside the
    // name, a ninth field other than "subdivisions", and a tenth field.
    const Case cases[] = {
        {"XX\tME\tWorld\tglobe\t+proj=robin\ti\t30\t1", "region code"},
        {"WL\tQQ\tWorld\tglobe\t+proj=robin\ti\t30\t1", "projection code"},
        {"WL\tME\tWorld\tglobe\t+proj=robin\ti\t30", "8 tab-separated fields"},
        {"WL\tME\tWorld\t10/0/0/10\t+proj=merc\ti\t30\t1", "extent"},
        {"WL\tME\tWorld\t0/10/-95/10\t+proj=merc\ti\t30\t1", "extent"},
        {"WL\tME\tWorld\tcap:120\t+proj=laea\ti\t30\t1", "cap radius"},
        {"WL\tME\tWorld\tplane:10/-1\t+proj=laea\ti\t30\t1", "plane extent"},
        {"WL\tME\tWorld\tglobe\tmerc\ti\t30\t1", "+proj="},
        {"WL\tME\tWorld\tglobe\t+proj=merc\tx\t30\t1", "resolution"},
        {"WL\tME\tWorld\tglobe\t+proj=merc\ti\tten\t1", "graticule"},
        {"WL\tME\tWorld\tglobe\t+proj=merc\ti\t30\tsome", "rivers"},
        {"WL\tME\tWorld\tglobe\t+proj=merc\ti\t30\t1/", "rivers"},
        {"WL\tME\tWorld\tglobe\t+proj=merc\ti\t30\t/1", "rivers"},
        {"WL\tME\tWor/ld\tglobe\t+proj=merc\ti\t30\t1", "file name"},
        {"US\tME\tTexas\tglobe\t+proj=merc\ti\t30\t1\tstates", "subject"},
        {"US\tME\tTexas\tglobe\t+proj=merc\ti\t30\t1\tsubdivisions\tmore", "fields"},
    };
    for (const Case &c : cases) {
        try {
            ParseManifest(std::string("# first\n") + c.line + "\n", "maps.tsv");
            ADD_FAILURE() << "accepted: " << c.line;
        } catch (const std::runtime_error &e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("maps.tsv:2"), std::string::npos) << message;
            EXPECT_NE(message.find(c.complaint), std::string::npos) << message;
        }
    }
    // Two maps that the catalogue would show under one name.
    EXPECT_THROW(ParseManifest("WL\tME\tWorld\tglobe\t+proj=robin\ti\t30\t1\n"
                               "EU\tME\tWorld\t0/10/0/10\t+proj=merc\ti\t30\t1\n",
                               "m"),
                 std::runtime_error);
}

TEST(MapManifest, MarksMapsAboutSubdivisions)
{
    // Only the optional ninth field "subdivisions" sets the flag. The eight-field France line
    // leaves it false.
    const std::vector<ManifestEntry> maps =
        ParseManifest("US\tCO\tTexas\t-107/-93/25/37\t+proj=lcc\th\t2\tauto\tsubdivisions\n"
                      "EU\tCO\tFrance\t-5/10/41/52\t+proj=lcc\th\t2\tauto\n",
                      "maps.tsv");
    ASSERT_EQ(maps.size(), 2u);
    EXPECT_TRUE(maps[0].subdivisions);
    EXPECT_FALSE(maps[1].subdivisions);
    // The library marks the maps a "States" worksheet is made on, and no map of a
    // country without states in the outlines.
    std::set<std::string> marked;
    // ReadManifest reads the manifest file at this path, unlike ParseManifest, which takes the
    // text itself.
    for (const ManifestEntry &mapEntry : ReadManifest(MAPC_MANIFEST))
        if (mapEntry.subdivisions)
            marked.insert(mapEntry.DisplayName());
    for (const char *name :
         {"United States - Conic Projection", "West - Conic Projection", "Canada - Conic Projection",
          "Texas - Conic Projection", "Australia - Conic Projection", "Brazil - Equidistant Projection",
          "China - Conic Projection", "India - Conic Projection", "Russia - Conic Projection"})
        EXPECT_TRUE(marked.count(name)) << name;
    for (const char *name :
         {"World - Robinson Projection", "Europe - Conic Projection", "France - Conic Projection",
          "North America - Conic Projection", "Mexico - Conic Projection"})
        EXPECT_FALSE(marked.count(name)) << name;
}

TEST(MapManifest, ReadsProjParameters)
{
    struct Case {
        const char *proj;
        const char *name;
        double number; // with fallback -1
    };
    // A leading "+" on a number is accepted. A missing key, an empty value or a non-number yields
    // the fallback. In "+proj=lcc+lat_1=33" there is no space, so "lat_1" is part of the proj
    // value and not a key of its own.
    const Case cases[] = {
        {"+proj=nsper +h=35785831 +lon_0=10", "h", 35785831},
        {"+proj=nsper +h=35785831 +lon_0=10", "lon_0", 10},
        {"+proj=laea +lat_0=-27.5", "lat_0", -27.5},
        {"+proj=laea +lat_0=+45", "lat_0", 45},
        {"+proj=merc +R=6.4e6", "R", 6.4e6},
        {"+proj=merc", "lon_0", -1},
        {"+proj=merc +lon_0=", "lon_0", -1},
        {"+proj=merc +lon_0=east", "lon_0", -1},
        {"+proj=lcc +lat_1=33 +lat_2=45", "lat_2", 45},
        {"+proj=lcc+lat_1=33", "lat_1", -1}, // part of the +proj value
    };
    for (const Case &c : cases)
        EXPECT_EQ(ProjNumber(c.proj, c.name, -1), c.number) << c.proj << " " << c.name;
    EXPECT_EQ(ProjValue("+proj=robin +lon_0=150", "proj"), "robin");
    EXPECT_EQ(ProjValue("+lon_0=150 +proj=ortho", "proj"), "ortho");
    EXPECT_EQ(ProjValue("+lon_0=150", "proj"), "");
}

TEST(MapManifest, ProjectionSuffixes)
{
    EXPECT_EQ(ProjectionSuffix("ME"), " - Mercator Projection");
    EXPECT_EQ(ProjectionSuffix("VP"), " - Vertical Perspective");
    EXPECT_EQ(ProjectionSuffix("EA"), " - Equal-Area Projection");
    // An unknown code comes back unchanged, without the " - " prefix.
    EXPECT_EQ(ProjectionSuffix("XX"), "XX");
}

TEST(MapManifest, LibraryCoversRegionsProjectionsAndTheWorld)
{
    const std::vector<ManifestEntry> maps = ReadManifest(MAPC_MANIFEST);
    EXPECT_GE(maps.size(), 60u);
    std::set<std::string> regions, projections, worldProjections, names;
    for (const ManifestEntry &m : maps) {
        regions.insert(m.region);
        projections.insert(m.projection);
        if (m.region == "WL")
            worldProjections.insert(m.projection);
        // set::insert returns false in .second when the name is already present, so any repeated
        // display name fails here.
        EXPECT_TRUE(names.insert(m.DisplayName()).second) << m.DisplayName();
    }
    EXPECT_EQ(regions.size(), 10u);
    // The library must use exactly these nine projection codes, no more and no fewer.
    EXPECT_EQ(projections, (std::set<std::string>{"ME", "AZ", "CO", "RO", "HA", "VP", "ER", "ED", "EA"}));
    EXPECT_GE(worldProjections.size(), 7u);
    for (const char *hemisphere :
         {"WLAZWestern Hemisphere.mw0", "WLVPWestern Hemisphere.mw0", "WLEDNorthern Hemisphere.mw0",
          "USCOUnited States.mw0", "CACOCanada.mw0", "ARCOAustralia.mw0", "EUCOBritish Isles.mw0",
          "EUMEMediterranean.mw0", "ASMEMiddle East.mw0", "NAMECentral America and the Caribbean.mw0",
          "ASMESouth-East Asia.mw0", "WLAZArctic.mw0", "WLAZAntarctica.mw0"}) {
        bool found = false;
        for (const ManifestEntry &m : maps)
            found = found || m.FileName() == hemisphere;
        EXPECT_TRUE(found) << hemisphere;
    }
}

TEST(MapManifest, EveryCountryOfTheEuropeanUnionAndTheG20HasAMapOfItsOwn)
{
    std::set<std::string> names;
    for (const ManifestEntry &m : ReadManifest(MAPC_MANIFEST))
        names.insert(m.name);
    // These names are matched against the bare name field, so a map of the country in any
    // projection or region satisfies the check.
    for (const char *country :
         {// The European Union
          "Austria", "Belgium", "Bulgaria", "Croatia", "Cyprus", "Czechia", "Denmark", "Estonia", "Finland",
          "France", "Germany", "Greece", "Hungary", "Ireland", "Italy", "Latvia", "Lithuania", "Luxembourg",
          "Malta", "Netherlands", "Poland", "Portugal", "Romania", "Slovakia", "Slovenia", "Spain", "Sweden",
          // The G20's other members
          "Argentina", "Australia", "Brazil", "Canada", "China", "India", "Indonesia", "Japan", "Mexico",
          "Russia", "Saudi Arabia", "South Africa", "South Korea", "Turkey", "United Kingdom",
          "United States"})
        EXPECT_TRUE(names.count(country)) << country;
}
