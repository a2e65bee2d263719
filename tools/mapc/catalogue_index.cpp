/*
 * Builds the catalogue's search index. IndexPlaces gathers coarse rings for labelled countries and
 * first-level divisions, from the outlines and from the shoreline source. PlacesShown and
 * FeaturesShown each build a MapCompiler for one map and test those rings and features against its
 * domain and paper frame. WriteCatalogueIndex runs both for every map and writes one tab-separated
 * line per map. Places are judged by area, from grid samples over each ring's box weighted by the
 * cosine of latitude. Features are judged by the share of their densified points that land in the
 * frame.
 */
#include "catalogue_index.h"

#include "compiler.h"
#include "gshhg.h"

#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace mapc {

namespace {

// About 5 km: the index asks "how much of it shows", not where its coast runs.
constexpr double kIndexTolerance = 0.05;
// Samples a side over a place's box.
constexpr int kSamples = 12;
// Kilometres in one degree of latitude; a degree of longitude spans this times cos(latitude), as
// the sample areas below use.
constexpr double kKmPerDegree = 111.2;

// "Texas (United States)" and "Ontario (Ontario) (Canada)" as a school atlas names them.
std::string ShortName(const std::string &name)
{
    // Cuts at the first " (", so "Ontario (Ontario) (Canada)" gives "Ontario"; a name without one
    // comes back whole.
    const std::size_t at = name.find(" (");
    return at == std::string::npos ? name : name.substr(0, at);
}

} // namespace

std::vector<ShownPlace> IndexPlaces(Gshhg &source, const ExtraData &data)
{
    // Country name to display label; a name listed twice keeps its last label.
    std::map<std::string, std::string> label;
    for (const DcwCountry &c : data.countries)
        label[c.name] = c.label;
    std::vector<ShownPlace> places;
    for (const Outline &o : data.outlines) {
        const auto named = label.find(o.name);
        // A country outline without a label is skipped; subdivisions need none, since they are
        // named by ShortName.
        if (!o.subdivision && named == label.end())
            continue;
        LineLL ring = SimplifyDegrees(o.ring, kIndexTolerance);
        // Simplification can shrink a small place below three points, which bounds no area, so
        // such a ring is dropped.
        if (ring.size() >= 3)
            places.push_back({o.subdivision ? ShortName(o.name) : named->second, std::move(ring)});
    }
    // The divisions of the countries whose borders the shoreline database draws (the
    // United States, Canada, Australia...) are not among the outlines yet.
    std::ifstream states(data.dcwDir + "/dcw-states.txt");
    std::vector<std::string> codes;
    // Each line gives a country code and a state code separated by whitespace; blank lines, '#'
    // lines and lines with fewer than two words are skipped. An unreadable file yields no codes.
    for (std::string line; std::getline(states, line);) {
        std::istringstream words(line);
        std::string country, state;
        if (line.empty() || line[0] == '#' || !(words >> country >> state))
            continue;
        // Only countries absent from data.subdivisions are requested from the shoreline source, as
        // "country.state" codes.
        if (!data.subdivisions.count(country))
            codes.push_back(country + "." + state);
    }
    for (Gshhg::NamedPiece &piece : source.ExtractOutlines(data.dcwDir, codes)) {
        if (piece.line.size() < 3)
            continue;
        // The source wraps longitudes inside a piece; unwrapping first keeps a ring crossing ±180
        // from simplifying across a false 360-degree jump.
        UnwrapLongitudes(piece.line);
        LineLL ring = SimplifyDegrees(piece.line, kIndexTolerance);
        if (ring.size() >= 3)
            places.push_back({ShortName(piece.name), std::move(ring)});
    }
    return places;
}

std::vector<std::string> PlacesShown(const ManifestEntry &mapEntry, const std::vector<ShownPlace> &places)
{
    const MapCompiler compiler(mapEntry);
    const ConvexRegion frame(compiler.Frame());
    // SignedArea is in paper units squared; dividing by scale² (paper units per metre) gives m²,
    // and by 1e6 gives km².
    const double frameKm2 =
        std::abs(SignedArea(compiler.Frame())) / (compiler.Scale() * compiler.Scale()) / 1e6;
    const Region &region = compiler.DataRegion();
    // Each place's rings together, in the order the outlines first name it.
    std::vector<std::string> order;
    // Holds pointers into `places`, which must stay unchanged while this function runs.
    std::map<std::string, std::vector<std::pair<const LineLL *, Box>>> rings;
    for (const ShownPlace &place : places) {
        const Box box = BoxOf(place.ring);
        auto &own = rings[place.name];
        if (own.empty())
            order.push_back(place.name);
        own.emplace_back(&place.ring, box);
    }
    // Tests a ring's box against the compiler's region, trying the box shifted by -360, 0 and +360
    // degrees. For example, a box at 350..355 meets a region of -10..30 at k = -1, where it
    // becomes -10..-5.
    auto meets = [&](const Box &box) {
        if (box.north < region.south || box.south > region.north)
            return false;
        if (region.east - region.west >= 360)
            return true;
        for (int k = -1; k <= 1; ++k)
            if (box.east + 360 * k >= region.west && box.west + 360 * k <= region.east)
                return true;
        return false;
    };
    std::vector<std::string> shown;
    for (const std::string &name : order) {
        const auto &own = rings[name];
        double inKm2 = 0, shownKm2 = 0;
        for (const auto &[ring, box] : own) {
            if (!meets(box))
                continue;
            // A 12×12 grid of cell centres over the box; each sample inside the ring stands for
            // one cell's area.
            const double dLon = (box.east - box.west) / kSamples, dLat = (box.north - box.south) / kSamples;
            for (int i = 0; i < kSamples; ++i) {
                for (int j = 0; j < kSamples; ++j) {
                    LonLat p{box.west + (i + 0.5) * dLon, box.south + (j + 0.5) * dLat};
                    if (!InsideRing(*ring, box, p))
                        continue;
                    const double km2 =
                        dLon * dLat * kKmPerDegree * kKmPerDegree * std::cos(p.lat * M_PI / 180);
                    inKm2 += km2;
                    // Unwrapped rings can carry longitudes beyond ±180; they are folded back
                    // before the domain and projection tests.
                    p.lon = std::remainder(p.lon, 360.0);
                    if (!compiler.InDomain(p))
                        continue;
                    const Point paper = compiler.ToPaper(p);
                    if (std::isfinite(paper.x) && frame.Contains(paper, 0))
                        shownKm2 += km2;
                }
            }
        }
        // Listed when at least half of the place shows, or the shown part covers a twentieth of
        // the frame. For example, with 40000 of 100000 km² shown, the half test fails, but in a
        // 500000 km² frame 40000 ≥ 25000 passes.
        if (shownKm2 > 0 && (2 * shownKm2 >= inKm2 || shownKm2 >= 0.05 * frameKm2))
            shown.push_back(name);
    }
    return shown;
}

std::vector<std::string> FeaturesShown(const ManifestEntry &mapEntry,
                                       const std::vector<PhysicalFeature> &features)
{
    std::vector<std::string> shown;
    if (features.empty())
        return shown;
    const MapCompiler compiler(mapEntry);
    const ConvexRegion frame(compiler.Frame());
    const int rank = compiler.PhysicalRank();
    auto inFrame = [&](LonLat p) {
        if (!compiler.InDomain(p))
            return false;
        const Point paper = compiler.ToPaper(p);
        return std::isfinite(paper.x) && frame.Contains(paper);
    };
    for (const PhysicalFeature &f : features) {
        // Features ranked above the map's physical rank are too minor for its scale.
        if (f.rank > rank)
            continue;
        LineLL points = f.points;
        // Densifying at 0.5° gives long lines intermediate points to count; a single point is
        // tested as it stands.
        if (points.size() > 1)
            Densify(points, 0.5);
        const auto inside = std::count_if(points.begin(), points.end(), inFrame);
        // Needs a third of the points: with 10 points, 4 inside passes (12 ≥ 10) and 3 fails (9 <
        // 10).
        if (inside > 0 && 3 * inside >= static_cast<long>(points.size()))
            shown.push_back(f.name);
    }
    return shown;
}

void WriteCatalogueIndex(const std::vector<ManifestEntry> &maps, const std::vector<ShownPlace> &places,
                         const std::string &path, const std::vector<PhysicalFeature> &features)
{
    std::string text =
        "Kartavel catalogue 1\n# map file, then the countries and states it shows and the seas, "
        "rivers, mountains ... it names; tab-separated\n";
    for (const ManifestEntry &mapEntry : maps) {
        // One line per map: file name, then places, then features, all tab-separated.
        text += mapEntry.FileName();
        for (const std::string &name : PlacesShown(mapEntry, places))
            text += "\t" + name;
        for (const std::string &name : FeaturesShown(mapEntry, features))
            text += "\t" + name;
        text += "\n";
    }
    // QSaveFile writes to a temporary file and replaces `path` only on commit, so a failed open,
    // write or commit throws and leaves any earlier index as it was.
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), qint64(text.size())) < 0 ||
        !file.commit())
        throw std::runtime_error("cannot write " + path);
}

} // namespace mapc
