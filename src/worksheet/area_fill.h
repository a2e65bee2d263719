#pragma once
// Filling a map's areas (its countries and their first-level subdivisions):
// the "Fill" tool's click, Shift+click for a whole country, "Add Place"
// filling a place found by name, and "Colour All". Every command is one undo
// step of the map. Plain functions over the canvas: no widgets.
#include <QPointF>
#include <QString>
#include <QVector>

#include "canvas/canvas.h"
#include "worksheet/fill_palette.h"
#include "worksheet/gazetteer.h"
#include "worksheet/map_layers.h"

namespace kartavel {

// The tags each area of the map's layer of fillable areas (kLayerAreas) carries.
inline const QString kAreaCodeTag = QStringLiteral("Area");       // "FR", "US-TX"
inline const QString kAreaNameTag = QStringLiteral("AreaName");   // as the gazetteer names it
inline const QString kAreaKindTag = QStringLiteral("AreaKind");   // one of the kinds below
inline const QString kAreaCountryTag = QStringLiteral("Country"); // ISO 3166-1 alpha-2
inline const QString kAreaTouchesTag = QStringLiteral("Touches"); // codes of neighbours of its kind
inline const QString kAreaKindCountry = QStringLiteral("country");
inline const QString kAreaKindSubdivision = QStringLiteral("subdivision");
inline const QString kAreaKindCounty = QStringLiteral("county");

// The "Areas" layer (a layer of the picture's top level), or kNoHandle when
// the map has none (an older map). The one way to find it.
canvas::Handle AreasLayer(const canvas::Picture &picture);
// The areas of one kind, in drawing order.
QVector<canvas::Handle> AreasOfKind(const canvas::Picture &picture, const QString &kind);
// Whether the map has areas of `kind` (subdivisions: "Colour All States" and
// Shift+click mean something).
bool HasAreasOfKind(const canvas::Picture &picture, const QString &kind);
// The fillable area shown at `p` (picture units): the topmost area of the
// "Areas" layer whose inside holds it, or kNoHandle (sea, lakes, off the map).
canvas::Handle FillableAreaAt(const canvas::Picture &picture, QPointF p);
// The area of a place found by name: a country by its code (name as a
// fallback), a state or county by its name within its country.
canvas::Handle FindArea(const canvas::Picture &picture, const QString &name, const QString &countryCode,
                        bool isCountry);

// A point well inside the area (the middle of its widest run across), for
// placing its name; its bounds' centre when the rings hold no inside.
QPointF InsidePoint(const canvas::Object &area);
// The map's subdivisions as places "Add Place" can find by name (the
// gazetteer lists countries and towns only), each at a point inside it.
std::vector<GazetteerPlace> SubdivisionPlaces(const canvas::Picture &picture);

// Whether the area is filled, and with `fill`.
bool IsFilled(const canvas::Object &area);
bool HasFill(const canvas::Object &area, const FillChoice &fill);

// Fills `area` (or clears it, with no fill), recorded in the canvas's open
// edit step; the caller brackets it. Answers whether anything changed.
bool SetAreaFill(canvas::Canvas &md, canvas::Handle area, const FillChoice *fill);

enum class FillOutcome { Nothing, Filled, Cleared };
// A click of the "Fill" tool at `p`: fills the area there with `fill`, or
// clears it when it has that fill already. With `wholeCountry` and the area
// a subdivision, every subdivision of its country is filled (or, when all
// have the fill already, cleared). One undo step.
FillOutcome FillClick(canvas::Canvas &md, QPointF p, const FillChoice &fill, bool wholeCountry,
                      QVector<canvas::Handle> *changed = nullptr);
// Fills one area (never clears), one undo step named `stepName`.
bool FillArea(canvas::Canvas &md, canvas::Handle area, const FillChoice &fill,
              const QString &stepName = QStringLiteral("Fill"));

// "Colour All Countries" / "Colour All States": every area of `kind` gets one
// of the five "Colour All" colours, no two that touch alike where the
// adjacency allows it. One undo step.
struct ColourAllResult {
    int areas = 0;   // areas coloured
    int clashes = 0; // neighbouring pairs left alike (only for impossible adjacencies)
};
// With `keepFills`, areas that carry a fill keep it and only the others are
// coloured, each (where the five allow) unlike its neighbours, kept or new.
ColourAllResult ColourAll(canvas::Canvas &md, const QString &kind, bool keepFills = false);
// How many areas of `kind` carry a fill now.
int FilledAreasOfKind(const canvas::Picture &picture, const QString &kind);
// The adjacency ColourAll works on: for each of `areas`, the indexes of the
// areas among them its "Touches" tag names.
std::vector<std::vector<int>> AreaNeighbours(const canvas::Picture &picture,
                                             const QVector<canvas::Handle> &areas);

} // namespace kartavel
