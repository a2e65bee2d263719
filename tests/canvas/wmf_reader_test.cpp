// The metafile player: files made by other programs render like an independent
// renderer draws them, record semantics, and damaged or hostile files.
#include <QFile>
#include <QPainter>
#include <QtEndian>
#include <cstring>
#include <gtest/gtest.h>

#include "canvas/wmf_format.h"
#include "canvas/wmf_reader.h"
#include "test_support.h"
#include "wmf_test_support.h"

// Resources of the static library are registered before use.
static void InitLayoutResources()
{
    // Q_INIT_RESOURCE has to run before any ":/worksheet/..." path is opened. DefaultHeaderPicture
    // calls this first, because without it the resource path would not resolve.
    Q_INIT_RESOURCE(worksheet);
}

using namespace kartavel;
using namespace kartavel::canvas;
using kartavel::test::WmfBuilder;

namespace {

// Names are resolved against the tree returned by test::SourceDir(). The parameterised fixture
// test and Inkscape() therefore read the same files whatever the working directory.
QString Fixture(const QString &name)
{
    return test::SourceDir() + QStringLiteral("/tests/canvas/fixtures/wmf/") + name;
}

// Converting to Format_RGB32 gives every render one pixel layout, so exact checks such as pixel(x,
// y) == qRgb(255, 255, 255) do not depend on the format toImage returns. In the record tests
// below, logical 0..1000 fills the default 200 x 200 pixels at five units a pixel, so logical 500
// lands on pixel 100.
QImage Render(const WmfPicture &pic, QSize size = QSize(200, 200))
{
    return pic.toImage(size).convertToFormat(QImage::Format_RGB32);
}

// A failed load is reported as a non-fatal expectation carrying the loader's message. The picture
// of an empty builder's bytes is then returned, so the caller still has something to render and
// its own checks report alongside the failure.
WmfPicture LoadOk(const QByteArray &bytes)
{
    Error e;
    auto pic = WmfPicture::load(bytes, &e);
    EXPECT_TRUE(pic.has_value()) << e.description.toStdString();
    return pic ? *pic : *WmfPicture::load(WmfBuilder().bytes(), nullptr);
}

// Red, green and blue are compared separately and alpha is ignored. With the default 40,
// QColor(0x40, 0x70, 0xd0) is near QColor(0x33, 0x66, 0xcc): the differences 13, 10 and 4 all lie
// within it, so antialiased shades and another renderer's colours still match.
bool Near(QColor a, QColor b, int tolerance = 40)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// ---------------------------------------------------------------- fixtures

struct FixtureCase {
    // The name below tests/canvas/fixtures/wmf. Its control image is the same path with
    // ".control.png" appended.
    const char *file;
    // The expected natural size, written as a ratio of the file's numbers: 1583 / 1200.0 is about
    // 1.319 inches, and the test allows 0.005 inch either way.
    double widthInches, heightInches;
};

// One test instance runs per FixtureCase listed in INSTANTIATE_TEST_SUITE_P below, and GetParam()
// hands each instance its case.
class WmfFixture : public ::testing::TestWithParam<FixtureCase> {};

// Both files draw the same picture: a pale yellow card with a blue ellipse, a
// red triangle, a dashed green line, a purple curve and the word "Clip".
TEST_P(WmfFixture, LoadsWithNaturalSizeAndRendersLikeTheControl)
{
    const FixtureCase c = GetParam();
    const QString path = Fixture(QString::fromLatin1(c.file));
    Error e;
    // loadFile reports failure through e, whose description is printed if the assertion stops the
    // test.
    auto pic = WmfPicture::loadFile(path, &e);
    ASSERT_TRUE(pic) << e.description.toStdString();
    EXPECT_TRUE(pic->isPlaceable());
    EXPECT_NEAR(pic->sizeInches().width(), c.widthInches, 0.005);
    EXPECT_NEAR(pic->sizeInches().height(), c.heightInches, 0.005);

    // Three hundred pixels an inch, the control images' resolution. The Inkscape case gives
    // qRound(395.75) x 268 = 396 x 268 and the LibreOffice case 372 x 244. This size must equal
    // the control's size, which is asserted below.
    const QSize size(qRound(c.widthInches * 300), qRound(c.heightInches * 300));
    const QImage ours = Render(*pic, size);
    test::KeepForInspection(ours, QString::fromLatin1(c.file) + QStringLiteral(".ours.png"));

    // The control image was rendered once by Inkscape at 300 dpi (command in
    // the fixtures' README).
    const QString controlPath = path + QStringLiteral(".control.png");
    QImage control(controlPath);
    ASSERT_FALSE(control.isNull()) << controlPath.toStdString();
    // The control is brought to the same Format_RGB32 as our render, so CompareImages compares
    // like with like.
    control = control.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(control.size(), size);

    // Both limits must hold: a mean difference under 4 and under 2 percent of pixels counted as
    // different.
    const auto diff = test::CompareImages(ours, control);
    EXPECT_LT(diff.meanDelta, 4.0);
    EXPECT_LT(diff.differentShare, 0.02);

    // Colours at places every renderer agrees on, as shares of the picture.
    const auto at = [&](double x, double y) {
        // Averages a 7 x 7 square centred on the pixel at the given fraction of the size. For the
        // 396 x 268 Inkscape render, at(0.25, 0.50) averages x 96..102 and y 131..137.
        return test::MeanColor(ours, QRect(int(x * size.width()) - 3, int(y * size.height()) - 3, 7, 7));
    };
    EXPECT_TRUE(Near(at(0.25, 0.50), QColor(0x33, 0x66, 0xcc))) << "ellipse";
    EXPECT_TRUE(Near(at(0.72, 0.70), QColor(0xcc, 0x33, 0x33))) << "triangle";
    EXPECT_TRUE(Near(at(0.92, 0.45), QColor(0xff, 0xff, 0xcc))) << "card";
}

// The name generator turns each case into "Inkscape" or "LibreOffice", since googletest accepts
// only letters, digits and underscores in parameter names and the file names hold '-' and '.'.
INSTANTIATE_TEST_SUITE_P(Files, WmfFixture,
                         ::testing::Values(FixtureCase{"clip-inkscape.wmf", 1583 / 1200.0, 1072 / 1200.0},
                                           FixtureCase{"clip-libreoffice.wmf", 3149 / 2540.0, 2067 / 2540.0}),
                         [](const auto &info) {
                             return std::string(info.param.file).find("inkscape") != std::string::npos
                                        ? std::string("Inkscape")
                                        : std::string("LibreOffice");
                         });

// The built-in header picture: 1901 x 1287 twips at its natural size, in colour.
TEST(DefaultHeaderPicture, IsAColourPictureOfTheStatedSize)
{
    // Must come before loadFile, which opens a path inside the registered resources.
    InitLayoutResources();
    Error e;
    const auto pic = WmfPicture::loadFile(QStringLiteral(":/worksheet/default_picture.wmf"), &e);
    ASSERT_TRUE(pic) << e.description.toStdString();
    // Inches times 1440 gives twips, so the size is checked against 1901 x 1287 twips to within
    // one twip.
    EXPECT_NEAR(pic->sizeInches().width() * 1440, 1901, 1);
    EXPECT_NEAR(pic->sizeInches().height() * 1440, 1287, 1);
    // The stated size at 300 pixels an inch: 1901 / 1440 x 300 is about 396, and 1287 / 1440 x 300
    // is about 268.
    const QImage img = Render(*pic, QSize(396, 268));
    // Counts pixels within 20 per channel of each of three colours among the 106,128 pixels. The
    // minimums below require each colour in some quantity without fixing where it lies.
    int sea = 0, land = 0, red = 0;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            sea += Near(c, QColor(0x4a, 0x90, 0xd9), 20);
            land += Near(c, QColor(0x4c, 0xa6, 0x4c), 20);
            red += Near(c, QColor(0xcc, 0x22, 0x22), 20);
        }
    }
    EXPECT_GT(sea, 5000);
    EXPECT_GT(land, 2000);
    EXPECT_GT(red, 300);
}

// ---------------------------------------------------------------- records

constexpr qint16 kRed = 0x00FF, kGreenLow = qint16(0xFF00), kBlueHigh = 0x00FF;

// A brush record's parameters: style solid, COLORREF as two words, hatch.
WmfBuilder &SolidBrush(WmfBuilder &b, qint16 low, qint16 high)
{
    // The two colour words form the COLORREF high << 16 | low, laid out as 0x00BBGGRR. kRed in the
    // low word gives 0x000000FF (red), kGreenLow gives 0x0000FF00 (green), and kBlueHigh in the
    // high word gives 0x00FF0000 (blue).
    return b.record(wmf::kCreateBrushIndirect, {0, low, high, 0});
}
WmfBuilder &NullPen(WmfBuilder &b)
{
    // Pen style 5 draws no outline. Tests that select this pen therefore show only their brush,
    // and colours sampled near shape edges are not mixed with a line colour.
    return b.record(wmf::kCreatePenIndirect, {5, 0, 0, 0, 0});
}

TEST(WmfRecords, ObjectTableReusesTheLowestFreeSlotAndIgnoresBadSelections)
{
    // Each created object fills the lowest free slot of the table, and SelectObject takes a slot
    // number. The slot each record lands in is written beside it.
    WmfBuilder b;
    NullPen(b); // slot 0
    b.record(wmf::kSelectObject, {0});
    SolidBrush(b, kRed, 0);      // slot 1
    SolidBrush(b, kGreenLow, 0); // slot 2
    b.record(wmf::kDeleteObject, {1});
    SolidBrush(b, 0, kBlueHigh); // slot 1 again
    b.record(wmf::kSelectObject, {1});
    b.record(wmf::kSelectObject, {7}); // beyond the table: ignored
    b.record(wmf::kSelectObject, {3}); // empty slot: ignored
    SolidBrush(b, kRed, 0);            // slot 3 (the table holds 4)
    SolidBrush(b, kGreenLow, 0);       // table full: refused
    b.record(wmf::kSelectObject, {4}); // so this selects nothing
    // Rectangle parameters are bottom, right, top, left, so this spans x 0..500 and y 0..1000, the
    // left half. It is filled with slot 1's blue brush, because the three selections after it
    // changed nothing.
    b.record(wmf::kRectangle, {1000, 500, 0, 0});
    b.record(wmf::kSelectObject, {2});
    // Slot 2 still holds the green brush made before slot 1 was freed, so the right half comes out
    // green.
    b.record(wmf::kRectangle, {1000, 1000, 0, 500});
    // bytes(4) gives the object table four slots, which is why the fifth brush is refused.
    const QImage img = Render(LoadOk(b.bytes(4)));
    // At five units a pixel, x 50 lies in the left half and x 150 in the right.
    EXPECT_TRUE(Near(img.pixelColor(50, 100), Qt::blue));
    EXPECT_TRUE(Near(img.pixelColor(150, 100), QColor(0, 255, 0)));
}

TEST(WmfRecords, WindowOriginExtentOffsetAndScaleMapOntoTheTarget)
{
    WmfBuilder b;
    NullPen(b).record(wmf::kSelectObject, {0});
    SolidBrush(b, kRed, 0).record(wmf::kSelectObject, {1});
    // y up: the window's top edge is at logical 100 and the extent is negative.
    b.record(wmf::kSetMapMode, {8});
    b.record(wmf::kSetWindowOrg, {100, 0});
    b.record(wmf::kSetWindowExt, {-100, 100});
    // Bottom 50, right 50, top 100, left 0. With y running up from 100, logical y 100..50 is the
    // top half of the target.
    b.record(wmf::kRectangle, {50, 50, 100, 0});  // the upper left quarter
    // OffsetWindowOrg also lists y first; it adds -50 to x, so the origin becomes x -50.
    b.record(wmf::kOffsetWindowOrg, {0, -50});    // moves the drawing right
    b.record(wmf::kScaleWindowExt, {1, 1, 1, 2}); // doubles the x extent: halves the drawing's width
    SolidBrush(b, 0, kBlueHigh).record(wmf::kSelectObject, {2});
    // y 0..10 under origin 100 and extent -100 lands on rows 90..100 of the 100-unit box, drawn at
    // pixels 180..200, where the check at y 195 reads blue.
    b.record(wmf::kRectangle, {0, 10, 10, -50}); // lower strip, x from -50 to 10
    // The 100 x 100 box is drawn into 200 x 200 pixels, two pixels per box unit.
    const QImage img = Render(LoadOk(b.bytes(4, true, QRect(0, 0, 100, 100), 100)));
    EXPECT_TRUE(Near(img.pixelColor(50, 50), Qt::red));
    EXPECT_TRUE(Near(img.pixelColor(150, 50), Qt::white));
    EXPECT_TRUE(Near(img.pixelColor(150, 150), Qt::white));
    // With origin x -50 and extent 200, x -50..10 fills 0..60 of 200 device pixels.
    EXPECT_TRUE(Near(img.pixelColor(50, 195), Qt::blue));
    EXPECT_TRUE(Near(img.pixelColor(70, 195), Qt::white));
}

TEST(WmfRecords, SaveAndRestoreBringBackBrushAndClip)
{
    WmfBuilder b;
    NullPen(b).record(wmf::kSelectObject, {0});
    SolidBrush(b, kRed, 0).record(wmf::kSelectObject, {1});
    // SaveDC pushes the red brush and the unclipped state. RestoreDC with -1 below brings back
    // this most recent push.
    b.record(wmf::kSaveDC, {});
    b.record(wmf::kIntersectClipRect, {1000, 500, 0, 0}); // left half
    SolidBrush(b, 0, kBlueHigh).record(wmf::kSelectObject, {2});
    // Bottom 500, right 1000 makes the upper band, of which the left-half clip keeps pixels 0..100
    // across.
    b.record(wmf::kRectangle, {500, 1000, 0, 0}); // upper band, clipped to its left half
    b.record(wmf::kRestoreDC, {-1});
    // This comes after the restore, so only the lower rectangle loses a hole: x 0..250 and y
    // 500..1000, which is pixels 0..50 across and 100..200 down, where (20, 150) stays white.
    b.record(wmf::kExcludeClipRect, {1000, 250, 500, 0});
    b.record(wmf::kRectangle, {1000, 1000, 500, 0}); // lower band in the restored red, less a hole
    const QImage img = Render(LoadOk(b.bytes()));
    EXPECT_TRUE(Near(img.pixelColor(50, 50), Qt::blue));
    EXPECT_TRUE(Near(img.pixelColor(150, 50), Qt::white));
    EXPECT_TRUE(Near(img.pixelColor(150, 150), Qt::red));
    EXPECT_TRUE(Near(img.pixelColor(20, 150), Qt::white));
}

TEST(WmfRecords, PieRunsCounterClockwiseFromStartToEnd)
{
    WmfBuilder b;
    NullPen(b).record(wmf::kSelectObject, {0});
    SolidBrush(b, kRed, 0).record(wmf::kSelectObject, {1});
    // Bounding box 0..1000, from the ray to the east to the ray to the north.
    b.record(wmf::kPie, {0, 500, 500, 1000, 1000, 1000, 0, 0});
    const QImage img = Render(LoadOk(b.bytes()));
    EXPECT_TRUE(Near(img.pixelColor(140, 60), Qt::red));
    EXPECT_TRUE(Near(img.pixelColor(60, 60), Qt::white));
    EXPECT_TRUE(Near(img.pixelColor(140, 140), Qt::white));
    EXPECT_TRUE(Near(img.pixelColor(60, 140), Qt::white));
}

TEST(WmfRecords, StretchedBitmapKeepsItsOrientation)
{
    QImage dib(2, 2, QImage::Format_RGB32);
    dib.setPixel(0, 0, qRgb(255, 0, 0));
    dib.setPixel(1, 0, qRgb(0, 255, 0));
    dib.setPixel(0, 1, qRgb(0, 0, 255));
    dib.setPixel(1, 1, qRgb(255, 255, 0));
    const QByteArray bits = test::Dib24(dib);
    QByteArray params;
    // Writes a 16-bit word low byte first, the byte order of metafile records.
    const auto put = [&](qint16 v) { params.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    // The 32-bit raster operation goes in as two words, low word first.
    put(qint16(wmf::kSrcCopy & 0xFFFF));
    put(qint16(wmf::kSrcCopy >> 16));
    for (qint16 v : {0, 2, 2, 0, 0, 1000, 1000, 0, 0}) // colour use, source h/w/y/x, dest h/w/y/x
        put(v);
    params += bits;
    WmfBuilder b;
    // raw takes the parameter bytes as built, with the bitmap appended after the numeric words.
    b.raw(wmf::kStretchDib, params);
    const QImage img = Render(LoadOk(b.bytes()));
    // The quadrants must match the QImage's own layout, red top left and yellow bottom right,
    // whatever row order the bitmap bytes use.
    EXPECT_TRUE(Near(img.pixelColor(50, 50), Qt::red));
    EXPECT_TRUE(Near(img.pixelColor(150, 50), Qt::green));
    EXPECT_TRUE(Near(img.pixelColor(50, 150), Qt::blue));
    EXPECT_TRUE(Near(img.pixelColor(150, 150), Qt::yellow));
}

// Found by fuzzing: under a window whose y axis points up, Qt's scaled blit
// read outside the bitmap at some small sizes (131 x 88 was one). The bitmap
// is drawn turned over, as the window turns it, and at every size.
TEST(WmfRecords, BitmapUnderAnUpsideDownWindowDrawsTurnedOverAtEverySize)
{
    // Builds StretchDIB parameters with the source size taken from the image and the source origin
    // at 0, 0. The destination comes from where, in the order height, width, y, x.
    const auto stretchDib = [](const QImage &image, std::initializer_list<qint16> where) {
        QByteArray params;
        const auto put = [&](qint16 v) { params.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
        put(qint16(wmf::kSrcCopy & 0xFFFF));
        put(qint16(wmf::kSrcCopy >> 16));
        put(0); // colours as RGB
        for (qint16 v : {qint16(image.height()), qint16(image.width()), qint16(0), qint16(0)})
            put(v);
        for (qint16 v : where) // dest h/w/y/x
            put(v);
        return params + test::Dib24(image);
    };
    QImage four(2, 2, QImage::Format_RGB32);
    four.setPixel(0, 0, qRgb(255, 0, 0));
    four.setPixel(1, 0, qRgb(0, 255, 0));
    four.setPixel(0, 1, qRgb(0, 0, 255));
    four.setPixel(1, 1, qRgb(255, 255, 0));
    WmfBuilder whole;
    // Origin y 1000 with y extent -1000 turns the y axis up. The bitmap's top row, red and green,
    // therefore ends at the bottom of the target, with blue and yellow at the top.
    whole.record(wmf::kSetWindowOrg, {1000, 0});
    whole.record(wmf::kSetWindowExt, {-1000, 1000});
    whole.raw(wmf::kStretchDib, stretchDib(four, {1000, 1000, 0, 0}));
    const QImage img = Render(LoadOk(whole.bytes()));
    EXPECT_TRUE(Near(img.pixelColor(50, 50), Qt::blue));
    EXPECT_TRUE(Near(img.pixelColor(150, 50), Qt::yellow));
    EXPECT_TRUE(Near(img.pixelColor(50, 150), Qt::red));
    EXPECT_TRUE(Near(img.pixelColor(150, 150), Qt::green));

    QImage small(8, 8, QImage::Format_RGB32);
    small.fill(qRgb(200, 0, 0));
    WmfBuilder tiny;
    tiny.record(wmf::kSetWindowOrg, {1000, 0});
    tiny.record(wmf::kSetWindowExt, {-968, 1000});
    // An 8 x 8 bitmap at x 850, y 50 under a y extent of -968. It is played into each of the 61 x
    // 41 target sizes from 100 x 60 to 160 x 100, inset by 2 pixels.
    tiny.raw(wmf::kStretchDib, stretchDib(small, {8, 8, 50, 850}));
    const WmfPicture pic = LoadOk(tiny.bytes());
    // Nothing is checked per size; the test passes when every play returns.
    for (int w = 100; w <= 160; ++w) {
        for (int h = 60; h <= 100; ++h) {
            QImage canvas(w, h, QImage::Format_ARGB32_Premultiplied);
            canvas.fill(Qt::white);
            QPainter painter(&canvas);
            pic.play(painter, QRectF(2, 2, w - 4, h - 4));
        }
    }
}

// Found by fuzzing: pixels that index past a short colour table made Qt's
// drawing read past the table. They show black, as the system draws them.
TEST(WmfRecords, BitmapIndexesBeyondItsColourTableDrawBlack)
{
    QByteArray dib;
    const auto put32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i)
            dib.append(char((v >> (8 * i)) & 0xFF));
    };
    // The 40-byte header begins with its own size, then a width and height of 2 pixels each.
    for (quint32 v : {40u, 2u, 2u})
        put32(v);
    dib.append('\x01').append('\0').append('\x08').append('\0'); // 1 plane, 8 bits
    for (quint32 v : {0u, 8u, 0u, 0u, 2u, 0u})
        put32(v);                                   // no compression, ..., 2 colours used
    put32(0x00FF0000);                              // red
    put32(0x0000FF00);                              // green
    // Each row of two 8-bit indexes is padded to four bytes, so the two rows take the 8 bytes
    // given as the image size above.
    dib += QByteArray::fromHex("00010000C8FF0000"); // bottom row: red, green; top row: 200, 255
    QByteArray params;
    const auto put = [&](qint16 v) { params.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    put(qint16(wmf::kSrcCopy & 0xFFFF));
    put(qint16(wmf::kSrcCopy >> 16));
    for (qint16 v : {0, 2, 2, 0, 0, 1000, 1000, 0, 0})
        put(v);
    WmfBuilder b;
    b.raw(wmf::kStretchDib, params + dib);
    // The same bitmap as a pattern brush.
    QByteArray brush;
    brush.append(char(5)).append('\0').append('\0').append('\0');
    b.raw(wmf::kDibCreatePatternBrush, brush + dib);
    // The pattern brush is the only object created, so it sits in slot 0.
    b.record(wmf::kSelectObject, {0});
    // Covers logical 0..100 each way, the top left 20 x 20 pixels, clear of all four sampled
    // points.
    b.record(wmf::kRectangle, {100, 100, 0, 0});
    const QImage img = Render(LoadOk(b.bytes()));
    // The row stored first, red then green, is the bottom row. The top row's indexes 200 and 255
    // lie past the two-entry colour table.
    EXPECT_TRUE(Near(img.pixelColor(50, 150), Qt::red));
    EXPECT_TRUE(Near(img.pixelColor(150, 150), Qt::green));
    EXPECT_TRUE(Near(img.pixelColor(50, 50), Qt::black));
    EXPECT_TRUE(Near(img.pixelColor(150, 50), Qt::black));
}

TEST(WmfRecords, TextIsDrawnAtItsAnchorInTheTextColour)
{
    WmfBuilder b;
    // Background mode 1 leaves the space around the glyphs unpainted.
    b.record(wmf::kSetBkMode, {1});
    // The words are low then high, so kBlueHigh in the high word makes the text blue.
    b.record(wmf::kSetTextColor, {0, kBlueHigh});
    b.record(wmf::kSetTextAlign, {wmf::kTaBaseline});
    // Height -300: characters 300 units high. Face name "Liberation Sans".
    QByteArray font;
    // The fifth word, 700, is the weight.
    for (qint16 v : {-300, 0, 0, 0, 700, 0, 0, 0, 0})
        font.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
    font += QByteArray("Liberation Sans").leftJustified(32, '\0');
    b.raw(wmf::kCreateFontIndirect, font);
    b.record(wmf::kSelectObject, {0});
    QByteArray text;
    // At five units a pixel, baseline y 700 is pixel 140 and x 100 is pixel 20. Characters 300
    // units high reach up to about pixel 80.
    for (qint16 v : {700, 100, 4, 0}) // y, x, count, options
        text.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
    text += "HHHH";
    b.raw(wmf::kExtTextOut, text);
    const QImage img = Render(LoadOk(b.bytes()));
    // Ink lies above the baseline (y 140 px) and right of x 20 px, nowhere else.
    int inside = 0, outside = 0;
    // Only pixels clearly in the text colour count, blue above 150 and red below 100, which leaves
    // pale antialiased fringes out. The window of y 70..141 and x from 19 leaves room around the
    // expected ink.
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.blue() > 150 && c.red() < 100) {
                (y >= 70 && y <= 141 && x >= 19) ? ++inside : ++outside;
            }
        }
    }
    EXPECT_GT(inside, 500);
    EXPECT_EQ(outside, 0);
}

TEST(WmfRecords, FileWithoutPlaceableHeaderTakesItsSizeFromTheWindow)
{
    WmfBuilder b;
    b.record(wmf::kSetWindowOrg, {0, 0});
    b.record(wmf::kSetWindowExt, {48, 192});
    b.record(wmf::kRectangle, {40, 180, 10, 10});
    // bytes(4, false) writes no placeable header, which isPlaceable reports below.
    const auto pic = LoadOk(b.bytes(4, false));
    EXPECT_FALSE(pic.isPlaceable());
    // The extent record lists y first, so the picture is 48 units high and 192 wide. That gives 2
    // inches by 0.5, at 96 units an inch.
    EXPECT_DOUBLE_EQ(pic.sizeInches().width(), 2.0);
    EXPECT_DOUBLE_EQ(pic.sizeInches().height(), 0.5);
    EXPECT_EQ(pic.bounds(), QRectF(0, 0, 192, 48));
}

TEST(WmfRecords, MetricMappingModeGivesTheUnitsAndPointsYUp)
{
    WmfBuilder b;
    b.record(wmf::kSetMapMode, {4}); // 1/100 inch, y up
    NullPen(b).record(wmf::kSelectObject, {0});
    SolidBrush(b, kRed, 0).record(wmf::kSelectObject, {1});
    // Bottom 50, right 200, top 100, left 0: x 0..200, y 50..100. With y up, this red one is the
    // upper half, and the blue one below spans y 0..50.
    b.record(wmf::kRectangle, {50, 200, 100, 0}); // y 50..100: the upper half
    SolidBrush(b, 0, kBlueHigh).record(wmf::kSelectObject, {2});
    b.record(wmf::kRectangle, {0, 200, 50, 0});
    const auto pic = LoadOk(b.bytes(4, false));
    // Two inches by one matches the span of both rectangles together, x 0..200 and y 0..100
    // hundredths of an inch.
    EXPECT_DOUBLE_EQ(pic.sizeInches().width(), 2.0);
    EXPECT_DOUBLE_EQ(pic.sizeInches().height(), 1.0);
    const QImage img = Render(pic, QSize(200, 100));
    EXPECT_TRUE(Near(img.pixelColor(100, 25), Qt::red));
    EXPECT_TRUE(Near(img.pixelColor(100, 75), Qt::blue));
}

TEST(WmfRecords, EscapesAndUnknownRecordsAreSkipped)
{
    WmfBuilder b;
    NullPen(b).record(wmf::kSelectObject, {0});
    b.record(wmf::kEscape, {15, 4, 1, 2});
    b.record(0x0777, {1, 2, 3});
    SolidBrush(b, kRed, 0).record(wmf::kSelectObject, {1});
    b.record(wmf::kRectangle, {1000, 1000, 0, 0});
    const auto pic = LoadOk(b.bytes());
    // Seven is every record written here, the skipped escape and unknown record included.
    EXPECT_EQ(pic.recordCount(), 7);
    EXPECT_TRUE(Near(Render(pic).pixelColor(100, 100), Qt::red));
}

// ---------------------------------------------------------------- hostile drawing

QByteArray Words(std::initializer_list<qint16> values)
{
    // Packs each value as a little-endian 16-bit word, as record parameters expect.
    QByteArray out;
    for (qint16 v : values)
        out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
    return out;
}

// Text in a font whose every field is out of range (height 3464, width
// 28265, escapement 1956 degrees, weight 8499).
QByteArray WildFontText()
{
    WmfBuilder b;
    b.raw(wmf::kCreateFontIndirect, Words({3464, 28265, 19560, 19560, 8499, 0, 0, 0, 0}) +
                                        QByteArray("Liberation Serif").leftJustified(32, '\0'));
    b.record(wmf::kSelectObject, {0});
    b.record(wmf::kSetTextColor, {0, 0});
    b.raw(wmf::kExtTextOut, Words({500, 100, 6, 0}) + QByteArray("Wwwwww"));
    // Eight object slots and a 1000 x 1000 bounding box. The text is six characters at x 100, y
    // 500.
    return b.bytes(8, true, QRect(0, 0, 1000, 1000));
}

TEST(WmfHostile, WildFontsDrawUnderUnequalScalesWithoutCrashing)
{
    // The glyph rasteriser crashed on such text drawn between about 50 x 34
    // and 130 x 88 pixels; every size of that range is played.
    const WmfPicture pic = LoadOk(WildFontText());
    // Widths 40 to 136 in steps of 6 at three aspects make 51 renders. Aspect 0.68 follows the
    // sizes named above: 130 x 0.68 gives 130 x 88.
    for (int w = 40; w <= 140; w += 6) {
        for (const double aspect : {0.68, 0.3, 3.0}) {
            const QSize size(w, std::max(1, int(w * aspect)));
            const QImage img = Render(pic, size);
            // Only the size is asserted; reaching this line means the render returned.
            ASSERT_EQ(img.size(), size);
        }
    }
}

TEST(WmfHostile, TextStretchedFarOneWayStillShows)
{
    // Drawn as outlines, not left out: a word squeezed to a tenth of its width.
    WmfBuilder b;
    b.record(wmf::kSetBkMode, {1});
    b.raw(wmf::kCreateFontIndirect,
          Words({-400, 0, 0, 0, 700, 0, 0, 0, 0}) + QByteArray("Liberation Sans").leftJustified(32, '\0'));
    b.record(wmf::kSelectObject, {0});
    b.record(wmf::kSetTextAlign, {wmf::kTaBaseline});
    b.raw(wmf::kExtTextOut, Words({600, 50, 4, 0}) + QByteArray("HHHH"));
    // The 1000 x 1000 box drawn into 400 x 20 pixels gives 0.4 pixel per unit across and 0.02
    // down, so the 400-unit characters come out 8 pixels high.
    const QImage img = Render(LoadOk(b.bytes(8, true, QRect(0, 0, 1000, 1000))), QSize(400, 20));
    int ink = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            ink += qGray(img.pixel(x, y)) < 128;
    // More than 40 pixels darker than mid grey shows that glyphs were drawn.
    EXPECT_GT(ink, 40);
}

// One polygon of 32,767 points scattered over the whole 16-bit plane.
QByteArray ScatteredPolygon()
{
    // The first word is the point count; 65,534 coordinate words follow.
    QByteArray params = Words({32767});
    quint32 seed = 12345;
    for (int i = 0; i < 2 * 32767; ++i) {
        // The fixed seed makes the same polygon on every run. The top 16 bits of each state, taken
        // as qint16, spread across the whole signed range.
        seed = seed * 1103515245u + 12345u;
        params += Words({qint16(seed >> 16)});
    }
    WmfBuilder b;
    // A solid pen 40 units wide, so the outline is stroked as well as the fill being drawn.
    b.record(wmf::kCreatePenIndirect, {0, 40, 0, 0, 0});
    b.record(wmf::kSelectObject, {0});
    b.record(wmf::kCreateBrushIndirect, {0, 0, 0xFF, 0}); // solid blue
    b.record(wmf::kSelectObject, {1});
    b.raw(wmf::kPolygon, params);
    // The bounding box spans the whole 16-bit plane, so points anywhere in it map into the target.
    return b.bytes(8, true, QRect(-32767, -32767, 65534, 65534));
}

TEST(WmfHostile, AHugeScatteredPolygonIsFilledAndItsOutlineBounded)
{
    // Stroked in one call it took two minutes; the outline now goes in
    // pieces with the play budget checked between them (timings:
    // BM_PlayScatteredPolygon). The fill still covers most of the target.
    const WmfPicture pic = LoadOk(ScatteredPolygon());
    const QImage img = Render(pic, QSize(130, 88));
    int white = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            white += img.pixel(x, y) == qRgb(255, 255, 255);
    // 130 x 88 is 11,440 pixels, and fewer than 5,720 of them may stay pure white.
    EXPECT_LT(white, img.width() * img.height() / 2);
}

TEST(WmfHostile, BitmapsBeyondTheCallersAllowanceAreRefused)
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::red);
    // The same layout as the other StretchDIB records: raster operation, colour use 0, source 64 x
    // 64 at 0, 0, and destination 100 x 100 at 0, 0.
    QByteArray params =
        Words({qint16(wmf::kSrcCopy & 0xFFFF), qint16(wmf::kSrcCopy >> 16), 0, 64, 64, 0, 0, 100, 100, 0, 0});
    params += test::Dib24(image);
    const QByteArray bytes = WmfBuilder().raw(wmf::kStretchDib, params).bytes();
    Error e;
    const auto whole = WmfPicture::load(bytes, &e);
    ASSERT_TRUE(whole) << e.description.toStdString();
    // 64 x 64 pixels at four bytes each is 16,384 bytes, a lower bound on what decoding holds.
    EXPECT_GE(whole->decodedBytes(), 64 * 64 * 4);
    // The third argument is a pixel allowance. At 4,095 the 4,096-pixel bitmap is refused with a
    // message naming the pixels allowed, and at exactly 4,096 it is accepted, so the bound is
    // inclusive.
    EXPECT_FALSE(WmfPicture::load(bytes, &e, 64 * 64 - 1));
    EXPECT_TRUE(e.description.contains(QLatin1String("pixels allowed"))) << e.description.toStdString();
    EXPECT_TRUE(WmfPicture::load(bytes, &e, 64 * 64));
}

// ---------------------------------------------------------------- bad files

QByteArray Inkscape()
{
    QFile f(Fixture(QStringLiteral("clip-inkscape.wmf")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray BitmapRecord(qint32 width, qint32 height, int bitsBytes)
{
    QByteArray params;
    const auto put = [&](qint16 v) { params.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    put(qint16(wmf::kSrcCopy & 0xFFFF));
    put(qint16(wmf::kSrcCopy >> 16));
    // The source is declared as 10 x 10 at 0, 0 and the destination as 100 x 100, whatever size
    // the header claims.
    for (qint16 v : {0, 10, 10, 0, 0, 100, 100, 0, 0})
        put(v);
    QImage tiny(1, 1, QImage::Format_RGB32);
    tiny.fill(Qt::red);
    // Keeps the 40-byte header of a one-pixel bitmap and overwrites its width at byte 4 and height
    // at byte 8, both little-endian 32-bit, as the standard bitmap header lays them out. Then
    // bitsBytes bytes of 0x7f follow as pixel data; 64 x 64 pixels need more than 100 bytes at any
    // depth.
    QByteArray dib = test::Dib24(tiny).left(40);
    qToLittleEndian<qint32>(width, dib.data() + 4);
    qToLittleEndian<qint32>(height, dib.data() + 8);
    params += dib + QByteArray(bitsBytes, '\x7f');
    return WmfBuilder().raw(wmf::kStretchDib, params).bytes();
}

struct BadCase {
    const char *name;
    QByteArray (*make)();
    const char *expected;
};

// Each case builds a file and names a phrase its error must contain. Cuts at 22 and 30 bytes end
// inside the headers: the 22-byte placeable header and the 18-byte standard header after it. 22 +
// 18 + 10 ends 10 bytes into the records. TooManyObjects asks for one slot more than kMaxObjects,
// TooLarge exceeds kMaxFileBytes by the fixture's own size, and NothingToDraw has neither a
// placeable header nor records.
const BadCase kBadFiles[] = {
    {"Empty", [] { return QByteArray(); }, "truncated"},
    {"Text", [] { return QByteArray("This is a plain text file, not a picture at all."); },
     "not a Windows metafile"},
    {"PlaceableHeaderOnly", [] { return Inkscape().left(22); }, "truncated"},
    {"CutInAHeader", [] { return Inkscape().left(30); }, "truncated"},
    {"CutInARecord", [] { return Inkscape().left(700); }, "truncated"},
    {"CutAtARecordBoundary", [] { return Inkscape().left(22 + 18 + 10); }, "truncated"},
    {"WrongVersion",
     [] {
         QByteArray b = Inkscape();
         // Byte 4 of the standard header begins its version word.
         b[22 + 4] = 0x55;
         return b;
     },
     "not a Windows metafile"},
    {"ZeroSizedRecord",
     [] {
         QByteArray b = Inkscape();
         // Zeroes the 32-bit size of the first record, which follows both headers.
         std::memset(b.data() + 22 + 18, 0, 4);
         return b;
     },
     "impossible size"},
    {"HugeRecord",
     [] {
         QByteArray b = Inkscape();
         // Declares a first record of 0x7FFFFFFF words, far more than the file holds.
         qToLittleEndian<quint32>(0x7FFFFFFF, b.data() + 22 + 18);
         return b;
     },
     "truncated"},
    {"PolygonLongerThanItsRecord",
     [] {
         // 3,000 points are declared, but only four words follow the count.
         return WmfBuilder().record(wmf::kPolygon, {3000, 0, 0, 10, 10}).bytes();
     },
     "damaged"},
    {"PolyPolygonCountsTooLarge",
     [] {
         // Polygons of 1 and 30,000 points are declared, yet only four words follow the counts.
         return WmfBuilder().record(wmf::kPolyPolygon, {2, 1, 30000, 0, 0, 5, 5}).bytes();
     },
     "damaged"},
    {"TextLongerThanItsRecord",
     [] {
         // 200 bytes of text are declared in a record that holds three more words.
         return WmfBuilder().record(wmf::kTextOut, {200, 0x4141, 0, 0}).bytes();
     },
     "damaged"},
    {"PenRecordTooShort",
     [] {
         // Two words, where the pen record needs the five that NullPen writes.
         return WmfBuilder().record(wmf::kCreatePenIndirect, {0, 1}).bytes();
     },
     "damaged"},
    {"TooManyObjects", [] { return WmfBuilder().bytes(WmfLimits::kMaxObjects + 1); }, "objects"},
    {"BitmapTooLarge", [] { return BitmapRecord(100000, 100000, 16); }, "larger than"},
    {"BitmapPixelsMissing", [] { return BitmapRecord(64, 64, 100); }, "past the end"},
    {"BitmapWithoutPixels", [] { return BitmapRecord(0, 10, 16); }, "no pixels"},
    {"EndlessSaves",
     [] {
         WmfBuilder b;
         // i runs from 0 to kMaxSavedStates inclusive, which is one SaveDC more than the limit.
         for (int i = 0; i <= WmfLimits::kMaxSavedStates; ++i)
             b.record(wmf::kSaveDC, {});
         return b.bytes();
     },
     "drawing states"},
    {"TooManyRecords",
     [] {
         WmfBuilder b;
         // Likewise, one record more than kMaxRecords.
         for (int i = 0; i <= WmfLimits::kMaxRecords; ++i)
             b.record(wmf::kSetBkMode, {1});
         return b.bytes();
     },
     "records"},
    {"TooLarge", [] { return Inkscape() + QByteArray(WmfLimits::kMaxFileBytes, '\0'); }, "larger than 32 MB"},
    {"NothingToDraw", [] { return WmfBuilder().bytes(8, false); }, "no size"},
};

class WmfBadFile : public ::testing::TestWithParam<BadCase> {};

TEST_P(WmfBadFile, IsRejectedWithAClearMessage)
{
    Error e;
    // make() runs here, so each case's file is built fresh.
    const auto pic = WmfPicture::load(GetParam().make(), &e);
    EXPECT_FALSE(pic.has_value());
    // Every damaged file shares one error number and message prefix; only the phrase after the
    // prefix differs per case.
    EXPECT_EQ(e.number, err::kInvalidPicture);
    EXPECT_TRUE(e.description.startsWith(QStringLiteral("Invalid picture: "))) << e.description.toStdString();
    EXPECT_TRUE(e.description.contains(QLatin1String(GetParam().expected))) << e.description.toStdString();
}

// Case names become test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, WmfBadFile, ::testing::ValuesIn(kBadFiles),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(WmfBadFile, MissingFileReportsFileNotFound)
{
    Error e;
    EXPECT_FALSE(WmfPicture::loadFile(test::TestRoot() + QStringLiteral("/none.wmf"), &e));
    // A missing file gives kFileNotFound, not the kInvalidPicture of damaged contents.
    EXPECT_EQ(e.number, err::kFileNotFound);
}

} // namespace
