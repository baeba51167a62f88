#include "host/TextEncoding.h"

namespace kestro::host {

namespace {

// 0x80..0x9F: the bytes where Windows-1252 differs from Latin-1. A 0 marks a
// byte that Windows-1252 leaves undefined; those map to the same code point.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}


// Decodes the UTF-8 sequence at text[i]: its code point and length, or a
// length of 0 when the sequence is broken (a bad lead byte, a missing or bad
// continuation byte). Overlong sequences decode; callers that care check.
struct Utf8Sequence {
    char32_t codePoint = 0;
    size_t length = 0;
};

Utf8Sequence DecodeUtf8(std::string_view text, size_t i) {
    const uint8_t b = static_cast<uint8_t>(text[i]);
    const int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0 || text.size() - i <= static_cast<size_t>(extra)) return {};
    char32_t cp = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        const uint8_t next = static_cast<uint8_t>(text[i + k]);
        if ((next & 0xC0) != 0x80) return {};
        cp = (cp << 6) | (next & 0x3F);
    }
    return {cp, static_cast<size_t>(extra) + 1};
}

}  // namespace

char32_t Windows1252ToCodePoint(uint8_t byte) {
    if (byte >= 0x80 && byte < 0xA0 && kHighControls[byte - 0x80] != 0) {
        return kHighControls[byte - 0x80];
    }
    return byte;
}

uint8_t CodePointToWindows1252(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<uint8_t>(cp);
    for (int i = 0; i < 32; ++i) {
        char16_t mapped = kHighControls[i];
        if (mapped == 0 ? cp == static_cast<char32_t>(0x80 + i) : cp == mapped) {
            return static_cast<uint8_t>(0x80 + i);
        }
    }
    return '?';
}

std::string Windows1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) AppendUtf8(out, Windows1252ToCodePoint(static_cast<uint8_t>(c)));
    return out;
}

std::optional<std::string> Utf8ToWindows1252Exactly(std::string_view text) {
    // The smallest code point each sequence length may carry; below it the
    // sequence is overlong, another spelling of a shorter one.
    constexpr char32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const Utf8Sequence sequence = DecodeUtf8(text, i);
        if (sequence.length == 0 || sequence.codePoint < kSmallest[sequence.length]) return std::nullopt;
        const uint8_t mapped = CodePointToWindows1252(sequence.codePoint);
        if (mapped == '?' && sequence.codePoint != '?') return std::nullopt;
        out += static_cast<char>(mapped);
        i += sequence.length;
    }
    return out;
}

uint8_t Windows1252UpperCase(uint8_t byte) {
    if (byte >= 'a' && byte <= 'z') return static_cast<uint8_t>(byte - 0x20);
    if (byte >= 0xE0 && byte <= 0xFE && byte != 0xF7) return static_cast<uint8_t>(byte - 0x20);
    switch (byte) {
        case 0x9A: return 0x8A;  // s caron
        case 0x9C: return 0x8C;  // oe
        case 0x9E: return 0x8E;  // z caron
        case 0xFF: return 0x9F;  // y diaeresis
        default: return byte;
    }
}

uint8_t Windows1252LowerCase(uint8_t byte) {
    if (byte >= 'A' && byte <= 'Z') return static_cast<uint8_t>(byte + 0x20);
    if (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7) return static_cast<uint8_t>(byte + 0x20);
    switch (byte) {
        case 0x8A: return 0x9A;  // S caron
        case 0x8C: return 0x9C;  // OE
        case 0x8E: return 0x9E;  // Z caron
        case 0x9F: return 0xFF;  // Y diaeresis
        default: return byte;
    }
}

std::string Utf8ToWindows1252(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const Utf8Sequence sequence = DecodeUtf8(text, i);
        if (sequence.length == 0) {  // a broken sequence: replace its first byte and resynchronise
            out += '?';
            ++i;
            continue;
        }
        out += static_cast<char>(CodePointToWindows1252(sequence.codePoint));
        i += sequence.length;
    }
    return out;
}

std::string Utf16ToWindows1252(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t u = text[i];
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            ++i;  // a surrogate pair is outside Windows-1252 in any case
            out += '?';
        } else if (u >= 0xD800 && u < 0xE000) {
            out += '?';
        } else {
            out += static_cast<char>(CodePointToWindows1252(u));
        }
    }
    return out;
}

}  // namespace kestro::host
