#pragma once

#include <cstdint>

#include "core/Color.h"
#include "core/EmptyBase.h"
#include "core/Rect.h"

class RegionHolder;
class SurfaceRef;
class Window;

// How one surface is copied onto another: plainly, with a transparent colour,
// blended, or through a mask made from a pattern surface. Every surface copy
// takes one, and drawing elements keep one each.
//
// Every setter starts from Clear, which puts both colours back to black; a Paint
// of kind 0 is left as it is by Clear. Only the pattern kinds hold a pattern.
class Paint : public EmptyBase {
public:
    enum Kind : uint32_t {
        kPlain = 0,
        // The first colour is transparent: pixels of that colour are not copied.
        kTransparentColor = 1,
        // As kTransparentColor, with the first colour of a pair.
        kTransparentPair = 2,
        kBlend = 3,
        // Copied through a mask made from the pattern surface.
        kPattern = 4,
        kUnpreparedPattern = 5,
        // Blended with the first colour as the operation colour.
        kBlendColor = 6,
        // Blended at a fixed level, held in all four bytes of the first colour.
        kBlendLevel = 7,
        // Asks a fill element to choose for itself.
        kAutomatic = 8,
    };

    Paint() = default;
    explicit Paint(const Color& color);
    explicit Paint(const ColorPair& colors);
    // kBlend when blend is set, else kPlain.
    explicit Paint(bool blend);
    // A Paint of kind kAutomatic.
    static Paint Automatic();
    // kPattern (the pattern prepared as a mask) when prepare is set, else
    // kUnpreparedPattern; the Paint refers to the same surface as pattern.
    Paint(const SurfaceRef& pattern, bool prepare);
    // As above, the mask keyed on color.
    Paint(const SurfaceRef& pattern, const Color& color, bool prepare);
    Paint(const Paint& other);
    Paint& operator=(const Paint& other) { return Assign(other); }
    virtual ~Paint();

    // Copies the kind, the colours and the pattern surface (shared by count).
    Paint& Assign(const Paint& other);

    // Back to a plain Paint with black colours, releasing the pattern; nothing
    // for a Paint of kind 0.
    Paint& Clear();
    Paint& SetSolidColor(const Color& color);
    Paint& SetColorPair(const ColorPair& colors);
    Paint& SetBlendColor(const Color& color);
    Paint& SetBlend();
    Paint& SetBlendLevel(uint8_t level);
    Paint& SetKind8();
    // kPattern or kUnpreparedPattern as for the construction. Answers the result
    // of preparing the mask when prepare is set (0 when the pattern has no
    // surface or it cannot be made unique), else 1.
    int32_t SetPattern(const SurfaceRef& pattern, bool prepare);
    int32_t SetPattern(const SurfaceRef& pattern, const Color& color, bool prepare);

    uint32_t Kind() const { return fKind; }
    bool HasKind() const { return fKind != kPlain; }
    SurfaceRef* Pattern() const { return fPattern; }
    // Drops the pattern and the kind without releasing anything, for a Paint
    // whose pattern object has been handed on.
    void Forget();

    // The first colour of a transparent-colour Paint, else all zero.
    Color SolidColor() const;
    // The first colour of a kBlendColor Paint, else all zero.
    Color BlendColor() const;
    // The level of a kBlendLevel Paint (the fourth byte of its colour), else 0.
    uint8_t Level() const { return fKind == kBlendLevel ? fColors.first.extra : 0; }
    // Both colours of a kTransparentPair Paint, else all zero.
    ColorPair Colors() const;
    // Same kind, the same pattern object and equal colours.
    bool Equals(const Paint& other) const;

    // Whether the pattern surface's pixels carry alpha; 0 without a pattern.
    int32_t PatternQuery() const;
    // The pattern surface's bounds; empty without a pattern.
    Rect PatternBounds() const;
    // Copies the pattern surface onto target with a plain Paint; 0 without a
    // pattern.
    int32_t DrawPattern(SurfaceRef& target, const Rect& sourceRect, const Rect& targetRect,
                        const RegionHolder& clip) const;
    // Draws the pattern surface into the window with a plain Paint; 0 without a
    // pattern.
    int32_t DrawPatternImage(Window* target, const Rect& sourceRect,
                             const Rect& targetRect, const RegionHolder& clip) const;

private:
    int32_t TakePattern(const SurfaceRef& pattern, const Color* color, bool prepare);

    // Owned; null unless the kind is kPattern or kUnpreparedPattern (and then
    // also when it could not be allocated).
    SurfaceRef* fPattern = nullptr;
    ColorPair fColors;
    uint32_t fKind = kPlain;
};
