#pragma once

// One block of text shown as an element: a string in one font, its colours, an
// alignment, a background mode and an optional drop shadow, drawn with GDI's
// DrawText into whatever surface it is given.
// (1) The element sizes itself: every change of text, font or wrapping width
//     measures the text with word breaking, and the text rectangle and the
//     frame become the extent of the laid-out text, top-left at (0, 0).
// (2) The frame differs from the text rectangle only after SetBounds, which
//     gives the frame the caller's bottom; drawing is then held to the frame.
// (3) Every change of what is shown is bracketed by two invalidations; colour
//     and alignment changes invalidate once, after the change.
// (4) Text elements are copied by value (list lines are): a copy takes every
//     field but the shadow flag.

#include <cstdint>

#include "core/Color.h"
#include "core/Font.h"
#include "core/Paint.h"
#include "core/Rect.h"
#include "core/String.h"
#include "media/FramedElement.h"

class DcSurface;
class FillElement;

namespace kestro::host {
class GdiObject;
}

class TextElement : public FramedElement {
public:
    // The wrapping width when none is given.
    static constexpr uint32_t WidthLimit = 2147483647;
    // The widest rectangle DrawText measures in; a text measured at
    // WidthLimit wraps only at the line breaks it holds.
    static constexpr uint32_t kMeasureLimit = 2147450879;

    // Alignment codes; any other value draws as left.
    static constexpr int32_t kCentered = 0;
    static constexpr int32_t kLeft = 1;
    static constexpr int32_t kRight = 2;
    // Background modes; any other value draws as transparent.
    static constexpr int32_t kTransparent = 0;
    static constexpr int32_t kOpaque = 1;

    TextElement();
    TextElement(const TextElement& other);
    TextElement& operator=(const TextElement& other);
    ~TextElement() override;

    // --- Setters that measure again ---
    // Wrap at the current text rectangle's width, or only at line breaks when
    // that width is 0.
    void SetText(const String& text);
    void SetFont(const Font& font);
    // Wrap only at line breaks.
    bool SetTextAndFont(const String& text, const Font& font);
    bool SetTextFontAndWidth(const String& text, int32_t width, const Font& font);
    void SetWrapWidth(uint32_t width);
    // SetFont and SetWrapWidth in one, the text measured once.
    void SetFontAndWrapWidth(const Font& font, uint32_t width);
    // Wraps at the rectangle's width; the frame then takes the rectangle's
    // bottom, the text rectangle keeps the measured height.
    bool SetBounds(const Rect& bounds) override;

    // --- Setters that keep the extent ---
    void SetColor(const Color& color);
    void SetSecondColor(const Color& color);
    void SetAlignment(int32_t alignment);
    // The empty Paint makes the element opaque, any other transparent; the
    // Paint's colour is not kept. No invalidation.
    bool SetFill(const Paint& fill) override;
    // Non-zero: transparent text is first drawn in black one pixel right and down.
    void SetShadow(int32_t shadow);
    // The frame as given, bracketed by two invalidations; the text is not
    // measured again.
    void SetFrame(const Rect& frame);
    // These three do not invalidate: their callers do, or measure again.
    void SetTextOnly(const String& text);
    Rect SetTextRect(const Rect& rect);
    void ResetAttributes();

    // --- Reading ---
    SafeString GetText() const { return fText; }
    Rect Frame() const { return fFrame; }
    Rect TextRect() const { return fTextRect; }
    Font GetFont() const { return fFont; }
    Color GetTextColor() const { return fTextColor; }
    Color GetBackgroundColor() const { return fBackgroundColor; }
    int32_t GetAlignment() const { return fAlignment; }
    int32_t GetBackgroundMode() const { return fBackgroundMode; }
    int32_t GetShadow() const { return fShadow; }
    Rect GetBounds() override { return fFrame; }
    bool HasFill() override { return true; }
    // Opaque: the empty Paint; transparent: a solid Paint of the background
    // colour, the colour a copy of the text's image must leave out.
    Paint GetFill() override;

    // The extent of the text laid out at width (clamped to 1..kMeasureLimit),
    // its width never beyond it; all zero for an empty text.
    Rect Measure(uint32_t width) const;

    // --- Loading ---
    // A string of the program's own table (at most 255 characters), in the
    // system font; a missing or empty string keeps the old text.
    bool OpenResource(int32_t resourceId, int32_t resourceType) override;
    bool OpenResourceWithFont(int32_t resourceId, const Font& font);
    bool Open(const String& path) override;
    bool OpenFile(const String& path, int32_t format) override;
    // The NUL-terminated text at position; the format is not used. Answers
    // IsOpen, so a failed read over an old text still answers true.
    bool OpenData(FileAccess& file, uint32_t position, int32_t format) override;
    void Close() override;
    bool IsOpen() override { return !fText.IsEmpty(); }

    // --- Drawing ---
    // Two all-zero rectangles draw the whole frame at the origin.
    bool Draw(SurfaceRef& target, const Rect& source, const Rect& destination,
              const RegionHolder& clip) override;
    // Through a device context for the surface's kind; false for a picture
    // surface or none.
    bool DrawOnSurface(SurfaceRef& target, const Rect& source, const Rect& destination,
                       const RegionHolder& clip);
    bool DrawWithDc(DcSurface& dc, const Rect& source, const Rect& destination, const RegionHolder& clip);
    // Fills target (a fill element) over this frame with the background colour
    // at the screen's depth and draws the text on it; a non-zero time refuses.
    bool RenderInto(DisplayElement* target, const ScaledTime& time) override;

    PixelDepth GetDepth() override { return PixelDepth(24); }
    bool SetDepth(const PixelDepth&) override { return false; }
    int32_t MemoryKB() override;

private:
    // Both rectangles become the text's extent laid out at width.
    void TakeMeasure(uint32_t width);
    // Invalidate, change, TakeMeasure, invalidate.
    template <typename Change>
    void Remeasure(uint32_t width, Change change);
    // The width SetText and SetFont wrap at.
    uint32_t CurrentWrapWidth() const;
    bool LoadResourceText(int32_t resourceId, const Font* font);
    void CopyFields(const TextElement& other);

    SafeString fText;
    Rect fTextRect;
    Rect fFrame;
    Font fFont;
    Color fTextColor;
    Color fBackgroundColor;
    int32_t fAlignment = kLeft;
    int32_t fBackgroundMode = kTransparent;
    int32_t fShadow = 0;
};
