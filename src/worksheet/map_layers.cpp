/*
 * Lists the map's layer names, tells which feature layers a picture has and which of them start
 * checked, and maps numbered menu entries to and from colours and line widths. Entries count from
 * 1, and 0 means no matching entry.
 */
#include "worksheet/map_layers.h"

namespace kartavel {

const QStringList &MapLayerNames()
{
    static const QStringList names{kLayerBackground, kLayerCoastlines, kLayerRivers, kLayerInternational,
                                   kLayerNational,   kLayerLatLong,    kLayerFrame};
    return names;
}

const QStringList &FeatureLayerNames()
{
    static const QStringList names{kLayerCoastlines, kLayerRivers, kLayerInternational, kLayerNational,
                                   kLayerLatLong};
    return names;
}

QStringList FoundFeatures(const canvas::Picture &picture)
{
    QStringList found;
    for (const QString &name : FeatureLayerNames()) {
        if (picture.findLayer(name) != canvas::kNoHandle)
            found << name;
    }
    return found;
}

// Checks go by position: the first two found features are checked, or the first three when
// international borders are present. For example, found {Coastlines, Rivers, International,
// National} checks all but National. A subdivisions worksheet also checks National wherever it
// sits.
QVector<bool> FeatureChecks(const QStringList &found, bool subdivisionSubject)
{
    const bool international = found.contains(kLayerInternational);
    const int checked = international ? 3 : 2;
    QVector<bool> checks(found.size(), false);
    for (int i = 0; i < found.size() && i < checked; ++i)
        checks[i] = true;
    // A "States" worksheet needs its state lines.
    const qsizetype national = found.indexOf(kLayerNational);
    if (subdivisionSubject && national >= 0)
        checks[national] = true;
    return checks;
}

bool IsSubdivisionMap(const canvas::Picture &picture)
{
    const canvas::Object *background = picture.find(picture.findLayer(kLayerBackground));
    return background && background->tag(kMapSubjectTag) == kSubjectSubdivisions;
}

const std::array<ColorEntry, 8> &ColorEntries()
{
    static const std::array<ColorEntry, 8> entries{{
        {QStringLiteral("Black"), 0},
        {QStringLiteral("Blue"), 16711680},
        {QStringLiteral("Cyan"), 16776960},
        {QStringLiteral("Green"), 65280},
        {QStringLiteral("Grey"), 8421504},
        {QStringLiteral("Magenta"), 16711935},
        {QStringLiteral("Red"), 255},
        {QStringLiteral("Yellow"), 65535},
    }};
    return entries;
}

// Entries 2 to 8 map to table indexes 1 to 7; entry 1, like anything out of range, gives 0.
canvas::ColorRef ColorOfEntry(int entry)
{
    if (entry < 2 || entry > 8)
        return 0;
    return ColorEntries()[size_t(entry - 1)].value;
}

int EntryOfColor(canvas::ColorRef color)
{
    // The default colour value is entry 1 and is checked before the table, where black at index 0
    // also gives 1.
    constexpr canvas::ColorRef kDefaultColor = 33554432;
    if (color == kDefaultColor)
        return 1;
    for (size_t i = 0; i < ColorEntries().size(); ++i) {
        if (ColorEntries()[i].value == color)
            return int(i) + 1;
    }
    return 0;
}

const QStringList &LineStyleKeys()
{
    static const QStringList keys{QStringLiteral("Solid"), QStringLiteral("Dash"), QStringLiteral("Dot"),
                                  QStringLiteral("DashDot"), QStringLiteral("DashDotDot")};
    return keys;
}

double WidthOfEntry(int entry)
{
    // Entry 1 is width 0, and each further entry adds 0.075: entry 3 gives 0.15.
    return entry * 0.075 - 0.075;
}

int EntryOfWidth(double width)
{
    // Compared as float, so small double rounding differences between (n-1)·0.075 and
    // WidthOfEntry's result do not stop a match. 0.2 is taken as entry 4 before the search, and
    // widths beyond entry 20 give 0.
    const float w = float(width);
    if (w == 0.2f)
        return 4;
    for (int n = 1; n <= 20; ++n) {
        if (float((n - 1) * 0.075) == w)
            return n;
    }
    return 0;
}

} // namespace kartavel
