// The graphics port's fast paths (row fills, row copies plain and keyed, masked
// mixes a run at a time) against the per-pixel walk: each case is drawn both
// ways over the same random pictures, odd sizes and clips, and the
// destination's bytes must match.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "host/quickdraw/CopyBits.h"
#include "host/raster/PixelFastPaths.h"
#include "tests/host/quickdraw/WorldFixtures.h"

namespace kestro::host {
namespace KESTRO_UNITY_ID {

constexpr uint32_t kXrgb = 32;  // layout 15
// A four-character code with the first letter in the top byte: 0x42475241.
constexpr uint32_t kBgraType = uint32_t('B') << 24 | uint32_t('G') << 16 | uint32_t('R') << 8 | uint32_t('A');
constexpr uint32_t kIndexed8 = 8;
constexpr uint32_t kGrey8 = 40;

// The order matters: both name functions below index their tables by these values, and the first
// test's seed uses them. A new drawing needs a matching entry in the tables.
enum class Drawing { kErase, kCopy, kCopyStretched, kKeyed, kKeyedStretched, kMask8, kMask1, kMask8Stretched };
enum class PortClip { kNone, kRects, kPortClip };

// Source pixel type, destination pixel type.
using Pair = std::tuple<uint32_t, uint32_t>;
using FastCase = std::tuple<Pair, Drawing, PortClip>;

// Fills stored bytes and not colours, so spare bits and bytes hold noise too. The palette is drawn
// from the generator just when asked for, so the two runs of a case must pass the same flag to see
// the same pictures.
void Randomise(GraphicsWorld& world, std::mt19937& random, bool palette) {
    PixelBuffer& pixels = world.GetPixMap().pixels;
    for (size_t i = 0; i < pixels.ByteCount(); ++i) pixels.Bytes()[i] = uint8_t(random() >> 9);
    if (!palette) return;
    // Clears the top byte of the entry, so a palette colour differs from the others in its three
    // colour bytes alone.
    for (Quad& entry : pixels.Palette()) entry = Quad(random()) & 0x00FFFFFF;
}

// Makes about a third of the source's pixels the key colour (as stored values
// whose extra byte varies) and returns that colour.
RGBColor SowKey(GraphicsWorld& world, std::mt19937& random) {
    PixelBuffer& pixels = world.GetPixMap().pixels;
    // The key is read before anything is overwritten, from a pixel Randomise has already filled,
    // so this must run after Randomise.
    const Quad key = pixels.GetColor(1, 1);
    const uint32_t keyRaw = pixels.Encode(key);
    for (int32_t y = 0; y < pixels.Height(); ++y) {
        for (int32_t x = 0; x < pixels.Width(); ++x) {
            if (random() % 3 != 0) continue;
            // At 32 bits the keyed pixels share a colour but not a stored value, so a fast path
            // that compared whole stored values would miss some of them. Other depths have no such
            // byte and store the plain key.
            const uint32_t extra = pixels.Depth() == 32 ? pixels.Encode(MakeQuad(0, 0, 0, uint8_t(random()))) : 0;
            pixels.SetRaw(x, y, keyRaw | extra);
        }
    }
    // Returned in the form RGBBackColor takes, because a transparent copy skips pixels of the
    // background colour.
    return RGBFromQuad(key);
}

// A mask whose weights are often 0 or 255 and otherwise anything.
void RandomMask(GraphicsWorld& world, std::mt19937& random) {
    PixelBuffer& pixels = world.GetPixMap().pixels;
    for (size_t i = 0; i < pixels.ByteCount(); ++i) {
        const uint32_t r = random();
        // About a quarter of the bytes become 0, a quarter 255 and half a random value, so the
        // fast mix meets skipped, fully copied and weighted pixels side by side. In a 1-bit mask,
        // a byte of 0 or 255 gives eight equal bits.
        pixels.Bytes()[i] = r % 4 == 0 ? 0 : r % 4 == 1 ? 255 : uint8_t(r >> 9);
    }
}

// Copies the stored bytes out, since the world is destroyed when the drawing lambda returns.
// Comparing bytes and not colours also catches a difference in a spare byte or a write outside the
// clip.
std::vector<uint8_t> BytesOf(const GraphicsWorld& world) {
    const PixelBuffer& pixels = world.GetPixMap().pixels;
    return {pixels.Bytes(), pixels.Bytes() + pixels.ByteCount()};
}

class CopyBitsFastPathTest : public testing::TestWithParam<FastCase> {
protected:
    // The fast-path switch is shared by the whole program. Turning it on here keeps a test that
    // ends early, between the two settings in its lambda, from changing later tests.
    void TearDown() override { SetPixelFastPathsEnabled(true); }
};

// Draws the case once with the fast paths off and once with them on, from equal starting pictures,
// and takes the slow result as the expected one.
TEST_P(CopyBitsFastPathTest, FastPathGivesThePerPixelWalksBytes) {
    const uint32_t sourceType = std::get<0>(std::get<0>(GetParam()));
    const uint32_t destinationType = std::get<1>(std::get<0>(GetParam()));
    const Drawing drawing = std::get<1>(GetParam());
    const PortClip clip = std::get<2>(GetParam());
    auto draw = [&](bool fast) {
        // The seed depends on the case but not on the fast flag, so both runs get the same random
        // sequence. For Xrgb onto Xrgb, keyed, with clip rectangles, it is 32 * 31 + 32 * 7 + 3 *
        // 3 + 1 = 1226.
        std::mt19937 random(sourceType * 31 + destinationType * 7 + uint32_t(drawing) * 3 + uint32_t(clip));
        WorldPtr source = MakeWorld(sourceType, {0, 0, 23, 19});
        // The bounds do not start at (0, 0), so local coordinates and buffer positions differ:
        // local (-5, 3) is the first pixel of this 37x29 map.
        WorldPtr destination = MakeWorld(destinationType, {-5, 3, 32, 32});
        const bool mask1 = drawing == Drawing::kMask1;
        WorldPtr mask = MakeWorld(mask1 ? 1 : kIndexed8, {2, 2, 27, 23});
        // A source palette of its own, except when both maps are indexed:
        // then they share the standard table and copy stored values.
        Randomise(*source, random, destinationType != kIndexed8);
        Randomise(*destination, random, false);
        RandomMask(*mask, random);
        // Kept so the check after drawing can tell that something changed.
        const std::vector<uint8_t> start = BytesOf(*destination);
        // The background colour and the clip set below belong to the current port, so the
        // destination must be current first. Declared after the destination, this object is
        // destroyed before it.
        CurrentWorld current(destination.get());
        RGBBackColor(RGBColor{0x1234, 0xE7E7, 0x5B00});
        ClipArea area = ClipArea::Open();
        // On rows 5 to 19 both rectangles apply with a gap at columns 10 and 11, so one row has to
        // be drawn as two separate runs.
        if (clip == PortClip::kRects) area = ClipArea::FromRects({{-3, 5, 10, 20}, {12, 4, 29, 31}});
        // This case clips through the port and leaves the area argument open, so the two ways of
        // clipping are tried apart.
        if (clip == PortClip::kPortClip) SetClip(ClipArea::FromRects({{0, 8, 21, 27}}));
        if (drawing == Drawing::kKeyed || drawing == Drawing::kKeyedStretched) {
            // Replaces the background set above with the colour just sown into the source.
            RGBBackColor(SowKey(*source, random));
        }
        // Rectangles that run past the maps' edges on every side.
        const PixelRect sourceRect{-2, 3, 21, 22};
        // The same 23x19 size as the source rectangle, so pixels map one to one. The stretched one
        // below is 37x31, which makes neither direction a whole multiple.
        const PixelRect same{-8, 1, 15, 20};
        const PixelRect stretched{-7, 2, 30, 33};
        const PixMap& from = source->GetPixMap();
        PixMap& to = destination->GetPixMap();
        // Set after the worlds are built and filled, so the switch is the one thing that differs
        // between the two runs.
        SetPixelFastPathsEnabled(fast);
        switch (drawing) {
            case Drawing::kErase:
                // EraseRect takes no clip argument, so the rectangles are installed as the port's
                // clip instead.
                if (!area.IsOpen()) SetClip(area);
                EraseRect({-9, 2, 29, 35});
                break;
            case Drawing::kCopy:
                CopyBits(from, to, sourceRect, same, kCopyMode, area);
                break;
            case Drawing::kCopyStretched:
                CopyBits(from, to, sourceRect, stretched, kCopyMode, area);
                break;
            case Drawing::kKeyed:
                CopyBits(from, to, sourceRect, same, kTransparentMode, area);
                break;
            case Drawing::kKeyedStretched:
                CopyBits(from, to, sourceRect, stretched, kTransparentMode, area);
                break;
            case Drawing::kMask8:
            case Drawing::kMask1:
                // The mask rectangle is also 23x19, so source, mask and destination go in step.
                // The mask's map starts at (2, 2), so the rectangle reaches past it on the left
                // and at the top.
                CopyDeepMask(from, mask->GetPixMap(), to, sourceRect, {0, 1, 23, 20}, same, area);
                break;
            case Drawing::kMask8Stretched:
                // The mask part is 11x30 against a source of 23x19, so mask and source are scaled
                // by different ratios onto the same destination.
                CopyDeepMask(from, mask->GetPixMap(), to, sourceRect, {4, 0, 15, 30}, stretched, area);
                break;
        }
        SetPixelFastPathsEnabled(true);
        std::vector<uint8_t> bytes = BytesOf(*destination);
        // Two runs that both drew nothing would match, so a case must change at least one byte to
        // count.
        EXPECT_NE(bytes, start) << "the case drew nothing";
        return bytes;
    };
    const std::vector<uint8_t> general = draw(false);
    const std::vector<uint8_t> fast = draw(true);
    EXPECT_EQ(fast, general);
}

// Names the type within a test name, where Google Test accepts letters, digits and underscores. An
// unlisted type falls back to its number, which keeps names distinct.
std::string TypeName(uint32_t type) {
    switch (type) {
        case kXrgb:
            return "Xrgb";
        case kBgraType:
            return "Bgra";
        case kIndexed8:
            return "Indexed8";
        case kGrey8:
            return "Grey8";
        default:
            return std::to_string(type);
    }
}

// Joins the parts in a fixed order: Indexed8 onto Bgra, drawn through a 1-bit mask with clip
// rectangles, gives Indexed8OntoBgraMask1ClipRects. Google Test needs a different name for each
// case, so the tables must follow the order of the enums.
std::string FastCaseName(const testing::TestParamInfo<FastCase>& info) {
    static const char* const drawingNames[] = {"Erase", "Copy",  "CopyStretched", "Keyed",
                                               "KeyedStretched", "Mask8", "Mask1", "Mask8Stretched"};
    static const char* const clipNames[] = {"NoClip", "ClipRects", "PortClip"};
    const Pair pair = std::get<0>(info.param);
    return TypeName(std::get<0>(pair)) + "Onto" + TypeName(std::get<1>(pair)) +
           drawingNames[int(std::get<1>(info.param))] + clipNames[int(std::get<2>(info.param))];
}

// The frame layouts (32-bit) from themselves and from 8-bit pictures through a
// palette, 8-bit onto 8-bit, and a pair of 32-bit layouts that differ.
INSTANTIATE_TEST_SUITE_P(
    FrameLayouts, CopyBitsFastPathTest,
    testing::Combine(testing::Values(Pair{kBgraType, kBgraType}, Pair{kXrgb, kXrgb}, Pair{kIndexed8, kBgraType},
                                     Pair{kGrey8, kXrgb}, Pair{kIndexed8, kIndexed8}, Pair{kXrgb, kBgraType}),
                     testing::Values(Drawing::kErase, Drawing::kCopy, Drawing::kCopyStretched, Drawing::kKeyed,
                                     Drawing::kKeyedStretched, Drawing::kMask8, Drawing::kMask1,
                                     Drawing::kMask8Stretched),
                     testing::Values(PortClip::kNone, PortClip::kRects, PortClip::kPortClip)),
    FastCaseName);

// One row run of each fast drawing at widths about the row loops' block of
// eight pixels, source and destination runs starting at different offsets
// within a block, against the per-pixel walk.
using RunCase = std::tuple<Drawing, int32_t, int32_t>;

class CopyBitsRunWidthTest : public testing::TestWithParam<RunCase> {
protected:
    void TearDown() override { SetPixelFastPathsEnabled(true); }
};

// Draws a single run on the middle of three rows, leaving the rows above and below and the pixels
// on either side to show a stray write.
TEST_P(CopyBitsRunWidthTest, FastPathGivesThePerPixelWalksBytes) {
    const Drawing drawing = std::get<0>(GetParam());
    const int32_t width = std::get<1>(GetParam());
    const int32_t start = std::get<2>(GetParam());
    auto draw = [&](bool fast) {
        // The drawing is left out of the seed, so the drawings at one width and start share their
        // pictures. Width 9 from 5 gives 9 * 13 + 5 = 122.
        std::mt19937 random(uint32_t(width) * 13 + uint32_t(start));
        // At 48 pixels the maps hold the widest case whole: from 5 and 33 wide, the source ends at
        // 38 and the mask at 39; from 0, the destination ends at 40.
        WorldPtr source = MakeWorld(kBgraType, {0, 0, 48, 3});
        WorldPtr destination = MakeWorld(kBgraType, {0, 0, 48, 3});
        WorldPtr mask = MakeWorld(kIndexed8, {0, 0, 48, 3});
        Randomise(*source, random, false);
        Randomise(*destination, random, false);
        RandomMask(*mask, random);
        CurrentWorld current(destination.get());
        if (drawing == Drawing::kKeyed) RGBBackColor(SowKey(*source, random));
        // Starts 0, 1 and 5 go to columns 7, 6 and 2, so source and destination are out of step. A
        // start above 7 would put the destination off the map.
        const int32_t to = 7 - start;
        const PixelRect from{start, 1, start + width, 2};
        const PixelRect onto{to, 1, to + width, 2};
        SetPixelFastPathsEnabled(fast);
        switch (drawing) {
            case Drawing::kErase:
                EraseRect(onto);
                break;
            case Drawing::kCopy:
                CopyBits(source->GetPixMap(), destination->GetPixMap(), from, onto, kCopyMode, ClipArea::Open());
                break;
            case Drawing::kKeyed:
                CopyBits(source->GetPixMap(), destination->GetPixMap(), from, onto, kTransparentMode,
                         ClipArea::Open());
                break;
            default:
                // Reached by the masked drawing. The mask run begins one pixel further right and
                // one row higher than the source run, so the three runs start at three different
                // offsets: source 5, destination 2 and mask 6 for a start of 5.
                CopyDeepMask(source->GetPixMap(), mask->GetPixMap(), destination->GetPixMap(), from,
                             {start + 1, 0, start + 1 + width, 1}, onto, ClipArea::Open());
                break;
        }
        SetPixelFastPathsEnabled(true);
        return BytesOf(*destination);
    };
    const std::vector<uint8_t> general = draw(false);
    EXPECT_EQ(draw(true), general);
}

std::string RunCaseName(const testing::TestParamInfo<RunCase>& info) {
    const int drawing = int(std::get<0>(info.param));
    // Indexed by the Drawing value. The slots at 2 and 4 hold the places of the stretched
    // drawings, which these cases leave out; the table ends at 5, so a later drawing needs it
    // extended.
    static const char* const drawingNames[] = {"Erase", "Copy", "", "Keyed", "", "Mask8"};
    return drawingNames[drawing] + std::string("Width") + std::to_string(std::get<1>(info.param)) + "From" +
           std::to_string(std::get<2>(info.param));
}

// The widths lie on both sides of one, two and four blocks: 33 is four blocks and one pixel left
// over, 31 is three and seven. A width of 1 or 7 leaves no whole block.
INSTANTIATE_TEST_SUITE_P(Runs, CopyBitsRunWidthTest,
                         testing::Combine(testing::Values(Drawing::kErase, Drawing::kCopy, Drawing::kKeyed,
                                                          Drawing::kMask8),
                                          testing::Values(1, 7, 8, 9, 15, 16, 17, 31, 33), testing::Values(0, 1, 5)),
                         RunCaseName);

}  // namespace
}  // namespace kestro::host
