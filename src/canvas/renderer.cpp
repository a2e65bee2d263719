#include "canvas/renderer.h"

#include "canvas/area_fill.h"
#include "canvas/layer_cache.h"
#include "canvas/line_batch.h"
#include "canvas/object_resize.h"
#include "canvas/raster_shapes.h"
#include "canvas/spatial_index.h"
#include "util/fonts.h"

// The metafile player is its own part of the canvas; pictures still draw
// (as a placeholder frame) in a build without it.
#if __has_include("canvas/wmf_reader.h")
#include "canvas/wmf_reader.h"
#define KARTAVEL_HAVE_WMF 1
#else
#define KARTAVEL_HAVE_WMF 0
#endif

#include <QBuffer>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QImage>
#include <QImageReader>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <optional>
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
    // `rasterOf` set: drawing a run into a raster the painter holds for a
    // device of that many dots per inch.
    Render(QPainter &p, const Picture &pic, const QRectF &clip, const RenderOptions &o, double rasterOf = 0)
        : painter(p), picture(pic), options(o), clipRect(clip), inRaster(rasterOf > 0)
    {
        const QTransform t = painter.combinedTransform();
        const double sx = std::hypot(t.m11(), t.m12());
        const double sy = std::hypot(t.m21(), t.m22());
        scale = std::sqrt(sx * sy);
        if (!(scale > 0) || !std::isfinite(scale))
            scale = 1;
        QPaintDevice *dev = painter.device();
        dpi = inRaster ? rasterOf : dev ? double(dev->logicalDpiY()) : 96.0;
        if (dpi <= 0)
            dpi = 96;
        patternDpi = o.patternDpi > 0 && std::isfinite(o.patternDpi) ? o.patternDpi : dpi;
        QPaintEngine *engine = painter.paintEngine();
        vectorDevice = engine && engine->type() != QPaintEngine::Raster;
        paperWidths = o.paperWidths;
        const bool paperLike = vectorDevice || paperWidths;
        rasterDevice = IsRasterPainter(painter);
        // Vector output keeps detail down to 0.15 mm on paper, half the width
        // of a coastline; finer than that nobody sees, and it only swells the
        // file (and its compression, most of the time a PDF page takes).
        const double pixels = paperLike ? std::max(0.6, 0.15 * dpi / 25.4) : 0.6;
        tolerance = pixels / scale;
        onePixel = 1.0 / scale;
        toDevice = t;
        // Objects smaller than a dot are drawn as one: a pixel and a half on
        // screen, a fifth of a millimetre on paper (finer is lost under the pen).
        dotSize = (paperLike ? std::max(1.0, 0.2 * dpi / 25.4) : 1.5) / scale;
        batch.emplace(painter, toDevice, scale, clip, dotSize, vectorDevice);
    }

    // Draws the objects at positions [begin, end) that touch `touching`
    // (the whole clipped area when null).
    void run(int begin, int end, const QRectF *touching = nullptr)
    {
        index = picture.index();
        // A margin for pens and text that reach past an object's bounds.
        const double margin = 16.0 / scale;
        const QRectF wanted = (touching ? *touching : clipRect).adjusted(-margin, -margin, margin, margin);
        std::vector<int> hits;
        index->query(wanted, begin, end, hits);
        const auto &objects = picture.objects();
        // The map's areas and line layers come from rasters kept between
        // repaints: on pixels, when the whole picture is drawn.
        const bool runRasters = rasterDevice && !inRaster && begin == 0 && end == index->size();
        int doneUntil = -1, triedUntil = -1;
        for (int pos : hits) {
            if (!index->shownAt(pos) || pos < doneUntil)
                continue;
            if (runRasters && pos >= triedUntil) {
                const auto [a, b] = CachedRunAt(*index, pos);
                triedUntil = std::max(b, pos + 1);
                if (b > a) {
                    flush();
                    if (drawRunFromRaster(a, b)) {
                        doneUntil = b;
                        continue;
                    }
                }
            }
            const SpatialIndex::Look &look = index->lookAt(pos);
            const QRectF &bounds = index->boundsAt(pos);
            // Most objects of a zoomed-out map are dots: settle them from the
            // index alone, without touching the objects.
            if (look.lineStyle == 0 && !look.filled && isLine(look.type) && bounds.width() < dotSize &&
                bounds.height() < dotSize) {
                useBatch(LineBatch::StyleKey{look.color, look.width, 0});
                dot(bounds.center());
                continue;
            }
            draw(objects[size_t(index->slotAt(pos))], bounds);
        }
        flush();
        if (options.selection && !inRaster)
            drawSelection(*index, hits);
    }

private:
    static bool isLine(quint8 type)
    {
        switch (ObjType(type)) {
        case ObjType::Line:
        case ObjType::Polyline:
        case ObjType::Polygon:
        case ObjType::Freehand: return true;
        default: return false;
        }
    }

    // A pen for the painter's own transformation, or (`deviceUnits`) for
    // drawing with the transformation reset.
    QPen penFor(const Object &o) const { return penFor(o.lineColor, o.lineWidth, o.lineStyle, false); }
    QPen penFor(ColorRef color, double width, int style, bool deviceUnits) const
    {
        QPen pen(ToQColor(color));
        double px = PenWidthInPixels(width, dpi);
        if (paperWidths) {
            px = std::max(width, 0.05) * dpi / 25.4;
            // A pixel cannot be partly covered by a line; a line thinner
            // than one is shown as one pixel of its share of the ink.
            if (px < 1) {
                QColor ink = pen.color();
                ink.setAlphaF(float(ink.alphaF() * px));
                pen.setColor(ink);
                px = 0;
            }
        }
        // Up to about one pixel Qt's fast thin-line path is used; it looks the same.
        else if (px < 1.5 && !vectorDevice)
            px = 0;
        if (vectorDevice && px > 0) {
            // A width of the file's own, in the units the line is drawn in:
            // SVG readers that ignore widths kept apart from the
            // transformation drew those lines a seventh of a pixel wide.
            pen.setWidthF(deviceUnits ? px : px / scale);
        } else {
            // Cosmetic: the width is in device pixels, whatever the transformation.
            pen.setWidthF(px);
            pen.setCosmetic(true);
        }
        pen.setStyle(ToPenStyle(style));
        // Square caps close the joints between the separate segments of a
        // batch; round caps and joins would cost a curve at every vertex.
        pen.setCapStyle(style == 0 ? Qt::SquareCap : Qt::FlatCap);
        pen.setJoinStyle(Qt::BevelJoin);
        return pen;
    }
    using Vertices = VertexSpan;
    Vertices verticesFor(const Object &o) const
    {
        Vertices best{o.points.constData(), o.points.size()};
        for (int i = 0; i < o.levels.size() && o.levels.tolerance(i) <= tolerance; ++i)
            best = Vertices{o.levels.points(i), o.levels.count(i)};
        return best;
    }

    // Lines of one pen go through the batch (line_batch.h).
    void useBatch(const LineBatch::StyleKey &key)
    {
        if (batch->needs(key))
            batch->start(key, penFor(key.color, key.width, key.style, vectorDevice));
    }
    void dot(const QPointF &c) { batch->dot(c); }
    void flush() { batch->flush(); }

    void batchDashes(const Object &o, const QRectF &bounds, bool closed)
    {
        useBatch(LineBatch::StyleKey{o.lineColor, float(o.lineWidth), LineBatch::kCutDashes + o.lineStyle});
        if (bounds.width() < dotSize && bounds.height() < dotSize) {
            dot(bounds.center());
            return;
        }
        batch->dashes(verticesFor(o), o.lineStyle, closed);
    }

    void batchSegments(const Object &o, const QRectF &bounds, bool closed)
    {
        useBatch(LineBatch::StyleKey{o.lineColor, float(o.lineWidth), o.lineStyle});
        if (bounds.width() < dotSize && bounds.height() < dotSize) {
            dot(bounds.center());
            return;
        }
        batch->segments(verticesFor(o), closed);
    }

    // The pattern a fill is drawn with: its own, or the one the black-and-
    // white table gives its colour.
    int patternOf(const Object &o) const
    {
        if (options.colourPatterns) {
            const auto it = options.colourPatterns->constFind(o.fillColor);
            if (it != options.colourPatterns->constEnd())
                return *it < kFillPatternCount ? *it : 0;
        }
        return o.fillPattern < kFillPatternCount ? o.fillPattern : 0;
    }

    // The ink of a fill's pattern: its colour, but black where the
    // black-and-white table turned the colour into a pattern (a pale
    // colour's lines would all but vanish on a black-and-white printer).
    ColorRef inkOf(const Object &o) const
    {
        if (options.colourPatterns && options.colourPatterns->contains(o.fillColor))
            return 0;
        return o.fillColor;
    }

    void drawArea(QPainter &target, const Object &o)
    {
        if (!IsRasterPainter(target)) {
            // In whole device units, as lines are: shorter numbers, smaller
            // files, and borders drawn over them land on the same points.
            const QTransform t = target.combinedTransform();
            QPainterPath path;
            path.setFillRule(Qt::OddEvenFill);
            for (const QPolygonF &ring : AreaRings(o, tolerance)) {
                QPolygonF device;
                device.reserve(ring.size());
                for (const QPointF &p : ring) {
                    const QPointF d = t.map(p);
                    const QPointF r(std::round(d.x()), std::round(d.y()));
                    if (device.isEmpty() || device.last() != r)
                        device.push_back(r);
                }
                if (device.size() >= 3) {
                    path.moveTo(device[0]);
                    for (qsizetype k = 1; k < device.size(); ++k)
                        path.lineTo(device[k]);
                    path.closeSubpath();
                }
            }
            if (path.isEmpty())
                return;
            target.save();
            target.resetTransform();
            FillPatterned(target, path, inkOf(o), patternOf(o), patternDpi);
            target.restore();
            return;
        }
        // On pixels: the pattern as a tiled brush, and the fill within the
        // time the shapes of one drawing may take (rings scattered across a
        // huge plane cost Qt's filler minutes).
        const int pattern = patternOf(o);
        target.setPen(Qt::NoPen);
        target.setBrush(pattern ? PatternBrush(inkOf(o), pattern, patternDpi, target.combinedTransform())
                                : QBrush(ToQColor(o.fillColor)));
        if (spentMs > kShapeBudgetMs) {
            DrawPlaceholder(target, o.bounds());
            return;
        }
        QElapsedTimer clock;
        clock.start();
        const DrawBudget budget{&clock, kShapeBudgetMs - spentMs};
        if (!DrawRingsBounded(target, AreaRings(o, tolerance), true, true, Qt::OddEvenFill, budget))
            DrawPlaceholder(target, o.bounds());
        spentMs += clock.elapsed();
    }

    // The run [begin, end) from the raster kept for this view, where one can
    // be kept; false when it must be drawn object by object.
    bool drawRunFromRaster(int begin, int end)
    {
        const QTransform t = painter.combinedTransform();
        RunRasterKey key;
        key.begin = begin;
        key.end = end;
        key.scaleX = t.m11();
        key.scaleY = t.m22();
        key.fractionX = t.dx() - std::floor(t.dx());
        key.fractionY = t.dy() - std::floor(t.dy());
        key.dpi = patternDpi;
        key.tolerance = tolerance;
        key.antialias = options.antialias;
        key.paperWidths = paperWidths;
        if (options.colourPatterns)
            for (auto it = options.colourPatterns->begin(); it != options.colourPatterns->end(); ++it)
                key.patterns += (quint64(it.key()) * 0x9E3779B97F4A7C15ull) ^ (quint64(it.value()) + 1) << 7;
        return DrawRunFromRaster(painter, *index, key, clipRect,
                                 [this, begin, end](QPainter &p, const QRectF &area, const QRectF &touching) {
                                     Render r(p, picture, area, options, dpi);
                                     r.run(begin, end, &touching);
                                 });
    }

    // A rectangle, ellipse or polygon whose inside has a pattern: the
    // pattern first, then the outline over it.
    void fillShape(const Object &o, const QPainterPath &path)
    {
        painter.save();
        FillPatterned(painter, path, inkOf(o), patternOf(o), patternDpi);
        painter.restore();
    }

    void draw(const Object &o, const QRectF &bounds)
    {
        switch (o.type) {
        case ObjType::Layer: return;
        case ObjType::Area:
            // Unfilled areas leave no trace at all.
            if (o.transparent)
                return;
            flush();
            drawArea(painter, o);
            return;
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
            if (rasterDevice && !filled && o.lineStyle > 0 && o.lineStyle < LineBatch::kCutDashes) {
                batchDashes(o, bounds, closed);
                return;
            }
            flush();
            const Vertices pts = verticesFor(o);
            bool brushed = filled;
            if (filled && patternOf(o) != 0) {
                QPainterPath path;
                path.setFillRule(Qt::OddEvenFill);
                path.addPolygon(QPolygonF(QList<QPointF>(pts.data, pts.data + pts.size)));
                path.closeSubpath();
                fillShape(o, path);
                brushed = false;
            }
            painter.setPen(penFor(o));
            painter.setBrush(brushed ? QBrush(ToQColor(o.fillColor)) : QBrush(Qt::NoBrush));
            if (rasterDevice) {
                drawBounded(pts, closed, brushed, bounds);
            } else if (closed) {
                painter.drawPolygon(pts.data, int(pts.size));
            } else {
                painter.drawPolyline(pts.data, int(pts.size));
            }
            return;
        }
        case ObjType::Rectangle:
        case ObjType::Ellipse:
            flush();
            if (!o.transparent && patternOf(o) != 0) {
                QPainterPath path;
                if (o.type == ObjType::Rectangle)
                    path.addRect(o.rect);
                else
                    path.addEllipse(o.rect);
                fillShape(o, path);
                painter.setBrush(Qt::NoBrush);
            } else {
                painter.setBrush(o.transparent ? QBrush(Qt::NoBrush) : QBrush(ToQColor(o.fillColor)));
            }
            painter.setPen(penFor(o));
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

    // On pixels, within the time the shapes of one drawing may take
    // together; what is left over shows as a placeholder.
    void drawBounded(const Vertices &pts, bool closed, bool filled, const QRectF &bounds)
    {
        if (spentMs > kShapeBudgetMs) {
            DrawPlaceholder(painter, bounds);
            return;
        }
        QElapsedTimer clock;
        clock.start();
        const DrawBudget budget{&clock, kShapeBudgetMs - spentMs};
        if (!DrawPolyBounded(painter, pts.data, pts.size, closed, filled, Qt::OddEvenFill, budget))
            DrawPlaceholder(painter, bounds);
        spentMs += clock.elapsed();
    }

    void drawText(const Object &o)
    {
        if (o.text.isEmpty() || o.fontSize <= 0)
            return;
        // Font sizes are points at the picture's own size: 20 units a point.
        const double units = o.fontSize * 20.0;
        const QTransform t = painter.combinedTransform();
        const double sx = std::hypot(t.m11(), t.m12()), sy = std::hypot(t.m21(), t.m22());
        const double height = units * sy; // device pixels
        if (!(height >= 0.5))
            return; // too small to see
        QFont font(o.fontName.isEmpty() ? QStringLiteral("Liberation Sans") : ResolveFontFamily(o.fontName));
        font.setPointSizeF(std::max(0.01, units * 72.0 / dpi));
        // Water names in italics, a range's name spread along it.
        font.setItalic(o.tag(kItalicTextTag) == QLatin1String("1"));
        const double spacing = o.tag(kLetterSpacingTag).toDouble();
        if (spacing > 0 && spacing < 1e5)
            font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
        painter.setFont(font);
        const QFontMetricsF fm(font, painter.device());
        const QRectF area(o.rect.topLeft(), QSizeF(1e7, 1e7));
        const QRectF used = fm.boundingRect(area, Qt::AlignLeft | Qt::AlignTop, o.text);
        if (o.backStyle == 1)
            painter.fillRect(used, ToQColor(o.fillColor));
        const double stretch = sx / sy;
        if (height <= 512 && stretch >= 0.25 && stretch <= 4) {
            painter.setPen(ToQColor(o.textColor));
            painter.drawText(area, Qt::AlignLeft | Qt::AlignTop, o.text);
            return;
        }
        // Huge or strongly stretched glyphs are filled as outlines: Qt's
        // glyph cache cannot hold them.
        QPainterPath path;
        const QStringList lines = o.text.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i)
            path.addText(area.left(), area.top() + fm.ascent() + double(i) * fm.lineSpacing(), font,
                         lines[i]);
        painter.fillPath(path, ToQColor(o.textColor));
    }

    void drawImage(const Object &o)
    {
        SpatialIndex::Decoded &d = index->decodedImages()[o.handle];
        if (d.raster.isNull() && !d.metafile && !d.failed) {
            qint64 &used = index->decodedBytes();
            const qint64 left = SpatialIndex::kMaxDecodedBytes - used;
            if (o.image.format == ImageFormat::Raster) {
                QBuffer buffer;
                buffer.setData(o.image.bytes);
                buffer.open(QIODevice::ReadOnly);
                QImageReader reader(&buffer);
                const QSize size = reader.size();
                // The header tells the size before any pixel is unpacked.
                if (size.isValid() && qint64(size.width()) * size.height() * 4 <= left) {
                    reader.setAllocationLimit(int(std::max<qint64>(1, left >> 20)));
                    d.raster = reader.read();
                    used += d.raster.sizeInBytes();
                }
            }
#if KARTAVEL_HAVE_WMF
            else if (o.image.format == ImageFormat::Wmf) {
                if (auto wmf = WmfPicture::load(o.image.bytes, nullptr, (left - o.image.bytes.size()) / 4)) {
                    used += wmf->decodedBytes();
                    d.metafile = std::make_shared<const WmfPicture>(std::move(*wmf));
                }
            }
#endif
            d.failed = d.raster.isNull() && !d.metafile;
        }
        if (!d.raster.isNull()) {
            painter.drawImage(o.rect, d.raster);
            return;
        }
#if KARTAVEL_HAVE_WMF
        if (d.metafile) {
            static_cast<const WmfPicture *>(d.metafile.get())->play(painter, o.rect);
            return;
        }
#endif
        // Unreadable pictures, and those beyond the memory allowed for one
        // picture file: a frame that shows where the picture sits.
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
        // Handles stay the same size on screen at every zoom (the painter's
        // units are the screen's pixels here).
        const double h = kHandlePixels;
        for (int pos : hits) {
            const Object &o = objects[size_t(index.slotAt(pos))];
            if (!o.selected || !index.shownAt(pos))
                continue;
            for (const QPointF &at : HandlePoints(o)) {
                const QPointF c = toDevice.map(at);
                painter.drawRect(QRectF(std::round(c.x() - h / 2), std::round(c.y() - h / 2), h - 1, h - 1));
            }
        }
        painter.restore();
    }

    QPainter &painter;
    const Picture &picture;
    std::shared_ptr<const SpatialIndex> index;
    const RenderOptions &options;
    QRectF clipRect;
    double scale = 1; // device pixels per picture unit
    double dpi = 96;
    double patternDpi = 96;
    double tolerance = 1;
    double onePixel = 1;
    bool inRaster = false;
    bool vectorDevice = false;
    bool paperWidths = false;
    bool rasterDevice = false;
    // Time the polygons and outlines of one drawing may take on pixels.
    static constexpr qint64 kShapeBudgetMs = 2000;
    qint64 spentMs = 0;
    QTransform toDevice;
    double dotSize = 1;
    std::optional<LineBatch> batch;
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
