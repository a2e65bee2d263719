// Compiles one map of the manifest into layers of lines in picture units.
#pragma once

#include "geometry.h"
#include "dcw.h"
#include "gshhg.h"
#include "manifest.h"
#include "physical.h"
#include "projection.h"

#include <memory>

namespace mapc {

enum class LayerKind { Background, Coastlines, Rivers, International, National, Graticule, Frame };

// The layer's tag name in the map file.
const char *LayerTag(LayerKind kind);

// Maps are compiled in picture units: twips of the on-screen page, which prints
// at twice its size, so one printed millimetre is 1440 / 50.8 units.
inline constexpr double kUnitsPerPrintedMm = 1440.0 / 50.8;
// Largest size of a map at 100 % zoom (the widest portrait frame); the map is scaled to fit.
inline constexpr double kMaxWidth = 5000;
inline constexpr double kMaxHeight = 5000;
// Blank picture round the drawing: fitting the frame to the map shows the picture
// less 15 twips at each side, and the frame line is drawn centred on its outline,
// so the outline must stay well inside the picture's edge.
inline constexpr double kMargin = 60;
// Most river ink on a map chosen "auto": the rivers' length in screen pixels at 100 %
// (15 units a pixel) as a share of the frame's pixels.
inline constexpr double kMostRiverInk = 0.04;
// The finest detail kept: 0.1 printed mm at the largest zoom (1000 %).
inline constexpr double kFinestTolerance = 0.01 * kUnitsPerPrintedMm;

struct CompiledLayer {
    LayerKind kind;
    std::vector<Line> lines; // full detail, picture units, y downwards
};

// What the gazetteer knows of one place on the map.
struct Place {
    enum class Kind { Country, Capital, City, County, Physical };
    Kind kind = Kind::City;
    std::string physicalKind; // Physical: "river", "peak" ... (physical.h)
    std::string name;
    std::string country; // ISO 3166 two-letter code
    long long population = 0;
    LonLat position; // where the place is on the globe
    Point paper;     // where the map draws it (for a country: where its name fits best)
    // A river's course along the drawn rivers, a range's line (picture units).
    std::vector<Line> shape;
};

// A fillable area: a country or first-level subdivision as it shows in the frame,
// lakes cut out. Rings in picture units, not closed (the last vertex is not the first).
struct CompiledArea {
    std::string code;    // "FR", "US-TX"
    std::string name;    // as the gazetteer names it
    std::string kind;    // "country" or "subdivision"
    std::string country; // ISO 3166-1 alpha-2
    std::vector<Line> rings;
    std::vector<std::string> touches; // codes of the areas of the same kind it shares a border with
};

struct CompiledMap {
    ManifestEntry mapEntry;
    double width = 0, height = 0; // picture units
    Line frame;                   // closed polygon
    // In drawing order: the feature layers that have data, and always Rivers.
    std::vector<CompiledLayer> layers;
    std::vector<Place> places;       // the gazetteer, countries first
    std::vector<CompiledArea> areas; // countries, then subdivisions (maps about them only)
    // A US state map's county lines (drawn with the internal borders, lighter); its
    // counties are areas of kind "county", after the subdivisions.
    std::vector<Line> countyLines;
    std::size_t PointCount() const;
    const CompiledLayer *Find(LayerKind kind) const;
};

class MapCompiler {
public:
    explicit MapCompiler(const ManifestEntry &mapEntry);

    const ManifestEntry &Entry() const { return m_entry; }
    // Paper position of a place (no clipping); infinities outside the projection's domain.
    Point ToPaper(LonLat p) const;
    // Back from picture units to the globe; false outside the projection's domain.
    bool ToLonLat(Point paper, LonLat &out) const;
    // Projected metres to picture units, the map's one linear transform.
    Point MetresToPaper(Point metres) const;
    double Scale() const { return m_scale; } // picture units per projected metre
    const Line &Frame() const { return m_frame; }
    double Width() const { return m_width; }
    double Height() const { return m_height; }
    const Region &DataRegion() const { return m_region; }
    // What limits the part of the globe drawn: the seam opposite the central meridian
    // (not on azimuthal maps), Mercator's latitude limit, the horizon round the centre.
    bool ContinuousAcrossSeam() const { return m_continuousAcrossSeam; }
    double LatitudeLimit() const { return m_latitudeLimit; }
    double Horizon() const { return m_horizon; }
    LonLat Centre() const { return m_centre; }
    // Whether a place lies in the part of the globe the map shows (before clipping).
    bool InDomain(LonLat p) const;
    // Kilometres of the globe (along the standard lines) per printed millimetre at 100 %.
    double KmPerPrintedMm() const;
    // The river classes drawn: the manifest's, or for "auto" the ones a school atlas
    // of the map's scale shows. Empty for none; otherwise GMT options like "-I1 -I2".
    std::string RiverSelection() const;
    // The river classes drawn after thinning: for "auto", the finest classes are left
    // out while the rivers would ink more than kMostRiverInk of the frame. Fills the
    // rivers in lon/lat and on paper when asked.
    std::string ChooseRivers(Gshhg &source, std::vector<LineLL> *lonLat = nullptr,
                             std::vector<Line> *paper = nullptr) const;
    // The lines' length in screen pixels at 100 % over the frame's area in pixels.
    double Ink(const std::vector<Line> &lines) const;
    // Islands and lakes narrower than these (printed millimetres at 100 %) are left out.
    double SmallestIslandMm() const;
    double SmallestLakeMm() const;
    // The smallest stretch of a river the database draws as a lake that a map with
    // rivers keeps (as the square of this side on paper).
    double SmallestRiverLakeMm() const;
    // Lakes narrower than this on average (kilometres) are drawn as part of their river.
    double RiverLakeWidthKm() const;
    // Cities smaller than this are not in the gazetteer (capitals always are).
    long long SmallestCity() const;

    // The lon/lat lines through seam and horizon cuts, densification, projection,
    // clipping to the frame and simplification at `tolerance`. `unwrap` joins
    // longitudes that wrap at +-180 inside a line (data lines; not the graticule,
    // whose parallels deliberately run once round the globe).
    std::vector<Line> Process(std::vector<LineLL> lines, double tolerance = kFinestTolerance,
                              bool unwrap = true) const;
    std::vector<LineLL> GraticuleLines() const;

    // Without `extra` data the map has neither the country outlines' internal borders
    // nor a gazetteer.
    CompiledMap Compile(Gshhg &source, const ExtraData *extra = nullptr) const;
    // The gazetteer: countries (name where most of the country shows), capitals and cities.
    std::vector<Place> Places(const ExtraData &extra) const;
    // First-level borders from the country outlines, for the countries the shoreline
    // database has none for.
    std::vector<Line> SubdivisionBorders(const ExtraData &extra) const;
    // The international borders with the stretches the shoreline database draws wrongly
    // replaced by the country outlines' (border_patches.cpp).
    std::vector<LineLL> PatchBorders(std::vector<LineLL> international, const ExtraData &extra) const;
    // On a US state's map: its county lines, counties and their gazetteer entries,
    // and the state's capital (counties.cpp).
    void AddCounties(CompiledMap &map, const ExtraData &extra) const;
    // The fillable areas (areas.cpp): the countries that show, and on maps about them the
    // subdivisions; `water` is every lake ring the map draws (lakes, river-lakes, and the
    // islands and ponds in them: water is inside an odd number of these).
    std::vector<CompiledArea> Areas(const ExtraData &extra, const std::vector<LineLL> &water) const;
    // The physical features the map shows (physical_map.cpp): those of the scale's rank
    // (PhysicalRank) inside the frame, lakes where `drawnWater` holds them, rivers along
    // `drawnRivers` (the river layer's lines and the lakes' shores).
    void AddPhysical(CompiledMap &map, const std::vector<PhysicalFeature> &features,
                     const std::vector<Line> &drawnRivers, const std::vector<LineLL> &drawnWater) const;
    // The highest rank of physical feature the scale shows: 1 on world maps, 2 on
    // continents, 3 on countries and regions.
    int PhysicalRank() const;

private:
    void SetUpFrame();
    void SetUpRegion(const Line &frameMetres);

    ManifestEntry m_entry;
    std::unique_ptr<Projection> m_projection;
    std::string m_projName;
    bool m_continuousAcrossSeam = false; // azimuthal projections have no seam
    double m_latitudeLimit = 90;
    double m_horizon = 180; // angular radius round the centre that may be drawn
    LonLat m_centre;
    double m_scale = 1;
    double m_originX = 0, m_originY = 0;
    double m_width = 0, m_height = 0;
    Line m_frame;
    Region m_region;
};

} // namespace mapc
