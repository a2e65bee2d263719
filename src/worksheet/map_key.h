#pragma once
// The map key: a box on the map with a title and one row per fill the map's
// areas carry (a swatch and the teacher's text), in the order the fills came.
// It is made of ordinary canvas objects in a layer of its own inside the
// group layer, so it saves, copies, prints and exports with the map and
// needs nothing new in any file:
//
//   layer   tag "MapKey" = "Layer"; tag "KeyBox" = the box it was last laid
//           out in ("x y w h rows"), so that a resized box is told from a
//           moved one; tags "KeyText <fill>" keep the texts of rows whose fill
//           went, for when it comes back
//   box     rectangle, "MapKey" = "Box": the part the teacher picks, moves,
//           resizes and deletes; the rest follows it
//   title   text, "MapKey" = "Title" ("Key" until retyped)
//   rows    rectangle "MapKey" = "Swatch" and text "MapKey" = "Text", both
//           with "KeyFill" = the fill (see FillId)
//
// SyncMapKeys keeps every key in step with the map as each edit step closes,
// inside that step: a fill that comes adds its row, a fill that goes takes
// its row away (its text is kept for its return), a resized box scales the
// rows into it, a deleted box takes the key with it. Undo and redo thus
// restore the key with the fills.
#include <QHash>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>

#include "canvas/canvas.h"

namespace kartavel {

inline const QString kMapKeyTag = QStringLiteral("MapKey");
inline const QString kKeyFillTag = QStringLiteral("KeyFill");
inline const QString kKeyLayerValue = QStringLiteral("Layer");
inline const QString kKeyBoxValue = QStringLiteral("Box");
inline const QString kKeyTitleValue = QStringLiteral("Title");
inline const QString kKeySwatchValue = QStringLiteral("Swatch");
inline const QString kKeyTextValue = QStringLiteral("Text");
// The title a new key has.
inline const QString kKeyTitle = QStringLiteral("Key");

// One fill as an area carries it: its colour and pattern (0 plain).
struct MapFill {
    canvas::ColorRef color = 0;
    quint8 pattern = 0;
    friend bool operator==(const MapFill &, const MapFill &) = default;
};
// "RRGGBB/p", as the rows' "KeyFill" tag holds it; Parse answers false for
// anything else.
QString FillId(const MapFill &fill);
bool ParseFillId(const QString &id, MapFill *fill);

// The fills of the map's filled areas ("Areas" layer), each once: in the
// order they were first used as far as the layer's "FillOrder" tag knows it
// (SyncMapKeys keeps it), the others in drawing order.
QVector<MapFill> FillsOnMap(const canvas::Picture &picture);
// The fills in the order the key lists them: the rows of the map's key (if
// it has one) first, then the others in drawing order.
QVector<MapFill> FillsInKeyOrder(const canvas::Picture &picture);
// The table black-and-white printing draws colour fills by (the canvas's
// colourPatterns): each colour fill of the map gets its own pattern, given
// out in the key's order so the key and the map agree, skipping the
// patterns the map uses as fills already.
QHash<canvas::ColorRef, quint8> BlackAndWhiteFills(const canvas::Picture &picture);

// The first key of the picture (a layer tagged as one), or kNoHandle.
canvas::Handle FindMapKey(const canvas::Picture &picture);
// The key's box, or kNoHandle.
canvas::Handle MapKeyBox(const canvas::Picture &picture, canvas::Handle key);
// Whether `h` is one of the key's own parts (its title, swatches and texts),
// which follow the box and are never picked by themselves.
bool IsMapKeyRowPart(const canvas::Picture &picture, canvas::Handle h);
// Whether `h` is a key's box, or a key's layer.
bool IsMapKeyBox(const canvas::Picture &picture, canvas::Handle h);
bool IsMapKeyLayer(const canvas::Picture &picture, canvas::Handle h);
// Whether `p` (picture units) lies on the box of a shown key: a click
// there is on the key, not on the map under it.
bool IsOnMapKey(const canvas::Picture &picture, QPointF p);
// Whether `h` is a text of a key the teacher types in place (title, rows).
bool IsMapKeyText(const canvas::Picture &picture, canvas::Handle h);

// A selection with the layer of every key whose box it holds, and no key
// layer whose box it does not (so a key moves and goes as one).
QVector<canvas::Handle> WithMapKeyLayers(const canvas::Picture &picture,
                                         const QVector<canvas::Handle> &chosen);

struct MapKeyRow {
    MapFill fill;
    QString text;
    canvas::Handle swatch = canvas::kNoHandle;
    canvas::Handle label = canvas::kNoHandle;
};
// The key's rows from the top.
QVector<MapKeyRow> MapKeyRows(const canvas::Picture &picture, canvas::Handle key);

// Where a new key of `size` goes in `shown` (picture units), `margin` in
// from its edges: where it covers the least land (the sea where there is
// some) and no name or number, a corner when several are as good.
QRectF PlaceMapKey(const canvas::Picture &picture, QSizeF size, const QRectF &shown, double margin);

// "Add Key": a key where PlaceMapKey puts it in `shown` (the part of the
// picture the frame shows, picture units), sized to it, added to `layer`
// (the group the teacher's drawings join), with one row per fill of the map.
// One undo step. Answers the key's layer. A key stays inside the frame
// whenever it is moved, resized or grows (SyncMapKeys).
canvas::Handle AddMapKey(canvas::Canvas &md, canvas::Handle layer, const QRectF &shown);

// Keeps every key of the canvas in step with the map's fills and its box,
// and the "Areas" layer's record of the order fills were first used in.
// Records its changes in the open edit step; does nothing outside one.
void SyncMapKeys(canvas::Canvas &md);

} // namespace kartavel
