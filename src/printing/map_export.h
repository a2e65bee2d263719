#pragma once
// The framed map as a picture for other documents: what the frame shows (from
// the current pan offset, as large as the frame) at twice the frame's size,
// with every layer and drawing that is shown, as a bitmap (BMP, PNG), a
// Windows metafile, an SVG drawing or a PDF page. Metafile, SVG and PDF keep
// the map's lines as vectors.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "util/error.h"

class QWidget;

namespace kartavel {

class Worksheet;

enum class MapExportFormat { Bmp, Wmf, Png, Svg, Pdf };

struct MapExportKind {
    MapExportFormat format;
    QString defaultExtension; // "bmp"
    QString filter;           // "Bitmap (*.bmp)"
};
const MapExportKind &MapExportKindOf(MapExportFormat format);
// The format a file name asks for by its extension (any letter case).
std::optional<MapExportFormat> MapExportFormatForPath(const QString &path);

// Screen pixels of bitmap exports: 15 twips each (96 per inch).
inline constexpr double kExportTwipsPerPixel = 15.0;

// Resolutions a PNG picture can be written at, as dots per inch of the
// printed frame (twice the frame on the screen page): the screen's 96, or
// 150 and 300 for handouts and slides. 300 unless the teacher chose another.
inline constexpr int kScreenDpi = 96;
inline constexpr int kPngResolutions[] = {kScreenDpi, 150, 300};
inline constexpr int kDefaultPngDpi = 300;
// The choice kept in the settings store ("\Options", "ExportPngDpi"); an
// unknown stored value gives the default.
int StoredPngDpi();
void StorePngDpi(int dpi);

// Writes what the frame shows (without the blank a frame larger than the map
// shows beyond its edges) at twice its size to `path`; bitmaps at `bitmapDpi`
// of that size (BMP and PNG at the screen's 96 give one pixel per 15 twips).
// The worksheet is not changed. The file appears only when complete; an
// existing one is replaced (util/atomic_write.h). The worksheet's own files
// and `inputs` (the file it was made from) are never written over.
Error WriteMapPicture(Worksheet &ws, const QString &path, MapExportFormat format, int bitmapDpi = kScreenDpi,
                      const QStringList &inputs = {});

// The save dialog of the export commands: answers the chosen path, or an
// empty text when cancelled. Asks before overwriting. Tests answer it.
using ExportFileChooser =
    std::function<QString(QWidget *parent, const QString &filter, const QString &defaultExtension)>;
ExportFileChooser &ExportSaveDialog();

// The resolution choice of a PNG export, opened on the stored choice:
// answers the chosen dots per inch, or nothing when cancelled. Tests answer it.
using ExportResolutionChooser = std::function<std::optional<int>(QWidget *parent, int current)>;
ExportResolutionChooser &ExportResolutionDialog();

// "&Export As" menu commands: nothing open -> "There is nothing to export.";
// cancelled dialog -> nothing; failures reported under "ExportMap". A PNG
// export then asks for the resolution and remembers it.
void ExportMap(Worksheet *ws, QWidget *parent, MapExportFormat format);

} // namespace kartavel
