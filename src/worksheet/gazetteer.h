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
    enum class Kind { Country, Capital, City, State, County };
    Kind kind = Kind::City;
    QString name;
    QString country; // ISO 3166 two-letter code
    qint64 population = 0;
    QPointF position; // picture units of the map (where the map draws it)
    double longitude = 0, latitude = 0;
};

// The gazetteer file that belongs to a map file: the same name with ".mwg".
QString GazetteerPathForMap(const QString &mapPath);

// Reads a gazetteer. A missing or unreadable file raises its file error, a damaged
// one error 31036 naming the line; nothing is half-read.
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
