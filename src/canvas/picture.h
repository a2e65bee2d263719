#pragma once
// The vector picture: a plain value type holding every object of one canvas
// (a map, or a worksheet's canvas with the teacher's drawings on it). It knows
// nothing about views, widgets or worksheets and has no global state.
//
// Units
// -----
// * Coordinates are "picture units", x to the right, y downwards, as doubles.
//   One unit is meant as one twip (1/1440 inch) of the picture at its own
//   size: a map is compiled so that its size in units is about the size in
//   twips it takes in the largest map frame (about 5000 x 7000 units for a
//   portrait world map). The view scales the picture freely, so this only
//   fixes how large texts and placed symbols are relative to the map.
// * Font sizes are points at the picture's own size (1 pt = 20 units); texts
//   grow and shrink with the zoom like the rest of the picture.
// * Line widths are millimetres on the output device and do not change with
//   the zoom: 0.3 is a fine pen line on paper and about one pixel on screen,
//   1.425 a bold line. 0 is the thinnest line the device shows: one device
//   pixel, and never thinner than 0.05 mm on fine printers.
// * Colours are 0x00BBGGRR values (red in the low byte).
#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>

#include <array>
#include <memory>
#include <vector>

namespace kartavel::canvas {

// Names one object of one picture. Handles start at kFirstHandle, are never
// reused in a picture's life and survive saving and loading; 0 names nothing
// and the small numbers below kFirstHandle are left free for the canvas's
// special values (such as "no current object").
using Handle = qint32;
inline constexpr Handle kNoHandle = 0;
inline constexpr Handle kFirstHandle = 16;

// 0x00BBGGRR.
using ColorRef = quint32;
QColor ToQColor(ColorRef c);
ColorRef FromQColor(const QColor &c);

// The kinds of object; the numbers are the values of `ObjType` and the
// drawing tools' numbers where those exist.
enum class ObjType : qint16 {
    Line = 1,
    Rectangle = 2,
    Ellipse = 4,
    Polyline = 6,
    Polygon = 7,
    Freehand = 8,
    Area = 9, // closed rings filled even-odd, never outlined: a country, a state
    Text = 10,
    Picture = 12,
    Layer = 20, // a group whose members are other objects
};
bool IsKnownObjType(int value);

// Pen styles 0..4: solid, dash, dot, dash-dot, dash-dot-dot.
enum class LineStyle : qint16 { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4 };
inline constexpr int kMaxLineStyle = 4;

// How a fill is painted: plain, or lines and dots in the fill colour on
// white, of a fixed size in millimetres on the output device (they read on
// paper at 300 dpi and do not change with the zoom).
enum class FillPattern : quint8 {
    Solid = 0,
    DiagonalHatch = 1,
    CrossHatch = 2,
    Dots = 3,
    Horizontal = 4,
    Vertical = 5,
    Checks = 6,
    ReverseDiagonal = 7,
    DiagonalCross = 8,
};
inline constexpr int kFillPatternCount = 9;

// Coarser copies of a polyline's, polygon's or area's vertices, finest
// first, kept back to back in one array: level i leaves out no vertex of the
// original further than tolerance(i) units from the simplified line. An
// area's levels keep its rings: ringCount(i) rings of rings(i)[k] vertices
// (rings too small for a level are left out of it); other objects have none.
class LevelsOfDetail {
public:
    static constexpr int kMax = 8;
    int size() const { return mCount; }
    bool isEmpty() const { return mCount == 0; }
    double tolerance(int i) const { return mTolerance[size_t(i)]; }
    const QPointF *points(int i) const { return mPoints.constData() + mStart[size_t(i)]; }
    int count(int i) const { return mStart[size_t(i) + 1] - mStart[size_t(i)]; }
    const qint32 *rings(int i) const { return mRings.constData() + mRingStart[size_t(i)]; }
    int ringCount(int i) const { return mRingStart[size_t(i) + 1] - mRingStart[size_t(i)]; }
    // Appends the next coarser level; false when kMax levels exist already.
    // `rings` (ringCount entries summing to `count`) for areas only.
    bool add(double tolerance, const QPointF *points, int count, const qint32 *rings = nullptr,
             int ringCount = 0);
    // Replaces all levels: counts[i] vertices each, back to back in `points`
    // (at most kMax levels); for areas ringCounts[i] rings each, their vertex
    // counts back to back in `rings`.
    void assign(const double *tolerances, const int *counts, int levels, const QPointF *points,
                const int *ringCounts = nullptr, const qint32 *rings = nullptr);
    void clear() { *this = LevelsOfDetail(); }
    void translate(QPointF delta);
    friend bool operator==(const LevelsOfDetail &, const LevelsOfDetail &) = default;

private:
    std::array<float, kMax> mTolerance{};
    std::array<qint32, kMax + 1> mStart{};
    std::array<qint32, kMax + 1> mRingStart{};
    int mCount = 0;
    QVector<QPointF> mPoints;
    QVector<qint32> mRings;
};

// An embedded picture (clip-art, quick symbols): the original file bytes,
// kept as they came so that saving loses nothing.
enum class ImageFormat : quint8 { None = 0, Raster = 1, Wmf = 2 };
struct EmbeddedImage {
    ImageFormat format = ImageFormat::None;
    QByteArray bytes;
    friend bool operator==(const EmbeddedImage &, const EmbeddedImage &) = default;
};
// Recognises the format of a picture file's bytes (placeable or standard
// metafile, or anything Qt's image readers accept).
ImageFormat DetectImageFormat(const QByteArray &bytes);

// Tags a text object's look may carry beside its font (the file format keeps
// every tag, so these need no field of their own): "1" sets it in italics; a
// number spreads its letters that many picture units apart.
inline const QString kItalicTextTag = QStringLiteral("TextItalic");
inline const QString kLetterSpacingTag = QStringLiteral("TextLetterSpacing");

struct Tag {
    QString name;
    QString value;
    friend bool operator==(const Tag &, const Tag &) = default;
};

// The drawing attributes that new lines and shapes take.
struct Style {
    double lineWidth = 0;          // millimetres, see above
    ColorRef lineColor = 0;        // black
    int lineStyle = 0;             // LineStyle
    ColorRef fillColor = 0xFFFFFF; // used where the object is opaque
    bool filled = false;           // polygons, rectangles, ellipses, areas: paint the inside
    quint8 fillPattern = 0;        // FillPattern of the inside
};

struct Object {
    Handle handle = kNoHandle;
    ObjType type = ObjType::Polyline;
    Handle parent = kNoHandle; // the layer that holds it, or none

    // ObjVisible, ObjSelected, ObjStatus
    bool visible = true;
    bool selected = false;
    qint32 status = 0;

    // ObjLineWidth (mm), ObjLineColor, ObjLineStyle
    double lineWidth = 0;
    ColorRef lineColor = 0;
    int lineStyle = 0;
    // Inside of polygons, rectangles, ellipses, areas and the box behind texts.
    ColorRef fillColor = 0xFFFFFF;
    // FillPattern of the inside of polygons, rectangles, ellipses and areas.
    quint8 fillPattern = 0;
    // ObjBackStyle: 0 transparent, 1 opaque (texts: the box behind the text).
    int backStyle = 0;
    // ObjTransparent: shapes leave their inside unpainted ("1") or fill it ("0").
    bool transparent = true;

    // ObjText, ObjFontName, ObjFontSize (points at the picture's size), ObjTextColor
    QString text;
    QString fontName;
    double fontSize = 10;
    ColorRef textColor = 0;

    QVector<Tag> tags; // in the order they were first set; names compare case-insensitively

    // Geometry. Line, polyline, polygon, freehand, area: `points` (a line has
    // two). Rectangle, ellipse, text, picture: `rect` (normalised).
    QVector<QPointF> points;
    QRectF rect;
    // Areas: the vertex count of each ring (outlines, islands and holes
    // alike; the inside is what the even-odd rule finds), the rings back to
    // back in `points`. Empty for other objects.
    QVector<qint32> rings;
    // Polylines, polygons, freehand lines and areas: coarser copies of
    // `points`. Kept in step with `points` by Picture.
    LevelsOfDetail levels;

    EmbeddedImage image; // pictures only

    QVector<Handle> members; // layers only, in drawing order

    // ObjTag: the value of the tag (empty when the object has none).
    QString tag(const QString &name) const;
    bool hasTag(const QString &name) const;
    void setTag(const QString &name, const QString &value);

    bool isLayer() const { return type == ObjType::Layer; }
    bool hasVertices() const;
    // Bounds of the geometry in picture units (without the pen).
    QRectF bounds() const;

    friend bool operator==(const Object &, const Object &) = default;
};

class SpatialIndex;

// The picture. Objects live in one table; the top level and every layer list
// their members in drawing order (first drawn first, so later ones on top).
class Picture {
public:
    Picture();

    // OrigWidth, OrigHeight: the picture's own size in units. The picture
    // covers (0, 0) to (width, height); objects may lie outside it.
    QSizeF size() const { return mSize; }
    void setSize(const QSizeF &size);
    // Colour painted behind everything (0xFFFFFFFF = none, the device's own).
    ColorRef backColor() const { return mBackColor; }
    void setBackColor(ColorRef c) { mBackColor = c; }
    static constexpr ColorRef kNoBackColor = 0xFFFFFFFF;

    // Creating objects. `layer` is kNoHandle for the top level. All return the
    // new object's handle and raise (util/error.h) on a layer handle that is
    // not a layer.
    //
    // A layer tagged the way maps mark their feature layers:
    // tag `name` with the value "Layer" (e.g. "Coastlines").
    Handle addLayer(const QString &name, Handle layer = kNoHandle);
    Handle addPolyline(Handle layer, QVector<QPointF> points, const Style &style = {});
    Handle addPolygon(Handle layer, QVector<QPointF> points, const Style &style = {});
    Handle addLine(Handle layer, QPointF from, QPointF to, const Style &style = {});
    Handle addRectangle(Handle layer, const QRectF &rect, const Style &style = {});
    Handle addEllipse(Handle layer, const QRectF &rect, const Style &style = {});
    // An area of the given rings (each closed by itself; rings of fewer than
    // three vertices are left out). Line width and colour of the style are
    // kept but never drawn.
    Handle addArea(Handle layer, const QVector<QVector<QPointF>> &rings, const Style &style = {});
    Handle addText(Handle layer, const QRectF &box, const QString &text, const QString &fontName,
                   double fontSize, ColorRef textColor = 0);
    Handle addImage(Handle layer, const QRectF &rect, EmbeddedImage image);
    // Any object as given (its handle, parent and members are assigned here).
    Handle addObject(Handle layer, Object object);

    // Deletes the object (a layer with all its members).
    void remove(Handle handle);
    // Deletes several objects (each with its members) in one pass; handles
    // already gone with a deleted layer are passed over.
    void removeMany(const QVector<Handle> &handles);
    // Puts back an object taken out earlier under its own handle, at
    // `position` of its parent's list (object.parent). A layer comes back
    // empty: its members are restored one by one after it.
    void restore(Object object, int position);
    // Position of an object in its parent's list, or -1.
    int positionOf(Handle handle) const;
    // Moves a line or shape by (dx, dy) units; a layer moves all its members.
    void move(Handle handle, QPointF delta);
    // Replaces the vertices of a polyline, polygon, freehand line or line
    // (an area's only with as many vertices as it has: its rings stay).
    void setPoints(Handle handle, QVector<QPointF> points);

    // After changing through findForEdit a property that moves an object's
    // bounds (a text or its font size): the index is rebuilt on next use.
    void boundsChanged() { changed(); }
    // Mutable access for small edits of one object that is not a layer: the
    // caller reports the edit with edited(), which patches the index in
    // place rather than rebuilding it (dragging and styling stay cheap on a
    // map of 50,000 lines).
    Object *findForSmallEdit(Handle handle);
    void edited(Handle handle);

    bool contains(Handle handle) const;
    const Object *find(Handle handle) const;
    // Mutable access for property changes (the index, which caches how
    // objects look, is rebuilt on next use). Geometry must change through
    // setPoints/move so that the levels of detail stay right.
    Object *findForEdit(Handle handle);
    // Raises error 5 (invalid argument) for an unknown handle.
    const Object &at(Handle handle) const;

    const QVector<Handle> &topLevel() const { return mTop; }
    // Members of a layer, or the top level for kNoHandle.
    const QVector<Handle> &membersOf(Handle layer) const;
    // Every object in drawing order (depth first), layers before their members.
    QVector<Handle> allInOrder() const;
    int objectCount() const { return int(mObjects.size()); }

    // The first layer (depth first) whose tag `name` has the value "Layer".
    Handle findLayer(const QString &name) const;

    // The topmost visible area (in visible layers) whose inside, by the
    // even-odd rule, holds `p`, or kNoHandle. Filled or not: a click finds
    // the country under it.
    Handle areaAt(QPointF p) const;

    // Highest handle given out so far (the next one is larger).
    Handle lastHandle() const { return mLastHandle; }

    // The spatial index of the picture's current state (built on first use).
    std::shared_ptr<const SpatialIndex> index() const;

    // Used by the file reader: an object table restored as it was saved.
    // Raises error 31036 when handles, parents or members do not fit together.
    static Picture fromParts(QSizeF size, ColorRef backColor, Handle lastHandle,
                             std::vector<Object> &&objects, QVector<Handle> topLevel);
    const std::vector<Object> &objects() const { return mObjects; }

    bool operator==(const Picture &o) const;

private:
    int slotOf(Handle h) const;
    QVector<Handle> &membersForEdit(Handle layer);
    void changed() { mIndex.reset(); }
    // Brings the index up to date after an edit of `handle` (or its
    // addition at the end of the drawing order), or drops it.
    void patchIndex(Handle handle, bool appended);
    void indexHandles();

    QSizeF mSize{5000, 5000};
    ColorRef mBackColor = kNoBackColor;
    Handle mLastHandle = kFirstHandle - 1;
    std::vector<Object> mObjects;
    // Handle -> position in mObjects: a plain table for the usual dense
    // handles, a hash for the rest (after many deletions, or odd files).
    std::vector<int> mDenseSlots; // index handle - kFirstHandle, -1 for none
    QHash<Handle, int> mSlots;
    void setSlot(Handle h, int slot);
    void clearSlots();
    QVector<Handle> mTop;
    mutable std::shared_ptr<const SpatialIndex> mIndex;
};

// Recomputes the levels of detail of a vertex list (done by Picture whenever
// the vertices change). Levels whose vertex count would not drop noticeably
// are left out, so short lines carry none.
LevelsOfDetail ComputeLevels(const QVector<QPointF> &points, bool closed);
// The same for an area's rings (vertex counts `rings`, back to back in `points`).
LevelsOfDetail ComputeAreaLevels(const QVector<QPointF> &points, const QVector<qint32> &rings);
// The levels an object of its type and vertices should carry.
LevelsOfDetail ComputeLevels(const Object &object);
// Whether the even-odd inside of the rings holds `p`.
bool RingsContain(const QPointF *points, const qint32 *rings, int ringCount, QPointF p);

// ---------------------------------------------------------------- files
// Map files (.mw0) and worksheet canvases (.mw2) use the format described in
// docs/picture-format.md. Both functions raise a KartavelError (util/error.h):
// file errors with the numbers of FromFileError, a damaged or foreign file
// with 31036 and a description of what is wrong.
Picture LoadPictureFile(const QString &path);
// Writes through QSaveFile: an existing file stays untouched on failure.
void SavePictureFile(const Picture &picture, const QString &path);

// The same in memory (used by the two above, the tests and the fuzzer).
QByteArray EncodePicture(const Picture &picture);
Picture DecodePicture(const QByteArray &bytes);
// Rewrites the end mark and checksum of encoded picture bytes whose body was
// changed on purpose (damage tests, fuzzing), so the reader judges the body
// itself. Too short a buffer is left alone.
void ResealPictureBytes(QByteArray &bytes);

} // namespace kartavel::canvas
