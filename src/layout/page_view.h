#pragma once
// Shows a worksheet's page at its on-screen size and lets the user drag the
// map frame's right and bottom edges. The worksheet window embeds it.
#include <QWidget>

namespace kartavel {

class Worksheet;

class WorksheetPageView : public QWidget {
    Q_OBJECT
public:
    explicit WorksheetPageView(Worksheet *worksheet, QWidget *parent = nullptr);

    Worksheet *worksheet() const { return mWorksheet; }
    QSize sizeHint() const override;
    // Device pixels per twip at the screen's resolution.
    double pixelsPerTwip() const;

Q_SIGNALS:
    // The frame changed size by a drag.
    void frameResized();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPointF toPage(const QPointF &pos) const;
    bool onOverlayStrip(const QPointF &page) const;

    Worksheet *mWorksheet;
};

} // namespace kartavel
