#include "shell/startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QStringList>

#include "settings/settings_store.h"
#include "shell/main_window.h"
#include "shell/open_requests.h"
#include "shell/single_instance.h"
#include "shell/splash.h"
#include "util/files_and_paths.h"
#include "util/utilities.h"

namespace kartavel {
namespace {
struct StartState {
    QString userDataFolder;
    QString helpFilePath;
    QPointer<MainWindow> mainWindow;
    QPointer<HandOffServer> server;
};

StartState &State()
{
    static StartState state;
    return state;
}

constexpr float kSplashSeconds = 2.0f;
} // namespace

StartResult Main()
{
    // 1. A second start hands its file to the running copy and ends before
    // it shows a window, sets the settings root or touches a folder.
    InstanceClaim claim = ClaimInstance();
    if (claim.state == InstanceState::AlreadyRunning) {
        SendToPrevInstance(claim.connection.get(), CommandLineText());
        return StartResult::Ended;
    }
    if (claim.server) {
        // Lives as long as the program; closing it removes the socket file.
        claim.server->setParent(QCoreApplication::instance());
        State().server = claim.server.release();
    }

    // 2.-4.
    SetSettingsRoot(QStringLiteral("Software\\Tessaly\\Kartavel 2"));
    State().helpFilePath = ProgramFolder() + QStringLiteral("/Kartv.chm");
    SetupDataFolders();

    // 5.-6.
    {
        SplashWindow splash;
        splash.show();
        PauseForEvents(kSplashSeconds);
        // 7.
        splash.close();
    }
    auto *window = new MainWindow;
    window->setAttribute(Qt::WA_DeleteOnClose);
    State().mainWindow = window;
    window->showMaximized();
    window->Load();

    // Files handed over during the splash wait open now; later ones as they come.
    if (State().server) {
        State().server->startDelivering([](const QString &path) {
            // The user just asked for this file: bring the running copy forward.
            if (MainWindow *w = frmMenu()) {
                if (w->isMinimized())
                    w->showMaximized();
                w->raise();
                w->activateWindow();
            }
            ReceivePassedFile(path);
        });
    }
    return StartResult::Running;
}

void SendToPrevInstance(QLocalSocket *connection, const QString &commandLine)
{
    if (!connection)
        return;
    if (!commandLine.isEmpty())
        SendHandOff(*connection, CommandLineFile(commandLine));
    connection->disconnectFromServer();
}

QString CommandLineText()
{
    QStringList args = QCoreApplication::arguments();
    if (!args.isEmpty())
        args.removeFirst();
    return args.join(u' ');
}

QString CommandLineFile(const QString &commandLine)
{
    QString path = commandLine;
    if (path.size() >= 2 && path.front() == u'"' && path.back() == u'"')
        path = path.mid(1, path.size() - 2);
    return GetLongFileName(path);
}

QString GetSpecialFolder(const QString &name)
{
    if (name != QLatin1String("AppData"))
        return QString();
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return QString();
    return folder;
}

void SetupDataFolders()
{
    const QString appData = GetSpecialFolder(QStringLiteral("AppData"));
    const QString maker = appData + QStringLiteral("/Ambertide");
    if (!DirExists(maker))
        QDir().mkdir(maker);
    State().userDataFolder = maker + QStringLiteral("/Kartavel");
    if (!DirExists(State().userDataFolder))
        QDir().mkdir(State().userDataFolder);
}

const QString &UserDataFolder()
{
    return State().userDataFolder;
}

QString ProgramFolder()
{
    return QCoreApplication::applicationDirPath();
}

const QString &HelpFilePath()
{
    return State().helpFilePath;
}

MainWindow *frmMenu()
{
    return State().mainWindow;
}

HandOffServer *RunningHandOffServer()
{
    return State().server;
}

} // namespace kartavel
