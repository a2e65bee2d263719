// Worksheets whose page lays itself out, for screenshots under a virtual
// display: a hundred place names of mixed lengths, "Houston" added as a
// symbol and label at the frame's edge, the European capitals numbered by
// "Add Place" (Prague and Vienna close together), a new key on South
// America, and the students' sheet with the word bank.
//
//     layout_demo <program folder> list [landscape] | houston | capitals | key | keyrows | bank
#include <QCheckBox>
#include <QComboBox>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "canvas/canvas_view.h"
#include "demo_support.h"
#include "mixed_names.h"
#include "layout/place_names.h"
#include "shell/add_place_dialog.h"
#include "shell/map_window.h"
#include "worksheet/area_fill.h"
#include "worksheet/gazetteer.h"
#include "worksheet/place_marking.h"
#include "worksheet/views.h"
#include "worksheet/worksheet.h"

namespace {

using namespace kartavel;

// The places of the worksheet's gazetteer with these names, in this order.
std::vector<GazetteerPlace> Places(frmMap &w, const QString &programFolder, const QStringList &names)
{
    std::vector<GazetteerPlace> out;
    // The gazetteer is looked up for the worksheet's map inside the maps subfolder of the program
    // folder. An empty path returns an empty list, and Mark then adds nothing.
    const QString path = GazetteerPathOf(w.ws(), programFolder + QStringLiteral("/maps"));
    if (path.isEmpty())
        return out;
    const std::vector<GazetteerPlace> all = LoadGazetteer(path);
    // Names are matched in the order given, not in the gazetteer's order, so AutoNumber numbers
    // them as they are listed here. A name with no match is left out. Country entries are skipped,
    // and the break keeps only the first other match for each name.
    for (const QString &name : names)
        for (const GazetteerPlace &p : all)
            if (p.name == name && p.kind != GazetteerPlace::Kind::Country) {
                out.push_back(p);
                break;
            }
    return out;
}

// Adds every given place to the worksheet in one AddPlaces call, styled at 14 points, with the
// caption "Add Place". The list flag is passed on unchanged. viewChanged then redraws the window.
void Mark(frmMap &w, const std::vector<GazetteerPlace> &places, PlaceMarkKind kind, bool list)
{
    PlaceMarkStyle style;
    style.fontName = QStringLiteral("Arial");
    style.fontSize = 14;
    // The indices 0 to n-1 select every place passed in. For example, five places give {0, 1, 2,
    // 3, 4}.
    std::vector<int> all;
    for (size_t i = 0; i < places.size(); ++i)
        all.push_back(int(i));
    AddPlaces(w.ws(), places, all, kind, style, list, QStringLiteral("Add Place"));
    w.viewChanged();
}

} // namespace

int main(int argc, char **argv)
{
    using namespace kartavel;
    demo::DemoStart start;
    // args[1] is the program folder and args[2] the scene, so three arguments are the least that
    // can work.
    start.minArguments = 3;
    start.usage = "layout_demo <program folder> list [landscape] | houston | capitals | key | keyrows | bank";
    // Chooses the map to open from the scene: "houston" opens the Texas map, "key" opens the South
    // America map, and every other scene opens the Europe map.
    start.entry = [](const QStringList &args) {
        const QString what = args[2];
        if (what == QLatin1String("houston"))
            return QStringLiteral("Texas - Conic Projection");
        if (what == QLatin1String("key"))
            return QStringLiteral("South America - Mercator Projection");
        return QStringLiteral("Europe - Mercator Projection");
    };
    // Runs once the window for that map exists and sets up the chosen scene on it.
    start.ready = [](frmMap &w, const QStringList &args) {
        const QString what = args[2];
        Worksheet &ws = w.ws();
        if (QMdiSubWindow *sub = w.subWindow())
            sub->showMaximized();
        if (what == QLatin1String("list")) {
            // click() rather than setChecked(), so the button's clicked handlers run just as for a
            // user.
            if (args.contains(QStringLiteral("landscape")))
                w.optOrientation[1]->click();
            w.SSTab1->setCurrentIndex(4);
            w.cboFontSizeList->setCurrentText(QStringLiteral("8"));
            // Replaces the worksheet's place names with the mixed-length list. EnterWords then
            // builds the page from them before the view is refreshed.
            ws.lstPlaceNames = test::MixedPlaceNames();
            EnterWords(ws);
            w.viewChanged();
        } else if (what == QLatin1String("houston")) {
            Mark(w,
                 Places(w, args[1],
                        {QStringLiteral("Houston"), QStringLiteral("Beaumont"), QStringLiteral("El Paso"),
                         QStringLiteral("Amarillo"), QStringLiteral("Brownsville")}),
                 PlaceMarkKind::SymbolAndLabel, false);
        } else if (what == QLatin1String("capitals") || what == QLatin1String("bank")) {
            Mark(w,
                 Places(w, args[1],
                        {QStringLiteral("Prague"), QStringLiteral("Vienna"), QStringLiteral("Bratislava"),
                         QStringLiteral("Budapest"), QStringLiteral("Berlin"), QStringLiteral("Warsaw"),
                         QStringLiteral("Ljubljana"), QStringLiteral("Zagreb"), QStringLiteral("Bern"),
                         QStringLiteral("Vaduz"), QStringLiteral("Paris"), QStringLiteral("Brussels"),
                         QStringLiteral("Amsterdam"), QStringLiteral("Luxembourg")}),
                 PlaceMarkKind::AutoNumber, true);
            // "bank" reuses the capitals scene. It then ticks the word bank on tab 4 and switches
            // to preview on tab 5, in that order.
            if (what == QLatin1String("bank")) {
                w.SSTab1->setCurrentIndex(4);
                w.chkWordBank->setChecked(true);
                w.SSTab1->setCurrentIndex(5);
                w.chkPreviewWorksheet->click();
            }
        } else if (what == QLatin1String("key") || what == QLatin1String("keyrows")) {
            w.SSTab1->setCurrentIndex(2);
            // Every country area is coloured before the key is added.
            ColourAll(ws.mdMap, kAreaKindCountry);
            w.cmdAddKey->click();
            // "keyrows" leaves the first row open for typing.
            if (what == QLatin1String("key"))
                w.mapView->finishText();
            w.mapChanged();
        }
    };
    // RunDemo calls entry and then ready with the command-line arguments.
    return demo::RunDemo(argc, argv, start);
}
