#pragma once
// Where the file dialogs start: the folder used last for the same kind of
// file (kept in the settings store, so it holds across runs); the first
// time, the user's documents folder if there is one, else home. And the
// name they offer: the worksheet's own, never a folder's.
#include <QString>

namespace kartavel {

// The kinds of file whose folders are remembered, one value each under
// "\Folders".
namespace folders {
inline const QString kWorksheets = QStringLiteral("Worksheets");
inline const QString kPlaceNameLists = QStringLiteral("PlaceNameLists");
// Exported files go by their extension: "Export png", "Export pdf", ...
QString ExportKind(const QString &extension);
} // namespace folders

// The XDG documents folder when it exists, else the home folder.
QString DocumentsFolder();

// The remembered folder of `kind` when it still exists, else DocumentsFolder().
QString DialogStartFolder(const QString &kind);

// The same for a file made from a worksheet (an export): the first time,
// beside `besideFile` (the worksheet's own file) when there is one, else
// where worksheets were last opened or saved (else DocumentsFolder()).
QString DialogStartFolderBeside(const QString &kind, const QString &besideFile);

// Remembers the folder of `chosenFile` for `kind`.
void RememberDialogFolder(const QString &kind, const QString &chosenFile);

// The name a save or export dialog offers for a worksheet: the saved file's
// name without its extension, else the map's name from a catalogue caption
// ("Map Worksheet 3:  World - Mercator Projection" -> "World - Mercator
// Projection"), else the caption; characters no file name may hold become
// "-". Empty when nothing usable is left.
QString SuggestedFileName(const QString &savedPath, const QString &caption);

} // namespace kartavel
