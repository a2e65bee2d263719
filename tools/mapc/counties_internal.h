// Geometry shared by the county table's reading and the compiler's county layers.
#pragma once

#include <algorithm>
#include <cmath>

namespace mapc {

inline double SegmentDistance(double px, double py, double ax, double ay, double bx, double by,
                              double *t = nullptr)
{
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    const double s = len2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / len2, 0.0, 1.0) : 0.0;
    if (t)
        *t = s;
    return std::hypot(ax + s * dx - px, ay + s * dy - py);
}

} // namespace mapc
