#include "shell/worksheet_files.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <sys/stat.h>
#include <sys/vfs.h>

#include "canvas/picture.h"
#include "files/saved_worksheet.h"
#include "files/worksheet_elements.h"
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

// Whether the file system at `path` keeps a file's inode number: FAT and
// exFAT make one up each time the system reads the file in again, and a
// file system in user space (a stick through FUSE) hands out its own.
bool KeepsInodeNumbers(const char *path)
{
    constexpr decltype(statfs::f_type) kFat = 0x4d44, kExFat = 0x2011BAB0, kFuse = 0x65735546;
    struct statfs fs {};
    return ::statfs(path, &fs) != 0 || (fs.f_type != kFat && fs.f_type != kExFat && fs.f_type != kFuse);
}

// One file as this window last read or wrote it. Another window's save, or
// another program, gives the file a new identity, size or time. Where the
// file system does not keep inode numbers, the identity is left out: a stick
// whose files the system has forgotten and read again would otherwise look
// changed, and every save would ask.
struct DiskStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    qint64 modifiedNs = 0;

    static DiskStamp Of(const QString &path)
    {
        DiskStamp d;
        struct stat st {};
        if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
            return d;
        d.exists = true;
        d.device = st.st_dev;
        d.inode = KeepsInodeNumbers(QFile::encodeName(path).constData()) ? st.st_ino : 0;
        d.size = st.st_size;
        d.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        return d;
    }
    bool operator==(const DiskStamp &o) const
    {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
               modifiedNs == o.modifiedNs;
    }
};

// What a window last saved or opened.
struct SavedState {
    QByteArray record;
    canvas::Picture picture;
    // The pair on disk as this window read or wrote it (nothing for a
    // worksheet never saved).
    DiskStamp settingsFile, pictureFile;
    // A map picture that could not be read when the worksheet was opened:
    // the window's map is empty, and that file is never replaced by it.
    QString unreadablePicture;
};

QHash<const Worksheet *, SavedState> &States()
{
    // Never destroyed: worksheets still held at exit clear their undo stacks
    // as they go, and that asks here whether they were modified.
    static auto *states = new QHash<const Worksheet *, SavedState>;
    return *states;
}

QByteArray RecordBytes(Worksheet &ws)
{
    return EncodeWorksheetRecord(BuildWorksheetRecord(ws, WindowOf(&ws)));
}

// Equal but for which objects are selected: choosing an object changes
// nothing worth saving.
bool SamePicture(const canvas::Picture &a, const canvas::Picture &b)
{
    if (a.size() != b.size() || a.backColor() != b.backColor() || a.topLevel() != b.topLevel() ||
        a.objects().size() != b.objects().size())
        return false;
    for (size_t i = 0; i < a.objects().size(); ++i) {
        const canvas::Object &x = a.objects()[i];
        const canvas::Object &y = b.objects()[i];
        if (x.selected == y.selected) {
            if (!(x == y))
                return false;
        } else {
            canvas::Object copy = x;
            copy.selected = y.selected;
            if (!(copy == y))
                return false;
        }
    }
    return true;
}

// The pair at `settingsPath` as it is on disk now, remembered as this
// window's.
void StampFiles(const Worksheet &ws, const QString &settingsPath)
{
    SavedState &s = States()[&ws];
    s.settingsFile = DiskStamp::Of(settingsPath);
    s.pictureFile = DiskStamp::Of(PicturePathForReading(settingsPath));
}

// Whether the pair at the worksheet's path is no longer what this window
// read or wrote (a file that is gone is nothing to keep).
bool ChangedOnDisk(const Worksheet &ws)
{
    const auto it = States().constFind(&ws);
    if (it == States().constEnd() || ws.mstrSavedWorksheetPath.isEmpty())
        return false;
    const DiskStamp settings = DiskStamp::Of(ws.mstrSavedWorksheetPath);
    const DiskStamp picture = DiskStamp::Of(PicturePathForReading(ws.mstrSavedWorksheetPath));
    return (settings.exists && !(settings == it->settingsFile)) ||
           (picture.exists && !(picture == it->pictureFile));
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

// The same file: the same canonical path, or (hard links, a folder reached
// by two mounts) the same device and inode.
bool SameFile(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QFileInfo x(a), y(b);
    if (!x.exists() || !y.exists())
        return x.absoluteFilePath() == y.absoluteFilePath();
    if (x.canonicalFilePath() == y.canonicalFilePath())
        return true;
    const DiskStamp p = DiskStamp::Of(a), q = DiskStamp::Of(b);
    return p.exists && q.exists && p.device == q.device && p.inode == q.inode;
}

const QString &UnreadablePicture(const Worksheet &ws)
{
    static const QString none;
    const auto it = States().constFind(&ws);
    return it == States().constEnd() ? none : it->unreadablePicture;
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

void MarkWorksheetSaved(Worksheet &ws)
{
    SavedState &s = States()[&ws];
    s.record = RecordBytes(ws);
    s.picture = ws.mdMap.picture();
    RefreshModifiedMark(ws);
}

void MarkNewWorksheetFinished(Worksheet &ws)
{
    if (States().value(&ws).record.isEmpty())
        MarkWorksheetSaved(ws);
}

bool WorksheetModified(Worksheet &ws)
{
    const auto it = States().constFind(&ws);
    if (it == States().constEnd() || it->record.isEmpty())
        return false;
    return RecordBytes(ws) != it->record || !SamePicture(ws.mdMap.picture(), it->picture);
}

void RefreshModifiedMark(Worksheet &ws)
{
    frmMap *w = WindowOf(&ws);
    if (!w)
        return;
    const QString title = ws.caption + (WorksheetModified(ws) ? QStringLiteral("*") : QString());
    if (QMdiSubWindow *sub = w->subWindow())
        sub->setWindowTitle(title);
    w->setWindowTitle(title);
}

void ForgetWorksheet(Worksheet &ws)
{
    States().remove(&ws);
}

frmMap *WindowOfFile(const QString &path)
{
    QMdiArea *area = WorksheetArea();
    if (!area || path.isEmpty())
        return nullptr;
    for (QMdiSubWindow *sub : area->subWindowList(QMdiArea::CreationOrder)) {
        auto *w = qobject_cast<frmMap *>(sub->widget());
        if (w && SameFile(w->ws().mstrSavedWorksheetPath, path))
            return w;
    }
    return nullptr;
}

bool SaveWs()
{
    Worksheet *ws = gfrmActiveWorksheet();
    if (!ws)
        return false;
    if (ws->mstrSavedWorksheetPath.isEmpty())
        return SaveWorksheet().has_value();
    const QString &path = ws->mstrSavedWorksheetPath;
    // The map could not be read: saving here would put an empty map over
    // the teacher's file. It stays; the worksheet may go elsewhere.
    if (const QString &damaged = UnreadablePicture(*ws);
        !damaged.isEmpty() &&
        (SameFile(damaged, PicturePathForSaving(path)) || SameFile(damaged, PicturePathForReading(path)))) {
        if (ShowMessageBox(QStringLiteral("The map of this worksheet (%1) could not be read when it was "
                                          "opened, so saving would replace it with an empty map. The file "
                                          "is kept as it is.\r\n\r\nDo you want to save the worksheet "
                                          "under another name?")
                               .arg(QDir::toNativeSeparators(damaged)),
                           box::kYesNo | box::kExclamation, kAppTitle) != BoxAnswer::Yes)
            return false;
        return SaveWorksheet().has_value();
    }
    // Another window or program wrote the pair since this window read or
    // wrote it: replacing it silently would lose that work.
    if (ChangedOnDisk(*ws) &&
        ShowMessageBox(QStringLiteral("%1 has been changed on disk since this window opened or saved it "
                                      "(perhaps in another window or by another program).\r\n\r\nDo you "
                                      "want to replace it with this worksheet? Choose No to keep the "
                                      "file; Save As saves this worksheet under another name.")
                           .arg(QDir::toNativeSeparators(path)),
                       box::kYesNo | box::kExclamation, kAppTitle) != BoxAnswer::Yes)
        return false;
    ErrorScope es(kModule, QStringLiteral("SaveWs"));
    BusyCursor busy;
    // Both files, so that map edits made since the last Save As are kept too.
    const bool saved = es.step(3, [&] { WriteWorksheetPair(*ws, WindowOf(ws), path); });
    if (saved) {
        MarkWorksheetSaved(*ws);
        StampFiles(*ws, path);
    }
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
    if (const QString &damaged = UnreadablePicture(*ws);
        !damaged.isEmpty() &&
        (SameFile(damaged, picturePath) || SameFile(damaged, PicturePathForReading(path)))) {
        Inform(QStringLiteral("The map of this worksheet (%1) could not be read when it was opened; Kartavel "
                              "does not replace it with an empty map. Please choose another name.")
                   .arg(QDir::toNativeSeparators(damaged)));
        return std::nullopt;
    }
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
    StampFiles(*ws, path);
    // The new pair is the window's own; the unreadable file was left alone.
    States()[ws].unreadablePicture.clear();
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

frmMap *OpenRecordAsUntitledWindow(const QString &path, const QString &caption, ErrorScope &es, int step)
{
    OpenedFilePath() = path;
    frmMap *window = nullptr;
    {
        struct Opening {
            Opening() { gblnOpeningWorksheet() = true; }
            ~Opening() { gblnOpeningWorksheet() = false; }
        } opening;
        es.step(step, [&] {
            Worksheet &ws = CreateWorksheet();
            if (const auto v = TheWorksheetRecord().setting(setting::kOrientation);
                v && v->toLong() == qint32(kLandscape))
                ws.mbytOrientation = kLandscape;
            window = new frmMap(ws);
            ws.caption = CatalogueWorksheetCaption(gintWorksheetCount(), caption);
            window->setWindowTitle(ws.caption);
            AddWorksheetWindow(*window);
            window->Load();
        });
    }
    OpenedFilePath().clear();
    if (!window)
        return nullptr;
    Worksheet &ws = window->ws();
    // Never saved: Save asks where. The copy as opened is its starting point,
    // so that closing it asks before changes are lost.
    ws.mstrSavedWorksheetPath.clear();
    MarkWorksheetSaved(ws);
    return window;
}

void OpenWorksheet(const std::optional<QString> &requestedPath, const QString &samplesFolder)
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
                if (!samplesFolder.isEmpty() && QFileInfo(samplesFolder).isDir())
                    r.places << samplesFolder;
                path = ShowFileDialog(r);
            }))
            return;
        RememberDialogFolder(folders::kWorksheets, path);
    }
    // The same file open twice would let the older window write over the
    // newer one's work: the window that has it comes to the front instead.
    if (frmMap *open = WindowOfFile(path)) {
        if (QMdiSubWindow *sub = open->subWindow(); sub && sub->mdiArea())
            sub->mdiArea()->setActiveSubWindow(sub);
        ActivateWorksheet(open->ws());
        return;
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
    StampFiles(ws, path);
    // However it was opened, the next open dialog starts beside it.
    es.step(8, [&] { RememberDialogFolder(folders::kWorksheets, path); });
    busy.restore();
    if (OpenedMapError().number != 0) {
        States()[&ws].unreadablePicture = PicturePathForReading(path);
        Inform(QStringLiteral("The map of this worksheet (%1) cannot be read: %2\r\n\r\nThe rest of the "
                              "worksheet has been opened.")
                   .arg(PicturePathForReading(path), OpenedMapError().description));
    }
}

} // namespace kartavel
