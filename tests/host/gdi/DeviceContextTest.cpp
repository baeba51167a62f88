/*
 * Checks the device context's drawing pixel by pixel against results worked out in the tests
 * themselves. Most tests paint small memory bitmaps with position-dependent colours, make one
 * drawing call, and read each pixel back with GetPixel. Tables of cases cover raster operations,
 * pen mix modes, clips and broken pens; single tests cover monochrome conversion, stretching,
 * masks, origins, selection and extreme coordinates. Objects follow one order throughout: select,
 * draw, select the old object back, then delete, since deleting a selected object is refused.
 */
#include "host/gdi/DeviceContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "host/gdi/RasterOperation.h"

namespace kestro::host {
namespace KESTRO_UNITY_ID {

// A memory device context over its own bitmap, both given back at the end.
class MemoryDc {
public:
    // The default layout 17 has 32 bits per pixel, and layout 1 gives a monochrome bitmap. The
    // previously selected bitmap is kept so that the destructor can put it back.
    MemoryDc(int32_t width, int32_t height, uint32_t layout = 17) {
        fDc = DeviceContext::CreateCompatible(nullptr);
        fBitmap = CreateBitmapOfLayout(width, height, layout);
        fOld = fDc->SelectObject(fBitmap);
    }
    // Selecting the old bitmap back frees this one; DeleteObject would refuse it while it is still
    // selected.
    ~MemoryDc() {
        fDc->SelectObject(fOld);
        DeleteObject(fBitmap);
        DeleteDC(fDc);
    }
    DeviceContext* operator->() const { return fDc; }
    DeviceContext* Get() const { return fDc; }
    GdiBitmap* Bitmap() const { return fBitmap; }

    // Every pixel from a function of its place.
    void Paint(const std::function<ColorRef(int32_t, int32_t)>& colour) {
        // Goes through SetPixelV, so the current clip and origins apply; call it before changing
        // them if the whole bitmap is to be painted.
        for (int32_t y = 0; y < fBitmap->fPixels.Height(); ++y)
            for (int32_t x = 0; x < fBitmap->fPixels.Width(); ++x) fDc->SetPixelV(x, y, colour(x, y));
    }

private:
    DeviceContext* fDc;
    GdiBitmap* fBitmap;
    GdiObject* fOld;
};

// Each pixel of a 16x16 bitmap gets its own colour, so a copy that is off by one shows. Beyond 16
// in either direction the bytes wrap and colours repeat.
ColorRef SourceAt(int32_t x, int32_t y) { return MakeColorRef(uint8_t(x * 16), uint8_t(y * 16), 0xA5); }
// Red is fixed at 0x3C, which is 60 and no multiple of 16, so no destination pixel can equal a
// SourceAt pixel.
ColorRef DestinationAt(int32_t x, int32_t y) { return MakeColorRef(0x3C, uint8_t(255 - y * 16), uint8_t(x * 15)); }
// Red 0x0F is neither 0x3C nor a multiple of 16, so the brush colour cannot be mistaken for a
// pixel of either picture.
constexpr ColorRef kBrushColour = MakeColorRef(0x0F, 0xF0, 0x55);

// The expected function works on whole colour values. The operations are bitwise, so the three
// channels can be computed at once.
struct RopCase {
    const char* name;
    uint32_t rop;
    std::function<uint32_t(uint32_t p, uint32_t s, uint32_t d)> expected;
};

class RasterOperationTest : public testing::TestWithParam<RopCase> {};

// Each operation of a 16x16 BitBlt with a solid brush, pixel by pixel, against
// what the operation means.
TEST_P(RasterOperationTest, BitBltComputesEachPixelFromPatternSourceAndDestination) {
    const RopCase& c = GetParam();
    MemoryDc source(16, 16), target(16, 16);
    source.Paint(SourceAt);
    target.Paint(DestinationAt);
    GdiBrush* brush = CreateSolidBrush(kBrushColour);
    GdiObject* old = target->SelectObject(brush);
    ASSERT_TRUE(target->BitBlt(0, 0, 16, 16, source.Get(), 0, 0, c.rop));
    // The mask removes the top byte that ~ sets. For NOTSRCCOPY at (0, 0) the source channels 0,
    // 0, 0xA5 become 0xFF, 0xFF, 0x5A, and the fourth byte has to go before comparing.
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
            ASSERT_EQ(target->GetPixel(x, y),
                      c.expected(kBrushColour, SourceAt(x, y), DestinationAt(x, y)) & 0xFFFFFF)
                << c.name << " at " << x << "," << y;
    target->SelectObject(old);
    // True only because the brush was selected out on the line before.
    EXPECT_TRUE(DeleteObject(brush));
}

// Operations that ignore an operand leave its parameter unnamed. In the last row, 0xCA is a truth
// table indexed by the pattern, source and destination bits: bits 7, 6, 3 and 1 are set, which is
// the source where the pattern is 1 and the destination where it is 0.
INSTANTIATE_TEST_SUITE_P(
    Operations, RasterOperationTest,
    testing::Values(RopCase{"SRCCOPY", kSrcCopy, [](uint32_t, uint32_t s, uint32_t) { return s; }},
                    RopCase{"SRCAND", kSrcAnd, [](uint32_t, uint32_t s, uint32_t d) { return s & d; }},
                    RopCase{"SRCPAINT", kSrcPaint, [](uint32_t, uint32_t s, uint32_t d) { return s | d; }},
                    RopCase{"SRCINVERT", kSrcInvert, [](uint32_t, uint32_t s, uint32_t d) { return s ^ d; }},
                    RopCase{"SRCERASE", kSrcErase, [](uint32_t, uint32_t s, uint32_t d) { return s & ~d; }},
                    RopCase{"NOTSRCCOPY", kNotSrcCopy, [](uint32_t, uint32_t s, uint32_t) { return ~s; }},
                    RopCase{"NOTSRCERASE", kNotSrcErase, [](uint32_t, uint32_t s, uint32_t d) { return ~(s | d); }},
                    RopCase{"MERGECOPY", kMergeCopy, [](uint32_t p, uint32_t s, uint32_t) { return p & s; }},
                    RopCase{"MERGEPAINT", kMergePaint, [](uint32_t, uint32_t s, uint32_t d) { return ~s | d; }},
                    RopCase{"PATCOPY", kPatCopy, [](uint32_t p, uint32_t, uint32_t) { return p; }},
                    RopCase{"PATPAINT", kPatPaint, [](uint32_t p, uint32_t s, uint32_t d) { return p | ~s | d; }},
                    RopCase{"PATINVERT", kPatInvert, [](uint32_t p, uint32_t, uint32_t d) { return p ^ d; }},
                    RopCase{"DSTINVERT", kDstInvert, [](uint32_t, uint32_t, uint32_t d) { return ~d; }},
                    RopCase{"BLACKNESS", kBlackness, [](uint32_t, uint32_t, uint32_t) { return 0u; }},
                    RopCase{"WHITENESS", kWhiteness, [](uint32_t, uint32_t, uint32_t) { return ~0u; }},
                    // 0xCA: where the pattern is set the source, elsewhere the destination.
                    RopCase{"DSPDxax", 0x00CA0749,
                            [](uint32_t p, uint32_t s, uint32_t d) { return (p & s) | (~p & d); }}),
    [](const testing::TestParamInfo<RopCase>& info) { return std::string(info.param.name); });

// As RopCase, but with two operands: the pen colour and the pixel already there.
struct Rop2Case {
    int32_t mode;
    std::function<uint32_t(uint32_t pen, uint32_t d)> expected;
};

class MixModeTest : public testing::TestWithParam<Rop2Case> {};

TEST_P(MixModeTest, RectangleOutlineMixesPenWithDestination) {
    const Rop2Case& c = GetParam();
    MemoryDc target(16, 16);
    target.Paint(DestinationAt);
    GdiPen* pen = CreatePen(kPsSolid, 1, kBrushColour);
    GdiObject* oldPen = target->SelectObject(pen);
    // The null brush leaves the interior alone, so only the outline is mixed.
    GdiObject* oldBrush = target->SelectObject(GetStockObject(kNullBrush));
    // SetROP2 returns the mode it replaces, which also checks that a fresh context starts with
    // kR2CopyPen.
    ASSERT_EQ(target->SetROP2(c.mode), kR2CopyPen);
    target->Rectangle(2, 3, 12, 10);
    for (int32_t y = 0; y < 16; ++y) {
        for (int32_t x = 0; x < 16; ++x) {
            // Right and bottom are exclusive, so Rectangle(2, 3, 12, 10) has its far edges on
            // column 11 and row 9. Corners belong to two sides but must be mixed once: with
            // kR2XorPen a second pass would bring the destination back.
            const bool edge = (x >= 2 && x <= 11 && (y == 3 || y == 9)) || (y >= 3 && y <= 9 && (x == 2 || x == 11));
            const uint32_t want = edge ? c.expected(kBrushColour, DestinationAt(x, y)) & 0xFFFFFF : DestinationAt(x, y);
            ASSERT_EQ(target->GetPixel(x, y), want) << "mode " << c.mode << " at " << x << "," << y;
        }
    }
    target->SelectObject(oldBrush);
    target->SelectObject(oldPen);
    EXPECT_TRUE(DeleteObject(pen));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, MixModeTest,
    testing::Values(Rop2Case{kR2Black, [](uint32_t, uint32_t) { return 0u; }},
                    Rop2Case{kR2NotMergePen, [](uint32_t p, uint32_t d) { return ~(p | d); }},
                    Rop2Case{kR2MaskNotPen, [](uint32_t p, uint32_t d) { return ~p & d; }},
                    Rop2Case{kR2NotCopyPen, [](uint32_t p, uint32_t) { return ~p; }},
                    Rop2Case{kR2Not, [](uint32_t, uint32_t d) { return ~d; }},
                    Rop2Case{kR2XorPen, [](uint32_t p, uint32_t d) { return p ^ d; }},
                    Rop2Case{kR2MaskPen, [](uint32_t p, uint32_t d) { return p & d; }},
                    Rop2Case{kR2Nop, [](uint32_t, uint32_t d) { return d; }},
                    Rop2Case{kR2CopyPen, [](uint32_t p, uint32_t) { return p; }},
                    Rop2Case{kR2MergePen, [](uint32_t p, uint32_t d) { return p | d; }},
                    Rop2Case{kR2White, [](uint32_t, uint32_t) { return ~0u; }}));

TEST(MixModeTest, ModesOutsideOneToSixteenAreRefused) {
    MemoryDc target(4, 4);
    ASSERT_EQ(target->SetROP2(kR2XorPen), kR2CopyPen);
    // 0 is no valid mode, so it can stand for refusal in the return value.
    EXPECT_EQ(target->SetROP2(0), 0);
    EXPECT_EQ(target->SetROP2(17), 0);
    // The refused calls must leave the earlier mode in place.
    EXPECT_EQ(target->GetROP2(), kR2XorPen);
}

// Monochrome conversions as GDI makes them.
TEST(MonochromeTest, MonochromeSourceTakesTheDestinationsTextAndBackgroundColours) {
    MemoryDc mono(16, 16, 1), target(16, 16);
    // White where x + y divides by three, black elsewhere, so both pixel values turn up in each
    // row and column.
    mono.Paint([](int32_t x, int32_t y) { return (x + y) % 3 == 0 ? MakeColorRef(255, 255, 255) : 0; });
    constexpr ColorRef text = MakeColorRef(200, 10, 20), back = MakeColorRef(5, 60, 250);
    target->SetTextColor(text);
    target->SetBkColor(back);
    // The source's own colours play no part.
    mono->SetTextColor(MakeColorRef(1, 2, 3));
    mono->SetBkColor(MakeColorRef(4, 5, 6));
    ASSERT_TRUE(target->BitBlt(0, 0, 16, 16, mono.Get(), 0, 0, kSrcCopy));
    // White source pixels take the target's background colour and black ones its text colour: (0,
    // 3) becomes back and (0, 1) becomes text.
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) ASSERT_EQ(target->GetPixel(x, y), (x + y) % 3 == 0 ? back : text);
}

TEST(MonochromeTest, ColourSourceIsWhiteWhereItMatchesItsBackgroundColour) {
    MemoryDc colour(16, 16), mono(16, 16, 1);
    constexpr ColorRef key = MakeColorRef(0, 255, 0);
    // The other pixels miss the key by as little as one step of green, as at (0, 0) with (0, 254,
    // 0). Only an exact match may turn white, not a close colour.
    colour.Paint([](int32_t x, int32_t y) { return x < y ? key : MakeColorRef(uint8_t(x), 254, 0); });
    colour->SetBkColor(key);
    mono->SetBkColor(MakeColorRef(9, 9, 9));  // the destination's colours play no part
    ASSERT_TRUE(mono->BitBlt(0, 0, 16, 16, colour.Get(), 0, 0, kSrcCopy));
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
            ASSERT_EQ(mono->GetPixel(x, y), x < y ? MakeColorRef(255, 255, 255) : 0u) << x << "," << y;
}

TEST(MonochromeTest, CompatibleBitmapOfAFreshMemoryDcIsMonochrome) {
    DeviceContext* dc = DeviceContext::CreateCompatible(nullptr);
    // A fresh memory context holds the monochrome stock bitmap, and a compatible bitmap takes its
    // format from what is selected.
    GdiBitmap* first = CreateCompatibleBitmap(dc, 8, 8);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsMonochrome());
    MemoryDc colour(4, 4);
    GdiBitmap* second = CreateCompatibleBitmap(colour.Get(), 8, 8);
    EXPECT_EQ(second->fPixels.Depth(), 32);
    // A size of zero gives the shared stock bitmap and not null. Callers may pass it to
    // DeleteObject, which refuses it and leaves it in place.
    EXPECT_EQ(CreateCompatibleBitmap(dc, 0, 5), StockBitmap());
    EXPECT_FALSE(DeleteObject(StockBitmap()));
    EXPECT_TRUE(DeleteObject(first));
    EXPECT_TRUE(DeleteObject(second));
    DeleteDC(dc);
}

TEST(StretchTest, EachDestinationPixelTakesTheSourcePixelUnderItsCentre) {
    MemoryDc source(16, 16), target(16, 16);
    source.Paint(SourceAt);
    target.Paint(DestinationAt);
    // Up by two from (2, 3): 8x8 of source onto 16x16.
    ASSERT_TRUE(target->StretchBlt(0, 0, 16, 16, source.Get(), 2, 3, 8, 8, kSrcCopy));
    // Destination column 5 has its centre at 5.5, which scales by 8/16 to 2.75. That falls in
    // source column 2, plus the start at 2 gives 4, the same as 2 + 5 / 2.
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) ASSERT_EQ(target->GetPixel(x, y), SourceAt(2 + x / 2, 3 + y / 2));
    // Down by two: the odd pixels' centres fall on the destination centres' spots.
    ASSERT_TRUE(target->StretchBlt(0, 0, 8, 4, source.Get(), 0, 0, 16, 8, kSrcCopy));
    // Destination column 3 has its centre at 3.5, which scales to 7.0 and so falls in source
    // column 7, or 2 * 3 + 1.
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 8; ++x) ASSERT_EQ(target->GetPixel(x, y), SourceAt(2 * x + 1, 2 * y + 1));
    // An empty destination is refused, unlike one that merely lies outside the bitmap.
    EXPECT_FALSE(target->StretchBlt(0, 0, 0, 4, source.Get(), 0, 0, 16, 8, kSrcCopy));
}

TEST(BlitTest, SourceOutsideItsBitmapLeavesTheDestination) {
    MemoryDc source(8, 8), target(16, 16);
    source.Paint(SourceAt);
    target.Paint(DestinationAt);
    // Starts outside both bitmaps and still returns true; the call is cut to what both can supply.
    ASSERT_TRUE(target->BitBlt(-4, 2, 16, 16, source.Get(), -2, 4, kSrcCopy));
    for (int32_t y = 0; y < 16; ++y) {
        for (int32_t x = 0; x < 16; ++x) {
            // This comes to x + 2 and y + 2, so only columns 0 to 5 and rows 2 to 5 have a source
            // pixel. The rest must keep its destination colour and not turn black.
            const int32_t sx = x + 4 - 2, sy = y - 2 + 4;
            const bool copied = y >= 2 && sx >= 0 && sx < 8 && sy >= 0 && sy < 8;
            ASSERT_EQ(target->GetPixel(x, y), copied ? SourceAt(sx, sy) : DestinationAt(x, y)) << x << "," << y;
        }
    }
}

TEST(BlitTest, OverlappingCopyWithinOneBitmapReadsThePixelsBeforeTheCopy) {
    MemoryDc target(16, 16);
    target.Paint(SourceAt);
    // The copy moves right and down onto itself. Walking from the top left would read pixels
    // already overwritten: (4, 2) needs the old (2, 1), which by then would hold the old (0, 0).
    ASSERT_TRUE(target->BitBlt(2, 1, 14, 15, target.Get(), 0, 0, kSrcCopy));
    for (int32_t y = 1; y < 16; ++y)
        for (int32_t x = 2; x < 16; ++x) ASSERT_EQ(target->GetPixel(x, y), SourceAt(x - 2, y - 1));
}

// The transparent copy both ways: MaskBlt's single call, and the four steps of
// inverted mask, SRCAND and SRCPAINT used where MaskBlt is missing.
TEST(MaskTest, MaskBltAndTheFourStepCompositionAgree) {
    MemoryDc source(16, 16), direct(16, 16), composed(16, 16), mask(16, 16, 1);
    source.Paint(SourceAt);
    direct.Paint(DestinationAt);
    composed.Paint(DestinationAt);
    // A checkerboard of cells 4 wide and 3 high. White in the mask means that the destination
    // shows through.
    auto transparent = [](int32_t x, int32_t y) { return (x / 4 + y / 3) % 2 == 0; };
    mask.Paint([&](int32_t x, int32_t y) { return transparent(x, y) ? MakeColorRef(255, 255, 255) : 0; });

    // The mask is read from the same origin (3, 1) as the source, so each mask pixel decides for
    // the source pixel at its own place.
    ASSERT_TRUE(direct->MaskBlt(1, 2, 12, 13, source.Get(), 3, 1, mask.Bitmap(), 3, 1, kMaskedSrcCopy));

    MemoryDc inverted(12, 13, 1), work(12, 13);
    // Inverted is white where the source is to be kept.
    inverted->BitBlt(0, 0, 12, 13, mask.Get(), 3, 1, kNotSrcCopy);
    work->BitBlt(0, 0, 12, 13, source.Get(), 3, 1, kSrcCopy);
    MemoryDc keep(12, 13);
    keep->BitBlt(0, 0, 12, 13, composed.Get(), 1, 2, kSrcCopy);
    // The monochrome mask is expanded with the text and background colours of keep, so this step
    // needs a fresh context's black and white. White leaves the destination as it is, and black
    // clears it where the source will go.
    keep->BitBlt(0, 0, 12, 13, mask.Get(), 3, 1, kSrcAnd);
    // Blackens the transparent parts of the source. This has to come before the SRCPAINT step,
    // where each pixel must be black in one of the two operands for the OR to join them unmixed.
    work->BitBlt(0, 0, 12, 13, inverted.Get(), 0, 0, kSrcAnd);
    keep->BitBlt(0, 0, 12, 13, work.Get(), 0, 0, kSrcPaint);
    // The result is put together in keep and reaches the destination in a single copy.
    composed->BitBlt(1, 2, 12, 13, keep.Get(), 0, 0, kSrcCopy);

    for (int32_t y = 0; y < 16; ++y) {
        for (int32_t x = 0; x < 16; ++x) {
            const bool inside = x >= 1 && x < 13 && y >= 2 && y < 15;
            // Target (x, y) maps to source and mask (x + 2, y - 1). Target (1, 2) reads (3, 1),
            // which is transparent and keeps the destination; target (2, 2) reads (4, 1) in the
            // next cell and is copied.
            const bool copied = inside && !transparent(x + 2, y - 1);
            const ColorRef want = copied ? SourceAt(x + 2, y - 1) : DestinationAt(x, y);
            ASSERT_EQ(direct->GetPixel(x, y), want) << x << "," << y;
            ASSERT_EQ(composed->GetPixel(x, y), want) << x << "," << y;
        }
    }
}

TEST(MaskTest, MaskThatDoesNotCoverTheRectangleIsRefused) {
    MemoryDc source(16, 16), target(16, 16), mask(8, 8, 1), colourMask(16, 16);
    target.Paint(DestinationAt);
    EXPECT_FALSE(target->MaskBlt(0, 0, 16, 16, source.Get(), 0, 0, mask.Bitmap(), 0, 0, kMaskedSrcCopy));
    // The size would fit the 8x8 mask, but from column 6 a width of 4 reaches column 10.
    EXPECT_FALSE(target->MaskBlt(0, 0, 4, 4, source.Get(), 0, 0, mask.Bitmap(), 6, 0, kMaskedSrcCopy));
    // This mask is large enough, but it is not monochrome.
    EXPECT_FALSE(target->MaskBlt(0, 0, 4, 4, source.Get(), 0, 0, colourMask.Bitmap(), 0, 0, kMaskedSrcCopy));
    // A refused call must draw nothing, not even the part that the mask would have covered.
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) ASSERT_EQ(target->GetPixel(x, y), DestinationAt(x, y));
}

// The clip function sets the clip and returns the resulting region type; drawn tells which pixels
// a fill of the whole bitmap may then reach.
struct ClipCase {
    const char* name;
    std::function<int32_t(DeviceContext&)> clip;
    int32_t type;
    std::function<bool(int32_t, int32_t)> drawn;
};

class ClipTest : public testing::TestWithParam<ClipCase> {};

TEST_P(ClipTest, FillReachesOnlyTheClip) {
    const ClipCase& c = GetParam();
    MemoryDc target(16, 16);
    target.Paint(DestinationAt);
    EXPECT_EQ(c.clip(*target.Get()), c.type);
    GdiBrush* brush = CreateSolidBrush(kBrushColour);
    // The fill covers the whole bitmap, so any pixel without the brush colour was held back by the
    // clip. FillRect takes the brush as an argument, so it is never selected and can be deleted
    // directly.
    target->FillRect({0, 0, 16, 16}, brush);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
            ASSERT_EQ(target->GetPixel(x, y) == kBrushColour, c.drawn(x, y)) << c.name << " " << x << "," << y;
    DeleteObject(brush);
}

INSTANTIATE_TEST_SUITE_P(
    Clips, ClipTest,
    testing::Values(
        ClipCase{"None", [](DeviceContext& dc) { return dc.SelectClipRgn(nullptr); }, kSimpleRegion,
                 [](int32_t, int32_t) { return true; }},
        ClipCase{"Intersect", [](DeviceContext& dc) { return dc.IntersectClipRect({3, 4, 10, 12}); },
                 kSimpleRegion, [](int32_t x, int32_t y) { return x >= 3 && x < 10 && y >= 4 && y < 12; }},
        ClipCase{"InvertedIntersect", [](DeviceContext& dc) { return dc.IntersectClipRect({10, 12, 3, 4}); },
                 kSimpleRegion, [](int32_t x, int32_t y) { return x >= 3 && x < 10 && y >= 4 && y < 12; }},
        ClipCase{"Exclude", [](DeviceContext& dc) { return dc.ExcludeClipRect({3, 4, 10, 12}); },
                 kComplexRegion, [](int32_t x, int32_t y) { return !(x >= 3 && x < 10 && y >= 4 && y < 12); }},
        ClipCase{"ExcludeAll",
                 [](DeviceContext& dc) {
                     // Narrowed first, so that the exclusion has to empty an existing clip and not
                     // just the full bitmap.
                     dc.IntersectClipRect({3, 4, 10, 12});
                     return dc.ExcludeClipRect({0, 0, 16, 16});
                 },
                 kNullRegion, [](int32_t, int32_t) { return false; }},
        ClipCase{"MovedByOrigin",
                 [](DeviceContext& dc) {
                     // Clip rectangles are given in logical coordinates but kept in device ones:
                     // with the origin at (2, 1), left 3 becomes 1 and top 4 becomes 3. Setting
                     // the origin back must not move the clip.
                     dc.SetWindowOrg({2, 1});
                     const int32_t type = dc.IntersectClipRect({3, 4, 10, 12});
                     dc.SetWindowOrg({0, 0});
                     return type;
                 },
                 kSimpleRegion, [](int32_t x, int32_t y) { return x >= 1 && x < 8 && y >= 3 && y < 11; }},
        ClipCase{"Rectangles",
                 [](DeviceContext& dc) {
                     // The second rectangle runs past the 16x16 bitmap, which the fill must
                     // survive.
                     const PixelRect rects[] = {{0, 0, 4, 4}, {8, 8, 20, 20}};
                     const PixelRegion region = PixelRegion::FromRects(rects);
                     // The region is a local that is gone before the fill, so the case relies on
                     // the context not holding on to this pointer.
                     return dc.SelectClipRgn(&region);
                 },
                 kComplexRegion,
                 [](int32_t x, int32_t y) { return (x < 4 && y < 4) || (x >= 8 && y >= 8); }}),
    [](const testing::TestParamInfo<ClipCase>& info) { return std::string(info.param.name); });

TEST(PixelTest, PixelsOutsideTheDeviceOrClipAreInvalidAndUnwritten) {
    MemoryDc target(16, 16);
    target->IntersectClipRect({0, 0, 8, 8});
    // (7, 7) is the last pixel inside, as right and bottom are exclusive; (8, 7) is the first
    // outside.
    EXPECT_TRUE(target->SetPixelV(7, 7, kBrushColour));
    EXPECT_EQ(target->GetPixel(7, 7), kBrushColour);
    EXPECT_FALSE(target->SetPixelV(8, 7, kBrushColour));
    // Reading is clipped as well: the pixel is on the bitmap, yet gives the invalid colour.
    EXPECT_EQ(target->GetPixel(8, 7), kInvalidColor);
    EXPECT_EQ(target->GetPixel(-1, 0), kInvalidColor);
    PixelRegion clip;
    // Returns 1 and fills in the region when a clip is set, and 0 when there is none.
    EXPECT_EQ(target->GetClipRgn(clip), 1);
    EXPECT_EQ(clip, PixelRegion(0, 0, 8, 8));
    target->SelectClipRgn(nullptr);
    EXPECT_EQ(target->GetClipRgn(clip), 0);
    // With the clip gone the pixel can be read, and 0 shows that the refused write left the new
    // bitmap's black.
    EXPECT_EQ(target->GetPixel(8, 7), 0u);
    EXPECT_EQ(target->GetPixel(16, 0), kInvalidColor);
    EXPECT_FALSE(target->SetPixelV(0, 16, kBrushColour));
}

TEST(ShapeTest, FrameInvertAndRoundRectangle) {
    MemoryDc target(16, 16);
    target.Paint(DestinationAt);
    GdiBrush* brush = CreateSolidBrush(kBrushColour);
    target->FrameRect({2, 2, 7, 6}, brush);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            // The frame is one pixel thick and lies inside the rectangle, so its far edges are
            // column 6 and row 5.
            const bool frame = x >= 2 && x < 7 && y >= 2 && y < 6 && (x == 2 || x == 6 || y == 2 || y == 5);
            ASSERT_EQ(target->GetPixel(x, y), frame ? kBrushColour : DestinationAt(x, y)) << x << "," << y;
        }
    target->InvertRect({0, 0, 16, 16});
    EXPECT_EQ(target->GetPixel(9, 9), ~DestinationAt(9, 9) & 0xFFFFFF);
    // Inverting twice has to give the first picture back.
    target->InvertRect({0, 0, 16, 16});
    EXPECT_EQ(target->GetPixel(9, 9), DestinationAt(9, 9));

    // RoundRect fills with the selected brush, while FrameRect above was handed its brush.
    GdiObject* oldBrush = target->SelectObject(brush);
    // White tells the untouched corners apart from both the black outline and the brush colour.
    target.Paint([](int32_t, int32_t) { return MakeColorRef(255, 255, 255); });
    target->RoundRect(0, 0, 16, 16, 8, 8);
    EXPECT_EQ(target->GetPixel(0, 0), MakeColorRef(255, 255, 255));  // cut-off corner
    EXPECT_EQ(target->GetPixel(15, 15), MakeColorRef(255, 255, 255));
    EXPECT_EQ(target->GetPixel(8, 0), 0u);                            // outline, black pen
    EXPECT_EQ(target->GetPixel(0, 8), 0u);
    EXPECT_EQ(target->GetPixel(8, 8), kBrushColour);                  // interior
    target->SelectObject(oldBrush);
    DeleteObject(brush);
}

// Strings are compared with what is read back from the bitmap, so a failure shows the whole row at
// a glance.
struct PenStyleCase {
    const char* name;
    uint32_t style;
    int32_t backgroundMode;
    // The top row left to right and the bottom row left to right of a 30x4
    // rectangle: '#' pen, '-' background colour, '.' left as it was.
    const char* top;
    const char* bottom;
};

class PenStyleTest : public testing::TestWithParam<PenStyleCase> {};

// The pattern runs on clockwise from the top-left corner, so the bottom row
// (drawn right to left) continues where the right edge left off.
TEST_P(PenStyleTest, BrokenPensDrawTheirPatternAroundTheRectangle) {
    const PenStyleCase& c = GetParam();
    constexpr ColorRef kPen = MakeColorRef(255, 255, 255);
    constexpr ColorRef kGap = MakeColorRef(0, 0, 0x80);
    constexpr ColorRef kBelow = MakeColorRef(0x40, 0x40, 0x40);
    MemoryDc target(32, 6);
    target.Paint([&](int32_t, int32_t) { return kBelow; });
    GdiPen* pen = CreatePen(c.style, 1, kPen);
    GdiObject* oldPen = target->SelectObject(pen);
    GdiObject* oldBrush = target->SelectObject(GetStockObject(kNullBrush));
    // The mode decides the gaps: opaque fills them with the background colour, transparent leaves
    // what was below.
    target->SetBkMode(c.backgroundMode);
    target->SetBkColor(kGap);
    // Covers columns 1 to 30 and rows 1 to 4, which leaves a border one pixel wide to catch
    // drawing outside.
    target->Rectangle(1, 1, 31, 5);
    // Turns one row into text; '?' marks a colour that is none of the three expected.
    auto row = [&](int32_t y) {
        std::string text;
        for (int32_t x = 1; x < 31; ++x) {
            const ColorRef pixel = target->GetPixel(x, y);
            text += pixel == kPen ? '#' : pixel == kGap ? '-' : pixel == kBelow ? '.' : '?';
        }
        return text;
    };
    EXPECT_EQ(row(1), c.top);
    EXPECT_EQ(row(4), c.bottom);
    EXPECT_EQ(target->GetPixel(0, 1), kBelow);
    EXPECT_EQ(target->GetPixel(10, 2), kBelow);  // hollow inside
    target->SelectObject(oldBrush);
    target->SelectObject(oldPen);
    EXPECT_TRUE(DeleteObject(pen));
}

// The dash is 18 on and 6 off. The top row uses steps 0 to 29 and the right edge 30 and 31, so the
// bottom row starts at its right end with step 32, which is 8 into the second dash. From there
// come 10 pen pixels, 6 gaps and 14 pen pixels, and read left to right that is 14, 6, 10.
INSTANTIATE_TEST_SUITE_P(
    Styles, PenStyleTest,
    testing::Values(
        PenStyleCase{"Solid", kPsSolid, kOpaque, "##############################", "##############################"},
        PenStyleCase{"DashOpaque", kPsDash, kOpaque, "##################------######",
                     "##############------##########"},
        PenStyleCase{"DashTransparent", kPsDash, kTransparent, "##################......######",
                     "##############......##########"},
        PenStyleCase{"Dot", kPsDot, kOpaque, "###---###---###---###---###---", "##---###---###---###---###---#"},
        PenStyleCase{"DashDot", kPsDashDot, kOpaque, "#########------###------######",
                     "-----#########------###------#"},
        PenStyleCase{"DashDotDot", kPsDashDotDot, kTransparent, "#########...###...###...######",
                     "##...#########...###...###...#"}),
    [](const testing::TestParamInfo<PenStyleCase>& info) { return std::string(info.param.name); });

// A wide pen is centred on the edge, and draws solid whatever its style.
TEST(PenStyleTest, WidePensAreSolidAndCentredOnTheEdge) {
    constexpr ColorRef kPen = MakeColorRef(255, 0, 0);
    MemoryDc target(16, 16);
    target.Paint([](int32_t, int32_t) { return MakeColorRef(255, 255, 255); });
    GdiPen* pen = CreatePen(kPsDash, 3, kPen);
    GdiObject* oldPen = target->SelectObject(pen);
    GdiObject* oldBrush = target->SelectObject(GetStockObject(kNullBrush));
    target->Rectangle(4, 4, 12, 12);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            // A width of 3 reaches one pixel to each side of the edge. The near edge at 4 covers 3
            // to 5 and the far edge at 11 covers 10 to 12, which leaves a hole from 6 to 9. The
            // outer corners are square.
            const bool outer = x >= 3 && x < 13 && y >= 3 && y < 13;
            const bool hole = x >= 6 && x < 10 && y >= 6 && y < 10;
            ASSERT_EQ(target->GetPixel(x, y), outer && !hole ? kPen : MakeColorRef(255, 255, 255)) << x << "," << y;
        }
    target->SelectObject(oldBrush);
    target->SelectObject(oldPen);
    EXPECT_TRUE(DeleteObject(pen));
}

TEST(SelectionTest, BitmapsAndObjectsFollowGdisSelectionRules) {
    MemoryDc one(4, 4);
    DeviceContext* other = DeviceContext::CreateCompatible(nullptr);
    // A bitmap lives in one device context at a time and is not deleted there.
    EXPECT_EQ(other->SelectObject(one.Bitmap()), nullptr);
    EXPECT_FALSE(DeleteObject(one.Bitmap()));
    GdiBrush* brush = CreateSolidBrush(kBrushColour);
    GdiObject* previous = other->SelectObject(brush);
    // A fresh context starts with the white stock brush, and SelectObject hands back what it
    // replaced.
    EXPECT_EQ(previous, GetStockObject(kWhiteBrush));
    EXPECT_EQ(other->GetCurrentObject(kObjBrush), brush);
    EXPECT_FALSE(DeleteObject(brush));
    // Selecting null is refused and does not deselect anything.
    EXPECT_EQ(other->SelectObject(nullptr), nullptr);
    DeleteDC(other);  // gives the brush back
    // The same call failed while the context held the brush, so deleting a context must release
    // what is selected in it.
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_EQ(one->ObjectType(), kObjMemDc);
}

TEST(OriginTest, DrawingMovesByWindowAndViewportOrigins) {
    MemoryDc target(16, 16);
    EXPECT_EQ(target->SetViewportOrg({5, 2}), (GdiPoint{0, 0}));
    EXPECT_EQ(target->SetWindowOrg({1, 1}), (GdiPoint{0, 0}));
    // Device position is logical minus window origin plus viewport origin: 0 - 1 + 5 = 4 across
    // and 0 - 1 + 2 = 1 down.
    target->SetPixelV(0, 0, kBrushColour);
    // Both origins go back to zero so that GetPixel below reads in plain bitmap coordinates.
    target->SetViewportOrg({0, 0});
    target->SetWindowOrg({0, 0});
    EXPECT_EQ(target->GetPixel(4, 1), kBrushColour);
}

TEST(PixelsDcTest, DrawsInsideItsAreaOfBorrowedPixels) {
    PixelBuffer frame;
    ASSERT_TRUE(frame.Allocate(32, 32, 17));
    // The buffer is borrowed, so it must outlive the context; here the context is deleted first.
    // The area is given by its edges, columns 10 to 19 and rows 12 to 19, and 77 is the window
    // handle that the context reports.
    DeviceContext* dc = DeviceContext::CreateForPixels(&frame, {10, 12, 20, 20}, 77);
    EXPECT_EQ(dc->ObjectType(), kObjDc);
    EXPECT_EQ(dc->WindowFromDc(), 77u);
    EXPECT_EQ(dc->GetDeviceCaps(kHorzRes), 32);  // the display's, not the area's
    GdiBrush* brush = CreateSolidBrush(kBrushColour);
    // Much larger than the area, so any pixel outside it that changes was drawn past the area's
    // edge.
    dc->FillRect({-5, -5, 40, 40}, brush);
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x)
            ASSERT_EQ(frame.GetColor(x, y) == ColorRefToQuad(kBrushColour), x >= 10 && x < 20 && y >= 12 && y < 20);
    // A window's device context holds no bitmap.
    EXPECT_EQ(dc->SelectObject(StockBitmap()), nullptr);
    DeleteDC(dc);
    DeleteObject(brush);
}

}  // namespace
}  // namespace kestro::host

namespace kestro::host {
namespace KESTRO_UNITY_ID {

// Sizes and origins at the ends of the 32-bit range draw what lies on the
// bitmap and nothing else, without overflowing.
TEST(ExtremeCoordinatesTest, HugeRectanglesAndOriginsStayOnTheBitmap) {
    MemoryDc source(16, 16), target(16, 16);
    source.Paint(SourceAt);
    target.Paint(DestinationAt);
    constexpr int32_t kMax = INT32_MAX, kMin = INT32_MIN;
    // The right edge at 8 + INT32_MAX does not fit in 32 bits; wrapped to a negative number it
    // would make the rectangle empty.
    EXPECT_TRUE(target->BitBlt(8, 8, kMax, kMax, source.Get(), 0, 0, kSrcCopy));
    EXPECT_EQ(target->GetPixel(15, 15), SourceAt(7, 7));
    EXPECT_EQ(target->GetPixel(7, 7), DestinationAt(7, 7));
    // INT32_MIN + INT32_MAX is -1, so the destination ends left of the bitmap, while the source
    // rectangle runs past the 32-bit range. Nothing is drawn, yet the call succeeds.
    EXPECT_TRUE(target->StretchBlt(kMin, kMin, kMax, kMax, source.Get(), kMax - 4, 0, kMax, 16, kSrcCopy));
    EXPECT_TRUE(target->PatBlt(kMax - 1, 0, kMax, 5, kBlackness));
    // Subtracting this origin moves the fill below to columns 0 up to 2^32 - 1, but its bottom
    // edge to row 0. Bottom is exclusive, so no row is reached and (15, 15) keeps its copied
    // pixel.
    target->SetWindowOrg({kMin, kMax});
    GdiBrush* brush = CreateSolidBrush(kBrushColour);
    target->FillRect({kMin, kMin, kMax, kMax}, brush);
    target->SetWindowOrg({0, 0});
    EXPECT_EQ(target->GetPixel(15, 15), SourceAt(7, 7));
    // With the origin back at zero, the widest possible clip must not shut anything out, and the
    // same fill now covers the bitmap.
    target->IntersectClipRect({kMin, kMin, kMax, kMax});
    target->FillRect({kMin, kMin, kMax, kMax}, brush);
    EXPECT_EQ(target->GetPixel(3, 3), kBrushColour);
    DeleteObject(brush);
}

}  // namespace
}  // namespace kestro::host
