// Fuzzes the picture file reader. Each input is read twice: as it is, and
// with its checksum made right, so that the fuzzer gets past the checksum
// into the structure behind it. Whatever is accepted is written again, read
// back, and drawn.
#include "canvas/picture.h"
#include "canvas/renderer.h"
#include "util/error.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QtEndian>

#include <cstdint>
#include <cstdlib>

using namespace kartavel;
using namespace kartavel::canvas;

namespace {

void Reseal(QByteArray &bytes)
{
    if (bytes.size() < 60)
        return;
    const qsizetype bodyEnd = bytes.size() - 12;
    quint64 a = 0, b = 0;
    qsizetype i = 0;
    for (; i + 4 <= bodyEnd; i += 4) {
        a += qFromLittleEndian<quint32>(bytes.constData() + i);
        b += a;
    }
    quint32 tail = 0;
    for (qsizetype k = 0; i + k < bodyEnd; ++k)
        tail |= quint32(quint8(bytes[i + k])) << (8 * k);
    a += tail + quint64(bodyEnd);
    b += a;
    memcpy(bytes.data() + bodyEnd, "KVEN", 4);
    qToLittleEndian<quint64>((b << 32) ^ a, bytes.data() + bodyEnd + 4);
}

void Check(const QByteArray &bytes)
{
    Picture p;
    try {
        p = DecodePicture(bytes);
    } catch (const KartavelError &e) {
        if (e.error().number != err::kBadFileFormat || e.error().description.isEmpty())
            abort(); // every refusal is a format error with a reason
        return;
    }
    // Accepted: it must survive its own writer and reader unchanged.
    const Picture again = DecodePicture(EncodePicture(p));
    if (!(again == p))
        abort();
    QImage img(64, 64, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter painter(&img);
    RenderPicture(painter, p, QRectF(QPointF(0, 0), p.size()), QRectF(0, 0, 64, 64));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    Check(bytes);
    Reseal(bytes);
    Check(bytes);
    return 0;
}
