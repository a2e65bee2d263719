// Nothing on the laid-out page overlaps or is cut: the place names list with
// and without the word bank in both orientations, marks placed by "Add
// Place" at every edge of the frame, numbers on a crowded cluster of places,
// and a new key on maps with and without sea. Checked on the geometry the
// page is drawn from: no two boxes meet, every box lies inside its area.
#include <gtest/gtest.h>

#include <QRectF>
#include <algorithm>
#include <vector>

#include "canvas/object_resize.h"
#include "layout/place_names.h"
#include "layout/word_bank.h"
#include "layout/word_list_layout.h"
#include "layout/writing_spaces.h"
#include "util/fonts.h"
#include "worksheet/area_fill.h"
#include "worksheet/map_key.h"
#include "worksheet/mark_placement.h"
#include "worksheet/place_marking.h"
#include "mixed_names.h"
#include "worksheet/views.h"
#include "worksheet_fixture.h"

using namespace kartavel;
using namespace kartavel::test;

namespace {

struct Box {
    QString what;
    QRectF rect;
};

// Two boxes meet when they share more than a hair (twips or picture units).
bool Meet(const QRectF &a, const QRectF &b)
{
    return a.adjusted(0.5, 0.5, -0.5, -0.5).intersects(b.adjusted(0.5, 0.5, -0.5, -0.5));
}

void ExpectApart(const std::vector<Box> &boxes)
{
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j)
            EXPECT_FALSE(Meet(boxes[i].rect, boxes[j].rect))
                << boxes[i].what.toStdString() << " meets " << boxes[j].what.toStdString();
}

void ExpectInside(const std::vector<Box> &boxes, const QRectF &area)
{
    for (const Box &b : boxes)
        EXPECT_TRUE(area.adjusted(-0.5, -0.5, 0.5, 0.5).contains(b.rect))
            << b.what.toStdString() << " leaves its area " << b.rect.left() << "," << b.rect.top() << " "
            << b.rect.width() << "x" << b.rect.height() << " area " << area.left() << "," << area.top() << " "
            << area.right() << "," << area.bottom();
}

class PageOverlapTest : public WorksheetFixture {
protected:
    // The list at the largest size at which it fits the page.
    // With the bank, a portrait page holds fewer than a hundred names even
    // at the smallest size (more are refused): as many as fit, in tens.
    Worksheet &listedFitting(quint8 orientation, QStringList names, bool bank)
    {
        while (bank && names.size() > 10) {
            Worksheet &probe = newWorksheet();
            if (orientation != kPortrait)
                ChangeOrientation(probe, orientation);
            probe.chkWordBank = true;
            if (PlanWordList(probe, names, ListFontSize(ListFontSizes().first()), true).fits)
                break;
            names = names.mid(0, names.size() - 10);
        }
        return listed(orientation, names, bank);
    }

    Worksheet &listed(quint8 orientation, const QStringList &names, bool bank)
    {
        Worksheet &ws = newWorksheet();
        if (orientation != kPortrait)
            ChangeOrientation(ws, orientation);
        ws.chkWordBank = bank;
        ws.mstrWordListFont = QStringLiteral("Arial");
        QStringList sizes = ListFontSizes();
        std::reverse(sizes.begin(), sizes.end());
        for (const QString &size : sizes) {
            ws.msngWordListFontSize = ListFontSize(size);
            SetWordListFont(ws);
            if (PlanWordList(ws, names, ws.msngWordListFontSize, bank).fits)
                break;
        }
        ws.lstPlaceNames = names;
        EnterWords(ws);
        MaxFrameSize(ws);
        return ws;
    }

    // The list's room: under the map, above the footer line, within the page.
    static QRectF ListArea(const Worksheet &ws)
    {
        const double top = ws.mdMap.Top() + ws.mdMap.Height();
        return QRectF(0, top, ws.picWorksheet.width, ws.linFooter.y1 - top);
    }

    // What the sheet shows of the list (and the bank), as boxes.
    static std::vector<Box> ListBoxes(const Worksheet &ws)
    {
        std::vector<Box> boxes;
        for (int k = 1; k <= ws.mintPlaceNameCount; ++k) {
            if (LabelIsDrawn(ws.lblNumber(k)))
                boxes.push_back({QStringLiteral("number %1").arg(k), ws.lblNumber(k).rect()});
            if (LabelIsDrawn(ws.lblWordList(k)))
                boxes.push_back({QStringLiteral("name %1 (%2)").arg(k).arg(ws.lblWordList(k).caption()),
                                 ws.lblWordList(k).rect()});
            const PageLine &l = ws.linHorizontal(k);
            if (l.visible)
                boxes.push_back({QStringLiteral("line %1").arg(k), QRectF(l.x1, l.y1 - 1, l.x2 - l.x1, 2)});
        }
        if (ws.wordBankVisible)
            boxes.push_back({QStringLiteral("word bank"), LayOutWordBank(ws).box});
        return boxes;
    }

    // A map of 6000 × 4000 units at its full size; `land` areas in the
    // "Areas" layer (none: a map without areas).
    Worksheet &mapped(const std::vector<QRectF> &land)
    {
        Worksheet &ws = newWorksheet();
        canvas::Picture p;
        p.setSize(QSizeF(6000, 4000));
        if (!land.empty()) {
            const canvas::Handle areas = p.addLayer(QStringLiteral("Areas"));
            for (const QRectF &r : land) {
                const canvas::Handle h =
                    p.addArea(areas, {{r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()}});
                p.findForEdit(h)->setTag(kAreaKindTag, kAreaKindCountry);
            }
        }
        p.addLayer(QStringLiteral("Frame"));
        putPicture(ws, p);
        return ws;
    }

    static std::vector<Box> MarkBoxes(const canvas::Picture &pic)
    {
        std::vector<Box> boxes;
        for (const canvas::Object &o : pic.objects())
            if (o.type == canvas::ObjType::Text || o.type == canvas::ObjType::Picture)
                boxes.push_back({o.text.isEmpty() ? QStringLiteral("symbol") : o.text, o.rect});
        return boxes;
    }

    static GazetteerPlace Place(const QString &name, QPointF at,
                                GazetteerPlace::Kind kind = GazetteerPlace::Kind::City)
    {
        GazetteerPlace p;
        p.kind = kind;
        p.name = name;
        p.position = at;
        return p;
    }

    static PlaceMarkStyle Style()
    {
        PlaceMarkStyle s;
        s.fontName = QStringLiteral("Arial");
        s.fontSize = 12;
        return s;
    }
};

TEST_F(PageOverlapTest, AHundredMixedNamesNeverReachIntoAnotherColumn)
{
    const QStringList names = MixedPlaceNames();
    for (const quint8 orientation : {kPortrait, kLandscape}) {
        for (const bool bank : {false, true}) {
            SCOPED_TRACE(std::string(orientation == kPortrait ? "portrait" : "landscape") +
                         (bank ? ", bank" : ""));
            Worksheet &ws = listedFitting(orientation, names, bank);
            ASSERT_GE(ws.mintPlaceNameCount, bank ? 40 : 100);
            ASSERT_TRUE(PlanWordList(ws, ws.lstPlaceNames, ws.lblNumber(1).font().size, bank).fits);
            const double rightEnd = orientation == kPortrait ? 5580 : 7380;
            const QRectF area = ListArea(ws).intersected(QRectF(0, 0, rightEnd, 1e6));
            // The answer key: numbers and names; the students' sheet:
            // numbers, answer lines and the bank.
            AnswerKeyView(ws);
            ExpectApart(ListBoxes(ws));
            ExpectInside(ListBoxes(ws), area);
            ws.optPlaceNamesList = kShowNumbers;
            WorksheetView(ws);
            ExpectApart(ListBoxes(ws));
            ExpectInside(ListBoxes(ws), area);

            // The columns the fillable PDF sizes its fields in hold their
            // names and lines, and keep apart.
            const std::vector<WordListColumn> columns = WordListColumns(ws);
            ASSERT_FALSE(columns.empty());
            std::vector<Box> columnBoxes;
            for (const WordListColumn &c : columns) {
                columnBoxes.push_back({QStringLiteral("column from %1").arg(c.first), c.box});
                for (int k = c.first; k <= c.last; ++k) {
                    EXPECT_TRUE(c.box.adjusted(-0.5, -0.5, 0.5, 0.5).contains(ws.lblWordList(k).rect())) << k;
                    EXPECT_LE(ws.linHorizontal(k).x2, c.box.right() + 0.5) << k;
                    EXPECT_LE(ws.lblNumber(k).right(), c.box.left()) << k;
                }
            }
            ExpectApart(columnBoxes);
            // Short names keep the list's size; no name falls below the floor.
            EXPECT_EQ(ws.lblWordList(1).font().size, ws.lblNumber(1).font().size);
            for (int k = 1; k <= ws.mintPlaceNameCount; ++k)
                EXPECT_GE(ws.lblWordList(k).font().size, ListNameFloor(ws.lblNumber(1).font().size) - 0.01);
        }
    }
}

// The list of a few short names keeps its usual columns.
TEST_F(PageOverlapTest, ShortNamesKeepTheUsualColumns)
{
    Worksheet &ws = listed(kPortrait,
                           {QStringLiteral("Rome"), QStringLiteral("Oslo"), QStringLiteral("Bern"),
                            QStringLiteral("Riga"), QStringLiteral("Kyiv")},
                           false);
    const std::vector<WordListColumn> columns = WordListColumns(ws);
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[0].numberEdge, 640);
    EXPECT_EQ(columns[1].numberEdge, 1900);
    EXPECT_EQ(columns[2].numberEdge, 3160);
    EXPECT_EQ(ws.linHorizontal(1).x2 - ws.linHorizontal(1).x1, 800);
}

// With the bank on, the students never see a number beside its name, and a
// bank longer than the page (a damaged file counting 500 names) keeps
// between the map and the footer, below every answer line.
TEST_F(PageOverlapTest, TheBankGivesNoAnswerAwayAndKeepsToItsRoom)
{
    Worksheet &ws = listed(kPortrait, MixedPlaceNames().mid(0, 20), true);
    ws.chkWordBank = false;
    ASSERT_EQ(ws.optPlaceNamesList, kShowBoth);
    ASSERT_TRUE(WordBankChanged(ws, true, kWordBankAlphabetical));
    EXPECT_EQ(ws.optPlaceNamesList, kShowNumbers) << "the bank turns the list to numbers";
    ws.optPlaceNamesList = kShowBoth; // as an older file may have it
    WorksheetView(ws);
    for (int k = 1; k <= 20; ++k)
        EXPECT_FALSE(LabelIsDrawn(ws.lblWordList(k))) << k;
    EXPECT_TRUE(LabelIsDrawn(ws.lblNumber(1)));
    EXPECT_TRUE(ws.linHorizontal(1).visible);

    for (const quint8 orientation : {kPortrait, kLandscape}) {
        SCOPED_TRACE(orientation == kPortrait ? "portrait" : "landscape");
        Worksheet &big = listedFitting(orientation, MixedPlaceNames(), true);
        QStringList many;
        for (int i = 0; i < 500; ++i)
            many << QStringLiteral("Name %1").arg(i);
        big.lstPlaceNames = many;
        big.mintPlaceNameCount = 500;
        big.optPlaceNamesList = kShowNumbers;
        WorksheetView(big);
        ASSERT_TRUE(big.wordBankVisible);
        const WordBankLayout bank = LayOutWordBank(big);
        ASSERT_FALSE(bank.entries.empty());
        EXPECT_LE(int(bank.entries.size()), kMaxPlaceNames);
        ExpectInside({{QStringLiteral("word bank"), bank.box}}, ListArea(big));
        for (int k = 1; k <= kMaxPlaceNames; ++k) {
            const PageLine &l = big.linHorizontal(k);
            EXPECT_FALSE(Meet(bank.box, QRectF(l.x1, l.y1 - 1, l.x2 - l.x1, 2))) << "answer line " << k;
        }
    }
}

// "Symbol and label" at every edge of the frame: the label goes to the side
// with room and is never cut; a plain label moves inside the frame.
TEST_F(PageOverlapTest, LabelsAtEveryEdgeOfTheFrameStayInside)
{
    Worksheet &ws = mapped({});
    const QRectF frame = ws.mdMap.visiblePictureRect();
    const double in = 40;
    const QPointF c = frame.center();
    const std::vector<GazetteerPlace> places{
        Place(QStringLiteral("Houston"), QPointF(frame.right() - in, c.y())),
        Place(QStringLiteral("Westport"), QPointF(frame.left() + in, c.y())),
        Place(QStringLiteral("Northam"), QPointF(c.x(), frame.top() + in)),
        Place(QStringLiteral("Southend"), QPointF(c.x(), frame.bottom() - in)),
        Place(QStringLiteral("Cornerbrook"), QPointF(frame.right() - in, frame.bottom() - in)),
    };
    {
        const canvas::Canvas::EditScope step(ws.mdMap, QStringLiteral("Add Place"));
        for (const GazetteerPlace &p : places)
            MarkPlace(ws, p, PlaceMarkKind::SymbolAndLabel, Style());
        MarkPlace(ws, Place(QStringLiteral("Edgeton"), QPointF(frame.left() + in, frame.top() + in)),
                  PlaceMarkKind::TextLabel, Style());
    }
    const std::vector<Box> boxes = MarkBoxes(ws.mdMap.picture());
    ASSERT_EQ(boxes.size(), 2 * places.size() + 1);
    ExpectInside(boxes, frame);
    ExpectApart(boxes);
}

// Numbers on places closer than a number is wide: each where it covers no
// other, inside the frame, a leader line from its place when it moved.
TEST_F(PageOverlapTest, NumbersOnACrowdedClusterKeepApart)
{
    Worksheet &ws = mapped({});
    const QRectF frame = ws.mdMap.visiblePictureRect();
    std::vector<GazetteerPlace> places;
    for (int i = 0; i < 12; ++i)
        places.push_back(Place(QStringLiteral("Town %1").arg(i),
                               frame.center() + QPointF((i % 4) * 60.0, (i / 4) * 50.0),
                               GazetteerPlace::Kind::Capital));
    // And a cluster at the frame's edge.
    for (int i = 0; i < 4; ++i)
        places.push_back(Place(QStringLiteral("Edge %1").arg(i),
                               QPointF(frame.right() - 20, frame.top() + 20 + i * 40.0)));
    std::vector<PlaceMark> marks;
    {
        const canvas::Canvas::EditScope step(ws.mdMap, QStringLiteral("Add Place"));
        for (const GazetteerPlace &p : places)
            marks.push_back(MarkPlace(ws, p, PlaceMarkKind::AutoNumber, Style()));
    }
    const canvas::Picture &pic = ws.mdMap.picture();
    std::vector<Box> numbers;
    int leaders = 0;
    for (size_t i = 0; i < marks.size(); ++i) {
        ASSERT_FALSE(marks[i].objects.empty());
        const canvas::Object &number = pic.at(marks[i].objects.front());
        numbers.push_back({number.text, number.rect});
        const bool moved = !number.rect.contains(places[i].position);
        ASSERT_EQ(marks[i].objects.size(), moved ? 2u : 1u) << number.text.toStdString();
        if (moved) {
            const canvas::Object &leader = pic.at(marks[i].objects.back());
            EXPECT_EQ(leader.type, canvas::ObjType::Line);
            EXPECT_EQ(leader.tag(number.text), kNumberLeaderTag);
            EXPECT_EQ(leader.points.front(), places[i].position) << "the leader starts at the place";
            ++leaders;
        }
    }
    EXPECT_GT(leaders, 0);
    ExpectApart(numbers);
    ExpectInside(numbers, frame);

    // The students' sheet without numbers hides their leaders too.
    ws.chkMapLabels[1] = false;
    WorksheetView(ws);
    for (const PlaceMark &m : marks)
        for (canvas::Handle h : m.objects)
            EXPECT_FALSE(pic.at(h).visible);
}

// A new key covers the least land: the sea where there is some; on a map
// that is land to every edge it still lies inside the frame; a key moved
// over the frame's edge comes back inside it.
TEST_F(PageOverlapTest, ANewKeyFindsTheSeaAndStaysInsideTheFrame)
{
    struct Row {
        const char *name;
        std::vector<QRectF> land;
    };
    // Land on the left two thirds and along the bottom: the sea is the top right.
    const Row rows[] = {
        {"sea at the top right", {QRectF(0, 0, 4000, 4000), QRectF(4000, 2600, 2000, 1400)}},
        {"no sea", {QRectF(0, 0, 3000, 4000), QRectF(3000, 0, 3000, 4000)}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ResetWorksheetGlobals();
        Worksheet &ws = mapped(row.land);
        canvas::Canvas &md = ws.mdMap;
        const QRectF frame = md.visiblePictureRect();
        const canvas::Handle key = AddMapKey(md, md.group(), frame);
        const canvas::Handle box = MapKeyBox(md.picture(), key);
        ASSERT_NE(box, canvas::kNoHandle);
        const QRectF placed = md.picture().at(box).rect;
        ExpectInside({{QStringLiteral("key"), placed}}, frame);
        if (row.land.size() == 2 && row.land[0].width() == 4000) {
            for (const QRectF &l : row.land)
                EXPECT_FALSE(Meet(placed, l)) << "the key lies on land";
        }

        // Moved past the right edge: kept inside the frame.
        {
            const canvas::Canvas::EditScope step(md, QStringLiteral("Move"));
            canvas::ObjectGeometry g = canvas::GeometryOf(md.picture(), box);
            g.rect.moveLeft(frame.right() - g.rect.width() / 3);
            canvas::SetGeometry(md, box, g);
        }
        ExpectInside({{QStringLiteral("moved key"), md.picture().at(box).rect}}, frame);
    }
}

} // namespace
