/*
 * Draws the selected map file inside a white, bordered box, scaled to fit and centred, or a
 * centred message when there is no picture to draw. showMap loads the file into a Picture only
 * when the path changes, turns any load failure into the message text and asks for a repaint.
 * paintEvent reads only the stored picture and message, so it never touches the file.
 */
#include "shell/map_preview.h"

#include <QPainter>

#include "canvas/picture.h"
#include "canvas/renderer.h"
#include "util/error.h"

namespace kartavel {

namespace {
const QString kHint = QStringLiteral("Choose a map to see it here.");
}

MapPreview::MapPreview(QWidget *parent) : QWidget(parent), mMessage(kHint)
{
    setObjectName(QStringLiteral("picPreview"));
    setMinimumSize(200, 150);
    setAccessibleName(QStringLiteral("Map preview"));
}

MapPreview::~MapPreview() = default;

void MapPreview::showMap(const QString &path)
{
    // Skips reloading when the same path comes again and it either loaded before or is empty; a
    // path that failed before is tried again, because mPicture stayed null.
    if (path == mPath && (mPicture || path.isEmpty()))
        return;
    mPath = path;
    mPicture.reset();
    mMessage = kHint;
    if (!path.isEmpty()) {
        try {
            mPicture = std::make_unique<canvas::Picture>(canvas::LoadPictureFile(path));
            mMessage.clear();
        } catch (const KartavelError &e) {
            mMessage = QStringLiteral("This map cannot be shown: %1").arg(e.error().description);
        } catch (const std::exception &e) {
            mMessage = QStringLiteral("This map cannot be shown: %1").arg(QString::fromLocal8Bit(e.what()));
        }
    }
    update();
}

void MapPreview::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    const QRectF room = QRectF(rect()).adjusted(6, 6, -6, -6);
    // A picture of empty size falls back to the message too; after a good load the message is
    // empty, so the box is left blank.
    if (!mPicture || mPicture->size().isEmpty()) {
        p.setPen(palette().color(QPalette::Text));
        p.drawText(room, Qt::AlignCenter | Qt::TextWordWrap, mMessage);
        return;
    }
    // A 400x200 picture in the 308x228 room of a 320x240 widget becomes 308x154, with 37 pixels
    // left above and below it.
    const QSizeF size = mPicture->size().scaled(room.size(), Qt::KeepAspectRatio);
    const QRectF target(room.center() - QPointF(size.width(), size.height()) / 2, size);
    canvas::RenderPicture(p, *mPicture, QRectF(QPointF(0, 0), mPicture->size()), target);
}

} // namespace kartavel
