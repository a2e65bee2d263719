/*
 * Chooses the folder a file dialog opens in and the file name it offers. Each kind of file keeps
 * one text value, the last folder used, under a single settings group. That value is read back
 * only while it still names an existing directory; otherwise the choice falls back to the folder
 * beside a worksheet's file, then the worksheets' folder, then documents, then home.
 * RememberDialogFolder writes the folder of a chosen file, so the next start for that kind opens
 * there. SuggestedFileName builds the offered name from the saved path or the caption and replaces
 * characters a file name cannot hold.
 */
#include "settings/dialog_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "settings/settings_store.h"

namespace kartavel {

namespace {
// The group suffix below the settings root; every kind's folder is one value here, named by the
// kind.
const QString kFolders = QStringLiteral("\\Folders");

bool IsFolder(const QString &path)
{
    // An empty path is refused before the file system is asked.
    return !path.isEmpty() && QFileInfo(path).isDir();
}
} // namespace

QString folders::ExportKind(const QString &extension)
{
    // Lower-casing makes "PNG" and "png" share one remembered folder, "Export png".
    return QStringLiteral("Export ") + extension.toLower();
}

QString DocumentsFolder()
{
    // Qt answers the XDG documents folder (or ~/Documents) whether or not it
    // exists; a dialog started in a missing folder offers its name as the
    // file name.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A documents location that is missing, or that is the home folder itself, gives the home
    // folder.
    if (IsFolder(documents) && QDir::cleanPath(documents) != QDir::cleanPath(QDir::homePath()))
        return QDir::cleanPath(documents);
    return QDir::homePath();
}

namespace {
// The remembered folder of `kind` when it still exists, else empty.
QString Remembered(const QString &kind)
{
    QString stored;
    try {
        // A missing or empty stored value gives the empty fallback.
        stored = ReadSettingOr(kFolders, kind, QString(), ToText);
    } catch (const KartavelError &) {
        // ReadSettingOr re-raises conversion errors naming the setting; here such an error only
        // means there is no folder to start in.
        stored.clear(); // a damaged value is no folder
    }
    // A remembered folder that has since been deleted gives empty, so callers fall back.
    return IsFolder(stored) ? QDir::cleanPath(stored) : QString();
}
} // namespace

QString DialogStartFolder(const QString &kind)
{
    const QString remembered = Remembered(kind);
    return remembered.isEmpty() ? DocumentsFolder() : remembered;
}

QString DialogStartFolderBeside(const QString &kind, const QString &besideFile)
{
    // Order of choice: the remembered folder of this kind, then the folder holding besideFile,
    // then the worksheets' start folder, which itself falls back to documents or home.
    if (const QString remembered = Remembered(kind); !remembered.isEmpty())
        return remembered;
    if (!besideFile.isEmpty()) {
        const QString own = QFileInfo(besideFile).absolutePath();
        if (IsFolder(own))
            return QDir::cleanPath(own);
    }
    return DialogStartFolder(folders::kWorksheets);
}

void RememberDialogFolder(const QString &kind, const QString &chosenFile)
{
    // The chosen file's directory: "/maps/world.png" gives "/maps".
    const QString folder = QFileInfo(chosenFile).absolutePath();
    if (IsFolder(folder))
        WriteTextSetting(kFolders, kind, QDir::cleanPath(folder));
}

QString SuggestedFileName(const QString &savedPath, const QString &caption)
{
    QString name;
    if (!savedPath.isEmpty()) {
        // completeBaseName drops only the last suffix: "world.v2.ksw" gives "world.v2".
        name = QFileInfo(savedPath).completeBaseName();
    } else {
        name = caption;
        const qsizetype colon = name.indexOf(QStringLiteral(":  "));
        // Only a caption that starts with the prefix and holds a colon followed by two spaces is
        // cut; colon + 3 skips those three characters: "Map Worksheet 12:  Europe" gives "Europe".
        if (name.startsWith(QStringLiteral("Map Worksheet")) && colon >= 0)
            name = name.mid(colon + 3);
    }
    // Each forbidden character and each control character below 32 becomes "-": "A/B?" gives
    // "A-B-".
    for (QChar &c : name) {
        if (c == u'/' || c == u'\\' || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' ||
            c == u'>' || c == u'|' || c.unicode() < 32)
            c = u'-';
    }
    name = name.trimmed();
    // Leading dots go, then trimming runs again because a removed dot may expose spaces: " . name"
    // gives "name".
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    return name.trimmed();
}

} // namespace kartavel
