#include "shell/worksheet_files.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QFileInfo>

#include "files/saved_worksheet.h"
#include "shell/unsaved_changes.h"
#include "settings/app_settings.h"
#include "settings/dialog_folders.h"
#include "util/error_reporting.h"
#include "util/disks.h"
#include "util/file_dialog.h"
#include "util/files_and_paths.h"
#include "util/message_box.h"
#include "shell/map_window.h"
#include "worksheet/worksheet.h"
#include "worksheet/worksheet_globals.h"

namespace kartavel {
namespace {

const QString kModule = QStringLiteral("modSaveOpenWorksheets");
// Room for the settings file; the map picture's size comes on top.
constexpr double kSettingsAllowance = 125000;

std::function<void(const QString &)> &Recorder()
{
    static std::function<void(const QString &)> recorder;
    return recorder;
}

Error &OpenedMapError()
{
    static Error error;
    return error;
}

// The hourglass for as long as a command works; restored however it ends.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { restore(); }
    void restore()
    {
        if (mOn)
            QApplication::restoreOverrideCursor();
        mOn = false;
    }

private:
    bool mOn = true;
};

void Inform(const QString &text)
{
    ShowMessageBox(text, box::kInformation, kAppTitle);
}

// Where Save As starts: beside the worksheet's own file, else in the folder
// a worksheet was last opened from or saved to.
QString SaveFolder(const Worksheet &ws)
{
    if (!ws.mstrSavedWorksheetPath.isEmpty()) {
        const QString own = QFileInfo(ws.mstrSavedWorksheetPath).absolutePath();
        if (QFileInfo(own).isDir())
            return own;
    }
    return DialogStartFolder(folders::kWorksheets);
}

bool SameFile(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QFileInfo x(a), y(b);
    return x.exists() && y.exists() ? x.canonicalFilePath() == y.canonicalFilePath()
                                    : x.absoluteFilePath() == y.absoluteFilePath();
}

// Save As writes the map picture beside the chosen name. A file already
// there is this worksheet's own picture, or the partner of the ".mw1" file
// the teacher agreed to replace; anything else may be another worksheet's
// map and is replaced only when the teacher says so.
bool PictureMayBeReplaced(const Worksheet &ws, const QString &path, const QString &picturePath)
{
    // Nothing there, or something no save replaces (a folder, a device): the
    // save itself says so.
    if (!QFileInfo(picturePath).isFile())
        return true;
    if (SameFile(picturePath, PicturePathForSaving(ws.mstrSavedWorksheetPath)) ||
        SameFile(picturePath, PicturePathForReading(ws.mstrSavedWorksheetPath)))
        return true;
    if (QFileInfo::exists(path) && path.endsWith(QStringLiteral(".mw1"), Qt::CaseInsensitive))
        return true;
    return ShowMessageBox(QStringLiteral("The map of this worksheet is saved as %1, and a file of that name "
                                         "already exists. It may belong to another worksheet.\r\n\r\n"
                                         "Do you want to replace it?")
                              .arg(QDir::toNativeSeparators(picturePath)),
                          box::kYesNo | box::kExclamation, kAppTitle) == BoxAnswer::Yes;
}

} // namespace

WorksheetRecord &TheWorksheetRecord()
{
    static WorksheetRecord record;
    return record;
}

QString &OpenedFilePath()
{
    static QString path;
    return path;
}

void SetRecentFileRecorder(std::function<void(const QString &)> recorder)
{
    Recorder() = std::move(recorder);
}

bool SaveWs()
{
    Worksheet *ws = gfrmActiveWorksheet();
    if (!ws)
        return false;
    if (ws->mstrSavedWorksheetPath.isEmpty())
        return SaveWorksheet().has_value();
    ErrorScope es(kModule, QStringLiteral("SaveWs"));
    BusyCursor busy;
    // Both files, so that map edits made since the last Save As are kept too.
    const bool saved = es.step(3, [&] { WriteWorksheetPair(*ws, WindowOf(ws), ws->mstrSavedWorksheetPath); });
    if (saved)
        MarkWorksheetSaved(*ws);
    return saved;
}

std::optional<QString> SaveWorksheet()
{
    Worksheet *ws = gfrmActiveWorksheet();
    if (!ws)
        return std::nullopt;
    ErrorScope es(kModule, QStringLiteral("SaveWorksheet"), true);
    QString path;
    es.step(1, [&] {
        FileDialogRequest r;
        r.mode = FileDialogRequest::Save;
        r.title = QStringLiteral("Save Worksheet As");
        r.filter = QStringLiteral("Worksheet Files (*.mw1)|*.mw1");
        r.defaultExtension = QStringLiteral("mw1");
        r.promptOverwrite = true;
        r.folder = SaveFolder(*ws);
        r.fileName = SuggestedFileName(ws->mstrSavedWorksheetPath, ws->caption);
        path = ShowFileDialog(r);
    });
    if (path.isEmpty())
        return std::nullopt;
    RememberDialogFolder(folders::kWorksheets, path);

    const QString picturePath = PicturePathForSaving(path);
    if (!es.step(4, [&] {
            if (!PictureMayBeReplaced(*ws, path, picturePath))
                Raise(err::kDialogCancelled, QString());
        }))
        return std::nullopt;

    BusyCursor busy;
    // Free space that cannot be measured is no reason to refuse: the save is
    // tried, and a failing one leaves the earlier pair as it was.
    std::optional<double> free;
    es.step(3, [&] { free = MeasuredFreeSpace(GetPathPart(path)); });
    if (free && kSettingsAllowance + ws->mlngMapFileSize > *free) {
        busy.restore();
        Inform(QStringLiteral("There is not enough disk space to save the file to the current drive. Please "
                              "free up some space or save to another drive."));
        return std::nullopt;
    }
    // A pair that could not be written is reported and neither announced
    // nor listed; the files that were there stay as they were.
    if (!es.step(6, [&] { WriteWorksheetPair(*ws, WindowOf(ws), path); }))
        return std::nullopt;
    ws->mstrSavedWorksheetPath = path;
    // The caption names the file the next Save writes to.
    ws->caption = path;
    MarkWorksheetSaved(*ws);
    busy.restore();
    Inform(QStringLiteral("The current worksheet has been saved in two parts as: \r\n\r\n") + path +
           QStringLiteral("\r\n") + picturePath);
    es.step(10, [&] {
        if (Recorder())
            Recorder()(path);
    });
    return path;
}

void ApplyOpenedRecord(Worksheet &ws)
{
    OpenedMapError() = ApplyWorksheetRecord(TheWorksheetRecord(), ws, WindowOf(&ws), OpenedFilePath());
}

void OpenWorksheet(const std::optional<QString> &requestedPath)
{
    ErrorScope es(kModule, QStringLiteral("OpenWorksheet"), true);
    QString path;
    if (requestedPath) {
        path = *requestedPath;
    } else {
        if (!es.step(1, [&] {
                FileDialogRequest r;
                r.mode = FileDialogRequest::Open;
                r.title = QStringLiteral("Open Worksheet");
                r.filter = QStringLiteral("Map Worksheet Files (*.mw1)|*.mw1");
                r.defaultExtension = QStringLiteral("mw1");
                r.folder = DialogStartFolder(folders::kWorksheets);
                path = ShowFileDialog(r);
            }))
            return;
        RememberDialogFolder(folders::kWorksheets, path);
    }
    OpenedFilePath() = path;

    BusyCursor busy;
    // The dialog's area repaints before the work starts.
    QApplication::processEvents();
    if (!DirExists(GetPathPart(path)))
        Inform(QStringLiteral("Directory (") + path +
               QStringLiteral(") cannot be located or does not exist."));
    if (!FileExists(path)) {
        busy.restore();
        Inform(QStringLiteral("File (") + path + QStringLiteral(") cannot be located or does not exist."));
        return;
    }

    WorksheetRecord &record = TheWorksheetRecord();
    record = WorksheetRecord{};
    try {
        record = ReadWorksheetRecordFile(path);
    } catch (const KartavelError &e) {
        busy.restore();
        // A damaged file is explained by the caller in one sentence; a file
        // that cannot be read (no permission, a read error) is told plainly.
        // Either way nothing opens from a record that could not be read.
        if (e.error().number == err::kBadFileFormat)
            throw;
        if (e.error().forUser)
            TellFileProblem(e.error());
        else
            ReportError(kModule, QStringLiteral("OpenWorksheet"), e.error().number, e.error().description, 5);
        return;
    }

    frmMap *window = nullptr;
    OpenedMapError() = Error{};
    {
        struct Opening {
            Opening() { gblnOpeningWorksheet() = true; }
            ~Opening() { gblnOpeningWorksheet() = false; }
        } opening;
        es.step(6, [&] {
            Worksheet &ws = CreateWorksheet();
            if (const auto v = record.setting(setting::kOrientation); v && v->toLong() == qint32(kLandscape))
                ws.mbytOrientation = kLandscape;
            window = new frmMap(ws);
            ws.caption = path;
            window->setWindowTitle(path);
            AddWorksheetWindow(*window);
            window->Load();
        });
        if (!window)
            return;
        es.step(7, [&] { ShowWorksheetWindow(*window); });
    }
    Worksheet &ws = window->ws();
    ws.mstrSavedWorksheetPath = path;
    MarkWorksheetSaved(ws);
    busy.restore();
    if (OpenedMapError().number != 0) {
        Inform(QStringLiteral("The map of this worksheet (%1) cannot be read: %2\r\n\r\nThe rest of the "
                              "worksheet has been opened.")
                   .arg(PicturePathForReading(path), OpenedMapError().description));
    }
}

} // namespace kartavel
