/*
 * Finds the first installed copy of Liberation Sans from a fixed list of paths and reads from it
 * what a PDF font dictionary needs: advances, ascent, descent, cap height and bounding box, all in
 * thousandths of the font size. It also builds a map from glyph index to Unicode code point.
 * LoadFormFont fills a FormFont, and ToUnicodeCMap turns that FormFont's map into CMap text. That
 * text lets readers turn the two-byte glyph codes back into characters, so LoadFormFont has to
 * succeed first.
 */
#include "printing/pdf_form_font.h"

#include <QFile>
#include <QRawFont>
#include <QtEndian>

#include <algorithm>

namespace kartavel {

namespace {

// Where distributions install the regular face of Liberation Sans.
const char *const kFontFiles[] = {
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
    "/usr/share/fonts/liberation-sans/LiberationSans-Regular.ttf",
    "/usr/share/fonts/liberation/LiberationSans-Regular.ttf",
    "/usr/share/fonts/TTF/LiberationSans-Regular.ttf",
};

Error MissingFont()
{
    return Error{
        err::kFileNotFound,
        QStringLiteral("The fillable PDF writes its fields in Liberation Sans, which is not installed "
                       "(the package fonts-liberation2 brings it)."),
        true};
}

// Reads a big-endian 16-bit value at byte offset `at`. A read past the end of the table gives 0
// instead of leaving the buffer, and LoadFormFont treats 0 glyphs as an unusable font.
quint16 Be16(const QByteArray &table, int at)
{
    return at + 2 <= table.size() ? qFromBigEndian<quint16>(table.constData() + at) : 0;
}

qint16 BeSigned16(const QByteArray &table, int at)
{
    return qint16(Be16(table, at));
}

} // namespace

Error LoadFormFont(FormFont &font)
{
    QFile file;
    // Paths are tried in order and the first one that opens is used; if none opens, the file stays
    // closed.
    for (const char *path : kFontFiles) {
        file.setFileName(QString::fromLatin1(path));
        if (file.open(QIODevice::ReadOnly))
            break;
    }
    if (!file.isOpen())
        return MissingFont();
    font.file = file.readAll();
    // A size of 1000 pixels gives every metric in thousandths of the size.
    const QRawFont raw(font.file, 1000);
    const QByteArray maxp = raw.fontTable("maxp"), head = raw.fontTable("head");
    // The glyph count is at offset 4 of maxp. head must be at least 54 bytes long, which also
    // covers the bounding-box reads at offsets 36 to 43.
    const int glyphs = Be16(maxp, 4);
    const double upm = raw.unitsPerEm();
    if (!raw.isValid() || glyphs == 0 || head.size() < 54 || upm <= 0)
        return MissingFont();
    // Spaces are dropped from the family name; e.g. "Liberation Sans" becomes "LiberationSans".
    font.postScriptName = raw.familyName().remove(u' ');

    std::vector<quint32> indexes(static_cast<size_t>(glyphs));
    for (int g = 0; g < glyphs; ++g)
        indexes[size_t(g)] = quint32(g);
    std::vector<QPointF> advances(static_cast<size_t>(glyphs));
    raw.advancesForGlyphIndexes(indexes.data(), advances.data(), glyphs,
                                QRawFont::SeparateAdvances | QRawFont::UseDesignMetrics);
    font.advances.resize(size_t(glyphs));
    for (int g = 0; g < glyphs; ++g)
        font.advances[size_t(g)] = std::round(advances[size_t(g)].x());
    // Glyph 0 gets the fixed width from the header whatever the font itself gives it.
    font.advances[0] = kFormFontNotdefWidth;
    font.ascent = std::round(raw.ascent());
    // QRawFont gives descent as a positive distance below the baseline; PDF wants it negative.
    font.descent = -std::round(raw.descent());
    font.capHeight = std::round(raw.capHeight());
    for (int i = 0; i < 4; ++i)
        font.bbox[i] = std::round(BeSigned16(head, 36 + 2 * i) * 1000 / upm);

    // The Basic Multilingual Plane's characters, each glyph under its first.
    QString chars;
    // Lone surrogate code units are not characters, so they are skipped; the range stops below
    // 0xFFFE.
    for (char16_t c = 0x20; c < 0xFFFE; ++c)
        if (c < 0xD800 || c > 0xDFFF)
            chars.append(QChar(c));
    std::vector<quint32> found(size_t(chars.size()));
    int count = int(found.size());
    raw.glyphIndexesForChars(chars.constData(), int(chars.size()), found.data(), &count);
    std::vector<char32_t> unicodeOf(size_t(glyphs), 0);
    // Bounded by both the count reported back and the string's length, so neither array is
    // overrun.
    for (int i = 0; i < count && i < chars.size(); ++i) {
        const quint32 g = found[size_t(i)];
        // Glyph 0 means no glyph was found. A glyph shared by several characters keeps the lowest
        // code point, since characters are scanned upward.
        if (g > 0 && g < quint32(glyphs) && unicodeOf[g] == 0)
            unicodeOf[g] = chars[i].unicode();
    }
    font.unicodes.clear();
    // Glyph 0 is left out, and the list comes out ordered by glyph index.
    for (quint32 g = 1; g < quint32(glyphs); ++g)
        if (unicodeOf[g])
            font.unicodes.emplace_back(g, unicodeOf[g]);
    return {};
}

QByteArray ToUnicodeCMap(const FormFont &font)
{
    QByteArray cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    const auto hex4 = [](quint32 v) { return QByteArray::number(v, 16).rightJustified(4, '0').toUpper(); };
    const auto &u = font.unicodes;
    // Entries go out in blocks of at most 100 per beginbfchar; e.g. 250 entries make blocks of
    // 100, 100 and 50.
    for (size_t i = 0; i < u.size(); i += 100) {
        const size_t n = std::min<size_t>(100, u.size() - i);
        cmap += QByteArray::number(qulonglong(n)) + " beginbfchar\n";
        for (size_t k = i; k < i + n; ++k)
            cmap += '<' + hex4(u[k].first) + "> <" + hex4(u[k].second) + ">\n";
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return cmap;
}

} // namespace kartavel
