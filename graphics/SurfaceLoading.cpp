/*
 * Chooses the kind of surface an image needs from its format, then lets a new surface of that kind
 * load the image. The functions that choose a kind all end in ImageKindForFormat, so the rule for
 * BMP stands in one place. Both loads keep one order: find the kind, create the surface in the
 * caller's reference, then load through the pointer fetched afterwards.
 */
#include "graphics/SurfaceLoading.h"

#include "content/AssetFormat.h"
#include "content/KVAssetRef.h"
#include "platform/FileAccess.h"

namespace {

constexpr int32_t kByExtension = 0;
constexpr int32_t kByContent = 1;
constexpr int32_t kBmpSource = 3;

}  // namespace

int32_t ImageKindForFormat(uint32_t format) {
    return format == AssetFormat::kBmp ? Surface::kDib : Surface::kGWorld;
}

int32_t ImageKindForFile(FileAccess& file, int32_t sourceType) {
    switch (sourceType) {
        case kByExtension:
            return ImageKindForFormat(file.DetectMediaKind(FileAccess::kByName));
        case kByContent:
            return ImageKindForFormat(file.DetectMediaKind(FileAccess::kByContent));
        case kBmpSource:
            return ImageKindForFormat(AssetFormat::kBmp);
        default:
            // A source type such as 2 or -1 ends here without a look at the file, and so gives a
            // graphics world.
            return ImageKindForFormat(AssetFormat::kPict);
    }
}

// Repeats the choices of ImageKindForFile for a path, so a new source type has to be added to
// both.
int32_t ImageKindForPath(const Path& path, int32_t sourceType) {
    switch (sourceType) {
        case kByExtension:
            return ImageKindForFormat(DetectMediaKindOfPath(path, FileAccess::kByName));
        case kByContent:
            return ImageKindForFormat(DetectMediaKindOfPath(path, FileAccess::kByContent));
        case kBmpSource:
            return ImageKindForFormat(AssetFormat::kBmp);
        default:
            return ImageKindForFormat(AssetFormat::kPict);
    }
}

int32_t ImageKindForAsset(const KVAssetRef& asset) { return ImageKindForFormat(asset.GetFormat()); }

int32_t LoadSurfaceFromFile(SurfaceRef& ref, FileAccess& file, int32_t word, int32_t sourceType,
                            uint32_t shared) {
    // The reference changes before loading starts, and nothing here puts its former surface back
    // when the load answers 0.
    ref.Create(ImageKindForFile(file, sourceType), shared);
    Surface* const surface = ref.Get();
    return surface != nullptr ? surface->LoadOpenFile(file, word) : 0;
}

int32_t LoadSurfaceFromResource(SurfaceRef& ref, uintptr_t id, uintptr_t type, uint32_t shared) {
    // Only the format lookup uses the type cut to 32 bits; LoadResource below gets it at full
    // width.
    const uint32_t format = KVAssetRef::ResourceFormatOfType(static_cast<uint32_t>(type));
    ref.Create(ImageKindForFormat(format), shared);
    Surface* const surface = ref.Get();
    return surface != nullptr ? surface->LoadResource(id, type) : 0;
}
