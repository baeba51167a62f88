// Number texts: checks, normalised forms and conversions in both directions.
// Everything is parsed and printed here in the classic C locale's terms, never
// the process locale's.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>

#include "core/String.h"

namespace {

// The largest value of each integer kind; a negative text of a signed kind is
// measured against the same text with a '-' in front, so each kind's most
// negative value lies outside it.
const char* const kLimitTexts[] = {
    "32767",      "65535",      "2147483647",          "4294967295",
    "2147483647", "4294967295", "9223372036854775807", "18446744073709551615",
};

bool IsDigitC(char c) {
    return c >= '0' && c <= '9';
}

bool IsSpaceC(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A decimal integer as the C library's atoi family reads it: leading white
// space, one optional sign, then digits up to the first other character.
struct ScannedInteger {
    // This value alone does not show whether a number was read: "abc" and "0" both leave it 0, and
    // only digits tells them apart.
    uint64_t magnitude = 0;  // UINT64_MAX when the digits overflowed
    bool negative = false;
    bool overflow = false;
    uint32_t digits = 0;
    const char* end = nullptr;  // behind the last character used
};

ScannedInteger ScanInteger(const char* text) {
    ScannedInteger scan;
    // Null gives no digits, like a text without a number, but end stays null. IsLongText therefore
    // has to test digits before it reads through end.
    if (text == nullptr) {
        return scan;
    }
    const char* p = text;
    while (IsSpaceC(*p)) {
        ++p;
    }
    if (*p == '+' || *p == '-') {
        scan.negative = *p == '-';
        ++p;
    }
    for (; IsDigitC(*p); ++p, ++scan.digits) {
        uint64_t digit = static_cast<uint64_t>(*p - '0');
        // Tested before multiplying, because unsigned arithmetic would wrap unnoticed. After
        // 1844674407370955161 a 5 still fits and gives 18446744073709551615, while a 6 lowers the
        // bound to 1844674407370955160 and sets overflow. The magnitude then stays at the maximum,
        // yet the loop still passes the remaining digits so that end lands behind the whole
        // number.
        if (scan.magnitude > (std::numeric_limits<uint64_t>::max() - digit) / 10) {
            scan.overflow = true;
        }
        scan.magnitude = scan.overflow ? std::numeric_limits<uint64_t>::max()
                                       : scan.magnitude * 10 + digit;
    }
    scan.end = p;
    return scan;
}

// The value clamped to [min, max]: out-of-range texts saturate instead of
// wrapping.
int64_t SaturatedValue(const ScannedInteger& scan, int64_t min, int64_t max) {
    if (scan.negative) {
        // Negating min itself would overflow when min is the lowest int64_t, so -(min + 1) is
        // formed first and the last 1 is added unsigned. For the int32_t minimum this gives
        // 2147483647 + 1 = 2147483648. Magnitudes from there up return min, and smaller ones can
        // be negated without overflow.
        uint64_t limit = static_cast<uint64_t>(-(min + 1)) + 1;
        return scan.magnitude >= limit ? min : -static_cast<int64_t>(scan.magnitude);
    }
    return scan.magnitude >= static_cast<uint64_t>(max) ? max
                                                        : static_cast<int64_t>(scan.magnitude);
}

int32_t ParseInt32(const char* text) {
    return static_cast<int32_t>(SaturatedValue(ScanInteger(text),
                                               std::numeric_limits<int32_t>::min(),
                                               std::numeric_limits<int32_t>::max()));
}

int64_t ParseInt64(const char* text) {
    return SaturatedValue(ScanInteger(text), std::numeric_limits<int64_t>::min(),
                          std::numeric_limits<int64_t>::max());
}

// As strtoul in base 10: too large gives the largest value, a '-' negates
// modulo 2^32.
uint32_t ParseUInt32(const char* text) {
    ScannedInteger scan = ScanInteger(text);
    // The size is tested before the sign, so "-4294967296" gives 4294967295 just as a positive
    // overflow does, while "-1" reaches the same value by wrapping.
    if (scan.magnitude > std::numeric_limits<uint32_t>::max()) {
        return std::numeric_limits<uint32_t>::max();
    }
    uint32_t value = static_cast<uint32_t>(scan.magnitude);
    return scan.negative ? 0u - value : value;
}

// As strtod: leading white space, a sign, digits with at most one point and an
// optional exponent; the longest such prefix counts. There are no "inf", "nan"
// or hexadecimal forms. Overflow gives plus or minus infinity, underflow 0.
double ParseDouble(const char* text) {
    if (text == nullptr) {
        return 0;
    }
    const char* p = text;
    while (IsSpaceC(*p)) {
        ++p;
    }
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    std::string number;
    int64_t leadingExponent = 0;  // decimal exponent of the first non-zero digit
    bool seenNonZero = false;
    bool seenPoint = false;
    uint32_t digits = 0;
    for (;; ++p) {
        if (IsDigitC(*p)) {
            ++digits;
            if (*p != '0' && !seenNonZero) {
                seenNonZero = true;
            }
            // Tracks where the first non-zero digit stands relative to the point: "123" gives 3,
            // "0.5" gives 0 and "0.001" gives -2. The sum with the written exponent later tells
            // overflow from underflow.
            if (seenNonZero && !seenPoint) {
                ++leadingExponent;
            } else if (!seenNonZero && seenPoint) {
                --leadingExponent;
            }
            number.push_back(*p);
        } else if (*p == '.' && !seenPoint) {
            seenPoint = true;
            number.push_back('.');
        } else {
            break;
        }
    }
    if (digits == 0) {
        return 0;
    }
    // An exponent counts only when a digit follows. In "2e" and "2e+x" the number ends before the
    // 'e' and reads as 2.
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        bool negativeExponent = false;
        if (*q == '+' || *q == '-') {
            negativeExponent = *q == '-';
            ++q;
        }
        if (IsDigitC(*q)) {
            int64_t exponent = 0;
            for (; IsDigitC(*q); ++q) {
                // The cap keeps a long run of exponent digits from overflowing int64_t. One
                // million is already far beyond the decimal exponents a double can hold.
                exponent = std::min<int64_t>(exponent * 10 + (*q - '0'), 1000000);
            }
            number += negativeExponent ? "e-" : "e";
            number += std::to_string(exponent);
            leadingExponent += negativeExponent ? -exponent : exponent;
        }
    }
    double value = 0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value,
                                        std::chars_format::general);
    (void)end;
    // from_chars reports too large and too small with the same error and leaves value untouched,
    // so leadingExponent decides: "1e400" has 1 + 400 = 401 and gives infinity, "0.001e-400" has
    // -2 - 400 = -402 and gives 0.
    if (error == std::errc::result_out_of_range) {
        value = leadingExponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (error != std::errc()) {
        value = 0;
    }
    return negative ? -value : value;
}

template <typename T>
String DecimalText(T value) {
    // The longest 64-bit texts, 18446744073709551615 and -9223372036854775808, take 20 characters,
    // which leaves room for the NUL that to_chars does not write.
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer - 1, value);
    *result.ptr = 0;
    return String(static_cast<const char*>(buffer));
}

template <typename T>
int AssignDecimal(String& target, T value) {
    // Enough for the 32-bit values passed here, at most the 11 characters of "-2147483648". A
    // 64-bit text of 20 characters would not fit beside the NUL; those values go through
    // DecimalText.
    char buffer[20];
    auto result = std::to_chars(buffer, buffer + sizeof buffer - 1, value);
    *result.ptr = 0;
    return target.Assign(static_cast<const char*>(buffer));
}

// The back-conversion check: the value's own text must be the text's normalised form.
bool ConvertsBack(const String& text, const String& valueText) {
    // Parsing skips white space and stops at the first foreign character, so " 7", "+7" and "7x"
    // all parse to 7, but none of them equals "7" here and they are refused. "007" normalises to
    // "7" and passes. A saturated value fails too, as its text differs from the input.
    return CompareText(valueText.Text(), text.NormalizeNumber().Text()) == 0;
}

}  // namespace

// --- Numbers to texts ---

String::String(int16_t value) : String(FromShort(value)) {}
String::String(uint16_t value) : String(FromUShort(value)) {}
String::String(int32_t value) : String(FromLong(value)) {}
String::String(uint32_t value) : String(FromULong(value)) {}
String::String(int64_t value) : String(FromInt64(value)) {}
String::String(uint64_t value) : String(FromUInt64(value)) {}
// The count is capped while still unsigned. A huge one cast to int first could turn negative, and
// FromDouble would then clamp it to 0 places.
String::String(double value, uint32_t digits)
    : String(FromDouble(value, static_cast<int>(std::min<uint32_t>(digits, 1074)))) {}

String String::FromInt(int32_t value) {
    return DecimalText(value);
}

String String::FromLong(int32_t value) {
    return DecimalText(value);
}

String String::FromULong(uint32_t value) {
    return DecimalText(value);
}

String String::FromShort(int16_t value) {
    return DecimalText(static_cast<int32_t>(value));
}

String String::FromUShort(uint16_t value) {
    return DecimalText(static_cast<uint32_t>(value));
}

String String::FromInt64(int64_t value) {
    // Printed from the magnitude, so the most negative value keeps one '-'.
    return DecimalText(value);
}

String String::FromUInt64(uint64_t value) {
    return DecimalText(value);
}

String String::FromDouble(double value, int digits) {
    if (std::isnan(value)) {
        return String("nan");
    }
    if (std::isinf(value)) {
        return String(value < 0 ? "-inf" : "inf");
    }
    // Every double is an exact decimal with at most 1074 places; rounding that
    // exact expansion half away from zero gives one answer on every platform.
    constexpr int kExactPlaces = 1074;
    digits = std::clamp(digits, 0, kExactPlaces);
    // A double has at most 309 whole digits; with the point and 1074 places that makes 1384
    // characters, within the 1474 here.
    char exact[400 + kExactPlaces];
    auto printed = std::to_chars(exact, exact + sizeof exact, std::fabs(value),
                                 std::chars_format::fixed, kExactPlaces);
    if (printed.ec != std::errc()) {
        return String();
    }
    const char* point = std::find(static_cast<const char*>(exact), static_cast<const char*>(printed.ptr), '.');
    // Points at the first dropped digit. The kept digits are stored without the point so that a
    // carry can run from the places into the whole digits.
    const char* next = point + 1 + digits;
    std::string kept(static_cast<const char*>(exact), point);
    kept.append(point + 1, next);
    // The expansion is exact, so the first dropped digit decides alone: 0.125 at 2 places becomes
    // 0.13. At 1074 places next is the end and nothing is rounded.
    if (next < printed.ptr && *next >= '5') {
        size_t i = kept.size();
        // Trailing nines turn to zeros and pass the carry on. For 9.96 at 1 place, "99" becomes
        // "00" and then "100", which has 3 - 1 = 2 whole digits and prints as "10.0". The whole
        // digits must therefore be counted after this step.
        while (i > 0 && kept[i - 1] == '9') {
            kept[--i] = '0';
        }
        if (i == 0) {
            kept.insert(kept.begin(), '1');
        } else {
            ++kept[i - 1];
        }
    }
    size_t wholeDigits = kept.size() - static_cast<size_t>(digits);
    size_t firstDigit = kept.find_first_not_of('0');
    // One whole digit has to remain even when it is 0. For 0.5 at 1 place the first non-zero digit
    // of "05" lies behind the point, so the start moves back to the units digit.
    if (firstDigit == std::string::npos || firstDigit >= wholeDigits) {
        firstDigit = wholeDigits - 1;
    }
    std::string text = value < 0 ? "-" : "";
    text.append(kept, firstDigit, wholeDigits - firstDigit);
    text.push_back('.');
    // With 0 places a "0" still follows the point, so 7 prints as "7.0".
    text.append(digits > 0 ? kept.substr(wholeDigits) : std::string("0"));
    return String(text.c_str());
}

int String::AssignNumber(int16_t value) {
    return AssignDecimal(*this, static_cast<int32_t>(value));
}

int String::AssignNumber(uint16_t value) {
    return AssignDecimal(*this, static_cast<uint32_t>(value));
}

int String::AssignNumber(int32_t value) {
    return AssignDecimal(*this, value);
}

int String::AssignNumber(uint32_t value) {
    return AssignDecimal(*this, value);
}

int String::AssignDouble(double value, int digits) {
    String text = FromDouble(value, digits);
    if (text.Text() == nullptr) {
        Clear();
        return 0;
    }
    return Assign(text.Text());
}

int String::AssignInt64(int64_t value) {
    return Assign(FromInt64(value));
}

int String::AssignUInt64(uint64_t value) {
    return Assign(FromUInt64(value));
}

// --- Checks ---

String String::NormalizeNumber() const {
    if (fText == nullptr || std::strchr(fText, '0') == nullptr) {
        return *this;
    }
    const char* p = fText;
    bool negative = *p == '-';
    while (negative && *p == '-') {
        ++p;
    }
    // Strips only leading zeros: "-007" gives "-7", "0.5" gives ".5" and "100" is unchanged.
    // Nothing but zeros gives "0" without a sign, so "-0" and "0" share one form.
    while (*p == '0') {
        ++p;
    }
    if (*p == 0) {
        return String("0");
    }
    return negative ? String("-") + p : String(p);
}

bool String::IsNumericText(bool allowPoint) const {
    uint32_t points = CountChar('.');
    if (points > 1 || (points != 0 && !allowPoint)) {
        return false;
    }
    // Measured after normalising, so leading zeros do not use up the 20 characters that
    // 18446744073709551615 or, with its sign, -9223372036854775807 needs. An empty text is refused
    // here, before fText is read.
    uint32_t length = NormalizeNumber().Length();
    if (length == 0 || (length > 20 && points == 0)) {
        return false;
    }
    const char* p = fText;
    if (*p == '-') {
        ++p;
    }
    for (; *p != 0; ++p) {
        if (!IsDigitC(*p) && *p != '.') {
            return false;
        }
    }
    return true;
}

bool String::IsUnsignedKind(uint32_t kind) {
    return kind == kUShortKind || kind == kUIntKind || kind == kULongKind || kind == kUInt64Kind;
}

bool String::IsNumberOfKind(uint32_t kind) const {
    if (!IsNumericText(true)) {
        return false;
    }
    if (kind == kDecimalKind) {
        return true;
    }
    if (IndexOfChar('.') >= 0) {
        return false;
    }
    String limit(kind < kDecimalKind ? kLimitTexts[kind] : "");
    if (fText[0] == '-') {
        if (IsUnsignedKind(kind)) {
            return false;
        }
        limit.Prepend("-");
    }
    String normalized = NormalizeNumber();
    uint32_t length = normalized.Length();
    uint32_t limitLength = limit.Length();
    // Without leading zeros the shorter text has the smaller magnitude, and at equal length
    // character order is numeric order. Against 32767, "999" passes by its length and "40000"
    // fails in the comparison. A '-' in front of both texts changes neither step.
    if (length != limitLength) {
        return length < limitLength;
    }
    return CompareText(normalized.Text(), limit.Text()) != 1;
}

uint32_t String::NumberSize() const {
    if (!IsNumericText(true)) {
        return 0;
    }
    if (IndexOfChar('.') >= 0) {
        return 8;
    }
    // Asked from the narrowest signed kind upwards, so the first match is the smallest size.
    // Unsigned ranges count only at 8 bytes: 40000 answers 4, and 3000000000 answers 8.
    if (IsNumberOfKind(kShortKind)) {
        return 2;
    }
    if (IsNumberOfKind(kLongKind)) {
        return 4;
    }
    if (IsNumberOfKind(kInt64Kind) || IsNumberOfKind(kUInt64Kind)) {
        return 8;
    }
    return 0;
}

bool String::IsLongText() const {
    ScannedInteger scan = ScanInteger(fText);
    // No range is checked: a digit run that overflows still counts, as do leading white space and
    // a '+'. Anything behind the digits refuses the text.
    return scan.digits != 0 && *scan.end == 0;
}

bool String::IsNonZeroNumberText() const {
    if (fText == nullptr) {
        return false;
    }
    double value = ParseDouble(fText);
    // A numeric prefix is enough, so "12abc" counts. "1e400" becomes infinite and "1e-400" becomes
    // 0, and both are refused.
    return value != 0 && !std::isinf(value);
}

// --- Texts to numbers ---

int16_t String::ToShort() const {
    if (!IsNumberOfKind(kIntKind)) {
        return 0;
    }
    int32_t value = ParseInt32(fText);
    // "40000" gives 0 here, not a saturated 32767. The lower bound is -32767, in line with the
    // limit texts, so "-32768" is refused as well.
    if (value < -32767 || value > 32767 || !ConvertsBack(*this, FromInt(value))) {
        return 0;
    }
    return static_cast<int16_t>(value);
}

uint16_t String::ToUShort() const {
    // No kind check: the range and the back-conversion refuse everything else.
    int32_t value = ParseInt32(fText);
    if (value < 0 || value > 65535 || !ConvertsBack(*this, FromLong(value))) {
        return 0;
    }
    return static_cast<uint16_t>(value);
}

int32_t String::ToInt() const {
    // A refused text and a true zero both answer 0, here and in the other conversions. A caller
    // who must tell them apart has to check the text separately.
    if (!IsNumberOfKind(kIntKind)) {
        return 0;
    }
    int32_t value = ParseInt32(fText);
    return ConvertsBack(*this, FromInt(value)) ? value : 0;
}

int32_t String::ToLong() const {
    if (!IsNumberOfKind(kLongKind)) {
        return 0;
    }
    int32_t value = ParseInt32(fText);
    return ConvertsBack(*this, FromLong(value)) ? value : 0;
}

uint32_t String::ToULong() const {
    if (!IsNumberOfKind(kULongKind)) {
        return 0;
    }
    uint32_t value = ParseUInt32(fText);
    return ConvertsBack(*this, FromULong(value)) ? value : 0;
}

void String::ToInt64(int64_t& out) const {
    // Set first, so that a refused text leaves 0 and not the caller's old value.
    out = 0;
    if (!IsNumberOfKind(kInt64Kind)) {
        return;
    }
    int64_t value = ParseInt64(fText);
    if (ConvertsBack(*this, FromInt64(value))) {
        out = value;
    }
}

void String::ToUInt64(uint64_t& out) const {
    out = 0;
    if (!IsNumberOfKind(kUInt64Kind)) {
        return;
    }
    // Read as unsigned digits: every text of the kind fits.
    uint64_t value = ScanInteger(fText).magnitude;
    if (ConvertsBack(*this, FromUInt64(value))) {
        out = value;
    }
}

double String::ToDouble() const {
    // Stricter than ParseDouble: the check admits digits, one point and a leading '-', so "1e5"
    // and "+5" give 0.
    if (IsEmpty() || !IsNumberOfKind(kDecimalKind)) {
        return 0;
    }
    return ParseDouble(fText);
}
