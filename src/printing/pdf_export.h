#pragma once
// Worksheets as PDF: the print job drawn into a PDF file instead of onto a
// printer, written beside the target and renamed over it when complete.
#include <QString>

#include "settings/app_settings.h"
#include "util/error.h"

class QPrinter;

namespace kartavel {

class Worksheet;

enum class PdfPages { Worksheet, AnswerKey, Both };

// A printer writing PDF to `path`, with the printable area of a common
// office printer (a quarter inch all round) so the page lands as on paper.
void ConfigurePdfPrinter(QPrinter &printer, const QString &path);

// Writes one worksheet page, one answer-key page, or both (worksheet first)
// to `path`. Nothing is left at `path` unless the whole file was written.
Error ExportWorksheetPdf(Worksheet &ws, const QString &path, PdfPages pages, const AppSettingsData &settings);

} // namespace kartavel
