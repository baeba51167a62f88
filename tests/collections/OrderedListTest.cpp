/*
 * Checks lists that keep their elements in order at all times. Add finds the place from the
 * element comparisons and fDescending, and the other insertion calls are expected to end in the
 * same place with the cursor on the new element. Tagged records show where equal keys land. The
 * later tests cover the by-value reads, which answer one shared zero element until fValueAccess is
 * set, while the reference accessors reach the elements either way.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "collections/IdList.h"
#include "collections/List.h"
#include "collections/OrderedList.h"
#include "collections/TemplateInstances.h"

namespace KESTRO_UNITY_ID {

// Walks by position and not by the cursor. The insertion test reads CurrentIndex after this call
// and relies on the cursor having stayed put.
template <typename T>
std::vector<T> Contents(Sequence<T>& s)
{
    std::vector<T> out;
    for (Position p = s.FirstPosition(); p != s.EndPosition(); p = s.NextPosition(p)) {
        out.push_back(*s.RefAtPosition(p));
    }
    return out;
}

// --- Order of insertion ------------------------------------------------------------

struct IdOrderCase {
    const char* name;
    std::vector<int32_t> adds;
    uint32_t descending;
    std::vector<int32_t> expected;
};

class SortedIdListOrderTest : public testing::TestWithParam<IdOrderCase> {};

TEST_P(SortedIdListOrderTest, AddKeepsIdOrder)
{
    const IdOrderCase& c = GetParam();
    SortedIdList list;
    // Set while the list is still empty, so that every element is placed under the same direction.
    list.fDescending = c.descending;
    for (int32_t id : c.adds) {
        ASSERT_TRUE(list.Add(id));
        EXPECT_EQ(*list.CurrentRef(), id) << "the new element is current";
    }
    EXPECT_EQ(Contents<int32_t>(list), c.expected);
    EXPECT_TRUE(list.IsSorted(c.descending != 0));
}

// Descending grows as 5, then 5 3, then 9 5 3, then 9 5 3 3. In the signed cases an unsigned
// comparison would put -1 and INT32_MIN behind 7. The names become part of the test names, so they
// must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Adds, SortedIdListOrderTest,
    testing::Values(IdOrderCase{"Ascending", {5, 3, 9, 3}, 0, {3, 3, 5, 9}},
                    IdOrderCase{"Descending", {5, 3, 9, 3}, 1, {9, 5, 3, 3}},
                    IdOrderCase{"AnyNonZeroFlagIsDescending", {1, 2, 3}, 7, {3, 2, 1}},
                    IdOrderCase{"IdsAreSigned", {0, -1, 7, INT32_MIN}, 0, {INT32_MIN, -1, 0, 7}},
                    IdOrderCase{"SignedDescending", {-1, 0, INT32_MAX}, 1, {INT32_MAX, 0, -1}},
                    IdOrderCase{"AlreadyInOrder", {1, 2, 3}, 0, {1, 2, 3}},
                    IdOrderCase{"Reversed", {3, 2, 1}, 0, {1, 2, 3}},
                    IdOrderCase{"OneElement", {4}, 0, {4}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SortedWordListTest, WordsOrderUnsigned)
{
    SortedWordList list;
    // Would be -1 if words were compared as signed, and would then come first instead of last.
    const StoredWord allBits = ~StoredWord(0);
    list.Add(allBits);
    list.Add(1);
    list.Add(0);
    EXPECT_EQ(Contents<StoredWord>(list), (std::vector<StoredWord>{0, 1, allBits}));
}

// Where an element goes among equal ones, seen through records that share a key.
struct Tagged {
    int32_t key;
    char tag;
};

// Compares by key alone, so records with different tags still count as equal and the tag shows
// which of them went where.
class TaggedList : public List<Tagged> {
public:
    bool ElementsEqual(const Tagged* a, const Tagged* b) const override { return a->key == b->key; }
    bool ElementGreater(const Tagged* a, const Tagged* b) const override { return a->key > b->key; }
};

using SortedTaggedList = OrderedList<TaggedList>;

std::string Tags(SortedTaggedList& list)
{
    std::string tags;
    for (Position p = list.FirstPosition(); p != list.EndPosition(); p = list.NextPosition(p)) {
        tags += list.RefAtPosition(p)->tag;
    }
    return tags;
}

struct TieCase {
    const char* name;
    uint32_t descending;
    std::vector<Tagged> adds;
    std::string expected;
};

class OrderedListTieTest : public testing::TestWithParam<TieCase> {};

TEST_P(OrderedListTieTest, EqualKeysLandAsTheRuleSays)
{
    const TieCase& c = GetParam();
    SortedTaggedList list;
    list.fDescending = c.descending;
    for (const Tagged& t : c.adds) {
        list.Add(t);
    }
    EXPECT_EQ(Tags(list), c.expected);
}

// In AscendingEqualToInnerGoesInFront, b equals the last element and goes behind a, and c is
// greater and follows. The 3 of d is then below the last key, 9, so it goes in front of the first
// 3, giving dabc. In DescendingEqualToLastGoesInFront, c meets b at the tail and goes before it,
// giving acb.
INSTANTIATE_TEST_SUITE_P(
    Ties, OrderedListTieTest,
    testing::Values(
        // Equal to the last: behind it.
        TieCase{"AscendingEqualToLastGoesBehind", 0, {{5, 'a'}, {5, 'b'}}, "ab"},
        // Equal to an inner one: in front of the first with that key.
        TieCase{"AscendingEqualToInnerGoesInFront", 0, {{3, 'a'}, {3, 'b'}, {9, 'c'}, {3, 'd'}}, "dabc"},
        // Descending, equal to the last: in front of it.
        TieCase{"DescendingEqualToLastGoesInFront", 1, {{5, 'a'}, {3, 'b'}, {3, 'c'}}, "acb"},
        TieCase{"DescendingEqualToInnerGoesInFront", 1, {{9, 'a'}, {5, 'b'}, {1, 'c'}, {5, 'd'}}, "adbc"},
        TieCase{"DescendingSmallestGoesToTail", 1, {{9, 'a'}, {5, 'b'}, {1, 'c'}}, "abc"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Insertions all go through Add ------------------------------------------------------

struct RoutedInsertCase {
    const char* name;
    std::function<bool(SortedIdList&, int32_t)> insert;
};

class SortedIdListInsertTest : public testing::TestWithParam<RoutedInsertCase> {};

// Two insertions are needed to tell ordered placement from the plain meaning of each call. With
// the cursor on 1, a plain insert after the current element would also give 1, 7, 9. The second
// time the cursor is on 7, and the same plain insert would give 1, 7, 12, 9.
TEST_P(SortedIdListInsertTest, EveryInsertionKeepsOrder)
{
    SortedIdList list;
    list.Add(1);
    list.Add(9);
    list.ToFirst();
    ASSERT_TRUE(GetParam().insert(list, 7));
    EXPECT_EQ(Contents<int32_t>(list), (std::vector<int32_t>{1, 7, 9}));
    // The cursor has moved from 1 to the new element, even for calls that name a place of their
    // own.
    EXPECT_EQ(list.CurrentIndex(), 1);
    ASSERT_TRUE(GetParam().insert(list, 12));
    EXPECT_EQ(Contents<int32_t>(list), (std::vector<int32_t>{1, 7, 9, 12}));
    EXPECT_EQ(list.CurrentIndex(), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Insertions, SortedIdListInsertTest,
    testing::Values(
        RoutedInsertCase{"AddHead", [](SortedIdList& l, int32_t id) { return l.AddHead(id); }},
        RoutedInsertCase{"AddTail", [](SortedIdList& l, int32_t id) { return l.AddTail(id); }},
        RoutedInsertCase{"InsertAfterCurrent",
                         [](SortedIdList& l, int32_t id) { return l.InsertAfterCurrent(id); }},
        RoutedInsertCase{"InsertBeforeCurrent",
                         [](SortedIdList& l, int32_t id) { return l.InsertBeforeCurrent(id); }},
        RoutedInsertCase{"InsertAtIgnoresIndex",
                         [](SortedIdList& l, int32_t id) { return l.InsertAt(0, id); }},
        RoutedInsertCase{"AppendAll",
                         [](SortedIdList& l, int32_t id) {
                             // The source is an ordinary list, so the order must come from the
                             // receiving side. The lambda returns true itself to fit the
                             // signature.
                             IdList other;
                             other.AddTail(id);
                             l.AppendAll(other);
                             return true;
                         }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SortedIdListTest, SortAndSwapLeaveTheListInOrder)
{
    SortedIdList list;
    for (int32_t id : {4, 2, 8}) {
        list.Add(id);
    }
    // A real exchange of the ends would give 8, 4, 2, and so would the descending sort after it.
    // Both must leave 2, 4, 8, since the direction comes from fDescending and not from the
    // argument of Sort.
    list.Swap(list.FirstPosition(), list.LastPosition());
    list.Sort(true);
    EXPECT_EQ(Contents<int32_t>(list), (std::vector<int32_t>{2, 4, 8}));
    EXPECT_TRUE(list.IsSorted(false));
    // Unlike Sort, IsSorted does answer for the direction it is asked about.
    EXPECT_FALSE(list.IsSorted(true));
}

TEST(SortedIdListTest, RemovalAndSearchUseSignedIds)
{
    SortedIdList list;
    for (int32_t id : {-1, 5, -1, 3}) {
        list.Add(id);
    }
    // The list is now -1, -1, 3, 5. IndexOf gives the first of the equal ids, and 3 stands behind
    // both of them at index 2.
    EXPECT_EQ(list.IndexOf(-1), 0);
    EXPECT_EQ(list.IndexOf(3), 2);
    EXPECT_TRUE(list.RemoveEvery(-1));
    EXPECT_EQ(Contents<int32_t>(list), (std::vector<int32_t>{3, 5}));
    // RemoveEvery took both copies, so nothing is left to remove and the answer is false.
    EXPECT_FALSE(list.Remove(-1));
}

// --- By-value reads and the shared default element ---------------------------------------

struct ValueReadCase {
    const char* name;
    std::function<const int32_t*(SortedIdList&)> read;
    int32_t expectedWithAccess;  // the element read when by-value reads are on
    int32_t expectedIndexWithAccess;  // where the cursor stands afterwards
};

class SortedIdListValueReadTest : public testing::TestWithParam<ValueReadCase> {
protected:
    // 10, 20, 30 with the cursor on 20.
    void SetUp() override
    {
        for (int32_t id : {10, 20, 30}) {
            list.Add(id);
        }
        // The last Add left the cursor on 30. Moving it to the middle gives NextValue and
        // PreviousValue a neighbour on each side.
        list.ToIndex(1);
    }
    SortedIdList list;
};

TEST_P(SortedIdListValueReadTest, GatedReadAnswersTheSharedZeroAndKeepsTheCursor)
{
    const int32_t* value = GetParam().read(list);
    // Compares addresses, not values, to show that the read hands out the shared element itself.
    // The fixture never sets fValueAccess, so the reads start out gated.
    EXPECT_EQ(value, &SortedIdList::SharedDefault());
    EXPECT_EQ(*value, 0);
    // FirstValue, LastValue and the other moving reads must not move the cursor while gated.
    EXPECT_EQ(list.CurrentIndex(), 1);
    EXPECT_EQ(*list.CurrentRef(), 20) << "the reference accessors still reach the elements";
}

TEST_P(SortedIdListValueReadTest, OpenReadAnswersTheElement)
{
    list.fValueAccess = 1;
    const int32_t* value = GetParam().read(list);
    ASSERT_NE(value, nullptr);
    EXPECT_NE(value, &SortedIdList::SharedDefault());
    EXPECT_EQ(*value, GetParam().expectedWithAccess);
    EXPECT_EQ(list.CurrentIndex(), GetParam().expectedIndexWithAccess);
}

// The last column separates reads that move the cursor from those that only look. SeekValue(2) and
// ValueAtIndex(2) both read 30, but the first leaves the cursor at 2 and the second at 1. The
// index operator moves it too, as l[0] ends at 0.
INSTANTIATE_TEST_SUITE_P(
    Reads, SortedIdListValueReadTest,
    testing::Values(
        ValueReadCase{"FirstValue", [](SortedIdList& l) { return l.FirstValue(); }, 10, 0},
        ValueReadCase{"LastValue", [](SortedIdList& l) { return l.LastValue(); }, 30, 2},
        ValueReadCase{"NextValue", [](SortedIdList& l) { return l.NextValue(); }, 30, 2},
        ValueReadCase{"PreviousValue", [](SortedIdList& l) { return l.PreviousValue(); }, 10, 0},
        ValueReadCase{"CurrentValue", [](SortedIdList& l) { return l.CurrentValue(); }, 20, 1},
        ValueReadCase{"SeekValue", [](SortedIdList& l) { return l.SeekValue(2); }, 30, 2},
        ValueReadCase{"IndexOperator", [](SortedIdList& l) { return l[0]; }, 10, 0},
        ValueReadCase{"ValueAtIndex", [](SortedIdList& l) { return l.ValueAtIndex(2); }, 30, 1},
        ValueReadCase{"ValueAtPosition",
                      [](SortedIdList& l) { return l.ValueAtPosition(l.FirstPosition()); }, 10, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SortedIdListTest, SharedDefaultIsReadOnlyAndShared)
{
    // The reads hand out a const element: a caller cannot store through it.
    static_assert(std::is_same_v<decltype(std::declval<SortedIdList&>().CurrentValue()), const int32_t*>);
    // Checked at compile time; declval only names a list for its type and none is built.
    static_assert(std::is_same_v<decltype(std::declval<SortedWordList&>().FirstValue()), const StoredWord*>);

    SortedIdList first;
    SortedIdList second;
    first.Add(5);
    second.Add(6);
    *first.CurrentRef() = 50;  // writes reach the element, not the default
    // Two separate lists answer the same address, so the default belongs to the list type and not
    // to one list.
    EXPECT_EQ(first.CurrentValue(), second.CurrentValue());
    EXPECT_EQ(*second.CurrentValue(), 0);
    EXPECT_EQ(*first.RefAtIndex(0), 50);

    SortedWordList words;
    EXPECT_EQ(*words.CurrentValue(), 0u);
}

TEST(SortedIdListTest, EmptyListReadsTheDefaultWithoutAnElement)
{
    SortedIdList list;
    EXPECT_EQ(*list.FirstValue(), 0);
    // With reads open, an empty list answers null instead of the shared zero, so callers that set
    // this flag must check the pointer before using it.
    list.fValueAccess = 1;
    EXPECT_EQ(list.FirstValue(), nullptr);
}

}  // namespace
