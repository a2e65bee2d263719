/*
 * Checks that QueryRegistrySettings fills AppSettings() and MRUList() from the settings store: the
 * defaults on an empty store, values written by other tools, the rules for Tips and the notice
 * text, and a bad value reported in a message box while loading goes on. Before each test the
 * fixture empties the store and resets both globals, and the BoxRecorder catches message boxes so
 * their text can be checked.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include "settings/app_settings.h"
#include "settings/settings_store.h"
#include "util/error_reporting.h"
#include "test_support.h"
#include "util/message_box.h"

using namespace kartavel;

namespace {
class AppSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clearing and syncing puts the emptied store into the file before anything reads it; the
        // globals are reset too, since loading leaves a field untouched when its stored value is
        // bad.
        raw().clear();
        raw().sync();
        AppSettings() = AppSettingsData{};
        MRUList() = MRUListData{};
    }
    static QSettings &raw() { return test::RawSettings(); }
    test::BoxRecorder recorder;
    std::vector<BoxRequest> &boxes = recorder.boxes;
};
} // namespace

TEST_F(AppSettingsTest, FirstStartGivesTheDefaults)
{
    QueryRegistrySettings();
    const AppSettingsData &s = AppSettings();
    EXPECT_EQ(s.TextColor, 0);
    EXPECT_EQ(s.LineColor, 0);
    EXPECT_EQ(s.LineWidth, 5);
    EXPECT_EQ(s.LMargin, 0);
    EXPECT_EQ(s.TMargin, 0);
    EXPECT_FALSE(s.BWPrinting);
    EXPECT_FALSE(s.MarginAdjustment);
    EXPECT_FALSE(s.CascadeWorksheets);
    EXPECT_EQ(s.CR, QStringLiteral("Made with Kartavel 2"));
    EXPECT_FALSE(s.Tips);
    for (const QString &p : MRUList())
        EXPECT_TRUE(p.isEmpty());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(AppSettingsTest, StoredValuesAreRead)
{
    // The file as another tool writes it: texts, and LineWidth as a typed
    // 32-bit number (the registry's DWORD) rather than as text.
    raw().sync();
    {
        // The file is written directly, with syncs before and after, so QSettings neither writes
        // its cached state over it nor keeps reading the old contents.
        QDir().mkpath(QFileInfo(raw().fileName()).path());
        QFile f(raw().fileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[MRU]\n"
                "FileName3=/home/t/a b.mw1\n"
                "[Options]\n"
                "CascadeWorksheets=True\n"
                "[Printing]\n"
                "TextColor=255\n"
                "LMargin=-180\n"
                "BWPrinting=True\n"
                "LineWidth=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\a)\n");
    }
    raw().sync();
    ASSERT_EQ(raw().value(QStringLiteral("Printing/LineWidth")).typeId(), QMetaType::Int);
    QueryRegistrySettings();
    EXPECT_EQ(AppSettings().TextColor, 255);
    EXPECT_EQ(AppSettings().LMargin, -180);
    EXPECT_TRUE(AppSettings().BWPrinting);
    EXPECT_TRUE(AppSettings().CascadeWorksheets);
    EXPECT_EQ(AppSettings().LineWidth, 7);
    // FileName3 fills index 3 of the list.
    EXPECT_EQ(MRUList()[3], QStringLiteral("/home/t/a b.mw1"));
}

TEST_F(AppSettingsTest, TipsAndNoticeRules)
{
    struct Case {
        const char *stored; // nullptr: no value
        bool tips;
    };
    // Both "1" and "True" turn tips on, and a missing value leaves them off.
    const Case cases[] = {{"1", true}, {"True", true}, {"0", false}, {"False", false}, {nullptr, false}};
    for (const Case &c : cases) {
        raw().clear();
        if (c.stored)
            WriteTextSetting(key::kOptions, QStringLiteral("Tips"), QString::fromLatin1(c.stored));
        // An empty stored notice still loads as the default text.
        WriteTextSetting(key::kOptions, QStringLiteral("CR"), QString());
        AppSettings() = AppSettingsData{};
        QueryRegistrySettings();
        EXPECT_EQ(AppSettings().Tips, c.tips) << (c.stored ? c.stored : "(none)");
        EXPECT_EQ(AppSettings().CR, QStringLiteral("Made with Kartavel 2"));
    }
}

TEST_F(AppSettingsTest, GarbageIsReportedAndLoadingGoesOn)
{
    WriteTextSetting(key::kPrinting, QStringLiteral("LineWidth"), QStringLiteral("wide"));
    WriteTextSetting(key::kPrinting, QStringLiteral("TMargin"), QStringLiteral("90"));
    AppSettings().LineWidth = 0;
    QueryRegistrySettings();
    // Only the bad LineWidth is reported: one box, while TMargin loads silently.
    ASSERT_EQ(boxes.size(), 1u);
    // The report uses CRLF line endings and gives error number 13 with module, procedure and line.
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("Error: 13\r\n")));
    // The report names the setting and its value.
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("Printing\\LineWidth\" (\"wide\")")))
        << boxes[0].text.toStdString();
    EXPECT_TRUE(boxes[0].text.contains(
        QStringLiteral("Module: modQueryRegistry\r\nProcedure: QueryRegistrySettings\r\nLine: 0")));
    EXPECT_EQ(AppSettings().LineWidth, 0); // keeps its value from before
    EXPECT_EQ(AppSettings().TMargin, 90);  // and the next value still loads
}
