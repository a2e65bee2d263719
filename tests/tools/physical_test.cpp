// The table of physical features: read strictly, checked against the shoreline
// database (every feature of the committed table passes; a lake moved onto land or
// out to sea, a sea on land, an island onto the mainland or another island and a
// river far from any river fail), and carried by the maps' gazetteers where their
// frame and scale show them.
#include "compiler.h"
#include "manifest.h"
#include "physical.h"

#include "canvas/canvas.h"
#include "worksheet/gazetteer.h"
#include "worksheet/place_marking.h"
#include "worksheet/views.h"
#include "worksheet/worksheet.h"
#include "shell/add_place_dialog.h"
#include "shell/catalogue_search.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace {

std::string WriteTable(const QTemporaryDir &dir, const std::string &body)
{
    const std::string path = dir.filePath("physical.tsv").toStdString();
    std::ofstream(path) << "# kind\tname\trank\theight\tpoints\n" << body;
    return path;
}

mapc::PhysicalFeature *Named(std::vector<mapc::PhysicalFeature> &features, const std::string &name)
{
    const auto it = std::find_if(features.begin(), features.end(),
                                 [&](const mapc::PhysicalFeature &f) { return f.name == name; });
    return it == features.end() ? nullptr : &*it;
}

TEST(PhysicalTable, RefusesBadLinesNamingTheLine)
{
    QTemporaryDir dir;
    const struct {
        const char *line;
        const char *says;
    } cases[] = {
        {"volcano\tEtna\t1\t\t15.0,37.7\n", "unknown kind"},
        {"peak\tEtna\t1\t\t15.0,37.7\n", "height"},
        {"sea\tNorth Sea\t1\t12\t3.0,56.0\n", "height"},
        {"sea\tNorth Sea\t4\t\t3.0,56.0\n", "rank"},
        {"river\tThames\t2\t\t-1.0,51.6\n", "at least two points"},
        {"sea\tNorth Sea\t1\t\t3.0;56.0\n", "no longitude,latitude pair"},
        {"sea\tNorth Sea\t1\t\t3.0,96.0\n", "no longitude,latitude pair"},
        {"sea\tNorth Sea\t1\t\t3.0,56.0\nsea\tNorth Sea\t1\t\t4.0,56.0\n", "given twice"},
        {"sea\tNorth Sea\t1\t3.0,56.0\n", "5 tab-separated fields"},
    };
    for (const auto &c : cases) {
        const std::string path = WriteTable(dir, c.line);
        try {
            mapc::ReadPhysicalTable(path);
            ADD_FAILURE() << "accepted: " << c.line;
        } catch (const std::runtime_error &e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("physical.tsv:"), std::string::npos) << e.what();
        }
    }
}

// The committed table as the build checks it, and the same table with one wrong
// point of each kind of check.
TEST(PhysicalTable, EveryFeaturePassesTheChecksAndAMovedPointFails)
{
    std::vector<mapc::PhysicalFeature> features = mapc::ReadPhysicalTable(MAPC_PHYSICAL);
    const std::vector<mapc::PhysicalFeature> committed = features;
    const mapc::PhysicalCheckReport report = mapc::CheckPhysicalFeatures(features);
    EXPECT_TRUE(report.failures.empty()) << report.Text();
    EXPECT_TRUE(report.moved.empty()) << report.Text();
    int all = 0, passed = 0;
    for (const auto &[kind, count] : report.features)
        all += count;
    for (const auto &[kind, count] : report.unmodified)
        passed += count;
    EXPECT_EQ(all, int(committed.size()));
    EXPECT_EQ(passed, all);

    // Each point far from any place a move could mend it: a lake's on land, a sea's
    // inland, a peak's and an island's out at sea; a river's far from every river is
    // left out of its line, and said.
    std::vector<mapc::PhysicalFeature> wrong = committed;
    Named(wrong, "Lake Victoria")->points = {{36.82, -1.29}}; // Nairobi
    Named(wrong, "Lake Geneva")->points = {{7.5, 46.0}};      // the Valais
    Named(wrong, "North Sea")->points = {{10.0, 50.0}};       // Franconia
    Named(wrong, "Mont Blanc")->points = {{18.0, 34.5}};      // the middle of the Mediterranean
    Named(wrong, "Sicily")->points = {{12.0, 37.5}};          // the strait beside it
    Named(wrong, "Nile")->points.back() = {29.0, 26.0};       // the Western Desert
    // Wrong for what they are, though in water or on land: a lake's point at sea (which
    // passed as water once), an island's on the mainland and on another island.
    Named(wrong, "Lake Mälaren")->points = {{19.5, 59.0}}; // the Baltic off Stockholm
    Named(wrong, "Gotland")->points = {{16.3, 57.6}};      // the Swedish coast facing it
    Named(wrong, "Corsica")->points = Named(wrong, "Sardinia")->points;
    const mapc::PhysicalCheckReport bad = mapc::CheckPhysicalFeatures(wrong);
    const std::string text = bad.Text();
    for (const char *name : {"Lake Victoria", "Lake Geneva", "North Sea", "Mont Blanc", "Sicily",
                             "Lake Mälaren", "Gotland", "Corsica"}) {
        const bool listed = std::any_of(bad.failures.begin(), bad.failures.end(), [&](const std::string &f) {
            return f.find("\"" + std::string(name) + "\"") != std::string::npos;
        });
        EXPECT_TRUE(listed) << name << " is not listed as failing:\n" << text;
    }
    EXPECT_EQ(bad.failures.size(), 8u) << text;
    EXPECT_EQ(text.find("moved: lake \"Lake Mälaren\""), std::string::npos) << text;
    EXPECT_NE(text.find("moved: river \"Nile\""), std::string::npos) << text;
    std::vector<mapc::PhysicalFeature> original = committed;
    EXPECT_EQ(Named(wrong, "Nile")->points.size(), Named(original, "Nile")->points.size() - 1);
    EXPECT_LT(bad.unmodified.at("lake"), report.unmodified.at("lake"));
}

// Every map's gazetteer: physical features only of the ranks its scale shows, lakes
// where the map draws water, rivers with a course whose label point lies on it.
TEST(PhysicalTable, GazetteersCarryTheFeaturesTheirMapsShow)
{
    const std::vector<mapc::ManifestEntry> maps = mapc::ReadManifest(MAPC_MANIFEST);
    std::vector<mapc::PhysicalFeature> features = mapc::ReadPhysicalTable(MAPC_PHYSICAL);
    std::map<std::string, int> rankOf;
    for (const mapc::PhysicalFeature &f : features)
        rankOf[f.name] = f.rank;
    int withPhysical = 0;
    for (const mapc::ManifestEntry &entry : maps) {
        const QString path = QStringLiteral(MAPC_LIBRARY_DIR "/") +
                             QString::fromStdString(entry.FileName()).replace(".mw0", ".mwg");
        if (!QFile::exists(path))
            continue;
        const mapc::MapCompiler compiler(entry);
        const std::vector<kartavel::GazetteerPlace> places = kartavel::LoadGazetteer(path);
        bool any = false;
        for (const kartavel::GazetteerPlace &p : places) {
            if (!kartavel::IsPhysical(p.kind))
                continue;
            any = true;
            const std::string name = p.name.toStdString();
            ASSERT_TRUE(rankOf.count(name)) << name;
            EXPECT_LE(rankOf[name], compiler.PhysicalRank()) << entry.FileName() << ": " << name;
            if (p.kind == kartavel::GazetteerPlace::Kind::River) {
                ASSERT_FALSE(p.shape.empty()) << entry.FileName() << ": " << name;
                // On the course as stored: simplified a tenth of a millimetre (2.8 units).
                bool onCourse = false;
                for (const auto &piece : p.shape)
                    for (std::size_t i = 1; i < piece.size(); ++i) {
                        const QPointF d = piece[i] - piece[i - 1], e = p.position - piece[i - 1];
                        const double len2 = QPointF::dotProduct(d, d);
                        const double t =
                            len2 > 0 ? std::clamp(QPointF::dotProduct(e, d) / len2, 0.0, 1.0) : 0;
                        const QPointF off = e - t * d;
                        onCourse = onCourse || std::hypot(off.x(), off.y()) < 3;
                    }
                EXPECT_TRUE(onCourse) << entry.FileName() << ": " << name << " is labelled off its course";
            }
        }
        withPhysical += any;
    }
    EXPECT_GT(withPhysical, 200);
}

} // namespace

namespace {

using namespace kartavel;

// A library map in a worksheet at its own size, as a new worksheet has it at 100 %.
void LoadLibraryMap(Worksheet &ws, const QString &file)
{
    canvas::Canvas &md = ws.mdMap;
    md.LoadPicture(QStringLiteral(MAPC_LIBRARY_DIR "/") + file);
    md.setWidth(md.OrigWidth());
    md.setHeight(md.OrigHeight());
    md.setPicXSize(md.OrigWidth());
    md.setPicYSize(md.OrigHeight());
}

std::vector<GazetteerPlace> LibraryGazetteer(const QString &file)
{
    return LoadGazetteer(GazetteerPathForMap(QStringLiteral(MAPC_LIBRARY_DIR "/") + file));
}

double DistanceToSegment(QPointF p, QPointF a, QPointF b)
{
    const QPointF d = b - a;
    const double len2 = QPointF::dotProduct(d, d);
    const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, d) / len2, 0.0, 1.0) : 0;
    const QPointF q = a + t * d;
    return std::hypot(p.x() - q.x(), p.y() - q.y());
}

// The distance from `p` to the nearest line the map's "Rivers" layer draws.
double DistanceToDrawnRiver(const canvas::Picture &picture, QPointF p)
{
    double best = 1e18;
    for (canvas::Handle h : picture.topLevel()) {
        const canvas::Object &layer = picture.at(h);
        if (!layer.isLayer() || layer.tag(QStringLiteral("Rivers")) != QLatin1String("Layer"))
            continue;
        for (canvas::Handle m : picture.membersOf(h).mid(1)) // the first is the hidden frame copy
            for (qsizetype i = 1; i < picture.at(m).points.size(); ++i)
                best = std::min(best,
                                DistanceToSegment(p, picture.at(m).points[i - 1], picture.at(m).points[i]));
    }
    return best;
}

// "Add Place" finds the Nile on the map of Africa as a river, marks it on a drawn
// river, and traces its course along the drawn rivers.
TEST(PhysicalMarks, TheNileOnTheAfricaMapIsMarkedAndTracedOnItsDrawnRiver)
{
    const QString map = QStringLiteral("AFMEAfrica.mw0");
    const std::vector<GazetteerPlace> places = LibraryGazetteer(map);
    const std::vector<int> found = SearchGazetteer(places, QStringLiteral("Nile"));
    ASSERT_FALSE(found.empty());
    const GazetteerPlace &nile = places[size_t(found.front())];
    EXPECT_EQ(nile.name, QStringLiteral("Nile"));
    EXPECT_EQ(KindName(nile.kind), QStringLiteral("river"));
    Worksheet ws;
    LoadLibraryMap(ws, map);
    const canvas::Picture &picture = ws.mdMap.picture();
    EXPECT_LT(DistanceToDrawnRiver(picture, nile.position), 1.5);

    PlaceMarkStyle style;
    style.fontName = QStringLiteral("Liberation Sans");
    style.fontSize = 8;
    const std::vector<PlaceMark> marks = AddPlaces(ws, places, {found.front()}, PlaceMarkKind::Trace, style,
                                                   false, QStringLiteral("Add Place"));
    ASSERT_EQ(marks.size(), 1u);
    ASSERT_FALSE(marks.front().objects.empty());
    double length = 0;
    for (canvas::Handle h : marks.front().objects) {
        const canvas::Object &o = picture.at(h);
        for (qsizetype i = 0; i < o.points.size(); ++i) {
            // Simplified to a tenth of a millimetre (2.8 units) from the drawn line.
            EXPECT_LT(DistanceToDrawnRiver(picture, o.points[i]), 3.5) << i;
            if (i > 0)
                length +=
                    std::hypot(o.points[i].x() - o.points[i - 1].x(), o.points[i].y() - o.points[i - 1].y());
        }
    }
    // From the Sudd to the delta: well over a third of the map's height.
    EXPECT_GT(length, ws.mdMap.OrigHeight() / 3);
}

// The rivers of the Africa map run whole, from their first waypoint to their last:
// the map draws them through the lakes and wide stretches that once broke them
// (the Nile at Lake Nasser, the Niger's inner delta), and the course follows.
TEST(PhysicalMarks, TheRiversOfAfricaAreTracedInOnePieceFromEndToEnd)
{
    const std::vector<mapc::ManifestEntry> maps = mapc::ReadManifest(MAPC_MANIFEST);
    const auto entry = std::find_if(maps.begin(), maps.end(), [](const mapc::ManifestEntry &m) {
        return m.FileName() == "AFMEAfrica.mw0";
    });
    ASSERT_NE(entry, maps.end());
    const mapc::MapCompiler compiler(*entry);
    std::vector<mapc::PhysicalFeature> table = mapc::ReadPhysicalTable(MAPC_PHYSICAL);
    const std::vector<GazetteerPlace> places = LibraryGazetteer(QStringLiteral("AFMEAfrica.mw0"));
    // A waypoint's stop on the course lies within 2 mm of it (the map's reach).
    const double reach = 2 * 1440.0 / 50.8 + 1;
    const struct {
        const char *name;
        bool fromSource; // the map draws it from its first waypoint on
    } rivers[] = {{"Nile", true},   {"Niger", true},   {"Congo", true},     {"Zambezi", true},
                  {"Orange", true}, {"Senegal", true}, {"Blue Nile", true}, {"Ubangi", false}};
    for (const auto &[name, fromSource] : rivers) {
        SCOPED_TRACE(name);
        const auto place = std::find_if(places.begin(), places.end(), [&](const GazetteerPlace &p) {
            return p.name == QLatin1String(name) &&
                   p.kind == GazetteerPlace::Kind::River; // not Niger the country
        });
        ASSERT_NE(place, places.end());
        ASSERT_EQ(place->shape.size(), 1u) << "the course is in pieces";
        const auto &course = place->shape.front();
        const mapc::PhysicalFeature *river = Named(table, name);
        ASSERT_NE(river, nullptr);
        const mapc::Point source = compiler.ToPaper(river->points.front());
        const mapc::Point mouth = compiler.ToPaper(river->points.back());
        const auto far = [](QPointF a, mapc::Point b) { return std::hypot(a.x() - b.x, a.y() - b.y); };
        if (fromSource) { // the Ubangi's upper course, the Uele, is too small for this map
            EXPECT_LT(far(course.front(), source), reach);
        }
        EXPECT_LT(far(course.back(), mouth), reach);
    }
}

// "Label All" oceans and seas on the world map: many names, no two overlapping.
TEST(PhysicalMarks, LabelAllSeasOnTheWorldMapLeavesNoTwoLabelsOverlapping)
{
    const QString map = QStringLiteral("WLMEWorld.mw0");
    const std::vector<GazetteerPlace> places = LibraryGazetteer(map);
    Worksheet ws;
    LoadLibraryMap(ws, map);
    PlaceMarkStyle style;
    style.fontName = QStringLiteral("Liberation Sans");
    style.fontSize = 6;
    QStringList crowded;
    std::vector<GazetteerPlace> chosen;
    std::vector<int> all;
    for (const CountryLabel &c : FeaturesToLabel(ws, places, PhysicalGroup::OceansAndSeas,
                                                 PlaceMarkKind::TextLabel, style, &crowded)) {
        chosen.push_back(places[size_t(c.index)]);
        chosen.back().position = c.at;
        all.push_back(int(all.size()));
    }
    style.centred = true;
    AddPlaces(ws, chosen, all, PlaceMarkKind::TextLabel, style, false, QStringLiteral("Label All"));
    std::vector<canvas::Object> labels;
    for (const canvas::Object &o : ws.mdMap.picture().objects())
        if (o.type == canvas::ObjType::Text && o.tag(o.text) == kTextLabelTag)
            labels.push_back(o);
    EXPECT_GE(labels.size(), 12u) << "left out: " << crowded.join(", ").toStdString();
    for (const canvas::Object &o : labels)
        EXPECT_EQ(o.tag(canvas::kItalicTextTag), QStringLiteral("1")) << o.text.toStdString();
    for (size_t a = 0; a < labels.size(); ++a)
        for (size_t b = a + 1; b < labels.size(); ++b)
            EXPECT_FALSE(labels[a].rect.intersects(labels[b].rect))
                << labels[a].text.toStdString() << " and " << labels[b].text.toStdString();
}

} // namespace

namespace {

// The catalogue's index names the features each map shows, so its search finds
// the maps of the Nile and of the Alps.
TEST(PhysicalMarks, TheCatalogueIndexNamesTheFeaturesAMapShows)
{
    const QHash<QString, QStringList> index =
        kartavel::ReadCatalogueIndex(QStringLiteral(MAPC_LIBRARY_DIR "/catalogue.tsv"));
    ASSERT_FALSE(index.isEmpty());
    EXPECT_TRUE(index.value(QStringLiteral("AFMEAfrica.mw0")).contains(QStringLiteral("Nile")));
    EXPECT_TRUE(index.value(QStringLiteral("AFMENorth Africa.mw0")).contains(QStringLiteral("Nile")));
    EXPECT_FALSE(index.value(QStringLiteral("SAMEAmazon Basin.mw0")).contains(QStringLiteral("Nile")));
    EXPECT_TRUE(index.value(QStringLiteral("EUCOEurope.mw0")).contains(QStringLiteral("Alps")));
    EXPECT_TRUE(index.value(QStringLiteral("EUCOAlps.mw0")).contains(QStringLiteral("Alps")));
    // A country map names its own small features, the world map does not.
    EXPECT_FALSE(index.value(QStringLiteral("WLMEWorld.mw0")).contains(QStringLiteral("Lake Zurich")));
}

} // namespace
