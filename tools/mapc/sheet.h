// The contact sheet: every map file of a compiled library drawn small on one
// PNG, for looking the whole library over at once.
#pragma once

#include "manifest.h"

#include <string>
#include <vector>

namespace mapc {

// Reads each map of `maps` from `folder` and draws them, with every layer shown,
// in a grid into `pngPath`.
// A map file that is missing or unreadable shows as a crossed cell with the reason.
void DrawContactSheet(const std::vector<ManifestEntry> &maps, const std::string &folder,
                      const std::string &pngPath);

} // namespace mapc
