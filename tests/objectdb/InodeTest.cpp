/*
 * Tests inner index nodes against a test object store: the search for a key, the loading of
 * children, the stored record, walks over the leaves, the collapse of a root, and files whose
 * nodes lead back to themselves. Trees come from shared helpers, either BuildTwoLevel with its
 * leaves spelled out or Tree with ascending keys appended. Tests that reload a node first put it
 * in the file and write it, then fetch it by its mark, which gives a second object apart from the
 * one still in memory.
 */
#include <gtest/gtest.h>

#include "objectdb/base/FailureFrame.h"
#include "objectdb/objects/PersistentMemory.h"
#include "tests/objectdb/NodeTestSupport.h"

using namespace nodetest;

namespace KESTRO_UNITY_ID {

// fStore is declared before fScope because fScope takes its address; members are destroyed in
// reverse order, so the scope ends while the store still exists.
class InodeTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterLeaves(); }
    TestObjectStore fStore;
    CurrentDatabaseScope fScope{&fStore};
};

// One key to look for and where the search must end. In these cases the outcome is 2 for a key
// that is present, 0 for a gap inside a leaf, 4 for a key below the whole tree and 1 for one above
// it. For 105 the index is 2, one past the two entries of the last leaf.
struct DescentCase {
    const char* fName;
    int32_t fKey;
    int fLeaf;  // -1: the last leaf
    int16_t fIndex;
    int32_t fOutcome;
};

class InodeSearchTest : public InodeTest, public ::testing::WithParamInterface<DescentCase> {};

TEST_P(InodeSearchTest, DescendsToLeafAndPosition) {
    Holder* holder = new Holder();
    CNeoInode* root = BuildTwoLevel<Leaf8>({{10, 20, 30}, {40, 50}, {60, 70, 80}, {90, 100}}, 9, holder);
    holder->fRoot = root;
    CNeoLongSelect select(kKeyTag, GetParam().fKey);
    int16_t index = -1;
    int32_t outcome = -1;
    int32_t result = -1;
    CNeoIndexNode* leaf = root->Search(&select, index, outcome, result);
    const int expectedLeaf = GetParam().fLeaf < 0 ? root->Count() - 1 : GetParam().fLeaf;
    EXPECT_EQ(leaf, root->fEntries[expectedLeaf].fChild);
    EXPECT_EQ(index, GetParam().fIndex);
    EXPECT_EQ(outcome, GetParam().fOutcome);
    root->fParent = nullptr;
    root->ReleaseRef();
    holder->ReleaseRef();
}

INSTANTIATE_TEST_SUITE_P(
    Keys, InodeSearchTest,
    ::testing::Values(DescentCase{"BelowEvery", 5, 0, 0, 4}, DescentCase{"AboveEvery", 105, -1, 2, 1},
                      DescentCase{"InFirstLeaf", 20, 0, 1, 2}, DescentCase{"InLastLeaf", 90, 3, 0, 2},
                      DescentCase{"MiddleLeafMatch", 70, 2, 1, 2}, DescentCase{"MiddleLeafGap", 65, 2, 1, 0},
                      DescentCase{"BisectedMatch", 50, 1, 1, 2}),
    [](const auto& info) { return std::string(info.param.fName); });

TEST_F(InodeTest, LoadedChildTakesItsPositionAndParent) {
    Tree<Leaf8> tree(Leaf8::kClassId, false);
    for (int32_t key = 0; key < 40; ++key) tree.Append(key);
    CNeoIndexNode* root = tree.Root();
    root->AddToFile();
    root->Commit(fStore.GetStream(), true, false, true);
    SavedValue<int32_t> indexClass(&CurrentIndexClass, Leaf8::kClassId);
    CNeoIndexNode* loaded = CNeoIndexNode::FetchNode(CNeoInode::kClassId, root->fMark, nullptr, root->fID);
    auto* inner = dynamic_cast<CNeoInode*>(loaded);
    ASSERT_NE(inner, nullptr);
    // The fetched node knows this child only by its mark; the first ObjectAt loads it and later
    // calls hand back the same object.
    EXPECT_EQ(inner->fEntries[3].fChild, nullptr);
    CNeoIndexNode* child = dynamic_cast<CNeoIndexNode*>(inner->ObjectAt(3));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->fID, 3);
    EXPECT_EQ(child->fParent, inner);
    EXPECT_EQ(child->ClassId(), Leaf8::kClassId);
    EXPECT_EQ(inner->fEntries[3].fChild, child);
    // Ascending keys fill the leaves eight at a time, so child 3 starts at 3 * 8 = 24.
    EXPECT_EQ(KeyAt(child, 0), 24);
    EXPECT_EQ(inner->ObjectAt(3), child);
    loaded->ReleaseRef();
}

struct FormatCase {
    const char* fName;
    uint32_t fFormatVersion;
    bool fVersions;
    int32_t fStoredLength;
    std::vector<uint8_t> fBytes;
};

// Not based on InodeTest, since the store's constructor takes a value from the case; the body
// registers the leaves and makes the store current itself.
class InodeRecordTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(InodeRecordTest, RecordHoldsMarksInTheFormatsWidth) {
    RegisterLeaves();
    TestObjectStore store(GetParam().fVersions);
    store.fFormat.fFormatVersion = GetParam().fFormatVersion;
    CurrentDatabaseScope scope(&store);
    auto* root = new CNeoInode(int16_t{2});
    root->fEntries[0].fMark = 0x01020304;
    root->fEntries[1].fMark = 0x0A0B0C0D;
    EXPECT_EQ(root->StoredLength(&store.fFormat), GetParam().fStoredLength);
    root->AddToFile();
    store.WriteObject(root);
    EXPECT_EQ(store.FileBytes(root->fMark, static_cast<uint32_t>(GetParam().fBytes.size())), GetParam().fBytes);

    // The fetch names a leaf class, yet an inner node must come back, so the record decides the
    // kind of node.
    CNeoIndexNode* loaded = CNeoIndexNode::FetchNode(Leaf8::kClassId, root->fMark, nullptr, 0);
    auto* inner = dynamic_cast<CNeoInode*>(loaded);
    ASSERT_NE(inner, nullptr);
    ASSERT_EQ(inner->Count(), 2);
    EXPECT_EQ(inner->fEntries[1].fMark, 0x0A0B0C0Du);
    EXPECT_EQ(inner->fEntries[0].fChild, nullptr);
    loaded->ReleaseRef();
    root->SetCount(0);
    root->ReleaseRef();
}

// The lengths add a prefix, a two-byte count and room for 32 marks: 32 * 4 = 128 bytes, or 32 * 8
// = 256 where four zero bytes follow each mark. The prefix takes 6 bytes with versions and 2
// without. Only the entries in use are compared, 16 or 20 bytes in all.
INSTANTIATE_TEST_SUITE_P(
    Formats, InodeRecordTest,
    ::testing::Values(FormatCase{"Current", 0x501, true, 6 + 2 + 128,
                                 {0x40, 0, 0, 0, 0, 1, 0, 2, 1, 2, 3, 4, 0x0A, 0x0B, 0x0C, 0x0D}},
                      FormatCase{"UpTo0x200", 0x200, false, 2 + 2 + 256,
                                 {0x40, 0, 0, 2, 1, 2, 3, 4, 0, 0, 0, 0, 0x0A, 0x0B, 0x0C, 0x0D, 0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.fName); });

TEST_F(InodeTest, NeighboursCrossParentsAndLeavesWalkBothWays) {
    Tree<Leaf8> tree(Leaf8::kClassId, false);
    // Eight keys to a leaf make 50 leaves, more than the 32 marks one inner node has room for, so
    // a third level is needed and some neighbouring leaves have different parents.
    for (int32_t key = 0; key < 400; ++key) tree.Append(key);
    ASSERT_FALSE(tree.Root()->Leaf());
    ASSERT_FALSE(dynamic_cast<CNeoInode*>(tree.Root())->fEntries[0].fChild->Leaf());  // three levels
    std::vector<int32_t> backwards;
    for (CNeoIndexNode* leaf = tree.Root()->LastLeaf(); leaf != nullptr; leaf = leaf->PreviousLeaf()) {
        for (int16_t i = leaf->Count(); i > 0; --i) backwards.push_back(KeyAt(leaf, static_cast<int16_t>(i - 1)));
    }
    ASSERT_EQ(backwards.size(), 400u);
    EXPECT_EQ(backwards.front(), 399);
    EXPECT_TRUE(std::is_sorted(backwards.rbegin(), backwards.rend()));
}

TEST_F(InodeTest, RootLeftWithOneChildIsReplacedByIt) {
    Holder* holder = new Holder();
    CNeoInode* root = BuildTwoLevel<Leaf8>({{1, 2, 3, 4, 5, 6, 7, 8}, {9}}, 12, holder);
    holder->fRoot = root;
    CNeoIndexNode* first = root->fEntries[0].fChild;
    // Key 9 is alone in its leaf, so removing it empties the leaf and leaves the root with one
    // child. That child must then move into the root's place, taking over its ID 12 and the holder
    // as parent.
    EXPECT_EQ(root->fEntries[1].fChild->RemoveEntry(0), nullptr);
    EXPECT_EQ(holder->fRoot, first);
    EXPECT_TRUE(first->Root());
    EXPECT_EQ(first->fID, 12);
    EXPECT_EQ(first->fParent, holder);
    CheckTree(first, holder, 12);
    first->fParent = nullptr;
    first->ReleaseRef();
    holder->ReleaseRef();
}

}  // namespace

namespace KESTRO_UNITY_ID {

struct PurgingWalk {
    CNeoIndexNode* fRoot = nullptr;
    std::vector<int32_t> fKeys;
};

// Visits an entry and then purges the whole tree, as a fetch that runs short of
// memory would.
CNeoPersist* RecordAndPurge(CNeoIndexNode* leaf, int16_t index, uintptr_t, void* data) {
    auto* walk = static_cast<PurgingWalk*>(data);
    walk->fKeys.push_back(KeyAt(leaf, index));
    // Asks for far more than a tree of 100 keys can give back, so the purge has no reason to stop
    // early.
    int32_t need = 1 << 30;
    walk->fRoot->Purge(need);
    return nullptr;
}

TEST_F(InodeTest, WalkKeepsItsNodesWhileVisitorsPurge) {
    Tree<Leaf8> tree(Leaf8::kClassId, false);
    std::vector<int32_t> keys;
    for (int32_t key = 0; key < 100; ++key) {
        tree.Append(key);
        keys.push_back(key);
    }
    CNeoIndexNode* root = tree.Root();
    root->AddToFile();
    // Committed first so that the nodes are in the file and a purged one can be read back.
    root->Commit(fStore.GetStream(), true, false, true);
    SavedValue<int16_t> pass(&PersistentPurgePass, int16_t{5});  // inner nodes purge too
    PurgingWalk walk{root, {}};
    CNeoIndexNode::VisitFrom(root, nullptr, &RecordAndPurge, &walk);
    EXPECT_EQ(walk.fKeys, keys);
}

// A damaged file whose inner node leads back to itself or to its parent must
// fail as bad data, not load copies of the same nodes until memory runs out.
// Every record claims to be a root, as a damaged one may.
struct LoopCase {
    const char* fName;
    // False: both entries of the root lead to the root itself. True: they lead to the child, whose
    // entries lead back to the root.
    bool fThroughChild;
};

class InodeLoopTest : public InodeTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(InodeLoopTest, NodesLeadingBackFailAsBadData) {
    auto* root = new CNeoInode(int16_t{2});
    auto* child = new CNeoInode(int16_t{2});
    root->AddToFile();
    child->AddToFile();
    for (CNeoInodeEntry& entry : root->fEntries) entry.fMark = GetParam().fThroughChild ? child->fMark : root->fMark;
    for (CNeoInodeEntry& entry : child->fEntries) entry.fMark = root->fMark;
    fStore.WriteObject(root);
    fStore.WriteObject(child);

    SavedValue<int32_t> indexClass(&CurrentIndexClass, Leaf8::kClassId);
    CNeoIndexNode* loaded = CNeoIndexNode::FetchNode(CNeoInode::kClassId, root->fMark, nullptr, 0);
    ASSERT_NE(loaded, nullptr);
    ASSERT_TRUE(loaded->Root());
    CNeoIndexNode* leaf = nullptr;
    // Try runs the descent and returns its failure code; leaf stays null because the assignment is
    // not reached.
    const int32_t failed = CNeoFailure::Try([&] { leaf = loaded->FirstLeaf(); });
    EXPECT_EQ(failed, CNeoFailure::kBadData);
    EXPECT_EQ(leaf, nullptr);
    // The copies loaded so far go with the node that holds them.
    loaded->ReleaseRef();
    for (CNeoInode* node : {root, child}) {
        node->SetCount(0);
        node->ReleaseRef();
    }
}

INSTANTIATE_TEST_SUITE_P(Loops, InodeLoopTest,
                         ::testing::Values(LoopCase{"ToItself", false}, LoopCase{"ThroughItsChild", true}),
                         [](const auto& info) { return std::string(info.param.fName); });

}  // namespace
