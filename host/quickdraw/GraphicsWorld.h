#pragma once

// Off-screen graphics worlds: a port that owns its pixels and its device.
// (1) A world's pixel map covers exactly its port rectangle; its pixels start
//     zeroed (white in the indexed layouts, black in the direct ones).
// (2) A world's pixels never move: the lock bit is kept for callers that ask,
//     and locking is only that bit.

#include <cstdint>

#include "host/quickdraw/GraphicsPort.h"

namespace kestro::host {

// QuickDraw's error answers that the stand-in gives.
constexpr int16_t kParamErr = -50;
constexpr int16_t kMemFullErr = -108;

// Flags of world creation and update.
constexpr uint32_t kNoNewDevice = 2;
constexpr uint32_t kUseDistantMemory = 0x4000;
constexpr uint32_t kClipPix = 0x10000000;
// Answers of UpdateGWorld.
constexpr uint32_t kNewDepth = 32;
constexpr uint32_t kReallocPix = 256;
constexpr uint32_t kGWorldError = 0x80000000;

class GraphicsWorld : public GraphicsPort {
public:
    GraphicsDevice* Device() { return &fDevice; }

    // Makes the pixels for a layout over bounds; false when the layout or the
    // size cannot be had.
    bool Build(uint32_t layout, const PixelRect& bounds);

private:
    GraphicsDevice fDevice;
};

// Creates a world of the pixel type over bounds; 0, kParamErr (no such pixel
// type, empty bounds) or kMemFullErr. The colour table and device arguments of
// QuickDraw's call are not taken: indexed worlds get the standard table of
// their depth.
int16_t NewGWorld(GraphicsWorld** world, uint32_t pixelType, const PixelRect& bounds, uint32_t flags);
void DisposeGWorld(GraphicsWorld* world);
// Gives the world a new depth (0: keep its own) and bounds, keeping the pixels
// both have in common at the same local coordinates. Answers 0 when nothing
// changed, kReallocPix (with kNewDepth when the depth changed) when the pixels
// were made again, kGWorldError when they could not be (the world is then
// unchanged).
uint32_t UpdateGWorld(GraphicsWorld* world, int32_t depth, const PixelRect& bounds, uint32_t flags);

PixMap* GetGWorldPixMap(GraphicsWorld* world);
GraphicsDevice* GetGWorldDevice(GraphicsWorld* world);
uint32_t GetPixelsState(const PixMap* map);
bool LockPixels(PixMap* map);
void UnlockPixels(PixMap* map);

// The standard colour table of an indexed depth (1, 2, 4, 8): white first and
// black last.
std::vector<Quad> StandardColorTable(int32_t depth);

}  // namespace kestro::host
