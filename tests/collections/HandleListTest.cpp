/*
 * Pins down how a list of object handles treats the objects behind them: it copies the handle,
 * searches by object identity, orders by the key the object answers, and leaves the object's
 * lifetime to its owner. The fixture supplies two items on one layer, so a test can tell a match
 * by identity from a match by key. Contents are read through positions, which leaves the cursor
 * free to be checked on its own. The later tests turn to the sorted list, where the key decides
 * the place of a new handle.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "collections/HandleList.h"

namespace KESTRO_UNITY_ID {

// An item as an interface item list holds it: it answers its layer as its key and
// notices being deleted, which a handle list must never do.
class Item {
public:
    explicit Item(uint32_t layer, int* deletions = nullptr) : fLayer(layer), fDeletions(deletions) {}
    ~Item()
    {
        if (fDeletions != nullptr) {
            ++*fDeletions;
        }
    }
    // Sorting reads this number; two items may answer the same one, so it cannot identify an item.
    uint32_t OrderingKey() const { return fLayer; }

    uint32_t fLayer;
    // The counter belongs to the test and must outlive the item; with null, deletions go
    // uncounted.
    int* fDeletions;
};

using Handle = ObjectHandle<Item>;

template <typename L>
std::vector<const Item*> Objects(L& list)
{
    std::vector<const Item*> out;
    for (Position p = list.FirstPosition(); p != list.EndPosition(); p = list.NextPosition(p)) {
        out.push_back(list.RefAtPosition(p)->fObject);
    }
    return out;
}

// Three items, two of them on the same layer.
class HandleListTest : public testing::Test {
protected:
    Item low{1};
    Item first{5};
    Item second{5};
};

TEST_F(HandleListTest, ListKeepsItsOwnCopyOfEachHandle)
{
    HandleList<Item> list;
    Handle handle(&first);
    ASSERT_TRUE(list.AddTail(handle));
    Handle* stored = list.CurrentRef();
    EXPECT_NE(stored, &handle);
    EXPECT_EQ(stored->fObject, &first);
    EXPECT_EQ(list.CurrentValue(), stored);
    handle.fObject = &low;  // the caller's handle is not the stored one
    EXPECT_EQ(list.CurrentRef()->fObject, &first);
}

TEST_F(HandleListTest, SearchAndRemovalMatchTheObjectNotItsKey)
{
    HandleList<Item> list;
    list.AddTail(Handle(&first));
    list.AddTail(Handle(&low));
    list.AddTail(Handle(&second));
    list.AddTail(Handle(&second));

    // A fresh handle of the second item finds the second item, though the first one
    // shares its key and comes earlier.
    EXPECT_EQ(list.IndexOf(Handle(&second)), 2);
    EXPECT_EQ(list.RefAtPosition(list.Find(Handle(&second)))->fObject, &second);
    EXPECT_TRUE(list.Contains(Handle(&first)));

    // From [first, low, second, second], Remove takes the earlier second, RemoveEvery the one that
    // is left, and a further Remove finds nothing.
    ASSERT_TRUE(list.Remove(Handle(&second)));
    EXPECT_EQ(Objects(list), (std::vector<const Item*>{&first, &low, &second}));
    ASSERT_TRUE(list.RemoveEvery(Handle(&second)));
    EXPECT_EQ(Objects(list), (std::vector<const Item*>{&first, &low}));
    EXPECT_FALSE(list.Remove(Handle(&second)));

    // An item on a listed layer that is not itself listed is not found.
    Item stranger{5};
    EXPECT_EQ(list.IndexOf(Handle(&stranger)), -1);
    EXPECT_EQ(list.Find(Handle(&stranger)), list.EndPosition());
    EXPECT_FALSE(list.Remove(Handle(&stranger)));
    EXPECT_EQ(list.Count(), 2u);
}

TEST_F(HandleListTest, SearchLeavesTheCursor)
{
    HandleList<Item> list;
    list.AddTail(Handle(&first));
    list.AddTail(Handle(&second));
    // Adding left the cursor on the second item; it is moved to index 0 so that a search that
    // dragged it along to index 1 would show.
    list.ToFirst();
    EXPECT_EQ(list.IndexOf(Handle(&second)), 1);
    EXPECT_NE(list.Find(Handle(&second)), list.EndPosition());
    EXPECT_EQ(list.CurrentIndex(), 0);
}

TEST_F(HandleListTest, RemovingOrDestroyingDeletesHandlesButNotObjects)
{
    int deletions = 0;
    Item* a = new Item(3, &deletions);
    Item* b = new Item(4, &deletions);
    {
        HandleList<Item> list;
        list.AddTail(Handle(a));
        list.AddTail(Handle(b));
        list.AddTail(Handle(a));
        EXPECT_TRUE(list.RemoveFirst());
        // Removes b, which is at the front by now. The answer is the position of the handle that
        // follows, nonzero because the second handle of a is still there.
        EXPECT_TRUE(list.RemoveAtPosition(list.FirstPosition()) != 0);
        EXPECT_EQ(list.Count(), 1u);
    }  // the last handle goes with the list; the sanitizer checks that none leaks
    EXPECT_EQ(deletions, 0);
    delete a;
    delete b;
    EXPECT_EQ(deletions, 2);
}

TEST_F(HandleListTest, OrderComparesKeysUnsigned)
{
    // Read as signed, this key would be negative and sort in front of 1 and 5; unsigned it is the
    // largest of the three.
    Item high{0x80000000u};
    HandleList<Item> list;
    list.AddTail(Handle(&high));
    list.AddTail(Handle(&first));
    list.AddTail(Handle(&low));
    list.Sort(false);
    EXPECT_EQ(Objects(list), (std::vector<const Item*>{&low, &first, &high}));
    list.Sort(true);
    EXPECT_EQ(Objects(list), (std::vector<const Item*>{&high, &first, &low}));
}

TEST_F(HandleListTest, ItemsSharingAKeyAreInOrderBothWays)
{
    HandleList<Item> list;
    list.AddTail(Handle(&first));
    list.AddTail(Handle(&second));
    EXPECT_TRUE(list.IsSorted(false));
    EXPECT_TRUE(list.IsSorted(true));
}

TEST_F(HandleListTest, HandleWithoutObjectOrdersAsKeyZero)
{
    SortedHandleList<Item> list;
    list.Add(Handle(&first));
    list.Add(Handle());
    list.Add(Handle(&low));
    // The keys are 0, 1 and 5, so the empty handle comes first although it was added second.
    EXPECT_EQ(Objects(list), (std::vector<const Item*>{nullptr, &low, &first}));
    EXPECT_EQ(list.IndexOf(Handle()), 0);
}

TEST_F(HandleListTest, SortedListKeepsLayerOrder)
{
    SortedHandleList<Item> list;
    list.Add(Handle(&first));
    list.Add(Handle(&low));
    list.Add(Handle(&second));  // same layer as the last: behind it
    EXPECT_EQ(Objects(list), (std::vector<const Item*>{&low, &first, &second}));
    EXPECT_EQ(list.CurrentRef()->fObject, &second);

    // Both remaining candidates have key 5; the removal must pick by object and leave second in
    // place.
    ASSERT_TRUE(list.Remove(Handle(&first)));
    EXPECT_EQ(Objects(list), (std::vector<const Item*>{&low, &second}));
}

TEST_F(HandleListTest, SortedListDescendingPutsAnEqualLayerInFront)
{
    SortedHandleList<Item> list;
    // Set while the list is empty, so that every Add places by the same rule: first goes in front
    // of low, then second in front of first, whose key 5 it shares.
    list.fDescending = 1;
    list.Add(Handle(&low));
    list.Add(Handle(&first));
    list.Add(Handle(&second));
    EXPECT_EQ(Objects(list), (std::vector<const Item*>{&second, &first, &low}));
}

TEST_F(HandleListTest, SortedListReadsTheSharedEmptyHandle)
{
    static_assert(
        std::is_same_v<decltype(std::declval<SortedHandleList<Item>&>().CurrentValue()), const Handle*>);
    SortedHandleList<Item> list;
    list.Add(Handle(&first));
    const Handle* value = list.CurrentValue();
    // For handles the value accessor answers one shared empty handle, even with the cursor on a
    // stored one. The stored handle has to be reached through CurrentRef.
    EXPECT_EQ(value, &SortedHandleList<Item>::SharedDefault());
    EXPECT_EQ(value->fObject, nullptr);
    EXPECT_EQ(list.CurrentRef()->fObject, &first);

    SortedHandleList<Item> other;
    EXPECT_EQ(other.FirstValue(), value);
}

}  // namespace
