#pragma once

#include <cstdint>

#include "core/Milliseconds.h"
#include "core/Path.h"
#include "core/SoundVolume.h"
#include "core/String.h"

class DisplayElement;
class KVAssetRef;

// The game comes on discs 1 to kGameDiscCount.
constexpr int32_t kGameDiscCount = 7;
constexpr bool IsGameDisc(int64_t number) { return number >= 1 && number <= kGameDiscCount; }

// The application's record of where media files lie: chosen at installation
// (the location mode) and as discs change (the current disc and its root).
struct MediaSettings {
    int32_t fLocationMode = 0;  // 0, 1 or 2
    // The disc prompt checks for discs only with 2 or 3.
    int32_t fDiscMode = 2;
    int32_t fDiscNumber = 1;    // the game disc in the drive, 1 to 7
    SafeString fDiscName;       // its volume name
    SafeString fDiscRoot;       // that disc's root folder
    SafeString fBaseFolder;     // the installation folder

    int32_t CurrentDisc() const { return fDiscNumber; }
    // Where the media lie in location mode 2: the installation folder.
    SafeString& MediaFolder(SafeString& folder) const {
        folder = fBaseFolder;
        return folder;
    }
};

// The asset's file for the disc in the drive: the one for that disc when the
// asset lies on it (its marks, read as disc numbers) and is not marked as
// installed, else its default file.
SafeString ChosenAssetFile(const MediaSettings& settings, const KVAssetRef& asset);

// The asset's format (AssetFormat's codes): for a file asset that of its chosen
// file's extension; when that is "Unknown", and for every other kind, the
// format its kind gives. "Unknown" without an asset.
uint32_t GetAssetFormat(const MediaSettings& settings, const KVAssetRef* asset);

// The interface runtime's and the application's part in playing assets: the
// running asset players, the player's music preference and the element
// builders. Each builder answers a new element, or null when it fails.
class AssetPlayers {
public:
    // Steps every running asset player with the current time.
    virtual void ServiceAssetPlayers() = 0;
    virtual SoundVolume MusicVolume() = 0;
    virtual DisplayElement* BuildFill(const KVAssetRef& asset) = 0;
    virtual DisplayElement* BuildPictureSequence(const KVAssetRef& asset) = 0;
    virtual DisplayElement* BuildPaintedFill(const KVAssetRef& asset) = 0;
    // A movie smaller than the screen draws into *backdrop; with a slot that
    // holds none the builder makes one of the movie's size there and sets
    // *backdropOwned. A full-screen movie empties the slot. Null slots: the
    // movie draws itself wherever it is placed.
    virtual DisplayElement* BuildMovie(const KVAssetRef& asset, const ScaledTime& start, const ScaledTime& end,
                                       bool* loop, int32_t* movieResult, DisplayElement** backdrop,
                                       bool* backdropOwned) = 0;
    // The text of a text file asset; empty when it cannot be read.
    virtual SafeString ReadTextFile(const KVAssetRef& asset, int32_t flag) = 0;

protected:
    ~AssetPlayers() = default;
};

// What PlayAsset built, as it reports it through status.
enum AssetBuildStatus : int32_t {
    kBuiltMovie = 0,      // a movie or a sound
    kBuiltPicture = 1,    // a still picture or a coloured rectangle
    kBuiltAnimation = 2,  // a picture sequence
    kBuiltText = 3,
    kBuiltNothing = 4,
};

// The element that shows or plays the asset, started by its builder, or null
// for no asset, a format nothing plays, music while music is switched off, or
// a builder that fails. format is filled when given; status, when given, is
// filled whenever an asset was given, with kBuiltNothing for no element;
// movieResult is the movie builder's, and so are backdrop and backdropOwned
// (AssetPlayers::BuildMovie).
DisplayElement* PlayAsset(const MediaSettings& settings, AssetPlayers& players, const KVAssetRef* asset,
                          const ScaledTime& start, const ScaledTime& end, int32_t* status, uint32_t* format,
                          bool* loop, int32_t* movieResult, DisplayElement** backdrop, bool* backdropOwned);
// From the start to the end, with a loop request only when loop is set.
DisplayElement* PlayAssetSimple(const MediaSettings& settings, AssetPlayers& players, const KVAssetRef* asset,
                                bool loop);
// The text of a text asset ("String/Color" or "Text"); empty for any other.
SafeString& GetAssetText(SafeString& text, const MediaSettings& settings, AssetPlayers& players,
                         const KVAssetRef* asset, int32_t flag);

// The text as it is shown: every tab becomes four spaces; with mode 1 a
// carriage return next to a line feed is dropped and any other becomes a line
// feed. Mode 0 changes only the tabs.
SafeString NormalizeAssetText(const String& text, int32_t mode);

// The caption that stands for a ringing or knocking sound of the asset, or
// the empty text for an asset without one.
SafeString SoundCaptionText(int32_t assetId);
bool HasSoundCaption(int32_t assetId);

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
    // The third way: the asset's file name under the installation folder,
    // else under the disc root, whichever holds the file.
    static bool TryLocateByName(const MediaSettings& settings, const KVAssetRef* asset, Path& path,
                                uint32_t* first = nullptr, uint32_t* second = nullptr);

    // The longest disc root taken, in characters.
    static constexpr uint32_t kMaxRoot = 260;
};
