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

// ---------------------------------------------------------------- "Symbols"

QWidget *frmMap::buildSymbolsTab()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    tbSymbols = new QToolBar(page);
    tbSymbols->setObjectName(QStringLiteral("tbSymbols"));
    tbSymbols->setToolTip(QStringLiteral("Quick symbols."));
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

} // namespace kartavel
