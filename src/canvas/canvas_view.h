#pragma once
// The widget that shows a Canvas on the page: it paints the visible part of
// the picture with the selection's handles, pans with the right mouse button
// and hands clicks, keys and focus changes to the canvas's event handlers.
//
// The drawing tools work by Canvas::DrawTool with the left button:
//   11 select: click picks the topmost pickable object, Shift+click adds or
//      removes it, a drag over empty map selects what the band encloses, a
//      drag from a selected object moves the selection, a drag from one of
//      its handles resizes it (Shift keeps its proportions; a text's handle
//      scales its font size), one undo step per drag;
//   10 text: click opens a box to type the label in place; Enter keeps it
//      and opens the next box below, Esc or a click elsewhere ends; an empty
//      box leaves nothing;
//   8 freehand, 1 line (Shift keeps it horizontal), 2 rectangle, 4 ellipse:
//      drag from corner to corner.
// Each finished object is reported as created (object event 2) inside the
// same undo step as its addition, so whoever styles it joins that step.
#include "canvas/canvas.h"

#include <QCursor>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <QLineEdit>

namespace kartavel::canvas {

class CanvasView : public QWidget {
    Q_OBJECT
public:
    // The canvas must outlive the view.
    explicit CanvasView(Canvas *canvas, QWidget *parent = nullptr);
    ~CanvasView() override;

    Canvas *canvas() const { return mCanvas; }

    // The key code the canvas reports for a Qt key (classic virtual-key numbers), 0 for none.
    static int KeyCode(int qtKey);

    // The box a label is being typed in, or nullptr.
    QLineEdit *textEditor() const { return mEditor; }
    // Keeps the label being typed (if any) and closes its box.
    void finishText();
    // Opens the box over an existing text to type it anew (a double click
    // does so on the texts events().retypable accepts). Enter keeps it and
    // goes on to the next such text of the same layer; Esc or a click
    // beside it keeps it and ends.
    void retypeText(Handle text);

    // The pen the line and shape tools show while dragged (millimetres, as
    // ObjLineWidth): the one the new object will be drawn with.
    void setToolPen(double widthMm, ColorRef color);
    // The modifiers held with the key or the click being reported (keyDown, click).
    Qt::KeyboardModifiers keyModifiers() const { return mKeyModifiers; }
    // The pointer a tool shows over the map while it is armed (a fill tool's
    // bucket, say); pans and handles show theirs and give it back.
    void setToolCursor(const QCursor &cursor);
    void clearToolCursor();

    // Whether the selection's handles show (not on a sheet as it prints);
    // hidden, they cannot be dragged either.
    void setShowsSelection(bool show);
    bool showsSelection() const { return mShowsSelection; }

    // Where the pointer rests over the view (pixels), if it does.
    bool pointerPixel(QPointF *at) const;
    // The handle of a selected object under `pixel`: its index in
    // HandlePoints order, and the object in `object`; -1 for none.
    int handleAt(QPointF pixel, Handle *object) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Gesture { None, Pan, Rubber, Press, Drag, Shape, Freehand, Resize };

    void changed(CanvasChange c);
    void applyGeometry();
    QPointF toPicture(QPointF pixel) const;
    // Picture units per device-independent pixel of the view.
    double unitsPerPixel() const;
    void pressSelect(QPointF at, bool shift);
    void finishShape(QPointF end, bool shift);
    void finishFreehand();
    void reportSelected(Handle h);
    void resizeTo(QPointF pixel, bool keepAspect);
    void finishResize();
    // The sizing cursor over a handle, the usual one elsewhere.
    void showHandleCursor(QPointF pixel);
    // The tool's pointer, or the usual one.
    void restoreCursor();
    void openText(QPointF picturePoint);
    // Keeps the typed label; answers the height of its line in picture units.
    double commitText();
    void closeText();

    Canvas *mCanvas;
    int mListener = 0;
    Gesture mGesture = Gesture::None;
    QPoint mPanStart;
    QPointF mOffsetStart;
    QPointF mPressPixel, mLastPixel, mNowPixel;
    bool mAddToSelection = false;
    QVector<QPointF> mStroke; // picture units
    QPointer<QLineEdit> mEditor;
    QPointF mTextAt;              // picture units, the box's top-left corner
    Handle mRetyping = kNoHandle; // the text the box retypes, if any
    bool mClosingText = false;
    bool mClickEndedTyping = false;
    // Resizing: the object as the drag began, its handle box and handle.
    Handle mResizeObject = kNoHandle;
    int mResizeHandle = -1;
    Object mResizeStart;
    QRectF mResizeBox;
    bool mResizeBegun = false;
    bool mHandleCursor = false;
    bool mHover = false;
    QPointF mHoverPixel;
    Qt::KeyboardModifiers mKeyModifiers;
    QCursor mToolCursor;
    bool mHasToolCursor = false;
    double mToolPenWidth = 0;
    ColorRef mToolPenColor = 0;
    bool mShowsSelection = true;
};

} // namespace kartavel::canvas
