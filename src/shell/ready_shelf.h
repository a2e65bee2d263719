#pragma once
// The shelf of ready worksheets: the complete worksheets made at build time
// (tools/ready) in the "Ready" folder beside the program, each with a
// picture of its students' page, listed in that folder's "index.tsv".
// Opening one gives an untitled copy: the shipped file is never written.
// The shelf's search is the catalogue's own (CatalogueSearch).
#include <QString>
#include <QStringList>
#include <QVector>

#include "shell/catalogue_search.h"

namespace kartavel {

class frmMap;

inline const QString kReadyFolderName = QStringLiteral("Ready");
inline const QString kReadyIndexName = QStringLiteral("index.tsv");

struct ReadyEntry {
    QString file;       // without extension: <file>.mw1, .mw2 and .png in the folder
    QString subject;    // the shelf's group ("Continents: countries")
    QString title;      // the worksheet's title
    QStringList places; // the lines of its list (the answers)
};

// "Kartavel ready 1", then one line per worksheet: file, subject, title and
// the places joined by '|', tab-separated. Lines that are not such a line
// are passed over; a missing file reads as no worksheets.
QByteArray FormatReadyIndex(const QVector<ReadyEntry> &entries);
QVector<ReadyEntry> ParseReadyIndex(const QByteArray &bytes);
QVector<ReadyEntry> ReadReadyIndex(const QString &folder);

// "<programFolder>/Ready" (any letter case), or empty when there is none.
QString FindReadyFolder(const QString &programFolder);

// The search over the shelf: each worksheet's title, its subject and the
// places it asks, matched and ranked by the catalogue's rules.
CatalogueSearch ReadySearch(const QVector<ReadyEntry> &entries);

// Opens the worksheet at `path` as a new, untitled, never saved window
// captioned `title`: Save asks for a name. Answers nullptr (after saying
// why) when it cannot be read.
frmMap *OpenWorksheetCopy(const QString &path, const QString &title);

} // namespace kartavel
