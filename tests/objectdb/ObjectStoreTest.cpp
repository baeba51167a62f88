/*
 * Tests a store's own bookkeeping (the ID supply, dirty state, length and formats) and the
 * functions that hand out and take back file space. Those functions act on the current database,
 * which the fixture sets, or on a given store through their In variants, which put the current one
 * back afterwards. FileSpaceBusy is set while such an operation runs. A free that arrives in that
 * time is queued, and is carried out when the application processes its deferred-free requests.
 */
#include "objectdb/store/ObjectStore.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/SavedValue.h"
#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/base/Format.h"
#include "objectdb/base/NeoApp.h"
#include "objectdb/indexes/ObjectServices.h"
#include "objectdb/objects/FileSpace.h"
#include "tests/objectdb/RegistrySnapshot.h"
#include "tests/objectdb/TestObjectStore.h"

namespace KESTRO_UNITY_ID {

using Extent = TestObjectStore::Extent;

class ObjectStoreBasicsTest : public testing::Test {
protected:
    TestObjectStore fStore;
    CurrentDatabaseScope fScope{&fStore};
};

// Three IDs from 10 are 10, 11 and 12, leaving 13 as the next. The advance marks the header
// changed, so the store is dirty although no object changed.
TEST_F(ObjectStoreBasicsTest, NewIDsAnswersTheNextAndAdvancesIt) {
    fStore.fNextID = 10;
    EXPECT_EQ(fStore.NewIDs(3), 10);
    EXPECT_EQ(fStore.fNextID, 13);
    EXPECT_TRUE(fStore.fHeaderChanged);
    EXPECT_TRUE(fStore.IsDirty());
}

TEST_F(ObjectStoreBasicsTest, DirtyByChangedObjectsOrByTheHeader) {
    EXPECT_FALSE(fStore.IsDirty());
    // Changed objects are counted, so each +1 needs its -1 before the store is clean again.
    fStore.AdjustChangedCount(1);
    EXPECT_TRUE(fStore.IsDirty());
    fStore.AdjustChangedCount(-1);
    EXPECT_FALSE(fStore.IsDirty());
    fStore.SetLength(300);
    EXPECT_EQ(fStore.LogicalLength(), 300u);
    EXPECT_TRUE(fStore.IsDirty());
}

TEST_F(ObjectStoreBasicsTest, WithoutAStreamTheDatabaseKeepsItsOwnLength) {
    fStore.SetStream(nullptr);
    EXPECT_EQ(fStore.LogicalLength(), 0u);
    fStore.SetLength(512);
    EXPECT_EQ(fStore.fLogicalLength, 512);
    EXPECT_EQ(fStore.NewStreamLength(), 512u);
}

TEST_F(ObjectStoreBasicsTest, FormatsComeFromTheStreamOrTheApplication) {
    EXPECT_EQ(fStore.GetWriteFormat(), &fStore.fFormat);
    EXPECT_EQ(fStore.GetReadFormat(), &fStore.fFormat);

    RegistrySnapshot snapshot;
    // Saved before the application is made, so the budget goes back only after the application is
    // destroyed.
    SavedValue<int32_t> budget(&PersistentMemoryBudget);
    NeoApp app;
    fStore.SetStream(nullptr);
    const CNeoFormat* read = fStore.GetReadFormat();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->fFormatVersion, 0x501u);
    // The store keeps the format it was given and answers the same one for writing.
    EXPECT_EQ(fStore.fSpareFormat, read);
    EXPECT_EQ(fStore.GetWriteFormat(), read);
}

// --- File space ---------------------------------------------------------------

TEST_F(ObjectStoreBasicsTest, SpaceIsHandedOutInUnitsOf8) {
    EXPECT_EQ(AllocateFileSpace(0), 0u);
    EXPECT_EQ(AllocateFileSpace(-4), 0u);
    // 13 bytes round up to 16, so the space at 256 ends at 272, the new logical length.
    EXPECT_EQ(AllocateFileSpace(13), 256u);
    EXPECT_EQ(fStore.LogicalLength(), 272u);
    EXPECT_EQ(fStore.fAllocations, (std::vector<Extent>{{256, 16}}));
}

TEST_F(ObjectStoreBasicsTest, FreeingNothingOrAtZeroChangesNothing) {
    FreeFileSpace(0, 8);
    FreeFileSpace(264, 0);
    FreeFileSpace(264, -8);
    EXPECT_TRUE(fStore.fFrees.empty());
    // The length is rounded as in an allocation: 5 bytes free the whole unit of 8.
    FreeFileSpace(264, 5);
    EXPECT_EQ(fStore.fFrees, (std::vector<Extent>{{264, 8}}));
    EXPECT_FALSE(FileSpaceBusy);
}

TEST_F(ObjectStoreBasicsTest, TheSpaceOperationsActOnTheGivenDatabase) {
    TestObjectStore other;
    EXPECT_EQ(AllocateFileSpaceIn(&other, 8), 256u);
    FreeFileSpaceIn(&other, 256, 8);
    EXPECT_EQ(FindFreeSpaceIn(&other, 8, 0, true), 256u);
    EXPECT_TRUE(fStore.fAllocations.empty());
    EXPECT_EQ(other.fFrees.size(), 1u);
    EXPECT_EQ(CurrentDatabase, &fStore);
}

TEST_F(ObjectStoreBasicsTest, AFreeDuringASpaceOperationIsDeferred) {
    RegistrySnapshot snapshot;
    SavedValue<int32_t> budget(&PersistentMemoryBudget);
    NeoApp app;
    {
        SavedValue<bool> busy(&FileSpaceBusy, true);
        // A search while busy answers 0, the same as no space found, and never reaches the store.
        EXPECT_EQ(FindFreeSpace(8, 0, false), 0u);
        FreeFileSpace(400, 8);
    }
    EXPECT_TRUE(fStore.fFrees.empty());
    EXPECT_TRUE(fStore.fSearches.empty());
    EXPECT_EQ(fStore.fPendingFrees, 1);
    // Works only because the busy scope has ended; the queued free now reaches the store and the
    // pending count returns to 0.
    app.ProcessRequests(CNeoRequest::kDeferredFree);
    EXPECT_EQ(fStore.fFrees, (std::vector<Extent>{{400, 8}}));
    EXPECT_EQ(fStore.fPendingFrees, 0);
}

TEST_F(ObjectStoreBasicsTest, ASpaceOperationWorksOnTheFreeListClassAndRestoresTheContext) {
    int32_t seen = -1;
    bool busy = false;
    // Records the globals from inside the operation, since they are already restored by the time
    // FreeFileSpaceIn returns.
    struct Spy : TestObjectStore {
        int32_t* fSeen;
        bool* fBusy;
        void FreeSpace(uint32_t mark, int32_t length) override {
            *fSeen = CurrentIndexClass;
            *fBusy = FileSpaceBusy;
            TestObjectStore::FreeSpace(mark, length);
        }
    } spy;
    spy.fSeen = &seen;
    spy.fBusy = &busy;
    FreeFileSpaceIn(&spy, 300, 8);
    // The -1 set at the start would still be here if FreeSpace had not been called.
    EXPECT_EQ(seen, 5);
    EXPECT_TRUE(busy);
    EXPECT_EQ(CurrentIndexClass, 0);
    EXPECT_FALSE(FileSpaceBusy);
}

}  // namespace
