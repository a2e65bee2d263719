/*
 * Checks how QueryRegistryWorksheet fills the WorksheetDefaults global from stored settings. Each
 * test starts from an empty raw settings store and freshly reset WorksheetDefaults and AppSettings
 * globals. It writes values as text under a section suffix and a name through WriteTextSetting,
 * then calls the reader and inspects the global. The cases run from no keys at all, through stored
 * values, empty text and flag spellings, to the footer notice taken from AppSettings().CR and a
 * value that cannot be converted. Message-box requests go to the BoxRecorder, so a test can demand
 * that none, or exactly one, was raised.
 */
#include <gtest/gtest.h>

#include <QSettings>

#include "settings/app_settings.h"
#include "settings/settings_store.h"
#include "settings/worksheet_defaults.h"
#include "test_support.h"
#include "util/message_box.h"

using namespace kartavel;

namespace {
class WorksheetDefaultsTest : public ::testing::Test {
protected:
    // Both the store and the globals are reset because the reader keeps a field's earlier value
    // when a stored one cannot be converted. Without the reset, a value left by an earlier test
    // could decide the result of a later one.
    void SetUp() override
    {
        raw().clear();
        raw().sync();
        WorksheetDefaults() = WorksheetDefaultsData{};
        AppSettings() = AppSettingsData{};
        // The reader copies this into FooterText[0], so the built-in page test can expect the
        // known text "notice".
        AppSettings().CR = QStringLiteral("notice");
    }
    static QSettings &raw() { return test::RawSettings(); }
    // Every value is stored as text, numbers and flags included, so each test also exercises the
    // reader's conversion of text to bool and float.
    static void put(const QString &suffix, const QString &name, const QString &text)
    {
        WriteTextSetting(suffix, name, text);
    }
    test::BoxRecorder recorder;
    std::vector<BoxRequest> &boxes = recorder.boxes;
};
} // namespace

TEST_F(WorksheetDefaultsTest, NoWorksheetKeyGivesTheBuiltInPage)
{
    QueryRegistryWorksheet();
    const WorksheetDefaultsData &d = WorksheetDefaults();
    EXPECT_FALSE(d.PictureVisible);
    EXPECT_FALSE(d.PictureLeft);
    EXPECT_TRUE(d.PicturePath.isEmpty());
    EXPECT_EQ(d.Font, QStringLiteral("Arial"));
    const char *texts[] = {"Name:",
                           "Date:",
                           "Class:",
                           "Teacher:",
                           "Map",
                           "Why didn't the ocean say hello? Because it waves.",
                           "Complete the Activity."};
    // The three arrays are read by the same index up to kHeaderFieldCount and hold seven entries
    // each, one per header field.
    const bool visible[] = {true, true, false, false, true, false, false};
    const float sizes[] = {6, 6, 6, 6, 9.75f, 4.5f, 5.25f};
    for (int i = 0; i < kHeaderFieldCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(d.HeaderText[i], QString::fromLatin1(texts[i]));
        EXPECT_EQ(d.HeaderVisible[i], visible[i]);
        EXPECT_FLOAT_EQ(d.HeaderFontSize[i], sizes[i]);
    }
    EXPECT_EQ(d.FooterText[0], QStringLiteral("notice"));
    EXPECT_EQ(d.FooterText[1], QStringLiteral("WS#:"));
    EXPECT_TRUE(d.FooterText[2].isEmpty());
    EXPECT_FALSE(d.FooterVisible[1]);
    EXPECT_FLOAT_EQ(d.FooterFontSize[0], 4.5f);
    EXPECT_FLOAT_EQ(d.FooterFontSize[1], 6.0f);
    EXPECT_FLOAT_EQ(d.FooterFontSize[2], 6.75f);
    EXPECT_FALSE(d.AutoDate);
    EXPECT_TRUE(d.AutoQuote);
    EXPECT_EQ(d.Comments, QStringLiteral("Riddle"));
    EXPECT_EQ(d.DateField, QStringLiteral("Field 2"));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(WorksheetDefaultsTest, StoredValuesAreRead)
{
    // Flags are stored in several spellings. "1", "True" and "-1" must each read as true and "0"
    // as false, as the checks of PictureVisible, PictureLeft, AutoDate and HeaderVisible[0] show.
    put(key::kPicture, QStringLiteral("PictureVisible"), QStringLiteral("1"));
    put(key::kPicture, QStringLiteral("PictureLeft"), QStringLiteral("True"));
    put(key::kPicture, QStringLiteral("PicturePath"), QStringLiteral("/pics/globe.bmp"));
    put(key::kFont, QStringLiteral("Font"), QStringLiteral("Times New Roman"));
    put(key::kText, QStringLiteral("Header4"), QStringLiteral("Rivers of Europe"));
    put(key::kVisible, QStringLiteral("Header2"), QStringLiteral("1"));
    put(key::kVisible, QStringLiteral("Header0"), QStringLiteral("0"));
    put(key::kFont, QStringLiteral("Header4"), QStringLiteral("12"));
    put(key::kText, QStringLiteral("Footer1"), QStringLiteral("Sheet 4"));
    put(key::kVisible, QStringLiteral("Footer1"), QStringLiteral("1"));
    put(key::kFont, QStringLiteral("Footer1"), QStringLiteral("7.5"));
    put(key::kAutoInsert, QStringLiteral("AutoDate"), QStringLiteral("-1"));
    put(key::kAutoInsert, QStringLiteral("Comments"), QStringLiteral("Quotation"));
    put(key::kAutoInsert, QStringLiteral("DateField"), QStringLiteral("Field 5"));

    QueryRegistryWorksheet();
    const WorksheetDefaultsData &d = WorksheetDefaults();
    EXPECT_TRUE(d.PictureVisible);
    EXPECT_TRUE(d.PictureLeft);
    EXPECT_EQ(d.PicturePath, QStringLiteral("/pics/globe.bmp"));
    EXPECT_EQ(d.Font, QStringLiteral("Times New Roman"));
    EXPECT_EQ(d.HeaderText[4], QStringLiteral("Rivers of Europe"));
    // Header0 has only its visible flag stored, so its text keeps the built-in "Name:". In the
    // same way FooterFontSize[0] stays 4.5.
    EXPECT_EQ(d.HeaderText[0], QStringLiteral("Name:"));
    EXPECT_TRUE(d.HeaderVisible[2]);
    EXPECT_FALSE(d.HeaderVisible[0]);
    EXPECT_FLOAT_EQ(d.HeaderFontSize[4], 12.0f);
    EXPECT_EQ(d.FooterText[1], QStringLiteral("Sheet 4"));
    EXPECT_TRUE(d.FooterVisible[1]);
    EXPECT_FLOAT_EQ(d.FooterFontSize[1], 7.5f);
    EXPECT_FLOAT_EQ(d.FooterFontSize[0], 4.5f);
    EXPECT_TRUE(d.AutoDate);
    EXPECT_EQ(d.Comments, QStringLiteral("Quotation"));
    EXPECT_EQ(d.DateField, QStringLiteral("Field 5"));
}

// Empty text means "take the default"; blanks are a text of their own.
TEST_F(WorksheetDefaultsTest, EmptyTextTakesTheDefaultButBlanksStay)
{
    put(key::kText, QStringLiteral("Header1"), QString());
    put(key::kText, QStringLiteral("Header3"), QStringLiteral("   "));
    QueryRegistryWorksheet();
    EXPECT_EQ(WorksheetDefaults().HeaderText[1], QStringLiteral("Date:"));
    EXPECT_EQ(WorksheetDefaults().HeaderText[3], QStringLiteral("   "));
}

TEST_F(WorksheetDefaultsTest, AutoQuoteFollowsTheStoredFlag)
{
    struct Case {
        const char *stored;
        bool expected;
    };
    // A missing key must read as true, the built-in value, while "False" reads as false just like
    // "0".
    for (const Case &c : {Case{"0", false}, Case{"1", true}, Case{nullptr, true}, Case{"False", false}}) {
        SCOPED_TRACE(c.stored ? c.stored : "missing");
        // The store is emptied for each case so the key from the previous case cannot be read
        // again.
        raw().clear();
        raw().sync();
        if (c.stored)
            put(key::kAutoInsert, QStringLiteral("AutoQuote"), QString::fromLatin1(c.stored));
        QueryRegistryWorksheet();
        EXPECT_EQ(WorksheetDefaults().AutoQuote, c.expected);
    }
}

// The notice text is copied from the application settings at every call, so
// an edited notice shows on the next worksheet.
TEST_F(WorksheetDefaultsTest, NoticeTextFollowsTheApplicationSettings)
{
    QueryRegistryWorksheet();
    EXPECT_EQ(WorksheetDefaults().FooterText[0], QStringLiteral("notice"));
    AppSettings().CR = QStringLiteral("Copy freely for your class");
    QueryRegistryWorksheet();
    EXPECT_EQ(WorksheetDefaults().FooterText[0], QStringLiteral("Copy freely for your class"));
}

// A garbage value is reported, keeps the field's earlier value, and the rest
// is still read.
TEST_F(WorksheetDefaultsTest, UnconvertibleValueIsReportedAndKeepsTheOldValue)
{
    // A first good read sets 14, a value unlike the built-in one, so keeping the old value can be
    // told apart from falling back to the default.
    put(key::kFont, QStringLiteral("Header4"), QStringLiteral("14"));
    QueryRegistryWorksheet();
    ASSERT_FLOAT_EQ(WorksheetDefaults().HeaderFontSize[4], 14.0f);

    put(key::kFont, QStringLiteral("Header4"), QStringLiteral("big"));
    // Stored next to the bad value, DateField shows that reading goes on after the failure.
    put(key::kAutoInsert, QStringLiteral("DateField"), QStringLiteral("Field 3"));
    QueryRegistryWorksheet();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("modQueryRegistry")));
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("QueryRegistryWorksheet")));
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("Error: 13")));
    // The message names the setting path and quotes the rejected text. The stream prints the whole
    // text when the check fails.
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("Font\\Header4\" (\"big\")")))
        << boxes[0].text.toStdString();
    EXPECT_FLOAT_EQ(WorksheetDefaults().HeaderFontSize[4], 14.0f);
    // Font size 5 was never stored, so it keeps its built-in 4.5 through the failed read.
    EXPECT_FLOAT_EQ(WorksheetDefaults().HeaderFontSize[5], 4.5f);
    EXPECT_EQ(WorksheetDefaults().DateField, QStringLiteral("Field 3"));
}
