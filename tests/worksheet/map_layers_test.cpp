/*
 * Tests the map-layer helpers: which feature layers a sample map lists and which start checked,
 * how colour and width entries convert both ways, and the fixed line style keys.
 */
#include <gtest/gtest.h>

#include "../shell/map_fixture.h"
#include "worksheet/map_layers.h"

using namespace kartavel;

TEST(MapLayers, FeaturesListedAndChecked)
{
    struct Case {
        bool international, national, aboutSubdivisions;
        QStringList listed;
        QVector<bool> checks;
    };
    const QString C = kLayerCoastlines, R = kLayerRivers, I = kLayerInternational, N = kLayerNational,
                  L = kLayerLatLong;
    const Case cases[] = {
        {true, true, false, {C, R, I, N, L}, {true, true, true, false, false}},
        {true, false, false, {C, R, I, L}, {true, true, true, false}},
        {false, true, false, {C, R, N, L}, {true, true, false, false}},
        {false, false, false, {C, R, L}, {true, true, false}},
        // A map about states shows their lines; the rest of the rule stays.
        {true, true, true, {C, R, I, N, L}, {true, true, true, true, false}},
        {false, true, true, {C, R, N, L}, {true, true, true, false}},
        {true, false, true, {C, R, I, L}, {true, true, true, false}},
    };
    for (const Case &c : cases) {
        QStringList features{C, R};
        if (c.international)
            features << I;
        if (c.national)
            features << N;
        features << L;
        canvas::Picture map = test::SampleMap(features);
        // The subdivision subject is a tag on the Background layer; without it IsSubdivisionMap is
        // false.
        if (c.aboutSubdivisions)
            map.findForEdit(map.findLayer(kLayerBackground))->setTag(kMapSubjectTag, kSubjectSubdivisions);
        EXPECT_EQ(IsSubdivisionMap(map), c.aboutSubdivisions);
        EXPECT_EQ(FoundFeatures(map), c.listed);
        // FeatureChecks is given the listed names, so its checks line up one to one with
        // FoundFeatures.
        EXPECT_EQ(FeatureChecks(FoundFeatures(map), IsSubdivisionMap(map)), c.checks);
    }
}

TEST(MapLayers, ColourEntries)
{
    // Entries 0 and 9 lie outside 1–8 and are expected to give 0, the same value as entry 1.
    const std::pair<int, canvas::ColorRef> entries[] = {
        {1, 0},        {2, 16711680}, {3, 16776960}, {4, 65280}, {5, 8421504},
        {6, 16711935}, {7, 255},      {8, 65535},    {0, 0},     {9, 0}};
    for (const auto &[entry, value] : entries)
        EXPECT_EQ(ColorOfEntry(entry), value) << entry;
    // The reverse lookup gives 1 for 0 and for 33554432, and 0 for a colour not in the table.
    EXPECT_EQ(EntryOfColor(255), 7);
    EXPECT_EQ(EntryOfColor(0), 1);
    EXPECT_EQ(EntryOfColor(33554432), 1);
    EXPECT_EQ(EntryOfColor(0x123456), 0);
}

TEST(MapLayers, WidthEntries)
{
    // Widths off the table (0.5, 2.0) give entry 0, and 0.225 is expected to fall on entry 4 like
    // 0.2.
    const std::pair<double, int> widths[] = {{0, 1},     {0.075, 2},  {0.375, 6}, {0.2, 4},
                                             {0.225, 4}, {1.425, 20}, {0.5, 0},   {2.0, 0}};
    for (const auto &[width, entry] : widths)
        EXPECT_EQ(EntryOfWidth(width), entry) << width;
    EXPECT_DOUBLE_EQ(WidthOfEntry(1), 0);
    EXPECT_NEAR(WidthOfEntry(6), 0.375, 1e-12);
    EXPECT_EQ(LineStyleKeys(), (QStringList{"Solid", "Dash", "Dot", "DashDot", "DashDotDot"}));
}
