// Which places of the city table a gazetteer lists. The table is GeoNames as it
// comes; these rules take out what a teacher must never see as a city.
#include "dcw.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace mapc {

namespace {

// Populated places (PPL), capitals (PPLC), seats of government (PPLG) and of
// divisions (PPLA..PPLA5), and places named as one (PPLS). Left out: sections of
// a city (PPLX), historical (PPLH, PPLCH), abandoned (PPLQ), destroyed (PPLW),
// localities (PPLL), farms (PPLF) and religious communities (PPLR).
const std::set<std::string> kListed{"PPL",   "PPLC",  "PPLG",  "PPLA", "PPLA2",
                                    "PPLA3", "PPLA4", "PPLA5", "PPLS"};

// Rank of a seat: the capital first, then the seats by order of division; places last.
int Rank(const std::string &feature)
{
    static const std::map<std::string, int> ranks{{"PPLC", 0},  {"PPLG", 1},  {"PPLA", 2}, {"PPLA2", 3},
                                                  {"PPLA3", 4}, {"PPLA4", 5}, {"PPLA5", 6}};
    const auto found = ranks.find(feature);
    return found == ranks.end() ? 7 : found->second;
}

double Km(LonLat a, LonLat b)
{
    return AngularDistance(a, b) * M_PI / 180 * 6371;
}

// Two places of one country this near with the very same figure: the figure is a
// district's or a metropolitan area's, copied onto its parts (two Kentucky hamlets
// with 288,649 people each).
constexpr double kSharedFigureKm = 25;
// A place this near its division's seat lies in the seat's town; counting more people
// than the seat, its figure is the town's or the district's, not its own.
constexpr double kSeatTownKm = 5;

} // namespace

std::vector<City> CitiesToList(std::vector<City> cities)
{
    std::erase_if(cities, [](const City &c) { return !kListed.count(c.feature); });
    std::vector<bool> drop(cities.size(), false);

    std::map<std::pair<std::string, long long>, std::vector<std::size_t>> byFigure;
    std::map<std::pair<std::string, std::string>, std::vector<std::size_t>> byDivision;
    for (std::size_t i = 0; i < cities.size(); ++i) {
        byFigure[{cities[i].country, cities[i].population}].push_back(i);
        byDivision[{cities[i].country, cities[i].admin}].push_back(i);
    }
    for (const auto &[key, group] : byFigure) {
        for (std::size_t i : group) {
            // The figure stays with a seat that outranks every place sharing it.
            bool shared = false, outranks = true;
            for (std::size_t j : group) {
                if (j == i || Km(cities[i].position, cities[j].position) > kSharedFigureKm)
                    continue;
                shared = true;
                outranks = outranks && Rank(cities[i].feature) < Rank(cities[j].feature);
            }
            drop[i] = drop[i] || (shared && !outranks);
        }
    }
    for (const auto &[key, group] : byDivision) {
        if (key.second.empty())
            continue;
        for (std::size_t seat : group) {
            if (cities[seat].feature != "PPLA" && cities[seat].feature != "PPLC")
                continue;
            for (std::size_t i : group)
                if (Rank(cities[i].feature) == 7 && cities[i].population > cities[seat].population &&
                    Km(cities[i].position, cities[seat].position) <= kSeatTownKm)
                    drop[i] = true;
        }
    }
    std::vector<City> kept;
    kept.reserve(cities.size());
    for (std::size_t i = 0; i < cities.size(); ++i)
        if (!drop[i])
            kept.push_back(std::move(cities[i]));
    return kept;
}

} // namespace mapc
