// The device context's fast paths (row copies and solid fills) against its
// per-pixel walk: each case is drawn both ways over the same random pictures,
// odd sizes and clips, and the target's bytes must match.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "host/gdi/DeviceContext.h"
#include "host/gdi/RasterOperation.h"
#include "host/raster/PixelFastPaths.h"

namespace kestro::host {
namespace KESTRO_UNITY_ID {

// A memory device context over its own bitmap of random bytes.
class RandomDc {
public:
    // Draws its bytes from the caller's generator, so the order in which two of these are built
    // decides their pictures. The fill writes the pixels directly, without the drawing code under
    // test.
    RandomDc(int32_t width, int32_t height, uint32_t layout, std::mt19937& random) {
        fDc = DeviceContext::CreateCompatible(nullptr);
        fBitmap = CreateBitmapOfLayout(width, height, layout);
        fOld = fDc->SelectObject(fBitmap);
        PixelBuffer& pixels = fBitmap->fPixels;
        for (size_t i = 0; i < pixels.ByteCount(); ++i) pixels.Bytes()[i] = uint8_t(random() >> 7);
    }
    // The bitmap must be selected out first, because DeleteObject refuses one that is still in a
    // device context.
    ~RandomDc() {
        fDc->SelectObject(fOld);
        DeleteObject(fBitmap);
        DeleteDC(fDc);
    }
    // A copy would delete the same bitmap and device context twice.
    RandomDc(const RandomDc&) = delete;
    RandomDc& operator=(const RandomDc&) = delete;
    DeviceContext* operator->() const { return fDc; }
    DeviceContext* Get() const { return fDc; }
    std::vector<uint8_t> Bytes() const {
        const PixelBuffer& pixels = fBitmap->fPixels;
        return {pixels.Bytes(), pixels.Bytes() + pixels.ByteCount()};
    }

private:
    DeviceContext* fDc;
    GdiBitmap* fBitmap;
    GdiObject* fOld;
};

// The values of both enums feed the random seed and index the name tables in DcCaseName, so a new
// entry needs its name at the same position there.
enum class Drawing { kCopy, kCopyOntoItself, kSolidPattern };
enum class DcClip { kNone, kIntersect, kExclude };

using DcCase = std::tuple<uint32_t, Drawing, DcClip>;

class DeviceContextFastPathTest : public testing::TestWithParam<DcCase> {
protected:
    // The switch is global; it is put back on so that a case cannot slow or change later tests.
    void TearDown() override { SetPixelFastPathsEnabled(true); }
};

TEST_P(DeviceContextFastPathTest, FastPathGivesThePerPixelWalksBytes) {
    const uint32_t layout = std::get<0>(GetParam());
    const Drawing drawing = std::get<1>(GetParam());
    const DcClip clip = std::get<2>(GetParam());
    auto draw = [&](bool fast) {
        // The seed leaves out the fast flag, so both runs start from identical pictures. Layout 4
        // with kCopyOntoItself and kExclude gives 28 + 3 + 2 = 33.
        std::mt19937 random(layout * 7 + uint32_t(drawing) * 3 + uint32_t(clip));
        RandomDc source(23, 19, layout, random);
        RandomDc target(37, 29, layout, random);
        const std::vector<uint8_t> start = target.Bytes();
        if (clip == DcClip::kIntersect) target->IntersectClipRect({3, 2, 30, 25});
        if (clip == DcClip::kExclude) target->ExcludeClipRect({9, 5, 20, 14});
        GdiBrush* brush = CreateSolidBrush(MakeColorRef(0x12, 0xE7, 0x5B));
        GdiObject* oldBrush = target->SelectObject(brush);
        // Switched only around the drawing call, so setup and checks run the same way in both
        // passes.
        SetPixelFastPathsEnabled(fast);
        // Rectangles that run past the maps' edges on every side.
        bool drawn = false;
        // Source x is target x + 5 and source y is target y - 5. With a 23x19 source, only target
        // columns 0 to 17 and rows 5 to 23 can be copied.
        if (drawing == Drawing::kCopy) drawn = target->BitBlt(-2, 4, 31, 27, source.Get(), 3, -1, kSrcCopy);
        // The picture moves four right and three up within one bitmap, so the areas overlap and a
        // wrong walking order would show.
        if (drawing == Drawing::kCopyOntoItself) drawn = target->BitBlt(5, 3, 35, 28, target.Get(), 1, 6, kSrcCopy);
        if (drawing == Drawing::kSolidPattern) drawn = target->PatBlt(-3, 7, 33, 30, kPatCopy);
        SetPixelFastPathsEnabled(true);
        EXPECT_TRUE(drawn);
        std::vector<uint8_t> bytes = target.Bytes();
        // Without this, two passes that both drew nothing would count as a match.
        EXPECT_NE(bytes, start) << "the case drew nothing";
        target->SelectObject(oldBrush);
        DeleteObject(brush);
        return bytes;
    };
    const std::vector<uint8_t> general = draw(false);
    const std::vector<uint8_t> fast = draw(true);
    EXPECT_EQ(fast, general);
}

// Builds names from letters and digits only, as GoogleTest requires: layout 4, kCopy and kNone
// give Layout4CopyNoClip.
std::string DcCaseName(const testing::TestParamInfo<DcCase>& info) {
    static const char* const drawingNames[] = {"Copy", "CopyOntoItself", "SolidPattern"};
    static const char* const clipNames[] = {"NoClip", "Intersect", "Exclude"};
    return "Layout" + std::to_string(std::get<0>(info.param)) + drawingNames[int(std::get<1>(info.param))] +
           clipNames[int(std::get<2>(info.param))];
}

// 8-bit through a palette, 16-bit words, 24-bit and the 32-bit layouts.
INSTANTIATE_TEST_SUITE_P(
    WholeBytePixels, DeviceContextFastPathTest,
    testing::Combine(testing::Values(4u, 11u, 12u, 14u, 15u, 17u),
                     testing::Values(Drawing::kCopy, Drawing::kCopyOntoItself, Drawing::kSolidPattern),
                     testing::Values(DcClip::kNone, DcClip::kIntersect, DcClip::kExclude)),
    DcCaseName);

}  // namespace
}  // namespace kestro::host
