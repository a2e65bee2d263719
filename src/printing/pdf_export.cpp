/*
 * Turns a worksheet's print job into a PDF file that is either written whole or not left at the
 * target at all. ExportWorksheetPdf picks the document title, sets up a PDF printer with
 * ConfigurePdfPrinter and hands the job to PrintJobToFile. PrintJobToFile draws into an
 * AtomicFile's temporary path and counts failed drawing steps before and after the job. It then
 * checks the written bytes with VerifyPdfFile and only then renames the file over the target. The
 * printer's output name is pointed at the temporary path for the drawing and set back to the
 * caller's path afterwards.
 */
#include "printing/pdf_export.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <QFileInfo>
#include <QMarginsF>
#include <QPrinter>

#include "files/saved_worksheet.h"
#include "printing/print_rendering.h"
#include "util/atomic_write.h"
#include "util/error_reporting.h"
#include "worksheet/worksheet.h"

namespace kartavel {

QString DocumentTitle(const Worksheet &ws)
{
    // Index 4 of the header fields serves as the title; a hidden field counts as empty, so the
    // caption fallback applies.
    const PageLabel &title = ws.lblHeaderTextFields[4];
    QString text = title.visible ? title.caption().simplified() : QString();
    if (text.isEmpty()) {
        // A saved worksheet's caption is its file's path.
        text = ws.caption.simplified();
        // Backslashes become slashes first so QFileInfo can split either kind of path; e.g.
        // "D:\Class\Rivers.v2.wks" gives completeBaseName "Rivers.v2".
        if (text.contains(u'/') || text.contains(u'\\'))
            text = QFileInfo(QString(text).replace(u'\\', u'/')).completeBaseName();
    }
    // A title made only of whitespace also ends here, because simplified() reduces it to empty.
    return text.isEmpty() ? QStringLiteral("Map Worksheet") : text;
}

void ConfigurePdfPrinter(QPrinter &printer, const QString &path)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageMargins(QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch);
    printer.setCreator(QStringLiteral("Kartavel 2"));
}

Error VerifyPdfFile(const QString &path)
{
    // Qt's PDF writer reports no write error: a file cut short by a full
    // disk still "succeeds". Its last bytes are "startxref", the offset of
    // the cross-reference table and "%%EOF", all written last.
    const auto damaged = [&] {
        return Error{err::kDiskFull,
                     QStringLiteral("Kartavel cannot save %1: the PDF could not be written in full (the disk "
                                    "may be full).")
                         .arg(QDir::toNativeSeparators(path)),
                     true};
    };
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return OpenProblem(path);
    const qint64 size = f.size();
    // Fewer than 32 bytes cannot hold the trailer keywords, so such a file counts as cut short
    // without being parsed.
    if (size < 32)
        return damaged();
    // Only the last 1024 bytes are read; for a 300-byte file the seek goes to 0 and the whole file
    // is the tail.
    f.seek(std::max<qint64>(0, size - 1024));
    const QByteArray tail = f.read(1024);
    const qsizetype eof = tail.lastIndexOf("%%EOF");
    const qsizetype startxref = tail.lastIndexOf("startxref");
    // Both keywords must be present, with startxref before %%EOF, and nothing but whitespace may
    // follow %%EOF.
    if (eof < 0 || startxref < 0 || startxref > eof || !tail.mid(eof + 5).trimmed().isEmpty())
        return damaged();
    bool ok = false;
    // The number sits between "startxref" (9 bytes) and "%%EOF"; e.g. a tail ending
    // "startxref\n4821\n%%EOF\n" gives 4821, which must lie inside the file.
    const qint64 offset = tail.mid(startxref + 9, eof - startxref - 9).trimmed().toLongLong(&ok);
    if (!ok || offset <= 0 || offset >= size)
        return damaged();
    f.seek(offset);
    // The offset must land exactly on the table's keyword; a number pointing anywhere else marks
    // the file as damaged.
    if (f.read(4) != "xref")
        return damaged();
    return {};
}

Error IncompletePage(const QString &path)
{
    return Error{err::kInvalidProcedureCall,
                 QStringLiteral("%1 was not written: a part of the worksheet could not be drawn.")
                     .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())),
                 true};
}

Error PrintJobToFile(Worksheet &ws, QPrinter &printer, int worksheetCopies, int answerKeyCopies,
                     const AppSettingsData &s, const QStringList &inputs)
{
    const QString path = printer.outputFileName();
    // With no output file the job goes straight to the printer, without the temporary file or the
    // check.
    if (path.isEmpty())
        return PrintData(ws, printer, worksheetCopies, answerKeyCopies, s);
    AtomicFile file(path, WorksheetInputs(ws) + inputs);
    if (const Error e = file.open(); e.number)
        return e;
    printer.setOutputFileName(file.temporaryPath());
    // Any step that fails while the pages are drawn raises this count. A job that returns no error
    // but changed the count is refused as an incomplete page.
    const quint64 failures = FailedStepCount();
    Error e = PrintData(ws, printer, worksheetCopies, answerKeyCopies, s);
    // Restored before any of the returns below, so the caller's printer always leaves with its own
    // path.
    printer.setOutputFileName(path);
    if (!e.number && FailedStepCount() != failures)
        e = IncompletePage(path);
    // A full disk may show only as a job that "could not finish": the file
    // itself says what happened.
    const QString temporary = file.temporaryPath();
    // The check runs even when drawing failed. Its message would name the hidden temporary file,
    // so that path is swapped for the target's before the user sees it.
    if (const Error f = file.finish(VerifyPdfFile); f.number)
        return Error{f.number, QString(f.description).replace(temporary, path), f.forUser};
    if (e.number)
        return e; // the temporary file goes with `file`
    // Only a job that drew every step and passed the check reaches the rename over the target.
    return file.replace();
}

Error ExportWorksheetPdf(Worksheet &ws, const QString &path, PdfPages pages, const AppSettingsData &s,
                         const QStringList &inputs)
{
    const QFileInfo target(path);
    // An empty path, or one ending in a separator, has no file name.
    if (target.fileName().isEmpty())
        return Error{err::kBadFileName, QStringLiteral("No file name was given for the PDF.")};
    QPrinter printer(QPrinter::HighResolution);
    ConfigurePdfPrinter(printer, path);
    printer.setDocName(DocumentTitle(ws));
    // Copy counts of 0 or 1: Worksheet gives w=1, a=0; AnswerKey gives 0, 1; Both gives 1, 1.
    const int w = pages == PdfPages::AnswerKey ? 0 : 1;
    const int a = pages == PdfPages::Worksheet ? 0 : 1;
    return PrintJobToFile(ws, printer, w, a, s, inputs);
}

} // namespace kartavel
