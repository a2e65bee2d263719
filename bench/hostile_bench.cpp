// Hostile input that used to stall the program: how long it takes now.
//
// BM_PlayScatteredPolygon plays one polygon of 32,767 points spread over the
// whole 16-bit plane (fuzz/corpus/wmf/scattered-polygon.wmf) into a picture
// of 130 x 88 pixels, the size of a header picture on screen. Drawn in one
// call it took about two minutes; the player's budget is three seconds.
#include "canvas/wmf_reader.h"

#include <QFile>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace kartavel::canvas;

namespace {

void BM_PlayScatteredPolygon(benchmark::State &state)
{
    QFile f(QStringLiteral(KARTAVEL_SOURCE_DIR "/fuzz/corpus/wmf/scattered-polygon.wmf"));
    if (!f.open(QIODevice::ReadOnly)) {
        state.SkipWithError("seed file missing");
        return;
    }
    kartavel::Error error;
    const auto picture = WmfPicture::load(f.readAll(), &error);
    if (!picture) {
        state.SkipWithError(error.description.toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        QImage image(130, 88, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        picture->play(painter, QRectF(0, 0, 130, 88));
    }
}
BENCHMARK(BM_PlayScatteredPolygon)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
