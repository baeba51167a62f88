// The scripted sequences' callouts dispatched by name: the shoot-out's goon
// picks and views, its shots against the difficulty's thresholds, the downed
// goons' flags, the one-shot flags, the drawn gun, the bomb display's start
// and the note without a trigger. Draws are steered through the clock the
// generators are seeded from.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "app/DefaultPreferences.h"
#include "content/KVAssetRef.h"
#include "game/BombCountdown.h"
#include "game/ShootoutSequence.h"
#include "runtime/ActionRunner.h"
#include "runtime/AssetPlayerObject.h"
#include "tests/core/FakeCoreEnvironment.h"
#include "tests/core/SeedSearch.h"
#include "tests/game/CalloutFixture.h"

namespace KESTRO_UNITY_ID {

using callout_fixtures::CalloutFixture;
using Ids = std::vector<int32_t>;

// What the callouts posted on the queue.
struct Posted {
    // View ids in queue order, so a test can tell a single change of view from two.
    Ids fViews;
    Ids fStoppedTimers;
    // One entry per posted player: its asset's id, or 0 when it has no asset, so that such a
    // player still shows up.
    Ids fPlayedAssets;
};

// Every test built on this fixture begins in a fresh round, with the one-shot flags armed and the
// three goon variables handed over. The callouts leave their effects on fWorld.fQueue; the tests
// read them by taking the events off, not by running them.
class SequenceCalloutsTest : public CalloutFixture {
protected:
    SequenceCalloutsTest()
    {
        // The context is given the address, not a copy, so a difficulty set on fPreferences later
        // in a test is the one the callouts read.
        fWorld.fContext.fPreferences = &fPreferences;
        BeginOneShotRun();
        // The variables start at 1 so that the zeros written at the start of the round can be told
        // from variables left untouched.
        for (auto& goon : fGoons) goon = Stored([](KVVariable& variable) { variable.SetBoolean(1); });
        // The later callouts name no goon variables: the round remembers these three and writes
        // its flags to them.
        Run("InitSmShootout", {Var(fGoons[0]), Var(fGoons[1]), Var(fGoons[2])});
    }
    ~SequenceCalloutsTest() override
    {
        // Both calls run before the members and the base fixture go, so the queue, the preferences
        // and the goons' variables still exist here.
        TakePosted();
        ReleaseShootout();
    }

    void Run(const char* name, std::initializer_list<Operand> arguments)
    {
        // The reference holds the action while the dispatch runs. What the callout posts stays
        // queued until TakePosted, so posts of several runs add up.
        ObjectRef<KVAction> action = Callout(name, arguments);
        DispatchCallout(action.Get(), &fWorld.fQueue);
    }

    // Seeds the next generator so that its first draw from low..high is
    // wanted.
    void NextDrawIs(int32_t low, int32_t high, int32_t wanted)
    {
        // The seed is the clock's milliseconds, hence the factor 1000 to microseconds. It is
        // widened to 64 bits first, since a seed from 4294968 up would overflow 32 bits when
        // multiplied.
        const std::optional<uint32_t> seed = FirstSeedDrawing(1, low, high, wanted);
        // A failed ASSERT leaves only this function, not the test that called it, and it needs the
        // function to return void.
        ASSERT_TRUE(seed.has_value()) << "no seed draws " << wanted;
        fEnvironment.Manual().SetMicroseconds(uint64_t{*seed} * 1000);
    }

    // Takes what was posted off the queue; the objects posted for their
    // activation go with it.
    Posted TakePosted()
    {
        Posted posted;
        // Objects to destroy are gathered here and destroyed only after the queue is emptied, so
        // that no queued event points at an object already gone.
        std::vector<RuntimeObject*> posts;
        for (uint32_t index = 0; index < fWorld.fQueue.Count(); ++index) {
            ScreenEvent* const event = fWorld.fQueue.EventAt(static_cast<int32_t>(index));
            RuntimeObject* const target = event->GetTarget();
            if (event->GetKind() == kActivationEvent && target != nullptr) posts.push_back(target);
            // An event without a target falls through both branches, since a dynamic_cast of a
            // null pointer gives null.
            if (auto* const runner = dynamic_cast<ActionRunner*>(target); runner != nullptr) {
                const KVAction* const action = runner->GetAction();
                if (action->GetActionKind() == KVAction::kSetView) posted.fViews.push_back(action->GetViewId());
                // Of the timer actions only those with verb 1 count as a stop; the others are
                // dropped without a trace.
                if (action->GetActionKind() == KVAction::kTimer && action->GetTimerVerb() == 1) {
                    posted.fStoppedTimers.push_back(action->GetTimerId());
                }
            } else if (auto* const player = dynamic_cast<AssetPlayerObject*>(target); player != nullptr) {
                posted.fPlayedAssets.push_back(player->Asset() != nullptr ? player->Asset()->fID : 0);
            }
        }
        fWorld.fQueue.DeleteAll();
        for (RuntimeObject* const object : posts) object->Destroy();
        return posted;
    }

    // Shows the goon the draw r picks and answers the view gone to.
    int32_t ShowGoon(int32_t draw)
    {
        // The clock has to be set before the callout runs, because the callout seeds its generator
        // from it. The range 1 to 3 matches the three goons; while the drawn one is down, another
        // takes its place.
        NextDrawIs(1, 3, draw);
        Run("DoSmolShootout", {});
        const Posted posted = TakePosted();
        // Anything but exactly one view gives -1. A view still queued from an earlier callout
        // would count too, so the queue should be empty before a test relies on the answer.
        return posted.fViews.size() == 1 ? posted.fViews[0] : -1;
    }

    void DownGoon(int32_t draw)
    {
        ShowGoon(draw);
        Run("SmolGoonShot1", {});
    }

    // The flags as the script sees them, read from the variables in goon order; the round's own
    // record is seen only through what it writes there.
    Ids GoonFlags() const
    {
        return {fGoons[0]->GetBoolean(), fGoons[1]->GetBoolean(), fGoons[2]->GetBoolean()};
    }

    FakeCoreEnvironment fEnvironment;
    DefaultPreferences fPreferences;
    ObjectRef<KVVariable> fGoons[3];
};

// The constructor has already run the callout, after setting the variables to 1. A current goon of
// 0 means that none is on screen yet.
TEST_F(SequenceCalloutsTest, StartingTheShootoutClearsTheGoonsFlags)
{
    EXPECT_EQ(GoonFlags(), (Ids{0, 0, 0}));
    EXPECT_EQ(CurrentGoon(), 0);
}

// With some goons down, each draw picks the goon shown.
struct PickCase {
    const char* fName;
    // Draws, not goon numbers: each downs the goon it picks at that moment. With {1, 2}, draw 1
    // downs goon 1 and draw 2 then downs goon 2.
    Ids fDownByDraws;
    int32_t fDraw;
    int32_t fPicked;
};

class ShootoutPickTest : public SequenceCalloutsTest, public testing::WithParamInterface<PickCase> {};

TEST_P(ShootoutPickTest, PicksTheDrawnGoonOrTheOneThatStandsInForIt)
{
    const PickCase& c = GetParam();
    for (const int32_t draw : c.fDownByDraws) DownGoon(draw);
    // Clears what the last shot may have posted, so that ShowGoon sees only its own view.
    TakePosted();
    const int32_t view = ShowGoon(c.fDraw);
    EXPECT_EQ(CurrentGoon(), c.fPicked);
    // The picked goon has not been shown before in any of the cases, so its first view, index 0,
    // is due.
    EXPECT_EQ(view, shootout::GoonView(c.fPicked, 0));
}

// A downed goon is replaced by the next one standing, counting up and from 3 back to 1. Draw 2
// with 2 and 3 down passes both and lands on 1; draw 3 with 3 and 1 down lands on 2.
INSTANTIATE_TEST_SUITE_P(Picks, ShootoutPickTest,
                         testing::Values(PickCase{"NoneDown", {}, 2, 2},
                                         PickCase{"OneAndTwoDownDrawOne", {1, 2}, 1, 3},
                                         PickCase{"OneAndTwoDownDrawTwo", {1, 2}, 2, 3},
                                         PickCase{"TwoDownDrawTwo", {2}, 2, 3},
                                         PickCase{"TwoAndThreeDownDrawTwo", {2, 3}, 2, 1},
                                         PickCase{"ThreeDownDrawThree", {3}, 3, 1},
                                         PickCase{"OneAndThreeDownDrawThree", {1, 3}, 3, 2},
                                         PickCase{"OneDownDrawOne", {1}, 1, 2}),
                         [](const testing::TestParamInfo<PickCase>& info) { return info.param.fName; });

TEST_F(SequenceCalloutsTest, AGoonShownFourTimesRepeatsItsThirdView)
{
    Ids views;
    // No shot falls between the showings, so the goon stays up and its view moves on each time:
    // 62262, 62264, 62266, after which it stays at the last.
    for (int shown = 0; shown < 4; ++shown) views.push_back(ShowGoon(2));
    EXPECT_EQ(views, (Ids{62262, 62264, 62266, 62266}));
}

TEST_F(SequenceCalloutsTest, DowningEveryGoonLeadsToTheAllDownViewAndEndsThePlayersShots)
{
    DownGoon(1);
    EXPECT_EQ(GoonFlags(), (Ids{1, 0, 0}));
    // The same draw downs a different goon each time: goon 1 is down, so draw 1 now means goon 2,
    // and after that goon 3.
    DownGoon(1);
    DownGoon(1);
    EXPECT_EQ(GoonFlags(), (Ids{1, 1, 1}));
    TakePosted();

    Run("DoSmolShootout", {});
    EXPECT_EQ(TakePosted().fViews, Ids{shootout::kAllDownView});
    EXPECT_EQ(CurrentGoon(), 0);
    // With no goon on screen the player's shot has no target, so timer 7 is not stopped and no
    // sound is played.
    Run("SmIsQuelShot1", {Int(7)});
    const Posted posted = TakePosted();
    EXPECT_TRUE(posted.fStoppedTimers.empty());
    EXPECT_TRUE(posted.fPlayedAssets.empty());
}

TEST_F(SequenceCalloutsTest, AGoonDownedBeforeAnyViewChangesNoFlagButWritesThem)
{
    // Set behind the round's back: the callout writes the flags the round keeps over the
    // variables, so this 1 turns back into 0. With no goon on screen none of those flags is
    // raised.
    fGoons[1]->SetBoolean(1);
    Run("SmolGoonShot1", {});
    EXPECT_EQ(GoonFlags(), (Ids{0, 0, 0}));
}

TEST_F(SequenceCalloutsTest, LoadingAGameClearsTheRoundButKeepsTheGoonsVariables)
{
    DownGoon(1);
    // Only the round's own state is cleared. The variables still read 1, 0, 0 until the next
    // callout writes them.
    ResetShootout();
    EXPECT_EQ(CurrentGoon(), 0);
    EXPECT_EQ(GoonFlags(), (Ids{1, 0, 0})) << "the variables are left as they are";
    EXPECT_EQ(ShowGoon(1), 62256) << "goon 1 stands again, from its first view";
    // Goon 1 is downed anew, and the flags reach the same variables as before, so the reset has
    // not cut the round off from them.
    Run("SmolGoonShot1", {});
    EXPECT_EQ(GoonFlags(), (Ids{1, 0, 0}));
}

// A goon's shot at a stage, by difficulty and the draw from 0 to 100.
struct GoonShotCase {
    const char* fName;
    char fDifficulty;
    int32_t fStage;
    int32_t fDraw;
    // The expected value of the hit variable, 1 or 0, kept as a number to compare with GetBoolean.
    int32_t fHits;
};

class GoonShotTest : public SequenceCalloutsTest, public testing::WithParamInterface<GoonShotCase> {};

TEST_P(GoonShotTest, HitsBelowTheThresholdAndStopsTheTimerOnAMiss)
{
    const GoonShotCase& c = GetParam();
    fPreferences.SetActionSceneDifficulty(c.fDifficulty);
    // The variable starts at the opposite of the expected answer, so the test fails if the callout
    // writes nothing.
    ObjectRef<KVVariable> hit = Stored([&](KVVariable& variable) { variable.SetBoolean(1 - c.fHits); });
    ObjectRef<KVVariable> stage = Variable(c.fStage);
    NextDrawIs(0, 100, c.fDraw);
    Run("SmGoonShoots", {Var(hit), Var(stage), Int(12)});
    EXPECT_EQ(hit->GetBoolean(), c.fHits);
    // Timer 12 is the callout's last argument: a miss stops it, a hit leaves it running.
    EXPECT_EQ(TakePosted().fStoppedTimers, c.fHits != 0 ? Ids{} : Ids{12});
    EXPECT_EQ(stage->GetInteger(), c.fStage);
}

// Each pair straddles a threshold, which itself misses: 20 and 50 for easy, 40 and 65 for normal,
// 60 and 80 for hard, at stages 2 and 3. Stages 1 and 4 are tried with draw 0, which would hit
// under any threshold above zero.
INSTANTIATE_TEST_SUITE_P(Thresholds, GoonShotTest,
                         testing::Values(GoonShotCase{"EasyFirst19", 'E', 2, 19, 1},
                                         GoonShotCase{"EasyFirst20", 'E', 2, 20, 0},
                                         GoonShotCase{"EasySecond49", 'E', 3, 49, 1},
                                         GoonShotCase{"EasySecond50", 'E', 3, 50, 0},
                                         GoonShotCase{"NormalFirst39", 'N', 2, 39, 1},
                                         GoonShotCase{"NormalFirst40", 'N', 2, 40, 0},
                                         GoonShotCase{"NormalSecond64", 'N', 3, 64, 1},
                                         GoonShotCase{"NormalSecond65", 'N', 3, 65, 0},
                                         GoonShotCase{"HardFirst59", 'H', 2, 59, 1},
                                         GoonShotCase{"HardFirst60", 'H', 2, 60, 0},
                                         GoonShotCase{"HardSecond79", 'H', 3, 79, 1},
                                         GoonShotCase{"HardSecond80", 'H', 3, 80, 0},
                                         GoonShotCase{"StageOneNeverHits", 'H', 1, 0, 0},
                                         GoonShotCase{"StageFourNeverHits", 'H', 4, 0, 0}),
                         [](const testing::TestParamInfo<GoonShotCase>& info) { return info.param.fName; });

// The player's shot at the goon on screen after the goon's nth view.
struct PlayerShotCase {
    const char* fName;
    // How often goon 3 is shown before the shot; the first view has a lower threshold than the
    // later one tried.
    int32_t fViewsShown;
    int32_t fDraw;
    bool fHits;
};

class PlayerShotTest : public SequenceCalloutsTest, public testing::WithParamInterface<PlayerShotCase> {};

TEST_P(PlayerShotTest, AHitStopsTheTimerAndPlaysTheHitSound)
{
    const PlayerShotCase& c = GetParam();
    fPreferences.SetActionSceneDifficulty('H');
    // The hit sound at its fixed id: the store gives out the ids below it.
    auto* const sound = new KVAssetRef();
    ObjectRef<KVAssetRef> held(sound, kAdoptRef);
    // The +1 takes in the fixed id itself: from 101 to a fixed id of 110 that makes 10 ids.
    Content().NewIDs(shootout::kPlayerHitAsset - Content().NewIDs(0) + 1);
    sound->fID = shootout::kPlayerHitAsset;
    Content().AddObject(sound, 1, 0);
    sound->SetFile(String("hit.wav"));
    // Each showing empties the queue, so what is taken after the shot is the shot's alone.
    for (int shown = 0; shown < c.fViewsShown; ++shown) ShowGoon(3);
    NextDrawIs(0, 100, c.fDraw);
    Run("SmIsQuelShot1", {Int(5)});
    const Posted posted = TakePosted();
    EXPECT_EQ(posted.fStoppedTimers, c.fHits ? Ids{5} : Ids{});
    EXPECT_EQ(posted.fPlayedAssets, c.fHits ? Ids{shootout::kPlayerHitAsset} : Ids{});
}

// On hard the first view hits below 60 and the third below 80, the same limits as the goons' own
// shots at stages 2 and 3.
INSTANTIATE_TEST_SUITE_P(Steps, PlayerShotTest,
                         testing::Values(PlayerShotCase{"FirstViewHardHit", 1, 59, true},
                                         PlayerShotCase{"FirstViewHardMiss", 1, 60, false},
                                         PlayerShotCase{"LaterViewHardHit", 3, 79, true},
                                         PlayerShotCase{"LaterViewHardMiss", 3, 80, false}),
                         [](const testing::TestParamInfo<PlayerShotCase>& info) { return info.param.fName; });

TEST_F(SequenceCalloutsTest, TheOneShotFlagsAnswerTrueOnceARun)
{
    for (const char* name : {"GetPlayFBIShot", "GetPlayBones", "GetPlayCancer"}) {
        ObjectRef<KVVariable> flag = Stored([](KVVariable& variable) { variable.SetBoolean(0); });
        Ids answers;
        for (int call = 0; call < 3; ++call) {
            // The same variable is passed again, holding the 1 of the first call, so the later
            // zeros show that the callout writes a false answer too.
            Run(name, {Var(flag)});
            answers.push_back(flag->GetBoolean());
        }
        EXPECT_EQ(answers, (Ids{1, 0, 0})) << name;
    }
    // Resetting the shoot-out does not arm the flags again; the fixture does that with
    // BeginOneShotRun. The variable starts at 1 so that the 0 must have been written.
    ResetShootout();
    ObjectRef<KVVariable> flag = Stored([](KVVariable& variable) { variable.SetBoolean(1); });
    Run("GetPlayBones", {Var(flag)});
    EXPECT_EQ(flag->GetBoolean(), 0) << "a new shoot-out sets no flag back";
}

TEST_F(SequenceCalloutsTest, TheDrawnGunGoesToItsViewOnlyWhenDrawn)
{
    // Undrawn, the state letter stays 'a' and no view is posted; drawn, it turns to 'b' and the
    // gun's view is posted.
    for (const int32_t drawn : {0, 1}) {
        ObjectRef<KVVariable> flag = Stored([drawn](KVVariable& variable) { variable.SetBoolean(drawn); });
        ObjectRef<KVVariable> state = CharacterVariable('a');
        Run("DrawGunTolve", {Var(flag), Var(state)});
        EXPECT_EQ(state->GetCharacter(), drawn != 0 ? 'b' : 'a');
        EXPECT_EQ(TakePosted().fViews, drawn != 0 ? Ids{shootout::kDrawnGunView} : Ids{});
    }
}

TEST_F(SequenceCalloutsTest, ANoteForAnActionWithoutTriggerShowsNothing)
{
    // The argument stands for a parameter of the trigger's event, and without a trigger there is
    // no event to read it from.
    Run("SuicideNote", {Operand(0, Operand::kEventParam)});
    EXPECT_EQ(fWorld.fQueue.Count(), 0u);
}

// The point of its three minutes the bomb's display starts at, by the time
// its timer has left.
struct BombStartCase {
    const char* fName;
    uint32_t fTimeLeft;
    uint32_t fStart;
};

// Needs no world or queue, as the start is worked out from the time left alone.
class BombDisplayStartTest : public testing::TestWithParam<BombStartCase> {};

TEST_P(BombDisplayStartTest, MatchesTheTimeTheTimerHasRun)
{
    EXPECT_EQ(BombDisplayStart(GetParam().fTimeLeft), GetParam().fStart);
}

// Times are in milliseconds, and the start is 180000 less the time left: 120000 left gives 60000.
// More than 180000 left must give 0, where a plain unsigned subtraction would wrap round to
// 4294957296 for 190000.
INSTANTIATE_TEST_SUITE_P(TimesLeft, BombDisplayStartTest,
                         testing::Values(BombStartCase{"SixtySecondsRun", 120000, 60000},
                                         BombStartCase{"Expired", 0, 180000},
                                         BombStartCase{"ExactlyThreeMinutesLeft", 180000, 0},
                                         BombStartCase{"MoreThanThreeMinutesLeft", 190000, 0}),
                         [](const testing::TestParamInfo<BombStartCase>& info) { return info.param.fName; });

TEST_F(SequenceCalloutsTest, ABombTimerThatDoesNotRunLeavesTheDisplayAlone)
{
    ObjectRef<KVAssetRef> display = Add(new KVAssetRef());
    display->SetFile(String("bomb.mov"));
    // Setting the file may mark the asset, so the mark is cleared here; one found after the
    // callout can then only be the callout's.
    display->SetDirty(0);
    // No timer 9 has been started in this test, so there is no time left to work out a start from.
    Run("PrepBombTime", {Int(9), Int(display->fID)});
    uint32_t start = 1;
    EXPECT_EQ(std::string(display->GetFileName(&start).CharPtr(0)), "bomb.mov");
    EXPECT_EQ(display->GetKind(), 1);
    EXPECT_EQ(display->Dirty(), CNeoPersist::kClean);
}

}  // namespace KESTRO_UNITY_ID
