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

// ---------------------------------------------------------------- "Worksheet"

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

} // namespace kartavel
