#include "files/saved_worksheet.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>

#include "canvas/picture.h"
#include "files/worksheet_elements.h"
#include "layout/header_picture.h"
#include "layout/worksheet_setup.h"
#include "util/atomic_write.h"
#include "util/files_and_paths.h"
#include "worksheet/drawing_tools.h"
#include "worksheet/map_layers.h"
#include "worksheet/worksheet.h"
#include "worksheet/worksheet_globals.h"

namespace kartavel {
namespace {

constexpr canvas::Handle kSearchStart = 5;

void RaiseOn(const Error &e)
{
    if (e.number)
        throw KartavelError(e);
}

// Sets a flag for as long as the object lives.
struct FlagScope {
    bool &flag;
    bool old;
    explicit FlagScope(bool &f) : flag(f), old(f) { flag = true; }
    ~FlagScope() { flag = old; }
};

bool FindLayer(canvas::Canvas &md, const QString &name)
{
    md.setCurrent(kSearchStart);
    return md.FindObjectTags(name, QStringLiteral("Layer"), canvas::Canvas::kFindLayers) > 0;
}

} // namespace

QString PicturePathForSaving(const QString &settingsPath)
{
    if (settingsPath.isEmpty())
        return QString();
    // The extension is what follows the last dot of the file's own name.
    const qsizetype slash = settingsPath.lastIndexOf(u'/');
    const qsizetype dot = settingsPath.lastIndexOf(u'.');
    if (dot > slash + 1)
        return settingsPath.left(dot) + QStringLiteral(".mw2");
    return settingsPath + QStringLiteral(".mw2");
}

QString PicturePathForReading(const QString &settingsPath)
{
    if (settingsPath.isEmpty())
        return QString();
    QString path = settingsPath;
    path.back() = u'2';
    if (!QFileInfo::exists(path)) {
        const QString saved = PicturePathForSaving(settingsPath);
        if (QFileInfo::exists(saved))
            return saved;
        // Earlier versions cut four characters off any name for the picture
        // ("unit.ws" saved "uni.mw2"). Such a pair still opens, unless that
        // picture has a settings file of its own: then it is another
        // worksheet's map.
        if (settingsPath.size() > 4) {
            const QString stem = settingsPath.left(settingsPath.size() - 4);
            const QString cut = stem + QStringLiteral(".mw2");
            if (cut != settingsPath && QFileInfo(cut).isFile() &&
                !QFileInfo::exists(stem + QStringLiteral(".mw1")))
                return cut;
        }
    }
    return path;
}

QStringList WorksheetInputs(const Worksheet &ws)
{
    const QString &path = ws.mstrSavedWorksheetPath;
    if (path.isEmpty())
        return {};
    return {path, PicturePathForSaving(path), PicturePathForReading(path)};
}

void WriteWorksheetPair(Worksheet &ws, QWidget *window, const QString &settingsPath)
{
    const QByteArray picture = canvas::EncodePicture(ws.mdMap.picture());
    const QByteArray record = EncodeWorksheetRecord(BuildWorksheetRecord(ws, window));
    const QString picturePath = PicturePathForSaving(settingsPath);
    if (picturePath == settingsPath)
        RaiseOn(Error{err::kBadFileName,
                      QStringLiteral("Kartavel cannot save %1: a worksheet's settings file cannot end in "
                                     "\".mw2\", the name of its map picture. Please choose another name.")
                          .arg(settingsPath),
                      true});
    AtomicFile pictureFile(picturePath);
    AtomicFile settingsFile(settingsPath);
    RaiseOn(pictureFile.open());
    RaiseOn(settingsFile.open());
    RaiseOn(pictureFile.write(picture));
    RaiseOn(settingsFile.write(record));
    RaiseOn(pictureFile.finish());
    RaiseOn(settingsFile.finish());
    // Both are complete on disk: now they replace the earlier pair, the
    // picture first, so that a settings file never names a missing picture;
    // a pair is never half old, half new.
    RaiseOn(ReplaceBoth(pictureFile, settingsFile));
}

Error ApplyWorksheetRecord(const WorksheetRecord &record, Worksheet &ws, QWidget *window,
                           const QString &settingsPath)
{
    ApplyRecordToWorksheet(record, ws, window);
    Error mapError;
    const QString picturePath = PicturePathForReading(settingsPath);
    ws.mlngMapFileSize = GetFileSize(picturePath);
    try {
        ws.mdMap.LoadPicture(picturePath);
    } catch (const KartavelError &e) {
        // The canvas stays empty; everything else of the worksheet is back.
        ws.mdMap.setPicture(canvas::Picture());
        ws.mlngMapFileSize = -1;
        mapError = e.error();
    }
    return mapError;
}

void LoadSavedMapView(Worksheet &ws)
{
    canvas::Canvas &md = ws.mdMap;
    md.setPicFit(2);
    md.setPicFit(0);
    ws.mlngBaseXSize = qint32(std::lround(md.PicXSize()));
    ws.mlngBaseYSize = qint32(std::lround(md.PicYSize()));
    // A file without a usable zoom (the reader refuses sizes below one
    // twip) shows the map at its own size, fitted as just now.
    if (ws.mlngXSize <= 0 || ws.mlngYSize <= 0) {
        ws.mlngXSize = ws.mlngBaseXSize;
        ws.mlngYSize = ws.mlngBaseYSize;
    }
    md.setPicXSize(ws.mlngXSize);
    md.setPicYSize(ws.mlngYSize);
    md.setPicXOfs(ws.mlngXOffset);
    md.setPicYOfs(ws.mlngYOffset);
    qint32 *handles[] = {&ws.mlngHndlBackground,    &ws.mlngHndlCoastlines, &ws.mlngHndlRivers,
                         &ws.mlngHndlInternational, &ws.mlngHndlNational,   &ws.mlngHndlLatLong,
                         &ws.mlngHndlFrame};
    for (int i = 0; i < MapLayerNames().size(); ++i)
        *handles[i] = FindLayer(md, MapLayerNames()[i]) ? md.Current() : canvas::kNoHandle;
    if (FindLayer(md, kLayerFrame))
        md.setGroupSelect(true);
    // The file keeps no count: the next auto number follows the map's highest.
    SyncAutoNumber(ws);
}

Worksheet &OpenWorksheetDocument(const QString &settingsPath, Error *mapError)
{
    const WorksheetRecord record = ReadWorksheetRecordFile(settingsPath);
    FlagScope opening(gblnOpeningWorksheet());
    Worksheet &ws = CreateWorksheet();
    BeginWorksheetLoad(ws);
    if (const auto v = record.setting(setting::kOrientation); v && v->toLong() == qint32(kLandscape))
        ws.mbytOrientation = kLandscape;
    SetupForm(ws);
    ws.msngZoom = 1.0f;
    ws.LoadWordListControls();
    SetupWorksheet(ws);
    const Error e = ApplyWorksheetRecord(record, ws, nullptr, settingsPath);
    if (mapError)
        *mapError = e;
    SetupPictureForSavedWorksheet(ws, ws.mstrPicturePath);
    LoadSavedMapView(ws);
    ws.mstrSavedWorksheetPath = settingsPath;
    ws.caption = settingsPath;
    ActivateWorksheet(ws);
    return ws;
}

} // namespace kartavel
