#pragma once
// The face a fillable PDF's fields write in: Liberation Sans, embedded whole
// as a composite (Type0, Identity-H) font with a ToUnicode map, so that any
// reader or form library can type Latin, Greek and Cyrillic with it and
// every printer draws the same glyphs.
#include <QByteArray>
#include <QString>
#include <vector>

#include "util/error.h"

namespace kartavel {

struct FormFont {
    QString postScriptName; // "LiberationSans"
    QByteArray file;        // the TrueType file as installed
    // Metrics in thousandths of the font size, as PDF font dictionaries give them.
    std::vector<double> advances; // per glyph index
    double ascent = 0, descent = 0, capHeight = 0;
    double bbox[4] = {0, 0, 0, 0};
    // Unicode of each glyph that has one (glyph index, code point), by glyph.
    std::vector<std::pair<quint32, char32_t>> unicodes;
};

// Liberation Sans as installed (fonts-liberation2). An error names what to
// install when it is missing or unreadable.
Error LoadFormFont(FormFont &font);

// The ToUnicode CMap of the font's two-byte codes (glyph indexes).
QByteArray ToUnicodeCMap(const FormFont &font);

// Readers that lay out typed text themselves measure it by this font's
// widths. pdf.js (up to at least 5.6) measures a field's text for its
// automatic size before encoding it, so with a two-byte encoding it sees
// pairs of Latin letters as one code missing from the width table (the
// default width applies) and any other letter as code 0 (.notdef). Both are
// set to what 0.7 em a letter comes to, a little more than the widest
// common words need: its estimate then errs on the small side and a typed
// word is never cut. Neither width is ever used for a real glyph.
inline constexpr double kFormFontDefaultWidth = 1400;
inline constexpr double kFormFontNotdefWidth = 700;

} // namespace kartavel
