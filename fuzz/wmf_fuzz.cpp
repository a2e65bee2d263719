// Feeds arbitrary bytes to the metafile player: load() must reject or accept
// without a crash, a hang or an unbounded allocation, and whatever it accepts
// must play.
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <cstdlib>

#include "drawing_fuzzer_setup.h"
#include "canvas/wmf_reader.h"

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
    // the rasterisers differently at each; the largest is a header picture
    // printed at 600 dpi. Within a time limit, so that a slow shape is a
    // finding.
    const DrawTimeLimit limit;
    for (const QSize s : {QSize(48, 32), QSize(130, 20), QSize(20, 88), QSize(131, 88), QSize(794, 538)}) {
        QImage image(s, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        picture->play(painter, QRectF(2, 2, s.width() - 4, s.height() - 4));
    }
    return 0;
}
