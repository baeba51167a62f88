/*
 * Lets several references hold one surface and gives a writer its own copy when needed. Writing
 * methods call MakeUnique and then fetch the surface again, since it may have been replaced.
 * Changes of kind, and of bounds or depth the surface cannot change itself, go through Clone,
 * which builds a new surface, copies pixels with BlitSurface and swaps it in last. Plain queries
 * read the held surface directly and have fixed answers for an empty reference. New surfaces come
 * from the installed SurfaceKinds, so without one an empty reference stays empty.
 */
#include "core/SurfaceRef.h"

#include "core/Paint.h"
#include "core/Region.h"

SurfaceRef::SurfaceRef(Surface* surface, uint32_t shared) : CountedRef(surface) {
    RefCounted::SetShared(surface, shared);
}

Surface* SurfaceRef::Get() {
    // The caller may write through the returned pointer, so a private copy is sought first, pixels
    // included. GetSurface is the way to look without causing a copy.
    MakeUnique(true);
    return GetSurface();
}

// Codes outside 0 to 5 become the graphics world: 3 stays 3, while -1 and kNone (6) both give 1.
int32_t SurfaceRef::NormalKind(int32_t kind) {
    return kind >= Surface::kPicture && kind <= Surface::kDirectDraw ? kind : Surface::kGWorld;
}

bool SurfaceRef::IsValid() const {
    const Surface* surface = GetSurface();
    return surface != nullptr && surface->IsValid() != 0;
}

int32_t SurfaceRef::Kind() const {
    const Surface* surface = GetSurface();
    return surface != nullptr ? surface->Kind() : Surface::kNone;
}

Rect& SurfaceRef::GetBounds(Rect& bounds) const {
    if (const Surface* surface = GetSurface()) {
        surface->GetBounds(bounds);
    } else {
        bounds.ClearEdges();
    }
    return bounds;
}

PixelDepth& SurfaceRef::GetPixelDepth(PixelDepth& depth) const {
    if (const Surface* surface = GetSurface()) {
        surface->GetDepth(depth);
    } else {
        depth = PixelDepth();
    }
    return depth;
}

int32_t SurfaceRef::HasAlpha() const {
    const Surface* surface = GetSurface();
    return surface != nullptr ? surface->HasAlpha() : 0;
}

uint32_t SurfaceRef::SizeInKilobytes() const {
    const Surface* surface = GetSurface();
    return surface != nullptr ? surface->SizeInKilobytes() : 0;
}

// A surface already held is kept whatever its kind; the kind argument counts just for an empty
// reference. The shared flag is set in both cases. A caller that needs a certain kind must release
// the old surface first, as PrepareToTake does.
void SurfaceRef::Create(int32_t kind, uint32_t shared) {
    if (GetSurface() == nullptr) {
        SurfaceKinds* const kinds = InstalledSurfaceKinds();
        if (kinds != nullptr) Assign(SurfaceRef(kinds->MakeSurface(NormalKind(kind))));
    }
    RefCounted::SetShared(GetSurface(), shared);
}

int32_t SurfaceRef::DrawWithMode(const Rect& bounds, int32_t kind, const PixelDepth& depth,
                                 const PixelFormat& format, uintptr_t option, uint32_t shared) {
    // This step gets the surface object; the surface's own Create below then receives the bounds,
    // depth and format. If no object could be made the answer is 0.
    Create(kind, shared);
    Surface* const surface = GetSurface();
    return surface != nullptr ? surface->Create(bounds, depth, format, option) : 0;
}

void SurfaceRef::Release() { Assign(SurfaceRef()); }

// A copy is made just when the shared flag is off and the count is above 1. With two holders and
// the flag off, this reference moves to a new surface and the other keeps the old one. False means
// that Clone failed, and the reference then still holds the old surface.
bool SurfaceRef::MakeUnique(bool copyContents) {
    Surface* const surface = GetSurface();
    if (surface == nullptr || RefCounted::IsShared(surface) != 0 ||
        RefCounted::Count(surface) <= 1) {
        return true;
    }
    if (surface->IsValid() != 0) {
        Rect bounds;
        PixelDepth depth;
        GetBounds(bounds);
        GetPixelDepth(depth);
        return Clone(bounds, bounds, surface->Kind(), depth, copyContents);
    }
    // Nothing to copy: a new empty surface of the kind will do. Without one the
    // reference holds nothing, which is still its own.
    SurfaceRef fresh;
    // The flag is off on the old surface too, or the test at the top would have returned.
    fresh.Create(surface->Kind(), 0);
    Assign(fresh);
    return true;
}

// All work is done on a local reference, and this one changes only at the final Assign, so each
// failure leaves the old surface in place. The two rectangles are separate because SetBounds
// creates one size but copies just the overlap.
bool SurfaceRef::Clone(const Rect& createBounds, const Rect& copyRect, int32_t kind,
                       const PixelDepth& depth, bool copyContents) {
    SurfaceRef fresh;
    fresh.Create(kind, 0);
    Surface* const created = fresh.GetSurface();
    if (created == nullptr || created->Create(createBounds, depth, PixelFormat(0), 0) == 0) {
        return false;
    }
    if (copyContents) {
        Surface* const old = GetSurface();
        if (old == nullptr || old->IsValid() == 0 || created->IsValid() == 0 ||
            !fresh.MakeUnique(true)) {
            return false;
        }
        const RegionHolder noClip;
        // One rectangle serves as source and destination, so pixels keep their coordinates and
        // nothing is stretched.
        if (BlitSurface(*old, *created, copyRect, copyRect, noClip, Paint()) == 0) return false;
    }
    Assign(fresh);
    return true;
}

int32_t SurfaceRef::FillAll(const Color& color) {
    // The fill covers the whole surface, so a private copy needs no old pixels. FillRect passes
    // true instead, because what lies outside its rectangle must survive.
    if (GetSurface() == nullptr || !MakeUnique(false)) return 0;
    Surface* const surface = GetSurface();
    return surface != nullptr ? surface->Fill(color) : 0;
}

int32_t SurfaceRef::FillRect(const Color& color, const Rect& rect, const RegionHolder& clip) {
    if (GetSurface() == nullptr || !MakeUnique(true)) return 0;
    // Fetched after MakeUnique, which may have put another surface here, or none if an empty
    // replacement could not be made.
    Surface* const surface = GetSurface();
    return surface != nullptr ? surface->FillRect(color, rect, clip) : 0;
}

int32_t SurfaceRef::MarkHasContent() {
    if (GetSurface() == nullptr || !MakeUnique(true)) return 0;
    Surface* const surface = GetSurface();
    return surface != nullptr ? surface->MarkHasContent() : 0;
}

int32_t SurfaceRef::PrepareMask() {
    if (GetSurface() == nullptr || !MakeUnique(true)) return 0;
    Surface* const surface = GetSurface();
    return surface != nullptr ? surface->MakeMask(nullptr) : 0;
}

int32_t SurfaceRef::PrepareMask(const Color& key) {
    if (GetSurface() == nullptr || !MakeUnique(true)) return 0;
    // The mask is made in the surface itself, so other holders would see their picture change
    // without the private copy above.
    Surface* const surface = GetSurface();
    return surface != nullptr ? surface->MakeMask(&key) : 0;
}

int32_t SurfaceRef::SetKind(int32_t kind) {
    if (GetSurface() == nullptr) return 0;
    const int32_t wanted = NormalKind(kind);
    if (GetSurface()->Kind() == wanted) return 1;
    Rect bounds;
    PixelDepth depth;
    GetPixelDepth(depth);
    GetBounds(bounds);
    if (!MakeUnique(true)) return 0;
    // A surface that is not valid has no pixels to convert. It is dropped and the call counts as
    // done, with the reference then empty and Kind answering kNone.
    if (!IsValid()) {
        Release();
        return 1;
    }
    return Clone(bounds, bounds, wanted, depth, true) ? 1 : 0;
}

int32_t SurfaceRef::SetBounds(const Rect& bounds) {
    if (GetSurface() == nullptr) return 0;
    Rect current;
    GetBounds(current);
    if (bounds.Equals(current)) return 1;
    if (!MakeUnique(true)) return 0;
    Surface* const surface = GetSurface();
    if (surface == nullptr) return 0;
    // Resizing in place comes after MakeUnique, so holders of a surface that was cloned keep the
    // old bounds.
    if (surface->CanResize() != 0) return surface->Resize(bounds);
    // Only the pixels both surfaces hold can be carried over: the rest of the
    // new surface lies outside the old one, and the rest of the old one outside
    // the new.
    PixelDepth depth;
    GetPixelDepth(depth);
    // With a common origin, going from 100 by 100 to 150 by 50 carries over 100 by 50. If the
    // rectangles do not meet, the copy is skipped and the new surface alone is enough for success.
    const Rect kept = Rect::Overlap(current, bounds);
    return Clone(bounds, kept, surface->Kind(), depth, !kept.IsEmpty()) ? 1 : 0;
}

int32_t SurfaceRef::SetDepth(const PixelDepth& depth) {
    if (GetSurface() == nullptr) return 0;
    PixelDepth current;
    GetPixelDepth(current);
    const PixelDepth wanted = PixelDepth::Choose(depth, current);
    // The comparison uses the result of Choose, not the raw request, so a request that resolves to
    // the current depth costs no copy.
    if (wanted == current) return 1;
    if (!MakeUnique(true)) return 0;
    Surface* const surface = GetSurface();
    if (surface == nullptr) return 0;
    if (surface->CanConvertDepth() != 0) return surface->ConvertDepth(wanted);
    Rect bounds;
    GetBounds(bounds);
    return Clone(bounds, bounds, surface->Kind(), wanted, true) ? 1 : 0;
}

namespace {

// The common steps of TakePicture and TakePictureFrom: makes destination a
// private surface of source's kind, ready to be written over. False when there
// is nothing to take or no surface to take it into.
bool PrepareToTake(SurfaceRef& destination, const SurfaceRef& source) {
    if (&destination == &source || !source.IsValid()) return false;
    const int32_t kind = source.Kind();
    // Read before the release below, because the flag belongs to the surface and would go with it;
    // Create then puts it on the replacement.
    const uint32_t shared =
        destination.GetSurface() != nullptr ? RefCounted::IsShared(destination.GetSurface()) : 0;
    // A surface of another kind goes, valid or not: the routines that write the
    // picture take the destination to be of the source's kind. So does the
    // source's own surface, which must not be written while it is read.
    if (destination.GetSurface() != nullptr &&
        (destination.Kind() != kind || destination.SameTarget(source))) {
        destination.Release();
    }
    destination.Create(kind, shared);
    // Whatever it held is overwritten, so the private copy needs no pixels.
    return destination.Kind() == kind && destination.MakeUnique(false) &&
           destination.Kind() == kind && !destination.SameTarget(source);
}

}  // namespace

int32_t SurfaceRef::TakePicture(const SurfaceRef& source, const PixelDepth& depth) {
    // Preparation runs before the kind test, so a source of another kind gives 0 after the
    // destination may already have been replaced.
    if (!PrepareToTake(*this, source) || source.Kind() != Surface::kGWorld) return 0;
    SurfaceKinds* const kinds = InstalledSurfaceKinds();
    return kinds != nullptr ? kinds->CopyAlpha(*source.GetSurface(), *GetSurface(), depth) : 0;
}

int32_t SurfaceRef::TakePictureFrom(const SurfaceRef& source) {
    if (!PrepareToTake(*this, source) || source.Kind() != Surface::kGWorld) return 0;
    SurfaceKinds* const kinds = InstalledSurfaceKinds();
    return kinds != nullptr ? kinds->ConvertToGrey(*source.GetSurface(), *GetSurface()) : 0;
}

int32_t SurfaceRef::CopyBitsFrom(const SurfaceRef& source, SurfaceRef& destination,
                                 const Rect& sourceRect, const Rect& destinationRect,
                                 const RegionHolder& clip, const Paint& paint) {
    if (!source.IsValid() || !destination.IsValid()) return 0;
    // If both references hold one unshared surface, the destination gets its own copy here and the
    // source keeps the old one. Validity is checked again because the surface may have changed.
    if (!destination.MakeUnique(true) || !destination.IsValid()) return 0;
    return BlitSurface(*source.GetSurface(), *destination.GetSurface(), sourceRect,
                       destinationRect, clip, paint);
}

int32_t SurfaceRef::DrawImage(Window* window, const Rect& sourceRect, const Rect& destinationRect,
                              const RegionHolder& clip, const Paint& paint) const {
    if (!IsValid() || window == nullptr) return 0;
    return GetSurface()->CopyToWindow(*window, sourceRect, destinationRect, clip, paint);
}

// The destination's kind selects which copy routine of the source runs: a bitmap drawn onto a DIB
// section (kind 3) calls the bitmap's CopyToDib. Just the destination is checked here, so callers
// check the source first. A new kind needs a case here and a wider range in NormalKind.
int32_t BlitSurface(Surface& source, Surface& destination, const Rect& sourceRect,
                    const Rect& destinationRect, const RegionHolder& clip, const Paint& paint) {
    if (destination.IsValid() == 0) return 0;
    // Each kind's class is known only to the graphics layer, which makes every
    // surface of kind N an object of that kind's class.
    switch (destination.Kind()) {
        // The classes are merely declared here, so the casts neither check the type nor adjust the
        // address. They depend on Kind telling the truth and on the Surface part lying at the
        // start of the object.
        case Surface::kPicture:
            return source.CopyToPictureSurface(reinterpret_cast<PictureSurface&>(destination),
                                               sourceRect, destinationRect, clip, paint);
        case Surface::kGWorld:
            return source.CopyToGWorld(reinterpret_cast<GWorldSurface&>(destination), sourceRect,
                                       destinationRect, clip, paint);
        case Surface::kDc:
            return source.CopyToDc(reinterpret_cast<DcSurface&>(destination), sourceRect,
                                   destinationRect, clip, paint);
        case Surface::kDib:
            return source.CopyToDib(reinterpret_cast<DibSurface&>(destination), sourceRect,
                                    destinationRect, clip, paint);
        case Surface::kBitmap:
            return source.CopyToBitmap(reinterpret_cast<BitmapSurface&>(destination), sourceRect,
                                       destinationRect, clip, paint);
        case Surface::kDirectDraw:
            return source.CopyToDirectDraw(reinterpret_cast<DirectDrawSurface&>(destination),
                                           sourceRect, destinationRect, clip, paint);
        default:
            return 0;
    }
}
