#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <type_traits>

class String;

// One argument of String::Format. Every argument carries its kind and the
// formatter checks each conversion against it, so a format text that does not
// fit its arguments can never read a number as a text pointer.
//
// Integers are taken as the 32-bit values a conversion reads: wider ones are
// cut to their low 32 bits. A char stays a character (it may also be printed as
// a number, as the C promotion of a signed char gives it); signed and unsigned
// char are numbers. Texts are C strings (null allowed) or String objects, which
// are referred to, not copied: the list lives only for the call.
class FormatArg {
public:
    enum class Kind : uint8_t { Signed, Unsigned, Char, Text, StringRef };

    template <std::integral T>
    constexpr FormatArg(T value) {
        if constexpr (std::is_same_v<T, char>) {
            fKind = Kind::Char;
            fChar = value;
        } else if constexpr (std::is_signed_v<T>) {
            fKind = Kind::Signed;
            fSigned = static_cast<int32_t>(value);
        } else {
            fKind = Kind::Unsigned;
            fUnsigned = static_cast<uint32_t>(value);
        }
    }
    constexpr FormatArg(const char* text) : fKind(Kind::Text), fText(text) {}
    constexpr FormatArg(std::nullptr_t) : fKind(Kind::Text), fText(nullptr) {}
    constexpr FormatArg(const String& text) : fKind(Kind::StringRef), fString(&text) {}

    constexpr Kind GetKind() const { return fKind; }
    constexpr bool IsNumber() const { return fKind == Kind::Signed || fKind == Kind::Unsigned; }
    constexpr bool IsText() const { return fKind == Kind::Text || fKind == Kind::StringRef; }

    // The 32 bits a number conversion reads; a char is widened with its sign.
    constexpr uint32_t Bits() const {
        switch (fKind) {
            case Kind::Signed:
                return static_cast<uint32_t>(fSigned);
            case Kind::Unsigned:
                return fUnsigned;
            case Kind::Char:
                return static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(fChar)));
            default:
                return 0;
        }
    }
    constexpr const char* Text() const { return fKind == Kind::Text ? fText : nullptr; }
    constexpr const String* StringValue() const { return fKind == Kind::StringRef ? fString : nullptr; }

private:
    Kind fKind;
    union {
        int32_t fSigned;
        uint32_t fUnsigned;
        char fChar;
        const char* fText;
        const String* fString;
    };
};

// A view of the arguments of one formatting call; it does not own them.
class FormatArgList {
public:
    constexpr FormatArgList() = default;
    constexpr FormatArgList(const FormatArg* args, size_t count) : fArgs(args), fCount(count) {}

    constexpr size_t Count() const { return fCount; }
    constexpr const FormatArg& operator[](size_t index) const { return fArgs[index]; }

private:
    const FormatArg* fArgs = nullptr;
    size_t fCount = 0;
};
