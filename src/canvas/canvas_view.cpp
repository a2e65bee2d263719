#include "canvas/canvas_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace kartavel::canvas {

CanvasView::CanvasView(Canvas *canvas, QWidget *parent) : QWidget(parent), mCanvas(canvas)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    mCanvas->setTwipsPerPixel(1440.0 / std::max(1, logicalDpiX()));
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
    setGeometry(int(std::lround(mCanvas->Left() / tpp)), int(std::lround(mCanvas->Top() / tpp)),
                int(std::lround(mCanvas->Width() / tpp)), int(std::lround(mCanvas->Height() / tpp)));
    update();
}

void CanvasView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    mCanvas->renderView(p, QRectF(rect()), true);
}

void CanvasView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        mPanning = true;
        mPanStart = event->position().toPoint();
        mOffsetStart = QPointF(mCanvas->PicXOfs(), mCanvas->PicYOfs());
        setCursor(Qt::ClosedHandCursor);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF px = event->position();
    const double tpp = mCanvas->twipsPerPixel();
    // Tools that pick objects (select, 11) look for the topmost shown one.
    if (mCanvas->DrawTool() == 11) {
        const QPointF at(mCanvas->ScreenToPicX(px.x()), mCanvas->ScreenToPicY(px.y()));
        const double tolerance = 3 * tpp * mCanvas->OrigWidth() / mCanvas->PicXSize();
        const Handle hit = mCanvas->hitTest(at, tolerance);
        mCanvas->selectOnly(hit);
        if (hit != kNoHandle) {
            mCanvas->setCurrent(hit);
            if (mCanvas->events().objectEvent)
                mCanvas->events().objectEvent(1);
        }
    }
    if (mCanvas->events().click)
        mCanvas->events().click(px.x() * tpp, px.y() * tpp);
}

void CanvasView::mouseMoveEvent(QMouseEvent *event)
{
    if (!mPanning)
        return;
    const QPoint d = event->position().toPoint() - mPanStart;
    const double tpp = mCanvas->twipsPerPixel();
    // The picture follows the pointer.
    mCanvas->setPicXOfs(mOffsetStart.x() - d.x() * tpp);
    mCanvas->setPicYOfs(mOffsetStart.y() - d.y() * tpp);
}

void CanvasView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton && mPanning) {
        mPanning = false;
        unsetCursor();
    }
}

int CanvasView::KeyCode(int qtKey)
{
    switch (qtKey) {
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
    if (code && mCanvas->events().keyDown) {
        mCanvas->events().keyDown(code);
        return;
    }
    QWidget::keyPressEvent(event);
}

void CanvasView::focusOutEvent(QFocusEvent *event)
{
    if (mCanvas->events().lostFocus)
        mCanvas->events().lostFocus();
    QWidget::focusOutEvent(event);
}

} // namespace kartavel::canvas
