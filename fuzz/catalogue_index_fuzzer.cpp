// The catalogue index ("catalogue.tsv" beside the maps) on arbitrary bytes,
// and the catalogue's search over what it gave: every map named ends in
// "mw0" and lists no blank place, and every search answers each map at most
// once, in range, whatever is typed.
//
//     mkdir -p /tmp/catalogue-corpus && cp fuzz/corpus/catalogue/* /tmp/catalogue-corpus/
//     build-fuzz/fuzz/catalogue_index_fuzzer /tmp/catalogue-corpus -max_len=65536
#include <QByteArray>
#include <QSet>
#include <cstddef>
#include <cstdint>

#include "shell/catalogue_search.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QHash<QString, QStringList> index = kartavel::ParseCatalogueIndex(bytes);
    QVector<kartavel::CatalogueEntry> entries;
    QStringList typed{QStringLiteral("a"), QStringLiteral("sao"), QStringLiteral("south america"),
                      QStringLiteral(" \t"), QString()};
    for (auto it = index.cbegin(); it != index.cend(); ++it) {
        if (!it.key().endsWith(QLatin1String("mw0")))
            __builtin_trap();
        for (const QString &place : it.value())
            if (place.trimmed().isEmpty())
                __builtin_trap();
        // The map's name as the tree shows it, and what a teacher might type.
        entries.push_back({it.key().chopped(3), {QStringLiteral("Europe")}, it.value()});
        if (typed.size() < 12 && !it.value().isEmpty())
            typed << it.value().front().left(4) << it.value().back();
    }
    const kartavel::CatalogueSearch search(entries);
    for (const QString &text : typed) {
        const QVector<int> found = search.Search(text);
        QSet<int> seen;
        for (int i : found)
            if (i < 0 || i >= entries.size() || seen.contains(i))
                __builtin_trap();
            else
                seen.insert(i);
    }
    return 0;
}
