// The game-state snapshot on a started application with the test title's
// saved game open: what it records of the live place, the queue, the disc,
// the script timers (on the host's manual clock) and the interface layout;
// and that the callout and the session's capture reach it.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "collections/List.h"
#include "content/GameDatabase.h"
#include "content/KVAction.h"
#include "content/KVGameState.h"
#include "content/KVVariable.h"
#include "game/CalloutTable.h"
#include "game/GameLogicSession.h"
#include "game/GameStateCapture.h"
#include "game/SaveLoadScreen.h"
#include "runtime/InterfaceItemOperations.h"
#include "game/SavedGameFiles.h"
#include "game/SavedGames.h"
#include "media/AssetPlaying.h"
#include "platform/Timer.h"
#include "runtime/ActionRunner.h"
#include "runtime/GameControl.h"
#include "runtime/GameStateHolder.h"
#include "runtime/HintState.h"
#include "runtime/ScriptTimers.h"
#include "tests/app/AppFixture.h"
#include "tests/app/LiveFakes.h"

namespace KESTRO_UNITY_ID {

// A live object of any kind whose definition is a bare object of the id.
class DefinedObject : public TriggeredObject {
public:
    // The kind and mode are fixed here and handed back by the two overrides, while the id lives in
    // the definition alone; a case can therefore make up an object of any kind without real
    // content behind it.
    DefinedObject(int32_t kind, int32_t id, int32_t mode = 0) : fKind(kind), fMode(mode)
    {
        // The new object's first reference is taken over by the holder, so nothing here has to
        // release it by hand.
        ObjectRef<CNeoPersist> definition(new CNeoPersist(), kAdoptRef);
        definition->fID = id;
        SetDefinition(definition.Get(), 0);
    }
    int32_t GetKind() const override { return fKind; }
    int32_t ItemMode() const override { return fMode; }

private:
    int32_t fKind;
    int32_t fMode;
};

using TimerRecord = std::tuple<int32_t, uint32_t, int32_t>;

// What a snapshot recorded, of the fields the cases below vary.
struct Recorded {
    // The defaults below are what a snapshot reads with nothing live and nothing queued, which the
    // NothingLiveNothingQueued case checks by expecting a plain Recorded. A change to one default
    // shifts the expectation of each case that doesn't set that field.
    PlaceIds place;
    int32_t source = kQueuedPlaceSource;
    // Has to agree with kDriveDisc, the disc SetUp puts in the drive.
    uint32_t disc = 2;
    std::vector<TimerRecord> timers;
    int32_t layout = 0;
    int32_t caption = -1;
    std::vector<int32_t> inventory;

    // Compares every field, and the lists in order, so a case also fails on something recorded
    // that it did not arrange.
    bool operator==(const Recorded&) const = default;
};

// GoogleTest finds this by argument-dependent lookup when an EXPECT_EQ on two records fails, so it
// has to stay in the namespace of Recorded. A new field needs a line here as well, or a mismatch
// in it would not show in the message.
void PrintTo(const Recorded& r, std::ostream* out)
{
    *out << "place " << r.place.fNode << "/" << r.place.fLocation << "/" << r.place.fViewPoint << "/"
         << r.place.fView << " source " << r.source << " disc " << r.disc << " timers";
    for (const auto& [id, time, flag] : r.timers) *out << " (" << id << ", " << time << ", " << flag << ")";
    *out << " layout " << r.layout << " caption " << r.caption << " inventory";
    for (const int32_t id : r.inventory) *out << " " << id;
}

class GameStateCaptureFixture : public AppFixture {
public:
    // The saved game as loaded stands on disc 5; the drive holds disc 2.
    static constexpr uint32_t kStoredDisc = 5;
    static constexpr int32_t kDriveDisc = 2;

    // A live object of the kind and definition id.
    RuntimeObject* Live(int32_t kind, int32_t id, int32_t mode = 0)
    {
        // The fixture keeps no pointer to what it adds here; the DestroyLiveObjects call in
        // TearDown is what clears it away.
        auto* const object = new DefinedObject(kind, id, mode);
        fApplication->RuntimeObjects()->Add(object);
        return object;
    }
    void LivePlace(const PlaceIds& place)
    {
        Live(kNodeKind, place.fNode);
        Live(kLocationKind, place.fLocation);
        Live(kViewPointKind, place.fViewPoint);
        // A view of 0 makes no view object, which leaves the place incomplete and sends the
        // snapshot to the queue for the rest. {21, 22, 23, 0} with view 46 queued is recorded as
        // {21, 22, 23, 46}.
        if (place.fView != 0) Live(kViewKind, place.fView);
    }
    // An activation in the queue of an object that is not live yet.
    void Queued(RuntimeObject* object)
    {
        // Remembered because the cases that queue objects never process the queue: the object does
        // not become live, and TearDown has to destroy it separately.
        fQueuedObjects.push_back(object);
        fApplication->RunQueue()->PostAttach(object);
    }
    void QueuedView(int32_t id) { Queued(new DefinedObject(kViewKind, id)); }
    void QueuedSetView(const PlaceIds& place)
    {
        // All four ids are set on the action, since the snapshot takes the whole place from a
        // queued runner and not just the view.
        ObjectRef<KVAction> action(new KVAction(), kAdoptRef);
        action->SetViewId(place.fView);
        action->SetNodeId(place.fNode);
        action->SetLocationId(place.fLocation);
        action->SetViewPointId(place.fViewPoint);
        Queued(new ActionRunner(action.Get(), nullptr));
    }
    // Starts a script timer as a script's runner does.
    void StartTimer(int32_t id, uint32_t milliseconds, bool periodic)
    {
        // Posted straight to the queue and not through Queued, because the queue is processed at
        // once and the timer has to be running before a case moves the clock. Call this before
        // queueing objects that should still be waiting when the snapshot is taken.
        auto* const runner = new ActionRunner();
        runner->SetTimerAction(id, 0, Milliseconds(milliseconds), periodic);
        fApplication->RunQueue()->PostAttach(runner);
        fApplication->ProcessEventQueue();
    }
    void SetThreeQuarterRule(bool on)
    {
        // The assertion guards the dereference below. Being fatal, it leaves only this helper: the
        // case that called it runs on, with the failure already noted.
        const ObjectRef<KVVariable> rule = FindContent<KVVariable>(kThreeQuarterTimerVariable);
        ASSERT_FALSE(rule.IsNull());
        rule->SetBoolean(on ? 1 : 0);
    }

    Recorded Read()
    {
        // Everything is read back through the holder's getters and nothing from the live objects
        // or the queue, so a comparison sees only what the snapshot stored.
        Recorded r;
        r.place = Holder().GetPlace();
        r.source = Holder().GetPlaceSource();
        r.disc = Holder().GetDisc();
        // The lists are copied into standard vectors so that Recorded can be compared with == and
        // printed.
        List<TimedEntry> timers;
        Holder().GetScriptTimers(timers);
        for (uint32_t i = 0; i < timers.Count(); ++i) {
            const TimedEntry& entry = *timers.RefAtIndex(i);
            r.timers.emplace_back(entry.fId, entry.fMilliseconds, entry.fFlag);
        }
        r.layout = Holder().GetInterfaceLayout();
        r.caption = Holder().GetCaptionString();
        List<int32_t> inventory;
        Holder().GetInventoryItems(inventory);
        for (uint32_t i = 0; i < inventory.Count(); ++i) r.inventory.push_back(*inventory.RefAtIndex(i));
        return r;
    }

    // Moves the clock without a turn of the queue. A one-shot that has run out is thus still there
    // for the snapshot to record, as the two expired cases need.
    void Advance(uint64_t milliseconds) { fHost->Advance(milliseconds); }
    // Discs 1 to 7 are the range the cases probe from outside and at its top: 7 is recorded, while
    // 0 and 8 leave the stored disc, 5, in place.
    void SetDriveDisc(int32_t disc) { fApplication->MediaSettings()->fDiscNumber = disc; }

    GameStateHolder& Holder() { return *fApplication->GameStateHolder(); }
    // Dereferences the holder's definition, so it may be called only while a state record is set;
    // SetUp asserts that there is one.
    KVGameState& State() { return *Holder().Definition(); }
    EventQueue& Queue() { return *fApplication->RunQueue(); }

    runtime_fixtures::Trace fTrace;

protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        Install();
        Start();
        ASSERT_TRUE(StartUntil("PlayIntro"));
        fHost->Script().SetQuitWhenEmpty(false);
        fApplication->SetGameFlowHooks(FakeTitleAndMenuHooks(fTrace));
        // The load request below names this file in the user folder, so the copy has to come
        // first.
        std::filesystem::copy_file(Installed() / kTestTitleSavedGameFile, User() / kTestTitleSavedGameFile);
        SetCurrentGameAndRequestLoad(Path(Application::UserFolder() + kTestTitleSavedGameFile), Queue());
        // The load is carried out over idle turns and is done when no flow request is pending. The
        // limit of eight turns makes a load that never finishes fail at the next assertion instead
        // of hanging the test.
        for (int turn = 0; turn < 8 && gPendingFlowRequest != nullptr; ++turn) fApplication->OnIdle();
        ASSERT_EQ(gPendingFlowRequest, nullptr);
        ASSERT_NE(Holder().Definition(), nullptr);
        // Loading the game brings its own objects, timers and hints. They are cleared so that a
        // case sees only what it arranges itself.
        DestroyLiveObjects();
        DeleteAllScriptTimers();
        ResetHints();
        // The stored disc and the drive's disc are set after the load and differ on purpose, 5
        // against 2, so the recorded number tells which of them the snapshot used.
        State().SetDisc(kStoredDisc);
        fApplication->MediaSettings()->fDiscNumber = kDriveDisc;
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even when an assertion in SetUp failed, so the application or
        // its object list may not be there.
        if (fApplication != nullptr && fApplication->RuntimeObjects() != nullptr) {
            DestroyLiveObjects();
            // Queued objects are not among the live ones, so the call above does not reach them.
            // This has to come before Finish, while the application still stands.
            for (RuntimeObject* const object : fQueuedObjects) object->Destroy();
            DeleteAllScriptTimers();
            ClearFlowRequest();
            Finish();
        }
        AppFixture::TearDown();
    }

    std::vector<RuntimeObject*> fQueuedObjects;
};

struct CaptureCase {
    const char* name;
    // Runs on the test's own fixture after SetUp, through its public helpers; this is why those
    // are not protected.
    std::function<void(GameStateCaptureFixture&)> arrange;
    Recorded expected;
};

// Without this GoogleTest would show a case as its raw bytes.
void PrintTo(const CaptureCase& c, std::ostream* out) { *out << c.name; }

// The parameter comes in through a separate interface, so the same fixture also serves the plain
// TEST_F cases further down.
class GameStateCaptureTest : public GameStateCaptureFixture, public testing::WithParamInterface<CaptureCase> {};

// The snapshot records what the case arranged, and leaves the queue and the
// live objects as they were.
TEST_P(GameStateCaptureTest, RecordsTheRunningGame)
{
    GetParam().arrange(*this);
    // Taken after the case's arrangement and before the capture, so that only the capture can
    // account for a difference.
    const uint32_t queued = Queue().Count();
    const std::vector<RuntimeObject*> views = fApplication->RuntimeObjects()->Snapshot(kViewKind);
    CaptureGameState(Holder(), Queue());
    EXPECT_EQ(Read(), GetParam().expected);
    EXPECT_EQ(Queue().Count(), queued);
    // Compares the pointers: the same view objects must be live, in the same order.
    EXPECT_EQ(fApplication->RuntimeObjects()->Snapshot(kViewKind), views);
}

// The test title's pier, where a new game starts: a saved game of it loads.
constexpr PlaceIds kLive{257, 258, 259, 260};
// Shares no id with the live places or the single queued views, so a recorded id shows where it
// came from.
constexpr PlaceIds kSetView{31, 32, 33, 34};

Recorded Expect(std::function<void(Recorded&)> change)
{
    // Starts from the defaults, so a case states only the fields in which it differs from an empty
    // snapshot.
    Recorded r;
    change(r);
    return r;
}

// Id 9 and flag 0 match the timer OneShotAfter starts; a periodic timer is recorded with flag 1.
std::vector<TimerRecord> OneShot(uint32_t time) { return {TimerRecord{9, time, 0}}; }

// A one-shot timer of 10,000 ms with the clock moved on by elapsed, under
// the three-quarter rule or not.
std::function<void(GameStateCaptureFixture&)> OneShotAfter(uint64_t elapsed, bool rule)
{
    // Captured by value, because the function returned here runs long after OneShotAfter has
    // ended.
    return [elapsed, rule](GameStateCaptureFixture& f) {
        // Under the rule the recorded time does not fall below three quarters of the full time,
        // here 7,500. After 9,000 ms the 1,000 left are raised to 7,500; after 1,000 ms the 9,000
        // left are more and stay. Without the rule the 1,000 are recorded as they are.
        f.SetThreeQuarterRule(rule);
        f.StartTimer(9, 10000, false);
        // With 10,500 ms elapsed the timer is past its end. The record then holds the default
        // timer resolution, or 7,500 under the rule, and no negative or wrapped time.
        f.Advance(elapsed);
    };
}

// The case names become part of the test names, so they must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Snapshot, GameStateCaptureTest,
    testing::Values(
        CaptureCase{"RestorePlaceOverLivePlace",
                    [](GameStateCaptureFixture& f) {
                        f.LivePlace(kLive);
                        // A whole live place is arranged as well, to show that the restore place
                        // goes before it.
                        f.Holder().SetRestorePlace(1, 11, 12, 13, 14);
                    },
                    Expect([](Recorded& r) {
                        r.place = PlaceIds{11, 12, 13, 14};
                        r.source = kRestorePlaceSource;
                    })},
        CaptureCase{"WholeLivePlaceLeavesTheQueueAside",
                    [](GameStateCaptureFixture& f) {
                        // All four ids are live, so the queued runner must not be consulted,
                        // although it names a complete place of its own.
                        f.LivePlace(kLive);
                        f.QueuedSetView(kSetView);
                    },
                    Expect([](Recorded& r) {
                        r.place = kLive;
                        r.source = kLivePlaceSource;
                    })},
        // The runner's place replaces the live node too; the walk ends there.
        CaptureCase{"QueuedSetViewRunnerNamesThePlace",
                    [](GameStateCaptureFixture& f) {
                        f.LivePlace(PlaceIds{21, 22, 23, 0});
                        // View 44 is met first and then overwritten by the runner's {31, 32, 33,
                        // 34}; view 45 comes after the runner and must not replace its 34.
                        f.QueuedView(44);
                        f.QueuedSetView(kSetView);
                        f.QueuedView(45);
                    },
                    Expect([](Recorded& r) { r.place = kSetView; })},
        CaptureCase{"LaterQueuedViewWins",
                    [](GameStateCaptureFixture& f) {
                        // The three live ids stay and only the missing view is filled in, first
                        // with 44 and then with 46.
                        f.LivePlace(PlaceIds{21, 22, 23, 0});
                        f.QueuedView(44);
                        f.QueuedView(46);
                    },
                    Expect([](Recorded& r) { r.place = PlaceIds{21, 22, 23, 46}; })},
        CaptureCase{"NothingLiveNothingQueued", [](GameStateCaptureFixture&) {}, Recorded{}},
        CaptureCase{"DiscZeroKeepsTheStoredDisc",
                    [](GameStateCaptureFixture& f) { f.SetDriveDisc(0); },
                    Expect([](Recorded& r) { r.disc = GameStateCaptureFixture::kStoredDisc; })},
        CaptureCase{"DiscEightKeepsTheStoredDisc",
                    [](GameStateCaptureFixture& f) { f.SetDriveDisc(8); },
                    Expect([](Recorded& r) { r.disc = GameStateCaptureFixture::kStoredDisc; })},
        CaptureCase{"DiscSevenIsRecorded",
                    [](GameStateCaptureFixture& f) { f.SetDriveDisc(7); },
                    Expect([](Recorded& r) { r.disc = 7; })},
        CaptureCase{"OneShotSavesTheTimeLeft", OneShotAfter(9000, false),
                    Expect([](Recorded& r) { r.timers = OneShot(1000); })},
        CaptureCase{"OneShotUnderTheRuleSavesThreeQuarters", OneShotAfter(9000, true),
                    Expect([](Recorded& r) { r.timers = OneShot(7500); })},
        CaptureCase{"OneShotUnderTheRuleKeepsMoreThanThreeQuarters", OneShotAfter(1000, true),
                    Expect([](Recorded& r) { r.timers = OneShot(9000); })},
        CaptureCase{"ExpiredOneShotSavesItsResolution", OneShotAfter(10500, false),
                    Expect([](Recorded& r) { r.timers = OneShot(DefaultTimerResolution().Value()); })},
        CaptureCase{"ExpiredOneShotUnderTheRuleSavesThreeQuarters", OneShotAfter(10500, true),
                    Expect([](Recorded& r) { r.timers = OneShot(7500); })},
        CaptureCase{"PeriodicSavesItsPeriod",
                    [](GameStateCaptureFixture& f) {
                        // The rule is on but changes neither timer: the periodic one keeps its
                        // period of 500 however much time has passed, and the one-shot has 10,000
                        // - 1,200 = 8,800 left, more than 7,500.
                        f.SetThreeQuarterRule(true);
                        f.StartTimer(4, 500, true);
                        f.StartTimer(9, 10000, false);
                        f.Advance(1200);
                    },
                    Expect([](Recorded& r) { r.timers = {TimerRecord{4, 500, 1}, TimerRecord{9, 8800, 0}}; })},
        CaptureCase{"RememberedLayout", [](GameStateCaptureFixture& f) { f.Live(kInterfaceLayoutKind, 58553); },
                    Expect([](Recorded& r) { r.layout = 58553; })},
        CaptureCase{"OnlyTheFirstLayoutCounts",
                    [](GameStateCaptureFixture& f) {
                        // The first live layout decides alone. This one is not recorded, and the
                        // second is not tried in its place, so the layout stays 0.
                        f.Live(kInterfaceLayoutKind, 60001);
                        f.Live(kInterfaceLayoutKind, 84370);
                    },
                    Recorded{}},
        CaptureCase{"InventoryInListOrder",
                    [](GameStateCaptureFixture& f) {
                        // Added with the higher id first, so that sorted output would fail the
                        // case.
                        f.Live(kInventoryItemKind, 502);
                        f.Live(kInventoryItemKind, 501);
                    },
                    Expect([](Recorded& r) { r.inventory = {502, 501}; })}),
    [](const testing::TestParamInfo<CaptureCase>& info) { return std::string(info.param.name); });

using GameStateCaptureOnceTest = GameStateCaptureFixture;

// Evidence icons of mode 0 go to the shown list with their state, the kit's
// to the id list.
TEST_F(GameStateCaptureOnceTest, EvidenceIconsGoByTheirMode)
{
    // The state set here comes back as the entry's flag; icon 73 has none set and is recorded with
    // 0.
    Live(kEvidenceIconKind, 71)->SetState(1);
    Live(kEvidenceIconKind, 72, 1);
    Live(kEvidenceIconKind, 73);
    CaptureGameState(Holder(), Queue());
    List<FlaggedEntry> shown;
    Holder().GetEvidenceIcons(shown);
    // Fatal, because the lines below index the list.
    ASSERT_EQ(shown.Count(), 2u);
    EXPECT_EQ(shown.RefAtIndex(0)->fId, 71);
    EXPECT_EQ(shown.RefAtIndex(0)->fFlag, 1);
    EXPECT_EQ(shown.RefAtIndex(1)->fId, 73);
    EXPECT_EQ(shown.RefAtIndex(1)->fFlag, 0);
    List<int32_t> kit;
    Holder().GetKitIcons(kit);
    ASSERT_EQ(kit.Count(), 1u);
    EXPECT_EQ(*kit.RefAtIndex(0), 72);
}

// The snapshot ends with the saved-state store committed: nothing is left
// to write. Without a state record nothing is written or committed.
TEST_F(GameStateCaptureOnceTest, CommitsTheSavedStateStoreOnlyWithAStateRecord)
{
    LivePlace(kLive);
    GameDatabase& database = *fApplication->Database();
    // Shows that there is something to commit; otherwise the check after the capture would pass
    // even if it committed nothing.
    ASSERT_TRUE(database.StateStore().IsDirty());
    CaptureGameState(Holder(), Queue());
    EXPECT_FALSE(database.StateStore().IsDirty());
    EXPECT_EQ(State().GetViewId(), kLive.fView);

    // Leaves the store with unwritten changes again, so a commit by the next capture would show.
    State().SetPhotoCount(3);
    // Kept before the release, since State() goes through the holder and can't be used until the
    // record is set again.
    KVGameState* const state = Holder().Definition();
    Holder().Release();
    CaptureGameState(Holder(), Queue());
    EXPECT_TRUE(database.StateStore().IsDirty());
    EXPECT_EQ(state->GetViewId(), kLive.fView);
    Holder().SetDefinition(state, 0);
}

// The callout and the game logic's session both capture on the holder.
TEST_F(GameStateCaptureOnceTest, TheCalloutAndTheSessionCapture)
{
    LivePlace(kLive);
    const CalloutDispatchScope dispatch;
    ObjectRef<KVAction> action(new KVAction(), kAdoptRef);
    action->SetKind(KVAction::kCallout);
    action->SetFunctionName(String("SaveGameState"));
    DispatchCallout(action.Get(), &Queue());
    EXPECT_EQ(Holder().GetPlace(), kLive);
    EXPECT_EQ(Holder().GetPlaceSource(), kLivePlaceSource);

    // A different place and source from the callout's result, so the checks below can't pass on
    // what the first capture left behind.
    Holder().SetRestorePlace(1, 11, 12, 13, 14);
    fApplication->SetGameSession(std::make_unique<GameLogicSession>(*fApplication));
    ASSERT_NE(CurrentGameSession(), nullptr);
    CurrentGameSession()->CaptureGameState(Queue());
    EXPECT_EQ(Holder().GetPlace(), (PlaceIds{11, 12, 13, 14}));
    EXPECT_EQ(Holder().GetPlaceSource(), kRestorePlaceSource);
}

// A capture saved into a player's file comes back when that file is loaded,
// whatever the working copy held in between: the place and a one-shot
// timer's time left, through the game logic's save, check and load.
TEST_F(GameStateCaptureOnceTest, ASavedGameLoadedAgainBringsBackThePlaceAndTheTimeLeft)
{
    fApplication->SetGameSession(std::make_unique<GameLogicSession>(*fApplication));
    GameSession& session = *CurrentGameSession();
    LivePlace(kLive);
    StartTimer(9, 10000, false);
    // 9,000 of the 10,000 ms are left, which is above three quarters, so the expected time is the
    // same whether or not the rule is on.
    Advance(1000);
    session.CaptureGameState(Queue());
    ASSERT_TRUE(SaveGameToFile(String("U:\\SLOT0.k"), Queue()));
    EXPECT_TRUE(std::filesystem::exists(User() / "SLOT0.k"));
    // The save must not leave a file with the .saving ending next to the finished one.
    EXPECT_FALSE(std::filesystem::exists(User() / "SLOT0.k.saving"));

    // From here the working copy is overwritten with another place and no timers. What is read
    // after the load can then have come only from the saved file.
    DestroyLiveObjects();
    DeleteAllScriptTimers();
    const PlaceIds elsewhere{31, 32, 33, 34};
    LivePlace(elsewhere);
    session.CaptureGameState(Queue());
    ASSERT_EQ(Holder().GetPlace(), elsewhere);

    // This outcome means only that the load has begun; the idle turns below carry it through.
    ASSERT_EQ(LoadGameFile(Path(String("U:\\SLOT0.k")), Queue()), LoadOutcome::kStarted);
    DestroyLiveObjects();
    for (int turn = 0; turn < 8 && gPendingFlowRequest != nullptr; ++turn) fApplication->OnIdle();
    ASSERT_EQ(gPendingFlowRequest, nullptr);
    ASSERT_NE(Holder().Definition(), nullptr);
    // Only the place and timers are compared, not the whole record.
    const Recorded loaded = Read();
    EXPECT_EQ(loaded.place, kLive);
    EXPECT_EQ(loaded.timers, OneShot(9000));
}

// The title's save screen, opened by a save in place, takes the keys typed
// and saves under the typed name into the slot's file.
TEST_F(GameStateCaptureOnceTest, TheTitlesSaveScreenSavesUnderTheTypedName)
{
    fApplication->SetGameSession(std::make_unique<GameLogicSession>(*fApplication));
    LivePlace(kLive);
    const CalloutDispatchScope dispatch;
    // The capture the save makes first leaves the live place's source: in
    // play the screen's activation still runs its set-up.
    CurrentGameSession()->CaptureGameState(Queue());
    ASSERT_EQ(Holder().GetPlaceSource(), 1);
    CurrentGameSession()->OpenSaveScreen(Queue(), LeaveKind::kSaveInPlace);
    // The screen is opened through the queue, so it needs turns before it can be found; the two
    // assertions below check that four were enough.
    for (int turn = 0; turn < 4; ++turn) fApplication->ProcessEventQueue();
    ASSERT_NE(FindInterfaceItem(82556), nullptr);
    ASSERT_TRUE(IsSaveLoadScreenOpen());
    // Each key is flushed and the queue processed before the next one, so the characters reach the
    // screen one at a time and in order.
    const auto type = [&](int32_t character) {
        fApplication->HandleKey(0, character);
        fApplication->FlushPendingInput();
        fApplication->ProcessEventQueue();
    };
    type('a');
    type('b');
    // Lower-case keys arrive as capitals, and the file checked at the end is named after this
    // text.
    EXPECT_EQ(std::string(TheSaveLoadScreen().TypedName().Text()), "AB");
    // Character 13, the carriage return, confirms the name: the screen closes and the game is
    // saved.
    type(13);
    EXPECT_FALSE(IsSaveLoadScreenOpen());
    EXPECT_EQ(CheckSavedGameFile("U:\\AB.k"), SavedGameCheck::kPlayable);
}

}  // namespace
