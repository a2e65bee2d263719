/*
 * Handles the index of ready-made worksheets: a text file whose first line is a fixed header,
 * followed by one tab-separated line per worksheet. FormatReadyIndex and ParseReadyIndex are the
 * two directions of that format, and ReadReadyIndex reads it from the folder that FindReadyFolder
 * locates under the program folder. ReadySearch turns the entries into a catalogue search, and
 * OpenWorksheetCopy loads a chosen file as a new untitled window.
 */
#include "shell/ready_shelf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "files/worksheet_record.h"
#include "shell/map_window.h"
#include "shell/worksheet_files.h"
#include "util/error.h"
#include "util/error_reporting.h"
#include "util/message_box.h"
#include "worksheet/worksheet.h"
#include "worksheet/worksheet_globals.h"

namespace kartavel {

namespace {
const QByteArray kIndexHeader = QByteArrayLiteral("Kartavel ready 1");
const QString kModule = QStringLiteral("ReadyShelf");
} // namespace

QByteArray FormatReadyIndex(const QVector<ReadyEntry> &entries)
{
    // The header line must come first and match exactly; ParseReadyIndex returns nothing without
    // it.
    QByteArray out = kIndexHeader + "\n# file, subject, title, places ('|' between), tab-separated\n";
    // Tabs and newlines become spaces, so a field can never split a row or shift the columns.
    const auto clean = [](QString s) {
        return s.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    };
    for (const ReadyEntry &e : entries) {
        QStringList places;
        for (const QString &p : e.places)
            places << clean(p).replace(QLatin1Char('|'), QLatin1Char('/'));
        out += QStringList{clean(e.file), clean(e.subject), clean(e.title), places.join(QLatin1Char('|'))}
                   .join(QLatin1Char('\t'))
                   .toUtf8() +
               '\n';
    }
    return out;
}

QVector<ReadyEntry> ParseReadyIndex(const QByteArray &bytes)
{
    QVector<ReadyEntry> entries;
    const QList<QByteArray> lines = bytes.split('\n');
    // A missing or different header gives an empty list, not an error.
    if (lines.isEmpty() || lines.front().trimmed() != kIndexHeader)
        return entries;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString line = QString::fromUtf8(lines[i]).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList f = line.split(QLatin1Char('\t'));
        // A row is kept only if it has exactly 4 fields and its file name is not empty, contains
        // no '/' and does not start with '.'.
        if (f.size() != 4 || f[0].isEmpty() || f[0].contains(QLatin1Char('/')) ||
            f[0].startsWith(QLatin1Char('.')))
            continue;
        // SkipEmptyParts turns an empty places field into an empty list.
        ReadyEntry e{f[0], f[1], f[2], f[3].split(QLatin1Char('|'), Qt::SkipEmptyParts)};
        entries << e;
    }
    return entries;
}

QVector<ReadyEntry> ReadReadyIndex(const QString &folder)
{
    if (folder.isEmpty())
        return {};
    QFile f(QDir(folder).filePath(kReadyIndexName));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // At most 4 MiB is read; any text beyond that is ignored.
    return ParseReadyIndex(f.read(4 * 1024 * 1024));
}

QString FindReadyFolder(const QString &programFolder)
{
    const QDir dir(programFolder);
    if (programFolder.isEmpty() || !dir.exists())
        return {};
    // The exact name is tried first; after that the first subfolder whose name matches regardless
    // of case, in name order, is used.
    if (QFileInfo(dir.filePath(kReadyFolderName)).isDir())
        return dir.filePath(kReadyFolderName);
    for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        if (name.compare(kReadyFolderName, Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    return {};
}

CatalogueSearch ReadySearch(const QVector<ReadyEntry> &entries)
{
    QVector<CatalogueEntry> items;
    items.reserve(entries.size());
    for (const ReadyEntry &e : entries) {
        CatalogueEntry c;
        c.text = e.title;
        // The subject becomes the entry's only region.
        c.regions = QStringList{e.subject};
        // "Nairobi (Kenya)" and "Ohio: Columbus" are two places each.
        for (const QString &p : e.places)
            for (QString part : p.split(QRegularExpression(QStringLiteral("[:()]")), Qt::SkipEmptyParts))
                if (!(part = part.trimmed()).isEmpty())
                    c.shows << part;
        items << c;
    }
    return CatalogueSearch(items);
}

frmMap *OpenWorksheetCopy(const QString &path, const QString &title)
{
    try {
        // The shared record is replaced before the window is built. If reading fails, the user
        // sees the error's description and nullptr is returned.
        TheWorksheetRecord() = ReadWorksheetRecordFile(path);
    } catch (const KartavelError &e) {
        ShowMessageBox(
            QStringLiteral("The worksheet \"%1\" cannot be opened: %2").arg(title, e.error().description),
            box::kOkOnly | box::kExclamation, kAppTitle);
        return nullptr;
    }
    ErrorScope es(kModule, QStringLiteral("OpenWorksheetCopy"));
    // The 1 and the 2 below number the steps reported through the ErrorScope es.
    frmMap *window = OpenRecordAsUntitledWindow(path, title, es, 1);
    if (!window)
        return nullptr;
    // The window is shown only after it has been built; a null window returns before this step.
    es.step(2, [&] { ShowWorksheetWindow(*window); });
    return window;
}

} // namespace kartavel
