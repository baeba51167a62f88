/*
 * Measures, loads and draws one block of word-wrapped text through GDI. The setters that alter the
 * extent go through Remeasure, and the loaders call TakeMeasure themselves; both lay the text out
 * in a temporary device context and store the result in fTextRect and fFrame. Drawing runs from
 * Draw through DrawOnSurface to DrawWithDc, which moves those stored rectangles to the destination
 * instead of measuring again. The rectangles must therefore be up to date before a draw, and
 * measuring and drawing must use the same font and wrapping flags.
 */
#include "media/TextElement.h"

#include <algorithm>

#include "core/Path.h"
#include "core/Region.h"
#include "core/SurfaceRef.h"
#include "graphics/DcSurface.h"
#include "host/gdi/GdiObjects.h"
#include "media/FillElement.h"
#include "platform/FileAccess.h"

namespace gdi = kestro::host;

namespace {

// Measure and DrawWithDc share these flags so that lines break at the same places in both. With
// the no-prefix flag an ampersand is drawn as itself and does not underline the next character.
constexpr uint32_t kTextFormat = gdi::kDtWordBreak | gdi::kDtNoPrefix;
// The bytes an element holds besides its text, for MemoryKB.
constexpr int64_t kElementBytes = 172;

// The element's font selected into a device context for one operation. The
// device context draws with the font's own handle through a font object lent
// it; the previous font goes back and the loan ends when this goes.
class SelectedFont {
public:
    SelectedFont(DcSurface& dc, const Font& font) : fDc(dc), fLoan(gdi::CreateFontForHandle(font.Handle())) {
        if (fLoan != nullptr) fPrevious = dc.Select(fLoan);
    }
    // The order matters: GDI does not delete a font that is still selected, so the previous one
    // goes back first. The device context must outlive this object, which is why callers declare
    // it earlier.
    ~SelectedFont() {
        if (fPrevious != nullptr) fDc.Select(fPrevious);
        if (fLoan != nullptr) gdi::DeleteObject(fLoan);
    }
    SelectedFont(const SelectedFont&) = delete;
    SelectedFont& operator=(const SelectedFont&) = delete;

private:
    DcSurface& fDc;
    gdi::GdiFont* fLoan;
    gdi::GdiObject* fPrevious = nullptr;
};

uint32_t ClampedWidth(uint32_t width)
{
    // A width of 0 would leave no room to lay text out in, so it becomes 1; WidthLimit comes down
    // to kMeasureLimit, which still fits the int32_t that Measure casts to.
    if (width == 0) return 1;
    return std::min(width, TextElement::kMeasureLimit);
}

Rect Moved(const Rect& rect, int32_t dx, int32_t dy)
{
    Rect moved = rect;
    moved.Offset(Point(dx, dy));
    return moved;
}

}  // namespace

// --- Construction ---

TextElement::TextElement() { ResetAttributes(); }

TextElement::TextElement(const TextElement& other) : FramedElement()
{
    ResetAttributes();
    Invalidate();
    CopyFields(other);
    Invalidate();
}

TextElement& TextElement::operator=(const TextElement& other)
{
    if (this == &other) return *this;
    Invalidate();
    CopyFields(other);
    Invalidate();
    return *this;
}

TextElement::~TextElement() = default;

// fShadow is left out, so an assigned element keeps its own shadow flag while a copy-constructed
// one has the 0 that ResetAttributes gave it.
void TextElement::CopyFields(const TextElement& other)
{
    fText.Assign(other.fText);
    fTextRect = other.fTextRect;
    fFrame = other.fFrame;
    fFont = other.fFont;
    fTextColor = other.fTextColor;
    fBackgroundColor = other.fBackgroundColor;
    fAlignment = other.fAlignment;
    fBackgroundMode = other.fBackgroundMode;
}

// --- Measuring setters ---

Rect TextElement::Measure(uint32_t width) const
{
    if (fText.IsEmpty()) return Rect();
    LocalDcSurface dc;
    SelectedFont font(dc, fFont);
    const Size size = dc.TextSizeInWidth(fText, static_cast<int32_t>(ClampedWidth(width)), kTextFormat);
    return Rect(0, 0, size.width, size.height);
}

void TextElement::TakeMeasure(uint32_t width)
{
    fFrame = Measure(width);
    fTextRect = fFrame;
}

template <typename Change>
void TextElement::Remeasure(uint32_t width, Change change)
{
    // The first call marks the old frame and the one after TakeMeasure the new frame; with only
    // one of them, text that shrinks or grows would leave part of the change unpainted. The width
    // was worked out by the caller before change runs, so it comes from the old text.
    Invalidate();
    change();
    TakeMeasure(width);
    Invalidate();
}

uint32_t TextElement::CurrentWrapWidth() const
{
    // The rectangle holds the measured extent, not the width once asked for. After a text that
    // came out 80 wide, SetText wraps the next one at 80, even if the element was first wrapped at
    // 200.
    const uint32_t width = fTextRect.Width();
    return width != 0 ? width : WidthLimit;
}

void TextElement::SetText(const String& text)
{
    Remeasure(CurrentWrapWidth(), [&] { fText.Assign(text); });
}

void TextElement::SetFont(const Font& font)
{
    Remeasure(CurrentWrapWidth(), [&] { fFont = font; });
}

bool TextElement::SetTextAndFont(const String& text, const Font& font)
{
    return SetTextFontAndWidth(text, static_cast<int32_t>(WidthLimit), font);
}

bool TextElement::SetTextFontAndWidth(const String& text, int32_t width, const Font& font)
{
    Remeasure(static_cast<uint32_t>(width), [&] {
        fText.Assign(text);
        fFont = font;
    });
    return true;
}

void TextElement::SetWrapWidth(uint32_t width)
{
    Remeasure(width, [] {});
}

void TextElement::SetFontAndWrapWidth(const Font& font, uint32_t width)
{
    Remeasure(width, [&] { fFont = font; });
}

bool TextElement::SetBounds(const Rect& bounds)
{
    // Wrapping comes first because it overwrites the frame. Only the width and bottom of bounds
    // count: (10, 10, 110, 50) wraps at 100 and leaves a frame from (0, 0) down to 50.
    SetWrapWidth(bounds.Width());
    fFrame.bottom = bounds.bottom;
    return true;
}

// --- Attribute setters ---

void TextElement::SetColor(const Color& color)
{
    fTextColor = color;
    Invalidate();
}

void TextElement::SetSecondColor(const Color& color)
{
    fBackgroundColor = color;
    Invalidate();
}

void TextElement::SetAlignment(int32_t alignment)
{
    fAlignment = alignment;
    Invalidate();
}

void TextElement::SetShadow(int32_t shadow)
{
    fShadow = shadow;
    Invalidate();
}

bool TextElement::SetFill(const Paint& fill)
{
    fBackgroundMode = fill.Equals(Paint()) ? kOpaque : kTransparent;
    return true;
}

Paint TextElement::GetFill()
{
    if (fBackgroundMode != 0) return Paint();
    return Paint(fBackgroundColor);
}

void TextElement::SetTextOnly(const String& text) { fText.Assign(text); }

Rect TextElement::SetTextRect(const Rect& rect)
{
    fTextRect = rect;
    return fTextRect;
}

void TextElement::SetFrame(const Rect& frame)
{
    Invalidate();
    fFrame = frame;
    Invalidate();
}

void TextElement::ResetAttributes()
{
    fFont.SetSystemFont();
    fAlignment = kLeft;
    fBackgroundMode = kTransparent;
    fTextColor = Color::FromStandard(Color::kWhite);
    fBackgroundColor = Color::FromStandard(Color::kBlack);
    fShadow = 0;
}

// Rounds down: 851 characters give 1023 bytes and so 0, 852 give 1.
int32_t TextElement::MemoryKB() { return static_cast<int32_t>((int64_t{fText.Length()} + kElementBytes) / 1024); }

// --- Loading ---

bool TextElement::LoadResourceText(int32_t resourceId, const Font* font)
{
    Invalidate();
    ResetAttributes();
    const bool found = fText.LoadString(static_cast<uint32_t>(resourceId)) != 0;
    // Must follow ResetAttributes, which puts the system font back, and precede TakeMeasure, which
    // lays the text out in fFont. The measuring is needed even when no string was found, since the
    // old text may now have another font.
    if (font != nullptr) fFont = *font;
    TakeMeasure(WidthLimit);
    if (found) Invalidate();
    return found;
}

bool TextElement::OpenResource(int32_t resourceId, int32_t) { return LoadResourceText(resourceId, nullptr); }

bool TextElement::OpenResourceWithFont(int32_t resourceId, const Font& font)
{
    return LoadResourceText(resourceId, &font);
}

bool TextElement::Open(const String& path) { return OpenFile(path, 4); }

bool TextElement::OpenFile(const String& path, int32_t format)
{
    FileAccess file(Path(path), FileAccess::kRead);
    return OpenData(file, 0, format);
}

bool TextElement::OpenData(FileAccess& file, uint32_t position, int32_t)
{
    Invalidate();
    ResetAttributes();
    // When the file is not open or the seek fails, the old text stays and is measured again in the
    // system font.
    if (file.IsOpen() && file.SeekTo(position)) fText.Assign(file.ReadTerminatedText());
    TakeMeasure(WidthLimit);
    const bool open = IsOpen();
    if (open) Invalidate();
    return open;
}

void TextElement::Close()
{
    Invalidate();
    fText.Assign("");
}

// --- Drawing ---

bool TextElement::Draw(SurfaceRef& target, const Rect& source, const Rect& destination,
                       const RegionHolder& clip)
{
    // Two default rectangles stand for "no placement given"; one of them alone is taken as it is.
    const Rect zero;
    if (source == zero && destination == zero) return DrawOnSurface(target, Frame(), GetDrawBounds(), clip);
    return DrawOnSurface(target, source, destination, clip);
}

bool TextElement::DrawOnSurface(SurfaceRef& target, const Rect& source, const Rect& destination,
                                const RegionHolder& clip)
{
    return DrawThroughDc(target, [&](DcSurface& dc) { return DrawWithDc(dc, source, destination, clip); });
}

// Differs from the drawing this element was modelled on in two ways, both
// about the clip: a clip that misses the frame draws nothing (it used to
// draw the text unclipped), and the shadow is held to the same clip as the
// text (it used to be drawn unclipped, darkening text outside the area being
// redrawn). Without a clip, text whose frame was cut short by SetBounds is
// still held to the frame.
bool TextElement::DrawWithDc(DcSurface& dc, const Rect& source, const Rect& destination, const RegionHolder& clip)
{
    if (dc.GetDc() == nullptr) return false;
    SelectedFont font(dc, fFont);
    uint32_t format = kTextFormat;
    if (fAlignment == kCentered) {
        format |= gdi::kDtCenter;
    } else if (fAlignment == kRight) {
        format |= gdi::kDtRight;
    }
    dc.SetBkMode(fBackgroundMode == kOpaque ? gdi::kOpaque : gdi::kTransparent);

    // Only the top-left corners place the text; nothing is scaled. Source (0, 0) and destination
    // (30, 40) move a text rectangle of (0, 0, 80, 16) to (30, 40, 110, 56).
    const int32_t dx = destination.left - source.left;
    const int32_t dy = destination.top - source.top;
    bool clipped = false;
    if (!clip.IsEmpty() || !(fFrame == fTextRect)) {
        RegionHolder area;
        area = Moved(fFrame, dx, dy);
        if (!clip.IsEmpty()) area.Intersect(clip);
        // Nothing visible counts as success, and no clip has been selected yet that would need
        // undoing.
        if (area.CoversNothing()) return true;
        // The clip is in device coordinates.
        const Point view = dc.GetViewportOrigin();
        const Point window = dc.GetWindowOrigin();
        // Device is logical minus window origin plus viewport origin: x 10 with window 5 and
        // viewport 20 becomes 25.
        area.Offset(view.x - window.x, view.y - window.y);
        dc.SelectClip(&area.GetRegion());
        clipped = true;
    }

    // Drawn before the text so that the text lies over it.
    if (fShadow != 0 && fBackgroundMode == kTransparent) {
        dc.SetTextColor(Color::FromStandard(Color::kBlack));
        Rect shadow = Moved(destination, 1, 1);
        dc.DrawText(fText, shadow, format);
    }
    dc.SetTextColor(fTextColor);
    if (fBackgroundMode == kOpaque) dc.SetBkColor(fBackgroundColor);
    Rect text = Moved(fTextRect, dx, dy);
    dc.DrawText(fText, text, format);
    // The device context belongs to the caller, whose later drawing must not be held to this
    // text's area.
    if (clipped) dc.SelectClip(nullptr);
    return true;
}

bool TextElement::RenderInto(DisplayElement* target, const ScaledTime& time)
{
    if (time.Count() != 0) return false;
    // A null target or one of another type ends as null here and is refused.
    auto* fill = dynamic_cast<FillElement*>(target);
    if (fill == nullptr) return false;
    if (Element::FillRectColor(*fill, fBackgroundColor, fFrame, PixelDepth(33)) == 0) return false;
    fill->Invalidate();
    return DrawOnSurface(*fill->SurfaceOf(), fFrame, fFrame, RegionHolder());
}
