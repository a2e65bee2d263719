#pragma once
// Start-up shared by the screenshot demos (worksheet_demo, place_names_demo):
// not tests, programs that leave the real windows on a virtual display.
#include <QPointF>
#include <QString>
#include <QStringList>
#include <functional>

namespace kartavel {
class frmMap;
namespace canvas {
class Canvas;
}
} // namespace kartavel

namespace kartavel::demo {

// Where a place lies on the Mercator map of Europe (25 W to 45 E, 34 N to
// 71.5 N), in the canvas's picture units.
QPointF EuropeMercator(const canvas::Canvas &md, double lon, double lat);

// Twelve European capitals on the worksheet's map, each as a text label and
// its auto number, as the tools place them (in the "Frame" layer, tagged by
// their own text).
void PlaceEuropeanCapitals(frmMap &w);

struct DemoStart {
    int minArguments = 2; // the program's name and its program folder at least
    const char *usage = "";
    // The catalogue entry to open, from the arguments.
    std::function<QString(const QStringList &)> entry;
    // Runs on the worksheet window once it is open, with the arguments.
    std::function<void(frmMap &, const QStringList &)> ready;
};

// Opens the main window filling the screen under the demo's own settings,
// loads the program folder (the first argument), then opens a worksheet from
// the catalogue entry the way "&New" does, hands its window to `ready` and
// runs the event loop.
int RunDemo(int argc, char **argv, const DemoStart &start);

} // namespace kartavel::demo
