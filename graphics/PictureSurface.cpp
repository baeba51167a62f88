/*
 * Holds one recorded picture as a drawing surface and edits it by making a replacement. An edit
 * that must keep old content turns it into 32-bit pixels, draws over them or records them first in
 * a PictWriter, and hands the finished recording to Replace. Replace goes through Attach, which
 * drops the old picture, sets the ownership flags and reads the bounds anew, so these always
 * change together. Copies out to other surfaces replay the same bytes into a pixel buffer or a
 * world's pixel map.
 */
#include "graphics/PictureSurface.h"

#include <cstring>
#include <optional>
#include <vector>

#include "core/Path.h"
#include "core/Region.h"
#include "graphics/GWorldSurface.h"
#include "graphics/PictFile.h"
#include "host/JpegDecoder.h"
#include "host/quickdraw/GraphicsPort.h"
#include "host/quickdraw/PictReader.h"
#include "host/quickdraw/PictWriter.h"

using kestro::host::PixelBuffer;
using kestro::host::PixelRect;
using kestro::host::PixelRegion;
using PictureData = kestro::host::Picture;
using kestro::host::PictWriter;

namespace {

constexpr uint32_t kReplayLayout = 15;  // 32-bit, extra byte first

PixelRect ToPixelRect(const Rect& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

// Ends a recording; the caller owns the picture returned until Replace takes it or it is deleted.
PictureData* FromWriter(PictWriter& writer) {
    auto* picture = new PictureData;
    picture->bytes = writer.Finish();
    return picture;
}

}  // namespace

PictureSurface::PictureSurface(const PictureSurface& other) : GraphicsSurface() { *this = other; }

PictureSurface::PictureSurface(PictureData* picture, uint32_t borrowed, uint32_t owns)
    : fPicture(picture), fBorrowed(borrowed), fOwnsPicture(owns) {
    if (fPicture != nullptr) ReadBounds();
}

// The copy is deep and owned here even when the other surface only borrows its picture. Copying an
// empty surface empties this one.
PictureSurface& PictureSurface::operator=(const PictureSurface& other) {
    if (this == &other) return *this;
    Release();
    if (other.fPicture != nullptr) {
        fPicture = new PictureData(*other.fPicture);
        fBorrowed = 0;
        fOwnsPicture = 1;
        fBounds = other.fBounds;
    }
    return *this;
}

PictureSurface::~PictureSurface() { Release(); }

// Both flags must allow the delete: a picture marked owned but also borrowed is left alive. The
// flags then return to their defaults, so an empty surface is in the same state as a new one.
void PictureSurface::Release() {
    if (fPicture != nullptr && fOwnsPicture != 0 && fBorrowed == 0) delete fPicture;
    fPicture = nullptr;
    fBorrowed = 0;
    fOwnsPicture = 1;
    fBounds = Rect();
}

int32_t PictureSurface::Dispose() {
    Release();
    return 1;
}

bool PictureSurface::Attach(PictureData* picture, uint32_t borrowed, uint32_t owns) {
    if (picture == nullptr) return false;
    // Attaching the picture already held must not release it, since that could delete the very
    // object being kept; only its flags and bounds are refreshed.
    if (picture != fPicture) Release();
    fPicture = picture;
    fBorrowed = borrowed;
    fOwnsPicture = owns;
    ReadBounds();
    return true;
}

// A null picture is refused before anything is released, so callers can pass the result of a
// failed load or recording straight in.
bool PictureSurface::Replace(PictureData* picture) {
    if (picture == nullptr) return false;
    return Attach(picture, 0, 1);
}

void PictureSurface::ReadBounds() {
    PixelRect frame;
    if (fPicture == nullptr || !kestro::host::ReadPictFrame(fPicture->bytes, frame)) {
        fBounds = Rect();
        return;
    }
    // Only the size of the frame survives: a frame of (10, 20, 110, 70) gives bounds of (0, 0,
    // 100, 50). An unreadable frame gives empty bounds while the picture stays held.
    fBounds = Rect(0, 0, frame.right - frame.left, frame.bottom - frame.top);
}

int32_t PictureSurface::Create(const Rect& bounds, const PixelDepth& depth, const PixelFormat& /*format*/,
                               uintptr_t /*option*/) {
    const PixelDepth resolved = PixelDepth::Choose(depth, PixelDepth(0));
    // The held picture is kept as it is, content included, when its bounds and the depth of its
    // last image already match the request.
    if (fPicture != nullptr && fBounds == bounds && ProbeDepth().Value() == resolved.Value()) return 1;
    PictWriter writer(ToPixelRect(bounds));
    // The new picture starts as a black rectangle over its whole frame.
    if (!writer.PaintRect(ToPixelRect(bounds), kestro::host::MakeQuad(0, 0, 0))) return 0;
    return Replace(FromWriter(writer)) ? 1 : 0;
}

int32_t PictureSurface::LoadResource(uintptr_t /*id*/, uintptr_t /*type*/) {
    Release();
    return 0;
}

int32_t PictureSurface::LoadOpenFile(FileAccess& /*file*/, int32_t /*word*/) { return 0; }

int32_t PictureSurface::LoadFile(const String& path) {
    // The old picture goes before the file is opened, so a failed load leaves the surface empty,
    // unlike a failed recording.
    Release();
    PictFile file;
    if (!file.Open(Path(path), 0)) return 0;
    return Replace(file.ReadPicture()) ? 1 : 0;
}

// The caller must have checked that there is a picture. Since the bounds start at the origin,
// their right and bottom serve as the width and height of the buffer.
bool PictureSurface::Rasterise(PixelBuffer& pixels) const {
    if (!pixels.Allocate(fBounds.right, fBounds.bottom, kReplayLayout)) return false;
    return kestro::host::DrawPict(fPicture->bytes, pixels, pixels.Bounds());
}

int32_t PictureSurface::FillRect(const Color& color, const Rect& rect, const RegionHolder& clip) {
    if (fPicture == nullptr) return 0;
    const PixelRect frame = ToPixelRect(fBounds);
    PictWriter writer(frame);
    // Filling the whole frame hides everything before it, so nothing is
    // replayed, even where the clip leaves parts unpainted.
    if (!(rect == fBounds)) {
        PixelBuffer old;
        if (!Rasterise(old) || !writer.CopyBits(old, old.Bounds(), frame)) return 0;
    }
    const kestro::host::Quad colour = kestro::host::MakeQuad(color.red, color.green, color.blue);
    const PixelRect fill = ToPixelRect(rect);
    const PixelRegion* region = clip.ClipRegion();
    // A missing or empty clip region means no clipping, not that nothing is painted. Otherwise the
    // fill is cut to the region and recorded as one rectangle for each part left.
    if (region != nullptr && !region->IsEmpty()) {
        PixelRegion area;
        area.Combine(PixelRegion(fill), *region, kestro::host::RegionCombine::kAnd);
        for (const PixelRect& part : area.Rects()) writer.PaintRect(part, colour);
    } else {
        writer.PaintRect(fill, colour);
    }
    return Replace(FromWriter(writer)) ? 1 : 0;
}

// Reads the depth from the recorded bytes at each call, so there is no stored value to keep in
// step when the picture changes.
PixelDepth PictureSurface::ProbeDepth() const {
    if (fPicture == nullptr) return PixelDepth(0);
    const auto info = kestro::host::ReadPictInfo(fPicture->bytes);
    return PixelDepth(info ? info->imageDepth : 0);
}

PixelDepth& PictureSurface::GetDepth(PixelDepth& depth) const {
    depth = ProbeDepth();
    return depth;
}

Rect& PictureSurface::GetBounds(Rect& bounds) const {
    bounds = fBounds;
    return bounds;
}

uint32_t PictureSurface::SizeInKilobytes() const {
    const uint32_t size = DataSize();
    if (size == 0) return 0;
    // Rounds down but never to 0 for a picture with data: 500 bytes give 1, 3000 bytes give 2.
    return size >> 10 != 0 ? size >> 10 : 1;
}

int32_t PictureSurface::CopyToDc(DcSurface& /*target*/, const Rect& /*source*/, const Rect& /*destination*/,
                                 const RegionHolder& /*clip*/, const Paint& /*paint*/) {
    HasContent();
    return 0;
}

// Source, clip and paint play no part here: the whole picture is drawn into the destination
// rectangle.
int32_t PictureSurface::CopyToPictureSurface(PictureSurface& target, const Rect& /*source*/,
                                             const Rect& destination, const RegionHolder& /*clip*/,
                                             const Paint& /*paint*/) {
    return ComposeInto(target, destination) ? 1 : 0;
}

int32_t PictureSurface::CopyToGWorld(GWorldSurface& target, const Rect& source, const Rect& destination,
                                     const RegionHolder& clip, const Paint& /*paint*/) {
    return DrawIntoWorld(target, source, destination, clip) ? 1 : 0;
}

bool PictureSurface::ComposeInto(PictureSurface& destination, const Rect& destinationRect) const {
    if (fPicture == nullptr) return false;
    // A destination with a picture keeps its frame, whatever the rectangle; an empty one takes the
    // rectangle as its frame.
    const Rect frame = destination.IsValid() != 0 ? destination.fBounds : destinationRect;
    const PixelRect framePixels = ToPixelRect(frame);
    if (framePixels.IsEmpty()) return false;
    PixelBuffer pixels;
    if (!pixels.Allocate(framePixels.Width(), framePixels.Height(), kReplayLayout)) return false;
    // The old content goes into the buffer first, so that it lies under the new picture. It is
    // left out when the rectangle is the whole frame.
    if (!(frame == destinationRect) && destination.IsValid() != 0 &&
        !kestro::host::DrawPict(destination.fPicture->bytes, pixels, pixels.Bounds())) {
        return false;
    }
    PixelRect target = ToPixelRect(destinationRect);
    // Moves the rectangle from frame coordinates to the buffer, which starts at 0. For an empty
    // destination and a rectangle of (20, 30, 60, 80), the buffer is 40 by 50 and the target (0,
    // 0, 40, 50).
    target = {target.left - frame.left, target.top - frame.top, target.right - frame.left,
              target.bottom - frame.top};
    if (!kestro::host::DrawPict(fPicture->bytes, pixels, target)) return false;
    PictWriter writer(framePixels);
    if (!writer.CopyBits(pixels, pixels.Bounds(), framePixels)) return false;
    // The destination changes only here, after the last read of both pictures, so a failure above
    // leaves it as it was and a surface can be composed into itself.
    return destination.Replace(FromWriter(writer));
}

bool PictureSurface::DrawIntoWorld(GWorldSurface& destination, const Rect& source, const Rect& destinationRect,
                                   const RegionHolder& clip) const {
    if (fPicture == nullptr || destination.IsValid() == 0) return false;
    // Held until the method returns, so that it spans every use of the map's pixels below.
    GWorldPixelAccess hold(destination);
    kestro::host::PixMap& map = destination.World()->GetPixMap();
    // A part of the picture shows only where that part lands.
    std::optional<PixelRegion> area;
    const PixelRegion* given = clip.ClipRegion();
    if (given != nullptr && !given->IsEmpty()) area = *given;
    if (!(source == fBounds)) {
        // The visible part has the size of the source, placed at the corner of the destination
        // rectangle, and is cut further by the clip when one is given.
        PixelRegion part(destinationRect.left, destinationRect.top,
                         destinationRect.left + (source.right - source.left),
                         destinationRect.top + (source.bottom - source.top));
        if (area) {
            PixelRegion both;
            both.Combine(part, *area, kestro::host::RegionCombine::kAnd);
            part = both;
        }
        area = part;
    }
    // The region is in the world's coordinates, while drawing works in those of the buffer; the
    // frame gets its matching move from ToBuffer.
    if (area) area->Offset(-map.bounds.left, -map.bounds.top);
    PixelRect frame = ToPixelRect(destinationRect);
    // The whole picture is shifted so that the source corner lands on the destination corner. With
    // source (10, 20, 40, 60) and destination (200, 100, 300, 180), the frame becomes (190, 80,
    // 290, 160) and only (200, 100, 230, 140) shows.
    frame = {frame.left - source.left, frame.top - source.top, frame.right - source.left,
             frame.bottom - source.top};
    if (!kestro::host::DrawPict(fPicture->bytes, map.pixels, map.ToBuffer(frame), area ? &*area : nullptr)) {
        return false;
    }
    destination.MarkHasContent();
    return true;
}

bool PictureSurface::CaptureCompressed(GWorldSurface& source, const Rect& rect, uint32_t codecType,
                                       int32_t /*quality*/) {
    if (codecType != kRawCodec || source.IsValid() == 0) return false;
    Rect area = rect;
    if (area.IsEmpty()) source.GetBounds(area);
    GWorldPixelAccess hold(source);
    const kestro::host::PixMap& map = source.World()->GetPixMap();
    const PixelRect local = ToPixelRect(area);
    // The picture's frame starts at the origin wherever the area lies in the world; ToBuffer finds
    // the pixels for the unshifted area.
    const PixelRect frame{0, 0, local.Width(), local.Height()};
    PictWriter writer(frame);
    if (!writer.CopyBits(map.pixels, map.ToBuffer(local), frame)) return false;
    auto* picture = FromWriter(writer);
    // A picture of nothing but its size word and frame holds no capture.
    if (picture->bytes.size() <= 10) {
        delete picture;
        return false;
    }
    return Replace(picture);
}

PictureData* PictureSurface::RecompressToHandle(uint32_t codecType, int32_t quality) const {
    if (fPicture == nullptr || (codecType != kRawCodec && codecType != kJpegCodec)) return nullptr;
    PixelRect frame;
    // The frame is read from the picture instead of taken from the bounds, so the new recording
    // keeps its original position as well as its size.
    if (!kestro::host::ReadPictFrame(fPicture->bytes, frame) || frame.IsEmpty()) return nullptr;
    PixelBuffer pixels;
    if (!Rasterise(pixels)) return nullptr;
    PictWriter writer(frame);
    if (codecType == kRawCodec) {
        if (!writer.CopyBits(pixels, pixels.Bounds(), frame)) return nullptr;
    } else {
        kestro::host::RgbImage image;
        image.width = pixels.Width();
        image.height = pixels.Height();
        image.pixels.reserve(size_t(image.width) * size_t(image.height));
        for (int32_t y = 0; y < image.height; ++y)
            for (int32_t x = 0; x < image.width; ++x) {
                const kestro::host::Quad q = pixels.GetColor(x, y);
                // Packs a pixel as 0x00RRGGBB, row by row from the top: red 255, green 128, blue 0
                // becomes 0xFF8000.
                image.pixels.push_back(uint32_t(kestro::host::QuadRed(q)) << 16 |
                                       uint32_t(kestro::host::QuadGreen(q)) << 8 | kestro::host::QuadBlue(q));
            }
        const auto data = kestro::host::EncodeJpeg(image, quality);
        if (!data || !writer.CompressedImage("jpeg", *data, image.width, image.height, 24, frame)) return nullptr;
    }
    return FromWriter(writer);
}

bool PictureSurface::Recompress(uint32_t codecType, int32_t quality) {
    // The new picture is complete before Replace lets go of the one it was drawn from.
    return Replace(RecompressToHandle(codecType, quality));
}

uint32_t PictureSurface::DataSize() const { return fPicture != nullptr ? uint32_t(fPicture->bytes.size()) : 0; }

// The buffer must have room for DataSize() bytes.
bool PictureSurface::CopyData(uint8_t* buffer) const {
    if (buffer == nullptr || fPicture == nullptr) return false;
    std::memcpy(buffer, fPicture->bytes.data(), fPicture->bytes.size());
    return true;
}

bool PictureSurface::SaveWithHeader(FileAccess& file, const uint8_t* header) const {
    return WritePictureWithHeader(file, fPicture, header);
}

// Writes no header, so a caller making a picture file this way must write those 512 bytes first.
bool PictureSurface::SavePicture(FileAccess& file) const { return WritePictureData(file, fPicture); }

uint32_t PictureSurface::HeaderSize() const { return fPicture != nullptr ? PictFile::kHeaderSize : 0; }

// The buffer must hold 512 bytes, which is what HeaderSize answers while there is a picture; the
// header is all zeros.
bool PictureSurface::FillHeader(uint8_t* buffer) const {
    if (buffer == nullptr || fPicture == nullptr) return false;
    std::memset(buffer, 0, PictFile::kHeaderSize);
    return true;
}
