// Where the frame lands on a display's output.
#include "host/Display.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace kestro::host {

PixelRect FrameOnOutput(const FramePlacement& placement, int32_t outputWidth, int32_t outputHeight) {
    if (outputWidth <= 0 || outputHeight <= 0 || placement.screenWidth <= 0 || placement.screenHeight <= 0) {
        return {};
    }
    // The screen is scaled by the smaller of the two ratios, kept exact in
    // integers: width and height in pixels of the output over those of the
    // screen.
    const int64_t screenWidth = placement.screenWidth;
    const int64_t screenHeight = placement.screenHeight;
    const bool byWidth = int64_t{outputWidth} * screenHeight <= int64_t{outputHeight} * screenWidth;
    const int64_t numerator = byWidth ? outputWidth : outputHeight;
    const int64_t denominator = byWidth ? screenWidth : screenHeight;
    const auto scaled = [numerator, denominator](int64_t value) {
        return static_cast<int32_t>(value * numerator / denominator);
    };
    const int32_t left = (outputWidth - scaled(screenWidth)) / 2;
    const int32_t top = (outputHeight - scaled(screenHeight)) / 2;
    return PixelRect{left + scaled(placement.x), top + scaled(placement.y),
                     left + scaled(int64_t{placement.x} + kFrameWidth),
                     top + scaled(int64_t{placement.y} + kFrameHeight)};
}

void FramePointOnOutput(const PixelRect& area, double outputX, double outputY, int32_t& frameX, int32_t& frameY) {
    double x = outputX;
    double y = outputY;
    if (!area.IsEmpty()) {
        x = (outputX - area.left) * kFrameWidth / area.Width();
        y = (outputY - area.top) * kFrameHeight / area.Height();
    }
    // Far off points keep their side of the frame; window coordinates never
    // come near these bounds.
    constexpr double kLow = std::numeric_limits<int16_t>::min();
    constexpr double kHigh = std::numeric_limits<int16_t>::max();
    frameX = static_cast<int32_t>(std::clamp(std::floor(x), kLow, kHigh));
    frameY = static_cast<int32_t>(std::clamp(std::floor(y), kLow, kHigh));
}

}  // namespace kestro::host
