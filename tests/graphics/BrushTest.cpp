/*
 * Checks how Brush owns, copies and replaces its handle, judged by the handle it holds and by what
 * it paints. FillWith paints a 16 by 16 square and returns the pixels, which the tests compare
 * before and after the original brush and its source bitmap are gone, or with colours computed
 * from the pattern. The rest covers borrowed handles, null descriptions, self-assignment and empty
 * surfaces.
 */
#include "graphics/Brush.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/Region.h"
#include "graphics/BitmapSurface.h"
#include "graphics/DibSurface.h"
#include "graphics/GraphicsSurfaceKinds.h"
#include "host/gdi/DeviceContext.h"

namespace gdi = kestro::host;

namespace KESTRO_UNITY_ID {

// The pixels a 16x16 fill with the brush leaves, as COLORREFs.
std::vector<uint32_t> FillWith(const Brush& brush) {
    gdi::DeviceContext* dc = gdi::DeviceContext::CreateCompatible(nullptr);
    gdi::GdiBitmap* bitmap = gdi::CreateBitmapOfLayout(16, 16, 17);
    gdi::GdiObject* old = dc->SelectObject(bitmap);
    // Both colours are fixed because a brush with a one-bit pattern or a hatch can take colours
    // from the device context; two fills are comparable only if these agree.
    dc->SetTextColor(gdi::MakeColorRef(10, 20, 30));
    dc->SetBkColor(gdi::MakeColorRef(250, 240, 230));
    dc->FillRect({0, 0, 16, 16}, brush.GetHandle());
    std::vector<uint32_t> pixels;
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) pixels.push_back(dc->GetPixel(x, y));
    // The bitmap has to leave the device context before it is deleted.
    dc->SelectObject(old);
    gdi::DeleteObject(bitmap);
    gdi::DeleteDC(dc);
    return pixels;
}

struct StyleCase {
    const char* name;
    // Makes the brush; may leave something in source that the test deletes
    // after copying.
    std::function<void(Brush&, gdi::GdiBitmap*& source)> make;
};

class BrushCopyTest : public testing::TestWithParam<StyleCase> {};

TEST_P(BrushCopyTest, CopyIsAnIndependentBrushThatOutlivesTheOriginalAndItsPattern) {
    gdi::GdiBitmap* source = nullptr;
    auto original = std::make_unique<Brush>();
    GetParam().make(*original, source);
    ASSERT_EQ(original->IsValid(), 1);
    const std::vector<uint32_t> painted = FillWith(*original);

    Brush copy(*original);
    Brush assigned;
    assigned = *original;
    // A different handle, not a shared one: the original deletes its own when it is reset, and a
    // shared handle would die with it.
    ASSERT_NE(copy.GetHandle(), original->GetHandle());
    Brush::LogBrush a, b;
    original->Describe(&a);
    copy.Describe(&b);
    EXPECT_EQ(a.lbStyle, b.lbStyle);
    EXPECT_EQ(a.lbColor, b.lbColor);
    EXPECT_EQ(a.lbHatch, b.lbHatch);

    // The original goes first and the bitmap second, so the copies may need neither any longer.
    // Deleting the bitmap must succeed, which shows that no brush took it over.
    original.reset();
    if (source != nullptr) {
        EXPECT_TRUE(gdi::DeleteObject(source));
    }
    EXPECT_EQ(FillWith(copy), painted);
    EXPECT_EQ(FillWith(assigned), painted);
}

// Checkerboard with green at (0, 0), where x + y is even, and white beside it.
gdi::GdiBitmap* Checks(uint32_t layout) {
    gdi::GdiBitmap* bitmap = gdi::CreateBitmapOfLayout(4, 4, layout);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            bitmap->fPixels.SetColor(x, y, (x + y) % 2 ? gdi::MakeQuad(255, 255, 255) : gdi::MakeQuad(0, 128, 0));
    return bitmap;
}

// The pattern cases leave their bitmap in s for the test to delete. The temporary BitmapSurface is
// therefore made with 0 and must not delete it.
INSTANTIATE_TEST_SUITE_P(
    Styles, BrushCopyTest,
    testing::Values(StyleCase{"Solid", [](Brush& b, gdi::GdiBitmap*&) { b.SetSolid(Color(1, 2, 3)); }},
                    StyleCase{"Hatched",
                              [](Brush& b, gdi::GdiBitmap*&) { b.SetHatched(gdi::kHsDiagCross, Color(200, 0, 0)); }},
                    StyleCase{"ColourPattern",
                              [](Brush& b, gdi::GdiBitmap*& s) { b.SetPattern(s = Checks(17)); }},
                    StyleCase{"MonochromePattern",
                              [](Brush& b, gdi::GdiBitmap*& s) { b.SetPattern(s = Checks(1)); }},
                    StyleCase{"BitmapSurfacePattern",
                              [](Brush& b, gdi::GdiBitmap*& s) { b.SetPattern(BitmapSurface(s = Checks(17), 0)); }},
                    StyleCase{"DibPattern",
                              [](Brush& b, gdi::GdiBitmap*& s) {
                                  s = Checks(17);
                                  b.SetDibPattern(s->fPixels, 0);
                              }}),
    [](const testing::TestParamInfo<StyleCase>& info) { return std::string(info.param.name); });

TEST(BrushTest, BrushNotOwnedIsNeverDeleted) {
    // The value is 0x00BBGGRR, so 0x123456 is red 0x56, green 0x34 and blue 0x12.
    gdi::GdiBrush* handle = gdi::CreateSolidBrush(0x123456);
    {
        Brush borrowed(handle, 0);
        EXPECT_EQ(borrowed.GetColor(), Color(0x56, 0x34, 0x12));
        borrowed.SetSolid(Color(9, 9, 9));  // replaced, not deleted
        EXPECT_EQ(borrowed.Owns(), 1);
    }
    {
        Brush borrowed(handle, 0);
    }  // destroyed, not deleted
    EXPECT_TRUE(gdi::DeleteObject(handle));
}

TEST(BrushTest, NullDescriptionAnswersZeroAndKeepsTheBrush) {
    Brush brush(Color(4, 5, 6));
    gdi::GdiBrush* before = brush.GetHandle();
    EXPECT_EQ(brush.SetLogBrush(nullptr), 0);
    EXPECT_EQ(brush.GetHandle(), before);
    EXPECT_EQ(Brush(static_cast<const Brush::LogBrush*>(nullptr)).IsValid(), 0);
    Brush& same = brush;
    // Assigning a brush to itself must keep the handle; deleting it first and then copying would
    // lose the colour.
    brush = same;
    EXPECT_EQ(brush.GetHandle(), before);
    Brush::LogBrush hatched{gdi::kBsHatched, 0x0000FF, gdi::kHsCross};
    EXPECT_EQ(brush.SetLogBrush(&hatched), 1);
    EXPECT_EQ(brush.GetColor(), Color(255, 0, 0));
    brush.Delete();
    EXPECT_EQ(brush.IsValid(), 0);
    EXPECT_EQ(brush.GetColor(), Color());
}

// Brushes made from surfaces repeat the surface's pixels from the origin; an
// empty surface makes no brush and drops the one held.
TEST(BrushTest, SurfacePatternsRepeatTheSurfacesPixels) {
    InstallGraphicsSurfaceKinds();
    const Color red(255, 0, 0), blue(0, 0, 255), green(0, 128, 0), white(255, 255, 255);
    DibSurface dib;
    ASSERT_EQ(dib.Create(Rect(0, 0, 4, 4), PixelDepth(24), PixelFormat(), 0), 1);
    ASSERT_EQ(dib.FillRect(blue, Rect(0, 0, 4, 4), RegionHolder()), 1);
    // Painted over the blue, so the order matters. The red covers two pixels of row 0 in each 4 by
    // 4 tile: (5, 4) is red, (6, 4) is blue.
    ASSERT_EQ(dib.FillRect(red, Rect(0, 0, 2, 1), RegionHolder()), 1);
    BitmapSurface bitmap(Checks(17), 1);

    const std::vector<uint32_t> fromDib = FillWith(Brush(dib));
    const std::vector<uint32_t> fromBitmap = FillWith(Brush(bitmap));
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            const Color dibExpected = x % 4 < 2 && y % 4 == 0 ? red : blue;
            const Color bitmapExpected = (x + y) % 2 ? white : green;
            ASSERT_EQ(fromDib[y * 16 + x], dibExpected.ToColorRef()) << x << "," << y;
            ASSERT_EQ(fromBitmap[y * 16 + x], bitmapExpected.ToColorRef()) << x << "," << y;
        }

    // The brush starts out valid, so IsValid shows that the failed call dropped the old handle.
    // The last call then fills the emptied brush again.
    Brush brush(Color(1, 2, 3));
    EXPECT_EQ(brush.SetDibPattern(DibSurface(), 0), 0);
    EXPECT_EQ(brush.IsValid(), 0);
    EXPECT_EQ(Brush(BitmapSurface()).IsValid(), 0);
    EXPECT_EQ(brush.SetPattern(bitmap), 1);
}

}  // namespace
