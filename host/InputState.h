#pragma once

#include <bitset>
#include <cstdint>

#include "host/HostEvent.h"

namespace kestro::host {

// Pointer position and held keys as the events taken so far describe them; both
// backends keep one so the program sees the same state whatever feeds it.
class InputState {
public:
    void Apply(const HostEvent& event);
    int32_t X() const { return fX; }
    int32_t Y() const { return fY; }
    bool IsKeyDown(uint16_t virtualKey) const { return virtualKey < fKeys.size() && fKeys[virtualKey]; }

private:
    int32_t fX = 0;
    int32_t fY = 0;
    std::bitset<256> fKeys;
};

}  // namespace kestro::host
