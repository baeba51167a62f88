/*
 * Checks BitString, which works on 32-bit words that belong to someone else, and StoredFlags,
 * which holds one word of flags and exchanges it with a record stream. Most BitString tests lay a
 * string over the words of a Bits helper, run operations and compare the raw words, so stray bits
 * beyond the bit count show up too. Single-bit operations ignore numbers beyond the count, while
 * filling, inverting and shifting leave the unused bits zero. The StoredFlags tests use a
 * MemoryRecordStream to inspect tags and bytes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/BitString.h"
#include "core/MemoryRecordStream.h"

namespace KESTRO_UNITY_ID {

// A string over words of its own, as owners lay one over their fields.
struct Bits {
    // The string refers to the vector's storage, so tests may assign elements of words and see the
    // change through bits, but resizing the vector could leave bits pointing at freed memory.
    Bits(uint32_t bitCount, std::vector<uint32_t> initial)
        : words(std::move(initial)), bits(words.data(), static_cast<uint32_t>(words.size()), bitCount) {}
    // Must stay declared before bits: members are initialised in declaration order, and bits takes
    // its pointer and size from this vector.
    std::vector<uint32_t> words;
    BitString bits;
};

// Bit 8 stays in the word throughout although Test reports it clear. From 0x100, setting bit 7
// adds 0x80, toggling bit 0 twice cancels out and toggling bit 3 adds 0x08, giving 0x188.
TEST(BitStringTest, BitsBeyondTheCountAreInvisible) {
    Bits b(8, {0x100});  // bit 8 set in the word, beyond the count
    EXPECT_FALSE(b.bits.Test(8));
    EXPECT_TRUE(b.bits.IsClear(8));
    b.bits.Set(8);
    b.bits.Toggle(9);
    EXPECT_EQ(b.words[0], 0x100u);
    b.bits.Set(7);
    b.bits.Toggle(0);
    b.bits.Toggle(0);
    b.bits.Toggle(3);
    EXPECT_EQ(b.words[0], 0x188u);
    EXPECT_TRUE(b.bits.Test(7));
    EXPECT_TRUE(b.bits.Test(3));
    EXPECT_FALSE(b.bits.Test(0));
}

// Bit 33 is bit 1 of the second word (33 = 32 + 1), hence the value 2.
TEST(BitStringTest, BitNumbersSpanWords) {
    Bits b(64, {0, 0});
    b.bits.Set(33);
    EXPECT_EQ(b.words[1], 2u);
    EXPECT_TRUE(b.bits.Test(33));
    EXPECT_EQ(b.bits.CountSet(), 1u);
}

// The mask goes to the first word and the remaining words are cleared, so the old 0xFF in the
// second word must vanish.
TEST(BitStringTest, SetMaskReplacesWordZero) {
    Bits b(40, {0xFFFFFFFF, 0xFF});
    b.bits.SetMask(0x80800);
    EXPECT_EQ(b.words, (std::vector<uint32_t>{0x80800, 0}));
    EXPECT_TRUE(b.bits.Test(11));
    EXPECT_TRUE(b.bits.Test(19));
    EXPECT_EQ(b.bits.CountSet(), 2u);
}

// With 8 bits in use, inverting 0xF00F turns the low byte 0x0F into 0xF0 and leaves the rest zero.
// A count of 32 has no unused bits, so there the whole word must be inverted.
TEST(BitStringTest, SetAllAndInvertAllClearTheUnusedBits) {
    Bits one(8, {0x0F00});
    one.bits.SetAll();
    EXPECT_EQ(one.words[0], 0xFFu);
    one.bits.SetMask(0xF00F);
    one.bits.InvertAll();
    EXPECT_EQ(one.words[0], 0xF0u);

    Bits two(40, {0, 0});
    two.bits.SetAll();
    EXPECT_EQ(two.words, (std::vector<uint32_t>{0xFFFFFFFF, 0xFF}));
    Bits full(32, {0x1234});
    full.bits.InvertAll();
    EXPECT_EQ(full.words[0], ~0x1234u);
}

struct ShiftCase {
    const char* name;
    bool up;
    uint32_t by;
    std::vector<uint32_t> before;
    std::vector<uint32_t> after;
};

class BitStringShiftTest : public testing::TestWithParam<ShiftCase> {};

// Forty bits take two words, of which the second uses only its low 8 bits.
TEST_P(BitStringShiftTest, MovesBitsAndClearsTheUnusedOnes) {
    const ShiftCase& c = GetParam();
    Bits b(40, c.before);
    if (c.up) {
        b.bits.ShiftUp(c.by);
    } else {
        b.bits.ShiftDown(c.by);
    }
    EXPECT_EQ(b.words, c.after);
}

// UpAcrossWords carries the top four bits of 0xF0000001 into the second word as 0xF.
// UpPastTheBitCount moves bits 32 to 39 to 40 to 47, where they are dropped. Shifts by 0 and 32
// have their own rows because shifting a 32-bit word by 32 is undefined in C++, so a carry cannot
// simply be computed that way.
INSTANTIATE_TEST_SUITE_P(
    Shifts, BitStringShiftTest,
    testing::Values(ShiftCase{"UpWithinAWord", true, 4, {0x1, 0}, {0x10, 0}},
                    ShiftCase{"UpAcrossWords", true, 4, {0xF0000001, 0}, {0x00000010, 0xF}},
                    ShiftCase{"UpByAWord", true, 32, {0xAB, 0}, {0, 0xAB}},
                    ShiftCase{"UpPastTheBitCount", true, 8, {0, 0xFF}, {0, 0}},
                    ShiftCase{"UpByZero", true, 0, {5, 6}, {5, 6}},
                    ShiftCase{"UpByEverything", true, 0xFFFFFFFF, {5, 6}, {0, 0}},
                    ShiftCase{"DownAcrossWords", false, 4, {0, 0xF}, {0xF0000000, 0}},
                    ShiftCase{"DownByAWord", false, 32, {0x12, 0xAB}, {0xAB, 0}},
                    ShiftCase{"DownDropsLowBits", false, 1, {0x3, 0}, {0x1, 0}},
                    ShiftCase{"DownByEverything", false, 64, {5, 6}, {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// With different bit counts the combining calls leave the target unchanged and every relation
// answers false. A false IsDisjoint therefore does not prove that two strings share a bit.
TEST(BitStringTest, CombinationsNeedTheSameBitCount) {
    Bits a(8, {0x0C});
    Bits b(8, {0x0A});
    Bits other(16, {0xFF});
    a.bits.OrWith(other.bits);
    a.bits.AndWith(other.bits);
    a.bits.XorWith(other.bits);
    a.bits.CopyFrom(other.bits);
    EXPECT_EQ(a.words[0], 0x0Cu);
    EXPECT_FALSE(a.bits.Equals(other.bits));
    EXPECT_FALSE(a.bits.Contains(other.bits));
    EXPECT_FALSE(a.bits.IsDisjoint(other.bits));

    // With equal counts the steps build on each other: 0x0C ^ 0x0A = 0x06, then | 0x0A = 0x0E,
    // then & 0x0A = 0x0A, which equals b.
    a.bits.XorWith(b.bits);
    EXPECT_EQ(a.words[0], 0x06u);
    a.bits.OrWith(b.bits);
    EXPECT_EQ(a.words[0], 0x0Eu);
    a.bits.AndWith(b.bits);
    EXPECT_EQ(a.words[0], 0x0Au);
    EXPECT_TRUE(a.bits.Equals(b.bits));
    b.words[0] = 0x02;
    EXPECT_TRUE(a.bits.Contains(b.bits));
    EXPECT_FALSE(b.bits.Contains(a.bits));
    EXPECT_FALSE(a.bits.IsDisjoint(b.bits));
    b.words[0] = 0x05;
    EXPECT_TRUE(a.bits.IsDisjoint(b.bits));
    a.bits.CopyFrom(b.bits);
    EXPECT_EQ(a.words[0], 0x05u);
}

// A string without words may have a null pointer, so the setters must not touch a first word that
// does not exist. Its text is still one character, "0".
TEST(BitStringTest, EmptyStrings) {
    BitString none(nullptr, 0, 0);
    EXPECT_FALSE(none.Any());
    EXPECT_TRUE(none.None());
    EXPECT_TRUE(none.Equals(BitString(nullptr, 0, 0)));
    EXPECT_EQ(none.CountSet(), 0u);
    EXPECT_EQ(none.LowByte(), 0u);
    none.SetMask(5);
    none.SetAll();
    EXPECT_EQ(none.ToBinaryText(), "0");
}

// The argument is how many of the lowest bits must be set: 0x07 satisfies 3 but not 4, and 0 holds
// trivially. A completely set string still answers false for its full count.
TEST(BitStringTest, FirstNSet) {
    Bits b(8, {0x07});
    EXPECT_TRUE(b.bits.FirstNSet(0));
    EXPECT_TRUE(b.bits.FirstNSet(3));
    EXPECT_FALSE(b.bits.FirstNSet(4));
    b.words[0] = 0xFF;
    EXPECT_TRUE(b.bits.FirstNSet(7));
    EXPECT_FALSE(b.bits.FirstNSet(8));  // n must lie below the bit count
}

// Setting from a byte or short keeps only that many low bits of the argument, so 0x1FF becomes
// 0xFF, and clears everything above, including the second word.
TEST(BitStringTest, LowByteAndShort) {
    Bits b(40, {0x12345678, 0x9});
    EXPECT_EQ(b.bits.LowByte(), 0x78u);
    EXPECT_EQ(b.bits.LowShort(), 0x5678u);
    b.bits.SetFromByte(0x1FF);
    EXPECT_EQ(b.words, (std::vector<uint32_t>{0xFF, 0}));
    b.bits.SetFromShort(0xABCDEF);
    EXPECT_EQ(b.words, (std::vector<uint32_t>{0xCDEF, 0}));
}

struct TextCase {
    const char* name;
    uint32_t bitCount;
    uint32_t word;
    const char* text;
};

class BitStringTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(BitStringTextTest, WritesHighestBitFirst) {
    const TextCase& c = GetParam();
    Bits b(c.bitCount, {c.word});
    EXPECT_EQ(b.bits.ToBinaryText(), c.text);
}

// UnusedBitsIgnored takes the low three bits of 0xFD, 101. The text has one character per counted
// bit, leading zeros included, except that a count of zero gives "0".
INSTANTIATE_TEST_SUITE_P(Texts, BitStringTextTest,
                         testing::Values(TextCase{"EightBits", 8, 0xA5, "10100101"},
                                         TextCase{"LeadingZeros", 4, 0x1, "0001"},
                                         TextCase{"UnusedBitsIgnored", 3, 0xFD, "101"},
                                         TextCase{"NoBits", 0, 0xFF, "0"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The text replaces the whole word, unused bits included. In "10x1" the last 1 is bit 0, the x
// leaves bit 1 clear and the first 1 is bit 3, giving 0x9.
TEST(BitStringTest, FromBinaryTextTakesTheLastCharacterAsBitZero) {
    Bits b(8, {0xFFFF});
    b.bits.FromBinaryText(String("10x1"));
    EXPECT_EQ(b.words[0], 0x9u);
    // Characters that stand for bits beyond the count are skipped.
    b.bits.FromBinaryText(String("1100000001"));
    EXPECT_EQ(b.words[0], 0x1u);
    b.bits.FromBinaryText(String());
    EXPECT_EQ(b.words[0], 0u);
}

// Indexes above 15 are held at 15 rather than masked: masking would turn 16 into '0', not 'F'.
TEST(HexDigitTest, TableWithLastDigitForLargeIndexes) {
    EXPECT_EQ(HexDigit(0), '0');
    EXPECT_EQ(HexDigit(9), '9');
    EXPECT_EQ(HexDigit(10), 'A');
    EXPECT_EQ(HexDigit(15), 'F');
    EXPECT_EQ(HexDigit(16), 'F');
    EXPECT_EQ(HexDigit(200), 'F');
    EXPECT_EQ(HexDigit(0xFFFFFFFF), 'F');
}

// --- StoredFlags ---

constexpr uint32_t kTag = 0x666C6773;  // 'flgs'

// Bits 0, 2 and 7 make 0x85. The full 32-bit word is stored with its highest byte first, so 0x85
// comes last.
TEST(StoredFlagsTest, GoldenBytes) {
    StoredFlags flags;
    flags.Bits().Set(0);
    flags.Bits().Set(2);
    flags.Bits().Set(7);
    EXPECT_EQ(flags.StoredSize(nullptr), 4u);
    MemoryRecordStream stream;
    flags.WriteTo(&stream, kTag);
    ASSERT_EQ(stream.Written().size(), 1u);
    EXPECT_EQ(stream.Written()[0].tag, kTag);
    EXPECT_EQ(stream.Written()[0].bytes, (std::vector<uint8_t>{0x00, 0x00, 0x00, 0x85}));
}

TEST(StoredFlagsTest, ReadsTheWholeWordBack) {
    MemoryRecordStream stream(std::vector<uint8_t>{0x12, 0x34, 0x56, 0x78});
    StoredFlags flags;
    flags.ReadFrom(&stream, kTag, nullptr);
    EXPECT_EQ(flags.Word(), 0x12345678u);
    ASSERT_EQ(stream.Read().size(), 1u);
    EXPECT_EQ(stream.Read()[0].tag, kTag);
    // Only the low 8 bits are in use as flags.
    EXPECT_TRUE(flags.Bits().Test(3));
    // Bit 9 is set in 0x12345678, yet it reads as clear because it lies beyond the count; the word
    // itself keeps it.
    EXPECT_FALSE(flags.Bits().Test(9));
}

TEST(StoredFlagsTest, NullStreamChangesNothing) {
    StoredFlags flags(0x5);
    flags.WriteTo(nullptr, kTag);
    flags.ReadFrom(nullptr, kTag, nullptr);
    EXPECT_EQ(flags.Word(), 0x5u);
}

// A copy's Bits() must work on the copy's own word; sharing the original's would let a change in
// one object alter the other. Here copy goes from 0x3 to 0x83 and later to 0x81, while assigned
// keeps the 0x83 it received.
TEST(StoredFlagsTest, CopiesKeepTheirOwnWord) {
    StoredFlags original(0x3);
    StoredFlags copy(original);
    copy.Bits().Set(7);
    EXPECT_EQ(original.Word(), 0x3u);
    EXPECT_EQ(copy.Word(), 0x83u);

    StoredFlags assigned;
    assigned = copy;
    original.Bits().Toggle(0);
    copy.Bits().Toggle(1);
    EXPECT_EQ(assigned.Word(), 0x83u);
    assigned.Bits().ClearAll();
    EXPECT_EQ(copy.Word(), 0x81u);
    StoredFlags& self = assigned;
    assigned = self;
    EXPECT_EQ(assigned.Word(), 0u);
}

}  // namespace
