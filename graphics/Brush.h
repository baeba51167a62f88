#pragma once

#include <cstdint>

#include "core/Color.h"
#include "host/gdi/GdiObjects.h"

class BitmapSurface;
class DibSurface;

// The owner of one GDI brush: device-context fills, the shape element's
// interior and the palette swatches paint with it.
// (1) Every way of making a brush first deletes the one held; the destructor
//     deletes it too. Only a brush the Brush owns is ever deleted.
// (2) After every reset the owns flag is 1.
class Brush {
public:
    using Handle = kestro::host::GdiBrush*;
    using LogBrush = kestro::host::LogBrush;

    Brush() = default;
    Brush(Handle brush, int32_t owns) : fBrush(brush), fOwns(owns) {}
    explicit Brush(uint32_t colorRef);
    explicit Brush(const Color& color);
    // No brush for a null description.
    explicit Brush(const LogBrush* log);
    // A pattern of the surface's pixels; no brush for an empty surface.
    explicit Brush(const BitmapSurface& pattern);
    // A pattern of the DIB's pixels through its colour table (usage 0).
    explicit Brush(const DibSurface& pattern);
    // A second, independent brush of the same style, colour, hatch and pattern.
    Brush(const Brush& other);
    Brush& operator=(const Brush& other);
    virtual ~Brush();

    // Each answers 1 when a brush was made.
    // 0 for a null description, and then the brush held stays.
    int32_t SetLogBrush(const LogBrush* log);
    int32_t SetSolid(uint32_t colorRef);
    int32_t SetSolid(const Color& color);
    int32_t SetHatched(uint32_t hatch, const Color& color);
    // A pattern of the bitmap's pixels (monochrome ones draw in the device
    // context's text and background colours).
    int32_t SetPattern(const kestro::host::GdiBitmap* bitmap);
    int32_t SetPattern(const BitmapSurface& pattern);
    // A pattern of a DIB's pixels with its colour table; usage 0 or 1 as GDI's.
    int32_t SetDibPattern(const kestro::host::PixelBuffer& pixels, uint32_t usage);
    // Of an empty DIB surface: no brush, answers 0.
    int32_t SetDibPattern(const DibSurface& pattern, uint32_t usage);

    Handle GetHandle() const { return fBrush; }
    int32_t Owns() const { return fOwns; }
    int32_t IsValid() const { return fBrush != nullptr ? 1 : 0; }
    void Delete();
    // The brush's description; nothing for a null record or no brush.
    void Describe(LogBrush* log) const;
    Color GetColor() const;

private:
    int32_t Take(Handle brush);

    Handle fBrush = nullptr;
    int32_t fOwns = 1;
};
