#pragma once

#include <cstdint>

#include "core/Path.h"
#include "core/String.h"

class KVAssetRef;

// The application's record of where media files lie: chosen at installation
// (the location mode) and as discs change (the current disc and its root).
struct MediaSettings {
    int32_t fLocationMode = 0;  // 0, 1 or 2
    int32_t fDiscNumber = 1;    // the game disc in the drive, 1 to 7
    SafeString fDiscRoot;       // that disc's root folder
    SafeString fBaseFolder;     // the installation folder
};

// The asset's file for the disc in the drive: the one for that disc when the
// asset lies on it (its marks, read as disc numbers) and is not marked as
// installed, else its default file.
SafeString ChosenAssetFile(const MediaSettings& settings, const KVAssetRef& asset);

// The asset's format (AssetFormat's codes): for a file asset that of its chosen
// file's extension; when that is "Unknown", and for every other kind, the
// format its kind gives. "Unknown" without an asset.
uint32_t GetAssetFormat(const MediaSettings& settings, const KVAssetRef* asset);

// Where an asset's media file lies: in the installation folder or on the game
// disc in the drive, decided by the location mode and the top bytes of the
// asset's two location words (fNameAndLocales the first, fTriggersAndLocales
// the second). The movie builder tries TryLocate's path first and TryLocateAlt's when
// that gives no movie.
//
// (1) A name from the asset is joined under its folder only when it stays
//     there: an absolute name, a drive or a ".." component gives no path.
class MediaLocator {
public:
    // True, with the full path, when a name was built; else path is empty.
    // first and second, when given, receive the two values stored with the
    // file's name (0 without one).
    static bool TryLocate(const MediaSettings& settings, const KVAssetRef* asset, Path& path,
                          uint32_t* first = nullptr, uint32_t* second = nullptr);
    // The other of the two ways, in each case.
    static bool TryLocateAlt(const MediaSettings& settings, const KVAssetRef* asset, Path& path,
                             uint32_t* first = nullptr, uint32_t* second = nullptr);

    // The longest disc root taken, in characters.
    static constexpr uint32_t kMaxRoot = 260;
};
