/*
 * Draws the splash picture and the program icon entirely with QPainter and shows the picture in a
 * frameless splash window. PaintSplash sets out paper, grid, globe and text as fractions of its
 * rectangle, so SplashPicture can render it at any size. PaintGlobe builds the globe's land from
 * smooth outlines made by Blob. SplashSizeForDpi turns the fixed twip size into pixels;
 * SplashWindow sizes and centres itself with it and repaints the whole picture on each paint
 * event. ProgramIcon renders the bundled SVG at several sizes and falls back to PaintGlobe when
 * that resource does not parse.
 */
#include "shell/splash.h"

#include <QSvgRenderer>

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QtMath>

#include "util/error_reporting.h"

// The resources live in the static library: register them before first use.
static void InitShellResources()
{
    // Q_INIT_RESOURCE has to be called outside any namespace, hence this file-level wrapper;
    // resources built into a static library are not registered until it runs.
    Q_INIT_RESOURCE(shell);
}

namespace kartavel {
namespace {
// The splash size in twips, 1440 to the inch: at 96 dpi that is 5625×96/1440 = 375 by 3750×96/1440
// = 250 pixels.
constexpr qreal kSplashWidthTwips = 5625;
constexpr qreal kSplashHeightTwips = 3750;
constexpr qreal kTwipsPerInch = 1440;

// A closed smooth outline through points given on the unit disc.
QPainterPath Blob(const QPointF &centre, qreal radius, std::initializer_list<QPointF> points)
{
    QList<QPointF> pts;
    for (const QPointF &p : points)
        pts.append(centre + p * radius);
    QPainterPath path;
    const qsizetype n = pts.size();
    // Starts at the midpoint of the last and first points, then draws one quadratic curve per
    // point, with that point as control and the next midpoint as end, so the outline has no
    // corners; the first move reads pts[n - 1], so callers pass at least one point.
    path.moveTo((pts[n - 1] + pts[0]) / 2);
    for (qsizetype i = 0; i < n; ++i)
        path.quadTo(pts[i], (pts[i] + pts[(i + 1) % n]) / 2);
    path.closeSubpath();
    return path;
}

// Paints in layers: halo and sea, then land, graticule, route and shading clipped to the disc, and
// last an unclipped outline; save and restore leave the caller's pen, brush and clip as they were.
void PaintGlobe(QPainter &p, const QPointF &c, qreal r)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);

    // A soft halo, as on a printed atlas cover.
    QRadialGradient halo(c, r * 1.18);
    halo.setColorAt(0.80, QColor(120, 170, 210, 110));
    halo.setColorAt(1.0, QColor(120, 170, 210, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(c, r * 1.18, r * 1.18);

    // The centre is offset up and to the left, so the sea is lightest on the same side as the
    // shine added later.
    QRadialGradient sea(c - QPointF(r * 0.35, r * 0.4), r * 1.5);
    sea.setColorAt(0.0, QColor(0x8f, 0xd0, 0xf2));
    sea.setColorAt(0.55, QColor(0x2f, 0x86, 0xc4));
    sea.setColorAt(1.0, QColor(0x12, 0x45, 0x7a));
    p.setBrush(sea);
    p.drawEllipse(c, r, r);

    QPainterPath disc;
    disc.addEllipse(c, r, r);
    // Everything up to setClipping(false) stays inside the disc, so land outlines may run past its
    // edge.
    p.setClipPath(disc);

    // Land: loosely the Atlantic face of the Earth.
    const QColor land(0x7d, 0xb3, 0x5a);
    const QColor landEdge(0x4e, 0x7d, 0x37);
    // Pen widths grow with r but never fall below a floor, so small icons keep visible lines.
    p.setPen(QPen(landEdge, qMax(1.0, r / 90)));
    p.setBrush(land);
    p.drawPath(Blob(c, r,
                    {{0.05, -0.95},
                     {0.45, -0.85},
                     {0.55, -0.55},
                     {0.35, -0.38},
                     {0.62, -0.22},
                     {0.58, 0.15},
                     {0.40, 0.45},
                     {0.28, 0.78},
                     {0.12, 0.55},
                     {0.02, 0.15},
                     {-0.18, -0.02},
                     {-0.12, -0.35},
                     {-0.05, -0.55}}));
    p.drawPath(Blob(c, r,
                    {{-0.62, -0.05},
                     {-0.38, 0.02},
                     {-0.30, 0.25},
                     {-0.42, 0.55},
                     {-0.55, 0.85},
                     {-0.66, 0.62},
                     {-0.78, 0.25}}));
    p.drawPath(Blob(c, r, {{-0.95, -0.75}, {-0.55, -0.72}, {-0.45, -0.45}, {-0.72, -0.28}, {-1.0, -0.35}}));
    p.setBrush(QColor(0xe9, 0xf2, 0xf7));
    p.drawPath(Blob(c, r, {{-0.4, -1.02}, {0.3, -1.05}, {0.1, -0.9}, {-0.3, -0.88}}));

    // Graticule: meridians every 30 degrees, parallels every 30 degrees.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 120), qMax(0.8, r / 110)));
    // A meridian at longitude L, seen face on, is an ellipse of half-width r·sin L (30° gives 0.5
    // r, 60° about 0.87 r); each ellipse draws the eastern and western meridian at once, and the
    // central one is the straight line below.
    for (const qreal lon : {30.0, 60.0}) {
        const qreal rx = r * qSin(qDegreesToRadians(lon));
        p.drawEllipse(c, rx, r);
    }
    p.drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() + r));
    // A parallel at latitude φ is a chord r·sin φ above the centre with half-length r·cos φ: at
    // 30° that is y = c.y - 0.5 r and half-length about 0.87 r. Screen y grows downwards, hence
    // the minus.
    for (const qreal lat : {-60.0, -30.0, 0.0, 30.0, 60.0}) {
        const qreal y = c.y() - r * qSin(qDegreesToRadians(lat));
        const qreal half = r * qCos(qDegreesToRadians(lat));
        p.drawLine(QPointF(c.x() - half, y), QPointF(c.x() + half, y));
    }

    // A route with two pins, as a teacher marks a map.
    const QPointF from = c + QPointF(-0.48, 0.30) * r;
    const QPointF to = c + QPointF(0.30, -0.55) * r;
    QPainterPath route(from);
    // The control point bends the dashed route up and to the left between the two pins.
    route.quadTo(c + QPointF(-0.35, -0.55) * r, to);
    p.setPen(QPen(QColor(0xc0, 0x39, 0x2b), qMax(1.2, r / 55), Qt::DashLine, Qt::RoundCap));
    p.drawPath(route);
    p.setPen(QPen(QColor(0x6e, 0x1f, 0x17), qMax(0.8, r / 120)));
    p.setBrush(QColor(0xe7, 0x4c, 0x3c));
    for (const QPointF &pin : {from, to})
        p.drawEllipse(pin, r * 0.07, r * 0.07);

    // Light from the upper left.
    QRadialGradient shine(c - QPointF(r * 0.45, r * 0.5), r * 0.9);
    shine.setColorAt(0.0, QColor(255, 255, 255, 90));
    shine.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shine);
    p.drawEllipse(c, r, r);
    QRadialGradient shade(c + QPointF(r * 0.5, r * 0.5), r * 1.3);
    shade.setColorAt(0.5, QColor(0, 0, 30, 0));
    shade.setColorAt(1.0, QColor(0, 0, 30, 90));
    p.setBrush(shade);
    p.drawEllipse(c, r, r);

    // The outline is drawn after clipping is turned off, so its full pen width shows outside the
    // disc as well.
    p.setClipping(false);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x0d, 0x2f, 0x55), qMax(1.0, r / 60)));
    p.drawEllipse(c, r, r);
    p.restore();
}

// Steps the pixel size down from maxPixels by half a pixel until the text fits maxWidth: 40 px,
// then 39.5 px rounded to 40, then 39, and so on. The loop stops above 6 px, so text that never
// fits keeps the last size tried, 6.5 rounded to 7. When maxPixels is 6 or less the loop does not
// run and the family's default size is kept.
QFont FittedFont(const QString &family, int weight, const QString &text, qreal maxWidth, qreal maxPixels)
{
    QFont font(family);
    font.setWeight(QFont::Weight(weight));
    qreal px = maxPixels;
    for (; px > 6; px -= 0.5) {
        font.setPixelSize(qRound(px));
        if (QFontMetricsF(font).horizontalAdvance(text) <= maxWidth)
            break;
    }
    return font;
}

// Every position is a fraction of r, so the picture scales as a whole: at 375×250 the grid step is
// 25, the globe has radius 90 and centre x 108.75, and the text column starts at 208.125 and is
// 151.875 wide.
void PaintSplash(QPainter &p, const QRectF &r)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // Map paper with a faint grid.
    QLinearGradient paper(r.topLeft(), r.bottomRight());
    paper.setColorAt(0.0, QColor(0xfd, 0xf8, 0xec));
    paper.setColorAt(1.0, QColor(0xef, 0xe3, 0xc6));
    p.fillRect(r, paper);
    p.setPen(QPen(QColor(0xc9, 0xb8, 0x93, 70), 1));
    // One step serves both directions, so the grid squares are square: ten rows, and as many
    // columns as the width allows.
    const qreal step = r.height() / 10;
    for (qreal x = r.left() + step; x < r.right(); x += step)
        p.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
    for (qreal y = r.top() + step; y < r.bottom(); y += step)
        p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));

    const qreal globeR = r.height() * 0.36;
    PaintGlobe(p, QPointF(r.left() + r.width() * 0.29, r.center().y()), globeR);

    const QColor ink(0x1b, 0x2f, 0x4a);
    const qreal textLeft = r.left() + r.width() * 0.555;
    const qreal textWidth = r.right() - textLeft - r.width() * 0.04;
    const QString family = QStringLiteral("Liberation Sans");

    // The title shrinks to fit the text column, starting from 16 % of the height (40 px at 250
    // high).
    const QFont title = FittedFont(family, QFont::Bold, kAppTitle, textWidth, r.height() * 0.16);
    p.setFont(title);
    p.setPen(ink);
    const qreal titleBase = r.top() + r.height() * 0.47;
    p.drawText(QPointF(textLeft, titleBase), kAppTitle);

    p.setPen(QPen(QColor(0xc0, 0x39, 0x2b), qMax(1.0, r.height() / 150)));
    const qreal ruleY = titleBase + r.height() * 0.05;
    p.drawLine(QPointF(textLeft, ruleY), QPointF(textLeft + textWidth, ruleY));

    const QString tagline = QStringLiteral("Map worksheets for the classroom");
    QFont sub(family);
    // The tagline and version sizes are fixed fractions of the height with an 8-pixel floor; the
    // tagline wraps within its box instead of shrinking.
    sub.setPixelSize(qMax(8, qRound(r.height() * 0.058)));
    sub.setItalic(true);
    p.setFont(sub);
    p.setPen(ink.lighter(140));
    p.drawText(QRectF(textLeft, ruleY + r.height() * 0.035, textWidth, r.height() * 0.2),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, tagline);

    const QString version = QStringLiteral("Version %1.%2.%3")
                                .arg(KARTAVEL_VERSION_MAJOR)
                                .arg(KARTAVEL_VERSION_MINOR)
                                .arg(KARTAVEL_VERSION_REVISION);
    QFont small(family);
    small.setPixelSize(qMax(8, qRound(r.height() * 0.052)));
    p.setFont(small);
    p.setPen(ink);
    const QRectF versionBox(textLeft, r.bottom() - r.height() * 0.16, textWidth, r.height() * 0.1);
    p.drawText(versionBox, Qt::AlignRight | Qt::AlignVCenter, version);
}
} // namespace

// E.g. at 144 dpi: 5625×144/1440 = 562.5, rounded to 563, and 3750×144/1440 = 375.
QSize SplashSizeForDpi(qreal dpi)
{
    return QSize(qRound(kSplashWidthTwips * dpi / kTwipsPerInch),
                 qRound(kSplashHeightTwips * dpi / kTwipsPerInch));
}

// The image holds size × ratio pixels but carries the ratio, so painting uses logical coordinates:
// at ratio 2, a 375×250 picture is drawn on 750×500 pixels.
QImage SplashPicture(const QSize &size, qreal devicePixelRatio)
{
    QImage image(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    QPainter p(&image);
    PaintSplash(p, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

// Each listed size is rasterised directly into its own pixmap instead of being scaled down from a
// large one; without a valid SVG the globe is painted at radius 0.42 of the side, so its halo,
// about 0.50 of the side, just fits.
QIcon ProgramIcon()
{
    // The same picture the desktop shows for the program and its files.
    InitShellResources();
    QSvgRenderer svg(QStringLiteral(":/shell/kartavel.svg"));
    QIcon icon;
    for (const int side : {16, 24, 32, 48, 64, 128, 256}) {
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        if (svg.isValid())
            svg.render(&p);
        else
            PaintGlobe(p, QPointF(side / 2.0, side / 2.0), side * 0.42);
        p.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

SplashWindow::SplashWindow(QScreen *screen)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(kAppTitle);
    // paintEvent covers every pixel with the picture, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Falls back to the primary screen; with no screen at all it sizes for 96 dpi and is not
    // positioned.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QSize size = SplashSizeForDpi(screen ? screen->logicalDotsPerInch() : 96.0);
    setFixedSize(size);
    if (screen) {
        setScreen(screen);
        QRect frame(QPoint(0, 0), size);
        // Centred on the screen's full geometry, not on its available area.
        frame.moveCenter(screen->geometry().center());
        move(frame.topLeft());
    }
}

void SplashWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The picture is redrawn at the widget's device pixel ratio on every paint, which keeps it
    // sharp on high-density screens.
    p.drawImage(QPoint(0, 0), SplashPicture(size(), devicePixelRatioF()));
    // The thin fixed border.
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
    p.setBrush(Qt::NoBrush);
    // Shrunk by one pixel so the right and bottom edges of the one-pixel border fall inside the
    // widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace kartavel
