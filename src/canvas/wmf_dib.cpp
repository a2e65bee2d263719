/*
 * Turns a device-independent bitmap from a metafile record into a QImage, and draws such images
 * under transforms that mirror an axis. DecodeDib reads the header, then rejects unknown header
 * sizes, bit depths, compressions and sizes. Sizes are checked both against a per-bitmap limit and
 * against the caller's running pixel budget. It then works out where the pixel bits end and puts a
 * BMP file header in front, so that Qt's reader decodes the bytes. DrawDib takes an already
 * decoded image and replaces a mirroring scale with a mirrored image drawn under a positive scale.
 */
#include "canvas/wmf_dib.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <cmath>

#include "canvas/wmf_reader.h"

namespace kartavel::canvas::wmf {

QImage DecodeDib(const uchar *p, qsizetype n, qint64 *pixelBudget, QString *why)
{
    const auto fail = [&](const QString &text) {
        *why = text;
        return QImage();
    };
    // Twelve bytes is the smallest header, and the core-header fields read below lie within it.
    if (n < 12)
        return fail(QStringLiteral("a bitmap header is truncated"));
    const quint32 headerSize = U32(p);
    qint64 width = 0, height = 0;
    int bitCount = 0;
    quint32 compression = 0, imageSize = 0, colorsUsed = 0;
    qint64 paletteEntryBytes = 4;
    qint64 masks = 0;
    // The 12-byte header has 16-bit unsigned sizes and 3-byte palette entries. The longer headers
    // have signed 32-bit sizes, and a negative height means the rows run top-down.
    if (headerSize == 12) {
        width = U16(p + 4);
        height = U16(p + 6);
        bitCount = U16(p + 10);
        paletteEntryBytes = 3;
    } else if (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 108 ||
               headerSize == 124) {
        if (n < qsizetype(headerSize))
            return fail(QStringLiteral("a bitmap header is truncated"));
        width = qint32(U32(p + 4));
        height = qint32(U32(p + 8));
        bitCount = U16(p + 14);
        compression = U32(p + 16);
        imageSize = U32(p + 20);
        colorsUsed = U32(p + 32);
        // Bitfields compression with the 40-byte header keeps its three 4-byte colour masks after
        // the header. The longer headers hold them inside.
        if (compression == 3 && headerSize == 40)
            masks = 12;
    } else {
        return fail(QStringLiteral("a bitmap has an unknown header (size %1)").arg(headerSize));
    }
    const qint64 rows = height < 0 ? -height : height;
    if (width <= 0 || rows <= 0)
        return fail(QStringLiteral("a bitmap has no pixels"));
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return fail(QStringLiteral("a bitmap has %1 bits per pixel").arg(bitCount));
    // The product is taken in qint64, so two 32-bit sizes cannot overflow it.
    if (width * rows > WmfLimits::kMaxBitmapPixels)
        return fail(QStringLiteral("a bitmap is larger than %1 pixels").arg(WmfLimits::kMaxBitmapPixels));
    if (width * rows > *pixelBudget)
        return fail(QStringLiteral("the bitmaps together are larger than the pixels allowed for them"));
    const bool rle = compression == 1 || compression == 2;
    // RLE8 needs 8 bits, RLE4 needs 4 bits and bitfields need 16 or 32 bits. Run-length data must
    // be stored bottom-up.
    if (compression > 3 || (compression == 1 && bitCount != 8) || (compression == 2 && bitCount != 4) ||
        (compression == 3 && bitCount != 16 && bitCount != 32) || (rle && height < 0))
        return fail(QStringLiteral("a bitmap uses an unsupported compression (%1)").arg(compression));
    qint64 colors = 0;
    if (bitCount <= 8) {
        const qint64 max = qint64(1) << bitCount;
        if (colorsUsed > max)
            return fail(QStringLiteral("a bitmap's colour table is too long"));
        colors = colorsUsed ? colorsUsed : max;
    } else if (colorsUsed > 256) {
        return fail(QStringLiteral("a bitmap's colour table is too long"));
    } else {
        colors = colorsUsed;
    }
    // Example: a 40-byte header at 8 bits with colorsUsed 0 has 256 entries of 4 bytes, so the
    // bits start at 40 + 1024 = 1064.
    const qint64 bitsOffset = headerSize + masks + colors * paletteEntryBytes;
    qint64 bitsBytes = 0;
    // Uncompressed rows are padded to 4 bytes: 10 pixels at 24 bits give (240 + 31) / 32 × 4 = 32
    // bytes per row. Run-length data takes imageSize, or else the rest of the record.
    if (rle)
        bitsBytes = imageSize ? qint64(imageSize) : n - bitsOffset;
    else
        bitsBytes = ((width * bitCount + 31) / 32) * 4 * rows;
    if (bitsBytes <= 0 || bitsOffset + bitsBytes > n)
        return fail(QStringLiteral("a bitmap's pixels run past the end of their record"));

    // Qt reads bitmap files: put a file header in front of the DIB.
    const qint64 total = 14 + bitsOffset + bitsBytes;
    QByteArray file(qsizetype(total), Qt::Uninitialized);
    auto *f = reinterpret_cast<uchar *>(file.data());
    f[0] = 'B';
    f[1] = 'M';
    qToLittleEndian<quint32>(quint32(total), f + 2);
    qToLittleEndian<quint32>(0, f + 6);
    // The file header's offset field counts its own 14 bytes.
    qToLittleEndian<quint32>(quint32(14 + bitsOffset), f + 10);
    std::memcpy(f + 14, p, size_t(bitsOffset + bitsBytes));
    QImage image = QImage::fromData(file, "BMP");
    // A decode of another size than the header promised is refused.
    if (image.isNull() || image.width() != width || image.height() != rows)
        return fail(QStringLiteral("a bitmap cannot be read"));
    if (image.colorCount() > 0) {
        // Pixels may index past a short colour table, and Qt's drawing trusts
        // the table: fill it up (the system shows such pixels black).
        QList<QRgb> table = image.colorTable();
        // One-bit images get two entries, and every other indexed depth gets 256.
        const int full = image.depth() == 1 ? 2 : 256;
        while (table.size() < full)
            table.append(qRgb(0, 0, 0));
        image.setColorTable(table);
    }
    // Only two pixel formats leave here. The budget below is charged only for a bitmap that
    // decoded.
    image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                          : QImage::Format_RGB32);
    *pixelBudget -= width * rows;
    return image;
}

// Rotations and shears (types beyond TxScale) and unmirrored scales go straight to drawImage.
void DrawDib(QPainter &painter, const QRectF &dest, const QImage &image, const QRectF &src)
{
    const QTransform t = painter.combinedTransform();
    const bool flipX = t.m11() < 0, flipY = t.m22() < 0;
    if (t.type() > QTransform::TxScale || (!flipX && !flipY)) {
        painter.drawImage(dest, image, src);
        return;
    }
    // The same device pixels from the mirrored image through a scale that
    // keeps the axes' directions, in device units after the view transform.
    QRectF from = src;
    // Example: with an image 100 wide and src spanning x 10 to 30, the mirrored image holds those
    // columns at 70 to 90.
    if (flipX)
        from.moveLeft(image.width() - src.right());
    if (flipY)
        from.moveTop(image.height() - src.bottom());
    painter.save();
    painter.setViewTransformEnabled(false);
    // With the view transform off, this world transform alone maps to the device, with the
    // absolute scales and the original translation.
    painter.setWorldTransform(QTransform(std::abs(t.m11()), 0, 0, std::abs(t.m22()), t.dx(), t.dy()));
    // Under the positive scale, the negated coordinates land where the mirroring scale put dest:
    // |m11|·(−right) + dx equals m11·right + dx when m11 < 0.
    const QRectF to(flipX ? -dest.right() : dest.left(), flipY ? -dest.bottom() : dest.top(), dest.width(),
                    dest.height());
    painter.drawImage(to, image.mirrored(flipX, flipY), from);
    painter.restore();
}

} // namespace kartavel::canvas::wmf
