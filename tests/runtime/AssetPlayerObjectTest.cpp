// The asset player: visible movies start in pairs after their activation,
// servicing skips what waits or was stopped, movies hold the view's events
// (counted), a hidden asset is taken down by a wait record, the hit area of a
// full-width movie, the owner's report at the end of the media, and the done
// callback that a player takes back when it lets go of a shared element.

#include "runtime/AssetPlayerObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "content/KVAssetRef.h"
#include "media/AssetPlaying.h"
#include "media/FillElement.h"
#include "runtime/ClipObject.h"
#include "runtime/TimerHandOver.h"
#include "screens/EventHolds.h"
#include "tests/content/WorldTestSupport.h"
#include "tests/platform/PlatformTestHost.h"
#include "tests/runtime/RuntimeFixtures.h"

namespace KESTRO_UNITY_ID {

using namespace runtime_fixtures;
using Lines = std::vector<std::string>;

// An open element that records what is asked of it under its name, keeps one
// done callback as a movie does, and runs once played until stopped.
class RecordingMedia : public FillElement {
public:
    RecordingMedia(Lines& trace, std::string name, const Rect& frame)
        : fTrace(trace), fName(std::move(name)), fFrame(frame)
    {
    }

    void Play(int32_t) override
    {
        fPlaying = true;
        Note("play");
    }
    void Stop() override
    {
        fPlaying = false;
        Note("stop");
    }
    void Task(Milliseconds) override { Note("task"); }
    void LoopForever() override { Note("loop"); }
    void NoLoop() override { Note("once"); }
    bool IsPlaying() override { return fPlaying; }
    bool IsOpen() override { return true; }
    Rect GetBounds() override { return fFrame; }
    bool SetDoneCallback(DoneCallback callback, uintptr_t user) override
    {
        fCallback = {callback, user};
        return true;
    }
    bool ClearDoneCallbackOf(DoneCallback callback, uintptr_t user) override
    {
        if (fCallback != std::pair<DoneCallback, uintptr_t>{callback, user}) return false;
        fCallback = {};
        return true;
    }
    bool HasCallback() const { return fCallback.first != nullptr; }
    // The end of the media, as a movie reports it.
    void Finish() const
    {
        if (fCallback.first != nullptr) fCallback.first(fCallback.second);
    }

private:
    void Note(const std::string& what) { fTrace.push_back(fName + " " + what); }

    Lines& fTrace;
    std::string fName;
    Rect fFrame;
    bool fPlaying = false;
    std::pair<DoneCallback, uintptr_t> fCallback{};
};

// Builds a recording element per asset, named and framed as the test set for
// the asset's id; the builder does not start it.
class RecordingBuilders final : public AssetPlayers {
public:
    explicit RecordingBuilders(Lines& trace) : fTrace(trace) {}
    void ServiceAssetPlayers() override {}
    SoundVolume MusicVolume() override { return SoundVolume(100); }
    DisplayElement* BuildFill(const KVAssetRef&) override { return nullptr; }
    DisplayElement* BuildPictureSequence(const KVAssetRef&) override { return nullptr; }
    DisplayElement* BuildPaintedFill(const KVAssetRef&) override { return nullptr; }
    DisplayElement* BuildMovie(const KVAssetRef& asset, const ScaledTime&, const ScaledTime&, bool*, int32_t*,
                               DisplayElement**, bool*) override
    {
        auto* const element = new RecordingMedia(fTrace, fNames[asset.fID], fFrames[asset.fID]);
        fBuilt[asset.fID] = element;
        return element;
    }
    SafeString ReadTextFile(const KVAssetRef&, int32_t) override { return SafeString(); }

    std::map<int32_t, std::string> fNames;
    std::map<int32_t, Rect> fFrames;
    std::map<int32_t, RecordingMedia*> fBuilt;

private:
    Lines& fTrace;
};

const Rect kMovieFrame(20, 90, 120, 190);

class AssetPlayerTest : public WorldFixture {
protected:
    AssetPlayerTest()
    {
        fWorld.fContext.fMediaSettings = &fSettings;
        fWorld.fContext.fAssetPlayers = &fBuilders;
        fWorld.fContext.fEventHolds = &fHolds;
        fWorld.fContext.fTimerHandOver = &fHandOver;
    }

    // A stored asset of the file name's format, built with that name and frame.
    KVAssetRef* Asset(const char* file, const std::string& name, const Rect& frame, bool hidden = false)
    {
        ObjectRef<KVAssetRef> asset = Add(new KVAssetRef());
        asset->SetFile(String(file));
        asset->SetFlag6(hidden);
        fBuilders.fNames[asset->fID] = name;
        fBuilders.fFrames[asset->fID] = frame;
        fAssets.push_back(asset);
        return asset.Get();
    }
    KVAssetRef* Movie(const std::string& name, const Rect& frame = kMovieFrame)
    {
        return Asset("scene.mov", name, frame);
    }
    KVAssetRef* Sound(const std::string& name) { return Asset("drip.amv", name, Rect()); }

    // A player of the asset, attached, shown and given its show-state; the
    // state word is what the screen manager stores when it shows the player.
    AssetPlayerObject* Live(KVAssetRef* asset, RuntimeObject* owner = nullptr, int32_t loop = 0)
    {
        auto* const player = new AssetPlayerObject(owner, asset, loop, 1, std::nullopt);
        fWorld.fQueue.PostAttach(player);
        fWorld.Pump();
        player->SetState(1);
        return player;
    }
    RecordingMedia* Built(const KVAssetRef* asset) { return fBuilders.fBuilt[asset->fID]; }

    PlatformTestHost fHost;
    Lines fTrace;
    MediaSettings fSettings;
    RecordingBuilders fBuilders{fTrace};
    EventHolds fHolds;
    TimerHandOver fHandOver;
    std::vector<ObjectRef<KVAssetRef>> fAssets;
    RuntimeWorld fWorld;
};

// Activation leaves a visible movie waiting; the pending start plays the
// first two back to back inside the walk and the third after it, followed by
// a full service pass. A sound starts at once and is stepped once.
TEST_F(AssetPlayerTest, VisibleMoviesStartInPairsAndSoundsAtOnce)
{
    AssetPlayerObject* const first = Live(Movie("a"));
    AssetPlayerObject* const second = Live(Movie("b"));
    AssetPlayerObject* const sound = Live(Sound("s"));
    AssetPlayerObject* const third = Live(Movie("c"));
    EXPECT_TRUE(first->IsStartPending());
    EXPECT_TRUE(third->IsStartPending());
    EXPECT_FALSE(sound->IsStartPending()) << "only visible movies wait";
    EXPECT_TRUE(IsMovieWaiting());
    EXPECT_EQ(fTrace, (Lines{"a once", "b once", "s once", "s play", "c once"}))
        << "the show-state plays only what does not wait";

    fTrace.clear();
    ServiceAssetPlayers(1);
    EXPECT_EQ(fTrace, (Lines{"s task"})) << "waiting movies are not serviced";

    fTrace.clear();
    StartPendingPlayers();
    EXPECT_EQ(fTrace, (Lines{"a play", "a task", "b play", "b task", "c play", "a task", "b task", "s task", "c task"}));
    EXPECT_FALSE(first->IsStartPending());
    EXPECT_FALSE(second->IsStartPending());
    EXPECT_FALSE(third->IsStartPending());
    EXPECT_FALSE(IsMovieWaiting());

    fTrace.clear();
    StartPendingPlayers();
    EXPECT_TRUE(fTrace.empty()) << "a started player is not started again";
}

// A player whose show-state did not reach the screen yet, or that is
// suspended, keeps waiting.
TEST_F(AssetPlayerTest, APendingStartWaitsForTheStateWordAndAResume)
{
    AssetPlayerObject* const movie = Live(Movie("a"));
    movie->SetState(0);
    StartPendingPlayers();
    EXPECT_TRUE(movie->IsStartPending());
    movie->SetState(1);
    movie->MarkSuspended();
    StartPendingPlayers();
    EXPECT_TRUE(movie->IsStartPending());
}

struct ServiceCase {
    const char* fName;
    int32_t fFlag;
    bool fSuspendSound;
    bool fStopMovie;
    Lines fSteps;
};

class AssetPlayerServiceTest : public AssetPlayerTest, public testing::WithParamInterface<ServiceCase> {};

TEST_P(AssetPlayerServiceTest, StepsOnlyWhatRunsAndMayBeStepped)
{
    const ServiceCase& c = GetParam();
    Live(Movie("m"));
    AssetPlayerObject* const sound = Live(Sound("s"));
    StartPendingPlayers();
    AssetPlayerObject* const movie = dynamic_cast<AssetPlayerObject*>(fWorld.fTable.Snapshot(kAssetPlayerKind)[0]);
    ASSERT_NE(movie, nullptr);
    if (c.fSuspendSound) sound->MarkSuspended();
    if (c.fStopMovie) StopPlayingAsset(*movie);
    fTrace.clear();
    ServiceAssetPlayers(c.fFlag);
    EXPECT_EQ(fTrace, c.fSteps);
}

INSTANTIATE_TEST_SUITE_P(Cases, AssetPlayerServiceTest,
                         testing::Values(ServiceCase{"AllWithFlag1", 1, false, false, {"m task", "s task"}},
                                         ServiceCase{"OnlyFramelessWithFlag0", 0, false, false, {"s task"}},
                                         ServiceCase{"NotSuspended", 1, true, false, {"m task"}},
                                         ServiceCase{"NotStopped", 1, false, true, {"s task"}}),
                         [](const testing::TestParamInfo<ServiceCase>& info) { return info.param.fName; });

// The loop verb plays the element looping; the stop verb clears the loop
// flag, marks the player stopped and ends the loop of its media.
TEST_F(AssetPlayerTest, LoopThenStopLeavesThePlayerUnserviced)
{
    AssetPlayerObject* const player = Live(Sound("s"), nullptr, 1);
    EXPECT_EQ(fTrace, (Lines{"s loop", "s play"}));
    fTrace.clear();
    StopPlayingAsset(*player);
    EXPECT_EQ(player->LoopFlag(), 0);
    EXPECT_TRUE(player->IsStopped());
    EXPECT_EQ(fTrace, (Lines{"s once"})) << "the media's loop ends";
    fTrace.clear();
    ServiceAssetPlayers(1);
    EXPECT_TRUE(fTrace.empty());
}

// Each movie player blocks the view's events once; the blocks stay until the
// last player lets go. A sound blocks nothing.
TEST_F(AssetPlayerTest, MovieInputBlocksAreCounted)
{
    Live(Sound("s"));
    EXPECT_FALSE(fHolds.IsEventBlocked(kCommandEvent, kViewKind));
    AssetPlayerObject* const first = Live(Movie("a"));
    AssetPlayerObject* const second = Live(Movie("b"));
    for (const int32_t eventKind : {kActivationEvent, kShowEvent, kCommandEvent}) {
        EXPECT_EQ(fHolds.Count(eventKind, kViewKind), 2) << eventKind;
    }
    EXPECT_EQ(fHolds.Count(kCommandEvent, kAssetPlayerKind), 2);
    EXPECT_EQ(fHolds.Count(kShowEvent, kAssetPlayerKind), 0) << "only a hidden asset holds players' shows";

    fWorld.fQueue.PostDetach(first);
    fWorld.Pump();
    EXPECT_TRUE(fHolds.IsEventBlocked(kCommandEvent, kViewKind));
    EXPECT_TRUE(fHolds.IsEventBlocked(kShowEvent, kViewKind));
    fWorld.fQueue.PostDetach(second);
    fWorld.Pump();
    for (const int32_t eventKind : {kActivationEvent, kShowEvent, kCommandEvent}) {
        EXPECT_FALSE(fHolds.IsEventBlocked(eventKind, kViewKind)) << eventKind;
    }
    EXPECT_FALSE(fHolds.IsEventBlocked(kCommandEvent, kAssetPlayerKind));
}

// A hidden asset is taken off the screen and detached 3 s after it was
// shown, through a wait record the idle turn takes.
TEST_F(AssetPlayerTest, AHiddenAssetGoesAfterThreeSeconds)
{
    AssetPlayerObject* const player = Live(Asset("ping.mov", "h", kMovieFrame, true));
    EXPECT_FALSE(player->IsStartPending()) << "a hidden movie does not wait";
    EXPECT_EQ(fHolds.Count(kShowEvent, kAssetPlayerKind), 1);
    fHost.Timers().Advance(2999);
    fHandOver.ServiceWaitTable(fWorld.fQueue);
    EXPECT_TRUE(fWorld.QueuedKinds().empty());
    fHost.Timers().Advance(1);
    fHandOver.ServiceWaitTable(fWorld.fQueue);
    EXPECT_EQ(fWorld.QueuedKinds(), (std::vector<int32_t>{kCommandEvent, kDeactivationEvent}));
    fWorld.Pump();
    EXPECT_TRUE(fWorld.fTable.Snapshot(kAssetPlayerKind).empty());
    EXPECT_EQ(fHolds.Count(kShowEvent, kAssetPlayerKind), 0);
}

struct HitCase {
    const char* fName;
    Rect fFrame;
    Rect fArea;
};

class AssetPlayerHitTest : public AssetPlayerTest, public testing::WithParamInterface<HitCase> {};

TEST_P(AssetPlayerHitTest, AFullWidthMovieCoversTheBand)
{
    const HitCase& c = GetParam();
    AssetPlayerObject* const player = Live(Movie("m", c.fFrame));
    EXPECT_EQ(AssetPlayerHitArea(*player), c.fArea);
    EXPECT_EQ(player->HitArea(), std::optional<Rect>(c.fArea));
}

INSTANTIATE_TEST_SUITE_P(Cases, AssetPlayerHitTest,
                         testing::Values(HitCase{"ContentRectangle", Rect(20, 90, 620, 330), Rect(0, 90, 640, 330)},
                                         HitCase{"SameSizeElsewhere", Rect(0, 0, 600, 240), Rect(0, 90, 640, 330)},
                                         HitCase{"Narrower", Rect(20, 90, 619, 330), Rect(20, 90, 619, 330)},
                                         HitCase{"Shorter", Rect(20, 90, 620, 329), Rect(20, 90, 620, 329)},
                                         HitCase{"Frameless", Rect(), Rect()}),
                         [](const testing::TestParamInfo<HitCase>& info) { return info.param.fName; });

TEST_F(AssetPlayerTest, APlayerWithoutMediaHasNoArea)
{
    AssetPlayerObject player(nullptr, nullptr, 0, 1, std::nullopt);
    EXPECT_EQ(AssetPlayerHitArea(player), Rect());
}

// The end of the media reaches the idle turn as a hook event for the player,
// which detaches it and tells its live owner.
TEST_F(AssetPlayerTest, TheEndOfTheMediaReachesTheOwner)
{
    FakeObject* const owner = fWorld.Live(kAssetSequenceKind, 7);
    KVAssetRef* const asset = Sound("s");
    Live(asset, owner);
    Built(asset)->Finish();
    fWorld.fDeliveries.clear();
    fHandOver.PostPlayerDone(&fWorld.fTable, fWorld.fQueue);
    fWorld.Pump();
    EXPECT_TRUE(fWorld.fTable.Snapshot(kAssetPlayerKind).empty());
    const Call ownerHook{std::to_string(kHook15Event), kAssetSequenceKind, 7};
    EXPECT_NE(std::find(fWorld.fDeliveries.begin(), fWorld.fDeliveries.end(), ownerHook), fWorld.fDeliveries.end());
}

// A looping player ignores the end of its media.
TEST_F(AssetPlayerTest, ALoopingPlayerOutlivesTheEndOfItsMedia)
{
    KVAssetRef* const asset = Sound("s");
    Live(asset, nullptr, 1);
    Built(asset)->Finish();
    fHandOver.PostPlayerDone(&fWorld.fTable, fWorld.fQueue);
    fWorld.Pump();
    EXPECT_EQ(fWorld.fTable.Snapshot(kAssetPlayerKind).size(), 1u);
}

// Two players share one element, which keeps one done callback: the later
// registration holds it. A player that goes takes back only its own; the
// last one to go leaves the element with none.
TEST_F(AssetPlayerTest, AGonePlayerLeavesNoDoneCallbackBehind)
{
    KVAssetRef* const asset = Sound("s");
    AssetPlayerObject* const first = Live(asset);
    AssetPlayerObject* const second = Live(asset);
    RecordingMedia* const element = Built(asset);
    ASSERT_EQ(first->MediaElement(), element);
    ASSERT_EQ(second->MediaElement(), element);

    fWorld.fQueue.PostDetach(first);
    fWorld.Pump();
    EXPECT_TRUE(element->HasCallback()) << "the second player's registration stays";

    // Another holder keeps the media and a play request past the second
    // player.
    ClipObject* const media = second->Media();
    media->AddRef();
    media->AddPlayRequest();
    fWorld.fQueue.PostDetach(second);
    fWorld.Pump();
    EXPECT_TRUE(fWorld.fTable.Snapshot(kAssetPlayerKind).empty());
    EXPECT_FALSE(element->HasCallback());
    media->Release();
}

}  // namespace
