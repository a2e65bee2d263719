// mapc: compiles the map library from the manifest, or draws a contact sheet.
#include "compiler.h"
#include "gshhg.h"
#include "manifest.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

void Usage()
{
    std::fputs("usage: mapc --manifest FILE [--only NAME] --contact-sheet OUT.png\n", stderr);
}

void DrawMap(QPainter &p, const mapc::CompiledMap &map, QRectF cell)
{
    const double s = std::min(cell.width() / map.width, (cell.height() - 20) / map.height);
    p.save();
    p.translate(cell.left() + (cell.width() - map.width * s) / 2, cell.top() + 20);
    p.scale(s, s);
    for (const mapc::CompiledLayer &layer : map.layers) {
        QPen pen(Qt::black, 0);
        pen.setCosmetic(true);
        switch (layer.kind) {
        case mapc::LayerKind::Background: continue;
        case mapc::LayerKind::Graticule: pen.setColor(QColor(160, 160, 160)); break;
        case mapc::LayerKind::Rivers: pen.setColor(Qt::blue); break;
        case mapc::LayerKind::National: pen.setColor(QColor(200, 0, 200)); break;
        case mapc::LayerKind::International: pen.setColor(Qt::red); break;
        default: break;
        }
        p.setPen(pen);
        for (const mapc::Line &line : layer.lines) {
            QPainterPath path({line[0].x, line[0].y});
            for (std::size_t i = 1; i < line.size(); ++i)
                path.lineTo(line[i].x, line[i].y);
            p.drawPath(path);
        }
    }
    p.restore();
    p.drawText(QRectF(cell.left(), cell.top(), cell.width(), 18), Qt::AlignCenter,
               QString::fromStdString(map.spec.FileName()));
}

} // namespace

int main(int argc, char **argv)
{
    std::string manifest, sheet, only;
    for (int i = 1; i < argc; ++i) {
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                Usage();
                std::exit(2);
            }
            return argv[++i];
        };
        if (!std::strcmp(argv[i], "--manifest"))
            manifest = next();
        else if (!std::strcmp(argv[i], "--contact-sheet"))
            sheet = next();
        else if (!std::strcmp(argv[i], "--only"))
            only = next();
        else {
            Usage();
            return 2;
        }
    }
    if (manifest.empty()) {
        Usage();
        return 2;
    }
    // A build step has no display; drawing the contact sheet needs none.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    try {
        std::vector<mapc::MapSpec> maps = mapc::ReadManifest(manifest);
        mapc::Gshhg source;
        const int columns = 6;
        const int cellSize = 420;
        const int rows = (static_cast<int>(maps.size()) + columns - 1) / columns;
        QImage image(columns * cellSize, rows * cellSize, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        int index = 0;
        for (const mapc::MapSpec &spec : maps) {
            if (!only.empty() && spec.FileName() != only)
                continue;
            QElapsedTimer timer;
            timer.start();
            mapc::MapCompiler compiler(spec);
            mapc::CompiledMap map = compiler.Compile(source);
            std::printf("%-40s %8zu points %6lld ms\n", spec.FileName().c_str(), map.PointCount(),
                        static_cast<long long>(timer.elapsed()));
            std::fflush(stdout);
            DrawMap(painter, map,
                    QRectF((index % columns) * cellSize + 5, (index / columns) * cellSize + 5, cellSize - 10,
                           cellSize - 10));
            ++index;
        }
        painter.end();
        if (!sheet.empty() && !image.save(QString::fromStdString(sheet)))
            throw std::runtime_error("cannot write " + sheet);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "mapc: %s\n", e.what());
        return 1;
    }
    return 0;
}
