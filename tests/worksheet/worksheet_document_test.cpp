/*
 * Checks a Worksheet and the run-wide worksheet list on their own, with no window shown. The first
 * two tests look at one Worksheet: the elements it is designed with, and the place name entries
 * that LoadWordListControls adds. The others go through the global accessors (gfrmActiveWorksheet,
 * gfrmWorksheets, gintWorksheetCount, gblnFormLoading). There the calls must come in a set order:
 * CreateWorksheet, then BeginWorksheetLoad, which numbers the worksheet, makes it active and sets
 * the loading flag, then ActivateWorksheet, which clears the flag, and last UnloadWorksheet.
 */
#include <gtest/gtest.h>

#include "util/error.h"
#include "worksheet_fixture.h"

using namespace kartavel;
using namespace kartavel::test;

namespace {
// Gives the shared fixture this suite's name and adds nothing of its own.
class WorksheetDocumentTest : public WorksheetFixture {};
} // namespace

TEST_F(WorksheetDocumentTest, DesignedPageElements)
{
    const Worksheet ws;
    EXPECT_EQ(ws.caption, QStringLiteral("Map Worksheet"));
    EXPECT_EQ(ws.lblHeaderTextFields[4].caption(), QStringLiteral("Map Challenge"));
    EXPECT_TRUE(ws.lblHeaderTextFields[4].font().bold);
    EXPECT_TRUE(ws.lblHeaderTextFields[4].wordWrap());
    EXPECT_DOUBLE_EQ(ws.lblHeaderTextFields[4].width(), 3270);
    EXPECT_FALSE(ws.lblHeaderTextFields[5].visible);
    EXPECT_TRUE(ws.lblHeaderTextFields[5].font().italic);
    EXPECT_FALSE(ws.txtWrapHeader[0].visible);
    EXPECT_FALSE(ws.picImageContainer.visible);
    EXPECT_EQ(ws.picImageContainer.rect().size(), QSizeF(1905, 1290));
    EXPECT_EQ(ws.lblFooterTextFields[2].caption(), QStringLiteral("Answer Key"));
    EXPECT_EQ(ws.lblFooterTextFields[2].alignment, Alignment::Right);
    EXPECT_EQ(ws.lblFooterTextFields[2].foreColor, RGBRef(192, 0, 0));
    EXPECT_EQ(ws.lblNumber(1).caption(), QStringLiteral("1."));
    EXPECT_EQ(ws.lblWordList(1).caption(), QStringLiteral("WordList"));
    // A fresh worksheet holds only its one designed entry; the others come from
    // LoadWordListControls.
    EXPECT_EQ(ws.wordListEntries(), 1);
    EXPECT_EQ(ws.mbytOrientation, kPortrait);
    EXPECT_FLOAT_EQ(ws.msngLineWidth, 0.3f);
    EXPECT_FLOAT_EQ(ws.msngWordListFontSize, 6.75f);
}

TEST_F(WorksheetDocumentTest, PlaceNameEntriesAreLoadedOnce)
{
    Worksheet ws;
    // Before loading, entry 2 does not exist, so asking for it throws instead of growing the list.
    EXPECT_THROW(ws.lblNumber(2), KartavelError);
    ws.LoadWordListControls();
    // A second call must not add the entries again, so the count stays at kMaxPlaceNames.
    ws.LoadWordListControls();
    EXPECT_EQ(ws.wordListEntries(), kMaxPlaceNames);
    // Loaded entries start hidden. Indices run from 1 to 100: index 0 and index 101 both throw.
    EXPECT_FALSE(ws.lblWordList(100).visible);
    EXPECT_FALSE(ws.linHorizontal(100).visible);
    EXPECT_THROW(ws.lblNumber(0), KartavelError);
    EXPECT_THROW(ws.lblNumber(101), KartavelError);
}

// Numbers are never reused during a run: closing worksheet 1 leaves its
// entry, and the next worksheet is number 2.
TEST_F(WorksheetDocumentTest, WorksheetsAreNumberedAndNeverRemoved)
{
    EXPECT_EQ(gfrmActiveWorksheet(), nullptr);
    // With no worksheet, the pointer accessor gives null but the reference accessor throws.
    EXPECT_THROW(ActiveWorksheet(), KartavelError);

    Worksheet &first = CreateWorksheet();
    BeginWorksheetLoad(first);
    // The loading flag stays set from BeginWorksheetLoad until the first ActivateWorksheet.
    EXPECT_TRUE(gblnFormLoading());
    EXPECT_EQ(first.mintWorksheetIndex, 1);
    EXPECT_EQ(gfrmActiveWorksheet(), &first);
    ActivateWorksheet(first);
    EXPECT_FALSE(gblnFormLoading());
    // Unloading clears the active pointer but keeps the entry in gfrmWorksheets, marked unloaded.
    UnloadWorksheet(first);
    EXPECT_EQ(gfrmActiveWorksheet(), nullptr);

    Worksheet &second = CreateWorksheet();
    BeginWorksheetLoad(second);
    EXPECT_EQ(gintWorksheetCount(), 2);
    EXPECT_EQ(second.mintWorksheetIndex, 2);
    // The list is 1-based and read with operator(); index 3, one past its end, throws.
    EXPECT_EQ(gfrmWorksheets().size(), 2);
    EXPECT_EQ(gfrmWorksheets()(1), &first);
    EXPECT_TRUE(gfrmWorksheets()(1)->unloaded);
    EXPECT_EQ(gfrmWorksheets()(2), &second);
    EXPECT_EQ(&ActiveWorksheet(), &second);
    EXPECT_THROW(gfrmWorksheets()(3), KartavelError);
}

// Setting up a worksheet leaves handlers quiet until the window is first
// activated: a zoom change then does nothing.
TEST_F(WorksheetDocumentTest, HandlersAreQuietWhileLoading)
{
    Worksheet &ws = CreateWorksheet();
    BeginWorksheetLoad(ws);
    ws.mlngBaseXSize = 4000;
    ws.mlngBaseYSize = 3000;
    // The base sizes give the zoom something to work with, yet while loading the request to go to
    // 40 is dropped: the label and the factor keep their 100% start.
    ZoomFrame(ws, 40, false);
    EXPECT_EQ(ws.lblZoom, QStringLiteral("100%"));
    EXPECT_FLOAT_EQ(ws.msngZoom, 1.0f);
    ws.mbytOrientation = kPortrait;
    // The orientation change is dropped in the same way, so portrait stays.
    ChangeOrientation(ws, kLandscape);
    EXPECT_EQ(ws.mbytOrientation, kPortrait);
}
