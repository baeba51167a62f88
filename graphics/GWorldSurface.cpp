/*
 * Keeps an image in an offscreen QuickDraw world and moves its pixels to other worlds, windows and
 * pictures. Create makes the world, or reuses a matching one, and binds its pixel map until
 * Dispose lets go of both. A copy between worlds goes through CopyToWorld, which makes the
 * target's port current, and then TransferBits, which picks CopyBits, AlphaTransfer or
 * MaskTransfer by the kind of paint. The last two try the blitter first and fall back on a host
 * routine. Colours and clip belong to the current port, so it has to be set before them. The
 * closing functions handle alpha and grey bytes directly in the pixel maps, without a port.
 */
#include "graphics/GWorldSurface.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/CoreEnvironment.h"
#include "core/Paint.h"
#include "core/Region.h"
#include "core/SurfaceRef.h"
#include "graphics/BlendPixelsBlit.h"
#include "graphics/DcSurface.h"
#include "graphics/PictureSurface.h"
#include "host/quickdraw/CopyBits.h"
#include "host/quickdraw/GraphicsWorld.h"
#include "host/quickdraw/PictWriter.h"
#include "host/quickdraw/Picture.h"

using kestro::host::ClipArea;
using kestro::host::GraphicsDevice;
using kestro::host::GraphicsPort;
using kestro::host::GraphicsWorld;
using kestro::host::PixelRect;
using kestro::host::PixMap;

namespace {

// Rectangles cross into the port as QuickDraw's, 16 bits an edge.
PixelRect ToPortRect(const Rect& rect) {
    // QDRect lists its edges top first and PixelRect left first, so the fields are passed by name
    // in the new order; handing them over as they lie would swap the axes.
    QDRect qd;
    rect.ToQDRect(&qd);
    return {qd.left, qd.top, qd.right, qd.bottom};
}

Rect FromPortRect(const PixelRect& rect) { return Rect(rect.left, rect.top, rect.right, rect.bottom); }

// The area a clip holder stands for here: a holder with no region, or with an
// empty one, clips nothing.
ClipArea ClipAreaOf(const RegionHolder& clip) {
    const kestro::host::PixelRegion* region = clip.ClipRegion();
    if (region == nullptr || region->IsEmpty()) return ClipArea::Open();
    return ClipArea::FromRegion(*region);
}

// Each component moves into the high byte of a 16-bit one and the low byte stays zero, so 255
// becomes 65280 and not 65535.
kestro::host::RGBColor ToRGB(const Color& color) {
    return {uint16_t(color.red * 256), uint16_t(color.green * 256), uint16_t(color.blue * 256)};
}

// Null for a port that is not an offscreen world, and for null itself. Callers that need a world's
// own operations, such as updating or finding its device, test for this.
GraphicsWorld* AsWorld(GraphicsPort* port) { return dynamic_cast<GraphicsWorld*>(port); }

int32_t ScreenDepth() { return GetCoreEnvironment().ScreenDepth(); }

// Clips the destination rectangle to the destination map's bounds, moving the
// paired edges of the other rectangles by the same share of their extents, as
// 16-bit values.
void ClipToMap(const PixelRect& bounds, PixelRect& destination, PixelRect& source, PixelRect* mask) {
    // The extents are read before any edge moves. All four sides then work out their share from
    // the original sizes, so trimming the left does not change the scale used for the right.
    const int32_t dw = destination.Width(), dh = destination.Height();
    if (dw <= 0 || dh <= 0) return;
    const int32_t sw = source.Width(), sh = source.Height();
    const int32_t mw = mask != nullptr ? mask->Width() : 0, mh = mask != nullptr ? mask->Height() : 0;
    // The product is taken in 64 bits before the division, which drops the fraction toward zero.
    // With a destination 100 wide that starts 10 left of the map, a source 200 wide loses 10 * 200
    // / 100 = 20 columns on its left.
    auto moved = [](int32_t edge, int32_t overhang, int32_t extent, int32_t whole) {
        return int32_t(int16_t(edge + int64_t{overhang} * extent / whole));
    };
    if (destination.left < bounds.left) {
        const int32_t over = bounds.left - destination.left;
        source.left = moved(source.left, over, sw, dw);
        if (mask != nullptr) mask->left = moved(mask->left, over, mw, dw);
        destination.left = bounds.left;
    }
    if (destination.top < bounds.top) {
        const int32_t over = bounds.top - destination.top;
        source.top = moved(source.top, over, sh, dh);
        if (mask != nullptr) mask->top = moved(mask->top, over, mh, dh);
        destination.top = bounds.top;
    }
    if (destination.right > bounds.right) {
        // The overhang goes in negated, so the far edges move inward. A destination from 20 to 120
        // on a map that ends at 100 hangs over by 20 of its 100; a source from 0 to 50 then ends
        // at 50 - 20 * 50 / 100 = 40.
        const int32_t over = destination.right - bounds.right;
        source.right = moved(source.right, -over, sw, dw);
        if (mask != nullptr) mask->right = moved(mask->right, -over, mw, dw);
        destination.right = bounds.right;
    }
    if (destination.bottom > bounds.bottom) {
        const int32_t over = destination.bottom - bounds.bottom;
        source.bottom = moved(source.bottom, -over, sh, dh);
        if (mask != nullptr) mask->bottom = moved(mask->bottom, -over, mh, dh);
        destination.bottom = bounds.bottom;
    }
}

// Subtracts dx and dy from the edges, which turns a rectangle in a map's coordinates into one
// counted from the map's corner: with bounds starting at 20, a left edge of 30 becomes 10. The
// braces follow QDRect's own order, top before left.
QDRect ToQD(const PixelRect& rect, int32_t dx = 0, int32_t dy = 0) {
    return QDRect{int16_t(rect.top - dy), int16_t(rect.left - dx), int16_t(rect.bottom - dy), int16_t(rect.right - dx)};
}

// The blitter's path for an unscaled transfer: true when it drew. Source and
// mask rectangles are handed over in their maps' own pixels, the destination
// in its port's local coordinates with the port's origin and, when it is the
// current port, its drawing area.
bool TryBlendPixels(const PixMap& source, PixMap& destination, const PixelRect& from, const PixelRect& to,
                    const PixMap* mask, const PixelRect& maskRect, const RegionHolder& clip, uint8_t level) {
    // Scaled copies and copies of a map onto itself are refused before anything is drawn, so the
    // caller can still take its slower path with the same rectangles.
    if (&source == &destination || from.Width() != to.Width() || from.Height() != to.Height()) return false;
    BlendPort port;
    port.origin.h = int16_t(destination.bounds.left);
    port.origin.v = int16_t(destination.bounds.top);
    // Declared outside the condition because the port record keeps only its address; it has to
    // live until the blitter returns.
    kestro::host::PixelRegion area;
    // The drawing area is known only through the current port, so the test asks whether that port
    // draws into this very map. After CopyToWorld has set the target's port it does; for some
    // other map the area is left unset.
    if (const GraphicsPort* current = kestro::host::CurrentPort();
        current != nullptr && &current->GetPixMap() == &destination) {
        area = kestro::host::PixelRegion::FromRects(kestro::host::PortDrawingArea(*current).Rects());
        port.area = &area;
    }
    // An empty region is turned into no region, the same reading ClipAreaOf gives it, so both
    // transfer paths treat an empty clip as no clip.
    const kestro::host::PixelRegion* region = clip.ClipRegion();
    if (region != nullptr && region->IsEmpty()) region = nullptr;
    const QDRect maskQD = mask != nullptr ? ToQD(maskRect, mask->bounds.left, mask->bounds.top) : QDRect{};
    return BlendPixelsBlit(source.pixels, destination.pixels, ToQD(from, source.bounds.left, source.bounds.top),
                           ToQD(to), maskQD, region, mask != nullptr ? &mask->pixels : nullptr, level, port) == 1;
}

}  // namespace

// --- GWorldSaver ---

GWorldSaver::GWorldSaver() { kestro::host::GetGWorld(&fPort, &fDevice); }

// Puts back the port and device that were current when the saver was made. Objects declared after
// a saver are destroyed before it, so the pixel holds in CopyToWorld are gone by the time the port
// changes back.
GWorldSaver::~GWorldSaver() { kestro::host::SetGWorld(fPort, fDevice); }

// --- GWorldPixelAccess ---

GWorldPixelAccess::GWorldPixelAccess(PixMap* map) { Bind(map); }

// Borrows the surface's map without taking a lock here, unlike Bind. A surface without a world
// gives an access with no map, whose queries then answer null or zero.
GWorldPixelAccess::GWorldPixelAccess(const GWorldSurface& surface) {
    if (surface.IsValid() == 0) return;
    fPixMapHandle = surface.Pixels().PixMapHandle();
    fPixMap = fPixMapHandle;
}

GWorldPixelAccess::~GWorldPixelAccess() { Reset(); }

// Lets go of the former map first, then locks the new one only if nobody has locked it yet.
// fLockedHere remembers which case it was, so that an access which found the pixels locked does
// not unlock them under their first holder.
void GWorldPixelAccess::Bind(PixMap* map) {
    Reset();
    fPixMapHandle = map;
    fPixMap = map;
    if (map != nullptr && (kestro::host::GetPixelsState(map) & PixMap::kPixelsLocked) == 0) {
        kestro::host::LockPixels(map);
        fLockedHere = 1;
    }
}

// The unlock needs the handle, so it comes before the fields are cleared. Clearing them makes a
// second call harmless, which matters because Dispose resets the access and its destructor resets
// it again.
void GWorldPixelAccess::Reset() {
    if (fLockedHere != 0) kestro::host::UnlockPixels(fPixMapHandle);
    fPixMapHandle = nullptr;
    fPixMap = nullptr;
    fLockedHere = 0;
}

uint8_t* GWorldPixelAccess::WriteBase() { return fPixMap != nullptr ? fPixMap->pixels.Bytes() : nullptr; }

const uint8_t* GWorldPixelAccess::ReadBase() const {
    return fPixMap != nullptr ? fPixMap->pixels.Bytes() : nullptr;
}

// The two top bits of a 16-bit QuickDraw rowBytes are flags and not part of the length; the mask
// drops them. A stored 0x8190 gives 0x0190, or 400 bytes, a row of 100 pixels at 32 bits.
int32_t GWorldPixelAccess::RowBytes() const { return fPixMap != nullptr ? (fPixMap->RowBytes() & 0x3fff) : 0; }

PixelFormat GWorldPixelAccess::Format() const {
    return fPixMap != nullptr ? PixelFormat(fPixMap->Layout()) : PixelFormat(0);
}

int32_t GWorldPixelAccess::Height() const { return fPixMap != nullptr ? fPixMap->bounds.Height() : 0; }

// Depths below 8 also answer 1, although one byte then holds several pixels, so a column times
// this value finds a pixel only from 8 bits upward. No map, or a depth not listed, gives 0.
int32_t GWorldPixelAccess::BytesPerPixel() const {
    switch (fPixMap != nullptr ? fPixMap->PixelSize() : 0) {
        case 1:
        case 2:
        case 4:
        case 8:
            return 1;
        case 16:
            return 2;
        case 24:
            return 3;
        case 32:
            return 4;
        default:
            return 0;
    }
}

// --- GWorldSurface ---

GWorldSurface::GWorldSurface() = default;

// The port is borrowed: with fOwnsWorld at 0, Dispose forgets it without freeing it, and the
// lender has to keep it alive while this surface uses it.
GWorldSurface::GWorldSurface(GraphicsPort* port) : fWorld(port), fOwnsWorld(0) {
    if (port == nullptr) return;
    // Alpha is a mark of the worlds this surface makes; a lent port has none.
    fPixels.Bind(&port->GetPixMap());
}

// A constructor has no way to return Assign's result, so a copy whose world could not be made
// shows itself only as a surface that is not valid.
GWorldSurface::GWorldSurface(const GWorldSurface& other) : GraphicsSurface() { Assign(other); }

GWorldSurface& GWorldSurface::operator=(const GWorldSurface& other) {
    if (this != &other) Assign(other);
    return *this;
}

GWorldSurface::~GWorldSurface() { Dispose(); }

// The access is reset first because it may have to unlock a map that belongs to the world about to
// be freed. A lent port is left to its owner. fOwnsWorld goes back to 1 since the next world held
// here will be one that Create made.
int32_t GWorldSurface::Dispose() {
    fPixels.Reset();
    if (fWorld != nullptr && fOwnsWorld != 0) kestro::host::DisposeGWorld(AsWorld(fWorld));
    fWorld = nullptr;
    fHasContent = 0;
    fOwnsWorld = 1;
    fHasAlpha = 0;
    return 1;
}

int32_t GWorldSurface::Create(const Rect& bounds, const PixelDepth& depth, const PixelFormat& format,
                              uintptr_t option) {
    return Create(bounds, depth, format, reinterpret_cast<const void*>(option), nullptr, false) ? 1 : 0;
}

bool GWorldSurface::Create(const Rect& bounds, const PixelDepth& depth, const PixelFormat& format,
                           const void* /*hint*/, const void* /*colorTable*/, bool keepLocal) {
    const PixelRect portBounds = ToPortRect(bounds);
    uint32_t flags = keepLocal ? kestro::host::kNoNewDevice : 0;
    const PixelDepth resolved = depth.Value() == PixelDepth::kScreen ? PixelDepth(ScreenDepth()) : depth;

    // A world with the same rectangle and depth is kept, provided the caller names no format or
    // the same one. Its pixels, its colours and fHasContent stay as they were, so a caller that
    // needs a blank image has to fill it. The whole rectangle is compared: the same size at
    // another origin makes a new world.
    if (IsValid() != 0 && fWorld->fPortRect == portBounds) {
        PixelDepth current;
        if (GetDepth(current) == resolved) {
            if (format.Kind() == 0) return true;
            if (fPixels.Format() == format) return true;
        }
    }
    // The old world goes before the new one is asked for, so the two do not take up memory
    // together. The price is that a failure below leaves the former image lost.
    Dispose();

    // The display's own layout for its depth is the one its depth names: the
    // host's displays are 32 bits of blue, green, red and a spare byte.
    const PixelFormat chosen = format.Kind() != 0 ? format : PixelFormat::FromDeviceDepth(resolved);
    const uint32_t pixelType = chosen.ToPixelType();
    // No list of display formats is kept, so the distant-memory bit is never
    // asked for; a failure with it would be retried without it.
    GraphicsWorld* world = nullptr;
    int16_t error = kestro::host::NewGWorld(&world, pixelType, portBounds, flags);
    if ((error & 0xffff) != 0 && (flags & kestro::host::kUseDistantMemory) != 0) {
        flags &= ~kestro::host::kUseDistantMemory;
        error = kestro::host::NewGWorld(&world, pixelType, portBounds, flags);
    }
    fWorld = world;
    // Either the depth or the chosen format can make this a 32-bit world. Assign reads the mark to
    // decide between 32 and 24 bits, and CopyAlphaToSurface refuses a source without it.
    fHasAlpha = (resolved.Value() == 32 || chosen.Depth().Value() == 32) ? 1 : 0;
    if (fWorld != nullptr) {
        // Binding here keeps the pixels locked for as long as the surface has this world, until
        // Dispose resets the access.
        fPixels.Bind(&fWorld->GetPixMap());
        // The new world's own colours are set, never those of whatever port is
        // current: a new port starts with them anyway.
        GWorldSaver saver;
        kestro::host::SetGWorld(fWorld, nullptr);
        kestro::host::ForeColor(kestro::host::kBlackColor);
        kestro::host::BackColor(kestro::host::kWhiteColor);
    }
    // Both tests are needed: an error code counts as failure even if a world was handed back.
    return error == 0 && fWorld != nullptr;
}

int32_t GWorldSurface::LoadResource(uintptr_t /*id*/, uintptr_t /*type*/) { return 0; }

int32_t GWorldSurface::LoadOpenFile(FileAccess& /*file*/, int32_t /*word*/) { return 0; }

// A picture file is read by a picture surface and drawn into a new world.
int32_t GWorldSurface::LoadFile(const String& path) {
    PictureSurface picture;
    if (picture.LoadFile(path) == 0) return 0;
    return CopyFromSurface(picture) ? 1 : 0;
}

// Marks the image as worth copying. Assign makes the world but skips the pixels when the mark is
// missing, so code that writes pixels by its own means has to set it.
int32_t GWorldSurface::MarkHasContent() {
    if (IsValid() == 0) return 0;
    fHasContent = 1;
    return 1;
}

int32_t GWorldSurface::FillRect(const Color& color, const Rect& rect, const RegionHolder& clip) {
    if (IsValid() == 0) return 0;
    GWorldSaver saver;
    kestro::host::SetGWorld(fWorld, nullptr);
    GWorldPixelAccess hold(*this);
    // EraseRect paints with the port's background colour, so the fill colour is set as that one
    // and not as the foreground.
    kestro::host::RGBBackColor(ToRGB(color));
    const ClipArea area = ClipAreaOf(clip);
    // Read after SetGWorld, because the clip asked for is that of the current port. It is put back
    // after the fill, so the caller's clip does not stay on this world's port for later drawing.
    const ClipArea saved = kestro::host::GetClip();
    if (!area.IsOpen()) kestro::host::SetClip(area);
    kestro::host::EraseRect(ToPortRect(rect));
    if (!area.IsOpen()) kestro::host::SetClip(saved);
    // White goes back as the background because QuickDraw's CopyBits tints what it copies with the
    // port's colours; a leftover fill colour would show in the next copy into this world.
    kestro::host::BackColor(kestro::host::kWhiteColor);
    fHasContent = 1;
    return 1;
}

// Fills the caller's object and returns a reference to it, so the call can stand inside a
// comparison. Without a world the depth is 0, which CopyFromSurface takes as no depth named.
PixelDepth& GWorldSurface::GetDepth(PixelDepth& depth) const {
    depth = IsValid() != 0 ? PixelDepth(fWorld->GetPixMap().PixelSize()) : PixelDepth(0);
    return depth;
}

Rect& GWorldSurface::GetBounds(Rect& bounds) const {
    bounds = IsValid() != 0 ? FromPortRect(fWorld->fPortRect) : Rect();
    return bounds;
}

// Changes depth and bounds of the existing world together. With kClipPix QuickDraw crops the image
// or adds room at its edges instead of stretching it to the new size. A lent port that is not an
// offscreen world cannot be changed this way and gives 0, as do empty bounds.
uint32_t GWorldSurface::Update(const PixelDepth& depth, const Rect& bounds) {
    if (IsValid() == 0 || bounds.IsEmpty()) return 0;
    GraphicsWorld* world = AsWorld(fWorld);
    if (world == nullptr) return 0;
    const uint32_t result =
        kestro::host::UpdateGWorld(world, depth.Value(), ToPortRect(bounds), kestro::host::kClipPix);
    fHasAlpha = depth.Value() == 32 ? 1 : 0;
    return result;
}

bool GWorldSurface::ChangeDepth(const PixelDepth& depth) {
    if (IsValid() == 0) return false;
    PixelDepth current;
    GetDepth(current);
    // The wanted depth is settled against the present one first, and the world is updated only if
    // the outcome differs.
    const PixelDepth resolved = PixelDepth::Choose(depth, current);
    if (resolved != current) {
        Rect bounds;
        Update(resolved, GetBounds(bounds));
    }
    return true;
}

int32_t GWorldSurface::ConvertDepth(const PixelDepth& depth) { return ChangeDepth(depth) ? 1 : 0; }

int32_t GWorldSurface::Resize(const Rect& bounds) {
    if (IsValid() == 0) return 0;
    Rect current;
    // Position counts as well as size: bounds of the same size at another origin still go to
    // Update, with the present depth kept.
    if (GetBounds(current) == bounds) return 1;
    PixelDepth depth;
    Update(GetDepth(depth), bounds);
    return 1;
}

uint32_t GWorldSurface::MemoryKilobytes() const {
    if (IsValid() == 0) return 0;
    const PixMap& map = fWorld->GetPixMap();
    // Row length times height counts the padding at the end of rows too. A world of 640 by 480 at
    // 32 bits with rows of 2560 bytes has 1,228,800 bytes of pixels, 1200 kilobytes before the
    // fixed extras are added. The shift below rounds down.
    const uint32_t pixels = uint32_t(map.RowBytes() & 0x3fff) * uint32_t(map.bounds.Height());
    return (uint32_t(PixMap::kRecordSize) + pixels + 108) >> 10;
}

GraphicsDevice* GWorldSurface::Device() const {
    GraphicsWorld* world = AsWorld(fWorld);
    return world != nullptr ? world->Device() : nullptr;
}

// Answers 0 for an indexed device, 1 for a fixed one and 2 for the rest, including a surface with
// no device. CopyToWorld depends on the 0 to decide whether to share the colour table seed.
int32_t GWorldSurface::DeviceType() const {
    const GraphicsDevice* device = Device();
    if (device == nullptr) return 2;
    if (device->fType == GraphicsDevice::kIndexed) return 0;
    if (device->fType == GraphicsDevice::kFixed) return 1;
    return 2;
}

uint32_t GWorldSurface::ColorTableSeed() const { return IsValid() != 0 ? fWorld->GetPixMap().colorSeed : 0; }

void GWorldSurface::SetColorTableSeed(uint32_t seed) {
    if (IsValid() != 0) fWorld->GetPixMap().colorSeed = seed;
}

int32_t GWorldSurface::RowBytes() const { return IsValid() != 0 ? (fWorld->GetPixMap().RowBytes() & 0x3fff) : 0; }

PixMap* GWorldSurface::PixMapHandle() const { return IsValid() != 0 ? &fWorld->GetPixMap() : nullptr; }

bool GWorldSurface::Assign(const GWorldSurface& source) {
    // Without this test a 32-bit surface with no alpha would ask Create for 24 bits on itself and
    // lose its world before the pixels were read.
    if (&source == this) return true;
    if (source.IsValid() == 0) {
        Dispose();
        return true;
    }
    Rect bounds;
    source.GetBounds(bounds);
    PixelDepth depth;
    source.GetDepth(depth);
    // A 32-bit world that carries no alpha is copied into 24 bits.
    if (depth.Value() == 32 && source.fHasAlpha == 0) depth = PixelDepth(24);
    // May keep this surface's present world if it already fits. If it does not fit, a surface that
    // held a lent port lets go of it here and owns a new world from then on.
    if (!Create(bounds, depth, PixelFormat(0), nullptr, nullptr, false)) return false;
    if (source.fHasContent != 0) {
        MarkHasContent();
        const RegionHolder noClip;
        const Paint plain;
        // The cast is needed because CopyToGWorld is not a const method, though the copy only
        // reads this source: the port, colours and seed it sets are those of the target.
        const_cast<GWorldSurface&>(source).CopyToGWorld(*this, bounds, bounds, noClip, plain);
    }
    return true;
}

bool GWorldSurface::CopyFromSurface(Surface& source) {
    // An empty source is turned away before Create, so this surface keeps its present image in
    // that case.
    if (source.HasContent() == 0) return false;
    Rect bounds;
    source.GetBounds(bounds);
    PixelDepth depth;
    source.GetDepth(depth);
    // A picture made of drawing alone holds no image and names no depth.
    if (depth.Value() == 0) depth = PixelDepth(32);
    if (!Create(bounds, depth, PixelFormat(0), nullptr, nullptr, false)) return false;
    MarkHasContent();
    const RegionHolder noClip;
    const Paint plain;
    // The source does the drawing, through its own version of CopyToGWorld, so a picture and a
    // world can both be taken in without this method knowing which it has.
    return source.CopyToGWorld(*this, bounds, bounds, noClip, plain) != 0;
}

int32_t GWorldSurface::CopyToGWorld(GWorldSurface& target, const Rect& source, const Rect& destination,
                                    const RegionHolder& clip, const Paint& paint) {
    return CopyToWorld(target, source, destination, clip, paint) ? 1 : 0;
}

bool GWorldSurface::CopyToWorld(GWorldSurface& target, const Rect& source, const Rect& destination,
                                const RegionHolder& clip, const Paint& paint) {
    if (IsValid() == 0 || target.IsValid() == 0) return false;
    GWorldSaver saver;
    // TransferBits sets background and blend colours on whatever port is current, so the target's
    // port has to be in place before the call. The source needs no port, only its pixel map.
    kestro::host::SetGWorld(target.fWorld, nullptr);
    GWorldPixelAccess from(*this);
    GWorldPixelAccess to(target);
    // Indexed worlds share the seed, so that indices are copied as they are
    // rather than matched colour by colour.
    if (DeviceType() == 0) target.SetColorTableSeed(ColorTableSeed());
    const bool done = TransferBits(*this, from.GetPixMap(), to.GetPixMap(), source, destination, clip, paint);
    if (done) target.fHasContent = 1;
    return done;
}

// A device context is drawn into through the port of its window, as the
// window's own drawing is; one that belongs to no window cannot be.
bool GWorldSurface::CopyToDcSurface(DcSurface& target, const Rect& source, const Rect& destination,
                                    const RegionHolder& clip, const Paint& paint) {
    const HWND handle = target.GetDc() != nullptr ? target.GetDc()->WindowFromDc() : 0;
    if (handle == 0) return false;
    Window window(handle, false);
    // The window's port takes the copy, and the window is told to show the destination rectangle
    // only once something has been drawn.
    const int32_t done = CopyToPort(window.GetPort(), source, destination, clip, paint);
    if (done != 0) window.ShowDrawn(destination);
    return done != 0;
}

int32_t GWorldSurface::CopyToDc(DcSurface& target, const Rect& source, const Rect& destination,
                                const RegionHolder& clip, const Paint& paint) {
    return CopyToDcSurface(target, source, destination, clip, paint) ? 1 : 0;
}

int32_t GWorldSurface::CopyToPictureSurface(PictureSurface& target, const Rect& source,
                                            const Rect& destination, const RegionHolder& clip,
                                            const Paint& paint) {
    return CopyToPicture(target, source, destination, clip, paint) ? 1 : 0;
}

// The new picture holds this one copy, on the picture's frame. Our pictures
// record pixels, not transfer modes, so the copy is made into a world of the
// destination's size first and that world's pixels are recorded.
bool GWorldSurface::CopyToPicture(PictureSurface& target, const Rect& source, const Rect& destination,
                                  const RegionHolder& clip, const Paint& paint) {
    if (IsValid() == 0) return false;
    // A target that already holds a picture keeps its frame, and the copy lands at its place
    // within it; otherwise the destination rectangle becomes the frame.
    Rect frame = destination;
    if (target.IsValid() != 0) target.GetBounds(frame);
    const Rect stageBounds(0, 0, destination.right - destination.left, destination.bottom - destination.top);
    if (stageBounds.IsEmpty() || frame.IsEmpty()) return false;
    GWorldSurface stage;
    if (!stage.Create(stageBounds, PixelDepth(32), PixelFormat(0), nullptr, nullptr, false)) return false;
    RegionHolder stageClip(clip);
    // The stage starts at 0,0, so the clip has to move with it. For a destination from 50,40 to
    // 150,90 the stage is 100 by 50, and a clip corner at 60,45 becomes 10,5. Without the shift
    // the clip would cut the wrong part of the stage.
    if (stageClip.ClipRegion() != nullptr) stageClip.Offset(-destination.left, -destination.top);
    if (!CopyToWorld(stage, source, stageBounds, stageClip, paint)) return false;
    GWorldPixelAccess hold(stage);
    const kestro::host::PixMap& map = stage.World()->GetPixMap();
    kestro::host::PictWriter writer(
        kestro::host::PixelRect{frame.left, frame.top, frame.right, frame.bottom});
    const kestro::host::PixelRect whole{0, 0, stageBounds.right, stageBounds.bottom};
    if (!writer.CopyBits(map.pixels, map.ToBuffer(whole),
                         kestro::host::PixelRect{destination.left, destination.top, destination.right,
                                                 destination.bottom})) {
        return false;
    }
    auto* picture = new (std::nothrow) kestro::host::Picture;
    if (picture == nullptr) return false;
    picture->bytes = writer.Finish();
    // On success the picture belongs to the target. On failure it is still ours and is deleted
    // here, so each way out has one owner for it.
    if (!target.Attach(picture, 0, 1)) {
        delete picture;
        return false;
    }
    return true;
}

bool GWorldSurface::MakeMonochrome(const Color* key) {
    if (IsValid() == 0) return false;
    Rect bounds;
    GetBounds(bounds);
    // The one-bit copy is made in a world of its own, so a failure up to Assign leaves this
    // surface as it was. Assign then rebuilds this surface at the new depth and copies the bits
    // back.
    GWorldSurface mono;
    if (!mono.Create(bounds, PixelDepth(1), PixelFormat(0), nullptr, nullptr, false)) return false;
    Paint paint;
    if (key != nullptr) paint.SetSolidColor(*key);
    const RegionHolder noClip;
    if (!CopyToWorld(mono, bounds, bounds, noClip, paint)) return false;
    return Assign(mono);
}

// --- Transfers ---

bool TransferBits(GWorldSurface& /*source*/, PixMap* sourceMap, PixMap* destinationMap, const Rect& sourceRect,
                  const Rect& destinationRect, const RegionHolder& clip, const Paint& paint) {
    if (sourceMap == nullptr || destinationMap == nullptr) return false;
    const PixelRect from = ToPortRect(sourceRect);
    const PixelRect to = ToPortRect(destinationRect);
    const ClipArea area = ClipAreaOf(clip);
    switch (paint.Kind()) {
        case Paint::kTransparentColor:
        case Paint::kTransparentPair:
            // In transparent mode CopyBits leaves out source pixels that match the background
            // colour, so the key colour is set as background for this one copy. White follows it,
            // so that later copies are not tinted.
            kestro::host::RGBBackColor(ToRGB(paint.SolidColor()));
            kestro::host::CopyBits(*sourceMap, *destinationMap, from, to, kestro::host::kTransparentMode, area);
            kestro::host::BackColor(kestro::host::kWhiteColor);
            return true;
        case Paint::kBlend:
            return AlphaTransfer(sourceMap, destinationMap, sourceRect, destinationRect, clip, 0);
        case Paint::kPattern:
        case Paint::kUnpreparedPattern: {
            const SurfaceRef* pattern = paint.Pattern();
            // The pattern's surface serves as the mask and has to be an offscreen world, since its
            // pixel map is needed. No pattern, another kind of surface or one without a world ends
            // the transfer with nothing drawn.
            auto* maskSurface = dynamic_cast<GWorldSurface*>(pattern != nullptr ? pattern->GetSurface() : nullptr);
            if (maskSurface == nullptr || maskSurface->IsValid() == 0) return false;
            Rect mask;
            maskSurface->GetBounds(mask);
            const int32_t width = sourceRect.right - sourceRect.left;
            const int32_t height = sourceRect.bottom - sourceRect.top;
            // A mask of another size than the source is given the source's extent, anchored by
            // where the source starts. For a mask from 0 to 200, a source from 0 to 150 takes mask
            // columns 50 to 200, while a source from 30 to 130 takes 0 to 100. If only one axis
            // differs, the other comes out unchanged.
            if (mask.right - mask.left != width || mask.bottom - mask.top != height) {
                if (sourceRect.left != 0) {
                    mask.right = mask.left + width;
                } else {
                    mask.left = mask.right - width;
                }
                if (sourceRect.top != 0) {
                    mask.bottom = mask.top + height;
                } else {
                    mask.top = mask.bottom - height;
                }
            }
            return MaskTransfer(sourceMap, destinationMap, maskSurface->PixMapHandle(), sourceRect,
                                destinationRect, mask, clip);
        }
        case Paint::kBlendColor:
            // In blend mode QuickDraw takes the share of source and destination from the port's
            // operation colour, one weight for each component.
            kestro::host::OpColor(ToRGB(paint.BlendColor()));
            kestro::host::CopyBits(*sourceMap, *destinationMap, from, to, kestro::host::kBlendMode, area);
            return true;
        case Paint::kBlendLevel:
            return AlphaTransfer(sourceMap, destinationMap, sourceRect, destinationRect, clip, paint.Level());
        default:
            kestro::host::CopyBits(*sourceMap, *destinationMap, from, to, kestro::host::kCopyMode, area);
            return true;
    }
}

bool AlphaTransfer(PixMap* sourceMap, PixMap* destinationMap, const Rect& sourceRect, const Rect& destinationRect,
                   const RegionHolder& clip, uint8_t level) {
    if (sourceMap == nullptr || destinationMap == nullptr) return false;
    PixelRect from = ToPortRect(sourceRect);
    PixelRect to = ToPortRect(destinationRect);
    // Trimming comes before the blitter is tried, so both paths work from the same rectangles,
    // with the destination held to its map and the source cut to match.
    ClipToMap(destinationMap->bounds, to, from, nullptr);
    if (TryBlendPixels(*sourceMap, *destinationMap, from, to, nullptr, PixelRect{}, clip, level)) return true;
    // A scaled image honours the level as the unscaled path does, not its
    // alpha alone.
    kestro::host::DrawStraightAlpha(*sourceMap, *destinationMap, from, to, ClipAreaOf(clip), level);
    return true;
}

bool MaskTransfer(PixMap* sourceMap, PixMap* destinationMap, PixMap* maskMap, const Rect& sourceRect,
                  const Rect& destinationRect, const Rect& maskRect, const RegionHolder& clip) {
    if (sourceMap == nullptr || destinationMap == nullptr || maskMap == nullptr) return false;
    PixelRect from = ToPortRect(sourceRect);
    PixelRect to = ToPortRect(destinationRect);
    PixelRect mask = ToPortRect(maskRect);
    // Checked before the trimming, so a source, destination or mask with no width or height is
    // reported as a failure instead of passing as an empty draw.
    if (from.Width() == 0 || from.Height() == 0 || to.Width() == 0 || to.Height() == 0 || mask.Width() == 0 ||
        mask.Height() == 0) {
        return false;
    }
    ClipToMap(destinationMap->bounds, to, from, &mask);
    // The blitter is given the mask only if it is 8 bits deep; masks of other depths, and copies
    // it declines, go to CopyDeepMask.
    if (maskMap->PixelSize() == 8 && TryBlendPixels(*sourceMap, *destinationMap, from, to, maskMap, mask, clip, 0)) {
        return true;
    }
    kestro::host::CopyDeepMask(*sourceMap, *maskMap, *destinationMap, from, mask, to, ClipAreaOf(clip));
    return true;
}

// --- Alpha and grey ---

namespace {

// The byte of a 32-bit pixel that holds its alpha, by layout.
int32_t AlphaByte(uint32_t layout) { return (layout == 17 || layout == 18) ? 3 : 0; }

// Takes columns and rows of the buffer, counted from 0, and not port coordinates. A caller with a
// rectangle in the map's bounds converts it first, as FillAlpha does with ToBuffer.
uint8_t* PixelAt(PixMap& map, int32_t x, int32_t y, int32_t bytesPerPixel) {
    return map.pixels.Row(y) + int64_t{x} * bytesPerPixel;
}

}  // namespace

bool CopyAlphaToSurface(GWorldSurface& source, GWorldSurface& destination, const PixelDepth& depth) {
    if (depth.Value() != 8 && depth.Value() != 32) return false;
    PixelDepth sourceDepth;
    if (source.IsValid() == 0 || source.fHasAlpha == 0 || source.GetDepth(sourceDepth).Value() != 32) return false;
    PixMap& from = source.fWorld->GetPixMap();
    const int32_t width = from.pixels.Width(), height = from.pixels.Height();
    PixelDepth targetDepth;
    // A destination of the right depth that is large enough is written in place, and what lies
    // beyond the source's size keeps its old values. Otherwise it is remade at exactly the
    // source's size with its corner at 0,0.
    if (destination.IsValid() == 0 || destination.GetDepth(targetDepth) != depth ||
        destination.fWorld->GetPixMap().pixels.Width() < width ||
        destination.fWorld->GetPixMap().pixels.Height() < height) {
        if (!destination.Create(Rect(0, 0, width, height), depth, PixelFormat(0), nullptr, nullptr, false)) {
            return false;
        }
    }
    // The map is fetched only now because Create may have replaced the world it belongs to.
    PixMap& to = destination.fWorld->GetPixMap();
    const int32_t fromByte = AlphaByte(from.Layout());
    const int32_t toBytes = depth.Value() / 8;
    // At 8 bits the alpha value is the whole pixel. At 32 bits only the alpha byte is written and
    // the destination's colour bytes stay as they are; the two layouts may keep alpha at different
    // ends of the pixel.
    const int32_t toByte = toBytes == 1 ? 0 : AlphaByte(to.Layout());
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            PixelAt(to, x, y, toBytes)[toByte] = PixelAt(from, x, y, 4)[fromByte];
        }
    }
    destination.fHasContent = 1;
    return true;
}

// Writes the plain average of the three colour components into an 8-bit destination. Since they
// weigh alike, it does not matter which of the outer two is red and which blue. The destination is
// reused or remade by the same size rule as in CopyAlphaToSurface.
bool ConvertToGrey(GWorldSurface& source, GWorldSurface& destination) {
    if (source.IsValid() == 0) return false;
    PixMap& from = source.fWorld->GetPixMap();
    const int32_t width = from.pixels.Width(), height = from.pixels.Height();
    PixelDepth targetDepth;
    if (destination.IsValid() == 0 || destination.GetDepth(targetDepth).Value() != 8 ||
        destination.fWorld->GetPixMap().pixels.Width() < width ||
        destination.fWorld->GetPixMap().pixels.Height() < height) {
        if (!destination.Create(Rect(0, 0, width, height), PixelDepth(8), PixelFormat(0), nullptr, nullptr,
                                false)) {
            return false;
        }
    }
    PixMap& to = destination.fWorld->GetPixMap();
    const uint32_t layout = from.Layout();
    const int32_t bytes = from.PixelSize() / 8;
    if (layout >= 9 && layout <= 18) {
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                const uint8_t* p = PixelAt(from, x, y, bytes);
                uint32_t grey = 0;
                if (layout <= 12) {
                    uint16_t word;
                    // Copied out byte by byte because a pixel's address has the type and alignment
                    // of bytes; reading it through a 16-bit pointer would break C++'s aliasing
                    // rules.
                    std::memcpy(&word, p, 2);
                    const uint32_t b = word & 31;
                    if (layout == 9 || layout == 11) {
                        // Three fields of five bits, each scaled by 8 to the range of a byte. The
                        // multiplication comes before the division to keep precision: with all
                        // fields at 31 the result is 93 * 8 / 3 = 248, the brightest grey this
                        // branch gives.
                        grey = ((word >> 10 & 31) + (word >> 5 & 31) + b) * 8 / 3;
                    } else {
                        // The middle field has six bits and is scaled by 4, the others by 8, so
                        // that the three weigh alike. All bits set gives (252 + 248 + 248) / 3 =
                        // 249.
                        grey = ((word >> 5 & 63) * 4 + (word >> 11 & 31) * 8 + b * 8) / 3;
                    }
                } else if (layout <= 14) {
                    grey = (uint32_t(p[0]) + p[1] + p[2]) / 3;
                } else if (layout <= 16) {
                    // These layouts keep the spare or alpha byte first, as AlphaByte has it, so
                    // the colours start at byte 1; in the last branch that byte comes at the end
                    // and is left out. Bytes of 30, 60 and 90 give 60.
                    grey = (uint32_t(p[1]) + p[2] + p[3]) / 3;
                } else {
                    grey = (uint32_t(p[0]) + p[1] + p[2]) / 3;
                }
                PixelAt(to, x, y, 1)[0] = uint8_t(grey);
            }
        }
    }
    destination.fHasContent = 1;
    return true;
}

// The reverse of CopyAlphaToSurface at 8 bits. The destination is not created here: it has to be a
// 32-bit world already, because its colours are kept and only its alpha is replaced.
bool CopyGreyToAlpha(GWorldSurface& source, GWorldSurface& destination) {
    PixelDepth depth;
    if (source.IsValid() == 0 || destination.IsValid() == 0) return false;
    if (source.GetDepth(depth).Value() != 8 || destination.GetDepth(depth).Value() != 32) return false;
    PixMap& from = source.fWorld->GetPixMap();
    PixMap& to = destination.fWorld->GetPixMap();
    // Only the area both maps share is written, so a smaller grey image leaves the alpha beyond it
    // unchanged.
    const int32_t width = std::min(from.pixels.Width(), to.pixels.Width());
    const int32_t height = std::min(from.pixels.Height(), to.pixels.Height());
    const int32_t toByte = AlphaByte(to.Layout());
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) PixelAt(to, x, y, 4)[toByte] = PixelAt(from, x, y, 1)[0];
    }
    destination.fHasContent = 1;
    return true;
}

bool FillAlpha(GWorldSurface& surface, uint8_t value, const Rect& rect) {
    PixelDepth depth;
    if (surface.IsValid() == 0 || surface.GetDepth(depth).Value() != 32) return false;
    PixMap& map = surface.fWorld->GetPixMap();
    // The rectangle is in the surface's own coordinates; it is cut to the bounds and then turned
    // into buffer cells for PixelAt. Without the cut, a rectangle reaching outside would write
    // past the rows. One that misses the bounds leaves nothing to set, and the call still
    // succeeds.
    const PixelRect cells = map.ToBuffer(ToPortRect(rect).Intersect(map.bounds));
    const int32_t byte = AlphaByte(map.Layout());
    for (int32_t y = cells.top; y < cells.bottom; ++y) {
        for (int32_t x = cells.left; x < cells.right; ++x) PixelAt(map, x, y, 4)[byte] = value;
    }
    surface.fHasContent = 1;
    return true;
}
