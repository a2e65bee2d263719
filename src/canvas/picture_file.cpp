// Reading and writing picture files; the format is described in
// docs/picture-format.md. The reader trusts nothing: every count is checked
// against the bytes that are left before anything is allocated for it.
#include "canvas/picture.h"

#include "util/atomic_write.h"
#include "util/error.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QtEndian>

#include <cmath>
#include <cstring>

#include <sys/stat.h>

namespace kartavel::canvas {

namespace {

constexpr char kMagic[8] = {'K', 'V', 'P', 'I', 'C', '\r', '\n', '\x1A'};
constexpr char kEndMagic[4] = {'K', 'V', 'E', 'N'};
constexpr quint16 kMajor = 1;
// Minor 1 added areas (type 9, with rings) and the fill pattern appended to
// records (written only when not 0); a reader of minor 0 skips the pattern
// but refuses areas. Minor 2 writes the pattern in every record, so that a
// field appended later has a fixed place after it.
constexpr quint16 kMinor = 2;
constexpr qsizetype kHeaderSize = 48;
constexpr qsizetype kTrailerSize = 12;
constexpr qint64 kMaxFileSize = qint64(1) << 30;
// Five times the objects of the library's largest map: a million areas in a
// file of 127 MB took 1.3 GB and 14 s to open and export.
constexpr quint32 kMaxObjects = 250000;
constexpr double kMaxCoordinate = 1e9;
constexpr double kMinSize = 1e-3;
constexpr int kMaxLevels = LevelsOfDetail::kMax;

enum ObjFlag : quint8 {
    kVisible = 1,
    kSelected = 2,
    kTransparent = 4,
    kHasText = 8,
    kHasFont = 16,
    kHasTags = 32,
    kSameStyle = 64, // line and fill attributes as in the record before
};

// The smallest possible object record: length word, handle, type and flags
// (style borrowed), and the smallest geometry (an empty layer's member count).
constexpr qsizetype kMinRecord = 4 + 6 + 4;

quint64 Checksum(const char *data, qsizetype size)
{
    // Fletcher-style sums over little-endian 32-bit words: fast, and any
    // changed, lost or swapped word changes the result.
    quint64 a = 0, b = 0;
    qsizetype i = 0;
    for (; i + 4 <= size; i += 4) {
        a += qFromLittleEndian<quint32>(data + i);
        b += a;
    }
    quint32 tail = 0;
    for (qsizetype k = 0; i + k < size; ++k)
        tail |= quint32(quint8(data[i + k])) << (8 * k);
    a += tail + quint64(size);
    b += a;
    return (b << 32) ^ a;
}

// ------------------------------------------------------------ writer

class Writer {
public:
    void raw(const void *p, qsizetype n) { mOut.append(static_cast<const char *>(p), n); }
    template <typename T> void le(T v)
    {
        char buf[sizeof(T)];
        qToLittleEndian(v, buf);
        raw(buf, sizeof(T));
    }
    void u8(quint8 v) { raw(&v, 1); }
    void f32(double v) { le<float>(float(v)); }
    void f64(double v) { le<double>(v); }
    void str(const QString &s)
    {
        const QByteArray u = s.toUtf8();
        le<quint32>(quint32(u.size()));
        raw(u.constData(), u.size());
    }
    void points(const QPointF *pts, qsizetype n)
    {
        le<quint32>(quint32(n));
        for (qsizetype i = 0; i < n; ++i) {
            f32(pts[i].x());
            f32(pts[i].y());
        }
    }
    void rings(const qint32 *counts, qsizetype n)
    {
        le<quint32>(quint32(n));
        for (qsizetype i = 0; i < n; ++i)
            le<qint32>(counts[i]);
    }
    QByteArray &bytes() { return mOut; }

private:
    QByteArray mOut;
};

bool SameStyle(const Object &a, const Object &b)
{
    return a.lineStyle == b.lineStyle && a.backStyle == b.backStyle && a.status == b.status &&
           a.lineWidth == b.lineWidth && a.lineColor == b.lineColor && a.fillColor == b.fillColor;
}

void WriteObject(Writer &w, const Object &o, const Object *previous)
{
    Writer r;
    r.le<qint32>(o.handle);
    r.u8(quint8(o.type));
    quint8 flags = 0;
    if (o.visible)
        flags |= kVisible;
    if (o.selected)
        flags |= kSelected;
    if (o.transparent)
        flags |= kTransparent;
    if (!o.text.isEmpty())
        flags |= kHasText;
    if (!o.fontName.isEmpty() || o.fontSize != 10 || o.textColor != 0)
        flags |= kHasFont;
    if (!o.tags.isEmpty())
        flags |= kHasTags;
    const bool same = previous && SameStyle(o, *previous);
    if (same)
        flags |= kSameStyle;
    r.u8(flags);
    if (!same) {
        r.u8(quint8(o.lineStyle));
        r.u8(quint8(o.backStyle));
        r.le<qint32>(o.status);
        r.f64(o.lineWidth);
        r.le<quint32>(o.lineColor);
        r.le<quint32>(o.fillColor);
    }
    if (flags & kHasText)
        r.str(o.text);
    if (flags & kHasFont) {
        r.str(o.fontName);
        r.f64(o.fontSize);
        r.le<quint32>(o.textColor);
    }
    if (flags & kHasTags) {
        r.le<quint32>(quint32(o.tags.size()));
        for (const Tag &t : o.tags) {
            r.str(t.name);
            r.str(t.value);
        }
    }
    const bool area = o.type == ObjType::Area;
    if (o.hasVertices()) {
        r.points(o.points.constData(), o.points.size());
        if (area)
            r.rings(o.rings.constData(), o.rings.size());
        r.u8(quint8(o.levels.size()));
        for (int i = 0; i < o.levels.size(); ++i) {
            r.f32(o.levels.tolerance(i));
            r.points(o.levels.points(i), o.levels.count(i));
            if (area)
                r.rings(o.levels.rings(i), o.levels.ringCount(i));
        }
    } else if (o.isLayer()) {
        r.le<quint32>(quint32(o.members.size()));
        for (Handle m : o.members)
            r.le<qint32>(m);
    } else {
        r.f64(o.rect.x());
        r.f64(o.rect.y());
        r.f64(o.rect.width());
        r.f64(o.rect.height());
        if (o.type == ObjType::Picture) {
            r.u8(quint8(o.image.format));
            r.le<quint32>(quint32(o.image.bytes.size()));
            r.raw(o.image.bytes.constData(), o.image.bytes.size());
        }
    }
    // Appended fields: the fill pattern (minor 1), in every record from minor
    // 2 on, so that what a later version appends is never taken for it.
    r.u8(o.fillPattern);
    w.le<quint32>(quint32(r.bytes().size()));
    w.raw(r.bytes().constData(), r.bytes().size());
}

// ------------------------------------------------------------ reader

[[noreturn]] void Damaged(const QString &what)
{
    Raise(err::kBadFileFormat, QStringLiteral("The picture file is damaged or not a picture: %1.").arg(what));
}

[[noreturn]] void TooManyObjects(size_t objects)
{
    Raise(err::kBadFileFormat, QStringLiteral("The picture holds %1 objects, more than the %2 this program "
                                              "opens.")
                                   .arg(QLocale::system().toString(qulonglong(objects)),
                                        QLocale::system().toString(qulonglong(kMaxObjects))));
}

class Reader {
public:
    Reader(const char *p, qsizetype n) : mP(p), mEnd(p + n) {}
    qsizetype left() const { return mEnd - mP; }
    const char *need(qsizetype n, const char *what)
    {
        if (n < 0 || left() < n)
            Damaged(QStringLiteral("it ends in the middle of %1").arg(QLatin1String(what)));
        const char *at = mP;
        mP += n;
        return at;
    }
    template <typename T> T le(const char *what) { return qFromLittleEndian<T>(need(sizeof(T), what)); }
    quint8 u8(const char *what) { return quint8(*need(1, what)); }
    double f32(const char *what) { return double(le<float>(what)); }
    double f64(const char *what) { return le<double>(what); }
    // A count of items of at least `itemSize` bytes each: never more than fit.
    quint32 count(qsizetype itemSize, const char *what)
    {
        const quint32 n = le<quint32>(what);
        if (qsizetype(n) > left() / itemSize)
            Damaged(QStringLiteral("the count of %1 (%2) is larger than the file")
                        .arg(QLatin1String(what))
                        .arg(n));
        return n;
    }
    QString str(const char *what)
    {
        const quint32 n = count(1, what);
        const char *p = need(n, what);
        return QString::fromUtf8(p, n);
    }
    // Reads a vertex count and that many vertices into `out` (resized).
    template <typename Vec> void points(Vec &out, const char *what)
    {
        const quint32 n = count(8, what);
        const char *p = need(qsizetype(n) * 8, what);
        out.resize(n);
        auto *dst = out.data();
        for (quint32 i = 0; i < n; ++i, p += 8) {
            const double x = double(qFromLittleEndian<float>(p));
            const double y = double(qFromLittleEndian<float>(p + 4));
            if (!(std::abs(x) <= kMaxCoordinate && std::abs(y) <= kMaxCoordinate)) // also catches NaN
                Damaged(QStringLiteral("%1 hold an impossible coordinate").arg(QLatin1String(what)));
            dst[i] = QPointF(x, y);
        }
    }

    // Reads ring vertex counts into `out`: each at least 1, adding up to
    // `vertices`.
    template <typename Vec> void rings(Vec &out, qsizetype vertices, const char *what)
    {
        const quint32 n = count(4, what);
        out.resize(n);
        qint64 total = 0;
        for (quint32 i = 0; i < n; ++i) {
            const qint32 c = le<qint32>(what);
            if (c < 1)
                Damaged(QStringLiteral("%1 has an empty ring").arg(QLatin1String(what)));
            total += c;
            out[i] = c;
        }
        if (total != vertices)
            Damaged(QStringLiteral("the rings of %1 do not fit its vertices").arg(QLatin1String(what)));
    }

    // Buffers reused from record to record.
    std::vector<QPointF> scratch;
    std::vector<QPointF> one;
    std::vector<qint32> ringScratch;
    std::vector<qint32> oneRings;

private:
    const char *mP;
    const char *mEnd;
};

double Finite(double v, double lo, double hi, const char *what)
{
    if (!std::isfinite(v) || v < lo || v > hi)
        Damaged(QStringLiteral("the %1 %2 is out of range").arg(QLatin1String(what)).arg(v));
    return v;
}

void ReadStyleFields(Reader &r, Object &o);
void ReadRestFields(Reader &r, Object &o, quint8 flags);

void ReadObject(Reader &r, Object &o, const Object *previous)
{
    o.handle = r.le<qint32>("an object");
    const int type = r.u8("an object");
    if (!IsKnownObjType(type))
        Damaged(QStringLiteral("object %1 has the unknown type %2").arg(o.handle).arg(type));
    o.type = ObjType(type);
    const quint8 flags = r.u8("an object");
    o.visible = flags & kVisible;
    o.selected = flags & kSelected;
    o.transparent = flags & kTransparent;
    if (flags & kSameStyle) {
        if (!previous)
            Damaged(QStringLiteral("the first object borrows its style from nothing"));
        o.lineStyle = previous->lineStyle;
        o.backStyle = previous->backStyle;
        o.status = previous->status;
        o.lineWidth = previous->lineWidth;
        o.lineColor = previous->lineColor;
        o.fillColor = previous->fillColor;
    } else {
        ReadStyleFields(r, o);
    }
    ReadRestFields(r, o, flags);
}

void ReadStyleFields(Reader &r, Object &o)
{
    o.lineStyle = r.u8("an object");
    if (o.lineStyle > kMaxLineStyle)
        Damaged(QStringLiteral("object %1 has the unknown line style %2").arg(o.handle).arg(o.lineStyle));
    o.backStyle = r.u8("an object");
    if (o.backStyle > 1)
        Damaged(QStringLiteral("object %1 has the unknown back style %2").arg(o.handle).arg(o.backStyle));
    o.status = r.le<qint32>("an object");
    o.lineWidth = Finite(r.f64("an object"), 0, 100, "line width");
    o.lineColor = r.le<quint32>("an object");
    o.fillColor = r.le<quint32>("an object");
}

void ReadRestFields(Reader &r, Object &o, quint8 flags)
{
    if (flags & kHasText)
        o.text = r.str("a text");
    if (flags & kHasFont) {
        o.fontName = r.str("a font name");
        o.fontSize = Finite(r.f64("a font"), 0, 10000, "font size");
        o.textColor = r.le<quint32>("a font");
    }
    if (flags & kHasTags) {
        const quint32 n = r.count(8, "tags");
        o.tags.reserve(n);
        for (quint32 i = 0; i < n; ++i) {
            Tag t;
            t.name = r.str("a tag");
            t.value = r.str("a tag");
            o.tags.push_back(std::move(t));
        }
    }
    if (o.hasVertices()) {
        const bool area = o.type == ObjType::Area;
        r.points(o.points, "vertices");
        if (area)
            r.rings(o.rings, o.points.size(), "an area");
        const int levels = r.u8("levels of detail");
        if (levels > kMaxLevels)
            Damaged(QStringLiteral("object %1 has %2 levels of detail").arg(o.handle).arg(levels));
        // All levels are gathered first, so that they take one allocation.
        double tolerances[kMaxLevels];
        int counts[kMaxLevels];
        int ringCounts[kMaxLevels];
        std::vector<QPointF> &all = r.scratch;
        std::vector<qint32> &allRings = r.ringScratch;
        all.clear();
        allRings.clear();
        for (int i = 0; i < levels; ++i) {
            tolerances[i] = Finite(r.f32("a level of detail"), 0, kMaxCoordinate, "tolerance");
            r.points(r.one, "a level of detail");
            if (r.one.size() > size_t(o.points.size()))
                Damaged(QStringLiteral("object %1 has a level of detail finer than itself").arg(o.handle));
            counts[i] = int(r.one.size());
            all.insert(all.end(), r.one.begin(), r.one.end());
            ringCounts[i] = 0;
            if (area) {
                r.rings(r.oneRings, qsizetype(r.one.size()), "a level of detail");
                ringCounts[i] = int(r.oneRings.size());
                allRings.insert(allRings.end(), r.oneRings.begin(), r.oneRings.end());
            }
        }
        if (levels)
            o.levels.assign(tolerances, counts, levels, all.data(), ringCounts, allRings.data());
    } else if (o.isLayer()) {
        const quint32 n = r.count(4, "layer members");
        o.members.reserve(n);
        for (quint32 i = 0; i < n; ++i)
            o.members.push_back(r.le<qint32>("layer members"));
    } else {
        const double x = Finite(r.f64("a rectangle"), -kMaxCoordinate, kMaxCoordinate, "position");
        const double y = Finite(r.f64("a rectangle"), -kMaxCoordinate, kMaxCoordinate, "position");
        const double w = Finite(r.f64("a rectangle"), 0, kMaxCoordinate, "width");
        const double h = Finite(r.f64("a rectangle"), 0, kMaxCoordinate, "height");
        o.rect = QRectF(x, y, w, h);
        if (o.type == ObjType::Picture) {
            const int format = r.u8("an embedded picture");
            if (format > int(ImageFormat::Wmf))
                Damaged(QStringLiteral("object %1 holds a picture of unknown kind").arg(o.handle));
            o.image.format = ImageFormat(format);
            const quint32 n = r.count(1, "an embedded picture");
            o.image.bytes = QByteArray(r.need(n, "an embedded picture"), n);
        }
    }
    // Appended fields: the fill pattern (minor 1; a record of minor 1 that
    // ends before it has pattern 0); what a later minor version appends
    // after it is skipped.
    if (r.left() > 0) {
        o.fillPattern = r.u8("a fill pattern");
        if (o.fillPattern >= kFillPatternCount)
            Damaged(
                QStringLiteral("object %1 has the unknown fill pattern %2").arg(o.handle).arg(o.fillPattern));
    }
}

} // namespace

QByteArray EncodePicture(const Picture &picture)
{
    // What could not be opened again is not written.
    if (picture.objects().size() > kMaxObjects)
        TooManyObjects(picture.objects().size());
    Writer w;
    w.raw(kMagic, sizeof kMagic);
    w.le<quint16>(kMajor);
    w.le<quint16>(kMinor);
    w.le<quint32>(0); // flags, none defined
    w.f64(picture.size().width());
    w.f64(picture.size().height());
    w.le<quint32>(picture.backColor());
    w.le<qint32>(picture.lastHandle());
    w.le<quint32>(quint32(picture.objects().size()));
    w.le<quint32>(quint32(picture.topLevel().size()));
    for (Handle h : picture.topLevel())
        w.le<qint32>(h);
    const Object *previous = nullptr;
    for (const Object &o : picture.objects()) {
        WriteObject(w, o, previous);
        previous = &o;
    }
    const quint64 sum = Checksum(w.bytes().constData(), w.bytes().size());
    w.raw(kEndMagic, sizeof kEndMagic);
    w.le<quint64>(sum);
    return std::move(w.bytes());
}

void ResealPictureBytes(QByteArray &bytes)
{
    if (bytes.size() < kHeaderSize + kTrailerSize)
        return;
    const qsizetype bodyEnd = bytes.size() - kTrailerSize;
    std::memcpy(bytes.data() + bodyEnd, kEndMagic, sizeof kEndMagic);
    qToLittleEndian<quint64>(Checksum(bytes.constData(), bodyEnd), bytes.data() + bodyEnd + 4);
}

namespace {

// The magic and the major version: enough to refuse a foreign file before
// the rest of it is read.
void CheckHead(const QByteArray &bytes)
{
    if (bytes.size() < kHeaderSize + kTrailerSize ||
        std::memcmp(bytes.constData(), kMagic, sizeof kMagic) != 0)
        Damaged(QStringLiteral("it does not start like a picture file"));
    const quint16 major = qFromLittleEndian<quint16>(bytes.constData() + sizeof kMagic);
    if (major != kMajor)
        Raise(err::kBadFileFormat,
              QStringLiteral("The picture file was written by a newer version of the program (format %1).")
                  .arg(major));
}

} // namespace

Picture DecodePicture(const QByteArray &bytes)
{
    CheckHead(bytes);
    Reader head(bytes.constData() + sizeof kMagic + 4, kHeaderSize - qsizetype(sizeof kMagic) - 4);
    const qsizetype bodyEnd = bytes.size() - kTrailerSize;
    if (std::memcmp(bytes.constData() + bodyEnd, kEndMagic, sizeof kEndMagic) != 0)
        Damaged(QStringLiteral("its end is missing (the file was cut short)"));
    const quint64 stored = qFromLittleEndian<quint64>(bytes.constData() + bodyEnd + 4);
    if (stored != Checksum(bytes.constData(), bodyEnd))
        Damaged(QStringLiteral("its contents do not match their checksum"));

    head.le<quint32>("the header"); // flags
    const double width = head.f64("the header");
    const double height = head.f64("the header");
    // The comparisons also refuse NaN.
    if (!(width >= kMinSize && height >= kMinSize && width <= kMaxCoordinate && height <= kMaxCoordinate))
        Damaged(QStringLiteral("the picture size is impossible"));
    const ColorRef back = head.le<quint32>("the header");
    const Handle lastHandle = head.le<qint32>("the header");
    const quint32 objectCount = head.le<quint32>("the header");
    const quint32 topCount = head.le<quint32>("the header");

    Reader r(bytes.constData() + kHeaderSize, bodyEnd - kHeaderSize);
    if (qsizetype(topCount) > r.left() / 4 || qsizetype(objectCount) > r.left() / kMinRecord)
        Damaged(QStringLiteral("it claims more objects than it holds"));
    if (objectCount > kMaxObjects)
        TooManyObjects(objectCount);
    QVector<Handle> top;
    top.reserve(topCount);
    for (quint32 i = 0; i < topCount; ++i)
        top.push_back(r.le<qint32>("the object list"));
    // The table grows with the records actually read: the count is only a
    // claim, and a damaged one must not cost memory before the damage shows.
    std::vector<Object> objects;
    objects.reserve(std::min<quint32>(objectCount, 4096));
    std::vector<QPointF> scratch, one;
    std::vector<qint32> ringScratch, oneRings;
    for (quint32 i = 0; i < objectCount; ++i) {
        const quint32 length = r.count(1, "an object record");
        Reader rec(r.need(length, "an object record"), length);
        rec.scratch.swap(scratch);
        rec.one.swap(one);
        rec.ringScratch.swap(ringScratch);
        rec.oneRings.swap(oneRings);
        objects.emplace_back();
        // Later minor versions may append fields to a record; they are skipped.
        ReadObject(rec, objects[i], i ? &objects[i - 1] : nullptr);
        rec.scratch.swap(scratch);
        rec.one.swap(one);
        rec.ringScratch.swap(ringScratch);
        rec.oneRings.swap(oneRings);
    }
    if (r.left() != 0)
        Damaged(QStringLiteral("there are stray bytes after the last object"));
    return Picture::fromParts(QSizeF(width, height), back, lastHandle, std::move(objects), std::move(top));
}

Picture LoadPictureFile(const QString &path)
{
    const auto fileError = [&](const QFile &f) {
        const Error e = FromFileError(f.error(), path);
        Raise(e.number, e.description);
    };
    const auto refuse = [&](const QString &why) {
        Raise(err::kBadFileFormat, QStringLiteral("The picture file %1 cannot be read: %2.").arg(path, why));
    };
    // Only a regular file: opening a FIFO waits for a writer forever, and a
    // device such as /dev/zero never ends.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        refuse(QStringLiteral("it is not a regular file"));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        fileError(f);
    // The same test on what was opened, in case the name changed meanwhile.
    struct stat st {};
    if (::fstat(f.handle(), &st) != 0 || !S_ISREG(st.st_mode))
        refuse(QStringLiteral("it is not a regular file"));
    if (st.st_size > kMaxFileSize)
        refuse(QStringLiteral("it is larger than %1 MB").arg(kMaxFileSize >> 20));
    QByteArray bytes = f.read(kHeaderSize);
    if (f.error() != QFileDevice::NoError)
        fileError(f);
    try {
        // The header decides before the rest is read: a large foreign file
        // costs nothing.
        CheckHead(bytes + QByteArray(kTrailerSize, '\0'));
        bytes += f.read(kMaxFileSize + 1 - bytes.size());
        if (f.error() != QFileDevice::NoError)
            fileError(f);
        if (bytes.size() > kMaxFileSize)
            refuse(QStringLiteral("it is larger than %1 MB").arg(kMaxFileSize >> 20));
        return DecodePicture(bytes);
    } catch (const KartavelError &e) {
        if (e.error().description.contains(path))
            throw;
        // Name the file, so that the report says which one is damaged.
        Raise(e.error().number, e.error().description + QStringLiteral(" (") + path + u')');
    }
}

void SavePictureFile(const Picture &picture, const QString &path)
{
    const Error e = WriteFileAtomically(path, EncodePicture(picture));
    if (e.number)
        throw KartavelError(e);
}

} // namespace kartavel::canvas
