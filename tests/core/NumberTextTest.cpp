/*
 * Pins how String reads numbers out of texts and writes them back, mostly through tables: a struct
 * holds a row's input and expected answers, a TEST_P body runs one row, and the lambda at the end
 * of the table turns the row's name into the test's name. The groups run from normalising a text,
 * through the checks on its form and range, to the conversions and their inverses. They lean on
 * each other: "-32768" is refused by the range check for a short, and so ToShort gives 0 for it.
 * The tests share no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "core/String.h"

namespace KESTRO_UNITY_ID {

// std::string must not be built from a null pointer, so a null Text() becomes a marker. The marker
// also keeps a null text apart from an empty one when a comparison fails.
std::string Show(const String& s) {
    return s.Text() == nullptr ? std::string("<null>") : std::string(s.Text());
}

// --- Normalised form ---

struct NormalizeCase {
    // Becomes part of the test's name, so GoogleTest needs it to be unique within the table and
    // made of letters, digits and underscores.
    const char* name;
    const char* text;
    const char* normalized;
};

class NormalizeNumberTest : public testing::TestWithParam<NormalizeCase> {};

// Show turns the result into a std::string, so the comparison is by content and not by pointer.
TEST_P(NormalizeNumberTest, DropsLeadingZerosAndSigns) {
    EXPECT_EQ(Show(String(GetParam().text).NormalizeNumber()), GetParam().normalized);
}

// Zeros in front of the first other digit go, with one kept if nothing else is left: "000" gives
// "0". A zero right before the point goes too, so "0.5" becomes ".5", and zero loses its minus. In
// "--50" the zero is not a leading one, yet its presence is enough to take away one of the two
// signs. The zeros of "1000" stand behind a digit that counts and stay.
INSTANTIATE_TEST_SUITE_P(
    Texts, NormalizeNumberTest,
    testing::Values(NormalizeCase{"LeadingZeros", "007", "7"},
                    NormalizeCase{"NegativeLeadingZeros", "-007", "-7"},
                    NormalizeCase{"NegativeZero", "-0", "0"},
                    NormalizeCase{"Zeros", "000", "0"},
                    NormalizeCase{"PointAfterZero", "0.5", ".5"},
                    NormalizeCase{"DoubleMinusWithZero", "--50", "-50"},
                    // Without a '0' nothing is touched, not even the signs.
                    NormalizeCase{"DoubleMinusWithoutZero", "--5", "--5"},
                    NormalizeCase{"InnerZerosStay", "1000", "1000"},
                    NormalizeCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Checks ---

struct CheckCase {
    const char* name;
    // May be null: the last but a few rows build a String from nullptr, which has to be refused
    // like an empty text.
    const char* text;
    bool numeric;         // IsNumericText(true)
    bool numericNoPoint;  // IsNumericText(false)
};

class IsNumericTextTest : public testing::TestWithParam<CheckCase> {};

// Both modes are asked of the same String. Allowing the point only widens what is accepted, so no
// row expects false with it and true without it.
TEST_P(IsNumericTextTest, AcceptsPlainDecimals) {
    String s(GetParam().text);
    EXPECT_EQ(s.IsNumericText(true), GetParam().numeric);
    EXPECT_EQ(s.IsNumericText(false), GetParam().numericNoPoint);
}

// The length limit lies between 20 and 21 digits, and 20 is what the largest unsigned 64-bit value
// needs. It does not hold for texts with a point: the 21 digits that fail alone pass once ".5"
// follows them. A true answer promises neither a digit nor a value in range, since "-" and "."
// pass as well.
INSTANTIATE_TEST_SUITE_P(
    Texts, IsNumericTextTest,
    testing::Values(CheckCase{"Digits", "12345", true, true},
                    CheckCase{"Negative", "-12", true, true},
                    CheckCase{"Point", "1.5", true, false},
                    CheckCase{"TwoPoints", "1.2.3", false, false},
                    CheckCase{"LetterBehindZeros", "0012a", false, false},
                    CheckCase{"OnlyMinus", "-", true, true},
                    CheckCase{"OnlyPoint", ".", true, false},
                    CheckCase{"Plus", "+5", false, false},
                    CheckCase{"InnerMinus", "5-5", false, false},
                    CheckCase{"Blank", " 5", false, false},
                    CheckCase{"Empty", "", false, false},
                    CheckCase{"Null", nullptr, false, false},
                    CheckCase{"TwentyDigits", "18446744073709551615", true, true},
                    CheckCase{"TwentyOneDigits", "123456789012345678901", false, false},
                    CheckCase{"LongWithPoint", "123456789012345678901.5", true, false},
                    // The length limit applies to the normalised text.
                    CheckCase{"ManyLeadingZeros", "0000000000000000000000001", true, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct KindCase {
    const char* name;
    const char* text;
    // A plain integer rather than an enum, so a row can also pass a number that is no known kind,
    // such as 9, which has to give false even for "5".
    uint32_t kind;
    bool fits;
};

class IsNumberOfKindTest : public testing::TestWithParam<KindCase> {};

// The answer covers form and range together: false can mean a malformed text, a value outside the
// limits or an unknown kind.
TEST_P(IsNumberOfKindTest, ChecksTheRange) {
    EXPECT_EQ(String(GetParam().text).IsNumberOfKind(GetParam().kind), GetParam().fits);
}

// Most rows sit at a limit or one step past it. The short rows also guard against comparing digits
// as plain text: "999" would sort behind "32767" because '9' is greater than '3', so the number of
// digits must count first. Leading zeros must not count as digits in that step, or "032767" would
// look too long. A decimal kind asks only for the form, which is why a lone "." fits it.
INSTANTIATE_TEST_SUITE_P(
    Limits, IsNumberOfKindTest,
    testing::Values(
        KindCase{"ShortMax", "32767", String::kShortKind, true},
        KindCase{"ShortOver", "32768", String::kShortKind, false},
        // The most negative value of each signed kind lies outside it.
        KindCase{"ShortMostNegative", "-32768", String::kShortKind, false},
        KindCase{"ShortNegative", "-32767", String::kShortKind, true},
        KindCase{"ShortZeroPadded", "032767", String::kShortKind, true},
        KindCase{"ShortZeroPaddedOver", "099999", String::kShortKind, false},
        KindCase{"ShortShorter", "999", String::kShortKind, true},
        KindCase{"UShortMax", "65535", String::kUShortKind, true},
        KindCase{"UShortNegative", "-1", String::kUShortKind, false},
        KindCase{"IntMax", "2147483647", String::kIntKind, true},
        KindCase{"IntMostNegative", "-2147483648", String::kIntKind, false},
        KindCase{"UIntMax", "4294967295", String::kUIntKind, true},
        KindCase{"UIntOver", "4294967296", String::kUIntKind, false},
        KindCase{"LongMax", "2147483647", String::kLongKind, true},
        KindCase{"LongWithPoint", "1.5", String::kLongKind, false},
        KindCase{"ULongMax", "4294967295", String::kULongKind, true},
        KindCase{"Int64Max", "9223372036854775807", String::kInt64Kind, true},
        KindCase{"Int64MostNegative", "-9223372036854775808", String::kInt64Kind, false},
        KindCase{"UInt64Max", "18446744073709551615", String::kUInt64Kind, true},
        KindCase{"UInt64Over", "18446744073709551616", String::kUInt64Kind, false},
        KindCase{"DecimalWithPoint", "1.5", String::kDecimalKind, true},
        KindCase{"DecimalPointOnly", ".", String::kDecimalKind, true},
        KindCase{"DecimalTwoPoints", "1.2.3", String::kDecimalKind, false},
        KindCase{"UnknownKind", "5", 9, false},
        KindCase{"NotNumeric", "12a", String::kLongKind, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The loop goes past the last known kind on purpose: 9 is odd as well but must give false, so
// testing the lowest bit alone would not be enough.
TEST(NumberTextCheckTest, UnsignedKindsAreTheOddOnes) {
    for (uint32_t kind = 0; kind <= 9; ++kind) {
        EXPECT_EQ(String::IsUnsignedKind(kind), kind == 1 || kind == 3 || kind == 5 || kind == 7)
            << kind;
    }
}

// The answer is a size in bytes, 2, 4 or 8, and 0 stands for a text that no number type holds.
TEST(NumberTextCheckTest, NumberSizeIsTheSmallestHolder) {
    EXPECT_EQ(String("300").NumberSize(), 2u);
    EXPECT_EQ(String("-32767").NumberSize(), 2u);
    // 40000 would fit 16 unsigned bits, yet the answer is 4: the 2-byte step goes by the signed
    // range, which ends at 32767.
    EXPECT_EQ(String("40000").NumberSize(), 4u);
    EXPECT_EQ(String("5000000000").NumberSize(), 8u);
    // Above the signed 64-bit maximum, so the 8-byte step has to take the unsigned range into
    // account too.
    EXPECT_EQ(String("18446744073709551615").NumberSize(), 8u);
    // Twenty digits pass the check on form, but the value is above 18446744073709551615, so no
    // size is left.
    EXPECT_EQ(String("99999999999999999999").NumberSize(), 0u);
    // A text with a point counts as a double, whatever its value.
    EXPECT_EQ(String("2.5").NumberSize(), 8u);
    EXPECT_EQ(String("abc").NumberSize(), 0u);
    EXPECT_EQ(String().NumberSize(), 0u);
}

// Shared by the two suites below, which each ask one yes-or-no question of a text.
struct TextTestCase {
    const char* name;
    const char* text;
    bool expected;
};

class IsLongTextTest : public testing::TestWithParam<TextTestCase> {};

// Only the shape is judged, not the size, so a number far too large still gives true. The rules
// differ from IsNumericText: a leading blank and a plus are welcome here, and a lone minus is not.
// A true answer therefore does not mean that ToLong can read the text: for " 12" it gives 0.
TEST_P(IsLongTextTest, WholeTextIsOneLong) {
    EXPECT_EQ(String(GetParam().text).IsLongText(), GetParam().expected);
}

// Blanks are accepted in front but not behind, because nothing may follow the last digit.
INSTANTIATE_TEST_SUITE_P(
    Texts, IsLongTextTest,
    testing::Values(TextTestCase{"Digits", "12", true},
                    TextTestCase{"LeadingBlank", " 12", true},
                    TextTestCase{"TrailingBlank", "12 ", false},
                    TextTestCase{"Signs", "+5", true}, TextTestCase{"Negative", "-5", true},
                    TextTestCase{"SignOnly", "-", false}, TextTestCase{"Empty", "", false},
                    TextTestCase{"Null", nullptr, false},
                    TextTestCase{"Overflowing", "99999999999999999999999", true},
                    TextTestCase{"Point", "1.5", false}),
    [](const auto& info) { return std::string(info.param.name); });

class IsNonZeroNumberTextTest : public testing::TestWithParam<TextTestCase> {};

// Judges the number at the start of the text and ignores what follows it, so "3abc" counts as 3.
TEST_P(IsNonZeroNumberTextTest, FiniteAndNotZero) {
    EXPECT_EQ(String(GetParam().text).IsNonZeroNumberText(), GetParam().expected);
}

// "1e999" is too large for a double and would read as infinity, "1e-999" is too small and reads as
// 0; both give false. Since C99, strtod also accepts "inf", "nan" and hexadecimal texts, so code
// built on it has to screen these out: "0x10" read as hexadecimal would be 16 and give true.
INSTANTIATE_TEST_SUITE_P(
    Texts, IsNonZeroNumberTextTest,
    testing::Values(TextTestCase{"Zero", "0", false}, TextTestCase{"ZeroPoint", "0.000", false},
                    TextTestCase{"One", "1", true}, TextTestCase{"Fraction", ".5", true},
                    TextTestCase{"TrailingPoint", "2.", true},
                    TextTestCase{"NegativeWithBlank", " -0.25", true},
                    TextTestCase{"Exponent", "1e3", true},
                    TextTestCase{"NumberThenText", "3abc", true},
                    TextTestCase{"Text", "abc", false},
                    TextTestCase{"Overflow", "1e999", false},
                    TextTestCase{"NegativeOverflow", "-1e999", false},
                    TextTestCase{"Underflow", "1e-999", false},
                    // The C runtime of the game's time knew no such words.
                    TextTestCase{"Infinity", "inf", false}, TextTestCase{"NaN", "nan", false},
                    TextTestCase{"Hex", "0x10", false}, TextTestCase{"Null", nullptr, false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Texts to numbers ---

struct ToNumberCase {
    const char* name;
    const char* text;
    // The expected values are all 64 bits wide so that one type holds both negative numbers and
    // 4294967295. The rows fill these fields by position, so their order must match the table.
    int64_t shortValue;
    int64_t ushortValue;
    int64_t intValue;
    int64_t longValue;
    int64_t ulongValue;
};

class ToNumberTest : public testing::TestWithParam<ToNumberCase> {};

// A result of 0 is either the value 0 or a refusal. A caller who has to tell them apart needs one
// of the checks as well.
TEST_P(ToNumberTest, ConvertsOrGivesZero) {
    const ToNumberCase& c = GetParam();
    String s(c.text);
    EXPECT_EQ(s.ToShort(), c.shortValue);
    EXPECT_EQ(s.ToUShort(), c.ushortValue);
    EXPECT_EQ(s.ToInt(), c.intValue);
    EXPECT_EQ(s.ToLong(), c.longValue);
    EXPECT_EQ(s.ToULong(), c.ulongValue);
}

// Each row shows where a type stops. 40000 is too large for a short and must give 0, not the
// -25536 that cutting it to 16 bits would leave; likewise "-5" gives 0 for the unsigned types
// instead of wrapping to a large value. "4294967301" is 2^32 + 5, so a 32-bit wrap would show up
// as 5. Unlike the looser text checks, the conversions take neither a leading blank nor trailing
// text.
INSTANTIATE_TEST_SUITE_P(
    Texts, ToNumberTest,
    testing::Values(
        ToNumberCase{"Small", "123", 123, 123, 123, 123, 123},
        ToNumberCase{"ZeroPadded", "007", 7, 7, 7, 7, 7},
        ToNumberCase{"Negative", "-5", -5, 0, -5, -5, 0},
        ToNumberCase{"NegativeZeroPadded", "-0012", -12, 0, -12, -12, 0},
        ToNumberCase{"ShortMostNegative", "-32768", 0, 0, -32768, -32768, 0},
        ToNumberCase{"Mid", "40000", 0, 40000, 40000, 40000, 40000},
        ToNumberCase{"UShortMax", "65535", 0, 65535, 65535, 65535, 65535},
        ToNumberCase{"UShortOver", "65536", 0, 0, 65536, 65536, 65536},
        ToNumberCase{"IntMax", "2147483647", 0, 0, 2147483647, 2147483647, 2147483647},
        ToNumberCase{"ULongOnly", "4294967295", 0, 0, 0, 0, 4294967295},
        // Saturating reads never let a too-large text wrap into range.
        ToNumberCase{"Huge", "4294967301", 0, 0, 0, 0, 0},
        ToNumberCase{"TrailingText", "7abc", 0, 0, 0, 0, 0},
        ToNumberCase{"LeadingBlank", " 12", 0, 0, 0, 0, 0},
        ToNumberCase{"Point", "1.5", 0, 0, 0, 0, 0},
        ToNumberCase{"MinusOnly", "-", 0, 0, 0, 0, 0},
        ToNumberCase{"Empty", "", 0, 0, 0, 0, 0},
        ToNumberCase{"Null", nullptr, 0, 0, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NumberTextConversionTest, SixtyFourBitValuesCoverTheirWholeRange) {
    // These conversions answer through the argument. Starting from 99 shows whether it was written
    // at all, since an untouched variable would not be 0.
    int64_t signedValue = 99;
    String("9223372036854775807").ToInt64(signedValue);
    EXPECT_EQ(signedValue, std::numeric_limits<int64_t>::max());
    // The lowest value accepted is the negated maximum, one above the true minimum of the type.
    String("-9223372036854775807").ToInt64(signedValue);
    EXPECT_EQ(signedValue, -std::numeric_limits<int64_t>::max());
    String("-0042").ToInt64(signedValue);
    EXPECT_EQ(signedValue, -42);
    signedValue = 99;
    String("-9223372036854775808").ToInt64(signedValue);
    EXPECT_EQ(signedValue, 0) << "set to 0 on failure";

    uint64_t unsignedValue = 99;
    String("18446744073709551615").ToUInt64(unsignedValue);
    EXPECT_EQ(unsignedValue, std::numeric_limits<uint64_t>::max());
    // 2^63 is one more than a signed 64-bit value can hold, so a reading that passes through
    // int64_t would not get this right.
    String("9223372036854775808").ToUInt64(unsignedValue);
    EXPECT_EQ(unsignedValue, 9223372036854775808u);
    String("-1").ToUInt64(unsignedValue);
    EXPECT_EQ(unsignedValue, 0u);
    unsignedValue = 99;
    // One above the maximum. A read that merely stopped at the top would leave the maximum here,
    // but the failure has to give 0.
    String("18446744073709551616").ToUInt64(unsignedValue);
    EXPECT_EQ(unsignedValue, 0u);
}

// The text must first be a plain decimal in the sense of IsNumericText(true), so the exponent form
// that IsNonZeroNumberText accepts gives 0 here.
TEST(NumberTextConversionTest, ToDoubleReadsDecimalTextsOnly) {
    EXPECT_DOUBLE_EQ(String("1.5").ToDouble(), 1.5);
    EXPECT_DOUBLE_EQ(String("-0.25").ToDouble(), -0.25);
    EXPECT_DOUBLE_EQ(String("12").ToDouble(), 12.0);
    EXPECT_DOUBLE_EQ(String(".5").ToDouble(), 0.5);
    EXPECT_EQ(String("1e3").ToDouble(), 0.0) << "not a plain decimal";
    EXPECT_EQ(String("1.2.3").ToDouble(), 0.0);
    EXPECT_EQ(String("").ToDouble(), 0.0);
    EXPECT_EQ(String().ToDouble(), 0.0);
}

// --- Numbers to texts ---

TEST(NumberTextFromTest, IntegersGiveDecimalTexts) {
    // The minimum is written as a difference because 2147483648 alone does not fit an int, which
    // would give the negated literal a wider type.
    EXPECT_EQ(Show(String::FromInt(-2147483647 - 1)), "-2147483648");
    EXPECT_EQ(Show(String::FromLong(0)), "0");
    EXPECT_EQ(Show(String::FromULong(4294967295u)), "4294967295");
    // Writing covers the full range, while reading does not: ToShort gives 0 for this very text.
    EXPECT_EQ(Show(String::FromShort(-32768)), "-32768");
    EXPECT_EQ(Show(String::FromUShort(65535)), "65535");
    EXPECT_EQ(Show(String::FromInt64(std::numeric_limits<int64_t>::min())),
              "-9223372036854775808");
    EXPECT_EQ(Show(String::FromUInt64(std::numeric_limits<uint64_t>::max())),
              "18446744073709551615");

    // The constructors are overloaded on the number's type, so the casts decide which one runs. A
    // bare -7 would be an int, like the -12 below.
    EXPECT_EQ(Show(String(static_cast<int16_t>(-7))), "-7");
    EXPECT_EQ(Show(String(static_cast<uint16_t>(65535))), "65535");
    EXPECT_EQ(Show(String(-12)), "-12");
    // Above the int maximum: treated as signed, it would come out as -1294967296.
    EXPECT_EQ(Show(String(3000000000u)), "3000000000");
    EXPECT_EQ(Show(String(static_cast<int64_t>(-5000000000))), "-5000000000");
    EXPECT_EQ(Show(String(static_cast<uint64_t>(5000000000u))), "5000000000");
    EXPECT_EQ(Show(String(2.5, 1)), "2.5");
}

struct DoubleCase {
    const char* name;
    double value;
    // Digits wanted after the point. With 0 or less the value is rounded to a whole number and
    // still gets ".0" behind it.
    int digits;
    const char* text;
};

class FromDoubleTest : public testing::TestWithParam<DoubleCase> {};

// The text always has a point with at least one digit behind it, padded with zeros up to the
// number of digits asked for.
TEST_P(FromDoubleTest, FixedPointText) {
    EXPECT_EQ(Show(String::FromDouble(GetParam().value, GetParam().digits)), GetParam().text);
}

// Rounding can reach the whole part: 9.999 to two digits becomes 10.00, and 12.7 with -3 digits
// becomes 13 and then "13.0". Rounding halves to even would turn 0.125 into 0.12, so the rows with
// an exact half tell the two rules apart. 1e20 is beyond any 64-bit integer, so the whole part
// cannot simply be cast to one.
INSTANTIATE_TEST_SUITE_P(
    Values, FromDoubleTest,
    testing::Values(DoubleCase{"Pi", 3.14159, 2, "3.14"},
                    DoubleCase{"LeadingZerosAfterPoint", 0.05, 3, "0.050"},
                    DoubleCase{"NoDigits", 100.0, 0, "100.0"},
                    DoubleCase{"Negative", -2.5, 1, "-2.5"},
                    DoubleCase{"Zero", 0.0, 2, "0.00"},
                    DoubleCase{"ZeroNoDigits", 0.0, 0, "0.0"},
                    // Exactly half (0.125 is exact in binary) rounds away from zero.
                    DoubleCase{"HalfUp", 0.125, 2, "0.13"},
                    DoubleCase{"NegativeHalf", -0.125, 2, "-0.13"},
                    // 0.145 is stored just below the half.
                    DoubleCase{"BelowHalf", 0.145, 2, "0.14"},
                    DoubleCase{"CarryIntoWhole", 9.999, 2, "10.00"},
                    DoubleCase{"RoundsToZero", 0.001, 2, "0.00"},
                    DoubleCase{"Large", 1e20, 1, "100000000000000000000.0"},
                    DoubleCase{"NegativeDigitsAsNone", 12.7, -3, "13.0"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each form must replace the text left by the one before it and answer 1 for success, so one
// SafeString is used throughout.
TEST(NumberTextFromTest, AssignFormsKeepTheSafeStringGuarantee) {
    SafeString s("old");
    EXPECT_EQ(s.AssignNumber(static_cast<int16_t>(-3)), 1);
    EXPECT_EQ(Show(s), "-3");
    EXPECT_EQ(s.AssignNumber(static_cast<uint16_t>(3)), 1);
    EXPECT_EQ(Show(s), "3");
    EXPECT_EQ(s.AssignNumber(-2147483647 - 1), 1);
    EXPECT_EQ(Show(s), "-2147483648");
    EXPECT_EQ(s.AssignNumber(4294967295u), 1);
    EXPECT_EQ(Show(s), "4294967295");
    // 1.25 is exact in binary, so this is a true half and goes up to 1.3, as in FromDouble.
    EXPECT_EQ(s.AssignDouble(1.25, 1), 1);
    EXPECT_EQ(Show(s), "1.3");
    EXPECT_EQ(s.AssignInt64(-9000000000), 1);
    EXPECT_EQ(Show(s), "-9000000000");
    // Above the signed 64-bit maximum, which a signed path would print as a negative number.
    EXPECT_EQ(s.AssignUInt64(18000000000000000000u), 1);
    EXPECT_EQ(Show(s), "18000000000000000000");
}

// Conversions both ways agree for every value of a kind's edges.
TEST(NumberTextFromTest, TextsOfValuesConvertBack) {
    // Starts at -32767, because the text of -32768 is refused by ToShort and would come back as 0.
    for (int32_t value : {-32767, -1, 0, 1, 32767}) {
        EXPECT_EQ(String::FromInt(value).ToShort(), value);
    }
    for (int32_t value : {-2147483647, -1, 0, 2147483647}) {
        EXPECT_EQ(String::FromLong(value).ToLong(), value);
        EXPECT_EQ(String::FromInt(value).ToInt(), value);
    }
    for (uint32_t value : {0u, 65535u, 4294967295u}) {
        EXPECT_EQ(String::FromULong(value).ToULong(), value);
    }
    // Six digits are enough to write each of these values in full, for example "0.001000" for
    // 1e-3. A value with more decimals would be rounded and not come back the same.
    for (double value : {0.5, -1234.75, 1e-3}) {
        EXPECT_DOUBLE_EQ(String::FromDouble(value, 6).ToDouble(), value);
    }
}

}  // namespace
