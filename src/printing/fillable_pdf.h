#pragma once
// The students' sheet as a PDF form: the page exactly as "Export as PDF"
// writes it, with a single-line text field on every answer line of the place
// names list (`answer-1` ... `answer-N`), over every map label (`label-N`)
// and auto number (`number-N`) the sheet hides, and beside the header's
// Name, Date, Class and Teacher labels, so a student can type the answers in
// a browser or any PDF reader and hand the file in.
//
// Qt draws the page; qpdf adds the form to it (it is a plain object-level
// PDF library: it keeps Qt's page byte for byte). The fields write in
// Liberation Sans, embedded whole (pdf_form_font.h), so typed Greek or
// Cyrillic shows and prints in every reader, and size their text
// automatically (size 0): a long answer shrinks to fit its field instead of
// being cut. Each field has a real, empty appearance made with that font, so
// the form asks no reader to draw appearances of its own.
#include <QByteArray>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "settings/app_settings.h"
#include "util/error.h"

namespace kartavel {

class Worksheet;

// A text field in PDF points: origin at the page's bottom-left corner.
struct PdfTextField {
    QString name;
    QString tooltip;
    QRectF rect;         // x, y of the lower-left corner, width, height
    double fontSize = 0; // of the text beside it: the largest the typed text takes
};

// Whether a field is for an answer (not the header's name, date, class or teacher).
bool IsAnswerField(const QString &name);

// The PDF `pdf` with `fields` added to its first page as a form. Throws
// nothing: a PDF that cannot be read or written, or a missing font, answers
// an Error.
Error AddPdfTextFields(const QByteArray &pdf, const std::vector<PdfTextField> &fields, QByteArray &result);

// What a sheet without an answer field says (a colour-in sheet: its answers
// are fills): on the command line as a warning, in the window as a question.
QString NoAnswerFieldsWarning();

// Asked, once the page is drawn and before anything is written, when the
// sheet has no answer field: true writes the PDF all the same.
using NoAnswerFieldsCheck = std::function<bool()>;

// Writes the worksheet page (the students' sheet) with its fields to `path`
// through a temporary file; nothing is left at `path` unless all of it was
// written; the worksheet's own files and `inputs` are never written over.
// `noAnswers` (when set) decides whether a sheet without answer fields is
// written; a declined one returns the error number err::kDialogCancelled.
Error ExportFillableWorksheetPdf(Worksheet &ws, const QString &path, const AppSettingsData &settings,
                                 const QStringList &inputs = {}, const NoAnswerFieldsCheck &noAnswers = {});

} // namespace kartavel
