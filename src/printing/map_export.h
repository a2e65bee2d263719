#pragma once
// The framed map as a picture for other documents: what the frame shows (from
// the current pan offset, as large as the frame) at twice the frame's size,
// with every layer and drawing that is shown, as a bitmap (BMP, PNG), a
// Windows metafile, an SVG drawing or a PDF page. Metafile, SVG and PDF keep
// the map's lines as vectors.
#include <QString>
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

// Writes what the frame shows (without the blank a frame larger than the map
// shows beyond its edges) at twice its size to `path`. The worksheet is not
// changed. The file appears only when complete; an existing one is replaced.
Error WriteMapPicture(Worksheet &ws, const QString &path, MapExportFormat format);

// The save dialog of the export commands: answers the chosen path, or an
// empty text when cancelled. Asks before overwriting. Tests answer it.
using ExportFileChooser =
    std::function<QString(QWidget *parent, const QString &filter, const QString &defaultExtension)>;
ExportFileChooser &ExportSaveDialog();

// "&Export As" menu commands: nothing open -> "There is nothing to export.";
// cancelled dialog -> nothing; failures reported under "ExportMap".
void ExportMap(Worksheet *ws, QWidget *parent, MapExportFormat format);

} // namespace kartavel
