// The state overlay: its media while shown, the pointer over it, the sound
// a click plays at the locations that have one, the wait for the restarted
// media's end through the host's wait, and the click handed on to the view.

#include "runtime/StateOverlay.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/KVAssetRef.h"
#include "media/FillElement.h"
#include "runtime/AssetPlayerObject.h"
#include "runtime/ClipObject.h"
#include "runtime/RegisteredAssets.h"
#include "screens/ScreenEvent.h"
#include "screens/ScreenManager.h"
#include "tests/content/WorldTestSupport.h"
#include "tests/runtime/RuntimeFixtures.h"

namespace KESTRO_UNITY_ID {

using namespace runtime_fixtures;

// A looping movie that ends 30 ms of the test's clock after it was started;
// only the host's wait moves that clock.
class ClockedMovie : public FillElement {
public:
    explicit ClockedMovie(const uint32_t& clock) : fClock(clock) {}
    void Play(int32_t) override
    {
        fPlaying = true;
        fStartedAt = fClock;
    }
    void Stop() override { fPlaying = false; }
    bool IsPlaying() override { return fPlaying; }
    bool IsDone() override { return fPlaying && fClock - fStartedAt >= 30; }
    bool IsOpen() override { return true; }

private:
    const uint32_t& fClock;
    uint32_t fStartedAt = 0;
    bool fPlaying = false;
};

class ClockedPlayers final : public AssetPlayers {
public:
    void ServiceAssetPlayers() override {}
    SoundVolume MusicVolume() override { return SoundVolume(100); }
    DisplayElement* BuildFill(const KVAssetRef&) override { return nullptr; }
    DisplayElement* BuildPictureSequence(const KVAssetRef&) override { return nullptr; }
    DisplayElement* BuildPaintedFill(const KVAssetRef&) override { return nullptr; }
    DisplayElement* BuildMovie(const KVAssetRef&, const ScaledTime&, const ScaledTime&, bool*, int32_t*,
                               DisplayElement**, bool*) override
    {
        return new ClockedMovie(fClock);
    }
    SafeString ReadTextFile(const KVAssetRef&, int32_t) override { return SafeString(); }

    uint32_t fClock = 0;
};

constexpr int32_t kReactionAssets[] = {19654, 43070, 19656};
constexpr int32_t kViewId = 900;

class StateOverlayTest : public WorldFixture {
protected:
    StateOverlayTest()
    {
        ObjectRef<KVAssetRef> loop = Add(new KVAssetRef());
        loop->SetFile(String("overlay.mov"));
        RegisteredAssets().fGunAssets[2] = loop->fID;
        for (const int32_t id : kReactionAssets) {
            auto* const asset = new KVAssetRef();
            asset->fID = id;
            asset->SetFile(String("reaction.mov"));
            Add(asset);
        }
        ScreenManagerHooks hooks;
        hooks.fWait = [this](uint32_t milliseconds) {
            fPlayers.fClock += milliseconds;
            ++fWaits;
            return true;
        };
        fScreen.SetHooks(std::move(hooks));
        fWorld = std::make_unique<RuntimeWorld>();
        fWorld->fContext.fMediaSettings = &fSettings;
        fWorld->fContext.fAssetPlayers = &fPlayers;
        fWorld->fContext.fScreenManager = &fScreen;
    }
    ~StateOverlayTest() override
    {
        fWorld.reset();
        ReleaseRegisteredAssets();
    }

    StateOverlay* ShownOverlay()
    {
        auto* const overlay = new StateOverlay();
        fWorld->fQueue.PostAttach(overlay);
        fWorld->Pump();
        return overlay;
    }
    // The asset ids of the players waiting in the queue to be attached.
    std::vector<int32_t> QueuedPlayers()
    {
        std::vector<int32_t> ids;
        for (uint32_t index = 0; index < fWorld->fQueue.Count(); ++index) {
            ScreenEvent* const event = fWorld->fQueue.EventAt(static_cast<int32_t>(index));
            const RuntimeObject* const target = event->GetTarget();
            if (event->GetKind() == kActivationEvent && target != nullptr && target->GetKind() == kAssetPlayerKind) {
                ids.push_back(target->AssetId());
            }
        }
        return ids;
    }

    MediaSettings fSettings;
    ClockedPlayers fPlayers;
    ScreenManager fScreen;
    int32_t fWaits = 0;
    std::unique_ptr<RuntimeWorld> fWorld;
};

// Shown, the overlay has a player of its own loop the gun's asset at the
// view area's corner; hidden, it ends the player, which leaves the table.
TEST_F(StateOverlayTest, ShowingPlaysTheGunsAssetAndHidingEndsItsPlayer)
{
    StateOverlay* const overlay = ShownOverlay();
    AssetPlayerObject* const player = overlay->Player();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->AssetId(), RegisteredAssets().fGunAssets[2]);
    EXPECT_EQ(player->Owner(), overlay);
    EXPECT_TRUE(player->HasPosition());
    EXPECT_EQ(player->ScenePosition(), Point(20, 90));
    ASSERT_NE(overlay->MediaElement(), nullptr);
    EXPECT_TRUE(overlay->MediaElement()->IsPlaying());
    EXPECT_EQ(fWorld->fTable.Snapshot(kAssetPlayerKind), std::vector<RuntimeObject*>{player});
    EXPECT_EQ(overlay->HitArea(), Rect(20, 90, 620, 330));
    EXPECT_EQ(overlay->HitMode(), 7);

    fWorld->fQueue.PostHide(overlay);
    fWorld->Pump();
    EXPECT_EQ(overlay->Player(), nullptr);
    EXPECT_TRUE(fWorld->fTable.Snapshot(kAssetPlayerKind).empty());
    EXPECT_TRUE(fWorld->fTable.Snapshot(kMediaObjectKind).empty());
}

// A player that something else ended is no longer the overlay's: the overlay
// neither restarts nor ends it.
TEST_F(StateOverlayTest, APlayerEndedElsewhereIsLetGo)
{
    StateOverlay* const overlay = ShownOverlay();
    AssetPlayerObject* const player = overlay->Player();
    ASSERT_NE(player, nullptr);
    fWorld->fQueue.PostDetachAndHide(player);
    fWorld->Pump();
    ASSERT_TRUE(fWorld->fTable.Snapshot(kAssetPlayerKind).empty());
    EXPECT_EQ(overlay->Player(), nullptr);
    EXPECT_EQ(overlay->MediaElement(), nullptr);
    StopPanelMedia(overlay, 1);
    fWorld->fQueue.PostHide(overlay);
    fWorld->Pump();
    EXPECT_EQ(fWorld->fQueue.Count(), 0u);
}

// The pointer over the overlay is the alternate one until the pointer
// leaves or the overlay ends; entering asks for the pointer of the overlay
// itself.
TEST_F(StateOverlayTest, TheAlternatePointerStandsWhileThePointerIsOverTheOverlay)
{
    StateOverlay* const overlay = ShownOverlay();
    for (const int32_t over : {1, 0, 1}) {
        PointTargetEvent target(over, Point(300, 200), overlay);
        overlay->OnPointTarget(target, fWorld->fQueue);
        EXPECT_EQ(fScreen.UsesAlternatePointer(), over != 0);
    }
    fWorld->fQueue.DeleteAll();
    RollEvent roll(overlay, Point(10, 100), Point(30, 120), 1);
    overlay->OnRoll(roll, fWorld->fQueue);
    ASSERT_EQ(fWorld->fQueue.Count(), 1u);
    ScreenEvent* const update = fWorld->fQueue.EventAt(0);
    EXPECT_EQ(update->GetKind(), kPointTargetEvent);
    EXPECT_EQ(update->GetTarget(), overlay);
    fWorld->fQueue.DeleteAll();
    fWorld->fQueue.PostDetach(overlay);
    fWorld->Pump();
    EXPECT_FALSE(fScreen.UsesAlternatePointer());
}

struct ReactionCase {
    int32_t location;
    int32_t node;
    char viewState;
    int32_t asset;
};

class StateOverlayReactionTest : public testing::TestWithParam<ReactionCase> {};

TEST_P(StateOverlayReactionTest, EachLocationListAnswersWithItsSound)
{
    const ReactionCase& c = GetParam();
    EXPECT_EQ(StateOverlayReactionAsset(c.location, c.node, c.viewState), c.asset);
}

INSTANTIATE_TEST_SUITE_P(Locations, StateOverlayReactionTest,
                         testing::Values(ReactionCase{303, 0, 'a', 19654}, ReactionCase{23807, 12, 'd', 19654},
                                         ReactionCase{1713, 12, 'a', 43070}, ReactionCase{3059, 11, 'd', 43070},
                                         ReactionCase{2572, 11, 'a', 0}, ReactionCase{2735, 10, 'd', 0},
                                         ReactionCase{3825, 0, 'a', 19656}, ReactionCase{3826, 12, 'd', 0},
                                         ReactionCase{0, 12, 'd', 0}));

struct ClickCase {
    const char* name;
    int32_t location;  // 0: no live location
    bool viewLive;
    // The restarted media was waited for, through the host's wait.
    bool waited;
    std::vector<int32_t> players;
};

class StateOverlayClickTest : public StateOverlayTest, public testing::WithParamInterface<ClickCase> {};

// A click restarts the overlay's media; with a sound for the location it
// waits for the media's end and then plays the sound, owned by the overlay;
// a live view gets the click.
TEST_P(StateOverlayClickTest, AClickRestartsTheMediaPlaysTheLocationsSoundAndReachesTheView)
{
    const ClickCase& c = GetParam();
    if (c.location != 0) fWorld->Live(kLocationKind, c.location);
    FakeObject* const view = c.viewLive ? fWorld->Live(kViewKind, kViewId) : nullptr;
    StateOverlay* const overlay = ShownOverlay();
    const uint32_t before = fPlayers.fClock;
    fWorld->fTrace.clear();

    MouseDownEvent click(overlay, Point(300, 200));
    overlay->OnMouseClick(click, fWorld->fQueue);

    EXPECT_TRUE(overlay->MediaElement()->IsPlaying());
    EXPECT_EQ(fWaits > 0, c.waited);
    EXPECT_EQ(fPlayers.fClock - before >= 30, c.waited);
    EXPECT_EQ(overlay->MediaElement()->IsDone(), c.waited);
    EXPECT_EQ(QueuedPlayers(), c.players);
    const Trace viewClicked{{"click", kViewKind, kViewId}};
    EXPECT_EQ(fWorld->fTrace, view != nullptr ? viewClicked : Trace{});
    fWorld->Pump();
    for (RuntimeObject* const player : fWorld->fTable.Snapshot(kAssetPlayerKind)) {
        EXPECT_EQ(static_cast<AssetPlayerObject*>(player)->Owner(), overlay);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StateOverlayClickTest,
                         testing::Values(ClickCase{"QuietLocation", 5000, true, false, {}},
                                         ClickCase{"NoLocation", 0, true, false, {}},
                                         ClickCase{"SplashLocation", 4535, true, true, {19654}},
                                         ClickCase{"WetLocationWithoutView", 3825, false, true, {19656}}),
                         [](const testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

}  // namespace
