/*
 * Tests of the map worksheet window: making worksheets from the catalogue through New and
 * numbering them, the control panel's starting values, feature-list edits applied to the map's
 * layers, the tab change that returns to the design view, the Window menu, zoom, pan and frame
 * sizing, the live map view over the frame, and what opening a corrupt map or closing a worksheet
 * leaves behind. Before each test the fixture resets the program, prepares the world map with a
 * feature set that has no national boundaries, and shows the main window; after each test it
 * closes the program. Tests either go through New and the selection dialog, or open the map
 * directly with openWorld.
 */
#include <gtest/gtest.h>

#include "test_support.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QCheckBox>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <cmath>
#include <functional>

#include "window_fixture.h"
#include "canvas/canvas_view.h"
#include "layout/page_area.h"
#include "layout/page_view.h"
#include "settings/settings_store.h"
#include "shell/main_menus.h"
#include "shell/main_window.h"
#include "shell/map_selection.h"
#include "util/fonts.h"
#include "util/message_box.h"
#include "worksheet/drawing_tools.h"
#include "worksheet/map_layers.h"
#include "shell/map_window.h"
#include "shell/swatch_combo.h"
#include "worksheet/worksheet.h"
#include "worksheet/worksheet_globals.h"

using namespace kartavel;

namespace {
// Both the catalogue key for the world map and the end of each worksheet caption, which reads "Map
// Worksheet N:" then two spaces then this name.
const QString kWorld = QStringLiteral("World - Mercator Projection");

using kartavel::test::BoxRecorder;

// The map of these tests has no national boundaries.
QStringList TestFeatures()
{
    // Same order as the feature list checked in FeatureListOfAMapWithoutNationalBoundaries;
    // because national boundaries are left out, mlngHndlNational stays 0.
    return {kLayerCoastlines, kLayerRivers, kLayerInternational, kLayerLatLong};
}

class WorksheetWindowTest : public test::ProgramWindowFixture {
protected:
    // The order matters: program state is reset before the map file is prepared, and the main
    // window is shown last, so that menus and the workspace exist for the test.
    void SetUp() override
    {
        resetProgram();
        prepareMap(QStringLiteral("WLMEWorld.mw0"), TestFeatures());
        showMainWindow();
    }
    void TearDown() override { closeProgram(); }

    // "&New", then the catalogue: choose `key`, press OK; `inside` runs
    // while the dialog is still up after OK.
    void chooseFromNew(const QString &key, std::function<void(frmMapSelection &)> inside = {})
    {
        // The dialog steps go on a zero-delay timer before New is triggered, so they run from the
        // event loop that turns while the dialog is up; the lambda captures by reference, which
        // holds only because the callers' later checks show it ran before chooseFromNew returned.
        QTimer::singleShot(0, [&] {
            frmMapSelection &dialog = menus->mapSelection();
            // A failing ASSERT in a lambda returns only from the lambda, so the test carries on
            // and fails on its own later checks.
            ASSERT_TRUE(dialog.isVisible());
            ASSERT_TRUE(dialog.selectNode(key));
            dialog.cmdOK->click();
            // Runs after OK while the dialog may still be up; choosing the category "World" rather
            // than a map leaves it open, and `inside` then sees it.
            if (inside)
                inside(dialog);
        });
        menus->mnuNew->trigger();
    }

    frmMap *openWorld()
    {
        // Skips the dialog; the map file size passed here is what the worksheet keeps as
        // mlngMapFileSize.
        frmMap *w = OpenMapWorksheet(kWorld, mapPath, QFileInfo(mapPath).size());
        EXPECT_NE(w, nullptr);
        return w;
    }

    QStringList captions() const
    {
        QStringList out;
        // Creation order keeps the captions in opening order, whichever window is active.
        for (QMdiSubWindow *s : window->workspace()->subWindowList(QMdiArea::CreationOrder))
            out << s->windowTitle();
        return out;
    }

    // Selects the feature row so that its selection handler runs.
    static void selectFeature(frmMap &w, int row)
    {
        // Clearing the row first makes the next call a real change, so the handler runs even for
        // row 0, which is already current after load.
        w.lstMapLayers->setCurrentRow(-1);
        w.lstMapLayers->setCurrentRow(row);
    }

    // Returns the member handles of the named layer; tests index them as part 1, 2, 3.
    static QVector<canvas::Handle> parts(frmMap &w, const QString &layer)
    {
        const canvas::Picture &p = w.mdMap().picture();
        return p.membersOf(p.findLayer(layer));
    }
};
} // namespace

TEST_F(WorksheetWindowTest, NewWorksheetFromTheCatalogueShowsTheMap)
{
    chooseFromNew(kWorld);
    // Note the two spaces after the colon; the number starts at 1.
    ASSERT_EQ(captions(), QStringList{QStringLiteral("Map Worksheet 1:  World - Mercator Projection")});
    EXPECT_FALSE(menus->mapSelection().isVisible());
    frmMap *w = ActiveMapWindow();
    ASSERT_NE(w, nullptr);
    Worksheet &ws = w->ws();
    EXPECT_EQ(gintWorksheetCount(), 1);
    // The worksheet list is indexed from 1.
    EXPECT_EQ(gfrmActiveWorksheet(), gfrmWorksheets()(1));
    EXPECT_FALSE(gblnFormLoading()); // the window became active
    EXPECT_EQ(ws.mlngMapFileSize, QFileInfo(mapPath).size());
    EXPECT_EQ(ws.caption, captions()[0]);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The map is in the frame: the page shows its sea colour there.
    const QImage page = w->picWorksheet->grab().toImage();
    // k turns worksheet units into pixels of the grabbed page, so the map frame's rectangle can be
    // scaled onto the image.
    const double k = page.width() / ws.picWorksheet.width;
    const QRect frame(int(ws.mdMap.Left() * k), int(ws.mdMap.Top() * k), int(ws.mdMap.Width() * k),
                      int(ws.mdMap.Height() * k));
    ASSERT_GT(frame.width(), 100);
    ASSERT_GT(frame.height(), 50);
    // The commonest colour inside the frame (lines cross it here and there).
    QHash<QRgb, int> counts;
    // The 3-pixel inset keeps the frame border out of the count.
    for (int y = frame.top() + 3; y < frame.bottom() - 3; ++y)
        for (int x = frame.left() + 3; x < frame.right() - 3; ++x)
            ++counts[page.pixel(x, y)];
    // Starts from a colour with a count of 0 (value() gives 0 for a missing key), so the first
    // colour that appears replaces it, and after that only a colour seen more often does.
    QRgb sea = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(sea))
            sea = it.key();
    EXPECT_EQ(QColor(sea), QColor(0xC0, 0xE0, 0xF0)) << QColor(sea).name().toStdString();

    // Layer handles found; the missing national boundaries keep none.
    EXPECT_NE(ws.mlngHndlCoastlines, 0);
    EXPECT_NE(ws.mlngHndlFrame, 0);
    EXPECT_EQ(ws.mlngHndlNational, 0);
    // The base width is the picture's width at load, rounded to a whole number.
    EXPECT_EQ(ws.mlngBaseXSize, qint32(std::lround(w->mdMap().PicXSize())));
}

TEST_F(WorksheetWindowTest, ChoosingACategoryLeavesTheDialogOpen)
{
    bool stayedOpen = false;
    // "World" is a category, not a map, so OK does not close the dialog; `inside` records that and
    // then cancels.
    chooseFromNew(QStringLiteral("World"), [&](frmMapSelection &dialog) {
        stayedOpen = dialog.isVisible();
        dialog.cmdCancel->click();
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(captions().isEmpty());
    EXPECT_EQ(gintWorksheetCount(), 0);
    // The dialog is kept for the next time, with its tree.
    EXPECT_NE(menus->mapSelection().node(kWorld), nullptr);
}

TEST_F(WorksheetWindowTest, WorksheetNumbersCountOnAndAreNeverReused)
{
    chooseFromNew(kWorld);
    chooseFromNew(kWorld);
    EXPECT_EQ(captions(), (QStringList{QStringLiteral("Map Worksheet 1:  World - Mercator Projection"),
                                       QStringLiteral("Map Worksheet 2:  World - Mercator Projection")}));
    // Closes worksheet 1; processEvents lets the close finish before the next New.
    window->workspace()->subWindowList(QMdiArea::CreationOrder)[0]->close();
    QApplication::processEvents();
    chooseFromNew(kWorld);
    // Numbers keep counting: the third worksheet is number 3 even though only two were ever open
    // at the same time.
    EXPECT_EQ(captions(), (QStringList{QStringLiteral("Map Worksheet 2:  World - Mercator Projection"),
                                       QStringLiteral("Map Worksheet 3:  World - Mercator Projection")}));
    EXPECT_EQ(gfrmWorksheets().size(), 3); // the closed worksheet keeps its entry
    // Entry 1 stays in the list, marked unloaded, which is how the numbers keep from being reused.
    EXPECT_TRUE(gfrmWorksheets()(1)->unloaded);
}

TEST_F(WorksheetWindowTest, AfterClosingTheFirstTheNextIsNumberTwo)
{
    chooseFromNew(kWorld);
    window->workspace()->subWindowList()[0]->close();
    QApplication::processEvents();
    // With the only worksheet closed, no worksheet is active, and the next one still gets number
    // 2.
    EXPECT_EQ(gfrmActiveWorksheet(), nullptr);
    chooseFromNew(kWorld);
    EXPECT_EQ(captions(), QStringList{QStringLiteral("Map Worksheet 2:  World - Mercator Projection")});
}

TEST_F(WorksheetWindowTest, ControlPanelDefaults)
{
    frmMap *w = openWorld();
    // The leading space in " Place Names List" is part of the tab text and is compared exactly.
    const QStringList tabs{"Map", "Layers", "Tools", "Symbols", " Place Names List", "Worksheet"};
    ASSERT_EQ(w->SSTab1->count(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(w->SSTab1->tabText(i), tabs[i]);
    EXPECT_EQ(w->lblView->text(), QStringLiteral("Design and Answer Key View"));
    EXPECT_EQ(w->Toolbar1->actions().value(0)->toolTip(),
              QStringLiteral("Displays help for this worksheet."));
    EXPECT_EQ(w->cboLineWidth->count(), 20);
    // The first feature is selected at load, so the list shows its width
    // (0.3, entry "5"), not the list's own default "4".
    EXPECT_EQ(w->lstMapLayers->currentRow(), 0);
    // Widths map to entries as the tests show: 0.0 to "1", 0.2 to "4", 0.3 to "5", 0.375 to "6".
    EXPECT_EQ(w->cboLineWidth->currentText(), QStringLiteral("5"));
    EXPECT_EQ(w->cboDrawLineWidth->currentText(), QStringLiteral("4"));
    EXPECT_EQ(w->cboFontSizeMap->currentText(), QStringLiteral("12"));
    EXPECT_EQ(w->cboSymbolsSize->currentText(), QStringLiteral("12"));
    EXPECT_EQ(w->cboFontSizeList->currentText(), QStringLiteral("14"));
    for (QComboBox *c : {w->cboFontsMap, w->cboFontsList})
        EXPECT_EQ(c->currentText(), DefaultFontName());
    // Symbols take the symbol font installed with the program.
    EXPECT_EQ(w->cboSymbols->currentText(), kDefaultSymbolFont);
    EXPECT_EQ(w->ws().mstrWordListFont, DefaultFontName());
    for (SwatchCombo *c : w->imgcboColors) {
        ASSERT_EQ(c->count(), 8);
        // The feature list's colour shows the first feature's (blue lines).
        EXPECT_EQ(c->entry(), c == w->imgcboColors[0] ? 2 : 1);
        EXPECT_EQ(c->key(7), QStringLiteral("Red"));
        EXPECT_TRUE(c->itemText(0).isEmpty()); // swatches only
    }
    EXPECT_EQ(w->imgcboLineStyle->count(), 5);
    // key() takes the 1-based entry, so with 5 styles key(5) is the last one.
    EXPECT_EQ(w->imgcboLineStyle->key(5), QStringLiteral("DashDotDot"));
    EXPECT_EQ(w->ws().wordListEntries(), 100);
    // Every named control of the panel carries a tooltip.
    for (QWidget *c : std::initializer_list<QWidget *>{
             w->lstMapLayers, w->cboLineWidth, w->imgcboLineStyle, w->imgcboColors[0], w->cmdFitFrame,
             w->cmdMaxFrameSize, w->cmdPan[0], w->cboFontsMap, w->cmdClearAutoNumbers, w->fgSymbols,
             w->cmdAddPlaceNames, w->cmdNamesFromMap, w->chkPreviewWorksheet, w->chkIncludePlcNmsList,
             w->optPlaceNamesList[1], w->chkMapLabels[0]})
        EXPECT_FALSE(c->toolTip().isEmpty()) << c->objectName().toStdString();
}

TEST_F(WorksheetWindowTest, FeatureListOfAMapWithoutNationalBoundaries)
{
    frmMap *w = openWorld();
    ASSERT_EQ(w->lstMapLayers->count(), 4);
    const QStringList names{kLayerCoastlines, kLayerRivers, kLayerInternational, kLayerLatLong};
    // Lat/Long starts unchecked; the other three features start checked.
    const bool checked[] = {true, true, true, false};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(w->lstMapLayers->item(i)->text(), names[i]);
        EXPECT_EQ(w->lstMapLayers->item(i)->checkState() == Qt::Checked, checked[i]) << i;
    }
    // The map shows what the list says, and the set-up ran no handler.
    const canvas::Picture &p = w->mdMap().picture();
    for (int i = 0; i < 4; ++i) {
        const canvas::Object &layer = p.at(p.findLayer(names[i]));
        EXPECT_EQ(layer.visible, checked[i]) << i;
        // Status 3 goes with a visible layer and status 2 with a hidden one.
        EXPECT_EQ(layer.status, checked[i] ? 3 : 2) << i;
    }
    // Zero runs shows that filling the controls at load did not trigger the width handler.
    EXPECT_EQ(w->lineWidthHandlerRuns, 0);
}

TEST_F(WorksheetWindowTest, LayerChangesAsTheUserMakesThem)
{
    frmMap *w = openWorld();
    ASSERT_FALSE(gblnFormLoading());
    const canvas::Picture &p = w->mdMap().picture();

    // "Dash" on "Coastlines": every part dashed at the width it had, the
    // width list unchanged, the width handler not run.
    selectFeature(*w, 0);
    const int widthRuns = w->lineWidthHandlerRuns;
    // setEntry takes the 1-based entry, while activated carries the 0-based index the handler
    // reads: entry 2, index 1, gives "Dash", stored as lineStyle 1.
    w->imgcboLineStyle->setEntry(2);
    Q_EMIT w->imgcboLineStyle->activated(1);
    for (canvas::Handle h : parts(*w, kLayerCoastlines)) {
        EXPECT_EQ(p.at(h).lineStyle, 1);
        EXPECT_EQ(p.at(h).lineWidth, 0.3);
    }
    EXPECT_EQ(w->cboLineWidth->currentText(), QStringLiteral("5"));
    EXPECT_EQ(w->lineWidthHandlerRuns, widthRuns);

    // "Red" on "Rivers": part 1 keeps its colour.
    selectFeature(*w, 1);
    w->imgcboColors[0]->setEntry(7);
    // Entry 7, index 6, is "Red"; only rivers[0] gets 0xFF0000, and the other two parts keep 255.
    Q_EMIT w->imgcboColors[0]->activated(6);
    const QVector<canvas::Handle> rivers = parts(*w, kLayerRivers);
    ASSERT_EQ(rivers.size(), 3);
    EXPECT_EQ(p.at(rivers[0]).lineColor, 0xFF0000u);
    EXPECT_EQ(p.at(rivers[1]).lineColor, 255u);
    EXPECT_EQ(p.at(rivers[2]).lineColor, 255u);

    // A new width on "Line Width:" goes to every part.
    w->cboLineWidth->setCurrentIndex(5);
    EXPECT_EQ(w->lineWidthHandlerRuns, widthRuns + 1);
    for (canvas::Handle h : rivers)
        EXPECT_FLOAT_EQ(float(p.at(h).lineWidth), 0.375f);

    // The bracket gave the pointer and the window back; the frame is selected.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(w->subWindow()->isEnabled());
    // After the change the frame layer is the current object.
    EXPECT_EQ(w->mdMap().Current(), p.findLayer(kLayerFrame));
}

TEST_F(WorksheetWindowTest, SelectingAFeatureShowsItsLines)
{
    frmMap *w = openWorld();
    canvas::Picture &p = w->mdMap().pictureForEdit();
    struct Case {
        double width;
        QString shown; // empty: the list is left as it was
    };
    // 0.5 has no entry in the list, so the list keeps "10"; each other width selects its entry.
    const Case cases[] = {{0.375, "6"}, {0.5, ""}, {0.2, "4"}, {0.0, "1"}};
    for (const Case &c : cases) {
        // Signals are blocked so that going back to "10" does not run the width handler and
        // rewrite the widths.
        w->cboLineWidth->blockSignals(true);
        w->cboLineWidth->setCurrentIndex(9); // "10"
        w->cboLineWidth->blockSignals(false);
        for (canvas::Handle h : parts(*w, kLayerRivers))
            p.findForEdit(h)->lineWidth = c.width;
        const int runs = w->lineWidthHandlerRuns;
        selectFeature(*w, 1);
        EXPECT_EQ(w->cboLineWidth->currentText(), c.shown.isEmpty() ? QStringLiteral("10") : c.shown)
            << c.width;
        EXPECT_EQ(w->lineWidthHandlerRuns, runs) << c.width; // shown, not applied again
        for (canvas::Handle h : parts(*w, kLayerRivers))
            EXPECT_EQ(p.at(h).lineWidth, c.width);
    }
    // Colour and style come from part 2.
    const QVector<canvas::Handle> rivers = parts(*w, kLayerRivers);
    // Part 1's colour is set only to show it is ignored; the Green colour (65280) and Dot style
    // (2) shown come from rivers[1].
    p.findForEdit(rivers[0])->lineColor = 65535;
    p.findForEdit(rivers[1])->lineColor = 65280;
    p.findForEdit(rivers[1])->lineStyle = 2;
    selectFeature(*w, 1);
    EXPECT_EQ(w->imgcboColors[0]->key(w->imgcboColors[0]->entry()), QStringLiteral("Green"));
    EXPECT_EQ(w->imgcboLineStyle->key(w->imgcboLineStyle->entry()), QStringLiteral("Dot"));
}

TEST_F(WorksheetWindowTest, AFeatureWithOnePartShowsThatPart)
{
    frmMap *w = openWorld();
    canvas::Picture &p = w->mdMap().pictureForEdit();
    const QVector<canvas::Handle> rivers = parts(*w, kLayerRivers);
    // With parts 2 and 3 removed, the selection handler reports exactly one message box naming
    // lstMapLayers_Click, yet the list still shows the remaining part's width and the window is
    // enabled again.
    p.remove(rivers[1]);
    p.remove(rivers[2]);
    p.findForEdit(rivers[0])->lineWidth = 0.375;
    BoxRecorder boxes;
    selectFeature(*w, 1);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(boxes.boxes[0].text.contains(QStringLiteral("Procedure: lstMapLayers_Click")));
    EXPECT_EQ(w->cboLineWidth->currentText(), QStringLiteral("6"));
    EXPECT_TRUE(w->subWindow()->isEnabled());
}

TEST_F(WorksheetWindowTest, UncheckingHidesAndCheckingShows)
{
    frmMap *w = openWorld();
    const canvas::Picture &p = w->mdMap().picture();
    const canvas::Handle latLong = p.findLayer(kLayerLatLong);
    QListWidgetItem *item = w->lstMapLayers->item(3);
    // Lat/Long starts unchecked, so checking it is a real change: the layer becomes visible with
    // status 3.
    item->setCheckState(Qt::Checked);
    EXPECT_TRUE(p.at(latLong).visible);
    EXPECT_EQ(p.at(latLong).status, 3);
    item->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(p.at(latLong).visible);
    EXPECT_EQ(p.at(latLong).status, 2);
    // Hiding one layer leaves the frame layer's status at 3.
    EXPECT_EQ(p.at(p.findLayer(kLayerFrame)).status, 3);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // While a worksheet loads, the program's own changes do nothing.
    gblnFormLoading() = true;
    item->setCheckState(Qt::Checked);
    EXPECT_FALSE(p.at(latLong).visible);
    gblnFormLoading() = false;
}

TEST_F(WorksheetWindowTest, TabChangeReturnsToTheDesignView)
{
    frmMap *w = openWorld();
    // Sets up the worksheet-view state with a tool, a symbol, a draw tool and auto-numbering all
    // armed, so the tab change has each of them to undo.
    w->chkPreviewWorksheet->setChecked(true);
    w->lblView->setText(QStringLiteral("Worksheet View"));
    w->tbTools->actions()[3]->setChecked(true);
    w->tbSymbols->actions()[14]->setChecked(true);
    w->mdMap().setDrawTool(8);
    w->ws().mblnAutoNumberTool = true;
    // Going to tab 2 clears all of it and enables only that tab's frame.
    w->SSTab1->setCurrentIndex(2);
    EXPECT_FALSE(w->chkPreviewWorksheet->isChecked());
    EXPECT_FALSE(gblnSuppressEvents());
    EXPECT_EQ(w->lblView->text(), QStringLiteral("Design and Answer Key View"));
    EXPECT_FALSE(w->tbTools->actions()[3]->isChecked());
    EXPECT_FALSE(w->tbSymbols->actions()[14]->isChecked());
    EXPECT_EQ(w->mdMap().DrawTool(), 0);
    EXPECT_FALSE(w->ws().mblnAutoNumberTool);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(w->fraTab[size_t(i)]->isEnabled(), i == 2) << i;
}

TEST_F(WorksheetWindowTest, WindowListAndCascade)
{
    openWorld();
    openWorld();
    // Emitting aboutToShow rebuilds the list; its items carry the windowListItem property and read
    // "&N" plus the caption.
    Q_EMIT menus->mnuWindow->aboutToShow();
    QStringList items;
    for (QAction *a : menus->mnuWindow->actions()) {
        if (a->property("windowListItem").toBool())
            items << a->text();
    }
    EXPECT_EQ(items, (QStringList{QStringLiteral("&1 Map Worksheet 1:  World - Mercator Projection"),
                                  QStringLiteral("&2 Map Worksheet 2:  World - Mercator Projection")}));
    menus->mnuCascade->trigger();
    const QList<QMdiSubWindow *> subs = window->workspace()->subWindowList(QMdiArea::CreationOrder);
    EXPECT_NE(subs[0]->pos(), subs[1]->pos());
}

TEST_F(WorksheetWindowTest, MapTabZoomsPansAndFitsTheFrame)
{
    frmMap *w = openWorld();
    canvas::Canvas &md = w->mdMap();
    Worksheet &ws = w->ws();
    const double baseX = ws.mlngBaseXSize;

    // Zoom is the scroll value over 20: 10 gives 50% and a picture width of base times 0.5, and 20
    // gives 100%.
    w->HScroll1->setValue(10);
    EXPECT_EQ(w->lblZoom->text(), QStringLiteral("50%"));
    EXPECT_DOUBLE_EQ(md.PicXSize(), baseX * 0.5);
    EXPECT_FLOAT_EQ(ws.msngZoom, 0.5f);
    w->HScroll1->setValue(20);
    EXPECT_EQ(w->lblZoom->text(), QStringLiteral("100%"));

    const double y = md.PicYOfs(), x = md.PicXOfs();
    // Each pan step moves an offset by 100: down lowers the Y offset, left raises the X offset.
    w->cmdPan[0]->click(); // down
    EXPECT_DOUBLE_EQ(md.PicYOfs(), y - 100);
    w->cmdPan[2]->click(); // left
    EXPECT_DOUBLE_EQ(md.PicXOfs(), x + 100);

    w->cmdMaxFrameSize->click();
    EXPECT_EQ(md.Width(), ws.mlngMaxFrameWidth);
    EXPECT_EQ(md.Height(), ws.mlngMaxFrameHeight);
    w->cmdFitFrame->click();
    EXPECT_LE(md.Height(), ws.mlngMaxFrameHeight);

    const int portraitWidth = w->picWorksheet->width();
    // Landscape widens the page, and the frame stays within 6840 wide.
    w->optOrientation[1]->setChecked(true);
    EXPECT_EQ(ws.mbytOrientation, 1);
    EXPECT_GT(w->picWorksheet->width(), portraitWidth);
    EXPECT_LE(md.Width(), 6840);
}

// The map is a live view lying exactly over the frame (in the page's
// twips-to-pixels scale); it follows the frame, pans with the right button
// from the same offsets the pan buttons use, and the window shows its ink.
TEST_F(WorksheetWindowTest, LiveMapViewCoversAndFollowsTheFrame)
{
    frmMap *w = openWorld();
    ASSERT_NE(w, nullptr);
    // The page must hold exactly one canvas view, and it must be the window's mapView.
    auto *page = qobject_cast<WorksheetPageView *>(w->picWorksheet);
    ASSERT_NE(page, nullptr);
    const QList<canvas::CanvasView *> views = page->findChildren<canvas::CanvasView *>();
    ASSERT_EQ(views.size(), 1);
    canvas::CanvasView *view = views[0];
    EXPECT_EQ(view, w->mapView);
    EXPECT_EQ(view->canvas(), &w->mdMap());
    canvas::Canvas &md = w->mdMap();
    // Rounds the frame's twips times pixelsPerTwip; after each step the view must sit exactly on
    // this rectangle.
    const auto frameRect = [&] {
        const double k = page->pixelsPerTwip();
        return QRect(int(std::lround(md.Left() * k)), int(std::lround(md.Top() * k)),
                     int(std::lround(md.Width() * k)), int(std::lround(md.Height() * k)));
    };
    ASSERT_TRUE(view->isVisible());
    EXPECT_EQ(view->geometry(), frameRect());

    // The window shows map ink inside the frame: the sample map's sea and
    // lines, not an empty white box.
    const auto inkShare = [&] {
        const QImage shot = w->grab().toImage();
        // Maps the view into window coordinates and trims 3 pixels on each side, then counts the
        // share of non-white pixels; over half means the map was drawn.
        const QRect inside = QRect(page->mapTo(w, view->pos()), view->size()).adjusted(3, 3, -3, -3);
        qint64 ink = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                ink += shot.pixelColor(x, y) != QColor(Qt::white);
        return double(ink) / (double(inside.width()) * inside.height());
    };
    EXPECT_GT(inkShare(), 0.5);

    struct Step {
        const char *what;
        std::function<void()> act;
    };
    const std::vector<Step> steps = {
        {"zoom to 50%", [&] { w->HScroll1->setValue(10); }},
        {"maximum frame size", [&] { w->cmdMaxFrameSize->click(); }},
        {"fit frame to map", [&] { w->cmdFitFrame->click(); }},
        {"landscape", [&] { w->optOrientation[1]->setChecked(true); }},
        {"maximum frame size in landscape", [&] { w->cmdMaxFrameSize->click(); }},
        {"portrait", [&] { w->optOrientation[0]->setChecked(true); }},
    };
    for (const Step &s : steps) {
        // Labels any failure in the loop with the step that caused it.
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(view->geometry(), frameRect());
        EXPECT_TRUE(page->rect().contains(view->geometry()));
    }
    const QSize windowSize = w->subWindow()->size();
    w->optOrientation[1]->setChecked(true);
    const QRect landscape = view->geometry();
    EXPECT_GT(landscape.width(), landscape.height());
    // The window keeps its size; the turned page is fitted to it at once.
    EXPECT_EQ(w->subWindow()->size(), windowSize);
    // Turning the page keeps the window size and refits the page at once: its zoom equals the
    // wanted zoom and it fits in the viewport.
    EXPECT_DOUBLE_EQ(page->pageZoom(), w->pageArea->wantedZoom());
    EXPECT_LE(page->width(), w->pageArea->viewport()->width());
    EXPECT_LE(page->height(), w->pageArea->viewport()->height());

    // Right-drag pans: the picture follows the pointer, and the pan buttons
    // carry on from where the drag left the offsets.
    const double x0 = md.PicXOfs(), y0 = md.PicYOfs();
    // twipsPerPixel turns the drag into offsets: moving 12 pixels right and 8 up changes X by
    // -12*tpp and Y by +8*tpp.
    const double tpp = md.twipsPerPixel();
    const QPointF from(view->width() / 2.0, view->height() / 2.0), to = from + QPointF(12, -8);
    QMouseEvent press(QEvent::MouseButtonPress, from, view->mapToGlobal(from), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QMouseEvent move(QEvent::MouseMove, to, view->mapToGlobal(to), Qt::NoButton, Qt::RightButton,
                     Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, to, view->mapToGlobal(to), Qt::RightButton, Qt::NoButton,
                        Qt::NoModifier);
    // The events go straight to the view through sendEvent, so each is handled before the next
    // line runs.
    QApplication::sendEvent(view, &press);
    QApplication::sendEvent(view, &move);
    QApplication::sendEvent(view, &release);
    EXPECT_DOUBLE_EQ(md.PicXOfs(), x0 - 12 * tpp);
    EXPECT_DOUBLE_EQ(md.PicYOfs(), y0 + 8 * tpp);
    // The right pan button then subtracts a further 100 from the X offset the drag left.
    w->cmdPan[3]->click(); // right
    EXPECT_DOUBLE_EQ(md.PicXOfs(), x0 - 12 * tpp - 100);
    // Panning changes only the offsets; the view keeps its landscape geometry and still shows ink.
    EXPECT_EQ(view->geometry(), landscape);
    EXPECT_GT(inkShare(), 0.5);
}

// A map file that cannot be read: its report, and no empty worksheet after it.
TEST_F(WorksheetWindowTest, ACorruptMapOpensNothing)
{
    // "not a map at all" is 16 bytes, the size passed to OpenMapWorksheet below.
    const QString bad = program.filePath(QStringLiteral("maps/WLMEBroken.mw0"));
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a map at all");
    }
    BoxRecorder boxes;
    EXPECT_EQ(OpenMapWorksheet(QStringLiteral("Broken - Mercator Projection"), bad, 16), nullptr);
    QApplication::processEvents();
    // Exactly one message box, and no worksheet window left behind.
    EXPECT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(captions().isEmpty());
    EXPECT_EQ(gfrmActiveWorksheet(), nullptr);
    // The next good map still opens, under the next number.
    frmMap *w = openWorld();
    ASSERT_NE(w, nullptr);
    // The failed open still used number 1, so the good map is number 2.
    EXPECT_TRUE(captions().value(0).startsWith(QLatin1String("Map Worksheet 2:")));
}

// A closed worksheet keeps its list entry and number, not its map.
TEST_F(WorksheetWindowTest, AClosedWorksheetLetsGoOfItsMap)
{
    frmMap *w = openWorld();
    ASSERT_NE(w, nullptr);
    Worksheet *ws = gfrmWorksheets()(1);
    // The map holds objects before the close; afterwards the same entry remains, marked unloaded,
    // with an empty picture and no image, and the count stays 1.
    ASSERT_GT(ws->mdMap.picture().objectCount(), 0);
    w->subWindow()->close();
    QApplication::processEvents();
    ASSERT_EQ(gfrmWorksheets().size(), 1);
    EXPECT_EQ(gfrmWorksheets()(1), ws);
    EXPECT_TRUE(ws->unloaded);
    EXPECT_EQ(ws->mdMap.picture().objectCount(), 0);
    EXPECT_FALSE(ws->imgPicture.picture);
    EXPECT_EQ(gintWorksheetCount(), 1);
}
