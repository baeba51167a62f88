/*
 * Creates off-screen worlds, rebuilds them at another depth or size, and keeps the lock bit of
 * their pixel maps. Creation and update both go through Build, which sets pixels, bounds, colour
 * seed, port rectangle and device type together so that they agree. An update holds a copy of the
 * old map while Build replaces it, then carries the shared pixels across. The caller owns a
 * created world until DisposeGWorld.
 */
#include "host/quickdraw/GraphicsWorld.h"

#include <utility>

namespace kestro::host {
namespace {

// The standard tables' seeds are their depths, so worlds of one depth share indices.
uint32_t SeedFor(uint32_t layout) {
    if (layout >= 1 && layout <= 4) return uint32_t(PixelBuffer::BitsPerPixel(layout));
    return 0;
}

}  // namespace

std::vector<Quad> StandardColorTable(int32_t depth) {
    std::vector<Quad> table;
    if (depth == 8) {
        // A cube of six levels of each component, from white down, without
        // black; then ramps of red, green, blue and grey over the levels the
        // cube lacks; black last.
        static constexpr uint8_t kCube[6] = {0xFF, 0xCC, 0x99, 0x66, 0x33, 0x00};
        static constexpr uint8_t kRamp[10] = {0xEE, 0xDD, 0xBB, 0xAA, 0x88, 0x77, 0x55, 0x44, 0x22, 0x11};
        // The order fixes the indices: the cube fills 0 to 214, stepping blue fastest, so (0xFF,
        // 0xCC, 0x99) is 0 * 36 + 1 * 6 + 2 = 8. Black is skipped here to keep it for the end.
        for (uint8_t r : kCube) {
            for (uint8_t g : kCube) {
                for (uint8_t b : kCube) {
                    if (r != 0 || g != 0 || b != 0) table.push_back(MakeQuad(r, g, b));
                }
            }
        }
        // The four ramps start at 215, 225, 235 and 245, which leaves 255 for black and makes 256
        // entries.
        for (uint8_t v : kRamp) table.push_back(MakeQuad(v, 0, 0));
        for (uint8_t v : kRamp) table.push_back(MakeQuad(0, v, 0));
        for (uint8_t v : kRamp) table.push_back(MakeQuad(0, 0, v));
        for (uint8_t v : kRamp) table.push_back(MakeQuad(v, v, v));
        table.push_back(MakeQuad(0, 0, 0));
        return table;
    }
    if (depth != 1 && depth != 2 && depth != 4) return table;
    // The smaller depths are grey ramps from white to black.
    const int32_t count = 1 << depth;
    for (int32_t i = 0; i < count; ++i) {
        // Dividing by count - 1 makes the last entry exactly 0: depth 2 gives 255, 170, 85, 0.
        const uint8_t level = uint8_t(255 - i * 255 / (count - 1));
        table.push_back(MakeQuad(level, level, level));
    }
    return table;
}

bool GraphicsWorld::Build(uint32_t layout, const PixelRect& bounds) {
    PixelBuffer pixels;
    // Allocation goes into a local buffer, so a failure returns before any member of the world has
    // changed.
    if (bounds.IsEmpty() || !pixels.Allocate(bounds.Width(), bounds.Height(), layout)) return false;
    const int32_t depth = pixels.Depth();
    if (layout >= 1 && layout <= 4) pixels.Palette() = StandardColorTable(depth);
    fPixMap.pixels = std::move(pixels);
    fPixMap.bounds = bounds;
    fPixMap.colorSeed = SeedFor(layout);
    fPortRect = bounds;
    fDevice.fType = (layout >= 1 && layout <= 8) ? GraphicsDevice::kIndexed : GraphicsDevice::kDirect;
    return true;
}

int16_t NewGWorld(GraphicsWorld** world, uint32_t pixelType, const PixelRect& bounds, uint32_t /*flags*/) {
    // Past this check the result is cleared first, so a later failure leaves the caller with null.
    if (world == nullptr) return kParamErr;
    *world = nullptr;
    const uint32_t layout = PixelBuffer::LayoutOfPixelType(pixelType);
    if (layout == 0 || bounds.IsEmpty()) return kParamErr;
    auto* made = new GraphicsWorld;
    if (!made->Build(layout, bounds)) {
        // A half-made world is never handed out, so the caller has nothing to dispose of on
        // failure.
        delete made;
        return kMemFullErr;
    }
    *world = made;
    return 0;
}

// The port's destructor also stops the world being current. Null is accepted.
void DisposeGWorld(GraphicsWorld* world) { delete world; }

uint32_t UpdateGWorld(GraphicsWorld* world, int32_t depth, const PixelRect& bounds, uint32_t /*flags*/) {
    if (world == nullptr || bounds.IsEmpty()) return kGWorldError;
    PixMap& map = world->GetPixMap();
    uint32_t layout = map.Layout();
    // A depth equal to the present one keeps the map's own layout, even where the switch would
    // pick a different layout of that depth.
    if (depth != 0 && depth != map.PixelSize()) {
        switch (depth) {
            case 1: layout = 1; break;
            case 2: layout = 2; break;
            case 4: layout = 3; break;
            case 8: layout = 4; break;
            case 16: layout = 9; break;
            case 24: layout = 13; break;
            case 32: layout = 15; break;
            default: return kGWorldError;
        }
    }
    if (layout == map.Layout() && bounds == map.bounds) return 0;
    const bool newDepth = layout != map.Layout();
    // map refers to the world's own member, which Build overwrites, so the copy has to be taken
    // first.
    const PixMap old = map;
    if (!world->Build(layout, bounds)) {
        map = old;
        world->fPortRect = old.bounds;
        return kGWorldError;
    }
    // The pixels both rectangles hold stay where they were.
    const PixelRect both = old.bounds.Intersect(bounds);
    const bool sameLayout = !newDepth;
    // Build has just installed the standard table and seed. Raw values are about to be copied, and
    // they keep their colours only under the old table; after a layout change the pixels go by
    // colour instead.
    if (sameLayout) {
        map.colorSeed = old.colorSeed;
        map.pixels.Palette() = old.pixels.Palette();
    }
    for (int32_t y = both.top; y < both.bottom; ++y) {
        for (int32_t x = both.left; x < both.right; ++x) {
            // One local point has a different column in each buffer: with old left 0 and new left
            // 10, local x 12 is read from column 12 and written to column 2.
            const int32_t ox = x - old.bounds.left, oy = y - old.bounds.top;
            const int32_t nx = x - bounds.left, ny = y - bounds.top;
            if (sameLayout) {
                map.pixels.SetRaw(nx, ny, old.pixels.GetRaw(ox, oy));
            } else {
                map.pixels.SetColor(nx, ny, old.pixels.GetColor(ox, oy));
            }
        }
    }
    map.state = old.state;
    return kReallocPix | (newDepth ? kNewDepth : 0);
}

// Points into the world itself, so it stays valid across UpdateGWorld and ends with the world.
PixMap* GetGWorldPixMap(GraphicsWorld* world) { return world != nullptr ? &world->GetPixMap() : nullptr; }

GraphicsDevice* GetGWorldDevice(GraphicsWorld* world) { return world != nullptr ? world->Device() : nullptr; }

uint32_t GetPixelsState(const PixMap* map) { return map != nullptr ? map->state : 0; }

bool LockPixels(PixMap* map) {
    if (map == nullptr) return false;
    // A bit, not a count: one unlock undoes any number of locks.
    map->state |= PixMap::kPixelsLocked;
    return true;
}

void UnlockPixels(PixMap* map) {
    if (map != nullptr) map->state &= ~PixMap::kPixelsLocked;
}

}  // namespace kestro::host
