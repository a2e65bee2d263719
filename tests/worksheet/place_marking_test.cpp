// Places of a map's gazetteer marked on a worksheet's map: where each mark
// stands, how it is tagged, undo, the countries "Label All Countries" picks,
// and the map name a saved worksheet keeps for finding its gazetteer.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QUndoStack>

#include <sys/stat.h>

#include "../shell/map_fixture.h"
#include "canvas/picture.h"
#include "canvas/renderer.h"
#include "worksheet/views.h"
#include "test_support.h"
#include "util/error.h"
#include "worksheet/drawing_tools.h"
#include "worksheet/gazetteer.h"
#include "worksheet/place_marking.h"
#include "worksheet/worksheet.h"

using namespace kartavel;
using canvas::Handle;

namespace {

GazetteerPlace Place(GazetteerPlace::Kind kind, const char *name, const char *country, QPointF at,
                     qint64 population = 0)
{
    GazetteerPlace p;
    p.kind = kind;
    p.name = QString::fromUtf8(name);
    p.country = QString::fromLatin1(country);
    p.position = at;
    p.population = population;
    return p;
}

class PlaceMarkingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        canvas::Canvas &md = ws.mdMap;
        md.setPicture(test::SampleMap({QStringLiteral("Coastlines")}));
        // The whole 4000 x 3000 picture in the frame, as at 100 %.
        md.setWidth(4000);
        md.setHeight(3000);
        md.setPicXSize(4000);
        md.setPicYSize(3000);
        md.setCurrent(5);
        ASSERT_GT(
            md.FindObjectTags(QStringLiteral("Frame"), QStringLiteral("Layer"), canvas::Canvas::kFindLayers),
            0);
        md.setGroupSelect(true);
        style.fontName = QStringLiteral("Liberation Sans");
        style.fontSize = 12;
    }
    const canvas::Object &object(Handle h) const { return ws.mdMap.picture().at(h); }
    // Marks inside one undo step, as the window does.
    PlaceMark mark(const GazetteerPlace &p, PlaceMarkKind kind)
    {
        const canvas::Canvas::EditScope step(ws.mdMap, QStringLiteral("Add Place"));
        return MarkPlace(ws, p, kind, style);
    }

    Worksheet ws;
    PlaceMarkStyle style;
};

TEST_F(PlaceMarkingTest, EachMarkStandsOnThePlaceWithTheToolsTags)
{
    const GazetteerPlace paris =
        Place(GazetteerPlace::Kind::Capital, "Paris", "FR", QPointF(1234, 987), 2138551);
    const GazetteerPlace france = Place(GazetteerPlace::Kind::Country, "France", "FR", QPointF(1200, 1100));

    // A text label: centred on the place, tagged as the Text tool tags.
    PlaceMark m = mark(france, PlaceMarkKind::TextLabel);
    ASSERT_EQ(m.objects.size(), 1u);
    const canvas::Object &label = object(m.objects[0]);
    EXPECT_EQ(label.type, canvas::ObjType::Text);
    EXPECT_EQ(label.text, QStringLiteral("France"));
    EXPECT_EQ(label.tag(QStringLiteral("France")), kTextLabelTag);
    EXPECT_NEAR(label.rect.center().x(), 1200, 1.0);
    EXPECT_NEAR(label.rect.center().y(), 1100, 1.0);
    EXPECT_DOUBLE_EQ(label.fontSize, 12);
    // Its box holds the text as the map draws it: 12 points, 20 units a point.
    EXPECT_GT(label.rect.height(), 12 * 20 * 0.9);
    EXPECT_LT(label.rect.height(), 12 * 20 * 1.4);
    EXPECT_GT(label.rect.width(), label.rect.height() * 2);
    EXPECT_EQ(label.parent, ws.mlngHndlFrame ? Handle(ws.mlngHndlFrame) : ws.mdMap.group());

    // An auto number: the next number after the highest on the map (the
    // count kept in the worksheet does not decide), tagged as the Numbers
    // tool tags; centred on a free place, else beside the numbers there with
    // a leader line from the place.
    // Paris lies under the name "France": its number moves off it.
    m = mark(paris, PlaceMarkKind::AutoNumber);
    ASSERT_EQ(m.objects.size(), 2u);
    EXPECT_FALSE(object(m.objects[0]).rect.intersects(label.rect));
    ws.mdMap.undoStack().undo();
    ws.mdMap.undoStack().undo(); // and "France" goes: Paris is free
    m = mark(paris, PlaceMarkKind::AutoNumber);
    ASSERT_EQ(m.objects.size(), 1u);
    EXPECT_NEAR(object(m.objects[0]).rect.center().x(), 1234, 1.0);
    EXPECT_NEAR(object(m.objects[0]).rect.center().y(), 987, 1.0);
    for (int i = 0; i < 3; ++i)
        mark(paris, PlaceMarkKind::AutoNumber);
    ws.mintAutoNumber = 0;
    m = mark(paris, PlaceMarkKind::AutoNumber);
    ASSERT_EQ(m.objects.size(), 2u);
    EXPECT_EQ(m.number, 5);
    EXPECT_EQ(ws.mintAutoNumber, 5);
    const canvas::Object &number = object(m.objects[0]);
    EXPECT_EQ(number.text, QStringLiteral("5"));
    EXPECT_EQ(number.tag(QStringLiteral("5")), kNumberLabelTag);
    EXPECT_FALSE(number.rect.contains(QPointF(1234, 987)));
    const canvas::Object &leader = object(m.objects[1]);
    EXPECT_EQ(leader.type, canvas::ObjType::Line);
    EXPECT_EQ(leader.points.front(), QPointF(1234, 987));
    // The numbers go again (one step each), leaving Paris free.
    for (int i = 0; i < 5; ++i)
        ws.mdMap.undoStack().undo();

    // A symbol and a label: the capital's symbol centred, the name to its right.
    m = mark(paris, PlaceMarkKind::SymbolAndLabel);
    ASSERT_EQ(m.objects.size(), 2u);
    const canvas::Object &symbol = object(m.objects[0]);
    EXPECT_EQ(symbol.type, canvas::ObjType::Picture);
    EXPECT_EQ(symbol.image, QuickSymbolPicture(2)); // "capital"
    EXPECT_NEAR(symbol.rect.center().x(), 1234, 1.0);
    EXPECT_NEAR(symbol.rect.center().y(), 987, 1.0);
    EXPECT_DOUBLE_EQ(symbol.rect.width(), 126); // 210 twips x 0.6, as a clicked quick symbol
    const canvas::Object &name = object(m.objects[1]);
    EXPECT_EQ(name.tag(QStringLiteral("Paris")), kTextLabelTag);
    EXPECT_GT(name.rect.left(), symbol.rect.right());
    EXPECT_NEAR(name.rect.center().y(), 987, 1.0);

    // A chosen symbol wins over the one by kind; the armed picture is kept.
    ws.mdMap.DrawPicture(QuickSymbolPicture(7));
    style.quickSymbol = 3;
    m = mark(paris, PlaceMarkKind::SymbolAndLabel);
    EXPECT_EQ(object(m.objects[0]).image, QuickSymbolPicture(3));
    EXPECT_EQ(ws.mdMap.nextPicture(), QuickSymbolPicture(7));
}

TEST_F(PlaceMarkingTest, MarksLookTheSameSizeAtAnyZoomAndUndoTakesThemBackWithTheCount)
{
    const GazetteerPlace bern =
        Place(GazetteerPlace::Kind::Capital, "Bern", "CH", QPointF(2000, 1500), 133883);
    const PlaceMark at100 = mark(bern, PlaceMarkKind::SymbolAndLabel);
    ws.msngZoom = 2.0f;
    const PlaceMark at200 = mark(bern, PlaceMarkKind::SymbolAndLabel);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(object(at200.objects[i]).rect.width() * 2, object(at100.objects[i]).rect.width(), 2.0)
            << i;
        EXPECT_NEAR(object(at200.objects[i]).rect.center().y(), 1500, 1.0);
    }
    EXPECT_DOUBLE_EQ(object(at200.objects[1]).fontSize, 6);

    QUndoStack &undo = ws.mdMap.undoStack();
    const int before = int(ws.mdMap.picture().objects().size());
    mark(bern, PlaceMarkKind::AutoNumber);
    mark(bern, PlaceMarkKind::AutoNumber);
    EXPECT_EQ(ws.mintAutoNumber, 2);
    // The second number moved off the first, with its leader line.
    EXPECT_EQ(int(ws.mdMap.picture().objects().size()), before + 3);
    undo.undo();
    EXPECT_EQ(ws.mintAutoNumber, 1);
    undo.undo();
    EXPECT_EQ(ws.mintAutoNumber, 0);
    EXPECT_EQ(int(ws.mdMap.picture().objects().size()), before);
    undo.redo();
    EXPECT_EQ(ws.mintAutoNumber, 1);
    // The symbol and its label went in one step, and go in one.
    undo.undo();
    undo.undo();
    EXPECT_EQ(int(ws.mdMap.picture().objects().size()), before - 2);
}

// Physical features: a water name in italics beside its river's course, a
// range's name spread along it, a peak's upright; a traced river is an answer
// that prints on the key and not on the students' sheet.
TEST_F(PlaceMarkingTest, PhysicalMarksFollowTheAtlasConventionsAndATraceIsAnAnswer)
{
    GazetteerPlace nile = Place(GazetteerPlace::Kind::River, "Nile", "", QPointF(2000, 1500));
    nile.shape = {{QPointF(2000, 400), QPointF(2000, 1500), QPointF(2050, 2600)}};
    GazetteerPlace alps = Place(GazetteerPlace::Kind::Range, "Alps", "", QPointF(1200, 700));
    alps.shape = {{QPointF(400, 800), QPointF(1200, 700), QPointF(2000, 600)}};
    const GazetteerPlace blanc =
        Place(GazetteerPlace::Kind::Peak, "Mont Blanc", "", QPointF(600, 2200), 4806);

    const canvas::Object river = object(mark(nile, PlaceMarkKind::TextLabel).objects.front());
    EXPECT_EQ(river.tag(canvas::kItalicTextTag), QStringLiteral("1"));
    EXPECT_EQ(river.tag(QStringLiteral("Nile")), kTextLabelTag);
    // Beside the river, not over it: the text starts just right of its point.
    EXPECT_GT(river.rect.left(), 2000);
    EXPECT_LT(river.rect.left(), 2000 + river.rect.height());
    EXPECT_NEAR(river.rect.center().y(), 1500, 1);

    const canvas::Object range = object(mark(alps, PlaceMarkKind::TextLabel).objects.front());
    const double plain = LabelSize(QStringLiteral("Alps"), style.fontName, style.fontSize).width();
    EXPECT_GT(range.tag(canvas::kLetterSpacingTag).toDouble(), 0);
    EXPECT_GT(range.rect.width(), 1.5 * plain); // spread over most of the range's width
    EXPECT_LE(range.rect.width(), 0.75 * 1600 + 1);
    EXPECT_TRUE(range.tag(canvas::kItalicTextTag).isEmpty());

    const PlaceMark peak = mark(blanc, PlaceMarkKind::SymbolAndLabel);
    ASSERT_EQ(peak.objects.size(), 2u); // the mountain symbol and its name
    EXPECT_TRUE(object(peak.objects[1]).tag(canvas::kItalicTextTag).isEmpty());

    // Only a river's course is traced.
    EXPECT_TRUE(mark(blanc, PlaceMarkKind::Trace).objects.empty());
    const PlaceMark trace = mark(nile, PlaceMarkKind::Trace);
    ASSERT_EQ(trace.objects.size(), 1u);
    const canvas::Object line = object(trace.objects.front());
    EXPECT_EQ(line.tag(QStringLiteral("Nile")), kRiverTraceTag);
    EXPECT_DOUBLE_EQ(line.lineWidth, kTraceWidthMm);
    EXPECT_EQ(line.points.size(), 3);

    // The students' sheet hides text labels, and with them the trace; the key shows both.
    auto blueAt = [this](int y) {
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            canvas::RenderPicture(painter, ws.mdMap.picture(), QRectF(0, 0, 4000, 3000),
                                  QRectF(0, 0, 400, 300));
        }
        int blue = 0;
        for (int x = 195; x <= 206; ++x)
            blue += image.pixelColor(x, y) == QColor(Qt::blue);
        return blue;
    };
    ws.chkMapLabels = {false, true};
    WorksheetView(ws);
    EXPECT_FALSE(ws.mdMap.picture().at(trace.objects.front()).visible);
    EXPECT_EQ(blueAt(100), 0);
    AnswerKeyView(ws);
    EXPECT_TRUE(ws.mdMap.picture().at(trace.objects.front()).visible);
    EXPECT_GE(blueAt(100), 1); // 0.9 mm is two to three pixels here
}

// "Label All" of one kind of feature: those in the frame, none over another
// mark or a mark chosen before it; a feature labelled already is left out.
TEST_F(PlaceMarkingTest, LabelAllSeasLeavesNoTwoLabelsOverlapping)
{
    std::vector<GazetteerPlace> places;
    const char *names[] = {"North Sea",     "Baltic Sea",  "Irish Sea", "Celtic Sea", "Sea of the Hebrides",
                           "Norwegian Sea", "Barents Sea", "White Sea", "Black Sea",  "Sea of Azov"};
    for (int i = 0; i < 10; ++i)
        places.push_back(
            Place(GazetteerPlace::Kind::Sea, names[i], "", QPointF(2000 + 20 * i, 300 + 120 * i)));
    places.push_back(Place(GazetteerPlace::Kind::Ocean, "Atlantic Ocean", "", QPointF(1500, 2700)));
    places.push_back(Place(GazetteerPlace::Kind::Lake, "Lake Geneva", "", QPointF(3000, 2500)));
    places.push_back(Place(GazetteerPlace::Kind::Sea, "Outside", "", QPointF(5000, 500)));
    mark(places[1], PlaceMarkKind::TextLabel); // the Baltic is named already

    QStringList crowded;
    const std::vector<CountryLabel> chosen =
        FeaturesToLabel(ws, places, PhysicalGroup::OceansAndSeas, PlaceMarkKind::TextLabel, style, &crowded);
    std::vector<GazetteerPlace> marked;
    for (const CountryLabel &c : chosen) {
        EXPECT_NE(places[size_t(c.index)].name, QStringLiteral("Baltic Sea"));
        EXPECT_NE(places[size_t(c.index)].kind, GazetteerPlace::Kind::Lake);
        marked.push_back(places[size_t(c.index)]);
        marked.back().position = c.at;
    }
    EXPECT_GE(chosen.size(), 4u) << crowded.join(", ").toStdString();
    EXPECT_FALSE(crowded.isEmpty()); // ten seas in a corner: not all have room
    EXPECT_EQ(int(chosen.size() + crowded.size()),
              10); // the Atlantic and nine seas, the Baltic named already
    PlaceMarkStyle centred = style;
    centred.centred = true;
    {
        const canvas::Canvas::EditScope step(ws.mdMap, QStringLiteral("Label All"));
        for (const GazetteerPlace &p : marked)
            MarkPlace(ws, p, PlaceMarkKind::TextLabel, centred);
    }
    std::vector<QRectF> boxes;
    for (const canvas::Object &o : ws.mdMap.picture().objects())
        if (o.type == canvas::ObjType::Text && o.tag(o.text) == kTextLabelTag)
            boxes.push_back(o.rect);
    EXPECT_EQ(boxes.size(), chosen.size() + 1);
    for (size_t a = 0; a < boxes.size(); ++a)
        for (size_t b = a + 1; b < boxes.size(); ++b)
            EXPECT_FALSE(boxes[a].intersects(boxes[b])) << a << " and " << b;
}

TEST_F(PlaceMarkingTest, LabelAllCountriesTakesTheFramesCountriesWithRoomLargestFirst)
{
    const std::vector<GazetteerPlace> places = {
        Place(GazetteerPlace::Kind::Country, "Luxembourg", "LU", QPointF(1000, 1000)),
        Place(GazetteerPlace::Kind::Country, "Germany", "DE", QPointF(1030, 1010)),
        Place(GazetteerPlace::Kind::Country, "Poland", "PL", QPointF(2500, 1000)),
        Place(GazetteerPlace::Kind::Country, "Brazil", "BR",
              QPointF(3700, 2700)), // its name runs off the map
        Place(GazetteerPlace::Kind::Country, "Spain", "ES", QPointF(3000, 2000)),
        Place(GazetteerPlace::Kind::City, "Berlin", "DE", QPointF(1500, 800), 3426354),
        Place(GazetteerPlace::Kind::City, "Warsaw", "PL", QPointF(2600, 900), 1702139),
        Place(GazetteerPlace::Kind::City, "Luxembourg", "LU", QPointF(1000, 1000), 76684),
        Place(GazetteerPlace::Kind::Country, "Monaco", "MC", QPointF(1020, 1000)),
        Place(GazetteerPlace::Kind::Country, "Andorra", "AD", QPointF(990, 1010)),
    };
    // Spain is named on the map already.
    mark(places[4], PlaceMarkKind::TextLabel);

    const auto indexes = [&](PlaceMarkKind kind, QStringList *crowded) {
        std::vector<int> out;
        for (const CountryLabel &c : CountriesToLabel(ws, places, kind, style, crowded)) {
            // Each mark centred on its label point, or just above or below
            // it; one that would be cut at the frame moves inside it, still
            // over its point.
            EXPECT_LE(std::abs(c.at.x() - places[size_t(c.index)].position.x()), 12 * 20 * 2);
            EXPECT_LE(std::abs(c.at.y() - places[size_t(c.index)].position.y()), 12 * 20 * 1.4);
            out.push_back(c.index);
        }
        return out;
    };
    // Germany's name sits on its point, Luxembourg's just above its own,
    // Andorra's below; Brazil's name at the edge moves inside the frame;
    // Monaco finds no room.
    QStringList crowded;
    std::vector<int> chosen = indexes(PlaceMarkKind::TextLabel, &crowded);
    EXPECT_EQ(chosen, (std::vector<int>{1, 2, 0, 3, 9})); // Germany before Poland; no city
    EXPECT_EQ(crowded, (QStringList{QStringLiteral("Monaco")}));

    // Numbers are small: Brazil's fits, and Spain's goes above its label.
    chosen = indexes(PlaceMarkKind::AutoNumber, nullptr);
    EXPECT_EQ(chosen, (std::vector<int>{1, 2, 0, 3, 4, 9}));

    // Zoomed in on the top left quarter: only what the frame shows.
    ws.mdMap.setPicXSize(8000);
    ws.mdMap.setPicYSize(6000);
    ws.msngZoom = 2.0f;
    chosen = indexes(PlaceMarkKind::TextLabel, nullptr);
    EXPECT_EQ(chosen, (std::vector<int>{1, 0, 9}));
}

TEST_F(PlaceMarkingTest, ASavedMapNamesItsLibraryMapAndOnlyAPlainNameFindsAGazetteer)
{
    const QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("maps"));
    QDir().mkpath(folder);
    QFile gazetteer(folder + QStringLiteral("/EUMEEurope.mwg"));
    ASSERT_TRUE(gazetteer.open(QIODevice::WriteOnly));
    gazetteer.write("Kartavel gazetteer 1\n");
    gazetteer.close();

    EXPECT_TRUE(GazetteerPathOf(ws, folder).isEmpty()); // names no map yet
    RememberLibraryMap(ws, QStringLiteral("/somewhere/else/EUMEEurope.mw0"));
    EXPECT_EQ(LibraryMapName(ws), QStringLiteral("EUMEEurope.mw0"));
    EXPECT_FALSE(ws.mdMap.undoStack().canUndo());

    // The name travels with the saved map picture.
    const QString saved = dir.filePath(QStringLiteral("unit.mw2"));
    ws.mdMap.SavePicture(saved, 0, canvas::Canvas::kFormatOwn);
    Worksheet reopened;
    reopened.mdMap.LoadPicture(saved);
    EXPECT_EQ(GazetteerPathOf(reopened, folder), gazetteer.fileName());

    // A saved worksheet is outside input: a name that leaves the folder, or
    // is not a map, finds nothing.
    for (const char *hostile : {"../maps/EUMEEurope.mw0", "sub/EUMEEurope.mw0", "EUMEEurope.mwg", ".mw0",
                                "..\\EUMEEurope.mw0", "NoSuchMap.mw0"}) {
        RememberLibraryMap(reopened, QStringLiteral("/x/y"));
        canvas::Picture &p = reopened.mdMap.pictureForEdit();
        for (Handle h : p.topLevel())
            if (p.at(h).hasTag(kLibraryMapTag))
                p.findForEdit(h)->setTag(kLibraryMapTag, QString::fromLatin1(hostile));
        EXPECT_TRUE(GazetteerPathOf(reopened, folder).isEmpty()) << hostile;
    }
}

} // namespace

namespace {

TEST(GazetteerFile, HostileFilesAreRefusedWithinAFewMegabytes)
{
    // Files nobody on the project wrote: 16 MB of line ends took 429 MB to
    // read, 200,000 country rows made "Label All Countries" crawl, and a
    // FIFO named like a gazetteer would block its open.
    const QByteArray head = "Kartavel gazetteer 1\n";
    const QByteArray row = "country\tLand\tXX\t1000\t10\t10\t1\t1\n";
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo.mwg"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    struct Case {
        const char *what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"16 MB of line ends", head + QByteArray(16 * 1024 * 1024, '\n')},
        {"1.5 MB of line ends", head + QByteArray(1536 * 1024, '\n')},
        {"20,000 country rows", head + row.repeated(20000)},
    };
    for (const Case &c : cases) {
        const QString path = dir.filePath(QStringLiteral("hostile.mwg"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        kartavel::test::ResetPeakMemory();
        const qint64 before = kartavel::test::PeakMemoryKb();
        try {
            LoadGazetteer(path);
            ADD_FAILURE() << c.what << " was read";
        } catch (const KartavelError &e) {
            EXPECT_EQ(e.error().number, err::kBadFileFormat) << c.what;
            EXPECT_TRUE(e.error().description.contains(path)) << e.error().description.toStdString();
        }
        if (before >= 0) {
            EXPECT_LT(kartavel::test::PeakMemoryKb() - before, 64 * 1024) << c.what;
        }
    }
    try {
        LoadGazetteer(fifo);
        ADD_FAILURE() << "a FIFO was read";
    } catch (const KartavelError &e) {
        EXPECT_TRUE(e.error().description.contains(fifo)) << e.error().description.toStdString();
    }
    // A real gazetteer's size still reads.
    EXPECT_EQ(ParseGazetteer(head + row.repeated(2000)).size(), 2000u);
}

} // namespace
