/*
 * Tests the on-screen page view: its size and painting at screen scale, and resizing the map frame
 * by dragging the exposed strip below it. The fixture's mouse helper turns twip positions into
 * widget pixels through the view's own scale and sends synthetic mouse events, so the view must be
 * created before the helper is called.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "layout/page_view.h"
#include "worksheet_fixture.h"

using namespace kartavel;
using namespace kartavel::test;

namespace {
class PageViewTest : public WorksheetFixture {
protected:
    void mouse(QWidget &w, QEvent::Type type, QPointF twips, Qt::MouseButtons buttons)
    {
        const QPointF pos = twips * view->pixelsPerTwip();
        // Press and release report the left button as the acting button, while a move reports
        // none; `buttons` gives what is held.
        QMouseEvent e(type, pos, w.mapToGlobal(pos),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&w, &e);
    }
    std::unique_ptr<WorksheetPageView> view;
};
} // namespace

TEST_F(PageViewTest, ShowsThePageAtScreenSize)
{
    Worksheet &ws = newWorksheet();
    view = std::make_unique<WorksheetPageView>(&ws);
    const double k = view->pixelsPerTwip();
    // A new worksheet's page is 6210 × 7920 twips, rounded up to whole pixels.
    EXPECT_EQ(view->sizeHint(), QSize(int(std::ceil(6210 * k)), int(std::ceil(7920 * k))));
    view->resize(view->sizeHint());
    const QImage shot = view->grab().toImage();
    // The footer line is drawn in black where the page says.
    const QPoint onFooter(int(3000 * k), int(std::floor(7080 * k)));
    EXPECT_LT(qGray(shot.pixel(onFooter)), 128);
    EXPECT_EQ(QColor(shot.pixel(QPoint(int(3000 * k), int(7500 * k)))), QColor(Qt::white));
}

// Dragging the exposed bottom strip of the frame sizes the frame: the edge
// keeps its distance to the pointer and the map stays shown.
TEST_F(PageViewTest, DraggingTheFrameBottomResizesTheFrame)
{
    Worksheet &ws = newWorksheet();
    view = std::make_unique<WorksheetPageView>(&ws);
    view->resize(view->sizeHint());
    int resized = 0;
    QObject::connect(view.get(), &WorksheetPageView::frameResized, [&] { ++resized; });
    const double bottom = ws.mdMap.Top() + ws.mdMap.Height();
    // The press lands 15 twips below the frame's bottom edge.
    mouse(*view, QEvent::MouseButtonPress, QPointF(2000, bottom + 15), Qt::LeftButton);
    EXPECT_TRUE(ws.mblnDragFrameBottom);
    mouse(*view, QEvent::MouseMove, QPointF(2000, ws.mdMap.Top() + 2000), Qt::LeftButton);
    EXPECT_TRUE(ws.mdMap.Visible());
    EXPECT_TRUE(ws.imgPicSize.border);
    mouse(*view, QEvent::MouseButtonRelease, QPointF(2000, ws.mdMap.Top() + 2000), Qt::NoButton);
    EXPECT_TRUE(ws.mdMap.Visible());
    // The edge keeps its 15-twip offset from the pointer: pointer at Top + 2000 gives a height of
    // 1985.
    EXPECT_NEAR(ws.mdMap.Height(), 2000 - 15, 1e-6);
    EXPECT_EQ(resized, 1);
}
