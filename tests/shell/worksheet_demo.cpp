// Opens the main window maximised with one worksheet made from a catalogue
// entry, the way "&New" does, and leaves it on screen: used to take
// screenshots of the real windows under a virtual display.
//
//     worksheet_demo <program folder> "World - Mercator Projection" [tab [options...]]
//
// Options: "landscape" turns the page, "maximised" maximises the worksheet
// window, "wholemap" runs "Whole Map" last, "markup" draws on a Mercator map
// of Europe with the real tools, as a teacher would: typed labels, auto
// numbers, a line, a rectangle and three quick symbols; "resize-rectangle"
// and "resize-label" then leave the rectangle or the label "Berlin" halfway
// through a resize by its bottom-right handle; "turn" turns the page to
// landscape after all that; "fill" colours every country, fills Brazil,
// Chile, Argentina and Australia with patterns through "Add Place" and leaves
// the Fill tool armed;
// "colour-in" fills some countries (by their area codes) in three colours,
// presses "Add Key" and types the rows' texts; "zoom100" shows the page at
// 100 %.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>

#include "canvas/canvas_view.h"
#include "canvas/object_resize.h"
#include "demo_support.h"
#include "layout/page_area.h"
#include "shell/map_window.h"
#include "shell/add_place_dialog.h"
#include "shell/swatch_combo.h"
#include "worksheet/fill_palette.h"
#include "worksheet/gazetteer.h"
#include "worksheet/map_key.h"

namespace {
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
        Click(w, kartavel::demo::EuropeMercator(md, l.lon + 0.8, l.lat + 0.4));
        if (QLineEdit *edit = w.mapView->textEditor()) {
            edit->setText(QString::fromLatin1(l.name));
            Key(edit, Qt::Key_Escape);
        }
    }
    // Auto numbers 1 to 5 on the seas and mountains to name.
    w.imgcboColors[2]->setEntry(2);
    tool("Numbers");
    const QPointF numbers[] = {
        kartavel::demo::EuropeMercator(md, -12, 46), kartavel::demo::EuropeMercator(md, 18, 36),
        kartavel::demo::EuropeMercator(md, 20, 57), kartavel::demo::EuropeMercator(md, 9, 46.5),
        kartavel::demo::EuropeMercator(md, 4, 56)};
    for (const QPointF &p : numbers)
        Click(w, p);
    // A line along the Pyrenees and a box around the Alps' region.
    w.imgcboColors[1]->setEntry(7);
    w.cboDrawLineWidth->setCurrentIndex(9);
    tool("Line");
    Drag(w, kartavel::demo::EuropeMercator(md, -1.8, 43.2), kartavel::demo::EuropeMercator(md, 3.2, 42.5));
    w.imgcboColors[1]->setEntry(2);
    tool("Rectangle");
    Drag(w, kartavel::demo::EuropeMercator(md, 5.5, 48.5), kartavel::demo::EuropeMercator(md, 16.5, 44.0));
    // Three quick symbols: a capital star, a volcano and a mountain.
    w.SSTab1->setCurrentIndex(3);
    const struct {
        int button;
        double lon, lat;
    } symbols[] = {{3, -0.1, 51.5}, {5, 15.0, 37.75}, {4, 7.0, 45.9}};
    for (const auto &s : symbols) {
        w.tbSymbols->actions()[s.button - 1]->trigger();
        Click(w, kartavel::demo::EuropeMercator(md, s.lon, s.lat));
    }
    w.SSTab1->setCurrentIndex(2);
}

void FillAll(kartavel::frmMap &w)
{
    using namespace kartavel;
    w.SSTab1->setCurrentIndex(2);
    w.cmdColourAllCountries->click();
    w.actFill->trigger();
    if (w.gazetteerPath().isEmpty())
        return;
    const std::vector<GazetteerPlace> places = LoadGazetteer(w.gazetteerPath());
    const struct {
        const char *name;
        quint8 pattern;
    } patterned[] = {{"Brazil", fillpattern::kChecks},
                     {"Chile", fillpattern::kDots},
                     {"Argentina", fillpattern::kDiagonalHatch},
                     {"Australia", fillpattern::kVertical}};
    for (const auto &f : patterned) {
        w.setFillIndex(FillIndexOf(0, f.pattern));
        for (const GazetteerPlace &p : places)
            if (p.kind == GazetteerPlace::Kind::Country && p.name == QLatin1String(f.name))
                FillPlace(w.ws(), p, w.currentFill());
    }
    w.setFillIndex(FillIndexOf(ColourAllColours()[2], fillpattern::kSolid));
}

// Selects the object and drags its bottom-right handle, leaving the button held.
void ResizeHalfway(kartavel::frmMap &w, bool rectangle)
{
    using namespace kartavel::canvas;
    Canvas &md = w.mdMap();
    Handle chosen = kNoHandle;
    for (const Object &o : md.picture().objects())
        if (rectangle ? o.type == ObjType::Rectangle : o.text == QLatin1String("Berlin"))
            chosen = o.handle;
    if (chosen == kNoHandle)
        return;
    w.SSTab1->setCurrentIndex(2);
    w.toolButton(QStringLiteral("Select"))->trigger();
    Click(w, HandleBox(md.picture().at(chosen)).center());
    const QPoint handle = md.pictureToPixel(HandlePoints(md.picture().at(chosen))[4]).toPoint();
    Mouse(w.mapView, QEvent::MouseButtonPress, handle);
    const QPoint by = rectangle ? QPoint(70, 45) : QPoint(40, 0);
    Mouse(w.mapView, QEvent::MouseMove, handle + by / 2);
    Mouse(w.mapView, QEvent::MouseMove, handle + by);
}
// Fills countries as the Fill tool does (one step each) and names the key's rows.
void ColourIn(kartavel::frmMap &w)
{
    using namespace kartavel;
    canvas::Canvas &md = w.mdMap();
    const canvas::Handle areas = md.picture().findLayer(QStringLiteral("Areas"));
    if (areas == canvas::kNoHandle)
        return;
    const struct {
        const char *fill;
        const char *text;
        QStringList codes;
    } groups[] = {
        {"Light Blue",
         "Founding members of the United Nations in 1945",
         {QStringLiteral("US"), QStringLiteral("FR"), QStringLiteral("GB"), QStringLiteral("CN"),
          QStringLiteral("BR"), QStringLiteral("AU"), QStringLiteral("EG"), QStringLiteral("ZA")}},
        {"Pale Yellow",
         "Joined in 1955",
         {QStringLiteral("IT"), QStringLiteral("ES"), QStringLiteral("PT"), QStringLiteral("LY")}},
        {"Light Green",
         "Joined in 1960",
         {QStringLiteral("NG"), QStringLiteral("ML"), QStringLiteral("NE"), QStringLiteral("TD"),
          QStringLiteral("CD"), QStringLiteral("MG")}},
    };
    for (const auto &g : groups) {
        const FillChoice *fill = nullptr;
        for (const FillChoice &f : FillPalette())
            if (f.name == QLatin1String(g.fill))
                fill = &f;
        for (canvas::Handle h : md.picture().membersOf(areas)) {
            if (!g.codes.contains(md.picture().at(h).tag(QStringLiteral("Area"))))
                continue;
            const canvas::Canvas::EditScope step(md, QStringLiteral("Fill"));
            md.setCurrent(h);
            md.setObjTransparent(QStringLiteral("0"));
            md.setObjFillColor(fill->color);
        }
    }
    w.SSTab1->setCurrentIndex(2);
    w.cmdAddKey->click();
    for (const auto &g : groups) {
        QLineEdit *edit = w.mapView->textEditor();
        if (!edit)
            break;
        edit->setText(QString::fromLatin1(g.text));
        Key(edit, Qt::Key_Return);
    }
    w.mdMap().setSelection({});
}
} // namespace

int main(int argc, char **argv)
{
    kartavel::demo::DemoStart start;
    start.minArguments = 3;
    start.usage = "worksheet_demo <program folder> <catalogue entry>";
    start.entry = [](const QStringList &args) { return args[2]; };
    // An optional third argument opens that tab of the control panel; the
    // options after it are listed at the top.
    start.ready = [](kartavel::frmMap &w, const QStringList &args) {
        if (args.size() > 3)
            w.SSTab1->setCurrentIndex(args[3].toInt());
        const QStringList options = args.mid(4);
        if (options.contains(QLatin1String("maximised")) && w.subWindow())
            w.subWindow()->showMaximized();
        if (options.contains(QLatin1String("landscape")))
            w.optOrientation[1]->setChecked(true);
        if (options.contains(QLatin1String("wholemap")))
            w.WholeMapClick();
        if (options.contains(QLatin1String("markup")))
            MarkUp(w);
        if (options.contains(QLatin1String("fill")))
            FillAll(w);
        if (options.contains(QLatin1String("colour-in")))
            ColourIn(w);
        if (options.contains(QLatin1String("resize-rectangle")))
            ResizeHalfway(w, true);
        if (options.contains(QLatin1String("resize-label")))
            ResizeHalfway(w, false);
        // The page at its designed size (half the paper's), as "100 %" shows it.
        if (options.contains(QLatin1String("zoom100")))
            w.pageArea->setZoom(1.0);
        // The page turned last, after the markup.
        if (options.contains(QLatin1String("turn"))) {
            w.SSTab1->setCurrentIndex(0);
            w.optOrientation[1]->setChecked(true);
        }
    };
    return kartavel::demo::RunDemo(argc, argv, start);
}
