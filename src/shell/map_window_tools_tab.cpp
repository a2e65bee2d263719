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

// ---------------------------------------------------------------- "Tools"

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

} // namespace kartavel
