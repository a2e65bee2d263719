#pragma once
// Bitmaps inside metafiles: device-independent bitmaps checked against the
// bytes present and decoded within the file's pixel budget.
#include <QImage>
#include <QString>
#include <QtEndian>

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

} // namespace kartavel::canvas::wmf
