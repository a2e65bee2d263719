/*
 * Decodes clip-art picture files into page pictures and places them beside a worksheet's header.
 * LoadPagePicture checks the file and its size, then hands the bytes to DecodePagePicture, which
 * picks the metafile player, the SVG renderer or Qt's image readers by signature or name; each
 * refusal raises the invalid-picture error with a reason. SVG drawings are first rebuilt without
 * outside references and bounded in size, shapes, text and drawing time. FitPictureToBox gives the
 * scaled, centred size that FitWorksheetPicture writes into the worksheet's image. The three setup
 * functions run as numbered error-scope steps in one order: load, fit, show or hide and place the
 * box, then set the wrap field widths.
 */
#include "layout/header_picture.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QElapsedTimer>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "canvas/wmf_reader.h"
#include "layout/page_geometry.h"
#include "settings/worksheet_defaults.h"
#include "util/error_reporting.h"
#include "util/message_box.h"
#include "worksheet/default_picture.h"
#include "worksheet/worksheet.h"
#include "worksheet/worksheet_globals.h"

namespace kartavel {

namespace {
// Raises the invalid-picture error as its stock description, a colon and `why`; it never returns,
// so checks that call it stop the decoding there.
[[noreturn]] void InvalidPicture(const QString &why)
{
    Raise(err::kInvalidPicture, DescriptionOf(err::kInvalidPicture) + QStringLiteral(": ") + why);
}

const QString kPictureNotFound = QStringLiteral("The previously saved picture file could not be found.");

bool LooksLikeSvg(const QByteArray &data, const QString &name)
{
    // The name alone is enough; otherwise only the first 512 bytes, trimmed, are looked at, so an
    // XML declaration counts only when "<svg" appears within them.
    if (name.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive))
        return true;
    const QByteArray head = data.left(512).trimmed();
    return head.startsWith("<svg") || (head.startsWith("<?xml") && head.contains("<svg"));
}

// The drawing with every reference to something outside it removed: Qt's
// renderer would load an <image> from any file (a FIFO hung the program) or
// address. Only references inside the document ("#id") and embedded data
// ("data:") stay. Also counts what the renderer would have to lay out.
QByteArray SelfContainedSvg(const QByteArray &data, const QString &name)
{
    // Names are copied as written (prefixes and all), as the renderer
    // looks for "xlink:href" by that name.
    QXmlStreamReader in(data);
    // Without namespace processing, qualifiedName() keeps prefixes such as "xlink:" as written,
    // which the writer then copies unchanged.
    in.setNamespaceProcessing(false);
    QByteArray out;
    QXmlStreamWriter writer(&out);
    qint64 elements = 0, text = 0;
    // Only attributes named "href" or ending ":href" are candidates. For example
    // xlink:href="clip.png" is dropped, while href="#grad1" and href="data:image/png;base64,…" are
    // kept.
    const auto external = [](const QXmlStreamAttribute &a) {
        const QStringView n = a.qualifiedName();
        if (n != QLatin1String("href") && !n.endsWith(QLatin1String(":href")))
            return false;
        const QStringView v = a.value().trimmed();
        return !v.startsWith(u'#') && !v.startsWith(QLatin1String("data:"), Qt::CaseInsensitive);
    };
    while (!in.atEnd()) {
        switch (in.readNext()) {
        case QXmlStreamReader::StartElement: {
            // Every start element counts, nested or not; the 100000th is accepted and the next one
            // refuses the whole drawing.
            if (++elements > kMaxSvgElements)
                InvalidPicture(QStringLiteral("%1 holds too many shapes").arg(name));
            writer.writeStartElement(in.qualifiedName().toString());
            for (const QXmlStreamAttribute &a : in.attributes()) {
                if (!external(a))
                    writer.writeAttribute(a.qualifiedName().toString(), a.value().toString());
            }
            break;
        }
        case QXmlStreamReader::Characters:
            // Short-circuit keeps whitespace-only text out of the count; all other character data
            // adds up across the document until it passes 50000.
            if (!in.isWhitespace() && (text += in.text().size()) > kMaxSvgTextCharacters)
                InvalidPicture(QStringLiteral("%1 holds too much text").arg(name));
            writer.writeCurrentToken(in);
            break;
        // Invalid tokens are skipped inside the loop; the reader's error is reported once the loop
        // ends.
        case QXmlStreamReader::Invalid: break;
        default: writer.writeCurrentToken(in); break;
        }
    }
    if (in.hasError())
        InvalidPicture(name);
    return out;
}

// SVG clip art stays a drawing, so it prints as crisply as a metafile. Its
// natural size is its stated size at 96 per inch, as browsers take it.
std::shared_ptr<const PagePicture> PictureFromSvg(const QByteArray &data, const QString &name)
{
    // Checked before parsing, as a parsed drawing costs many times its byte size.
    if (data.size() > kMaxSvgFileBytes)
        InvalidPicture(QStringLiteral("%1 is too large for a drawing").arg(name));
    auto renderer = std::make_shared<QSvgRenderer>();
    if (!renderer->load(SelfContainedSvg(data, name)) || !renderer->isValid())
        InvalidPicture(name);
    const QSizeF size = renderer->defaultSize();
    // Written as a negated test so that zero, negative and NaN sizes are all refused, as are sides
    // over 8192.
    if (!(size.width() > 0 && size.height() > 0) || size.width() > kMaxPictureSide ||
        size.height() > kMaxPictureSide)
        InvalidPicture(QStringLiteral("%1 has no usable size").arg(name));
    // The renderer fills whatever rectangle it is given; the proportions come from FitPictureToBox
    // instead.
    renderer->setAspectRatioMode(Qt::IgnoreAspectRatio);
    // Drawn once now, at the size of the header picture on paper: a drawing
    // that takes longer than this would freeze every repaint of the page.
    {
        // A throwaway 384 × 256 render is timed once; a drawing taking over 1000 ms is refused
        // here rather than slowing each later repaint.
        QImage probe(QSize(384, 256), QImage::Format_ARGB32_Premultiplied);
        probe.fill(Qt::transparent);
        QPainter painter(&probe);
        QElapsedTimer clock;
        clock.start();
        renderer->render(&painter, QRectF(probe.rect()));
        if (clock.elapsed() > kMaxSvgRenderMilliseconds)
            InvalidPicture(QStringLiteral("%1 takes too long to draw").arg(name));
    }
    // Converts the size at 96 per inch into twips: a 96 × 48 drawing becomes 1440 × 720 twips. The
    // lambda's copy of the shared renderer keeps it alive as long as the picture.
    return PagePicture::fromDrawing(
        size * (kTwipsPerInch / 96.0),
        [renderer](QPainter &painter, const QRectF &target) { renderer->render(&painter, target); });
}

// Loads the file unless it is missing; a missing file shows its message
// unless a saved worksheet is being opened.
void LoadIntoImage(Worksheet &ws, const QString &path)
{
    // When the file is missing the image keeps whatever picture it already had.
    if (!QFileInfo(path).isFile()) {
        if (!gblnOpeningWorksheet())
            ShowMessageBox(kPictureNotFound, box::kOkOnly, kAppTitle);
        return;
    }
    ws.imgPicture.picture = LoadPagePicture(path);
}

// Fields 5 and 6 get the narrower width when the picture is shown, leaving room beside them.
void SetWrapFieldWidths(Worksheet &ws, bool pictureShown)
{
    const double w = pictureShown ? page::kWrapWidthWithPicture : page::kWrapWidthWithoutPicture;
    ws.lblHeaderTextFields[5].setWidth(w);
    ws.lblHeaderTextFields[6].setWidth(w);
}
} // namespace

// A picture smaller on both sides is first scaled up to the box height, then, if still too narrow,
// to its width. Whichever side then reaches or passes its limit is scaled back, height first.
// Example: 300 × 50 in a 200 × 100 box scales to 200 × 33.33, so left 0 and top 33.33.
FittedPicture FitPictureToBox(QSizeF natural, float W, float H)
{
    float w = float(natural.width());
    float h = float(natural.height());
    // The negated test also refuses NaN sizes, so no division below uses a zero or NaN side.
    if (!(w > 0 && h > 0))
        InvalidPicture(QStringLiteral("the picture has no size"));
    if (h < H && w < W) {
        if (h < H) {
            w = w * (H / h);
            h = H;
        }
        if (w < W) {
            h = h * (W / w);
            w = W;
        }
    }
    if (h >= H) {
        w = w * (H / h);
        h = H;
    }
    if (w >= W) {
        h = h * (W / w);
        w = W;
    }
    return FittedPicture{(W - w) / 2, (H - h) / 2, w, h};
}

std::shared_ptr<const PagePicture> LoadPagePicture(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        Raise(err::kFileNotFound, DescriptionOf(err::kFileNotFound));
    if (info.size() > kMaxPictureFileBytes)
        InvalidPicture(QStringLiteral("%1 is too large").arg(info.fileName()));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw KartavelError(FromFileError(file.error(), path));
    // Reads at most one byte past the limit, so a file that grew after the size check still fails
    // the limit in DecodePagePicture.
    const QByteArray data = file.read(kMaxPictureFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        throw KartavelError(FromFileError(file.error(), path));
    return DecodePagePicture(data, info.fileName());
}

std::shared_ptr<const PagePicture> DecodePagePicture(const QByteArray &data, const QString &name)
{
    // Repeated here for callers that pass bytes without going through LoadPagePicture.
    if (data.size() > kMaxPictureFileBytes)
        InvalidPicture(QStringLiteral("%1 is too large").arg(name));
    static const QByteArray kPlaceableMagic = QByteArray::fromHex("d7cdc69a");
    // The signature or a ".wmf" name selects the player. Its failure raises the player's own
    // number and description when it gives them, else invalid-picture with the name. This test
    // runs before the SVG test.
    if (data.startsWith(kPlaceableMagic) || name.endsWith(QLatin1String(".wmf"), Qt::CaseInsensitive)) {
        Error error;
        const std::optional<canvas::WmfPicture> wmf = canvas::WmfPicture::load(data, &error);
        if (!wmf)
            Raise(error.number ? error.number : err::kInvalidPicture,
                  error.description.isEmpty() ? name : error.description);
        return PictureFromMetafile(*wmf);
    }
    if (LooksLikeSvg(data, name))
        return PictureFromSvg(data, name);
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Applies the orientation stored in the file, so a turned photograph is decoded the right way
    // up.
    reader.setAutoTransform(true);
    if (!reader.canRead())
        InvalidPicture(name);
    const QSize size = reader.size();
    // The header size is checked before decoding when the reader knows it; the decoded image is
    // checked again below for formats whose size stays unknown.
    if (size.isValid() && (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide ||
                           qint64(size.width()) * size.height() > kMaxPicturePixels))
        InvalidPicture(QStringLiteral("%1 is too large (%2 × %3 pixels)")
                           .arg(name)
                           .arg(size.width())
                           .arg(size.height()));
    const QImage image = reader.read();
    if (image.isNull() || image.width() > kMaxPictureSide || image.height() > kMaxPictureSide)
        InvalidPicture(name);
    return PagePicture::fromImage(image);
}

void FitWorksheetPicture(Worksheet &ws)
{
    // The image stays hidden while it is resized; if the fitting raises, it is left hidden.
    ws.imgPicture.visible = false;
    // With no loaded picture, the built-in picture's size is fitted.
    const QSizeF natural = ws.imgPicture.picture ? ws.imgPicture.picture->naturalSize()
                                                 : QSizeF(kBuiltInPictureWidth, kBuiltInPictureHeight);
    const FittedPicture fit =
        FitPictureToBox(natural, float(ws.picImageContainer.width), float(ws.picImageContainer.height));
    ws.imgPicture.width = fit.width;
    ws.imgPicture.height = fit.height;
    ws.imgPicture.left = fit.left;
    ws.imgPicture.top = fit.top;
    ws.imgPicture.visible = true;
}

void SetupWorksheetPicture(Worksheet &ws, const QString &path)
{
    ErrorScope es(QStringLiteral("modWorksheetSetup"), QStringLiteral("SetupWorksheetPicture"));
    const WorksheetDefaultsData &d = WorksheetDefaults();
    es.step(1, [&] {
        // An empty path keeps the worksheet's current picture and path.
        if (path.isEmpty())
            return;
        // The path is stored before loading, so it is kept even when the file turns out to be
        // missing.
        ws.mstrPicturePath = path;
        LoadIntoImage(ws, path);
    });
    es.step(2, [&] { FitWorksheetPicture(ws); });
    es.step(3, [&] { ws.mblnPictureVisible = d.PictureVisible; });
    es.step(4, [&] {
        ws.picImageContainer.visible = d.PictureVisible;
        if (!d.PictureVisible)
            return;
        ws.picImageContainer.top = page::kTopRow;
        ws.picImageContainer.left = d.PictureLeft                      ? page::kPictureLeftEdge
                                    : ws.mbytOrientation == kLandscape ? page::kLandscapePictureRightEdge
                                                                       : page::kPortraitPictureRightEdge;
    });
    es.step(5, [&] { SetWrapFieldWidths(ws, d.PictureVisible); });
}

void TurnWorksheetPicture(Worksheet &ws)
{
    // Uses the same scope name and step numbers 2, 4 and 5 as SetupWorksheetPicture.
    ErrorScope es(QStringLiteral("modWorksheetSetup"), QStringLiteral("SetupWorksheetPicture"));
    es.step(2, [&] { FitWorksheetPicture(ws); });
    es.step(4, [&] {
        ws.picImageContainer.visible = ws.mblnPictureVisible;
        if (!ws.mblnPictureVisible)
            return;
        // The side is read from the box's current left: at or left of the threshold counts as
        // left. Only the right-hand edge moves with the new page width.
        const bool onLeft = ws.picImageContainer.left <= page::kPictureRightThreshold;
        ws.mblnPictureLeft = onLeft;
        ws.picImageContainer.top = page::kTopRow;
        ws.picImageContainer.left = onLeft                             ? page::kPictureLeftEdge
                                    : ws.mbytOrientation == kLandscape ? page::kLandscapePictureRightEdge
                                                                       : page::kPortraitPictureRightEdge;
    });
    es.step(5, [&] { SetWrapFieldWidths(ws, ws.mblnPictureVisible); });
}

void SetupPictureForSavedWorksheet(Worksheet &ws, const QString &path)
{
    ErrorScope es(QStringLiteral("modWorksheetSetup"), QStringLiteral("SetupPictureForSavedWorksheet"));
    es.step(1, [&] {
        // A missing file is skipped without a message, and whatever picture the image holds is
        // fitted.
        if (!path.isEmpty() && QFileInfo(path).isFile())
            ws.imgPicture.picture = LoadPagePicture(path);
    });
    es.step(2, [&] { FitWorksheetPicture(ws); });
    es.step(3, [&] {
        ws.picImageContainer.visible = ws.mblnPictureVisible;
        // Only the top is set; the left stays where the opened worksheet put it.
        if (ws.mblnPictureVisible)
            ws.picImageContainer.top = page::kTopRow;
    });
    es.step(4, [&] { SetWrapFieldWidths(ws, ws.mblnPictureVisible); });
}

} // namespace kartavel
