#pragma once
// Where the objects of a picture lie, so that drawing and hit testing only
// look at the objects near the area in question. Built once per state of the
// picture (Picture::index) and immutable afterwards.
#include "canvas/picture.h"

#include <QImage>
#include <QRectF>

#include <memory>
#include <mutex>

#include <vector>

namespace kartavel::canvas {

class SpatialIndex {
public:
    explicit SpatialIndex(const Picture &picture);

    // Every object in drawing order (layers before their members) as
    // positions into Picture::objects().
    int size() const { return int(mSlots.size()); }
    int slotAt(int position) const { return mSlots[size_t(position)]; }
    // How the object at `position` looks, packed for drawing many objects
    // without touching the objects themselves.
    struct Look {
        ColorRef color;
        float width;
        quint8 lineStyle;
        quint8 type;
        bool visible;
        bool filled;
    };
    const Look &lookAt(int position) const { return mLooks[size_t(position)]; }
    // Whether the object and every layer above it are visible.
    bool shownAt(int position) const { return mShown[size_t(position)]; }
    // Position of the layer that holds the object at `position`, or -1.
    int parentAt(int position) const { return mParents[size_t(position)]; }
    const QRectF &boundsAt(int position) const { return mBounds[size_t(position)]; }
    // The positions an object and everything below it occupy: [first, second).
    std::pair<int, int> rangeOf(Handle handle) const;
    // Union of the bounds of all objects.
    const QRectF &extent() const { return mExtent; }

    // Positions in [begin, end) of the objects (not layers) whose bounds
    // touch `rect`, in drawing order.
    void query(const QRectF &rect, int begin, int end, std::vector<int> &out) const;

    // Small edits without a rebuild (Picture calls these on an index only it
    // holds). The object's new bounds and look are taken over and it is
    // tested on every query from then on; false when the edit needs a
    // rebuild (a layer, too many patched objects, an object not at the end).
    bool patchObject(const Picture &picture, Handle handle);
    // `handle` was just added as the last object in drawing order.
    bool patchAppended(const Picture &picture, Handle handle);

    // Embedded pictures decoded on first drawing, kept as long as this state
    // of the picture lasts (the renderer fills it).
    struct Decoded {
        QImage raster;
        std::shared_ptr<const void> metafile;
        bool failed = false;
    };
    QHash<Handle, Decoded> &decodedImages() const { return mDecoded; }
    // What the decoded pictures of one picture file may hold together: a
    // small file can unpack to gigabytes, so beyond this pictures are not
    // decoded but drawn as placeholders.
    static constexpr qint64 kMaxDecodedBytes = qint64(256) << 20;
    qint64 &decodedBytes() const { return mDecodedBytes; }

    // Rasters the renderer keeps for the next repaint of this state of the
    // picture (canvas/layer_cache.h), and the objects patched since they
    // were made, for the rasters to be mended where those lie.
    struct Change {
        int position;
        QRectF area;    // picture units: the object's bounds before and after
        double widthMm; // its pen's width, the wider of before and after
    };
    struct Rasters {
        std::mutex mutex;
        std::shared_ptr<void> data;
        std::vector<Change> changes;
    };
    Rasters &rasters() const { return mRasters; }

private:
    std::vector<int> mSlots;
    std::vector<int> mParents;
    std::vector<QRectF> mBounds;
    std::vector<char> mIsLayer;
    std::vector<Look> mLooks;
    std::vector<char> mShown;
    std::vector<int> mEnds; // end of each position's range
    QHash<Handle, int> mPositions;
    mutable QHash<Handle, Decoded> mDecoded;
    mutable qint64 mDecodedBytes = 0;
    mutable Rasters mRasters;
    void noteChange(int position, const QRectF &before, bool shownBefore, double widthBefore);
    QRectF mExtent;

    // Uniform grid over mExtent; cell lists in one array (CSR).
    int mCols = 0, mRows = 0;
    double mCellW = 1, mCellH = 1;
    std::vector<int> mCellStart; // size cells + 1
    std::vector<int> mCellItems;
    std::vector<int> mLarge; // objects spanning many cells, always tested
    std::vector<int> mLoose; // patched since the build, always tested
    std::vector<char> mIsLoose;
    QRectF mGrid; // the area the grid covers (the extent at build time)

    void setLook(size_t position, const Object &o);
    bool makeLoose(int position);
};

} // namespace kartavel::canvas
