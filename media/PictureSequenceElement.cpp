/*
 * Turns the frames of a picture-flic file into timed children of the group. Open asks OpenRange
 * for the whole file, OpenRange opens it and hands it to Load, and Load reads the range into a
 * PictureSequence, copies each picture into a graphics world and adds it as a child with its
 * display time. Close and the destructor both empty the group through DeleteChildren before the
 * base class closes.
 */
#include "media/PictureSequenceElement.h"

#include <limits>
#include <memory>

#include "core/Region.h"
#include "graphics/GWorldSurface.h"
#include "media/FillElement.h"
#include "media/PaintedFillElement.h"
#include "media/PicFlicFile.h"

namespace {

// The world takes the picture's bounds and depth and the picture is drawn into
// it. A picture that only draws, with no image of pixels, tells no depth; it is
// drawn into a world of the display's 32 bits instead of being lost.
bool CopyPicture(Surface& picture, GWorldSurface& world) {
    PixelDepth depth;
    picture.GetDepth(depth);
    if (depth.Value() != 0) return world.CopyFromSurface(picture);
    if (picture.HasContent() == 0) return false;
    Rect bounds;
    picture.GetBounds(bounds);
    if (!world.Create(bounds, PixelDepth(32), PixelFormat(0), nullptr, nullptr, false)) return false;
    world.MarkHasContent();
    return picture.CopyToGWorld(world, bounds, bounds, RegionHolder(), Paint()) != 0;
}

}  // namespace

PictureSequenceElement::PictureSequenceElement(const Paint& paint) : StageElement(0, 1000), fPaint(paint) {}

PictureSequenceElement::~PictureSequenceElement() {
    DeleteChildren();
    ElementGroup::Close();
}

bool PictureSequenceElement::Open(const String& path) {
    return OpenRange(path, 0, std::numeric_limits<uint32_t>::max());
}

bool PictureSequenceElement::OpenRange(const String& path, uint32_t first, uint32_t last) {
    constexpr uint32_t kLargest = uint32_t(std::numeric_limits<int32_t>::max());
    // 0xFFFFFFFF is let through because the cast in Load turns it into -1, which ReadFrames takes
    // as the last frame. Other values above the signed range, such as 0x80000000, would turn
    // negative too and are refused.
    if (first > kLargest || (last > kLargest && last != std::numeric_limits<uint32_t>::max())) return false;
    PicFlicFile file;
    if (!file.Reopen(Path(path), FileAccess::kRead)) return false;
    const bool read = Load(file, first, last);
    file.Close();
    return read;
}

bool PictureSequenceElement::Load(PicFlicFile& file, uint32_t first, uint32_t last) {
    constexpr uint32_t kLargest = uint32_t(std::numeric_limits<int32_t>::max());
    if (first > kLargest || (last > kLargest && last != std::numeric_limits<uint32_t>::max())) return false;
    PictureSequence pictures;
    // A false result can come with the frames read before the failure, so the loop still adds
    // those and the false is returned at the end.
    const bool read = file.ReadFrames(pictures, int32_t(first), int32_t(last));
    const bool plain = fPaint.Equals(Paint());
    for (size_t i = 0; i < pictures.pictures.size(); ++i) {
        Surface* picture = pictures.pictures[i].GetSurface();
        auto* world = new GWorldSurface;
        SurfaceRef surface(world);
        if (picture == nullptr || !CopyPicture(*picture, *world)) return false;
        std::unique_ptr<FillElement> child =
            plain ? std::make_unique<FillElement>() : std::make_unique<PaintedFillElement>(fPaint);
        if (!child->SetSurface(surface)) return false;
        // The group takes over the child here; one refused by SetSurface is still freed by its
        // unique_ptr.
        AddElement(child.release(), pictures.times[i].Value(), Point(0, 0));
    }
    return read;
}

void PictureSequenceElement::Close() {
    DeleteChildren();
    ElementGroup::Close();
}

void PictureSequenceElement::DeleteChildren() {
    // The pointer is fetched before its entry is removed, and the entry is removed before the
    // element is deleted, so the group never lists a deleted element.
    while (Count() > 0) {
        ToFirst();
        DisplayElement* element = EntryAt(0)->fElement;
        RemoveAt(0);
        delete element;
    }
}
