#include "demo_support.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTimer>
#include <cmath>

#include "canvas/canvas.h"
#include "settings/settings_store.h"
#include "shell/main_menus.h"
#include "shell/main_window.h"
#include "shell/map_selection.h"
#include "shell/map_window.h"

namespace kartavel::demo {

QPointF EuropeMercator(const canvas::Canvas &md, double lon, double lat)
{
    const auto y = [](double degrees) { return std::log(std::tan(M_PI / 4 + degrees * M_PI / 360)); };
    const double fx = (lon + 25) / 70, fy = (y(71.5) - y(lat)) / (y(71.5) - y(34));
    return QPointF(fx * md.OrigWidth(), fy * md.OrigHeight());
}

int RunDemo(int argc, char **argv, const DemoStart &start)
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < start.minArguments) {
        qWarning("usage: %s", start.usage);
        return 2;
    }
    SetSettingsRoot(QStringLiteral("Software\\Tessaly\\Kartavel 2 Demo"));
    MainWindow window;
    window.menus()->setProperty("programFolder", args[1]);
    // Without a window manager "maximised" means nothing: fill the screen.
    window.setGeometry(QApplication::primaryScreen()->availableGeometry());
    window.showMaximized();
    MainMenus::LoadSteps steps;
    steps.programFolder = args[1];
    steps.userDataFolder = QDir::tempPath();
    window.menus()->LoadSequence(steps);
    QTimer::singleShot(300, [&] {
        frmMapSelection &dialog = window.menus()->mapSelection();
        const QString entry = start.entry(args);
        if (!dialog.selectNode(entry)) {
            qWarning("no catalogue entry %s in %s", qPrintable(entry), qPrintable(args[1]));
            return;
        }
        dialog.GetMap();
        if (frmMap *w = ActiveMapWindow())
            start.ready(*w, args);
    });
    return app.exec();
}

} // namespace kartavel::demo
