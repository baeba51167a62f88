/*
 * Checks cursor loading, showing, visibility, creation, position and clipping against a headless
 * machine that records what it is told. Cursor objects are handles with a tag; the cursor shown,
 * the display count and the clip rectangle belong to the machine and are shared by all of them.
 * The tests therefore change one side, an object or the machine, and look at the other. Because
 * the visibility flag outlives a single test, the fixture resets it before each one.
 */
#include "platform/Cursor.h"

#include <gtest/gtest.h>

#include "tests/platform/PlatformTestHost.h"

namespace KESTRO_UNITY_ID {

using kestro::host::HeadlessMachine;

class CursorTest : public ::testing::Test {
protected:
    CursorTest() {
        // The visibility flag is process-wide: start every test visible with a
        // display count of 0.
        ShowMouseCursor(true);
        // Set after ShowMouseCursor, which may itself move the count while it brings the flag back
        // to visible.
        machine().SetDisplayCount(0);
    }

    HeadlessMachine& machine() { return host.Machine(); }
    uintptr_t Current() { return Cursor::Current().Handle(); }

    PlatformTestHost host;
};

// One system cursor kind and the handle it must load; a handle of 0 means that the kind is
// refused.
struct KindCase {
    const char* name;
    int32_t kind;
    uintptr_t handle;  // 0: none
};

class CursorKindTest : public CursorTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(CursorKindTest, SetSystemCursorLoadsAndShowsOnlyTheFiveKinds) {
    const KindCase& c = GetParam();
    // A known cursor, 0x77, is shown first and the tested object starts with 0x55. A refused kind
    // must then empty the object, losing 0x55, and leave 0x77 on the screen.
    Cursor shown(static_cast<uintptr_t>(0x77), 0);
    shown.Show();
    Cursor cursor(static_cast<uintptr_t>(0x55), 3);
    EXPECT_EQ(cursor.SetSystemCursor(c.kind), c.handle != 0);
    EXPECT_EQ(cursor.Handle(), c.handle);
    EXPECT_EQ(Current(), c.handle != 0 ? c.handle : 0x77u);
}

// Kinds 0 and 4 are the ends of the valid range, -1 and 5 the nearest values outside it.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CursorKindTest,
    ::testing::Values(KindCase{"Arrow", 0, HeadlessMachine::kStandardCursorBase},
                      KindCase{"Cross", 1, HeadlessMachine::kStandardCursorBase + 1},
                      KindCase{"AppStarting", 4, HeadlessMachine::kStandardCursorBase + 4},
                      KindCase{"Five", 5, 0}, KindCase{"Negative", -1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CursorTest, ResourceCursorsAreFoundByTheLow16BitsOfTheirIdOrByName) {
    machine().AddProgramCursor(7);
    machine().AddNamedCursor("APPCURSOR", 9);

    // Only the low 16 bits count: 0x10007 & 0xFFFF is 7, the id added above.
    EXPECT_EQ(Cursor(0x10007).Handle(), HeadlessMachine::kProgramCursorBase + 7);
    EXPECT_EQ(Cursor("APPCURSOR").Handle(), HeadlessMachine::kProgramCursorBase + 9);
    EXPECT_EQ(Current(), HeadlessMachine::kStandardCursorBase) << "constructors do not set the cursor";

    Cursor cursor;
    // The Set methods load and show in one go, while the Load methods further down only fill the
    // object.
    cursor.SetFromResource(7);
    EXPECT_EQ(Current(), HeadlessMachine::kProgramCursorBase + 7);
    cursor.SetFromName("MISSING");
    EXPECT_FALSE(cursor.IsSet()) << "a failed load leaves no handle";
    EXPECT_EQ(Current(), HeadlessMachine::kProgramCursorBase + 7) << "and shows nothing";
    EXPECT_FALSE(cursor.Show());
    EXPECT_FALSE(cursor.LoadResource(8));
    EXPECT_TRUE(cursor.LoadNamed("APPCURSOR"));
    EXPECT_EQ(Current(), HeadlessMachine::kProgramCursorBase + 7) << "loading alone does not set";
}

TEST_F(CursorTest, TagsTravelWithTheHandleButEqualityComparesHandlesOnly) {
    Cursor cursor;
    // A zero handle makes Assign return false, but the tag is stored all the same.
    EXPECT_FALSE(cursor.Assign(0, 12));
    EXPECT_EQ(cursor.Tag(), 12);
    EXPECT_TRUE(cursor.AssignAndShow(0x300, 4));
    EXPECT_EQ(Current(), 0x300u);

    Cursor current = Cursor::Current();
    EXPECT_EQ(current.Tag(), 0);
    // The tags differ here, 0 against 4, while both handles are 0x300, so equality cannot be
    // looking at the tag.
    EXPECT_TRUE(current == cursor);
    Cursor copy(cursor);
    EXPECT_EQ(copy.Tag(), 4);
    // Clear resets handle and tag of the copy alone; the original keeps 0x300, hence the
    // inequality.
    copy.Clear();
    EXPECT_TRUE(copy != cursor);
    EXPECT_EQ(copy.Tag(), 0);
}

// The cursor shows while the display count is 0 or more. A change of the flag steps the count
// until it is just on the asked side: 0 to -1 for hiding, and -4 to 0 in four calls for showing.
TEST_F(CursorTest, ShowMouseCursorForcesTheDisplayCountToTheAskedSide) {
    ShowMouseCursor(false);
    EXPECT_FALSE(CursorShown());
    EXPECT_EQ(machine().DisplayCount(), -1);

    // Other code hid the cursor three more times behind the flag's back.
    machine().SetDisplayCount(-4);
    const int callsBefore = machine().ShowCursorCalls();
    ShowMouseCursor(true);
    EXPECT_TRUE(CursorShown());
    EXPECT_EQ(machine().DisplayCount(), 0);
    EXPECT_EQ(machine().ShowCursorCalls() - callsBefore, 4);

    // Shows made elsewhere do not move the flag; asking for what it says does nothing.
    machine().SetDisplayCount(2);
    ShowMouseCursor(true);
    EXPECT_EQ(machine().DisplayCount(), 2);
    // The flag does change here, so the count goes all the way from 2 to -1.
    ShowMouseCursor(false);
    EXPECT_EQ(machine().DisplayCount(), -1);
    EXPECT_FALSE(CursorShown());
}

// Each call moves the count by one and returns whether the asked side is reached. From 1 the hides
// give 0, -1 and -2, returning false, true, true; the shows give -1 and 0, returning false, true.
TEST_F(CursorTest, SingleShowsAndHidesReportTheSideTheyLeave) {
    machine().SetDisplayCount(1);
    EXPECT_FALSE(HideCursorOnce()) << "1 to 0 still shows";
    EXPECT_TRUE(CursorShown());
    EXPECT_TRUE(HideCursorOnce());
    EXPECT_FALSE(CursorShown());
    EXPECT_TRUE(HideCursorOnce());
    EXPECT_FALSE(ShowCursorOnce()) << "-2 to -1 still hides";
    EXPECT_TRUE(ShowCursorOnce());
    EXPECT_TRUE(CursorShown());
}

TEST_F(CursorTest, CreatedCursorClampsItsHotSpotIntoTheCursor) {
    // One bit per pixel: 32 rows of 4 bytes make a 32 by 32 plane.
    const uint8_t plane[32 * 4] = {};
    // The hot spot (-5, 100) lies outside on both axes and is clamped to (0, 32); the upper limit
    // is the size itself, not 31.
    CreatedCursor cursor(Point(-5, 100), plane, plane);
    ASSERT_TRUE(cursor.IsSet());
    EXPECT_EQ(cursor.Handle(), cursor.CreatedHandle());
    const HeadlessMachine::CreatedCursor* made = machine().Created(cursor.CreatedHandle());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->hotX, 0);
    EXPECT_EQ(made->hotY, 32);
    EXPECT_EQ(made->size, 32);
    EXPECT_NE(Current(), cursor.Handle()) << "a made cursor is not set";

    // Both planes are needed; with one of them null no cursor is made.
    CreatedCursor missing(Point(1, 1), plane, nullptr);
    EXPECT_FALSE(missing.IsSet());
}

TEST_F(CursorTest, DestroyingTheShownCreatedCursorLeavesTheArrow) {
    const uint8_t plane[32 * 4] = {};
    // Declared outside the block, so that the handle can still be looked up after the object that
    // owned it is gone.
    uintptr_t made = 0;
    {
        CreatedCursor cursor(Point(1, 1), plane, plane);
        made = cursor.CreatedHandle();
        ASSERT_TRUE(cursor.Show());
    }
    EXPECT_FALSE(machine().IsLive(made));
    EXPECT_EQ(Current(), HeadlessMachine::kStandardCursorBase);

    Cursor(static_cast<uintptr_t>(0x400), 0).Show();
    {
        CreatedCursor cursor(Point(1, 1), plane, plane);
        made = cursor.CreatedHandle();
    }
    EXPECT_FALSE(machine().IsLive(made));
    EXPECT_EQ(Current(), 0x400u) << "a cursor not shown is destroyed without touching the current one";
}

TEST_F(CursorTest, PositionsConvertBetweenTheScreenAndTheMainWindow) {
    machine().SetClientOrigin(100, 50);
    // Window positions are offset by the client origin (100, 50): (10, 20) becomes (110, 70) on
    // the screen, and the screen point (5, 6) becomes (-95, -44), as points outside the window
    // give negative values.
    ASSERT_TRUE(SetCursorPosition(Point(10, 20)));
    EXPECT_EQ(CursorScreenPosition(), Point(110, 70));
    EXPECT_EQ(CursorPosition(), Point(10, 20));
    ASSERT_TRUE(SetCursorScreenPosition(Point(5, 6)));
    EXPECT_EQ(CursorPosition(), Point(-95, -44));
}

TEST_F(CursorTest, ClippingKeepsThePointerInsideUntilReleased) {
    ClipCursorTo(Rect(100, 100, 200, 150));
    Rect clip;
    GetCursorClip(clip);
    EXPECT_EQ(clip, Rect(100, 100, 200, 150));
    // The right and bottom edges are exclusive: x 0 is raised to 100, while y 400 is lowered to
    // 149, the last row inside 150.
    SetCursorScreenPosition(Point(0, 400));
    EXPECT_EQ(CursorScreenPosition(), Point(100, 149));

    ReleaseCursorClip();
    GetCursorClip(clip);
    // Releasing sets the clip back to the whole 640 by 480 screen, so the same move now arrives
    // unchanged.
    EXPECT_EQ(clip, Rect(0, 0, 640, 480));
    SetCursorScreenPosition(Point(0, 400));
    EXPECT_EQ(CursorScreenPosition(), Point(0, 400));
}

}  // namespace
