#pragma once
// The clip art a new worksheet shows before any picture file is chosen, and
// the wrapping of a metafile as a page picture.
#include <memory>

#include "worksheet/page_elements.h"

namespace kartavel {

namespace canvas {
class WmfPicture;
}

// A metafile drawn at its stated size (inches turned into twips).
std::shared_ptr<const PagePicture> PictureFromMetafile(const canvas::WmfPicture &wmf);

// The built-in clip art: a metafile kept as a resource (none when the
// resource is missing).
inline constexpr const char *kBuiltInPictureResource = ":/worksheet/default_picture.wmf";
std::shared_ptr<const PagePicture> BuiltInHeaderPicture();
// Its natural size: 1.32 × 0.894 inches.
inline constexpr double kBuiltInPictureWidth = 1901;
inline constexpr double kBuiltInPictureHeight = 1287;

} // namespace kartavel
