// Reading a compiled map's layers in the library tests.
#pragma once

namespace kartavel::canvas {
class Picture;
struct Object;
} // namespace kartavel::canvas

namespace mapc::testing {

// The map's top-level layer object tagged `tag`, or null when the map has none.
const kartavel::canvas::Object *Layer(const kartavel::canvas::Picture &picture, const char *tag);

// Whether a part of "National Boundaries" is a county line (drawn in the county style),
// shown or not.
bool IsCountyLine(const kartavel::canvas::Object &part);

} // namespace mapc::testing
