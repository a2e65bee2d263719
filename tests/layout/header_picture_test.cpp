/*
 * Tests how the header picture is fitted to its box, loaded from files of each format, refused
 * when broken or oversized, and placed on new, saved and turned worksheets. Loader and fit tests
 * call LoadPagePicture, DecodePagePicture and FitPictureToBox directly, while the worksheet tests
 * go through the fixture. Those tests set settings with put() before newWorksheet() builds the
 * page, so the order matters. Loops that build more than one worksheet clear the settings with
 * raw().clear() and end each case with ResetWorksheetGlobals(). Messages shown to the user collect
 * in boxes, which tests check to be empty or to hold the expected text.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>
#include <QImage>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "canvas/wmf_writer.h"
#include "layout/header_picture.h"
#include "util/error.h"
#include "worksheet_fixture.h"

using namespace kartavel;
using namespace kartavel::test;

TEST(FitPictureToBox, LargestPictureOfTheSameShapeCentred)
{
    // One case per source size: fitW and fitH are the expected fitted size, left and top the
    // expected offset inside the box.
    struct Case {
        double w, h;
        float fitW, fitH, left, top;
    };
    // The box is 1905 × 1290 and the scale is the smaller of the two ratios. 100 × 100 scales by
    // 12.9 to 1290 × 1290, centred at (1905 − 1290) / 2 = 307.5. 3000 × 500 scales by 0.635 to
    // 1905 × 317.5, top (1290 − 317.5) / 2 = 486.25. 1901 × 1287 takes the width ratio, so the
    // height becomes 1289.708 and the top about 0.146.
    const Case cases[] = {
        {100, 100, 1290, 1290, 307.5f, 0},
        {3000, 500, 1905, 317.5f, 0, 486.25f},
        {1000, 2000, 645, 1290, 630, 0},
        {1905, 1290, 1905, 1290, 0, 0},
        {1901, 1287, 1905, 1289.7081f, 0, 0.14595f},
        {4000, 100, 1905, 47.625f, 0, 621.1875f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        // Only the picture's size is passed, with the box width and height; the result gives the
        // fitted size and the centring offset.
        const FittedPicture f = FitPictureToBox(QSizeF(c.w, c.h), 1905, 1290);
        EXPECT_NEAR(f.width, c.fitW, 1e-3);
        EXPECT_NEAR(f.height, c.fitH, 1e-3);
        EXPECT_NEAR(f.left, c.left, 1e-3);
        EXPECT_NEAR(f.top, c.top, 1e-3);
    }
}

TEST(FitPictureToBox, PictureWithoutSizeIsInvalid)
{
    // A zero side gives no usable ratio, so fitting throws instead of returning a degenerate size.
    EXPECT_THROW(FitPictureToBox(QSizeF(0, 50), 1905, 1290), KartavelError);
}

namespace {
// A 1 × 1 GIF: Qt reads GIFs but does not write them.
const QByteArray kTinyGif =
    QByteArray::fromHex("47494638396101000100800000000000ffffff21f90401000000002c000000000100"
                        "01000002024401003b");

// Each test gets a fresh temporary directory for the files it writes, removed when the fixture is
// destroyed.
class HeaderPictureTest : public WorksheetFixture {
protected:
    // Saves the image in the named format and returns its path; a failed save fails the test but
    // still returns the path.
    QString write(const QString &name, const QImage &image, const char *format)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path, format));
        return path;
    }
    // Writes raw bytes unchanged, for files no image writer would produce.
    QString writeBytes(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // A metafile of the given size in inches: a filled circle.
    QString writeMetafile(const QString &name, QSizeF inches)
    {
        // The ellipse is drawn in a rectangle of inches × 1440 units, so it fills the whole device
        // as sized by these arguments.
        canvas::WmfPaintDevice device(inches, 1440);
        {
            QPainter p(&device);
            p.setBrush(Qt::green);
            p.drawEllipse(QRectF(0, 0, inches.width() * 1440, inches.height() * 1440));
        }
        const QString path = dir.filePath(name);
        Error error;
        EXPECT_TRUE(device.save(path, &error)) << error.description.toStdString();
        return path;
    }
    static QImage image(int w, int h)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::blue);
        return img;
    }
    // Lives as long as the fixture, so every path handed out stays valid for the whole test.
    QTemporaryDir dir;
};
} // namespace

// Bitmaps take their pixel size at 96 dots per inch: 15 twips a pixel.
TEST_F(HeaderPictureTest, BitmapFormatsDecodeAtTheirNaturalSize)
{
    struct Case {
        QString path;
        QSizeF natural;
    };
    // Pixel sizes times 15 give the expected sizes, for example 40 × 20 becomes 600 × 300. The
    // metafile expects 1901 × 1287, which is 1.32 × 1440 = 1900.8 and 0.894 × 1440 = 1287.36 taken
    // to whole units.
    const Case cases[] = {
        {write(QStringLiteral("a.bmp"), image(40, 20), "BMP"), {600, 300}},
        {write(QStringLiteral("b.jpg"), image(30, 60), "JPEG"), {450, 900}},
        {write(QStringLiteral("c.png"), image(10, 10), "PNG"), {150, 150}},
        {writeBytes(QStringLiteral("d.gif"), kTinyGif), {15, 15}},
        {writeMetafile(QStringLiteral("e.wmf"), QSizeF(1.32, 0.894)), {1901, 1287}},
        // A metafile is known by its signature whatever the file is called.
        {writeMetafile(QStringLiteral("f.img"), QSizeF(1, 0.5)), {1440, 720}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const auto picture = LoadPagePicture(c.path);
        // ASSERT stops this test at the first load that fails, since the pointer is used right
        // after.
        ASSERT_TRUE(picture);
        EXPECT_NEAR(picture->naturalSize().width(), c.natural.width(), 0.01);
        EXPECT_NEAR(picture->naturalSize().height(), c.natural.height(), 0.01);
    }
}

TEST_F(HeaderPictureTest, BadPictureFilesRaiseClearErrors)
{
    struct Case {
        QString path;
        qint32 number;
    };
    // Starts from a real 2 × 2 bitmap so that only the header's claimed size is wrong.
    QByteArray hugeBmp;
    {
        QFile f(write(QStringLiteral("ok.bmp"), image(2, 2), "BMP"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        hugeBmp = f.readAll();
    }
    // Claim 60000 × 60000 pixels in the header.
    const qint32 side = 60000;
    // Offsets 18 and 22 are where a bitmap info header keeps its width and height.
    memcpy(hugeBmp.data() + 18, &side, 4);
    memcpy(hugeBmp.data() + 22, &side, 4);
    // Only the missing file reports kFileNotFound. A picture with no readable content, a cut GIF,
    // an oversized bitmap and a .wmf file holding a few bytes followed by text all report
    // kInvalidPicture.
    const Case cases[] = {
        {dir.filePath(QStringLiteral("missing.bmp")), err::kFileNotFound},
        {writeBytes(QStringLiteral("text.jpg"), "this is not a picture"), err::kInvalidPicture},
        {writeBytes(QStringLiteral("cut.gif"), kTinyGif.left(12)), err::kInvalidPicture},
        {writeBytes(QStringLiteral("huge.bmp"), hugeBmp), err::kInvalidPicture},
        {writeBytes(QStringLiteral("clip.wmf"), "\xd7\xcd\xc6\x9a then nothing useful"),
         err::kInvalidPicture},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // A loader that returns normally fails the case; only a KartavelError with the expected
        // number passes.
        try {
            LoadPagePicture(c.path);
            ADD_FAILURE() << "no error";
        } catch (const KartavelError &e) {
            EXPECT_EQ(e.error().number, c.number);
        }
    }
}

TEST_F(HeaderPictureTest, PictureShownOnItsSideWithTheRiddleNarrowed)
{
    struct Case {
        const char *left;
        quint8 orientation;
        double boxLeft;
    };
    // 100 × 50 pixels is 1500 × 750. It scales by 1.27 to 1905 × 952.5 and sits (1290 − 952.5) / 2
    // = 168.75 from the box top.
    const QString path = write(QStringLiteral("globe.png"), image(100, 50), "PNG");
    // On the right the box ends at the page's right edge: 5580 − 1905 = 3675 in portrait, 7380 −
    // 1905 = 5475 in landscape. On the left it starts at 540 in both orientations.
    for (const Case &c : {Case{"0", kPortrait, 3675}, Case{"1", kPortrait, 540}, Case{"0", kLandscape, 5475},
                          Case{"1", kLandscape, 540}}) {
        SCOPED_TRACE(testing::Message() << c.left << int(c.orientation));
        raw().clear();
        put(key::kPicture, QStringLiteral("PictureVisible"), QStringLiteral("1"));
        put(key::kPicture, QStringLiteral("PictureLeft"), QString::fromLatin1(c.left));
        put(key::kPicture, QStringLiteral("PicturePath"), path);
        Worksheet &ws = newWorksheet();
        if (c.orientation == kLandscape)
            ChangeOrientation(ws, kLandscape);
        EXPECT_TRUE(ws.picImageContainer.visible);
        EXPECT_TRUE(ws.mblnPictureVisible);
        EXPECT_EQ(ws.mstrPicturePath, path);
        EXPECT_DOUBLE_EQ(ws.picImageContainer.top, 420);
        EXPECT_DOUBLE_EQ(ws.picImageContainer.left, c.boxLeft);
        EXPECT_DOUBLE_EQ(ws.imgPicture.width, 1905);
        EXPECT_DOUBLE_EQ(ws.imgPicture.height, 952.5);
        EXPECT_DOUBLE_EQ(ws.imgPicture.top, 168.75);
        EXPECT_EQ(ws.imgPicture.picture->naturalSize(), QSizeF(1500, 750));
        ResetWorksheetGlobals();
    }
    // Checked after all four cases, so no case may have shown a message.
    EXPECT_TRUE(boxes.empty());
}

TEST_F(HeaderPictureTest, PictureStepGivesTheWrapFieldsTheirWidth)
{
    Worksheet &ws = newWorksheet();
    // The picture step is called again by hand after the defaults change, so only the text field
    // widths are tested, not a newly built worksheet.
    WorksheetDefaults().PictureVisible = true;
    SetupWorksheetPicture(ws, QString());
    EXPECT_DOUBLE_EQ(ws.lblHeaderTextFields[5].width(), 3000);
    EXPECT_DOUBLE_EQ(ws.lblHeaderTextFields[6].width(), 3000);
    WorksheetDefaults().PictureVisible = false;
    SetupWorksheetPicture(ws, QString());
    EXPECT_FALSE(ws.picImageContainer.visible);
    EXPECT_DOUBLE_EQ(ws.lblHeaderTextFields[5].width(), 5400);
}

// A deleted picture: one message, the built-in picture stays, the path is
// kept so that a later save still stores it.
TEST_F(HeaderPictureTest, MissingPictureFileOnANewWorksheet)
{
    const QString path = dir.filePath(QStringLiteral("deleted.bmp"));
    put(key::kPicture, QStringLiteral("PicturePath"), path);
    put(key::kPicture, QStringLiteral("PictureVisible"), QStringLiteral("1"));
    Worksheet &ws = newWorksheet();
    // The missing file gives exactly one OK-only message, not one per set-up step.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("The previously saved picture file could not be found."));
    EXPECT_EQ(boxes[0].style, box::kOkOnly);
    EXPECT_EQ(ws.mstrPicturePath, path);
    // Pointer equality: the worksheet holds the shared built-in picture, not a copy loaded anew.
    EXPECT_EQ(ws.imgPicture.picture, BuiltInHeaderPicture());
    EXPECT_TRUE(ws.picImageContainer.visible);
}

TEST_F(HeaderPictureTest, SavedWorksheetKeepsItsSideAndShowsNoMessage)
{
    Worksheet &ws = newWorksheet();
    // With the opening flag set, a missing file shows no message. The saved left position is kept
    // while the top is reset to 420.
    gblnOpeningWorksheet() = true;
    ws.mblnPictureVisible = true;
    ws.picImageContainer.left = 3675;
    ws.picImageContainer.top = 900;
    SetupPictureForSavedWorksheet(ws, dir.filePath(QStringLiteral("gone.jpg")));
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(ws.picImageContainer.visible);
    EXPECT_DOUBLE_EQ(ws.picImageContainer.left, 3675);
    EXPECT_DOUBLE_EQ(ws.picImageContainer.top, 420);
    EXPECT_DOUBLE_EQ(ws.lblHeaderTextFields[5].width(), 3000);

    // 10 × 40 pixels is 150 × 600. The height ratio 1290 / 600 = 2.15 is smaller, giving width
    // 322.5 and left (1905 − 322.5) / 2 = 791.25. The picture is fitted even though it stays
    // hidden.
    const QString path = write(QStringLiteral("tall.bmp"), image(10, 40), "BMP");
    ws.mblnPictureVisible = false;
    SetupPictureForSavedWorksheet(ws, path);
    EXPECT_FALSE(ws.picImageContainer.visible);
    EXPECT_DOUBLE_EQ(ws.imgPicture.width, 322.5);
    EXPECT_DOUBLE_EQ(ws.imgPicture.left, 791.25);
    EXPECT_DOUBLE_EQ(ws.lblHeaderTextFields[6].width(), 5400);
}

// A file that is not a picture is reported; the worksheet goes on with the
// picture it had.
TEST_F(HeaderPictureTest, CorruptPictureIsReportedAndSetupGoesOn)
{
    // Starts with the bitmap marker, so the failure comes from decoding rather than from choosing
    // a format.
    const QString path = writeBytes(QStringLiteral("bad.bmp"), "BM this is not really a bitmap");
    put(key::kPicture, QStringLiteral("PicturePath"), path);
    put(key::kPicture, QStringLiteral("PictureVisible"), QStringLiteral("1"));
    Worksheet &ws = newWorksheet();
    ASSERT_TRUE(anyReport());
    // The report names the set-up step and the error number. The map top of 1770 shows the page
    // still laid out as with a picture.
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("SetupWorksheetPicture")));
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("Error: 481")));
    EXPECT_TRUE(ws.picImageContainer.visible);
    EXPECT_EQ(ws.mlngPageTop, 1770);
}

// The built-in clip art is a metafile of 1.32 × 0.894 inches; a new worksheet
// shows it until a file is loaded.
TEST_F(HeaderPictureTest, BuiltInPictureIsTheDefault)
{
    const auto builtIn = BuiltInHeaderPicture();
    ASSERT_TRUE(builtIn);
    EXPECT_TRUE(builtIn->isVector());
    EXPECT_NEAR(builtIn->naturalSize().width(), kBuiltInPictureWidth, 1);
    EXPECT_NEAR(builtIn->naturalSize().height(), kBuiltInPictureHeight, 1);
    put(key::kPicture, QStringLiteral("PictureVisible"), QStringLiteral("1"));
    Worksheet &ws = newWorksheet();
    // The same shared pointer as BuiltInHeaderPicture() returns; its width is about 1905 because
    // it is fitted to the box.
    EXPECT_EQ(ws.imgPicture.picture, builtIn);
    EXPECT_NEAR(ws.imgPicture.width, 1905, 1);
    EXPECT_TRUE(ws.mstrPicturePath.isEmpty());
}

// Turning the page keeps the worksheet's own picture, whatever the presets
// for new worksheets say meanwhile (they used to show, hide or move it).
TEST_F(HeaderPictureTest, OrientationChangeKeepsTheWorksheetsOwnPicture)
{
    {
        // The defaults changed after creation must not show the picture when the page is turned;
        // without it the landscape wrap fields take the full 6840.
        Worksheet &ws = newWorksheet(); // picture hidden
        WorksheetDefaults().PictureVisible = true;
        ChangeOrientation(ws, kLandscape);
        EXPECT_FALSE(ws.picImageContainer.visible);
        EXPECT_FALSE(ws.mblnPictureVisible);
        EXPECT_DOUBLE_EQ(ws.lblHeaderTextFields[5].width(), 6840);
        ResetWorksheetGlobals();
    }
    put(key::kPicture, QStringLiteral("PictureVisible"), QStringLiteral("1"));
    put(key::kPicture, QStringLiteral("PictureLeft"), QStringLiteral("1"));
    Worksheet &ws = newWorksheet(); // picture shown on the left
    // Clearing both defaults after creation must leave the picture shown on the left in both
    // orientations, with header text at 2500 and the map at 1770.
    WorksheetDefaults().PictureVisible = false;
    WorksheetDefaults().PictureLeft = false;
    for (quint8 o : {kLandscape, kPortrait}) {
        SCOPED_TRACE(int(o));
        ChangeOrientation(ws, o);
        EXPECT_TRUE(ws.picImageContainer.visible);
        EXPECT_DOUBLE_EQ(ws.picImageContainer.left, 540);
        EXPECT_DOUBLE_EQ(ws.lblHeaderTextFields[0].left, 2500);
        EXPECT_EQ(ws.mlngPageTop, 1770);
        EXPECT_DOUBLE_EQ(ws.mdMap.Top(), 1770);
    }
}

namespace {

// Paints the picture over the whole of a white canvas of the given pixel size, for counting
// colours afterwards.
QImage PaintedAt(const PagePicture &picture, int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    picture.paint(p, QRectF(0, 0, w, h));
    return image;
}

// Counts only exact matches, so antialiased edge pixels in blended colours are left out.
int CountColor(const QImage &image, QRgb color)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == color;
    return n;
}

// Wraps the body in a 40 × 20 root that declares the xlink namespace, so both href forms parse.
QByteArray Svg(const QByteArray &body)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
           "width=\"40\" height=\"20\">" +
           body + "</svg>";
}

} // namespace

// SVG clip art nobody on the project drew: an <image> pointing at a FIFO
// hung the program (the renderer opened the file), a 60 MB drawing took
// 790 MB and one with a million characters of text 25 s.
TEST(SvgPicture, NothingOutsideTheDrawingIsReadAndHugeDrawingsAreRefused)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("blue.png"));
    {
        QImage blue(4, 4, QImage::Format_RGB32);
        blue.fill(Qt::blue);
        ASSERT_TRUE(blue.save(png));
    }
    const QString fifo = dir.filePath(QStringLiteral("fifo.png"));
    // Opening a FIFO for reading blocks until a writer appears and none ever does, so any attempt
    // to read it would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The red square fills the left half (400 pixels) and the image the right half. The 300
    // threshold in the checks leaves room for edge pixels.
    const QByteArray red = "<rect x=\"0\" y=\"0\" width=\"20\" height=\"20\" fill=\"#ff0000\"/>";
    const QByteArray image = "<image x=\"20\" y=\"0\" width=\"20\" height=\"20\" ";
    QByteArray dataUri;
    {
        QFile f(png);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        dataUri = "data:image/png;base64," + f.readAll().toBase64();
    }
    struct Case {
        const char *what;
        QByteArray svg;
        bool blue; // the embedded picture is drawn
    };
    // Only the embedded data URI may be drawn; a plain path, a file URL and a FIFO must all be
    // left blank while the red square still draws.
    const Case cases[] = {
        {"a file by path", Svg(red + image + "xlink:href=\"" + QFile::encodeName(png) + "\"/>"), false},
        {"a file URL", Svg(red + image + "href=\"file://" + QFile::encodeName(png) + "\"/>"), false},
        {"a FIFO", Svg(red + image + "xlink:href=\"" + QFile::encodeName(fifo) + "\"/>"), false},
        {"embedded data", Svg(red + image + "xlink:href=\"" + dataUri + "\"/>"), true},
    };
    for (const Case &c : cases) {
        const auto picture = DecodePagePicture(c.svg, QStringLiteral("clip.svg"));
        ASSERT_TRUE(picture) << c.what;
        const QImage drawn = PaintedAt(*picture, 40, 20);
        EXPECT_GT(CountColor(drawn, qRgb(255, 0, 0)), 300) << c.what;
        EXPECT_EQ(CountColor(drawn, qRgb(0, 0, 255)) > 300, c.blue) << c.what;
    }

    struct Refused {
        const char *what;
        QByteArray svg;
        const char *why;
    };
    // Each drawing must be refused with kInvalidPicture and a description naming the reason,
    // whether it is too large, has too much text or has too many shapes.
    const Refused refused[] = {
        {"5 MB", Svg(red + QByteArray(5 * 1024 * 1024, ' ')), "too large"},
        {"60,000 characters of text", Svg("<text x=\"0\" y=\"10\">" + QByteArray(60000, 'W') + "</text>"),
         "too much text"},
        {"150,000 shapes", Svg(QByteArray("<g/>").repeated(150000)), "too many shapes"},
    };
    for (const Refused &r : refused) {
        try {
            DecodePagePicture(r.svg, QStringLiteral("clip.svg"));
            ADD_FAILURE() << r.what << " was taken";
        } catch (const KartavelError &e) {
            EXPECT_EQ(e.error().number, err::kInvalidPicture) << r.what;
            EXPECT_TRUE(e.error().description.contains(QLatin1String(r.why)))
                << r.what << ": " << e.error().description.toStdString();
        }
    }
}
