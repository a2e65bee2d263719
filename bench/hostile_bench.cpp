// Hostile input that used to stall the program: how long it takes now.
//
// BM_PlayScatteredPolygon plays one polygon of 32,767 points spread over the
// whole 16-bit plane (fuzz/corpus/wmf/scattered-polygon.wmf) into a picture
// of 130 x 88 pixels, the size of a header picture on screen. Drawn in one
// call it took about two minutes; the player's budget is three seconds.
//
// BM_DrawHostilePolygons draws the filled polygons of the hostile files on
// the raster engine, each case at most 100 ms. The metafiles are played at
// the size of the header picture printed at 600 dpi (1,588 x 1,075 pixels):
//   0  scattered-polygon.wmf: 32,767 points, filled and outlined (88 s to
//      play before);
//   1  scattered-fill-4096.wmf: 4,096 points filled with a null pen (30 s);
//   2  scattered-fill-8192.wmf: 8,192 points the same way (62 s);
// and a canvas picture (our own format) with one filled polygon, drawn as
// "--export-map x.png" draws a frame of 10,000 x 7,000 units (1,400 x 980
// pixels); its points spread far past the frame, where Qt walks every pixel
// cell an edge crosses, seen or not (before: 2 s to over two minutes):
//   3  500 points within +-1,000,000 units of the frame's centre;
//   4  1,000 points within +-100,000 units;
//   5  2,000 points over the frame itself.
//
// BM_WrapLongWord wraps a header text of 64,000 characters without a space
// at the riddle field's width (seconds before, as Qt looks for a word
// boundary through the rest of the word for every line).
#include "canvas/picture.h"
#include "canvas/renderer.h"
#include "canvas/wmf_reader.h"
#include "worksheet/page_text.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

using namespace kartavel::canvas;

namespace {

std::optional<WmfPicture> Seed(const char *name, benchmark::State &state)
{
    QFile f(QStringLiteral(KARTAVEL_SOURCE_DIR "/fuzz/corpus/wmf/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly)) {
        state.SkipWithError("seed file missing");
        return std::nullopt;
    }
    kartavel::Error error;
    auto picture = WmfPicture::load(f.readAll(), &error);
    if (!picture)
        state.SkipWithError(error.description.toStdString().c_str());
    return picture;
}

void BM_PlayScatteredPolygon(benchmark::State &state)
{
    const auto picture = Seed("scattered-polygon.wmf", state);
    if (!picture)
        return;
    for (auto _ : state) {
        QImage image(130, 88, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        picture->play(painter, QRectF(0, 0, 130, 88));
    }
}
BENCHMARK(BM_PlayScatteredPolygon)->Unit(benchmark::kMillisecond)->Iterations(1);

Picture ScatteredPolygonPicture(int points, double range)
{
    QRandomGenerator rng{quint32(points)};
    QVector<QPointF> pts;
    for (int i = 0; i < points; ++i)
        pts.push_back(QPointF(5000 + rng.bounded(2 * range) - range, 3500 + rng.bounded(2 * range) - range));
    Picture p;
    p.setSize(QSizeF(10000, 7000));
    Style style;
    style.filled = true;
    style.fillColor = 0x40C020;
    style.lineWidth = 0.3;
    p.addPolygon(kNoHandle, pts, style);
    return p;
}

void BM_DrawHostilePolygons(benchmark::State &state)
{
    const int which = int(state.range(0));
    static const char *const kWmf[] = {"scattered-polygon.wmf", "scattered-fill-4096.wmf",
                                       "scattered-fill-8192.wmf"};
    if (which < 3) {
        const auto picture = Seed(kWmf[which], state);
        if (!picture)
            return;
        state.SetLabel(kWmf[which]);
        for (auto _ : state) {
            QImage image(1588, 1075, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            picture->play(painter, QRectF(0, 0, 1588, 1075));
        }
        return;
    }
    const int points = which == 3 ? 500 : which == 4 ? 1000 : 2000;
    const double range = which == 3 ? 1e6 : which == 4 ? 1e5 : 5000;
    const Picture picture = ScatteredPolygonPicture(points, range);
    state.SetLabel(std::to_string(points) + " points within +-" + std::to_string(int(range)));
    for (auto _ : state) {
        QImage image(1400, 980, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        RenderPicture(painter, picture, QRectF(0, 0, 10000, 7000), QRectF(0, 0, 1400, 980));
    }
}
BENCHMARK(BM_DrawHostilePolygons)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

void BM_WrapLongWord(benchmark::State &state)
{
    const QString text = QStringLiteral("x").repeated(64000);
    const kartavel::PageFont font{QStringLiteral("Arial"), 4.5, false, true};
    for (auto _ : state)
        benchmark::DoNotOptimize(kartavel::BreakLines(text, font, 3000));
}
BENCHMARK(BM_WrapLongWord)->Unit(benchmark::kMillisecond);

} // namespace
