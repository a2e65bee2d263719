// Draws the built-in header picture, a globe on its stand beside a compass
// rose, as a placeable metafile 1.32 x 0.894 inches. Run by hand when the
// drawing changes; the result is committed as
// src/worksheet/resources/default_picture.wmf.
//
//     make_default_picture [output.wmf]
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>

#include "canvas/wmf_writer.h"

namespace {

// Device units: 1/1440 inch, so the page is 1901 x 1287.
constexpr int kUnitsPerInch = 1440;
const QSizeF kSizeInches(1.32, 0.894);

const QColor kOcean(0x4a, 0x90, 0xd9), kLand(0x4c, 0xa6, 0x4c), kLandEdge(0x2e, 0x6b, 0x2e),
    kGrid(0x1f, 0x4e, 0x8c), kBrass(0xc8, 0x96, 0x2e), kBrassEdge(0x7a, 0x55, 0x14),
    kRoseDark(0x3a, 0x3a, 0x48), kRoseLight(0xd8, 0xd8, 0xe0), kNorth(0xcc, 0x22, 0x22);

// Adds the centre c to each offset, so land shapes are written relative to the globe's centre and
// move with it.
QPolygonF Blob(const QPointF &c, const std::initializer_list<QPointF> &offsets)
{
    QPolygonF p;
    for (const QPointF &o : offsets)
        p << c + o;
    return p;
}

void PaintGlobe(QPainter &p)
{
    const QPointF c(690, 560);
    const double r = 440;

    // Stand: base, stem and the half ring that holds the globe.
    p.setPen(QPen(kBrassEdge, 10));
    p.setBrush(kBrass);
    p.drawPolygon(
        QPolygonF({QPointF(420, 1250), QPointF(960, 1250), QPointF(860, 1160), QPointF(520, 1160)}));
    p.drawRect(QRectF(655, 1040, 70, 125));
    QPainterPath ring;
    // The ring is the band between radius r+35 and radius r+70. The outer arc sweeps
    // counterclockwise from 120° to 300°, and the inner arc comes back from 300° to 120°. This
    // closes a half ring over the left and bottom of the globe.
    const QRectF outer(c.x() - r - 70, c.y() - r - 70, 2 * (r + 70), 2 * (r + 70));
    const QRectF inner(c.x() - r - 35, c.y() - r - 35, 2 * (r + 35), 2 * (r + 35));
    ring.arcMoveTo(outer, 120);
    ring.arcTo(outer, 120, 180);
    ring.arcTo(inner, 300, -180);
    ring.closeSubpath();
    p.drawPath(ring);

    // Sea and land.
    QPainterPath globe;
    // The globe path is kept after drawing the sea, to clip the land shapes below.
    globe.addEllipse(c, r, r);
    p.setPen(Qt::NoPen);
    p.setBrush(kOcean);
    p.drawPath(globe);
    const QPolygonF lands[] = {
        Blob(c, {{-300, -250},
                 {-150, -330},
                 {-40, -300},
                 {-60, -180},
                 {-140, -120},
                 {-120, -20},
                 {-220, 40},
                 {-300, -40},
                 {-360, -120}}),
        Blob(c, {{-160, 60}, {-60, 80}, {-20, 200}, {-90, 360}, {-150, 300}, {-190, 170}}),
        Blob(c, {{60, -330},
                 {220, -360},
                 {380, -260},
                 {420, -120},
                 {300, -60},
                 {220, -120},
                 {120, -90},
                 {40, -180}}),
        Blob(c, {{90, -40}, {220, -20}, {260, 100}, {200, 260}, {120, 300}, {70, 160}, {40, 40}}),
        Blob(c, {{280, 200}, {380, 180}, {400, 260}, {320, 290}}),
    };
    p.setPen(QPen(kLandEdge, 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(kLand);
    for (const QPolygonF &land : lands) {
        QPainterPath path;
        path.addPolygon(land);
        path.closeSubpath();
        // Clipping each land shape to the circle trims points beyond the rim: (380, -260) lies
        // about 460 from the centre, past the 440 radius.
        p.drawPath(path.intersected(globe));
    }

    // Meridians and parallels.
    p.setPen(QPen(kGrid, 6));
    p.setBrush(Qt::NoBrush);
    for (int deg : {30, 60}) {
        // Meridians 30° and 60° from the central one are ellipses with half-width r·sin(deg). For
        // 30° that is 440 × 0.5 = 220.
        const double w = r * std::sin(deg * M_PI / 180);
        p.drawEllipse(c, w, r);
    }
    p.drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() + r));
    // Each parallel sits at y = c.y − r·sin(lat) and has half-length r·cos(lat). At 60° that is
    // 560 − 381 ≈ 179 with half-length 220, so the line ends on the rim.
    for (int deg : {-60, -30, 0, 30, 60}) {
        const double y = c.y() - r * std::sin(deg * M_PI / 180);
        const double half = r * std::cos(deg * M_PI / 180);
        p.drawLine(QPointF(c.x() - half, y), QPointF(c.x() + half, y));
    }
    // The rim is drawn last and thicker, so it covers the clipped land edges and the ends of the
    // grid lines.
    p.setPen(QPen(kGrid, 16));
    p.drawEllipse(c, r, r);
}

void PaintCompass(QPainter &p)
{
    const QPointF c(1540, 640);
    const double big = 300, small = 90;
    p.setPen(QPen(kRoseDark, 8));
    p.setBrush(Qt::white);
    p.drawEllipse(c, 215, 215);
    // Four long points, each in a light and a dark half.
    for (int i = 0; i < 4; ++i) {
        const double a = i * M_PI / 2;
        // Angle a runs clockwise from north. Screen y grows downward, hence −cos: i = 0 points up
        // and i = 1 points right.
        const QPointF tip = c + QPointF(std::sin(a), -std::cos(a)) * big;
        // The side points at ±45° and radius 90 form the base of each long point.
        const QPointF left = c + QPointF(std::sin(a - M_PI / 4), -std::cos(a - M_PI / 4)) * small;
        const QPointF right = c + QPointF(std::sin(a + M_PI / 4), -std::cos(a + M_PI / 4)) * small;
        p.setPen(QPen(kRoseDark, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The north point is red, split into a plain half and a darker half; the other three
        // points use light and dark.
        p.setBrush(i == 0 ? kNorth : kRoseLight);
        p.drawPolygon(QPolygonF({c, left, tip}));
        p.setBrush(i == 0 ? kNorth.darker(150) : kRoseDark);
        p.drawPolygon(QPolygonF({c, tip, right}));
    }
    p.setBrush(kBrass);
    p.drawEllipse(c, 30, 30);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(190);
    font.setBold(true);
    p.setFont(font);
    p.setPen(kNorth);
    // The N sits in a 300-wide box centred on the rose, with its top at 20. That is above the
    // north tip at 640 − 300 = 340.
    p.drawText(QRectF(c.x() - 150, 20, 300, 300), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("N"));
}

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform is used unless the caller chose one, so the tool runs without a
    // display; QGuiApplication still provides the fonts for the N.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                 : QStringLiteral("src/worksheet/resources/default_picture.wmf");

    // The painter draws in device units, so every coordinate above lands on the page at these
    // units per inch.
    kartavel::canvas::WmfPaintDevice wmf(kSizeInches, kUnitsPerInch);
    QPainter p(&wmf);
    p.setRenderHint(QPainter::Antialiasing);
    PaintGlobe(p);
    PaintCompass(p);
    p.end();

    kartavel::Error error;
    // On a failed save the tool prints the error and exits with 1; on success it reports the size
    // written.
    if (!wmf.save(out, &error)) {
        std::fprintf(stderr, "make_default_picture: %s\n", qPrintable(error.description));
        return 1;
    }
    std::printf("wrote %s (%lld bytes)\n", qPrintable(out), static_cast<long long>(wmf.data().size()));
    return 0;
}
