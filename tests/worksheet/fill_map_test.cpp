// Filling the library's own maps: what a click finds on the world map, a US
// state on the United States map, Shift+click for a whole country, and
// "Colour All" leaving no two neighbours alike on the world, Europe and United
// States maps (checked from each map's own neighbour data).
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QPainterPath>
#include <QSet>
#include <QUndoStack>

#include <cmath>
#include <map>
#include <numbers>

#include "canvas/canvas.h"
#include "worksheet/area_fill.h"
#include "worksheet/gazetteer.h"

using namespace kartavel;
using canvas::Handle;

namespace {

QString LibraryMap(const char *file)
{
    return QDir(QStringLiteral(KARTAVEL_LIBRARY_DIR)).filePath(QString::fromLatin1(file));
}

// Each map loaded once for all tests.
canvas::Canvas &Map(const char *file)
{
    static std::map<std::string, std::unique_ptr<canvas::Canvas>> maps;
    auto &slot = maps[file];
    if (!slot) {
        slot = std::make_unique<canvas::Canvas>();
        slot->LoadPicture(LibraryMap(file));
    }
    return *slot;
}

QString CodeAt(const canvas::Picture &p, QPointF at)
{
    const Handle h = FillableAreaAt(p, at);
    return h == canvas::kNoHandle ? QString() : p.at(h).tag(kAreaCodeTag);
}

Handle AreaCoded(const canvas::Picture &p, const QString &code)
{
    for (Handle h : p.membersOf(AreasLayer(p)))
        if (p.at(h).tag(kAreaCodeTag) == code)
            return h;
    return canvas::kNoHandle;
}

// The world map's Mercator projection, fitted to its gazetteer (x grows with
// longitude, y with the Mercator ordinate of latitude).
struct Mercator {
    double a = 0, b = 0, c = 0, d = 0;
    QPointF operator()(double lon, double lat) const
    {
        const double m = std::log(std::tan(std::numbers::pi / 4 + lat * std::numbers::pi / 360));
        return {a * lon + b, c * m + d};
    }
};

Mercator Fit(const std::vector<GazetteerPlace> &places)
{
    const auto line = [](const std::vector<std::pair<double, double>> &pts, double &slope, double &offset) {
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (auto [x, y] : pts) {
            sx += x, sy += y, sxx += x * x, sxy += x * y;
        }
        const double n = double(pts.size());
        slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
        offset = (sy - slope * sx) / n;
    };
    std::vector<std::pair<double, double>> xs, ys;
    for (const GazetteerPlace &p : places) {
        if (p.kind == GazetteerPlace::Kind::Country || std::abs(p.longitude) > 170)
            continue; // country label points are moved to where there is room
        xs.emplace_back(p.longitude, p.position.x());
        ys.emplace_back(std::log(std::tan(std::numbers::pi / 4 + p.latitude * std::numbers::pi / 360)),
                        p.position.y());
    }
    Mercator m;
    line(xs, m.a, m.b);
    line(ys, m.c, m.d);
    return m;
}

class FillMapTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!QFileInfo::exists(LibraryMap("WLMEWorld.mw0")))
            GTEST_FAIL() << "The map library is not built in " << KARTAVEL_LIBRARY_DIR;
    }
};

} // namespace

TEST_F(FillMapTest, AClickOnTheWorldMapFindsItsCountry)
{
    const canvas::Picture &p = Map("WLMEWorld.mw0").picture();
    ASSERT_NE(AreasLayer(p), canvas::kNoHandle);
    const std::vector<GazetteerPlace> places =
        LoadGazetteer(GazetteerPathForMap(LibraryMap("WLMEWorld.mw0")));
    const Mercator at = Fit(places);
    // The fit is good: Paris lands where the gazetteer puts it.
    for (const GazetteerPlace &g : places) {
        if (g.name == QLatin1String("Paris")) {
            EXPECT_LT(QLineF(at(g.longitude, g.latitude), g.position).length(), 5.0);
        }
    }

    const struct {
        double lon, lat;
        const char *code;
    } table[] = {
        {2.4, 46.6, "FR"},    // France
        {51.0, 42.0, ""},     // the Caspian Sea, a lake the world map draws
        {28.25, -29.6, "LS"}, // Lesotho, inside South Africa
        {24.0, -30.0, "ZA"},  // South Africa round it
        {114.0, -1.0, "ID"},  // Borneo's Indonesian part
        {120.4, -2.0, "ID"},  // Sulawesi
        {-30.0, 30.0, ""},    // the Atlantic
        {-100.0, 40.0, "US"}, // the United States
        {-3.7, 40.4, "ES"},   // Spain
    };
    for (const auto &row : table)
        EXPECT_EQ(CodeAt(p, at(row.lon, row.lat)), QString::fromLatin1(row.code))
            << row.lon << "," << row.lat;

    // Across the border of France and Spain every point finds one of the two.
    QSet<QString> crossed;
    for (double lat = 44.0; lat >= 41.0; lat -= 0.05) {
        const QString code = CodeAt(p, at(0.0, lat));
        EXPECT_TRUE(code == QLatin1String("FR") || code == QLatin1String("ES")) << lat << code.toStdString();
        crossed.insert(code);
    }
    EXPECT_TRUE(crossed.contains(QStringLiteral("FR")) && crossed.contains(QStringLiteral("ES")))
        << QStringList(crossed.begin(), crossed.end()).join(u' ').toStdString();

    // The gazetteer's label points of the countries lie in them: tiny islands
    // dropped at this scale and slivers along borders aside, nearly all do.
    QStringList wrong;
    int checked = 0;
    for (const GazetteerPlace &g : places) {
        if (g.kind != GazetteerPlace::Kind::Country || AreaCoded(p, g.country) == canvas::kNoHandle)
            continue;
        ++checked;
        const QString code = CodeAt(p, g.position);
        if (code != g.country)
            wrong << QStringLiteral("%1 (%2) finds \"%3\"").arg(g.name, g.country, code);
    }
    EXPECT_GT(checked, 150);
    EXPECT_LE(wrong.size(), checked / 6) << wrong.join(QStringLiteral("; ")).toStdString();
}

TEST_F(FillMapTest, AStateOfTheUnitedStatesMapFillsAndShiftClickFillsThemAll)
{
    canvas::Canvas &md = Map("USCOUnited States.mw0");
    const canvas::Picture &p = md.picture();
    const Handle texas = AreaCoded(p, QStringLiteral("US-TX"));
    ASSERT_NE(texas, canvas::kNoHandle);
    EXPECT_EQ(p.at(texas).tag(kAreaKindTag), kAreaKindSubdivision);
    // A point inside Texas's own outline.
    QPainterPath outline;
    outline.setFillRule(Qt::OddEvenFill);
    int from = 0;
    for (int n : p.at(texas).rings) {
        outline.addPolygon(QPolygonF(p.at(texas).points.mid(from, n)));
        outline.closeSubpath();
        from += n;
    }
    QPointF inside;
    const QRectF box = outline.boundingRect();
    for (double y = box.center().y(); inside.isNull() && y < box.bottom(); y += box.height() / 50)
        for (double x = box.left(); x < box.right(); x += box.width() / 50)
            if (outline.contains(QPointF(x, y)) && outline.contains(QPointF(x + 20, y)) &&
                outline.contains(QPointF(x - 20, y))) {
                inside = QPointF(x, y);
                break;
            }
    ASSERT_FALSE(inside.isNull());
    EXPECT_EQ(CodeAt(p, inside), QStringLiteral("US-TX"));

    const FillChoice fill{QStringLiteral("Test"), 0x00C0FFEE, 0};
    EXPECT_EQ(FillClick(md, inside, fill, false), FillOutcome::Filled);
    EXPECT_TRUE(HasFill(p.at(texas), fill));
    QVector<Handle> changed;
    EXPECT_EQ(FillClick(md, inside, fill, true, &changed), FillOutcome::Filled);
    int states = 0;
    for (Handle h : AreasOfKind(p, kAreaKindSubdivision))
        if (p.at(h).tag(kAreaCountryTag) == QLatin1String("US")) {
            ++states;
            EXPECT_TRUE(HasFill(p.at(h), fill)) << p.at(h).tag(kAreaCodeTag).toStdString();
        }
    EXPECT_GE(states, 49);
    EXPECT_EQ(changed.size(), states - 1) << "Texas had the fill already";
    md.undoStack().undo();
    md.undoStack().undo();
    EXPECT_FALSE(IsFilled(p.at(texas)));
}

TEST_F(FillMapTest, ColourAllLeavesNoNeighboursAlike)
{
    const struct {
        const char *map;
        QString kind;
        int atLeast;
    } table[] = {
        {"WLMEWorld.mw0", kAreaKindCountry, 150},
        {"EUCOEurope.mw0", kAreaKindCountry, 40},
        {"USCOUnited States.mw0", kAreaKindSubdivision, 49},
        {"USCOUnited States.mw0", kAreaKindCountry, 3},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.map);
        canvas::Canvas &md = Map(row.map);
        const canvas::Picture &p = md.picture();
        const ColourAllResult r = ColourAll(md, row.kind);
        EXPECT_GE(r.areas, row.atLeast);
        EXPECT_EQ(r.clashes, 0);
        const QVector<Handle> areas = AreasOfKind(p, row.kind);
        const auto neighbours = AreaNeighbours(p, areas);
        int pairs = 0;
        QSet<canvas::ColorRef> used;
        for (int i = 0; i < areas.size(); ++i) {
            const canvas::Object &a = p.at(areas[i]);
            ASSERT_TRUE(IsFilled(a));
            used.insert(a.fillColor);
            for (int j : neighbours[size_t(i)]) {
                ++pairs;
                EXPECT_NE(a.fillColor, p.at(areas[j]).fillColor)
                    << a.tag(kAreaCodeTag).toStdString() << " "
                    << p.at(areas[j]).tag(kAreaCodeTag).toStdString();
            }
        }
        EXPECT_GT(pairs, r.areas / 2) << "the map carries its neighbours";
        EXPECT_LE(used.size(), 5);
        md.undoStack().undo();
    }
}
