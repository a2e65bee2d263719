#pragma once
// A saved worksheet as a pair of files, without any dialog or message: the
// settings file ("name.mw1", the WorksheetRecord) and the canvas picture
// ("name.mw2", the map with the teacher's drawings in the canvas's own
// format).
#include <QString>
#include <QStringList>

#include "files/worksheet_record.h"
#include "util/error.h"

class QWidget;

namespace kartavel {

class Worksheet;

// The canvas picture beside a settings file. Saving: the settings path with
// its extension replaced by ".mw2" (".mw2" appended when it has none), so
// that "unit.ws" never writes over another worksheet's "uni.mw2". Reading: the settings path
// with its last character made "2"; when that file is missing but the saving
// rule's file is there (a settings file whose extension is not ".mw1"), that
// one, so that every pair the program wrote opens again.
QString PicturePathForSaving(const QString &settingsPath);
QString PicturePathForReading(const QString &settingsPath);

// The files a worksheet was opened from or last saved to (its settings file
// and map picture), which no export may write over.
QStringList WorksheetInputs(const Worksheet &ws);

// Writes both files of the pair for `ws` (and its window's controls, when
// `window` is given). Each goes to a temporary file in its folder first;
// only when both are complete is the picture renamed over the old one, then
// the settings file (util/atomic_write.h). A failure raises its error
// (marked forUser where the teacher can act on it) and leaves the earlier
// pair as it was.
void WriteWorksheetPair(Worksheet &ws, QWidget *window, const QString &settingsPath);

// Puts a record read from `settingsPath` back onto `ws` and loads the canvas
// picture (the saved-worksheet set-up's ApplyWorksheetRecord step). Sets
// mlngMapFileSize to the picture file's size, or -1 when it cannot be
// opened. Answers the picture's error (number 0 when it loaded); the rest of
// the worksheet is restored either way.
Error ApplyWorksheetRecord(const WorksheetRecord &record, Worksheet &ws, QWidget *window,
                           const QString &settingsPath);

// The saved map's zoom and pan come back, the layers are found again and the
// frame is made the current group (LoadSavedMap without a window).
void LoadSavedMapView(Worksheet &ws);

// Opens a saved worksheet as a document without any window, dialog or
// message, for printing and export from the command line: a new worksheet
// in the worksheet list, set up along the saved-worksheet path, active.
// Raises the settings file's error (31036 when it is damaged) before
// anything is created; a map picture that cannot be read leaves the map
// empty and is told through `mapError`.
Worksheet &OpenWorksheetDocument(const QString &settingsPath, Error *mapError = nullptr);

} // namespace kartavel
