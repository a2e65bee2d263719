// Opens the main window with a Europe worksheet whose map carries twelve
// capitals as text labels, each with its auto number, collects them with
// "Add Names from Map" and shows one view: used for screenshots under a
// virtual display.
//
//     place_names_demo <program folder> [worksheet|answer]
//
// The labels are placed through the canvas as the text and auto-number tools
// place them (in the "Frame" layer, tagged by their own text).
#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QCheckBox>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <cmath>

#include "settings/settings_store.h"
#include "shell/main_menus.h"
#include "shell/main_window.h"
#include "shell/map_selection.h"
#include "shell/map_window.h"
#include "worksheet/views.h"
#include "worksheet/worksheet.h"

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

// The Mercator map of Europe spans 25 W to 45 E and 34 N to 71.5 N.
QPointF Project(const kartavel::canvas::Canvas &md, double lon, double lat)
{
    const auto y = [](double deg) { return std::log(std::tan(M_PI / 4 + deg * M_PI / 360)); };
    const double fx = (lon + 25) / 70;
    const double fy = (y(71.5) - y(lat)) / (y(71.5) - y(34));
    return {fx * md.OrigWidth(), fy * md.OrigHeight()};
}

void PlaceCapitals(kartavel::frmMap &w)
{
    kartavel::canvas::Canvas &md = w.mdMap();
    if (w.FindLayer(QStringLiteral("Frame")) <= 0)
        return;
    md.setGroupSelect(true);
    int number = 0;
    for (const Capital &c : kCapitals) {
        const QPointF at = Project(md, c.lon, c.lat);
        const QString name = QString::fromLatin1(c.name);
        md.AddObject(10, at.x() + 40, at.y() - 90, at.x() + 40 + 60 * name.size(), at.y() + 60);
        md.setObjText(name);
        md.setObjFontName(QStringLiteral("Arial"));
        md.setObjFontSize(7);
        md.setObjTag(name, kartavel::kTextLabelTag);
        const QString n = QString::number(++number);
        md.AddObject(10, at.x() - 150, at.y() - 90, at.x() - 20, at.y() + 60);
        md.setObjText(n);
        md.setObjFontName(QStringLiteral("Arial"));
        md.setObjFontSize(7);
        md.setObjTextColor(0x0000C0);
        md.setObjTag(n, kartavel::kNumberLabelTag);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 2) {
        qWarning("usage: place_names_demo <program folder> [worksheet|answer]");
        return 2;
    }
    const bool worksheetView = args.size() > 2 && args[2] == QLatin1String("worksheet");
    kartavel::SetSettingsRoot(QStringLiteral("Software\\Tessaly\\Kartavel 2 Demo"));
    kartavel::MainWindow window;
    window.menus()->setProperty("programFolder", args[1]);
    window.setGeometry(QApplication::primaryScreen()->availableGeometry());
    window.showMaximized();
    kartavel::MainMenus::LoadSteps steps;
    steps.programFolder = args[1];
    steps.userDataFolder = QDir::tempPath();
    window.menus()->LoadSequence(steps);
    QTimer::singleShot(300, [&] {
        kartavel::frmMapSelection &dialog = window.menus()->mapSelection();
        if (!dialog.selectNode(QStringLiteral("Europe - Mercator Projection"))) {
            qWarning("no Europe map in %s", qPrintable(args[1]));
            return;
        }
        dialog.GetMap();
        kartavel::frmMap *w = kartavel::ActiveMapWindow();
        if (!w)
            return;
        PlaceCapitals(*w);
        w->SSTab1->setCurrentIndex(4);
        w->cmdNamesFromMap->click();
        if (worksheetView) {
            w->SSTab1->setCurrentIndex(5);
            w->optPlaceNamesList[kartavel::kShowNumbers]->setChecked(true);
            w->chkMapLabels[0]->setChecked(false);
            w->chkPreviewWorksheet->setChecked(true);
        }
    });
    return app.exec();
}
