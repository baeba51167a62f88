// The enabled-state table: the halving search of a sorted bucket, filling the
// buckets from the saved state's enable records (signed order, classes
// without a bucket), the answers for objects without an entry, loading and
// unloading around a game (installed as the table content asks, variables
// held meanwhile), changed flags and their write-back.

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/EnabledQuery.h"
#include "content/KVAction.h"
#include "content/KVAssetRefList.h"
#include "content/KVEnabled.h"
#include "content/KVVariable.h"
#include "screens/EnabledTable.h"
#include "tests/content/WorldTestSupport.h"

namespace KESTRO_UNITY_ID {

// --- The search of one bucket ----------------------------------------------------

EnabledTable::Bucket BucketOf(const std::vector<int32_t>& ids) {
    EnabledTable::Bucket bucket;
    for (size_t i = 0; i < ids.size(); ++i) bucket.emplace_back(static_cast<int32_t>(i + 100), ids[i], true);
    return bucket;
}

struct SearchCase {
    const char* fName;
    std::vector<int32_t> fIds;  // ascending, signed
    int32_t fProbe;
    int fIndex;  // -1: no entry
};

class BucketSearchTest : public testing::TestWithParam<SearchCase> {};

TEST_P(BucketSearchTest, FindsTheEntryWithTheTargetIdOrReportsNone) {
    const SearchCase& c = GetParam();
    const EnabledTable::Bucket bucket = BucketOf(c.fIds);
    const size_t index = EnabledTable::IndexOfEntry(bucket, EnabledEntry(0, c.fProbe, false));
    EXPECT_EQ(index, c.fIndex < 0 ? bucket.size() : static_cast<size_t>(c.fIndex));
}

INSTANTIATE_TEST_SUITE_P(
    Screens, BucketSearchTest,
    testing::Values(SearchCase{"Middle", {4, 9, 17}, 9, 1}, SearchCase{"First", {4, 9, 17}, 4, 0},
                    SearchCase{"Last", {4, 9, 17}, 17, 2}, SearchCase{"GapAbove", {4, 9, 17}, 10, -1},
                    SearchCase{"BelowTheFirst", {4, 9, 17}, 3, -1}, SearchCase{"AboveTheLast", {4, 9, 17}, 18, -1},
                    SearchCase{"OneEntry", {5}, 5, 0}, SearchCase{"OneEntryMissed", {5}, 6, -1},
                    SearchCase{"Empty", {}, 0, -1},
                    // Ids of 2,147,483,648 and above are negative: they sort before 1.
                    SearchCase{"SignedLow", {INT32_MIN, -1, 1, INT32_MAX}, INT32_MIN, 0},
                    SearchCase{"SignedMinusOne", {INT32_MIN, -1, 1, INT32_MAX}, -1, 1},
                    SearchCase{"SignedHigh", {INT32_MIN, -1, 1, INT32_MAX}, INT32_MAX, 3},
                    SearchCase{"SignedGap", {INT32_MIN, -1, 1, INT32_MAX}, 0, -1}),
    [](const testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.fName); });

// Every size up to 17, every even id in the bucket and every odd one between
// and around them: the halving finds each entry and nothing else.
TEST(BucketSearchSweepTest, EveryEntryOfEverySizeIsFoundAndNoGap) {
    for (int32_t size = 1; size <= 17; ++size) {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < size; ++i) ids.push_back(2 * i);
        const EnabledTable::Bucket bucket = BucketOf(ids);
        for (int32_t probe = -1; probe <= 2 * size; ++probe) {
            const size_t index = EnabledTable::IndexOfEntry(bucket, EnabledEntry(0, probe, false));
            const size_t expected = probe % 2 == 0 ? static_cast<size_t>(probe / 2) : bucket.size();
            ASSERT_EQ(index, expected) << "size " << size << ", probe " << probe;
        }
    }
}

TEST(EnabledEntryTest, OnlyARealChangeMarksTheEntryChanged) {
    EnabledEntry entry(300, 12, true);
    entry.SetEnabled(true);
    EXPECT_FALSE(entry.IsChanged());
    entry.SetEnabled(false);
    EXPECT_TRUE(entry.IsChanged());
    EXPECT_FALSE(entry.IsEnabled());
    // Setting it back leaves it changed.
    entry.SetEnabled(true);
    EXPECT_TRUE(entry.IsChanged());
    EXPECT_TRUE(entry.IsEnabled());
    EXPECT_EQ(entry.RecordId(), 300);
}

// --- A table filled from a saved state -------------------------------------------

constexpr int32_t kNode = 40;
constexpr int32_t kView = 43;
constexpr int32_t kAsset = 53;
constexpr int32_t kInterfaceItem = 79;

// A content store and a saved-state store, both open, the database current.
class EnabledTableTest : public WorldFixture {
protected:
    EnabledTableTest() { EXPECT_TRUE(fDatabase->OpenState(GameDatabase::kModeReadWrite)); }
    ~EnabledTableTest() override {
        fTable.Unload();
        EXPECT_EQ(&CurrentEnabledStates(), fDefault) << "the default table is back";
    }

    // An enable record for the object of classId with targetId; answers the
    // record.
    ObjectRef<KVEnabled> Record(int32_t classId, int32_t targetId, bool enabled) {
        ObjectRef<KVEnabled> record(new KVEnabled(), kAdoptRef);
        fDatabase->StateStore().AddObject(record.Get(), 1, 0);
        record->fTargetClass = static_cast<uint8_t>(classId);
        record->fTargetId = targetId;
        record->SetEnabled(enabled);
        return record;
    }

    std::vector<int32_t> TargetIds(int bucket) {
        std::vector<int32_t> ids;
        for (const EnabledEntry& entry : fTable.BucketAt(bucket)) ids.push_back(entry.TargetId());
        return ids;
    }

    EnabledStates* fDefault = &CurrentEnabledStates();
    EnabledTable fTable;
};

TEST_F(EnabledTableTest, FillsOneSignedSortedBucketPerIndexedClass) {
    // Records of several classes, interleaved, and of classes without a bucket.
    Record(kAsset, 7, false);
    Record(kNode, 5, false);
    Record(kAsset, INT32_MIN, false);
    Record(KVAction::kClassId, 7, false);
    Record(kAsset, 1, true);
    Record(kNode, 2, true);
    Record(kAsset, -5, true);
    Record(kInterfaceItem, 7, true);
    Record(kView, 3, false);
    Record(200, 3, false);
    ASSERT_TRUE(fTable.Load(fDatabase.get()));

    EXPECT_EQ(TargetIds(14), (std::vector<int32_t>{INT32_MIN, -5, 1, 7}));
    EXPECT_EQ(TargetIds(1), (std::vector<int32_t>{2, 5}));
    EXPECT_EQ(TargetIds(4), (std::vector<int32_t>{3}));
    EXPECT_EQ(TargetIds(15), (std::vector<int32_t>{7}));
    size_t entries = 0;
    for (int bucket = 0; bucket < EnabledTable::kBucketCount; ++bucket) entries += fTable.BucketAt(bucket).size();
    EXPECT_EQ(entries, 8u) << "records of classes without a bucket are left out";
}

struct AnswerCase {
    const char* fName;
    int32_t fClassId;
    int32_t fObjectId;
    bool fEnabled;
    bool fHasEntry;
};

class EnabledAnswerTest : public EnabledTableTest, public testing::WithParamInterface<AnswerCase> {};

// Assets 7 and INT32_MIN off, asset 1 on, node 5 off; an action record for 9
// off (actions have no bucket).
TEST_P(EnabledAnswerTest, AnObjectIsEnabledUnlessItsEntrySaysOtherwise) {
    Record(kAsset, 7, false);
    Record(kAsset, INT32_MIN, false);
    Record(kAsset, 1, true);
    Record(kNode, 5, false);
    Record(KVAction::kClassId, 9, false);
    ASSERT_TRUE(fTable.Load(fDatabase.get()));

    const AnswerCase& c = GetParam();
    const int bucket = EnabledTable::BucketForClass(c.fClassId);
    EXPECT_EQ(fTable.IsEnabled(c.fClassId, c.fObjectId), c.fEnabled);
    EXPECT_EQ(fTable.IsEnabledInBucket(bucket, c.fObjectId), c.fEnabled);
    EXPECT_EQ(fTable.HasEntry(c.fClassId, c.fObjectId), c.fHasEntry);
    EXPECT_EQ(fTable.HasEntryInBucket(bucket, c.fObjectId), c.fHasEntry);
    EnabledEntry* entry = fTable.FindEntry(c.fClassId, c.fObjectId);
    EXPECT_EQ(entry != nullptr, c.fHasEntry);
    EXPECT_EQ(fTable.EntryInBucket(bucket, c.fObjectId), entry);
    if (entry != nullptr) {
        EXPECT_EQ(entry->TargetId(), c.fObjectId);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, EnabledAnswerTest,
    testing::Values(AnswerCase{"AssetOff", kAsset, 7, false, true},
                    AnswerCase{"AssetOffWithANegativeId", kAsset, INT32_MIN, false, true},
                    AnswerCase{"AssetOn", kAsset, 1, true, true},
                    AnswerCase{"AssetWithoutAnEntry", kAsset, 2, true, false},
                    AnswerCase{"AssetAboveTheLast", kAsset, 8, true, false},
                    AnswerCase{"NodeOff", kNode, 5, false, true},
                    // The same id in another class's bucket.
                    AnswerCase{"ViewWithTheNodesId", kView, 5, true, false},
                    AnswerCase{"ActionIsNotIndexed", KVAction::kClassId, 9, true, false},
                    AnswerCase{"UnknownClass", 0, 7, true, false}),
    [](const testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.fName); });

TEST_F(EnabledTableTest, BucketNumbersOutsideTheSixteenHoldNoEntry) {
    Record(kAsset, 7, false);
    ASSERT_TRUE(fTable.Load(fDatabase.get()));
    for (const int bucket : {-1, 16, EnabledTable::kNoBucket, 255}) {
        EXPECT_TRUE(fTable.IsEnabledInBucket(bucket, 7)) << bucket;
        EXPECT_FALSE(fTable.HasEntryInBucket(bucket, 7)) << bucket;
        EXPECT_EQ(fTable.EntryInBucket(bucket, 7), nullptr) << bucket;
    }
    EXPECT_FALSE(fTable.IsEnabledInBucket(EnabledTable::kAssetRefBucket, 7));
}

// While loaded the table is the one content asks, and every script variable
// stays held, once; unloading empties it and lets both go.
TEST_F(EnabledTableTest, LoadsOnceAndUnloadsWhatLoadingTook) {
    ObjectRef<KVAssetRef> asset = Add(new KVAssetRef());
    Record(kAsset, asset->fID, false);
    ObjectRef<KVVariable> variable(new KVVariable(), kAdoptRef);
    fDatabase->StateStore().AddObject(variable.Get(), 1, 0);
    const auto held = variable->fRefCnt;

    EXPECT_TRUE(IsObjectEnabled(asset.Get()));
    ASSERT_TRUE(fTable.Load(fDatabase.get()));
    EXPECT_TRUE(fTable.IsLoaded());
    EXPECT_EQ(&CurrentEnabledStates(), &fTable);
    EXPECT_FALSE(IsObjectEnabled(asset.Get()));
    EXPECT_EQ(variable->fRefCnt, held + 1);

    EXPECT_FALSE(fTable.Load(fDatabase.get()));
    EXPECT_EQ(variable->fRefCnt, held + 1) << "held once";
    EXPECT_EQ(fTable.BucketAt(EnabledTable::kAssetRefBucket).size(), 1u) << "filled once";

    fTable.Unload();
    EXPECT_FALSE(fTable.IsLoaded());
    EXPECT_EQ(variable->fRefCnt, held);
    EXPECT_EQ(&CurrentEnabledStates(), fDefault);
    EXPECT_TRUE(IsObjectEnabled(asset.Get()));
    EXPECT_TRUE(fTable.BucketAt(EnabledTable::kAssetRefBucket).empty());
    fTable.Unload();

    // The next game fills it again.
    ASSERT_TRUE(fTable.Load(fDatabase.get()));
    EXPECT_FALSE(IsObjectEnabled(asset.Get()));
}

TEST_F(EnabledTableTest, DestroyingALoadedTablePutsThePreviousOneBack) {
    ObjectRef<KVVariable> variable(new KVVariable(), kAdoptRef);
    fDatabase->StateStore().AddObject(variable.Get(), 1, 0);
    const auto held = variable->fRefCnt;
    {
        EnabledTable game;
        ASSERT_TRUE(game.Load(fDatabase.get()));
        EXPECT_EQ(&CurrentEnabledStates(), &game);
    }
    EXPECT_EQ(&CurrentEnabledStates(), fDefault);
    EXPECT_EQ(variable->fRefCnt, held);
}

// An asset list plays its first member that the loaded table does not hold
// disabled, asked through content or through the table.
TEST_F(EnabledTableTest, AssetListsPlayTheirFirstEnabledMember) {
    ObjectRef<KVAssetRefList> list = Add(new KVAssetRefList());
    ObjectRef<KVAssetRef> off = Add(new KVAssetRef());
    ObjectRef<KVAssetRef> later = Add(new KVAssetRef());
    ObjectRef<KVAssetRef> unlisted = Add(new KVAssetRef());
    for (KVAssetRef* asset : {off.Get(), later.Get(), unlisted.Get()}) list->Items().Add(*asset);
    Record(kAsset, off->fID, false);
    Record(kAsset, later->fID, true);
    const auto offHeld = off->fRefCnt;
    ASSERT_TRUE(fTable.Load(fDatabase.get()));

    EXPECT_EQ(list->FirstEnabledAsset().Get(), later.Get());
    EXPECT_EQ(fTable.FirstEnabledMember(list.Get()).Get(), later.Get());
    EXPECT_EQ(list->Items().fCursor, nullptr) << "the walk's cursor is closed again";
    EXPECT_EQ(off->fRefCnt, offHeld) << "passed-over members are released";
    EXPECT_TRUE(fTable.FirstEnabledMember(nullptr).IsNull());

    // All disabled: none.
    fTable.EntryInBucket(EnabledTable::kAssetRefBucket, later->fID)->SetEnabled(false);
    ObjectRef<KVAssetRefList> twoOff = Add(new KVAssetRefList());
    for (KVAssetRef* asset : {off.Get(), later.Get()}) twoOff->Items().Add(*asset);
    EXPECT_TRUE(fTable.FirstEnabledMember(twoOff.Get()).IsNull());
    EXPECT_TRUE(twoOff->FirstEnabledAsset().IsNull());
    EXPECT_EQ(off->fRefCnt, offHeld);
    EXPECT_TRUE(fTable.FirstEnabledMember(Add(new KVAssetRefList()).Get()).IsNull());
}

// Write-back copies the value of each changed entry into its record and
// leaves the records of unchanged entries as they are.
TEST_F(EnabledTableTest, WriteBackCopiesOnlyChangedEntries) {
    ObjectRef<KVEnabled> switched = Record(kNode, 1, true);
    ObjectRef<KVEnabled> setAgain = Record(kNode, 2, false);
    ObjectRef<KVEnabled> untouched = Record(kView, 3, true);
    ObjectRef<KVEnabled> backAndForth = Record(kView, 4, true);
    ASSERT_TRUE(fTable.Load(fDatabase.get()));
    EXPECT_FALSE(fTable.HasChanges());

    fTable.FindEntry(kNode, 2)->SetEnabled(false);
    EXPECT_FALSE(fTable.HasChanges()) << "the same value is no change";
    fTable.FindEntry(kNode, 1)->SetEnabled(false);
    EXPECT_TRUE(fTable.HasChanges());
    fTable.FindEntry(kView, 4)->SetEnabled(false);
    fTable.FindEntry(kView, 4)->SetEnabled(true);
    // Records whose entries did not change keep whatever they hold.
    untouched->fEnabled = 0;
    setAgain->fEnabled = 1;
    backAndForth->fEnabled = 0;

    fTable.WriteBackChanges();
    EXPECT_FALSE(switched->IsEnabled());
    EXPECT_TRUE(setAgain->IsEnabled());
    EXPECT_FALSE(untouched->IsEnabled());
    EXPECT_TRUE(backAndForth->IsEnabled());
    EXPECT_TRUE(fTable.HasChanges()) << "write-back clears no flag";

    // Saved with the game.
    fDatabase->CommitState();
    fTable.Unload();
    for (ObjectRef<KVEnabled>* record : {&switched, &setAgain, &untouched, &backAndForth}) record->Reset();
    ASSERT_TRUE(fDatabase->CloseSavedStateStore());
    ASSERT_TRUE(fDatabase->OpenState(GameDatabase::kModeReadWrite));
    ASSERT_TRUE(fTable.Load(fDatabase.get()));
    EXPECT_FALSE(fTable.IsEnabled(kNode, 1));
    EXPECT_TRUE(fTable.IsEnabled(kView, 4));
}

}  // namespace
