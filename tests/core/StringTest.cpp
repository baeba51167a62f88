/*
 * Checks the behaviour of String and SafeString through their public calls, mostly by comparing
 * the returned 0 or 1, the text and the capacity after a call. Tables of cases feed parameterized
 * tests, where a stored lambda builds or edits a fresh string and Show turns the result into
 * something comparable. Plain tests cover sequences in which one string is changed step by step,
 * so the order of their lines matters. Two themes recur: a string without text (null pointer,
 * capacity 0) is kept apart from an empty one, and edits must cope with sources inside their own
 * buffer.
 */
#include "core/String.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <functional>
#include <string>

namespace KESTRO_UNITY_ID {

// Typed as const char* so that calls such as Assign(kNoText) pick the narrow overload; a bare
// nullptr would fit the wide one as well. In EXPECT_EQ against Text() it compares addresses, not
// characters.
constexpr const char* kNoText = nullptr;

// The text as a std::string, with a marker for a string that holds none.
std::string Show(const String& s) {
    // Building a std::string from a null pointer is undefined, so that case is caught first.
    // Returning std::string also makes EXPECT_EQ compare characters where two raw pointers would
    // compare addresses.
    return s.Text() == nullptr ? std::string("<null>") : std::string(s.Text());
}
// Applies the same marker to an expected text, so a table entry of nullptr matches a string
// without text and fails against an empty one.
std::string Show(const char* text) {
    return text == nullptr ? std::string("<null>") : std::string(text);
}

// --- Capacity rule ---

struct CapacityCase {
    // Used as the last part of the generated test name, so it must be unique within its table and
    // made of letters, digits or underscores.
    const char* name;
    // Bytes asked for, with the terminating NUL already counted by callers that store text.
    uint32_t need;
    // Expected buffer size, where 0 means the need cannot be met in 32 bits.
    uint32_t capacity;
};

class RoundCapacityTest : public testing::TestWithParam<CapacityCase> {};

// The result lies strictly above the need, so an exact multiple moves up a full step: 7 gives 8,
// but 8 gives 16.
TEST_P(RoundCapacityTest, GivesTheNextMultipleOfEightAbove) {
    EXPECT_EQ(RoundCapacity(GetParam().need), GetParam().capacity);
}

// The upper limit follows from the step of eight: 0xFFFFFFF7 rounds to 0xFFFFFFF8, while
// 0xFFFFFFF8 plus 8 would be 2^32, which is 0 in 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Needs, RoundCapacityTest,
    testing::Values(CapacityCase{"Zero", 0, 8}, CapacityCase{"One", 1, 8},
                    CapacityCase{"Seven", 7, 8}, CapacityCase{"Eight", 8, 16},
                    CapacityCase{"Nine", 9, 16},
                    CapacityCase{"LargestThatFits", 0xFFFFFFF7, 0xFFFFFFF8},
                    // Rounding these would wrap to a tiny buffer.
                    CapacityCase{"FirstThatWouldWrap", 0xFFFFFFF8, 0},
                    CapacityCase{"Largest", 0xFFFFFFFF, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StringCapacityTest, BuffersGrowByTheRuleAndAreReused) {
    // Six characters and the NUL need 7 bytes, which round to 8.
    String six("abcdef");
    EXPECT_EQ(six.Capacity(), 8u);
    EXPECT_EQ(six.MaxLength(), 7u);
    six = "abcdefg";
    EXPECT_EQ(six.Capacity(), 8u) << "seven characters and the NUL fit";
    // A new buffer for the same seven characters needs 8 bytes and so gets 16. The assignment
    // above kept 8 because rounding applies when a buffer is allocated, not when an existing one
    // is large enough.
    String s("abcdefg");
    EXPECT_EQ(s.Capacity(), 16u);
    s = "abc";
    EXPECT_EQ(s.Capacity(), 16u) << "a large enough buffer stays in use";
    EXPECT_EQ(Show(s), "abc");
}

// Each size here is past what a 32-bit capacity can hold, some of them only once the present
// length and the NUL are added. With "abc", appending 0xFFFFFFFD characters gives 3 + 0xFFFFFFFD =
// 2^32, so an unchecked sum would wrap to 0 and look tiny. Refusal returns 0 and must leave both
// text and buffer as they were.
TEST(StringCapacityTest, NeedsTooLargeForThirtyTwoBitsAreRefusedUnchanged) {
    String s("abc");
    EXPECT_EQ(s.SetLength(0xFFFFFFFF, 'x'), 0);
    EXPECT_EQ(s.SetCapacity(0xFFFFFFF8), 0);
    EXPECT_EQ(s.Fill('x', 0xFFFFFFF7), 0);
    EXPECT_EQ(s.AppendChars('x', 0xFFFFFFFD), 0);
    EXPECT_EQ(s.InsertChars(1, 'x', 0xFFFFFFFD), 0);
    EXPECT_EQ(Show(s), "abc");
    EXPECT_EQ(s.Capacity(), 8u);

    // A constructor has no result to return, so a refused size shows as a string without text,
    // even though "abc" itself would fit.
    String roomy("abc", 3, 0xFFFFFFFF);
    EXPECT_EQ(roomy.Text(), kNoText);
}

TEST(StringCapacityTest, SetCapacityKeepsTheTextCutToFit) {
    String s("abcdefghijkl");
    // A request of 5 rounds to 8 bytes, which leaves room for seven characters and the NUL, so the
    // twelve are cut to "abcdefg". The cut follows the rounded size, not the 5.
    ASSERT_EQ(s.SetCapacity(5), 1);
    EXPECT_EQ(s.Capacity(), 8u);
    EXPECT_EQ(Show(s), "abcdefg");
    EXPECT_EQ(s.SetCapacity(8), 1);
    EXPECT_EQ(Show(s), "abcdefg");
    // Zero is a special request: it frees the buffer, whereas RoundCapacity(0) would give 8.
    ASSERT_EQ(s.SetCapacity(0), 1);
    EXPECT_EQ(s.Text(), kNoText);
    EXPECT_EQ(s.Capacity(), 0u);

    // Reserving room on a string without text gives it an empty, terminated text, so it no longer
    // counts as having none.
    String none;
    ASSERT_EQ(none.SetCapacity(20), 1);
    EXPECT_EQ(none.Capacity(), 24u);
    EXPECT_EQ(Show(none), "");
}

// --- Construction, null and empty ---

TEST(StringConstructionTest, NullAndEmptyDifferInStorageOnly) {
    // The two strings answer Length, IsEmpty and == alike; Text and Capacity are what tell them
    // apart.
    String null(kNoText);
    String empty("");
    EXPECT_EQ(null.Text(), kNoText);
    EXPECT_EQ(null.Capacity(), 0u);
    ASSERT_NE(empty.Text(), kNoText);
    EXPECT_EQ(empty.Capacity(), 8u);
    for (const String* s : {&null, &empty}) {
        EXPECT_EQ(s->Length(), 0u);
        EXPECT_TRUE(s->IsEmpty());
        // Without a buffer the answer must be 0, since capacity minus one would wrap to a huge
        // unsigned number.
        EXPECT_EQ(s->MaxLength(), s == &null ? 0u : 7u);
    }
    EXPECT_TRUE(null == empty);
    EXPECT_EQ(String().Text(), kNoText);
    EXPECT_EQ(String(null).Text(), kNoText) << "a copy of no text is no text";
}

struct ConstructCase {
    const char* name;
    // Held as a function so that the string is built while its own test runs, not when the table
    // is set up.
    std::function<String()> make;
    // A nullptr here expects a string without text, which differs from expecting "".
    const char* text;
    uint32_t capacity;
};

class StringConstructTest : public testing::TestWithParam<ConstructCase> {};

TEST_P(StringConstructTest, HoldsTheExpectedText) {
    String s = GetParam().make();
    EXPECT_EQ(Show(s), Show(GetParam().text));
    EXPECT_EQ(s.Capacity(), GetParam().capacity);
}

// A count is cut to the source's length, so 50 of "hello" gives all five characters. With a room
// argument the count is cut to the requested room too: 5 characters with room 2 give "he",
// although the rounded buffer of 8 could hold all of them. A source without text, or zero
// repetitions, allocates nothing whatever room was asked for.
INSTANTIATE_TEST_SUITE_P(
    Forms, StringConstructTest,
    testing::Values(
        ConstructCase{"Text", [] { return String("hello"); }, "hello", 8},
        ConstructCase{"Copy", [] { return String(String("hello")); }, "hello", 8},
        ConstructCase{"FirstCount", [] { return String("hello", 2); }, "he", 8},
        ConstructCase{"CountPastEnd", [] { return String("hello", 50); }, "hello", 8},
        ConstructCase{"CountOfString", [] { return String(String("hello"), 3); }, "hel", 8},
        ConstructCase{"CountOfNull", [] { return String(String(), 3); }, nullptr, 0},
        ConstructCase{"Room", [] { return String("hello", 3, 20); }, "hel", 24},
        ConstructCase{"CountCutToRoom", [] { return String("hello", 5, 2); }, "he", 8},
        ConstructCase{"RoomOfString", [] { return String(String("hi"), 9, 9); }, "hi", 16},
        ConstructCase{"RoomOfNull", [] { return String(kNoText, 3, 20); }, nullptr, 0},
        ConstructCase{"Repeated", [] { return String('x', 3); }, "xxx", 8},
        ConstructCase{"RepeatedNone", [] { return String('x', 0); }, nullptr, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// These are mostly the argument forms that leave a plain String without text. SafeString must turn
// each of them into "", so Text() is never null after construction.
TEST(SafeStringTest, EveryConstructorLeavesAText) {
    EXPECT_EQ(Show(SafeString()), "");
    EXPECT_EQ(Show(SafeString(kNoText)), "");
    EXPECT_EQ(Show(SafeString(String())), "");
    EXPECT_EQ(Show(SafeString('x', 0)), "");
    EXPECT_EQ(Show(SafeString(String(), 4)), "");
    EXPECT_EQ(Show(SafeString(kNoText, 4)), "");
    EXPECT_EQ(Show(SafeString(String(), 4, 10)), "");
    EXPECT_EQ(Show(SafeString(kNoText, 4, 10)), "");
    EXPECT_EQ(Show(SafeString("abc", 2)), "ab");
    EXPECT_EQ(Show(SafeString('y', 2)), "yy");
}

TEST(SafeStringTest, EveryAssignmentLeavesATextAlsoThroughAStringReference) {
    SafeString safe("abc");
    // The edits go through the base type on purpose: code that knows only String& must not be able
    // to leave a SafeString without text by assigning.
    String& s = safe;
    // Each entry assigns nothing in a different way. The cast in the wide entry selects the
    // wchar_t overload, as a plain nullptr would not.
    const std::function<void(String&)> assignments[] = {
        [](String& t) { t.Assign(kNoText); },
        [](String& t) { t.Assign(String()); },
        [](String& t) { t.AssignBytes(nullptr, 0); },
        [](String& t) { t.Assign(static_cast<const wchar_t*>(nullptr)); },
        [](String& t) { t.AssignRange(kNoText, 0, 3); },
        [](String& t) { t.AssignRange(String(), 0, 3); },
        [](String& t) { t.AssignLeft(kNoText, 3); },
        [](String& t) { t.AssignLeft(String(), 3); },
        [](String& t) { t = kNoText; },
        [](String& t) { t = String(); },
    };
    for (const auto& assign : assignments) {
        // Starting again from "abc" proves that the assignment replaced the old text; without it,
        // the "" of the previous round would satisfy the checks.
        s = "abc";
        assign(s);
        EXPECT_NE(safe.Text(), kNoText);
        EXPECT_EQ(Show(safe), "");
    }
    EXPECT_EQ(safe.AssignChar('z'), 1);
    EXPECT_EQ(Show(safe), "z");
    // Assigning a NUL character succeeds and yields an empty text.
    EXPECT_EQ(safe.AssignChar('\0'), 1);
    EXPECT_EQ(Show(safe), "");
    safe.AssignText("t");
    safe.AssignString(String());
    EXPECT_EQ(Show(safe), "");
    // Release is the exception to the rule, so after it Text() is null until EnsureText or another
    // assignment gives the string a text again.
    safe.Release();
    EXPECT_EQ(safe.Text(), kNoText) << "Release frees even a SafeString's text";
    safe.EnsureText();
    EXPECT_EQ(Show(safe), "");
}

TEST(StringAssignTest, AssignmentWorkerRules) {
    String s("hello world");
    // The arguments are start, then count: from "abcdef", skipping 2 and taking 3 gives "cde".
    EXPECT_EQ(s.AssignRange("abcdef", 2, 3), 1);
    EXPECT_EQ(Show(s), "cde");
    EXPECT_EQ(s.AssignRange("abcdef", 2, String::kAll), 1);
    EXPECT_EQ(Show(s), "cdef");
    EXPECT_EQ(s.AssignRange("abc", 10, 2), 1) << "a start past the source gives \"\"";
    EXPECT_EQ(Show(s), "");
    s = "abc";
    // The refusal rests on the source pointer being equal to the start of the buffer, so it holds
    // even for a range that would have shortened the text.
    EXPECT_EQ(s.AssignRange(s.Text(), 1, 1), 0) << "its own buffer is refused";
    EXPECT_EQ(s.Assign(s), 0);
    EXPECT_EQ(Show(s), "abc");
    // A pointer one character in passes that check, so the copy has to work with source and target
    // overlapping in one buffer.
    EXPECT_EQ(s.AssignRange(s.Text() + 1, 0, String::kAll), 1) << "a part of it is not";
    EXPECT_EQ(Show(s), "bc");
    EXPECT_EQ(s.AssignLeft(String("wxyz"), 2), 1);
    EXPECT_EQ(Show(s), "wx");
    // Assigning no text frees the buffer, unlike assigning "", which leaves a text in place.
    EXPECT_EQ(s.Assign(kNoText), 1);
    EXPECT_EQ(s.Text(), kNoText);
    EXPECT_EQ(s.Capacity(), 0u);
}

TEST(StringAssignTest, AssignBytesCopiesExactlyTheCountIncludingNuls) {
    String s;
    const char bytes[] = {'a', 0, 'b', 'c'};
    ASSERT_EQ(s.AssignBytes(bytes, 4), 1);
    // Length stops at the first NUL, so it reports 1 although four bytes were stored.
    EXPECT_EQ(s.Length(), 1u);
    // Five bytes are compared to include the NUL that AssignBytes adds behind the four it was
    // given.
    EXPECT_EQ(std::memcmp(s.Text(), "a\0bc", 5), 0);
    EXPECT_EQ(s.AssignBytes(s.Text(), 2), 0);
    // Byte 3 held 'c' from the copy above, so Fill has to terminate its three characters itself or
    // the old bytes would show after "qqq".
    ASSERT_EQ(s.Fill('q', 3), 1);
    EXPECT_EQ(Show(s), "qqq");
}

// Counted copies of bytes that hold no NUL (a field of a record) read no
// further than their count; the sanitizer build sees any byte past it.
TEST(StringAssignTest, CountedCopiesReadNoFurtherThanTheirCount) {
    const char field[] = {'c', 'a', 'l', 'l'};
    EXPECT_EQ(Show(String(field, 4)), "call");
    EXPECT_EQ(Show(String(field, 3)), "cal");
    EXPECT_EQ(Show(String(field, 4, 2)), "ca");
    String s;
    // Start 1 and count 3 end exactly at the array's last byte, so looking for a NUL to measure
    // the source would already read too far.
    ASSERT_EQ(s.AssignRange(field, 1, 3), 1);
    EXPECT_EQ(Show(s), "all");
    ASSERT_EQ(s.AssignLeft(field, 2), 1);
    EXPECT_EQ(Show(s), "ca");
    String grown("x");
    ASSERT_EQ(grown.AppendCount(field, 4), 1);
    EXPECT_EQ(Show(grown), "xcall");
    ASSERT_EQ(grown.Prepend(field, 1), 1);
    EXPECT_EQ(Show(grown), "cxcall");
    // Inserting "all" at index 1 of "cxcall" gives "c" + "all" + "xcall".
    ASSERT_EQ(grown.Insert(1, field + 1, 3), 1);
    EXPECT_EQ(Show(grown), "callxcall");
}

TEST(StringAssignTest, PascalTextsReadOnlyTheirCount) {
    String s("old");
    // The first byte is the count, so 'd' and 'e' lie outside the text and must not appear.
    const unsigned char pascal[] = {3, 'a', 'b', 'c', 'd', 'e'};
    EXPECT_EQ(s.AssignPascal(pascal), 1);
    EXPECT_EQ(Show(s), "abc");
    const unsigned char empty[] = {0};
    EXPECT_EQ(s.AssignPascal(empty), 1);
    EXPECT_EQ(Show(s), "");
    // A null source is refused and the empty text stays, in contrast to Assign, where a null
    // source drops the text.
    EXPECT_EQ(s.AssignPascal(nullptr), 0);
    EXPECT_EQ(Show(s), "");

    // No NUL behind the counted characters: only those are read.
    auto* unterminated = new unsigned char[3]{2, 'h', 'i'};
    EXPECT_EQ(s.AssignPascal(unterminated), 1);
    EXPECT_EQ(Show(s), "hi");
    delete[] unterminated;

    SafeString safe("x");
    const unsigned char none[] = {0};
    safe.AssignPascal(none);
    EXPECT_EQ(Show(safe), "");
}

// --- Length and character access ---

TEST(StringLengthTest, SetLengthCutsExtendsAndReserves) {
    String s("abcdef");
    EXPECT_EQ(s.SetLength(3, 'x'), 1);
    EXPECT_EQ(Show(s), "abc");
    EXPECT_EQ(s.SetLength(5, '-'), 1);
    EXPECT_EQ(Show(s), "abc--");
    // Twenty characters and the NUL need 21 bytes, which round to 24. The added room is filled
    // with NULs, so the visible text does not grow.
    EXPECT_EQ(s.Truncate(20), 1);
    EXPECT_EQ(Show(s), "abc--") << "a NUL fill only reserves room";
    EXPECT_EQ(s.Capacity(), 24u);
    // Clear empties the text but keeps the buffer, whereas Release below gives it up.
    EXPECT_EQ(s.Clear(), 1);
    EXPECT_EQ(Show(s), "");
    EXPECT_EQ(s.Capacity(), 24u);

    String none;
    EXPECT_EQ(none.Clear(), 1);
    EXPECT_EQ(none.Truncate(5), 1);
    EXPECT_EQ(none.Text(), kNoText) << "no text stays no text";
    // A fill other than NUL needs a text to hold it, so this call allocates one.
    EXPECT_EQ(none.SetLength(2, 'z'), 1);
    EXPECT_EQ(Show(none), "zz");
    none.Release();
    EXPECT_EQ(none.Text(), kNoText);
    EXPECT_EQ(none.Capacity(), 0u);
}

TEST(StringCharAccessTest, OutOfRangeGivesTheSharedNulWhoseWritesAreLost) {
    String s("abc");  // capacity 8
    EXPECT_EQ(s.CharAt(0), s.Text());
    EXPECT_EQ(s.CharAt(3), s.Text() + 3);
    // Index 6 is inside the buffer but behind the text, so the answer moves back to the NUL at
    // index 3. Indexes outside the buffer, below, get the shared NUL instead.
    EXPECT_EQ(s.CharAt(6), s.Text() + 3) << "past the end: the terminating NUL";
    char* shared = s.CharAt(-1);
    EXPECT_EQ(s.CharAt(8), shared);
    EXPECT_EQ(s.CharPtr(100), shared);
    // A string without a buffer hands out the same address, so the byte belongs to no single
    // string and the pointer outlives this temporary.
    EXPECT_EQ(String().CharAt(0), shared);
    *shared = 'z';
    // The 'z' just written is gone because asking for an out-of-range character again yields a
    // NUL; a caller may write there by mistake without spoiling later reads.
    EXPECT_EQ(*s.CharAt(-1), 0);
    EXPECT_EQ(Show(s), "abc");

    // RawCharAt checks against the capacity alone, so it reaches bytes behind the NUL that CharAt
    // hides.
    EXPECT_EQ(s.RawCharAt(6), s.Text() + 6);
    EXPECT_EQ(s.RawCharAt(8), shared);
    // Index 7 is the last byte of the buffer. The write succeeds but stays invisible, because the
    // NUL at index 3 still ends the text.
    EXPECT_EQ(s.SetCharAt(7, 'q'), 1);
    EXPECT_EQ(s.SetCharAt(8, 'q'), 0);
    EXPECT_EQ(s.SetCharAt(1, 'B'), 1);
    EXPECT_EQ(Show(s), "aBc");
}

TEST(StringCharAccessTest, SetCharStoresWithinTheTextAndAppendsAtItsEnd) {
    String s("abc");
    EXPECT_EQ(s.SetChar(1, 'x'), 1);
    EXPECT_EQ(s.SetChar(1, 'x'), 0) << "already that character";
    EXPECT_EQ(Show(s), "axc");
    // Beyond the end the index is cut to the length: the character joins the
    // text, which stays terminated (stale bytes behind it never show).
    String stale("abcdefg");
    stale = "ab";
    // Index 9 is cut to the length 2, so 'Z' lands on the old NUL and a new one has to be written
    // at index 3.
    EXPECT_EQ(stale.SetChar(9, 'Z'), 1);
    EXPECT_EQ(Show(stale), "abZ");
    // The index is cut to the end again, where a NUL already stands, so this counts as no change.
    EXPECT_EQ(stale.SetChar(9, '\0'), 0);
    EXPECT_EQ(String().SetChar(0, 'a'), 0);
}

// The result is the second argument, cut to the length, minus the first, and not below 0. For six
// characters: 4 - 1 = 3, then 100 is cut to 6 and 6 - 2 = 4, and 4 - 5 stops at 0.
TEST(StringCharAccessTest, CharsFromMeasuresFromTheEnd) {
    String s("abcdef");
    EXPECT_EQ(s.CharsFrom(1, 4), s.Text() + 3);
    EXPECT_EQ(s.CharsFrom(2, 100), s.Text() + 4);
    EXPECT_EQ(s.CharsFrom(5, 4), s.Text());
}

// --- Editing ---

struct EditCase {
    const char* name;
    const char* start;
    // Edits that are checked by their text alone end in ", 1", which discards whatever the call
    // gives and supplies the expected result.
    std::function<int(String&)> edit;
    const char* text;
    // What the call returns, which is not the same as whether the text changed: some deletions and
    // one-character replacements alter the text and still return 0.
    int result;
};

class StringEditTest : public testing::TestWithParam<EditCase> {};

TEST_P(StringEditTest, GivesTextAndResult) {
    const EditCase& c = GetParam();
    String s(c.start);
    EXPECT_EQ(c.edit(s), c.result);
    EXPECT_EQ(Show(s), Show(c.text));
}

// Adding nothing returns 0 and leaves the string as it was, so an empty text appended to a string
// without text does not create one. Adding real characters to such a string does.
INSTANTIATE_TEST_SUITE_P(
    Appending, StringEditTest,
    testing::Values(
        EditCase{"Append", "abc", [](String& s) { return s.Append(String("de")); }, "abcde", 1},
        EditCase{"AppendEmptyToNull", nullptr, [](String& s) { return s.AppendText(""); },
                 nullptr, 0},
        EditCase{"AppendNullString", "ab", [](String& s) { return s.Append(String()); }, "ab",
                 0},
        EditCase{"AppendToNull", nullptr, [](String& s) { return s.AppendText("xy"); }, "xy",
                 1},
        EditCase{"AppendCount", "ab", [](String& s) { return s.AppendCount("cdef", 2); },
                 "abcd", 1},
        EditCase{"AppendChar", "ab", [](String& s) { return s.AppendChar('!'); }, "ab!", 1},
        EditCase{"AppendNulChar", "ab", [](String& s) { return s.AppendChar('\0'); }, "ab",
                 0},
        EditCase{"AppendChars", "ab", [](String& s) { return s.AppendChars('-', 3); },
                 "ab---", 1},
        EditCase{"AppendNoChars", "ab", [](String& s) { return s.AppendChars('-', 0); }, "ab",
                 0},
        EditCase{"AppendSpaces", "ab", [](String& s) { return s.AppendSpaces(2); }, "ab  ", 1},
        EditCase{"Prepend", "cd", [](String& s) { return s.Prepend("xab", 2); }, "xacd", 1},
        EditCase{"PrependString", "cd", [](String& s) { return s.Prepend(String("ab")); },
                 "abcd", 1},
        EditCase{"PrependToNull", nullptr, [](String& s) { return s.Prepend("ab"); }, "ab", 1},
        EditCase{"PrependEmpty", "cd", [](String& s) { return s.Prepend(""); }, "cd", 0},
        EditCase{"PrependChar", "cd", [](String& s) { return s.PrependChar('>'); }, ">cd", 1},
        EditCase{"PrependChars", "cd", [](String& s) { return s.PrependChars('0', 3); },
                 "000cd", 1},
        EditCase{"PrependSpaces", "cd", [](String& s) { return s.PrependSpaces(1); }, " cd",
                 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Insert treats a position past the end as the end, while InsertChars refuses it. Delete returns 1
// when characters remain behind the gap; a cut that reaches the end returns 0 though it worked. A
// range past the end is refused whole: 1 + 3 exceeds the length 3. Comparing the sum is not enough
// for the huge range, as 2 + 0xFFFFFFFF wraps to 1. String::kAll is handled apart from such counts
// and means up to the end.
INSTANTIATE_TEST_SUITE_P(
    InsertingAndDeleting, StringEditTest,
    testing::Values(
        EditCase{"InsertMiddle", "abc", [](String& s) { return s.Insert(1, "xy"); }, "axybc",
                 1},
        EditCase{"InsertPastEndAppends", "abc", [](String& s) { return s.Insert(10, "xy"); },
                 "abcxy", 1},
        EditCase{"InsertCounted", "abc", [](String& s) { return s.Insert(0, "xyz", 2); },
                 "xyabc", 1},
        EditCase{"InsertCountedAtEnd", "abc", [](String& s) { return s.Insert(3, "xyz", 1); },
                 "abcx", 1},
        EditCase{"InsertIntoNull", nullptr, [](String& s) { return s.Insert(4, "xy"); }, "xy",
                 1},
        EditCase{"InsertCharsMiddle", "abc",
                 [](String& s) { return s.InsertChars(1, 'x', 2); }, "axxbc", 1},
        EditCase{"InsertCharsAtEnd", "abc", [](String& s) { return s.InsertChars(3, 'x', 1); },
                 "abcx", 1},
        EditCase{"InsertCharsPastEnd", "abc",
                 [](String& s) { return s.InsertChars(10, 'x', 2); }, "abc", 0},
        EditCase{"InsertNoChars", "abc", [](String& s) { return s.InsertChars(1, 'x', 0); },
                 "abc", 0},
        EditCase{"DeleteMiddle", "abcd", [](String& s) { return s.Delete(1, 2); }, "ad", 1},
        EditCase{"DeleteThroughEnd", "abc", [](String& s) { return s.Delete(1, 2); }, "a", 0},
        EditCase{"DeletePastEnd", "abc", [](String& s) { return s.Delete(1, 3); }, "abc", 0},
        EditCase{"DeleteNothing", "abc", [](String& s) { return s.Delete(0, 0); }, "abc", 0},
        EditCase{"DeleteToEnd", "abc", [](String& s) { return s.Delete(1, String::kAll); },
                 "a", 0},
        EditCase{"DeleteHugeRange", "abc", [](String& s) { return s.Delete(2, 0xFFFFFFFF); },
                 "abc", 0},
        EditCase{"DeleteFromNull", nullptr, [](String& s) { return s.Delete(0, 1); }, nullptr,
                 0}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty replacement deletes, but one without text is refused. ReplaceAll goes on behind what it
// inserted: with "a" becoming "aa", searching the new text again would never finish. Starting at 2
// in "banana" skips the 'a' at index 1 and changes those at 3 and 5. ReplaceCharAt with a single
// character changes the text and returns 0.
INSTANTIATE_TEST_SUITE_P(
    Replacing, StringEditTest,
    testing::Values(
        EditCase{"CharAtByText", "abc", [](String& s) { return s.ReplaceCharAt(1, "XY"); },
                 "aXYc", 1},
        EditCase{"CharAtByOneChar", "abc", [](String& s) { return s.ReplaceCharAt(1, "X"); },
                 "aXc", 0},
        EditCase{"CharAtByEmpty", "abc", [](String& s) { return s.ReplaceCharAt(2, ""); },
                 "ab", 1},
        EditCase{"CharAtPastEnd", "abc", [](String& s) { return s.ReplaceCharAt(3, "X"); },
                 "abc", 0},
        EditCase{"CharAtByNull", "abc", [](String& s) { return s.ReplaceCharAt(0, nullptr); },
                 "abc", 0},
        EditCase{"AllGrowing", "banana",
                 [](String& s) { return s.ReplaceAll(String("a"), String("aa"), 0); },
                 "baanaanaa", 1},
        EditCase{"AllFromPosition", "banana",
                 [](String& s) { return s.ReplaceAll(String("a"), String("o"), 2); }, "banono",
                 1},
        EditCase{"AllFromPastEnd", "banana",
                 [](String& s) { return s.ReplaceAll(String("a"), String("o"), 9); }, "banana",
                 0},
        EditCase{"AllRemoving", "banana",
                 [](String& s) { return s.ReplaceAll(String("an"), String(""), 0); }, "ba", 1},
        EditCase{"AllNotFound", "banana",
                 [](String& s) { return s.ReplaceAll(String("x"), String("y"), 0); }, "banana",
                 0},
        // An empty find would match forever.
        EditCase{"AllEmptyFind", "banana",
                 [](String& s) { return s.ReplaceAll(String(""), String("y"), 0); }, "banana",
                 0},
        EditCase{"AllNullReplacement", "banana",
                 [](String& s) { return s.ReplaceAll(String("a"), String(), 0); }, "banana",
                 0},
        EditCase{"Char", "banana", [](String& s) { return s.ReplaceChar('a', 'o'); }, "bonono",
                 1},
        EditCase{"CharSame", "banana", [](String& s) { return s.ReplaceChar('a', 'a'); },
                 "banana", 0},
        EditCase{"CharAbsent", "banana", [](String& s) { return s.ReplaceChar('z', 'a'); },
                 "banana", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// RemoveChars drops a fixed set besides the characters it is given: '<' vanishes although only ':'
// and '\' were named, and with no list at all the controls, '|' and '>' still go, while 0x7F
// stays. On a string without text it leaves "". Case changes touch only A-Z and a-z; '@', '[', '`'
// and '{' are the direct neighbours of those ranges and would reveal a bound that is off by one.
INSTANTIATE_TEST_SUITE_P(
    Cleaning, StringEditTest,
    testing::Values(
        EditCase{"RemoveChars", "a:b\\c<d",
                 [](String& s) { return s.RemoveChars(String(":\\")), 1; }, "abcd", 1},
        EditCase{"RemoveControlsAndPipes", "a\tb\x1f|>c\x7f",
                 [](String& s) { return s.RemoveChars(String()), 1; }, "abc\x7f", 1},
        EditCase{"RemoveCharsFromNull", nullptr,
                 [](String& s) { return s.RemoveChars(String("x")), 1; }, "", 1},
        EditCase{"TrimLeading", "00700", [](String& s) { return s.TrimLeading('0'), 1; },
                 "700", 1},
        EditCase{"TrimLeft", " \t\r\n\v\fa b ", [](String& s) { return s.TrimLeft(), 1; },
                 "a b ", 1},
        EditCase{"TrimRight", " a b \t\n", [](String& s) { return s.TrimRight(), 1; }, " a b",
                 1},
        EditCase{"TrimAllSpace", "   ", [](String& s) { return s.TrimRight(), 1; }, "", 1},
        EditCase{"MakeUpperAsciiOnly", "abz\xe9_1",
                 [](String& s) { return s.MakeUpper(), 1; }, "ABZ\xe9_1", 1},
        EditCase{"MakeLowerMixed", "North West@[`{",
                 [](String& s) { return s.MakeLower(), 1; }, "north west@[`{", 1},
        EditCase{"MakeLowerAsciiOnly", "AZ\xc9\xdf_1",
                 [](String& s) { return s.MakeLower(), 1; }, "az\xc9\xdf_1", 1},
        EditCase{"MakeLowerEmpty", "", [](String& s) { return s.MakeLower(), 1; }, "", 1},
        EditCase{"MakeLowerNull", nullptr, [](String& s) { return s.MakeLower(), 1; }, nullptr, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Digits and spaces do not count against either case, so a string without letters, even one
// without text, is both upper and lower.
TEST(StringEditTest, CaseQuestionsLookAtLettersOnly) {
    EXPECT_TRUE(String("AB 1").IsUpper());
    EXPECT_FALSE(String("AbC").IsUpper());
    EXPECT_TRUE(String("ab 1").IsLower());
    EXPECT_FALSE(String("abC").IsLower());
    EXPECT_TRUE(String().IsUpper());
    EXPECT_TRUE(String().IsLower());
}

TEST(StringEditTest, BackslashesTravelAsDel) {
    String path("C:\\games\\a.mov");
    String packed = path.EncodeBackslashes();
    // The literal is split because 'a' is a hex digit and would otherwise be read as part of the
    // \x7f escape.
    EXPECT_EQ(Show(packed), "C:\x7fgames\x7f" "a.mov");
    EXPECT_EQ(Show(packed.DecodeBackslashes()), Show(path));
    EXPECT_EQ(Show(path), "C:\\games\\a.mov") << "the source is left alone";
    EXPECT_EQ(String().EncodeBackslashes().Text(), kNoText);
}

// Sources inside the string's own buffer; where the edit grows the text past its
// buffer the text moves, and AddressSanitizer catches a read of the old one.
TEST(StringAliasingTest, EditsFromTheStringsOwnTextSurviveTheBufferMoving) {
    // Fifteen characters and the NUL need 16 bytes, which round up to 24, so up to 23 characters
    // fit without a move.
    const char* const kFull = "abcdefghijklmno";  // capacity 24
    struct AliasCase {
        const char* name;
        std::function<int(String&)> edit;
        const char* text;
    } cases[] = {
        {"AppendSelf", [](String& s) { return s.Append(s); },
         "abcdefghijklmnoabcdefghijklmno"},
        {"AppendTail", [](String& s) { return s.AppendText(s.Text() + 12); },
         "abcdefghijklmnomno"},
        {"AppendCountOfSelf", [](String& s) { return s.AppendCount(s.Text(), 2); },
         "abcdefghijklmnoab"},
        {"PrependSelf", [](String& s) { return s.Prepend(s); },
         "abcdefghijklmnoabcdefghijklmno"},
        {"InsertSelf", [](String& s) { return s.Insert(1, s.Text()); },
         "aabcdefghijklmnobcdefghijklmno"},
        {"InsertTail", [](String& s) { return s.Insert(2, s.Text() + 13, 1); },
         "abncdefghijklmno"},
        {"ReplaceCharAtWithSelf", [](String& s) { return s.ReplaceCharAt(0, s.Text() + 1); },
         "bcdefghijklmnobcdefghijklmno"},
        {"ReplaceAllOfItself", [](String& s) { return s.ReplaceAll(s, String("<>"), 0); },
         "<>"},
        {"ReplaceAllByItself", [](String& s) { return s.ReplaceAll(String("o"), s, 0); },
         "abcdefghijklmnabcdefghijklmno"},
        {"AssignBytesOfSelf", [](String& s) { return s.AssignBytes(s.Text() + 3, 3); }, "def"},
        {"AssignRangeOfSelf", [](String& s) { return s.AssignRange(s.Text() + 1, 1, 3); },
         "cde"},
    };
    for (const auto& c : cases) {
        String s(kFull);
        // Whether the buffer moves depends on this size, so a changed capacity rule must stop the
        // test here before the cases lose their meaning.
        ASSERT_EQ(s.Capacity(), 24u);
        EXPECT_EQ(c.edit(s), 1) << c.name;
        EXPECT_EQ(Show(s), c.text) << c.name;
    }
}

// --- Substrings ---

struct SubstringCase {
    const char* name;
    const char* source;
    // Takes a const String&, so a part is returned as a string of its own and the source stays as
    // it was.
    std::function<String(const String&)> take;
    const char* text;
};

class StringSubstringTest : public testing::TestWithParam<SubstringCase> {};

TEST_P(StringSubstringTest, TakesThePart) {
    String source(GetParam().source);
    EXPECT_EQ(Show(GetParam().take(source)), Show(GetParam().text));
}

// A part of a string without text has no text either, while an empty part of a real text is "".
// Counts beyond the end are cut to what is there.
INSTANTIATE_TEST_SUITE_P(
    Parts, StringSubstringTest,
    testing::Values(
        SubstringCase{"Mid", "abcdef", [](const String& s) { return s.Mid(2, 3); }, "cde"},
        SubstringCase{"MidToEnd", "abcdef", [](const String& s) { return s.Mid(2, String::kAll); },
                      "cdef"},
        SubstringCase{"MidAtEnd", "ab", [](const String& s) { return s.Mid(2, 1); }, ""},
        SubstringCase{"MidOfNull", nullptr, [](const String& s) { return s.Mid(0, 1); },
                      nullptr},
        SubstringCase{"LeftLonger", "ab", [](const String& s) { return s.Left(5); }, "ab"},
        SubstringCase{"Left", "abc", [](const String& s) { return s.Left(2); }, "ab"},
        SubstringCase{"LeftNone", "abc", [](const String& s) { return s.Left(0); }, ""},
        SubstringCase{"RightLonger", "ab", [](const String& s) { return s.Right(5); }, "ab"},
        SubstringCase{"Right", "abcd", [](const String& s) { return s.Right(2); }, "cd"},
        SubstringCase{"RightOfNull", nullptr, [](const String& s) { return s.Right(2); },
                      nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StringConcatTest, JoinsEveryPairing) {
    String ab("ab");
    EXPECT_EQ(Show(ab + String("cd")), "abcd");
    EXPECT_EQ(Show(ab + "cd"), "abcd");
    EXPECT_EQ(Show("xy" + ab), "xyab");
    EXPECT_EQ(Show(ab + '!'), "ab!");
    EXPECT_EQ(Show('>' + ab), ">ab");
    EXPECT_EQ(Show(String() + "cd"), "cd");
    EXPECT_EQ(Show(ab + String()), "ab");
    // Joining two strings without text gives none, whereas one side with text is enough to produce
    // one.
    EXPECT_EQ((String() + String()).Text(), kNoText);
    EXPECT_EQ(Show(ab), "ab");
    String joined = String("abc") + "defgh";
    // 3 + 5 characters and the NUL need 9 bytes, which round to 16.
    EXPECT_EQ(joined.Capacity(), 16u) << "sized for both parts";
}

// --- Copying out ---

TEST(StringCopyOutTest, CopyToWritesAtMostTheLimitAndANul) {
    char out[8];
    // The '#' filling makes stray writes visible: after three characters and a NUL at index 3,
    // index 4 must be untouched.
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(String("abcdef").CopyTo(out, 3), 1);
    EXPECT_STREQ(out, "abc");
    EXPECT_EQ(out[4], '#');
    // Without a limit the whole text and its NUL are written, so the caller's buffer must be large
    // enough.
    EXPECT_EQ(String("ab").CopyTo(out), 1);
    EXPECT_STREQ(out, "ab");
    EXPECT_EQ(String("abc").CopyLeftTo(out, 1), 1);
    EXPECT_STREQ(out, "a");
    std::memset(out, '#', sizeof out);
    // The result tells whether characters were copied, not whether the buffer was written: it is 0
    // here, yet the buffer now holds a terminated empty text.
    EXPECT_EQ(String("abc").CopyTo(out, 0), 0) << "a limit of 0 copies no character";
    EXPECT_STREQ(out, "");
    EXPECT_EQ(String("").CopyTo(out, 5), 0);
    EXPECT_STREQ(out, "");
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(String().CopyTo(out, 5), 0);
    EXPECT_STREQ(out, "") << "a string without text still leaves a terminated buffer";
    EXPECT_EQ(String("abc").CopyTo(nullptr, 5), 0);
}

TEST(StringCopyOutTest, CopyIntoMakesTheTargetHoldTheText) {
    String target("old text that is long");
    EXPECT_EQ(String("abc").CopyInto(target), 1);
    EXPECT_EQ(Show(target), "abc");
    EXPECT_EQ(String("abcdef").CopyInto(target, 2), 1);
    EXPECT_EQ(Show(target), "ab");
    // As with CopyTo, 0 means that no character was copied; the earlier "ab" does not survive
    // these calls.
    EXPECT_EQ(String("abc").CopyInto(target, 0), 0);
    EXPECT_EQ(String().CopyInto(target), 0);
    EXPECT_EQ(String("").CopyInto(target), 0);
    EXPECT_EQ(Show(target), "");
    String self("abcd");
    // Copying into itself with a limit shortens the string in place, where Assign from itself is
    // refused.
    EXPECT_EQ(self.CopyInto(self, 2), 1);
    EXPECT_EQ(Show(self), "ab");
}

TEST(StringCopyOutTest, PascalNameIsCutTo255) {
    // The count byte can express at most 255, so the target needs up to 256 bytes: the count at
    // index 0 and characters at 1 to 255.
    unsigned char out[300];
    ASSERT_TRUE(PascalName(String(std::string(300, 'x').c_str()), out));
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[255], 'x');
    ASSERT_TRUE(PascalName(String("abc"), out));
    EXPECT_EQ(out[0], 3);
    // Just the counted characters are compared, since the count, not a NUL, marks the end of the
    // name.
    EXPECT_EQ(std::memcmp(out + 1, "abc", 3), 0);
    ASSERT_TRUE(PascalName(String(), out));
    EXPECT_EQ(out[0], 0);
    EXPECT_FALSE(PascalName(String("abc"), nullptr));
}

TEST(StringWideTest, ToWideWritesAtMostMaxIncludingTheTerminator) {
    wchar_t out[8];
    std::wmemset(out, L'#', 8);
    // A maximum of 4 leaves three characters and the terminator, unlike CopyTo, whose limit leaves
    // the NUL out.
    EXPECT_EQ(String("abcdef").ToWide(out, 4), 1);
    EXPECT_EQ(std::wstring(out), L"abc");
    EXPECT_EQ(out[4], L'#') << "nothing beyond max";

    std::wmemset(out, L'#', 8);
    // Byte 0x80 becomes the euro sign U+20AC, as in Windows-1252; widening the byte value
    // unchanged would give U+0080 and fail. 0xE9 has the same value in both.
    EXPECT_EQ(String("\xe9\x80z").ToWide(out, 8), 1);
    EXPECT_EQ(std::wstring(out), std::wstring(L"\u00e9\u20acz"));

    std::wmemset(out, L'#', 8);
    EXPECT_EQ(String().ToWide(out, 8), 1);
    EXPECT_EQ(out[0], 0);
    std::wmemset(out, L'#', 8);
    // With no room even for a terminator nothing is written, yet the call returns 1, so a caller
    // passing 0 must not read the buffer as text.
    EXPECT_EQ(String("abc").ToWide(out, 0), 1);
    EXPECT_EQ(out[0], L'#');
    EXPECT_EQ(String("abc").ToWide(nullptr, 8), 0);
}

TEST(StringWideTest, WideTextIsAssignedAsWindows1252) {
    String s;
    // U+4E00 has no place in Windows-1252 and turns into '?', so converting to narrow text can
    // lose characters.
    ASSERT_EQ(s.Assign(L"caf\u00e9 \u20ac \u4e00"), 1);
    EXPECT_EQ(Show(s), "caf\xe9 \x80 ?");
    ASSERT_EQ(s.Assign(L""), 1);
    EXPECT_EQ(Show(s), "");
    ASSERT_EQ(s.Assign(static_cast<const wchar_t*>(nullptr)), 1);
    EXPECT_EQ(s.Text(), kNoText);
}

}  // namespace
