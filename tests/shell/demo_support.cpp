/*
 * Runs the screenshot demos and places their labels. RunDemo starts the application under the
 * demo's own settings and loads the program folder. Once the event loop runs, it opens a catalogue
 * entry through the map selection dialog and passes the resulting map window to `ready`.
 * EuropeMercator turns longitude and latitude into canvas units, and PlaceEuropeanCapitals uses it
 * to set a name label and a number label beside each capital.
 */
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
#include "worksheet/views.h"

namespace kartavel::demo {

QPointF EuropeMercator(const canvas::Canvas &md, double lon, double lat)
{
    const auto y = [](double degrees) { return std::log(std::tan(M_PI / 4 + degrees * M_PI / 360)); };
    // fx is linear in longitude, from 0 at 25 W to 1 at 45 E, so Paris at 2.35 gives 27.35/70 ≈
    // 0.39; fy uses Mercator y, so 71.5 N is 0 at the top and 34 N is 1 at the bottom.
    const double fx = (lon + 25) / 70, fy = (y(71.5) - y(lat)) / (y(71.5) - y(34));
    return QPointF(fx * md.OrigWidth(), fy * md.OrigHeight());
}

namespace {
struct Capital {
    const char *name;
    double lon, lat;
};
const Capital kCapitals[] = {
    {"Lisbon", -9.14, 38.72}, {"Madrid", -3.70, 40.42},   {"Paris", 2.35, 48.86},   {"London", -0.13, 51.51},
    {"Dublin", -6.26, 53.35}, {"Amsterdam", 4.90, 52.37}, {"Berlin", 13.40, 52.52}, {"Rome", 12.50, 41.90},
    {"Vienna", 16.37, 48.21}, {"Warsaw", 21.01, 52.23},   {"Athens", 23.73, 37.98}, {"Oslo", 10.75, 59.91},
};

} // namespace

void PlaceEuropeanCapitals(frmMap &w)
{
    canvas::Canvas &md = w.mdMap();
    // A map without a "Frame" layer (FindLayer ≤ 0) gets no labels at all.
    if (w.FindLayer(QStringLiteral("Frame")) <= 0)
        return;
    md.setGroupSelect(true);
    int number = 0;
    for (const Capital &c : kCapitals) {
        const QPointF at = EuropeMercator(md, c.lon, c.lat);
        const QString name = QString::fromLatin1(c.name);
        // The name box starts 40 units right of the point and is 60 units wide per character, so
        // "Paris" spans 300.
        md.AddObject(10, at.x() + 40, at.y() - 90, at.x() + 40 + 60 * name.size(), at.y() + 60);
        md.setObjText(name);
        md.setObjFontName(QStringLiteral("Arial"));
        md.setObjFontSize(7);
        md.setObjTag(name, kTextLabelTag);
        // Numbers run 1 to 12 in kCapitals' order, in a box left of the point.
        const QString n = QString::number(++number);
        md.AddObject(10, at.x() - 150, at.y() - 90, at.x() - 20, at.y() + 60);
        md.setObjText(n);
        md.setObjFontName(QStringLiteral("Arial"));
        md.setObjFontSize(7);
        md.setObjTextColor(0x0000C0);
        md.setObjTag(n, kNumberLabelTag);
    }
}

int RunDemo(int argc, char **argv, const DemoStart &start)
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    // args[1] is read below as the program folder, so too few arguments end the program with 2
    // before any window exists.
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
    // Captures by reference are valid because app.exec() keeps this frame alive; an unknown entry
    // only warns and leaves the program running.
    QTimer::singleShot(300, [&] {
        frmMapSelection &dialog = window.menus()->mapSelection();
        const QString entry = start.entry(args);
        if (!dialog.selectNode(entry)) {
            qWarning("no catalogue entry %s in %s", qPrintable(entry), qPrintable(args[1]));
            return;
        }
        dialog.GetMap();
        // `ready` runs only if GetMap left an active map window.
        if (frmMap *w = ActiveMapWindow())
            start.ready(*w, args);
    });
    return app.exec();
}

} // namespace kartavel::demo
