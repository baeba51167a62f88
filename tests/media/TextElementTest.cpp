/*
 * Checks how a text element measures, wraps, changes, copies, loads and draws its text, with one
 * real font as the yardstick. Expected extents come from Advance and Extent, and rects are
 * compared through Describe so that a mismatch prints its coordinates. The drawing tests paint on
 * a surface of one plain colour and read the pixels back with InkColumns, CountColor and Pixels.
 * Where one rule has many inputs, a table of cases feeds a parameterised test. SetUp has to make
 * the font and the line step before the measuring helpers can give a result.
 */
#include "media/TextElement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Milliseconds.h"
#include "core/Region.h"
#include "host/FontService.h"
#include "media/FillElement.h"
#include "platform/FileAccess.h"
#include "tests/core/FakeCoreEnvironment.h"
#include "tests/media/MediaFixtures.h"

namespace KESTRO_UNITY_ID {

using media_test::MakeWorld;
using media_test::PixelAt;
using media_test::PixelHash;

const Color kBlack(0, 0, 0);
const Color kWhite(255, 255, 255);
const Color kGrey(128, 128, 128);
const Color kBlue(0, 0, 255);

// A String may hold a null pointer, which std::string must not be built from, so null reads as
// empty text. The length is passed along, so a NUL inside the text would show up in a comparison.
std::string TextOf(const String& s) { return s.Text() != nullptr ? std::string(s.Text(), s.Length()) : ""; }

// Turns a rect into text such as "(0, 0, 40, 19)", so that a failed EXPECT_EQ prints both rects in
// readable form.
std::string Describe(const Rect& r)
{
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + ")";
}

// Text elements over DejaVu Sans at a 16-pixel em: every width below is the
// font service's own sum of advances, never a number taken from a drawing.
class TextElementTest : public media_test::MediaTest {
protected:
    // A fatal failure here keeps the test body from running, so no test measures with a missing or
    // different font.
    void SetUp() override
    {
        ASSERT_TRUE(fFont.Create("DejaVu Sans", 16, false, false, 0));
        // FaceName has to overwrite the "x". The name is then compared because a substituted face
        // would have other advances than the tests assume.
        String face("x");
        fFont.FaceName(face);
        ASSERT_EQ(TextOf(face), "DejaVu Sans");
        fStep = fFont.Height();
        // A step of 0 would give every expected extent a height of 0.
        ASSERT_GT(fStep, 0);
    }

    // Adds up the advances of one glyph per byte, so it suits plain ASCII text without line
    // breaks. One glyph image is reused because only its advance is read.
    int32_t Advance(std::string_view text) const
    {
        int32_t width = 0;
        kestro::host::GlyphImage glyph;
        for (char c : text) {
            // The cast to an unsigned byte keeps characters above 127 from turning into negative
            // codes where char is signed.
            fFont.Handle()->RenderGlyph(static_cast<uint8_t>(c), glyph);
            width += glyph.advance;
        }
        return width;
    }

    // The extent of lines laid out at a wrapping width: the widest line, held
    // to the width, by one line step per line.
    Rect Extent(const std::vector<std::string>& lines, int64_t width) const
    {
        int32_t widest = 0;
        for (const std::string& line : lines) widest = std::max(widest, Advance(line));
        // The minimum is taken in 64 bits and cannot exceed the widest line, so it fits the cast
        // back. With a widest line of 50, a width of 30 and three lines, the result is 30 wide and
        // three steps high.
        return Rect(0, 0, static_cast<int32_t>(std::min<int64_t>(widest, width)),
                    fStep * static_cast<int32_t>(lines.size()));
    }

    // Declared before the font, so it is constructed first and destroyed last, and the font lives
    // entirely within the environment's lifetime.
    FakeCoreEnvironment fEnvironment;
    Font fFont;
    int32_t fStep = 0;
};

// --- Measuring ---

struct WrapCase {
    const char* name;
    const char* text;
    // The wrapping width is the advance of this text plus delta; null wraps at
    // the limit.
    const char* widthOf;
    // Has no effect when widthOf is null. A delta of -1 makes the width one pixel too small for
    // the text named above.
    int32_t delta;
    // The lines the text should wrap into. Extent uses their number and the widest advance among
    // them.
    std::vector<std::string> lines;
};

// The exact-fit case and the one a pixel narrower pin down the comparison: a line as wide as the
// limit stays whole, and one pixel less sends "three" to a second line. A word wider than the
// limit is not split; it overhangs, and the measured width stops at the limit.
const WrapCase kWrapCases[] = {
    {"TwoLineBreaksAtTheLimit", "alpha\nbe\ngamma delta", nullptr, 0, {"alpha", "be", "gamma delta"}},
    {"CrLfIsOneBreak", "left\r\nright", nullptr, 0, {"left", "right"}},
    {"FitsExactly", "one two three", "one two three", 0, {"one two three"}},
    {"OnePixelShortBreaksBeforeTheLastWord", "one two three", "one two three", -1, {"one two", "three"}},
    {"EveryWordAloneAndTheWidthHeldToTheLimit", "one two three", "one", 0, {"one", "two", "three"}},
    {"AWordLongerThanTheWidthKeepsOneLine", "a extraordinarily b", "a b", 0, {"a", "extraordinarily", "b"}},
    {"BreaksInsideAWrappedParagraph", "one two\nthree four", "one two", 0, {"one two", "three", "four"}},
};

class TextWrapTest : public TextElementTest, public testing::WithParamInterface<WrapCase> {};

TEST_P(TextWrapTest, FrameAndTextRectAreTheExtentOfTheLines)
{
    const WrapCase& c = GetParam();
    // Worked out in 64 bits and narrowed only for the call, while Extent takes the wide value as
    // it is.
    const int64_t width = c.widthOf != nullptr ? Advance(c.widthOf) + c.delta : TextElement::WidthLimit;
    TextElement text;
    ASSERT_TRUE(text.SetTextFontAndWidth(c.text, static_cast<int32_t>(width), fFont));
    const Rect expected = Extent(c.lines, width);
    // Straight after measuring, all three rects agree. SetBounds is what can part the frame from
    // the text rect, as a later test shows.
    EXPECT_EQ(Describe(text.Frame()), Describe(expected));
    EXPECT_EQ(Describe(text.TextRect()), Describe(expected));
    EXPECT_EQ(Describe(text.GetBounds()), Describe(expected));
}

// The lambda makes the case name the last part of the test name, so the names in a table must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Lines, TextWrapTest, testing::ValuesIn(kWrapCases),
                         [](const testing::TestParamInfo<WrapCase>& info) { return info.param.name; });

TEST_F(TextElementTest, EmptyTextMeasuresAsNothing)
{
    TextElement text;
    // Setting an empty text succeeds, yet the element does not count as open afterwards.
    ASSERT_TRUE(text.SetTextAndFont("", fFont));
    EXPECT_EQ(Describe(text.Frame()), Describe(Rect()));
    EXPECT_FALSE(text.IsOpen());
}

TEST_F(TextElementTest, WidthsOutsideTheRangeMeasureAtItsEnds)
{
    TextElement text;
    // Width 0 measures at 1: every word on a line of its own, one pixel wide.
    text.SetTextFontAndWidth("one two", 0, fFont);
    EXPECT_EQ(Describe(text.Frame()), Describe(Rect(0, 0, 1, 2 * fStep)));
    text.SetWrapWidth(0);
    EXPECT_EQ(Describe(text.Frame()), Describe(Rect(0, 0, 1, 2 * fStep)));
    // A negative width is a huge unsigned one: only the line breaks wrap.
    text.SetTextFontAndWidth("one two\nthree", -5, fFont);
    // With INT32_MAX as the width, Extent never trims, so the expected width is the advance of the
    // longer line itself.
    EXPECT_EQ(Describe(text.Frame()), Describe(Extent({"one two", "three"}, INT32_MAX)));
    text.SetWrapWidth(UINT32_MAX);
    EXPECT_EQ(Describe(text.Frame()), Describe(Extent({"one two", "three"}, INT32_MAX)));
}

TEST_F(TextElementTest, SetTextWrapsAtTheTextRectWidthOrOnlyAtLineBreaksWithoutOne)
{
    const int32_t width = Advance("one two");
    TextElement wrapped;
    wrapped.SetTextFontAndWidth("one two", width, fFont);
    // SetText takes no width of its own, so it reuses that of the current text rect. The text
    // breaks in the middle, and the space at the break adds nothing: the frame is exactly as wide
    // as "one two".
    wrapped.SetText("one two one two");
    EXPECT_EQ(Describe(wrapped.Frame()), Describe(Extent({"one two", "one two"}, width)));
    // SetFont wraps the same way.
    wrapped.SetFont(fFont);
    EXPECT_EQ(Describe(wrapped.Frame()), Describe(Extent({"one two", "one two"}, width)));

    TextElement unwrapped;
    // With no text measured yet there is no text rect to take a width from, so the SetText that
    // follows breaks only at the newline.
    unwrapped.SetFont(fFont);
    unwrapped.SetText("one two one two\nthree");
    EXPECT_EQ(Describe(unwrapped.Frame()), Describe(Extent({"one two one two", "three"}, INT32_MAX)));
}

TEST_F(TextElementTest, SetBoundsWrapsAtItsWidthAndTakesItsBottom)
{
    TextElement text;
    text.SetTextAndFont("one two three", fFont);
    const int32_t width = Advance("one two");
    // The width is wrapped at and measured again, but the bottom is taken as given. Two lines of
    // text therefore get a frame only 10 pixels high, while the text rect keeps their full height.
    ASSERT_TRUE(text.SetBounds(Rect(0, 0, width, 10)));
    const Rect measured = Extent({"one two", "three"}, width);
    EXPECT_EQ(Describe(text.TextRect()), Describe(measured));
    EXPECT_EQ(Describe(text.Frame()), Describe(Rect(0, 0, measured.right, 10)));
    // Only the width and the bottom are taken.
    ASSERT_TRUE(text.SetBounds(Rect(50, 7, 50 + width, 40)));
    // The left edge of 50 and the top of 7 are dropped: the frame starts at (0, 0), and the
    // wrapping width is right minus left.
    EXPECT_EQ(Describe(text.Frame()), Describe(Rect(0, 0, measured.right, 40)));
}

// --- Attributes, invalidation, copies ---

TEST_F(TextElementTest, StartsWithTheSystemFontWhiteOnBlackLeftAndTransparent)
{
    TextElement text;
    Font system;
    system.SetSystemFont();
    String face("x"), systemFace("x");
    text.GetFont().FaceName(face);
    system.FaceName(systemFace);
    EXPECT_EQ(TextOf(face), TextOf(systemFace));
    EXPECT_EQ(text.GetFont().Size(), system.Size());
    EXPECT_EQ(text.GetTextColor(), Color::FromStandard(Color::kWhite));
    EXPECT_EQ(text.GetBackgroundColor(), Color::FromStandard(Color::kBlack));
    EXPECT_EQ(text.GetAlignment(), TextElement::kLeft);
    EXPECT_EQ(text.GetBackgroundMode(), TextElement::kTransparent);
    EXPECT_EQ(text.GetShadow(), 0);
    EXPECT_EQ(text.GetDepth().Value(), 24);
    // The element reports a depth of 24, and a request for 8 is refused.
    EXPECT_FALSE(text.SetDepth(PixelDepth(8)));
    EXPECT_TRUE(text.HasFill());
    EXPECT_FALSE(text.HasSurface());
}

TEST_F(TextElementTest, AChangeOfTextDirtiesTheOldAndTheNewExtent)
{
    TextElement text;
    text.SetTextAndFont("a\nb\nc", fFont);
    const Rect tall = text.Frame();
    // Forgets what the first text recorded, so the dirty rect checked below comes from SetText
    // alone.
    text.ClearDirty();
    text.SetText("wide wide wide");
    const Rect wide = text.Frame();
    // The union of both extents, with the right edge of the new frame and the bottom of the old
    // one. Marking only the new extent could leave remains of the old text on screen.
    EXPECT_EQ(Describe(text.DirtyRect()), Describe(Rect(0, 0, wide.right, tall.bottom)));
}

struct AttributeCase {
    const char* name;
    std::function<void(TextElement&)> change;
    bool dirties;
    // Cases that leave the text alone omit this and get the text the test starts with.
    const char* textAfter = "some text";
};

// The last four entries must leave the element clean even though they may change its state.
// SetFill(Paint()), for one, turns the background of a new element opaque without recording
// anything to redraw.
const AttributeCase kAttributeCases[] = {
    {"SetColor", [](TextElement& t) { t.SetColor(kBlue); }, true},
    {"SetSecondColor", [](TextElement& t) { t.SetSecondColor(kBlue); }, true},
    {"SetAlignment", [](TextElement& t) { t.SetAlignment(TextElement::kRight); }, true},
    {"SetShadow", [](TextElement& t) { t.SetShadow(1); }, true},
    {"SetFill", [](TextElement& t) { t.SetFill(Paint()); }, false},
    {"SetTextOnly", [](TextElement& t) { t.SetTextOnly("other"); }, false, "other"},
    {"SetTextRect", [](TextElement& t) { t.SetTextRect(Rect(0, 0, 5, 5)); }, false},
    {"ResetAttributes", [](TextElement& t) { t.ResetAttributes(); }, false},
};

class TextAttributeTest : public TextElementTest, public testing::WithParamInterface<AttributeCase> {};

TEST_P(TextAttributeTest, DirtiesTheFrameOnlyWhenWhatIsShownChanges)
{
    TextElement text;
    text.SetTextAndFont("some text", fFont);
    const Rect frame = text.Frame();
    // Setting the text has already dirtied the element, so that is cleared first and only the
    // setter under test can mark it.
    text.ClearDirty();
    GetParam().change(text);
    EXPECT_EQ(text.IsDirty(), GetParam().dirties);
    if (GetParam().dirties) {
        EXPECT_EQ(Describe(text.DirtyRect()), Describe(frame));
    }
    EXPECT_EQ(TextOf(text.GetText()), GetParam().textAfter);
    // None of them measures again.
    EXPECT_EQ(Describe(text.Frame()), Describe(frame));
}

INSTANTIATE_TEST_SUITE_P(Setters, TextAttributeTest, testing::ValuesIn(kAttributeCases),
                         [](const testing::TestParamInfo<AttributeCase>& info) { return info.param.name; });

TEST_F(TextElementTest, TheFillKeepsOnlyTheBackgroundMode)
{
    TextElement text;
    // Blue differs from both the default black and the red used below, so the last check can tell
    // which colour the answered fill was built from.
    text.SetSecondColor(kBlue);
    EXPECT_TRUE(text.SetFill(Paint()));
    EXPECT_EQ(text.GetBackgroundMode(), TextElement::kOpaque);
    // The fill is rebuilt from the mode: opaque answers an empty Paint, transparent answers a
    // Paint in the background colour.
    EXPECT_TRUE(text.GetFill().Equals(Paint()));
    // A solid red fill makes the element transparent; the fill it answers
    // leaves out the background colour, not red.
    EXPECT_TRUE(text.SetFill(Paint(Color(255, 0, 0))));
    EXPECT_EQ(text.GetBackgroundMode(), TextElement::kTransparent);
    EXPECT_TRUE(text.GetFill().Equals(Paint(kBlue)));
}

TEST_F(TextElementTest, CopiesTakeEverythingButTheShadow)
{
    TextElement original;
    original.SetTextFontAndWidth("one two three", Advance("one two"), fFont);
    // A bottom of 5 makes the frame differ from the text rect, so a copy that mixed up the two
    // would be noticed.
    original.SetBounds(Rect(0, 0, Advance("one two"), 5));
    original.SetColor(kBlue);
    original.SetSecondColor(kGrey);
    original.SetAlignment(TextElement::kCentered);
    original.SetFill(Paint());
    original.SetShadow(1);
    auto expectSame = [&](const TextElement& copy) {
        EXPECT_EQ(TextOf(copy.GetText()), "one two three");
        EXPECT_EQ(Describe(copy.Frame()), Describe(original.Frame()));
        EXPECT_EQ(Describe(copy.TextRect()), Describe(original.TextRect()));
        EXPECT_EQ(copy.GetFont().Size(), 16);
        EXPECT_EQ(copy.GetTextColor(), kBlue);
        EXPECT_EQ(copy.GetBackgroundColor(), kGrey);
        EXPECT_EQ(copy.GetAlignment(), TextElement::kCentered);
        EXPECT_EQ(copy.GetBackgroundMode(), TextElement::kOpaque);
    };
    const TextElement copy(original);
    expectSame(copy);
    // A copy-constructed element starts without a shadow, although the original has one.
    EXPECT_EQ(copy.GetShadow(), 0);

    TextElement assigned;
    assigned.SetShadow(1);
    assigned = original;
    expectSame(assigned);
    // Assignment keeps the target's own shadow. Here both sides have 1, so this alone would not
    // show it; the plain element below stays at 0 after being assigned from an original with 1.
    EXPECT_EQ(assigned.GetShadow(), 1);
    TextElement plain;
    plain = original;
    EXPECT_EQ(plain.GetShadow(), 0);
}

TEST_F(TextElementTest, MemoryCountsTheTextAndTheElementInWholeKilobytes)
{
    // The step from 0 to 1 at 852 characters means that 172 bytes are counted on top of the
    // length: 851 + 172 = 1023 is still 0 KB, and 852 + 172 = 1024 is 1.
    for (const auto& [length, kb] : {std::pair{851u, 0}, std::pair{852u, 1}, std::pair{900u, 1}}) {
        TextElement text;
        text.SetTextOnly(String(std::string(length, 'x').c_str()));
        EXPECT_EQ(text.MemoryKB(), kb) << length;
    }
}

// --- Loading ---

struct FileTextCase {
    const char* name;
    size_t length;
    bool terminated;
};

// The lengths sit around a chunk of 256 bytes. After 255 characters the NUL is the last byte of
// the first chunk; after 256 it is the first byte of the second.
const FileTextCase kFileTextCases[] = {
    {"Empty", 0, true},          {"OneChunkLessOne", 255, true}, {"ExactlyOneChunk", 256, true},
    {"OneChunkAndOne", 257, true}, {"SeveralChunks", 600, true},  {"UnterminatedToTheEnd", 300, false},
};

class TextFileTest : public TextElementTest, public testing::WithParamInterface<FileTextCase> {};

TEST_P(TextFileTest, ReadsUpToTheNulAndLeavesThePositionJustAfterIt)
{
    const FileTextCase& c = GetParam();
    std::string body;
    for (size_t i = 0; i < c.length; ++i) body += static_cast<char>('a' + i % 26);
    std::string bytes = "HEAD" + body;
    // The explicit count of 5 is needed because the literal begins with a NUL; without it the
    // string would be empty.
    if (c.terminated) bytes += std::string("\0tail", 5);
    std::ofstream(fEnvironment.InstallFolder() / "Caption.txt", std::ios::binary) << bytes;

    FileAccess file(Path(String("C:\\Caption.txt")), FileAccess::kRead);
    ASSERT_TRUE(file.IsOpen());
    TextElement text;
    // Set to something other than the default, so the reset done by loading can be seen.
    text.SetAlignment(TextElement::kRight);
    // Offset 4 skips "HEAD". An empty text answers false, although the read itself still moves the
    // position past the NUL.
    EXPECT_EQ(text.OpenData(file, 4, 0), c.length != 0);
    EXPECT_EQ(TextOf(text.GetText()), body);
    // Four bytes of head, the text and its NUL: for 256 characters that is 261, even if reading in
    // chunks went further. Without a NUL the position is the end of the file, 304 for the
    // 300-character case.
    EXPECT_EQ(file.Position(), c.terminated ? 5 + c.length : bytes.size());
    // Loading resets the attributes and measures at the limit.
    EXPECT_EQ(text.GetAlignment(), TextElement::kLeft);
    // The body has neither spaces nor line breaks, so even 600 characters make a single line.
    EXPECT_EQ(text.Frame().bottom, c.length != 0 ? text.GetFont().Height() : 0);
}

INSTANTIATE_TEST_SUITE_P(Lengths, TextFileTest, testing::ValuesIn(kFileTextCases),
                         [](const testing::TestParamInfo<FileTextCase>& info) { return info.param.name; });

TEST_F(TextElementTest, AFileThatCannotBeOpenedKeepsTheOldText)
{
    std::ofstream(fEnvironment.InstallFolder() / "Note.txt", std::ios::binary) << std::string("Note\0x", 6);
    TextElement text;
    EXPECT_TRUE(text.Open("C:\\Note.txt"));
    EXPECT_EQ(TextOf(text.GetText()), "Note");
    // OpenFile still answers true for a missing file while the old text is there. Once Close has
    // emptied the element, Open on the same path answers false.
    EXPECT_TRUE(text.OpenFile("C:\\Missing.txt", 4));
    EXPECT_EQ(TextOf(text.GetText()), "Note");
    text.Close();
    EXPECT_FALSE(text.IsOpen());
    EXPECT_FALSE(text.Open("C:\\Missing.txt"));
    // A seek that fails reads nothing either.
    FileAccess closed;
    EXPECT_FALSE(text.OpenData(closed, 0, 0));
}

#ifdef KESTRO_CORE_FIXTURE_DIR
// The program's string table: id 1 "From the program", id 2 empty, id 4 300
// characters.
TEST_F(TextElementTest, StringResourcesLoadInTheSystemFontOrTheOneGiven)
{
    ASSERT_TRUE(fEnvironment.Install(std::filesystem::path(KESTRO_CORE_FIXTURE_DIR) / "program.dll", "Program.dll"));
    std::string error;
    auto program = kestro::host::ResourceLibrary::Open(fEnvironment.Files(), "C:\\", "Program.dll", &error);
    ASSERT_NE(program, nullptr) << error;
    // The environment takes ownership of the library here, so program must not be used afterwards.
    fEnvironment.SetProgramStrings(std::move(program));

    TextElement text;
    text.SetAlignment(TextElement::kRight);
    ASSERT_TRUE(text.OpenResourceWithFont(1, fFont));
    EXPECT_EQ(TextOf(text.GetText()), "From the program");
    EXPECT_EQ(text.GetAlignment(), TextElement::kLeft);
    EXPECT_EQ(Describe(text.Frame()), Describe(Extent({"From the program"}, INT32_MAX)));
    // Missing and empty strings keep the text but still reset and measure.
    for (const int32_t id : {2, 70000}) {
        text.SetAlignment(TextElement::kRight);
        text.ClearDirty();
        // False even though the element still holds text: the answer tells whether this string was
        // loaded.
        EXPECT_FALSE(text.OpenResource(id, 0));
        EXPECT_EQ(TextOf(text.GetText()), "From the program");
        EXPECT_EQ(text.GetAlignment(), TextElement::kLeft);
        // The size of 16 belonged to the font passed in earlier; OpenResource without a font goes
        // back to the system font.
        EXPECT_NE(text.GetFont().Size(), 16);
    }
    ASSERT_TRUE(text.OpenResource(4, 0));
    // The string has 300 characters, and loading cuts it at 255.
    EXPECT_EQ(text.GetText().Length(), 255u);
}
#endif

// --- Drawing ---

// The columns holding ink (a pixel other than the background) within rows
// [top, bottom) of a surface; {INT_MAX, INT_MIN} when none.
std::pair<int32_t, int32_t> InkColumns(SurfaceRef& surface, int32_t top, int32_t bottom, const Color& background)
{
    Rect bounds;
    surface.GetBounds(bounds);
    // The two ends start crossed over, so the first ink pixel sets both. Both are inclusive, and
    // callers recognise rows without ink by a first of INT_MAX.
    std::pair<int32_t, int32_t> span{INT_MAX, INT_MIN};
    for (int32_t y = top; y < bottom; ++y) {
        for (int32_t x = bounds.left; x < bounds.right; ++x) {
            if (PixelAt(surface, Point(x, y)) == background) continue;
            span.first = std::min(span.first, x);
            span.second = std::max(span.second, x);
        }
    }
    return span;
}

int32_t CountColor(SurfaceRef& surface, const Rect& area, const Color& color)
{
    // Only exact matches count, so a pixel blended at the edge of a letter belongs to neither
    // colour.
    int32_t count = 0;
    for (int32_t y = area.top; y < area.bottom; ++y)
        for (int32_t x = area.left; x < area.right; ++x) count += PixelAt(surface, Point(x, y)) == color ? 1 : 0;
    return count;
}

std::string Pixels(SurfaceRef& surface, const Rect& area)
{
    // Lists the pixels row by row from the top. The space after each number keeps neighbouring
    // values from running together.
    std::string out;
    for (int32_t y = area.top; y < area.bottom; ++y)
        for (int32_t x = area.left; x < area.right; ++x) out += std::to_string(PixelAt(surface, Point(x, y)).ToRGB24()) + ' ';
    return out;
}

struct AlignCase {
    const char* name;
    // A plain integer rather than the enum, so that a code outside the known alignments can be
    // tried.
    int32_t alignment;
    // Where the short first line starts, in sixths of the room it leaves.
    int32_t sixths;
};

const AlignCase kAlignCases[] = {
    {"Centred", TextElement::kCentered, 3},
    {"Left", TextElement::kLeft, 0},
    {"Right", TextElement::kRight, 6},
    {"AnyOtherCodeDrawsLeft", 3, 0},
};

class TextAlignTest : public TextElementTest, public testing::WithParamInterface<AlignCase> {};

TEST_P(TextAlignTest, TheShortLineSitsWhereTheAlignmentSays)
{
    TextElement text;
    text.SetTextAndFont("II\nIIIIIIIIIIII", fFont);
    text.SetAlignment(GetParam().alignment);
    const Rect frame = text.Frame();
    const int32_t shortLine = Advance("II");
    const int32_t room = frame.right - shortLine;
    // Half of the room must be clearly more than the few pixels of slack allowed below, or a
    // centred line could pass for a left-aligned one.
    ASSERT_GT(room, 12);
    // The surface is 20 pixels larger than the frame, which leaves a margin of 10 on each side to
    // catch stray ink.
    SurfaceRef world = MakeWorld(Rect(0, 0, frame.right + 20, frame.bottom + 20), kBlack);
    const Rect destination(10, 10, 10 + frame.right, 10 + frame.bottom);
    ASSERT_TRUE(text.Draw(world, frame, destination, RegionHolder()));
    // With a room of 60 pixels, 3 sixths puts the start at 10 + 30 = 40, while 0 gives 10 and 6
    // gives 70.
    const int32_t start = 10 + room * GetParam().sixths / 6;
    const auto firstLine = InkColumns(world, 10, 10 + fStep, kBlack);
    // The first ink need not fall exactly on the start, as a glyph may have blank columns before
    // its stem.
    EXPECT_GE(firstLine.first, start - 1);
    EXPECT_LE(firstLine.first, start + 3);
    EXPECT_LE(firstLine.second, start + shortLine);
    // The long line fills the frame whatever the alignment.
    const auto secondLine = InkColumns(world, 10 + fStep, 10 + 2 * fStep, kBlack);
    EXPECT_LE(secondLine.first, 13);
    EXPECT_GE(secondLine.second, 10 + frame.right - 4);
    EXPECT_LT(secondLine.second, 10 + frame.right);
    // Nothing lands outside the destination.
    EXPECT_EQ(InkColumns(world, 0, 10, kBlack).first, INT_MAX);
    EXPECT_EQ(InkColumns(world, 10 + frame.bottom, frame.bottom + 20, kBlack).first, INT_MAX);
}

INSTANTIATE_TEST_SUITE_P(Codes, TextAlignTest, testing::ValuesIn(kAlignCases),
                         [](const testing::TestParamInfo<AlignCase>& info) { return info.param.name; });

struct BackgroundCase {
    const char* name;
    bool opaque;
    int32_t shadow;
    bool blueBehind;
    bool blackShadow;
};

const BackgroundCase kBackgroundCases[] = {
    {"Transparent", false, 0, false, false},
    {"TransparentWithShadow", false, 1, false, true},
    {"Opaque", true, 0, true, false},
    {"OpaqueNeverDrawsTheShadow", true, 1, true, false},
};

class TextBackgroundTest : public TextElementTest, public testing::WithParamInterface<BackgroundCase> {};

TEST_P(TextBackgroundTest, BackgroundAndShadowAsTheModeSays)
{
    const BackgroundCase& c = GetParam();
    TextElement text;
    text.SetTextAndFont("Shadow Mode", fFont);
    text.SetSecondColor(kBlue);
    // The mode is chosen through the fill: an empty Paint makes the background opaque, a solid
    // colour makes it transparent.
    text.SetFill(c.opaque ? Paint() : Paint(kBlue));
    text.SetShadow(c.shadow);
    const Rect frame = text.Frame();
    // Grey is none of the colours counted below, and the 4 extra pixels leave room for a shadow
    // reaching past the frame.
    SurfaceRef world = MakeWorld(Rect(0, 0, frame.right + 4, frame.bottom + 4), kGrey);
    ASSERT_TRUE(text.Draw(world, Rect(), Rect(), RegionHolder()));
    EXPECT_EQ(CountColor(world, frame, kBlue) > 0, c.blueBehind);
    // The text is white and the background colour blue, so black on this surface can only come
    // from the shadow.
    EXPECT_EQ(CountColor(world, Rect(0, 0, frame.right + 4, frame.bottom + 4), kBlack) > 0, c.blackShadow);
    EXPECT_GT(CountColor(world, frame, kWhite), 0);
    // The background stays inside the frame.
    EXPECT_EQ(CountColor(world, Rect(0, frame.bottom, frame.right + 4, frame.bottom + 4), kBlue), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, TextBackgroundTest, testing::ValuesIn(kBackgroundCases),
                         [](const testing::TestParamInfo<BackgroundCase>& info) { return info.param.name; });

struct ClipCase {
    const char* name;
    // The caller's clip, in sixteenths of the text's width and height; all zero: no clip.
    Rect clip;
    // Where ink may show, in the same units.
    Rect ink;
};

const ClipCase kClipCases[] = {
    {"NoClipHoldsTheTextToACutFrame", Rect(), Rect(0, 0, 16, 8)},
    {"ClipOverEverything", Rect(0, 0, 16, 16), Rect(0, 0, 16, 8)},
    {"ClipOverTheLeftHalf", Rect(0, 0, 8, 16), Rect(0, 0, 8, 8)},
    // The clip and the frame have nothing in common: nothing is drawn.
    {"ClipMissingTheFrame", Rect(0, 12, 16, 16), Rect()},
};

class TextClipTest : public TextElementTest, public testing::WithParamInterface<ClipCase> {};

TEST_P(TextClipTest, InkOnlyWhereFrameAndClipMeet)
{
    TextElement text;
    text.SetTextAndFont("Clipped\nClipped", fFont);
    const Rect full = text.TextRect();
    // The frame keeps the first of the two lines.
    text.SetBounds(Rect(0, 0, full.right, full.bottom / 2));
    const int32_t w = full.right, h = full.bottom;
    // Multiplies before dividing, so 16 gives the full size exactly and 8 gives half, the same
    // rounding as the halved frame bottom above.
    auto scaled = [&](const Rect& r) { return Rect(r.left * w / 16, r.top * h / 16, r.right * w / 16, r.bottom * h / 16); };
    SurfaceRef world = MakeWorld(full, kBlack);
    const uint64_t before = PixelHash(world);
    RegionHolder clip;
    // An all-zero clip leaves the holder empty, which Draw takes as no clip at all.
    if (!GetParam().clip.IsEmpty()) clip = scaled(GetParam().clip);
    ASSERT_TRUE(text.Draw(world, full, full, clip));
    const Rect ink = scaled(GetParam().ink);
    if (ink.IsEmpty()) {
        // Draw answers true even when clip and frame do not meet, so only an unchanged hash proves
        // that nothing was painted.
        EXPECT_EQ(PixelHash(world), before);
        return;
    }
    const auto inside = InkColumns(world, ink.top, ink.bottom, kBlack);
    EXPECT_GE(inside.first, ink.left);
    EXPECT_LT(inside.second, ink.right);
    EXPECT_EQ(InkColumns(world, ink.bottom, h, kBlack).first, INT_MAX);
}

INSTANTIATE_TEST_SUITE_P(Clips, TextClipTest, testing::ValuesIn(kClipCases),
                         [](const testing::TestParamInfo<ClipCase>& info) { return info.param.name; });

TEST_F(TextElementTest, TheShadowKeepsToTheClipLikeTheText)
{
    TextElement text;
    text.SetTextAndFont("Shadowed text", fFont);
    text.SetShadow(1);
    const Rect frame = text.Frame();
    SurfaceRef world = MakeWorld(frame, kGrey);
    ASSERT_TRUE(text.Draw(world, frame, frame, RegionHolder()));
    const Rect right(frame.right / 2, 0, frame.right, frame.bottom);
    // Taken after a full draw, so the comparison also covers blended edge pixels, which a second
    // pass over them could change.
    const std::string drawn = Pixels(world, right);
    RegionHolder left;
    left = Rect(0, 0, frame.right / 2, frame.bottom);
    // Redrawing the left half leaves the right half exactly as it was.
    ASSERT_TRUE(text.Draw(world, frame, frame, left));
    EXPECT_EQ(Pixels(world, right), drawn);
}

TEST_F(TextElementTest, DrawsTheSameOnADibSection)
{
    TextElement text;
    text.SetTextAndFont("Kinds", fFont);
    const Rect frame = text.Frame();
    SurfaceRef world = MakeWorld(frame, kGrey);
    ASSERT_TRUE(text.Draw(world, Rect(), Rect(), RegionHolder()));
    SurfaceRef other;
    ASSERT_EQ(other.DrawWithMode(frame, 3, PixelDepth(32), PixelFormat(), 0, 0), 1);
    other.FillAll(kGrey);
    ASSERT_TRUE(text.Draw(other, Rect(), Rect(), RegionHolder()));
    // A DIB section's pixels are read in stored order, its bottom row first.
    std::string upright;
    // Walks the stored rows from last to first, which puts the top row first and makes the string
    // comparable with that of the other surface.
    for (int32_t y = frame.bottom - 1; y >= 0; --y) upright += Pixels(other, Rect(0, y, frame.right, y + 1));
    EXPECT_EQ(upright, Pixels(world, frame));
    // Two blank surfaces would also be equal, so this makes sure that text was really drawn.
    EXPECT_GT(CountColor(other, frame, kWhite), 0);
}

TEST_F(TextElementTest, NothingIsDrawnOnAPictureOrWithoutASurface)
{
    TextElement text;
    text.SetTextAndFont("Nowhere", fFont);
    SurfaceRef none;
    EXPECT_FALSE(text.Draw(none, Rect(), Rect(), RegionHolder()));
    SurfaceRef picture;
    // Creating the picture surface succeeds, so the refusal below comes from Draw and not from a
    // missing surface.
    ASSERT_EQ(picture.DrawWithMode(text.Frame(), 0, PixelDepth(32), PixelFormat(), 0, 0), 1);
    EXPECT_FALSE(text.Draw(picture, Rect(), Rect(), RegionHolder()));
}

TEST_F(TextElementTest, RendersIntoAFillElementOnItsBackground)
{
    TextElement text;
    text.SetTextAndFont("Snapshot", fFont);
    text.SetSecondColor(kBlue);
    // Starts as a single black pixel, so the new bounds and the absence of black below show that
    // its image was replaced.
    FillElement fill(MakeWorld(Rect(0, 0, 1, 1), kBlack));
    // The two calls differ only in the second time argument: with 1 nothing is rendered, with 0
    // the text is.
    EXPECT_FALSE(text.RenderInto(&fill, ScaledTime(1000u, 1u)));
    fill.ClearDirty();
    ASSERT_TRUE(text.RenderInto(&fill, ScaledTime(1000u, 0u)));
    EXPECT_EQ(Describe(fill.GetBounds()), Describe(text.Frame()));
    EXPECT_TRUE(fill.IsDirty());
    SurfaceRef& image = *fill.SurfaceOf();
    // The element is still in its default transparent mode, yet rendering into a fill paints the
    // background colour behind the text.
    EXPECT_EQ(PixelAt(image, Point(0, 0)), kBlue);
    EXPECT_GT(CountColor(image, text.Frame(), kWhite), 0);
    EXPECT_EQ(CountColor(image, text.Frame(), kBlack), 0);
}

}  // namespace
