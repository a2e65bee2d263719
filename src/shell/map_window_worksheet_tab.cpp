/*
 * Builds the map window's "Worksheet" tab: the place names list options, the map label and fill
 * checks, the preview toggle and the "Make Version B" button. Each control's handler first copies
 * its state into the worksheet document mWs, then returns early while the form is loading;
 * otherwise it reapplies the view and calls viewChanged. TakeRestoredOptions does the same copying
 * for every control in one pass after restored settings have been put into the controls, and it
 * always turns the preview off. The Version B button is enabled from the document's auto numbers,
 * and is rechecked whenever the map's undo stack index moves.
 */
#include "shell/map_window.h"
#include "worksheet/drawing_tools.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QUndoStack>
#include <QVBoxLayout>

#include "layout/place_names.h"
#include "layout/version_b.h"
#include "shell/version_b_window.h"
#include "shell/main_menus.h"
#include "shell/map_window_parts.h"
#include "util/fonts.h"
#include "worksheet/views.h"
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
    // The group makes the three options exclusive; each option's id equals its index in
    // optPlaceNamesList, and that id is what reaches optPlaceNamesList_Click and is stored as
    // mWs.optPlaceNamesList.
    auto *group = new QButtonGroup(page);
    // The count 3 has to match both the options table and the optPlaceNamesList array.
    for (int i = 0; i < 3; ++i) {
        auto *o = new QRadioButton(QString::fromLatin1(options[i].text), names);
        o->setObjectName(QStringLiteral("optPlaceNamesList%1").arg(i));
        o->setToolTip(QString::fromLatin1(options[i].tip));
        optPlaceNamesList[size_t(i)] = o;
        group->addButton(o, i);
        nv->addWidget(o);
    }
    // The default is checked before the group's idToggled connection further down, so it runs no
    // handler.
    optPlaceNamesList[kShowBoth]->setChecked(true);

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
        // Checked before the toggled connection on the next lines, so building the tab runs no
        // handler.
        c->setChecked(true);
        chkMapLabels[size_t(i)] = c;
        lv->addWidget(c);
        // i is captured by value, so box 0 (text labels) and box 1 (auto numbers) each report
        // their own index.
        connect(c, &QCheckBox::toggled, this, [this, i] { chkMapLabels_Click(i); });
    }
    auto *fills = new QGroupBox(QStringLiteral("Map Fills"), page);
    auto *fv = new QVBoxLayout(fills);
    chkFillsAreAnswers = new QCheckBox(QStringLiteral("Fills &are answers"), fills);
    chkFillsAreAnswers->setObjectName(QStringLiteral("chkFillsAreAnswers"));
    chkFillsAreAnswers->setToolTip(QStringLiteral(
        "The worksheet shows the map unfilled with its key, for students to colour in; the answer key "
        "shows the fills."));
    fv->addWidget(chkFillsAreAnswers);
    connect(chkFillsAreAnswers, &QCheckBox::toggled, this, &frmMap::chkFillsAreAnswers_Click);
    v->addWidget(names);
    v->addWidget(labels);
    v->addWidget(fills);
    v->addWidget(chkPreviewWorksheet);
    // "Worksheet &View" has the V already.
    cmdVersionB = new QPushButton(QStringLiteral("Make Version &B"), page);
    cmdVersionB->setObjectName(QStringLiteral("cmdVersionB"));
    v->addWidget(cmdVersionB);
    v->addStretch(1);
    connect(cmdVersionB, &QPushButton::clicked, this,
            [this] { MakeVersionBWindow(*this, NewVersionBSeed()); });
    // Numbers placed or taken away (also by undo) decide whether it can act.
    connect(&mWs.mdMap.undoStack(), &QUndoStack::indexChanged, this, &frmMap::updateVersionBCommand);
    // Called once here so the button matches the document before any undo step happens.
    updateVersionBCommand();
    connect(chkPreviewWorksheet, &QPushButton::toggled, this, &frmMap::chkPreviewWorksheet_Click);
    connect(chkIncludePlcNmsList, &QCheckBox::toggled, this, &frmMap::chkIncludePlcNmsList_Click);
    // Only the option turned on acts; the one turned off says nothing.
    connect(group, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on)
            optPlaceNamesList_Click(id);
    });
    return page;
}

void frmMap::updateVersionBCommand()
{
    // Returns quietly when the button does not exist yet, that is, before buildWorksheetTab has
    // run.
    if (!cmdVersionB)
        return;
    // The button is enabled only when the worksheet has auto numbers; otherwise the tooltip
    // explains why it is disabled.
    const bool numbers = HasAutoNumbers(mWs);
    cmdVersionB->setEnabled(numbers);
    cmdVersionB->setToolTip(numbers
                                ? QStringLiteral("Opens a copy of this worksheet with its auto numbers and "
                                                 "their place names dealt out anew.")
                                : kVersionBDisabledTip);
}

// Each handler keeps the document in step with its control first, so that
// the program's own changes while loading (quiet handlers) are not lost.

void frmMap::chkPreviewWorksheet_Click()
{
    mWs.chkPreviewWorksheet = chkPreviewWorksheet->isChecked();
    // This is the only handler here that also stays quiet under gblnSuppressEvents; the others
    // check only gblnFormLoading.
    if (gblnFormLoading() || gblnSuppressEvents())
        return;
    ReapplyView(mWs);
    viewChanged();
}

void frmMap::optPlaceNamesList_Click(int index)
{
    mWs.optPlaceNamesList = index;
    if (gblnFormLoading())
        return;
    ReapplyView(mWs);
    viewChanged();
}

void frmMap::chkMapLabels_Click(int index)
{
    // index 0 is text labels and 1 is auto numbers, matching the order in which the checks were
    // built.
    mWs.chkMapLabels[size_t(index)] = chkMapLabels[size_t(index)]->isChecked();
    if (gblnFormLoading())
        return;
    ReapplyView(mWs);
    viewChanged();
}

void frmMap::chkIncludePlcNmsList_Click()
{
    const bool include = chkIncludePlcNmsList->isChecked();
    mWs.chkIncludePlcNmsList = include;
    // The options are disabled rather than cleared, so the choice in mWs.optPlaceNamesList
    // survives while the list is excluded.
    for (QRadioButton *o : optPlaceNamesList)
        o->setEnabled(include);
    if (gblnFormLoading())
        return;
    // Unlike the other handlers, this one calls IncludePlaceNamesListChanged instead of
    // ReapplyView.
    IncludePlaceNamesListChanged(mWs, include);
    viewChanged();
}

void frmMap::TakeRestoredOptions()
{
    mWs.chkIncludePlcNmsList = chkIncludePlcNmsList->isChecked();
    for (int i = 0; i < 3; ++i) {
        // If no option is checked, mWs.optPlaceNamesList keeps its earlier value.
        if (optPlaceNamesList[size_t(i)]->isChecked())
            mWs.optPlaceNamesList = i;
        optPlaceNamesList[size_t(i)]->setEnabled(mWs.chkIncludePlcNmsList);
    }
    for (size_t i = 0; i < 2; ++i)
        mWs.chkMapLabels[i] = chkMapLabels[i]->isChecked();
    mWs.chkFillsAreAnswers = chkFillsAreAnswers->isChecked();
    {
        // Blocking signals keeps chkPreviewWorksheet_Click from running, so the preview is
        // switched off without reapplying the view.
        const QSignalBlocker quiet(chkPreviewWorksheet);
        chkPreviewWorksheet->setChecked(false);
    }
    mWs.chkPreviewWorksheet = false;
    mWs.chkWordBank = chkWordBank->isChecked();
    // An empty combo reports index -1, which is stored as 0.
    mWs.wordBankOrder = std::max(0, cboWordBankOrder->currentIndex());
    // An empty font name leaves the document's current font in place.
    if (!cboFontsList->currentText().isEmpty())
        mWs.mstrWordListFont = cboFontsList->currentText();
    // Only a positive size replaces the current list font size.
    if (const float size = ListFontSize(cboFontSizeList->currentText()); size > 0)
        mWs.msngWordListFontSize = size;
    // New lines take the width the restored "Line Width:" list shows.
    if (const int entry = cboDrawLineWidth->currentIndex() + 1; entry >= 1)
        mWs.msngLineWidth = float(DrawLineWidthOfEntry(entry));
    // Runs after msngLineWidth is set, so the line tool picks up the restored width.
    setLineToolStyle();
}

} // namespace kartavel
