#include "canvas/spatial_index.h"

#include <algorithm>
#include <cmath>

namespace kartavel::canvas {

namespace {
constexpr int kMaxCellsPerObject = 64;

// The grid cell of a coordinate already divided by the cell size. An object
// far outside the grid's extent gives a value beyond any int, so the value is
// clamped while it is still a double (converting it first is undefined).
int Cell(double v, int cells)
{
    if (!(v > 0)) // also NaN
        return 0;
    if (v >= double(cells - 1))
        return cells - 1;
    return int(v);
}
} // namespace

SpatialIndex::SpatialIndex(const Picture &picture)
{
    const QVector<Handle> order = picture.allInOrder();
    const auto &objects = picture.objects();
    const size_t n = size_t(order.size());
    mSlots.resize(n);
    mParents.assign(n, -1);
    mBounds.resize(n);
    mEnds.resize(n);
    mPositions.reserve(order.size());
    mIsLayer.assign(n, 0);
    mLooks.resize(n);
    mShown.assign(n, 0);
    for (size_t i = 0; i < n; ++i)
        mPositions.insert(order[qsizetype(i)], int(i));
    bool haveExtent = false;
    // Slots and parents; ranges end where the next object outside the layer starts.
    for (size_t i = 0; i < n; ++i) {
        const Object *o = picture.find(order[qsizetype(i)]);
        mSlots[i] = int(o - objects.data());
        mParents[i] = o->parent == kNoHandle ? -1 : mPositions.value(o->parent, -1);
        mIsLayer[i] = o->isLayer();
        setLook(i, *o);
        // Parents come before their members, so theirs is known already.
        mShown[i] = o->visible && (mParents[i] < 0 || mShown[size_t(mParents[i])]);
        mBounds[i] = o->isLayer() ? QRectF() : o->bounds();
        if (!o->isLayer()) {
            const QRectF &b = mBounds[i];
            // Flat lines have empty rectangles, which united() would skip.
            if (!haveExtent) {
                mExtent = b;
                haveExtent = true;
            } else {
                mExtent.setLeft(std::min(mExtent.left(), b.left()));
                mExtent.setTop(std::min(mExtent.top(), b.top()));
                mExtent.setRight(std::max(mExtent.right(), b.right()));
                mExtent.setBottom(std::max(mExtent.bottom(), b.bottom()));
            }
        }
    }
    for (size_t i = 0; i < n; ++i)
        mEnds[i] = int(i) + 1;
    // A layer's range ends at the end of its last descendant: walk backwards
    // and extend each parent's end.
    for (size_t i = n; i-- > 0;) {
        const int p = mParents[i];
        if (p >= 0)
            mEnds[size_t(p)] = std::max(mEnds[size_t(p)], mEnds[i]);
    }

    mIsLoose.assign(n, 0);
    mGrid = mExtent;
    // The grid: about four objects per cell, at most 256 x 256 cells.
    const double side = std::clamp(std::sqrt(double(n) / 4.0), 1.0, 256.0);
    mCols = mRows = int(side);
    if (mExtent.width() <= 0 || mExtent.height() <= 0 || n == 0) {
        mCols = mRows = 1;
    }
    mCellW = std::max(mExtent.width() / mCols, 1e-9);
    mCellH = std::max(mExtent.height() / mRows, 1e-9);
    const size_t cells = size_t(mCols) * size_t(mRows);
    std::vector<int> counts(cells + 1, 0);
    std::vector<int> spans; // per object: first col, last col, first row, last row, or -1 for large
    spans.resize(n * 4, -1);
    for (size_t i = 0; i < n; ++i) {
        if (mIsLayer[i])
            continue;
        const QRectF &b = mBounds[i];
        const int c0 = Cell((b.left() - mExtent.left()) / mCellW, mCols);
        const int c1 = Cell((b.right() - mExtent.left()) / mCellW, mCols);
        const int r0 = Cell((b.top() - mExtent.top()) / mCellH, mRows);
        const int r1 = Cell((b.bottom() - mExtent.top()) / mCellH, mRows);
        if ((c1 - c0 + 1) * (r1 - r0 + 1) > kMaxCellsPerObject) {
            mLarge.push_back(int(i));
            continue;
        }
        spans[i * 4] = c0;
        spans[i * 4 + 1] = c1;
        spans[i * 4 + 2] = r0;
        spans[i * 4 + 3] = r1;
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                ++counts[size_t(r) * size_t(mCols) + size_t(c)];
    }
    mCellStart.assign(cells + 1, 0);
    for (size_t c = 0; c < cells; ++c)
        mCellStart[c + 1] = mCellStart[c] + counts[c];
    mCellItems.resize(size_t(mCellStart[cells]));
    std::vector<int> fill(mCellStart.begin(), mCellStart.end() - 1);
    for (size_t i = 0; i < n; ++i) {
        if (spans[i * 4] < 0)
            continue;
        for (int r = spans[i * 4 + 2]; r <= spans[i * 4 + 3]; ++r)
            for (int c = spans[i * 4]; c <= spans[i * 4 + 1]; ++c)
                mCellItems[size_t(fill[size_t(r) * size_t(mCols) + size_t(c)]++)] = int(i);
    }
}

void SpatialIndex::setLook(size_t i, const Object &o)
{
    mLooks[i] =
        Look{o.lineColor, float(o.lineWidth), quint8(o.lineStyle), quint8(o.type), o.visible, !o.transparent};
}

bool SpatialIndex::makeLoose(int position)
{
    constexpr size_t kMaxLoose = 4096; // beyond this a rebuild is cheaper than the scans
    if (mIsLoose[size_t(position)])
        return true;
    if (mLoose.size() >= kMaxLoose)
        return false;
    mIsLoose[size_t(position)] = 1;
    mLoose.push_back(position);
    return true;
}

void SpatialIndex::noteChange(int position, const QRectF &before, bool shownBefore, double widthBefore)
{
    // Beyond this many changes a raster is drawn anew rather than mended.
    constexpr size_t kMaxChanges = 1024;
    const size_t i = size_t(position);
    if (!shownBefore && !mShown[i])
        return;
    const std::lock_guard<std::mutex> guard(mRasters.mutex);
    if (!mRasters.data)
        return;
    if (mRasters.changes.size() >= kMaxChanges) {
        mRasters.data.reset();
        mRasters.changes.clear();
        return;
    }
    // By hand: united() leaves out flat rectangles, which lines may have.
    QRectF area = mBounds[i];
    if (shownBefore) {
        area = mShown[i]
                   ? QRectF(QPointF(std::min(area.left(), before.left()), std::min(area.top(), before.top())),
                            QPointF(std::max(area.right(), before.right()),
                                    std::max(area.bottom(), before.bottom())))
                   : before;
    }
    mRasters.changes.push_back({position, area, std::max(widthBefore, double(mLooks[i].width))});
}

bool SpatialIndex::patchObject(const Picture &picture, Handle handle)
{
    const int pos = mPositions.value(handle, -1);
    const Object *o = picture.find(handle);
    if (pos < 0 || !o || o->isLayer() || !makeLoose(pos))
        return false;
    const size_t i = size_t(pos);
    const QRectF before = mBounds[i];
    const bool shownBefore = mShown[i];
    const double widthBefore = mLooks[i].width;
    setLook(i, *o);
    mShown[i] = o->visible && (mParents[i] < 0 || mShown[size_t(mParents[i])]);
    mBounds[i] = o->bounds();
    mExtent = mExtent.isNull() ? mBounds[i] : mExtent.united(mBounds[i]);
    noteChange(pos, before, shownBefore, widthBefore);
    return true;
}

bool SpatialIndex::patchAppended(const Picture &picture, Handle handle)
{
    // The rasters stay: the object is in none of them (see layer_cache.h).
    const Object *o = picture.find(handle);
    if (!o || mPositions.contains(handle))
        return false;
    // Last in drawing order: last in its list, and so is every layer above it.
    for (const Object *q = o; q;) {
        const Object *parent = picture.find(q->parent);
        const QVector<Handle> &list = parent ? parent->members : picture.topLevel();
        if (list.isEmpty() || list.last() != q->handle)
            return false;
        q = parent;
    }
    const int parent = o->parent == kNoHandle ? -1 : mPositions.value(o->parent, -1);
    if (o->parent != kNoHandle && parent < 0)
        return false;
    const int pos = size();
    mSlots.push_back(int(o - picture.objects().data()));
    mParents.push_back(parent);
    mBounds.push_back(o->isLayer() ? QRectF() : o->bounds());
    mIsLayer.push_back(o->isLayer());
    mLooks.push_back({});
    setLook(size_t(pos), *o);
    mShown.push_back(o->visible && (parent < 0 || mShown[size_t(parent)]));
    mEnds.push_back(pos + 1);
    mIsLoose.push_back(0);
    for (int p = parent; p >= 0; p = mParents[size_t(p)])
        mEnds[size_t(p)] = pos + 1;
    mPositions.insert(handle, pos);
    if (!o->isLayer()) {
        if (!makeLoose(pos))
            return false;
        const QRectF &b = mBounds[size_t(pos)];
        mExtent = pos == 0 ? b : mExtent.united(b);
    }
    return true;
}

std::pair<int, int> SpatialIndex::rangeOf(Handle handle) const
{
    const int p = mPositions.value(handle, -1);
    if (p < 0)
        return {0, 0};
    return {p, mEnds[size_t(p)]};
}

void SpatialIndex::query(const QRectF &rect, int begin, int end, std::vector<int> &out) const
{
    out.clear();
    begin = std::max(begin, 0);
    end = std::min(end, size());
    if (begin >= end || mCellStart.empty())
        return;
    const auto touches = [&](int i) {
        const QRectF &b = mBounds[size_t(i)];
        return b.left() <= rect.right() && b.right() >= rect.left() && b.top() <= rect.bottom() &&
               b.bottom() >= rect.top();
    };
    if (rect.left() <= mExtent.left() && rect.right() >= mExtent.right() && rect.top() <= mExtent.top() &&
        rect.bottom() >= mExtent.bottom()) {
        // Everything is wanted: no need for the grid.
        for (int i = begin; i < end; ++i)
            if (!mIsLayer[size_t(i)] && touches(i))
                out.push_back(i);
        return;
    }
    if (rect.right() < mExtent.left() || rect.left() > mExtent.right() || rect.bottom() < mExtent.top() ||
        rect.top() > mExtent.bottom()) {
        // Only objects outside the extent could match, and there are none.
        return;
    }
    const int c0 = Cell((rect.left() - mGrid.left()) / mCellW, mCols);
    const int c1 = Cell((rect.right() - mGrid.left()) / mCellW, mCols);
    const int r0 = Cell((rect.top() - mGrid.top()) / mCellH, mRows);
    const int r1 = Cell((rect.bottom() - mGrid.top()) / mCellH, mRows);
    const bool onGrid = !(rect.right() < mGrid.left() || rect.left() > mGrid.right() ||
                          rect.bottom() < mGrid.top() || rect.top() > mGrid.bottom());
    std::vector<char> seen(size_t(end - begin), 0);
    for (int r = r0; onGrid && r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            const size_t cell = size_t(r) * size_t(mCols) + size_t(c);
            for (int k = mCellStart[cell]; k < mCellStart[cell + 1]; ++k) {
                const int i = mCellItems[size_t(k)];
                if (i >= begin && i < end)
                    seen[size_t(i - begin)] = 1;
            }
        }
    for (const std::vector<int> *always : {&mLarge, &mLoose})
        for (int i : *always)
            if (i >= begin && i < end)
                seen[size_t(i - begin)] = 1;
    for (int i = begin; i < end; ++i)
        if (seen[size_t(i - begin)] && touches(i))
            out.push_back(i);
}

} // namespace kartavel::canvas
