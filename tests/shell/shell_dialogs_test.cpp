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
    ASSERT_EQ(TipList().size(), 20);
    QWidget owner;
    frmTips tips(&owner);
    const int first = tips.tipIndex();
    std::set<QString> seen{tips.tipText()};
    for (int i = 0; i < 20; ++i) {
        tips.cmdNextTip->click();
        seen.insert(tips.tipText());
    }
    EXPECT_EQ(seen.size(), 20u);
    EXPECT_EQ(tips.tipIndex(), first);
    EXPECT_EQ(tips.tipText(), TipList().at(first));
}

TEST_F(ShellDialogs, EveryTipFitsItsBoxWhole)
{
    QWidget owner;
    frmTips tips(&owner);
    tips.show();
    for (int i = 0; i < int(TipList().size()); ++i) {
        tips.cmdNextTip->click();
        QApplication::processEvents();
        EXPECT_LE(tips.Label1->heightForWidth(tips.Label1->width()), tips.Label1->height())
            << tips.tipText().toStdString();
    }
}

TEST_F(ShellDialogs, TipsCheckBoxWritesTheSettingAtOnce)
{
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
    frmTips *tips = ShowTips(&window);
    ASSERT_NE(tips, nullptr);
    EXPECT_TRUE(tips->isVisible());
    // The window's own settling (the desktop maximising it) leaves the tips open.
    window.resize(850, 620);
    QApplication::processEvents();
    EXPECT_TRUE(tips->isVisible());
    tips->settleMs = 0;
    EXPECT_EQ(ShowTips(&window), tips); // "&Tips..." while it shows does nothing new
    window.resize(900, 650);
    QApplication::processEvents();
    EXPECT_TRUE(OpenTips() == nullptr || !OpenTips()->isVisible());
}

TEST_F(ShellDialogs, PreferencesShowAndWriteTheCascadeSetting)
{
    for (const bool cascade : {false, true}) {
        AppSettings().CascadeWorksheets = cascade;
        frmOptions options(nullptr);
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
        editor.txtCopyright->insert(QString(45, u'x'));
        EXPECT_EQ(editor.txtCopyright->text().size(), kNoticeMaxLength);
        editor.cmdOK->click();
        EXPECT_EQ(AppSettings().CR, QString(40, u'x'));
        EXPECT_EQ(Stored(QStringLiteral("CR")), QString(40, u'x'));
    }
    {
        // Closing without OK leaves the notice as it was.
        frmCopyright editor(nullptr);
        editor.txtCopyright->setText(QStringLiteral("changed"));
        editor.reject();
        EXPECT_EQ(AppSettings().CR, QString(40, u'x'));
    }
}

TEST_F(ShellDialogs, AboutShowsTheBuildsVersion)
{
    frmAbout about(nullptr);
    EXPECT_EQ(about.lblVersion->text(), QStringLiteral("Version  %1.%2.%3")
                                            .arg(KARTAVEL_VERSION_MAJOR)
                                            .arg(KARTAVEL_VERSION_MINOR)
                                            .arg(KARTAVEL_VERSION_REVISION));
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About Kartavel 2"));
}
