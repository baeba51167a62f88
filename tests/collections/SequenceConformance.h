/*
 * Runs one set of behaviour tests against any container that a traits type describes. The traits
 * turn small keys into elements and back, and their Holder constructs the container; the fixture
 * owns one Holder for each test and reaches the container in it as c. A test typically fills c
 * from keys, acts on it, and reads the contents back as a list of keys, so one expected list
 * serves words, handles and records alike. The level and order flags pick the expected result,
 * mostly with if constexpr, so calls that suit only one level are not compiled for the others.
 */
#pragma once

// The shared Sequence contract, written once for every concrete container and
// instantiated by the *Test.cpp files beside it. Where levels differ by design (arrays
// refuse insertion at a missing cursor, ordered lists place every insertion by order,
// only arrays have a capacity), the traits of each container say how, and the tests
// expect that.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "collections/Array.h"
#include "collections/FixedArray.h"
#include "collections/HandleList.h"
#include "collections/IdList.h"
#include "collections/InlineArray.h"
#include "collections/List.h"
#include "collections/TemplateInstances.h"
#include "collections/WordArray.h"

namespace sequence_conformance {

using Keys = std::vector<uint32_t>;

// --- Traits: how to build each container and its elements -----------------------------
//
// Every element is made from a small key n (1 to 40); elements with equal keys are
// equal for the container, and the container orders them by key (or, with
// kReverseOrder, against it). Holder owns the container under test as `c`.

enum class Level {
    kLinked,       // a List: positions are nodes, no capacity
    kGrowable,     // an Array that grows
    kBounded,      // an array that cannot grow
};

// Holds the defaults. A derived traits type changes one by declaring the same name again, which
// hides this one; the tests read the flags through the most derived type, so the hiding
// declaration wins.
template <typename C, Level L>
struct TraitsBase {
    using Container = C;
    static constexpr Level kLevel = L;
    // Picks the array expectations, such as refusing an insertion at a missing cursor, for both
    // growable and bounded arrays.
    static constexpr bool kIndexed = L != Level::kLinked;
    static constexpr bool kOrdered = false;
    static constexpr bool kReverseOrder = false;
    // SetCapacity reallocates (the Array level, growing or not).
    static constexpr bool kSetsCapacity = false;
};

// For lists whose elements convert to and from an integer by static_cast; the key is the element's
// own value.
template <typename C>
struct WordTraits : TraitsBase<C, Level::kLinked> {
    using Element = typename C::Element;
    struct Holder {
        C c;
    };
    static Element Make(uint32_t n) { return static_cast<Element>(n); }
    static uint32_t Key(const Element& e) { return static_cast<uint32_t>(e); }
};

// Reuses the element conversions of WordTraits and hides its kOrdered and Holder.
template <typename C>
struct SortedWordTraits : WordTraits<C> {
    static constexpr bool kOrdered = true;
    struct Holder {
        // The member c is already constructed when this body runs, and the mode is set before the
        // first insertion, so no element is ever placed under the other mode.
        Holder() { c.fValueAccess = 1; }
        C c;
    };
};

// Items for the handle lists, one per key.
struct Item {
    // Answers the same number that HandleTraits::Key reads, so ordering by it agrees with the
    // ordering by key that the tests expect.
    uint32_t OrderingKey() const { return fLayer; }
    uint32_t fLayer;
};

// Equal keys give the same address, so two handles made from key 2 refer to one object. The items
// are static and outlive the containers that point at them. n indexes the table directly and must
// stay below 64; the largest key used by the tests is 40.
inline Item* ItemFor(uint32_t n)
{
    static Item items[64] = {};
    items[n].fLayer = n;
    return &items[n];
}

template <typename C>
struct HandleTraits : TraitsBase<C, Level::kLinked> {
    using Element = ObjectHandle<Item>;
    struct Holder {
        C c;
    };
    static Element Make(uint32_t n) { return Element(ItemFor(n)); }
    // Reads through the handle, so the element must refer to an item, as those from Make do.
    static uint32_t Key(const Element& e) { return e.fObject->fLayer; }
};

template <typename C>
struct SortedHandleTraits : HandleTraits<C> {
    static constexpr bool kOrdered = true;
    // Hides the plain Holder of HandleTraits, so that the list is in its ordered mode from the
    // start.
    struct Holder {
        Holder() { c.fValueAccess = 1; }
        C c;
    };
};

// For lists of small records with fId and fFlag fields; fId alone carries the key back.
template <typename C>
struct RecordTraits : TraitsBase<C, Level::kLinked> {
    using Element = typename C::Element;
    struct Holder {
        C c;
    };
    static Element Make(uint32_t n)
    {
        // Value initialisation gives the fields not set below a fixed value, so records made from
        // the same key agree in them too.
        Element e{};
        e.fId = static_cast<decltype(e.fId)>(n);
        // Derived from the key, so equal keys never differ in the flag: key 5 gives 1 and key 2
        // gives 0.
        e.fFlag = static_cast<uint8_t>(n & 1);
        return e;
    }
    static uint32_t Key(const Element& e) { return static_cast<uint32_t>(e.fId); }
};

template <typename C, Level L>
struct ArrayWordTraits : TraitsBase<C, L> {
    using Element = typename C::Element;
    // True for Array<Element> itself as well as for classes derived from it, because is_base_of
    // counts a class as its own base. It decides whether a bounded container is expected to accept
    // SetCapacity.
    static constexpr bool kSetsCapacity = std::is_base_of_v<Array<Element>, C>;
    static Element Make(uint32_t n) { return static_cast<Element>(n); }
    static uint32_t Key(const Element& e) { return static_cast<uint32_t>(e); }
};

// An array over a buffer that its owner keeps.
struct FixedArrayTraits : ArrayWordTraits<FixedArray<uint32_t>, Level::kBounded> {
    static constexpr uint32_t kCapacity = 16;
    struct Holder {
        // Must stay declared before c: members are constructed in order, and c is given the
        // address of this buffer. Copying a Holder would leave the copy's array on the buffer of
        // the original.
        uint32_t buffer[kCapacity] = {};
        FixedArray<uint32_t> c{buffer, 0, kCapacity};
    };
};

struct InlineArrayTraits : ArrayWordTraits<InlineArray<StoredWord, 10>, Level::kBounded> {
    // Must equal the size in the template argument; the tests compare it with Size() and fill
    // exactly this many elements.
    static constexpr uint32_t kCapacity = 10;
    struct Holder {
        InlineArray<StoredWord, 10> c;
    };
};

// The same class as in GrowableArrayTraits, but with 0 as the last constructor argument, and the
// tests then expect CanGrow() to be false.
struct BoundedArrayTraits : ArrayWordTraits<Array<uint32_t>, Level::kBounded> {
    static constexpr uint32_t kCapacity = 12;
    struct Holder {
        Array<uint32_t> c{kCapacity, 0, 0};
    };
};

// Starts small so that the tests make it grow.
struct GrowableArrayTraits : ArrayWordTraits<Array<uint32_t>, Level::kGrowable> {
    struct Holder {
        Array<uint32_t> c{2, 0, Array<uint32_t>::kAutoGrow};
    };
};

// Passes 3 where GrowableArrayTraits passes kAutoGrow, so both forms of the growth argument are
// held to the same kGrowable expectations.
struct StepArrayTraits : ArrayWordTraits<Array<uint32_t>, Level::kGrowable> {
    struct Holder {
        Array<uint32_t> c{1, 0, 3};
    };
};

// Default constructed, so the growth expected of this level has to come without any constructor
// argument.
struct WordArrayTraits : ArrayWordTraits<WordArray, Level::kGrowable> {
    struct Holder {
        WordArray c;
    };
};

struct ArrayListTraits : ArrayWordTraits<ArrayList, Level::kGrowable> {
    struct Holder {
        ArrayList c{1, 0, ArrayList::kAutoGrow};
    };
};

// The container orders against the key, so Sort(false) must leave 5, 4, 3, 2, 2, 1 where the other
// containers give 1, 2, 2, 3, 4, 5.
struct ObjectListArrayTraits : ArrayWordTraits<ObjectListArray, Level::kGrowable> {
    static constexpr bool kReverseOrder = true;
    struct Holder {
        ObjectListArray c{1, 0, ObjectListArray::kAutoGrow};
    };
};

// --- Fixture ---------------------------------------------------------------------------

template <typename Tr>
class SequenceConformanceTest : public testing::Test {
protected:
    using C = typename Tr::Container;
    using E = typename Tr::Element;
    static constexpr bool kLinked = Tr::kLevel == Level::kLinked;
    static constexpr bool kOrdered = Tr::kOrdered;

    // Must stay declared before c, which is bound to its member. GoogleTest builds a new fixture
    // for each test, so each one starts with a container in the state its Holder gives it.
    typename Tr::Holder fHolder;
    C& c = fHolder.c;

    static E Make(uint32_t n) { return Tr::Make(n); }

    // Appends in the order given; the tests give ascending keys where an ordered list
    // must end up as written.
    void Fill(C& target, const Keys& keys)
    {
        // Adds to what the target already holds and leaves the cursor on the last element added. A
        // failing ASSERT returns from this helper only, so the calling test goes on with what was
        // added so far.
        for (uint32_t k : keys) {
            ASSERT_TRUE(target.AddTail(Make(k)));
        }
    }
    void Fill(const Keys& keys) { Fill(c, keys); }

    // Front to back through positions, which leaves the cursor alone.
    Keys KeysOf(C& s)
    {
        Keys out;
        // EndPosition is the stop mark, so an empty container gives an empty list without a
        // special case.
        for (Position p = s.FirstPosition(); p != s.EndPosition(); p = s.NextPosition(p)) {
            out.push_back(Tr::Key(*s.RefAtPosition(p)));
        }
        return out;
    }
    Keys KeysOf() { return KeysOf(c); }

    // The key of an element reference, 0 for none.
    static uint32_t KeyOr0(const E* e) { return e != nullptr ? Tr::Key(*e) : 0; }
    // Keys start at 1, so 0 can only mean that there is no current element.
    uint32_t CurrentKey() { return KeyOr0(c.CurrentRef()); }

    // Steps from the front without touching the cursor, so tests can compare cursor positions with
    // it. Index 0 takes no step and answers FirstPosition; PositionAt(2) takes two.
    Position PositionAt(int32_t index)
    {
        Position p = c.FirstPosition();
        for (int32_t k = 0; k < index; ++k) {
            p = c.NextPosition(p);
        }
        return p;
    }

    // What an ordered list holds after the same insertions: the keys in order.
    static Keys Ordered(Keys keys)
    {
        // Sorts its own copy, so a caller can go on collecting keys in insertion order.
        std::sort(keys.begin(), keys.end());
        return keys;
    }
};

// Declares tests whose type is supplied later. Inside them the fixture is a dependent base, which
// is why its members are reached through this-> or TestFixture::.
TYPED_TEST_SUITE_P(SequenceConformanceTest);

// --- Counts, cursor and access on an empty container ----------------------------------

TYPED_TEST_P(SequenceConformanceTest, EmptyContainerHasNothingToGive)
{
    auto& c = this->c;
    EXPECT_TRUE(c.IsEmpty());
    EXPECT_EQ(c.Count(), 0u);
    // Having no current element shows in four ways that must agree: HasCurrent is false, the index
    // is -1, the position is EndPosition and the reference is null.
    EXPECT_FALSE(c.HasCurrent());
    EXPECT_EQ(c.CurrentIndex(), -1);
    EXPECT_EQ(c.CurrentPosition(), c.EndPosition());
    EXPECT_EQ(c.FirstPosition(), c.EndPosition());
    EXPECT_EQ(c.LastPosition(), c.EndPosition());
    EXPECT_EQ(c.CurrentRef(), nullptr);
    EXPECT_EQ(c.CurrentValue(), nullptr);
    EXPECT_EQ(c.FirstRef(), nullptr);
    EXPECT_EQ(c.IndexOf(this->Make(1)), -1);
    EXPECT_EQ(c.Find(this->Make(1)), c.EndPosition());
    EXPECT_FALSE(c.Contains(this->Make(1)));
    EXPECT_FALSE(c.Remove(this->Make(1)));
    EXPECT_FALSE(c.RemoveFirst());
    EXPECT_FALSE(c.RemoveLast());
    EXPECT_FALSE(c.RemoveCurrent());
    // Index 0 is already out of range at a count of 0, and a negative index is refused as well.
    EXPECT_FALSE(c.RemoveAtIndex(0));
    EXPECT_FALSE(c.RemoveAtIndex(-1));
    EXPECT_FALSE(c.RemoveCurrentMoveNext());
    EXPECT_FALSE(c.RemoveCurrentMovePrevious());
    EXPECT_EQ(c.RemoveAtPosition(c.EndPosition()), c.EndPosition());
    // The answer says whether there was anything to remove.
    EXPECT_FALSE(c.RemoveAll());
    // With no pair of neighbours out of order, an empty container counts as sorted in both
    // directions.
    EXPECT_TRUE(c.IsSorted(false));
    EXPECT_TRUE(c.IsSorted(true));
    EXPECT_TRUE(c.IsEmpty());
}

// --- Insertion ----------------------------------------------------------------------------

TYPED_TEST_P(SequenceConformanceTest, AddTailMakesEachNewElementCurrent)
{
    auto& c = this->c;
    for (uint32_t k = 1; k <= 6; ++k) {
        ASSERT_TRUE(c.AddTail(this->Make(k)));
        EXPECT_EQ(c.Count(), k);
        EXPECT_FALSE(c.IsEmpty());
        // Key k is the k-th element, so it sits at index k - 1: after key 6 the cursor is on index
        // 5.
        EXPECT_EQ(c.CurrentIndex(), static_cast<int32_t>(k - 1));
        EXPECT_EQ(this->CurrentKey(), k);
    }
    EXPECT_EQ(this->KeysOf(), (Keys{1, 2, 3, 4, 5, 6}));
    // Key 7 is larger than all before it, so the tail is also its place in an ordered list and one
    // expected list serves both kinds.
    ASSERT_TRUE(c.Add(this->Make(7)));
    EXPECT_EQ(this->KeysOf(), (Keys{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(this->CurrentKey(), 7u);
}

// Each insertion starts from the list and cursor the previous one left, so the steps cannot be
// reordered without changing the expected lists.
TYPED_TEST_P(SequenceConformanceTest, EveryInsertionPlacesItsElementAndMakesItCurrent)
{
    auto& c = this->c;
    this->Fill({1, 2, 3});
    Keys all = {1, 2, 3};
    // The insertion happens while the arguments are evaluated, so the body sees its effect. An
    // ordered list is compared with all keys so far, sorted; other containers with the exact list
    // and index given.
    auto check = [&](bool inserted, uint32_t key, Keys unordered, int32_t unorderedIndex) {
        ASSERT_TRUE(inserted);
        all.push_back(key);
        EXPECT_EQ(this->CurrentKey(), key);
        if constexpr (TestFixture::kOrdered) {
            EXPECT_EQ(this->KeysOf(), TestFixture::Ordered(all));
        } else {
            EXPECT_EQ(this->KeysOf(), unordered);
            EXPECT_EQ(c.CurrentIndex(), unorderedIndex);
        }
    };
    check(c.AddHead(this->Make(4)), 4, {4, 1, 2, 3}, 0);
    check(c.InsertAt(2, this->Make(5)), 5, {4, 1, 5, 2, 3}, 2);
    // Puts the cursor on key 1 in {4, 1, 5, 2, 3}, so inserting after it places 6 at index 2. That
    // makes 6 current, and inserting 7 before it gives 7 index 2 and moves 6 to index 3.
    c.ToIndex(1);
    check(c.InsertAfterCurrent(this->Make(6)), 6, {4, 1, 6, 5, 2, 3}, 2);
    check(c.InsertBeforeCurrent(this->Make(7)), 7, {4, 1, 7, 6, 5, 2, 3}, 2);
    // An index equal to the count is valid and means the tail: seven elements, so key 8 lands at
    // index 7.
    check(c.InsertAt(static_cast<int32_t>(c.Count()), this->Make(8)), 8, {4, 1, 7, 6, 5, 2, 3, 8}, 7);
    check(c.InsertAt(0, this->Make(9)), 9, {9, 4, 1, 7, 6, 5, 2, 3, 8}, 0);
}

// A post made while a queue is walked goes right behind the entry being worked, and
// the walk then meets it next.
TYPED_TEST_P(SequenceConformanceTest, InsertAfterCurrentWhileWalkingGoesBehindTheCurrentEntry)
{
    auto& c = this->c;
    this->Fill({1, 2, 3});
    c.ToFirst();
    // The cursor is now on key 2 at index 1, the entry being worked.
    c.ToNext();
    ASSERT_TRUE(c.InsertAfterCurrent(this->Make(9)));
    EXPECT_EQ(this->CurrentKey(), 9u);
    // Order outranks the cursor here: 9 is the largest key, so it goes to the tail and not behind
    // 2.
    if constexpr (TestFixture::kOrdered) {
        EXPECT_EQ(this->KeysOf(), (Keys{1, 2, 3, 9}));
    } else {
        EXPECT_EQ(this->KeysOf(), (Keys{1, 2, 9, 3}));
        EXPECT_EQ(c.CurrentIndex(), 2);
        // The insertion moved the cursor onto 9, so a single step reaches 3 and the rest of the
        // walk is not skipped.
        c.ToNext();
        EXPECT_EQ(this->CurrentKey(), 3u);
    }
}

TYPED_TEST_P(SequenceConformanceTest, InsertionAtAMissingCursor)
{
    auto& c = this->c;
    this->Fill({1, 2, 3});
    c.ToLast();
    // Stepping past the last element is how the cursor is cleared while the container keeps its
    // elements.
    c.ToNext();
    ASSERT_FALSE(c.HasCurrent());
    // Called once, ahead of the branches, because the call itself may insert; each branch then
    // judges the same result.
    const bool after = c.InsertAfterCurrent(this->Make(4));
    if constexpr (TypeParam::kIndexed) {
        // The array levels refuse and change nothing.
        EXPECT_FALSE(after);
        EXPECT_FALSE(c.InsertBeforeCurrent(this->Make(5)));
        EXPECT_EQ(this->KeysOf(), (Keys{1, 2, 3}));
        EXPECT_FALSE(c.HasCurrent());
    } else {
        // A List appends (an ordered one places by order, which is the tail here).
        EXPECT_TRUE(after);
        EXPECT_EQ(this->CurrentKey(), 4u);
        // The append made 4 current and last, so one step clears the cursor again for the second
        // insertion.
        c.ToNext();
        ASSERT_FALSE(c.HasCurrent());
        // With no element to stand before, this appends as well, so 5 ends up last at index 4.
        EXPECT_TRUE(c.InsertBeforeCurrent(this->Make(5)));
        EXPECT_EQ(this->KeysOf(), (Keys{1, 2, 3, 4, 5}));
        EXPECT_EQ(this->CurrentKey(), 5u);
        EXPECT_EQ(c.CurrentIndex(), 4);
    }
}

TYPED_TEST_P(SequenceConformanceTest, InsertionAtTheCursorOfAnEmptyContainer)
{
    auto& c = this->c;
    // The first element of an array has to come through a call that needs no cursor, such as
    // AddTail; a list accepts this call even when empty.
    const bool inserted = c.InsertBeforeCurrent(this->Make(3));
    if constexpr (TypeParam::kIndexed) {
        EXPECT_FALSE(inserted);
        EXPECT_TRUE(c.IsEmpty());
    } else {
        EXPECT_TRUE(inserted);
        EXPECT_EQ(this->KeysOf(), (Keys{3}));
        EXPECT_EQ(this->CurrentKey(), 3u);
    }
}

// --- Removal and the cursor --------------------------------------------------------------

TYPED_TEST_P(SequenceConformanceTest, RemovalKeepsTheCursorOnItsElementOrClearsIt)
{
    auto& c = this->c;
    this->Fill({1, 2, 3, 4, 5});
    // The cursor follows its element and not its index: on key 3 at index 2, removing index 0
    // leaves it on key 3 at index 1.
    c.ToIndex(2);
    ASSERT_TRUE(c.RemoveAtIndex(0));  // before the cursor
    EXPECT_EQ(this->CurrentKey(), 3u);
    EXPECT_EQ(c.CurrentIndex(), 1);
    // The list is now {2, 3, 4, 5}, so index 3 is key 5, behind the cursor.
    ASSERT_TRUE(c.RemoveAtIndex(3));  // after it
    EXPECT_EQ(this->KeysOf(), (Keys{2, 3, 4}));
    EXPECT_EQ(this->CurrentKey(), 3u);
    ASSERT_TRUE(c.RemoveLast());
    EXPECT_EQ(this->CurrentKey(), 3u);
    // Plain removal of the current element clears the cursor, although key 2 remains as a
    // neighbour.
    ASSERT_TRUE(c.RemoveCurrent());
    EXPECT_EQ(this->KeysOf(), (Keys{2}));
    EXPECT_FALSE(c.HasCurrent());
    EXPECT_EQ(c.CurrentIndex(), -1);
    EXPECT_FALSE(c.RemoveCurrent());
    // One element is left, so index 1 equals the count and is out of range.
    EXPECT_FALSE(c.RemoveAtIndex(1));
    EXPECT_FALSE(c.RemoveAtIndex(-1));
    EXPECT_EQ(c.Count(), 1u);
    // Sets the cursor again, so that RemoveFirst has a current element to clear.
    c.ToFirst();
    ASSERT_TRUE(c.RemoveFirst());  // the current one
    EXPECT_FALSE(c.HasCurrent());
    EXPECT_TRUE(c.IsEmpty());
}

TYPED_TEST_P(SequenceConformanceTest, RemoveCurrentMoveNextAndPreviousLandOnTheNeighbour)
{
    auto& c = this->c;
    this->Fill({1, 2, 3, 4});
    // The cursor starts on key 2. Removing it forward lands on 3, and removing 3 backward lands on
    // 1, which leaves {1, 4}.
    c.ToIndex(1);
    ASSERT_TRUE(c.RemoveCurrentMoveNext());
    EXPECT_EQ(this->KeysOf(), (Keys{1, 3, 4}));
    EXPECT_EQ(this->CurrentKey(), 3u);
    ASSERT_TRUE(c.RemoveCurrentMovePrevious());
    EXPECT_EQ(this->KeysOf(), (Keys{1, 4}));
    EXPECT_EQ(this->CurrentKey(), 1u);
    c.ToLast();
    // The last element has no follower, so the removal succeeds but the cursor ends on none.
    ASSERT_TRUE(c.RemoveCurrentMoveNext());
    EXPECT_EQ(this->KeysOf(), (Keys{1}));
    EXPECT_FALSE(c.HasCurrent());
    // Without a current element both forms refuse and must not fall back to some other element,
    // which the count of 1 confirms.
    EXPECT_FALSE(c.RemoveCurrentMoveNext());
    EXPECT_FALSE(c.RemoveCurrentMovePrevious());
    EXPECT_EQ(c.Count(), 1u);
}

TYPED_TEST_P(SequenceConformanceTest, RemoveAtPositionAnswersTheFollower)
{
    auto& c = this->c;
    this->Fill({1, 2, 3});
    // The answer lets a caller continue a walk after removing an element, without using the
    // removed position again. Removing key 2 answers the place of key 3.
    Position next = c.RemoveAtPosition(this->PositionAt(1));
    ASSERT_NE(next, c.EndPosition());
    EXPECT_EQ(TestFixture::KeyOr0(c.RefAtPosition(next)), 3u);
    // Nothing follows the last element, so the answer is EndPosition, which also ends a loop that
    // removes as it walks.
    EXPECT_EQ(c.RemoveAtPosition(c.LastPosition()), c.EndPosition());
    EXPECT_EQ(c.RemoveAtPosition(c.EndPosition()), c.EndPosition());
    EXPECT_EQ(this->KeysOf(), (Keys{1}));
}

TYPED_TEST_P(SequenceConformanceTest, RemoveAllEmptiesLastFirst)
{
    auto& c = this->c;
    this->Fill({1, 2, 3});
    // Sets a current element in the middle, so the check below shows that emptying also clears the
    // cursor.
    c.ToIndex(1);
    EXPECT_TRUE(c.RemoveAll());
    EXPECT_TRUE(c.IsEmpty());
    EXPECT_EQ(c.Count(), 0u);
    EXPECT_FALSE(c.HasCurrent());
    EXPECT_FALSE(c.RemoveAll());
}

// --- Walking --------------------------------------------------------------------------

TYPED_TEST_P(SequenceConformanceTest, PositionsWalkBothWaysWithoutMovingTheCursor)
{
    auto& c = this->c;
    this->Fill({1, 2, 3});
    c.ToIndex(1);
    Keys backwards;
    // The backward walk ends on the same EndPosition as a forward one.
    for (Position p = c.LastPosition(); p != c.EndPosition(); p = c.PreviousPosition(p)) {
        backwards.push_back(TestFixture::KeyOr0(c.RefAtPosition(p)));
        // Both calls must answer the same address, not merely equal elements.
        EXPECT_EQ(c.ValueAtPosition(p), c.RefAtPosition(p));
    }
    EXPECT_EQ(backwards, (Keys{3, 2, 1}));
    EXPECT_EQ(c.NextPosition(c.LastPosition()), c.EndPosition());
    EXPECT_EQ(c.PreviousPosition(c.FirstPosition()), c.EndPosition());
    // Stepping from EndPosition stays there in both directions; it does not wrap round to the
    // other end.
    EXPECT_EQ(c.NextPosition(c.EndPosition()), c.EndPosition());
    EXPECT_EQ(c.PreviousPosition(c.EndPosition()), c.EndPosition());
    // The cursor was set to index 1 before the walk and must still be there after it.
    EXPECT_EQ(c.CurrentPosition(), this->PositionAt(1));
    EXPECT_EQ(c.CurrentIndex(), 1);

    const Position last = this->PositionAt(2);
    EXPECT_EQ(c.SetCurrentPosition(last), last);
    EXPECT_EQ(c.CurrentIndex(), 2);
    // EndPosition is accepted as a target and clears the cursor.
    EXPECT_EQ(c.SetCurrentPosition(c.EndPosition()), c.EndPosition());
    EXPECT_FALSE(c.HasCurrent());
}

TYPED_TEST_P(SequenceConformanceTest, CursorStepsOffEitherEndToNone)
{
    auto& c = this->c;
    this->Fill({1, 2, 3});
    c.ToFirst();
    EXPECT_EQ(c.CurrentIndex(), 0);
    // A step before the first element gives none, just as a step past the last does.
    EXPECT_EQ(c.ToPrevious(), c.EndPosition());
    EXPECT_FALSE(c.HasCurrent());
    EXPECT_EQ(c.ToNext(), c.EndPosition()) << "from none the cursor stays on none";
    EXPECT_EQ(c.ToPrevious(), c.EndPosition());
    c.ToLast();
    EXPECT_EQ(c.CurrentIndex(), 2);
    EXPECT_EQ(c.ToPrevious(), this->PositionAt(1));
    EXPECT_EQ(c.ToNext(), this->PositionAt(2));
    EXPECT_EQ(c.ToNext(), c.EndPosition());
    EXPECT_FALSE(c.HasCurrent());
    EXPECT_EQ(c.ToIndex(1), this->PositionAt(1));
    EXPECT_EQ(this->CurrentKey(), 2u);
    // Three elements make 2 the last valid index, so 3 clears the cursor instead of stopping at
    // the end.
    EXPECT_EQ(c.ToIndex(3), c.EndPosition());
    EXPECT_FALSE(c.HasCurrent());
    // Puts the cursor on an element first; it was already on none, so the next call could not
    // otherwise be seen to clear it.
    c.ToIndex(0);
    EXPECT_EQ(c.ToIndex(-1), c.EndPosition());
    EXPECT_FALSE(c.HasCurrent());
}

// Each read moves the cursor first and then answers the element there, so every line depends on
// the one before: last 3, previous 2, first 1, next 2, last 3, next none.
TYPED_TEST_P(SequenceConformanceTest, NamedReadsMoveTheCursorAsTheirNamesSay)
{
    auto& c = this->c;
    this->Fill({1, 2, 3});
    EXPECT_EQ(TestFixture::KeyOr0(c.LastRef()), 3u);
    EXPECT_EQ(TestFixture::KeyOr0(c.PreviousValue()), 2u);
    EXPECT_EQ(TestFixture::KeyOr0(c.FirstValue()), 1u);
    EXPECT_EQ(TestFixture::KeyOr0(c.NextRef()), 2u);
    EXPECT_EQ(TestFixture::KeyOr0(c.LastValue()), 3u);
    EXPECT_EQ(c.NextValue(), nullptr);
    EXPECT_FALSE(c.HasCurrent());
    // Seeking takes an index and works from a missing cursor: index 1 is key 2.
    EXPECT_EQ(TestFixture::KeyOr0(c.SeekRef(1)), 2u);
    EXPECT_EQ(TestFixture::KeyOr0(c.PreviousRef()), 1u);
    EXPECT_EQ(TestFixture::KeyOr0(c.SeekValue(2)), 3u);
    EXPECT_EQ(c.CurrentIndex(), 2);
}

TYPED_TEST_P(SequenceConformanceTest, IndexOperatorMovesTheCursorAndAtDoesNot)
{
    auto& c = this->c;
    this->Fill({1, 2, 3});
    // These two steps clear the cursor, so that any movement caused by At would show.
    c.ToLast();
    c.ToNext();
    EXPECT_EQ(TestFixture::KeyOr0(c.At(1)), 2u);
    EXPECT_FALSE(c.HasCurrent());
    EXPECT_EQ(TestFixture::KeyOr0(c[1]), 2u);
    EXPECT_EQ(c.CurrentIndex(), 1);
    // The cursor is already on index 1, so this compares only the addresses answered by the two
    // forms.
    EXPECT_EQ(c[1], c.At(1));
    EXPECT_EQ(TestFixture::KeyOr0(c.RefAtIndex(2)), 3u);
    EXPECT_EQ(c.ValueAtIndex(0), c.RefAtIndex(0));
    EXPECT_EQ(c.CurrentIndex(), 1);
    EXPECT_EQ(c.Count(), 3u);
}

TYPED_TEST_P(SequenceConformanceTest, IndexOperatorPastTheCount)
{
    auto& c = this->c;
    this->Fill({1, 2, 3});
    // Starts on a real element, so that the later checks can see the cursor being cleared.
    c.ToFirst();
    if constexpr (TypeParam::kIndexed) {
        // Inside the capacity an array counts the place in as a default element, which
        // is how owners fill a fixed number of entries; At only reaches it.
        if (c.Size() > 4) {
            // Index 4 lies past the count of 3 but inside the capacity, so At answers the place
            // without counting it in. A growing array whose capacity is still 4 or less skips this
            // block.
            EXPECT_NE(c.At(4), nullptr);
            EXPECT_EQ(c.Count(), 3u);
            // The operator raises the count from 3 to 5, because counting in index 4 also counts
            // in index 3 before it. Both places must then read as default elements.
            const auto* fifth = c[4];
            ASSERT_NE(fifth, nullptr);
            EXPECT_EQ(*fifth, typename TestFixture::E{});
            EXPECT_EQ(*c.At(3), typename TestFixture::E{});
            EXPECT_EQ(c.Count(), 5u);
            EXPECT_EQ(c.CurrentIndex(), 4);
        }
        // At and past the capacity there is nothing, and the cursor goes to none.
        const int32_t size = static_cast<int32_t>(c.Size());
        // The count is 3 or 5 here, depending on whether the block above ran, so it is taken
        // afresh.
        const uint32_t count = c.Count();
        EXPECT_EQ(c.At(size), nullptr);
        // Indexing does not enlarge an array, not even one that grows when elements are added.
        EXPECT_EQ(c[size], nullptr);
        EXPECT_EQ(c.Count(), count);
        EXPECT_FALSE(c.HasCurrent());
    } else {
        // A list has no places beyond its count, so index 3 gives null and creates nothing.
        EXPECT_EQ(c[3], nullptr);
        EXPECT_FALSE(c.HasCurrent());
        EXPECT_EQ(c.At(3), nullptr);
        EXPECT_EQ(c.At(-1), nullptr);
        EXPECT_EQ(c.Count(), 3u);
    }
}

TYPED_TEST_P(SequenceConformanceTest, PostfixStepsAnswerTheElementThatWasCurrent)
{
    auto& c = this->c;
    this->Fill({1, 2});
    c.ToLast();
    // The postfix form answers the element that was current, while the prefix form below answers
    // the new position. From key 2 at the tail it gives 2 and leaves the cursor on none.
    EXPECT_EQ(TestFixture::KeyOr0(c++), 2u);
    EXPECT_FALSE(c.HasCurrent());
    // From none there is no element to answer, and the cursor stays on none.
    EXPECT_EQ(c++, nullptr);
    EXPECT_FALSE(c.HasCurrent());
    c.ToFirst();
    EXPECT_EQ(++c, this->PositionAt(1));
    EXPECT_EQ(c.CurrentIndex(), 1);
    EXPECT_EQ(--c, this->PositionAt(0));
    EXPECT_EQ(TestFixture::KeyOr0(c--), 1u);
    EXPECT_FALSE(c.HasCurrent());
}

// --- Search ----------------------------------------------------------------------------

TYPED_TEST_P(SequenceConformanceTest, SearchFindsTheFirstMatchWithoutMovingTheCursor)
{
    auto& c = this->c;
    this->Fill({1, 2, 2, 2, 3});
    // Key 3 sits at index 4, away from the matches for key 2 at indexes 1 to 3, so a search that
    // moved the cursor would be noticed at the end.
    c.ToIndex(4);
    EXPECT_EQ(c.IndexOf(this->Make(2)), 1);
    EXPECT_EQ(c.IndexOf(this->Make(3)), 4);
    EXPECT_EQ(c.Find(this->Make(2)), this->PositionAt(1));
    EXPECT_EQ(c.Find(this->Make(4)), c.EndPosition());
    EXPECT_EQ(c.IndexOf(this->Make(4)), -1);
    EXPECT_TRUE(c.Contains(this->Make(1)));
    EXPECT_FALSE(c.Contains(this->Make(4)));
    EXPECT_EQ(c.CurrentIndex(), 4);
}

// Remove takes one match and RemoveEvery takes the rest, so the count goes from 5 to 4 to 2. Both
// answer whether anything was removed.
TYPED_TEST_P(SequenceConformanceTest, RemoveAndRemoveEvery)
{
    auto& c = this->c;
    this->Fill({1, 2, 2, 2, 3});
    EXPECT_FALSE(c.Remove(this->Make(4)));
    EXPECT_EQ(c.Count(), 5u);
    EXPECT_TRUE(c.Remove(this->Make(2)));
    EXPECT_EQ(this->KeysOf(), (Keys{1, 2, 2, 3}));
    EXPECT_TRUE(c.RemoveEvery(this->Make(2)));
    EXPECT_EQ(this->KeysOf(), (Keys{1, 3}));
    EXPECT_FALSE(c.RemoveEvery(this->Make(2)));
    EXPECT_EQ(this->KeysOf(), (Keys{1, 3}));
}

// --- Comparison, copy and append ----------------------------------------------------------

struct EqualsCase {
    // Shown through SCOPED_TRACE when an expectation fails, to tell which row was running.
    const char* name;
    Keys a;
    Keys b;
    bool equal;
};

// Inline, so several test files can include this header and share one definition. Each row keeps
// its keys ascending, so an ordered list holds them as written. The rows where one side is a
// prefix of the other catch a comparison that stops at the end of the shorter.
inline const EqualsCase kEqualsCases[] = {
    {"BothEmpty", {}, {}, true},
    {"Same", {1, 2, 3}, {1, 2, 3}, true},
    {"PrefixIsShorter", {1, 2}, {1, 2, 3}, false},
    {"LongerThanOther", {1, 2, 3}, {1, 2}, false},
    {"LastDiffers", {1, 2, 3}, {1, 2, 4}, false},
    {"FirstDiffers", {1, 2, 3}, {2, 2, 3}, false},
    {"EmptyAgainstOne", {}, {1}, false},
};

TYPED_TEST_P(SequenceConformanceTest, EqualsComparesCountsAndElementsInStep)
{
    for (const EqualsCase& ec : kEqualsCases) {
        SCOPED_TRACE(ec.name);
        typename TypeParam::Holder a;
        typename TypeParam::Holder b;
        this->Fill(a.c, ec.a);
        this->Fill(b.c, ec.b);
        // Fill left both cursors on the last element; moving only this one gives the two sides
        // different cursors, for instance 0 and 2 in the row Same, and the comparison must
        // preserve both.
        a.c.ToFirst();
        const int32_t aIndex = a.c.CurrentIndex();
        const int32_t bIndex = b.c.CurrentIndex();
        EXPECT_EQ(a.c.Equals(b.c), ec.equal);
        // Asked in both directions, because a side that is too short must be noticed whether it is
        // the receiver or the argument.
        EXPECT_EQ(b.c.Equals(a.c), ec.equal);
        EXPECT_EQ(a.c.CurrentIndex(), aIndex);
        EXPECT_EQ(b.c.CurrentIndex(), bIndex);
    }
}

TYPED_TEST_P(SequenceConformanceTest, AssignReplacesAndAssignToItselfChangesNothing)
{
    auto& c = this->c;
    this->Fill({1, 2, 3});
    c.ToIndex(1);
    // Assigning to itself must not empty the container before copying. The answer is the container
    // itself, so calls can be chained.
    EXPECT_EQ(&c.Assign(c), &c);
    EXPECT_EQ(this->KeysOf(), (Keys{1, 2, 3}));
    EXPECT_EQ(c.CurrentIndex(), 1);

    typename TypeParam::Holder other;
    this->Fill(other.c, {4, 5});
    other.c.ToFirst();
    EXPECT_EQ(&c.Assign(other.c), &c);
    EXPECT_EQ(this->KeysOf(), (Keys{4, 5}));
    // After a real copy the cursor stands on the last element copied, not on the place the
    // source's cursor had.
    EXPECT_EQ(this->CurrentKey(), 5u);
    EXPECT_EQ(other.c.CurrentIndex(), 0) << "the source's cursor is not touched";
    EXPECT_EQ(this->KeysOf(other.c), (Keys{4, 5}));
}

TYPED_TEST_P(SequenceConformanceTest, AppendAllAddsAtTheTailAndEndsOnTheLast)
{
    auto& c = this->c;
    this->Fill({1, 2});
    typename TypeParam::Holder other;
    this->Fill(other.c, {3, 4});
    other.c.ToLast();
    EXPECT_EQ(&c.AppendAll(other.c), &c);
    EXPECT_EQ(this->KeysOf(), (Keys{1, 2, 3, 4}));
    EXPECT_EQ(this->CurrentKey(), 4u);
    EXPECT_EQ(c.CurrentIndex(), 3);
    // The source's cursor was put on its last element, index 1, and reading all its elements must
    // leave it there.
    EXPECT_EQ(other.c.CurrentIndex(), 1);

    typename TypeParam::Holder empty;
    c.AppendAll(empty.c);
    EXPECT_EQ(c.Count(), 4u);
}

TYPED_TEST_P(SequenceConformanceTest, AppendAllOfItselfCopiesWhatItHeldOnce)
{
    auto& c = this->c;
    this->Fill({1, 2, 3});
    // The walk has to end after the three elements held at the start; following its own growing
    // tail it would never finish.
    c.AppendAll(c);
    if constexpr (TestFixture::kOrdered) {
        EXPECT_EQ(this->KeysOf(), (Keys{1, 1, 2, 2, 3, 3}));
    } else {
        EXPECT_EQ(this->KeysOf(), (Keys{1, 2, 3, 1, 2, 3}));
    }
    EXPECT_EQ(this->CurrentKey(), 3u);
    // Holds for ordered lists too: the last key added is 3, and index 5 is behind the other 3, so
    // a new element goes after those equal to it.
    EXPECT_EQ(c.CurrentIndex(), 5);

    typename TypeParam::Holder empty;
    empty.c.AppendAll(empty.c);
    EXPECT_TRUE(empty.c.IsEmpty());
}

// --- Capacity --------------------------------------------------------------------------

TYPED_TEST_P(SequenceConformanceTest, CapacityOperationsFollowTheLevel)
{
    auto& c = this->c;
    this->Fill({1, 2, 3});
    if constexpr (TypeParam::kLevel == Level::kLinked) {
        EXPECT_FALSE(c.IsFull());
        EXPECT_TRUE(c.CanGrow());
        EXPECT_FALSE(c.SetCapacity(10));
        // The size of a list is simply its count, which is why it takes no capacity and is never
        // full.
        EXPECT_EQ(c.Size(), c.Count());
    } else if constexpr (TypeParam::kLevel == Level::kGrowable) {
        EXPECT_TRUE(c.CanGrow());
        EXPECT_FALSE(c.IsFull());
        EXPECT_GE(c.Size(), c.Count());
        const uint32_t size = c.Size();
        // Asking for the capacity it already has changes nothing and so answers false.
        EXPECT_FALSE(c.SetCapacity(size));
        EXPECT_TRUE(c.SetCapacity(size + 5));
        EXPECT_EQ(c.Size(), size + 5);
        EXPECT_EQ(this->KeysOf(), (Keys{1, 2, 3}));
        // Filling to the capacity does not make it full: it grows on.
        while (c.Count() < c.Size()) {
            ASSERT_TRUE(c.AddTail(this->Make(9)));
        }
        EXPECT_FALSE(c.IsFull());
        ASSERT_TRUE(c.AddTail(this->Make(9)));
        // The loop brought the count up to size + 5, so this one more element must have raised the
        // capacity.
        EXPECT_GT(c.Size(), size + 5);
    } else {
        EXPECT_FALSE(c.CanGrow());
        EXPECT_FALSE(c.IsFull());
        EXPECT_EQ(c.Size(), TypeParam::kCapacity);
        if constexpr (TypeParam::kSetsCapacity) {
            // An Array that never grows by itself still takes a capacity it is given.
            EXPECT_TRUE(c.SetCapacity(TypeParam::kCapacity + 5));
            EXPECT_EQ(c.Size(), TypeParam::kCapacity + 5);
            // Shrinking below the count cuts elements off at the tail: {1, 2, 3} with a capacity
            // of 2 keeps {1, 2} and is then full.
            EXPECT_TRUE(c.SetCapacity(2));
            EXPECT_EQ(this->KeysOf(), (Keys{1, 2}));
            EXPECT_TRUE(c.IsFull());
        } else {
            // The other bounded arrays refuse a new capacity and keep the one they were built
            // with.
            EXPECT_FALSE(c.SetCapacity(TypeParam::kCapacity + 5));
            EXPECT_EQ(c.Size(), TypeParam::kCapacity);
        }
    }
}

TYPED_TEST_P(SequenceConformanceTest, FullArrayThatCannotGrowRefusesWithoutLosingAnElement)
{
    // This has to be if constexpr: only the bounded traits declare kCapacity, so the first branch
    // would not compile for the others.
    if constexpr (TypeParam::kLevel == Level::kBounded) {
        auto& c = this->c;
        Keys keys;
        for (uint32_t k = 1; k <= TypeParam::kCapacity; ++k) {
            keys.push_back(k);
        }
        this->Fill(keys);
        EXPECT_TRUE(c.IsFull());
        // A valid cursor is needed here, so that the two insertions at the cursor are refused for
        // lack of room and not for a missing cursor.
        c.ToIndex(2);
        EXPECT_FALSE(c.AddTail(this->Make(20)));
        EXPECT_FALSE(c.AddHead(this->Make(20)));
        EXPECT_FALSE(c.InsertAt(0, this->Make(20)));
        EXPECT_FALSE(c.InsertAfterCurrent(this->Make(20)));
        EXPECT_FALSE(c.InsertBeforeCurrent(this->Make(20)));
        EXPECT_EQ(this->KeysOf(), keys);
        EXPECT_EQ(c.CurrentIndex(), 2);

        // Appending stops at the first element that does not fit; the others stay.
        ASSERT_TRUE(c.RemoveLast());
        // Two removals leave two free places for three elements: 30 and 31 fit, 32 is refused, so
        // the last key is 31. With a capacity of 16 the count goes 16, 14, 16.
        ASSERT_TRUE(c.RemoveLast());
        typename TypeParam::Holder other;
        this->Fill(other.c, {30, 31, 32});
        c.AppendAll(other.c);
        EXPECT_EQ(c.Count(), TypeParam::kCapacity);
        EXPECT_EQ(TestFixture::KeyOr0(c.LastRef()), 31u);
    } else {
        // The other levels take every element.
        auto& c = this->c;
        // Going to 40 takes the arrays built with a capacity of 1 or 2 through growth, and the
        // reads at both ends check that elements survive it.
        for (uint32_t k = 1; k <= 40; ++k) {
            ASSERT_TRUE(c.AddTail(this->Make(k)));
        }
        EXPECT_FALSE(c.IsFull());
        EXPECT_EQ(c.Count(), 40u);
        EXPECT_EQ(TestFixture::KeyOr0(c.At(0)), 1u);
        EXPECT_EQ(TestFixture::KeyOr0(c.At(39)), 40u);
    }
}

// --- Order -----------------------------------------------------------------------------

TYPED_TEST_P(SequenceConformanceTest, SortOrdersInPlaceBothWays)
{
    auto& c = this->c;
    if constexpr (TestFixture::kOrdered) {
        // Always in order: Sort has nothing to do.
        this->Fill({1, 2, 2, 5});
        // Asking for descending order must not reverse an ordered list, as later insertions rely
        // on its order.
        c.Sort(true);
        EXPECT_EQ(this->KeysOf(), (Keys{1, 2, 2, 5}));
        EXPECT_TRUE(c.IsSorted(false));
        EXPECT_FALSE(c.IsSorted(true));
    } else {
        Keys up = {1, 2, 2, 3, 4, 5};
        // Built from up before any exchange, so the two lists are always mirror images of each
        // other.
        Keys down(up.rbegin(), up.rend());
        if (TypeParam::kReverseOrder) {
            std::swap(up, down);
        }
        // This sequence both rises and falls, so it counts as unsorted in either direction before
        // the first Sort. The two 2s check that duplicates are kept.
        this->Fill({3, 5, 2, 1, 4, 2});
        EXPECT_FALSE(c.IsSorted(false));
        EXPECT_FALSE(c.IsSorted(true));
        c.Sort(false);
        EXPECT_EQ(this->KeysOf(), up);
        EXPECT_TRUE(c.IsSorted(false));
        EXPECT_FALSE(c.IsSorted(true));
        c.Sort(true);
        EXPECT_EQ(this->KeysOf(), down);
        EXPECT_TRUE(c.IsSorted(true));
        EXPECT_EQ(c.Count(), 6u);
    }
}

TYPED_TEST_P(SequenceConformanceTest, SingleAndEqualElementsAreSortedBothWays)
{
    auto& c = this->c;
    this->Fill({2});
    EXPECT_TRUE(c.IsSorted(false));
    EXPECT_TRUE(c.IsSorted(true));
    // Fill appends to the 2 already there, which makes three equal elements.
    this->Fill({2, 2});
    c.Sort(false);
    c.Sort(true);
    EXPECT_EQ(this->KeysOf(), (Keys{2, 2, 2}));
    // Equal neighbours break neither direction, so both answers are true at once.
    EXPECT_TRUE(c.IsSorted(false));
    EXPECT_TRUE(c.IsSorted(true));
}

TYPED_TEST_P(SequenceConformanceTest, SwapExchangesElementsAndPositionsStay)
{
    auto& c = this->c;
    this->Fill({1, 2, 3});
    c.ToFirst();
    // Both positions are taken before the exchange and used after it, which works because Swap
    // exchanges the elements and not their places.
    const Position first = c.FirstPosition();
    const Position last = c.LastPosition();
    c.Swap(first, last);
    // Swapping a position with itself must leave the element as it is.
    c.Swap(first, first);
    if constexpr (TestFixture::kOrdered) {
        // An ordered list ignores the exchange, which would put 3 before 1 and break its order.
        EXPECT_EQ(this->KeysOf(), (Keys{1, 2, 3}));
    } else {
        EXPECT_EQ(this->KeysOf(), (Keys{3, 2, 1}));
        EXPECT_EQ(TestFixture::KeyOr0(c.RefAtPosition(first)), 3u);
        EXPECT_EQ(c.FirstPosition(), first);
        EXPECT_EQ(c.LastPosition(), last);
        EXPECT_EQ(c.CurrentPosition(), first) << "the cursor stays on its place";
        EXPECT_EQ(this->CurrentKey(), 3u);
    }
}

// Each TYPED_TEST_P above has to be named here as well; GoogleTest reports one that is missing
// from the list. A new test therefore needs both its body and an entry.
REGISTER_TYPED_TEST_SUITE_P(SequenceConformanceTest,
                            EmptyContainerHasNothingToGive,
                            AddTailMakesEachNewElementCurrent,
                            EveryInsertionPlacesItsElementAndMakesItCurrent,
                            InsertAfterCurrentWhileWalkingGoesBehindTheCurrentEntry,
                            InsertionAtAMissingCursor,
                            InsertionAtTheCursorOfAnEmptyContainer,
                            RemovalKeepsTheCursorOnItsElementOrClearsIt,
                            RemoveCurrentMoveNextAndPreviousLandOnTheNeighbour,
                            RemoveAtPositionAnswersTheFollower,
                            RemoveAllEmptiesLastFirst,
                            PositionsWalkBothWaysWithoutMovingTheCursor,
                            CursorStepsOffEitherEndToNone,
                            NamedReadsMoveTheCursorAsTheirNamesSay,
                            IndexOperatorMovesTheCursorAndAtDoesNot,
                            IndexOperatorPastTheCount,
                            PostfixStepsAnswerTheElementThatWasCurrent,
                            SearchFindsTheFirstMatchWithoutMovingTheCursor,
                            RemoveAndRemoveEvery,
                            EqualsComparesCountsAndElementsInStep,
                            AssignReplacesAndAssignToItselfChangesNothing,
                            AppendAllAddsAtTheTailAndEndsOnTheLast,
                            AppendAllOfItselfCopiesWhatItHeldOnce,
                            CapacityOperationsFollowTheLevel,
                            FullArrayThatCannotGrowRefusesWithoutLosingAnElement,
                            SortOrdersInPlaceBothWays,
                            SingleAndEqualElementsAreSortedBothWays,
                            SwapExchangesElementsAndPositionsStay);

}  // namespace sequence_conformance
