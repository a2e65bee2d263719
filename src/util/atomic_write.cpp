#include "util/atomic_write.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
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
        // 0666 under the umask: the mode any new file of the user gets.
        const int fd = Retry([&] {
            return ::open(Native(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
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
    if (replacing)
        ::fchmod(mFd, old.st_mode & 07777); // a replaced file keeps its mode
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
