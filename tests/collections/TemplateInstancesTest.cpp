/*
 * Exercises concrete instances of the collection templates: three lists of saved records, a word
 * array and an array of three Paints. The lists are filled with records, searched or sorted, and
 * read back through their ids, which shows that matching and order depend on the id and its
 * signedness. The word array shows a reversed order, and the Paint array shows a fixed capacity
 * whose count grows by indexing. What matters throughout is the comparison each instance supplies
 * to the shared search and sort code.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "collections/TemplateInstances.h"
#include "core/Color.h"
#include "core/Paint.h"

namespace KESTRO_UNITY_ID {

// Collects one field of each element in list order. The field is chosen by a plain function
// pointer, so one walk serves all three record types.
template <typename T, typename Key>
std::vector<Key> Keys(Sequence<T>& s, Key (*key)(const T&))
{
    std::vector<Key> out;
    for (Position p = s.FirstPosition(); p != s.EndPosition(); p = s.NextPosition(p)) {
        out.push_back(key(*s.RefAtPosition(p)));
    }
    return out;
}

// These readers return the id in its own type. IdValueRecord's id is unsigned and the other two
// are signed, which is the difference the sort tests rely on.
int32_t FlagId(const IdFlagRecord& r) { return r.fId; }
int32_t TimeId(const IdTimeRecord& r) { return r.fId; }
uint32_t ValueId(const IdValueRecord& r) { return r.fId; }

// --- Saved-state record lists ------------------------------------------------------------

TEST(SavedRecordListTest, RecordsMatchByIdAlone)
{
    IdTimeRecordList list;
    list.AddTail(IdTimeRecord{7, 100, 1});
    list.AddTail(IdTimeRecord{8, 200, 0});
    // Another time and flag, the same id.
    EXPECT_EQ(list.IndexOf(IdTimeRecord{8, 999, 1}), 1);
    // The id 7 is enough to find the record, although its stored time and flag are 100 and 1.
    EXPECT_TRUE(list.Remove(IdTimeRecord{7, 0, 0}));
    ASSERT_EQ(list.Count(), 1u);
    const IdTimeRecord* left = list.FirstRef();
    EXPECT_EQ(left->fId, 8);
    EXPECT_EQ(left->fTime, 200u);
    EXPECT_EQ(left->fFlag, 0);
}

TEST(SavedRecordListTest, ListKeepsItsOwnCopyOfEveryField)
{
    IdValueRecordList list;
    IdValueRecord record{0xFFFFFFFFu, 0x12345678u, 0xAB};
    list.AddTail(record);
    // Changing the caller's record after the add must not reach the stored one.
    record.fValue = 0;
    // The cursor stands on the record just added, so no search is needed to reach it.
    const IdValueRecord* stored = list.CurrentRef();
    EXPECT_NE(stored, &record);
    EXPECT_EQ(stored->fId, 0xFFFFFFFFu);
    EXPECT_EQ(stored->fValue, 0x12345678u);
    EXPECT_EQ(stored->fFlag, 0xAB);
    EXPECT_EQ(list.CurrentValue(), stored);
}

TEST(SavedRecordListTest, SignedIdsSortSigned)
{
    IdTimeRecordList times;
    IdFlagRecordList flags;
    // With an unsigned comparison -1 would come last instead of first.
    for (int32_t id : {3, -1, 0}) {
        times.AddTail(IdTimeRecord{id, 0, 0});
        flags.AddTail(IdFlagRecord{id, 1});
    }
    times.Sort(false);
    flags.Sort(false);
    EXPECT_EQ(Keys<IdTimeRecord>(times, TimeId), (std::vector<int32_t>{-1, 0, 3}));
    EXPECT_EQ(Keys<IdFlagRecord>(flags, FlagId), (std::vector<int32_t>{-1, 0, 3}));
}

TEST(SavedRecordListTest, UnsignedIdsSortUnsigned)
{
    IdValueRecordList list;
    // Read as signed numbers, 0xFFFFFFFF and 0x80000000 would be negative and sort before 2.
    for (uint32_t id : {0xFFFFFFFFu, 2u, 0x80000000u}) {
        list.AddTail(IdValueRecord{id, 0, 0});
    }
    list.Sort(false);
    EXPECT_EQ(Keys<IdValueRecord>(list, ValueId), (std::vector<uint32_t>{2u, 0x80000000u, 0xFFFFFFFFu}));
    list.Sort(true);
    EXPECT_TRUE(list.IsSorted(true));
    EXPECT_EQ(list.FirstRef()->fId, 0xFFFFFFFFu);
}

// --- The object-list word array --------------------------------------------------------------

TEST(ObjectListArrayTest, OrderIsTheReverseOfTheWords)
{
    ObjectListArray array(1, 0, Array<StoredWord>::kAutoGrow);
    for (StoredWord w : {StoredWord(1), StoredWord(5), StoredWord(3)}) {
        ASSERT_TRUE(array.AddTail(w));
    }
    // Sort(false) puts the largest word first: 1, 5, 3 becomes 5, 3, 1. IsSorted(false) uses the
    // same reversed comparison, so it accepts that result.
    array.Sort(false);
    EXPECT_EQ(*array.At(0), 5u);
    EXPECT_EQ(*array.At(1), 3u);
    EXPECT_EQ(*array.At(2), 1u);
    EXPECT_TRUE(array.IsSorted(false));
    EXPECT_EQ(array.IndexOf(3), 1);
    EXPECT_EQ(array.Count(), 3u);
}

// --- Three Paints held inside their owner ---------------------------------------------------

TEST(PaintArrayTest, IndexOperatorCountsTheThreePaintsIn)
{
    PaintArray paints;
    EXPECT_EQ(paints.Size(), 3u);
    EXPECT_EQ(paints.Count(), 0u);
    // The index operator raises the count: it is 0 before the loop and 3 after it, with no add in
    // between. Index 3 gives null because the array cannot grow.
    for (int32_t i = 0; i < 3; ++i) {
        ASSERT_NE(paints[i], nullptr);
    }
    EXPECT_EQ(paints.Count(), 3u);
    EXPECT_TRUE(paints.IsFull());
    EXPECT_FALSE(paints.CanGrow());
    EXPECT_EQ(paints[3], nullptr) << "no fourth Paint";
    EXPECT_FALSE(paints.AddTail(Paint(true)));
}

TEST(PaintArrayTest, PaintsMatchByEqualsAndStayUnsorted)
{
    PaintArray paints;
    const Paint blend(true);
    const Paint colored(Color::FromStandard(3));
    // Indexing the last place counts all three Paints in, so At(1) and At(2) below can be used.
    // The Paint at 0 keeps its default value.
    paints[2];
    paints.At(1)->Assign(blend);
    paints.At(2)->Assign(colored);
    EXPECT_EQ(paints.IndexOf(Paint(true)), 1);
    EXPECT_EQ(paints.IndexOf(colored), 2);
    EXPECT_EQ(paints.IndexOf(Paint(Color::FromStandard(4))), -1);

    paints.Sort(false);
    EXPECT_TRUE(paints.At(1)->Equals(blend));
    EXPECT_TRUE(paints.At(2)->Equals(colored));
    EXPECT_TRUE(paints.IsSorted(false));

    // The colored Paint moves from 2 to 1 and the count drops to 2, yet the place behind the count
    // can still be read and has been reset.
    ASSERT_TRUE(paints.RemoveAtIndex(1));
    EXPECT_TRUE(paints.At(1)->Equals(colored));
    EXPECT_TRUE(paints.At(2)->Equals(Paint())) << "the vacated place holds a default Paint";

    // No Paint orders after another, so a descending sort may shuffle them, but it
    // must end and keep every Paint.
    paints.Sort(true);
    // The two counted Paints are the default one and the colored one; the sort must keep both, in
    // either order.
    EXPECT_EQ(paints.Count(), 2u);
    EXPECT_NE(paints.IndexOf(Paint()), -1);
    EXPECT_NE(paints.IndexOf(colored), -1);
}

}  // namespace
