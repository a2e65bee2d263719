/*
 * Gives access to one current object of the canvas's picture, chosen by mCurrent, and to the group
 * whose members are counted and indexed. Getters read through current(), which raises an
 * invalid-argument error when mCurrent names no object. Setters check their range, then go through
 * setField. setField writes the field, tells the picture the object was edited, records an undo
 * step holding both old and new values while an edit is open, and notifies listeners.
 * FindObjectTags and setMemberIndex only move mCurrent, and selecting is never recorded.
 */
#include "canvas/canvas.h"

#include "canvas/canvas_checks.h"
#include "canvas/canvas_edit_step.h"
#include "util/error.h"

#include <QHash>

#include <algorithm>
#include <utility>
#include <vector>

namespace kartavel::canvas {

// ------------------------------------------------------------ objects

Object &Canvas::current()
{
    // Changes through here go by setField, which keeps the index in step.
    Object *o = mPicture.findForSmallEdit(mCurrent);
    // Null when mCurrent is kNoHandle or names an object since removed; BadArgument never returns,
    // so the reference below always points at a live object.
    if (!o)
        BadArgument(QStringLiteral("No canvas object is current."));
    return *o;
}

const Object &Canvas::current() const
{
    // The read-only overload looks up with find, which needs none of the edit bookkeeping of
    // findForSmallEdit.
    const Object *o = mPicture.find(mCurrent);
    if (!o)
        BadArgument(QStringLiteral("No canvas object is current."));
    return *o;
}

int Canvas::FindObjectTags(const QString &name, const QString &value, int flags)
{
    // Masking and then comparing with kFindLayers asks for every bit of kFindLayers to be set in
    // flags.
    const bool layersOnly = (flags & kFindLayers) == kFindLayers;
    // A search from the current object starts after it; one that is no
    // longer in the picture starts from the beginning.
    bool searching = !((flags & kFindNext) && mPicture.contains(mCurrent));
    // "*" matches a tag of any name; the value must still equal the given one exactly, case
    // included.
    const bool anyName = name == QLatin1String("*");
    Handle first = kNoHandle;
    int count = 0;
    // One walk in drawing order (as Picture::allInOrder), without copying
    // the order: views run this once per label, on maps of many objects.
    std::vector<std::pair<const QVector<Handle> *, qsizetype>> stack{{&mPicture.topLevel(), 0}};
    // Each stack entry is a member list and the next index in it. A layer's members are pushed
    // just after the layer is visited, so they come before the layer's later siblings.
    while (!stack.empty()) {
        // The index is advanced at the next step, before any push_back, because a push can
        // reallocate the stack and leave list and i dangling.
        auto &[list, i] = stack.back();
        if (i >= list->size()) {
            stack.pop_back();
            continue;
        }
        const Handle h = (*list)[i++];
        const Object *o = mPicture.find(h);
        if (!o)
            continue;
        if (o->isLayer() && !o->members.isEmpty())
            stack.push_back({&o->members, 0});
        // Before the current object is reached nothing counts. The current object itself is
        // skipped too, but its members were already pushed, so the search goes on inside it.
        if (!searching) {
            searching = h == mCurrent;
            continue;
        }
        if (layersOnly && !o->isLayer())
            continue;
        const bool match = std::any_of(o->tags.begin(), o->tags.end(), [&](const Tag &t) {
            return t.value == value && (anyName || t.name.compare(name, Qt::CaseInsensitive) == 0);
        });
        // Counting goes on past the first match, and only the first becomes current. For example,
        // three matches after the current object give 3, with mCurrent on the earliest in drawing
        // order; no match leaves mCurrent as it was.
        if (match) {
            if (!count)
                first = o->handle;
            ++count;
        }
    }
    if (count)
        mCurrent = first;
    return count;
}

template <typename T> void Canvas::setField(T Object::*field, const T &value)
{
    Object &o = current();
    const Handle h = o.handle;
    // An unchanged value records nothing and marks nothing edited, but listeners are still
    // notified below.
    if (!(o.*field == value)) {
        T old = o.*field;
        o.*field = value;
        mPicture.edited(h);
        if (mSteps) {
            EditStep step;
            // The lambdas keep the handle, not the reference o, and look the object up again when
            // replayed; a handle with no object then makes the step do nothing.
            const auto put = [this, h, field](const T &v) {
                if (Object *x = mPicture.findForSmallEdit(h)) {
                    x->*field = v;
                    mPicture.edited(h);
                }
            };
            // old and value are copied into the lambdas, so the step keeps both after this call
            // returns.
            step.undo = [put, old] { put(old); };
            step.redo = [put, value] { put(value); };
            record(std::move(step));
        }
    }
    notify(CanvasChange::Picture);
}

QString Canvas::ObjTag(const QString &name) const
{
    return current().tag(name);
}

void Canvas::setObjTag(const QString &name, const QString &value)
{
    // setTag runs on a throwaway Object holding a copy of the tags, so the current object changes
    // only through setField and the change is recorded.
    QVector<Tag> tags = current().tags;
    Object probe;
    probe.tags = tags;
    probe.setTag(name, value);
    setField(&Object::tags, probe.tags);
}

void Canvas::setObjTags(const QVector<Tag> &changes)
{
    if (changes.isEmpty())
        return;
    // One pass over the tags, not one per change: a key can stash
    // thousands of row texts in one step.
    QVector<Tag> tags = current().tags;
    // Names are case-folded, so "Row" and "row" update one tag. A new name enters the map too, so
    // a later change with that name in the same call updates it rather than adding a second.
    QHash<QString, qsizetype> at;
    at.reserve(tags.size() + changes.size());
    for (qsizetype i = 0; i < tags.size(); ++i)
        at.insert(tags[i].name.toCaseFolded(), i);
    for (const Tag &c : changes) {
        const QString folded = c.name.toCaseFolded();
        if (const auto it = at.constFind(folded); it != at.cend()) {
            tags[*it].value = c.value;
        } else {
            at.insert(folded, tags.size());
            tags.push_back(c);
        }
    }
    setField(&Object::tags, tags);
}

bool Canvas::ObjVisible() const
{
    return current().visible;
}

void Canvas::setObjVisible(bool v)
{
    setField(&Object::visible, v);
}

bool Canvas::ObjSelected() const
{
    return current().selected;
}

void Canvas::setObjSelected(bool v)
{
    // Selecting is not an edit of the picture: not recorded, no index change.
    current().selected = v;
    notify(CanvasChange::Picture);
}

int Canvas::ObjType() const
{
    return int(current().type);
}

QString Canvas::ObjText() const
{
    return current().text;
}

void Canvas::setObjText(const QString &v)
{
    setField(&Object::text, v);
}

double Canvas::ObjLineWidth() const
{
    return current().lineWidth;
}

void Canvas::setObjLineWidth(double v)
{
    // Checked rejects NaN and infinities first; then 0 to 100 inclusive pass.
    if (!(Checked(v, "ObjLineWidth") >= 0 && v <= 100))
        BadArgument(QStringLiteral("A line width must lie between 0 and 100."));
    setField(&Object::lineWidth, v);
}

ColorRef Canvas::ObjLineColor() const
{
    return current().lineColor;
}

void Canvas::setObjLineColor(ColorRef v)
{
    setField(&Object::lineColor, v);
}

int Canvas::ObjLineStyle() const
{
    return current().lineStyle;
}

void Canvas::setObjLineStyle(int v)
{
    if (v < 0 || v > kMaxLineStyle)
        BadArgument(QStringLiteral("A line style must lie between 0 and %1.").arg(kMaxLineStyle));
    setField(&Object::lineStyle, v);
}

int Canvas::ObjBackStyle() const
{
    return current().backStyle;
}

void Canvas::setObjBackStyle(int v)
{
    if (v != 0 && v != 1)
        BadArgument(QStringLiteral("The back style is 0 (transparent) or 1 (opaque)."));
    setField(&Object::backStyle, v);
}

QString Canvas::ObjTransparent() const
{
    return current().transparent ? QStringLiteral("1") : QStringLiteral("0");
}

void Canvas::setObjTransparent(const QString &v)
{
    // Anything but "0" leaves the inside unpainted, as a flag never set does.
    setField(&Object::transparent, v.trimmed() != QLatin1String("0"));
}

ColorRef Canvas::ObjFillColor() const
{
    return current().fillColor;
}

void Canvas::setObjFillColor(ColorRef v)
{
    // Only the low 24 bits are kept: 0x01FF0000 is stored as 0xFF0000.
    setField(&Object::fillColor, v & 0xFFFFFF);
}

int Canvas::ObjFillPattern() const
{
    return current().fillPattern;
}

void Canvas::setObjFillPattern(int v)
{
    if (v < 0 || v >= kFillPatternCount)
        BadArgument(QStringLiteral("A fill pattern is 0 to %1.").arg(kFillPatternCount - 1));
    // The range check comes before the narrowing to quint8.
    setField(&Object::fillPattern, quint8(v));
}

QString Canvas::ObjFontName() const
{
    return current().fontName;
}

void Canvas::setObjFontName(const QString &v)
{
    setField(&Object::fontName, v);
}

double Canvas::ObjFontSize() const
{
    return current().fontSize;
}

void Canvas::setObjFontSize(double v)
{
    // After Checked, any value above 0 and up to 10000 passes.
    if (!(Checked(v, "ObjFontSize") > 0 && v <= 10000))
        BadArgument(QStringLiteral("A font size must be positive."));
    setField(&Object::fontSize, v);
}

ColorRef Canvas::ObjTextColor() const
{
    return current().textColor;
}

void Canvas::setObjTextColor(ColorRef v)
{
    setField(&Object::textColor, v);
}

qint32 Canvas::ObjStatus() const
{
    return current().status;
}

void Canvas::setObjStatus(qint32 v)
{
    setField(&Object::status, v);
}

bool Canvas::GroupSelect() const
{
    // The kNoHandle test keeps two absent handles from counting as a selected group.
    return mGroup != kNoHandle && mGroup == mCurrent;
}

void Canvas::setGroupSelect(bool on)
{
    Object &o = current();
    // Turning off deselects the current object, and drops the group only when it is that object.
    if (!on) {
        o.selected = false;
        if (mGroup == o.handle)
            mGroup = kNoHandle;
        notify(CanvasChange::Picture);
        return;
    }
    // Any object is selected alone here, but only a layer becomes the group; a non-layer leaves
    // mGroup unchanged.
    selectOnly(o.handle);
    if (o.isLayer())
        mGroup = o.handle;
}

int Canvas::MemberCount(int /*which*/) const
{
    // With no group, or one no longer in the picture, the top-level list is used, as MemberIndex
    // and setMemberIndex also do.
    if (!mPicture.contains(mGroup))
        return int(mPicture.topLevel().size());
    return int(mPicture.membersOf(mGroup).size());
}

int Canvas::MemberIndex() const
{
    const QVector<Handle> &list =
        mPicture.contains(mGroup) ? mPicture.membersOf(mGroup) : mPicture.topLevel();
    // indexOf gives -1 when mCurrent is not in the list, so this returns 0 then; otherwise it
    // returns a 1-based position.
    return int(list.indexOf(mCurrent)) + 1;
}

void Canvas::setMemberIndex(int i)
{
    const QVector<Handle> &list =
        mPicture.contains(mGroup) ? mPicture.membersOf(mGroup) : mPicture.topLevel();
    // The index is 1-based: with 3 members, 1 to 3 pass and 4 raises a subscript error.
    if (i < 1 || i > list.size())
        Raise(err::kSubscriptOutOfRange,
              QStringLiteral("Member %1 does not exist; the group has %2.").arg(i).arg(list.size()));
    mCurrent = list[i - 1];
}

} // namespace kartavel::canvas
