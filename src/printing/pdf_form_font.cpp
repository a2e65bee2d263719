#include "printing/pdf_form_font.h"

#include <QFile>
#include <QRawFont>
#include <QtEndian>

#include <qpdf/QPDF.hh>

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

quint16 Be16(const QByteArray &table, int at)
{
    return at + 2 <= table.size() ? qFromBigEndian<quint16>(table.constData() + at) : 0;
}

qint16 BeSigned16(const QByteArray &table, int at)
{
    return qint16(Be16(table, at));
}

// Readers that lay out typed text themselves measure it by this font's
// widths. pdf.js (up to at least 5.6) measures a field's text for its
// automatic size before encoding it, so with a two-byte encoding it sees
// pairs of Latin letters as one code missing from the width table (the
// default width applies) and any other letter as code 0 (.notdef). Both are
// set to what 0.7 em a letter comes to, a little more than the widest
// common words need: its estimate then errs on the small side and a typed
// word is never cut. Neither width is ever used for a real glyph.
constexpr double kDefaultWidth = 1400;
constexpr double kNotdefWidth = 700;

QByteArray ToUnicodeCMap(const FormFont &font)
{
    QByteArray cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    const auto hex4 = [](quint32 v) { return QByteArray::number(v, 16).rightJustified(4, '0').toUpper(); };
    const auto &u = font.unicodes;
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

QPDFObjectHandle Num(double v)
{
    return QPDFObjectHandle::newReal(v, 1, true);
}

} // namespace

Error LoadFormFont(FormFont &font)
{
    QFile file;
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
    const int glyphs = Be16(maxp, 4);
    const double upm = raw.unitsPerEm();
    if (!raw.isValid() || glyphs == 0 || head.size() < 54 || upm <= 0)
        return MissingFont();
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
    font.advances[0] = kNotdefWidth;
    font.ascent = std::round(raw.ascent());
    font.descent = -std::round(raw.descent());
    font.capHeight = std::round(raw.capHeight());
    for (int i = 0; i < 4; ++i)
        font.bbox[i] = std::round(BeSigned16(head, 36 + 2 * i) * 1000 / upm);

    // The Basic Multilingual Plane's characters, each glyph under its first.
    QString chars;
    for (char16_t c = 0x20; c < 0xFFFE; ++c)
        if (c < 0xD800 || c > 0xDFFF)
            chars.append(QChar(c));
    std::vector<quint32> found(size_t(chars.size()));
    int count = int(found.size());
    raw.glyphIndexesForChars(chars.constData(), int(chars.size()), found.data(), &count);
    std::vector<char32_t> unicodeOf(size_t(glyphs), 0);
    for (int i = 0; i < count && i < chars.size(); ++i) {
        const quint32 g = found[size_t(i)];
        if (g > 0 && g < quint32(glyphs) && unicodeOf[g] == 0)
            unicodeOf[g] = chars[i].unicode();
    }
    font.unicodes.clear();
    for (quint32 g = 1; g < quint32(glyphs); ++g)
        if (unicodeOf[g])
            font.unicodes.emplace_back(g, unicodeOf[g]);
    return {};
}

QPDFObjectHandle EmbedFormFont(QPDF &q, const FormFont &font)
{
    const std::string name = "/" + font.postScriptName.toStdString();
    QPDFObjectHandle file = QPDFObjectHandle::newStream(&q, font.file.toStdString());
    file.getDict().replaceKey("/Length1", QPDFObjectHandle::newInteger(font.file.size()));

    QPDFObjectHandle descriptor = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
    descriptor.replaceKey("/Type", QPDFObjectHandle::newName("/FontDescriptor"));
    descriptor.replaceKey("/FontName", QPDFObjectHandle::newName(name));
    descriptor.replaceKey("/Flags", QPDFObjectHandle::newInteger(32)); // non-symbolic
    descriptor.replaceKey("/FontBBox",
                          QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{
                              Num(font.bbox[0]), Num(font.bbox[1]), Num(font.bbox[2]), Num(font.bbox[3])}));
    descriptor.replaceKey("/ItalicAngle", QPDFObjectHandle::newInteger(0));
    descriptor.replaceKey("/Ascent", Num(font.ascent));
    descriptor.replaceKey("/Descent", Num(font.descent));
    descriptor.replaceKey("/CapHeight", Num(font.capHeight));
    descriptor.replaceKey("/StemV", QPDFObjectHandle::newInteger(80));
    descriptor.replaceKey("/FontFile2", file);

    std::vector<QPDFObjectHandle> widths;
    widths.reserve(font.advances.size());
    for (double w : font.advances)
        widths.push_back(Num(w));
    QPDFObjectHandle cid = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
    cid.replaceKey("/Type", QPDFObjectHandle::newName("/Font"));
    cid.replaceKey("/Subtype", QPDFObjectHandle::newName("/CIDFontType2"));
    cid.replaceKey("/BaseFont", QPDFObjectHandle::newName(name));
    cid.replaceKey("/CIDSystemInfo",
                   QPDFObjectHandle::parse("<< /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"));
    cid.replaceKey("/FontDescriptor", descriptor);
    cid.replaceKey("/DW", Num(kDefaultWidth));
    cid.replaceKey("/W", QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{
                             QPDFObjectHandle::newInteger(0), QPDFObjectHandle::newArray(widths)}));
    cid.replaceKey("/CIDToGIDMap", QPDFObjectHandle::newName("/Identity"));

    QPDFObjectHandle type0 = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
    type0.replaceKey("/Type", QPDFObjectHandle::newName("/Font"));
    type0.replaceKey("/Subtype", QPDFObjectHandle::newName("/Type0"));
    type0.replaceKey("/BaseFont", QPDFObjectHandle::newName(name));
    type0.replaceKey("/Encoding", QPDFObjectHandle::newName("/Identity-H"));
    type0.replaceKey("/DescendantFonts", QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{cid}));
    type0.replaceKey("/ToUnicode", QPDFObjectHandle::newStream(&q, ToUnicodeCMap(font).toStdString()));
    return type0;
}

} // namespace kartavel
