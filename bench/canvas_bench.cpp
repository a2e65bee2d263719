// Canvas benchmarks: loading a map picture, repainting the map frame at 100 %
// and 1000 %, drawing the whole map onto an A4 PDF page and into a 300-dpi
// image, and the teacher's drawing on the map: adding an object, one step of
// dragging 50 selected objects (each with the repaint of the frame), and
// undoing a paste of 100 objects.
//
// They run on the map named by KARTAVEL_BENCH_MAP when set, else on the
// library's Mercator world map when the build made it (maps/ beside the
// benchmark), else on a generated picture of world size: about 600,000
// vertices in about 50,000 polylines across five layers
// (KARTAVEL_BENCH_MAP=generated asks for that one directly).
#include "canvas/canvas.h"
#include "canvas/picture.h"
#include "canvas/renderer.h"
#include "bench_map.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

using namespace kartavel::canvas;

namespace {

// Coastline-like lines: smooth random walks digitised at about one unit (a
// twip at the map's own size), as finely as real shoreline data; many short
// lines (islands, lakes) and a few long ones.
Picture GeneratedMap()
{
    Picture pic;
    pic.setSize(QSizeF(5000, 3500));
    QRandomGenerator rng(20261213);
    struct LayerPlan {
        const char *name;
        int lines;
        double width;
        ColorRef color;
    };
    const LayerPlan plans[] = {
        {"Coastlines", 22000, 0.0, 0x000000},
        {"Rivers", 12000, 0.0, 0xFF0000},
        {"International Boundaries", 7000, 0.0, 0x000000},
        {"National Boundaries", 7000, 0.0, 0x808080},
        {"Latitude and Longitude", 2000, 0.0, 0x808080},
    };
    for (const LayerPlan &plan : plans) {
        const Handle layer = pic.addLayer(QString::fromLatin1(plan.name));
        Style style;
        style.lineWidth = plan.width;
        style.lineColor = plan.color;
        for (int i = 0; i < plan.lines; ++i) {
            // Vertex counts from 2 up, mean about 12.
            const double u = rng.generateDouble();
            const int n = 2 + int(std::floor(-std::log(1 - u) * 10.0));
            QVector<QPointF> pts;
            pts.reserve(n);
            QPointF p(rng.bounded(5000.0), rng.bounded(3500.0));
            double heading = rng.bounded(6.2832);
            for (int k = 0; k < n; ++k) {
                pts.push_back(p);
                heading += rng.bounded(0.7) - 0.35;
                p += QPointF(std::cos(heading), std::sin(heading)) * 1.2;
            }
            pic.addPolyline(layer, std::move(pts), style);
        }
    }
    const Handle frame = pic.addLayer(QStringLiteral("Frame"));
    pic.addRectangle(frame, QRectF(0, 0, 5000, 3500));
    return pic;
}

struct Fixture {
    QTemporaryDir dir;
    QString path;
    Picture picture;
    Fixture()
    {
        QString given = qEnvironmentVariable("KARTAVEL_BENCH_MAP");
        const QString library =
            QCoreApplication::applicationDirPath() + QStringLiteral("/maps/WLMEWorld.mw0");
        if (given.isEmpty() && QFileInfo::exists(library))
            given = library;
        if (!given.isEmpty() && given != QLatin1String("generated")) {
            path = given;
            picture = LoadPictureFile(path);
        } else {
            picture = GeneratedMap();
            path = dir.filePath(QStringLiteral("world.mw0"));
            SavePictureFile(picture, path);
            if (qEnvironmentVariableIsSet("KARTAVEL_BENCH_KEEP"))
                SavePictureFile(picture, qEnvironmentVariable("KARTAVEL_BENCH_KEEP"));
            picture = LoadPictureFile(path); // as the program would have it
        }
    }
};

Fixture &Shared()
{
    static Fixture f;
    return f;
}
} // namespace

const Picture &BenchMapPicture()
{
    return Shared().picture;
}

namespace {

void BM_LoadWorldMap(benchmark::State &state)
{
    Fixture &f = Shared();
    for (auto _ : state) {
        Picture p = LoadPictureFile(f.path);
        benchmark::DoNotOptimize(p);
    }
    state.counters["bytes"] = double(QFileInfo(f.path).size());
}
BENCHMARK(BM_LoadWorldMap)->Unit(benchmark::kMillisecond);

// The largest portrait frame, 5040 x 7000 twips, at 96 dpi.
void BM_RepaintFrame(benchmark::State &state)
{
    Fixture &f = Shared();
    Canvas canvas;
    canvas.setPicture(f.picture);
    canvas.setWidth(5040);
    canvas.setHeight(7000);
    canvas.setPicFit(2);
    const double zoom = double(state.range(0)) / 100.0;
    const double baseX = canvas.PicXSize(), baseY = canvas.PicYSize();
    canvas.setPicXSize(baseX * zoom);
    canvas.setPicYSize(baseY * zoom);
    // Look at the middle of the map.
    canvas.setPicXOfs((canvas.PicXSize() - canvas.Width()) / 2);
    canvas.setPicYOfs((canvas.PicYSize() - canvas.Height()) / 2);
    QImage image(336, 467, QImage::Format_ARGB32_Premultiplied);
    canvas.picture().index(); // built once per picture state, as in the program
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter p(&image);
        canvas.renderView(p, QRectF(image.rect()));
    }
}
BENCHMARK(BM_RepaintFrame)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// The frame of a maximised worksheet window at "Fit Page" on a 1600 x 1000
// screen: about twice the designed size each way. Line widths stay those
// of the screen, as at any map zoom.
void BM_RepaintFrameLarge(benchmark::State &state)
{
    Fixture &f = Shared();
    Canvas canvas;
    canvas.setPicture(f.picture);
    canvas.setWidth(5040);
    canvas.setHeight(7000);
    canvas.setPicFit(2);
    const double zoom = double(state.range(0)) / 100.0;
    canvas.setPicXSize(canvas.PicXSize() * zoom);
    canvas.setPicYSize(canvas.PicYSize() * zoom);
    canvas.setPicXOfs((canvas.PicXSize() - canvas.Width()) / 2);
    canvas.setPicYOfs((canvas.PicYSize() - canvas.Height()) / 2);
    QImage image(672, 934, QImage::Format_ARGB32_Premultiplied);
    canvas.picture().index();
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter p(&image);
        canvas.renderView(p, QRectF(image.rect()), true);
    }
}
BENCHMARK(BM_RepaintFrameLarge)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

QRectF Fit(QSizeF picture, const QRectF &area)
{
    const double s = std::min(area.width() / picture.width(), area.height() / picture.height());
    return QRectF(area.topLeft(), picture * s);
}

void BM_RenderPdfMap(benchmark::State &state)
{
    Fixture &f = Shared();
    const QRectF all(QPointF(0, 0), f.picture.size());
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setResolution(1200);
        QPainter p(&pdf);
        RenderPicture(p, f.picture, all, Fit(f.picture.size(), QRectF(0, 0, pdf.width(), pdf.height())));
        p.end();
        state.counters["pdf_bytes"] = double(buffer.size());
    }
}
BENCHMARK(BM_RenderPdfMap)->Unit(benchmark::kMillisecond);

void BM_Render300dpi(benchmark::State &state)
{
    Fixture &f = Shared();
    const QRectF all(QPointF(0, 0), f.picture.size());
    // An A4 page at 300 dpi.
    QImage image(2480, 3508, QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(11811);
    image.setDotsPerMeterY(11811);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter p(&image);
        RenderPicture(p, f.picture, all, Fit(f.picture.size(), QRectF(image.rect())));
    }
}
BENCHMARK(BM_Render300dpi)->Unit(benchmark::kMillisecond);

// A worksheet's canvas on the map as the program leaves it: the largest
// portrait frame at the given zoom, looking at the middle, the "Frame" layer
// grouped so that drawings join it, the index built by a first repaint.
struct DrawingCanvas {
    Canvas canvas;
    QImage image{336, 467, QImage::Format_ARGB32_Premultiplied};

    explicit DrawingCanvas(double zoom)
    {
        canvas.setPicture(Shared().picture);
        canvas.setWidth(5040);
        canvas.setHeight(7000);
        canvas.setPicFit(2);
        const double baseX = canvas.PicXSize(), baseY = canvas.PicYSize();
        canvas.setPicXSize(baseX * zoom);
        canvas.setPicYSize(baseY * zoom);
        canvas.setPicXOfs((canvas.PicXSize() - canvas.Width()) / 2);
        canvas.setPicYOfs((canvas.PicYSize() - canvas.Height()) / 2);
        canvas.setCurrent(5);
        if (canvas.FindObjectTags(QStringLiteral("Frame"), QStringLiteral("Layer"), Canvas::kFindLayers) > 0)
            canvas.setGroupSelect(true);
        repaint();
    }
    // A point of the visible part of the picture, spread over a grid.
    QPointF spot(int i) const
    {
        const QRectF v = canvas.visiblePictureRect();
        return QPointF(v.left() + v.width() * (0.1 + 0.08 * (i % 10)),
                       v.top() + v.height() * (0.1 + 0.08 * ((i / 10) % 10)));
    }
    void repaint()
    {
        image.fill(Qt::white);
        QPainter p(&image);
        canvas.renderView(p, QRectF(image.rect()), true);
    }
};

// One label typed onto the map (with its undo step) and the frame repainted.
void BM_AddObject(benchmark::State &state)
{
    DrawingCanvas d(double(state.range(0)) / 100.0);
    const double em = 240 / (double(state.range(0)) / 100.0);
    int i = 0;
    for (auto _ : state) {
        const QPointF at = d.spot(i++);
        {
            const Canvas::EditScope step(d.canvas, QStringLiteral("Text"));
            d.canvas.AddObject(10, at.x(), at.y(), at.x() + 3 * em, at.y() + em);
            d.canvas.setObjText(QStringLiteral("Label"));
            d.canvas.setObjFontSize(12 / (double(state.range(0)) / 100.0));
        }
        d.repaint();
    }
}
BENCHMARK(BM_AddObject)->Arg(100)->Arg(1000)->Iterations(200)->Unit(benchmark::kMillisecond);

// One step of dragging a selection of 50 objects: move, repaint.
void BM_DragSelection(benchmark::State &state)
{
    DrawingCanvas d(double(state.range(0)) / 100.0);
    const double size = 200 / (double(state.range(0)) / 100.0);
    QVector<Handle> chosen;
    for (int i = 0; i < 50; ++i) {
        const QPointF at = d.spot(i);
        chosen.push_back(i % 2 ? d.canvas.AddObject(2, at.x(), at.y(), at.x() + size, at.y() + size)
                               : d.canvas.AddObject(10, at.x(), at.y(), at.x() + size, at.y() + size));
        if (i % 2 == 0) {
            d.canvas.setObjText(QStringLiteral("Place %1").arg(i));
            d.canvas.setObjFontSize(12 / (double(state.range(0)) / 100.0)); // as the tools size them
        }
    }
    d.canvas.setSelection(chosen);
    d.repaint();
    d.canvas.BeginEdit(QStringLiteral("Move"));
    double dx = 1;
    for (auto _ : state) {
        d.canvas.MoveObjects(dx, 0.5, 4100);
        dx = -dx;
        d.repaint();
    }
    d.canvas.EndEdit();
}
BENCHMARK(BM_DragSelection)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// Undo of a paste of 100 objects; with_repaint adds the next repaint of the frame.
void UndoPaste(benchmark::State &state, bool withRepaint)
{
    DrawingCanvas d(1.0);
    QVector<Handle> made;
    for (int i = 0; i < 100; ++i) {
        const QPointF at = d.spot(i);
        made.push_back(d.canvas.AddObject(i % 2 ? 4 : 10, at.x(), at.y(), at.x() + 300, at.y() + 200));
        if (i % 2 == 0)
            d.canvas.setObjText(QStringLiteral("Copy %1").arg(i));
    }
    d.canvas.setSelection(made);
    const QByteArray bytes = d.canvas.copiedSelection();
    d.canvas.DeleteObjects(Canvas::kSelection);
    d.repaint();
    for (auto _ : state) {
        state.PauseTiming();
        {
            const Canvas::EditScope step(d.canvas, QStringLiteral("Paste"));
            d.canvas.pasteCopies(bytes);
        }
        d.repaint();
        state.ResumeTiming();
        d.canvas.undoStack().undo();
        if (withRepaint)
            d.repaint();
    }
}
void BM_UndoPaste(benchmark::State &state)
{
    UndoPaste(state, false);
}
BENCHMARK(BM_UndoPaste)->Unit(benchmark::kMillisecond);
void BM_UndoPasteAndRepaint(benchmark::State &state)
{
    UndoPaste(state, true);
}
BENCHMARK(BM_UndoPasteAndRepaint)->Unit(benchmark::kMillisecond);

} // namespace
