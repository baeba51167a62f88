// The idle turn's hand-over: what timers and finished movies left reaches the
// event queue in a fixed order, nothing is lost however much arrives, and a
// stale handle reaches no object.

#include <gtest/gtest.h>

#include <memory>

#include "tests/app/AppFixture.h"
#include "tests/runtime/RuntimeFixtures.h"

namespace KESTRO_UNITY_ID {

using namespace runtime_fixtures;

// A fake that also notes finished media and timer expiries.
class TimedFake : public FakeObject {
public:
    using FakeObject::FakeObject;
    void OnHook15(ScreenEvent&, EventQueue&) override { Record("done"); }
    void OnTimerExpired(ScreenEvent& event, EventQueue&) override { Record("timer " + std::to_string(event.Value())); }
};

// A timer that notes its own end.
class NotedTimer : public Timer {
public:
    NotedTimer(bool& deleted) : Timer(Milliseconds(10), false), fDeleted(deleted) {}
    ~NotedTimer() override { fDeleted = true; }

private:
    bool& fDeleted;
};

class IdleTurnTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        std::filesystem::create_directories(Installed());
        Start();
        ASSERT_TRUE(fApplication->CreateManagers());
    }
    void TearDown() override {
        fApplication->RunQueue()->DeleteAll();
        RuntimeObjectTable& table = *fApplication->RuntimeObjects();
        for (int32_t kind = 0; kind < kRuntimeKindCount; ++kind) {
            for (RuntimeObject* object : table.Snapshot(kind)) {
                table.Remove(object);
                object->Destroy();
            }
        }
        AppFixture::TearDown();
    }

    TimedFake* Live(int32_t kind, int32_t id) {
        auto* const object = new TimedFake(fTrace, kind, id);
        fApplication->RunQueue()->PostAttach(object);
        fApplication->ProcessEventQueue();
        return object;
    }
    TimerHandOver& HandOvers() { return fApplication->HandOvers(); }
    int32_t StartScriptTimer(int32_t id, uint32_t period, bool periodic) {
        const int32_t handle = HandOvers().AddScriptTimer(id, std::make_unique<Timer>(Milliseconds(period), periodic));
        HandOvers().ScriptTimer(handle)->Start();
        return handle;
    }
    Trace Since(size_t from) const { return Trace(fTrace.begin() + static_cast<std::ptrdiff_t>(from), fTrace.end()); }

    Trace fTrace;
};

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
    Timer* const waiting = record->fObject.get();
    HandOvers().AddWaitRecord(std::move(record));
    waiting->Start();
    fHost->Advance(10);
    StorePlayerDone(static_cast<uintptr_t>(HandOvers().WatchPlayer(player)));

    const size_t start = fTrace.size();
    fApplication->OnIdle();
    EXPECT_EQ(Since(start), (Trace{{"done", kAssetPlayerKind, 1},
                                   {"command 3", kViewKind, 2},
                                   {"timer 5", kViewKind, 2},
                                   {"timer 5", kAssetPlayerKind, 1},
                                   {"command 4", kViewKind, 2}}));
}

TEST_F(IdleTurnTest, LosesNoExpiryAndDropsOnlyThoseOfADiscardedTimer) {
    Live(kViewKind, 2);
    const int32_t periodic = StartScriptTimer(9, 10, true);
    const int32_t oneShot = StartScriptTimer(5, 25, false);
    // Eleven expiries of timer 9 and one of timer 5 before the next turn.
    fHost->Advance(110);
    fApplication->DiscardTimerExpiry(5);
    const size_t start = fTrace.size();
    fApplication->OnIdle();
    EXPECT_EQ(Since(start), Trace(11, Call{"timer 9", kViewKind, 2}));
    EXPECT_NE(HandOvers().ScriptTimer(periodic), nullptr);

    const int32_t second = StartScriptTimer(6, 10, false);
    fHost->Advance(10);
    fApplication->OnIdle();
    EXPECT_EQ(fTrace.back(), (Call{"timer 6", kViewKind, 2}));
    EXPECT_EQ(HandOvers().ScriptTimer(second), nullptr);
    // The discarded timer's own entry stays until its owner removes it.
    EXPECT_NE(HandOvers().ScriptTimer(oneShot), nullptr);
}

TEST_F(IdleTurnTest, AFinishedPlayerReachesOnlyTheLivePlayerItNames) {
    TimedFake* const first = Live(kAssetPlayerKind, 1);
    const int32_t firstHandle = HandOvers().WatchPlayer(first);
    HandOvers().ForgetPlayer(firstHandle);
    // The slot goes to another player; the old handle must not reach it.
    TimedFake* const second = Live(kAssetPlayerKind, 2);
    const int32_t secondHandle = HandOvers().WatchPlayer(second);
    // Watched but never made live.
    auto* const notLive = new TimedFake(fTrace, kAssetPlayerKind, 3);
    StorePlayerDone(static_cast<uintptr_t>(firstHandle));
    StorePlayerDone(static_cast<uintptr_t>(HandOvers().WatchPlayer(notLive)));
    StorePlayerDone(static_cast<uintptr_t>(secondHandle));
    const size_t start = fTrace.size();
    fApplication->OnIdle();
    EXPECT_EQ(Since(start), (Trace{{"done", kAssetPlayerKind, 2}}));
    delete notLive;
}

TEST_F(IdleTurnTest, AWaitRecordStartsItsChainedTimerOnlyWithAnEventList) {
    for (const bool withEvents : {false, true}) {
        SCOPED_TRACE(withEvents);
        bool deleted = false;
        Timer chained(Milliseconds(50), false);
        auto record = std::make_unique<WaitRecord>();
        record->fObject = std::make_unique<NotedTimer>(deleted);
        if (withEvents) record->fEvents.emplace();
        record->fTimer = &chained;
        Timer* const waiting = record->fObject.get();
        HandOvers().AddWaitRecord(std::move(record));
        waiting->Start();
        fHost->Advance(10);
        EXPECT_FALSE(deleted);
        fApplication->OnIdle();
        EXPECT_TRUE(deleted);
        EXPECT_EQ(chained.IsRunning(), withEvents);
    }
}

}  // namespace
