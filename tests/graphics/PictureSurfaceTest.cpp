/*
 * Checks picture surfaces by what they draw. A picture is a recording and not a block of pixels,
 * so the tests replay it into a white 32-bit world and probe single pixels, mostly on both sides
 * of an edge; white then means that nothing was painted there. Other checks compare the picture
 * bytes directly, to show that a failed or side-effect-free call left them alone. The last part
 * saves pictures behind a 512-byte header on a temporary drive and loads them back as pictures or
 * as graphics worlds, with missing and truncated files among the inputs.
 */
#include "graphics/PictureSurface.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/Paint.h"
#include "core/Region.h"
#include "graphics/DcSurface.h"
#include "graphics/GWorldSurface.h"
#include "graphics/PictFile.h"
#include "host/quickdraw/GraphicsPort.h"
#include "host/quickdraw/PictWriter.h"
#include "tests/core/TempDrives.h"

namespace KESTRO_UNITY_ID {

namespace fs = std::filesystem;
using kestro::host::MakeQuad;
using kestro::host::PixelRect;
using kestro::host::Quad;
using PictureData = kestro::host::Picture;

// Compared directly with the result of At(), whose top byte is cleared.
constexpr Quad kBlack = MakeQuad(0, 0, 0);
constexpr Quad kWhite = MakeQuad(255, 255, 255);
constexpr Quad kRed = MakeQuad(255, 0, 0);

Path P(const char* text) { return Path(String(text)); }

// A 32-bit world of the size, all white.
void MakeWhiteWorld(GWorldSurface& world, const Rect& bounds) {
    // ASSERT_* needs a function returning void and leaves just that function. After a failure here
    // the calling test still goes on.
    ASSERT_EQ(world.Create(bounds, PixelDepth(32), PixelFormat(0), 0), 1);
    ASSERT_EQ(world.FillRect(Color(255, 255, 255), bounds, RegionHolder()), 1);
}

Quad At(const GWorldSurface& world, int32_t x, int32_t y) {
    // The mask drops the alpha byte, so the comparison depends on red, green and blue alone.
    return world.PixMapHandle()->pixels.GetColor(x, y) & 0x00FFFFFF;
}

// The surface drawn at its own size into a white world larger by a margin.
void Replay(const PictureSurface& picture, GWorldSurface& world) {
    Rect bounds;
    picture.GetBounds(bounds);
    MakeWhiteWorld(world, Rect(0, 0, bounds.right + 4, bounds.bottom + 4));
    ASSERT_TRUE(picture.DrawIntoWorld(world, bounds, bounds, RegionHolder()));
}

// Returns a new object that the caller must place. The tests either pass it to a surface with a
// second argument of 0 and never delete it, or lend it with 1 and delete it themselves.
PictureData* Painted(const PixelRect& frame, Quad colour) {
    kestro::host::PictWriter writer(frame);
    writer.PaintRect(frame, colour);
    auto* picture = new PictureData;
    picture->bytes = writer.Finish();
    return picture;
}

TEST(PictureSurfaceTest, ACreatedSurfaceReplaysAsABlackRectangleOfItsBounds) {
    PictureSurface surface;
    EXPECT_EQ(surface.Kind(), Surface::kPicture);
    EXPECT_EQ(surface.IsValid(), 0);
    ASSERT_EQ(surface.Create(Rect(0, 0, 100, 50), PixelDepth(0), PixelFormat(0), 0), 1);
    Rect bounds;
    EXPECT_EQ(surface.GetBounds(bounds), Rect(0, 0, 100, 50));
    EXPECT_EQ(surface.SizeInKilobytes(), 1u);

    GWorldSurface world;
    Replay(surface, world);
    EXPECT_EQ(At(world, 0, 0), kBlack);
    // Right and bottom edges are exclusive: (99, 49) is the last pixel inside a 100 by 50 picture,
    // and the next column and row stay white.
    EXPECT_EQ(At(world, 99, 49), kBlack);
    EXPECT_EQ(At(world, 100, 49), kWhite);
    EXPECT_EQ(At(world, 99, 50), kWhite);
}

TEST(PictureSurfaceTest, FillingPartKeepsTheRestAndFillingAllWithAClipKeepsOnlyTheClippedFill) {
    PictureSurface surface;
    ASSERT_EQ(surface.Create(Rect(0, 0, 16, 16), PixelDepth(0), PixelFormat(0), 0), 1);
    // This fill covers less than the frame, so it is added on top of the black rectangle recorded
    // by Create.
    ASSERT_EQ(surface.FillRect(Color(255, 0, 0), Rect(4, 4, 8, 8), RegionHolder()), 1);
    GWorldSurface world;
    Replay(surface, world);
    EXPECT_EQ(At(world, 5, 5), kRed);
    EXPECT_EQ(At(world, 0, 0), kBlack);
    EXPECT_EQ(At(world, 15, 15), kBlack);
    EXPECT_EQ(At(world, 8, 8), kBlack);

    // The rectangle covers the whole frame, so the recording starts over, even though the clip
    // lets paint reach just the 4 by 4 corner. The rest then shows the white world and not the
    // earlier black.
    ASSERT_EQ(surface.FillRect(Color(255, 0, 0), Rect(0, 0, 16, 16), RegionHolder(Rect(0, 0, 4, 4))), 1);
    GWorldSurface again;
    Replay(surface, again);
    EXPECT_EQ(At(again, 1, 1), kRed);
    EXPECT_EQ(At(again, 5, 5), kWhite);  // earlier content is not replayed
    Rect bounds;
    // The frame stays at the full 16 by 16 and does not shrink to the clip.
    EXPECT_EQ(surface.GetBounds(bounds), Rect(0, 0, 16, 16));
}

TEST(PictureSurfaceTest, BoundsAreTheFrameMovedToTheOrigin) {
    // The frame is given as left, top, right, bottom, so the size is 220 - 20 = 200 by 110 - 10 =
    // 100.
    PictureSurface surface(Painted({20, 10, 220, 110}, kRed), 0, 1);
    Rect bounds;
    EXPECT_EQ(surface.GetBounds(bounds), Rect(0, 0, 200, 100));
    // A refused Attach must leave the current picture in place, which the repeated bounds check
    // shows.
    EXPECT_FALSE(surface.Attach(nullptr, 0, 1));
    EXPECT_EQ(surface.GetBounds(bounds), Rect(0, 0, 200, 100));
}

TEST(PictureSurfaceTest, ABorrowedPictureOutlivesTheSurfaceAndACopyIsItsOwn) {
    PictureData* lent = Painted({0, 0, 8, 8}, kRed);
    {
        // The second argument, 1, marks the picture as lent, so the destructor must not dispose of
        // it.
        PictureSurface borrower(lent, 1, 1);
        PictureSurface copy;
        // Assigning from a borrower makes a separate picture with the same bytes, so the copy does
        // not depend on how long the lent one lives.
        copy = borrower;
        ASSERT_NE(copy.PictureHandle(), lent);
        EXPECT_EQ(copy.PictureHandle()->bytes, lent->bytes);
    }
    EXPECT_FALSE(lent->bytes.empty());  // still readable: ASan would catch a disposal
    // The test kept ownership throughout, so this is the one place that frees the picture.
    delete lent;
}

TEST(PictureSurfaceTest, ComposingDrawsIntoTheDestinationsFrameOverItsOldContent) {
    PictureSurface red(Painted({0, 0, 8, 8}, kRed), 0, 1);
    PictureSurface destination;
    ASSERT_EQ(destination.Create(Rect(0, 0, 16, 16), PixelDepth(0), PixelFormat(0), 0), 1);
    // The copy is recorded after the destination's black rectangle and replays over it. Both
    // rectangles are 8 by 8, so nothing is scaled: red runs from 4 to 11 on each axis, and the
    // probes at 3 and 12 must still be black.
    ASSERT_EQ(red.CopyToPictureSurface(destination, Rect(0, 0, 8, 8), Rect(4, 4, 12, 12), RegionHolder(),
                                       Paint()),
              1);
    Rect bounds;
    EXPECT_EQ(destination.GetBounds(bounds), Rect(0, 0, 16, 16));
    GWorldSurface world;
    Replay(destination, world);
    EXPECT_EQ(At(world, 3, 3), kBlack);
    EXPECT_EQ(At(world, 4, 4), kRed);
    EXPECT_EQ(At(world, 11, 11), kRed);
    EXPECT_EQ(At(world, 12, 12), kBlack);
}

TEST(PictureSurfaceTest, DrawingAPartShowsOnlyThatPart) {
    PictureSurface surface;
    ASSERT_EQ(surface.Create(Rect(0, 0, 16, 16), PixelDepth(0), PixelFormat(0), 0), 1);
    GWorldSurface world;
    MakeWhiteWorld(world, Rect(0, 0, 32, 32));
    // The 4 by 4 part is not stretched over the 16 by 16 destination. It lands at its own size in
    // the top left corner, so black is expected at 10 and 13 while 14 is already white.
    ASSERT_EQ(surface.CopyToGWorld(world, Rect(4, 4, 8, 8), Rect(10, 10, 26, 26), RegionHolder(), Paint()), 1);
    EXPECT_EQ(At(world, 10, 10), kBlack);
    EXPECT_EQ(At(world, 13, 13), kBlack);
    EXPECT_EQ(At(world, 14, 14), kWhite);
    EXPECT_EQ(At(world, 9, 9), kWhite);
}

TEST(PictureSurfaceTest, CapturedPixelsComeBackAndProbeAsTwentyFourBits) {
    GWorldSurface source;
    MakeWhiteWorld(source, Rect(0, 0, 8, 8));
    ASSERT_EQ(source.FillRect(Color(255, 0, 0), Rect(2, 2, 4, 4), RegionHolder()), 1);
    PictureSurface surface;
    PixelDepth depth;
    // A surface without a picture reports a depth of 0.
    EXPECT_EQ(surface.GetDepth(depth).Value(), 0);
    // The captured area moves to the origin: picture pixel (1, 1) is source (3, 3), inside the red
    // square, and (2, 2) is source (4, 4), already white.
    ASSERT_TRUE(surface.CaptureCompressed(source, Rect(2, 2, 6, 6), PictureSurface::kRawCodec, 1023));
    Rect bounds;
    EXPECT_EQ(surface.GetBounds(bounds), Rect(0, 0, 4, 4));
    // The source world has 32 bits per pixel, yet the captured picture reports 24.
    EXPECT_EQ(surface.GetDepth(depth).Value(), 24);
    GWorldSurface world;
    Replay(surface, world);
    EXPECT_EQ(At(world, 1, 1), kRed);
    EXPECT_EQ(At(world, 2, 2), kWhite);
}

struct RecompressCase {
    const char* name;
    uint32_t codec;
    int32_t quality;
    int tolerance;  // per colour component
};

class PictureRecompressTest : public testing::TestWithParam<RecompressCase> {};

// A recompressed picture keeps its frame and draws as before (within what the
// codec loses); the form that gives a handle leaves the surface alone and
// makes the same picture the replacing form takes.
TEST_P(PictureRecompressTest, DrawsAsBeforeOnTheSameBounds) {
    const RecompressCase& c = GetParam();
    // White with a red square, on a frame away from the origin.
    kestro::host::PictWriter writer({20, 10, 52, 34});
    writer.PaintRect({20, 10, 52, 34}, kWhite);
    writer.PaintRect({28, 18, 36, 26}, kRed);
    auto* painted = new PictureData;
    painted->bytes = writer.Finish();
    PictureSurface surface(painted, 0, 1);
    const std::vector<uint8_t> before = surface.PictureHandle()->bytes;

    // Runs before Recompress so that both forms start from the same bytes; in the other order this
    // one would recompress a picture already recompressed. The returned picture belongs to the
    // caller, hence the unique_ptr.
    std::unique_ptr<PictureData> handle(surface.RecompressToHandle(c.codec, c.quality));
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(surface.PictureHandle()->bytes, before);
    ASSERT_TRUE(surface.Recompress(c.codec, c.quality));
    EXPECT_EQ(surface.PictureHandle()->bytes, handle->bytes);
    // Guards against a call that reports success but hands back the picture unchanged.
    EXPECT_NE(handle->bytes, before);

    Rect bounds;
    EXPECT_EQ(surface.GetBounds(bounds), Rect(0, 0, 32, 24));
    PixelRect frame;
    // GetBounds reports the frame moved to the origin, so the bytes are read directly to show that
    // the stored frame still starts at (20, 10).
    ASSERT_TRUE(kestro::host::ReadPictFrame(surface.PictureHandle()->bytes, frame));
    EXPECT_EQ(frame, (PixelRect{20, 10, 52, 34}));
    PixelDepth depth;
    EXPECT_EQ(surface.GetDepth(depth).Value(), 24);

    GWorldSurface world;
    Replay(surface, world);
    // Each component is compared on its own, so a large miss in one cannot be offset by the
    // others.
    auto near = [&](Quad a, Quad b) {
        return std::abs(kestro::host::QuadRed(a) - kestro::host::QuadRed(b)) <= c.tolerance &&
               std::abs(kestro::host::QuadGreen(a) - kestro::host::QuadGreen(b)) <= c.tolerance &&
               std::abs(kestro::host::QuadBlue(a) - kestro::host::QuadBlue(b)) <= c.tolerance;
    };
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < 32; ++x) {
            const bool red = x >= 8 && x < 16 && y >= 8 && y < 16;
            ASSERT_TRUE(near(At(world, x, y), red ? kRed : kWhite)) << x << "," << y;
        }
}

// The raw codec must be exact at quality 0 too, so its tolerance is 0. JPEG may miss by 8 in a
// component: 247 passes for 255, 246 does not.
INSTANTIATE_TEST_SUITE_P(Codecs, PictureRecompressTest,
                         testing::Values(RecompressCase{"Raw", PictureSurface::kRawCodec, 1023, 0},
                                         RecompressCase{"RawAtAnyQuality", PictureSurface::kRawCodec, 0, 0},
                                         RecompressCase{"Jpeg", PictureSurface::kJpegCodec, 1023, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PictureSurfaceTest, RecompressingInAnUnknownCodecOrNothingGivesNothing) {
    PictureSurface surface(Painted({0, 0, 4, 4}, kRed), 0, 1);
    const std::vector<uint8_t> before = surface.PictureHandle()->bytes;
    // The codec is refused, and the picture must be the same afterwards, both for this form and
    // for the one that would replace it.
    EXPECT_EQ(surface.RecompressToHandle(0x736d6320 /* smc */, 1023), nullptr);
    EXPECT_FALSE(surface.Recompress(0x736d6320, 1023));
    ASSERT_NE(surface.PictureHandle(), nullptr);
    EXPECT_EQ(surface.PictureHandle()->bytes, before);
    PictureSurface empty;
    // With nothing to recompress, both forms fail and the surface stays empty.
    EXPECT_EQ(empty.RecompressToHandle(), nullptr);
    EXPECT_FALSE(empty.Recompress());
    EXPECT_EQ(empty.IsValid(), 0);
}

TEST(PictureSurfaceTest, ACaptureOfNothingAnswersFalseAndKeepsTheOldPicture) {
    GWorldSurface source;
    MakeWhiteWorld(source, Rect(0, 0, 8, 8));
    PictureSurface surface(Painted({0, 0, 4, 4}, kRed), 0, 1);
    const std::vector<uint8_t> before = surface.PictureHandle()->bytes;
    // This rectangle lies wholly outside the 8 by 8 world, and the next one is empty. Both must be
    // refused before the old picture is given up.
    EXPECT_FALSE(surface.CaptureCompressed(source, Rect(20, 20, 30, 30), PictureSurface::kRawCodec, 1023));
    EXPECT_FALSE(surface.CaptureCompressed(source, Rect(), 0x6A706567 /* jpeg */, 1023));
    ASSERT_NE(surface.PictureHandle(), nullptr);
    EXPECT_EQ(surface.PictureHandle()->bytes, before);
}

TEST(PictureSurfaceTest, CopyingToADeviceContextAnswersFalse) {
    PictureSurface surface;
    ASSERT_EQ(surface.Create(Rect(0, 0, 4, 4), PixelDepth(0), PixelFormat(0), 0), 1);
    DcSurface dc;
    EXPECT_EQ(surface.CopyToDc(dc, Rect(0, 0, 4, 4), Rect(0, 0, 4, 4), RegionHolder(), Paint()), 0);
}

TEST(PictureSurfaceTest, AWorldCopiedIntoAPictureReplaysAsThatCopyOnThePicturesFrame) {
    GWorldSurface world;
    MakeWhiteWorld(world, Rect(0, 0, 8, 8));
    // The left half turns red, so columns 0 to 3 are red and column 4 is the first white one,
    // where the replay is probed.
    ASSERT_EQ(world.FillRect(Color(255, 0, 0), Rect(0, 0, 4, 8), RegionHolder()), 1);

    // An empty picture takes the destination rectangle as its frame.
    PictureSurface picture;
    // The frame is stored at (10, 20) to (18, 28), but GetBounds moves it to the origin, so the
    // replay is probed from (0, 0).
    ASSERT_EQ(world.CopyToPictureSurface(picture, Rect(0, 0, 8, 8), Rect(10, 20, 18, 28), RegionHolder(), Paint()),
              1);
    Rect bounds;
    EXPECT_EQ(picture.GetBounds(bounds), Rect(0, 0, 8, 8));
    GWorldSurface shown;
    Replay(picture, shown);
    EXPECT_EQ(At(shown, 3, 7), kRed);
    EXPECT_EQ(At(shown, 4, 0), kWhite);

    // A picture that has a frame keeps it; the copy lands where it was aimed.
    PictureSurface framed(Painted({0, 0, 16, 16}, kBlack), 0, 1);
    // Copying a world starts the recording over and keeps just the frame. This differs from
    // composing one picture into another, where the old drawing stays underneath.
    ASSERT_EQ(world.CopyToPictureSurface(framed, Rect(0, 0, 4, 4), Rect(8, 8, 12, 12), RegionHolder(), Paint()), 1);
    EXPECT_EQ(framed.GetBounds(bounds), Rect(0, 0, 16, 16));
    GWorldSurface again;
    Replay(framed, again);
    EXPECT_EQ(At(again, 9, 9), kRed);
    EXPECT_EQ(At(again, 2, 2), kWhite);  // the old picture is not replayed under the copy

    GWorldSurface empty;
    // A world that was never created has nothing to copy and answers 0, even though the target
    // already holds a picture.
    EXPECT_EQ(empty.CopyToPictureSurface(picture, Rect(0, 0, 8, 8), Rect(0, 0, 8, 8), RegionHolder(), Paint()), 0);
}

class PictFileTest : public ::testing::Test {
protected:
    void SetUp() override { c = drives.Mount('C'); }
    TempDrives drives;
    // The host directory that stands for C:, used to read and write the stored bytes without going
    // through FileAccess.
    fs::path c;
};

TEST_F(PictFileTest, AFileIsItsHeaderThenThePictureAndReadsBackAtTheOrigin) {
    PictureSurface surface(Painted({5, 5, 205, 105}, kRed), 0, 1);
    const std::vector<uint8_t> bytes = surface.PictureHandle()->bytes;
    for (const bool withHeader : {false, true}) {
        {
            // The inner scope closes the file before its bytes are read back and loaded.
            FileAccess file;
            ASSERT_TRUE(file.Open(P("C:\\A.PCT"), FileAccess::kCreate));
            const std::vector<uint8_t> header(512, 0xAB);
            // A null header is written as 512 zero bytes, so the picture starts at the same offset
            // either way.
            ASSERT_TRUE(surface.SaveWithHeader(file, withHeader ? header.data() : nullptr));
        }
        const std::string stored = TempDrives::ReadAll(c / "A.PCT");
        ASSERT_EQ(stored.size(), 512 + bytes.size());
        EXPECT_EQ(stored.substr(0, 512), std::string(512, withHeader ? '\xAB' : '\0'));
        EXPECT_EQ(stored.substr(512), std::string(bytes.begin(), bytes.end()));

        PictureSurface loaded;
        ASSERT_EQ(loaded.LoadFile(String("C:\\A.PCT")), 1);
        Rect bounds;
        EXPECT_EQ(loaded.GetBounds(bounds), Rect(0, 0, 200, 100));
        // Moving the frame to the origin changes its coordinates but not the length of the data.
        ASSERT_EQ(loaded.DataSize(), bytes.size());
        PixelRect frame;
        ASSERT_TRUE(kestro::host::ReadPictFrame(loaded.PictureHandle()->bytes, frame));
        // After loading, the stored frame itself starts at the origin; it is not merely reported
        // that way by GetBounds.
        EXPECT_EQ(frame.left, 0);
        EXPECT_EQ(frame.top, 0);
        EXPECT_EQ(frame.right, 200);
        EXPECT_EQ(frame.bottom, 100);
    }
}

TEST_F(PictFileTest, AGraphicsWorldLoadsAPictureFileIntoAWorldOfItsSize) {
    {
        // A picture of pixels, as content pictures are: its depth sizes the world.
        kestro::host::PixelBuffer red;
        ASSERT_TRUE(red.Allocate(10, 6, 15));
        for (int32_t y = 0; y < 6; ++y) {
            for (int32_t x = 0; x < 10; ++x) red.SetColor(x, y, kRed);
        }
        // The frame is 10 by 6, the size of the pixel buffer, so the copy is not scaled. It starts
        // at (5, 5) to show that the loaded world still begins at the origin.
        kestro::host::PictWriter writer({5, 5, 15, 11});
        ASSERT_TRUE(writer.CopyBits(red, red.Bounds(), {5, 5, 15, 11}));
        auto* data = new PictureData;
        data->bytes = writer.Finish();
        PictureSurface surface(data, 0, 1);
        FileAccess file;
        ASSERT_TRUE(file.Open(P("C:\\W.PCT"), FileAccess::kCreate));
        ASSERT_TRUE(surface.SaveWithHeader(file, nullptr));
    }
    GWorldSurface world;
    ASSERT_EQ(world.LoadFile(String("C:\\W.PCT")), 1);
    Rect bounds;
    EXPECT_EQ(world.GetBounds(bounds), Rect(0, 0, 10, 6));
    EXPECT_EQ(world.HasContent(), 1);
    EXPECT_EQ(At(world, 9, 5), kRed);
    // A missing file answers 0, even when the world already has content.
    EXPECT_EQ(world.LoadFile(String("C:\\MISSING.PCT")), 0);
}

// A picture of pixels with alpha, as the box backgrounds of content are: the
// world it loads into keeps the alpha, so that the blend paint draws it by
// that alpha over what is beneath: alpha 0 leaves the grey, 255 takes the
// colour, 160 mixes them as (s * 160 + d * 95) >> 8.
TEST_F(PictFileTest, AWorldLoadedFromAPictureWithAlphaBlendsByThatAlpha) {
    // One alpha for each column: transparent, partial and opaque.
    constexpr uint8_t kAlphas[] = {0, 160, 255};
    {
        kestro::host::PixelBuffer pixels;
        ASSERT_TRUE(pixels.Allocate(3, 2, 17));
        for (int32_t y = 0; y < 2; ++y) {
            for (int32_t x = 0; x < 3; ++x) pixels.SetColor(x, y, MakeQuad(250, 10, 130, kAlphas[x]));
        }
        kestro::host::PictWriter writer({0, 0, 3, 2});
        // Asks for alpha to be stored beside the colour. The loaded world must then report it
        // through HasAlpha, and the blend below depends on it.
        ASSERT_TRUE(writer.CopyBits(pixels, pixels.Bounds(), {0, 0, 3, 2},
                                    kestro::host::PictWriter::Components::kColourAndAlpha));
        PictureSurface surface(new PictureData{writer.Finish()}, 0, 1);
        FileAccess file;
        ASSERT_TRUE(file.Open(P("C:\\ALPHA.PCT"), FileAccess::kCreate));
        ASSERT_TRUE(surface.SaveWithHeader(file, nullptr));
    }
    GWorldSurface world;
    ASSERT_EQ(world.LoadFile(String("C:\\ALPHA.PCT")), 1);
    EXPECT_EQ(world.HasAlpha(), 1);
    GWorldSurface beneath;
    ASSERT_EQ(beneath.Create(Rect(0, 0, 3, 2), PixelDepth(32), PixelFormat(0), 0), 1);
    ASSERT_EQ(beneath.FillRect(Color(100, 100, 100), Rect(0, 0, 3, 2), RegionHolder()), 1);
    // Paint(true) selects the blend that uses the source's alpha.
    ASSERT_EQ(world.CopyToGWorld(beneath, Rect(0, 0, 3, 2), Rect(0, 0, 3, 2), RegionHolder(), Paint(true)), 1);
    // The middle column works out to (193, 43, 118): for red, 40000 + 9500 = 49500, and 49500 >> 8
    // = 193. The outer columns are exact and do not come from the formula, which at alpha 255
    // would give 249 instead of 250.
    const Quad expected[] = {MakeQuad(100, 100, 100), MakeQuad((250 * 160 + 100 * 95) >> 8, (10 * 160 + 100 * 95) >> 8,
                                                                (130 * 160 + 100 * 95) >> 8),
                             MakeQuad(250, 10, 130)};
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(At(beneath, x, y), expected[x]) << x << "," << y;
    }
}

// Too short to hold a size word and a frame after the header: nothing is read
// past the file's end and no picture comes back.
class PictFileShortTest : public PictFileTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(PictFileShortTest, GivesNoPicture) {
    TempDrives::Write(c / "S.PCT", std::string(GetParam(), '\x01'));
    PictFile file;
    ASSERT_TRUE(file.Open(P("C:\\S.PCT"), FileAccess::kRead));
    EXPECT_EQ(file.ReadPicture(), nullptr);
    // Starts with a valid picture to show that a failed load drops it, unlike a refused Attach or
    // capture, which keeps the old one.
    PictureSurface surface(Painted({0, 0, 4, 4}, kRed), 0, 1);
    EXPECT_EQ(surface.LoadFile(String("C:\\S.PCT")), 0);
    EXPECT_EQ(surface.IsValid(), 0);
}

// The sizes cover an empty file, a partial header, a bare header, and 1 and 9 bytes after it. A
// 2-byte size word and an 8-byte frame need 10, so 521 is one byte short.
INSTANTIATE_TEST_SUITE_P(Sizes, PictFileShortTest, ::testing::Values(0, 100, 512, 513, 521));

TEST_F(PictFileTest, AMissingFileOrNoPictureWritesAndLoadsNothing) {
    PictureSurface surface;
    EXPECT_EQ(surface.LoadFile(String("C:\\NONE.PCT")), 0);
    FileAccess file;
    ASSERT_TRUE(file.Open(P("C:\\B.PCT"), FileAccess::kCreate));
    // The check for a picture must come before the header is written; otherwise the file would
    // hold 512 bytes instead of none.
    EXPECT_FALSE(surface.SaveWithHeader(file, nullptr));
    EXPECT_FALSE(surface.SavePicture(file));
    EXPECT_EQ(file.Size(), 0u);
}

}  // namespace
