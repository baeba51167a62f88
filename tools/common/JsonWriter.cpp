/*
 * Builds JSON text by appending to one string while a stack of levels remembers each open
 * container's layout and member count. Keys, values and opening brackets first pass through
 * BeforeValue, which writes the separator the innermost level needs. Key leaves a flag so that its
 * value follows on the same line without a comma. Callers must pair each Begin with its End, since
 * the closing bracket comes from the method called, not from the stack.
 */
#include "tools/common/JsonWriter.h"

#include <cstdio>

namespace {

// The length of the UTF-8 character that starts text[at], or 0 when the
// bytes there are no well-formed character (overlong forms, surrogates and
// values past U+10FFFF included). codePoint receives its value.
size_t Utf8Character(std::string_view text, size_t at, char32_t& codePoint) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(at);
    size_t length = 0;
    char32_t smallest = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        codePoint = lead & 0x1F;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        codePoint = lead & 0x0F;
        smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        codePoint = lead & 0x07;
        smallest = 0x10000;
    } else {
        return 0;
    }
    // A character cut off by the end of the text is refused before its missing bytes are read.
    if (text.size() - at < length) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        codePoint = (codePoint << 6) | (byte(at + i) & 0x3F);
    }
    // The smallest value for the length rejects overlong forms: C0 80 decodes to 0, which is below
    // 0x80.
    if (codePoint < smallest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

std::string JsonWriter::Quoted(std::string_view utf8) {
    std::string out = "\"";
    for (size_t at = 0; at < utf8.size();) {
        char32_t codePoint = 0;
        const size_t length = Utf8Character(utf8, at, codePoint);
        if (length == 0) {
            out += "\\ufffd";
            // Only one byte is skipped, so decoding resumes at the next one: a text ending in E2
            // 82 gives two replacement characters.
            ++at;
            continue;
        }
        if (codePoint == '"') {
            out += "\\\"";
        } else if (codePoint == '\\') {
            out += "\\\\";
        } else if (codePoint == '\n') {
            out += "\\n";
        } else if (codePoint == '\t') {
            out += "\\t";
        } else if (codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F)) {
            // Values here are at most 0x9F, so the escape takes six characters and a terminator,
            // which fit in eight.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(codePoint));
            out += escaped;
        } else {
            out.append(utf8.substr(at, length));
        }
        at += length;
    }
    return out + "\"";
}

void JsonWriter::NewLine(size_t depth) {
    fText += '\n';
    fText.append(2 * depth, ' ');
}

void JsonWriter::BeforeValue() {
    // The key has already written the separator and counted the member, so its value must do
    // neither.
    if (fAfterKey) {
        fAfterKey = false;
        return;
    }
    if (fLevels.empty()) return;
    Level& level = fLevels.back();
    if (level.fMembers != 0) fText += ',';
    if (level.fLayout == Layout::kLines) {
        // The level being filled is already on the stack, so a member of the outermost container
        // gets depth 1, two spaces.
        NewLine(fLevels.size());
    } else if (level.fMembers != 0) {
        fText += ' ';
    }
    ++level.fMembers;
}

JsonWriter& JsonWriter::BeginObject(Layout layout) {
    BeforeValue();
    // A one-line parent overrides the requested layout, and the stored result passes this on to
    // deeper containers.
    const bool oneLine = !fLevels.empty() && fLevels.back().fLayout == Layout::kOneLine;
    fLevels.push_back({oneLine ? Layout::kOneLine : layout, 0});
    fText += '{';
    return *this;
}

JsonWriter& JsonWriter::BeginArray(Layout layout) {
    BeforeValue();
    const bool oneLine = !fLevels.empty() && fLevels.back().fLayout == Layout::kOneLine;
    fLevels.push_back({oneLine ? Layout::kOneLine : layout, 0});
    fText += '[';
    return *this;
}

void JsonWriter::Close(char closer) {
    if (fLevels.empty()) return;
    // Copied, because the pop destroys the entry; the closing bracket is then indented to the
    // depth outside the container.
    const Level level = fLevels.back();
    fLevels.pop_back();
    // An empty container stays closed up as {} or [] even in the line layout.
    if (level.fLayout == Layout::kLines && level.fMembers != 0) NewLine(fLevels.size());
    fText += closer;
    if (fLevels.empty()) fText += '\n';
}

JsonWriter& JsonWriter::EndObject() {
    Close('}');
    return *this;
}

JsonWriter& JsonWriter::EndArray() {
    Close(']');
    return *this;
}

JsonWriter& JsonWriter::Key(std::string_view name) {
    BeforeValue();
    fText += Quoted(name);
    fText += ": ";
    fAfterKey = true;
    return *this;
}

JsonWriter& JsonWriter::String(std::string_view utf8) {
    BeforeValue();
    fText += Quoted(utf8);
    return *this;
}

JsonWriter& JsonWriter::Number(int64_t value) {
    BeforeValue();
    fText += std::to_string(value);
    return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
    BeforeValue();
    fText += value ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::Null() {
    BeforeValue();
    fText += "null";
    return *this;
}
