// Opens the main window maximised with one worksheet made from a catalogue
// entry, the way "&New" does, and leaves it on screen: used to take
// screenshots of the real windows under a virtual display.
//
//     worksheet_demo <program folder> "World - Mercator Projection" [tab [options...]]
//
// Options: "landscape" turns the page, "maximised" maximises the worksheet
// window, "wholemap" runs "Whole Map" last, "markup" draws on a Mercator map
// of Europe with the real tools, as a teacher would: typed labels, auto
// numbers, a line, a rectangle and three quick symbols.
#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QMdiSubWindow>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolBar>
#include <cmath>

#include "canvas/canvas_view.h"
#include "shell/swatch_combo.h"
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

namespace {
// Where a place of Europe lies on the Mercator map (-25..45 E, 34..71.5 N).
QPointF Place(const kartavel::canvas::Canvas &md, double lon, double lat)
{
    const auto y = [](double degrees) { return std::log(std::tan(M_PI / 4 + degrees * M_PI / 360)); };
    const double fx = (lon + 25) / 70, fy = (y(71.5) - y(lat)) / (y(71.5) - y(34));
    return QPointF(fx * md.OrigWidth(), fy * md.OrigHeight());
}

void Mouse(QWidget *view, QEvent::Type type, QPoint at)
{
    QMouseEvent e(type, QPointF(at), view->mapToGlobal(QPointF(at)),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &e);
}

void Drag(kartavel::frmMap &w, QPointF from, QPointF to)
{
    const QPoint a = w.mdMap().pictureToPixel(from).toPoint(), b = w.mdMap().pictureToPixel(to).toPoint();
    Mouse(w.mapView, QEvent::MouseButtonPress, a);
    Mouse(w.mapView, QEvent::MouseMove, (a + b) / 2);
    Mouse(w.mapView, QEvent::MouseMove, b);
    Mouse(w.mapView, QEvent::MouseButtonRelease, b);
}

void Click(kartavel::frmMap &w, QPointF at)
{
    const QPoint p = w.mdMap().pictureToPixel(at).toPoint();
    Mouse(w.mapView, QEvent::MouseButtonPress, p);
    Mouse(w.mapView, QEvent::MouseButtonRelease, p);
}

void Key(QWidget *to, int key)
{
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(to, &e);
}

void MarkUp(kartavel::frmMap &w)
{
    kartavel::canvas::Canvas &md = w.mdMap();
    const auto tool = [&](const char *key) {
        w.SSTab1->setCurrentIndex(2);
        w.toolButton(QString::fromLatin1(key))->trigger();
    };
    // Labels typed in place; Enter starts the one below.
    w.imgcboColors[2]->setEntry(7);
    tool("Text");
    const struct {
        const char *name;
        double lon, lat;
    } labels[] = {{"Paris", 2.3, 48.9}, {"Rome", 12.5, 41.9}, {"Berlin", 13.4, 52.5}, {"Madrid", -3.7, 40.4}};
    for (const auto &l : labels) {
        Click(w, Place(md, l.lon + 0.8, l.lat + 0.4));
        if (QLineEdit *edit = w.mapView->textEditor()) {
            edit->setText(QString::fromLatin1(l.name));
            Key(edit, Qt::Key_Escape);
        }
    }
    // Auto numbers 1 to 5 on the seas and mountains to name.
    w.imgcboColors[2]->setEntry(2);
    tool("Numbers");
    const QPointF numbers[] = {Place(md, -12, 46), Place(md, 18, 36), Place(md, 20, 57), Place(md, 9, 46.5),
                               Place(md, 4, 56)};
    for (const QPointF &p : numbers)
        Click(w, p);
    // A line along the Pyrenees and a box around the Alps' region.
    w.imgcboColors[1]->setEntry(7);
    w.cboDrawLineWidth->setCurrentIndex(9);
    tool("Line");
    Drag(w, Place(md, -1.8, 43.2), Place(md, 3.2, 42.5));
    w.imgcboColors[1]->setEntry(2);
    tool("Rectangle");
    Drag(w, Place(md, 5.5, 48.5), Place(md, 16.5, 44.0));
    // Three quick symbols: a capital star, a volcano and a mountain.
    w.SSTab1->setCurrentIndex(3);
    const struct {
        int button;
        double lon, lat;
    } symbols[] = {{3, -0.1, 51.5}, {5, 15.0, 37.75}, {4, 7.0, 45.9}};
    for (const auto &s : symbols) {
        w.tbSymbols->actions()[s.button - 1]->trigger();
        Click(w, Place(md, s.lon, s.lat));
    }
    w.SSTab1->setCurrentIndex(2);
}
} // namespace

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
            if (options.contains(QLatin1String("markup")))
                MarkUp(*w);
        }
    });
    return app.exec();
}
