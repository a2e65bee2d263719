/*
 * Gives the metafile tests an outside renderer and image helpers: wmf2svg runs as a separate
 * process on a saved file, its SVG is rasterised on white with Qt, and MeanColor averages a region
 * for colour probes. WmfBuilder keeps records in memory and adds the optional placeable header,
 * the standard header and the end record only when bytes() is called. Dib24 packs an image as
 * 24-bit bitmap data for use in such records.
 */
#include "wmf_test_support.h"

#include <QDir>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>

namespace kartavel::test {

QString Wmf2svgProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("wmf2svg"));
}

QByteArray Wmf2svg(const QString &wmfPath, QString *why)
{
    // The folder and the SVG in it are deleted on return, so the file is read before then.
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.svg"));
    QProcess proc;
    proc.start(Wmf2svgProgram(), {QStringLiteral("--inline"), QStringLiteral("-o"), out, wmfPath});
    // A 60-second timeout, a crash or a nonzero exit all count as failure; why is written without
    // a null check, so it must not be null.
    if (!proc.waitForFinished(60000) || proc.exitStatus() != QProcess::NormalExit || proc.exitCode() != 0) {
        *why = QStringLiteral("wmf2svg failed: ") + QString::fromLocal8Bit(proc.readAllStandardError());
        return {};
    }
    QFile f(out);
    if (!f.open(QIODevice::ReadOnly) || f.size() == 0) {
        *why =
            QStringLiteral("wmf2svg wrote nothing: ") + QString::fromLocal8Bit(proc.readAllStandardError());
        return {};
    }
    return f.readAll();
}

QImage RasteriseSvg(QByteArray svg, const QSize &size)
{
    // Only this exact text changes; other opacities pass through as they are.
    svg.replace("fill-opacity:0.5", "fill-opacity:1");
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QSvgRenderer renderer(svg);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return image.convertToFormat(QImage::Format_RGB32);
}

QColor MeanColor(const QImage &image, const QRect &rect)
{
    qint64 r = 0, g = 0, b = 0, n = 0;
    // Clipping to the image keeps pixel() in range; a rectangle wholly outside leaves n at zero.
    const QRect area = rect.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb c = image.pixel(x, y);
            r += qRed(c);
            g += qGreen(c);
            b += qBlue(c);
            ++n;
        }
    }
    // Integer division truncates; an empty area gives an invalid QColor.
    return n ? QColor(int(r / n), int(g / n), int(b / n)) : QColor();
}

void KeepForInspection(const QImage &image, const QString &name)
{
    const QString dir = qEnvironmentVariable("KARTAVEL_TEST_OUTPUT");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    image.save(QDir(dir).filePath(name));
}

} // namespace kartavel::test

#include <QtEndian>

#include "canvas/wmf_format.h"

namespace kartavel::test {

using canvas::wmf::Put16;
using canvas::wmf::Put32;

WmfBuilder &WmfBuilder::record(quint16 function, std::initializer_list<qint16> params)
{
    QByteArray p;
    for (qint16 v : params)
        Put16(p, quint16(v));
    return raw(function, p);
}

WmfBuilder &WmfBuilder::raw(quint16 function, const QByteArray &params)
{
    QByteArray p = params;
    if (p.size() % 2)
        p.append('\0');
    // Three header words plus the parameter words: 5 parameter bytes pad to 6, giving 3 + 3 = 6
    // words.
    const quint32 words = 3 + quint32(p.size() / 2);
    Put32(mRecords, words);
    Put16(mRecords, function);
    mRecords.append(p);
    // Starts at 3 so the 3-word end record is covered even with no other records.
    mMaxRecord = std::max(mMaxRecord, words);
    return *this;
}

QByteArray WmfBuilder::bytes(int objects, bool placeable, QRect box, int unitsPerInch, bool endRecord) const
{
    QByteArray out;
    if (placeable) {
        QByteArray h;
        Put32(h, 0x9AC6CDD7);
        Put16(h, 0);
        Put16(h, quint16(box.left()));
        Put16(h, quint16(box.top()));
        Put16(h, quint16(box.left() + box.width()));
        Put16(h, quint16(box.top() + box.height()));
        Put16(h, quint16(unitsPerInch));
        Put32(h, 0);
        quint16 sum = 0;
        // XOR of the first ten 16-bit words, the 20 bytes before the checksum.
        for (int i = 0; i < 10; ++i)
            sum ^= qFromLittleEndian<quint16>(h.constData() + 2 * i);
        Put16(h, sum);
        out += h;
    }
    QByteArray records = mRecords;
    // Appended to a copy, so bytes() stays const and can be called again.
    if (endRecord) {
        Put32(records, 3);
        Put16(records, 0);
    }
    Put16(out, 1);
    Put16(out, 9);
    Put16(out, 0x0300);
    // Counts the 9 header words and the records but not the placeable header: 30 record bytes give
    // 9 + 15 = 24.
    Put32(out, quint32(9 + records.size() / 2));
    Put16(out, quint16(objects));
    Put32(out, mMaxRecord);
    Put16(out, 0);
    out += records;
    return out;
}

QByteArray Dib24(const QImage &image)
{
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    // Rows are padded to 4 bytes: a width of 2 gives 6 bytes, rounded up to 8.
    const int stride = ((img.width() * 3 + 3) / 4) * 4;
    QByteArray b;
    Put32(b, 40);
    Put32(b, quint32(img.width()));
    Put32(b, quint32(img.height()));
    Put16(b, 1);
    Put16(b, 24);
    Put32(b, 0);
    Put32(b, quint32(stride * img.height()));
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, 0);
    Put32(b, 0);
    // Bottom row first, each pixel as blue, green, red.
    for (int y = img.height() - 1; y >= 0; --y) {
        QByteArray row;
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            row.append(char(qBlue(c)));
            row.append(char(qGreen(c)));
            row.append(char(qRed(c)));
        }
        row.append(QByteArray(stride - row.size(), '\0'));
        b += row;
    }
    return b;
}

} // namespace kartavel::test
