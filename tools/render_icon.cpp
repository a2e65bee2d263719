// Renders the program's SVG icon into the PNG sizes desktops look for:
//   render_icon icon.svg out-folder size...
// writes out-folder/<size>x<size>/apps/kartavel.png for each size.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char **argv)
{
    // Set before the application is built so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: render_icon icon.svg out-folder size...\n");
        return 2;
    }
    // An unreadable SVG ends the run with status 1.
    QSvgRenderer svg(args[1]);
    if (!svg.isValid()) {
        std::fprintf(stderr, "render_icon: cannot read %s\n", qPrintable(args[1]));
        return 1;
    }
    for (int i = 3; i < args.size(); ++i) {
        const int size = args[i].toInt();
        // A size that is not a number from 1 to 1024 stops the run with status 2; icons written
        // for earlier sizes stay.
        if (size <= 0 || size > 1024)
            return 2;
        // Starts transparent so the icon's empty parts stay see-through; the SVG is drawn scaled
        // to the whole square.
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter);
        painter.end();
        // Size 48 with the folder "out" gives "out/48x48/apps".
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(args[2]).arg(size);
        if (!QDir().mkpath(dir) || !image.save(dir + QStringLiteral("/kartavel.png"))) {
            std::fprintf(stderr, "render_icon: cannot write %s\n", qPrintable(dir));
            return 1;
        }
    }
    return 0;
}
