// The environment sounds' end and the stop of the playing assets: which live
// asset players are ended, and what the variable's flag hands on.

#include "runtime/FadeCallouts.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "content/KVAction.h"
#include "content/KVVariable.h"
#include "core/ObjectRef.h"
#include "media/FillElement.h"
#include "screens/ScreenEvent.h"
#include "tests/runtime/RuntimeFixtures.h"

namespace KESTRO_UNITY_ID {

using namespace runtime_fixtures;

// A frame of that size: empty for a sound.
class FramedMedia : public FillElement {
public:
    explicit FramedMedia(const Rect& frame) : fFrame(frame) {}
    Rect GetBounds() override { return fFrame; }

private:
    Rect fFrame;
};

// A live asset player with the media element given (none for null).
class PlayerStandIn : public RuntimeObject {
public:
    PlayerStandIn(int32_t assetId, DisplayElement* media) : fAssetId(assetId), fMedia(media) {}
    int32_t GetKind() const override { return kAssetPlayerKind; }
    int32_t AssetId() const override { return fAssetId; }
    DisplayElement* MediaElement() const override { return fMedia; }

private:
    int32_t fAssetId;
    DisplayElement* fMedia;
};

// A sound (1), a picture (2), a player without media (3) and another sound
// (4): the two sounds are ended, in the table's order.
TEST(StopEnvironmentSoundsTest, OnlyPlayersOfSoundsWithoutPictureAreEnded)
{
    FramedMedia sound{Rect()};
    FramedMedia picture(Rect(0, 0, 600, 240));
    FramedMedia otherSound(Rect(10, 10, 10, 10));
    RuntimeWorld world;
    const std::vector<std::pair<int32_t, DisplayElement*>> players{
        {1, &sound}, {2, &picture}, {3, nullptr}, {4, &otherSound}};
    for (const auto& [assetId, media] : players) world.fQueue.PostAttach(new PlayerStandIn(assetId, media));
    world.Pump();
    StopEnvironmentSounds(world.fQueue);
    std::vector<int32_t> ended;
    for (uint32_t index = 0; index < world.fQueue.Count(); ++index) {
        ScreenEvent* const event = world.fQueue.EventAt(static_cast<int32_t>(index));
        EXPECT_EQ(event->GetKind(), kDeactivationEvent);
        ended.push_back(event->GetTarget()->AssetId());
    }
    EXPECT_EQ(ended, (std::vector<int32_t>{1, 4}));
    world.Pump();
    EXPECT_EQ(world.fTable.Snapshot(kAssetPlayerKind).size(), 2u);

    // The callout runs only for an action; no players, nothing posted.
    StopEnvSounds(world.fQueue, nullptr);
    EXPECT_TRUE(world.fQueue.IsEmpty());
    RuntimeWorld empty;
    ObjectRef<KVAction> action(new KVAction(), kAdoptRef);
    StopEnvSounds(empty.fQueue, action.Get());
    EXPECT_TRUE(empty.fQueue.IsEmpty());
}

struct StopCase {
    const char* name;
    bool variable;
    int32_t value;
    // Whether the event queued for a player was voided (the all flag).
    bool voided;
};

class StopPlayAssetsTest : public testing::TestWithParam<StopCase> {};

TEST_P(StopPlayAssetsTest, TheVariablesFlagDecidesWhetherQueuedPlayerEventsAreVoided)
{
    const StopCase& c = GetParam();
    RuntimeWorld world;
    auto* const player = new PlayerStandIn(7, nullptr);
    world.fQueue.PostAttach(player);
    world.Pump();
    world.fQueue.PostShowState(1, player);
    ObjectRef<KVVariable> variable(new KVVariable(), kAdoptRef);
    variable->SetBoolean(c.value);
    ObjectRef<KVAction> action(new KVAction(), kAdoptRef);
    StopPlayAssets(c.variable ? variable.Get() : nullptr, world.fQueue, action.Get());
    ASSERT_EQ(world.fQueue.Count(), 1u);
    EXPECT_EQ(world.fQueue.EventAt(0)->IsHandled(), c.voided);
}

INSTANTIATE_TEST_SUITE_P(Flags, StopPlayAssetsTest,
                         testing::Values(StopCase{"True", true, 1, true}, StopCase{"False", true, 0, false},
                                         StopCase{"NoVariable", false, 1, false}),
                         [](const testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

}  // namespace
