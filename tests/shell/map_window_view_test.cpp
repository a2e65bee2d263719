// The worksheet window as a place to work: page zoom, the frame's grips,
// wheel zoom and "Whole Map", window placement, the Layers tab's selection
// and width rules, the keyboard, and the catalogue's preview.
#include <gtest/gtest.h>

#include "test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QScrollBar>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <functional>

#include "window_fixture.h"
#include "canvas/canvas_view.h"
#include "canvas/renderer.h"
#include "layout/map_frame.h"
#include "layout/page_area.h"
#include "layout/page_painter.h"
#include "layout/page_view.h"
#include "settings/app_settings.h"
#include "settings/settings_store.h"
#include "shell/main_menus.h"
#include "shell/main_window.h"
#include "shell/unsaved_changes.h"
#include "shell/map_preview.h"
#include "shell/map_selection.h"
#include "shell/map_window.h"
#include "shell/swatch_combo.h"
#include "shell/window_arrangement.h"
#include "util/fonts.h"
#include "worksheet/map_layers.h"
#include "worksheet/worksheet.h"
#include "worksheet/worksheet_globals.h"

using namespace kartavel;

namespace {
const QString kWorld = QStringLiteral("World - Mercator Projection");

class WorksheetViewTest : public test::ProgramWindowFixture {
protected:
    void SetUp() override
    {
        resetProgram();
        AppSettings().CascadeWorksheets = false;
        prepareMap(QStringLiteral("WLMEWorld.mw0"),
                   {kLayerCoastlines, kLayerRivers, kLayerInternational, kLayerLatLong});
        showMainWindow(QSize(1600, 1000));
        QApplication::processEvents();
    }
    void TearDown() override
    {
        window.reset();
        AppSettings().CascadeWorksheets = false;
        ResetWorksheetGlobals();
    }

    frmMap *openWorld()
    {
        frmMap *w = OpenMapWorksheet(kWorld, mapPath, QFileInfo(mapPath).size());
        EXPECT_NE(w, nullptr);
        QApplication::processEvents();
        return w;
    }

    static WorksheetPageView *pageOf(frmMap *w) { return static_cast<WorksheetPageView *>(w->picWorksheet); }

    // Sends a mouse event to whatever widget lies under `pagePx` on the page.
    static void mouseAt(WorksheetPageView *page, QEvent::Type type, QPointF pagePx, Qt::MouseButton button,
                        Qt::MouseButtons buttons)
    {
        QWidget *target = page->childAt(pagePx.toPoint());
        if (!target)
            target = page;
        const QPointF local = target == page ? pagePx : pagePx - QPointF(target->mapTo(page, QPoint(0, 0)));
        QMouseEvent e(type, local, target->mapToGlobal(local), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    }

    static void ctrlWheel(QWidget *target, QPointF at, int notches,
                          Qt::KeyboardModifiers mods = Qt::ControlModifier)
    {
        QWheelEvent e(at, target->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, mods,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &e);
    }
};
} // namespace

// The page zoom changes only the view: every twip of the layout stays, the
// page and the live map grow together, and a fitting zoom follows the window.
TEST_F(WorksheetViewTest, PageZoomScalesTheViewNotTheLayout)
{
    frmMap *w = openWorld();
    WorksheetPageView *page = pageOf(w);
    Worksheet &ws = w->ws();
    canvas::Canvas &md = ws.mdMap;
    const auto twips = [&] {
        return QList<double>{md.Left(),
                             md.Top(),
                             md.Width(),
                             md.Height(),
                             double(ws.mlngPageTop),
                             ws.lblHeaderTextFields[0].left,
                             ws.lblHeaderTextFields[0].height(),
                             ws.linFooter.y1,
                             ws.picWorksheet.width,
                             ws.picWorksheet.height};
    };
    const QList<double> layout = twips();
    const double screen = page->logicalDpiX() / 1440.0;
    for (double zoom : {1.0, 2.0, 3.0, 1.5}) {
        SCOPED_TRACE(zoom);
        w->pageArea->setZoom(zoom);
        EXPECT_EQ(twips(), layout);
        const double k = screen * zoom;
        EXPECT_DOUBLE_EQ(page->pixelsPerTwip(), k);
        EXPECT_EQ(page->size(), QSize(int(std::ceil(ws.picWorksheet.width * k)),
                                      int(std::ceil(ws.picWorksheet.height * k))));
        const double tpp = md.twipsPerPixel();
        EXPECT_DOUBLE_EQ(tpp, 1 / k);
        EXPECT_EQ(w->mapView->geometry(),
                  QRect(int(std::lround(md.Left() / tpp)), int(std::lround(md.Top() / tpp)),
                        int(std::lround(md.Width() / tpp)), int(std::lround(md.Height() / tpp))));
        EXPECT_EQ(w->cboPageZoom->currentText(), PageZoomText(zoom));
        // The footer line is drawn where the page says, at this zoom.
        const QImage shot = page->grab().toImage();
        EXPECT_LT(qGray(shot.pixel(int(3000 * k), int(std::floor(ws.linFooter.y1 * k)))), 128);
    }
    // The control panel keeps its size.
    const int panel = w->picControlPanel->width();
    w->pageArea->setZoom(3.0);
    EXPECT_EQ(w->picControlPanel->width(), panel);

    // "Fit Page" shows the whole page in the area and follows its size.
    w->cboPageZoom->setCurrentIndex(0);
    Q_EMIT w->cboPageZoom->activated(0);
    EXPECT_EQ(w->pageArea->mode(), PageZoomMode::FitPage);
    const auto fitsWhole = [&] {
        return page->width() <= w->pageArea->viewport()->width() &&
               page->height() <= w->pageArea->viewport()->height();
    };
    EXPECT_TRUE(fitsWhole());
    const double before = page->pageZoom();
    w->subWindow()->showMaximized();
    QApplication::processEvents();
    EXPECT_GT(page->pageZoom(), before);
    EXPECT_TRUE(fitsWhole());
    // Touching two sides: the page is as large as the area lets it be.
    EXPECT_TRUE(page->width() + 2 >= w->pageArea->viewport()->width() ||
                page->height() + 2 >= w->pageArea->viewport()->height());
    // "Fit Width" fills the width.
    Q_EMIT w->cboPageZoom->activated(1);
    QApplication::processEvents();
    EXPECT_EQ(w->pageArea->mode(), PageZoomMode::FitWidth);
    EXPECT_NEAR(page->width(), w->pageArea->viewport()->width(), 2);
}

// The view draws vectors at the device's resolution: at a device pixel
// ratio of 2 it paints exactly what the page painter paints at twice the scale.
TEST_F(WorksheetViewTest, PageIsCrispAtDevicePixelRatioTwo)
{
    frmMap *w = openWorld();
    WorksheetPageView *page = pageOf(w);
    w->pageArea->setZoom(1.5);
    QImage hi(page->size() * 2, QImage::Format_ARGB32_Premultiplied);
    hi.setDevicePixelRatio(2);
    hi.fill(Qt::transparent);
    page->render(&hi, QPoint(), QRegion(), QWidget::DrawWindowBackground);

    QImage direct(page->size() * 2, QImage::Format_ARGB32_Premultiplied);
    direct.setDevicePixelRatio(2);
    direct.fill(Qt::transparent);
    {
        QPainter p(&direct);
        p.fillRect(QRect(QPoint(), page->size()), page->palette().window());
        p.scale(page->pixelsPerTwip(), page->pixelsPerTwip());
        PagePaintOptions o;
        o.drawMap = false;
        PaintPage(p, w->ws(), o);
    }
    EXPECT_EQ(hi, direct);
    // And it has detail a doubled low-resolution image cannot have: some
    // device pixel differs from its right-hand neighbour inside a pair.
    bool finer = false;
    for (int y = 0; y < hi.height() && !finer; ++y)
        for (int x = 0; x + 1 < hi.width() && !finer; x += 2)
            finer = hi.pixel(x, y) != hi.pixel(x + 1, y);
    EXPECT_TRUE(finer);
}

// The frame's right and bottom edges grip 4 screen pixels either side of
// the drawn line at any page zoom, on the map and on the page beside it;
// the edge then follows the pointer and the map stays drawn.
TEST_F(WorksheetViewTest, FrameGripIsWideAtEveryZoom)
{
    frmMap *w = openWorld();
    WorksheetPageView *page = pageOf(w);
    Worksheet &ws = w->ws();
    canvas::Canvas &md = ws.mdMap;
    for (double zoom : {1.0, 2.0}) {
        SCOPED_TRACE(zoom);
        w->pageArea->setZoom(zoom);
        const double k = page->pixelsPerTwip();
        const double rightPx = (md.Left() + md.Width()) * k, bottomPx = (md.Top() + md.Height()) * k;
        const double midY = (md.Top() + md.Height() / 2) * k, midX = (md.Left() + md.Width() / 2) * k;
        struct Probe {
            double dx, dy; // from the edge, screen pixels
            bool right;
            char expect;
        };
        for (const Probe &p :
             {Probe{-3, 0, true, 'r'}, Probe{3, 0, true, 'r'}, Probe{-6, 0, true, 0}, Probe{6, 0, true, 0},
              Probe{0, -3, false, 'b'}, Probe{0, 3, false, 'b'}, Probe{0, -6, false, 0}}) {
            const QPointF px = p.right ? QPointF(rightPx + p.dx, midY) : QPointF(midX, bottomPx + p.dy);
            EXPECT_EQ(page->gripAt(px / k), p.expect) << p.dx << "," << p.dy;
        }
        // A drag from just inside the drawn right edge (over the map).
        const double width = md.Width();
        const QPointF from(rightPx - 3, midY), to(rightPx - 3 - 40, midY);
        ASSERT_EQ(page->childAt(from.toPoint()), w->mapView);
        mouseAt(page, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        EXPECT_TRUE(ws.mblnDragFrameRight);
        mouseAt(page, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        EXPECT_TRUE(md.Visible());
        EXPECT_TRUE(w->mapView->isVisible());
        EXPECT_NEAR(md.Width(), width - 40 / k, 1e-6);
        mouseAt(page, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        EXPECT_FALSE(ws.mblnDragFrameRight);
        // A drag of the bottom edge from the page just below it.
        const double height = md.Height();
        const QPointF below(midX, (md.Top() + md.Height()) * k + 3);
        mouseAt(page, QEvent::MouseButtonPress, below, Qt::LeftButton, Qt::LeftButton);
        EXPECT_TRUE(ws.mblnDragFrameBottom);
        mouseAt(page, QEvent::MouseMove, below - QPointF(0, 30), Qt::NoButton, Qt::LeftButton);
        mouseAt(page, QEvent::MouseButtonRelease, below - QPointF(0, 30), Qt::LeftButton, Qt::NoButton);
        EXPECT_NEAR(md.Height(), height - 30 / k, 1e-6);
        EXPECT_NEAR(w->mapView->geometry().bottom() + 1, (md.Top() + md.Height()) * k, 1.5);
        MaxFrameSize(ws);
    }
}

// Ctrl+wheel over the map zooms by a quarter a notch on the zoom bar's
// steps about the pointer; over the rest of the page it zooms the page;
// without Ctrl it zooms nothing.
TEST_F(WorksheetViewTest, CtrlWheelZoomsMapAndPage)
{
    frmMap *w = openWorld();
    WorksheetPageView *page = pageOf(w);
    canvas::Canvas &md = w->mdMap();
    w->pageArea->setZoom(1.0);
    const QPointF at(w->mapView->width() * 0.3, w->mapView->height() * 0.6);
    const double tpp = md.twipsPerPixel();
    const auto under = [&] {
        return QPointF((md.PicXOfs() + at.x() * tpp) / md.PicXSize(),
                       (md.PicYOfs() + at.y() * tpp) / md.PicYSize());
    };
    const QPointF before = under();
    const double baseX = w->ws().mlngBaseXSize;
    struct Step {
        int notches;
        int value;
        const char *caption;
    };
    for (const Step &s :
         {Step{1, 25, "125%"}, Step{3, 49, "245%"}, Step{-4, 20, "100%"}, Step{-11, 10, "50%"}}) {
        SCOPED_TRACE(s.value);
        ctrlWheel(w->mapView, at, s.notches);
        EXPECT_EQ(w->HScroll1->value(), s.value);
        EXPECT_EQ(w->lblZoom->text(), QString::fromLatin1(s.caption));
        EXPECT_NEAR(md.PicXSize(), baseX * s.value * 0.05, 1e-6);
        EXPECT_NEAR(under().x(), before.x(), 1e-9);
        EXPECT_NEAR(under().y(), before.y(), 1e-9);
    }
    EXPECT_FLOAT_EQ(w->ws().msngZoom, 0.5f);
    ctrlWheel(w->mapView, at, -1); // the bar's end holds
    EXPECT_EQ(w->HScroll1->value(), 10);

    // Without Ctrl nothing zooms.
    ctrlWheel(w->mapView, at, 2, Qt::NoModifier);
    EXPECT_EQ(w->HScroll1->value(), 10);
    EXPECT_DOUBLE_EQ(page->pageZoom(), 1.0);

    // Over the header: the page zooms in its steps, the map does not.
    const QPointF header(20, 20);
    ctrlWheel(page, header, 1);
    EXPECT_DOUBLE_EQ(page->pageZoom(), 1.25);
    ctrlWheel(page, header, -2);
    EXPECT_DOUBLE_EQ(page->pageZoom(), 0.75);
    EXPECT_EQ(w->HScroll1->value(), 10);
    EXPECT_EQ(w->cboPageZoom->currentText(), QStringLiteral("75 %"));
    // Ctrl+plus and Ctrl+minus step the page zoom from anywhere in the window.
    QApplication::setActiveWindow(window.get());
    w->mapView->setFocus();
    QTest::keyClick(w->mapView, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(page->pageZoom(), 1.0);
    QTest::keyClick(w->mapView, Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(w->mapView, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(page->pageZoom(), 0.5);
    EXPECT_EQ(w->HScroll1->value(), 10);
    EXPECT_EQ(NextPageZoom(3.0, 1), 3.0);
    EXPECT_EQ(NextPageZoom(1.1, -1), 1.0);
    EXPECT_EQ(NextPageZoom(1.1, 1), 1.25);
}

// "Whole Map" (Ctrl+0) fits the whole world map at the largest step, in
// portrait and in landscape, where the map then grows to use the page.
TEST_F(WorksheetViewTest, WholeMapFitsTheMapInBothOrientations)
{
    frmMap *w = openWorld();
    Worksheet &ws = w->ws();
    canvas::Canvas &md = ws.mdMap;
    const auto check = [&] {
        EXPECT_LE(md.PicXSize() - 30, ws.mlngMaxFrameWidth);
        EXPECT_LE(md.PicYSize() - 30, ws.mlngMaxFrameHeight);
        const int v = w->HScroll1->value();
        EXPECT_EQ(v, ws.HScroll1);
        EXPECT_EQ(w->lblZoom->text(), ZoomCaption(v));
        if (v < kZoomMax) {
            const double next = (v + 1) * 0.05;
            EXPECT_TRUE(ws.mlngBaseXSize * next - 30 > ws.mlngMaxFrameWidth ||
                        ws.mlngBaseYSize * next - 30 > ws.mlngMaxFrameHeight);
        }
        EXPECT_NEAR(2 * md.PicXOfs() + md.Width(), md.PicXSize(), 1e-6);
        EXPECT_NEAR(2 * md.PicYOfs() + md.Height(), md.PicYSize(), 1e-6);
        return v;
    };
    w->HScroll1->setValue(60); // zoomed in and panned away first
    w->cmdPan[2]->click();
    w->cmdWholeMap->click();
    const int portrait = check();
    const double portraitWidth = md.Width();

    w->optOrientation[1]->setChecked(true);
    // Ctrl+0 from the keyboard, anywhere in the window.
    w->HScroll1->setFocus();
    QTest::keyClick(w->HScroll1, Qt::Key_0, Qt::ControlModifier);
    const int landscape = check();
    EXPECT_GT(landscape, portrait);
    EXPECT_GT(md.Width(), portraitWidth);
    EXPECT_EQ(w->mapView->width(), int(std::lround(md.Width() / md.twipsPerPixel())));
}

// The zoom bar takes the focus by Tab and moves with the arrow keys.
TEST_F(WorksheetViewTest, ZoomBarMovesWithTheKeyboard)
{
    frmMap *w = openWorld();
    EXPECT_TRUE(w->HScroll1->focusPolicy() & Qt::TabFocus);
    w->HScroll1->setFocus();
    QTest::keyClick(w->HScroll1, Qt::Key_Right);
    EXPECT_EQ(w->HScroll1->value(), 21);
    EXPECT_EQ(w->lblZoom->text(), QStringLiteral("105%"));
    QTest::keyClick(w->HScroll1, Qt::Key_PageUp);
    EXPECT_EQ(w->HScroll1->value(), 26);
    EXPECT_FLOAT_EQ(w->ws().msngZoom, 1.3f);
}

// New windows open cascaded from the last one when the preference says
// so, at the corner when not; "Cascade" leaves the active one on top with
// every title bar showing; "Tile" keeps them all in the area.
TEST_F(WorksheetViewTest, WindowsCascadeAndTile)
{
    QMdiArea *area = window->workspace();
    const int step = CascadeStep(*area);
    AppSettings().CascadeWorksheets = true;
    QList<frmMap *> ws;
    for (int i = 0; i < 3; ++i)
        ws << openWorld();
    EXPECT_EQ(ws[0]->subWindow()->pos(), QPoint(0, 0));
    EXPECT_EQ(ws[1]->subWindow()->pos(), QPoint(step, step));
    EXPECT_EQ(ws[2]->subWindow()->pos(), QPoint(2 * step, 2 * step));
    for (frmMap *w : ws) {
        // As high as the area allows below its place; maximisable.
        EXPECT_EQ(w->subWindow()->geometry().bottom() + 1, area->viewport()->height());
        EXPECT_TRUE(w->subWindow()->windowFlags() & Qt::WindowMaximizeButtonHint);
    }

    area->setActiveSubWindow(ws[0]->subWindow());
    menus->mnuCascade->trigger();
    const QList<QMdiSubWindow *> stack = area->subWindowList(QMdiArea::StackingOrder);
    ASSERT_EQ(stack.size(), 3);
    EXPECT_EQ(stack.last(), ws[0]->subWindow());
    EXPECT_EQ(area->activeSubWindow(), ws[0]->subWindow());
    EXPECT_EQ(gfrmActiveWorksheet(), &ws[0]->ws());
    // Bottom to top, each one step further: all title bars stay visible.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(stack[i]->pos(), QPoint(i * step, i * step)) << i;

    menus->mnuTile->trigger();
    EXPECT_EQ(menus->mnuTile->text(), QStringLiteral("&Tile"));
    QSet<QPair<int, int>> places;
    for (QMdiSubWindow *s : area->subWindowList()) {
        EXPECT_TRUE(area->viewport()->rect().contains(s->geometry().topLeft()))
            << s->windowTitle().toStdString();
        places.insert({s->x(), s->y()});
    }
    EXPECT_EQ(places.size(), 3);
    EXPECT_EQ(area->activeSubWindow(), ws[0]->subWindow());

    // Cascading off: the next one opens at the corner.
    AppSettings().CascadeWorksheets = false;
    EXPECT_EQ(openWorld()->subWindow()->pos(), QPoint(0, 0));
}

// Layers: the first feature is selected when the map loads, ticking a
// feature selects it, the style keeps the width and a wide dashed line
// draws wide; the swatches are named.
TEST_F(WorksheetViewTest, LayersSelectionAndWidthRules)
{
    frmMap *w = openWorld();
    const canvas::Picture &p = w->mdMap().picture();
    EXPECT_EQ(w->lstMapLayers->currentRow(), 0);
    // A first colour choice acts on that feature at once.
    w->imgcboColors[0]->setEntry(7);
    Q_EMIT w->imgcboColors[0]->activated(6);
    const canvas::Handle coast = p.findLayer(kLayerCoastlines);
    EXPECT_EQ(p.at(p.membersOf(coast)[2]).lineColor, 255u);

    // Ticking "Latitude and Longitude" selects its row.
    w->lstMapLayers->item(3)->setCheckState(Qt::Checked);
    EXPECT_EQ(w->lstMapLayers->currentRow(), 3);
    w->lstMapLayers->item(1)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(w->lstMapLayers->currentRow(), 1);

    // Rivers at width "12", then each style: the width stays.
    w->cboLineWidth->setCurrentIndex(11);
    const double wide = WidthOfEntry(12);
    for (int entry = 1; entry <= 5; ++entry) {
        w->imgcboLineStyle->setEntry(entry);
        Q_EMIT w->imgcboLineStyle->activated(entry - 1);
        for (canvas::Handle h : p.membersOf(p.findLayer(kLayerRivers))) {
            EXPECT_EQ(p.at(h).lineStyle, entry - 1);
            EXPECT_DOUBLE_EQ(p.at(h).lineWidth, wide);
        }
        EXPECT_EQ(w->cboLineWidth->currentText(), QStringLiteral("12"));
    }

    // A dashed line of that width draws several pixels wide.
    canvas::Picture line;
    line.setSize(QSizeF(100, 100));
    canvas::Style s;
    s.lineWidth = wide;
    s.lineStyle = 1;
    line.addPolyline(line.addLayer(QStringLiteral("Rivers")), {QPointF(0, 50), QPointF(100, 50)}, s);
    QImage img(100, 100, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    {
        QPainter painter(&img);
        canvas::RenderPicture(painter, line, QRectF(0, 0, 100, 100), QRectF(img.rect()));
    }
    int thickest = 0;
    for (int x = 0; x < 100; ++x) {
        int dark = 0;
        for (int y = 0; y < 100; ++y)
            dark += qGray(img.pixel(x, y)) < 128;
        thickest = std::max(thickest, dark);
    }
    EXPECT_GE(thickest, 3);

    // Each swatch carries its colour's name; so does the closed list.
    SwatchCombo *colors = w->imgcboColors[0];
    for (int e = 1; e <= 8; ++e) {
        EXPECT_EQ(colors->itemData(e - 1, Qt::ToolTipRole).toString(), ColorEntries()[size_t(e - 1)].key);
        EXPECT_EQ(colors->itemData(e - 1, Qt::AccessibleTextRole).toString(),
                  ColorEntries()[size_t(e - 1)].key);
    }
    colors->setEntry(2);
    EXPECT_EQ(colors->accessibleName(), QStringLiteral("Blue"));
    EXPECT_TRUE(colors->toolTip().contains(QStringLiteral("Blue")));
    EXPECT_TRUE(colors->toolTip().startsWith(QStringLiteral("Line color of the selected feature.")));
    w->imgcboLineStyle->setEntry(3);
    EXPECT_EQ(w->imgcboLineStyle->accessibleName(), QStringLiteral("Dot"));
}

// Inside a worksheet window its own Alt+letter wins over the main menu's.
TEST_F(WorksheetViewTest, WindowMnemonicsWinOverTheMenu)
{
    frmMap *w = openWorld();
    QApplication::setActiveWindow(window.get());
    w->SSTab1->setCurrentIndex(1);
    w->lstMapLayers->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), w->lstMapLayers);
    struct Case {
        Qt::Key key;
        QWidget *focus;
    };
    for (const Case &c : {Case{Qt::Key_I, w->cboLineWidth}, Case{Qt::Key_E, w->lstMapLayers},
                          Case{Qt::Key_C, w->imgcboColors[0]}, Case{Qt::Key_Y, w->imgcboLineStyle}}) {
        QTest::keyClick(QApplication::focusWidget(), c.key, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), c.focus) << char(c.key);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << char(c.key);
        EXPECT_FALSE(menus->mnuFile->isVisible());
        EXPECT_FALSE(menus->mnuWindow->isVisible());
    }
    // On the Map tab, Alt+M is "Fit Frame to Map" and Alt+O "Whole Map".
    w->SSTab1->setCurrentIndex(0);
    w->HScroll1->setFocus();
    w->HScroll1->setValue(40);
    QTest::keyClick(w->HScroll1, Qt::Key_O, Qt::AltModifier);
    EXPECT_NE(w->HScroll1->value(), 40);
    EXPECT_EQ(QApplication::focusWidget(), w->cmdWholeMap);
    // A letter the window does not use still reaches the main menu.
    bool helpShown = false;
    QTimer::singleShot(0, [&] {
        helpShown = menus->mnuHelp->isVisible();
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    });
    QTest::keyClick(w->cmdWholeMap, Qt::Key_H, Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_TRUE(helpShown);
}

// Alt+W inside a worksheet window is the Window menu's, not "Whole Map":
// it opens the menu and leaves the zoom and the saved state alone.
TEST_F(WorksheetViewTest, AltWOpensTheWindowMenu)
{
    frmMap *w = openWorld();
    QApplication::setActiveWindow(window.get());
    w->SSTab1->setCurrentIndex(0);
    QApplication::processEvents();
    w->HScroll1->setValue(40);
    MarkWorksheetSaved(w->ws());
    w->HScroll1->setFocus();
    bool windowShown = false;
    QTimer::singleShot(0, [&] {
        windowShown = menus->mnuWindow->isVisible();
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    });
    QTest::keyClick(w->HScroll1, Qt::Key_W, Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_TRUE(windowShown);
    EXPECT_EQ(w->HScroll1->value(), 40);
    EXPECT_FALSE(WorksheetModified(w->ws()));
}

namespace {
// The Alt+letter keys the controls showing in `root` carry, as the keyboard
// filter finds them: buttons, group boxes and labels with a buddy.
QList<QKeyCombination> ShownMnemonics(QWidget *root)
{
    QList<QKeyCombination> keys;
    for (QWidget *c : root->findChildren<QWidget *>()) {
        if (!c->isVisible())
            continue;
        QString text;
        if (auto *b = qobject_cast<QAbstractButton *>(c))
            text = b->text();
        else if (auto *g = qobject_cast<QGroupBox *>(c))
            text = g->title();
        else if (auto *l = qobject_cast<QLabel *>(c); l && l->buddy())
            text = l->text();
        const QKeySequence m = QKeySequence::mnemonic(text);
        if (!m.isEmpty())
            keys << m[0];
    }
    return keys;
}
} // namespace

// No control of any tab takes a main menu's Alt+letter away, and no two
// controls showing together share one: a table of every tab's keys against
// the menu bar's.
TEST_F(WorksheetViewTest, NoTabsMnemonicClashesWithAMenuTitle)
{
    frmMap *w = openWorld();
    QApplication::setActiveWindow(window.get());
    QList<QKeyCombination> menuKeys;
    for (QAction *a : window->menuBar()->actions()) {
        const QKeySequence m = QKeySequence::mnemonic(a->text());
        ASSERT_FALSE(m.isEmpty()) << a->text().toStdString();
        menuKeys << m[0];
    }
    ASSERT_EQ(menuKeys.size(), 4);
    for (int tab = 0; tab < w->SSTab1->count(); ++tab) {
        SCOPED_TRACE(w->SSTab1->tabText(tab).toStdString());
        w->SSTab1->setCurrentIndex(tab);
        QApplication::processEvents();
        const QList<QKeyCombination> keys = ShownMnemonics(w);
        EXPECT_GE(keys.size(), 1);
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const QString name = QKeySequence(keys[i]).toString();
            EXPECT_FALSE(menuKeys.contains(keys[i])) << name.toStdString() << " is a menu's";
            EXPECT_EQ(keys.count(keys[i]), 1) << name.toStdString() << " twice";
        }
        // And the keyboard filter agrees: with the focus on this tab it
        // claims none of the menus' keys.
        QWidget *focus = w->SSTab1->tabBar();
        focus->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), focus);
        for (const QKeyCombination &k : menuKeys) {
            QKeyEvent e(QEvent::ShortcutOverride, k.key(), Qt::AltModifier);
            e.ignore();
            QApplication::sendEvent(focus, &e);
            EXPECT_FALSE(e.isAccepted()) << QKeySequence(k).toString().toStdString();
        }
    }
}

// The Help's page of keys against the real actions of the main window and a
// worksheet window: every key the page lists runs an action, and every
// action with keys has one of them on the page.
TEST_F(WorksheetViewTest, HelpKeyboardPageMatchesTheActions)
{
    frmMap *w = openWorld();
    ASSERT_NE(w, nullptr);
    QFile page(test::SourceDir() + QStringLiteral("/data/help/html/Keyboard Shortcuts.htm"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    static const QRegularExpression row(QStringLiteral("<tr><td>([^<]*)</td><td>([^<]*)</td></tr>"));
    QStringList listed;
    for (const QRegularExpressionMatch &m : row.globalMatch(html))
        for (const QString &k : m.captured(1).split(QStringLiteral(", ")))
            listed << k.trimmed();
    ASSERT_GE(listed.size(), 15);

    QList<QAction *> actions = window->findChildren<QAction *>();
    actions.removeIf([](QAction *a) { return a->shortcuts().isEmpty(); });
    const auto bound = [&](const QKeySequence &key) {
        return std::any_of(actions.begin(), actions.end(),
                           [&](QAction *a) { return a->shortcuts().contains(key); });
    };
    // What the map and the keyboard filter take themselves, not as actions.
    const QStringList handledByTheMap = {QStringLiteral("Arrow keys"), QStringLiteral("Delete"),
                                         QStringLiteral("Ctrl+mouse wheel"),
                                         QStringLiteral("Alt+underlined letter")};
    for (const QString &k : listed) {
        if (handledByTheMap.contains(k))
            continue;
        const QKeySequence key = QKeySequence::fromString(k, QKeySequence::PortableText);
        EXPECT_FALSE(key.isEmpty()) << k.toStdString() << " is no key";
        EXPECT_TRUE(bound(key)) << k.toStdString() << " is listed but runs nothing";
    }
    for (QAction *a : actions) {
        bool onPage = false;
        QStringList keys;
        for (const QKeySequence &k : a->shortcuts()) {
            keys << k.toString(QKeySequence::PortableText);
            onPage = onPage || listed.contains(k.toString(QKeySequence::PortableText));
        }
        EXPECT_TRUE(onPage) << a->text().toStdString() << " (" << keys.join(u' ').toStdString()
                            << ") is not on the Help's page";
    }
}

// Tab walks each control-panel page in the order its controls stand.
TEST_F(WorksheetViewTest, TabOrderFollowsTheVisualOrder)
{
    frmMap *w = openWorld();
    QApplication::setActiveWindow(window.get());
    struct Case {
        int tab;
        QList<QWidget *> order;
    };
    const QList<Case> cases = {
        {0,
         {w->HScroll1, w->cmdPan[1], w->cmdPan[2], w->cmdPan[3], w->cmdPan[0], w->optOrientation[0],
          w->cmdMaxFrameSize, w->cmdFitFrame, w->cmdWholeMap}},
        {1, {w->lstMapLayers, w->cboLineWidth, w->imgcboColors[0], w->imgcboLineStyle}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tab);
        w->SSTab1->setCurrentIndex(c.tab);
        QApplication::processEvents();
        w->SSTab1->tabBar()->setFocus();
        QList<QWidget *> walked;
        for (int i = 0; i < c.order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked << QApplication::focusWidget();
        }
        QStringList names, expected;
        for (QWidget *x : walked)
            names << (x ? x->objectName() + QLatin1Char(':') +
                              QString::fromLatin1(x->metaObject()->className())
                        : QStringLiteral("none"));
        for (QWidget *x : c.order)
            expected << x->objectName() + QLatin1Char(':') +
                            QString::fromLatin1(x->metaObject()->className());
        EXPECT_EQ(names, expected);
    }
    // Every other page's stops run in rows top to bottom, each row left to right.
    for (int tab = 2; tab < w->SSTab1->count(); ++tab) {
        SCOPED_TRACE(tab);
        w->SSTab1->setCurrentIndex(tab);
        QApplication::processEvents();
        QWidget *pageWidget = w->SSTab1->widget(tab);
        QWidget *previous = nullptr;
        int stops = 0;
        for (QWidget *x = w->SSTab1->tabBar()->nextInFocusChain(); x && pageWidget->isAncestorOf(x);
             x = x->nextInFocusChain()) {
            if (!(x->focusPolicy() & Qt::TabFocus) || !x->isVisible() || x->focusProxy())
                continue;
            ++stops;
            if (previous) {
                const QRect a(previous->mapTo(pageWidget, QPoint()), previous->size());
                const QRect b(x->mapTo(pageWidget, QPoint()), x->size());
                const bool sameRow = b.center().y() >= a.top() && b.center().y() <= a.bottom();
                EXPECT_TRUE(sameRow ? a.left() < b.left() : a.top() < b.top())
                    << previous->objectName().toStdString() << " before " << x->objectName().toStdString();
            }
            previous = x;
        }
        EXPECT_GT(stops, 0);
    }
}

// The catalogue can be resized, shows long names whole, and draws the
// selected map from its file beside the tree.
TEST_F(WorksheetViewTest, CataloguePreviewAndWholeNames)
{
    const QString maps = program.filePath(QStringLiteral("maps"));
    test::WriteMap(maps, QStringLiteral("NAMECentral America and the Caribbean.mw0"), {kLayerCoastlines});
    QFile bad(QDir(maps).filePath(QStringLiteral("EUMEBroken.mw0")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a map");
    bad.close();
    frmMapSelection dialog(program.path());
    dialog.show();
    QApplication::processEvents();
    EXPECT_NE(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_TRUE(dialog.isSizeGripEnabled());

    const QString longName = QStringLiteral("Central America and the Caribbean - Mercator Projection");
    QTreeWidgetItem *item = dialog.node(longName);
    ASSERT_NE(item, nullptr);
    dialog.tvwMaps->expandAll();
    EXPECT_GE(dialog.tvwMaps->columnWidth(0),
              dialog.tvwMaps->fontMetrics().horizontalAdvance(longName) + dialog.tvwMaps->indentation());
    EXPECT_EQ(item->toolTip(0), longName);

    // The preview draws the chosen map; a category shows the hint; a broken
    // file says so instead of failing.
    EXPECT_FALSE(dialog.picPreview->hasMap());
    dialog.selectNode(kWorld);
    EXPECT_TRUE(dialog.picPreview->hasMap());
    EXPECT_EQ(dialog.picPreview->mapPath(), mapPath);
    const QImage shot = dialog.picPreview->grab().toImage();
    int sea = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            sea += QColor(shot.pixel(x, y)) == QColor(0xC0, 0xE0, 0xF0);
    EXPECT_GT(sea, shot.width() * shot.height() / 4);
    dialog.selectNode(QStringLiteral("Europe"));
    EXPECT_FALSE(dialog.picPreview->hasMap());
    EXPECT_EQ(dialog.picPreview->message(), QStringLiteral("Choose a map to see it here."));
    dialog.selectNode(QStringLiteral("Broken - Mercator Projection"));
    EXPECT_FALSE(dialog.picPreview->hasMap());
    EXPECT_TRUE(dialog.picPreview->message().startsWith(QStringLiteral("This map cannot be shown: ")));
}

// Ctrl+W (and the platform's other Close keys) is "File, Close": the
// worksheet window's own menu must not take the same keys, or Qt runs
// neither (it only says "Ambiguous shortcut overload" on its console).
TEST_F(WorksheetViewTest, CtrlWClosesTheActiveWorksheet)
{
    frmMap *w = openWorld();
    ASSERT_NE(w, nullptr);
    const QList<QKeySequence> fileClose = QKeySequence::keyBindings(QKeySequence::Close);
    ASSERT_TRUE(fileClose.contains(QKeySequence(Qt::CTRL | Qt::Key_W)));
    EXPECT_EQ(menus->mnuClose->shortcuts(), fileClose);
    for (const QAction *a : w->subWindow()->systemMenu()->actions())
        for (const QKeySequence &k : a->shortcuts())
            EXPECT_FALSE(fileClose.contains(k))
                << a->text().toStdString() << " takes " << k.toString().toStdString();
    QApplication::setActiveWindow(window.get());
    w->mapView->setFocus();
    QTest::keyClick(w->mapView, Qt::Key_W, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_TRUE(window->workspace()->subWindowList().isEmpty());
}
