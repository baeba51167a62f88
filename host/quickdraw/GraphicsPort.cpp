/*
 * Holds one current port and device for the process and sends the colour, clip, erase and
 * coordinate calls through them. A port enters a set of live ports when constructed and leaves it
 * when destroyed, so a stale pointer handed to SetGWorld becomes no port instead of being stored.
 * Clip areas are rectangle lists combined pair by pair. An erase runs from a local rectangle
 * through the map bounds and the port's drawing area to buffer cells.
 */
#include "host/quickdraw/GraphicsPort.h"

#include <algorithm>
#include <unordered_set>

#include "host/quickdraw/GraphicsWorld.h"
#include "host/raster/PixelCopy.h"
#include "host/raster/PixelFastPaths.h"

namespace kestro::host {
namespace {

GraphicsPort* gPort = nullptr;
GraphicsDevice* gDevice = nullptr;

// Ports that exist, so that a saved port that has gone since is never made
// current again.
std::unordered_set<const GraphicsPort*>& LivePorts() {
    // Built on first use, so a port constructed during static initialisation finds the set ready,
    // and the set outlives that port.
    static std::unordered_set<const GraphicsPort*> ports;
    return ports;
}

}  // namespace

Quad QuadFromRGB(const RGBColor& color) {
    return MakeQuad(uint8_t(color.red >> 8), uint8_t(color.green >> 8), uint8_t(color.blue >> 8));
}

// 255 becomes 0xFF00, not 0xFFFF, so a full white does not come back from a Quad unchanged.
RGBColor RGBFromQuad(Quad color) {
    return {uint16_t(QuadRed(color) * 256), uint16_t(QuadGreen(color) * 256),
            uint16_t(QuadBlue(color) * 256)};
}

ClipArea ClipArea::FromRects(const std::vector<PixelRect>& rects) {
    ClipArea area;
    // Closed before any rectangle is added: a list of nothing but empty rectangles must clip
    // everything away, not leave the area open.
    area.fOpen = false;
    for (const PixelRect& r : rects) {
        if (!r.IsEmpty()) area.fRects.push_back(r);
    }
    return area;
}

// An open area is the neutral operand. Pieces of two disjoint lists cannot overlap, so the result
// stays disjoint without merging.
ClipArea ClipArea::Intersect(const ClipArea& other) const {
    if (fOpen) return other;
    if (other.fOpen) return *this;
    ClipArea area;
    area.fOpen = false;
    for (const PixelRect& a : fRects) {
        for (const PixelRect& b : other.fRects) {
            const PixelRect both = a.Intersect(b);
            if (!both.IsEmpty()) area.fRects.push_back(both);
        }
    }
    return area;
}

std::vector<PixelRect> ClipArea::Cut(const PixelRect& rect) const {
    std::vector<PixelRect> parts;
    if (rect.IsEmpty()) return parts;
    if (fOpen) {
        parts.push_back(rect);
        return parts;
    }
    for (const PixelRect& r : fRects) {
        const PixelRect both = r.Intersect(rect);
        if (!both.IsEmpty()) parts.push_back(both);
    }
    return parts;
}

ClipArea ClipArea::Offset(int32_t dx, int32_t dy) const {
    ClipArea area = *this;
    for (PixelRect& r : area.fRects) r = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
    return area;
}

GraphicsPort::GraphicsPort() { LivePorts().insert(this); }

GraphicsPort::~GraphicsPort() {
    LivePorts().erase(this);
    ForgetPort(this);
}

void GetGWorld(GraphicsPort** port, GraphicsDevice** device) {
    if (port != nullptr) *port = gPort;
    if (device != nullptr) *device = gDevice;
}

void SetGWorld(GraphicsPort* port, GraphicsDevice* device) {
    // The pointer is looked up by address before anything dereferences it, because the
    // dynamic_cast below needs a live object. The device goes too, since it may have belonged to
    // the vanished port.
    if (port != nullptr && LivePorts().count(port) == 0) {
        port = nullptr;
        device = nullptr;
    }
    gPort = port;
    if (device == nullptr) {
        if (auto* world = dynamic_cast<GraphicsWorld*>(port); world != nullptr) device = world->Device();
    }
    gDevice = device;
}

GraphicsPort* CurrentPort() { return gPort; }

void ForgetPort(GraphicsPort* port) {
    // Destroying a port that is not current leaves the current pair alone.
    if (gPort == port) {
        gPort = nullptr;
        gDevice = nullptr;
    }
}

void RGBForeColor(const RGBColor& color) {
    if (gPort != nullptr) gPort->fForeColor = color;
}

void RGBBackColor(const RGBColor& color) {
    if (gPort != nullptr) gPort->fBackColor = color;
}

void OpColor(const RGBColor& color) {
    if (gPort != nullptr) gPort->fOpColor = color;
}

namespace {
// Leaves color unset when it answers false, so callers must test the result first.
bool ClassicColor(int32_t classic, RGBColor& color) {
    if (classic == kBlackColor) {
        color = {0, 0, 0};
        return true;
    }
    if (classic == kWhiteColor) {
        color = {0xFFFF, 0xFFFF, 0xFFFF};
        return true;
    }
    return false;
}
}  // namespace

void ForeColor(int32_t classic) {
    RGBColor color;
    if (ClassicColor(classic, color)) RGBForeColor(color);
}

void BackColor(int32_t classic) {
    RGBColor color;
    if (ClassicColor(classic, color)) RGBBackColor(color);
}

ClipArea GetClip() { return gPort != nullptr ? gPort->fClip : ClipArea::Open(); }

void SetClip(const ClipArea& clip) {
    if (gPort != nullptr) gPort->fClip = clip;
}

ClipArea PortDrawingArea(const GraphicsPort& port) {
    return ClipArea::FromRect(port.fPortRect).Intersect(port.fClip).Intersect(port.fVisible);
}

void EraseRect(const PixelRect& rect) {
    if (gPort == nullptr) return;
    PixMap& map = gPort->GetPixMap();
    if (map.pixels.IsEmpty()) return;
    const uint32_t raw = map.pixels.Encode(QuadFromRGB(gPort->fBackColor));
    // Cutting to the map's bounds comes before ToBuffer, so the cells handed on stay within the
    // pixels the map covers.
    const PixelRect inMap = rect.Intersect(map.bounds);
    for (const PixelRect& part : PortDrawingArea(*gPort).Cut(inMap)) {
        const PixelRect cells = map.ToBuffer(part);
        // Both branches store the same encoded value in the same cells.
        if (PixelFastPathsEnabled()) {
            PixelCopy::FillRows(map.pixels, cells, raw);
            continue;
        }
        for (int32_t y = cells.top; y < cells.bottom; ++y) {
            for (int32_t x = cells.left; x < cells.right; ++x) map.pixels.SetRaw(x, y, raw);
        }
    }
}

void LocalToGlobal(int32_t& h, int32_t& v) {
    if (gPort == nullptr) return;
    // With bounds.left at -10, a local h of 5 becomes buffer column 15.
    h -= gPort->GetPixMap().bounds.left;
    v -= gPort->GetPixMap().bounds.top;
}

}  // namespace kestro::host
