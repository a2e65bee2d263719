#include "printing/map_export.h"

#include <QBuffer>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <cmath>

#include "canvas/wmf_writer.h"
#include "files/saved_worksheet.h"
#include "util/atomic_write.h"
#include "util/error_reporting.h"
#include "util/message_box.h"
#include "layout/map_frame.h"
#include "worksheet/worksheet.h"

namespace kartavel {

namespace {

// Largest export: a frame is at most about 7000 twips, doubled 14000; the
// bitmap limit keeps a damaged frame size from asking for gigabytes.
constexpr double kMaxExportTwips = 30000;

// Makes the file's bytes with `fill`, then writes them through a temporary
// file renamed over `path` (util/atomic_write.h).
Error WriteAtomically(const QString &path, const QStringList &inputs,
                      const std::function<bool(QIODevice &)> &fill)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!fill(buffer))
        return Error{err::kInvalidPicture, QStringLiteral("The picture for %1 could not be made.").arg(path)};
    return WriteFileAtomically(path, buffer.data(), inputs);
}

} // namespace

const MapExportKind &MapExportKindOf(MapExportFormat format)
{
    static const MapExportKind kinds[] = {
        {MapExportFormat::Bmp, QStringLiteral("bmp"), QStringLiteral("Bitmap (*.bmp)")},
        {MapExportFormat::Wmf, QStringLiteral("wmf"), QStringLiteral("Windows Meta File (*.wmf)")},
        {MapExportFormat::Png, QStringLiteral("png"), QStringLiteral("PNG Picture (*.png)")},
        {MapExportFormat::Svg, QStringLiteral("svg"), QStringLiteral("SVG Drawing (*.svg)")},
        {MapExportFormat::Pdf, QStringLiteral("pdf"), QStringLiteral("PDF Document (*.pdf)")},
    };
    return kinds[int(format)];
}

std::optional<MapExportFormat> MapExportFormatForPath(const QString &path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    for (MapExportFormat f : {MapExportFormat::Bmp, MapExportFormat::Wmf, MapExportFormat::Png,
                              MapExportFormat::Svg, MapExportFormat::Pdf}) {
        if (MapExportKindOf(f).defaultExtension == ext)
            return f;
    }
    return std::nullopt;
}

Error WriteMapPicture(Worksheet &ws, const QString &path, MapExportFormat format, const QStringList &inputs)
{
    if (QFileInfo(path).fileName().isEmpty())
        return Error{err::kBadFileName, QStringLiteral("No file name was given for the picture.")};
    const QStringList sources = WorksheetInputs(ws) + inputs;
    // Refused before anything is drawn: the worksheet itself, a device, a
    // write-protected file.
    if (const Error e = CheckWriteTarget(path, sources); e.number)
        return e;
    FitFrameToMap(ws);
    canvas::Canvas &md = ws.mdMap;
    const double w = md.Width(), h = md.Height();
    if (!(w > 0 && h > 0) || 2 * w > kMaxExportTwips || 2 * h > kMaxExportTwips)
        return Error{err::kInvalidProcedureCall,
                     QStringLiteral("The map frame has no size that can be exported.")};
    // What the frame shows, drawn into a target twice the frame's size.
    const canvas::Handle current = md.Current();
    md.setCurrent(5);
    md.setExportOptions(11 + 16);
    md.setClipLeft(md.PicXOfs());
    md.setClipTop(md.PicYOfs());
    md.setClipWidth(w);
    md.setClipHeight(h);
    const auto draw = [&](QPainter &p, const QRectF &target) {
        md.setExportLeft(target.left());
        md.setExportTop(target.top());
        md.setExportWidth(target.width());
        md.setExportHeight(target.height());
        md.ExportDC(p);
    };
    const QSizeF twips(2 * w, 2 * h);
    Error result;
    try {
        switch (format) {
        case MapExportFormat::Bmp:
        case MapExportFormat::Png: {
            const QSize px(int(std::lround(twips.width() / kExportTwipsPerPixel)),
                           int(std::lround(twips.height() / kExportTwipsPerPixel)));
            QImage image(px, QImage::Format_RGB32);
            image.fill(Qt::white);
            image.setDotsPerMeterX(3780); // 96 per inch
            image.setDotsPerMeterY(3780);
            {
                QPainter p(&image);
                draw(p, QRectF(QPointF(0, 0), QSizeF(px)));
            }
            const char *fmt = format == MapExportFormat::Bmp ? "bmp" : "png";
            result = WriteAtomically(path, sources,
                                     [&](QIODevice &d) { return QImageWriter(&d, fmt).write(image); });
            break;
        }
        case MapExportFormat::Wmf: {
            canvas::WmfPaintDevice wmf(twips / 1440.0, 1440);
            {
                QPainter p(&wmf);
                draw(p, QRectF(QPointF(0, 0), twips));
            }
            result = WriteFileAtomically(path, wmf.data(), sources);
            break;
        }
        case MapExportFormat::Svg: {
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            QSvgGenerator svg;
            svg.setOutputDevice(&buffer);
            const QSizeF px = twips / kExportTwipsPerPixel;
            svg.setSize(px.toSize());
            svg.setViewBox(QRectF(QPointF(0, 0), px));
            svg.setResolution(96);
            svg.setTitle(ws.caption);
            svg.setDescription(QStringLiteral("Map exported by Kartavel 2"));
            {
                QPainter p(&svg);
                draw(p, QRectF(QPointF(0, 0), px));
            }
            result = WriteFileAtomically(path, buffer.data(), sources);
            break;
        }
        case MapExportFormat::Pdf: {
            result = WriteAtomically(path, sources, [&](QIODevice &d) {
                QPdfWriter pdf(&d);
                pdf.setCreator(QStringLiteral("Kartavel 2"));
                pdf.setTitle(ws.caption);
                pdf.setPageSize(QPageSize(twips / 20.0, QPageSize::Point, QString(), QPageSize::ExactMatch));
                pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
                pdf.setResolution(1200);
                QPainter p;
                if (!p.begin(&pdf))
                    return false;
                draw(p, QRectF(0, 0, pdf.width(), pdf.height()));
                return p.end();
            });
            break;
        }
        }
    } catch (const KartavelError &e) {
        result = e.error();
    }
    md.setCurrent(current);
    return result;
}

ExportFileChooser &ExportSaveDialog()
{
    static ExportFileChooser chooser = [](QWidget *parent, const QString &filter, const QString &ext) {
        QFileDialog dialog(parent);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(filter);
        dialog.setDefaultSuffix(ext);
        dialog.selectFile(QString());
        // Asks before overwriting; no read-only box exists here.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().constFirst();
    };
    return chooser;
}

void ExportMap(Worksheet *ws, QWidget *parent, MapExportFormat format)
{
    if (!ws) {
        ShowMessageBox(QStringLiteral("There is nothing to export."), box::kInformation, kAppTitle);
        return;
    }
    const MapExportKind &kind = MapExportKindOf(format);
    const QString path = ExportSaveDialog()(parent, kind.filter, kind.defaultExtension);
    if (path.isEmpty())
        return; // cancelled: no message
    ErrorScope es(QStringLiteral("frmMenu"), QStringLiteral("ExportMap"));
    es.step(3, [&] {
        const Error e = WriteMapPicture(*ws, path, format);
        if (e.number)
            throw KartavelError(e);
    });
}

} // namespace kartavel
