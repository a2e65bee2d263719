// Areas (countries and states of colour-in maps): their rings and levels of
// detail, the click that finds one, the file that keeps them, the edits that
// fill, copy and undo them, and how they and fill patterns are drawn.
#include <gtest/gtest.h>

#include "canvas/canvas.h"
#include "canvas/renderer.h"
#include "canvas/spatial_index.h"
#include "test_support.h"
#include "util/error.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtEndian>

#include <cmath>

using namespace kartavel;
using namespace kartavel::canvas;

namespace {

QVector<QPointF> Box(double x0, double y0, double x1, double y1)
{
    return {QPointF(x0, y0), QPointF(x1, y0), QPointF(x1, y1), QPointF(x0, y1)};
}

// A ring of `n` vertices round (cx, cy), a little wavy so that levels of
// detail have something to leave out; on values the file stores exactly.
QVector<QPointF> Wavy(double cx, double cy, double r, int n)
{
    QVector<QPointF> out;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        const double rr = r * (1 + 0.02 * std::sin(a * 37));
        out.push_back(QPointF(std::round((cx + rr * std::cos(a)) * 64) / 64,
                              std::round((cy + rr * std::sin(a)) * 64) / 64));
    }
    return out;
}

Style Filled(ColorRef colour, quint8 pattern = 0)
{
    Style s;
    s.filled = true;
    s.fillColor = colour;
    s.fillPattern = pattern;
    return s;
}

// A country with a hole; in the hole an enclave (another area); beside it an
// island of the country; a lake (a hole with no area in it).
struct Countries {
    Picture picture;
    Handle layer = kNoHandle;
    Handle country = kNoHandle, enclave = kNoHandle, hiddenOne = kNoHandle;
};

Countries MakeCountries(bool filled = false)
{
    Countries c;
    c.picture.setSize(QSizeF(4000, 3000));
    c.picture.addLayer(QStringLiteral("Background"));
    c.layer = c.picture.addLayer(QStringLiteral("Areas"));
    const Style style = filled ? Filled(0x0000FF) : Style{};
    c.country = c.picture.addArea(c.layer,
                                  {Box(100, 100, 2000, 2000), Box(500, 500, 900, 900), // hole for the enclave
                                   Box(1200, 1200, 1600, 1600),                        // lake
                                   Box(2500, 100, 2900, 500)},                         // island
                                  style);
    c.enclave = c.picture.addArea(c.layer, {Box(500, 500, 900, 900)}, filled ? Filled(0x00FF00) : Style{});
    c.hiddenOne = c.picture.addArea(c.layer, {Box(3000, 2000, 3500, 2500)}, style);
    c.picture.findForEdit(c.hiddenOne)->visible = false;
    return c;
}

QImage Blank(int w, int h, double dpi = 96)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    img.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    img.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    return img;
}

QImage Draw(const Picture &p, QSize size, const RenderOptions &options = {}, double dpi = 96)
{
    QImage img = Blank(size.width(), size.height(), dpi);
    QPainter painter(&img);
    RenderPicture(painter, p, QRectF(QPointF(0, 0), p.size()), QRectF(QPointF(0, 0), QSizeF(size)), kNoHandle,
                  options);
    return img;
}

// Pixels of exactly `colour` (0xRRGGBB) in `area`.
int Count(const QImage &img, const QRect &area, QRgb colour)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += (img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
}

} // namespace

// ------------------------------------------------------------ model

TEST(AreaModel, RingsAreStoredBackToBackAndTooSmallOnesAreLeftOut)
{
    Picture p;
    QVector<QPointF> closed = Box(0, 0, 10, 10);
    closed.push_back(closed.first()); // given closed, stored open
    const Handle h = p.addArea(kNoHandle, {closed, {QPointF(1, 1), QPointF(2, 2)}, Box(20, 20, 30, 30)},
                               Filled(0x123456, 3));
    const Object &o = p.at(h);
    EXPECT_EQ(o.type, ObjType::Area);
    EXPECT_EQ(o.rings, (QVector<qint32>{4, 4}));
    EXPECT_EQ(o.points.size(), 8);
    EXPECT_EQ(o.points[4], QPointF(20, 20));
    EXPECT_FALSE(o.transparent);
    EXPECT_EQ(o.fillPattern, 3);
    EXPECT_EQ(o.bounds(), QRectF(0, 0, 30, 30));

    // Rings that do not add up to the vertices are refused, not drawn wrong.
    Object bad;
    bad.type = ObjType::Area;
    bad.points = Box(0, 0, 1, 1);
    bad.rings = {3};
    EXPECT_THROW(p.addObject(kNoHandle, bad), KartavelError);
    bad.rings = {5, -1};
    EXPECT_THROW(p.addObject(kNoHandle, bad), KartavelError);
    // An area keeps its vertex count when its vertices change (its rings stay).
    EXPECT_THROW(p.setPoints(h, Box(0, 0, 5, 5)), KartavelError);
    QVector<QPointF> moved = o.points;
    for (QPointF &q : moved)
        q += QPointF(1, 1);
    p.setPoints(h, moved);
    EXPECT_EQ(p.at(h).rings, (QVector<qint32>{4, 4}));
    p.move(h, QPointF(-1, -1));
    EXPECT_EQ(p.at(h).bounds(), QRectF(0, 0, 30, 30));
}

TEST(AreaModel, LevelsOfDetailKeepTheRingsAndDropTheTinyOnes)
{
    Picture p;
    // A large wavy country, a mid-sized island and a tiny one.
    const Handle h = p.addArea(
        kNoHandle, {Wavy(2000, 2000, 1500, 4000), Wavy(4000, 500, 300, 400), Wavy(100, 100, 3, 40)});
    const Object &o = p.at(h);
    ASSERT_GE(o.levels.size(), 3);
    bool tinyDropped = false;
    int previous = int(o.points.size());
    for (int i = 0; i < o.levels.size(); ++i) {
        SCOPED_TRACE(i);
        qint64 sum = 0;
        for (int r = 0; r < o.levels.ringCount(i); ++r) {
            EXPECT_GE(o.levels.rings(i)[r], 4);
            sum += o.levels.rings(i)[r];
        }
        EXPECT_EQ(sum, o.levels.count(i));
        EXPECT_LT(o.levels.count(i), previous);
        previous = o.levels.count(i);
        tinyDropped = tinyDropped || o.levels.ringCount(i) < 3;
        // Every kept vertex is one of the original's.
        for (int k = 0; k < o.levels.count(i); ++k)
            ASSERT_TRUE(o.points.contains(o.levels.points(i)[k]));
    }
    EXPECT_TRUE(tinyDropped);
    // The large ring survives even the coarsest level.
    EXPECT_GE(o.levels.ringCount(o.levels.size() - 1), 1);
}

// ------------------------------------------------------------ hit test

TEST(AreaHitTest, TheClickFindsTheTopmostAreaByTheEvenOddRule)
{
    Countries c = MakeCountries();
    const Handle none = kNoHandle;
    struct Case {
        const char *what;
        QPointF at;
        Handle expected;
    };
    const Case cases[] = {
        {"inside the country", {300, 300}, c.country},
        {"on the island", {2700, 300}, c.country},
        {"in the enclave (a hole of the country)", {700, 700}, c.enclave},
        {"in the lake (a hole with no area)", {1400, 1400}, none},
        {"between island and mainland", {2200, 300}, none},
        {"outside everything", {3900, 2900}, none},
        {"in a hidden area", {3200, 2200}, none},
        {"far outside the picture", {-1e7, 5e6}, none},
        {"not a number", {std::nan(""), 10}, none},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(c.picture.areaAt(k.at), k.expected);
    }
    // A hidden layer hides its areas from the click too.
    c.picture.findForEdit(c.layer)->visible = false;
    EXPECT_EQ(c.picture.areaAt({300, 300}), none);
    c.picture.findForEdit(c.layer)->visible = true;
    // Of two overlapping areas the later drawn (the one on top) is found.
    const Handle over = c.picture.addArea(c.layer, {Box(200, 200, 400, 400)});
    EXPECT_EQ(c.picture.areaAt({300, 300}), over);
    // Other objects under the point do not count.
    c.picture.addRectangle(kNoHandle, QRectF(0, 0, 4000, 3000), Filled(0xFFFFFF));
    EXPECT_EQ(c.picture.areaAt({300, 300}), over);
}

// ------------------------------------------------------------ file

TEST(AreaFile, AreasAndPatternsRoundTripExactly)
{
    Picture p;
    p.setSize(QSizeF(5000, 4000));
    const Handle layer = p.addLayer(QStringLiteral("Areas"));
    const Handle fr =
        p.addArea(layer, {Wavy(2000, 2000, 1000, 3000), Wavy(4000, 600, 200, 300)}, Filled(0xFF, 2));
    p.findForEdit(fr)->setTag(QStringLiteral("Area"), QStringLiteral("FR"));
    p.addArea(layer, {Box(10, 10, 20, 20)}); // unfilled
    p.addRectangle(kNoHandle, QRectF(1, 2, 3, 4), Filled(0x00FF00, 8));
    p.addEllipse(kNoHandle, QRectF(1, 2, 3, 4), Filled(0x00FF00, 5));
    p.addPolygon(kNoHandle, Box(0, 0, 9, 9), Filled(0x00FF00, 6));
    ASSERT_GE(p.at(fr).levels.size(), 2);
    const QByteArray bytes = EncodePicture(p);
    EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 10), 2); // minor version
    const Picture back = DecodePicture(bytes);
    EXPECT_TRUE(back == p);
    EXPECT_EQ(back.at(fr).levels, p.at(fr).levels);
    EXPECT_EQ(EncodePicture(back), bytes);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("areas.mw0"));
    SavePictureFile(p, path);
    EXPECT_TRUE(LoadPictureFile(path) == p);
}

TEST(AreaFile, FilesOfTheFirstMinorVersionOpenUnchanged)
{
    // A map saved before areas existed.
    QFile f(test::SourceDir() + QStringLiteral("/fuzz/corpus/picture/small_map.mw0"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray old = f.readAll();
    ASSERT_EQ(qFromLittleEndian<quint16>(old.constData() + 10), 0);
    const Picture p = DecodePicture(old);
    ASSERT_GT(p.objectCount(), 10);
    for (const Object &o : p.objects()) {
        EXPECT_EQ(o.fillPattern, 0);
        EXPECT_TRUE(o.rings.isEmpty());
    }
    // Written again it has today's minor version and a fill pattern in every
    // record, and reads back the same.
    const QByteArray again = EncodePicture(p);
    EXPECT_EQ(again.size(), old.size() + p.objectCount());
    EXPECT_TRUE(DecodePicture(again) == p);
}

// The fuzzer's seed among areas, written by a script from the format's
// description: read as described, and written again byte for byte.
TEST(AreaFile, TheDescribedLayoutIsTheOneReadAndWritten)
{
    QFile f(test::SourceDir() + QStringLiteral("/fuzz/corpus/picture/areas.mw2"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const Picture p = DecodePicture(bytes);
    const Object &filled = p.at(17);
    EXPECT_EQ(filled.type, ObjType::Area);
    EXPECT_EQ(filled.rings, (QVector<qint32>{4, 4, 4}));
    EXPECT_FALSE(filled.transparent);
    EXPECT_EQ(filled.fillPattern, 1);
    EXPECT_EQ(filled.fillColor, 0xC06020u);
    ASSERT_EQ(filled.levels.size(), 1);
    EXPECT_EQ(filled.levels.ringCount(0), 2);
    EXPECT_EQ(filled.levels.points(0)[4], QPointF(1000, 100));
    EXPECT_TRUE(p.at(18).transparent);
    EXPECT_EQ(p.at(18).fillColor, 0xC06020u);
    EXPECT_EQ(p.at(19).fillPattern, 6);
    EXPECT_EQ(p.areaAt({400, 400}), kNoHandle); // the hole
    EXPECT_EQ(p.areaAt({700, 700}), 18);
    EXPECT_EQ(p.areaAt({1100, 200}), 17);
    EXPECT_EQ(EncodePicture(p), bytes);
}

TEST(AreaFile, DamagedAreaRecordsAreRefused)
{
    Picture p;
    p.addArea(kNoHandle, {Box(0, 0, 10, 10), Box(2, 2, 4, 4)}, Filled(0xFF, 1));
    const QByteArray good = EncodePicture(p);
    // The record: length, handle, type, flags, style (22 bytes), vertices
    // (4 + 8 * 8), then the ring count and the two ring sizes.
    const qsizetype record = 48 + 4;
    const qsizetype rings = record + 4 + 4 + 1 + 1 + 22 + 4 + 64;
    ASSERT_EQ(qFromLittleEndian<quint32>(good.constData() + rings), 2u);
    ASSERT_EQ(qFromLittleEndian<qint32>(good.constData() + rings + 4), 4);
    struct Case {
        const char *what;
        qsizetype at;
        qint32 value;
        int size; // bytes written
        const char *message;
    };
    const Case cases[] = {
        {"rings that do not add up", rings + 4, 5, 4, "do not fit"},
        {"an empty ring", rings + 4, 0, 4, "empty ring"},
        {"a negative ring", rings + 8, -4, 4, "empty ring"},
        {"a huge ring count", rings, 0x7FFFFFFF, 4, "larger than the file"},
        {"an unknown fill pattern", good.size() - 13, 9, 1, "unknown fill pattern"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        QByteArray bad = good;
        if (k.size == 4)
            qToLittleEndian<qint32>(k.value, bad.data() + k.at);
        else
            bad[k.at] = char(k.value);
        ResealPictureBytes(bad);
        try {
            DecodePicture(bad);
            ADD_FAILURE() << "accepted";
        } catch (const KartavelError &e) {
            EXPECT_EQ(e.error().number, err::kBadFileFormat);
            EXPECT_TRUE(e.error().description.contains(QLatin1String(k.message)))
                << e.error().description.toStdString();
        }
    }
}

// ------------------------------------------------------------ edits

TEST(AreaEdits, FillCopyPasteAndDeleteAreOneUndoStepEach)
{
    struct Case {
        const char *name;
        std::function<void(Canvas &, Handle country)> change;
    };
    const Case cases[] = {
        {"fill",
         [](Canvas &c, Handle h) {
             c.setCurrent(h);
             c.setObjTransparent(QStringLiteral("0"));
             c.setObjFillColor(0x00A0FF);
             c.setObjFillPattern(int(FillPattern::Dots));
         }},
        {"copy and paste",
         [](Canvas &c, Handle h) {
             c.setSelection({h});
             c.pasteCopies(c.copiedSelection());
         }},
        {"delete", [](Canvas &c, Handle h) { c.DeleteObjects(h); }},
        {"move",
         [](Canvas &c, Handle h) {
             c.setSelection({h});
             c.MoveObjects(40, 30);
         }},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        Countries world = MakeCountries();
        Canvas c;
        c.setPicture(world.picture);
        const Picture before = c.picture();
        {
            const Canvas::EditScope step(c, QString::fromLatin1(k.name));
            k.change(c, world.country);
        }
        c.setSelection({});
        const Picture after = c.picture();
        ASSERT_FALSE(after == before);
        ASSERT_EQ(c.undoStack().count(), 1);
        c.undoStack().undo();
        c.setSelection({});
        EXPECT_TRUE(c.picture().objects().size() == before.objects().size());
        for (const Object &o : before.objects())
            EXPECT_TRUE(c.picture().find(o.handle) && *c.picture().find(o.handle) == o) << o.handle;
        c.undoStack().redo();
        c.setSelection({});
        for (const Object &o : after.objects())
            EXPECT_TRUE(c.picture().find(o.handle) && *c.picture().find(o.handle) == o) << o.handle;
    }
    // A pasted copy keeps rings, levels and fill.
    Countries world = MakeCountries(true);
    Canvas c;
    c.setPicture(world.picture);
    c.setSelection({world.country});
    const QVector<Handle> pasted = c.pasteCopies(c.copiedSelection());
    ASSERT_EQ(pasted.size(), 1);
    const Object &copy = c.picture().at(pasted[0]);
    const Object &original = c.picture().at(world.country);
    EXPECT_EQ(copy.rings, original.rings);
    EXPECT_EQ(copy.points, original.points);
    EXPECT_EQ(copy.fillColor, original.fillColor);
    EXPECT_FALSE(copy.transparent);
    // Patterns outside the known ones are refused.
    c.setCurrent(world.country);
    EXPECT_THROW(c.setObjFillPattern(kFillPatternCount), KartavelError);
}

TEST(AreaEdits, OnlyAFilledAreaIsPickedByItsInside)
{
    Countries world = MakeCountries();
    Canvas c;
    c.setPicture(world.picture);
    EXPECT_EQ(c.hitTest({300, 300}, 5), kNoHandle); // unfilled: nothing there to pick
    c.setCurrent(world.country);
    c.setObjTransparent(QStringLiteral("0"));
    EXPECT_EQ(c.hitTest({300, 300}, 5), world.country);
    EXPECT_EQ(c.hitTest({700, 700}, 5), kNoHandle);   // the enclave is unfilled
    EXPECT_EQ(c.hitTest({1400, 1400}, 5), kNoHandle); // the lake
}

// ------------------------------------------------------------ drawing

TEST(AreaRender, FilledAreasPaintTheirInsideOnlyAndUnfilledOnesNothing)
{
    Countries world = MakeCountries(true);
    const QImage img = Draw(world.picture, QSize(400, 300));
    // 10 units a pixel: the country red, its enclave green, lake and sea white.
    EXPECT_EQ(Count(img, QRect(15, 15, 30, 30), 0xFF0000), 900);
    EXPECT_EQ(Count(img, QRect(55, 55, 30, 30), 0x00FF00), 900);
    EXPECT_EQ(Count(img, QRect(125, 125, 30, 30), 0xFFFFFF), 900);
    EXPECT_EQ(Count(img, QRect(255, 15, 30, 30), 0xFF0000), 900);   // island
    EXPECT_EQ(Count(img, QRect(305, 205, 40, 40), 0xFFFFFF), 1600); // hidden
    // Never outlined: the red runs right to the edge of the box.
    EXPECT_EQ(Count(img, QRect(10, 10, 1, 190), 0xFF0000), 190);

    // Unfilled areas: the same bytes as a picture without them.
    Picture with, without;
    for (Picture *p : {&with, &without}) {
        p->setSize(QSizeF(4000, 3000));
        Style line;
        line.lineWidth = 0.5;
        p->addPolyline(kNoHandle, {QPointF(0, 0), QPointF(4000, 3000)}, line);
        if (p == &with)
            p->addArea(kNoHandle, {Box(100, 100, 2000, 2000), Wavy(3000, 1500, 800, 500)});
        p->addPolyline(kNoHandle, {QPointF(0, 3000), QPointF(4000, 0)}, line);
        if (p == &with)
            p->addArea(kNoHandle, {Box(1000, 100, 3000, 2000)});
    }
    EXPECT_EQ(Draw(with, QSize(400, 300)), Draw(without, QSize(400, 300)));
    EXPECT_EQ(Draw(with, QSize(40, 30)), Draw(without, QSize(40, 30)));
}

// Every pattern shows lines or dots of the colour on white, at the same size
// in millimetres whatever the zoom or resolution.
TEST(AreaRender, PatternsAreColourOnWhiteAtAFixedSizeOnTheDevice)
{
    // Colour-to-white changes along the row and the column that have the most.
    const auto changes = [](const QImage &img) {
        const auto white = [&](int x, int y) { return (img.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF; };
        int rows = 0, cols = 0;
        for (int i = 0; i < img.height(); ++i) {
            int r = 0, c = 0;
            for (int k = 1; k < img.width(); ++k) {
                r += white(k, i) && !white(k - 1, i);
                c += white(i, k) && !white(i, k - 1);
            }
            rows = std::max(rows, r);
            cols = std::max(cols, c);
        }
        return rows + cols;
    };
    for (int pattern = 1; pattern < kFillPatternCount; ++pattern) {
        SCOPED_TRACE(pattern);
        Picture p;
        p.setSize(QSizeF(1000, 1000));
        p.addArea(kNoHandle, {Box(0, 0, 1000, 1000)}, Filled(0x0000FF, quint8(pattern)));
        std::vector<double> shares;
        for (const auto &[size, dpi] : {std::pair{300, 96.0}, std::pair{600, 96.0}, std::pair{1200, 300.0}}) {
            SCOPED_TRACE(testing::Message() << size << " px at " << dpi << " dpi");
            const QImage img = Draw(p, QSize(size, size), {}, dpi);
            int ink = 0, white = 0, foreign = 0;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) {
                    const QRgb c = img.pixel(x, y) & 0xFFFFFF;
                    white += c == 0xFFFFFF;
                    ink += c != 0xFFFFFF;
                    // Red on white, mixed only at the edges.
                    foreign += qRed(c) != 255 || qGreen(c) != qBlue(c);
                }
            EXPECT_EQ(foreign, 0);
            EXPECT_GT(ink, size * size / 30);
            EXPECT_GT(white, size * size / 5);
            shares.push_back(double(ink) / (size * size));
            // One period is 1.8 mm on the device: the count of periods
            // follows the device's size in millimetres, not the zoom.
            const double periods = size / dpi * 25.4 / 1.8;
            EXPECT_GT(changes(img), 0.8 * periods);
            EXPECT_LT(changes(img), 3.4 * periods);
        }
        // The share of ink is about the same at each size.
        EXPECT_NEAR(shares[0], shares[1], 0.1);
    }
    // For a look: every pattern as a swatch on screen and at 300 dpi, when
    // KARTAVEL_TEST_OUTPUT names a folder.
    const QString out = qEnvironmentVariable("KARTAVEL_TEST_OUTPUT");
    if (!out.isEmpty()) {
        Picture sheet;
        sheet.setSize(QSizeF(9 * 1000, 1000));
        for (int pattern = 0; pattern < kFillPatternCount; ++pattern)
            sheet.addArea(kNoHandle, {Wavy(pattern * 1000 + 500, 500, 420, 200)},
                          Filled(pattern % 2 ? 0x0000C0 : 0x806000, quint8(pattern)));
        Draw(sheet, QSize(900, 100), {}, 96).save(out + QStringLiteral("/patterns-96dpi.png"));
        Draw(sheet, QSize(2700, 300), {}, 300).save(out + QStringLiteral("/patterns-300dpi.png"));
    }
}

TEST(AreaRender, TheColourTableTurnsColourFillsIntoPatterns)
{
    Picture p;
    p.setSize(QSizeF(1000, 500));
    p.addArea(kNoHandle, {Box(0, 0, 500, 500)}, Filled(0x0000FF));
    p.addRectangle(kNoHandle, QRectF(500, 0, 250, 500), Filled(0x00FF00));
    p.addArea(kNoHandle, {Box(750, 0, 1000, 500)}, Filled(0xFF0000));
    const QHash<ColorRef, quint8> table{{0x0000FF, quint8(FillPattern::Horizontal)},
                                        {0x00FF00, quint8(FillPattern::Vertical)}};
    RenderOptions bw;
    bw.colourPatterns = &table;
    const QImage plain = Draw(p, QSize(400, 200));
    const QImage img = Draw(p, QSize(400, 200), bw);
    EXPECT_EQ(Count(plain, QRect(20, 20, 150, 150), 0xFF0000), 150 * 150);
    // The pattern is drawn in black on white: a pale colour's own lines
    // would all but vanish on a black-and-white printer.
    EXPECT_EQ(Count(img, QRect(20, 20, 150, 150), 0xFF0000), 0);
    const int black = Count(img, QRect(20, 20, 150, 150), 0x000000);
    EXPECT_GT(black, 1000);
    EXPECT_LT(black, 150 * 150 / 2);
    // Horizontal lines: rows are all black or all white.
    for (int y = 20; y < 170; ++y) {
        const int n = Count(img, QRect(20, y, 150, 1), 0x000000);
        EXPECT_TRUE(n == 0 || n == 150) << y;
    }
    // The rectangle's green turned into vertical lines.
    const int lines = Count(img, QRect(210, 20, 80, 150), 0x000000);
    EXPECT_GT(lines, 500);
    EXPECT_LT(lines, 80 * 150 / 2);
    // A colour not in the table draws as it is.
    EXPECT_EQ(Count(img, QRect(310, 20, 80, 150), 0x0000FF), 80 * 150);
}
