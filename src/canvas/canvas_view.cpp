/*
 * A widget that shows a Canvas and turns pointer and key input into edits of it. It listens to the
 * canvas and repaints, moves or shows itself to match. A mouse press starts a gesture (pan, press,
 * rubber band, resize, shape, freehand or text), moves carry it on, and the release finishes it,
 * with each finished gesture made one undo step through BeginEdit/EndEdit or an EditScope. Labels
 * are typed in a child QLineEdit placed over the picture, and this view's event filter commits
 * them on Enter, Tab, Escape or loss of focus. Keys known to KeyCode go to the canvas's keyDown
 * handler as numbers.
 */
#include "canvas/canvas_view.h"

#include "canvas/object_resize.h"
#include "canvas/renderer.h"
#include "util/error.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <numbers>
#include <utility>

namespace kartavel::canvas {

namespace {
// Values of DrawTool that this view acts on. Any other value makes a left press do nothing but
// report the click.
constexpr int kToolLine = 1;
constexpr int kToolRectangle = 2;
constexpr int kToolEllipse = 4;
constexpr int kToolFreehand = 8;
constexpr int kToolText = 10;
constexpr int kToolSelect = 11;
// Pixels the pointer travels before a press becomes a drag (a click that
// wobbles moves nothing), and the reach of a click around thin lines.
constexpr double kDragPixels = 3;
constexpr double kPickPixels = 3;
} // namespace

CanvasView::CanvasView(Canvas *canvas, QWidget *parent) : QWidget(parent), mCanvas(canvas)
{
    // Strong focus lets both clicks and Tab give the view the keyboard, which keyPressEvent needs.
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills every pixel white first, so Qt need not clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Hovering shows the sizing cursors over handles and tells a paste
    // where the pointer is.
    setMouseTracking(true);
    // An inch is 1440 twips, so at 96 dpi a pixel is 15 twips; max(1, ...) keeps a zero dpi from
    // dividing by zero.
    mCanvas->setTwipsPerPixel(1440.0 / std::max(1, logicalDpiX()));
    // The lambda captures this, so the destructor removes the listener.
    mListener = mCanvas->addListener([this](CanvasChange c) { changed(c); });
    applyGeometry();
    setVisible(mCanvas->Visible());
}

CanvasView::~CanvasView()
{
    mCanvas->removeListener(mListener);
}

void CanvasView::changed(CanvasChange c)
{
    // Picture and View changes only need a repaint.
    switch (c) {
    case CanvasChange::Picture:
    case CanvasChange::View: update(); break;
    case CanvasChange::Geometry: applyGeometry(); break;
    case CanvasChange::Visibility: setVisible(mCanvas->Visible()); break;
    }
}

void CanvasView::applyGeometry()
{
    const double tpp = mCanvas->twipsPerPixel();
    // The canvas's geometry is in twips; dividing by twips per pixel and rounding gives pixels,
    // e.g. Left 1500 at 15 twips per pixel puts the widget at x 100.
    setGeometry(int(std::lround(mCanvas->Left() / tpp)), int(std::lround(mCanvas->Top() / tpp)),
                int(std::lround(mCanvas->Width() / tpp)), int(std::lround(mCanvas->Height() / tpp)));
    update();
}

QPointF CanvasView::toPicture(QPointF pixel) const
{
    return QPointF(mCanvas->ScreenToPicX(pixel.x()), mCanvas->ScreenToPicY(pixel.y()));
}

double CanvasView::unitsPerPixel() const
{
    // Picture units covered by one screen pixel, e.g. 15 twips per pixel with OrigWidth 2000 and
    // PicXSize 1000 gives 30.
    return mCanvas->twipsPerPixel() * mCanvas->OrigWidth() / mCanvas->PicXSize();
}

void CanvasView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // The canvas draws the picture and, if mShowsSelection, the selection marks; the gesture
    // preview below is drawn on top.
    mCanvas->renderView(p, QRectF(rect()), mShowsSelection);
    // What a gesture is about to make, in the pen it will be drawn with.
    QPen pen(Qt::black);
    // Cosmetic pens keep their pixel width whatever transform the painter has.
    pen.setCosmetic(true);
    QPen toolPen(ToQColor(mToolPenColor));
    toolPen.setCosmetic(true);
    toolPen.setWidthF(PenWidthInPixels(mToolPenWidth, logicalDpiY()));
    switch (mGesture) {
    case Gesture::Rubber:
        pen.setStyle(Qt::DashLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(mPressPixel, mNowPixel).normalized());
        break;
    case Gesture::Shape: {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(toolPen);
        p.setBrush(Qt::NoBrush);
        const QRectF box = QRectF(mPressPixel, mNowPixel).normalized();
        // Shift flattens a line onto the press row, as finishShape does on release, so the preview
        // matches what is drawn.
        if (mCanvas->DrawTool() == kToolLine) {
            QPointF end = mNowPixel;
            if (QApplication::keyboardModifiers() & Qt::ShiftModifier)
                end.setY(mPressPixel.y());
            p.drawLine(mPressPixel, end);
        } else if (mCanvas->DrawTool() == kToolEllipse) {
            p.drawEllipse(box);
        } else {
            p.drawRect(box);
        }
        break;
    }
    case Gesture::Freehand: {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(toolPen);
        QPolygonF line;
        // mStroke holds picture points; each is mapped back to pixels to draw.
        for (const QPointF &q : mStroke)
            line << mCanvas->pictureToPixel(q);
        p.drawPolyline(line);
        break;
    }
    default: break;
    }
}

void CanvasView::reportSelected(Handle h)
{
    // objectEvent gets 1 for a selection here, and 2 after a new object elsewhere in this file.
    if (h == kNoHandle)
        return;
    mCanvas->setCurrent(h);
    if (mCanvas->events().objectEvent)
        mCanvas->events().objectEvent(1);
}

int CanvasView::handleAt(QPointF pixel, Handle *object) const
{
    if (object)
        *object = kNoHandle;
    // With the selection marks hidden there are no handles to grab.
    if (!mShowsSelection)
        return -1;
    // Half a handle and a pixel of slack around its middle.
    const double reach = kHandlePixels / 2 + 1;
    // The selection is walked from its end, so the object selected last wins where handles
    // overlap. Layers, objects that cannot be picked and objects hidden by themselves or by any
    // enclosing layer offer no handle.
    const QVector<Handle> chosen = mCanvas->selection();
    for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) {
        const Object *o = mCanvas->picture().find(*it);
        if (!o || o->isLayer() || !mCanvas->isPickable(*it))
            continue;
        bool shown = true;
        for (const Object *q = o; q && shown; q = mCanvas->picture().find(q->parent))
            shown = q->visible;
        if (!shown)
            continue;
        const QVector<QPointF> points = HandlePoints(*o);
        // The returned index is the handle number that ResizedGeometry and showHandleCursor take.
        for (int i = int(points.size()) - 1; i >= 0; --i) {
            const QPointF d = mCanvas->pictureToPixel(points[i]) - pixel;
            // The hit area is square: if kHandlePixels were 6, a point up to 4 pixels off in each
            // axis would hit.
            if (std::abs(d.x()) <= reach && std::abs(d.y()) <= reach) {
                if (object)
                    *object = *it;
                return i;
            }
        }
    }
    return -1;
}

void CanvasView::setShowsSelection(bool show)
{
    if (show == mShowsSelection)
        return;
    mShowsSelection = show;
    update();
}

void CanvasView::setToolPen(double widthMm, ColorRef color)
{
    // A NaN, infinite or negative width becomes 0, so the preview pen never gets one.
    mToolPenWidth = std::isfinite(widthMm) ? std::max(0.0, widthMm) : 0.0;
    mToolPenColor = color;
}

bool CanvasView::pointerPixel(QPointF *at) const
{
    // mHover is set by every move over the widget and cleared by leaveEvent; a hidden view reports
    // no pointer.
    if (!mHover || !isVisible())
        return false;
    if (at)
        *at = mHoverPixel;
    return true;
}

void CanvasView::setToolCursor(const QCursor &cursor)
{
    mToolCursor = cursor;
    mHasToolCursor = true;
    restoreCursor();
}

void CanvasView::clearToolCursor()
{
    mHasToolCursor = false;
    restoreCursor();
}

void CanvasView::restoreCursor()
{
    if (mHasToolCursor)
        setCursor(mToolCursor);
    else
        unsetCursor();
}

void CanvasView::showHandleCursor(QPointF pixel)
{
    Handle h = kNoHandle;
    // Handle cursors show only with the select tool; any other tool counts as no handle.
    const int i = mCanvas->DrawTool() == kToolSelect ? handleAt(pixel, &h) : -1;
    if (i < 0) {
        // Only the cursor set here is taken back (the page sets its own
        // over the frame's edges).
        if (mHandleCursor)
            restoreCursor();
        mHandleCursor = false;
        return;
    }
    const Object &o = mCanvas->picture().at(h);
    Qt::CursorShape shape = Qt::SizeAllCursor;
    if (HasEndPointHandles(o)) {
        // The way the line runs.
        const QPointF d = o.points[1] - o.points[0];
        // The line's angle is folded into 0 to 90. For d = (10, 10) it is 45, neither under 22.5
        // nor over 67.5, and d.x * d.y > 0 makes it falling, so the cursor is SizeFDiagCursor.
        const double angle = std::abs(std::atan2(d.y(), d.x()) * 180 / std::numbers::pi);
        const double a = angle > 90 ? 180 - angle : angle;
        const bool falling = d.x() * d.y() > 0;
        shape = a < 22.5   ? Qt::SizeHorCursor
                : a > 67.5 ? Qt::SizeVerCursor
                           : (falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
    } else {
        // kShapes is indexed by handle number, so i stays in range only while HandlePoints gives
        // at most eight points here.
        static constexpr Qt::CursorShape kShapes[] = {
            Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor,
            Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor};
        shape = kShapes[i];
    }
    setCursor(shape);
    mHandleCursor = true;
}

void CanvasView::resizeTo(QPointF pixel, bool keepAspect)
{
    if (!mCanvas->picture().contains(mResizeObject))
        return;
    // Nothing shrinks below two pixels, where its handles would stand on
    // one another.
    const double least = 2 * unitsPerPixel();
    // Every move starts from mResizeStart and mResizeBox saved at the press, not from the object
    // as it now is, so rounding does not pile up over a drag.
    const ObjectGeometry g =
        ResizedGeometry(mResizeStart, mResizeBox, mResizeHandle, toPicture(pixel), keepAspect, least);
    // A move giving any non-finite value is skipped, and the object keeps the last finite
    // geometry.
    bool finite = true;
    for (double v : {g.rect.x(), g.rect.y(), g.rect.width(), g.rect.height(), g.fontSize})
        finite = finite && std::isfinite(v);
    for (const QPointF &p : g.points)
        finite = finite && std::isfinite(p.x()) && std::isfinite(p.y());
    if (!finite)
        return;
    // Shown as it goes; the undo step is made once, when the drag ends.
    ApplyGeometry(mCanvas->pictureForEdit(), mResizeObject, g);
    // Marks that the object really changed, so a press on a handle with no move leaves no undo
    // step.
    mResizeBegun = true;
    mCanvas->pictureChanged();
}

void CanvasView::finishResize()
{
    // Both fields are cleared first, so they are reset even when nothing was resized.
    const Handle h = std::exchange(mResizeObject, kNoHandle);
    if (!std::exchange(mResizeBegun, false) || !mCanvas->picture().contains(h))
        return;
    const ObjectGeometry end = GeometryOf(mCanvas->picture(), h);
    // Back to where the drag began, then the whole drag as one step.
    ApplyGeometry(mCanvas->pictureForEdit(), h, GeometryOf(mResizeStart));
    try {
        const Canvas::EditScope step(*mCanvas, tr("Resize"));
        SetGeometry(*mCanvas, h, end);
    } catch (const KartavelError &) {
        // The geometry came from the object itself: nothing here is refused.
    }
}

void CanvasView::pressSelect(QPointF at, bool shift)
{
    Handle grabbed = kNoHandle;
    const int handle = handleAt(at, &grabbed);
    if (handle >= 0) {
        mGesture = Gesture::Resize;
        mResizeObject = grabbed;
        mResizeHandle = handle;
        // A copy of the object at the press, from which resizeTo works on every move.
        mResizeStart = mCanvas->picture().at(grabbed);
        mResizeBox = HandleBox(mResizeStart);
        mResizeBegun = false;
        mCanvas->setCurrent(grabbed);
        return;
    }
    // The pick reach of kPickPixels is turned into picture units for hitTest.
    const Handle hit = mCanvas->hitTest(toPicture(at), kPickPixels * unitsPerPixel(),
                                        [this](Handle h) { return mCanvas->isPickable(h); });
    mAddToSelection = shift;
    if (hit == kNoHandle) {
        // A miss without Shift clears the selection; with Shift the rubber band adds to what is
        // selected when it is released.
        if (!shift)
            mCanvas->setSelection({});
        mGesture = Gesture::Rubber;
        return;
    }
    QVector<Handle> chosen = mCanvas->selection();
    const bool wasSelected = chosen.contains(hit);
    if (shift) {
        // Shift adds an object to the selection or takes it out again.
        if (wasSelected)
            chosen.removeAll(hit);
        else
            chosen.push_back(hit);
        mCanvas->setSelection(chosen);
        // Only adding an object reports it; taking one out reports nothing.
        if (!wasSelected)
            reportSelected(hit);
        mGesture = Gesture::None;
        return;
    }
    if (!wasSelected) {
        mCanvas->setSelection({hit});
        reportSelected(hit);
    } else {
        // A press on an already selected object keeps the whole selection, so several objects can
        // be dragged together.
        mCanvas->setCurrent(hit);
    }
    mGesture = Gesture::Press; // a drag from here moves the selection
}

void CanvasView::mousePressEvent(QMouseEvent *event)
{
    // A click on the map that took the focus from the label box ended the
    // typing already (Qt moves the focus before it delivers the click).
    const bool endedTyping = std::exchange(mClickEndedTyping, false);
    if (event->button() == Qt::RightButton) {
        mGesture = Gesture::Pan;
        mPanStart = event->position().toPoint();
        // Offsets at the press: each move sets them from these, not from the previous move.
        mOffsetStart = QPointF(mCanvas->PicXOfs(), mCanvas->PicYOfs());
        setCursor(Qt::ClosedHandCursor);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF px = event->position();
    mPressPixel = mLastPixel = mNowPixel = px;
    mGesture = Gesture::None;
    // The box is either still open, or its focus-out on this same click already closed it and set
    // mClickEndedTyping; in both cases the click ends the typing and starts no tool gesture.
    const bool typing = mEditor || endedTyping;
    setFocus(Qt::MouseFocusReason);
    if (typing) {
        // A click beside the box being typed in ends the typing.
        finishText();
        return;
    }
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    mKeyModifiers = event->modifiers();
    switch (mCanvas->DrawTool()) {
    case kToolSelect: pressSelect(px, shift); break;
    case kToolLine:
    case kToolRectangle:
    case kToolEllipse: mGesture = Gesture::Shape; break;
    case kToolFreehand:
        mGesture = Gesture::Freehand;
        mStroke = {toPicture(px)};
        break;
    case kToolText: openText(toPicture(px)); break;
    default: break;
    }
    const double tpp = mCanvas->twipsPerPixel();
    // The click event gets the press in twips from the view's top-left, e.g. pixel (10, 20) at 15
    // twips per pixel gives (150, 300); it fires for every left press that does not end typing,
    // whatever the tool.
    if (mCanvas->events().click)
        mCanvas->events().click(px.x() * tpp, px.y() * tpp);
}

void CanvasView::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF px = event->position();
    mHover = true;
    mHoverPixel = px;
    switch (mGesture) {
    case Gesture::Pan: {
        // Dragging right by 10 pixels at 15 twips per pixel lowers PicXOfs by 150 from its value
        // at the press.
        const QPoint d = px.toPoint() - mPanStart;
        const double tpp = mCanvas->twipsPerPixel();
        // The picture follows the pointer.
        mCanvas->setPicXOfs(mOffsetStart.x() - d.x() * tpp);
        mCanvas->setPicYOfs(mOffsetStart.y() - d.y() * tpp);
        return;
    }
    case Gesture::Press:
        // Under kDragPixels from the press the objects stay put.
        if (QLineF(px, mPressPixel).length() < kDragPixels)
            return;
        mGesture = Gesture::Drag;
        // The whole drag is one undo step.
        mCanvas->BeginEdit(tr("Move"));
        [[fallthrough]];
    case Gesture::Drag: {
        // The delta is taken from the last move, not the press, because each MoveObjects call
        // shifts the objects again.
        const QPointF d = toPicture(px) - toPicture(mLastPixel);
        mLastPixel = px;
        mCanvas->MoveObjects(d.x(), d.y(), 4100);
        return;
    }
    case Gesture::Rubber:
    case Gesture::Shape:
        mNowPixel = px;
        update();
        return;
    case Gesture::Freehand:
        // A point less than a pixel from the last kept one is dropped.
        if (QLineF(px, mNowPixel).length() >= 1) {
            mNowPixel = px;
            mStroke.push_back(toPicture(px));
            update();
        }
        return;
    // Shift asks ResizedGeometry to keep the aspect.
    case Gesture::Resize: resizeTo(px, event->modifiers() & Qt::ShiftModifier); return;
    case Gesture::None:
        // The sizing cursor follows hovering only while no button is held.
        if (event->buttons() == Qt::NoButton)
            showHandleCursor(px);
        return;
    }
}

void CanvasView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Whatever the tool: a text that may be retyped (a key's row) opens on a
    // double click, so the teacher need not change tools to name a row.
    const auto &retypable = mCanvas->events().retypable;
    if (event->button() != Qt::LeftButton || !retypable) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    const Handle hit =
        mCanvas->hitTest(toPicture(event->position()), kPickPixels * unitsPerPixel(), retypable);
    // A double click on the text already being retyped passes to QWidget and leaves the box open.
    if (hit == kNoHandle || (mEditor && mRetyping == hit)) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    // The first click may have opened a box of the text tool: an empty one
    // leaves nothing; a row being typed keeps its text.
    finishText();
    mGesture = Gesture::None;
    retypeText(hit);
}

void CanvasView::leaveEvent(QEvent *event)
{
    mHover = false;
    QWidget::leaveEvent(event);
}

void CanvasView::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing the right button ends a pan and brings back the tool cursor or the default one.
    if (event->button() == Qt::RightButton && mGesture == Gesture::Pan) {
        mGesture = Gesture::None;
        restoreCursor();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // Read and cleared first, so the next press starts from None whatever the finishing call does.
    const Gesture g = mGesture;
    mGesture = Gesture::None;
    const QPointF px = event->position();
    switch (g) {
    // Closes the edit opened when the press became a drag; a press that never moved opened none
    // and ends under Default.
    case Gesture::Drag: mCanvas->EndEdit(); break;
    case Gesture::Resize: finishResize(); break;
    case Gesture::Rubber: {
        const QRectF band = QRectF(toPicture(mPressPixel), toPicture(px)).normalized();
        QVector<Handle> inside =
            mCanvas->objectsInside(band, [this](Handle h) { return mCanvas->isPickable(h); });
        // With Shift at the press the band adds to the old selection, skipping duplicates;
        // otherwise it replaces it.
        QVector<Handle> chosen = mAddToSelection ? mCanvas->selection() : QVector<Handle>{};
        for (Handle h : inside)
            if (!chosen.contains(h))
                chosen.push_back(h);
        mCanvas->setSelection(chosen);
        // Only the last object inside the band is reported as selected.
        if (!inside.isEmpty())
            reportSelected(inside.last());
        break;
    }
    case Gesture::Shape: finishShape(px, event->modifiers() & Qt::ShiftModifier); break;
    case Gesture::Freehand: finishFreehand(); break;
    default: break;
    }
    update();
}

void CanvasView::finishShape(QPointF end, bool shift)
{
    const int tool = mCanvas->DrawTool();
    if (tool == kToolLine && shift)
        end.setY(mPressPixel.y());
    const QPointF d = end - mPressPixel;
    // A click without a drag draws nothing: a shape has to have a size.
    if (tool == kToolLine ? QLineF(mPressPixel, end).length() < 2
                          : (std::abs(d.x()) < 2 || std::abs(d.y()) < 2))
        return;
    const QPointF a = toPicture(mPressPixel), b = toPicture(end);
    // The scope's destructor calls EndEdit, so the addition is one undo step even when AddObject
    // throws.
    const Canvas::EditScope step(*mCanvas, tool == kToolLine ? tr("Line") : tr("Shape"));
    try {
        mCanvas->AddObject(tool, a.x(), a.y(), b.x(), b.y());
        if (mCanvas->events().objectEvent)
            mCanvas->events().objectEvent(2);
    } catch (const KartavelError &) {
        // Positions are finite pixels; nothing here can be refused.
    }
}

void CanvasView::finishFreehand()
{
    // mStroke is emptied before use; a stroke of one point, from a click, draws nothing.
    const QVector<QPointF> stroke = std::exchange(mStroke, {});
    if (stroke.size() < 2)
        return;
    const Canvas::EditScope step(*mCanvas, tr("Draw"));
    try {
        mCanvas->AddFreehand(stroke);
        if (mCanvas->events().objectEvent)
            mCanvas->events().objectEvent(2);
    } catch (const KartavelError &) {
    }
}

// ------------------------------------------------------------ text

void CanvasView::openText(QPointF at)
{
    // Any open box is closed without committing its text; callers that keep the text call
    // commitText first.
    closeText();
    mRetyping = kNoHandle;
    mTextAt = at;
    auto *edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("textEditor"));
    edit->setFrame(false);
    edit->setAttribute(Qt::WA_TranslucentBackground);
    edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; padding: 0px; margin: 0px; }"));
    const TextToolStyle &style = mCanvas->textToolStyle();
    QFont font(style.fontName.isEmpty() ? QStringLiteral("Liberation Sans") : style.fontName);
    // As large as the label will be drawn at this zoom.
    const double pixels = style.fontSize * 20.0 / unitsPerPixel();
    font.setPixelSize(std::max(4, int(std::lround(pixels))));
    edit->setFont(font);
    QPalette pal = edit->palette();
    pal.setColor(QPalette::Text, ToQColor(style.color));
    edit->setPalette(pal);
    const QPointF topLeft = mCanvas->pictureToPixel(at);
    // The box is as wide as the text plus "MM", at least 20 pixels, and no wider than the room
    // left to the view's right edge (but 20 even there).
    const auto fit = [this, edit] {
        const QFontMetrics fm(edit->font());
        const int w = fm.horizontalAdvance(edit->text() + QStringLiteral("MM"));
        edit->resize(std::min(std::max(w, 20), std::max(20, width() - edit->x())), fm.height() + 4);
    };
    edit->move(topLeft.toPoint() - QPoint(1, 2));
    fit();
    connect(edit, &QLineEdit::textChanged, edit, fit);
    // The view sees the box's keys and focus loss first; see eventFilter.
    edit->installEventFilter(this);
    mEditor = edit;
    edit->show();
    edit->setFocus(Qt::OtherFocusReason);
}

void CanvasView::retypeText(Handle h)
{
    const Object *o = mCanvas->picture().find(h);
    if (!o || o->type != ObjType::Text)
        return;
    // openText clears mRetyping, so it is set after; the box then takes the object's own font,
    // size and colour instead of the text tool's.
    openText(o->rect.topLeft());
    mRetyping = h;
    QFont font(o->fontName.isEmpty() ? QStringLiteral("Liberation Sans") : o->fontName);
    font.setPixelSize(std::max(4, int(std::lround(o->fontSize * 20.0 / unitsPerPixel()))));
    mEditor->setFont(font);
    QPalette pal = mEditor->palette();
    pal.setColor(QPalette::Text, ToQColor(o->textColor));
    mEditor->setPalette(pal);
    mEditor->setText(o->text);
    mEditor->selectAll();
}

double CanvasView::commitText()
{
    if (!mEditor)
        return 0;
    const QString text = mEditor->text();
    const QFontMetricsF fm(mEditor->font());
    const double upp = unitsPerPixel();
    // The line height in picture units, returned so Enter can open the next box one line lower.
    const double lineHeight = fm.lineSpacing() * upp;
    if (const Handle h = std::exchange(mRetyping, kNoHandle); h != kNoHandle) {
        // Retyping: an emptied box keeps the text as it was.
        const Object *o = mCanvas->picture().find(h);
        // An unknown object, blank text or unchanged text records nothing.
        if (!o || text.trimmed().isEmpty() || text == o->text)
            return lineHeight;
        const Canvas::EditScope step(*mCanvas, tr("Text"));
        try {
            // setObjText works on the current object, so the retyped one is made current first.
            mCanvas->setCurrent(h);
            mCanvas->setObjText(text);
        } catch (const KartavelError &) {
        }
        return lineHeight;
    }
    if (text.trimmed().isEmpty())
        return lineHeight; // an empty box leaves nothing behind
    const Canvas::EditScope step(*mCanvas, tr("Text"));
    try {
        // The new label is as wide as the text measured in the box's font, in picture units.
        const double w = fm.horizontalAdvance(text) * upp;
        mCanvas->AddObject(kToolText, mTextAt.x(), mTextAt.y(), mTextAt.x() + w, mTextAt.y() + lineHeight);
        mCanvas->setObjText(text);
        if (mCanvas->events().objectEvent)
            mCanvas->events().objectEvent(2);
    } catch (const KartavelError &) {
    }
    return lineHeight;
}

void CanvasView::closeText()
{
    if (!mEditor)
        return;
    // Keeps the FocusOut caused by hiding the box from running finishText again.
    mClosingText = true;
    QLineEdit *edit = mEditor;
    mEditor = nullptr;
    edit->removeEventFilter(this);
    const bool hadFocus = edit->hasFocus();
    edit->hide();
    // deleteLater, since closeText can run from inside the box's own event filter.
    edit->deleteLater();
    // The focus comes back to the view only when the box had it.
    if (hadFocus)
        setFocus(Qt::OtherFocusReason);
    mClosingText = false;
}

void CanvasView::finishText()
{
    commitText();
    closeText();
}

bool CanvasView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mEditor) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
            const bool tab = key == Qt::Key_Tab || key == Qt::Key_Backtab;
            // Enter or Tab while retyping commits and moves to the next retypable text.
            if ((enter || tab) && mRetyping != kNoHandle) {
                const Handle was = mRetyping;
                finishText();
                // On to the next (Shift+Tab: the previous) text of its layer
                // that may be retyped, its text selected to type over.
                const bool back = key == Qt::Key_Backtab ||
                                  (tab && (static_cast<QKeyEvent *>(event)->modifiers() & Qt::ShiftModifier));
                const Picture &pic = mCanvas->picture();
                const auto &retypable = mCanvas->events().retypable;
                // was is the text just finished; only its siblings in the same parent list are
                // searched.
                if (const Object *o = pic.find(was); o && retypable) {
                    const QVector<Handle> &list =
                        o->parent != kNoHandle ? pic.membersOf(o->parent) : pic.topLevel();
                    const qsizetype at = list.indexOf(was);
                    // at >= 0 stops the search when was is no longer in its list. The first
                    // visible retypable sibling in that direction gets the box; past either end
                    // the box stays closed.
                    for (qsizetype i = at + (back ? -1 : 1); at >= 0 && i >= 0 && i < list.size();
                         i += back ? -1 : 1) {
                        if (retypable(list[i]) && pic.at(list[i]).visible) {
                            retypeText(list[i]);
                            break;
                        }
                    }
                }
                return true;
            }
            if (tab) {
                // Tab keeps what was typed and leaves the focus on the map,
                // rather than taking it (and the next keys) elsewhere.
                finishText();
                return true;
            }
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // The next label starts on the line below this one.
                const QPointF next = mTextAt + QPointF(0, commitText());
                openText(next);
                return true;
            }
            if (key == Qt::Key_Escape) {
                finishText();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && !mClosingText) {
            // Typing ends when the focus goes elsewhere; leaving for another
            // window keeps the box open for the return.
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                // Notes a click on this view that took the focus, so mousePressEvent treats that
                // click as ending the typing.
                mClickEndedTyping = reason == Qt::MouseFocusReason && QApplication::focusWidget() == this;
                finishText();
                // lostFocus fires only when the focus left the view as well.
                if (!hasFocus() && mCanvas->events().lostFocus)
                    mCanvas->events().lostFocus();
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ------------------------------------------------------------ keys and focus

int CanvasView::KeyCode(int qtKey)
{
    switch (qtKey) {
    // These numbers are what keyDown receives. Letters and digits keep Qt's values, which equal
    // their ASCII codes; any other key gives 0 and goes to QWidget.
    case Qt::Key_Delete: return 46;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    default:
        if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
            return qtKey; // the same numbers
        return 0;
    }
}

void CanvasView::keyPressEvent(QKeyEvent *event)
{
    const int code = KeyCode(event->key());
    // A key reaches keyDown only when a handler is set and KeyCode knows it; arrows are 37 to 40
    // and Delete is 46.
    if (code && mCanvas->events().keyDown) {
        mKeyModifiers = event->modifiers();
        if (code >= 37 && code <= 40) {
            // The arrows' handler nudges through NudgeSelection, which makes
            // a burst of nudges one undo step of its own.
            mCanvas->events().keyDown(code);
            return;
        }
        // Whatever another key changes (a deletion) is one undo step.
        const Canvas::EditScope step(*mCanvas, code == 46 ? tr("Delete") : tr("Move"));
        // The scope wraps the handler call, and its EndEdit pushes a command only when something
        // was recorded.
        mCanvas->events().keyDown(code);
        return;
    }
    QWidget::keyPressEvent(event);
}

void CanvasView::focusOutEvent(QFocusEvent *event)
{
    // The label box is part of the canvas: typing in it keeps the tools
    // armed, and it reports the focus leaving itself.
    if (!mEditor && mCanvas->events().lostFocus)
        mCanvas->events().lostFocus();
    QWidget::focusOutEvent(event);
}

} // namespace kartavel::canvas
