/*
 * Tests a display held in memory, and PNG files written and read back. Pixels are drawn into the
 * Frame from GetFrame, Present makes a rectangle of them visible, and PresentedAt or Presented
 * tells what is shown; a tint changes what is shown and leaves the frame alone. The PNG tests
 * write from a display, a PixelBuffer or a bare pixel array and compare the result with what
 * ReadPng gives.
 */
#include "host/headless/MemoryDisplay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/PngFile.h"
#include "host/raster/PixelBuffer.h"
#include "tests/TempFolder.h"

namespace kestro::host {
namespace KESTRO_UNITY_ID {

TEST(MemoryDisplayTest, OnlyPresentedRectanglesReachTheScreen) {
    MemoryDisplay display;
    Frame& frame = display.GetFrame();
    // The whole frame is drawn, so a pixel that still reads 0 below was held back because it was
    // not presented.
    for (int32_t y = 0; y < frame.height; ++y)
        for (int32_t x = 0; x < frame.width; ++x) frame.At(x, y) = 0xAB112233;

    // Hangs over the bottom right corner; the spare byte is not shown.
    display.Present({600, 470, 700, 500});
    EXPECT_EQ(display.PresentedAt(639, 479), 0x00112233u);
    // One pixel left of the rectangle, then one above it.
    EXPECT_EQ(display.PresentedAt(599, 479), 0u);
    EXPECT_EQ(display.PresentedAt(600, 469), 0u);
    ASSERT_EQ(display.PresentLog().size(), 1u);
    // The log keeps the clipped rectangle: 700 becomes 640 and 500 becomes 480, both edges
    // exclusive.
    EXPECT_EQ(display.PresentLog()[0], (PixelRect{600, 470, 640, 480}));

    display.Present({-10, -10, 0, 0});  // wholly outside: nothing to show
    EXPECT_EQ(display.PresentLog().size(), 1u);
}

TEST(MemoryDisplayTest, TheTintScalesEveryShownChannelAndKeepsTheFrameAsDrawn) {
    struct Case {
        uint32_t pixel, tint, shown;
    };
    // Each channel is scaled by its tint channel over 255: 0xFF under 0x80 gives 255 * 128 / 255 =
    // 0x80, and a tint of 0xFF0000 leaves just the red.
    for (const Case& c : {Case{0x00FF8040, 0xFF0000, 0x00FF0000}, Case{0x00FF8040, 0xFFFFFF, 0x00FF8040},
                          Case{0x00FFFFFF, 0x808080, 0x00808080}, Case{0x00102030, 0x000000, 0x00000000}}) {
        SCOPED_TRACE(c.tint);
        EXPECT_EQ(TintedPixel(c.pixel, c.tint), c.shown);
    }

    MemoryDisplay display;
    Frame& frame = display.GetFrame();
    frame.At(0, 0) = 0x00FF8040;
    frame.At(1, 0) = 0x00FF8040;
    display.Present({0, 0, 1, 1});
    // A new tint shows over what was presented before at once, not over what
    // is drawn but not yet presented.
    display.SetTint(0xFF0000);
    EXPECT_EQ(display.Tint(), 0xFF0000u);
    EXPECT_EQ(display.PresentedAt(0, 0), 0x00FF0000u);
    EXPECT_EQ(display.PresentedAt(1, 0), 0u);
    display.Present({1, 0, 2, 1});
    EXPECT_EQ(display.PresentedAt(1, 0), 0x00FF0000u);
    EXPECT_EQ(frame.At(1, 0), 0x00FF8040u);
    // Pixel (1, 0) was presented under the red tint, yet its green and blue return; a tint stored
    // into the presented pixels would have lost them.
    display.SetTint(kNoTint);
    EXPECT_EQ(display.PresentedAt(0, 0), 0x00FF8040u);
    EXPECT_EQ(display.PresentedAt(1, 0), 0x00FF8040u);
}

TEST(MemoryDisplayTest, CaptureWrittenAsPngReadsBackPixelForPixel) {
    MemoryDisplay display;
    Frame& frame = display.GetFrame();
    // Red holds x, green y and blue x ^ y, so swapped channels or shifted rows show: (1, 2) gives
    // 0x00010203.
    for (int32_t y = 0; y < frame.height; ++y)
        for (int32_t x = 0; x < frame.width; ++x)
            frame.At(x, y) = (static_cast<uint32_t>(x & 0xFF) << 16) | (static_cast<uint32_t>(y & 0xFF) << 8) |
                             static_cast<uint32_t>((x ^ y) & 0xFF);
    display.Present(frame.Bounds());

    const TempFolder temp("png");
    const auto file = temp / "frame.png";
    std::string error;
    ASSERT_TRUE(display.SavePng(file, &error)) << error;
    auto image = ReadPng(file, &error);
    ASSERT_TRUE(image.has_value()) << error;
    EXPECT_EQ(image->width, kFrameWidth);
    EXPECT_EQ(image->height, kFrameHeight);
    EXPECT_EQ(image->pixels, display.Presented());
}

TEST(PngFileTest, PixelBufferWrittenInItsColoursTopRowFirst) {
    // Bytes blue, green, red, rows stored bottom up: the PNG still holds the
    // colours as read, top row first.
    PixelBuffer buffer;
    ASSERT_TRUE(buffer.Allocate(3, 2, 14, 4, true));
    const std::vector<uint32_t> colours = {0x00ff0000, 0x0000ff00, 0x000000ff,
                                           0x00123456, 0x00fedcba, 0x00000000};
    // Index y * 3 + x makes the list top row first: (0, 1) takes entry 3, 0x00123456.
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x) buffer.SetColor(x, y, colours[size_t(y) * 3 + size_t(x)]);
    const TempFolder temp("png");
    const auto file = temp / "buffer.png";
    std::string error;
    ASSERT_TRUE(WritePng(file, buffer, &error)) << error;
    auto image = ReadPng(file, &error);
    ASSERT_TRUE(image.has_value()) << error;
    EXPECT_EQ(image->width, 3);
    EXPECT_EQ(image->height, 2);
    EXPECT_EQ(image->pixels, colours);

    EXPECT_FALSE(WritePng(temp / "empty.png", PixelBuffer(), &error));
}

// A file that cannot be opened gives an empty string, so comparing with known text also proves
// that the file is there.
std::string FileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A shot's name may already be a link, hard or symbolic, to a file elsewhere:
// the shot replaces the name and leaves that file as it was.
TEST(PngFileTest, AShotReplacesALinkAtItsNameAndLeavesWhatItLeadsTo) {
    // Writing in place would change the victim in both cases: a hard link shares its bytes, and
    // opening a symbolic link for writing follows it.
    for (const bool hard : {true, false}) {
        const TempFolder temp("png");
        const auto victim = temp / "victim.txt";
        { std::ofstream(victim) << "keep me"; }
        const auto shot = temp / "shot.png";
        if (hard) {
            std::filesystem::create_hard_link(victim, shot);
        } else {
            std::filesystem::create_symlink(victim, shot);
        }
        const uint32_t pixel = 0x00ff8000;
        std::string error;
        ASSERT_TRUE(WritePng(shot, &pixel, 1, 1, 1, &error)) << error;
        EXPECT_EQ(FileText(victim), "keep me") << (hard ? "hard link" : "symlink");
        EXPECT_FALSE(std::filesystem::is_symlink(shot));
        auto image = ReadPng(shot, &error);
        ASSERT_TRUE(image.has_value()) << error;
        EXPECT_EQ(image->pixels, std::vector<uint32_t>{pixel});
        // The victim and the shot; a leftover temporary would make three.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.Path()), {}), 2) << "no temporary left";
    }
}

TEST(PngFileTest, BadFilesFailWithAMessage) {
    std::string error;
    EXPECT_FALSE(ReadPng("/nonexistent/kestro.png", &error).has_value());
    EXPECT_FALSE(error.empty());

    const TempFolder temp("png");
    const auto file = temp / "broken.png";
    {
        std::ofstream out(file, std::ios::binary);
        // After the 8-byte signature a header chunk takes 25 bytes, and 20 follow here.
        out << "\x89PNG\r\n\x1a\n" << std::string(20, '\0');  // signature, then a truncated header
    }
    // Emptied so that the message from the missing file cannot pass for this one's.
    error.clear();
    EXPECT_FALSE(ReadPng(file, &error).has_value());
    EXPECT_FALSE(error.empty());

    uint32_t pixel = 0;
    // A width of zero is refused though the pointer is good; the next call fails on its missing
    // folder.
    EXPECT_FALSE(WritePng(temp / "none.png", &pixel, 0, 1, 1, &error));
    EXPECT_FALSE(WritePng("/nonexistent/dir/out.png", &pixel, 1, 1, 1, &error));
}

}  // namespace
}  // namespace kestro::host
