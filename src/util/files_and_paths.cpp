/*
 * Answers file and folder questions for POSIX paths that may still carry Windows separators;
 * Resolve decides per path whether a backslash is a separator. Most public helpers run their body
 * through Guarded. Guarded turns a KartavelError or a std::exception into the helper's own error
 * box and returns a failure value. FileExists, GetPathPart and DriveFromPath work without it.
 * DefaultUserDataFolder tries AppDataRoot first, then FallbackDataRoot, and appends its own
 * subfolder to the root it gets.
 */
#include "util/files_and_paths.h"

#include <QCoreApplication>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <unistd.h>

#include "util/error.h"
#include "util/message_box.h"

namespace kartavel {
namespace {
bool IsSeparator(QChar c)
{
    return c == u'/' || c == u'\\';
}

// A path as given when something exists there, otherwise with Windows
// separators turned into ours. A literal "\" in a POSIX name keeps working.
QString Resolve(const QString &path)
{
    // For example, "a\b" is kept as given when a file of that literal name exists; otherwise it
    // becomes "a/b".
    if (!path.contains(u'\\') || QFileInfo::exists(path))
        return path;
    return QString(path).replace(u'\\', u'/');
}

void RequireValidName(const QString &path)
{
    // The raised error carries an empty description; Guarded shows it with the error's number.
    if (path.contains(QChar(0)))
        Raise(err::kBadFileName, QString());
}

// Runs a helper body; an error shows the helper's own box and gives the
// failure value.
template <typename T, typename F> T Guarded(const QString &helper, T failure, F &&body)
{
    try {
        return body();
    } catch (const KartavelError &e) {
        // The box shows the error's own number and description; any other exception is reported as
        // an invalid procedure call with its what() text.
        ShowHelperError(helper, e.error().number, e.error().description);
    } catch (const std::exception &e) {
        ShowHelperError(helper, err::kInvalidProcedureCall, QString::fromUtf8(e.what()));
    }
    return failure;
}
} // namespace

bool DirExists(const QString &path)
{
    return Guarded(QStringLiteral("DirExists"), false, [&] {
        // The NUL check runs before the empty test, so a name made only of NUL characters still
        // shows the box.
        RequireValidName(path);
        if (path.isEmpty())
            return false;
        return QFileInfo(Resolve(path)).isDir();
    });
}

bool FileExists(const QString &path)
{
    // The NUL check is done here without RequireValidName, so this helper returns false and shows
    // no box.
    if (path.isEmpty() || path.contains(QChar(0)))
        return false;
    const QFileInfo fi(Resolve(path));
    // isFile() is true for regular files only: devices, FIFOs and sockets
    // (the "system" files) are left out like hidden ones.
    return fi.isFile() && !fi.isHidden();
}

QString GetPathPart(const QString &path)
{
    // The scan runs from the end and stops at the last separator of either kind: "C:\A\b.mw1"
    // gives "C:\A\".
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        if (IsSeparator(path.at(i)))
            return path.left(i + 1);
    }
    return QString();
}

QString DriveFromPath(const QString &path)
{
    // Only an ASCII letter followed by a colon counts as a drive, so "é:x" gives an empty text.
    if (path.size() >= 2 && path.at(1) == u':' && path.at(0).isLetter() && path.at(0).unicode() < 128)
        return path.left(2);
    return QString();
}

QString GetLongFileName(const QString &path)
{
    return Guarded(QStringLiteral("GetLongFileName"), QString(), [&] {
        RequireValidName(path);
        // canonicalFilePath is empty for a path that does not exist, which gives the empty result
        // described.
        if (path.isEmpty() || IsSeparator(path.back()))
            return QString();
        return QFileInfo(Resolve(path)).canonicalFilePath();
    });
}

int FilesToArray(const QString &folder, bool includeHidden, bool includeSystem, QStringList &names)
{
    return Guarded(QStringLiteral("FilesToArray"), 0, [&] {
        RequireValidName(folder);
        QDir::Filters filters = QDir::Files;
        if (includeHidden)
            filters |= QDir::Hidden;
        if (includeSystem)
            filters |= QDir::System;
        const QDir dir(Resolve(folder));
        QStringList found;
        // Sorting is done by the directory listing, by name and ignoring case.
        for (const QFileInfo &fi : dir.entryInfoList(filters, QDir::Name | QDir::IgnoreCase)) {
            // QDir::System also brings folders' broken links and such; folders
            // themselves never belong in the list.
            if (fi.isDir())
                continue;
            found.append(fi.fileName());
        }
        // Returning before the assignment keeps the caller's list untouched when nothing matched.
        if (found.isEmpty())
            return 0;
        // On success the whole list is replaced, not appended to.
        names = found;
        return int(found.size());
    });
}

std::unique_ptr<QFile> GetFileHandle(const QString &path)
{
    return Guarded(QStringLiteral("GetFileHandle"), std::unique_ptr<QFile>(), [&] {
        RequireValidName(path);
        auto file = std::make_unique<QFile>(Resolve(path));
        const QFileInfo fi(file->fileName());
        // A file without any write bit is read-only for everyone, the
        // administrator included, as the read-only attribute is.
        const auto writeBits = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
        // The checks come before open, and ExistingOnly stops open from creating a missing file.
        if (fi.isDir() || (fi.exists() && !(fi.permissions() & writeBits)) ||
            !file->open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
            return std::unique_ptr<QFile>();
        return file;
    });
}

qint32 GetFileSize(const QString &path)
{
    const std::unique_ptr<QFile> file = GetFileHandle(path);
    if (!file)
        return -1;
    // The size is cut to its low 32 bits and then read as signed: a 3 GiB file (3221225472 bytes)
    // gives -1073741824.
    return static_cast<qint32>(static_cast<quint32>(file->size()));
}

QString ProgramFolder()
{
    return ProgramFolderFor(QCoreApplication::applicationDirPath());
}

QString ProgramFolderFor(const QString &dir)
{
    // For example, "/usr/bin" gives "/usr/share/kartavel".
    const QString installed = QDir::cleanPath(dir + QStringLiteral("/../share/kartavel"));
    // A "maps" entry beside the program marks a build folder, and that folder wins over the
    // installed one.
    if (!QFileInfo::exists(dir + QStringLiteral("/maps")) && QFileInfo(installed).isDir())
        return installed;
    return dir;
}

QString AppDataRoot()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // The location is created when it is missing; if it cannot be made, the result is an empty
    // text.
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return QString();
    return folder;
}

QString FallbackDataRoot()
{
    const QString home = QDir::homePath();
    // A home folder equal to the root folder is skipped, so nothing is placed under
    // "/.local/share".
    if (!home.isEmpty() && home != QDir::rootPath()) {
        const QString local = home + QStringLiteral("/.local/share");
        if (QDir().mkpath(local) && QFileInfo(local).isWritable())
            return local;
    }
    // The folder is named by user id, for example "/tmp/kartavel-1000" for id 1000.
    const QString temp = QDir::tempPath() + QStringLiteral("/kartavel-%1").arg(getuid());
    // The result of mkdir is not used because the folder may already exist; the checks below
    // decide.
    QDir().mkdir(temp);
    const QFileInfo fi(temp);
    // The folder is used only when it is a real folder and not a link, is owned by this user and
    // is writable; it is then limited to its owner.
    if (fi.isDir() && !fi.isSymLink() && fi.ownerId() == getuid() && fi.isWritable()) {
        QFile::setPermissions(temp, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return temp;
    }
    return QString();
}

QString DefaultUserDataFolder()
{
    QString root = AppDataRoot();
    if (root.isEmpty())
        root = FallbackDataRoot();
    if (root.isEmpty())
        return QString();
    const QString folder = root + QStringLiteral("/Ambertide/Kartavel");
    if (!QDir().mkpath(folder))
        return QString();
    return folder;
}

} // namespace kartavel
