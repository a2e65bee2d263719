// The compiled library as the program finds it in its "maps" folder.
#include <gtest/gtest.h>

#include "compiler.h"
#include "gshhg.h"
#include "manifest.h"
#include "map_layers.h"
#include "segment_cells.h"
#include "writer.h"

#include "canvas/picture.h"
#include "canvas/renderer.h"
#include "shell/catalogue_search.h"
#include "shell/map_selection.h"
#include "worksheet/gazetteer.h"

#include <QImage>
#include <QLineF>
#include <QPolygonF>
#include <QPainter>
#include <QRegularExpression>

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

using namespace mapc;
using namespace kartavel::canvas;

namespace {

const std::map<std::string, LayerKind> kTags{
    {"Background", LayerKind::Background},
    {"Coastlines", LayerKind::Coastlines},
    {"Rivers", LayerKind::Rivers},
    {"International Boundaries", LayerKind::International},
    {"National Boundaries", LayerKind::National},
    {"Latitude and Longitude", LayerKind::Graticule},
    {"Frame", LayerKind::Frame},
};

struct LoadedMap {
    ManifestEntry mapEntry;
    Picture picture;
    std::map<LayerKind, const Object *> layers;
};

class MapLibrary : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_maps = new std::vector<LoadedMap>;
        for (const ManifestEntry &mapEntry : ReadManifest(MAPC_MANIFEST)) {
            LoadedMap map{mapEntry,
                          LoadPictureFile(QString::fromStdString(std::string(MAPC_LIBRARY_DIR) + "/" +
                                                                 mapEntry.FileName())),
                          {}};
            s_maps->push_back(std::move(map));
        }
        // Layer pointers only once the vector no longer moves.
        for (LoadedMap &map : *s_maps) {
            for (Handle h : map.picture.topLevel()) {
                const Object &o = map.picture.at(h);
                for (const auto &[tag, kind] : kTags)
                    if (o.isLayer() && o.tag(QString::fromStdString(tag)) == "Layer")
                        map.layers[kind] = &o;
            }
        }
    }
    static void TearDownTestSuite()
    {
        delete s_maps;
        s_maps = nullptr;
    }
    static std::vector<LoadedMap> *s_maps;
};

std::vector<LoadedMap> *MapLibrary::s_maps = nullptr;

bool InGazetteer(const ManifestEntry &mapEntry, const char *name)
{
    for (const kartavel::GazetteerPlace &p : kartavel::LoadGazetteer(
             QString::fromStdString(std::string(MAPC_LIBRARY_DIR) + "/" + GazetteerFileName(mapEntry))))
        if (p.kind != kartavel::GazetteerPlace::Kind::City && p.name == QLatin1String(name))
            return true;
    return false;
}

std::vector<const Object *> Members(const Picture &picture, const Object *layer)
{
    std::vector<const Object *> out;
    for (Handle h : layer->members)
        out.push_back(&picture.at(h));
    return out;
}

// A county line that shows on the map.
bool IsShownCountyLine(const Object *part)
{
    return part->visible && mapc::testing::IsCountyLine(*part);
}

// A US state's map: its internal borders' layer carries county lines.
bool HasCountyLines(const LoadedMap &map)
{
    const auto national = map.layers.find(LayerKind::National);
    if (national == map.layers.end())
        return false;
    for (const Object *part : Members(map.picture, national->second))
        if (IsShownCountyLine(part))
            return true;
    return false;
}

} // namespace

TEST_F(MapLibrary, EveryMapHasItsLayersTaggedAndStyled)
{
    for (const LoadedMap &map : *s_maps) {
        SCOPED_TRACE(map.mapEntry.FileName());
        const QVector<Handle> &top = map.picture.topLevel();
        // The feature layers and the fillable areas (tested on their own), only layers.
        ASSERT_EQ(static_cast<std::size_t>(top.size()), map.layers.size() + 1) << "only layers at the top";
        EXPECT_EQ(map.picture.at(top[1]).tag("Areas"), "Layer");
        for (LayerKind required : {LayerKind::Background, LayerKind::Coastlines, LayerKind::Rivers,
                                   LayerKind::Graticule, LayerKind::Frame})
            ASSERT_TRUE(map.layers.count(required)) << LayerTag(required);
        EXPECT_EQ(map.picture.at(top.front()).tag("Background"), "Layer");
        EXPECT_EQ(map.picture.at(top.back()).tag("Frame"), "Layer");
        const bool counties = HasCountyLines(map);
        for (const auto &[kind, layer] : map.layers) {
            // Shown as the feature list's first check marks say: internal borders (but on
            // maps about subdivisions, and a state's map with its counties) and the
            // graticule unchecked, the rest checked.
            const bool shown = (kind != LayerKind::National || map.mapEntry.subdivisions || counties) &&
                               kind != LayerKind::Graticule;
            EXPECT_EQ(layer->visible, shown) << LayerTag(kind);
            EXPECT_EQ(layer->status, shown ? 3 : 2) << LayerTag(kind);
            const std::vector<const Object *> parts = Members(map.picture, layer);
            if (kind == LayerKind::Background || kind == LayerKind::Frame) {
                ASSERT_EQ(parts.size(), 1u);
                EXPECT_EQ(parts[0]->type, ObjType::Polygon);
                continue;
            }
            // The first member keeps its colour when the layer is recoloured, so it is a hidden
            // key; the lines follow it with the same default style.
            ASSERT_GE(parts.size(), 2u) << LayerTag(kind);
            EXPECT_FALSE(parts[0]->visible);
            const LayerStyle style = DefaultStyle(kind);
            for (const Object *part : parts) {
                EXPECT_EQ(part->type, ObjType::Polyline);
                if (kind == LayerKind::National && IsShownCountyLine(part))
                    continue; // lighter than the state lines
                EXPECT_EQ(part->lineColor, style.lineColor);
                EXPECT_FLOAT_EQ(float(part->lineWidth), float(style.lineWidth)); // stored in single precision
                EXPECT_EQ(part->lineStyle, style.lineStyle);
            }
            // Only a map without rivers, or without any shore, has a second hidden part (and
            // nothing else).
            const bool empty = (kind == LayerKind::Rivers || kind == LayerKind::Coastlines) &&
                               parts.size() == 2 && !parts[1]->visible;
            for (std::size_t i = 1; i < parts.size(); ++i)
                EXPECT_TRUE(parts[i]->visible || empty) << LayerTag(kind);
        }
    }
}

TEST_F(MapLibrary, NoVertexOutsideTheFrameNorNonFinite)
{
    for (const LoadedMap &map : *s_maps) {
        SCOPED_TRACE(map.mapEntry.FileName());
        const Object *frameLayer = map.layers.at(LayerKind::Frame);
        const Object &framePart = map.picture.at(frameLayer->members.front());
        Line outline;
        for (const QPointF &p : framePart.points)
            outline.push_back({p.x(), p.y()});
        const ConvexRegion frame(outline);
        const QSizeF size = map.picture.size();
        int outside = 0, nonFinite = 0;
        for (const Object &o : map.picture.objects()) {
            for (const QPointF &p : o.points) {
                if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
                    ++nonFinite;
                // Stored as single precision: allow for its rounding.
                else if (!frame.Contains({p.x(), p.y()}, 0.01) || p.x() < -0.01 || p.y() < -0.01 ||
                         p.x() > size.width() + 0.01 || p.y() > size.height() + 0.01)
                    ++outside;
            }
        }
        EXPECT_EQ(nonFinite, 0);
        EXPECT_EQ(outside, 0);
    }
}

TEST_F(MapLibrary, NoSegmentJumpsAcrossTheMap)
{
    // A segment's length on paper must fit the distance its ends have on the globe;
    // a line that wrapped round the seam would join two near places across the map.
    for (const LoadedMap &map : *s_maps) {
        SCOPED_TRACE(map.mapEntry.FileName());
        const MapCompiler compiler(map.mapEntry);
        const double unitsPerDegree = compiler.Scale() * 6371000 * M_PI / 180;
        int jumps = 0;
        for (LayerKind kind :
             {LayerKind::Coastlines, LayerKind::Rivers, LayerKind::International, LayerKind::National}) {
            if (!map.layers.count(kind))
                continue;
            for (const Object *part : Members(map.picture, map.layers.at(kind))) {
                if (!part->visible)
                    continue;
                for (qsizetype i = 1; i < part->points.size(); ++i) {
                    const QPointF a = part->points[i - 1], b = part->points[i];
                    const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
                    if (length < 100)
                        continue;
                    LonLat la, lb;
                    ASSERT_TRUE(compiler.ToLonLat({a.x(), a.y()}, la));
                    ASSERT_TRUE(compiler.ToLonLat({b.x(), b.y()}, lb));
                    if (length > 20 * AngularDistance(la, lb) * unitsPerDegree + 50) {
                        ++jumps;
                        ADD_FAILURE() << LayerTag(kind) << " jumps from " << la.lon << "," << la.lat << " to "
                                      << lb.lon << "," << lb.lat;
                    }
                }
            }
        }
        EXPECT_EQ(jumps, 0);
    }
}

TEST_F(MapLibrary, EveryMapHasTheLayersItsRegionHasDataFor)
{
    // Independently of the compiler's own path: does the database have any line
    // of the kind well inside the frame?
    Gshhg source;
    for (const LoadedMap &map : *s_maps) {
        SCOPED_TRACE(map.mapEntry.FileName());
        const MapCompiler compiler(map.mapEntry);
        const ConvexRegion frame(compiler.Frame());
        auto hasData = [&](const std::string &selection) {
            for (const LineLL &piece :
                 source.Extract(compiler.DataRegion(), map.mapEntry.resolution, selection))
                for (const LonLat &p : piece)
                    if (compiler.InDomain(p) && frame.Contains(compiler.ToPaper(p), -2))
                        return true;
            return false;
        };
        EXPECT_EQ(map.layers.count(LayerKind::International) > 0, hasData("-N1"));
        // Internal borders come from the database, and for China, India and Russia from the
        // country outlines.
        // country outlines (maps showing one of their capitals have them; a map with
        // only a border strip of them may not).
        bool outlined = false, core = false;
        for (const auto &[country, capital] :
             {std::pair{"China", "Beijing"}, {"India", "New Delhi"}, {"Russia", "Moscow"}}) {
            outlined = outlined || InGazetteer(map.mapEntry, country);
            core = core || InGazetteer(map.mapEntry, capital);
        }
        if (core || hasData("-N2")) {
            EXPECT_TRUE(map.layers.count(LayerKind::National));
        } else if (!outlined && !HasCountyLines(map)) {
            EXPECT_FALSE(map.layers.count(LayerKind::National));
        }
        // Rivers is always there (the feature list counts on it); it has lines when the data has.
        bool riverLines = false;
        for (const Object *part : Members(map.picture, map.layers.at(LayerKind::Rivers)))
            riverLines = riverLines || part->visible;
        const std::string rivers = compiler.ChooseRivers(source);
        if (!rivers.empty()) {
            EXPECT_EQ(riverLines, hasData(rivers));
        } else {
            EXPECT_FALSE(riverLines);
        }
    }
    // The countries whose internal borders the data holds show them: the shoreline
    // database's for the Americas and Australia, the country outlines' beyond.
    for (const LoadedMap &map : *s_maps) {
        if (map.mapEntry.name == "United States" || map.mapEntry.name == "Canada" ||
            map.mapEntry.name == "Australia" || map.mapEntry.name == "China" ||
            map.mapEntry.name == "India" || map.mapEntry.name == "Russia") {
            EXPECT_TRUE(map.layers.count(LayerKind::National)) << map.mapEntry.FileName();
        }
    }
}

TEST_F(MapLibrary, FolderHoldsExactlyTheManifestUnderUniqueNames)
{
    const QDir folder(QStringLiteral(MAPC_LIBRARY_DIR));
    std::set<std::string> files, displayNames;
    for (const QString &name : folder.entryList({QStringLiteral("*mw0")}, QDir::Files)) {
        files.insert(name.toStdString());
        // The catalogue's reading of a file name: region, projection, name.
        const QString stem = name.left(name.size() - 4);
        displayNames.insert(stem.mid(4).toStdString() + ProjectionSuffix(stem.mid(2, 2).toStdString()));
        EXPECT_TRUE(IsRegionCode(stem.left(2).toStdString())) << name.toStdString();
    }
    std::set<std::string> expected;
    for (const LoadedMap &map : *s_maps)
        expected.insert(map.mapEntry.FileName());
    EXPECT_EQ(files, expected);
    EXPECT_EQ(displayNames.size(), files.size());
    EXPECT_GE(files.size(), 150u);
    // Each map has its gazetteer beside it, and nothing else is there.
    std::set<std::string> gazetteers, expectedGazetteers;
    for (const QString &name : folder.entryList({QStringLiteral("*.mwg")}, QDir::Files))
        gazetteers.insert(name.toStdString());
    for (const LoadedMap &map : *s_maps)
        expectedGazetteers.insert(GazetteerFileName(map.mapEntry));
    EXPECT_EQ(gazetteers, expectedGazetteers);
}

TEST_F(MapLibrary, RiversLeaveTheMapLegibleAt100Percent)
{
    // The rivers as the screen shows them at 100 % (15 twips a pixel): the share of the
    // frame their ink covers. Above about this a map reads as a blue tangle (central
    // Europe with every additional river came to 10 %).
    const double kMostInk = 0.075;
    std::vector<std::pair<double, std::string>> shares;
    for (const LoadedMap &map : *s_maps) {
        const Object *rivers = map.layers.at(LayerKind::Rivers);
        const QSizeF size = map.picture.size();
        QImage image(int(std::ceil(size.width() / 15)), int(std::ceil(size.height() / 15)),
                     QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            RenderPicture(painter, map.picture, QRectF(QPointF(0, 0), size), QRectF(QPointF(0, 0), size / 15),
                          rivers->handle);
        }
        qsizetype ink = 0;
        for (int y = 0; y < image.height(); ++y) {
            const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                ink += qRed(row[x]) < 192 || qGreen(row[x]) < 192 || qBlue(row[x]) < 192;
        }
        Line frame;
        for (const QPointF &p : map.picture.at(map.layers.at(LayerKind::Frame)->members.front()).points)
            frame.push_back({p.x(), p.y()});
        const double share = double(ink) / (std::abs(SignedArea(frame)) / 225);
        shares.emplace_back(share, map.mapEntry.FileName());
        EXPECT_LE(share, kMostInk) << map.mapEntry.FileName();
    }
    std::sort(shares.rbegin(), shares.rend());
    std::string densest;
    for (std::size_t i = 0; i < std::min<std::size_t>(5, shares.size()); ++i)
        densest += " " + shares[i].second + " " + std::to_string(shares[i].first);
    RecordProperty("densest_rivers", densest);
}

TEST_F(MapLibrary, RiverLakesFlowWithTheirRivers)
{
    // Reservoirs and river-lakes are drawn in the river's colour: a closed river ring
    // round the place, and no lake shore of their size in the coastline.
    struct Case {
        const char *file;
        LonLat inside; // a place the lake's outline goes round
    };
    for (const Case &c : {Case{"AFMEWest Africa.mw0", {-0.5, 7.5}}, // Lake Volta
                          Case{"AFMEGhana.mw0", {-0.5, 7.5}},
                          Case{"USCOMidwest.mw0", {-102.5, 47.8}}}) { // Lake Sakakawea on the Missouri
        SCOPED_TRACE(c.file);
        const LoadedMap *map = nullptr;
        for (const LoadedMap &m : *s_maps)
            if (m.mapEntry.FileName() == c.file)
                map = &m;
        ASSERT_NE(map, nullptr);
        const MapCompiler compiler(map->mapEntry);
        const Point at = compiler.ToPaper(c.inside);
        // Closed rings round the place no larger than a lake of a few degrees.
        auto rings = [&](LayerKind kind) {
            int count = 0;
            for (const Object *part : Members(map->picture, map->layers.at(kind))) {
                if (!part->visible || part->points.size() < 4 || part->points.front() != part->points.back())
                    continue;
                const QRectF box = QPolygonF(part->points).boundingRect();
                count += box.contains(QPointF(at.x, at.y)) && box.width() < map->picture.size().width() / 2;
            }
            return count;
        };
        EXPECT_EQ(rings(LayerKind::Rivers), 1);
        EXPECT_EQ(rings(LayerKind::Coastlines), 0);
    }
}

TEST_F(MapLibrary, WorldMapsStayWithinAFewMegabytes)
{
    for (const LoadedMap &map : *s_maps) {
        if (map.mapEntry.region != "WL")
            continue;
        const qint64 size =
            QFileInfo(QString::fromStdString(std::string(MAPC_LIBRARY_DIR) + "/" + map.mapEntry.FileName()))
                .size();
        EXPECT_GT(size, 0) << map.mapEntry.FileName();
        EXPECT_LT(size, 5 * 1024 * 1024) << map.mapEntry.FileName();
    }
}

TEST_F(MapLibrary, CatalogueIndexNamesThePlacesEachMapShows)
{
    const QHash<QString, QStringList> index =
        kartavel::ReadCatalogueIndex(QStringLiteral(MAPC_LIBRARY_DIR "/catalogue.tsv"));
    for (const LoadedMap &map : *s_maps)
        EXPECT_TRUE(index.contains(QString::fromStdString(map.mapEntry.FileName())))
            << map.mapEntry.FileName();
    struct Case {
        const char *file;
        QStringList shows, notShown;
    };
    const Case cases[] = {
        {"EUCOFrance.mw0", {"France"}, {"Poland", "Texas"}},
        {"EUCOEurope.mw0", {"France", "Germany", "Poland", "Russia"}, {"Texas", "Brazil"}},
        {"USCOMidwest.mw0", {"Ohio", "Iowa", "United States"}, {"California", "Texas"}},
        {"USCOTexas.mw0", {"Texas"}, {"Ohio"}},
        {"CACOOntario.mw0", {"Ontario"}, {"Alberta"}},
        {"ARCOAustralia.mw0", {"Australia", "Queensland", "Tasmania"}, {"New Zealand"}},
        {"ASCOChina.mw0", {"China", "Sichuan"}, {"Iran"}},
        {"WLROWorld.mw0", {"France", "Brazil", "Australia", "Texas"}, {}},
    };
    for (const Case &c : cases) {
        const QStringList shows = index.value(QString::fromLatin1(c.file));
        for (const QString &place : c.shows)
            EXPECT_TRUE(shows.contains(place)) << c.file << " " << place.toStdString();
        for (const QString &place : c.notShown)
            EXPECT_FALSE(shows.contains(place)) << c.file << " " << place.toStdString();
    }
}

TEST_F(MapLibrary, CatalogueSearchFindsTheMapTyped)
{
    // The catalogue as the program builds it over the library and its index.
    kartavel::frmMapSelection dialog(QFileInfo(QStringLiteral(MAPC_LIBRARY_DIR)).path());
    const kartavel::CatalogueSearch &search = dialog.search();
    ASSERT_EQ(search.entries().size(), qsizetype(s_maps->size()));
    struct Case {
        const char *typed;
        QStringList first; // the first results, in this order
    };
    const Case cases[] = {
        {"tex", {"Texas - Conic Projection"}},
        {"fra", {"France - Conic Projection"}},
        {"ohio", {"Ohio - Conic Projection"}}, // the state's own map before the maps that show it
        {"alps", {"Alps - Conic Projection"}},
        {"nile", {"Nile Valley - Mercator Projection"}},
        {"ÉGYPT", {"Egypt - Mercator Projection"}}, // accents and case ignored
        {"atlantis", {}},
        {"united k",
         {"United Kingdom and Ireland - Conic Projection", "United Kingdom - Mercator Projection"}},
    };
    // Then the maps that show Ohio, among them the regions.
    QStringList ohio;
    for (const int i : search.Search(QStringLiteral("ohio")))
        ohio << search.entries()[i].text;
    EXPECT_TRUE(ohio.contains(QStringLiteral("Great Lakes - Conic Projection")));
    EXPECT_TRUE(ohio.contains(QStringLiteral("Midwest - Conic Projection")));
    // Two words: the maps whose words begin with both ("South America", "Maps of South
    // America", or a map of the United States that shows South Dakota), never a map
    // matching a fragment only ("am" inside "Alabama").
    const QVector<int> southAmerica = search.Search(QStringLiteral("south am"));
    ASSERT_FALSE(southAmerica.isEmpty());
    EXPECT_TRUE(search.entries()[southAmerica.front()].text.startsWith(QStringLiteral("South America")));
    int states = 0;
    for (const int i : southAmerica) {
        const kartavel::CatalogueEntry &e = search.entries()[i];
        const QString all = (QStringList{e.text} + e.regions + e.shows).join(u'\n');
        EXPECT_TRUE(all.contains(QRegularExpression(QStringLiteral("\\bSouth"))) &&
                    all.contains(QRegularExpression(QStringLiteral("\\bAm"))))
            << e.text.toStdString();
        states += e.regions.contains(QStringLiteral("Maps of the United States"));
    }
    EXPECT_LT(states, 20) << "the maps of the United States that show no South Carolina or South Dakota";
    for (const Case &c : cases) {
        QStringList found;
        for (const int i : search.Search(QString::fromUtf8(c.typed)))
            if (found.size() < c.first.size() || c.first.isEmpty())
                found << search.entries()[i].text;
        if (c.first.isEmpty())
            EXPECT_TRUE(found.isEmpty()) << c.typed;
        else
            EXPECT_EQ(found, c.first) << c.typed;
    }
}

TEST_F(MapLibrary, BordersFromTheOutlinesJoinTheDatabasesLines)
{
    // Where the compiler draws a border from the country outlines instead of the database
    // (border_patches.cpp: Libya and Chad, Serbia and Montenegro, Iraq and Jordan), every
    // international line still ends on another line, a shore, a river or the frame: none
    // stops short in the open, as a cut without a join would.
    struct Area {
        double west, east, south, north;
    };
    const Area kPatched[] = {{16.1, 24.0, 19.4, 23.5}, {18.8, 20.1, 42.75, 43.8}, {38.5, 39.55, 32.0, 33.6}};
    const std::set<std::string> kMaps{"EUCOSerbia.mw0",      "EUMEBalkans.mw0", "ASCOJordan.mw0",
                                      "ASCOIraq.mw0",        "AFCOLibya.mw0",   "ASMEMiddle East.mw0",
                                      "AFMENorth Africa.mw0"};
    const double meets = 0.05 * kUnitsPerPrintedMm, shore = 0.5 * kUnitsPerPrintedMm;
    int seen = 0, ends = 0;
    for (const LoadedMap &map : *s_maps) {
        if (!kMaps.count(map.mapEntry.FileName()))
            continue;
        ++seen;
        SCOPED_TRACE(map.mapEntry.FileName());
        const MapCompiler compiler(map.mapEntry);
        const ConvexRegion inner(compiler.Frame());
        SegmentCells waters(2 * shore);
        for (LayerKind kind : {LayerKind::Coastlines, LayerKind::Rivers})
            for (const Object *part : Members(map.picture, map.layers.at(kind)))
                waters.Add(part->points);
        std::vector<const Object *> borders;
        for (const Object *part : Members(map.picture, map.layers.at(LayerKind::International)))
            if (part->visible)
                borders.push_back(part);
        ASSERT_FALSE(borders.empty());
        for (const Object *line : borders) {
            SegmentCells others(2 * meets);
            for (const Object *other : borders)
                if (other != line)
                    others.Add(other->points);
            for (const QPointF end : {line->points.front(), line->points.back()}) {
                LonLat at;
                if (!inner.Contains({end.x(), end.y()}, -kUnitsPerPrintedMm) ||
                    !compiler.ToLonLat({end.x(), end.y()}, at) ||
                    std::none_of(std::begin(kPatched), std::end(kPatched), [&at](const Area &a) {
                        return at.lon >= a.west && at.lon <= a.east && at.lat >= a.south && at.lat <= a.north;
                    }))
                    continue; // at the frame, where clipping ends it, or away from the patches
                ++ends;
                EXPECT_TRUE(others.Nearest(end) <= meets || waters.Nearest(end) <= shore ||
                            QLineF(line->points.front(), line->points.back()).length() <= meets)
                    << "an international line ends on its own at " << at.lon << ", " << at.lat;
            }
        }
    }
    EXPECT_EQ(seen, static_cast<int>(kMaps.size()));
    EXPECT_GT(ends, 0);
}
