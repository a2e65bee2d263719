/*
 * Keeps a picture's objects in one flat vector, finds each by handle through a slot map, and
 * orders them as a tree of member lists that begins at the top-level list. Objects enter through
 * addObject, which the add helpers feed, or through restore. They change through move, setPoints
 * or the find-for-edit calls, and leave through removeMany. Each change either patches the spatial
 * index in place or drops it, and index() then rebuilds it on the next query. fromParts builds a
 * picture from loaded parts and checks that the member lists form a tree. The file also holds
 * colour conversion, image format detection and the per-object helpers for tags and bounds.
 */
#include "canvas/picture.h"

#include "canvas/spatial_index.h"
#include "util/error.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace kartavel::canvas {

// ColorRef keeps red in the lowest byte, then green, then blue, and any higher byte is ignored:
// 0x00FF8040 gives red 0x40, green 0x80, blue 0xFF.
QColor ToQColor(ColorRef c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// The inverse of ToQColor: alpha is dropped and the top byte is left zero.
ColorRef FromQColor(const QColor &c)
{
    return ColorRef(c.red()) | (ColorRef(c.green()) << 8) | (ColorRef(c.blue()) << 16);
}

// Any int is cast and matched against the listed kinds, and values outside them fall through to
// false, so numbers read from a file can be checked before they are used as a kind.
bool IsKnownObjType(int value)
{
    switch (ObjType(value)) {
    case ObjType::Line:
    case ObjType::Rectangle:
    case ObjType::Ellipse:
    case ObjType::Polyline:
    case ObjType::Polygon:
    case ObjType::Freehand:
    case ObjType::Area:
    case ObjType::Text:
    case ObjType::Picture:
    case ObjType::Layer: return true;
    }
    return false;
}

ImageFormat DetectImageFormat(const QByteArray &bytes)
{
    // The metafile tests need 4 and 6 bytes; shorter data goes only to Qt's reader.
    if (bytes.size() >= 4) {
        const auto b = reinterpret_cast<const uchar *>(bytes.constData());
        // Placeable metafile key, or a standard header (type 1 or 2, header size 9 words).
        if (b[0] == 0xD7 && b[1] == 0xCD && b[2] == 0xC6 && b[3] == 0x9A)
            return ImageFormat::Wmf;
        if (bytes.size() >= 6 && (b[0] == 1 || b[0] == 2) && b[1] == 0 && b[2] == 9 && b[3] == 0 &&
            (b[4] == 0 || b[4] == 3) && b[5] == 0)
            return ImageFormat::Wmf;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // canRead only inspects the data's header; nothing is decoded here.
    QImageReader reader(&buffer);
    return reader.canRead() ? ImageFormat::Raster : ImageFormat::None;
}

// ---------------------------------------------------------------- Object

namespace {
// Tag names ignore case, so setting "layer" replaces a tag stored as "Layer".
bool SameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

// Gives the first matching tag's value, or an empty string when there is none; hasTag tells an
// empty value from a missing tag.
QString Object::tag(const QString &name) const
{
    for (const Tag &t : tags)
        if (SameName(t.name, name))
            return t.value;
    return {};
}

bool Object::hasTag(const QString &name) const
{
    return std::any_of(tags.begin(), tags.end(), [&](const Tag &t) { return SameName(t.name, name); });
}

// A matching tag keeps its stored spelling and only takes the new value; otherwise a new tag is
// appended.
void Object::setTag(const QString &name, const QString &value)
{
    for (Tag &t : tags)
        if (SameName(t.name, name)) {
            t.value = value;
            return;
        }
    tags.push_back(Tag{name, value});
}

// Objects of these kinds keep their geometry in points, and all others keep it in rect.
bool Object::hasVertices() const
{
    switch (type) {
    case ObjType::Line:
    case ObjType::Polyline:
    case ObjType::Polygon:
    case ObjType::Freehand:
    case ObjType::Area: return true;
    default: return false;
    }
}

// An object with vertices but no points gives an empty box. For texts, fontSize 10 makes em 200,
// so "abc\nde" (3 letters on its longest line, 2 lines) reaches 420 by 520 units from the box's
// corner.
QRectF Object::bounds() const
{
    if (hasVertices()) {
        if (points.isEmpty())
            return {};
        double x0 = points[0].x(), x1 = x0, y0 = points[0].y(), y1 = y0;
        for (const QPointF &p : points) {
            x0 = std::min(x0, p.x());
            x1 = std::max(x1, p.x());
            y0 = std::min(y0, p.y());
            y1 = std::max(y1, p.y());
        }
        return QRectF(QPointF(x0, y0), QPointF(x1, y1));
    }
    if (type == ObjType::Text) {
        // Texts start at the box's top-left corner and may run past it; this
        // generous estimate keeps culling and hit testing from losing them.
        const double em = std::max(0.0, fontSize) * 20.0;
        // Counting starts at one line, so an empty text still counts one line tall and zero wide.
        qsizetype longest = 0, lines = 1, run = 0;
        for (QChar c : text) {
            if (c == u'\n') {
                ++lines;
                run = 0;
            } else {
                longest = std::max(longest, ++run);
            }
        }
        const QRectF extent(rect.topLeft(), QSizeF(double(longest) * em * 0.7, double(lines) * em * 1.3));
        return rect.united(extent);
    }
    return rect;
}

// ---------------------------------------------------------------- Picture

Picture::Picture() = default;

void Picture::setSize(const QSizeF &size)
{
    // Written as a negation so that NaN fails as well as zero, negative or infinite sizes.
    if (!(size.width() > 0 && size.height() > 0 && std::isfinite(size.width()) &&
          std::isfinite(size.height())))
        Raise(err::kInvalidProcedureCall, QStringLiteral("The picture size must be positive."));
    mSize = size;
}

void Picture::clearSlots()
{
    mDenseSlots.clear();
    mSlots.clear();
}

// Handles near kFirstHandle go to a dense vector where -1 marks a free entry, and the others go to
// the hash. With 100 objects the limit is 65936, so a handle 70000 past the first goes to the
// hash. Stale entries are never removed here; indexHandles clears and rebuilds them.
void Picture::setSlot(Handle h, int slot)
{
    const qint64 i = qint64(h) - kFirstHandle;
    // The table may grow to a few times the number of objects.
    const qint64 limit = 4 * qint64(mObjects.size()) + 65536;
    if (i >= 0 && i < limit) {
        if (i >= qint64(mDenseSlots.size()))
            mDenseSlots.resize(size_t(i) + 1, -1);
        mDenseSlots[size_t(i)] = slot;
    } else {
        mSlots.insert(h, slot);
    }
}

// Gives -1 for an unknown handle.
int Picture::slotOf(Handle h) const
{
    const qint64 i = qint64(h) - kFirstHandle;
    if (i >= 0 && i < qint64(mDenseSlots.size())) {
        const int s = mDenseSlots[size_t(i)];
        // A handle given out beyond the table's reach went to the hash; the
        // table may have grown over it since.
        if (s >= 0 || mSlots.isEmpty())
            return s;
    }
    return mSlots.value(h, -1);
}

bool Picture::contains(Handle handle) const
{
    return slotOf(handle) >= 0;
}

const Object *Picture::find(Handle handle) const
{
    const int s = slotOf(handle);
    // The pointer is into the vector, so any later add, restore or removal can move the object and
    // leave the pointer dangling.
    return s < 0 ? nullptr : &mObjects[size_t(s)];
}

// Calls changed() before handing out the object; findForSmallEdit does not, so its callers must
// call edited() or patchIndex themselves.
Object *Picture::findForEdit(Handle handle)
{
    const int s = slotOf(handle);
    if (s < 0)
        return nullptr;
    changed();
    return &mObjects[size_t(s)];
}

const Object &Picture::at(Handle handle) const
{
    const Object *o = find(handle);
    if (!o)
        Raise(err::kInvalidProcedureCall, QStringLiteral("There is no canvas object %1.").arg(handle));
    return *o;
}

// kNoHandle names the top-level list. at() raises for an unknown handle, and an object that is not
// a layer gives its empty member list.
const QVector<Handle> &Picture::membersOf(Handle layer) const
{
    if (layer == kNoHandle)
        return mTop;
    return at(layer).members;
}

QVector<Handle> &Picture::membersForEdit(Handle layer)
{
    if (layer == kNoHandle)
        return mTop;
    Object *o = findForEdit(layer);
    if (!o || !o->isLayer())
        Raise(err::kInvalidProcedureCall, QStringLiteral("Canvas object %1 is not a layer.").arg(layer));
    return o->members;
}

// Visits depth first: each layer comes right before its members, and its members come before the
// next sibling. Handles listed but not found are skipped.
QVector<Handle> Picture::allInOrder() const
{
    QVector<Handle> out;
    out.reserve(qsizetype(mObjects.size()));
    // Explicit stack: member lists are checked to form a tree, but its depth
    // is whatever a file says.
    std::vector<std::pair<const QVector<Handle> *, qsizetype>> stack{{&mTop, 0}};
    while (!stack.empty()) {
        auto &[list, i] = stack.back();
        if (i >= list->size()) {
            stack.pop_back();
            continue;
        }
        const Handle h = (*list)[i++];
        const Object *o = find(h);
        if (!o)
            continue;
        out.push_back(h);
        if (o->isLayer() && !o->members.isEmpty())
            stack.push_back({&o->members, 0});
    }
    return out;
}

// addLayer stores a layer's name as a tag name whose value is "Layer", so this finds the first
// such layer in tree order, and the name is matched ignoring case.
Handle Picture::findLayer(const QString &name) const
{
    for (Handle h : allInOrder()) {
        const Object &o = mObjects[size_t(slotOf(h))];
        if (o.isLayer() && o.tag(name) == QLatin1String("Layer"))
            return h;
    }
    return kNoHandle;
}

// The layer's list is fetched first, so a bad layer raises before a handle is spent. Handles only
// grow, so they are never reused.
Handle Picture::addObject(Handle layer, Object object)
{
    QVector<Handle> &list = membersForEdit(layer);
    if (mLastHandle == std::numeric_limits<Handle>::max())
        Raise(err::kOverflow, QStringLiteral("The picture has no free object handles left."));
    object.handle = ++mLastHandle;
    object.parent = layer;
    object.members.clear();
    if (object.type == ObjType::Area) {
        // One ring when none are given; otherwise they must hold every vertex.
        if (object.rings.isEmpty() && !object.points.isEmpty())
            object.rings = {qint32(object.points.size())};
        // A count that is not positive adds minus the vertex count minus one, so the total can
        // never match and the call raises: 10 points with rings {4, 6} pass, while {4, 0} totals
        // -7 and raises.
        qint64 total = 0;
        for (qint32 n : object.rings)
            total += n > 0 ? n : -qint64(object.points.size()) - 1;
        if (total != object.points.size())
            Raise(err::kInvalidProcedureCall,
                  QStringLiteral("The rings of an area do not fit its vertices."));
    } else {
        object.rings.clear();
    }
    // Levels are computed from the final rings and points.
    object.levels = ComputeLevels(object);
    if (!object.hasVertices())
        object.rect = object.rect.normalized();
    list.push_back(object.handle);
    setSlot(object.handle, int(mObjects.size()));
    mObjects.push_back(std::move(object));
    patchIndex(mLastHandle, true);
    return mLastHandle;
}

// Puts back an object under its old handle at a clamped position in its parent's list, and raises
// if that handle is below the first or still in use. mLastHandle is raised so that later additions
// cannot take that handle. A restored layer comes back empty, so its members must be restored one
// by one. Only an object placed at the end of its list is patched into the index as appended;
// otherwise changed() is called.
void Picture::restore(Object object, int position)
{
    if (object.handle < kFirstHandle || contains(object.handle))
        Raise(err::kInvalidProcedureCall,
              QStringLiteral("Canvas object %1 cannot be restored.").arg(object.handle));
    QVector<Handle> &list = membersForEdit(object.parent);
    position = std::clamp(position, 0, int(list.size()));
    const bool atEnd = position == list.size();
    list.insert(position, object.handle);
    object.members.clear();
    mLastHandle = std::max(mLastHandle, object.handle);
    const Handle h = object.handle;
    setSlot(h, int(mObjects.size()));
    mObjects.push_back(std::move(object));
    if (atEnd)
        patchIndex(h, true);
    else
        changed();
}

// Gives -1 for an unknown handle.
int Picture::positionOf(Handle handle) const
{
    const Object *o = find(handle);
    if (!o)
        return -1;
    const Object *parent = find(o->parent);
    const QVector<Handle> &list = parent ? parent->members : mTop;
    return int(list.indexOf(handle));
}

Object *Picture::findForSmallEdit(Handle handle)
{
    const int s = slotOf(handle);
    return s < 0 ? nullptr : &mObjects[size_t(s)];
}

void Picture::edited(Handle handle)
{
    patchIndex(handle, false);
}

// A use count of one means no copied picture and no caller of index() holds this index. A patch
// call that returns false makes the index be dropped, and index() rebuilds it on the next query.
// The const_cast is needed because the index is held as a pointer to const.
void Picture::patchIndex(Handle handle, bool appended)
{
    // Only an index nobody else holds (a copied picture shares it) is patched.
    if (mIndex && mIndex.use_count() == 1) {
        auto *index = const_cast<SpatialIndex *>(mIndex.get());
        if (appended ? index->patchAppended(*this, handle) : index->patchObject(*this, handle))
            return;
    }
    mIndex.reset();
}

namespace {
// Out-of-range styles are made valid: the line style is clamped and an unknown fill pattern
// becomes 0.
Object Styled(ObjType type, const Style &s)
{
    Object o;
    o.type = type;
    o.lineWidth = s.lineWidth;
    o.lineColor = s.lineColor;
    o.lineStyle = std::clamp(s.lineStyle, 0, kMaxLineStyle);
    o.fillColor = s.fillColor;
    o.fillPattern = s.fillPattern < kFillPatternCount ? s.fillPattern : 0;
    o.transparent = !s.filled;
    return o;
}
} // namespace

Handle Picture::addLayer(const QString &name, Handle layer)
{
    Object o;
    o.type = ObjType::Layer;
    o.status = 3;
    // findLayer matches on this tag, so a layer with an empty name cannot be found by name.
    if (!name.isEmpty())
        o.setTag(name, QStringLiteral("Layer"));
    return addObject(layer, std::move(o));
}

Handle Picture::addPolyline(Handle layer, QVector<QPointF> points, const Style &style)
{
    Object o = Styled(ObjType::Polyline, style);
    o.points = std::move(points);
    return addObject(layer, std::move(o));
}

Handle Picture::addPolygon(Handle layer, QVector<QPointF> points, const Style &style)
{
    Object o = Styled(ObjType::Polygon, style);
    o.points = std::move(points);
    return addObject(layer, std::move(o));
}

Handle Picture::addLine(Handle layer, QPointF from, QPointF to, const Style &style)
{
    Object o = Styled(ObjType::Line, style);
    o.points = {from, to};
    return addObject(layer, std::move(o));
}

Handle Picture::addRectangle(Handle layer, const QRectF &rect, const Style &style)
{
    Object o = Styled(ObjType::Rectangle, style);
    o.rect = rect;
    return addObject(layer, std::move(o));
}

Handle Picture::addEllipse(Handle layer, const QRectF &rect, const Style &style)
{
    Object o = Styled(ObjType::Ellipse, style);
    o.rect = rect;
    return addObject(layer, std::move(o));
}

// A closed ring of 4 vertices is stored as 3. Rings left with fewer than 3 vertices are dropped,
// and if none are left the area has no points and no rings, which addObject accepts.
Handle Picture::addArea(Handle layer, const QVector<QVector<QPointF>> &rings, const Style &style)
{
    Object o = Styled(ObjType::Area, style);
    for (const QVector<QPointF> &ring : rings) {
        qsizetype n = ring.size();
        // A ring given closed (last vertex on the first) is stored open.
        if (n > 1 && ring.last() == ring.first())
            --n;
        if (n < 3)
            continue;
        o.points.append(ring.mid(0, n));
        o.rings.push_back(qint32(n));
    }
    return addObject(layer, std::move(o));
}

Handle Picture::addText(Handle layer, const QRectF &box, const QString &text, const QString &fontName,
                        double fontSize, ColorRef textColor)
{
    Object o;
    o.type = ObjType::Text;
    o.rect = box;
    o.text = text;
    o.fontName = fontName;
    o.fontSize = fontSize;
    o.textColor = textColor;
    return addObject(layer, std::move(o));
}

Handle Picture::addImage(Handle layer, const QRectF &rect, EmbeddedImage image)
{
    Object o;
    o.type = ObjType::Picture;
    o.rect = rect;
    o.image = std::move(image);
    return addObject(layer, std::move(o));
}

// Needed after the vector is erased, because erasing shifts every later object to a new slot.
void Picture::indexHandles()
{
    clearSlots();
    for (size_t i = 0; i < mObjects.size(); ++i)
        setSlot(mObjects[i].handle, int(i));
}

// at() raises for an unknown handle, whereas removeMany silently skips one.
void Picture::remove(Handle handle)
{
    at(handle);
    removeMany({handle});
}

// Unknown and repeated handles are skipped. Each parent list is filtered once, then a work stack
// collects every descendant of the removed layers, and everything gathered is erased together
// before the slots are rebuilt.
void Picture::removeMany(const QVector<Handle> &handles)
{
    QSet<Handle> gone;
    std::vector<Handle> todo;
    QSet<Handle> parents;
    for (Handle h : handles) {
        const Object *victim = find(h);
        if (!victim || gone.contains(h))
            continue;
        parents.insert(victim->parent);
        gone.insert(h);
        todo.push_back(h);
    }
    if (gone.isEmpty())
        return;
    // Each parent's list once, however many of its members go.
    for (Handle parent : parents)
        if (parent == kNoHandle || find(parent))
            membersForEdit(parent).removeIf([&](Handle m) { return gone.contains(m); });
    // The objects and everything below them.
    while (!todo.empty()) {
        const Object *o = find(todo.back());
        todo.pop_back();
        if (o)
            for (Handle m : o->members)
                if (!gone.contains(m)) {
                    gone.insert(m);
                    todo.push_back(m);
                }
    }
    std::erase_if(mObjects, [&](const Object &o) { return gone.contains(o.handle); });
    indexHandles();
    changed();
}

// A layer moves each member in turn, recursing as deep as layers nest, then calls changed(). Other
// objects shift their levels with their points instead of recomputing them, and are patched in the
// index one by one.
void Picture::move(Handle handle, QPointF delta)
{
    Object *o = findForSmallEdit(handle);
    if (!o)
        Raise(err::kInvalidProcedureCall, QStringLiteral("There is no canvas object %1.").arg(handle));
    if (o->isLayer()) {
        const QVector<Handle> members = o->members;
        for (Handle m : members)
            move(m, delta);
        changed();
        return;
    }
    if (o->hasVertices()) {
        for (QPointF &p : o->points)
            p += delta;
        o->levels.translate(delta);
    } else {
        o->rect.translate(delta);
    }
    patchIndex(handle, false);
}

// An area's rings divide its points by count, so the number of points may not change; the levels
// are computed again from the new points.
void Picture::setPoints(Handle handle, QVector<QPointF> points)
{
    Object *o = findForEdit(handle);
    if (!o || !o->hasVertices())
        Raise(err::kInvalidProcedureCall, QStringLiteral("Canvas object %1 has no vertices.").arg(handle));
    if (o->type == ObjType::Area && points.size() != o->points.size())
        Raise(err::kInvalidProcedureCall, QStringLiteral("An area keeps the number of its vertices."));
    o->points = std::move(points);
    o->levels = ComputeLevels(*o);
    changed();
}

// A zero-size query rectangle finds the objects whose index entries cover the point. Hits are
// tried from last to first, and only shown areas whose rings hold the point count.
Handle Picture::areaAt(QPointF p) const
{
    if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
        return kNoHandle;
    const auto idx = index();
    std::vector<int> hits;
    idx->query(QRectF(p, QSizeF(0, 0)), 0, idx->size(), hits);
    for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
        const SpatialIndex::Look &look = idx->lookAt(*it);
        if (look.type != quint8(ObjType::Area) || !idx->shownAt(*it))
            continue;
        const Object &o = mObjects[size_t(idx->slotAt(*it))];
        if (RingsContain(o.points.constData(), o.rings.constData(), int(o.rings.size()), p))
            return o.handle;
    }
    return kNoHandle;
}

// Built lazily, on the first query after a drop. A caller holding the returned pointer keeps that
// index alive and raises its use count, so patchIndex then drops it instead of patching it.
std::shared_ptr<const SpatialIndex> Picture::index() const
{
    if (!mIndex)
        mIndex = std::make_shared<const SpatialIndex>(*this);
    return mIndex;
}

// Raises a bad-file error for any flaw it finds. Stored parents are ignored, and each parent is
// set again from the member list that claims the object.
Picture Picture::fromParts(QSizeF size, ColorRef backColor, Handle lastHandle, std::vector<Object> &&objects,
                           QVector<Handle> topLevel)
{
    const auto bad = [](const QString &what) {
        Raise(err::kBadFileFormat, QStringLiteral("The picture's object table is damaged: %1.").arg(what));
    };
    Picture p;
    if (!(size.width() > 0 && size.height() > 0))
        bad(QStringLiteral("the picture size is not positive"));
    p.mSize = size;
    p.mBackColor = backColor;
    p.mLastHandle = lastHandle;
    p.mObjects = std::move(objects);
    p.mDenseSlots.reserve(p.mObjects.size());
    p.mTop = std::move(topLevel);
    for (size_t i = 0; i < p.mObjects.size(); ++i) {
        const Handle h = p.mObjects[i].handle;
        if (h < kFirstHandle || h > lastHandle)
            bad(QStringLiteral("object handle %1 out of range").arg(h));
        if (p.slotOf(h) >= 0)
            bad(QStringLiteral("object handle %1 used twice").arg(h));
        p.setSlot(h, int(i));
        p.mObjects[i].parent = kNoHandle;
    }
    // Every object is listed exactly once, in the top level or in one layer,
    // and reachable from the top level: so the layers form a tree.
    std::vector<char> listed(p.mObjects.size(), 0);
    size_t listedCount = 0;
    const auto claim = [&](Handle member, Handle owner) {
        const int s = p.slotOf(member);
        if (s < 0)
            bad(QStringLiteral("a member list names the unknown object %1").arg(member));
        if (listed[size_t(s)])
            bad(QStringLiteral("object %1 belongs to two layers").arg(member));
        listed[size_t(s)] = 1;
        ++listedCount;
        p.mObjects[size_t(s)].parent = owner;
    };
    for (Handle h : p.mTop)
        claim(h, kNoHandle);
    for (const Object &o : p.mObjects) {
        if (!o.isLayer() && !o.members.isEmpty())
            bad(QStringLiteral("object %1 has members but is no layer").arg(o.handle));
        for (Handle m : o.members)
            claim(m, o.handle);
    }
    if (listedCount != p.mObjects.size())
        bad(QStringLiteral("some objects belong to no layer"));
    // Catches layers that contain each other apart from the top level. If A lists B and B lists A,
    // each is claimed once and the count matches, but the walk from the top reaches neither.
    if (p.allInOrder().size() != qsizetype(p.mObjects.size()))
        bad(QStringLiteral("layers contain each other"));
    return p;
}

// Objects are compared in storage order; the slot tables and the spatial index are not compared.
bool Picture::operator==(const Picture &o) const
{
    return mSize == o.mSize && mBackColor == o.mBackColor && mLastHandle == o.mLastHandle && mTop == o.mTop &&
           mObjects == o.mObjects;
}

} // namespace kartavel::canvas
