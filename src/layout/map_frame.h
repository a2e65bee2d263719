#pragma once
// The map frame on the page: its limits between header, place names list and
// footer, fitting, the edge drag, zoom, pan and the page orientation.
#include <QPointF>
#include <QString>

namespace kartavel {

class ErrorScope;
class Worksheet;

// Zoom scroll bar: value v shows the picture at v × 5 per cent.
inline constexpr int kZoomMin = 10;
inline constexpr int kZoomMax = 200;
inline constexpr int kZoomDefault = 20;
inline constexpr int kZoomLargeStep = 5;
inline constexpr int kZoomSmallStep = 1;
inline constexpr double kZoomPerStep = 0.05;

// Pan buttons: one click moves 100 canvas units; held down, the picture moves
// 400 units after half a second and again every tenth of a second.
inline constexpr double kPanClickStep = 100;
inline constexpr double kPanRepeatStep = 400;
inline constexpr int kPanRepeatDelayMs = 500;
inline constexpr int kPanRepeatIntervalMs = 100;
enum class PanButton { Down = 0, Up = 1, Left = 2, Right = 3 };

// The exposed strip of the frame overlay and the smallest frame a drag makes.
inline constexpr double kOverlayMargin = 30;
inline constexpr double kEdgeGrip = 45;
inline constexpr double kMinDragExtent = 500;

void WorkspaceDimensions(Worksheet &ws);
// The frame steps of loading a map: the picture fitted into the largest
// frame plus the overlay strip is its 100 % size, then the frame shrinks to
// the picture less the strip. With a scope each step (lines 1 to 5) reports
// its failure and the next goes on; without one a failure raises.
void FitLoadedMap(Worksheet &ws, ErrorScope *es = nullptr);
void AdjustLayout(Worksheet &ws);
void FitFrameToMap(Worksheet &ws);
// "Max Frame &Size".
void MaxFrameSize(Worksheet &ws);
// Places the overlay behind the canvas, 30 wider and higher.
void SyncFrameOverlay(Worksheet &ws);

// The zoom scroll bar moved to `value`; `tracking` while its thumb is dragged.
void ZoomFrame(Worksheet &ws, int value, bool tracking);
// Zooms to the bar's `value` keeping the picture point under `at` (twips
// from the frame's top-left corner) where it is: the wheel over the map.
void ZoomFrameAbout(Worksheet &ws, int value, QPointF at);
// Ctrl+wheel zooms the map by this factor a notch (up enlarges).
inline constexpr double kWheelZoomFactor = 1.25;
// The bar value `notches` of the wheel lead to from `value`: the factor per
// notch, on the nearest step of the bar but at least one step on, within
// the bar's range.
int WheelZoomValue(int value, int notches);
// "Wh&ole Map": the largest zoom step at which the whole picture fits the
// largest frame; the frame then fits the picture and shows it centred.
// Answers the step.
int WholeMap(Worksheet &ws);
QString ZoomCaption(int value);

// Moves the picture by `amount` canvas units in the direction of `button`.
void PanMap(Worksheet &ws, PanButton button, double amount);

// The frame's edges dragged on the overlay; x and y from the overlay's corner.
enum class EdgeCursor { SizeHorizontal, SizeVertical };
void FrameOverlayPressed(Worksheet &ws, double x);
// Starts dragging the right edge (`right`) or the bottom edge.
void BeginFrameDrag(Worksheet &ws, bool right);
EdgeCursor FrameOverlayMoved(Worksheet &ws, double x, double y);
void FrameDragReleased(Worksheet &ws);

// The orientation options: 0 portrait, 1 landscape.
void ChangeOrientation(Worksheet &ws, quint8 orientation);

} // namespace kartavel
