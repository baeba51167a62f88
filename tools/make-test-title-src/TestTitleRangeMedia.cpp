// The test title's range media.
#include "tools/make-test-title-src/TestTitleRangeMedia.h"

#include <cstdio>

#include "core/Milliseconds.h"
#include "core/Rect.h"
#include "media/HotspotFile.h"
#include "tools/make-test-title-src/TestTitlePictures.h"

namespace {

// The hotspot lives from early in the movie to long after its end, so that
// it stands for as long as the range is in view.
constexpr uint32_t kHotspotStartMs = 100;
constexpr uint32_t kHotspotEndMs = 600000;

bool WriteRangeHotspots(const std::filesystem::path& folder, std::string& message) {
    const Rect area(kRangeHotspotLeft, kRangeHotspotTop, kRangeHotspotRight, kRangeHotspotBottom);
    const HotspotRecord record(kRangeHotspotNumber, area, Milliseconds(kHotspotStartMs), Milliseconds(kHotspotEndMs));
    // The header: the magic, then the record count, low byte first.
    std::string bytes = std::string("HSPT") + std::string("\x01\0\0\0", 4);
    uint8_t stored[HotspotRecord::kStoredSize];
    record.ToBytes(stored);
    bytes.append(reinterpret_cast<const char*>(stored), sizeof stored);
    return WriteTitleFile(folder / kRangeHotspotFileName, bytes, message);
}

}  // namespace

bool WriteRangeMedia(const std::filesystem::path& folder, std::string& message) {
    const std::string colour = "0x" + [] {
        char text[7];
        std::snprintf(text, sizeof text, "%02X%02X%02X", kestro::host::QuadRed(kRangeColour),
                      kestro::host::QuadGreen(kRangeColour), kestro::host::QuadBlue(kRangeColour));
        return std::string(text);
    }();
    return WriteWithFfmpeg("-f lavfi -i color=c=" + colour + ":size=" + std::to_string(kViewPictureWidth) + "x" +
                               std::to_string(kViewPictureHeight) + ":rate=10:duration=1 -c:v qtrle",
                           folder / kRangeMovieName, message) &&
           WriteRangeHotspots(folder, message) &&
           WriteTitleFile(folder / kGunSightName,
                          StripedPictureFile(kGunSightWidth, kGunSightHeight, kGunSightStripes), message) &&
           WriteWithFfmpeg(ToneArguments(660, "2"), folder / kGunShotName, message);
}
