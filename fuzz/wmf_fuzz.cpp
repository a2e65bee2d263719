// Feeds arbitrary bytes to the metafile player: load() must reject or accept
// without a crash, a hang or an unbounded allocation, and whatever it accepts
// must play.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <cstdlib>

#include "canvas/wmf_reader.h"

// Qt keeps font and glyph caches for the whole run and frees them only in
// part at exit, which the leak checker reports as a failure of the last input.
// The library's own leaks are caught by the sanitizer build of the tests.
extern "C" const char *__asan_default_options()
{
    return "detect_leaks=0";
}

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
    // A few sizes, some with unequal x and y scales: glyphs and pens meet
    // the rasterisers differently at each.
    for (const QSize s : {QSize(48, 32), QSize(130, 20), QSize(20, 88), QSize(131, 88)}) {
        QImage image(s, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        picture->play(painter, QRectF(2, 2, s.width() - 4, s.height() - 4));
    }
    return 0;
}
