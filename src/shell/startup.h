#pragma once
// The program's start: the single-copy test and hand-off, the process-wide
// paths, the per-user data folder, the splash and the main window.
#include <QString>

#include "util/files_and_paths.h"

class QLocalSocket;

namespace kartavel {

class MainWindow;
class HandOffServer;

enum class StartResult {
    Running, // the main window is shown; run the event loop
    Ended,   // a second start handed its file over (or had none): end now
};

// The entry point, called by main() once the QApplication exists:
//  1. previous-instance test; a second start hands over and ends
//  2. settings root   3. help file path   4. SetupDataFolders
//  5. splash          6. two seconds with events running
//  7. splash closed, main window frmMenu shown maximised
StartResult Main();

// The sending side of the hand-off: sends the command-line file to the
// running copy over the connection made by the previous-instance test and
// waits for it to arrive; with an empty command line it only asks whether
// the running copy answers (it opens nothing). True when the running copy
// answered: the caller then ends the process. False when it did not (no
// connection, or no answer within timeoutMs).
bool SendToPrevInstance(QLocalSocket *connection, const QString &commandLine, int timeoutMs = 10000);

// Tells the user that the running copy does not answer and asks whether to
// start another copy (opening `file` in it, when given). True for Yes.
bool AskToStartAnotherCopy(const QString &file);

// The arguments after the program's path, joined by blanks: the command
// line as the desktop or shell gave it.
QString CommandLineText();

// The file named on the command line: the first and last characters are
// removed only when both are double quotes (a shell that quotes the path);
// a desktop passes an unquoted path, which is taken as it is. Then the long
// form (GetLongFileName): a path that does not exist gives an empty text.
QString CommandLineFile(const QString &commandLine);

// "AppData": the user's application-data folder (the generic data location,
// ~/.local/share here), created if missing; empty for any other name or when
// there is none.
QString GetSpecialFolder(const QString &name);

// Sets UserDataFolder (application-data folder + "/Ambertide/Kartavel") and
// creates the folders that are missing; failures are skipped silently. When
// there is no application-data folder, a writable per-user one stands in
// (FallbackDataFolder), never a folder at the root of the file system.
void SetupDataFolders();
// ~/.local/share when it can be made and written, else a private folder of
// this user in the temporary folder; empty when neither can be had.
QString FallbackDataFolder();

const QString &UserDataFolder();
// The folder of the program, and the help file in it.
const QString &HelpFilePath();

// The main window and the running copy's receiving end once Main has made
// them (null before, and in a second start).
MainWindow *frmMenu();
HandOffServer *RunningHandOffServer();

} // namespace kartavel
