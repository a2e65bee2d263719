#pragma once
// The students' sheet as a PDF form: the page exactly as "Export as PDF"
// writes it, with a single-line text field on every answer line of the place
// names list (`answer-1` ... `answer-N`) and beside the header's Name, Date,
// Class and Teacher labels, so a student can type the answers in a browser
// or any PDF reader and hand the file in.
//
// Qt draws the page; qpdf adds the form to it (it is a plain object-level
// PDF library: it keeps Qt's page byte for byte and needs no font or drawing
// code of its own). Each field has an empty appearance and the form asks
// readers to draw typed text themselves (NeedAppearances), in Helvetica, the
// font every reader has, at the size of the text beside it.
#include <QByteArray>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <vector>

#include "settings/app_settings.h"
#include "util/error.h"

namespace kartavel {

class Worksheet;

// A text field in PDF points: origin at the page's bottom-left corner.
struct PdfTextField {
    QString name;
    QString tooltip;
    QRectF rect; // x, y of the lower-left corner, width, height
    double fontSize = 0;
};

// The PDF `pdf` with `fields` added to its first page as a form. Throws
// nothing: a PDF that cannot be read or written answers an Error.
Error AddPdfTextFields(const QByteArray &pdf, const std::vector<PdfTextField> &fields, QByteArray &result);

// Writes the worksheet page (the students' sheet) with its fields to `path`
// through a temporary file; nothing is left at `path` unless all of it was
// written; the worksheet's own files and `inputs` are never written over.
Error ExportFillableWorksheetPdf(Worksheet &ws, const QString &path, const AppSettingsData &settings,
                                 const QStringList &inputs = {});

} // namespace kartavel
