/*
 * Checks the colours that copying, masking and alpha drawing leave in small off-screen worlds,
 * against values worked out by hand. The usual path is to build a source and a destination, paint
 * them in buffer coordinates, make the destination current where port colours or clips matter,
 * draw in local coordinates and read pixels back. Two tables of cases cover the transfer modes and
 * the mask depths; single tests cover stretching, edges, clipping, overlap, colour tables and
 * straight alpha.
 */
#include "host/quickdraw/CopyBits.h"

#include <gtest/gtest.h>

#include <memory>

#include "host/quickdraw/GraphicsWorld.h"
#include "tests/host/quickdraw/WorldFixtures.h"

namespace kestro::host {
namespace KESTRO_UNITY_ID {

constexpr uint32_t kBgra = uint32_t('B') << 24 | uint32_t('G') << 16 | uint32_t('R') << 8 | uint32_t('A');

// The cells count from the buffer's top-left corner, whatever the map's bounds, and leave out the
// right column and the bottom row. Callers with bounds such as (100, 100) still paint from (0, 0).
void Paint(GraphicsWorld& world, const PixelRect& cells, Quad color) {
    PixelBuffer& pixels = world.GetPixMap().pixels;
    for (int32_t y = cells.top; y < cells.bottom; ++y) {
        for (int32_t x = cells.left; x < cells.right; ++x) pixels.SetColor(x, y, color);
    }
}

constexpr Quad kRed = MakeQuad(255, 0, 0);
constexpr Quad kBlue = MakeQuad(0, 0, 255);
constexpr Quad kGrey = MakeQuad(100, 100, 100);

// A 16x16 source whose left half is red and right half blue, copied whole onto
// a grey 16x16 destination that is the current port.
struct ModeCase {
    const char* name;
    int16_t mode;
    // The port's background colour, which the transparent mode takes as the colour to skip.
    RGBColor back;
    // The weight of the source in a blend, by component: 0xFFFF takes the source whole and 0 keeps
    // the destination.
    RGBColor op;
    uint32_t destinationType;
    // The expected destination colour under the red half of the source; the next field is for the
    // blue half.
    Quad atRed;
    Quad atBlue;
};

class CopyBitsModeTest : public testing::TestWithParam<ModeCase> {};

TEST_P(CopyBitsModeTest, MixesEachPixelAsTheModeSays) {
    const ModeCase& c = GetParam();
    WorldPtr source = MakeWorld(kBgra, {0, 0, 16, 16});
    WorldPtr destination = MakeWorld(c.destinationType, {0, 0, 16, 16});
    Paint(*source, {0, 0, 8, 16}, kRed);
    Paint(*source, {8, 0, 16, 16}, kBlue);
    Paint(*destination, {0, 0, 16, 16}, kGrey);
    // The background and blend colours are set on the current port, so the destination has to be
    // current before the two calls below.
    CurrentWorld current(destination.get());
    RGBBackColor(c.back);
    OpColor(c.op);
    CopyBits(source->GetPixMap(), destination->GetPixMap(), {0, 0, 16, 16}, {0, 0, 16, 16}, c.mode,
             ClipArea::Open());
    // Columns 7 and 8 lie on either side of the seam and column 15 on the right edge, so a copy
    // that is off by one column fails.
    for (int32_t y : {0, 15}) {
        EXPECT_EQ(At(*destination, 2, y), c.atRed);
        EXPECT_EQ(At(*destination, 7, y), c.atRed);
        EXPECT_EQ(At(*destination, 8, y), c.atBlue);
        EXPECT_EQ(At(*destination, 15, y), c.atBlue);
    }
}

constexpr RGBColor kWhite16{0xFFFF, 0xFFFF, 0xFFFF};
// The high byte, 0xFF, is the one that matches the source's blue of 255, so the transparent case
// leaves the blue half grey.
constexpr RGBColor kBlue16{0, 0, 0xFF00};
constexpr RGBColor kHalf{0x8000, 0x8000, 0x8000};

// In the half blend, red over grey is (255 * 32768 + 100 * 32767) / 65535 = 177.5, rounded to 178,
// and the empty components give 50. By component, full weight on red and none on the others turns
// grey under blue into (0, 100, 100). Mode 3 stands for a mode the copy does not know, which must
// behave as a plain copy.
INSTANTIATE_TEST_SUITE_P(
    Modes, CopyBitsModeTest,
    testing::Values(
        ModeCase{"Copy", kCopyMode, kWhite16, {}, kBgra, kRed, kBlue},
        ModeCase{"CopyInto555", kCopyMode, kWhite16, {}, 16, kRed, kBlue},
        ModeCase{"CopyIntoIndexed", kCopyMode, kWhite16, {}, 8, kRed, kBlue},
        ModeCase{"UnknownModeCopies", 3, kWhite16, {}, kBgra, kRed, kBlue},
        ModeCase{"TransparentSkipsTheBackground", kTransparentMode, kBlue16, {}, kBgra, kRed, kGrey},
        ModeCase{"TransparentWithWhiteCopiesAll", kTransparentMode, kWhite16, {}, kBgra, kRed, kBlue},
        // (s * 0x8000 + d * 0x7fff) / 0xffff, rounded.
        ModeCase{"BlendHalf", kBlendMode, kWhite16, kHalf, kBgra, MakeQuad(178, 50, 50), MakeQuad(50, 50, 178)},
        ModeCase{"BlendByComponent", kBlendMode, kWhite16, RGBColor{0xFFFF, 0, 0}, kBgra, MakeQuad(255, 100, 100),
                 MakeQuad(0, 100, 100)},
        ModeCase{"BlendNone", kBlendMode, kWhite16, RGBColor{}, kBgra, kGrey, kGrey}),
    [](const auto& info) { return std::string(info.param.name); });

// The two maps have different origins, and both rectangles cover their map exactly, so a mistake
// in turning local into buffer coordinates shifts the picture.
TEST(CopyBitsTest, StretchesNearestNeighbourAndMapsLocalCoordinates) {
    WorldPtr source = MakeWorld(kBgra, {100, 100, 104, 104});
    WorldPtr destination = MakeWorld(kBgra, {-8, -8, 8, 8});
    for (int32_t y = 0; y < 4; ++y) {
        // The colour tells the position: red is ten times the column and green ten times the row,
        // so a wrong pixel shows where it came from.
        for (int32_t x = 0; x < 4; ++x) Paint(*source, {x, y, x + 1, y + 1}, MakeQuad(uint8_t(x * 10), uint8_t(y * 10), 7));
    }
    CopyBits(source->GetPixMap(), destination->GetPixMap(), {100, 100, 104, 104}, {-8, -8, 8, 8}, kCopyMode,
             ClipArea::Open());
    for (int32_t y = 0; y < 16; ++y) {
        for (int32_t x = 0; x < 16; ++x) {
            // A source pixel covers a 4x4 block. Buffer pixel (9, 2) comes from source (2, 0) and
            // so must be (20, 0, 7), with no mixing between neighbours.
            EXPECT_EQ(At(*destination, x, y), MakeQuad(uint8_t(x / 4 * 10), uint8_t(y / 4 * 10), 7)) << x << "," << y;
        }
    }
}

// Whether the copy goes by stored values or by colour, a destination pixel
// whose source column lies past the source's right edge is left.
TEST(CopyBitsTest, ASourcePastItsRightEdgeLeavesTheDestination) {
    for (const uint32_t destinationType : {kBgra, uint32_t{16}, uint32_t{8}}) {
        SCOPED_TRACE(destinationType);
        WorldPtr source = MakeWorld(kBgra, {0, 0, 16, 2});
        WorldPtr destination = MakeWorld(destinationType, {0, 0, 24, 2});
        Paint(*source, {0, 0, 16, 2}, kRed);
        Paint(*destination, {0, 0, 24, 2}, kGrey);
        // Read back and not assumed, since a 16-bit or indexed map may hold a near grey and not
        // exactly 100.
        const Quad grey = At(*destination, 0, 0);
        // Both rectangles are 24 wide, so destination column x takes source column x - 4. The
        // source has columns 0 to 15, which fill 4 to 19; the four columns at either end have no
        // source and keep their grey.
        CopyBits(source->GetPixMap(), destination->GetPixMap(), {-4, 0, 20, 2}, {0, 0, 24, 2}, kCopyMode,
                 ClipArea::Open());
        for (int32_t y = 0; y < 2; ++y) {
            for (int32_t x = 0; x < 24; ++x) {
                EXPECT_EQ(At(*destination, x, y), x >= 4 && x < 20 ? kRed : grey) << x << "," << y;
            }
        }
    }
}

// The area drawn is the overlap of the argument's clip, the port's clip, the port's visible region
// and both maps.
TEST(CopyBitsTest, WritesOnlyInsideTheClipTheMapsAndThePortsArea) {
    WorldPtr source = MakeWorld(kBgra, {0, 0, 16, 16});
    WorldPtr destination = MakeWorld(kBgra, {0, 0, 16, 16});
    Paint(*source, {0, 0, 16, 16}, kRed);
    CurrentWorld current(destination.get());
    // The port's clip cuts off rows 12 and up, while the visible region below cuts off column 15.
    // They apply because this destination is the current port.
    destination->fClip = ClipArea::FromRect({0, 0, 16, 12});
    destination->fVisible = ClipArea::FromRect({0, 0, 15, 16});
    // The source rectangle reaches past its map on the left; the destination
    // past its map on the right; the clip leaves out the top rows, the
    // visible region the last column.
    CopyBits(source->GetPixMap(), destination->GetPixMap(), {-4, 0, 16, 16}, {4, 0, 24, 16}, kCopyMode,
             ClipArea::FromRect({0, 2, 16, 16}));
    for (int32_t y = 0; y < 16; ++y) {
        for (int32_t x = 0; x < 16; ++x) {
            // Both rectangles are 20 wide and 12 apart from the map's left edge in total shift 8,
            // so source column 0 lands on column 8. Rows 0 and 1 go by the argument's clip, rows
            // from 12 by the port's.
            const bool drawn = x >= 8 && x < 15 && y >= 2 && y < 12;
            EXPECT_EQ(At(*destination, x, y), drawn ? kRed : 0u) << x << "," << y;
        }
    }
}

// Row by row (a plain copy) or pixel by pixel (a transparent one), a copy one
// pixel to the right within one map reads every pixel before it is written.
TEST(CopyBitsTest, AnOverlappingCopyWithinOneMapReadsThePixelsAsTheyWere) {
    for (const int16_t mode : {kCopyMode, kTransparentMode}) {
        SCOPED_TRACE(mode);
        WorldPtr world = MakeWorld(kBgra, {0, 0, 16, 1});
        for (int32_t x = 0; x < 16; ++x) Paint(*world, {x, 0, x + 1, 1}, MakeQuad(uint8_t(x), 0, 0));
        // Copying left to right in place would read pixels already overwritten and spread pixel 0
        // along the row. The expected result is the old row moved one to the right, with pixel 0
        // left as it was.
        CopyBits(world->GetPixMap(), world->GetPixMap(), {0, 0, 15, 1}, {1, 0, 16, 1}, mode, ClipArea::Open());
        EXPECT_EQ(At(*world, 0, 0), MakeQuad(0, 0, 0));
        for (int32_t x = 1; x < 16; ++x) EXPECT_EQ(At(*world, x, 0), MakeQuad(uint8_t(x - 1), 0, 0));
    }
}

// The colour seed, and not the table's contents, decides whether two indexed maps count as having
// the same colours.
TEST(CopyBitsTest, IndexedMapsOfOneSeedCopyIndicesAndOthersGoByColour) {
    for (const int16_t mode : {kCopyMode, kTransparentMode}) {
        SCOPED_TRACE(mode);
        WorldPtr source = MakeWorld(8, {0, 0, 2, 1});
        WorldPtr destination = MakeWorld(8, {0, 0, 2, 1});
        // Changes the table but leaves its seed, so the first copy still moves index 5 as it
        // stands, although the index now means red here.
        destination->GetPixMap().pixels.Palette()[5] = kRed;
        source->GetPixMap().pixels.SetRaw(0, 0, 5);
        CopyBits(source->GetPixMap(), destination->GetPixMap(), {0, 0, 1, 1}, {0, 0, 1, 1}, mode, ClipArea::Open());
        EXPECT_EQ(destination->GetPixMap().pixels.GetRaw(0, 0), 5u);

        // A seed unlike the source's makes the second copy look up colours.
        destination->GetPixMap().colorSeed = 99;
        CopyBits(source->GetPixMap(), destination->GetPixMap(), {0, 0, 1, 1}, {1, 0, 2, 1}, mode, ClipArea::Open());
        // Index 5 is yellow in the source; the destination's own index 5 is
        // red, so the nearest colour it holds is taken.
        EXPECT_EQ(source->GetPixMap().pixels.GetColor(0, 0), MakeQuad(255, 255, 0));
        // Exact yellow was at index 5 and is gone from this table, so the closest entry left, with
        // blue at 0x33, is chosen.
        EXPECT_EQ(destination->GetPixMap().pixels.GetColor(1, 0), MakeQuad(255, 255, 0x33));
    }
}

// A white source over a grey destination through a mask that lines up with it.
struct MaskCase {
    const char* name;
    uint32_t maskType;
    // A stored value and not a colour: a weight in an 8-bit mask, a bit in a 1-bit mask or a 5-5-5
    // word in a 16-bit one.
    uint32_t maskValue;
    Quad expected;
};

class CopyDeepMaskTest : public testing::TestWithParam<MaskCase> {};

TEST_P(CopyDeepMaskTest, MixesByTheMaskPixel) {
    const MaskCase& c = GetParam();
    WorldPtr source = MakeWorld(kBgra, {0, 0, 16, 16});
    WorldPtr destination = MakeWorld(24, {0, 0, 16, 16});
    WorldPtr mask = MakeWorld(c.maskType, {0, 0, 8, 8});
    Paint(*source, {0, 0, 16, 16}, MakeQuad(255, 255, 255));
    Paint(*destination, {0, 0, 16, 16}, kGrey);
    // White weighs nothing in a mask of any depth.
    Paint(*mask, {0, 0, 8, 8}, MakeQuad(255, 255, 255));
    // Written as a stored value, past any colour matching, so the mask holds exactly the number in
    // the case.
    mask->GetPixMap().pixels.SetRaw(2, 3, c.maskValue);
    // The mask's 8x8 stretches over the 16x16 source as the source does over
    // the destination, so mask pixel (2, 3) weighs destination (4..5, 6..7).
    CopyDeepMask(source->GetPixMap(), mask->GetPixMap(), destination->GetPixMap(), {0, 0, 16, 16}, {0, 0, 8, 8},
                 {0, 0, 16, 16}, ClipArea::Open());
    // Two opposite corners of the weighted 2x2 block are checked, then the columns just left and
    // right of it, which must stay grey.
    EXPECT_EQ(At(*destination, 4, 6), c.expected);
    EXPECT_EQ(At(*destination, 5, 7), c.expected);
    EXPECT_EQ(At(*destination, 3, 6), kGrey);
    EXPECT_EQ(At(*destination, 6, 6), kGrey);
}

// For the half byte, white over grey 100 is (255 * 128 + 100 * 127) / 255 = 177.8, and the
// expected 177 drops the fraction. The ends are exact: full weight gives the source and none the
// destination.
INSTANTIATE_TEST_SUITE_P(Masks, CopyDeepMaskTest,
                         testing::Values(MaskCase{"ByteFull", 8, 255, MakeQuad(255, 255, 255)},
                                         MaskCase{"ByteHalf", 8, 128, MakeQuad(177, 177, 177)},
                                         MaskCase{"BitSet", 1, 1, MakeQuad(255, 255, 255)},
                                         MaskCase{"BitClear", 1, 0, kGrey},
                                         // 5-5-5 colour masks weigh by darkness.
                                         MaskCase{"ColourBlack", 16, 0, MakeQuad(255, 255, 255)},
                                         MaskCase{"ColourWhite", 16, 0x7FFF, kGrey}),
                         [](const auto& info) { return std::string(info.param.name); });

// The last argument picks the weight: 0 goes by the alpha of each source pixel, while 64 is used
// for the whole row whatever the pixels' own alpha.
TEST(DrawStraightAlphaTest, WeighsByTheSourceAlphaOrByTheLevelAndKeepsTheDestinationAlpha) {
    WorldPtr source = MakeWorld(kBgra, {0, 0, 4, 1});
    WorldPtr destination = MakeWorld(kBgra, {0, 0, 8, 2});
    const uint8_t alphas[4] = {0, 64, 128, 255};
    for (int32_t x = 0; x < 4; ++x) Paint(*source, {x, 0, x + 1, 1}, MakeQuad(255, 255, 255, alphas[x]));
    // An alpha of 77 matches none of the source's, so finding it afterwards shows the
    // destination's own was kept.
    Paint(*destination, {0, 0, 8, 2}, MakeQuad(0, 0, 0, 77));
    DrawStraightAlpha(source->GetPixMap(), destination->GetPixMap(), {0, 0, 4, 1}, {0, 0, 8, 1}, ClipArea::Open(), 0);
    DrawStraightAlpha(source->GetPixMap(), destination->GetPixMap(), {0, 0, 4, 1}, {0, 1, 8, 2}, ClipArea::Open(), 64);
    // White over black, so the result is the weight itself: 64 and 128 come out one lower, while 0
    // and 255 are exact. Four source pixels cover eight columns, hence the index x / 2.
    const uint8_t byAlpha[4] = {0, 63, 127, 255};
    for (int32_t x = 0; x < 8; ++x) {
        const uint8_t v = byAlpha[x / 2];
        EXPECT_EQ(destination->GetPixMap().pixels.GetColor(x, 0), MakeQuad(v, v, v, 77)) << x;
        EXPECT_EQ(destination->GetPixMap().pixels.GetColor(x, 1), MakeQuad(63, 63, 63, 77)) << x;
    }
}

}  // namespace
}  // namespace kestro::host
