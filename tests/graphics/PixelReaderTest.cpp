/*
 * Covers PixelReader, which forwards pixel calls to an accessor that it is either handed or
 * obtains from the surface in a SurfaceRef. With an accessor, writes land in the surface's own
 * pixels; without one, reads give black, writes fail and addresses are null. Making a reader on a
 * surface with a second holder first gives the reference a surface of its own.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "graphics/GWorldSurface.h"
#include "graphics/PixelReader.h"
#include "tests/core/FakeSurface.h"

namespace KESTRO_UNITY_ID {

// Four 32-bit pixels in one row, blue-green-red-extra.
class RowAccess : public PixelAccess {
public:
    bool IsReady() const override { return true; }
    uint8_t* WriteBase() override { return fBytes.data(); }
    const uint8_t* ReadBase() const override { return fBytes.data(); }
    PixelFormat Format() const override { return PixelFormat(17); }
    int32_t RowBytes() const override { return 16; }
    int32_t Height() const override { return 1; }
    int32_t BytesPerPixel() const override { return 4; }

    // Written with = and parentheses because braces would make a vector of two elements, 16 and 0.
    std::vector<uint8_t> fBytes = std::vector<uint8_t>(16, 0);
};

TEST(PixelReaderTest, ReadsBackWhatItWrote)
{
    auto access = std::make_unique<RowAccess>();
    // Taken before the move, since access is null afterwards. The reader owns the accessor, so row
    // may be used only while the reader lives.
    RowAccess* const row = access.get();
    PixelReader reader(std::move(access));
    ASSERT_TRUE(reader.HasAccess());
    EXPECT_TRUE(reader.SetPixel(Point(2, 0), Color(10, 20, 30, 40)));
    EXPECT_EQ(reader.GetPixel(Point(2, 0)), Color(10, 20, 30, 40));
    // Pixel 2 starts at 2 * 4 = 8, and format 17 stores blue there, then green, red and extra.
    EXPECT_EQ(row->fBytes[8], 30);  // blue first
    EXPECT_FALSE(reader.SetPixel(Point(4, 0), Color(1, 1, 1)));
    EXPECT_EQ(reader.RowAddress(0), row->fBytes.data());
    EXPECT_EQ(reader.Format(), PixelFormat(17));
}

TEST(PixelReaderTest, ReadsAndWritesAGraphicsWorld)
{
    GWorldSurface* world = new GWorldSurface();
    ASSERT_EQ(world->Create(Rect(0, 0, 6, 4), PixelDepth(32), PixelFormat(), 0), 1);
    SurfaceRef ref(world);
    PixelReader reader(ref);
    ASSERT_TRUE(reader.HasAccess());
    EXPECT_EQ(reader.Height(), 4);
    // (5, 3) is the last pixel of a world 6 wide and 4 high.
    EXPECT_TRUE(reader.SetPixel(Point(5, 3), Color(1, 2, 3)));
    EXPECT_EQ(reader.GetPixel(Point(5, 3)), Color(1, 2, 3));
    EXPECT_FALSE(reader.SetPixel(Point(6, 3), Color(1, 2, 3))) << "outside the world";
    // A second reader on the same reference finds the colour, so the first one wrote to the
    // surface and not to a copy.
    EXPECT_EQ(PixelReader(ref).GetPixel(Point(5, 3)), Color(1, 2, 3)) << "written into the world";

    // Create was not called on this world, so there are no pixels to give access to.
    SurfaceRef empty(new GWorldSurface());
    EXPECT_FALSE(PixelReader(empty).HasAccess());
}

TEST(PixelReaderTest, WithoutAnAccessorNothingIsReadOrWritten)
{
    FakeSurfaceKinds kinds;
    for (int32_t kind : {Surface::kPicture, Surface::kDc, Surface::kBitmap, Surface::kDirectDraw}) {
        SurfaceRef ref(new FakeSurface(kind));
        PixelReader reader(ref);
        EXPECT_FALSE(reader.HasAccess()) << "kind " << kind;
        EXPECT_EQ(reader.GetPixel(Point(0, 0)), Color());
        EXPECT_FALSE(reader.SetPixel(Point(0, 0), Color(1, 2, 3)));
        EXPECT_FALSE(reader.IsReady());
        EXPECT_EQ(reader.BaseAddress(), nullptr);
        EXPECT_EQ(reader.RowAddress(0), nullptr);
        EXPECT_EQ(reader.Height(), 0);
    }
    // A reference without a surface is accepted as well and gives a reader without access.
    SurfaceRef none;
    EXPECT_FALSE(PixelReader(none).HasAccess());
}

TEST(PixelReaderTest, ASurfaceHeldTwiceIsCopiedBeforeTheReaderCanWrite)
{
    FakeSurfaceKinds kinds;
    FakeSurface* shared = new FakeSurface(Surface::kDib);
    shared->fBounds = Rect(0, 0, 2, 2);
    SurfaceRef ref(shared);
    SurfaceRef other(ref);
    // Building the reader is enough to part the holders; no write follows. The new surface goes
    // into ref, while other keeps the original.
    PixelReader reader(ref);
    EXPECT_EQ(other.GetSurface(), shared);
    EXPECT_NE(ref.GetSurface(), shared);
}

}  // namespace
