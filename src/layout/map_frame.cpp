/*
 * Works out the map frame's limits on the worksheet page, then sizes, zooms, pans and edge-drags
 * the frame's canvas (mdMap) within them, and keeps the visible part of the map when the page is
 * turned. Most operations start with WorkspaceDimensions, which refreshes the workspace bottom and
 * the largest frame width and height on the Worksheet. Most end with SyncFrameOverlay, which lays
 * the overlay box imgPicSize over the canvas, 30 wider and higher. The zoom functions update three
 * values together: the bar value HScroll1, its caption lblZoom and the factor msngZoom, all
 * measured against the base picture size that FitLoadedMap records. Each stage runs as a numbered
 * ErrorScope step under kModule.
 */
#include "layout/map_frame.h"

#include <QRectF>

#include <algorithm>
#include <cmath>

#include "layout/header_picture.h"
#include "layout/page_geometry.h"
#include "layout/word_list_layout.h"
#include "layout/worksheet_setup.h"
#include "util/error_reporting.h"
#include "worksheet/worksheet.h"
#include "worksheet/worksheet_globals.h"

namespace kartavel {

namespace {
// The module name that each ErrorScope in this file is given.
const QString kModule = QStringLiteral("frmMap");
}

// Derives the frame limits. The workspace bottom is 45 above the first list number when the place
// names list is included, else 45 above the footer line. The largest height is that bottom less
// the page top, but never below kMinFrameHeight / 4 = 180.
void WorkspaceDimensions(Worksheet &ws)
{
    ErrorScope es(kModule, QStringLiteral("WorkspaceDimensions"));
    // The checkbox is copied into mblnIncludeList before the next step reads it to choose the
    // bottom edge.
    es.step(1, [&] { ws.mblnIncludeList = ws.chkIncludePlcNmsList; });
    es.step(2, [&] {
        // Portrait without the list, footer at 7080: the bottom is 7035.
        const double bottom = ws.mblnIncludeList ? ws.lblNumber(1).top - 45 : ws.linFooter.y1 - 45;
        ws.mlngWorkspaceBottom = qint32(std::lround(bottom));
    });
    es.step(3, [&] {
        // Only the two known orientations set the width; any other value leaves the previous width
        // in place.
        if (ws.mbytOrientation == kPortrait)
            ws.mlngMaxFrameWidth = qint32(page::kPortraitMaxFrameWidth);
        else if (ws.mbytOrientation == kLandscape)
            ws.mlngMaxFrameWidth = qint32(page::kLandscapeMaxFrameWidth);
    });
    // Never a frame of no or negative height: a page crowded by its header
    // and place names still shows some map.
    es.step(4, [&] {
        // With a bottom of 7035 and a page top of 1800 the height is 5235. With a page top of 7000
        // the difference of 35 is raised to 180.
        ws.mlngMaxFrameHeight =
            std::max(ws.mlngWorkspaceBottom - ws.mlngPageTop, qint32(page::kMinFrameHeight / 4));
    });
}

// The overlay shares the canvas's top-left corner and reaches kOverlayMargin past its right and
// bottom edges. That strip is where FrameOverlayPressed and FrameOverlayMoved take the edge drags.
void SyncFrameOverlay(Worksheet &ws)
{
    ws.imgPicSize.left = ws.mdMap.Left();
    ws.imgPicSize.top = ws.mdMap.Top();
    ws.imgPicSize.width = ws.mdMap.Width() + kOverlayMargin;
    ws.imgPicSize.height = ws.mdMap.Height() + kOverlayMargin;
}

// With a null es the local step helper runs each stage directly, so nothing catches a failure on
// the way.
void FitLoadedMap(Worksheet &ws, ErrorScope *es)
{
    canvas::Canvas &md = ws.mdMap;
    const auto step = [es](qint16 line, const auto &f) {
        if (es)
            es->step(line, f);
        else
            f();
    };
    step(1, [&] { WorkspaceDimensions(ws); });
    step(2, [&] {
        // The frame is opened to the largest size plus 60 before fitting, so the fitted picture is
        // measured against the full workspace.
        md.setHeight(ws.mlngMaxFrameHeight + 60);
        md.setWidth(ws.mlngMaxFrameWidth + 60);
    });
    step(3, [&] {
        // The size the picture takes under mode 2 is read next as the base size. Mode 0 is the one
        // the zoom code sets before it sizes the picture by hand.
        md.setPicFit(2);
        md.setPicFit(0);
    });
    step(4, [&] {
        // Zoom step v shows base × v × kZoomPerStep, so step 20 is the base size and step 10 is
        // half of it.
        ws.mlngBaseXSize = qint32(std::lround(md.PicXSize()));
        ws.mlngBaseYSize = qint32(std::lround(md.PicYSize()));
    });
    step(5, [&] {
        // The frame becomes the picture less 30 and the offsets become 15, hiding a 15 margin on
        // each side. A picture 5100 wide gives a frame 5070 wide at offset 15.
        md.setHeight(md.PicYSize() - 30);
        md.setPicYOfs(15);
        md.setWidth(md.PicXSize() - 30);
        md.setPicXOfs(15);
    });
}

// Fits the frame into new limits after a layout change: it only ever shrinks the frame, then moves
// it to the page top and the fixed left edge.
void AdjustLayout(Worksheet &ws)
{
    ErrorScope es(kModule, QStringLiteral("AdjustLayout"));
    es.step(1, [&] { WorkspaceDimensions(ws); });
    // The worksheet picture is hidden while the frame is resized and moved, and shown again after
    // the overlay has followed it.
    ws.picWorksheet.visible = false;
    es.step(3, [&] {
        // Each axis is clamped on its own; a frame already inside the limits keeps its size.
        if (ws.mdMap.Height() > ws.mlngMaxFrameHeight)
            ws.mdMap.setHeight(ws.mlngMaxFrameHeight);
        if (ws.mdMap.Width() > ws.mlngMaxFrameWidth)
            ws.mdMap.setWidth(ws.mlngMaxFrameWidth);
    });
    es.step(4, [&] {
        ws.mdMap.setTop(ws.mlngPageTop);
        ws.mdMap.setLeft(page::kFrameLeft);
    });
    es.step(5, [&] { SyncFrameOverlay(ws); });
    ws.picWorksheet.visible = true;
}

// Shrinks the frame to the picture only along an axis where the largest frame is bigger than the
// picture. That axis gets the picture size less 30 at offset 15. An axis where the picture is at
// least as large as the limit keeps its frame size.
void FitFrameToMap(Worksheet &ws)
{
    ErrorScope es(kModule, QStringLiteral("FitFrameToMap"));
    es.step(1, [&] { WorkspaceDimensions(ws); });
    canvas::Canvas &view = ws.mdMap;
    es.step(2, [&] {
        // Largest height 5235 and a picture 4000 high: the frame becomes 3970 high at Y offset 15.
        if (ws.mlngMaxFrameHeight > view.PicYSize()) {
            ws.mdMap.setHeight(view.PicYSize() - kOverlayMargin);
            view.setPicYOfs(15);
        }
    });
    es.step(3, [&] {
        if (ws.mlngMaxFrameWidth > view.PicXSize()) {
            ws.mdMap.setWidth(view.PicXSize() - kOverlayMargin);
            view.setPicXOfs(15);
        }
    });
    es.step(4, [&] { SyncFrameOverlay(ws); });
}

// Opens the frame to the full limits whatever the picture's size, so empty page may show around a
// small map.
void MaxFrameSize(Worksheet &ws)
{
    ErrorScope es(kModule, QStringLiteral("cmdMaxFrameSize"));
    es.step(1, [&] { WorkspaceDimensions(ws); });
    es.step(2, [&] {
        ws.mdMap.setHeight(ws.mlngMaxFrameHeight);
        ws.mdMap.setWidth(ws.mlngMaxFrameWidth);
    });
    es.step(3, [&] { SyncFrameOverlay(ws); });
}

QString ZoomCaption(int value)
{
    // Value 15 gives "75%". The 15 significant digits drop the floating-point tail that value ×
    // 0.05 × 100 can carry. Unlike PageZoomText, there is no space before the sign.
    return QString::number(value * kZoomPerStep * 100, 'g', 15) + QLatin1Char('%');
}

void ZoomFrame(Worksheet &ws, int value, bool tracking)
{
    // While the form loads, only the final change of the bar is ignored; tracking moves still
    // zoom.
    if (!tracking && gblnFormLoading())
        return;
    ErrorScope es(kModule, tracking ? QStringLiteral("HScroll1_Scroll") : QStringLiteral("HScroll1_Change"));
    canvas::Canvas &view = ws.mdMap;
    es.step(1, [&] {
        // Redraw stays off until the end, so the new size and offset show as one repaint.
        view.setPicFit(0);
        view.setRedraw(false);
    });
    // The old sizes and offsets are read before the picture is resized, since the new size
    // replaces them.
    const double oldXOfs = view.PicXOfs(), oldXSize = view.PicXSize();
    const double oldYOfs = view.PicYOfs(), oldYSize = view.PicYSize();
    const double oldWholeX = std::round(oldXSize), oldWholeY = std::round(oldYSize);
    const double factor = value * kZoomPerStep;
    es.step(3, [&] {
        view.setPicXSize(ws.mlngBaseXSize * factor);
        view.setPicYSize(ws.mlngBaseYSize * factor);
    });
    ws.HScroll1 = value;
    ws.lblZoom = ZoomCaption(value);
    // A thumb drag previews the zoom; only the settled value is stored as the factor.
    if (!tracking)
        ws.msngZoom = float(factor);
    // The offset keeps its proportional place and then moves by a seventh of the growth. Old size
    // 1000 at offset 100, new size 2000: the share is 200, the growth 1000, and the offset 200 +
    // 142.9 = 342.9.
    es.step(6, [&] {
        const double dx = std::round(view.PicXSize() - oldWholeX);
        const double dy = std::round(view.PicYSize() - oldWholeY);
        // The offset keeps its share of the picture; a picture of no size
        // (nothing loaded yet) has no share to keep.
        const double xShare = oldXSize != 0 ? oldXOfs / oldXSize * view.PicXSize() : 0;
        const double yShare = oldYSize != 0 ? oldYOfs / oldYSize * view.PicYSize() : 0;
        view.setPicXOfs(xShare + dx / 7);
        view.setPicYOfs(yShare + dy / 7);
    });
    view.setRedraw(true);
}

void ZoomFrameAbout(Worksheet &ws, int value, QPointF at)
{
    if (gblnFormLoading())
        return;
    ErrorScope es(kModule, QStringLiteral("ZoomFrameAbout"));
    canvas::Canvas &view = ws.mdMap;
    // The wheel may ask beyond the bar, so the value is brought into 10 to 200 first.
    value = std::clamp(value, kZoomMin, kZoomMax);
    const double oldX = view.PicXSize(), oldY = view.PicYSize();
    const double factor = value * kZoomPerStep;
    es.step(1, [&] {
        view.setPicFit(0);
        view.setRedraw(false);
        view.setPicXSize(ws.mlngBaseXSize * factor);
        view.setPicYSize(ws.mlngBaseYSize * factor);
        // The picture point under the pointer stays under it.
        if (oldX > 0 && oldY > 0) {
            // The picture point under `at` is offset + at. It scales by new size / old size, and
            // `at` is taken off again. Offset 100, at 200, size 1000 to 2000: point 300 becomes
            // 600, so the offset becomes 400 and the point stays 200 from the corner.
            view.setPicXOfs((view.PicXOfs() + at.x()) * view.PicXSize() / oldX - at.x());
            view.setPicYOfs((view.PicYOfs() + at.y()) * view.PicYSize() / oldY - at.y());
        }
    });
    ws.HScroll1 = value;
    ws.lblZoom = ZoomCaption(value);
    ws.msngZoom = float(factor);
    view.setRedraw(true);
}

// Value 20, one notch up: 20 × 1.25 = 25. Value 10, one notch down: 8 is clamped to 10, the
// one-step rule gives 9, and the final clamp returns 10.
int WheelZoomValue(int value, int notches)
{
    value = std::clamp(value, kZoomMin, kZoomMax);
    if (notches == 0)
        return value;
    // Bounding notches keeps both the power and value + notches small.
    notches = std::clamp(notches, -100, 100);
    const double wanted = value * std::pow(kWheelZoomFactor, notches);
    int next = int(std::lround(std::clamp(wanted, double(kZoomMin), double(kZoomMax))));
    // Small zooms round back onto the same step: one step is the least.
    if (notches > 0)
        next = std::max(next, value + notches);
    else
        next = std::min(next, value + notches);
    return std::clamp(next, kZoomMin, kZoomMax);
}

// Searches from the largest step down for the first step whose picture, less the 30 strip, fits
// both limits. If no step fits, it keeps kZoomMin and the frame is cut to the limits.
int WholeMap(Worksheet &ws)
{
    ErrorScope es(kModule, QStringLiteral("WholeMap"));
    canvas::Canvas &view = ws.mdMap;
    int best = kZoomMin;
    es.step(1, [&] { WorkspaceDimensions(ws); });
    es.step(2, [&] {
        // A picture 30 larger than the frame shows whole: the frame hides
        // a 15 margin on each side, as "Fit Frame to Map" leaves it.
        for (int v = kZoomMax; v >= kZoomMin; --v) {
            // Base 5000×4000, limits 5040×5235: step 21 gives 5250 − 30 = 5220, too wide; step 20
            // gives 4970, which fits, so the answer is 20.
            const double f = v * kZoomPerStep;
            if (ws.mlngBaseXSize * f - kOverlayMargin <= ws.mlngMaxFrameWidth &&
                ws.mlngBaseYSize * f - kOverlayMargin <= ws.mlngMaxFrameHeight) {
                best = v;
                break;
            }
        }
    });
    es.step(3, [&] {
        const double f = best * kZoomPerStep;
        view.setPicFit(0);
        view.setRedraw(false);
        view.setPicXSize(ws.mlngBaseXSize * f);
        view.setPicYSize(ws.mlngBaseYSize * f);
        // A picture that fits gives the picture less 30. At kZoomMin, a picture still too large is
        // cut to the limits.
        const double w = std::min<double>(view.PicXSize() - kOverlayMargin, ws.mlngMaxFrameWidth);
        const double h = std::min<double>(view.PicYSize() - kOverlayMargin, ws.mlngMaxFrameHeight);
        view.setWidth(std::max(0.0, w));
        view.setHeight(std::max(0.0, h));
        // Centring leaves offset 15 on each axis when the picture fits, the same margin
        // FitFrameToMap leaves.
        view.setPicXOfs((view.PicXSize() - view.Width()) / 2);
        view.setPicYOfs((view.PicYSize() - view.Height()) / 2);
        view.setRedraw(true);
        ws.HScroll1 = best;
        ws.lblZoom = ZoomCaption(best);
        ws.msngZoom = float(f);
    });
    es.step(4, [&] { SyncFrameOverlay(ws); });
    return best;
}

// Down and Right lower the offset, Up and Left raise it. The offset is not bounded here.
void PanMap(Worksheet &ws, PanButton button, double amount)
{
    canvas::Canvas &view = ws.mdMap;
    switch (button) {
    case PanButton::Down: view.setPicYOfs(view.PicYOfs() - amount); break;
    case PanButton::Up: view.setPicYOfs(view.PicYOfs() + amount); break;
    case PanButton::Left: view.setPicXOfs(view.PicXOfs() + amount); break;
    case PanButton::Right: view.setPicXOfs(view.PicXOfs() - amount); break;
    }
}

void BeginFrameDrag(Worksheet &ws, bool right)
{
    // Exactly one of the two drag flags is set.
    ws.mblnDragFrameRight = right;
    ws.mblnDragFrameBottom = !right;
}

void FrameOverlayPressed(Worksheet &ws, double x)
{
    // A press within the last 45 units of the frame's width drags the right edge; any other press
    // drags the bottom edge.
    if (x > ws.mdMap.Width() - kEdgeGrip)
        ws.mblnDragFrameRight = true;
    else
        ws.mblnDragFrameBottom = true;
}

// The cursor depends only on x, whether or not a drag is under way. When both flags are set, the
// bottom drag wins.
EdgeCursor FrameOverlayMoved(Worksheet &ws, double x, double y)
{
    const EdgeCursor cursor =
        x > ws.mdMap.Width() - kEdgeGrip ? EdgeCursor::SizeHorizontal : EdgeCursor::SizeVertical;
    // The map stays drawn under the outline, so the teacher sees what the
    // new frame will hold.
    if (ws.mblnDragFrameBottom) {
        ws.imgPicSize.border = true;
        // The overlay follows y only between 500 and the largest height plus 30. Outside that
        // range the dashed outline shows, but nothing is resized. At y 3000 the overlay is 3000
        // high and the canvas 2955.
        if (y < ws.mlngMaxFrameHeight + kOverlayMargin && y > kMinDragExtent) {
            ws.imgPicSize.height = y;
            ws.mdMap.setHeight(ws.imgPicSize.height - kEdgeGrip);
        }
    } else if (ws.mblnDragFrameRight) {
        ws.imgPicSize.border = true;
        if (x < ws.mlngMaxFrameWidth + kOverlayMargin && x > kMinDragExtent) {
            ws.imgPicSize.width = x;
            ws.mdMap.setWidth(ws.imgPicSize.width - kEdgeGrip);
        }
    }
    return cursor;
}

// Clearing the border also stops the painter's dashed overlay outline.
void FrameDragReleased(Worksheet &ws)
{
    ws.mblnDragFrameBottom = false;
    ws.mblnDragFrameRight = false;
    ws.imgPicSize.border = false;
}

namespace {
// After a page turn the frame shows `part` (twips of the picture shown
// `shownWidth` wide) again: as it was when it fits the new limits, else at
// the largest zoom step at which it fits, about its middle.
void ShowPart(Worksheet &ws, const QRectF &part, double shownWidth)
{
    canvas::Canvas &view = ws.mdMap;
    const double maxW = ws.mlngMaxFrameWidth, maxH = ws.mlngMaxFrameHeight;
    // A part that fits the new limits is shown as it was: same frame size, same offsets, same
    // zoom.
    if (part.width() <= maxW && part.height() <= maxH) {
        view.setWidth(part.width());
        view.setHeight(part.height());
        view.setPicXOfs(part.left());
        view.setPicYOfs(part.top());
        return;
    }
    // The ratio of the size the part was measured at to the base size, that is the old zoom
    // factor.
    const double factor = shownWidth / ws.mlngBaseXSize;
    int best = kZoomMin;
    for (int v = kZoomMax; v >= kZoomMin; --v) {
        // r converts old picture coordinates to the new zoom, and r ≤ 1 only allows zooming out.
        // Old factor 1.5, part 6000×3000, limits 5040×4000: step 30 gives r = 1 and 6000 is too
        // wide; step 25 gives r ≈ 0.833, or 5000×2500, which fits.
        const double r = v * kZoomPerStep / factor;
        if (r <= 1 && part.width() * r <= maxW && part.height() * r <= maxH) {
            best = v;
            break;
        }
    }
    const double f = best * kZoomPerStep;
    const double r = f / factor;
    view.setPicFit(0);
    view.setRedraw(false);
    view.setPicXSize(ws.mlngBaseXSize * f);
    view.setPicYSize(ws.mlngBaseYSize * f);
    // Clamped for the case where even kZoomMin leaves the part larger than the limits.
    const double w = std::min(part.width() * r, maxW), h = std::min(part.height() * r, maxH);
    view.setWidth(std::max(0.0, w));
    view.setHeight(std::max(0.0, h));
    // The part's middle, scaled by r, is put at the frame's middle.
    view.setPicXOfs(part.center().x() * r - w / 2);
    view.setPicYOfs(part.center().y() * r - h / 2);
    view.setRedraw(true);
    ws.HScroll1 = best;
    ws.lblZoom = ZoomCaption(best);
    ws.msngZoom = float(f);
}
} // namespace

void ChangeOrientation(Worksheet &ws, quint8 orientation)
{
    // Clicks raised while the form loads do not turn the page.
    if (gblnFormLoading())
        return;
    ErrorScope es(kModule, QStringLiteral("optOrientation_Click"));
    canvas::Canvas &view = ws.mdMap;
    // The part of the map the frame shows, to be shown again on the turned
    // page: the empty page around a map smaller than the frame is no part
    // of it (the fitted frame hides a 15-twip margin of the picture).
    // Without a map there is no part to keep: the frame is fitted.
    const double shownWidth = view.PicXSize();
    // A picture 5000 wide shown at offset 15 in a frame 4970 wide gives a part from 15 to 4985:
    // the hidden margin is left out.
    const QRectF part = QRectF(view.PicXOfs(), view.PicYOfs(), view.Width(), view.Height())
                            .intersected(QRectF(15, 15, shownWidth - 30, view.PicYSize() - 30));
    // Without a base size, a picture or a shown area, there is nothing to carry over, and the
    // frame is fitted instead.
    const bool keepPart = ws.mlngBaseXSize > 0 && ws.mlngBaseYSize > 0 && shownWidth > 0 &&
                          view.PicYSize() > 0 && part.width() > 0 && part.height() > 0;
    // The window stays hidden while the whole page is laid out again.
    ws.window.visible = false;
    ws.mbytOrientation = orientation;
    es.step(3, [&] {
        SetupForm(ws);
        // The worksheet keeps its own picture: shown or hidden, and its side.
        TurnWorksheetPicture(ws);
        SetupWorksheetHeader(ws);
        SetupWorksheetFooter(ws);
        WordListLayout(ws);
    });
    // Limits, top and left are taken again only after the setup, since they depend on the new
    // header, list and footer positions.
    es.step(4, [&] {
        WorkspaceDimensions(ws);
        // The header may have changed height with the page width: the frame
        // starts under it again, or its top would stay where it was while
        // its height is measured from the new top.
        ws.mdMap.setTop(ws.mlngPageTop);
        ws.mdMap.setLeft(page::kFrameLeft);
        if (!keepPart) {
            ws.mdMap.setWidth(ws.mlngMaxFrameWidth);
            ws.mdMap.setHeight(ws.mlngMaxFrameHeight);
        }
    });
    if (keepPart) {
        es.step(5, [&] {
            ShowPart(ws, part, shownWidth);
            SyncFrameOverlay(ws);
        });
    } else {
        es.step(5, [&] { FitFrameToMap(ws); });
    }
    ws.window.visible = true;
}

} // namespace kartavel
