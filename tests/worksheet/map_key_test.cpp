// The map key on a worksheet's map: its rows follow the fills of the areas
// inside the fills' own undo steps, its texts are the teacher's, its box
// carries it, and black-and-white printing gives each colour its own pattern,
// the same in the key as on the map. Also "Fills are answers" in the views.
#include <gtest/gtest.h>

#include <QSet>
#include <QUndoStack>

#include "canvas/object_resize.h"
#include "palette_fill.h"
#include "same_drawing.h"
#include "test_support.h"
#include "worksheet/drawing_tools.h"
#include "worksheet/fill_palette.h"
#include "worksheet/map_key.h"
#include "worksheet/views.h"
#include "worksheet/worksheet.h"

using namespace kartavel;
using canvas::Handle;
using canvas::kNoHandle;

namespace {

class MapKeyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        canvas::Picture p;
        p.setSize(QSizeF(6000, 4000));
        p.addLayer(QStringLiteral("Background"));
        const Handle areas = p.addLayer(QStringLiteral("Areas"));
        for (int i = 0; i < 4; ++i) {
            const double x = 500 + i * 1200;
            area[i] = p.addArea(areas, {{{x, 500}, {x + 1000, 500}, {x + 1000, 1500}, {x, 1500}}});
            p.findForEdit(area[i])->setTag(QStringLiteral("Area"), QStringLiteral("A%1").arg(i));
        }
        frame = p.addLayer(QStringLiteral("Frame"));
        p.addRectangle(frame, QRectF(0, 0, 6000, 4000));
        ws.mdMap.setPicture(p);
        ws.mlngHndlFrame = frame;
        ws.mdMap.setCurrent(frame);
        ws.mdMap.setGroupSelect(true);
        ws.mdMap.selectOnly(kNoHandle);
    }

    canvas::Canvas &md() { return ws.mdMap; }
    const canvas::Picture &pic() { return ws.mdMap.picture(); }

    // A fill as the Fill tool makes it: one undo step.
    void fill(int i, const FillChoice *f)
    {
        const canvas::Canvas::EditScope step(md(), QStringLiteral("Fill"));
        md().setCurrent(area[i]);
        md().setObjTransparent(f ? QStringLiteral("0") : QStringLiteral("1"));
        if (f) {
            md().setObjFillColor(f->color);
            md().setObjFillPattern(f->pattern);
        }
    }

    Handle addKey() { return AddMapKey(md(), frame, QRectF(0, 0, 6000, 4000)); }

    QStringList rowTexts()
    {
        QStringList out;
        for (const MapKeyRow &r : MapKeyRows(pic(), FindMapKey(pic())))
            out << r.text;
        return out;
    }

    void retype(Handle h, const QString &text)
    {
        const canvas::Canvas::EditScope step(md(), QStringLiteral("Text"));
        md().setCurrent(h);
        md().setObjText(text);
    }

    Worksheet ws;
    Handle area[4]{};
    Handle frame = kNoHandle;
};

TEST_F(MapKeyTest, RowsComeInTheOrderFillsAreFirstUsedAndEachFillOnce)
{
    // Filled before there is a key: the key lists them as they came, not
    // in the areas' own order.
    fill(2, &test::PaletteFill(QStringLiteral("Light Blue")));
    fill(0, &test::PaletteFill(QStringLiteral("Pale Yellow")));
    const Handle key = addKey();
    ASSERT_NE(key, kNoHandle);
    EXPECT_EQ(FindMapKey(pic()), key);
    EXPECT_EQ(rowTexts(), (QStringList{QStringLiteral("Light Blue"), QStringLiteral("Pale Yellow")}));

    // Later fills add rows at the end.
    fill(3, &test::PaletteFill(QStringLiteral("Light Blue")));
    fill(1, &test::PaletteFill(QStringLiteral("Dots")));
    EXPECT_EQ(rowTexts(), (QStringList{QStringLiteral("Light Blue"), QStringLiteral("Pale Yellow"),
                                       QStringLiteral("Dots")}));
    const QVector<MapKeyRow> rows = MapKeyRows(pic(), key);
    ASSERT_EQ(rows.size(), 3);
    for (const MapKeyRow &r : rows) {
        ASSERT_NE(r.swatch, kNoHandle);
        const canvas::Object &s = pic().at(r.swatch);
        EXPECT_FALSE(s.transparent);
        EXPECT_EQ(s.fillColor, r.fill.color);
        EXPECT_EQ(s.fillPattern, r.fill.pattern);
    }
    // The rows stand one below the other inside the box, which grew for them.
    const QRectF box = pic().at(MapKeyBox(pic(), key)).rect;
    for (int i = 0; i < rows.size(); ++i) {
        const QRectF s = pic().at(rows[i].swatch).rect;
        EXPECT_TRUE(box.contains(s)) << i;
        if (i > 0) {
            EXPECT_GT(s.top(), pic().at(rows[i - 1].swatch).rect.bottom());
        }
    }
    EXPECT_EQ(FillsInKeyOrder(pic()),
              (QVector<MapFill>{{test::PaletteFill(QStringLiteral("Light Blue")).color, 0},
                                {test::PaletteFill(QStringLiteral("Pale Yellow")).color, 0},
                                {0, fillpattern::kDots}}));
}

TEST_F(MapKeyTest, ARowGoesWithItsLastFillAndComesBackWithItsText)
{
    addKey();
    fill(0, &test::PaletteFill(QStringLiteral("Light Blue")));
    fill(1, &test::PaletteFill(QStringLiteral("Pale Yellow")));
    const QVector<MapKeyRow> rows = MapKeyRows(pic(), FindMapKey(pic()));
    ASSERT_EQ(rows.size(), 2);
    retype(rows[0].label, QStringLiteral("Founding members of the union, who signed its first treaty"));
    // The box widens for a long text; nothing runs out of it.
    EXPECT_TRUE(pic()
                    .at(MapKeyBox(pic(), FindMapKey(pic())))
                    .rect.contains(canvas::TextExtent(pic().at(rows[0].label))));
    retype(rows[0].label, QStringLiteral("Founding members"));
    fill(2, &test::PaletteFill(QStringLiteral("Light Blue")));

    fill(0, nullptr);
    EXPECT_EQ(rowTexts().size(), 2) << "one area still has the fill";
    fill(2, nullptr);
    EXPECT_EQ(rowTexts(), QStringList{QStringLiteral("Pale Yellow")});
    fill(3, &test::PaletteFill(QStringLiteral("Light Blue")));
    EXPECT_EQ(rowTexts(), (QStringList{QStringLiteral("Pale Yellow"), QStringLiteral("Founding members")}));
}

TEST_F(MapKeyTest, EveryChangeOfTheKeyIsOneUndoStep)
{
    QUndoStack &stack = md().undoStack();
    const canvas::Picture empty = pic();
    const Handle key = addKey();
    EXPECT_EQ(stack.count(), 1);
    fill(0, &test::PaletteFill(QStringLiteral("Light Blue")));
    EXPECT_EQ(stack.count(), 2) << "the fill and its row are one step";
    const canvas::Picture filled = pic();
    const Handle label = MapKeyRows(pic(), key).value(0).label;
    retype(label, QStringLiteral("Founding members"));
    EXPECT_EQ(stack.count(), 3);

    stack.undo();
    EXPECT_EQ(rowTexts(), QStringList{QStringLiteral("Light Blue")});
    stack.undo();
    EXPECT_TRUE(rowTexts().isEmpty());
    EXPECT_TRUE(pic().at(area[0]).transparent);
    stack.undo();
    EXPECT_EQ(FindMapKey(pic()), kNoHandle);
    EXPECT_EQ(pic().objects().size(), empty.objects().size());

    stack.redo();
    stack.redo();
    EXPECT_EQ(pic(), filled);
    stack.redo();
    EXPECT_EQ(rowTexts(), QStringList{QStringLiteral("Founding members")});
}

// A key of a thousand rows that one step empties but for one (as "Colour
// All" does to a map where every area had its own fill): one step, the
// teacher's texts kept for the fills' return, and undo brings every row back.
TEST(MapKeyRows, AStepThatDropsAThousandRowsKeepsTheTeachersTexts)
{
    constexpr int kAreas = 1000;
    canvas::Picture p;
    p.setSize(QSizeF(40000, 40000));
    p.addLayer(QStringLiteral("Background"));
    const Handle areas = p.addLayer(QStringLiteral("Areas"));
    QVector<Handle> area;
    for (int i = 0; i < kAreas; ++i) {
        const double x = 1000 + (i % 30) * 1000, y = 1000 + (i / 30) * 1000;
        area << p.addArea(areas, {{{x, y}, {x + 900, y}, {x + 900, y + 900}, {x, y + 900}}});
        canvas::Object *o = p.findForEdit(area.back());
        o->transparent = false;
        o->fillColor = canvas::ColorRef(0x100000 + i);
    }
    const Handle frame = p.addLayer(QStringLiteral("Frame"));
    Worksheet ws;
    canvas::Canvas &md = ws.mdMap;
    md.setPicture(p);
    const Handle key = AddMapKey(md, frame, QRectF(0, 0, 40000, 40000));
    ASSERT_EQ(MapKeyRows(md.picture(), key).size(), kAreas);
    {
        const canvas::Canvas::EditScope step(md, QStringLiteral("Text"));
        md.setCurrent(MapKeyRows(md.picture(), key)[7].label);
        md.setObjText(QStringLiteral("Harbour towns"));
    }
    const canvas::Picture full = md.picture();
    const int steps = md.undoStack().count();

    {
        const canvas::Canvas::EditScope step(md, QStringLiteral("Colour All"));
        for (Handle h : area) {
            md.setCurrent(h);
            md.setObjFillColor(0xFFFFFF);
        }
    }
    EXPECT_EQ(md.undoStack().count(), steps + 1);
    const QVector<MapKeyRow> left = MapKeyRows(md.picture(), key);
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].fill.color, canvas::ColorRef(0xFFFFFF));

    md.undoStack().undo();
    EXPECT_TRUE(test::SameDrawing(md.picture(), full));
    md.undoStack().redo();

    // The eighth fill returns on one area: its row comes back with the
    // teacher's text, another with its colour's own name.
    {
        const canvas::Canvas::EditScope step(md, QStringLiteral("Fill"));
        md.setCurrent(area[7]);
        md.setObjFillColor(canvas::ColorRef(0x100000 + 7));
        md.setCurrent(area[8]);
        md.setObjFillColor(canvas::ColorRef(0x100000 + 8));
    }
    QStringList texts;
    for (const MapKeyRow &r : MapKeyRows(md.picture(), key))
        texts << r.text;
    ASSERT_EQ(texts.size(), 3);
    EXPECT_TRUE(texts.contains(QStringLiteral("Harbour towns"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.contains(FillName(canvas::ColorRef(0x100000 + 8), 0)));
}

TEST_F(MapKeyTest, TheBoxCarriesTheKey)
{
    const Handle key = addKey();
    fill(0, &test::PaletteFill(QStringLiteral("Light Blue")));
    fill(1, &test::PaletteFill(QStringLiteral("Pale Yellow")));
    const Handle box = MapKeyBox(pic(), key);
    const QRectF before = pic().at(box).rect;
    const Handle label = MapKeyRows(pic(), key).value(1).label;
    const double fontBefore = pic().at(label).fontSize;

    // Resized to twice its height and width: the rows grow with it.
    {
        const canvas::Canvas::EditScope step(md(), QStringLiteral("Resize"));
        canvas::ObjectGeometry g;
        g.rect = QRectF(before.topLeft(), before.size() * 2);
        canvas::SetGeometry(md(), box, g);
    }
    EXPECT_NEAR(pic().at(label).fontSize, 2 * fontBefore, 1e-6);
    EXPECT_TRUE(pic().at(box).rect.contains(pic().at(label).rect));
    md().undoStack().undo();
    EXPECT_NEAR(pic().at(label).fontSize, fontBefore, 1e-9);

    // Picking the box brings the key's layer into the selection, so the key
    // moves as one; its rows are never picked on their own.
    EXPECT_TRUE(IsPickableOnMap(ws, box));
    EXPECT_FALSE(IsPickableOnMap(ws, label));
    EXPECT_FALSE(IsPickableOnMap(ws, MapKeyRows(pic(), key).value(0).swatch));
    const QVector<Handle> chosen = WithMapKeyLayers(pic(), {box});
    EXPECT_TRUE(chosen.contains(key));
    md().setSelection(chosen);
    DeselectMapLayers(ws, md());
    EXPECT_TRUE(md().selection().contains(key)) << "the key's layer stays chosen";
    // Towards the frame's middle: a key is kept inside the frame.
    const QPointF inwards = md().visiblePictureRect().center() - before.center();
    const QPointF by(inwards.x() > 0 ? 100 : -100, inwards.y() > 0 ? 50 : -50);
    {
        const canvas::Canvas::EditScope step(md(), QStringLiteral("Move"));
        md().MoveObjects(by.x(), by.y());
    }
    EXPECT_EQ(pic().at(box).rect, before.translated(by));
    EXPECT_NEAR(pic().at(label).fontSize, fontBefore, 1e-9) << "a move is no resize";

    // Deleting the box deletes the key, in one step.
    md().setSelection({box});
    const int steps = md().undoStack().count();
    {
        const canvas::Canvas::EditScope step(md(), QStringLiteral("Delete"));
        md().DeleteObjects(canvas::Canvas::kSelection);
    }
    EXPECT_EQ(FindMapKey(pic()), kNoHandle);
    EXPECT_FALSE(pic().contains(label));
    EXPECT_EQ(md().undoStack().count(), steps + 1);
    md().undoStack().undo();
    EXPECT_EQ(FindMapKey(pic()), key);
}

TEST_F(MapKeyTest, BlackAndWhiteGivesEachColourItsOwnPatternInTheKeysOrder)
{
    addKey();
    const QStringList colours{QStringLiteral("Light Blue"), QStringLiteral("Pale Yellow"),
                              QStringLiteral("Light Green")};
    for (int i = 0; i < 3; ++i)
        fill(i, &test::PaletteFill(colours[i]));
    fill(3, &test::PaletteFill(QStringLiteral("Dots")));
    const QHash<canvas::ColorRef, quint8> table = BlackAndWhiteFills(pic());
    QSet<quint8> patterns;
    for (const QString &c : colours) {
        ASSERT_TRUE(table.contains(test::PaletteFill(c).color)) << c.toStdString();
        const quint8 p = table.value(test::PaletteFill(c).color);
        EXPECT_NE(p, fillpattern::kSolid);
        EXPECT_NE(p, fillpattern::kDots) << "the map has that pattern as a fill of its own";
        patterns << p;
    }
    EXPECT_EQ(patterns.size(), 3);
    // The key's swatches are filled shapes of the same colours, so the
    // renderer draws them with the same entries of the table.
    for (const MapKeyRow &r : MapKeyRows(pic(), FindMapKey(pic()))) {
        const canvas::Object &s = pic().at(r.swatch);
        if (r.fill.pattern == 0) {
            EXPECT_TRUE(table.contains(s.fillColor));
        } else {
            EXPECT_EQ(s.fillPattern, r.fill.pattern);
        }
    }
    // The key's order decides: the first row gets the first pattern.
    EXPECT_EQ(table,
              BlackAndWhitePatterns({test::PaletteFill(colours[0]).color, test::PaletteFill(colours[1]).color,
                                     test::PaletteFill(colours[2]).color},
                                    {fillpattern::kDots}));
}

TEST_F(MapKeyTest, FillsAreAnswersHidesTheFillsOnlyInTheWorksheetView)
{
    addKey();
    fill(0, &test::PaletteFill(QStringLiteral("Light Blue")));
    const Handle areas = pic().findLayer(QStringLiteral("Areas"));
    const Handle key = FindMapKey(pic());
    struct Case {
        bool fillsAreAnswers;
        bool worksheetView;
        bool fillsShown;
    } cases[] = {{false, false, true}, {false, true, true}, {true, false, true}, {true, true, false}};
    for (const Case &c : cases) {
        ws.chkFillsAreAnswers = c.fillsAreAnswers;
        c.worksheetView ? WorksheetView(ws) : AnswerKeyView(ws);
        EXPECT_EQ(pic().at(areas).visible, c.fillsShown) << c.fillsAreAnswers << c.worksheetView;
        EXPECT_TRUE(pic().at(key).visible) << "the key is on both sheets";
    }
    EXPECT_EQ(md().undoStack().count(), 2) << "views change no content";
}

TEST(MapKeyIds, FillIdsGoBothWays)
{
    const MapFill f{0x00A0F4FF, 3};
    MapFill back;
    EXPECT_EQ(FillId(f), QStringLiteral("FFF4A0/3"));
    ASSERT_TRUE(ParseFillId(FillId(f), &back));
    EXPECT_EQ(back, f);
    for (const char *bad : {"", "FFF4A0", "FFF4A0/9", "GGGGGG/1", "FFF4A/1", "FFF4A0/-1"})
        EXPECT_FALSE(ParseFillId(QString::fromLatin1(bad), nullptr)) << bad;
}

} // namespace
