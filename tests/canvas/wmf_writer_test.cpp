// The metafile writer: what it writes reads back in our own player and in an
// independent one (libwmf's wmf2svg), with the records readers rely on.
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include "canvas/renderer.h"
#include "canvas/wmf_format.h"
#include "canvas/wmf_reader.h"
#include "canvas/wmf_writer.h"
#include "test_support.h"
#include "wmf_test_support.h"

using namespace kartavel;
using namespace kartavel::canvas;

namespace {

// 1.32 and 0.894 inches at 1440 units per inch give the 1901 by 1287 device units the scene is
// drawn in; at 300 dpi they give 396 by 268 pixels.
const QSizeF kInches(1.32, 0.894);
constexpr int kUpi = 1440;
const QSize kPixels(396, 268); // 300 dpi

const QColor kCard(0xff, 0xff, 0xcc), kBlue(0x33, 0x66, 0xcc), kRed(0xcc, 0x33, 0x33),
    kPurple(0xaa, 0x00, 0xaa), kGreen(0x00, 0x88, 0x00);

// Four distinct colours, so a decoded copy can be compared pixel for pixel and each quarter
// probed.
QImage TinyImage()
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(1, 0, qRgb(0, 255, 0));
    image.setPixel(0, 1, qRgb(0, 0, 255));
    image.setPixel(1, 1, qRgb(255, 255, 0));
    return image;
}

// A card with an ellipse, a triangle, a ring (a path with a hole), a wide
// dashed line, a word and a small image; device units are 1/1440 inch.
void PaintScene(QPainter &p, bool withImage = true)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRectF(0, 0, 1901, 1287), kCard);
    p.setPen(QPen(Qt::black, 8));
    p.setBrush(kBlue);
    p.drawEllipse(QPointF(475, 640), 360, 260);
    p.setPen(QPen(QColor(0x66, 0, 0), 14));
    p.setBrush(kRed);
    p.drawPolygon(QPolygonF({QPointF(1000, 1150), QPointF(1370, 215), QPointF(1730, 1150)}));
    QPainterPath ring;
    ring.addRect(620, 60, 280, 240);
    ring.addRect(700, 120, 120, 120);
    p.setPen(Qt::NoPen);
    p.setBrush(kPurple);
    p.drawPath(ring);
    p.setPen(QPen(kGreen, 20, Qt::DashLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(
        QPolygonF({QPointF(80, 1240), QPointF(430, 1010), QPointF(780, 1240), QPointF(1120, 1010)}));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(160);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QPointF(110, 230), QStringLiteral("Clip"));
    if (withImage)
        p.drawImage(QRectF(1500, 40, 300, 200), TinyImage());
}

QByteArray WriteScene()
{
    WmfPaintDevice wmf(kInches, kUpi);
    QPainter p(&wmf);
    PaintScene(p);
    p.end();
    return wmf.data();
}

QImage DirectRendering(bool withImage = true)
{
    QImage img(kPixels, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    // Maps the 1901 by 1287 device units onto the pixel size, so this rendering lines up with the
    // metafile rendered at kPixels.
    p.scale(kPixels.width() / 1901.0, kPixels.height() / 1287.0);
    PaintScene(p, withImage);
    p.end();
    return img;
}

bool Near(QColor a, QColor b, int tolerance = 40)
{
    // Each channel may differ by up to tolerance; alpha is ignored.
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Colours at the middle of each shape, in device units of the scene.
void ExpectSceneColours(const QImage &img, const char *who, bool withImage = true)
{
    const auto at = [&](double x, double y) {
        // Scene units become pixels and a 5 by 5 square around them is averaged; in 396 by 268,
        // the ellipse centre (475, 640) lands on (98, 133).
        const QPoint c(int(x * img.width() / 1901.0), int(y * img.height() / 1287.0));
        return test::MeanColor(img, QRect(c - QPoint(2, 2), QSize(5, 5)));
    };
    EXPECT_TRUE(Near(at(475, 640), kBlue)) << who << " ellipse";
    EXPECT_TRUE(Near(at(1370, 900), kRed)) << who << " triangle";
    // (650, 90) is in the ring's band, (760, 180) in its hole, the image probes fall in its red
    // top-left and yellow bottom-right quarters, and (1850, 600) lies right of the triangle.
    EXPECT_TRUE(Near(at(650, 90), kPurple)) << who << " ring";
    EXPECT_TRUE(Near(at(760, 180), kCard)) << who << " hole in the ring";
    if (withImage) {
        EXPECT_TRUE(Near(at(1575, 90), Qt::red)) << who << " image";
        EXPECT_TRUE(Near(at(1725, 190), Qt::yellow)) << who << " image";
    }
    EXPECT_TRUE(Near(at(1850, 600), kCard)) << who << " card";
}

// Little-endian 16-bit word at a byte offset; 0 past the end.
quint16 Word(const QByteArray &b, qsizetype at)
{
    // Reads past either end give 0, so a truncated file ends the record scan instead of reading
    // out of range.
    return at >= 0 && at + 1 < b.size() ? quint16(quint8(b[at]) | (quint8(b[at + 1]) << 8)) : 0;
}

struct Rec {
    quint16 fn;
    QByteArray params;
    // The i-th parameter word, read as signed.
    qint16 s(int i) const { return qint16(Word(params, 2 * i)); }
};

std::vector<Rec> Records(const QByteArray &wmf)
{
    std::vector<Rec> out;
    // Skips the 22-byte placeable header and the 18-byte standard header, so only placeable files
    // are scanned from the right offset.
    qsizetype at = 22 + 18;
    while (at + 6 <= wmf.size()) {
        const quint32 words = Word(wmf, at) | (quint32(Word(wmf, at + 2)) << 16);
        const quint16 fn = Word(wmf, at + 4);
        // Sizes below 3 words or records running past the data end the scan; a 3-word record holds
        // no parameters and advances 6 bytes.
        if (words < 3 || at + 2 * qsizetype(words) > wmf.size())
            break;
        out.push_back({fn, wmf.mid(at + 6, 2 * qsizetype(words) - 6)});
        at += 2 * qsizetype(words);
        // Stops after the end record, which is kept as the last entry.
        if (fn == wmf::kEof)
            break;
    }
    return out;
}

TEST(WmfWriter, WritesAPlaceableFileOurReaderDrawsLikeThePainter)
{
    const QByteArray bytes = WriteScene();
    Error e;
    const auto pic = WmfPicture::load(bytes, &e);
    ASSERT_TRUE(pic) << e.description.toStdString();
    EXPECT_TRUE(pic->isPlaceable());
    // The placeable header must keep the requested units per inch and page size.
    EXPECT_EQ(pic->unitsPerInch(), kUpi);
    EXPECT_NEAR(pic->sizeInches().width(), 1.32, 0.001);
    EXPECT_NEAR(pic->sizeInches().height(), 0.894, 0.001);

    const QImage direct = DirectRendering();
    const QImage read = pic->toImage(kPixels).convertToFormat(QImage::Format_RGB32);
    test::KeepForInspection(read, QStringLiteral("writer-scene.ours.png"));
    ExpectSceneColours(read, "our reader");
    // Pixel-level comparison of our reader's output with a direct QPainter rendering at the same
    // size.
    const auto diff = test::CompareImages(direct, read);
    EXPECT_LT(diff.meanDelta, 4.0);
    EXPECT_LT(diff.differentShare, 0.02);
}

TEST(WmfWriter, IndependentReaderDrawsTheSameShapesAndColours)
{
    // Skipped rather than failed when wmf2svg is absent.
    if (test::Wmf2svgProgram().isEmpty())
        GTEST_SKIP() << "wmf2svg (libwmf-bin) is not installed";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("scene.wmf"));
    WmfPaintDevice wmf(kInches, kUpi);
    {
        QPainter p(&wmf);
        PaintScene(p);
    }
    Error e;
    ASSERT_TRUE(wmf.save(path, &e)) << e.description.toStdString();
    QString why;
    const QByteArray svg = test::Wmf2svg(path, &why);
    ASSERT_FALSE(svg.isEmpty()) << why.toStdString();

    // No wide pen asks the reader for dashes: it would draw them solid.
    const QRegularExpression dashed(
        QStringLiteral("stroke-width:([0-9.]+);[^\"]*stroke-dasharray:([^;\"]+)"));
    // Each match pairs a stroke width with a dash array in one style attribute; widths above 1.5
    // with a dash array other than none count.
    int wideDashed = 0;
    for (auto it = dashed.globalMatch(QString::fromUtf8(svg)); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(1).toDouble() > 1.5 && m.captured(2).trimmed() != QLatin1String("none"))
            ++wideDashed;
    }
    EXPECT_EQ(wideDashed, 0);

    // libwmf places embedded images wrongly (and without the xlink
    // namespace): check the bitmap it decoded, then draw the rest.
    const QRegularExpression image(QStringLiteral("<image[^>]*data:image/png;base64,([^\"]+)\"[^>]*>"));
    const auto m = image.match(QString::fromUtf8(svg));
    ASSERT_TRUE(m.hasMatch());
    const QImage decoded =
        QImage::fromData(QByteArray::fromBase64(m.captured(1).remove(QLatin1Char('\n')).toLatin1()))
            .convertToFormat(QImage::Format_RGB32);
    // The decoded bitmap must be identical to the one drawn, pixel for pixel.
    EXPECT_EQ(decoded, TinyImage());
    QByteArray rest = svg;
    // The image element is cut out of the SVG, so the rest is compared with a direct rendering
    // drawn without the image.
    rest.remove(m.capturedStart(), m.capturedLength());

    // Colours come back as the nearest named colour, so compare loosely.
    const QImage theirs = test::RasteriseSvg(rest, kPixels);
    test::KeepForInspection(theirs, QStringLiteral("writer-scene.wmf2svg.png"));
    ExpectSceneColours(theirs, "wmf2svg", false);
    const auto diff = test::CompareImages(DirectRendering(false), theirs);
    EXPECT_LT(diff.meanDelta, 16.0);      // named colours shift whole areas a little
    EXPECT_LT(diff.differentShare, 0.01); // but every shape is where it belongs
}

TEST(WmfWriter, RecordsAreTheOnesReadersExpect)
{
    const QByteArray bytes = WriteScene();
    const std::vector<Rec> recs = Records(bytes);
    ASSERT_FALSE(recs.empty());
    EXPECT_EQ(recs.back().fn, wmf::kEof);
    // Header: the window covers the page.
    const auto ext =
        std::find_if(recs.begin(), recs.end(), [](const Rec &r) { return r.fn == wmf::kSetWindowExt; });
    ASSERT_NE(ext, recs.end());
    // The window extent record stores height before width.
    EXPECT_EQ(ext->s(0), 1287);
    EXPECT_EQ(ext->s(1), 1901);

    int wideDashPens = 0, thickPens = 0, polylines = 0, texts = 0, dibs = 0, polyPolygons = 0, ellipses = 0;
    for (const Rec &r : recs) {
        switch (r.fn) {
        case wmf::kCreatePenIndirect:
            // In a pen record, word 0 is the style, whose low four bits give the dash kind, and
            // word 1 is the width; only pens wider than 1 are checked for dashes.
            if (r.s(1) > 1) {
                ++thickPens;
                if ((r.s(0) & 0x0F) != wmf::kPsSolid && (r.s(0) & 0x0F) != wmf::kPsNull)
                    ++wideDashPens;
            }
            break;
        case wmf::kPolyline: ++polylines; break;
        case wmf::kExtTextOut: {
            ++texts;
            // Word 2 is the character count, and the text itself starts at byte 8, after y, x,
            // count and options.
            EXPECT_EQ(r.s(2), 4);
            EXPECT_EQ(r.params.mid(8, 4), QByteArray("Clip"));
            break;
        }
        case wmf::kStretchDib: ++dibs; break;
        case wmf::kPolyPolygon: ++polyPolygons; break;
        case wmf::kEllipse: ++ellipses; break;
        default: break;
        }
    }
    EXPECT_GE(thickPens, 2);
    EXPECT_EQ(wideDashPens, 0);
    EXPECT_GE(polylines, 5) << "the dashed line is written dash by dash";
    EXPECT_EQ(texts, 1);
    EXPECT_EQ(dibs, 1);
    EXPECT_EQ(polyPolygons, 1) << "the ring";
    EXPECT_EQ(ellipses, 1);
    // Objects are replaced, not piled up.
    EXPECT_LE(Word(bytes, 22 + 10), 4);
}

TEST(WmfWriter, ClipRectanglesChangeAndEndWithTheObjectsStillSelected)
{
    // A 1-inch page at 1000 units per inch, so in the 100-pixel image each pixel covers 10 units.
    WmfPaintDevice wmf(QSizeF(1, 1), 1000);
    {
        QPainter p(&wmf);
        const QRectF all(0, 0, 1000, 1000);
        p.setClipRect(QRectF(0, 0, 500, 1000));
        p.fillRect(all, Qt::red);
        p.setClipRect(QRectF(500, 0, 500, 500));
        p.fillRect(all, Qt::blue);
        // The green fill and the black line come after clipping is switched off, so they must
        // reach areas the earlier clips left out.
        p.setClipping(false);
        p.fillRect(QRectF(500, 500, 500, 500), Qt::green);
        p.setPen(QPen(Qt::black, 20));
        p.drawLine(QPointF(0, 980), QPointF(1000, 980));
    }
    const auto pic = WmfPicture::load(wmf.data(), nullptr);
    ASSERT_TRUE(pic);
    const QImage img = pic->toImage(QSize(100, 100));
    EXPECT_TRUE(Near(img.pixelColor(25, 50), Qt::red));
    EXPECT_TRUE(Near(img.pixelColor(75, 25), Qt::blue));
    EXPECT_TRUE(Near(img.pixelColor(75, 75), Qt::green));
    // The 20-unit line at y 980 covers 970 to 990, which is pixel row 98.
    EXPECT_TRUE(Near(img.pixelColor(25, 98), Qt::black));
}

TEST(WmfWriter, ThinDashedPenKeepsItsDashStyle)
{
    WmfPaintDevice wmf(QSizeF(1, 1), 1000);
    {
        QPainter p(&wmf);
        p.setPen(QPen(Qt::blue, 1, Qt::DotLine));
        p.drawLine(QPointF(10, 10), QPointF(900, 900));
    }
    int dotted = 0;
    for (const Rec &r : Records(wmf.data()))
        dotted += r.fn == wmf::kCreatePenIndirect && (r.s(0) & 0x0F) == wmf::kPsDot;
    EXPECT_EQ(dotted, 1);
}

TEST(WmfWriter, TextOutsideTheWesternCodePageBecomesOutlines)
{
    WmfPaintDevice wmf(QSizeF(2, 1), 1000);
    {
        QPainter p(&wmf);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(300);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QPointF(50, 600), QStringLiteral("Ωμέγα"));
    }
    int texts = 0, shapes = 0;
    for (const Rec &r : Records(wmf.data())) {
        // No text record may appear; the glyphs must come as polygon or polypolygon records
        // instead.
        texts += r.fn == wmf::kExtTextOut;
        shapes += r.fn == wmf::kPolyPolygon || r.fn == wmf::kPolygon;
    }
    EXPECT_EQ(texts, 0);
    EXPECT_GT(shapes, 0);
    const auto pic = WmfPicture::load(wmf.data(), nullptr);
    ASSERT_TRUE(pic);
    const QImage img = pic->toImage(QSize(200, 100));
    int ink = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            ink += qGray(img.pixel(x, y)) < 128;
    EXPECT_GT(ink, 100);
}

TEST(WmfWriter, LargePagesUseFewerUnitsAndFarGeometryIsClippedNotBent)
{
    // 40 inches at 1440 per inch does not fit in 16 bits.
    WmfPaintDevice wmf(QSizeF(40, 20), kUpi);
    // The file's units per inch is lowered so 40 inches stays within the signed 16-bit maximum of
    // 32767.
    EXPECT_LT(wmf.fileUnitsPerInch(), kUpi);
    EXPECT_LE(40 * wmf.fileUnitsPerInch(), 32767);
    {
        QPainter p(&wmf);
        p.setPen(QPen(Qt::black, 200));
        // Leaves the page far to the right: rounding to 16 bits alone would
        // turn its slope of one half into one.
        p.drawLine(QPointF(0, 0), QPointF(4e6, 2e6));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::red);
        // Two corners of the triangle lie far off the page; on the page it covers the part left of
        // x 20000, where the bottom-left and top-left probes sit.
        p.drawPolygon(QPolygonF({QPointF(-1e7, 28800), QPointF(20000, 28800), QPointF(20000, -1e7)}));
    }
    const auto pic = WmfPicture::load(wmf.data(), nullptr);
    ASSERT_TRUE(pic);
    EXPECT_NEAR(pic->sizeInches().width(), 40, 0.05);
    EXPECT_NEAR(pic->sizeInches().height(), 20, 0.05);
    const QImage img = pic->toImage(QSize(400, 200));
    // Pixels are 144 units apart: (300, 150) is (43200, 21600), on the line of slope 1/2, while
    // (150, 150) is (21600, 21600), where a slope of 1 would pass.
    EXPECT_LT(qGray(img.pixel(300, 150)), 100); // on the line of slope 1/2
    EXPECT_GT(qGray(img.pixel(150, 150)), 200); // where a bent line would pass
    EXPECT_TRUE(Near(img.pixelColor(2, 190), Qt::red));
    EXPECT_TRUE(Near(img.pixelColor(100, 10), Qt::red));
    // (300, 100) is at x 43200, right of the triangle's edge at x 20000.
    EXPECT_TRUE(Near(img.pixelColor(300, 100), Qt::white));
}

TEST(WmfWriter, SaveWritesTheDataOrReportsWhyNot)
{
    QTemporaryDir dir;
    WmfPaintDevice wmf(QSizeF(1, 1), 1000);
    {
        QPainter p(&wmf);
        p.fillRect(QRectF(100, 100, 500, 500), Qt::green);
    }
    const QString path = dir.filePath(QStringLiteral("ok.wmf"));
    Error e;
    ASSERT_TRUE(wmf.save(path, &e)) << e.description.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The saved file must match data() byte for byte.
    EXPECT_EQ(f.readAll(), wmf.data());

    const QString bad = dir.filePath(QStringLiteral("missing/folder/x.wmf"));
    // Saving into a folder that does not exist must fail, set an error number and leave no file
    // behind.
    EXPECT_FALSE(wmf.save(bad, &e));
    EXPECT_NE(e.number, 0);
    EXPECT_FALSE(QFile::exists(bad));
}

} // namespace

// A filled area is one polypolygon (its lake a hole by the even-odd rule); a
// patterned one the nearest hatched brush on white.
// A pattern is written as its lines inside the area, never as a hatched
// brush: LibreOffice fills hatched brushes solid, libwmf has no dots.
TEST(WmfWriter, AreasArePolypolygonsAndPatternsTheirLines)
{
    Picture p;
    p.setSize(QSizeF(1440, 720));
    Style plain;
    plain.filled = true;
    // This value is expected back as red D0, green 50, blue 30 in the rendering checked below.
    plain.fillColor = 0x3050D0;
    const QVector<QPointF> outer{QPointF(100, 100), QPointF(600, 100), QPointF(600, 600), QPointF(100, 600)};
    const QVector<QPointF> lake{QPointF(250, 250), QPointF(450, 250), QPointF(450, 450), QPointF(250, 450)};
    // Two rings in one area: the inner one is the lake.
    p.addArea(kNoHandle, {outer, lake}, plain);
    Style hatched = plain;
    hatched.fillPattern = quint8(FillPattern::DiagonalHatch);
    QVector<QPointF> east = outer;
    for (QPointF &q : east)
        q += QPointF(700, 0);
    p.addArea(kNoHandle, {east}, hatched);
    p.addArea(kNoHandle, {lake}); // unfilled: nothing written
    WmfPaintDevice wmf(QSizeF(1, 0.5), 1440);
    {
        QPainter painter(&wmf);
        RenderPicture(painter, p, QRectF(0, 0, 1440, 720), QRectF(0, 0, 1440, 720));
    }
    int polyPolygons = 0, twoRings = 0, hatchedBrushes = 0, lines = 0;
    for (const Rec &r : Records(wmf.data())) {
        if (r.fn == wmf::kPolyPolygon) {
            ++polyPolygons;
            // The first parameter of a polypolygon is its ring count.
            twoRings += r.s(0) == 2;
        }
        // LOGBRUSH: style, colour (two words), hatch.
        if (r.fn == wmf::kCreateBrushIndirect && r.s(0) == wmf::kBsHatched)
            ++hatchedBrushes;
        lines += r.fn == wmf::kPolyline;
    }
    // Only the plain area becomes a polypolygon, with both rings; the hatched one must not use a
    // hatched brush, and the unfilled one adds nothing.
    EXPECT_EQ(polyPolygons, 1);
    EXPECT_EQ(twoRings, 1);
    EXPECT_EQ(hatchedBrushes, 0);
    // Diagonals 1.8 mm apart across a square of 8.8 mm (500 twips): about seven.
    EXPECT_GE(lines, 5);
    const auto pic = WmfPicture::load(wmf.data(), nullptr);
    ASSERT_TRUE(pic);
    const QImage img = pic->toImage(QSize(288, 144));
    // At 0.2 pixels per unit, (40, 40) is unit (200, 200), inside the outer square but outside the
    // lake, and (70, 70) is (350, 350), inside the lake.
    EXPECT_EQ(QColor(img.pixel(40, 40)), QColor(0xD0, 0x50, 0x30)); // the country
    EXPECT_EQ(QColor(img.pixel(70, 70)), QColor(Qt::white));        // its lake
    // The hatched one: some of its colour, mostly white.
    int ink = 0;
    // The 80 by 80 window covers units 850 to 1250 across and 150 to 550 down, inside the hatched
    // square; more than 200 of its pixels and fewer than half may be non-white.
    for (int y = 30; y < 110; ++y)
        for (int x = 170; x < 250; ++x)
            ink += QColor(img.pixel(x, y)) != QColor(Qt::white);
    EXPECT_GT(ink, 200);
    EXPECT_LT(ink, 80 * 80 / 2);
}
