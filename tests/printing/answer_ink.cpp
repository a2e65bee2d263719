/*
 * Checks text typed into a PDF's form fields by comparing a blank and a filled copy of the same
 * page. Poppler's word boxes show which words are new and which field each belongs to. Each of
 * three renderers then draws both copies at 144 dpi, and darker pixels count as typed ink. The ink
 * must stay inside the fields, show for every field, match the page text, reach as far right as
 * the text does, and agree with poppler's drawing. The command-line tools run through Run, and
 * every render goes to a file named after its renderer in the given folder.
 */
#include "answer_ink.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTextDocumentFragment>

#include <algorithm>
#include <cmath>
#include <optional>

namespace kartavel::test {

namespace {

// 144 dpi gives 2 pixels per point, so pixel x lies at x / 2 pt.
constexpr int kDpi = 144;
constexpr double kPx = kDpi / 72.0;
// How much darker than the empty form a pixel must be to count as ink.
constexpr int kInkStep = 80;

// Waits 30 s for the tool to start and 2 min for it to finish. A missing tool, a crash or a
// non-zero exit code records a test failure and returns empty output, so callers carry on with an
// empty string.
QByteArray Run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(30000)) {
        ADD_FAILURE() << program.toStdString()
                      << " is not installed: scripts/setup.sh installs it (the PDF client tests need it)";
        return {};
    }
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " " << args.join(u' ').toStdString()
                      << " failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return p.readAllStandardOutput();
}

struct WordBox {
    QString text;
    QRectF box; // points, y down
};

// Reads only page 1, written to stdout. Each word element's coordinates give its box in points
// from the top left, and the captured text is unescaped through QTextDocumentFragment so entities
// become characters.
std::vector<WordBox> PopplerWords(const QString &pdf)
{
    const QString html = QString::fromUtf8(Run(
        QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                      QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")}));
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    std::vector<WordBox> words;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        words.push_back({QTextDocumentFragment::fromHtml(m.captured(5)).toPlainText(),
                         QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return words;
}

struct Ink {
    int pixels = 0;
    QRectF box; // points, y down
};

// Formats a box with one decimal for the fault messages.
QString Where(const QRectF &r)
{
    return QStringLiteral("%1,%2 %3x%4 pt")
        .arg(r.x(), 0, 'f', 1)
        .arg(r.y(), 0, 'f', 1)
        .arg(r.width(), 0, 'f', 1)
        .arg(r.height(), 0, 'f', 1);
}

} // namespace

QString RendererName(PdfRenderer r)
{
    switch (r) {
    case PdfRenderer::Poppler: return QStringLiteral("poppler");
    case PdfRenderer::Mupdf: return QStringLiteral("mupdf");
    case PdfRenderer::Ghostscript: return QStringLiteral("ghostscript");
    }
    // Reached only for a value outside the three listed renderers.
    return {};
}

QImage RenderPdfPage(PdfRenderer r, const QString &pdf, int dpi, const QString &folder)
{
    // The old file is removed first, so a failed run cannot leave an earlier image to be read.
    const QString png = folder + u'/' + RendererName(r) + QStringLiteral(".png");
    QFile::remove(png);
    const QString res = QString::number(dpi);
    switch (r) {
    case PdfRenderer::Poppler:
        // With -singlefile, pdftoppm adds ".png" itself, so it is given the path without its last
        // four characters.
        Run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), res, QStringLiteral("-f"), QStringLiteral("1"),
                                         QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-png"),
                                         QStringLiteral("-singlefile"), pdf, png.chopped(4)});
        break;
    case PdfRenderer::Mupdf:
        Run(QStringLiteral("mutool"), {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-r"),
                                       res, QStringLiteral("-o"), png, pdf, QStringLiteral("1")});
        break;
    case PdfRenderer::Ghostscript:
        Run(QStringLiteral("gs"),
            {QStringLiteral("-q"), QStringLiteral("-dNOPAUSE"), QStringLiteral("-dBATCH"),
             QStringLiteral("-dSAFER"), QStringLiteral("-sDEVICE=png16m"), QStringLiteral("-r") + res,
             QStringLiteral("-dTextAlphaBits=4"), QStringLiteral("-dGraphicsAlphaBits=4"),
             QStringLiteral("-dFirstPage=1"), QStringLiteral("-dLastPage=1"),
             QStringLiteral("-sOutputFile=") + png, pdf});
        break;
    }
    const QImage image(png);
    // A missing image is reported here and stays null after conversion; AnswerFaults checks for
    // null.
    if (image.isNull())
        ADD_FAILURE() << RendererName(r).toStdString() << " drew nothing of " << pdf.toStdString();
    return image.convertToFormat(QImage::Format_Grayscale8);
}

// The folder argument is not used.
QString PdfPageText(PdfRenderer r, const QString &pdf, const QString &)
{
    switch (r) {
    case PdfRenderer::Poppler:
        return QString::fromUtf8(
            Run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                              QStringLiteral("1"), pdf, QStringLiteral("-")}));
    case PdfRenderer::Mupdf:
        return QString::fromUtf8(
            Run(QStringLiteral("mutool"),
                {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("txt"),
                 QStringLiteral("-o"), QStringLiteral("-"), pdf, QStringLiteral("1")}));
    case PdfRenderer::Ghostscript:
        return QString::fromUtf8(Run(
            QStringLiteral("gs"),
            {QStringLiteral("-q"), QStringLiteral("-dNOPAUSE"), QStringLiteral("-dBATCH"),
             QStringLiteral("-dSAFER"), QStringLiteral("-sDEVICE=txtwrite"), QStringLiteral("-dFirstPage=1"),
             QStringLiteral("-dLastPage=1"), QStringLiteral("-sOutputFile=-"), pdf}));
    }
    return {};
}

// Returns one message per fault found, and an empty list when the typed answers pass every check.
// The field rectangles are in points with y running down, the same frame as poppler's word boxes.
QStringList AnswerFaults(const QString &blank, const QString &filled, const std::vector<TypedAnswer> &answers,
                         const QString &folder)
{
    QStringList faults;
    // The typed text as poppler lays it out: every glyph's full box, drawn
    // or clipped.
    std::vector<WordBox> before = PopplerWords(blank), typedWords;
    // A filled-page word is old when the blank page has the same text within 0.1 pt of the same
    // top-left corner; only the rest count as typed.
    for (const WordBox &w : PopplerWords(filled)) {
        const bool old = std::any_of(before.begin(), before.end(), [&](const WordBox &b) {
            return b.text == w.text && std::abs(b.box.x() - w.box.x()) < 0.1 &&
                   std::abs(b.box.y() - w.box.y()) < 0.1;
        });
        if (!old)
            typedWords.push_back(w);
    }
    std::vector<std::optional<QRectF>> textBox(answers.size());
    for (size_t i = 0; i < answers.size(); ++i) {
        const TypedAnswer &a = answers[i];
        QStringList seen;
        for (const WordBox &w : typedWords) {
            // A word belongs to the field its middle row lies in, and runs
            // from where it starts inside it.
            const QPointF start(w.box.left() + 0.5, w.box.center().y());
            if (!a.rect.adjusted(0, -1, 0, 1).contains(start))
                continue;
            seen << w.text;
            textBox[i] = textBox[i] ? textBox[i]->united(w.box) : w.box;
        }
        // The words, in poppler's order, must equal the typed text with its whitespace collapsed;
        // for example, "  New   York " matches "New York". On a mismatch the cut check is skipped
        // for that field.
        if (seen.join(u' ') != a.text.simplified()) {
            faults << QStringLiteral("%1: poppler reads \"%2\", typed \"%3\"")
                          .arg(a.field, seen.join(u' '), a.text);
            continue;
        }
        // Horizontally the glyphs' advance boxes, vertically poppler's font
        // box, which reaches beyond the glyphs.
        if (textBox[i] && !a.rect.adjusted(-0.5, -2, 0.5, 2).contains(*textBox[i]))
            faults << QStringLiteral("%1: \"%2\" is cut: its text runs over %3, the field is %4")
                          .arg(a.field, a.text, Where(*textBox[i]), Where(a.rect));
    }

    std::vector<std::vector<Ink>> inks;
    std::vector<QImage> typedInk; // per renderer: 255 where typed ink is
    for (PdfRenderer r : {PdfRenderer::Poppler, PdfRenderer::Mupdf, PdfRenderer::Ghostscript}) {
        const QString name = RendererName(r);
        // The blank render is renamed before the filled one is drawn, because both write the same
        // file name.
        const QImage empty = RenderPdfPage(r, blank, kDpi, folder);
        QFile::rename(folder + u'/' + name + QStringLiteral(".png"),
                      folder + u'/' + name + QStringLiteral("-blank.png"));
        const QImage page = RenderPdfPage(r, filled, kDpi, folder);
        // Returns only what was found so far; the remaining renderers are not run.
        if (empty.isNull() || page.isNull() || empty.size() != page.size()) {
            faults << name + QStringLiteral(": the pages could not be compared");
            return faults;
        }
        std::vector<Ink> ink(answers.size());
        int stray = 0;
        QPointF strayAt;
        QImage mask(page.size(), QImage::Format_Grayscale8);
        mask.fill(0);
        for (int y = 0; y < page.height(); ++y) {
            const uchar *a = empty.constScanLine(y), *b = page.constScanLine(y);
            for (int x = 0; x < page.width(); ++x) {
                // Only pixels darker in the filled page count as ink; pixels that turned lighter
                // are ignored.
                if (int(a[x]) - int(b[x]) < kInkStep)
                    continue;
                mask.scanLine(y)[x] = 255;
                // The pixel's square in points; for example, pixel (100, 40) becomes a 0.5 pt
                // square at 50, 20.
                const QRectF px(x / kPx, y / kPx, 1 / kPx, 1 / kPx);
                bool inside = false;
                for (size_t i = 0; i < answers.size(); ++i) {
                    // The pixel must lie wholly within the field grown by 0.75 pt; a pixel inside
                    // two grown fields counts for both.
                    if (!answers[i].rect.adjusted(-0.75, -0.75, 0.75, 0.75).contains(px))
                        continue;
                    inside = true;
                    ink[i].pixels++;
                    ink[i].box = ink[i].box.isNull() ? px : ink[i].box.united(px);
                }
                // Counts every pixel outside all fields, but keeps the place of only the first.
                if (!inside && stray++ == 0)
                    strayAt = px.topLeft();
            }
        }
        if (stray)
            faults << QStringLiteral("%1: %2 pixels of typed ink outside every field (first at %3,%4 pt)")
                          .arg(name)
                          .arg(stray)
                          .arg(strayAt.x(), 0, 'f', 1)
                          .arg(strayAt.y(), 0, 'f', 1);

        // Ghostscript's text extraction reads some fonts' glyph numbers
        // rather than their characters (pdf-lib's); what it prints is
        // compared with poppler's drawing below.
        const QString text =
            r == PdfRenderer::Ghostscript ? QString() : PdfPageText(r, filled, folder).simplified();
        for (size_t i = 0; i < answers.size(); ++i) {
            const TypedAnswer &a = answers[i];
            if (ink[i].pixels == 0) {
                faults << QStringLiteral("%1: %2 (\"%3\") shows nothing").arg(name, a.field, a.text);
                continue;
            }
            // Each typed word must appear somewhere in the page's text; this does not check which
            // field it appears in.
            if (r != PdfRenderer::Ghostscript)
                for (const QString &word : a.text.simplified().split(u' '))
                    if (!text.contains(word))
                        faults << QStringLiteral("%1: \"%2\" of %3 is not in the page's text")
                                      .arg(name, word, a.field);
            // The ink reaches as far as the text does: nothing of it is lost
            // at a clip of the renderer's own.
            if (textBox[i] &&
                ink[i].box.right() < textBox[i]->right() - std::max(1.5, 0.25 * textBox[i]->height()))
                faults << QStringLiteral("%1: %2 (\"%3\") ends at %4 pt, its text at %5 pt")
                              .arg(name, a.field, a.text)
                              .arg(ink[i].box.right(), 0, 'f', 1)
                              .arg(textBox[i]->right(), 0, 'f', 1);
        }
        // Both vectors grow in loop order, so index 0 is always poppler's, and the comparison
        // below measures the others against it.
        inks.push_back(std::move(ink));
        typedInk.push_back(mask);
    }
    // Share of `a`'s ink pixels within `rect` with no ink of `b` at or next to them.
    const auto uncovered = [](const QImage &a, const QImage &b, const QRectF &rect) {
        const QRect px = QRectF(rect.x() * kPx, rect.y() * kPx, rect.width() * kPx, rect.height() * kPx)
                             .toAlignedRect()
                             .intersected(a.rect().adjusted(1, 1, -1, -1));
        int ink = 0, alone = 0;
        for (int y = px.top(); y <= px.bottom(); ++y)
            for (int x = px.left(); x <= px.right(); ++x) {
                if (!a.constScanLine(y)[x])
                    continue;
                ++ink;
                bool near = false;
                for (int dy = -1; dy <= 1 && !near; ++dy)
                    for (int dx = -1; dx <= 1 && !near; ++dx)
                        near = b.constScanLine(y + dy)[x + dx] != 0;
                alone += !near;
            }
        // A rectangle with no ink of `a` gives 0, so a field empty in one renderer never counts as
        // apart here.
        return ink ? double(alone) / ink : 0.0;
    };
    // Every renderer draws the same glyphs at the same place.
    for (size_t r = 1; r < inks.size(); ++r)
        for (size_t i = 0; i < answers.size(); ++i) {
            const Ink &p = inks[0][i], &o = inks[r][i];
            // A field with no ink in either renderer was already reported above.
            if (p.pixels == 0 || o.pixels == 0)
                continue;
            // The same glyphs: nearly all ink of either lies on or next to the other's.
            const QRectF field = answers[i].rect.adjusted(-0.75, -0.75, 0.75, 0.75);
            // Measured both ways, so both missing glyphs and extra glyphs raise the share.
            const double apart = std::max(uncovered(typedInk[r], typedInk[0], field),
                                          uncovered(typedInk[0], typedInk[r], field));
            // A fault is reported when the left or right ink edges differ from poppler's by more
            // than 2 pt, or when more than 20 % of either side's ink has no ink of the other at or
            // next to it.
            if (std::abs(o.box.left() - p.box.left()) > 2 || std::abs(o.box.right() - p.box.right()) > 2 ||
                apart > 0.2)
                faults << QStringLiteral(
                              "%1 draws %2 (\"%3\") at %4 (%5 px, %6 % apart), poppler at %7 (%8 px)")
                              .arg(RendererName(PdfRenderer(r)), answers[i].field, answers[i].text,
                                   Where(o.box))
                              .arg(o.pixels)
                              .arg(std::lround(apart * 100))
                              .arg(Where(p.box))
                              .arg(p.pixels);
        }
    return faults;
}

} // namespace kartavel::test
