// The gazetteer of a library map: the countries, capitals, cities and counties inside
// its frame with their positions on the map, read from the ".mwg" file the map
// compiler writes beside each ".mw0" map, and a search over their names.
#pragma once

#include <QPointF>
#include <QString>

#include <vector>

namespace kartavel {

struct GazetteerPlace {
    // State: a first-level subdivision (state, province), taken from the
    // map's own areas: gazetteer files list none. County: a county of a US
    // state's map (parish, borough, census area), found by name and labelled
    // where it is widest.
    // The physical kinds follow: a sea, a river, a peak ... (`PhysicalGroup` groups
    // them as "Label All" offers them).
    enum class Kind {
        Country,
        Capital,
        City,
        State,
        County,
        Continent,
        Ocean,
        Sea,
        Gulf,
        Bay,
        Strait,
        Lake,
        River,
        Range,
        Peak,
        Desert,
        Plain,
        Plateau,
        Island,
        Archipelago,
        Peninsula,
        Cape
    };
    Kind kind = Kind::City;
    QString name;
    QString country;       // ISO 3166 two-letter code
    qint64 population = 0; // a peak's: its height in metres
    QPointF position;      // picture units of the map (where the map draws it)
    double longitude = 0, latitude = 0;
    // A river's course along the map's drawn rivers, a range's line (picture
    // units, one polyline a piece); empty for other places.
    std::vector<std::vector<QPointF>> shape;
    // The name as the search compares it (FoldForSearch), filled by the reader so
    // that a key's search folds only the query; empty, the search folds the name.
    QString folded;
};

bool IsPhysical(GazetteerPlace::Kind kind);
// Water names are set in italics, as atlases set them.
bool IsWater(GazetteerPlace::Kind kind);
// The kind as the gazetteer file and the "Add Place" list name it: "river",
// "mountain range", "peak" ...
QString KindName(GazetteerPlace::Kind kind);

// The groups "Label All" marks at once.
enum class PhysicalGroup {
    Continents,
    OceansAndSeas,
    GulfsAndStraits,
    Lakes,
    Rivers,
    Ranges,
    Peaks,
    Deserts,
    Islands,
    Peninsulas
};
PhysicalGroup GroupOf(GazetteerPlace::Kind kind);
QString GroupName(PhysicalGroup group); // "Oceans and seas"
inline constexpr int kPhysicalGroups = 10;

// The gazetteer file that belongs to a map file: the same name with ".mwg".
QString GazetteerPathForMap(const QString &mapPath);

// Reads a gazetteer (format 1: countries, capitals, cities and counties;
// format 2 adds the physical kinds, a peak's height and a shape field). A missing or unreadable file raises
// its file error, a damaged one error 31036 naming the line; nothing is half-read.
std::vector<GazetteerPlace> LoadGazetteer(const QString &path);
std::vector<GazetteerPlace> ParseGazetteer(const QByteArray &bytes);

// The text as the search compares it: accents and other marks removed, case folded,
// so "Sao" finds "São Paulo" and "zurich" finds "Zürich".
QString FoldForSearch(const QString &text);

// Indexes of the places whose name, or a word of it, begins with `query` (folded):
// whole-name matches first, then countries, capitals and cities by population, at
// most `limit`. An empty query finds nothing.
std::vector<int> SearchGazetteer(const std::vector<GazetteerPlace> &places, const QString &query,
                                 int limit = 50);

} // namespace kartavel
