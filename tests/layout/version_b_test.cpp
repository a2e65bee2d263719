// Version B of a worksheet, on documents without a window: every auto number
// with a line in the list moves together with its line, so the copy's answer
// key is right; numbers without a line keep theirs; a seed gives one copy.
#include <gtest/gtest.h>

#include <QSet>
#include <QUndoStack>
#include <map>

#include "../shell/map_fixture.h"
#include "canvas/picture.h"
#include "layout/place_names.h"
#include "layout/version_b.h"
#include "worksheet/drawing_tools.h"
#include "worksheet/place_marking.h"
#include "worksheet/views.h"
#include "worksheet_fixture.h"

using namespace kartavel;
using namespace kartavel::test;

namespace {

const QStringList kNames{QStringLiteral("Paris"),  QStringLiteral("Rome"),   QStringLiteral("Madrid"),
                         QStringLiteral("Berlin"), QStringLiteral("Vienna"), QStringLiteral("Prague"),
                         QStringLiteral("Warsaw"), QStringLiteral("Lisbon"), QStringLiteral("Dublin"),
                         QStringLiteral("Oslo"),   QStringLiteral("Athens"), QStringLiteral("Bern")};

// What the answer key says at each number's place on the map: the name of
// its line in the list, or the bare number when it has none.
using Key = std::map<std::pair<int, int>, QString>;

class VersionBTest : public WorksheetFixture {
protected:
    // A map with auto numbers of every origin: 1 to 3 placed by "Add Place",
    // 4, 5, 10 and 11 by hand, a second 2 elsewhere, 15 (no line in the list)
    // and a text label; the list has 12 names.
    Worksheet &numbered()
    {
        Worksheet &ws = newWorksheet();
        putPicture(ws, SampleMap({QStringLiteral("Coastlines")}));
        canvas::Canvas &md = ws.mdMap;
        md.setCurrent(5);
        EXPECT_GT(
            md.FindObjectTags(QStringLiteral("Frame"), QStringLiteral("Layer"), canvas::Canvas::kFindLayers),
            0);
        md.setGroupSelect(true);
        PlaceMarkStyle style;
        style.fontName = QStringLiteral("Liberation Sans");
        for (int i = 0; i < 3; ++i) {
            GazetteerPlace place;
            place.name = kNames[i];
            place.position = QPointF(400 + 300 * i, 500);
            const canvas::Canvas::EditScope step(md, QStringLiteral("Add Place"));
            EXPECT_EQ(MarkPlace(ws, place, PlaceMarkKind::AutoNumber, style).number, i + 1);
        }
        const auto byHand = [&](const QString &text, QPointF at) {
            const QSizeF size = LabelSize(text, style.fontName, 12);
            canvas::Picture &pic = md.pictureForEdit();
            const canvas::Handle h = pic.addText(
                md.group(),
                QRectF(at.x() - size.width() / 2, at.y() - size.height() / 2, size.width(), size.height()),
                text, style.fontName, 12);
            pic.findForEdit(h)->setTag(text, kNumberLabelTag);
        };
        byHand(QStringLiteral("4"), QPointF(500, 1200));
        byHand(QStringLiteral("5"), QPointF(900, 1200));
        byHand(QStringLiteral("10"), QPointF(1300, 1200));
        byHand(QStringLiteral("11"), QPointF(1700, 1200));
        byHand(QStringLiteral("2"), QPointF(2100, 1200));
        byHand(QStringLiteral("15"), QPointF(2500, 1200));
        canvas::Picture &pic = md.pictureForEdit();
        const canvas::Handle label =
            pic.addText(md.group(), QRectF(3000, 2000, 600, 200), QStringLiteral("Alps"), style.fontName, 12);
        pic.findForEdit(label)->setTag(QStringLiteral("Alps"), kTextLabelTag);
        ws.lstPlaceNames = kNames;
        EnterWords(ws);
        return ws;
    }

    static std::vector<const canvas::Object *> Numbers(const Worksheet &ws)
    {
        std::vector<const canvas::Object *> out;
        const canvas::Picture &pic = ws.mdMap.picture();
        for (const canvas::Handle h : pic.membersOf(ws.mdMap.group())) {
            const canvas::Object &o = pic.at(h);
            if (o.type == canvas::ObjType::Text && o.tag(o.text) == kNumberLabelTag)
                out.push_back(&o);
        }
        return out;
    }

    static std::pair<int, int> Middle(const canvas::Object &o)
    {
        return {qRound(o.rect.center().x()), qRound(o.rect.center().y())};
    }

    static Key AnswerKey(const Worksheet &ws)
    {
        Key key;
        for (const canvas::Object *o : Numbers(ws)) {
            const int n = o->text.toInt();
            key[Middle(*o)] = n >= 1 && n <= ws.lstPlaceNames.size() ? ws.lstPlaceNames[n - 1] : o->text;
        }
        return key;
    }
};

TEST_F(VersionBTest, EveryNumberMovesWithItsLineSoTheKeyStaysRight)
{
    Worksheet &ws = numbered();
    ASSERT_TRUE(HasAutoNumbers(ws));
    const Key before = AnswerKey(ws);
    ASSERT_EQ(before.size(), 9u);
    std::map<std::pair<int, int>, double> widths;
    for (const canvas::Object *o : Numbers(ws))
        widths[Middle(*o)] = o->rect.width();
    const int steps = ws.mdMap.undoStack().count();
    const QString title = ws.lblHeaderTextFields[4].caption();

    const std::map<int, int> moved = MakeVersionB(ws, 20261213);

    // 1, 2, 3, 4, 5, 10 and 11 are dealt among themselves; 15 has no line.
    std::set<int> from, to;
    for (const auto &[a, b] : moved)
        from.insert(a), to.insert(b);
    EXPECT_EQ(from, (std::set<int>{1, 2, 3, 4, 5, 10, 11}));
    EXPECT_EQ(to, from);
    EXPECT_TRUE(std::any_of(moved.begin(), moved.end(), [](const auto &m) { return m.first != m.second; }));

    // The map's numbers and the list's lines moved together: the key is the same.
    EXPECT_EQ(AnswerKey(ws), before);
    for (const canvas::Object *o : Numbers(ws)) {
        EXPECT_EQ(o->tag(o->text), kNumberLabelTag);
        EXPECT_EQ(o->tags.size(), 1) << o->text.toStdString(); // the old tag went with the old text
        // A number of other width keeps its middle and takes its letters' width.
        const double expected = LabelSize(o->text, o->fontName, o->fontSize).width();
        const double original = widths[Middle(*o)];
        EXPECT_NEAR(o->rect.width(), expected, std::max(2.0, original * 0.05)) << o->text.toStdString();
    }
    EXPECT_EQ(AnswerKey(ws).at({2500, 1200}), QStringLiteral("15"));
    EXPECT_EQ(MapTextLabels(ws.mdMap), QStringList{QStringLiteral("Alps")});

    // The list is numbered in order again, with the names in their new lines.
    ASSERT_EQ(ws.mintPlaceNameCount, 12);
    QStringList sorted = ws.lstPlaceNames, original = kNames;
    std::sort(sorted.begin(), sorted.end());
    std::sort(original.begin(), original.end());
    EXPECT_EQ(sorted, original);
    EXPECT_NE(ws.lstPlaceNames, kNames);
    for (int k = 1; k <= 12; ++k) {
        EXPECT_EQ(ws.lblNumber(k).caption(), QStringLiteral("%1.").arg(k));
        EXPECT_EQ(ws.lblWordList(k).caption(), ws.lstPlaceNames[k - 1]);
    }
    // Lines without a number on the map keep their place (6 to 9, 12).
    for (const int k : {6, 7, 8, 9, 12})
        EXPECT_EQ(ws.lstPlaceNames[k - 1], kNames[k - 1]);

    EXPECT_EQ(ws.lblHeaderTextFields[4].caption(), title + QStringLiteral(" (B)"));
    EXPECT_EQ(ws.mdMap.undoStack().count(), steps); // no undo step of its own
    EXPECT_EQ(ws.mintAutoNumber, 15);               // the next number follows the highest
}

// The same seed gives the same version of the same worksheet; other seeds
// give other versions, and none is the worksheet unchanged.
TEST_F(VersionBTest, TheSameSeedGivesTheSameCopy)
{
    Worksheet &a = numbered();
    Worksheet &b = numbered();
    MakeVersionB(a, 77);
    MakeVersionB(b, 77);
    EXPECT_EQ(a.lstPlaceNames, b.lstPlaceNames);
    std::map<std::pair<int, int>, QString> textsA, textsB;
    for (const canvas::Object *o : Numbers(a))
        textsA[Middle(*o)] = o->text;
    for (const canvas::Object *o : Numbers(b))
        textsB[Middle(*o)] = o->text;
    EXPECT_EQ(textsA, textsB);

    QSet<QStringList> versions;
    for (quint32 seed = 1; seed <= 40; ++seed) {
        Worksheet &ws = numbered();
        ReassignAutoNumbers(ws, seed);
        EXPECT_NE(ws.lstPlaceNames, kNames) << seed;
        versions.insert(ws.lstPlaceNames);
    }
    EXPECT_GT(versions.size(), 30);
}

// A seed names one version on every run and machine (the caption and
// "--version-b SEED" promise it): the numbers each seed deals are pinned.
TEST_F(VersionBTest, EachSeedDealsTheSameNumbersEverywhere)
{
    const struct {
        quint32 seed;
        std::map<int, int> moved;
    } pinned[] = {
        {1, {{1, 10}, {2, 11}, {3, 5}, {4, 4}, {5, 1}, {10, 2}, {11, 3}}},
        {77, {{1, 5}, {2, 3}, {3, 11}, {4, 4}, {5, 2}, {10, 1}, {11, 10}}},
        {31337, {{1, 11}, {2, 1}, {3, 5}, {4, 10}, {5, 2}, {10, 4}, {11, 3}}},
        {4294967295u, {{1, 2}, {2, 10}, {3, 11}, {4, 5}, {5, 3}, {10, 1}, {11, 4}}},
    };
    for (const auto &p : pinned) {
        SCOPED_TRACE(p.seed);
        Worksheet &ws = numbered();
        EXPECT_EQ(ReassignAutoNumbers(ws, p.seed), p.moved);
        for (const auto &[from, to] : p.moved)
            EXPECT_EQ(ws.lstPlaceNames[to - 1], kNames[from - 1]);
    }
}

// Without auto numbers there is nothing to deal: the command is not offered,
// and the model changes nothing. One number alone stays itself.
TEST_F(VersionBTest, WithoutNumbersNothingIsDealt)
{
    Worksheet &ws = newWorksheet();
    putPicture(ws, SampleMap({QStringLiteral("Coastlines")}));
    ws.lstPlaceNames = kNames;
    EnterWords(ws);
    EXPECT_FALSE(HasAutoNumbers(ws));
    EXPECT_TRUE(ReassignAutoNumbers(ws, 5).empty());
    EXPECT_EQ(ws.lstPlaceNames, kNames);

    Worksheet &one = numbered();
    ClearAutoNumbers(one.mdMap);
    EXPECT_FALSE(HasAutoNumbers(one));
    canvas::Picture &pic = one.mdMap.pictureForEdit();
    const canvas::Handle h = pic.addText(one.mdMap.group(), QRectF(100, 100, 100, 200), QStringLiteral("3"),
                                         QStringLiteral("Arial"), 12);
    pic.findForEdit(h)->setTag(QStringLiteral("3"), kNumberLabelTag);
    EXPECT_TRUE(HasAutoNumbers(one));
    const std::map<int, int> moved = ReassignAutoNumbers(one, 9);
    EXPECT_EQ(moved, (std::map<int, int>{{3, 3}}));
    EXPECT_EQ(one.lstPlaceNames, kNames);
}

} // namespace
