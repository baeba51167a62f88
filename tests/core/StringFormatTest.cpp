/*
 * Checks the printf-like formatting of String and SafeString, and the packing of a text into a
 * four-character code. Format takes its values directly and FormatList takes them as a
 * FormatArgList; in both, each value is checked against the conversion that uses it. If a
 * conversion has no value or one of the wrong kind, the whole result is the format text itself. A
 * result holds at most 1023 characters, and the returned length is counted after that cut.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/String.h"

namespace KESTRO_UNITY_ID {

std::string TextOf(const String& s) { return s.Text() != nullptr ? s.Text() : "<no text>"; }

struct FormatCase {
    const char* name;
    const char* format;
    // Numbers, characters, texts and null turn into FormatArg values here and keep their kind,
    // which is what the conversions are checked against.
    std::vector<FormatArg> args;
    const char* expected;
};

class FormatTableTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatTableTest, FormatsLikeWsprintf) {
    const FormatCase& c = GetParam();
    // The old text shows that the result replaces it and is not appended.
    String target("previous text");
    // The list is built from a pointer and a count, and the row that owns the values outlives the
    // call.
    const int length = target.FormatList(c.format, FormatArgList(c.args.data(), c.args.size()));
    EXPECT_EQ(TextOf(target), c.expected);
    // A character of value 0 ends the text, so "ab%ccd" gives "ab" and the length 2.
    EXPECT_EQ(length, static_cast<int>(std::strlen(c.expected)));
}

std::string CaseName(const ::testing::TestParamInfo<FormatCase>& info) { return info.param.name; }

// A size prefix of h cuts the number to 16 bits, so 40000 becomes 40000 - 65536 = -25536. One size
// prefix is read per conversion: in "%lld" the second l is an unknown conversion, which prints
// itself and leaves "d" as plain text. Unknown conversions drop their flags and width and use no
// value, so "%q%d" with 7 gives "q7". A sign or 0x prefix goes before padding zeros, while texts
// are padded with blanks even under the zero flag.
INSTANTIATE_TEST_SUITE_P(
    Conversions, FormatTableTest,
    ::testing::Values(
        FormatCase{"PlainText", "no conversions", {}, "no conversions"},
        FormatCase{"EmptyFormat", "", {}, ""},
        FormatCase{"Percent", "100%%", {}, "100%"},
        FormatCase{"Signed", "%d", {-42}, "-42"},
        FormatCase{"SignedI", "%i", {17}, "17"},
        FormatCase{"SignedMinimum", "%d", {INT32_MIN}, "-2147483648"},
        FormatCase{"UnsignedOfNegative", "%u", {-1}, "4294967295"},
        FormatCase{"LongUnsigned", "%lu", {3000000000u}, "3000000000"},
        FormatCase{"LongSigned", "%ld", {-5}, "-5"},
        FormatCase{"ShortSignedWraps", "%hd", {40000}, "-25536"},
        FormatCase{"ShortUnsignedCuts", "%hu", {-1}, "65535"},
        FormatCase{"HexLower", "%x", {0xBEEFu}, "beef"},
        FormatCase{"HexUpper", "%X", {0xBEEFu}, "BEEF"},
        FormatCase{"HexOfNegative", "%x", {-1}, "ffffffff"},
        FormatCase{"HexPrefix", "%#x", {255}, "0xff"},
        FormatCase{"HexPrefixUpper", "%#X", {255}, "0XFF"},
        FormatCase{"HexPrefixOfZero", "%#x", {0}, "0x0"},
        FormatCase{"HexPrefixIgnoredOnDecimal", "%#d", {12}, "12"},
        FormatCase{"Width", "%5d", {42}, "   42"},
        FormatCase{"WidthNarrowerThanNumber", "%2d", {12345}, "12345"},
        FormatCase{"LeftAligned", "%-5d|", {42}, "42   |"},
        FormatCase{"ZeroPadded", "%05d", {42}, "00042"},
        FormatCase{"ZeroPaddedBehindSign", "%05d", {-42}, "-0042"},
        FormatCase{"ZeroPaddedBehindPrefix", "%#010x", {255}, "0x000000ff"},
        FormatCase{"ZeroPaddingWithPrecision", "%08.3d", {5}, "00000005"},
        FormatCase{"LeftAlignOverridesZero", "%-05d|", {42}, "42   |"},
        FormatCase{"FlagsInAnyOrder", "%0-5d|", {42}, "42   |"},
        FormatCase{"PrecisionGivesDigits", "%.4d", {42}, "0042"},
        FormatCase{"PrecisionBehindSign", "%.3d", {-5}, "-005"},
        FormatCase{"PrecisionInWidth", "%8.4d", {42}, "    0042"},
        FormatCase{"ZeroPrecisionShowsZero", "%.0d", {0}, "0"},
        FormatCase{"Char", "%c", {'x'}, "x"},
        FormatCase{"CharFromNumber", "%c", {66}, "B"},
        FormatCase{"WideCharForm", "%C%lc%hc", {'a', 'b', 'c'}, "abc"},
        FormatCase{"CharWidth", "%3c|%-3c|", {'x', 'y'}, "  x|y  |"},
        FormatCase{"NulCharEndsText", "ab%ccd", {'\0'}, "ab"},
        FormatCase{"Text", "%s", {"abc"}, "abc"},
        FormatCase{"TextWidth", "%5s|%-5s|", {"ab", "cd"}, "   ab|cd   |"},
        FormatCase{"TextZeroFlagPadsWithBlanks", "%05s", {"ab"}, "   ab"},
        FormatCase{"TextPrecisionCuts", "%.2s", {"abcdef"}, "ab"},
        FormatCase{"TextPrecisionInWidth", "%5.2s", {"abcdef"}, "   ab"},
        FormatCase{"TextZeroPrecision", "[%.0s][%.s]", {"abc", "def"}, "[][]"},
        FormatCase{"NullText", "%s", {nullptr}, "(null)"},
        FormatCase{"NullTextPrecision", "%.3s", {static_cast<const char*>(nullptr)}, "(nu"},
        FormatCase{"WideTextForms", "%S %ls %hs", {"a", "b", "c"}, "a b c"},
        FormatCase{"UnknownConversionPrintsItsCharacter", "%z", {}, "z"},
        FormatCase{"UnknownConversionDropsFlagsAndWidth", "[%-05.2y]", {}, "[y]"},
        FormatCase{"UnknownConversionUsesNoArgument", "%q%d", {7}, "q7"},
        FormatCase{"NoFloatingPoint", "%f", {}, "f"},
        FormatCase{"NoPointerConversion", "%p", {}, "p"},
        FormatCase{"DoubleSizePrefix", "%lld", {}, "ld"},
        FormatCase{"PercentAtEnd", "50%", {}, "50"},
        FormatCase{"FlagsAtEnd", "50%-0", {}, "50"},
        FormatCase{"PercentWithWidth", "%5%", {}, "%"},
        FormatCase{"ExtraArgumentsIgnored", "%d", {1, 2, "three"}, "1"},
        FormatCase{"DateText", "%s %lu, %lu", {"May", 3u, 1999u}, "May 3, 1999"},
        FormatCase{"ShortDate", "%lu/%lu/%s", {5u, 17u, "97"}, "5/17/97"},
        FormatCase{"TimeText", "%s:%s", {"10", "05"}, "10:05"}),
    CaseName);

// Format texts come from the string library and may not fit the arguments the
// caller gives; the text is then shown as it stands rather than misread.
struct MismatchCase {
    const char* name;
    // Also the expected result, which is why the struct has no field for one.
    const char* format;
    std::vector<FormatArg> args;
};

class FormatMismatchTest : public ::testing::TestWithParam<MismatchCase> {};

TEST_P(FormatMismatchTest, AssignsTheFormatTextUnchanged) {
    const MismatchCase& c = GetParam();
    SafeString target("previous text");
    const int length = target.FormatList(c.format, FormatArgList(c.args.data(), c.args.size()));
    EXPECT_EQ(TextOf(target), c.format);
    EXPECT_EQ(length, static_cast<int>(std::strlen(c.format)));
}

// A plain 0 is a number and not a null text, so %s refuses it. One bad value spoils the whole
// result: in "%d %s %s" the two good conversions before it are discarded too. Because the format
// is given back unprocessed, "100%%" keeps both its percent signs.
INSTANTIATE_TEST_SUITE_P(
    HostileFormats, FormatMismatchTest,
    ::testing::Values(MismatchCase{"TextGivenNumber", "%s", {42}},
                      MismatchCase{"TextGivenChar", "%s", {'c'}},
                      MismatchCase{"TextGivenZero", "%s", {0}},
                      MismatchCase{"NumberGivenText", "%d", {"text"}},
                      MismatchCase{"HexGivenNullText", "%x", {nullptr}},
                      MismatchCase{"CharGivenText", "%c", {"x"}},
                      MismatchCase{"NoArguments", "%d", {}},
                      MismatchCase{"TooFewArguments", "%d of %d", {1}},
                      MismatchCase{"SwappedArguments", "Disc %s of %d", {3, 7}},
                      MismatchCase{"MismatchAfterGoodConversions", "%d %s %s", {1, "two", 3}},
                      MismatchCase{"PercentSignsKeptDoubled", "100%% %s", {5}},
                      MismatchCase{"ShortPrefixStillChecked", "%hs", {5}}),
    [](const ::testing::TestParamInfo<MismatchCase>& info) { return std::string(info.param.name); });

TEST(StringFormatTest, NullFormatChangesNothing) {
    SafeString safe("kept");
    EXPECT_EQ(safe.Format(nullptr, 1), 0);
    EXPECT_EQ(TextOf(safe), "kept");

    String none;
    // A null format does not even create an empty text, so the string stays without one.
    EXPECT_EQ(none.Format(nullptr), 0);
    EXPECT_EQ(none.Text(), nullptr);
}

TEST(StringFormatTest, SafeStringKeepsATextForAnEmptyResult) {
    SafeString target("old");
    EXPECT_EQ(target.Format("%s", ""), 0);
    // A length of 0 does not mean that the text is missing: SafeString still points to an empty
    // one.
    ASSERT_NE(target.Text(), nullptr);
    EXPECT_EQ(TextOf(target), "");
}

TEST(StringFormatTest, TypedArgumentsOfTheVariadicForm) {
    String s;
    // Characters and numbers stand in for each other: 'A' under %d prints its code 65, and 67
    // under %c prints C.
    s.Format("%d %d %u %c", 'A', static_cast<signed char>(-3), static_cast<unsigned char>(200), 67);
    EXPECT_EQ(TextOf(s), "65 -3 200 C");
    // A char widens with its sign, as C promotes a signed char.
    s.Format("%d", '\xE9');
    // 0xE9 is 233, and as a signed char 233 - 256 = -23.
    EXPECT_EQ(TextOf(s), "-23");
    // Wider integers are cut to their low 32 bits.
    s.Format("%u %d", uint64_t{0x100000005}, int64_t{-1});
    // The low 32 bits of 0x100000005 are 5, and those of -1 are all set, which %d reads as -1
    // again.
    EXPECT_EQ(TextOf(s), "5 -1");
    char buffer[] = "buffer";
    // A null pointer of a text type is still a text, so it fits %s and prints as "(null)".
    s.Format("%s|%s", buffer, static_cast<const char*>(nullptr));
    EXPECT_EQ(TextOf(s), "buffer|(null)");
}

TEST(StringFormatTest, StringArguments) {
    const SafeString safe("safe");
    const String none;
    const String some("abcdef");
    String s;
    // A String without text prints as nothing, unlike a null const char*. The six characters of
    // "abcdef" get two blanks in a field of 8.
    s.Format("[%s][%s][%.3s][%8s]", safe, none, some, some);
    EXPECT_EQ(TextOf(s), "[safe][][abc][  abcdef]");
    s.Format("%d", some);
    EXPECT_EQ(TextOf(s), "%d");
}

TEST(StringFormatTest, TargetMayBeItsOwnArgumentOrFormat) {
    String s("abc");
    // The target's old text is read twice while the result is made, so it must not be overwritten
    // or released before the result is complete.
    s.Format("%s-%s", s, s);
    EXPECT_EQ(TextOf(s), "abc-abc");

    String f("%d!");
    // The format points into the string that receives the result, so the same order matters here.
    f.Format(f.Text(), 5);
    EXPECT_EQ(TextOf(f), "5!");
}

TEST(StringFormatTest, ResultIsCutAt1023Characters) {
    const std::string longText(1100, 'a');
    String s;
    EXPECT_EQ(s.Format("%s", longText.c_str()), 1023);
    EXPECT_EQ(TextOf(s), longText.substr(0, 1023));

    const std::string exact(1023, 'b');
    // This text serves as the format, which works because it holds no percent sign. Exactly 1023
    // characters pass uncut; the 1025 of the next call lose their last two.
    EXPECT_EQ(s.Format(exact.c_str()), 1023);
    EXPECT_EQ(TextOf(s), exact);
    EXPECT_EQ(s.Format((exact + "cd").c_str()), 1023);
    EXPECT_EQ(TextOf(s), exact);
}

TEST(StringFormatTest, WideFieldsAreCutAtTheLimit) {
    String s;
    // "x" and "7" take two places and the padding fills the other 1021, so the "y" is never
    // reached.
    EXPECT_EQ(s.Format("x%-2000dy", 7), 1023);
    EXPECT_EQ(TextOf(s), "x7" + std::string(1021, ' '));

    // A width whose digits overflow 32 bits is as wide as any other past the limit.
    EXPECT_EQ(s.Format("%99999999999999999999d", 7), 1023);
    // The number is right-aligned, so the 7 lies beyond the cut and only blanks are left.
    EXPECT_EQ(TextOf(s), std::string(1023, ' '));

    // A precision is only an upper limit for a text, so one with too many digits leaves "abc"
    // whole.
    EXPECT_EQ(s.Format("%.99999999999999999999s", "abc"), 3);
    EXPECT_EQ(TextOf(s), "abc");
}

TEST(StringFormatTest, MismatchBehindTheLimitStillGivesTheFormatText) {
    // The last %s stands behind 1102 characters of format and is given a number. Conversions are
    // checked even past the cut, so the result begins with "%s" and not with "a".
    const std::string format = "%s" + std::string(1100, 'b') + "%s";
    String s;
    EXPECT_EQ(s.Format(format.c_str(), "a", 5), 1023);
    EXPECT_EQ(TextOf(s), format.substr(0, 1023));
}

struct FourCCCase {
    const char* name;
    const char* text;  // null: a string without text
    uint32_t code;
};

// Each character goes through uint8_t first, because a negative char such as '\xE9' would
// otherwise set all the bits above its own. The last one is widened to 32 bits unsigned before the
// shift by 24, which could overflow an int. 'P', 'A', 'L' and a blank give 0x204C4150.
constexpr uint32_t Pack(char a, char b, char c, char d) {
    return static_cast<uint8_t>(a) | static_cast<uint8_t>(b) << 8 | static_cast<uint8_t>(c) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}

class FourCCTest : public ::testing::TestWithParam<FourCCCase> {};

TEST_P(FourCCTest, BothFormsPackFirstCharacterLowestAndPadWithBlanks) {
    const String text(GetParam().text);
    // The two methods must agree on each row, those shorter than four characters included.
    EXPECT_EQ(text.ToFourCC(), GetParam().code);
    EXPECT_EQ(text.ToFourCCPadded(), GetParam().code);
}

// Missing characters count as blanks, so an empty text and a string without text both give
// 0x20202020; characters after the fourth are ignored.
INSTANTIATE_TEST_SUITE_P(
    Codes, FourCCTest,
    ::testing::Values(FourCCCase{"Palette", "PAL ", Pack('P', 'A', 'L', ' ')},
                      FourCCCase{"Data", "data", Pack('d', 'a', 't', 'a')},
                      FourCCCase{"NoUpperCasing", "riff", Pack('r', 'i', 'f', 'f')},
                      FourCCCase{"Short", "ab", Pack('a', 'b', ' ', ' ')},
                      FourCCCase{"Long", "abcdef", Pack('a', 'b', 'c', 'd')},
                      FourCCCase{"HighCharacter", "\xE9t\xE9", Pack('\xE9', 't', '\xE9', ' ')},
                      FourCCCase{"Empty", "", Pack(' ', ' ', ' ', ' ')},
                      FourCCCase{"NoText", nullptr, Pack(' ', ' ', ' ', ' ')}),
    [](const ::testing::TestParamInfo<FourCCCase>& info) { return std::string(info.param.name); });

}  // namespace
