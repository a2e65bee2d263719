/*
 * Builds the "Layers" tab of the map window and keeps its feature list, its three line controls
 * and the map's layer objects in step. FillFeatureList fills the list from the layers the map
 * holds. LoadSavedMap and GetHandles read sizes and layer handles from a loaded map, and
 * syncFeatureChecks copies the layers' visibility back into the marks. Ticking an entry shows or
 * hides its layer, and selecting one makes ShowFeatureLines load that layer's width, colour and
 * style into the controls. A changed control writes back through editFeatureLines and forEachPart,
 * and each item's kCheckedRole data holds the mark last acted on, so the check handler can ignore
 * other changes to the item.
 */
#include "shell/map_window.h"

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
#include "layout/map_frame.h"
#include "layout/page_view.h"
#include "layout/worksheet_setup.h"
#include "settings/app_settings.h"
#include "shell/main_menus.h"
#include "shell/map_window_parts.h"
#include "shell/swatch_combo.h"
#include "util/error_reporting.h"
#include "util/fonts.h"
#include "worksheet/map_layers.h"
#include "worksheet/worksheet.h"
#include "worksheet/worksheet_globals.h"

namespace kartavel {

using namespace mapwindow;

// ---------------------------------------------------------------- "Layers"

QWidget *frmMap::buildLayersTab()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    lstMapLayers = new QListWidget(page);
    lstMapLayers->setObjectName(QStringLiteral("lstMapLayers"));
    lstMapLayers->setToolTip(
        QStringLiteral("Check a map feature to show it; select it to change its lines."));
    v->addWidget(Caption(QStringLiteral("Map F&eatures:"), lstMapLayers));
    v->addWidget(lstMapLayers);

    cboLineWidth =
        Combo(page, QStringLiteral("cboLineWidth"), QStringLiteral("Line width of the selected feature."));
    // imgcboColors[0] is the colour combo whose entries ColorOfEntry and EntryOfColor turn into
    // canvas colours and back.
    imgcboColors[0] = new SwatchCombo(page);
    imgcboColors[0]->setObjectName(QStringLiteral("imgcboColors0"));
    imgcboColors[0]->setToolTip(QStringLiteral("Line color of the selected feature."));
    imgcboLineStyle = new SwatchCombo(page);
    imgcboLineStyle->setObjectName(QStringLiteral("imgcboLineStyle"));
    imgcboLineStyle->setToolTip(QStringLiteral("Line style of the selected feature."));
    auto *g = new QGridLayout;
    g->addWidget(Caption(QStringLiteral("Line W&idth:"), cboLineWidth), 0, 0);
    g->addWidget(cboLineWidth, 0, 1);
    g->addWidget(Caption(QStringLiteral("Line &Color:"), imgcboColors[0]), 1, 0);
    g->addWidget(imgcboColors[0], 1, 1);
    g->addWidget(Caption(QStringLiteral("Line St&yle:"), imgcboLineStyle), 2, 0);
    g->addWidget(imgcboLineStyle, 2, 1);
    v->addLayout(g);
    v->addStretch(1);

    // itemChanged fires for any change of an item's data, including the kCheckedRole write inside
    // the handler itself, so the handler has to tell a real tick from the rest.
    connect(lstMapLayers, &QListWidget::itemChanged, this, &frmMap::lstMapLayers_ItemCheck);
    connect(lstMapLayers, &QListWidget::currentRowChanged, this, [this](int) { lstMapLayers_Click(); });
    // Width follows currentIndexChanged, which also fires when code sets the index, so
    // ShowFeatureLines raises gblnSuppressEvents around its own change; colour and style below
    // follow activated, which only a user's choice emits, so their setEntry calls need no guard.
    connect(cboLineWidth, &QComboBox::currentIndexChanged, this, [this](int) { cboLineWidth_Click(); });
    // frmMap's own eventFilter sees the width combo's events before the combo does.
    cboLineWidth->installEventFilter(this);
    connect(imgcboColors[0], &QComboBox::activated, this, [this](int) { MapColors(); });
    connect(imgcboLineStyle, &QComboBox::activated, this, [this](int) { MapLineStyle(); });
    return page;
}

// Applies apply to members first through MemberCount(1) of the current group, counting from 1 and
// including the last: with three members and first 2, members 2 and 3 change. Group selection is
// turned on before counting, and redraw stays off for the loop so the map repaints once when it is
// set back on; a first past the count changes nothing but still toggles redraw.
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

// Relies on FindLayer leaving the found layer as the canvas's current object, as GetHandles also
// reads it back through Current(); the visibility and status setters then act on that layer.
void frmMap::ShowCheckedFeatures()
{
    // A new map shows exactly the features its list has checked, whatever
    // the map file says, so that a mark never contradicts the page.
    canvas::Canvas &md = mWs.mdMap;
    for (int i = 0; i < lstMapLayers->count(); ++i) {
        QListWidgetItem *item = lstMapLayers->item(i);
        // Entries that FindLayer cannot place (result 0) are left as the map file has them.
        if (FindLayer(item->text()) == 0)
            continue;
        const bool shown = item->checkState() == Qt::Checked;
        md.setObjVisible(shown);
        // The status is kept paired with visibility, kStatusShown with shown and kStatusHidden
        // with hidden, as lstMapLayers_ItemCheck also does.
        md.setObjStatus(shown ? kStatusShown : kStatusHidden);
    }
}

// Steps run in order where a later one reads what an earlier one set: step 2 reads the picture
// size the fit of step 1 leaves, and step 3 falls back to that base size.
void frmMap::LoadSavedMap()
{
    ErrorScope es(kModule, QStringLiteral("LoadSavedMap"));
    canvas::Canvas &md = mWs.mdMap;
    es.step(1, [&] {
        md.setPicFit(2);
        md.setPicFit(0);
    });
    es.step(2, [&] {
        // The base size is rounded to whole units: a picture 1234.6 wide stores 1235.
        mWs.mlngBaseXSize = qint32(std::lround(md.PicXSize()));
        mWs.mlngBaseYSize = qint32(std::lround(md.PicYSize()));
    });
    es.step(3, [&] {
        // A file without a usable zoom shows the map at its own size.
        if (mWs.mlngXSize <= 0 || mWs.mlngYSize <= 0) {
            mWs.mlngXSize = mWs.mlngBaseXSize;
            mWs.mlngYSize = mWs.mlngBaseYSize;
        }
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
    es.step(6, [&] {
        // A restored list selects its first feature too.
        if (lstMapLayers->currentRow() < 0 && lstMapLayers->count() > 0) {
            // Signals are blocked, so setting the row does not run lstMapLayers_Click;
            // ShowFeatureLines is called directly instead, since lstMapLayers_Click returns while
            // gblnFormLoading or gblnSuppressEvents is set.
            const QSignalBlocker block(lstMapLayers);
            lstMapLayers->setCurrentRow(0);
            ShowFeatureLines();
        }
    });
    es.step(7, [&] { findGazetteer(); });
    mapChanged();
}

// For each name in MapLayerNames(), stores in the matching worksheet field the handle of that
// layer, or canvas::kNoHandle. The pointer array must list the fields in the same order as
// MapLayerNames(), and syncFeatureChecks reads them back in that order.
void frmMap::GetHandles()
{
    ErrorScope es(kModule, QStringLiteral("GetHandles"));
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
        // Group selection is left on when the canvas's current object is one the picture holds.
        if (mWs.mdMap.picture().contains(mWs.mdMap.Current()))
            mWs.mdMap.setGroupSelect(true);
    });
}

// Sets each entry's mark and its kCheckedRole copy from the visible flag of the layer behind it,
// so a later itemChanged does not read the copy as a new tick. Signals are blocked, so none of
// this reaches lstMapLayers_ItemCheck. Entries that are not map layer names, or whose stored
// handle the picture does not hold, keep their marks.
void frmMap::syncFeatureChecks()
{
    const canvas::Picture &pic = mWs.mdMap.picture();
    const QSignalBlocker block(lstMapLayers);
    // By the handles GetHandles found: no search through the whole map.
    const qint32 handles[] = {mWs.mlngHndlBackground,    mWs.mlngHndlCoastlines, mWs.mlngHndlRivers,
                              mWs.mlngHndlInternational, mWs.mlngHndlNational,   mWs.mlngHndlLatLong,
                              mWs.mlngHndlFrame};
    for (int i = 0; i < lstMapLayers->count(); ++i) {
        QListWidgetItem *item = lstMapLayers->item(i);
        // The name's index in MapLayerNames() also indexes handles, which lists the fields in
        // GetHandles's order.
        const qsizetype which = MapLayerNames().indexOf(item->text());
        if (which < 0)
            continue;
        const canvas::Object *layer = pic.find(handles[which]);
        if (!layer)
            continue;
        item->setCheckState(layer->visible ? Qt::Checked : Qt::Unchecked);
        item->setData(kCheckedRole, layer->visible);
    }
}

// Rebuilds the list from the feature layers the map holds, in FeatureLayerNames() order. Each mark
// comes from FeatureChecks for those names, which also takes whether the picture is a subdivision
// map.
void frmMap::FillFeatureList()
{
    ErrorScope es(kModule, QStringLiteral("ProcedureName"));
    QStringList found;
    es.step(1, [&] {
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
        // checks is read in step with found, one flag for each name found.
        const QVector<bool> checks = FeatureChecks(found, IsSubdivisionMap(mWs.mdMap.picture()));
        for (int i = 0; i < found.size(); ++i) {
            auto *item = new QListWidgetItem(found[i], lstMapLayers);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(checks[i] ? Qt::Checked : Qt::Unchecked);
            // The mark acted on is stored with the item, so lstMapLayers_ItemCheck can tell a
            // later tick from other item changes.
            item->setData(kCheckedRole, checks[i]);
        }
    });
}

void frmMap::lstMapLayers_ItemCheck(QListWidgetItem *item)
{
    if (!item)
        return;
    const bool checked = item->checkState() == Qt::Checked;
    if (item->data(kCheckedRole).toBool() == checked)
        return; // another change of the entry, not its check mark
    // Storing the mark emits itemChanged again; that call finds role and mark equal and returns at
    // the check above. The mark is stored even while loading, so a tick made then is never acted
    // on later.
    item->setData(kCheckedRole, checked);
    if (gblnFormLoading() || gblnSuppressEvents())
        return;
    // The feature ticked is the one the line settings below now act on.
    if (lstMapLayers->currentItem() != item)
        lstMapLayers->setCurrentItem(item);
    ErrorScope es(kModule, QStringLiteral("lstMapLayers_ItemCheck"));
    const canvas::Canvas::EditScope step(mWs.mdMap, checked ? QStringLiteral("Show %1").arg(item->text())
                                                            : QStringLiteral("Hide %1").arg(item->text()));
    mWs.mdMap.setDrawTool(0);
    FeatureBracket bracket(*this, item->text());
    bracket.showFrameOnClose();
    // When the bracket does not find the feature, the function returns with visibility untouched;
    // step and bracket still go out of scope as it leaves.
    if (!bracket.found())
        return;
    es.step([&] {
        mWs.mdMap.setObjVisible(checked);
        mWs.mdMap.setObjStatus(checked ? kStatusShown : kStatusHidden);
    });
}

// Runs on each change of the current row, including the one lstMapLayers_ItemCheck makes, unless
// the window is loading or events are suppressed.
void frmMap::lstMapLayers_Click()
{
    if (gblnFormLoading() || gblnSuppressEvents())
        return;
    ShowFeatureLines();
}

// Loads the selected feature's width, colour and style into the three line controls by reading
// members 1 and 2 of its layer group; a feature FindLayer does not find leaves the controls as
// they were. Step 6 runs either way: it sets the frame's status to shown, group-selects it, and
// enables the sub-window, or this window when it has none.
void frmMap::ShowFeatureLines()
{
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
        // The second member shows; when it cannot be read, what the first gave stays.
        for (int part = 1; part <= 2; ++part) {
            es.step(2, [&] {
                mWs.mdMap.setMemberIndex(part);
                color = mWs.mdMap.ObjLineColor();
                width = mWs.mdMap.ObjLineWidth();
                style = mWs.mdMap.ObjLineStyle();
            });
        }
        // Entries count from 1 and styles from 0: style 2 shows as entry 3, and style 0 or below
        // as entry 1. MapLineStyle turns entry minus 1 back into the style.
        es.step(3, [&] { imgcboLineStyle->setEntry(style <= 0 ? 1 : style + 1); });
        es.step(4, [&] {
            // An entry of 0 leaves the combo on its last choice.
            if (const int e = EntryOfColor(color))
                imgcboColors[0]->setEntry(e);
        });
        es.step(5, [&] {
            // Showing the width does not apply it to the feature again.
            if (const int e = EntryOfWidth(width)) {
                gblnSuppressEvents() = true;
                // Entry e is index e - 1: width entry 4 selects index 3, and cboLineWidth_Click
                // turns index 3 back into entry 4.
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

// Shared path of the three line handlers. It does nothing while the form loads or when no entry is
// selected; otherwise it opens an edit named undoName on the map, resets the draw tool when
// toolOff is set, and runs edit only if FeatureBracket finds the selected feature.
// gblnSuppressEvents is not checked here, so cboLineWidth_Click checks it itself.
void frmMap::editFeatureLines(const QString &procedure, const QString &undoName, bool toolOff,
                              const std::function<void()> &edit)
{
    if (gblnFormLoading())
        return;
    QListWidgetItem *item = lstMapLayers->currentItem();
    if (!item)
        return;
    ErrorScope es(kModule, procedure);
    const canvas::Canvas::EditScope step(mWs.mdMap, undoName);
    if (toolOff)
        mWs.mdMap.setDrawTool(0);
    FeatureBracket bracket(*this, item->text());
    if (!bracket.found())
        return;
    es.step(edit);
}

void frmMap::cboLineWidth_Click()
{
    if (gblnFormLoading() || gblnSuppressEvents())
        return;
    // Counts each run that gets past the loading and suppression guards, before the feature is
    // looked up.
    ++lineWidthHandlerRuns;
    editFeatureLines(QStringLiteral("cboLineWidth_Click"), QStringLiteral("Line Width"), false, [&] {
        const double width = WidthOfEntry(cboLineWidth->currentIndex() + 1);
        // The width goes to every member, starting with the first.
        forEachPart(1, [&](canvas::Canvas &md) { md.setObjLineWidth(width); });
    });
}

// Both line handlers report under one procedure name, as they always have.
void frmMap::MapLineStyle()
{
    editFeatureLines(QStringLiteral("MapColors"), QStringLiteral("Line Style"), true, [&] {
        // Entry e means style e - 1, the inverse of ShowFeatureLines: entry 1 sets style 0.
        const int style = imgcboLineStyle->entry() - 1;
        // Every part keeps its width: patterned lines draw at any width here.
        mWs.mdMap.setGroupSelect(true);
        forEachPart(1, [&](canvas::Canvas &md) { md.setObjLineStyle(style); });
    });
}

void frmMap::MapColors()
{
    editFeatureLines(QStringLiteral("MapColors"), QStringLiteral("Line Color"), true, [&] {
        // ShowFeatureLines shows the colour read from member 2, the first member this loop
        // changes.
        const canvas::ColorRef color = ColorOfEntry(imgcboColors[0]->entry());
        // The first member of a layer keeps its colour.
        forEachPart(2, [&](canvas::Canvas &md) { md.setObjLineColor(color); });
    });
}

} // namespace kartavel
