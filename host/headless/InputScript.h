#pragma once

// The text of a headless run's input script, read into steps. One step a
// line: "wait MS", "move X Y", "press", "release", "key NAME", "shot NAME",
// "close" and "close during box" (a key NAME may be "Alt+NAME": the key
// pressed with Alt held, sent with its character as a keyboard sends it, for
// the backend to drop); blank lines and lines that start with '#' are
// skipped. "close" is a request to close the window, as its close button or
// the window manager's Alt+F4 gives it; "close during box" is that request
// made while the next message box, question or file prompt is up.
// (1) The script comes from outside: every number is checked against its
//     range, and a line that is not exactly one of the forms is refused with
//     its line number.
// (2) A shot's name is a plain file name (letters, digits, '-', '_' and '.',
//     not starting with '.'), so a shot never lands outside its folder.
// (3) Text writes a step back as the line that reads as the same step, so a
//     script made by a program can be played again from its file.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestro::host {

struct InputStep {
    enum class Kind { Wait, Move, Press, Release, Key, Shot, Close, CloseDuringBox };
    Kind kind = Kind::Wait;
    int line = 0;
    uint32_t milliseconds = 0;  // Wait
    int32_t x = 0;              // Move, in frame coordinates
    int32_t y = 0;
    uint16_t virtualKey = 0;    // Key
    uint8_t character = 0;      // Key: the character it sends, 0 for none
    bool alt = false;           // Key: pressed with Alt held
    std::string name;           // Shot
};

class InputScript {
public:
    // The longest wait one line may ask for, and the longest shot name.
    static constexpr uint32_t kMaxWaitMs = 3600000;
    static constexpr size_t kMaxShotName = 100;

    // The steps of the text; nullopt with error "line N: ..." for the first
    // bad line.
    static std::optional<std::vector<InputStep>> Parse(std::string_view text, std::string* error = nullptr);
    // The virtual key of a key name (Escape, Return, Backspace, Tab, Space,
    // Left, Right, Up, Down, a letter or a digit; names are case-blind), and
    // the character it types, if any; false for any other name.
    static bool KeyByName(std::string_view name, uint16_t& virtualKey, uint8_t& character);
    static bool IsPlainFileName(std::string_view name);
    // The line of a step, without its line break; empty for a key that no
    // name gives.
    static std::string Text(const InputStep& step);
};

}  // namespace kestro::host
