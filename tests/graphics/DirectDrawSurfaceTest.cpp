/*
 * Exercises display surfaces against a test host whose screen, display modes and main window are
 * set by the fixture. Most tests create a surface, fill it or copy to or from it, then read the
 * stored pixels directly to see what reached the display. Others cover how a description's flags
 * turn into a depth, and how a surface and the object that made it share ownership and release the
 * display. Calls answer 1 or 0, and a step that later lines depend on is asserted so that a
 * failure ends the test there.
 */
#include "graphics/DirectDrawSurface.h"

#include <gtest/gtest.h>

#include <string>

#include "core/Paint.h"
#include "core/Region.h"
#include "core/SurfaceRef.h"
#include "graphics/DcSurface.h"
#include "graphics/GraphicsSurfaceKinds.h"
#include "tests/platform/PlatformTestHost.h"

namespace dd = kestro::host;

namespace KESTRO_UNITY_ID {

// Googletest builds a new fixture for each test, so display modes set or surfaces left open by one
// test don't reach the next. Surfaces local to a test body are destroyed before the host they draw
// on.
class DirectDrawSurfaceTest : public ::testing::Test {
protected:
    DirectDrawSurfaceTest() {
        // Create needs a main window; the last test turns this off and expects 0.
        host.Environment().SetHasMainWindow(true);
        host.Machine().SetScreen(640, 480, 16);
        host.Machine().SetDisplayModes({{640, 480, 8}, {640, 480, 16}, {640, 480, 24}, {640, 480, 32}});
    }

    // Reads the display's memory without going through the drawing calls under test. The surface
    // must already have been created, because the interface pointer is dereferenced unchecked.
    const dd::PixelBuffer& PixelsOf(const DirectDrawSurface& surface) { return surface.GetInterface()->Pixels(); }

    PlatformTestHost host;
};

// A local device context holding a 32-bit bitmap of its own.
class BitmapDc : public LocalDcSurface {
public:
    BitmapDc(int32_t width, int32_t height) {
        fBitmap = dd::CreateBitmapOfLayout(width, height, 17);
        // The previously selected object is kept so that the destructor can put it back.
        fOld = fDc->SelectObject(fBitmap);
    }
    ~BitmapDc() override {
        // GDI does not allow a bitmap to be deleted while it is selected into a device context, so
        // the old object goes back in before the delete.
        fDc->SelectObject(fOld);
        dd::DeleteObject(fBitmap);
    }
    dd::PixelBuffer& Pixels() { return fBitmap->fPixels; }

private:
    dd::GdiBitmap* fBitmap;
    dd::GdiObject* fOld;
};

// One display depth with the colour to fill and what should be read back. When indexed is true the
// raw stored value is compared and expected is not used.
struct FillCase {
    const char* name;
    int32_t depth;
    Color color;
    // The colour read back; for an indexed display the stored value must be 0.
    dd::Quad expected;
    bool indexed;
};

class DirectDrawFillTest : public DirectDrawSurfaceTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(DirectDrawFillTest, FillsTheRectangleInTheDisplaysPacking) {
    const FillCase& c = GetParam();
    DirectDrawSurface surface;
    ASSERT_EQ(surface.Create(Rect(0, 0, 640, 480), PixelDepth(c.depth), PixelFormat(), 0), 1);
    // A new surface reports no content until something has been drawn on it.
    EXPECT_EQ(surface.HasContent(), 0);
    // Something other than 0 first, so that an indexed fill of 0 shows.
    ASSERT_EQ(surface.FillRect(Color(255, 255, 255), Rect(0, 0, 640, 480), RegionHolder()), 1);
    // These are the first and last pixels of the rectangle filled next, whose right and bottom
    // edges are exclusive. An indexed fill is expected to store 0, so planting 5 at both corners
    // shows that the second fill really wrote there.
    if (c.indexed) surface.GetInterface()->Pixels().SetRaw(10, 20, 5), surface.GetInterface()->Pixels().SetRaw(29, 39, 5);
    ASSERT_EQ(surface.FillRect(c.color, Rect(10, 20, 30, 40), RegionHolder()), 1);
    EXPECT_EQ(surface.HasContent(), 1);
    const dd::PixelBuffer& pixels = PixelsOf(surface);
    for (const auto& [x, y] : {std::pair{10, 20}, std::pair{29, 39}}) {
        if (c.indexed)
            EXPECT_EQ(pixels.GetRaw(x, y), 0u);
        else
            EXPECT_EQ(pixels.GetColor(x, y), c.expected);
    }
    // The neighbours keep the first fill: only the pixel's own bytes are written.
    const dd::Quad white = pixels.GetColor(0, 0);
    // One pixel just outside each edge: right, left, below and above. They are compared with pixel
    // 0,0 and not with a fixed white, so the check holds for whatever the first fill reads back as
    // at each depth.
    for (const auto& [x, y] : {std::pair{30, 39}, std::pair{9, 20}, std::pair{29, 40}, std::pair{29, 19}})
        EXPECT_EQ(pixels.GetColor(x, y), white) << x << "," << y;
}

// At 16 bits the blue channel keeps five bits: 50 becomes 6 when shifted right by three and reads
// back as 48. Red 200 and green 100 lose nothing, 200 being a multiple of 8 and 100 a multiple of
// 4. At 32 bits the fourth value, 0x7F, must survive too.
INSTANTIATE_TEST_SUITE_P(
    Depths, DirectDrawFillTest,
    ::testing::Values(FillCase{"Indexed8", 8, Color(200, 100, 50), 0, true},
                      FillCase{"Rgb565", 16, Color(200, 100, 50), dd::MakeQuad(200, 100, 48), false},
                      FillCase{"Bgr24", 24, Color(200, 100, 50), dd::MakeQuad(200, 100, 50), false},
                      FillCase{"Bgrx32", 32, Color(200, 100, 50, 0x7F), dd::MakeQuad(200, 100, 50, 0x7F), false}),
    [](const auto& info) { return std::string(info.param.name); });

// The expected answer serves twice, as the result of the fill and as the surface's content flag
// afterwards. In filled, right and bottom are exclusive.
struct ClipCase {
    const char* name;
    std::vector<Rect> clip;  // empty: a clip that holds no region
    int32_t answer;
    Rect filled;
};

class DirectDrawClipTest : public DirectDrawSurfaceTest, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(DirectDrawClipTest, FillKeepsToTheClipsBoundingBox) {
    const ClipCase& c = GetParam();
    DirectDrawSurface surface;
    ASSERT_EQ(surface.Create(Rect(0, 0, 640, 480), PixelDepth(32), PixelFormat(), 0), 1);
    RegionHolder clip;
    // With no rectangles the holder is left untouched, which means no clipping at all, not a clip
    // that shuts everything out.
    if (!c.clip.empty()) clip = std::span<const Rect>(c.clip);
    EXPECT_EQ(surface.FillRect(Color(1, 2, 3), Rect(10, 10, 50, 50), clip), c.answer);
    // A fill that is clipped away completely must not mark the surface as having content.
    EXPECT_EQ(surface.HasContent(), c.answer);
    const dd::PixelBuffer& pixels = PixelsOf(surface);
    // The scan reaches ten pixels beyond the requested rectangle on every side, so paint that
    // spills over an edge is caught as well as paint that is missing.
    for (int32_t y = 0; y < 60; ++y)
        for (int32_t x = 0; x < 60; ++x) {
            const bool inside = x >= c.filled.left && x < c.filled.right && y >= c.filled.top && y < c.filled.bottom;
            ASSERT_EQ(pixels.GetColor(x, y), inside ? dd::MakeQuad(1, 2, 3) : dd::MakeQuad(0, 0, 0)) << x << "," << y;
        }
}

// In the two-piece case the clip's box is 0,0,45,35, and cutting the fill 10,10,50,50 to it leaves
// 10,10,45,35. Pixel 20,20 is therefore painted although it lies in neither piece.
INSTANTIATE_TEST_SUITE_P(
    Clips, DirectDrawClipTest,
    ::testing::Values(ClipCase{"NoRegion", {}, 1, Rect(10, 10, 50, 50)},
                      ClipCase{"Inside", {Rect(20, 20, 30, 30)}, 1, Rect(20, 20, 30, 30)},
                      ClipCase{"TwoPiecesFillTheirBox", {Rect(0, 0, 15, 15), Rect(40, 30, 45, 35)}, 1,
                               Rect(10, 10, 45, 35)},
                      ClipCase{"Disjoint", {Rect(55, 55, 60, 60)}, 0, Rect()}),
    [](const auto& info) { return std::string(info.param.name); });

// A depth of 0 means that the flags name no depth. The bit count matters for the RGB flag 0x40;
// the indexed cases pass 0 and still get their depth.
struct DepthCase {
    const char* name;
    uint32_t flags;
    uint32_t bitCount;
    int32_t depth;
};

class PixelFormatDepthTest : public ::testing::TestWithParam<DepthCase> {};

// The flags are matched as a whole, not bit by bit. 0x20 alone gives 8 and 0x40 alone gives the
// bit count, yet the two together, 0x60, give 0, while 0x41 is accepted. A chain of single-bit
// tests would get the combined case wrong.
TEST_P(PixelFormatDepthTest, TheWholeFlagWordDecides) {
    const DepthCase& c = GetParam();
    dd::DdPixelFormat format;
    format.dwSize = dd::kDdPixelFormatSize;
    format.dwFlags = c.flags;
    format.dwRGBBitCount = c.bitCount;
    EXPECT_EQ(DepthOfPixelFormat(format).Value(), c.depth);

    // The same format stored in a description must give the same depth, but only once the
    // description's own flags say that the format is filled in.
    SurfaceDescription description;
    description.Record().ddpfPixelFormat = format;
    EXPECT_EQ(description.GetDepth().Value(), 0);  // no pixel format flag yet
    description.Record().dwFlags |= dd::kDdsdPixelFormat;
    EXPECT_EQ(description.GetDepth().Value(), c.depth);
}

INSTANTIATE_TEST_SUITE_P(Flags, PixelFormatDepthTest,
                         ::testing::Values(DepthCase{"Indexed4", 0x8, 0, 4}, DepthCase{"Indexed8", 0x20, 0, 8},
                                           DepthCase{"Rgb", 0x40, 24, 24}, DepthCase{"RgbAlpha", 0x41, 32, 32},
                                           DepthCase{"Indexed1", 0x800, 0, 1}, DepthCase{"Indexed2", 0x1000, 0, 2},
                                           DepthCase{"RgbIndexed8", 0x60, 8, 0}, DepthCase{"AlphaOnly", 0x1, 32, 0},
                                           DepthCase{"None", 0, 16, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SurfaceDescriptionTest, DepthAndSizeComeBackAsSet) {
    for (int32_t depth : {1, 2, 4, 8, 16, 24, 32}) {
        SurfaceDescription description;
        description.SetDepth(PixelDepth(depth));
        EXPECT_EQ(description.GetDepth().Value(), depth);
    }
    SurfaceDescription description;
    EXPECT_EQ(description.Record().dwSize, dd::kDdSurfaceDescSize);
    EXPECT_EQ(description.GetSize(), Rect());
    description.Record().dwWidth = 640;
    // Width and height have separate flags. With the width flag alone, the height comes back as 0.
    description.Record().dwFlags = dd::kDdsdWidth;
    EXPECT_EQ(description.GetSize(), Rect(0, 0, 640, 0));
    // A description holds a size and no position: 805 - 5 gives 800 and 605 - 5 gives 600, and the
    // result starts at 0,0.
    description.SetSize(Rect(5, 5, 805, 605));
    EXPECT_EQ(description.GetSize(), Rect(0, 0, 800, 600));
}

TEST_F(DirectDrawSurfaceTest, BoundsDepthAndMemoryComeFromTheDisplayMode) {
    DirectDrawSurface surface;
    // Bounds and depth start with values that would be noticed, so the empty answers below show
    // that an uncreated surface does not hand back what the caller passed in.
    Rect bounds(1, 2, 3, 4);
    PixelDepth depth(7);
    EXPECT_EQ(surface.GetBounds(bounds), Rect());
    EXPECT_EQ(surface.GetDepth(depth).Value(), 0);
    EXPECT_EQ(surface.SizeInKilobytes(), 0u);

    // 640 x 480 pixels at 2 bytes are 614400 bytes, or 600 kilobytes, and 4 bytes per pixel double
    // that. The second round also calls Create on a surface that is already live.
    for (const auto& [bits, kilobytes] : {std::pair{16, 600u}, std::pair{32, 1200u}}) {
        ASSERT_EQ(surface.Create(Rect(0, 0, 640, 480), PixelDepth(bits), PixelFormat(), 0), 1) << bits;
        EXPECT_EQ(surface.GetBounds(bounds), Rect(0, 0, 640, 480));
        EXPECT_EQ(surface.GetDepth(depth).Value(), bits);
        EXPECT_EQ(surface.SizeInKilobytes(), kilobytes);
    }
    EXPECT_EQ(surface.GetPixelFormat(), PixelFormat(17));
}

TEST_F(DirectDrawSurfaceTest, CopiesReachAndLeaveTheDisplayThroughItsDeviceContext) {
    DirectDrawSurface screen;
    ASSERT_EQ(screen.Create(Rect(0, 0, 640, 480), PixelDepth(32), PixelFormat(), 0), 1);
    BitmapDc source(8, 8);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) source.Pixels().SetColor(x, y, dd::MakeQuad(uint8_t(x * 30), uint8_t(y * 30), 9));

    // Twice: the device context lent for the first copy must have come back.
    for (int32_t pass = 0; pass < 2; ++pass)
        ASSERT_EQ(source.CopyToDirectDraw(screen, Rect(0, 0, 8, 8), Rect(100, 50, 116, 66), RegionHolder(), Paint()), 1);
    // The 8 x 8 source is doubled to 16 x 16, so the last target pixel, 115,65, comes from source
    // pixel 7,7, whose red and green are 7 * 30 = 210. Pixel 116,66 is just outside and stays
    // black.
    const dd::PixelBuffer& pixels = PixelsOf(screen);
    EXPECT_EQ(pixels.GetColor(100, 50), dd::MakeQuad(0, 0, 9));
    EXPECT_EQ(pixels.GetColor(115, 65), dd::MakeQuad(210, 210, 9));
    EXPECT_EQ(pixels.GetColor(116, 66), dd::MakeQuad(0, 0, 0));

    BitmapDc target(8, 8);
    // Halving the 16 x 16 area brings the original corner colours back.
    ASSERT_EQ(screen.CopyToDc(target, Rect(100, 50, 116, 66), Rect(0, 0, 8, 8), RegionHolder(), Paint()), 1);
    EXPECT_EQ(target.Pixels().GetColor(0, 0), dd::MakeQuad(0, 0, 9));
    EXPECT_EQ(target.Pixels().GetColor(7, 7), dd::MakeQuad(210, 210, 9));

    // Within the display itself, clipped to the clip's box.
    const Rect clip(200, 200, 204, 204);
    ASSERT_EQ(screen.CopyToDirectDraw(screen, Rect(100, 50, 116, 66), Rect(200, 200, 216, 216), RegionHolder(clip),
                                      Paint()),
              1);
    // The corner is expected to match the source's last pixel, 210,210,9, and not the 30,30,9
    // found at the same offset of 3 in the source. The whole source rectangle is thus scaled into
    // the clipped 4 x 4 target; clipping does not trim the source.
    EXPECT_EQ(pixels.GetColor(203, 203), pixels.GetColor(115, 65));
    EXPECT_EQ(pixels.GetColor(204, 204), dd::MakeQuad(0, 0, 0));

    // A locked display lends no device context: copies through it draw nothing.
    SurfaceDescription locked;
    ASSERT_EQ(screen.Lock(Rect(0, 0, 640, 480), locked, 0), 1);
    EXPECT_EQ(locked.GetSize(), Rect(0, 0, 640, 480));
    EXPECT_EQ(source.CopyToDirectDraw(screen, Rect(0, 0, 8, 8), Rect(0, 0, 8, 8), RegionHolder(), Paint()), 0);
    EXPECT_EQ(screen.CopyToDc(target, Rect(0, 0, 8, 8), Rect(0, 0, 8, 8), RegionHolder(), Paint()), 0);
    EXPECT_EQ(pixels.GetColor(0, 0), dd::MakeQuad(0, 0, 0));
    // Unlocking here matters for the checks below: their 0 answers must come from the empty
    // surface and not from a display that is still locked.
    ASSERT_EQ(screen.Unlock(), 1);

    DirectDrawSurface empty;
    // A surface that was never created is refused both as the source and as the target.
    EXPECT_EQ(empty.CopyToDirectDraw(screen, Rect(0, 0, 8, 8), Rect(0, 0, 8, 8), RegionHolder(), Paint()), 0);
    EXPECT_EQ(source.CopyToDirectDraw(empty, Rect(0, 0, 8, 8), Rect(0, 0, 8, 8), RegionHolder(), Paint()), 0);
}

TEST_F(DirectDrawSurfaceTest, AReferenceToTheDisplayCopiesWithinIt) {
    // Installs the graphics surface kinds for this test and puts the previous ones back on every
    // way out, including a failed assertion. It is declared before the surface references, so it
    // is destroyed after them and the kinds stay installed while those surfaces are released.
    struct Kinds {
        Kinds() : previous(InstalledSurfaceKinds()) { InstallGraphicsSurfaceKinds(); }
        ~Kinds() { InstallSurfaceKinds(previous); }
        SurfaceKinds* previous;
    } kinds;
    SurfaceRef display;
    ASSERT_EQ(display.DrawWithMode(Rect(0, 0, 640, 480), Surface::kDirectDraw, PixelDepth(32), PixelFormat(), 0, 0),
              1);
    ASSERT_EQ(display.GetSurface()->Kind(), Surface::kDirectDraw);
    ASSERT_EQ(display.FillRect(Color(250, 20, 10), Rect(2, 2, 6, 6), RegionHolder()), 1);
    ASSERT_EQ(SurfaceRef::CopyBitsFrom(display, display, Rect(0, 0, 8, 8), Rect(300, 200, 308, 208), RegionHolder(),
                                       Paint()),
              1);
    // The cast relies on the kind asserted above.
    const dd::PixelBuffer& pixels = PixelsOf(*static_cast<DirectDrawSurface*>(display.GetSurface()));
    // The copy moves everything by 300,200, so the filled square 2,2,6,6 lands on 302,202,306,206.
    // The first two checks are its opposite corners, and 301,206 lies just outside it.
    EXPECT_EQ(pixels.GetColor(302, 202), dd::MakeQuad(250, 20, 10));
    EXPECT_EQ(pixels.GetColor(305, 205), dd::MakeQuad(250, 20, 10));
    EXPECT_EQ(pixels.GetColor(301, 206), dd::MakeQuad(0, 0, 0));

    // The display does not copy into graphics worlds.
    SurfaceRef world;
    // Creation is asserted so that the 0 below can only mean a refused copy, not a missing target.
    ASSERT_EQ(world.DrawWithMode(Rect(0, 0, 8, 8), Surface::kGWorld, PixelDepth(32), PixelFormat(), 0, 0), 1);
    EXPECT_EQ(SurfaceRef::CopyBitsFrom(display, world, Rect(300, 200, 308, 208), Rect(0, 0, 8, 8), RegionHolder(),
                                       Paint()),
              0);
}

TEST_F(DirectDrawSurfaceTest, ASurfaceMadeByCreateOwnsItsObjectAndCanBeMadeAgain) {
    DirectDrawSurface surface;
    ASSERT_EQ(surface.Create(Rect(0, 0, 640, 480), PixelDepth(16), PixelFormat(), 0), 1);
    // Create also makes the object behind the surface. The two refer to each other: the surface
    // owns the object, and the object lists the surface.
    ASSERT_NE(surface.Owner(), nullptr);
    EXPECT_EQ(surface.OwnsOwner(), 1);
    EXPECT_EQ(surface.Owner()->Surfaces().Count(), 1u);
    EXPECT_EQ(host.Machine().Cooperations(), std::vector<bool>{true});

    // The display has one primary: making it again lets go of the old one first.
    ASSERT_EQ(surface.Create(Rect(0, 0, 640, 480), PixelDepth(32), PixelFormat(), 0), 1);
    EXPECT_EQ(host.Machine().ModesSet().back(), (dd::DisplayMode{640, 480, 32}));
    // Given a surface again by the object it owns, it keeps that object.
    DirectDrawObject* owner = surface.Owner();
    // The call runs on the very object that the surface owns, so releasing the old surface must
    // not delete that object halfway through. The count of 1 below shows that the surface is not
    // listed twice.
    EXPECT_EQ(owner->CreateSurface(surface, SurfaceDescription().SetPrimaryFlipping(), 1), 1);
    EXPECT_EQ(surface.Owner(), owner);
    EXPECT_EQ(owner->Surfaces().Count(), 1u);

    // Disposing of the surface also lets go of the object it owned, which closes the display. The
    // saved owner pointer must not be used from here on.
    EXPECT_EQ(surface.Dispose(), 0);
    EXPECT_EQ(surface.IsValid(), 0);
    EXPECT_EQ(surface.Owner(), nullptr);
    EXPECT_FALSE(host.Machine().IsDisplayOpen());
}

TEST_F(DirectDrawSurfaceTest, AnObjectKeptByItsMakerListsItsSurfacesWithoutOwningThem) {
    auto object = std::make_unique<DirectDrawObject>();
    // The steps depend on each other: first the object, then the cooperative level, then the
    // display mode, and last a surface.
    ASSERT_EQ(object->CreateDirectDrawObject(), 1);
    ASSERT_EQ(object->SetCooperativeLevel(dd::kDdsclFullScreen | dd::kDdsclExclusive), 1);
    EXPECT_EQ(object->HasDisplayMode(Rect(0, 0, 640, 480), PixelDepth(24)), 1);
    // The fixture registers modes at 640 x 480 only, so this size is refused although its depth
    // exists.
    EXPECT_EQ(object->HasDisplayMode(Rect(0, 0, 800, 600), PixelDepth(16)), 0);
    ASSERT_EQ(object->SetDisplayMode(Rect(0, 0, 640, 480), PixelDepth(24)), 1);
    {
        DirectDrawSurface surface;
        // The last argument is 0 here, where the surface that owned its object passed 1. The
        // object stays with the test and is still usable after the surface has gone.
        ASSERT_EQ(object->CreateSurface(surface, SurfaceDescription().SetPrimaryFlipping(), 0), 1);
        EXPECT_EQ(object->Surfaces().Count(), 1u);
        EXPECT_EQ(*object->Surfaces().At(0), &surface);
    }
    // A destroyed surface takes itself off the list, so the object is not left with a dangling
    // pointer.
    EXPECT_EQ(object->Surfaces().Count(), 0u);

    // The object may go first: the surface left is told, and still draws.
    auto surface = std::make_unique<DirectDrawSurface>();
    ASSERT_EQ(object->CreateSurface(*surface, SurfaceDescription().SetPrimaryFlipping(), 0), 1);
    object.reset();
    EXPECT_EQ(surface->Owner(), nullptr);
    // The surface keeps the display open by itself after the object has gone.
    EXPECT_TRUE(host.Machine().IsDisplayOpen());
    EXPECT_EQ(surface->FillRect(Color(1, 2, 3), Rect(0, 0, 4, 4), RegionHolder()), 1);
    Rect bounds;
    // Bounds are found through the owner, so they are empty now even though filling still works.
    EXPECT_EQ(surface->GetBounds(bounds), Rect());
    // Nothing else holds the display any more, so it closes with this surface.
    surface.reset();
    EXPECT_FALSE(host.Machine().IsDisplayOpen());
}

TEST_F(DirectDrawSurfaceTest, WithoutTheDisplayInterfaceOrAMainWindowNothingIsMade) {
    host.Machine().SetVersion({dd::SystemPlatform::Win32s, 3, 11});
    DirectDrawObject object;
    EXPECT_EQ(object.CreateDirectDrawObject(), 0);
    // Later calls on an object that could not be created must answer 0 instead of relying on an
    // interface that isn't there.
    EXPECT_EQ(object.SetCooperativeLevel(dd::kDdsclNormal), 0);
    EXPECT_EQ(object.HasDisplayMode(Rect(0, 0, 640, 480), PixelDepth(16)), 0);
    DirectDrawSurface surface;
    EXPECT_EQ(object.CreateSurface(surface, SurfaceDescription().SetPrimaryFlipping(), 0), 0);
    EXPECT_EQ(surface.Create(Rect(0, 0, 640, 480), PixelDepth(16), PixelFormat(), 0), 0);
    EXPECT_FALSE(host.Machine().IsDisplayOpen());
    // The failed attempts must leave no trace: no cooperative level was recorded by the host.
    EXPECT_TRUE(host.Machine().Cooperations().empty());
    EXPECT_EQ(surface.FillRect(Color(1, 2, 3), Rect(0, 0, 4, 4), RegionHolder()), 0);

    // A version with the display interface is set again, so that the missing main window is the
    // one reason left for Create to fail.
    host.Machine().SetVersion({dd::SystemPlatform::WindowsNT, 4, 0});
    host.Environment().SetHasMainWindow(false);
    EXPECT_EQ(surface.Create(Rect(0, 0, 640, 480), PixelDepth(16), PixelFormat(), 0), 0);
    EXPECT_FALSE(host.Machine().IsDisplayOpen());
}

}  // namespace
