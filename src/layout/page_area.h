#pragma once
// The scrolling area that shows a worksheet page at a zoom: "Fit Page",
// "Fit Width" or a fixed percentage. The fitting modes follow the area's
// size; Ctrl+wheel over the page and the zoom keys step the zoom.
#include <QScrollArea>
#include <QStringList>

namespace kartavel {

class WorksheetPageView;

enum class PageZoomMode { FitPage, FitWidth, Fixed };

// The zoom choices offered, in order: "Fit Page", "Fit Width", "100 %" ...
const QStringList &PageZoomChoices();
// The fixed zoom factors the keys and the wheel step through.
const QVector<double> &PageZoomSteps();
inline constexpr double kMinPageZoom = 0.5;
inline constexpr double kMaxPageZoom = 3.0;

// The zoom (1 = designed size) at which a page of `page` pixels at zoom 1
// fits `viewport`; for the width only, room is left for a vertical scroll
// bar `scrollBar` pixels wide when the page then runs past the bottom.
double FitPageZoom(QSizeF page, QSizeF viewport);
double FitWidthZoom(QSizeF page, QSizeF viewport, double scrollBar);
// The next fixed step above (`direction` > 0) or below `zoom`; the ends stay.
double NextPageZoom(double zoom, int direction);
// "150 %" for 1.5.
QString PageZoomText(double zoom);

class WorksheetPageArea : public QScrollArea {
    Q_OBJECT
public:
    explicit WorksheetPageArea(WorksheetPageView *page, QWidget *parent = nullptr);

    WorksheetPageView *page() const { return mPage; }
    PageZoomMode mode() const { return mMode; }
    double zoom() const;
    void setMode(PageZoomMode mode);
    // A fixed zoom (clamped to the allowed range).
    void setZoom(double zoom);
    // Steps the zoom as Ctrl+plus, Ctrl+minus or Ctrl+wheel do.
    void stepZoom(int steps);
    // The page changed size (orientation): a fitting mode fits again.
    void pageResized();
    // The zoom the current mode gives for the area's present size.
    double wantedZoom() const;

Q_SIGNALS:
    void zoomChanged(double zoom);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void apply();
    QSizeF pageAtOne() const;

    WorksheetPageView *mPage;
    PageZoomMode mMode = PageZoomMode::FitPage;
    double mFixed = 1.0;
};

} // namespace kartavel
