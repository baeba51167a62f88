#pragma once

// A picture that keeps a Paint of its own and applies it as its fill every
// time new content arrives, so a fresh picture never shows without it. A load
// that fails leaves the previous fill as it was.

#include "media/FillElement.h"

class PaintedFillElement : public FillElement {
public:
    explicit PaintedFillElement(const Paint& paint = Paint());
    PaintedFillElement(const PaintedFillElement& other);
    PaintedFillElement& operator=(const PaintedFillElement&) = delete;
    ~PaintedFillElement() override;

    bool Open(const String& path) override;
    bool OpenData(FileAccess& file, uint32_t position, int32_t format) override;
    bool OpenFile(const String& path, int32_t format) override;
    bool SetSurface(const SurfaceRef& surface) override;

    const Paint& OwnPaint() const { return fOwnPaint; }
    FillElement& Embedded() { return fEmbedded; }

protected:
    // The loaded content gets the own paint; a failed load answers false.
    bool Painted(bool loaded);

    FillElement fEmbedded;
    Paint fOwnPaint;
};
