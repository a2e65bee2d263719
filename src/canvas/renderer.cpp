#include "canvas/renderer.h"

#include "canvas/spatial_index.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <cmath>
#include <vector>

namespace kartavel::canvas {

double PenWidthInPixels(double millimetres, double dpi)
{
    const double perMm = dpi / 25.4;
    return std::max({millimetres * perMm, 0.05 * perMm, 1.0});
}

Qt::PenStyle ToPenStyle(int lineStyle)
{
    switch (lineStyle) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
    }
}

namespace {

class Render {
public:
    Render(QPainter &p, const Picture &pic, const QRectF &clip, const RenderOptions &o)
        : painter(p), picture(pic), options(o), clipRect(clip)
    {
        const QTransform t = painter.combinedTransform();
        const double sx = std::hypot(t.m11(), t.m12());
        const double sy = std::hypot(t.m21(), t.m22());
        scale = std::sqrt(sx * sy);
        if (!(scale > 0) || !std::isfinite(scale))
            scale = 1;
        QPaintDevice *dev = painter.device();
        dpi = dev ? double(dev->logicalDpiY()) : 96.0;
        if (dpi <= 0)
            dpi = 96;
        tolerance = 0.6 / scale;
        onePixel = 1.0 / scale;
    }

    void run(int begin, int end)
    {
        const auto index = picture.index();
        // A margin for pens and text that reach past an object's bounds.
        const double margin = 16.0 / scale;
        const QRectF wanted = clipRect.adjusted(-margin, -margin, margin, margin);
        cull = clipRect.adjusted(-2 * onePixel, -2 * onePixel, 2 * onePixel, 2 * onePixel);
        std::vector<int> hits;
        index->query(wanted, begin, end, hits);
        const auto &objects = picture.objects();
        for (int pos : hits) {
            const Object &o = objects[size_t(index->slotAt(pos))];
            if (!shown(*index, pos, o))
                continue;
            draw(o, index->boundsAt(pos));
        }
        flush();
        if (options.selection)
            drawSelection(*index, hits);
    }

private:
    bool shown(const SpatialIndex &index, int pos, const Object &o) const
    {
        if (!o.visible)
            return false;
        const auto &objects = picture.objects();
        for (int p = index.parentAt(pos); p >= 0; p = index.parentAt(p))
            if (!objects[size_t(index.slotAt(p))].visible)
                return false;
        return true;
    }

    QPen penFor(const Object &o) const
    {
        QPen pen(ToQColor(o.lineColor));
        double px = PenWidthInPixels(o.lineWidth, dpi);
        // Up to about one pixel Qt's fast thin-line path is used; it looks the same.
        if (px < 1.5)
            px = 0;
        // Cosmetic: the width is in device pixels, whatever the transformation.
        pen.setWidthF(px);
        pen.setCosmetic(true);
        pen.setStyle(ToPenStyle(o.lineStyle));
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        return pen;
    }
    const QVector<QPointF> &verticesFor(const Object &o) const
    {
        const QVector<QPointF> *best = &o.points;
        for (const LevelOfDetail &l : o.levels) {
            if (l.tolerance <= tolerance)
                best = &l.points;
            else
                break;
        }
        return *best;
    }

    void batchSegments(const Object &o, const QRectF &bounds, bool closed)
    {
        const QPen pen = penFor(o);
        if (!(pen == batchPen)) {
            flush();
            batchPen = pen;
        }
        if (bounds.width() < onePixel && bounds.height() < onePixel) {
            // Smaller than a pixel: one dot says as much.
            const QPointF c = bounds.center();
            lines.push_back(QLineF(c, c + QPointF(onePixel * 0.5, 0)));
            return;
        }
        const QVector<QPointF> &pts = verticesFor(o);
        const qsizetype n = pts.size();
        const auto out = [&](const QPointF &a, const QPointF &b) {
            return (a.x() < cull.left() && b.x() < cull.left()) ||
                   (a.x() > cull.right() && b.x() > cull.right()) ||
                   (a.y() < cull.top() && b.y() < cull.top()) ||
                   (a.y() > cull.bottom() && b.y() > cull.bottom());
        };
        for (qsizetype i = 1; i < n; ++i)
            if (!out(pts[i - 1], pts[i]))
                lines.push_back(QLineF(pts[i - 1], pts[i]));
        if (closed && n > 2 && !out(pts[n - 1], pts[0]))
            lines.push_back(QLineF(pts[n - 1], pts[0]));
    }

    void flush()
    {
        if (lines.empty())
            return;
        painter.setPen(batchPen);
        painter.setBrush(Qt::NoBrush);
        painter.drawLines(lines.data(), int(lines.size()));
        lines.clear();
    }

    void draw(const Object &o, const QRectF &bounds)
    {
        switch (o.type) {
        case ObjType::Layer: return;
        case ObjType::Line:
        case ObjType::Polyline:
        case ObjType::Freehand:
        case ObjType::Polygon: {
            const bool closed = o.type == ObjType::Polygon;
            const bool filled = closed && !o.transparent;
            if (o.lineStyle == 0 && !filled) {
                batchSegments(o, bounds, closed);
                return;
            }
            flush();
            painter.setPen(penFor(o));
            const QVector<QPointF> &pts = verticesFor(o);
            if (closed) {
                painter.setBrush(filled ? QBrush(ToQColor(o.fillColor)) : QBrush(Qt::NoBrush));
                painter.drawPolygon(pts.constData(), int(pts.size()));
            } else {
                painter.drawPolyline(pts.constData(), int(pts.size()));
            }
            return;
        }
        case ObjType::Rectangle:
        case ObjType::Ellipse:
            flush();
            painter.setPen(penFor(o));
            painter.setBrush(o.transparent ? QBrush(Qt::NoBrush) : QBrush(ToQColor(o.fillColor)));
            if (o.type == ObjType::Rectangle)
                painter.drawRect(o.rect);
            else
                painter.drawEllipse(o.rect);
            return;
        case ObjType::Text:
            flush();
            drawText(o);
            return;
        case ObjType::Picture:
            flush();
            drawImage(o);
            return;
        }
    }

    void drawText(const Object &o)
    {
        if (o.text.isEmpty() || o.fontSize <= 0)
            return;
        // Font sizes are points at the picture's own size: 20 units a point.
        QFont font(o.fontName.isEmpty() ? QStringLiteral("Liberation Sans") : o.fontName);
        font.setPointSizeF(std::max(0.01, o.fontSize * 20.0 * 72.0 / dpi));
        painter.setFont(font);
        const QFontMetricsF fm(font, painter.device());
        const QRectF area(o.rect.topLeft(), QSizeF(1e7, 1e7));
        const QRectF used = fm.boundingRect(area, Qt::AlignLeft | Qt::AlignTop, o.text);
        if (o.backStyle == 1)
            painter.fillRect(used, ToQColor(o.fillColor));
        painter.setPen(ToQColor(o.textColor));
        painter.drawText(area, Qt::AlignLeft | Qt::AlignTop, o.text);
    }

    void drawImage(const Object &o)
    {
        if (o.image.format == ImageFormat::Raster) {
            const QImage img = QImage::fromData(o.image.bytes);
            if (!img.isNull()) {
                painter.drawImage(o.rect, img);
                return;
            }
        }
        // Metafiles (until their player is wired in) and unreadable
        // pictures: a frame that shows where the picture sits.
        QPen pen(QColor(128, 128, 128));
        pen.setCosmetic(true);
        pen.setStyle(Qt::DashLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(o.rect);
        painter.drawLine(o.rect.topLeft(), o.rect.bottomRight());
        painter.drawLine(o.rect.bottomLeft(), o.rect.topRight());
    }

    void drawSelection(const SpatialIndex &index, const std::vector<int> &hits)
    {
        const auto &objects = picture.objects();
        const QTransform toDevice = painter.combinedTransform();
        painter.save();
        painter.setWorldTransform(QTransform());
        painter.setRenderHint(QPainter::Antialiasing, false);
        QPen pen(Qt::black);
        pen.setCosmetic(true);
        painter.setPen(pen);
        painter.setBrush(Qt::white);
        const double h = 5;
        for (int pos : hits) {
            const Object &o = objects[size_t(index.slotAt(pos))];
            if (!o.selected || !shown(index, pos, o))
                continue;
            const QRectF r = toDevice.mapRect(index.boundsAt(pos));
            const double xs[] = {r.left(), r.center().x(), r.right()};
            const double ys[] = {r.top(), r.center().y(), r.bottom()};
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    if (i != 1 || j != 1)
                        painter.drawRect(QRectF(xs[i] - h / 2, ys[j] - h / 2, h, h));
        }
        painter.restore();
    }

    QPainter &painter;
    const Picture &picture;
    const RenderOptions &options;
    QRectF clipRect;
    QRectF cull;
    double scale = 1; // device pixels per picture unit
    double dpi = 96;
    double tolerance = 1;
    double onePixel = 1;
    QPen batchPen;
    std::vector<QLineF> lines;
};

} // namespace

void RenderPicture(QPainter &painter, const Picture &picture, const QRectF &clip, const QRectF &target,
                   Handle only, const RenderOptions &options)
{
    if (!clip.isValid() || !target.isValid() || clip.width() <= 0 || clip.height() <= 0)
        return;
    painter.save();
    painter.setClipRect(target, Qt::IntersectClip);
    if (options.background && picture.backColor() != Picture::kNoBackColor && only == kNoHandle)
        painter.fillRect(target, ToQColor(picture.backColor()));
    painter.setRenderHint(QPainter::Antialiasing, options.antialias);
    painter.setRenderHint(QPainter::TextAntialiasing, options.antialias);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, options.antialias);
    const double sx = target.width() / clip.width();
    const double sy = target.height() / clip.height();
    painter.setTransform(
        QTransform(sx, 0, 0, sy, target.left() - clip.left() * sx, target.top() - clip.top() * sy), true);
    Render r(painter, picture, clip, options);
    int begin = 0, end = picture.objectCount();
    if (only != kNoHandle) {
        std::tie(begin, end) = picture.index()->rangeOf(only);
    }
    r.run(begin, end);
    painter.restore();
}

} // namespace kartavel::canvas
