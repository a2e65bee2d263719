#pragma once
// The face a fillable PDF's fields write in: Liberation Sans, embedded whole
// as a composite (Type0, Identity-H) font with a ToUnicode map, so that any
// reader or form library can type Latin, Greek and Cyrillic with it and
// every printer draws the same glyphs.
#include <QByteArray>
#include <QString>
#include <vector>

#include "util/error.h"

// qpdf's headers without the old PointerHolder shims (std::shared_ptr throughout).
#ifndef POINTERHOLDER_TRANSITION
#define POINTERHOLDER_TRANSITION 4
#endif
#include <qpdf/QPDFObjectHandle.hh>

class QPDF;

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

// The font as an indirect object of `q`, ready to be named in resources.
QPDFObjectHandle EmbedFormFont(QPDF &q, const FormFont &font);

} // namespace kartavel
