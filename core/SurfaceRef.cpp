#include "core/SurfaceRef.h"

bool SurfaceRef::IsValid() const {
    const Surface* surface = GetSurface();
    return surface != nullptr && surface->IsValid();
}

Rect& SurfaceRef::GetBounds(Rect& bounds) const {
    if (const Surface* surface = GetSurface()) {
        surface->GetBounds(bounds);
    } else {
        bounds.ClearEdges();
    }
    return bounds;
}

int32_t SurfaceRef::FlagQueryB() const {
    const Surface* surface = GetSurface();
    return surface != nullptr ? surface->FlagQueryB() : 0;
}

bool SurfaceRef::MakeUnique(bool /*copyContents*/) {
    const Surface* surface = GetSurface();
    return surface == nullptr || RefCounted::IsShared(surface) != 0 ||
           RefCounted::Count(surface) <= 1;
}

int32_t SurfaceRef::PrepareMask() {
    if (GetSurface() == nullptr || !MakeUnique(true)) return 0;
    return GetSurface()->PrepareMask(nullptr);
}

int32_t SurfaceRef::PrepareMask(const Color& color) {
    if (GetSurface() == nullptr || !MakeUnique(true)) return 0;
    return GetSurface()->PrepareMask(&color);
}

int32_t SurfaceRef::CopyBitsFrom(const SurfaceRef& source, SurfaceRef& destination,
                                 const Rect& sourceRect, const Rect& destinationRect,
                                 const RegionHolder& clip, const Paint& paint) {
    if (!source.IsValid() || !destination.IsValid()) return 0;
    if (!destination.MakeUnique(true)) return 0;
    return BlitSurface(*source.GetSurface(), *destination.GetSurface(), sourceRect, destinationRect,
                       clip, paint);
}

int32_t SurfaceRef::DrawImage(const CountedRef& target, const Rect& sourceRect,
                              const Rect& destinationRect, const RegionHolder& clip,
                              const Paint& paint) const {
    if (!IsValid() || target.IsNull()) return 0;
    return GetSurface()->DrawInto(target, sourceRect, destinationRect, clip, paint);
}

int32_t BlitSurface(Surface& source, Surface& destination, const Rect& sourceRect,
                    const Rect& destinationRect, const RegionHolder& clip, const Paint& paint) {
    if (!destination.IsValid()) return 0;
    switch (destination.KindCode()) {
        case 0:
            return source.TransferToKind0(destination, sourceRect, destinationRect, clip, paint);
        case 1:
            return source.TransferToKind1(destination, sourceRect, destinationRect, clip, paint);
        case 2:
            return source.TransferToKind2(destination, sourceRect, destinationRect, clip, paint);
        case 3:
            return source.TransferToKind3(destination, sourceRect, destinationRect, clip, paint);
        case 4:
            return source.TransferToKind4(destination, sourceRect, destinationRect, clip, paint);
        case 5:
            return source.TransferToKind5(destination, sourceRect, destinationRect, clip, paint);
        default:
            return 0;
    }
}
