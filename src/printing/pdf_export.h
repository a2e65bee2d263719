#pragma once
// Worksheets as PDF: the print job drawn into a PDF file instead of onto a
// printer, written beside the target and renamed over it when complete
// (util/atomic_write.h), and checked, since Qt's PDF writer reports no
// write error.
#include <QString>
#include <QStringList>

#include "settings/app_settings.h"
#include "util/error.h"

class QPrinter;

namespace kartavel {

class Worksheet;

enum class PdfPages { Worksheet, AnswerKey, Both };

// The title an output of the worksheet carries (PDF Title, SVG title, print
// job name): the worksheet's title as its header shows it, else the
// window's caption, never a folder: a file handed round the class must not
// tell where the teacher keeps it.
QString DocumentTitle(const Worksheet &ws);

// A printer writing PDF to `path`, with the printable area of a common
// office printer (a quarter inch all round) so the page lands as on paper.
void ConfigurePdfPrinter(QPrinter &printer, const QString &path);

// Writes one worksheet page, one answer-key page, or both (worksheet first)
// to `path`. Nothing is left at `path` unless the whole file was written;
// the worksheet's own files and `inputs` are never written over.
Error ExportWorksheetPdf(Worksheet &ws, const QString &path, PdfPages pages, const AppSettingsData &settings,
                         const QStringList &inputs = {});

// A print job: onto the printer, or, when the printer prints to a file,
// into a temporary file beside it that replaces the file once checked and
// only when every step of the drawing succeeded.
Error PrintJobToFile(Worksheet &ws, QPrinter &printer, int worksheetCopies, int answerKeyCopies,
                     const AppSettingsData &settings, const QStringList &inputs = {});

// The refusal of a file whose page lost a part while it was drawn (a step
// that failed and was reported): such a page is never put at `path`.
Error IncompletePage(const QString &path);

// Whether the PDF at `path` was written to its end; error 61 (forUser) if not.
Error VerifyPdfFile(const QString &path);

} // namespace kartavel
