#pragma once
// Bitmaps inside metafiles: device-independent bitmaps checked against the
// bytes present and decoded within the file's pixel budget.
#include <QImage>
#include <QRectF>
#include <QString>
#include <QtEndian>

class QPainter;

namespace kartavel::canvas::wmf {

inline quint16 U16(const uchar *p)
{
    return qFromLittleEndian<quint16>(p);
}
inline quint32 U32(const uchar *p)
{
    return qFromLittleEndian<quint32>(p);
}

// Checks a device-independent bitmap against the bytes present and decodes it
// through Qt's BMP reader, taking its pixels from *pixelBudget. Returns a null
// image with *why set on failure.
QImage DecodeDib(const uchar *p, qsizetype n, qint64 *pixelBudget, QString *why);

// Draws the `src` part of `image` into `dest` (a normalized rectangle in the
// painter's logical units). Under a mirroring scale the pixels are mirrored
// here and drawn with an unmirrored one: Qt's scaled blit of the system this
// was written on (6.4) reads outside the image when turned upside down.
void DrawDib(QPainter &painter, const QRectF &dest, const QImage &image, const QRectF &src);

} // namespace kartavel::canvas::wmf
