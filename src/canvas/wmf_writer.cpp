/*
 * Turns QPainter calls into Windows metafile records. WmfPaintDevice owns a WmfPaintEngine:
 * begin() clears the engine and writes the mapping and default records, the use* methods emit pen,
 * brush, font and attribute records only when the wanted value differs from what mOut says the
 * file already has, and end() pops saved states and deletes the live objects. mSlots mirrors the
 * reader's object table, so each created object's index is known to later select and delete
 * records. data() wraps the collected records in a placeable header, a standard header and an end
 * record, and save() writes that result.
 */
#include "canvas/wmf_writer.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "canvas/wmf_format.h"
#include "util/atomic_write.h"
#include "canvas/wmf_paint_engine.h"

namespace kartavel::canvas {

using namespace wmf;

namespace wmf {

// Packs the colour as a metafile COLORREF: red in the low byte, then green, then blue, with the
// top byte zero. Alpha is dropped, so partly transparent colours come out opaque.
quint32 ColorRef(const QColor &c)
{
    const QColor rgb = c.toRgb();
    return quint32(rgb.red()) | (quint32(rgb.green()) << 8) | (quint32(rgb.blue()) << 16);
}

// Picks one colour to stand for a brush that a metafile cannot express. Gradients give the plain
// average of their stops, not weighted by position. Textures give their image smoothed down to one
// pixel. Anything else gives the brush's own colour.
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
        // fromRgbF with three components yields an opaque colour, so stop alpha is not carried.
        return QColor::fromRgbF(float(r / n), float(gr / n), float(b / n));
    }
    if (brush.style() == Qt::TexturePattern) {
        const QImage t = brush.textureImage().isNull() ? brush.texture().toImage() : brush.textureImage();
        if (!t.isNull())
            return QColor(t.scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).pixel(0, 0));
    }
    return brush.color();
}

} // namespace wmf

// ------------------------------------------------------------- records

void WmfPaintEngine::record(quint16 fn, const QByteArray &params)
{
    // Record size in 16-bit words: two for the 32-bit size field, one for the function, and the
    // parameters rounded up to whole words. Five parameter bytes give 3 + 3 = 6 words and one pad
    // byte below.
    const quint32 words = 3 + quint32(params.size() + 1) / 2;
    Put32(mRecords, words);
    Put16(mRecords, fn);
    mRecords += params;
    if (params.size() % 2)
        mRecords.append('\0');
    // The largest record goes into the file header. Three is the size of a record with no
    // parameters, which begin() uses as the starting value.
    mMaxRecord = std::max(mMaxRecord, words);
}

// Each value becomes one 16-bit word, in the order given. For the clip, rectangle and text records
// below, that order is the reverse of the logical one.
void WmfPaintEngine::record(quint16 fn, std::initializer_list<qint16> params)
{
    QByteArray b;
    for (qint16 v : params)
        Put16(b, quint16(v));
    record(fn, b);
}

int WmfPaintEngine::createObject(quint16 fn, const QByteArray &params)
{
    // Takes the lowest free slot, or a new one at the end. That is the index a metafile reader
    // gives the object it creates, so later select and delete records can name it by this number.
    auto it = std::find(mSlots.begin(), mSlots.end(), false);
    if (it == mSlots.end())
        it = mSlots.insert(mSlots.end(), false);
    *it = true;
    // The table's peak size goes into the header as the number of objects a reader must hold.
    mPeakObjects = std::max(mPeakObjects, int(mSlots.size()));
    record(fn, params);
    return int(it - mSlots.begin());
}

void WmfPaintEngine::deleteObject(int slot)
{
    // A negative slot means nothing has been created yet, as in a freshly reset mOut, so there is
    // nothing to delete.
    if (slot < 0)
        return;
    record(kDeleteObject, {qint16(slot)});
    mSlots[size_t(slot)] = false;
}

void WmfPaintEngine::usePen(const LogPen &pen)
{
    // A pen is created only when it differs from the last one emitted. The new one is created and
    // selected before the old one is deleted. While the new slot is chosen the old slot is still
    // taken, so the two never share an index, and the object being deleted is no longer selected.
    if (mOut.pen >= 0 && mOut.penKey == pen)
        return;
    QByteArray b;
    // LOGPEN layout: style, then the width as an x value with a zero y word, then the colour.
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
    // LOGBRUSH layout: style, colour, hatch index.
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
    // Cutting the face to 31 characters and padding to 32 leaves at least one NUL terminator.
    b += font.face.left(31).leftJustified(32, '\0'); // the full face field: some readers take all of it
    const int slot = createObject(kCreateFontIndirect, b);
    record(kSelectObject, {qint16(slot)});
    deleteObject(mOut.font);
    mOut.font = slot;
    mOut.fontKey = font;
}

void WmfPaintEngine::useFillMode(Qt::FillRule rule)
{
    // 2 and 1 are the metafile WINDING and ALTERNATE fill modes.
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
        // The 32-bit COLORREF goes as two words, low half first.
        record(kSetTextColor, {qint16(ref & 0xFFFF), qint16(ref >> 16)});
        mOut.textColor = ref;
    }
}

// ------------------------------------------------------------- set-up

void WmfPaintEngine::setup()
{
    // Keeps the page's longest side within 32767 file units, the largest positive 16-bit
    // coordinate, by lowering the file's units per inch. A 30-inch side at 1440 units per inch
    // would need 43200 units, so the file uses 32767 / 30 = 1092 units per inch. mScale = 1092 /
    // 1440 ≈ 0.758 then turns device units into file units.
    const QSizeF in = mDevice->sizeInches();
    const double longest = std::max(in.width(), in.height());
    mFileUpi = std::clamp(mDevice->unitsPerInch(), 1, 65535);
    if (longest * mFileUpi > 32767)
        mFileUpi = std::max(1, int(32767 / longest));
    mScale = double(mFileUpi) / mDevice->unitsPerInch();
}

bool WmfPaintEngine::begin(QPaintDevice *)
{
    // Starts a new picture: everything from a previous painter is dropped, so data() afterwards
    // holds only what this painter draws.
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
    // Anisotropic mapping with window origin 0,0 and the page extent in file units lets a reader
    // scale the picture to any viewport. The extent words are height first. The remaining records
    // set a transparent text background, baseline text alignment, black text and alternate
    // filling.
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
    // A negative RestoreDC count pops that many saved states at once, undoing every clip level
    // pushed by updateClip.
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
    // Builds the file around mRecords on each call without changing the engine, so it can be
    // called repeatedly.
    QByteArray out;
    const QSizeF in = mDevice->sizeInches();
    const qint16 w = Coord(in.width() * mFileUpi), h = Coord(in.height() * mFileUpi);
    QByteArray ph;
    // Placeable header: key, handle, bounding box left, top, right and bottom in file units, units
    // per inch and a reserved double word. These are ten 16-bit words, which the checksum below
    // XORs together.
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
    // Total size in words: header, records, and the three-word end record appended last.
    const quint32 words = kHeaderWords + quint32(mRecords.size() / 2) + 3;
    // Standard header: type 1 (memory metafile), header size, version 0x0300, file size, object
    // count (at least one), largest record, and a zero parameter count.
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
    // Only the state Qt marks dirty is copied. The drawing code reads mPen, mBrush and mTransform
    // later and turns them into records only when something is drawn.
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
        // Clipping is written as one rectangle: the bounding box of the painter's clip. That box
        // is mapped from logical to device coordinates by the painter's transform, scaled to file
        // units, and widened outward with floor and ceil.
        const QRectF device = painter()->transform().mapRect(painter()->clipBoundingRect());
        const QRectF file(device.left() * mScale, device.top() * mScale, device.width() * mScale,
                          device.height() * mScale);
        clip = QRect(QPoint(Coord(std::floor(file.left())), Coord(std::floor(file.top()))),
                     QPoint(Coord(std::ceil(file.right())), Coord(std::ceil(file.bottom()))));
    }
    if (clip == mClip)
        return;
    // Each clip lives in its own SaveDC level, so changing the clip means restoring to the
    // unclipped level first and then saving and intersecting again.
    if (!mSaved.empty()) {
        // Back to the unclipped state; the objects selected then may be gone,
        // so select the live ones again.
        record(kRestoreDC, {-1});
        // RestoreDC brings back the attributes the saved copy of mOut recorded, such as fill mode
        // and text colour. The pen, brush and font must stay the current ones, because the objects
        // selected at save time may since have been deleted. Reselecting them makes the file match
        // mOut.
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
        // QRect's right() and bottom() are inclusive while the record's are exclusive, hence the
        // +1. The values go as bottom, right, top, left.
        record(kIntersectClipRect, {qint16(clip->bottom() + 1), qint16(clip->right() + 1),
                                    qint16(clip->top()), qint16(clip->left())});
    }
}

LogPen WmfPaintEngine::penFor(const QPen &pen, bool *wideDash, double *fileWidth) const
{
    // Returns the default LogPen with zero file width when the pen draws nothing: no pen style, no
    // brush, or a fully transparent mean colour.
    LogPen p;
    *wideDash = false;
    *fileWidth = 0;
    if (pen.style() == Qt::NoPen || pen.brush().style() == Qt::NoBrush || MeanColor(pen.brush()).alpha() == 0)
        return p;
    // Cosmetic widths are already device units; other pens are scaled by deviceScale(). At 1440
    // units per inch with mScale 0.758, a 2-unit pen becomes 1.5 file units and is written as 2.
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
    // A dashed pen wider than one unit becomes solid, and wideDash tells callers to cut the dashes
    // themselves with strokeDashes.
    if (style != kPsSolid && p.width > 1) {
        *wideDash = true; // drawn as solid segments
        style = kPsSolid;
    }
    // The default branches leave the cap and join bits clear, which means round caps and round
    // joins.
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
    // Qt's six hatch patterns map to metafile hatch indices 0 to 5. Any other visible brush,
    // gradients and textures included, becomes solid in its mean colour. Invisible brushes return
    // the default LogBrush.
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

// ------------------------------------------------------------- device

WmfPaintDevice::WmfPaintDevice(QSizeF sizeInches, int unitsPerInch)
    : mSizeInches(sizeInches.expandedTo(QSizeF(0.01, 0.01))),
      mUnitsPerInch(std::clamp(unitsPerInch, 1, 65535)), mEngine(std::make_unique<WmfPaintEngine>(this))
{
    // Running setup now makes fileUnitsPerInch() valid before any painter begins.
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
    const Error e = WriteFileAtomically(path, data());
    // An error number of zero means success; error is only written on failure.
    if (e.number && error)
        *error = e;
    return e.number == 0;
}

int WmfPaintDevice::metric(PaintDeviceMetric metric) const
{
    // Metrics report the page in units of 1/unitsPerInch inch, so the painter's coordinates are
    // those units and fonts are sized at unitsPerInch dots per inch.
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
    // devicePixelRatioFScale() times a ratio of 1.
    case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
    default: return QPaintDevice::metric(metric);
    }
}

} // namespace kartavel::canvas
