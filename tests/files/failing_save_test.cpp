// A save that fails, in every way a disk, a folder or the system can make it
// fail, never damages the pair that was there, and says so plainly.
#include "save_open_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "files/saved_worksheet.h"
#include "util/atomic_write.h"
#include "util/disks.h"
#include "util/error_reporting.h"
#include "util/files_and_paths.h"

using namespace kartavel;
using namespace kartavel::test;

namespace {

class FailingSave : public SaveOpen {
protected:
    void SetUp() override
    {
        SaveOpen::SetUp();
        w = newWorksheet();
        path = file(QStringLiteral("keep.mw1"));
        answers.push_back(path);
        menus->mnuSaveAs->trigger();
        oldSettings = ReadAll(path);
        oldPicture = ReadAll(file(QStringLiteral("keep.mw2")));
        ASSERT_FALSE(oldSettings.isEmpty());
        ASSERT_FALSE(oldPicture.isEmpty());
        // Changes that would make both files different.
        w->ws().lblHeaderTextFields[4].setCaption(QStringLiteral("A much longer title than before, really"));
        w->ws().mdMap.AddObject(10, 10, 10, 400, 200);
        w->ws().mdMap.setObjText(QStringLiteral("Danube"));
        boxes.boxes.clear();
        recentBefore = menus->recentCaptions();
    }

    void expectPairIntact()
    {
        EXPECT_EQ(ReadAll(path), oldSettings);
        EXPECT_EQ(ReadAll(file(QStringLiteral("keep.mw2"))), oldPicture);
        // No temporary file is left behind either.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  (QStringList{QStringLiteral("keep.mw1"), QStringLiteral("keep.mw2")}));
    }

    // One plain message containing `text`, and no program-fault report.
    void expectToldPlainly(const QString &text)
    {
        EXPECT_FALSE(reported()) << boxTexts().join(u'|').toStdString();
        bool told = false;
        for (const BoxRequest &b : boxes.boxes)
            told = told || (b.text.contains(text) && (b.style & 0xF) == box::kOkOnly);
        EXPECT_TRUE(told) << boxTexts().join(u'|').toStdString();
    }

    bool reported() const
    {
        for (const QString &t : boxTexts())
            if (t.contains(QStringLiteral("Procedure:")))
                return true;
        return false;
    }

    frmMap *w = nullptr;
    QString path;
    QByteArray oldSettings, oldPicture;
    QStringList recentBefore;
};

TEST_F(FailingSave, FileSizeLimitLeavesTheEarlierPairIntact)
{
    // A full disk: no file may grow past a few bytes.
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = old;
    tiny.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    const bool saved = SaveWs();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved);
    expectToldPlainly(QStringLiteral("Kartavel cannot save "));
    expectPairIntact();
}

TEST_F(FailingSave, PictureThatCannotBeWrittenStopsSaveAsWithoutAnnouncingIt)
{
    // Save As to a name whose picture file cannot be made (a folder is in
    // the way): the settings file is not written, nothing is announced and
    // the recent list stays.
    const QString other = file(QStringLiteral("blocked.mw1"));
    QDir(dir.path()).mkdir(QStringLiteral("blocked.mw2"));
    answers.push_back(other);
    menus->mnuSaveAs->trigger();
    expectToldPlainly(
        QStringLiteral("Kartavel cannot save %1: it is a folder.").arg(file(QStringLiteral("blocked.mw2"))));
    for (const QString &t : boxTexts())
        EXPECT_FALSE(t.startsWith(QStringLiteral("The current worksheet has been saved")));
    EXPECT_FALSE(QFileInfo::exists(other));
    EXPECT_EQ(menus->recentCaptions(), recentBefore);
    EXPECT_EQ(w->ws().mstrSavedWorksheetPath, path);
    QDir(dir.path()).rmdir(QStringLiteral("blocked.mw2"));
    expectPairIntact();
}

TEST_F(FailingSave, ReadOnlyFolderLeavesTheEarlierPairIntact)
{
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadOther | QFileDevice::ExeOther);
    bool saved = true;
    {
        AsOtherUser other; // the administrator may write into any folder
        saved = SaveWs();
    }
    QFile::setPermissions(dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(saved);
    expectToldPlainly(QStringLiteral("Kartavel cannot save "));
    expectPairIntact();
}

TEST_F(FailingSave, SaveAsIntoAReadOnlyFolderSaysSoPlainlyAndTheWorkStays)
{
    // The report's Cancel used to end the program here, unsaved marks and all.
    BoxRecorder cancelEverything(BoxAnswer::Cancel);
    bool ended = false;
    const TerminateHandler oldEnd = SetTerminateHandler([&] { ended = true; });
    QDir(dir.path()).mkdir(QStringLiteral("shared"));
    const QString folder = file(QStringLiteral("shared"));
    QFile::setPermissions(dir.path(),
                          QFile::permissions(dir.path()) | QFileDevice::ExeOther | QFileDevice::ReadOther);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                      QFileDevice::ExeOther);
    answers.push_back(folder + QStringLiteral("/rivers.mw1"));
    {
        AsOtherUser other;
        menus->mnuSaveAs->trigger();
    }
    SetTerminateHandler(oldEnd);
    EXPECT_FALSE(ended);
    ASSERT_EQ(cancelEverything.boxes.size(), 1u);
    EXPECT_EQ(
        cancelEverything.boxes[0].text,
        QStringLiteral("Kartavel cannot save in %1: you do not have permission to write there.").arg(folder));
    EXPECT_EQ(cancelEverything.boxes[0].style & 0xF, box::kOkOnly);
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/rivers.mw1")));
    EXPECT_EQ(w->ws().mstrSavedWorksheetPath, path);
    EXPECT_TRUE(WorksheetModified(w->ws()));
    EXPECT_EQ(menus->recentCaptions(), recentBefore);
    expectPairIntact();
}

TEST_F(FailingSave, AFailureAfterThePictureWasReplacedPutsTheOldPictureBack)
{
    const WriteFaultInjector old = SetWriteFaultInjector([](WriteStage stage, const QString &target) {
        return stage == WriteStage::Rename && target.endsWith(QStringLiteral(".mw1")) ? EIO : 0;
    });
    const bool saved = SaveWs();
    SetWriteFaultInjector(old);
    EXPECT_FALSE(saved);
    expectToldPlainly(QStringLiteral("Kartavel cannot save "));
    expectPairIntact();
}

// A disk without hard links (FAT, exFAT: a USB stick): the old picture is
// moved aside instead, and comes back when the settings file cannot be
// replaced; when even that fails, the message says so and where it is.
TEST_F(FailingSave, WithoutHardLinksTheOldPictureIsMovedAsideAndPutBack)
{
    const auto failing = [](std::initializer_list<WriteStage> stages) {
        return SetWriteFaultInjector(
            [stages = std::vector<WriteStage>(stages)](WriteStage stage, const QString &target) {
                if (stage == WriteStage::Link)
                    return EPERM; // what FAT answers
                if (stage == WriteStage::Rename && target.endsWith(QStringLiteral(".mw1")))
                    return EIO;
                return std::find(stages.begin(), stages.end(), stage) != stages.end() ? EIO : 0;
            });
    };
    WriteFaultInjector old = failing({});
    EXPECT_FALSE(SaveWs());
    SetWriteFaultInjector(old);
    expectToldPlainly(QStringLiteral("Kartavel cannot save "));
    expectPairIntact();

    // Putting it back fails too: said plainly, and the old map is not lost.
    boxes.boxes.clear();
    old = failing({WriteStage::PutBack});
    EXPECT_FALSE(SaveWs());
    SetWriteFaultInjector(old);
    expectToldPlainly(QStringLiteral("could not be put back"));
    const QStringList kept =
        QDir(dir.path()).entryList({QStringLiteral(".kartavel-*.old")}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(kept.size(), 1)
        << QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString() << " | "
        << boxTexts().join(u'|').toStdString();
    EXPECT_TRUE(boxTexts().join(u'|').contains(kept[0]));
    EXPECT_EQ(ReadAll(file(kept[0])), oldPicture);
    EXPECT_EQ(ReadAll(path), oldSettings);
}

// The same on a real FAT file system, where the kernel refuses the link.
TEST_F(FailingSave, OnAFatStickAFailedSaveLeavesTheEarlierPair)
{
    VfatMount stick;
    if (!stick.mounted())
        GTEST_SKIP() << stick.reason().toStdString();
    const QString there = stick.path() + QStringLiteral("/unit.mw1");
    answers.push_back(there);
    menus->mnuSaveAs->trigger();
    const QByteArray settings = ReadAll(there), picture = ReadAll(stick.path() + QStringLiteral("/unit.mw2"));
    ASSERT_FALSE(picture.isEmpty());
    w->ws().mdMap.AddObject(10, 50, 50, 400, 200);
    w->ws().mdMap.setObjText(QStringLiteral("Rhine"));
    boxes.boxes.clear();
    const WriteFaultInjector old = SetWriteFaultInjector([](WriteStage stage, const QString &target) {
        return stage == WriteStage::Rename && target.endsWith(QStringLiteral(".mw1")) ? EIO : 0;
    });
    EXPECT_FALSE(SaveWs());
    SetWriteFaultInjector(old);
    expectToldPlainly(QStringLiteral("Kartavel cannot save "));
    EXPECT_EQ(ReadAll(there), settings);
    EXPECT_EQ(ReadAll(stick.path() + QStringLiteral("/unit.mw2")), picture);
    const QStringList left = QDir(stick.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    EXPECT_EQ(left, (QStringList{QStringLiteral("unit.mw1"), QStringLiteral("unit.mw2")}));
    // And a save that works leaves the new pair and nothing else.
    EXPECT_TRUE(SaveWs());
    EXPECT_NE(ReadAll(stick.path() + QStringLiteral("/unit.mw2")), picture);
    EXPECT_EQ(QDir(stick.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), left);
}

// A FAT stick makes up its files' inode numbers each time the system reads
// them in again: a save after the system forgot them (memory wanted elsewhere)
// must not ask whether another program changed them.
TEST_F(FailingSave, OnAFatStickASaveAfterTheSystemForgotTheFilesDoesNotAsk)
{
    VfatMount stick;
    if (!stick.mounted())
        GTEST_SKIP() << stick.reason().toStdString();
    QFile dropCaches(QStringLiteral("/proc/sys/vm/drop_caches"));
    if (!dropCaches.open(QIODevice::WriteOnly))
        GTEST_SKIP() << "the system's caches can be dropped only by the administrator";
    const QString there = stick.path() + QStringLiteral("/forgotten.mw1");
    answers.push_back(there);
    menus->mnuSaveAs->trigger();
    const QByteArray picture = ReadAll(stick.path() + QStringLiteral("/forgotten.mw2"));
    ASSERT_FALSE(picture.isEmpty());
    ::sync();
    ASSERT_EQ(dropCaches.write("2\n"), 2);
    dropCaches.close();
    w->ws().mdMap.AddObject(10, 50, 50, 400, 200);
    w->ws().mdMap.setObjText(QStringLiteral("Danube"));
    boxes.boxes.clear();
    EXPECT_TRUE(SaveWs());
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text.toStdString();
    EXPECT_NE(ReadAll(stick.path() + QStringLiteral("/forgotten.mw2")), picture);
}

TEST_F(FailingSave, AFullDiskLeavesTheEarlierPairIntact)
{
    TmpfsMount disk(QStringLiteral("size=256k"));
    if (!disk.mounted())
        GTEST_SKIP() << disk.reason().toStdString();
    const QString there = disk.path() + QStringLiteral("/full.mw1");
    answers.push_back(there);
    menus->mnuSaveAs->trigger();
    const QByteArray settings = ReadAll(there), picture = ReadAll(disk.path() + QStringLiteral("/full.mw2"));
    ASSERT_FALSE(picture.isEmpty());
    disk.fill();
    for (int i = 0; i < 40; ++i) { // a map that has grown
        w->ws().mdMap.AddObject(10, 10 + i, 10, 400, 200);
        w->ws().mdMap.setObjText(QStringLiteral("River number %1").arg(i));
    }
    boxes.boxes.clear();
    EXPECT_FALSE(SaveWs());
    expectToldPlainly(QStringLiteral("the disk is full"));
    EXPECT_EQ(ReadAll(there), settings);
    EXPECT_EQ(ReadAll(disk.path() + QStringLiteral("/full.mw2")), picture);
    EXPECT_EQ(
        QDir(disk.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
        (QStringList{QStringLiteral("filler"), QStringLiteral("full.mw1"), QStringLiteral("full.mw2")}));
}

TEST_F(FailingSave, NotEnoughDiskSpaceWritesNothing)
{
    // A small disk where the test may mount one (a measured size, unlike
    // size=0); else a map picture too large for any disk this test runs on.
    TmpfsMount small(QStringLiteral("size=64k"));
    const QString other =
        small.mounted() ? small.path() + QStringLiteral("/big.mw1") : file(QStringLiteral("big.mw1"));
    if (!small.mounted())
        w->ws().mlngMapFileSize = std::numeric_limits<qint32>::max();
    if (CAPIDisks().DiskFreeSpace(GetPathPart(other)) >= 125000.0 + w->ws().mlngMapFileSize)
        GTEST_SKIP() << "the disk has more than 2 GB free and no small one could be mounted";
    answers.push_back(other);
    menus->mnuSaveAs->trigger();
    EXPECT_EQ(boxTexts(),
              QStringList{QStringLiteral("There is not enough disk space to save the file to the current "
                                         "drive. Please free up some space or save to another drive.")});
    EXPECT_EQ(boxes.boxes[0].style, box::kInformation);
    EXPECT_FALSE(QFileInfo::exists(other));
    EXPECT_EQ(menus->recentCaptions(), recentBefore);
}

} // namespace
