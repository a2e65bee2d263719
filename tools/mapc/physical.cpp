// Reading the table of physical features and checking it against the shoreline
// database (land, water, lakes by size, rivers).
#include "physical.h"

#include "gshhg.h"

#include <QDir>
#include <QSaveFile>
#include <QTemporaryFile>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <gmt/gmt.h>
#include <set>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

namespace mapc {

namespace {

constexpr double kKmPerDegree = 111.2;
// A river point this near a river of the database passes as it is; one farther
// but within the reach is moved onto the river; beyond it the point is wrong.
constexpr double kRiverPassKm = 2;
constexpr double kRiverReachKm = 40;
// A point on land that belongs in water (or the other way round) is moved at most this far.
constexpr double kMoveReachKm = 30;

int PrintToStderr(FILE *, const char *message)
{
    std::fputs(message, stderr);
    return 0;
}

std::vector<std::string> Split(const std::string &text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    if (!text.empty() && text.back() == separator)
        parts.emplace_back();
    return parts;
}

// The points of `points` kept by GMT's select module with `options` (a land or
// water mask), by their index.
class Selector {
public:
    Selector()
    {
        m_api = GMT_Create_Session("mapc-physical", GMT_PAD_DEFAULT,
                                   GMT_SESSION_NOEXIT | GMT_SESSION_EXTERNAL | GMT_SESSION_NOHISTORY,
                                   PrintToStderr);
        if (!m_api)
            throw std::runtime_error("cannot start a GMT session");
    }
    ~Selector() { GMT_Destroy_Session(m_api); }
    Selector(const Selector &) = delete;
    Selector &operator=(const Selector &) = delete;

    std::set<std::size_t> Kept(const LineLL &points, const std::string &options)
    {
        QTemporaryFile file(QDir::tempPath() + "/mapc-points-XXXXXX.txt");
        if (!file.open())
            throw std::runtime_error("cannot write a temporary file of points");
        for (std::size_t i = 0; i < points.size(); ++i) {
            char line[96];
            std::snprintf(line, sizeof line, "%.6f %.6f %zu\n", points[i].lon, points[i].lat, i);
            file.write(line);
        }
        file.flush();
        char virtualFile[GMT_VF_LEN] = {};
        if (GMT_Open_VirtualFile(m_api, GMT_IS_DATASET, GMT_IS_POINT,
                                 static_cast<unsigned>(GMT_OUT) | static_cast<unsigned>(GMT_IS_REFERENCE),
                                 nullptr, virtualFile) != GMT_NOERROR)
            throw std::runtime_error("cannot open a GMT virtual file");
        const std::string args =
            file.fileName().toStdString() + " -R-180/180/-90/90 " + options + " ->" + virtualFile;
        const int status = GMT_Call_Module(m_api, "select", GMT_MODULE_CMD, const_cast<char *>(args.c_str()));
        auto *data = status == GMT_NOERROR
                         ? static_cast<GMT_DATASET *>(GMT_Read_VirtualFile(m_api, virtualFile))
                         : nullptr;
        std::set<std::size_t> kept;
        if (data)
            for (uint64_t t = 0; t < data->n_tables; ++t)
                for (uint64_t s = 0; s < data->table[t]->n_segments; ++s) {
                    const GMT_DATASEGMENT *segment = data->table[t]->segment[s];
                    if (segment->n_columns < 3)
                        continue;
                    for (uint64_t r = 0; r < segment->n_rows; ++r)
                        kept.insert(static_cast<std::size_t>(std::llround(segment->data[2][r])));
                }
        GMT_Close_VirtualFile(m_api, virtualFile);
        if (data)
            GMT_Destroy_Data(m_api, &data);
        if (status != GMT_NOERROR)
            throw std::runtime_error("GMT select failed for \"" + options + "\"");
        return kept;
    }

private:
    void *m_api = nullptr;
};

double DistanceKm(LonLat a, LonLat b)
{
    const double dx = std::remainder(a.lon - b.lon, 360.0) * std::cos((a.lat + b.lat) / 2 * M_PI / 180);
    return std::hypot(dx, a.lat - b.lat) * kKmPerDegree;
}

// The rivers' vertices in cells of a degree, for the nearest-river search.
class RiverIndex {
public:
    explicit RiverIndex(const std::vector<LineLL> &rivers)
    {
        for (const LineLL &line : rivers) {
            LineLL dense = line;
            Densify(dense, 0.01); // about a kilometre between points
            for (const LonLat &p : dense)
                m_cells[Key(p)].push_back(p);
        }
    }
    // The nearest river point within about a degree and a half.
    bool Nearest(LonLat p, LonLat &out, double &km) const
    {
        km = 1e9;
        const int cx = Cell(p.lon), cy = Cell(p.lat);
        for (int dx = -2; dx <= 2; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                const auto it = m_cells.find(KeyOf((cx + dx + 360) % 360, cy + dy));
                if (it == m_cells.end())
                    continue;
                for (const LonLat &q : it->second) {
                    const double d = DistanceKm(p, q);
                    if (d < km)
                        km = d, out = q;
                }
            }
        return km < 1e9;
    }

private:
    static int Cell(double degrees) { return static_cast<int>(std::floor(degrees)); }
    static long long KeyOf(int x, int y) { return static_cast<long long>(x) * 1000 + y; }
    static long long Key(LonLat p)
    {
        const int x = (Cell(std::remainder(p.lon, 360.0)) + 360) % 360;
        return KeyOf(x, Cell(p.lat));
    }
    std::unordered_map<long long, LineLL> m_cells;
};

std::string Describe(const PhysicalFeature &f)
{
    return f.kind + " \"" + f.name + "\" (line " + std::to_string(f.line) + ")";
}

std::string Where(LonLat p)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.3f,%.3f", p.lon, p.lat);
    return text;
}

// The area (km²) of a ring on the sphere, by the trapezoids its edges cut off
// towards the pole: plain enough to tell an island from a continent.
double SphericalAreaKm2(const LineLL &ring)
{
    constexpr double kRadiusKm = 6371;
    double sum = 0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const LonLat &a = ring[i], &b = ring[(i + 1) % ring.size()];
        const double dLon = std::remainder(b.lon - a.lon, 360.0) * M_PI / 180;
        sum += dLon * (2 + std::sin(a.lat * M_PI / 180) + std::sin(b.lat * M_PI / 180));
    }
    return std::abs(sum) * kRadiusKm * kRadiusKm / 2;
}

// No landmass this large is an island: Greenland, the largest, has 2.1 million km²,
// Australia, the smallest continent, 7.6 million.
constexpr double kLargestIslandKm2 = 3e6;

// An island's point lies on an island, and on its own: not on a continent, and not
// on the land of another island of the table (Corsica's point on Sardinia). The land
// is the database's, at the resolution the continent maps are drawn from.
void CheckIslands(std::vector<PhysicalFeature> &features, PhysicalCheckReport &report,
                  std::set<std::size_t> &failed)
{
    std::vector<std::size_t> islands;
    for (std::size_t i = 0; i < features.size(); ++i)
        if (features[i].kind == "island" && !failed.count(i)) // one off land is listed already
            islands.push_back(i);
    if (islands.empty())
        return;
    Gshhg source;
    // Level 1 is the land of the sea shore, level 3 the islands in lakes.
    std::vector<LineLL> rings = JoinPieces(source.Extract(Region{}, 'i', "-W", "-A0/1/1"));
    for (LineLL &ring : JoinPieces(source.Extract(Region{}, 'i', "-W", "-A0/3/3")))
        rings.push_back(std::move(ring));
    std::vector<Box> boxes;
    for (const LineLL &ring : rings)
        boxes.push_back(BoxOf(ring));
    std::map<std::size_t, std::size_t> islandOn; // ring: the first island found on it
    for (std::size_t i : islands) {
        const LonLat p = features[i].points.front();
        std::size_t on = rings.size();
        double smallest = 0;
        for (std::size_t r = 0; r < rings.size(); ++r) {
            if (!InsideRing(rings[r], boxes[r], p))
                continue;
            const double area = SphericalAreaKm2(rings[r]);
            if (on == rings.size() || area < smallest)
                on = r, smallest = area;
        }
        std::string wrong;
        if (on == rings.size())
            wrong = " is on no land of the database's intermediate shoreline";
        else if (smallest > kLargestIslandKm2)
            wrong = " is on a continent, not on an island";
        else if (const auto [first, added] = islandOn.try_emplace(on, i); !added)
            wrong = " is on the island of " + Describe(features[first->second]);
        if (wrong.empty())
            continue;
        failed.insert(i);
        report.failures.push_back(Describe(features[i]) + ": " + Where(p) + wrong);
    }
}

} // namespace

const std::vector<std::string> &PhysicalKinds()
{
    static const std::vector<std::string> kinds{
        "continent", "ocean",  "sea",   "gulf",    "bay",    "strait",      "lake",      "river", "range",
        "peak",      "desert", "plain", "plateau", "island", "archipelago", "peninsula", "cape"};
    return kinds;
}

bool IsWaterKind(const std::string &kind)
{
    return kind == "ocean" || kind == "sea" || kind == "gulf" || kind == "bay" || kind == "strait" ||
           kind == "lake" || kind == "river";
}

double SmallestLakeKm2(int rank)
{
    return rank <= 1 ? 5000 : rank == 2 ? 400 : 0;
}

std::vector<PhysicalFeature> ReadPhysicalTable(const std::string &path)
{
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::vector<PhysicalFeature> features;
    std::set<std::string> names;
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
        auto fail = [&](const std::string &what) {
            throw std::runtime_error(path + ":" + std::to_string(number) + ": " + what);
        };
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        if (text.empty() || text[0] == '#')
            continue;
        const std::vector<std::string> f = Split(text, '\t');
        if (f.size() != 5)
            fail("expected 5 tab-separated fields");
        PhysicalFeature feature;
        feature.line = number;
        feature.kind = f[0];
        feature.name = f[1];
        const auto &kinds = PhysicalKinds();
        if (std::find(kinds.begin(), kinds.end(), feature.kind) == kinds.end())
            fail("unknown kind \"" + feature.kind + "\"");
        if (feature.name.empty() || !names.insert(feature.name).second)
            fail("a name missing or given twice: \"" + feature.name + "\"");
        feature.rank = std::atoi(f[2].c_str());
        if (feature.rank < 1 || feature.rank > 3)
            fail("the rank must be 1, 2 or 3");
        feature.height = f[3].empty() ? 0 : std::atoi(f[3].c_str());
        if ((feature.kind == "peak") != (feature.height > 0) || feature.height > 9000)
            fail("a peak has a height in metres, nothing else has one");
        for (const std::string &pair : Split(f[4], ' ')) {
            LonLat p;
            char rest = 0;
            if (std::sscanf(pair.c_str(), "%lf,%lf%c", &p.lon, &p.lat, &rest) != 2 ||
                !(std::abs(p.lon) <= 180) || !(std::abs(p.lat) <= 90))
                fail("\"" + pair + "\" is no longitude,latitude pair");
            feature.points.push_back(p);
        }
        const bool line = feature.kind == "river" || feature.kind == "range";
        if (feature.points.empty() || (line && feature.points.size() < 2) ||
            (!line && feature.points.size() != 1))
            fail(line ? "a river or range needs a line of at least two points" : "one point expected");
        features.push_back(std::move(feature));
    }
    return features;
}

void WritePhysicalTable(const std::vector<PhysicalFeature> &features, const std::string &path)
{
    std::ifstream in(path);
    std::string header, text;
    while (std::getline(in, text) && (text.empty() || text[0] == '#'))
        header += text + "\n";
    std::string out = header;
    for (const PhysicalFeature &f : features) {
        out += f.kind + "\t" + f.name + "\t" + std::to_string(f.rank) + "\t" +
               (f.height ? std::to_string(f.height) : std::string()) + "\t";
        for (std::size_t i = 0; i < f.points.size(); ++i) {
            char pair[48];
            std::snprintf(pair, sizeof pair, "%s%.3f,%.3f", i ? " " : "", f.points[i].lon, f.points[i].lat);
            out += pair;
        }
        out += "\n";
    }
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(out.data(), qint64(out.size())) != qint64(out.size()) || !file.commit())
        throw std::runtime_error("cannot write " + path);
}

PhysicalCheckReport CheckPhysicalFeatures(std::vector<PhysicalFeature> &features)
{
    PhysicalCheckReport report;
    // Every point that lies on land or in water by its kind, each asked once.
    LineLL water, land;
    std::vector<std::pair<std::size_t, std::size_t>> waterOf, landOf; // feature, point
    std::map<int, LineLL> lakes;
    std::map<int, std::vector<std::size_t>> lakeOf;
    for (std::size_t i = 0; i < features.size(); ++i) {
        const PhysicalFeature &f = features[i];
        ++report.features[f.kind];
        if (f.kind == "river")
            continue;
        for (std::size_t k = 0; k < f.points.size(); ++k) {
            if (f.kind == "lake") {
                lakes[f.rank].push_back(f.points[k]);
                lakeOf[f.rank].push_back(i);
            } else if (IsWaterKind(f.kind)) {
                water.push_back(f.points[k]);
                waterOf.emplace_back(i, k);
            } else {
                land.push_back(f.points[k]);
                landOf.emplace_back(i, k);
            }
        }
    }
    std::set<std::size_t> failed;
    auto kept = [](const LineLL &points, const std::string &options) {
        return Selector().Kept(points, options);
    };
    // Asks about `points` (point k of feature i each); a point that fails moves to the
    // nearest place within kMoveReachKm that passes, and is listed; farther, it fails.
    auto check = [&](const LineLL &points, const std::vector<std::pair<std::size_t, std::size_t>> &owners,
                     const std::string &options, const std::string &wanted) {
        const std::set<std::size_t> in = kept(points, options);
        LineLL candidates;
        std::vector<std::size_t> candidateOf;
        for (std::size_t j = 0; j < points.size(); ++j) {
            if (in.count(j))
                continue;
            for (double km = 1; km <= kMoveReachKm; km += km < 6 ? 1 : 2)
                for (int d = 0; d < 32; ++d) {
                    candidates.push_back(Destination(points[j], d * 360.0 / 32, km / kKmPerDegree));
                    candidateOf.push_back(j);
                }
        }
        const std::set<std::size_t> good =
            candidates.empty() ? std::set<std::size_t>{} : kept(candidates, options);
        std::map<std::size_t, std::size_t> nearest; // point to its first good candidate (nearest ring first)
        for (std::size_t c = 0; c < candidates.size(); ++c)
            if (good.count(c) && !nearest.count(candidateOf[c]))
                nearest[candidateOf[c]] = c;
        for (std::size_t j = 0; j < points.size(); ++j) {
            if (in.count(j))
                continue;
            const auto [i, k] = owners[j];
            failed.insert(i);
            const auto found = nearest.find(j);
            if (found == nearest.end()) {
                report.failures.push_back(Describe(features[i]) + ": " + Where(points[j]) + " is not " +
                                          wanted);
                continue;
            }
            const LonLat to = candidates[found->second];
            char said[64];
            std::snprintf(said, sizeof said, " moved %.0f km %s, to ", DistanceKm(points[j], to),
                          wanted.c_str());
            report.moved.push_back(Describe(features[i]) + ": " + Where(points[j]) + said + Where(to));
            features[i].points[k] = to;
        }
    };
    // Water is the ocean or a lake (the Caspian is a lake of the database); land the
    // continents, islands and the islands in lakes.
    check(water, waterOf, "-Dh -Nk/s/k/s/k -A0", "in water");
    check(land, landOf, "-Dh -Ns/k/s/k/s -A0", "on land");
    // A lake's point out at sea is wrong however near a lake it lies: it is not moved.
    for (auto &[rank, points] : lakes) {
        const std::set<std::size_t> atSea = kept(points, "-Dh -Nk/s/s/s/s -A0");
        std::vector<std::size_t> &owners = lakeOf[rank];
        LineLL inland;
        std::vector<std::size_t> inlandOwners;
        for (std::size_t j = 0; j < points.size(); ++j) {
            if (!atSea.count(j)) {
                inland.push_back(points[j]);
                inlandOwners.push_back(owners[j]);
                continue;
            }
            failed.insert(owners[j]);
            report.failures.push_back(Describe(features[owners[j]]) + ": " + Where(points[j]) +
                                      " is in the sea, not in a lake");
        }
        points = std::move(inland);
        owners = std::move(inlandOwners);
    }
    // A lake's point lies in a lake that is still there when the database leaves out
    // the lakes smaller than its rank asks. Whether the map draws it as a lake is asked
    // where each map lists its lakes. Smallest limit first: a limit, once used, stays
    // with the library's shoreline reader for the rest of the process.
    for (auto it = lakes.rbegin(); it != lakes.rend(); ++it) {
        if (it->second.empty())
            continue;
        const long long area = static_cast<long long>(SmallestLakeKm2(it->first));
        std::vector<std::pair<std::size_t, std::size_t>> owners;
        for (std::size_t i : lakeOf[it->first])
            owners.emplace_back(i, 0);
        check(it->second, owners, "-Dh -Ns/s/k/s/k -A" + std::to_string(area),
              "in a lake of " + std::to_string(area) + " km² or more");
    }
    CheckIslands(features, report, failed);
    // Rivers: every permanent river of the database, at the resolution of the
    // continent maps.
    bool anyRiver = std::any_of(features.begin(), features.end(),
                                [](const PhysicalFeature &f) { return f.kind == "river"; });
    if (anyRiver) {
        Gshhg source;
        const RiverIndex index(source.Extract(Region{}, 'i', "-Ir"));
        for (std::size_t i = 0; i < features.size(); ++i) {
            PhysicalFeature &f = features[i];
            if (f.kind != "river")
                continue;
            for (LonLat &p : f.points) {
                LonLat nearest;
                double km = 0;
                if (!index.Nearest(p, nearest, km) || km > kRiverReachKm) {
                    failed.insert(i);
                    report.failures.push_back(Describe(f) + ": " + Where(p) + " is not within " +
                                              std::to_string(int(kRiverReachKm)) + " km of a river");
                    p.lat = 1000; // marked for leaving out below, when the river keeps two points
                } else if (km > kRiverPassKm) {
                    failed.insert(i);
                    char said[64];
                    std::snprintf(said, sizeof said, " moved %.1f km onto the river at ", km);
                    report.moved.push_back(Describe(f) + ": " + Where(p) + said + Where(nearest));
                    p = nearest;
                }
            }
        }
    }
    // A river's waypoint in a lake or the sea (a source in Lake Victoria, a mouth in
    // the delta's sea) is left out of its line, and listed, while two points remain.
    for (PhysicalFeature &f : features) {
        if (f.kind != "river")
            continue;
        LineLL kept_;
        for (const LonLat &p : f.points)
            if (p.lat <= 90)
                kept_.push_back(p);
        if (kept_.size() >= 2 && kept_.size() < f.points.size()) {
            report.moved.push_back(Describe(f) + ": " + std::to_string(f.points.size() - kept_.size()) +
                                   " points far from any river left out");
            const std::string said = Describe(f) + ": ";
            std::erase_if(report.failures, [&](const std::string &line) { return line.rfind(said, 0) == 0; });
            f.points = kept_;
        } else {
            for (LonLat &p : f.points)
                p.lat = std::min(p.lat, 90.0);
        }
    }
    for (std::size_t i = 0; i < features.size(); ++i)
        if (!failed.count(i))
            ++report.unmodified[features[i].kind];
    return report;
}

std::string PhysicalCheckReport::Text() const
{
    std::string text = "# kind\tfeatures\tpassed unmodified\n";
    int all = 0, passed = 0;
    for (const std::string &kind : PhysicalKinds()) {
        const auto f = features.find(kind);
        if (f == features.end())
            continue;
        const auto u = unmodified.find(kind);
        const int ok = u == unmodified.end() ? 0 : u->second;
        text += kind + "\t" + std::to_string(f->second) + "\t" + std::to_string(ok) + "\n";
        all += f->second, passed += ok;
    }
    text += "all\t" + std::to_string(all) + "\t" + std::to_string(passed) + "\n";
    for (const std::string &line : moved)
        text += "moved: " + line + "\n";
    for (const std::string &line : failures)
        text += "FAILED: " + line + "\n";
    return text;
}

} // namespace mapc
