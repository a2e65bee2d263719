/*
 * Finds the fillable areas on a map's "Areas" layer and changes their fill as undoable edits.
 * Every lookup starts from the layer that AreasLayer finds. Every fill change goes through
 * SetAreaFill, which writes the transparent flag, colour and pattern through Apply and records a
 * before/after pair in the canvas's open edit step. FillClick, FillArea and ColourAll each open
 * one EditScope around their SetAreaFill calls and call pictureChanged only after that scope
 * closes. ColourAll builds the adjacency from each area's "Touches" codes and takes its colours
 * from ColourMap, then repairs any clashes with kept fills.
 */
#include "worksheet/area_fill.h"

#include <QHash>

#include <algorithm>

#include "worksheet/gazetteer.h"
#include "worksheet/map_colouring.h"

namespace kartavel {

using canvas::Handle;
using canvas::kNoHandle;
using canvas::Object;
using canvas::Picture;

namespace {

// The three fields a fill change touches. The defaulted == compares all three, so SetAreaFill can
// tell when a change would alter nothing.
struct FillState {
    bool transparent;
    canvas::ColorRef color;
    quint8 pattern;
    friend bool operator==(const FillState &, const FillState &) = default;
};

FillState StateOf(const Object &o)
{
    return {o.transparent, o.fillColor, o.fillPattern};
}

// Writes the three fields and then reports the edit with edited(h). When the handle no longer
// resolves it does nothing, and this also covers undo or redo closures run after the area has
// gone.
void Apply(Picture &picture, Handle h, const FillState &s)
{
    Object *o = picture.findForSmallEdit(h);
    if (!o)
        return;
    o->transparent = s.transparent;
    o->fillColor = s.color;
    o->fillPattern = s.pattern;
    picture.edited(h);
}

// An object counts as an area when it carries the AreaKind tag, whatever the tag's value.
bool IsArea(const Object &o)
{
    return o.hasTag(kAreaKindTag);
}

} // namespace

// Only top-level objects are searched. The first layer whose tag named kLayerAreas has the value
// "Layer" wins.
Handle AreasLayer(const Picture &picture)
{
    for (Handle h : picture.topLevel()) {
        const Object *o = picture.find(h);
        if (o && o->isLayer() && o->tag(kLayerAreas) == QLatin1String("Layer"))
            return h;
    }
    return kNoHandle;
}

// Empty when the map has no Areas layer. Only direct members of that layer are examined, in
// membersOf order.
QVector<Handle> AreasOfKind(const Picture &picture, const QString &kind)
{
    QVector<Handle> areas;
    const Handle layer = AreasLayer(picture);
    if (layer == kNoHandle)
        return areas;
    for (Handle h : picture.membersOf(layer)) {
        const Object *o = picture.find(h);
        if (o && IsArea(*o) && o->tag(kAreaKindTag) == kind)
            areas << h;
    }
    return areas;
}

// Unlike AreasOfKind, this skips the IsArea check and stops at the first member whose kind tag
// matches.
bool HasAreasOfKind(const Picture &picture, const QString &kind)
{
    const Handle layer = AreasLayer(picture);
    if (layer == kNoHandle)
        return false;
    for (Handle h : picture.membersOf(layer)) {
        const Object *o = picture.find(h);
        if (o && o->tag(kAreaKindTag) == kind)
            return true;
    }
    return false;
}

// areaAt may return any object. It counts only when it is an area whose direct parent is the Areas
// layer, so objects in other layers, or nested deeper, give kNoHandle.
Handle FillableAreaAt(const Picture &picture, QPointF p)
{
    const Handle h = picture.areaAt(p);
    const Object *o = h == kNoHandle ? nullptr : picture.find(h);
    if (!o || !IsArea(*o) || o->parent != AreasLayer(picture))
        return kNoHandle;
    return h;
}

// Makes one pass over the layer, looking only at areas of the asked kind. A country whose code
// matches (ignoring case) is returned at once. Otherwise the first area whose folded name matches
// is remembered, and for subdivisions only within countryCode when one is given. Example: name
// "Texas", code "US", isCountry false matches an area tagged Country "us" and AreaName "Texas".
Handle FindArea(const Picture &picture, const QString &name, const QString &countryCode, bool isCountry)
{
    const Handle layer = AreasLayer(picture);
    if (layer == kNoHandle)
        return kNoHandle;
    const QString folded = FoldForSearch(name);
    Handle byName = kNoHandle;
    for (Handle h : picture.membersOf(layer)) {
        const Object *o = picture.find(h);
        if (!o || !IsArea(*o))
            continue;
        const bool country = o->tag(kAreaKindTag) == kAreaKindCountry;
        if (country != isCountry)
            continue;
        // A code match returns even after an earlier name match, so for countries the code beats
        // the name.
        if (isCountry && !countryCode.isEmpty() &&
            o->tag(kAreaCodeTag).compare(countryCode, Qt::CaseInsensitive) == 0)
            return h;
        const bool sameCountry =
            countryCode.isEmpty() || o->tag(kAreaCountryTag).compare(countryCode, Qt::CaseInsensitive) == 0;
        // Only the first name match is kept. For countries the country tag is not checked at all.
        if (byName == kNoHandle && (isCountry || sameCountry) &&
            FoldForSearch(o->tag(kAreaNameTag)) == folded)
            byName = h;
    }
    return byName;
}

// Scans across at seven heights, trying the middle first and moving outward. Each ring edge that
// crosses height y adds its x. Once sorted, the xs pair up into inside stretches by the even-odd
// rule. A later height wins only when its stretch is strictly wider, so ties favour the middle.
// Example: for a square from 0 to 10, y=5 gives xs {0,10} and the point (5,5).
QPointF InsidePoint(const Object &area)
{
    const QRectF box = area.bounds();
    QPointF best = box.center();
    // Starting at -1 lets even a zero-width first stretch replace the bounds' centre.
    double widest = -1;
    // Runs across at a few heights: the widest inside stretch, by the even-odd rule.
    for (double f : {0.5, 0.4, 0.6, 0.3, 0.7, 0.2, 0.8}) {
        const double y = box.top() + f * box.height();
        std::vector<double> xs;
        int from = 0;
        // Each entry of rings counts the points of one ring, stored one after another in points. A
        // non-positive count, or one that runs past the points, ends the walk, and the crossings
        // gathered so far are kept.
        for (qint32 n : area.rings) {
            if (n <= 0 || from + n > area.points.size())
                break;
            for (int i = 0; i < n; ++i) {
                // The modulo closes the ring back to its first point.
                const QPointF a = area.points[from + i], b = area.points[from + (i + 1) % n];
                // A horizontal edge never passes this test, so the divisor below is never zero.
                // The half-open test keeps a vertex lying on y from adding two crossings for one
                // pass of the ring.
                if ((a.y() <= y) != (b.y() <= y))
                    xs.push_back(a.x() + (y - a.y()) * (b.x() - a.x()) / (b.y() - a.y()));
            }
            from += n;
        }
        std::sort(xs.begin(), xs.end());
        // Sorted crossings are paired as (0,1), (2,3) and so on. An odd one left over is ignored.
        for (size_t i = 0; i + 1 < xs.size(); i += 2)
            if (xs[i + 1] - xs[i] > widest) {
                widest = xs[i + 1] - xs[i];
                best = QPointF((xs[i] + xs[i + 1]) / 2, y);
            }
    }
    return best;
}

// Each named subdivision becomes a State place at its inside point. Areas without a name are
// dropped.
std::vector<GazetteerPlace> SubdivisionPlaces(const Picture &picture)
{
    std::vector<GazetteerPlace> places;
    for (Handle h : AreasOfKind(picture, kAreaKindSubdivision)) {
        const Object &o = picture.at(h);
        GazetteerPlace p;
        p.kind = GazetteerPlace::Kind::State;
        p.name = o.tag(kAreaNameTag);
        p.country = o.tag(kAreaCountryTag);
        p.position = InsidePoint(o);
        if (!p.name.isEmpty())
            places.push_back(std::move(p));
    }
    return places;
}

bool IsFilled(const Object &area)
{
    return !area.transparent;
}

// A transparent area never has the fill, even when its stored colour matches, because clearing
// keeps the colour.
bool HasFill(const Object &area, const FillChoice &fill)
{
    return !area.transparent && area.fillColor == fill.color && area.fillPattern == fill.pattern;
}

// A null fill clears the area. The change is applied at once, and then undo (restore before) and
// redo (apply after) closures are recorded. They capture the handle and a raw pointer to md, not
// the Object, and look the object up again when run.
bool SetAreaFill(canvas::Canvas &md, Handle area, const FillChoice *fill)
{
    const Object *o = md.picture().find(area);
    if (!o)
        return false;
    const FillState before = StateOf(*o);
    // A cleared area keeps its last colour: only whether it is painted changes.
    const FillState after =
        fill ? FillState{false, fill->color, fill->pattern} : FillState{true, before.color, before.pattern};
    // Skipping no-op changes keeps empty entries out of the step and lets callers collect only the
    // areas that really changed.
    if (after == before)
        return false;
    Apply(md.pictureForEdit(), area, after);
    canvas::Canvas *c = &md;
    md.RecordStep([c, area, before] { Apply(c->pictureForEdit(), area, before); },
                  [c, area, after] { Apply(c->pictureForEdit(), area, after); });
    return true;
}

// When every target already has exactly this fill, the click clears them all. When any target
// lacks it, the click fills them all. Example: a Shift+click on a subdivision of "US" with
// wholeCountry targets every area of that kind tagged Country "US". The step is named after the
// clicked area.
FillOutcome FillClick(canvas::Canvas &md, QPointF p, const FillChoice &fill, bool wholeCountry,
                      QVector<Handle> *changed)
{
    const Picture &picture = md.picture();
    const Handle hit = FillableAreaAt(picture, p);
    if (hit == kNoHandle)
        return FillOutcome::Nothing;
    const Object &area = picture.at(hit);
    QVector<Handle> targets{hit};
    const QString kind = area.tag(kAreaKindTag);
    // wholeCountry has no effect on a country. Otherwise the clicked area's own kind is used, so a
    // county takes all counties of its country.
    if (wholeCountry && kind != kAreaKindCountry) {
        const QString country = area.tag(kAreaCountryTag);
        targets.clear();
        for (Handle h : AreasOfKind(picture, kind))
            if (picture.at(h).tag(kAreaCountryTag) == country)
                targets << h;
    }
    // targets is never empty: the clicked area is an area of its own kind in its own country, so
    // it is always among them.
    bool allHaveIt = true;
    for (Handle h : targets)
        allHaveIt = allHaveIt && HasFill(picture.at(h), fill);
    const bool clear = allHaveIt;
    const QString name =
        clear ? QStringLiteral("Clear Fill") : QStringLiteral("Fill %1").arg(area.tag(kAreaNameTag));
    {
        const canvas::Canvas::EditScope step(md, name);
        for (Handle h : targets)
            if (SetAreaFill(md, h, clear ? nullptr : &fill) && changed)
                *changed << h;
    }
    md.pictureChanged();
    return clear ? FillOutcome::Cleared : FillOutcome::Filled;
}

// Never clears. pictureChanged is called only when the area actually changed.
bool FillArea(canvas::Canvas &md, Handle area, const FillChoice &fill, const QString &stepName)
{
    bool done = false;
    {
        const canvas::Canvas::EditScope step(md, stepName);
        done = SetAreaFill(md, area, &fill);
    }
    if (done)
        md.pictureChanged();
    return done;
}

// Maps each area's code to its index, and a duplicated code keeps the last index. Codes in
// "Touches" that are not among `areas` are dropped. Each list follows only the area's own tag, so
// the adjacency is symmetric only if the tags are. Example: with areas [FR, ES] and FR touching
// "ES BE", FR's list is [1].
std::vector<std::vector<int>> AreaNeighbours(const Picture &picture, const QVector<Handle> &areas)
{
    QHash<QString, int> index;
    for (int i = 0; i < areas.size(); ++i)
        index.insert(picture.at(areas[i]).tag(kAreaCodeTag), i);
    std::vector<std::vector<int>> neighbours(size_t(areas.size()));
    for (int i = 0; i < areas.size(); ++i) {
        const QString touches = picture.at(areas[i]).tag(kAreaTouchesTag);
        for (QStringView code : QStringView(touches).split(u' ', Qt::SkipEmptyParts)) {
            const auto it = index.constFind(code.toString());
            if (it != index.constEnd())
                neighbours[size_t(i)].push_back(*it);
        }
    }
    return neighbours;
}

int FilledAreasOfKind(const canvas::Picture &picture, const QString &kind)
{
    int filled = 0;
    for (Handle h : AreasOfKind(picture, kind))
        if (IsFilled(picture.at(h)))
            ++filled;
    return filled;
}

// Returns a zero result when there are no areas of `kind`. Otherwise every area gets a colour: a
// kept fill's own, or the colouring's.
ColourAllResult ColourAll(canvas::Canvas &md, const QString &kind, bool keepFills)
{
    ColourAllResult result;
    const QVector<Handle> areas = AreasOfKind(md.picture(), kind);
    if (areas.isEmpty())
        return result;
    const std::vector<canvas::ColorRef> &colours = ColourAllColours();
    const std::vector<std::vector<int>> neighbours = AreaNeighbours(md.picture(), areas);
    const MapColouring m = ColourMap(neighbours, int(colours.size()));
    // Each area's colour: a kept fill's own, else the colouring's.
    const size_t n = size_t(areas.size());
    std::vector<bool> kept(n, false);
    std::vector<canvas::ColorRef> colour(n);
    for (size_t i = 0; i < n; ++i) {
        const canvas::Object &o = md.picture().at(areas[qsizetype(i)]);
        kept[i] = keepFills && IsFilled(o);
        // m.colour[i] indexes the five "Colour All" colours.
        colour[i] = kept[i] ? o.fillColor : colours[size_t(m.colour[i])];
    }
    if (keepFills) {
        // The colouring knew nothing of the kept fills: an area that now
        // matches a neighbour takes a colour none of its neighbours has.
        for (size_t i = 0; i < n; ++i) {
            if (kept[i])
                continue;
            // Reads colour as updated so far, so repairs made earlier in this pass count as
            // neighbours' colours.
            const auto clashes = [&](canvas::ColorRef c) {
                for (int j : neighbours[i])
                    if (colour[size_t(j)] == c)
                        return true;
                return false;
            };
            if (!clashes(colour[i]))
                continue;
            // Tries the five colours in order and takes the first that no neighbour has. If none
            // is free, the clashing colour stays and is counted below.
            for (canvas::ColorRef c : colours)
                if (!clashes(c)) {
                    colour[i] = c;
                    break;
                }
        }
        // Counts each pair once, from the lower index. A pair of two kept fills is not counted,
        // because ColourAll did not choose those colours.
        result.clashes = 0;
        for (size_t i = 0; i < n; ++i)
            for (int j : neighbours[i])
                if (size_t(j) > i && colour[size_t(j)] == colour[i] && !(kept[i] && kept[size_t(j)]))
                    ++result.clashes;
    } else {
        result.clashes = m.clashes;
    }
    {
        // Named as the button the teacher pressed.
        const canvas::Canvas::EditScope step(md,
                                             kind == kAreaKindCountry ? QStringLiteral("Colour All Countries")
                                             : kind == kAreaKindCounty ? QStringLiteral("Colour All Counties")
                                                                       : QStringLiteral("Colour All States"));
        // Kept areas are left untouched. Every other area is counted, even when it already had its
        // new colour and SetAreaFill changed nothing.
        for (size_t i = 0; i < n; ++i) {
            if (kept[i])
                continue;
            // The name is left empty because SetAreaFill uses only the colour and pattern.
            const FillChoice fill{QString(), colour[i], fillpattern::kSolid};
            SetAreaFill(md, areas[qsizetype(i)], &fill);
            ++result.areas;
        }
    }
    md.pictureChanged();
    return result;
}

} // namespace kartavel
