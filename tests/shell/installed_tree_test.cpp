// `cmake --install` into a scratch prefix holds everything the program reads,
// where the installed program looks for it.
#include <gtest/gtest.h>

#include "test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "help/help_system.h"
#include "shell/map_catalogue.h"
#include "util/files_and_paths.h"

using namespace kartavel;

// Installs the real build into a scratch prefix, checks that the expected files landed there, then
// checks that the program's own lookup functions resolve into that installed tree.
TEST(InstalledTree, HoldsEverythingTheProgramNeedsWhereItLooks)
{
    // QTemporaryDir deletes the prefix and everything installed into it when the test ends, so
    // each run starts from an empty tree.
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    QProcess install;
    // Merging stderr into stdout lets the exit-code check print cmake's error messages along with
    // its normal output.
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral("cmake"), {QStringLiteral("--install"), test::BinaryDir(),
                                            QStringLiteral("--prefix"), prefix.path()});
    // Waits at most 300000 ms (five minutes); a timeout fails here, before the exit code is read.
    ASSERT_TRUE(install.waitForFinished(300000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();

    const QString root = prefix.path();
    for (const QString &file : {
             QStringLiteral("bin/kartavel"),
             QStringLiteral("share/kartavel/customqt.txt"),
             QStringLiteral("share/kartavel/help/kartavel.qhc"),
             QStringLiteral("share/kartavel/help/kartavel.qch"),
             QStringLiteral("share/applications/kartavel.desktop"),
             QStringLiteral("share/metainfo/org.kartavel.kartavel.metainfo.xml"),
             QStringLiteral("share/mime/packages/kartavel.xml"),
             QStringLiteral("share/icons/hicolor/scalable/apps/kartavel.svg"),
             QStringLiteral("share/icons/hicolor/48x48/apps/kartavel.png"),
             QStringLiteral("share/icons/hicolor/256x256/apps/kartavel.png"),
             QStringLiteral("share/kartavel/Samples/Auto Numbers as Answers.mw1"),
             QStringLiteral("share/kartavel/Samples/Auto Numbers as Answers.mw2"),
         })
        EXPECT_TRUE(QFileInfo(root + u'/' + file).isFile()) << file.toStdString();
    // The isFile check above would also pass for a copy without execute permission; this one
    // checks the permission.
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/bin/kartavel")).isExecutable());

    // The installed program looks in ../share/kartavel and finds maps and help there.
    const QString data = ProgramFolderFor(root + QStringLiteral("/bin"));
    // Comparing canonical paths lets a result spelled as bin/../share/kartavel match the plain
    // share/kartavel path.
    EXPECT_EQ(QDir(data).canonicalPath(), QDir(root + QStringLiteral("/share/kartavel")).canonicalPath());
    const QString maps = FindMapFolder(data);
    ASSERT_FALSE(maps.isEmpty());
    // Lower bounds rather than exact counts, so adding maps or clipart does not break the test.
    EXPECT_GE(QDir(maps).entryList({QStringLiteral("*.mw0")}, QDir::Files).size(), 80);
    EXPECT_GE(QDir(data + QStringLiteral("/Clipart")).entryList(QDir::Files).size(), 24);
    help::UseCollectionFile(data + QStringLiteral("/help/kartavel.qhc"));
    EXPECT_TRUE(help::HelpAvailable());
    // The empty path undoes the collection chosen above before the temporary prefix is removed.
    help::UseCollectionFile(QString());

    // In a build the data sits beside the program.
    EXPECT_EQ(ProgramFolderFor(test::BinaryDir()), test::BinaryDir());
}
