// Rasters of the map's areas and line layers kept between repaints.
#include "canvas/layer_cache.h"

#include "canvas/renderer.h"
#include "canvas/spatial_index.h"

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kartavel::canvas {

namespace {

// Fewer lines than this draw faster than a raster is made.
constexpr int kMinRunObjects = 64;
// A few views of one picture (the window, a preview) each keep theirs.
constexpr size_t kMaxEntries = 4;
// Pixels one raster may hold (16 MB): the view and half of it around.
constexpr qint64 kMaxPixels = qint64(4) << 20;
// How far past its bounds an object's pixels may reach (pens, square caps,
// smoothing), beyond its own pen's width.
constexpr int kReachPixels = 3;
// Pixels drawn around what a raster shows: Qt cuts lines at the edge of the
// device, which moves the shading of their last pixels there and where
// their dashes start; out here it shows nowhere.
constexpr int kGuard = 8;

struct Run {
    int begin = 0, end = 0;
    QRectF extent; // picture units: every object of the run as it was indexed
};

struct Entry {
    RunRasterKey key;
    QRect device; // where the image sat on the device when it was made (its guard included)
    QPoint shift; // the whole pixels of the view's translation then
    QRectF area;  // the picture units it shows: what the run was drawn for
    size_t seen;  // changes to the index already mended into it
    QImage image;
    // Where the image sits on the device under a translation of `now`.
    QRect placed(QPoint now) const { return device.translated(now - shift); }
    // The part of it that may be shown.
    QRect shown(QPoint now) const { return placed(now).adjusted(kGuard, kGuard, -kGuard, -kGuard); }
};

struct Cache {
    int indexSize = -1; // the runs below are of an index of this size
    std::vector<Run> runs;
    std::vector<int> runOf;     // per position: its run, or -1
    std::vector<Entry> entries; // most recently used last
};

QRectF Unite(const QRectF &a, const QRectF &b)
{
    if (a.isNull() && a.topLeft().isNull())
        return b;
    // By hand: united() leaves out flat rectangles, which lines may have.
    return QRectF(QPointF(std::min(a.left(), b.left()), std::min(a.top(), b.top())),
                  QPointF(std::max(a.right(), b.right()), std::max(a.bottom(), b.bottom())));
}

// Whole device pixels covering `r`, held to what a view can hold: a damaged
// file's coordinates could run past what an int takes.
constexpr double kFar = 1e8;

QRect DeviceRect(const QRectF &r)
{
    const auto held = [](double v) { return std::isnan(v) ? 0.0 : std::clamp(v, -kFar, kFar); };
    const int left = int(std::floor(held(r.left()))), top = int(std::floor(held(r.top())));
    const int right = int(std::ceil(held(r.right()))), bottom = int(std::ceil(held(r.bottom())));
    // At least a pixel: a point or a flat line still covers one.
    return QRect(QPoint(left, top), QPoint(std::max(left, right - 1), std::max(top, bottom - 1)));
}

bool Breaks(quint8 type)
{
    return type == quint8(ObjType::Text) || type == quint8(ObjType::Picture);
}

void FindRuns(const SpatialIndex &index, Cache &cache)
{
    const int n = index.size();
    if (cache.indexSize == n)
        return;
    cache.indexSize = n;
    cache.runs.clear();
    cache.runOf.assign(size_t(n), -1);
    Run run;
    int objects = 0;
    bool areas = false, open = false;
    const auto close = [&](int end) {
        if (open && (areas || objects >= kMinRunObjects)) {
            run.end = end;
            for (int p = run.begin; p < end; ++p)
                cache.runOf[size_t(p)] = int(cache.runs.size());
            cache.runs.push_back(run);
        }
        open = areas = false;
        objects = 0;
    };
    for (int pos = 0; pos < n; ++pos) {
        const quint8 type = index.lookAt(pos).type;
        if (type == quint8(ObjType::Layer))
            continue;
        if (Breaks(type)) {
            close(pos);
            continue;
        }
        if (!open) {
            run = Run{pos, pos, index.boundsAt(pos)};
            open = true;
        } else {
            run.extent = Unite(run.extent, index.boundsAt(pos));
        }
        ++objects;
        areas = areas || (type == quint8(ObjType::Area) && index.lookAt(pos).filled);
    }
    close(n);
}

Cache &CacheOf(SpatialIndex::Rasters &slot)
{
    if (!slot.data)
        slot.data = std::make_shared<Cache>();
    return *static_cast<Cache *>(slot.data.get());
}

// The pixels of `e` that the changes since it was made may have touched
// (image coordinates), under the view's translation `shift`.
QRegion Touched(const Entry &e, const std::vector<SpatialIndex::Change> &changes, const QTransform &t,
                QPoint shift)
{
    QRegion region;
    const QPoint origin = e.placed(shift).topLeft();
    for (size_t i = e.seen; i < changes.size(); ++i) {
        const SpatialIndex::Change &c = changes[i];
        if (c.position < e.key.begin || c.position >= e.key.end)
            continue;
        const int reach =
            int(std::ceil(std::min(PenWidthInPixels(c.widthMm, e.key.dpi), 1e4))) + kReachPixels;
        const QRect r = DeviceRect(t.mapRect(c.area)).adjusted(-reach, -reach, reach, reach);
        region += r.translated(-origin) & e.image.rect();
    }
    return region;
}

// Draws the run anew inside `region` of the image (image coordinates),
// everything else left as it is.
void Repaint(Entry &e, const QRegion &region, const QTransform &toImage, const RunPainter &paint)
{
    if (region.isEmpty())
        return;
    QPainter p(&e.image);
    p.setClipRegion(region);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect &r : region)
        p.fillRect(r, Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setRenderHint(QPainter::Antialiasing, e.key.antialias);
    p.setTransform(toImage);
    paint(p, e.area, toImage.inverted().mapRect(QRectF(region.boundingRect())));
}

} // namespace

std::pair<int, int> CachedRunAt(const SpatialIndex &index, int position)
{
    auto &slot = index.rasters();
    const std::lock_guard<std::mutex> guard(slot.mutex);
    Cache &cache = CacheOf(slot);
    FindRuns(index, cache);
    if (position < 0 || position >= int(cache.runOf.size()) || cache.runOf[size_t(position)] < 0)
        return {position, position};
    const Run &r = cache.runs[size_t(cache.runOf[size_t(position)])];
    return {r.begin, r.end};
}

bool DrawRunFromRaster(QPainter &painter, const SpatialIndex &index, const RunRasterKey &key,
                       const QRectF &clip, const RunPainter &paint)
{
    const QTransform t = painter.combinedTransform();
    if (t.type() > QTransform::TxScale || painter.device()->devicePixelRatio() != 1 ||
        !(std::abs(t.dx()) < 1e9 && std::abs(t.dy()) < 1e9))
        return false;
    auto &slot = index.rasters();
    const std::lock_guard<std::mutex> guard(slot.mutex);
    Cache &cache = CacheOf(slot);
    FindRuns(index, cache);
    if (key.begin < 0 || key.begin >= int(cache.runOf.size()) || cache.runOf[size_t(key.begin)] < 0)
        return false;
    const std::vector<SpatialIndex::Change> &changes = slot.changes;
    // Where the run's pixels can be: its objects as indexed, and as changed since.
    QRectF extent = cache.runs[size_t(cache.runOf[size_t(key.begin)])].extent;
    for (const SpatialIndex::Change &c : changes)
        if (c.position >= key.begin && c.position < key.end)
            extent = Unite(extent, c.area);
    const int reach = 16; // as the renderer looks past the view for pens and text
    const QRect visible = DeviceRect(t.mapRect(clip));
    const QRect inked = DeviceRect(t.mapRect(extent)).adjusted(-reach, -reach, reach, reach);
    const QRect wanted = visible & inked;
    if (wanted.isEmpty())
        return true; // nothing of the run in view
    const QPoint shift(int(std::floor(t.dx())), int(std::floor(t.dy())));
    const auto toImage = [&](const Entry &e) {
        const QPoint at = e.placed(shift).topLeft();
        return t * QTransform::fromTranslate(-at.x(), -at.y());
    };

    auto hit = std::find_if(cache.entries.begin(), cache.entries.end(),
                            [&](const Entry &e) { return e.key == key && e.shown(shift).contains(wanted); });
    if (hit != cache.entries.end()) {
        Repaint(*hit, Touched(*hit, changes, t, shift), toImage(*hit), paint);
        hit->seen = changes.size();
        std::rotate(hit, hit + 1, cache.entries.end());
    } else {
        // The same view before a pan: what it holds still shows in the new
        // raster, which is drawn only where the pan uncovered the map.
        auto before = std::find_if(cache.entries.begin(), cache.entries.end(),
                                   [&](const Entry &e) { return e.key == key; });
        // A first view at this zoom is drawn as it is (zooming draws each
        // step once); a pan keeps what was drawn and goes half a view further
        // on the side it moved to, so that panning on finds it ready.
        QRect area = wanted;
        if (before != cache.entries.end()) {
            const QRect old = before->shown(shift);
            const int mx = visible.width() / 2, my = visible.height() / 2;
            const QRect ahead = visible.adjusted(
                visible.left() < old.left() ? -mx : 0, visible.top() < old.top() ? -my : 0,
                visible.right() > old.right() ? mx : 0, visible.bottom() > old.bottom() ? my : 0);
            area = (ahead | old) & inked;
            if (qint64(area.width()) * area.height() > kMaxPixels)
                area = ahead & inked;
        }
        if (qint64(area.width()) * area.height() > kMaxPixels)
            area = wanted;
        if (qint64(area.width()) * area.height() > kMaxPixels)
            return false;
        area.adjust(-kGuard, -kGuard, kGuard, kGuard);
        Entry e{key,
                area,
                shift,
                t.inverted().mapRect(QRectF(area)),
                changes.size(),
                QImage(area.size(), QImage::Format_ARGB32_Premultiplied)};
        e.image.fill(Qt::transparent);
        QRegion missing(e.image.rect());
        if (before != cache.entries.end()) {
            Repaint(*before, Touched(*before, changes, t, shift), toImage(*before), paint);
            before->seen = changes.size();
            const QRect old = before->shown(shift).translated(-area.topLeft()) & e.image.rect();
            if (!old.isEmpty()) {
                QPainter p(&e.image);
                p.setCompositionMode(QPainter::CompositionMode_Source);
                p.drawImage(old.topLeft(), before->image,
                            old.translated(area.topLeft() - before->placed(shift).topLeft()));
                missing -= old;
            }
            cache.entries.erase(before);
        }
        Repaint(e, missing, toImage(e), paint);
        if (cache.entries.size() >= kMaxEntries)
            cache.entries.erase(cache.entries.begin());
        cache.entries.push_back(std::move(e));
        hit = cache.entries.end() - 1;
    }
    painter.save();
    painter.resetTransform();
    painter.drawImage(wanted, hit->image, wanted.translated(-hit->placed(shift).topLeft()));
    painter.restore();
    return true;
}

} // namespace kartavel::canvas
