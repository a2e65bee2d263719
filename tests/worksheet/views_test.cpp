// The two views of a worksheet on the document alone: which list entries,
// map labels, auto numbers and the "Answer Key" mark each view shows.
#include <gtest/gtest.h>

#include "test_support.h"
#include "worksheet/views.h"
#include "worksheet/worksheet.h"

using namespace kartavel;

namespace {

class ViewsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ws.LoadWordListControls();
        ws.mintPlaceNameCount = kNames;
        for (int k = 1; k <= kNames; ++k) {
            ws.lblNumber(k).setCaption(QStringLiteral("%1.").arg(k));
            ws.lblWordList(k).setCaption(QStringLiteral("Place %1").arg(k));
        }
        // The teacher's drawings join the "Frame" layer, as on a real map.
        canvas::Picture p;
        const canvas::Handle frame = p.addLayer(QStringLiteral("Frame"));
        const auto text = [&](const QString &t, const QString &tagValue) {
            const canvas::Handle h =
                p.addText(frame, QRectF(100, 100, 600, 200), t, QStringLiteral("Arial"), 10);
            if (!tagValue.isEmpty())
                p.findForEdit(h)->setTag(t, tagValue);
            return h;
        };
        labels = {text(QStringLiteral("Paris"), kTextLabelTag), text(QStringLiteral("Rome"), kTextLabelTag)};
        numbers = {text(QStringLiteral("1"), kNumberLabelTag), text(QStringLiteral("2"), kNumberLabelTag)};
        plain = text(QStringLiteral("Note"), QString());
        ws.mdMap.setPicture(p);
    }

    bool visible(canvas::Handle h) const { return ws.mdMap.picture().at(h).visible; }

    // Puts every element in the state opposite to `expected` so that a view
    // that leaves one alone shows up.
    void scramble(bool names, bool nums, bool lines)
    {
        for (int k = 1; k <= kNames; ++k) {
            ws.lblWordList(k).visible = !names;
            ws.lblNumber(k).visible = !nums;
            ws.linHorizontal(k).visible = !lines;
        }
    }

    static constexpr int kNames = 7;
    Worksheet ws;
    std::vector<canvas::Handle> labels, numbers;
    canvas::Handle plain = 0;
};

TEST_F(ViewsTest, PlaceNamesListInEachViewAndOption)
{
    struct Case {
        bool worksheetView;
        bool include;
        int option;
        bool names, nums, lines;
    };
    const Case cases[] = {
        {true, true, kShowPlaceNames, true, false, false},
        {true, true, kShowNumbers, false, true, true},
        {true, true, kShowBoth, true, true, false},
        {true, false, kShowPlaceNames, false, false, false},
        {true, false, kShowNumbers, false, false, false},
        {true, false, kShowBoth, false, false, false},
        {false, true, kShowPlaceNames, true, true, false},
        {false, true, kShowNumbers, true, true, false},
        {false, true, kShowBoth, true, true, false},
        {false, false, kShowPlaceNames, false, false, false},
        {false, false, kShowNumbers, false, false, false},
        {false, false, kShowBoth, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "worksheet view " << c.worksheetView << ", list " << c.include
                                        << ", option " << c.option);
        ws.chkIncludePlcNmsList = c.include;
        ws.optPlaceNamesList = c.option;
        scramble(c.names, c.nums, c.lines);
        // Beyond the list: never shown, always hidden (a damaged count must
        // not leave a name on the students' sheet).
        ws.lblWordList(kNames + 1).visible = true;
        if (c.worksheetView)
            WorksheetView(ws);
        else
            AnswerKeyView(ws);
        for (int k = 1; k <= kNames; ++k) {
            EXPECT_EQ(ws.lblWordList(k).visible, c.names) << k;
            EXPECT_EQ(ws.lblNumber(k).visible, c.nums) << k;
            EXPECT_EQ(ws.linHorizontal(k).visible, c.lines) << k;
        }
        EXPECT_EQ(ws.lblWordList(kNames + 1).visible, c.names);
        EXPECT_EQ(ws.lblView, c.worksheetView ? QStringLiteral("Worksheet View")
                                              : QStringLiteral("Design and Answer Key View"));
        EXPECT_EQ(ws.lblFooterTextFields[2].visible, !c.worksheetView);
    }
}

TEST_F(ViewsTest, MapLabelsAndAutoNumbersInEachView)
{
    for (const bool showLabels : {true, false}) {
        for (const bool showNumbers : {true, false}) {
            SCOPED_TRACE(testing::Message() << "labels " << showLabels << ", numbers " << showNumbers);
            ws.chkMapLabels = {showLabels, showNumbers};
            ws.mdMap.setDrawTool(3);
            WorksheetView(ws);
            EXPECT_EQ(ws.mdMap.DrawTool(), 0);
            for (canvas::Handle h : labels)
                EXPECT_EQ(visible(h), showLabels);
            for (canvas::Handle h : numbers)
                EXPECT_EQ(visible(h), showNumbers);
            EXPECT_TRUE(visible(plain)); // an untagged text is the teacher's, in both views
            AnswerKeyView(ws);
            for (canvas::Handle h : labels)
                EXPECT_TRUE(visible(h));
            for (canvas::Handle h : numbers)
                EXPECT_TRUE(visible(h));
        }
    }
}

TEST_F(ViewsTest, ReapplyFollowsTheToggle)
{
    ws.optPlaceNamesList = kShowNumbers;
    ws.chkPreviewWorksheet = true;
    ReapplyView(ws);
    EXPECT_TRUE(InWorksheetView(ws));
    EXPECT_TRUE(ws.linHorizontal(1).visible);
    EXPECT_FALSE(ws.lblWordList(1).visible);
    ws.chkPreviewWorksheet = false;
    ReapplyView(ws);
    EXPECT_FALSE(InWorksheetView(ws));
    EXPECT_FALSE(ws.linHorizontal(1).visible);
    EXPECT_TRUE(ws.lblWordList(1).visible);
}

// No names: the views switch without touching any list entry; a count
// beyond the page's entries (a damaged file) stops at the last one quietly.
TEST_F(ViewsTest, CountsOutsideTheListAreSafe)
{
    test::BoxRecorder recorder;
    ws.mintPlaceNameCount = 0;
    ws.lblNumber(1).visible = true;
    ws.lblWordList(1).visible = false;
    ws.linHorizontal(1).visible = true;
    ws.optPlaceNamesList = kShowBoth;
    WorksheetView(ws);
    AnswerKeyView(ws);
    EXPECT_TRUE(ws.lblNumber(1).visible); // showing reaches only the entries in use
    EXPECT_FALSE(ws.lblWordList(1).visible);
    EXPECT_FALSE(ws.linHorizontal(1).visible); // hiding reaches every entry

    ws.mintPlaceNameCount = 30000;
    AnswerKeyView(ws);
    EXPECT_TRUE(ws.lblWordList(100).visible);
    EXPECT_TRUE(recorder.boxes.empty());
}

} // namespace
