#pragma once
// Marking the places of a map's gazetteer on a worksheet: a text label (tagged
// as the "Text" tool tags its labels, so "&Add Names from Map" collects it),
// the next auto number, or a quick symbol with a label, each at the place's
// true position. The caller brackets the marks in one edit step, so one undo
// takes them back together.
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <vector>

#include "canvas/canvas.h"
#include "worksheet/gazetteer.h"
#include "worksheet/page_elements.h"

namespace kartavel {

class Worksheet;

// Fill marks nothing: "Add Place" fills the place's area instead (area_fill.h).
// Trace draws a river's course in a thick line, an answer like a text label.
enum class PlaceMarkKind { TextLabel, AutoNumber, SymbolAndLabel, Fill, Trace };

// How a trace looks: thick, in the rivers' blue.
inline constexpr double kTraceWidthMm = 0.9;
inline constexpr ColorRef kTraceColor = 0xFF0000;

// How marks look: the "Tools" tab's font, size (points as seen on screen) and
// colour, its transparency option, and for SymbolAndLabel the quick symbol
// (0 to 14), or -1 for the town, city or capital symbol by the kind of place.
struct PlaceMarkStyle {
    QString fontName;
    double fontSize = 12;
    ColorRef fontColor = kBlack;
    qint16 backStyle = 0;
    int quickSymbol = -1;
    // The mark's text is centred on the place's position as given ("Label All"
    // chose it), not beside a river's course.
    bool centred = false;
};

// What one mark added: its objects and, for an auto number, the number.
struct PlaceMark {
    std::vector<canvas::Handle> objects;
    int number = 0;
};

// The size a text takes on the map (picture units) in `fontName` at `fontSize`
// points at the picture's own size, as the map draws it.
QSizeF LabelSize(const QString &text, const QString &fontName, double fontSize);

// Marks one place on the worksheet's map. Text is centred on the place (moved
// inside the frame when it would be cut); a symbol is centred on it with its
// label on the first side (right, left, above, below) inside the frame that
// covers no other name or number; a number goes where it covers none, with a
// leader line when it had to leave its place (mark_placement.h). Sizes follow
// the map's zoom as the drawing tools' do. The objects join the map's current group.
// Physical features: water names in italics; a river's name or number beside
// its course (the gazetteer's point lies on it); a range's name spread along
// its line. Trace draws a river's course (nothing for a place without one).
PlaceMark MarkPlace(Worksheet &ws, const GazetteerPlace &place, PlaceMarkKind kind,
                    const PlaceMarkStyle &style);

// The countries "Label All Countries" marks: those whose label point lies in
// the frame and that carry no text label of their name yet, each where its
// mark runs into no mark on the map or chosen before it: on the label point,
// else just above or below it. Larger countries, judged by the people of
// their listed towns, come first. `crowded` receives the names left out
// because there was no room.
struct CountryLabel {
    int index;  // into `places`
    QPointF at; // where the mark is centred
};
std::vector<CountryLabel> CountriesToLabel(Worksheet &ws, const std::vector<GazetteerPlace> &places,
                                           PlaceMarkKind kind, const PlaceMarkStyle &style,
                                           QStringList *crowded = nullptr);
// The same for one group of physical features ("Label All" on the "Tools"
// tab): those shown in the frame and not labelled yet, larger first (by their
// rank in the file, which lists the larger first), each where its mark, laid
// out as MarkPlace lays it, covers no other mark.
std::vector<CountryLabel> FeaturesToLabel(Worksheet &ws, const std::vector<GazetteerPlace> &places,
                                          PhysicalGroup group, PlaceMarkKind kind,
                                          const PlaceMarkStyle &style, QStringList *crowded = nullptr);

// The library map a worksheet was made from, remembered on the map's
// background layer so that a saved and reopened worksheet knows it too.
inline const QString kLibraryMapTag = QStringLiteral("LibraryMap");
void RememberLibraryMap(Worksheet &ws, const QString &mapPath);
// The remembered map's file name (no folder), or empty.
QString LibraryMapName(Worksheet &ws);
// The gazetteer of the worksheet's library map in `mapFolder`: empty when the
// worksheet names no map or the map has no gazetteer there. Only a plain file
// name inside that folder is used, whatever the saved worksheet says.
QString GazetteerPathOf(Worksheet &ws, const QString &mapFolder);

} // namespace kartavel
