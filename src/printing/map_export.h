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

// Fits the frame to the map (a map smaller than the largest frame is framed
// without margin), then writes the framed map at twice the frame's size to
// `path`. The file appears only when complete; an existing one is replaced
// (util/atomic_write.h). The worksheet's own files and `inputs` (the file it
// was made from) are never written over.
Error WriteMapPicture(Worksheet &ws, const QString &path, MapExportFormat format,
                      const QStringList &inputs = {});

// The save dialog of the export commands: answers the chosen path, or an
// empty text when cancelled. Asks before overwriting. Tests answer it.
using ExportFileChooser =
    std::function<QString(QWidget *parent, const QString &filter, const QString &defaultExtension)>;
ExportFileChooser &ExportSaveDialog();

// "&Export As" menu commands: nothing open -> "There is nothing to export.";
// cancelled dialog -> nothing; failures reported under "ExportMap".
void ExportMap(Worksheet *ws, QWidget *parent, MapExportFormat format);

} // namespace kartavel
