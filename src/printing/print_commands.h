#pragma once
// The File menu's printing commands beyond "Print...": the print preview and
// "Export as PDF...", both over the same page drawing as the printer.
#include <functional>
#include <optional>

#include "printing/pdf_export.h"

class QWidget;

namespace kartavel {

class Worksheet;

// "Print Preview...": one worksheet page and one answer-key page as the
// printer would get them; "Print..." there opens Print Options.
void ShowPrintPreview(Worksheet *ws, QWidget *parent);

// Which pages "Export as PDF..." writes: the user's choice, none when cancelled.
using PdfPagesChooser = std::function<std::optional<PdfPages>(QWidget *parent)>;
PdfPagesChooser &ExportPdfPagesDialog();

// "Export as PDF...": the pages, then the file; a failure is said in a box.
void ExportPdfCommand(Worksheet *ws, QWidget *parent);

// "Export as Fillable PDF...": the students' sheet as a form, to the file
// chosen; a failure is said in a box.
void ExportFillablePdfCommand(Worksheet *ws, QWidget *parent);

} // namespace kartavel
