#include "graphics/Brush.h"

#include "graphics/BitmapSurface.h"
#include "graphics/DibSurface.h"
#include "host/gdi/DibSection.h"

namespace gdi = kestro::host;

Brush::Brush(uint32_t colorRef) { SetSolid(colorRef); }
Brush::Brush(const Color& color) { SetSolid(color); }
Brush::Brush(const LogBrush* log) { SetLogBrush(log); }
Brush::Brush(const BitmapSurface& pattern) { SetPattern(pattern); }
Brush::Brush(const DibSurface& pattern) { SetDibPattern(pattern, gdi::kDibRgbColors); }

// Copying goes through the brush's own pattern rather than its description: a
// description names the bitmap or packed DIB the pattern came from, which may
// already be gone.
Brush::Brush(const Brush& other) { Take(gdi::CopyBrush(other.fBrush)); }

Brush& Brush::operator=(const Brush& other) {
    if (this != &other) Take(gdi::CopyBrush(other.fBrush));
    return *this;
}

Brush::~Brush() { Delete(); }

void Brush::Delete() {
    if (fBrush != nullptr && fOwns != 0) gdi::DeleteObject(fBrush);
    fBrush = nullptr;
    fOwns = 1;
}

int32_t Brush::Take(Handle brush) {
    Delete();
    fBrush = brush;
    return IsValid();
}

int32_t Brush::SetLogBrush(const LogBrush* log) {
    if (log == nullptr) return 0;
    return Take(gdi::CreateBrushIndirect(*log));
}

int32_t Brush::SetSolid(uint32_t colorRef) { return Take(gdi::CreateSolidBrush(colorRef)); }
int32_t Brush::SetSolid(const Color& color) { return SetSolid(color.ToColorRef()); }

int32_t Brush::SetHatched(uint32_t hatch, const Color& color) {
    return Take(gdi::CreateHatchBrush(hatch, color.ToColorRef()));
}

int32_t Brush::SetPattern(const gdi::GdiBitmap* bitmap) { return Take(gdi::CreatePatternBrush(bitmap)); }

int32_t Brush::SetPattern(const BitmapSurface& pattern) { return SetPattern(pattern.Handle()); }

int32_t Brush::SetDibPattern(const gdi::PixelBuffer& pixels, uint32_t usage) {
    return Take(gdi::CreateDibPatternBrush(pixels, usage));
}

// The section's own pixels stand for the packed copy: they hold the same
// pixels and colour table, and the brush keeps a copy of its own.
int32_t Brush::SetDibPattern(const DibSurface& pattern, uint32_t usage) {
    if (pattern.IsValid() == 0) return Take(nullptr);
    return SetDibPattern(pattern.Bitmap().Handle()->fPixels, usage);
}

void Brush::Describe(LogBrush* log) const {
    if (log != nullptr && fBrush != nullptr) *log = fBrush->fLog;
}

Color Brush::GetColor() const {
    LogBrush log;
    Describe(&log);
    Color color;
    color.FromColorRef(fBrush != nullptr ? log.lbColor : 0);
    return color;
}
