// Fill patterns and the rings of areas.
#include "canvas/area_fill.h"

#include "canvas/pattern_shapes.h"
#include "canvas/renderer.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kartavel::canvas {

namespace {

// Pattern geometry on the device, in millimetres: dense enough to tell the
// patterns apart in a small area, open enough to read at 300 dpi.
constexpr double kPatternSpacingMm = 1.8;
constexpr double kPatternLineMm = 0.25;
constexpr double kPatternDotMm = 0.6;

// Lines x*dx + y*dy = c (device units) for every c = phase + k*step that
// crosses `area`, each drawn from edge to edge of it.
void AddHatch(std::vector<QLineF> &out, const QRectF &area, double dx, double dy, double step, double phase)
{
    // The corners' values of x*dx + y*dy bound the lines that cross.
    double lo = 1e300, hi = -1e300;
    for (const QPointF &c : {area.topLeft(), area.topRight(), area.bottomLeft(), area.bottomRight()}) {
        const double v = c.x() * dx + c.y() * dy;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    const double first = std::ceil((lo - phase) / step), last = std::floor((hi - phase) / step);
    if (!(last - first < 1e5))
        return;
    for (double k = first; k <= last; ++k) {
        const double c = phase + k * step;
        if (dy == 0) {
            const double x = c / dx;
            out.emplace_back(x, area.top(), x, area.bottom());
        } else if (dx == 0) {
            const double y = c / dy;
            out.emplace_back(area.left(), y, area.right(), y);
        } else {
            // Diagonals: from the left edge to the right edge, long enough
            // to cross the whole rectangle; the clip cuts them.
            const double x0 = area.left(), x1 = area.right();
            out.emplace_back(x0, (c - x0 * dx) / dy, x1, (c - x1 * dx) / dy);
        }
    }
}

} // namespace

namespace {
// On pixels: the spacing of the lines across and along, and of diagonal
// lines measured along a row (about the spacing times the root of two), in
// whole pixels so that every line falls on the same pixels wherever the
// pattern is drawn from.
int StepPixels(double dpi)
{
    return int(std::max(3.0, std::round(kPatternSpacingMm * dpi / 25.4)));
}
int DiagonalStepPixels(double dpi)
{
    return int(std::round(StepPixels(dpi) * std::sqrt(2.0)));
}
} // namespace

int PatternPeriodInPixels(double dpi)
{
    // Checks alternate, so two steps; and a whole number of diagonal steps.
    return 2 * StepPixels(dpi) * DiagonalStepPixels(dpi);
}

namespace {

// Vector devices: white, then the pattern's ink cut to the shape as plain
// lines, dots and squares, which every reader draws as they are.
void FillPatternedAsShapes(QPainter &painter, const QPainterPath &path, const QColor &ink, FillPattern kind,
                           double dpi)
{
    painter.fillPath(path, Qt::white);
    const QTransform toDevice = painter.combinedTransform();
    QRectF bounds;
    if (painter.hasClipping()) {
        bounds = toDevice.mapRect(painter.clipBoundingRect());
        if (bounds.isEmpty())
            return;
    }
    const double perMm = dpi / 25.4;
    PatternGrid grid;
    grid.step = kPatternSpacingMm * perMm;
    grid.diagonal = grid.step * std::sqrt(2.0);
    // Fixed to the picture's origin, as on the screen.
    const QPointF origin = toDevice.map(QPointF(0, 0));
    grid.originX = std::fmod(origin.x(), grid.step);
    grid.originY = std::fmod(origin.y(), grid.step);
    grid.rising = std::fmod(origin.x() + origin.y(), grid.diagonal);
    grid.falling = std::fmod(origin.x() - origin.y(), grid.diagonal);
    grid.dotDiameter = kPatternDotMm * perMm;
    const QList<QPolygonF> subpaths = path.toSubpathPolygons(toDevice);
    const std::vector<QPolygonF> rings(subpaths.begin(), subpaths.end());
    const PatternShapes shapes = PatternInside(rings, kind, grid, bounds);
    painter.save();
    painter.resetTransform();
    if (!shapes.lines.empty()) {
        // A width of its own in device units, so that no reader has to
        // know about widths that ignore the transformation.
        QPen pen(ink);
        pen.setWidthF(std::max(kPatternLineMm * perMm, 1.0));
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        painter.drawLines(shapes.lines.data(), int(shapes.lines.size()));
    }
    if (!shapes.dots.empty() && painter.paintEngine()->type() == QPaintEngine::Pdf) {
        // In PDF a dot is a stroke a hair long with round ends: a fifth of
        // the bytes of a circle, and the page is mostly compressing bytes.
        QPainterPath strokes;
        const double hair = std::max(grid.dotDiameter / 100, std::min(1.0, grid.dotDiameter / 10));
        for (const QRectF &dot : shapes.dots) {
            strokes.moveTo(dot.center());
            strokes.lineTo(dot.center() + QPointF(hair, 0));
        }
        QPen pen(ink, grid.dotDiameter, Qt::SolidLine, Qt::RoundCap);
        painter.strokePath(strokes, pen);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        for (const QRectF &dot : shapes.dots)
            painter.drawEllipse(dot);
    }
    painter.setPen(Qt::NoPen);
    if (!shapes.squares.isEmpty())
        painter.fillPath(shapes.squares, ink);
    painter.restore();
}

} // namespace

void FillPatterned(QPainter &painter, const QPainterPath &path, ColorRef colour, int pattern, double dpi)
{
    const QColor ink = ToQColor(colour);
    if (pattern <= 0 || pattern >= kFillPatternCount) {
        painter.fillPath(path, ink);
        return;
    }
    const auto kind = FillPattern(pattern);
    QPaintEngine *engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster) {
        FillPatternedAsShapes(painter, path, ink, kind, dpi);
        return;
    }
    // On pixels: rows of lines across the shape's box, clipped to it; the
    // lines sit on whole pixels, so that they stay sharp.
    painter.fillPath(path, Qt::white);
    const QTransform toDevice = painter.combinedTransform();
    QRectF area = toDevice.mapRect(path.boundingRect());
    if (painter.hasClipping())
        area &= toDevice.mapRect(painter.clipBoundingRect());
    if (area.isEmpty())
        return;
    const double perMm = dpi / 25.4;
    const double step = StepPixels(dpi);
    const double width = std::round(std::max(kPatternLineMm * perMm, 1.0));
    const QPointF origin = toDevice.map(QPointF(0, 0));
    const double ox = std::round(std::fmod(origin.x(), step)), oy = std::round(std::fmod(origin.y(), step));
    // A line of odd width in whole pixels is centred on a pixel's middle.
    const double half = std::fmod(width, 2.0) == 1.0 ? 0.5 : 0.0;
    area.adjust(-step, -step, step, step);
    painter.save();
    painter.setClipPath(path, Qt::IntersectClip);
    painter.resetTransform();
    std::vector<QLineF> lines;
    // Diagonals x ± y = c: c runs `diag` from line to line.
    const double diag = DiagonalStepPixels(dpi);
    const double rising = std::round(std::fmod(origin.x() + origin.y(), diag));
    const double falling = std::round(std::fmod(origin.x() - origin.y(), diag));
    switch (kind) {
    case FillPattern::Horizontal: AddHatch(lines, area, 0, 1, step, oy + half); break;
    case FillPattern::Vertical: AddHatch(lines, area, 1, 0, step, ox + half); break;
    case FillPattern::CrossHatch:
        AddHatch(lines, area, 0, 1, step, oy + half);
        AddHatch(lines, area, 1, 0, step, ox + half);
        break;
    case FillPattern::DiagonalHatch: AddHatch(lines, area, 1, 1, diag, rising); break;
    case FillPattern::ReverseDiagonal: AddHatch(lines, area, 1, -1, diag, falling); break;
    case FillPattern::DiagonalCross:
        AddHatch(lines, area, 1, 1, diag, rising);
        AddHatch(lines, area, 1, -1, diag, falling);
        break;
    case FillPattern::Dots:
    case FillPattern::Checks: {
        const double x0 = ox + std::floor((area.left() - ox) / step) * step;
        const double y0 = oy + std::floor((area.top() - oy) / step) * step;
        const double cols = std::ceil((area.right() - x0) / step),
                     rows = std::ceil((area.bottom() - y0) / step);
        if (!(cols * rows < 4e6))
            break;
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        // Dots of whole pixels, square where they are too small to be
        // round: a blurred dot of two pixels reads as a grey smudge.
        const int d = std::max(1, int(std::lround(kPatternDotMm * perMm)));
        const bool round = d >= 5;
        painter.setRenderHint(QPainter::Antialiasing, round);
        for (int r = 0; r < int(rows); ++r)
            for (int c = 0; c < int(cols); ++c) {
                const double x = x0 + c * step, y = y0 + r * step;
                if (kind == FillPattern::Dots) {
                    const QRectF dot(x + std::floor((step - d) / 2), y + std::floor((step - d) / 2), d, d);
                    round ? painter.drawEllipse(dot) : painter.fillRect(dot, ink);
                } else if (((qint64(std::llround((x - ox) / step)) + qint64(std::llround((y - oy) / step))) &
                            1) == 0) {
                    painter.fillRect(QRectF(x, y, step, step), ink);
                }
            }
        break;
    }
    case FillPattern::Solid: break;
    }
    if (!lines.empty()) {
        QPen pen(ink);
        pen.setWidthF(width);
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        painter.drawLines(lines.data(), int(lines.size()));
    }
    painter.restore();
}

QBrush PatternBrush(ColorRef colour, int pattern, double dpi, const QTransform &toDevice)
{
    const int step = StepPixels(dpi);
    int tile = step;
    switch (FillPattern(pattern)) {
    case FillPattern::Checks: tile = 2 * step; break;
    case FillPattern::DiagonalHatch:
    case FillPattern::ReverseDiagonal:
    case FillPattern::DiagonalCross: tile = DiagonalStepPixels(dpi); break;
    default: break;
    }
    QImage image(tile, tile, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        // Lines on whole pixels stay crisp without smoothing; below print
        // resolution, smoothed diagonals and dots only turn grey.
        p.setRenderHint(QPainter::Antialiasing, dpi >= 200);
        QPainterPath all;
        all.addRect(0, 0, tile, tile);
        FillPatterned(p, all, colour, pattern, dpi);
    }
    QBrush brush(image);
    // Whole device pixels from the picture's origin, undoing the painter's
    // scale so that the tile is never stretched.
    const QPointF origin = toDevice.map(QPointF(0, 0));
    brush.setTransform(QTransform::fromTranslate(std::round(origin.x()), std::round(origin.y())) *
                       toDevice.inverted());
    return brush;
}

std::vector<QPolygonF> AreaRings(const Object &o, double tolerance)
{
    const QPointF *pts = o.points.constData();
    const qint32 *rings = o.rings.constData();
    int ringCount = int(o.rings.size());
    for (int i = 0; i < o.levels.size() && o.levels.tolerance(i) <= tolerance; ++i) {
        pts = o.levels.points(i);
        rings = o.levels.rings(i);
        ringCount = o.levels.ringCount(i);
    }
    std::vector<QPolygonF> out;
    out.reserve(size_t(ringCount));
    for (int r = 0; r < ringCount; ++r) {
        const qint32 n = rings[r];
        if (n >= 3)
            out.emplace_back(QList<QPointF>(pts, pts + n));
        pts += n;
    }
    return out;
}

} // namespace kartavel::canvas
