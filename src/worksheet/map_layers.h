#pragma once
// The rules of the "Layers" tab: which features a map lists, the colour,
// line-style and line-width lists and how their entries map onto the values
// of a layer's parts. Plain functions over the canvas picture, no widgets.
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>

#include "canvas/picture.h"

namespace kartavel {

// Tag names of a map's layer objects, in the order their handles are taken.
inline const QString kLayerBackground = QStringLiteral("Background");
inline const QString kLayerCoastlines = QStringLiteral("Coastlines");
inline const QString kLayerRivers = QStringLiteral("Rivers");
inline const QString kLayerInternational = QStringLiteral("International Boundaries");
inline const QString kLayerNational = QStringLiteral("National Boundaries");
inline const QString kLayerLatLong = QStringLiteral("Latitude and Longitude");
inline const QString kLayerFrame = QStringLiteral("Frame");
// The fillable countries and subdivisions, right above the background. Not a
// feature of "Map Features:": unfilled it draws nothing, filled it is the
// teacher's own work, shown and printed with the map.
inline const QString kLayerAreas = QStringLiteral("Areas");
// A map about states and provinces tags its background layer so; it opens
// with "National Boundaries" shown.
inline const QString kMapSubjectTag = QStringLiteral("MapSubject");
inline const QString kSubjectSubdivisions = QStringLiteral("Subdivisions");
const QStringList &MapLayerNames();     // all seven
const QStringList &FeatureLayerNames(); // the five the user can change

// The features a picture lists under "Map Features:", in list order.
QStringList FoundFeatures(const canvas::Picture &picture);
// The check marks of the listed features, by list position; on a map about
// subdivisions "National Boundaries" is checked as well.
QVector<bool> FeatureChecks(const QStringList &found, bool subdivisionSubject = false);
// Whether the picture is a map about subdivisions (its background says so).
bool IsSubdivisionMap(const canvas::Picture &picture);

struct ColorEntry {
    QString key;
    canvas::ColorRef value;
};
// The eight entries shared by every colour list, entry 1 first.
const std::array<ColorEntry, 8> &ColorEntries();
// The colour an entry (1 to 8) stands for; entries outside 2..8 give black.
canvas::ColorRef ColorOfEntry(int entry);
// The entry showing a colour, or 0 when no entry does (the value 33554432,
// the "default" colour of a map part, shows as black).
int EntryOfColor(canvas::ColorRef color);

// "Solid", "Dash", "Dot", "DashDot", "DashDotDot": entry n is pen style n - 1.
const QStringList &LineStyleKeys();

// "1" to "20": entry n is the width (n - 1) x 0.075.
double WidthOfEntry(int entry);
// The entry whose width equals `width` in single precision (0.2 shows as
// entry 4), or 0 when none does.
int EntryOfWidth(double width);

} // namespace kartavel
