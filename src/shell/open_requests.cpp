/*
 * Keeps the pending open requests and the installed open command in function-local statics.
 * TakeOpenRequest hands out a recent-file request before a passed-file request and clears the flag
 * of the one it returns. Until a handler is installed, CallOpenWorksheet only tells the user about
 * a passed file.
 */
#include "shell/open_requests.h"

#include "util/error_reporting.h"
#include "util/message_box.h"

namespace kartavel {
namespace {
OpenWorksheetHandler &Handler()
{
    static OpenWorksheetHandler handler;
    return handler;
}
} // namespace

OpenRequests &PendingOpen()
{
    static OpenRequests requests;
    return requests;
}

std::optional<QString> TakeOpenRequest()
{
    OpenRequests &r = PendingOpen();
    if (r.RecentFileRequested) {
        r.RecentFileRequested = false;
        return r.RecentFilePath;
    }
    if (r.PassedFileRequested) {
        r.PassedFileRequested = false;
        return r.PassedFilePath;
    }
    return std::nullopt;
}

OpenWorksheetHandler SetOpenWorksheetHandler(OpenWorksheetHandler handler)
{
    // Moves the current handler out and then assigns the new one into the same static.
    OpenWorksheetHandler old = std::move(Handler());
    Handler() = std::move(handler);
    return old;
}

void CallOpenWorksheet()
{
    if (Handler()) {
        Handler()();
        return;
    }
    // Until the open command is built, a file handed over or named on the
    // command line is not silently dropped.
    if (PendingOpen().PassedFileRequested) {
        PendingOpen().PassedFileRequested = false;
        ShowMessageBox(QStringLiteral("The worksheet \"%1\" cannot be opened yet: this version of "
                                      "Kartavel 2 does not open saved worksheets.")
                           .arg(PendingOpen().PassedFilePath),
                       box::kOkOnly | box::kInformation, kAppTitle);
    }
}

void ReceivePassedFile(const QString &path)
{
    // The flag and path are set before the call, so the handler can pick them up through
    // TakeOpenRequest.
    PendingOpen().PassedFileRequested = true;
    PendingOpen().PassedFilePath = path;
    CallOpenWorksheet();
}

} // namespace kartavel
