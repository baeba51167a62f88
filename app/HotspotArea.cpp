// The clickable area of a hotspot by difficulty.
#include "app/HotspotArea.h"

#include <algorithm>
#include <cstdint>

namespace {

// The play area's size.
constexpr int32_t kPlayWidth = 600;
constexpr int32_t kPlayHeight = 240;

// The share of a side an easy hotspot grows by, truncated.
int32_t EasyGrowth(int32_t length) { return static_cast<int32_t>(static_cast<int64_t>(length) * 15 / 100); }

// Rectangles that merely touch have no overlap: with a.right and b.left both 10, the width is 0
// and the result is Rect().
Rect Intersection(const Rect& a, const Rect& b) {
    const Rect both(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                    std::min(a.bottom, b.bottom));
    return both.right > both.left && both.bottom > both.top ? both : Rect();
}

}  // namespace

Rect HotspotArea(const Rect& hotspot, char difficulty) {
    const int32_t width = hotspot.right - hotspot.left;
    const int32_t height = hotspot.bottom - hotspot.top;
    if (difficulty == 'E') {
        const int32_t dx = EasyGrowth(width);
        const int32_t dy = EasyGrowth(height);
        // Growth applies to both ends of a side: (550, 100, 650, 140) has dx 15 and dy 6, becomes
        // (535, 94, 665, 146) and is clipped to (535, 94, 600, 146). A side under 7 grows by 0.
        const Rect grown(hotspot.left - dx, hotspot.top - dy, hotspot.right + dx, hotspot.bottom + dy);
        if (grown.right <= grown.left || grown.bottom <= grown.top) return Rect();
        return Intersection(grown, Rect(0, 0, kPlayWidth, kPlayHeight));
    }
    if (difficulty == 'H') {
        Rect shrunk = hotspot;
        // Each side is tested by itself. A width of 80 loses 10 at both ends and keeps 60; 11
        // loses 1 at both ends and keeps 9; 10 stays whole. Nothing is clipped here.
        if (width > 10) {
            shrunk.left += width / 8;
            shrunk.right -= width / 8;
        }
        if (height > 10) {
            shrunk.top += height / 8;
            shrunk.bottom -= height / 8;
        }
        return shrunk;
    }
    return hotspot;
}
