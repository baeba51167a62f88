/*
 * Compares the character classes of core/CharClass.h with the C library for codes 0 to 127, and
 * with fixed answers for high bytes and wider values. The loops stream the code into each class
 * check, so a failure names the character. A last test pins the numbers that select the standard
 * icons.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cstdint>
#include <string>

#include "core/CharClass.h"
#include "core/StandardIcon.h"

namespace KESTRO_UNITY_ID {

// Below 128 the answers are the classic "C" locale's.
TEST(CharClassTest, AsciiMatchesTheClassicLocale) {
    // The library answers depend on the locale, so the test stops here unless it is "C". A null
    // argument only queries.
    ASSERT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
    for (uint32_t c = 0; c < 128; ++c) {
        const int ch = static_cast<int>(c);
        // The library may return any nonzero value for true, while these functions must answer
        // exactly 1.
        EXPECT_EQ(IsAlnum(c), std::isalnum(ch) ? 1 : 0) << c;
        EXPECT_EQ(IsGraph(c), std::isgraph(ch) ? 1 : 0) << c;
        EXPECT_EQ(IsPunct(c), std::ispunct(ch) ? 1 : 0) << c;
        EXPECT_EQ(IsHexDigit(c), std::isxdigit(ch) ? 1 : 0) << c;
        EXPECT_EQ(IsLower(c), std::islower(ch) ? 1 : 0) << c;
        EXPECT_EQ(IsUpper(c), std::isupper(ch) ? 1 : 0) << c;
        EXPECT_EQ(IsSpace(c), std::isspace(ch) ? 1 : 0) << c;
        EXPECT_EQ(ToLower(c), static_cast<uint32_t>(std::tolower(ch))) << c;
        EXPECT_EQ(ToUpper(c), static_cast<uint32_t>(std::toupper(ch))) << c;
    }
}

TEST(CharClassTest, HighBytesBelongToNoClass) {
    for (uint32_t c = 128; c < 256; ++c) {
        EXPECT_EQ(IsAlnum(c) + IsGraph(c) + IsPunct(c) + IsHexDigit(c) + IsLower(c) + IsUpper(c) + IsSpace(c), 0)
            << c;
        EXPECT_EQ(ToLower(c), c);
        EXPECT_EQ(ToUpper(c), c);
    }
    // In Latin-1 these two codes are accented letters; here they stay unclassified and unchanged.
    EXPECT_EQ(IsUpper(0xC9), 0);
    EXPECT_EQ(ToUpper(0xE9), 0xE9u);
}

TEST(CharClassTest, OnlyTheLowByteCounts) {
    EXPECT_EQ(IsUpper(0x141), 1);  // 'A' with bit 8 set
    EXPECT_EQ(IsSpace(0xFFFFFF20), 1);
    EXPECT_EQ(ToLower(0x141), static_cast<uint32_t>('a'));
}

TEST(StandardIconTest, NumbersMapToTheStandardIds) {
    EXPECT_EQ(StandardIconId(0), IDI_APPLICATION);
    EXPECT_EQ(StandardIconId(1), IDI_INFORMATION);
    EXPECT_EQ(StandardIconId(2), IDI_WARNING);
    EXPECT_EQ(StandardIconId(3), IDI_ERROR);
    EXPECT_EQ(StandardIconId(4), IDI_QUESTION);
    EXPECT_EQ(StandardIconId(5), 0u);
    EXPECT_EQ(StandardIconId(0xFFFFFFFF), 0u);
}

}  // namespace
