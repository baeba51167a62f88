// The test title's scripted sequences run by name in a game: the shoot-out
// in the alley goes from goon to goon until all are down, the bomb's display
// lines up with its timer without the content changing, and the note page
// shows the text each draw picks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/GameFlow.h"
#include "content/KVAssetRef.h"
#include "content/KVInterfaceItem.h"
#include "content/KVTrigger.h"
#include "content/KVVariable.h"
#include "core/RandomGenerator.h"
#include "game/ShootoutSequence.h"
#include "game/SuicideNote.h"
#include "runtime/ClipObject.h"
#include "runtime/InterfaceItem.h"
#include "runtime/Triggers.h"
#include "tests/app/GameLogicTitleFixture.h"
#include "tests/core/SeedSearch.h"

namespace KESTRO_UNITY_ID {

// The title's fixed ids.
constexpr int32_t kNotePageItem = 120001;
constexpr int32_t kBombDisplay = 120002;
constexpr int32_t kGoonVariables[] = {120003, 120004, 120005};
constexpr int32_t kSequenceTrigger = 120006;
constexpr int32_t kShootoutStartActions = 120007;
constexpr int32_t kGoonDownActions = 120008;
constexpr int32_t kBombTimerActions = 120009;
constexpr int32_t kBombDisplayActions = 120010;
constexpr int32_t kNoteActions = 120011;

class SequencesTitleTest : public GameLogicTitleFixture {
protected:
    void TearDown() override
    {
        ReleaseShootout();
        GameLogicTitleFixture::TearDown();
    }

    void RunList(int32_t actionListId)
    {
        RunActionList(kSequenceTrigger, actionListId, *fApplication->RunQueue());
        fApplication->ProcessEventQueue();
    }

    int32_t LiveViewId()
    {
        RuntimeObject* const view = fApplication->RuntimeObjects()->FirstOfKind(kViewKind);
        return view != nullptr ? view->GetObjectId() : 0;
    }

    std::vector<int32_t> GoonFlags()
    {
        std::vector<int32_t> flags;
        for (const int32_t id : kGoonVariables) {
            const ObjectRef<KVVariable> variable = FindContent<KVVariable>(id);
            flags.push_back(variable.IsNull() ? -1 : variable->GetBoolean());
        }
        return flags;
    }

    // Moves the clock on to the first millisecond whose seed makes the next
    // generator's first draw from low..high wanted.
    void NextDrawIs(int32_t low, int32_t high, int32_t wanted)
    {
        const uint32_t now = RandomSeed::ClockNow();
        const std::optional<uint32_t> seed = FirstSeedDrawing(now, low, high, wanted);
        ASSERT_TRUE(seed.has_value()) << "no seed draws " << wanted;
        fHost->Advance(*seed - now);
    }
};

TEST_F(SequencesTitleTest, TheShootoutShowsTheGoonsUntilAllAreDown)
{
    RunList(kShootoutStartActions);
    EXPECT_EQ(GoonFlags(), (std::vector<int32_t>{0, 0, 0}));
    ASSERT_NE(CurrentGoon(), 0);
    EXPECT_EQ(LiveViewId(), shootout::GoonView(CurrentGoon(), 0));

    std::vector<int32_t> downed;
    for (int round = 0; round < 3; ++round) {
        downed.push_back(CurrentGoon());
        RunList(kGoonDownActions);
    }
    EXPECT_EQ(GoonFlags(), (std::vector<int32_t>{1, 1, 1}));
    EXPECT_EQ(CurrentGoon(), 0);
    EXPECT_EQ(LiveViewId(), shootout::kAllDownView);
    std::sort(downed.begin(), downed.end());
    EXPECT_EQ(downed, (std::vector<int32_t>{1, 2, 3})) << "each goon was on screen once";
}

TEST_F(SequencesTitleTest, ANewGameStartsTheGoonsOverFromTheirFirstViews)
{
    RunList(kShootoutStartActions);
    const int32_t goon = CurrentGoon();
    ASSERT_NE(goon, 0);
    RunList(kGoonDownActions);
    ASSERT_NE(CurrentGoon(), goon);

    // The request waits until the live objects of the game left have ended.
    StartDefaultGame(*fApplication->RunQueue());
    // The new game's opening then files its place with a disc request.
    for (int turn = 0; turn < 20 && (CurrentGoon() != 0 || gPendingFlowRequest != nullptr ||
                                     gPendingDiscRequest != nullptr);
         ++turn) {
        fApplication->OnIdle();
    }
    ASSERT_TRUE(fApplication->Database()->IsStateOpen());
    EXPECT_EQ(CurrentGoon(), 0);
    RunList(kShootoutStartActions);
    EXPECT_EQ(LiveViewId(), shootout::GoonView(CurrentGoon(), 0));
    EXPECT_EQ(CurrentGoon(), goon) << "the goon downed before stands again";
}

// The bomb's timer runs for three minutes; the display is lined up after
// some of them.
struct BombCase {
    const char* fName;
    uint64_t fElapsed;
    uint32_t fStart;
};

class BombTitleTest : public SequencesTitleTest, public testing::WithParamInterface<BombCase> {};

TEST_P(BombTitleTest, TheDisplayStartsWhereTheTimerIsAndTheContentStaysUnchanged)
{
    const BombCase& c = GetParam();
    RunList(kBombTimerActions);
    fHost->Advance(c.fElapsed);
    RunList(kBombDisplayActions);

    const ObjectRef<KVAssetRef> display = FindContent<KVAssetRef>(kBombDisplay);
    ASSERT_FALSE(display.IsNull());
    uint32_t start = 0;
    uint32_t end = 0;
    EXPECT_EQ(std::string(display->GetFileName(&start, &end).CharPtr(0)), "bomb-count.mov");
    EXPECT_EQ(start, c.fStart);
    EXPECT_EQ(end, c.fStart + 180000);
    EXPECT_EQ(display->Dirty(), CNeoPersist::kClean);
    EXPECT_FALSE(fApplication->Database()->ContentStore().IsDirty());
}

INSTANTIATE_TEST_SUITE_P(Elapsed, BombTitleTest,
                         testing::Values(BombCase{"OneMinute", 60000, 60000}, BombCase{"Expired", 200000, 180000}),
                         [](const testing::TestParamInfo<BombCase>& info) { return info.param.fName; });

TEST_F(SequencesTitleTest, TheNotePageShowsTheTextEachDrawPicks)
{
    const ObjectRef<KVInterfaceItem> page = FindContent<KVInterfaceItem>(kNotePageItem);
    ASSERT_FALSE(page.IsNull());
    auto* const item = new InterfaceItem(page.Get());
    fApplication->RunQueue()->PostAttach(item);
    fApplication->ProcessEventQueue();
    // The click's first parameter names the page.
    const ObjectRef<KVTrigger> trigger = FindContent<KVTrigger>(kSequenceTrigger);
    ASSERT_FALSE(trigger.IsNull());
    trigger->GetEventArgs().Set(EventParamRef(0), kNotePageItem);

    for (const int32_t pick : {2, 0, 1}) {
        NextDrawIs(0, 2, pick);
        RunList(kNoteActions);
        ASSERT_NE(item->Media(), nullptr);
        ASSERT_NE(item->Media()->Asset(), nullptr);
        EXPECT_EQ(item->Media()->Asset()->fID, kSuicideNoteAssets[static_cast<size_t>(pick)]) << pick;
    }
}

}  // namespace KESTRO_UNITY_ID
