#include "shell/startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QStringList>
#include <unistd.h>

#include "help/help_system.h"
#include "settings/app_settings.h"
#include "shell/tips_dialog.h"
#include "settings/settings_store.h"
#include "shell/main_window.h"
#include "shell/open_requests.h"
#include "shell/single_instance.h"
#include "shell/splash.h"
#include "util/files_and_paths.h"
#include "util/message_box.h"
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
        const QString commandLine = CommandLineText();
        if (SendToPrevInstance(claim.connection.get(), commandLine))
            return StartResult::Ended;
        // The running copy is hung or too busy to answer: say so rather than
        // end without a word, and let the user work in a copy of their own.
        if (!AskToStartAnotherCopy(commandLine.isEmpty() ? QString() : CommandLineFile(commandLine)))
            return StartResult::Ended;
        claim = InstanceClaim{}; // this copy runs without the hand-off
    }
    if (claim.server) {
        // Lives as long as the program; closing it removes the socket file.
        claim.server->setParent(QCoreApplication::instance());
        State().server = claim.server.release();
    }

    // 2.-4.
    SetSettingsRoot(QStringLiteral("Software\\Tessaly\\Kartavel 2"));
    ConvertLegacySettingsEncoding();
    State().helpFilePath = help::CollectionFile();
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
    // What the window reads at start (settings, data files, recent files, the
    // font list) is read before it shows: a window on screen is painted only
    // once the program is back in its event loop, and shows black until then.
    window->Load(false);
    window->showMaximized();
    // The worksheet named on the command line opens into the shown window.
    window->OpenCommandLineFile();
    // 8.
    if (!AppSettings().Tips)
        ShowTips(window);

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

bool SendToPrevInstance(QLocalSocket *connection, const QString &commandLine, int timeoutMs)
{
    if (!connection)
        return false; // it did not even accept the connection
    const bool answered = commandLine.isEmpty()
                              ? PingRunningCopy(*connection, timeoutMs)
                              : SendHandOff(*connection, CommandLineFile(commandLine), timeoutMs);
    connection->disconnectFromServer();
    return answered;
}

bool AskToStartAnotherCopy(const QString &file)
{
    const QString text =
        file.isEmpty()
            ? QStringLiteral("Kartavel 2 is already running, but it does not answer.\r\n\r\n"
                             "Do you want to start another copy of Kartavel 2?")
            : QStringLiteral("Kartavel 2 is already running, but it does not answer, so the file \"%1\" "
                             "could not be handed to it.\r\n\r\n"
                             "Do you want to open the file in another copy of Kartavel 2?")
                  .arg(file);
    return ShowMessageBox(text, box::kYesNo | box::kExclamation, QStringLiteral("Kartavel 2")) ==
           BoxAnswer::Yes;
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
    return AppDataRoot();
}

QString FallbackDataFolder()
{
    return FallbackDataRoot();
}

void SetupDataFolders()
{
    QString appData = GetSpecialFolder(QStringLiteral("AppData"));
    if (appData.isEmpty())
        appData = FallbackDataFolder();
    if (appData.isEmpty()) {
        // Nowhere to keep the teacher's files: the custom list starts empty
        // and its reader says why, rather than writing to the root folder.
        State().userDataFolder.clear();
        return;
    }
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
