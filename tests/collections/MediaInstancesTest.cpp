/*
 * Checks how lists and arrays of several element types compare their elements: which fields decide
 * equality, whether order is signed or unsigned, and which types have no order. The tests fill a
 * container with AddTail, look elements up with IndexOf, and sort or ask IsSorted. Sorted results
 * are read back mostly through Contents, which walks the positions and reduces each element to a
 * comparable key. One test also follows a reference count through adding, removal and destruction
 * of the list.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "collections/MediaInstances.h"

namespace KESTRO_UNITY_ID {

// Key appears only in the return type, so callers must name it, and T before it. Read is deduced
// from the lambda.
template <typename T, typename Key, typename Read>
std::vector<Key> Contents(Sequence<T>& s, Read read)
{
    std::vector<Key> out;
    for (Position p = s.FirstPosition(); p != s.EndPosition(); p = s.NextPosition(p)) {
        out.push_back(read(*s.RefAtPosition(p)));
    }
    return out;
}

TEST(MediaInstancesTest, PaletteEntriesMatchOnAllFourBytesAndSortByBlue)
{
    PaletteEntryArray entries(2);
    entries.AddTail(PaletteEntry{10, 20, 200, 0});
    entries.AddTail(PaletteEntry{99, 99, 5, 4});
    entries.AddTail(PaletteEntry{1, 2, 90, 1});
    EXPECT_EQ(entries.Count(), 3u) << "grows past its first capacity";
    EXPECT_EQ(entries.IndexOf(PaletteEntry{10, 20, 200, 0}), 0);
    // Differs from the first entry in its last byte only, so a match on the three colours alone
    // would answer 0.
    EXPECT_EQ(entries.IndexOf(PaletteEntry{10, 20, 200, 1}), -1) << "flags count";

    // The values tell the sort keys apart: ordering by red would give blues 90, 200, 5. Blue is
    // also compared unsigned, since 200 as a signed byte is -56 and would come first.
    entries.Sort(false);
    const auto blues = Contents<PaletteEntry, int>(entries, [](const PaletteEntry& e) { return e.blue; });
    EXPECT_EQ(blues, (std::vector<int>{5, 90, 200}));
    const PaletteEntry* first = entries.At(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->red, 99);  // the entry moved whole
    EXPECT_EQ(first->flags, 4);
}

TEST(MediaInstancesTest, UnsignedElementsOrderAboveTheirSignedHalf)
{
    ByteArray bytes(4);
    for (uint8_t b : {uint8_t{0x80}, uint8_t{0x7F}, uint8_t{0xFF}, uint8_t{0x00}}) bytes.AddTail(b);
    bytes.Sort(false);
    // The extra parentheses keep the comma in the template arguments from splitting the macro's
    // arguments. The int key makes a failure print numbers instead of characters.
    EXPECT_EQ((Contents<uint8_t, int>(bytes, [](uint8_t b) { return b; })),
              (std::vector<int>{0x00, 0x7F, 0x80, 0xFF}));

    TimeList times;
    times.AddTail(Milliseconds(4294967295u));
    times.AddTail(Milliseconds(0));
    times.AddTail(Milliseconds(0x80000000u));
    times.Sort(false);
    EXPECT_EQ((Contents<Milliseconds, uint32_t>(times, [](const Milliseconds& m) { return m.Value(); })),
              (std::vector<uint32_t>{0, 0x80000000u, 4294967295u}));

    // The lists are only ordered, never followed.
    ScrollListArray lists;
    // Has its top bit set, so a signed comparison of addresses would put it before 16.
    TextListBox* const high = reinterpret_cast<TextListBox*>(~uintptr_t{0} - 15);
    TextListBox* const low = reinterpret_cast<TextListBox*>(uintptr_t{16});
    lists.AddTail(high);
    lists.AddTail(low);
    lists.Sort(false);
    EXPECT_EQ(*lists.At(0), low);
    EXPECT_EQ(*lists.At(1), high);
    EXPECT_EQ(lists.IndexOf(high), 1);
}

TEST(MediaInstancesTest, PixelFormatsOrderSigned)
{
    PixelFormatList formats;
    formats.AddTail(PixelFormat(17));
    formats.AddTail(PixelFormat(0x80000000u));
    formats.AddTail(PixelFormat(4));
    EXPECT_EQ(formats.IndexOf(PixelFormat(4)), 2);
    EXPECT_EQ(formats.IndexOf(PixelFormat(5)), -1);
    formats.Sort(false);
    // As a signed value 0x80000000 is the smallest 32-bit number, so it comes before 4 although
    // Kind reads back unsigned.
    EXPECT_EQ((Contents<PixelFormat, uint32_t>(formats, [](const PixelFormat& f) { return f.Kind(); })),
              (std::vector<uint32_t>{0x80000000u, 4, 17}));
}

// Reports its own destruction through a flag that must outlive the object.
struct Counted : RefCounted {
    explicit Counted(bool* deleted) : fDeleted(deleted) {}
    ~Counted() override { *fDeleted = true; }
    bool* fDeleted;
};

TEST(MediaInstancesTest, CountedRefListHoldsOneCountPerElement)
{
    bool deleted = false;
    Counted* object = new Counted(&deleted);
    CountedRef held(object);
    {
        CountedRefList refs;
        refs.AddTail(held);
        refs.AddTail(CountedRef(object));
        // One count for held and one for each of the two elements; the temporary passed to AddTail
        // is already gone.
        EXPECT_EQ(RefCounted::Count(object), 3u);
        EXPECT_EQ(refs.IndexOf(CountedRef(object)), 0) << "another reference to the same object";
        EXPECT_EQ(refs.IndexOf(CountedRef()), -1);
        EXPECT_TRUE(refs.IsSorted(false));
        // Takes out one of the two equal references, so the count falls by one. The other goes
        // when the list leaves scope.
        EXPECT_TRUE(refs.Remove(held));
        EXPECT_EQ(RefCounted::Count(object), 2u);
    }
    EXPECT_EQ(RefCounted::Count(object), 1u);
    // Drops the last count, which deletes the object; the raw pointer must not be used after this.
    held = CountedRef();
    EXPECT_TRUE(deleted);
}

TEST(MediaInstancesTest, ObjectPointersMatchByAddressAndHaveNoOrder)
{
    ObjectPointerList objects;
    CNeoPersist* const a = reinterpret_cast<CNeoPersist*>(uintptr_t{64});
    CNeoPersist* const b = reinterpret_cast<CNeoPersist*>(uintptr_t{32});
    objects.AddTail(a);
    objects.AddTail(b);
    EXPECT_EQ(objects.IndexOf(b), 1);
    // The addresses run 64, 32, yet the list counts as sorted because no pointer is greater than
    // another.
    EXPECT_TRUE(objects.IsSorted(false));
}

}  // namespace
