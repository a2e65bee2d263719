#pragma once
// Shows a worksheet's page at a chosen zoom and lets the user drag the map
// frame's right and bottom edges. The page stays laid out in twips; only the
// view scales. The worksheet window embeds it in a WorksheetPageArea.
#include <QPointer>
#include <QWidget>

namespace kartavel {

class Worksheet;

class WorksheetPageView : public QWidget {
    Q_OBJECT
public:
    explicit WorksheetPageView(Worksheet *worksheet, QWidget *parent = nullptr);

    Worksheet *worksheet() const { return mWorksheet; }
    QSize sizeHint() const override;
    // Logical pixels per twip: the screen's resolution times the page zoom.
    double pixelsPerTwip() const;
    // 1 shows the page at its designed on-screen size (half the printed one).
    double pageZoom() const { return mZoom; }
    void setPageZoom(double zoom);
    // Off when the window lays the live canvas widget over the frame.
    void setDrawMap(bool on);

    // Width of the frame's edge grips in screen pixels, whatever the zoom.
    static constexpr double kGripPixels = 8;
    // Which frame edge a page point (twips) grips: 'r' right, 'b' bottom, 0 none.
    char gripAt(const QPointF &page) const;

Q_SIGNALS:
    // The frame changed size by a drag.
    void frameResized();
    // Ctrl+wheel over the map frame: `steps` notches (up positive) about
    // `page`, a point on the page in twips.
    void mapZoomRequested(int steps, QPointF page);
    // Ctrl+wheel over the rest of the page.
    void pageZoomRequested(int steps);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void childEvent(QChildEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointF toPage(const QPointF &pos) const;
    // Mouse handling in page pixels; true when the event was the frame's.
    bool press(const QPointF &pos, Qt::MouseButton button);
    bool move(const QPointF &pos, Qt::MouseButtons buttons, QWidget *over);
    bool release();
    // Ctrl+wheel: true when it zoomed the map or the page.
    bool wheel(const QPointF &pos, int delta, Qt::KeyboardModifiers modifiers);

    Worksheet *mWorksheet;
    bool mDrawMap = true;
    double mZoom = 1.0;
    // Where the edge was gripped, as the distance from the pointer to the
    // edge, so that the edge does not jump to the pointer.
    double mGripOffset = 0;
    int mWheelRemainder = 0;
    QPointer<QWidget> mCursorOwner;
};

} // namespace kartavel
