// The "Fill" tool in a real worksheet window: arming it (and the pointer it
// shows), clicks and Shift+clicks on the map, the swatches by keyboard,
// "Colour All", "Add Place" filling a country, undo, and the fills of a saved
// worksheet coming back.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

#include "../worksheet/area_map_fixture.h"
#include "canvas/canvas_view.h"
#include "files/saved_worksheet.h"
#include "shell/add_place_dialog.h"
#include "shell/map_window.h"
#include "shell/worksheet_files.h"
#include "test_support.h"
#include "alps_window_fixture.h"
#include "worksheet/area_fill.h"
#include "worksheet/fill_palette.h"
#include "worksheet/worksheet.h"

using namespace kartavel;
using kartavel::test::BoxRecorder;

namespace {

class FillToolTest : public test::AlpsWindowFixture {
protected:
    void SetUp() override
    {
        openAlps([this] {
            mapPath =
                test::WriteAreaMap(program.filePath(QStringLiteral("maps")), QStringLiteral("EUMEAlps.mw0"));
        });
    }

    const canvas::Object &area(const char *code) const
    {
        const canvas::Picture &p = w->mdMap().picture();
        for (canvas::Handle h : p.membersOf(AreasLayer(p)))
            if (p.at(h).tag(kAreaCodeTag) == QLatin1String(code))
                return p.at(h);
        static canvas::Object none;
        ADD_FAILURE() << code;
        return none;
    }
    // Clicks the map where the picture point `p` shows.
    void click(QPointF p, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mouseClick(w->mapView, Qt::LeftButton, mods, w->mdMap().pictureToPixel(p).toPoint());
    }
    int filledCount() const
    {
        const canvas::Picture &p = w->mdMap().picture();
        int n = 0;
        for (canvas::Handle h : p.membersOf(AreasLayer(p)))
            n += IsFilled(p.at(h));
        return n;
    }
};

} // namespace

TEST_F(FillToolTest, TheToolFillsClearsAndFillsWholeCountriesWithTheChosenSwatch)
{
    ASSERT_TRUE(w->actFill->isEnabled());
    EXPECT_TRUE(w->cmdFill->isVisible());
    EXPECT_EQ(w->cmdFill->text(), QStringLiteral("F&ill"));
    EXPECT_EQ(w->lstFills->count(), int(FillPalette().size()));
    const Qt::CursorShape before = w->mapView->cursor().shape();

    EXPECT_TRUE(w->runMnemonic(Qt::Key_I)) << "Alt+I presses the tool";
    EXPECT_TRUE(w->fillArmed());
    EXPECT_EQ(w->pressedTool(), QStringLiteral("Fill"));
    EXPECT_EQ(w->mapView->cursor().shape(), Qt::BitmapCursor) << "the pointer shows the bucket";
    const FillChoice first = w->currentFill();

    click(QPointF(1100, 1000));
    EXPECT_TRUE(HasFill(area("CH"), first));
    EXPECT_EQ(w->lblFillStatus->text(), QStringLiteral("Switzerland filled."));

    // The swatches by keyboard: one tab stop, the arrows move along.
    w->lstFills->setFocus();
    QTest::keyClick(w->lstFills, Qt::Key_Right);
    EXPECT_EQ(w->fillIndex(), FillIndexOf(first.color, first.pattern) + 1);
    const FillChoice second = w->currentFill();
    EXPECT_TRUE(w->fillArmed()) << "choosing a fill keeps the tool";
    click(QPointF(1100, 1000));
    EXPECT_TRUE(HasFill(area("CH"), second));
    click(QPointF(1100, 1000));
    EXPECT_FALSE(IsFilled(area("CH"))) << "the same fill again clears";
    EXPECT_EQ(w->lblFillStatus->text(), QStringLiteral("Switzerland cleared."));
    click(QPointF(1500, 1200));
    EXPECT_EQ(filledCount(), 0) << "the lake takes no fill";
    EXPECT_EQ(w->lblFillStatus->text(), QStringLiteral("Sea and lakes take no fill."));

    // Shift+click on a state fills its whole country's states.
    click(QPointF(2800, 2000), Qt::ShiftModifier);
    EXPECT_TRUE(HasFill(area("US-WE"), second));
    EXPECT_TRUE(HasFill(area("US-EA"), second));
    EXPECT_EQ(w->lblFillStatus->text(), QStringLiteral("2 areas filled."));

    // Each click one step: undo by the window's own command.
    QUndoStack &undo = w->mdMap().undoStack();
    EXPECT_EQ(undo.count(), 4);
    w->actUndo->trigger();
    EXPECT_EQ(filledCount(), 0);
    w->actUndo->trigger();
    EXPECT_TRUE(HasFill(area("CH"), second));
    w->actRedo->trigger();
    w->actRedo->trigger();
    EXPECT_EQ(filledCount(), 2);

    // Another tool, or another tab, puts the Fill tool away and its pointer with it.
    w->toolButton(QStringLiteral("Select"))->trigger();
    EXPECT_FALSE(w->fillArmed());
    EXPECT_EQ(w->mapView->cursor().shape(), before);
    click(QPointF(1100, 1000));
    EXPECT_FALSE(IsFilled(area("CH")));
    // A filled state is part of the map: the Select tool neither picks nor deletes it.
    click(QPointF(2800, 2000));
    EXPECT_TRUE(w->mdMap().selection().isEmpty());
    QTest::keyClick(w->mapView, Qt::Key_Delete);
    EXPECT_TRUE(HasFill(area("US-WE"), second));
    QTest::mousePress(w->mapView, Qt::LeftButton, {},
                      w->mdMap().pictureToPixel(QPointF(2700, 1800)).toPoint());
    QTest::mouseMove(w->mapView, w->mdMap().pictureToPixel(QPointF(3000, 2000)).toPoint());
    QTest::mouseRelease(w->mapView, Qt::LeftButton, {},
                        w->mdMap().pictureToPixel(QPointF(3000, 2000)).toPoint());
    EXPECT_EQ(area("US-WE").points.first(), QPointF(2600, 1700)) << "a drag moves no state";
    w->actFill->trigger();
    w->SSTab1->setCurrentIndex(1);
    EXPECT_FALSE(w->fillArmed());
    w->SSTab1->setCurrentIndex(kToolsTab);
    // A swatch clicked arms the tool with it.
    QListWidgetItem *hatch = w->lstFills->item(FillIndexOf(0, fillpattern::kCrossHatch));
    QTest::mouseClick(w->lstFills->viewport(), Qt::LeftButton, {},
                      w->lstFills->visualItemRect(hatch).center());
    EXPECT_TRUE(w->fillArmed());
    EXPECT_EQ(w->currentFill().pattern, fillpattern::kCrossHatch);
}

TEST_F(FillToolTest, ColourAllCountriesAndStatesAreOneStepEach)
{
    EXPECT_TRUE(w->cmdColourAllStates->isVisible()) << "the map has states";
    w->cmdColourAllCountries->click();
    EXPECT_EQ(w->lblFillStatus->text(), QStringLiteral("6 countries coloured."));
    EXPECT_NE(area("CH").fillColor, area("AT").fillColor);
    EXPECT_NE(area("IT").fillColor, area("VA").fillColor);
    EXPECT_NE(area("CH").fillColor, area("IT").fillColor);
    EXPECT_FALSE(IsFilled(area("US-WE")));
    w->cmdColourAllStates->click();
    EXPECT_NE(area("US-WE").fillColor, area("US-EA").fillColor);
    EXPECT_EQ(w->mdMap().undoStack().count(), 2);
    EXPECT_TRUE(unexpected.boxes.empty()) << "nothing was filled before: nothing to ask";

    // Again, with fills on the map: it asks. Cancel changes nothing; "Yes"
    // keeps every fill (all of them here), so nothing is coloured anew.
    const canvas::ColorRef ch = area("CH").fillColor;
    {
        BoxRecorder cancel(BoxAnswer::Cancel);
        w->cmdColourAllCountries->click();
        ASSERT_EQ(cancel.boxes.size(), 1u);
        EXPECT_TRUE(
            cancel.boxes[0].text.startsWith(QStringLiteral("6 of the countries already have a fill.")))
            << cancel.boxes[0].text.toStdString();
    }
    {
        BoxRecorder keep(BoxAnswer::Yes);
        w->cmdColourAllCountries->click();
        EXPECT_EQ(keep.boxes.size(), 1u);
    }
    EXPECT_EQ(w->lblFillStatus->text(), QStringLiteral("Every one of the countries has a fill already."));
    EXPECT_EQ(area("CH").fillColor, ch);
    EXPECT_EQ(w->mdMap().undoStack().count(), 2);
    w->actUndo->trigger();
    w->actUndo->trigger();
    EXPECT_EQ(filledCount(), 0);

    // A map without states hides "Colour All States"; a map of an older
    // version, without areas, cannot fill at all.
    const QString plain =
        test::WriteMap(program.filePath(QStringLiteral("maps")), QStringLiteral("EUMEPlain.mw0"), {});
    frmMap *old = OpenMapWorksheet(QStringLiteral("Plain"), plain, QFileInfo(plain).size());
    ASSERT_NE(old, nullptr);
    old->SSTab1->setCurrentIndex(kToolsTab);
    EXPECT_FALSE(old->actFill->isEnabled());
    EXPECT_FALSE(old->cmdColourAllCountries->isEnabled());
    EXPECT_FALSE(old->cmdColourAllStates->isVisible());

    // A state's own map has counties: the second button colours them.
    const canvas::Picture sample = test::AreaSampleMap();
    canvas::Picture counties = sample;
    for (const canvas::Object &o : sample.objects())
        if (o.tag(QStringLiteral("AreaKind")) == QLatin1String("subdivision"))
            counties.findForEdit(o.handle)->setTag(QStringLiteral("AreaKind"), QStringLiteral("county"));
    const QString county = program.filePath(QStringLiteral("maps/USCOCounties.mw0"));
    canvas::SavePictureFile(counties, county);
    frmMap *state = OpenMapWorksheet(QStringLiteral("Counties"), county, QFileInfo(county).size());
    ASSERT_NE(state, nullptr);
    state->SSTab1->setCurrentIndex(kToolsTab);
    ASSERT_TRUE(state->cmdColourAllStates->isVisible());
    EXPECT_EQ(state->cmdColourAllStates->text(), QStringLiteral("Colour All Co&unties"));
    state->cmdColourAllStates->click();
    EXPECT_EQ(state->lblFillStatus->text(), QStringLiteral("2 counties coloured."));
    // Edit > Undo names the step as the button did.
    EXPECT_EQ(state->ws().mdMap.undoStack().undoText(), QStringLiteral("Colour All Counties"));
}

TEST_F(FillToolTest, AddPlaceFillsTheCountryTypedAndEnter)
{
    w->actFill->trigger();
    w->setFillIndex(FillIndexOf(0, fillpattern::kDots));
    w->cmdAddPlace->click();
    frmAddPlace *d = w->addPlaceDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->kind(), PlaceMarkKind::Fill) << "the armed Fill tool chooses the mark";
    EXPECT_FALSE(d->cmdLabelAllCountries->isEnabled());
    QTest::keyClicks(d->txtFind, QStringLiteral("aus"));
    QTest::keyClick(d->txtFind, Qt::Key_Return);
    EXPECT_TRUE(HasFill(area("AT"), w->currentFill()));
    EXPECT_EQ(d->lblStatus->text(), QStringLiteral("Austria is filled with Dots."));
    EXPECT_EQ(w->mdMap().undoStack().undoText(), QStringLiteral("Fill Austria"));

    // A town has no area to fill; nothing changes and the reason is told.
    d->txtFind->clear();
    QTest::keyClicks(d->txtFind, QStringLiteral("bern"));
    QTest::keyClick(d->txtFind, Qt::Key_Return);
    EXPECT_EQ(d->lblStatus->text(),
              QStringLiteral("Bern is a capital: only a country or a state can be filled."));
    EXPECT_EQ(filledCount(), 1);
    EXPECT_EQ(w->mdMap().undoStack().count(), 1);

    // States are found by name too, from the map's own areas.
    d->txtFind->clear();
    QTest::keyClicks(d->txtFind, QStringLiteral("wes"));
    ASSERT_EQ(d->lstPlaces->count(), 1);
    EXPECT_EQ(d->lstPlaces->item(0)->text(), QStringLiteral("West (state, United States)"));
    QTest::keyClick(d->txtFind, Qt::Key_Return);
    EXPECT_TRUE(HasFill(area("US-WE"), w->currentFill()));
    EXPECT_FALSE(IsFilled(area("US-EA")));
    EXPECT_EQ(w->mdMap().undoStack().count(), 2);
    d->close();
}

TEST_F(FillToolTest, FillsComeBackWithASavedWorksheet)
{
    w->actFill->trigger();
    click(QPointF(1100, 1000));
    w->setFillIndex(FillIndexOf(0, fillpattern::kVertical));
    click(QPointF(1750, 2050));
    const FillChoice chosen = w->currentFill();
    const QString path = program.filePath(QStringLiteral("filled.mw1"));
    WriteWorksheetPair(w->ws(), w, path);

    OpenWorksheet(path);
    frmMap *opened = ActiveMapWindow();
    ASSERT_NE(opened, nullptr);
    ASSERT_NE(opened, w);
    w = opened;
    EXPECT_TRUE(IsFilled(area("CH")));
    EXPECT_TRUE(HasFill(area("VA"), chosen));
    EXPECT_FALSE(IsFilled(area("IT")));
    EXPECT_TRUE(w->actFill->isEnabled());
}
