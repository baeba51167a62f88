/*
 * Checks the untyped doubly linked list of machine words: its links, its count and the one cursor
 * it carries. Most tests fill a short list, put the cursor somewhere, run one operation and
 * compare both the words and the cursor index afterwards. Words does the structural check on the
 * way, so a broken back link or a wrong count fails in whichever test caused it. Insertions and
 * removals run as tables of cases on [1, 2, 3], while swapping, appending and linking a free node
 * have tests of their own.
 */
#include "collections/LinkedList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace KESTRO_UNITY_ID {

// Walks the list both ways and checks every link against the count; answers the
// words front to back.
std::vector<StoredWord> Words(const LinkedList& list)
{
    std::vector<StoredWord> forward;
    const ListNode* previous = nullptr;
    for (const ListNode* node = list.First(); node != nullptr; node = node->fNext) {
        // The first node is compared with null, so this also checks that nothing is linked in
        // front of the head.
        EXPECT_EQ(node->fPrev, previous);
        forward.push_back(node->Word());
        previous = node;
    }
    // By now previous is the node the walk ended on, or null for an empty list, which is what Last
    // must answer in either case.
    EXPECT_EQ(list.Last(), previous);
    EXPECT_EQ(forward.size(), list.Count());
    EXPECT_EQ(list.IsEmpty(), list.Count() == 0);
    std::vector<StoredWord> backward;
    for (const ListNode* node = list.Last(); node != nullptr; node = node->fPrev) {
        // Inserting at the front turns the walk from the tail back into front-to-back order, so
        // that the two vectors can be compared directly.
        backward.insert(backward.begin(), node->Word());
    }
    EXPECT_EQ(backward, forward);
    return forward;
}

// Each AddTail makes its node current, so a filled list has its cursor on the last word. A test
// that needs another starting point must move it.
void Fill(LinkedList& list, std::initializer_list<StoredWord> words)
{
    for (StoredWord word : words) {
        list.AddTail(word);
    }
}

TEST(LinkedListTest, NewListIsEmptyWithoutCursor)
{
    LinkedList list;
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.First(), nullptr);
    EXPECT_EQ(list.Last(), nullptr);
    EXPECT_EQ(list.Current(), nullptr);
    EXPECT_EQ(list.CurrentIndex(), -1);
}

TEST(LinkedListTest, AddTailOnEmptyListMakesOneNodeHeadTailAndCurrent)
{
    LinkedList list;
    ASSERT_TRUE(list.AddTail(7));
    EXPECT_EQ(list.Count(), 1u);
    EXPECT_NE(list.First(), nullptr);
    EXPECT_EQ(list.First(), list.Last());
    EXPECT_EQ(list.Current(), list.First());
    EXPECT_EQ(Words(list), std::vector<StoredWord>{7});
}

TEST(LinkedListTest, WordsKeepEveryBitOfAPointer)
{
    LinkedList list;
    // Uses both 32-bit halves: a node that kept just the lower half would give back 0x9ABCDEF0.
    const StoredWord wide = static_cast<StoredWord>(0x123456789ABCDEF0ull);
    list.AddTail(wide);
    EXPECT_EQ(list.First()->Word(), wide);
}

// One insertion on the list [1, 2, 3] with the cursor at a given index (-1: none).
struct InsertCase {
    // Becomes the last part of the test's name, so it must be unique in its table and made of
    // letters and digits.
    std::string name;
    int32_t cursor;
    std::function<bool(LinkedList&)> insert;
    std::vector<StoredWord> expected;
    // The index after the insertion, counted in the longer list.
    int32_t expectedCurrent;
};

class LinkedListInsertTest : public testing::TestWithParam<InsertCase> {};

TEST_P(LinkedListInsertTest, InsertsAndMakesTheNewNodeCurrent)
{
    const InsertCase& c = GetParam();
    LinkedList list;
    Fill(list, {1, 2, 3});
    // A cursor of -1 turns into 0xFFFFFFFF here, an index past the end, and seeking there leaves
    // no current node. The next check confirms the starting point before the operation runs.
    list.SeekTo(static_cast<uint32_t>(c.cursor));
    ASSERT_EQ(list.CurrentIndex(), c.cursor);
    EXPECT_TRUE(c.insert(list));
    EXPECT_EQ(Words(list), c.expected);
    EXPECT_EQ(list.CurrentIndex(), c.expectedCurrent);
    // The starting list holds no 9, so this word proves that the cursor is on the inserted node
    // and not on a neighbour.
    EXPECT_EQ(list.Current()->Word(), 9u);
}

// Without a cursor both relative insertions append. InsertAt goes by its index and not by the
// cursor: 1 puts the 9 between 1 and 2, while 3, 8 and 0xFFFFFFFF, at or past the count, all
// append. The cursor starts away from the expected index, or on none, except where the new node
// takes the current one's place, as in BeforeHead.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinkedListInsertTest,
    testing::Values(
        InsertCase{"AddHead", 1, [](LinkedList& l) { return l.AddHead(9); }, {9, 1, 2, 3}, 0},
        InsertCase{"AddTail", 0, [](LinkedList& l) { return l.AddTail(9); }, {1, 2, 3, 9}, 3},
        InsertCase{"AfterInner", 1, [](LinkedList& l) { return l.InsertAfterCurrent(9); }, {1, 2, 9, 3}, 2},
        InsertCase{"AfterTail", 2, [](LinkedList& l) { return l.InsertAfterCurrent(9); }, {1, 2, 3, 9}, 3},
        InsertCase{"AfterWithoutCursorAppends", -1, [](LinkedList& l) { return l.InsertAfterCurrent(9); }, {1, 2, 3, 9}, 3},
        InsertCase{"BeforeHead", 0, [](LinkedList& l) { return l.InsertBeforeCurrent(9); }, {9, 1, 2, 3}, 0},
        InsertCase{"BeforeInner", 2, [](LinkedList& l) { return l.InsertBeforeCurrent(9); }, {1, 2, 9, 3}, 2},
        InsertCase{"BeforeWithoutCursorAppends", -1, [](LinkedList& l) { return l.InsertBeforeCurrent(9); }, {1, 2, 3, 9}, 3},
        InsertCase{"AtZeroPrepends", -1, [](LinkedList& l) { return l.InsertAt(0, 9); }, {9, 1, 2, 3}, 0},
        InsertCase{"AtInner", -1, [](LinkedList& l) { return l.InsertAt(1, 9); }, {1, 9, 2, 3}, 1},
        InsertCase{"AtLastIndex", -1, [](LinkedList& l) { return l.InsertAt(2, 9); }, {1, 2, 9, 3}, 2},
        InsertCase{"AtCountAppends", 0, [](LinkedList& l) { return l.InsertAt(3, 9); }, {1, 2, 3, 9}, 3},
        InsertCase{"PastCountAppends", 0, [](LinkedList& l) { return l.InsertAt(8, 9); }, {1, 2, 3, 9}, 3},
        InsertCase{"AllBitsIndexAppends", 0, [](LinkedList& l) { return l.InsertAt(0xFFFFFFFFu, 9); }, {1, 2, 3, 9}, 3}),
    [](const testing::TestParamInfo<InsertCase>& info) { return info.param.name; });

TEST(LinkedListTest, InsertionsAtTheCursorOfAnEmptyListMakeTheOnlyNode)
{
    for (bool after : {true, false}) {
        LinkedList list;
        // With no node there is no cursor either, so both calls take the appending path and must
        // set head, tail and cursor together.
        EXPECT_TRUE(after ? list.InsertAfterCurrent(4) : list.InsertBeforeCurrent(4));
        EXPECT_EQ(Words(list), std::vector<StoredWord>{4});
        EXPECT_EQ(list.Current(), list.First());
    }
}

TEST(LinkedListTest, NodeAtReachesEveryIndexAndNothingBeyond)
{
    LinkedList list;
    Fill(list, {10, 11, 12, 13, 14});
    for (uint32_t index = 0; index < 5; ++index) {
        ASSERT_NE(list.NodeAt(index), nullptr);
        // The word at index i is 10 + i, so a walk that stops one node early or late gives the
        // wrong word.
        EXPECT_EQ(list.NodeAt(index)->Word(), 10 + index);
    }
    EXPECT_EQ(list.NodeAt(5), nullptr);
    // The largest index must answer null as well; taken as -1 it could pass a signed range check.
    EXPECT_EQ(list.NodeAt(0xFFFFFFFFu), nullptr);
    EXPECT_EQ(LinkedList().NodeAt(0), nullptr);
}

TEST(LinkedListTest, CurrentIndexCountsNodesBeforeTheCursor)
{
    LinkedList list;
    Fill(list, {10, 11, 12, 13});
    list.Rewind();
    EXPECT_EQ(list.CurrentIndex(), 0);
    list.CursorToTail();
    EXPECT_EQ(list.CurrentIndex(), 3);
    list.SeekTo(2);
    EXPECT_EQ(list.CurrentIndex(), 2);
    // Null is the way to say that no node is current, and the index for that is -1.
    list.SetCurrent(nullptr);
    EXPECT_EQ(list.CurrentIndex(), -1);
}

TEST(LinkedListTest, SteppingOffAnEndLeavesTheCursorOnNone)
{
    LinkedList list;
    Fill(list, {1, 2});
    list.CursorToTail();
    // The first step leaves the tail for no node. Stepping on from there, in either direction,
    // stays on none and does not wrap round to an end.
    EXPECT_EQ(list.Advance(), nullptr);
    EXPECT_EQ(list.Advance(), nullptr);
    EXPECT_EQ(list.CursorPrev(), nullptr);
    list.Rewind();
    EXPECT_EQ(list.CursorPrev(), nullptr);
    // The cursor fell off the front just before; advancing does not bring it back to the head,
    // which takes a Rewind.
    EXPECT_EQ(list.Advance(), nullptr);
    EXPECT_FALSE(list.HasCurrent());
}

// One removal on the list [1, 2, 3] with the cursor at a given index.
struct RemoveCase {
    std::string name;
    int32_t cursor;
    std::function<bool(LinkedList&)> remove;
    // What the lambda answers. For operations that answer a node, the lambda compares that node
    // with the expected one and passes on the outcome.
    bool expectedResult;
    std::vector<StoredWord> expected;
    int32_t expectedCurrent;
};

class LinkedListRemoveTest : public testing::TestWithParam<RemoveCase> {};

TEST_P(LinkedListRemoveTest, RemovesAndMovesTheCursorOnlyWhenItsNodeGoes)
{
    const RemoveCase& c = GetParam();
    LinkedList list;
    Fill(list, {1, 2, 3});
    list.SeekTo(static_cast<uint32_t>(c.cursor));
    EXPECT_EQ(c.remove(list), c.expectedResult);
    EXPECT_EQ(Words(list), c.expected);
    EXPECT_EQ(list.CurrentIndex(), c.expectedCurrent);
}

// The cursor belongs to a node, not to an index. In FirstKeepsOtherCursor it is on word 3 at index
// 2; once word 1 is gone the same node is at index 1. If the removed node is the current one, the
// cursor goes to none, not to a neighbour. Indexes at or past the count and null nodes remove
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinkedListRemoveTest,
    testing::Values(
        RemoveCase{"FirstWhileCurrent", 0, [](LinkedList& l) { return l.RemoveFirst(); }, true, {2, 3}, -1},
        RemoveCase{"FirstKeepsOtherCursor", 2, [](LinkedList& l) { return l.RemoveFirst(); }, true, {2, 3}, 1},
        RemoveCase{"LastWhileCurrent", 2, [](LinkedList& l) { return l.RemoveLast(); }, true, {1, 2}, -1},
        RemoveCase{"LastKeepsOtherCursor", 1, [](LinkedList& l) { return l.RemoveLast(); }, true, {1, 2}, 1},
        RemoveCase{"Current", 1, [](LinkedList& l) { return l.RemoveCurrent(); }, true, {1, 3}, -1},
        RemoveCase{"CurrentWithoutCursor", -1, [](LinkedList& l) { return l.RemoveCurrent(); }, false, {1, 2, 3}, -1},
        RemoveCase{"AtIndex", 2, [](LinkedList& l) { return l.RemoveAt(1); }, true, {1, 3}, 1},
        RemoveCase{"AtCount", 0, [](LinkedList& l) { return l.RemoveAt(3); }, false, {1, 2, 3}, 0},
        RemoveCase{"AtAllBits", 0, [](LinkedList& l) { return l.RemoveAt(0xFFFFFFFFu); }, false, {1, 2, 3}, 0},
        RemoveCase{"NullNode", 0, [](LinkedList& l) { return l.RemoveNode(nullptr); }, false, {1, 2, 3}, 0},
        RemoveCase{"RemoveAnswersFollower", 0,
                   [](LinkedList& l) {
                       // Looked up before the removal, because afterwards the same node is found
                       // at index 1.
                       ListNode* follower = l.NodeAt(2);
                       return l.Remove(l.NodeAt(1)) == follower;
                   },
                   true, {1, 3}, 0},
        RemoveCase{"RemoveOfTailAnswersNull", 0,
                   [](LinkedList& l) { return l.Remove(l.Last()) == nullptr; }, true, {1, 2}, 0},
        RemoveCase{"RemoveNullAnswersNull", 0,
                   [](LinkedList& l) { return l.Remove(nullptr) == nullptr; }, true, {1, 2, 3}, 0}),
    [](const testing::TestParamInfo<RemoveCase>& info) { return info.param.name; });

TEST(LinkedListTest, RemovalsOnAnEmptyListAnswerFalse)
{
    LinkedList list;
    EXPECT_FALSE(list.RemoveFirst());
    EXPECT_FALSE(list.RemoveLast());
    EXPECT_FALSE(list.RemoveCurrent());
    EXPECT_FALSE(list.RemoveAt(0));
    // False here means that there was nothing to remove, not that the list is in a bad state.
    EXPECT_FALSE(list.RemoveAll());
}

TEST(LinkedListTest, RemoveAllEmptiesAndReportsThatThereWasSomething)
{
    LinkedList list;
    Fill(list, {1, 2, 3});
    EXPECT_TRUE(list.RemoveAll());
    EXPECT_TRUE(Words(list).empty());
    EXPECT_FALSE(list.HasCurrent());
    // The emptied list must have reset head, tail and cursor, or this insertion would link to a
    // node that is gone.
    EXPECT_TRUE(list.AddHead(5)); // still usable afterwards
    EXPECT_EQ(Words(list), std::vector<StoredWord>{5});
}

TEST(LinkedListTest, SwapExchangesWordsAndKeepsNodesAndCursor)
{
    LinkedList list;
    Fill(list, {1, 2, 3});
    ListNode* first = list.First();
    ListNode* last = list.Last();
    list.SetCurrent(first);
    list.Swap(first, last);
    EXPECT_EQ(Words(list), (std::vector<StoredWord>{3, 2, 1}));
    // The head is still the same node and only its word changed from 1 to 3, so node pointers held
    // elsewhere stay valid but see another word.
    EXPECT_EQ(list.First(), first);
    EXPECT_EQ(list.Current(), first);

    // Swapping a node with itself or with null must leave the words as they are.
    list.Swap(first, first);
    list.Swap(first, nullptr);
    EXPECT_EQ(Words(list), (std::vector<StoredWord>{3, 2, 1}));
}

TEST(LinkedListTest, AppendMovesEveryNodeOfTheOtherList)
{
    LinkedList list;
    Fill(list, {1, 2});
    // Filling left the cursor at index 1. Setting it to 0 shows that Append keeps it, where
    // appending word by word would move it to index 4.
    list.Rewind();
    LinkedList other;
    Fill(other, {3, 4, 5});
    list.Append(other);
    EXPECT_EQ(Words(list), (std::vector<StoredWord>{1, 2, 3, 4, 5}));
    EXPECT_EQ(list.CurrentIndex(), 0);
    // The nodes change owner, so the other list must let go of them and of its cursor; otherwise
    // both lists would reach the same nodes.
    EXPECT_TRUE(Words(other).empty());
    EXPECT_FALSE(other.HasCurrent());
}

TEST(LinkedListTest, AppendIntoAnEmptyListTakesOverHeadAndTail)
{
    LinkedList list;
    LinkedList other;
    Fill(other, {3, 4});
    list.Append(other);
    EXPECT_EQ(Words(list), (std::vector<StoredWord>{3, 4}));
    // The other list had its tail current, but the cursor is not taken over with the nodes.
    EXPECT_FALSE(list.HasCurrent());
}

TEST(LinkedListTest, AppendOfItselfOrOfAnEmptyListChangesNothing)
{
    LinkedList list;
    Fill(list, {1, 2});
    // Moving nodes out of the list into itself would join the tail to its own head, so this call
    // has to do nothing.
    list.Append(list);
    LinkedList empty;
    list.Append(empty);
    EXPECT_EQ(Words(list), (std::vector<StoredWord>{1, 2}));
    EXPECT_EQ(list.CurrentIndex(), 1);
}

TEST(LinkedListTest, LinkBetweenPlacesAFreeNodeAndMakesItCurrent)
{
    LinkedList list;
    Fill(list, {1, 3});
    ListNode* node = LinkedList::NewNode(2);
    ASSERT_NE(node, nullptr);
    // The two neighbours must be adjacent, since the node is linked directly between them; in this
    // two-node list the head and the tail are.
    EXPECT_TRUE(list.LinkBetween(node, list.First(), list.Last()));
    EXPECT_EQ(Words(list), (std::vector<StoredWord>{1, 2, 3}));
    EXPECT_EQ(list.Current(), node);
    // A null node is refused before anything is linked, which the unchanged count confirms.
    EXPECT_FALSE(list.LinkBetween(nullptr, nullptr, list.First()));
    EXPECT_EQ(list.Count(), 3u);
}

} // namespace
