#include "util/atomic_write.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kartavel {
namespace {

WriteFaultInjector &Injector()
{
    static WriteFaultInjector injector;
    return injector;
}

int Injected(WriteStage stage, const QString &target)
{
    return Injector() ? Injector()(stage, target) : 0;
}

QByteArray Native(const QString &path)
{
    return QFile::encodeName(path);
}

QString Shown(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

Error Refusal(qint32 number, const QString &text)
{
    return Error{number, text, true};
}

// Retries a system call that a signal interrupted.
template <typename F> auto Retry(F &&f)
{
    for (;;) {
        const auto r = f();
        if (r >= 0 || errno != EINTR)
            return r;
    }
}

// The process's umask, without changing it (the kernel shows it); read the
// old way where it does not.
mode_t CurrentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(mask);
            }
        }
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// A system call's failure (its errno, 0 on success), or the one a test
// injects at `stage` instead of making the call.
template <typename Call> int Checked(WriteStage stage, const QString &target, Call &&call)
{
    if (const int code = Injected(stage, target))
        return code;
    return call() == 0 ? 0 : errno;
}

QString KeptName(const QString &target)
{
    return QFileInfo(target).absolutePath() +
           QStringLiteral("/.kartavel-%1.old")
               .arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0'));
}

} // namespace

QString ResolveWriteTarget(const QString &path)
{
    QString current = QFileInfo(path).absoluteFilePath();
    for (int depth = 0; depth < 40; ++depth) {
        const QFileInfo fi(current);
        if (!fi.isSymLink())
            break;
        QString next = fi.symLinkTarget();
        if (next.isEmpty())
            break;
        current = QDir::cleanPath(next);
    }
    return current;
}

Error CheckWriteTarget(const QString &path, const QStringList &inputs)
{
    if (path.contains(QChar(0)))
        return Refusal(err::kBadFileName, QStringLiteral("Kartavel cannot save to this name: it holds a "
                                                         "character no file name may hold."));
    if (path.isEmpty() || path.endsWith(u'/') || QFileInfo(path).fileName().isEmpty())
        return Refusal(err::kBadFileName, QStringLiteral("Kartavel cannot save: no file name was given."));
    const QString target = ResolveWriteTarget(path);
    const QByteArray name = Native(QFileInfo(target).fileName());
    if (name.size() > NAME_MAX)
        return FileProblem(FileAction::Save, ENAMETOOLONG, path);
    struct stat folder {};
    if (::stat(Native(QFileInfo(target).absolutePath()).constData(), &folder) != 0)
        return FileProblem(FileAction::Save, errno == ENOTDIR ? ENOENT : errno, target);
    if (!S_ISDIR(folder.st_mode))
        return FileProblem(FileAction::Save, ENOENT, target);
    struct stat st {};
    if (::stat(Native(target).constData(), &st) != 0) {
        if (errno == ENOENT)
            return {};
        return FileProblem(FileAction::Save, errno, target);
    }
    if (S_ISDIR(st.st_mode))
        return FileProblem(FileAction::Save, EISDIR, target);
    if (!S_ISREG(st.st_mode))
        return Refusal(err::kPathFileAccess,
                       QStringLiteral("Kartavel cannot save %1: it is not an ordinary file (it is a device, "
                                      "a pipe or a socket), so Kartavel does not write over it.")
                           .arg(Shown(target)));
    for (const QString &input : inputs) {
        struct stat in {};
        if (!input.isEmpty() && ::stat(Native(input).constData(), &in) == 0 && in.st_dev == st.st_dev &&
            in.st_ino == st.st_ino)
            return Refusal(err::kPathFileAccess,
                           QStringLiteral("Kartavel cannot save %1: that is the worksheet file it is made "
                                          "from. Please choose another name.")
                               .arg(Shown(path)));
    }
    // No write bit at all is write-protected, also for the administrator.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return Refusal(
            err::kPermissionDenied,
            QStringLiteral("Kartavel cannot save %1: the file is write-protected.").arg(Shown(target)));
    if (::access(Native(target).constData(), W_OK) != 0)
        return Refusal(
            err::kPermissionDenied,
            QStringLiteral("Kartavel cannot save %1: you do not have permission to change this file.")
                .arg(Shown(target)));
    return {};
}

AtomicFile::AtomicFile(QString path, QStringList inputs) : mPath(std::move(path)), mInputs(std::move(inputs))
{
}

AtomicFile::~AtomicFile()
{
    if (mFd >= 0)
        ::close(mFd);
    if (!mReplaced && !mTempPath.isEmpty())
        ::unlink(Native(mTempPath).constData());
}

Error AtomicFile::fail(int code)
{
    if (mFd >= 0) {
        ::close(mFd);
        mFd = -1;
    }
    if (!mTempPath.isEmpty()) {
        ::unlink(Native(mTempPath).constData());
        mTempPath.clear();
    }
    mFinished = false;
    return FileProblem(FileAction::Save, code, mTarget.isEmpty() ? mPath : mTarget);
}

Error AtomicFile::open()
{
    if (const Error e = CheckWriteTarget(mPath, mInputs); e.number)
        return e;
    mTarget = ResolveWriteTarget(mPath);
    const QString folder = QFileInfo(mTarget).absolutePath();
    struct stat old {};
    const bool replacing = ::stat(Native(mTarget).constData(), &old) == 0;
    if (const int code = Injected(WriteStage::Create, mTarget))
        return fail(code);
    // A short name of its own, so that a target name near the longest the
    // disk allows still has room for its temporary file.
    for (int attempt = 0; attempt < 100 && mFd < 0; ++attempt) {
        const QString candidate =
            folder + QStringLiteral("/.kartavel-%1.tmp")
                         .arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0'));
        // Private until it has its final mode below.
        const int fd = Retry([&] {
            return ::open(Native(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        });
        if (fd >= 0) {
            mFd = fd;
            mTempPath = candidate;
        } else if (errno != EEXIST) {
            return fail(errno);
        }
    }
    if (mFd < 0)
        return fail(EEXIST);
    // A replaced file keeps its group where the user may give it (a member
    // of it; otherwise the file becomes the user's, as any new file would),
    // then its mode; a new file gets the mode any new file of the user gets.
    if (replacing) {
        struct stat now {};
        if (::fstat(mFd, &now) != 0)
            return fail(errno);
        if (now.st_gid != old.st_gid) {
            const int code = Checked(WriteStage::Permissions, mTarget,
                                     [&] { return ::fchown(mFd, uid_t(-1), old.st_gid); });
            if (code && code != EPERM && code != ENOSYS)
                return fail(code);
        }
    }
    // A disk that keeps no modes of its own (FAT, exFAT, some shares) refuses
    // the change with EPERM, EOPNOTSUPP or (through FUSE) ENOSYS: its files
    // get the mount's mode.
    const mode_t mode = replacing ? mode_t(old.st_mode & 07777) : mode_t(0666 & ~CurrentUmask());
    if (const int code = Checked(WriteStage::Permissions, mTarget, [&] { return ::fchmod(mFd, mode); });
        code && code != EPERM && code != EOPNOTSUPP && code != ENOSYS)
        return fail(code);
    return {};
}

Error AtomicFile::write(QByteArrayView bytes)
{
    if (mFd < 0)
        return fail(EBADF);
    const char *p = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        if (const int code = Injected(WriteStage::Write, mTarget))
            return fail(code);
        const ssize_t n = Retry([&] { return ::write(mFd, p, size_t(std::min<qsizetype>(left, 1 << 20))); });
        if (n < 0)
            return fail(errno);
        if (n == 0)
            return fail(EIO);
        p += n;
        left -= n;
        mWritten += n;
    }
    return {};
}

Error AtomicFile::finish(const std::function<Error(const QString &)> &verify)
{
    if (mFd < 0)
        return fail(EBADF);
    int code = Injected(WriteStage::Sync, mTarget);
    if (!code && ::fsync(mFd) != 0 && errno != EINVAL)
        code = errno;
    if (code)
        return fail(code);
    if (!verify) {
        struct stat st {};
        if (::fstat(mFd, &st) != 0)
            return fail(errno);
        if (st.st_size != mWritten)
            return fail(EIO);
    }
    code = Injected(WriteStage::Close, mTarget);
    const int fd = mFd;
    mFd = -1;
    if (::close(fd) != 0 && !code)
        code = errno;
    if (code)
        return fail(code);
    if (verify) {
        const Error e = verify(mTempPath);
        if (e.number) {
            fail(EIO);
            return e;
        }
    }
    mFinished = true;
    return {};
}

Error AtomicFile::replace()
{
    if (!mFinished)
        return fail(EBADF);
    int code = Injected(WriteStage::Rename, mTarget);
    if (!code && ::rename(Native(mTempPath).constData(), Native(mTarget).constData()) != 0)
        code = errno;
    if (code)
        return fail(code);
    mReplaced = true;
    // The rename itself on the disk too (best effort: not every file system can).
    const int dir =
        ::open(Native(QFileInfo(mTarget).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

Error ReplaceBoth(AtomicFile &first, AtomicFile &second)
{
    if (!first.mFinished)
        return first.fail(EBADF);
    if (!second.mFinished)
        return second.fail(EBADF);
    const QString target = first.mTarget;
    const QByteArray targetName = Native(target);
    struct stat st {};
    const bool hadOld = ::stat(targetName.constData(), &st) == 0;
    // The old first file under a second name: a hard link keeps the target
    // in place throughout; a disk without links (FAT, exFAT) moves it aside.
    QString kept;
    bool movedAside = false;
    if (hadOld) {
        kept = KeptName(target);
        const QByteArray keptName = Native(kept);
        if (Checked(WriteStage::Link, target,
                    [&] { return ::link(targetName.constData(), keptName.constData()); }) != 0) {
            if (const int code = Checked(WriteStage::Aside, target, [&] {
                    return ::rename(targetName.constData(), keptName.constData());
                }))
                return first.fail(code); // nothing has changed
            movedAside = true;
        }
    }
    const auto dropKept = [&] {
        // Only a leftover hidden file if this fails: the pair is complete.
        if (!kept.isEmpty())
            ::unlink(Native(kept).constData());
    };
    const auto notPutBack = [&](const Error &cause) {
        return Error{cause.number,
                     QStringLiteral("%1\r\n\r\nThe earlier file %2 could not be put back: it is kept as %3. "
                                    "Please do not open this worksheet before you have saved it again.")
                         .arg(cause.description, Shown(target), Shown(kept)),
                     true};
    };
    if (const Error e = first.replace(); e.number) {
        if (!movedAside) {
            dropKept();
            return e;
        }
        if (Checked(WriteStage::PutBack, target,
                    [&] { return ::rename(Native(kept).constData(), targetName.constData()); }))
            return notPutBack(e);
        return e;
    }
    if (const Error e = second.replace(); e.number) {
        // The first target is new: its old file comes back over it (or the
        // new one goes when there was none), so the old pair stands again.
        if (hadOld) {
            if (Checked(WriteStage::PutBack, target,
                        [&] { return ::rename(Native(kept).constData(), targetName.constData()); }))
                return notPutBack(e);
        } else if (const int code = Checked(WriteStage::Remove, target,
                                            [&] { return ::unlink(targetName.constData()); })) {
            return Error{e.number,
                         QStringLiteral("%1\r\n\r\nThe new file %2 could not be removed again (%3), so it "
                                        "does not belong to the file beside it.")
                             .arg(e.description, Shown(target), QString::fromLocal8Bit(std::strerror(code))),
                         true};
        }
        return e;
    }
    dropKept();
    return {};
}

Error WriteFileAtomically(const QString &path, QByteArrayView bytes, const QStringList &inputs)
{
    AtomicFile file(path, inputs);
    if (Error e = file.open(); e.number)
        return e;
    if (Error e = file.write(bytes); e.number)
        return e;
    return file.commit();
}

WriteFaultInjector SetWriteFaultInjector(WriteFaultInjector injector)
{
    WriteFaultInjector old = std::move(Injector());
    Injector() = std::move(injector);
    return old;
}

} // namespace kartavel
