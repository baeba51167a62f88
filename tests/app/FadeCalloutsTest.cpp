// The fade to black inside the running application: the screen turns black,
// the host's clock moves by the hold time, timers that fall due meanwhile
// still fire, and the asset player the trigger names rests only while the
// screen is dark; an action without trigger does nothing at all.

#include <gtest/gtest.h>

#include <vector>

#include "content/EventArgs.h"
#include "content/KVAction.h"
#include "content/KVTrigger.h"
#include "core/LayoutConstants.h"
#include "media/FillElement.h"
#include "runtime/FadeCallouts.h"
#include "screens/ScreenManager.h"
#include "tests/app/AppFixture.h"

namespace KESTRO_UNITY_ID {

constexpr int32_t kRestingAssetId = 4711;

// A live asset player as the fade finds it: by the asset it plays.
class RestingPlayer : public RuntimeObject {
public:
    int32_t GetKind() const override { return kAssetPlayerKind; }
    int32_t AssetId() const override { return kRestingAssetId; }
};

// What a host timer saw when it fired.
struct TimerSighting {
    RuntimeObject* player = nullptr;
    std::vector<bool> suspended;
};

void RecordSighting(uintptr_t value)
{
    auto* const sighting = reinterpret_cast<TimerSighting*>(value);
    sighting->suspended.push_back(sighting->player->IsSuspended());
}

class FadeCalloutsTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        Install();
        Start();
        ASSERT_TRUE(StartUntil("AttachScreenManager"));
        fPlayer = new RestingPlayer();
        fApplication->RunQueue()->PostAttach(fPlayer);
        fApplication->ProcessEventQueue();
        fSighting.player = fPlayer;
        // The view area shows red before the fade.
        ::ScreenManager& screen = *fApplication->ScreenManager();
        screen.ResizeViewStage();
        Element::FillColor(ViewStage(), Color(255, 0, 0));
        screen.DrawArea(kLayoutScreen, kLayoutScreen, false);
    }
    void TearDown() override
    {
        if (fApplication != nullptr && fApplication->RuntimeObjects() != nullptr) {
            DestroyLiveObjects();
            Finish();
        }
        AppFixture::TearDown();
    }

    // An action run on behalf of a trigger whose event's first value is the
    // asset id; without a trigger when withTrigger is false.
    ObjectRef<KVAction> ActionNaming(int32_t assetId, bool withTrigger)
    {
        ObjectRef<KVAction> action(new KVAction(), kAdoptRef);
        if (!withTrigger) return action;
        ObjectRef<KVTrigger> trigger(new KVTrigger(), kAdoptRef);
        EventArgs args;
        args.Set(EventParamRef(0), assetId);
        trigger->SetEventArgs(args);
        action->SetTrigger(trigger.Get());
        return action;
    }

    uint32_t ViewCentre()
    {
        const Point centre(320, 210);
        return fHost->Screen().GetFrame().At(centre.x, centre.y) & 0xFFFFFF;
    }

    RestingPlayer* fPlayer = nullptr;
    TimerSighting fSighting;
};

struct FadeCase {
    const char* name;
    bool withTrigger;
    int32_t assetId;
    // What the timer due halfway saw of the resting player's suspension.
    std::vector<bool> sightings;
    uint64_t clockMoved;
    bool black;
};

class FadeToBlackTest : public FadeCalloutsTest, public testing::WithParamInterface<FadeCase> {};

TEST_P(FadeToBlackTest, TheScreenStaysBlackForTheHoldTimeWhileTimersStillFire)
{
    const FadeCase& c = GetParam();
    ASSERT_EQ(ViewCentre(), 0xFF0000u);
    fHost->GetTimers().Start(kFadeHoldMilliseconds / 2, 1, false, &RecordSighting,
                             reinterpret_cast<uintptr_t>(&fSighting));
    const uint64_t before = fHost->GetClock().Milliseconds();
    ObjectRef<KVAction> action = ActionNaming(c.assetId, c.withTrigger);
    FadeToBlackFor(EventParamRef(0), action.Get());
    EXPECT_EQ(fHost->GetClock().Milliseconds() - before, c.clockMoved);
    EXPECT_EQ(fSighting.suspended, c.sightings);
    EXPECT_FALSE(fPlayer->IsSuspended());
    EXPECT_EQ(ViewCentre(), c.black ? 0u : 0xFF0000u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FadeToBlackTest,
    testing::Values(FadeCase{"NamedPlayerRests", true, kRestingAssetId, {true}, kFadeHoldMilliseconds, true},
                    FadeCase{"NoLivePlayerStillFades", true, kRestingAssetId + 1, {false}, kFadeHoldMilliseconds, true},
                    FadeCase{"NoTriggerDoesNothing", false, kRestingAssetId, {}, 0, false}),
    [](const testing::TestParamInfo<FadeCase>& info) { return std::string(info.param.name); });

}  // namespace
