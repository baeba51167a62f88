/*
 * Converts one value between tagged types: integers, floats, booleans, raw pointers, three forms
 * of text, and blobs. ConvertValue is the way in: it checks both tags, asks Converts whether the
 * pair is allowed, then picks a helper by destination type. The helper reads the source according
 * to its own tag and writes the result in the destination's form. Nothing is kept between calls.
 * The helpers rely on the checks made before them, so a new type or pair has to be added to
 * IsKnown, Converts and the matching helper together.
 */
#include "objectdb/base/ValueConversion.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>

#include "objectdb/base/FailureFrame.h"

namespace {

bool IsInteger(uint32_t type) {
    return type == kValueShor || type == kValueUshr || type == kValueLong || type == kValueULong;
}

// Only "sing" is held as a float; the other two are both read and written as a double.
bool IsFloat(uint32_t type) { return type == kValueSing || type == kValueDoub || type == kValueExte; }

bool IsKnown(uint32_t type) {
    return IsInteger(type) || IsFloat(type) || type == kValueTEXT || type == kValueText || type == kValueStrp ||
           type == kValuePtr || type == kValueBlob || type == kValueBool;
}

// Copying the bytes lets the address have any alignment and the storage any declared type; a cast
// and dereference would allow neither.
template <typename T>
T Load(const void* address) {
    T value;
    std::memcpy(&value, address, sizeof(T));
    return value;
}

template <typename T>
void Store(void* address, T value) {
    std::memcpy(address, &value, sizeof(T));
}

// Integer sources widened: signed ones sign-extended, unsigned ones zero-extended.
int64_t IntegerOf(const void* source, uint32_t type) {
    // The default stands for the unsigned 32-bit type, so callers must have checked IsInteger
    // first. The bytes FF FF give -1 as the signed 16-bit type and 65535 as the unsigned one.
    switch (type) {
        case kValueShor: return Load<int16_t>(source);
        case kValueUshr: return Load<uint16_t>(source);
        case kValueLong: return Load<int32_t>(source);
        default: return Load<uint32_t>(source);
    }
}

double FloatOf(const void* source, uint32_t type) {
    return type == kValueSing ? static_cast<double>(Load<float>(source)) : Load<double>(source);
}

// Keeps the low bits that fit the destination's width.
void StoreInteger(void* destination, uint32_t type, int64_t value) {
    // Signed and unsigned destinations of one width share a case because the kept bits are the
    // same: 70000 stored in 16 bits becomes 4464, and -1 stored in an unsigned 32-bit value
    // becomes 4294967295.
    const auto bits = static_cast<uint64_t>(value);
    switch (type) {
        case kValueShor:
        case kValueUshr: Store(destination, static_cast<uint16_t>(bits)); break;
        default: Store(destination, static_cast<uint32_t>(bits)); break;
    }
}

// Truncation toward zero; out of range values saturate before their low bits
// are kept, NaN gives 0.
int64_t Truncated(double value) {
    if (std::isnan(value)) return 0;
    // This literal rounds to 2^63 as a double, the first value that no longer fits, so the
    // comparison has to include equality. Casting such a value would be undefined. After the cut
    // to 32 bits, 1e20 ends up as all one bits and -1e20 as 0.
    if (value >= 9223372036854775807.0) return INT64_MAX;
    if (value <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(value);
}

void StoreFloat(void* destination, uint32_t type, double value) {
    if (type != kValueSing) {
        Store(destination, value);
        return;
    }
    float narrow;
    // A finite double beyond the float range must not reach the cast, whose result would be
    // undefined; it becomes an infinity of the same sign. NaN and infinities pass through the cast
    // unchanged in kind.
    if (std::isfinite(value) && std::fabs(value) > FLT_MAX) {
        narrow = value > 0 ? HUGE_VALF : -HUGE_VALF;
    } else {
        narrow = static_cast<float>(value);
    }
    Store(destination, narrow);
}

// The text a text-like source holds, without its terminator; empty for a null
// "strp" or a blob without bytes. A blob's bytes end at their first NUL or at
// their length.
std::string_view TextOf(const void* source, uint32_t type) {
    // The view points into the source's own storage, so it has to be used before that storage
    // changes. For "strp" and blobs the source address holds a pointer, which is loaded first; for
    // the other two it is the text itself.
    switch (type) {
        case kValueTEXT: {
            const auto* text = static_cast<const char*>(source);
            // The bounded scan accepts a "TEXT" that fills its limit without a terminator.
            return std::string_view(text, strnlen(text, kTextValueLimit));
        }
        case kValueText: return std::string_view(static_cast<const char*>(source));
        case kValueStrp: {
            const char* text = Load<const char*>(source);
            return text != nullptr ? std::string_view(text) : std::string_view();
        }
        default: {
            BlobValue* blob = Load<BlobValue*>(source);
            if (blob == nullptr) return {};
            const auto* bytes = static_cast<const char*>(blob->BlobBytes());
            if (bytes == nullptr) return {};
            const uint32_t length = blob->BlobLength();
            const void* end = std::memchr(bytes, 0, length);
            return std::string_view(bytes, end != nullptr ? static_cast<const char*>(end) - bytes : length);
        }
    }
}

void StoreText(void* destination, uint32_t type, std::string_view text) {
    // Only "TEXT" is cut. For any other destination the caller must provide room for the whole
    // text and its terminator.
    if (type == kValueTEXT && text.size() > kTextValueLimit) text = text.substr(0, kTextValueLimit);
    auto* out = static_cast<char*>(destination);
    // The source may be the destination itself.
    if (!text.empty()) std::memmove(out, text.data(), text.size());
    // The terminator comes after the move, since with overlapping buffers it could otherwise
    // overwrite source characters not yet copied. A "TEXT" cut to the limit gets its terminator at
    // index kTextValueLimit.
    out[text.size()] = '\0';
}

bool IsSpace(char ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); }

// "%hd", "%hu", "%ld", "%lu": optional white space and sign, then decimal
// digits, taken modulo 2^64 before the width is cut. False when no digit.
bool ScanInteger(std::string_view text, int64_t& value) {
    size_t at = 0;
    while (at < text.size() && IsSpace(text[at])) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    uint64_t magnitude = 0;
    size_t digits = 0;
    // Scanning stops at the first non-digit and ignores the rest, so "12abc" gives 12. Unsigned
    // arithmetic makes overflow wrap instead of being undefined.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        magnitude = magnitude * 10 + static_cast<uint64_t>(text[at++] - '0');
        ++digits;
    }
    if (digits == 0) return false;
    // Negating while still unsigned keeps every magnitude defined: for "-1", 0 - 1 wraps to 2^64 -
    // 1, which becomes -1 as a signed value.
    value = static_cast<int64_t>(negative ? 0 - magnitude : magnitude);
    return true;
}

// "%f", "%lf", "%Lf" without the locale: optional white space and sign, then a
// decimal or "inf"/"nan" form. False when no number.
template <typename T>
bool ScanFloat(std::string_view text, T& value) {
    size_t at = 0;
    while (at < text.size() && IsSpace(text[at])) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    // The sign is already consumed, but from_chars accepts a minus of its own; without this test
    // "--5" would be read as 5.
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) return false;
    T parsed{};
    const char* first = text.data() + at;
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), parsed);
    if (end == first) return false;
    // On a range error from_chars leaves parsed untouched, so the result is chosen from the
    // matched characters: "1e999" gives infinity, while the minus after the exponent letter in
    // "1e-999" gives 0.
    if (error == std::errc::result_out_of_range) {
        parsed = std::numeric_limits<T>::infinity();
        // An underflow reads as zero.
        for (const char* digit = first; digit != end; ++digit) {
            if (*digit == 'e' || *digit == 'E') {
                if (digit + 1 != end && digit[1] == '-') parsed = 0;
                break;
            }
        }
    }
    value = negative ? -parsed : parsed;
    return true;
}

// Number texts as the C formatting functions give them in the "C" locale.
int FormatNumber(const void* source, uint32_t type, char* buffer, size_t size) {
    switch (type) {
        case kValueShor:
        case kValueLong: return std::snprintf(buffer, size, "%lld", static_cast<long long>(IntegerOf(source, type)));
        case kValueUshr:
        case kValueULong:
            return std::snprintf(buffer, size, "%llu", static_cast<unsigned long long>(IntegerOf(source, type)));
        default: {
            // to_chars writes no terminator, so one byte of the buffer is held back for it. Six
            // digits follow the point: 1.5 becomes "1.500000e+00". An error returns length 0,
            // which the caller stores as an empty text.
            const auto [end, error] =
                std::to_chars(buffer, buffer + size - 1, FloatOf(source, type), std::chars_format::scientific, 6);
            if (error != std::errc()) return 0;
            *end = '\0';
            return static_cast<int>(end - buffer);
        }
    }
}

bool BoolOf(const void* source, uint32_t type) {
    if (type == kValueBool) return Load<uint8_t>(source) != 0;
    if (IsInteger(type)) return IntegerOf(source, type) != 0;
    if (type == kValuePtr) return Load<const void*>(source) != nullptr;
    // Floats are compared without truncation, so 0.4 counts as true, and so does NaN.
    return FloatOf(source, type) != 0.0;
}

bool IsTextTrue(std::string_view text) {
    // The match is exact, with no trimming or case folding: "True", " 1" and "2" are all false.
    return text == "TRUE" || text == "true" || text == "T" || text == "t" || text == "1";
}

bool Converts(uint32_t sourceType, uint32_t destinationType) {
    // This table must agree with the pairs the helpers below handle. Numbers can be read from
    // "text" but not from "TEXT" or "strp", and a blob takes no "TEXT".
    switch (destinationType) {
        case kValueTEXT:
        case kValueText: return sourceType != kValuePtr;
        case kValueBool: return sourceType != kValueBlob;
        case kValuePtr:
        case kValueStrp:
            return sourceType == kValueTEXT || sourceType == kValueText || sourceType == kValuePtr ||
                   sourceType == kValueStrp || sourceType == kValueBlob;
        case kValueBlob: return sourceType == kValueBlob || sourceType == kValueText || sourceType == kValueStrp;
        default:
            return sourceType == kValueText || sourceType == kValueBool || IsInteger(sourceType) ||
                   IsFloat(sourceType);
    }
}

// Each answers false when the pair has no conversion.

bool ToText(const void* source, uint32_t sourceType, void* destination, uint32_t destinationType) {
    switch (sourceType) {
        case kValueTEXT:
        case kValueText:
        case kValueStrp:
        case kValueBlob: {
            const std::string_view text = TextOf(source, sourceType);
            // An empty "TEXT" leaves a "TEXT" destination unwritten.
            if (sourceType == kValueTEXT && destinationType == kValueTEXT && text.empty()) return true;
            // A null "strp" or an empty blob arrives here as an empty view and stores just a
            // terminator.
            StoreText(destination, destinationType, text);
            return true;
        }
        case kValueBool:
            StoreText(destination, destinationType, Load<uint8_t>(source) != 0 ? "TRUE" : "FALSE");
            return true;
        case kValuePtr: return false;
        default: {
            char buffer[512];
            const int length = FormatNumber(source, sourceType, buffer, sizeof buffer);
            // A formatting error may give a negative length, which would turn into a huge size if
            // it were passed on.
            StoreText(destination, destinationType, std::string_view(buffer, length > 0 ? length : 0));
            return true;
        }
    }
}

bool ToBool(const void* source, uint32_t sourceType, void* destination) {
    switch (sourceType) {
        case kValueTEXT:
        case kValueText:
        case kValueStrp: Store<uint8_t>(destination, IsTextTrue(TextOf(source, sourceType)) ? 1 : 0); return true;
        // The byte is copied as it stands, so a stored 2 remains 2; the other conversions here
        // write 0 or 1.
        case kValueBool: Store<uint8_t>(destination, Load<uint8_t>(source)); return true;
        case kValueBlob: return false;
        default: Store<uint8_t>(destination, BoolOf(source, sourceType) ? 1 : 0); return true;
    }
}

bool ToInteger(const void* source, uint32_t sourceType, void* destination, uint32_t destinationType) {
    if (sourceType == kValueText) {
        int64_t value = 0;
        // Text without digits leaves the destination's old value in place and still counts as
        // converted.
        if (ScanInteger(TextOf(source, sourceType), value)) StoreInteger(destination, destinationType, value);
        return true;
    }
    if (sourceType == kValueBool) {
        StoreInteger(destination, destinationType, Load<uint8_t>(source) != 0 ? 1 : 0);
        return true;
    }
    if (IsInteger(sourceType)) {
        StoreInteger(destination, destinationType, IntegerOf(source, sourceType));
        return true;
    }
    if (IsFloat(sourceType)) {
        StoreInteger(destination, destinationType, Truncated(FloatOf(source, sourceType)));
        return true;
    }
    return false;
}

bool ToFloat(const void* source, uint32_t sourceType, void* destination, uint32_t destinationType) {
    if (sourceType == kValueText) {
        const std::string_view text = TextOf(source, sourceType);
        // Scanning straight into the destination's precision rounds once and applies that type's
        // range, so "1e39" becomes infinity as a float. As with integers, text without a number
        // leaves the destination unwritten.
        if (destinationType == kValueSing) {
            float value = 0;
            if (ScanFloat(text, value)) Store(destination, value);
        } else {
            double value = 0;
            if (ScanFloat(text, value)) Store(destination, value);
        }
        return true;
    }
    if (sourceType == kValueBool) {
        StoreFloat(destination, destinationType, Load<uint8_t>(source) != 0 ? 1.0 : 0.0);
        return true;
    }
    if (IsInteger(sourceType)) {
        // Integer sources have at most 32 bits, so the double is exact; a "sing" may still round,
        // as 16777217 does to 16777216.
        StoreFloat(destination, destinationType, static_cast<double>(IntegerOf(source, sourceType)));
        return true;
    }
    if (IsFloat(sourceType)) {
        StoreFloat(destination, destinationType, FloatOf(source, sourceType));
        return true;
    }
    return false;
}

bool ToPointer(const void* source, uint32_t sourceType, void* destination) {
    switch (sourceType) {
        case kValueTEXT:
        // No characters are copied: the destination receives the address of the source text and is
        // valid only as long as that storage is.
        case kValueText: Store<const void*>(destination, source); return true;
        case kValuePtr:
        case kValueStrp: Store<const void*>(destination, Load<const void*>(source)); return true;
        case kValueBlob: {
            BlobValue* blob = Load<BlobValue*>(source);
            Store<const void*>(destination, blob != nullptr ? blob->BlobBytes() : nullptr);
            return true;
        }
        default: return false;
    }
}

bool ToBlob(const void* source, uint32_t sourceType, void* destination) {
    // The destination holds a pointer to an existing blob object, which is filled in place. When
    // that pointer is null nothing is written, and the conversion still succeeds.
    BlobValue* target = Load<BlobValue*>(destination);
    switch (sourceType) {
        case kValueBlob: {
            BlobValue* from = Load<BlobValue*>(source);
            // A null source blob leaves the target's contents alone, and copying a blob onto
            // itself is skipped.
            if (target != nullptr && from != nullptr && from != target) target->CopyBlobFrom(*from);
            return true;
        }
        case kValueText:
        case kValueStrp: {
            // A null "strp" must stop here: its empty view has no data, yet the call below would
            // pass a length of 1.
            if (sourceType == kValueStrp && Load<const char*>(source) == nullptr) return true;
            const std::string_view text = TextOf(source, sourceType);
            // The terminator is stored too, so "abc" takes 4 bytes. Reading one past the view is
            // valid because both source forms end in a NUL.
            if (target != nullptr) target->SetBlobBytes(text.data(), static_cast<uint32_t>(text.size() + 1));
            return true;
        }
        default: return false;
    }
}

}  // namespace

void ConvertValue(const void* source, uint32_t sourceType, void* destination, uint32_t destinationType) {
    // Both type checks come before the null test, so an unknown tag or refused pair fails even
    // when an address is null.
    if (!IsKnown(sourceType) || !IsKnown(destinationType)) CNeoFailure::Fail(CNeoFailure::kUnhandledType);
    if (!Converts(sourceType, destinationType)) CNeoFailure::Fail(CNeoFailure::kBadData);
    // A null address on either side means there is nothing to convert and is not reported as a
    // failure.
    if (source == nullptr || destination == nullptr) return;
    bool converted = false;
    switch (destinationType) {
        case kValueTEXT:
        case kValueText: converted = ToText(source, sourceType, destination, destinationType); break;
        case kValueBool: converted = ToBool(source, sourceType, destination); break;
        case kValuePtr:
        case kValueStrp: converted = ToPointer(source, sourceType, destination); break;
        case kValueBlob: converted = ToBlob(source, sourceType, destination); break;
        default:
            converted = IsInteger(destinationType) ? ToInteger(source, sourceType, destination, destinationType)
                                                   : ToFloat(source, sourceType, destination, destinationType);
            break;
    }
    // The helpers refuse no pair that Converts allows, so this catches the two falling out of step
    // after a change.
    if (!converted) CNeoFailure::Fail(CNeoFailure::kBadData);
}
