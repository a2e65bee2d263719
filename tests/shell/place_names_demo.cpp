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

int main(int argc, char **argv)
{
    kartavel::demo::DemoStart start;
    start.usage = "place_names_demo <program folder> [worksheet|answer]";
    start.entry = [](const QStringList &) { return QStringLiteral("Europe - Mercator Projection"); };
    start.ready = [](kartavel::frmMap &w, const QStringList &args) {
        kartavel::demo::PlaceEuropeanCapitals(w);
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
