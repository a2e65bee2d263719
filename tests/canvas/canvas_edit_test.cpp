// Undo steps, the clipboard format and the index's small patches of the canvas.
#include <gtest/gtest.h>

#include "canvas/canvas.h"
#include "canvas/spatial_index.h"
#include "util/error.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUndoStack>

#include <functional>
#include <stdexcept>

using namespace kartavel;
using namespace kartavel::canvas;

namespace {
// A small map: a background layer, a feature layer and a frame layer that
// new drawings join, as worksheets have them.
Picture SmallMap()
{
    Picture p;
    p.setSize(QSizeF(4000, 3000));
    const Handle background = p.addLayer(QStringLiteral("Background"));
    Style sea;
    sea.filled = true;
    p.addRectangle(background, QRectF(0, 0, 4000, 3000), sea);
    const Handle coast = p.addLayer(QStringLiteral("Coastlines"));
    for (int i = 0; i < 20; ++i)
        p.addPolyline(
            coast, {QPointF(100 + i * 150, 200), QPointF(180 + i * 150, 900), QPointF(120 + i * 150, 1500)});
    const Handle frame = p.addLayer(QStringLiteral("Frame"));
    p.addPolygon(frame, {QPointF(0, 0), QPointF(4000, 0), QPointF(4000, 3000), QPointF(0, 3000)});
    return p;
}

void GroupFrame(Canvas &c)
{
    c.setCurrent(5);
    ASSERT_EQ(c.FindObjectTags(QStringLiteral("Frame"), QStringLiteral("Layer"), Canvas::kFindLayers), 1);
    c.setGroupSelect(true);
}

// The same objects under the same handles in the same layers (the order of
// the object table and the highest handle given out do not count).
bool SameContent(const Picture &a, const Picture &b)
{
    if (a.size() != b.size() || a.topLevel() != b.topLevel() || a.objectCount() != b.objectCount())
        return false;
    for (const Object &o : a.objects()) {
        const Object *other = b.find(o.handle);
        if (!other || !(*other == o))
            return false;
    }
    return true;
}

Handle AddLabel(Canvas &c, const QString &text, QPointF at)
{
    const Handle h = c.AddObject(10, at.x(), at.y(), at.x() + 400, at.y() + 200);
    c.setObjText(text);
    c.setObjFontName(QStringLiteral("Liberation Serif"));
    c.setObjFontSize(14);
    c.setObjTextColor(0x0000FF);
    return h;
}
} // namespace

// Every kind of change is one step that undo takes back whole and redo
// makes again, leaving the picture exactly as it was each time.
TEST(CanvasUndo, EveryKindOfChangeRoundTrips)
{
    struct Case {
        const char *name;
        std::function<void(Canvas &, Handle label, Handle box)> change;
    };
    const Case cases[] = {
        {"add a text",
         [](Canvas &c, Handle, Handle) {
             AddLabel(c, QStringLiteral("Paris"), {500, 500});
         }},
        {"add a freehand line",
         [](Canvas &c, Handle, Handle) {
             c.AddFreehand({QPointF(10, 10), QPointF(40, 60), QPointF(90, 20)});
         }},
        {"delete the selection",
         [](Canvas &c, Handle label, Handle box) {
             c.setSelection({label, box});
             c.DeleteObjects(Canvas::kSelection);
         }},
        {"delete one object", [](Canvas &c, Handle label, Handle) { c.DeleteObjects(label); }},
        {"move the selection",
         [](Canvas &c, Handle label, Handle) {
             c.setSelection({label});
             c.MoveObjects(30, -12);
             c.MoveObjects(5, 5); // one drag, one step
         }},
        {"change text properties",
         [](Canvas &c, Handle label, Handle) {
             c.setCurrent(label);
             c.setObjText(QStringLiteral("Lyon"));
             c.setObjFontSize(20);
             c.setObjTextColor(0x00FF00);
             c.setObjBackStyle(1);
             c.setObjTag(QStringLiteral("Lyon"), QStringLiteral("TextLabel"));
         }},
        {"change a shape's lines",
         [](Canvas &c, Handle, Handle box) {
             c.setCurrent(box);
             c.setObjLineColor(0xFF0000);
             c.setObjLineWidth(1.2);
             c.setObjLineStyle(2);
             c.setObjTransparent(QStringLiteral("0"));
         }},
        {"hide a layer and restyle its parts",
         [](Canvas &c, Handle, Handle) {
             c.setCurrent(5);
             c.FindObjectTags(QStringLiteral("Coastlines"), QStringLiteral("Layer"), Canvas::kFindLayers);
             c.setObjVisible(false);
             c.setObjStatus(2);
             c.setGroupSelect(true);
             for (int i = 1; i <= c.MemberCount(1); ++i) {
                 c.setMemberIndex(i);
                 c.setObjLineColor(0x00FFFF);
             }
         }},
        {"paste copies",
         [](Canvas &c, Handle label, Handle box) {
             c.setSelection({label, box});
             const QByteArray bytes = c.copiedSelection();
             c.pasteCopies(bytes);
             c.pasteCopies(bytes);
         }},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        Canvas c;
        c.setPicture(SmallMap());
        GroupFrame(c);
        Handle label = 0, box = 0;
        {
            const Canvas::EditScope setup(c, QStringLiteral("Set up"));
            label = AddLabel(c, QStringLiteral("Rome"), {1000, 1000});
            box = c.AddObject(2, 200, 200, 700, 500);
        }
        c.setSelection({});
        const Picture before = c.picture();
        {
            const Canvas::EditScope step(c, QString::fromLatin1(k.name));
            k.change(c, label, box);
        }
        c.setSelection({});
        const Picture after = c.picture();
        ASSERT_FALSE(SameContent(after, before));
        ASSERT_EQ(c.undoStack().count(), 2);
        c.undoStack().undo();
        c.setSelection({});
        EXPECT_TRUE(SameContent(c.picture(), before));
        c.undoStack().redo();
        c.setSelection({});
        EXPECT_TRUE(SameContent(c.picture(), after));
        c.undoStack().undo();
        c.undoStack().undo();
        c.setSelection({});
        EXPECT_EQ(c.picture().membersOf(c.picture().findLayer(QStringLiteral("Frame"))).size(), 1);
        // The index drawn from keeps up with every step.
        const auto index = c.picture().index();
        EXPECT_EQ(index->size(), c.picture().objectCount());
    }
}

TEST(CanvasUndo, CallerStateJoinsTheStepAndOutsideChangesAreNotRecorded)
{
    Canvas c;
    c.setPicture(SmallMap());
    GroupFrame(c);
    int counter = 0;
    c.AddObject(2, 0, 0, 10, 10); // no step open: not recorded
    EXPECT_EQ(c.undoStack().count(), 0);
    {
        const Canvas::EditScope outer(c, QStringLiteral("Auto Number"));
        const Canvas::EditScope inner(c, QStringLiteral("ignored")); // nested scopes make one step
        counter = 1;
        c.RecordStep([&] { counter = 0; }, [&] { counter = 1; });
        AddLabel(c, QStringLiteral("1"), {50, 50});
    }
    ASSERT_EQ(c.undoStack().count(), 1);
    EXPECT_EQ(c.undoStack().undoText(), QStringLiteral("Auto Number"));
    c.undoStack().undo();
    EXPECT_EQ(counter, 0);
    c.undoStack().redo();
    EXPECT_EQ(counter, 1);
    // An empty step is not pushed; loading a picture forgets the history.
    {
        const Canvas::EditScope nothing(c, QStringLiteral("Nothing"));
    }
    EXPECT_EQ(c.undoStack().count(), 1);
    c.setPicture(SmallMap());
    EXPECT_EQ(c.undoStack().count(), 0);
}

// The step finisher may fail with anything (a bad allocation, a library's
// exception): the step closes all the same, so the next edit is a step of
// its own and not swallowed into one that never ends.
TEST(CanvasUndo, AStepClosesWhateverItsFinisherThrows)
{
    Canvas c;
    c.setPicture(SmallMap());
    GroupFrame(c);
    bool fail = true;
    c.setStepFinisher([&] {
        if (fail)
            throw std::runtime_error("the key could not be kept in step");
    });
    c.BeginEdit(QStringLiteral("Label"));
    AddLabel(c, QStringLiteral("Oslo"), {50, 50});
    EXPECT_THROW(c.EndEdit(), std::runtime_error); // the caller hears of it
    EXPECT_FALSE(c.InEdit());
    ASSERT_EQ(c.undoStack().count(), 1);
    EXPECT_EQ(c.undoStack().undoText(), QStringLiteral("Label"));
    {
        // A scope's end passes nothing on (it cannot) and closes the step too.
        const Canvas::EditScope step(c, QStringLiteral("Second label"));
        AddLabel(c, QStringLiteral("Bergen"), {80, 80});
    }
    EXPECT_FALSE(c.InEdit());
    ASSERT_EQ(c.undoStack().count(), 2);
    fail = false;
    {
        const Canvas::EditScope step(c, QStringLiteral("Third label"));
        AddLabel(c, QStringLiteral("Tromsø"), {90, 90});
    }
    EXPECT_EQ(c.undoStack().count(), 3);
    EXPECT_EQ(c.undoStack().undoText(), QStringLiteral("Third label"));
}

TEST(CanvasClipboard, CopiesKeepTheirLookAndGoThroughTheSystemClipboard)
{
    Canvas from, to;
    from.setPicture(SmallMap());
    to.setPicture(SmallMap());
    GroupFrame(from);
    GroupFrame(to);
    const Handle label = AddLabel(from, QStringLiteral("Vienna"), {300, 400});
    from.setObjTag(QStringLiteral("Vienna"), QStringLiteral("TextLabel"));
    const Handle line = from.AddObject(1, 10, 10, 300, 10);
    from.setObjLineColor(0x00FF00);
    from.setObjLineWidth(0.6);
    from.setSelection({label, line});
    from.CopyObjects(272, 2);
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->hasFormat(QString::fromLatin1(kObjectsMimeType)));

    {
        const Canvas::EditScope step(to, QStringLiteral("Paste"));
        to.PasteObjects(50, 2);
    }
    const QVector<Handle> pasted = to.selection();
    ASSERT_EQ(pasted.size(), 2);
    const Object &text = to.picture().at(pasted[0]);
    EXPECT_EQ(text.text, QStringLiteral("Vienna"));
    EXPECT_EQ(text.fontName, QStringLiteral("Liberation Serif"));
    EXPECT_EQ(text.fontSize, 14);
    EXPECT_EQ(text.textColor, 0x0000FFu);
    EXPECT_EQ(text.tag(QStringLiteral("Vienna")), QStringLiteral("TextLabel"));
    EXPECT_EQ(text.rect, from.picture().at(label).rect);
    const Object &copy = to.picture().at(pasted[1]);
    EXPECT_EQ(copy.lineColor, 0x00FF00u);
    EXPECT_DOUBLE_EQ(copy.lineWidth, 0.6);
    // They joined the group layer, after the frame's outline.
    const Handle frame = to.picture().findLayer(QStringLiteral("Frame"));
    EXPECT_EQ(text.parent, frame);
    EXPECT_EQ(to.picture().membersOf(frame).size(), 3);
    to.undoStack().undo();
    EXPECT_EQ(to.picture().membersOf(frame).size(), 1);
}

TEST(CanvasClipboard, DamagedOrForeignBytesAreRefused)
{
    Canvas c;
    c.setPicture(SmallMap());
    GroupFrame(c);
    const int before = c.picture().objectCount();
    for (const QByteArray &bytes : {QByteArray(), QByteArray("not a picture"), QByteArray(100, '\xff')}) {
        try {
            c.pasteCopies(bytes);
            ADD_FAILURE() << "accepted " << bytes.size() << " bytes";
        } catch (const KartavelError &e) {
            EXPECT_EQ(e.error().number, err::kBadFileFormat);
        }
    }
    EXPECT_EQ(c.picture().objectCount(), before);
    // A clipboard without our format pastes nothing.
    auto *text = new QMimeData;
    text->setText(QStringLiteral("Rome"));
    QGuiApplication::clipboard()->setMimeData(text);
    c.PasteObjects(50, 2);
    EXPECT_EQ(c.picture().objectCount(), before);
}

// The index patched after moves, restyling and additions answers every
// query as a freshly built one does.
TEST(CanvasIndex, PatchesAnswerAsARebuild)
{
    Canvas c;
    c.setPicture(SmallMap());
    GroupFrame(c);
    c.picture().index(); // built, then patched below
    QVector<Handle> added;
    for (int i = 0; i < 30; ++i)
        added.push_back(c.AddObject(i % 2 ? 2 : 4, 100 * i, 50 * i, 100 * i + 80, 50 * i + 60));
    c.setSelection(added.mid(0, 10));
    c.MoveObjects(5000, 200); // out past the old extent
    c.setCurrent(added[20]);
    c.setObjVisible(false);
    const auto patched = c.picture().index();
    Picture copy = c.picture(); // shares the index...
    copy.boundsChanged();       // ...until it drops its own
    const auto rebuilt = copy.index();
    ASSERT_NE(patched.get(), rebuilt.get());
    ASSERT_EQ(patched->size(), rebuilt->size());
    const QRectF areas[] = {QRectF(0, 0, 4000, 3000), QRectF(5000, 150, 600, 600),
                            QRectF(1800, 900, 300, 300), QRectF(-100, -100, 50, 50), QRectF(0, 0, 1e6, 1e6)};
    for (const QRectF &r : areas) {
        std::vector<int> a, b;
        patched->query(r, 0, patched->size(), a);
        rebuilt->query(r, 0, rebuilt->size(), b);
        EXPECT_EQ(a, b) << r.x() << "," << r.y();
        for (int pos : a)
            EXPECT_EQ(patched->shownAt(pos), rebuilt->shownAt(pos));
    }
    EXPECT_EQ(c.hitTest(QPointF(5040, 230), 5), added[0]);
    EXPECT_NE(c.hitTest(QPointF(2030, 1030), 5), added[20]); // hidden
}

// Handles far beyond the object count (a long session of pasting and
// undoing) stay findable however the handle table grows.
TEST(CanvasUndo, ManyPastesAndUndosKeepEveryObjectFindable)
{
    Canvas c;
    c.setPicture(SmallMap());
    GroupFrame(c);
    QVector<Handle> made;
    for (int i = 0; i < 100; ++i)
        made.push_back(c.AddObject(2, i, i, i + 10, i + 10));
    c.setSelection(made);
    const QByteArray bytes = c.copiedSelection();
    c.DeleteObjects(Canvas::kSelection);
    for (int round = 0; round < 800; ++round) {
        {
            const Canvas::EditScope step(c, QStringLiteral("Paste"));
            const QVector<Handle> pasted = c.pasteCopies(bytes);
            ASSERT_EQ(pasted.size(), 100);
            for (Handle h : pasted)
                ASSERT_TRUE(c.picture().contains(h)) << "round " << round << " handle " << h;
        }
        c.undoStack().undo();
    }
    EXPECT_GT(c.picture().lastHandle(), 80000);
    EXPECT_EQ(c.picture().membersOf(c.picture().findLayer(QStringLiteral("Frame"))).size(), 1);
}
