/*
 * Positions worksheet sub-windows inside the MDI area. New windows step down and right from the
 * topmost shown window and are stretched to the area's bottom. Cascade restacks the shown windows
 * from the origin with the active one last. Tile uses the area's own tiling and keeps the active
 * window.
 */
#include "shell/window_arrangement.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>

#include <algorithm>

namespace kartavel {

int CascadeStep(const QMdiArea &area)
{
    const int title = area.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &area);
    // At least 18 px, where a style reports a smaller or zero title bar.
    return std::max(title, 18);
}

QPoint NewWindowPosition(const QMdiArea &area, const QMdiSubWindow *previous, bool cascade, QPoint corner)
{
    if (!cascade || !previous)
        return corner;
    const int step = CascadeStep(area);
    const QPoint next = previous->pos() + QPoint(step, step);
    const QSize room = area.viewport()->size();
    // Either half is enough to reset: in an 800 x 600 viewport, a next position of (420, 100) goes
    // back to the corner.
    if (next.y() > room.height() / 2 || next.x() > room.width() / 2)
        return corner;
    return next;
}

void PlaceNewWindow(QMdiArea &area, QMdiSubWindow &sub, bool cascade, QPoint corner,
                    int (*widthForHeight)(QMdiSubWindow &, int))
{
    const QMdiSubWindow *previous = nullptr;
    const QList<QMdiSubWindow *> windows = area.subWindowList(QMdiArea::StackingOrder);
    // StackingOrder lists windows bottom to top, so walking it backwards finds the topmost other
    // shown window.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (*it != &sub && (*it)->isVisible() && !(*it)->isMinimized()) {
            previous = *it;
            break;
        }
    }
    const QPoint at = NewWindowPosition(area, previous, cascade, corner);
    const QSize room = area.viewport()->size();
    // Fills down to the viewport's bottom: placed at y = 18 in a 600-high area, a window gets 582,
    // unless its minimum size hint asks for more.
    const int height = std::max(sub.minimumSizeHint().height(), room.height() - at.y());
    int width = sub.sizeHint().width();
    if (widthForHeight)
        width = widthForHeight(sub, height);
    // Clamped to the room right of the position, but never below the minimum hint.
    width = std::max(sub.minimumSizeHint().width(), std::min(width, room.width() - at.x()));
    sub.setGeometry(QRect(at, QSize(width, height)));
}

void CascadeWindows(QMdiArea &area)
{
    QList<QMdiSubWindow *> windows;
    for (QMdiSubWindow *w : area.subWindowList(QMdiArea::CreationOrder)) {
        if (w->isVisible() && !w->isMinimized())
            windows << w;
    }
    QMdiSubWindow *active = area.activeSubWindow();
    if (active && windows.removeOne(active))
        windows << active;
    const int step = CascadeStep(area);
    const QSize room = area.viewport()->size();
    for (int i = 0; i < windows.size(); ++i) {
        QMdiSubWindow *w = windows[i];
        if (w->isMaximized())
            w->showNormal();
        const QPoint at(i * step, i * step);
        // Sizes only shrink to fit the room left at each step; they never grow, and never go below
        // the window's minimum.
        const QSize size(std::min(w->width(), std::max(w->minimumWidth(), room.width() - at.x())),
                         std::min(w->height(), std::max(w->minimumHeight(), room.height() - at.y())));
        w->setGeometry(QRect(at, size));
        w->raise();
    }
    if (active)
        area.setActiveSubWindow(active);
}

void TileWindows(QMdiArea &area)
{
    QMdiSubWindow *active = area.activeSubWindow();
    area.tileSubWindows();
    if (active)
        area.setActiveSubWindow(active);
}

} // namespace kartavel
