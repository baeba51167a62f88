// The script's timers on the headless host's manual clock: timer actions run
// by runners on the application's queue start, restart and stop them, pauses
// keep what was left, and expiries reach the objects that wait for them
// through the idle turn.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/ActionRunner.h"
#include "runtime/ScriptTimers.h"
#include "tests/app/AppFixture.h"

namespace KESTRO_UNITY_ID {

// A live object that notes the timer expiries it is told of.
class ExpiryWatcher : public TriggeredObject {
public:
    explicit ExpiryWatcher(std::vector<int32_t>& expiries) : fExpiries(expiries) {}
    int32_t GetKind() const override { return kViewKind; }
    void OnTimerExpired(ScreenEvent& event, EventQueue&) override { fExpiries.push_back(event.Value()); }

private:
    std::vector<int32_t>& fExpiries;
};

class ScriptTimersTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        std::filesystem::create_directories(Installed());
        Start();
        fApplication.reset();
        fApplication = std::make_unique<QuietApplication>(*fHost);
        fApplication->SetPreferencesFactory([this] { return std::make_unique<RecordingPreferences>(fPreferences); });
        ASSERT_TRUE(fApplication->CreateManagers());
        fApplication->RunQueue()->PostAttach(new ExpiryWatcher(fExpiries));
        fApplication->ProcessEventQueue();
    }
    void TearDown() override {
        DestroyLiveObjects();
        AppFixture::TearDown();
    }

    // Runs a transient timer action as a script's runner would.
    void Timer(int32_t id, int32_t verb, uint32_t milliseconds = 0, bool periodic = false) {
        auto* const runner = new ActionRunner();
        runner->SetTimerAction(id, verb, Milliseconds(milliseconds), periodic);
        fApplication->RunQueue()->PostAttach(runner);
        fApplication->ProcessEventQueue();
    }
    void Start(int32_t id, uint32_t milliseconds, bool periodic = false) { Timer(id, 0, milliseconds, periodic); }
    void Stop(int32_t id) { Timer(id, 1); }
    // Moves the clock and runs an idle turn: the expiries broadcast meanwhile.
    std::vector<int32_t> After(uint64_t milliseconds) {
        fHost->Advance(milliseconds);
        fExpiries.clear();
        fApplication->OnIdle();
        return fExpiries;
    }
    size_t Running() { return fApplication->HandOvers().ScriptTimerHandles().size(); }
    bool RunnersLeft() { return !fApplication->RuntimeObjects()->Snapshot(kActionRunnerKind).empty(); }

    using AppFixture::Start;
    std::vector<int32_t> fExpiries;
};

using Ids = std::vector<int32_t>;

TEST_F(ScriptTimersTest, ASecondStartRestartsFromTheFullTime) {
    Start(3, 100);
    EXPECT_EQ(After(60), Ids{});
    Start(3, 100);
    EXPECT_EQ(Running(), 1u);
    EXPECT_EQ(After(60), Ids{});
    EXPECT_EQ(After(40), Ids{3});
    EXPECT_EQ(Running(), 0u);
    EXPECT_FALSE(RunnersLeft());
}

// The expiry that came before the restart is still told; the restarted timer
// is not the one it deletes, and fires in its own time.
TEST_F(ScriptTimersTest, AnExpiryDeletesOnlyTheTimerThatFired) {
    Start(3, 100);
    fHost->Advance(100);
    Start(3, 100);
    EXPECT_EQ(After(0), Ids{3});
    EXPECT_EQ(Running(), 1u);
    EXPECT_EQ(After(100), Ids{3});
    EXPECT_EQ(Running(), 0u);
}

TEST_F(ScriptTimersTest, AStopBeforeTheBroadcastSilencesTheExpiry) {
    Start(3, 100);
    fHost->Advance(100);
    Stop(3);
    EXPECT_EQ(After(0), Ids{});
    EXPECT_EQ(Running(), 0u);
    // A stop of a timer that does not run changes nothing else.
    Start(4, 50);
    Stop(9);
    EXPECT_EQ(After(50), Ids{4});
}

TEST_F(ScriptTimersTest, PeriodicTimersFireUntilStoppedOneShotTimersOnce) {
    Start(4, 50, true);
    Start(5, 50);
    EXPECT_EQ(After(150), (Ids{4, 5, 4, 4}));
    EXPECT_EQ(After(50), Ids{4});
    Stop(4);
    EXPECT_EQ(After(200), Ids{});
    EXPECT_EQ(Running(), 0u);
}

TEST_F(ScriptTimersTest, APauseKeepsTheTimeThatWasLeft) {
    Start(6, 2000);
    EXPECT_EQ(After(500), Ids{});
    SuspendScriptTimers(1);
    EXPECT_EQ(After(5000), Ids{});
    SuspendScriptTimers(0);
    EXPECT_EQ(After(1499), Ids{});
    EXPECT_EQ(After(1), Ids{6});
}

// A one-shot timer that fired before the pause is not started again by the
// resume: its expiry is told once.
TEST_F(ScriptTimersTest, APauseAfterAnExpiryFiresNothingTwice) {
    Start(6, 100);
    fHost->Advance(100);
    SuspendScriptTimers(1);
    SuspendScriptTimers(0);
    EXPECT_EQ(After(0), Ids{6});
    EXPECT_EQ(After(500), Ids{});
}

TEST_F(ScriptTimersTest, StopAllTimersPostsAStopForEachTimer) {
    StopAllTimers(*fApplication->RunQueue());
    EXPECT_TRUE(fApplication->RunQueue()->IsEmpty());
    Start(1, 100);
    Start(2, 100, true);
    StopAllTimers(*fApplication->RunQueue());
    EXPECT_EQ(fApplication->RunQueue()->Count(), 2u);
    fApplication->ProcessEventQueue();
    EXPECT_EQ(Running(), 0u);
    EXPECT_EQ(After(300), Ids{});
}

}  // namespace
