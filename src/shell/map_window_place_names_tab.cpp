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

// ---------------------------------------------------------------- " Place Names List"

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

} // namespace kartavel
