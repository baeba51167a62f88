/*
 * Draws text into small off-screen bitmaps and compares the pixels, or the measured sizes, with
 * exact expected values. The fixture installs BlockFonts as the screen's font service and selects
 * a white bitmap and a fresh font into a memory DC; Row() then turns a line of pixels into a
 * string. The expected strings rest on cells 5 wide and 8 high, with 6 rows above the baseline.
 * The last test uses FreeType instead and checks only loose bounds. The service pointer on
 * TheGdiScreen() is shared state, so it is saved and put back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/FreeTypeFontService.h"
#include "host/gdi/DeviceContext.h"
#include "tests/host/gdi/BlockFonts.h"

namespace kestro::host {
namespace KESTRO_UNITY_ID {

// Row() tells pixels apart by exact equality with these three, so they must stay different from
// one another.
constexpr ColorRef kWhite = MakeColorRef(255, 255, 255);
constexpr ColorRef kInk = MakeColorRef(200, 0, 30);
constexpr ColorRef kPaper = MakeColorRef(0, 90, 255);

class TextTest : public testing::Test {
protected:
    void SetUp() override {
        fSaved = TheGdiScreen().fonts;
        TheGdiScreen().fonts = &fFonts;
        fDc = DeviceContext::CreateCompatible(nullptr);
        fBitmap = CreateBitmapOfLayout(40, 24, 17);
        fOld = fDc->SelectObject(fBitmap);
        GdiBrush* white = CreateSolidBrush(kWhite);
        fDc->FillRect({0, 0, 40, 24}, white);
        DeleteObject(white);
        fDc->SetTextColor(kInk);
        fDc->SetBkColor(kPaper);
        // Each test has a font of its own: the stock font keeps its handle.
        fFont = CreateFontIndirect({});
        fOldFont = fDc->SelectObject(fFont);
    }
    void TearDown() override {
        // GDI objects must not be deleted while selected, so the old font and bitmap go back
        // first. The service pointer is restored last, while fFonts still exists: members are
        // destroyed only after TearDown.
        fDc->SelectObject(fOldFont);
        fDc->SelectObject(fOld);
        DeleteObject(fFont);
        DeleteObject(fBitmap);
        DeleteDC(fDc);
        TheGdiScreen().fonts = fSaved;
    }
    // The row of the bitmap as letters: '#' ink, '-' paper, '.' white.
    std::string Row(int32_t y) const {
        std::string out;
        for (int32_t x = 0; x < 40; ++x) {
            const ColorRef c = fDc->GetPixel(x, y);
            // A '?' is any other colour, which is how blended glyph pixels show up.
            out += c == kInk ? '#' : c == kPaper ? '-' : c == kWhite ? '.' : '?';
        }
        return out;
    }

    BlockFonts fFonts;
    FontService* fSaved = nullptr;
    DeviceContext* fDc = nullptr;
    GdiBitmap* fBitmap = nullptr;
    GdiObject* fOld = nullptr;
    GdiFont* fFont = nullptr;
    GdiObject* fOldFont = nullptr;
};

TEST_F(TextTest, TextOutFillsTheCellInOpaqueModeAndAlignsToTopLeft) {
    // Two cells from (2, 3) cover columns 2 to 11 and rows 3 to 10. Within a cell, ink takes
    // columns 1 to 3 and rows 1 to 5.
    ASSERT_TRUE(fDc->TextOut(2, 3, "ab"));
    EXPECT_EQ(Row(2), "........................................");
    EXPECT_EQ(Row(3), "..----------............................");  // above the glyphs: paper
    EXPECT_EQ(Row(4), "..-###--###-............................");
    EXPECT_EQ(Row(8), "..-###--###-............................");  // baseline row is 3 + 6 - 1
    EXPECT_EQ(Row(10), "..----------............................");  // descent
    EXPECT_EQ(Row(11), "........................................");
}

TEST_F(TextTest, TransparentModeAndAlignmentFlags) {
    // SetBkMode returns the mode it replaces, so this also shows that a new DC starts opaque. Mode
    // 3 is refused with 0 and leaves transparent mode on.
    ASSERT_EQ(fDc->SetBkMode(kTransparent), kOpaque);
    EXPECT_EQ(fDc->SetBkMode(3), 0);
    fDc->SetTextAlign(kTaRight | kTaBaseline);
    // The point is now the right end of the baseline: 10 wide gives columns 10 to 19, and the
    // cell's top is 12 - 6 = 6, with ink from row 7.
    ASSERT_TRUE(fDc->TextOut(20, 12, "ab"));
    EXPECT_EQ(Row(6), "........................................");
    EXPECT_EQ(Row(7), "...........###..###.....................");
    EXPECT_EQ(Row(11), "...........###..###.....................");
    EXPECT_EQ(Row(12), "........................................");
    fDc->SetTextAlign(kTaCenter | kTaBottom);
    ASSERT_TRUE(fDc->TextOut(20, 22, "x"));
    EXPECT_EQ(Row(19), "...................###..................");
    EXPECT_EQ(Row(20), "........................................");
}

TEST_F(TextTest, ExtentsFaceAndDrawTextMeasuring) {
    GdiSize size;
    ASSERT_TRUE(fDc->GetTextExtentPoint32("abc d", size));
    EXPECT_EQ(size, (GdiSize{25, 8}));
    EXPECT_EQ(fDc->GetTextFace(32), "Blocks of a long face name");
    EXPECT_EQ(fDc->GetTextFace(7), "Blocks");

    // kDtCalcRect resizes the rectangle to the text: width 1 grows to 25, width 100 shrinks to 20.
    // At width 30 "ab cd" fits on one line and "ef" wraps; at 12 each word gets its own line. "&&"
    // counts as one '&' and a single '&' takes no room, so "a&&b&c" is 4 cells, or 6 with
    // kDtNoPrefix.
    struct Case {
        const char* text;
        uint32_t format;
        int32_t width;
        PixelRect want;
    } cases[] = {
        {"ab cd", kDtSingleLine, 1, {0, 0, 25, 8}},
        {"ab\ncd e", 0, 100, {0, 0, 20, 16}},
        {"ab cd ef", kDtWordBreak, 12, {0, 0, 10, 24}},
        {"ab cd ef", kDtWordBreak, 30, {0, 0, 25, 16}},
        {"a&&b&c", 0, 100, {0, 0, 20, 8}},
        {"a&&b&c", kDtNoPrefix, 100, {0, 0, 30, 8}},
    };
    for (const Case& c : cases) {
        PixelRect rect{0, 0, c.width, 1};
        EXPECT_EQ(fDc->DrawText(c.text, rect, c.format | kDtCalcRect), c.want.bottom) << c.text;
        EXPECT_EQ(rect, c.want) << c.text;
    }
    // Measuring draws nothing.
    EXPECT_EQ(Row(3), "........................................");
}

TEST_F(TextTest, DrawTextCentresAndClipsToItsRectangle) {
    fDc->SetBkMode(kTransparent);
    PixelRect rect{10, 2, 24, 14};
    EXPECT_EQ(fDc->DrawText("abc", rect, kDtCenter | kDtVCenter | kDtSingleLine), 8);
    // 15 wide in 14: starts at 10 + (14 - 15) / 2 = 10.
    EXPECT_EQ(Row(4), "........................................");
    // Vertically, 8 rows in 12 start at 2 + (12 - 8) / 2 = 4, so the first ink row is 5.
    EXPECT_EQ(Row(5), "...........###..###..###................");
    PixelRect narrow{0, 14, 8, 24};
    fDc->DrawText("abc", narrow, 0);
    EXPECT_EQ(Row(15), ".###..##................................");  // cut at 8
}

// Without smoothing a glyph pixel is ink from half its coverage up and
// nothing below; with it every partly covered pixel blends.
TEST_F(TextTest, WithoutSmoothingEachGlyphPixelIsInkOrNothing) {
    fDc->SetBkMode(kTransparent);
    ASSERT_TRUE(DeviceContext::TextSmoothing());
    ASSERT_TRUE(fDc->TextOut(2, 3, "\x01"));
    EXPECT_EQ(Row(4), "...???..................................");
    DeviceContext::SetTextSmoothing(false);
    ASSERT_TRUE(fDc->TextOut(12, 3, "\x01"));
    DeviceContext::SetTextSmoothing(true);
    // Columns 3 to 5 are blends left by the first call. In the second, the glyph's first pixel
    // (column 13) is under half covered and vanishes, while the other two become full ink.
    EXPECT_EQ(Row(4), "...???........##........................");
    EXPECT_EQ(Row(8), "...???........##........................");
}

TEST(RealFontTextTest, FreeTypeGlyphsInkTheExtentOfTheText) {
    FreeTypeFontService fonts;
    FontService* saved = TheGdiScreen().fonts;
    TheGdiScreen().fonts = &fonts;
    DeviceContext* dc = DeviceContext::CreateCompatible(nullptr);
    GdiBitmap* bitmap = CreateBitmapOfLayout(200, 40, 17);
    GdiObject* old = dc->SelectObject(bitmap);
    FontRequest request;
    request.faceName = "Arial";
    request.height = -20;
    GdiFont* font = CreateFontIndirect(request);
    GdiObject* oldFont = dc->SelectObject(font);
    GdiSize size;
    ASSERT_TRUE(dc->GetTextExtentPoint32("Hello", size));
    EXPECT_GT(size.cx, 20);
    EXPECT_GE(size.cy, 20);
    dc->SetBkMode(kTransparent);
    dc->SetTextColor(kWhite);
    ASSERT_TRUE(dc->TextOut(5, 5, "Hello"));
    int32_t inked = 0, right = 0;
    // The bitmap is not filled first, so the count relies on its pixels starting at 0. Partly
    // covered edge pixels count as inked too.
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 200; ++x)
            if (dc->GetPixel(x, y) != 0) ++inked, right = std::max(right, x);
    EXPECT_GT(inked, 50);
    EXPECT_LE(right, 5 + size.cx);
    EXPECT_GT(right, 5 + size.cx / 2);
    dc->SelectObject(oldFont);
    dc->SelectObject(old);
    DeleteObject(font);
    DeleteObject(bitmap);
    DeleteDC(dc);
    TheGdiScreen().fonts = saved;
}

}  // namespace
}  // namespace kestro::host
