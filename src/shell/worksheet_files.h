#pragma once
// The Save, Save As and Open commands for worksheet file pairs
// (modSaveOpenWorksheets), with their dialogs and messages. They act on the
// active worksheet; the main window runs them.
#include <QString>
#include <functional>
#include <optional>

#include "files/worksheet_record.h"


namespace kartavel {

class Worksheet;
class frmMap;

// The program's one WorksheetRecord: rebuilt by every save, emptied and
// refilled by every open and applied by the window the open creates.
WorksheetRecord &TheWorksheetRecord();
// The settings file path of the latest open.
QString &OpenedFilePath();

// Save: writes the active worksheet's pair to its path without a dialog;
// a worksheet never saved goes through Save As. True when the pair was
// written.
bool SaveWs();
// Save As: asks for the path, checks the disk space, writes the pair,
// remembers the path, tells the user and records the path in the recent
// list. Answers the path saved, or nothing.
std::optional<QString> SaveWorksheet();
// Open: the path given (a recent file or a handed-over path; empty texts
// included) or, with none, the path chosen in the open dialog. A damaged
// settings file raises error 31036 for the caller to explain.
void OpenWorksheet(const std::optional<QString> &requestedPath = std::nullopt);

// Step 10 of Save As: the main window's recent-file list update.
void SetRecentFileRecorder(std::function<void(const QString &)> recorder);

// The saved-worksheet set-up's step that applies TheWorksheetRecord (from
// OpenedFilePath) to the window being loaded.
void ApplyOpenedRecord(Worksheet &ws);

} // namespace kartavel
