/*
 * Checks how off-screen worlds are made, locked, resized, made current and erased. A world joins a
 * port, a pixel map and a device: the bounds given at creation become the port rectangle and the
 * map's bounds, while the buffer itself counts from zero. The current port is state shared by the
 * whole program, so a test that changes it has to put the former one back.
 */
#include "host/quickdraw/GraphicsWorld.h"

#include <gtest/gtest.h>

#include <memory>

#include "host/quickdraw/CopyBits.h"
#include "tests/host/quickdraw/WorldFixtures.h"

namespace kestro::host {
namespace KESTRO_UNITY_ID {

// The casts through uint8_t keep a char with its top bit set from spreading its sign over the
// higher bytes. L565 becomes 0x4C353635.
constexpr uint32_t Code(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) << 24 | uint32_t(uint8_t(b)) << 16 | uint32_t(uint8_t(c)) << 8 | uint32_t(uint8_t(d));
}

struct PixelTypeCase {
    const char* name;
    uint32_t pixelType;
    uint32_t layout;
    int32_t deviceType;
};

class NewGWorldTest : public testing::TestWithParam<PixelTypeCase> {};

// The bounds start at (10, 20), so the test tells the kept local bounds from the buffer's plain
// size of 16 by 16.
TEST_P(NewGWorldTest, MakesTheLayoutOfThePixelTypeOverTheBounds) {
    const PixelTypeCase& c = GetParam();
    WorldPtr world = MakeWorld(c.pixelType, {10, 20, 26, 36});
    ASSERT_NE(world, nullptr);
    const PixMap* map = GetGWorldPixMap(world.get());
    EXPECT_EQ(map->Layout(), c.layout);
    EXPECT_EQ(map->bounds, (PixelRect{10, 20, 26, 36}));
    EXPECT_EQ(world->fPortRect, (PixelRect{10, 20, 26, 36}));
    EXPECT_EQ(map->pixels.Width(), 16);
    EXPECT_EQ(map->pixels.Height(), 16);
    EXPECT_EQ(GetGWorldDevice(world.get())->fType, c.deviceType);
}

INSTANTIATE_TEST_SUITE_P(PixelTypes, NewGWorldTest,
                         testing::Values(PixelTypeCase{"Mono", 1, 1, GraphicsDevice::kIndexed},
                                         PixelTypeCase{"Indexed8", 8, 4, GraphicsDevice::kIndexed},
                                         PixelTypeCase{"Grey8", 40, 8, GraphicsDevice::kIndexed},
                                         PixelTypeCase{"Word555", 16, 9, GraphicsDevice::kDirect},
                                         PixelTypeCase{"LittleWord565", Code('L', '5', '6', '5'), 12,
                                                       GraphicsDevice::kDirect},
                                         PixelTypeCase{"Rgb24", 24, 13, GraphicsDevice::kDirect},
                                         PixelTypeCase{"Argb32", 32, 15, GraphicsDevice::kDirect},
                                         PixelTypeCase{"Bgra32", Code('B', 'G', 'R', 'A'), 17,
                                                       GraphicsDevice::kDirect}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NewGWorldErrorTest, RefusesUnknownPixelTypesAndEmptyBounds) {
    // A junk non-null start shows that a refused call sets the caller's pointer to null.
    GraphicsWorld* world = reinterpret_cast<GraphicsWorld*>(uintptr_t{1});
    EXPECT_EQ(NewGWorld(&world, 3, {0, 0, 4, 4}, 0), kParamErr);
    EXPECT_EQ(world, nullptr);
    // Left equals right here, an empty width; the next line has the right edge before the left.
    EXPECT_EQ(NewGWorld(&world, 32, {4, 4, 4, 8}, 0), kParamErr);
    EXPECT_EQ(NewGWorld(&world, 32, {8, 0, 4, 4}, 0), kParamErr);
    // Valid bounds, but 4.9 billion pixels, more than 32 bits can count. The answer must be out of
    // memory and not a bad parameter, and a size that wrapped round to a small number would
    // wrongly succeed.
    EXPECT_EQ(NewGWorld(&world, 32, {0, 0, 70000, 70000}, 0), kMemFullErr);
    EXPECT_EQ(world, nullptr);
}

TEST(NewGWorldTest, IndexedWorldsStartWhiteWithTheStandardTableAndItsSeed) {
    WorldPtr mono = MakeWorld(1, {0, 0, 8, 8});
    WorldPtr byte = MakeWorld(8, {0, 0, 8, 8});
    EXPECT_EQ(mono->GetPixMap().pixels.GetColor(3, 3), MakeQuad(255, 255, 255));
    EXPECT_EQ(byte->GetPixMap().pixels.GetColor(3, 3), MakeQuad(255, 255, 255));
    EXPECT_EQ(byte->GetPixMap().pixels.Palette().size(), 256u);
    EXPECT_EQ(byte->GetPixMap().pixels.Palette().back(), MakeQuad(0, 0, 0));
    // The seed of a standard table equals its depth here, so two new worlds of one depth share a
    // seed and CopyBits can move indices between them.
    EXPECT_EQ(mono->GetPixMap().colorSeed, 1u);
    EXPECT_EQ(byte->GetPixMap().colorSeed, 8u);
}

TEST(PixelsStateTest, LockingSetsAndClearsTheLockedBit) {
    WorldPtr world = MakeWorld(32, {0, 0, 4, 4});
    PixMap* map = GetGWorldPixMap(world.get());
    // Masks out the locked bit, so the test does not depend on what other state bits hold.
    EXPECT_EQ(GetPixelsState(map) & PixMap::kPixelsLocked, 0u);
    EXPECT_TRUE(LockPixels(map));
    EXPECT_EQ(GetPixelsState(map) & PixMap::kPixelsLocked, PixMap::kPixelsLocked);
    UnlockPixels(map);
    EXPECT_EQ(GetPixelsState(map) & PixMap::kPixelsLocked, 0u);
    // A null map is allowed and reads as having no state bits.
    EXPECT_EQ(GetPixelsState(nullptr), 0u);
}

TEST(UpdateGWorldTest, KeepsThePixelsBothBoundsHoldAtTheirLocalPlace) {
    WorldPtr world = MakeWorld(32, {0, 0, 8, 8});
    PixelBuffer& before = world->GetPixMap().pixels;
    before.SetColor(5, 5, MakeQuad(10, 20, 30));
    before.SetColor(1, 1, MakeQuad(40, 50, 60));

    // Pixel type 0 keeps the present type, so the one flag returned is for the new pixels and not
    // for a new depth.
    EXPECT_EQ(UpdateGWorld(world.get(), 0, {4, 4, 12, 12}, kClipPix), kReallocPix);
    const PixMap& map = world->GetPixMap();
    EXPECT_EQ(map.bounds, (PixelRect{4, 4, 12, 12}));
    EXPECT_EQ(world->fPortRect, (PixelRect{4, 4, 12, 12}));
    // Local (5, 5) is buffer (1, 1) now; local (1, 1) lies outside.
    EXPECT_EQ(map.pixels.GetColor(1, 1), MakeQuad(10, 20, 30));
    EXPECT_EQ(map.pixels.GetColor(0, 0), 0u);

    // The same bounds and type change nothing, and the result carries no flags.
    EXPECT_EQ(UpdateGWorld(world.get(), 0, {4, 4, 12, 12}, kClipPix), 0u);
    EXPECT_EQ(UpdateGWorld(world.get(), 16, {4, 4, 12, 12}, kClipPix), kReallocPix | kNewDepth);
    EXPECT_EQ(world->GetPixMap().PixelSize(), 16);
    // The 5-5-5 layout keeps the top five bits of a component: 10, 20 and 30 become 8, 16 and 24.
    EXPECT_EQ(world->GetPixMap().pixels.GetColor(1, 1), MakeQuad(8, 16, 24));
    EXPECT_EQ(UpdateGWorld(world.get(), 5, {4, 4, 12, 12}, 0), kGWorldError);
    EXPECT_EQ(UpdateGWorld(world.get(), 0, {4, 4, 4, 12}, 0), kGWorldError);
    // Neither the unknown type 5 nor the empty rectangle may disturb the world, which still has
    // its earlier bounds.
    EXPECT_EQ(world->GetPixMap().bounds, (PixelRect{4, 4, 12, 12}));
}

TEST(CurrentPortTest, SettingAWorldTakesItsDeviceAndAGoneWorldIsNoLongerCurrent) {
    GraphicsPort* before = nullptr;
    GraphicsDevice* beforeDevice = nullptr;
    // Remembers the port and device in force, so the last line can put them back for later tests.
    GetGWorld(&before, &beforeDevice);
    GraphicsPort* gone = nullptr;
    {
        WorldPtr world = MakeWorld(8, {0, 0, 4, 4});
        // Kept past the world's life purely as a value to hand to SetGWorld; the test does not
        // look through it.
        gone = world.get();
        // With a null device, the world's own device becomes the current one.
        SetGWorld(world.get(), nullptr);
        GraphicsPort* port = nullptr;
        GraphicsDevice* device = nullptr;
        GetGWorld(&port, &device);
        EXPECT_EQ(port, world.get());
        EXPECT_EQ(device, world->Device());
    }
    EXPECT_EQ(CurrentPort(), nullptr);
    // As a saver does that was made while the world was current.
    SetGWorld(gone, nullptr);
    // Setting a pointer to a destroyed world must leave no current port, so a saved port that died
    // in the meantime cannot come back.
    EXPECT_EQ(CurrentPort(), nullptr);
    SetGWorld(before, beforeDevice);
}

TEST(EraseRectTest, FillsWithTheBackgroundInsideRectPortClipVisibleRegionAndMap) {
    WorldPtr world = MakeWorld(32, {0, 0, 16, 16});
    CurrentWorld current(world.get());
    RGBBackColor({0x1000, 0x2000, 0x3000});
    SetClip(ClipArea::FromRects({{0, 0, 4, 16}, {8, 0, 16, 2}}));
    world->fVisible = ClipArea::FromRect({0, 0, 14, 16});
    // The rectangle reaches past the map's right edge at 16. What is left after the clips is
    // columns 2, 3 and 8 to 13 on row 1, and columns 2 and 3 on row 2.
    EraseRect({2, 1, 40, 3});
    const PixelBuffer& pixels = world->GetPixMap().pixels;
    for (int32_t y = 0; y < 16; ++y) {
        for (int32_t x = 0; x < 16; ++x) {
            const bool inRect = x >= 2 && y >= 1 && y < 3;
            const bool inClip = x < 4 || (x >= 8 && y < 2);
            const bool visible = x < 14;
            EXPECT_EQ(pixels.GetColor(x, y), inRect && inClip && visible ? MakeQuad(0x10, 0x20, 0x30) : 0u)
                << x << "," << y;
        }
    }
    // Colours of a byte each cross as that byte times 256.
    BackColor(kWhiteColor);
    EXPECT_EQ(world->fBackColor, (RGBColor{0xFFFF, 0xFFFF, 0xFFFF}));
    // A number that is no known colour code leaves the background as it was.
    BackColor(12345);
    EXPECT_EQ(world->fBackColor, (RGBColor{0xFFFF, 0xFFFF, 0xFFFF}));
}

}  // namespace
}  // namespace kestro::host
