#include "sheet.h"

#include "compiler.h"

#include "canvas/picture.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <stdexcept>

namespace mapc {

namespace {

using namespace kartavel::canvas;

constexpr int kColumns = 8;
constexpr int kCell = 420;
constexpr int kTitle = 22;

Qt::PenStyle PenStyle(int style)
{
    switch (style) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
    }
}

void DrawObject(QPainter &p, const Picture &picture, const Object &o, double pixelsPerMm)
{
    if (!o.visible)
        return;
    if (o.isLayer()) {
        for (Handle member : o.members)
            DrawObject(p, picture, picture.at(member), pixelsPerMm);
        return;
    }
    if (!o.hasVertices() || o.points.size() < 2)
        return;
    QPen pen(ToQColor(o.lineColor), std::max(0.6, o.lineWidth * pixelsPerMm), PenStyle(o.lineStyle));
    pen.setCosmetic(true);
    p.setPen(pen);
    p.setBrush(o.transparent ? QBrush(Qt::NoBrush) : QBrush(ToQColor(o.fillColor)));
    QPainterPath path(o.points.front());
    for (qsizetype i = 1; i < o.points.size(); ++i)
        path.lineTo(o.points[i]);
    if (o.type == ObjType::Polygon)
        path.closeSubpath();
    p.drawPath(path);
}

} // namespace

void DrawContactSheet(const std::vector<MapSpec> &maps, const std::string &folder, const std::string &pngPath)
{
    const int rows = (static_cast<int>(maps.size()) + kColumns - 1) / kColumns;
    QImage image(kColumns * kCell, std::max(1, rows) * kCell, QImage::Format_RGB32);
    image.fill(QColor(235, 235, 235));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font = p.font();
    font.setPixelSize(13);
    p.setFont(font);
    for (std::size_t i = 0; i < maps.size(); ++i) {
        const QRectF cell((i % kColumns) * kCell + 4, (i / kColumns) * kCell + 4, kCell - 8, kCell - 8);
        p.fillRect(cell, Qt::white);
        p.setPen(Qt::black);
        p.drawText(QRectF(cell.left(), cell.top(), cell.width(), kTitle), Qt::AlignCenter,
                   QString::fromStdString(maps[i].DisplayName()));
        const QRectF area = cell.adjusted(6, kTitle, -6, -6);
        try {
            const Picture picture =
                LoadPictureFile(QString::fromStdString(folder + "/" + maps[i].FileName()));
            const QSizeF size = picture.size();
            const double s = std::min(area.width() / size.width(), area.height() / size.height());
            p.save();
            p.translate(area.left() + (area.width() - size.width() * s) / 2,
                        area.top() + (area.height() - size.height() * s) / 2);
            p.scale(s, s);
            for (Handle h : picture.topLevel())
                DrawObject(p, picture, picture.at(h), s * kUnitsPerPrintedMm);
            p.restore();
        } catch (const std::exception &e) {
            p.setPen(Qt::red);
            p.drawLine(area.topLeft(), area.bottomRight());
            p.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, QString::fromUtf8(e.what()));
        }
    }
    p.end();
    if (!image.save(QString::fromStdString(pngPath)))
        throw std::runtime_error("cannot write the contact sheet " + pngPath);
}

} // namespace mapc
