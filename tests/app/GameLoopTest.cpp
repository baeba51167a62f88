// The game loop: at most one message per pass and an idle turn after every
// pass, the quit message ending the loop before another idle turn.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/HostEvent.h"
#include "objectdb/base/FailureFrame.h"
#include "platform/Window.h"
#include "runtime/GameControl.h"
#include "tests/app/AppFixture.h"

namespace KESTRO_UNITY_ID {

using kestro::host::HostEvent;
using kestro::host::HostEventType;
using kestro::host::MouseButton;
using Steps = std::vector<std::string>;

// A main window that notes the presses and paints it is handed.
class PressWindow : public MainWindowBase {
public:
    explicit PressWindow(Steps& steps) : fSteps(steps) {}
    void OnLButtonDown(HWND, bool, int32_t x, int32_t, uint32_t) override { fSteps.push_back("press " + std::to_string(x)); }
    void OnPaint(HWND window) override {
        fSteps.push_back("paint");
        MainWindowBase::OnPaint(window);
    }

private:
    Steps& fSteps;
};

// The application with its idle turns noted.
class NotingApplication : public Application {
public:
    NotingApplication(kestro::host::Host& host, Steps& steps) : Application(host), fSteps(steps) {}
    void OnIdle() override {
        fSteps.push_back("idle");
        // A turn that meets bytes it can't read.
        if (fFailures > 0) {
            --fFailures;
            CNeoFailure::FailBadData();
        }
        Application::OnIdle();
    }
    int fFailures = 0;
    using ApplicationBase::OpenMainWindow;

private:
    Steps& fSteps;
};

class GameLoopTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        std::filesystem::create_directories(Installed());
        Start();
        fHost->Script().SetQuitWhenEmpty(false);
        fApplication.reset();
        auto application = std::make_unique<NotingApplication>(*fHost, fSteps);
        ASSERT_NE(application->Setup(Record()), 0);
        ASSERT_EQ(application->OpenMainWindow(std::make_unique<PressWindow>(fSteps)), 1);
        fApplication = std::move(application);
    }
    void TearDown() override {
        fApplication->Shutdown();
        AppFixture::TearDown();
    }

    void Press(int32_t x) {
        HostEvent event;
        event.type = HostEventType::MouseDown;
        event.button = MouseButton::Left;
        event.x = x;
        event.y = 10;
        event.modifiers = kestro::host::kModLeftButton;
        fHost->Script().Push(event);
    }
    void Quit(int32_t code) {
        HostEvent event;
        event.type = HostEventType::Quit;
        event.exitCode = code;
        fHost->Script().Push(event);
    }

    Steps fSteps;
};

TEST_F(GameLoopTest, EachPassTakesAtMostOneMessageAndAlwaysRunsAnIdleTurn) {
    Press(1);
    Press(2);
    for (int pass = 0; pass < 3; ++pass) EXPECT_FALSE(fApplication->RunOnePass());
    EXPECT_EQ(fSteps, (Steps{"press 1", "idle", "press 2", "idle", "paint", "idle"}));
}

TEST_F(GameLoopTest, TheQuitMessageEndsTheLoopBeforeAnotherIdleTurn) {
    Press(1);
    Quit(7);
    Press(2);
    EXPECT_EQ(fApplication->Run(), 7);
    // The window's first paint comes before the quit, which goes last.
    EXPECT_EQ(fSteps, (Steps{"press 1", "idle", "paint", "idle"}));
    int code = 0;
    EXPECT_TRUE(fApplication->RunOnePass(&code));
    EXPECT_EQ(code, 7);
    EXPECT_EQ(fSteps.size(), 4u);
}

TEST_F(GameLoopTest, RunUntilStopsWhenTheConditionHoldsOrThePassesAreSpent) {
    Press(1);
    Press(2);
    const auto secondPressed = [this] { return !fSteps.empty() && fSteps.back() == "press 2"; };
    const auto pressedTwice = [this] { return fSteps.size() >= 3 && fSteps[2] == "press 2"; };
    EXPECT_TRUE(fApplication->RunUntil(pressedTwice, 10));
    EXPECT_EQ(fSteps, (Steps{"press 1", "idle", "press 2", "idle"}));
    EXPECT_FALSE(fApplication->RunUntil(secondPressed, 4));
    EXPECT_EQ(fSteps, (Steps{"press 1", "idle", "press 2", "idle", "paint", "idle", "idle", "idle", "idle"}));
}

// A database failure in a turn of play is told once and takes the player
// back to the main menu; a failure with no game open, or on the way back,
// ends the loop with a failure.
TEST_F(GameLoopTest, ADatabaseFailureGoesBackToTheMenuOrEndsTheRun) {
    auto& application = static_cast<NotingApplication&>(*fApplication);
    SetGameOpen(1);
    application.fFailures = 1;
    EXPECT_FALSE(application.RunOnePass());
    EXPECT_EQ(fHost->Answers().Log().size(), 1u);
    EXPECT_FALSE(IsGameOpen());
    ASSERT_NE(gPendingFlowRequest, nullptr);
    EXPECT_EQ(gPendingFlowRequest->Value(), GameRequest::kMainMenu);

    application.fFailures = 1;
    int code = 0;
    EXPECT_FALSE(application.RunOnePass(&code));
    EXPECT_TRUE(application.RunOnePass(&code));
    EXPECT_EQ(code, 1);
    EXPECT_EQ(fHost->Answers().Log().size(), 1u) << "the damaged file is named once";
    ClearFlowRequest();
}

TEST_F(GameLoopTest, ADatabaseFailureWithNoGameOpenEndsTheRun) {
    auto& application = static_cast<NotingApplication&>(*fApplication);
    application.fFailures = 1;
    EXPECT_FALSE(application.RunOnePass());
    EXPECT_EQ(fHost->Answers().Log().size(), 1u);
    EXPECT_EQ(application.Run(), 1);
    EXPECT_EQ(std::count(fSteps.begin(), fSteps.end(), "idle"), 1) << "no turn after the failed one";
}

}  // namespace
