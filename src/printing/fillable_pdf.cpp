/*
 * Turns the worksheet page into a fillable PDF form in two passes. ExportFillableWorksheetPdf
 * prints the page through QPrinter into a scratch file. While it draws, PrintData hands each
 * writing space to a callback that converts it with ToPdfField into PDF points. AddPdfTextFields
 * then reopens those bytes with qpdf, embeds the form font once through EmbedFormFont, and adds
 * one text widget per field with an appearance from EmptyAppearance. The finished bytes go to an
 * AtomicFile that is opened before drawing and replaces the target only after write and finish
 * succeed.
 */
#include "printing/fillable_pdf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryFile>

// qpdf's headers without the old PointerHolder shims (std::shared_ptr throughout).
#ifndef POINTERHOLDER_TRANSITION
#define POINTERHOLDER_TRANSITION 4
#endif
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFFormFieldObjectHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>

#include "files/saved_worksheet.h"
#include "printing/pdf_export.h"
#include "printing/pdf_form_font.h"
#include "printing/print_rendering.h"
#include "util/atomic_write.h"
#include "util/error_reporting.h"
#include "worksheet/worksheet.h"

namespace kartavel {

namespace {

// The resource name the fields' default appearance gives the font.
const char *const kFontName = "/LiberationSans";

QPDFObjectHandle Number(double v)
{
    return QPDFObjectHandle::newReal(v, 2, true);
}

// The form's font as an indirect object of `q`, ready to be named in
// resources: Type0 over a CIDFontType2 whose CIDs are glyph indexes.
QPDFObjectHandle EmbedFormFont(QPDF &q, const FormFont &font)
{
    // The same PostScript name, as a PDF name with a leading slash, goes into the descriptor, the
    // CIDFont and the Type0 font.
    const std::string name = "/" + font.postScriptName.toStdString();
    // The whole font file is the stream; /Length1 records its byte count, which a TrueType font
    // file embedded in PDF must carry.
    QPDFObjectHandle file = QPDFObjectHandle::newStream(&q, font.file.toStdString());
    file.getDict().replaceKey("/Length1", QPDFObjectHandle::newInteger(font.file.size()));

    QPDFObjectHandle descriptor = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
    descriptor.replaceKey("/Type", QPDFObjectHandle::newName("/FontDescriptor"));
    descriptor.replaceKey("/FontName", QPDFObjectHandle::newName(name));
    descriptor.replaceKey("/Flags", QPDFObjectHandle::newInteger(32)); // non-symbolic
    descriptor.replaceKey("/FontBBox", QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{
                                           Number(font.bbox[0]), Number(font.bbox[1]), Number(font.bbox[2]),
                                           Number(font.bbox[3])}));
    descriptor.replaceKey("/ItalicAngle", QPDFObjectHandle::newInteger(0));
    descriptor.replaceKey("/Ascent", Number(font.ascent));
    descriptor.replaceKey("/Descent", Number(font.descent));
    descriptor.replaceKey("/CapHeight", Number(font.capHeight));
    descriptor.replaceKey("/StemV", QPDFObjectHandle::newInteger(80));
    descriptor.replaceKey("/FontFile2", file);

    // /W is built as [0 [w0 w1 ...]], which gives CID 0 the first advance and each following CID
    // the next, so CID n takes advances[n]; CIDs past the list fall back to /DW.
    std::vector<QPDFObjectHandle> widths;
    widths.reserve(font.advances.size());
    for (double w : font.advances)
        widths.push_back(Number(w));
    QPDFObjectHandle cid = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
    cid.replaceKey("/Type", QPDFObjectHandle::newName("/Font"));
    cid.replaceKey("/Subtype", QPDFObjectHandle::newName("/CIDFontType2"));
    cid.replaceKey("/BaseFont", QPDFObjectHandle::newName(name));
    cid.replaceKey("/CIDSystemInfo",
                   QPDFObjectHandle::parse("<< /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"));
    cid.replaceKey("/FontDescriptor", descriptor);
    cid.replaceKey("/DW", Number(kFormFontDefaultWidth));
    cid.replaceKey("/W", QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{
                             QPDFObjectHandle::newInteger(0), QPDFObjectHandle::newArray(widths)}));
    // Identity maps each CID to the glyph of the same index, and with the Type0 font's Identity-H
    // encoding the two-byte codes in text are glyph indexes directly.
    cid.replaceKey("/CIDToGIDMap", QPDFObjectHandle::newName("/Identity"));

    QPDFObjectHandle type0 = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
    type0.replaceKey("/Type", QPDFObjectHandle::newName("/Font"));
    type0.replaceKey("/Subtype", QPDFObjectHandle::newName("/Type0"));
    type0.replaceKey("/BaseFont", QPDFObjectHandle::newName(name));
    type0.replaceKey("/Encoding", QPDFObjectHandle::newName("/Identity-H"));
    type0.replaceKey("/DescendantFonts", QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{cid}));
    // The ToUnicode CMap maps those glyph codes back to characters, so typed text can be searched
    // and copied.
    type0.replaceKey("/ToUnicode", QPDFObjectHandle::newStream(&q, ToUnicodeCMap(font).toStdString()));
    return type0;
}

// Black text in the form's font at the size that fits the field (0: readers
// shrink a long answer to fit instead of cutting it).
std::string DefaultAppearance()
{
    return QStringLiteral("%1 0 Tf 0 g").arg(QLatin1String(kFontName)).toStdString();
}

// The empty field as a reader that does not draw appearances shows it:
// nothing, the page's own line shows through; the font is set as a reader
// that draws the typed text sets it.
std::string EmptyAppearance(const PdfTextField &f)
{
    // The size is the field's font size, capped at two points under the field's height and never
    // below 1: fontSize 12 in a 10-point-tall field gives min(12, 8) = 8; a 2-point-tall field
    // gives max(1, 0) = 1.
    const double size = std::max(1.0, std::min(f.fontSize, f.rect.height() - 2));
    // The text block sets font and colour but draws no glyphs; /Tx BMC ... EMC is the marked
    // section that holds a text field's content.
    return QStringLiteral("/Tx BMC\nq\nBT\n%1 %2 Tf\n0 g\nET\nQ\nEMC\n")
        .arg(QLatin1String(kFontName))
        .arg(QString::number(size, 'f', 2))
        .toStdString();
}

// The page's fields in points from the page's lower-left corner: the painter
// drew in device pixels from the printable area's corner.
PdfTextField ToPdfField(const WritingSpace &s, const QPageLayout &layout, double resolution)
{
    // k turns device pixels into points: at 1200 dpi, k = 72 / 1200 = 0.06, so a space 1000 pixels
    // below the printable top sits 60 points below it.
    const double k = 72.0 / resolution;
    const QRectF page = layout.fullRect(QPageLayout::Point);
    const QRectF printable = layout.paintRect(QPageLayout::Point);
    const double left = printable.left() + s.rect.left() * k;
    const double right = printable.left() + s.rect.right() * k;
    const double top = printable.top() + s.rect.top() * k;
    const double bottom = printable.top() + s.rect.bottom() * k;
    PdfTextField f;
    f.name = s.name;
    f.tooltip = s.tooltip;
    // PDF y grows upwards, so each edge is flipped against the page height, and the QRectF's top()
    // holds the lower PDF y. On an 842-point page with the printable top at 36, that 60-point top
    // edge lands at 842 - 96 = 746.
    f.rect = QRectF(QPointF(left, page.height() - bottom), QPointF(right, page.height() - top));
    f.fontSize = s.fontSize * k;
    return f;
}

} // namespace

bool IsAnswerField(const QString &name)
{
    // Only these four exact lower-case names are excluded; any other name, including an empty one
    // or "Name", counts as an answer field.
    static const QStringList header{QStringLiteral("name"), QStringLiteral("date"), QStringLiteral("class"),
                                    QStringLiteral("teacher")};
    return !header.contains(name);
}

QString NoAnswerFieldsWarning()
{
    return QStringLiteral(
        "This worksheet gives students nowhere to type an answer: the place names list has no "
        "answer lines, and no map label or auto number is hidden (answers coloured in on the "
        "map cannot be typed). The fillable PDF has fields only for the header.");
}

Error AddPdfTextFields(const QByteArray &pdf, const std::vector<PdfTextField> &fields, QByteArray &result)
{
    FormFont formFont;
    // The font is loaded before the PDF is parsed, so a missing font fails without any qpdf work.
    if (const Error e = LoadFormFont(formFont); e.number)
        return e;
    try {
        QPDF q;
        // Warnings stay silent; only thrown exceptions end the work, in the catch blocks below.
        q.setSuppressWarnings(true);
        q.processMemoryFile("worksheet.pdf", pdf.constData(), size_t(pdf.size()));
        const std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(q).getAllPages();
        // Fields go on the first page only; any later page is left untouched.
        if (pages.empty())
            return Error{err::kBadFileFormat, QStringLiteral("The PDF has no page to put the fields on.")};
        QPDFObjectHandle page = pages.front().getObjectHandle();

        // One font object serves every field: each resource dictionary refers to the same indirect
        // object, so the file is embedded once however many fields there are.
        const QPDFObjectHandle font = EmbedFormFont(q, formFont);
        // Each user of the font gets its own resource dictionary naming it.
        const auto resources = [&font] {
            QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
            fonts.replaceKey(kFontName, font);
            QPDFObjectHandle r = QPDFObjectHandle::newDictionary();
            r.replaceKey("/Font", fonts);
            return r;
        };

        // A page without /Annots, or whose /Annots is not an array, gets a fresh array; the handle
        // is fetched again afterwards so the appends land in the array stored on the page.
        if (!page.getKey("/Annots").isArray())
            page.replaceKey("/Annots", QPDFObjectHandle::newArray());
        QPDFObjectHandle annots = page.getKey("/Annots");
        QPDFAcroFormDocumentHelper form(q);
        for (const PdfTextField &f : fields) {
            // The appearance is a form XObject whose /BBox runs from 0,0 to the field's width and
            // height, so it is drawn in field-local coordinates and placed at the widget's /Rect.
            QPDFObjectHandle appearance = QPDFObjectHandle::newStream(&q, EmptyAppearance(f));
            QPDFObjectHandle ad = appearance.getDict();
            ad.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
            ad.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
            ad.replaceKey("/BBox",
                          QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{
                              Number(0), Number(0), Number(f.rect.width()), Number(f.rect.height())}));
            ad.replaceKey("/Resources", resources());
            QPDFObjectHandle ap = QPDFObjectHandle::newDictionary();
            ap.replaceKey("/N", appearance);

            // One object is both the field and its widget on the page.
            QPDFObjectHandle w = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
            w.replaceKey("/Type", QPDFObjectHandle::newName("/Annot"));
            w.replaceKey("/Subtype", QPDFObjectHandle::newName("/Widget"));
            w.replaceKey("/FT", QPDFObjectHandle::newName("/Tx"));
            w.replaceKey("/T", QPDFObjectHandle::newUnicodeString(f.name.toStdString()));
            if (!f.tooltip.isEmpty())
                w.replaceKey("/TU", QPDFObjectHandle::newUnicodeString(f.tooltip.toStdString()));
            // The value starts empty, matching the empty appearance, so nothing shows until the
            // student types.
            w.replaceKey("/V", QPDFObjectHandle::newUnicodeString(""));
            w.replaceKey("/Ff", QPDFObjectHandle::newInteger(0)); // single line, not a password
            w.replaceKey("/F", QPDFObjectHandle::newInteger(4));  // printed with the page
            // /Rect is [llx lly urx ury]: f.rect.top() is the smaller PDF y, as ToPdfField builds
            // it, so this order gives the lower-left and then the upper-right corner.
            w.replaceKey("/Rect", QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{
                                      Number(f.rect.left()), Number(f.rect.top()), Number(f.rect.right()),
                                      Number(f.rect.bottom())}));
            w.replaceKey("/P", page);
            w.replaceKey("/DA", QPDFObjectHandle::newString(DefaultAppearance()));
            w.replaceKey("/MK", QPDFObjectHandle::newDictionary());
            w.replaceKey("/AP", ap);
            annots.appendItem(w);
            // Adding the field registers it in the document's /AcroForm /Fields, creating the form
            // dictionary when the document has none.
            form.addFormField(QPDFFormFieldObjectHelper(w));
        }
        // The form defaults are set after the loop; when `fields` is empty and the page brought no
        // form, /AcroForm may be missing, and the dictionary check then leaves the document as it
        // is.
        QPDFObjectHandle acroForm = q.getRoot().getKey("/AcroForm");
        if (acroForm.isDictionary()) {
            // /DR gives readers the font under the same resource name that /DA names when they
            // draw typed text.
            acroForm.replaceKey("/DR", resources());
            acroForm.replaceKey("/DA", QPDFObjectHandle::newString(DefaultAppearance()));
            // Every field carries its appearance: readers draw what is stored.
            acroForm.removeKey("/NeedAppearances");
        }

        QPDFWriter writer(q);
        writer.setOutputMemory();
        writer.write();
        const std::shared_ptr<Buffer> out = writer.getBufferSharedPointer();
        result = QByteArray(reinterpret_cast<const char *>(out->getBuffer()), qsizetype(out->getSize()));
        return {};
    } catch (const std::bad_alloc &) {
        return Error{err::kOutOfMemory, DescriptionOf(err::kOutOfMemory)};
    } catch (const std::exception &e) {
        return Error{
            err::kBadFileFormat,
            QStringLiteral("The form could not be added to the PDF: %1").arg(QString::fromUtf8(e.what()))};
    }
}

Error ExportFillableWorksheetPdf(Worksheet &ws, const QString &path, const AppSettingsData &s,
                                 const QStringList &inputs, const NoAnswerFieldsCheck &noAnswers)
{
    const QFileInfo target(path);
    // A path with no file-name part, such as an empty string or one ending in a separator, is
    // refused before any file is opened.
    if (target.fileName().isEmpty())
        return Error{err::kBadFileName, QStringLiteral("No file name was given for the PDF.")};
    AtomicFile file(path, WorksheetInputs(ws) + inputs);
    // The target is opened before drawing, so a refused target fails before any printing work is
    // done.
    if (const Error e = file.open(); e.number)
        return e;

    // Qt's page goes to a scratch file first, beside the target (its disk,
    // its free space; not a small temporary folder); only the finished form
    // goes to the target's temporary file.
    const QString folder = QFileInfo(ResolveWriteTarget(path)).absolutePath();
    // QTemporaryFile deletes the scratch file when it goes out of scope, so every return below,
    // success or failure, leaves none behind. It is opened to claim a unique name and closed so
    // QPrinter can write to that path.
    QTemporaryFile scratch(folder + QStringLiteral("/.kartavel-page-XXXXXX.pdf"));
    if (!scratch.open())
        return FromFileError(scratch.error(), folder);
    scratch.close();
    QPrinter printer(QPrinter::HighResolution);
    ConfigurePdfPrinter(printer, scratch.fileName());
    printer.setDocName(DocumentTitle(ws));
    std::vector<PdfTextField> fields;
    // PrintData calls this for each writing space it draws; the printer's layout and resolution
    // are read at each call, the same ones the drawing uses.
    const auto collect = [&](const WritingSpace &w) {
        fields.push_back(ToPdfField(w, printer.pageLayout(), printer.resolution()));
    };
    // The failed-step counter is read before drawing; a change after PrintData means some drawing
    // step failed even when PrintData returns no error.
    const quint64 failures = FailedStepCount();
    const Error drawn = PrintData(ws, printer, 1, 0, s, collect);
    // A full disk may show only as a job that "could not finish": the page
    // itself says what happened.
    if (const Error e = VerifyPdfFile(scratch.fileName()); e.number)
        return Error{e.number, QString(e.description).replace(scratch.fileName(), path), e.forUser};
    if (drawn.number)
        return drawn;
    if (FailedStepCount() != failures)
        return IncompletePage(path);
    // The question is asked only when a check is given and no collected field is an answer field,
    // which covers both a sheet with only header fields and one with no fields at all.
    if (noAnswers && std::none_of(fields.begin(), fields.end(),
                                  [](const PdfTextField &f) { return IsAnswerField(f.name); })) {
        if (!noAnswers())
            return Error{err::kDialogCancelled, QString()};
    }
    QFile page(scratch.fileName());
    if (!page.open(QIODevice::ReadOnly))
        return OpenProblem(scratch.fileName());
    const QByteArray plain = page.readAll();
    page.close();

    QByteArray form;
    if (const Error e = AddPdfTextFields(plain, fields, form); e.number)
        return e;
    // Write, finish and replace run in that order; a failure at any step returns before replace,
    // so the file at `path` stays as it was.
    if (const Error e = file.write(form); e.number)
        return e;
    if (const Error e = file.finish(); e.number)
        return e;
    return file.replace();
}

} // namespace kartavel
