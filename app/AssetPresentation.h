#pragma once

// How the application presents assets: where an asset's media is opened from,
// the paint a picture is drawn with, and how a movie is set up and placed on
// the screen. The element builders of the application use them; each is also
// usable on its own.
// (1) A media file is looked for in three places in order: where TryLocate
//     puts it, where TryLocateAlt does, and by its name (TryLocateByName).
// (2) Flic movies are shared through TheMovieCache and picture-flic files
//     through TheMediaFileCache; a user of a shared movie releases it there.

#include <cstdint>
#include <memory>

#include "core/Milliseconds.h"
#include "core/Paint.h"
#include "core/Path.h"
#include "core/String.h"

class DisplayElement;
class FileAccess;
class KVAssetRef;
class MovieElement;
class PicFlicFile;
class Preferences;
struct MediaSettings;

// The longest text file asset read; a larger one reads empty.
constexpr uint32_t kMaxTextAssetBytes = 1024 * 1024;

// Opens the element on the first place it accepts; start and end become the
// located range in the element's own time scale.
bool OpenAssetMedia(const MediaSettings& settings, const KVAssetRef& asset, DisplayElement& element, Path& path,
                    ScaledTime& start, ScaledTime& end);
// The first place whose file exists; empty when none.
Path LocateAssetFile(const MediaSettings& settings, const KVAssetRef* asset, uint32_t* start, uint32_t* end);
bool OpenAssetFile(const MediaSettings& settings, const KVAssetRef& asset, FileAccess& file);
// The reader kept for the asset's file, opened and kept on first use; null
// when no place opens.
PicFlicFile* OpenMediaFileCached(const MediaSettings& settings, const KVAssetRef& asset, uint32_t* start,
                                 uint32_t* end);

// Quality, volume by format and captions from the player's preferences.
void ConfigureMovieElement(MovieElement& element, uint32_t format, const Preferences* preferences, int32_t rootDepth);
// A full-screen movie (at least 600 by 400, no range flag) is centred in the
// 640 by 480 game frame and the backdrop slot emptied; any other gets a
// backdrop of its frame's size made when the slot holds none, and draws into
// the backdrop there is.
void PlaceMovie(MovieElement& element, bool range, DisplayElement** backdrop, bool* backdropOwned);
// Preloads (load set) or releases the movie's play range, or all of it.
void PrepareMovieRange(bool load, MovieElement& element);

// A text file asset's text in the mode; empty when no place opens or the file
// is larger than kMaxTextAssetBytes.
SafeString ReadTextFileAsset(const MediaSettings& settings, const KVAssetRef& asset, int32_t mode);
