/*
 * Builds the "Place Names List" tab and handles its controls: the list editor dialog, taking names
 * from the map, the place-name font and size, and the word bank with its order. Changes go through
 * worksheet functions on mWs and are followed by mapChanged, and by viewChanged where the names or
 * the students' list change. Functions that can refuse a change return false, and the control is
 * then set back, under a signal blocker, to what mWs still holds.
 */
#include "shell/map_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

#include "content/place_names_editor.h"
#include "help/help_system.h"
#include "layout/place_names.h"
#include "layout/word_bank.h"
#include "shell/main_menus.h"
#include "shell/map_window_parts.h"
#include "util/error_reporting.h"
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
    chkWordBank = new QCheckBox(QStringLiteral("Word &bank"), page);
    chkWordBank->setObjectName(QStringLiteral("chkWordBank"));
    chkWordBank->setToolTip(QStringLiteral(
        "Prints the place names, without their numbers, in a box on the students' worksheet."));
    cboWordBankOrder = new QComboBox(page);
    cboWordBankOrder->setObjectName(QStringLiteral("cboWordBankOrder"));
    cboWordBankOrder->addItems(kWordBankOrderTexts);
    cboWordBankOrder->setToolTip(QStringLiteral("Order of the names in the word bank."));
    cboWordBankOrder->setAccessibleName(QStringLiteral("Word bank order"));
    auto *bank = new QHBoxLayout;
    bank->addWidget(chkWordBank);
    bank->addWidget(cboWordBankOrder, 1);
    v->addLayout(bank);
    v->addStretch(1);
    connect(cmdAddPlaceNames, &QPushButton::clicked, this, &frmMap::cmdAddPlaceNames_Click);
    connect(cmdNamesFromMap, &QPushButton::clicked, this, &frmMap::cmdNamesFromMap_Click);
    // currentIndexChanged also fires when code fills these combos, which is why their handlers
    // return while gblnFormLoading is set.
    connect(cboFontsList, &QComboBox::currentIndexChanged, this, &frmMap::cboFontsList_Click);
    connect(cboFontSizeList, &QComboBox::currentIndexChanged, this, &frmMap::cboFontSizeList_Click);
    connect(chkWordBank, &QCheckBox::toggled, this, &frmMap::chkWordBank_Click);
    // The order combo reuses the word bank handler, so a new order is applied together with the
    // box's current state.
    connect(cboWordBankOrder, &QComboBox::currentIndexChanged, this, &frmMap::chkWordBank_Click);
    return page;
}

void frmMap::cmdAddPlaceNames_Click()
{
    PlaceNamesEditorHost host;
    // The editor starts from the list of a worksheet the user can see.
    const QWidget *shown = subWindow() ? static_cast<QWidget *>(subWindow()) : this;
    if (shown->isVisible())
        host.names = mWs.lstPlaceNames;
    // worksheetHasNames is set whether or not the names were handed to the editor.
    host.worksheetHasNames = !mWs.lstPlaceNames.isEmpty();
    // handOver writes the edited names into the worksheet, enters them on the page with EnterWords
    // and refreshes the view.
    host.handOver = [this](const QStringList &names) {
        mWs.lstPlaceNames = names;
        EnterWords(mWs);
        viewChanged();
    };
    host.fits = [this](const QStringList &names) {
        // Fit is checked at the worksheet's current place-name font size.
        return CheckWordListFits(mWs, names, mWs.msngWordListFontSize);
    };
    if (help::HelpAvailable())
        host.showHelp = [] { help::ShowTopic(help::kTopicPlaceNames); };
    frmPlaceNames editor(host, this);
    // The help key is installed only when a help handler was set above.
    if (host.showHelp)
        help::InstallHelpKey(&editor, help::kTopicPlaceNames);
    // The dialog runs modally here, so host and its callbacks, which capture this, outlive every
    // call the dialog makes.
    editor.exec();
}

void frmMap::cmdNamesFromMap_Click()
{
    // viewChanged runs only when AddNamesFromMap reports a change.
    if (AddNamesFromMap(mWs))
        viewChanged();
}

void frmMap::cboFontsList_Click()
{
    if (gblnFormLoading())
        return;
    WordListFontNameChanged(mWs, cboFontsList->currentText());
    mapChanged();
}

void frmMap::cboFontSizeList_Click()
{
    if (gblnFormLoading())
        return;
    if (!WordListFontSizeChanged(mWs, cboFontSizeList->currentText())) {
        // Refused: the list shows the size the page still has.
        const QSignalBlocker quiet(cboFontSizeList);
        cboFontSizeList->setCurrentText(ListFontSizeText(mWs.msngWordListFontSize));
        return;
    }
    mapChanged();
}

void frmMap::chkWordBank_Click()
{
    if (gblnFormLoading())
        return;
    if (!WordBankChanged(mWs, chkWordBank->isChecked(), cboWordBankOrder->currentIndex())) {
        // Refused (it does not fit): the box shows the page as it is.
        const QSignalBlocker quiet(chkWordBank);
        chkWordBank->setChecked(mWs.chkWordBank);
        return;
    }
    // The bank turns the students' list to numbers: the "Worksheet" tab says so.
    if (QRadioButton *o = optPlaceNamesList[size_t(std::clamp(mWs.optPlaceNamesList, 0, 2))];
        !o->isChecked()) {
        // Blocked so the radio button's own handler does not run for this change.
        const QSignalBlocker quiet(o);
        o->setChecked(true);
    }
    mapChanged();
    viewChanged();
}

} // namespace kartavel
