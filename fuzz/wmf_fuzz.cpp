// Feeds arbitrary bytes to the metafile player: load() must reject or accept
// without a crash, a hang or an unbounded allocation, and whatever it accepts
// must play. Qt keeps font and glyph caches for the whole run, which the
// leak checker reports; run with -detect_leaks=0.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <cstdlib>

#include "canvas/wmf_reader.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    kartavel::Error error;
    const auto picture = kartavel::canvas::WmfPicture::load(bytes, &error);
    if (!picture) {
        if (error.description.isEmpty())
            std::abort(); // every rejection says why
        return 0;
    }
    QImage image(48, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    picture->play(painter, QRectF(2, 2, 44, 28));
    return 0;
}
