/*
 * Produces pictures from asset files, from other surfaces and from stored bytes, and turns
 * surfaces back into bytes. TakePicture chooses a reader by format; the two drawing methods go
 * through DrawScaled, which relies on CopyScaled and NewWorld. A failed step answers an empty
 * SurfaceRef, or no bytes from Compress, so callers must test what they get.
 */
#include "media/PhotoImagingService.h"

#include <limits>
#include <memory>
#include <string>

#include "content/AssetFormat.h"
#include "core/Paint.h"
#include "core/Region.h"
#include "graphics/GWorldSurface.h"
#include "graphics/PictureSurface.h"
#include "host/quickdraw/PictReader.h"
#include "media/MovieElement.h"
#include "media/PicFlicFile.h"
#include "platform/QuickTimeMovies.h"

namespace {

constexpr int32_t kWorldKind = 1;
constexpr int32_t kWorldDepth = 32;

// A new graphics world the size of destination, its origin at (0, 0).
SurfaceRef NewWorld(const Rect& destination) {
    SurfaceRef world;
    if (destination.Width() <= 0 || destination.Height() <= 0) return world;
    const Rect bounds(0, 0, destination.Width(), destination.Height());
    if (world.DrawWithMode(bounds, kWorldKind, PixelDepth(kWorldDepth), PixelFormat(), 0, 0) == 0) return SurfaceRef();
    return world;
}

// The source rectangle of picture drawn to fill a new world of destination's size.
SurfaceRef CopyScaled(const SurfaceRef& picture, const Rect& source, const Rect& destination) {
    if (!picture.IsValid() || source.Width() <= 0 || source.Height() <= 0) return SurfaceRef();
    SurfaceRef world = NewWorld(destination);
    if (!world.IsValid()) return SurfaceRef();
    const Rect to(0, 0, destination.Width(), destination.Height());
    if (SurfaceRef::CopyBitsFrom(picture, world, source, to, RegionHolder(), Paint()) == 0) return SurfaceRef();
    // Reached only after the copy has worked, so a world without pixels is not marked as having
    // content.
    world.MarkHasContent();
    return world;
}

// A picture surface copied in part draws its frame unscaled and only shows as
// much of it as the part's size, so a part of one is cut from its pixels.
SurfaceRef DrawScaled(const SurfaceRef& picture, const Rect& source, const Rect& destination) {
    if (dynamic_cast<const PictureSurface*>(picture.GetSurface()) == nullptr) {
        return CopyScaled(picture, source, destination);
    }
    Rect bounds;
    picture.GetBounds(bounds);
    // The whole picture is first drawn at its own size, which gives pixels that source can be cut
    // from. If this copy fails, the next CopyScaled finds an invalid surface and answers an empty
    // one.
    const SurfaceRef pixels = CopyScaled(picture, bounds, bounds);
    return CopyScaled(pixels, source, destination);
}

SurfaceRef FrameOf(const Path& path, uint32_t position) {
    // The frame index is signed, so positions above 2147483647 are refused before the cast could
    // change them.
    if (position > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) return SurfaceRef();
    PicFlicFile file;
    if (!file.Reopen(path, 0)) return SurfaceRef();
    return file.FramePicture(static_cast<int32_t>(position));
}

SurfaceRef PictureFile(const Path& path) {
    auto* surface = new PictureSurface;
    SurfaceRef picture(surface);
    if (surface->LoadFile(path.Text()) == 0) return SurfaceRef();
    return picture;
}

// Keeps the frame the movie shows, one pixel of the world per pixel of the frame.
class FrameCatcher final : public MovieFrameSink {
public:
    void ShowFrame(const std::vector<uint32_t>& pixels, int32_t width, int32_t height, int32_t /*boxLeft*/,
                   int32_t /*boxTop*/, int32_t /*boxRight*/, int32_t /*boxBottom*/,
                   const Region* /*clip*/) override {
        SurfaceRef world = NewWorld(Rect(0, 0, width, height));
        auto* surface = dynamic_cast<GWorldSurface*>(world.GetSurface());
        // When no world of this size can be made, the frame caught earlier stays.
        if (surface == nullptr) return;
        ShowMovieFrame(*surface, pixels, width, height, MovieBox{0, 0, width, height}, nullptr);
        world.MarkHasContent();
        // Each caught frame replaces the one before, so MovieFrame answers the last one shown.
        frame = world;
    }

    SurfaceRef frame;
};

// The frame the movie shows at time, counted in the movie's own time scale.
SurfaceRef MovieFrame(const Path& path, uint32_t time) {
    const String text = path.Text();
    std::unique_ptr<QtMovie> movie = QtMovie::NewFromFile(std::string(text.CharPtr(0), text.Length()));
    if (movie == nullptr) return SurfaceRef();
    FrameCatcher catcher;
    // The sink, the active state and the time are set before Task, so that the frame it shows is
    // the wanted one and reaches the catcher.
    movie->SetGWorld(&catcher);
    movie->SetActive(true);
    movie->SetTime(time);
    movie->Task();
    // The catcher is declared after the movie and so destroyed before it; detaching it keeps the
    // movie from holding a pointer to a sink that is gone.
    movie->SetGWorld(nullptr);
    return catcher.frame;
}

}  // namespace

// The meaning of position depends on the format: a frame index for kPicFlic, a time in the movie's
// scale for the QuickTime formats, and unused for kPict.
SurfaceRef PhotoImagingService::TakePicture(const Path& assetPath, uint32_t format, uint32_t position) {
    switch (format) {
    case AssetFormat::kPicFlic:
        return FrameOf(assetPath, position);
    case AssetFormat::kPict:
        return PictureFile(assetPath);
    case AssetFormat::kQuickTimeFlic:
    case AssetFormat::kQuickTimeMovie:
        return MovieFrame(assetPath, position);
    default:
        return SurfaceRef();
    }
}

SurfaceRef PhotoImagingService::DrawCropped(const SurfaceRef& picture, const Rect& crop, const Rect& destination) {
    return DrawScaled(picture, crop, destination);
}

SurfaceRef PhotoImagingService::DrawStored(std::span<const uint8_t> picture, const Rect& destination) {
    // Checked whole first: a damaged picture from a saved game draws nothing.
    const auto info = kestro::host::ReadPictInfo(picture);
    if (!info) return SurfaceRef();
    auto* handle = new kestro::host::Picture;
    handle->bytes.assign(picture.begin(), picture.end());
    // The surface takes the picture over, which is why the returns below do not delete handle.
    auto* surface = new PictureSurface(handle, 0, 1);
    const SurfaceRef stored(surface);
    if (surface->IsValid() == 0) return SurfaceRef();
    Rect bounds;
    stored.GetBounds(bounds);
    return DrawScaled(stored, bounds, destination);
}

std::vector<uint8_t> PhotoImagingService::Compress(const SurfaceRef& surface, uint32_t codecType, int32_t quality) {
    const Surface* held = surface.GetSurface();
    if (held == nullptr || surface.IsValid() == false) return {};
    // Declared outside the branch because picture may point to it until the recompression is done.
    PictureSurface captured;
    const PictureSurface* picture = dynamic_cast<const PictureSurface*>(held);
    if (picture == nullptr) {
        auto* world = dynamic_cast<GWorldSurface*>(const_cast<Surface*>(held));
        // A graphics world is first captured as a picture with kRawCodec, since the recompression
        // starts from a PictureSurface; codecType and quality come in at that second step.
        // Surfaces of other kinds give no bytes.
        if (world == nullptr || !captured.CaptureCompressed(*world, Rect(), PictureSurface::kRawCodec, 0)) return {};
        picture = &captured;
    }
    kestro::host::Picture* compressed = picture->RecompressToHandle(codecType, quality);
    if (compressed == nullptr) return {};
    // The bytes are moved out before the picture, which this method owns, is deleted.
    std::vector<uint8_t> bytes = std::move(compressed->bytes);
    delete compressed;
    return bytes;
}
