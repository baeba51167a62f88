/*
 * Drawing goes into the frame's own pixels, Present copies a clipped rectangle of them into a
 * second buffer, and Presented makes a tinted third buffer from that one. SavePng writes the
 * tinted buffer, so pixels drawn but not yet presented are missing from it.
 */
#include "host/headless/MemoryDisplay.h"

#include <algorithm>

#include "host/PngFile.h"

namespace kestro::host {

MemoryDisplay::MemoryDisplay()
    : fPixels(kFrameWidth * kFrameHeight, 0),
      fPresentedAsDrawn(kFrameWidth * kFrameHeight, 0),
      fPresented(kFrameWidth * kFrameHeight, 0) {
    fFrame.pixels = fPixels.data();
}

void MemoryDisplay::Present(const PixelRect& dirty) {
    PixelRect r = dirty.Intersect(fFrame.Bounds());
    if (r.IsEmpty()) return;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        // Rows are frame.pitch apart in the frame but kFrameWidth apart in the copy.
        const uint32_t* from = fFrame.pixels + y * fFrame.pitch + r.left;
        const size_t row = static_cast<size_t>(y) * kFrameWidth + static_cast<size_t>(r.left);
        std::copy(from, from + r.Width(), fPresentedAsDrawn.begin() + static_cast<std::ptrdiff_t>(row));
    }
    fPresentedStale = true;
    fPresentLog.push_back(r);
}

void MemoryDisplay::SetTint(uint32_t tint) {
    tint &= kNoTint;
    if (tint == fTint) return;
    fTint = tint;
    fPresentedStale = true;
}

const std::vector<uint32_t>& MemoryDisplay::Presented() const {
    if (fPresentedStale) {
        // Tinting starts from the pixels as drawn, so a second tint replaces the first one instead
        // of adding to it.
        std::transform(fPresentedAsDrawn.begin(), fPresentedAsDrawn.end(), fPresented.begin(),
                       [tint = fTint](uint32_t pixel) { return TintedPixel(pixel, tint); });
        fPresentedStale = false;
    }
    return fPresented;
}

bool MemoryDisplay::SavePng(const std::filesystem::path& file, std::string* error) const {
    return WritePng(file, Presented().data(), kFrameWidth, kFrameHeight, kFrameWidth, error);
}

}  // namespace kestro::host
