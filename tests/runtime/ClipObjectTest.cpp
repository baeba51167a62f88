// The shared media object of an asset: lookups that share one object and
// count each caller, play requests that share one element, nested
// activations that fire once, the object's life between its holders and the
// dispatcher, and the volume a playing clip takes by its kind of sound.

#include "runtime/ClipObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/DefaultPreferences.h"
#include "content/EnabledQuery.h"
#include "content/KVAssetRefList.h"
#include "media/FillElement.h"
#include "runtime/PreferenceEffects.h"
#include "tests/content/WorldTestSupport.h"
#include "tests/runtime/RuntimeFixtures.h"

namespace KESTRO_UNITY_ID {

using namespace runtime_fixtures;
using Lines = std::vector<std::string>;

// An element that records what is asked of it; it plays until stopped.
class RecordingElement : public FillElement {
public:
    // The trace is kept by reference and the destructor still writes to it, so it has to outlive
    // the element.
    explicit RecordingElement(Lines& trace) : fTrace(trace) {}
    ~RecordingElement() override { fTrace.push_back("element deleted"); }

    void Play(int32_t) override
    {
        fPlaying = true;
        fTrace.push_back("play");
    }
    void Stop() override
    {
        fPlaying = false;
        fTrace.push_back("stop");
    }
    void Task(Milliseconds) override { fTrace.push_back("task"); }
    bool IsPlaying() override { return fPlaying; }
    bool IsOpen() override { return true; }
    void NoLoop() override { fTrace.push_back("no loop"); }
    // The level is kept in a field and not written to the trace, so a volume set during a play
    // request cannot upset the tests that compare whole traces.
    bool SetVolume(const SoundVolume& volume) override
    {
        fVolume = volume.Level();
        return true;
    }

    // Public so that a test can end the playing without calling Stop, which would add a line to
    // the trace.
    bool fPlaying = false;
    // The last volume set; -1 while none was.
    int32_t fVolume = -1;

private:
    Lines& fTrace;
};

// A backdrop that records its end.
class RecordingBackdrop : public FillElement {
public:
    explicit RecordingBackdrop(Lines& trace) : fTrace(trace) {}
    ~RecordingBackdrop() override { fTrace.push_back("backdrop deleted"); }

private:
    Lines& fTrace;
};

// Builders that make recording elements; a movie starts playing and, when
// told to, fills an empty backdrop slot with a backdrop of its own, as the
// application's builder does for a movie smaller than the screen.
class RecordingPlayers final : public AssetPlayers {
public:
    explicit RecordingPlayers(Lines& trace) : fTrace(trace) {}
    void ServiceAssetPlayers() override {}
    SoundVolume MusicVolume() override { return SoundVolume(100); }
    DisplayElement* BuildFill(const KVAssetRef&) override { return nullptr; }
    DisplayElement* BuildPictureSequence(const KVAssetRef&) override { return nullptr; }
    DisplayElement* BuildPaintedFill(const KVAssetRef&) override { return nullptr; }
    // Records the call, then starts the element before handing it over, so one successful build
    // leaves "build movie" and "play" in that order. The caller takes over the element, and the
    // backdrop too when the ownership flag comes back true.
    DisplayElement* BuildMovie(const KVAssetRef&, const ScaledTime&, const ScaledTime&, bool*, int32_t*,
                               DisplayElement** backdrop, bool* backdropOwned) override
    {
        fTrace.push_back("build movie");
        // A slot that already holds a backdrop is left alone, and so is its ownership flag. That
        // keeps a backdrop given to the clip from being replaced or marked as the clip's own.
        if (fMakesBackdrop && backdrop != nullptr && *backdrop == nullptr && backdropOwned != nullptr) {
            *backdrop = new RecordingBackdrop(fTrace);
            *backdropOwned = true;
        }
        auto* const element = new RecordingElement(fTrace);
        element->Play(1);
        return element;
    }
    SafeString ReadTextFile(const KVAssetRef&, int32_t) override { return SafeString(); }

    bool fMakesBackdrop = false;

private:
    Lines& fTrace;
};

// A clip whose script events and end are recorded.
class ScriptedClip : public ClipObject {
public:
    // The null backdrop leaves the slot empty, which is the state in which the movie builder may
    // fill it.
    ScriptedClip(KVAssetRef* asset, Lines& trace) : ClipObject(asset, nullptr), fTrace(trace) {}
    ~ScriptedClip() override { fTrace.push_back("clip deleted"); }
    // Takes the place of the clip's own event handling and records just the code. In these tests 8
    // appears when a clip becomes active and 9 when its last activation is undone.
    void FireEvent(int32_t code, ScreenEvent&, EventQueue&) override
    {
        fTrace.push_back("script " + std::to_string(code));
    }

private:
    Lines& fTrace;
};

// Joins a content store with a runtime world whose clips are built by the recording players.
// Clips, elements and backdrops write to one trace, so a test can check the order of events across
// them.
class ClipObjectTest : public WorldFixture {
protected:
    // The world's context holds plain pointers to members of this fixture, so both must be set
    // before a clip is looked up or played.
    ClipObjectTest()
    {
        fWorld.fContext.fMediaSettings = &fSettings;
        fWorld.fContext.fAssetPlayers = &fPlayers;
    }

    // The file name decides how a clip is built and which volume it takes: this one reaches the
    // movie builder and counts as dialog sound in the volume cases below.
    ObjectRef<KVAssetRef> MovieAsset()
    {
        ObjectRef<KVAssetRef> asset = Add(new KVAssetRef());
        asset->SetFile(String("harbour.mov"));
        return asset;
    }

    // A clip made as a lookup makes one: one count for the caller, shown
    // and activated.
    ScriptedClip* LiveClip(KVAssetRef* asset)
    {
        // Made directly because a lookup would not give a ScriptedClip. The caller's count is
        // taken before anything is posted, so the clip has a holder throughout the pump. The clip
        // comes back with an active count of 1, and the caller owes one Release.
        auto* const clip = new ScriptedClip(asset, fTrace);
        clip->AddRef();
        fWorld.fQueue.PostShow(clip);
        fWorld.fQueue.PostAttach(clip);
        fWorld.Pump();
        return clip;
    }

    // Undoes one activation and posts no hide, unlike the detach-and-hide used by the life test.
    void Deactivate(ClipObject* clip)
    {
        fWorld.fQueue.PostDetach(clip);
        fWorld.Pump();
    }

    // Declared ahead of the players and the world, so it is destroyed after them and can still
    // take the lines written by objects that end with the world.
    Lines fTrace;
    MediaSettings fSettings;
    RecordingPlayers fPlayers{fTrace};
    RuntimeWorld fWorld;
};

TEST_F(ClipObjectTest, LookupsOfOneAssetShareOneClipAndCountEachCaller)
{
    ObjectRef<KVAssetRef> asset = MovieAsset();
    ClipObject* const first = GetMediaObject(asset.Get(), fWorld.fQueue, nullptr);
    ASSERT_NE(first, nullptr);
    // Checked before the pump, while the show and activation events are still queued, so the 1 is
    // the caller's own count.
    EXPECT_EQ(first->RefCount(), 1u);
    EXPECT_EQ(fWorld.QueuedKinds(), (std::vector<int32_t>{kShowEvent, kActivationEvent}));
    fWorld.Pump();

    // This lookup goes by id and the first went by pointer; both must arrive at the same clip.
    ClipObject* const second = PlayAssetReference(asset->fID, fWorld.fQueue, nullptr);
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->RefCount(), 2u);
    EXPECT_EQ(fWorld.QueuedKinds(), (std::vector<int32_t>{kShowEvent, kActivationEvent}))
        << "a live clip is shown and activated again";
    fWorld.Pump();
    // The clip was shown twice but stands in the table once, while its active count did rise with
    // each activation.
    EXPECT_EQ(fWorld.fTable.Snapshot(kMediaObjectKind), (std::vector<RuntimeObject*>{first}));
    EXPECT_EQ(first->ActiveCount(), 2);
    EXPECT_EQ(first->GetObjectId(), asset->fID);

    ObjectRef<KVAssetRef> other = MovieAsset();
    ClipObject* const third = GetMediaObject(other.Get(), fWorld.fQueue, nullptr);
    EXPECT_NE(third, first) << "another asset has a clip of its own";
    EXPECT_EQ(third->RefCount(), 1u);
    fWorld.Pump();
    EXPECT_EQ(fWorld.fTable.Snapshot(kMediaObjectKind).size(), 2u);

    // One Release for each lookup: two for the clip that was found twice, one for the other
    // asset's clip.
    first->Release();
    first->Release();
    third->Release();
}

// Nothing is pumped between the five lookups, so the one check of the queue at the end covers them
// together.
TEST_F(ClipObjectTest, LookupsThatFindNoAssetAnswerNullAndPostNothing)
{
    ObjectRef<KVAssetRefList> list = Add(new KVAssetRefList());
    EXPECT_EQ(PlayAssetReference(list->fID + 1000, fWorld.fQueue, nullptr), nullptr) << "no object has the id";
    EXPECT_EQ(PlayAssetReference(list->fID, fWorld.fQueue, nullptr), nullptr) << "the id names no asset";
    EXPECT_EQ(GetMediaObject(nullptr, fWorld.fQueue, nullptr), nullptr);
    EXPECT_EQ(PlayFirstEnabledAsset(nullptr, fWorld.fQueue, nullptr), nullptr);
    EXPECT_EQ(PlayFirstEnabledAsset(list.Get(), fWorld.fQueue, nullptr), nullptr) << "an empty list";
    EXPECT_TRUE(fWorld.QueuedKinds().empty());
}

// The installed table holds one asset disabled.
class OneAssetDisabled : public EnabledStates {
public:
    // Answers by object id and ignores the kind, so every object except the one named counts as
    // enabled.
    explicit OneAssetDisabled(int32_t id) : fId(id) {}
    bool IsEnabled(int32_t, int32_t objectId) override { return objectId != fId; }

private:
    int32_t fId;
};

TEST_F(ClipObjectTest, AListPlaysItsFirstEnabledMember)
{
    ObjectRef<KVAssetRef> off = MovieAsset();
    ObjectRef<KVAssetRef> on = MovieAsset();
    ObjectRef<KVAssetRefList> list = Add(new KVAssetRefList());
    // The disabled asset goes in first, so a lookup that simply took the first member would return
    // the wrong clip and fail the test.
    for (KVAssetRef* asset : {off.Get(), on.Get()}) list->Items().Add(*asset);
    OneAssetDisabled states(off->fID);
    // Installing a table returns the one it replaces, which is kept here to be put back at the
    // end.
    EnabledStates* const previous = InstallEnabledStates(&states);

    ClipObject* const clip = PlayFirstEnabledAsset(list.Get(), fWorld.fQueue, nullptr);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->GetObjectId(), on->fID);
    // One show and one activation: the member passed over has posted nothing.
    EXPECT_EQ(fWorld.QueuedKinds(), (std::vector<int32_t>{kShowEvent, kActivationEvent}));
    fWorld.Pump();
    clip->Release();
    InstallEnabledStates(previous);
}

// Traces both counts. The live clip starts with an active count of 1. The first play makes it 2
// and builds the element, and the second raises just the play count to 2. The first stop lowers
// the play count to 1; the second brings it to 0, deletes the element and returns the active count
// to 1.
TEST_F(ClipObjectTest, PlayRequestsShareOneElementAndTheLastStopDeletesIt)
{
    ObjectRef<KVAssetRef> asset = MovieAsset();
    ClipObject* const clip = LiveClip(asset.Get());
    // The event is passed straight to Play and Stop and never posted, so the calls take effect at
    // once without a pump.
    ActivationEvent event(clip);

    clip->Play(event, fWorld.fQueue);
    clip->Play(event, fWorld.fQueue);
    EXPECT_EQ(fTrace, (Lines{"script 8", "build movie", "play"})) << "one element for both requests";
    EXPECT_EQ(clip->PlayCount(), 2);
    EXPECT_EQ(clip->ActiveCount(), 2) << "the first request activates once more";
    EXPECT_EQ(clip->BuildStatus(), kBuiltMovie);
    ASSERT_NE(clip->Element(), nullptr);
    EXPECT_TRUE(clip->IsPlaying());

    fTrace.clear();
    clip->Stop(event, fWorld.fQueue);
    EXPECT_TRUE(fTrace.empty()) << "the first stop leaves the element playing";
    EXPECT_EQ(clip->PlayCount(), 1);
    EXPECT_TRUE(clip->IsPlaying());

    clip->Stop(event, fWorld.fQueue);
    EXPECT_EQ(fTrace, (Lines{"stop", "element deleted"}));
    EXPECT_EQ(clip->Element(), nullptr);
    EXPECT_EQ(clip->PlayCount(), 0);
    EXPECT_EQ(clip->ActiveCount(), 1);
    EXPECT_FALSE(clip->IsPlaying());

    fTrace.clear();
    // With the play count already at 0, a further stop must not take it to -1, or the next play
    // request would be miscounted.
    clip->Stop(event, fWorld.fQueue);
    EXPECT_TRUE(fTrace.empty()) << "a stop without a request does nothing";
    EXPECT_EQ(clip->PlayCount(), 0);
    clip->Release();
}

TEST_F(ClipObjectTest, ABackdropMadeForTheMovieGoesWithItsElement)
{
    fPlayers.fMakesBackdrop = true;
    ObjectRef<KVAssetRef> asset = MovieAsset();
    ClipObject* const clip = LiveClip(asset.Get());
    ActivationEvent event(clip);
    clip->Play(event, fWorld.fQueue);
    ASSERT_NE(clip->Backdrop(), nullptr) << "the builder is given the clip's empty backdrop slot";
    EXPECT_TRUE(clip->OwnsBackdrop());

    fTrace.clear();
    clip->Stop(event, fWorld.fQueue);
    // The order matters as well as the lines: the element is stopped, then deleted, and its
    // backdrop goes last.
    EXPECT_EQ(fTrace, (Lines{"stop", "element deleted", "backdrop deleted"}));
    EXPECT_EQ(clip->Backdrop(), nullptr);
    EXPECT_FALSE(clip->OwnsBackdrop());
    clip->Release();
}

TEST_F(ClipObjectTest, ABackdropGivenToTheClipOutlivesItsElement)
{
    fPlayers.fMakesBackdrop = true;
    ObjectRef<KVAssetRef> asset = MovieAsset();
    // This backdrop lives on the stack, so the clip must never delete it. It is declared before
    // the clip and outlasts the clip's Release.
    FillElement stage;
    // A plain ClipObject, because ScriptedClip has no way to pass a backdrop. It is never posted
    // to the queue, so the count taken here is its one holder.
    auto* const clip = new ClipObject(asset.Get(), &stage);
    clip->AddRef();
    ActivationEvent event(clip);
    clip->Play(event, fWorld.fQueue);
    clip->Stop(event, fWorld.fQueue);
    EXPECT_EQ(clip->Backdrop(), &stage);
    EXPECT_FALSE(clip->OwnsBackdrop());
    clip->Release();
}

TEST_F(ClipObjectTest, PrepareGivesOnlyARunningElementATurn)
{
    ObjectRef<KVAssetRef> asset = MovieAsset();
    ClipObject* const clip = LiveClip(asset.Get());
    ActivationEvent event(clip);
    // There is no element yet, so this call checks that Prepare copes with its absence. The trace
    // is cleared later, so nothing here is compared.
    clip->Prepare();
    clip->Play(event, fWorld.fQueue);
    fTrace.clear();
    clip->Prepare();
    EXPECT_EQ(fTrace, (Lines{"task"}));
    // The flag is cleared by hand so that the element still exists but is not playing. The next
    // Prepare must then add no second "task". The cast holds because the recording players built
    // the element.
    static_cast<RecordingElement*>(clip->Element())->fPlaying = false;
    clip->Prepare();
    EXPECT_EQ(fTrace, (Lines{"task"}));
    clip->Stop(event, fWorld.fQueue);
    clip->Release();
}

// Only the first of nested activations and the last of their undoing fire
// the definition's triggers; a quiet end of the loop silences the last.
struct ActivationCase {
    // One way of ending a clip: whether its loop is ended before the stop, whether quietly, and
    // the script lines expected over its whole life.
    const char* fName;
    bool fEndLoop;
    bool fQuiet;
    Lines fScripts;
};

class ClipActivationTest : public ClipObjectTest, public testing::WithParamInterface<ActivationCase> {};

// The active count goes 1 when the clip is made live, 2 at Play, 1 at Stop and 0 at Deactivate.
// Four changes of the count give at most two script lines, because the middle two are nested.
TEST_P(ClipActivationTest, NestedActivationsFireOnce)
{
    ObjectRef<KVAssetRef> asset = MovieAsset();
    ClipObject* const clip = LiveClip(asset.Get());
    ActivationEvent event(clip);
    clip->Play(event, fWorld.fQueue);
    // Called while the play request is open; the quiet flag has to last through the Stop until the
    // final deactivation.
    if (GetParam().fEndLoop) clip->EndLoop(GetParam().fQuiet);
    clip->Stop(event, fWorld.fQueue);
    EXPECT_EQ(clip->ActiveCount(), 1);
    Deactivate(clip);
    EXPECT_EQ(clip->ActiveCount(), 0);

    Lines scripts;
    for (const std::string& line : fTrace) {
        // Keeps the lines that begin with "script" and drops those of the builder and the element,
        // which differ between the cases.
        if (line.rfind("script", 0) == 0) scripts.push_back(line);
    }
    EXPECT_EQ(scripts, GetParam().fScripts);
    clip->Release();
}

INSTANTIATE_TEST_SUITE_P(
    Runtime, ClipActivationTest,
    testing::Values(ActivationCase{"Plain", false, false, {"script 8", "script 9"}},
                    ActivationCase{"LoudEndOfLoop", true, false, {"script 8", "script 9"}},
                    ActivationCase{"QuietEndOfLoop", true, true, {"script 8"}}),
    [](const testing::TestParamInfo<ActivationCase>& info) { return std::string(info.param.fName); });

// The count runs 1, then 2 at Play, then 1 and 0 by the two deactivations. A third one finds it at
// 0: it must still stop a playing element, but neither fire a script nor drop the count to -1.
TEST_F(ClipObjectTest, DeactivatingAnInactiveClipStopsItsElementAndFiresNothing)
{
    ObjectRef<KVAssetRef> asset = MovieAsset();
    ClipObject* const clip = LiveClip(asset.Get());
    ActivationEvent event(clip);
    clip->Play(event, fWorld.fQueue);
    clip->OnDeactivate(event, fWorld.fQueue);
    clip->OnDeactivate(event, fWorld.fQueue);
    EXPECT_EQ(clip->ActiveCount(), 0);
    auto* const element = static_cast<RecordingElement*>(clip->Element());
    // Started again directly so that the third deactivation has a playing element to stop. The
    // element is still there because the play request has not been stopped.
    element->Play(1);
    fTrace.clear();
    clip->OnDeactivate(event, fWorld.fQueue);
    EXPECT_EQ(fTrace, (Lines{"stop"}));
    EXPECT_EQ(clip->ActiveCount(), 0);
    // Ends the play request that is still open; the deactivations did not do so.
    clip->Stop(event, fWorld.fQueue);
    clip->Release();
}

// The clip goes when both its last holder and the dispatcher have let go,
// in either order.
class ClipLifeTest : public ClipObjectTest, public testing::WithParamInterface<bool> {};

TEST_P(ClipLifeTest, TheSecondToLetGoDeletesTheClip)
{
    const bool holderFirst = GetParam();
    ObjectRef<KVAssetRef> asset = MovieAsset();
    ClipObject* const clip = LiveClip(asset.Get());
    fTrace.clear();
    if (holderFirst) clip->Release();
    // Holds in both orders. When the holder has already released, the clip lives on because the
    // dispatcher still has it.
    EXPECT_TRUE(fTrace.empty());
    fWorld.fQueue.PostDetachAndHide(clip);
    fWorld.Pump();
    EXPECT_FALSE(fWorld.fTable.Contains(clip));
    // In this order the clip is already deleted, so nothing may be called on it from here on;
    // hence the early return.
    if (holderFirst) {
        EXPECT_EQ(fTrace, (Lines{"script 9", "clip deleted"}));
        return;
    }
    EXPECT_EQ(fTrace, (Lines{"script 9"})) << "a holder still holds it";
    clip->Release();
    EXPECT_EQ(fTrace, (Lines{"script 9", "clip deleted"}));
}

INSTANTIATE_TEST_SUITE_P(Runtime, ClipLifeTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "HolderFirst" : "DispatcherFirst");
                         });

// Applying the volumes sets a playing clip's element to the volume of its
// asset's kind of sound; a clip of no sound kind keeps its volume.
struct ClipVolumeCase {
    // The expected volume is the level on the element after applying; -1 means that neither
    // playing nor applying has set one.
    const char* file;
    int32_t volume;
};

class ClipVolumeTest : public ClipObjectTest, public testing::WithParamInterface<ClipVolumeCase> {};

// Each file must reach the movie builder, since the other builders return null and the cast below
// needs a RecordingElement.
TEST_P(ClipVolumeTest, AppliedVolumesFollowTheClipsKindOfSound)
{
    ObjectRef<KVAssetRef> asset = Add(new KVAssetRef());
    asset->SetFile(String(GetParam().file));
    ClipObject* const clip = LiveClip(asset.Get());
    ActivationEvent event(clip);
    clip->Play(event, fWorld.fQueue);
    ASSERT_NE(clip->Element(), nullptr);
    DefaultPreferences preferences;
    // Three different levels, so the number found on the element tells which kind of sound was
    // applied. They also differ from the 100 that the players answer for music.
    preferences.SetEffectVolume(SoundVolume(20));
    preferences.SetDialogVolume(SoundVolume(30));
    preferences.SetMusicVolume(SoundVolume(40));
    ApplyVolumes(preferences);
    EXPECT_EQ(static_cast<RecordingElement*>(clip->Element())->fVolume, GetParam().volume);
    clip->Stop(event, fWorld.fQueue);
    clip->Release();
}

// Three of the file types, dmv, mov and xmv, share the dialog volume of 30.
INSTANTIATE_TEST_SUITE_P(Kinds, ClipVolumeTest,
                         testing::Values(ClipVolumeCase{"gull.amv", 20}, ClipVolumeCase{"talk.dmv", 30},
                                         ClipVolumeCase{"harbour.mov", 30}, ClipVolumeCase{"theme.mus", 40},
                                         ClipVolumeCase{"flic.xmv", 30}, ClipVolumeCase{"nav.nmv", -1}));

}  // namespace
