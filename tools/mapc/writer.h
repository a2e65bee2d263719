// Turns a compiled map into a canvas picture: one layer object per feature,
// tagged with the feature's name, holding its lines as polylines.
#pragma once

#include "compiler.h"

#include "canvas/picture.h"

namespace mapc {

struct LayerStyle {
    double lineWidth; // millimetres on the output device
    kartavel::canvas::ColorRef lineColor;
    int lineStyle;
};

// Defaults that print well in black and white. The widths are entries of the
// "Line Width:" list, so the panel shows them when the feature is selected.
LayerStyle DefaultStyle(LayerKind kind);
// County lines: in the internal borders' layer, lighter than the state lines.
LayerStyle CountyLineStyle();

// "National Boundaries" (except on maps about subdivisions) and "Latitude and
// Longitude" start hidden (status 2), the others shown (status 3).
// The first member of every feature layer is a hidden outline of the frame carrying the
// layer's default style: recolouring leaves the first member alone, and a hidden one
// keeping its colour shows nothing.
kartavel::canvas::Picture BuildPicture(const CompiledMap &map);

// Writes the map file; raises a KartavelError on failure (the old file stays).
void WriteMapFile(const CompiledMap &map, const std::string &path);

// The gazetteer beside the map file: same name, extension ".mwg" (the catalogue
// lists only ".mw0" files). UTF-8 text, one place a line; see tools/mapc/README.md.
std::string GazetteerFileName(const ManifestEntry &mapEntry);
void WriteGazetteer(const CompiledMap &map, const std::string &path);

} // namespace mapc
