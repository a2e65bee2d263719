#pragma once
// Helpers of the metafile tests: an independent renderer (libwmf's wmf2svg,
// rasterised with Qt's SVG renderer); the comparison itself is in
// tests/support/image_comparison.h.
#include <QImage>
#include <QString>
#include <optional>

#include "image_comparison.h"

namespace kartavel::test {

// Path of the wmf2svg program, or empty when it is not installed.
QString Wmf2svgProgram();

// Runs wmf2svg on the file and returns its SVG text; empty with *why on failure.
QByteArray Wmf2svg(const QString &wmfPath, QString *why);

// The SVG rasterised on white into an image of the given size. libwmf writes
// half-transparent fills for some brushes; fills are made opaque first, as a
// metafile has no transparency.
QImage RasteriseSvg(QByteArray svg, const QSize &size);

// Average colour of a rectangle of the image.
QColor MeanColor(const QImage &image, const QRect &rect);

// Writes an image for inspection when KARTAVEL_TEST_OUTPUT names a folder.
void KeepForInspection(const QImage &image, const QString &name);

} // namespace kartavel::test

namespace kartavel::test {

// Builds small metafiles record by record for the tests.
class WmfBuilder {
public:
    WmfBuilder &record(quint16 function, std::initializer_list<qint16> params);
    WmfBuilder &raw(quint16 function, const QByteArray &params);
    // objects: size of the object table the header asks for.
    QByteArray bytes(int objects = 8, bool placeable = true, QRect box = QRect(0, 0, 1000, 1000),
                     int unitsPerInch = 1000, bool endRecord = true) const;

private:
    QByteArray mRecords;
    quint32 mMaxRecord = 3;
};

// A bottom-up 24-bit device-independent bitmap of the image.
QByteArray Dib24(const QImage &image);

} // namespace kartavel::test
