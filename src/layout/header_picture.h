#pragma once
// The clip-art picture beside the header: decoding, the fitting rule shared
// with the header and footer editor and the picture chooser, and its place on
// the worksheet.
#include <QSizeF>
#include <QString>
#include <memory>

#include "worksheet/default_picture.h"
#include "worksheet/page_elements.h"

namespace kartavel {

class Worksheet;

struct FittedPicture {
    float left = 0;
    float top = 0;
    float width = 0;
    float height = 0;
};

// The largest picture of the same proportions that fits a box of `boxWidth`
// × `boxHeight`, centred in it: small pictures are enlarged, large ones
// reduced. Works in single precision like the page's own sizes.
FittedPicture FitPictureToBox(QSizeF natural, float boxWidth, float boxHeight);

// Decoding limits: larger pictures are refused with "Invalid picture" rather
// than decoded into a huge image.
inline constexpr int kMaxPictureSide = 8192;
inline constexpr qint64 kMaxPicturePixels = 32LL * 1024 * 1024;

// Reads a picture file: BMP, GIF, JPEG and PNG through Qt's readers, metafiles
// (".wmf") through our metafile player and SVG drawings through Qt's SVG
// renderer, both at their stated size. Raises 53 when
// the file is missing and 481 when it is not a picture or is too large.
std::shared_ptr<const PagePicture> LoadPagePicture(const QString &path);
// The same on a file's bytes; `name` names the file in messages, and a name
// ending ".wmf" or a placeable-metafile signature selects the metafile player,
// a name ending ".svg" or an SVG document the SVG renderer.
std::shared_ptr<const PagePicture> DecodePagePicture(const QByteArray &data, const QString &name);
inline constexpr qint64 kMaxPictureFileBytes = 64LL * 1024 * 1024;
// SVG drawings are smaller: clip art is a few kilobytes, and a parsed
// drawing costs many times its size. Beyond these a drawing is refused.
inline constexpr qint64 kMaxSvgFileBytes = 4LL * 1024 * 1024;
inline constexpr qint64 kMaxSvgElements = 100000;
inline constexpr qint64 kMaxSvgTextCharacters = 50000;
inline constexpr qint64 kMaxSvgRenderMilliseconds = 1000;

// Fits the worksheet's image into its picture box and centres it.
void FitWorksheetPicture(Worksheet &ws);

// Loads `path` (when not empty) and places the picture from the worksheet
// defaults: shown or hidden, left or right; gives the riddle and instruction
// fields the width that leaves room for it.
void SetupWorksheetPicture(Worksheet &ws, const QString &path);

// The same after an orientation change: the worksheet keeps its own
// picture state (shown or hidden, left or right); only the right-hand edge
// moves with the page width. Nothing is reloaded.
void TurnWorksheetPicture(Worksheet &ws);

// The same for a worksheet being opened: visibility from the worksheet's own
// variable, the side where its file put it, no message for a missing file.
void SetupPictureForSavedWorksheet(Worksheet &ws, const QString &path);

} // namespace kartavel
