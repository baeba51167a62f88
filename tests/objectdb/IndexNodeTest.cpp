/*
 * Exercises the shared tree code of index nodes through small leaves of 8 or 32 long keys: search,
 * splitting, merging, removal, stored records and attributes. Insertions and removals answer a new
 * root when the old one is replaced, and the tests take it over before going on. A root either has
 * a holder, which is told of replacements, or belongs to the database, which is told according to
 * the tree's ID. After a change CheckTree verifies the structure and returns the keys for
 * comparison. The test store records allocations, frees and root changes, and its last variant
 * alters a node in the middle of a split.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "objectdb/objects/PersistentMemory.h"
#include "tests/objectdb/NodeTestSupport.h"

using namespace nodetest;

namespace KESTRO_UNITY_ID {

class IndexNodeTest : public ::testing::Test {
protected:
    // The leaf classes must be registered before a node can be fetched by class ID. Tests without
    // this fixture register them on their own.
    void SetUp() override { RegisterLeaves(); }
    TestObjectStore fStore;
    CurrentDatabaseScope fScope{&fStore};
};

// Keys in even steps: Keys(0, 4, 10) gives 0, 10, 20, 30.
std::vector<int32_t> Keys(int32_t from, int32_t count, int32_t step) {
    std::vector<int32_t> keys;
    for (int32_t i = 0; i < count; ++i) keys.push_back(from + i * step);
    return keys;
}

// --- Search inside a leaf ---------------------------------------------------

struct SearchCase {
    const char* fName;
    int32_t fKey;
    int16_t fIndex;
    int32_t fOutcome;
};

class LeafSearchTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(LeafSearchTest, EqualitySelectOnTenTwentyThirty) {
    RegisterLeaves();
    Leaf32 leaf;
    // The keys go straight into the array, so the search is tested without relying on insertion.
    // The order must be ascending, and the count has to follow each key.
    for (int32_t key : {10, 20, 30}) leaf.fKeys[leaf.fCount++] = key;
    CNeoLongSelect select(kKeyTag, GetParam().fKey);
    // The starting values of -1 are none of the expected answers, so a result left unset shows.
    int16_t index = -1;
    int32_t outcome = -1;
    int32_t result = -1;
    EXPECT_EQ(leaf.Search(&select, index, outcome, result), &leaf);
    EXPECT_EQ(index, GetParam().fIndex);
    EXPECT_EQ(outcome, GetParam().fOutcome);
    leaf.fParent = nullptr;
}

// The outcome is 2 for an equal key, 0 between two keys, 4 below all and 1 above all. Without a
// match the index is where the key would go: 25 lies between 20 and 30 and gives 2, and 35 gives
// 3, one past the end.
INSTANTIATE_TEST_SUITE_P(Codes, LeafSearchTest,
                         ::testing::Values(SearchCase{"Match", 20, 1, 2}, SearchCase{"Between", 25, 2, 0},
                                           SearchCase{"BeforeAll", 5, 0, 4}, SearchCase{"AfterAll", 35, 3, 1},
                                           SearchCase{"FirstEntry", 10, 0, 2}, SearchCase{"LastEntry", 30, 2, 2}),
                         [](const auto& info) { return std::string(info.param.fName); });

TEST(LeafSearch, EmptyLeafAnswersNoNodeAndNullSelectTheFirstEntry) {
    RegisterLeaves();
    Leaf32 leaf;
    CNeoLongSelect select(kKeyTag, 1);
    int16_t index = 5;
    int32_t outcome = 0;
    int32_t result = 0;
    EXPECT_EQ(leaf.Search(&select, index, outcome, result), nullptr);
    // The index is reset from 5 to 0 although no node is answered, and the outcome of 1 is the
    // same as for a key above all entries.
    EXPECT_EQ(index, 0);
    EXPECT_EQ(outcome, 1);
    leaf.fKeys[leaf.fCount++] = 4;
    EXPECT_EQ(leaf.Search(nullptr, index, outcome, result), &leaf);
    EXPECT_EQ(outcome, 2);
    EXPECT_EQ(result, 2);
}

// --- Splitting a full root --------------------------------------------------

struct SplitCase {
    // The insertion position in a root of 32 entries, and the entry counts of the two leaves after
    // it.
    const char* fName;
    int16_t fAt;
    int16_t fLeftCount;
    int16_t fRightCount;
};

class RootSplitTest : public IndexNodeTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(RootSplitTest, FullRootSplitsUnderNewInnerRoot) {
    Tree<Leaf32> tree(42);
    for (int32_t key : Keys(0, 32, 10)) tree.Append(key);
    CNeoIndexNode* old = tree.Root();
    ASSERT_TRUE(old->Leaf());
    // The keys are 10 apart, so this one falls just before position fAt: 95 between 90 and 100 for
    // position 10, -5 before all for 0, and 315 behind 310 for 32.
    const int32_t key = GetParam().fAt * 10 - 5;
    CNeoIndexNode* answer = old->InsertAt(GetParam().fAt, &key, 0);

    ASSERT_NE(answer, nullptr);
    auto* root = dynamic_cast<CNeoInode*>(answer);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->Root());
    // The new root takes over the tree's ID and its holder. The old root becomes an ordinary
    // child, with the ID 0 for the first entry, and its new sibling gets 1.
    EXPECT_EQ(root->fID, 42);
    EXPECT_EQ(root->fParent, tree.fHolder);
    ASSERT_EQ(root->Count(), 2);
    EXPECT_EQ(root->fEntries[0].fChild, old);
    EXPECT_FALSE(old->Root());
    EXPECT_EQ(old->fID, 0);
    EXPECT_EQ(root->fEntries[1].fChild->fID, 1);
    EXPECT_EQ(old->Count(), GetParam().fLeftCount);
    EXPECT_EQ(root->fEntries[1].fChild->Count(), GetParam().fRightCount);
    // The insertion was made on the node directly, so the tree has to be given the new root by
    // hand.
    tree.Take(answer);

    std::vector<int32_t> expected = Keys(0, 32, 10);
    expected.insert(expected.begin() + GetParam().fAt, key);
    EXPECT_EQ(CheckTree(tree.Root(), tree.fHolder, 42).fKeys, expected);
}

// A full leaf is divided 16 and 16, and the new key joins the half it belongs to: positions 0 and
// 10 give 17 and 16, position 16 gives 16 and 17. Only an append at the very end moves nothing and
// starts a new leaf with one entry.
INSTANTIATE_TEST_SUITE_P(Positions, RootSplitTest,
                         ::testing::Values(SplitCase{"InsertAt10", 10, 17, 16}, SplitCase{"AppendAt32", 32, 32, 1},
                                           SplitCase{"InsertAt0", 0, 17, 16}, SplitCase{"InsertAt16", 16, 16, 17}),
                         [](const auto& info) { return std::string(info.param.fName); });

TEST_F(IndexNodeTest, StoredRootSplitGivesNewNodesFileSpaceButNoObjectID) {
    Tree<Leaf32> tree(7);
    for (int32_t key : Keys(0, 32, 1)) tree.Append(key);
    // The root must have file space before it splits, since it is a stored root whose split gives
    // the new nodes space as well.
    tree.Root()->AddToFile();
    const int32_t nextID = fStore.fNextID;
    tree.Append(32);
    auto* root = dynamic_cast<CNeoInode*>(tree.Root());
    ASSERT_NE(root, nullptr);
    EXPECT_NE(root->fMark, 0u);
    EXPECT_NE(root->fEntries[1].fMark, 0u);
    // The parent's entry and the child must name the same place in the file, because the entry is
    // what leads to the child once the tree is read back.
    EXPECT_EQ(root->fEntries[1].fMark, root->fEntries[1].fChild->fMark);
    EXPECT_EQ(fStore.fNextID, nextID);
    EXPECT_EQ(root->fEntries[1].fChild->fID, 1);
    CheckTree(root, tree.fHolder, 7);
}

// --- Removal -----------------------------------------------------------------

struct UnderflowCase {
    // The leaf counts are those before one entry is removed from the right leaf.
    const char* fName;
    int fCapacity;
    int fLeft;
    int fRight;
    bool fMerges;
};

class UnderflowTest : public IndexNodeTest, public ::testing::WithParamInterface<UnderflowCase> {
protected:
    template <class LeafT>
    void Run() {
        const UnderflowCase& c = GetParam();
        Holder* holder = new Holder();
        std::vector<int32_t> all = Keys(0, c.fLeft + c.fRight, 1);
        std::vector<int32_t> left(all.begin(), all.begin() + c.fLeft);
        std::vector<int32_t> right(all.begin() + c.fLeft, all.end());
        holder->fRoot = BuildTwoLevel<LeafT>({left, right}, 9, holder);
        CNeoIndexNode* rightLeaf = holder->fRoot->LastLeaf();
        // Removing the first entry of the right leaf also changes the lowest key below the
        // parent's second entry. If the leaves merge, the inner root has one child left, and that
        // leaf is answered as the new root.
        CNeoIndexNode* answer = rightLeaf->RemoveEntry(0);
        if (answer != nullptr) holder->fRoot = answer;
        // The keys count up from 0, so the first key of the right leaf equals its position, fLeft.
        all.erase(all.begin() + c.fLeft);
        CNeoIndexNode* root = holder->fRoot;
        EXPECT_EQ(CheckTree(root, holder, 9).fKeys, all);
        EXPECT_EQ(root->Leaf(), c.fMerges);
        // The link to the holder is cut before either is released, so the root does not point to a
        // holder that is gone.
        root->fParent = nullptr;
        root->ReleaseRef();
        holder->ReleaseRef();
    }
};

TEST_P(UnderflowTest, RightLeafBelowHalfMergesIntoLeftWhenBothFit) {
    if (GetParam().fCapacity == 8) {
        Run<Leaf8>();
    } else {
        Run<Leaf32>();
    }
}

// A leaf has to fall below half its capacity, and both have to fit in one: 17 + 15 = 32 merges,
// and 18 + 15 = 33 does not. With 16 + 16 the entries would fit, but 16 is not below half. For
// capacity 8, 5 + 3 merges, while 4 + 4 and 6 + 3 do not.
INSTANTIATE_TEST_SUITE_P(
    Thresholds, UnderflowTest,
    ::testing::Values(UnderflowCase{"Cap32DropsTo15", 32, 17, 16, true}, UnderflowCase{"Cap32DropsTo16", 32, 16, 17, false},
                      UnderflowCase{"Cap32LeftTooFull", 32, 18, 16, false}, UnderflowCase{"Cap8DropsTo3", 8, 5, 4, true},
                      UnderflowCase{"Cap8DropsTo4", 8, 4, 5, false}, UnderflowCase{"Cap8LeftTooFull", 8, 6, 4, false}),
    [](const auto& info) { return std::string(info.param.fName); });

TEST_F(IndexNodeTest, LeftTooFullMergesWithRightNeighbour) {
    Holder* holder = new Holder();
    holder->fRoot = BuildTwoLevel<Leaf8>({{0, 1, 2, 3, 4, 5, 6, 7}, {8, 9, 10, 11}, {12, 13, 14, 15}}, 9, holder);
    auto* root = static_cast<CNeoInode*>(holder->fRoot);
    CNeoIndexNode* middle = root->fEntries[1].fChild;
    CNeoIndexNode* third = root->fEntries[2].fChild;
    // The middle leaf drops to 3 entries. With the left one that makes 11, too many for 8, but
    // with the right one 3 + 4 = 7. The root keeps two children and stays, so no new root is
    // answered.
    EXPECT_EQ(middle->RemoveEntry(0), nullptr);
    ASSERT_EQ(root->Count(), 2);
    EXPECT_EQ(root->fEntries[1].fChild, middle);
    EXPECT_EQ(middle->Count(), 7);
    (void)third;
    EXPECT_EQ(CheckTree(root, holder, 9).fKeys, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15}));
    root->fParent = nullptr;
    root->ReleaseRef();
    holder->ReleaseRef();
}

TEST_F(IndexNodeTest, EmptiedLeafLeavesParentAndGivesUpItsFileSpace) {
    Tree<Leaf8> tree(9);
    for (int32_t key : Keys(0, 9, 1)) tree.Append(key);  // leaves of 8 and 1
    tree.Root()->AddToFile();
    auto* root = static_cast<CNeoInode*>(tree.Root());
    // The marks are copied now because the removal gives up both nodes.
    const uint32_t lonelyMark = root->fEntries[1].fMark;
    const uint32_t rootMark = root->fMark;
    const int replaceCalls = tree.fHolder->fReplaceCalls;
    // Key 8 is the only entry of the second leaf, so the removal empties it.
    EXPECT_TRUE(tree.Remove(8));
    // The inner root was left with one child, which took its place.
    EXPECT_EQ(tree.fHolder->fReplaceCalls, replaceCalls + 1);
    EXPECT_TRUE(tree.Root()->Leaf());
    EXPECT_EQ(CheckTree(tree.Root(), tree.fHolder, 9).fKeys, Keys(0, 8, 1));
    // The store notes every extent given back, so a freed mark can be looked up afterwards.
    const auto freed = [&](uint32_t mark) {
        return std::any_of(fStore.fFrees.begin(), fStore.fFrees.end(), [&](const auto& e) { return e.fMark == mark; });
    };
    EXPECT_TRUE(freed(lonelyMark));
    EXPECT_TRUE(freed(rootMark));
}

// The tree's ID decides whom the change concerns: 5 is the free list, 3 the class index, and for
// any other ID, such as 7, the database gets neither call.
struct EmptyRootCase {
    const char* fName;
    int32_t fTreeId;
    size_t fFreeListCalls;
    size_t fClassIndexCalls;
};

class EmptyRootTest : public IndexNodeTest, public ::testing::WithParamInterface<EmptyRootCase> {};

TEST_P(EmptyRootTest, LastEntryOfHolderlessRootTellsTheDatabase) {
    auto* root = new Leaf8();
    root->fID = GetParam().fTreeId;
    const int32_t key = 1;
    // One entry in an empty leaf cannot split it, so the root stays and null is answered.
    EXPECT_EQ(root->InsertAt(0, &key, 0), nullptr);
    root->AddToFile();
    const uint32_t mark = root->fMark;
    // The database's reference goes with the emptied root.
    EXPECT_EQ(root->RemoveEntry(0), nullptr);
    ASSERT_EQ(fStore.fFreeListRoots.size(), GetParam().fFreeListCalls);
    ASSERT_EQ(fStore.fClassIndexRoots.size(), GetParam().fClassIndexCalls);
    if (!fStore.fFreeListRoots.empty()) {
        // A null node tells the database that the tree has no root any more.
        EXPECT_EQ(fStore.fFreeListRoots[0].fNode, nullptr);
    }
    if (!fStore.fClassIndexRoots.empty()) {
        EXPECT_EQ(fStore.fClassIndexRoots[0].fNode, nullptr);
    }
    ASSERT_FALSE(fStore.fFrees.empty());
    EXPECT_EQ(fStore.fFrees.back().fMark, mark);
}

INSTANTIATE_TEST_SUITE_P(Trees, EmptyRootTest,
                         ::testing::Values(EmptyRootCase{"FreeList", 5, 1, 0}, EmptyRootCase{"ClassIndex", 3, 0, 1},
                                           EmptyRootCase{"OtherTree", 7, 0, 0}),
                         [](const auto& info) { return std::string(info.param.fName); });

TEST_F(IndexNodeTest, EmptiedRootWithHolderIsReplacedByNothing) {
    Tree<Leaf8> tree(9);
    tree.Insert(4);
    CNeoIndexNode* root = tree.Root();
    // Without this reference the removal would end the node's life and the checks below would read
    // freed memory. The count of 1 at the end shows that the tree has given up its own reference.
    root->AddRef();  // keep it to look at
    EXPECT_TRUE(tree.Remove(4));
    EXPECT_EQ(tree.fHolder->fRoot, nullptr);
    EXPECT_EQ(root->fParent, nullptr);
    EXPECT_EQ(root->fRefCnt, 1);
    root->ReleaseRef();
}

TEST_F(IndexNodeTest, MovedHolderlessRootIsHandedToTheDatabase) {
    for (int32_t id : {3, 5}) {
        auto* root = new Leaf8();
        root->fID = id;
        root->AddToFile();
        // A root without a holder has no parent entry that records its place, so the database must
        // hear of the new mark: once for the class index, ID 3, and once for the free list, ID 5.
        root->MoveTo(root->fMark + 64);
        root->ReleaseRef();
    }
    ASSERT_EQ(fStore.fClassIndexRoots.size(), 1u);
    ASSERT_EQ(fStore.fFreeListRoots.size(), 1u);
}

// --- Model-checked random sequences ------------------------------------------

struct ModelCase {
    // One random run: the leaf capacity, the seed, the number of steps, the range that keys are
    // drawn from, and whether the tree lives in the file.
    const char* fName;
    int fCapacity;
    uint32_t fSeed;
    int fSteps;
    int fKeyRange;
    bool fStored;
};

class ModelTest : public IndexNodeTest, public ::testing::WithParamInterface<ModelCase> {
protected:
    template <class LeafT>
    void Run() {
        const ModelCase& c = GetParam();
        // The generator's numbers are fixed by the standard, and taking remainders instead of
        // using a library distribution keeps a run the same on every platform.
        std::mt19937 random(c.fSeed);
        // A stored run uses the ID 5, so that root changes are reported to the database as those
        // of the free list. Other runs use an ID without such a meaning.
        Tree<LeafT> tree(c.fStored ? 5 : 11, !c.fStored);
        if (c.fStored) tree.Root()->AddToFile();
        std::multiset<int32_t> model;
        int depthChanges = 0;
        for (int step = 0; step < c.fSteps; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            const int32_t key = static_cast<int32_t>(random() % static_cast<uint32_t>(c.fKeyRange));
            // Grow for the first part of the run, then shrink towards empty.
            const bool grow = step < c.fSteps / 2 ? random() % 4 != 0 : random() % 4 == 0;
            // An empty model has no key to remove, so the step inserts whatever the draw was.
            if (grow || model.empty()) {
                tree.Insert(key);
                model.insert(key);
            } else {
                // The victim is picked from the model, so the tree must hold it and the removal
                // has to succeed.
                const int32_t victim = *std::next(model.begin(), static_cast<long>(random() % model.size()));
                ASSERT_TRUE(tree.Remove(victim));
                // Erasing by iterator takes out a single copy. Erasing by value would drop all
                // duplicates, while the tree loses only one.
                model.erase(model.find(victim));
            }
            if (c.fStored) {
                // The database's own tree: new roots reach it through the
                // answers and, on collapse, through SetFreeListRoot.
                if (!fStore.fFreeListRoots.empty()) {
                    // Only the last report counts, as it names the present root. The list is
                    // cleared so that the next step sees its own reports alone.
                    if (fStore.fFreeListRoots.back().fNode != nullptr) tree.fRoot = fStore.fFreeListRoots.back().fNode;
                    fStore.fFreeListRoots.clear();
                }
            }
            if (tree.Root() == nullptr) {
                // Emptied root: the database was told, the tree starts again.
                ASSERT_TRUE(model.empty());
                // The new root needs the same ID, holder and file space as the first one had, or
                // the steps after it would test a different kind of tree.
                auto* fresh = new LeafT();
                fresh->fID = tree.fTreeId;
                fresh->fParent = tree.fHolder;
                tree.fRoot = fresh;
                if (tree.fHolder != nullptr) tree.fHolder->fRoot = fresh;
                if (c.fStored) fresh->AddToFile();
                continue;
            }
            const Shape shape = CheckTree(tree.Root(), tree.fHolder, tree.fTreeId);
            // Stops at the first broken shape, since the steps after it would only repeat the
            // failure.
            if (HasFailure()) return;
            ASSERT_EQ(shape.fKeys, std::vector<int32_t>(model.begin(), model.end()));
            // Looks for two neighbouring leaves of unequal depth. Finding none means that all
            // leaves lie at the same depth.
            if (std::adjacent_find(shape.fLeafDepths.begin(), shape.fLeafDepths.end(), std::not_equal_to<>()) !=
                shape.fLeafDepths.end()) {
                ++depthChanges;
            }
            if (c.fStored) {
                CNeoIndexNode* root = tree.Root();
                EXPECT_NE(root->fMark, 0u);
            }
        }
        EXPECT_EQ(depthChanges, 0) << "leaves at different depths";
    }
};

TEST_P(ModelTest, TreeMatchesSortedModelAfterEveryStep) {
    if (GetParam().fCapacity == 8) {
        Run<Leaf8>();
    } else {
        Run<Leaf32>();
    }
}

// A range of 20 over 1500 steps makes duplicates certain, while wide ranges make the tree grow
// deeper. The last run repeats the small leaves with a tree kept in the file.
INSTANTIATE_TEST_SUITE_P(
    Sequences, ModelTest,
    ::testing::Values(ModelCase{"Cap8Small", 8, 1, 600, 50, false}, ModelCase{"Cap8Deep", 8, 2, 3000, 5000, false},
                      ModelCase{"Cap8Duplicates", 8, 3, 1500, 20, false},
                      ModelCase{"Cap32Deep", 32, 4, 3000, 100000, false},
                      ModelCase{"Cap8StoredFreeListTree", 8, 5, 1500, 3000, true}),
    [](const auto& info) { return std::string(info.param.fName); });

// --- Stored records -----------------------------------------------------------

TEST_F(IndexNodeTest, LeafRecordBytesAndReadBack) {
    auto* leaf = new Leaf8();
    leaf->fID = 5;
    for (int32_t key : {1, 0x0A0B0C0D}) leaf->fKeys[leaf->fCount++] = key;
    leaf->AddToFile();
    fStore.WriteObject(leaf);
    // Flags C0 00 (leaf and root, bit-reversed), version 1, count 2, keys.
    const std::vector<uint8_t> golden = {0xC0, 0x00, 0, 0, 0, 1, 0x00, 0x02, 0, 0, 0, 1, 0x0A, 0x0B, 0x0C, 0x0D};
    EXPECT_EQ(fStore.FileBytes(leaf->fMark, 16), golden);
    // The length is that of a full leaf, 6 + 2 + 32 = 40 bytes, although only 16 are filled here.
    EXPECT_EQ(leaf->StoredLength(&fStore.fFormat), 6 + 2 + 8 * 4);

    // The record holds no ID, so the caller passes the 5, and the loaded node must carry it.
    CNeoIndexNode* loaded = CNeoIndexNode::FetchNode(Leaf8::kClassId, leaf->fMark, nullptr, 5);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->ClassId(), Leaf8::kClassId);
    EXPECT_TRUE(loaded->Leaf());
    EXPECT_TRUE(loaded->Root());
    EXPECT_EQ(loaded->fID, 5);
    EXPECT_EQ(loaded->fMark, leaf->fMark);
    ASSERT_EQ(loaded->Count(), 2);
    EXPECT_EQ(KeyAt(loaded, 1), 0x0A0B0C0D);
    loaded->ReleaseRef();
    leaf->ReleaseRef();
}

TEST_F(IndexNodeTest, StoredTreeReadsBackNodeByNode) {
    Tree<Leaf8> tree(Leaf8::kClassId, false);
    // With 100 keys and 8 to a leaf there are at least 13 leaves, so the root is an inner node.
    // The keys are inserted shuffled, so leaves split at different places.
    std::vector<int32_t> keys = Keys(0, 100, 3);
    std::shuffle(keys.begin(), keys.end(), std::mt19937(7));
    for (int32_t key : keys) tree.Insert(key);
    std::sort(keys.begin(), keys.end());
    CNeoIndexNode* root = tree.Root();
    root->AddToFile();
    // The changed nodes must be written and flushed before the tree is fetched again by its mark.
    root->Commit(fStore.GetStream(), true, false, true);
    fStore.GetStream()->Flush(false);

    // Names the leaves' class while the loaded tree is walked from its root down.
    SavedValue<int32_t> indexClass(&CurrentIndexClass, Leaf8::kClassId);
    CNeoIndexNode* loaded = CNeoIndexNode::FetchNode(Leaf8::kClassId, root->fMark, nullptr, root->fID);
    ASSERT_NE(loaded, nullptr);
    EXPECT_FALSE(loaded->Leaf());
    std::vector<int32_t> read;
    for (CNeoIndexNode* leaf = loaded->FirstLeaf(); leaf != nullptr; leaf = leaf->NextLeaf()) {
        for (int16_t i = 0; i < leaf->Count(); ++i) read.push_back(KeyAt(leaf, i));
    }
    EXPECT_EQ(read, keys);
    CheckTree(loaded, nullptr, Leaf8::kClassId);
    loaded->ReleaseRef();
}

struct BadCountCase {
    const char* fName;
    int32_t fClassId;
    int16_t fCount;
};

class BadCountTest : public IndexNodeTest, public ::testing::WithParamInterface<BadCountCase> {};

TEST_P(BadCountTest, StoredCountAboveCapacityFailsAndLeavesNothing) {
    const uint32_t mark = fStore.AllocateSpace(400);
    CNeoStream* stream = fStore.GetStream();
    stream->SetMark(mark);
    // An inner node's record has the leaf flag clear and only the root flag set, 0x40 instead of
    // 0xC0, so that the flags agree with the class being fetched.
    const uint8_t flags[2] = {GetParam().fClassId == CNeoInode::kClassId ? uint8_t{0x40} : uint8_t{0xC0}, 0};
    stream->WriteBytes(flags, 2, kNeoNullTag);
    stream->WriteLong(1, kNeoNullTag);
    stream->WriteShort(GetParam().fCount, kNeoNullTag);
    // Numbers to serve as entries: for the leaf counts of 9 and 33 the data is all there, and only
    // the count is wrong.
    for (int i = 0; i < 100; ++i) stream->WriteLong(i, kNeoNullTag);
    stream->Flush(false);

    const int32_t inUse = PersistentMemoryInUse;
    CNeoIndexNode* loaded = nullptr;
    const int32_t failed =
        CNeoFailure::Try([&] { loaded = CNeoIndexNode::FetchNode(GetParam().fClassId, mark, nullptr, 3); });
    EXPECT_EQ(failed, CNeoFailure::kBadData);
    EXPECT_EQ(loaded, nullptr);
    // The node made for reading must be released when the read fails, so the memory in use has to
    // be back at its earlier value.
    EXPECT_EQ(PersistentMemoryInUse, inUse);
}

// Each count is just over the capacity, far over it, or negative. A test against the upper bound
// alone would let -1 pass.
INSTANTIATE_TEST_SUITE_P(Records, BadCountTest,
                         ::testing::Values(BadCountCase{"Leaf8Count9", Leaf8::kClassId, 9},
                                           BadCountCase{"Leaf32Count33", Leaf32::kClassId, 33},
                                           BadCountCase{"Leaf32NegativeCount", Leaf32::kClassId, -1},
                                           BadCountCase{"InodeCount33", CNeoInode::kClassId, 33},
                                           BadCountCase{"InodeCount300", CNeoInode::kClassId, 300}),
                         [](const auto& info) { return std::string(info.param.fName); });

TEST_F(IndexNodeTest, UnregisteredLeafClassFailsWith28532) {
    auto* leaf = new Leaf8();
    leaf->AddToFile();
    fStore.WriteObject(leaf);
    // The record itself is a proper one, so the failure can come only from the class ID 88, which
    // has no registered class.
    const int32_t failed = CNeoFailure::Try([&] { CNeoIndexNode::FetchNode(88, leaf->fMark, nullptr, 0); });
    EXPECT_EQ(failed, CNeoFailure::kUnregisteredClass);
    leaf->ReleaseRef();
}

// --- Attributes ----------------------------------------------------------------

TEST(IndexNodeAttributes, CountAndEntryFollowThePersistentAttributes) {
    RegisterLeaves();
    auto* leaf = new Leaf8();
    // The index counts through the base class's attributes first, so the node's own two tags
    // follow at 14 and 15.
    int16_t index = 14;
    EXPECT_EQ(leaf->AttributeTag(index), CNeoIndexNode::kCountTag);
    index = 15;
    EXPECT_EQ(leaf->AttributeTag(index), CNeoIndexNode::kEntryTag);
    // Past the last tag the answer is null, and the index is reduced by the 16 positions passed:
    // 17 - 16 = 1.
    index = 17;
    EXPECT_EQ(leaf->AttributeTag(index), kNeoNullTag);
    EXPECT_EQ(index, 1);

    // Written as a short and read back as a long, so the count is converted on the way.
    const int16_t three = 3;
    EXPECT_TRUE(leaf->SetAttribute(CNeoIndexNode::kCountTag, kValueShor, &three));
    int32_t count = 0;
    EXPECT_TRUE(leaf->GetAttribute(CNeoIndexNode::kCountTag, kValueLong, &count));
    EXPECT_EQ(count, 3);
    void* entry = nullptr;
    EXPECT_TRUE(leaf->GetAttribute(CNeoIndexNode::kEntryTag, kValuePtr, &entry));
    EXPECT_EQ(entry, leaf->EntryAt(0));
    EXPECT_FALSE(leaf->SetAttribute(CNeoIndexNode::kEntryTag, kValuePtr, &entry));

    // The leaf holds 8 entries, so 9 must fail, and it must do so before the count is changed.
    const int16_t tooMany = 9;
    EXPECT_EQ(CNeoFailure::Try([&] { leaf->SetAttribute(CNeoIndexNode::kCountTag, kValueShor, &tooMany); }),
              CNeoFailure::kBadData);
    EXPECT_EQ(leaf->Count(), 3);
    leaf->ReleaseRef();
}

// --- Insertion in the free-space list while allocation takes entries ----------

// A database whose allocations can run a test's action first, as the free
// list's own allocations may take extents out of the node being split.
class ReentrantStore : public TestObjectStore {
public:
    uint32_t AllocateSpace(int32_t length) override {
        ++fCalls;
        // The action runs before the space is taken, and from a copy, so it may clear or replace
        // fOnAllocate while it runs. Each call has a new number, so an action that waits for one
        // number does not run again when it allocates itself.
        if (fOnAllocate) {
            auto action = fOnAllocate;
            action(fCalls);
        }
        return TestObjectStore::AllocateSpace(length);
    }
    std::function<void(int)> fOnAllocate;
    int fCalls = 0;
};

class FreeListSplitTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterLeaves(); }
    bool Freed(uint32_t mark) const {
        return std::any_of(fStore.fFrees.begin(), fStore.fFrees.end(), [&](const auto& e) { return e.fMark == mark; });
    }
    ReentrantStore fStore;
    CurrentDatabaseScope fScope{&fStore};
};

TEST_F(FreeListSplitTest, RootEmptiedWhileNewRootIsMadeTakesTheEntryAlone) {
    auto* root = new Leaf8();
    root->fID = 5;
    for (int32_t key : Keys(0, 8, 8)) root->fKeys[root->fCount++] = key;
    root->AddToFile();
    // Counting starts over here, so that call 1 is the first allocation of the insertion and not
    // one from the setup.
    fStore.fCalls = 0;
    fStore.fOnAllocate = [&](int call) {
        if (call == 1) {
            while (root->Count() > 0) root->RemoveEntry(0);
        }
    };
    const int32_t key = 100;
    // Position 8 was right when the call began, but the action empties the root during the first
    // allocation, so the key must end up at index 0 instead.
    CNeoIndexNode* answer = root->InsertAt(8, &key, 0);
    fStore.fOnAllocate = nullptr;
    ASSERT_EQ(answer, root);
    EXPECT_TRUE(root->Root());
    EXPECT_EQ(root->fID, 5);
    EXPECT_EQ(root->fParent, nullptr);
    ASSERT_EQ(root->Count(), 1);
    EXPECT_EQ(KeyAt(root, 0), 100);
    // Emptying a root without a holder gives up the database's reference, so the insertion has to
    // keep the node alive meanwhile and leave it with exactly one reference.
    EXPECT_EQ(root->fRefCnt, 1);
    // The new root's file space went back.
    EXPECT_TRUE(Freed(fStore.fAllocations.back().fMark));
    root->ReleaseRef();
}

TEST_F(FreeListSplitTest, EntriesLostWhileSiblingIsMadeAbandonTheSplit) {
    auto* root = new Leaf8();
    root->fID = 5;
    for (int32_t key : Keys(0, 8, 8)) root->fKeys[root->fCount++] = key;
    root->AddToFile();
    const size_t allocationsBefore = fStore.fAllocations.size();
    fStore.fCalls = 0;
    fStore.fOnAllocate = [&](int call) {
        // The first allocation is for the new root and the second for the sibling. Losing entry 7,
        // the key 56, at that moment makes room in the old leaf.
        if (call == 2) root->RemoveEntry(7);
    };
    const int32_t key = 100;
    CNeoIndexNode* answer = root->InsertAt(8, &key, 0);
    fStore.fOnAllocate = nullptr;
    EXPECT_EQ(answer, root);
    EXPECT_EQ(root->fParent, nullptr);
    ASSERT_EQ(fStore.fAllocations.size(), allocationsBefore + 2);
    // Both the new root's and the sibling's space went back.
    EXPECT_TRUE(Freed(fStore.fAllocations[allocationsBefore].fMark));
    EXPECT_TRUE(Freed(fStore.fAllocations[allocationsBefore + 1].fMark));
    // Seven keys, 0 to 48, are left and the new one makes eight, which fit in the one leaf, so no
    // split is needed any more.
    std::vector<int32_t> expected = Keys(0, 7, 8);
    expected.push_back(100);
    EXPECT_EQ(CheckTree(root, nullptr, 5).fKeys, expected);
    root->ReleaseRef();
}

TEST_F(FreeListSplitTest, EntriesLostWhileParentTakesSiblingKeepEveryEntryOnce) {
    std::vector<std::vector<int32_t>> leaves;
    std::vector<int32_t> expected;
    // Builds 32 leaves, as many as an inner node holds. The first is full with 8 keys, so
    // inserting there splits the leaf and then its parent too.
    for (int32_t i = 0; i < 32; ++i) {
        std::vector<int32_t> keys = Keys(i * 100, i == 0 ? 8 : 4, 1);
        expected.insert(expected.end(), keys.begin(), keys.end());
        leaves.push_back(keys);
    }
    CNeoInode* root = BuildTwoLevel<Leaf8>(leaves, 5, nullptr);
    root->AddToFile();
    CNeoIndexNode* first = root->fEntries[0].fChild;
    const size_t allocationsBefore = fStore.fAllocations.size();
    fStore.fCalls = 0;
    // Call 1 is the leaf's sibling; call 2 the new root of the full parent.
    fStore.fOnAllocate = [&](int call) {
        // By now the leaf's sibling exists and the parent is being split to take it, when key 7
        // leaves the first leaf.
        if (call == 2) first->RemoveEntry(7);
    };
    const int32_t key = 50;
    CNeoIndexNode* answer = first->InsertAt(8, &key, 0);
    fStore.fOnAllocate = nullptr;
    ASSERT_NE(answer, nullptr);
    // The leaf no longer needs its sibling, but the parent's split has gone ahead, so the tree
    // ends up with a new root above the old one.
    EXPECT_NE(answer, root);
    const uint32_t siblingMark = fStore.fAllocations[allocationsBefore].fMark;
    EXPECT_TRUE(Freed(siblingMark));
    // Key 7 is gone and 50 stands in its place, behind 6 and before 100, so the total stays 132. A
    // key lost or held twice would show in the comparison.
    expected.erase(expected.begin() + 7);
    expected.insert(expected.begin() + 7, 50);
    EXPECT_EQ(CheckTree(answer, nullptr, 5).fKeys, expected);
    answer->ReleaseRef();
}

}  // namespace
