/*
 * Turns a worksheet page's zoom setting into the page view's size inside a scroll area. Free
 * functions list the zoom choices and fixed steps and compute the fitting zooms and the zoom text.
 * WorksheetPageArea holds a mode and a fixed factor. Its private apply() applies them to the page
 * view, keeps the middle of the view in place and emits zoomChanged only when the zoom changed.
 * The setters, stepZoom, pageResized and resize events in the fitting modes all end in apply; the
 * page view's pageZoomRequested signal drives stepZoom.
 */
#include "layout/page_area.h"

#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <cmath>

#include "layout/page_view.h"
#include "worksheet/worksheet.h"

namespace kartavel {

const QStringList &PageZoomChoices()
{
    static const QStringList choices{QStringLiteral("Fit Page"), QStringLiteral("Fit Width"),
                                     QStringLiteral("100 %"),    QStringLiteral("150 %"),
                                     QStringLiteral("200 %"),    QStringLiteral("300 %")};
    return choices;
}

const QVector<double> &PageZoomSteps()
{
    // Nine steps from 0.5 to 3.0, the same ends as kMinPageZoom and kMaxPageZoom.
    static const QVector<double> steps{0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0};
    return steps;
}

double FitPageZoom(QSizeF page, QSizeF viewport)
{
    // An empty size would divide by zero, so zoom 1 is answered instead.
    if (page.isEmpty() || viewport.isEmpty())
        return 1.0;
    // Page 800×1100 in a viewport 1000×900: min(1.25, 0.818) = 0.818.
    const double z = std::min(viewport.width() / page.width(), viewport.height() / page.height());
    return std::clamp(z, kMinPageZoom, kMaxPageZoom);
}

double FitWidthZoom(QSizeF page, QSizeF viewport, double scrollBar)
{
    if (page.isEmpty() || viewport.isEmpty())
        return 1.0;
    double z = viewport.width() / page.width();
    // If the page then runs past the bottom, a vertical bar will take width. With a 16 px bar, the
    // page above gives 1375 > 900, so the zoom is 984 / 800 = 1.23.
    if (page.height() * z > viewport.height())
        z = std::max(1.0, viewport.width() - scrollBar) / page.width();
    return std::clamp(z, kMinPageZoom, kMaxPageZoom);
}

double NextPageZoom(double zoom, int direction)
{
    const QVector<double> &steps = PageZoomSteps();
    // A small tolerance, so a fitted zoom a hair off a step moves past it.
    constexpr double eps = 1e-6;
    // Zoom 0.82 goes up to 1.0 and down to 0.75. Past either end the zoom stays where it is, or
    // moves to the end step if that is further out.
    if (direction > 0) {
        for (double s : steps)
            if (s > zoom + eps)
                return s;
        return std::max(zoom, steps.back());
    }
    for (auto it = steps.rbegin(); it != steps.rend(); ++it)
        if (*it < zoom - eps)
            return *it;
    return std::min(zoom, steps.front());
}

QString PageZoomText(double zoom)
{
    // Rounds to whole per cent: 0.818 gives "82 %".
    return QStringLiteral("%1 %").arg(std::lround(zoom * 100));
}

WorksheetPageArea::WorksheetPageArea(WorksheetPageView *page, QWidget *parent)
    : QScrollArea(parent), mPage(page)
{
    setObjectName(QStringLiteral("pageArea"));
    // The page is not stretched by the area; apply() gives it a fixed size instead.
    setWidgetResizable(false);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setBackgroundRole(QPalette::Dark);
    setWidget(page);
    // The page takes the keyboard through the map on it, not the area.
    setFocusPolicy(Qt::NoFocus);
    connect(page, &WorksheetPageView::pageZoomRequested, this, &WorksheetPageArea::stepZoom);
    // Sets the first zoom and page size at once, so the page never shows at an unset size.
    apply();
}

double WorksheetPageArea::zoom() const
{
    return mPage->pageZoom();
}

QSizeF WorksheetPageArea::pageAtOne() const
{
    const Worksheet *ws = mPage->worksheet();
    if (!ws)
        return {};
    // The page is measured in twips, 1440 to the inch. At 96 dpi a page 6210 twips wide is 414
    // pixels.
    const double k = mPage->logicalDpiX() / 1440.0;
    return QSizeF(ws->picWorksheet.width * k, ws->picWorksheet.height * k);
}

double WorksheetPageArea::wantedZoom() const
{
    // The viewport as it is with no scroll bars shown.
    const int frame = 2 * frameWidth();
    // At least 1 on each side, so a collapsed area still gives a non-empty room.
    const QSizeF room(std::max(1, width() - frame), std::max(1, height() - frame));
    const double bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    switch (mMode) {
    case PageZoomMode::FitPage: return FitPageZoom(pageAtOne(), room);
    case PageZoomMode::FitWidth: return FitWidthZoom(pageAtOne(), room, bar);
    case PageZoomMode::Fixed: break;
    }
    return mFixed;
}

void WorksheetPageArea::apply()
{
    const double before = mPage->pageZoom();
    // Keep the middle of what is shown in view across the change.
    const double cx = horizontalScrollBar()->maximum() > 0
                          ? (horizontalScrollBar()->value() + viewport()->width() / 2.0) / mPage->width()
                          : 0.5;
    const double cy = verticalScrollBar()->maximum() > 0
                          ? (verticalScrollBar()->value() + viewport()->height() / 2.0) / mPage->height()
                          : 0.0;
    mPage->setPageZoom(wantedZoom());
    // The page must take its new size before the scroll positions are set, or the bars would still
    // have the old ranges.
    mPage->setFixedSize(mPage->sizeHint());
    horizontalScrollBar()->setValue(int(cx * mPage->width() - viewport()->width() / 2.0));
    if (cy > 0)
        verticalScrollBar()->setValue(int(cy * mPage->height() - viewport()->height() / 2.0));
    if (mPage->pageZoom() != before)
        Q_EMIT zoomChanged(mPage->pageZoom());
}

void WorksheetPageArea::setMode(PageZoomMode mode)
{
    mMode = mode;
    apply();
}

void WorksheetPageArea::setZoom(double zoom)
{
    // NaN or infinity leaves both the zoom and the mode unchanged.
    if (!std::isfinite(zoom))
        return;
    mFixed = std::clamp(zoom, kMinPageZoom, kMaxPageZoom);
    mMode = PageZoomMode::Fixed;
    apply();
}

void WorksheetPageArea::stepZoom(int steps)
{
    double z = zoom();
    // The sign of steps picks the direction and its size the count. Zero steps still calls
    // setZoom, which switches the area to the fixed mode.
    for (int i = 0; i < std::abs(steps); ++i)
        z = NextPageZoom(z, steps);
    setZoom(z);
}

void WorksheetPageArea::pageResized()
{
    apply();
}

void WorksheetPageArea::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // A fixed zoom keeps its size when the area resizes; the fitting modes fit again.
    if (mMode != PageZoomMode::Fixed)
        apply();
}

} // namespace kartavel
