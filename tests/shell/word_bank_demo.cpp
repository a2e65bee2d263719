// Opens a Europe worksheet with twelve capitals numbered on the map and in
// the list, the students' sheet with numbers and lines, and the shuffled word
// bank on: used for screenshots under a virtual display, and to save the
// worksheet that the command line then prints.
//
//     word_bank_demo <program folder> [landscape] [save PATH] [versionb SEED] [tab N] [view]
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "canvas/canvas.h"
#include "demo_support.h"
#include "files/saved_worksheet.h"
#include "layout/word_bank.h"
#include "shell/map_window.h"
#include "shell/version_b_window.h"
#include "worksheet/views.h"
#include "worksheet/worksheet.h"

namespace {

QString After(const QStringList &args, const QString &key)
{
    const qsizetype at = args.indexOf(key);
    return at >= 0 && at + 1 < args.size() ? args[at + 1] : QString();
}

} // namespace

int main(int argc, char **argv)
{
    using namespace kartavel;
    demo::DemoStart start;
    start.usage = "word_bank_demo <program folder> [landscape] [save PATH] [versionb SEED] [tab N] [view]";
    start.entry = [](const QStringList &) { return QStringLiteral("Europe - Mercator Projection"); };
    start.ready = [](frmMap &w, const QStringList &args) {
        demo::PlaceEuropeanCapitals(w);
        if (args.contains(QStringLiteral("landscape")))
            w.optOrientation[1]->click();
        w.SSTab1->setCurrentIndex(4);
        w.cmdNamesFromMap->click();
        w.chkWordBank->setChecked(true);
        w.cboWordBankOrder->setCurrentIndex(kWordBankShuffled);
        w.SSTab1->setCurrentIndex(5);
        w.optPlaceNamesList[kShowNumbers]->setChecked(true);
        w.chkMapLabels[0]->setChecked(false);
        if (const QString path = After(args, QStringLiteral("save")); !path.isEmpty())
            WriteWorksheetPair(w.ws(), &w, path);
        frmMap *shown = &w;
        if (const QString seed = After(args, QStringLiteral("versionb")); !seed.isEmpty())
            shown = MakeVersionBWindow(w, seed.toUInt());
        if (!shown)
            return;
        if (const QString tab = After(args, QStringLiteral("tab")); !tab.isEmpty())
            shown->SSTab1->setCurrentIndex(tab.toInt());
        if (args.contains(QStringLiteral("view"))) {
            // The students' sheet shown while the tab stays in front.
            WorksheetView(shown->ws());
            shown->viewChanged();
        }
    };
    return demo::RunDemo(argc, argv, start);
}
