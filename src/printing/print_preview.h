#pragma once
// "Print Preview": the worksheet page and the answer-key page side by side,
// each drawn as the printer draws it onto the printer's paper, at the size
// they are shown, so what the teacher sees is what prints.
#include <QDialog>
#include <QImage>
#include <QPageLayout>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;

namespace kartavel {

class Worksheet;

// The paper of the next job: the program's printer's page, turned as the
// worksheet is.
QPageLayout PrintPageLayout(const Worksheet &ws);

class PreviewPages;

class frmPrintPreview : public QDialog {
    Q_OBJECT
public:
    // exec() answers this when the teacher chose to print.
    static constexpr int kPrintRequested = 2;

    frmPrintPreview(Worksheet &ws, QWidget *parent = nullptr);

    // Zoom in screen pixels per inch of paper; 0 fits both pages in the window.
    void setZoom(double pixelsPerInch);
    double zoom() const;
    void zoomIn();
    void zoomOut();
    void fitPages();

    // The sheets as shown now (after the first paint): worksheet, answer key.
    const std::vector<QImage> &pages() const;

    QPushButton *cmdZoomIn = nullptr;
    QPushButton *cmdZoomOut = nullptr;
    QPushButton *cmdFit = nullptr;
    QPushButton *cmdPrint = nullptr;
    QPushButton *cmdClose = nullptr;
    QLabel *lblZoom = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showZoom();

    PreviewPages *mPages = nullptr;
    QScrollArea *mScroll = nullptr;
};

} // namespace kartavel
