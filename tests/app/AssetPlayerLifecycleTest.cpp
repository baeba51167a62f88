// Asset players through the application on the test title, with the title's
// movies built as real elements and run on the headless host's
// manual clock: a movie waits for the input turn's pending start and holds
// the view's events while it plays, the end of the media reaches the idle
// turn and the owner, nothing of a gone player stays in the object table,
// two players share one media object, a looping player outlives its end
// until the stop verb, and a hidden asset goes three seconds after it shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/GameDatabase.h"
#include "app/GameFlow.h"
#include "content/KVAssetRef.h"
#include "media/DisplayElement.h"
#include "media/MovieElement.h"
#include "platform/QuickTimeMovies.h"
#include "runtime/ActionRunner.h"
#include "runtime/AssetPlayerObject.h"
#include "runtime/RectangleObject.h"
#include "screens/ScreenManager.h"
#include "tests/app/AppFixture.h"
#include "tests/runtime/RuntimeFixtures.h"

namespace KESTRO_UNITY_ID {

using namespace runtime_fixtures;

// An owner that notes each end of media reported to it.
class ReportedOwner : public FakeObject {
public:
    using FakeObject::FakeObject;
    void OnHook15(ScreenEvent&, EventQueue&) override { Record("end"); }
};

constexpr const char* kViewMovie = "harbour-tide.mov";  // 600 x 240, one second
constexpr const char* kLongMovie = "menu-centre.mov";   // eight seconds
constexpr const char* kSound = "menu-click.amv";
constexpr const char* kPicture = "pier-north.pic";
// The long movie's asset marked hidden (bit 6 of its flags).
const AppFixture::Edits kHiddenLongMovie{{"menu-centre.mov\\x010\\x010\"\nfTriggersAndLocales = 0x80000000\nfFlags = 1 ",
                                          "menu-centre.mov\\x010\\x010\"\nfTriggersAndLocales = 0x80000000\nfFlags = 65 "}};
// The idle turns given for what one step of the clock set off to settle.
constexpr int kSettleTurns = 4;

class AssetPlayerLifecycleTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        fPreviousOpener = UseMovieOpener(&OpenGameMovie);
    }
    void TearDown() override
    {
        if (fStarted) Finish();
        UseMovieOpener(fPreviousOpener);
        AppFixture::TearDown();
    }

    void StartOn(const Edits& edits = {})
    {
        Install(edits);
        if (HasFatalFailure()) return;
        Start();
        ASSERT_TRUE(StartUntil("SetUpCursors"));
        fStarted = true;
        fApplication->ProcessEventQueue();
        fMediaAtStart = Live(kMediaObjectKind).size();
    }

    KVAssetRef* AssetOfFile(const char* file)
    {
        ObjectSelection assets = SelectClass(KVAssetRef::kClassId, fApplication->Database());
        while (CNeoPersist* const found = assets.NextObject()) {
            ObjectRef<KVAssetRef> asset(static_cast<KVAssetRef*>(found), kAdoptRef);
            if (std::string(asset->GetFileName().Text()) == file) {
                fAssets.push_back(asset);
                return asset.Get();
            }
        }
        ADD_FAILURE() << "no asset plays " << file;
        return nullptr;
    }

    ReportedOwner* Owner()
    {
        auto* const owner = new ReportedOwner(fTrace, kAssetSequenceKind, 1);
        fApplication->RunQueue()->PostAttach(owner);
        fApplication->ProcessEventQueue();
        return owner;
    }

    // A player as the script's play verb makes it, owned by owner, posted.
    AssetPlayerObject* Post(KVAssetRef& asset, bool loop, RuntimeObject* owner)
    {
        RuntimeObject* const made = CurrentActionHooks().fMakeAssetPlayer(asset, loop, std::nullopt);
        auto* const player = dynamic_cast<AssetPlayerObject*>(made);
        EXPECT_NE(player, nullptr);
        if (player == nullptr) return nullptr;
        player->SetOwner(owner);
        fApplication->RunQueue()->PostAttach(player);
        return player;
    }

    // Moves the manual clock to ms since the test's start and gives the
    // application its idle turns.
    void At(uint64_t ms)
    {
        fHost->Advance(ms - fNow);
        fNow = ms;
        for (int turn = 0; turn < kSettleTurns; ++turn) fApplication->OnIdle();
    }

    std::vector<RuntimeObject*> Live(int32_t kind) { return fApplication->RuntimeObjects()->Snapshot(kind); }
    bool ViewHeld() const { return fApplication->Holds().IsEventBlocked(kCommandEvent, kViewKind); }
    size_t Ends() const
    {
        return static_cast<size_t>(
            std::count(fTrace.begin(), fTrace.end(), Call{"end", kAssetSequenceKind, 1}));
    }

    MovieOpener fPreviousOpener = nullptr;
    // The media objects start-up left live.
    size_t fMediaAtStart = 0;
    bool fStarted = false;
    uint64_t fNow = 0;
    Trace fTrace;
    std::vector<ObjectRef<KVAssetRef>> fAssets;
};

struct LifecycleCase {
    const char* name;
    const char* file;
    bool movie;
    uint64_t lengthMs;
};

class PlayerLifecycleTest : public AssetPlayerLifecycleTest, public testing::WithParamInterface<LifecycleCase> {};

// The player starts (a movie only at the input turn's pending start, after
// its show-state saw it waiting), plays up to the end of its media, then is
// detached and its owner told once; no player and no media object is left,
// and a movie's hold on the view's events is lifted.
TEST_P(PlayerLifecycleTest, PlaysToItsEndAndLeavesNothingBehind)
{
    const LifecycleCase& c = GetParam();
    StartOn();
    if (HasFatalFailure()) return;
    KVAssetRef* const asset = AssetOfFile(c.file);
    ASSERT_NE(asset, nullptr);
    ReportedOwner* const owner = Owner();
    AssetPlayerObject* const player = Post(*asset, false, owner);
    ASSERT_NE(player, nullptr);
    std::optional<bool> pendingAtShowState;
    fApplication->SetDispatchObserver([&](ScreenEvent& event) {
        if (event.GetTarget() == player && event.GetKind() == kCommandEvent) {
            pendingAtShowState = player->IsStartPending();
        }
    });
    fApplication->ProcessEventQueue();
    fApplication->SetDispatchObserver(nullptr);

    ASSERT_TRUE(pendingAtShowState.has_value());
    EXPECT_EQ(*pendingAtShowState, c.movie);
    EXPECT_FALSE(player->IsStartPending());
    DisplayElement* const element = player->MediaElement();
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetBounds().IsEmpty(), !c.movie);
    EXPECT_TRUE(element->IsPlaying());
    EXPECT_EQ(ViewHeld(), c.movie);
    EXPECT_EQ(Live(kMediaObjectKind).size(), fMediaAtStart + 1);

    At(c.lengthMs - 50);
    ASSERT_EQ(Live(kAssetPlayerKind), std::vector<RuntimeObject*>{player});
    EXPECT_TRUE(element->IsPlaying());
    EXPECT_EQ(Ends(), 0u);

    At(c.lengthMs + 100);
    EXPECT_TRUE(Live(kAssetPlayerKind).empty());
    EXPECT_EQ(Live(kMediaObjectKind).size(), fMediaAtStart);
    EXPECT_EQ(Ends(), 1u);
    EXPECT_FALSE(ViewHeld());
}

INSTANTIATE_TEST_SUITE_P(Media, PlayerLifecycleTest,
                         testing::Values(LifecycleCase{"ViewMovie", kViewMovie, true, 1000},
                                         LifecycleCase{"LongMovie", kLongMovie, true, 8000},
                                         LifecycleCase{"Sound", "menu-click.amv", false, 200}),
                         [](const testing::TestParamInfo<LifecycleCase>& info) { return std::string(info.param.name); });

// Two movies hold the view's events by count: the first to end leaves the
// hold to the second.
TEST_F(AssetPlayerLifecycleTest, TwoMoviesHoldTheViewUntilBothAreGone)
{
    StartOn();
    if (HasFatalFailure()) return;
    KVAssetRef* const shortMovie = AssetOfFile(kViewMovie);
    KVAssetRef* const longMovie = AssetOfFile(kLongMovie);
    ASSERT_NE(shortMovie, nullptr);
    ASSERT_NE(longMovie, nullptr);
    ReportedOwner* const owner = Owner();
    ASSERT_NE(Post(*shortMovie, false, owner), nullptr);
    AssetPlayerObject* const longer = Post(*longMovie, false, owner);
    ASSERT_NE(longer, nullptr);
    fApplication->ProcessEventQueue();
    EXPECT_EQ(Live(kAssetPlayerKind).size(), 2u);
    EXPECT_TRUE(ViewHeld());

    At(1100);
    EXPECT_EQ(Live(kAssetPlayerKind), std::vector<RuntimeObject*>{longer});
    EXPECT_EQ(Ends(), 1u);
    EXPECT_TRUE(ViewHeld()) << "the longer movie still holds the view";

    At(10000);
    EXPECT_TRUE(Live(kAssetPlayerKind).empty());
    EXPECT_EQ(Ends(), 2u);
    EXPECT_FALSE(ViewHeld());
}

// Two players of one asset play one element of one media object, which keeps
// one done callback: its end reaches one of them. Once that one is gone, the
// other plays the element again and hears its own end.
TEST_F(AssetPlayerLifecycleTest, TwoPlayersOfOneAssetShareOneMediaObject)
{
    StartOn();
    if (HasFatalFailure()) return;
    KVAssetRef* const asset = AssetOfFile(kViewMovie);
    ASSERT_NE(asset, nullptr);
    ReportedOwner* const owner = Owner();
    auto* const first = new AssetPlayerObject(owner, asset, 0, 1, std::nullopt);
    auto* const second = new AssetPlayerObject(owner, asset, 0, 1, std::nullopt);
    fApplication->RunQueue()->PostAttach(first);
    fApplication->RunQueue()->PostAttach(second);
    fApplication->ProcessEventQueue();
    ASSERT_EQ(Live(kMediaObjectKind).size(), fMediaAtStart + 1);
    ASSERT_NE(first->MediaElement(), nullptr);
    EXPECT_EQ(first->MediaElement(), second->MediaElement());
    EXPECT_EQ(first->Media(), second->Media());

    At(1100);
    const std::vector<RuntimeObject*> left = Live(kAssetPlayerKind);
    ASSERT_EQ(left.size(), 1u);
    ASSERT_TRUE(left[0] == first || left[0] == second);
    EXPECT_EQ(Ends(), 1u);

    auto* const remaining = static_cast<AssetPlayerObject*>(left[0]);
    fApplication->RunQueue()->PostShowState(1, remaining);
    fApplication->ProcessEventQueue();
    ASSERT_NE(remaining->MediaElement(), nullptr);
    EXPECT_TRUE(remaining->MediaElement()->IsPlaying());
    At(2200);
    EXPECT_TRUE(Live(kAssetPlayerKind).empty());
    EXPECT_EQ(Live(kMediaObjectKind).size(), fMediaAtStart);
    EXPECT_EQ(Ends(), 2u);
}

// The loop verb's player plays on past the end of its media; the stop verb
// clears its loop flag and marks it stopped, and servicing leaves it alone.
TEST_F(AssetPlayerLifecycleTest, ALoopingPlayerPlaysOnUntilTheStopVerb)
{
    StartOn();
    if (HasFatalFailure()) return;
    KVAssetRef* const asset = AssetOfFile(kViewMovie);
    ASSERT_NE(asset, nullptr);
    ReportedOwner* const owner = Owner();
    AssetPlayerObject* const player = Post(*asset, true, owner);
    ASSERT_NE(player, nullptr);
    fApplication->ProcessEventQueue();

    At(2500);
    ASSERT_EQ(Live(kAssetPlayerKind), std::vector<RuntimeObject*>{player});
    ASSERT_NE(player->MediaElement(), nullptr);
    EXPECT_TRUE(player->MediaElement()->IsPlaying());
    EXPECT_EQ(Ends(), 0u);

    CurrentActionHooks().fStopPlayer(*player, *fApplication->RunQueue());
    EXPECT_EQ(player->LoopFlag(), 0);
    EXPECT_TRUE(player->IsStopped());
    At(4000);
    EXPECT_TRUE(Live(kAssetPlayerKind).empty());
}

// A hidden movie starts at once, holds the players' activations as well as
// the view's events, and is taken down three seconds after it showed.
TEST_F(AssetPlayerLifecycleTest, AHiddenAssetGoesThreeSecondsAfterItShows)
{
    StartOn(kHiddenLongMovie);
    if (HasFatalFailure()) return;
    KVAssetRef* const asset = AssetOfFile(kLongMovie);
    ASSERT_NE(asset, nullptr);
    ASSERT_TRUE(asset->GetFlag6());
    AssetPlayerObject* const player = Post(*asset, false, nullptr);
    ASSERT_NE(player, nullptr);
    fApplication->ProcessEventQueue();
    ASSERT_NE(player->MediaElement(), nullptr);
    EXPECT_TRUE(player->MediaElement()->IsPlaying());
    EXPECT_TRUE(fApplication->Holds().IsEventBlocked(kActivationEvent, kAssetPlayerKind));
    EXPECT_TRUE(ViewHeld());

    At(2990);
    EXPECT_EQ(Live(kAssetPlayerKind), std::vector<RuntimeObject*>{player});
    At(3000);
    EXPECT_TRUE(Live(kAssetPlayerKind).empty());
    EXPECT_EQ(Live(kMediaObjectKind).size(), fMediaAtStart);
    EXPECT_FALSE(fApplication->Holds().IsEventBlocked(kActivationEvent, kAssetPlayerKind));
    EXPECT_FALSE(ViewHeld());
}

// --- Stopping a player's media.

struct StopCase {
    const char* name;
    bool hidden;
    int32_t flag;
    bool loopsAfter;   // a skip (flag 1) ends the loop for good
    bool activeAfter;  // a hidden asset keeps its sound state
};

class StopPlayerMediaTest : public AssetPlayerLifecycleTest, public testing::WithParamInterface<StopCase> {};

TEST_P(StopPlayerMediaTest, StopsTheMovieAsTheFlagAndTheAssetSay)
{
    const StopCase& c = GetParam();
    StartOn(c.hidden ? kHiddenLongMovie : Edits{});
    if (HasFatalFailure()) return;
    KVAssetRef* const asset = AssetOfFile(kLongMovie);
    ASSERT_NE(asset, nullptr);
    AssetPlayerObject* const player = Post(*asset, true, nullptr);
    ASSERT_NE(player, nullptr);
    fApplication->ProcessEventQueue();
    auto* const movie = dynamic_cast<MovieElement*>(player->MediaElement());
    ASSERT_NE(movie, nullptr);
    ASSERT_NE(movie->Movie(), nullptr);
    ASSERT_TRUE(movie->IsPlaying());
    ASSERT_TRUE(movie->IsLooping());

    StopPlayerMedia(*player, c.flag);
    EXPECT_FALSE(movie->IsPlaying());
    EXPECT_EQ(movie->IsLooping(), c.loopsAfter);
    EXPECT_EQ(movie->Movie()->IsActive(), c.activeAfter);
}

INSTANTIATE_TEST_SUITE_P(Flags, StopPlayerMediaTest,
                         testing::Values(StopCase{"Skip", false, 1, false, false},
                                         StopCase{"End", false, 0, true, false},
                                         StopCase{"HiddenEnd", true, 0, true, true}),
                         [](const testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

// A sound's player going away resumes the game items only when it holds no
// media any more (hidden first): a sound that played holds nothing back.
class SoundPlayerGoingTest : public AssetPlayerLifecycleTest, public testing::WithParamInterface<bool> {};

TEST_P(SoundPlayerGoingTest, ResumesTheItemsOnlyWithoutMedia)
{
    const bool hiddenFirst = GetParam();
    StartOn();
    if (HasFatalFailure()) return;
    auto* const nav = new FakeObject(fTrace, kNavKind, 7);
    fApplication->RunQueue()->PostAttach(nav);
    KVAssetRef* const sound = AssetOfFile(kSound);
    ASSERT_NE(sound, nullptr);
    AssetPlayerObject* const player = Post(*sound, false, nullptr);
    ASSERT_NE(player, nullptr);
    fApplication->ProcessEventQueue();
    ASSERT_NE(player->Media(), nullptr);

    std::vector<int32_t> pauses;
    fApplication->SetDispatchObserver([&](ScreenEvent& event) {
        if (event.GetKind() == kSuspendEvent && event.GetTarget() == nav) pauses.push_back(event.Value());
    });
    if (hiddenFirst) fApplication->RunQueue()->PostHide(player);
    fApplication->RunQueue()->PostDetach(player);
    fApplication->ProcessEventQueue();
    fApplication->SetDispatchObserver(nullptr);
    EXPECT_TRUE(Live(kAssetPlayerKind).empty());
    EXPECT_EQ(pauses, hiddenFirst ? std::vector<int32_t>{0} : std::vector<int32_t>{});
}

INSTANTIATE_TEST_SUITE_P(Media, SoundPlayerGoingTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "HiddenFirst" : "Playing");
                         });

// --- A panel's media restarted and waited for.

// A panel that shows what a player plays.
class PlayerPanel : public RectangleObject {
public:
    explicit PlayerPanel(AssetPlayerObject& player) : fPlayer(player) {}
    int32_t HitMode() const override { return 7; }
    DisplayElement* MediaElement() const override { return fPlayer.MediaElement(); }

private:
    AssetPlayerObject& fPlayer;
};

struct PanelWaitCase {
    const char* name;
    const char* file;
    bool loop;
    bool playingAfter;
    bool doneAfter;
};

class PanelMediaWaitTest : public AssetPlayerLifecycleTest, public testing::WithParamInterface<PanelWaitCase> {};

// The wait ends for media that never calls itself done (a picture, a looping
// movie) as for a movie that plays to its end.
TEST_P(PanelMediaWaitTest, EndsForEveryMedia)
{
    const PanelWaitCase& c = GetParam();
    StartOn();
    if (HasFatalFailure()) return;
    KVAssetRef* const asset = AssetOfFile(c.file);
    ASSERT_NE(asset, nullptr);
    AssetPlayerObject* const player = Post(*asset, c.loop, nullptr);
    ASSERT_NE(player, nullptr);
    fApplication->ProcessEventQueue();
    DisplayElement* const media = player->MediaElement();
    ASSERT_NE(media, nullptr);

    // A wait that never ends is cut short here, with a failure.
    constexpr int kMostTurns = 3000;
    ScreenManagerHooks& hooks = fApplication->ScreenManager()->Hooks();
    const std::function<bool(uint32_t)> wait = hooks.fWait;
    ASSERT_TRUE(wait);
    int turns = 0;
    hooks.fWait = [&](uint32_t ms) {
        if (++turns > kMostTurns) throw std::runtime_error("the wait for the panel's media never ends");
        return wait(ms);
    };
    PlayerPanel panel(*player);
    EXPECT_NO_THROW(StopPanelMedia(&panel, 0));
    hooks.fWait = wait;
    EXPECT_EQ(media->IsPlaying(), c.playingAfter);
    EXPECT_EQ(media->IsDone(), c.doneAfter);
}

INSTANTIATE_TEST_SUITE_P(Media, PanelMediaWaitTest,
                         testing::Values(PanelWaitCase{"Movie", kViewMovie, false, false, true},
                                         PanelWaitCase{"LoopingMovie", kLongMovie, true, true, false},
                                         PanelWaitCase{"Picture", kPicture, false, false, false}),
                         [](const testing::TestParamInfo<PanelWaitCase>& info) { return std::string(info.param.name); });

// --- A suspended player's command in the input turn.

enum class Waiting { kNothing, kDisc, kGame };

struct SuspendedCommandCase {
    const char* name;
    Waiting waiting;
    bool delivered;
    bool queued;
};

class SuspendedPlayerCommandTest : public AssetPlayerLifecycleTest,
                                   public testing::WithParamInterface<SuspendedCommandCase> {};

// The command waits for the player's resume, but not while a disc is asked
// for (the disc change must not wait behind it); a game request drops it.
TEST_P(SuspendedPlayerCommandTest, WaitsOnlyWhileNoDiscIsAskedFor)
{
    const SuspendedCommandCase& c = GetParam();
    StartOn();
    if (HasFatalFailure()) return;
    // A sound: a movie's own input block holds its commands anyway.
    KVAssetRef* const asset = AssetOfFile(kSound);
    ASSERT_NE(asset, nullptr);
    AssetPlayerObject* const player = Post(*asset, false, nullptr);
    ASSERT_NE(player, nullptr);
    fApplication->RunQueue()->PostPause(1, player);
    fApplication->ProcessEventQueue();
    ASSERT_TRUE(player->IsSuspended());

    if (c.waiting == Waiting::kDisc) SetDiscRequest(2, nullptr, {}, 0, 0, 0, 0);
    if (c.waiting == Waiting::kGame) gPendingFlowRequest = new GameRequest(GameRequest::kMainMenu, SafeString());
    bool delivered = false;
    fApplication->SetDispatchObserver([&](ScreenEvent& event) {
        if (event.GetKind() == kCommandEvent && event.GetTarget() == player) delivered = true;
    });
    fApplication->RunQueue()->PostShowState(0, player);
    fApplication->ProcessEventQueue();
    fApplication->SetDispatchObserver(nullptr);
    const bool queued = !fApplication->RunQueue()->IsEmpty();
    ClearDiscRequest();
    delete gPendingFlowRequest;
    gPendingFlowRequest = nullptr;

    EXPECT_EQ(delivered, c.delivered);
    EXPECT_EQ(queued, c.queued);
    EXPECT_EQ(Live(kAssetPlayerKind), std::vector<RuntimeObject*>{player});
}

INSTANTIATE_TEST_SUITE_P(
    Requests, SuspendedPlayerCommandTest,
    testing::Values(SuspendedCommandCase{"NothingWaits", Waiting::kNothing, false, true},
                    SuspendedCommandCase{"ADiscIsAskedFor", Waiting::kDisc, true, false},
                    SuspendedCommandCase{"AGameRequestWaits", Waiting::kGame, false, false}),
    [](const testing::TestParamInfo<SuspendedCommandCase>& info) { return std::string(info.param.name); });

}  // namespace
