// The asset sequence (kind 9): the segments of one movie file that it plays
// as one player, the view events it holds back while it runs and lifts
// exactly once, at the last report or at its deactivation, and what it
// posts for its players, its owner and itself.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "content/KVAssetRef.h"
#include "runtime/AssetPlayerObject.h"
#include "runtime/InterfaceCommands.h"
#include "runtime/RuntimeContext.h"
#include "runtime/RuntimeObjectTable.h"
#include "screens/AssetSequence.h"
#include "screens/EventHolds.h"
#include "screens/EventQueue.h"
#include "screens/ScreenEvent.h"

namespace KESTRO_UNITY_ID {

// A live object of a given kind that records nothing.
class KindObject : public RuntimeObject {
public:
    explicit KindObject(int32_t kind) : fKind(kind) {}
    int32_t GetKind() const override { return fKind; }

    int32_t fKind;
};

struct Segment {
    const char* file;
    uint32_t start;
    uint32_t end;
};

class AssetSequenceTest : public testing::Test {
protected:
    AssetSequenceTest()
    {
        fContext.fRuntimeObjects = &fTable;
        fContext.fEventHolds = &fHolds;
    }
    ~AssetSequenceTest() override
    {
        fQueue.DeleteAll();
        for (AssetPlayerObject* player : fPosted) delete player;
        for (RuntimeObject* object : fLive) fTable.Remove(object);
    }

    KVAssetRef* Asset(const Segment& segment, int32_t id = 0)
    {
        fAssets.emplace_back(new KVAssetRef(), kAdoptRef);
        KVAssetRef* asset = fAssets.back().Get();
        asset->SetFileClip(String(segment.file), segment.start, segment.end);
        asset->fID = id;
        return asset;
    }
    // Activates the sequence; from then on the players are the test's to end.
    void Activate(AssetSequence& sequence)
    {
        sequence.MergeSegments();
        fPosted = sequence.Players();
        ActivationEvent event(&sequence);
        sequence.OnActivate(event, fQueue);
    }
    void Report(AssetSequence& sequence, RuntimeObject* player = nullptr)
    {
        Hook15Event event(&sequence, player);
        sequence.OnHook15(event, fQueue);
    }
    void Deactivate(AssetSequence& sequence)
    {
        DeactivationEvent event(&sequence);
        sequence.OnDeactivate(event, fQueue);
    }
    void MakeLive(RuntimeObject& object)
    {
        fTable.Add(&object);
        fLive.push_back(&object);
    }
    bool ViewHeld(int32_t eventKind) const { return fHolds.IsEventBlocked(eventKind, kViewKind); }
    // The queued events of the kind for the target, counted.
    int32_t Queued(int32_t kind, const RuntimeObject* target)
    {
        int32_t count = 0;
        for (uint32_t index = 0; index < fQueue.Count(); ++index) {
            ScreenEvent* event = fQueue.EventAt(static_cast<int32_t>(index));
            if (event->GetKind() == kind && event->GetTarget() == target) ++count;
        }
        return count;
    }

    RuntimeObjectTable fTable;
    EventHolds fHolds;
    EventQueue fQueue;
    RuntimeContext fContext;
    RuntimeContextScope fScope{fContext};
    std::vector<ObjectRef<KVAssetRef>> fAssets;
    std::vector<AssetPlayerObject*> fPosted;
    std::vector<RuntimeObject*> fLive;
    KindObject fOwner{kTopicItemKind};
    KindObject fView{kViewKind};
};

// --- Merging segments.

struct MergeCase {
    const char* name;
    std::vector<Segment> segments;
    // The players left and the end mark of the first (none when unset).
    size_t players;
    std::optional<uint32_t> firstMark;
};

class SegmentMergeTest : public AssetSequenceTest, public testing::WithParamInterface<MergeCase> {};

TEST_P(SegmentMergeTest, FollowingSegmentsOfOneFilePlayAsOne)
{
    const MergeCase& c = GetParam();
    AssetSequence sequence(nullptr);
    for (const Segment& segment : c.segments) sequence.AddAsset(Asset(segment));
    sequence.MergeSegments();
    ASSERT_EQ(sequence.Players().size(), c.players);
    AssetPlayerObject* first = sequence.Players().front();
    EXPECT_EQ(first->HasSecondMark(), c.firstMark.has_value());
    if (c.firstMark) {
        EXPECT_EQ(first->SecondMark().Value(), *c.firstMark);
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryCase, SegmentMergeTest,
    testing::Values(
        MergeCase{"FourMillisecondsLater", {{"talk.mov", 0, 1000}, {"talk.mov", 1004, 2000}}, 1, 2000},
        MergeCase{"FiveMillisecondsLater", {{"talk.mov", 0, 1000}, {"talk.mov", 1005, 2000}}, 2, std::nullopt},
        MergeCase{"StartingAtTheEnd", {{"talk.mov", 0, 1000}, {"talk.mov", 1000, 2000}}, 2, std::nullopt},
        MergeCase{"ThreeInARow",
                  {{"talk.mov", 0, 1000}, {"talk.mov", 1001, 2000}, {"talk.mov", 2004, 3000}},
                  1,
                  3000},
        MergeCase{"OtherFile", {{"talk.mov", 0, 1000}, {"walk.mov", 1001, 2000}}, 2, std::nullopt}),
    [](const testing::TestParamInfo<MergeCase>& info) { return std::string(info.param.name); });

// Only the first player of a broken chain is left alone: the next two
// merge among themselves.
TEST_F(AssetSequenceTest, AChainAfterAnotherFileMergesOnItsOwn)
{
    AssetSequence sequence(nullptr);
    for (const Segment& segment : {Segment{"talk.mov", 0, 1000}, Segment{"walk.mov", 1001, 2000},
                                   Segment{"walk.mov", 2002, 3000}}) {
        sequence.AddAsset(Asset(segment));
    }
    sequence.MergeSegments();
    ASSERT_EQ(sequence.Players().size(), 2u);
    EXPECT_EQ(sequence.Players()[1]->SecondMark().Value(), 3000u);
}

TEST_F(AssetSequenceTest, AssetsAreFoundByIdAndNullAddsNothing)
{
    AssetSequence sequence(nullptr);
    sequence.AddAsset(nullptr);
    EXPECT_TRUE(sequence.Players().empty());
    sequence.AddAsset(Asset({"talk.mov", 0, 1000}, 4101));
    EXPECT_TRUE(sequence.ContainsAssetId(4101));
    EXPECT_FALSE(sequence.ContainsAssetId(4102));
    AssetPlayerObject* player = sequence.Players().front();
    EXPECT_EQ(player->Owner(), &sequence);
    EXPECT_EQ(player->LoopFlag(), 0);
    EXPECT_EQ(player->SkipWord(), 1);
}

// --- Holding the view's events.

// Activating attaches every player in order and holds the view's
// activation, show and command events; a sequence ended before any player
// reported lifts them when it is deactivated.
TEST_F(AssetSequenceTest, AnEarlyEndLiftsTheHoldsOnTheView)
{
    AssetSequence sequence(nullptr);
    sequence.AddAsset(Asset({"talk.mov", 0, 1000}));
    sequence.AddAsset(Asset({"walk.mov", 0, 1000}));
    Activate(sequence);
    ASSERT_EQ(fPosted.size(), 2u);
    EXPECT_EQ(Queued(kActivationEvent, fPosted[0]), 1);
    EXPECT_EQ(Queued(kActivationEvent, fPosted[1]), 1);
    for (const int32_t kind : {kActivationEvent, kShowEvent, kCommandEvent}) EXPECT_TRUE(ViewHeld(kind)) << kind;
    EXPECT_FALSE(ViewHeld(kMouseDownEvent));

    Deactivate(sequence);
    for (const int32_t kind : {kActivationEvent, kShowEvent, kCommandEvent}) EXPECT_FALSE(ViewHeld(kind)) << kind;
}

// The last report lifts the holds once: the deactivation that follows
// leaves another holder's hold in place.
TEST_F(AssetSequenceTest, TheHoldsAreLiftedOnlyOnce)
{
    fHolds.BlockEvent(kCommandEvent, kViewKind);
    AssetSequence sequence(nullptr);
    sequence.AddAsset(Asset({"talk.mov", 0, 1000}));
    Activate(sequence);
    EXPECT_EQ(fHolds.Count(kCommandEvent, kViewKind), 2);
    Report(sequence);
    EXPECT_EQ(fHolds.Count(kCommandEvent, kViewKind), 1);
    Deactivate(sequence);
    EXPECT_EQ(fHolds.Count(kCommandEvent, kViewKind), 1);
    EXPECT_FALSE(ViewHeld(kShowEvent));
}

// --- Reports.

// Each report hides the current player; only the last tells the live owner
// (a hook-14 event), resumes the game items and ends the sequence.
TEST_F(AssetSequenceTest, TheLastReportTellsTheOwnerAndEndsTheSequence)
{
    KindObject& owner = fOwner;
    KindObject& view = fView;
    MakeLive(owner);
    MakeLive(view);
    AssetSequence sequence(&owner);
    EXPECT_EQ(sequence.OwnerKind(), kTopicItemKind);
    EXPECT_EQ(sequence.SequenceOwner(), &owner);
    sequence.AddAsset(Asset({"talk.mov", 0, 1000}));
    sequence.AddAsset(Asset({"walk.mov", 0, 1000}));
    Activate(sequence);
    fQueue.DeleteAll();

    Report(sequence);
    EXPECT_EQ(Queued(kHideEvent, fPosted[0]), 1);
    EXPECT_EQ(Queued(kHook14Event, &owner), 0);
    EXPECT_EQ(Queued(kDeactivationEvent, &sequence), 0);
    EXPECT_TRUE(ViewHeld(kCommandEvent));

    Report(sequence);
    EXPECT_EQ(Queued(kHideEvent, fPosted[1]), 1);
    EXPECT_EQ(Queued(kHook14Event, &owner), 1);
    EXPECT_EQ(Queued(kSuspendEvent, &view), 1);
    EXPECT_EQ(Queued(kDeactivationEvent, &sequence), 1);
    EXPECT_FALSE(ViewHeld(kCommandEvent));
    EXPECT_TRUE(sequence.Players().empty());
}

// Players end in their own time: a later player's report takes that player
// down and leaves the one still playing, whose own report then ends the
// sequence; a second report of a player already gone changes nothing.
TEST_F(AssetSequenceTest, APlayerThatEndsFirstLeavesTheOthersPlaying)
{
    KindObject& owner = fOwner;
    MakeLive(owner);
    AssetSequence sequence(&owner);
    sequence.AddAsset(Asset({"talk.mov", 0, 3000}));
    sequence.AddAsset(Asset({"walk.mov", 0, 1000}));
    Activate(sequence);
    fQueue.DeleteAll();

    Report(sequence, fPosted[1]);
    EXPECT_EQ(Queued(kHideEvent, fPosted[1]), 1);
    EXPECT_EQ(Queued(kHideEvent, fPosted[0]), 0);
    EXPECT_EQ(Queued(kDeactivationEvent, &sequence), 0);

    Report(sequence, fPosted[1]);
    EXPECT_EQ(Queued(kHideEvent, fPosted[1]), 1);
    EXPECT_EQ(Queued(kDeactivationEvent, &sequence), 0);

    Report(sequence, fPosted[0]);
    EXPECT_EQ(Queued(kHideEvent, fPosted[0]), 1);
    EXPECT_EQ(Queued(kHook14Event, &owner), 1);
    EXPECT_EQ(Queued(kDeactivationEvent, &sequence), 1);
    EXPECT_FALSE(ViewHeld(kCommandEvent));
}

struct EndCase {
    const char* name;
    bool withOwner;
    bool ownerLive;
    bool commandsHeldElsewhere;
    int32_t ownerHooks;
    int32_t resumes;
};

class SequenceEndTest : public AssetSequenceTest, public testing::WithParamInterface<EndCase> {};

// The owner hears of the end only while it lives; the items resume only
// when nothing else holds the view's commands.
TEST_P(SequenceEndTest, TheEndReachesWhoIsThere)
{
    const EndCase& c = GetParam();
    KindObject& owner = fOwner;
    KindObject& view = fView;
    if (c.ownerLive) MakeLive(owner);
    MakeLive(view);
    if (c.commandsHeldElsewhere) fHolds.BlockEvent(kCommandEvent, kViewKind);
    AssetSequence sequence(c.withOwner ? &owner : nullptr);
    EXPECT_EQ(sequence.OwnerKind(), c.withOwner ? kTopicItemKind : kNoRuntimeKind);
    sequence.AddAsset(Asset({"talk.mov", 0, 1000}));
    Activate(sequence);
    fQueue.DeleteAll();

    Report(sequence);
    EXPECT_EQ(Queued(kHook14Event, &owner), c.ownerHooks);
    EXPECT_EQ(Queued(kSuspendEvent, &view), c.resumes);
    EXPECT_EQ(Queued(kDeactivationEvent, &sequence), 1);
}

INSTANTIATE_TEST_SUITE_P(EveryCase, SequenceEndTest,
                         testing::Values(EndCase{"LiveOwner", true, true, false, 1, 1},
                                         EndCase{"NoOwner", false, false, false, 0, 1},
                                         EndCase{"OwnerGone", true, false, false, 0, 1},
                                         EndCase{"CommandsHeldElsewhere", true, true, true, 1, 0}),
                         [](const testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

// Stopping every asset player drops a sequence's players that were shown and
// are idle, each with a hide; a stop of the framed players alone leaves them.
TEST_F(AssetSequenceTest, StoppingEveryPlayerDropsTheIdleShownOnes)
{
    for (const int32_t all : {0, 1}) {
        AssetSequence sequence(&fOwner);
        sequence.AddAsset(Asset({"a.mov", 0, 1000}));
        sequence.AddAsset(Asset({"b.mov", 0, 1000}));
        sequence.AddAsset(Asset({"c.mov", 0, 1000}));
        Activate(sequence);
        std::vector<AssetPlayerObject*> players = sequence.Players();
        for (size_t index = 0; index < 2; ++index) {
            ShowEvent show(players[index]);
            players[index]->RuntimeObject::Show(show, fQueue);
        }
        players[0]->SetState(0);
        players[1]->SetState(1);
        MakeLive(sequence);
        fQueue.DeleteAll();

        StopAssetPlayers(fQueue, all);

        const std::vector<AssetPlayerObject*> kept =
            all == 1 ? std::vector<AssetPlayerObject*>{players[1], players[2]} : players;
        EXPECT_EQ(sequence.Players(), kept) << all;
        EXPECT_EQ(Queued(kHideEvent, players[0]), all == 1 ? 1 : 0) << all;
        fTable.Remove(&sequence);
        fLive.pop_back();
        Deactivate(sequence);
        fQueue.DeleteAll();
        for (AssetPlayerObject* player : players) delete player;
        fPosted.clear();
    }
}

}  // namespace
