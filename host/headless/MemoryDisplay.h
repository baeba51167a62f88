#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "host/Display.h"

namespace kestro::host {

// A display that keeps what was presented in memory, for tests to read or save.
class MemoryDisplay : public Display {
public:
    MemoryDisplay();

    Frame& GetFrame() override { return fFrame; }
    void Present(const PixelRect& dirty) override;
    void SetCaption(std::string_view caption) override { fCaption = caption; }
    void SetTint(uint32_t tint) override;
    uint32_t Tint() const override { return fTint; }
    void SetCursorImage(const CursorImage& image) override { fCursor = image; }
    void ShowCursor(bool visible) override { fCursorVisible = visible; }
    bool IsCursorVisible() const override { return fCursorVisible; }
    // The frame is kept as it is: a headless screen's shots are the frame.
    void PlaceFrame(const FramePlacement& placement) override { fPlacement = placement; }
    FramePlacement Placement() const override { return fPlacement; }

    // The screen as the player would see it: only presented pixels reach it,
    // under the tint.
    const std::vector<uint32_t>& Presented() const;
    uint32_t PresentedAt(int32_t x, int32_t y) const {
        return TintedPixel(fPresentedAsDrawn[static_cast<size_t>(y) * kFrameWidth + static_cast<size_t>(x)], fTint);
    }
    // Every rectangle presented so far, clipped to the frame, in order.
    const std::vector<PixelRect>& PresentLog() const { return fPresentLog; }
    const std::string& Caption() const { return fCaption; }
    const CursorImage& Cursor() const { return fCursor; }
    bool SavePng(const std::filesystem::path& file, std::string* error = nullptr) const;

private:
    std::vector<uint32_t> fPixels;
    // The presented pixels as drawn, and as shown under the tint: made from
    // them when asked for after a present or a new tint (a run presents far
    // more often than anything looks).
    std::vector<uint32_t> fPresentedAsDrawn;
    mutable std::vector<uint32_t> fPresented;
    mutable bool fPresentedStale = false;
    uint32_t fTint = kNoTint;
    Frame fFrame;
    std::vector<PixelRect> fPresentLog;
    std::string fCaption;
    CursorImage fCursor;
    bool fCursorVisible = true;
    FramePlacement fPlacement;
};

}  // namespace kestro::host
