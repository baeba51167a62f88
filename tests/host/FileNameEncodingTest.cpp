/*
 * Checks a strict UTF-8 to Windows-1252 conversion and the upper and lower case mapping of single
 * Windows-1252 bytes. The conversion runs from a table: an exact result must also convert back to
 * the same UTF-8, and input without one must give nullopt. Upper case is compared with fixed
 * pairs, then lower case is tested against it over all 256 byte values.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "host/TextEncoding.h"

namespace kestro::host {
namespace KESTRO_UNITY_ID {

struct ExactCase {
    // Becomes the suffix of the test name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    std::string utf8;
    // nullopt means the conversion must refuse the input; an empty string is a successful result.
    std::optional<std::string> windows1252;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ExactCase.
void PrintTo(const ExactCase& c, std::ostream* out) {
    *out << c.name;
}

class Utf8ToWindows1252ExactlyTest : public testing::TestWithParam<ExactCase> {};

TEST_P(Utf8ToWindows1252ExactlyTest, ConvertsOnlyWhatHasAnExactForm) {
    const ExactCase& c = GetParam();
    EXPECT_EQ(Utf8ToWindows1252Exactly(c.utf8), c.windows1252);
    if (c.windows1252) {
        EXPECT_EQ(Windows1252ToUtf8(*c.windows1252), c.utf8);
    }
}

// C2 81 decodes to U+0081 and becomes byte 81, but C2 80 is refused because byte 80 already stands
// for the euro sign. C0 AF would decode to 2F, a slash, in more bytes than needed, so it is
// refused too.
INSTANTIATE_TEST_SUITE_P(
    TextEncoding, Utf8ToWindows1252ExactlyTest,
    testing::Values(
        ExactCase{"Ascii", "Save 1.gam", "Save 1.gam"},
        ExactCase{"Empty", "", ""},
        ExactCase{"Latin1", "caf\xC3\xA9 \xC3\xBF", "caf\xE9 \xFF"},
        ExactCase{"HighControls", "\xE2\x82\xAC\xC5\xA0\xC5\x92\xC5\xBD\xC5\xB8", "\x80\x8A\x8C\x8E\x9F"},
        ExactCase{"UndefinedByte", "\xC2\x81", "\x81"},
        ExactCase{"QuestionMarkItself", "a?", "a?"},
        ExactCase{"OutsideTheCodePage", "\xE6\x97\xA5", std::nullopt},
        ExactCase{"Emoji", "\xF0\x9F\x98\x80", std::nullopt},
        ExactCase{"C1ControlWithAWindowsLetter", "\xC2\x80", std::nullopt},
        ExactCase{"Latin1ByteNotUtf8", "caf\xE9", std::nullopt},
        ExactCase{"Truncated", "a\xC3", std::nullopt},
        ExactCase{"CutShort", "\xE2\x82x", std::nullopt},
        ExactCase{"LoneContinuation", "\xA9", std::nullopt},
        ExactCase{"OverlongSlash", "\xC0\xAF", std::nullopt},
        ExactCase{"OverlongBackslash", "\xC1\x9C", std::nullopt},
        ExactCase{"OverlongThreeBytes", "\xE0\x81\x81", std::nullopt},
        ExactCase{"Surrogate", "\xED\xA0\x80", std::nullopt},
        ExactCase{"BeyondUnicode", "\xF4\x90\x80\x80", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct UpperCaseCase {
    uint8_t byte;
    uint8_t upper;
};

TEST(Windows1252UpperCaseTest, FoldsTheLetterPairsOnly) {
    // A plain subtraction of 0x20 would fail here: it turns 0xFF into 0xDF instead of 0x9F, and
    // 0xF7 into 0xD7.
    const UpperCaseCase cases[] = {
        {'a', 'A'}, {'z', 'Z'}, {0xE0, 0xC0}, {0xE9, 0xC9}, {0xFE, 0xDE},  // a-z, a grave..thorn
        {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9E, 0x8E}, {0xFF, 0x9F},           // s/z caron, oe, y diaeresis
        {'A', 'A'}, {0xC9, 0xC9}, {0x8A, 0x8A}, {0x9F, 0x9F},               // already upper case
        {'@', '@'}, {'[', '['}, {'`', '`'}, {'{', '{'}, {'1', '1'},         // next to the letters
        {0xF7, 0xF7}, {0xD7, 0xD7},                                         // divide, times
        {0xDF, 0xDF}, {0xB5, 0xB5}, {0xAA, 0xAA}, {0xBA, 0xBA},             // no upper case here
        {0x80, 0x80}, {0x81, 0x81}, {0xA0, 0xA0},
    };
    for (const UpperCaseCase& c : cases) {
        // The int makes a failure print a number, as a uint8_t would stream as a character.
        EXPECT_EQ(Windows1252UpperCase(c.byte), c.upper) << "byte " << int{c.byte};
    }
}

// The lower case undoes the upper case of every letter, and folds nothing else.
TEST(Windows1252LowerCaseTest, IsThePartnerOfTheUpperCase) {
    // The counter is an int because a uint8_t wraps from 255 to 0 and would never end the loop.
    for (int value = 0; value < 256; ++value) {
        const auto byte = static_cast<uint8_t>(value);
        const uint8_t upper = Windows1252UpperCase(byte);
        const uint8_t lower = Windows1252LowerCase(byte);
        if (upper != byte) {
            EXPECT_EQ(Windows1252LowerCase(upper), byte) << "byte " << value;
        } else if (lower != byte) {
            // Reached by upper case letters: 0xC9 lowers to 0xE9, which must rise to 0xC9 again.
            EXPECT_EQ(Windows1252UpperCase(lower), byte) << "byte " << value;
        }
    }
    // The loop only compares the two functions with each other and would pass if neither folded
    // anything, so these fixed values pin real results.
    EXPECT_EQ(Windows1252LowerCase('Q'), 'q');
    EXPECT_EQ(Windows1252LowerCase(0xC9), 0xE9);
    EXPECT_EQ(Windows1252LowerCase(0x9F), 0xFF);
    EXPECT_EQ(Windows1252LowerCase(0xD7), 0xD7);
    EXPECT_EQ(Windows1252LowerCase(0xDF), 0xDF);
    EXPECT_EQ(Windows1252LowerCase('['), '[');
}

}  // namespace
}  // namespace kestro::host
