/*
 * Exercises the byte helpers of core/Bytes.h on small local buffers and compares whole results,
 * often with 0xEE filler that shows a write outside the asked range. Clearing and comparing run as
 * parameterized suites, each with a plain test for null addresses beside it. The tests share no
 * state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Bytes.h"

namespace KESTRO_UNITY_ID {

TEST(SwapBytes16Test, SwapsWholePairsOnly) {
    const uint8_t source[5] = {1, 2, 3, 4, 5};
    uint8_t target[5] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    // Five bytes hold two pairs. The fifth has no partner, so target[4] keeps 0xEE instead of
    // receiving the 5.
    SwapBytes16(source, target, 5);
    EXPECT_EQ(std::vector<uint8_t>(target, target + 5), (std::vector<uint8_t>{2, 1, 4, 3, 0xEE}));

    uint8_t untouched[2] = {0xEE, 0xEE};
    SwapBytes16(source, untouched, 1);
    EXPECT_EQ(untouched[0], 0xEE);
    EXPECT_EQ(untouched[1], 0xEE);
}

TEST(SwapBytes16Test, SwapsInPlace) {
    uint8_t bytes[4] = {0x12, 0x34, 0x56, 0x78};
    // Both bytes of a pair must be read before either is written, or 0x12 0x34 would end as 0x34
    // 0x34.
    SwapBytes16(bytes, bytes, 4);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{0x34, 0x12, 0x78, 0x56}));
}

TEST(MoveBytesTest, CopiesOverlappingRangesBothWays) {
    char up[] = "abcdef";
    // The target comes first, then the source. A plain ascending copy would overwrite 'c' and 'd'
    // before reading them and give "ababab".
    MoveBytes(up + 2, up, 4);
    EXPECT_STREQ(up, "ababcd");
    char down[] = "abcdef";
    // The opposite overlap: here a descending copy would give "efefef".
    MoveBytes(down, down + 2, 4);
    EXPECT_STREQ(down, "cdefef");
}

TEST(MoveBytesTest, NullAddressesDoNothing) {
    char target[] = "xy";
    MoveBytes(target, nullptr, 2);
    MoveBytes(nullptr, "ab", 2);
    EXPECT_STREQ(target, "xy");
}

// Word-sized and odd lengths, with a guard byte behind.
class ZeroBytesTest : public testing::TestWithParam<uint32_t> {};

TEST_P(ZeroBytesTest, ClearsExactlyTheLength) {
    const uint32_t length = GetParam();
    std::array<uint8_t, 16> bytes;
    bytes.fill(0xEE);
    // Starting at index 1 leaves a guard on both sides. The guard behind sits at length + 1, so a
    // new length may be at most 14.
    ZeroBytes(bytes.data() + 1, length);
    EXPECT_EQ(bytes[0], 0xEE);
    for (uint32_t i = 1; i <= length; ++i) EXPECT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(bytes[length + 1], 0xEE);
}

INSTANTIATE_TEST_SUITE_P(Lengths, ZeroBytesTest, testing::Values(0u, 1u, 3u, 4u, 5u, 8u, 11u));

TEST(ZeroBytesTest, NullAddressDoesNothing) { ZeroBytes(nullptr, 8); }

struct CompareCase {
    const char* name;
    std::vector<uint8_t> first;
    std::vector<uint8_t> second;
    uint32_t length;
    int result;
};

class CompareBytesTest : public testing::TestWithParam<CompareCase> {};

TEST_P(CompareBytesTest, ComparesUnsignedUpToTheFirstDifference) {
    const CompareCase& c = GetParam();
    EXPECT_EQ(CompareBytes(c.first.data(), c.second.data(), c.length), c.result);
}

// As a signed char 0x80 would be -128 and compare as smaller than 0x7F.
INSTANTIATE_TEST_SUITE_P(
    Buffers, CompareBytesTest,
    testing::Values(CompareCase{"Smaller", {'A', 'B'}, {'A', 'C'}, 2, -1},
                    CompareCase{"Larger", {'A', 'C'}, {'A', 'B'}, 2, 1},
                    CompareCase{"DifferenceBeyondLength", {'A', 'B'}, {'A', 'C'}, 1, 0},
                    CompareCase{"LengthZero", {1}, {2}, 0, 0},
                    CompareCase{"HighByteIsLarger", {0x80}, {0x7F}, 1, 1},
                    CompareCase{"FirstDifferenceDecides", {1, 9}, {2, 0}, 2, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CompareBytesTest, NullAddressAnswersMinusOne) {
    EXPECT_EQ(CompareBytes(nullptr, "a", 1), -1);
    EXPECT_EQ(CompareBytes("a", nullptr, 1), -1);
    // The null check outranks length 0, so -1 can also mean a missing buffer.
    EXPECT_EQ(CompareBytes(nullptr, nullptr, 0), -1);
}

TEST(DerefFirstWordTest, ReadsThroughTheStoredPointer) {
    uint32_t flags[2] = {0x00010203, 7};
    uint32_t* handle = flags;
    EXPECT_EQ(DerefFirstWord(&handle), 0x00010203u);
    uint32_t* none = nullptr;
    // A null at either level gives 0, which looks the same as a stored zero.
    EXPECT_EQ(DerefFirstWord(&none), 0u);
    EXPECT_EQ(DerefFirstWord(nullptr), 0u);
}

TEST(LittleEndianTest, LowByteFirstAtAnyAddress) {
    uint8_t bytes[7] = {};
    WriteLe32(bytes + 1, 0x12345678u);
    WriteLe16(bytes + 5, 0xABCD);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 7),
              (std::vector<uint8_t>{0, 0x78, 0x56, 0x34, 0x12, 0xCD, 0xAB}));
    EXPECT_EQ(ReadLe32(bytes + 1), 0x12345678u);
    EXPECT_EQ(ReadLe16(bytes + 5), 0xABCD);

    // The top bit is a value bit, never a sign.
    const uint8_t high[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(ReadLe32(high), 0xFFFFFFFFu);
    EXPECT_EQ(ReadLe16(high), 0xFFFF);
}

}  // namespace
