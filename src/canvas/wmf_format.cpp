/*
 * Converts metafile text between 8-bit bytes and QString. Bytes below 0x80 and from 0xA0 up map to
 * the same code point, and bytes 0x80..0x9F go through the kHigh table, which both functions
 * search or index.
 */
#include "canvas/wmf_format.h"

namespace kartavel::canvas::wmf {
namespace {
// 0x80..0x9F of the Western code page; 0 where the code page has no character.
constexpr char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
} // namespace

QString DecodeCp1252(const char *bytes, qsizetype size)
{
    QString s;
    s.reserve(size);
    for (qsizetype i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b >= 0x80 && b < 0xA0)
            s.append(QChar(kHigh[b - 0x80] ? kHigh[b - 0x80] : char16_t(0xFFFD)));
        else
            s.append(QChar(char16_t(b)));
    }
    return s;
}

bool EncodeCp1252(const QString &text, QByteArray *out)
{
    out->clear();
    out->reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out->append(char(u));
            continue;
        }
        int found = -1;
        // Search all 32 entries; the index found gives the byte back, so index 2 writes 0x82.
        for (int i = 0; i < 32; ++i) {
            if (kHigh[i] && kHigh[i] == u) {
                found = i;
                break;
            }
        }
        // On failure, out keeps only the bytes written for the characters before the one that has
        // no 8-bit form.
        if (found < 0)
            return false;
        out->append(char(0x80 + found));
    }
    return true;
}

} // namespace kartavel::canvas::wmf
