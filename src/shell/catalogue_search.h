#pragma once
// The catalogue's search: which maps a typed text finds, best first. Plain
// data, no widgets, so the ranking runs headless and in the benchmarks.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

namespace kartavel {

// One map as the search sees it.
struct CatalogueEntry {
    QString text;        // the tree node's text ("France - Conic Projection")
    QStringList regions; // the texts of its category and the category's parent
    QStringList shows;   // the countries and states the map shows
};

class CatalogueSearch {
public:
    CatalogueSearch() = default;
    explicit CatalogueSearch(QVector<CatalogueEntry> entries);

    const QVector<CatalogueEntry> &entries() const { return mEntries; }

    // Indexes of the entries every typed word matches, accents and case ignored,
    // best first: names that begin with the text, then names with each word
    // beginning a word of theirs, then maps whose region or places have those
    // word starts (maps of fewer places first, the map more about the place),
    // then matches inside words (only for a single typed word: of several, each
    // must begin a word). The catalogue's order breaks ties. Blank text finds
    // nothing.
    QVector<int> Search(const QString &typed) const;

private:
    struct Folded {
        QString name;
        QVector<qsizetype> nameStarts;
        QString other; // regions and places, one a line
        QVector<qsizetype> otherStarts;
        int places = 0;
    };
    QVector<CatalogueEntry> mEntries;
    QVector<Folded> mFolded;
};

// The index the map compiler writes beside the maps ("catalogue.tsv"): for each
// map file, the countries and states it shows. A missing or damaged index gives
// what could be read (the search then matches names and regions only); lines
// that are not an index line are passed over.
QHash<QString, QStringList> ReadCatalogueIndex(const QString &path);
QHash<QString, QStringList> ParseCatalogueIndex(const QByteArray &bytes);

} // namespace kartavel
