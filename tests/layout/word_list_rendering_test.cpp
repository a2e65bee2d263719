// Worksheets with place names drawn to images in both views and compared with
// control images. The comparison is strict: one missing number, answer line
// or "Answer Key" mark fails it, which the last test proves. Set
// KARTAVEL_UPDATE_CONTROL_IMAGES=1 to write new control images after an
// intended change (and look at them).
#include <gtest/gtest.h>

#include "image_comparison.h"
#include "layout/place_names.h"
#include "page_image.h"
#include "worksheet/views.h"
#include "worksheet_fixture.h"

using namespace kartavel;
using namespace kartavel::test;

namespace {

// A pixel differs when a channel moves by more than this. Rendering on one
// platform is repeatable, so only a handful of pixels may differ: the
// smallest element that matters, the number "1.", changes about 45.
constexpr ImageTolerance kTolerance{.channel = 64, .pixels = 12};
const QString kInspection = QStringLiteral("layout_rendering");

QStringList Capitals()
{
    return {QStringLiteral("Amsterdam"), QStringLiteral("Athens"),   QStringLiteral("Berlin"),
            QStringLiteral("Bern"),      QStringLiteral("Brussels"), QStringLiteral("Dublin"),
            QStringLiteral("Lisbon"),    QStringLiteral("London"),   QStringLiteral("Madrid"),
            QStringLiteral("Paris"),     QStringLiteral("Rome"),     QStringLiteral("Vienna")};
}

class WordListRenderingTest : public WorksheetFixture {
protected:
    // A small map with a coast, two text labels and two auto numbers in the
    // "Frame" layer, where the drawing tools put them.
    static void putMap(Worksheet &ws)
    {
        canvas::Picture p;
        p.setSize(QSizeF(6000, 4000));
        canvas::Style land;
        land.filled = true;
        land.fillColor = RGBRef(235, 225, 190);
        land.lineWidth = 0.3;
        const canvas::Handle coast = p.addLayer(QStringLiteral("Coastlines"));
        p.addPolygon(coast, {{600, 700}, {2400, 500}, {2900, 1600}, {2000, 3300}, {900, 2600}}, land);
        p.addPolygon(coast, {{3500, 900}, {5400, 1200}, {5000, 3000}, {3800, 2600}}, land);
        const canvas::Handle frame = p.addLayer(QStringLiteral("Frame"));
        const auto text = [&](const QString &t, QPointF at, const QString &tagValue) {
            const canvas::Handle h =
                p.addText(frame, QRectF(at, QSizeF(1400, 500)), t, QStringLiteral("Arial"), 14);
            p.findForEdit(h)->setTag(t, tagValue);
        };
        text(QStringLiteral("Ostland"), {900, 1500}, kTextLabelTag);
        text(QStringLiteral("Westmark"), {3800, 1700}, kTextLabelTag);
        text(QStringLiteral("1"), {1800, 800}, kNumberLabelTag);
        text(QStringLiteral("2"), {4600, 2300}, kNumberLabelTag);
        putPicture(ws, p);
    }

    Worksheet &worksheet(quint8 orientation, const QStringList &names)
    {
        Worksheet &ws = newWorksheet();
        if (orientation == kLandscape)
            ChangeOrientation(ws, kLandscape);
        putMap(ws);
        ws.lstPlaceNames = names;
        EnterWords(ws);
        EXPECT_TRUE(boxes.empty());
        return ws;
    }

    // Whether the page matches its control image; a failure the test expects
    // (no inspection folder) leaves no pictures behind.
    static testing::AssertionResult matches(const QString &name, const Worksheet &ws,
                                            const QString &inspection = kInspection)
    {
        return MatchesControl(RenderPage(ws), LayoutControlPath(name), kTolerance, inspection);
    }

    static void expectMatches(const QString &name, const Worksheet &ws)
    {
        ExpectMatchesControl(RenderPage(ws), LayoutControlPath(name), kTolerance, kInspection);
    }
};

TEST_F(WordListRenderingTest, PortraitTwelveNamesInBothViews)
{
    Worksheet &ws = worksheet(kPortrait, Capitals());
    expectMatches(QStringLiteral("names12_portrait_answer_key"), ws);
    ws.optPlaceNamesList = kShowNumbers;
    ws.chkMapLabels = {false, true};
    WorksheetView(ws);
    expectMatches(QStringLiteral("names12_portrait_worksheet"), ws);
}

TEST_F(WordListRenderingTest, LandscapeHundredNamesInBothViews)
{
    QStringList names;
    for (int i = 0; i < 100; ++i)
        names << Capitals()[i % 12] + QStringLiteral(" %1").arg(i / 12 + 1);
    Worksheet &ws = worksheet(kLandscape, names);
    expectMatches(QStringLiteral("names100_landscape_answer_key"), ws);
    ws.optPlaceNamesList = kShowNumbers;
    ws.chkMapLabels = {true, false};
    WorksheetView(ws);
    expectMatches(QStringLiteral("names100_landscape_worksheet"), ws);
}

// The comparison notices the smallest things a view can get wrong: one
// number, one answer line, the "Answer Key" mark.
TEST_F(WordListRenderingTest, OneMissingElementFailsTheComparison)
{
    if (UpdatingControlImages())
        GTEST_SKIP();
    Worksheet &ws = worksheet(kPortrait, Capitals());
    ASSERT_TRUE(matches(QStringLiteral("names12_portrait_answer_key"), ws));

    ws.lblNumber(1).visible = false;
    EXPECT_FALSE(matches(QStringLiteral("names12_portrait_answer_key"), ws, QString()));
    ws.lblNumber(1).visible = true;
    ws.lblFooterTextFields[2].visible = false;
    EXPECT_FALSE(matches(QStringLiteral("names12_portrait_answer_key"), ws, QString()));

    ws.optPlaceNamesList = kShowNumbers;
    ws.chkMapLabels = {false, true};
    WorksheetView(ws);
    ASSERT_TRUE(matches(QStringLiteral("names12_portrait_worksheet"), ws));
    ws.linHorizontal(12).visible = false;
    EXPECT_FALSE(matches(QStringLiteral("names12_portrait_worksheet"), ws, QString()));
    ws.linHorizontal(12).visible = true;
    ws.lblNumber(7).visible = false;
    EXPECT_FALSE(matches(QStringLiteral("names12_portrait_worksheet"), ws, QString()));
}

} // namespace
