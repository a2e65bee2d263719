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
#include "printing/print_rendering.h"
#include "util/atomic_write.h"
#include "util/error_reporting.h"
#include "worksheet/worksheet.h"

namespace kartavel {

namespace {

const char *const kFontName = "/Helv";

QPDFObjectHandle Number(double v)
{
    return QPDFObjectHandle::newReal(v, 2, true);
}

std::string DefaultAppearance(double fontSize)
{
    // Black text in Helvetica at the size of the text beside the field.
    return QStringLiteral("%1 %2 Tf 0 g")
        .arg(QLatin1String(kFontName))
        .arg(QString::number(fontSize, 'f', 2))
        .toStdString();
}

// The page's fields in points from the page's lower-left corner: the painter
// drew in device pixels from the printable area's corner.
PdfTextField ToPdfField(const WritingSpace &s, const QPageLayout &layout, double resolution)
{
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
    f.rect = QRectF(QPointF(left, page.height() - bottom), QPointF(right, page.height() - top));
    f.fontSize = s.fontSize * k;
    return f;
}

} // namespace

Error AddPdfTextFields(const QByteArray &pdf, const std::vector<PdfTextField> &fields, QByteArray &result)
{
    try {
        QPDF q;
        q.setSuppressWarnings(true);
        q.processMemoryFile("worksheet.pdf", pdf.constData(), size_t(pdf.size()));
        const std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(q).getAllPages();
        if (pages.empty())
            return Error{err::kBadFileFormat, QStringLiteral("The PDF has no page to put the fields on.")};
        QPDFObjectHandle page = pages.front().getObjectHandle();

        const QPDFObjectHandle font = q.makeIndirectObject(QPDFObjectHandle::parse(
            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
        // Each user of the font gets its own resource dictionary naming it.
        const auto resources = [&font] {
            QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
            fonts.replaceKey(kFontName, font);
            QPDFObjectHandle r = QPDFObjectHandle::newDictionary();
            r.replaceKey("/Font", fonts);
            return r;
        };

        if (!page.getKey("/Annots").isArray())
            page.replaceKey("/Annots", QPDFObjectHandle::newArray());
        QPDFObjectHandle annots = page.getKey("/Annots");
        QPDFAcroFormDocumentHelper form(q);
        for (const PdfTextField &f : fields) {
            // An empty field's appearance: nothing drawn, the page's own line
            // shows through; readers draw what is typed.
            QPDFObjectHandle appearance = QPDFObjectHandle::newStream(&q, "/Tx BMC\nEMC\n");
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
            w.replaceKey("/V", QPDFObjectHandle::newUnicodeString(""));
            w.replaceKey("/Ff", QPDFObjectHandle::newInteger(0)); // single line, not a password
            w.replaceKey("/F", QPDFObjectHandle::newInteger(4));  // printed with the page
            w.replaceKey("/Rect", QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{
                                      Number(f.rect.left()), Number(f.rect.top()), Number(f.rect.right()),
                                      Number(f.rect.bottom())}));
            w.replaceKey("/P", page);
            w.replaceKey("/DA", QPDFObjectHandle::newString(DefaultAppearance(f.fontSize)));
            w.replaceKey("/MK", QPDFObjectHandle::newDictionary());
            w.replaceKey("/AP", ap);
            annots.appendItem(w);
            form.addFormField(QPDFFormFieldObjectHelper(w));
        }
        form.setNeedAppearances(true);
        QPDFObjectHandle acroForm = q.getRoot().getKey("/AcroForm");
        if (acroForm.isDictionary()) {
            acroForm.replaceKey("/DR", resources());
            acroForm.replaceKey("/DA", QPDFObjectHandle::newString(DefaultAppearance(0)));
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
                                 const QStringList &inputs)
{
    const QFileInfo target(path);
    if (target.fileName().isEmpty())
        return Error{err::kBadFileName, QStringLiteral("No file name was given for the PDF.")};
    AtomicFile file(path, WorksheetInputs(ws) + inputs);
    if (const Error e = file.open(); e.number)
        return e;

    // Qt's page goes to a scratch file first, beside the target (its disk,
    // its free space; not a small temporary folder); only the finished form
    // goes to the target's temporary file.
    const QString folder = QFileInfo(ResolveWriteTarget(path)).absolutePath();
    QTemporaryFile scratch(folder + QStringLiteral("/.kartavel-page-XXXXXX.pdf"));
    if (!scratch.open())
        return FromFileError(scratch.error(), folder);
    scratch.close();
    QPrinter printer(QPrinter::HighResolution);
    ConfigurePdfPrinter(printer, scratch.fileName());
    printer.setDocName(target.completeBaseName());
    std::vector<PdfTextField> fields;
    const auto collect = [&](const WritingSpace &w) {
        fields.push_back(ToPdfField(w, printer.pageLayout(), printer.resolution()));
    };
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
    QFile page(scratch.fileName());
    if (!page.open(QIODevice::ReadOnly))
        return OpenProblem(scratch.fileName());
    const QByteArray plain = page.readAll();
    page.close();

    QByteArray form;
    if (const Error e = AddPdfTextFields(plain, fields, form); e.number)
        return e;
    if (const Error e = file.write(form); e.number)
        return e;
    if (const Error e = file.finish(); e.number)
        return e;
    return file.replace();
}

} // namespace kartavel
