// What the map compiler takes from the country outlines: first-level borders
// and the gazetteer (countries, capitals, cities).
#include "compiler.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <map>

namespace mapc {

namespace {

constexpr double kMetresPerDegree = 111200;

// Whether a box of the outlines may show in the region (longitudes compared modulo 360).
bool Meets(const Box &box, const Region &region)
{
    if (box.north < region.south || box.south > region.north)
        return false;
    if (region.east - region.west >= 360)
        return true;
    for (int k = -1; k <= 1; ++k)
        if (box.east + 360 * k >= region.west && box.west + 360 * k <= region.east)
            return true;
    return false;
}

// A name keeps this far inside the frame where its country has the room.
constexpr double kLabelMarginMm = 3;

// Ground one country holds and another claims. A claimant's name is not put there
// while the country has undisputed ground on the map (Syria's beside the Golan
// Heights, Ukraine's off Crimea, Cyprus's south of the buffer zone). Coarse outlines,
// drawn round each area with some room; only labels read them.
struct DisputedArea {
    const char *name;
    std::vector<std::string> claimants; // ISO 3166-1 alpha-2
    LineLL ring;
};

const std::vector<DisputedArea> &DisputedAreas()
{
    static const std::vector<DisputedArea> areas{
        {"Golan Heights",
         {"SY", "IL"},
         {{35.62, 33.25},
          {35.76, 33.34},
          {35.83, 33.28},
          {35.81, 33.12},
          {35.87, 32.90},
          {35.83, 32.70},
          {35.64, 32.68},
          {35.63, 32.85},
          {35.58, 33.00}}},
        {"Crimea", {"UA", "RU"}, {{32.3, 44.2}, {36.8, 44.2}, {36.8, 45.6}, {35.0, 46.2}, {32.3, 46.2}}},
        {"Northern Cyprus",
         {"CY"},
         {{32.6, 35.3}, {33.0, 35.12}, {33.9, 35.02}, {34.2, 35.05}, {34.7, 35.75}, {32.6, 35.5}}},
    };
    return areas;
}

std::vector<const DisputedArea *> DisputedAreasOf(const std::string &country)
{
    std::vector<const DisputedArea *> claimed;
    for (const DisputedArea &area : DisputedAreas())
        if (std::find(area.claimants.begin(), area.claimants.end(), country) != area.claimants.end())
            claimed.push_back(&area);
    return claimed;
}

bool InDisputedArea(const DisputedArea &area, LonLat p)
{
    return InsideRing(area.ring, BoxOf(area.ring), p);
}

struct Country {
    std::string code, name;
    std::vector<LineLL> rings;
    std::vector<Box> boxes;
};

} // namespace

std::vector<Line> MapCompiler::SubdivisionBorders(const ExtraData &extra) const
{
    // The outlines' finest detail at the map's scale, and a shared-border tolerance
    // above it, above the outlines' own misfit between neighbours (about 100 m) and
    // above what simplifying each outline on its own moved them apart.
    const double degreesPerUnit = 1 / (m_scale * kMetresPerDegree);
    const double tolerance = kFinestTolerance * degreesPerUnit;
    std::map<std::string, int> owners;
    std::vector<std::pair<int, LineLL>> polygons;
    for (const Outline &piece : extra.outlines) {
        if (!piece.subdivision || !extra.subdivisions.count(piece.country) ||
            !Meets(BoxOf(piece.ring), m_region))
            continue;
        const int owner = owners.emplace(piece.name, static_cast<int>(owners.size())).first->second;
        polygons.emplace_back(owner, SimplifyDegrees(piece.ring, tolerance));
    }
    if (polygons.empty())
        return {};
    return Process(SharedBorders(polygons, std::max(0.01, 3 * tolerance)));
}

std::vector<Place> MapCompiler::Places(const ExtraData &extra) const
{
    std::vector<Place> places;
    const ConvexRegion frame(m_frame);
    // Labels stand at least a millimetre inside the frame.
    const double inset = -kUnitsPerPrintedMm;
    auto shown = [&](LonLat p, Point &paper) {
        if (!InDomain(p))
            return false;
        paper = ToPaper(p);
        return std::isfinite(paper.x) && frame.Contains(paper, inset);
    };

    // Countries: the outlines, simplified to about a tenth of a label cell.
    std::map<std::string, const DcwCountry *> countryNamed;
    for (const DcwCountry &c : extra.countries)
        countryNamed[c.name] = &c;
    const double cell = 1.5 * kUnitsPerPrintedMm; // label candidates every 1.5 mm
    const double degreesPerUnit = 1 / (m_scale * kMetresPerDegree);
    std::map<std::string, Country> countries;
    for (const Outline &piece : extra.outlines) {
        const auto named = countryNamed.find(piece.name);
        if (piece.subdivision || named == countryNamed.end())
            continue;
        const Box box = BoxOf(piece.ring);
        if (!Meets(box, m_region))
            continue;
        Country &country = countries[named->second->code];
        country.code = named->second->code;
        country.name = named->second->label;
        country.rings.push_back(SimplifyDegrees(piece.ring, 0.1 * cell * degreesPerUnit));
        country.boxes.push_back(box);
    }

    // The candidate grid over the picture, each cell's place on the globe once.
    const int columns = static_cast<int>(std::ceil(m_width / cell)),
              rows = static_cast<int>(std::ceil(m_height / cell));
    std::vector<LonLat> globe(static_cast<std::size_t>(columns * rows));
    std::vector<char> usable(globe.size(), 0);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const Point paper{(c + 0.5) * cell, (r + 0.5) * cell};
            LonLat p;
            const std::size_t i = static_cast<std::size_t>(r * columns + c);
            if (frame.Contains(paper, inset) && ToLonLat(paper, p) && InDomain(p)) {
                // The inverse must come back to the same paper point (a world map's far side does not).
                const Point back = ToPaper(p);
                if (std::hypot(back.x - paper.x, back.y - paper.y) < 1) {
                    globe[i] = p;
                    usable[i] = 1;
                }
            }
        }
    }
    // A name stands this far inside the frame where the country has room for it, so
    // that it does not sit on the frame's line.
    const double roomy = -kLabelMarginMm * kUnitsPerPrintedMm;
    std::vector<char> roomyCell(globe.size(), 0), disputed(globe.size(), 0);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const std::size_t i = static_cast<std::size_t>(r * columns + c);
            roomyCell[i] = usable[i] && frame.Contains({(c + 0.5) * cell, (r + 0.5) * cell}, roomy);
        }
    // Per country, only the cells of its own box (and one round it) are searched: every
    // cell beyond is outside, so the distances inside come out the same as over the
    // whole picture, at a fraction of the work on maps of many countries.
    std::vector<int> distance(globe.size(), 0);
    std::vector<char> in(globe.size(), 0);
    std::vector<std::size_t> queue;
    for (auto &[code, country] : countries) {
        std::size_t inside = 0;
        int top = rows, bottom = -1, left = columns, right = -1;
        double south = 90, north = -90;
        for (const Box &box : country.boxes)
            south = std::min(south, box.south), north = std::max(north, box.north);
        std::vector<const DisputedArea *> claims = DisputedAreasOf(code);
        for (std::size_t i = 0; i < globe.size(); ++i) {
            in[i] = 0;
            if (usable[i] && globe[i].lat >= south && globe[i].lat <= north)
                for (std::size_t k = 0; k < country.rings.size() && !in[i]; ++k)
                    in[i] = InsideRing(country.rings[k], country.boxes[k], globe[i]);
            if (in[i]) {
                ++inside;
                const int r = static_cast<int>(i) / columns, c = static_cast<int>(i) % columns;
                top = std::min(top, r), bottom = std::max(bottom, r);
                left = std::min(left, c), right = std::max(right, c);
                disputed[i] = 0;
                for (const DisputedArea *area : claims)
                    disputed[i] = disputed[i] || InDisputedArea(*area, globe[i]);
            }
        }
        Place place;
        place.kind = Place::Kind::Country;
        place.name = country.name;
        place.country = code;
        if (inside > 0) {
            const int r0 = std::max(0, top - 1), r1 = std::min(rows - 1, bottom + 1);
            const int c0 = std::max(0, left - 1), c1 = std::min(columns - 1, right + 1);
            auto at = [columns](int r, int c) { return static_cast<std::size_t>(r * columns + c); };
            // Cells inside the country, then each cell's distance (in cells) to the nearest
            // cell outside: the name goes where the country is widest. First only where the
            // name has room inside the frame, then anywhere in the frame. Never on disputed
            // ground: a country that shows only there (Syria on the map of Israel, in the
            // Golan Heights) gets no name on the map.
            std::size_t best = globe.size();
            for (int pass = 0; pass < 2 && best == globe.size(); ++pass) {
                auto holds = [&](std::size_t i) {
                    return in[i] && !disputed[i] && (pass == 1 || roomyCell[i]);
                };
                queue.clear();
                for (int r = r0; r <= r1; ++r)
                    for (int c = c0; c <= c1; ++c) {
                        const std::size_t i = at(r, c);
                        distance[i] = holds(i) ? std::numeric_limits<int>::max() : 0;
                        if (distance[i] == 0)
                            queue.push_back(i);
                    }
                for (std::size_t head = 0; head < queue.size(); ++head) {
                    const std::size_t i = queue[head];
                    const int r = static_cast<int>(i) / columns, c = static_cast<int>(i) % columns;
                    for (const auto &[dr, dc] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
                        const int nr = r + dr, nc = c + dc;
                        if (nr < r0 || nc < c0 || nr > r1 || nc > c1)
                            continue;
                        const std::size_t n = at(nr, nc);
                        if (distance[n] > distance[i] + 1) {
                            distance[n] = distance[i] + 1;
                            queue.push_back(n);
                        }
                    }
                }
                // Cells at the picture's edge count as next to the outside.
                int widest = 0;
                for (int r = r0; r <= r1; ++r) {
                    for (int c = c0; c <= c1; ++c) {
                        const std::size_t i = at(r, c);
                        const int edge = std::min({r + 1, c + 1, rows - r, columns - c});
                        distance[i] = std::min(distance[i], edge);
                        if (holds(i) && distance[i] > widest)
                            best = i, widest = distance[i];
                    }
                }
            }
            if (best == globe.size())
                continue;
            place.position = globe[best];
            place.paper = ToPaper(place.position);
        } else {
            // Too small for a cell of its own: the middle of its largest ring, if shown.
            std::size_t largest = 0;
            for (std::size_t k = 1; k < country.rings.size(); ++k)
                if (country.rings[k].size() > country.rings[largest].size())
                    largest = k;
            const Box &box = country.boxes[largest];
            place.position = {(box.west + box.east) / 2, (box.south + box.north) / 2};
            if (!shown(place.position, place.paper))
                continue;
        }
        places.push_back(std::move(place));
    }

    // Capitals always, other cities above the map's smallest size; the table runs from
    // the largest city down.
    constexpr std::size_t kMostCities = 400;
    std::size_t cities = 0;
    std::vector<Place> towns;
    for (const City &city : extra.cities) {
        const bool capital = city.feature == "PPLC";
        if (!capital && (city.population < SmallestCity() || cities >= kMostCities))
            continue;
        Place place;
        if (!shown(city.position, place.paper))
            continue;
        place.kind = capital ? Place::Kind::Capital : Place::Kind::City;
        place.name = city.name;
        place.country = city.country;
        place.population = city.population;
        place.position = city.position;
        if (!capital)
            ++cities;
        towns.push_back(std::move(place));
    }
    std::stable_sort(towns.begin(), towns.end(),
                     [](const Place &a, const Place &b) { return a.kind < b.kind; });
    places.insert(places.end(), towns.begin(), towns.end());
    return places;
}

} // namespace mapc
