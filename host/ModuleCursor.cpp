/*
 * Reads a monochrome cursor out of a module's resources and turns it into planes that
 * CursorFromPlanes accepts. ReadModuleCursor walks the entries of a group resource and gives each
 * image to ReadCursorImage until one can be read. Sizes and offsets come from the resource bytes,
 * so each is checked against the data before it is used.
 */
#include "host/ModuleCursor.h"

#include <algorithm>
#include <cstddef>
#include <span>

#include "host/CursorPlanes.h"
#include "host/ResourceLibrary.h"

namespace kestro::host {
namespace {

constexpr uint16_t kModuleCursorType = 1;
constexpr uint16_t kModuleGroupCursorType = 12;
constexpr size_t kCursorGroupHeaderSize = 6;
constexpr size_t kCursorGroupEntrySize = 14;
constexpr size_t kCursorBitmapHeaderSize = 40;
// Larger cursors than this are not ours.
constexpr int32_t kLargestModuleCursor = 256;

// Words are little-endian. The caller has to make sure that at + 1 lies within bytes, as there is
// no check here.
uint16_t CursorWord(std::span<const uint8_t> bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

uint32_t CursorLong(std::span<const uint8_t> bytes, size_t at) {
    return static_cast<uint32_t>(CursorWord(bytes, at)) | (static_cast<uint32_t>(CursorWord(bytes, at + 2)) << 16);
}

// A cursor resource: the hot spot's two words, then a bitmap header, its
// colours, and the two planes from the bottom row up.
std::optional<ModuleCursor> ReadCursorImage(std::span<const uint8_t> bytes) {
    // Covers the hot spot and the 40 header bytes, so the fixed offsets read below are all in
    // range.
    if (bytes.size() < 4 + kCursorBitmapHeaderSize) return std::nullopt;
    const std::span<const uint8_t> bitmap = bytes.subspan(4);
    const uint32_t headerSize = CursorLong(bitmap, 0);
    const auto width = static_cast<int32_t>(CursorLong(bitmap, 4));
    const auto height = static_cast<int32_t>(CursorLong(bitmap, 8));
    const uint16_t planes = CursorWord(bitmap, 12);
    const uint16_t bitCount = CursorWord(bitmap, 14);
    const uint32_t compression = CursorLong(bitmap, 16);
    const uint32_t colours = CursorLong(bitmap, 32);
    // The height counts both planes stacked on each other, so a 32 pixel square states 64. Width
    // is limited before it is doubled, and a value too big for int32_t turns negative and is
    // refused.
    if (headerSize < kCursorBitmapHeaderSize || headerSize > bitmap.size() || planes != 1 || bitCount != 1 ||
        compression != 0 || width <= 0 || width > kLargestModuleCursor || height != 2 * width || colours > 2) {
        return std::nullopt;
    }
    // Bitmap rows are padded to 32 bits, while the result's rows are padded to 16: at width 48
    // that is 8 bytes here and 6 in rowBytes.
    const size_t stride = (static_cast<size_t>(width) + 31) / 32 * 4;
    const size_t planeBytes = stride * static_cast<size_t>(width);
    // The pixels follow the header and two colour entries of 4 bytes each.
    const size_t start = headerSize + 2 * 4;
    // The first test keeps the unsigned subtraction from wrapping. A 32 pixel cursor needs 2 * 128
    // bytes after start.
    if (bitmap.size() < start || bitmap.size() - start < 2 * planeBytes) return std::nullopt;

    ModuleCursor cursor;
    cursor.size = width;
    // A hot spot outside the picture is taken at its nearest edge.
    cursor.hotX = std::min<int32_t>(CursorWord(bytes, 0), width - 1);
    cursor.hotY = std::min<int32_t>(CursorWord(bytes, 2), width - 1);
    const size_t rowBytes = (static_cast<size_t>(width) + 15) / 16 * 2;
    cursor.xorPlane.resize(rowBytes * static_cast<size_t>(width));
    cursor.andPlane.resize(rowBytes * static_cast<size_t>(width));
    for (size_t row = 0; row < static_cast<size_t>(width); ++row) {
        // Flips the rows to run from the top: at width 32, row 0 is read 31 * 4 = 124 bytes after
        // start. The XOR plane comes first in the resource and the AND plane planeBytes later.
        const size_t from = start + (static_cast<size_t>(width) - 1 - row) * stride;
        for (size_t i = 0; i < rowBytes; ++i) {
            cursor.xorPlane[row * rowBytes + i] = bitmap[from + i];
            cursor.andPlane[row * rowBytes + i] = bitmap[from + planeBytes + i];
        }
    }
    return cursor;
}

}  // namespace

// The planes go out as bare pointers, so their lengths have to fit size, as ReadCursorImage sets
// them.
CursorImage ModuleCursor::Image() const {
    return CursorFromPlanes(size, hotX, hotY, andPlane.data(), xorPlane.data());
}

std::optional<ModuleCursor> ReadModuleCursor(const ResourceLibrary& module, uint16_t groupId) {
    const auto group = module.FindResource(kModuleGroupCursorType, groupId);
    // The word at offset 2 is the group's kind, where 2 stands for cursors.
    if (!group || group->size() < kCursorGroupHeaderSize || CursorWord(*group, 2) != 2) return std::nullopt;
    const size_t count = CursorWord(*group, 4);
    for (size_t i = 0; i < count; ++i) {
        const size_t at = kCursorGroupHeaderSize + i * kCursorGroupEntrySize;
        // The count is only a claim of the resource; a group that ends early stops the search at
        // its last whole entry.
        if (group->size() < at + kCursorGroupEntrySize) break;
        const auto image = module.FindResource(kModuleCursorType, CursorWord(*group, at + 12));
        // An absent or unreadable image does not end the search, as a later entry may still fit.
        if (!image) continue;
        if (std::optional<ModuleCursor> cursor = ReadCursorImage(*image)) return cursor;
    }
    return std::nullopt;
}

}  // namespace kestro::host
