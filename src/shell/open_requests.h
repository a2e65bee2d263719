#pragma once
// Pending requests to open a worksheet without the open dialog, and the hook
// through which they reach OpenWorksheet.
#include <QString>
#include <functional>
#include <optional>

namespace kartavel {

// OpenWorksheet takes the first request that is set, in this order, clears
// its flag and shows no dialog; with neither set it shows the open dialog.
struct OpenRequests {
    bool RecentFileRequested = false;
    QString RecentFilePath;
    bool PassedFileRequested = false;
    QString PassedFilePath;
};
OpenRequests &PendingOpen();

// The path of the first pending request, whose flag is cleared; nothing when
// neither is set (the open command then shows its dialog).
std::optional<QString> TakeOpenRequest();

// The open command installs itself here; until it does, a request stays
// pending. Returns the handler installed before.
using OpenWorksheetHandler = std::function<void()>;
OpenWorksheetHandler SetOpenWorksheetHandler(OpenWorksheetHandler handler);

// Runs the installed open command, if any.
void CallOpenWorksheet();

// The receiving end of a hand-off from a second start: records the path as
// the passed file and opens it. Runs once for every path handed over.
void ReceivePassedFile(const QString &path);

} // namespace kartavel
