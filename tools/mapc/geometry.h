// Plane and sphere geometry of the map compiler: joining the pieces the
// shoreline database returns, cutting lines at the seam and at the horizon,
// densifying, clipping to the frame and simplifying.
#pragma once

#include <functional>
#include <vector>

namespace mapc {

struct LonLat {
    double lon = 0;
    double lat = 0;
};

struct Point {
    double x = 0;
    double y = 0;
};

using LineLL = std::vector<LonLat>;
using Line = std::vector<Point>;

// The longitude and latitude box of a ring (longitudes as the ring has them).
struct Box {
    double west = 1e9, east = -1e9, south = 1e9, north = -1e9;
    void Add(LonLat p);
};
Box BoxOf(const LineLL &ring);

// Even-odd point in ring (`box` is the ring's), with the point's longitude brought
// next to the ring's.
bool InsideRing(const LineLL &ring, const Box &box, LonLat p);

// Joins pieces whose end points meet (in either direction) into longer lines and
// drops repeated points. Pieces of fewer than two distinct points are dropped. A
// piece whose first step turns straight back along the line's last step (a twin of it,
// whatever its vertices) is not joined there.
std::vector<LineLL> JoinPieces(std::vector<LineLL> pieces);

// Keeps each segment once, whichever way it runs: the database returns some border
// pieces twice (once per side), and a line traced there and back draws twice and
// simplifies to nothing. Pieces are split where a repeated stretch was taken out.
std::vector<LineLL> DropRepeatedSegments(const std::vector<LineLL> &pieces);

// Leaves out each line that runs wholly along a longer one (every vertex and the middle
// of every step within `epsilon` degrees of it): a border's two copies whose vertices
// differ along a straight stretch.
std::vector<LineLL> DropCoveredLines(std::vector<LineLL> lines, double epsilon = 1e-5);

// Removes consecutive points closer than `epsilon` degrees.
void DropDuplicatePoints(LineLL &line, double epsilon = 1e-9);

// Brings every longitude into [centre - 180, centre + 180] and cuts lines where they
// cross the seam opposite the central meridian, so that no segment jumps across
// the map. Cut points are placed on the seam itself, `inset` degrees inside.
std::vector<LineLL> CutAtSeam(const std::vector<LineLL> &lines, double centralMeridian, double inset = 1e-7);

// Keeps only the parts of the lines where `inside` holds; the cut points are found
// by bisection along each crossing segment so that lines end on the boundary.
std::vector<LineLL> CutWhere(const std::vector<LineLL> &lines, const std::function<bool(LonLat)> &inside);

// Makes consecutive longitudes differ by at most 180 degrees, so that a line that
// wraps from +180 to -180 continues instead of jumping.
void UnwrapLongitudes(LineLL &line);

// Adds points so that no step exceeds `maxStep` degrees (in longitude or latitude).
void Densify(LineLL &line, double maxStep);

// Great-circle angular distance in degrees.
double AngularDistance(LonLat a, LonLat b);

// The point at angular distance `distance` (degrees) from `centre` along the
// initial bearing `bearing` (degrees clockwise from north).
LonLat Destination(LonLat centre, double bearing, double distance);

// Clips polylines to a convex polygon (any orientation). Parts that leave and
// re-enter become separate lines.
std::vector<Line> ClipToConvex(const std::vector<Line> &lines, const Line &convexPolygon);

// Douglas-Peucker simplification with tolerance `tolerance` (paper units). Closed
// lines stay closed; a line that collapses below two points is returned empty.
Line Simplify(const Line &line, double tolerance);

bool IsClosed(const Line &line, double epsilon = 1e-9);
double SignedArea(const Line &polygon);
bool InsideConvex(const Line &convexPolygon, Point p, double tolerance = 0);

// A convex polygon that answers "inside?" in logarithmic time (fan from its first vertex).
class ConvexRegion {
public:
    explicit ConvexRegion(Line polygon);
    // True when `p` lies inside or at most `tolerance` outside an edge.
    bool Contains(Point p, double tolerance = 0) const;
    const Line &Vertices() const { return m_vertices; }

private:
    Line m_vertices; // counter-clockwise, not closed
};

} // namespace mapc
