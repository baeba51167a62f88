/*
 * Shows modal message boxes by drawing them into the display's own frame and running an event loop
 * until a button is chosen. ShowMessage and ShowChoice each fill a Request for Run, which makes
 * the fonts, lets LayOut place everything in fLayout, saves the pixels underneath, and calls Draw
 * again whenever the focus or the pressed button changes. At the end the saved pixels, the tint
 * and the cursor's visibility are put back. LayOut and Draw use fText and fTitle unchecked, so
 * MakeFonts must have succeeded before them.
 */
#include "host/WindowDialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "host/TextEncoding.h"
#include "host/VirtualKeys.h"

namespace kestro::host {

namespace {

// Colours, 0x00RRGGBB.
constexpr uint32_t kFace = 0xD4D0C8;
constexpr uint32_t kHighlight = 0xFFFFFF;
constexpr uint32_t kShadow = 0x808080;
constexpr uint32_t kDarkShadow = 0x404040;
constexpr uint32_t kTitleBar = 0x0A246A;
constexpr uint32_t kTitleInk = 0xFFFFFF;
constexpr uint32_t kInk = 0x000000;

// Sizes in pixels.
constexpr int32_t kScreenMargin = 16;  // kept free between a box and the frame's edges
constexpr int32_t kBorder = 3;         // the raised edge and a line of face inside it
constexpr int32_t kPadding = 12;
constexpr int32_t kIconSize = 32;
constexpr int32_t kMinBoxWidth = 240;
constexpr int32_t kButtonMinWidth = 80;
constexpr int32_t kButtonLabelPadding = 12;
constexpr int32_t kButtonGap = 8;
constexpr int32_t kFontCellHeight = 16;

// A box has nothing to do between events; this only bounds one sleep.
constexpr uint32_t kWaitMs = 500;

constexpr char kEllipsis = '\x85';  // Windows-1252

// One button of a standard box. The '&' in label marks the letter that presses it, as
// ButtonLabel::Parse reads it.
struct Choice {
    DialogResult result;
    const char* label;
};

// The buttons from left to right. The first has the focus when the box opens, and is also the
// answer when no fonts can be made. The last return serves a value that no case names.
std::vector<Choice> ChoicesOf(DialogButtons buttons) {
    switch (buttons) {
        case DialogButtons::Ok: return {{DialogResult::Ok, "&OK"}};
        case DialogButtons::OkCancel: return {{DialogResult::Ok, "&OK"}, {DialogResult::Cancel, "&Cancel"}};
        case DialogButtons::YesNo: return {{DialogResult::Yes, "&Yes"}, {DialogResult::No, "&No"}};
        case DialogButtons::YesNoCancel:
            return {{DialogResult::Yes, "&Yes"}, {DialogResult::No, "&No"}, {DialogResult::Cancel, "&Cancel"}};
        case DialogButtons::RetryCancel:
            return {{DialogResult::Retry, "&Retry"}, {DialogResult::Cancel, "&Cancel"}};
        case DialogButtons::AbortRetryIgnore:
            return {{DialogResult::Abort, "&Abort"}, {DialogResult::Retry, "&Retry"},
                    {DialogResult::Ignore, "&Ignore"}};
    }
    return {{DialogResult::Ok, "&OK"}};
}

// Mixes each colour channel separately: coverage 0 leaves under, 255 gives over. Integer division
// cuts towards zero, so 127 is added or subtracted to round to the nearest value in both
// directions. At coverage 100, a channel going from 0 to 10 becomes 1127 / 255 = 4, and one going
// from 10 to 0 becomes 10 - 4 = 6.
uint32_t Blend(uint32_t under, uint32_t over, uint8_t coverage) {
    auto channel = [&](int shift) {
        const int32_t a = static_cast<int32_t>(under >> shift & 0xFFu);
        const int32_t b = static_cast<int32_t>(over >> shift & 0xFFu);
        return static_cast<uint32_t>(a + ((b - a) * coverage + (b >= a ? 127 : -127)) / 255) << shift;
    };
    return channel(16) | channel(8) | channel(0);
}

// The rectangle is cut to clip and to the frame first, so callers may pass one that reaches beyond
// either.
void Fill(Frame& frame, const PixelRect& clip, const PixelRect& rect, uint32_t colour) {
    const PixelRect r = rect.Intersect(clip).Intersect(frame.Bounds());
    for (int32_t y = r.top; y < r.bottom; ++y) {
        std::fill(&frame.At(r.left, y), &frame.At(r.left, y) + r.Width(), colour);
    }
}

// A two-pixel edge inside rect: raised lit from the top left, or sunken.
void Edge(Frame& frame, const PixelRect& clip, const PixelRect& r, bool sunken) {
    const uint32_t outerLit = sunken ? kDarkShadow : kHighlight;
    const uint32_t outerDark = sunken ? kHighlight : kDarkShadow;
    const uint32_t innerLit = sunken ? kShadow : kFace;
    const uint32_t innerDark = sunken ? kFace : kShadow;
    // Draws a ring one pixel wide. The dark sides run the full length and the lit ones stop a
    // pixel short, so the top right and bottom left corners are dark.
    auto frameOf = [&](const PixelRect& q, uint32_t lit, uint32_t dark) {
        Fill(frame, clip, {q.left, q.bottom - 1, q.right, q.bottom}, dark);
        Fill(frame, clip, {q.right - 1, q.top, q.right, q.bottom}, dark);
        Fill(frame, clip, {q.left, q.top, q.right - 1, q.top + 1}, lit);
        Fill(frame, clip, {q.left, q.top, q.left + 1, q.bottom - 1}, lit);
    };
    frameOf(r, outerLit, outerDark);
    frameOf({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, innerLit, innerDark);
}

// Every other pixel of the rectangle's outline.
void DottedOutline(Frame& frame, const PixelRect& clip, const PixelRect& r, uint32_t colour) {
    for (int32_t x = r.left; x < r.right; x += 2) {
        Fill(frame, clip, {x, r.top, x + 1, r.top + 1}, colour);
        Fill(frame, clip, {x, r.bottom - 1, x + 1, r.bottom}, colour);
    }
    for (int32_t y = r.top; y < r.bottom; y += 2) {
        Fill(frame, clip, {r.left, y, r.left + 1, y + 1}, colour);
        Fill(frame, clip, {r.right - 1, y, r.right, y + 1}, colour);
    }
}

}  // namespace

// A font with the glyphs drawn so far, kept for the boxes to come.
struct WindowDialogs::Typeface {
    std::unique_ptr<FontHandle> font;
    std::array<std::optional<GlyphImage>, 256> glyphs;

    explicit Typeface(std::unique_ptr<FontHandle> made) : font(std::move(made)) {}

    // A character the font lacks is drawn as '?'.
    const GlyphImage& Glyph(uint8_t character) {
        // A failed lookup stores a copy of the '?' glyph, so the font is asked once for each
        // character. The reference stays good through the nested call because the array does not
        // move its elements. The test for '?' ends the recursion in a font that lacks that
        // character as well.
        std::optional<GlyphImage>& slot = glyphs[character];
        if (!slot.has_value()) {
            GlyphImage glyph;
            if (!font->RenderGlyph(character, glyph) && character != '?') glyph = Glyph('?');
            slot = std::move(glyph);
        }
        return *slot;
    }
    // Adds up the same advances by which Draw moves its pen, so measured and drawn text agree. The
    // cast matters for bytes from 0x80 up, which would be negative indexes where char is signed.
    int32_t Width(std::string_view text) {
        int32_t width = 0;
        for (char c : text) width += Glyph(static_cast<uint8_t>(c)).advance;
        return width;
    }
    int32_t Ascent() const { return font->Metrics().ascent; }
    int32_t Height() const { return font->Metrics().height; }
    int32_t LineHeight() const { return font->Metrics().height + font->Metrics().externalLeading; }

    // The text, or as much of it as fits in width followed by an ellipsis;
    // always the ellipsis when cut is set.
    std::string Fitted(std::string text, int32_t width, bool cut = false) {
        if (!cut && Width(text) <= width) return text;
        while (!text.empty() && Width(text) + Glyph(static_cast<uint8_t>(kEllipsis)).advance > width) text.pop_back();
        // When not even the ellipsis fits, the text is emptied and the ellipsis is returned alone,
        // wider than width.
        return text + kEllipsis;
    }

    // Draws text with the pen starting at x and the baseline at y, inside clip;
    // the pen's end.
    int32_t Draw(Frame& frame, const PixelRect& clip, int32_t x, int32_t y, std::string_view text,
                 uint32_t colour) {
        const PixelRect limit = clip.Intersect(frame.Bounds());
        for (char c : text) {
            const GlyphImage& glyph = Glyph(static_cast<uint8_t>(c));
            for (int32_t row = 0; row < glyph.height; ++row) {
                // glyph.top counts the rows from the glyph's first row down to the baseline: with
                // y at 100 and top at 12, drawing starts in row 88.
                const int32_t py = y - glyph.top + row;
                if (py < limit.top || py >= limit.bottom) continue;
                for (int32_t column = 0; column < glyph.width; ++column) {
                    const int32_t px = x + glyph.left + column;
                    if (px < limit.left || px >= limit.right) continue;
                    const uint8_t coverage =
                        glyph.coverage[static_cast<size_t>(row) * static_cast<size_t>(glyph.width) +
                                       static_cast<size_t>(column)];
                    if (coverage != 0) frame.At(px, py) = Blend(frame.At(px, py), colour, coverage);
                }
            }
            // The pen moves on for clipped glyphs too, so the returned end does not depend on
            // clip.
            x += glyph.advance;
        }
        return x;
    }

    // The text in lines no wider than width: broken at its line breaks and
    // between words, and inside a word wider than a line.
    std::vector<std::string> Wrap(std::string_view text, int32_t width) {
        std::vector<std::string> lines;
        std::string paragraph;
        // Turns the collected paragraph into lines by adding words as long as they fit, then
        // empties it for the next one.
        auto wrapParagraph = [&] {
            std::string line;
            size_t at = 0;
            // The position after the last word is size + 1, which ends the loop.
            while (at <= paragraph.size()) {
                size_t end = paragraph.find(' ', at);
                if (end == std::string::npos) end = paragraph.size();
                std::string word = paragraph.substr(at, end - at);
                at = end + 1;
                // Two spaces in a row enclose an empty word. Skipping it reduces runs of spaces to
                // one and drops leading ones, so "a  b" becomes "a b".
                if (word.empty()) continue;
                const std::string joined = line.empty() ? word : line + ' ' + word;
                if (Width(joined) <= width) {
                    line = joined;
                    continue;
                }
                if (!line.empty()) lines.push_back(std::move(line));
                // A moved-from string has no specified contents, so it is cleared before it is
                // used again.
                line.clear();
                // A word wider than a line is cut where it stops fitting, a
                // character at least on each line.
                while (Width(word) > width) {
                    size_t fits = 1;
                    while (fits < word.size() && Width(std::string_view(word).substr(0, fits + 1)) <= width) ++fits;
                    lines.push_back(word.substr(0, fits));
                    word.erase(0, fits);
                }
                // What is left of the word opens the next line, and later words may still join it.
                line = std::move(word);
            }
            // Pushed even when empty, which keeps the blank lines of the text.
            lines.push_back(std::move(line));
            paragraph.clear();
        };
        for (size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '\r' || c == '\n') {
                // A carriage return with a line feed after it is one break, and either alone is
                // also one: "a\r\nb" gives two lines, "a\n\rb" three with an empty one between.
                if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
                wrapParagraph();
            } else {
                // A tab becomes a space so that words can be split at it.
                paragraph.push_back(c == '\t' ? ' ' : c);
            }
        }
        // No break follows the last paragraph, so it is wrapped here. Empty text therefore gives
        // one empty line.
        wrapParagraph();
        return lines;
    }
};

// Splits a label into the text to show and the character that presses the button. "&Retry" shows
// "Retry" with marked 0 and key 'R', while "R&&D" shows "R&D" with no mark. Only the first mark
// counts: a later single '&' is dropped and its character shown plainly. An '&' at the very end is
// dropped too.
ButtonLabel ButtonLabel::Parse(std::string_view text) {
    ButtonLabel label;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            label.shown.push_back(text[i]);
            continue;
        }
        if (++i == text.size()) break;
        if (text[i] != '&' && !label.marked.has_value()) {
            label.marked = label.shown.size();
            // For ASCII letters and digits the upper-case byte equals the virtual-key code, so Run
            // can compare it with a key directly.
            label.key = Windows1252UpperCase(static_cast<uint8_t>(text[i]));
        }
        label.shown.push_back(text[i]);
    }
    return label;
}

// The answer given for the Escape key and for closing the window. Each named case must return a
// result that ChoicesOf offers for the same buttons, since ShowMessage looks for the button with
// this result. A box with OK alone answers Ok.
DialogResult EscapeResult(DialogButtons buttons) {
    switch (buttons) {
        case DialogButtons::Ok: return DialogResult::Ok;
        case DialogButtons::YesNo: return DialogResult::No;
        case DialogButtons::AbortRetryIgnore: return DialogResult::Abort;
        case DialogButtons::OkCancel:
        case DialogButtons::YesNoCancel:
        case DialogButtons::RetryCancel: return DialogResult::Cancel;
    }
    return DialogResult::Cancel;
}

WindowDialogs::WindowDialogs(Display& display, EventSource& events, FontService& fonts)
    : fDisplay(display), fEvents(events), fFonts(fonts) {}

// Defined here because the owned Typeface objects can be deleted only where that type is complete.
WindowDialogs::~WindowDialogs() = default;

DialogResult WindowDialogs::ShowMessage(std::string_view caption, std::string_view text, DialogButtons buttons,
                                        DialogIcon icon) {
    const std::vector<Choice> choices = ChoicesOf(buttons);
    Request request{caption, text, icon, {}, std::nullopt};
    for (size_t i = 0; i < choices.size(); ++i) {
        request.buttons.emplace_back(choices[i].label);
        if (choices[i].result == EscapeResult(buttons)) request.escape = i;
    }
    const std::optional<size_t> chosen = Run(request);
    // Run returns nothing when no button matched EscapeResult and the box was cancelled; the first
    // button then stands in.
    return choices[chosen.value_or(0)].result;
}

std::optional<size_t> WindowDialogs::ShowChoice(std::string_view caption, std::string_view text,
                                                const std::vector<std::string>& buttons) {
    // With no escape button, Escape or closing the window returns nothing, as does an empty list.
    // Any other value is an index into buttons.
    return Run(Request{caption, text, DialogIcon::None, buttons, std::nullopt});
}

bool WindowDialogs::MakeFonts() {
    // Fonts are made for the first box and tried only once, so a failure is remembered and later
    // boxes do not ask again.
    if (!fFontsTried) {
        fFontsTried = true;
        FontRequest request;
        request.height = kFontCellHeight;
        if (std::unique_ptr<FontHandle> font = fFonts.CreateFont(request)) {
            fText = std::make_unique<Typeface>(std::move(font));
        }
        // The title uses the same request with only the weight changed.
        request.bold = true;
        if (std::unique_ptr<FontHandle> font = fFonts.CreateFont(request)) {
            fTitle = std::make_unique<Typeface>(std::move(font));
        }
    }
    return fText != nullptr && fTitle != nullptr;
}

// Works out every rectangle of the box in frame coordinates without drawing. It needs at least one
// label, as it divides by their number and subtracts one from it; Run turns away requests without
// buttons first. Widths come first, because the wrapped text decides the height.
DialogLayout WindowDialogs::LayOut(const Request& request, const std::vector<ButtonLabel>& labels) const {
    const Frame& frame = fDisplay.GetFrame();
    DialogLayout layout;
    const int32_t maxWidth = frame.width - 2 * kScreenMargin;
    const int32_t maxHeight = frame.height - 2 * kScreenMargin;
    // In a frame 640 wide, maxWidth is 608 and this is 608 - 6 - 24 = 578. An icon takes 44 of
    // that and leaves 534 for the text.
    const int32_t innerMaxWidth = maxWidth - 2 * kBorder - 2 * kPadding;
    const bool hasIcon = request.icon != DialogIcon::None;
    const int32_t iconSpace = hasIcon ? kIconSize + kPadding : 0;
    const int32_t titleHeight = fTitle->Height() + 4;
    const int32_t lineHeight = fText->LineHeight();
    const int32_t buttonHeight = fText->Height() + 10;

    // The buttons share out the width when their labels would need more.
    const int32_t gaps = kButtonGap * static_cast<int32_t>(labels.size() - 1);
    std::vector<int32_t> widths;
    int32_t buttonsWidth = gaps;
    for (const ButtonLabel& label : labels) {
        widths.push_back(std::max(kButtonMinWidth, fText->Width(label.shown) + 2 * kButtonLabelPadding));
        buttonsWidth += widths.back();
    }
    if (buttonsWidth > innerMaxWidth) {
        // Three buttons in 578 pixels with gaps of 16 get 562 / 3 = 187 each, 577 in all. Draw
        // shortens the labels that no longer fit.
        const int32_t each = (innerMaxWidth - gaps) / static_cast<int32_t>(labels.size());
        std::fill(widths.begin(), widths.end(), each);
        buttonsWidth = gaps + each * static_cast<int32_t>(labels.size());
    }

    // The three paddings lie below the title, between the contents and the buttons, and below the
    // buttons.
    const int32_t fixedHeight = 2 * kBorder + titleHeight + 3 * kPadding + buttonHeight;
    // With a font 16 high and no leading, fixedHeight is 6 + 20 + 36 + 26 = 88. A frame 480 high
    // then has room for (448 - 88) / 16 = 22 lines. At least one line is kept, so back() below has
    // an element to shorten.
    const size_t maxLines = static_cast<size_t>(std::max(1, (maxHeight - fixedHeight) / lineHeight));
    layout.lines = fText->Wrap(request.text, innerMaxWidth - iconSpace);
    if (layout.lines.size() > maxLines) {
        layout.lines.resize(maxLines);
        // The ellipsis is forced even when this line fits, to show that lines after it were
        // dropped.
        layout.lines.back() = fText->Fitted(layout.lines.back(), innerMaxWidth - iconSpace, true);
    }
    int32_t textWidth = 0;
    for (const std::string& line : layout.lines) textWidth = std::max(textWidth, fText->Width(line));
    const int32_t textHeight = lineHeight * static_cast<int32_t>(layout.lines.size());
    const int32_t contentHeight = std::max(hasIcon ? kIconSize : 0, textHeight);

    // The 8 is the margin of 4 pixels that Draw leaves on either side of the caption.
    const int32_t inner = std::max({iconSpace + textWidth, buttonsWidth, fTitle->Width(request.caption) + 8});
    // std::clamp requires the lower bound not to exceed the upper, so the frame must be at least
    // 272 pixels wide. A caption too long for maxWidth is cut in Draw.
    const int32_t width = std::clamp(inner + 2 * kBorder + 2 * kPadding, kMinBoxWidth, maxWidth);
    const int32_t height = fixedHeight + contentHeight;
    const int32_t left = (frame.width - width) / 2;
    const int32_t top = (frame.height - height) / 2;
    layout.box = {left, top, left + width, top + height};
    layout.title = {left + kBorder, top + kBorder, left + width - kBorder, top + kBorder + titleHeight};
    const int32_t contentTop = layout.title.bottom + kPadding;
    const int32_t contentLeft = left + kBorder + kPadding;
    if (hasIcon) layout.icon = {contentLeft, contentTop, contentLeft + kIconSize, contentTop + kIconSize};
    // Text shorter than the icon is centred beside it: one line of 16 starts 8 pixels below the
    // icon's top.
    const int32_t textTop = contentTop + (contentHeight - textHeight) / 2;
    layout.text = {contentLeft + iconSpace, textTop, contentLeft + iconSpace + textWidth, textTop + textHeight};

    const int32_t buttonTop = layout.box.bottom - kBorder - kPadding - buttonHeight;
    int32_t x = left + (width - buttonsWidth) / 2;
    for (int32_t buttonWidth : widths) {
        layout.buttons.push_back({x, buttonTop, x + buttonWidth, buttonTop + buttonHeight});
        x += buttonWidth + kButtonGap;
    }
    return layout;
}

// Paints the whole box afresh from fLayout, so nothing of an earlier focus or pressed state needs
// erasing. It changes only the frame; Run presents the result. focus and pressed are indexes into
// labels, and LayOut must have run with the same labels.
void WindowDialogs::Draw(const Request& request, const std::vector<ButtonLabel>& labels, size_t focus,
                         std::optional<size_t> pressed) {
    Frame& frame = fDisplay.GetFrame();
    const DialogLayout& layout = fLayout;
    const PixelRect& clip = layout.box;
    Fill(frame, clip, layout.box, kFace);
    Edge(frame, clip, layout.box, false);

    Fill(frame, clip, layout.title, kTitleBar);
    const std::string caption = fTitle->Fitted(std::string(request.caption), layout.title.Width() - 8);
    // Typeface::Draw takes a baseline, so the ascent is added to the centred top. A font 16 high
    // with an ascent of 13, in a title 20 high, has its baseline 2 + 13 = 15 below the title's
    // top.
    const int32_t titleBaseline = layout.title.top + (layout.title.Height() - fTitle->Height()) / 2 + fTitle->Ascent();
    fTitle->Draw(frame, layout.title, layout.title.left + 4, titleBaseline, caption, kTitleInk);

    // The rectangle is filled in only for a request with an icon, so an empty one means there is
    // none.
    if (!layout.icon.IsEmpty()) DrawIcon(request.icon);

    int32_t baseline = layout.text.top + fText->Ascent();
    for (const std::string& line : layout.lines) {
        fText->Draw(frame, layout.box, layout.text.left, baseline, line, kInk);
        baseline += fText->LineHeight();
    }

    for (size_t i = 0; i < labels.size(); ++i) {
        PixelRect button = layout.buttons[i];
        const bool down = pressed == i;
        if (i == focus) {
            // The focused button wears a dark outline and a dotted line
            // around its label.
            Fill(frame, clip, button, kInk);
            // Shrunk equally on all sides, so the label keeps its centre when the focus comes or
            // goes.
            button = {button.left + 1, button.top + 1, button.right - 1, button.bottom - 1};
        }
        Fill(frame, clip, button, kFace);
        Edge(frame, clip, button, down);
        // A pressed button's label moves one pixel right and down along with its sunken edge.
        const int32_t shift = down ? 1 : 0;
        const PixelRect inside{button.left + 3, button.top + 3, button.right - 3, button.bottom - 3};
        const std::string shown = fText->Fitted(labels[i].shown, inside.Width() - 4);
        const int32_t x = button.left + (button.Width() - fText->Width(shown)) / 2 + shift;
        const int32_t y = button.top + (button.Height() - fText->Height()) / 2 + fText->Ascent() + shift;
        fText->Draw(frame, inside, x, y, shown, kInk);
        // Fitted may have cut the marked character away, and an index past the shown text gets no
        // underline.
        if (labels[i].marked.has_value() && *labels[i].marked < shown.size()) {
            const size_t at = *labels[i].marked;
            const int32_t from = x + fText->Width(std::string_view(shown).substr(0, at));
            const int32_t to = from + fText->Width(std::string_view(shown).substr(at, 1));
            // Two rows below the baseline, but held inside the button when the label sits low.
            const int32_t under = std::min(y + 2, inside.bottom - 1);
            Fill(frame, inside, {from, under, to, under + 1}, kInk);
        }
        if (i == focus) DottedOutline(frame, clip, {inside.left, inside.top, inside.right, inside.bottom}, kInk);
    }
}

// Paints the shape and then its mark in the title font. Partly covered pixels blend with what is
// already in the frame, so the box's face must be filled first. Every icon but Error and Warning
// is a blue disc, and '!' is the mark for whatever the conditions do not name.
void WindowDialogs::DrawIcon(DialogIcon icon) {
    Frame& frame = fDisplay.GetFrame();
    const PixelRect& r = fLayout.icon;
    const bool triangle = icon == DialogIcon::Warning;
    const uint32_t colour = icon == DialogIcon::Error ? 0xC01818 : triangle ? 0xF0C020 : 0x1850C0;
    const uint32_t ink = triangle ? kInk : kHighlight;
    const char mark = icon == DialogIcon::Error ? 'X' : icon == DialogIcon::Question ? '?' : icon == DialogIcon::Information ? 'i' : '!';
    // Each pixel is covered as far as four by four points inside it fall in
    // the shape: a disc, or a triangle standing on its base.
    const double size = kIconSize;
    // The disc has radius 15 around the point (16, 16). The triangle's half width grows from 0 at
    // y = 1 to 15 at y = 30, and is 7.5 halfway down at y = 15.5.
    auto inside = [&](double x, double y) {
        if (!triangle) {
            const double dx = x - size / 2;
            const double dy = y - size / 2;
            return dx * dx + dy * dy <= (size / 2 - 1) * (size / 2 - 1);
        }
        const double base = size - 2;
        const double half = (y - 1) / (base - 1) * (size / 2 - 1);
        return y >= 1 && y <= base && std::abs(x - size / 2) <= half;
    };
    for (int32_t y = 0; y < kIconSize; ++y) {
        for (int32_t x = 0; x < kIconSize; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) hits += inside(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4) ? 1 : 0;
            }
            if (hits == 0) continue;
            uint32_t& pixel = frame.At(r.left + x, r.top + y);
            // All 16 hits give 255, full colour; 8 hits give 127, about half.
            pixel = Blend(pixel, colour, static_cast<uint8_t>(hits * 255 / 16));
        }
    }
    const GlyphImage& glyph = fTitle->Glyph(static_cast<uint8_t>(mark));
    // The triangle is narrow at the top, so its mark sits 4 pixels lower.
    const int32_t centreY = r.top + kIconSize / 2 + (triangle ? 4 : 0);
    const int32_t x = r.left + (kIconSize - glyph.advance) / 2;
    // Puts the middle of the glyph itself at centreY: with top 12 and height 12 the baseline is 6
    // below it, and the first row 6 above.
    const int32_t baseline = centreY + glyph.top - glyph.height / 2;
    fTitle->Draw(frame, r, x, baseline, std::string(1, mark), ink);
}

// Called after a key has answered the box, to drop the character event that may follow the key
// press; left queued, it would reach the program as typed input. An event of another type is
// handed back.
void WindowDialogs::TakeTypedCharacter() {
    HostEvent next;
    if (!fEvents.Poll(next)) return;
    if (next.type != HostEventType::Char) fEvents.PutBack(next);
}

// Blocks until the box is answered and returns the index of the button. Escape and a request to
// close return request.escape, which may be nothing.
std::optional<size_t> WindowDialogs::Run(const Request& request) {
    if (request.buttons.empty()) return std::nullopt;
    // Without fonts the message goes to stderr and the first button counts as chosen, with no
    // waiting.
    if (!MakeFonts()) {
        std::fprintf(stderr, "%s\n", DialogMessageLine(request.caption, request.text).c_str());
        return size_t{0};
    }
    // A request to end that an earlier box put back, and the program has yet
    // to take, answers this box too, before anything is drawn.
    HostEvent waiting;
    if (fEvents.Poll(waiting)) {
        // Handed back whatever it is: the program still has to see a request to end, and other
        // input is for the loop below.
        fEvents.PutBack(waiting);
        if (EndsTheProgram(waiting)) {
            fCloseRequested = true;
            return request.escape;
        }
    }
    fCloseRequested = false;

    std::vector<ButtonLabel> labels;
    for (const std::string& button : request.buttons) labels.push_back(ButtonLabel::Parse(button));
    fLayout = LayOut(request, labels);

    // Under a tint the box would be dimmed too; instead the frame takes the
    // tint into its pixels while the box shows and the tint is lifted.
    Frame& frame = fDisplay.GetFrame();
    const uint32_t tint = fDisplay.Tint();
    const bool tinted = tint != kNoTint;
    // Tinting changes every pixel, so the whole frame must be saved; otherwise the part under the
    // box is enough.
    const PixelRect kept = tinted ? frame.Bounds() : fLayout.box.Intersect(frame.Bounds());
    std::vector<uint32_t> under;
    under.reserve(static_cast<size_t>(kept.Width()) * static_cast<size_t>(kept.Height()));
    for (int32_t y = kept.top; y < kept.bottom; ++y) {
        under.insert(under.end(), &frame.At(kept.left, y), &frame.At(kept.left, y) + kept.Width());
    }
    if (tinted) {
        for (int32_t y = 0; y < frame.height; ++y) {
            for (int32_t x = 0; x < frame.width; ++x) frame.At(x, y) = TintedPixel(frame.At(x, y), tint);
        }
    }
    // Remembered because the box shows the pointer in any case.
    const bool pointerShown = fDisplay.IsCursorVisible();

    size_t focus = 0;
    std::optional<size_t> armed;    // the button the mouse was pressed on
    bool armedShown = false;        // drawn pressed: the pointer is over it
    auto redraw = [&] {
        Draw(request, labels, focus, armedShown ? armed : std::nullopt);
        fDisplay.Present(fLayout.box);
    };
    // The index of the button at a point, or nothing in the gaps and elsewhere. Right and bottom
    // edges are outside, as in the drawing code.
    auto buttonAt = [&](int32_t x, int32_t y) -> std::optional<size_t> {
        for (size_t i = 0; i < fLayout.buttons.size(); ++i) {
            const PixelRect& b = fLayout.buttons[i];
            if (x >= b.left && x < b.right && y >= b.top && y < b.bottom) return i;
        }
        return std::nullopt;
    };
    const size_t count = labels.size();

    // Drawn only after the saving and tinting above, so that the copy holds the frame's own pixels
    // and the box itself is not tinted.
    Draw(request, labels, focus, std::nullopt);
    fDisplay.Present(kept);
    if (tinted) fDisplay.SetTint(kNoTint);
    fDisplay.ShowCursor(true);

    std::optional<size_t> answer;
    for (bool answered = false; !answered;) {
        HostEvent event;
        if (!fEvents.Wait(event, kWaitMs)) continue;
        switch (event.type) {
            case HostEventType::MouseMove:
                // While the mouse button is held, the armed button looks pressed only with the
                // pointer over it. It is redrawn only when that changes.
                if (armed.has_value() && (buttonAt(event.x, event.y) == armed) != armedShown) {
                    armedShown = !armedShown;
                    redraw();
                }
                break;
            case HostEventType::MouseDown:
            // A press reported as a double click arms a button too; without this case it would be
            // ignored.
            case HostEventType::MouseDoubleClick:
                if (event.button != MouseButton::Left) break;
                if (const std::optional<size_t> hit = buttonAt(event.x, event.y)) {
                    focus = *hit;
                    armed = hit;
                    armedShown = true;
                    redraw();
                }
                break;
            case HostEventType::MouseUp:
                if (event.button != MouseButton::Left || !armed.has_value()) break;
                // Only a release over the button that was pressed answers. Released elsewhere, the
                // press is called off, though the focus stays on that button.
                if (buttonAt(event.x, event.y) == armed) {
                    answer = armed;
                    answered = true;
                } else {
                    armed.reset();
                    armedShown = false;
                    redraw();
                }
                break;
            case HostEventType::KeyDown: {
                const uint16_t key = event.virtualKey;
                const bool back = key == vk::kLeft || (key == vk::kTab && (event.modifiers & kModShift) != 0);
                if (key == vk::kLeft || key == vk::kRight || key == vk::kTab) {
                    // Adding count - 1 steps back without taking an unsigned number below 0: with
                    // three buttons, focus 0 goes to (0 + 2) % 3 = 2. This comes before the repeat
                    // test, so a held key keeps moving the focus.
                    focus = (focus + (back ? count - 1 : 1)) % count;
                    redraw();
                    break;
                }
                // A key held since before the box opened must not answer it.
                if (event.isRepeat) break;
                if (key == vk::kReturn || key == vk::kSpace) {
                    answer = focus;
                    answered = true;
                } else if (key == vk::kEscape) {
                    answer = request.escape;
                    answered = true;
                } else if ((key >= vk::kA && key <= vk::kA + 25) || (key >= vk::k0 && key <= vk::k0 + 9)) {
                    // The range test keeps out keys whose code merely equals a character, as
                    // kDelete equals '.' at 0x2E. When two labels share a key, the first one wins.
                    for (size_t i = 0; i < count && !answered; ++i) {
                        if (labels[i].key == key) {
                            answer = i;
                            answered = true;
                        }
                    }
                }
                if (answered) TakeTypedCharacter();
                break;
            }
            case HostEventType::Char:
                // Letters beyond ASCII have no key code of their own; they
                // press their button by the character typed.
                if (event.character < 0x80) break;
                for (size_t i = 0; i < count && !answered; ++i) {
                    // Both sides are in upper case, so a typed 0xE9 presses a button marked with
                    // 0xC9 or 0xE9.
                    if (labels[i].key == Windows1252UpperCase(event.character)) {
                        answer = i;
                        answered = true;
                    }
                }
                break;
            case HostEventType::Paint:
                // The frame still holds the box and its surroundings, so presenting is enough and
                // nothing is redrawn.
                fDisplay.Present(frame.Bounds());
                break;
            case HostEventType::FocusLost:
                // The release may never arrive here once the focus is gone, so the press is
                // dropped and a later release cannot answer.
                if (armed.has_value()) {
                    armed.reset();
                    armedShown = false;
                    redraw();
                }
                break;
            case HostEventType::Close:
            case HostEventType::Quit:
                // Handed back so that the program still gets it; until it does, any further box
                // ends at once through the check at the start of Run.
                fEvents.PutBack(event);
                fCloseRequested = true;
                answer = request.escape;
                answered = true;
                break;
            default:
                break;
        }
    }

    // Walks the saved pixels in the order in which they were stored, one row of kept at a time.
    auto saved = under.begin();
    for (int32_t y = kept.top; y < kept.bottom; ++y, saved += kept.Width()) {
        std::copy(saved, saved + kept.Width(), &frame.At(kept.left, y));
    }
    // Comes after the untinted pixels are back, so that the tint is not laid over pixels that
    // already carry it.
    if (tinted) fDisplay.SetTint(tint);
    fDisplay.Present(kept);
    fDisplay.ShowCursor(pointerShown);
    return answer;
}

}  // namespace kestro::host
