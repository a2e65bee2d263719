#pragma once
// File, folder and path tests shared by the whole program (modFilesAndPaths).
//
// Paths are POSIX paths with "/" separators; a "\" is accepted as a separator
// too, because paths stored by the Windows build of the program (recent
// files, picture paths in saved worksheets) use it. There are no drive
// letters here. Hidden files are dot-files; "system" files are entries that
// are neither regular files nor folders (devices, FIFOs, sockets, broken
// links).
//
// The helpers that report unexpected errors do so with their own box
// ("Error: <n>. <description>", titled with the helper's name) and then give
// their failure value; they never go through ReportError. A path containing
// a NUL character is such an error (52, bad file name).
#include <QString>
#include <QStringList>
#include <memory>

class QFile;

namespace kartavel {

// True when a folder exists at the path. A file's path gives false.
// On error: box, false.
bool DirExists(const QString &path);

// True when a regular, non-hidden file exists at the path. Folders, hidden
// and system files give false, and so does an empty path. Never shows a box.
bool FileExists(const QString &path);

// The folder part of the path with its trailing separator ("/a/b.mw1" gives
// "/a/"); empty for a bare file name. Cannot fail.
QString GetPathPart(const QString &path);

// The drive of a path that came from Windows ("C:\A\B.mw1" and "C:B.mw1"
// give "C:"). POSIX paths and network paths have no drive and give an empty
// text: measure free space for the folder of the path instead (CAPIDisks).
QString DriveFromPath(const QString &path);

// The long form of a path: its canonical absolute path, links resolved and
// "." / ".." removed, so that another process (with another working folder)
// finds the same file. A path that does not exist, or that ends in a
// separator, gives an empty text. On error: box, empty.
QString GetLongFileName(const QString &path);

// Stores the names (without folder) of the files in the folder at index 0, 1,
// 2, ... of names and returns their count; folders are never listed, hidden
// and system files only when asked. Names come sorted by name, ignoring case,
// as the Windows file system lists them. When the folder holds no such file
// (or does not exist) names is left as it was and 0 is returned.
// On error: box, 0.
int FilesToArray(const QString &folder, bool includeHidden, bool includeSystem, QStringList &names);

// An existing file opened for reading and writing, or null when it cannot be
// opened so (missing, read-only, a folder). On error: box, null.
std::unique_ptr<QFile> GetFileHandle(const QString &path);

// The low 32 bits of the file's size, or -1 when GetFileHandle gives no
// handle (so a read-only or missing file gives -1).
qint32 GetFileSize(const QString &path);

// The folder holding the program's data (maps, samples, clip art, help):
// beside the program in a build, <prefix>/share/kartavel once installed.
QString ProgramFolder();
// The same for a program in `programDir`.
QString ProgramFolderFor(const QString &programDir);

// The user's application-data root (the generic data location,
// ~/.local/share here), created if missing; empty when there is none.
QString AppDataRoot();
// Where the teacher's files go when there is no such root: ~/.local/share
// when it can be made and written, else a private folder of this user in the
// temporary folder; never a folder at the root of the file system. Empty
// when neither can be had.
QString FallbackDataRoot();
// The per-user data folder (root + "/Ambertide/Kartavel", from the fallback
// root when there is no root), created when missing; empty when there is
// none at all. Whoever was given no data folder uses this one, never the
// current folder.
QString DefaultUserDataFolder();

} // namespace kartavel
