/*
 * Checks the worksheet that newWorksheet builds from the built-in defaults, then how settings
 * written with put() change it. The auto-date setting picks which header or footer field gets the
 * date, and the auto-quote settings pick the source of header field 5. Other tests cover opening a
 * saved worksheet and how SetupForm lays out the window, control panel, page and bottom strip for
 * each orientation. Loops that build several worksheets clear raw() and call ResetWorksheetGlobals
 * between cases, so one case's settings never reach the next.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "content/riddles.h"
#include "layout/worksheet_setup.h"
#include "worksheet_fixture.h"

using namespace kartavel;
using namespace kartavel::test;

namespace {
// Adds nothing of its own: newWorksheet, the recorded message boxes and the put/raw settings store
// all come from WorksheetFixture.
class WorksheetSetupTest : public WorksheetFixture {};
} // namespace

TEST_F(WorksheetSetupTest, NewWorksheetFromTheBuiltInDefaults)
{
    Worksheet &ws = newWorksheet();
    const auto &h = ws.lblHeaderTextFields;
    const auto &f = ws.lblFooterTextFields;
    EXPECT_EQ(h[0].caption(), QStringLiteral("Name:"));
    EXPECT_EQ(h[1].caption(), QStringLiteral("Date:"));
    EXPECT_EQ(h[4].caption(), QStringLiteral("Map"));
    // Header fields 0, 1 and 4 are shown; 2, 3, 5 and 6 are hidden.
    EXPECT_TRUE(h[0].visible && h[1].visible && h[4].visible);
    EXPECT_FALSE(h[2].visible || h[3].visible || h[5].visible || h[6].visible);
    for (const PageLabel &l : h)
        EXPECT_EQ(l.font().name, QStringLiteral("Arial"));
    EXPECT_TRUE(h[4].font().bold);
    EXPECT_TRUE(h[5].font().italic);
    EXPECT_DOUBLE_EQ(h[4].font().size, 9.75);
    EXPECT_EQ(h[5].caption(), kFixedRiddle);
    EXPECT_EQ(ws.txtWrapHeader[0].tag, QString());
    EXPECT_FALSE(f[1].visible);
    EXPECT_TRUE(f[2].visible);
    // Footer field 0 takes its caption from AppSettings().CR as it stands.
    EXPECT_EQ(f[0].caption(), AppSettings().CR);
    EXPECT_DOUBLE_EQ(f[0].font().size, 4.5);
    EXPECT_DOUBLE_EQ(f[1].font().size, 6);
    EXPECT_DOUBLE_EQ(f[2].font().size, 6.75);
    EXPECT_TRUE(f[2].font().bold);
    // Without any settings written, auto quote is on, auto date is off, the comment source is
    // "Riddle" and the date goes to "Field 2".
    EXPECT_TRUE(ws.mblnAutoQuote);
    EXPECT_FALSE(ws.mblnAutoDate);
    EXPECT_EQ(ws.mstrComments, QStringLiteral("Riddle"));
    EXPECT_EQ(ws.mstrDateField, QStringLiteral("Field 2"));
    EXPECT_FALSE(ws.picImageContainer.visible);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(WorksheetSetupTest, HeaderDateIsTheFullMonthAndTheDay)
{
    // Built from the system locale, so the test holds in any language; the day has no leading zero
    // ("5", not "05").
    const QLocale locale = QLocale::system();
    EXPECT_EQ(HeaderDate(QDate(2026, 3, 5)), locale.monthName(3) + QStringLiteral(" 5"));
    EXPECT_EQ(HeaderDate(QDate(2026, 11, 23)), locale.monthName(11) + QStringLiteral(" 23"));
}

// The date replaces the whole caption of the field it names, shown or not.
TEST_F(WorksheetSetupTest, AutoDateGoesIntoTheNamedField)
{
    struct Case {
        const char *field;
        int header;  // -1: none
        bool footer; // footer field 1
    };
    // The worksheet must stamp the fixture's fixed date, so the expected caption is that date
    // formatted by HeaderDate.
    const QString date = HeaderDate(kFixedDate);
    // "Field 1" to "Field 4" go to header fields 0 to 3 and "Field 5" to footer field 1. "Field 9"
    // names no field, so no caption may change.
    for (const Case &c : {Case{"Field 1", 0, false}, Case{"Field 2", 1, false}, Case{"Field 3", 2, false},
                          Case{"Field 4", 3, false}, Case{"Field 5", -1, true}, Case{"Field 9", -1, false}}) {
        SCOPED_TRACE(c.field);
        raw().clear();
        put(key::kAutoInsert, QStringLiteral("AutoDate"), QStringLiteral("1"));
        put(key::kAutoInsert, QStringLiteral("DateField"), QString::fromLatin1(c.field));
        Worksheet &ws = newWorksheet();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(ws.lblHeaderTextFields[i].caption() == date, i == c.header) << i;
        EXPECT_EQ(ws.lblFooterTextFields[1].caption() == date, c.footer);
        if (c.header == 1) {
            // The date replaces the caption outright rather than being added after "Date:".
            EXPECT_FALSE(ws.lblHeaderTextFields[1].caption().contains(QStringLiteral("Date:")));
        }
        if (c.footer) {
            EXPECT_FALSE(ws.lblFooterTextFields[1].visible);
        }
        ResetWorksheetGlobals();
    }
}

TEST_F(WorksheetSetupTest, AutoQuoteDrawsFromTheChosenSource)
{
    struct Case {
        const char *comments;
        const char *autoQuote;
        QString expected;
    };
    // Expected when the source name is unknown ("Limerick") or when auto quote is "0".
    const QString fallback = QStringLiteral("Why didn't the ocean say hello? Because it waves.");
    const Case cases[] = {
        {"Riddle", "1", kFixedRiddle}, {"Quotation", "1", kFixedQuotation}, {"Custom", "1", kFixedCustom},
        {"Limerick", "1", fallback},   {"Riddle", "0", fallback},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.comments << c.autoQuote);
        raw().clear();
        put(key::kAutoInsert, QStringLiteral("Comments"), QString::fromLatin1(c.comments));
        put(key::kAutoInsert, QStringLiteral("AutoQuote"), QString::fromLatin1(c.autoQuote));
        Worksheet &ws = newWorksheet();
        EXPECT_EQ(ws.lblHeaderTextFields[5].caption(), c.expected);
        ResetWorksheetGlobals();
    }
}

TEST_F(WorksheetSetupTest, EmptyCustomListLeavesTheRiddleFieldEmpty)
{
    // Stubs the custom source to return nothing, as an empty custom list would; the field must
    // stay empty rather than fall back to the fixed line.
    AutoInsert().RandomCustomQuote = [] { return QString(); };
    put(key::kAutoInsert, QStringLiteral("Comments"), QStringLiteral("Custom"));
    // Shows header field 5, so the empty caption is checked on a visible field.
    put(key::kVisible, QStringLiteral("Header5"), QStringLiteral("1"));
    Worksheet &ws = newWorksheet();
    EXPECT_TRUE(ws.lblHeaderTextFields[5].caption().isEmpty());
    EXPECT_TRUE(ws.txtWrapHeader[0].text.isEmpty());
}

// Opening a saved worksheet skips the picture step: no message for its file.
TEST_F(WorksheetSetupTest, OpeningSkipsThePictureStep)
{
    put(key::kPicture, QStringLiteral("PicturePath"), QStringLiteral("/nowhere/clip.bmp"));
    // With the opening flag set, the picture path setting is not read, so no message appears for
    // the missing file.
    gblnOpeningWorksheet() = true;
    Worksheet &ws = newWorksheet();
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(ws.mstrPicturePath.isEmpty());
}

TEST_F(WorksheetSetupTest, SetupFormSizesWindowAndPanels)
{
    Worksheet &ws = newWorksheet();
    ws.window.left = 1200;
    ws.window.top = 800;
    struct Case {
        quint8 orientation;
        QRectF window, panel, page;
        bool strip;
    };
    // The control panel is 2910 wide in both orientations, and the page starts right after it at x
    // = 2910. The landscape page is 8010 by 6120 with the strip shown; the portrait page is 6210
    // by 7920, the full panel height, with the strip hidden.
    const Case cases[] = {
        {kLandscape, {0, 0, 11020, 8295}, {0, 0, 2910, 7920}, {2910, 0, 8010, 6120}, true},
        {kPortrait, {0, 0, 9210, 8295}, {0, 0, 2910, 7920}, {2910, 0, 6210, 7920}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.orientation));
        ws.mbytOrientation = c.orientation;
        SetupForm(ws);
        EXPECT_EQ(ws.window.rect(), c.window);
        EXPECT_EQ(ws.picControlPanel.rect(), c.panel);
        EXPECT_EQ(ws.picWorksheet.rect(), c.page);
        EXPECT_EQ(ws.picBottomFrame.visible, c.strip);
    }
    // Checked after the portrait case: the strip keeps its place under the landscape page (6120 +
    // 1800 = 7920) even while hidden.
    EXPECT_EQ(ws.picBottomFrame.rect(), QRectF(2910, 6120, 8010, 1800));
}

TEST_F(WorksheetSetupTest, CascadingWindowsKeepTheirPlace)
{
    Worksheet &ws = newWorksheet();
    // With cascading on, SetupForm leaves the window's left and top as they were. The page loses
    // the non-client height: 8295 − 420 = 7875.
    AppSettings().CascadeWorksheets = true;
    ws.window.left = 1200;
    ws.window.top = 800;
    ws.nonClientHeight = 420;
    SetupForm(ws);
    EXPECT_DOUBLE_EQ(ws.window.left, 1200);
    EXPECT_DOUBLE_EQ(ws.window.top, 800);
    EXPECT_DOUBLE_EQ(ws.picWorksheet.height, 8295 - 420);
}

// Out of the box the header draws from the built-in lists and stamps today.
TEST(AutoInsertSources, DrawFromTheBuiltInListsAndToday)
{
    // Default-constructed with no stubs, so the random picks can only be checked for membership in
    // the built-in lists.
    const AutoInsertSources sources;
    EXPECT_TRUE(BuiltInRiddles().contains(sources.RandomRiddle()));
    EXPECT_TRUE(BuiltInQuotations().contains(sources.RandomQuotation()));
    EXPECT_EQ(sources.Today(), QDate::currentDate());
}
