#pragma once
// Small helpers shared by the tests.
#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <ostream>
#include <vector>

#include "util/message_box.h"

namespace kartavel::test {

// The private folder this test process runs in (config, data, runtime below it).
QString TestRoot();
void SetTestRoot(const QString &root);

// Source tree and build tree, for fixtures and for programs under test.
QString SourceDir();
QString BinaryDir();

// Peak resident memory of this process in kB (-1 where the system does not
// say), and a reset of that peak, for tests that bound what a step allocates.
void ResetPeakMemory();
qint64 PeakMemoryKb();
// Resident memory of this process now, in kB (-1 likewise).
qint64 ResidentMemoryKb();

// A file's bytes ("<unreadable>" when it cannot be read), replacing a file's
// bytes (a failed test when it cannot be written), and a file's permission bits.
QByteArray ReadFileBytes(const QString &path);
void WriteFileBytes(const QString &path, const QByteArray &bytes);
unsigned FileMode(const QString &path);

// A small tmpfs the test mounts on a folder of its own (options such as
// "size=64k", "size=0" for one that reports no size, "ro"), unmounted when
// it goes. Mounting needs the administrator: `reason()` says why it could
// not be mounted, for GTEST_SKIP.
class TmpfsMount {
public:
    explicit TmpfsMount(const QString &options);
    ~TmpfsMount();
    TmpfsMount(const TmpfsMount &) = delete;
    TmpfsMount &operator=(const TmpfsMount &) = delete;
    bool mounted() const { return mMounted; }
    const QString &path() const { return mPath; }
    const QString &reason() const { return mReason; }
    // Fills the file system up to the last `leave` bytes with one file.
    void fill(qint64 leave = 0);

private:
    QString mPath;
    QString mReason;
    bool mMounted = false;
};

// A small FAT file system (as on a USB stick: no hard links, no owners or
// modes of its own), made with mkfs.vfat in an image file and mounted
// through a loop device (or, where the kernel has no FAT, with fusefat),
// unmounted when it goes. Needs the administrator, dosfstools and a kernel
// with FAT or fusefat: `reason()` says which was missing.
class VfatMount {
public:
    VfatMount();
    ~VfatMount();
    VfatMount(const VfatMount &) = delete;
    VfatMount &operator=(const VfatMount &) = delete;
    bool mounted() const { return mMounted; }
    const QString &path() const { return mPath; }
    const QString &reason() const { return mReason; }

private:
    QString mImage;
    QString mPath;
    QString mReason;
    bool mMounted = false;
    bool mFuse = false;
};

// File access of this thread checked as another user (nobody) while it
// lives: the file-system uid and gid change, and with them the rights that
// let the administrator past permissions. Lets a test run as root see a
// folder it may not write.
class AsOtherUser {
public:
    AsOtherUser();
    ~AsOtherUser();
    AsOtherUser(const AsOtherUser &) = delete;
    AsOtherUser &operator=(const AsOtherUser &) = delete;
};

// Sets the umask while it lives.
class Umask {
public:
    explicit Umask(unsigned mask);
    ~Umask();

private:
    unsigned mOld;
};

// Takes every message box instead of showing it, answering with one choice;
// the boxes it took stay readable for the test. Restores the previous handler.
class BoxRecorder {
public:
    explicit BoxRecorder(BoxAnswer answer = BoxAnswer::Ok)
    {
        mOld = SetMessageBoxHandler([this, answer](const BoxRequest &r) {
            boxes.push_back(r);
            return answer;
        });
    }
    ~BoxRecorder() { SetMessageBoxHandler(mOld); }
    BoxRecorder(const BoxRecorder &) = delete;
    BoxRecorder &operator=(const BoxRecorder &) = delete;

    std::vector<BoxRequest> boxes;

private:
    BoxHandler mOld;
};

// The program's settings file itself (the test's private one), for planting
// values as another tool would and for clearing it between tests.
inline QSettings &RawSettings()
{
    static QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tessaly"),
                       QStringLiteral("Kartavel 2"));
    return s;
}

} // namespace kartavel::test

// Readable QString values in GoogleTest failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '{';
    for (qsizetype i = 0; i < l.size(); ++i)
        *os << (i ? ", " : "") << '"' << l[i].toStdString() << '"';
    *os << '}';
}
