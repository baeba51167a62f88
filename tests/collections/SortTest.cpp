/*
 * Checks sorting and the sorted test of the collection classes through small value tables,
 * pseudo-random lists and lists with comparisons of their own. The usual path is to fill a list
 * from a vector, sort it in place, copy it back out by walking its positions and compare that copy
 * with a literal or with std::sort. Further tests pin what a sort leaves alone, namely positions
 * and cursor, and how the default comparison treats signed values and pointers. The pseudo-random
 * values come from one running state, so changing the loop bounds or the draw order changes the
 * later lists.
 */
#include "collections/List.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace KESTRO_UNITY_ID {

// Copies the elements by walking from FirstPosition until EndPosition, which marks the place after
// the last element and is not read. An empty sequence therefore gives an empty vector. The copies
// are independent, so a later sort does not alter them.
template <typename T>
std::vector<T> Contents(Sequence<T>& s)
{
    std::vector<T> out;
    for (Position p = s.FirstPosition(); p != s.EndPosition(); p = s.NextPosition(p)) {
        out.push_back(*s.RefAtPosition(p));
    }
    return out;
}

// Adds at the tail, so the list keeps the vector's order; anything already in the list stays in
// front.
template <typename T>
void Fill(List<T>& list, const std::vector<T>& values)
{
    for (const T& value : values) {
        list.AddTail(value);
    }
}

// One row of the sort table. The name becomes part of the test's name, so it must be unique in its
// table and hold only letters, digits or underscores.
struct SortCase {
    std::string name;
    std::vector<uint32_t> input;
    bool descending;
    std::vector<uint32_t> expected;
};

class SortTableTest : public testing::TestWithParam<SortCase> {};

TEST_P(SortTableTest, SortsInPlaceAndThenCountsAsSorted)
{
    const SortCase& c = GetParam();
    List<uint32_t> list;
    Fill(list, c.input);
    // Sorting and checking go through the Sequence base, while the contents are read from the list
    // itself; both must see the same elements.
    Sequence<uint32_t>& sequence = list;
    sequence.Sort(c.descending);
    EXPECT_EQ(Contents(list), c.expected);
    EXPECT_TRUE(sequence.IsSorted(c.descending));
}

// The largest uint32_t. Its bits read as a signed number would be -1, so a signed comparison would
// put it before 0 and fail the two cases that use it.
const uint32_t kAllBits = 0xFFFFFFFFu;

// The rows cover empty and single lists, ties, sorted and reversed input, and a last element that
// is the extreme of its list. In PivotSmallest, {4, 3, 5, 0} ends in its smallest value, so no
// other element belongs before the pivot; PivotLargestDescending does the same for the other
// direction.
INSTANTIATE_TEST_SUITE_P(
    Cases, SortTableTest,
    testing::Values(
        SortCase{"Empty", {}, false, {}},
        SortCase{"EmptyDescending", {}, true, {}},
        SortCase{"One", {4}, false, {4}},
        SortCase{"OneDescending", {4}, true, {4}},
        SortCase{"ThreeAscending", {3, 1, 2}, false, {1, 2, 3}},
        SortCase{"ThreeDescending", {3, 1, 2}, true, {3, 2, 1}},
        SortCase{"AllEqual", {5, 5, 5, 5}, false, {5, 5, 5, 5}},
        SortCase{"AllEqualDescending", {5, 5, 5, 5}, true, {5, 5, 5, 5}},
        SortCase{"AlreadySorted", {1, 2, 3, 4, 5}, false, {1, 2, 3, 4, 5}},
        SortCase{"Reversed", {5, 4, 3, 2, 1}, false, {1, 2, 3, 4, 5}},
        SortCase{"SortedToDescending", {1, 2, 3, 4, 5}, true, {5, 4, 3, 2, 1}},
        SortCase{"PivotSmallest", {4, 3, 5, 0}, false, {0, 3, 4, 5}},
        SortCase{"PivotLargestDescending", {4, 3, 5, 9}, true, {9, 5, 4, 3}},
        SortCase{"Duplicates", {2, 7, 2, 9, 7, 1, 2}, false, {1, 2, 2, 2, 7, 7, 9}},
        SortCase{"DuplicatesDescending", {2, 7, 2, 9, 7, 1, 2}, true, {9, 7, 7, 2, 2, 2, 1}},
        SortCase{"UnsignedAllBitsLast", {kAllBits, 1, 0}, false, {0, 1, kAllBits}},
        SortCase{"UnsignedAllBitsFirstDescending", {1, kAllBits, 0x80000000u}, true, {kAllBits, 0x80000000u, 1}}),
    [](const testing::TestParamInfo<SortCase>& info) { return info.param.name; });

struct SortedCase {
    std::string name;
    std::vector<uint32_t> input;
    bool descending;
    bool sorted;
};

class IsSortedTableTest : public testing::TestWithParam<SortedCase> {};

TEST_P(IsSortedTableTest, TestsEveryNeighbouringPair)
{
    const SortedCase& c = GetParam();
    List<uint32_t> list;
    Fill(list, c.input);
    EXPECT_EQ(list.IsSorted(c.descending), c.sorted);
    // The check must leave the list as it was filled, also when it answers false.
    EXPECT_EQ(Contents(list), c.input);
}

// Ties count as sorted in both directions, and so do lists of fewer than two elements.
// LastPairOutOfOrder fails only at its final pair, 5 and 4, so a scan that stopped one pair early
// would wrongly answer true.
INSTANTIATE_TEST_SUITE_P(
    Cases, IsSortedTableTest,
    testing::Values(SortedCase{"EmptyAscending", {}, false, true},
                    SortedCase{"EmptyDescending", {}, true, true},
                    SortedCase{"OneDescending", {3}, true, true},
                    SortedCase{"TiesAscending", {1, 1, 2}, false, true},
                    SortedCase{"TiesDescending", {2, 2, 1}, true, true},
                    SortedCase{"AscendingIsNotDescending", {1, 2}, true, false},
                    SortedCase{"DescendingIsNotAscending", {2, 1}, false, false},
                    SortedCase{"LastPairOutOfOrder", {1, 2, 3, 5, 4}, false, false},
                    SortedCase{"AllEqualBothWays", {4, 4, 4}, true, true},
                    SortedCase{"UnsignedAllBitsAfterOne", {1, kAllBits}, false, true}),
    [](const testing::TestParamInfo<SortedCase>& info) { return info.param.name; });

// A small deterministic generator, so the sequences are the same on every run.
uint32_t NextRandom(uint32_t& state)
{
    // Unsigned arithmetic wraps modulo 2 to the 32nd, which is well defined and keeps the state
    // within its 32 bits.
    state = state * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after few steps, so the upper half is returned: a
    // value from 0 to 65535.
    return state >> 16;
}

// Sorts 41 sizes with two value ranges in both directions, 164 lists in all, and compares each
// with std::sort. Plain integers with equal values are indistinguishable, so the result is unique
// even though neither sort promises to keep ties in order.
TEST(SortTest, AgreesWithAReferenceSortOnManyShapes)
{
    uint32_t state = 12345;
    for (uint32_t size = 0; size <= 40; ++size) {
        // Values below 3 give long runs of duplicates, while values below 1000 are mostly
        // distinct.
        for (uint32_t range : {3u, 1000u}) {
            std::vector<uint32_t> values;
            for (uint32_t k = 0; k < size; ++k) {
                values.push_back(NextRandom(state) % range);
            }
            for (bool descending : {false, true}) {
                List<uint32_t> list;
                Fill(list, values);
                list.Sort(descending);
                std::vector<uint32_t> expected = values;
                if (descending) {
                    std::sort(expected.begin(), expected.end(), std::greater<>());
                } else {
                    std::sort(expected.begin(), expected.end());
                }
                // ASSERT ends the test at the first mismatch, so the message names the smallest
                // size that fails.
                ASSERT_EQ(Contents(list), expected) << "size " << size << " range " << range;
            }
        }
    }
}

// The 602 elements are nearly all ties, with the largest at the head and the smallest at the tail.
// Both ends must change places, and scans that meet 600 equal keys must still make progress.
TEST(SortTest, ManyEqualElementsStillEnd)
{
    List<uint32_t> list;
    Fill(list, std::vector<uint32_t>(600, 7));
    list.AddHead(9);
    list.AddTail(1);
    list.Sort(false);
    EXPECT_EQ(*list.FirstRef(), 1u);
    EXPECT_EQ(*list.LastRef(), 9u);
    EXPECT_TRUE(list.IsSorted(false));
}

TEST(SortTest, MovesOnlyTheElementsNotThePositionsOrTheCursor)
{
    List<uint32_t> list;
    Fill(list, std::vector<uint32_t>{30, 10, 20});
    std::vector<Position> before;
    for (Position p = list.FirstPosition(); p != list.EndPosition(); p = list.NextPosition(p)) {
        before.push_back(p);
    }
    // The cursor is put on the first node, which holds 30 before the sort and 10 after it.
    list.ToIndex(0);
    const Position current = list.CurrentPosition();

    list.Sort(false);

    std::vector<Position> after;
    for (Position p = list.FirstPosition(); p != list.EndPosition(); p = list.NextPosition(p)) {
        after.push_back(p);
    }
    // The same positions in the same order show that the sort exchanged the elements between nodes
    // and did not relink the nodes.
    EXPECT_EQ(after, before);
    EXPECT_EQ(list.CurrentPosition(), current);
    EXPECT_EQ(*list.CurrentRef(), 10u); // the cursor's node now holds another element
}

// A record with an ordering key and a tag that tells equal keys apart, kept as heap
// copies; its instance orders by the key alone.
struct Keyed {
    int32_t fKey;
    char fTag;
    std::string fNote; // makes the record an owned one

    // Compares key and tag, unlike KeyedList::ElementsEqual, which looks at the key alone.
    bool operator==(const Keyed& other) const { return fKey == other.fKey && fTag == other.fTag; }
};

// Replaces both comparisons of the list, so sorting and the sorted check work on the signed fKey
// and ignore the tag.
class KeyedList : public List<Keyed> {
public:
    bool ElementsEqual(const Keyed* a, const Keyed* b) const override { return a->fKey == b->fKey; }
    bool ElementGreater(const Keyed* a, const Keyed* b) const override { return a->fKey > b->fKey; }
};

// Joins the tags in list order, so one short string shows where each record went, even among equal
// keys.
std::string Tags(Sequence<Keyed>& s)
{
    std::string tags;
    for (const Keyed& k : Contents(s)) {
        tags += k.fTag;
    }
    return tags;
}

TEST(SortTest, AnInstanceOrdersByItsOwnComparison)
{
    KeyedList list;
    list.AddTail({3, 'c', ""});
    list.AddTail({-1, 'a', ""});
    list.AddTail({2, 'b', ""});
    list.AddTail({-5, 'z', ""});
    EXPECT_FALSE(list.IsSorted(false));
    list.Sort(false);
    EXPECT_EQ(Tags(list), "zabc"); // signed keys: -5, -1, 2, 3
    EXPECT_TRUE(list.IsSorted(false));
    EXPECT_FALSE(list.IsSorted(true));
    list.Sort(true);
    EXPECT_EQ(Tags(list), "cbaz");
    EXPECT_TRUE(list.IsSorted(true));
}

// Equal keys stay on the side where the scans meet them, so the order among them
// follows from the pivot choice (the range's last element), not from the input order.
struct TieCase {
    std::string name;
    bool descending;
    std::string expected;
};

class SortTieTest : public testing::TestWithParam<TieCase> {};

// The keys are 2, 1, 2, 1 for a, b, c, d. Ascending gives \"dbca\", where a stable sort would give
// \"bdac\"; the descending result \"acbd\" happens to match the stable order. A change of pivot or
// scan rule can change these strings while the keys remain correctly sorted.
TEST_P(SortTieTest, PlacesEqualKeysAsThePartitionsLeaveThem)
{
    KeyedList list;
    list.AddTail({2, 'a', ""});
    list.AddTail({1, 'b', ""});
    list.AddTail({2, 'c', ""});
    list.AddTail({1, 'd', ""});
    list.Sort(GetParam().descending);
    EXPECT_EQ(Tags(list), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SortTieTest,
                         testing::Values(TieCase{"Ascending", false, "dbca"},
                                         TieCase{"Descending", true, "acbd"}),
                         [](const testing::TestParamInfo<TieCase>& info) { return info.param.name; });

// Some instances find no element greater than another (their ElementGreater is
// always false): a sort must still end and keep every element.
class UnorderedList : public List<uint32_t> {
public:
    bool ElementGreater(const uint32_t*, const uint32_t*) const override { return false; }
};

TEST(SortTest, AnOrderThatFindsNothingGreaterStillEnds)
{
    // 1 and 2 occur twice, so a lost or doubled element shows up in the comparison below.
    const std::vector<uint32_t> input{1, 2, 3, 2, 5, 1, 4};
    for (bool descending : {false, true}) {
        UnorderedList list;
        Fill<uint32_t>(list, input);
        list.Sort(descending);
        std::vector<uint32_t> output = Contents(list);
        if (!descending) {
            EXPECT_EQ(output, input); // everything already stays left of every pivot
        }
        // The order after a descending sort is left open, so both sides are sorted first and
        // compared as bags of values.
        std::sort(output.begin(), output.end());
        std::vector<uint32_t> expected = input;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(output, expected);
    }
}

// Under the default comparison -1 counts as 0xFFFFFFFF, so it sorts behind 0 and 1. A list that
// needs signed order has to override the comparison, as KeyedList does.
TEST(SortTest, DefaultComparisonTakesSignedValuesUnsigned)
{
    List<int32_t> list;
    Fill(list, std::vector<int32_t>{-1, 1, 0});
    list.Sort(false);
    EXPECT_EQ(Contents(list), (std::vector<int32_t>{0, 1, -1}));
    const int32_t minusOne = -1;
    const int32_t one = 1;
    EXPECT_TRUE(list.ElementGreater(&minusOne, &one));
}

TEST(SortTest, DefaultComparisonOfPointersUsesTheWholeAddress)
{
    // The addresses are 0x20 and 0x100000010, which needs a 64-bit uintptr_t. Their low halves are
    // 0x20 and 0x10, so comparing only 32 bits would reverse the expected order. The pointers are
    // compared but not dereferenced.
    const uintptr_t high = static_cast<uintptr_t>(0x100000000ull);
    const void* low = reinterpret_cast<const void*>(uintptr_t{0x20});
    const void* above = reinterpret_cast<const void*>(high + 0x10);
    List<const void*> list;
    list.AddTail(above);
    list.AddTail(low);
    list.Sort(false);
    EXPECT_EQ(Contents(list), (std::vector<const void*>{low, above}));
    EXPECT_FALSE(list.ElementsEqual(&low, &above));
}

} // namespace
