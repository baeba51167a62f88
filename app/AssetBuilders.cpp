// The application's part in playing assets: stepping the live asset players,
// the music volume, and the element builders, each of which makes the
// element of one asset format from the asset's located file (or its colour
// and rectangle), starts it, and answers null when it cannot be opened.
#include <memory>

#include "app/Application.h"
#include "app/Preferences.h"
#include "content/KVAssetRef.h"
#include "media/FillElement.h"
#include "media/HotspotMovieElement.h"
#include "media/MovieElement.h"
#include "media/PaintedFillElement.h"
#include "media/PictureSequenceElement.h"
#include "runtime/AssetPlayerObject.h"

namespace {

// Opens the element on the asset's file, tried where TryLocate places it and
// then where TryLocateAlt does.
bool OpenLocated(DisplayElement& element, const MediaSettings* settings, const KVAssetRef& asset)
{
    if (settings == nullptr) return false;
    Path path;
    if (MediaLocator::TryLocate(*settings, &asset, path) && element.Open(String(path.Text()))) return true;
    return MediaLocator::TryLocateAlt(*settings, &asset, path) && element.Open(String(path.Text()));
}

}  // namespace

DisplayElement* Application::BuildFill(const KVAssetRef& asset)
{
    AssetColor colour;
    AssetRect area;
    asset.GetColorRect(colour, area);
    auto element = std::make_unique<FillElement>();
    const Rect rect(area.left, area.top, area.right, area.bottom);
    if (Element::FillRectColor(*element, Color(colour.red, colour.green, colour.blue), rect, PixelDepth(32)) == 0) {
        return nullptr;
    }
    return element.release();
}

DisplayElement* Application::BuildPictureSequence(const KVAssetRef& asset)
{
    auto element = std::make_unique<PictureSequenceElement>();
    if (!OpenLocated(*element, fMediaSettings.get(), asset)) return nullptr;
    element->Play(1);
    return element.release();
}

DisplayElement* Application::BuildPaintedFill(const KVAssetRef& asset)
{
    auto element = std::make_unique<PaintedFillElement>();
    if (!OpenLocated(*element, fMediaSettings.get(), asset)) return nullptr;
    return element.release();
}

DisplayElement* Application::BuildMovie(const KVAssetRef& asset, const ScaledTime& start, const ScaledTime& end,
                                        bool* loop, int32_t* movieResult)
{
    if (movieResult != nullptr) *movieResult = 0;
    std::unique_ptr<MovieElement> element =
        asset.HasHotspots() ? std::make_unique<HotspotMovieElement>() : std::make_unique<MovieElement>();
    if (!OpenLocated(*element, fMediaSettings.get(), asset)) return nullptr;
    if (ScaledTime::Less(start, end)) {
        // The element takes times in its movie's own scale only.
        const auto scale = static_cast<uint32_t>(element->TimeScale());
        ScaledTime from(scale, 0);
        ScaledTime to(scale, 0);
        from = start;
        to = end;
        element->SetSelection(from, to);
    }
    if (loop != nullptr && *loop) element->LoopForever();
    element->Play(1);
    if (movieResult != nullptr) *movieResult = 1;
    return element.release();
}

void Application::ServiceAssetPlayers() { ::ServiceAssetPlayers(1); }

SoundVolume Application::MusicVolume()
{
    return fPreferences != nullptr ? fPreferences->MusicVolume() : SoundVolume(SoundVolume::kMax);
}
