// The fillable areas of the compiled library: where a click lands, what each
// area is called and which touch, and that unfilled they change nothing drawn.
#include <gtest/gtest.h>

#include "compiler.h"
#include "manifest.h"
#include "writer.h"

#include "canvas/picture.h"
#include "canvas/renderer.h"
#include "worksheet/gazetteer.h"
#include "worksheet/map_layers.h"

#include <QImage>
#include <QPainter>

#include <map>
#include <set>

using namespace mapc;
using namespace kartavel::canvas;

namespace {

// Finds the manifest entry for a map file. The manifest is read once, on the first call, into a
// function-local static, so the reference returned stays valid for the rest of the process. A name
// the manifest does not list throws std::runtime_error, which fails the calling test rather than
// letting it pass vacuously.
const ManifestEntry &Entry(const std::string &file)
{
    static const std::vector<ManifestEntry> mapEntries = ReadManifest(MAPC_MANIFEST);
    for (const ManifestEntry &mapEntry : mapEntries)
        if (mapEntry.FileName() == file)
            return mapEntry;
    throw std::runtime_error("no map " + file);
}

// Each map read once for all the tests.
const Picture &Map(const std::string &file)
{
    // A cache keyed by file name, so each map is loaded once on first request and shared by every
    // test. std::map never moves its nodes on insert, so references handed out earlier stay valid
    // as more maps are loaded.
    static std::map<std::string, Picture> loaded;
    auto it = loaded.find(file);
    if (it == loaded.end())
        it = loaded
                 .emplace(file, LoadPictureFile(QStringLiteral(MAPC_LIBRARY_DIR "/") +
                                                QString::fromStdString(file)))
                 .first;
    return it->second;
}

// Gives pointers to every member of the areas layer, in the layer's own member order, or an empty
// vector when the picture has no such layer. The pointers point into the picture, so they are good
// only while that picture lives unchanged. The preserved order is what the
// countries-before-subdivisions check relies on.
std::vector<const Object *> Areas(const Picture &picture)
{
    std::vector<const Object *> areas;
    const Handle layer = picture.findLayer(kartavel::kLayerAreas);
    if (layer == kNoHandle)
        return areas;
    for (Handle h : picture.at(layer).members)
        areas.push_back(&picture.at(h));
    return areas;
}

// The code of the area a click at the place finds, empty for none.
std::string ClickAt(const std::string &file, LonLat place)
{
    // The compiler is built from the same manifest entry that made the map, so ToPaper uses the
    // map's own projection and frame. The paper point is then hit-tested against the cached
    // picture.
    const MapCompiler compiler(Entry(file));
    const Point p = compiler.ToPaper(place);
    const Picture &picture = Map(file);
    const Handle hit = picture.areaAt({p.x, p.y});
    // A miss gives an empty string, which is what the cases table writes as "" for water and for
    // places off the map.
    return hit == kNoHandle ? std::string() : picture.at(hit).tag("Area").toStdString();
}

} // namespace

TEST(MapAreas, AClickFindsTheAreaThere)
{
    struct Case {
        const char *map;
        const char *place;
        LonLat where;
        const char *area; // "" for none
    };
    // Each case names a map, a readable place and a lon/lat pair. Enclaves (Lesotho, the Vatican)
    // expect the inner area even though the outer country surrounds them. Water expects no area.
    // Toronto on the states map expects a province, so subdivisions reach past the national
    // border. Denver on the world map expects only "US", because that map has no states.
    const Case cases[] = {
        {"WLROWorld.mw0", "Paris", {2.35, 48.86}, "FR"},
        {"EUCOFrance.mw0", "the Massif Central", {2.9, 45.3}, "FR"},
        {"AFMEEast Africa.mw0", "Lake Victoria", {33.0, -1.0}, ""},
        {"AFMEEast Africa.mw0", "Kampala", {32.58, 0.35}, "UG"},
        {"AFCOSouthern Africa.mw0", "Maseru, in Lesotho inside South Africa", {27.6, -29.4}, "LS"},
        {"AFCOSouthern Africa.mw0", "Bloemfontein", {26.2, -29.1}, "ZA"},
        {"AFCOSouthern Africa.mw0", "the Indian Ocean", {40.0, -33.0}, ""},
        {"ASMEIndonesia.mw0", "Borneo's Indonesian part", {114.0, 0.0}, "ID"},
        {"ASMEIndonesia.mw0", "Sulawesi", {120.3, -2.0}, "ID"},
        {"ASMEIndonesia.mw0", "Borneo's Malaysian part", {116.5, 5.3}, "MY"},
        {"WLROWorld.mw0", "Java", {110.0, -7.4}, "ID"},
        {"EUCOItaly.mw0", "the Vatican inside Rome", {12.4533, 41.9033}, "VA"},
        {"EUCOItaly.mw0", "Rome", {12.5, 41.87}, "IT"},
        {"USCOUnited States.mw0", "Austin", {-97.74, 30.27}, "US-TX"},
        {"USCOUnited States.mw0", "Denver", {-104.99, 39.74}, "US-CO"},
        {"USCOUnited States.mw0", "Lake Superior", {-87.5, 47.6}, ""},
        {"USCOUnited States.mw0", "Toronto", {-79.38, 43.70}, "CA-ON"},
        {"CACOCanada.mw0", "Winnipeg", {-97.14, 49.9}, "CA-MB"},
        {"WLROWorld.mw0", "Denver, on a map without states", {-104.99, 39.74}, "US"},
        {"WLROWorld Pacific.mw0", "Chukotka, across the seam", {175.0, 66.0}, "RU"},
        {"WLAZAntarctica.mw0", "the South Pole", {0.0, -90.0}, "AQ"},
        {"WLROWorld.mw0", "the South Pole", {0.0, -89.5}, "AQ"},
        {"WLVPPacific Ocean.mw0", "Hawaii", {-155.5, 19.6}, "US"},
        {"WLVPPacific Ocean.mw0", "the open Pacific (the Congo is behind the globe)", {-140.0, -10.0}, ""},
    };
    // EXPECT rather than ASSERT, so every failing case is reported in one run. The message names
    // both the map and the place.
    for (const Case &c : cases)
        EXPECT_EQ(ClickAt(c.map, c.where), c.area) << c.map << ": " << c.place;
}

TEST(MapAreas, APointOnASharedBorderFindsOneOfTheTwo)
{
    // The drawn border between France, Spain and Andorra: a click on the line finds
    // exactly one of them, never none (the outlines, simplified each on its own, must
    // leave no gap).
    const std::string file = "EUCOFrance.mw0";
    const Picture &map = Map(file);
    const MapCompiler compiler(Entry(file));
    // Without the international borders layer there are no vertices to probe, so the test stops
    // here.
    const Handle borders = map.findLayer(kartavel::kLayerInternational);
    ASSERT_NE(borders, kNoHandle);
    int onBorder = 0;
    for (Handle h : map.at(borders).members) {
        const Object &line = map.at(h);
        // Hidden lines are skipped; only the border a reader can see has to be covered by an area.
        if (!line.visible)
            continue;
        // Every vertex of every visible line is turned back into lon/lat. ToLonLat must succeed
        // for each one, since a vertex the compiler cannot invert would mean a line drawn outside
        // its projection.
        for (const QPointF &p : line.points) {
            LonLat place;
            ASSERT_TRUE(compiler.ToLonLat({p.x(), p.y()}, place));
            // The box is lon -1.7 to 3.1 and lat 42.3 to 43.4. For example, a vertex at 0.5, 42.7
            // is counted and probed, while one at 4.0, 43.0 is skipped.
            if (place.lon < -1.7 || place.lon > 3.1 || place.lat < 42.3 || place.lat > 43.4)
                continue; // the Pyrenees only
            ++onBorder;
            // The hit test uses the vertex's own paper point, so no projection round trip can move
            // it off the line.
            const Handle hit = map.areaAt(p);
            ASSERT_NE(hit, kNoHandle) << "a gap at " << place.lon << "," << place.lat;
            const QString code = map.at(hit).tag("Area");
            EXPECT_TRUE(code == "FR" || code == "ES" || code == "AD") << code.toStdString();
        }
    }
    // At least 21 probed vertices are required, so the test cannot pass with nothing checked if
    // the box or the layer misses the border.
    EXPECT_GT(onBorder, 20);
}

TEST(MapAreas, EveryAreaIsTaggedAndNamedAsTheGazetteerNamesIt)
{
    for (const char *file :
         {"WLROWorld.mw0", "EUCOEurope.mw0", "USCOUnited States.mw0", "ASCOChina.mw0", "WLAZArctic.mw0"}) {
        SCOPED_TRACE(file);
        const Picture &map = Map(file);
        // Right above the sea, under every line.
        ASSERT_GE(map.topLevel().size(), 3);
        EXPECT_EQ(map.at(map.topLevel()[0]).tag("Background"), "Layer");
        EXPECT_EQ(map.at(map.topLevel()[1]).tag("Areas"), "Layer");
        // Maps country code to gazetteer name, using only Country entries. A later entry with the
        // same code overwrites an earlier one.
        std::map<QString, QString> gazetteer;
        for (const kartavel::GazetteerPlace &p :
             kartavel::LoadGazetteer(QStringLiteral(MAPC_LIBRARY_DIR "/") +
                                     QString::fromStdString(GazetteerFileName(Entry(file)))))
            if (p.kind == kartavel::GazetteerPlace::Kind::Country)
                gazetteer[p.country] = p.name;
        // insert().second is false when the code was already seen, so a duplicate area code fails
        // here.
        std::set<QString> codes;
        // Turns true at the first subdivision. Any country after that point fails, which enforces
        // that all countries come before all subdivisions.
        bool subdivisions = false;
        for (const Object *area : Areas(map)) {
            EXPECT_EQ(area->type, ObjType::Area);
            EXPECT_TRUE(area->transparent) << "unfilled";
            const QString code = area->tag("Area"), kind = area->tag("AreaKind");
            EXPECT_TRUE(codes.insert(code).second) << "one area per code: " << code.toStdString();
            if (kind == "country") {
                EXPECT_FALSE(subdivisions) << "countries come first";
                EXPECT_EQ(area->tag("Country"), code);
                // Names are compared only for codes the gazetteer knows. count() is used so that
                // operator[] cannot insert an empty name.
                if (gazetteer.count(code)) {
                    EXPECT_EQ(area->tag("AreaName"), gazetteer[code]) << code.toStdString();
                }
            } else {
                EXPECT_EQ(kind, "subdivision");
                subdivisions = true;
                // A subdivision code must start with its Country tag and a hyphen. For example,
                // "US-TX" passes with Country "US".
                EXPECT_TRUE(code.startsWith(area->tag("Country") + "-")) << code.toStdString();
                EXPECT_FALSE(area->tag("AreaName").isEmpty());
                EXPECT_FALSE(area->tag("AreaName").contains('(')) << area->tag("AreaName").toStdString();
            }
        }
        // A map has subdivision areas exactly when its manifest entry says it should.
        EXPECT_EQ(subdivisions, Entry(file).subdivisions);
        EXPECT_GT(codes.size(), 3u);
    }
}

TEST(MapAreas, TouchesAreSymmetricAndKnowTheNeighbours)
{
    struct Pair {
        const char *map, *a, *b;
        bool touch;
    };
    const Pair pairs[] = {
        {"EUCOEurope.mw0", "FR", "ES", true},
        {"EUCOEurope.mw0", "DE", "PL", true},
        {"EUCOEurope.mw0", "FR", "GB", false}, // the Channel
        {"AFCOSouthern Africa.mw0", "LS", "ZA", true},
        {"USCOUnited States.mw0", "US-TX", "US-OK", true},
        {"USCOUnited States.mw0", "US-AZ", "US-CO", false}, // meet at a corner only
        {"USCOUnited States.mw0", "US-WA", "CA-BC", true},  // across the national border
        {"USCOUnited States.mw0", "US-TX", "MX", false},    // a state and a country: not of one kind
        {"USCOUnited States.mw0", "US", "CA", true},
        {"WLROWorld.mw0", "BR", "AR", true},
        {"WLROWorld.mw0", "AU", "NZ", false},
    };
    for (const Pair &p : pairs) {
        // The table of neighbours is rebuilt for each pair. This is cheap because Map() returns
        // the cached picture.
        std::map<QString, QStringList> touches;
        for (const Object *area : Areas(Map(p.map)))
            touches[area->tag("Area")] = area->tag("Touches").split(' ', Qt::SkipEmptyParts);
        // Both codes must exist on the map, or the touch check below would silently compare
        // against an empty list.
        ASSERT_TRUE(touches.count(p.a) && touches.count(p.b)) << p.map << " " << p.a << " " << p.b;
        EXPECT_EQ(touches[p.a].contains(p.b), p.touch) << p.map << ": " << p.a << " " << p.b;
    }
}

TEST(MapAreas, EveryMapsNeighboursAreMutualAndItsSubjectMarked)
{
    for (const ManifestEntry &mapEntry : ReadManifest(MAPC_MANIFEST)) {
        SCOPED_TRACE(mapEntry.FileName());
        // Each map is loaded by value here rather than through the cache, since every manifest
        // entry is visited only once.
        const Picture map = LoadPictureFile(QStringLiteral(MAPC_LIBRARY_DIR "/") +
                                            QString::fromStdString(mapEntry.FileName()));
        // A touches B exactly when B touches A, both of one kind.
        std::map<QString, std::pair<QString, QStringList>> areas;
        for (const Object *area : Areas(map))
            areas[area->tag("Area")] = {area->tag("AreaKind"),
                                        area->tag("Touches").split(' ', Qt::SkipEmptyParts)};
        EXPECT_FALSE(areas.empty());
        for (const auto &[code, area] : areas) {
            for (const QString &other : area.second) {
                // ASSERT, because areas[other] below would otherwise insert an empty entry for an
                // unknown code.
                ASSERT_TRUE(areas.count(other)) << other.toStdString();
                EXPECT_NE(other, code);
                EXPECT_EQ(areas[other].first, area.first);
                // The neighbour must list this area back; a one-sided touch fails with both codes
                // in the message.
                EXPECT_TRUE(areas[other].second.contains(code))
                    << code.toStdString() << " " << other.toStdString();
            }
        }
        // Maps about states and provinces open with their borders shown.
        EXPECT_EQ(kartavel::IsSubdivisionMap(map), mapEntry.subdivisions);
        const Handle national = map.findLayer(kartavel::kLayerNational);
        // Maps without a national layer skip this check. Where the layer exists, it is visible
        // exactly on subdivision maps.
        if (national != kNoHandle) {
            EXPECT_EQ(map.at(national).visible, mapEntry.subdivisions);
        }
    }
}

TEST(MapAreas, UnfilledAreasLeaveEveryMapAsItWas)
{
    // Drawn with and without the layer of areas: not a pixel differs.
    for (const char *file : {"WLROWorld.mw0", "USCOUnited States.mw0", "EUCOItaly.mw0",
                             "AFCOSouthern Africa.mw0", "WLVPPacific Ocean.mw0"}) {
        SCOPED_TRACE(file);
        const Picture &map = Map(file);
        // A copy with the areas layer removed. It must be non-empty first, or equal renders would
        // prove nothing.
        Picture without = map;
        const Handle layer = without.findLayer(kartavel::kLayerAreas);
        ASSERT_NE(layer, kNoHandle);
        ASSERT_FALSE(without.at(layer).members.isEmpty());
        without.remove(layer);
        // Both pictures are drawn at one fifth size onto a white RGB32 image, with the whole
        // picture as the source rectangle. This makes the two renders differ only by what the
        // layer adds.
        auto render = [](const Picture &picture) {
            const QSizeF size = picture.size();
            QImage image((size / 5).toSize(), QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            RenderPicture(painter, picture, QRectF(QPointF(0, 0), size), QRectF(QPointF(0, 0), size / 5));
            return image;
        };
        // QImage equality compares every pixel, so any trace of an unfilled area fails the test.
        EXPECT_TRUE(render(map) == render(without));
    }
}

TEST(MapAreas, TheStatesSampleShowsItsStateLines)
{
    // "States of the West and Middle" numbers twenty states: the lines between them show.
    const Picture sample = LoadPictureFile(QStringLiteral(MAPC_SAMPLES_DIR "/Place Names as Answers.mw2"));
    // The sample worksheet, not a library map: its national layer must exist, be visible and mark
    // it as a subdivision map.
    const Handle national = sample.findLayer(kartavel::kLayerNational);
    ASSERT_NE(national, kNoHandle);
    EXPECT_TRUE(sample.at(national).visible);
    EXPECT_TRUE(kartavel::IsSubdivisionMap(sample));
}
