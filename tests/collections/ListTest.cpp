/*
 * Checks the typed list over stored words, both for elements kept in the word itself and for
 * larger ones kept as heap copies that the list owns. Cursor behaviour is covered by tables of
 * single operations on [10, 20, 30], each compared by result, contents and cursor index. Further
 * tests cover operations on whole lists, including a list given to itself, and the virtual hooks
 * through which a derived list refuses, releases or fails to copy an element. For the owning
 * lists, a record type that counts its live copies shows leaks and double frees.
 */
#include "collections/List.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace KESTRO_UNITY_ID {

using WordList = List<uint32_t>;

// The elements front to back, read through positions so that the cursor stays.
template <typename T>
std::vector<T> Contents(Sequence<T>& s)
{
    // The vector holds copies. For Tracked these raise the live count while the vector exists and
    // log their ids when it goes, so checks on either must allow for it.
    std::vector<T> out;
    for (Position p = s.FirstPosition(); p != s.EndPosition(); p = s.NextPosition(p)) {
        out.push_back(*s.RefAtPosition(p));
    }
    return out;
}

// Leaves the cursor on the last value, as every AddTail makes the new element current.
void Fill(WordList& list, std::initializer_list<uint32_t> values)
{
    for (uint32_t value : values) {
        list.AddTail(value);
    }
}

// Folds a missing element into the result: -1 lies outside the range of uint32_t, so even
// 0xFFFFFFFF, which widens to 4294967295, cannot be mistaken for it.
int64_t ValueOr(const uint32_t* element)
{
    return element != nullptr ? static_cast<int64_t>(*element) : -1;
}

// A record too large for a stored word, so a List keeps heap copies of it. Counts the
// live copies and logs the ids of the copies destroyed.
struct Tracked {
    explicit Tracked(uint32_t id) : fId(id) { ++sLive; }
    Tracked(const Tracked& other) : fId(other.fId), fPayload(other.fPayload) { ++sLive; }
    // Assignment creates no object, so unlike the two constructors it leaves the live count alone.
    Tracked& operator=(const Tracked&) = default;
    ~Tracked()
    {
        --sLive;
        // Temporaries and the test's own objects are logged too, not just the copies a list frees.
        sDestroyed.push_back(fId);
    }

    uint32_t fId;
    uint64_t fPayload = 0;

    // Shared by every Tracked in the program, which is why the fixture resets both before each
    // test.
    static int sLive;
    static std::vector<uint32_t> sDestroyed;
};
int Tracked::sLive = 0;
std::vector<uint32_t> Tracked::sDestroyed;

// The tests below depend on this split: numbers and pointers are kept in the word, Tracked as a
// heap copy. A const char* is kept as the pointer alone; the characters are not copied.
static_assert(kStoredByValue<uint32_t>);
static_assert(kStoredByValue<const char*>);
static_assert(!kStoredByValue<Tracked>);

class OwningListTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Starts from zero even if an earlier test failed and left copies behind.
        Tracked::sLive = 0;
        Tracked::sDestroyed.clear();
    }
    // Runs after the test body has returned, when its local lists and records are gone. A count
    // above 0 then means a leaked copy, one below 0 a copy destroyed twice.
    void TearDown() override { EXPECT_EQ(Tracked::sLive, 0); }

    static std::vector<uint32_t> Ids(List<Tracked>& list)
    {
        std::vector<uint32_t> ids;
        // The vector from Contents lives until the loop ends, so its extra copies are gone again
        // before the caller looks at the live count.
        for (const Tracked& t : Contents(list)) {
            ids.push_back(t.fId);
        }
        return ids;
    }
    static void Fill(List<Tracked>& list, std::initializer_list<uint32_t> ids)
    {
        for (uint32_t id : ids) {
            // The temporary dies at the end of this statement and logs its id, while the list
            // keeps its own copy. After filling with 1, 2, 3 the log already reads 1, 2, 3.
            list.AddTail(Tracked(id));
        }
    }
};

// ---- Cursor rules: one operation on [10, 20, 30] with the cursor at an index ----

struct CursorCase {
    std::string name;
    int32_t cursor; // -1: none
    // One wide result type lets bools, indexes, positions and elements share a table; a position
    // that stands nowhere comes out as 0.
    std::function<int64_t(WordList&)> op;
    int64_t expectedResult;
    std::vector<uint32_t> expected;
    // Counted in the contents after the operation; -1 if no element is current.
    int32_t expectedCurrent;
};

class ListCursorTest : public testing::TestWithParam<CursorCase> {};

TEST_P(ListCursorTest, LeavesContentsAndCursorAsTheRulesSay)
{
    const CursorCase& c = GetParam();
    WordList list;
    Fill(list, {10, 20, 30});
    // An index of -1 is out of range, which leaves the list without a current element; the check
    // that follows makes sure of it.
    list.ToIndex(c.cursor);
    ASSERT_EQ(list.CurrentIndex(), c.cursor);
    EXPECT_EQ(c.op(list), c.expectedResult);
    EXPECT_EQ(Contents(list), c.expected);
    EXPECT_EQ(list.CurrentIndex(), c.expectedCurrent);
}

// Not among 10, 20 and 30, so its place in the expected contents is unmistakable.
const uint32_t kNew = 99;

// An inserted element becomes current wherever it lands. Without a cursor, inserting before or
// after the current element appends, and so does InsertAt with an index of 3, 8 or -1 on three
// elements.
INSTANTIATE_TEST_SUITE_P(
    Insertions, ListCursorTest,
    testing::Values(
        CursorCase{"AddHead", 1, [](WordList& l) { return l.AddHead(kNew); }, 1, {99, 10, 20, 30}, 0},
        CursorCase{"AddTail", 0, [](WordList& l) { return l.AddTail(kNew); }, 1, {10, 20, 30, 99}, 3},
        CursorCase{"Add", 0, [](WordList& l) { return l.Add(kNew); }, 1, {10, 20, 30, 99}, 3},
        CursorCase{"AfterCurrent", 1, [](WordList& l) { return l.InsertAfterCurrent(kNew); }, 1, {10, 20, 99, 30}, 2},
        CursorCase{"BeforeCurrent", 1, [](WordList& l) { return l.InsertBeforeCurrent(kNew); }, 1, {10, 99, 20, 30}, 1},
        CursorCase{"AfterNoCursorAppends", -1, [](WordList& l) { return l.InsertAfterCurrent(kNew); }, 1, {10, 20, 30, 99}, 3},
        CursorCase{"BeforeNoCursorAppends", -1, [](WordList& l) { return l.InsertBeforeCurrent(kNew); }, 1, {10, 20, 30, 99}, 3},
        CursorCase{"AtZero", 2, [](WordList& l) { return l.InsertAt(0, kNew); }, 1, {99, 10, 20, 30}, 0},
        CursorCase{"AtCount", 0, [](WordList& l) { return l.InsertAt(3, kNew); }, 1, {10, 20, 30, 99}, 3},
        CursorCase{"AtCountPlusFive", 0, [](WordList& l) { return l.InsertAt(8, kNew); }, 1, {10, 20, 30, 99}, 3},
        CursorCase{"AtMinusOne", 0, [](WordList& l) { return l.InsertAt(-1, kNew); }, 1, {10, 20, 30, 99}, 3}),
    [](const testing::TestParamInfo<CursorCase>& info) { return info.param.name; });

// RemoveCurrent leaves no cursor, while the two moving forms put it on a neighbour. From 20 at
// index 1, MoveNext ends on 30, which is now at index 1, and MovePrevious on 10 at index 0. Moving
// past an end gives none. A removal elsewhere keeps the cursor on its element, so the index drops
// by one if the removed element was in front of it.
INSTANTIATE_TEST_SUITE_P(
    Removals, ListCursorTest,
    testing::Values(
        CursorCase{"FirstWhileCurrent", 0, [](WordList& l) { return l.RemoveFirst(); }, 1, {20, 30}, -1},
        CursorCase{"FirstKeepsCursor", 2, [](WordList& l) { return l.RemoveFirst(); }, 1, {20, 30}, 1},
        CursorCase{"LastWhileCurrent", 2, [](WordList& l) { return l.RemoveLast(); }, 1, {10, 20}, -1},
        CursorCase{"Current", 1, [](WordList& l) { return l.RemoveCurrent(); }, 1, {10, 30}, -1},
        CursorCase{"CurrentWithoutCursor", -1, [](WordList& l) { return l.RemoveCurrent(); }, 0, {10, 20, 30}, -1},
        CursorCase{"MoveNext", 1, [](WordList& l) { return l.RemoveCurrentMoveNext(); }, 1, {10, 30}, 1},
        CursorCase{"MoveNextFromLast", 2, [](WordList& l) { return l.RemoveCurrentMoveNext(); }, 1, {10, 20}, -1},
        CursorCase{"MoveNextWithoutCursor", -1, [](WordList& l) { return l.RemoveCurrentMoveNext(); }, 0, {10, 20, 30}, -1},
        CursorCase{"MovePrevious", 1, [](WordList& l) { return l.RemoveCurrentMovePrevious(); }, 1, {10, 30}, 0},
        CursorCase{"MovePreviousFromFirst", 0, [](WordList& l) { return l.RemoveCurrentMovePrevious(); }, 1, {20, 30}, -1},
        CursorCase{"AtIndexBeforeCursor", 2, [](WordList& l) { return l.RemoveAtIndex(0); }, 1, {20, 30}, 1},
        CursorCase{"AtIndexCount", 0, [](WordList& l) { return l.RemoveAtIndex(3); }, 0, {10, 20, 30}, 0},
        CursorCase{"AtIndexMinusOne", 0, [](WordList& l) { return l.RemoveAtIndex(-1); }, 0, {10, 20, 30}, 0},
        CursorCase{"AtPositionAnswersFollower", 0,
                   [](WordList& l) { return ValueOr(l.RefAtPosition(l.RemoveAtPosition(l.NextPosition(l.FirstPosition())))); },
                   30, {10, 30}, 0},
        CursorCase{"AtEndPosition", 0, [](WordList& l) { return static_cast<int64_t>(l.RemoveAtPosition(l.EndPosition())); },
                   0, {10, 20, 30}, 0},
        CursorCase{"RemoveElement", 2, [](WordList& l) { return l.Remove(20); }, 1, {10, 30}, 1},
        CursorCase{"RemoveAbsent", 2, [](WordList& l) { return l.Remove(25); }, 0, {10, 20, 30}, 2}),
    [](const testing::TestParamInfo<CursorCase>& info) { return info.param.name; });

// The table separates access that moves the cursor from access that does not. Subscript, First,
// Last, Next, Previous and Seek move it, and a miss leaves it on none; At, Find and IndexOf leave
// it alone. The postfix operators answer the element that was current before the step, so l++ on
// the last one gives 30 and ends on none, while the prefix operators answer the new position.
INSTANTIATE_TEST_SUITE_P(
    Walking, ListCursorTest,
    testing::Values(
        CursorCase{"ToNextFromLast", 2, [](WordList& l) { return static_cast<int64_t>(l.ToNext()); }, 0, {10, 20, 30}, -1},
        CursorCase{"ToNextFromNone", -1, [](WordList& l) { return static_cast<int64_t>(l.ToNext()); }, 0, {10, 20, 30}, -1},
        CursorCase{"ToPreviousFromFirst", 0, [](WordList& l) { return static_cast<int64_t>(l.ToPrevious()); }, 0, {10, 20, 30}, -1},
        CursorCase{"ToPreviousFromNone", -1, [](WordList& l) { return static_cast<int64_t>(l.ToPrevious()); }, 0, {10, 20, 30}, -1},
        CursorCase{"ToIndexOutOfRange", 1, [](WordList& l) { return static_cast<int64_t>(l.ToIndex(3)); }, 0, {10, 20, 30}, -1},
        CursorCase{"SubscriptMoves", 0, [](WordList& l) { return ValueOr(l[2]); }, 30, {10, 20, 30}, 2},
        CursorCase{"SubscriptOutOfRange", 0, [](WordList& l) { return ValueOr(l[3]); }, -1, {10, 20, 30}, -1},
        CursorCase{"AtStays", 0, [](WordList& l) { return ValueOr(l.At(2)); }, 30, {10, 20, 30}, 0},
        CursorCase{"AtOutOfRange", 0, [](WordList& l) { return ValueOr(l.At(3)); }, -1, {10, 20, 30}, 0},
        CursorCase{"PostIncrementOnLast", 2, [](WordList& l) { return ValueOr(l++); }, 30, {10, 20, 30}, -1},
        CursorCase{"PostDecrementOnFirst", 0, [](WordList& l) { return ValueOr(l--); }, 10, {10, 20, 30}, -1},
        CursorCase{"PreIncrement", 0, [](WordList& l) { return ValueOr(l.RefAtPosition(++l)); }, 20, {10, 20, 30}, 1},
        CursorCase{"PreDecrement", 2, [](WordList& l) { return ValueOr(l.RefAtPosition(--l)); }, 20, {10, 20, 30}, 1},
        CursorCase{"FirstRef", -1, [](WordList& l) { return ValueOr(l.FirstRef()); }, 10, {10, 20, 30}, 0},
        CursorCase{"LastValue", -1, [](WordList& l) { return ValueOr(l.LastValue()); }, 30, {10, 20, 30}, 2},
        CursorCase{"NextRef", 0, [](WordList& l) { return ValueOr(l.NextRef()); }, 20, {10, 20, 30}, 1},
        CursorCase{"PreviousValueOffTheFront", 0, [](WordList& l) { return ValueOr(l.PreviousValue()); }, -1, {10, 20, 30}, -1},
        CursorCase{"SeekRef", -1, [](WordList& l) { return ValueOr(l.SeekRef(1)); }, 20, {10, 20, 30}, 1},
        CursorCase{"SeekValueOutOfRange", 1, [](WordList& l) { return ValueOr(l.SeekValue(-1)); }, -1, {10, 20, 30}, -1},
        CursorCase{"CurrentRefWithoutCursor", -1, [](WordList& l) { return ValueOr(l.CurrentRef()); }, -1, {10, 20, 30}, -1},
        CursorCase{"CurrentValueWithoutCursor", -1, [](WordList& l) { return ValueOr(l.CurrentValue()); }, -1, {10, 20, 30}, -1},
        CursorCase{"SetCurrentPosition", -1,
                   [](WordList& l) { return ValueOr(l.RefAtPosition(l.SetCurrentPosition(l.LastPosition()))); },
                   30, {10, 20, 30}, 2},
        CursorCase{"SwapKeepsCursorOnItsPlace", 0,
                   [](WordList& l) {
                       // The elements trade places but the cursor stays at the front, so it now
                       // reads 30 where it read 10.
                       l.Swap(l.FirstPosition(), l.LastPosition());
                       return ValueOr(l.CurrentRef());
                   },
                   30, {30, 20, 10}, 0},
        CursorCase{"FindLeavesCursor", 0, [](WordList& l) { return ValueOr(l.RefAtPosition(l.Find(30))); }, 30, {10, 20, 30}, 0},
        CursorCase{"IndexOf", 0, [](WordList& l) { return l.IndexOf(30); }, 2, {10, 20, 30}, 0}),
    [](const testing::TestParamInfo<CursorCase>& info) { return info.param.name; });

// ---- Access where no element stands ----

TEST(ListTest, AccessWithoutAnElementAnswersNull)
{
    WordList list;
    EXPECT_EQ(list.CurrentRef(), nullptr);
    EXPECT_EQ(list.CurrentValue(), nullptr);
    EXPECT_EQ(list.FirstRef(), nullptr);
    EXPECT_EQ(list.LastValue(), nullptr);
    EXPECT_EQ(list.RefAtIndex(0), nullptr);
    EXPECT_EQ(list.ValueAtIndex(0), nullptr);
    EXPECT_EQ(list.RefAtPosition(list.EndPosition()), nullptr);
    EXPECT_EQ(list.ValueAtPosition(list.EndPosition()), nullptr);
    EXPECT_EQ(list.FirstPosition(), list.EndPosition());
    // Stepping from the end position stays there in both directions, so a walk that goes one step
    // too far does not wrap round.
    EXPECT_EQ(list.NextPosition(list.EndPosition()), list.EndPosition());
    EXPECT_EQ(list.PreviousPosition(list.EndPosition()), list.EndPosition());
}

TEST(ListTest, CapacityOperationsKeepTheirDefaults)
{
    WordList list;
    Fill(list, {1, 2, 3});
    EXPECT_FALSE(list.IsFull());
    EXPECT_TRUE(list.CanGrow());
    // Refusing a capacity does not make the list full: it grows with each element, and Size simply
    // follows Count.
    EXPECT_FALSE(list.SetCapacity(10));
    EXPECT_EQ(list.Size(), 3u);
    EXPECT_EQ(list.Count(), 3u);
}

TEST(ListTest, ElementsNarrowerOrWiderThan32BitsKeepTheirValue)
{
    List<uint8_t> bytes;
    // The top bit is set, so a conversion to a word and back that extended the sign or read the
    // wrong byte would change the value.
    bytes.AddTail(0xFE);
    bytes.AddTail(0x01);
    EXPECT_EQ(Contents(bytes), (std::vector<uint8_t>{0xFE, 0x01}));

    List<const void*> pointers;
    const void* wide = reinterpret_cast<const void*>(static_cast<uintptr_t>(0x123456789ABCDEF0ull));
    pointers.AddTail(wide);
    // A null pointer is an element like any other: it is counted and can be found. A null answer
    // from FirstRef means that there is no element, whereas a stored null is read through a valid
    // reference.
    pointers.AddTail(nullptr);
    EXPECT_EQ(*pointers.FirstRef(), wide);
    EXPECT_EQ(pointers.Count(), 2u);
    EXPECT_TRUE(pointers.Contains(wide));
    EXPECT_EQ(pointers.IndexOf(nullptr), 1);
}

TEST(ListTest, RefGivesTheStoredElementToChange)
{
    WordList list;
    Fill(list, {1, 2});
    *list.RefAtIndex(1) = 7;
    *list.FirstRef() = 5;
    EXPECT_EQ(Contents(list), (std::vector<uint32_t>{5, 7}));
}

// ---- Whole-container operations ----

TEST(ListTest, AssignReplacesTheContentsAndLeavesTheOtherAlone)
{
    WordList list;
    Fill(list, {1, 2});
    WordList other;
    Fill(other, {7, 8, 9});
    // Puts the source's cursor where neither a fresh fill nor a walk to the end would leave it, so
    // the check below shows that Assign does not use it.
    other.ToIndex(1);
    list.Assign(other);
    EXPECT_EQ(Contents(list), (std::vector<uint32_t>{7, 8, 9}));
    // The elements are added one after the other, which leaves the cursor on the last of the
    // three.
    EXPECT_EQ(list.CurrentIndex(), 2);
    EXPECT_EQ(other.CurrentIndex(), 1);
    EXPECT_EQ(Contents(other), (std::vector<uint32_t>{7, 8, 9}));
}

TEST(ListTest, AssignOfItselfChangesNothing)
{
    WordList list;
    Fill(list, {1, 2, 3});
    list.ToIndex(1);
    // Clearing the target first would destroy the very elements to be copied. The list must come
    // back unchanged, with its cursor still at index 1.
    EXPECT_EQ(&list.Assign(list), &list);
    EXPECT_EQ(Contents(list), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(list.CurrentIndex(), 1);
}

TEST(ListTest, AppendAllOfItselfAppendsWhatItHeldOnce)
{
    WordList list;
    Fill(list, {1, 2, 3});
    // The list grows while it is being read. The walk has to stop at what was there at the start,
    // 3 elements, because an end that moves along with the additions would never be reached.
    EXPECT_EQ(&list.AppendAll(list), &list);
    EXPECT_EQ(Contents(list), (std::vector<uint32_t>{1, 2, 3, 1, 2, 3}));
    EXPECT_EQ(list.CurrentIndex(), 5);

    WordList empty;
    // An empty list has no last element to stop at, so this case needs its own check.
    empty.AppendAll(empty);
    EXPECT_TRUE(empty.IsEmpty());
}

// Refuses to add the value 0; everything else is a plain word list.
class RefusingList : public WordList {
public:
    // Answers false for 0 without storing it. Since it is an override, it also applies to
    // additions made by base class methods such as AppendAll.
    bool AddTail(const uint32_t& element) override { return element != 0 && WordList::AddTail(element); }
};

TEST(ListTest, AppendAllStopsAtTheFirstRefusedElementAndKeepsTheOthers)
{
    WordList source;
    Fill(source, {4, 5, 0, 6});
    RefusingList target;
    target.AddTail(1);
    // Takes 4 and 5, is refused at 0 and stops there: the 6 is not tried, although it would be
    // accepted. What was added before the refusal stays, and the cursor is on the 5.
    target.AppendAll(source);
    EXPECT_EQ(Contents(target), (std::vector<uint32_t>{1, 4, 5}));
    EXPECT_EQ(target.CurrentIndex(), 2);
}

struct EqualsCase {
    std::string name;
    std::vector<uint32_t> left;
    std::vector<uint32_t> right;
    bool equal;
};

class ListEqualsTest : public testing::TestWithParam<EqualsCase> {};

TEST_P(ListEqualsTest, ComparesCountsThenElementsInStep)
{
    const EqualsCase& c = GetParam();
    WordList left;
    WordList right;
    for (uint32_t v : c.left) {
        left.AddTail(v);
    }
    for (uint32_t v : c.right) {
        right.AddTail(v);
    }
    // Puts the cursor at the front so that a comparison that walked with it would be noticed; on
    // an empty list there is still no current element.
    left.ToFirst();
    EXPECT_EQ(left.Equals(right), c.equal);
    // Compared both ways because a walk over just the shorter side would call {1, 2} equal to {1,
    // 2, 3} in one direction.
    EXPECT_EQ(right.Equals(left), c.equal);
    EXPECT_EQ(left.CurrentIndex(), c.left.empty() ? -1 : 0);
}

// EmptyAndOne uses a 0 so that a missing element cannot pass for one whose value is zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListEqualsTest,
    testing::Values(EqualsCase{"BothEmpty", {}, {}, true},
                    EqualsCase{"Same", {1, 2, 3}, {1, 2, 3}, true},
                    EqualsCase{"Prefix", {1, 2}, {1, 2, 3}, false},
                    EqualsCase{"EmptyAndOne", {}, {0}, false},
                    EqualsCase{"DifferAtEnd", {1, 2, 3}, {1, 2, 4}, false},
                    EqualsCase{"SameElementsOtherOrder", {1, 2}, {2, 1}, false}),
    [](const testing::TestParamInfo<EqualsCase>& info) { return info.param.name; });

TEST(ListTest, SearchesOfAnEmptyListFindNothing)
{
    WordList list;
    EXPECT_EQ(list.Find(1), list.EndPosition());
    EXPECT_EQ(list.IndexOf(1), -1);
    EXPECT_FALSE(list.Contains(1));
    EXPECT_FALSE(list.Remove(1));
    EXPECT_FALSE(list.RemoveEvery(1));
}

TEST(ListTest, FindAnswersTheFirstMatch)
{
    WordList list;
    Fill(list, {4, 7, 4});
    // The value 4 is at index 0 and at index 2; searches run from the front and stop at the first.
    EXPECT_EQ(list.Find(4), list.FirstPosition());
    EXPECT_EQ(list.IndexOf(4), 0);
    EXPECT_EQ(list.IndexOf(7), 1);
    EXPECT_TRUE(list.Contains(7));
    EXPECT_FALSE(list.Contains(5));
}

TEST(ListTest, RemoveEveryRemovesAllMatches)
{
    WordList list;
    // Matches at the head, inside and at the tail, so the walk has to go on correctly after
    // removing the element it stands on. The answer is true if at least one was removed, hence
    // false the second time.
    Fill(list, {4, 1, 4, 2, 4});
    EXPECT_TRUE(list.RemoveEvery(4));
    EXPECT_EQ(Contents(list), (std::vector<uint32_t>{1, 2}));
    EXPECT_FALSE(list.RemoveEvery(4));
    EXPECT_EQ(Contents(list), (std::vector<uint32_t>{1, 2}));
}

// ---- Element hooks ----

// Logs every word handed to ReleaseElement.
class RecordingList : public WordList {
public:
    // Keeps a reference, so the log must be declared before the list and thus outlive it, as the
    // destructor writes to it too.
    explicit RecordingList(std::vector<StoredWord>& log) : fLog(log) {}
    // Has to happen here: once the base destructor runs, a virtual call no longer reaches the
    // override below, and the remaining words would go unlogged.
    ~RecordingList() override { RemoveAll(); }
    void ReleaseElement(StoredWord word) const override { fLog.push_back(word); }

    std::vector<StoredWord>& fLog;
};

TEST(ListTest, RemoveAllReleasesEveryWordFromTheTail)
{
    std::vector<StoredWord> log;
    RecordingList list(log);
    EXPECT_FALSE(list.RemoveAll());
    Fill(list, {1, 2, 3});
    EXPECT_TRUE(list.RemoveAll());
    // Elements are released from the tail to the head, the reverse of the order they were added
    // in.
    EXPECT_EQ(log, (std::vector<StoredWord>{3, 2, 1}));
    EXPECT_TRUE(list.IsEmpty());
}

TEST(ListTest, RemovalWhereNoElementStandsReleasesNothing)
{
    std::vector<StoredWord> log;
    RecordingList list(log);
    list.RemoveFirst();
    list.RemoveLast();
    Fill(list, {1, 2});
    // Filling left the cursor on the last element. The first step takes it off the end and the
    // second stays there, so the three removals at the cursor find no element.
    list.ToNext();
    list.ToNext();
    list.RemoveCurrent();
    list.RemoveCurrentMoveNext();
    list.RemoveCurrentMovePrevious();
    // Index 2 equals the count, the first index with no element.
    list.RemoveAtIndex(2);
    list.RemoveAtPosition(list.EndPosition());
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(list.Count(), 2u);
}

// An owning instance whose copies cannot be made: Unwrap answers 0.
class NoMemoryList : public List<Tracked> {
public:
    // For an owning list a word of 0 means that the copy failed, so additions must answer false. A
    // list of pointers differs: there null is a proper element and is stored.
    StoredWord Unwrap(const Tracked&) const override { return 0; }
};

TEST_F(OwningListTest, KeepsItsOwnCopyOfEachElement)
{
    List<Tracked> list;
    Tracked original(5);
    list.AddTail(original);
    // Changes the caller's record after the addition; the list must still answer 5 from its own
    // copy.
    original.fId = 6;
    EXPECT_EQ(list.FirstRef()->fId, 5u);
    EXPECT_NE(list.FirstRef(), &original);
    EXPECT_EQ(list.FirstRef(), list.FirstValue());
    // The original and the one copy in the list; a further copy left over from the addition would
    // make it 3.
    EXPECT_EQ(Tracked::sLive, 2);
}

TEST_F(OwningListTest, DestructionFreesEveryCopyOnceFromTheTail)
{
    {
        List<Tracked> list;
        Fill(list, {1, 2, 3});
        // Drops the ids logged by the temporaries while filling, so that what follows comes from
        // the list's destruction alone.
        Tracked::sDestroyed.clear();
    }
    EXPECT_EQ(Tracked::sDestroyed, (std::vector<uint32_t>{3, 2, 1}));
}

struct OwningRemoval {
    std::string name;
    std::function<bool(List<Tracked>&)> remove;
    // The ids left over, whose number is also the number of copies that may still be alive.
    std::vector<uint32_t> expected;
};

class OwningListRemovalTest : public OwningListTest, public testing::WithParamInterface<OwningRemoval> {};

TEST_P(OwningListRemovalTest, FreesTheRemovedCopies)
{
    const OwningRemoval& c = GetParam();
    List<Tracked> list;
    Fill(list, {1, 2, 3, 2});
    // Makes the first of the two records with id 2 current, for the cases that remove at the
    // cursor.
    list.ToIndex(1);
    EXPECT_TRUE(c.remove(list));
    EXPECT_EQ(Ids(list), c.expected);
    // The list's copies are the ones still counted here, so a removal that unlinked an element
    // without freeing it would leave the count too high.
    EXPECT_EQ(Tracked::sLive, static_cast<int>(c.expected.size()));
}

// Element and Every search with a fresh Tracked(2), a different object from the stored ones, so
// the match cannot rest on the address. Element takes the first match and leaves {1, 3, 2}; Every
// takes both and leaves {1, 3}.
INSTANTIATE_TEST_SUITE_P(
    Cases, OwningListRemovalTest,
    testing::Values(
        OwningRemoval{"First", [](List<Tracked>& l) { return l.RemoveFirst(); }, {2, 3, 2}},
        OwningRemoval{"Last", [](List<Tracked>& l) { return l.RemoveLast(); }, {1, 2, 3}},
        OwningRemoval{"Current", [](List<Tracked>& l) { return l.RemoveCurrent(); }, {1, 3, 2}},
        OwningRemoval{"CurrentMoveNext", [](List<Tracked>& l) { return l.RemoveCurrentMoveNext(); }, {1, 3, 2}},
        OwningRemoval{"AtIndex", [](List<Tracked>& l) { return l.RemoveAtIndex(2); }, {1, 2, 2}},
        OwningRemoval{"AtPosition",
                      [](List<Tracked>& l) { return l.RemoveAtPosition(l.FirstPosition()) != l.EndPosition(); },
                      {2, 3, 2}},
        OwningRemoval{"Element", [](List<Tracked>& l) { return l.Remove(Tracked(2)); }, {1, 3, 2}},
        OwningRemoval{"Every", [](List<Tracked>& l) { return l.RemoveEvery(Tracked(2)); }, {1, 3}},
        OwningRemoval{"All", [](List<Tracked>& l) { return l.RemoveAll(); }, {}}),
    [](const testing::TestParamInfo<OwningRemoval>& info) { return info.param.name; });

TEST_F(OwningListTest, AppendAllOfItselfCopiesEachElement)
{
    List<Tracked> list;
    Fill(list, {1, 2});
    list.AppendAll(list);
    EXPECT_EQ(Ids(list), (std::vector<uint32_t>{1, 2, 1, 2}));
    // Two separate copies of the same record. If both elements shared one, destroying the list
    // would free it twice.
    EXPECT_NE(list.RefAtIndex(0), list.RefAtIndex(2));
    EXPECT_EQ(Tracked::sLive, 4);
}

TEST_F(OwningListTest, ACopyThatCannotBeMadeAddsNothing)
{
    NoMemoryList list;
    EXPECT_FALSE(list.AddTail(Tracked(1)));
    EXPECT_FALSE(list.InsertAt(0, Tracked(1)));
    EXPECT_TRUE(list.IsEmpty());
    // The failed additions must not leave a node behind or a cursor pointing at one.
    EXPECT_FALSE(list.HasCurrent());
}

} // namespace
