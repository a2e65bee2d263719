// The header picture decoder on arbitrary bytes, as a bitmap-type file and as
// a metafile: it must refuse bad input with an error, never crash, and every
// picture it accepts must fit its box.
#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "layout/header_picture.h"
#include "util/error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    for (const char *name : {"clip.bmp", "clip.wmf"}) {
        try {
            const auto picture = kartavel::DecodePagePicture(bytes, QString::fromLatin1(name));
            const kartavel::FittedPicture fit = kartavel::FitPictureToBox(picture->naturalSize(), 1905, 1290);
            if (!(fit.width <= 1905.5f && fit.height <= 1290.5f))
                __builtin_trap();
        } catch (const kartavel::KartavelError &) {
        }
    }
    return 0;
}
