#include "canvas/wmf_reader.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "canvas/wmf_dib.h"
#include "canvas/wmf_format.h"
#include "util/fonts.h"

namespace kartavel::canvas {

using namespace wmf;

struct WmfPicture::Data {
    QByteArray bytes;
    qsizetype firstRecord = 0;
    int records = 0;
    int objectSlots = 0;
    bool placeable = false;
    QRectF bounds;
    int unitsPerInch = WmfLimits::kFallbackUnitsPerInch;
    // Embedded bitmaps, decoded once by load() in the order play() meets them.
    std::vector<QImage> images;
    // Pixels the bitmaps of this file may take together.
    qint64 pixelBudget = WmfLimits::kMaxTotalBitmapPixels;
};

namespace {

// The parameters of one record. Reading past them marks the record damaged
// instead of touching memory that is not the record's.
class Params {
public:
    Params(const uchar *p, qsizetype words) : mP(p), mWords(words) {}
    qsizetype words() const { return mWords; }
    bool bad() const { return mBad; }
    void fail() { mBad = true; }
    bool need(qsizetype words)
    {
        if (words < 0 || words > mWords)
            mBad = true;
        return !mBad;
    }
    quint16 u(qsizetype i)
    {
        if (i < 0 || i >= mWords) {
            mBad = true;
            return 0;
        }
        return U16(mP + 2 * i);
    }
    qint16 s(qsizetype i) { return qint16(u(i)); }
    quint32 u32(qsizetype i) { return quint32(u(i)) | (quint32(u(i + 1)) << 16); }
    const uchar *bytes(qsizetype i) const { return mP + 2 * i; }
    qsizetype bytesFrom(qsizetype i) const { return i < mWords ? 2 * (mWords - i) : 0; }

private:
    const uchar *mP;
    qsizetype mWords;
    bool mBad = false;
};

QColor ColorRef(quint32 c)
{
    // Palette-indexed colours (flag 0x01) have no palette here: black.
    if ((c >> 24) & 0x01)
        return Qt::black;
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// A window extent the mapping can divide by.
bool SaneExtent(QPointF e)
{
    const double x = std::abs(e.x()), y = std::abs(e.y());
    return x >= 1e-3 && y >= 1e-3 && x <= 1e7 && y <= 1e7;
}

struct FontSpec {
    QString face;
    int height = 0;
    int width = 0;
    int escapement = 0; // tenths of a degree, counter-clockwise
    int weight = 0;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
};

struct GdiObject {
    enum Kind { Pen, Brush, Font, Other } kind = Other;
    QPen pen;
    QBrush brush;
    FontSpec font;
};

struct DcState {
    QPen pen{QBrush(Qt::black), 0.0};
    QBrush brush{Qt::white};
    FontSpec font;
    QColor textColor = Qt::black;
    QColor bkColor = Qt::white;
    bool opaqueBk = true;
    Qt::FillRule fillRule = Qt::OddEvenFill;
    quint16 textAlign = 0;
    QPointF winOrg, winExt;
    QPointF vpOrg, vpExt{1, 1};
    QPointF current;
    int mapMode = kMmText;
    int stretchMode = 1;
};

// Logical units per inch of the metric mapping modes.
int MapModeUnitsPerInch(int mode)
{
    switch (mode) {
    case 2: return 254;
    case 3: return 2540;
    case 4: return 100;
    case 5: return 1000;
    case 6: return 1440;
    default: return WmfLimits::kFallbackUnitsPerInch;
    }
}

// Runs the records once. Without a painter it checks every record and
// collects what load() needs; with one it draws.
class Player {
public:
    // Checking run: fills in what load() gathers.
    explicit Player(WmfPicture::Data &data)
        : d(data), mCollect(&data), p(nullptr), mTarget(0, 0, 1, 1), mObjects(size_t(data.objectSlots)),
          mPixelBudget(data.pixelBudget)
    {
    }
    Player(const WmfPicture::Data &data, QPainter *painter, const QRectF &target)
        : d(data), p(painter), mTarget(target), mObjects(size_t(data.objectSlots))
    {
    }

    bool run(QString *why);

    // Gathered by the checking run.
    bool endSeen = false;
    bool windowSeen = false;
    QPointF firstWinOrg, firstWinExt;
    bool extentSeen = false;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    int mapMode = kMmText;
    QRectF extent() const { return QRectF(QPointF(minX, minY), QPointF(maxX, maxY)); }

private:
    bool record(quint16 fn, Params &a);
    void select(int index);
    int addObject(const GdiObject &o);
    QTransform mapping() const;
    double deviceScale() const;
    double deviceCap() const;
    void applyMapping();
    void note(const QPolygonF &poly);
    void note(const QRectF &r) { note(QPolygonF(r)); }
    void prepare(bool fill);
    void drawShape(const QPainterPath &path, bool fill);
    QPolygonF points(Params &a, qsizetype at, qsizetype count);
    QRectF rectFrom(Params &a, qsizetype at); // bottom, right, top, left
    void drawText(QPointF at, const QString &text, const std::vector<double> &dx, quint16 options,
                  const QRectF &box);
    bool bitmap(Params &a, quint16 fn);
    void fillRect(const QRectF &r, const QBrush &b);
    void drawPoly(const QPolygonF &poly, bool closed);
    void strokePieces(const QPolygonF &poly, bool closed);
    static constexpr qsizetype kPolyPiece = 1024;
    bool timeUp() const { return p && mClock.elapsed() > WmfLimits::kMaxPlayMilliseconds; }

    const WmfPicture::Data &d;
    WmfPicture::Data *mCollect = nullptr;
    QPainter *p;
    QRectF mTarget;
    QTransform mBase;
    std::vector<std::optional<GdiObject>> mObjects;
    DcState s;
    std::vector<DcState> mSaved;
    size_t mImage = 0;
    qint64 mPixelBudget = 0;
    QString mWhy;
    QElapsedTimer mClock;
};

QTransform Player::mapping() const
{
    const double sx = mTarget.width() / s.winExt.x();
    const double sy = mTarget.height() / s.winExt.y();
    return QTransform(sx, 0, 0, sy, mTarget.left() - s.winOrg.x() * sx, mTarget.top() - s.winOrg.y() * sy);
}

void Player::applyMapping()
{
    if (p)
        p->setTransform(mapping() * mBase);
}

void Player::note(const QPolygonF &poly)
{
    if (p)
        return;
    for (const QPointF &q : poly) {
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
    switch (o.kind) {
    case GdiObject::Pen: s.pen = o.pen; break;
    case GdiObject::Brush: s.brush = o.brush; break;
    case GdiObject::Font: s.font = o.font; break;
    case GdiObject::Other: break;
    }
}

double Player::deviceScale() const
{
    return std::sqrt(std::abs((mapping() * mBase).determinant()));
}

double Player::deviceCap() const
{
    // Nothing drawn needs to be much larger than the target: a pen or a
    // font beyond this only costs time (hostile files use that).
    const QRectF t = mBase.mapRect(mTarget);
    return std::max(4096.0, 2 * std::hypot(t.width(), t.height()));
}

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

void Player::drawShape(const QPainterPath &path, bool fill)
{
    if (!p)
        return;
    prepare(fill);
    p->drawPath(path);
}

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

QRectF Player::rectFrom(Params &a, qsizetype at)
{
    const double bottom = a.s(at), right = a.s(at + 1), top = a.s(at + 2), left = a.s(at + 3);
    return QRectF(QPointF(left, top), QPointF(right, bottom)).normalized();
}

void Player::drawPoly(const QPolygonF &poly, bool closed)
{
    prepare(closed);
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
    if (closed) {
        const QPen pen = p->pen();
        p->setPen(Qt::NoPen);
        p->drawPolygon(poly, s.fillRule);
        p->setPen(pen);
        p->setBrush(Qt::NoBrush);
    }
    strokePieces(poly, closed);
}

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
    note(r);
    if (!p)
        return;
    p->setPen(Qt::NoPen);
    p->setBrush(b);
    p->drawRect(r);
}

bool Player::run(QString *why)
{
    const auto *base = reinterpret_cast<const uchar *>(d.bytes.constData());
    const qsizetype size = d.bytes.size();
    s.winOrg = d.bounds.topLeft();
    s.winExt = QPointF(d.bounds.width(), d.bounds.height());
    if (p) {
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
    while (at + 6 <= size) {
        if (timeUp())
            break; // a picture this slow to draw is made to stall us; show what we have
        const quint32 words = U32(base + at);
        const quint16 fn = U16(base + at + 4);
        if (words < 3 || qint64(words) * 2 > size - at) {
            mWhy = words < 3
                       ? QStringLiteral("record %1 has an impossible size").arg(index + 1)
                       : QStringLiteral("the file is truncated (record %1 runs past its end)").arg(index + 1);
            ok = false;
            break;
        }
        if (fn == kEof) {
            endSeen = true;
            break;
        }
        if (++index > WmfLimits::kMaxRecords) {
            mWhy = QStringLiteral("the file has more than %1 records").arg(WmfLimits::kMaxRecords);
            ok = false;
            break;
        }
        Params a(base + at + 6, qsizetype(words) - 3);
        if (!record(fn, a) || a.bad()) {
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
        for (size_t i = 0; i < mSaved.size(); ++i)
            p->restore();
        p->restore();
    }
    if (mCollect)
        mCollect->records = index;
    if (!ok && why)
        *why = mWhy;
    return ok;
}

bool Player::record(quint16 fn, Params &a)
{
    switch (fn) {
    // --- Mapping.
    case kSetMapMode:
        s.mapMode = a.u(0);
        if (!p && !windowSeen)
            mapMode = s.mapMode;
        return true;
    case kSetWindowOrg:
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
        if (yDen == 0 || xDen == 0 || yNum == 0 || xNum == 0)
            return true;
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
    case kScaleViewportExt: a.need(4); return true;

    // --- Objects.
    case kCreatePenIndirect: {
        GdiObject o;
        o.kind = GdiObject::Pen;
        const quint16 style = a.u(0);
        const double width = std::abs(a.s(1));
        const QColor color = ColorRef(a.u32(3));
        const quint16 kind = style & 0x0F;
        if (kind == kPsNull) {
            o.pen = QPen(Qt::NoPen);
        } else {
            o.pen = QPen(QBrush(color), width);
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
        if (!a.need(5))
            return false;
        addObject(o);
        return true;
    }
    case kCreateBrushIndirect: {
        GdiObject o;
        o.kind = GdiObject::Brush;
        const quint16 style = a.u(0);
        const QColor color = ColorRef(a.u32(1));
        const quint16 hatch = a.u(3);
        if (style == kBsNull) {
            o.brush = QBrush(Qt::NoBrush);
        } else if (style == kBsHatched) {
            static constexpr Qt::BrushStyle kHatch[] = {Qt::HorPattern,   Qt::VerPattern,
                                                        Qt::FDiagPattern, Qt::BDiagPattern,
                                                        Qt::CrossPattern, Qt::DiagCrossPattern};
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
        f.escapement = int(a.s(2)) % 3600;
        f.weight = std::clamp(int(a.s(4)), 0, 1000);
        const quint16 w5 = a.u(5), w6 = a.u(6);
        f.italic = (w5 & 0xFF) != 0;
        f.underline = (w5 >> 8) != 0;
        f.strikeOut = (w6 & 0xFF) != 0;
        const auto *name = reinterpret_cast<const char *>(a.bytes(9));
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
        const quint16 i = a.u(0);
        if (i < mObjects.size())
            mObjects[i].reset();
        return true;
    }

    // --- State.
    case kSetTextColor: s.textColor = ColorRef(a.u32(0)); return true;
    case kSetBkColor: s.bkColor = ColorRef(a.u32(0)); return true;
    case kSetBkMode: s.opaqueBk = a.u(0) == 2; return true;
    case kSetPolyFillMode: s.fillRule = a.u(0) == 2 ? Qt::WindingFill : Qt::OddEvenFill; return true;
    case kSetTextAlign: s.textAlign = a.u(0); return true;
    case kSetStretchBltMode: s.stretchMode = a.u(0); return true;
    case kSaveDC:
        if (mSaved.size() >= size_t(WmfLimits::kMaxSavedStates)) {
            mWhy =
                QStringLiteral("the file saves more than %1 drawing states").arg(WmfLimits::kMaxSavedStates);
            return false;
        }
        mSaved.push_back(s);
        if (p)
            p->save();
        return true;
    case kRestoreDC: {
        const int n = a.s(0);
        const int depth = int(mSaved.size());
        const int pops = n < 0 ? -n : depth - n + 1;
        if (n == 0 || pops <= 0 || pops > depth)
            return true; // refused, as the system does
        for (int i = 0; i < pops; ++i) {
            s = mSaved.back();
            mSaved.pop_back();
            if (p)
                p->restore();
        }
        applyMapping();
        return true;
    }
    case kIntersectClipRect:
    case kExcludeClipRect: {
        const QRectF r = rectFrom(a, 0);
        if (p) {
            if (fn == kIntersectClipRect) {
                p->setClipRect(r, Qt::IntersectClip);
            } else {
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

    // --- Lines and shapes.
    case kMoveTo: s.current = QPointF(a.s(1), a.s(0)); return true;
    case kLineTo: {
        const QPointF to(a.s(1), a.s(0));
        QPolygonF line{s.current, to};
        note(line);
        if (p) {
            prepare(false);
            p->drawLine(s.current, to);
        }
        s.current = to;
        return true;
    }
    case kPolyline:
    case kPolygon: {
        const QPolygonF poly = points(a, 1, a.s(0));
        if (a.bad())
            return false;
        note(poly);
        if (p && !poly.isEmpty())
            drawPoly(poly, fn == kPolygon);
        return true;
    }
    case kPolyPolygon: {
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
    p->scale(m.m11() < 0 ? -1 : 1, m.m22() < 0 ? -1 : 1); // text stays upright when an axis is flipped
    p->rotate(-spec.escapement / 10.0);
    p->scale(k * stretch, k);

    double width = 0;
    if (!dx.empty()) {
        for (double v : dx)
            width += v / k / stretch;
    } else {
        width = fm.horizontalAdvance(text);
    }
    const quint16 h = s.textAlign & 0x06;
    const double x0 = h == kTaCenter ? -width / 2 : h == kTaRight ? -width : 0;
    const quint16 v = s.textAlign & 0x18;
    const double y0 = v == kTaBaseline ? 0 : v == kTaBottom ? -fm.descent() : fm.ascent();
    if (s.opaqueBk && !(options & kEtoOpaque))
        p->fillRect(QRectF(x0, y0 - fm.ascent(), width, fm.ascent() + fm.descent()), s.bkColor);
    p->setFont(font);
    p->setPen(s.textColor);
    p->setBackgroundMode(Qt::TransparentMode);
    // Glyphs that come out huge, or stretched far more one way than the
    // other, are filled as outlines: the font engine's glyph rasteriser
    // cannot be trusted with them (it has crashed on such transforms).
    const QTransform g = p->combinedTransform();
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
        if (a.u(2) == 1) {
            // Colours given as indexes into a palette we do not keep: skip the picture.
            hasDib = false;
        }
    }
    if (a.bad())
        return false;
    note(dest.normalized());
    if (!hasDib) {
        if (rop == kPatCopy)
            fillRect(dest.normalized(), s.brush);
        else if (rop == kBlackness || rop == kWhiteness)
            fillRect(dest.normalized(), rop == kBlackness ? Qt::black : Qt::white);
        return true;
    }
    QImage image;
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
    if (fn == kStretchDib) // source rows count from the bottom of the bitmap
        src.moveTop(image.height() - src.top() - src.height());
    if (src.width() <= 0 || src.height() <= 0)
        src = image.rect();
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
    p->drawImage(dest.normalized(), image, src);
    return true;
}

} // namespace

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
    data->pixelBudget = std::clamp<qint64>(maxBitmapPixels, 0, WmfLimits::kMaxTotalBitmapPixels);
    const auto *b = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype at = 0;
    QRectF bbox;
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
    const bool metric = check.mapMode >= 2 && check.mapMode <= 6;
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
    qint64 sum = d->bytes.size();
    for (const QImage &image : d->images)
        sum += image.sizeInBytes();
    return sum;
}

void WmfPicture::play(QPainter &painter, const QRectF &target) const
{
    if (target.isEmpty())
        return;
    // The checking run has seen every record; drawing them cannot fail.
    Player player(*d, &painter, target);
    player.run(nullptr);
}

QImage WmfPicture::toImage(const QSize &size, const QColor &background) const
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter painter(&image);
    play(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return image;
}

} // namespace kartavel::canvas
