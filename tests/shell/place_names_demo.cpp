// Opens the main window with a Europe worksheet whose map carries twelve
// capitals as text labels, each with its auto number, collects them with
// "Add Names from Map" and shows one view: used for screenshots under a
// virtual display.
//
//     place_names_demo <program folder> [worksheet|answer]
//
// The labels are placed through the canvas as the text and auto-number tools
// place them (in the "Frame" layer, tagged by their own text).
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "canvas/canvas.h"
#include "demo_support.h"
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

void PlaceCapitals(kartavel::frmMap &w)
{
    kartavel::canvas::Canvas &md = w.mdMap();
    if (w.FindLayer(QStringLiteral("Frame")) <= 0)
        return;
    md.setGroupSelect(true);
    int number = 0;
    for (const Capital &c : kCapitals) {
        const QPointF at = kartavel::demo::EuropeMercator(md, c.lon, c.lat);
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
    kartavel::demo::DemoStart start;
    start.usage = "place_names_demo <program folder> [worksheet|answer]";
    start.entry = [](const QStringList &) { return QStringLiteral("Europe - Mercator Projection"); };
    start.ready = [](kartavel::frmMap &w, const QStringList &args) {
        PlaceCapitals(w);
        w.SSTab1->setCurrentIndex(4);
        w.cmdNamesFromMap->click();
        if (args.size() > 2 && args[2] == QLatin1String("worksheet")) {
            w.SSTab1->setCurrentIndex(5);
            w.optPlaceNamesList[kartavel::kShowNumbers]->setChecked(true);
            w.chkMapLabels[0]->setChecked(false);
            w.chkPreviewWorksheet->setChecked(true);
        }
    };
    return kartavel::demo::RunDemo(argc, argv, start);
}
