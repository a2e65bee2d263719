#include "counties.h"

#include "compiler.h"
#include "counties_internal.h"
#include "dcw.h"

#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// The compiler's side: what a state's map takes from the table.
namespace mapc {

namespace {

// The county lines less every stretch of more than 0.6 mm that runs within 0.15 mm of a
// drawn line; crossing a drawn line (a lake's shore) comes that near for less.
std::vector<Line> AwayFromDrawnLines(const std::vector<Line> &lines, const std::vector<Line> &drawn)
{
    const double near = 0.15 * kUnitsPerPrintedMm, along = 0.6 * kUnitsPerPrintedMm,
                 step = 0.05 * kUnitsPerPrintedMm, cell = 1.0 * kUnitsPerPrintedMm;
    std::unordered_map<std::uint64_t, std::vector<std::pair<Point, Point>>> cells;
    auto key = [](long long x, long long y) {
        return (static_cast<std::uint64_t>(x) << 32) ^ (static_cast<std::uint64_t>(y) & 0xffffffffu);
    };
    auto at = [cell](double v) { return static_cast<long long>(std::floor(v / cell)); };
    for (const Line &line : drawn)
        for (std::size_t i = 0; i + 1 < line.size(); ++i) {
            const Point a = line[i], b = line[i + 1];
            for (long long x = at(std::min(a.x, b.x)); x <= at(std::max(a.x, b.x)); ++x)
                for (long long y = at(std::min(a.y, b.y)); y <= at(std::max(a.y, b.y)); ++y)
                    cells[key(x, y)].push_back({a, b});
        }
    auto isNear = [&](Point p) {
        for (long long x = at(p.x) - 1; x <= at(p.x) + 1; ++x)
            for (long long y = at(p.y) - 1; y <= at(p.y) + 1; ++y) {
                const auto it = cells.find(key(x, y));
                if (it != cells.end())
                    for (const auto &[a, b] : it->second)
                        if (SegmentDistance(p.x, p.y, a.x, a.y, b.x, b.y) < near)
                            return true;
            }
        return false;
    };
    std::vector<Line> result;
    for (const Line &line : lines) {
        // The line sampled, each sample marked near or not.
        Line samples;
        std::vector<char> flags;
        for (std::size_t i = 0; i + 1 < line.size(); ++i) {
            const double length = std::hypot(line[i + 1].x - line[i].x, line[i + 1].y - line[i].y);
            const int n = std::max(1, static_cast<int>(std::ceil(length / step)));
            for (int k = 0; k < n; ++k)
                samples.push_back({line[i].x + (line[i + 1].x - line[i].x) * k / n,
                                   line[i].y + (line[i + 1].y - line[i].y) * k / n});
        }
        if (!line.empty())
            samples.push_back(line.back());
        for (const Point &p : samples)
            flags.push_back(isNear(p));
        // Runs of near samples longer than `along` are left out.
        std::vector<char> drop(samples.size(), 0);
        for (std::size_t i = 0; i < samples.size();) {
            std::size_t j = i;
            while (j < samples.size() && flags[j])
                ++j;
            if (j > i && double(j - i) * step > along)
                std::fill(drop.begin() + long(i), drop.begin() + long(j), 1);
            i = j == i ? i + 1 : j;
        }
        Line piece;
        auto flush = [&] {
            if (piece.size() >= 2) {
                Line simple = Simplify(piece, kFinestTolerance);
                if (simple.size() >= 2)
                    result.push_back(std::move(simple));
            }
            piece.clear();
        };
        for (std::size_t i = 0; i < samples.size(); ++i) {
            if (drop[i])
                flush();
            else
                piece.push_back(samples[i]);
        }
        flush();
    }
    return result;
}

// Sutherland-Hodgman: the part of `subject` (any polygon) inside the convex `window`.
// Where the subject leaves the window and comes back the result runs along the
// window's edge; filled even-odd, that adds no area.
QPolygonF ClipToConvexPolygon(const QPolygonF &subject, const QPolygonF &window)
{
    QPolygonF ring = window;
    if (ring.size() > 1 && ring.front() == ring.back())
        ring.removeLast();
    double area = 0;
    for (qsizetype i = 0; i < ring.size(); ++i) {
        const QPointF &a = ring[i], &b = ring[(i + 1) % ring.size()];
        area += a.x() * b.y() - b.x() * a.y();
    }
    const double sense = area >= 0 ? 1 : -1;
    QPolygonF out = subject;
    for (qsizetype e = 0; e < ring.size() && !out.isEmpty(); ++e) {
        const QPointF a = ring[e], b = ring[(e + 1) % ring.size()];
        auto side = [&](QPointF p) {
            return sense * ((b.x() - a.x()) * (p.y() - a.y()) - (b.y() - a.y()) * (p.x() - a.x()));
        };
        const QPolygonF in = out;
        out.clear();
        for (qsizetype i = 0; i < in.size(); ++i) {
            const QPointF p = in[i], q = in[(i + 1) % in.size()];
            const double sp = side(p), sq = side(q);
            if (sp >= 0)
                out << p;
            if ((sp >= 0) != (sq >= 0))
                out << p + (q - p) * (sp / (sp - sq));
        }
    }
    return out;
}

} // namespace

void MapCompiler::AddCounties(CompiledMap &map, const ExtraData &extra) const
{
    const UsState *state = StateOfMap(extra.usStates, m_entry.region, m_entry.name);
    if (!state || extra.countiesPath.empty())
        return;
    std::vector<County> counties = ReadCounties(extra.countiesPath, state->postal);
    if (counties.empty())
        throw std::runtime_error("the county table has no county of " + state->name);
    // One window of longitudes round the state, so that the Aleutians west of 180
    // sit beside the rest of Alaska.
    const double centre = state->capitalPosition.lon;
    auto wrap = [centre](LineLL &ring) {
        for (LonLat &p : ring)
            p.lon = centre + std::remainder(p.lon - centre, 360.0);
    };
    for (County &county : counties)
        for (LineLL &ring : county.rings)
            wrap(ring);
    std::vector<LineLL> outline;
    for (const Outline &piece : extra.outlines) {
        if (piece.subdivision && piece.code == "US-" + state->postal) {
            outline.push_back(piece.ring);
            wrap(outline.back());
        }
    }
    if (outline.empty())
        throw std::runtime_error("the country outlines have no outline of " + state->name);

    // Nothing of a county line nearer the state's border than this (0.3 printed mm).
    const double nearKm = 0.3 * KmPerPrintedMm();
    const CountyLayer layer = BuildCountyLayer(counties, outline, nearKm);
    // Where the other data's coast or borders run beside a county line (a county line in
    // a narrow sound or along a lake's shore), the drawn line stands for both.
    std::vector<Line> drawn;
    for (const CompiledLayer &other : map.layers)
        if (other.kind == LayerKind::Coastlines || other.kind == LayerKind::International ||
            other.kind == LayerKind::National)
            drawn.insert(drawn.end(), other.lines.begin(), other.lines.end());
    map.countyLines = AwayFromDrawnLines(Process(layer.lines), drawn);

    // The counties as areas: on paper, clipped to the state's outline and the frame.
    auto toPaper = [this](LineLL ring) {
        ring.push_back(ring.front());
        Densify(ring, 0.05);
        QPolygonF polygon;
        for (const LonLat &p : ring) {
            const Point paper = ToPaper(p);
            if (std::isfinite(paper.x) && std::isfinite(paper.y))
                polygon << QPointF(paper.x, paper.y);
        }
        return polygon;
    };
    // Neighbouring states and provinces are drawn, but only the state's own counties are areas.
    const std::string stateCode = "US-" + state->postal;
    std::erase_if(map.areas, [&](const CompiledArea &area) {
        return area.kind == "subdivision" && area.code != stateCode;
    });
    std::set<std::string> kept;
    for (const CompiledArea &area : map.areas)
        kept.insert(area.code);
    for (CompiledArea &area : map.areas)
        std::erase_if(area.touches, [&](const std::string &code) { return !kept.count(code); });
    // Counties are clipped to the state's own area, which has the lakes cut out already,
    // or else to the state's outline.
    std::vector<QPolygonF> stateRings;
    const auto own = std::find_if(map.areas.begin(), map.areas.end(),
                                  [&](const CompiledArea &area) { return area.code == stateCode; });
    if (own != map.areas.end()) {
        for (const Line &ring : own->rings) {
            QPolygonF polygon;
            for (const Point &p : ring)
                polygon << QPointF(p.x, p.y);
            stateRings.push_back(polygon);
        }
    } else {
        for (const LineLL &ring : outline)
            stateRings.push_back(toPaper(ring));
    }
    QPolygonF frame;
    for (const Point &p : m_frame)
        frame << QPointF(p.x, p.y);
    const ConvexRegion frameRegion(m_frame);
    auto areaOf = [](const QPolygonF &polygon) {
        double area = 0;
        for (qsizetype i = 0; i < polygon.size(); ++i) {
            const QPointF &a = polygon[i], &b = polygon[(i + 1) % polygon.size()];
            area += a.x() * b.y() - b.x() * a.y();
        }
        return std::abs(area) / 2;
    };
    for (const CountyArea &area : layer.areas) {
        QPainterPath shape;
        shape.setFillRule(Qt::OddEvenFill);
        for (const LineLL &ring : area.rings)
            shape.addPolygon(toPaper(ring));
        // Only the part of the state and frame round the county takes part: clipping to
        // the whole outline is slow. A county whose box lies inside one ring and meets
        // no other (most of them) needs no clipping at all.
        const QRectF box = shape.boundingRect().adjusted(-1, -1, 1, 1);
        const QPolygonF window = ClipToConvexPolygon(QPolygonF(box), frame);
        const double windowArea = areaOf(window);
        QPainterPath near;
        near.setFillRule(Qt::OddEvenFill);
        int whole = 0, partial = 0;
        for (const QPolygonF &ring : stateRings) {
            if (!ring.boundingRect().intersects(box))
                continue;
            const QPolygonF part = ClipToConvexPolygon(ring, window);
            const double a = areaOf(part);
            if (a <= 1e-9 * windowArea)
                continue;
            (std::abs(a - windowArea) <= 1e-9 * windowArea ? whole : partial) += 1;
            near.addPolygon(part);
        }
        if (partial > 0 || whole != 1)
            shape = shape.intersected(near);
        CompiledArea county;
        county.code = stateCode + "-" + area.fips;
        county.name = area.name;
        county.kind = "county";
        county.country = "US";
        for (const std::string &fips : area.touches)
            county.touches.push_back(stateCode + "-" + fips);
        const double smallest = std::pow(SmallestIslandMm() * kUnitsPerPrintedMm, 2);
        Line largest;
        for (const QPolygonF &polygon : shape.toSubpathPolygons()) {
            Line ring;
            for (const QPointF &p : polygon)
                ring.push_back({p.x(), p.y()});
            if (!IsClosed(ring))
                ring.push_back(ring.front());
            ring = Simplify(ring, kFinestTolerance);
            if (ring.size() < 4)
                continue;
            ring.pop_back(); // the areas' rings are not closed
            // As the other areas: islands the coastline leaves out are left out, but a
            // small independent city keeps its one ring.
            if (std::abs(SignedArea(ring)) < smallest) {
                if (std::abs(SignedArea(ring)) > std::abs(SignedArea(largest)))
                    largest = std::move(ring);
                continue;
            }
            county.rings.push_back(std::move(ring));
        }
        if (county.rings.empty() && largest.size() >= 3)
            county.rings.push_back(std::move(largest));

        // The gazetteer names the county where it is widest.
        Place place;
        place.kind = Place::Kind::County;
        place.name = area.name;
        place.country = "US";
        place.position = LabelPoint(area.rings);
        place.paper = ToPaper(place.position);
        if (county.rings.empty()) {
            // Nothing of it on the map, or no area at all: the table's smallest independent
            // cities (Falls Church) collapsed into a line at its scale. Still a place.
            if (!frameRegion.Contains(place.paper, -kUnitsPerPrintedMm))
                continue;
            map.places.push_back(std::move(place));
            continue;
        }
        if (!frameRegion.Contains(place.paper, -kUnitsPerPrintedMm)) {
            // Widest beyond the frame (an island chain cut by it): the middle of its
            // largest piece on the map instead.
            const Line *largest = &county.rings.front(); // not closed: the mean is fair
            for (const Line &ring : county.rings)
                if (std::abs(SignedArea(ring)) > std::abs(SignedArea(*largest)))
                    largest = &ring;
            Point middle;
            for (const Point &p : *largest)
                middle.x += p.x / double(largest->size()), middle.y += p.y / double(largest->size());
            if (!frameRegion.Contains(middle, -kUnitsPerPrintedMm) || !ToLonLat(middle, place.position))
                middle = largest->front(), ToLonLat(middle, place.position);
            place.paper = ToPaper(place.position);
        }
        map.places.push_back(std::move(place));
        map.areas.push_back(std::move(county));
    }

    // A county with no area (Falls Church) is no neighbour either.
    std::set<std::string> present;
    for (const CompiledArea &area : map.areas)
        present.insert(area.code);
    for (CompiledArea &area : map.areas)
        if (area.kind == "county")
            std::erase_if(area.touches, [&](const std::string &code) { return !present.count(code); });

    // The state's capital, as the cities table may have it already as a city.
    Place capital;
    capital.kind = Place::Kind::Capital;
    capital.name = state->capital;
    capital.country = "US";
    capital.position = state->capitalPosition;
    capital.paper = ToPaper(capital.position);
    for (auto it = map.places.begin(); it != map.places.end(); ++it) {
        if (it->kind != Place::Kind::County && it->name == capital.name &&
            AngularDistance(it->position, capital.position) < 0.2) {
            capital.population = it->population;
            map.places.erase(it);
            break;
        }
    }
    // Before the cities, after the countries and the other capitals.
    auto at = std::find_if(map.places.begin(), map.places.end(), [](const Place &p) {
        return p.kind == Place::Kind::City || p.kind == Place::Kind::County;
    });
    map.places.insert(at, std::move(capital));
}

} // namespace mapc
