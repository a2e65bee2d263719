// The records of a metafile that draw: lines, shapes, text and bitmaps.
#include <QFontMetricsF>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "canvas/raster_shapes.h"
#include "canvas/wmf_player.h"
#include "util/fonts.h"

namespace kartavel::canvas::wmf {

// Non-cosmetic pens are capped at deviceCap() device pixels. With deviceScale 2 and a cap of 1000,
// a width of 800 becomes 500. Shapes that are not filled get no brush. Background mode and colour
// are set for Qt's opaque drawing.
void Player::prepare(bool fill)
{
    QPen pen = s.pen;
    if (!pen.isCosmetic()) {
        const double scale = deviceScale();
        if (pen.widthF() * scale > deviceCap())
            pen.setWidthF(deviceCap() / scale);
    }
    p->setPen(pen);
    p->setBrush(fill ? s.brush : QBrush(Qt::NoBrush));
    p->setBackgroundMode(s.opaqueBk ? Qt::OpaqueMode : Qt::TransparentMode);
    p->setBackground(s.bkColor);
}

// Without a painter the record only has its bounds noted, by the caller.
void Player::drawShape(const QPainterPath &path, bool fill)
{
    if (!p)
        return;
    prepare(fill);
    p->drawPath(path);
}

// Reads `count` points as x, y pairs of signed words from word `at`. A negative count, or too few
// words, gives an empty polygon.
QPolygonF Player::points(Params &a, qsizetype at, qsizetype count)
{
    QPolygonF poly;
    if (count < 0 || !a.need(at + 2 * count))
        return poly;
    poly.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        poly.append(QPointF(a.s(at + 2 * i), a.s(at + 2 * i + 1)));
    return poly;
}

// The four words come as bottom, right, top, left. Normalizing keeps reversed corners from giving
// a negative size.
QRectF Player::rectFrom(Params &a, qsizetype at)
{
    const double bottom = a.s(at), right = a.s(at + 1), top = a.s(at + 2), left = a.s(at + 3);
    return QRectF(QPointF(left, top), QPointF(right, bottom)).normalized();
}

void Player::drawPoly(const QPolygonF &poly, bool closed)
{
    // Only closed shapes are filled.
    prepare(closed);
    // On pixels, clipped to the target and filled by rows with the clock
    // checked as it goes: Qt's own fill of one record of a few thousand
    // scattered points took a minute.
    if (IsRasterPainter(*p)) {
        const DrawBudget budget{&mClock, WmfLimits::kMaxPlayMilliseconds};
        // When the bounded fill gives up, for instance because time ran out, a placeholder marks
        // the polygon's bounding box instead.
        if (!DrawPolyBounded(*p, poly.constData(), poly.size(), closed, closed, s.fillRule, budget))
            DrawPlaceholder(*p, poly.boundingRect());
        return;
    }
    // One record may hold 32,767 points spread over the whole plane; stroked
    // in one call that takes minutes, so long outlines are drawn in pieces
    // and the time budget is checked between them.
    if (poly.size() <= kPolyPiece) {
        if (closed)
            p->drawPolygon(poly, s.fillRule);
        else
            p->drawPolyline(poly);
        return;
    }
    // The interior is filled once without a pen. The brush is then cleared so that the strokes
    // below do not fill.
    if (closed) {
        const QPen pen = p->pen();
        p->setPen(Qt::NoPen);
        p->drawPolygon(poly, s.fillRule);
        p->setPen(pen);
        p->setBrush(Qt::NoBrush);
    }
    strokePieces(poly, closed);
}

// The pieces share their end points. With n = 10 and pieces of 4 segments, the polylines are
// points 0–4, 4–8 and 8–9, and the closing edge is drawn on its own.
void Player::strokePieces(const QPolygonF &poly, bool closed)
{
    if (p->pen().style() == Qt::NoPen)
        return;
    const qsizetype n = poly.size();
    for (qsizetype i = 0; i < n - 1 && !timeUp(); i += kPolyPiece)
        p->drawPolyline(poly.constData() + i, int(std::min(kPolyPiece + 1, n - i)));
    if (closed && n > 1 && !timeUp())
        p->drawLine(poly.last(), poly.first());
}

void Player::fillRect(const QRectF &r, const QBrush &b)
{
    // Bounds are noted even when nothing is drawn.
    note(r);
    if (!p)
        return;
    p->setPen(Qt::NoPen);
    p->setBrush(b);
    p->drawRect(r);
}

// Parameter words give y before x. False means the record's parameters were too short or bad.
bool Player::drawRecord(quint16 fn, Params &a)
{
    switch (fn) {
    // --- Lines and shapes.
    case kMoveTo: s.current = QPointF(a.s(1), a.s(0)); return true;
    case kLineTo: {
        const QPointF to(a.s(1), a.s(0));
        QPolygonF line{s.current, to};
        note(line);
        if (p) {
            prepare(false);
            // Drawing starts from the old current point, which the record then moves to its end.
            p->drawLine(s.current, to);
        }
        s.current = to;
        return true;
    }
    case kPolyline:
    case kPolygon: {
        // Word 0 holds the point count, and the points follow from word 1.
        const QPolygonF poly = points(a, 1, a.s(0));
        if (a.bad())
            return false;
        note(poly);
        if (p && !poly.isEmpty())
            drawPoly(poly, fn == kPolygon);
        return true;
    }
    case kPolyPolygon: {
        // Word 0 holds the number of polygons, then one point count per polygon, then all their
        // points in a row; `at` moves past each polygon read.
        const int count = a.u(0);
        if (!a.need(1 + count))
            return false;
        QPainterPath path;
        path.setFillRule(s.fillRule);
        std::vector<QPolygonF> polys;
        qsizetype at = 1 + count, total = 0;
        for (int i = 0; i < count; ++i) {
            QPolygonF poly = points(a, at, a.u(1 + i));
            if (a.bad())
                return false;
            at += 2 * qsizetype(poly.size());
            total += poly.size();
            note(poly);
            if (!poly.isEmpty() && p) {
                path.addPolygon(poly);
                path.closeSubpath();
                polys.push_back(std::move(poly));
            }
        }
        if (!p)
            return true;
        if (IsRasterPainter(*p)) {
            prepare(true);
            const DrawBudget budget{&mClock, WmfLimits::kMaxPlayMilliseconds};
            if (!DrawRingsBounded(*p, polys, true, true, s.fillRule, budget))
                DrawPlaceholder(*p, path.boundingRect());
            return true;
        }
        // Whether to stroke in pieces is judged on the points of all rings together.
        if (total <= kPolyPiece) {
            drawShape(path, true);
            return true;
        }
        // Long outlines: fill once, then stroke in pieces (see drawPoly).
        prepare(true);
        const QPen pen = p->pen();
        p->setPen(Qt::NoPen);
        p->drawPath(path);
        p->setPen(pen);
        p->setBrush(Qt::NoBrush);
        for (const QPolygonF &poly : polys)
            strokePieces(poly, true);
        return true;
    }
    case kRectangle:
    case kEllipse: {
        const QRectF r = rectFrom(a, 0);
        note(r);
        QPainterPath path;
        fn == kRectangle ? path.addRect(r) : path.addEllipse(r);
        drawShape(path, true);
        return true;
    }
    case kRoundRect: {
        // The corner ellipse's width and height are diameters, and Qt takes radii.
        const double h = a.s(0), w = a.s(1);
        const QRectF r = rectFrom(a, 2);
        note(r);
        QPainterPath path;
        path.addRoundedRect(r, std::abs(w) / 2, std::abs(h) / 2);
        drawShape(path, true);
        return true;
    }
    case kArc:
    case kPie:
    case kChord: {
        // The end point's words come before the start point's.
        const QPointF end(a.s(1), a.s(0)), start(a.s(3), a.s(2));
        const QRectF r = rectFrom(a, 4);
        if (a.bad())
            return false;
        note(r);
        if (!p || r.width() <= 0 || r.height() <= 0)
            return true;
        // Arcs run counter-clockwise as seen on the device; the angles are of
        // the rays from the centre through the given points.
        const QPointF c = r.center();
        const double rx = r.width() / 2, ry = r.height() / 2;
        const auto angle = [&](QPointF q) {
            return std::atan2(-(q.y() - c.y()) / ry, (q.x() - c.x()) / rx) * 180.0 / M_PI;
        };
        const QTransform m = mapping();
        // When the mapping flips exactly one axis, the device's counter-clockwise runs clockwise
        // in logical units. The sweep is brought into (0, 360] on the device and then turned back.
        // With a0 at 0 and the end at 90: 90 becomes −90, then 270, then −270. Equal start and end
        // points give a full 360.
        const bool flipped = m.m11() * m.m22() < 0;
        const double a0 = angle(start);
        double sweep = angle(end) - a0;
        if (flipped)
            sweep = -sweep;
        while (sweep <= 0)
            sweep += 360;
        while (sweep > 360)
            sweep -= 360;
        if (flipped)
            sweep = -sweep;
        QPainterPath path;
        // A pie runs from the centre. A chord starts on the arc, and closing the path draws its
        // straight edge.
        if (fn == kPie)
            path.moveTo(c);
        else
            path.arcMoveTo(r, a0);
        path.arcTo(r, a0, sweep);
        if (fn != kArc)
            path.closeSubpath();
        drawShape(path, fn != kArc);
        return true;
    }
    case kPatBlt: {
        const quint32 rop = a.u32(0);
        // The raster operation fills words 0 and 1, and x, y, width, height lie at words 5 to 2.
        // Raster operations other than the three below draw nothing.
        const QRectF r = QRectF(a.s(5), a.s(4), a.s(3), a.s(2)).normalized();
        if (rop == kPatCopy)
            fillRect(r, s.brush);
        else if (rop == kBlackness || rop == kWhiteness)
            fillRect(r, rop == kBlackness ? Qt::black : Qt::white);
        return true;
    }

    // --- Text.
    case kTextOut: {
        const int count = a.u(0);
        // The string's bytes are padded to whole words. The y and x of the position follow it.
        const qsizetype strWords = (count + 1) / 2;
        if (!a.need(1 + strWords + 2))
            return false;
        const QString text = DecodeCp1252(reinterpret_cast<const char *>(a.bytes(1)), count);
        const QPointF at(a.s(1 + strWords + 1), a.s(1 + strWords));
        note(QPolygonF{at});
        if (p)
            drawText(at, text, {}, 0, QRectF());
        return true;
    }
    case kExtTextOut: {
        const QPointF at(a.s(1), a.s(0));
        const int count = a.s(2);
        const quint16 options = a.u(3);
        if (count < 0)
            return false;
        qsizetype i = 4;
        QRectF box;
        // The clipping or opaque rectangle is present only when one of these options is set.
        if (options & (kEtoOpaque | kEtoClipped)) {
            box = QRectF(QPointF(a.s(4), a.s(5)), QPointF(a.s(6), a.s(7))).normalized();
            i = 8;
        }
        const qsizetype strWords = (count + 1) / 2;
        if (!a.need(i + strWords))
            return false;
        const QString text = DecodeCp1252(reinterpret_cast<const char *>(a.bytes(i)), count);
        i += strWords;
        std::vector<double> dx;
        // Per-character advances are used only when the record holds one for each character.
        // Otherwise the font's own advance is used.
        if (a.words() - i >= count) {
            dx.reserve(size_t(count));
            for (int k = 0; k < count; ++k)
                dx.push_back(a.s(i + k));
        }
        note(QPolygonF{at});
        if (p)
            drawText(at, text, dx, options, box);
        return true;
    }

    // --- Bitmaps.
    case kDibBitBlt:
    case kDibStretchBlt:
    case kStretchDib: return bitmap(a, fn);

    case kEscape:
    default:
        // Escapes, palettes, raster modes and everything else draw nothing here.
        return true;
    }
}

void Player::drawText(QPointF at, const QString &text, const std::vector<double> &dx, quint16 options,
                      const QRectF &box)
{
    // The font is made at a 64-pixel reference size and scaled by k = em / 64 through the painter.
    constexpr double kRefPx = 64;
    const FontSpec &spec = s.font;
    QFont font(spec.face.isEmpty() ? QStringLiteral("Liberation Sans") : ResolveFontFamily(spec.face));
    font.setPixelSize(int(kRefPx));
    font.setWeight(QFont::Weight(std::clamp(spec.weight ? spec.weight : 400, 1, 1000)));
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    font.setStrikeOut(spec.strikeOut);
    QFontMetricsF fm(font, p->device());
    const QTransform m = mapping();
    double em = 0;
    // A negative height is the em size. A positive height is the cell height: 20 with a reference
    // cell of 74 gives an em of about 17.3.
    if (spec.height < 0)
        em = -spec.height;
    else if (spec.height > 0)
        em = spec.height * kRefPx / std::max(1.0, fm.height()); // cell height
    else
        em = 12.0 / std::max(1e-9, std::abs(m.m22())); // the system's default: 12 device pixels
    const double scale = deviceScale();
    if (em * scale > deviceCap())
        em = deviceCap() / scale;
    const double k = em / kRefPx;
    double stretch = 1;
    // The requested average character width stretches the glyphs horizontally, within 0.1 to 10
    // times.
    if (spec.width > 0 && fm.averageCharWidth() > 0)
        stretch = std::clamp(spec.width / (fm.averageCharWidth() * k), 0.1, 10.0);

    const bool useCp = s.textAlign & kTaUpdateCp;
    if (useCp)
        at = s.current;

    if (options & kEtoOpaque)
        fillRect(box, s.bkColor);
    p->save();
    if (options & kEtoClipped)
        p->setClipRect(box, Qt::IntersectClip);
    p->translate(at);
    // The order matters: the translation comes first, then the flip, then the rotation, given in
    // tenths of a degree counter-clockwise, then the size. Rotation and size therefore apply in
    // upright glyph space.
    p->scale(m.m11() < 0 ? -1 : 1, m.m22() < 0 ? -1 : 1); // text stays upright when an axis is flipped
    p->rotate(-spec.escapement / 10.0);
    p->scale(k * stretch, k);

    double width = 0;
    if (!dx.empty()) {
        // Advances are in logical units, so they are divided back into glyph units of the scaled
        // font.
        for (double v : dx)
            width += v / k / stretch;
    } else {
        width = fm.horizontalAdvance(text);
    }
    // Bits 0x06 give the horizontal alignment and bits 0x18 the vertical one. Top alignment moves
    // the baseline down by the ascent.
    const quint16 h = s.textAlign & 0x06;
    const double x0 = h == kTaCenter ? -width / 2 : h == kTaRight ? -width : 0;
    const quint16 v = s.textAlign & 0x18;
    const double y0 = v == kTaBaseline ? 0 : v == kTaBottom ? -fm.descent() : fm.ascent();
    // The box behind the text is filled only when ETO_OPAQUE has not already filled one.
    if (s.opaqueBk && !(options & kEtoOpaque))
        p->fillRect(QRectF(x0, y0 - fm.ascent(), width, fm.ascent() + fm.descent()), s.bkColor);
    p->setFont(font);
    p->setPen(s.textColor);
    p->setBackgroundMode(Qt::TransparentMode);
    // Glyphs that come out huge, or stretched far more one way than the
    // other, are filled as outlines: the font engine's glyph rasteriser
    // cannot be trusted with them (it has crashed on such transforms).
    const QTransform g = p->combinedTransform();
    // These are the em's size on the device along each glyph axis. Above 512 pixels, or when one
    // exceeds four times the other, the glyphs are filled as outlines.
    const double gx = kRefPx * std::hypot(g.m11(), g.m12()), gy = kRefPx * std::hypot(g.m21(), g.m22());
    const bool outlines = !(gx <= 512 && gy <= 512 && gx <= 4 * gy && gy <= 4 * gx);
    QPainterPath path;
    const auto put = [&](double x, const QString &piece) {
        if (outlines)
            path.addText(QPointF(x, y0), font, piece);
        else
            p->drawText(QPointF(x, y0), piece);
    };
    if (dx.empty()) {
        put(x0, text);
    } else {
        double x = x0;
        for (qsizetype i = 0; i < text.size() && size_t(i) < dx.size(); ++i) {
            put(x, text.mid(i, 1));
            x += dx[size_t(i)] / k / stretch;
        }
    }
    if (outlines)
        p->fillPath(path, s.textColor);
    p->restore();
    // The current position moves on only for left-aligned text. The width goes back to logical
    // units, and the sign follows a flipped x axis.
    if (useCp && h == 0)
        s.current = at + QPointF(width * k * stretch * (m.m11() < 0 ? -1 : 1), 0);
}

bool Player::bitmap(Params &a, quint16 fn)
{
    const quint32 rop = a.u32(0);
    QRectF dest, src;
    qsizetype dib = 0;
    bool hasDib = true;
    if (fn == kDibBitBlt) {
        // ySrc, xSrc, [reserved], height, width, yDest, xDest, DIB
        hasDib = a.words() != 9;
        const qsizetype o = hasDib ? 4 : 5;
        const double h = a.s(o), w = a.s(o + 1);
        dest = QRectF(a.s(o + 3), a.s(o + 2), w, h);
        src = QRectF(a.s(3), a.s(2), w, h);
        dib = o + 4;
    } else if (fn == kDibStretchBlt) {
        // srcHeight, srcWidth, ySrc, xSrc, [reserved], destHeight, destWidth, yDest, xDest, DIB
        hasDib = a.words() != 11;
        const qsizetype o = hasDib ? 6 : 7;
        src = QRectF(a.s(5), a.s(4), a.s(3), a.s(2));
        dest = QRectF(a.s(o + 3), a.s(o + 2), a.s(o + 1), a.s(o));
        dib = o + 4;
    } else {
        // colorUsage, srcHeight, srcWidth, ySrc, xSrc, destHeight, destWidth, yDest, xDest, DIB
        src = QRectF(a.s(6), a.s(5), a.s(4), a.s(3));
        dest = QRectF(a.s(10), a.s(9), a.s(8), a.s(7));
        dib = 11;
        // Colour usage 1 means palette indexes.
        if (a.u(2) == 1) {
            // Colours given as indexes into a palette we do not keep: skip the picture.
            hasDib = false;
        }
    }
    if (a.bad())
        return false;
    note(dest.normalized());
    // Without a bitmap the record fills the way PatBlt does.
    if (!hasDib) {
        if (rop == kPatCopy)
            fillRect(dest.normalized(), s.brush);
        else if (rop == kBlackness || rop == kWhiteness)
            fillRect(dest.normalized(), rop == kBlackness ? Qt::black : Qt::white);
        return true;
    }
    QImage image;
    // The pass without a painter decodes each bitmap in record order. Decoding counts against the
    // shared pixel budget, and the painting pass takes the images back by mImage in the same
    // order.
    if (!p) {
        QString why;
        image = DecodeDib(a.bytes(dib), a.bytesFrom(dib), &mPixelBudget, &why);
        if (image.isNull()) {
            mWhy = QStringLiteral("a bitmap is damaged: ") + why;
            return false;
        }
        mCollect->images.push_back(image);
        return true;
    }
    if (mImage >= d.images.size() || rop == kNop)
        return true;
    image = d.images[mImage++];
    // Example: in an image 100 rows high, a source top of 10 with height 20 becomes 70.
    if (fn == kStretchDib) // source rows count from the bottom of the bitmap
        src.moveTop(image.height() - src.top() - src.height());
    // An empty source rectangle takes the whole image.
    if (src.width() <= 0 || src.height() <= 0)
        src = image.rect();
    // A negative destination size mirrors the image, and the source with it, which is then drawn
    // into the normalized rectangle.
    const bool mirrorX = dest.width() < 0, mirrorY = dest.height() < 0;
    if (mirrorX || mirrorY) {
        image = image.mirrored(mirrorX, mirrorY);
        if (mirrorX)
            src.moveLeft(image.width() - src.right());
        if (mirrorY)
            src.moveTop(image.height() - src.bottom());
    }
    // Only the halftone mode averages pixels; the others pick them.
    p->setRenderHint(QPainter::SmoothPixmapTransform, s.stretchMode == kHalftone);
    DrawDib(*p, dest.normalized(), image, src);
    return true;
}

} // namespace kartavel::canvas::wmf
