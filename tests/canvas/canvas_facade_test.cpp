// The canvas operations as the worksheet uses them, on pictures built like maps.
#include <gtest/gtest.h>

#include "canvas/canvas.h"
#include "canvas_fixtures.h"
#include "same_drawing.h"
#include "util/error.h"

#include <QImage>
#include <QTemporaryDir>
#include <QUndoStack>

#include <functional>

using namespace kartavel;
using namespace kartavel::canvas;

namespace {

// Runs f and returns the number carried by a KartavelError it throws, or 0 when f returns
// normally; an exception of any other type is not caught here and fails the test.
qint32 ErrorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const KartavelError &e) {
        return e.error().number;
    }
    return 0;
}

// SetUp gives each test SmallMap(3): six layers of three polylines each, plus the Paris and Rome
// text labels and one number label in the Frame layer, so Frame holds six members.
struct MapCanvas : ::testing::Test {
    void SetUp() override { canvas.setPicture(canvas::test::SmallMap(3)); }
    Handle layer(const char *name) const { return canvas.picture().findLayer(QString::fromLatin1(name)); }
    // The closing step of every feature operation: the frame current and grouped.
    void frameBracket()
    {
        // Current 5 names no object in these pictures, so the search runs from the start of the
        // drawing order.
        canvas.setCurrent(5);
        // ASSERT_GT returns only from this helper, not from the calling test, so the caller goes
        // on after a failed search, though the test is still marked failed.
        ASSERT_GT(
            canvas.FindObjectTags(QStringLiteral("Frame"), QStringLiteral("Layer"), Canvas::kFindLayers), 0);
        // With the frame current, group select makes it the group: MemberCount(1) then counts its
        // members, and AddObject puts new objects into it.
        canvas.setGroupSelect(true);
    }
    Canvas canvas;
};

} // namespace

TEST_F(MapCanvas, TagSearches)
{
    // One search and its expected result. count is what FindObjectTags returns, which covers the
    // hit and every match after it in drawing order: 2, then 1, then 0 for the two labels.
    struct Step {
        const char *name;
        const char *value;
        int flags;
        int count;
        QString currentText; // text of the hit, or the layer's tag name
    };
    // Runs in order: "next" searches continue from the previous hit.
    const Step steps[] = {
        {"Coastlines", "Layer", Canvas::kFindLayers, 1, QStringLiteral("Coastlines")},
        {"National Boundaries", "Layer", Canvas::kFindLayers, 0, QString()},
        {"*", "TextLabel", Canvas::kFindFirst, 2, QStringLiteral("Paris")},
        {"*", "TextLabel", Canvas::kFindNext, 1, QStringLiteral("Rome")},
        {"*", "TextLabel", Canvas::kFindNext, 0, QStringLiteral("Rome")},
        {"paris", "TextLabel", Canvas::kFindFirst, 1, QStringLiteral("Paris")},
        {"Paris", "TextLabel", Canvas::kFindLayers, 0, QString()},
        {"*", "NumberLabel", Canvas::kFindFirst, 1, QStringLiteral("1")},
        {"*", "Layer", Canvas::kFindLayers, 6, QStringLiteral("Background")},
        {"Frame", "Layer", Canvas::kFindLayers, 1, QStringLiteral("Frame")},
    };
    // All steps share one canvas. A kFindNext step goes on from whatever the previous step left
    // current, while every other step resets Current to 5 first.
    for (const Step &s : steps) {
        if (s.flags != Canvas::kFindNext)
            canvas.setCurrent(5);
        // Name matching ignores case, so "paris" finds Paris. A kFindLayers search sees only
        // layers, so Paris is not found that way. "*" matches any name, so all six layers count,
        // starting at Background.
        EXPECT_EQ(canvas.FindObjectTags(QString::fromLatin1(s.name), QString::fromLatin1(s.value), s.flags),
                  s.count)
            << s.name << " " << s.flags;
        // find() gives null when Current names no object, hence the ASSERT_TRUE before it is used.
        const Object *o = canvas.picture().find(canvas.Current());
        if (!s.currentText.isEmpty()) {
            ASSERT_TRUE(o) << s.name;
            // A layer hit is checked by its first tag's name, which is the layer's name; any other
            // hit is checked by its text.
            EXPECT_EQ(o->isLayer() ? o->tags.first().name : o->text, s.currentText)
                << s.name << " " << s.flags;
        } else {
            EXPECT_EQ(canvas.Current(), 5) << s.name; // a failed search leaves Current alone
        }
    }
    // A failed search leaves Current as it was: 5, no object.
    canvas.setCurrent(5);
    // The name Rivers exists but not with the value "Nope": a search needs the name and the value
    // to match.
    EXPECT_EQ(canvas.FindObjectTags(QStringLiteral("Rivers"), QStringLiteral("Nope"), 0), 0);
    EXPECT_EQ(canvas.Current(), 5);
    // With no current object, reading a property throws kInvalidProcedureCall.
    EXPECT_EQ(ErrorOf([&] { canvas.ObjVisible(); }), err::kInvalidProcedureCall);
}

// "Next" goes on in drawing order from wherever the current object stands:
// from a layer into its own parts, from a part to the parts after it, and
// from an object that is no longer in the picture back at the start.
TEST_F(MapCanvas, TagSearchNextFromAnyCurrentObject)
{
    const QString any = QStringLiteral("*"), label = QStringLiteral("TextLabel");
    const auto textOfCurrent = [&] { return canvas.picture().at(canvas.Current()).text; };

    canvas.setCurrent(layer("Frame"));
    // From the Frame layer the walk enters its own members and finds both labels, landing on
    // Paris.
    EXPECT_EQ(canvas.FindObjectTags(any, label, Canvas::kFindNext), 2);
    EXPECT_EQ(textOfCurrent(), QStringLiteral("Paris"));
    // From a layer drawn before the frame, the frame's labels still follow.
    canvas.setCurrent(layer("Coastlines"));
    EXPECT_EQ(canvas.FindObjectTags(any, label, Canvas::kFindNext), 2);
    // From the last label nothing follows, and Current stays on it.
    canvas.setCurrent(5);
    // The count is ignored; this only puts Current on Rome.
    canvas.FindObjectTags(QStringLiteral("Rome"), label, Canvas::kFindFirst);
    const Handle rome = canvas.Current();
    EXPECT_EQ(canvas.FindObjectTags(any, label, Canvas::kFindNext), 0);
    EXPECT_EQ(canvas.Current(), rome);

    canvas.setCurrent(5);
    canvas.FindObjectTags(QStringLiteral("Paris"), label, Canvas::kFindFirst);
    const Handle paris = canvas.Current();
    // Paris is deleted and its stale handle made current. The next search then restarts at the
    // start of the drawing order and finds only Rome.
    canvas.DeleteObjects(paris);
    canvas.setCurrent(paris);
    EXPECT_EQ(canvas.FindObjectTags(any, label, Canvas::kFindNext), 1);
    EXPECT_EQ(textOfCurrent(), QStringLiteral("Rome"));
}

TEST_F(MapCanvas, GroupMembersAndFeatureSettings)
{
    // Line width of every part of the rivers, colour of parts 2.., as the feature list does.
    canvas.setCurrent(5);
    ASSERT_EQ(canvas.FindObjectTags(QStringLiteral("Rivers"), QStringLiteral("Layer"), Canvas::kFindLayers),
              1);
    canvas.setGroupSelect(true);
    EXPECT_TRUE(canvas.GroupSelect());
    EXPECT_TRUE(canvas.ObjSelected());
    ASSERT_EQ(canvas.MemberCount(1), 3);
    // Member indices run from 1 to MemberCount inclusive. setMemberIndex makes that member
    // current, so the setters below act on it alone.
    for (int i = 1; i <= canvas.MemberCount(1); ++i) {
        canvas.setMemberIndex(i);
        EXPECT_EQ(canvas.MemberIndex(), i);
        // 6 * 0.075 - 0.075 = 0.375, the width later checked on every part.
        canvas.setObjLineWidth(6 * 0.075 - 0.075);
        // Parts 2 and 3 get colour 255 while part 1 keeps the fixture's 0, which shows the setter
        // touched only the indexed member.
        if (i >= 2)
            canvas.setObjLineColor(255);
    }
    // The checks assume membersOf lists parts in member-index order, so parts[0] is member 1.
    const QVector<Handle> parts = canvas.picture().membersOf(layer("Rivers"));
    EXPECT_EQ(canvas.picture().at(parts[0]).lineColor, 0u);
    for (Handle h : parts)
        EXPECT_FLOAT_EQ(float(canvas.picture().at(h).lineWidth), 0.375f);
    EXPECT_EQ(canvas.picture().at(parts[2]).lineColor, 255u);
    // Index 0, one below the first, and index 4, one past the last, are both refused.
    EXPECT_EQ(ErrorOf([&] { canvas.setMemberIndex(0); }), err::kSubscriptOutOfRange);
    EXPECT_EQ(ErrorOf([&] { canvas.setMemberIndex(4); }), err::kSubscriptOutOfRange);

    // Hiding a feature and marking its status, then the frame bracket.
    canvas.setCurrent(5);
    canvas.FindObjectTags(QStringLiteral("Rivers"), QStringLiteral("Layer"), Canvas::kFindLayers);
    canvas.setObjVisible(false);
    canvas.setObjStatus(2);
    frameBracket();
    EXPECT_FALSE(canvas.picture().at(layer("Rivers")).visible);
    EXPECT_EQ(canvas.picture().at(layer("Rivers")).status, 2);
    EXPECT_TRUE(canvas.picture().at(layer("Frame")).selected);
    EXPECT_FALSE(canvas.picture().at(layer("Rivers")).selected); // grouping selects only the frame
    // Frame's three polylines plus the two text labels and the number label.
    EXPECT_EQ(canvas.MemberCount(1), 3 + 3);
}

TEST_F(MapCanvas, NewObjectsJoinTheFrameLayer)
{
    frameBracket();
    const int before = canvas.MemberCount(1);
    // AddObject takes a type and two corners, and the new object becomes current.
    const Handle t = canvas.AddObject(10, 100, 100, 300, 200);
    EXPECT_EQ(canvas.Current(), t);
    EXPECT_EQ(canvas.picture().at(t).parent, layer("Frame"));
    canvas.setObjText(QStringLiteral("Lima"));
    canvas.setObjTag(QStringLiteral("Lima"), QStringLiteral("TextLabel"));
    // DrawPicture stores the image that the next type 12 object takes, as the bytes check shows.
    canvas.DrawPicture(EmbeddedImage{ImageFormat::Raster, QByteArray("not really")});
    const Handle pic = canvas.AddObject(12, 10, 10, 50, 40);
    EXPECT_EQ(canvas.picture().at(pic).image.bytes, QByteArray("not really"));
    // Corners (10,10) and (50,40) become a rect at (10,10) that is 40 by 30.
    EXPECT_EQ(canvas.picture().at(pic).rect, QRectF(10, 10, 40, 30));
    frameBracket();
    EXPECT_EQ(canvas.MemberCount(1), before + 2);
    // The labels walk (first, next) now finds three.
    canvas.setCurrent(5);
    EXPECT_EQ(canvas.FindObjectTags(QStringLiteral("*"), QStringLiteral("TextLabel"), 0), 3);
    EXPECT_EQ(ErrorOf([&] { canvas.AddObject(99, 0, 0, 1, 1); }), err::kInvalidProcedureCall);

    // Without a group, objects go to the top level.
    Canvas blank;
    // A fresh canvas has no group, so the object lands at the top level, alone there.
    const Handle top = blank.AddObject(2, 0, 0, 10, 10);
    EXPECT_EQ(blank.picture().topLevel(), (QVector<Handle>{top}));
}

TEST_F(MapCanvas, DeleteAndMoveActOnTheSelection)
{
    // Clearing auto numbers: walk the frame's members from the last, delete numbers.
    frameBracket();
    // Members are walked from the last down. Deleting one shifts the indices of those after it,
    // and going down leaves the indices still to visit unchanged.
    for (int n = canvas.MemberCount(1); n >= 1; --n) {
        canvas.setMemberIndex(n);
        // The fixture names each label's tag after its text, so ObjTag(ObjText()) reads the
        // label's kind.
        if (canvas.ObjType() == 10 && canvas.ObjTag(canvas.ObjText()) == QLatin1String("NumberLabel"))
            canvas.DeleteObjects(canvas.Current());
    }
    canvas.setCurrent(5);
    EXPECT_EQ(canvas.FindObjectTags(QStringLiteral("*"), QStringLiteral("NumberLabel"), 0), 0);

    canvas.setCurrent(5);
    canvas.FindObjectTags(QStringLiteral("Paris"), QStringLiteral("TextLabel"), 0);
    const Handle paris = canvas.Current();
    // Only Paris is selected, so the move and the kSelection delete touch it alone.
    canvas.selectOnly(paris);
    // Paris's top-left moves by 10 and -5 picture units, from (500,500) to (510,495).
    canvas.MoveObjects(10, -5, 4100);
    EXPECT_EQ(canvas.picture().at(paris).rect.topLeft(), QPointF(510, 495));
    canvas.DeleteObjects(Canvas::kSelection);
    EXPECT_FALSE(canvas.picture().contains(paris));
    // Deleting the selection removes the label but not the layer holding it.
    EXPECT_TRUE(canvas.picture().contains(layer("Frame")));
    EXPECT_EQ(ErrorOf([&] { canvas.DeleteObjects(999999); }), err::kInvalidProcedureCall);
}

TEST_F(MapCanvas, ObjectProperties)
{
    canvas.setCurrent(5);
    canvas.FindObjectTags(QStringLiteral("Rome"), QStringLiteral("TextLabel"), 0);
    struct Prop {
        const char *name;
        std::function<void()> set;
        std::function<bool()> check;
    };
    Canvas &c = canvas;
    const Prop props[] = {
        {"ObjVisible", [&] { c.setObjVisible(false); }, [&] { return !c.ObjVisible(); }},
        {"ObjSelected", [&] { c.setObjSelected(true); }, [&] { return c.ObjSelected(); }},
        {"ObjText", [&] { c.setObjText(QStringLiteral("Roma")); }, [&] { return c.ObjText() == "Roma"; }},
        {"ObjLineWidth", [&] { c.setObjLineWidth(1.425); }, [&] { return c.ObjLineWidth() == 1.425; }},
        {"ObjLineColor", [&] { c.setObjLineColor(0x00FF0000); },
         [&] { return c.ObjLineColor() == 0x00FF0000u; }},
        {"ObjLineStyle", [&] { c.setObjLineStyle(4); }, [&] { return c.ObjLineStyle() == 4; }},
        {"ObjBackStyle", [&] { c.setObjBackStyle(1); }, [&] { return c.ObjBackStyle() == 1; }},
        {"ObjTransparent", [&] { c.setObjTransparent(QStringLiteral("0")); },
         [&] { return c.ObjTransparent() == "0"; }},
        {"ObjFontName", [&] { c.setObjFontName(QStringLiteral("Liberation Mono")); },
         [&] { return c.ObjFontName() == "Liberation Mono"; }},
        {"ObjFontSize", [&] { c.setObjFontSize(18); }, [&] { return c.ObjFontSize() == 18; }},
        {"ObjTextColor", [&] { c.setObjTextColor(192); }, [&] { return c.ObjTextColor() == 192u; }},
        {"ObjStatus", [&] { c.setObjStatus(3); }, [&] { return c.ObjStatus() == 3; }},
        {"ObjTag", [&] { c.setObjTag(QStringLiteral("Extra"), QStringLiteral("v")); },
         [&] {
             // Tag names match without regard to case, so "Extra" reads back as "extra". The Rome
             // tag from the fixture survives adding another.
             return c.ObjTag(QStringLiteral("extra")) == "v" &&
                    c.ObjTag(QStringLiteral("Rome")) == "TextLabel";
         }},
    };
    EXPECT_EQ(c.ObjType(), 10);
    EXPECT_EQ(c.ObjTransparent(), QStringLiteral("1"));
    // Setters run in table order on Rome, and each is checked right after its set.
    for (const Prop &p : props) {
        p.set();
        EXPECT_TRUE(p.check()) << p.name;
    }
    struct Bad {
        const char *name;
        std::function<void()> set;
    };
    // Values just past those accepted above: line style 4 and back style 1 are taken, but 5, -1
    // and 2 are not. A negative width and font size 0 are refused too.
    const Bad bad[] = {
        {"line style 5", [&] { c.setObjLineStyle(5); }}, {"line style -1", [&] { c.setObjLineStyle(-1); }},
        {"back style 2", [&] { c.setObjBackStyle(2); }}, {"negative width", [&] { c.setObjLineWidth(-0.1); }},
        {"font size 0", [&] { c.setObjFontSize(0); }},
    };
    for (const Bad &b : bad)
        EXPECT_EQ(ErrorOf(b.set), err::kInvalidProcedureCall) << b.name;
    EXPECT_EQ(c.ObjLineStyle(), 4); // unchanged by the refused values
}

TEST_F(MapCanvas, ViewFitZoomAndScreenPositions)
{
    // PicFit goes to 2 and then 0. The checks below pin the result at a display size of 5040 by
    // 3780.
    canvas.setWidth(5040);
    canvas.setHeight(7000);
    canvas.setPicFit(2);
    canvas.setPicFit(0);
    // The picture's width fills the 5040-unit canvas width, and its height follows in proportion:
    // 3000 * 5040 / 4000 = 3780.
    EXPECT_DOUBLE_EQ(canvas.PicXSize(), 5040);
    EXPECT_DOUBLE_EQ(canvas.PicYSize(), 3780); // 4000 x 3000 keeps its shape
    EXPECT_DOUBLE_EQ(canvas.OrigWidth(), 4000);
    canvas.setPicXOfs(15);
    canvas.setPicYOfs(15);
    // Screen x 10 at 15 units a pixel, plus the offset of 15, is 165 display units. Scaled by 4000
    // / 5040, that is about 130.95 picture units.
    EXPECT_DOUBLE_EQ(canvas.ScreenToPicX(10), (10 * 15 + 15) * 4000.0 / 5040);
    EXPECT_DOUBLE_EQ(canvas.ScreenToPicY(0), 15 * 3000.0 / 3780);
    // pictureToPixel undoes ScreenToPic, giving back pixel (33,44) within rounding.
    const QPointF back = canvas.pictureToPixel(QPointF(canvas.ScreenToPicX(33), canvas.ScreenToPicY(44)));
    EXPECT_NEAR(back.x(), 33, 1e-9);
    EXPECT_NEAR(back.y(), 44, 1e-9);
    EXPECT_EQ(ErrorOf([&] { canvas.setPicXSize(0); }), err::kInvalidProcedureCall);

    // Redraw off holds back repaint notices until it is on again.
    int notices = 0;
    const int id = canvas.addListener([&](CanvasChange) { ++notices; });
    // While redraw is off, the size and offset changes send no notice. Turning it back on sends
    // exactly one for both.
    canvas.setRedraw(false);
    canvas.setPicXSize(10080);
    canvas.setPicXOfs(100);
    EXPECT_EQ(notices, 0);
    canvas.setRedraw(true);
    EXPECT_EQ(notices, 1);
    // The listener holds notices by reference, so it is removed while that counter still exists.
    canvas.removeListener(id);
}

TEST_F(MapCanvas, SavePictureFormats)
{
    QTemporaryDir dir;
    canvas.setWidth(1500);
    canvas.setHeight(900);
    canvas.setPicFit(2);
    const QString own = dir.filePath(QStringLiteral("a.mw2"));
    // A second canvas loading the own-format file holds a picture equal to the saved one.
    canvas.SavePicture(own, 0, Canvas::kFormatOwn);
    Canvas other;
    other.LoadPicture(own);
    EXPECT_TRUE(other.picture() == canvas.picture());

    const QString bmp = dir.filePath(QStringLiteral("a.bmp"));
    canvas.SavePicture(bmp, 0, Canvas::kFormatBmp);
    const QImage image(bmp);
    ASSERT_FALSE(image.isNull());
    // A 1500 by 900 canvas gives a 100 by 60 pixel BMP at 15 units a pixel.
    EXPECT_EQ(image.size(), QSize(100, 60)); // 1500 x 900 twips at 15 twips a pixel

    const QString wmf = dir.filePath(QStringLiteral("a.wmf"));
#if __has_include("canvas/wmf_writer.h")
    canvas.SavePicture(wmf, 0, Canvas::kFormatWmf);
    QFile written(wmf);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.read(4), QByteArray::fromHex("d7cdc69a")); // a placeable metafile
#else
    EXPECT_EQ(ErrorOf([&] { canvas.SavePicture(wmf, 0, Canvas::kFormatWmf); }), err::kInvalidProcedureCall);
    EXPECT_FALSE(QFile::exists(wmf));
#endif
    EXPECT_EQ(ErrorOf([&] { canvas.SavePicture(wmf, 0, 7); }), err::kInvalidProcedureCall);

    // A damaged file leaves the canvas as it was.
    QFile f(dir.filePath(QStringLiteral("bad.mw2")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Bytes that do not read as a picture; the load below must fail with kBadFileFormat.
    f.write("KVPIC\r\n\x1a garbage");
    f.close();
    const Picture before = canvas.picture();
    EXPECT_EQ(ErrorOf([&] { canvas.LoadPicture(f.fileName()); }), err::kBadFileFormat);
    EXPECT_TRUE(canvas.picture() == before);
}

TEST_F(MapCanvas, HiddenObjectsAreNeverHit)
{
    Picture p;
    p.setSize(QSizeF(1000, 1000));
    const Handle layer = p.addLayer(QStringLiteral("Frame"));
    const Handle below = p.addRectangle(layer, QRectF(0, 0, 100, 100));
    const Handle above = p.addRectangle(layer, QRectF(50, 50, 100, 100));
    const Handle line = p.addPolyline(layer, {QPointF(0, 500), QPointF(1000, 500)});
    canvas.setPicture(p);
    struct Case {
        QPointF at;
        std::function<void()> before;
        Handle expect;
    };
    Canvas &c = canvas;
    const auto hide = [&](Handle h, bool hidden) {
        c.setCurrent(h);
        c.setObjVisible(!hidden);
    };
    // Cases run in order, and their before steps add up. Above stays hidden from the fifth case
    // on. The layer is hidden for the sixth and seventh cases and shown again for the last.
    const Case cases[] = {
        {QPointF(75, 75), [] {}, above},
        {QPointF(20, 20), [] {}, below},
        {QPointF(500, 502), [] {}, line},
        {QPointF(500, 520), [] {}, kNoHandle},
        {QPointF(75, 75), [&] { hide(above, true); }, below},
        {QPointF(75, 75), [&] { hide(layer, true); }, kNoHandle},
        {QPointF(500, 502), [] {}, kNoHandle},
        {QPointF(500, 502), [&] { hide(layer, false); }, line},
    };
    for (const Case &k : cases) {
        k.before();
        // The tolerance is 3: (500,502) lies 2 from the line and hits it, while (500,520) lies 20
        // away and hits nothing. Where the rectangles overlap, the one added later wins.
        EXPECT_EQ(c.hitTest(k.at, 3), k.expect) << k.at.x() << "," << k.at.y();
    }
}

// Many objects and many tags in one recorded change each: undo puts every
// object back at its place in its layer, and a handle that is not there
// deletes nothing.
TEST_F(MapCanvas, BatchDeleteAndTagsAreOneChangeEach)
{
    Picture p;
    p.setSize(QSizeF(4000, 3000));
    const Handle frame = p.addLayer(QStringLiteral("Frame"));
    QVector<Handle> rects;
    for (int i = 0; i < 40; ++i)
        rects << p.addRectangle(frame, QRectF(10 * i, 0, 5, 5));
    const Handle inner = p.addLayer(QStringLiteral("Inner"), frame);
    p.addRectangle(inner, QRectF(0, 100, 5, 5));
    canvas.setPicture(p);
    const Picture before = canvas.picture();

    // The inner layer plus every third rectangle (0, 3 ... 39): 14 rectangles, which is (40 + 2) /
    // 3.
    QVector<Handle> victims{inner};
    for (int i = 0; i < rects.size(); i += 3)
        victims << rects[i];
    // One unknown handle in the batch makes the whole delete fail, and rects[1] stays.
    EXPECT_EQ(ErrorOf([&] { canvas.DeleteObjects(QVector<Handle>{rects[1], 999999}); }),
              err::kInvalidProcedureCall);
    EXPECT_EQ(canvas.picture(), before);

    {
        // Every change made while step lives is recorded as one undo step named Tidy, closed at
        // the end of the block.
        const Canvas::EditScope step(canvas, QStringLiteral("Tidy"));
        canvas.DeleteObjects(victims);
        canvas.setCurrent(frame);
        // Names differing only in case set the same tag, and the later value wins. Kept ends as 2,
        // and FRAME replaces the frame's existing Frame tag, so only Kept is new.
        canvas.setObjTags({{QStringLiteral("Kept"), QStringLiteral("1")},
                           {QStringLiteral("FRAME"), QStringLiteral("Still")},
                           {QStringLiteral("kept"), QStringLiteral("2")}});
    }
    EXPECT_EQ(canvas.undoStack().count(), 1);
    // 40 rectangles less the 14 deleted leaves 26 members.
    EXPECT_EQ(canvas.picture().membersOf(frame).size(), rects.size() - (rects.size() + 2) / 3);
    EXPECT_FALSE(canvas.picture().contains(inner));
    const Object &f = canvas.picture().at(frame);
    EXPECT_EQ(f.tag(QStringLiteral("Kept")), QStringLiteral("2"));
    EXPECT_EQ(f.tag(QStringLiteral("Frame")), QStringLiteral("Still"));
    EXPECT_EQ(f.tags.size(), before.at(frame).tags.size() + 1);

    const Picture after = canvas.picture();
    // A single undo reverts the deletes and tags together, and redo reapplies both.
    canvas.undoStack().undo();
    EXPECT_TRUE(kartavel::test::SameDrawing(canvas.picture(), before));
    canvas.undoStack().redo();
    EXPECT_TRUE(kartavel::test::SameDrawing(canvas.picture(), after));
}
