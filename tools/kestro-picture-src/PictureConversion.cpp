/*
 * Turns the bytes of a BMP or picture file into one pixel buffer that Canvas hands out. Read picks
 * the path by the first two bytes; either path reads the sizes from the header, puts them to
 * OverBudget and only then loads or draws. The pixels live in fBitmap or fWorld and fCanvas merely
 * points into them, so the pointer is good no longer than this object and is to be fetched again
 * after each Read. Throughout, a returned string is the reason for a refusal and nullopt means
 * success.
 */
#include "tools/kestro-picture-src/PictureConversion.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Region.h"
#include "graphics/BmpFile.h"
#include "graphics/DibInfo.h"
#include "graphics/PictureSurface.h"
#include "host/PngFile.h"
#include "host/gdi/DibSection.h"
#include "host/quickdraw/GraphicsWorld.h"
#include "host/quickdraw/PictReader.h"
#include "host/quickdraw/PictWriter.h"
#include "objectdb/file/MemoryFile.h"

using namespace kestro::host;

std::optional<std::string> PictureConversion::OverBudget(const char* what, int64_t width, int64_t height,
                                                         uint64_t canvasBytes, uint64_t otherBytes) const {
    // Sides below 2^31 keep the PNG image's bytes below 2^64; the sum saturates.
    const auto add = [](uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; };
    // A sum that wrapped round would come out small and pass the test; the saturated one can pass
    // only under a cap of UINT64_MAX. A total equal to the cap is accepted.
    const uint64_t total =
        add(add(canvasBytes, otherBytes), uint64_t(width) * uint64_t(height) * uint64_t(kPngBytesPerPixel));
    if (total <= fMaxBytes) return std::nullopt;
    return std::string(what) + " is " + std::to_string(width) + "x" + std::to_string(height) +
           " pixels: drawing and writing it takes " + std::to_string(total) + " bytes, more than the " +
           std::to_string(fMaxBytes) + " a picture may take";
}

std::optional<std::string> PictureConversion::Read(std::span<const uint8_t> bytes) {
    // Cleared first, so that a refused file leaves null and not the picture before it.
    fCanvas = nullptr;
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return ReadBitmap(bytes);
    return ReadPicture(bytes);
}

std::optional<std::string> PictureConversion::ReadBitmap(std::span<const uint8_t> bytes) {
    MemoryFile file(std::make_shared<MemoryFileData>(std::vector<uint8_t>(bytes.begin(), bytes.end())), false);
    BmpFile bmp;
    if (!bmp.OpenHandle(&file)) return "not a bitmap file this engine reads (header, sizes or colour count)";
    DibInfo header = DibInfo::None();
    if (!bmp.ReadInfo(header)) return "the bitmap's header or colours cannot be read";
    // Sizes as the loader will make them: 16- and 32-bit pixels under masks
    // of their own become 32-bit, after a copy of the file's pixels.
    const int64_t width = header.Width(), height = header.Height();
    const bool ownMasks = header.Compression() == DibInfo::kBitFields && header.MaskKind() == DibInfo::kMaskOther;
    // For 16-bit pixels under masks of their own, a row 101 pixels wide is reckoned as 404 bytes,
    // not the 204 it takes in the file.
    const uint64_t rowBytes = DibInfo::RowBytesFor(width, ownMasks ? 32 : header.Depth());
    // Sizes of zero or less skip the reckoning, where a negative one would turn into a huge
    // unsigned number, and are left to LoadBmp.
    if (width > 0 && height > 0) {
        // The smaller of what the file holds and what the header's sizes call for, so a header
        // with large sizes over a short file does not inflate this share.
        const uint64_t copied = ownMasks ? std::min<uint64_t>(bmp.PixelBytes(), header.ComputedImageSize()) : 0;
        if (auto problem = OverBudget("the bitmap", width, height, rowBytes * uint64_t(height), copied)) return problem;
    }
    std::string problem;
    // Zero is the loader's failure value, with the reason in problem.
    if (fBitmap.LoadBmp(bmp, Palette(), &problem) == 0) return problem;
    const auto* section = fBitmap.Bitmap().Handle();
    if (section == nullptr) return "the bitmap's pixels cannot be read";
    fCanvas = &section->fPixels;
    return std::nullopt;
}

std::optional<std::string> PictureConversion::ReadPicture(std::span<const uint8_t> bytes) {
    const auto picture = PictFileData(bytes);
    if (picture.empty()) {
        return "too short for a picture file (" + std::to_string(bytes.size()) +
               " bytes; a 512-byte header, a size word and a frame need 522)";
    }
    std::string error;
    const auto info = ReadPictInfo(picture, &error);
    if (!info) return error;
    if (info->frame.IsEmpty()) return "the picture's frame is empty";
    const int64_t width = info->frame.Width(), height = info->frame.Height();
    // The canvas holds 32-bit pixels.
    if (auto problem = OverBudget("the picture's frame", width, height, uint64_t(width) * uint64_t(height) * 4))
        return problem;
    // Drawn as the engine draws pictures: a picture surface into a graphics
    // world, white where the picture leaves it undrawn, as a fresh port is.
    auto* data = new Picture{std::vector<uint8_t>(picture.begin(), picture.end())};
    // Changes the copy made above, before the surface reports its bounds; the caller's bytes stay
    // as they were.
    MovePictFrameToOrigin(data->bytes);
    const PictureSurface surface(data, 0, 1);
    Rect bounds;
    surface.GetBounds(bounds);
    if (fWorld.Create(bounds, PixelDepth(32), PixelFormat(0), 0) == 0) return "the picture's frame is too large";
    fWorld.FillRect(Color(255, 255, 255), bounds, RegionHolder());
    // The same bounds serve as source and destination, so the picture is drawn without scaling.
    if (!surface.DrawIntoWorld(fWorld, bounds, bounds, RegionHolder())) return "the picture does not draw";
    fCanvas = &fWorld.PixMapHandle()->pixels;
    return std::nullopt;
}
