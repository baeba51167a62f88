// The application's part in playing assets: stepping the live asset players,
// the music volume, and the element builders, each of which makes the
// element of one asset format from the asset's located media (or its colour
// and rectangle), sets it up from the player's preferences and starts it;
// null when the media cannot be opened.
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "app/Application.h"
#include "app/AssetPresentation.h"
#include "app/HotspotChanges.h"
#include "content/AssetFormat.h"
#include "content/KVAssetRef.h"
#include "graphics/GWorldSurface.h"
#include "media/FillElement.h"
#include "media/HotspotMovieElement.h"
#include "media/MediaFileCache.h"
#include "media/MovieCache.h"
#include "media/MovieElement.h"
#include "media/PaintedFillElement.h"
#include "media/PicFlicFile.h"
#include "media/PictureSequenceElement.h"
#include "platform/FileAccess.h"
#include "runtime/AssetPlayerObject.h"
#include "runtime/PreferenceEffects.h"
#include "runtime/Preferences.h"
#include "screens/ScreenManager.h"

namespace {

constexpr int32_t kScreenWidth = 640;
constexpr int32_t kScreenHeight = 480;
constexpr int32_t kFullScreenWidth = 600;
constexpr int32_t kFullScreenHeight = 400;

using Locate = bool (*)(const MediaSettings&, const KVAssetRef*, Path&, uint32_t*, uint32_t*);
// The order matters beyond OpenInLocations: OpenMediaFileCached and BuildMovie use entries 0 and 1
// directly to look for files already open. A new entry placed in front would change which places
// they check.
constexpr Locate kLocations[] = {&MediaLocator::TryLocate, &MediaLocator::TryLocateAlt,
                                 &MediaLocator::TryLocateByName};

// The places tried in order until open accepts one; path, start and end are
// those of the accepted place.
template <class Open>
bool OpenInLocations(const MediaSettings& settings, const KVAssetRef& asset, Path& path, uint32_t& start,
                     uint32_t& end, Open open) {
    for (const Locate locate : kLocations) {
        // Each place gets fresh locals, so one that is located but then refused by open leaves
        // nothing behind in path, start or end.
        Path found;
        uint32_t from = 0;
        uint32_t to = 0;
        // Open runs only for a place that was located. A refusal by either moves on to the next
        // place and does not end the search.
        if (!locate(settings, &asset, found, &from, &to) || !open(found, from, to)) continue;
        path = found;
        start = from;
        end = to;
        return true;
    }
    return false;
}

// Both sides must reach the limit: a frame of 600 by 400 counts as full screen, one of 640 by 399
// does not.
bool IsFullScreen(const Rect& frame) {
    return frame.right - frame.left >= kFullScreenWidth && frame.bottom - frame.top >= kFullScreenHeight;
}

}  // namespace

// Each place is tried by opening the element itself, so on success the element is already open and
// needs no second Open. On failure path, start and end keep the values the caller gave them.
bool OpenAssetMedia(const MediaSettings& settings, const KVAssetRef& asset, DisplayElement& element, Path& path,
                    ScaledTime& start, ScaledTime& end) {
    uint32_t from = 0;
    uint32_t to = 0;
    const auto open = [&element](const Path& where, uint32_t, uint32_t) {
        return element.Open(String(where.Text()));
    };
    if (!OpenInLocations(settings, asset, path, from, to, open)) return false;
    // The time scale is asked for only after the open, when the element has its media. The located
    // range is in milliseconds: with a scale of 600, 1500 ms becomes 900 units.
    const auto scale = static_cast<uint32_t>(element.TimeScale());
    start = ScaledTime(Milliseconds(from), scale);
    end = ScaledTime(Milliseconds(to), scale);
    return true;
}

// Start and end may be null, and they are written only when a file is found. A caller that gets an
// empty path back must not read them as a range.
Path LocateAssetFile(const MediaSettings& settings, const KVAssetRef* asset, uint32_t* start, uint32_t* end) {
    if (asset == nullptr) return Path();
    Path path;
    uint32_t from = 0;
    uint32_t to = 0;
    if (!OpenInLocations(settings, *asset, path, from, to,
                         [](const Path& where, uint32_t, uint32_t) { return FileExists(where); })) {
        return Path();
    }
    if (start != nullptr) *start = from;
    if (end != nullptr) *end = to;
    return path;
}

// The located range is dropped here, so the caller gets the whole file, open for reading.
bool OpenAssetFile(const MediaSettings& settings, const KVAssetRef& asset, FileAccess& file) {
    Path path;
    uint32_t from = 0;
    uint32_t to = 0;
    return OpenInLocations(settings, asset, path, from, to, [&file](const Path& where, uint32_t, uint32_t) {
        return file.Open(where, FileAccess::kRead);
    });
}

// The returned reader belongs to the cache, so the caller must not delete it. Start and end come
// from this asset's own location even when the reader is shared, because several assets can use
// different ranges of one file.
PicFlicFile* OpenMediaFileCached(const MediaSettings& settings, const KVAssetRef& asset, uint32_t* start,
                                 uint32_t* end) {
    MediaFileCache& cache = TheMediaFileCache();
    // A file already open under the first or second place is used again.
    for (size_t i = 0; i < 2; ++i) {
        Path path;
        uint32_t from = 0;
        uint32_t to = 0;
        if (!kLocations[i](settings, &asset, path, &from, &to)) continue;
        // The cache is searched by path, so the asset has to be located first, but nothing is
        // opened in this loop.
        if (PicFlicFile* const kept = cache.Find(path)) {
            if (start != nullptr) *start = from;
            if (end != nullptr) *end = to;
            return kept;
        }
    }
    auto reader = std::make_unique<PicFlicFile>();
    Path path;
    uint32_t from = 0;
    uint32_t to = 0;
    // One reader serves for all the places, reopened on each until one succeeds. If none does, it
    // is destroyed on return and nothing enters the cache.
    if (!OpenInLocations(settings, asset, path, from, to, [&reader](const Path& where, uint32_t, uint32_t) {
            return reader->Reopen(where, FileAccess::kRead);
        })) {
        return nullptr;
    }
    if (start != nullptr) *start = from;
    if (end != nullptr) *end = to;
    // The plain pointer is taken before the move, since the unique pointer is empty afterwards.
    PicFlicFile* const opened = reader.get();
    cache.Add(path, std::move(reader));
    return opened;
}

// Without preferences the element keeps its own settings. Video quality is touched only at a root
// depth of 16, so a depth of 0, which BuildMovie passes when there is no screen manager, leaves it
// alone.
void ConfigureMovieElement(MovieElement& element, uint32_t format, const Preferences* preferences, int32_t rootDepth) {
    if (preferences == nullptr) return;
    if (rootDepth == 16) element.SetVideoHighQuality(preferences->HighQualityVideo());
    switch (format) {
        case AssetFormat::kQuickTimeAudio: element.SetVolume(preferences->EffectVolume()); break;
        case AssetFormat::kQuickTimeDialog:
        case AssetFormat::kQuickTimeMovie: element.SetVolume(preferences->DialogVolume()); break;
        case AssetFormat::kQuickTimeMusic: element.SetVolume(preferences->MusicVolume()); break;
        // A format not listed above keeps the volume the element already has.
        default: break;
    }
    if (preferences->ClosedCaptioning()) {
        element.ShowTextTracks(true);
        element.LoadTextTracks();
        element.SetTextHighQuality(preferences->SmoothText());
    } else {
        // Captions are turned off explicitly, because a movie from the cache may still show them
        // from an earlier use.
        element.ShowTextTracks(false);
    }
}

// Bounds must be known by now, so the element has to be open. BuildMovie calls this only for a
// frame with some area, so a movie without a picture never causes a backdrop to be made.
void PlaceMovie(MovieElement& element, bool range, DisplayElement** backdrop, bool* backdropOwned) {
    const Rect frame = element.GetBounds();
    if (!range && IsFullScreen(frame)) {
        const int32_t width = frame.right - frame.left;
        const int32_t height = frame.bottom - frame.top;
        // Half the spare space goes on each side: a movie of 600 by 400 gets left 20 and top 40.
        // One larger than the screen gets negative offsets and is cropped evenly, so 800 by 600
        // starts at -80, -60.
        const int32_t left = (kScreenWidth - width) / 2;
        const int32_t top = (kScreenHeight - height) / 2;
        element.SetBounds(Rect(left, top, left + width, top + height));
        // The backdrop the player was given stays: our screen shows a movie
        // only through an element, so a full-screen one with none would
        // play unseen.
        return;
    }
    if (backdrop == nullptr) return;
    // A backdrop already in the slot is used as it is, and its size is not compared with the
    // movie's frame.
    if (*backdrop == nullptr) {
        auto* const world = new GWorldSurface;
        const SurfaceRef surface(world);
        // If the surface cannot be created the slot stays null, and the movie is left without a
        // target instead of failing.
        if (world->Create(frame, PixelDepth(32), PixelFormat(0), nullptr, nullptr, false)) {
            auto made = std::make_unique<FillElement>(surface);
            made->SetBounds(frame);
            *backdrop = made.release();
            // The flag is set only for a backdrop made here and is never cleared, so the caller
            // must start it at false to learn who has to free the backdrop.
            if (backdropOwned != nullptr) *backdropOwned = true;
        }
    }
    if (*backdrop != nullptr) element.SetTargetElement(*backdrop);
}

void PrepareMovieRange(bool load, MovieElement& element) {
    const auto scale = static_cast<uint32_t>(element.TimeScale());
    ScaledTime start(scale, 0);
    ScaledTime end(scale, 0);
    // Without a selection the range runs to the movie's full duration.
    if (!element.GetSelection(start, end)) end = element.Duration();
    element.LoadRange(start, end, load ? 1 : 0, 0);
}

// An empty result can mean a missing file, one too large, a failed read or a text that is really
// empty; the caller cannot tell these apart.
SafeString ReadTextFileAsset(const MediaSettings& settings, const KVAssetRef& asset, int32_t mode) {
    FileAccess file;
    if (!OpenAssetFile(settings, asset, file)) return SafeString();
    const uint32_t size = file.Size();
    // A text this large is no text of the game: it is refused, not read.
    if (size > kMaxTextAssetBytes) {
        std::fprintf(stderr, "kestro: text file %s of %u bytes is larger than %u bytes, read as empty\n",
                     asset.GetFileName().Text(), size, kMaxTextAssetBytes);
        return SafeString();
    }
    // The buffer starts as zeros, so after a failed read the cut at the first zero byte below
    // leaves an empty text.
    std::string bytes(size, '\0');
    uint32_t read = 0;
    // A short read is cut to the bytes that arrived.
    if (size != 0 && file.Read(bytes.data(), size, &read)) bytes.resize(read);
    // The text ends at its first zero byte: five bytes holding "ab", a zero and "cd" keep only
    // "ab".
    bytes.resize(std::char_traits<char>::length(bytes.c_str()));
    return NormalizeAssetText(String(bytes.c_str()), mode);
}

DisplayElement* Application::BuildFill(const KVAssetRef& asset)
{
    AssetColor colour;
    AssetRect area;
    asset.GetColorRect(colour, area);
    const Rect rect(area.left, area.top, area.right, area.bottom);
    // An empty or reversed rectangle makes no element: left 10 with right 10 is refused, as is
    // left 10 with right 5.
    if (rect.right <= rect.left || rect.bottom <= rect.top) return nullptr;
    auto element = std::make_unique<FillElement>();
    // A result of 0 means the fill failed, and the element is then freed on return.
    if (Element::FillRectColor(*element, Color(colour.red, colour.green, colour.blue), rect, PixelDepth(32)) == 0) {
        return nullptr;
    }
    return element.release();
}

// The reader stays with the media file cache; only the returned element passes to the caller.
DisplayElement* Application::BuildPictureSequence(const KVAssetRef& asset)
{
    if (fMediaSettings == nullptr) return nullptr;
    uint32_t start = 0;
    uint32_t end = 0;
    PicFlicFile* const reader = OpenMediaFileCached(*fMediaSettings, asset, &start, &end);
    if (reader == nullptr) return nullptr;
    auto element = std::make_unique<PictureSequenceElement>(AssetPaint(asset, fPreferences.get()));
    // A file stored without a range plays whole.
    const uint32_t last = end == 0 ? UINT32_MAX : end;
    if (!element->Load(*reader, start, last)) return nullptr;
    if (element->Count() == 1) {
        // One picture is a still: its own element, without the time line.
        DisplayElement* const still = element->EntryAt(0)->fElement;
        // The entry is taken out before returning because the sequence is destroyed here, while
        // its picture goes on to the caller.
        element->RemoveAt(0);
        return still;
    }
    element->Play(1);
    return element.release();
}

DisplayElement* Application::BuildPaintedFill(const KVAssetRef& asset)
{
    if (fMediaSettings == nullptr) return nullptr;
    auto element = std::make_unique<PaintedFillElement>(AssetPaint(asset, fPreferences.get()));
    Path path;
    // OpenAssetMedia has to be given a range to fill, but a painted fill has no use for it.
    ScaledTime start(1000, 0);
    ScaledTime end(1000, 0);
    if (!OpenAssetMedia(*fMediaSettings, asset, *element, path, start, end)) return nullptr;
    return element.release();
}

// The steps depend on their order: find or open the movie, configure and place it, settle its
// range, then set looping and selection before Play. A shared movie may carry state from an
// earlier use, so everything after the opening is done for kept and new movies alike.
DisplayElement* Application::BuildMovie(const KVAssetRef& asset, const ScaledTime& start, const ScaledTime& end,
                                        bool* loop, int32_t* movieResult, DisplayElement** backdrop,
                                        bool* backdropOwned)
{
    // Cleared first, so that each early return reports 0; it becomes 1 only once Play has been
    // called.
    if (movieResult != nullptr) *movieResult = 0;
    if (fMediaSettings == nullptr) return nullptr;
    const uint32_t format = GetAssetFormat(*fMediaSettings, &asset);
    // Sharing is decided by the asset's own format, while volume and the named range follow the
    // format that GetAssetFormat works out with the settings.
    const bool flic = asset.GetFormat() == AssetFormat::kQuickTimeFlic;
    MovieCache& cache = TheMovieCache();
    MovieElement* element = nullptr;
    uint32_t fromMs = 0;
    uint32_t toMs = 0;
    uint32_t scale = 1000;
    Path cachedPath;
    if (flic) {
        for (size_t i = 0; i < 2 && element == nullptr; ++i) {
            if (kLocations[i](*fMediaSettings, &asset, cachedPath, &fromMs, &toMs)) {
                // A hit also gives the movie's time scale, since a kept movie does not pass
                // through OpenAssetMedia, where a new one gets its range and scale.
                element = cache.Find(cachedPath, &scale);
            }
        }
    }
    const bool cached = element != nullptr;
    if (!cached) {
        std::unique_ptr<MovieElement> made;
        if (asset.HasHotspots()) {
            auto hotspots = std::make_unique<HotspotMovieElement>();
            // Its hotspots' comings and goings wait in the hotspot change list.
            hotspots->SetOnBegin(&HotspotEntered);
            hotspots->SetOnEnd(&HotspotLeft);
            made = std::move(hotspots);
        } else {
            made = std::make_unique<MovieElement>();
        }
        Path path;
        ScaledTime from(1000, 0);
        ScaledTime to(1000, 0);
        if (!OpenAssetMedia(*fMediaSettings, asset, *made, path, from, to)) return nullptr;
        // The range goes back to milliseconds so that kept and new movies share the code below,
        // which converts it to the movie's scale.
        fromMs = from.ToMilliseconds().Value();
        toMs = to.ToMilliseconds().Value();
        scale = static_cast<uint32_t>(made->TimeScale());
        // Preloading happens only for a newly opened movie, and before this method has set any
        // selection.
        if (asset.GetFlag7()) PrepareMovieRange(true, *made);
        element = made.release();
        // From here a flic must be given back through the cache. Any other movie belongs to this
        // method until it is returned.
        if (flic) cache.Add(path, element, scale);
    } else if (asset.HasHotspots()) {
        // A kept movie is not opened again, so the hotspots are loaded from the path under which
        // it was found.
        if (auto* const hotspots = dynamic_cast<HotspotMovieElement*>(element)) hotspots->LoadHotspots(String(cachedPath.Text()));
    }
    // An element that fails from here on is given back, never left half made.
    const auto giveBack = [&cache, cached, flic, element]() {
        // This test must match the one that decides on cache.Add: deleting a kept movie would
        // leave the cache with a dangling pointer.
        if (cached || flic) {
            cache.Release(element);
        } else {
            delete element;
        }
    };
    const int32_t rootDepth = fScreenManager != nullptr ? fScreenManager->RootElement().GetDepth().Value() : 0;
    ConfigureMovieElement(*element, format, fPreferences.get(), rootDepth);
    const bool range = asset.GetFlag6();
    const Rect frame = element->GetBounds();
    if (frame.right > frame.left && frame.bottom > frame.top) {
        PlaceMovie(*element, range, backdrop, backdropOwned);
    }
    ScaledTime from(Milliseconds(fromMs), scale);
    ScaledTime to(Milliseconds(toMs), scale);
    // The caller's range is used only when the stored one is empty or reversed and the caller's is
    // not: stored 0 to 0 with a caller's 2000 to 5000 takes the latter.
    if (!ScaledTime::Less(from, to) && ScaledTime::Less(start, end)) {
        // No range stored with the file: the caller's, in the movie's scale.
        from = start;
        to = end;
    }
    // A single moment is widened by one unit, 900 to 900 becoming 900 to 901. Otherwise it would
    // count as no range and the whole file would play.
    if (range && ScaledTime::Equal(from, to)) to = ScaledTime(scale, to.Count() + 1);
    // For this format the range given with the file name replaces whatever was settled above. If
    // both ends stay 0, the selection is cleared and the whole file plays.
    if (format == AssetFormat::kQuickTimeMovie) {
        uint32_t namedStart = 0;
        uint32_t namedEnd = 0;
        asset.GetFileName(&namedStart, &namedEnd);
        from = ScaledTime(Milliseconds(namedStart), scale);
        to = ScaledTime(Milliseconds(namedEnd), scale);
    }
    if (!element->IsOpen()) {
        giveBack();
        return nullptr;
    }
    // Either the asset's flag or the caller's request is enough to loop. The caller's flag is only
    // read.
    const bool looping = asset.GetFlag3() || (loop != nullptr && *loop);
    if (looping) {
        element->LoopForever();
    } else {
        // Said explicitly, since a kept movie may still be looping from its last use.
        element->NoLoop();
    }
    // Our movie element opens the whole file, so a known range is selected
    // with or without the range flag: a clip that shares its file with others
    // would otherwise play on into theirs. No range plays the whole file.
    if (ScaledTime::Less(from, to) && (range || !ScaledTime::Equal(from, to))) {
        element->SetSelection(from, to);
    } else {
        element->ClearSelection();
    }
    element->Play(1);
    if (movieResult != nullptr) *movieResult = 1;
    return element;
}

SafeString Application::ReadTextFile(const KVAssetRef& asset, int32_t flag)
{
    if (fMediaSettings == nullptr) return SafeString();
    return ReadTextFileAsset(*fMediaSettings, asset, flag);
}

// The leading colons reach the free function; without them the name would find this method, which
// takes no argument.
void Application::ServiceAssetPlayers() { ::ServiceAssetPlayers(1); }

SoundVolume Application::MusicVolume()
{
    // Without preferences music plays at full volume, the same value DefaultPreferences starts
    // with.
    return fPreferences != nullptr ? fPreferences->MusicVolume() : SoundVolume(SoundVolume::kMax);
}
