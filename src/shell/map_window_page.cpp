// The page side of the worksheet window: the page shown at a zoom in its
// scrolling area, the page zoom list, and the map zooms the page hands on
// (Ctrl+wheel over the map, "Whole Map").
#include "shell/map_window.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "canvas/canvas_view.h"
#include "layout/map_frame.h"
#include "layout/page_area.h"
#include "layout/page_view.h"
#include "shell/main_menus.h"
#include "shell/map_window_parts.h"
#include "worksheet/worksheet.h"

namespace kartavel {

using namespace mapwindow;

namespace {

// The live map on the page. It covers the frame, so it draws the frame's
// black rule itself, as the page does around the map when printed.
class FramedCanvasView : public canvas::CanvasView {
public:
    using CanvasView::CanvasView;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        CanvasView::paintEvent(event);
        QPainter p(this);
        p.setPen(Qt::black);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

constexpr int kFixedChoicesFrom = 2; // "100 %" onwards
} // namespace

QWidget *frmMap::buildPageColumn()
{
    auto *column = new QWidget(this);
    column->setObjectName(QStringLiteral("pageColumn"));
    auto *page = new WorksheetPageView(&mWs, column);
    picWorksheet = page;
    picWorksheet->setObjectName(QStringLiteral("picWorksheet"));
    // The map is a live widget over the frame (right-drag pans it); it
    // follows the frame's place and size in the page's own twips-to-pixels
    // scale, so the page leaves the frame's inside to it.
    mapView = new FramedCanvasView(&mWs.mdMap, picWorksheet);
    mapView->setObjectName(QStringLiteral("mdMap"));
    page->setDrawMap(false);
    pageArea = new WorksheetPageArea(page, column);

    cboPageZoom = Combo(column, QStringLiteral("cboPageZoom"),
                        QStringLiteral("Page zoom (Ctrl+wheel over the page, Ctrl+plus, Ctrl+minus)."));
    cboPageZoom->addItems(PageZoomChoices());
    cboPageZoom->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(4, 2, 4, 2);
    bar->addWidget(Caption(QStringLiteral("Page &Zoom:"), cboPageZoom));
    bar->addWidget(cboPageZoom);
    bar->addStretch(1);
    auto *v = new QVBoxLayout(column);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addLayout(bar);
    v->addWidget(pageArea, 1);

    connect(cboPageZoom, &QComboBox::activated, this, &frmMap::cboPageZoom_Click);
    connect(pageArea, &WorksheetPageArea::zoomChanged, this, &frmMap::pageZoomChanged);
    connect(page, &WorksheetPageView::mapZoomRequested, this, &frmMap::MapWheelZoom);

    // Ctrl+plus and Ctrl+minus zoom the page; the keyboard's own plus
    // without Shift (Ctrl+=) as well.
    const auto addZoomKey = [this](const QList<QKeySequence> &keys, int steps) {
        auto *a = new QAction(this);
        a->setShortcuts(keys);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, [this, steps] { pageArea->stepZoom(steps); });
        addAction(a);
    };
    addZoomKey({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)}, 1);
    addZoomKey({QKeySequence::ZoomOut}, -1);
    return column;
}

void frmMap::cboPageZoom_Click(int index)
{
    switch (index) {
    case 0: pageArea->setMode(PageZoomMode::FitPage); break;
    case 1: pageArea->setMode(PageZoomMode::FitWidth); break;
    default: {
        const QString text = cboPageZoom->itemText(index);
        const double percent = text.section(QLatin1Char(' '), 0, 0).toDouble();
        if (percent > 0)
            pageArea->setZoom(percent / 100);
        break;
    }
    }
    pageZoomChanged(pageArea->zoom());
}

void frmMap::pageZoomChanged(double zoom)
{
    auto *page = static_cast<WorksheetPageView *>(picWorksheet);
    // The live map's scale is the page's: it places itself anew.
    mWs.mdMap.setTwipsPerPixel(1.0 / page->pixelsPerTwip());
    const QSignalBlocker block(cboPageZoom);
    // A zoom that is none of the listed ones shows as an extra entry.
    while (cboPageZoom->count() > PageZoomChoices().size())
        cboPageZoom->removeItem(cboPageZoom->count() - 1);
    switch (pageArea->mode()) {
    case PageZoomMode::FitPage: cboPageZoom->setCurrentIndex(0); break;
    case PageZoomMode::FitWidth: cboPageZoom->setCurrentIndex(1); break;
    case PageZoomMode::Fixed: {
        const int at = cboPageZoom->findText(PageZoomText(zoom));
        if (at >= kFixedChoicesFrom) {
            cboPageZoom->setCurrentIndex(at);
        } else {
            cboPageZoom->addItem(PageZoomText(zoom));
            cboPageZoom->setCurrentIndex(cboPageZoom->count() - 1);
        }
        break;
    }
    }
    cboPageZoom->setToolTip(QStringLiteral("Page zoom: %1 (Ctrl+wheel over the page, Ctrl+plus, Ctrl+minus).")
                                .arg(PageZoomText(zoom)));
    picWorksheet->update();
}

int frmMap::widthForHeight(int height) const
{
    auto *page = static_cast<WorksheetPageView *>(picWorksheet);
    const double k = page->logicalDpiX() / 1440.0;
    const QSizeF one(mWs.picWorksheet.width * k, mWs.picWorksheet.height * k);
    const int bar = cboPageZoom->sizeHint().height() + 4;
    const int frame = 2 * pageArea->frameWidth();
    const double zoom = FitPageZoom(one, QSizeF(10000, std::max(1, height - bar - frame)));
    return picControlPanel->width() + int(std::ceil(one.width() * zoom)) + frame + 2;
}

void frmMap::MapWheelZoom(int steps, QPointF page)
{
    const int value = WheelZoomValue(HScroll1->value(), steps);
    if (value == HScroll1->value())
        return;
    // The point as the map shows it: the map view stands on whole pixels.
    const double k = static_cast<WorksheetPageView *>(picWorksheet)->pixelsPerTwip();
    const QPointF inView = page * k - QPointF(mapView->pos());
    ZoomFrameAbout(mWs, value, inView / k);
    // The bar shows the new step; its own handler would zoom again.
    const QSignalBlocker block(HScroll1);
    HScroll1->setValue(mWs.HScroll1);
    lblZoom->setText(mWs.lblZoom);
    mapChanged();
}

void frmMap::WholeMapClick()
{
    WholeMap(mWs);
    {
        const QSignalBlocker block(HScroll1);
        HScroll1->setValue(mWs.HScroll1);
    }
    pageChanged();
    mapChanged();
}

} // namespace kartavel
