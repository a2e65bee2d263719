/*
 * Checks the start-up steps: turning a command line into an existing worksheet path, finding and
 * creating the per-user data folders, passing a received path to the installed open command or
 * telling the user, and whether a worksheet window is active. The later tests run Main itself,
 * then start the built program a second time, which must hand its file to this process through the
 * hand-off server. PendingOpen(), the open-command handler, the settings root and the data folder
 * are shared by the whole process, and each test that changes them puts them back.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <unistd.h>

#include "settings/settings_store.h"
#include "util/error_reporting.h"
#include "shell/main_window.h"
#include "shell/open_requests.h"
#include "shell/single_instance.h"
#include "shell/splash.h"
#include "shell/startup.h"
#include "test_support.h"
#include "util/utilities.h"

using namespace kartavel;

TEST(Startup, CommandLineFile)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // The canonical folder is used because the ".." case expects the resolved plain path back, so
    // every expected path must already be in resolved form.
    const QString dir = QFileInfo(tmp.path()).canonicalFilePath();
    const QString plain = dir + QStringLiteral("/plain.mw1");
    const QString spaced = dir + QStringLiteral("/My maps é/Ünit 3 地図.mw1");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(spaced).path()));
    for (const QString &p : {plain, spaced}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A pair of quotes round the whole path is stripped and blanks never split it; a path is
    // returned only when the file exists, so a quote left at one end gives a name that is not
    // there and an empty result.
    const QString q = QStringLiteral("\"");
    const struct {
        QString commandLine;
        QString expected;
    } cases[] = {
        {q + plain + q, plain},   // the shell's quoted path
        {plain, plain},           // a desktop's unquoted path stays whole
        {q + spaced + q, spaced}, // blanks and non-ASCII
        {spaced, spaced},         //
        {q + dir + QStringLiteral("/My maps é/../plain.mw1") + q, plain}, // long form
        {q + dir + QStringLiteral("/missing.mw1") + q, QString()},        // missing file
        {q + plain, QString()},                                           // one quote only: not stripped
        {plain + q, QString()},                                           //
        {q + q, QString()},                                               //
        {q, QString()},                                                   //
        {QString(), QString()},                                           //
    };
    for (const auto &c : cases)
        EXPECT_EQ(CommandLineFile(c.commandLine), c.expected) << c.commandLine.toStdString();
}

TEST(Startup, GetSpecialFolder)
{
    const QString data = test::TestRoot() + QStringLiteral("/data");
    QDir(data).removeRecursively();
    EXPECT_EQ(GetSpecialFolder(QStringLiteral("AppData")), data);
    EXPECT_TRUE(QFileInfo(data).isDir()); // created when missing
    EXPECT_EQ(GetSpecialFolder(QStringLiteral("Personal")), QString());
    EXPECT_EQ(GetSpecialFolder(QString()), QString());
}

TEST(Startup, SetupDataFoldersCreatesOnlyWhatIsMissing)
{
    const QString data = test::TestRoot() + QStringLiteral("/data");
    const QString maker = data + QStringLiteral("/Ambertide");
    const QString user = maker + QStringLiteral("/Kartavel");
    const struct {
        const char *name;
        bool makerExists;
        bool userExists;
    } cases[] = {
        {"first start", false, false},
        {"maker folder there", true, false},
        {"both there", true, true},
    };
    for (const auto &c : cases) {
        // Each case starts with no data folder and builds only the folders it names.
        QDir(data).removeRecursively();
        if (c.makerExists) {
            ASSERT_TRUE(QDir().mkpath(maker));
            QFile keep(maker + QStringLiteral("/other.txt"));
            ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
        }
        if (c.userExists) {
            ASSERT_TRUE(QDir().mkpath(user));
            QFile keep(user + QStringLiteral("/customqt.txt"));
            ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
            keep.write("mine");
        }
        SetupDataFolders();
        EXPECT_EQ(UserDataFolder(), user) << c.name;
        EXPECT_TRUE(QFileInfo(user).isDir()) << c.name;
        // other.txt surviving exactly when the maker folder was made beforehand shows an existing
        // folder is kept, not cleared; the user file's content "mine" is checked below for the
        // same reason.
        EXPECT_EQ(QFileInfo::exists(maker + QStringLiteral("/other.txt")), c.makerExists) << c.name;
        if (c.userExists) {
            QFile kept(user + QStringLiteral("/customqt.txt"));
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), QByteArray("mine")) << c.name;
        }
    }
}

TEST(Startup, ReceivingEndOpensEveryPathHandedOver)
{
    QStringList opened;
    // Stands in for the open command: it expects the request flag to be set for each path, records
    // the path and clears the flag again.
    const OpenWorksheetHandler old = SetOpenWorksheetHandler([&] {
        ASSERT_TRUE(PendingOpen().PassedFileRequested);
        opened.append(PendingOpen().PassedFilePath);
        PendingOpen().PassedFileRequested = false; // as the open command does
    });
    const QStringList paths{QStringLiteral("/a/one.mw1"), QStringLiteral("/a/one.mw1"), QString(),
                            QStringLiteral("/b/two é.mw1")};
    for (const QString &p : paths)
        ReceivePassedFile(p);
    // Every hand-over is passed on in the order received, duplicates and the empty path included.
    EXPECT_EQ(opened, paths); // the same path twice opens twice; an empty one is passed on too
    SetOpenWorksheetHandler(old);

    // Without an open command the user is told, once, that the file cannot
    // be opened yet (it used to be dropped without a word).
    test::BoxRecorder boxes;
    // The path appears quoted in the box text, and the request is not left pending afterwards.
    ReceivePassedFile(QStringLiteral("/c/later.mw1"));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(boxes.boxes[0].text.contains(QLatin1String("\"/c/later.mw1\" cannot be opened yet")))
        << boxes.boxes[0].text.toStdString();
    EXPECT_FALSE(PendingOpen().PassedFileRequested);
    // A default OpenRequests clears the shared request for later tests.
    PendingOpen() = OpenRequests();
}

TEST(Startup, MainWindowAnswersWorksheetIsOpen)
{
    {
        MainWindow w;
        EXPECT_EQ(w.objectName(), QStringLiteral("frmMenu"));
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Kartavel 2"));
        EXPECT_EQ(w.centralWidget(), w.workspace());
        EXPECT_FALSE(WorksheetIsOpen());
        // A plain widget in a sub-window is enough: WorksheetIsOpen turns true once a sub-window
        // is shown and active.
        QMdiSubWindow *sub = w.workspace()->addSubWindow(new QWidget);
        w.show();
        sub->show();
        w.workspace()->setActiveSubWindow(sub);
        EXPECT_TRUE(WorksheetIsOpen());
        sub->close();
        // Deleted at once rather than left to a later event-loop turn, so the check that follows
        // sees no sub-window.
        delete sub;
        EXPECT_FALSE(WorksheetIsOpen());
    }
    EXPECT_FALSE(WorksheetIsOpen()); // the main window is gone
}

// The whole first start in this process, then a real second start handing a
// file over to it.
TEST(Startup, MainRunsInOrderAndReceivesHandOffs)
{
    // A different root is set first so the check below shows Main itself sets the program's root.
    SetSettingsRoot(QStringLiteral("elsewhere"));
    QElapsedTimer clock;
    clock.start();
    // Main returns Running with the program still up, so the test can go on to inspect it in this
    // process.
    ASSERT_EQ(Main(), StartResult::Running);
    EXPECT_GE(clock.elapsed(), 2000); // the splash showed for two seconds
    // The hand-off is watched here in place of the open command the main window installed.
    QStringList opened;
    // Installed after Main, replacing its open command; unlike the real command it leaves the
    // request flag set, which is why the flag is still set at the end.
    const OpenWorksheetHandler old =
        SetOpenWorksheetHandler([&] { opened.append(PendingOpen().PassedFilePath); });

    EXPECT_EQ(SettingsRoot(), QStringLiteral("Software\\Tessaly\\Kartavel 2"));
    EXPECT_EQ(HelpFilePath(), QCoreApplication::applicationDirPath() + QStringLiteral("/help/kartavel.qhc"));
    EXPECT_EQ(UserDataFolder(), test::TestRoot() + QStringLiteral("/data/Ambertide/Kartavel"));
    EXPECT_TRUE(QFileInfo(UserDataFolder()).isDir());

    MainWindow *w = frmMenu();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Kartavel 2"));
    for (QWidget *top : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<SplashWindow *>(top) && top->isVisible()) << "splash still shown";

    ASSERT_NE(RunningHandOffServer(), nullptr);
    QTemporaryDir tmp;
    const QString file = QFileInfo(tmp.path()).canonicalFilePath() + QStringLiteral("/lesson.mw1");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    QProcess second;
    // The second process gets the path wrapped in quotes as one argument, the form CommandLineFile
    // strips; it must hand the path over and exit with code 0.
    second.start(test::BinaryDir() + QStringLiteral("/kartavel"), {QStringLiteral("\"") + file + u'"'});
    QElapsedTimer wait;
    wait.start();
    // Events are processed while waiting so the hand-off server in this process can take the
    // connection; the loop ends once the second process has ended and a path has arrived, or after
    // 20 seconds.
    while ((second.state() != QProcess::NotRunning || opened.isEmpty()) && wait.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        second.waitForFinished(10);
    }
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(opened, QStringList{file});
    EXPECT_TRUE(PendingOpen().PassedFileRequested);
    EXPECT_EQ(PendingOpen().PassedFilePath, file);

    SetOpenWorksheetHandler(old);
    PendingOpen() = OpenRequests();
    // Main leaves the server and the main window alive, so the test deletes both itself.
    delete RunningHandOffServer();
    delete w;
}

TEST(Startup, WithoutADataFolderAWritablePerUserOneStandsIn)
{
    // Neither XDG_DATA_HOME nor the home folder can be made (a file stands
    // where their folders would be): the folder must not become
    // "/Ambertide" at the root, which a program run as root would create.
    QTemporaryDir tmp;
    const QString blocker = tmp.filePath(QStringLiteral("a-file"));
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Both variables are saved and put back right after UserDataFolder is read, before any of the
    // checks run.
    const QByteArray oldData = qgetenv("XDG_DATA_HOME"), oldHome = qgetenv("HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(blocker + QStringLiteral("/data")));
    qputenv("HOME", QFile::encodeName(blocker + QStringLiteral("/home")));
    ASSERT_EQ(GetSpecialFolder(QStringLiteral("AppData")), QString());
    // Whether the per-user temp folder, named with the process's user id, already existed is noted
    // so only a folder this test made is removed at the end.
    const QString temp = QDir::tempPath() + QStringLiteral("/kartavel-%1").arg(getuid());
    const bool tempThere = QFileInfo::exists(temp);
    SetupDataFolders();
    const QString folder = UserDataFolder();
    qputenv("XDG_DATA_HOME", oldData);
    qputenv("HOME", oldHome);

    EXPECT_FALSE(folder.startsWith(QLatin1String("/Ambertide"))) << folder.toStdString();
    EXPECT_TRUE(folder.startsWith(QDir::tempPath() + QStringLiteral("/kartavel-"))) << folder.toStdString();
    EXPECT_TRUE(folder.endsWith(QLatin1String("/Ambertide/Kartavel"))) << folder.toStdString();
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(QFileInfo(folder).isWritable());
    SetupDataFolders(); // back to the test's own folder
    if (!tempThere)
        QDir(temp).removeRecursively();
}
