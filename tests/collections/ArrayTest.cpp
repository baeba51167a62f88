/*
 * Checks index-addressed sequences from the bottom up: first the bare cursor, then arrays over a
 * borrowed buffer, growing arrays, arrays with a built-in buffer and arrays of machine words. Most
 * tests fill an array, put its cursor somewhere known, run one operation and then compare the
 * counted elements, the capacity and the cursor. Count and capacity are kept apart throughout,
 * since slots between them can be reached but are not yet elements. Larger rules are written as
 * tables that drive parameterized tests, and the growth tables are crossed with a table of
 * operations. The last tests share a table between two threads through its atomic calls.
 */
#include "collections/Array.h"
#include "collections/FixedArray.h"
#include "collections/IndexCursor.h"
#include "collections/InlineArray.h"
#include "collections/WordArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace KESTRO_UNITY_ID {

// Array tests compare this with CurrentIndex() cast to uint32_t, so a signed -1 and this value
// have to be the same bits.
constexpr uint32_t kNone = IndexCursor::kNoIndex;
// What position-returning calls answer when there is no element to name, for example after the
// last element was removed.
constexpr Position kEnd = static_cast<Position>(-1);

// The counted elements, read without touching the cursor or the count.
template <typename T>
std::vector<T> Contents(FixedArray<T>& array)
{
    std::vector<T> out;
    for (uint32_t i = 0; i < array.Count(); ++i) {
        // RefAtIndex is used because the subscript would move the cursor and could raise the
        // count. The dereference needs no null check as long as i stays below Count().
        out.push_back(*array.RefAtIndex(static_cast<int32_t>(i)));
    }
    return out;
}

// Appends the values through AddTail, which leaves the cursor on the last one; tests that need it
// elsewhere move it afterwards. ASSERT_TRUE returns from this helper alone, which is why the
// helper returns void, and the calling test goes on after a failure.
template <typename T>
void Fill(FixedArray<T>& array, const std::vector<T>& values)
{
    for (const T& value : values) {
        ASSERT_TRUE(array.AddTail(value));
    }
}

// ---- IndexCursor ----

enum class CursorOp { Next, Previous, Set, SetCount, ToFirst, ToLast };

// One start state, one move and the expected index. The argument matters to Set and SetCount; rows
// for the other moves pass 0.
struct CursorCase {
    const char* name;
    uint32_t count;
    uint32_t index;
    CursorOp op;
    uint32_t argument;
    uint32_t expectedIndex;
};

class IndexCursorMoves : public ::testing::TestWithParam<CursorCase> {};

TEST_P(IndexCursorMoves, KeepsIndexBelowCount)
{
    const CursorCase& c = GetParam();
    IndexCursor cursor(c.count);
    // Writing the field directly sets the start state without going through Set or the other
    // moves, which are themselves under test here.
    cursor.fIndex = c.index;
    switch (c.op) {
    case CursorOp::Next: cursor.Next(); break;
    case CursorOp::Previous: cursor.Previous(); break;
    case CursorOp::Set: cursor.Set(c.argument); break;
    case CursorOp::SetCount: cursor.SetCount(c.argument); break;
    case CursorOp::ToFirst: cursor.ToFirst(); break;
    case CursorOp::ToLast: cursor.ToLast(); break;
    }
    EXPECT_EQ(cursor.Index(), c.expectedIndex);
    // The invariant behind the table: after a move the cursor names an existing element or none.
    // With a count of 0 just the second is possible.
    EXPECT_TRUE(cursor.Index() == kNone || cursor.Index() < cursor.Count());
}

// Stepping off either end gives none instead of wrapping round, and a cursor on none stays there.
// SetCount pulls a stranded cursor back to the new last element: with count 5 and index 4,
// SetCount(2) gives index 1. Lowering the count to 0 leaves nothing to pull it back to, so it
// becomes none.
INSTANTIATE_TEST_SUITE_P(
    Table, IndexCursorMoves,
    ::testing::Values(CursorCase{"NextFromMiddle", 3, 1, CursorOp::Next, 0, 2},
                      CursorCase{"NextFromLast", 3, 2, CursorOp::Next, 0, kNone},
                      CursorCase{"NextFromNone", 3, kNone, CursorOp::Next, 0, kNone},
                      CursorCase{"NextOnEmpty", 0, kNone, CursorOp::Next, 0, kNone},
                      CursorCase{"PreviousFromFirst", 3, 0, CursorOp::Previous, 0, kNone},
                      CursorCase{"PreviousFromLast", 3, 2, CursorOp::Previous, 0, 1},
                      CursorCase{"PreviousFromNone", 3, kNone, CursorOp::Previous, 0, kNone},
                      CursorCase{"SetInRange", 3, kNone, CursorOp::Set, 2, 2},
                      CursorCase{"SetAtCount", 3, 1, CursorOp::Set, 3, kNone},
                      CursorCase{"SetNone", 3, 1, CursorOp::Set, kNone, kNone},
                      CursorCase{"SetCountBelowCursor", 5, 4, CursorOp::SetCount, 2, 1},
                      CursorCase{"SetCountToZero", 5, 4, CursorOp::SetCount, 0, kNone},
                      CursorCase{"SetCountAboveCursor", 5, 1, CursorOp::SetCount, 9, 1},
                      CursorCase{"SetCountKeepsNone", 5, kNone, CursorOp::SetCount, 2, kNone},
                      CursorCase{"ToFirstOnEmpty", 0, kNone, CursorOp::ToFirst, 0, kNone},
                      CursorCase{"ToLast", 4, kNone, CursorOp::ToLast, 0, 3},
                      CursorCase{"ToLastOnEmpty", 0, kNone, CursorOp::ToLast, 0, kNone}),
    [](const ::testing::TestParamInfo<CursorCase>& info) { return std::string(info.param.name); });

// These queries compute an index from the one passed in, or from the count, so they are checked
// without placing the cursor first.
TEST(IndexCursorIndexes, NeighboursAndEnds)
{
    IndexCursor three(3);
    EXPECT_EQ(three.NextIndex(0), 1u);
    EXPECT_EQ(three.NextIndex(2), kNone);
    EXPECT_EQ(three.NextIndex(kNone), kNone);
    EXPECT_EQ(three.PreviousIndex(2), 1u);
    EXPECT_EQ(three.PreviousIndex(0), kNone);
    EXPECT_EQ(three.PreviousIndex(kNone), kNone);
    EXPECT_EQ(three.FirstIndex(), 0u);
    EXPECT_EQ(three.LastIndex(), 2u);
    EXPECT_EQ(three.LastOrNone(), 2u);

    IndexCursor empty(0);
    EXPECT_EQ(empty.FirstIndex(), kNone);
    // LastIndex answers 0 on an empty cursor although index 0 names no element there; LastOrNone
    // is the query that tells emptiness apart.
    EXPECT_EQ(empty.LastIndex(), 0u);
    EXPECT_EQ(empty.LastOrNone(), kNone);
    EXPECT_EQ(empty.NextIndex(0), kNone);
}

// ---- FixedArray over an owner's buffer ----

// An owner's storage that holds leftovers, so a slot that is counted in without being
// cleared shows.
struct OwnerStorage {
    // Any value other than 0 would do, since cleared slots are expected to read 0.
    static constexpr uint32_t kLeftover = 0xAAAAAAAAu;
    // Ten words, more than the capacity of 4 or 6 that several tests declare, so the words beyond
    // the capacity show whether something wrote past it.
    uint32_t words[10];
    OwnerStorage() { std::fill(std::begin(words), std::end(words), kLeftover); }
};

TEST(FixedArrayInsert, FullArrayRefusesInsteadOfDroppingItsLastElement)
{
    uint32_t words[3] = {1, 2, 3};
    // FixedArray takes buffer, count, capacity, whereas Array takes capacity, count, growth step.
    // Mixing up the two orders compiles, as the numbers convert freely.
    FixedArray<uint32_t> array(words, 3, 3);
    // The cursor has to be on an element here; without one InsertBeforeCurrent and
    // InsertAfterCurrent would refuse for that reason and not because the array is full.
    array.ToIndex(1);

    EXPECT_TRUE(array.IsFull());
    EXPECT_FALSE(array.InsertAt(0, 9));
    EXPECT_FALSE(array.AddHead(9));
    EXPECT_FALSE(array.InsertBeforeCurrent(9));
    EXPECT_FALSE(array.InsertAfterCurrent(9));
    EXPECT_FALSE(array.AddTail(9));
    EXPECT_EQ(Contents(array), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(array.CurrentIndex(), 1);
}

TEST(FixedArrayInsert, InsertingInFrontMovesTheOthersUpAndBecomesCurrent)
{
    OwnerStorage storage;
    FixedArray<uint32_t> array(storage.words, 0, 4);
    Fill(array, {1, 2, 3});

    // With three elements in four slots this uses the last free slot: 1, 2, 3 move to indexes 1 to
    // 3 and 9 takes index 0.
    EXPECT_TRUE(array.InsertAt(0, 9));
    EXPECT_EQ(Contents(array), (std::vector<uint32_t>{9, 1, 2, 3}));
    EXPECT_EQ(array.CurrentIndex(), 0);
    EXPECT_TRUE(array.IsFull());
}

TEST(FixedArrayInsert, PastTheCountRaisesItAndClearsTheGap)
{
    OwnerStorage storage;
    FixedArray<uint32_t> array(storage.words, 0, 10);

    // Inserting at index 5 of an empty array raises the count from 0 to 6. Slots 0 to 4 held
    // leftovers and must read 0 once they count as elements, while slot 6 lies past the new count
    // and stays as it was.
    EXPECT_TRUE(array.InsertAt(5, 7));
    EXPECT_EQ(array.Count(), 6u);
    EXPECT_EQ(Contents(array), (std::vector<uint32_t>{0, 0, 0, 0, 0, 7}));
    EXPECT_EQ(array.CurrentIndex(), 5);
    EXPECT_EQ(storage.words[6], OwnerStorage::kLeftover);

    // Index 10 equals the capacity and is the first one outside it. A refused insertion must leave
    // the count at 6.
    EXPECT_FALSE(array.InsertAt(10, 1));
    EXPECT_FALSE(array.InsertAt(-1, 1));
    EXPECT_EQ(array.Count(), 6u);
}

TEST(FixedArrayInsert, AtTheCursorNeedsACurrentElement)
{
    uint32_t words[4] = {};
    FixedArray<uint32_t> array(words, 0, 4);
    Fill(array, {1, 2});
    array.ToNext(); // off the last element

    EXPECT_FALSE(array.InsertAfterCurrent(5));
    EXPECT_FALSE(array.InsertBeforeCurrent(5));
    array.ToFirst();
    EXPECT_TRUE(array.InsertAfterCurrent(5));
    EXPECT_EQ(array.CurrentIndex(), 1);
    // After 5 went in behind the first element the array is 1, 5, 2 with the cursor on index 1.
    // Inserting 6 before it gives 1, 6, 5, 2, so the cursor keeps index 1 but now names the new
    // element 6, not 5.
    EXPECT_TRUE(array.InsertBeforeCurrent(6));
    EXPECT_EQ(array.CurrentIndex(), 1);
    EXPECT_EQ(Contents(array), (std::vector<uint32_t>{1, 6, 5, 2}));
}

TEST(FixedArrayInsert, ElementFromItsOwnBufferIsCopiedBeforeTheMove)
{
    uint32_t words[4] = {1, 2, 3, 0};
    FixedArray<uint32_t> array(words, 3, 4);

    // The value comes from slot 2 of the buffer that is about to shift. Once the elements have
    // moved up, slot 2 holds 2, so a value read that late would give 2, 1, 2, 3 in place of 3, 1,
    // 2, 3.
    EXPECT_TRUE(array.InsertAt(0, *array.RefAtIndex(2)));
    EXPECT_EQ(Contents(array), (std::vector<uint32_t>{3, 1, 2, 3}));
}

TEST(FixedArrayAccess, ValueAtIndexCountsSlotsInOnlyInsideTheCapacity)
{
    OwnerStorage storage;
    FixedArray<uint32_t> array(storage.words, 0, 10);
    Fill(array, {1, 2, 3});

    // RefAtIndex reaches a slot inside the capacity but past the count, and the write through it
    // leaves the count at 3.
    ASSERT_NE(array.RefAtIndex(7), nullptr);
    *array.RefAtIndex(7) = 77;
    EXPECT_EQ(array.Count(), 3u);

    // ValueAtIndex does count the slot in: the count goes from 3 to 8, slots 3 to 6 are cleared,
    // and slot 7 keeps the 77 written beforehand. Clearing slot 7 as well would lose data stored
    // before it was counted.
    const uint32_t* seventh = array.ValueAtIndex(7);
    ASSERT_EQ(seventh, &storage.words[7]);
    EXPECT_EQ(array.Count(), 8u);
    EXPECT_EQ(Contents(array), (std::vector<uint32_t>{1, 2, 3, 0, 0, 0, 0, 77}))
        << "the gap is cleared, the slot reached keeps what was stored into it";

    // Refused access answers null, both at the capacity and below zero, and the final check shows
    // that none of these calls raised the count.
    EXPECT_EQ(array.ValueAtIndex(10), nullptr);
    EXPECT_EQ(array.ValueAtIndex(-1), nullptr);
    EXPECT_EQ(array.RefAtIndex(10), nullptr);
    EXPECT_EQ(array.RefAtIndex(-1), nullptr);
    EXPECT_EQ(array.RefAtPosition(array.EndPosition()), nullptr);
    EXPECT_EQ(array.ValueAtPosition(array.EndPosition()), nullptr);
    EXPECT_EQ(array.Count(), 8u);
}

TEST(FixedArrayAccess, CurrentElementIsNullWithoutACursor)
{
    uint32_t words[3] = {};
    FixedArray<uint32_t> array(words, 0, 3);
    EXPECT_EQ(array.CurrentRef(), nullptr);
    EXPECT_EQ(array.CurrentValue(), nullptr);
    EXPECT_EQ(array.FirstRef(), nullptr);

    Fill(array, {4, 5});
    EXPECT_EQ(*array.CurrentRef(), 5u);
    // Removing the current element leaves the cursor on none, not on a neighbour, so the relative
    // lookups that follow have no starting point and answer null.
    array.RemoveCurrent();
    EXPECT_EQ(array.CurrentRef(), nullptr);
    EXPECT_EQ(array.CurrentValue(), nullptr);
    EXPECT_EQ(array.NextRef(), nullptr);
    EXPECT_EQ(array.PreviousValue(), nullptr);
}

TEST(FixedArrayAccess, SubscriptCountsTheEntriesAnOwnerFills)
{
    InlineArray<void*, 10> table;
    for (int32_t i = 0; i < 10; ++i) {
        // The subscript answers a pointer to the slot, so the pointer is non-null while the void*
        // stored in the slot is still null. Each step counts slot i in and puts the cursor on it.
        ASSERT_NE(table[i], nullptr);
        EXPECT_EQ(*table[i], nullptr);
    }
    EXPECT_EQ(table.Count(), 10u);
    EXPECT_EQ(table.CurrentIndex(), 9);
    // A subscript past the capacity answers null and still moves the cursor to none, but the count
    // stays at 10.
    EXPECT_EQ(table[10], nullptr);
    EXPECT_EQ(table.CurrentIndex(), -1);
    EXPECT_EQ(table.Count(), 10u);
}

// Buffer, count and capacity that do not fit together; withBuffer decides between a real buffer
// and a null pointer.
struct BadFixedConstruction {
    const char* name;
    bool withBuffer;
    uint32_t count;
    uint32_t capacity;
};

class FixedArrayConstruction : public ::testing::TestWithParam<BadFixedConstruction> {};

TEST_P(FixedArrayConstruction, RefusedBufferLeavesNoElements)
{
    const BadFixedConstruction& c = GetParam();
    uint32_t words[3] = {1, 2, 3};
    // With a count of 5 over a capacity of 3 the result is an array of count 0 and capacity 0. The
    // numbers are not cut down to 3, so the three words in the buffer do not become elements.
    FixedArray<uint32_t> array(c.withBuffer ? words : nullptr, c.count, c.capacity);
    EXPECT_EQ(array.Count(), 0u);
    EXPECT_EQ(array.Size(), 0u);
    EXPECT_TRUE(array.IsEmpty());
    // This fails because the capacity is 0 as well; with just the count reset, the append would
    // still find room.
    EXPECT_FALSE(array.AddTail(4));
    EXPECT_EQ(array.FirstRef(), nullptr);
    EXPECT_EQ(array.RefAtIndex(0), nullptr);
    EXPECT_FALSE(array.RemoveLast());
}

INSTANTIATE_TEST_SUITE_P(Table, FixedArrayConstruction,
                         ::testing::Values(BadFixedConstruction{"NoBuffer", false, 2, 3},
                                           BadFixedConstruction{"CountAboveCapacity", true, 5, 3},
                                           BadFixedConstruction{"NoCapacity", true, 0, 0}),
                         [](const ::testing::TestParamInfo<BadFixedConstruction>& info) {
                             return std::string(info.param.name);
                         });

TEST(FixedArrayConstructionWithCount, KeepsTheOwnersElements)
{
    uint32_t words[4] = {7, 8, 9, 0};
    // The first three words become elements as they are, without being cleared, and the cursor
    // starts on none because nothing was inserted through the array.
    FixedArray<uint32_t> array(words, 3, 4);
    EXPECT_EQ(Contents(array), (std::vector<uint32_t>{7, 8, 9}));
    EXPECT_FALSE(array.HasCurrent());
    EXPECT_EQ(array.Size(), 4u);
    EXPECT_FALSE(array.CanGrow());
    // The buffer belongs to the caller, so its capacity cannot be changed from here, not even on
    // an explicit request.
    EXPECT_FALSE(array.SetCapacity(8));
}

// ---- Removal ----

struct RemoveCase {
    const char* name;
    // Index of the cursor before the removal, or kNone for no current element.
    uint32_t cursor;
    int32_t index;
    bool removed;
    std::vector<uint32_t> after;
    uint32_t cursorAfter;
};

class ArrayRemoveAtIndex : public ::testing::TestWithParam<RemoveCase> {};

TEST_P(ArrayRemoveAtIndex, MovesFollowersDownAndKeepsTheCursorOnItsElement)
{
    const RemoveCase& c = GetParam();
    OwnerStorage storage;
    FixedArray<uint32_t> array(storage.words, 0, 6);
    Fill(array, {10, 20, 30, 40});
    // Fill leaves the cursor on index 3, so it has to be placed anew. For kNone the cast gives -1,
    // which ToIndex takes as a move to none.
    array.ToIndex(static_cast<int32_t>(c.cursor));

    EXPECT_EQ(array.RemoveAtIndex(c.index), c.removed);
    EXPECT_EQ(Contents(array), c.after);
    EXPECT_EQ(static_cast<uint32_t>(array.CurrentIndex()), c.cursorAfter);
    // Four elements were stored, so slot 3 is the one vacated by a removal at any index. After a
    // refusal it still holds 40 and must not be checked for 0.
    if (c.removed) {
        EXPECT_EQ(storage.words[3], 0u) << "the vacated last slot is cleared";
    }
    EXPECT_EQ(storage.words[4], OwnerStorage::kLeftover);
}

// The cursor follows its element, not its number: on index 2 (30), removing index 0 slides 30 to
// index 1 and the cursor goes with it. Removing the element under the cursor leaves none, even
// when a follower slides into its place. Index 5 lies inside the capacity of 6 but past the count
// of 4, so there is nothing to remove.
INSTANTIATE_TEST_SUITE_P(
    Table, ArrayRemoveAtIndex,
    ::testing::Values(RemoveCase{"BeforeCursor", 2, 0, true, {20, 30, 40}, 1},
                      RemoveCase{"UnderCursor", 2, 2, true, {10, 20, 40}, kNone},
                      RemoveCase{"AfterCursor", 1, 3, true, {10, 20, 30}, 1},
                      RemoveCase{"LastUnderCursor", 3, 3, true, {10, 20, 30}, kNone},
                      RemoveCase{"WithoutCursor", kNone, 1, true, {10, 30, 40}, kNone},
                      RemoveCase{"AtCount", 1, 4, false, {10, 20, 30, 40}, 1},
                      RemoveCase{"InsideCapacityPastCount", 1, 5, false, {10, 20, 30, 40}, 1},
                      RemoveCase{"NoIndex", 1, -1, false, {10, 20, 30, 40}, 1}),
    [](const ::testing::TestParamInfo<RemoveCase>& info) { return std::string(info.param.name); });

TEST(ArrayRemoveOnEmpty, EveryArrayAnswersFalse)
{
    uint32_t words[2] = {};
    FixedArray<uint32_t> fixed(words, 0, 2);
    Array<uint32_t> array(4, 0, Array<uint32_t>::kAutoGrow);
    InlineArray<uint32_t, 3> inlined;
    WordArray wordArray;
    // Going through the common base checks one contract for three storage kinds. The array of
    // words is checked separately below because it is not a Sequence of uint32_t.
    std::vector<Sequence<uint32_t>*> arrays = {&fixed, &array, &inlined};
    for (Sequence<uint32_t>* s : arrays) {
        EXPECT_FALSE(s->RemoveFirst());
        EXPECT_FALSE(s->RemoveLast());
        EXPECT_FALSE(s->RemoveCurrent());
        EXPECT_FALSE(s->RemoveCurrentMoveNext());
        // The answer tells whether something was removed, so emptying an empty array is false.
        EXPECT_FALSE(s->RemoveAll());
        EXPECT_EQ(s->RemoveAtPosition(s->EndPosition()), s->EndPosition());
        EXPECT_EQ(s->Count(), 0u);
    }
    EXPECT_FALSE(wordArray.RemoveFirst());
    EXPECT_FALSE(wordArray.RemoveLast());
    EXPECT_EQ(wordArray.Count(), 0u);
}

TEST(ArrayRemoveAtPosition, AnswersTheFollowerOrTheEnd)
{
    Array<uint32_t> array(4, 0, Array<uint32_t>::kAutoGrow);
    Fill(array, {1, 2, 3});

    // Removing position 1 of 1, 2, 3 slides 3 into it, so the follower's position is again 1. A
    // loop that removes while walking must go on from the answer without stepping first, or it
    // would skip an element.
    EXPECT_EQ(array.RemoveAtPosition(1), Position{1});
    EXPECT_EQ(*array.RefAtPosition(1), 3u);
    EXPECT_EQ(array.RemoveAtPosition(1), kEnd);
    EXPECT_EQ(array.RemoveAtPosition(0), kEnd);
    EXPECT_TRUE(array.IsEmpty());
}

TEST(ArrayRemoveCurrentAndMove, CursorEndsOnTheNeighbour)
{
    Array<uint32_t> array(4, 0, Array<uint32_t>::kAutoGrow);
    Fill(array, {1, 2, 3, 4});

    array.ToIndex(1);
    // From 1, 2, 3, 4 with the cursor on 2, this removes 2 and stands on 3. The next call removes
    // 3 and steps back to 1, which leaves 1, 4. Removing the last element and moving next finds no
    // neighbour, so the cursor ends on none.
    EXPECT_TRUE(array.RemoveCurrentMoveNext());
    EXPECT_EQ(*array.CurrentRef(), 3u);
    EXPECT_TRUE(array.RemoveCurrentMovePrevious());
    EXPECT_EQ(*array.CurrentRef(), 1u);
    EXPECT_EQ(Contents(array), (std::vector<uint32_t>{1, 4}));
    array.ToLast();
    EXPECT_TRUE(array.RemoveCurrentMoveNext());
    EXPECT_FALSE(array.HasCurrent());
}

TEST(ArraySwap, ExchangesOnlyCountedElements)
{
    Array<uint32_t> array(4, 0, Array<uint32_t>::kAutoGrow);
    Fill(array, {1, 2, 3});

    array.Swap(0, 2);
    EXPECT_EQ(Contents(array), (std::vector<uint32_t>{3, 2, 1}));
    array.Swap(0, kEnd);
    array.Swap(kEnd, 1);
    // Position 3 is inside the capacity of 4 but past the count of 3. Exchanging with it would
    // pull a cleared slot into the elements, so the call must have no effect.
    array.Swap(1, 3);
    EXPECT_EQ(Contents(array), (std::vector<uint32_t>{3, 2, 1}));
    EXPECT_EQ(*array.RefAtIndex(3), 0u);
}

TEST(ArraySort, SortsThroughIndexPositions)
{
    Array<uint32_t> array(2, 0, Array<uint32_t>::kAutoGrow);
    // 0xFFFFFFFF has to sort as the largest value; a signed comparison would put it first as -1.
    // Five values in a starting capacity of 2 also mean the sort runs on a buffer that has been
    // replaced by growth.
    Fill(array, {5, 0xFFFFFFFFu, 1, 3, 3});
    // The argument selects descending order, so false gives the smallest element first.
    array.Sort(false);
    EXPECT_EQ(Contents(array), (std::vector<uint32_t>{1, 3, 3, 5, 0xFFFFFFFFu}));
    array.Sort(true);
    EXPECT_EQ(Contents(array), (std::vector<uint32_t>{0xFFFFFFFFu, 5, 3, 3, 1}));
    EXPECT_TRUE(array.IsSorted(true));
}

// ---- Array growth ----

struct GrowthCase {
    const char* name;
    uint32_t count; // a full array of this many elements
    // Growth step: -1 lets the array choose, a positive number is a fixed step.
    int32_t growBy;
    uint32_t capacityAfterOneMore;
};

class ArrayGrowth : public ::testing::TestWithParam<GrowthCase> {};

TEST_P(ArrayGrowth, AppendingToAFullArrayAddsOneStep)
{
    const GrowthCase& c = GetParam();
    Array<uint32_t> array(c.count, c.count, c.growBy);
    // The values start at 1 so that an element lost in the move to the new buffer cannot be
    // mistaken for a cleared slot.
    for (uint32_t i = 0; i < c.count; ++i) {
        *array.RefAtIndex(static_cast<int32_t>(i)) = i + 1;
    }
    ASSERT_EQ(array.Size(), c.count);

    EXPECT_TRUE(array.AddTail(c.count + 1));
    EXPECT_EQ(array.Size(), c.capacityAfterOneMore);
    ASSERT_EQ(array.Count(), c.count + 1);
    for (uint32_t i = 0; i <= c.count; ++i) {
        ASSERT_EQ(*array.RefAtIndex(static_cast<int32_t>(i)), i + 1);
    }
    for (uint32_t i = c.count + 1; i < array.Size(); ++i) {
        ASSERT_EQ(*array.RefAtIndex(static_cast<int32_t>(i)), 0u) << "new slots start cleared";
    }
}

// The automatic rows fit a step of one eighth of the count, rounded down and held between 4 and
// 1024. A count of 39 gives 4 and 40 gives 5; 100 gives 12 and so a capacity of 112; 20000 would
// give 2500 but is held to 1024, so 21024. The counts 8191 and 8192 sit on either side of the
// upper limit.
INSTANTIATE_TEST_SUITE_P(
    Table, ArrayGrowth,
    ::testing::Values(GrowthCase{"EmptyAutomatic", 0, -1, 4},
                      GrowthCase{"Count39StepsBy4", 39, -1, 43},
                      GrowthCase{"Count40StepsBy5", 40, -1, 45},
                      GrowthCase{"Count80StepsBy10", 80, -1, 90},
                      GrowthCase{"Count100StepsBy12", 100, -1, 112},
                      GrowthCase{"Count8191StepsBy1023", 8191, -1, 9214},
                      GrowthCase{"Count8192StepsBy1024", 8192, -1, 9216},
                      GrowthCase{"Count20000StepsBy1024", 20000, -1, 21024},
                      GrowthCase{"FixedStep3", 5, 3, 8}),
    [](const ::testing::TestParamInfo<GrowthCase>& info) { return std::string(info.param.name); });

TEST(ArrayGrowthFarIndex, InsertingPastTheStepGrowsToTheIndex)
{
    Array<uint32_t> array(5, 0, 3);
    // One step of 3 would give a capacity of 8, too small for index 20, so the array grows to
    // exactly 21. The slots skipped over count as elements and read 0.
    EXPECT_TRUE(array.InsertAt(20, 9));
    EXPECT_EQ(array.Size(), 21u);
    EXPECT_EQ(array.Count(), 21u);
    EXPECT_EQ(*array.RefAtIndex(20), 9u);
    EXPECT_EQ(*array.RefAtIndex(19), 0u);
    EXPECT_EQ(array.CurrentIndex(), 20);
}

TEST(ArrayGrowthFull, AnArrayThatCannotGrowRejectsEveryInsertion)
{
    // A step of 0 turns growth off, so three elements in a capacity of 3 leave no room.
    Array<uint32_t> array(3, 0, 0);
    Fill(array, {1, 2, 3});
    array.ToIndex(1);

    EXPECT_FALSE(array.CanGrow());
    EXPECT_TRUE(array.IsFull());
    EXPECT_FALSE(array.AddTail(4));
    EXPECT_FALSE(array.AddHead(4));
    EXPECT_FALSE(array.InsertAt(1, 4));
    EXPECT_FALSE(array.InsertAt(7, 4));
    EXPECT_FALSE(array.InsertAfterCurrent(4));
    EXPECT_EQ(Contents(array), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(array.Size(), 3u);

    Array<uint32_t> stepping(2, 2, 2);
    Array<uint32_t> automatic(2, 2, Array<uint32_t>::kAutoGrow);
    // Both arrays hold as many elements as their capacity and still do not report full: IsFull
    // means that another element cannot be added, not that count equals capacity.
    EXPECT_FALSE(stepping.IsFull());
    EXPECT_FALSE(automatic.IsFull());
}

TEST(ArrayGrowthFull, InsertingInFrontOfAFullGrowableArrayKeepsEveryElement)
{
    // The capacity is used up exactly, so the insertion below has to replace the buffer and shift
    // the elements in one go, while its argument still lies in the buffer being replaced. The
    // value must be taken before either happens.
    Array<uint32_t> array(3, 0, Array<uint32_t>::kAutoGrow);
    Fill(array, {1, 2, 3});
    EXPECT_TRUE(array.AddHead(*array.RefAtIndex(2))); // the element moves with the buffer
    EXPECT_EQ(Contents(array), (std::vector<uint32_t>{3, 1, 2, 3}));
    EXPECT_EQ(array.CurrentIndex(), 0);
}

TEST(ArrayGrowthOverflow, SizesThatDoNotFitAreRefused)
{
    // Adding this step to the capacity of 2 gives 2 to the power of 32, which wraps to 0 in 32
    // bits. The growth has to be refused; a wrapped size would lead to a buffer too small for the
    // elements.
    Array<uint32_t> huge(2, 0, -2); // a step of 0xFFFFFFFE elements
    Fill(huge, {1, 2});
    EXPECT_FALSE(huge.AddTail(3));
    EXPECT_EQ(Contents(huge), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(huge.Size(), 2u);

    Array<uint32_t> array(4, 0, Array<uint32_t>::kAutoGrow);
    Fill(array, {1, 2, 3});
    // Read as unsigned, -1 is 0xFFFFFFFF, and the count needed to hold that index would wrap to 0.
    // The array must stay as it is although it may grow.
    EXPECT_FALSE(array.InsertAt(-1, 9));
    EXPECT_EQ(array.ValueAtIndex(-1), nullptr);
    EXPECT_EQ(array.Size(), 4u);
    EXPECT_EQ(array.Count(), 3u);
}

// ---- Growth by reaching an index ----

// Every operation that reaches an index and so grows a growable array to it.
enum class Reach { InsertAt, ToIndex, SetCurrentPosition, ValueAtIndex, ValueAtPosition, Subscript, SeekValue };
// Which field of Reached carries the result of an operation. The enumerators are scoped, so kEnd
// here does not clash with the constant of the same name.
enum class Answer { kInserted, kEnd, kPlace };
// Where the cursor stands after the array has grown to the index. Refused calls follow a slightly
// different rule, handled in their own test.
enum class CursorAfter { kStays, kOnIndex, kNone };

// What one operation is expected to do once it has reached an index by growing the array.
struct ReachRule {
    const char* name;
    Reach reach;
    Answer answer;
    bool countsIn; // the count rises to reach the index
    CursorAfter cursor;
};

// ToIndex and SetCurrentPosition enlarge the buffer without counting the slot in, so the index
// still names no element: they answer the end and leave the cursor on none. The reading operations
// do count it in and answer its place.
const ReachRule kReachRules[] = {
    {"InsertAt", Reach::InsertAt, Answer::kInserted, true, CursorAfter::kOnIndex},
    {"ToIndex", Reach::ToIndex, Answer::kEnd, false, CursorAfter::kNone},
    {"SetCurrentPosition", Reach::SetCurrentPosition, Answer::kEnd, false, CursorAfter::kNone},
    {"ValueAtIndex", Reach::ValueAtIndex, Answer::kPlace, true, CursorAfter::kStays},
    {"ValueAtPosition", Reach::ValueAtPosition, Answer::kPlace, true, CursorAfter::kStays},
    {"Subscript", Reach::Subscript, Answer::kPlace, true, CursorAfter::kOnIndex},
    {"SeekValue", Reach::SeekValue, Answer::kPlace, true, CursorAfter::kOnIndex},
};

// Differs from 0 and from the filled values, which reach 9000 at most, so an inserted element
// cannot be confused with a cleared or an old one.
constexpr uint32_t kInsertedValue = 0xC0FFEEu;

// The defaults are the answers of a refused call. An operation sets one field and leaves the
// others, so a refusal can be checked on all three fields whichever operation ran.
struct Reached {
    bool inserted = false;
    Position position = kEnd;
    const uint32_t* place = nullptr;
};

// Reaches the index through the Sequence interface, as the array's users do.
Reached ReachIndex(Sequence<uint32_t>& array, Reach reach, int32_t index)
{
    // The detour through uint32_t stops a negative index from being sign-extended. Where Position
    // is wider than 32 bits, -1 then becomes 0xFFFFFFFF, a value distinct from kEnd, and tests a
    // different path from the end position.
    const Position p = static_cast<Position>(static_cast<uint32_t>(index));
    Reached r;
    switch (reach) {
    case Reach::InsertAt: r.inserted = array.InsertAt(index, kInsertedValue); break;
    case Reach::ToIndex: r.position = array.ToIndex(index); break;
    case Reach::SetCurrentPosition: r.position = array.SetCurrentPosition(p); break;
    case Reach::ValueAtIndex: r.place = array.ValueAtIndex(index); break;
    case Reach::ValueAtPosition: r.place = array.ValueAtPosition(p); break;
    case Reach::Subscript: r.place = array[index]; break;
    case Reach::SeekValue: r.place = array.SeekValue(index); break;
    }
    return r;
}

struct ReachGrowthCase {
    const char* name;
    uint32_t capacity;
    uint32_t count; // elements 1, 2, ... count
    int32_t growBy;
    int32_t index; // at or past the capacity
    uint32_t capacityAfter;
};

// The new capacity is the larger of capacity plus step and index plus one. With capacity 100 and
// count 50 the step is 50 / 8 = 6, giving 106; a step taken from the capacity would give 112. With
// capacity 5 and step 7, index 9 fits into 12, whereas index 100 needs 101.
const ReachGrowthCase kReachGrowthCases[] = {
    {"AutoCount10StepsBy4", 10, 10, -1, 10, 14},
    {"AutoCount39StepsBy4", 39, 39, -1, 39, 43},
    {"AutoCount40StepsBy5", 40, 40, -1, 40, 45},
    {"AutoCount80StepsBy10", 80, 80, -1, 80, 90},
    {"AutoStepComesFromTheCountNotTheCapacity", 100, 50, -1, 100, 106},
    {"AutoCount9000StepsBy1024", 9000, 9000, -1, 9000, 10024},
    {"AutoWithoutBuffer", 0, 0, -1, 2, 4},
    {"AutoFarIndexGrowsToIt", 4, 3, -1, 1000, 1001},
    {"Step7", 5, 5, 7, 5, 12},
    {"Step7IndexWithinTheStep", 5, 2, 7, 9, 12},
    {"Step7FarIndexGrowsToIt", 5, 5, 7, 100, 101},
};

class ArrayGrowthByReach
    : public ::testing::TestWithParam<std::tuple<ReachRule, ReachGrowthCase>> {};

TEST_P(ArrayGrowthByReach, GrowsByTheRuleKeepingTheElementsAndClearingNewPlaces)
{
    const ReachRule& rule = std::get<0>(GetParam());
    const ReachGrowthCase& c = std::get<1>(GetParam());
    Array<uint32_t> array(c.capacity, c.count, c.growBy);
    ASSERT_EQ(array.Size(), c.capacity);
    for (uint32_t i = 0; i < c.count; ++i) {
        *array.RefAtIndex(static_cast<int32_t>(i)) = i + 1;
    }
    // Index 1 is below every target index in the table, so a cursor that stayed can be told from
    // one that moved to the index. With no elements it stays on none.
    if (c.count > 1) {
        array.ToIndex(1);
    }
    const int32_t cursorBefore = array.CurrentIndex();
    const uint32_t at = static_cast<uint32_t>(c.index);

    const Reached r = ReachIndex(array, rule.reach, c.index);

    EXPECT_EQ(array.Size(), c.capacityAfter);
    // For operations that count in, the slots between the old count and the index become elements
    // too: count 3 and index 1000 give 1001.
    EXPECT_EQ(array.Count(), rule.countsIn ? at + 1 : c.count);
    switch (rule.cursor) {
    case CursorAfter::kStays: EXPECT_EQ(array.CurrentIndex(), cursorBefore); break;
    case CursorAfter::kOnIndex: EXPECT_EQ(array.CurrentIndex(), c.index); break;
    case CursorAfter::kNone: EXPECT_FALSE(array.HasCurrent()); break;
    }
    switch (rule.answer) {
    case Answer::kInserted:
        EXPECT_TRUE(r.inserted);
        EXPECT_EQ(*array.RefAtIndex(c.index), kInsertedValue);
        break;
    case Answer::kEnd:
        EXPECT_EQ(r.position, kEnd) << "growing raises the capacity, not the count";
        break;
    case Answer::kPlace:
        ASSERT_NE(r.place, nullptr);
        EXPECT_EQ(r.place, array.RefAtIndex(c.index)) << "the place in the new buffer";
        EXPECT_EQ(*r.place, 0u);
        break;
    }
    for (uint32_t i = 0; i < c.count; ++i) {
        ASSERT_EQ(*array.RefAtIndex(static_cast<int32_t>(i)), i + 1) << "element " << i;
    }
    // The check starts at the old count, not the old capacity, so it also covers slots that
    // existed before the growth, such as 50 to 99 in the case with capacity 100.
    for (uint32_t i = c.count; i < array.Size(); ++i) {
        if (rule.answer == Answer::kInserted && i == at) {
            continue;
        }
        ASSERT_EQ(*array.RefAtIndex(static_cast<int32_t>(i)), 0u) << "new place " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ArrayGrowthByReach,
    ::testing::Combine(::testing::ValuesIn(kReachRules), ::testing::ValuesIn(kReachGrowthCases)),
    [](const ::testing::TestParamInfo<std::tuple<ReachRule, ReachGrowthCase>>& info) {
        // Joining both names keeps each combination unique, which the test framework requires of
        // parameter names within a suite.
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// Arrays that cannot grow: the owner's buffer, the inline buffer, and an Array with
// step 0. Each holds 1, 2, 3, 4 in six places with the cursor on index 1.
enum class Refuser { FixedArray, InlineArray, ArrayWithStep0 };

// The storage is used by the FixedArray kind, which does not own it, so it must outlive the
// returned array. The other kinds bring their own buffers. The result is destroyed through a
// FixedArray pointer, which calls for a virtual destructor there.
std::unique_ptr<FixedArray<uint32_t>> MakeRefuser(Refuser kind, OwnerStorage& storage)
{
    std::unique_ptr<FixedArray<uint32_t>> array;
    switch (kind) {
    case Refuser::FixedArray: array = std::make_unique<FixedArray<uint32_t>>(storage.words, 0, 6); break;
    case Refuser::InlineArray: array = std::make_unique<InlineArray<uint32_t, 6>>(); break;
    case Refuser::ArrayWithStep0: array = std::make_unique<Array<uint32_t>>(6, 0, 0); break;
    }
    for (uint32_t v : {1u, 2u, 3u, 4u}) {
        array->AddTail(v);
    }
    // Appending left the cursor on index 3; index 1 makes a cursor that stayed differ from one
    // that was moved to the last element.
    array->ToIndex(1);
    return array;
}

struct RefuseCase {
    const char* name;
    Refuser kind;
    int32_t index;
};

const RefuseCase kRefuseCases[] = {
    {"FixedArrayAtCapacity", Refuser::FixedArray, 6},
    {"FixedArrayFarOut", Refuser::FixedArray, 1000},
    {"InlineArrayAtCapacity", Refuser::InlineArray, 6},
    {"InlineArrayFarOut", Refuser::InlineArray, 1000},
    {"ArrayWithStep0AtCapacity", Refuser::ArrayWithStep0, 6},
    {"ArrayWithStep0FarOut", Refuser::ArrayWithStep0, 1000},
};

class ArrayGrowthRefused : public ::testing::TestWithParam<std::tuple<ReachRule, RefuseCase>> {};

TEST_P(ArrayGrowthRefused, ReachingPastTheCapacityChangesNothing)
{
    const ReachRule& rule = std::get<0>(GetParam());
    const RefuseCase& c = std::get<1>(GetParam());
    OwnerStorage storage;
    std::unique_ptr<FixedArray<uint32_t>> array = MakeRefuser(c.kind, storage);
    // Index 5 is inside the capacity but past the count. What it holds depends on the kind of
    // buffer, leftovers in the owner's storage for one, so it is read beforehand and compared
    // afterwards.
    const uint32_t lastPlace = *array->RefAtIndex(5);

    const Reached r = ReachIndex(*array, rule.reach, c.index);

    EXPECT_FALSE(r.inserted);
    EXPECT_EQ(r.position, kEnd);
    EXPECT_EQ(r.place, nullptr);
    EXPECT_EQ(array->Size(), 6u);
    EXPECT_EQ(Contents(*array), (std::vector<uint32_t>{1, 2, 3, 4}));
    // Operations that move the cursor put it on none; the others leave it.
    if (rule.cursor == CursorAfter::kStays || rule.reach == Reach::InsertAt) {
        // InsertAt is listed as moving the cursor onto the index, but that holds for a successful
        // insertion; a refused one leaves the cursor where it was.
        EXPECT_EQ(array->CurrentIndex(), 1);
    } else {
        EXPECT_FALSE(array->HasCurrent());
    }
    EXPECT_EQ(*array->RefAtIndex(5), lastPlace) << "no place counted in";
    EXPECT_EQ(storage.words[6], OwnerStorage::kLeftover) << "nothing written past the capacity";
}

INSTANTIATE_TEST_SUITE_P(
    Table, ArrayGrowthRefused,
    ::testing::Combine(::testing::ValuesIn(kReachRules), ::testing::ValuesIn(kRefuseCases)),
    [](const ::testing::TestParamInfo<std::tuple<ReachRule, RefuseCase>>& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

TEST(ArrayGrowthByReach, ModifyingAccessAndTheEndNeverGrow)
{
    Array<uint32_t> array(4, 0, Array<uint32_t>::kAutoGrow);
    Fill(array, {1, 2, 3});
    array.ToIndex(1);

    // Index 4 is the first past the capacity, and automatic growth is on, yet the modifying
    // lookups answer null and leave capacity and cursor alone. Code that wants the array to grow
    // has to use one of the reaching operations.
    EXPECT_EQ(array.RefAtIndex(4), nullptr);
    EXPECT_EQ(array.At(1000), nullptr);
    EXPECT_EQ(array.RefAtPosition(4), nullptr);
    EXPECT_EQ(array.CurrentIndex(), 1);
    // No negative index names a place; none may grow the array toward 4 GiB.
    for (const int32_t index : {-1, -2, std::numeric_limits<int32_t>::min()}) {
        for (const ReachRule& rule : kReachRules) {
            // The answers are not examined here because the point is the state afterwards:
            // capacity 4 and the same three elements. The cursor is left out of those checks, as
            // some of these operations move it to none.
            ReachIndex(array, rule.reach, index);
        }
    }
    EXPECT_EQ(array.ValueAtPosition(array.EndPosition()), nullptr);
    EXPECT_EQ(array.Size(), 4u);
    EXPECT_EQ(Contents(array), (std::vector<uint32_t>{1, 2, 3}));
}

TEST(ArrayGrowthByReach, AGrownPlaceTakesWritesAndLaterAppendsFollowTheCount)
{
    Array<uint32_t> array(2, 0, Array<uint32_t>::kAutoGrow);
    Fill(array, {1, 2});

    // An automatic step of 4 would give a capacity of 6, which does not hold index 9, so the array
    // grows to 10. The count stays at 2, hence the end as answer.
    EXPECT_EQ(array.ToIndex(9), kEnd);
    ASSERT_EQ(array.Size(), 10u);
    *array.At(9) = 99; // a table entry written before it is counted in
    EXPECT_EQ(array.Count(), 2u);
    // Appending goes to the slot after the last counted element, index 2, and not behind the entry
    // written at index 9.
    EXPECT_TRUE(array.AddTail(3));
    EXPECT_EQ(Contents(array), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(array.Size(), 10u) << "the room that ToIndex made is used first";

    // Counting index 9 in raises the count from 3 to 10 and clears slots 3 to 8, but spares the
    // 99.
    ASSERT_NE(array[9], nullptr);
    EXPECT_EQ(*array[9], 99u) << "the place reached keeps what was written into it";
    EXPECT_EQ(Contents(array), (std::vector<uint32_t>{1, 2, 3, 0, 0, 0, 0, 0, 0, 99}));
}

TEST(ArrayGrowthByReach, ObjectsSurviveTheNewBuffer)
{
    Array<std::string> array(1, 0, Array<std::string>::kAutoGrow);
    const std::string first = "first, with text long enough for the heap";
    const std::string second = "second, with text long enough for the heap";
    ASSERT_TRUE(array.AddTail(first));
    ASSERT_TRUE(array.AddTail(second));

    // Strings own heap memory, so the move to a buffer of 21 has to work on whole objects; copying
    // their bytes would leave two owners of one text. The slots between the old elements and index
    // 20 must hold constructed, empty strings.
    const std::string* far = array[20];
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(*far, "");
    EXPECT_EQ(array.Size(), 21u);
    EXPECT_EQ(array.Count(), 21u);
    EXPECT_EQ(*array.RefAtIndex(0), first);
    EXPECT_EQ(*array.RefAtIndex(1), second);
    EXPECT_EQ(*array.RefAtIndex(10), "");
}

// ---- SetCapacity ----

TEST(ArraySetCapacity, ShrinkingDropsTheTailAndACursorThatWasOnIt)
{
    Array<uint32_t> array(8, 0, Array<uint32_t>::kAutoGrow);
    Fill(array, {1, 2, 3, 4, 5});
    array.ToIndex(3);

    // Cutting the capacity to 2 drops 3, 4 and 5. The cursor was on 4 and becomes none; it is not
    // pulled back to the new last element, as happens when the count of a bare cursor is lowered.
    EXPECT_TRUE(array.SetCapacity(2));
    EXPECT_EQ(Contents(array), (std::vector<uint32_t>{1, 2}));
    EXPECT_FALSE(array.HasCurrent());
    EXPECT_EQ(array.Size(), 2u);
    // Asking for the capacity the array already has answers false.
    EXPECT_FALSE(array.SetCapacity(2));
    EXPECT_EQ(array.RefAtIndex(2), nullptr);
}

TEST(ArraySetCapacity, ACursorInsideTheKeptElementsStays)
{
    // The step of 0 turns off growth on insertion, but an explicit SetCapacity still works in both
    // directions.
    Array<uint32_t> array(8, 0, 0);
    Fill(array, {1, 2, 3, 4, 5});
    array.ToIndex(1);

    EXPECT_TRUE(array.SetCapacity(2));
    EXPECT_EQ(array.CurrentIndex(), 1);
    // Enlarging again must not bring back the dropped 3, 4 and 5: slots 2 to 5 read 0.
    EXPECT_TRUE(array.SetCapacity(6));
    EXPECT_EQ(Contents(array), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(array.CurrentIndex(), 1);
    for (int32_t i = 2; i < 6; ++i) {
        EXPECT_EQ(*array.RefAtIndex(i), 0u);
    }
}

TEST(ArraySetCapacity, ZeroEmptiesAndTheArrayStillGrows)
{
    Array<uint32_t> array(4, 0, Array<uint32_t>::kAutoGrow);
    Fill(array, {1, 2});
    EXPECT_TRUE(array.SetCapacity(0));
    EXPECT_TRUE(array.IsEmpty());
    EXPECT_EQ(array.Size(), 0u);
    EXPECT_EQ(array.RefAtIndex(0), nullptr);
    // With the buffer gone, the automatic step for a count of 0 applies, so the first append makes
    // a capacity of 4.
    EXPECT_TRUE(array.AddTail(7));
    EXPECT_EQ(array.Size(), 4u);
    EXPECT_EQ(Contents(array), (std::vector<uint32_t>{7}));
}

// ---- Construction ----

TEST(ArrayConstruction, NoBufferMeansNoElements)
{
    // An initial count of 3 without capacity is dropped, but the growth step survives, so the
    // array can still be appended to.
    Array<uint32_t> empty(0, 3, Array<uint32_t>::kAutoGrow);
    EXPECT_EQ(empty.Count(), 0u);
    EXPECT_EQ(empty.Size(), 0u);
    EXPECT_EQ(empty.RefAtIndex(0), nullptr);
    EXPECT_TRUE(empty.AddTail(5));
    EXPECT_EQ(Contents(empty), (std::vector<uint32_t>{5}));

    // A count above the capacity gives an array with neither elements nor capacity; it is not cut
    // down to 2.
    Array<uint32_t> small(2, 5, Array<uint32_t>::kAutoGrow);
    EXPECT_EQ(small.Count(), 0u);
    EXPECT_EQ(small.Size(), 0u);
    EXPECT_FALSE(small.RemoveLast());
}

TEST(ArrayConstruction, InitialElementsStartCleared)
{
    // The capacity beyond the initial count is cleared too, as the check of slot 3 shows, and
    // initial elements do not set the cursor.
    Array<uint32_t> array(4, 2, 0);
    EXPECT_EQ(Contents(array), (std::vector<uint32_t>{0, 0}));
    EXPECT_FALSE(array.HasCurrent());
    EXPECT_EQ(*array.RefAtIndex(3), 0u);
}

// ---- Elements that are objects ----

TEST(ArrayOfObjects, MovesCopiesAndClearsWholeElements)
{
    // Starting at capacity 1, six appends pass through capacities 5 and 9, so the strings are
    // carried to a new buffer twice.
    Array<std::string> array(1, 0, Array<std::string>::kAutoGrow);
    for (const char* text : {"alpha", "beta", "gamma", "delta", "epsilon", "zeta"}) {
        ASSERT_TRUE(array.AddTail(std::string(text) + " with text long enough for the heap"));
    }
    // The argument is an element of the same array, and the shift puts delta into its slot 4. The
    // copy must be taken first, or delta would be inserted.
    EXPECT_TRUE(array.InsertAt(1, *array.RefAtIndex(4)));
    EXPECT_EQ(*array.RefAtIndex(1), "epsilon with text long enough for the heap");
    EXPECT_EQ(array.Count(), 7u);

    // The six followers move down one slot, which leaves slot 6 to be reset. A string left behind
    // there would keep its memory and reappear if the slot were counted in later.
    EXPECT_TRUE(array.RemoveFirst());
    EXPECT_EQ(*array.RefAtIndex(0), "epsilon with text long enough for the heap");
    EXPECT_EQ(*array.RefAtIndex(6), "") << "the vacated slot holds a default element";

    array.Swap(0, 5);
    EXPECT_EQ(*array.RefAtIndex(5), "epsilon with text long enough for the heap");
    EXPECT_TRUE(array.SetCapacity(3));
    EXPECT_EQ(array.Count(), 3u);
}

// ---- WordArray ----

TEST(WordArrayGrowth, HoldsAHundredWordsBeforeItGrows)
{
    WordArray array;
    EXPECT_EQ(array.Size(), 100u);
    for (StoredWord i = 0; i < 100; ++i) {
        ASSERT_TRUE(array.AddTail(i));
    }
    const StoredWord* first = array.RefAtIndex(0);
    EXPECT_EQ(array.Size(), 100u);
    // All 100 slots are taken, but the array can grow and so does not report full.
    EXPECT_FALSE(array.IsFull());

    ASSERT_TRUE(array.AddTail(100));
    EXPECT_EQ(array.Size(), 112u);
    // Growth moves the words to a new buffer, so a pointer obtained before an append must not be
    // used after it. Here just the address is compared.
    EXPECT_NE(array.RefAtIndex(0), first);
    for (StoredWord i = 0; i <= 100; ++i) {
        ASSERT_EQ(*array.RefAtIndex(static_cast<int32_t>(i)), i);
    }
}

TEST(WordArrayCopy, CopiesEveryWordIntoItsOwnBuffer)
{
    WordArray source;
    // 150 words exceed the initial capacity of 100, so the source has grown before it is copied.
    for (StoredWord i = 0; i < 150; ++i) {
        source.AddTail(i * 3);
    }
    // A word must be wide enough for an address; copying through a narrower type would change this
    // value and fail the check on the last element.
    const StoredWord address = reinterpret_cast<StoredWord>(&source);
    source.AddTail(address);
    source.ToIndex(7);

    WordArray copy(source);
    EXPECT_TRUE(copy.Equals(source));
    EXPECT_EQ(*copy.LastRef(), address);
    EXPECT_EQ(source.CurrentIndex(), 7);
    // The copy has to hold the words but need not have the same capacity as the source.
    EXPECT_GE(copy.Size(), copy.Count());

    *copy.RefAtIndex(0) = 99;
    EXPECT_EQ(*source.RefAtIndex(0), 0u);
}

TEST(WordArrayCopy, CopiesAnyArrayOfWords)
{
    InlineArray<StoredWord, 5> source;
    Fill<StoredWord>(source, {4, 5, 6});
    // The source is not a WordArray but an inline array of the same element type, and construction
    // from it works just as well.
    WordArray copy(source);
    EXPECT_EQ(Contents(copy), (std::vector<StoredWord>{4, 5, 6}));
    // Index 2 is the last element, which is also where Fill left the cursor of the source.
    EXPECT_EQ(copy.CurrentIndex(), 2);
}

// ---- InlineArray ----

TEST(InlineArrayCapacity, HoldsExactlyItsEntries)
{
    InlineArray<StoredWord, 10> table;
    EXPECT_TRUE(table.IsEmpty());
    EXPECT_EQ(table.Size(), 10u);
    EXPECT_FALSE(table.CanGrow());
    // The capacity is part of the type, so it cannot be changed at run time.
    EXPECT_FALSE(table.SetCapacity(20));
    for (StoredWord i = 0; i < 10; ++i) {
        ASSERT_TRUE(table.AddTail(i));
    }
    EXPECT_TRUE(table.IsFull());
    EXPECT_FALSE(table.AddTail(10));
    EXPECT_FALSE(table.AddHead(10));
    EXPECT_EQ(table.RefAtIndex(10), nullptr);
    EXPECT_TRUE(table.RemoveAll());
    // RemoveAll clears the slots as well as the count; slot 0 is read here past the count of 0.
    EXPECT_EQ(*table.RefAtIndex(0), 0u);
}

TEST(InlineArraySharedSlots, StoreOnlyIntoTheFreeMark)
{
    InlineArray<StoredWord, 10> table;
    // A mark with all bits set leaves 0 usable as an ordinary entry, which a mark of 0 would not.
    const StoredWord kFree = ~StoredWord{0};
    for (int32_t i = 0; i < 10; ++i) {
        *table.At(i) = kFree; // the application marks the entries free
        // The mark is written first and the subscript then counts the slot in, which keeps what is
        // stored there. Going upward one index at a time leaves no gap to be cleared.
        ASSERT_NE(table[i], nullptr);
    }

    // The store takes place just when the slot still holds the expected mark. The second attempt
    // finds 42 there and is refused, so the first entry is not overwritten.
    EXPECT_TRUE(table.StoreAtomicIf(0, kFree, 42));
    EXPECT_FALSE(table.StoreAtomicIf(0, kFree, 43));
    EXPECT_EQ(table.LoadAtomic(0), 42u);
    table.StoreAtomic(0, kFree);
    EXPECT_EQ(*table.RefAtIndex(0), kFree);

    EXPECT_FALSE(table.StoreAtomicIf(10, kFree, 1));
    // A store past the capacity is dropped, and a load from there answers 0. That is also what a
    // cleared entry holds, so the answer alone does not tell the two apart.
    table.StoreAtomic(10, 1);
    EXPECT_EQ(table.LoadAtomic(10), 0u);
    EXPECT_EQ(table.Count(), 10u);
}

// A timer-thread writer puts each value into the first free slot while the main
// thread takes the values out and frees the slots: every value arrives exactly once.
TEST(InlineArraySharedSlots, TimerThreadHandOverLosesNothing)
{
    struct Record {
        int id;
    };
    constexpr int kRecords = 2000;
    std::vector<Record> records(kRecords);
    InlineArray<Record*, 10> table;
    for (int32_t i = 0; i < 10; ++i) {
        // Counting the slots in changes the count and the cursor, so it is finished before the
        // second thread starts. From then on both threads touch the table through its atomic calls
        // alone.
        ASSERT_NE(table[i], nullptr);
    }

    std::thread writer([&] {
        for (int r = 0; r < kRecords; ++r) {
            // The id is written before the pointer is published. The reader may use it without a
            // lock as long as the atomic store and load order this write ahead of the reader's
            // access.
            records[static_cast<size_t>(r)].id = r;
            bool stored = false;
            while (!stored) {
                // The loop stops at the first slot that accepts the pointer; going on would hand
                // the same record over again.
                for (uint32_t i = 0; i < 10 && !stored; ++i) {
                    stored = table.StoreAtomicIf(i, nullptr, &records[static_cast<size_t>(r)]);
                }
                // All ten slots were taken, so the writer gives up its time slice to let the
                // reader free some.
                if (!stored) {
                    std::this_thread::yield();
                }
            }
        }
    });

    // Touched by the main thread alone, so plain integers are enough.
    std::vector<int> seen(kRecords, 0);
    int taken = 0;
    // The loop ends after 2000 takes. A record that never arrived would keep it running, while one
    // taken twice shows as a 2 in seen.
    while (taken < kRecords) {
        for (uint32_t i = 0; i < 10; ++i) {
            Record* record = table.LoadAtomic(i);
            if (record != nullptr) {
                ++seen[static_cast<size_t>(record->id)];
                ++taken;
                // An unconditional store is enough to free the slot, since the writer leaves a
                // slot alone until it holds null. The record's id is read before this point.
                table.StoreAtomic(i, nullptr);
            }
        }
        std::this_thread::yield();
    }
    // The writer uses records and table by reference, so it has to finish before they go out of
    // scope; destroying a thread object that was not joined would also end the program.
    writer.join();
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](int n) { return n == 1; }));
}

} // namespace
