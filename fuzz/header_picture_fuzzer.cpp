// The header picture decoder on arbitrary bytes, as a bitmap-type file, as a
// metafile and as an SVG drawing: it must refuse bad input with an error, never crash, and every
// picture it accepts must fit its box.
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstddef>
#include <cstdint>

#include "layout/header_picture.h"
#include "util/error.h"

// Drawing text (metafiles, SVG) needs the application's fonts.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    for (const char *name : {"clip.bmp", "clip.wmf", "clip.svg"}) {
        try {
            const auto picture = kartavel::DecodePagePicture(bytes, QString::fromLatin1(name));
            const kartavel::FittedPicture fit = kartavel::FitPictureToBox(picture->naturalSize(), 1905, 1290);
            if (!(fit.width <= 1905.5f && fit.height <= 1290.5f))
                __builtin_trap();
            // Drawing an accepted picture must not crash either.
            QImage image(64, 44, QImage::Format_RGB32);
            QPainter painter(&image);
            picture->paint(painter, QRectF(0, 0, 64, 44));
        } catch (const kartavel::KartavelError &) {
        }
    }
    return 0;
}
