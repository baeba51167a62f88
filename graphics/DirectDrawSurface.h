#pragma once

#include <cstdint>

#include "collections/List.h"
#include "core/PixelFormat.h"
#include "core/Rect.h"
#include "graphics/GraphicsSurface.h"
#include "host/gdi/DirectDraw.h"

class DirectDrawSurface;

// A surface description record, held by value.
class SurfaceDescription {
public:
    SurfaceDescription();
    SurfaceDescription(const SurfaceDescription& other) = default;
    SurfaceDescription& operator=(const SurfaceDescription& other);

    // The flipping primary with one back buffer.
    SurfaceDescription& SetPrimaryFlipping();
    // Each side 0 unless its flag is set.
    Rect GetSize() const;
    SurfaceDescription& SetSize(const Rect& size);
    // 0 without a pixel format, or for a format of no known depth.
    PixelDepth GetDepth() const;
    SurfaceDescription& SetDepth(const PixelDepth& depth);

    kestro::host::DdSurfaceDesc& Record() { return fRecord; }
    const kestro::host::DdSurfaceDesc& Record() const { return fRecord; }

private:
    kestro::host::DdSurfaceDesc fRecord;
};

// The depth a pixel format description gives: the whole flag word decides.
PixelDepth DepthOfPixelFormat(const kestro::host::DdPixelFormat& format);

// One display object and the surfaces made on it.
// (1) The display object is given back when this is destroyed, whether or not
//     surfaces are left: each surface holds a reference of its own on it, and
//     the surfaces left are told they have no owner any more.
class DirectDrawObject {
public:
    using Interface = kestro::host::DirectDrawDevice*;

    DirectDrawObject() = default;
    virtual ~DirectDrawObject();
    DirectDrawObject(const DirectDrawObject&) = delete;
    DirectDrawObject& operator=(const DirectDrawObject&) = delete;

    // Only where the system has the full-screen display interface.
    int32_t CreateDirectDrawObject();
    int32_t SetCooperativeLevel(uint32_t flags);
    int32_t SetDisplayMode(const Rect& size, const PixelDepth& depth);
    int32_t HasDisplayMode(const Rect& size, const PixelDepth& depth);
    int32_t CreateSurface(DirectDrawSurface& surface, const SurfaceDescription& description, int32_t ownsOwner);

    Interface GetInterface() const { return fInterface; }
    List<DirectDrawSurface*>& Surfaces() { return fSurfaces; }

private:
    friend class DirectDrawSurface;
    void Forget(DirectDrawSurface* surface);
    static int32_t ModeFound(kestro::host::DdSurfaceDesc* mode, void* context);

    Interface fInterface = nullptr;
    List<DirectDrawSurface*> fSurfaces;
    int32_t fModeFound = 0;
};

// The full-screen display's primary surface (kind 5).
class DirectDrawSurface : public GraphicsSurface {
public:
    using Interface = kestro::host::DirectDrawSurfaceObject*;

    DirectDrawSurface() = default;
    DirectDrawSurface(Interface surface, int32_t ownsOwner) : fSurface(surface), fOwnsOwner(ownsOwner) {}
    ~DirectDrawSurface() override;
    DirectDrawSurface(const DirectDrawSurface&) = delete;
    DirectDrawSurface& operator=(const DirectDrawSurface&) = delete;

    Interface GetInterface() const { return fSurface; }
    DirectDrawObject* Owner() const { return fOwner; }
    int32_t OwnsOwner() const { return fOwnsOwner; }

    // --- Surface ---
    int32_t IsValid() const override { return fSurface != nullptr ? 1 : 0; }
    int32_t CanCreate() const override { return 1; }
    // Takes the whole display at the bounds' size and the depth; the format
    // and option are not used.
    int32_t Create(const Rect& bounds, const PixelDepth& depth, const PixelFormat& format,
                   uintptr_t option) override;
    int32_t Dispose() override;
    int32_t HasContent() const override { return fDrawn; }
    int32_t LoadResource(uintptr_t, uintptr_t) override { return 0; }
    int32_t LoadOpenFile(FileAccess&, int32_t) override { return 0; }
    int32_t LoadFile(const String&) override { return 0; }
    int32_t FillRect(const Color& color, const Rect& rect, const RegionHolder& clip) override;
    PixelDepth& GetDepth(PixelDepth& depth) const override;
    int32_t CanConvertDepth() const override { return 0; }
    int32_t ConvertDepth(const PixelDepth&) override { return 0; }
    Rect& GetBounds(Rect& bounds) const override;
    int32_t CanResize() const override { return 0; }
    int32_t Resize(const Rect&) override { return 0; }
    uint32_t SizeInKilobytes() const override;
    int32_t HasAlpha() const override { return 0; }
    int32_t Kind() const override { return kDirectDraw; }
    int32_t CopyToDirectDraw(DirectDrawSurface& target, const Rect& source, const Rect& destination,
                             const RegionHolder& clip, const Paint& paint) override;
    int32_t CopyToDc(DcSurface& target, const Rect& source, const Rect& destination, const RegionHolder& clip,
                     const Paint& paint) override;
    int32_t CopyToPictureSurface(PictureSurface&, const Rect&, const Rect&, const RegionHolder&,
                                 const Paint&) override {
        return 0;
    }
    int32_t CopyToGWorld(GWorldSurface&, const Rect&, const Rect&, const RegionHolder&, const Paint&) override {
        return 0;
    }
    int32_t MakeMask(const Color*) override { return 0; }

    // --- The display surface ---
    int32_t Flip(const DirectDrawSurface* target, uint32_t flags);
    int32_t Lock(const Rect& rect, SurfaceDescription& description, uint32_t flags);
    int32_t Unlock();
    // Whether that was the last reference.
    int32_t ReleaseInterface();
    PixelFormat GetPixelFormat() const;

private:
    friend class DirectDrawObject;
    // Releases the surface and leaves the owner, deleting it when owned
    // (unless it is keep, which is in the middle of giving this a surface).
    void LetGo(const DirectDrawObject* keep = nullptr);

    Interface fSurface = nullptr;
    DirectDrawObject* fOwner = nullptr;
    int32_t fDrawn = 0;
    int32_t fOwnsOwner = 0;
};
