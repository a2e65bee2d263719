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
        QTextLayout layout(paragraph, qfont);
        layout.setTextOption(option);
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(std::max(1.0, width));
        }
        layout.endLayout();
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            lines.push_back(paragraph.mid(line.textStart(), line.textLength()));
        }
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
