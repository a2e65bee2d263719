#pragma once
// Unsaved work is not thrown away: the window's caption carries an asterisk
// while a worksheet differs from what was last saved, opened or made
// (shell/worksheet_files keeps that state), and closing the window or
// leaving the program asks "Save changes to ...?" (Save, Don't Save, Cancel).
#include <QString>
#include <functional>

#include "shell/worksheet_files.h"

class QMdiArea;

namespace kartavel {

class Worksheet;

// Asks about one worksheet when it differs. True when its window may close:
// nothing to save, saved, or the user chose not to save.
bool ConfirmCloseWorksheet(Worksheet &ws);
// Asks about every open worksheet window in turn; false as soon as the user
// cancels (or a save does not happen). Windows are not closed here.
bool ConfirmCloseAll();

// Makes the error report's Cancel leave the program the normal way: the
// unsaved-changes question for every modified worksheet first, whose Cancel
// (or a save that fails) returns to the program; then `end` (by default the
// process ends at once). Answers the handler it replaced.
std::function<void()> InstallReportCancelQuit(std::function<void()> end = {});

// Watches the worksheet windows of the workspace: the saved state of a new
// window when it first shows, the caption mark after the user's changes,
// and the question before a window closes.
void WatchWorksheetArea(QMdiArea *area);

} // namespace kartavel
