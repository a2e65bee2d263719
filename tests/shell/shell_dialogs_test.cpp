// Tips, preferences, the notice editor and the about box.
#include <gtest/gtest.h>

#include "test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <set>

#include "settings/app_settings.h"
#include "settings/settings_store.h"
#include "shell/main_window.h"
#include "shell/preference_dialogs.h"
#include "shell/tips_dialog.h"

using namespace kartavel;

namespace {
QString Stored(const QString &name)
{
    return ReadSettingOr(key::kOptions, name, QString(), ToText);
}

// Each test in this fixture starts from the same fixed settings root, with the raw settings store
// emptied and AppSettings back to its defaults. Values written by one test therefore never show up
// in the next.
class ShellDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetSettingsRoot(QStringLiteral("Software\\Tessaly\\Kartavel 2"));
        test::RawSettings().clear();
        AppSettings() = AppSettingsData{};
    }
};
} // namespace

TEST_F(ShellDialogs, NextTipWalksEveryTipOnceAndComesBackToTheFirstShown)
{
    // The loop below clicks exactly 20 times. This check ties that count to the list, so a longer
    // or shorter list fails here instead of giving a misleading result further down.
    ASSERT_EQ(TipList().size(), 20);
    QWidget owner;
    frmTips tips(&owner);
    // The starting tip is whatever the dialog chose when it opened. The test does not assume it is
    // the first in the list.
    const int first = tips.tipIndex();
    std::set<QString> seen{tips.tipText()};
    // Twenty clicks from the first tip shown must pass through every text once and land back on
    // it. A walk that repeats or skips a tip fails the set-size check or the index check.
    for (int i = 0; i < 20; ++i) {
        tips.cmdNextTip->click();
        seen.insert(tips.tipText());
    }
    // A count of 20 also requires the twenty tip texts to differ from one another.
    EXPECT_EQ(seen.size(), 20u);
    EXPECT_EQ(tips.tipIndex(), first);
    EXPECT_EQ(tips.tipText(), TipList().at(first));
}

TEST_F(ShellDialogs, EveryTipFitsItsBoxWhole)
{
    QWidget owner;
    frmTips tips(&owner);
    // The dialog is shown and events are processed so that Label1 has its laid-out width and
    // height. Comparing heightForWidth at that width with the actual height tells whether the
    // wrapped text needs more room than the label has.
    tips.show();
    for (int i = 0; i < int(TipList().size()); ++i) {
        tips.cmdNextTip->click();
        QApplication::processEvents();
        // The tip text is streamed so that a failure names the tip that does not fit.
        EXPECT_LE(tips.Label1->heightForWidth(tips.Label1->width()), tips.Label1->height())
            << tips.tipText().toStdString();
    }
}

TEST_F(ShellDialogs, TipsCheckBoxWritesTheSettingAtOnce)
{
    // The box is checked when Tips is false, so it shows the inverse of the setting. With stored
    // false the box opens checked; the click unchecks it, Tips becomes true and "True" is stored.
    const struct {
        bool stored;       // AppSettings.Tips when the dialog opens
        bool checkedAfter; // the box after the user's click
    } cases[] = {{false, false}, {true, true}};
    for (const auto &c : cases) {
        AppSettings().Tips = c.stored;
        QWidget owner;
        frmTips tips(&owner);
        // Opening shows the setting and writes it unchanged.
        EXPECT_EQ(tips.chkLoadTipsAtStartup->isChecked(), !c.stored);
        // The setting is already in the store before any click: SetUp emptied the store, so
        // opening the dialog must have written it.
        EXPECT_EQ(Stored(QStringLiteral("Tips")),
                  c.stored ? QStringLiteral("True") : QStringLiteral("False"));
        tips.chkLoadTipsAtStartup->click();
        EXPECT_EQ(tips.chkLoadTipsAtStartup->isChecked(), c.checkedAfter);
        EXPECT_EQ(AppSettings().Tips, !c.checkedAfter);
        EXPECT_EQ(Stored(QStringLiteral("Tips")),
                  c.checkedAfter ? QStringLiteral("False") : QStringLiteral("True"));
    }
}

TEST_F(ShellDialogs, OneTipsDialogAtATimeAndAResizeOfTheMainWindowClosesIt)
{
    MainWindow window;
    window.resize(800, 600);
    window.show();
    // ShowTips hands back the open dialog, so the later checks can watch it.
    frmTips *tips = ShowTips(&window);
    ASSERT_NE(tips, nullptr);
    EXPECT_TRUE(tips->isVisible());
    // The window's own settling (the desktop maximising it) leaves the tips open.
    window.resize(850, 620);
    QApplication::processEvents();
    EXPECT_TRUE(tips->isVisible());
    // With settleMs at 0, the resize below no longer counts as the window settling, so it must
    // close the tips.
    tips->settleMs = 0;
    // A second ShowTips while the dialog is visible returns the same dialog instead of opening
    // another.
    EXPECT_EQ(ShowTips(&window), tips); // "&Tips..." while it shows does nothing new
    window.resize(900, 650);
    QApplication::processEvents();
    // Either outcome passes: the dialog is gone altogether, or it still exists but is hidden.
    EXPECT_TRUE(OpenTips() == nullptr || !OpenTips()->isVisible());
}

TEST_F(ShellDialogs, PreferencesShowAndWriteTheCascadeSetting)
{
    for (const bool cascade : {false, true}) {
        AppSettings().CascadeWorksheets = cascade;
        frmOptions options(nullptr);
        // Index 0 is the cascade choice and index 1 the other one. With cascade true, [0] starts
        // checked; clicking [1] sets the setting to false and stores "False".
        EXPECT_TRUE(options.optCascadeWorksheets[cascade ? 0 : 1]->isChecked());
        options.optCascadeWorksheets[cascade ? 1 : 0]->click();
        EXPECT_EQ(AppSettings().CascadeWorksheets, !cascade);
        EXPECT_EQ(Stored(QStringLiteral("CascadeWorksheets")),
                  cascade ? QStringLiteral("False") : QStringLiteral("True"));
    }
}

TEST_F(ShellDialogs, NoticeEditorKeepsFortyCharactersAndStoresOnOk)
{
    AppSettings().CR = QStringLiteral("Hillside School");
    {
        frmCopyright editor(nullptr);
        EXPECT_EQ(editor.txtCopyright->text(), QStringLiteral("Hillside School"));
        editor.txtCopyright->clear();
        // Forty-five characters go in, but the field keeps only kNoticeMaxLength of them. The
        // value checked after OK is 40 x's.
        editor.txtCopyright->insert(QString(45, u'x'));
        EXPECT_EQ(editor.txtCopyright->text().size(), kNoticeMaxLength);
        // OK writes the notice both to AppSettings and to the settings store.
        editor.cmdOK->click();
        EXPECT_EQ(AppSettings().CR, QString(40, u'x'));
        EXPECT_EQ(Stored(QStringLiteral("CR")), QString(40, u'x'));
    }
    {
        // Closing without OK leaves the notice as it was.
        frmCopyright editor(nullptr);
        editor.txtCopyright->setText(QStringLiteral("changed"));
        // Rejecting the dialog discards the edit. CR keeps the 40 x's stored by the first editor.
        editor.reject();
        EXPECT_EQ(AppSettings().CR, QString(40, u'x'));
    }
}

// The tips as the teacher reads them, word for word and in this order.
TEST_F(ShellDialogs, TipsAreTheTwentyTextsInOrder)
{
    // The texts are written out in full, so any change in wording or order fails one numbered
    // comparison.
    const QStringList expected{
        QStringLiteral("Need some help getting started? Click on Help, The Quick Map Overview for a short "
                       "description of how to create your own map."),
        QStringLiteral(
            "To make your map worksheets a little more interesting set the header/footer and work area "
            "to different fonts."),
        QStringLiteral(
            "Open a saved worksheet quickly by locating it in your file manager and double-clicking on "
            "the file name. The map program and worksheet will open automatically."),
        QStringLiteral(
            "Do you need a map to include in a word processing or desk-top publishing document? Create "
            "your map in Kartavel and export it as a picture: PNG, SVG, PDF, Bitmap (.bmp) or Windows "
            "Meta File (.wmf)."),
        QStringLiteral(
            "There are a number of riddles or quotations that can be used on your worksheets. Or add "
            "your own Custom riddles and quotes. Open the Customize Header and Footer window and select"
            " the Riddle tab to locate these options."),
        QStringLiteral(
            "You can use clip art from other programs, clip art collections or from the internet for "
            "the map worksheets as long as they have one of the following extensions: .wmf, .gif, .jpg,"
            " .bmp, .png, .svg."),
        QStringLiteral(
            "Want to add a little color to your worksheets? If you have a color printer, select "
            "different colors for the text and lines of a worksheet. The colors can be set from the "
            "Print Menu."),
        QStringLiteral(
            "Having problems figuring out how to move a symbol on the map? Print in color? Click on "
            "Help on the menu bar to find information on these and many other topics."),
        QStringLiteral(
            "To quickly open worksheets you have saved recently, select File, Reopen from the menu bar."
            " A list of recently saved worksheets appears. Just click on the one you want to reopen."),
        QStringLiteral(
            "Have the map features stand out by selecting from various colors or line styles on the "
            "Layers tab."),
        QStringLiteral(
            "Adjust worksheet Margins on the Print Options window to enlarge the left-hand margin of "
            "the worksheet for insertion into binders and folders."),
        QStringLiteral(
            "Make sure to save your Place Names List to use on other maps. Or create a list of place "
            "names in another software program and save them as a text only file (.txt). Open the .txt "
            "file in the Place Names List Editor window."),
        QStringLiteral(
            "After zooming in on the map, move the cursor over the map and hold down the right mouse "
            "button to display a small hand. While holding down the mouse button, use the hand to to "
            "move the map up, down, left or right."),
        QStringLiteral(
            "Some sample worksheets have been included with Kartavel. These samples may give you some "
            "ideas for customizing your own maps. Select File, Open on the menu bar of the program and "
            "locate the Samples folder in the program's data folder (/usr/share/kartavel/Samples when "
            "Kartavel was installed from its package). "),
        QStringLiteral(
            "Exported maps can have color added to them by various paint and desktop publishing "
            "programs. An image editor such as the one that comes with your desktop can be used to add "
            "color to exported maps."),
        QStringLiteral(
            "The map worksheets save in two files that are linked. If you copy or move these files to "
            "other drives, USB sticks or folders you must make sure that both files are moved or "
            "copied."),
        QStringLiteral(
            "For most text, numbers and symbols placed on a map, use the Select Objects tool on the "
            "Tools Tab to select the object and re-size it or drag it to a new location."),
        QStringLiteral(
            "Use the arrow keys on your keyboard to move a selected quick symbol or font symbol up, "
            "down, left or right on the map."),
        QStringLiteral(
            "Use the arrow keys on your keyboard to move selected text, numbers and other objects up, "
            "down, left or right on the map."),
        QStringLiteral(
            "To draw perfectly straight horizontal or vertical lines, click on the Line tool, then "
            "click on the map, but before moving the mouse, hold down the Shift key on the keyboard. "
            "Continue holding the Shift key until the line is completed."),
    };
    ASSERT_EQ(TipList().size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(TipList().at(i), expected.at(i)) << "tip " << i + 1;
    // What the dialog shows is a text of the list.
    QWidget owner;
    frmTips tips(&owner);
    // Only membership is checked, because the test does not fix which tip the dialog opens on.
    EXPECT_TRUE(expected.contains(tips.tipText()));
}

TEST_F(ShellDialogs, AboutShowsTheBuildsVersion)
{
    frmAbout about(nullptr);
    // Written out: a version computed as the program computes it would pass
    // whatever the program showed.
    EXPECT_EQ(about.lblVersion->text(), QStringLiteral("Version  2.1.0"));
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About Kartavel 2"));
}
