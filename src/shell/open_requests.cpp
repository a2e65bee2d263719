#include "shell/open_requests.h"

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
    OpenWorksheetHandler old = std::move(Handler());
    Handler() = std::move(handler);
    return old;
}

void CallOpenWorksheet()
{
    if (Handler())
        Handler()();
}

void ReceivePassedFile(const QString &path)
{
    PendingOpen().PassedFileRequested = true;
    PendingOpen().PassedFilePath = path;
    CallOpenWorksheet();
}

} // namespace kartavel
