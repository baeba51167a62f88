// Reading a headless run's input script.
#include "host/headless/InputScript.h"

#include <array>
#include <cctype>
#include <charconv>

#include "host/Display.h"
#include "host/VirtualKeys.h"

namespace kestro::host {

namespace {

// One row of the key table: a name in lower case, its key, and the character it types, 0 for none.
struct NamedKey {
    std::string_view name;
    uint16_t virtualKey;
    uint8_t character;
};

constexpr std::array<NamedKey, 9> kNamedKeys{{
    {"escape", vk::kEscape, 27},
    {"return", vk::kReturn, '\r'},
    {"backspace", vk::kBack, 0x08},
    {"tab", vk::kTab, '\t'},
    {"space", vk::kSpace, ' '},
    {"left", vk::kLeft, 0},
    {"right", vk::kRight, 0},
    {"up", vk::kUp, 0},
    {"down", vk::kDown, 0},
}};

bool SameCaseBlind(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// Splits at runs of spaces and tabs, so extra blanks give no empty words. The words are views into
// the line and live only as long as the script text.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        const size_t start = at;
        while (at < line.size() && line[at] != ' ' && line[at] != '\t') ++at;
        if (at > start) words.push_back(line.substr(start, at - start));
    }
    return words;
}

// A decimal number of digits only, from 0 to max.
bool ReadNumber(std::string_view word, uint32_t max, uint32_t& out) {
    // Ten digits are enough for the largest uint32_t, 4294967295, and cannot overflow the uint64_t
    // below. Leading zeros count too, so an eleven-digit 00000000005 is refused.
    if (word.empty() || word.size() > 10) return false;
    for (const char c : word) {
        if (c < '0' || c > '9') return false;
    }
    uint64_t value = 0;
    std::from_chars(word.data(), word.data() + word.size(), value);
    if (value > max) return false;
    out = static_cast<uint32_t>(value);
    return true;
}

// The step of one line's words, or the reason it is bad.
std::optional<InputStep> ReadStep(const std::vector<std::string_view>& words, std::string& why) {
    // words must not be empty; Parse skips lines without words before it gets here.
    InputStep step;
    const std::string_view verb = words[0];
    const size_t arguments = words.size() - 1;
    // Called before words[1] or words[2] is read, so that those reads stay in range; a wrong count
    // fills why.
    auto expect = [&](size_t count) {
        if (arguments == count) return true;
        why = std::string(verb) + " takes " + std::to_string(count) + (count == 1 ? " argument" : " arguments");
        return false;
    };
    if (verb == "wait") {
        if (!expect(1)) return std::nullopt;
        step.kind = InputStep::Kind::Wait;
        if (!ReadNumber(words[1], InputScript::kMaxWaitMs, step.milliseconds)) {
            why = "wait takes milliseconds from 0 to " + std::to_string(InputScript::kMaxWaitMs);
            return std::nullopt;
        }
    } else if (verb == "move") {
        if (!expect(2)) return std::nullopt;
        step.kind = InputStep::Kind::Move;
        uint32_t x = 0;
        uint32_t y = 0;
        // The limits are one less than the frame's size, as coordinates start at 0; a minus sign
        // does not get past ReadNumber.
        if (!ReadNumber(words[1], kFrameWidth - 1, x) || !ReadNumber(words[2], kFrameHeight - 1, y)) {
            why = "move takes a point inside the " + std::to_string(kFrameWidth) + " by " +
                  std::to_string(kFrameHeight) + " frame";
            return std::nullopt;
        }
        step.x = static_cast<int32_t>(x);
        step.y = static_cast<int32_t>(y);
    } else if (verb == "press" || verb == "release") {
        if (!expect(0)) return std::nullopt;
        step.kind = verb == "press" ? InputStep::Kind::Press : InputStep::Kind::Release;
    } else if (verb == "key") {
        if (!expect(1)) return std::nullopt;
        step.kind = InputStep::Kind::Key;
        std::string_view name = words[1];
        constexpr std::string_view kAltPrefix = "alt+";
        // The size test needs something after the prefix: "alt+" alone keeps its whole name and
        // fails in KeyByName. "Alt+Tab" sets alt and goes on as "Tab".
        if (name.size() > kAltPrefix.size() && SameCaseBlind(name.substr(0, kAltPrefix.size()), kAltPrefix)) {
            step.alt = true;
            name.remove_prefix(kAltPrefix.size());
        }
        if (!InputScript::KeyByName(name, step.virtualKey, step.character)) {
            why = "no key is named " + std::string(words[1]);
            return std::nullopt;
        }
    } else if (verb == "shot") {
        if (!expect(1)) return std::nullopt;
        step.kind = InputStep::Kind::Shot;
        if (!InputScript::IsPlainFileName(words[1])) {
            why = "a shot's name is a plain file name";
            return std::nullopt;
        }
        step.name = std::string(words[1]);
    } else if (verb == "close") {
        step.kind = InputStep::Kind::Close;
        // The words are compared exactly, so "close During box" is refused; the count is tested
        // first to keep words[2] in range.
        if (arguments == 2 && words[1] == "during" && words[2] == "box") {
            step.kind = InputStep::Kind::CloseDuringBox;
        } else if (arguments != 0) {
            why = "close takes nothing or \"during box\"";
            return std::nullopt;
        }
    } else {
        why = "unknown step " + std::string(verb);
        return std::nullopt;
    }
    return step;
}

}  // namespace

// Cuts the text at line breaks and hands each line that has a step to ReadStep. The first bad line
// ends the reading, and the steps before it are not returned. An empty text gives an empty list,
// not nullopt.
std::optional<std::vector<InputStep>> InputScript::Parse(std::string_view text, std::string* error) {
    std::vector<InputStep> steps;
    int number = 0;
    while (!text.empty()) {
        // Counted before the skip below, so blank and comment lines count and the number matches
        // the script's own lines.
        ++number;
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Without a line break, end is npos: the rest was taken as the last line, and the loop
        // ends. A break at the very end adds no further line.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Takes off the carriage return of a CRLF line, which Words would otherwise leave on the
        // last word.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::vector<std::string_view> words = Words(line);
        // words.empty() has to come first, as words[0] is read next. The test is on the first
        // word, so an indented '#' starts a comment too.
        if (words.empty() || words[0].front() == '#') continue;
        std::string why;
        std::optional<InputStep> step = ReadStep(words, why);
        if (!step) {
            if (error != nullptr) *error = "line " + std::to_string(number) + ": " + why;
            return std::nullopt;
        }
        step->line = number;
        steps.push_back(std::move(*step));
    }
    return steps;
}

// Looks in the table first, then takes a single digit or letter. On failure the outputs are left
// as they were.
bool InputScript::KeyByName(std::string_view name, uint16_t& virtualKey, uint8_t& character) {
    for (const NamedKey& key : kNamedKeys) {
        if (SameCaseBlind(name, key.name)) {
            virtualKey = key.virtualKey;
            character = key.character;
            return true;
        }
    }
    if (name.size() != 1) return false;
    const unsigned char c = static_cast<unsigned char>(name[0]);
    if (std::isdigit(c) != 0) {
        virtualKey = static_cast<uint16_t>(vk::k0 + (c - '0'));
        character = c;
        return true;
    }
    if (std::isalpha(c) != 0) {
        // 'c' and 'C' both give vk::kA + 2, while character keeps the case as written.
        virtualKey = static_cast<uint16_t>(vk::kA + (std::toupper(c) - 'A'));
        character = c;
        return true;
    }
    return false;
}

std::string InputScript::Text(const InputStep& step) {
    switch (step.kind) {
        case InputStep::Kind::Wait:
            return "wait " + std::to_string(step.milliseconds);
        case InputStep::Kind::Move:
            return "move " + std::to_string(step.x) + " " + std::to_string(step.y);
        case InputStep::Kind::Press:
            return "press";
        case InputStep::Kind::Release:
            return "release";
        case InputStep::Kind::Shot:
            return "shot " + step.name;
        case InputStep::Kind::Close:
            return "close";
        case InputStep::Kind::CloseDuringBox:
            return "close during box";
        case InputStep::Kind::Key:
            break;
    }
    std::string name;
    for (const NamedKey& key : kNamedKeys) {
        // Both key and character must match, since the line cannot carry a character other than
        // the one KeyByName gives.
        if (key.virtualKey == step.virtualKey && key.character == step.character) {
            name = key.name;
            name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        }
    }
    // A letter or a digit is named by the character it types, which keeps
    // its case.
    uint16_t virtualKey = 0;
    uint8_t character = 0;
    const char typed = static_cast<char>(step.character);
    // The character is looked up again to make sure the name leads back to the same key: vk::kA
    // with 'a' is written as "a", vk::kA with 'b' gives an empty line.
    if (name.empty() && KeyByName(std::string_view(&typed, 1), virtualKey, character) &&
        virtualKey == step.virtualKey) {
        name.assign(1, typed);
    }
    if (name.empty()) return {};
    return std::string("key ") + (step.alt ? "Alt+" : "") + name;
}

bool InputScript::IsPlainFileName(std::string_view name) {
    if (name.empty() || name.size() > kMaxShotName || name.front() == '.' || name.find("..") != std::string_view::npos) {
        return false;
    }
    for (const char c : name) {
        // The ranges are spelled out, so slashes, backslashes, colons, spaces and non-ASCII bytes
        // are refused whatever the locale.
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.';
        if (!plain) return false;
    }
    return true;
}

}  // namespace kestro::host
