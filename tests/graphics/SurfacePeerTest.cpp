/*
 * Exercises the SurfacePeer interface and the entries that place its layers in a list. One fake
 * layer returns answers set by the test and another relies on the interface's defaults. An entry
 * pairs a layer pointer with flags and passes queries on to the layer; the list finds entries by
 * both parts but sorts them by flags alone.
 */
#include <gtest/gtest.h>

#include "core/SurfaceRef.h"
#include "graphics/SurfacePeer.h"

namespace KESTRO_UNITY_ID {

// A layer whose answers are set by the test.
class FakeLayer : public SurfacePeer {
public:
    int32_t AddDirtyRect(const Rect&) override { return 1; }
    void ClearDirty() override {}
    int32_t CollectDirty(RegionHolder& region) override
    {
        // Only the address is kept, so that a test can tell that its own region was passed
        // through; the region's contents stay as they were.
        fAskedWith = &region;
        return fDirty;
    }
    int32_t CollectBounds(RegionHolder& region) override
    {
        fAskedWith = &region;
        return fBounds;
    }
    uint32_t ElementCount() override { return fCount; }
    uint32_t SizeInKilobytes() override { return fKilobytes; }
    void Tick(Milliseconds) override {}
    int32_t DrawAll(SurfaceRef&, const RegionHolder&) override { return 1; }

    int32_t fDirty = 0;
    int32_t fBounds = 0;
    uint32_t fCount = 0;
    uint32_t fKilobytes = 0;
    const RegionHolder* fAskedWith = nullptr;
};

// A layer that keeps every default the interface gives.
class PlainLayer : public SurfacePeer {
public:
    int32_t AddDirtyRect(const Rect&) override { return 1; }
    void ClearDirty() override {}
    int32_t CollectDirty(RegionHolder&) override { return 0; }
    int32_t CollectBounds(RegionHolder&) override { return 0; }
    void Tick(Milliseconds) override {}
    int32_t DrawAll(SurfaceRef&, const RegionHolder&) override { return 0; }
};

// The optional queries and changes answer 0 by default, so a layer that does not support entries
// or covering needs no code for them.
TEST(SurfacePeerTest, QueriesAnswerNothingUnlessALayerSaysOtherwise)
{
    PlainLayer layer;
    EXPECT_EQ(layer.IsScreenCovered(), 0);
    EXPECT_EQ(layer.SetScreenCovered(1), 0);
    EXPECT_EQ(layer.AddEntry(nullptr, Point(1, 1)), 0);
    EXPECT_EQ(layer.RemoveEntry(nullptr, Point(1, 1)), 0);
    EXPECT_EQ(layer.RemoveElement(nullptr), 0);
    EXPECT_EQ(layer.ElementCount(), 0u);
    EXPECT_EQ(layer.SizeInKilobytes(), 0u);
}

TEST(LayerEntryTest, ForwardsToItsLayer)
{
    FakeLayer layer;
    layer.fDirty = 1;
    layer.fCount = 3;
    layer.fKilobytes = 40;
    RegionHolder region;
    const LayerEntry entry(&layer, BitFlags(8));
    EXPECT_EQ(entry.CollectDirty(region), 1);
    EXPECT_EQ(layer.fAskedWith, &region);
    // fBounds was left at 0 while fDirty is 1, so an entry that mixed up the two queries would be
    // caught.
    EXPECT_EQ(entry.CollectBounds(region), 0);
    EXPECT_EQ(entry.ElementCount(), 3u);
    EXPECT_EQ(entry.SizeInKilobytes(), 40u);

    // An entry without a layer must answer 0 itself, as there is nothing to forward to.
    const LayerEntry none;
    EXPECT_EQ(none.CollectDirty(region), 0);
    EXPECT_EQ(none.ElementCount(), 0u);
}

TEST(LayerEntryListTest, EntriesMatchOnLayerAndFlagsAndOrderByFlagsAlone)
{
    FakeLayer first;
    FakeLayer second;
    LayerEntryList layers;
    // Added out of order on purpose, with the highest flag bit first, so that the sort has
    // something to move.
    layers.AddTail(LayerEntry(&first, BitFlags(0x80000000u)));
    layers.AddTail(LayerEntry(&second, BitFlags(2)));
    layers.AddTail(LayerEntry(&first, BitFlags(5)));

    EXPECT_EQ(layers.IndexOf(LayerEntry(&first, BitFlags(5))), 2);
    EXPECT_EQ(layers.IndexOf(LayerEntry(&first, BitFlags(2))), -1) << "same flags, other layer";
    EXPECT_EQ(layers.IndexOf(LayerEntry(&second, BitFlags(5))), -1) << "same layer, other flags";

    // Passing false sorts upwards: 2, 5, 0x80000000. As a signed number the last would be negative
    // and come first.
    layers.Sort(false);
    ASSERT_EQ(layers.Count(), 3u);
    EXPECT_EQ(layers.At(0)->fFlags.Value(), 2u);
    EXPECT_EQ(layers.At(1)->fFlags.Value(), 5u);
    EXPECT_EQ(layers.At(2)->fFlags.Value(), 0x80000000u) << "flags order unsigned";
    EXPECT_EQ(layers.At(2)->fLayer, &first);

    // Equal flags on different layers: neither equal nor ordered.
    const LayerEntry a(&first, BitFlags(7));
    const LayerEntry b(&second, BitFlags(7));
    EXPECT_FALSE(layers.ElementsEqual(&a, &b));
    // Neither is greater, so the comparison sets no order between entries with equal flags.
    // Equality still tells them apart, which keeps a search or removal from hitting the wrong
    // layer.
    EXPECT_FALSE(layers.ElementGreater(&a, &b));
    EXPECT_FALSE(layers.ElementGreater(&b, &a));

    // Removal goes by value: a newly built entry with the same layer and flags finds the stored
    // one, wherever the sort has put it.
    EXPECT_TRUE(layers.Remove(LayerEntry(&second, BitFlags(2))));
    EXPECT_EQ(layers.Count(), 2u);
}

}  // namespace
