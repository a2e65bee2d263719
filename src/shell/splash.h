#pragma once
// The splash window frmSplash and the program's own picture and icon.
#include <QIcon>
#include <QImage>
#include <QWidget>

class QScreen;

namespace kartavel {

// 5625 x 3750 twips at the given dots per inch.
QSize SplashSizeForDpi(qreal dpi);

// The splash picture: a globe with its graticule on map paper, the program's
// name and version. Drawn, not loaded, so it is sharp at any size.
QImage SplashPicture(const QSize &size, qreal devicePixelRatio = 1.0);

// The program icon: the globe alone.
QIcon ProgramIcon();

// A window with a thin fixed border and no title bar, centred on the screen,
// filled by the splash picture.
class SplashWindow : public QWidget {
    Q_OBJECT
public:
    explicit SplashWindow(QScreen *screen = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace kartavel
