// The " Place Names List" and "Worksheet" tabs of a real worksheet window:
// the editor, names from the map, the list font and the two views.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include "window_fixture.h"
#include "content/place_names_editor.h"
#include "files/saved_worksheet.h"
#include "layout/place_names.h"
#include "shell/main_menus.h"
#include "shell/main_window.h"
#include "shell/map_window.h"
#include "shell/worksheet_files.h"
#include "settings/settings_store.h"
#include "test_support.h"
#include "util/fonts.h"
#include "worksheet/views.h"
#include "worksheet/worksheet.h"
#include "worksheet/worksheet_globals.h"

using namespace kartavel;
using kartavel::test::BoxRecorder;

namespace {

// SSTab1 page indices these tests switch to: the place names list tab is 4 and the worksheet tab
// is 5.
constexpr int kPlaceNamesTab = 4;
constexpr int kWorksheetTab = 5;

// Each test gets a fresh program folder holding a Europe map with all features and an open
// worksheet window `w`. TearDown turns every message box caught by `unexpected` into a failure.
class PlaceNamesWindowTest : public test::ProgramWindowFixture {
protected:
    void SetUp() override
    {
        resetProgram();
        prepareMap(QStringLiteral("EUMEEurope.mw0"), test::AllFeatures());
        showMainWindow();
        w = OpenMapWorksheet(QStringLiteral("Europe"), mapPath, QFileInfo(mapPath).size());
        // A fatal assertion in SetUp makes gtest skip the test body, so no test runs against a
        // null `w` or a window still loading.
        ASSERT_NE(w, nullptr);
        ASSERT_FALSE(gblnFormLoading());
    }
    void TearDown() override
    {
        // This runs before closeProgram, so boxes raised while the program shuts down are not
        // reported.
        for (const BoxRequest &b : unexpected.boxes)
            ADD_FAILURE() << "message: " << b.text.toStdString();
        closeProgram();
    }

    // Text labels placed on the map as the text tool places them: in the
    // "Frame" layer, tagged by their own text.
    void placeLabels(const QStringList &texts, const QString &tagValue = kTextLabelTag)
    {
        canvas::Canvas &md = w->mdMap();
        // This fatal assertion returns only from this helper, not from the calling test, which
        // then goes on with no labels placed.
        ASSERT_GT(w->FindLayer(QStringLiteral("Frame")), 0);
        md.setGroupSelect(true);
        double x = 200;
        for (const QString &t : texts) {
            // Labels are 600 units wide at y 400 to 600, and x steps by 300, so neighbours
            // overlap: three labels start at x 200, 500 and 800.
            md.AddObject(10, x, 400, x + 600, 600);
            md.setObjText(t);
            // The tag key is the label's own text and its value is the label kind, which the
            // counting loop below reads back through tags.value(0).
            md.setObjTag(t, tagValue);
            x += 300;
        }
    }

    // No real message box may wait for a user here.
    BoxRecorder unexpected;
    frmMap *w = nullptr;
};

TEST_F(PlaceNamesWindowTest, TabsAreLive)
{
    const std::pair<int, std::vector<QWidget *>> tabs[] = {
        {kPlaceNamesTab, {w->cmdAddPlaceNames, w->cmdNamesFromMap, w->cboFontsList, w->cboFontSizeList}},
        {kWorksheetTab,
         {w->chkPreviewWorksheet, w->chkIncludePlcNmsList, w->optPlaceNamesList[0], w->chkMapLabels[1]}},
    };
    for (const auto &[tab, controls] : tabs) {
        w->SSTab1->setCurrentIndex(tab);
        for (QWidget *c : controls)
            EXPECT_TRUE(c->isEnabled()) << c->objectName().toStdString();
    }
    EXPECT_TRUE(w->optPlaceNamesList[kShowBoth]->isChecked());
    // The list takes the panel's font from the start.
    EXPECT_EQ(w->ws().lblNumber(50).font().name, DefaultFontName());
}

TEST_F(PlaceNamesWindowTest, NamesFromTheMapAndTheTwoViews)
{
    Worksheet &ws = w->ws();
    placeLabels({QStringLiteral("Paris"), QStringLiteral("Rome"), QStringLiteral("Oslo")});
    placeLabels({QStringLiteral("1"), QStringLiteral("2")}, kNumberLabelTag);
    w->cmdMaxFrameSize->click(); // the frame reaches down to the footer
    const double frameBottom = ws.mdMap.Top() + ws.mdMap.Height();
    w->SSTab1->setCurrentIndex(kPlaceNamesTab);
    w->cmdNamesFromMap->click();
    // Only the labels tagged kTextLabelTag are collected, in placement order; the number labels
    // "1" and "2" are left out.
    EXPECT_EQ(ws.lstPlaceNames,
              (QStringList{QStringLiteral("Paris"), QStringLiteral("Rome"), QStringLiteral("Oslo")}));
    EXPECT_EQ(ws.lblNumber(3).caption(), QStringLiteral("3."));
    EXPECT_LT(ws.mdMap.Top() + ws.mdMap.Height(), frameBottom);

    // "Worksheet View" with "Show Numbers": numbers and lines, no names, no mark.
    w->SSTab1->setCurrentIndex(kWorksheetTab);
    w->optPlaceNamesList[kShowNumbers]->setChecked(true);
    w->chkMapLabels[1]->setChecked(false);
    EXPECT_EQ(w->lblView->text(), kDesignViewCaption); // options alone keep the design view
    w->chkPreviewWorksheet->setChecked(true);
    EXPECT_EQ(w->lblView->text(), kWorksheetViewCaption);
    EXPECT_FALSE(ws.lblWordList(1).visible);
    EXPECT_TRUE(ws.lblNumber(1).visible);
    EXPECT_TRUE(ws.linHorizontal(3).visible);
    EXPECT_FALSE(ws.lblFooterTextFields[2].visible);
    const canvas::Picture &p = ws.mdMap.picture();
    int shownNumbers = 0, shownLabels = 0;
    // With chkMapLabels[1] unchecked, the map number labels are hidden while the three text labels
    // stay visible.
    for (const canvas::Object &o : p.objects()) {
        if (o.visible && o.tags.value(0).value == kNumberLabelTag)
            ++shownNumbers;
        if (o.visible && o.tags.value(0).value == kTextLabelTag)
            ++shownLabels;
    }
    EXPECT_EQ(shownNumbers, 0);
    EXPECT_EQ(shownLabels, 3);
    // An option changed while the toggle is down applies at once.
    w->optPlaceNamesList[kShowPlaceNames]->setChecked(true);
    EXPECT_TRUE(ws.lblWordList(1).visible);
    EXPECT_FALSE(ws.linHorizontal(3).visible);

    // Leaving the tab returns to the design view with the toggle up.
    w->SSTab1->setCurrentIndex(kPlaceNamesTab);
    EXPECT_FALSE(w->chkPreviewWorksheet->isChecked());
    EXPECT_EQ(w->lblView->text(), kDesignViewCaption);
    EXPECT_TRUE(ws.lblFooterTextFields[2].visible);
    EXPECT_TRUE(ws.lblNumber(1).visible);
    EXPECT_FALSE(gblnSuppressEvents());

    // A second collection asks first; No keeps the list.
    BoxRecorder no(BoxAnswer::No);
    w->cmdNamesFromMap->click();
    ASSERT_EQ(no.boxes.size(), 1u);
    EXPECT_EQ(ws.lstPlaceNames.size(), 3);
}

// Unchecking the list option disables every list option button and clears the worksheet's flag.
// Checking it again enables them and leaves the frame at its maximum height and width.
TEST_F(PlaceNamesWindowTest, ExcludingTheList)
{
    Worksheet &ws = w->ws();
    ws.lstPlaceNames = {QStringLiteral("Riga")};
    w->SSTab1->setCurrentIndex(kWorksheetTab);
    w->chkIncludePlcNmsList->setChecked(false);
    for (QRadioButton *o : w->optPlaceNamesList)
        EXPECT_FALSE(o->isEnabled());
    EXPECT_FALSE(ws.chkIncludePlcNmsList);
    w->chkIncludePlcNmsList->setChecked(true);
    for (QRadioButton *o : w->optPlaceNamesList)
        EXPECT_TRUE(o->isEnabled());
    EXPECT_DOUBLE_EQ(ws.mdMap.Height(), ws.mlngMaxFrameHeight);
    EXPECT_DOUBLE_EQ(ws.mdMap.Width(), ws.mlngMaxFrameWidth);
}

TEST_F(PlaceNamesWindowTest, TheEditorHandsItsListToTheWorksheet)
{
    Worksheet &ws = w->ws();
    w->SSTab1->setCurrentIndex(kPlaceNamesTab);
    bool sawEditor = false;
    // The zero timer is queued before the click. The lambda then runs inside the modal editor's
    // event loop, and `ASSERT_NE` there leaves only the lambda, so `sawEditor` shows whether it
    // ran.
    QTimer::singleShot(0, [&] {
        auto *editor = qobject_cast<frmPlaceNames *>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        sawEditor = true;
        for (const char *name : {"Vaduz", "Valletta", "Monaco"}) {
            editor->txtInput->setText(QString::fromLatin1(name));
            editor->cmdAddNew->click();
        }
        editor->cmdOK->click();
    });
    w->cmdAddPlaceNames->click();
    ASSERT_TRUE(sawEditor);
    EXPECT_EQ(ws.lstPlaceNames,
              (QStringList{QStringLiteral("Vaduz"), QStringLiteral("Valletta"), QStringLiteral("Monaco")}));
    EXPECT_EQ(ws.mintPlaceNameCount, 3);
    EXPECT_EQ(ws.lblWordList(2).caption(), QStringLiteral("Valletta"));

    // Reopened, the editor starts from that list; Cancel changes nothing.
    QStringList shown;
    // The editor opens on the worksheet's current list. "Andorra" is added but then cancelled, so
    // neither the list nor the count changes.
    QTimer::singleShot(0, [&] {
        auto *editor = qobject_cast<frmPlaceNames *>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        shown = editor->names();
        editor->txtInput->setText(QStringLiteral("Andorra"));
        editor->cmdAddNew->click();
        editor->cmdCancel->click();
    });
    w->cmdAddPlaceNames->click();
    EXPECT_EQ(shown, ws.lstPlaceNames);
    EXPECT_EQ(ws.mintPlaceNameCount, 3);
}

TEST_F(PlaceNamesWindowTest, ListFontAndSize)
{
    Worksheet &ws = w->ws();
    ws.lstPlaceNames = {QStringLiteral("Bern"), QStringLiteral("Prague")};
    w->SSTab1->setCurrentIndex(kPlaceNamesTab);
    // Choosing 24 in the size box stores 12.0, both in the worksheet field and in the label font.
    w->cboFontSizeList->setCurrentText(QStringLiteral("24"));
    EXPECT_FLOAT_EQ(ws.msngWordListFontSize, 12.0f);
    EXPECT_DOUBLE_EQ(ws.lblNumber(1).font().size, 12.0);
    // Another index than the current one is picked so that the selection actually changes.
    const int other = w->cboFontsList->currentIndex() == 0 ? 1 : 0;
    w->cboFontsList->setCurrentIndex(other);
    EXPECT_EQ(ws.mstrWordListFont, w->cboFontsList->itemText(other));
    EXPECT_EQ(ws.lblWordList(100).font().name, w->cboFontsList->itemText(other));
}

// The "Worksheet" tab's options and the list font are saved with the
// worksheet and come back, in a window and in a document opened without one
// (as printing from the command line opens it).
TEST_F(PlaceNamesWindowTest, OptionsComeBackWithASavedWorksheet)
{
    Worksheet &ws = w->ws();
    ws.lstPlaceNames = {QStringLiteral("Bern"), QStringLiteral("Prague")};
    EnterWords(ws);
    w->SSTab1->setCurrentIndex(kPlaceNamesTab);
    w->cboFontSizeList->setCurrentText(QStringLiteral("18"));
    w->SSTab1->setCurrentIndex(kWorksheetTab);
    w->optPlaceNamesList[kShowNumbers]->setChecked(true);
    w->chkMapLabels[0]->setChecked(false);
    const QString path = program.filePath(QStringLiteral("capitals.mw1"));
    WriteWorksheetPair(ws, w, path);

    // The document is opened without a window and must still carry the saved options and list.
    Worksheet &headless = OpenWorksheetDocument(path);
    EXPECT_EQ(headless.optPlaceNamesList, kShowNumbers);
    EXPECT_EQ(headless.chkMapLabels, (std::array<bool, 2>{false, true}));
    EXPECT_EQ(headless.lstPlaceNames, ws.lstPlaceNames);

    OpenWorksheet(path);
    frmMap *opened = ActiveMapWindow();
    ASSERT_NE(opened, nullptr);
    // Opening the saved file makes a second window, not the one already open.
    ASSERT_NE(opened, w);
    Worksheet &again = opened->ws();
    EXPECT_EQ(again.optPlaceNamesList, kShowNumbers);
    EXPECT_TRUE(opened->optPlaceNamesList[kShowNumbers]->isChecked());
    EXPECT_EQ(again.chkMapLabels, (std::array<bool, 2>{false, true}));
    EXPECT_FLOAT_EQ(again.msngWordListFontSize, 9.0f);
    // The reopened window starts in the design view with its toggle up, even though options were
    // saved.
    EXPECT_EQ(again.lblView, kDesignViewCaption);
    EXPECT_FALSE(opened->chkPreviewWorksheet->isChecked());
    // Its toggle now shows the saved options.
    opened->SSTab1->setCurrentIndex(kWorksheetTab);
    // Turning the toggle on applies the saved Show Numbers option: numbering lines show and names
    // stay hidden.
    opened->chkPreviewWorksheet->setChecked(true);
    EXPECT_TRUE(again.linHorizontal(2).visible);
    EXPECT_FALSE(again.lblWordList(2).visible);
}

} // namespace
