// The picture file format: every object kind and property survives a round
// trip; damaged, cut or hostile files are refused with a message.
#include <gtest/gtest.h>

#include "canvas/picture.h"
#include "canvas_fixtures.h"
#include "test_support.h"
#include "util/error.h"

#include <QFile>
#include <QImage>
#include <QBuffer>
#include <QTemporaryDir>
#include <QtEndian>

#include <sys/stat.h>

#include <functional>

using namespace kartavel;
using namespace kartavel::canvas;
using kartavel::test::PeakMemoryKb;
using kartavel::test::ResetPeakMemory;

namespace {

QByteArray PngBytes()
{
    QImage img(4, 3, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return bytes;
}

// One object of every kind, every property away from its default, on values
// that the file stores exactly (coordinates and widths as 32-bit floats).
Picture EveryKind()
{
    Picture p;
    p.setSize(QSizeF(5040.5, 7000.25));
    p.setBackColor(0x00C0FFEE);
    const Handle layer = p.addLayer(QStringLiteral("Coastlines"));
    const Handle inner = p.addLayer(QStringLiteral("Inner"), layer);
    Style s;
    s.lineWidth = 0.375;
    s.lineColor = 0x00FF00FF;
    s.lineStyle = 3;
    s.fillColor = 0x00123456;
    s.filled = true;
    QVector<QPointF> wiggle;
    for (int i = 0; i < 200; ++i)
        wiggle.push_back(QPointF(i * 2.5, (i % 7) * 3.25));
    p.addPolyline(inner, wiggle, s);
    p.addPolygon(layer, {QPointF(0, 0), QPointF(100, 0), QPointF(50, 80.5)}, s);
    p.addLine(layer, QPointF(-10, -20), QPointF(30.5, 40), s);
    p.addRectangle(kNoHandle, QRectF(10, 20, 30, 40), s);
    p.addEllipse(kNoHandle, QRectF(1.5, 2.5, 3.5, 4.5), s);
    Object freehand;
    freehand.type = ObjType::Freehand;
    freehand.points = wiggle;
    p.addObject(layer, freehand);
    const Handle text = p.addText(layer, QRectF(100, 200, 300, 400), QStringLiteral("Zürich\nLine two"),
                                  QStringLiteral("Liberation Serif"), 14.5, 0x000000FF);
    p.addImage(kNoHandle, QRectF(0, 0, 120, 90), EmbeddedImage{ImageFormat::Raster, PngBytes()});
    p.addImage(kNoHandle, QRectF(5, 5, 10, 10),
               EmbeddedImage{ImageFormat::Wmf, QByteArray::fromHex("d7cdc69a0000000000000000")});
    Object *t = p.findForEdit(text);
    t->visible = false;
    t->selected = true;
    t->status = 2;
    t->backStyle = 1;
    t->transparent = false;
    t->setTag(QStringLiteral("Zürich"), QStringLiteral("TextLabel"));
    t->setTag(QStringLiteral("Second"), QString());
    return p;
}

Error DecodeError(const QByteArray &bytes)
{
    try {
        DecodePicture(bytes);
    } catch (const KartavelError &e) {
        return e.error();
    }
    return Error{};
}

} // namespace

TEST(PictureFile, EveryKindAndPropertyRoundTrips)
{
    const Picture original = EveryKind();
    const Picture back = DecodePicture(EncodePicture(original));
    ASSERT_EQ(back.objectCount(), original.objectCount());
    for (const Object &o : original.objects()) {
        const Object *b = back.find(o.handle);
        ASSERT_TRUE(b) << o.handle;
        EXPECT_EQ(*b, o) << "object " << o.handle << " of type " << int(o.type);
    }
    EXPECT_TRUE(back == original);
    // Encoding is stable: a second round writes the same bytes.
    EXPECT_EQ(EncodePicture(back), EncodePicture(original));
    // New handles continue after the saved ones.
    Picture more = back;
    EXPECT_GT(more.addLayer(QStringLiteral("X")), original.lastHandle());
}

TEST(PictureFile, SaveAndLoadThroughFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("map.mw2"));
    const Picture original = canvas::test::SmallMap();
    SavePictureFile(original, path);
    EXPECT_TRUE(LoadPictureFile(path) == original);

    // A failed save leaves no file behind and says why.
    const QString nowhere = dir.filePath(QStringLiteral("missing/folder/map.mw2"));
    try {
        SavePictureFile(original, nowhere);
        ADD_FAILURE() << "saving into a missing folder succeeded";
    } catch (const KartavelError &e) {
        EXPECT_FALSE(e.error().description.isEmpty());
    }
    EXPECT_FALSE(QFile::exists(nowhere));

    try {
        LoadPictureFile(dir.filePath(QStringLiteral("absent.mw0")));
        ADD_FAILURE() << "loading a missing file succeeded";
    } catch (const KartavelError &e) {
        EXPECT_EQ(e.error().number, err::kFileNotFound);
    }
}

TEST(PictureFile, EveryTruncationIsRefused)
{
    const QByteArray bytes = EncodePicture(EveryKind());
    for (qsizetype n = 0; n < bytes.size(); n += (n < 200 ? 1 : 97)) {
        const Error e = DecodeError(bytes.left(n));
        EXPECT_EQ(e.number, err::kBadFileFormat) << "length " << n;
        EXPECT_TRUE(e.description.contains(QStringLiteral("damaged"))) << e.description.toStdString();
    }
}

TEST(PictureFile, ChangedBytesAreRefused)
{
    const QByteArray bytes = EncodePicture(EveryKind());
    for (qsizetype at = 0; at < bytes.size(); at += 13) {
        QByteArray bad = bytes;
        bad[at] = char(bad[at] ^ 0x20);
        EXPECT_EQ(DecodeError(bad).number, err::kBadFileFormat) << "byte " << at;
    }
}

TEST(PictureFile, HostileContentsAreRefusedWithAReason)
{
    // Offsets into the encoding of a small picture: the header fields.
    Picture p;
    p.setSize(QSizeF(100, 100));
    const Handle layer = p.addLayer(QStringLiteral("L"));
    const Handle line = p.addPolyline(layer, {QPointF(1, 1), QPointF(2, 2)});
    const QByteArray good = EncodePicture(p);
    ASSERT_EQ(DecodeError(good).number, 0);

    struct Case {
        const char *what;
        std::function<void(QByteArray &)> change;
        const char *expect;
    };
    const auto putU32 = [](QByteArray &b, qsizetype at, quint32 v) { qToLittleEndian(v, b.data() + at); };
    // Layout: 48-byte header, top list (1 handle), then records.
    const qsizetype firstRecord = 48 + 4;
    const Case cases[] = {
        {"huge object count", [&](QByteArray &b) { putU32(b, 40, 0x7FFFFFFF); }, "more objects"},
        {"huge top-level count", [&](QByteArray &b) { putU32(b, 44, 0x40000000); }, "more objects"},
        {"record longer than the file", [&](QByteArray &b) { putU32(b, firstRecord, 0x7FFFFFF0); },
         "larger than the file"},
        {"newer format", [&](QByteArray &b) { b[8] = 2; }, "newer version"},
        {"negative size", [&](QByteArray &b) { qToLittleEndian<double>(-5.0, b.data() + 16); }, "size"},
        {"top level names an unknown object", [&](QByteArray &b) { putU32(b, 48, 999); }, "unknown object"},
        {"layer lists itself",
         [&](QByteArray &b) {
             // The layer's member list holds the polyline's handle as its last 4 bytes.
             const qsizetype layerRecordEnd =
                 firstRecord + 4 + qFromLittleEndian<quint32>(b.constData() + firstRecord);
             putU32(b, layerRecordEnd - 1 - 4, quint32(layer)); // before the fill pattern
         },
         "damaged"},
        {"NaN vertex",
         [&](QByteArray &b) {
             // The last vertex's x, before the level count and the fill pattern.
             const qsizetype at = b.size() - 12 - 1 - 1 - 8;
             qToLittleEndian<float>(std::numeric_limits<float>::quiet_NaN(), b.data() + at);
         },
         "impossible coordinate"},
    };
    (void)line;
    for (const Case &c : cases) {
        QByteArray bad = good;
        c.change(bad);
        ResealPictureBytes(bad);
        const Error e = DecodeError(bad);
        EXPECT_EQ(e.number, err::kBadFileFormat) << c.what;
        EXPECT_TRUE(e.description.contains(QLatin1String(c.expect)))
            << c.what << ": " << e.description.toStdString();
    }
}

namespace {

// The records of an encoded picture rewritten one by one, and the header's
// minor version set: what an older or a later writer would have made.
QByteArray RewriteRecords(const QByteArray &bytes, quint16 minor,
                          const std::function<QByteArray(const QByteArray &)> &record)
{
    QByteArray out = bytes.left(48);
    qToLittleEndian<quint16>(minor, out.data() + 10);
    const quint32 objects = qFromLittleEndian<quint32>(bytes.constData() + 40);
    const quint32 top = qFromLittleEndian<quint32>(bytes.constData() + 44);
    qsizetype at = 48 + 4 * qsizetype(top);
    out += bytes.mid(48, at - 48);
    for (quint32 i = 0; i < objects; ++i) {
        const quint32 length = qFromLittleEndian<quint32>(bytes.constData() + at);
        const QByteArray changed = record(bytes.mid(at + 4, length));
        QByteArray size(4, '\0');
        qToLittleEndian<quint32>(quint32(changed.size()), size.data());
        out += size + changed;
        at += 4 + length;
    }
    out += QByteArray(12, '\0');
    ResealPictureBytes(out);
    return out;
}

} // namespace

// The fill pattern was written only when not 0, so a field appended by a
// later version was taken for the pattern of every unpatterned object and
// the file refused. Now every record has it; files that left it out (minor
// 1) or knew nothing of it (minor 0) still open.
TEST(PictureFile, RecordsGrowWithoutBreakingThisReaderAndOlderFilesStillOpen)
{
    Picture original = EveryKind();
    int patterned = 0;
    for (const Object &o : original.objects())
        if (o.type == ObjType::Rectangle || o.type == ObjType::Polygon) {
            original.findForEdit(o.handle)->fillPattern = quint8(3 + patterned++);
        }
    ASSERT_EQ(patterned, 2);
    const QByteArray bytes = EncodePicture(original);
    EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 10), 2); // the minor version

    // A later minor version appends a field of 5 bytes to every record.
    const QByteArray later =
        RewriteRecords(bytes, 7, [](const QByteArray &r) { return r + QByteArray::fromHex("a5ff01ff7e"); });
    ASSERT_EQ(DecodeError(later).number, 0) << DecodeError(later).description.toStdString();
    EXPECT_TRUE(DecodePicture(later) == original);

    // Minor 1 wrote the pattern only when not 0; minor 0 never.
    const Picture back = DecodePicture(bytes);
    qsizetype i = 0;
    const auto withoutZeroPatterns = [&](const QByteArray &r) {
        const bool zero = back.objects()[size_t(i++)].fillPattern == 0;
        return zero ? r.chopped(1) : r;
    };
    const QByteArray minor1 = RewriteRecords(bytes, 1, withoutZeroPatterns);
    EXPECT_LT(minor1.size(), bytes.size());
    EXPECT_TRUE(DecodePicture(minor1) == original);
    Picture plain = original;
    for (const Object &o : original.objects())
        plain.findForEdit(o.handle)->fillPattern = 0;
    const QByteArray minor0 =
        RewriteRecords(EncodePicture(plain), 0, [](const QByteArray &r) { return r.chopped(1); });
    EXPECT_TRUE(DecodePicture(minor0) == plain);
}

// A map of a million areas (127 MB, well within the file size limit) took
// 1.3 GB and 14 s to open and export: a picture of more objects than any map
// needs is refused before its records are read, and never written.
TEST(PictureFile, MoreObjectsThanAnyMapNeedsAreRefusedWithAReason)
{
    Picture p;
    p.setSize(QSizeF(100, 100));
    p.addLayer(QStringLiteral("L"));
    QByteArray bytes = EncodePicture(p);
    const quint32 claimed = 250001;
    qToLittleEndian<quint32>(claimed, bytes.data() + 40);
    // As many bytes as the smallest records would take, so that only the
    // count itself is too many.
    bytes.insert(bytes.size() - 12, QByteArray(qsizetype(claimed) * 16, '\0'));
    ResealPictureBytes(bytes);
    const Error e = DecodeError(bytes);
    EXPECT_EQ(e.number, err::kBadFileFormat);
    EXPECT_TRUE(e.description.contains(QLatin1String("objects, more than"))) << e.description.toStdString();

    Picture many;
    many.setSize(QSizeF(100, 100));
    for (quint32 i = 0; i < claimed; ++i)
        many.addObject(kNoHandle, Object{});
    try {
        EncodePicture(many);
        ADD_FAILURE() << "a picture no reader opens was written";
    } catch (const KartavelError &e) {
        EXPECT_TRUE(e.error().description.contains(QLatin1String("objects, more than")));
    }
}

TEST(PictureFile, ForeignFilesAreRefused)
{
    const QByteArray foreign[] = {QByteArray(),
                                  QByteArray("GIF89a......................................................"),
                                  PngBytes(), QByteArray(100, '\0')};
    for (const QByteArray &b : foreign)
        EXPECT_EQ(DecodeError(b).number, err::kBadFileFormat);
}

TEST(PictureFile, AClaimedObjectCountCostsNoMemoryBeforeTheObjectsAreRead)
{
    // 48 MB of nothing behind a header that claims as many objects as could
    // fit: the reader must notice the first record is empty without first
    // making room for three and a half million objects.
    Picture p;
    p.setSize(QSizeF(100, 100));
    QByteArray bytes = EncodePicture(p);
    // As many objects as a picture may hold, each claimed in the fewest bytes.
    const qsizetype body = 250000 * 14;
    bytes.insert(48, QByteArray(body, '\0'));
    qToLittleEndian<quint32>(quint32(body / 14), bytes.data() + 40);
    ResealPictureBytes(bytes);
    ResetPeakMemory();
    const qint64 before = PeakMemoryKb();
    if (before < 0)
        GTEST_SKIP() << "no /proc/self/status";
    const Error e = DecodeError(bytes);
    const qint64 grown = PeakMemoryKb() - before;
    EXPECT_EQ(e.number, err::kBadFileFormat);
    EXPECT_TRUE(e.description.contains(QLatin1String("ends in the middle of an object")))
        << e.description.toStdString();
    EXPECT_LT(grown, 64 * 1024) << "peak grew by " << grown << " kB";
}

TEST(PictureFile, OnlyRegularFilesWithinTheLimitAreReadAndTheHeaderDecidesFirst)
{
    // A worksheet's .mw2 can be anything a link points at: a device that
    // never ends grew the program to many gigabytes, a FIFO blocked the open
    // for good, and a gigabyte of zeros was read whole before its first
    // bytes were looked at.
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo.mw2"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zeroLink = dir.filePath(QStringLiteral("zero.mw2"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zeroLink));
    const QString zeros = dir.filePath(QStringLiteral("zeros.mw2"));
    {
        QFile f(zeros);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(qint64(1) << 30)); // sparse: no disk space used
    }
    const QString tooLarge = dir.filePath(QStringLiteral("large.mw2"));
    {
        QFile f(tooLarge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(EncodePicture(Picture()).left(48));
        ASSERT_TRUE(f.resize((qint64(1) << 30) + 1));
    }
    struct Case {
        QString path;
        const char *why;
    };
    const Case cases[] = {
        {QStringLiteral("/dev/zero"), "not a regular file"},
        {zeroLink, "not a regular file"},
        {fifo, "not a regular file"},
        {zeros, "does not start like a picture file"},
        {tooLarge, "larger than 1024 MB"},
    };
    for (const Case &c : cases) {
        ResetPeakMemory();
        const qint64 before = PeakMemoryKb();
        try {
            LoadPictureFile(c.path);
            ADD_FAILURE() << "read " << c.path.toStdString();
        } catch (const KartavelError &e) {
            EXPECT_EQ(e.error().number, err::kBadFileFormat) << c.path.toStdString();
            EXPECT_TRUE(e.error().description.contains(c.path)) << e.error().description.toStdString();
            EXPECT_TRUE(e.error().description.contains(QLatin1String(c.why)))
                << e.error().description.toStdString();
        }
        if (before >= 0) {
            const qint64 grown = PeakMemoryKb() - before;
            EXPECT_LT(grown, 16 * 1024) << c.path.toStdString() << ": peak grew by " << grown << " kB";
        }
    }
}
