// Fuzzes the picture file reader. Each input is read twice: as it is, and
// with its checksum made right, so that the fuzzer gets past the checksum
// into the structure behind it. Whatever is accepted is written again, read
// back, and drawn.
//
//     QT_QPA_PLATFORM=offscreen build-fuzz/fuzz/picture_fuzzer -max_len=65536 <work-dir> fuzz/corpus/picture
#include "drawing_fuzzer_setup.h"
#include "canvas/picture.h"
#include "canvas/renderer.h"
#include "util/error.h"

#include <QImage>
#include <QPainter>
#include <QtEndian>

#include <cstdint>
#include <cstdlib>

using namespace kartavel;
using namespace kartavel::canvas;

namespace {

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
    // Drawn whole at a few sizes, some stretched one way: embedded metafiles
    // and texts meet the rasterisers differently at each; the largest is a
    // map exported as a bitmap, where long edges cost the most. Within a time
    // limit, so that a slow shape is a finding.
    const DrawTimeLimit limit;
    for (const QSize s : {QSize(64, 64), QSize(130, 20), QSize(20, 88), QSize(700, 490)}) {
        QImage img(s, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        QPainter painter(&img);
        RenderPicture(painter, p, QRectF(QPointF(0, 0), p.size()), QRectF(QPointF(0, 0), QSizeF(s)));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    Check(bytes);
    ResealPictureBytes(bytes);
    Check(bytes);
    return 0;
}
