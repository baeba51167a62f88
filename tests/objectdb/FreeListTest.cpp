/*
 * Exercises a database's free list, a tree of unused file extents, through the allocate, find and
 * free calls and through the stored form of its nodes. Those calls act on the current database,
 * which the fixture's scope sets to its own store, and that store forwards to the real space
 * management. A typical test seeds the list, makes one call, then compares the extents read from
 * the leaves and the file length. The list's nodes live in the same file, so making one moves the
 * file's end, and a dropped one gives its space back only when deferred requests are processed. A
 * randomised run checks larger trees against a map.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/SavedValue.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/NeoApp.h"
#include "objectdb/indexes/FreeList.h"
#include "objectdb/indexes/Inode.h"
#include "objectdb/objects/FileSpace.h"
#include "objectdb/objects/PersistentMemory.h"
#include "tests/objectdb/RegistrySnapshot.h"
#include "tests/objectdb/TestObjectStore.h"

namespace KESTRO_UNITY_ID {

using Extents = std::vector<std::pair<uint32_t, uint32_t>>;

// A test database whose file space comes from its real free list.
class FreeListStore : public TestObjectStore {
public:
    // The four overrides name CNeoObjectStore explicitly to step over what TestObjectStore does
    // for these calls.
    uint32_t AllocateSpace(int32_t length) override { return CNeoObjectStore::AllocateSpace(length); }
    uint32_t FindSpace(int32_t length, uint32_t limit, bool exact) override {
        return CNeoObjectStore::FindSpace(length, limit, exact);
    }
    void FreeSpace(uint32_t mark, int32_t length) override { CNeoObjectStore::FreeSpace(mark, length); }
    void SetFreeListRoot(CNeoIndexNode* node) override { CNeoObjectStore::SetFreeListRoot(node); }
};

class FreeListTest : public ::testing::Test {
protected:
    FreeListTest() : fScope(&fStore) {
        // An earlier application may have emptied the registry on its way out.
        RegisterFreeListClass();
        RegisterInodeClass();
    }
    // Leaves the database nothing to give back while it is destroyed.
    ~FreeListTest() override {
        // Pending frees go first, while the store still has a list to put them in; dropping the
        // root before them could make them build a new one.
        fApp.ProcessRequests(CNeoRequest::kDeferredFree);
        if (CNeoIndexNode* root = fStore.fFreeListRoot) {
            // The field is cleared before the reference is released, so the store holds no pointer
            // to a node that may be gone.
            fStore.fFreeListRoot = nullptr;
            root->ReleaseRef();
        }
    }

    // The free extents in tree order.
    Extents List() {
        Extents extents;
        CNeoIndexNode* root = fStore.FreeListRoot();
        if (root == nullptr) return extents;
        // Entries live in the leaves, so walking from the first leaf along its successors gives
        // them in ascending mark order without visiting the inner nodes.
        for (CNeoIndexNode* node = root->FirstLeaf(); node != nullptr; node = node->NextLeaf()) {
            auto* leaf = dynamic_cast<CNeoFreeList*>(node);
            if (leaf == nullptr) {
                ADD_FAILURE() << "a leaf of another class";
                break;
            }
            for (int16_t i = 0; i < leaf->fCount; ++i) extents.emplace_back(leaf->fEntries[i].fMark, leaf->fEntries[i].fLength);
        }
        return extents;
    }

    // The list holds extents (mark, length), all below a file of fileLength
    // bytes; the first free makes the root node at the end of the file.
    void Seed(uint32_t fileLength, const Extents& extents) {
        // Extents must be given in ascending order, apart from each other, with lengths in
        // multiples of 8; otherwise merging or rounding would make the list differ from the
        // argument. With a length of 1000 and at least one extent, the file ends at 1264
        // afterwards, because the 264-byte root is placed at 1000.
        fStore.SetLength(static_cast<int32_t>(fileLength));
        for (const auto& [mark, length] : extents) FreeFileSpace(mark, static_cast<int32_t>(length));
        // A failed assertion returns from Seed only; the calling test carries on.
        ASSERT_EQ(List(), extents);
    }

    uint32_t Length() const { return fStore.LogicalLength(); }

    // The application empties the registry when it goes.
    RegistrySnapshot fRegistry;
    // Declared ahead of the application and the store, so it is destroyed after both.
    SavedValue<int32_t> fBudget{&PersistentMemoryBudget};
    NeoApp fApp;
    FreeListStore fStore;
    CurrentDatabaseScope fScope;
};

constexpr uint32_t kNodeLength = 264;  // prefix 6, count 2, 32 entries of 8 bytes

TEST_F(FreeListTest, AllocationFromAnEmptyListGrowsTheFileByRoundedLengths) {
    fStore.SetLength(1000);
    // Lengths are rounded up to a multiple of 8, so 13 takes 16 bytes and moves the end from 1000
    // to 1016.
    EXPECT_EQ(AllocateFileSpace(13), 1000u);
    EXPECT_EQ(Length(), 1016u);
    // Zero and negative lengths yield mark 0, which stands for no space, and leave the file as it
    // was.
    EXPECT_EQ(AllocateFileSpace(0), 0u);
    EXPECT_EQ(AllocateFileSpace(-8), 0u);
    EXPECT_EQ(Length(), 1016u);
}

struct AllocateCase {
    const char* fName;
    Extents fFree;
    int32_t fLength;
    uint32_t fExpected;
    Extents fLeft;
};

class FreeListAllocateTest : public FreeListTest, public ::testing::WithParamInterface<AllocateCase> {};

TEST_P(FreeListAllocateTest, TakesTheExactFitFirstThenTheFrontOfALongerExtent) {
    const AllocateCase& c = GetParam();
    Seed(1000, c.fFree);
    // Read after seeding, so it includes the list's own node: 1264 rather than 1000.
    const uint32_t lengthBefore = Length();
    EXPECT_EQ(AllocateFileSpace(c.fLength), c.fExpected);
    EXPECT_EQ(List(), c.fLeft);
    // A result equal to the old end means the file had to grow; any other result came out of the
    // list and must leave the length alone.
    if (c.fExpected != lengthBefore) {
        EXPECT_EQ(Length(), lengthBefore);
    }
}

// An exact fit wins even when a longer extent comes earlier: 16 bytes come from 200, not from the
// 24 at 100. Without one, the first longer extent is cut at its front, so 16 taken from {100, 24}
// leaves {116, 8}. A request for 9 is searched for as 16, which is why it matches {200, 16}
// exactly.
INSTANTIATE_TEST_SUITE_P(
    Cases, FreeListAllocateTest,
    ::testing::Values(AllocateCase{"ExactFitBeforeAnEarlierLongerOne", {{100, 24}, {200, 16}}, 16, 200, {{100, 24}}},
                      AllocateCase{"FrontOfTheFirstLongEnough", {{100, 24}, {200, 32}}, 16, 100, {{116, 8}, {200, 32}}},
                      AllocateCase{"LengthIsRoundedBeforeTheSearch", {{100, 8}, {200, 16}}, 9, 200, {{100, 8}}},
                      AllocateCase{"NothingLongEnoughGrowsTheFile", {{100, 8}, {200, 16}}, 24, 1000 + kNodeLength,
                                   {{100, 8}, {200, 16}}}),
    [](const auto& info) { return std::string(info.param.fName); });

TEST_F(FreeListTest, NoReuseCountKeepsAllocationsAtTheEnd) {
    Seed(1000, {{100, 16}});
    // While the count is raised, even the exact fit at 100 is passed over and the file grows from
    // 1264. The later call with false balances this one.
    fStore.AdjustNoReuse(true);
    EXPECT_EQ(AllocateFileSpace(16), 1000u + kNodeLength);
    EXPECT_EQ(List(), (Extents{{100, 16}}));
    fStore.AdjustNoReuse(false);
    EXPECT_EQ(AllocateFileSpace(16), 100u);
}

TEST_F(FreeListTest, SearchStopsAtTheLimitAndHonoursExactMode) {
    Seed(1000, {{100, 16}, {300, 32}});
    // The only extent of 32 bytes starts at 300, beyond the limit of 200.
    EXPECT_EQ(FindFreeSpace(32, 200, false), 0u);
    EXPECT_EQ(FindFreeSpace(8, 0, true), 0u);
    // The limit is inclusive for the extent's start: 300 is accepted although the extent runs on
    // to 332.
    EXPECT_EQ(FindFreeSpace(32, 300, true), 300u);
    // A successful find also removes what it returns, so 300 is no longer listed.
    EXPECT_EQ(List(), (Extents{{100, 16}}));
}

struct FreeCase {
    const char* fName;
    Extents fFree;  // given back before the list's node is made behind them
    Extents fLater;  // given back once the file ends at 2000
    uint32_t fMark;
    int32_t fLength;
    Extents fLeft;
    uint32_t fEnd;
};

class FreeListFreeTest : public FreeListTest, public ::testing::WithParamInterface<FreeCase> {};

TEST_P(FreeListFreeTest, MergesPlacesOrShrinksTheFile) {
    const FreeCase& c = GetParam();
    Seed(1000, c.fFree);
    // Moves the end well past the root node at 1000, so that a free reaching 2000 is at the end of
    // the file and one below 1000 is not.
    fStore.SetLength(2000);
    for (const auto& [mark, length] : c.fLater) FreeFileSpace(mark, static_cast<int32_t>(length));
    FreeFileSpace(c.fMark, c.fLength);
    EXPECT_EQ(List(), c.fLeft);
    EXPECT_EQ(Length(), c.fEnd);
}

// In the bridging case 100 + 24 = 124 and 124 + 8 = 132, so three pieces become 24 + 8 + 40 = 72
// bytes. A length of 5 counts as 8, which makes 292 reach 300 and join. Mark 112 lies inside 100
// to 124, so that free is dropped whole. In the last case 1940 + 60 reaches the end, and the
// extent from 1900 to 1940 then touches the new end, so it leaves the list and the file stops at
// 1900.
INSTANTIATE_TEST_SUITE_P(
    Cases, FreeListFreeTest,
    ::testing::Values(FreeCase{"BridgesTwoExtents", {{100, 24}, {132, 40}}, {}, 124, 8, {{100, 72}}, 2000},
                      FreeCase{"JoinsTheOneBelow", {{100, 24}, {300, 8}}, {}, 124, 8, {{100, 32}, {300, 8}}, 2000},
                      FreeCase{"JoinsTheOneAbove", {{100, 24}, {300, 8}}, {}, 292, 5, {{100, 24}, {292, 16}}, 2000},
                      FreeCase{"PlacedBetween", {{100, 8}, {300, 8}}, {}, 200, 8, {{100, 8}, {200, 8}, {300, 8}}, 2000},
                      FreeCase{"PlacedBeforeTheFirst", {{300, 8}}, {}, 100, 8, {{100, 8}, {300, 8}}, 2000},
                      FreeCase{"PlacedAfterTheLast", {{100, 8}}, {}, 300, 8, {{100, 8}, {300, 8}}, 2000},
                      FreeCase{"OverlappingFreeIsIgnored", {{100, 24}}, {}, 112, 8, {{100, 24}}, 2000},
                      FreeCase{"ZeroLengthChangesNothing", {{100, 8}}, {}, 300, 0, {{100, 8}}, 2000},
                      FreeCase{"ZeroMarkChangesNothing", {{100, 8}}, {}, 0, 8, {{100, 8}}, 2000},
                      FreeCase{"EndOfFileShrinksIt", {{100, 8}}, {}, 1992, 8, {{100, 8}}, 1992},
                      FreeCase{"EndOfFileTakesTheFreeExtentBefore", {{100, 8}}, {{1900, 40}}, 1940, 60, {{100, 8}}, 1900}),
    [](const auto& info) { return std::string(info.param.fName); });

TEST_F(FreeListTest, FirstFreeAtTheEndOnlyShrinksAndMakesNoList) {
    fStore.SetLength(1000);
    // 960 + 40 is exactly the end of the file, so there is nothing to remember in a list.
    FreeFileSpace(960, 40);
    EXPECT_EQ(Length(), 960u);
    EXPECT_EQ(fStore.FreeListRoot(), nullptr);
}

TEST_F(FreeListTest, FirstFreeMakesAStoredRootWithIdFive) {
    fStore.SetLength(1000);
    FreeFileSpace(104, 10);
    CNeoIndexNode* root = fStore.FreeListRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->fID, 5);
    EXPECT_TRUE(root->Root());
    // The node takes the old end of the file as its place, which is why the length becomes 1000 +
    // 264 while the freed extent stays where it was.
    EXPECT_EQ(root->fMark, 1000u);
    EXPECT_EQ(fStore.fFreeListRootMark, 1000u);
    EXPECT_EQ(root->Dirty(), CNeoPersist::kNew);
    EXPECT_EQ(List(), (Extents{{104, 16}}));
    EXPECT_EQ(Length(), 1000u + kNodeLength);
}

TEST_F(FreeListTest, TakingTheLastEntryDropsTheRootAndItsSpaceLater) {
    Seed(1000, {{104, 16}});
    EXPECT_EQ(AllocateFileSpace(16), 104u);
    EXPECT_EQ(fStore.FreeListRoot(), nullptr);
    EXPECT_EQ(fStore.fFreeListRootMark, 0u);
    // The node's own extent came back through a deferred free.
    EXPECT_EQ(fStore.fPendingFrees, 1);
    // The node occupied 1000 to 1264, the very end, so giving it back shrinks the file to 1000 and
    // does not start a new list.
    fApp.ProcessRequests(CNeoRequest::kDeferredFree);
    EXPECT_EQ(fStore.fPendingFrees, 0);
    EXPECT_EQ(Length(), 1000u);
}

TEST_F(FreeListTest, ABusyNodeIsSkippedBySearchesAndDefersFrees) {
    Seed(1000, {{100, 8}, {300, 8}});
    CNeoIndexNode* root = fStore.FreeListRoot();
    root->SetBusy(true);
    EXPECT_EQ(FindFreeSpace(8, 0, false), 0u);
    // This extent touches the one at 100, but the busy node must not change, so the free stays
    // pending and the list reads as before. Once the node is released, processing the request
    // merges 8 + 8 into {100, 16}.
    FreeFileSpace(108, 8);
    EXPECT_EQ(List(), (Extents{{100, 8}, {300, 8}}));
    EXPECT_EQ(fStore.fPendingFrees, 1);
    root->SetBusy(false);
    fApp.ProcessRequests(CNeoRequest::kDeferredFree);
    EXPECT_EQ(fStore.fPendingFrees, 0);
    EXPECT_EQ(List(), (Extents{{100, 16}, {300, 8}}));
}

// Frees and allocations in random order against a model of the free space:
// whatever the tree's shape, the list holds exactly the model's extents,
// merged, in order, and nothing at the end of the file.
TEST_F(FreeListTest, ManyFreesAndAllocationsAcrossLeavesMatchAModel) {
    constexpr uint32_t kBase = 4096;
    constexpr uint32_t kSlots = 400;  // 400 extents of 16 bytes, freed in random order
    // The last slot ends at 4096 + 400 * 16 = 10496; the extra 16 bytes keep it off the end of the
    // file, where a free would shrink the file instead of adding an extent.
    fStore.SetLength(static_cast<int32_t>(kBase + kSlots * 16 + 16));
    // A fixed seed repeats the same sequence on each run, so a failure can be reproduced with the
    // same standard library.
    std::mt19937 random(7);
    std::vector<uint32_t> order(kSlots);
    for (uint32_t i = 0; i < kSlots; ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), random);
    std::map<uint32_t, uint32_t> model;  // mark -> length, merged
    // Merges upwards first, then downwards, so an extent that fills a gap joins both neighbours.
    // With {100, 24} and {132, 40}, freeing 8 at 124 first grows to 48 and then makes the one at
    // 100 72 long. It expects extents that do not overlap any already in the map.
    auto modelFree = [&](uint32_t mark, uint32_t length) {
        auto next = model.lower_bound(mark);
        if (next != model.end() && next->first == mark + length) {
            length += next->second;
            next = model.erase(next);
        }
        if (next != model.begin()) {
            auto previous = std::prev(next);
            if (previous->first + previous->second == mark) {
                previous->second += length;
                return;
            }
        }
        model[mark] = length;
    };
    // Every other slot first, so that the list grows past one node, then the rest.
    size_t checks = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (uint32_t slot : order) {
            // Even slots leave a gap of 16 bytes between neighbours, so none merge and 200 entries
            // build up, far more than the 32 one node holds. The odd slots then close the gaps and
            // shrink the tree again.
            if ((slot % 2) != static_cast<uint32_t>(pass)) continue;
            const uint32_t mark = kBase + slot * 16;
            FreeFileSpace(mark, 16);
            modelFree(mark, 16);
            // Comparing the whole list after each free would be slow, so it is done at every 37th,
            // counted across both passes.
            if (++checks % 37 == 0) {
                Extents expected(model.begin(), model.end());
                ASSERT_EQ(List(), expected) << "after freeing " << mark;
            }
        }
        if (pass == 0) {
            // With a single leaf the second pass would not test merges across nodes.
            ASSERT_FALSE(fStore.FreeListRoot()->Leaf()) << "the list should span more than one node";
        }
    }
    fApp.ProcessRequests(CNeoRequest::kDeferredFree);
    // Take space back out: every allocation comes from the model's first fit.
    for (int i = 0; i < 50; ++i) {
        const auto length = static_cast<uint32_t>(8 * (1 + random() % 4));
        // Expectations now come from the list itself, since the map was not told of node space
        // returned by the deferred requests.
        const Extents before = List();
        uint32_t expected = 0;
        for (const auto& [mark, free] : before) {
            if (free == length) {
                expected = mark;
                break;
            }
        }
        // No exact fit was found; mark 0 can serve as the sign for this because no listed extent
        // starts there.
        if (expected == 0) {
            for (const auto& [mark, free] : before) {
                if (free > length) {
                    expected = mark;
                    break;
                }
            }
        }
        const uint32_t got = AllocateFileSpace(static_cast<int32_t>(length));
        // With nothing long enough the space comes from elsewhere, and its mark is not predicted
        // here.
        if (expected != 0) {
            EXPECT_EQ(got, expected);
        }
        const Extents after = List();
        for (size_t k = 1; k < after.size(); ++k) {
            // Strictly less also rules out neighbours that touch, which should have been merged
            // into one entry.
            ASSERT_LT(after[k - 1].first + after[k - 1].second, after[k].first) << "entries touch or overlap";
        }
    }
}

// --- Stored form ------------------------------------------------------------

TEST_F(FreeListTest, NodeIsStoredAsCountThenMarkAndLengthPairs) {
    auto* node = static_cast<CNeoFreeList*>(CNeoFreeList::New());
    ObjectRef<CNeoPersist> hold;
    hold.Assign(node);
    // The holder keeps the node alive from here on, so the reference that came with New is given
    // up.
    node->ReleaseRef();
    node->fEntries[0] = {0x100, 0x18};
    node->fEntries[1] = {0x200, 0x10};
    node->fCount = 2;
    node->fMark = 512;
    fStore.SetLength(1024);
    // The stored length covers all 32 entries, although only two are in use.
    EXPECT_EQ(node->StoredLength(&fStore.fFormat), static_cast<int32_t>(kNodeLength));
    fStore.WriteObject(node);
    // Only the first 24 bytes are compared: 2 of flags, 4 of version, 2 of count and two entries
    // of 8. Numbers are stored with the high byte first.
    const std::vector<uint8_t> expected = {0xC0, 0x00,  // leaf and root, bit-reversed
                                           0x00, 0x00, 0x00, 0x01,  // version
                                           0x00, 0x02,              // count
                                           0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x18,
                                           0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x10};
    EXPECT_EQ(fStore.FileBytes(512, static_cast<uint32_t>(expected.size())), expected);

    CNeoIndexNode* read = nullptr;
    ASSERT_EQ(CNeoFailure::Try([&] { read = CNeoIndexNode::FetchNode(5, 512, nullptr, 5); }), 0);
    ASSERT_NE(read, nullptr);
    auto* leaf = dynamic_cast<CNeoFreeList*>(read);
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->fCount, 2);
    EXPECT_EQ(leaf->ExtentAt(1).fMark, 0x200u);
    EXPECT_EQ(leaf->ExtentAt(1).fLength, 0x10u);
    // The fetched node came with a reference that the caller has to give back.
    read->ReleaseRef();
}

struct CorruptNodeCase {
    const char* fName;
    std::vector<uint8_t> fRecord;  // after the flags and version
};

class FreeListCorruptTest : public FreeListTest, public ::testing::WithParamInterface<CorruptNodeCase> {};

TEST_P(FreeListCorruptTest, DamagedNodeFailsWithBadData) {
    std::vector<uint8_t> record = {0x80, 0x00, 0x00, 0x00, 0x00, 0x01};  // a leaf, version 1
    record.insert(record.end(), GetParam().fRecord.begin(), GetParam().fRecord.end());
    // Padding to the full node length makes sure the failure comes from the damaged contents and
    // not from a record that is too short.
    record.resize(kNodeLength, 0);
    // The node is fetched from mark 512, so the record has to start exactly there.
    fStore.fData->fBytes.resize(512, 0);
    fStore.fData->fBytes.insert(fStore.fData->fBytes.end(), record.begin(), record.end());
    // The bytes were put in behind the stream's back, so both of its lengths are brought into line
    // by hand.
    fStore.FileStream()->fLength = static_cast<uint32_t>(fStore.fData->fBytes.size());
    fStore.FileStream()->fPhysicalLength = fStore.FileStream()->fLength;
    CNeoIndexNode* read = nullptr;
    const int32_t failed = CNeoFailure::Try([&] { read = CNeoIndexNode::FetchNode(5, 512, nullptr, 5); });
    EXPECT_EQ(failed, CNeoFailure::kBadData);
    // The failure leaves FetchNode before the assignment, so the pointer keeps its null and there
    // is nothing to release.
    EXPECT_EQ(read, nullptr);
}

// Each record breaks one rule for a leaf. The count must lie within the capacity: 0x21 is 33, one
// more than 32, and 0xFFFF reads as -1. Marks must not be zero, and lengths must be multiples of
// 8. Entries must ascend with a gap between them: 0x100 + 8 = 0x108 is where the second one starts
// in the last case, so the two should have been one.
INSTANTIATE_TEST_SUITE_P(
    Cases, FreeListCorruptTest,
    ::testing::Values(CorruptNodeCase{"CountAboveCapacity", {0x00, 0x21}},
                      CorruptNodeCase{"NegativeCount", {0xFF, 0xFF}},
                      CorruptNodeCase{"MarkZero", {0x00, 0x01, 0, 0, 0, 0, 0, 0, 0, 8}},
                      CorruptNodeCase{"LengthNotInEightByteUnits", {0x00, 0x01, 0, 0, 1, 0, 0, 0, 0, 9}},
                      CorruptNodeCase{"EntriesOutOfOrder", {0x00, 0x02, 0, 0, 2, 0, 0, 0, 0, 8, 0, 0, 1, 0, 0, 0, 0, 8}},
                      CorruptNodeCase{"EntriesTouching", {0x00, 0x02, 0, 0, 1, 0, 0, 0, 0, 8, 0, 0, 1, 8, 0, 0, 0, 8}}),
    [](const auto& info) { return std::string(info.param.fName); });

}  // namespace
