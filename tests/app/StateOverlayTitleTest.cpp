// The gun's overlay on the test title, run as the program assembles the game
// (headless, the game opening at the range): the range's left post draws
// the gun, whose overlay loops the gun's sight at the view area's corner; a
// click on the range movie's hotspot runs its command under the overlay (the
// shot plays, the view is reopened, the overlay stays); the right post puts
// the gun away, and the range is shown whole again.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>

#include "app/Application.h"
#include "content/KVAssetRef.h"
#include "content/KVView.h"
#include "core/LayoutConstants.h"
#include "host/MovieSource.h"
#include "host/PngFile.h"
#include "host/headless/HeadlessHost.h"
#include "host/headless/InputScript.h"
#include "host/quickdraw/PictReader.h"
#include "host/raster/PixelBuffer.h"
#include "platform/QuickTimeMovies.h"
#include "program/Entry.h"
#include "program/ScriptPlayer.h"
#include "runtime/AssetPlayerObject.h"
#include "runtime/HotspotButton.h"
#include "runtime/InventoryObjects.h"
#include "runtime/RegisteredAssets.h"
#include "runtime/RuntimeObjectTable.h"
#include "runtime/StateOverlay.h"
#include "tests/app/AppFixture.h"
#include "tests/app/PicturesAlone.h"
#include "tools/make-test-title-src/TestTitlePictures.h"
#include "tools/make-test-title-src/TestTitleRangeMedia.h"

namespace KESTRO_UNITY_ID {

namespace fs = std::filesystem;

constexpr int32_t kGunValue = 9;
constexpr int32_t kShotAsset = 28456;
// The sight as the overlay's player places it.
const Rect kSightArea(kLayoutInset.left, kLayoutInset.top, kLayoutInset.left + kGunSightWidth,
                      kLayoutInset.top + kGunSightHeight);

// The range's view band on the screen (the frame, with the screen at its
// corner). The script's clicks: the left post (70, 290), the hotspot
// (370, 220), the right post (570, 290).
const Rect kBand(kLayoutInset.left, kLayoutInset.top, kLayoutInset.left + kViewPictureWidth,
                 kLayoutInset.top + kViewPictureHeight);

// The game opens on the range; the script draws the gun, clicks the hotspot
// under the overlay and puts the gun away, with a shot after each.
constexpr const char* kScript =
    "wait 3000\n"
    "move 500 95\n"
    "press\n"
    "release\n"
    "wait 500\n"
    "shot range\n"
    "move 70 290\n"
    "press\n"
    "release\n"
    "wait 200\n"
    "shot drawn\n"
    "move 370 220\n"
    "press\n"
    "release\n"
    "wait 200\n"
    "shot fired\n"
    "move 570 290\n"
    "press\n"
    "release\n"
    "wait 200\n"
    "shot away\n";

using kestro::test::MovieFrameAlone;
using kestro::test::PictFileAlone;
using kestro::test::PictureAlone;

// How many pixels of the area differ from the picture drawn alone there,
// leaving out the part that another picture covers.
int64_t AreaDifferences(const kestro::host::RgbImage& frame, const Rect& area, const PictureAlone& alone,
                        const Rect& covered = Rect())
{
    int64_t differences = 0;
    for (int32_t y = area.top; y < area.bottom; ++y) {
        for (int32_t x = area.left; x < area.right; ++x) {
            if (covered.Contains(Point(x, y))) continue;
            const uint32_t shown = frame.pixels[static_cast<size_t>(y) * static_cast<size_t>(frame.width) +
                                                static_cast<size_t>(x)] &
                                   0xFFFFFF;
            if (shown != alone(x - area.left, y - area.top)) ++differences;
        }
    }
    return differences;
}

// What the runtime table holds at a shot.
struct Seen {
    bool rangeInView = false;
    bool overlay = false;
    bool sightPlays = false;
    bool shotPlays = false;
    bool hotspotButton = false;
    int32_t inHand = 0;
};

class StateOverlayTitleTest : public ShotsFixture {
protected:
    void SetUp() override
    {
        ShotsFixture::SetUp();
        // The game opens on the range instead of the pier.
        Install({{"<harbour> <pier> <pier-end> <pier-north>", "<alley> <alley-end> <alley-corner> <range>"}});
    }

    Seen Look(Application& application)
    {
        Seen seen;
        RuntimeObjectTable& table = *application.RuntimeObjects();
        if (RuntimeObject* const view = table.FirstOfKind(kViewKind)) {
            const auto* const definition = dynamic_cast<const KVView*>(view->GetDefinition());
            ObjectRef<KVAssetRef> first = definition != nullptr ? definition->GetFirstAsset() : ObjectRef<KVAssetRef>();
            seen.rangeInView = !first.IsNull() && std::string(first->GetFileName().Text()) == kRangeMovieName;
        }
        auto* const overlay = dynamic_cast<StateOverlay*>(table.FirstOfKind(kRectangleKind));
        seen.overlay = overlay != nullptr;
        seen.sightPlays = overlay != nullptr && overlay->Player() != nullptr &&
                          overlay->Player()->AssetId() == RegisteredAssets().fGunAssets[2];
        for (RuntimeObject* const player : table.Snapshot(kAssetPlayerKind)) {
            seen.shotPlays = seen.shotPlays || player->AssetId() == kShotAsset;
        }
        for (RuntimeObject* const button : table.Snapshot(kHotspotButtonKind)) {
            const auto* const hotspot = dynamic_cast<HotspotButton*>(button);
            seen.hotspotButton = seen.hotspotButton || (hotspot != nullptr && hotspot->Hotspot().Id() == kRangeHotspotNumber);
        }
        seen.inHand = GetCurrentInventoryValue();
        return seen;
    }
};

TEST_F(StateOverlayTitleTest, TheGunsOverlayShowsItsSightTakesTheHotspotAndLeavesTheRangeWhole)
{
    std::string error;
    const auto steps = kestro::host::InputScript::Parse(kScript, &error);
    ASSERT_TRUE(steps.has_value()) << error;
    std::map<std::string, Seen> seen;
    std::unique_ptr<ScriptPlayer> player;
    kestro::host::HostPaths paths;
    paths.installFolder = Installed();
    paths.userDataFolder = User();
    paths.desktopFolder = Desktop();
    fs::create_directories(Desktop());
    HeadlessRun run;
    run.beforeStart = [&](Application& application, kestro::host::HeadlessHost& host) {
        player = std::make_unique<ScriptPlayer>(application, host, Shots());
        player->Begin(*steps);
        application.SetModalWait([&player](uint32_t milliseconds) { return player->ModalWait(milliseconds); });
    };
    run.beforeLoop = [&](Application& application, kestro::host::HeadlessHost&) {
        std::string why;
        while (!player->Done()) {
            const kestro::host::InputStep& step = (*steps)[player->Next()];
            if (!player->PlayNext(&why)) {
                ADD_FAILURE() << why;
                return false;
            }
            if (step.kind == kestro::host::InputStep::Kind::Shot) seen[step.name] = Look(application);
        }
        return true;
    };
    ASSERT_EQ(RunHeadless(paths, run, &error), 0) << error;

    ASSERT_EQ(seen.size(), 4u);
    EXPECT_TRUE(seen["range"].rangeInView);
    EXPECT_TRUE(seen["range"].hotspotButton) << "the range movie's hotspot is live";
    EXPECT_FALSE(seen["range"].overlay);

    EXPECT_TRUE(seen["drawn"].overlay) << "drawing the gun attaches its overlay";
    EXPECT_TRUE(seen["drawn"].sightPlays);
    EXPECT_EQ(seen["drawn"].inHand, kGunValue);

    EXPECT_TRUE(seen["fired"].shotPlays) << "the hotspot's command under the overlay plays the shot";
    EXPECT_TRUE(seen["fired"].rangeInView) << "and reopens the view";
    EXPECT_TRUE(seen["fired"].overlay);
    EXPECT_TRUE(seen["fired"].sightPlays);

    EXPECT_FALSE(seen["away"].overlay) << "putting the gun away ends the overlay";
    EXPECT_FALSE(seen["away"].sightPlays);
    EXPECT_TRUE(seen["away"].rangeInView);
    EXPECT_NE(seen["away"].inHand, kGunValue);

    const PictureAlone range = MovieFrameAlone(Installed() / kRangeMovieName, 0);
    const PictureAlone sight =
        PictFileAlone(ReadHostFile(Installed() / kGunSightName), kGunSightWidth, kGunSightHeight);
    for (const char* name : {"range", "drawn", "fired", "away"}) {
        const auto frame = kestro::host::ReadPng(Shots() / (std::string(name) + ".png"));
        ASSERT_TRUE(frame.has_value()) << name;
        const bool sightShown = seen[name].overlay;
        if (sightShown) {
            EXPECT_EQ(AreaDifferences(*frame, kSightArea, sight), 0) << name << ": the sight at the view area's corner";
        }
        EXPECT_EQ(AreaDifferences(*frame, kBand, range, sightShown ? kSightArea : Rect()), 0)
            << name << ": the range " << (sightShown ? "beside the sight" : "whole");
    }
}

}  // namespace KESTRO_UNITY_ID
