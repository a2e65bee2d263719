/*
 * Gives the font families and size lists that the combo boxes offer, and turns stored font names
 * into families to draw with. InstalledFontFamilies reads the font database, drops private
 * families, strips foundry tags, removes duplicates and sorts without regard to case.
 * ResolveFontFamily checks a name against a set built once from that list and falls back to
 * MetricCompatibleFamily. The Fill functions clear a box and add one of the lists. ListFontSize
 * maps each ListFontSizes entry to a point size.
 */
#include "util/fonts.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QSet>
#include <algorithm>

namespace kartavel {

QString PlainFamilyName(const QString &family)
{
    // "Family [Foundry]": the tag is the last bracketed part.
    if (family.endsWith(u']')) {
        const qsizetype open = family.lastIndexOf(QLatin1String(" ["));
        // "C059 [UKWN]" gives open = 4 and so "C059"; open > 0 keeps a name that starts with " ["
        // whole.
        if (open > 0)
            return family.left(open);
    }
    return family;
}

QStringList InstalledFontFamilies()
{
    QStringList families;
    for (const QString &family : QFontDatabase::families()) {
        // Private families (system UI faces) are not offered to users.
        if (!QFontDatabase::isPrivateFamily(family))
            families.append(PlainFamilyName(family));
    }
    // Two foundries' versions of one family reduce to the same plain name, so duplicates appear
    // here.
    families.removeDuplicates();
    std::sort(families.begin(), families.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return families;
}

QString MetricCompatibleFamily(const QString &family)
{
    struct Pair {
        const char *classic;
        const char *stand;
    };
    // The Liberation faces have the widths of these fonts glyph for glyph,
    // so texts wrap and fit as they were laid out.
    static constexpr Pair kPairs[] = {{"Arial", "Liberation Sans"},
                                      {"Times New Roman", "Liberation Serif"},
                                      {"Courier New", "Liberation Mono"}};
    // The name is matched without regard to case, so "arial" gives "Liberation Sans".
    for (const Pair &p : kPairs)
        if (family.compare(QLatin1String(p.classic), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(p.stand);
    return QString();
}

QString ResolveFontFamily(const QString &family)
{
    // Built once: the font database answers slowly, and labels are drawn often.
    static const QSet<QString> installed = [] {
        const QStringList all = InstalledFontFamilies();
        return QSet<QString>(all.begin(), all.end());
    }();
    // This test is exact and case-sensitive, unlike the name match in MetricCompatibleFamily.
    if (installed.contains(family))
        return family;
    const QString stand = MetricCompatibleFamily(family);
    if (!stand.isEmpty() && installed.contains(stand))
        return stand;
    return family;
}

QStringList MapFontSizes()
{
    QStringList sizes;
    // Sizes 1 to 12 and then twelve larger sizes make the 24 entries.
    for (int i = 1; i <= 12; ++i)
        sizes.append(QString::number(i));
    for (const int s : {14, 16, 18, 20, 22, 24, 26, 28, 32, 36, 48, 72})
        sizes.append(QString::number(s));
    return sizes;
}

QStringList ListFontSizes()
{
    return {QStringLiteral("8"),  QStringLiteral("9"),  QStringLiteral("10"), QStringLiteral("12"),
            QStringLiteral("14"), QStringLiteral("16"), QStringLiteral("18"), QStringLiteral("20"),
            QStringLiteral("22"), QStringLiteral("24")};
}

namespace {
void Fill(QComboBox *box, const QStringList &items)
{
    box->clear();
    box->addItems(items);
}
} // namespace

void FillFontList(QComboBox *box)
{
    Fill(box, InstalledFontFamilies());
}
void FillMapFontSizes(QComboBox *box)
{
    Fill(box, MapFontSizes());
}
void FillListFontSizes(QComboBox *box)
{
    Fill(box, ListFontSizes());
}

float ListFontSize(const QString &size)
{
    struct Entry {
        const char *text;
        float points;
    };
    static constexpr Entry kSizes[] = {{"8", 3.75f},   {"9", 4.5f},   {"10", 5.25f}, {"12", 6.0f},
                                       {"14", 6.75f},  {"16", 8.25f}, {"18", 9.0f},  {"20", 9.75f},
                                       {"22", 11.25f}, {"24", 12.0f}};
    for (const Entry &e : kSizes) {
        // Only the exact texts of ListFontSizes match: " 8" or "8.0" gives 0.
        if (size == QLatin1String(e.text))
            return e.points;
    }
    return 0.0f;
}

} // namespace kartavel
