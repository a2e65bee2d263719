#pragma once
// Text on the worksheet page: fonts, measurement and the one line breaker.
//
// Page units are twips on the on-screen page (1440 per inch); a font of s
// points is 20·s twips high. Fonts are built with a pixel size in twips and
// without hinting, so the same text measures the same at every scale and a
// line that fits on screen fits on paper.
#include <QFont>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace kartavel {

struct PageFont {
    QString name = QStringLiteral("Arial");
    double size = 6.75; // points on the on-screen page
    bool bold = false;
    bool italic = false;

    bool operator==(const PageFont &) const = default;
};

inline constexpr double kTwipsPerPoint = 20.0;
inline constexpr double kTwipsPerInch = 1440.0;
inline constexpr double kMaxFontTwips = 16000.0;

// The font at `scale` times its page size, in units of twips.
QFont PageQFont(const PageFont &font, double scale = 1.0);

// Height of one line and distance between baselines, in twips.
double LineHeight(const PageFont &font);
double LineSpacing(const PageFont &font);
double Ascent(const PageFont &font);

// Width of a single line of text in twips.
double TextWidth(const QString &line, const PageFont &font);

// Splits a text at its line breaks (CR LF, LF or CR; a run of CRs counts
// once), then breaks every paragraph at word boundaries so that no line is
// wider than `width` twips in `font`; a word wider than the box is split. The
// blanks at a break stay at the end of the line before it. An empty text is
// one empty line.
QStringList BreakLines(const QString &text, const PageFont &font, double width);

// `line` cut with an ellipsis so that it is at most `width` twips wide.
QString ElideText(const QString &line, const PageFont &font, double width);

// Height of `lines` lines of text.
double TextHeight(int lines, const PageFont &font);

// Size of a text drawn on one line per paragraph (no wrapping).
QSizeF UnwrappedTextSize(const QString &text, const PageFont &font);

// The paragraphs of a text, split at its own line breaks.
QStringList Paragraphs(const QString &text);

inline constexpr QChar kCR = QChar(13);
inline constexpr QChar kLF = QChar(10);
inline const QString kCRLF = QStringLiteral("\r\n");

} // namespace kartavel
