// The picture model: layers and members, tags, deleting and moving, and the
// levels of detail that keep zoomed-out drawing cheap.
#include <gtest/gtest.h>

#include "canvas/picture.h"
#include "canvas/spatial_index.h"
#include "canvas_fixtures.h"
#include "util/error.h"

#include <cmath>

using namespace kartavel;
using namespace kartavel::canvas;

TEST(PictureModel, LayersHoldTheirMembersInOrder)
{
    Picture p;
    const Handle a = p.addLayer(QStringLiteral("Rivers"));
    const Handle b = p.addLayer(QStringLiteral("Frame"));
    const Handle l1 = p.addPolyline(a, {QPointF(0, 0), QPointF(1, 1)});
    const Handle r = p.addRectangle(b, QRectF(0, 0, 10, 10));
    const Handle l2 = p.addPolyline(a, {QPointF(2, 2), QPointF(3, 3)});
    EXPECT_GE(a, kFirstHandle);
    EXPECT_EQ(p.topLevel(), (QVector<Handle>{a, b}));
    EXPECT_EQ(p.membersOf(a), (QVector<Handle>{l1, l2}));
    EXPECT_EQ(p.at(l2).parent, a);
    EXPECT_EQ(p.allInOrder(), (QVector<Handle>{a, l1, l2, b, r}));
    EXPECT_EQ(p.findLayer(QStringLiteral("frame")), b); // tag names ignore case
    EXPECT_EQ(p.findLayer(QStringLiteral("Coastlines")), kNoHandle);
    EXPECT_EQ(p.at(a).tag(QStringLiteral("Rivers")), QStringLiteral("Layer"));

    // Adding into something that is not a layer is refused.
    EXPECT_THROW(p.addLine(l1, QPointF(), QPointF(1, 1)), KartavelError);
    EXPECT_THROW(p.at(12345), KartavelError);
}

TEST(PictureModel, RemovingALayerRemovesItsMembersAndHandlesAreNotReused)
{
    Picture p = test::SmallMap(2);
    const int before = p.objectCount();
    const Handle rivers = p.findLayer(QStringLiteral("Rivers"));
    const QVector<Handle> members = p.membersOf(rivers);
    const Handle last = p.lastHandle();
    p.remove(rivers);
    EXPECT_EQ(p.objectCount(), before - 1 - int(members.size()));
    EXPECT_FALSE(p.contains(rivers));
    for (Handle m : members)
        EXPECT_FALSE(p.contains(m));
    EXPECT_FALSE(p.topLevel().contains(rivers));
    EXPECT_GT(p.addLayer(QStringLiteral("Rivers")), last);
    // The index follows the change.
    EXPECT_EQ(p.index()->size(), p.objectCount());
}

TEST(PictureModel, MovingALayerMovesEverythingInIt)
{
    Picture p;
    const Handle layer = p.addLayer(QStringLiteral("L"));
    const Handle line = p.addPolyline(layer, {QPointF(0, 0), QPointF(10, 0)});
    const Handle box = p.addRectangle(layer, QRectF(5, 5, 10, 10));
    p.move(layer, QPointF(3, -2));
    EXPECT_EQ(p.at(line).points, (QVector<QPointF>{QPointF(3, -2), QPointF(13, -2)}));
    EXPECT_EQ(p.at(box).rect, QRectF(8, 3, 10, 10));
}

TEST(PictureModel, LevelsOfDetailStayWithinTheirTolerance)
{
    // A finely digitised wave: thousands of vertices.
    QVector<QPointF> wave;
    for (int i = 0; i <= 4000; ++i)
        wave.push_back(QPointF(i * 0.5, 40 * std::sin(i * 0.01) + 3 * std::sin(i * 0.3)));
    Picture p;
    const Handle h = p.addPolyline(kNoHandle, wave);
    const LevelsOfDetail &levels = p.at(h).levels;
    ASSERT_GE(levels.size(), 2);
    int previous = int(wave.size());
    for (int l = 0; l < levels.size(); ++l) {
        EXPECT_LT(levels.count(l), previous) << "level " << l;
        previous = levels.count(l);
        // Ends are kept; every original vertex lies near the simplified line
        // (errors of coarser levels add up, bounded by the sum of tolerances).
        EXPECT_EQ(levels.points(l)[0], wave.first());
        EXPECT_EQ(levels.points(l)[levels.count(l) - 1], wave.last());
        double bound = 0;
        for (int k = 0; k <= l; ++k)
            bound += levels.tolerance(k);
        const QPointF *s = levels.points(l);
        for (int i = 0; i < wave.size(); i += 7) {
            double best = 1e9;
            for (int k = 1; k < levels.count(l); ++k) {
                const QPointF a = s[k - 1], b = s[k], v = wave[i];
                const QPointF d = b - a;
                const double len2 = QPointF::dotProduct(d, d);
                const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(v - a, d) / len2, 0.0, 1.0) : 0.0;
                const QPointF e = v - (a + t * d);
                best = std::min(best, std::hypot(e.x(), e.y()));
            }
            ASSERT_LE(best, bound + 1e-9) << "level " << l << " vertex " << i;
        }
    }
    // A short line carries no levels; changing the vertices recomputes them.
    p.setPoints(h, {QPointF(0, 0), QPointF(1, 1)});
    EXPECT_TRUE(p.at(h).levels.isEmpty());
}

TEST(PictureModel, SpatialIndexFindsWhatTouchesAnArea)
{
    Picture p;
    const Handle layer = p.addLayer(QStringLiteral("L"));
    QVector<Handle> handles;
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 20; ++y)
            handles.push_back(p.addRectangle(layer, QRectF(x * 100, y * 100, 50, 50)));
    const auto index = p.index();
    std::vector<int> hits;
    const auto [begin, end] = index->rangeOf(layer);
    index->query(QRectF(120, 120, 100, 100), begin, end, hits);
    QVector<Handle> found;
    for (int pos : hits)
        found.push_back(p.objects()[size_t(index->slotAt(pos))].handle);
    // Rectangles at (100,100), (200,100), (100,200), (200,200).
    EXPECT_EQ(found, (QVector<Handle>{handles[21], handles[22], handles[41], handles[42]}));
    index->query(QRectF(-500, -500, 10, 10), begin, end, hits);
    EXPECT_TRUE(hits.empty());
    index->query(QRectF(-1e6, -1e6, 2e6, 2e6), begin, end, hits);
    EXPECT_EQ(hits.size(), 400u);
}

TEST(PictureModel, SpatialIndexCopesWithAnExtentOfNoHeight)
{
    // Every object lies on one horizontal line, so a grid cell is a
    // billionth of a unit high, and an area a few units off the line maps to
    // a cell number no int can hold (the sanitizer build traps on converting it).
    Picture p;
    const Handle layer = p.addLayer(QStringLiteral("L"));
    QVector<Handle> lines;
    for (int i = 0; i < 100; ++i)
        lines.push_back(p.addLine(layer, QPointF(i, 0), QPointF(i + 0.5, 0)));
    const auto index = p.index();
    const auto [begin, end] = index->rangeOf(layer);
    std::vector<int> hits;
    index->query(QRectF(10, 5, 1, 1), begin, end, hits);
    EXPECT_TRUE(hits.empty());
    index->query(QRectF(10.1, -5, 0.2, 10), begin, end, hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(p.objects()[size_t(index->slotAt(hits[0]))].handle, lines[10]);
}
