/*
 * Makes a Version B window in four moves. It writes the source worksheet's file pair into a
 * temporary folder, reads the record back, and opens it as a new untitled window. It then deals
 * that copy's auto numbers out again with the given seed, leaving an empty undo history and a
 * tooltip naming the seed.
 */
#include "shell/version_b_window.h"

#include <QTemporaryDir>
#include <QUndoStack>

#include "files/saved_worksheet.h"
#include "files/worksheet_record.h"
#include "layout/version_b.h"
#include "settings/dialog_folders.h"
#include "shell/map_window.h"
#include "shell/worksheet_files.h"
#include "shell/worksheet_files.h"
#include "util/error.h"
#include "util/error_reporting.h"
#include "util/message_box.h"
#include "worksheet/worksheet.h"
#include "worksheet/worksheet_globals.h"

namespace kartavel {

namespace {
const QString kModule = QStringLiteral("frmMap");
} // namespace

frmMap *MakeVersionBWindow(frmMap &source, quint32 seed)
{
    Worksheet &from = source.ws();
    // A worksheet without auto numbers has nothing to redeal: no window opens and no message is
    // shown.
    if (!HasAutoNumbers(from))
        return nullptr;
    const QString name = SuggestedFileName(from.mstrSavedWorksheetPath, from.caption);
    // The copy goes through the worksheet's own file pair in a private
    // folder, so it is exactly what opening a saved copy would give.
    QTemporaryDir folder;
    // QTemporaryDir removes the folder and the pair in it when this function returns, after the
    // window has been loaded from it.
    const QString path = folder.path() + QStringLiteral("/copy.mw1");
    try {
        if (!folder.isValid())
            Raise(err::kPathFileAccess, QStringLiteral("no temporary folder: %1").arg(folder.errorString()));
        WriteWorksheetPair(from, &source, path);
        // OpenRecordAsUntitledWindow builds the window from this shared record, so it must be
        // filled before that call.
        TheWorksheetRecord() = ReadWorksheetRecordFile(path);
    } catch (const KartavelError &e) {
        ShowMessageBox(QStringLiteral("Version B cannot be made: %1").arg(e.error().description),
                       box::kOkOnly | box::kExclamation, kAppTitle);
        return nullptr;
    }
    ErrorScope es(kModule, QStringLiteral("MakeVersionB"));
    frmMap *window = OpenRecordAsUntitledWindow(path, name + QStringLiteral(" (B)"), es, 1);
    if (!window)
        return nullptr;
    Worksheet &ws = window->ws();
    es.step(2, [&] { MakeVersionB(ws, seed); });
    // Cleared after the redeal, so Undo cannot take the window back to the source's numbers.
    ws.mdMap.undoStack().clear();
    window->captionToolTip = VersionBSeedTip(seed);
    window->viewChanged();
    window->pageChanged();
    window->mapChanged();
    window->updateVersionBCommand();
    es.step(3, [&] { ShowWorksheetWindow(*window); });
    // The window was marked saved as the plain copy before the redeal, so the caption mark
    // compares against that copy.
    RefreshModifiedMark(ws);
    return window;
}

void MakeVersionBCommand(Worksheet *active)
{
    if (frmMap *window = WindowOf(active))
        MakeVersionBWindow(*window, NewVersionBSeed());
}

} // namespace kartavel
