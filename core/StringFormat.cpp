#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "core/CoreEnvironment.h"
#include "core/String.h"
#include "host/ResourceLibrary.h"

// String::Format and its format language:
//
//   %[flags][width][.precision][size]type
//
// flags, in any order: '-' left-aligns in the width, '0' pads numbers with zeros
// up to the width (behind a sign or 0x prefix; also when a precision is given,
// and not when '-' is), '#' puts 0x or 0X before x and X conversions (also
// before 0). The width is a minimum count of characters, padded with blanks. The
// precision is the most characters of a text, or the fewest digits of a number
// (a 0 still shows as "0"). The size is 'h' (16-bit number) or 'l' (32-bit,
// the same as none). Types: c and C a character; d and i signed, u unsigned, x
// and X hexadecimal numbers; s and S a text, "(null)" for a null pointer; %%
// a percent sign. There is no floating point and no '*'. A '%'
// followed by anything else prints that character (the '%' and what stood
// between them are dropped, no argument is used), and a '%' at the very end
// prints nothing. A character NUL ends the text.
//
// Each conversion checks the argument it takes, so a format text that does not
// fit its arguments never reads a number as a text pointer: a missing argument,
// a text for a number or character, or a number or character for a text makes
// the whole result the format text itself, unchanged ("%d" stays "%d", "%%"
// stays "%%"). Arguments beyond the last conversion are ignored.
//
// C and S take the same arguments as c and s: all our texts are 8-bit.

namespace {

// A result is cut at 1,023 characters; the buffer adds the NUL.
constexpr size_t kFormatBufferSize = 1024;
constexpr size_t kFormatLimit = kFormatBufferSize - 1;
// Widths and precisions beyond this cannot change the cut result.
constexpr uint32_t kFieldLimit = kFormatBufferSize;

class FormatBuffer {
public:
    void Put(char ch) {
        if (fLength < kFormatLimit) fText[fLength++] = ch;
    }
    void Put(const char* text, size_t count) {
        for (size_t i = 0; i < count && fLength < kFormatLimit; ++i) fText[fLength++] = text[i];
    }
    void Pad(char ch, uint32_t count) {
        for (uint32_t i = 0; i < count && fLength < kFormatLimit; ++i) fText[fLength++] = ch;
    }
    void Clear() { fLength = 0; }
    const char* Terminated() {
        fText[fLength] = '\0';
        return fText;
    }

private:
    char fText[kFormatBufferSize];
    size_t fLength = 0;
};

struct FieldSpec {
    bool fLeft = false;
    bool fZero = false;
    bool fHexPrefix = false;
    uint32_t fWidth = 0;
    int32_t fPrecision = -1;  // none
    char fSize = 0;           // 'h', 'l' or none
};

uint32_t ReadCount(const char*& p) {
    uint32_t value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 + static_cast<uint32_t>(*p - '0');
        if (value > kFieldLimit) value = kFieldLimit;
        ++p;
    }
    return value;
}

void PutPadded(FormatBuffer& out, const FieldSpec& spec, const char* text, uint32_t length) {
    const uint32_t pad = spec.fWidth > length ? spec.fWidth - length : 0;
    if (!spec.fLeft) out.Pad(' ', pad);
    out.Put(text, length);
    if (spec.fLeft) out.Pad(' ', pad);
}

void PutText(FormatBuffer& out, const FieldSpec& spec, const FormatArg& arg) {
    const char* text = nullptr;
    if (arg.GetKind() == FormatArg::Kind::StringRef) {
        // A String without text is "" in every other respect, so it prints as "".
        text = arg.StringValue()->Text();
        if (text == nullptr) text = "";
    } else {
        text = arg.Text();
        if (text == nullptr) text = "(null)";
    }
    uint32_t length = 0;
    const uint32_t limit = spec.fPrecision >= 0 ? static_cast<uint32_t>(spec.fPrecision) : kFieldLimit;
    while (length < limit && text[length] != '\0') ++length;
    PutPadded(out, spec, text, length);
}

void PutChar(FormatBuffer& out, const FieldSpec& spec, const FormatArg& arg) {
    const char ch = static_cast<char>(arg.Bits() & 0xFF);
    PutPadded(out, spec, &ch, 1);
}

void PutNumber(FormatBuffer& out, const FieldSpec& spec, char type, const FormatArg& arg) {
    const bool isSigned = type == 'd' || type == 'i';
    uint32_t bits = arg.Bits();
    if (spec.fSize == 'h') {
        bits = isSigned ? static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(bits)))
                        : bits & 0xFFFF;
    }

    const char* prefix = "";
    uint32_t magnitude = bits;
    if (isSigned && static_cast<int32_t>(bits) < 0) {
        prefix = "-";
        magnitude = 0u - bits;
    } else if (spec.fHexPrefix && type == 'x') {
        prefix = "0x";
    } else if (spec.fHexPrefix && type == 'X') {
        prefix = "0X";
    }

    const uint32_t base = (type == 'x' || type == 'X') ? 16 : 10;
    const char* digitSet = type == 'x' ? "0123456789abcdef" : "0123456789ABCDEF";
    char digits[16];
    uint32_t count = 0;
    do {
        digits[count++] = digitSet[magnitude % base];
        magnitude /= base;
    } while (magnitude != 0);

    const uint32_t prefixLength = static_cast<uint32_t>(std::strlen(prefix));
    uint32_t zeros = 0;
    if (spec.fPrecision > 0 && static_cast<uint32_t>(spec.fPrecision) > count) {
        zeros = static_cast<uint32_t>(spec.fPrecision) - count;
    }
    if (spec.fZero && !spec.fLeft && spec.fWidth > prefixLength + zeros + count) {
        zeros = spec.fWidth - prefixLength - count;
    }
    const uint32_t length = prefixLength + zeros + count;
    const uint32_t pad = spec.fWidth > length ? spec.fWidth - length : 0;

    if (!spec.fLeft) out.Pad(' ', pad);
    out.Put(prefix, prefixLength);
    out.Pad('0', zeros);
    while (count > 0) out.Put(digits[--count]);
    if (spec.fLeft) out.Pad(' ', pad);
}

// False when a conversion does not fit its argument.
bool FormatInto(const char* format, const FormatArgList& args, FormatBuffer& out) {
    size_t next = 0;
    const char* p = format;
    while (*p != '\0') {
        if (*p != '%') {
            out.Put(*p++);
            continue;
        }
        ++p;
        FieldSpec spec;
        for (;; ++p) {
            if (*p == '-') {
                spec.fLeft = true;
            } else if (*p == '0') {
                spec.fZero = true;
            } else if (*p == '#') {
                spec.fHexPrefix = true;
            } else {
                break;
            }
        }
        spec.fWidth = ReadCount(p);
        if (*p == '.') {
            ++p;
            spec.fPrecision = static_cast<int32_t>(ReadCount(p));
        }
        if (*p == 'h' || *p == 'l') spec.fSize = *p++;

        const char type = *p;
        switch (type) {
            case '%':
                out.Put('%');
                ++p;
                break;
            case 'c':
            case 'C':
                if (next >= args.Count() || args[next].IsText()) return false;
                PutChar(out, spec, args[next++]);
                ++p;
                break;
            case 'd':
            case 'i':
            case 'u':
            case 'x':
            case 'X':
                if (next >= args.Count() || args[next].IsText()) return false;
                PutNumber(out, spec, type, args[next++]);
                ++p;
                break;
            case 's':
            case 'S':
                if (next >= args.Count() || !args[next].IsText()) return false;
                PutText(out, spec, args[next++]);
                ++p;
                break;
            default:
                // Unknown, or the end of the format: the character, if any, is
                // then copied as plain text.
                break;
        }
    }
    return true;
}

// Up to four characters, the first in the lowest byte, blanks for the rest.
uint32_t PackFourCC(const char* text) {
    uint32_t code = 0;
    bool ended = text == nullptr;
    for (int i = 0; i < 4; ++i) {
        if (!ended && text[i] == '\0') ended = true;
        const unsigned char ch = ended ? ' ' : static_cast<unsigned char>(text[i]);
        code |= static_cast<uint32_t>(ch) << (8 * i);
    }
    return code;
}

}  // namespace

int String::FormatList(const char* format, const FormatArgList& args) {
    if (format == nullptr) return 0;
    FormatBuffer out;
    if (!FormatInto(format, args, out)) {
        out.Clear();
        out.Put(format, std::strlen(format));
    }
    // Through the virtual assignment, so a SafeString keeps its guarantee.
    if (Assign(out.Terminated()) == 0) return 0;
    return static_cast<int>(Length());
}

int String::LoadString(uint32_t id) {
    // A string-table text is cut to 255 characters.
    constexpr size_t kLimit = 255;
    const kestro::host::ResourceLibrary* library = GetCoreEnvironment().ProgramStrings();
    if (library == nullptr) return 0;
    std::optional<std::string> text = library->LoadString(id);
    if (!text) return 0;
    text->resize(std::min(std::strlen(text->c_str()), kLimit));
    if (text->empty() || Assign(text->c_str()) == 0) return 0;
    return static_cast<int>(text->size());
}

// mmioStringToFOURCC copies up to four characters and pads a shorter text with
// blanks; without upper-casing that is the padded code. A string without text
// counts as "".
uint32_t String::ToFourCC() const { return PackFourCC(fText); }

uint32_t String::ToFourCCPadded() const { return PackFourCC(fText); }
