// The game at rest on the test title: once the main menu, or the first view
// of a new game, has settled, a pass waits for input alone (no timer runs,
// no media plays, nothing is due); and whenever a pass would wait so, one
// more pass would draw nothing new, so what the player sees never waits for
// input to appear.

#include <gtest/gtest.h>

#include <vector>

#include "game/CalloutTable.h"
#include "host/HostEvent.h"
#include "host/WindowSystem.h"
#include "platform/QuickTimeMovies.h"
#include "tests/app/AppFixture.h"

namespace KESTRO_UNITY_ID {

using kestro::host::HostEvent;
using kestro::host::HostEventType;
using kestro::host::MouseButton;
using kestro::host::TimerService;

// Where the main menu's New game button is, in the frame's coordinates.
constexpr int32_t kNewGameX = 500;
constexpr int32_t kNewGameY = 95;
// More passes than start-up, a new game's opening or a click take to settle.
constexpr int kSettlePasses = 200;

class GameAtRestTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        fPreviousOpener = UseMovieOpener(&OpenGameMovie);
        Install();
        Start();
        fHost->Script().SetQuitWhenEmpty(false);
        ASSERT_NE(fApplication->Setup(Record()), 0);
        ASSERT_NE(fApplication->InitInstance(), 0) << fApplication->EndedAtStep();
    }
    void TearDown() override {
        if (fApplication != nullptr) Finish();
        UseMovieOpener(fPreviousOpener);
        AppFixture::TearDown();
    }

    bool WaitsForInputAlone() { return fApplication->IdleWaitMs() == TimerService::kNoExpiry; }
    // Whether the loop's wait would end at once: input waits for a pass.
    bool InputWaits() {
        kestro::host::QueuedMessage message;
        return fHost->Script().Pending() != 0 || fApplication->Windows()->PeekMessage(message, false);
    }

    // Runs passes as the loop on a screen does, until one would wait for
    // input alone, at most limit of them: a pass that would wait for a while
    // moves the clock that far. After each pass that would wait for input
    // alone, checks that one more pass leaves the screen as it was. Whether
    // the game came to rest.
    bool SettleDrawingEverything(int limit) {
        for (int pass = 0; pass < limit; ++pass) {
            fApplication->RunOnePass();
            if (InputWaits()) continue;
            const uint32_t wait = fApplication->IdleWaitMs();
            if (wait != TimerService::kNoExpiry) {
                fHost->Advance(wait);
                continue;
            }
            const std::vector<uint32_t> shown = fHost->Screen().Presented();
            fApplication->RunOnePass();
            EXPECT_TRUE(fHost->Screen().Presented() == shown)
                << "pass " << pass << " would have waited for input with a change not yet drawn";
            if (WaitsForInputAlone()) return true;
        }
        return false;
    }

    void Click(int32_t x, int32_t y) {
        HostEvent event;
        event.x = x;
        event.y = y;
        event.type = HostEventType::MouseMove;
        fHost->Script().Push(event);
        event.button = MouseButton::Left;
        event.type = HostEventType::MouseDown;
        event.modifiers = kestro::host::kModLeftButton;
        fHost->Script().Push(event);
        event.type = HostEventType::MouseUp;
        event.modifiers = 0;
        fHost->Script().Push(event);
    }

    // The title's opening is a callout.
    const CalloutDispatchScope fCallouts;
    MovieOpener fPreviousOpener = nullptr;
};

TEST_F(GameAtRestTest, TheMainMenuAtRestWaitsForInputAlone) {
    EXPECT_TRUE(SettleDrawingEverything(kSettlePasses));
    EXPECT_NE(fApplication->RuntimeObjects()->FirstOfKind(kMainMenuKind), nullptr);
}

TEST_F(GameAtRestTest, ANewGameOpensOnAViewThatIsDrawnBeforeThePassesRest) {
    ASSERT_TRUE(SettleDrawingEverything(kSettlePasses));
    const std::vector<uint32_t> menu = fHost->Screen().Presented();
    Click(kNewGameX, kNewGameY);
    EXPECT_TRUE(SettleDrawingEverything(kSettlePasses));
    EXPECT_NE(fApplication->RuntimeObjects()->FirstOfKind(kViewKind), nullptr);
    EXPECT_FALSE(fHost->Screen().Presented() == menu) << "the view is shown";
}

}  // namespace KESTRO_UNITY_ID
