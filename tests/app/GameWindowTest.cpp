// The host's input through the game window, the idle turn's queue and the
// dispatcher onto recording objects, on a screen larger than the game: the
// host reports points in the frame's coordinates, which are the game's, and
// the display is told where the frame stands on the screen.

#include <gtest/gtest.h>

#include "host/HostEvent.h"
#include "host/VirtualKeys.h"
#include "media/ElementGroup.h"
#include "tests/app/AppFixture.h"
#include "tests/app/LiveFakes.h"
#include "tests/runtime/RuntimeFixtures.h"

namespace KESTRO_UNITY_ID {

using namespace runtime_fixtures;
using kestro::host::HostEvent;
using kestro::host::HostEventType;
using kestro::host::MouseButton;

const Rect kLeftBox(100, 100, 200, 200);
const Rect kRightBox(300, 100, 400, 200);
// Where the game's picture lies on the 800 by 600 screen.
const kestro::host::FramePlacement kPlaced{800, 600, 80, 60};
constexpr uint32_t kLeft = kestro::host::kModLeftButton;

class GameWindowTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        Install();
        Start();
        fHost->Script().SetQuitWhenEmpty(false);
        fHost->TestMachine().SetScreen(800, 600, 16);
        ASSERT_TRUE(StartUntil("SetUpDisplayMode"));
        ASSERT_EQ(fHost->GetDisplay().Placement(), kPlaced);
        fText = Live(kTextObjectKind, 8, std::nullopt);
        fApplication->RuntimeObjects()->SetFocusObject(fText);
        Live(kExplorableAreaKind, 1, kLeftBox);
        Live(kExplorableAreaKind, 2, kRightBox);
        fTrace.clear();
    }
    void TearDown() override {
        DestroyLiveObjects();
        Finish();
        AppFixture::TearDown();
    }

    FakeObject* Live(int32_t kind, int32_t id, std::optional<Rect> area) {
        return MakeLiveFake(*fApplication, fTrace, kind, id, area);
    }
    // A pointer event at a point of the game, as the host reports it.
    void Pointer(HostEventType type, int32_t x, int32_t y, uint32_t buttons, MouseButton button = MouseButton::None) {
        HostEvent event;
        event.type = type;
        event.x = x;
        event.y = y;
        event.button = button;
        event.modifiers = buttons;
        fHost->Script().Push(event);
    }
    void Key(HostEventType type, uint16_t key, uint32_t modifiers = 0) {
        HostEvent event;
        event.type = type;
        event.virtualKey = key;
        event.modifiers = modifiers;
        fHost->Script().Push(event);
    }
    // Enough passes for every scripted message and the paints between them.
    void RunScript() { fApplication->RunUntil([] { return false; }, 20); }

    Trace fTrace;
    FakeObject* fText = nullptr;
};

TEST_F(GameWindowTest, PressDragAndReleaseReachTheObjectsUnderThePointer) {
    Pointer(HostEventType::MouseMove, 150, 150, 0);
    Pointer(HostEventType::MouseMove, 150, 150, 0);
    Pointer(HostEventType::MouseDown, 150, 150, kLeft, MouseButton::Left);
    Pointer(HostEventType::MouseMove, 160, 160, kLeft);
    Pointer(HostEventType::MouseUp, 160, 160, 0, MouseButton::Left);
    Pointer(HostEventType::MouseMove, 350, 150, 0);
    Pointer(HostEventType::MouseDown, 350, 150, kestro::host::kModRightButton, MouseButton::Right);
    RunScript();
    // Two moves to one point report once; a right press acts as a double click.
    EXPECT_EQ(fTrace, (Trace{{"roll-into", kExplorableAreaKind, 1},
                             {"click", kExplorableAreaKind, 1},
                             {"point-target 0", kExplorableAreaKind, 1},
                             {"drag", kExplorableAreaKind, 1},
                             {"mouse-up", kExplorableAreaKind, 1},
                             {"roll-out", kExplorableAreaKind, 1},
                             {"roll-into", kExplorableAreaKind, 2},
                             {"double-click", kExplorableAreaKind, 2}}));
}

TEST_F(GameWindowTest, AfterAReleaseOutsideTheWindowAMoveIsNoDrag) {
    Pointer(HostEventType::MouseDown, 150, 150, kLeft, MouseButton::Left);
    Pointer(HostEventType::MouseMove, -100, 150, kLeft);
    // The release happened outside: the next move carries no button.
    Pointer(HostEventType::MouseMove, 350, 150, 0);
    Pointer(HostEventType::MouseMove, 360, 160, 0);
    RunScript();
    EXPECT_EQ(fTrace, (Trace{{"click", kExplorableAreaKind, 1},
                             {"point-target 0", kExplorableAreaKind, 1},
                             {"roll-into", kExplorableAreaKind, 2},
                             {"move", kExplorableAreaKind, 2}}));
}

TEST_F(GameWindowTest, KeysAndCharactersReachTheFocusButAltKeysAndReleasesDoNot) {
    Key(HostEventType::KeyDown, kestro::host::vk::kF1);
    Key(HostEventType::KeyUp, kestro::host::vk::kF1);
    Key(HostEventType::KeyDown, kestro::host::vk::kF1, kestro::host::kModAlt);
    RunScript();
    EXPECT_EQ(fTrace, (Trace{{"key", kTextObjectKind, 8}}));
}

TEST_F(GameWindowTest, TheElementGroupsReadTheLastPointerInGameCoordinates) {
    Pointer(HostEventType::MouseMove, 150, 120, 0);
    RunScript();
    EXPECT_EQ(PointerPosition(), Point(150, 120));
    Pointer(HostEventType::MouseMove, 10, 20, kLeft);
    RunScript();
    EXPECT_EQ(PointerPosition(), Point(10, 20)) << "a drag moves the pointer too";
}

}  // namespace
