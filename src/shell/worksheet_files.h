#pragma once
// The Save, Save As and Open commands for worksheet file pairs
// (modSaveOpenWorksheets), with their dialogs and messages, and what each
// window last read or wrote: the state it was saved in (for the unsaved-
// changes mark and question) and the files on disk as they were then (so
// that a stale window never writes over newer work). They act on the active
// worksheet; the main window runs them. Everything that saves comes here;
// nothing here asks about unsaved changes (shell/unsaved_changes does).
#include <QString>
#include <functional>
#include <optional>

#include "files/worksheet_record.h"

namespace kartavel {

class Worksheet;
class frmMap;
class ErrorScope;

// The program's one WorksheetRecord: rebuilt by every save, emptied and
// refilled by every open and applied by the window the open creates.
WorksheetRecord &TheWorksheetRecord();
// The settings file path of the latest open.
QString &OpenedFilePath();

// Save: writes the active worksheet's pair to its path without a dialog;
// a worksheet never saved goes through Save As. It asks first when the
// files changed on disk since this window read or wrote them, and never
// writes an empty map over a map picture that could not be read (it offers
// Save As instead). True when the pair was written.
bool SaveWs();
// Save As: asks for the path, checks the disk space, writes the pair,
// remembers the path, tells the user and records the path in the recent
// list. Answers the path saved, or nothing.
std::optional<QString> SaveWorksheet();
// Open: the path given (a recent file or a handed-over path; empty texts
// included) or, with none, the path chosen in the open dialog. A worksheet
// that is open already is not opened twice: its window comes to the front.
// A damaged settings file raises error 31036 for the caller to explain.
// The dialog starts in the folder a worksheet was last opened from or saved
// to (any way: the dialog, the recent list, the command line) and offers
// `samplesFolder` in its side bar when it exists.
void OpenWorksheet(const std::optional<QString> &requestedPath = std::nullopt,
                   const QString &samplesFolder = QString());

// The worksheet as it is now is the saved state (after a save or an open,
// or when a new worksheet is finished).
void MarkWorksheetSaved(Worksheet &ws);
// The same for a worksheet just made, when it has no saved state yet (a
// window's first showing).
void MarkNewWorksheetFinished(Worksheet &ws);
// Whether the worksheet differs from its saved state (false for one the
// program has not seen finished yet). "Differs" means: what a save would
// write now is not what was written or read then (the settings record's
// bytes, and the map picture apart from which objects are selected).
bool WorksheetModified(Worksheet &ws);
// The worksheet's window caption with an asterisk when it differs.
void RefreshModifiedMark(Worksheet &ws);
// Forgets the worksheet (its window closed).
void ForgetWorksheet(Worksheet &ws);

// The open worksheet window whose settings file is `path` (the same file,
// also through a link or another name), or none.
frmMap *WindowOfFile(const QString &path);

// Step 10 of Save As: the main window's recent-file list update.
void SetRecentFileRecorder(std::function<void(const QString &)> recorder);

// Makes a new window from TheWorksheetRecord, read from `path` (its map
// picture beside it), in the record's orientation and captioned `caption`;
// it was never saved, so Save asks where. Step `step` of `es`; answers
// nullptr when the window could not be made (the error is reported).
frmMap *OpenRecordAsUntitledWindow(const QString &path, const QString &caption, ErrorScope &es, int step);

// The saved-worksheet set-up's step that applies TheWorksheetRecord (from
// OpenedFilePath) to the window being loaded.
void ApplyOpenedRecord(Worksheet &ws);

} // namespace kartavel
