/*
 * Each loading override calls FillElement's version first and hands the result to Painted, so the
 * fill is set after the new content is in place.
 */
#include "media/PaintedFillElement.h"

PaintedFillElement::PaintedFillElement(const Paint& paint) : fOwnPaint(paint) {}

PaintedFillElement::PaintedFillElement(const PaintedFillElement& other)
    : FillElement(other), fOwnPaint(other.fOwnPaint)
{
    // Assignment shares the embedded picture's surface and paint, bracketed by
    // its invalidations.
    fEmbedded = other.fEmbedded;
}

PaintedFillElement::~PaintedFillElement() = default;

// SetFill is skipped after a failed load; if SetFill itself fails, the answer is false although
// the content has already been loaded.
bool PaintedFillElement::Painted(bool loaded) { return loaded && SetFill(fOwnPaint); }

bool PaintedFillElement::Open(const String& path) { return Painted(FillElement::Open(path)); }

bool PaintedFillElement::OpenData(FileAccess& file, uint32_t position, int32_t format)
{
    return Painted(FillElement::OpenData(file, position, format));
}

bool PaintedFillElement::OpenFile(const String& path, int32_t format)
{
    return Painted(FillElement::OpenFile(path, format));
}

bool PaintedFillElement::SetSurface(const SurfaceRef& surface) { return Painted(FillElement::SetSurface(surface)); }
