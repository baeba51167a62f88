/*
 * Pins down how texts are ordered and searched, both by the free comparison functions and by
 * String's members and operators. One table sets the order itself, and a later test uses
 * CompareText as the measure for the comparison operators, so a change to the order belongs in the
 * table first. Comparisons treat a null text as an empty one, and index searches that find nothing
 * give -1. The searches are stored as lambdas in one case type, so a single test body serves the
 * character, substring and count tables.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/String.h"

namespace KESTRO_UNITY_ID {

// --- The text order ---

struct OrderCase {
    const char* name;
    const char* a;
    const char* b;
    // Exactly -1, 0 or 1 and not just a sign, since the test checks for equality.
    int exact;
    int noCase;
};

class CompareTextTest : public testing::TestWithParam<OrderCase> {};

// Swapping the arguments must negate the result, so each row also covers the reverse order.
TEST_P(CompareTextTest, OrdersBothWays) {
    const OrderCase& c = GetParam();
    EXPECT_EQ(CompareText(c.a, c.b), c.exact);
    EXPECT_EQ(CompareText(c.b, c.a), -c.exact);
    EXPECT_EQ(CompareTextNoCase(c.a, c.b), c.noCase);
    EXPECT_EQ(CompareTextNoCase(c.b, c.a), -c.noCase);
}

// Bytes decide the exact order: 'a' is 0x61 and 'B' is 0x42, so a comes after B and gives 1, while
// folded to a and b the result is -1. '_' is 0x5F, above 'A' at 0x41 but below 'a'. Byte 0xE9
// counts as 233, above 'z' at 122; read as a signed char it would be negative and come first.
INSTANTIATE_TEST_SUITE_P(
    Pairs, CompareTextTest,
    testing::Values(OrderCase{"NullAndEmpty", nullptr, "", 0, 0},
                    OrderCase{"BothNull", nullptr, nullptr, 0, 0},
                    OrderCase{"EmptyFirst", "", "a", -1, -1},
                    OrderCase{"NullFirst", nullptr, "a", -1, -1},
                    OrderCase{"PrefixFirst", "ab", "abc", -1, -1},
                    OrderCase{"Equal", "abc", "abc", 0, 0},
                    OrderCase{"CaseDecides", "a", "B", 1, -1},
                    OrderCase{"CaseOnly", "ABC", "abc", -1, 0},
                    // Folding is to lower case: '_' lies between the two cases.
                    OrderCase{"UnderscoreAgainstLetter", "_", "A", 1, -1},
                    OrderCase{"HighBytesAreUnsigned", "\xe9", "z", 1, 1},
                    OrderCase{"HighBytesAreNotFolded", "\xc9", "\xe9", -1, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// none1 and none2 were given no text, while empty holds one of length zero. Callers must not be
// able to tell them apart by comparing.
TEST(StringCompareTest, StringsWithoutTextEqualEmptyOnes) {
    String none1, none2, empty("");
    EXPECT_TRUE(none1 == none2);
    EXPECT_TRUE(none1 == empty);
    EXPECT_TRUE(none1.Equals(""));
    EXPECT_TRUE(none1.EqualsText(nullptr));
    EXPECT_FALSE(none1.NotEquals(empty));
    EXPECT_EQ(none1.Compare(String("a")), -1);
    EXPECT_EQ(none1.CompareNoCase(empty), 0);
}

TEST(StringCompareTest, MemberFormsFollowTheOrder) {
    String a("Apple");
    EXPECT_EQ(a.Compare("apple"), -1);
    // The flag asks for case to count: false folds both texts, and true gives the same -1 as
    // leaving it out.
    EXPECT_EQ(a.Compare("apple", false), 0);
    EXPECT_EQ(a.Compare("apple", true), -1);
    EXPECT_EQ(a.CompareNoCase("APPLE"), 0);
    // Folded, apple is the beginning of apples, and the shorter text comes first.
    EXPECT_EQ(a.CompareNoCase(String("apples")), -1);
    EXPECT_EQ(a.Compare(a.Text()), 0);
    EXPECT_TRUE(a.Equals(String("Apple")));
    EXPECT_TRUE(a.NotEquals("apple"));
}

// Every operator in every pairing against the order of CompareText.
TEST(StringCompareTest, OperatorsAgreeWithCompareTextInEveryPairing) {
    // Seven texts give 49 pairings, among them null against null, null against empty, and each
    // text against itself.
    const char* texts[] = {nullptr, "", "a", "ab", "b", "B", "\xe9"};
    for (const char* x : texts) {
        for (const char* y : texts) {
            String sx(x), sy(y);
            int order = CompareText(x, y);
            // Names the pair in a failure, which the operator index alone would not.
            SCOPED_TRACE(testing::Message() << (x ? x : "<null>") << " vs " << (y ? y : "<null>"));
            const char* cy = y;
            const char* cx = x;
            // All four arrays list the operators in the same order, so the index printed on
            // failure identifies one: 2 is less-than, 5 is greater-or-equal. A new operator has to
            // go to the same place in each array, and the loop bound has to grow with it.
            bool expected[] = {order == 0, order != 0, order < 0, order <= 0, order > 0, order >= 0};
            bool stringString[] = {sx == sy, sx != sy, sx < sy, sx <= sy, sx > sy, sx >= sy};
            bool stringText[] = {sx == cy, sx != cy, sx < cy, sx <= cy, sx > cy, sx >= cy};
            bool textString[] = {cx == sy, cx != sy, cx < sy, cx <= sy, cx > sy, cx >= sy};
            for (int i = 0; i < 6; ++i) {
                EXPECT_EQ(stringString[i], expected[i]) << "operator " << i;
                EXPECT_EQ(stringText[i], expected[i]) << "operator " << i;
                EXPECT_EQ(textString[i], expected[i]) << "operator " << i;
            }
        }
    }
}

// --- Search ---

struct SearchCase {
    const char* name;
    const char* text;
    // The 64-bit result holds an index, a count or the -1 of a failed search, so the tables can
    // share one type.
    std::function<int64_t(const String&)> search;
    int64_t expected;
};

class StringSearchTest : public testing::TestWithParam<SearchCase> {};

// A row with a null text builds a String without text, which has to answer a search instead of
// reading through null.
TEST_P(StringSearchTest, Finds) {
    String s(GetParam().text);
    EXPECT_EQ(GetParam().search(s), GetParam().expected);
}

// Indexes count from 0: banana has n at 2 and 4, so a search from 3 gives 4, and one from 6, the
// length, gives -1. The forward search does not see the closing NUL, but the reverse one does and
// finds it at 6. IndexAfterChar gives the place behind the match: '=' is at 1 in a=b, so the
// result is 2.
INSTANTIATE_TEST_SUITE_P(
    Characters, StringSearchTest,
    testing::Values(
        SearchCase{"First", "banana", [](const String& s) { return s.IndexOfChar('n'); }, 2},
        SearchCase{"FromStartAll", "banana",
                   [](const String& s) { return s.IndexOfChar('n', String::kAll); }, 2},
        SearchCase{"From", "banana", [](const String& s) { return s.IndexOfChar('n', 3); }, 4},
        SearchCase{"FromEnd", "banana", [](const String& s) { return s.IndexOfChar('n', 6); },
                   -1},
        SearchCase{"Absent", "banana", [](const String& s) { return s.IndexOfChar('z'); }, -1},
        SearchCase{"NulIsNotInTheText", "banana",
                   [](const String& s) { return s.IndexOfChar('\0'); }, -1},
        SearchCase{"InNull", nullptr, [](const String& s) { return s.IndexOfChar('a'); }, -1},
        SearchCase{"Last", "banana", [](const String& s) { return s.LastIndexOfChar('a'); },
                   5},
        SearchCase{"LastAbsent", "banana",
                   [](const String& s) { return s.LastIndexOfChar('z'); }, -1},
        SearchCase{"LastInNull", nullptr,
                   [](const String& s) { return s.LastIndexOfChar('a'); }, -1},
        SearchCase{"ReverseLast", "banana",
                   [](const String& s) { return s.LastIndexOfCharReverse('n'); }, 4},
        SearchCase{"ReverseFindsNulAtLength", "banana",
                   [](const String& s) { return s.LastIndexOfCharReverse('\0'); }, 6},
        SearchCase{"ReverseInNull", nullptr,
                   [](const String& s) { return s.LastIndexOfCharReverse('a'); }, -1},
        SearchCase{"AfterChar", "a=b", [](const String& s) { return s.IndexAfterChar('=', 0); },
                   2},
        SearchCase{"AfterCharAbsent", "a=b",
                   [](const String& s) { return s.IndexAfterChar('=', 2); }, -1},
        SearchCase{"Count", "banana", [](const String& s) { return s.CountChar('a'); }, 3},
        SearchCase{"CountNone", "banana", [](const String& s) { return s.CountChar('z'); }, 0},
        SearchCase{"CountInNull", nullptr, [](const String& s) { return s.CountChar('a'); },
                   0}),
    [](const auto& info) { return std::string(info.param.name); });

// banana holds ana at 1 and at 3, sharing the a at 3; LastIndexOf gives 3, so overlapping matches
// count. IndexAfter adds the needle's length: searching from 2 finds an at 3, and 3 + 2 gives 5.
// An empty or null needle counts as not found. Contains answers 1 or 0, not an index.
INSTANTIATE_TEST_SUITE_P(
    Substrings, StringSearchTest,
    testing::Values(
        SearchCase{"First", "banana", [](const String& s) { return s.IndexOf("an"); }, 1},
        SearchCase{"From", "banana", [](const String& s) { return s.IndexOf("an", 2); }, 3},
        SearchCase{"FromPastEnd", "banana", [](const String& s) { return s.IndexOf("a", 6); },
                   -1},
        SearchCase{"Empty", "banana", [](const String& s) { return s.IndexOf(""); }, -1},
        SearchCase{"NullNeedle", "banana", [](const String& s) { return s.IndexOf(nullptr); },
                   -1},
        SearchCase{"InNull", nullptr, [](const String& s) { return s.IndexOf("x"); }, -1},
        SearchCase{"CaseSensitive", "banana", [](const String& s) { return s.IndexOf("AN"); },
                   -1},
        SearchCase{"LastOverlapping", "banana",
                   [](const String& s) { return s.LastIndexOf("ana"); }, 3},
        SearchCase{"LastOfString", "banana",
                   [](const String& s) { return s.LastIndexOf(String("an")); }, 3},
        SearchCase{"LastAbsent", "banana", [](const String& s) { return s.LastIndexOf("x"); },
                   -1},
        SearchCase{"After", "banana", [](const String& s) { return s.IndexAfter("an", 0); }, 3},
        SearchCase{"AfterFrom", "banana",
                   [](const String& s) { return s.IndexAfter(String("an"), 2); }, 5},
        SearchCase{"AfterAbsent", "banana",
                   [](const String& s) { return s.IndexAfter("x", 0); }, -1},
        SearchCase{"Contains", "banana", [](const String& s) { return s.Contains("nan"); }, 1},
        SearchCase{"ContainsEmpty", "banana", [](const String& s) { return s.Contains(""); },
                   0},
        SearchCase{"ContainsInEmpty", "", [](const String& s) { return s.Contains("a"); }, 0},
        SearchCase{"ContainsString", "banana",
                   [](const String& s) { return s.Contains(String("nab")); }, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The result is what remains after the start, capped by the limit: from 2 in abcdef 4 characters
// remain, so a limit of 100 gives 4 and a limit of 3 gives 3. A start beyond the end gives 0,
// where plain subtraction would give 6 - 9 = -3.
INSTANTIATE_TEST_SUITE_P(
    CountFrom, StringSearchTest,
    testing::Values(
        SearchCase{"Rest", "abcdef", [](const String& s) { return s.CountFrom(2, 100); }, 4},
        SearchCase{"Limited", "abcdef", [](const String& s) { return s.CountFrom(2, 3); }, 3},
        SearchCase{"AtEnd", "abcdef", [](const String& s) { return s.CountFrom(6, 3); }, 0},
        SearchCase{"PastEnd", "abcdef", [](const String& s) { return s.CountFrom(9, 3); }, 0},
        SearchCase{"Empty", "", [](const String& s) { return s.CountFrom(0, 3); }, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
