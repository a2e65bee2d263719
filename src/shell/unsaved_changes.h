#pragma once
// Unsaved work is not thrown away: each worksheet remembers what it was like
// when it was last saved, opened or made, its window's caption carries an
// asterisk while it differs, and closing the window or leaving the program
// asks "Save changes to ...?" (Save, Don't Save, Cancel).
//
// "Differs" means: what a save would write now is not what was written or
// read then (the settings record's bytes, and the map picture apart from
// which objects are selected).
#include <QString>
#include <functional>

class QMdiArea;

namespace kartavel {

class Worksheet;

// The worksheet as it is now is the saved state.
void MarkWorksheetSaved(Worksheet &ws);
// Whether the worksheet differs from its saved state (false for one the
// program has not seen finished yet).
bool WorksheetModified(Worksheet &ws);
// The worksheet's window caption with the asterisk when it differs.
void RefreshModifiedMark(Worksheet &ws);
// Forgets the worksheet (its window closed).
void ForgetWorksheet(Worksheet &ws);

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
