/*
 * Draws one PNG contact sheet of compiled maps, eight 420-pixel cells to a row. Each cell shows
 * the map's display name above its picture, with every top-level layer made visible and the
 * picture scaled to fit. A map that fails to load gets a red diagonal and the error text instead,
 * so one bad file does not stop the sheet. Saving throws if the file cannot be written.
 */
#include "sheet.h"

#include "canvas/picture.h"
#include "canvas/renderer.h"

#include <QImage>
#include <QPainter>

#include <stdexcept>

namespace mapc {

namespace {

constexpr int kColumns = 8;
constexpr int kCell = 420;
constexpr int kTitle = 22;

} // namespace

void DrawContactSheet(const std::vector<ManifestEntry> &maps, const std::string &folder,
                      const std::string &pngPath)
{
    // Rounds up, so 17 maps give 3 rows.
    const int rows = (static_cast<int>(maps.size()) + kColumns - 1) / kColumns;
    // At least one row, so an empty list still gives a non-empty image.
    QImage image(kColumns * kCell, std::max(1, rows) * kCell, QImage::Format_RGB32);
    image.fill(QColor(235, 235, 235));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font = p.font();
    font.setPixelSize(13);
    p.setFont(font);
    for (std::size_t i = 0; i < maps.size(); ++i) {
        // A 4-pixel inset on each side leaves 8 pixels between neighbouring cells.
        const QRectF cell((i % kColumns) * kCell + 4, (i / kColumns) * kCell + 4, kCell - 8, kCell - 8);
        p.fillRect(cell, Qt::white);
        p.setPen(Qt::black);
        p.drawText(QRectF(cell.left(), cell.top(), cell.width(), kTitle), Qt::AlignCenter,
                   QString::fromStdString(maps[i].DisplayName()));
        // The picture goes below the title strip, 6 pixels in from the cell's other edges.
        const QRectF area = cell.adjusted(6, kTitle, -6, -6);
        try {
            kartavel::canvas::Picture picture =
                kartavel::canvas::LoadPictureFile(QString::fromStdString(folder + "/" + maps[i].FileName()));
            // Every layer, hidden ones too: the sheet is for checking the lines.
            for (kartavel::canvas::Handle layer : picture.topLevel())
                picture.findForEdit(layer)->visible = true;
            const QSizeF size = picture.size();
            const double scale = std::min(area.width() / size.width(), area.height() / size.height());
            const QRectF target(area.left() + (area.width() - size.width() * scale) / 2,
                                area.top() + (area.height() - size.height() * scale) / 2,
                                size.width() * scale, size.height() * scale);
            kartavel::canvas::RenderPicture(p, picture, QRectF(QPointF(0, 0), size), target);
        } catch (const std::exception &e) {
            p.setPen(Qt::red);
            p.drawLine(area.topLeft(), area.bottomRight());
            p.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, QString::fromUtf8(e.what()));
        }
    }
    // The painter must end before the image is saved.
    p.end();
    if (!image.save(QString::fromStdString(pngPath)))
        throw std::runtime_error("cannot write the contact sheet " + pngPath);
}

} // namespace mapc
