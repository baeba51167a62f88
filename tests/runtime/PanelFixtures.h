#pragma once

// A running game for the panel tests: stored picture and movie assets whose
// elements the players build (pictures as graphics worlds of a chosen size and
// colour, movies as elements that play until stopped), a screen manager, and
// preferences whose flashlight choices the test sets.

#include <gtest/gtest.h>

#include <memory>

#include "app/DefaultPreferences.h"
#include "content/KVAssetRef.h"
#include "core/Color.h"
#include "core/Paint.h"
#include "graphics/GraphicsSurfaceKinds.h"
#include "media/AssetPlaying.h"
#include "media/FillElement.h"
#include "runtime/ClipObject.h"
#include "screens/ScreenManager.h"
#include "tests/content/WorldTestSupport.h"
#include "tests/media/MediaFixtures.h"
#include "tests/runtime/RuntimeFixtures.h"

namespace panel_fixtures {

// A movie element that plays until it is stopped.
class PlayingElement : public FillElement {
public:
    void Play(int32_t) override { fPlaying = true; }
    void Stop() override { fPlaying = false; }
    bool IsPlaying() override { return fPlaying; }
    bool IsOpen() override { return true; }

    bool fPlaying = false;
};

// Pictures are graphics worlds of fSize filled with fColour, their top-left
// pixel fKeyPixel coloured with fKey and their fill transparent on fKey when
// fKeyed is set; movies start playing.
class PanelPlayers final : public AssetPlayers {
public:
    void ServiceAssetPlayers() override {}
    SoundVolume MusicVolume() override { return SoundVolume(100); }
    DisplayElement* BuildFill(const KVAssetRef&) override { return nullptr; }
    DisplayElement* BuildPictureSequence(const KVAssetRef&) override { return nullptr; }
    DisplayElement* BuildPaintedFill(const KVAssetRef&) override
    {
        SurfaceRef surface = media_test::MakeWorld(Rect(0, 0, fSize.width, fSize.height), fColour);
        auto* const picture = new FillElement(surface);
        if (fKeyed) {
            Element::FillRect(*picture, fKey, Rect(0, 0, 1, 1));
            picture->SetFill(Paint(fKey));
        }
        return picture;
    }
    DisplayElement* BuildMovie(const KVAssetRef&, const ScaledTime&, const ScaledTime&, bool*, int32_t*,
                               DisplayElement**, bool*) override
    {
        auto* const movie = new PlayingElement();
        movie->Play(1);
        return movie;
    }
    SafeString ReadTextFile(const KVAssetRef&, int32_t) override { return SafeString(); }

    Size fSize{40, 20};
    Color fColour{255, 255, 255};
    bool fKeyed = false;
    Color fKey{0, 0, 255};
};

class PanelTest : public WorldFixture {
protected:
    PanelTest()
    {
        InstallGraphicsSurfaceKinds();
        fWorld = std::make_unique<runtime_fixtures::RuntimeWorld>();
        fWorld->fContext.fMediaSettings = &fSettings;
        fWorld->fContext.fAssetPlayers = &fPlayers;
        fWorld->fContext.fScreenManager = fScreen.get();
        // No beam factor unless a test chooses one.
        fPreferences.SetFlashlightBeam('X');
        fPreferences.SetFlashlightBrightness('M');
        fWorld->fContext.fPreferences = &fPreferences;
    }
    ~PanelTest() override
    {
        // The panels leave the panel layer as they end: the screen outlives them.
        fWorld.reset();
        fScreen.reset();
    }

    int32_t StoredAsset(const char* file)
    {
        ObjectRef<KVAssetRef> asset = Add(new KVAssetRef());
        asset->SetFile(String(file));
        return asset->fID;
    }
    // Activates the object and delivers everything that follows.
    template <class Object>
    Object* Live(Object* object)
    {
        fWorld->fQueue.PostAttach(object);
        fWorld->Pump();
        return object;
    }
    void Post(ScreenEvent* event)
    {
        fWorld->fQueue.Post(event);
        fWorld->Pump();
    }
    ElementList& PanelLayer() { return fScreen->LayerOf(ScreenManager::Layer::kPanel); }

    MediaSettings fSettings;
    PanelPlayers fPlayers;
    DefaultPreferences fPreferences;
    std::unique_ptr<ScreenManager> fScreen = std::make_unique<ScreenManager>();
    std::unique_ptr<runtime_fixtures::RuntimeWorld> fWorld;
};

}  // namespace panel_fixtures
