#pragma once
// The worksheet window: one worksheet document (Worksheet) shown as its page
// beside the control panel that edits it, inside the main window's MDI area.
//
// The document holds the state; the window holds the real widgets of the
// control panel and forwards the user's changes. Control names follow the
// program's naming (lstMapLayers, cboLineWidth, imgcboColors(i), ...).
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "canvas/canvas.h"
#include "shell/add_place_dialog.h"
#include "worksheet/place_marking.h"

namespace kartavel::canvas {
class CanvasView;
}

class QAbstractButton;
class QAction;
class QActionGroup;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMdiArea;
class QMdiSubWindow;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTabWidget;
class QTableWidget;
class QToolBar;
class QToolButton;

namespace kartavel {

class Worksheet;
struct FillChoice;
class SwatchCombo;
class WorksheetPageArea;
class frmMap;

// The steps of a worksheet's set-up that other modules provide; each runs
// when it has been registered, in the order of the set-up.
struct WorksheetSetupSteps {
    std::function<void(Worksheet &)> FillSymbolGrid;
    std::function<void(Worksheet &)> ApplyWorksheetRecord;
    std::function<void(Worksheet &)> SetupPictureForSavedWorksheet;
};
WorksheetSetupSteps &SetupSteps();

// The area worksheet windows open in (the main window's MDI area).
void SetWorksheetArea(QMdiArea *area);
QMdiArea *WorksheetArea();

// The window of the active worksheet, or nullptr.
frmMap *ActiveMapWindow();
// The window showing a document, or nullptr once it has closed.
frmMap *WindowOf(const Worksheet *ws);

// Creates worksheet number n from a catalogue entry: the window, its
// caption "Map Worksheet n:  <text>", the map picture (when `mapPath` is
// not empty) and its layout, then shows it.
frmMap *OpenMapWorksheet(const QString &entryText, const QString &mapPath, qint64 mapFileSize);
// A new worksheet of a map file named outside the catalogue (the command
// line, a second start, the recent list): captioned as the catalogue names
// the map. A missing file is told; a damaged one reported, and no window stays.
frmMap *OpenMapFileWorksheet(const QString &mapPath);
// Whether a path names a map file (".mw0", any letter case) rather than a
// saved worksheet.
bool IsMapFilePath(const QString &path);

// A new worksheet window joins the workspace (before it loads), and is shown
// where new windows go: cascaded or at the page set-up's corner, the active
// one. Without a workspace the window stands alone.
QMdiSubWindow *AddWorksheetWindow(frmMap &window);
void ShowWorksheetWindow(frmMap &window);

// Restores the pointer and re-enables the window however a feature
// operation ends.
class FeatureBracket {
public:
    FeatureBracket(frmMap &window, const QString &layer);
    ~FeatureBracket();
    FeatureBracket(const FeatureBracket &) = delete;
    FeatureBracket &operator=(const FeatureBracket &) = delete;
    // The closing search also shows the frame (ObjStatus 3).
    void showFrameOnClose() { mShowFrame = true; }
    // Whether the feature's layer was found (the operation has something to act on).
    bool found() const { return mFound; }

private:
    frmMap &mWindow;
    bool mShowFrame = false;
    bool mFound = false;
};

class frmMap : public QWidget {
    Q_OBJECT
public:
    explicit frmMap(Worksheet &ws, QWidget *parent = nullptr);
    ~frmMap() override;

    Worksheet &ws() const { return mWs; }
    QMdiSubWindow *subWindow() const;

    // Window load: quiet handlers, the newest worksheet active, a set-up path.
    void Load();
    void SetupNewWorksheet();
    void SetupSavedWorksheet();
    void SetupControlPanel();
    void LoadWordListControls();
    // The window closes: the active worksheet is cleared; its list entry stays.
    void Unload();

    // The canvas holding the map.
    canvas::Canvas &mdMap() const;
    void LoadPicture(const QString &path);
    void LoadMap();
    void LoadSavedMap();
    void GetHandles();
    void FillFeatureList();
    // Shows the listed features that are checked and hides the others.
    void ShowCheckedFeatures();
    void MapColors();
    void MapLineStyle();

    // Control-panel handlers.
    void lstMapLayers_ItemCheck(QListWidgetItem *item);
    void lstMapLayers_Click();
    // Shows the selected feature's line settings (the selection handler's
    // steps, without its quiet test).
    void ShowFeatureLines();
    void cboLineWidth_Click();
    void SSTab1_Click(int tab);
    // " Place Names List"
    void cmdAddPlaceNames_Click();
    void cmdNamesFromMap_Click();
    void cboFontsList_Click();
    void cboFontSizeList_Click();
    // "Word &bank" and its order.
    void chkWordBank_Click();
    // "Worksheet"
    void chkPreviewWorksheet_Click();
    void optPlaceNamesList_Click(int index);
    void chkMapLabels_Click(int index);
    void chkIncludePlcNmsList_Click();
    void chkFillsAreAnswers_Click();
    // The worksheet's view changed: lblView and the page follow it.
    void viewChanged();
    // A saved worksheet's controls were restored quietly: the document takes
    // the list font and the "Worksheet" tab's options from them. The page
    // opens in the design view, so the view toggle is put up.
    void TakeRestoredOptions();

    // Puts every drawing tool button back up and disarms click-to-place tools.
    void ReleaseDrawingTools();

    // "Tools" tab.
    void tbTools_ButtonClick(QAction *button);
    void optTransparency_Click(int index);
    void cboDrawLineWidth_Click();
    void DrawColors();
    void FontColors();
    void cboFontsMap_Click();
    void cmdClearAutoNumbers_Click();
    // "Add &Place...": the place search over the map's gazetteer (enabled
    // when the map has one).
    void cmdAddPlace_Click();
    // "Add &Key": a key of the map's fills (one per map; with one there, it
    // is selected). Enabled on maps with areas to fill.
    void cmdAddKey_Click();
    void refreshAddKey();
    frmAddPlace *addPlaceDialog() const { return mAddPlace; }

    // "Fill" on the "Tools" tab (map_window_fill.cpp): the tool, its chooser
    // and "Colour All". The palette entry chosen, and choosing one (which
    // arms the tool).
    int fillIndex() const { return mFillIndex; }
    void setFillIndex(int index);
    const FillChoice &currentFill() const;
    bool fillArmed() const;
    void cmdFill_Toggled(bool on);
    void cmdColourAll_Click(const QString &kind);
    // Fills (or clears) the area at a point of the map, as a click of the tool does.
    void fillAt(QPointF picturePoint, bool wholeCountry);
    // Shows the fill commands the map's areas allow.
    void showFillCommands();
    QAction *actFill = nullptr;
    QToolButton *cmdFill = nullptr;
    QListWidget *lstFills = nullptr;
    QPushButton *cmdColourAllCountries = nullptr;
    QPushButton *cmdColourAllStates = nullptr;
    QLabel *lblFillStatus = nullptr;
    // The gazetteer file of this worksheet's map, or empty.
    const QString &gazetteerPath() const { return mGazetteerPath; }
    // "Symbols" tab.
    void tbSymbols_ButtonClick(int button);
    void fgSymbols_Click(int row, int column);
    void cboSymbols_Click();
    void cboSymbolsSize_Click();
    void SymbolColors();
    // Fills the font symbols grid in the chosen symbol font (a font that is
    // not installed shows as the default symbol font).
    void FillSymbolGrid();
    // The canvas's events.
    void mdMap_Click(double xTwips, double yTwips);
    void mdMap_ObjectEvent(int kind);
    // `shift`: 1 Shift, 2 Ctrl, 4 Alt. The arrows nudge the selection by one
    // screen pixel at the page's and the map's zoom, ten with Shift.
    void mdMap_KeyDown(int keyCode, int shift = 0);
    void mdMap_LostFocus();
    // The key of the pressed tool button of buttons 1 to 7, or empty.
    QString pressedTool() const;
    QAction *toolButton(const QString &key) const;
    // Undo and redo of the map's changes, with their shortcuts.
    QAction *actUndo = nullptr;
    QAction *actRedo = nullptr;

    // Makes the layer tagged `name` = "Layer" current (Current 5, then the
    // layer search); answers the canvas's count, 0 when the map has none.
    int FindLayer(const QString &name);
    // Repaints the map after a change.
    void mapChanged();
    // The page changed size or layout (zoom caption, orientation, frame).
    void pageChanged();

    // "Wh&ole Map" (Ctrl+0).
    void WholeMapClick();
    // Ctrl+wheel over the map: `steps` of the zoom bar about a page point (twips).
    void MapWheelZoom(int steps, QPointF page);
    // The page zoom list: "Fit Page", "Fit Width", "100 %" ...
    void cboPageZoom_Click(int index);
    // The page was shown at another zoom: the live map follows.
    void pageZoomChanged(double zoom);
    // Width of this window's contents that shows the page whole at a
    // content height of `height` pixels.
    int widthForHeight(int height) const;

    // Puts the Tab order of a control-panel page in its visual order.
    static void OrderTabStops(QWidget *page);
    // The worksheet's own mnemonic for Alt+`key`, if one of its visible
    // controls has it: runs it and answers true.
    bool runMnemonic(int key);

    // --- control panel ---------------------------------------------------
    QWidget *picControlPanel = nullptr;
    QLabel *lblView = nullptr;
    QToolBar *Toolbar1 = nullptr;
    QTabWidget *SSTab1 = nullptr;
    std::array<QWidget *, 6> fraTab{};

    // "Map"
    QScrollBar *HScroll1 = nullptr;
    QLabel *lblZoom = nullptr;
    std::array<QPushButton *, 4> cmdPan{};
    std::array<QRadioButton *, 2> optOrientation{};
    QPushButton *cmdMaxFrameSize = nullptr;
    QPushButton *cmdFitFrame = nullptr;
    QPushButton *cmdWholeMap = nullptr;
    // "Layers"
    QListWidget *lstMapLayers = nullptr;
    QComboBox *cboLineWidth = nullptr;
    SwatchCombo *imgcboLineStyle = nullptr;
    std::array<SwatchCombo *, 4> imgcboColors{};
    // "Tools"
    QToolBar *tbTools = nullptr;
    QComboBox *cboFontsMap = nullptr;
    QComboBox *cboFontSizeMap = nullptr;
    QComboBox *cboDrawLineWidth = nullptr;
    std::array<QRadioButton *, 2> optTransparency{};
    QPushButton *cmdClearAutoNumbers = nullptr;
    QPushButton *cmdAddPlace = nullptr;
    // "Symbols"
    QToolBar *tbSymbols = nullptr;
    QTableWidget *fgSymbols = nullptr;
    QComboBox *cboSymbols = nullptr;
    QComboBox *cboSymbolsSize = nullptr;
    // " Place Names List"
    QPushButton *cmdAddPlaceNames = nullptr;
    QPushButton *cmdNamesFromMap = nullptr;
    QComboBox *cboFontsList = nullptr;
    QComboBox *cboFontSizeList = nullptr;
    QCheckBox *chkWordBank = nullptr;
    QComboBox *cboWordBankOrder = nullptr;
    // "Worksheet"
    QPushButton *chkPreviewWorksheet = nullptr;
    QCheckBox *chkIncludePlcNmsList = nullptr;
    std::array<QRadioButton *, 3> optPlaceNamesList{};
    std::array<QCheckBox *, 2> chkMapLabels{};
    QCheckBox *chkFillsAreAnswers = nullptr;
    QPushButton *cmdAddKey = nullptr;

    // The page, and the live map over its frame (a child of the page).
    QWidget *picWorksheet = nullptr;
    canvas::CanvasView *mapView = nullptr;
    // The scrolling area showing the page at its zoom, and the zoom list.
    WorksheetPageArea *pageArea = nullptr;
    QComboBox *cboPageZoom = nullptr;

    // The tooltip of the window's caption (a version B names its seed), and
    // "Make Version &B" of the "Worksheet" tab.
    QString captionToolTip;
    QPushButton *cmdVersionB = nullptr;
    // Enables "Make Version B" when the map has auto numbers, with a tooltip
    // saying why when it has none.
    void updateVersionBCommand();

    // How often the width handler ran (tests watch that the program's own
    // changes do not run it).
    int lineWidthHandlerRuns = 0;

Q_SIGNALS:
    void unloaded();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildControlPanel();
    QWidget *buildMapTab();
    QWidget *buildLayersTab();
    QWidget *buildToolsTab();
    QWidget *buildFillBox(QWidget *page);
    QWidget *buildSymbolsTab();
    QWidget *buildPlaceNamesTab();
    QWidget *buildWorksheetTab();
    QWidget *buildPageColumn();
    void installKeys();
    // Alt+letter inside this window: its own mnemonics first.
    bool handleWindowKey(QObject *watched, QEvent *event);
    void connectDrawingTools();
    // A number or font symbol `text` centred on (px, py), picture units.
    void placeTextBox(double px, double py, const QString &text);
    // "Paste": the copies at the pointer when it rests on the map, else
    // ten screen pixels on from the original (and from the last paste).
    void pasteHere();
    // Puts the feature list's check marks in step with the layers (after undo).
    void syncFeatureChecks();
    // The font size chosen in a size list, in points.
    static double ChosenSize(const QComboBox *sizes);
    void setTextToolStyle();
    void setLineToolStyle();
    // The symbol grid's characters drawn in `family`: new cells when `fresh`,
    // else the cells there.
    void showSymbolsIn(const QString &family, bool fresh);
    // Applies a setting to every part of the current layer (from part `first`).
    template <typename F> void forEachPart(int first, F &&apply);
    // What the line handlers share: quiet while the window loads, a feature
    // chosen, the error scope, one undo step, the drawing tool off (when
    // asked) and the feature bracket; `edit` runs as the scope's step once the
    // feature's layer is found.
    void editFeatureLines(const QString &procedure, const QString &undoName, bool toolOff,
                          const std::function<void()> &edit);

    // Finds the gazetteer of the worksheet's map and enables "Add &Place...".
    void findGazetteer();

    Worksheet &mWs;
    QString mMapPath;
    QString mGazetteerPath;
    QPointer<frmAddPlace> mAddPlace;
    // The label tool last armed on the "Tools" tab ("Add &Place..." marks with it).
    PlaceMarkKind mArmedMark = PlaceMarkKind::TextLabel;
    int mFillIndex = 0;
    int mCanvasListener = 0;
    QActionGroup *mToolGroup = nullptr;
    QActionGroup *mSymbolGroup = nullptr;
    // What the last copy, cut or paste here put on or took from the
    // clipboard, and how many pastes of it followed; after a cut (or a copy
    // from another worksheet) the first paste lands where the original was.
    QByteArray mPasteSource;
    int mPasteCount = 0;
    bool mPasteInPlaceFirst = false;
    friend class FeatureBracket;
};

} // namespace kartavel
