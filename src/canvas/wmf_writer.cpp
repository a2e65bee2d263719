#include "canvas/wmf_writer.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "canvas/wmf_format.h"
#include "canvas/wmf_reader.h"

namespace kartavel::canvas {

using namespace wmf;

namespace {

constexpr int kMaxPoints = 32767; // a point count is a signed 16-bit number
// Geometry is clipped to this range so that rounding to 16 bits never bends it.
constexpr double kGuard = 32000;

quint32 ColorRef(const QColor &c)
{
    const QColor rgb = c.toRgb();
    return quint32(rgb.red()) | (quint32(rgb.green()) << 8) | (quint32(rgb.blue()) << 16);
}

QColor MeanColor(const QBrush &brush)
{
    if (const QGradient *g = brush.gradient()) {
        const auto stops = g->stops();
        if (stops.isEmpty())
            return brush.color();
        double r = 0, gr = 0, b = 0;
        for (const auto &s : stops) {
            r += s.second.redF();
            gr += s.second.greenF();
            b += s.second.blueF();
        }
        const double n = double(stops.size());
        return QColor::fromRgbF(float(r / n), float(gr / n), float(b / n));
    }
    if (brush.style() == Qt::TexturePattern) {
        const QImage t = brush.textureImage().isNull() ? brush.texture().toImage() : brush.textureImage();
        if (!t.isNull())
            return QColor(t.scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).pixel(0, 0));
    }
    return brush.color();
}

// Sutherland-Hodgman against an axis-aligned rectangle: a filled polygon
// keeps its shape inside the rectangle.
QPolygonF ClipPolygon(const QPolygonF &in, const QRectF &r)
{
    QPolygonF poly = in;
    for (int edge = 0; edge < 4 && !poly.isEmpty(); ++edge) {
        const auto inside = [&](QPointF p) {
            switch (edge) {
            case 0: return p.x() >= r.left();
            case 1: return p.x() <= r.right();
            case 2: return p.y() >= r.top();
            default: return p.y() <= r.bottom();
            }
        };
        const auto cut = [&](QPointF a, QPointF b) {
            double t = 0;
            switch (edge) {
            case 0: t = (r.left() - a.x()) / (b.x() - a.x()); break;
            case 1: t = (r.right() - a.x()) / (b.x() - a.x()); break;
            case 2: t = (r.top() - a.y()) / (b.y() - a.y()); break;
            default: t = (r.bottom() - a.y()) / (b.y() - a.y()); break;
            }
            return a + (b - a) * t;
        };
        QPolygonF out;
        for (qsizetype i = 0; i < poly.size(); ++i) {
            const QPointF cur = poly[i], prev = poly[(i + poly.size() - 1) % poly.size()];
            if (inside(cur)) {
                if (!inside(prev))
                    out.append(cut(prev, cur));
                out.append(cur);
            } else if (inside(prev)) {
                out.append(cut(prev, cur));
            }
        }
        poly = out;
    }
    return poly;
}

// Liang-Barsky for each segment: an open line becomes the runs inside the rectangle.
std::vector<QPolygonF> ClipPolyline(const QPolygonF &in, const QRectF &r)
{
    std::vector<QPolygonF> out;
    QPolygonF run;
    for (qsizetype i = 0; i + 1 < in.size(); ++i) {
        const QPointF a = in[i], b = in[i + 1];
        double t0 = 0, t1 = 1;
        const double dx = b.x() - a.x(), dy = b.y() - a.y();
        const double p[4] = {-dx, dx, -dy, dy};
        const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
        bool visible = true;
        for (int k = 0; k < 4 && visible; ++k) {
            if (p[k] == 0) {
                visible = q[k] >= 0;
            } else {
                const double t = q[k] / p[k];
                if (p[k] < 0)
                    t0 = std::max(t0, t);
                else
                    t1 = std::min(t1, t);
                visible = t0 <= t1;
            }
        }
        if (!visible) {
            if (run.size() > 1)
                out.push_back(run);
            run.clear();
            continue;
        }
        const QPointF s = a + (b - a) * t0, e = a + (b - a) * t1;
        if (run.isEmpty() || t0 > 0) {
            if (run.size() > 1)
                out.push_back(run);
            run = QPolygonF{s};
        }
        run.append(e);
        if (t1 < 1) {
            out.push_back(run);
            run.clear();
        }
    }
    if (run.size() > 1)
        out.push_back(run);
    return out;
}

bool InsideGuard(const QPolygonF &poly)
{
    for (const QPointF &p : poly) {
        if (!(std::abs(p.x()) <= kGuard && std::abs(p.y()) <= kGuard))
            return false;
    }
    return true;
}

struct LogPen {
    quint16 style = kPsNull;
    qint16 width = 0;
    quint32 color = 0;
    bool operator==(const LogPen &) const = default;
};
struct LogBrush {
    quint16 style = kBsNull;
    quint32 color = 0;
    quint16 hatch = 0;
    bool operator==(const LogBrush &) const = default;
};
struct LogFont {
    qint16 height = 0;
    qint16 weight = 400;
    bool italic = false, underline = false, strikeOut = false;
    QByteArray face;
    bool operator==(const LogFont &) const = default;
};

// What the file's drawing state holds at this point of the record stream.
struct Emitted {
    int pen = -1, brush = -1, font = -1; // object slots
    LogPen penKey;
    LogBrush brushKey;
    LogFont fontKey;
    quint32 textColor = 0;
    quint16 fillMode = 1;
    quint16 stretchMode = 0;
};

} // namespace

class WmfPaintEngine : public QPaintEngine {
public:
    WmfPaintEngine(const WmfPaintDevice *device) : QPaintEngine(AllFeatures), mDevice(device) {}

    bool begin(QPaintDevice *) override;
    bool end() override;
    void updateState(const QPaintEngineState &state) override;
    void drawPath(const QPainterPath &path) override;
    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override;
    void drawRects(const QRectF *rects, int count) override;
    void drawRects(const QRect *rects, int count) override;
    void drawEllipse(const QRectF &r) override;
    void drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &sr) override;
    void drawImage(const QRectF &r, const QImage &image, const QRectF &sr,
                   Qt::ImageConversionFlags flags) override;
    void drawTextItem(const QPointF &p, const QTextItem &textItem) override;
    Type type() const override { return User; }

    QByteArray data() const;
    int fileUnitsPerInch() const { return mFileUpi; }
    void setup();

private:
    void record(quint16 fn, const QByteArray &params);
    void record(quint16 fn, std::initializer_list<qint16> params);
    int createObject(quint16 fn, const QByteArray &params);
    void deleteObject(int slot);
    void usePen(const LogPen &pen);
    void useBrush(const LogBrush &brush);
    void useFont(const LogFont &font);
    void useFillMode(Qt::FillRule rule);
    void useTextColor(const QColor &c);
    void updateClip();

    // Device units to file units.
    QPolygonF toFile(const QPolygonF &device) const;
    void putPoints(QByteArray &b, const QPolygonF &poly) const;
    static qint16 Coord(double v)
    {
        return std::isfinite(v) ? qint16(std::clamp(std::lround(std::clamp(v, -1e6, 1e6)), -32768L, 32767L))
                                : 0;
    }

    LogPen penFor(const QPen &pen, bool *wideDash, double *fileWidth) const;
    LogBrush brushFor(const QBrush &brush) const;
    double deviceScale() const { return std::sqrt(std::abs(mTransform.determinant())); }

    // Drawing in file units.
    bool fillPolygons(const std::vector<QPolygonF> &polys, const LogBrush &brush, Qt::FillRule rule);
    void strokePolyline(const QPolygonF &poly, bool closed);
    void emitPolyline(const QPolygonF &poly);
    void strokeDashes(const QPolygonF &line, double width);
    void drawDeviceShape(const std::vector<QPolygonF> &subpaths, bool fill, Qt::FillRule rule,
                         std::optional<QRectF> simpleRect = {}, bool ellipse = false);

    const WmfPaintDevice *mDevice;
    int mFileUpi = 1440;
    double mScale = 1; // file units per device unit
    QByteArray mRecords;
    quint32 mMaxRecord = 0;
    std::vector<bool> mSlots;
    int mPeakObjects = 0;
    Emitted mOut;
    std::vector<Emitted> mSaved;
    std::optional<QRect> mClip; // in file units, as written

    QPen mPen;
    QBrush mBrush;
    QFont mFont;
    QTransform mTransform;
};

// ------------------------------------------------------------- records

void WmfPaintEngine::record(quint16 fn, const QByteArray &params)
{
    const quint32 words = 3 + quint32(params.size() + 1) / 2;
    Put32(mRecords, words);
    Put16(mRecords, fn);
    mRecords += params;
    if (params.size() % 2)
        mRecords.append('\0');
    mMaxRecord = std::max(mMaxRecord, words);
}

void WmfPaintEngine::record(quint16 fn, std::initializer_list<qint16> params)
{
    QByteArray b;
    for (qint16 v : params)
        Put16(b, quint16(v));
    record(fn, b);
}

int WmfPaintEngine::createObject(quint16 fn, const QByteArray &params)
{
    auto it = std::find(mSlots.begin(), mSlots.end(), false);
    if (it == mSlots.end())
        it = mSlots.insert(mSlots.end(), false);
    *it = true;
    mPeakObjects = std::max(mPeakObjects, int(mSlots.size()));
    record(fn, params);
    return int(it - mSlots.begin());
}

void WmfPaintEngine::deleteObject(int slot)
{
    if (slot < 0)
        return;
    record(kDeleteObject, {qint16(slot)});
    mSlots[size_t(slot)] = false;
}

void WmfPaintEngine::usePen(const LogPen &pen)
{
    if (mOut.pen >= 0 && mOut.penKey == pen)
        return;
    QByteArray b;
    Put16(b, pen.style);
    Put16(b, quint16(pen.width));
    Put16(b, 0);
    Put32(b, pen.color);
    const int slot = createObject(kCreatePenIndirect, b);
    record(kSelectObject, {qint16(slot)});
    deleteObject(mOut.pen);
    mOut.pen = slot;
    mOut.penKey = pen;
}

void WmfPaintEngine::useBrush(const LogBrush &brush)
{
    if (mOut.brush >= 0 && mOut.brushKey == brush)
        return;
    QByteArray b;
    Put16(b, brush.style);
    Put32(b, brush.color);
    Put16(b, brush.hatch);
    const int slot = createObject(kCreateBrushIndirect, b);
    record(kSelectObject, {qint16(slot)});
    deleteObject(mOut.brush);
    mOut.brush = slot;
    mOut.brushKey = brush;
}

void WmfPaintEngine::useFont(const LogFont &font)
{
    if (mOut.font >= 0 && mOut.fontKey == font)
        return;
    QByteArray b;
    Put16(b, quint16(font.height));
    Put16(b, 0); // width
    Put16(b, 0); // escapement
    Put16(b, 0); // orientation
    Put16(b, quint16(font.weight));
    b.append(char(font.italic));
    b.append(char(font.underline));
    b.append(char(font.strikeOut));
    b.append(char(0));                               // ANSI character set
    b.append(char(0));                               // default output precision
    b.append(char(0));                               // default clip precision
    b.append(char(4));                               // antialiased quality
    b.append(char(0));                               // default pitch and family
    b += font.face.left(31).leftJustified(32, '\0'); // the full face field: some readers take all of it
    const int slot = createObject(kCreateFontIndirect, b);
    record(kSelectObject, {qint16(slot)});
    deleteObject(mOut.font);
    mOut.font = slot;
    mOut.fontKey = font;
}

void WmfPaintEngine::useFillMode(Qt::FillRule rule)
{
    const quint16 mode = rule == Qt::WindingFill ? 2 : 1;
    if (mOut.fillMode != mode) {
        record(kSetPolyFillMode, {qint16(mode)});
        mOut.fillMode = mode;
    }
}

void WmfPaintEngine::useTextColor(const QColor &c)
{
    const quint32 ref = ColorRef(c);
    if (mOut.textColor != ref) {
        record(kSetTextColor, {qint16(ref & 0xFFFF), qint16(ref >> 16)});
        mOut.textColor = ref;
    }
}

// ------------------------------------------------------------- set-up

void WmfPaintEngine::setup()
{
    const QSizeF in = mDevice->sizeInches();
    const double longest = std::max(in.width(), in.height());
    mFileUpi = std::clamp(mDevice->unitsPerInch(), 1, 65535);
    if (longest * mFileUpi > 32767)
        mFileUpi = std::max(1, int(32767 / longest));
    mScale = double(mFileUpi) / mDevice->unitsPerInch();
}

bool WmfPaintEngine::begin(QPaintDevice *)
{
    setup();
    mRecords.clear();
    mMaxRecord = 3;
    mSlots.clear();
    mPeakObjects = 0;
    mOut = Emitted{};
    mSaved.clear();
    mClip.reset();
    mTransform = QTransform();
    const QSizeF in = mDevice->sizeInches();
    const qint16 w = Coord(in.width() * mFileUpi), h = Coord(in.height() * mFileUpi);
    record(kSetMapMode, {qint16(kMmAnisotropic)});
    record(kSetWindowOrg, {0, 0});
    record(kSetWindowExt, {h, w});
    record(kSetBkMode, {1}); // transparent
    record(kSetTextAlign, {qint16(kTaBaseline)});
    record(kSetTextColor, {0, 0});
    record(kSetPolyFillMode, {1});
    setActive(true);
    return true;
}

bool WmfPaintEngine::end()
{
    if (!mSaved.empty())
        record(kRestoreDC, {qint16(-int(mSaved.size()))});
    mSaved.clear();
    for (size_t i = 0; i < mSlots.size(); ++i) {
        if (mSlots[i]) {
            // Free the table at the end, as other writers do.
            record(kDeleteObject, {qint16(i)});
            mSlots[i] = false;
        }
    }
    setActive(false);
    return true;
}

QByteArray WmfPaintEngine::data() const
{
    QByteArray out;
    const QSizeF in = mDevice->sizeInches();
    const qint16 w = Coord(in.width() * mFileUpi), h = Coord(in.height() * mFileUpi);
    QByteArray ph;
    Put32(ph, kPlaceableKey);
    Put16(ph, 0);
    Put16(ph, 0);
    Put16(ph, 0);
    Put16(ph, quint16(w));
    Put16(ph, quint16(h));
    Put16(ph, quint16(mFileUpi));
    Put32(ph, 0);
    quint16 sum = 0;
    for (int i = 0; i < 10; ++i)
        sum ^= qFromLittleEndian<quint16>(ph.constData() + 2 * i);
    Put16(ph, sum);
    out += ph;
    const quint32 words = kHeaderWords + quint32(mRecords.size() / 2) + 3;
    Put16(out, 1);
    Put16(out, kHeaderWords);
    Put16(out, 0x0300);
    Put32(out, words);
    Put16(out, quint16(std::max(1, mPeakObjects)));
    Put32(out, mMaxRecord);
    Put16(out, 0);
    out += mRecords;
    Put32(out, 3);
    Put16(out, kEof);
    return out;
}

// ------------------------------------------------------------- state

void WmfPaintEngine::updateState(const QPaintEngineState &state)
{
    const auto flags = state.state();
    if (flags & DirtyPen)
        mPen = state.pen();
    if (flags & DirtyBrush)
        mBrush = state.brush();
    if (flags & DirtyFont)
        mFont = state.font();
    if (flags & DirtyTransform)
        mTransform = state.transform();
    if (flags & (DirtyClipPath | DirtyClipRegion | DirtyClipEnabled))
        updateClip();
}

void WmfPaintEngine::updateClip()
{
    std::optional<QRect> clip;
    if (painter() && painter()->hasClipping()) {
        const QRectF device = painter()->transform().mapRect(painter()->clipBoundingRect());
        const QRectF file(device.left() * mScale, device.top() * mScale, device.width() * mScale,
                          device.height() * mScale);
        clip = QRect(QPoint(Coord(std::floor(file.left())), Coord(std::floor(file.top()))),
                     QPoint(Coord(std::ceil(file.right())), Coord(std::ceil(file.bottom()))));
    }
    if (clip == mClip)
        return;
    if (!mSaved.empty()) {
        // Back to the unclipped state; the objects selected then may be gone,
        // so select the live ones again.
        record(kRestoreDC, {-1});
        const Emitted now = mOut;
        mOut = mSaved.back();
        mSaved.pop_back();
        mOut.pen = now.pen;
        mOut.brush = now.brush;
        mOut.font = now.font;
        mOut.penKey = now.penKey;
        mOut.brushKey = now.brushKey;
        mOut.fontKey = now.fontKey;
        for (int slot : {mOut.pen, mOut.brush, mOut.font}) {
            if (slot >= 0)
                record(kSelectObject, {qint16(slot)});
        }
    }
    mClip = clip;
    if (clip) {
        record(kSaveDC, {});
        mSaved.push_back(mOut);
        record(kIntersectClipRect, {qint16(clip->bottom() + 1), qint16(clip->right() + 1),
                                    qint16(clip->top()), qint16(clip->left())});
    }
}

LogPen WmfPaintEngine::penFor(const QPen &pen, bool *wideDash, double *fileWidth) const
{
    LogPen p;
    *wideDash = false;
    *fileWidth = 0;
    if (pen.style() == Qt::NoPen || pen.brush().style() == Qt::NoBrush || MeanColor(pen.brush()).alpha() == 0)
        return p;
    const double device = pen.isCosmetic() ? pen.widthF() : pen.widthF() * deviceScale();
    *fileWidth = device * mScale;
    p.width = qint16(std::clamp(std::lround(*fileWidth), 0L, 32767L));
    p.color = ColorRef(MeanColor(pen.brush()));
    quint16 style = kPsSolid;
    switch (pen.style()) {
    case Qt::DashLine:
    case Qt::CustomDashLine: style = kPsDash; break;
    case Qt::DotLine: style = kPsDot; break;
    case Qt::DashDotLine: style = kPsDashDot; break;
    case Qt::DashDotDotLine: style = kPsDashDotDot; break;
    default: break;
    }
    if (style != kPsSolid && p.width > 1) {
        *wideDash = true; // drawn as solid segments
        style = kPsSolid;
    }
    switch (pen.capStyle()) {
    case Qt::FlatCap: style |= kPsEndcapFlat; break;
    case Qt::SquareCap: style |= kPsEndcapSquare; break;
    default: break;
    }
    switch (pen.joinStyle()) {
    case Qt::MiterJoin:
    case Qt::SvgMiterJoin: style |= kPsJoinMiter; break;
    case Qt::BevelJoin: style |= kPsJoinBevel; break;
    default: break;
    }
    p.style = style;
    return p;
}

LogBrush WmfPaintEngine::brushFor(const QBrush &brush) const
{
    LogBrush b;
    const QColor c = MeanColor(brush);
    if (brush.style() == Qt::NoBrush || c.alpha() == 0)
        return b;
    b.color = ColorRef(c);
    switch (brush.style()) {
    case Qt::HorPattern: b.style = kBsHatched, b.hatch = 0; break;
    case Qt::VerPattern: b.style = kBsHatched, b.hatch = 1; break;
    case Qt::FDiagPattern: b.style = kBsHatched, b.hatch = 2; break;
    case Qt::BDiagPattern: b.style = kBsHatched, b.hatch = 3; break;
    case Qt::CrossPattern: b.style = kBsHatched, b.hatch = 4; break;
    case Qt::DiagCrossPattern: b.style = kBsHatched, b.hatch = 5; break;
    default: b.style = kBsSolid; break;
    }
    return b;
}

// ------------------------------------------------------------- geometry

QPolygonF WmfPaintEngine::toFile(const QPolygonF &device) const
{
    QPolygonF out;
    out.reserve(device.size());
    for (const QPointF &p : device)
        out.append(p * mScale);
    return out;
}

void WmfPaintEngine::putPoints(QByteArray &b, const QPolygonF &poly) const
{
    for (const QPointF &p : poly) {
        Put16(b, quint16(Coord(p.x())));
        Put16(b, quint16(Coord(p.y())));
    }
}

namespace {
// Rounds to whole units, drops repeated points and keeps the count in range.
QPolygonF Compact(const QPolygonF &poly, bool closed)
{
    QPolygonF out;
    out.reserve(poly.size());
    for (const QPointF &p : poly) {
        const QPointF r(std::round(p.x()), std::round(p.y()));
        if (out.isEmpty() || out.last() != r)
            out.append(r);
    }
    if (closed && out.size() > 1 && out.first() == out.last())
        out.removeLast();
    if (out.size() > kMaxPoints) {
        // Only a closed ring needs thinning; open lines are split instead.
        QPolygonF thin;
        const double step = double(out.size()) / kMaxPoints;
        for (int i = 0; i < kMaxPoints; ++i)
            thin.append(out[qsizetype(i * step)]);
        out = thin;
    }
    return out;
}
} // namespace

bool WmfPaintEngine::fillPolygons(const std::vector<QPolygonF> &polys, const LogBrush &brush,
                                  Qt::FillRule rule)
{
    std::vector<QPolygonF> rings;
    const QRectF guard(-kGuard, -kGuard, 2 * kGuard, 2 * kGuard);
    for (const QPolygonF &p : polys) {
        QPolygonF ring = InsideGuard(p) ? p : ClipPolygon(p, guard);
        ring = Compact(ring, true);
        if (ring.size() >= 3)
            rings.push_back(ring);
    }
    if (rings.empty())
        return false;
    useBrush(brush);
    useFillMode(rule);
    QByteArray b;
    if (rings.size() == 1) {
        Put16(b, quint16(rings[0].size()));
        putPoints(b, rings[0]);
        record(kPolygon, b);
        return true;
    }
    // A polypolygon's counts are 16-bit: write it in pieces of at most 32767 rings.
    for (size_t first = 0; first < rings.size(); first += 32767) {
        const size_t n = std::min<size_t>(32767, rings.size() - first);
        b.clear();
        Put16(b, quint16(n));
        for (size_t i = 0; i < n; ++i)
            Put16(b, quint16(rings[first + i].size()));
        for (size_t i = 0; i < n; ++i)
            putPoints(b, rings[first + i]);
        record(kPolyPolygon, b);
    }
    return true;
}

void WmfPaintEngine::emitPolyline(const QPolygonF &poly)
{
    const QRectF guard(-kGuard, -kGuard, 2 * kGuard, 2 * kGuard);
    const std::vector<QPolygonF> runs =
        InsideGuard(poly) ? std::vector<QPolygonF>{poly} : ClipPolyline(poly, guard);
    for (const QPolygonF &run : runs) {
        QPolygonF line;
        for (const QPointF &p : run) {
            const QPointF r(std::round(p.x()), std::round(p.y()));
            if (line.isEmpty() || line.last() != r)
                line.append(r);
        }
        if (line.size() == 1)
            line.append(line.first()); // a dot still shows with round caps
        for (qsizetype first = 0; first + 1 < line.size(); first += kMaxPoints - 1) {
            const qsizetype n = std::min<qsizetype>(kMaxPoints, line.size() - first);
            QByteArray b;
            Put16(b, quint16(n));
            putPoints(b, line.mid(first, n));
            record(kPolyline, b);
        }
    }
}

void WmfPaintEngine::strokePolyline(const QPolygonF &device, bool closed)
{
    bool wideDash = false;
    double width = 0;
    const LogPen pen = penFor(mPen, &wideDash, &width);
    if (pen.style == kPsNull || device.size() < 2)
        return;
    QPolygonF line = toFile(device);
    if (closed && line.first() != line.last())
        line.append(line.first());
    usePen(pen);
    if (!wideDash) {
        emitPolyline(line);
        return;
    }
    const QRectF guard(-kGuard, -kGuard, 2 * kGuard, 2 * kGuard);
    for (const QPolygonF &run : InsideGuard(line) ? std::vector<QPolygonF>{line} : ClipPolyline(line, guard))
        strokeDashes(run, width);
}

void WmfPaintEngine::strokeDashes(const QPolygonF &line, double width)
{
    // Wide dashes: walk the dash pattern along the line, one polyline per dash.
    QList<qreal> pattern = mPen.dashPattern();
    const double unit = std::max(1.0, width);
    double total = 0;
    for (qreal &v : pattern) {
        v = std::max<qreal>(v * unit, 0.5);
        total += v;
    }
    if (pattern.size() < 2 || total <= 0) {
        emitPolyline(line);
        return;
    }
    double phase = std::fmod(mPen.dashOffset() * unit, total);
    if (phase < 0)
        phase += total;
    int index = 0;
    while (phase >= pattern[index]) {
        phase -= pattern[index];
        index = (index + 1) % int(pattern.size());
    }
    double left = pattern[index] - phase; // of the current dash or gap
    QPolygonF dash;
    bool on = index % 2 == 0;
    if (on)
        dash.append(line.first());
    std::vector<QPolygonF> dashes;
    for (qsizetype i = 0; i + 1 < line.size(); ++i) {
        QPointF a = line[i];
        const QPointF b = line[i + 1];
        double length = std::hypot(b.x() - a.x(), b.y() - a.y());
        while (length > 0) {
            if (left >= length) {
                left -= length;
                if (on)
                    dash.append(b);
                break;
            }
            const QPointF mid = a + (b - a) * (left / length);
            length -= left;
            a = mid;
            if (on) {
                dash.append(mid);
                dashes.push_back(dash);
                dash.clear();
            } else {
                dash = QPolygonF{mid};
            }
            on = !on;
            index = (index + 1) % int(pattern.size());
            left = pattern[index];
        }
    }
    if (on && dash.size() > 1)
        dashes.push_back(dash);
    for (const QPolygonF &d : dashes)
        emitPolyline(d);
}

void WmfPaintEngine::drawDeviceShape(const std::vector<QPolygonF> &subpaths, bool fill, Qt::FillRule rule,
                                     std::optional<QRectF> simpleRect, bool ellipse)
{
    bool wideDash = false;
    double width = 0;
    const LogPen pen = penFor(mPen, &wideDash, &width);
    const LogBrush brush = fill ? brushFor(mBrush) : LogBrush{};
    const bool hasPen = pen.style != kPsNull, hasBrush = brush.style != kBsNull;
    if (!hasPen && !hasBrush)
        return;
    // A rectangle or an ellipse inside the 16-bit range is one record.
    if (simpleRect && !wideDash) {
        const QRectF r(simpleRect->topLeft() * mScale, simpleRect->bottomRight() * mScale);
        if (InsideGuard(QPolygonF(r))) {
            usePen(pen);
            useBrush(brush);
            record(ellipse ? kEllipse : kRectangle,
                   {Coord(r.bottom()), Coord(r.right()), Coord(r.top()), Coord(r.left())});
            return;
        }
    }
    if (hasBrush) {
        std::vector<QPolygonF> file;
        for (const QPolygonF &p : subpaths)
            file.push_back(toFile(p));
        if (hasPen && !wideDash)
            usePen(pen);
        else
            usePen(LogPen{});
        if (fillPolygons(file, brush, rule) && hasPen && !wideDash)
            return; // the polygon's outline was drawn with it
    }
    if (hasPen) {
        for (const QPolygonF &p : subpaths)
            strokePolyline(p, fill || (p.size() > 2 && p.first() == p.last()));
    }
}

void WmfPaintEngine::drawPath(const QPainterPath &path)
{
    const QList<QPolygonF> polys = path.toSubpathPolygons(mTransform);
    std::vector<QPolygonF> subpaths(polys.begin(), polys.end());
    const bool fill = mBrush.style() != Qt::NoBrush;
    if (fill) {
        drawDeviceShape(subpaths, true, path.fillRule());
        return;
    }
    // Outline only: closed subpaths stay closed, open ones open.
    for (const QPolygonF &p : subpaths)
        strokePolyline(p, p.size() > 2 && p.first() == p.last());
}

void WmfPaintEngine::drawPolygon(const QPointF *points, int count, PolygonDrawMode mode)
{
    const QPolygonF device = mTransform.map(QPolygonF(QList<QPointF>(points, points + count)));
    if (mode == PolylineMode) {
        strokePolyline(device, false);
        return;
    }
    drawDeviceShape({device}, true, mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
}

void WmfPaintEngine::drawRects(const QRectF *rects, int count)
{
    const bool axisAligned = mTransform.type() <= QTransform::TxScale;
    for (int i = 0; i < count; ++i) {
        const QPolygonF device = mTransform.map(QPolygonF(rects[i]));
        std::optional<QRectF> simple;
        if (axisAligned)
            simple = mTransform.mapRect(rects[i]);
        drawDeviceShape({device}, true, Qt::OddEvenFill, simple);
    }
}

void WmfPaintEngine::drawRects(const QRect *rects, int count)
{
    for (int i = 0; i < count; ++i) {
        const QRectF r(rects[i]);
        drawRects(&r, 1);
    }
}

void WmfPaintEngine::drawEllipse(const QRectF &r)
{
    QPainterPath path;
    path.addEllipse(r);
    const QList<QPolygonF> polys = path.toSubpathPolygons(mTransform);
    std::optional<QRectF> simple;
    if (mTransform.type() <= QTransform::TxScale)
        simple = mTransform.mapRect(r);
    drawDeviceShape(std::vector<QPolygonF>(polys.begin(), polys.end()), true, Qt::OddEvenFill, simple, true);
}

// ------------------------------------------------------------- images

void WmfPaintEngine::drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &sr)
{
    drawImage(r, pm.toImage(), sr, Qt::AutoColor);
}

void WmfPaintEngine::drawImage(const QRectF &r, const QImage &image, const QRectF &sr,
                               Qt::ImageConversionFlags)
{
    QImage part = image.copy(sr.toAlignedRect());
    if (part.isNull())
        return;
    // Keep what a reader will accept.
    const qint64 pixels = qint64(part.width()) * part.height();
    if (pixels > WmfLimits::kMaxBitmapPixels / 2) {
        const double f = std::sqrt(double(WmfLimits::kMaxBitmapPixels / 2) / double(pixels));
        part = part.scaled(std::max(1, int(part.width() * f)), std::max(1, int(part.height() * f)),
                           Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // No transparency in a metafile: flatten on white.
    QImage flat(part.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter p(&flat);
        p.drawImage(0, 0, part);
    }
    const QRectF device = mTransform.mapRect(r);
    const QRectF file(device.topLeft() * mScale, device.bottomRight() * mScale);
    if (!InsideGuard(QPolygonF(file)))
        return;
    const quint16 stretch =
        painter() && painter()->testRenderHint(QPainter::SmoothPixmapTransform) ? kHalftone : kColorOnColor;
    if (mOut.stretchMode != stretch) {
        record(kSetStretchBltMode, {qint16(stretch)});
        mOut.stretchMode = stretch;
    }
    const int w = flat.width(), h = flat.height();
    const int stride = ((w * 3 + 3) / 4) * 4;
    QByteArray b;
    Put32(b, kSrcCopy);
    Put16(b, 0); // colours are RGB
    Put16(b, quint16(h));
    Put16(b, quint16(w));
    Put16(b, 0);
    Put16(b, 0);
    Put16(b, quint16(Coord(file.height())));
    Put16(b, quint16(Coord(file.width())));
    Put16(b, quint16(Coord(file.top())));
    Put16(b, quint16(Coord(file.left())));
    Put32(b, 40);
    Put32(b, quint32(w));
    Put32(b, quint32(h));
    Put16(b, 1);
    Put16(b, 24);
    Put32(b, 0);
    Put32(b, quint32(stride * h));
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    QByteArray row(stride, '\0');
    for (int y = h - 1; y >= 0; --y) {
        const auto *line = reinterpret_cast<const QRgb *>(flat.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            row[3 * x] = char(qBlue(line[x]));
            row[3 * x + 1] = char(qGreen(line[x]));
            row[3 * x + 2] = char(qRed(line[x]));
        }
        b += row;
    }
    record(kStretchDib, b);
}

// ------------------------------------------------------------- text

void WmfPaintEngine::drawTextItem(const QPointF &p, const QTextItem &ti)
{
    const QString text = ti.text();
    QByteArray bytes;
    const bool upright = mTransform.type() <= QTransform::TxScale && mTransform.m11() > 0 &&
                         mTransform.m22() > 0 && std::abs(mTransform.m11() / mTransform.m22() - 1) < 1e-3;
    if (text.isEmpty() || text.size() > 8000 || !upright || !EncodeCp1252(text, &bytes) ||
        (ti.renderFlags() & QTextItem::RightToLeft)) {
        QPaintEngine::drawTextItem(p, ti); // as filled outlines
        return;
    }
    const QFont font = ti.font();
    const double emDevice =
        (font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * mDevice->unitsPerInch() / 72.0) *
        mTransform.m22();
    LogFont lf;
    lf.height = qint16(-std::clamp(std::lround(emDevice * mScale), 1L, 32767L));
    lf.weight = qint16(std::clamp(int(font.weight()), 1, 1000));
    lf.italic = font.italic();
    lf.underline = font.underline();
    lf.strikeOut = font.strikeOut();
    EncodeCp1252(font.family(), &lf.face);
    useFont(lf);
    useTextColor(MeanColor(mPen.brush()));

    // Character advances, so that a reader with another font keeps the width.
    QFontMetricsF fm(font, mDevice);
    const double sx = mTransform.m11() * mScale;
    const QPointF at = mTransform.map(p) * mScale;
    QByteArray b;
    Put16(b, quint16(Coord(at.y())));
    Put16(b, quint16(Coord(at.x())));
    Put16(b, quint16(bytes.size()));
    Put16(b, 0);
    b += bytes;
    if (bytes.size() % 2)
        b.append('\0');
    double cumulative = 0;
    long previous = 0;
    for (const QChar c : text) {
        cumulative += fm.horizontalAdvance(c) * sx;
        const long next = std::lround(cumulative);
        Put16(b, quint16(qint16(std::clamp(next - previous, -32768L, 32767L))));
        previous = next;
    }
    if (!InsideGuard(QPolygonF{at}))
        return;
    record(kExtTextOut, b);
}

// ------------------------------------------------------------- device

WmfPaintDevice::WmfPaintDevice(QSizeF sizeInches, int unitsPerInch)
    : mSizeInches(sizeInches.expandedTo(QSizeF(0.01, 0.01))),
      mUnitsPerInch(std::clamp(unitsPerInch, 1, 65535)), mEngine(std::make_unique<WmfPaintEngine>(this))
{
    mEngine->setup();
}

WmfPaintDevice::~WmfPaintDevice() = default;

QPaintEngine *WmfPaintDevice::paintEngine() const
{
    return mEngine.get();
}

int WmfPaintDevice::fileUnitsPerInch() const
{
    return mEngine->fileUnitsPerInch();
}

QByteArray WmfPaintDevice::data() const
{
    return mEngine->data();
}

bool WmfPaintDevice::save(const QString &path, Error *error) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = FromFileError(file.error(), path);
        return false;
    }
    const QByteArray bytes = data();
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = FromFileError(
                file.error() == QFileDevice::NoError ? QFileDevice::WriteError : file.error(), path);
        return false;
    }
    return true;
}

int WmfPaintDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth: return int(std::lround(mSizeInches.width() * mUnitsPerInch));
    case PdmHeight: return int(std::lround(mSizeInches.height() * mUnitsPerInch));
    case PdmWidthMM: return int(std::lround(mSizeInches.width() * 25.4));
    case PdmHeightMM: return int(std::lround(mSizeInches.height() * 25.4));
    case PdmNumColors: return 0x7FFFFFFF;
    case PdmDepth: return 24;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY: return mUnitsPerInch;
    case PdmDevicePixelRatio: return 1;
    case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
    default: return QPaintDevice::metric(metric);
    }
}

} // namespace kartavel::canvas
