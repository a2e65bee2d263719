// Opens the main window maximised with one worksheet made from a catalogue
// entry, the way "&New" does, and leaves it on screen: used to take
// screenshots of the real windows under a virtual display.
//
//     worksheet_demo <program folder> "World - Mercator Projection" [tab [options...]]
//
// Options: "landscape" turns the page, "maximised" maximises the worksheet
// window, "wholemap" runs "Whole Map" last.
#include <QApplication>
#include <QMdiSubWindow>
#include <QDir>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>

#include "settings/settings_store.h"
#include "shell/main_menus.h"
#include "shell/main_window.h"
#include "shell/map_selection.h"
#include "shell/map_window.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 3) {
        qWarning("usage: worksheet_demo <program folder> <catalogue entry>");
        return 2;
    }
    kartavel::SetSettingsRoot(QStringLiteral("Software\\Tessaly\\Kartavel 2 Demo"));
    kartavel::MainWindow window;
    window.menus()->setProperty("programFolder", args[1]);
    // Without a window manager "maximised" means nothing: fill the screen.
    window.setGeometry(QApplication::primaryScreen()->availableGeometry());
    window.showMaximized();
    kartavel::MainMenus::LoadSteps steps;
    steps.programFolder = args[1];
    steps.userDataFolder = QDir::tempPath();
    window.menus()->LoadSequence(steps);
    QTimer::singleShot(300, [&] {
        kartavel::frmMapSelection &dialog = window.menus()->mapSelection();
        if (!dialog.selectNode(args[2])) {
            qWarning("no catalogue entry %s", qPrintable(args[2]));
            return;
        }
        dialog.GetMap();
        // An optional third argument opens that tab of the control panel,
        // a fourth, "landscape", turns the page.
        if (kartavel::frmMap *w = kartavel::ActiveMapWindow()) {
            if (args.size() > 3)
                w->SSTab1->setCurrentIndex(args[3].toInt());
            const QStringList options = args.mid(4);
            if (options.contains(QLatin1String("maximised")) && w->subWindow())
                w->subWindow()->showMaximized();
            if (options.contains(QLatin1String("landscape")))
                w->optOrientation[1]->setChecked(true);
            if (options.contains(QLatin1String("wholemap")))
                w->WholeMapClick();
        }
    });
    return app.exec();
}
