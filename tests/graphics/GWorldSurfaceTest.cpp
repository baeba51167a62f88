/*
 * Exercises GWorldSurface against the in-memory host: creating worlds, filling, copying under
 * different paints, deriving masks, grey and alpha, and drawing into windows. A typical case
 * creates surfaces, writes known pixels straight into their maps with PaintCells or SetRaw, runs
 * one operation and reads single pixels back through ColorAt or GetRaw. Expected colours are
 * worked out by hand, so a change in rounding or bit widening shows up as a difference of one or a
 * few units. Later cases reach the same routines through SurfaceRef, where sharing and the
 * installed surface kinds come into play. The window cases swap in their own WindowSystem and put
 * the previous one back at the end.
 */
#include "graphics/GWorldSurface.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/Paint.h"
#include "core/Region.h"
#include "core/SurfaceRef.h"
#include "graphics/DcSurface.h"
#include "graphics/GraphicsSurfaceKinds.h"
#include "host/headless/ManualClock.h"
#include "host/headless/MemoryDisplay.h"
#include "host/headless/ScriptedEventSource.h"
#include "host/quickdraw/GraphicsWorld.h"
#include "platform/Window.h"
#include "tests/core/FakeCoreEnvironment.h"

namespace KESTRO_UNITY_ID {

using kestro::host::MakeQuad;
using kestro::host::PixMap;
using kestro::host::Quad;

// Reports a fixed screen depth in place of the one in the fake environment. The depth cases
// declare one before they create a surface and pass it to nothing, so it has to stay alive for as
// long as the surface may ask for the screen's depth.
class ScreenOfDepth : public FakeCoreEnvironment {
public:
    explicit ScreenOfDepth(int32_t depth) : fDepth(depth) {}
    int32_t ScreenDepth() override { return fDepth; }

private:
    int32_t fDepth;
};

// Hands out a writable map even from a const surface, so a caller can change pixels without the
// surface's own methods taking part.
PixMap& MapOf(const GWorldSurface& surface) { return *surface.PixMapHandle(); }

// Clears the top byte so that alpha or filler bits never decide a comparison; tests that care
// about alpha read GetRaw instead. An untouched pixel of a new world compares equal to 0.
Quad ColorAt(const GWorldSurface& surface, int32_t x, int32_t y) {
    return MapOf(surface).pixels.GetColor(x, y) & 0x00FFFFFF;
}

void PaintCells(GWorldSurface& surface, const Rect& cells, const Color& color) {
    for (int32_t y = cells.top; y < cells.bottom; ++y) {
        for (int32_t x = cells.left; x < cells.right; ++x) {
            MapOf(surface).pixels.SetColor(x, y, MakeQuad(color.red, color.green, color.blue, color.extra));
        }
    }
}

// Leaves out color.extra, so the result can be compared with ColorAt, which has its top byte
// cleared.
Quad QuadOf(const Color& color) { return MakeQuad(color.red, color.green, color.blue); }

const Rect kSixteen(0, 0, 16, 16);

// The bounds and depth passed in start with values unlike the expected ones, so an answer that
// merely handed them back would be noticed. Operations that need a world answer 0 on an empty
// surface instead of making one.
TEST(GWorldSurfaceCreateTest, AnswersItsKindAndNothingWhileEmpty) {
    GWorldSurface surface;
    Rect bounds(1, 2, 3, 4);
    PixelDepth depth(7);
    EXPECT_EQ(surface.Kind(), Surface::kGWorld);
    EXPECT_EQ(surface.IsValid(), 0);
    EXPECT_EQ(surface.GetBounds(bounds), Rect());
    EXPECT_EQ(surface.GetDepth(depth).Value(), 0);
    EXPECT_EQ(surface.SizeInKilobytes(), 0u);
    EXPECT_EQ(surface.MarkHasContent(), 0);
    EXPECT_EQ(surface.FillRect(Color(1, 2, 3), kSixteen, RegionHolder()), 0);
    EXPECT_EQ(surface.Resize(kSixteen), 0);
    EXPECT_EQ(surface.ConvertDepth(PixelDepth(8)), 0);
}

// Create doubles as a check for reuse: it builds a new world only if the bounds, the depth or the
// resolved layout differ from what the surface holds.
TEST(GWorldSurfaceCreateTest, CreatingAgainWithTheSameBoundsAndDepthKeepsTheWorldAndItsPixels) {
    GWorldSurface surface;
    ASSERT_EQ(surface.Create(kSixteen, PixelDepth(32), PixelFormat(0), 0), 1);
    const kestro::host::GraphicsPort* world = surface.World();
    PaintCells(surface, Rect(3, 3, 4, 4), Color(9, 8, 7));

    EXPECT_EQ(surface.Create(kSixteen, PixelDepth(32), PixelFormat(0), 0), 1);
    EXPECT_EQ(surface.World(), world);
    // Format 17 is what a 32-bit request with format 0 resolves to, as the Screen32 case below
    // shows, so naming it outright asks for the world that already exists.
    EXPECT_EQ(surface.Create(kSixteen, PixelDepth(32), PixelFormat(17), 0), 1);
    EXPECT_EQ(surface.World(), world);
    // The painted pixel backs up the pointer comparison: a world that had been rebuilt would read
    // 0 here, as it does after the switch to format 18.
    EXPECT_EQ(ColorAt(surface, 3, 3), MakeQuad(9, 8, 7));

    // Another layout of the same depth, other bounds or another depth: a new world.
    EXPECT_EQ(surface.Create(kSixteen, PixelDepth(32), PixelFormat(18), 0), 1);
    EXPECT_EQ(surface.Pixels().Format(), PixelFormat(18));
    EXPECT_EQ(ColorAt(surface, 3, 3), 0u);
    EXPECT_EQ(surface.Create(Rect(0, 0, 8, 8), PixelDepth(32), PixelFormat(0), 0), 1);
    Rect bounds;
    EXPECT_EQ(surface.GetBounds(bounds), Rect(0, 0, 8, 8));
}

// One request and its outcome. The fields screenDepth, requested and format go in; made, depth,
// layout and alpha are what the surface must report afterwards. A refused request expects zeros,
// the same answers an empty surface gives.
struct DepthCase {
    const char* name;
    int32_t screenDepth;
    int32_t requested;
    uint32_t format;
    bool made;
    int32_t depth;
    uint32_t layout;
    bool alpha;
};

class GWorldSurfaceDepthTest : public testing::TestWithParam<DepthCase> {};

TEST_P(GWorldSurfaceDepthTest, ResolvesTheDepthAndLayout) {
    const DepthCase& c = GetParam();
    // Declared before the surface, and therefore destroyed after it, so the chosen screen depth
    // holds for the surface's whole life.
    ScreenOfDepth screen(c.screenDepth);
    GWorldSurface surface;
    EXPECT_EQ(surface.Create(kSixteen, PixelDepth(c.requested), PixelFormat(c.format), 0), c.made ? 1 : 0);
    EXPECT_EQ(surface.IsValid(), c.made ? 1 : 0);
    PixelDepth depth;
    EXPECT_EQ(surface.GetDepth(depth).Value(), c.depth);
    EXPECT_EQ(surface.Pixels().Format(), PixelFormat(c.layout));
    EXPECT_EQ(surface.HasAlpha(), c.alpha ? 1 : 0);
}

// A request of 33 takes the screen's depth: with a 16-bit screen it gives depth 16 and layout 11,
// with a 32-bit one depth 32 and layout 17. A format other than 0 outranks the depth, so 16 with
// format 18 ends up as 32 bits. Depths 0 and 12 are refused. Among these cases only layouts 17 and
// 18 report alpha.
INSTANTIATE_TEST_SUITE_P(
    Depths, GWorldSurfaceDepthTest,
    testing::Values(DepthCase{"Screen32", 32, 33, 0, true, 32, 17, true},
                    DepthCase{"Screen16", 16, 33, 0, true, 16, 11, false},
                    DepthCase{"Direct24", 32, 24, 0, true, 24, 14, false},
                    DepthCase{"Indexed8", 32, 8, 0, true, 8, 4, false},
                    DepthCase{"Mono", 32, 1, 0, true, 1, 1, false},
                    DepthCase{"FormatOverDepth", 32, 16, 18, true, 32, 18, true},
                    DepthCase{"NoDepth", 32, 0, 0, false, 0, 0, false},
                    DepthCase{"OddDepth", 32, 12, 0, false, 0, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Copying a surface builds a separate world whose depth depends on whether the source has alpha:
// 32 bits without it shrink to 24, while 32 bits with it stay 32. The content flag travels with
// the copy in both directions, set or unset.
TEST(GWorldSurfaceAssignTest, AThirtyTwoBitWorldWithoutAlphaBecomesTwentyFourBits) {
    kestro::host::GraphicsWorld* world = nullptr;
    ASSERT_EQ(kestro::host::NewGWorld(&world, 32, {0, 0, 4, 4}, 0), 0);
    world->GetPixMap().pixels.SetColor(1, 1, MakeQuad(1, 2, 3));
    {
        // Wraps a world that the test made and must dispose of itself. The inner block destroys
        // the surfaces first, so that the pixel read after it proves the wrapper did not dispose
        // of the world.
        GWorldSurface borrowed(world);
        EXPECT_EQ(borrowed.HasAlpha(), 0);
        borrowed.MarkHasContent();
        GWorldSurface copy(borrowed);
        PixelDepth depth;
        EXPECT_EQ(copy.GetDepth(depth).Value(), 24);
        EXPECT_EQ(ColorAt(copy, 1, 1), MakeQuad(1, 2, 3));
        EXPECT_EQ(copy.HasContent(), 1);

        GWorldSurface withAlpha;
        ASSERT_EQ(withAlpha.Create(Rect(0, 0, 4, 4), PixelDepth(32), PixelFormat(0), 0), 1);
        GWorldSurface alphaCopy;
        alphaCopy = withAlpha;
        EXPECT_EQ(alphaCopy.GetDepth(depth).Value(), 32);
        EXPECT_EQ(alphaCopy.HasContent(), 0);
    }
    // The borrowed world outlives the surface that wrapped it.
    EXPECT_EQ(world->GetPixMap().pixels.GetColor(1, 1) & 0xFFFFFF, MakeQuad(1, 2, 3));
    kestro::host::DisposeGWorld(world);
}

// The rectangle reaches down to 20 in a world 16 high. The overhang is cut off and the fill still
// answers 1.
TEST(GWorldSurfaceFillTest, FillsTheRectangleAndLeavesTheBackgroundWhite) {
    GWorldSurface surface;
    ASSERT_EQ(surface.Create(kSixteen, PixelDepth(32), PixelFormat(0), 0), 1);
    EXPECT_EQ(surface.HasContent(), 0);
    EXPECT_EQ(surface.FillRect(Color(10, 20, 30), Rect(2, 2, 6, 20), RegionHolder()), 1);
    EXPECT_EQ(surface.HasContent(), 1);
    for (int32_t y = 0; y < 16; ++y) {
        for (int32_t x = 0; x < 16; ++x) {
            // No lower limit on y is tested, because the filled rectangle runs past the last row.
            const bool inside = x >= 2 && x < 6 && y >= 2;
            EXPECT_EQ(ColorAt(surface, x, y), inside ? MakeQuad(10, 20, 30) : 0u) << x << "," << y;
        }
    }
    // Components are 16 bits wide here, so 0xFFFF in each is white. A fill that left its own
    // colour behind in the port would tint later drawing.
    EXPECT_EQ(surface.World()->fBackColor, (kestro::host::RGBColor{0xFFFF, 0xFFFF, 0xFFFF}));
    EXPECT_EQ(surface.Fill(Color(1, 1, 1)), 1);
    // The pixel (15, 0) lay outside the first rectangle, so it can only have been reached by the
    // fill of the whole surface.
    EXPECT_EQ(ColorAt(surface, 15, 0), MakeQuad(1, 1, 1));
}

// A fill touches the overlap of its rectangle and the clip region. The second part spans x from 8
// to 16, but the rectangle ends at 12: (11, 9) is painted, (13, 9) is not, and (5, 5) lies in the
// rectangle but in neither part.
TEST(GWorldSurfaceFillTest, AClipRegionLimitsTheFillAndAnEmptyOneDoesNot) {
    GWorldSurface surface;
    ASSERT_EQ(surface.Create(kSixteen, PixelDepth(32), PixelFormat(0), 0), 1);
    const Rect parts[] = {Rect(0, 0, 4, 4), Rect(8, 8, 16, 10)};
    EXPECT_EQ(surface.FillRect(Color(9, 9, 9), Rect(2, 2, 12, 12), RegionHolder(std::span<const Rect>(parts))), 1);
    for (int32_t y = 0; y < 16; ++y) {
        for (int32_t x = 0; x < 16; ++x) {
            const bool inside = x >= 2 && y >= 2 && x < 12 && y < 12 &&
                                ((x < 4 && y < 4) || (x >= 8 && y >= 8 && y < 10));
            EXPECT_EQ(ColorAt(surface, x, y), inside ? MakeQuad(9, 9, 9) : 0u) << x << "," << y;
        }
    }
    // The port's own clip is back as it was: a later fill is not limited.
    EXPECT_TRUE(surface.World()->fClip.IsOpen());
    // An empty region stands for no clip at all, not for a clip that lets nothing through. Code
    // that computes a clip must therefore handle an empty result itself if it wants nothing drawn.
    RegionHolder empty;
    empty.MakeEmptyRegion();
    EXPECT_EQ(surface.FillRect(Color(7, 7, 7), kSixteen, empty), 1);
    EXPECT_EQ(ColorAt(surface, 15, 15), MakeQuad(7, 7, 7));
}

// Creating, filling and copying work on ports of their own, so whoever had a port current must
// find it current again afterwards, together with its device.
TEST(GWorldSurfaceFillTest, LeavesTheCurrentPortAsItWas) {
    kestro::host::GraphicsWorld* other = nullptr;
    ASSERT_EQ(kestro::host::NewGWorld(&other, 8, {0, 0, 2, 2}, 0), 0);
    // The null device is not what comes back later: with a world as the port, GetGWorld answers
    // that world's own device.
    kestro::host::SetGWorld(other, nullptr);
    GWorldSurface surface;
    ASSERT_EQ(surface.Create(kSixteen, PixelDepth(16), PixelFormat(0), 0), 1);
    surface.FillRect(Color(1, 2, 3), kSixteen, RegionHolder());
    GWorldSurface copy;
    copy.CopyFromSurface(surface);
    kestro::host::GraphicsPort* port = nullptr;
    kestro::host::GraphicsDevice* device = nullptr;
    kestro::host::GetGWorld(&port, &device);
    EXPECT_EQ(port, other);
    EXPECT_EQ(device, other->Device());
    kestro::host::DisposeGWorld(other);
}

// The size is 50 plus row bytes times height plus 108, shifted right by 10, which rounds down. The
// 100 by 100 world gives 10158 >> 10 = 9, and the 640 by 480 one 1228958 >> 10 = 1200. An empty
// surface counts as 0, without the fixed amounts.
TEST(GWorldSurfaceMemoryTest, CountsTheRecordThePixelsAndTheWorld) {
    GWorldSurface surface;
    EXPECT_EQ(surface.MemoryKilobytes(), 0u);
    ASSERT_EQ(surface.Create(Rect(0, 0, 100, 100), PixelDepth(8), PixelFormat(0), 0), 1);
    EXPECT_EQ(surface.RowBytes(), 100);
    EXPECT_EQ(surface.SizeInKilobytes(), (50u + 10000u + 108u) >> 10);
    ASSERT_EQ(surface.Create(Rect(0, 0, 640, 480), PixelDepth(32), PixelFormat(0), 0), 1);
    EXPECT_EQ(surface.SizeInKilobytes(), (50u + 2560u * 480u + 108u) >> 10);
}

// Resizing crops or extends from the top left corner and does not scale. Had it scaled 16 by 16
// down to 8 by 4, the pixel painted at (2, 2) would have moved towards the corner instead of
// staying put.
TEST(GWorldSurfaceResizeTest, ResizeAndDepthChangesKeepThePixelsTheyCan) {
    GWorldSurface surface;
    ASSERT_EQ(surface.Create(kSixteen, PixelDepth(32), PixelFormat(0), 0), 1);
    // Each component is a multiple of 8, so cutting it to five bits in the later change to 16 bits
    // loses nothing: 80 becomes 10 and reads back as 80.
    PaintCells(surface, Rect(2, 2, 3, 3), Color(80, 160, 240));
    EXPECT_EQ(surface.Resize(Rect(0, 0, 8, 4)), 1);
    Rect bounds;
    EXPECT_EQ(surface.GetBounds(bounds), Rect(0, 0, 8, 4));
    EXPECT_EQ(ColorAt(surface, 2, 2), MakeQuad(80, 160, 240));
    EXPECT_EQ(surface.ConvertDepth(PixelDepth(16)), 1);
    PixelDepth depth;
    EXPECT_EQ(surface.GetDepth(depth).Value(), 16);
    EXPECT_EQ(surface.HasAlpha(), 0);
    EXPECT_EQ(ColorAt(surface, 2, 2), MakeQuad(80, 160, 240));
    // 34 keeps the depth the world has.
    EXPECT_EQ(surface.ConvertDepth(PixelDepth(34)), 1);
    EXPECT_EQ(surface.GetDepth(depth).Value(), 16);
}

// A 16x16 source, left half red and right half blue, over a grey destination.
struct TransferCase {
    const char* name;
    Paint paint;
    uint8_t sourceAlpha;
    Quad atRed;
    Quad atBlue;
};

// Makes a paint that leaves the destination alone wherever the source has this colour. With blue
// as the colour, the blue half of the source stays grey in the destination.
Paint Transparent(const Color& color) {
    Paint paint;
    paint.SetSolidColor(color);
    return paint;
}

// Reaches the same keyed copy as Transparent, but through the paint's colour pair, which is a
// separate setter and so needs its own case.
Paint TransparentPair(const Color& color) {
    Paint paint;
    paint.SetColorPair(ColorPair(color));
    return paint;
}

// Makes a paint that weighs each component separately: a component of 255 takes nearly all of the
// source, one of 0 keeps the destination.
Paint BlendColor(const Color& color) {
    Paint paint;
    paint.SetBlendColor(color);
    return paint;
}

// Makes a paint with one weight for the whole copy, from 0 to 255, applied to the three components
// alike.
Paint Level(uint8_t level) {
    Paint paint;
    paint.SetBlendLevel(level);
    return paint;
}

const Color kRed(255, 0, 0);
const Color kBlue(0, 0, 255);
const Color kGrey(100, 100, 100);

class TransferBitsTest : public testing::TestWithParam<TransferCase> {};

// The whole 16 by 16 source goes onto a destination of equal size, so nothing is stretched. One
// sample in each half is enough, as both halves are uniform.
TEST_P(TransferBitsTest, CopiesAsThePaintSays) {
    const TransferCase& c = GetParam();
    GWorldSurface source, destination;
    ASSERT_EQ(source.Create(kSixteen, PixelDepth(32), PixelFormat(0), 0), 1);
    ASSERT_EQ(destination.Create(kSixteen, PixelDepth(32), PixelFormat(0), 0), 1);
    PaintCells(source, Rect(0, 0, 8, 16), Color(255, 0, 0, c.sourceAlpha));
    PaintCells(source, Rect(8, 0, 16, 16), Color(0, 0, 255, c.sourceAlpha));
    // Painting this way leaves the destination without its content flag, so the flag checked
    // further down can only have come from the copy.
    PaintCells(destination, kSixteen, kGrey);
    EXPECT_EQ(source.CopyToGWorld(destination, kSixteen, kSixteen, RegionHolder(), c.paint), 1);
    EXPECT_EQ(destination.HasContent(), 1);
    EXPECT_EQ(ColorAt(destination, 3, 5), c.atRed);
    EXPECT_EQ(ColorAt(destination, 12, 5), c.atBlue);
    EXPECT_EQ(destination.World()->fBackColor, (kestro::host::RGBColor{0xFFFF, 0xFFFF, 0xFFFF}));
}

// At alpha 128 red over grey gives (255 * 128 + 100 * 127) >> 8 = 177 for red and 12700 >> 8 = 49
// for the others. Level 64 follows the same sum with weights 64 and 191: 35420 >> 8 = 138 and
// 19100 >> 8 = 74. The ends of the range are exact: the sum alone would give 254 for an opaque 255
// and 99 for a grey 100 under a clear source, yet 255 and 100 are expected. The plain case has
// alpha 0 and still copies, since only Paint(true) looks at it.
INSTANTIATE_TEST_SUITE_P(
    Paints, TransferBitsTest,
    testing::Values(TransferCase{"Plain", Paint(), 0, QuadOf(kRed), QuadOf(kBlue)},
                    TransferCase{"TransparentColor", Transparent(kBlue), 0, QuadOf(kRed), QuadOf(kGrey)},
                    TransferCase{"TransparentPair", TransparentPair(kRed), 0, QuadOf(kGrey), QuadOf(kBlue)},
                    // The source's alpha 128: (s * 128 + d * 127) >> 8.
                    TransferCase{"SourceAlpha", Paint(true), 128, MakeQuad(177, 49, 49), MakeQuad(49, 49, 177)},
                    TransferCase{"SourceAlphaOpaque", Paint(true), 255, QuadOf(kRed), QuadOf(kBlue)},
                    TransferCase{"SourceAlphaClear", Paint(true), 0, QuadOf(kGrey), QuadOf(kGrey)},
                    TransferCase{"Level", Level(64), 255, MakeQuad(138, 74, 74), MakeQuad(74, 74, 138)},
                    // Blend colour red crosses as 0xff00: red is (255 * 0xff00 + 100 * 0xff) / 0xffff rounded; the others stay.
                    TransferCase{"BlendColor", BlendColor(Color(255, 0, 0)), 0, MakeQuad(254, 100, 100),
                                 MakeQuad(0, 100, 100)}),
    [](const auto& info) { return std::string(info.param.name); });

// The pattern acts as a stencil laid over the copy: where its mask bit is set the source comes
// through, and where it is clear the destination stays.
TEST(TransferBitsTest, APatternPaintCopiesWhereItsMaskIsSet) {
    InstallGraphicsSurfaceKinds();
    auto* patternSurface = new GWorldSurface;
    // The reference takes the new surface over, and the test does not delete it. The raw pointer
    // is kept only to paint the pattern while the reference lives.
    SurfaceRef pattern(patternSurface);
    ASSERT_EQ(patternSurface->Create(kSixteen, PixelDepth(32), PixelFormat(0), 0), 1);
    PaintCells(*patternSurface, kSixteen, Color(0, 0, 0));
    PaintCells(*patternSurface, Rect(0, 0, 16, 8), Color(0, 255, 0));
    // PaintCells does not set the flag, so the pattern is marked by hand before the paint is
    // prepared from it.
    patternSurface->MarkHasContent();
    // Prepared with the green key: green parts become the mask's clear bits.
    const Paint paint(pattern, Color(0, 255, 0), true);
    ASSERT_EQ(paint.Kind(), Paint::kPattern);

    GWorldSurface source, destination;
    ASSERT_EQ(source.Create(kSixteen, PixelDepth(32), PixelFormat(0), 0), 1);
    ASSERT_EQ(destination.Create(kSixteen, PixelDepth(32), PixelFormat(0), 0), 1);
    PaintCells(source, kSixteen, kRed);
    PaintCells(destination, kSixteen, kGrey);
    EXPECT_EQ(source.CopyToGWorld(destination, kSixteen, kSixteen, RegionHolder(), paint), 1);
    // Row 3 falls in the green upper half, so the mask is clear there and the grey stays. Row 12
    // falls in the black lower half and takes the red.
    EXPECT_EQ(ColorAt(destination, 5, 3), QuadOf(kGrey));
    EXPECT_EQ(ColorAt(destination, 5, 12), QuadOf(kRed));

    // A pattern that holds no world masks nothing through.
    SurfaceRef emptyPattern(new GWorldSurface);
    // Without a world there is no mask to copy through, and the copy answers 0 instead of falling
    // back to a plain one.
    const Paint unprepared(emptyPattern, false);
    EXPECT_EQ(source.CopyToGWorld(destination, kSixteen, kSixteen, RegionHolder(), unprepared), 0);
}

TEST(TransferBitsTest, AMaskSmallerThanTheSourceTakesItsSizeAndNothingOutsideItIsRead) {
    InstallGraphicsSurfaceKinds();
    auto* patternSurface = new GWorldSurface;
    SurfaceRef pattern(patternSurface);
    ASSERT_EQ(patternSurface->Create(Rect(0, 0, 8, 8), PixelDepth(1), PixelFormat(0), 0), 1);
    // A 1-bit pattern can serve as the mask as it stands. Each raw bit is set to 1, so a missing
    // pixel in the result comes from the mask's position and not from its contents.
    for (int32_t y = 0; y < 8; ++y) {
        for (int32_t x = 0; x < 8; ++x) MapOf(*patternSurface).pixels.SetRaw(x, y, 1);
    }
    const Paint paint(pattern, false);
    GWorldSurface source, destination;
    ASSERT_EQ(source.Create(kSixteen, PixelDepth(32), PixelFormat(0), 0), 1);
    ASSERT_EQ(destination.Create(kSixteen, PixelDepth(32), PixelFormat(0), 0), 1);
    PaintCells(source, kSixteen, kRed);
    PaintCells(destination, kSixteen, kGrey);
    // A source at the left and top edges keeps the mask's right and bottom
    // edges: the mask rectangle becomes (-8, -8, 8, 8), half of it outside
    // the mask's pixels, which lines up with the source's bottom-right quarter.
    EXPECT_EQ(source.CopyToGWorld(destination, kSixteen, kSixteen, RegionHolder(), paint), 1);
    // A source position maps to the mask by subtracting 8: (12, 12) reads mask pixel (4, 4), which
    // is set. (3, 3) becomes (-5, -5) and (12, 3) becomes (4, -5), both off the mask, and such
    // positions count as clear.
    EXPECT_EQ(ColorAt(destination, 3, 3), QuadOf(kGrey));
    EXPECT_EQ(ColorAt(destination, 12, 3), QuadOf(kGrey));
    EXPECT_EQ(ColorAt(destination, 3, 12), QuadOf(kGrey));
    EXPECT_EQ(ColorAt(destination, 12, 12), QuadOf(kRed));
}

// Two routes exist for a level copy, and they widen 16-bit colours differently, so the size of the
// rectangles decides which white arrives. Level 255 keeps blending out of the result.
TEST(TransferBitsTest, UnscaledLevelCopiesGoThroughTheBlitter) {
    GWorldSurface source, destination;
    ASSERT_EQ(source.Create(Rect(0, 0, 4, 4), PixelDepth(16), PixelFormat(0), 0), 1);
    ASSERT_EQ(destination.Create(Rect(0, 0, 8, 8), PixelDepth(24), PixelFormat(0), 0), 1);
    MapOf(source).pixels.SetRaw(1, 1, 0x7FFF);
    // The blitter widens a 5-bit 31 to 248; a stretched copy reads it as 255.
    EXPECT_EQ(source.CopyToGWorld(destination, Rect(0, 0, 4, 4), Rect(0, 0, 4, 4), RegionHolder(), Level(255)), 1);
    EXPECT_EQ(ColorAt(destination, 1, 1), MakeQuad(248, 248, 248));
    // Doubling the size puts source pixel (1, 1) on destination pixels 2 and 3 in both directions,
    // which is why the sample moves to (2, 2).
    EXPECT_EQ(source.CopyToGWorld(destination, Rect(0, 0, 4, 4), Rect(0, 0, 8, 8), RegionHolder(), Level(255)), 1);
    EXPECT_EQ(ColorAt(destination, 2, 2), MakeQuad(255, 255, 255));
}

// Expects the same numbers as the unstretched Level case above, so stretching must not change how
// the level is weighed. The two opposite corners show that the single red colour was spread over
// the full destination.
TEST(TransferBitsTest, ALevelIsHonouredWhenTheCopyStretches) {
    GWorldSurface source, destination;
    ASSERT_EQ(source.Create(Rect(0, 0, 2, 2), PixelDepth(32), PixelFormat(0), 0), 1);
    ASSERT_EQ(destination.Create(kSixteen, PixelDepth(32), PixelFormat(0), 0), 1);
    // Opaque by its own alpha, so only the level can make it translucent.
    PaintCells(source, Rect(0, 0, 2, 2), Color(255, 0, 0, 255));
    PaintCells(destination, kSixteen, kGrey);
    EXPECT_EQ(source.CopyToGWorld(destination, Rect(0, 0, 2, 2), kSixteen, RegionHolder(), Level(64)), 1);
    EXPECT_EQ(ColorAt(destination, 0, 0), MakeQuad(138, 74, 74));
    EXPECT_EQ(ColorAt(destination, 15, 15), MakeQuad(138, 74, 74));
}

// Each source pixel covers a block of 4 by 4: the red column fills x from 4 to 8, the blue one
// from 8 to 12. The samples sit on both sides of that seam and just outside the rectangle. Full
// red reads back as 255 even from the 16-bit destination.
TEST(TransferBitsTest, StretchesOntoTheDestinationRectangle) {
    GWorldSurface source, destination;
    ASSERT_EQ(source.Create(Rect(0, 0, 2, 2), PixelDepth(32), PixelFormat(0), 0), 1);
    ASSERT_EQ(destination.Create(kSixteen, PixelDepth(16), PixelFormat(0), 0), 1);
    PaintCells(source, Rect(0, 0, 1, 2), kRed);
    PaintCells(source, Rect(1, 0, 2, 2), kBlue);
    EXPECT_EQ(source.CopyToGWorld(destination, Rect(0, 0, 2, 2), Rect(4, 4, 12, 12), RegionHolder(), Paint()), 1);
    EXPECT_EQ(ColorAt(destination, 4, 4), QuadOf(kRed));
    EXPECT_EQ(ColorAt(destination, 7, 11), QuadOf(kRed));
    EXPECT_EQ(ColorAt(destination, 8, 4), QuadOf(kBlue));
    EXPECT_EQ(ColorAt(destination, 11, 11), QuadOf(kBlue));
    EXPECT_EQ(ColorAt(destination, 3, 4), 0u);
    EXPECT_EQ(ColorAt(destination, 12, 12), 0u);
}

// Runs each of five kinds of paint through a huge source, a huge destination and a strong stretch.
// A rectangle far larger than the world is cut down to it, and the copy still answers 1.
TEST(TransferBitsTest, RectanglesFarOutsideTheWorldsDrawNothingOutsideThem) {
    GWorldSurface source, destination;
    ASSERT_EQ(source.Create(kSixteen, PixelDepth(32), PixelFormat(0), 0), 1);
    ASSERT_EQ(destination.Create(kSixteen, PixelDepth(32), PixelFormat(0), 0), 1);
    PaintCells(source, kSixteen, kRed);
    const Rect far(-32768, -32768, 32767, 32767);
    for (const Paint& paint : {Paint(), Paint(true), Level(9), Transparent(kBlue), BlendColor(kRed)}) {
        EXPECT_EQ(source.CopyToGWorld(destination, far, Rect(0, 0, 16, 16), RegionHolder(), paint), 1);
        EXPECT_EQ(source.CopyToGWorld(destination, kSixteen, far, RegionHolder(), paint), 1);
        // The right edge at 70000 does not fit in a signed 16-bit coordinate, whereas the edges of
        // the rectangle named far just do. One source pixel is stretched over a width of 70005.
        EXPECT_EQ(source.CopyToGWorld(destination, Rect(0, 0, 1, 1), Rect(-5, -5, 70000, 3), RegionHolder(), paint),
                  1);
    }
    EXPECT_EQ(source.FillRect(kBlue, far, RegionHolder()), 1);
    EXPECT_EQ(ColorAt(source, 15, 15), QuadOf(kBlue));
}

// Either side being empty makes the copy answer 0. The valid surface must not gain its content
// flag from a copy that failed.
TEST(TransferBitsTest, CopiesBetweenInvalidSurfacesAnswerNo) {
    GWorldSurface valid, empty;
    ASSERT_EQ(valid.Create(kSixteen, PixelDepth(32), PixelFormat(0), 0), 1);
    EXPECT_EQ(valid.CopyToGWorld(empty, kSixteen, kSixteen, RegionHolder(), Paint()), 0);
    EXPECT_EQ(empty.CopyToGWorld(valid, kSixteen, kSixteen, RegionHolder(), Paint()), 0);
    EXPECT_EQ(valid.HasContent(), 0);
}

// MakeMask replaces the surface's own world, so the original colours are gone afterwards. A pixel
// equal to the key becomes raw 0, as at (2, 2), and a different one raw 1, as at (12, 2), which is
// the polarity that lets the source through in a pattern copy.
TEST(GWorldSurfaceMaskTest, MakeMaskTurnsTheKeyColourWhiteInAOneBitWorld) {
    GWorldSurface surface;
    ASSERT_EQ(surface.Create(kSixteen, PixelDepth(32), PixelFormat(0), 0), 1);
    PaintCells(surface, kSixteen, Color(0, 0, 0));
    PaintCells(surface, Rect(0, 0, 8, 16), Color(0, 255, 0));
    surface.MarkHasContent();
    const Color key(0, 255, 0);
    EXPECT_EQ(surface.MakeMask(&key), 1);
    PixelDepth depth;
    EXPECT_EQ(surface.GetDepth(depth).Value(), 1);
    Rect bounds;
    EXPECT_EQ(surface.GetBounds(bounds), kSixteen);
    EXPECT_EQ(MapOf(surface).pixels.GetRaw(2, 2), 0u);
    EXPECT_EQ(MapOf(surface).pixels.GetRaw(12, 2), 1u);
}

// ConvertToGrey creates the 8-bit destination itself, with the bounds of the source. The grey is
// the sum of the three colour components divided by 3, rounded down, without weights for
// brightness.
TEST(ConvertToGreyTest, MeansTheColourComponentsOfEachLayout) {
    struct Case {
        int32_t depth;
        uint32_t format;
        uint32_t raw;
        uint8_t grey;
    };
    // 5-6-5 white: (63 * 4 + 31 * 8 + 31 * 8) / 3 = 249; 5-5-5 white (31 * 3) * 8 / 3 = 248.
    const Case cases[] = {{16, 12, 0xFFFF, 249}, {16, 11, 0x7FFF, 248}, {24, 13, 0x0A141E, 20},
                          {32, 15, 0xFF0A141E, 20}, {32, 17, 0x0A141EFF, 20}};
    for (const Case& c : cases) {
        GWorldSurface source, grey;
        ASSERT_EQ(source.Create(Rect(0, 0, 3, 2), PixelDepth(c.depth), PixelFormat(c.format), 0), 1);
        // Only the last pixel of the last row is set, so both the step along a row and the step to
        // the next row have to be right for the value to arrive.
        MapOf(source).pixels.SetRaw(2, 1, c.raw);
        EXPECT_TRUE(ConvertToGrey(source, grey));
        PixelDepth depth;
        EXPECT_EQ(grey.GetDepth(depth).Value(), 8);
        EXPECT_EQ(MapOf(grey).pixels.GetRaw(2, 1), c.grey) << c.format;
        EXPECT_EQ(MapOf(grey).pixels.GetRaw(0, 0), 0u) << c.format;
        EXPECT_EQ(grey.HasContent(), 1);
    }
}

// The 8-bit destination starts out empty and is created by the call, while the 32-bit one is
// prepared beforehand to fix its layout. The single pixel with 0xC0 sits in the last corner, which
// shows that positions are kept.
TEST(CopyAlphaToSurfaceTest, TakesTheAlphaByteIntoAnEightOrThirtyTwoBitWorld) {
    GWorldSurface source;
    ASSERT_EQ(source.Create(Rect(0, 0, 4, 2), PixelDepth(32), PixelFormat(0), 0), 1);
    PaintCells(source, Rect(0, 0, 4, 2), Color(1, 2, 3, 0x40));
    PaintCells(source, Rect(3, 1, 4, 2), Color(1, 2, 3, 0xC0));

    GWorldSurface eight;
    EXPECT_TRUE(CopyAlphaToSurface(source, eight, PixelDepth(8)));
    EXPECT_EQ(MapOf(eight).pixels.GetRaw(0, 0), 0x40u);
    EXPECT_EQ(MapOf(eight).pixels.GetRaw(3, 1), 0xC0u);

    GWorldSurface wide;
    ASSERT_EQ(wide.Create(Rect(0, 0, 4, 2), PixelDepth(32), PixelFormat(15), 0), 1);
    EXPECT_TRUE(CopyAlphaToSurface(source, wide, PixelDepth(32)));
    // Format 15 holds the alpha in the top byte, unlike the source's layout 17 with its alpha in
    // the low byte, so the value has to move within the word.
    EXPECT_EQ(MapOf(wide).pixels.GetRaw(3, 1) >> 24, 0xC0u);

    // Depth 16 is refused as a destination, and an 8-bit surface is refused as a source because it
    // has no alpha to give.
    EXPECT_FALSE(CopyAlphaToSurface(source, wide, PixelDepth(16)));
    EXPECT_FALSE(CopyAlphaToSurface(eight, wide, PixelDepth(8)));
}

// Works in the opposite direction to CopyAlphaToSurface: grey values become alpha. The target uses
// layout 17, hence the mask 0xFF for the low byte.
TEST(AlphaChannelTest, GreyGoesIntoTheAlphaByteAndFillAlphaSetsARectangle) {
    GWorldSurface grey, target;
    ASSERT_EQ(grey.Create(Rect(0, 0, 4, 4), PixelDepth(8), PixelFormat(0), 0), 1);
    ASSERT_EQ(target.Create(Rect(0, 0, 4, 4), PixelDepth(32), PixelFormat(0), 0), 1);
    MapOf(grey).pixels.SetRaw(1, 2, 0x99);
    EXPECT_TRUE(CopyGreyToAlpha(grey, target));
    EXPECT_EQ(MapOf(target).pixels.GetRaw(1, 2) & 0xFF, 0x99u);
    // The rectangle ends at x = 9 in a world 4 wide and is cut to pixels 2 and 3 of the first row.
    // Pixel 1 keeps the 0 that came from the grey surface.
    EXPECT_TRUE(FillAlpha(target, 0x11, Rect(2, 0, 9, 1)));
    EXPECT_EQ(MapOf(target).pixels.GetRaw(3, 0) & 0xFF, 0x11u);
    EXPECT_EQ(MapOf(target).pixels.GetRaw(1, 0) & 0xFF, 0u);
    EXPECT_FALSE(FillAlpha(grey, 0x11, Rect(0, 0, 1, 1)));
}

// Going through 16 bits drops the low three bits of each component, so 10, 20 and 30 come back as
// 8, 16 and 24. A point outside the map is refused with false.
TEST(GWorldPixelAccessTest, ReadsAndWritesColoursThroughTheSurfacesMap) {
    GWorldSurface surface;
    ASSERT_EQ(surface.Create(Rect(0, 0, 4, 4), PixelDepth(16), PixelFormat(0), 0), 1);
    GWorldPixelAccess pixels(surface);
    // A created world already has its pixels locked, so the access object takes no lock of its
    // own.
    EXPECT_FALSE(pixels.LockedHere());
    EXPECT_TRUE(pixels.SetPixel(Point(1, 2), Color(10, 20, 30)));
    EXPECT_EQ(pixels.GetPixel(Point(1, 2)), Color(8, 16, 24));
    EXPECT_EQ(ColorAt(surface, 1, 2), MakeQuad(8, 16, 24));
    EXPECT_FALSE(pixels.SetPixel(Point(4, 0), Color(1, 1, 1)));
}

// The access object undoes only a lock that it took. Were it to unlock regardless, the surface
// would lose the lock it has held since creation as soon as the first reader went away.
TEST(GWorldPixelAccessTest, LocksOnlyWhatItFindsUnlockedAndReportsTheMap) {
    GWorldSurface surface;
    ASSERT_EQ(surface.Create(Rect(0, 0, 5, 3), PixelDepth(24), PixelFormat(0), 0), 1);
    PixMap* map = surface.PixMapHandle();
    EXPECT_NE(kestro::host::GetPixelsState(map) & PixMap::kPixelsLocked, 0u);
    {
        GWorldPixelAccess again(map);
        EXPECT_FALSE(again.LockedHere());
        EXPECT_EQ(again.BytesPerPixel(), 3);
        // Five pixels of three bytes take 15 bytes, and the row is padded to 16. Code that walks
        // the rows must step by RowBytes and not by width times pixel size.
        EXPECT_EQ(again.RowBytes(), 16);
        EXPECT_EQ(again.Height(), 3);
        EXPECT_EQ(again.Format(), PixelFormat(14));
    }
    EXPECT_NE(kestro::host::GetPixelsState(map) & PixMap::kPixelsLocked, 0u);
    // Takes away the surface's own lock, so the next access object has to lock the map and must
    // leave it unlocked when its block ends.
    kestro::host::UnlockPixels(map);
    {
        GWorldPixelAccess locking(map);
        EXPECT_TRUE(locking.LockedHere());
    }
    EXPECT_EQ(kestro::host::GetPixelsState(map) & PixMap::kPixelsLocked, 0u);
    // A null map is accepted and reported as a null base with 0 bytes per pixel, so callers can
    // test for it.
    GWorldPixelAccess none(nullptr);
    EXPECT_EQ(none.ReadBase(), nullptr);
    EXPECT_EQ(none.BytesPerPixel(), 0);
}

class SurfaceKindTest : public testing::TestWithParam<int32_t> {};

// Codes as far apart as 7, -1 and 1000 all give an empty graphics world, so MakeSurface does not
// signal an unknown code with null. The caller owns the result, which is why it is deleted here.
TEST_P(SurfaceKindTest, MakesAGraphicsWorldForItsCodeAndForCodesWithoutAKind) {
    InstallGraphicsSurfaceKinds();
    Surface* made = InstalledSurfaceKinds()->MakeSurface(GetParam());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Kind(), Surface::kGWorld);
    EXPECT_NE(dynamic_cast<GWorldSurface*>(made), nullptr);
    EXPECT_EQ(made->IsValid(), 0);
    delete made;
}

INSTANTIATE_TEST_SUITE_P(Codes, SurfaceKindTest, testing::Values(1, 6, 7, 8, 9, -1, 1000));

// TakePicture with depth 8 extracts the alpha, giving 0x7F, while TakePictureFrom produces the
// grey mean, (30 + 60 + 90) / 3 = 60. Both start from a reference without a surface and leave one
// in it.
TEST(GWorldAlphaByReferenceTest, ReferencesReachTheAlphaAndGreyRoutines) {
    InstallGraphicsSurfaceKinds();
    auto* sourceSurface = new GWorldSurface;
    SurfaceRef source(sourceSurface);
    ASSERT_EQ(sourceSurface->Create(Rect(0, 0, 2, 2), PixelDepth(32), PixelFormat(0), 0), 1);
    PaintCells(*sourceSurface, Rect(0, 0, 2, 2), Color(30, 60, 90, 0x7F));
    SurfaceRef alpha;
    EXPECT_EQ(alpha.TakePicture(source, PixelDepth(8)), 1);
    auto* alphaSurface = dynamic_cast<GWorldSurface*>(alpha.GetSurface());
    ASSERT_NE(alphaSurface, nullptr);
    EXPECT_EQ(MapOf(*alphaSurface).pixels.GetRaw(1, 1), 0x7Fu);
    SurfaceRef grey;
    EXPECT_EQ(grey.TakePictureFrom(source), 1);
    auto* greySurface = dynamic_cast<GWorldSurface*>(grey.GetSurface());
    ASSERT_NE(greySurface, nullptr);
    EXPECT_EQ(MapOf(*greySurface).pixels.GetRaw(0, 0), 60u);
}

// Runs the same steps with the last argument of DrawWithMode at 0 and at 1. At 0 the second
// reference gets its own world on the first write and the first reference keeps the old pixels; at
// 1 both go on using one world and see the change.
TEST(GWorldByReferenceTest, AWriterOfASharedWorldGetsAPrivateCopyUnlessWritesAreShared) {
    InstallGraphicsSurfaceKinds();
    for (const uint32_t shared : {0u, 1u}) {
        SurfaceRef first;
        ASSERT_EQ(first.DrawWithMode(kSixteen, 7, PixelDepth(32), PixelFormat(0), 0, shared), 1);
        ASSERT_EQ(first.FillAll(Color(10, 20, 30)), 1);
        SurfaceRef second = first;
        EXPECT_EQ(second.FillRect(Color(200, 0, 0), Rect(0, 0, 4, 4), RegionHolder()), 1);
        // The surfaces are fetched after the fill, because the write may have given the second
        // reference a different one. A pointer taken before it could still name the shared
        // surface.
        const auto& seen = dynamic_cast<const GWorldSurface&>(*first.GetSurface());
        const auto& written = dynamic_cast<const GWorldSurface&>(*second.GetSurface());
        EXPECT_EQ(ColorAt(written, 1, 1), MakeQuad(200, 0, 0));
        EXPECT_EQ(ColorAt(written, 8, 8), MakeQuad(10, 20, 30)) << "the copy carries the pixels";
        EXPECT_EQ(ColorAt(seen, 1, 1), shared != 0 ? MakeQuad(200, 0, 0) : MakeQuad(10, 20, 30));
        EXPECT_EQ(&seen == &written, shared != 0);

        // A copy between references is routed to the graphics world's own copy.
        SurfaceRef target;
        ASSERT_EQ(target.DrawWithMode(kSixteen, Surface::kGWorld, PixelDepth(16), PixelFormat(0), 0, 0), 1);
        EXPECT_EQ(SurfaceRef::CopyBitsFrom(second, target, kSixteen, kSixteen, RegionHolder(), Paint()), 1);
        // 200 is a multiple of 8, so it passes through the 16-bit target unchanged.
        EXPECT_EQ(ColorAt(dynamic_cast<const GWorldSurface&>(*target.GetSurface()), 1, 1), MakeQuad(200, 0, 0));
    }
}

// Window coordinates start at the client area, which lies at (100, 50) on the display, so a copy
// to (2, 3) lands at (102, 53). GetFrame shows what was drawn and PresentedAt what was shown, and
// both are checked.
TEST(WindowPortTest, CopiesLandInTheDisplayFrameAtTheClientAreaAndAreShown) {
    kestro::host::ManualClock clock;
    kestro::host::ScriptedEventSource events{clock};
    kestro::host::MemoryDisplay display;
    kestro::host::WindowSystem system{events, clock, &display};
    // The system is a local object, so the previous one has to be put back before this function
    // ends. The inner block makes sure that the windows are gone by then.
    kestro::host::WindowSystem* previous = UseWindowSystem(&system);
    {
        Window window;
        Window unmade;
        EXPECT_EQ(unmade.GetPort(), nullptr);
        ASSERT_EQ(window.RegisterClassParams(WindowClassParams(SafeString("PortTest"))), 1);
        WindowSpec spec;
        spec.fFrame = Rect(100, 50, 200, 150);
        ASSERT_EQ(window.Create(spec), 1);
        kestro::host::GraphicsPort* port = window.GetPort();
        ASSERT_NE(port, nullptr);
        // Asking twice gives the same port: it is made for the window once and then kept.
        EXPECT_EQ(window.GetPort(), port);
        EXPECT_EQ(port->fPortRect, (kestro::host::PixelRect{0, 0, 100, 100}));

        GWorldSurface source;
        ASSERT_EQ(source.Create(kSixteen, PixelDepth(32), PixelFormat(0), 0), 1);
        PaintCells(source, kSixteen, kRed);
        EXPECT_EQ(source.CopyToWindow(window, kSixteen, Rect(2, 3, 18, 19), RegionHolder(), Paint()), 1);
        const kestro::host::Frame& frame = display.GetFrame();
        EXPECT_EQ(frame.At(102, 53), 0xFF0000u);
        // The destination ends at (18, 19) with its edges excluded, so (117, 68) is the last pixel
        // drawn and (118, 68) already lies outside. The rectangle presented last covers exactly
        // the copied area.
        EXPECT_EQ(frame.At(117, 68), 0xFF0000u);
        EXPECT_EQ(frame.At(101, 53), 0u);
        EXPECT_EQ(frame.At(118, 68), 0u);
        EXPECT_EQ(display.PresentedAt(110, 60), 0xFF0000u);
        ASSERT_FALSE(display.PresentLog().empty());
        EXPECT_EQ(display.PresentLog().back(), (kestro::host::PixelRect{102, 53, 118, 69}));

        // A device context of the window is drawn into the same way; one of no
        // window is not drawn into at all.
        PaintCells(source, kSixteen, kBlue);
        {
            // The device context lives only in this block, and the display is checked once it has
            // been given up.
            WindowDcSurface dc(window, 1);
            EXPECT_EQ(source.CopyToDc(dc, kSixteen, Rect(40, 40, 56, 56), RegionHolder(), Paint()), 1);
        }
        EXPECT_EQ(frame.At(140, 90), 0x0000FFu);
        EXPECT_EQ(display.PresentedAt(145, 95), 0x0000FFu);
        LocalDcSurface memory;
        EXPECT_EQ(source.CopyToDc(memory, kSixteen, kSixteen, RegionHolder(), Paint()), 0);

        // Nothing is drawn outside the client area.
        EXPECT_EQ(source.CopyToWindow(window, kSixteen, Rect(95, 95, 111, 111), RegionHolder(), Paint()), 1);
        // The client area is 100 wide and 100 high, so of the 16 by 16 pixels only 5 by 5 fit, up
        // to (199, 149) on the display. The copy still answers 1.
        EXPECT_EQ(frame.At(199, 149), 0x0000FFu);
        EXPECT_EQ(frame.At(200, 150), 0u);
        window.Destroy();
    }
    UseWindowSystem(previous);
}

// With a null display the window's port has a pixel map of its own, and drawing is checked there.
// The copy fills 16 by 16 of a 32 by 32 window, so (20, 5) stays untouched.
TEST(WindowPortTest, WithoutADisplayTheWindowDrawsIntoPixelsOfItsOwn) {
    kestro::host::ManualClock clock;
    kestro::host::ScriptedEventSource events{clock};
    kestro::host::WindowSystem system{events, clock, nullptr};
    kestro::host::WindowSystem* previous = UseWindowSystem(&system);
    {
        Window window;
        ASSERT_EQ(window.RegisterClassParams(WindowClassParams(SafeString("PortTestAlone"))), 1);
        WindowSpec spec;
        spec.fFrame = Rect(0, 0, 32, 32);
        ASSERT_EQ(window.Create(spec), 1);
        GWorldSurface source;
        ASSERT_EQ(source.Create(kSixteen, PixelDepth(32), PixelFormat(0), 0), 1);
        PaintCells(source, kSixteen, kRed);
        EXPECT_EQ(source.CopyToWindow(window, kSixteen, kSixteen, RegionHolder(), Paint()), 1);
        // The map belongs to the window's port, so this reference is good only until the window is
        // reset below.
        const kestro::host::PixMap& map = window.GetPort()->GetPixMap();
        EXPECT_EQ(map.pixels.GetColor(5, 5) & 0xFFFFFF, QuadOf(kRed));
        EXPECT_EQ(map.pixels.GetColor(20, 5) & 0xFFFFFF, 0u);
        // A reset window lets go of its port.
        window.Reset();
    }
    UseWindowSystem(previous);
}

}  // namespace
