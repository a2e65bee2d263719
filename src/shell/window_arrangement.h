#pragma once
// Where worksheet windows open and how the Window menu arranges them: new
// windows cascade from the last one (or open at the top-left corner when
// the teacher turned cascading off), sized to use the area; "&Cascade"
// leaves the active window on top; "&Tile" shares the area out.
#include <QPoint>
#include <QSize>

class QMdiArea;
class QMdiSubWindow;

namespace kartavel {

// The step between cascaded windows: one title bar.
int CascadeStep(const QMdiArea &area);
// Where a new window opens: `corner` (the top-left position the page set-up
// gives) when cascading is off or no other window is open, else one step
// below and right of `previous`, back to the corner once the window would
// have less than half the area's height.
QPoint NewWindowPosition(const QMdiArea &area, const QMdiSubWindow *previous, bool cascade, QPoint corner);
// Moves and sizes a new worksheet window: the area's height below its
// position, and as wide as the page needs at that height (`widthForHeight`
// answers the width of the window's contents for a content height).
void PlaceNewWindow(QMdiArea &area, QMdiSubWindow &sub, bool cascade, QPoint corner,
                    int (*widthForHeight)(QMdiSubWindow &, int) = nullptr);
// "&Cascade": every window one step from the last, in the order they were
// made, with the active one moved to the end so it stays on top.
void CascadeWindows(QMdiArea &area);
// "&Tile".
void TileWindows(QMdiArea &area);

} // namespace kartavel
