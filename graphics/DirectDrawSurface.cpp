/*
 * Puts a full-screen DirectDraw display behind the surface interface: it takes the screen, makes a
 * flipping primary, then fills, copies, flips and locks it. A surface and its display object point
 * at each other, the surface through fOwner and the object through its list, and whichever goes
 * first clears the link on the other side. A surface may also own its display object, and then
 * deletes it on letting go. Most calls test for a null interface first and turn the DirectDraw
 * result into 1 for success or 0 for failure.
 */
#include "graphics/DirectDrawSurface.h"

#include <algorithm>
#include <new>

#include "core/Color.h"
#include "core/CoreEnvironment.h"
#include "core/Region.h"
#include "graphics/DcSurface.h"
#include "host/Machine.h"
#include "platform/ApplicationBase.h"
#include "platform/PlatformHost.h"
#include "platform/SystemInfo.h"

namespace dd = kestro::host;

namespace {

// The rectangle restricted to the clip's bounding box when the clip holds a
// region. Disjoint ones give reversed edges, which the display refuses.
Rect ClippedTarget(const Rect& rect, const RegionHolder& clip) {
    // Only the bounding box of the clip counts, so a region with holes or slanted edges restricts
    // no more than its box does. A rectangle spanning 0 to 100 against a box spanning 50 to 200
    // comes out as 50 to 100.
    if (clip.IsEmpty()) return rect;
    const Rect box = clip.GetBounds();
    return Rect(std::max(rect.left, box.left), std::max(rect.top, box.top), std::min(rect.right, box.right),
                std::min(rect.bottom, box.bottom));
}

dd::PixelRect ToDdRect(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

// Gives 0 when there is no application or no main window, and SetCooperativeLevel passes that on
// as it is.
uintptr_t MainWindowHandle() {
    ApplicationBase* application = GetApplication();
    Window* window = application != nullptr ? application->MainWindow() : nullptr;
    return window != nullptr ? window->Handle() : 0;
}

// The colour as the display's fill word: the machine-order word whose bytes
// lie in memory as the format orders them.
uint32_t FillWord(const Color& color, uint32_t format) {
    // The first argument becomes the lowest byte, which a little-endian machine stores first:
    // bytes(0x11, 0x22, 0x33, 0) is 0x00332211.
    auto bytes = [](uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
        return uint32_t(a) | uint32_t(b) << 8 | uint32_t(c) << 16 | uint32_t(d) << 24;
    };
    const uint8_t r = color.red, g = color.green, b = color.blue, x = color.extra;
    switch (format) {
        case 9:
        case 11:
            return color.To555() & 0xFFFF;
        case 10:
        case 12:
            return color.To565() & 0xFFFF;
        // Formats 13 and 14 fix the fourth byte at 0, while 15 to 18 carry the colour's extra
        // byte, first in memory for 15 and 16 and last for 17 and 18. Pure red (255, 0, 0) is
        // 0x000000FF in format 13 and 0x00FF0000 in format 14.
        case 13: return bytes(r, g, b, 0);
        case 14: return bytes(b, g, r, 0);
        case 15: return bytes(x, r, g, b);
        case 16: return bytes(x, b, g, r);
        case 17: return bytes(b, g, r, x);
        case 18: return bytes(r, g, b, x);
        default: return 0;
    }
}

}  // namespace

// --- Surface description ---

SurfaceDescription::SurfaceDescription() { fRecord.dwSize = dd::kDdSurfaceDescSize; }

SurfaceDescription& SurfaceDescription::operator=(const SurfaceDescription& other) {
    if (this != &other) fRecord = other.fRecord;
    return *this;
}

SurfaceDescription& SurfaceDescription::SetPrimaryFlipping() {
    // Starting from a blank record drops any size or pixel format set earlier, since a primary
    // takes these from the display mode. It also clears dwSize, which DirectDraw checks, so that
    // has to be set again.
    fRecord = dd::DdSurfaceDesc{};
    fRecord.dwSize = dd::kDdSurfaceDescSize;
    fRecord.dwFlags = dd::kDdsdCaps | dd::kDdsdBackBufferCount;
    fRecord.dwBackBufferCount = 1;
    fRecord.dwCaps = dd::kDdsCapsPrimarySurface | dd::kDdsCapsFlip | dd::kDdsCapsComplex;
    return *this;
}

Rect SurfaceDescription::GetSize() const {
    const int32_t width = (fRecord.dwFlags & dd::kDdsdWidth) != 0 ? int32_t(fRecord.dwWidth) : 0;
    const int32_t height = (fRecord.dwFlags & dd::kDdsdHeight) != 0 ? int32_t(fRecord.dwHeight) : 0;
    return Rect(0, 0, width, height);
}

// Only the extent is stored, not the position. The flags are added to those already set, so other
// fields stay in force.
SurfaceDescription& SurfaceDescription::SetSize(const Rect& size) {
    fRecord.dwFlags |= dd::kDdsdWidth | dd::kDdsdHeight;
    fRecord.dwHeight = size.Height();
    fRecord.dwWidth = size.Width();
    return *this;
}

PixelDepth SurfaceDescription::GetDepth() const {
    if ((fRecord.dwFlags & dd::kDdsdPixelFormat) == 0) return PixelDepth(0);
    return DepthOfPixelFormat(fRecord.ddpfPixelFormat);
}

SurfaceDescription& SurfaceDescription::SetDepth(const PixelDepth& depth) {
    dd::DdPixelFormat& format = fRecord.ddpfPixelFormat;
    format.dwSize = dd::kDdPixelFormatSize;
    fRecord.dwFlags |= dd::kDdsdPixelFormat;
    // An indexed depth is told by its flag alone. The depths 16, 24 and 32 share the RGB flag, so
    // they need the bit count as well.
    switch (depth.Value()) {
        case 1: format.dwFlags = dd::kDdpfPaletteIndexed1; break;
        case 2: format.dwFlags = dd::kDdpfPaletteIndexed2; break;
        case 4: format.dwFlags = dd::kDdpfPaletteIndexed4; break;
        case 8: format.dwFlags = dd::kDdpfPaletteIndexed8; break;
        case 16:
        case 24:
        case 32:
            format.dwFlags = dd::kDdpfRgb;
            format.dwRGBBitCount = uint32_t(depth.Value());
            break;
        default: break;
    }
    return *this;
}

PixelDepth DepthOfPixelFormat(const dd::DdPixelFormat& format) {
    switch (format.dwFlags) {
        case dd::kDdpfPaletteIndexed4: return PixelDepth(4);
        case dd::kDdpfPaletteIndexed8: return PixelDepth(8);
        case dd::kDdpfRgb:
        case dd::kDdpfRgb | dd::kDdpfAlphaPixels: return PixelDepth(int32_t(format.dwRGBBitCount));
        case dd::kDdpfPaletteIndexed1: return PixelDepth(1);
        case dd::kDdpfPaletteIndexed2: return PixelDepth(2);
        default: return PixelDepth(0);
    }
}

// --- The display object ---

DirectDrawObject::~DirectDrawObject() {
    // The surfaces are not deleted here, only cut loose: with fOwner null, a later LetGo neither
    // calls Forget on a dead object nor deletes it a second time. Removing the head on each pass
    // is what ends the loop.
    while (!fSurfaces.IsEmpty()) {
        DirectDrawSurface* const* first = fSurfaces.At(0);
        if (first != nullptr && *first != nullptr) (*first)->fOwner = nullptr;
        fSurfaces.RemoveFirst();
    }
    if (fInterface != nullptr) fInterface->Release();
}

int32_t DirectDrawObject::CreateDirectDrawObject() {
    // A surface made on the old object keeps its own reference on it.
    if (fInterface != nullptr) {
        fInterface->Release();
        fInterface = nullptr;
    }
    // On any other system kind this returns with fInterface null, which the other methods take as
    // having no display.
    const int32_t system = SystemInfo().SystemKind();
    if (system != 4 && system != 5) return 0;
    return dd::DirectDrawDevice::Create(PlatformMachine().Screen(), &fInterface) == dd::kDdOk ? 1 : 0;
}

int32_t DirectDrawObject::SetCooperativeLevel(uint32_t flags) {
    if (fInterface == nullptr) return 0;
    return fInterface->SetCooperativeLevel(MainWindowHandle(), flags) == dd::kDdOk ? 1 : 0;
}

int32_t DirectDrawObject::SetDisplayMode(const Rect& size, const PixelDepth& depth) {
    if (fInterface == nullptr) return 0;
    return fInterface->SetDisplayMode(size.Width(), size.Height(), uint32_t(depth.Value())) == dd::kDdOk ? 1 : 0;
}

// Called back for each mode that fits the probe; context is the object that HasDisplayMode passed
// in. Returning 1 lets the enumeration go on, and setting the flag again changes nothing.
int32_t DirectDrawObject::ModeFound(dd::DdSurfaceDesc* /*mode*/, void* context) {
    static_cast<DirectDrawObject*>(context)->fModeFound = 1;
    return 1;
}

int32_t DirectDrawObject::HasDisplayMode(const Rect& size, const PixelDepth& depth) {
    // Reset first so that a match from an earlier query cannot answer this one.
    fModeFound = 0;
    if (fInterface == nullptr) return 0;
    SurfaceDescription probe;
    probe.SetSize(size);
    dd::DdSurfaceDesc& record = probe.Record();
    // Unlike SetDepth, this asks for every depth as RGB with a bit count, so 8 goes in as a count
    // of 8 and not as a palette flag.
    record.dwFlags |= dd::kDdsdPixelFormat;
    record.ddpfPixelFormat.dwSize = dd::kDdPixelFormatSize;
    record.ddpfPixelFormat.dwFlags = dd::kDdpfRgb;
    record.ddpfPixelFormat.dwRGBBitCount = uint32_t(depth.Value());
    if (fInterface->EnumDisplayModes(0, &record, this, &ModeFound) != dd::kDdOk) return 0;
    return fModeFound;
}

int32_t DirectDrawObject::CreateSurface(DirectDrawSurface& surface, const SurfaceDescription& description,
                                        int32_t ownsOwner) {
    // The surface may already belong to this object and own it; passing this as keep stops LetGo
    // from deleting the object in the middle of its own method. It must run before fOwnsOwner is
    // overwritten, because it reads the old value. A non-zero ownsOwner means the surface will
    // delete this object, which must then come from new.
    surface.LetGo(this);
    surface.fOwner = this;
    surface.fOwnsOwner = ownsOwner;
    if (fInterface == nullptr) return 0;
    if (fInterface->CreateSurface(description.Record(), &surface.fSurface, nullptr) != dd::kDdOk) return 0;
    // The list entry is what lets the destructor find the surface and clear its fOwner.
    return fSurfaces.AddTail(&surface) ? 1 : 0;
}

// Removes the first match and stops; a surface that is not listed, as after a failed creation,
// changes nothing.
void DirectDrawObject::Forget(DirectDrawSurface* surface) {
    for (int32_t i = 0; i < int32_t(fSurfaces.Count()); ++i) {
        DirectDrawSurface* const* at = fSurfaces.At(i);
        if (at != nullptr && *at == surface) {
            fSurfaces.RemoveAtIndex(i);
            return;
        }
    }
}

// --- The display surface ---

DirectDrawSurface::~DirectDrawSurface() { LetGo(); }

void DirectDrawSurface::LetGo(const DirectDrawObject* keep) {
    if (fSurface != nullptr) {
        fSurface->Release();
        fSurface = nullptr;
    }
    // fOwner is cleared before anything else happens to the owner, so a repeated call finds
    // nothing left to do.
    DirectDrawObject* owner = fOwner;
    fOwner = nullptr;
    if (owner == nullptr) return;
    // Leaving the list comes before the delete, so the owner's destructor no longer reaches this
    // surface. Other surfaces still listed there lose their owner at that point.
    owner->Forget(this);
    if (fOwnsOwner != 0 && owner != keep) delete owner;
}

int32_t DirectDrawSurface::Create(const Rect& bounds, const PixelDepth& depth, const PixelFormat& /*format*/,
                                  uintptr_t /*option*/) {
    // Tested before LetGo, so a refusal here leaves the present surface as it was.
    if (!GetCoreEnvironment().HasMainWindow()) return 0;
    SurfaceDescription description;
    description.SetPrimaryFlipping();
    // The display has one primary, held exclusively: the old one goes first.
    LetGo();
    auto* object = new (std::nothrow) DirectDrawObject;
    if (object == nullptr) return 0;
    // The order matters: DirectDraw changes the display mode only for a holder of the exclusive
    // level, and that level is set on the display object for the main window.
    object->CreateDirectDrawObject();
    object->SetCooperativeLevel(dd::kDdsclFullScreen | dd::kDdsclExclusive);
    object->SetDisplayMode(bounds, depth);
    // From here the object belongs to this surface, so the failure returns below leave it for the
    // next LetGo to delete.
    fOwner = object;
    fOwnsOwner = 1;
    fDrawn = 0;
    if (object->fInterface == nullptr) return 0;
    if (object->fInterface->CreateSurface(description.Record(), &fSurface, nullptr) != dd::kDdOk) return 0;
    return object->fSurfaces.AddTail(this) ? 1 : 0;
}

int32_t DirectDrawSurface::Dispose() {
    LetGo();
    fDrawn = 0;
    // Cleared only after LetGo, which needs it to decide whether the owner is deleted. The return
    // value is 0 in every case.
    fOwnsOwner = 0;
    return 0;
}

int32_t DirectDrawSurface::FillRect(const Color& color, const Rect& rect, const RegionHolder& clip) {
    if (fSurface == nullptr) return 0;
    dd::DdBltFx effects;
    effects.dwSize = dd::kDdBltFxSize;
    // The fill word must match the surface's own pixel layout, so the format is asked for on each
    // fill.
    effects.dwFillColor = FillWord(color, GetPixelFormat().Kind());
    const dd::PixelRect target = ToDdRect(ClippedTarget(rect, clip));
    // A refused blit, such as one with reversed edges, leaves fDrawn alone, so HasContent keeps
    // its earlier answer.
    if (fSurface->Blt(&target, nullptr, nullptr, dd::kDdBltColorFill | dd::kDdBltWait, &effects) != dd::kDdOk)
        return 0;
    fDrawn = 1;
    return 1;
}

PixelDepth& DirectDrawSurface::GetDepth(PixelDepth& depth) const {
    // Set to 0 first, so each early return reports no depth.
    depth = PixelDepth(0);
    if (fSurface == nullptr) return depth;
    dd::DdPixelFormat format;
    format.dwSize = dd::kDdPixelFormatSize;
    if (fSurface->GetPixelFormat(format) != dd::kDdOk) return depth;
    depth = DepthOfPixelFormat(format);
    return depth;
}

Rect& DirectDrawSurface::GetBounds(Rect& bounds) const {
    bounds = Rect();
    // The size comes from the display mode and not from the surface, so a surface whose owner has
    // been destroyed reports empty bounds even while it is still valid.
    if (fSurface == nullptr || fOwner == nullptr || fOwner->fInterface == nullptr) return bounds;
    SurfaceDescription mode;
    mode.Record().dwFlags = dd::kDdsdWidth | dd::kDdsdHeight;
    if (fOwner->fInterface->GetDisplayMode(mode.Record()) != dd::kDdOk) return bounds;
    bounds = Rect(0, 0, int32_t(mode.Record().dwWidth), int32_t(mode.Record().dwHeight));
    return bounds;
}

uint32_t DirectDrawSurface::SizeInKilobytes() const {
    if (fSurface == nullptr || fOwner == nullptr || fOwner->fInterface == nullptr) return 0;
    SurfaceDescription mode;
    mode.Record().dwFlags = dd::kDdsdHeight | dd::kDdsdPitch;
    if (fOwner->fInterface->GetDisplayMode(mode.Record()) != dd::kDdOk) return 0;
    // Rows times bytes per row, computed in 64 bits and rounded down to whole kilobytes: 480 rows
    // of 1280 bytes are 614400 bytes, or 600. The back buffer is not counted.
    return uint32_t((uint64_t{mode.Record().dwHeight} * uint64_t(int64_t{mode.Record().lPitch})) >> 10);
}

int32_t DirectDrawSurface::CopyToDirectDraw(DirectDrawSurface& target, const Rect& source, const Rect& destination,
                                            const RegionHolder& clip, const Paint& /*paint*/) {
    if (fSurface == nullptr || target.fSurface == nullptr) return 0;
    const dd::PixelRect to = ToDdRect(ClippedTarget(destination, clip));
    const dd::PixelRect from = ToDdRect(source);
    // The target does the blit and this surface is the one read from; the wait flag makes
    // DirectDraw retry while the blitter is busy.
    return target.fSurface->Blt(&to, fSurface, &from, dd::kDdBltWait, nullptr) == dd::kDdOk ? 1 : 0;
}

int32_t DirectDrawSurface::CopyToDc(DcSurface& target, const Rect& source, const Rect& destination,
                                    const RegionHolder& clip, const Paint& paint) {
    // Lives only for this call, and copies with the plain source-copy operation.
    DirectDrawDcSurface lent(*this);
    return lent.CopyWithRop(target, source, destination, clip, paint, dd::kSrcCopy);
}

int32_t DirectDrawSurface::Flip(const DirectDrawSurface* target, uint32_t flags) {
    if (fSurface == nullptr) return 0;
    // With a null target DirectDraw takes the next buffer in the chain, which is the single back
    // buffer for a primary made by Create.
    return fSurface->Flip(target != nullptr ? target->fSurface : nullptr, flags) == dd::kDdOk ? 1 : 0;
}

int32_t DirectDrawSurface::Lock(const Rect& rect, SurfaceDescription& description, uint32_t flags) {
    if (fSurface == nullptr) return 0;
    // The lock fills a local record, so the caller's description changes only on success. A
    // successful lock must be paired with Unlock.
    SurfaceDescription filled;
    const dd::PixelRect area = ToDdRect(rect);
    if (fSurface->Lock(&area, filled.Record(), flags, nullptr) != dd::kDdOk) return 0;
    description = filled;
    return 1;
}

int32_t DirectDrawSurface::Unlock() {
    if (fSurface == nullptr) return 0;
    return fSurface->Unlock(nullptr) == dd::kDdOk ? 1 : 0;
}

// Unlike LetGo, this keeps fOwner and the list entry, so a later LetGo still leaves the owner and
// deletes it if owned.
int32_t DirectDrawSurface::ReleaseInterface() {
    if (fSurface == nullptr) return 0;
    const uint32_t left = fSurface->Release();
    fSurface = nullptr;
    return left == 0 ? 1 : 0;
}

PixelFormat DirectDrawSurface::GetPixelFormat() const {
    if (fSurface == nullptr) return PixelFormat(0);
    dd::DdPixelFormat format;
    format.dwSize = dd::kDdPixelFormatSize;
    if (fSurface->GetPixelFormat(format) != dd::kDdOk) return PixelFormat(0);
    // Turns away formats that are neither RGB nor indexed, such as YUV ones, whose masks would not
    // describe red, green and blue.
    if ((format.dwFlags & (dd::kDdpfRgb | dd::kDdpfPaletteIndexed1 | dd::kDdpfPaletteIndexed2 |
                           dd::kDdpfPaletteIndexed4 | dd::kDdpfPaletteIndexed8)) == 0)
        return PixelFormat(0);
    const PixelDepth depth = DepthOfPixelFormat(format);
    const uint32_t alpha = (format.dwFlags & dd::kDdpfAlphaPixels) != 0 ? 1 : 0;
    // A 32-bit format with the alpha flag, for example, goes in as alpha 1, depth 32 and its three
    // colour masks.
    return PixelFormat::FromDirectDraw(alpha, uint32_t(depth.Value()), format.dwRBitMask, format.dwGBitMask,
                                       format.dwBBitMask);
}
