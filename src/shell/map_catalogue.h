#pragma once
// The map library as the catalogue sees it: the region categories, the
// projection suffixes, and the table of map files found in the map folder.
// Plain data, no widgets, so the rules run headless.
#include <QString>
#include <QVector>
#include <array>
#include <memory>

namespace kartavel {

struct MapCategory {
    QString regionCode; // first two characters of a map file name
    QString key;
    QString text;      // what the tree shows
    QString parentKey; // empty for a top-level node
};

// The ten categories in the order the tree shows them.
const std::array<MapCategory, 10> &MapCategories();
// The category for a region code (compared exactly), or nullptr.
const MapCategory *CategoryForRegion(const QString &regionCode);
// True when `text` is the text of one of the category nodes.
bool IsCategoryText(const QString &text);

// " - Mercator Projection" for "ME" and so on; any other code gives itself.
QString FullProjection(const QString &code);

// One row of the hidden map table.
struct MapTableRow {
    QString displayName; // column 0
    QString fileName;    // column 1
    qint64 fileSize = 0; // column 2
    // The name's bytes when they are not UTF-8 (a library copied from an
    // older system): fileName is then their Windows-1252 reading, for showing
    // only, and the file is opened by these bytes (OpenMapFile).
    QByteArray rawFileName;
};

// A path that opens the row's file; `keep` holds the file open for as long
// as the path is used (names that are not UTF-8 are reached through it).
QString MapFilePath(const QString &mapFolder, const MapTableRow &row, std::shared_ptr<void> *keep);

// A map file name split into its parts, or nullopt-like `valid == false`
// when the name does not end in the case-sensitive "mw0".
struct MapFileName {
    bool valid = false;
    QString regionCode;
    QString projectionCode;
    QString mapName;
    QString displayName;
};
MapFileName ParseMapFileName(const QString &fileName);

// The map folder beside the program: a folder named "maps" in any letter
// case, so that a library installed as "Maps" or "MAPS" is found just the
// same. Empty when there is none.
QString FindMapFolder(const QString &programFolder);

// Reads the map folder: one row per map file, in name order.
QVector<MapTableRow> ReadMapTable(const QString &mapFolder);

} // namespace kartavel
