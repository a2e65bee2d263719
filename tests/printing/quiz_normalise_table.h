#pragma once
// What a student may type and what the quiz compares, held against the
// program's normaliser and the page's script alike: both must agree.
#include <QString>
#include <utility>
#include <vector>

namespace kartavel::test {

inline std::vector<std::pair<QString, QString>> NormaliseTable()
{
    return {
        {QStringLiteral("Paris"), QStringLiteral("paris")},
        {QStringLiteral("  PARIS  "), QStringLiteral("paris")},
        {QStringLiteral("São   Paulo"), QStringLiteral("sao paulo")},
        {QStringLiteral("Sa\u0303o Paulo"), QStringLiteral("sao paulo")}, // typed decomposed
        {QStringLiteral("The Hague"), QStringLiteral("hague")},
        {QStringLiteral("the  gambia"), QStringLiteral("gambia")},
        {QStringLiteral("Theresienstadt"), QStringLiteral("theresienstadt")}, // "the" only as a word
        {QStringLiteral("The"), QStringLiteral("the")},
        {QStringLiteral("Reykjavík"), QStringLiteral("reykjavik")},
        {QStringLiteral("Zürich\tCity"), QStringLiteral("zurich city")},
        {QStringLiteral("Αθήνα"), QStringLiteral("αθηνα")},
        {QStringLiteral("Москва"), QStringLiteral("москва")},
        {QStringLiteral("ΚΥΠΡΟΣ"), QStringLiteral("κυπροσ")}, // the final sigma as any other
        {QStringLiteral("Κύπρος"), QStringLiteral("κυπροσ")},
        {QStringLiteral("Йошкар-Ола"), QStringLiteral("иошкар-ола")}, // Й decomposes to И + breve
        {QStringLiteral("Washington, D.C."), QStringLiteral("washington, d.c.")},
        {QStringLiteral("Łódź"), QStringLiteral("łodz")}, // Ł has no decomposition
        {QString(), QString()},
    };
}

} // namespace kartavel::test
