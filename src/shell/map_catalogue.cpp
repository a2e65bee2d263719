/*
 * Builds the map library's catalogue: the fixed region categories, the decoding of map file names
 * into region, projection and display name, the search for the maps folder, and the listing of its
 * map files. ReadMapTable takes the folder that FindMapFolder found and passes each file name
 * through ParseMapFileName, which uses FullProjection to build the display name. Names that are
 * not UTF-8 are found by a second pass that uses POSIX directory calls. MapFilePath reaches those
 * files through an open descriptor, which stays open while the caller holds the shared pointer it
 * is handed.
 */
#include "shell/map_catalogue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "util/ansi_text.h"

namespace kartavel {

const std::array<MapCategory, 10> &MapCategories()
{
    // Built once, on the first call; the fourth field holds another entry's text (US and CA give
    // "North America", AR gives "Australasia") and is empty for the rest.
    static const std::array<MapCategory, 10> categories{{
        {QStringLiteral("WL"), QStringLiteral("World"), QStringLiteral("Maps of the World"), {}},
        {QStringLiteral("NA"), QStringLiteral("North America"), QStringLiteral("Maps of North America"), {}},
        {QStringLiteral("US"), QStringLiteral("United States"), QStringLiteral("Maps of the United States"),
         QStringLiteral("North America")},
        {QStringLiteral("CA"), QStringLiteral("Canada"), QStringLiteral("Maps of Canada"),
         QStringLiteral("North America")},
        {QStringLiteral("SA"), QStringLiteral("South America"), QStringLiteral("Maps of South America"), {}},
        {QStringLiteral("EU"), QStringLiteral("Europe"), QStringLiteral("Maps of Europe"), {}},
        {QStringLiteral("AF"), QStringLiteral("Africa"), QStringLiteral("Maps of Africa"), {}},
        {QStringLiteral("AS"), QStringLiteral("Asia"), QStringLiteral("Maps of Asia"), {}},
        {QStringLiteral("AU"), QStringLiteral("Australasia"), QStringLiteral("Maps of Australasia"), {}},
        {QStringLiteral("AR"), QStringLiteral("Australia"), QStringLiteral("Maps of Australia"),
         QStringLiteral("Australasia")},
    }};
    return categories;
}

const MapCategory *CategoryForRegion(const QString &regionCode)
{
    for (const MapCategory &c : MapCategories()) {
        // An exact, case-sensitive match; an unknown code gives nullptr.
        if (c.regionCode == regionCode)
            return &c;
    }
    return nullptr;
}

bool IsCategoryText(const QString &text)
{
    for (const MapCategory &c : MapCategories()) {
        if (c.text == text)
            return true;
    }
    return false;
}

QString FullProjection(const QString &code)
{
    struct Suffix {
        const char16_t *code;
        const char16_t *suffix;
    };
    static const Suffix suffixes[] = {
        {u"ME", u" - Mercator Projection"},        {u"AZ", u" - Azimuthal Projection"},
        {u"CO", u" - Conic Projection"},           {u"RO", u" - Robinson Projection"},
        {u"HA", u" - Hammer Projection"},          {u"VP", u" - Vertical Perspective"},
        {u"ER", u" - Equirectangular Projection"}, {u"ED", u" - Equidistant Projection"},
        {u"EA", u" - Equal-Area Projection"},
    };
    for (const Suffix &s : suffixes) {
        // An unknown code comes back unchanged, so the display name ends in the raw two letters.
        if (code == QStringView(s.code))
            return QString::fromUtf16(s.suffix);
    }
    return code;
}

MapFileName ParseMapFileName(const QString &fileName)
{
    MapFileName parsed;
    // The suffix test is case-sensitive and does not look for the dot.
    if (!fileName.endsWith(QLatin1String("mw0"), Qt::CaseSensitive))
        return parsed;
    parsed.valid = true;
    // Four characters are cut, for ".mw0": "USMECalifornia.mw0" gives region "US", projection
    // "ME", map "California" and the display name "California - Mercator Projection"; qMax stops a
    // negative count on a name shorter than four characters.
    const QString stem = fileName.left(qMax(0, fileName.size() - 4));
    parsed.regionCode = stem.left(2);
    parsed.projectionCode = stem.mid(2, 2);
    parsed.mapName = stem.mid(4);
    parsed.displayName = parsed.mapName + FullProjection(parsed.projectionCode);
    return parsed;
}

QString FindMapFolder(const QString &programFolder)
{
    const QDir dir(programFolder);
    if (!dir.exists())
        return {};
    // The exact name first, so that a folder "maps" wins over "Maps" beside it.
    if (QFileInfo(dir.filePath(QStringLiteral("maps"))).isDir())
        return dir.filePath(QStringLiteral("maps"));
    // Hidden folders take part, and with the list in name order the first case-insensitive match
    // wins.
    const QStringList folders = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QString &name : folders) {
        if (name.compare(QLatin1String("maps"), Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    }
    return {};
}

QVector<MapTableRow> ReadMapTable(const QString &mapFolder)
{
    QVector<MapTableRow> rows;
    if (mapFolder.isEmpty())
        return rows;
    const QDir dir(mapFolder);
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo &fi : files) {
        const MapFileName parsed = ParseMapFileName(fi.fileName());
        if (!parsed.valid)
            continue;
        // The size comes from the directory entry: a library installed
        // read-only must still report how large its maps are.
        rows.push_back({parsed.displayName, fi.fileName(), fi.size(), {}});
    }
    // Qt's listing leaves out names that are not UTF-8; they are listed by
    // their Windows-1252 reading.
    if (DIR *d = ::opendir(QFile::encodeName(mapFolder).constData())) {
        bool added = false;
        while (const dirent *e = ::readdir(d)) {
            const QByteArray raw(e->d_name);
            // A fresh decoder for each entry, so that hasError speaks only of this name.
            QStringDecoder utf8(QStringDecoder::Utf8);
            const QString asUtf8 = utf8.decode(raw); // decodes only when taken
            if (!utf8.hasError())
                continue;
            const QString name = DecodeAnsiText(raw);
            const MapFileName parsed = ParseMapFileName(name);
            struct stat st {};
            const QByteArray full = QFile::encodeName(mapFolder) + '/' + raw;
            // Only regular files are kept, and stat follows a symbolic link to its target.
            if (!parsed.valid || ::stat(full.constData(), &st) != 0 || !S_ISREG(st.st_mode))
                continue;
            rows.push_back({parsed.displayName, name, qint64(st.st_size), raw});
            added = true;
        }
        ::closedir(d);
        // The rows are sorted again only when the second pass added some; the stable,
        // case-insensitive sort merges those rows into the order of the rest.
        if (added)
            std::stable_sort(rows.begin(), rows.end(), [](const MapTableRow &a, const MapTableRow &b) {
                return a.fileName.compare(b.fileName, Qt::CaseInsensitive) < 0;
            });
    }
    return rows;
}

QString MapFilePath(const QString &mapFolder, const MapTableRow &row, std::shared_ptr<void> *keep)
{
    // Rows from Qt's listing carry no raw name and get an ordinary path.
    if (row.rawFileName.isEmpty())
        return QDir(mapFolder).filePath(row.fileName);
    const QByteArray full = QFile::encodeName(mapFolder) + '/' + row.rawFileName;
    const int fd = ::open(full.constData(), O_RDONLY | O_CLOEXEC);
    // If the open fails, the answer is an empty string and keep is not touched.
    if (fd < 0)
        return QString();
    *keep = std::shared_ptr<void>(nullptr, [fd](void *) { ::close(fd); });
    return QStringLiteral("/proc/self/fd/%1").arg(fd);
}

} // namespace kartavel
