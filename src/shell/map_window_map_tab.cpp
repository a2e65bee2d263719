/*
 * Builds the "Map" tab: a zoom scroll bar with its percentage label, four pan buttons, the
 * portrait and landscape choice and three frame buttons, and wires each of them to the worksheet
 * functions that change mWs. Zooms from the bar go to ZoomFrame, and the label then shows the text
 * left in mWs.lblZoom. Orientation and frame changes are followed by pageChanged, and Whole Map
 * runs WholeMapClick from its button or from Ctrl+0. Wherever code sets the bar from mWs.HScroll1,
 * the bar's signals are blocked so the zoom is not applied twice.
 */
#include "shell/map_window.h"

#include <QAction>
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
#include <QSignalBlocker>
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

// ---------------------------------------------------------------- "Map"

QWidget *frmMap::buildMapTab()
{
    auto *page = new QWidget;
    auto *g = new QGridLayout(page);
    HScroll1 = new QScrollBar(Qt::Horizontal, page);
    HScroll1->setObjectName(QStringLiteral("HScroll1"));
    // The zoom is a whole step from 10 to 200, starting at 20, and that step is what ZoomFrame
    // receives.
    HScroll1->setRange(10, 200);
    HScroll1->setValue(20);
    HScroll1->setPageStep(5);
    HScroll1->setSingleStep(1);
    // Reachable by Tab; the arrow keys then move it a step, Page Up and
    // Page Down five.
    HScroll1->setFocusPolicy(Qt::StrongFocus);
    // Right and Up zoom in, as the bar reads (scroll bars invert by default).
    HScroll1->setInvertedControls(false);
    HScroll1->setToolTip(QStringLiteral("Map zoom.  Tip: Ctrl+wheel over the map zooms about the pointer."));
    lblZoom = new QLabel(QStringLiteral("100%"), page);
    lblZoom->setObjectName(QStringLiteral("lblZoom"));
    g->addWidget(Caption(QStringLiteral("Zoom:"), HScroll1), 0, 0);
    g->addWidget(HScroll1, 0, 1);
    g->addWidget(lblZoom, 0, 2);

    auto *panBox = new QWidget(page);
    auto *pan = new QGridLayout(panBox);
    pan->setContentsMargins(0, 0, 0, 0);
    pan->setSpacing(2);
    // Arrow index i names the button cmdPan<i>, fills cmdPan[i] and is passed to PanButton(i), so
    // the order down, up, left, right must agree with PanButton; row and column place each arrow
    // on a three-by-three pad.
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
    // Fixed to its size hint once the buttons are in, so the pad does not stretch with the column.
    panBox->setFixedSize(panBox->sizeHint());
    g->addWidget(panBox, 1, 1, 1, 2, Qt::AlignLeft);

    auto *orientation = new QGroupBox(QStringLiteral("Orientation"), page);
    auto *ov = new QVBoxLayout(orientation);
    optOrientation[0] = new QRadioButton(QStringLiteral("Portrait"), orientation);
    optOrientation[0]->setToolTip(QStringLiteral("Portrait Orientation"));
    // Portrait is checked before the toggled handlers are connected below, so building the tab
    // changes no orientation.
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
    cmdWholeMap = new QPushButton(QStringLiteral("Wh&ole Map"), page);
    cmdWholeMap->setObjectName(QStringLiteral("cmdWholeMap"));
    cmdWholeMap->setToolTip(
        QStringLiteral("Zooms so that the whole map fits the page and centres it (Ctrl+0)."));
    g->addWidget(cmdMaxFrameSize, 3, 0, 1, 3);
    g->addWidget(cmdFitFrame, 4, 0, 1, 3);
    g->addWidget(cmdWholeMap, 5, 0, 1, 3);
    g->setRowStretch(6, 1);

    // The thumb dragged zooms as it goes; the value set on release is kept.
    HScroll1->setTracking(false);
    // A zoom changes only the picture inside the frame: the map view repaints
    // itself, and the page around it stays as it is.
    connect(HScroll1, &QScrollBar::valueChanged, this, [this](int v) {
        // valueChanged arrives on release, arrow keys and page clicks and passes false;
        // sliderMoved below arrives during a drag and passes true.
        ZoomFrame(mWs, v, false);
        lblZoom->setText(mWs.lblZoom);
    });
    connect(HScroll1, &QScrollBar::sliderMoved, this, [this](int v) {
        ZoomFrame(mWs, v, true);
        lblZoom->setText(mWs.lblZoom);
    });
    // One timer is shared by the four buttons, and each press binds it to the button pressed.
    auto *repeat = new QTimer(this);
    for (int i = 0; i < 4; ++i) {
        const auto button = PanButton(i);
        connect(cmdPan[size_t(i)], &QPushButton::pressed, this, [this, repeat, button] {
            mWs.mblnPanReleased = false;
            // Drops the timeout connection of the last press, so a tick pans only in the direction
            // now pressed.
            repeat->disconnect();
            connect(repeat, &QTimer::timeout, this, [this, repeat, button] {
                PanMap(mWs, button, kPanRepeatStep);
                // The first tick comes after kPanRepeatDelayMs; each tick then pans kPanRepeatStep
                // and restarts the timer at kPanRepeatIntervalMs until release stops it.
                repeat->start(kPanRepeatIntervalMs);
            });
            repeat->start(kPanRepeatDelayMs);
        });
        connect(cmdPan[size_t(i)], &QPushButton::released, this, [this, repeat] {
            mWs.mblnPanReleased = true;
            repeat->stop();
        });
        // clicked comes on a release over the button, so a press ends with one kPanClickStep pan
        // as well, after any repeat steps a long hold gave.
        connect(cmdPan[size_t(i)], &QPushButton::clicked, this,
                [this, button] { PanMap(mWs, button, kPanClickStep); });
    }
    for (int i = 0; i < 2; ++i) {
        connect(optOrientation[size_t(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            // toggled fires for the button turned off as well as the one turned on; only the one
            // turned on acts.
            if (!on)
                return;
            // i is the orientation passed on: 0 for Portrait, 1 for Landscape.
            ChangeOrientation(mWs, quint8(i));
            {
                // A turn that had to zoom out shows the new step.
                const QSignalBlocker block(HScroll1);
                HScroll1->setValue(mWs.HScroll1);
            }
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
    connect(cmdWholeMap, &QPushButton::clicked, this, &frmMap::WholeMapClick);
    auto *wholeMapKey = new QAction(this);
    wholeMapKey->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    // Ctrl+0 works while focus is anywhere in this window or its children.
    wholeMapKey->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(wholeMapKey, &QAction::triggered, this, &frmMap::WholeMapClick);
    addAction(wholeMapKey);
    return page;
}

} // namespace kartavel
