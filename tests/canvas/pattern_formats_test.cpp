// Fill patterns in every vector format, read back by readers we did not
// write (Qt's and librsvg's SVG renderers, poppler, libwmf) besides our own:
// the ink stays inside the shape (a concave one with a hole), and each
// pattern keeps the density the screen's raster gives it.
#include <gtest/gtest.h>

#include "canvas/pattern_shapes.h"
#include "canvas/renderer.h"
#include "canvas/wmf_reader.h"
#include "canvas/wmf_writer.h"
#include "wmf_test_support.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QSvgGenerator>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace kartavel;
using namespace kartavel::canvas;

namespace {

// 600 x 300 pixels at the screen's 96 per inch: 6.25 x 3.125 inches.
constexpr int kWidth = 600, kHeight = 300;
constexpr double kDpi = 96;

// A "C" open at the bottom, with a square hole in its left arm: where a
// pattern is not cut to the shape, it shows in the opening or the hole.
Picture Shape(int pattern)
{
    Picture p;
    p.setSize(QSizeF(6000, 3000));
    Style s;
    s.filled = true;
    s.fillColor = 0xC00000; // blue
    s.fillPattern = quint8(pattern);
    const QVector<QPointF> outline{QPointF(300, 300),   QPointF(5700, 300),  QPointF(5700, 2700),
                                   QPointF(4000, 2700), QPointF(4000, 1200), QPointF(2000, 1200),
                                   QPointF(2000, 2700), QPointF(300, 2700)};
    const QVector<QPointF> hole{QPointF(700, 1500), QPointF(1500, 1500), QPointF(1500, 2300),
                                QPointF(700, 2300)};
    p.addArea(kNoHandle, {outline, hole}, s);
    // A pale line round the picture: some readers size a metafile by what it draws.
    Style edge;
    edge.lineColor = 0xF0F0F0;
    p.addPolyline(kNoHandle, {QPointF(0, 0), QPointF(6000, 0)}, edge);
    p.addPolyline(kNoHandle, {QPointF(0, 3000), QPointF(6000, 3000)}, edge);
    return p;
}

void Paint(QPainter &painter, const Picture &p, const QRectF &target)
{
    RenderPicture(painter, p, QRectF(QPointF(0, 0), p.size()), target);
}

QImage Raster(const Picture &p)
{
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    img.fill(Qt::white);
    img.setDotsPerMeterX(int(std::lround(kDpi / 0.0254)));
    img.setDotsPerMeterY(int(std::lround(kDpi / 0.0254)));
    QPainter painter(&img);
    Paint(painter, p, QRectF(img.rect()));
    return img;
}

QByteArray Svg(const Picture &p)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(QSize(kWidth, kHeight));
    svg.setViewBox(QRectF(0, 0, kWidth, kHeight));
    svg.setResolution(int(kDpi));
    {
        QPainter painter(&svg);
        Paint(painter, p, QRectF(0, 0, kWidth, kHeight));
    }
    return buffer.data();
}

QImage QtSvgImage(const QByteArray &svg)
{
    QSvgRenderer renderer(svg);
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter painter(&img);
    renderer.render(&painter, QRectF(img.rect()));
    return img;
}

// Runs a program; its standard output, or nothing with a failure.
QByteArray Run(const QString &program, const QStringList &args, const QByteArray &input = {})
{
    QProcess proc;
    proc.start(program, args);
    proc.write(input);
    proc.closeWriteChannel();
    if (!proc.waitForFinished(60000) || proc.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << ": " << proc.readAllStandardError().toStdString();
        return {};
    }
    return proc.readAllStandardOutput();
}

QImage RsvgImage(const QByteArray &svg)
{
    const QByteArray png = Run(QStringLiteral("rsvg-convert"),
                               {QStringLiteral("-w"), QString::number(kWidth), QStringLiteral("-h"),
                                QString::number(kHeight), QStringLiteral("-b"), QStringLiteral("white")},
                               svg);
    return QImage::fromData(png).convertToFormat(QImage::Format_RGB32);
}

QImage PopplerImage(const Picture &p, const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("shape.pdf"));
    {
        QPdfWriter pdf(path);
        pdf.setPageSize(QPageSize(QSizeF(kWidth * 72 / kDpi, kHeight * 72 / kDpi), QPageSize::Point,
                                  QString(), QPageSize::ExactMatch));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setResolution(1200);
        QPainter painter(&pdf);
        Paint(painter, p, QRectF(0, 0, pdf.width(), pdf.height()));
    }
    Run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QString::number(kDpi), QStringLiteral("-png"), QStringLiteral("-singlefile"),
         path, dir.filePath(QStringLiteral("page"))});
    return QImage(dir.filePath(QStringLiteral("page.png"))).convertToFormat(QImage::Format_RGB32);
}

QByteArray Wmf(const Picture &p)
{
    WmfPaintDevice wmf(QSizeF(kWidth / kDpi, kHeight / kDpi), 1440);
    {
        QPainter painter(&wmf);
        Paint(painter, p, QRectF(0, 0, kWidth / kDpi * 1440, kHeight / kDpi * 1440));
    }
    return wmf.data();
}

// Where the shape is, as the raster fills it plainly.
QImage Mask()
{
    return Raster(Shape(0));
}

// Noticeable ink, and how much of a pixel the ink covers (readers smooth
// edges differently, but the ink they lay down is the same).
bool Ink(QRgb c)
{
    return qGray(c) < 200;
}
bool Touched(QRgb c)
{
    return qGray(c) < 230;
}
double Coverage(QRgb c)
{
    // The shape's blue is grey 30 at full cover.
    return std::clamp((255.0 - qGray(c)) / (255.0 - 30.0), 0.0, 1.0);
}

struct Reading {
    int outside = 0;   // ink pixels more than a pixel away from the shape
    double share = 0;  // the share of the inside the ink covers
    int crossings = 0; // starts of ink along the rows and columns inside
};

// Whether a pixel within `by` of (x, y) is inside (or outside) the shape.
bool Near(const QImage &mask, int x, int y, int by, bool inside)
{
    for (int dy = -by; dy <= by; ++dy)
        for (int dx = -by; dx <= by; ++dx) {
            const int u = std::clamp(x + dx, 0, mask.width() - 1),
                      v = std::clamp(y + dy, 0, mask.height() - 1);
            if (Ink(mask.pixel(u, v)) == inside)
                return true;
        }
    return false;
}

Reading Read(const QImage &img, const QImage &mask)
{
    Reading r;
    double ink = 0;
    qint64 all = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const bool in = Ink(mask.pixel(x, y));
            if (!in && Ink(img.pixel(x, y)) && !Near(mask, x, y, 1, true))
                ++r.outside;
            // Well inside: three pixels from the outline.
            if (in && !Near(mask, x, y, 3, false)) {
                ++all;
                ink += Coverage(img.pixel(x, y));
                const bool touched = Touched(img.pixel(x, y));
                if (touched && !Touched(img.pixel(x - 1, y)))
                    ++r.crossings;
                if (touched && !Touched(img.pixel(x, y - 1)))
                    ++r.crossings;
            }
        }
    r.share = all ? ink / double(all) : 0;
    return r;
}

void ExpectLikeTheRaster(const QImage &img, const Reading &raster, const QImage &mask, int pattern,
                         const char *reader)
{
    SCOPED_TRACE(reader);
    test::KeepForInspection(img, QStringLiteral("pattern-%1-%2.png")
                                     .arg(pattern)
                                     .arg(QString::fromLatin1(reader).section(u' ', 0, 0).remove(u'\'')));
    ASSERT_EQ(img.size(), QSize(kWidth, kHeight));
    const Reading r = Read(img, mask);
    // A pattern drawn over its shape's box shows in the opening and the hole.
    EXPECT_LT(r.outside, 20) << "ink outside the shape";
    // The same pattern: about as much ink, in about as many lines or dots.
    // (Pixels draw thin diagonals and small dots a little lighter; a
    // cross-hatch for dots or a solid fill is far off.)
    EXPECT_GT(r.share, 0.6 * raster.share) << r.share << " against " << raster.share;
    EXPECT_LT(r.share, 1.8 * raster.share) << r.share << " against " << raster.share;
    EXPECT_GT(r.crossings, 0.6 * raster.crossings) << r.crossings << " against " << raster.crossings;
    EXPECT_LT(r.crossings, 1.8 * raster.crossings) << r.crossings << " against " << raster.crossings;
}

// The brushes a metafile creates: (style, hatch) of every CreateBrushIndirect.
std::vector<std::pair<int, int>> MetafileBrushes(const QByteArray &wmf)
{
    std::vector<std::pair<int, int>> out;
    const auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(wmf.constData() + at); };
    const auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(wmf.constData() + at); };
    qsizetype at = 22 + 18; // placeable header, then the standard one
    while (at + 6 <= wmf.size()) {
        const qsizetype words = u32(at);
        const int function = u16(at + 4);
        if (words < 3)
            break;
        if (function == 0x02FC && at + 14 <= wmf.size())
            out.emplace_back(u16(at + 6), u16(at + 12));
        // Pattern brushes have no place in a map: the readers ignore them.
        if (function == 0x0142 || function == 0x01F9)
            out.emplace_back(-1, function);
        at += words * 2;
    }
    return out;
}

} // namespace

TEST(PatternFormats, EveryReaderDrawsEachPatternInsideItsShape)
{
    const QImage mask = Mask();
    const bool rsvg = !QStandardPaths::findExecutable(QStringLiteral("rsvg-convert")).isEmpty();
    const bool poppler = !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty();
    const bool libwmf = !test::Wmf2svgProgram().isEmpty();
    QTemporaryDir dir;
    for (int pattern = 1; pattern < kFillPatternCount; ++pattern) {
        SCOPED_TRACE(testing::Message() << "pattern " << pattern);
        const Picture p = Shape(pattern);
        const QImage raster = Raster(p);
        const Reading expected = Read(raster, mask);
        ASSERT_EQ(expected.outside, 0);
        ASSERT_GT(expected.share, 0.05);
        ASSERT_LT(expected.share, 0.6);

        const QByteArray svg = Svg(p);
        ExpectLikeTheRaster(QtSvgImage(svg), expected, mask, pattern, "Qt's SVG renderer");
        if (rsvg)
            ExpectLikeTheRaster(RsvgImage(svg), expected, mask, pattern, "rsvg-convert");
        if (poppler)
            ExpectLikeTheRaster(PopplerImage(p, dir), expected, mask, pattern, "pdftoppm");

        const QByteArray wmf = Wmf(p);
        Error error;
        const std::optional<WmfPicture> ours = WmfPicture::load(wmf, &error);
        ASSERT_TRUE(ours) << error.description.toStdString();
        ExpectLikeTheRaster(ours->toImage(QSize(kWidth, kHeight)), expected, mask, pattern,
                            "our metafile reader");
        if (libwmf) {
            const QString path = dir.filePath(QStringLiteral("shape.wmf"));
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(wmf);
            f.close();
            QString why;
            const QByteArray theirs = test::Wmf2svg(path, &why);
            ASSERT_FALSE(theirs.isEmpty()) << why.toStdString();
            ExpectLikeTheRaster(test::RasteriseSvg(theirs, QSize(kWidth, kHeight)), expected, mask, pattern,
                                "wmf2svg");
        }
        // Some readers draw a hatched brush solid and a pattern brush as
        // its mean colour: the metafile draws patterns with plain brushes.
        for (const auto &[style, hatch] : MetafileBrushes(wmf))
            EXPECT_TRUE(style == 0 || style == 1) << "brush style " << style << " (" << hatch << ")";
    }
    if (!rsvg || !poppler || !libwmf)
        GTEST_SKIP()
            << "not every reader is installed (scripts/setup.sh installs rsvg-convert, poppler-utils "
               "and libwmf-bin); the others passed";
}

// The reading above sees a pattern that is not cut to its shape.
TEST(PatternFormats, APatternOverTheShapesBoxFailsTheReading)
{
    const QImage mask = Mask();
    const Reading expected = Read(Raster(Shape(int(FillPattern::DiagonalHatch))), mask);
    // The hatching of the whole box, as a writer that drops the clip leaves it.
    QImage unclipped(kWidth, kHeight, QImage::Format_RGB32);
    unclipped.fill(Qt::white);
    {
        QPainter painter(&unclipped);
        QPainterPath box;
        box.addRect(QRectF(30, 30, 540, 240));
        FillPatterned(painter, box, 0xC00000, int(FillPattern::DiagonalHatch), kDpi);
    }
    EXPECT_GT(Read(unclipped, mask).outside, 1000);
    EXPECT_NEAR(Read(unclipped, mask).share, expected.share, 0.05);
}

// The cut itself: pieces lie inside the rings, lines end on the outline, and
// a dot is kept only whole.
TEST(PatternFormats, PatternPiecesLieInsideTheRings)
{
    const std::vector<QPolygonF> rings{
        QPolygonF({QPointF(0, 0), QPointF(100, 0), QPointF(100, 100), QPointF(0, 100)}),
        QPolygonF({QPointF(20, 20), QPointF(40, 20), QPointF(40, 40), QPointF(20, 40)})}; // a hole
    PatternGrid grid;
    grid.step = 10;
    grid.diagonal = 10 * std::sqrt(2.0);
    grid.originX = 5;
    grid.originY = 5;
    grid.dotDiameter = 4;
    const auto inside = [&](QPointF p) {
        const bool outer = p.x() >= -1e-9 && p.x() <= 100 + 1e-9 && p.y() >= -1e-9 && p.y() <= 100 + 1e-9;
        const bool hole = p.x() > 20 + 1e-9 && p.x() < 40 - 1e-9 && p.y() > 20 + 1e-9 && p.y() < 40 - 1e-9;
        return outer && !hole;
    };
    // Horizontal lines at y = 5, 15, ... 95: ten, two of them cut in two by the hole.
    const PatternShapes h = PatternInside(rings, FillPattern::Horizontal, grid);
    EXPECT_EQ(h.lines.size(), 12u);
    for (const QLineF &l : h.lines) {
        EXPECT_TRUE(inside(l.p1()) && inside(l.p2()) && inside(l.center()))
            << l.p1().x() << "," << l.p1().y();
    }
    const PatternShapes d = PatternInside(rings, FillPattern::DiagonalCross, grid);
    ASSERT_FALSE(d.lines.empty());
    for (const QLineF &l : d.lines)
        EXPECT_TRUE(inside(l.center()));
    // Dots centred at 10, 20, ... 90 each way (radius 2): 81, less those
    // that touch the hole (x and y in 20..40: nine).
    const PatternShapes dots = PatternInside(rings, FillPattern::Dots, grid);
    EXPECT_EQ(dots.dots.size(), 81u - 9u);
    for (const QRectF &r : dots.dots)
        EXPECT_TRUE(inside(r.topLeft()) && inside(r.bottomRight()) && inside(r.topRight()));
    // Checks: half of the squares of 10, less the hole's share.
    const PatternShapes checks = PatternInside(rings, FillPattern::Checks, grid);
    QImage img(100, 100, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter painter(&img);
        painter.fillPath(checks.squares, Qt::black);
    }
    int black = 0, blackInHole = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            if (qGray(img.pixel(x, y)) < 128) {
                ++black;
                blackInHole += x >= 20 && x < 40 && y >= 20 && y < 40;
            }
    EXPECT_EQ(blackInHole, 0);
    EXPECT_NEAR(black, (100 * 100 - 20 * 20) / 2, 150);
    // Bounds cut the work and the pieces to what is seen.
    const PatternShapes seen = PatternInside(rings, FillPattern::Horizontal, grid, QRectF(50, 0, 20, 30));
    ASSERT_EQ(seen.lines.size(), 3u);
    for (const QLineF &l : seen.lines) {
        EXPECT_DOUBLE_EQ(std::min(l.x1(), l.x2()), 50);
        EXPECT_DOUBLE_EQ(std::max(l.x1(), l.x2()), 70);
    }
}

// On pixels, at each resolution a picture is exported at, every pattern
// reads: below print resolution as sharp ink on white (small dots are whole
// pixels, not grey smudges; lines fall on whole pixels).
TEST(PatternFormats, PixelPatternsAreSharpAtEveryExportResolution)
{
    for (const double dpi : {96.0, 150.0, 300.0}) {
        for (int pattern = 1; pattern < kFillPatternCount; ++pattern) {
            SCOPED_TRACE(testing::Message() << "pattern " << pattern << " at " << dpi << " dpi");
            Picture p;
            p.setSize(QSizeF(1000, 1000));
            Style s;
            s.filled = true;
            s.fillColor = 0x000000;
            s.fillPattern = quint8(pattern);
            p.addArea(kNoHandle, {{QPointF(0, 0), QPointF(1000, 0), QPointF(1000, 1000), QPointF(0, 1000)}},
                      s);
            // An inch of picture.
            const int side = int(dpi);
            QImage img(side, side, QImage::Format_RGB32);
            img.fill(Qt::white);
            img.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
            img.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
            {
                QPainter painter(&img);
                Paint(painter, p, QRectF(img.rect()));
            }
            int black = 0, grey = 0;
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x) {
                    const int g = qGray(img.pixel(x, y));
                    black += g < 40;
                    grey += g >= 40 && g < 215;
                }
            EXPECT_GT(black, side * side / 30);
            // Print resolution smooths diagonals and round dots; there they
            // are pixels enough to read anyway.
            if (dpi < 200) {
                EXPECT_LT(grey, 0.02 * black) << black << " black, " << grey << " grey";
            }
        }
    }
}

// However the screen fills a shape (as one polygon, in device units for a
// long outline, row by row for a ragged one), its pattern is the same tile
// at the same place: a zoomed view once drew the tile as large as the zoom.
TEST(PatternFormats, PixelPatternsDoNotDependOnHowTheShapeIsFilled)
{
    const auto draw = [](int pattern, const QVector<QPointF> &ring) {
        Picture p;
        p.setSize(QSizeF(4000, 4000));
        Style s;
        s.filled = true;
        s.fillColor = 0x000000;
        s.fillPattern = quint8(pattern);
        p.addArea(kNoHandle, {ring}, s);
        QImage img(400, 400, QImage::Format_RGB32);
        img.fill(Qt::white);
        img.setDotsPerMeterX(int(std::lround(kDpi / 0.0254)));
        img.setDotsPerMeterY(int(std::lround(kDpi / 0.0254)));
        QPainter painter(&img);
        RenderPicture(painter, p, QRectF(0, 0, 4000, 4000), QRectF(img.rect()));
        return img.copy(40, 40, 320, 240); // well inside, above the ragged coast
    };
    const QVector<QPointF> square{QPointF(200, 200), QPointF(3800, 200), QPointF(3800, 3800),
                                  QPointF(200, 3800)};
    QVector<QPointF> long_{QPointF(200, 200)};
    for (int k = 1; k <= 2000; ++k)
        long_.push_back(QPointF(200 + k * 1.8, 200));
    long_ << QPointF(3800, 3800) << QPointF(200, 3800);
    QVector<QPointF> ragged{QPointF(200, 200), QPointF(3800, 200)};
    for (int k = 0; k <= 800; ++k)
        ragged.push_back(QPointF(3800 - k * 4.5, 3800 - (k % 2) * 600));
    for (int pattern = 1; pattern < kFillPatternCount; ++pattern) {
        SCOPED_TRACE(testing::Message() << "pattern " << pattern);
        const QImage plain = draw(pattern, square);
        EXPECT_EQ(draw(pattern, long_), plain);
        EXPECT_EQ(draw(pattern, ragged), plain);
    }
}
