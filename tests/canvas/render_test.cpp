// Rendering onto real images, PDF and SVG: what is drawn, where, how thick,
// and that levels of detail and culling do not change the picture.
#include <gtest/gtest.h>

#include "canvas/canvas.h"
#include "canvas/renderer.h"
#include "test_support.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QSvgGenerator>
#include <QTemporaryDir>

#include <cmath>

using namespace kartavel::canvas;
using kartavel::test::PeakMemoryKb;
using kartavel::test::ResetPeakMemory;

namespace {

QImage Blank(int w, int h, double dpi = 96)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    img.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    img.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    return img;
}

QImage Render(const Picture &p, QSize size, const QRectF &clip, Handle only = kNoHandle, double dpi = 96)
{
    QImage img = Blank(size.width(), size.height(), dpi);
    QPainter painter(&img);
    RenderPicture(painter, p, clip, QRectF(QPointF(0, 0), QSizeF(size)), only);
    return img;
}

int Ink(const QImage &img, const QRect &area, QRgb colour = 0, bool anyColour = true)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb c = img.pixel(x, y) & 0xFFFFFF;
            if (anyColour
                    ? c != 0xFFFFFF
                    : qRed(c) == qRed(colour) && qGreen(c) == qGreen(colour) && qBlue(c) == qBlue(colour))
                ++n;
        }
    return n;
}

// Rows of ink a horizontal line leaves in one column.
int Thickness(const QImage &img, int x)
{
    int rows = 0;
    for (int y = 0; y < img.height(); ++y)
        if (qGray(img.pixel(x, y)) < 160)
            ++rows;
    return rows;
}

} // namespace

TEST(Render, ShapesFillAndStayInPlace)
{
    Picture p;
    p.setSize(QSizeF(1000, 1000));
    Style red;
    red.lineColor = 0x0000FF;
    red.fillColor = 0x0000FF;
    red.filled = true;
    p.addRectangle(kNoHandle, QRectF(100, 100, 300, 300), red);
    Style blue;
    blue.lineColor = 0xFF0000;
    p.addEllipse(kNoHandle, QRectF(500, 500, 400, 400), blue); // outline only
    const QImage img = Render(p, QSize(100, 100), QRectF(0, 0, 1000, 1000));
    EXPECT_EQ(img.pixel(25, 25) & 0xFFFFFF, 0xFF0000u); // red inside the rectangle
    EXPECT_EQ(img.pixel(5, 5) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(img.pixel(70, 70) & 0xFFFFFF, 0xFFFFFFu); // the ellipse is not filled
    EXPECT_GT(Ink(img, QRect(88, 65, 3, 10)), 0);       // but its right edge is drawn
}

TEST(Render, HiddenLayersAndExportOfOneLayerIntoATarget)
{
    Picture p;
    p.setSize(QSizeF(1000, 1000));
    const Handle reds = p.addLayer(QStringLiteral("Rivers"));
    const Handle blues = p.addLayer(QStringLiteral("Coastlines"));
    Style red, blue;
    red.lineColor = 0x0000FF;
    red.lineWidth = 1;
    blue.lineColor = 0xFF0000;
    blue.lineWidth = 1;
    for (int i = 0; i < 10; ++i) {
        p.addLine(reds, QPointF(0, 50 + i * 100), QPointF(1000, 50 + i * 100), red);
        p.addLine(blues, QPointF(50 + i * 100, 0), QPointF(50 + i * 100, 1000), blue);
    }
    Canvas canvas;
    canvas.setPicture(p);

    // Only the blue layer, only the picture's right half, into (100,50)-(200,250) of a bigger image.
    QImage img = Blank(300, 300);
    {
        QPainter painter(&img);
        canvas.setCurrent(blues);
        canvas.setClipLeft(500);
        canvas.setClipTop(0);
        canvas.setClipWidth(500);
        canvas.setClipHeight(1000);
        canvas.setExportLeft(100);
        canvas.setExportTop(50);
        canvas.setExportWidth(100);
        canvas.setExportHeight(200);
        canvas.ExportDC(painter);
    }
    EXPECT_EQ(Ink(img, img.rect(), qRgb(255, 0, 0), false), 0) << "the red layer was drawn";
    EXPECT_GT(Ink(img, QRect(100, 50, 100, 200), qRgb(0, 0, 255), false), 5 * 150);
    EXPECT_EQ(Ink(img, QRect(0, 0, 100, 300)) + Ink(img, QRect(201, 0, 99, 300)) +
                  Ink(img, QRect(0, 0, 300, 49)) + Ink(img, QRect(0, 251, 300, 49)),
              0)
        << "ink outside the target";
    // Five blue lines of the right half, 20 px apart: x = 110, 130, ... 190.
    EXPECT_LT(qGray(img.pixel(110, 150)), 200);
    EXPECT_EQ(img.pixel(120, 150) & 0xFFFFFF, 0xFFFFFFu);

    // A hidden layer draws nothing, whole or alone.
    canvas.setCurrent(reds);
    canvas.setObjVisible(false);
    const QImage all = Render(canvas.picture(), QSize(100, 100), QRectF(0, 0, 1000, 1000));
    EXPECT_EQ(Ink(all, all.rect(), qRgb(255, 0, 0), false), 0);
    EXPECT_GT(Ink(all, all.rect(), qRgb(0, 0, 255), false), 0);
    EXPECT_EQ(
        Ink(Render(canvas.picture(), QSize(100, 100), QRectF(0, 0, 1000, 1000), reds), QRect(0, 0, 100, 100)),
        0);
}

TEST(Render, LineWidthsAreMillimetresOnTheDevice)
{
    struct Case {
        double width;
        double dpi;
        int minRows, maxRows;
    };
    const Case cases[] = {
        {0, 96, 1, 2},    {0.3, 96, 1, 2},      {1.425, 96, 5, 7}, {0, 300, 1, 2},
        {0.3, 300, 3, 5}, {1.425, 300, 16, 18}, {0.75, 96, 2, 4},  {0.75, 600, 17, 19},
    };
    for (const Case &c : cases) {
        Picture p;
        p.setSize(QSizeF(1000, 1000));
        Style s;
        s.lineWidth = c.width;
        p.addLine(kNoHandle, QPointF(0, 500.5), QPointF(1000, 500.5), s);
        // The same picture area at any zoom: widths do not follow the zoom.
        for (int size : {100, 400}) {
            const QImage img = Render(p, QSize(size, size), QRectF(0, 0, 1000, 1000), kNoHandle, c.dpi);
            const int rows = Thickness(img, size / 2);
            EXPECT_GE(rows, c.minRows) << c.width << " mm at " << c.dpi << " dpi, " << size;
            EXPECT_LE(rows, c.maxRows) << c.width << " mm at " << c.dpi << " dpi, " << size;
        }
    }
}

TEST(Render, DashedLinesHaveGaps)
{
    Picture p;
    p.setSize(QSizeF(1000, 100));
    for (int style = 0; style <= 4; ++style) {
        Style s;
        s.lineStyle = style;
        p.addPolyline(kNoHandle, {QPointF(0, 10 + style * 20), QPointF(1000, 10 + style * 20)}, s);
    }
    const QImage img = Render(p, QSize(400, 40), QRectF(0, 0, 1000, 100));
    const int solid = Ink(img, QRect(0, 2, 400, 4));
    EXPECT_GT(solid, 380);
    for (int style = 1; style <= 4; ++style) {
        const int ink = Ink(img, QRect(0, 2 + style * 8, 400, 4));
        EXPECT_GT(ink, 60) << style;
        EXPECT_LT(ink, solid * 9 / 10) << style;
    }
}

TEST(Render, LevelsOfDetailLookLikeTheFullLine)
{
    // A coastline-like wiggle of many vertices, drawn small.
    QVector<QPointF> wiggle;
    for (int i = 0; i < 20000; ++i)
        wiggle.push_back(QPointF(i * 0.5, 2000 + 800 * std::sin(i * 0.002) + 40 * std::sin(i * 0.05)));
    Picture coarse;
    coarse.setSize(QSizeF(10000, 4000));
    const Handle h = coarse.addPolyline(kNoHandle, wiggle);
    ASSERT_FALSE(coarse.at(h).levels.isEmpty());
    Picture full = coarse;
    full.findForEdit(h)->levels.clear();
    const QImage a = Render(coarse, QSize(500, 200), QRectF(0, 0, 10000, 4000));
    const QImage b = Render(full, QSize(500, 200), QRectF(0, 0, 10000, 4000));
    // Antialiased ink differs in shade where the full line overlaps itself;
    // the shape must not: no inked pixel of one lies further than a pixel
    // from ink of the other.
    const auto inked = [](const QImage &img, int x, int y) {
        return x >= 0 && y >= 0 && x < img.width() && y < img.height() && qGray(img.pixel(x, y)) < 230;
    };
    const auto near = [&](const QImage &img, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (inked(img, x + dx, y + dy))
                    return true;
        return false;
    };
    int differ = 0, ink = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 500; ++x) {
            ink += inked(b, x, y);
            differ += (inked(a, x, y) && !near(b, x, y)) || (inked(b, x, y) && !near(a, x, y));
        }
    EXPECT_GT(ink, 500);
    EXPECT_LT(differ, ink / 50) << differ << " of " << ink;
}

TEST(Render, TextsAndPictures)
{
    Picture p;
    p.setSize(QSizeF(2000, 1000));
    const Handle t = p.addText(kNoHandle, QRectF(100, 100, 50, 50), QStringLiteral("Lima"),
                               QStringLiteral("Liberation Sans"), 20, 0x0000FF);
    p.findForEdit(t)->backStyle = 1;
    p.findForEdit(t)->fillColor = 0x00FFFF; // yellow box behind
    QImage tile(8, 8, QImage::Format_RGB32);
    tile.fill(Qt::green);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    tile.save(&buf, "PNG");
    p.addImage(kNoHandle, QRectF(1000, 100, 400, 400), EmbeddedImage{ImageFormat::Raster, png});
    p.addImage(kNoHandle, QRectF(1500, 100, 400, 400),
               EmbeddedImage{ImageFormat::Wmf, QByteArray("\xd7\xcd\xc6\x9a")});
    const QImage img = Render(p, QSize(400, 200), QRectF(0, 0, 2000, 1000));
    // 20 pt at the picture's size is 400 units high: about 80 pixels here.
    EXPECT_GT(Ink(img, QRect(20, 20, 150, 100), qRgb(255, 0, 0), false), 200);
    EXPECT_GT(Ink(img, QRect(20, 20, 150, 100), qRgb(255, 255, 0), false), 200);
    EXPECT_EQ(img.pixel(240, 60) & 0xFFFFFF, 0x00FF00u); // the raster picture
    EXPECT_GT(Ink(img, QRect(300, 20, 80, 80)), 100);    // a metafile's placeholder frame
}

TEST(Render, VectorDevices)
{
    Picture p;
    p.setSize(QSizeF(1000, 1000));
    for (int i = 0; i < 50; ++i)
        p.addPolyline(kNoHandle, {QPointF(i * 20, 0), QPointF(i * 20 + 10, 500), QPointF(i * 20, 1000)});
    QTemporaryDir dir;
    const QString pdfPath = dir.filePath(QStringLiteral("map.pdf"));
    {
        QPdfWriter pdf(pdfPath);
        pdf.setResolution(1200);
        QPainter painter(&pdf);
        RenderPicture(painter, p, QRectF(0, 0, 1000, 1000), QRectF(0, 0, pdf.width(), pdf.width()));
    }
    QFile f(pdfPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5) == "%PDF-");
    EXPECT_GT(f.size(), 1000);

    QBuffer svg;
    svg.open(QIODevice::WriteOnly);
    {
        QSvgGenerator gen;
        gen.setOutputDevice(&svg);
        gen.setSize(QSize(500, 500));
        QPainter painter(&gen);
        RenderPicture(painter, p, QRectF(0, 0, 1000, 1000), QRectF(0, 0, 500, 500));
    }
    EXPECT_TRUE(svg.data().contains("<path")) << svg.data().left(400).toStdString();
}

TEST(Render, TextUnderExtremeScalesIsDrawnAsOutlines)
{
    // A picture two units wide and 32000 high squeezed into a square, and a
    // text magnified far beyond any glyph cache: found by fuzzing.
    struct Case {
        QSizeF picture;
        QRectF clip;
        bool inked;
    };
    const Case cases[] = {
        {QSizeF(2.03125, 32000), QRectF(0, 0, 2.03125, 32000), false},
        {QSizeF(2000, 2000), QRectF(100, 100, 60, 60), true}, // 12 pt over 240 units: 1000 px high
    };
    for (const Case &c : cases) {
        Picture p;
        p.setSize(c.picture);
        p.addText(kNoHandle, QRectF(100, 100, 100, 50), QStringLiteral("Lima"),
                  QStringLiteral("Liberation Sans"), 12);
        const QImage img = Render(p, QSize(64, 64), c.clip);
        if (c.inked) {
            EXPECT_GT(Ink(img, img.rect()), 100) << c.picture.width(); // the stem of the "L"
        }
    }
}

TEST(Render, EmbeddedPicturesShareOneMemoryBudget)
{
    // Eight small PNG files that each unpack to 64 MB (4096 x 4096): the
    // picture file may hold 256 MB of them; the rest are drawn as frames.
    QImage big(4096, 4096, QImage::Format_RGB32);
    big.fill(Qt::red);
    QByteArray png;
    {
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        big.save(&b, "PNG");
    }
    big = QImage();
    ASSERT_LT(png.size(), 1 << 20);
    Picture p;
    p.setSize(QSizeF(800, 100));
    for (int i = 0; i < 8; ++i)
        p.addImage(kNoHandle, QRectF(i * 100 + 10, 10, 80, 80), EmbeddedImage{ImageFormat::Raster, png});
    ResetPeakMemory();
    const qint64 before = PeakMemoryKb();
    if (before < 0)
        GTEST_SKIP() << "no /proc/self/status";
    const QImage img = Render(p, QSize(800, 100), QRectF(0, 0, 800, 100));
    const qint64 grown = PeakMemoryKb() - before;
    EXPECT_LT(grown, 400 * 1024) << "peak grew by " << grown << " kB";
    // The first pictures are drawn; the last is a placeholder frame.
    EXPECT_EQ(img.pixel(50, 30), qRgb(255, 0, 0));
    EXPECT_NE(img.pixel(750, 30), qRgb(255, 0, 0));
    EXPECT_GT(Ink(img, QRect(705, 5, 90, 90)), 100);
}

namespace {

// Whether the pixel centre (x, y) lies inside the polygon by the odd-even
// rule: the plain definition, to check the filler against.
bool InsideOddEven(const QVector<QPointF> &poly, const QPointF &p)
{
    bool inside = false;
    for (qsizetype i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const QPointF &a = poly[i], &b = poly[j];
        if ((a.y() > p.y()) != (b.y() > p.y()) &&
            p.x() < (b.x() - a.x()) * (p.y() - a.y()) / (b.y() - a.y()) + a.x())
            inside = !inside;
    }
    return inside;
}

} // namespace

// Filled polygons of a file nobody on the project wrote: a few hundred
// points spread far past the frame took Qt's raster filler minutes (it walks
// every cell an edge crosses, seen or not), and a thousand points inside it
// seconds. On pixels they are now clipped to the view and filled by rows;
// what is filled must still be exactly the polygon's inside.
TEST(Render, HostilePolygonsFillExactlyTheirInsideOnPixels)
{
    const ColorRef green = 0x40C020;
    struct Case {
        const char *what;
        int points;
        double spread;
    };
    const Case cases[] = {
        {"500 points a million units round the frame", 500, 1e6},
        {"1,000 points a hundred thousand units round it", 1000, 1e5},
        {"1,000 points over the frame", 1000, 5000},
        {"100 points a thousand units round it (Qt's own fill)", 100, 6000},
    };
    for (const Case &c : cases) {
        QRandomGenerator rng{quint32(c.points)};
        QVector<QPointF> pts;
        for (int i = 0; i < c.points; ++i)
            pts.push_back(QPointF(5000 + rng.bounded(2 * c.spread) - c.spread,
                                  3500 + rng.bounded(2 * c.spread) - c.spread));
        Picture p;
        p.setSize(QSizeF(10000, 7000));
        Style style;
        style.filled = true;
        style.fillColor = green;
        style.lineColor = 0; // black
        p.addPolygon(kNoHandle, pts, style);
        // As "--export-map x.png" draws such a frame: 7 units a pixel.
        const QSize size(1400, 980);
        const double unit = 10000.0 / size.width();
        QImage img = Blank(size.width(), size.height());
        {
            // Antialiased, as the window and the export draw.
            QPainter painter(&img);
            RenderPicture(painter, p, QRectF(0, 0, 10000, 7000), QRectF(QPointF(0, 0), QSizeF(size)));
        }
        // Inside, every pixel is filled (or under the black outline);
        // outside, none is filled.
        const QRgb fill = QColor(0x20, 0xC0, 0x40).rgb(), white = QColor(Qt::white).rgb();
        int inside = 0, unfilled = 0, spilled = 0;
        // Every fifth pixel each way: the plain inside test is slow.
        for (int y = 2; y < size.height(); y += 5) {
            for (int x = 2; x < size.width(); x += 5) {
                const bool in = InsideOddEven(pts, QPointF((x + 0.5) * unit, (y + 0.5) * unit));
                inside += in;
                unfilled += in && img.pixel(x, y) == white;
                spilled += !in && img.pixel(x, y) == fill;
            }
        }
        EXPECT_GT(inside, 1000) << c.what;
        EXPECT_LE(unfilled, inside / 200) << c.what << ": " << unfilled << " of " << inside << " inside";
        EXPECT_LE(spilled, inside / 200) << c.what << ": " << spilled << " filled outside";
    }
}
