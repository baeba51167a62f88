#pragma once

// JSON as the command-line tools print it. A container is laid out on one
// line ({"a": 1, "b": [1, 2]}) or one member a line, each indented two spaces
// a level deeper than its container; inside a one-line container everything
// stays on that line.
// (1) Strings are taken as UTF-8 and written as UTF-8. Only the quote, the
//     backslash and the control characters (U+0000-U+001F, U+007F-U+009F) are
//     escaped; a byte that is no part of a UTF-8 character becomes U+FFFD, so
//     the output is always UTF-8.
// (2) Once the outermost container is closed the text ends with a newline.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class JsonWriter {
public:
    enum class Layout : uint8_t { kOneLine, kLines };

    JsonWriter& BeginObject(Layout layout = Layout::kOneLine);
    JsonWriter& EndObject();
    JsonWriter& BeginArray(Layout layout = Layout::kOneLine);
    JsonWriter& EndArray();
    // The name of the object member whose value comes next.
    JsonWriter& Key(std::string_view name);
    JsonWriter& String(std::string_view utf8);
    JsonWriter& Number(int64_t value);
    JsonWriter& Bool(bool value);
    JsonWriter& Null();

    const std::string& Text() const { return fText; }

    // utf8 as a JSON string literal, quotes included, escaped as (1) says.
    static std::string Quoted(std::string_view utf8);

private:
    struct Level {
        Layout fLayout;
        uint32_t fMembers;
    };
    void BeforeValue();
    void Close(char closer);
    void NewLine(size_t depth);

    std::string fText;
    std::vector<Level> fLevels;
    bool fAfterKey = false;
};
