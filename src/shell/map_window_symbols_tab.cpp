/*
 * Builds and drives the Symbols tab of the map window: fifteen quick symbol buttons drawn from SVG
 * pictures, a grid of characters from a symbol font, and boxes for that font's face, size and
 * colour. Choosing a button or a grid cell arms one of two symbol tools on the worksheet's canvas.
 * It writes the symbol's size and content into the worksheet's fields and sets click mode 2.
 * Arming one tool disarms the other. FillSymbolGrid needs the table and combo made by
 * buildSymbolsTab. Every slot connected here returns at once while gblnFormLoading() is set.
 */
#include "shell/map_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFontDatabase>
#include <QIcon>
#include <QPixmap>
#include <QSvgRenderer>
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
#include "worksheet/drawing_tools.h"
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

namespace {
QIcon DrawSymbolIcon(int i)
{
    // QuickSymbolResource takes a zero-based index; an invalid picture leaves the icon a blank
    // transparent square.
    QSvgRenderer svg(QuickSymbolResource(i));
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    if (svg.isValid()) {
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // Kept in proportion, centred in the button.
        QSizeF size = svg.defaultSize();
        // The 22-pixel bound leaves a one-pixel margin; a 40 by 20 picture scales to 22 by 11 and
        // is drawn at (1, 6.5).
        size.scale(22, 22, Qt::KeepAspectRatio);
        svg.render(&p, QRectF(QPointF((24 - size.width()) / 2, (24 - size.height()) / 2), size));
    }
    return QIcon(pm);
}

// Drawn once per run: every new worksheet window shows the same fifteen.
QIcon SymbolIcon(int i)
{
    // Kept to the end of the process: pixmaps must not outlive the
    // application object, as a static's destructor would make them.
    static auto *icons = new QHash<int, QIcon>;
    auto it = icons->find(i);
    if (it == icons->end())
        it = icons->insert(i, DrawSymbolIcon(i));
    return *it;
}
} // namespace

// ---------------------------------------------------------------- "Symbols"

QWidget *frmMap::buildSymbolsTab()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    tbSymbols = new QToolBar(page);
    tbSymbols->setObjectName(QStringLiteral("tbSymbols"));
    tbSymbols->setToolTip(QStringLiteral("Quick symbols."));
    tbSymbols->setIconSize(QSize(24, 24));
    // ExclusiveOptional allows at most one quick symbol to be checked, but also lets the checked
    // one be unchecked by pressing it again, which tbSymbols_ButtonClick reads as putting the
    // symbol away.
    mSymbolGroup = new QActionGroup(this);
    mSymbolGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    // Three rows of five buttons fit the panel.
    auto *grid = new QGridLayout;
    grid->setSpacing(0);
    // Buttons are numbered 1 to 15 while icons and pictures are indexed from 0;
    // tbSymbols_ButtonClick finds an action by button - 1, so it relies on the order the actions
    // are added in here.
    for (int i = 1; i <= 15; ++i) {
        QAction *a = tbSymbols->addAction(SymbolIcon(i - 1), QString::number(i));
        a->setObjectName(QStringLiteral("Symbol%1").arg(i));
        a->setCheckable(true);
        a->setToolTip(QStringLiteral("Quick symbols."));
        mSymbolGroup->addAction(a);
        connect(a, &QAction::triggered, this, [this, i] { tbSymbols_ButtonClick(i); });
        auto *b = new QToolButton(page);
        b->setDefaultAction(a);
        b->setAutoRaise(true);
        b->setIconSize(QSize(24, 24));
        // Button 7, for instance, lands at row 1, column 1.
        grid->addWidget(b, (i - 1) / 5, (i - 1) % 5);
    }
    // The tool bar holds the buttons' actions; the grid shows them.
    tbSymbols->hide();
    v->addWidget(new QLabel(QStringLiteral("Quick Symbols:")));
    v->addLayout(grid);
    // Each cell holds one character of the chosen font, placed by showSymbolsIn; the cells stay
    // empty until FillSymbolGrid runs.
    fgSymbols = new QTableWidget(kSymbolRows, kSymbolColumns, page);
    fgSymbols->setObjectName(QStringLiteral("fgSymbols"));
    fgSymbols->setToolTip(
        QStringLiteral("Select symbol type font such as Wingdings to create additional symbols."));
    fgSymbols->horizontalHeader()->hide();
    fgSymbols->verticalHeader()->hide();
    fgSymbols->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fgSymbols->setSelectionMode(QAbstractItemView::SingleSelection);
    fgSymbols->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Rows of 28 pixels hold the 18-pixel glyphs set in showSymbolsIn.
    fgSymbols->verticalHeader()->setDefaultSectionSize(28);
    fgSymbols->setMinimumHeight(150);
    v->addWidget(new QLabel(QStringLiteral("Font Symbols:")));
    v->addWidget(fgSymbols, 1);
    cboSymbols = Combo(page, QStringLiteral("cboSymbols"), QStringLiteral("Font face for font symbols."));
    cboSymbolsSize =
        Combo(page, QStringLiteral("cboSymbolsSize"), QStringLiteral("Font size for font symbols."));
    // Slot 3 of imgcboColors belongs to this tab; the Tools tab fills slots 1 and 2.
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

    connect(fgSymbols, &QTableWidget::cellClicked, this, &frmMap::fgSymbols_Click);
    // The handlers take no index, so the signals are wrapped in lambdas; FillSymbolGrid blocks
    // this one while it sets the face itself.
    connect(cboSymbols, &QComboBox::currentIndexChanged, this, [this](int) { cboSymbols_Click(); });
    connect(cboSymbolsSize, &QComboBox::currentIndexChanged, this, [this](int) { cboSymbolsSize_Click(); });
    connect(imgcboColors[3], &QComboBox::currentIndexChanged, this, [this](int) { SymbolColors(); });
    return page;
}

void frmMap::FillSymbolGrid()
{
    ErrorScope es(kModule, QStringLiteral("FillSymbolGrid"));
    QString family;
    es.step(1, [&] {
        // New worksheets draw symbols in the symbol font installed with the
        // program; a saved one names its own, shown in that when installed.
        QString chosen = cboSymbols->currentText();
        // The combo's text is used only while a saved worksheet is being opened, so a new
        // worksheet always starts on the default symbol font.
        if (!gblnOpeningWorksheet() || chosen.isEmpty())
            chosen = kDefaultSymbolFont;
        family = SymbolFontOrDefault(chosen);
        if (family != chosen && !chosen.isEmpty()) {
            // Labels already drawn in the missing font show in the default one.
            QFont::insertSubstitution(chosen, family);
        }
        // The blocker keeps setting the face here from also running cboSymbols_Click; step 2
        // redraws the grid itself.
        const QSignalBlocker block(cboSymbols);
        // MatchFixedString compares without case, so a family already listed in other capitals is
        // reused rather than added twice.
        int at = cboSymbols->findText(family, Qt::MatchFixedString);
        if (at < 0) {
            cboSymbols->addItem(family);
            at = cboSymbols->count() - 1;
        }
        cboSymbols->setCurrentIndex(at);
    });
    es.step(2, [&] { showSymbolsIn(family, true); });
}

void frmMap::showSymbolsIn(const QString &family, bool fresh)
{
    // A plain face at a fixed 18 pixels keeps every family's glyphs the same size in the 28-pixel
    // rows.
    QFont font(family);
    font.setBold(false);
    font.setItalic(false);
    font.setPixelSize(18);
    const bool privateUse = HasPrivateUseSymbols(family);
    fgSymbols->setFont(font);
    for (int r = 0; r < kSymbolRows; ++r) {
        for (int c = 0; c < kSymbolColumns; ++c) {
            const int code = SymbolCode(r, c);
            // When fresh is set, every cell gets a new item that replaces any earlier one.
            // Otherwise the existing items are given new text in place, which keeps the current
            // cell. A cell without an item is skipped.
            QTableWidgetItem *item = fresh ? new QTableWidgetItem : fgSymbols->item(r, c);
            if (!item)
                continue;
            // A code of 0 marks a cell with no symbol: it shows nothing and, on a fresh fill, gets
            // no flags, so it cannot be selected or clicked.
            item->setText(code ? SymbolText(code, privateUse) : QString());
            item->setFont(font);
            if (fresh) {
                item->setTextAlignment(Qt::AlignCenter);
                if (!code)
                    item->setFlags(Qt::NoItemFlags);
                fgSymbols->setItem(r, c, item);
            }
        }
    }
}

void frmMap::tbSymbols_ButtonClick(int button)
{
    if (gblnFormLoading())
        return;
    ErrorScope es(kModule, QStringLiteral("tbSymbols_ButtonClick"));
    canvas::Canvas &md = mWs.mdMap;
    // value() returns null for an index outside the tool bar's actions; that skips the put-away
    // check and goes on to arm the symbol.
    QAction *a = tbSymbols->actions().value(button - 1);
    // With the group ExclusiveOptional, triggered arrives with the action already unchecked when a
    // pressed button is pressed again.
    if (a && !a->isChecked()) {
        // Pressed again: the symbol is put away.
        mWs.mblnPictureSymbolTool = false;
        md.setClickMode(0);
        return;
    }
    es.step([&] {
        // The button number is clamped to 1..15 before indexing, so QuickSymbols is read at 0..14
        // only.
        const QuickSymbol &s = QuickSymbols()[size_t(std::clamp(button, 1, 15) - 1)];
        md.setDrawTool(0);
        mWs.mblnPictureSymbolTool = true;
        mWs.mblnFontSymbolTool = false;
        md.setClickMode(2);
        // Placed symbols are drawn at 60% of the quick symbol's stored size; a 50 by 40 entry
        // becomes 30 by 24.
        mWs.msngSymbolHeight = float(s.height * 0.6);
        mWs.msngSymbolWidth = float(s.width * 0.6);
        md.DrawPicture(QuickSymbolPicture(button - 1));
        mWs.mstrTransparentFlag = QStringLiteral("0");
        fgSymbols->clearSelection();
    });
}

void frmMap::fgSymbols_Click(int row, int column)
{
    if (gblnFormLoading())
        return;
    const int code = SymbolCode(row, column);
    // Blank cells and missing items are ignored, so clicking one leaves the armed tool as it was.
    if (!code || !fgSymbols->item(row, column))
        return;
    ErrorScope es(kModule, QStringLiteral("fgSymbols_Click"));
    canvas::Canvas &md = mWs.mdMap;
    es.step([&] {
        // Back style is read from the Tools tab's Opaque button at the moment of choosing: 1 when
        // opaque, 0 when transparent.
        mWs.mintBackStyle = optTransparency[1]->isChecked() ? 1 : 0;
        md.setDrawTool(0);
        mWs.mblnFontSymbolTool = true;
        mWs.mblnPictureSymbolTool = false;
        // Height and width are the chosen size times 4, so 12 gives 48; an unreadable size counts
        // as 12.
        mWs.msngSymbolHeight = mWs.msngSymbolWidth = float(ChosenSize(cboSymbolsSize) * 4);
        mWs.mstrFontSymbol = fgSymbols->item(row, column)->text();
        md.setClickMode(2);
        // A quick symbol button pressed before is put away.
        if (QAction *pressed = mSymbolGroup->checkedAction())
            pressed->setChecked(false);
    });
}

void frmMap::cboSymbols_Click()
{
    if (gblnFormLoading())
        return;
    ErrorScope es(kModule, QStringLiteral("cboSymbols_Click"));
    es.step([&] {
        // Redrawing without fresh keeps the items, so the current cell survives the change of
        // face.
        showSymbolsIn(cboSymbols->currentText(), false);
        // The symbol chosen before is now that cell's character in the new font.
        if (mWs.mblnFontSymbolTool && fgSymbols->currentItem())
            mWs.mstrFontSymbol = fgSymbols->currentItem()->text();
    });
}

void frmMap::cboSymbolsSize_Click()
{
    if (gblnFormLoading())
        return;
    // Here the size is multiplied by 9, so 12 gives 108 for both height and width, whether or not
    // a font symbol is armed.
    mWs.msngSymbolHeight = mWs.msngSymbolWidth = float(ChosenSize(cboSymbolsSize) * 9);
}

void frmMap::SymbolColors()
{
    if (gblnFormLoading())
        return;
    ErrorScope es(kModule, QStringLiteral("SymbolColors"));
    es.step([&] {
        const int entry = imgcboColors[3]->entry();
        // Entries outside 1 to 8 leave the symbol colour as it was.
        if (entry >= 1 && entry <= 8)
            mWs.mlngSymbolColor = ColorOfEntry(entry);
    });
}

} // namespace kartavel
