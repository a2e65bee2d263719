/*
 * Gathers the helpers that the test suite shares. They cover the test root path, the source and
 * build folders fixed at build time, and memory figures from /proc. They also cover reading and
 * writing files with assertions, and several scoped helpers that undo their change in their
 * destructors. TmpfsMount and VfatMount try to mount a scratch filesystem; when they cannot, they
 * leave mMounted false and record why in mReason, so a test can skip. AsOtherUser switches the
 * process's filesystem ids, and Umask replaces the file-creation mask.
 */
#include "test_support.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <algorithm>
#include <QProcess>
#include <QStandardPaths>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kartavel::test {
namespace {
// Set once by main before any test runs; read through TestRoot().
QString gRoot;
}

QString TestRoot()
{
    return gRoot;
}
void SetTestRoot(const QString &root)
{
    gRoot = root;
}
QString SourceDir()
{
    return QStringLiteral(KARTAVEL_SOURCE_DIR);
}
QString BinaryDir()
{
    return QStringLiteral(KARTAVEL_BINARY_DIR);
}

void ResetPeakMemory()
{
    // Writing "5" asks the kernel to reset the peak resident size that PeakMemoryKb reads. Nothing
    // happens when the file cannot be opened.
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

namespace {
// A "Vm...:" figure of /proc/self/status in kB, or -1.
qint64 StatusKb(const QByteArray &key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}
} // namespace

qint64 PeakMemoryKb()
{
    return StatusKb("VmHWM:");
}

qint64 ResidentMemoryKb()
{
    return StatusKb("VmRSS:");
}

QByteArray ReadFileBytes(const QString &path)
{
    QFile f(path);
    // A failed read gives this marker text instead of empty bytes, so the failure shows in a
    // comparison's output.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void WriteFileBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A failed open returns before the write; a short write is reported with the path.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size()) << path.toStdString();
}

unsigned FileMode(const QString &path)
{
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    // Keeps the permission bits together with setuid, setgid and sticky; a failed stat leaves st
    // zeroed, giving 0.
    return st.st_mode & 07777;
}

TmpfsMount::TmpfsMount(const QString &options)
{
    // A fresh UUID gives each mount its own folder.
    mPath =
        QDir::tempPath() + QStringLiteral("/kartavel-tmpfs-") + QUuid::createUuid().toString(QUuid::Id128);
    if (!QDir().mkpath(mPath)) {
        mReason = QStringLiteral("no folder to mount on");
        return;
    }
    const QByteArray where = QFile::encodeName(mPath);
    unsigned long flags = 0;
    QStringList rest;
    // "ro" becomes MS_RDONLY, and the other options go to tmpfs as data; "ro,size=64k" gives flags
    // MS_RDONLY and data "size=64k".
    for (const QString &o : options.split(u',', Qt::SkipEmptyParts)) {
        if (o == QLatin1String("ro"))
            flags |= MS_RDONLY;
        else
            rest << o;
    }
    // nosuid and nodev are always added to whatever the caller asked for.
    if (::mount("kartavel-test", where.constData(), "tmpfs", flags | MS_NOSUID | MS_NODEV,
                rest.join(u',').toUtf8().constData()) != 0) {
        mReason = QStringLiteral("mounting a tmpfs is not allowed here (%1)")
                      .arg(QString::fromLocal8Bit(std::strerror(errno)));
        QDir().rmdir(mPath);
        return;
    }
    mMounted = true;
    // Everyone may look into it, as into any folder of a disk.
    ::chmod(where.constData(), 0777);
}

TmpfsMount::~TmpfsMount()
{
    // MNT_DETACH unmounts even when files are still open; the folder is removed whether or not the
    // mount succeeded.
    if (mMounted)
        ::umount2(QFile::encodeName(mPath).constData(), MNT_DETACH);
    QDir().rmdir(mPath);
}

void TmpfsMount::fill(qint64 leave)
{
    QFile f(mPath + QStringLiteral("/filler"));
    if (!f.open(QIODevice::WriteOnly))
        return;
    const QByteArray block(4096, 'x');
    // Writes 4096-byte blocks until a write or flush fails, which is when the filesystem is full.
    while (f.write(block) == block.size() && f.flush()) {
    }
    f.close();
    if (leave > 0)
        f.resize(std::max<qint64>(0, f.size() - leave));
}

VfatMount::VfatMount()
{
    const QString base =
        QDir::tempPath() + QStringLiteral("/kartavel-vfat-") + QUuid::createUuid().toString(QUuid::Id128);
    mImage = base + QStringLiteral(".img");
    mPath = base;
    // Checked before anything is created, so the destructor has only an empty path and a missing
    // image to clean up.
    if (::geteuid() != 0) {
        mReason = QStringLiteral("mounting a FAT image needs the administrator");
        return;
    }
    const QString mkfs = QStandardPaths::findExecutable(
        QStringLiteral("mkfs.vfat"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    if (mkfs.isEmpty()) {
        mReason = QStringLiteral("mkfs.vfat is not installed (dosfstools)");
        return;
    }
    {
        QFile image(mImage);
        // The inner scope closes the 8 MiB image before mkfs.vfat opens it.
        if (!image.open(QIODevice::WriteOnly) || !image.resize(8 * 1024 * 1024)) {
            mReason = QStringLiteral("no room for a FAT image in %1").arg(QDir::tempPath());
            return;
        }
    }
    QProcess make;
    make.start(mkfs, {mImage});
    if (!make.waitForFinished(30000) || make.exitStatus() != QProcess::NormalExit || make.exitCode() != 0) {
        mReason =
            QStringLiteral("mkfs.vfat failed: %1").arg(QString::fromLocal8Bit(make.readAllStandardError()));
        return;
    }
    if (!QDir().mkpath(mPath)) {
        mReason = QStringLiteral("no folder to mount on");
        return;
    }
    // The kernel's FAT through a loop device; where the kernel has none,
    // the FAT driver in user space (fusefat).
    QProcess mount;
    mount.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("vfat"), QStringLiteral("-o"),
                                          QStringLiteral("loop,umask=000"), mImage, mPath});
    // The kernel mount is tried first; its error text is kept for the final reason should fusefat
    // also fail.
    if (mount.waitForFinished(30000) && mount.exitStatus() == QProcess::NormalExit && mount.exitCode() == 0) {
        mMounted = true;
        return;
    }
    const QString loopFailure = QString::fromLocal8Bit(mount.readAllStandardError()).trimmed();
    const QString fuse = QStandardPaths::findExecutable(QStringLiteral("fusefat"));
    if (!fuse.isEmpty()) {
        QProcess user;
        user.start(fuse, {QStringLiteral("-o"), QStringLiteral("rw+"), mImage, mPath});
        if (user.waitForFinished(30000) && user.exitStatus() == QProcess::NormalExit &&
            user.exitCode() == 0) {
            mMounted = true;
            mFuse = true;
            return;
        }
    }
    mReason = QStringLiteral("a FAT image cannot be mounted here (loop mount: %1; %2)")
                  .arg(loopFailure, fuse.isEmpty() ? QStringLiteral("fusefat is not installed")
                                                   : QStringLiteral("fusefat failed"));
    QDir().rmdir(mPath);
}

VfatMount::~VfatMount()
{
    // A fusefat mount is undone with fusermount and a kernel mount with umount2; the image file is
    // deleted in either case.
    if (mMounted && mFuse)
        QProcess::execute(QStringLiteral("fusermount"), {QStringLiteral("-u"), mPath});
    else if (mMounted)
        ::umount2(QFile::encodeName(mPath).constData(), MNT_DETACH);
    QDir().rmdir(mPath);
    if (!mImage.isEmpty())
        QFile::remove(mImage);
}

// Switches only the filesystem group and user ids, group first, to 65534; the destructor restores
// the real user id first, then the real group id.
AsOtherUser::AsOtherUser()
{
    ::setfsgid(65534);
    ::setfsuid(65534);
}

AsOtherUser::~AsOtherUser()
{
    ::setfsuid(::getuid());
    ::setfsgid(::getgid());
}

// umask returns the previous mask, which the destructor puts back.
Umask::Umask(unsigned mask) : mOld(::umask(mask)) {}

Umask::~Umask()
{
    ::umask(mOld);
}

} // namespace kartavel::test
