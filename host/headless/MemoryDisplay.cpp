#include "host/headless/MemoryDisplay.h"

#include <algorithm>

#include "host/PngFile.h"

namespace kestro::host {

MemoryDisplay::MemoryDisplay()
    : fPixels(kFrameWidth * kFrameHeight, 0), fPresented(kFrameWidth * kFrameHeight, 0) {
    fFrame.pixels = fPixels.data();
}

void MemoryDisplay::Present(const PixelRect& dirty) {
    PixelRect r = dirty.Intersect(fFrame.Bounds());
    if (r.IsEmpty()) return;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        const uint32_t* from = fFrame.pixels + y * fFrame.pitch + r.left;
        std::copy(from, from + r.Width(), fPresented.begin() + y * kFrameWidth + r.left);
    }
    fPresentLog.push_back(r);
}

bool MemoryDisplay::SavePng(const std::filesystem::path& file, std::string* error) const {
    return WritePng(file, fPresented.data(), kFrameWidth, kFrameHeight, kFrameWidth, error);
}

}  // namespace kestro::host
