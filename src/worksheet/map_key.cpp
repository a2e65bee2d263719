/*
 * Keeps a map key (a layer of canvas objects with a box, a title and one swatch-and-text row per
 * fill) in step with the fills on the map's "Areas" layer. AddMapKey creates the layer, picks a
 * spot with PlaceMapKey, records the box in the layer's "KeyBox" tag and lets SyncKey add the
 * rows. SyncMapKeys runs while an edit step is open. It extends the "FillOrder" tag and runs
 * SyncKey on each key, which stashes, deletes, appends and lays out rows. Every change goes
 * through the canvas, so it lands in the open undo step; unchanged geometry and tags are skipped
 * so they record nothing.
 */
#include "worksheet/map_key.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "canvas/object_resize.h"
#include "worksheet/area_fill.h"
#include "worksheet/fill_palette.h"
#include "worksheet/mark_placement.h"

namespace kartavel {

using canvas::Canvas;
using canvas::Handle;
using canvas::kNoHandle;
using canvas::Object;
using canvas::ObjType;
using canvas::Picture;

namespace {

const QString kKeyBoxTag = QStringLiteral("KeyBox");
const QString kKeyFont = QStringLiteral("Arial");

// Rows are R units high; the box holds the title row, the rows and a little
// margin below them: R x (rows + kExtraRows).
constexpr double kExtraRows = 1.35;
// Bounds for the row height once it is derived from the box, so a squashed or huge box cannot give
// vanishing or runaway sizes.
constexpr double kMinRow = 10;
constexpr double kMaxRow = 1e6;

// On the "Areas" layer: the fills in the order they were first used
// (FillIds), kept by every edit step, so a key added later still lists them
// that way.
const QString kFillOrderTag = QStringLiteral("FillOrder");

// The layer tag under which a gone fill's text waits, e.g. "KeyText FF0000/0" for plain red.
QString StashTag(const MapFill &f)
{
    return QStringLiteral("KeyText ") + FillId(f);
}

// A fill as one number, for sets: maps can carry thousands of fills.
quint64 FillKey(const MapFill &f)
{
    // Colours reach here masked to 24 bits and the pattern fits in 8, so distinct fills never
    // share a key: colour 0x0000FF with pattern 3 gives 0xFF03.
    return (quint64(f.color) << 8) | f.pattern;
}

// Walks `layer` and its nested layers depth-first, adding each opaque area's fill once, in drawing
// order. `seen` carries across the recursion, so a fill met again in a sublayer is not added
// twice.
void CollectFills(const Picture &picture, Handle layer, QVector<MapFill> &out, QSet<quint64> &seen)
{
    for (Handle h : picture.membersOf(layer)) {
        const Object &o = picture.at(h);
        if (o.isLayer()) {
            CollectFills(picture, h, out, seen);
            continue;
        }
        if (o.type != ObjType::Area || o.transparent)
            continue;
        // Only the low 24 colour bits count, so areas whose colours differ only in the top byte
        // share one fill and one key row.
        const MapFill f{o.fillColor & 0xFFFFFF, o.fillPattern};
        if (!seen.contains(FillKey(f))) {
            seen.insert(FillKey(f));
            out.push_back(f);
        }
    }
}

// The layout read back from the "KeyBox" tag; `valid` stays false when the tag is missing or
// malformed.
struct LaidOut {
    QRectF box;
    int rows = 0;
    bool valid = false;
};

// Empty parts are skipped, so doubled spaces are tolerated. Anything but exactly five parts gives
// an invalid layout, as do a non-finite coordinate, a negative row count, or a width or height
// that is not positive (NaN included). SyncKey then sizes the rows from the current box.
LaidOut ParseLayout(const QString &text)
{
    LaidOut l;
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 5)
        return l;
    double v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts[i].toDouble(&ok);
        if (!ok || !std::isfinite(v[i]))
            return l;
    }
    bool ok = false;
    l.rows = parts[4].toInt(&ok);
    if (!ok || l.rows < 0 || !(v[2] > 0) || !(v[3] > 0))
        return l;
    l.box = QRectF(v[0], v[1], v[2], v[3]);
    l.valid = true;
    return l;
}

// Twelve significant digits keep the written box close enough that Near, with its 1e-6 relative
// tolerance, matches it when it is read back.
QString LayoutText(const QRectF &box, int rows)
{
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(box.x(), 0, 'g', 12)
        .arg(box.y(), 0, 'g', 12)
        .arg(box.width(), 0, 'g', 12)
        .arg(box.height(), 0, 'g', 12)
        .arg(rows);
}

// Relative tolerance with a floor of 1. Below magnitude 1 it is an absolute 1e-6; above that it
// scales, so 1000 and 1000.0005 count as equal (0.0005 ≤ 0.001).
bool Near(double a, double b)
{
    return std::abs(a - b) <= 1e-6 * std::max({1.0, std::abs(a), std::abs(b)});
}

bool NearRect(const QRectF &a, const QRectF &b)
{
    return Near(a.x(), b.x()) && Near(a.y(), b.y()) && Near(a.width(), b.width()) &&
           Near(a.height(), b.height());
}

// Gives `h` this box (and font size, for a text) unless it has it already,
// recorded in the open step.
void Place(Canvas &md, Handle h, const QRectF &rect, double fontSize = 0)
{
    // Skipping an unchanged object keeps SetGeometry from recording an edit. The font size is only
    // compared and set for texts; other objects get 0.
    const Object &o = md.picture().at(h);
    const bool text = o.type == ObjType::Text;
    if (NearRect(o.rect, rect) && (!text || Near(o.fontSize, fontSize)))
        return;
    canvas::ObjectGeometry g;
    g.rect = rect;
    g.fontSize = text ? fontSize : 0;
    canvas::SetGeometry(md, h, g);
}

void SetTagOf(Canvas &md, Handle h, const QString &name, const QString &value)
{
    if (md.picture().at(h).tag(name) == value)
        return;
    // setObjTag acts on the current object, so `h` is made current for the call and the previous
    // current object is restored afterwards.
    const Handle was = md.Current();
    md.setCurrent(h);
    md.setObjTag(name, value);
    md.setCurrent(was);
}

// The 1×1 rect is a placeholder: SyncKey's layout gives every key text its real box and font size.
Object KeyText(const QString &text, const QString &role, const QString &fill = QString())
{
    Object t;
    t.type = ObjType::Text;
    t.text = text;
    t.fontName = kKeyFont;
    t.textColor = 0;
    t.backStyle = 0;
    t.rect = QRectF(0, 0, 1, 1);
    t.setTag(kMapKeyTag, role);
    if (!fill.isEmpty())
        t.setTag(kKeyFillTag, fill);
    return t;
}

// Order matters. Rows of gone fills are stashed and deleted first, and rows of new fills are
// appended after the survivors. Only then is the whole key laid out, so the layout sees the final
// row count.
void SyncKey(Canvas &md, Handle key)
{
    const Handle box = MapKeyBox(md.picture(), key);
    if (box == kNoHandle) {
        // The teacher deleted the box: the key goes with it.
        md.DeleteObjects(key);
        return;
    }
    const QVector<MapFill> used = FillsOnMap(md.picture());
    QSet<quint64> usedKeys;
    for (const MapFill &f : used)
        usedKeys.insert(FillKey(f));
    // Read before any change; it also gives the row count used when the key has no valid layout
    // record.
    const QVector<MapKeyRow> before = MapKeyRows(md.picture(), key);

    // Rows whose fill went: a text the teacher wrote waits on the layer for
    // the fill's return (the colour's own name needs no keeping). All of it
    // as one change each, however many rows went.
    QVector<Handle> gone;
    QVector<canvas::Tag> stash;
    {
        const Object &k = md.picture().at(key);
        for (const MapKeyRow &r : before) {
            if (usedKeys.contains(FillKey(r.fill)))
                continue;
            // A text equal to the fill's own name is stashed as empty, so a returning fill gets
            // its name afresh rather than a stored copy.
            const QString keep = r.text == FillName(r.fill.color, r.fill.pattern) ? QString() : r.text;
            // Only stash tags whose value would change are written, so a sync with nothing gone
            // adds nothing to the step.
            if (k.tag(StashTag(r.fill)) != keep)
                stash.push_back(canvas::Tag{StashTag(r.fill), keep});
            for (Handle h : {r.swatch, r.label})
                if (h != kNoHandle)
                    gone << h;
        }
    }
    if (!stash.isEmpty()) {
        const Handle was = md.Current();
        md.setCurrent(key);
        md.setObjTags(stash);
        md.setCurrent(was);
    }
    md.DeleteObjects(gone);

    // Fills that came get their rows at the end.
    QSet<quint64> listed;
    // Surviving rows keep their places; `listed` stops a new fill from getting a second row.
    for (const MapKeyRow &r : before)
        if (usedKeys.contains(FillKey(r.fill)))
            listed.insert(FillKey(r.fill));
    for (const MapFill &f : used) {
        if (listed.contains(FillKey(f)))
            continue;
        listed.insert(FillKey(f));
        Object s;
        s.type = ObjType::Rectangle;
        s.rect = QRectF(0, 0, 1, 1);
        s.lineWidth = 0.2;
        s.lineColor = 0;
        s.transparent = false;
        s.fillColor = f.color;
        s.fillPattern = f.pattern;
        s.setTag(kMapKeyTag, kKeySwatchValue);
        s.setTag(kKeyFillTag, FillId(f));
        md.AddMadeObject(key, s);
        // A stashed text, if there is one, comes back with its fill; otherwise the row shows the
        // fill's name.
        QString text = md.picture().at(key).tag(StashTag(f));
        if (text.isEmpty())
            text = FillName(f.color, f.pattern);
        md.AddMadeObject(key, KeyText(text, kKeyTextValue, FillId(f)));
    }

    // Lay the key out in its box: rows keep their height unless the box was
    // resized, when they take the height that fills it.
    const Picture &pic = md.picture();
    const QVector<MapKeyRow> rows = MapKeyRows(pic, key);
    const QRectF b = pic.at(box).rect;
    const LaidOut last = ParseLayout(pic.at(key).tag(kKeyBoxTag));
    // Without a valid record, the box's height is shared by the old rows plus the title and
    // margin: a 335-high box with 2 rows gives 335 / 3.35 = 100 per row.
    double row = b.height() / (int(before.size()) + kExtraRows);
    if (last.valid) {
        const bool resized = !Near(b.width(), last.box.width()) || !Near(b.height(), last.box.height());
        // A box whose size differs from the record was resized, and its new height is spread over
        // the recorded rows. A box that was only moved keeps the old row height, so rows that come
        // or go grow or shrink the box instead. Example: recorded 335 high for 2 rows, then
        // dragged to 402 high: row = 402 / 3.35 = 120.
        row = (resized ? b.height() : last.box.height()) / (last.rows + kExtraRows);
    }
    row = std::clamp(row, kMinRow, kMaxRow);
    const int n = int(rows.size());
    const double pad = 0.3 * row;
    const double font = 0.5 * row / 20; // points at the picture's size
    const double titleFont = 0.55 * row / 20;
    // Wide enough for every text at the rows' size: no text runs out of it.
    double width = b.width();
    for (Handle h : pic.membersOf(key)) {
        const Object &o = pic.at(h);
        const QString role = o.tag(kMapKeyTag);
        if (o.type != ObjType::Text || !(o.fontSize > 0) || (role != kKeyTitleValue && role != kKeyTextValue))
            continue;
        // Each text's extent is measured at its current font size and scaled to the size it is
        // about to get, so the box widens before the fonts change. Texts without a positive size
        // are skipped. The box never gets narrower than it is.
        const double scale = (role == kKeyTitleValue ? titleFont : font) / o.fontSize;
        // Row texts start after the swatch, which is 1.4 × 0.7 × row wide.
        const double left = role == kKeyTitleValue ? pad : pad + 1.4 * 0.7 * row + pad;
        width = std::max(width, left + canvas::TextExtent(o).width() * scale + pad);
    }
    QRectF laid(b.x(), b.y(), width, row * (n + kExtraRows));
    // A key in the lower half of the map grows upwards, so rows that come
    // never push it off the map's bottom edge.
    if (b.center().y() > pic.size().height() / 2)
        laid.moveBottom(b.bottom());
    // A key moved, resized or grown stays inside the frame: the page and
    // the PDF would cut it at the frame's edge.
    const QRectF shown = md.visiblePictureRect();
    // Only a key whose laid-out box differs from the record is pulled inside the shown rect; an
    // unchanged key stays put even when it lies outside.
    if (!shown.isEmpty() && (!last.valid || !NearRect(laid, last.box)))
        laid = KeepInside(laid, shown);
    Place(md, box, laid);
    for (Handle h : pic.membersOf(key))
        if (pic.at(h).tag(kMapKeyTag) == kKeyTitleValue)
            Place(md, h, QRectF(laid.x() + pad, laid.y() + 0.15 * row, laid.width() - 2 * pad, 0.8 * row),
                  titleFont);
    // Row i sits below the title row, offset by 0.15 of a row: with row 100 and the box at y 0,
    // row 0 starts at 115 and row 1 at 215.
    for (int i = 0; i < n; ++i) {
        const double top = laid.y() + (i + 1) * row + 0.15 * row;
        const QRectF swatch(laid.x() + pad, top, 1.4 * 0.7 * row, 0.7 * row);
        if (rows[i].swatch != kNoHandle)
            Place(md, rows[i].swatch, swatch);
        if (rows[i].label != kNoHandle) {
            const double left = swatch.right() + pad;
            // Labels take the rest of the box's width but are never narrower than one row.
            Place(md, rows[i].label, QRectF(left, top, std::max(row, laid.right() - pad - left), 0.7 * row),
                  font);
        }
    }
    // Written last, with the final box and row count, so the next sync measures a resize against
    // what was laid out here.
    SetTagOf(md, key, kKeyBoxTag, LayoutText(laid, n));
}

} // namespace

QString FillId(const MapFill &fill)
{
    const canvas::ColorRef c = fill.color;
    // ColorRef keeps red in the low byte, so the bytes are swapped to make the id read red, green,
    // blue: colour 255 gives "FF0000/0".
    const unsigned rgb = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    return QStringLiteral("%1/%2").arg(rgb, 6, 16, QLatin1Char('0')).arg(fill.pattern).toUpper();
}

bool ParseFillId(const QString &id, MapFill *fill)
{
    const QStringList parts = id.split(QLatin1Char('/'));
    // The colour part must be exactly six characters and the pattern must be below the canvas's
    // pattern count. `fill` may be null, just to validate.
    if (parts.size() != 2 || parts[0].size() != 6)
        return false;
    bool ok1 = false, ok2 = false;
    const unsigned rgb = parts[0].toUInt(&ok1, 16);
    const int pattern = parts[1].toInt(&ok2);
    if (!ok1 || !ok2 || pattern < 0 || pattern >= canvas::kFillPatternCount)
        return false;
    if (fill) {
        // Undoes FillId's byte swap: "FF0000" becomes colour 255.
        fill->color = ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
        fill->pattern = quint8(pattern);
    }
    return true;
}

// Only the "Areas" layer and its sublayers count; without that layer the list is empty.
QVector<MapFill> FillsOnMap(const Picture &picture)
{
    QVector<MapFill> used;
    QSet<quint64> inUse;
    const Handle areas = AreasLayer(picture);
    if (areas == kNoHandle)
        return used;
    CollectFills(picture, areas, used, inUse);
    // The order of first use where it is known, then drawing order.
    QVector<MapFill> out;
    QSet<quint64> taken;
    // Ids in "FillOrder" that do not parse, are not on the map now, or repeat are skipped, so
    // stale entries cost nothing.
    for (const QString &id :
         picture.at(areas).tag(kFillOrderTag).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        MapFill f;
        if (ParseFillId(id, &f) && inUse.contains(FillKey(f)) && !taken.contains(FillKey(f))) {
            taken.insert(FillKey(f));
            out << f;
        }
    }
    for (const MapFill &f : used)
        if (!taken.contains(FillKey(f)))
            out << f;
    return out;
}

// Key rows count only while their fill is still on the map, and a fill listed twice is taken once.
QVector<MapFill> FillsInKeyOrder(const Picture &picture)
{
    QVector<MapFill> order;
    const QVector<MapFill> used = FillsOnMap(picture);
    if (const Handle key = FindMapKey(picture); key != kNoHandle)
        for (const MapKeyRow &r : MapKeyRows(picture, key))
            if (used.contains(r.fill) && !order.contains(r.fill))
                order << r.fill;
    for (const MapFill &f : used)
        if (!order.contains(f))
            order << f;
    return order;
}

QHash<canvas::ColorRef, quint8> BlackAndWhiteFills(const Picture &picture)
{
    QVector<canvas::ColorRef> colours;
    QVector<quint8> patterns;
    // Plain fills (pattern 0) are collected as colours in key order. Patterned fills add their
    // distinct patterns, which BlackAndWhitePatterns receives as already in use.
    for (const MapFill &f : FillsInKeyOrder(picture)) {
        if (f.pattern == 0)
            colours << f.color;
        else if (!patterns.contains(f.pattern))
            patterns << f.pattern;
    }
    return BlackAndWhitePatterns(colours, patterns);
}

Handle FindMapKey(const Picture &picture)
{
    // Returns the first key layer in the picture's object order; other keys are reached only
    // through SyncMapKeys.
    for (const Object &o : picture.objects())
        if (o.isLayer() && o.tag(kMapKeyTag) == kKeyLayerValue)
            return o.handle;
    return kNoHandle;
}

bool IsMapKeyLayer(const Picture &picture, Handle h)
{
    const Object *o = picture.find(h);
    return o && o->isLayer() && o->tag(kMapKeyTag) == kKeyLayerValue;
}

Handle MapKeyBox(const Picture &picture, Handle key)
{
    if (!IsMapKeyLayer(picture, key))
        return kNoHandle;
    for (Handle h : picture.membersOf(key))
        if (picture.at(h).tag(kMapKeyTag) == kKeyBoxValue)
            return h;
    return kNoHandle;
}

bool IsMapKeyBox(const Picture &picture, Handle h)
{
    const Object *o = picture.find(h);
    // The role tag alone is not enough: the object must sit directly in a key layer.
    return o && o->tag(kMapKeyTag) == kKeyBoxValue && IsMapKeyLayer(picture, o->parent);
}

bool IsMapKeyRowPart(const Picture &picture, Handle h)
{
    const Object *o = picture.find(h);
    if (!o || !IsMapKeyLayer(picture, o->parent))
        return false;
    const QString role = o->tag(kMapKeyTag);
    return role == kKeyTitleValue || role == kKeySwatchValue || role == kKeyTextValue;
}

bool IsMapKeyText(const Picture &picture, Handle h)
{
    const Object *o = picture.find(h);
    if (!o || o->type != ObjType::Text || !IsMapKeyLayer(picture, o->parent))
        return false;
    const QString role = o->tag(kMapKeyTag);
    return role == kKeyTitleValue || role == kKeyTextValue;
}

QVector<Handle> WithMapKeyLayers(const Picture &picture, const QVector<Handle> &chosen)
{
    QVector<Handle> out;
    // Key layers chosen directly are dropped. Each chosen box then adds its layer once, after the
    // other handles, so choosing a box moves the whole key while a layer chosen without its box is
    // left out.
    for (Handle h : chosen)
        if (!IsMapKeyLayer(picture, h))
            out << h;
    for (Handle h : chosen) {
        if (!IsMapKeyBox(picture, h))
            continue;
        const Handle key = picture.at(h).parent;
        if (!out.contains(key))
            out << key;
    }
    return out;
}

QVector<MapKeyRow> MapKeyRows(const Picture &picture, Handle key)
{
    QVector<MapKeyRow> rows;
    if (!IsMapKeyLayer(picture, key))
        return rows;
    // `rowAt` maps a fill's key to its row index, so a swatch and a text with the same fill join
    // one row whatever their order. Rows follow the order their fill first appears among the
    // layer's members, which is the order SyncKey appended them.
    QHash<quint64, qsizetype> rowAt;
    const auto rowOf = [&rows, &rowAt](const MapFill &f) -> MapKeyRow & {
        const auto it = rowAt.constFind(FillKey(f));
        if (it != rowAt.cend())
            return rows[*it];
        rowAt.insert(FillKey(f), rows.size());
        rows.push_back(MapKeyRow{f, QString(), kNoHandle, kNoHandle});
        return rows.back();
    };
    for (Handle h : picture.membersOf(key)) {
        const Object &o = picture.at(h);
        const QString role = o.tag(kMapKeyTag);
        MapFill f;
        // Other roles, such as the box and the title, and parts whose "KeyFill" does not parse are
        // skipped. If one fill has two members of the same role, the later one is kept.
        if ((role != kKeySwatchValue && role != kKeyTextValue) || !ParseFillId(o.tag(kKeyFillTag), &f))
            continue;
        MapKeyRow &r = rowOf(f);
        if (role == kKeySwatchValue) {
            r.swatch = h;
        } else {
            r.label = h;
            r.text = o.text;
        }
    }
    return rows;
}

bool IsOnMapKey(const Picture &picture, QPointF p)
{
    for (const Object &o : picture.objects()) {
        // Hidden key layers and hidden boxes do not catch the point.
        if (!o.isLayer() || o.tag(kMapKeyTag) != kKeyLayerValue || !o.visible)
            continue;
        const Handle box = MapKeyBox(picture, o.handle);
        if (box != kNoHandle && picture.at(box).visible && picture.at(box).rect.contains(p))
            return true;
    }
    return false;
}

QRectF PlaceMapKey(const Picture &picture, QSizeF size, const QRectF &shown, double margin)
{
    // spanX and spanY are how far the box can slide within the margins. When the key is larger
    // than the room, the span is 0 and every spot is the room's top-left corner.
    const QRectF room = shown.adjusted(margin, margin, -margin, -margin);
    const double spanX = std::max(0.0, room.width() - size.width());
    const double spanY = std::max(0.0, room.height() - size.height());
    // The corners first (the bottom left one before all), then spots
    // across the frame; the first that covers the least wins.
    std::vector<QPointF> spots{{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    // Fractions of the span from 0 to 1 in sixths give a 7×7 grid of 49 spots after the four
    // corners, which the grid repeats.
    constexpr int kSteps = 6;
    for (int i = 0; i <= kSteps; ++i)
        for (int j = 0; j <= kSteps; ++j)
            spots.push_back({double(i) / kSteps, double(j) / kSteps});
    const std::vector<QRectF> marks = TakenMarkBoxes(picture);
    QRectF best;
    double bestScore = std::numeric_limits<double>::max();
    constexpr int kSamplesX = 10, kSamplesY = 8;
    for (const QPointF &s : spots) {
        const QRectF box(room.left() + s.x() * spanX, room.top() + s.y() * spanY, size.width(),
                         size.height());
        // Land under the key (samples over areas of the map), and each
        // name or number it would hide counting as much as the whole key.
        double score = 0;
        // 10×8 samples at the centres of equal cells each add 1 over a fillable area. The outer
        // loop stops early once the score can no longer beat the best.
        for (int i = 0; i < kSamplesX && score < bestScore; ++i)
            for (int j = 0; j < kSamplesY; ++j) {
                const QPointF p(box.left() + (i + 0.5) * box.width() / kSamplesX,
                                box.top() + (j + 0.5) * box.height() / kSamplesY);
                if (FillableAreaAt(picture, p) != kNoHandle)
                    score += 1;
            }
        // Each covered mark box adds 80, the key's whole sample count, so hiding one name costs as
        // much as covering land with all of the key.
        for (const QRectF &m : marks)
            if (m.intersects(box))
                score += kSamplesX * kSamplesY;
        // The strict comparison keeps the earliest of equal spots, which is why corners win ties.
        // Example: a 400×300 key in a 1000×800 room has spanX 600 and spanY 500, so spot (0,1)
        // puts its top-left at room.left(), room.top() + 500.
        if (score < bestScore) {
            bestScore = score;
            best = box;
        }
    }
    return best;
}

Handle AddMapKey(Canvas &md, Handle layer, const QRectF &shown)
{
    // The scope groups the layer, box, title, tag and first sync into one undo step named "Add
    // Key".
    const Canvas::EditScope step(md, QStringLiteral("Add Key"));
    Object l;
    l.type = ObjType::Layer;
    l.setTag(kMapKeyTag, kKeyLayerValue);
    const Handle key = md.AddMadeObject(layer, l);

    const int n = int(FillsOnMap(md.picture()).size());
    // The row height is a 26th of the shown height, kept within 40 to 4000. A shown height of 1300
    // gives row 50, so with 3 fills the box is 400 × 217.5 and sits 25 in from the edges.
    const double row = std::clamp(shown.height() / 26, 40.0, 4000.0);
    const QRectF box = PlaceMapKey(md.picture(), QSizeF(8 * row, row * (n + kExtraRows)), shown, 0.5 * row);
    Object b;
    b.type = ObjType::Rectangle;
    b.rect = box;
    b.lineWidth = 0.3;
    b.lineColor = 0;
    b.transparent = false;
    b.fillColor = 0xFFFFFF;
    b.setTag(kMapKeyTag, kKeyBoxValue);
    md.AddMadeObject(key, b);
    md.AddMadeObject(key, KeyText(kKeyTitle, kKeyTitleValue));
    // Recording the placed box with the fill count first makes SyncKey see an unresized box and
    // keep this row height while it appends the rows.
    SetTagOf(md, key, kKeyBoxTag, LayoutText(box, n));
    SyncKey(md, key);
    return key;
}

void SyncMapKeys(Canvas &md)
{
    if (!md.InEdit())
        return;
    // The order fills are first used in, for keys to come.
    if (const Handle areas = AreasLayer(md.picture()); areas != kNoHandle) {
        const QString was = md.picture().at(areas).tag(kFillOrderTag);
        // Ids are only ever appended, so a fill that leaves and returns keeps its first place.
        QStringList order = was.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QSet<QString> known(order.cbegin(), order.cend());
        for (const MapFill &f : FillsOnMap(md.picture()))
            if (const QString id = FillId(f); !known.contains(id)) {
                known.insert(id);
                order << id;
            }
        if (order.join(QLatin1Char(' ')) != was)
            SetTagOf(md, areas, kFillOrderTag, order.join(QLatin1Char(' ')));
    }
    // Keys are collected before any sync because SyncKey deletes a key whose box is gone, and each
    // handle is checked again before use.
    QVector<Handle> keys;
    for (const Object &o : md.picture().objects())
        if (o.isLayer() && o.tag(kMapKeyTag) == kKeyLayerValue)
            keys << o.handle;
    for (Handle k : keys)
        if (md.picture().contains(k))
            SyncKey(md, k);
}

} // namespace kartavel
