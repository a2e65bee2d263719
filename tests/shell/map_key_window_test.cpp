// "Add Key" in the worksheet window: enabled where the map has areas, the key
// placed with its first row open for typing, rows retyped in place by a
// double click, the key moved by its box as one, every change one undo step.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "canvas/canvas_view.h"
#include "test_support.h"
#include "world_map_fixture.h"
#include "worksheet/fill_palette.h"
#include "worksheet/map_key.h"
#include "worksheet/views.h"

using namespace kartavel;
using namespace kartavel::test;
using canvas::Handle;

namespace {

class MapKeyWindowTest : public WorldMapFixture {
protected:
    // Two areas on the world map (the test library's maps have none), one filled.
    void addAreas(frmMap &w)
    {
        canvas::Canvas &md = w.mdMap();
        canvas::Picture p = md.picture();
        const Handle areas = p.addLayer(QStringLiteral("Areas"));
        const QRectF shown = md.visiblePictureRect();
        const QPointF c = shown.center();
        area[0] = p.addArea(areas, {{c + QPointF(-900, -400), c + QPointF(-100, -400), c + QPointF(-100, 400),
                                     c + QPointF(-900, 400)}});
        area[1] = p.addArea(areas, {{c + QPointF(100, -400), c + QPointF(900, -400), c + QPointF(900, 400),
                                     c + QPointF(100, 400)}});
        md.pictureForEdit() = p;
        md.pictureChanged();
        w.refreshAddKey();
    }
    void fill(frmMap &w, int i, const QString &name)
    {
        canvas::Canvas &md = w.mdMap();
        for (const FillChoice &f : FillPalette())
            if (f.name == name) {
                const canvas::Canvas::EditScope step(md, QStringLiteral("Fill"));
                md.setCurrent(area[i]);
                md.setObjTransparent(QStringLiteral("0"));
                md.setObjFillColor(f.color);
            }
    }
    static QStringList rowTexts(frmMap &w)
    {
        QStringList out;
        const canvas::Picture &pic = w.mdMap().picture();
        for (const MapKeyRow &r : MapKeyRows(pic, FindMapKey(pic)))
            out << r.text;
        return out;
    }

    Handle area[2]{};
};

TEST_F(MapKeyWindowTest, AddKeyPlacesAKeyWhoseRowsAreTypedInPlace)
{
    frmMap *w = openWorld();
    ASSERT_NE(w, nullptr);
    w->SSTab1->setCurrentIndex(2);
    ASSERT_NE(w->cmdAddKey, nullptr);
    EXPECT_FALSE(w->cmdAddKey->isEnabled()) << "a map without areas has nothing for a key";
    EXPECT_FALSE(w->cmdAddKey->toolTip().isEmpty());
    addAreas(*w);
    EXPECT_TRUE(w->cmdAddKey->isEnabled());
    fill(*w, 0, QStringLiteral("Light Blue"));

    const int steps = undo(*w).count();
    w->cmdAddKey->click();
    const canvas::Picture &pic = w->mdMap().picture();
    const Handle key = FindMapKey(pic);
    ASSERT_NE(key, canvas::kNoHandle);
    EXPECT_EQ(undo(*w).count(), steps + 1);
    EXPECT_TRUE(w->mdMap().selection().contains(MapKeyBox(pic, key)));
    // The first row is open for typing: the teacher names it and goes on.
    QLineEdit *editor = w->mapView->textEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("Light Blue"));
    editor->setText(QStringLiteral("Founding members"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(rowTexts(*w), QStringList{QStringLiteral("Founding members")});
    EXPECT_EQ(undo(*w).count(), steps + 2);

    // A new fill brings its row; a double click on it retypes it.
    fill(*w, 1, QStringLiteral("Pale Yellow"));
    ASSERT_EQ(rowTexts(*w).size(), 2);
    const Handle second = MapKeyRows(pic, key).at(1).label;
    tool(*w, QStringLiteral("Select"));
    const QPointF at = pic.at(second).rect.topLeft() +
                       QPointF(pic.at(second).rect.height() * 0.8, pic.at(second).rect.height() * 0.5);
    QTest::mouseDClick(w->mapView, Qt::LeftButton, Qt::NoModifier, pixel(*w, at));
    editor = w->mapView->textEditor();
    ASSERT_NE(editor, nullptr) << "a double click on a row opens it";
    EXPECT_EQ(editor->text(), QStringLiteral("Pale Yellow"));
    editor->setText(QStringLiteral("Later members"));
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(rowTexts(*w),
              (QStringList{QStringLiteral("Founding members"), QStringLiteral("Later members")}));
    undo(*w).undo();
    EXPECT_EQ(rowTexts(*w).value(1), QStringLiteral("Pale Yellow"));
    undo(*w).redo();

    // The box carries the key: a drag moves every part; Delete takes it all.
    const Handle box = MapKeyBox(pic, key);
    const QRectF boxBefore = pic.at(box).rect;
    const QRectF rowBefore = pic.at(second).rect;
    w->mdMap().setSelection({});
    click(*w, boxBefore.center());
    const QPoint from = pixel(*w, boxBefore.center());
    dragPixels(*w, from, from + QPoint(40, -30));
    const QPointF moved = pic.at(box).rect.topLeft() - boxBefore.topLeft();
    EXPECT_GT(moved.x(), 0);
    EXPECT_LT(moved.y(), 0);
    EXPECT_NEAR(pic.at(second).rect.left() - rowBefore.left(), moved.x(), 1e-6);
    EXPECT_NEAR(pic.at(second).rect.top() - rowBefore.top(), moved.y(), 1e-6);
    w->mapView->setFocus();
    QTest::keyClick(w->mapView, Qt::Key_Delete);
    EXPECT_EQ(FindMapKey(pic), canvas::kNoHandle);
    EXPECT_FALSE(pic.contains(second));
    undo(*w).undo();
    EXPECT_EQ(FindMapKey(pic), key);
    EXPECT_EQ(rowTexts(*w).size(), 2);
}

TEST_F(MapKeyWindowTest, FillsAreAnswersChangesOnlyTheWorksheetView)
{
    frmMap *w = openWorld();
    ASSERT_NE(w, nullptr);
    addAreas(*w);
    fill(*w, 0, QStringLiteral("Light Blue"));
    const canvas::Picture &pic = w->mdMap().picture();
    const Handle areas = pic.findLayer(QStringLiteral("Areas"));
    w->SSTab1->setCurrentIndex(5);
    ASSERT_NE(w->chkFillsAreAnswers, nullptr);
    EXPECT_FALSE(w->chkFillsAreAnswers->isChecked()) << "off by default";
    w->chkPreviewWorksheet->click();
    EXPECT_TRUE(pic.at(areas).visible) << "off: the students see the fills";
    w->chkFillsAreAnswers->click();
    EXPECT_TRUE(w->ws().chkFillsAreAnswers);
    EXPECT_FALSE(pic.at(areas).visible) << "on: the students colour in";
    w->chkPreviewWorksheet->click();
    EXPECT_TRUE(pic.at(areas).visible) << "the answer key shows the fills";
}

} // namespace

namespace {

// Naming the rows from the keyboard: each row opens with its text selected,
// so what is typed replaces it; Tab and Enter go on to the next row, Shift+Tab
// back; and a double click opens a row whatever tool is armed (the Fill tool
// included), without the click reaching the map under the key.
TEST_F(MapKeyWindowTest, RowsAreNamedWithTabAndEnterAndADoubleClickWithAnyTool)
{
    BoxRecorder boxes;
    frmMap *w = openWorld();
    ASSERT_NE(w, nullptr);
    w->SSTab1->setCurrentIndex(2);
    addAreas(*w);
    fill(*w, 0, QStringLiteral("Light Blue"));
    fill(*w, 1, QStringLiteral("Pale Yellow"));
    w->activateWindow();
    w->cmdAddKey->click();
    QLineEdit *editor = w->mapView->textEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->selectedText(), QStringLiteral("Light Blue"));
    QTest::keyClicks(editor, QStringLiteral("Founders"));
    QTest::keyClick(editor, Qt::Key_Tab);
    editor = w->mapView->textEditor();
    ASSERT_NE(editor, nullptr) << "Tab opens the next row";
    EXPECT_EQ(editor->selectedText(), QStringLiteral("Pale Yellow"));
    QTest::keyClicks(editor, QStringLiteral("Joiners"));
    QTest::keyClick(editor, Qt::Key_Backtab, Qt::ShiftModifier);
    editor = w->mapView->textEditor();
    ASSERT_NE(editor, nullptr) << "Shift+Tab goes back";
    EXPECT_EQ(editor->selectedText(), QStringLiteral("Founders"));
    QTest::keyClick(editor, Qt::Key_Return);
    editor = w->mapView->textEditor();
    ASSERT_NE(editor, nullptr) << "Enter opens the next row";
    EXPECT_EQ(editor->selectedText(), QStringLiteral("Joiners"));
    QTest::keyClicks(editor, QStringLiteral("Latecomers"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(w->mapView->textEditor(), nullptr) << "Enter on the last row ends";
    EXPECT_EQ(rowTexts(*w), (QStringList{QStringLiteral("Founders"), QStringLiteral("Latecomers")}));

    // The Fill tool armed: a double click on a row opens it; nothing is filled
    // and no message about the sea appears.
    w->showFillCommands(); // the areas came after the map opened
    w->actFill->trigger();
    ASSERT_TRUE(w->fillArmed());
    const canvas::Picture &pic = w->mdMap().picture();
    const Handle key = FindMapKey(pic);
    const Handle first = MapKeyRows(pic, key).at(0).label;
    const int steps = undo(*w).count();
    const QPointF at = pic.at(first).rect.center();
    QTest::mouseClick(w->mapView, Qt::LeftButton, Qt::NoModifier, pixel(*w, at));
    QTest::mouseDClick(w->mapView, Qt::LeftButton, Qt::NoModifier, pixel(*w, at));
    editor = w->mapView->textEditor();
    ASSERT_NE(editor, nullptr) << "a double click with the Fill tool opens the row";
    EXPECT_EQ(editor->selectedText(), QStringLiteral("Founders"));
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(undo(*w).count(), steps) << "the clicks on the key filled nothing";
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text.toStdString();

    // The students' view shows what prints: no handles on the key.
    tool(*w, QStringLiteral("Select"));
    w->mdMap().setSelection({MapKeyBox(pic, key), key});
    w->SSTab1->setCurrentIndex(5);
    w->chkPreviewWorksheet->click();
    ASSERT_TRUE(InWorksheetView(w->ws()));
    EXPECT_FALSE(w->mapView->showsSelection());
    EXPECT_EQ(w->mapView->handleAt(pixelF(*w, pic.at(MapKeyBox(pic, key)).rect.topLeft()), nullptr), -1);
    w->chkPreviewWorksheet->click();
    EXPECT_TRUE(w->mapView->showsSelection());
}

} // namespace
