/*
 * Creates map worksheet windows in the workspace area and finds them again. Area() and Windows()
 * hold that shared state in function statics: the area is set by SetWorksheetArea, and each frmMap
 * enters itself, keyed by its Worksheet, in its constructor and leaves in its destructor, which is
 * what WindowOf and ActiveMapWindow look up. OpenMapWorksheet runs the order a new worksheet
 * needs: worksheet and window, subwindow, Load, map picture, LoadMap, then showing, closing the
 * window again when the picture fails. frmMap builds its control panel and sets up a new or saved
 * worksheet in numbered ErrorScope steps, with hooks in SetupSteps; FeatureBracket disables the
 * window around a feature change.
 */
#include "shell/map_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QHelpEvent>
#include <QToolTip>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "canvas/canvas_view.h"
#include "help/help_system.h"
#include "layout/map_frame.h"
#include "layout/page_area.h"
#include "layout/page_view.h"
#include "layout/place_names.h"
#include "layout/worksheet_setup.h"
#include "settings/app_settings.h"
#include "shell/main_menus.h"
#include "shell/map_catalogue.h"
#include "shell/map_window_parts.h"
#include "shell/swatch_combo.h"
#include "shell/window_arrangement.h"
#include "util/error_reporting.h"
#include "util/memory.h"
#include "util/message_box.h"
#include "util/fonts.h"
#include "worksheet/map_layers.h"
#include "worksheet/drawing_tools.h"
#include "worksheet/views.h"
#include "worksheet/worksheet.h"
#include "worksheet/worksheet_globals.h"

namespace kartavel {

using namespace mapwindow;

namespace {
// A QPointer becomes null once the area is destroyed, so callers see no area rather than a
// dangling one.
QPointer<QMdiArea> &Area()
{
    static QPointer<QMdiArea> area;
    return area;
}

// Values are QPointers, so a window deleted without reaching its destructor's removal still reads
// as null.
QHash<const Worksheet *, QPointer<frmMap>> &Windows()
{
    static QHash<const Worksheet *, QPointer<frmMap>> windows;
    return windows;
}
} // namespace

WorksheetSetupSteps &SetupSteps()
{
    static WorksheetSetupSteps steps;
    return steps;
}

void SetWorksheetArea(QMdiArea *area)
{
    Area() = area;
    if (!area)
        return;
    // Activating a subwindow makes its worksheet the active one; no subwindow, or one holding some
    // other widget, changes nothing.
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
    return WindowOf(gfrmActiveWorksheet());
}

frmMap *WindowOf(const Worksheet *ws)
{
    if (!ws)
        return nullptr;
    return Windows().value(ws);
}

frmMap *OpenMapWorksheet(const QString &entryText, const QString &mapPath, qint64 mapFileSize)
{
    ErrorScope es(QStringLiteral("frmMapSelection"), QStringLiteral("GetMap"));
    frmMap *window = nullptr;
    // A failure here gives no window at all.
    if (!es.step(3, [&] {
            Worksheet &ws = CreateWorksheet();
            window = new frmMap(ws);
            // For worksheet count 4 and entry "X" the caption is "Map Worksheet 4:  X", with two
            // spaces.
            ws.caption = QStringLiteral("Map Worksheet %1:  %2").arg(gintWorksheetCount()).arg(entryText);
            window->setWindowTitle(ws.caption);
            AddWorksheetWindow(*window);
            window->Load();
        }))
        return nullptr;
    const bool loaded = es.step(6, [&] {
        // An empty path skips the picture; the worksheet opens with an empty map.
        if (!mapPath.isEmpty()) {
            window->LoadPicture(mapPath);
            // The size is clamped into a 32-bit value: 5,000,000,000 becomes 2,147,483,647, and a
            // negative size becomes 0.
            window->ws().mlngMapFileSize = qint32(std::clamp<qint64>(mapFileSize, 0, INT32_MAX));
        }
    });
    if (!loaded) {
        // A map that cannot be read gives no worksheet: its report said why,
        // and an empty page would only look like a map that is missing.
        if (QMdiSubWindow *sub = window->subWindow())
            sub->close();
        else
            window->close();
        return nullptr;
    }
    // The results of these two steps are not checked, so the window is returned either way.
    es.step(7, [&] { window->LoadMap(); });
    es.step(8, [&] { ShowWorksheetWindow(*window); });
    return window;
}

bool IsMapFilePath(const QString &path)
{
    // The suffix match here ignores case, unlike ParseMapFileName's case-sensitive "mw0".
    return path.endsWith(QLatin1String(".mw0"), Qt::CaseInsensitive);
}

frmMap *OpenMapFileWorksheet(const QString &mapPath)
{
    const QFileInfo info(mapPath);
    if (!info.isFile()) {
        ShowMessageBox(QStringLiteral("File (") + mapPath +
                           QStringLiteral(") cannot be located or does not exist."),
                       box::kInformation, kAppTitle);
        return nullptr;
    }
    // The catalogue's name for a library map; any other name as it stands.
    const MapFileName parsed = ParseMapFileName(info.fileName());
    // A library file gets the catalogue's display name; any other file, or one parsing to no map
    // name, gets its name without the last suffix, so "a.b.mw0" gives "a.b".
    const QString entry =
        parsed.valid && !parsed.mapName.isEmpty() ? parsed.displayName : info.completeBaseName();
    return OpenMapWorksheet(entry, info.absoluteFilePath(), info.size());
}

QMdiSubWindow *AddWorksheetWindow(frmMap &window)
{
    QMdiArea *area = WorksheetArea();
    // Without an area the window stays outside any workspace.
    if (!area)
        return nullptr;
    // A window already in a subwindow keeps it, so a second call adds no second frame.
    if (QMdiSubWindow *sub = window.subWindow())
        return sub;
    QMdiSubWindow *sub = area->addSubWindow(
        &window, Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                     Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    // Closing the subwindow deletes it and the frmMap inside it, whose destructor unregisters the
    // worksheet.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(window.ws().caption);
    // frmMap::eventFilter then sees the subwindow's Close, ToolTip and key events.
    sub->installEventFilter(&window);
    // The window menu's own Close takes the keys of "File, Close" too; two
    // actions on one key make Qt run neither, so the File menu keeps them.
    if (QMenu *menu = sub->systemMenu()) {
        const QList<QKeySequence> fileClose = QKeySequence::keyBindings(QKeySequence::Close);
        for (QAction *a : menu->actions()) {
            QList<QKeySequence> keys = a->shortcuts();
            // Only the keys the standard Close binding uses are removed; other shortcuts stay.
            keys.removeIf([&](const QKeySequence &k) { return fileClose.contains(k); });
            if (keys.size() != a->shortcuts().size())
                a->setShortcuts(keys);
        }
    }
    return sub;
}

void ShowWorksheetWindow(frmMap &window)
{
    QApplication::processEvents();
    QMdiSubWindow *sub = window.subWindow();
    QMdiArea *area = sub ? sub->mdiArea() : nullptr;
    if (sub && area) {
        // Cascaded from the last window, or where the page set-up put
        // it; as high as the area allows, the page fitted to it.
        const double k = window.logicalDpiX() / 1440.0;
        const QPoint corner(int(window.ws().window.left * k), int(window.ws().window.top * k));
        PlaceNewWindow(*area, *sub, AppSettings().CascadeWorksheets, corner, [](QMdiSubWindow &s, int h) {
            auto *w = qobject_cast<frmMap *>(s.widget());
            if (!w)
                return s.sizeHint().width();
            // Title bar and borders, as the hints say before the first show.
            const QSize chrome = s.sizeHint() - w->sizeHint();
            return w->widthForHeight(h - chrome.height()) + chrome.width();
        });
        sub->show();
        area->setActiveSubWindow(sub);
    } else {
        // A window outside any area is shown as a plain top-level widget.
        window.show();
    }
    QApplication::processEvents();
}

// ---------------------------------------------------------------- bracket

FeatureBracket::FeatureBracket(frmMap &window, const QString &layer) : mWindow(window)
{
    // The subwindow, when there is one, is disabled so its title bar buttons are blocked too;
    // mFound records whether the layer exists.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QWidget *w = window.subWindow() ? static_cast<QWidget *>(window.subWindow()) : &window;
    w->setEnabled(false);
    mFound = window.FindLayer(layer) > 0;
}

FeatureBracket::~FeatureBracket()
{
    // The closing steps run whatever happened in between.
    ErrorScope es(QStringLiteral("frmMap"), QStringLiteral("FeatureBracket"));
    es.step([&] {
        // The frame layer is shown again only when mShowFrame is set, and is made group-selectable
        // again whenever it exists.
        if (mWindow.FindLayer(kLayerFrame) > 0) {
            if (mShowFrame)
                mWindow.mdMap().setObjStatus(kStatusShown);
            mWindow.mdMap().setGroupSelect(true);
        }
        mWindow.mapChanged();
    });
    // The cursor and the enabled state are restored after the step, so they come back even when
    // the step fails.
    QApplication::restoreOverrideCursor();
    QWidget *w = mWindow.subWindow() ? static_cast<QWidget *>(mWindow.subWindow()) : &mWindow;
    w->setEnabled(true);
}

// ---------------------------------------------------------------- frmMap

frmMap::frmMap(Worksheet &ws, QWidget *parent) : QWidget(parent), mWs(ws)
{
    setObjectName(QStringLiteral("frmMap"));
    setWindowTitle(QStringLiteral("Map Worksheet"));
    // Registers this window for WindowOf before anything else can look it up.
    Windows().insert(&mWs, this);
    // The map view repaints the map itself; the page only redraws around a
    // frame that moved, resized or was shown or hidden.
    mCanvasListener = mWs.mdMap.addListener([this](canvas::CanvasChange c) {
        // Only geometry and visibility changes redraw the page; other canvas changes leave it to
        // the map view.
        if (c == canvas::CanvasChange::Geometry || c == canvas::CanvasChange::Visibility)
            mapChanged();
    });

    buildControlPanel();
    QWidget *column = buildPageColumn();
    connectDrawingTools();
    // The hook is installed once for all windows; it looks up the worksheet's window when called,
    // so it reaches whichever window owns that worksheet.
    if (!SetupSteps().FillSymbolGrid) {
        SetupSteps().FillSymbolGrid = [](Worksheet &ws) {
            if (frmMap *w = WindowOf(&ws))
                w->FillSymbolGrid();
        };
    }

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The control panel keeps its fixed width at the top; the page column takes the rest.
    layout->addWidget(picControlPanel, 0, Qt::AlignTop);
    layout->addWidget(column, 1);
    installKeys();
}

frmMap::~frmMap()
{
    // Removing the listener and clearing the canvas events stops the canvas, which outlives the
    // window, from calling into a deleted window.
    mWs.mdMap.removeListener(mCanvasListener);
    mWs.mdMap.events() = {}; // the handlers belong to this window
    Windows().remove(&mWs);
    // Unload is guarded by the worksheet's unloaded flag, so a window already unloaded by its
    // Close event is not unloaded twice.
    Unload();
}

void frmMap::Unload()
{
    if (mWs.unloaded)
        return;
    // Only the active worksheet goes through UnloadWorksheet; any other is just marked unloaded
    // before being released.
    if (gfrmActiveWorksheet() == &mWs)
        UnloadWorksheet(mWs);
    else
        mWs.unloaded = true;
    ReleaseWorksheet(mWs);
    Q_EMIT unloaded();
    // Once the window and its undo history are gone too.
    QTimer::singleShot(0, qApp, [] { ReturnFreedMemory(); });
}

canvas::Canvas &frmMap::mdMap() const
{
    return mWs.mdMap;
}

QMdiSubWindow *frmMap::subWindow() const
{
    // Null while the window is not inside a workspace subwindow.
    return qobject_cast<QMdiSubWindow *>(parentWidget());
}

bool frmMap::eventFilter(QObject *watched, QEvent *event)
{
    // Window keys are handled first and end the event when used.
    if (handleWindowKey(watched, event))
        return true;
    // Closing the window unloads the worksheet; the next window to become
    // active makes its own worksheet the active one.
    if (watched == subWindow() && event->type() == QEvent::Close) {
        Unload();
        // Returning false lets the close go on, so the subwindow is still closed and deleted.
        return false;
    }
    // A version B names its seed in the caption's tooltip.
    if (watched == subWindow() && event->type() == QEvent::ToolTip && !captionToolTip.isEmpty()) {
        const auto *help = static_cast<QHelpEvent *>(event);
        // The position is in subwindow coordinates, and this widget's top there is where the title
        // bar ends, so a smaller y means the pointer is over the title bar.
        if (help->pos().y() < geometry().top()) { // over the title bar
            QToolTip::showText(help->globalPos(), captionToolTip, subWindow());
            return true;
        }
    }
    // Enter on "Line Width:" applies the width shown.
    if (watched == cboLineWidth && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            cboLineWidth_Click();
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
    QAction *help = Toolbar1->addAction(help::HelpIcon(), QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("Help"));
    help->setData(QStringLiteral("Help"));
    help->setToolTip(QStringLiteral("Displays help for this worksheet."));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    connect(help, &QAction::triggered, this, [] {
        if (MainMenus *m = Menus())
            m->run(ShellCommand::HelpQuickMap);
    });
    // Help is enabled only when the menus exist and carry the quick map help command.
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
    // The pages are built in caption order, and fraTab holds them by tab index, which SSTab1_Click
    // uses to enable only the chosen page.
    QWidget *pages[] = {buildMapTab(),     buildLayersTab(),     buildToolsTab(),
                        buildSymbolsTab(), buildPlaceNamesTab(), buildWorksheetTab()};
    for (int i = 0; i < 6; ++i) {
        fraTab[size_t(i)] = pages[i];
        fraTab[size_t(i)]->setObjectName(QStringLiteral("fraTab%1").arg(i));
        SSTab1->addTab(pages[i], captions[i]);
    }
    // Two short rows of tabs fit the narrow panel better than one long one.
    // On the bar alone: a style sheet on the tab widget would re-polish
    // every control of every tab, which made each new window slower to open.
    SSTab1->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 3px 5px; }"));
    v->addWidget(SSTab1, 1);
    connect(SSTab1, &QTabWidget::currentChanged, this, &frmMap::SSTab1_Click);
    // As narrow as the tabs allow, so the page keeps the room.
    picControlPanel->setFixedWidth(SSTab1->tabBar()->sizeHint().width() + 2 * 4 + 4);
}

// ---------------------------------------------------------------- load and set-up

void frmMap::Load()
{
    BeginWorksheetLoad(mWs); // steps 1 to 3
    // A worksheet being opened from a file takes the saved set-up path; any other takes the new
    // one.
    if (!gblnOpeningWorksheet())
        SetupNewWorksheet();
    else
        SetupSavedWorksheet();
}

void frmMap::SetupNewWorksheet()
{
    ErrorScope es(kModule, QStringLiteral("SetupNewWorksheet"));
    WorksheetSetupSteps &steps = SetupSteps();
    es.step(1, [&] { mWs.mbytOrientation = kPortrait; });
    es.step(2, [&] { SetupForm(mWs); });
    es.step(3, [&] { SetupControlPanel(); });
    es.step(4, [&] { LoadWordListControls(); });
    es.step(5, [&] { SetupWorksheet(mWs); });
    // The first number label starts at the footer line.
    es.step(6, [&] { mWs.lblNumber(1).top = mWs.linFooter.y1; });
    es.step(7, [&] { AdjustLayout(mWs); });
    es.step(8, [&] { SetWordListFont(mWs); });
    es.step(9, [&] {
        if (steps.FillSymbolGrid)
            steps.FillSymbolGrid(mWs);
    });
    // The page is fitted to the area once its set-up is complete.
    pageArea->pageResized();
}

void frmMap::SetupSavedWorksheet()
{
    ErrorScope es(kModule, QStringLiteral("SetupSavedWorksheet"));
    WorksheetSetupSteps &steps = SetupSteps();
    // The first four steps all report as step 2.
    es.step(2, [&] { SetupForm(mWs); });
    es.step(2, [&] { SetupControlPanel(); });
    es.step(2, [&] { LoadWordListControls(); });
    es.step(2, [&] { SetupWorksheet(mWs); });
    es.step(3, [&] {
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
        TakeRestoredOptions();
        AnswerKeyView(mWs);
    });
    // The file keeps no count: the next auto number follows the map's highest.
    es.step(8, [&] { SyncAutoNumber(mWs); });
    // A saved worksheet may be a version B, so its command and view caption are brought up to
    // date.
    updateVersionBCommand();
    viewChanged();
}

void frmMap::SetupControlPanel()
{
    ErrorScope es(kModule, QStringLiteral("SetupControlPanel"));
    es.step(1, [&] {
        for (QComboBox *c : {cboFontsMap, cboFontsList, cboSymbols})
            ShowFontList(c);
        mWs.mstrWordListFont = DefaultFontName();
        mWs.msngWordListFontSize = 6.75f;
    });
    es.step(2, [&] {
        FillMapFontSizes(cboFontSizeMap);
        // findText gives -1 when "12" is not offered, which leaves the box with no selection.
        cboFontSizeMap->setCurrentIndex(cboFontSizeMap->findText(QStringLiteral("12")));
        FillMapFontSizes(cboSymbolsSize);
        cboSymbolsSize->setCurrentIndex(cboSymbolsSize->findText(QStringLiteral("12")));
        FillListFontSizes(cboFontSizeList);
        cboFontSizeList->setCurrentIndex(cboFontSizeList->findText(QStringLiteral("14")));
    });
    es.step(3, [&] {
        FillWidths(cboLineWidth);
        FillWidths(cboDrawLineWidth);
        setLineToolStyle();
    });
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
    // The search is reset first, so each call searches the whole map; callers treat a result above
    // 0 as found.
    mWs.mdMap.setCurrent(kSearchStart);
    return mWs.mdMap.FindObjectTags(name, QStringLiteral("Layer"), canvas::Canvas::kFindLayers);
}

void frmMap::pageChanged()
{
    lblZoom->setText(mWs.lblZoom);
    // A new page size (orientation) is fitted to the area again.
    pageArea->pageResized();
    picWorksheet->update();
}

void frmMap::viewChanged()
{
    lblView->setText(mWs.lblView);
    mapChanged();
}

void frmMap::mapChanged()
{
    // The canvas listener is added before the page column is built, so these can still be null
    // when it fires.
    if (picWorksheet)
        picWorksheet->update();
    if (mapView) {
        // The students' sheet shows what prints: no editing marks.
        mapView->setShowsSelection(!InWorksheetView(mWs));
        mapView->update();
    }
}

void frmMap::LoadPicture(const QString &path)
{
    mWs.mdMap.LoadPicture(path);
    // Kept for LoadMap, which records the file with the worksheet.
    mMapPath = path;
}

void frmMap::LoadMap()
{
    ErrorScope es(kModule, QStringLiteral("LoadMap"));
    canvas::Canvas &md = mWs.mdMap;
    FitLoadedMap(mWs, &es);
    es.step(6, [&] {
        mWs.imgPicSize.left = md.Left();
        mWs.imgPicSize.top = md.Top();
        // The picture area is the map's extent plus 30 in each direction: a 500-wide map gives
        // 530.
        mWs.imgPicSize.width = md.Width() + 30;
        mWs.imgPicSize.height = md.Height() + 30;
    });
    es.step(7, [&] { GetHandles(); });
    es.step(8, [&] {
        FillFeatureList();
        ShowCheckedFeatures();
        // The first feature is selected, so a first line choice acts on it.
        if (lstMapLayers->count() > 0) {
            // Signals are blocked while the first row is selected, and the feature's lines are
            // then shown by a direct call.
            const QSignalBlocker block(lstMapLayers);
            lstMapLayers->setCurrentRow(0);
            ShowFeatureLines();
        }
    });
    es.step(9, [&] {
        if (FindLayer(kLayerFrame) > 0)
            mWs.mdMap.setGroupSelect(true);
    });
    // The map's name goes with the worksheet, so its gazetteer is found again
    // when the saved worksheet is opened.
    es.step(10, [&] {
        // A worksheet opened with no map file records none, but still looks for its gazetteer.
        if (!mMapPath.isEmpty())
            RememberLibraryMap(mWs, mMapPath);
        findGazetteer();
    });
    mapChanged();
}

// ---------------------------------------------------------------- tabs and tools

void frmMap::SSTab1_Click(int tab)
{
    ErrorScope es(kModule, QStringLiteral("SSTab1_Click"));
    es.step(1, [&] {
        // Events are held off while the preview box is unticked, then released again.
        gblnSuppressEvents() = true;
        chkPreviewWorksheet->setChecked(false);
        mWs.chkPreviewWorksheet = false;
        AnswerKeyView(mWs);
        gblnSuppressEvents() = false;
        mWs.lblView = kDesignViewCaption;
        viewChanged();
    });
    // Cleared again here in case the step failed before it could clear the flag itself.
    gblnSuppressEvents() = false;
    es.step(2, [&] {
        mWs.mblnPictureSymbolTool = false;
        mWs.mblnFontSymbolTool = false;
        mWs.mblnAutoNumberTool = false;
        mWs.mdMap.setClickMode(0);
        mWs.mdMap.setDrawTool(0);
    });
    es.step(3, [&] { ReleaseDrawingTools(); });
    es.step(4, [&] {
        // Only the chosen tab's page is enabled; all the others are disabled.
        for (int i = 0; i < 6; ++i)
            fraTab[size_t(i)]->setEnabled(i == tab);
    });
    updateVersionBCommand();
}

void frmMap::ReleaseDrawingTools()
{
    // A released button arms nothing any more.
    if (mapView)
        mapView->finishText();
    mWs.mblnPictureSymbolTool = false;
    mWs.mblnFontSymbolTool = false;
    mWs.mblnAutoNumberTool = false;
    mWs.mdMap.setClickMode(0);
    mWs.mdMap.setDrawTool(0);
    const QList<QAction *> symbols = tbSymbols->actions();
    // Only the first 15 symbol buttons and 7 tool buttons are unchecked.
    for (int i = 0; i < symbols.size() && i < 15; ++i)
        symbols[i]->setChecked(false);
    const QList<QAction *> tools = tbTools->actions();
    for (int i = 0; i < tools.size() && i < 7; ++i)
        tools[i]->setChecked(false);
    if (actFill)
        actFill->setChecked(false);
}

} // namespace kartavel
