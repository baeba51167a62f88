/*
 * Holds how a surface copy treats its pixels as a kind, a pair of colours and, for the two pattern
 * kinds, a SurfaceRef of its own on the heap. The kind decides which of the other fields count,
 * and the colour queries answer a default value when it does not match. Setters release the old
 * state through Clear first, whereas constructors start from the fields' initial values and can go
 * straight to TakePattern.
 */
#include "core/Paint.h"

#include <new>

#include "core/SurfaceRef.h"

Paint::Paint(const Color& color) : fKind(kTransparentColor) { fColors.SetFirst(color); }

Paint::Paint(const ColorPair& colors) : fColors(colors), fKind(kTransparentPair) {}

Paint::Paint(bool blend) : fKind(blend ? kBlend : kPlain) {}

Paint Paint::Automatic() {
    Paint paint;
    paint.fKind = kAutomatic;
    return paint;
}

Paint::Paint(const SurfaceRef& pattern, bool prepare) { TakePattern(pattern, nullptr, prepare); }

Paint::Paint(const SurfaceRef& pattern, const Color& color, bool prepare) {
    TakePattern(pattern, &color, prepare);
}

Paint::Paint(const Paint& other) : EmptyBase(other) { Assign(other); }

Paint::~Paint() { Clear(); }

Paint& Paint::Assign(const Paint& other) {
    if (this == &other) return *this;
    fKind = other.fKind;
    if (other.fPattern != nullptr) {
        // An existing SurfaceRef is reused and a missing one allocated; the pointer itself is
        // never shared, because both Paints delete theirs. If the allocation fails, the kind is
        // still copied and the pattern stays null, which the drawing methods check.
        if (fPattern == nullptr) fPattern = new (std::nothrow) SurfaceRef();
        if (fPattern != nullptr) fPattern->Assign(*other.fPattern);
    } else {
        delete fPattern;
        fPattern = nullptr;
    }
    fColors.Assign(other.fColors);
    return *this;
}

Paint& Paint::Clear() {
    // Returning early leaks nothing, because a Paint that holds a pattern has one of the pattern
    // kinds. Code that sets fPattern must set the kind with it.
    if (fKind == kPlain) return *this;
    delete fPattern;
    fPattern = nullptr;
    fColors.SetFirst(Color::FromStandard(Color::kBlack));
    fColors.SetSecond(Color::FromStandard(Color::kBlack));
    fKind = kPlain;
    return *this;
}

Paint& Paint::SetSolidColor(const Color& color) {
    Clear();
    fColors.SetFirst(color);
    fKind = kTransparentColor;
    return *this;
}

Paint& Paint::SetColorPair(const ColorPair& colors) {
    Clear();
    fColors.Assign(colors);
    fKind = kTransparentPair;
    return *this;
}

Paint& Paint::SetBlendColor(const Color& color) {
    Clear();
    fColors.SetFirst(color);
    fKind = kBlendColor;
    return *this;
}

Paint& Paint::SetBlend() {
    Clear();
    fKind = kBlend;
    return *this;
}

Paint& Paint::SetBlendLevel(uint8_t level) {
    Clear();
    fColors.SetFirst(Color(level, level, level, level));
    fKind = kBlendLevel;
    return *this;
}

Paint& Paint::SetKind8() {
    Clear();
    fKind = kAutomatic;
    return *this;
}

int32_t Paint::SetPattern(const SurfaceRef& pattern, bool prepare) {
    Clear();
    return TakePattern(pattern, nullptr, prepare);
}

int32_t Paint::SetPattern(const SurfaceRef& pattern, const Color& color, bool prepare) {
    Clear();
    return TakePattern(pattern, &color, prepare);
}

int32_t Paint::TakePattern(const SurfaceRef& pattern, const Color* color, bool prepare) {
    // The kind is set before anything can fail and is not taken back, so a result of 0 still
    // leaves a pattern kind. Clear relies on it to release the SurfaceRef.
    fKind = prepare ? kPattern : kUnpreparedPattern;
    fPattern = new (std::nothrow) SurfaceRef(pattern);
    if (!prepare) return 1;
    if (fPattern == nullptr) return 0;
    return color != nullptr ? fPattern->PrepareMask(*color) : fPattern->PrepareMask();
}

void Paint::Forget() {
    fPattern = nullptr;
    fKind = kPlain;
}

Color Paint::SolidColor() const {
    if (fKind == kTransparentColor || fKind == kTransparentPair) return fColors.first;
    return Color();
}

Color Paint::BlendColor() const { return fKind == kBlendColor ? fColors.first : Color(); }

ColorPair Paint::Colors() const { return fKind == kTransparentPair ? fColors : ColorPair(); }

bool Paint::Equals(const Paint& other) const {
    // Patterns compare by pointer. A copy has a SurfaceRef of its own, so it does not equal its
    // source even when both refer to one surface.
    return fKind == other.fKind && fPattern == other.fPattern && fColors.Equals(other.fColors);
}

int32_t Paint::PatternQuery() const { return fPattern != nullptr ? fPattern->HasAlpha() : 0; }

Rect Paint::PatternBounds() const {
    Rect bounds;
    if (fPattern != nullptr) fPattern->GetBounds(bounds);
    return bounds;
}

int32_t Paint::DrawPattern(SurfaceRef& target, const Rect& sourceRect, const Rect& targetRect,
                           const RegionHolder& clip) const {
    if (fPattern == nullptr) return 0;
    // The temporary plain Paint keeps this Paint's own kind out of the copy.
    return SurfaceRef::CopyBitsFrom(*fPattern, target, sourceRect, targetRect, clip, Paint());
}

int32_t Paint::DrawPatternImage(Window* target, const Rect& sourceRect,
                                const Rect& targetRect, const RegionHolder& clip) const {
    if (fPattern == nullptr) return 0;
    return fPattern->DrawImage(target, sourceRect, targetRect, clip, Paint());
}
