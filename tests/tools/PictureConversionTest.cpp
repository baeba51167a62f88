#include "tools/kestro-picture-src/PictureConversion.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "host/quickdraw/PictReader.h"
#include "host/quickdraw/PictWriter.h"
#include "tests/graphics/BitmapCases.h"
#include "tests/graphics/BmpBytes.h"

// Every allocation through operator new (all forms but the aligned ones, which
// keep their own pairs), counted while a test asks: its largest request and
// the sum of all of them. Each form is replaced with its deletes, so that
// memory is always freed the way it was taken.
namespace allocation_count {
std::atomic<bool> counting{false};
std::atomic<size_t> largest{0};
std::atomic<size_t> total{0};

void* Take(std::size_t size) noexcept {
    if (counting.load(std::memory_order_relaxed)) {
        total.fetch_add(size, std::memory_order_relaxed);
        size_t seen = largest.load(std::memory_order_relaxed);
        while (size > seen && !largest.compare_exchange_weak(seen, size)) {
        }
    }
    return std::malloc(size == 0 ? 1 : size);
}

void* TakeOrThrow(std::size_t size) {
    if (void* memory = Take(size)) return memory;
    throw std::bad_alloc();
}
}  // namespace allocation_count

void* operator new(std::size_t size) { return allocation_count::TakeOrThrow(size); }
void* operator new[](std::size_t size) { return allocation_count::TakeOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocation_count::Take(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocation_count::Take(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }

namespace KESTRO_UNITY_ID {

using namespace kestro::host;

std::vector<uint8_t> AsBytes(const std::string& text) { return {text.begin(), text.end()}; }

// A picture file: the 512-byte header, then a picture of that frame with a
// red square at its top left.
std::vector<uint8_t> PictureFile(int32_t width, int32_t height) {
    PictWriter writer(PixelRect{0, 0, width, height});
    writer.PaintRect(PixelRect{0, 0, 2, 2}, MakeQuad(255, 0, 0));
    const std::vector<uint8_t> picture = writer.Finish();
    std::vector<uint8_t> file(kPictFileHeaderSize, 0);
    file.insert(file.end(), picture.begin(), picture.end());
    return file;
}

class BitmapConversionTest : public testing::TestWithParam<bitmap_cases::BitmapCase> {};

// The tool reads the same bitmaps as the engine's loader
// (tests/graphics/DibSurfaceTest.cpp), with the same reasons for refusing.
TEST_P(BitmapConversionTest, DrawsThePictureOrSaysWhyNot) {
    const bitmap_cases::BitmapCase& sample = GetParam();
    PictureConversion conversion;
    const auto problem = conversion.Read(AsBytes(BmpBytes(sample.spec)));
    if (sample.colours.empty()) {
        ASSERT_TRUE(problem.has_value());
        EXPECT_NE(problem->find(sample.refusal), std::string::npos) << *problem;
        return;
    }
    ASSERT_FALSE(problem.has_value()) << *problem;
    const PixelBuffer& canvas = *conversion.Canvas();
    ASSERT_EQ(canvas.Width(), 2);
    ASSERT_EQ(canvas.Height(), 2);
    std::vector<uint32_t> colours;
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 2; ++x) colours.push_back(canvas.GetColor(x, y) & 0xFFFFFF);
    EXPECT_EQ(colours, sample.colours);
}

INSTANTIATE_TEST_SUITE_P(Bitmaps, BitmapConversionTest, testing::ValuesIn(bitmap_cases::Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

struct HugeCase {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* size;  // as the refusal names it
};

// A canvas (4 bytes a pixel) and the PNG image written from it (3) are each
// under the 1 GiB one buffer may take, but not together: the file is refused
// before either is made, and nothing large is asked for at all.
class HugePictureTest : public testing::TestWithParam<HugeCase> {};

TEST_P(HugePictureTest, IsRefusedBeforeAnyLargeAllocation) {
    const HugeCase& c = GetParam();
    PictureConversion conversion;
    allocation_count::largest = 0;
    allocation_count::total = 0;
    allocation_count::counting = true;
    const auto problem = conversion.Read(c.bytes);
    allocation_count::counting = false;
    ASSERT_TRUE(problem.has_value());
    EXPECT_NE(problem->find(c.size), std::string::npos) << *problem;
    EXPECT_EQ(conversion.Canvas(), nullptr);
    EXPECT_LT(allocation_count::largest.load(), size_t{1} << 20);
    EXPECT_LT(allocation_count::total.load(), size_t{4} << 20);
}

std::vector<uint8_t> BitmapFile(int32_t width, int32_t height, uint16_t depth, uint32_t compression,
                                std::vector<uint32_t> masks) {
    BmpSpec spec;
    spec.width = width;
    spec.height = height;
    spec.depth = depth;
    spec.compression = compression;
    spec.colors = std::move(masks);
    spec.pixels = std::string(16, '\0');  // far fewer than the header's size needs
    return AsBytes(BmpBytes(spec));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, HugePictureTest,
    testing::Values(HugeCase{"picture_frame", PictureFile(16000, 16000), "16000x16000"},
                    HugeCase{"bitmap_24_bits", BitmapFile(16000, -16000, 24, 0, {}), "16000x16000"},
                    HugeCase{"bitmap_widened", BitmapFile(14000, 14000, 16, 3, {0xF00, 0xF0, 0xF}), "14000x14000"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PictureConversionTest, DrawsAPictureOnWhite) {
    PictureConversion conversion;
    const auto problem = conversion.Read(PictureFile(5, 3));
    ASSERT_FALSE(problem.has_value()) << *problem;
    const PixelBuffer& canvas = *conversion.Canvas();
    ASSERT_EQ(canvas.Width(), 5);
    ASSERT_EQ(canvas.Height(), 3);
    EXPECT_EQ(canvas.GetColor(1, 1) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(canvas.GetColor(4, 2) & 0xFFFFFF, 0xFFFFFFu);
}

}  // namespace
