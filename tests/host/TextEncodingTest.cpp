/*
 * Checks conversions among Windows-1252, UTF-8 and UTF-16. The table of pairs runs in both
 * directions, so each row must be an exact inverse; characters the code page lacks and broken
 * input have no way back and are tested one way.
 */
#include "host/TextEncoding.h"

#include <gtest/gtest.h>

namespace kestro::host {
namespace KESTRO_UNITY_ID {

struct EncodingCase {
    const char* name;
    std::string windows1252;
    std::string utf8;
};

class TextEncodingRoundTrip : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(TextEncodingRoundTrip, BothWays) {
    const EncodingCase& c = GetParam();
    EXPECT_EQ(Windows1252ToUtf8(c.windows1252), c.utf8);
    EXPECT_EQ(Utf8ToWindows1252(c.utf8), c.windows1252);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextEncodingRoundTrip,
    ::testing::Values(EncodingCase{"Ascii", "Kestro 1.0", "Kestro 1.0"},
                      EncodingCase{"Latin1", "caf\xE9 \xFC\xDF", "caf\xC3\xA9 \xC3\xBC\xC3\x9F"},
                      EncodingCase{"EuroAndQuotes", "\x80 \x93x\x94 \x85", "\xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D \xE2\x80\xA6"},
                      EncodingCase{"UndefinedBytesKeepTheirCode", "\x81\x8D", "\xC2\x81\xC2\x8D"},
                      EncodingCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextEncodingTest, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    // A character gives one mark whatever its length: the three-byte and the four-byte sequence
    // each become a single question mark.
    EXPECT_EQ(Utf8ToWindows1252("\xE6\x97\xA5 \xF0\x9F\x98\x80"), "? ?");  // CJK, emoji
    EXPECT_EQ(Utf16ToWindows1252(u"\u20AC\u65E5\U0001F600"), "\x80??");
}

TEST(TextEncodingTest, BrokenUtf8NeverOverrunsAndResynchronises) {
    EXPECT_EQ(Utf8ToWindows1252("a\xC3"), "a?");          // truncated at the end
    // Both bytes of the unfinished sequence give a mark, and the x survives instead of being
    // swallowed as a continuation byte.
    EXPECT_EQ(Utf8ToWindows1252("\xE2\x82x"), "??x");      // cut short by a plain byte
    EXPECT_EQ(Utf8ToWindows1252("\xFF\xBF!"), "?" "?!");    // bytes that start nothing
    EXPECT_EQ(Utf16ToWindows1252(std::u16string(1, char16_t{0xD800})), "?");  // lone surrogate
}

}  // namespace
}  // namespace kestro::host
