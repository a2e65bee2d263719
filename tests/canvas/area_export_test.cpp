// Filled areas and patterns in what leaves the program: PDF, SVG and bitmaps
// show the fills as the screen does, patterns stay vector lines in PDF and
// SVG, and the raster the screen keeps between repaints matches drawing
// each area and follows every edit.
#include <gtest/gtest.h>

#include "canvas/canvas.h"
#include "canvas/renderer.h"
#include "image_comparison.h"
#include "test_support.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSvgGenerator>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QUndoStack>

#include <climits>
#include <cmath>
#include <functional>

using namespace kartavel;
using namespace kartavel::canvas;

namespace {

QVector<QPointF> Box(double x0, double y0, double x1, double y1)
{
    return {QPointF(x0, y0), QPointF(x1, y0), QPointF(x1, y1), QPointF(x0, y1)};
}

Style Filled(ColorRef colour, quint8 pattern = 0)
{
    Style s;
    s.filled = true;
    s.fillColor = colour;
    s.fillPattern = pattern;
    return s;
}

// Three countries side by side (one with a lake, one hatched), a coastline
// over them, on a 6000 x 3000 picture.
Picture Countries()
{
    Picture p;
    p.setSize(QSizeF(6000, 3000));
    const Handle layer = p.addLayer(QStringLiteral("Areas"));
    p.addArea(layer, {Box(200, 200, 1900, 2800), Box(700, 1000, 1400, 1800)}, Filled(0x3050D0));
    p.addArea(layer, {Box(2100, 200, 3900, 2800)}, Filled(0x20A040, quint8(FillPattern::DiagonalHatch)));
    p.addArea(layer, {Box(4100, 200, 5800, 2800)}, Filled(0xC08020));
    Style coast;
    coast.lineWidth = 0.3;
    p.addPolyline(kNoHandle, {QPointF(100, 2900), QPointF(5900, 2900)}, coast);
    return p;
}

QImage Direct(const Picture &p, QSize size, double dpi = 96)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    img.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    img.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    QPainter painter(&img);
    RenderPicture(painter, p, QRectF(QPointF(0, 0), p.size()), QRectF(QPointF(0, 0), QSizeF(size)));
    return img;
}

// The mean colour of a box well inside one shape.
QColor Mean(const QImage &img, const QRectF &share)
{
    const QRect r(int(share.x() * img.width()), int(share.y() * img.height()),
                  int(share.width() * img.width()), int(share.height() * img.height()));
    double red = 0, green = 0, blue = 0;
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb c = img.pixel(x, y);
            red += qRed(c);
            green += qGreen(c);
            blue += qBlue(c);
            ++n;
        }
    return QColor(int(red / n), int(green / n), int(blue / n));
}

// The fills of Countries() where they belong: the first country in its
// colour round a white lake, hatching of the second's green on white, the
// third plain.
void ExpectCountries(const QImage &img)
{
    const auto near = [](QColor a, QColor b, int tolerance) {
        return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
               std::abs(a.blue() - b.blue()) <= tolerance;
    };
    const QColor first = Mean(img, QRectF(0.05, 0.1, 0.05, 0.15));
    EXPECT_TRUE(near(first, QColor(0xD0, 0x50, 0x30), 12)) << first.name().toStdString();
    const QColor lake = Mean(img, QRectF(0.14, 0.4, 0.06, 0.15));
    EXPECT_TRUE(near(lake, Qt::white, 3)) << lake.name().toStdString();
    const QColor third = Mean(img, QRectF(0.75, 0.2, 0.15, 0.5));
    EXPECT_TRUE(near(third, QColor(0x20, 0x80, 0xC0), 12)) << third.name().toStdString();
    // Hatching: lighter than the plain green, darker than white, and green.
    const QColor hatched = Mean(img, QRectF(0.4, 0.2, 0.2, 0.5));
    EXPECT_GT(hatched.red(), 0x50);
    EXPECT_LT(hatched.red(), 0xF0);
    EXPECT_GT(255 - hatched.green(), 2);
    EXPECT_GT(255 - hatched.red(), 1.5 * (255 - hatched.green()));
    // Nothing outside the countries.
    EXPECT_TRUE(near(Mean(img, QRectF(0.005, 0.3, 0.02, 0.4)), Qt::white, 1));
    EXPECT_TRUE(near(Mean(img, QRectF(0.325, 0.3, 0.01, 0.4)), Qt::white, 1));
}

} // namespace

TEST(AreaExport, PdfShowsTheFillsWithVectorHatching)
{
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftoppm.isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed";
    const Picture p = Countries();
    QTemporaryDir dir;
    const QString pdfPath = dir.filePath(QStringLiteral("map.pdf"));
    {
        QPdfWriter pdf(pdfPath);
        pdf.setPageSize(QPageSize(QSizeF(300, 150), QPageSize::Point, QString(), QPageSize::ExactMatch));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setResolution(1200);
        QPainter painter(&pdf);
        RenderPicture(painter, p, QRectF(QPointF(0, 0), p.size()), QRectF(0, 0, pdf.width(), pdf.height()));
    }
    QFile f(pdfPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Patterns are lines, not an embedded picture.
    EXPECT_FALSE(
        QString::fromLatin1(bytes).contains(QRegularExpression(QStringLiteral("/Subtype\\s*/Image"))));
    QProcess proc;
    proc.start(pdftoppm, {QStringLiteral("-r"), QStringLiteral("192"), QStringLiteral("-png"),
                          QStringLiteral("-singlefile"), pdfPath, dir.filePath(QStringLiteral("page"))});
    ASSERT_TRUE(proc.waitForFinished(60000));
    ASSERT_EQ(proc.exitCode(), 0) << proc.readAllStandardError().toStdString();
    const QImage page(dir.filePath(QStringLiteral("page.png")));
    ASSERT_FALSE(page.isNull());
    ExpectCountries(page);
    const QImage screen = Direct(p, page.size(), 192);
    const test::ImageDifference d =
        test::CompareImages(page.convertToFormat(QImage::Format_RGB32), screen, 8);
    // Hatching falls on other pixels than on the screen; a lost fill would
    // differ in a quarter of the page.
    EXPECT_LT(d.differentShare, 0.03);
}

TEST(AreaExport, SvgShowsTheFillsWithHatchingClippedToTheArea)
{
    const Picture p = Countries();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(QSize(600, 300));
        svg.setViewBox(QRectF(0, 0, 600, 300));
        svg.setResolution(96);
        QPainter painter(&svg);
        RenderPicture(painter, p, QRectF(QPointF(0, 0), p.size()), QRectF(0, 0, 600, 300));
    }
    EXPECT_FALSE(buffer.data().contains("<image"));
    QSvgRenderer renderer(buffer.data());
    ASSERT_TRUE(renderer.isValid());
    QImage img(1200, 600, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter painter(&img);
        renderer.render(&painter, QRectF(0, 0, 1200, 600));
    }
    ExpectCountries(img);
}

TEST(AreaExport, BitmapsOfTheCanvasShowTheFills)
{
    Canvas c;
    c.setPicture(Countries());
    c.setWidth(9000);
    c.setHeight(4500);
    c.setPicFit(2);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("map.bmp"));
    c.SavePicture(path, 0, Canvas::kFormatBmp);
    const QImage bmp(path);
    ASSERT_FALSE(bmp.isNull());
    ExpectCountries(bmp);
}

// The raster kept for the screen gives the picture that drawing each area
// gives, scrolled and zoomed, and is made again after every kind of edit.
TEST(AreaExport, TheScreenRasterMatchesDrawingAndFollowsEdits)
{
    Canvas c;
    c.setPicture(Countries());
    c.setWidth(9000);
    c.setHeight(4500);
    c.setPicFit(2);
    const auto view = [&] {
        QImage img(600, 300, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter painter(&img);
        c.renderView(painter, QRectF(img.rect()));
        return img;
    };
    // Drawn one by one: the same view on a device the raster is not kept for.
    const auto direct = [&] {
        QImage img(600, 300, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter painter(&img);
        // A tiny turn keeps the raster out, and changes no pixel's colour
        // by more than its edges.
        painter.translate(300, 150);
        painter.rotate(1e-7);
        painter.translate(-300, -150);
        c.renderView(painter, QRectF(img.rect()));
        return img;
    };
    const auto same = [](const QImage &a, const QImage &b) {
        const test::ImageDifference d = test::CompareImages(a, b, test::ImageTolerance{24, 0, INT_MAX, 1});
        return d.pixels <= a.width() * a.height() / 200;
    };
    EXPECT_TRUE(same(view(), direct()));
    const QImage first = view();
    EXPECT_EQ(view(), first); // the second comes from the raster

    // Zoomed in and scrolled, in steps smaller and larger than the raster.
    c.setPicXSize(c.PicXSize() * 3);
    c.setPicYSize(c.PicYSize() * 3);
    for (double x : {0.0, 37.0, 400.0, 1900.0}) {
        SCOPED_TRACE(x);
        c.setPicXOfs(x * 15);
        EXPECT_TRUE(same(view(), direct()));
    }
    c.setPicXOfs(0);
    c.setPicXSize(c.PicXSize() / 3);
    c.setPicYSize(c.PicYSize() / 3);

    const Handle first_country = c.picture().findLayer(QStringLiteral("Areas")) + 1;
    ASSERT_EQ(c.picture().at(first_country).type, ObjType::Area);
    struct Edit {
        const char *what;
        std::function<void()> change;
        bool undo = false;
    };
    const Edit edits[] = {
        {"colour", [&] { c.setObjFillColor(0x00FFFF); }},
        {"pattern", [&] { c.setObjFillPattern(int(FillPattern::Checks)); }},
        {"clear", [&] { c.setObjTransparent(QStringLiteral("1")); }},
        {"fill again", [&] { c.setObjTransparent(QStringLiteral("0")); }},
        {"hide", [&] { c.setObjVisible(false); }},
        {"show", [&] { c.setObjVisible(true); }},
        {"move",
         [&] {
             c.setSelection({first_country});
             c.MoveObjects(300, 0);
             c.setSelection({});
         }},
        {"undo the move", [&] { c.undoStack().undo(); }, true},
        {"delete", [&] { c.DeleteObjects(first_country); }},
    };
    QImage before = view();
    for (const Edit &e : edits) {
        SCOPED_TRACE(e.what);
        c.setCurrent(first_country);
        if (e.undo) {
            e.change();
        } else {
            const Canvas::EditScope step(c, QString::fromLatin1(e.what));
            e.change();
        }
        const QImage after = view();
        EXPECT_NE(after, before);
        EXPECT_TRUE(same(after, direct()));
        before = after;
    }
}
