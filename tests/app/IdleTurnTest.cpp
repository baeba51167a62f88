// The idle turn: what timers and finished movies left reaches the event queue
// in a fixed order, nothing is lost however much arrives, and a stale handle
// reaches no object; the turn's steps run in their order and end with the
// disc change, the game flow or the redraw; hotspot notices of movies become
// buttons; and how long a pass may wait for input.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "tests/app/AppFixture.h"
#include "tests/runtime/RuntimeFixtures.h"

namespace KESTRO_UNITY_ID {

using namespace runtime_fixtures;

// A fake that also notes finished media and timer expiries.
class TimedFake : public FakeObject {
public:
    using FakeObject::FakeObject;
    // The hook that a finished player's hand-over reaches; the note carries the fake's own kind
    // and id, so a trace shows which player was told.
    void OnHook15(ScreenEvent&, EventQueue&) override { Record("done"); }
    // The event's value is the id given to StartScriptTimer, not the handle it returned, so an
    // expiry of timer 5 reads "timer 5".
    void OnTimerExpired(ScreenEvent& event, EventQueue&) override { Record("timer " + std::to_string(event.Value())); }
};

// A timer that notes its own end.
class NotedTimer : public Timer {
public:
    // A one-shot timer of 10 ms. The flag is held by reference and must outlive the timer, because
    // the destructor writes to it.
    NotedTimer(bool& deleted) : Timer(Milliseconds(10), false), fDeleted(deleted) {}
    ~NotedTimer() override { fDeleted = true; }

private:
    bool& fDeleted;
};

// A hotspot button as the tests make it: a fake that keeps its record.
class ButtonFake : public TimedFake {
public:
    // The record's id doubles as the object's id, so a trace entry for a button names its hotspot.
    ButtonFake(Trace& trace, const HotspotRecord& record)
        : TimedFake(trace, kHotspotButtonKind, record.Id()), fRecord(record) {}
    // A copy of the record the button was made from, read back through the second function SetUp
    // gives the application.
    HotspotRecord fRecord;
};

// An application whose media stepping and end-of-turn steps are noted when
// asked; the disc-change and game-flow steps each post a command to the
// target, to show the input turn that follows them.
class RecordingApplication : public Application {
public:
    using Application::Application;

    // Null until a test sets it, and the steps then note nothing. This lets a test make its
    // objects live first without their media steps filling the trace.
    Trace* fNotes = nullptr;
    // Receives the commands of the two end steps, so it has to be set before a turn that runs
    // either of them.
    RuntimeObject* fTarget = nullptr;

private:
    // Replaces the stepping itself, so the trace shows where in the turn the media would be
    // stepped.
    void ServiceAssetPlayers() override { Note("step media"); }
    // Leaves the pending request in place, and TearDown frees it. The posted state 7 shows up as
    // "command 7", and only if an input turn follows this step.
    void DiscChangeStep() override {
        Note("disc step");
        RunQueue()->PostShowState(7, fTarget);
    }
    // Works as the disc step does but posts 8, so the trace tells which of the two steps ran.
    void GameFlowStep() override {
        Note("flow step");
        RunQueue()->PostShowState(8, fTarget);
    }
    void RedrawScreen() override { Note("redraw"); }
    // A step belongs to no object, so -1 and 0 stand where a fake's entry has its kind and id.
    void Note(const char* what) {
        if (fNotes != nullptr) fNotes->push_back({what, -1, 0});
    }
};

class IdleTurnTest : public AppFixture {
protected:
    // Swaps the application that Start made for a recording one on the same host. The first is
    // destroyed before the second is built, so the two never share the host.
    void SetUp() override {
        AppFixture::SetUp();
        std::filesystem::create_directories(Installed());
        Start();
        fApplication.reset();
        auto recording = std::make_unique<RecordingApplication>(*fHost);
        // Keeps a plain pointer of the derived type before the ownership moves to fApplication;
        // the recording members cannot be reached through the base pointer.
        fRecording = recording.get();
        fApplication = std::move(recording);
        // The factory captures the fixture, so it has to be set before CreateManagers and must not
        // be called after the fixture is gone.
        fApplication->SetPreferencesFactory([this] { return std::make_unique<RecordingPreferences>(fPreferences); });
        ASSERT_TRUE(fApplication->CreateManagers());
        // The first function makes a button for a record, the second gives the record of a button.
        // The cast in the second holds because buttons in these tests come from the first.
        fApplication->SetHotspotButtons(
            {[this](const HotspotRecord& record) -> RuntimeObject* { return new ButtonFake(fTrace, record); },
             [](RuntimeObject& button) -> const HotspotRecord* { return &static_cast<ButtonFake&>(button).fRecord; }});
    }
    // The requests are globals and the recording steps do not consume them, so each is freed and
    // cleared here; otherwise the next test would start with a request pending. Deleting null is
    // harmless when none was set.
    void TearDown() override {
        delete gPendingFlowRequest;
        gPendingFlowRequest = nullptr;
        delete gPendingDiscRequest;
        gPendingDiscRequest = nullptr;
        DestroyLiveObjects();
        AppFixture::TearDown();
    }

    // Runs the queue before it returns, so the object is already live. Becoming live leaves notes
    // of its own in the trace, which is why tests take their start index after calling this.
    TimedFake* Live(int32_t kind, int32_t id) {
        auto* const object = new TimedFake(fTrace, kind, id);
        fApplication->RunQueue()->PostAttach(object);
        fApplication->ProcessEventQueue();
        return object;
    }
    TimerHandOver& HandOvers() { return fApplication->HandOvers(); }
    // The id is what objects hear at expiry; the returned handle is what finds the entry again.
    // The period counts from this call, because the timer is started at once.
    int32_t StartScriptTimer(int32_t id, uint32_t period, bool periodic) {
        const int32_t handle = HandOvers().AddScriptTimer(id, std::make_unique<Timer>(Milliseconds(period), periodic));
        HandOvers().ScriptTimer(handle)->Start();
        return handle;
    }
    // The notes from index `from` to the end, as a copy. Taking fTrace.size() just before a turn
    // and passing it here leaves out what the setup noted.
    Trace Since(size_t from) const { return Trace(fTrace.begin() + static_cast<std::ptrdiff_t>(from), fTrace.end()); }
    // A hotspot of the movie, with the entry its call-backs would carry.
    HotspotEntry Hotspot(int32_t id, const Rect& rect, uint32_t start, uint32_t end) {
        // Adds the record to the movie's list and then walks the list to find its position,
        // comparing whole records. Of two equal records it would give the first one's position, so
        // tests use hotspots that differ in at least one value.
        const HotspotRecord record(id, rect, Milliseconds(start), Milliseconds(end));
        HotspotList& list = *fMovie.Hotspots();
        list.Add(record);
        for (Position at = list.FirstPosition(); at != 0; at = list.NextPosition(at)) {
            if (*list.ValueAtPosition(at) == record) return HotspotEntry{&fMovie, at};
        }
        // Marks the test failed without stopping it; the caller goes on with an empty entry.
        ADD_FAILURE() << "hotspot " << id << " not stored";
        return {};
    }
    // The records of the live buttons, in the order they became live.
    std::vector<HotspotRecord> Buttons() {
        // Copies the records, so the result stays valid after a button is destroyed, and two sets
        // of buttons can be compared by value.
        std::vector<HotspotRecord> records;
        for (RuntimeObject* button : fApplication->RuntimeObjects()->Snapshot(kHotspotButtonKind)) {
            records.push_back(static_cast<ButtonFake*>(button)->fRecord);
        }
        return records;
    }

    // Shared by the fakes, which add to it as things happen, so the order of entries across
    // different objects is the order of the calls.
    Trace fTrace;
    // The same object as fApplication, which owns it.
    RecordingApplication* fRecording = nullptr;
    // Entries made by Hotspot carry this element's address and a position in its list, so it must
    // live as long as any notice about them.
    HotspotMovieElement fMovie;
};

// The clock runs to 10 for timer 5 and to 20 for the wait record, and the player's end is stored
// last. One turn then gives "done", "command 3", "timer 5" and "command 4", the reverse of the
// hand-over. The expiry reaches both live objects, the view before the player that became live
// earlier.
TEST_F(IdleTurnTest, TakesPlayersThenWaitRecordsThenExpiriesThenInput) {
    TimedFake* const player = Live(kAssetPlayerKind, 1);
    TimedFake* const other = Live(kViewKind, 2);
    // Handed over in the reverse of the order the turn takes them.
    StartScriptTimer(5, 10, false);
    fHost->Advance(10);
    fApplication->QueueInput(new CommandEvent(4, other));
    auto record = std::make_unique<WaitRecord>();
    record->fObject = std::make_unique<Timer>(Milliseconds(10), false);
    record->fEvents = std::vector<ScreenEvent*>{new CommandEvent(3, other)};
    // Taken before the record is moved away, because the timer may only start once its record has
    // been handed over.
    Timer* const waiting = record->fObject.get();
    HandOvers().AddWaitRecord(std::move(record));
    waiting->Start();
    fHost->Advance(10);
    // The end of a player is stored as a handle, not as an address; WatchPlayer gives the handle.
    StorePlayerDone(static_cast<uintptr_t>(HandOvers().WatchPlayer(player)));

    const size_t start = fTrace.size();
    fApplication->OnIdle();
    EXPECT_EQ(Since(start), (Trace{{"done", kAssetPlayerKind, 1},
                                   {"command 3", kViewKind, 2},
                                   {"timer 5", kViewKind, 2},
                                   {"timer 5", kAssetPlayerKind, 1},
                                   {"command 4", kViewKind, 2}}));
}

// In 110 ms the periodic timer of 10 ms expires 11 times and the one-shot of 25 ms once.
// Discarding id 5 takes out that single expiry and leaves the eleven others.
TEST_F(IdleTurnTest, LosesNoExpiryAndDropsOnlyThoseOfADiscardedTimer) {
    Live(kViewKind, 2);
    const int32_t periodic = StartScriptTimer(9, 10, true);
    const int32_t oneShot = StartScriptTimer(5, 25, false);
    // Eleven expiries of timer 9 and one of timer 5 before the next turn.
    fHost->Advance(110);
    fApplication->DiscardTimerExpiry(5);
    const size_t start = fTrace.size();
    fApplication->OnIdle();
    // The parentheses matter: they build a trace of eleven equal calls.
    EXPECT_EQ(Since(start), Trace(11, Call{"timer 9", kViewKind, 2}));
    EXPECT_NE(HandOvers().ScriptTimer(periodic), nullptr);

    // Timer 9 still runs and also expires in these 10 ms, so only the last note is checked. A
    // delivered one-shot loses its entry, so its handle finds nothing.
    const int32_t second = StartScriptTimer(6, 10, false);
    fHost->Advance(10);
    fApplication->OnIdle();
    EXPECT_EQ(fTrace.back(), (Call{"timer 6", kViewKind, 2}));
    EXPECT_EQ(HandOvers().ScriptTimer(second), nullptr);
    // The discarded timer's own entry stays until its owner removes it.
    EXPECT_NE(HandOvers().ScriptTimer(oneShot), nullptr);
}

// Three ends are stored, but one "done" arrives. The forgotten handle and the watched player that
// was never attached reach nobody, even though a new player is being watched by then.
TEST_F(IdleTurnTest, AFinishedPlayerReachesOnlyTheLivePlayerItNames) {
    TimedFake* const first = Live(kAssetPlayerKind, 1);
    const int32_t firstHandle = HandOvers().WatchPlayer(first);
    HandOvers().ForgetPlayer(firstHandle);
    // The slot goes to another player; the old handle must not reach it.
    TimedFake* const second = Live(kAssetPlayerKind, 2);
    const int32_t secondHandle = HandOvers().WatchPlayer(second);
    // Watched but never made live.
    auto* const notLive = new TimedFake(fTrace, kAssetPlayerKind, 3);
    // The stale handle goes first, so a turn that stopped at it would miss the valid one stored
    // last.
    StorePlayerDone(static_cast<uintptr_t>(firstHandle));
    StorePlayerDone(static_cast<uintptr_t>(HandOvers().WatchPlayer(notLive)));
    StorePlayerDone(static_cast<uintptr_t>(secondHandle));
    const size_t start = fTrace.size();
    fApplication->OnIdle();
    EXPECT_EQ(Since(start), (Trace{{"done", kAssetPlayerKind, 2}}));
    // Never attached, so no table or queue owns it and the test has to delete it.
    delete notLive;
}

// An empty list counts as a list: the chained timer starts when fEvents is present, even with no
// events in it, and stays still when it is absent. In both cases the record's own timer is
// destroyed.
TEST_F(IdleTurnTest, AWaitRecordStartsItsChainedTimerOnlyWithAnEventList) {
    for (const bool withEvents : {false, true}) {
        SCOPED_TRACE(withEvents);
        bool deleted = false;
        Timer chained(Milliseconds(50), false);
        auto record = std::make_unique<WaitRecord>();
        record->fObject = std::make_unique<NotedTimer>(deleted);
        if (withEvents) record->fEvents.emplace();
        // The record only points to this timer, which is a local here and has to outlive the turn.
        record->fTimer = &chained;
        Timer* const waiting = record->fObject.get();
        HandOvers().AddWaitRecord(std::move(record));
        waiting->Start();
        fHost->Advance(10);
        // Expiry alone does not end the record's timer; it is destroyed in the next idle turn.
        EXPECT_FALSE(deleted);
        fApplication->OnIdle();
        EXPECT_TRUE(deleted);
        EXPECT_EQ(chained.IsRunning(), withEvents);
    }
}

// Eleven finished players and eleven wait records pile up before one turn. Each must arrive, all
// players before all records, and each group in the order it was handed over.
TEST_F(IdleTurnTest, NothingHandedOverIsDroppedHoweverMuchArrives) {
    constexpr int32_t kMany = 11;
    TimedFake* const other = Live(kViewKind, 2);
    Trace expected;
    for (int32_t i = 0; i < kMany; ++i) {
        // Live runs the event queue but not an idle turn, so the ends stored in earlier rounds
        // stay waiting while more players are attached.
        StorePlayerDone(static_cast<uintptr_t>(HandOvers().WatchPlayer(Live(kAssetPlayerKind, 100 + i))));
        expected.push_back({"done", kAssetPlayerKind, 100 + i});
    }
    for (int32_t i = 0; i < kMany; ++i) {
        auto record = std::make_unique<WaitRecord>();
        record->fObject = std::make_unique<Timer>(Milliseconds(10), false);
        record->fEvents = std::vector<ScreenEvent*>{new CommandEvent(i, other)};
        Timer* const waiting = record->fObject.get();
        HandOvers().AddWaitRecord(std::move(record));
        waiting->Start();
        expected.push_back({"command " + std::to_string(i), kViewKind, 2});
    }
    // All eleven timers started at the same moment with the same period, so they expire together,
    // and the order of the commands shows that ties keep their starting order.
    fHost->Advance(10);
    const size_t start = fTrace.size();
    fApplication->OnIdle();
    EXPECT_EQ(Since(start), expected);
}

// The wait of 50 ms passes the 30 ms due time, and the clock still moves by exactly 50. The expiry
// is kept and reaches the view in the following idle turn.
TEST_F(IdleTurnTest, ABusyWaitMovesTheClockAndTheTimersDueInsideExpire) {
    Live(kViewKind, 2);
    StartScriptTimer(5, 30, false);
    const uint64_t before = fHost->GetClock().Milliseconds();
    fApplication->WaitFor(50);
    EXPECT_EQ(fHost->GetClock().Milliseconds(), before + 50);
    fApplication->OnIdle();
    EXPECT_EQ(fTrace.back(), (Call{"timer 5", kViewKind, 2}));
}

// What is pending when the turn starts, and what the turn then does.
struct TurnCase {
    const char* fName;
    // Whether a disc request is pending when the turn starts; fFlowRequest says the same for a
    // game request.
    bool fDiscRequest;
    bool fFlowRequest;
    // All notes of the one turn, including the media steps.
    Trace fExpected;
};

class TurnOrderTest : public IdleTurnTest, public testing::WithParamInterface<TurnCase> {};

// Sets up one input command and one hotspot notice for every case, and then the requests the case
// asks for.
TEST_P(TurnOrderTest, StepsRunInTheirOrderAndTheTurnEndsAsTheRequestsSay) {
    const TurnCase& c = GetParam();
    fRecording->fTarget = Live(kViewKind, 2);
    fApplication->QueueInput(new CommandEvent(4, fRecording->fTarget));
    HotspotEntry hotspot = Hotspot(9, Rect(10, 10, 60, 60), 0, 1000);
    HotspotEntered(&hotspot);
    if (c.fDiscRequest) gPendingDiscRequest = new DiscRequest(2, nullptr);
    if (c.fFlowRequest) gPendingFlowRequest = new GameRequest(GameRequest::kMainMenu, SafeString());
    // Switched on last, because making the target live runs the queue and would note media steps
    // that are not part of the turn.
    fRecording->fNotes = &fTrace;
    const size_t start = fTrace.size();
    fApplication->OnIdle();
    EXPECT_EQ(Since(start), c.fExpected);
}

const Call kStepMedia{"step media", -1, 0};
const Call kInput{"command 4", kViewKind, 2};
const Call kButton{"registered", kHotspotButtonKind, 9};
// The input turn steps the media before each event it delivers: the input,
// the new button's activation and its show (which notes nothing).
const Trace kInputTurn{kStepMedia, kInput, kStepMedia, kButton, kStepMedia};

// Returns a new trace and leaves both parts unchanged, so kInputTurn can be used in several cases.
Trace Joined(const Trace& first, const Trace& second)
{
    Trace joined = first;
    joined.insert(joined.end(), second.begin(), second.end());
    return joined;
}

// The media step before the input turn is there only without a game request. The turn then ends
// with one step: disc first, flow if there is no disc request, redraw if there is neither. After a
// disc or flow step a second input turn delivers the command it posted, so with both requests
// pending "command 7" appears and "command 8" does not.
INSTANTIATE_TEST_SUITE_P(
    IdleTurn, TurnOrderTest,
    testing::Values(
        TurnCase{"NothingPendingEndsWithTheRedraw", false, false,
                 Joined(Joined({kStepMedia}, kInputTurn), {{"redraw", -1, 0}})},
        TurnCase{"AGameRequestStopsTheMediaAndEndsWithItsStepAndAnInputTurn", false, true,
                 Joined(kInputTurn, {{"flow step", -1, 0}, kStepMedia, {"command 8", kViewKind, 2}})},
        TurnCase{"ADiscRequestEndsWithItsStepAndAnInputTurn", true, false,
                 Joined(Joined({kStepMedia}, kInputTurn), {{"disc step", -1, 0}, kStepMedia, {"command 7", kViewKind, 2}})},
        TurnCase{"ADiscRequestGoesBeforeAGameRequest", true, true,
                 Joined(kInputTurn, {{"disc step", -1, 0}, kStepMedia, {"command 7", kViewKind, 2}})}),
    [](const testing::TestParamInfo<TurnCase>& info) { return std::string(info.param.fName); });

// A hotspot that comes into view, by difficulty, and the area its button gets.
struct DifficultyCase {
    const char* fName;
    char fDifficulty;
    // The area in the movie's own record, which must stay as it is.
    Rect fHotspot;
    // The area expected in the button's copy of the record; its id and times are those of the
    // hotspot.
    Rect fButton;
};

class HotspotDifficultyTest : public IdleTurnTest, public testing::WithParamInterface<DifficultyCase> {};

// Calls the hotspot step alone, without running the event queue afterwards, so the button has to
// be live when ProcessHotspotChanges returns.
TEST_P(HotspotDifficultyTest, TheButtonIsLiveAtOnceWithTheAreaOfTheDifficulty) {
    const DifficultyCase& c = GetParam();
    fPreferences.difficulty = c.fDifficulty;
    HotspotEntry hotspot = Hotspot(3, c.fHotspot, 100, 900);
    HotspotEntered(&hotspot);
    fApplication->ProcessHotspotChanges();
    EXPECT_TRUE(fApplication->HotspotChanges().empty());
    EXPECT_EQ(Buttons(), (std::vector<HotspotRecord>{HotspotRecord(3, c.fButton, Milliseconds(100), Milliseconds(900))}));
    // The movie keeps its own hotspot as it was.
    EXPECT_EQ(hotspot.Record()->ToRect(), c.fHotspot);
}

// In the easy case the sides are 100 and 40 long and the edges move out by 15 and 6: left would be
// -5 and is clipped to 0, top becomes 4, right 125 and bottom 56. In the hard case the 100 wide
// side loses 12 at each end, giving 22 to 98, while the height of 8 is left alone.
INSTANTIATE_TEST_SUITE_P(
    IdleTurn, HotspotDifficultyTest,
    testing::Values(DifficultyCase{"EasyGrowsAndClipsToThePlayArea", 'E', Rect(10, 10, 110, 50), Rect(0, 4, 125, 56)},
                    DifficultyCase{"HardShrinksOnlyTheSidesLongerThanTen", 'H', Rect(10, 10, 110, 18),
                                   Rect(22, 10, 98, 18)},
                    DifficultyCase{"NormalKeepsTheHotspot", 'N', Rect(10, 10, 110, 50), Rect(10, 10, 110, 50)},
                    DifficultyCase{"AnyOtherValueIsNormal", 'x', Rect(10, 10, 110, 50), Rect(10, 10, 110, 50)}),
    [](const testing::TestParamInfo<DifficultyCase>& info) { return std::string(info.param.fName); });

// The first two hotspots share id and area and differ only in their end time, so matching by id or
// area alone would detach the wrong button.
TEST_F(IdleTurnTest, AGoingHotspotDetachesOnlyTheButtonOfTheSameHotspotAndTimesOrWaitsForIt) {
    HotspotEntry shorter = Hotspot(1, Rect(0, 0, 10, 10), 0, 1000);
    HotspotEntry longer = Hotspot(1, Rect(0, 0, 10, 10), 0, 2000);
    HotspotEntry other = Hotspot(2, Rect(0, 0, 10, 10), 0, 1000);
    HotspotEntered(&longer);
    HotspotEntered(&other);
    fApplication->ProcessHotspotChanges();
    ASSERT_EQ(Buttons().size(), 2u);

    // It goes before its button was made: the notice waits, the walk goes on.
    HotspotLeft(&shorter);
    // Queued behind the leaving notice on purpose. The first pass finds no button for the leaving
    // one, keeps that notice and still makes this button, which gives three; the second pass then
    // ends it.
    HotspotEntered(&shorter);
    fApplication->ProcessHotspotChanges();
    ASSERT_EQ(fApplication->HotspotChanges().size(), 1u);
    EXPECT_FALSE(fApplication->HotspotChanges()[0].fEntered);
    EXPECT_EQ(Buttons().size(), 3u);

    const size_t start = fTrace.size();
    fApplication->ProcessHotspotChanges();
    EXPECT_TRUE(fApplication->HotspotChanges().empty());
    // The longer hotspot's button has id 1 as well, so this note cannot tell them apart; the
    // comparison of the remaining records does.
    EXPECT_EQ(Since(start), (Trace{{"destroyed", kHotspotButtonKind, 1}}));
    EXPECT_EQ(Buttons(), (std::vector<HotspotRecord>{*longer.Record(), *other.Record()}));
}

// Null entries add no notice. Removal by element takes the notices of that element, removal with
// null takes them all, and reserving room also empties the list.
TEST_F(IdleTurnTest, NoticesAreDroppedByElementAllAtOnceOrByAReservation) {
    HotspotMovieElement second;
    HotspotEntry mine = Hotspot(1, Rect(0, 0, 10, 10), 0, 1000);
    // Position 0 names no hotspot. That is enough here because the notices are looked at and
    // removed but not processed.
    HotspotEntry theirs{&second, 0};
    HotspotEntered(nullptr);
    HotspotLeft(nullptr);
    EXPECT_TRUE(fApplication->HotspotChanges().empty());
    auto elements = [this] {
        std::vector<const HotspotMovieElement*> found;
        for (const HotspotChange& change : fApplication->HotspotChanges()) found.push_back(change.fHotspot.element);
        return found;
    };

    HotspotEntered(&mine);
    HotspotEntered(&theirs);
    HotspotLeft(&mine);
    fApplication->RemoveHotspotChanges(&second);
    // Both the entering and the leaving notice of fMovie survive, in their order.
    EXPECT_EQ(elements(), (std::vector<const HotspotMovieElement*>{&fMovie, &fMovie}));
    fApplication->RemoveHotspotChanges(nullptr);
    EXPECT_TRUE(elements().empty());

    HotspotEntered(&mine);
    fApplication->ReserveHotspotChanges(4);
    EXPECT_TRUE(elements().empty());
}

// What waits when a pass ends, and how long the pass may then wait for input.
enum class WaitKind { kNone, kSoon, kUntilTheTimer };
// Declared ahead because WaitCase takes the fixture by reference in its function, while the
// fixture needs WaitCase as its parameter type.
class IdleWaitTest;
struct WaitCase {
    const char* fName;
    // Runs inside the test, after the view is live and the 30 ms timer has started.
    std::function<void(IdleWaitTest&)> fSetUp;
    WaitKind fWait;
};

// A live object whose media runs, or waits to start, as the test says.
class MediaFake : public TimedFake {
public:
    // The two answers are fixed when the fake is made, so a case picks the media state without any
    // real media.
    MediaFake(Trace& trace, int32_t kind, int32_t id, bool running, bool startPending)
        : TimedFake(trace, kind, id), fRunning(running), fStartPending(startPending) {}
    bool IsRunning() const override { return fRunning; }
    bool StartPending() const override { return fStartPending; }

private:
    bool fRunning;
    bool fStartPending;
};

// The case functions are lambdas outside the class and cannot reach protected members, so the
// helpers they need are made public here.
class IdleWaitTest : public IdleTurnTest, public testing::WithParamInterface<WaitCase> {
public:
    using IdleTurnTest::Live;
    using IdleTurnTest::StartScriptTimer;
    Application& App() { return *fApplication; }
    kestro::host::HeadlessHost& Host() { return *fHost; }
    // Attaches the player and runs the queue, so no event of its own is left to shorten the wait
    // being measured.
    void LiveMedia(bool running, bool startPending) {
        fApplication->RunQueue()->PostAttach(new MediaFake(fTrace, kAssetPlayerKind, 1, running, startPending));
        fApplication->ProcessEventQueue();
    }
};

// A periodic timer of 30 ms is started for each case, so 30 is the longest wait possible. Running
// or starting media must give something from 1 to 29, and anything already due gives 0.
TEST_P(IdleWaitTest, APassWaitsOnlyWhenNothingIsDue) {
    const WaitCase& c = GetParam();
    Live(kViewKind, 2);
    StartScriptTimer(1, 30, true);
    c.fSetUp(*this);
    const uint32_t wait = fApplication->IdleWaitMs();
    switch (c.fWait) {
    case WaitKind::kNone:
        EXPECT_EQ(wait, 0u);
        break;
    case WaitKind::kSoon:
        EXPECT_GT(wait, 0u);
        EXPECT_LT(wait, 30u);
        break;
    case WaitKind::kUntilTheTimer:
        EXPECT_EQ(wait, 30u);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    IdleTurn, IdleWaitTest,
    testing::Values(
        WaitCase{"NothingDue", [](IdleWaitTest&) {}, WaitKind::kUntilTheTimer},
        WaitCase{"PendingInput", [](IdleWaitTest& t) { t.App().QueueInput(new KeyPressEvent('a', 0)); },
                 WaitKind::kNone},
        WaitCase{"AGameRequest",
                 [](IdleWaitTest&) { gPendingFlowRequest = new GameRequest(GameRequest::kQuit, SafeString()); },
                 WaitKind::kNone},
        WaitCase{"ADiscRequest", [](IdleWaitTest&) { gPendingDiscRequest = new DiscRequest(1, nullptr); },
                 WaitKind::kNone},
        WaitCase{"AHandedOverExpiry",
                 [](IdleWaitTest& t) {
                     // The second timer expires without an idle turn to take it. Timer 1 still has
                     // 25 ms to go, so a wait of 0 can only come from the expiry that was handed
                     // over.
                     t.StartScriptTimer(2, 5, false);
                     t.Host().Advance(5);
                 },
                 WaitKind::kNone},
        WaitCase{"AQueuedEvent", [](IdleWaitTest& t) { t.App().RunQueue()->Append(new KeyPressEvent('a', 0)); },
                 WaitKind::kNone},
        // What holds an event back is lifted by something else that is due.
        WaitCase{"OnlyAHeldEvent",
                 [](IdleWaitTest& t) {
                     // The block is set before the event is queued. The held event stays in the
                     // queue but does not count as due, so the full 30 ms remain.
                     t.App().Holds().BlockEvent(kKeyPressEvent, 0);
                     t.App().RunQueue()->Append(new KeyPressEvent('a', 0));
                 },
                 WaitKind::kUntilTheTimer},
        WaitCase{"AHeldEventAndOneToTake",
                 [](IdleWaitTest& t) {
                     t.App().Holds().BlockEvent(kKeyPressEvent, 0);
                     t.App().RunQueue()->Append(new KeyPressEvent('a', 0));
                     // Of another kind, so the block does not hold it. It stands behind the held
                     // event, and the wait of 0 shows that the check looks past the first event in
                     // the queue.
                     t.App().RunQueue()->Append(new KeyPressAltEvent('b', nullptr));
                 },
                 WaitKind::kNone},
        WaitCase{"APlayingAssetPlayer", [](IdleWaitTest& t) { t.LiveMedia(true, false); }, WaitKind::kSoon},
        WaitCase{"APlayerWaitingToStart", [](IdleWaitTest& t) { t.LiveMedia(false, true); }, WaitKind::kSoon},
        // A player whose media stopped steps nothing.
        WaitCase{"AnAssetPlayerAtRest", [](IdleWaitTest& t) { t.LiveMedia(false, false); },
                 WaitKind::kUntilTheTimer}),
    [](const testing::TestParamInfo<WaitCase>& info) { return std::string(info.param.fName); });

// This fixture starts no timer and no media, so there is no due time to report and the special
// value stands for a wait without limit.
TEST_F(IdleTurnTest, WithoutTimersOnlyInputEndsTheWait) {
    EXPECT_EQ(fApplication->IdleWaitMs(), kestro::host::TimerService::kNoExpiry);
}

}  // namespace
