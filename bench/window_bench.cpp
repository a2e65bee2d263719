// Latency as the teacher feels it: the real worksheet window (main window
// 1600 x 1000, the worksheet maximised, the page at Fit Page), timed from
// the input event to the end of the paint that shows its result. The parts'
// own benchmarks cannot see work that runs around them (re-layouts, whole
// page repaints, refits); these can.
//
// Each iteration's time is set by hand (the waiting for the paint is the
// measured part); "median_ms" is the median over the iterations, which is
// the figure to hold against a frame (16 ms).
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

#include "canvas/canvas_view.h"
#include "files/saved_worksheet.h"
#include "settings/app_settings.h"
#include "shell/main_menus.h"
#include "shell/main_window.h"
#include "shell/map_selection.h"
#include "shell/map_window.h"
#include "util/file_dialog.h"
#include "util/fonts.h"
#include "util/message_box.h"
#include "worksheet/area_fill.h"
#include "worksheet/fill_palette.h"
#include "worksheet/map_layers.h"
#include "worksheet/views.h"
#include "worksheet/worksheet.h"
#include "worksheet/worksheet_globals.h"

using namespace kartavel;

namespace {

const QString kWorld = QStringLiteral("World - Mercator Projection");

QString ProgramFolder()
{
    return QCoreApplication::applicationDirPath();
}

QString WorldMapPath()
{
    return QDir(ProgramFolder()).filePath(QStringLiteral("maps/WLMEWorld.mw0"));
}

// Notes the paint of the live map (one given view, or any worksheet's).
class PaintWatch : public QObject {
public:
    PaintWatch() { qApp->installEventFilter(this); }
    ~PaintWatch() override { qApp->removeEventFilter(this); }

    void expect(const QWidget *view)
    {
        mView = view;
        mPainted = false;
    }
    // Runs events until the map has been painted; the paint is over when
    // the event processing that ran it returns. False after ten seconds.
    bool wait()
    {
        QElapsedTimer t;
        t.start();
        while (!mPainted) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (t.elapsed() > 10000)
                return false;
        }
        return true;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint &&
            (mView ? watched == mView : watched->objectName() == QLatin1String("mdMap")))
            mPainted = true;
        return false;
    }

private:
    const QWidget *mView = nullptr;
    bool mPainted = false;
};

void Settle()
{
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The program's main window, made once: fonts as at start-up, message boxes
// answered (nothing is saved on close), the library beside this program.
MainWindow &Program()
{
    static MainWindow *window = [] {
        FillFontList(&FontList());
        ChooseDefaultFont(FontList());
        SetMessageBoxHandler([](const BoxRequest &r) {
            return (r.style & 7) == box::kYesNoCancel ? BoxAnswer::No : BoxAnswer::Ok;
        });
        AppSettings().CascadeWorksheets = false;
        auto *w = new MainWindow;
        w->menus()->setProperty("programFolder", ProgramFolder());
        w->resize(1600, 1000);
        w->show();
        Settle();
        return w;
    }();
    return *window;
}

void CloseWorksheets()
{
    Program().workspace()->closeAllSubWindows();
    Settle();
}

// Opens a library map in a maximised worksheet window.
frmMap *OpenMaximised(const QString &entry, const QString &path)
{
    Program();
    frmMap *w = OpenMapWorksheet(entry, path, QFileInfo(path).size());
    if (!w)
        return nullptr;
    w->subWindow()->showMaximized();
    Settle();
    return w;
}

void PostClick(QWidget *target, QPointF at)
{
    const QPointF global = target->mapToGlobal(at);
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                        Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonRelease, at, global,
                                                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

void PostClick(QWidget *target)
{
    PostClick(target, QRectF(target->rect()).center());
}

// The medians the targets are about, beside the framework's mean.
// The thread's processor time: on a machine busy with other work the clock
// on the wall also counts the waits for a core, this counts our work alone.
double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

class Samples {
public:
    void add(double seconds, double cpuSeconds)
    {
        mMs.push_back(seconds * 1000);
        mCpuMs.push_back(cpuSeconds * 1000);
    }
    void report(benchmark::State &state)
    {
        if (mMs.empty())
            return;
        state.counters["median_ms"] = Median(mMs);
        state.counters["median_cpu_ms"] = Median(mCpuMs);
    }

private:
    static double Median(std::vector<double> &v)
    {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
    std::vector<double> mMs, mCpuMs;
};

// Times one input (delivered by `input`) to the end of the map's paint.
template <typename F>
bool TimeStep(benchmark::State &state, Samples &samples, PaintWatch &watch, const QWidget *view, F &&input)
{
    Settle();
    watch.expect(view);
    QElapsedTimer t;
    const double cpu = ThreadSeconds();
    t.start();
    input();
    if (!watch.wait()) {
        state.SkipWithError("the map was not painted");
        return false;
    }
    const double s = double(t.nsecsElapsed()) / 1e9;
    state.SetIterationTime(s);
    samples.add(s, ThreadSeconds() - cpu);
    return true;
}

// A label on the map as the Text tool leaves one.
canvas::Handle AddLabel(canvas::Canvas &md, const QString &text, QPointF at)
{
    const canvas::Handle h = md.AddObject(10, at.x(), at.y(), at.x() + 60 * text.size(), at.y() + 200);
    md.setObjText(text);
    md.setObjFontSize(10);
    md.setObjTag(text, kTextLabelTag);
    return h;
}

// One zoom step of the bar from the keyboard (100 % to 105 % and back).
void BM_WindowZoomStep(benchmark::State &state)
{
    frmMap *w = OpenMaximised(kWorld, WorldMapPath());
    if (!w) {
        state.SkipWithError("no world map beside the program");
        return;
    }
    PaintWatch watch;
    Samples samples;
    w->HScroll1->setFocus();
    state.SetLabel(QStringLiteral("map view %1 x %2 px")
                       .arg(w->mapView->width())
                       .arg(w->mapView->height())
                       .toStdString());
    int key = Qt::Key_Right;
    for (auto _ : state) {
        const double before = w->mdMap().PicXSize();
        if (!TimeStep(state, samples, watch, w->mapView, [&] {
                QCoreApplication::postEvent(w->HScroll1,
                                            new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
            }))
            break;
        if (w->mdMap().PicXSize() == before) {
            state.SkipWithError("the key did not zoom");
            break;
        }
        key = key == Qt::Key_Right ? Qt::Key_Left : Qt::Key_Right;
    }
    samples.report(state);
    CloseWorksheets();
}
BENCHMARK(BM_WindowZoomStep)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

// One click of a pan arrow (left, then right).
void BM_WindowPanStep(benchmark::State &state)
{
    frmMap *w = OpenMaximised(kWorld, WorldMapPath());
    if (!w) {
        state.SkipWithError("no world map beside the program");
        return;
    }
    PaintWatch watch;
    Samples samples;
    size_t button = 2;
    for (auto _ : state) {
        const double before = w->mdMap().PicXOfs();
        if (!TimeStep(state, samples, watch, w->mapView, [&] { PostClick(w->cmdPan[button]); }))
            break;
        if (w->mdMap().PicXOfs() == before) {
            state.SkipWithError("the click did not pan");
            break;
        }
        button = button == 2 ? 3 : 2;
    }
    samples.report(state);
    CloseWorksheets();
}
BENCHMARK(BM_WindowPanStep)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

// One mouse move of a label dragged with the Select tool.
void BM_WindowDragObject(benchmark::State &state)
{
    frmMap *w = OpenMaximised(kWorld, WorldMapPath());
    if (!w) {
        state.SkipWithError("no world map beside the program");
        return;
    }
    canvas::Canvas &md = w->mdMap();
    const QPointF at(md.OrigWidth() / 2, md.OrigHeight() / 2);
    const canvas::Handle label = AddLabel(md, QStringLiteral("Brazil"), at);
    w->SSTab1->setCurrentIndex(2);
    if (QAction *select = w->toolButton(QStringLiteral("Select")))
        select->trigger();
    Settle();
    QWidget *view = w->mapView;
    QPointF grip = md.pictureToPixel(at + QPointF(60, 100));
    const auto send = [&](QEvent::Type type, QPointF p, Qt::MouseButtons buttons) {
        QMouseEvent e(type, p, view->mapToGlobal(p), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &e);
    };
    send(QEvent::MouseButtonPress, grip, Qt::LeftButton);
    send(QEvent::MouseMove, grip + QPointF(8, 0), Qt::LeftButton); // past the wobble: a drag
    PaintWatch watch;
    Samples samples;
    double dx = -8;
    const auto labelLeft = [&] { return md.picture().find(label)->bounds().left(); };
    for (auto _ : state) {
        const double before = labelLeft();
        grip += QPointF(dx, 0);
        const QPointF p = grip + QPointF(8, 0);
        if (!TimeStep(state, samples, watch, view, [&] {
                QCoreApplication::postEvent(view,
                                            new QMouseEvent(QEvent::MouseMove, p, view->mapToGlobal(p),
                                                            Qt::NoButton, Qt::LeftButton, Qt::NoModifier));
            }))
            break;
        if (labelLeft() == before) {
            state.SkipWithError("the move did not drag the label");
            break;
        }
        dx = -dx;
    }
    send(QEvent::MouseButtonRelease, grip + QPointF(8, 0), Qt::NoButton);
    samples.report(state);
    CloseWorksheets();
}
BENCHMARK(BM_WindowDragObject)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

// One click of the Fill tool on Brazil, every country of the world map
// filled ("Colour All Countries"), from the mouse event to the painted map;
// the clicks take two colours in turn, so that each one changes the fill.
void BM_FillClickRepaint(benchmark::State &state)
{
    frmMap *w = OpenMaximised(kWorld, WorldMapPath());
    if (!w || !w->actFill || !w->actFill->isEnabled()) {
        state.SkipWithError("no world map with countries beside the program");
        return;
    }
    canvas::Canvas &md = w->mdMap();
    w->cmdColourAllCountries->click();
    w->actFill->setChecked(true);
    Settle();
    const canvas::Handle brazil =
        FindArea(md.picture(), QStringLiteral("Brazil"), QStringLiteral("BR"), true);
    if (brazil == canvas::kNoHandle) {
        state.SkipWithError("no Brazil on the world map");
        return;
    }
    QWidget *view = w->mapView;
    const QPointF at = md.pictureToPixel(InsidePoint(md.picture().at(brazil)));
    state.SetLabel(
        QStringLiteral("map view %1 x %2 px").arg(view->width()).arg(view->height()).toStdString());
    PaintWatch watch;
    Samples samples;
    for (auto _ : state) {
        const canvas::ColorRef before = md.picture().at(brazil).fillColor;
        // A click with Brazil's own fill would clear it.
        w->setFillIndex(FillPalette()[1].color == before ? 2 : 1);
        if (!TimeStep(state, samples, watch, view, [&] { PostClick(view, at); }))
            break;
        if (md.picture().at(brazil).fillColor == before || md.picture().at(brazil).transparent) {
            state.SkipWithError("the click did not fill Brazil anew");
            break;
        }
    }
    samples.report(state);
    CloseWorksheets();
}
BENCHMARK(BM_FillClickRepaint)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

// "Worksheet View" on and off on the library's largest map carrying 100
// labels, the worksheet view hiding them.
void BM_WindowSwitchView(benchmark::State &state)
{
    QString entry, path;
    {
        frmMapSelection catalogue(ProgramFolder());
        qint64 largest = -1;
        for (const MapTableRow &row : catalogue.mapTable()) {
            if (row.fileSize > largest && !catalogue.mapPathOf(row.displayName).isEmpty()) {
                largest = row.fileSize;
                entry = row.displayName;
            }
        }
        path = catalogue.mapPathOf(entry);
    }
    frmMap *w = path.isEmpty() ? nullptr : OpenMaximised(entry, path);
    if (!w) {
        state.SkipWithError("no map beside the program");
        return;
    }
    canvas::Canvas &md = w->mdMap();
    for (int i = 0; i < 100; ++i) {
        const QPointF at(md.OrigWidth() * (0.05 + 0.09 * (i % 10)),
                         md.OrigHeight() * (0.05 + 0.09 * (i / 10)));
        AddLabel(md, QStringLiteral("Place %1").arg(i + 1), at);
    }
    w->SSTab1->setCurrentIndex(5);
    w->chkMapLabels[0]->setChecked(false);
    Settle();
    state.SetLabel(entry.toStdString());
    PaintWatch watch;
    Samples samples;
    for (auto _ : state) {
        const QString before = w->lblView->text();
        if (!TimeStep(state, samples, watch, w->mapView, [&] { PostClick(w->chkPreviewWorksheet); }))
            break;
        if (w->lblView->text() == before) {
            state.SkipWithError("the click did not switch the view");
            break;
        }
    }
    samples.report(state);
    CloseWorksheets();
}
BENCHMARK(BM_WindowSwitchView)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// OK in the map catalogue to the new worksheet's first painted map.
void BM_CatalogueToWorksheet(benchmark::State &state)
{
    MainWindow &program = Program();
    frmMapSelection catalogue(ProgramFolder(), &program);
    if (!catalogue.selectNode(kWorld)) {
        state.SkipWithError("no world map beside the program");
        return;
    }
    PaintWatch watch;
    Samples samples;
    for (auto _ : state) {
        catalogue.show();
        Settle();
        if (!TimeStep(state, samples, watch, nullptr, [&] { PostClick(catalogue.cmdOK); }))
            break;
        CloseWorksheets();
    }
    samples.report(state);
    CloseWorksheets();
}
BENCHMARK(BM_CatalogueToWorksheet)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// File > Open of a saved world worksheet to its first painted map.
void BM_OpenWorldWorksheet(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString saved = folder.filePath(QStringLiteral("World.mw1"));
    {
        frmMap *w = OpenMaximised(kWorld, WorldMapPath());
        if (!w) {
            state.SkipWithError("no world map beside the program");
            return;
        }
        AddLabel(w->mdMap(), QStringLiteral("Brazil"), QPointF(1500, 2000));
        WriteWorksheetPair(w->ws(), w, saved);
        CloseWorksheets();
    }
    QAction *open = nullptr;
    for (QAction *menu : Program().menuBar()->actions()) {
        if (!menu->menu())
            continue;
        for (QAction *a : menu->menu()->actions())
            if (a->text() == QLatin1String("&Open..."))
                open = a;
    }
    if (!open) {
        state.SkipWithError("no File > Open");
        return;
    }
    const FileDialogHandler before = SetFileDialogHandler([&](const FileDialogRequest &) { return saved; });
    PaintWatch watch;
    Samples samples;
    for (auto _ : state) {
        if (!TimeStep(state, samples, watch, nullptr,
                      [&] { QMetaObject::invokeMethod(open, &QAction::trigger, Qt::QueuedConnection); }))
            break;
        CloseWorksheets();
    }
    SetFileDialogHandler(before);
    samples.report(state);
    CloseWorksheets();
}
BENCHMARK(BM_OpenWorldWorksheet)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace
