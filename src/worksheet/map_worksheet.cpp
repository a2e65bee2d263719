/*
 * Builds and drives the window of one map worksheet: a narrow six-tab control panel beside a page
 * view, with a live map canvas laid over the page's frame. OpenMapWorksheet creates the worksheet
 * and window, puts the window in the MDI area, loads the picture, then LoadMap sizes the canvas,
 * takes the layer handles and fills the feature list. A file-level table maps each worksheet to
 * its window, and activating a sub-window makes its worksheet the active one. The Layers tab
 * handlers find the selected layer by its tag and wrap each change in a FeatureBracket, which
 * blocks input during the edit and reselects the frame and redraws afterwards.
 */
#include "worksheet/map_worksheet.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "canvas/canvas_view.h"
#include "settings/app_settings.h"
#include "shell/error_reporting.h"
#include "shell/main_menus.h"
#include "util/fonts.h"
#include "layout/worksheet_setup.h"
#include "worksheet/map_frame.h"
#include "worksheet/map_layers.h"
#include "layout/page_view.h"
#include "worksheet/swatch_combo.h"
#include "worksheet/worksheet.h"
#include "worksheet/worksheet_globals.h"

namespace kartavel {
namespace {
// Module name passed to every ErrorScope in the window's own routines.
const QString kModule = QStringLiteral("frmMap");
// FindLayer makes this handle current before each tag search, so every search starts from the same
// object whatever the previous search left current.
constexpr canvas::Handle kSearchStart = 5;
// Values given to setObjStatus for a hidden and a shown layer; they are set together with
// setObjVisible in each place a layer's visibility changes.
constexpr int kStatusHidden = 2;
constexpr int kStatusShown = 3;
// Item role holding the check state a list entry last had, so lstMapLayers_ItemCheck can tell a
// real check change from any other itemChanged signal on the same entry.
constexpr int kCheckedRole = Qt::UserRole + 1;

// One area for the whole process, held as a QPointer so WorksheetArea returns null once the area
// widget has been deleted.
QPointer<QMdiArea> &Area()
{
    static QPointer<QMdiArea> area;
    return area;
}

// Worksheet-to-window table; the frmMap constructor inserts and its destructor removes, and a
// QPointer value reads as null if the window goes away by other means.
QHash<const Worksheet *, QPointer<frmMap>> &Windows()
{
    static QHash<const Worksheet *, QPointer<frmMap>> windows;
    return windows;
}

QWidget *Frame(QWidget *parent, const QString &name)
{
    auto *w = new QWidget(parent);
    w->setObjectName(name);
    return w;
}

QComboBox *Combo(QWidget *parent, const QString &name, const QString &tip)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->setToolTip(tip);
    return c;
}

// The buddy makes the caption's & mnemonic move focus to the control; the label gets its parent
// when the caller adds it to a layout.
QLabel *Caption(const QString &text, QWidget *buddy)
{
    auto *l = new QLabel(text);
    l->setBuddy(buddy);
    return l;
}

// Entry n sits at index n - 1, so index 3 selects entry "4"; clearing first lets the same combo be
// filled again without duplicates.
void FillWidths(QComboBox *c)
{
    c->clear();
    for (int i = 1; i <= 20; ++i)
        c->addItem(QString::number(i));
    c->setCurrentIndex(3); // "4"
}

// Copies the shared font list's items and selects the shared list's current font; when no exact,
// case-sensitive match exists findText gives -1 and the combo is left with no selection.
void ShowFontList(QComboBox *c)
{
    c->clear();
    QComboBox &fonts = FontList();
    for (int i = 0; i < fonts.count(); ++i)
        c->addItem(fonts.itemText(i));
    const int at = c->findText(fonts.currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    c->setCurrentIndex(at);
}
} // namespace

// Hooks supplied from outside this window; every caller checks a hook before calling it, so an
// unset hook simply skips that step.
WorksheetSetupSteps &SetupSteps()
{
    static WorksheetSetupSteps steps;
    return steps;
}

// Passing null only clears the stored area; otherwise each activation of a sub-window whose widget
// is a frmMap makes that worksheet active, while a null sub-window (none active) and other widgets
// are ignored.
void SetWorksheetArea(QMdiArea *area)
{
    Area() = area;
    if (!area)
        return;
    QObject::connect(area, &QMdiArea::subWindowActivated, area, [](QMdiSubWindow *sub) {
        if (!sub)
            return;
        if (auto *w = qobject_cast<frmMap *>(sub->widget()))
            ActivateWorksheet(w->ws());
    });
}

QMdiArea *WorksheetArea()
{
    return Area();
}

frmMap *ActiveMapWindow()
{
    // Null when no worksheet is active or the active one has no window in the table.
    return WindowOf(gfrmActiveWorksheet());
}

frmMap *WindowOf(const Worksheet *ws)
{
    if (!ws)
        return nullptr;
    // value() returns a null pointer for a worksheet never registered or already removed.
    return Windows().value(ws);
}

frmMap *OpenMapWorksheet(const QString &entryText, const QString &mapPath, qint64 mapFileSize)
{
    // Only step 3 is tested: if creating the worksheet and window fails, nothing else runs and
    // null is returned, while steps 6 to 8 each run even when an earlier one of them did not
    // succeed.
    ErrorScope es(QStringLiteral("frmMapSelection"), QStringLiteral("GetMap"));
    QMdiArea *area = WorksheetArea();
    frmMap *window = nullptr;
    if (!es.step(3, [&] {
            Worksheet &ws = CreateWorksheet();
            window = new frmMap(ws);
            // Uses the worksheet count after CreateWorksheet, so the caption carries the new
            // worksheet's number.
            ws.caption = QStringLiteral("Map Worksheet %1:  %2").arg(gintWorksheetCount()).arg(entryText);
            window->setWindowTitle(ws.caption);
            if (area) {
                QMdiSubWindow *sub = area->addSubWindow(
                    window, Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
                // Closing the sub-window deletes it and the frmMap inside it, whose destructor
                // then unloads the worksheet.
                sub->setAttribute(Qt::WA_DeleteOnClose);
                sub->setWindowTitle(ws.caption);
                // The window watches its own sub-window so eventFilter sees the Close event before
                // the sub-window goes.
                sub->installEventFilter(window);
            }
            window->Load();
        }))
        return nullptr;
    es.step(6, [&] {
        if (!mapPath.isEmpty()) {
            window->LoadPicture(mapPath);
            // The size is stored as 32 bits: a negative size becomes 0 and one of 3,000,000,000
            // bytes becomes 2,147,483,647.
            window->ws().mlngMapFileSize = qint32(std::clamp<qint64>(mapFileSize, 0, INT32_MAX));
        }
    });
    es.step(7, [&] { window->LoadMap(); });
    es.step(8, [&] {
        // Pending events are handled before the sub-window is sized to the window's contents.
        QApplication::processEvents();
        if (QMdiSubWindow *sub = window->subWindow()) {
            sub->adjustSize();
            // The window stands where the page set-up put it unless worksheets cascade.
            if (!AppSettings().CascadeWorksheets) {
                // Converts twips to pixels with 1440 twips per inch: at 96 dpi, k is 0.0667, so a
                // left of 2880 twips places the sub-window at 192 pixels.
                const double k = window->logicalDpiX() / 1440.0;
                sub->move(int(window->ws().window.left * k), int(window->ws().window.top * k));
            }
            sub->show();
            // Activating the sub-window fires subWindowActivated, which makes this worksheet the
            // active one.
            area->setActiveSubWindow(sub);
        } else {
            window->show();
        }
        QApplication::processEvents();
    });
    return window;
}

// ---------------------------------------------------------------- bracket

FeatureBracket::FeatureBracket(frmMap &window, const QString &layer) : mWindow(window)
{
    // Wait cursor and a disabled window keep the user from acting on a half-changed layer; the
    // sub-window is disabled when there is one, the bare window otherwise. A successful FindLayer
    // also leaves the layer current for the edits the caller makes next.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QWidget *w = window.subWindow() ? static_cast<QWidget *>(window.subWindow()) : &window;
    w->setEnabled(false);
    mFound = window.FindLayer(layer) > 0;
}

// Runs on every return from the handler that owns the bracket, including its early return when the
// layer was not found: the frame layer is shown if asked and group-selected, the map repainted,
// and the cursor and window restored outside the scoped step so those two happen in any case.
FeatureBracket::~FeatureBracket()
{
    // The closing steps run whatever happened in between.
    ErrorScope es(QStringLiteral("frmMap"), QStringLiteral("FeatureBracket"));
    es.step([&] {
        if (mWindow.FindLayer(kLayerFrame) > 0) {
            if (mShowFrame)
                mWindow.mdMap().setObjStatus(kStatusShown);
            mWindow.mdMap().setGroupSelect(true);
        }
        mWindow.mapChanged();
    });
    QApplication::restoreOverrideCursor();
    QWidget *w = mWindow.subWindow() ? static_cast<QWidget *>(mWindow.subWindow()) : &mWindow;
    w->setEnabled(true);
}

// ---------------------------------------------------------------- frmMap

namespace {

// The live map on the page. It covers the frame, so it draws the frame's
// black rule itself, as the page does around the map when printed.
class FramedCanvasView : public canvas::CanvasView {
public:
    using CanvasView::CanvasView;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The border is drawn after the canvas has painted, so it lies on top of the map; the rect
        // is shrunk by one so the one-pixel pen stays inside, e.g. a 200 x 100 view gets a
        // rectangle from (0,0) to (199,99).
        CanvasView::paintEvent(event);
        QPainter p(this);
        p.setPen(Qt::black);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

} // namespace

frmMap::frmMap(Worksheet &ws, QWidget *parent) : QWidget(parent), mWs(ws)
{
    setObjectName(QStringLiteral("frmMap"));
    setWindowTitle(QStringLiteral("Map Worksheet"));
    // Registered first so WindowOf finds this window during the rest of set-up.
    Windows().insert(&mWs, this);
    // The map view repaints the map itself; the page only redraws around a
    // frame that moved, resized or was shown or hidden.
    mCanvasListener = mWs.mdMap.addListener([this](canvas::CanvasChange c) {
        // Other canvas changes are left to the map view's own repainting.
        if (c == canvas::CanvasChange::Geometry || c == canvas::CanvasChange::Visibility)
            mapChanged();
    });

    buildControlPanel();
    auto *page = new WorksheetPageView(&mWs, this);
    picWorksheet = page;
    picWorksheet->setObjectName(QStringLiteral("picWorksheet"));
    // The page is fixed to its size hint so the window's fixed-size layout follows it; pageChanged
    // repeats this whenever the page size can change.
    picWorksheet->setFixedSize(picWorksheet->sizeHint());
    // The map is a live widget over the frame (right-drag pans it); it
    // follows the frame's place and size in the page's own twips-to-pixels
    // scale, so the page leaves the frame's inside to it.
    mapView = new FramedCanvasView(&mWs.mdMap, picWorksheet);
    mapView->setObjectName(QStringLiteral("mdMap"));
    // The page stops painting the map itself, since the live view covers the frame.
    page->setDrawMap(false);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(picControlPanel, 0, Qt::AlignTop);
    layout->addWidget(picWorksheet, 0, Qt::AlignTop);
    // The window always takes its layout's size, so it grows and shrinks with the page and the
    // panel.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

frmMap::~frmMap()
{
    // The listener captures this window, so it is removed before the window is gone.
    mWs.mdMap.removeListener(mCanvasListener);
    Windows().remove(&mWs);
    Unload();
}

void frmMap::Unload()
{
    // A window unloads its worksheet once: the sub-window's Close event usually gets here first,
    // and the destructor's call then returns at once.
    if (mWs.unloaded)
        return;
    // Only the active worksheet goes through the full UnloadWorksheet; any other is merely marked
    // unloaded.
    if (gfrmActiveWorksheet() == &mWs)
        UnloadWorksheet(mWs);
    else
        mWs.unloaded = true;
    Q_EMIT unloaded();
}

canvas::Canvas &frmMap::mdMap() const
{
    return mWs.mdMap;
}

QMdiSubWindow *frmMap::subWindow() const
{
    // Null when the window is not hosted in an MDI area, e.g. when no area was set.
    return qobject_cast<QMdiSubWindow *>(parentWidget());
}

bool frmMap::eventFilter(QObject *watched, QEvent *event)
{
    // Closing the window unloads the worksheet; the next window to become
    // active makes its own worksheet the active one.
    if (watched == subWindow() && event->type() == QEvent::Close) {
        Unload();
        // Returning false lets the close go on after the worksheet is unloaded.
        return false;
    }
    // Enter on "Line Width:" applies the width shown.
    if (watched == cboLineWidth && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            cboLineWidth_Click();
            // Consuming the key keeps the combo from acting on Enter as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- control panel

void frmMap::buildControlPanel()
{
    picControlPanel = Frame(this, QStringLiteral("picControlPanel"));
    auto *v = new QVBoxLayout(picControlPanel);
    v->setContentsMargins(4, 4, 4, 4);

    auto *top = new QHBoxLayout;
    lblView = new QLabel(QStringLiteral("Design and Answer Key View"), picControlPanel);
    lblView->setObjectName(QStringLiteral("lblView"));
    lblView->setStyleSheet(QStringLiteral("color: rgb(0, 0, 192); font-weight: bold;"));
    lblView->setWordWrap(true);
    Toolbar1 = new QToolBar(picControlPanel);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    QAction *help = Toolbar1->addAction(QStringLiteral("?"));
    help->setObjectName(QStringLiteral("Help"));
    help->setData(QStringLiteral("Help"));
    help->setToolTip(QStringLiteral("Displays help for this worksheet."));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Menus is asked again at click time, as the menus may be gone by then.
    connect(help, &QAction::triggered, this, [] {
        if (MainMenus *m = Menus())
            m->run(ShellCommand::HelpQuickMap);
    });
    // The button is enabled only when the menus exist and offer the quick map help command at
    // build time.
    help->setEnabled(Menus() && Menus()->hasCommand(ShellCommand::HelpQuickMap));
    top->addWidget(lblView, 1);
    top->addWidget(Toolbar1);
    v->addLayout(top);

    SSTab1 = new QTabWidget(picControlPanel);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->setUsesScrollButtons(false);
    SSTab1->tabBar()->setExpanding(false);
    SSTab1->setDocumentMode(false);
    const QString captions[] = {QStringLiteral("Map"),
                                QStringLiteral("Layers"),
                                QStringLiteral("Tools"),
                                QStringLiteral("Symbols"),
                                QStringLiteral(" Place Names List"),
                                QStringLiteral("Worksheet")};
    QWidget *pages[] = {buildMapTab(),     buildLayersTab(),     buildToolsTab(),
                        buildSymbolsTab(), buildPlaceNamesTab(), buildWorksheetTab()};
    // fraTab is indexed by tab position, which SSTab1_Click relies on to enable only the page
    // shown.
    for (int i = 0; i < 6; ++i) {
        fraTab[size_t(i)] = pages[i];
        fraTab[size_t(i)]->setObjectName(QStringLiteral("fraTab%1").arg(i));
        SSTab1->addTab(pages[i], captions[i]);
    }
    // Two short rows of tabs fit the narrow panel better than one long one.
    SSTab1->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 3px 5px; }"));
    v->addWidget(SSTab1, 1);
    connect(SSTab1, &QTabWidget::currentChanged, this, &frmMap::SSTab1_Click);
    // As narrow as the tabs allow, so the page keeps the room.
    picControlPanel->setFixedWidth(SSTab1->tabBar()->sizeHint().width() + 2 * 4 + 4);
}

QWidget *frmMap::buildMapTab()
{
    auto *page = new QWidget;
    auto *g = new QGridLayout(page);
    HScroll1 = new QScrollBar(Qt::Horizontal, page);
    HScroll1->setObjectName(QStringLiteral("HScroll1"));
    // The zoom scale runs from 10 to 200 and opens at 20; each value goes to ZoomFrame, which sets
    // the text pageChanged puts in lblZoom.
    HScroll1->setRange(10, 200);
    HScroll1->setValue(20);
    HScroll1->setPageStep(5);
    HScroll1->setSingleStep(1);
    lblZoom = new QLabel(QStringLiteral("100%"), page);
    lblZoom->setObjectName(QStringLiteral("lblZoom"));
    g->addWidget(Caption(QStringLiteral("Zoom:"), HScroll1), 0, 0);
    g->addWidget(HScroll1, 0, 1);
    g->addWidget(lblZoom, 0, 2);

    auto *panBox = new QWidget(page);
    auto *pan = new QGridLayout(panBox);
    pan->setContentsMargins(0, 0, 0, 0);
    pan->setSpacing(2);
    // Each arrow carries its cell in a 3 x 3 grid, so the four buttons form a cross; index i of
    // cmdPan follows this order (down, up, left, right) and PanButton(i) turns it into the pan
    // direction.
    const struct {
        const char *glyph;
        const char *tip;
        int row, col;
    } arrows[] = {
        {"\u25BC", "Move map down.  Tip: drag map with right mouse button.", 2, 1},
        {"\u25B2", "Move map up.  Tip: drag map with right mouse button.", 0, 1},
        {"\u25C0", "Move map left.  Tip: drag map with right mouse button.", 1, 0},
        {"\u25B6", "Move map right.  Tip: drag map with right mouse button.", 1, 2},
    };
    for (int i = 0; i < 4; ++i) {
        auto *b = new QPushButton(QString::fromUtf8(arrows[i].glyph), page);
        b->setObjectName(QStringLiteral("cmdPan%1").arg(i));
        b->setToolTip(QString::fromUtf8(arrows[i].tip));
        b->setFixedSize(24, 24);
        cmdPan[size_t(i)] = b;
        pan->addWidget(b, arrows[i].row, arrows[i].col);
    }
    g->addWidget(new QLabel(QStringLiteral("Pan:")), 1, 0, Qt::AlignTop);
    panBox->setFixedSize(panBox->sizeHint());
    g->addWidget(panBox, 1, 1, 1, 2, Qt::AlignLeft);

    auto *orientation = new QGroupBox(QStringLiteral("Orientation"), page);
    auto *ov = new QVBoxLayout(orientation);
    optOrientation[0] = new QRadioButton(QStringLiteral("Portrait"), orientation);
    optOrientation[0]->setToolTip(QStringLiteral("Portrait Orientation"));
    optOrientation[0]->setChecked(true);
    optOrientation[1] = new QRadioButton(QStringLiteral("Landscape"), orientation);
    optOrientation[1]->setToolTip(QStringLiteral("Landscape Orientation"));
    for (int i = 0; i < 2; ++i) {
        optOrientation[size_t(i)]->setObjectName(QStringLiteral("optOrientation%1").arg(i));
        ov->addWidget(optOrientation[size_t(i)]);
    }
    g->addWidget(orientation, 2, 0, 1, 3);

    cmdMaxFrameSize = new QPushButton(QStringLiteral("Max Frame &Size"), page);
    cmdMaxFrameSize->setObjectName(QStringLiteral("cmdMaxFrameSize"));
    cmdMaxFrameSize->setToolTip(QStringLiteral("Increases frame size to maximum.  Tip: drag right side or "
                                               "bottom of map frame to adjust frame size."));
    cmdFitFrame = new QPushButton(QStringLiteral("Fit Frame to &Map"), page);
    cmdFitFrame->setObjectName(QStringLiteral("cmdFitFrame"));
    cmdFitFrame->setToolTip(QStringLiteral(
        "Fits frame to map.   Tip: drag right side or bottom of map frame to adjust frame size."));
    g->addWidget(cmdMaxFrameSize, 3, 0, 1, 3);
    g->addWidget(cmdFitFrame, 4, 0, 1, 3);
    g->setRowStretch(5, 1);

    // The thumb dragged zooms as it goes; the value set on release is kept.
    HScroll1->setTracking(false);
    // With tracking off this fires only for a settled value, and ZoomFrame is told so with false;
    // sliderMoved below passes true while the thumb is being dragged.
    connect(HScroll1, &QScrollBar::valueChanged, this, [this](int v) {
        ZoomFrame(mWs, v, false);
        pageChanged();
    });
    connect(HScroll1, &QScrollBar::sliderMoved, this, [this](int v) {
        ZoomFrame(mWs, v, true);
        pageChanged();
    });
    // One timer serves all four pan buttons: a press drops whatever timeout handler an earlier
    // button left and connects its own, waits the repeat delay, then pans by the repeat step at
    // each interval until release.
    auto *repeat = new QTimer(this);
    for (int i = 0; i < 4; ++i) {
        const auto button = PanButton(i);
        connect(cmdPan[size_t(i)], &QPushButton::pressed, this, [this, repeat, button] {
            mWs.mblnPanReleased = false;
            repeat->disconnect();
            connect(repeat, &QTimer::timeout, this, [this, repeat, button] {
                PanMap(mWs, button, kPanRepeatStep);
                repeat->start(kPanRepeatIntervalMs);
            });
            repeat->start(kPanRepeatDelayMs);
        });
        connect(cmdPan[size_t(i)], &QPushButton::released, this, [this, repeat] {
            mWs.mblnPanReleased = true;
            repeat->stop();
        });
        // A click also pans once by the click step, so a short press moves the map exactly once
        // and a long press adds one click step on release after the repeats.
        connect(cmdPan[size_t(i)], &QPushButton::clicked, this,
                [this, button] { PanMap(mWs, button, kPanClickStep); });
    }
    for (int i = 0; i < 2; ++i) {
        // toggled fires for the button turning off as well; only the one turning on changes the
        // orientation, its index being the orientation value passed on.
        connect(optOrientation[size_t(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            if (!on)
                return;
            ChangeOrientation(mWs, quint8(i));
            pageChanged();
        });
    }
    connect(cmdMaxFrameSize, &QPushButton::clicked, this, [this] {
        MaxFrameSize(mWs);
        pageChanged();
    });
    connect(cmdFitFrame, &QPushButton::clicked, this, [this] {
        FitFrameToMap(mWs);
        pageChanged();
    });
    return page;
}

QWidget *frmMap::buildLayersTab()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    lstMapLayers = new QListWidget(page);
    lstMapLayers->setObjectName(QStringLiteral("lstMapLayers"));
    lstMapLayers->setToolTip(
        QStringLiteral("Check a map feature to show it; select it to change its lines."));
    v->addWidget(Caption(QStringLiteral("Map &Features:"), lstMapLayers));
    v->addWidget(lstMapLayers);

    cboLineWidth =
        Combo(page, QStringLiteral("cboLineWidth"), QStringLiteral("Line width of the selected feature."));
    imgcboColors[0] = new SwatchCombo(page);
    imgcboColors[0]->setObjectName(QStringLiteral("imgcboColors0"));
    imgcboColors[0]->setToolTip(QStringLiteral("Line color of the selected feature."));
    imgcboLineStyle = new SwatchCombo(page);
    imgcboLineStyle->setObjectName(QStringLiteral("imgcboLineStyle"));
    imgcboLineStyle->setToolTip(QStringLiteral("Line style of the selected feature."));
    auto *g = new QGridLayout;
    g->addWidget(Caption(QStringLiteral("Line &Width:"), cboLineWidth), 0, 0);
    g->addWidget(cboLineWidth, 0, 1);
    g->addWidget(Caption(QStringLiteral("Line &Color:"), imgcboColors[0]), 1, 0);
    g->addWidget(imgcboColors[0], 1, 1);
    g->addWidget(Caption(QStringLiteral("Line St&yle:"), imgcboLineStyle), 2, 0);
    g->addWidget(imgcboLineStyle, 2, 1);
    v->addLayout(g);
    v->addStretch(1);

    // itemChanged covers check marks and every other change of an entry, which is why
    // lstMapLayers_ItemCheck compares with the stored state.
    connect(lstMapLayers, &QListWidget::itemChanged, this, &frmMap::lstMapLayers_ItemCheck);
    connect(lstMapLayers, &QListWidget::currentRowChanged, this, [this](int) { lstMapLayers_Click(); });
    // currentIndexChanged also fires when code sets the index, so such code raises
    // gblnSuppressEvents first to keep the width from being applied again.
    connect(cboLineWidth, &QComboBox::currentIndexChanged, this, [this](int) { cboLineWidth_Click(); });
    cboLineWidth->installEventFilter(this);
    // activated fires only on a user pick, so setEntry in lstMapLayers_Click never applies a
    // colour or style back to the map.
    connect(imgcboColors[0], &QComboBox::activated, this, [this](int) { MapColors(); });
    connect(imgcboLineStyle, &QComboBox::activated, this, [this](int) { MapLineStyle(); });
    return page;
}

QWidget *frmMap::buildToolsTab()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    tbTools = new QToolBar(page);
    tbTools->setObjectName(QStringLiteral("tbTools"));
    const struct {
        const char *key;
        const char *tip;
    } tools[] = {
        {"Select", "Select objects to move, copy, or cut."},
        {"Text", "Text. Press enter key for additional text label."},
        {"Numbers", "Auto Numbers"},
        {"Draw", "Draw"},
        {"Line", "Line. Press shift key for horizontal alignment."},
        {"Rectangle", "Rectangle"},
        {"Ellipse", "Ellipse"},
        {"Copy", "Copy. Select object before copying."},
        {"Paste", "Paste"},
        {"Cut", "Cut. Select object before cutting."},
    };
    int n = 0;
    for (const auto &t : tools) {
        QAction *a = tbTools->addAction(QString::fromLatin1(t.key));
        a->setObjectName(QString::fromLatin1(t.key));
        a->setToolTip(QString::fromLatin1(t.tip));
        // Only the first seven tools (Select to Ellipse) are checkable: n runs 1 to 10 and ++n <=
        // 7 is true for 1 to 7, leaving Copy, Paste and Cut as plain actions.
        a->setCheckable(++n <= 7);
    }
    tbTools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto *toolsLayout = new QVBoxLayout;
    toolsLayout->addWidget(tbTools);
    v->addLayout(toolsLayout);

    cboFontsMap =
        Combo(page, QStringLiteral("cboFontsMap"), QStringLiteral("Font face for text and auto numbers."));
    cboFontSizeMap =
        Combo(page, QStringLiteral("cboFontSizeMap"), QStringLiteral("Font size for text and auto numbers."));
    imgcboColors[2] = new SwatchCombo(page);
    imgcboColors[2]->setToolTip(QStringLiteral("Font color for text and auto numbers."));
    cboDrawLineWidth =
        Combo(page, QStringLiteral("cboDrawLineWidth"), QStringLiteral("Line width for lines and shapes."));
    imgcboColors[1] = new SwatchCombo(page);
    imgcboColors[1]->setToolTip(QStringLiteral("Line color for lines and shapes."));
    auto *g = new QGridLayout;
    g->addWidget(Caption(QStringLiteral("Font:"), cboFontsMap), 0, 0);
    g->addWidget(cboFontsMap, 0, 1);
    g->addWidget(Caption(QStringLiteral("Font Size:"), cboFontSizeMap), 1, 0);
    g->addWidget(cboFontSizeMap, 1, 1);
    g->addWidget(Caption(QStringLiteral("Font Color:"), imgcboColors[2]), 2, 0);
    g->addWidget(imgcboColors[2], 2, 1);
    g->addWidget(Caption(QStringLiteral("Line Width:"), cboDrawLineWidth), 3, 0);
    g->addWidget(cboDrawLineWidth, 3, 1);
    g->addWidget(Caption(QStringLiteral("Line Color:"), imgcboColors[1]), 4, 0);
    g->addWidget(imgcboColors[1], 4, 1);
    v->addLayout(g);
    optTransparency[0] = new QRadioButton(QStringLiteral("Transparent"), page);
    optTransparency[0]->setToolTip(QStringLiteral("Transparent background for text and shapes."));
    optTransparency[0]->setChecked(true);
    optTransparency[1] = new QRadioButton(QStringLiteral("Opaque"), page);
    optTransparency[1]->setToolTip(QStringLiteral("Opaque background for text and shapes."));
    for (int i = 0; i < 2; ++i) {
        optTransparency[size_t(i)]->setObjectName(QStringLiteral("optTransparency%1").arg(i));
        v->addWidget(optTransparency[size_t(i)]);
    }
    cmdClearAutoNumbers = new QPushButton(QStringLiteral("&Clear Auto Numbers"), page);
    cmdClearAutoNumbers->setObjectName(QStringLiteral("cmdClearAutoNumbers"));
    cmdClearAutoNumbers->setToolTip(QStringLiteral("Clears auto numbers and resets count to 1."));
    v->addWidget(cmdClearAutoNumbers);
    v->addStretch(1);
    for (int i = 1; i <= 2; ++i)
        imgcboColors[size_t(i)]->setObjectName(QStringLiteral("imgcboColors%1").arg(i));

    // The drawing tools come with their own module.
    for (QWidget *w : std::initializer_list<QWidget *>{tbTools, cboFontsMap, cboFontSizeMap, imgcboColors[2],
                                                       cboDrawLineWidth, imgcboColors[1], optTransparency[0],
                                                       optTransparency[1], cmdClearAutoNumbers})
        w->setEnabled(false);
    return page;
}

QWidget *frmMap::buildSymbolsTab()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    tbSymbols = new QToolBar(page);
    tbSymbols->setObjectName(QStringLiteral("tbSymbols"));
    tbSymbols->setToolTip(QStringLiteral("Quick symbols."));
    // Fifteen checkable quick symbols, the count ReleaseDrawingTools unchecks.
    for (int i = 1; i <= 15; ++i) {
        QAction *a = tbSymbols->addAction(QString::number(i));
        a->setObjectName(QStringLiteral("Symbol%1").arg(i));
        a->setCheckable(true);
        a->setToolTip(QStringLiteral("Quick symbols."));
    }
    v->addWidget(new QLabel(QStringLiteral("Quick Symbols:")));
    v->addWidget(tbSymbols);
    fgSymbols = new QTableWidget(6, 6, page);
    fgSymbols->setObjectName(QStringLiteral("fgSymbols"));
    fgSymbols->setToolTip(
        QStringLiteral("Select symbol type font such as Wingdings to create additional symbols."));
    fgSymbols->horizontalHeader()->hide();
    fgSymbols->verticalHeader()->hide();
    v->addWidget(new QLabel(QStringLiteral("Font Symbols:")));
    v->addWidget(fgSymbols, 1);
    cboSymbols = Combo(page, QStringLiteral("cboSymbols"), QStringLiteral("Font face for font symbols."));
    cboSymbolsSize =
        Combo(page, QStringLiteral("cboSymbolsSize"), QStringLiteral("Font size for font symbols."));
    imgcboColors[3] = new SwatchCombo(page);
    imgcboColors[3]->setObjectName(QStringLiteral("imgcboColors3"));
    imgcboColors[3]->setToolTip(QStringLiteral("Font color for font symbols."));
    auto *g = new QGridLayout;
    g->addWidget(Caption(QStringLiteral("Font:"), cboSymbols), 0, 0);
    g->addWidget(cboSymbols, 0, 1);
    g->addWidget(Caption(QStringLiteral("Font Size:"), cboSymbolsSize), 1, 0);
    g->addWidget(cboSymbolsSize, 1, 1);
    g->addWidget(Caption(QStringLiteral("Font Color:"), imgcboColors[3]), 2, 0);
    g->addWidget(imgcboColors[3], 2, 1);
    v->addLayout(g);
    for (QWidget *w :
         std::initializer_list<QWidget *>{tbSymbols, fgSymbols, cboSymbols, cboSymbolsSize, imgcboColors[3]})
        w->setEnabled(false);
    return page;
}

QWidget *frmMap::buildPlaceNamesTab()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    cmdAddPlaceNames = new QPushButton(QStringLiteral("&Place Names List Editor..."), page);
    cmdAddPlaceNames->setObjectName(QStringLiteral("cmdAddPlaceNames"));
    cmdAddPlaceNames->setToolTip(QStringLiteral("Show Place Names List Editor"));
    cmdNamesFromMap = new QPushButton(QStringLiteral("&Add Names from Map"), page);
    cmdNamesFromMap->setObjectName(QStringLiteral("cmdNamesFromMap"));
    cmdNamesFromMap->setToolTip(QStringLiteral("Transfers names on map to place names list."));
    cboFontsList = Combo(page, QStringLiteral("cboFontsList"), QStringLiteral("Font face for place names."));
    cboFontSizeList =
        Combo(page, QStringLiteral("cboFontSizeList"), QStringLiteral("Font size for place names."));
    v->addWidget(cmdAddPlaceNames);
    v->addWidget(cmdNamesFromMap);
    auto *g = new QGridLayout;
    g->addWidget(Caption(QStringLiteral("Font:"), cboFontsList), 0, 0);
    g->addWidget(cboFontsList, 0, 1);
    g->addWidget(Caption(QStringLiteral("Font Size:"), cboFontSizeList), 1, 0);
    g->addWidget(cboFontSizeList, 1, 1);
    v->addLayout(g);
    v->addStretch(1);
    for (QWidget *w :
         std::initializer_list<QWidget *>{cmdAddPlaceNames, cmdNamesFromMap, cboFontsList, cboFontSizeList})
        w->setEnabled(false);
    return page;
}

QWidget *frmMap::buildWorksheetTab()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    chkPreviewWorksheet = new QPushButton(QStringLiteral("Worksheet &View"), page);
    chkPreviewWorksheet->setObjectName(QStringLiteral("chkPreviewWorksheet"));
    chkPreviewWorksheet->setCheckable(true);
    chkPreviewWorksheet->setToolTip(QStringLiteral("Previews worksheet with settings above."));

    auto *names = new QGroupBox(QStringLiteral("Place Names List"), page);
    auto *nv = new QVBoxLayout(names);
    chkIncludePlcNmsList = new QCheckBox(QStringLiteral("&Include Place Names List"), names);
    chkIncludePlcNmsList->setObjectName(QStringLiteral("chkIncludePlcNmsList"));
    chkIncludePlcNmsList->setChecked(true);
    chkIncludePlcNmsList->setToolTip(QStringLiteral("Inlcudes the place names list on the worksheet."));
    nv->addWidget(chkIncludePlcNmsList);
    const struct {
        const char *text;
        const char *tip;
    } options[] = {
        {"Show Place Names", "Shows place names on worksheet."},
        {"Show Numbers", "Shows place name numbers on worksheet."},
        {"Show Both", "Shows both place names and numbers on worksheet."},
    };
    for (int i = 0; i < 3; ++i) {
        auto *o = new QRadioButton(QString::fromLatin1(options[i].text), names);
        o->setObjectName(QStringLiteral("optPlaceNamesList%1").arg(i));
        o->setToolTip(QString::fromLatin1(options[i].tip));
        optPlaceNamesList[size_t(i)] = o;
        nv->addWidget(o);
    }
    // "Show Both" is the option selected on a new window.
    optPlaceNamesList[2]->setChecked(true);

    auto *labels = new QGroupBox(QStringLiteral("Map Labels"), page);
    auto *lv = new QVBoxLayout(labels);
    const struct {
        const char *text;
        const char *tip;
    } checks[] = {
        {"Show Map Text Labels", "Shows map text labels on worksheet."},
        {"Show Map Auto Numbers", "Shows map auto numbers on worksheet."},
    };
    for (int i = 0; i < 2; ++i) {
        auto *c = new QCheckBox(QString::fromLatin1(checks[i].text), labels);
        c->setObjectName(QStringLiteral("chkMapLabels%1").arg(i));
        c->setToolTip(QString::fromLatin1(checks[i].tip));
        c->setChecked(true);
        chkMapLabels[size_t(i)] = c;
        lv->addWidget(c);
    }
    v->addWidget(names);
    v->addWidget(labels);
    v->addWidget(chkPreviewWorksheet);
    v->addStretch(1);
    // The views come with their own module.
    for (QWidget *w : std::initializer_list<QWidget *>{chkPreviewWorksheet, names, labels})
        w->setEnabled(false);
    return page;
}

// ---------------------------------------------------------------- load and set-up

void frmMap::Load()
{
    // gblnOpeningWorksheet chooses between building a new worksheet and restoring a saved one.
    BeginWorksheetLoad(mWs); // steps 1 to 3
    if (!gblnOpeningWorksheet())
        SetupNewWorksheet();
    else
        SetupSavedWorksheet();
}

void frmMap::SetupNewWorksheet()
{
    ErrorScope es(kModule, QStringLiteral("SetupNewWorksheet"));
    WorksheetSetupSteps &steps = SetupSteps();
    // Orientation is set before SetupForm and SetupWorksheet, which lay out the page for it.
    es.step(1, [&] { mWs.mbytOrientation = kPortrait; });
    es.step(2, [&] { SetupForm(mWs); });
    es.step(3, [&] { SetupControlPanel(); });
    es.step(4, [&] { LoadWordListControls(); });
    es.step(5, [&] { SetupWorksheet(mWs); });
    // The first number label is lined up with the footer line that SetupWorksheet placed, before
    // AdjustLayout runs.
    es.step(6, [&] { mWs.lblNumber(1).top = mWs.linFooter.y1; });
    es.step(7, [&] { AdjustLayout(mWs); });
    es.step(8, [&] {
        if (steps.SetWordListFont)
            steps.SetWordListFont(mWs);
    });
    es.step(9, [&] {
        if (steps.FillSymbolGrid)
            steps.FillSymbolGrid(mWs);
    });
    // The page's size hint changed during set-up, so the fixed size is taken again.
    picWorksheet->setFixedSize(picWorksheet->sizeHint());
}

void frmMap::SetupSavedWorksheet()
{
    ErrorScope es(kModule, QStringLiteral("SetupSavedWorksheet"));
    WorksheetSetupSteps &steps = SetupSteps();
    es.step(2, [&] { SetupForm(mWs); });
    es.step(2, [&] { SetupControlPanel(); });
    es.step(2, [&] { LoadWordListControls(); });
    es.step(2, [&] { SetupWorksheet(mWs); });
    es.step(3, [&] {
        // The saved record is applied after the controls are filled and before LoadSavedMap, which
        // restores the map from the worksheet's saved sizes and offsets.
        if (steps.ApplyWorksheetRecord)
            steps.ApplyWorksheetRecord(mWs);
    });
    es.step(4, [&] {
        if (steps.SetupPictureForSavedWorksheet)
            steps.SetupPictureForSavedWorksheet(mWs);
    });
    es.step(5, [&] { LoadSavedMap(); });
    es.step(6, [&] {
        if (steps.FillSymbolGrid)
            steps.FillSymbolGrid(mWs);
    });
    es.step(7, [&] {
        if (steps.AnswerKeyView)
            steps.AnswerKeyView(mWs);
    });
}

void frmMap::SetupControlPanel()
{
    ErrorScope es(kModule, QStringLiteral("SetupControlPanel"));
    es.step(1, [&] {
        // The three font combos share the font list and the same preselected font; the word list
        // font is reset to the default name at 6.75.
        for (QComboBox *c : {cboFontsMap, cboFontsList, cboSymbols})
            ShowFontList(c);
        mWs.mstrWordListFont = DefaultFontName();
        mWs.msngWordListFontSize = 6.75f;
    });
    es.step(2, [&] {
        FillMapFontSizes(cboFontSizeMap);
        // Each size combo opens on its default; if the text is not in the list findText gives -1
        // and nothing is selected.
        cboFontSizeMap->setCurrentIndex(cboFontSizeMap->findText(QStringLiteral("12")));
        FillMapFontSizes(cboSymbolsSize);
        cboSymbolsSize->setCurrentIndex(cboSymbolsSize->findText(QStringLiteral("12")));
        FillListFontSizes(cboFontSizeList);
        cboFontSizeList->setCurrentIndex(cboFontSizeList->findText(QStringLiteral("14")));
    });
    es.step(3, [&] {
        FillWidths(cboLineWidth);
        FillWidths(cboDrawLineWidth);
    });
    // The worksheet's zoom factor starts at 1, matching the "100%" lblZoom starts with.
    es.step(4, [&] { mWs.msngZoom = 1.0f; });
    es.step(5, [&] {
        for (SwatchCombo *c : imgcboColors)
            c->fillColors();
    });
    es.step(6, [&] { imgcboLineStyle->fillLineStyles(); });
}

void frmMap::LoadWordListControls()
{
    mWs.LoadWordListControls();
}

// ---------------------------------------------------------------- the map

int frmMap::FindLayer(const QString &name)
{
    // A hit returns a value above 0 and leaves that layer as the current object, which the setObj
    // calls, Current() and setGroupSelect that follow act upon; 0 means the picture has no layer
    // with that tag.
    mWs.mdMap.setCurrent(kSearchStart);
    return mWs.mdMap.FindObjectTags(name, QStringLiteral("Layer"), canvas::Canvas::kFindLayers);
}

void frmMap::pageChanged()
{
    // Takes the zoom text the page routines stored, then refits the page to its new size hint.
    lblZoom->setText(mWs.lblZoom);
    picWorksheet->setFixedSize(picWorksheet->sizeHint());
    picWorksheet->update();
    // The window takes its new size now, not at the next layout pass, so
    // that the sub-window shrinks with it (portrait to landscape).
    if (QLayout *l = layout())
        l->activate();
    if (QMdiSubWindow *sub = subWindow())
        sub->adjustSize();
}

void frmMap::mapChanged()
{
    // Either view may not exist yet when the canvas listener, registered before both are built,
    // reports a change.
    if (picWorksheet)
        picWorksheet->update();
    if (mapView)
        mapView->update();
}

// Applies a change to parts first to MemberCount(1) of the current layer, counting from 1, with
// redraw off until the last part is done; e.g. three parts and first = 2 touch parts 2 and 3, and
// fewer parts than first touch none.
template <typename F> void frmMap::forEachPart(int first, F &&apply)
{
    canvas::Canvas &md = mWs.mdMap;
    md.setGroupSelect(true);
    const int count = md.MemberCount(1);
    md.setRedraw(false);
    for (int i = first; i <= count; ++i) {
        md.setMemberIndex(i);
        apply(md);
    }
    md.setRedraw(true);
}

void frmMap::LoadPicture(const QString &path)
{
    mWs.mdMap.LoadPicture(path);
}

void frmMap::LoadMap()
{
    ErrorScope es(kModule, QStringLiteral("LoadMap"));
    canvas::Canvas &md = mWs.mdMap;
    es.step(1, [&] { WorkspaceDimensions(mWs); });
    es.step(2, [&] {
        // The canvas starts 60 units larger than the largest frame so the fit below works with
        // room on every side.
        md.setHeight(mWs.mlngMaxFrameHeight + 60);
        md.setWidth(mWs.mlngMaxFrameWidth + 60);
    });
    es.step(3, [&] {
        // Fit mode 2 fits the picture once and mode 0 then keeps those sizes, so the fitted size
        // stays put when the canvas is resized next.
        md.setPicFit(2);
        md.setPicFit(0);
    });
    es.step(4, [&] {
        // The fitted picture size, rounded, is kept as the worksheet's base size.
        mWs.mlngBaseXSize = qint32(std::lround(md.PicXSize()));
        mWs.mlngBaseYSize = qint32(std::lround(md.PicYSize()));
    });
    es.step(5, [&] {
        // The canvas is made 30 smaller than the picture and the picture shifted by 15, so 15
        // units are cut off each side; a 4000-wide picture gives a 3970-wide canvas at offset 15.
        md.setHeight(md.PicYSize() - 30);
        md.setPicYOfs(15);
        md.setWidth(md.PicXSize() - 30);
        md.setPicXOfs(15);
    });
    es.step(6, [&] {
        mWs.imgPicSize.left = md.Left();
        mWs.imgPicSize.top = md.Top();
        // Adding the 30 back records the full picture size at the canvas's place.
        mWs.imgPicSize.width = md.Width() + 30;
        mWs.imgPicSize.height = md.Height() + 30;
    });
    // Handles are taken only after the picture is loaded and sized, since they come from tag
    // searches in it.
    es.step(7, [&] { GetHandles(); });
    es.step(8, [&] {
        // The list is filled first because ShowCheckedFeatures reads its check marks.
        FillFeatureList();
        ShowCheckedFeatures();
    });
    es.step(9, [&] {
        // Leaves the frame layer group-selected after the searches above moved the current object.
        if (FindLayer(kLayerFrame) > 0)
            mWs.mdMap.setGroupSelect(true);
    });
    mapChanged();
}

void frmMap::ShowCheckedFeatures()
{
    // A new map shows exactly the features its list has checked, whatever
    // the map file says, so that a mark never contradicts the page.
    canvas::Canvas &md = mWs.mdMap;
    for (int i = 0; i < lstMapLayers->count(); ++i) {
        QListWidgetItem *item = lstMapLayers->item(i);
        // An entry whose layer cannot be found is skipped and its layer left unchanged.
        if (FindLayer(item->text()) == 0)
            continue;
        const bool shown = item->checkState() == Qt::Checked;
        md.setObjVisible(shown);
        md.setObjStatus(shown ? kStatusShown : kStatusHidden);
    }
}

void frmMap::LoadSavedMap()
{
    ErrorScope es(kModule, QStringLiteral("LoadSavedMap"));
    canvas::Canvas &md = mWs.mdMap;
    es.step(1, [&] {
        // Fitting again gives the base size of this picture; the saved sizes and offsets then
        // replace the fitted ones.
        md.setPicFit(2);
        md.setPicFit(0);
    });
    es.step(2, [&] {
        mWs.mlngBaseXSize = qint32(std::lround(md.PicXSize()));
        mWs.mlngBaseYSize = qint32(std::lround(md.PicYSize()));
    });
    es.step(3, [&] {
        md.setPicXSize(mWs.mlngXSize);
        md.setPicYSize(mWs.mlngYSize);
        md.setPicXOfs(mWs.mlngXOffset);
        md.setPicYOfs(mWs.mlngYOffset);
    });
    es.step(4, [&] { GetHandles(); });
    es.step(5, [&] {
        if (FindLayer(kLayerFrame) > 0)
            mWs.mdMap.setGroupSelect(true);
    });
    mapChanged();
}

void frmMap::GetHandles()
{
    ErrorScope es(kModule, QStringLiteral("GetHandles"));
    // Same order as MapLayerNames, so handle i belongs to layer name i; the loop bound comes from
    // that list.
    qint32 *handles[] = {&mWs.mlngHndlBackground,    &mWs.mlngHndlCoastlines, &mWs.mlngHndlRivers,
                         &mWs.mlngHndlInternational, &mWs.mlngHndlNational,   &mWs.mlngHndlLatLong,
                         &mWs.mlngHndlFrame};
    for (int i = 0; i < MapLayerNames().size(); ++i) {
        es.step([&] {
            // A layer the map lacks keeps no handle, so that no other object
            // (such as the one numbered 5) is mistaken for it.
            *handles[i] = FindLayer(MapLayerNames()[i]) > 0 ? mWs.mdMap.Current() : canvas::kNoHandle;
        });
    }
    es.step([&] {
        // The last search leaves some object current; it is group-selected only if the picture
        // contains it.
        if (mWs.mdMap.picture().contains(mWs.mdMap.Current()))
            mWs.mdMap.setGroupSelect(true);
    });
}

void frmMap::FillFeatureList()
{
    ErrorScope es(kModule, QStringLiteral("ProcedureName"));
    QStringList found;
    es.step(1, [&] {
        // Lists only features the picture has, in FeatureLayerNames order, so list row i matches
        // found[i] and checks[i].
        for (const QString &name : FeatureLayerNames()) {
            if (FindLayer(name) != 0)
                found << name;
        }
    });
    es.step(2, [&] {
        // The handlers are quiet while the window loads; the blocker keeps
        // them quiet when the list is refilled later as well.
        const QSignalBlocker block(lstMapLayers);
        lstMapLayers->clear();
        const QVector<bool> checks = FeatureChecks(found);
        for (int i = 0; i < found.size(); ++i) {
            auto *item = new QListWidgetItem(found[i], lstMapLayers);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(checks[i] ? Qt::Checked : Qt::Unchecked);
            // The stored state starts equal to the check mark, so the first real toggle is the
            // first change lstMapLayers_ItemCheck acts on.
            item->setData(kCheckedRole, checks[i]);
        }
    });
}

void frmMap::lstMapLayers_ItemCheck(QListWidgetItem *item)
{
    if (!item)
        return;
    const bool checked = item->checkState() == Qt::Checked;
    // E.g. the text of an entry changing: its mark equals the stored state, so nothing happens.
    if (item->data(kCheckedRole).toBool() == checked)
        return; // another change of the entry, not its check mark
    // The stored state is updated before the loading and suppression checks, so it stays in step
    // even for toggles that are not applied.
    item->setData(kCheckedRole, checked);
    if (gblnFormLoading() || gblnSuppressEvents())
        return;
    ErrorScope es(kModule, QStringLiteral("lstMapLayers_ItemCheck"));
    mWs.mdMap.setDrawTool(0);
    FeatureBracket bracket(*this, item->text());
    // A check change always ends with the frame layer shown again.
    bracket.showFrameOnClose();
    // With no such layer the bracket's destructor still reselects the frame and re-enables the
    // window.
    if (!bracket.found())
        return;
    es.step([&] {
        mWs.mdMap.setObjVisible(checked);
        mWs.mdMap.setObjStatus(checked ? kStatusShown : kStatusHidden);
    });
}

void frmMap::lstMapLayers_Click()
{
    if (gblnFormLoading() || gblnSuppressEvents())
        return;
    QListWidgetItem *item = lstMapLayers->currentItem();
    if (!item)
        return;
    ErrorScope es(kModule, QStringLiteral("lstMapLayers_Click"));
    canvas::ColorRef color = 0;
    double width = 0;
    int style = 0;
    bool found = false;
    es.step(1, [&] {
        mWs.mdMap.setDrawTool(0);
        found = FindLayer(item->text()) > 0;
        if (found)
            mWs.mdMap.setGroupSelect(true);
    });
    if (found) {
        // Part 2 shows; when it cannot be read, what part 1 gave stays.
        for (int part = 1; part <= 2; ++part) {
            es.step(2, [&] {
                mWs.mdMap.setMemberIndex(part);
                color = mWs.mdMap.ObjLineColor();
                width = mWs.mdMap.ObjLineWidth();
                style = mWs.mdMap.ObjLineStyle();
            });
        }
        // Entry n is pen style n - 1: style 2 shows entry 3, "Dot"; a style of 0 or below shows
        // entry 1, "Solid".
        es.step(3, [&] { imgcboLineStyle->setEntry(style <= 0 ? 1 : style + 1); });
        es.step(4, [&] {
            // A colour no entry shows (entry 0) leaves the combo as it was.
            if (const int e = EntryOfColor(color))
                imgcboColors[0]->setEntry(e);
        });
        es.step(5, [&] {
            // Showing the width does not apply it to the feature again.
            if (const int e = EntryOfWidth(width)) {
                gblnSuppressEvents() = true;
                // Entry e sits at index e - 1, e.g. a width of 0.075 is entry 2 at index 1; the
                // flag makes cboLineWidth_Click return at once.
                cboLineWidth->setCurrentIndex(e - 1);
                gblnSuppressEvents() = false;
            }
        });
    }
    es.step(6, [&] {
        if (FindLayer(kLayerFrame) > 0) {
            mWs.mdMap.setObjStatus(kStatusShown);
            mWs.mdMap.setGroupSelect(true);
        }
        (subWindow() ? static_cast<QWidget *>(subWindow()) : this)->setEnabled(true);
    });
}

void frmMap::cboLineWidth_Click()
{
    if (gblnFormLoading() || gblnSuppressEvents())
        return;
    // Counts the runs that get past the loading and suppression checks.
    ++lineWidthHandlerRuns;
    QListWidgetItem *item = lstMapLayers->currentItem();
    if (!item)
        return;
    ErrorScope es(kModule, QStringLiteral("cboLineWidth_Click"));
    FeatureBracket bracket(*this, item->text());
    if (!bracket.found())
        return;
    // Index i is entry i + 1, whose width is i x 0.075: index 3 gives entry 4 and a width of
    // 0.225.
    const double width = WidthOfEntry(cboLineWidth->currentIndex() + 1);
    es.step([&] { forEachPart(1, [&](canvas::Canvas &md) { md.setObjLineWidth(width); }); });
}

void frmMap::MapLineStyle()
{
    if (gblnFormLoading())
        return;
    QListWidgetItem *item = lstMapLayers->currentItem();
    if (!item)
        return;
    ErrorScope es(kModule, QStringLiteral("MapColors"));
    mWs.mdMap.setDrawTool(0);
    FeatureBracket bracket(*this, item->text());
    if (!bracket.found())
        return;
    // Entry n becomes pen style n - 1, e.g. entry 3 ("Dot") gives style 2.
    const int style = imgcboLineStyle->entry() - 1;
    es.step([&] {
        mWs.mdMap.setGroupSelect(true);
        gblnSuppressEvents() = true;
        // The width combo is moved to entry "1" under suppression, so its handler does not apply
        // that width over the style change.
        cboLineWidth->setCurrentIndex(0); // patterned lines are always the thinnest
        gblnSuppressEvents() = false;
        forEachPart(1, [&](canvas::Canvas &md) {
            md.setObjLineWidth(0);
            md.setObjLineStyle(style);
        });
    });
    // Cleared again outside the step, so the flag is not left raised if the step stops part way.
    gblnSuppressEvents() = false;
}

void frmMap::MapColors()
{
    if (gblnFormLoading())
        return;
    QListWidgetItem *item = lstMapLayers->currentItem();
    if (!item)
        return;
    ErrorScope es(kModule, QStringLiteral("MapColors"));
    mWs.mdMap.setDrawTool(0);
    FeatureBracket bracket(*this, item->text());
    if (!bracket.found())
        return;
    // Entries outside 2..8 map to black, as ColorOfEntry defines.
    const canvas::ColorRef color = ColorOfEntry(imgcboColors[0]->entry());
    // Part 1 of a layer keeps its colour.
    es.step([&] { forEachPart(2, [&](canvas::Canvas &md) { md.setObjLineColor(color); }); });
}

// ---------------------------------------------------------------- tabs and tools

void frmMap::SSTab1_Click(int tab)
{
    ErrorScope es(kModule, QStringLiteral("SSTab1_Click"));
    es.step(1, [&] {
        // Unchecking the preview button and switching to the answer key view run with handlers
        // quiet; the label and the worksheet's stored view text then say "Design and Answer Key
        // View".
        gblnSuppressEvents() = true;
        chkPreviewWorksheet->setChecked(false);
        if (SetupSteps().AnswerKeyView)
            SetupSteps().AnswerKeyView(mWs);
        gblnSuppressEvents() = false;
        lblView->setText(QStringLiteral("Design and Answer Key View"));
        mWs.lblView = lblView->text();
    });
    // Cleared again outside the step, so a step that stops part way does not leave events
    // suppressed.
    gblnSuppressEvents() = false;
    es.step(2, [&] {
        // Every tool mode is dropped on a tab change: the symbol and auto-number flags, the canvas
        // click mode and its drawing tool.
        mWs.mblnPictureSymbolTool = false;
        mWs.mblnFontSymbolTool = false;
        mWs.mblnAutoNumberTool = false;
        mWs.mdMap.setClickMode(0);
        mWs.mdMap.setDrawTool(0);
    });
    es.step(3, [&] { ReleaseDrawingTools(); });
    es.step(4, [&] {
        // Only the page of the chosen tab stays enabled, e.g. tab 1 enables the Layers page and
        // disables the other five.
        for (int i = 0; i < 6; ++i)
            fraTab[size_t(i)]->setEnabled(i == tab);
    });
}

void frmMap::ReleaseDrawingTools()
{
    const QList<QAction *> symbols = tbSymbols->actions();
    // Unchecks at most the 15 quick symbols and the first 7 tools, the actions built as checkable.
    for (int i = 0; i < symbols.size() && i < 15; ++i)
        symbols[i]->setChecked(false);
    const QList<QAction *> tools = tbTools->actions();
    for (int i = 0; i < tools.size() && i < 7; ++i)
        tools[i]->setChecked(false);
}

} // namespace kartavel
