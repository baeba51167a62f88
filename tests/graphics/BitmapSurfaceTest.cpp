/*
 * Checks the bitmap surface on an emulated 32-bit screen: who owns a handle, how bitmaps are made,
 * copied, loaded and masked, and what sizes and depths they report. Most tests paint a few pixels
 * in known colours, run one operation and read single pixels back through a device context. DIB
 * surfaces serve as sources and targets, to show that pictures pass between the two kinds and that
 * a borrowed DIB section survives. Calls that can fail answer 1 or 0, and a test asserts the steps
 * it builds on.
 */
#include "graphics/BitmapSurface.h"

#include <gtest/gtest.h>

#include "core/Paint.h"
#include "core/Region.h"
#include "graphics/DcSurface.h"
#include "graphics/DibSurface.h"
#include "graphics/Palette.h"
#include "host/gdi/DibSection.h"
#include "tests/core/TempDrives.h"
#include "tests/graphics/BmpBytes.h"
#include "tests/platform/PlatformTestHost.h"

namespace gdi = kestro::host;

namespace KESTRO_UNITY_ID {

const Color kRed(255, 0, 0), kBlue(0, 0, 255), kWhite(255, 255, 255), kBlack(0, 0, 0);

// The bitmap's colour at a pixel, read through a device context.
Color At(const BitmapSurface& bitmap, int32_t x, int32_t y) {
    LocalDcSurface dc;
    // A bitmap can be selected into one device context at a time and cannot be deleted while
    // selected, so the previous object is put back before the colour is returned.
    gdi::GdiObject* old = dc.Select(bitmap.Handle());
    const Color colour = dc.GetPixel(Point(x, y));
    dc.Select(old);
    return colour;
}

class BitmapSurfaceTest : public ::testing::Test {
protected:
    // The depth of 32 matters: bitmaps made to suit the display are expected to have it.
    void SetUp() override { host.Machine().SetScreen(640, 480, 32); }
    PlatformTestHost host;
};

TEST_F(BitmapSurfaceTest, OnlyOwnedHandlesAreDeleted) {
    gdi::GdiBitmap* outside = gdi::CreateBitmapOfLayout(2, 2, 17);
    {
        // The 0 marks the handle as borrowed; the surface may use it but must not delete it.
        BitmapSurface surface(outside, 0);
        EXPECT_EQ(surface.Owns(), 0);
        ASSERT_EQ(surface.CreateIndirect(Size(3, 3), 8), 1);  // releases the adopted handle, not deleting it
        EXPECT_EQ(surface.Owns(), 1);
    }  // the created bitmap goes with the surface
    // Deleting succeeds only while the handle still exists, so this shows that neither
    // CreateIndirect nor the surface's destructor deleted it.
    EXPECT_TRUE(gdi::DeleteObject(outside));
}

// The mask replaces the surface's bitmap; a bitmap the surface only borrowed
// (the section of a DIB surface, say) stays its owner's.
TEST_F(BitmapSurfaceTest, MaskingABorrowedBitmapLeavesItToItsOwner) {
    DibSurface dib;
    ASSERT_EQ(dib.Create(Rect(0, 0, 3, 1), PixelDepth(24), PixelFormat(), 0), 1);
    ASSERT_EQ(dib.Fill(kBlue), 1);
    // Three pixels in a row: blue, red, blue. With red as the key the mask turns red white and the
    // rest black, in a new bitmap one bit deep.
    ASSERT_EQ(dib.FillRect(kRed, Rect(1, 0, 2, 1), RegionHolder()), 1);
    BitmapSurface borrowed(dib.Bitmap().Handle(), 0);
    const Color key = kRed;
    ASSERT_EQ(borrowed.MakeMask(&key), 1);
    PixelDepth depth;
    EXPECT_EQ(borrowed.GetDepth(depth).Value(), 1);
    EXPECT_EQ(At(borrowed, 0, 0), kBlack);
    EXPECT_EQ(At(borrowed, 1, 0), kWhite);
    // The section is still there to draw from.
    EXPECT_EQ(DibPixelAccess(dib).GetPixel(Point(1, 0)), kRed);
}

TEST_F(BitmapSurfaceTest, MaskWithoutAKeyTakesTheBackgroundColour) {
    BitmapSurface surface;
    ASSERT_EQ(surface.CreateCompatible(nullptr, Size(2, 1)), 1);
    ASSERT_EQ(surface.Fill(kWhite), 1);
    ASSERT_EQ(surface.FillRect(kRed, Rect(0, 0, 1, 1), RegionHolder()), 1);
    // Without a key the background colour of the device context is used, which is white by
    // default, so the white pixel turns white and the red one black.
    ASSERT_EQ(surface.MakeMask(nullptr), 1);
    EXPECT_EQ(At(surface, 0, 0), kBlack);
    EXPECT_EQ(At(surface, 1, 0), kWhite);
    // A surface without a bitmap has nothing to mask and answers 0.
    EXPECT_EQ(BitmapSurface().MakeMask(nullptr), 0);
}

TEST_F(BitmapSurfaceTest, CopiesKeepSizeDepthAndPixels) {
    BitmapSurface mono;
    // Seventeen one-bit pixels need a third byte, so the pixel at 16, 1 proves that the copy keeps
    // the row's padding and its last bits.
    ASSERT_EQ(mono.CreateMonochrome(Size(17, 2)), 1);
    ASSERT_EQ(mono.FillRect(kWhite, Rect(16, 1, 17, 2), RegionHolder()), 1);
    BitmapSurface copy(mono);
    PixelDepth depth;
    Rect bounds;
    EXPECT_EQ(copy.GetDepth(depth).Value(), 1);
    EXPECT_EQ(copy.GetBounds(bounds), Rect(0, 0, 17, 2));
    // Different handles: the copy has a bitmap of its own and does not share the source's.
    EXPECT_NE(copy.Handle(), mono.Handle());
    EXPECT_EQ(At(copy, 16, 1), kWhite);
    EXPECT_EQ(At(copy, 15, 1), kBlack);
    BitmapSurface empty;
    // Assigning an empty surface drops the bitmap held; the bounds then come back empty and the
    // depth as 0.
    copy = empty;
    EXPECT_EQ(copy.IsValid(), 0);
    EXPECT_EQ(copy.GetBounds(bounds), Rect());
    EXPECT_EQ(copy.GetDepth(depth).Value(), 0);
}

TEST_F(BitmapSurfaceTest, MadeFromADibItHoldsTheDibsPicture) {
    DibSurface dib;
    ASSERT_EQ(dib.Create(Rect(0, 0, 2, 2), PixelDepth(8), PixelFormat(), 0), 1);
    ASSERT_EQ(dib.Fill(kWhite), 1);
    ASSERT_EQ(dib.FillRect(kBlue, Rect(1, 1, 2, 2), RegionHolder()), 1);
    // Made monochrome, white stays white and blue turns black; otherwise the bitmap takes the
    // screen's 32 bits, not the DIB's 8.
    for (int32_t monochrome : {0, 1}) {
        BitmapSurface bitmap;
        ASSERT_EQ(bitmap.CreateFromDib(dib, Palette(), monochrome), 1);
        PixelDepth depth;
        EXPECT_EQ(bitmap.GetDepth(depth).Value(), monochrome ? 1 : 32);
        EXPECT_EQ(At(bitmap, 0, 0), kWhite);
        EXPECT_EQ(At(bitmap, 1, 1), monochrome ? kBlack : kBlue);
    }
    BitmapSurface none;
    EXPECT_EQ(none.CreateFromDib(DibSurface(), Palette(), 0), 0);
}

TEST_F(BitmapSurfaceTest, LoadsBitmapFilesThroughADib) {
    TempDrives drives;
    const std::filesystem::path c = drives.Mount('C');
    BmpSpec spec;
    spec.width = 2;
    spec.height = 1;
    spec.depth = 24;
    // Pixels are stored blue, green, red, and a row is padded to a multiple of four bytes: 6 bytes
    // of colour and 2 of padding. The length is given because the text holds null characters,
    // which would end it early.
    spec.pixels = std::string("\xFF\0\0\0\0\xFF\0\0", 8);  // blue, red
    TempDrives::Write(c / "FILE.BMP", BmpBytes(spec));
    BitmapSurface bitmap;
    ASSERT_EQ(bitmap.LoadFile(String("C:\\FILE.BMP")), 1);
    EXPECT_EQ(At(bitmap, 0, 0), kBlue);
    EXPECT_EQ(At(bitmap, 1, 0), kRed);
    EXPECT_EQ(bitmap.LoadFile(String("C:\\MISSING.BMP")), 0);
    EXPECT_EQ(bitmap.IsValid(), 1);  // a failed load leaves what was there
}

// A bitmap made for another surface takes that surface's size; it is made in
// a memory device context holding the bitmap held before, so it is monochrome
// when that was (or none was held) and of the display's depth otherwise.
TEST_F(BitmapSurfaceTest, CompatibleWithAnotherSurfaceTakesItsBoundsAndTheHeldFormat) {
    DibSurface other;
    ASSERT_EQ(other.Create(Rect(0, 0, 5, 3), PixelDepth(24), PixelFormat(), 0), 1);
    PixelDepth depth;
    Rect bounds;
    const struct {
        int32_t held;  // 0: none
        int32_t made;
    } cases[] = {{0, 1}, {1, 1}, {8, 32}, {32, 32}};
    // The held depth of 8 tells the two possible rules apart: the result is 32, so the display's
    // depth counts and not that of the bitmap held.
    for (const auto& c : cases) {
        BitmapSurface bitmap;
        if (c.held != 0) {
            ASSERT_EQ(bitmap.CreateIndirect(Size(2, 2), c.held), 1);
        }
        ASSERT_EQ(bitmap.CreateCompatible(other), 1) << c.held;
        EXPECT_EQ(bitmap.GetBounds(bounds), Rect(0, 0, 5, 3)) << c.held;
        EXPECT_EQ(bitmap.GetDepth(depth).Value(), c.made) << c.held;
    }
}

// The copies that take a palette reach bitmaps and DIB sections alike, with
// the palette or without one.
TEST_F(BitmapSurfaceTest, CopiesWithAPaletteReachBitmapsAndDibs) {
    const Color colors[] = {kRed, kBlue};
    Palette palette;
    ASSERT_TRUE(palette.CreateFromColorTable(colors, 2));
    BitmapSurface source;
    ASSERT_EQ(source.CreateIndirect(Size(2, 1), 32), 1);
    ASSERT_EQ(source.FillRect(kRed, Rect(0, 0, 1, 1), RegionHolder()), 1);
    ASSERT_EQ(source.FillRect(kBlue, Rect(1, 0, 2, 1), RegionHolder()), 1);
    // The casts give both entries one type, which the loop's list needs; a bare nullptr beside a
    // pointer would not compile.
    for (const Palette* given : {static_cast<const Palette*>(nullptr), static_cast<const Palette*>(&palette)}) {
        BitmapSurface bitmap;
        ASSERT_EQ(bitmap.CreateIndirect(Size(3, 1), 32), 1);
        ASSERT_EQ(bitmap.FillRect(kWhite, Rect(0, 0, 3, 1), RegionHolder()), 1);
        // The target starts one pixel in, so the white pixel at 0 shows that the copy stays inside
        // its rectangle.
        ASSERT_EQ(source.CopyTo(bitmap, Rect(0, 0, 2, 1), Rect(1, 0, 3, 1), RegionHolder(), Paint(), given), 1);
        EXPECT_EQ(At(bitmap, 0, 0), kWhite);
        EXPECT_EQ(At(bitmap, 1, 0), kRed);
        EXPECT_EQ(At(bitmap, 2, 0), kBlue);

        DibSurface dib;
        ASSERT_EQ(dib.Create(Rect(0, 0, 2, 1), PixelDepth(24), PixelFormat(), 0), 1);
        ASSERT_EQ(dib.HasContent(), 0);
        // Takes only the source's second pixel, blue, to the DIB's first. The DIB's other pixel
        // stays black as created, and the copy marks the DIB as having content.
        ASSERT_EQ(source.CopyTo(dib, Rect(1, 0, 2, 1), Rect(0, 0, 1, 1), RegionHolder(), Paint(), given), 1);
        EXPECT_EQ(dib.HasContent(), 1);
        EXPECT_EQ(At(dib.Bitmap(), 0, 0), kBlue);
        EXPECT_EQ(At(dib.Bitmap(), 1, 0), kBlack);

        // A DIB surface never created has no bitmap to draw on, so the copy fails with 0.
        DibSurface empty;
        EXPECT_EQ(source.CopyTo(empty, Rect(0, 0, 1, 1), Rect(0, 0, 1, 1), RegionHolder(), Paint(), given), 0);
    }
}

TEST_F(BitmapSurfaceTest, SizesAreThePixelBytesInKilobytes) {
    BitmapSurface surface;
    ASSERT_EQ(surface.CreateIndirect(Size(64, 64), 32), 1);
    // 64 x 64 pixels of 4 bytes are 16384 bytes, exactly 16 kilobytes.
    EXPECT_EQ(surface.SizeInKilobytes(), 16u);
    ASSERT_EQ(surface.CreateIndirect(Size(64, 63), 8), 1);
    // 64 x 63 single bytes are 4032, just short of 4 kilobytes; the size is rounded down to 3.
    EXPECT_EQ(surface.SizeInKilobytes(), 3u);
    EXPECT_EQ(surface.IsDibSection(), 0);
    DibSurface dib;
    ASSERT_EQ(dib.Create(Rect(0, 0, 1, 1), PixelDepth(8), PixelFormat(), 0), 1);
    EXPECT_EQ(dib.Bitmap().IsDibSection(), 1);
}

}  // namespace
