#include "worksheet/page_text.h"

#include <QFontMetricsF>
#include <QHash>
#include <QTextLayout>
#include <cmath>

#include "util/fonts.h"

namespace kartavel {

QFont PageQFont(const PageFont &font, double scale)
{
    QFont f(ResolveFontFamily(font.name));
    // A stored size can be anything; the font stays between one twip and
    // about 800 points so that measuring and drawing stay sane.
    const double twips = font.size * kTwipsPerPoint * scale;
    f.setPixelSize(std::isfinite(twips) ? int(std::lround(std::clamp(twips, 1.0, kMaxFontTwips))) : 1);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    return f;
}

double LineHeight(const PageFont &font)
{
    return QFontMetricsF(PageQFont(font)).height();
}

double LineSpacing(const PageFont &font)
{
    return QFontMetricsF(PageQFont(font)).lineSpacing();
}

double Ascent(const PageFont &font)
{
    return QFontMetricsF(PageQFont(font)).ascent();
}

double TextWidth(const QString &line, const PageFont &font)
{
    const QFont f = PageQFont(font);
    // Layouts measure the same captions in the same fonts again and again
    // (a restored worksheet measures each label as its caption, font and
    // size come back one by one): a width once shaped is kept.
    thread_local QHash<QString, double> widths;
    const QString key = f.key() + QChar(0x1F) + line;
    if (const auto it = widths.constFind(key); it != widths.cend())
        return *it;
    if (widths.size() >= 20000)
        widths.clear();
    const double w = QFontMetricsF(f).horizontalAdvance(line);
    widths.insert(key, w);
    return w;
}

QString ElideText(const QString &line, const PageFont &font, double width)
{
    if (TextWidth(line, font) <= width)
        return line;
    return QFontMetricsF(PageQFont(font)).elidedText(line, Qt::ElideRight, width);
}

double TextHeight(int lines, const PageFont &font)
{
    if (lines <= 0)
        return 0;
    return LineHeight(font) + (lines - 1) * LineSpacing(font);
}

QStringList Paragraphs(const QString &text)
{
    QStringList out;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == kCR || c == kLF) {
            // CR LF, CR CR LF and a lone CR or LF are each one line end.
            while (i + 1 < text.size() && text.at(i + 1) == kCR && c == kCR)
                ++i;
            if (c == kCR && i + 1 < text.size() && text.at(i + 1) == kLF)
                ++i;
            out.push_back(current);
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    out.push_back(current);
    return out;
}

namespace {

void LayOut(QStringView text, const QFont &font, const QTextOption &option, double width, QStringList &lines)
{
    if (text.isEmpty())
        return;
    const QString paragraph = text.toString();
    QTextLayout layout(paragraph, font);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
    }
    layout.endLayout();
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        lines.push_back(paragraph.mid(line.textStart(), line.textLength()));
    }
}

// Qt looks for a word boundary through the rest of a word for every line it
// breaks inside it: a 64,000-character word without a space took seconds.
// Words wider than the line are therefore broken at the width here, one
// pass over their characters, and only the text between them goes to Qt.
void BreakParagraph(const QString &paragraph, const QFont &font, const QTextOption &option, double width,
                    QStringList &lines)
{
    const QFontMetricsF fm(font);
    const double widest = std::max(1.0, fm.maxWidth());
    const qsizetype n = paragraph.size();
    qsizetype start = 0; // the text not yet laid out begins here
    qsizetype i = 0;
    while (i < n) {
        if (paragraph.at(i).isSpace()) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < n && !paragraph.at(end).isSpace())
            ++end;
        const QStringView word = QStringView(paragraph).mid(i, end - i);
        if (double(word.size()) * widest <= width || fm.horizontalAdvance(word.toString()) <= width) {
            i = end;
            continue;
        }
        LayOut(QStringView(paragraph).mid(start, i - start), font, option, width, lines);
        qsizetype from = i;
        double used = 0;
        for (qsizetype at = i; at < end;) {
            const qsizetype len = at + 1 < end && paragraph.at(at).isHighSurrogate() ? 2 : 1;
            const double advance = len == 1 ? fm.horizontalAdvance(paragraph.at(at))
                                            : fm.horizontalAdvance(paragraph.mid(at, len));
            if (at > from && used + advance > width) {
                lines.push_back(paragraph.mid(from, at - from));
                from = at;
                used = 0;
            }
            used += advance;
            at += len;
        }
        // The word's last piece shares its line with what follows.
        start = from;
        i = end;
    }
    LayOut(QStringView(paragraph).mid(start), font, option, width, lines);
}

} // namespace

QStringList BreakLines(const QString &text, const PageFont &font, double width)
{
    const QFont qfont = PageQFont(font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);

    QStringList lines;
    for (const QString &paragraph : Paragraphs(text)) {
        if (paragraph.isEmpty()) {
            lines.push_back(QString());
            continue;
        }
        BreakParagraph(paragraph, qfont, option, std::max(1.0, width), lines);
    }
    return lines;
}

QSizeF UnwrappedTextSize(const QString &text, const PageFont &font)
{
    const QStringList lines = Paragraphs(text);
    double w = 0;
    for (const QString &l : lines)
        w = std::max(w, TextWidth(l, font));
    return {w, TextHeight(int(lines.size()), font)};
}

} // namespace kartavel
