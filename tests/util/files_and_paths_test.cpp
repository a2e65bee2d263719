/*
 * These tests run the file and path helpers against a temporary folder. The folder holds a plain
 * file, a hidden file, a read-only file, a name with a space and an accented letter, a named pipe,
 * a symbolic link and several folders. Each helper is checked on these entries, on Windows-style
 * backslash paths, on trailing separators and on empty or missing names, and these cases show no
 * message box. A name with an embedded NUL is the one input that makes the helpers show a box.
 * Each failing helper then shows one OK-only box titled after itself with error 52, except
 * FileExists, which fails without a word.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <vector>

#include "test_support.h"
#include "util/disks.h"
#include "util/files_and_paths.h"
#include "util/message_box.h"

using namespace kartavel;

namespace {
using kartavel::test::BoxRecorder;

// This turns separators into backslashes, "/tmp/x/sub" giving "\tmp\x\sub", to check that helpers
// accept Windows-style paths.
QString Backslashed(const QString &path)
{
    return QString(path).replace(u'/', u'\\');
}

// A folder with one of each kind of entry the helpers tell apart.
class FilesFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // The path is canonical, with links resolved, so it can be compared directly with
        // GetLongFileName, which resolves links too.
        root = QFileInfo(tmp.path()).canonicalFilePath();
        // Five bytes, so GetFileSize must return 5.
        write(QStringLiteral("plain.mw1"), "12345");
        write(QStringLiteral("Beta name é.txt"), "");
        write(QStringLiteral(".hidden.mw1"), "abc");
        write(QStringLiteral("readonly.mw1"), "abcdefg");
        // With no write permission, GetFileSize returns -1 for this file even though it exists.
        ASSERT_TRUE(QFile::setPermissions(at(QStringLiteral("readonly.mw1")),
                                          QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        ASSERT_TRUE(QDir(root).mkdir(QStringLiteral("sub")));
        ASSERT_TRUE(QDir(root).mkdir(QStringLiteral(".hiddendir")));
        // A named pipe stands for a "system" entry: FileExists rejects it, and FilesToArray lists
        // it only when system is true.
        ASSERT_EQ(::mkfifo(QFile::encodeName(at(QStringLiteral("pipe"))).constData(), 0600), 0);
        // The link points at plain.mw1, so FileExists accepts it and GetLongFileName resolves it
        // to plain.mw1.
        ASSERT_TRUE(QFile::link(at(QStringLiteral("plain.mw1")), at(QStringLiteral("link.mw1"))));
        ASSERT_TRUE(QDir(root).mkdir(QStringLiteral("empty")));
    }
    void write(const QString &name, const QByteArray &bytes)
    {
        QFile f(at(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QString at(const QString &name) const { return root + u'/' + name; }

    // The fixture is built anew for each test, so every test gets its own fresh folder, which is
    // removed with it.
    QTemporaryDir tmp;
    QString root;
};
} // namespace

TEST_F(FilesFixture, DirExists)
{
    const struct {
        QString path;
        bool expected;
    } cases[] = {
        {root, true},
        {at(QStringLiteral("sub")), true},
        {at(QStringLiteral("sub/")), true},
        {at(QStringLiteral(".hiddendir")), true},
        {Backslashed(at(QStringLiteral("sub"))), true},
        {at(QStringLiteral("plain.mw1")), false}, // a file is no folder
        {at(QStringLiteral("missing")), false},
        {QString(), false},
    };
    // The recorder starts after the cases are built, so any box it holds came from DirExists
    // itself.
    BoxRecorder rec;
    for (const auto &c : cases)
        EXPECT_EQ(DirExists(c.path), c.expected) << c.path.toStdString();
    EXPECT_TRUE(rec.boxes.empty());
}

TEST_F(FilesFixture, FileExists)
{
    const struct {
        QString path;
        bool expected;
    } cases[] = {
        {QString(), false},
        {at(QStringLiteral("plain.mw1")), true},
        {at(QStringLiteral("readonly.mw1")), true},
        {at(QStringLiteral("Beta name é.txt")), true},
        {at(QStringLiteral("link.mw1")), true},
        {Backslashed(at(QStringLiteral("plain.mw1"))), true},
        {at(QStringLiteral(".hidden.mw1")), false}, // hidden
        {at(QStringLiteral("pipe")), false},        // system
        {at(QStringLiteral("sub")), false},
        {at(QStringLiteral("missing.mw1")), false},
        {at(QStringLiteral("plain.mw1")) + QChar(0) + QStringLiteral("x"), false},
    };
    // The embedded NUL case must return false without a box; the other helpers show one for it.
    BoxRecorder rec;
    for (const auto &c : cases)
        EXPECT_EQ(FileExists(c.path), c.expected) << c.path.toStdString();
    EXPECT_TRUE(rec.boxes.empty()); // never shows anything
}

// The result keeps everything up to and including the last '/' or '\', of either kind:
// "C:\A/B\c.txt" gives "C:\A/B\", and a bare name gives "".
TEST(FilesAndPaths, GetPathPart)
{
    const struct {
        const char *path;
        const char *expected;
    } cases[] = {
        {"C:\\A\\B.mw1", "C:\\A\\"},
        {"B.mw1", ""},
        {"C:\\", "C:\\"},
        {"/home/u/x.mw1", "/home/u/"},
        {"/", "/"},
        {"", ""},
        {"dir/", "dir/"},
        {"C:\\A/B\\c.txt", "C:\\A/B\\"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetPathPart(QString::fromUtf8(c.path)), QString::fromUtf8(c.expected)) << c.path;
}

// Only a letter and a colon at the very start count as a drive, so "a:b" inside a POSIX path and a
// "\\server" network path both give "".
TEST(FilesAndPaths, DriveFromPath)
{
    const struct {
        const char *path;
        const char *expected;
    } cases[] = {
        {"C:\\A\\B.mw1", "C:"},
        {"C:B.mw1", "C:"},
        {"d:\\x", "d:"},
        {"\\\\server\\share\\a.mw1", ""}, // network path
        {"/home/u/a:b.mw1", ""},          // POSIX paths have no drive
        {"/home/u/a.mw1", ""},
        {"a.mw1", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DriveFromPath(QString::fromUtf8(c.path)), QString::fromUtf8(c.expected)) << c.path;
}

// The expected result is the canonical absolute path, with "..", links and backslashes resolved; a
// missing name or one ending in a separator gives "".
TEST_F(FilesFixture, GetLongFileName)
{
    const QString plain = at(QStringLiteral("plain.mw1"));
    const struct {
        QString path;
        QString expected;
    } cases[] = {
        {plain, plain},
        {root + QStringLiteral("/sub/../plain.mw1"), plain},
        {at(QStringLiteral("link.mw1")), plain},
        {Backslashed(plain), plain},
        {at(QStringLiteral("Beta name é.txt")), at(QStringLiteral("Beta name é.txt"))},
        {at(QStringLiteral("sub")), at(QStringLiteral("sub"))},
        {at(QStringLiteral("missing.mw1")), QString()},
        {at(QStringLiteral("sub/")), QString()}, // ends in a separator
        {QString(), QString()},
    };
    BoxRecorder rec;
    for (const auto &c : cases)
        EXPECT_EQ(GetLongFileName(c.path), c.expected) << c.path.toStdString();
    EXPECT_TRUE(rec.boxes.empty());

    // A bare name in the current folder becomes the full path, which another
    // process can find from its own working folder.
    const QString before = QDir::currentPath();
    // The current folder belongs to the whole process, so it is put back afterwards for the tests
    // that follow.
    ASSERT_TRUE(QDir::setCurrent(root));
    EXPECT_EQ(GetLongFileName(QStringLiteral("plain.mw1")), plain);
    QDir::setCurrent(before);
}

// FilesToArray returns the count and fills names with files only, in name order. Folders never
// appear; hidden and pipe entries appear only when their flags ask for them.
TEST_F(FilesFixture, FilesToArray)
{
    const QStringList visible{QStringLiteral("Beta name é.txt"), QStringLiteral("link.mw1"),
                              QStringLiteral("plain.mw1"), QStringLiteral("readonly.mw1")};
    const struct {
        bool hidden;
        bool system;
        QStringList expected;
    } cases[] = {
        {false, false, visible},
        {true, false, QStringList{QStringLiteral(".hidden.mw1")} + visible},
        {false,
         true,
         {QStringLiteral("Beta name é.txt"), QStringLiteral("link.mw1"), QStringLiteral("pipe"),
          QStringLiteral("plain.mw1"), QStringLiteral("readonly.mw1")}},
    };
    for (const auto &c : cases) {
        // Twelve stale entries show that the helper replaces the whole list, not just its first
        // entries.
        QStringList names(12, QStringLiteral("old")); // longer than the result
        EXPECT_EQ(FilesToArray(root, c.hidden, c.system, names), c.expected.size());
        EXPECT_EQ(names, c.expected) << c.hidden << c.system;
    }
    QStringList names{QStringLiteral("keep")};
    EXPECT_EQ(FilesToArray(root + u'/', false, false, names), visible.size()); // trailing separator
    names = QStringList{QStringLiteral("keep")};
    // An empty or missing folder returns 0 and leaves names untouched.
    EXPECT_EQ(FilesToArray(at(QStringLiteral("empty")), true, true, names), 0);
    EXPECT_EQ(names, QStringList{QStringLiteral("keep")});
    EXPECT_EQ(FilesToArray(at(QStringLiteral("missing")), true, true, names), 0);
    EXPECT_EQ(names, QStringList{QStringLiteral("keep")});
}

TEST_F(FilesFixture, GetFileSize)
{
    // This file is written in this test only, so the fixture's other tests don't see it.
    write(QStringLiteral("empty.bin"), "");
    const struct {
        QString path;
        qint32 expected;
    } cases[] = {
        {at(QStringLiteral("plain.mw1")), 5},
        {at(QStringLiteral("empty.bin")), 0},
        {at(QStringLiteral(".hidden.mw1")), 3},
        {at(QStringLiteral("readonly.mw1")), -1}, // cannot be opened for writing
        {at(QStringLiteral("missing.mw1")), -1},
        {at(QStringLiteral("sub")), -1},
    };
    BoxRecorder rec;
    for (const auto &c : cases)
        EXPECT_EQ(GetFileSize(c.path), c.expected) << c.path.toStdString();
    EXPECT_TRUE(rec.boxes.empty());
}

TEST_F(FilesFixture, DiskFreeSpaceMeasuresTheFolderOfAPath)
{
    const CAPIDisks disks;
    const double free = disks.DiskFreeSpace(root);
    EXPECT_GT(free, 0.0);
    // The file to be written, a folder not made yet, a Windows-style path and
    // the current folder all measure the same file system.
    for (const QString &where : {at(QStringLiteral("plain.mw1")), at(QStringLiteral("new/deeper/x.mw1")),
                                 Backslashed(at(QStringLiteral("plain.mw1"))) + QStringLiteral("\\")}) {
        // Free space can change between calls, so each result need only come within 5% plus 1e8 of
        // the first.
        EXPECT_NEAR(disks.DiskFreeSpace(where), free, free * 0.05 + 1e8) << where.toStdString();
    }
    // An empty path measures the current folder's file system.
    const double current = disks.DiskFreeSpace(QString());
    EXPECT_GT(current, 0.0);
    // No drive letters here: "C:" is a relative name that resolves in the
    // current folder, so it measures that folder's file system.
    const double drive = disks.DiskFreeSpace(QStringLiteral("C:"));
    EXPECT_GT(drive, 0.0);
    EXPECT_NEAR(drive, current, current * 0.05 + 1e8);
}

// Each helper that fails shows one box, in call order. GetFileSize's box is titled
// "GetFileHandle", and FileExists shows none, so six calls give five boxes.
TEST(FilesAndPaths, BadNamesShowTheHelpersBox)
{
    const QString bad = QStringLiteral("/tmp/a") + QChar(0) + QStringLiteral("b");
    BoxRecorder rec;
    EXPECT_FALSE(DirExists(bad));
    EXPECT_EQ(GetLongFileName(bad), QString());
    QStringList names{QStringLiteral("keep")};
    EXPECT_EQ(FilesToArray(bad, true, true, names), 0);
    EXPECT_EQ(GetFileSize(bad), -1);
    EXPECT_EQ(CAPIDisks().DiskFreeSpace(bad), 0.0);
    EXPECT_FALSE(FileExists(bad)); // silent

    const QStringList titles{QStringLiteral("DirExists"), QStringLiteral("GetLongFileName"),
                             QStringLiteral("FilesToArray"), QStringLiteral("GetFileHandle"),
                             QStringLiteral("DiskFreeSpace")};
    ASSERT_EQ(rec.boxes.size(), size_t(titles.size()));
    for (qsizetype i = 0; i < titles.size(); ++i) {
        EXPECT_EQ(rec.boxes[i].title, titles[i]);
        EXPECT_EQ(rec.boxes[i].text, QStringLiteral("Error: 52. Bad file name or number"));
        EXPECT_EQ(rec.boxes[i].style, box::kOkOnly);
    }
    // A bad name leaves the caller's list as it was.
    EXPECT_EQ(names, QStringList{QStringLiteral("keep")});
}
