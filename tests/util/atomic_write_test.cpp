// The one way files are written: whole or not at all, with the mode a new
// file gets, through links, never over a device, a write-protected file or
// an input, and every failure a number that follows its cause and a plain
// sentence naming the file or folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "test_support.h"
#include "util/atomic_write.h"
#include "util/error.h"

using namespace kartavel;
using namespace kartavel::test;

namespace {

// Names in the folder apart from `keep`: a temporary file left behind shows here.
QStringList Others(const QString &folder, const QStringList &keep)
{
    // Hidden and System are included so that a leftover temporary file with a dot name or unusual
    // type still shows.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &k : keep)
        names.removeAll(k);
    return names;
}

TEST(ErrorNumbers, FollowTheCause)
{
    // The system's codes and Qt's file errors, each onto its number.
    const struct {
        int code;
        qint32 number;
    } errnos[] = {
        {EACCES, err::kPermissionDenied},  {EPERM, err::kPermissionDenied},
        {EROFS, err::kPermissionDenied},   {ENOSPC, err::kDiskFull},
        {EDQUOT, err::kDiskFull},          {EFBIG, err::kDiskFull},
        {ENOENT, err::kFileNotFound},      {ENOTDIR, err::kPathNotFound},
        {ENAMETOOLONG, err::kBadFileName}, {EINVAL, err::kBadFileName},
        {EILSEQ, err::kBadFileName},       {EIO, err::kDeviceIoError},
        {EEXIST, err::kFileAlreadyExists}, {EMFILE, err::kTooManyFiles},
        {EISDIR, err::kPathFileAccess},    {0, 0},
    };
    // The {0, 0} entry checks that no error maps to number 0.
    for (const auto &c : errnos)
        EXPECT_EQ(NumberOfErrno(c.code), c.number) << "errno " << c.code;

    const struct {
        QFileDevice::FileError e;
        qint32 number;
    } qt[] = {
        {QFileDevice::NoError, 0},
        {QFileDevice::OpenError, err::kFileNotFound},
        {QFileDevice::PermissionsError, err::kPermissionDenied},
        {QFileDevice::WriteError, err::kDiskFull},
        {QFileDevice::ResizeError, err::kDiskFull},
        {QFileDevice::ReadError, err::kDeviceIoError},
        {QFileDevice::TimeOutError, err::kDiskOrNetwork},
        {QFileDevice::AbortError, err::kDiskOrNetwork},
    };
    // The path is needed to build the Error, but only the number is compared here.
    for (const auto &c : qt)
        EXPECT_EQ(FromFileError(c.e, QStringLiteral("/x")).number, c.number) << "Qt error " << int(c.e);

    // A save refused for permission is not "File not found", and says where.
    const Error denied = FileProblem(FileAction::Save, EACCES, QStringLiteral("/x/unit.mw1"));
    EXPECT_EQ(denied.number, err::kPermissionDenied);
    EXPECT_TRUE(denied.forUser);
    EXPECT_EQ(denied.description,
              QStringLiteral("Kartavel cannot save in /x: you do not have permission to write there."));
    // A missing folder while saving is a missing path; a missing file to open is a missing file.
    EXPECT_EQ(FileProblem(FileAction::Save, ENOENT, QStringLiteral("/no/a.pdf")).number, err::kPathNotFound);
    EXPECT_EQ(FileProblem(FileAction::Open, ENOENT, QStringLiteral("/no/a.mw1")).number, err::kFileNotFound);
    EXPECT_EQ(
        FileProblem(FileAction::Save, ENOSPC, QStringLiteral("/x/a.pdf")).description,
        QStringLiteral("Kartavel cannot save /x/a.pdf: the disk is full. Please free some space or save "
                       "elsewhere."));

    // Asking the system again why a file does not open.
    QTemporaryDir dir;
    // OpenProblem asks the system again about the path. A path that does not exist must come out
    // as a missing file.
    const Error missing = OpenProblem(dir.filePath(QStringLiteral("none.mw1")));
    EXPECT_EQ(missing.number, err::kFileNotFound);
    EXPECT_TRUE(missing.description.contains(QStringLiteral("does not exist")));
    {
        // The file is made unreadable (mode 0) while its folder stays searchable (0755). The other
        // user can then reach the file but not read it, which must be a permission error, not a
        // missing file.
        WriteFileBytes(dir.filePath(QStringLiteral("secret.mw1")), "x");
        ::chmod(QFile::encodeName(dir.filePath(QStringLiteral("secret.mw1"))).constData(), 0);
        ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
        AsOtherUser other;
        const Error e = OpenProblem(dir.filePath(QStringLiteral("secret.mw1")));
        EXPECT_EQ(e.number, err::kPermissionDenied) << e.description.toStdString();
    }
}

// Each test gets a fresh temporary folder, and file() joins a name onto it.
class AtomicWrite : public ::testing::Test {
protected:
    QString file(const QString &name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

// New files take 0666 minus the umask: 022 gives 0644 and 027 gives 0640. A replaced file keeps
// the mode it already had.
TEST_F(AtomicWrite, NewFilesGetTheUmaskModeAndReplacedOnesKeepTheirs)
{
    {
        Umask mask(022);
        ASSERT_EQ(WriteFileAtomically(file(QStringLiteral("a.pdf")), "new").number, 0);
        EXPECT_EQ(FileMode(file(QStringLiteral("a.pdf"))), 0644u);
    }
    {
        Umask mask(027);
        ASSERT_EQ(WriteFileAtomically(file(QStringLiteral("b.pdf")), "new").number, 0);
        EXPECT_EQ(FileMode(file(QStringLiteral("b.pdf"))), 0640u);
    }
    WriteFileBytes(file(QStringLiteral("c.pdf")), "old");
    ::chmod(QFile::encodeName(file(QStringLiteral("c.pdf"))).constData(), 0664);
    ASSERT_EQ(WriteFileAtomically(file(QStringLiteral("c.pdf")), "replaced").number, 0);
    EXPECT_EQ(ReadFileBytes(file(QStringLiteral("c.pdf"))), QByteArray("replaced"));
    EXPECT_EQ(FileMode(file(QStringLiteral("c.pdf"))), 0664u);
    // No name besides the three targets remains, so no temporary file was left behind.
    EXPECT_EQ(Others(dir.path(), {QStringLiteral("a.pdf"), QStringLiteral("b.pdf"), QStringLiteral("c.pdf")}),
              QStringList());
}

// A shared class folder (not setgid): a colleague's file replaced by this
// user keeps its group, so the colleagues can still write it; the temporary
// file is private until it has that group and mode.
TEST_F(AtomicWrite, AReplacedFileKeepsItsGroupAndTheTemporaryFileStartsPrivate)
{
    // A group other than this user's own that the user may give a file.
    gid_t other = 0;
    // Running as root, any group id other than the process's own can be given to the file, so one
    // is simply picked.
    if (::geteuid() == 0) {
        other = ::getegid() == 4242 ? 4243 : 4242;
    } else {
        // getgroups with 0 returns the count. std::max guards against a -1 error before it is used
        // as a size.
        std::vector<gid_t> groups(size_t(std::max(0, ::getgroups(0, nullptr))));
        ::getgroups(int(groups.size()), groups.data());
        for (gid_t g : groups)
            if (g != ::getegid())
                other = g;
        // Group id 0 doubles as "none found" here, so a user whose only other group is 0 is
        // skipped.
        if (other == 0)
            GTEST_SKIP() << "this user belongs to no second group to give a file";
    }
    const QString target = file(QStringLiteral("class list.txt"));
    WriteFileBytes(target, "old");
    const QByteArray name = QFile::encodeName(target);
    // An owner of -1 leaves the owner unchanged, so only the group moves to `other`.
    ASSERT_EQ(::chown(name.constData(), uid_t(-1), other), 0);
    ASSERT_EQ(::chmod(name.constData(), 0664), 0);

    // The temporary file as it is before it gets its group and mode.
    unsigned modeAtFirst = 0;
    // At the Permissions stage, the only other file in the folder is the temporary one, so its
    // mode is recorded. The zero check records only the first call, and returning 0 lets every
    // stage succeed.
    const WriteFaultInjector old = SetWriteFaultInjector([&](WriteStage stage, const QString &) {
        if (stage == WriteStage::Permissions && modeAtFirst == 0)
            for (const QString &n : Others(dir.path(), {QStringLiteral("class list.txt")}))
                modeAtFirst = FileMode(file(n));
        return 0;
    });
    const Error e = WriteFileAtomically(target, "new");
    // The previous injector is restored before the ASSERTs, so a failed check cannot leave this
    // lambda set for later tests.
    SetWriteFaultInjector(old);
    ASSERT_EQ(e.number, 0) << e.description.toStdString();
    EXPECT_EQ(ReadFileBytes(target), QByteArray("new"));
    struct stat st {};
    ASSERT_EQ(::stat(name.constData(), &st), 0);
    EXPECT_EQ(st.st_gid, other);
    // The mask keeps the permission, setuid, setgid and sticky bits and drops the file-type bits
    // from st_mode.
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    EXPECT_EQ(modeAtFirst, 0600u);
}

TEST_F(AtomicWrite, WritesThroughALinkWhichStaysALink)
{
    QDir(dir.path()).mkdir(QStringLiteral("real"));
    const QString target = file(QStringLiteral("real/quiz.pdf"));
    WriteFileBytes(target, "old");
    const QString link = file(QStringLiteral("quiz.pdf"));
    // Creates `link` pointing at `target`, so the write goes through the link.
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_EQ(WriteFileAtomically(link, "new").number, 0);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadFileBytes(target), QByteArray("new"));
    // The real folder holds only the target, so no temporary file was left beside it.
    EXPECT_EQ(Others(dir.filePath(QStringLiteral("real")), {QStringLiteral("quiz.pdf")}), QStringList());
}

TEST_F(AtomicWrite, RefusesWhatIsNoOrdinaryWritableOutput)
{
    const QString input = file(QStringLiteral("w.mw1"));
    WriteFileBytes(input, "worksheet");
    const QString alias = file(QStringLiteral("alias.mw1"));
    ASSERT_TRUE(QFile::link(input, alias));
    const QString fifo = file(QStringLiteral("pipe.pdf"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    const QString folder = file(QStringLiteral("folder.pdf"));
    QDir(dir.path()).mkdir(QStringLiteral("folder.pdf"));
    const QString locked = file(QStringLiteral("locked.pdf"));
    WriteFileBytes(locked, "kept");
    ::chmod(QFile::encodeName(locked).constData(), 0444);
    // That is 256 'n' plus ".pdf", 260 characters, beyond the 255-byte name limit of common Linux
    // file systems.
    const QString longName = file(QString(256, u'n') + QStringLiteral(".pdf"));

    const struct {
        QString path;
        qint32 number;
        const char *says;
    } cases[] = {
        {input, err::kPathFileAccess, "worksheet file it is made from"},
        {alias, err::kPathFileAccess, "worksheet file it is made from"},
        {fifo, err::kPathFileAccess, "not an ordinary file"},
        {folder, err::kPathFileAccess, "it is a folder"},
        {locked, err::kPermissionDenied, "write-protected"},
        {longName, err::kBadFileName, "name is too long"},
        {file(QStringLiteral("no/such/folder/a.pdf")), err::kPathNotFound, "does not exist"},
        {QString(), err::kBadFileName, "no file name"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // The third argument lists inputs that must not be overwritten. The alias, a link to the
        // input, is refused the same way.
        const Error e = WriteFileAtomically(c.path, "new", {input});
        EXPECT_EQ(e.number, c.number);
        EXPECT_TRUE(e.forUser);
        EXPECT_TRUE(e.description.contains(QLatin1String(c.says))) << e.description.toStdString();
        EXPECT_TRUE(e.description.startsWith(QStringLiteral("Kartavel cannot save")))
            << e.description.toStdString();
    }
    // The refusals left everything as it was: the input's content, the link itself, the pipe's
    // type and the protected file's content.
    EXPECT_EQ(ReadFileBytes(input), QByteArray("worksheet"));
    EXPECT_TRUE(QFileInfo(alias).isSymLink());
    EXPECT_EQ(QFileInfo(fifo).isFile(), false);
    EXPECT_EQ(ReadFileBytes(locked), QByteArray("kept"));
    // The longest name the disk takes is fine: the temporary file has its own short name.
    const QString longest = file(QString(251, u'n') + QStringLiteral(".pdf"));
    EXPECT_EQ(WriteFileAtomically(longest, "fits").number, 0);
    EXPECT_EQ(ReadFileBytes(longest), QByteArray("fits"));
    // folder.pdf is a directory, so the Files filter leaves it out of Others without listing it
    // here.
    EXPECT_EQ(
        Others(dir.path(), {QStringLiteral("w.mw1"), QStringLiteral("alias.mw1"), QStringLiteral("pipe.pdf"),
                            QStringLiteral("locked.pdf"), QFileInfo(longest).fileName()}),
        QStringList());
}

TEST_F(AtomicWrite, AFailureAtAnyStageKeepsTheOldContentAndLeavesNoTemporaryFile)
{
    const QString target = file(QStringLiteral("list.txt"));
    const struct {
        WriteStage stage;
        int code;
        qint32 number;
    } cases[] = {
        {WriteStage::Create, EACCES, err::kPermissionDenied},
        {WriteStage::Write, ENOSPC, err::kDiskFull},
        {WriteStage::Write, EIO, err::kDeviceIoError},
        {WriteStage::Sync, EIO, err::kDeviceIoError},
        {WriteStage::Close, EDQUOT, err::kDiskFull},
        {WriteStage::Rename, EROFS, err::kPermissionDenied},
        // Setting the temporary file's group and mode is checked too.
        {WriteStage::Permissions, EIO, err::kDeviceIoError},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.stage));
        // The old content is written again before each case, so every case starts from the same
        // file.
        WriteFileBytes(target, "old content");
        const WriteFaultInjector old = SetWriteFaultInjector(
            [&](WriteStage stage, const QString &) { return stage == c.stage ? c.code : 0; });
        const Error e = WriteFileAtomically(target, QByteArray(100000, 'n'));
        SetWriteFaultInjector(old);
        EXPECT_EQ(e.number, c.number);
        EXPECT_TRUE(e.forUser);
        EXPECT_EQ(ReadFileBytes(target), QByteArray("old content"));
        // Whichever stage failed, the temporary file is gone and only list.txt remains.
        EXPECT_EQ(Others(dir.path(), {QStringLiteral("list.txt")}), QStringList());
    }
}

TEST_F(AtomicWrite, AFullDiskIsAFailureNotASuccess)
{
    TmpfsMount disk(QStringLiteral("size=64k"));
    // Mounting a tmpfs may not be possible in the test environment, so the test is skipped with
    // the reason.
    if (!disk.mounted())
        GTEST_SKIP() << disk.reason().toStdString();
    const QString target = disk.path() + QStringLiteral("/map.png");
    WriteFileBytes(target, "old picture");
    disk.fill();
    // 200000 bytes cannot fit on a 64k disk, so the write must fail. It must not report success
    // after a short write.
    const Error e = WriteFileAtomically(target, QByteArray(200000, 'p'));
    EXPECT_EQ(e.number, err::kDiskFull) << e.description.toStdString();
    EXPECT_TRUE(e.description.contains(QStringLiteral("the disk is full")));
    EXPECT_EQ(ReadFileBytes(target), QByteArray("old picture"));
    // Besides the target, only the filler file left by fill() may remain.
    EXPECT_EQ(Others(disk.path(), {QStringLiteral("map.png"), QStringLiteral("filler")}), QStringList());
}

TEST_F(AtomicWrite, AFolderThatMayNotBeWrittenIsNamed)
{
    // The outer folder is left searchable while `shared` allows only reading and listing, so the
    // other user can reach `shared` but not create a file in it.
    QDir(dir.path()).mkdir(QStringLiteral("shared"));
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    ::chmod(QFile::encodeName(file(QStringLiteral("shared"))).constData(), 0555);
    // Declared outside the block so the result outlives `other`, whose scope ends at the closing
    // brace.
    Error e;
    {
        AsOtherUser other;
        e = WriteFileAtomically(file(QStringLiteral("shared/unit.mw1")), "x");
    }
    EXPECT_EQ(e.number, err::kPermissionDenied);
    // The message names the folder that refused, not the file that was to be created.
    EXPECT_EQ(e.description, QStringLiteral("Kartavel cannot save in %1: you do not have permission to write "
                                            "there.")
                                 .arg(file(QStringLiteral("shared"))));
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("shared/unit.mw1"))));
}

} // namespace
