#pragma once

// The QuickDraw stand-in's drawing ports: a port draws into a pixel map (a
// PixelBuffer and the local rectangle its pixels stand for) through its clip,
// with its foreground, background and operation colours. One port and one
// device are current for the whole process, as QuickDraw keeps them.
// (1) Local coordinates: pixel (x, y) of a pixel map is buffer pixel
//     (x - bounds.left, y - bounds.top); global coordinates are buffer pixels.
// (2) Nothing outside a buffer is read or written, whatever rectangles and
//     areas a caller passes.
// (3) Main thread only: the current port is process-wide and unlocked.

#include <cstdint>
#include <vector>

#include "host/PixelRect.h"
#include "host/raster/PixelBuffer.h"
#include "host/raster/PixelRegion.h"

namespace kestro::host {

// QuickDraw's colour: three 16-bit components. A byte component b crosses as b * 256.
struct RGBColor {
    uint16_t red = 0;
    uint16_t green = 0;
    uint16_t blue = 0;
    bool operator==(const RGBColor&) const = default;
};

// The high byte of each component, as a pixel colour.
Quad QuadFromRGB(const RGBColor& color);
// Each byte times 256.
RGBColor RGBFromQuad(Quad color);

// The classic colour codes the engine sets: black foreground, white background.
constexpr int32_t kBlackColor = 33;
constexpr int32_t kWhiteColor = 30;

// A drawing area as disjoint rectangles in local coordinates. An open area
// clips nothing; a closed one with no rectangles clips everything away.
class ClipArea {
public:
    ClipArea() = default;
    static ClipArea Open() { return ClipArea(); }
    // The rectangles must not overlap; empty ones are dropped.
    static ClipArea FromRects(const std::vector<PixelRect>& rects);
    static ClipArea FromRect(const PixelRect& rect) { return FromRects({rect}); }
    static ClipArea FromRegion(const PixelRegion& region) { return FromRects(region.Rects()); }

    bool IsOpen() const { return fOpen; }
    const std::vector<PixelRect>& Rects() const { return fRects; }
    // Both areas at once.
    ClipArea Intersect(const ClipArea& other) const;
    // The parts of rect inside the area, disjoint.
    std::vector<PixelRect> Cut(const PixelRect& rect) const;
    ClipArea Offset(int32_t dx, int32_t dy) const;

private:
    bool fOpen = true;
    std::vector<PixelRect> fRects;
};

// A pixel map: pixels, the local rectangle they cover, the seed of its colour
// table (equal seeds mean the same colours by index) and its pixel state.
class PixMap {
public:
    static constexpr uint32_t kPixelsLocked = 0x80;
    // What QuickDraw's pixel-map record takes, the size of its handle.
    static constexpr int32_t kRecordSize = 50;

    PixelBuffer pixels;
    PixelRect bounds;
    uint32_t colorSeed = 0;
    uint32_t state = 0;

    int32_t RowBytes() const { return pixels.RowBytes(); }
    int32_t PixelSize() const { return pixels.Depth(); }
    uint32_t Layout() const { return pixels.Layout(); }
    // The local rectangle in buffer coordinates.
    PixelRect ToBuffer(const PixelRect& local) const {
        return {local.left - bounds.left, local.top - bounds.top, local.right - bounds.left,
                local.bottom - bounds.top};
    }
};

// A graphics device: what kind of colours its pixels hold.
class GraphicsDevice {
public:
    static constexpr int32_t kIndexed = 0;
    static constexpr int32_t kFixed = 1;
    static constexpr int32_t kDirect = 2;

    int32_t fType = kDirect;
};

class GraphicsPort {
public:
    // A colour port's version word has its top two bits set.
    static constexpr uint16_t kColorPortVersion = 0xC000;

    GraphicsPort();
    GraphicsPort(const GraphicsPort&) = delete;
    GraphicsPort& operator=(const GraphicsPort&) = delete;
    virtual ~GraphicsPort();

    PixMap& GetPixMap() { return fPixMap; }
    const PixMap& GetPixMap() const { return fPixMap; }
    uint16_t Version() const { return kColorPortVersion; }

    PixelRect fPortRect;
    ClipArea fClip;
    ClipArea fVisible;
    RGBColor fForeColor;
    RGBColor fBackColor{0xFFFF, 0xFFFF, 0xFFFF};
    RGBColor fOpColor;

protected:
    PixMap fPixMap;
};

// The current port and device. Setting a port without a device takes the
// port's own device when it is a graphics world; setting a port that no longer
// exists leaves no port current.
void GetGWorld(GraphicsPort** port, GraphicsDevice** device);
void SetGWorld(GraphicsPort* port, GraphicsDevice* device);
GraphicsPort* CurrentPort();

// Colours of the current port; nothing without one.
void RGBForeColor(const RGBColor& color);
void RGBBackColor(const RGBColor& color);
void OpColor(const RGBColor& color);
// kBlackColor or kWhiteColor; other codes change nothing.
void ForeColor(int32_t classic);
void BackColor(int32_t classic);

// The current port's clip area.
ClipArea GetClip();
void SetClip(const ClipArea& clip);

// Fills rect (local) of the current port with its background colour, inside
// its port rectangle, clip and visible area.
void EraseRect(const PixelRect& rect);

// Where the current port draws: its port rectangle inside its clip and visible
// areas; open when there is no current port.
ClipArea PortDrawingArea(const GraphicsPort& port);

// A local point of the current port in global coordinates (buffer pixels).
void LocalToGlobal(int32_t& h, int32_t& v);

// Ports that go away stop being current: callers never see a dangling
// current port.
void ForgetPort(GraphicsPort* port);

}  // namespace kestro::host
