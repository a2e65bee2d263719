// The "Tools" and "Symbols" tabs on a worksheet, driven through the real
// control panel and the live map view with mouse and key events.
#include <gtest/gtest.h>

#include "test_support.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QUndoStack>

#include "world_map_fixture.h"
#include "canvas/canvas_view.h"
#include "settings/settings_store.h"
#include "shell/main_menus.h"
#include "shell/main_window.h"
#include "shell/map_window.h"
#include "shell/swatch_combo.h"
#include "util/fonts.h"
#include "worksheet/drawing_tools.h"
#include "worksheet/map_layers.h"
#include "worksheet/worksheet.h"
#include "worksheet/worksheet_globals.h"

using namespace kartavel;
using canvas::Handle;

namespace {
using DrawingToolsTest = test::WorldMapFixture;
} // namespace

TEST_F(DrawingToolsTest, TabsAreLiveWithTheirCaptionsTipsAndDefaults)
{
    frmMap *w = openWorld();
    const char *keys[] = {"Select",    "Text",    "Numbers", "Draw",  "Line",
                          "Rectangle", "Ellipse", "Copy",    "Paste", "Cut"};
    const char *tips[] = {"Select objects to move, copy, or cut.",
                          "Text. Press enter key for additional text label.",
                          "Auto Numbers",
                          "Draw",
                          "Line. Press shift key for horizontal alignment.",
                          "Rectangle",
                          "Rectangle",
                          "Copy. Select object before copying.",
                          "Paste",
                          "Cut. Select object before cutting."};
    tips[6] = "Ellipse";
    const QList<QAction *> buttons = w->tbTools->actions();
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(buttons[i]->data().toString(), QString::fromLatin1(keys[i]));
        EXPECT_EQ(buttons[i]->toolTip(), QString::fromLatin1(tips[i]));
        EXPECT_EQ(buttons[i]->isCheckable(), i < 7);
    }
    w->SSTab1->setCurrentIndex(2);
    for (QWidget *c : std::initializer_list<QWidget *>{
             w->tbTools, w->cboFontsMap, w->cboFontSizeMap, w->imgcboColors[2], w->cboDrawLineWidth,
             w->imgcboColors[1], w->optTransparency[0], w->cmdClearAutoNumbers})
        EXPECT_TRUE(c->isEnabled()) << c->objectName().toStdString();
    EXPECT_TRUE(w->optTransparency[0]->isChecked());
    EXPECT_EQ(w->cmdClearAutoNumbers->toolTip(),
              QStringLiteral("Clears auto numbers and resets count to 1."));
    w->SSTab1->setCurrentIndex(3);
    EXPECT_TRUE(w->fgSymbols->isEnabled());
    EXPECT_EQ(w->tbSymbols->actions().size(), 15);
    // The font symbols grid in the symbol font installed with the program,
    // whose pictures sit in the private-use range.
    EXPECT_EQ(w->cboSymbols->currentText(), kDefaultSymbolFont);
    ASSERT_EQ(w->fgSymbols->rowCount(), 39);
    ASSERT_EQ(w->fgSymbols->columnCount(), 5);
    EXPECT_EQ(w->fgSymbols->item(0, 1)->text(), QString(QChar(0xF021)));
    EXPECT_EQ(w->fgSymbols->item(38, 1)->text(), QString(QChar(0xF000 + 223)));
    EXPECT_TRUE(w->fgSymbols->item(38, 2)->text().isEmpty());
    // A font with its letters at the codes shows them there.
    w->cboSymbols->setCurrentIndex(w->cboSymbols->findText(QStringLiteral("Liberation Sans")));
    EXPECT_EQ(w->fgSymbols->item(6, 3)->text(), QStringLiteral("A"));
    EXPECT_EQ(w->fgSymbols->item(37, 3)->text(), QString(QChar(0xDC))); // 220 in the Western code page
    // Drawing line widths: entry n is n x 0.075 mm.
    w->cboDrawLineWidth->setCurrentIndex(9);
    EXPECT_FLOAT_EQ(w->ws().msngLineWidth, 0.75f);
}

TEST_F(DrawingToolsTest, AutoNumbersCountFromOneAcrossToolChangesAndClearAutoNumbersIsUndone)
{
    frmMap *w = openWorld();
    tool(*w, QStringLiteral("Numbers"));
    click(*w, {500, 500});
    click(*w, {900, 600});
    tool(*w, QStringLiteral("Line")); // another tool in between
    tool(*w, QStringLiteral("Numbers"));
    click(*w, {1300, 700});
    EXPECT_EQ(texts(*w), (QStringList{"1", "2", "3"}));
    for (Handle h : drawings(*w)) {
        EXPECT_EQ(object(*w, h).tag(object(*w, h).text), kNumberLabelTag);
        EXPECT_EQ(object(*w, h).fontSize, 12);
    }
    // Beside them a drawing that stays.
    tool(*w, QStringLiteral("Rectangle"));
    drag(*w, {100, 100}, {400, 300});
    ASSERT_EQ(drawings(*w).size(), 4);

    w->cmdClearAutoNumbers->click();
    EXPECT_EQ(drawings(*w).size(), 1);
    EXPECT_EQ(w->ws().mintAutoNumber, 0);
    // Undo brings the numbers and the count back; redo clears them again.
    w->actUndo->trigger();
    EXPECT_EQ(texts(*w), (QStringList{"1", "2", "3", ""}));
    EXPECT_EQ(w->ws().mintAutoNumber, 3);
    w->actRedo->trigger();
    EXPECT_EQ(drawings(*w).size(), 1);
    tool(*w, QStringLiteral("Numbers"));
    click(*w, {500, 500});
    EXPECT_EQ(object(*w, drawings(*w).last()).text, QStringLiteral("1"));
    // Undoing a number takes the count back too.
    undo(*w).undo();
    EXPECT_EQ(w->ws().mintAutoNumber, 0);
}

TEST_F(DrawingToolsTest, TheFrameAndTheMapAreNeverSelectedMovedOrDeleted)
{
    frmMap *w = openWorld();
    canvas::Canvas &md = w->mdMap();
    const int objects = md.picture().objectCount();
    tool(*w, QStringLiteral("Select"));
    // The frame's outline and the sea under it.
    click(*w, {5, 1500});
    click(*w, {2000, 1500});
    EXPECT_TRUE(md.selection().isEmpty());
    QTest::keyClick(w->mapView, Qt::Key_Delete);
    QTest::keyClick(w->mapView, Qt::Key_Left);
    EXPECT_EQ(md.picture().objectCount(), objects);
    // Right after loading the frame's layer is current and selected (the
    // layer new drawings join): Delete and the arrows leave it alone.
    w->GetHandles();
    ASSERT_TRUE(md.ObjSelected());
    QTest::keyClick(w->mapView, Qt::Key_Delete);
    QTest::keyClick(w->mapView, Qt::Key_Down);
    EXPECT_EQ(md.picture().objectCount(), objects);
    EXPECT_EQ(md.picture().at(md.picture().membersOf(w->ws().mlngHndlFrame).first()).bounds().topLeft(),
              QPointF(0, 0));

    // A band over the whole map picks only the teacher's drawing.
    tool(*w, QStringLiteral("Ellipse"));
    drag(*w, {1000, 1000}, {1400, 1300});
    tool(*w, QStringLiteral("Select"));
    drag(*w, {-50, -50}, {3990, 2990});
    ASSERT_EQ(md.selection(), drawings(*w));
    const QRectF before = object(*w, drawings(*w)[0]).rect;
    QTest::keyClick(w->mapView, Qt::Key_Right);
    QTest::keyClick(w->mapView, Qt::Key_Up);
    // A screen pixel each way, at the map's and the page's zoom.
    const double ux = md.twipsPerPixel() * md.OrigWidth() / md.PicXSize();
    const double uy = md.twipsPerPixel() * md.OrigHeight() / md.PicYSize();
    const QRectF nudged = object(*w, drawings(*w)[0]).rect;
    EXPECT_NEAR(nudged.left(), before.left() + ux, 1e-9);
    EXPECT_NEAR(nudged.top(), before.top() - uy, 1e-9);
    QTest::keyClick(w->mapView, Qt::Key_Delete);
    EXPECT_TRUE(drawings(*w).isEmpty());
    EXPECT_EQ(md.picture().objectCount(), objects);
    // The deletion was one step, the two nudges together another.
    w->actUndo->trigger();
    ASSERT_EQ(drawings(*w).size(), 1);
    EXPECT_EQ(object(*w, drawings(*w)[0]).rect, nudged);
    w->actUndo->trigger();
    EXPECT_EQ(object(*w, drawings(*w)[0]).rect, before);
}

TEST_F(DrawingToolsTest, AQuickSymbolLooksTheSameSizeAtAnyZoom)
{
    frmMap *w = openWorld();
    w->SSTab1->setCurrentIndex(3);
    w->tbSymbols->actions()[0]->trigger(); // the town dot, 135 x 135 twips
    EXPECT_TRUE(w->ws().mblnPictureSymbolTool);
    click(*w, {1000, 1000});
    ASSERT_EQ(drawings(*w).size(), 1);
    const canvas::Object at100 = object(*w, drawings(*w)[0]);
    EXPECT_EQ(at100.type, canvas::ObjType::Picture);
    EXPECT_EQ(at100.image.format, canvas::ImageFormat::Wmf);
    w->HScroll1->setValue(40);
    ASSERT_FLOAT_EQ(w->ws().msngZoom, 2.0f);
    click(*w, {1500, 1000}); // the symbol stays armed
    ASSERT_EQ(drawings(*w).size(), 2);
    const canvas::Object at200 = object(*w, drawings(*w)[1]);
    EXPECT_NEAR(at100.rect.width(), std::round(135 * 0.6), 1e-6);
    EXPECT_NEAR(at200.rect.width(), std::round(135 * 0.6 / 2), 1e-6);
    EXPECT_NEAR(at200.rect.height(), std::round(135 * 0.6 / 2), 1e-6);
    // Every quick symbol has its picture, at its size.
    for (int i = 0; i < 15; ++i) {
        const canvas::EmbeddedImage picture = QuickSymbolPicture(i);
        EXPECT_EQ(picture.format, canvas::ImageFormat::Wmf) << i;
        EXPECT_GT(picture.bytes.size(), 100) << i;
    }
}

TEST_F(DrawingToolsTest, TypedLabelsAreTaggedForTheLabelSearchSymbolsAndNumbersAreNot)
{
    frmMap *w = openWorld();
    w->SSTab1->setCurrentIndex(2);
    w->imgcboColors[2]->setEntry(7); // red
    tool(*w, QStringLiteral("Text"));
    click(*w, {800, 800});
    QLineEdit *edit = w->mapView->textEditor();
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, QStringLiteral("Paris"));
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClicks(w->mapView->textEditor(), QStringLiteral("Lyon"));
    QTest::keyClick(w->mapView->textEditor(), Qt::Key_Escape);
    // A number and a font symbol beside them.
    tool(*w, QStringLiteral("Numbers"));
    click(*w, {2000, 800});
    w->SSTab1->setCurrentIndex(3);
    w->imgcboColors[3]->setEntry(2); // blue
    w->fgSymbols->setCurrentCell(8, 1);
    w->fgSymbols_Click(8, 1);
    click(*w, {2500, 800});
    ASSERT_EQ(texts(*w), (QStringList{"Paris", "Lyon", "1", QString(QChar(0xF000 + 73))}));

    canvas::Canvas &md = w->mdMap();
    md.setCurrent(5);
    EXPECT_EQ(md.FindObjectTags(QStringLiteral("*"), kTextLabelTag, canvas::Canvas::kFindFirst), 2);
    const QVector<Handle> d = drawings(*w);
    EXPECT_EQ(object(*w, d[0]).tag(QStringLiteral("Paris")), kTextLabelTag);
    EXPECT_EQ(object(*w, d[0]).textColor, ColorOfEntry(7));
    EXPECT_EQ(object(*w, d[0]).fontName, w->cboFontsMap->currentText());
    const canvas::Object &symbol = object(*w, d[3]);
    EXPECT_EQ(symbol.fontName, kDefaultSymbolFont);
    EXPECT_EQ(symbol.textColor, ColorOfEntry(2));
    EXPECT_TRUE(symbol.tags.isEmpty());

    // Hidden labels (as the worksheet view hides them) cannot be picked.
    // (The tool first: going to its tab shows the answer key's labels again.)
    tool(*w, QStringLiteral("Select"));
    md.setCurrent(d[0]);
    md.setObjVisible(false);
    click(*w, object(*w, d[0]).rect.center());
    EXPECT_TRUE(md.selection().isEmpty());
    click(*w, object(*w, d[1]).rect.center());
    EXPECT_EQ(md.selection(), QVector<Handle>{d[1]});
}

TEST_F(DrawingToolsTest, PastedObjectsKeepTheirLookInAnotherWorksheet)
{
    frmMap *first = openWorld();
    first->SSTab1->setCurrentIndex(2);
    first->imgcboColors[1]->setEntry(4); // green lines
    first->cboDrawLineWidth->setCurrentIndex(7);
    tool(*first, QStringLiteral("Line"));
    drag(*first, {300, 300}, {900, 700});
    first->imgcboColors[2]->setEntry(7); // red text
    tool(*first, QStringLiteral("Text"));
    click(*first, {1200, 1200});
    QTest::keyClicks(first->mapView->textEditor(), QStringLiteral("Alps"));
    QTest::keyClick(first->mapView->textEditor(), Qt::Key_Escape);
    tool(*first, QStringLiteral("Select"));
    drag(*first, {100, 100}, {3000, 2000});
    ASSERT_EQ(first->mdMap().selection().size(), 2);
    tool(*first, QStringLiteral("Copy"));

    frmMap *second = openWorld();
    second->SSTab1->setCurrentIndex(2);
    second->imgcboColors[1]->setEntry(8);
    second->imgcboColors[2]->setEntry(2);
    tool(*second, QStringLiteral("Paste"));
    ASSERT_EQ(drawings(*second).size(), 2);
    const canvas::Object &line = object(*second, drawings(*second)[0]);
    const canvas::Object &label = object(*second, drawings(*second)[1]);
    EXPECT_EQ(line.lineColor, ColorOfEntry(4));
    EXPECT_NEAR(line.lineWidth, 0.6, 1e-6);
    EXPECT_EQ(label.textColor, ColorOfEntry(7));
    EXPECT_EQ(label.tag(QStringLiteral("Alps")), kTextLabelTag);
    EXPECT_TRUE(second->toolButton(QStringLiteral("Select"))->isChecked());
    // Cut takes the selection away and onto the clipboard; undo puts it back.
    tool(*second, QStringLiteral("Cut"));
    EXPECT_TRUE(drawings(*second).isEmpty());
    second->actUndo->trigger();
    EXPECT_EQ(drawings(*second).size(), 2);
    // Undo is per worksheet: the first keeps its own history.
    EXPECT_EQ(undo(*first).count(), 2);
}

TEST_F(DrawingToolsTest, LayerChangesAreUndoneWithTheirCheckMarks)
{
    frmMap *w = openWorld();
    canvas::Canvas &md = w->mdMap();
    const canvas::Picture start = md.picture();
    w->SSTab1->setCurrentIndex(1);
    w->lstMapLayers->setCurrentRow(0); // Coastlines
    const Handle part = md.picture().membersOf(w->ws().mlngHndlCoastlines)[1];
    struct Change {
        const char *name;
        std::function<void()> make;
        std::function<bool()> made;
    };
    const Change changes[] = {
        {"colour",
         [&] {
             w->imgcboColors[0]->setEntry(7);
             w->MapColors();
         },
         [&] { return md.picture().at(part).lineColor == ColorOfEntry(7); }},
        {"width", [&] { w->cboLineWidth->setCurrentIndex(12); },
         [&] { return std::abs(md.picture().at(part).lineWidth - WidthOfEntry(13)) < 1e-9; }},
        {"style",
         [&] {
             w->imgcboLineStyle->setEntry(3);
             w->MapLineStyle();
         },
         [&] { return md.picture().at(part).lineStyle == 2; }},
        {"visibility", [&] { w->lstMapLayers->item(0)->setCheckState(Qt::Unchecked); },
         [&] { return !md.picture().at(w->ws().mlngHndlCoastlines).visible; }},
    };
    for (const Change &c : changes) {
        SCOPED_TRACE(c.name);
        const int steps = undo(*w).count();
        c.make();
        ASSERT_TRUE(c.made());
        ASSERT_EQ(undo(*w).count(), steps + 1);
        w->actUndo->trigger();
        EXPECT_FALSE(c.made());
        w->actRedo->trigger();
        EXPECT_TRUE(c.made());
    }
    EXPECT_EQ(w->lstMapLayers->item(0)->checkState(), Qt::Unchecked);
    // All the way back: the map as it was loaded, the mark set again.
    while (undo(*w).canUndo())
        w->actUndo->trigger();
    EXPECT_EQ(w->lstMapLayers->item(0)->checkState(), Qt::Checked);
    for (const canvas::Object &o : start.objects())
        EXPECT_EQ(md.picture().at(o.handle).lineColor, o.lineColor);
}

TEST_F(DrawingToolsTest, TabChangesAndReleasedButtonsDisarmEveryTool)
{
    frmMap *w = openWorld();
    tool(*w, QStringLiteral("Numbers"));
    EXPECT_TRUE(w->ws().mblnAutoNumberTool);
    EXPECT_EQ(w->mdMap().ClickMode(), 2);
    w->ReleaseDrawingTools(); // as the main tool bar does before its commands
    EXPECT_FALSE(w->toolButton(QStringLiteral("Numbers"))->isChecked());
    EXPECT_FALSE(w->ws().mblnAutoNumberTool);
    click(*w, {500, 500});
    EXPECT_TRUE(drawings(*w).isEmpty());
    tool(*w, QStringLiteral("Draw"));
    EXPECT_EQ(w->mdMap().DrawTool(), 8);
    w->SSTab1->setCurrentIndex(3);
    EXPECT_EQ(w->mdMap().DrawTool(), 0);
    EXPECT_FALSE(w->toolButton(QStringLiteral("Draw"))->isChecked());
    // Pressing a pressed tool again puts it away.
    tool(*w, QStringLiteral("Line"));
    tool(*w, QStringLiteral("Line"));
    EXPECT_EQ(w->mdMap().DrawTool(), 0);
}

TEST_F(DrawingToolsTest, ASavedWorksheetNamingAMissingSymbolFontShowsTheDefaultOne)
{
    frmMap *w = openWorld();
    w->cboSymbols->addItem(QStringLiteral("Wingdings"));
    w->cboSymbols->setCurrentText(QStringLiteral("Wingdings"));
    gblnOpeningWorksheet() = true;
    w->FillSymbolGrid();
    gblnOpeningWorksheet() = false;
    EXPECT_EQ(w->cboSymbols->currentText(), kDefaultSymbolFont);
    EXPECT_EQ(w->fgSymbols->item(0, 1)->text(), QString(QChar(0xF021)));
    // Symbols already on the map in the missing font draw in the default one.
    EXPECT_EQ(QFont::substitute(QStringLiteral("Wingdings")).compare(kDefaultSymbolFont, Qt::CaseInsensitive),
              0);
}
