/*
 * Loads and plays Windows metafiles. load() checks the optional placeable header and the fixed
 * header, then runs a checking Player with no painter. That run walks every record, decodes
 * bitmaps into Data::images, and notes the first window, the map mode and the extent of noted
 * points. From these it derives bounds and units per inch. play() runs a second Player with a
 * painter, which maps the window onto the target and reuses the decoded images in the same order.
 * Each Player keeps a DC state, a save stack and an object table filled lowest slot first.
 */
#include "canvas/wmf_reader.h"

#include <QFile>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "canvas/wmf_player.h"

namespace kartavel::canvas {

namespace wmf {

// Puts the window origin at the target's top-left and stretches the window extent over the target
// size. For example, winOrg (100,0), winExt (200,100) and target (0,0,400,300) give sx 2 and sy 3,
// so window x 100 maps to 0 and x 300 maps to 400. A negative extent flips that axis.
QTransform Player::mapping() const
{
    const double sx = mTarget.width() / s.winExt.x();
    const double sy = mTarget.height() / s.winExt.y();
    return QTransform(sx, 0, 0, sy, mTarget.left() - s.winOrg.x() * sx, mTarget.top() - s.winOrg.y() * sy);
}

void Player::applyMapping()
{
    // Only the drawing run has a painter. The mapping is composed with mBase, the painter's
    // transform when run() began, so the picture keeps the caller's placement.
    if (p)
        p->setTransform(mapping() * mBase);
}

void Player::note(const QPolygonF &poly)
{
    if (p)
        return;
    for (const QPointF &q : poly) {
        // The first point seeds all four bounds; otherwise the initial zeros would pull the box
        // out to the origin.
        if (!extentSeen) {
            minX = maxX = q.x();
            minY = maxY = q.y();
            extentSeen = true;
        }
        minX = std::min(minX, q.x());
        maxX = std::max(maxX, q.x());
        minY = std::min(minY, q.y());
        maxY = std::max(maxY, q.y());
    }
}

int Player::addObject(const GdiObject &o)
{
    // Like the system: the lowest free slot, or nothing when the table is full.
    for (size_t i = 0; i < mObjects.size(); ++i) {
        // With zero slots from the header, every create returns -1 and the object is dropped;
        // callers ignore the result.
        if (!mObjects[i]) {
            mObjects[i] = o;
            return int(i);
        }
    }
    return -1;
}

void Player::select(int index)
{
    if (index < 0 || size_t(index) >= mObjects.size() || !mObjects[size_t(index)])
        return; // the system refuses to select what is not there; so do we
    const GdiObject &o = *mObjects[size_t(index)];
    // Selecting a deleted or never-filled slot returned above and left the current pen, brush and
    // font as they were; Other kinds change nothing.
    switch (o.kind) {
    case GdiObject::Pen: s.pen = o.pen; break;
    case GdiObject::Brush: s.brush = o.brush; break;
    case GdiObject::Font: s.font = o.font; break;
    case GdiObject::Other: break;
    }
}

double Player::deviceScale() const
{
    // Geometric mean of the two axis scales from window units to device pixels, so sx 2 and sy 8
    // give 4.
    return std::sqrt(std::abs((mapping() * mBase).determinant()));
}

double Player::deviceCap() const
{
    // Nothing drawn needs to be much larger than the target: a pen or a
    // font beyond this only costs time (hostile files use that).
    const QRectF t = mBase.mapRect(mTarget);
    // For example, a 300 by 400 target gives a hypot of 500, doubled to 1000, so the 4096 floor
    // applies.
    return std::max(4096.0, 2 * std::hypot(t.width(), t.height()));
}

bool Player::run(QString *why)
{
    const auto *base = reinterpret_cast<const uchar *>(d.bytes.constData());
    const qsizetype size = d.bytes.size();
    // Every run starts with Data::bounds as its window: the checking run gets load()'s provisional
    // box, and the drawing run gets the final one.
    s.winOrg = d.bounds.topLeft();
    s.winExt = QPointF(d.bounds.width(), d.bounds.height());
    if (p) {
        // This save pairs with the final restore below, and the clip keeps all drawing inside the
        // target.
        p->save();
        p->setClipRect(mTarget, Qt::IntersectClip);
        mBase = p->transform();
        p->setRenderHint(QPainter::Antialiasing);
        applyMapping();
    }
    qsizetype at = d.firstRecord;
    int index = 0;
    bool ok = true;
    mClock.start();
    // A record needs at least its 4-byte size and 2-byte function before either can be read.
    while (at + 6 <= size) {
        if (timeUp())
            break; // a picture this slow to draw is made to stall us; show what we have
        const quint32 words = U32(base + at);
        const quint16 fn = U16(base + at + 4);
        // The size counts 16-bit words, including the 3-word header. The qint64 product cannot
        // overflow for sizes near 2^32.
        if (words < 3 || qint64(words) * 2 > size - at) {
            mWhy = words < 3
                       ? QStringLiteral("record %1 has an impossible size").arg(index + 1)
                       : QStringLiteral("the file is truncated (record %1 runs past its end)").arg(index + 1);
            ok = false;
            break;
        }
        // The end record is not counted, and anything after it is never read.
        if (fn == kEof) {
            endSeen = true;
            break;
        }
        if (++index > WmfLimits::kMaxRecords) {
            mWhy = QStringLiteral("the file has more than %1 records").arg(WmfLimits::kMaxRecords);
            ok = false;
            break;
        }
        // Params sees only the words after the 3-word header, so a handler reading too far marks
        // the record bad instead of reading the next one.
        Params a(base + at + 6, qsizetype(words) - 3);
        // Checking a.bad() also catches a short record whose handler still returned true.
        if (!record(fn, a) || a.bad()) {
            // A reason set by the handler itself takes precedence over this generic message.
            if (mWhy.isEmpty())
                mWhy = QStringLiteral("record %1 (function 0x%2) is damaged")
                           .arg(index)
                           .arg(fn, 4, 16, QLatin1Char('0'));
            ok = false;
            break;
        }
        at += qsizetype(words) * 2;
    }
    if (p) {
        // One restore for each SaveDC still on the stack, plus one for the save at the start, so
        // the painter is left as it was found.
        for (size_t i = 0; i < mSaved.size(); ++i)
            p->restore();
        p->restore();
    }
    // In the checking run this becomes recordCount().
    if (mCollect)
        mCollect->records = index;
    if (!ok && why)
        *why = mWhy;
    return ok;
}

bool Player::record(quint16 fn, Params &a)
{
    // State records are tried first; nullopt means fn is not one of them, and drawRecord handles
    // it.
    if (const std::optional<bool> done = stateRecord(fn, a))
        return *done;
    return drawRecord(fn, a);
}

std::optional<bool> Player::stateRecord(quint16 fn, Params &a)
{
    switch (fn) {
    // --- Mapping.
    case kSetMapMode:
        // The map mode, first window origin and first extent are captured only during the checking
        // run, and only until the first accepted SetWindowExt.
        s.mapMode = a.u(0);
        if (!p && !windowSeen)
            mapMode = s.mapMode;
        return true;
    case kSetWindowOrg:
        // Points are stored y first, then x, so word 1 is x and word 0 is y.
        s.winOrg = QPointF(a.s(1), a.s(0));
        if (!p && !windowSeen)
            firstWinOrg = s.winOrg;
        applyMapping();
        return true;
    case kSetWindowExt: {
        const QPointF ext(a.s(1), a.s(0));
        if (!SaneExtent(ext))
            return true; // refused, as the system does
        s.winExt = ext;
        if (!p && !windowSeen) {
            windowSeen = true;
            firstWinExt = ext;
        }
        applyMapping();
        return true;
    }
    case kOffsetWindowOrg:
        s.winOrg += QPointF(a.s(1), a.s(0));
        applyMapping();
        return true;
    case kScaleWindowExt: {
        // yDenom, yNum, xDenom, xNum
        const int yDen = a.s(0), yNum = a.s(1), xDen = a.s(2), xNum = a.s(3);
        // Zero factors would divide by zero or collapse the extent, so the record is ignored.
        if (yDen == 0 || xDen == 0 || yNum == 0 || xNum == 0)
            return true;
        // For example, an x extent of 1000 with xNum 3 and xDen 2 becomes 1500.
        const QPointF ext(s.winExt.x() * xNum / xDen, s.winExt.y() * yNum / yDen);
        if (!SaneExtent(ext))
            return true;
        s.winExt = ext;
        applyMapping();
        return true;
    }
    // The target rectangle is the viewport of a played picture: the file's
    // own viewport records are kept in the state but do not move it.
    case kSetViewportOrg: s.vpOrg = QPointF(a.s(1), a.s(0)); return true;
    case kSetViewportExt: s.vpExt = QPointF(a.s(1), a.s(0)); return true;
    case kOffsetViewportOrg: s.vpOrg += QPointF(a.s(1), a.s(0)); return true;
    // Only checks that the record holds its four words.
    case kScaleViewportExt: a.need(4); return true;

    // --- Objects.
    case kCreatePenIndirect: {
        GdiObject o;
        o.kind = GdiObject::Pen;
        const quint16 style = a.u(0);
        // A negative width counts as its magnitude.
        const double width = std::abs(a.s(1));
        const QColor color = WmfColor(a.u32(3));
        // The low nibble is the pen style, 0x0F00 holds the end cap and 0xF000 the join.
        const quint16 kind = style & 0x0F;
        if (kind == kPsNull) {
            o.pen = QPen(Qt::NoPen);
        } else {
            o.pen = QPen(QBrush(color), width);
            // Widths 0 and 1 count as thin: thin dashed pens get fixed dash patterns and are
            // cosmetic, while wider pens use Qt's width-scaled dash styles.
            const bool thin = width <= 1;
            switch (kind) {
            case kPsDash: thin ? o.pen.setDashPattern({18, 6}) : o.pen.setStyle(Qt::DashLine); break;
            case kPsDot: thin ? o.pen.setDashPattern({3, 3}) : o.pen.setStyle(Qt::DotLine); break;
            case kPsDashDot:
                thin ? o.pen.setDashPattern({9, 6, 3, 6}) : o.pen.setStyle(Qt::DashDotLine);
                break;
            case kPsDashDotDot:
                thin ? o.pen.setDashPattern({9, 3, 3, 3, 3, 3}) : o.pen.setStyle(Qt::DashDotDotLine);
                break;
            default: break;
            }
            if (thin && kind >= kPsDash && kind <= kPsDashDotDot)
                o.pen.setCosmetic(true); // the system's dashes are device pixels
            const quint16 cap = style & 0x0F00, join = style & 0xF000;
            o.pen.setCapStyle(cap == kPsEndcapFlat     ? Qt::FlatCap
                              : cap == kPsEndcapSquare ? Qt::SquareCap
                                                       : Qt::RoundCap);
            o.pen.setJoinStyle(join == kPsJoinMiter   ? Qt::MiterJoin
                               : join == kPsJoinBevel ? Qt::BevelJoin
                                                      : Qt::RoundJoin);
        }
        // The size check comes after the pen is built, but a short record still returns before
        // addObject, so the object table is unchanged.
        if (!a.need(5))
            return false;
        addObject(o);
        return true;
    }
    case kCreateBrushIndirect: {
        GdiObject o;
        o.kind = GdiObject::Brush;
        const quint16 style = a.u(0);
        const QColor color = WmfColor(a.u32(1));
        const quint16 hatch = a.u(3);
        if (style == kBsNull) {
            o.brush = QBrush(Qt::NoBrush);
        } else if (style == kBsHatched) {
            static constexpr Qt::BrushStyle kHatch[] = {Qt::HorPattern,   Qt::VerPattern,
                                                        Qt::FDiagPattern, Qt::BDiagPattern,
                                                        Qt::CrossPattern, Qt::DiagCrossPattern};
            // Hatch indices beyond the six known ones fill solid.
            o.brush = QBrush(color, hatch < 6 ? kHatch[hatch] : Qt::SolidPattern);
        } else {
            o.brush = QBrush(color);
        }
        if (!a.need(4))
            return false;
        addObject(o);
        return true;
    }
    case kDibCreatePatternBrush: {
        GdiObject o;
        o.kind = GdiObject::Brush;
        if (!a.need(2))
            return false;
        QImage image;
        // The checking run decodes against the shared pixel budget and stores the image. The
        // drawing run takes the next stored image instead, so both runs must meet pattern brushes
        // in the same order; when none is left, the brush gets a null image.
        if (!p) {
            QString why;
            image = DecodeDib(a.bytes(2), a.bytesFrom(2), &mPixelBudget, &why);
            if (image.isNull()) {
                mWhy = QStringLiteral("a pattern brush is damaged: ") + why;
                return false;
            }
            mCollect->images.push_back(image);
        } else if (mImage < d.images.size()) {
            image = d.images[mImage++];
        }
        o.brush = QBrush(image);
        addObject(o);
        return true;
    }
    case kCreateFontIndirect: {
        GdiObject o;
        o.kind = GdiObject::Font;
        if (!a.need(9))
            return false;
        FontSpec &f = o.font;
        // Hostile files give any 16-bit value; the system keeps weights to
        // 0..1000 and angles repeat every 360 degrees.
        f.height = a.s(0);
        f.width = a.s(1);
        // % keeps the sign, so -3700 becomes -100.
        f.escapement = int(a.s(2)) % 3600;
        f.weight = std::clamp(int(a.s(4)), 0, 1000);
        const quint16 w5 = a.u(5), w6 = a.u(6);
        f.italic = (w5 & 0xFF) != 0;
        f.underline = (w5 >> 8) != 0;
        f.strikeOut = (w6 & 0xFF) != 0;
        const auto *name = reinterpret_cast<const char *>(a.bytes(9));
        // The face is read up to a NUL, at most 32 bytes, and never past the record's end.
        const qsizetype maxName = std::min<qsizetype>(32, a.bytesFrom(9));
        qsizetype len = 0;
        while (len < maxName && name[len])
            ++len;
        f.face = DecodeCp1252(name, len).trimmed();
        addObject(o);
        return true;
    }
    case kCreatePalette:
    case kCreatePatternBrush:
    case kCreateRegion: {
        // Not drawn, but they take a slot in the object table.
        GdiObject o;
        if (fn == kCreatePatternBrush) {
            o.kind = GdiObject::Brush;
            o.brush = QBrush(Qt::gray, Qt::Dense4Pattern);
        }
        addObject(o);
        return true;
    }
    case kSelectObject: select(a.u(0)); return true;
    case kDeleteObject: {
        // Out-of-range indices are ignored. Freeing a slot lets the next create reuse it.
        const quint16 i = a.u(0);
        if (i < mObjects.size())
            mObjects[i].reset();
        return true;
    }

    // --- State.
    case kSetTextColor: s.textColor = WmfColor(a.u32(0)); return true;
    case kSetBkColor: s.bkColor = WmfColor(a.u32(0)); return true;
    // Mode 2 is opaque; any other value is transparent.
    case kSetBkMode: s.opaqueBk = a.u(0) == 2; return true;
    // Mode 2 selects winding fill; any other value gives even-odd.
    case kSetPolyFillMode: s.fillRule = a.u(0) == 2 ? Qt::WindingFill : Qt::OddEvenFill; return true;
    case kSetTextAlign: s.textAlign = a.u(0); return true;
    case kSetStretchBltMode: s.stretchMode = a.u(0); return true;
    case kSaveDC:
        if (mSaved.size() >= size_t(WmfLimits::kMaxSavedStates)) {
            mWhy =
                QStringLiteral("the file saves more than %1 drawing states").arg(WmfLimits::kMaxSavedStates);
            return false;
        }
        // The DC stack and the painter's save stack grow together, and run() relies on their equal
        // depth when it unwinds.
        mSaved.push_back(s);
        if (p)
            p->save();
        return true;
    case kRestoreDC: {
        const int n = a.s(0);
        const int depth = int(mSaved.size());
        // A negative n pops |n| states. A positive n returns to the n-th save: depth 3 and n 2
        // give 2 pops, leaving 1.
        const int pops = n < 0 ? -n : depth - n + 1;
        if (n == 0 || pops <= 0 || pops > depth)
            return true; // refused, as the system does
        for (int i = 0; i < pops; ++i) {
            s = mSaved.back();
            mSaved.pop_back();
            if (p)
                p->restore();
        }
        // The restored state may have a different window, so the painter transform is rebuilt.
        applyMapping();
        return true;
    }
    case kIntersectClipRect:
    case kExcludeClipRect: {
        // Clip records only affect drawing; the checking run accepts them without change.
        const QRectF r = rectFrom(a, 0);
        if (p) {
            if (fn == kIntersectClipRect) {
                p->setClipRect(r, Qt::IntersectClip);
            } else {
                // Excludes r by clipping to an even-odd path: a box covering the whole target in
                // window units with r as a hole. The 1-unit margin keeps r's edges inside the box.
                const QRectF all = mapping().inverted().mapRect(mTarget).united(r).adjusted(-1, -1, 1, 1);
                QPainterPath outside;
                outside.setFillRule(Qt::OddEvenFill);
                outside.addRect(all);
                outside.addRect(r);
                p->setClipPath(outside, Qt::IntersectClip);
            }
        }
        return true;
    }

    default: return std::nullopt;
    }
}

} // namespace wmf

using namespace wmf;

std::optional<WmfPicture> WmfPicture::load(const QByteArray &bytes, Error *error)
{
    return load(bytes, error, WmfLimits::kMaxTotalBitmapPixels);
}

std::optional<WmfPicture> WmfPicture::load(const QByteArray &bytes, Error *error, qint64 maxBitmapPixels)
{
    const auto fail = [&](const QString &why) -> std::optional<WmfPicture> {
        if (error)
            *error =
                Error{err::kInvalidPicture, QStringLiteral("Invalid picture: ") + why + QLatin1Char('.')};
        return std::nullopt;
    };
    if (bytes.size() > WmfLimits::kMaxFileBytes)
        return fail(QStringLiteral("the metafile is larger than %1 MB").arg(WmfLimits::kMaxFileBytes >> 20));
    auto data = std::make_shared<Data>();
    data->bytes = bytes;
    // Clamping to 0..max means callers can only lower the budget.
    data->pixelBudget = std::clamp<qint64>(maxBitmapPixels, 0, WmfLimits::kMaxTotalBitmapPixels);
    const auto *b = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype at = 0;
    QRectF bbox;
    // The placeable header holds a box as signed words at bytes 6..13 and units per inch at 14,
    // where 0 means 1440.
    if (n >= 4 && U32(b) == kPlaceableKey) {
        if (n < kPlaceableBytes)
            return fail(QStringLiteral("the metafile is truncated"));
        data->placeable = true;
        const qint16 l = qint16(U16(b + 6)), t = qint16(U16(b + 8)), r = qint16(U16(b + 10)),
                     bo = qint16(U16(b + 12));
        bbox = QRectF(QPointF(l, t), QPointF(r, bo)).normalized();
        const int inch = U16(b + 14);
        data->unitsPerInch = inch ? inch : 1440;
        at = kPlaceableBytes;
    }
    // The message depends on what is present: a placeable header or a very short file reads as
    // truncated, anything else as not a metafile.
    if (n - at < 2 * kHeaderWords)
        return fail(data->placeable || n < 4 ? QStringLiteral("the metafile is truncated")
                                             : QStringLiteral("the file is not a Windows metafile"));
    const quint16 type = U16(b + at), headerWords = U16(b + at + 2), version = U16(b + at + 4);
    const quint32 sizeWords = U32(b + at + 6);
    const quint16 objects = U16(b + at + 10);
    if ((type != 1 && type != 2) || headerWords != kHeaderWords || (version != 0x0100 && version != 0x0300))
        return fail(QStringLiteral("the file is not a Windows metafile"));
    if (objects > WmfLimits::kMaxObjects)
        return fail(QStringLiteral("the metafile asks for more than %1 objects").arg(WmfLimits::kMaxObjects));
    data->objectSlots = objects;
    // Records start right after the 9-word (18-byte) header.
    data->firstRecord = at + 2 * kHeaderWords;

    // Initial frame for the checking run; the placeable box when there is one.
    data->bounds = bbox.isEmpty() ? QRectF(0, 0, 1, 1) : bbox;
    Player check(*data);
    QString why;
    if (!check.run(&why))
        return fail(why);
    // A file that ends without its end record is complete only when the
    // header's size says so.
    if (!check.endSeen && qint64(sizeWords) * 2 > n - at)
        return fail(QStringLiteral("the metafile is truncated"));

    // With no usable placeable box, the first window gives the size, or else the noted extent;
    // non-placeable files take units per inch from the map mode.
    if (bbox.isEmpty()) {
        if (check.windowSeen)
            bbox =
                QRectF(check.firstWinOrg, QSizeF(check.firstWinExt.x(), check.firstWinExt.y())).normalized();
        else
            bbox = check.extent();
        if (!data->placeable)
            data->unitsPerInch = MapModeUnitsPerInch(check.mapMode);
    }
    if (bbox.width() <= 0 || bbox.height() <= 0)
        return fail(QStringLiteral("the metafile has no size"));
    // Metric modes 2..6 have y growing upwards, so the bounds start at bbox's bottom with a
    // negative height, which mapping() turns into a vertical flip.
    const bool metric = check.mapMode >= 2 && check.mapMode <= 6;
    // For a non-placeable file, a window set by the file wins; a placeable file keeps its header
    // box.
    if (check.windowSeen && !data->placeable)
        data->bounds = QRectF(check.firstWinOrg, QSizeF(check.firstWinExt.x(), check.firstWinExt.y()));
    else if (metric && !data->placeable)
        data->bounds = QRectF(bbox.left(), bbox.bottom(), bbox.width(), -bbox.height()); // y grows upwards
    else
        data->bounds = bbox;
    return WmfPicture(std::move(data));
}

std::optional<WmfPicture> WmfPicture::loadFile(const QString &path, Error *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = FromFileError(file.error(), path);
        return std::nullopt;
    }
    // Checked before reading so that an oversized file is never loaded; load() checks again.
    if (file.size() > WmfLimits::kMaxFileBytes) {
        if (error)
            *error = Error{err::kInvalidPicture,
                           QStringLiteral("Invalid picture: the metafile is larger than %1 MB: %2")
                               .arg(WmfLimits::kMaxFileBytes >> 20)
                               .arg(path)};
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = FromFileError(file.error(), path);
        return std::nullopt;
    }
    return load(bytes, error);
}

QSizeF WmfPicture::sizeInches() const
{
    // Normalized because metric bounds can have a negative height. For example, 2540 units at 1000
    // per inch give 2.54 inches.
    const QRectF b = d->bounds.normalized();
    return QSizeF(b.width() / d->unitsPerInch, b.height() / d->unitsPerInch);
}

QRectF WmfPicture::bounds() const
{
    return d->bounds;
}
int WmfPicture::unitsPerInch() const
{
    return d->unitsPerInch;
}
bool WmfPicture::isPlaceable() const
{
    return d->placeable;
}
int WmfPicture::recordCount() const
{
    return d->records;
}
qint64 WmfPicture::decodedBytes() const
{
    // Counts the raw file bytes plus every decoded image.
    qint64 sum = d->bytes.size();
    for (const QImage &image : d->images)
        sum += image.sizeInBytes();
    return sum;
}

void WmfPicture::play(QPainter &painter, const QRectF &target) const
{
    // An empty target would give a zero-size mapping, so nothing is drawn.
    if (target.isEmpty())
        return;
    // The checking run has seen every record; drawing them cannot fail.
    Player player(*d, &painter, target);
    player.run(nullptr);
}

QImage WmfPicture::toImage(const QSize &size, const QColor &background) const
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // Filled before playing so that areas the picture leaves untouched keep the background.
    image.fill(background);
    QPainter painter(&image);
    play(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    // Ending the painter before returning the image finishes all painting into it.
    painter.end();
    return image;
}

} // namespace kartavel::canvas
