/*
 * Walks cursors over a small tree of integer keys and checks where they stand after stepping,
 * skipping, seeking by key and running off either end. The later tests remove entries under live
 * cursors, which must move to a neighbour or detach from the tree. The fourth constructor argument
 * sets the walking direction: with 1 a cursor starts at the lowest key, with 0 at the highest, and
 * StepBackward leads onward from there in both cases.
 */
#include <gtest/gtest.h>

#include "tests/objectdb/NodeTestSupport.h"

using namespace nodetest;

namespace KESTRO_UNITY_ID {

class CursorTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterLeaves();
        // Each key is ten times its entry's position, so a key read back tells where a cursor
        // stands.
        for (int32_t key = 0; key < 40; ++key) fTree.Append(key * 10);
    }
    // Reads the key from the entry's first bytes; -1 stands for no entry, since no key in these
    // tests is negative.
    static int32_t Key(void* entry) { return entry != nullptr ? *static_cast<int32_t*>(entry) : -1; }

    TestObjectStore fStore;
    // Declared between store and tree so that the store is current while the tree is built and
    // still current while it is destroyed.
    CurrentDatabaseScope fScope{&fStore};
    Tree<Leaf8> fTree{Leaf8::kClassId};
};

TEST_F(CursorTest, StepsAcrossLeavesBothDirections) {
    CNeoCursor up(&fStore, fTree.Root(), nullptr, 1, 0, true);
    std::vector<int32_t> seen{Key(up.CurrentEntry())};
    while (void* entry = up.StepBackward()) seen.push_back(Key(entry));
    ASSERT_EQ(seen.size(), 40u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(up.fState, CNeoCursor::kOffBackwardEnd);
    EXPECT_EQ(Key(up.StepForward()), 390);  // back onto the entry it left
    EXPECT_EQ(Key(up.StepForward()), 380);

    CNeoCursor down(&fStore, fTree.Root(), nullptr, 0, 0, true);
    EXPECT_EQ(Key(down.CurrentEntry()), 390);
    EXPECT_EQ(Key(down.StepBackward()), 380);
    EXPECT_GT(down.fSerial, up.fSerial);
}

TEST_F(CursorTest, StepForwardAfterRestartLeavesOffTheFront) {
    CNeoCursor cursor(&fStore, fTree.Root(), nullptr, 1, 0, true);
    // Stepping off the front keeps the position, so the next step the other way returns entry 0
    // itself, not 10.
    EXPECT_EQ(cursor.StepForward(), nullptr);
    EXPECT_EQ(cursor.fState, CNeoCursor::kOffForwardEnd);
    EXPECT_EQ(Key(cursor.StepBackward()), 0);
}

TEST_F(CursorTest, ScanAllSkipsEntriesTheSelectRefuses) {
    CNeoLongSelect atLeast(kKeyTag, 155);
    atLeast.SetMatchMask(6);  // greater or equal
    CNeoCursor cursor(&fStore, fTree.Root(), &atLeast, 1, 0, true);
    EXPECT_EQ(Key(cursor.CurrentEntry()), 160);
    int seen = 1;
    while (cursor.StepBackward() != nullptr) ++seen;
    // Keys 160 to 390 make 24 entries; the count starts at 1 for the entry the cursor already
    // stands on.
    EXPECT_EQ(seen, 24);
}

TEST_F(CursorTest, SeekByKeyStandsOnTheMatchingEntry) {
    CNeoLongSelect equal(kKeyTag, 230);
    CNeoCursor cursor(&fStore, fTree.Root(), &equal, 1, 0, false);
    cursor.fScanAll = 0;
    // Finds the position anew, now that scan all is clear.
    cursor.Restart();
    EXPECT_EQ(Key(cursor.CurrentEntry()), 230);
    EXPECT_EQ(equal.MatchMask(), DatabaseSelect::kEqual);
    // With scan all clear, the first refused entry ends the walk.
    EXPECT_EQ(cursor.StepBackward(), nullptr);
}

TEST_F(CursorTest, SkipCountsEntriesAcrossLeaves) {
    CNeoCursor cursor(&fStore, fTree.Root(), nullptr, 1, 0, true);
    EXPECT_TRUE(cursor.Skip(0));
    EXPECT_EQ(Key(cursor.CurrentEntry()), 0);
    EXPECT_TRUE(cursor.Skip(17));
    EXPECT_EQ(Key(cursor.CurrentEntry()), 170);
    // From position 17 back 9 is position 8, the first entry of the second leaf.
    EXPECT_TRUE(cursor.Skip(-9));
    EXPECT_EQ(Key(cursor.CurrentEntry()), 80);
    // Beyond the tree: the position stays and the cursor is off the end.
    EXPECT_EQ(cursor.SkipEntries(100), 69);
    EXPECT_EQ(Key(cursor.fNode->EntryAt(cursor.fIndex)), 80);
    EXPECT_EQ(cursor.fState, CNeoCursor::kOffBackwardEnd);
}

TEST(CursorEmpty, CursorOnEmptyTreeHasNoEntry) {
    RegisterLeaves();
    TestObjectStore store;
    CurrentDatabaseScope scope(&store);
    Tree<Leaf8> tree(Leaf8::kClassId);
    CNeoCursor cursor(&store, tree.Root(), nullptr, 1, 0, true);
    EXPECT_FALSE(cursor.HasCurrentEntry());
    EXPECT_EQ(cursor.CurrentEntry(), nullptr);
    EXPECT_EQ(cursor.StepBackward(), nullptr);
    EXPECT_EQ(cursor.StepForward(), nullptr);
}

TEST_F(CursorTest, CursorsOnRemovedEntryMoveToANeighbour) {
    CNeoCursor first(&fStore, fTree.Root(), nullptr, 1, 0, true);
    ASSERT_TRUE(first.Skip(8));  // entry 0 of the second leaf
    CNeoCursor second(&fStore, fTree.Root(), nullptr, 0, 0, true);
    // Counted from the other end: position 39 - 31 = 8, the same entry as the first cursor's.
    ASSERT_TRUE(second.Skip(31));
    ASSERT_EQ(Key(first.CurrentEntry()), 80);
    ASSERT_EQ(Key(second.CurrentEntry()), 80);
    ASSERT_TRUE(fTree.Remove(80));
    EXPECT_NE(first.fNode, nullptr);
    EXPECT_NE(second.fNode, nullptr);
    // Each cursor moves on in its own walking direction, the ascending one to 90 and the
    // descending one to 70.
    EXPECT_EQ(Key(first.fNode->EntryAt(first.fIndex)), 90);
    EXPECT_EQ(Key(second.fNode->EntryAt(second.fIndex)), 70);
    // If the cursor already counts 90 as its current entry, the step goes on to 100; otherwise the
    // step itself delivers 90.
    const int32_t next = first.HasCurrentEntry() ? 100 : 90;
    EXPECT_EQ(Key(first.StepBackward()), next);
    CheckTree(fTree.Root(), fTree.fHolder, Leaf8::kClassId);
}

TEST(CursorDetach, CursorsThatCannotLeaveTheEntryAllDetach) {
    RegisterLeaves();
    TestObjectStore store;
    CurrentDatabaseScope scope(&store);
    Tree<Leaf8> tree(Leaf8::kClassId);
    tree.Insert(5);
    CNeoIndexNode* root = tree.Root();
    CNeoCursor a(&store, root, nullptr, 1, 0, true);
    CNeoCursor b(&store, root, nullptr, 0, 0, true);
    root->AddRef();  // keep the emptied root to look at
    // The only entry goes, so neither direction offers a neighbour to move to.
    ASSERT_TRUE(tree.Remove(5));
    EXPECT_EQ(a.fNode, nullptr);
    EXPECT_EQ(a.fState, CNeoCursor::kNoTree);
    EXPECT_EQ(b.fNode, nullptr);
    EXPECT_EQ(b.fState, CNeoCursor::kNoTree);
    EXPECT_EQ(root->fCursors, nullptr);
    // The one reference left is the test's own, released below.
    EXPECT_EQ(root->fRefCnt, 1);
    root->ReleaseRef();
}

TEST_F(CursorTest, RemoveCurrentAndInsertObjectGoThroughTheNode) {
    CNeoCursor cursor(&fStore, fTree.Root(), nullptr, 1, 0, true);
    ASSERT_TRUE(cursor.Skip(3));
    // What RemoveCurrent returns is handed to the tree before fTree.Root() is read again for the
    // check.
    fTree.Take(cursor.RemoveCurrent());
    EXPECT_NE(Key(cursor.fNode->EntryAt(cursor.fIndex)), 30);
    const Shape shape = CheckTree(fTree.Root(), fTree.fHolder, Leaf8::kClassId);
    EXPECT_EQ(shape.fKeys.size(), 39u);
    EXPECT_EQ(std::find(shape.fKeys.begin(), shape.fKeys.end(), 30), shape.fKeys.end());
}

}  // namespace
