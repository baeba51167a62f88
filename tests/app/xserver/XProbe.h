#pragma once

// What the X server test asks of an X server directly, past the X tools: the
// pointer it shows and who has the keyboard.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The pointer an X server shows now, whichever window set it: its size, hot
// spot and 0xAARRGGBB pixels.
struct ShownPointer {
    int32_t width = 0;
    int32_t height = 0;
    int32_t hotX = 0;
    int32_t hotY = 0;
    std::vector<uint32_t> pixels;

    bool operator==(const ShownPointer&) const = default;
};

// Read through the display named (":N"); nullopt when it can't be.
std::optional<ShownPointer> ReadShownPointer(const std::string& display);

// Leaves the keyboard to no window, as a program killed while its window
// held it does where no window manager runs; false when the display can't
// be opened.
bool LeaveKeyboardToNoOne(const std::string& display);
