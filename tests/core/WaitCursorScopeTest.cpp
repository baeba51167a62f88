/*
 * Checks a scope object that shows the wait cursor while it lives and puts the earlier cursor back
 * when it ends. Each test sets the shown cursor, opens the scope in an inner block, and compares
 * the shown cursor or the application cursor during or after that block. The cursor must be set
 * before the scope is built, because the scope saves what it finds then. The fake environment is
 * declared first, so it outlives every scope that reports to it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/WaitCursorScope.h"
#include "tests/core/FakeCoreEnvironment.h"

namespace KESTRO_UNITY_ID {

// The handle for a standard cursor is the fake's base plus the cursor kind, so this value cannot
// be written as a free constant like the two below.
constexpr uintptr_t kWait = FakeCoreEnvironment::kStandardCursorBase + WaitCursorScope::kWaitCursor;
constexpr uintptr_t kArrow = 0x42;
constexpr uintptr_t kBeam = 0x77;

bool Logged(const FakeCoreEnvironment& environment, const std::string& entry) {
    const auto& log = environment.Log();
    return std::find(log.begin(), log.end(), entry) != log.end();
}

TEST(WaitCursorScopeTest, ShowsTheWaitCursorAndBringsBackTheSavedOne) {
    FakeCoreEnvironment environment;
    environment.ShowCursor(kArrow);
    {
        WaitCursorScope scope(nullptr);
        EXPECT_EQ(environment.ShownCursor(), kWait);
        EXPECT_EQ(environment.ApplicationCursorKind(), WaitCursorScope::kWaitCursor);
        EXPECT_EQ(environment.ApplicationCursor(), kWait);
    }
    EXPECT_EQ(environment.ShownCursor(), kArrow);
    EXPECT_EQ(environment.ApplicationCursor(), kArrow);
    // Without a window the capture is neither taken nor released.
    EXPECT_FALSE(Logged(environment, "capture"));
    EXPECT_FALSE(Logged(environment, "release"));
}

TEST(WaitCursorScopeTest, NestedScopesRestoreInReverseOrder) {
    FakeCoreEnvironment environment;
    environment.ShowCursor(kArrow);
    {
        WaitCursorScope outer;
        environment.ShowCursor(kBeam);  // something else changed the cursor meanwhile
        {
            WaitCursorScope inner;
            EXPECT_EQ(environment.ShownCursor(), kWait);
        }
        // The inner scope saved the cursor in force when it was built, so the beam returns here
        // and not the arrow that the outer scope holds.
        EXPECT_EQ(environment.ShownCursor(), kBeam);
        EXPECT_EQ(environment.ApplicationCursor(), kBeam);
    }
    EXPECT_EQ(environment.ShownCursor(), kArrow);
    EXPECT_EQ(environment.ApplicationCursor(), kArrow);
}

TEST(WaitCursorScopeTest, NoSavedCursorLeavesTheWaitCursorShowing) {
    FakeCoreEnvironment environment;
    // A zero handle stands for no cursor, which leaves the scope nothing to show again at its end.
    environment.ShowCursor(0);
    {
        WaitCursorScope scope;
    }
    EXPECT_EQ(environment.ShownCursor(), kWait);
    EXPECT_EQ(environment.ApplicationCursor(), 0u);
    EXPECT_FALSE(Logged(environment, "current 0"));
}

TEST(WaitCursorScopeTest, MissingWaitCursorChangesNothingShown) {
    FakeCoreEnvironment environment;
    environment.SetStandardCursorsAvailable(false);
    environment.ShowCursor(kArrow);
    {
        WaitCursorScope scope;
        EXPECT_EQ(environment.ShownCursor(), kArrow);
        // Inside the scope the application cursor is zero even though the arrow is still on
        // screen, so the two values have to be checked separately.
        EXPECT_EQ(environment.ApplicationCursor(), 0u);
    }
    EXPECT_EQ(environment.ShownCursor(), kArrow);
    EXPECT_EQ(environment.ApplicationCursor(), kArrow);
}

TEST(WaitCursorScopeTest, WindowHoldsTheCaptureForTheScope) {
    FakeCoreEnvironment environment;
    int standIn = 0;  // the window is only handed on, never used
    Window* const window = reinterpret_cast<Window*>(&standIn);
    {
        WaitCursorScope scope(window);
        EXPECT_EQ(environment.CapturingWindow(), window);
    }
    EXPECT_EQ(environment.CapturingWindow(), nullptr);
    // Calling back() on an empty log would be undefined, so the test stops here if nothing was
    // recorded.
    ASSERT_FALSE(environment.Log().empty());
    EXPECT_EQ(environment.Log().back(), "release");
}

}  // namespace
