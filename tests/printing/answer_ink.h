#pragma once
// Whether typed answers show whole in a filled PDF form, as three PDF
// renderers nobody on this project wrote draw it: poppler (pdftoppm,
// pdftotext), mupdf (mutool) and Ghostscript (the print pipeline's). Each
// answer's ink (what the filled page has that the empty form has not) must
// lie inside its field, every renderer must draw it about alike and read
// its text back, and the text's full extent (poppler's glyph boxes, which
// ignore clipping) must lie inside the field: a cut answer runs past it.
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <vector>

namespace kartavel::test {

struct TypedAnswer {
    QString field;
    QString text;
    QRectF rect; // the field, in points from the page's top-left corner (y down)
};

enum class PdfRenderer { Poppler, Mupdf, Ghostscript };
QString RendererName(PdfRenderer r);

// Page 1 of `pdf` as the renderer draws it at `dpi` (a null image and a
// test failure when the renderer is missing or fails).
QImage RenderPdfPage(PdfRenderer r, const QString &pdf, int dpi, const QString &folder);

// The page's text as the renderer reads it back.
QString PdfPageText(PdfRenderer r, const QString &pdf, const QString &folder);

// What is wrong with the answers in `filled` (the form `blank` filled in):
// one line per fault, empty when every answer shows whole in every renderer.
// The renderings are kept in `folder` as <renderer>.png.
QStringList AnswerFaults(const QString &blank, const QString &filled, const std::vector<TypedAnswer> &answers,
                         const QString &folder);

} // namespace kartavel::test
