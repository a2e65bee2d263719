#pragma once
// The map catalogue's preview: the selected map drawn from its file, so a
// teacher can choose a map by its look as well as its name.
#include <QString>
#include <QWidget>
#include <memory>

namespace kartavel {

namespace canvas {
class Picture;
}

class MapPreview : public QWidget {
    Q_OBJECT
public:
    explicit MapPreview(QWidget *parent = nullptr);
    ~MapPreview() override;

    // Reads and shows the map file; an empty path shows the hint instead.
    void showMap(const QString &path);
    // What is shown: the map file, and the message when there is no map.
    const QString &mapPath() const { return mPath; }
    const QString &message() const { return mMessage; }
    bool hasMap() const { return mPicture != nullptr; }

    QSize sizeHint() const override { return {320, 240}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString mPath;
    QString mMessage;
    std::unique_ptr<canvas::Picture> mPicture;
};

} // namespace kartavel
