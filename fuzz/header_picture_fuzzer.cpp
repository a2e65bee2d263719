// The header picture decoder on arbitrary bytes, as a bitmap-type file, as a
// metafile and as an SVG drawing: it must refuse bad input with an error,
// never crash, and every picture it accepts must fit its box and draw. It is drawn the way the page
// draws it: fitted into the header's picture box on screen, and at a few
// other sizes, some with unequal x and y scales (metafile text once crashed
// only there).
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <cstddef>
#include <cstdint>

#include "drawing_fuzzer_setup.h"
#include "layout/header_picture.h"
#include "util/error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    for (const char *name : {"clip.bmp", "clip.wmf", "clip.svg"}) {
        try {
            const auto picture = kartavel::DecodePagePicture(bytes, QString::fromLatin1(name));
            const kartavel::FittedPicture fit = kartavel::FitPictureToBox(picture->naturalSize(), 1905, 1290);
            if (!(fit.width <= 1905.5f && fit.height <= 1290.5f))
                __builtin_trap();
            // 15 twips a pixel on screen; then stretched and squeezed boxes,
            // and the box printed at 600 dpi. Within a time limit, so that a
            // slow drawing is a finding.
            const DrawTimeLimit limit;
            // The printed box is drawn at its full size into a corner of
            // it: the scales and glyph sizes are the printer's, while the
            // pixels filled are few (filling all of them made this the
            // slowest target by far).
            const QSize sizes[] = {QSize(int(fit.width / 15) + 1, int(fit.height / 15) + 1), QSize(130, 20),
                                   QSize(20, 88), QSize(51, 34), QSize(794, 538)};
            for (const QSize &s : sizes) {
                QImage image(s.boundedTo(QSize(160, 120)), QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::white);
                QPainter painter(&image);
                picture->paint(painter, QRectF(QPointF(0, 0), QSizeF(s)));
            }
        } catch (const kartavel::KartavelError &) {
        }
    }
    return 0;
}
