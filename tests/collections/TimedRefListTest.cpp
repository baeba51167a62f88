/*
 * Tests a list that keeps counted references and times in two parallel sequences. Adding and
 * inserting put a reference and its time at the same index, and Walk steps both sequences together
 * to show the pairs. Removing at a position touches the references alone, after which the pairing
 * shifts, while RemoveAll empties both. Tokens that count their own deletion show when the last
 * reference to an object is gone.
 */
#include "collections/TimedRefList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace KESTRO_UNITY_ID {

// A shared object that notes its own deletion.
class Token : public RefCounted {
public:
    // Keeps a pointer to the caller's counter, which must outlive the token because the destructor
    // writes through it.
    Token(int32_t name, int32_t* deleted) : fName(name), fDeleted(deleted) {}
    ~Token() override { ++*fDeleted; }
    int32_t fName;
    int32_t* fDeleted;
};

// Gives -1 for a null reference, which no token in these tests uses as its name. The cast relies
// on every target being a Token.
int32_t NameOf(const CountedRef& ref) {
    return ref.IsNull() ? -1 : static_cast<const Token*>(ref.Target())->fName;
}

// The pairs a walk that advances both lists together sees, up to the shorter list.
std::vector<std::pair<int32_t, uint32_t>> Walk(TimedRefList& list) {
    std::vector<std::pair<int32_t, uint32_t>> pairs;
    Position r = list.FirstPosition();
    Position t = list.TimeFirstPosition();
    // Both sequences share EndPosition as their end mark. Stopping at whichever ends first keeps
    // the walk valid when there are more times than references.
    while (r != list.EndPosition() && t != list.EndPosition()) {
        CountedRef ref;
        Milliseconds time;
        pairs.emplace_back(NameOf(list.RefAt(ref, r)), list.TimeAt(time, t).Value());
        // Each sequence has its own positions, so each is advanced by its own function.
        r = list.NextPosition(r);
        t = list.TimeNextPosition(t);
    }
    return pairs;
}

using Pairs = std::vector<std::pair<int32_t, uint32_t>>;

class TimedRefListTest : public testing::Test {
protected:
    // A token that the test holds one reference to.
    CountedRef Make(int32_t name) { return CountedRef(new Token(name, &deleted)); }

    // Lives in the fixture, so it outlasts the lists and references that are local to a test body.
    int32_t deleted = 0;
};

TEST_F(TimedRefListTest, PairedOperationsKeepEachReferenceWithItsTime) {
    TimedRefList list;
    const CountedRef a = Make(1), b = Make(2), c = Make(3), d = Make(4), e = Make(5);
    EXPECT_TRUE(list.AddTail(b, Milliseconds(200)));
    EXPECT_TRUE(list.AddHead(a, Milliseconds(100)));
    EXPECT_TRUE(list.AddTail(d, Milliseconds(400)));
    // Index 2 lies between b and d, so c and its time of 300 land there together.
    EXPECT_TRUE(list.InsertAt(2, c, Milliseconds(300)));
    EXPECT_TRUE(list.InsertAt(99, e, Milliseconds(500)));  // beyond the end: appended by both lists
    EXPECT_EQ(list.Count(), 5u);
    EXPECT_EQ(Walk(list), (Pairs{{1, 100}, {2, 200}, {3, 300}, {4, 400}, {5, 500}}));

    CountedRef last;
    Milliseconds lastTime;
    EXPECT_EQ(NameOf(list.RefAt(last, list.LastPosition())), 5);
    EXPECT_EQ(list.TimeAt(lastTime, list.TimeLastPosition()), Milliseconds(500));
    // Each stored copy holds a reference of its own.
    EXPECT_EQ(RefCounted::Count(a.Target()), 2u);

    list.SetTimeAt(list.TimeNextPosition(list.TimeFirstPosition()), Milliseconds(250));
    // Writing a time at the end position changes nothing, as the walk below shows.
    list.SetTimeAt(list.EndPosition(), Milliseconds(1));
    EXPECT_EQ(Walk(list), (Pairs{{1, 100}, {2, 250}, {3, 300}, {4, 400}, {5, 500}}));

    // End positions read as nothing.
    CountedRef out = Make(9);
    Milliseconds time(77);
    // Reading the end position overwrites out with null. That drops the only reference to token 9,
    // hence the one deletion counted below.
    EXPECT_TRUE(list.RefAt(out, list.EndPosition()).IsNull());
    EXPECT_EQ(list.TimeAt(time, list.EndPosition()), Milliseconds(0));
    EXPECT_EQ(deleted, 1);
}

TEST_F(TimedRefListTest, RemovingAtAPositionTakesTheReferenceAloneAndLaterPairsShift) {
    TimedRefList list;
    // The list holds the only reference to each token once the temporary from Make is gone. The
    // times are 10, 20 and 30.
    for (int32_t i = 1; i <= 3; ++i) list.AddTail(Make(i), Milliseconds(uint32_t(i) * 10));
    EXPECT_EQ(deleted, 0);
    // Returns the position that followed the removed one, so a caller can go on walking after a
    // removal.
    const Position after = list.RemoveAtPosition(list.FirstPosition());
    EXPECT_EQ(deleted, 1);
    CountedRef ref;
    EXPECT_EQ(NameOf(list.RefAt(ref, after)), 2);
    EXPECT_EQ(list.Count(), 2u);
    // The times keep all three: the walk now pairs each reference with the time before its own.
    EXPECT_EQ(Walk(list), (Pairs{{2, 10}, {3, 20}}));
    Milliseconds time;
    EXPECT_EQ(list.TimeAt(time, list.TimeLastPosition()), Milliseconds(30));
}

TEST_F(TimedRefListTest, EmptyingOrDestroyingTheListDropsOneReferencePerStoredCopy) {
    const CountedRef kept = Make(1);
    {
        TimedRefList list;
        list.AddTail(kept, Milliseconds(1));
        list.AddTail(kept, Milliseconds(2));
        list.AddTail(Make(2), Milliseconds(3));
        // One reference belongs to the test and two to the stored copies, since adding the same
        // object twice stores it twice.
        EXPECT_EQ(RefCounted::Count(kept.Target()), 3u);
        EXPECT_TRUE(list.RemoveAll());
        EXPECT_EQ(list.Count(), 0u);
        EXPECT_EQ(list.TimeFirstPosition(), list.EndPosition());
        // A list that is already empty answers false.
        EXPECT_FALSE(list.RemoveAll());
        // Token 2 was held by the list alone and is deleted; the other token survives through the
        // test's reference.
        EXPECT_EQ(deleted, 1);
        EXPECT_EQ(RefCounted::Count(kept.Target()), 1u);

        list.AddTail(kept, Milliseconds(4));
        list.AddHead(Make(3), Milliseconds(5));
    }
    // Destroying the list deletes token 3 as well, without a call to RemoveAll.
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(RefCounted::Count(kept.Target()), 1u);
}

}  // namespace
