#pragma once
// Every file the program writes for the teacher (the worksheet pair, PDF
// files, exported pictures, lists, a print job sent to a file) goes through
// here: written in full to a temporary file in the target's own folder,
// checked (every byte written, flushed, synced to the disk, the size the
// content has), then renamed over the target. A failure leaves the target
// with its old content and removes the temporary file.
//
// Rules, the same for every writer:
// - A symbolic link is followed: the file it names gets the new content and
//   the link stays a link (as the teacher made it).
// - The target must be a regular file or missing: a folder, device, pipe or
//   socket is refused, and so is a write-protected file (no write bit, or
//   not writable for this user).
// - An output may not be one of the files it is made from (`inputs`, compared
//   as files, so also through links and other names).
// - The temporary file is made readable for its owner only (0600) and gets
//   its final mode before anything is written: a new file the mode any new
//   file gets under the user's umask, a replaced file its old mode and,
//   where the user may give it (a member of that group), its old group, so
//   that a shared class folder stays writable for colleagues. Every call
//   that sets them is checked.
// - Replacing is a rename: a file with several hard links gets a new file
//   under this name, and its other names keep the old content (as with any
//   program that saves safely).
// Failures are Errors marked forUser: a number that follows the cause and a
// plain sentence naming the file or folder (FileProblem).
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <functional>

#include "util/error.h"

namespace kartavel {

// The file a write to `path` replaces: links followed to the end (at most 40).
QString ResolveWriteTarget(const QString &path);

// What is wrong with writing to `path` before anything is made (the rules
// above); number 0 when nothing is.
Error CheckWriteTarget(const QString &path, const QStringList &inputs = {});

// One file being written. Open, write (or let another writer fill
// temporaryPath()), finish, replace; the destructor removes the temporary
// file unless it replaced the target.
class AtomicFile {
public:
    explicit AtomicFile(QString path, QStringList inputs = {});
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // Checks the target and makes the temporary file beside it.
    Error open();
    const QString &temporaryPath() const { return mTempPath; }
    // Appends to the temporary file.
    Error write(QByteArrayView bytes);
    // Everything on the disk: synced and closed, and the file as long as
    // what was written through write() (when `verify` is given it checks
    // the content another writer put there instead).
    Error finish(const std::function<Error(const QString &temporaryPath)> &verify = {});
    // Renames the finished file over the target.
    Error replace();
    // finish() then replace().
    Error commit()
    {
        Error e = finish();
        return e.number ? e : replace();
    }

private:
    friend Error ReplaceBoth(AtomicFile &first, AtomicFile &second);
    Error fail(int code);

    QString mPath;
    QString mTarget;
    QStringList mInputs;
    QString mTempPath;
    int mFd = -1;
    qint64 mWritten = 0;
    bool mFinished = false;
    bool mReplaced = false;
};

// Replaces the targets of two finished files as one pair (a worksheet's map
// picture, then its settings file): never half old, half new. The first
// target's old file is kept aside (a second name, or moved aside where the
// disk has no hard links, as on FAT and exFAT) until the second is in
// place; when the second cannot be replaced, the first's old file comes
// back (or its new one goes, when there was none). Every step is checked;
// when the earlier pair cannot be put back the error says so plainly and
// names where the old file is.
Error ReplaceBoth(AtomicFile &first, AtomicFile &second);

// The whole content at once.
Error WriteFileAtomically(const QString &path, QByteArrayView bytes, const QStringList &inputs = {});

// Tests make the system fail at one stage of a write: the function answers
// the errno to fail with at that stage, or 0. An empty function turns it off.
// Link, Aside, PutBack and Remove are the steps of ReplaceBoth (keeping the
// old file by a second name, moving it aside, putting it back, removing a
// new file); Permissions is setting the temporary file's group and mode.
enum class WriteStage { Create, Write, Sync, Close, Rename, Link, Aside, PutBack, Remove, Permissions };
using WriteFaultInjector = std::function<int(WriteStage stage, const QString &target)>;
WriteFaultInjector SetWriteFaultInjector(WriteFaultInjector injector);

} // namespace kartavel
