#pragma once
// The widget that shows a Canvas on the page: it paints the visible part of
// the picture with the selection's handles, pans with the right mouse button
// and hands clicks, keys and focus changes to the canvas's event handlers.
// Drawing tools plug in through mouse handling keyed on Canvas::DrawTool.
#include "canvas/canvas.h"

#include <QPoint>
#include <QWidget>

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

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void changed(CanvasChange c);
    void applyGeometry();

    Canvas *mCanvas;
    int mListener = 0;
    bool mPanning = false;
    QPoint mPanStart;
    QPointF mOffsetStart;
};

} // namespace kartavel::canvas
