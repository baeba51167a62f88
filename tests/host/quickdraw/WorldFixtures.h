/*
 * Gives tests a graphics world that disposes of itself and a scope that swaps the current port.
 * MakeWorld passes NewGWorld's result to a WorldPtr, whose deleter calls DisposeGWorld.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "host/quickdraw/GraphicsWorld.h"

namespace kestro::host {

struct WorldDeleter {
    void operator()(GraphicsWorld* world) const { DisposeGWorld(world); }
};
using WorldPtr = std::unique_ptr<GraphicsWorld, WorldDeleter>;

inline WorldPtr MakeWorld(uint32_t pixelType, const PixelRect& bounds) {
    GraphicsWorld* world = nullptr;
    EXPECT_EQ(NewGWorld(&world, pixelType, bounds, 0), 0);
    return WorldPtr(world);
}

inline Quad At(const GraphicsWorld& world, int32_t x, int32_t y) {
    // Drops the top byte, so tests compare only red, green and blue.
    return world.GetPixMap().pixels.GetColor(x, y) & 0x00FFFFFF;
}

// Makes a port current for one test and puts the previous one back.
class CurrentWorld {
public:
    explicit CurrentWorld(GraphicsPort* port) {
        // Must come first, or SetGWorld would already have replaced the pair.
        GetGWorld(&fPort, &fDevice);
        SetGWorld(port, nullptr);
    }
    ~CurrentWorld() { SetGWorld(fPort, fDevice); }

private:
    GraphicsPort* fPort = nullptr;
    GraphicsDevice* fDevice = nullptr;
};

}  // namespace kestro::host
