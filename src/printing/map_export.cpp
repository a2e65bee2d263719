/*
 * Exports what the worksheet's map frame shows as a picture file, and provides the dialogs of the
 * export menu command. WriteMapPicture saves the canvas's current item, export options, clip and
 * export target, and points the clip at the part of the map the frame shows. It then draws once,
 * through a shared lambda, into an image, a metafile device, an SVG generator or a PDF writer, and
 * afterwards restores every saved value. Each format builds its whole file in memory before a
 * temporary-file write replaces `path`. ExportMap chains the save dialog, the resolution dialog
 * for PNG, and WriteMapPicture inside an ErrorScope that reports failures. Both dialogs are static
 * function objects that a caller can replace.
 */
#include "printing/map_export.h"
#include "worksheet/map_key.h"

#include <QBuffer>
#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>
#include <memory>

#include "canvas/wmf_writer.h"
#include "files/saved_worksheet.h"
#include "printing/pdf_export.h"
#include "settings/app_settings.h"
#include "settings/dialog_folders.h"
#include "settings/settings_store.h"
#include "util/atomic_write.h"
#include "util/file_dialog.h"
#include "worksheet/worksheet_globals.h"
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
    // The bytes are built in memory first, so a picture that cannot be made fails without touching
    // `path`.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // A false from `fill` becomes a picture error naming the path; any write failure after this
    // comes from WriteFileAtomically.
    if (!fill(buffer))
        return Error{err::kInvalidPicture, QStringLiteral("The picture for %1 could not be made.").arg(path)};
    return WriteFileAtomically(path, buffer.data(), inputs);
}

} // namespace

const MapExportKind &MapExportKindOf(MapExportFormat format)
{
    // The table is indexed by the enum's value, so its rows must stay in the order MapExportFormat
    // declares: Bmp, Wmf, Png, Svg, Pdf.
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
    // suffix() takes the text after the last dot, lower-cased here: "Map.PNG" and "a.b.png" give
    // Png, while "map.jpeg" and a name without a dot give nothing.
    const QString ext = QFileInfo(path).suffix().toLower();
    for (MapExportFormat f : {MapExportFormat::Bmp, MapExportFormat::Wmf, MapExportFormat::Png,
                              MapExportFormat::Svg, MapExportFormat::Pdf}) {
        if (MapExportKindOf(f).defaultExtension == ext)
            return f;
    }
    return std::nullopt;
}

int StoredPngDpi()
{
    int dpi = kDefaultPngDpi;
    // A stored value that cannot be read throws KartavelError and falls back to the default, and
    // so does a readable value outside kPngResolutions, such as 200.
    try {
        dpi = ReadSettingOr<int>(key::kOptions, QStringLiteral("ExportPngDpi"), kDefaultPngDpi, ToInt32);
    } catch (const KartavelError &) {
        return kDefaultPngDpi;
    }
    return std::find(std::begin(kPngResolutions), std::end(kPngResolutions), dpi) != std::end(kPngResolutions)
               ? dpi
               : kDefaultPngDpi;
}

void StorePngDpi(int dpi)
{
    // The value is stored as text without a check; StoredPngDpi drops any value outside the list
    // when it reads it back.
    WriteTextSetting(key::kOptions, QStringLiteral("ExportPngDpi"), QString::number(dpi));
}

Error WriteMapPicture(Worksheet &ws, const QString &path, MapExportFormat format, int bitmapDpi,
                      const QStringList &inputs)
{
    // The accepted range, 96 to 600, is wider than the dialog's three choices, so other callers
    // can pass any value within it.
    if (bitmapDpi < kScreenDpi || bitmapDpi > 600)
        return Error{
            err::kInvalidProcedureCall,
            QStringLiteral("%1 dots per inch is no resolution a picture can be written at.").arg(bitmapDpi)};
    if (QFileInfo(path).fileName().isEmpty())
        return Error{err::kBadFileName, QStringLiteral("No file name was given for the picture.")};
    const QStringList sources = WorksheetInputs(ws) + inputs;
    // Refused before anything is drawn: the worksheet itself, a device, a
    // write-protected file.
    if (const Error e = CheckWriteTarget(path, sources); e.number)
        return e;
    canvas::Canvas &md = ws.mdMap;
    // What the frame shows. The worksheet is left as it is: exporting changes
    // neither the frame the teacher set nor anything saved.
    const QRectF shown(md.PicXOfs(), md.PicYOfs(), md.Width(), md.Height());
    QRectF clip = shown;
    // Where the page allows a frame larger than the map, the blank beyond the
    // map's edges is left out, as the frame fitted to the map would show it.
    const double half = kOverlayMargin / 2;
    // Example: a 6000-twip-wide map, panned to -500 in a 7000-wide frame, shows -500 to 6500; the
    // clip becomes half the overlay margin to 6000 less that half. Trimming happens only where the
    // page allows a frame wider than the map, and a clip already inside the map keeps its edges.
    if (ws.mlngMaxFrameWidth > md.PicXSize()) {
        clip.setLeft(std::max(shown.left(), half));
        clip.setRight(std::min(shown.right(), md.PicXSize() - half));
    }
    if (ws.mlngMaxFrameHeight > md.PicYSize()) {
        clip.setTop(std::max(shown.top(), half));
        clip.setBottom(std::min(shown.bottom(), md.PicYSize() - half));
    }
    const double w = clip.width(), h = clip.height();
    // A frame 7000 twips wide doubles to 14000 and passes, while one wider than 15000 is refused.
    // A clip that collapsed to zero or below, or a NaN size, fails the w > 0 test.
    if (!(w > 0 && h > 0) || 2 * w > kMaxExportTwips || 2 * h > kMaxExportTwips)
        return Error{err::kInvalidProcedureCall,
                     QStringLiteral("The map frame has no size that can be exported.")};
    // Drawn into a target twice the size shown.
    const canvas::Handle current = md.Current();
    // Every canvas setting changed for the export is saved here and set back after the switch,
    // whether the write succeeded or threw a KartavelError.
    const int exportOptions = md.ExportOptions();
    const QRectF oldClip(md.ClipLeft(), md.ClipTop(), md.ClipWidth(), md.ClipHeight());
    const QRectF oldTarget(md.ExportLeft(), md.ExportTop(), md.ExportWidth(), md.ExportHeight());
    md.setCurrent(5);
    md.setExportOptions(11 + 16);
    // With black printing chosen the exports tell colour fills apart by the
    // patterns the printout and the key show.
    md.setExportColourPatterns(AppSettings().BWPrinting ? BlackAndWhiteFills(md.picture())
                                                        : QHash<canvas::ColorRef, quint8>());
    // The clip is the source rectangle of the map in twips; each format then sets the target
    // rectangle in its own device units.
    md.setClipLeft(clip.left());
    md.setClipTop(clip.top());
    md.setClipWidth(w);
    md.setClipHeight(h);
    // The lambda sets the export target for the device at hand and then draws; every format draws
    // exactly once through it.
    const auto draw = [&](QPainter &p, const QRectF &target) {
        md.setExportLeft(target.left());
        md.setExportTop(target.top());
        md.setExportWidth(target.width());
        md.setExportHeight(target.height());
        md.ExportDC(p);
    };
    // The target is twice the clip in twips: a 3000 x 2000 clip becomes 6000 x 4000.
    const QSizeF twips(2 * w, 2 * h);
    Error result;
    try {
        switch (format) {
        case MapExportFormat::Bmp:
        case MapExportFormat::Png: {
            // 1440 twips an inch of the printed frame.
            const double pixelsPerTwip = bitmapDpi / 1440.0;
            const QSize px(int(std::lround(twips.width() * pixelsPerTwip)),
                           int(std::lround(twips.height() * pixelsPerTwip)));
            QImage image(px, QImage::Format_RGB32);
            // A null image means the pixels could not be allocated; the error gives the size that
            // was asked for, and the canvas is still restored after the switch.
            if (image.isNull()) {
                result = Error{err::kOutOfMemory,
                               QStringLiteral("There is not enough memory for a picture of %1 x %2 pixels.")
                                   .arg(px.width())
                                   .arg(px.height())};
                break;
            }
            // RGB32 pixels start undefined, so the image is filled white before drawing.
            image.fill(Qt::white);
            // Dots per metre keep the chosen resolution in the file: 300 / 0.0254 = 11811.02,
            // stored as 11811.
            image.setDotsPerMeterX(int(std::lround(bitmapDpi / 0.0254)));
            image.setDotsPerMeterY(int(std::lround(bitmapDpi / 0.0254)));
            {
                // The painter ends at the close of this block, before the image is encoded.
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
            // The metafile's bytes are taken only after the painter's block has ended.
            result = WriteFileAtomically(path, wmf.data(), sources);
            break;
        }
        case MapExportFormat::Svg: {
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            QSvgGenerator svg;
            svg.setOutputDevice(&buffer);
            // At 15 twips per pixel, 6000 twips become 400 pixels; the size and the viewBox match,
            // so one SVG unit is one pixel.
            const QSizeF px = twips / kExportTwipsPerPixel;
            svg.setSize(px.toSize());
            svg.setViewBox(QRectF(QPointF(0, 0), px));
            svg.setResolution(96);
            svg.setTitle(DocumentTitle(ws));
            svg.setDescription(QStringLiteral("Map exported by Kartavel 2"));
            {
                // The generator finishes the document when painting ends, so the SVG in the buffer
                // is complete only after this block closes.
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
                pdf.setTitle(DocumentTitle(ws));
                // At 20 twips to a point, 6000 x 4000 twips give a 300 x 200 point page, matched
                // exactly and with no margins, so the drawing fills the page.
                pdf.setPageSize(QPageSize(twips / 20.0, QPageSize::Point, QString(), QPageSize::ExactMatch));
                pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
                // At 1200 dpi, pdf.width() for that page is 300 x 1200 / 72 = 5000 device units,
                // and that is the target the map is drawn into.
                pdf.setResolution(1200);
                QPainter p;
                // A painter that cannot start, or whose end reports failure, answers false, which
                // becomes the picture error.
                if (!p.begin(&pdf))
                    return false;
                draw(p, QRectF(0, 0, pdf.width(), pdf.height()));
                return p.end();
            });
            break;
        }
        }
    } catch (const KartavelError &e) {
        // Drawing can throw KartavelError; it becomes the result, and the restore below still
        // runs.
        result = e.error();
    }
    md.setCurrent(current);
    md.setExportOptions(exportOptions);
    md.setExportColourPatterns({});
    md.setClipLeft(oldClip.left());
    md.setClipTop(oldClip.top());
    md.setClipWidth(oldClip.width());
    md.setClipHeight(oldClip.height());
    md.setExportLeft(oldTarget.left());
    md.setExportTop(oldTarget.top());
    md.setExportWidth(oldTarget.width());
    md.setExportHeight(oldTarget.height());
    return result;
}

ExportFileChooser &ExportSaveDialog()
{
    // The chooser is a static function object: the first call builds the real dialog, and tests
    // can assign another one through the returned reference.
    static ExportFileChooser chooser = [](QWidget *parent, const QString &filter, const QString &ext) {
        // Starts where this kind of file went last (the first time beside
        // the worksheet), offering the active worksheet's name; asks before
        // overwriting.
        FileDialogRequest r;
        r.mode = FileDialogRequest::Save;
        r.title = QStringLiteral("Export");
        r.filter = filter + u'|' + QStringLiteral("*.") + ext;
        r.defaultExtension = ext;
        const Worksheet *ws = gfrmActiveWorksheet();
        // Start folders are kept per export extension; without an active worksheet, the start
        // folder is looked up with an empty worksheet path.
        r.folder =
            DialogStartFolderBeside(folders::ExportKind(ext), ws ? ws->mstrSavedWorksheetPath : QString());
        if (ws)
            r.fileName = SuggestedFileName(ws->mstrSavedWorksheetPath, ws->caption);
        std::unique_ptr<QFileDialog> dialog(MakeFileDialog(r, parent));
        // Cancelling, or accepting with no file selected, both answer an empty path, which
        // ExportMap treats as cancelled.
        if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
            return QString();
        const QString path = dialog->selectedFiles().constFirst();
        // Only an accepted path is remembered as the next start folder for this kind of export.
        RememberDialogFolder(folders::ExportKind(ext), path);
        return path;
    };
    return chooser;
}

ExportResolutionChooser &ExportResolutionDialog()
{
    static ExportResolutionChooser chooser = [](QWidget *parent, int current) -> std::optional<int> {
        // The dialog lives on the stack; its layouts, group and buttons are parented to it and are
        // destroyed with it.
        QDialog dialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                                   Qt::WindowCloseButtonHint);
        dialog.setObjectName(QStringLiteral("frmExportResolution"));
        dialog.setWindowTitle(QStringLiteral("Picture Size"));
        auto *v = new QVBoxLayout(&dialog);
        auto *group = new QGroupBox(QStringLiteral("Resolution of the printed map"), &dialog);
        auto *gv = new QVBoxLayout(group);
        auto *buttons = new QButtonGroup(&dialog);
        const struct {
            int dpi;
            const char *text;
        } choices[] = {
            {kScreenDpi, "&Screen (96 dpi)"},
            {150, "&150 dpi"},
            {300, "&300 dpi, sharp in print and on slides"},
        };
        for (const auto &c : choices) {
            auto *o = new QRadioButton(QString::fromLatin1(c.text), group);
            o->setObjectName(QStringLiteral("optDpi%1").arg(c.dpi));
            // Only the choice equal to `current` is checked; with any other value none is checked,
            // and OK then answers nothing.
            o->setChecked(c.dpi == current);
            // Each button's id is its dpi, so checkedId() gives the answer directly, and -1 means
            // nothing is checked.
            buttons->addButton(o, c.dpi);
            gv->addWidget(o);
        }
        v->addWidget(group);
        auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        QObject::connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        v->addWidget(box);
        if (dialog.exec() != QDialog::Accepted || buttons->checkedId() < 0)
            return std::nullopt;
        return buttons->checkedId();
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
    // BMP, WMF, SVG and PDF keep the screen's 96 dpi; only PNG asks for a resolution.
    int dpi = kScreenDpi;
    if (format == MapExportFormat::Png) {
        const std::optional<int> chosen = ExportResolutionDialog()(parent, StoredPngDpi());
        if (!chosen)
            return; // cancelled: nothing written
        dpi = *chosen;
        // The choice is stored before writing, so it is kept even if the write then fails.
        StorePngDpi(dpi);
    }
    ErrorScope es(QStringLiteral("frmMenu"), QStringLiteral("ExportMap"));
    // WriteMapPicture answers an Error, which is thrown as KartavelError so the scope reports it
    // under "frmMenu" and "ExportMap".
    es.step(3, [&] {
        const Error e = WriteMapPicture(*ws, path, format, dpi);
        if (e.number)
            throw KartavelError(e);
    });
}

} // namespace kartavel
