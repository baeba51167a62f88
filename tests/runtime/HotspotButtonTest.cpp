// The hotspot button: the commands a click on each hotspot number runs with
// and without the state overlay and the item in use, the pointer shown over
// it, its outline in the debug layer, its area in the hit test, its rolls and
// the pointer update it leaves behind.

#include "runtime/HotspotButton.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/KVVariable.h"
#include "core/ObjectRef.h"
#include "host/headless/HeadlessMachine.h"
#include "media/ShapeElement.h"
#include "platform/Cursor.h"
#include "platform/PlatformHost.h"
#include "runtime/InventoryObjects.h"
#include "screens/ScreenManager.h"
#include "tests/runtime/RuntimeFixtures.h"

namespace KESTRO_UNITY_ID {

using kestro::host::HeadlessMachine;
using namespace runtime_fixtures;

// --- The click of each hotspot number.

struct ClickCase {
    // The name becomes the test's suffix through the lambda at the end of the instantiation.
    // GoogleTest needs these suffixes to be unique within the suite and made of letters, digits or
    // underscores, so a new case must follow that.
    const char* name;
    int32_t number;
    // Whether the state overlay is open at the click. With it closed most numbers run nothing, as
    // ClosedOverlay201 shows.
    bool open;
    bool holdsItem;
    // The expected command codes in running order. A code may stand twice, as in {21, 21}, and an
    // empty list means the click runs nothing.
    std::vector<int32_t> codes;
    bool restart;
};

// The suite is registered with the prefix Numbers, so it does not clash with the plain TEST of the
// same name further down, which uses GoogleTest's default fixture.
class HotspotClickTest : public testing::TestWithParam<ClickCase> {};

TEST_P(HotspotClickTest, RunsTheCommandsOfTheNumber)
{
    const ClickCase& c = GetParam();
    // The whole result is compared at once, so an extra code, a wrong order or a wrong restart
    // flag fails the case.
    EXPECT_EQ(HotspotClickFor(c.number, c.open, c.holdsItem), (HotspotClick{c.codes, c.restart}));
}

// Numbers 461 and 470 answer the overlay and the item separately. For 461 the item alone gives
// {21} without restart, the overlay alone gives {21} with restart, and both together give {21, 21}
// with restart. Number 433 instead lets the item win: {17} whether the overlay is open or closed,
// and {16} with restart only when it is open and no item is held.
INSTANTIATE_TEST_SUITE_P(
    Numbers, HotspotClickTest,
    testing::Values(
        ClickCase{"Hotspot100", 100, true, false, {27}, true}, ClickCase{"Hotspot101", 101, true, false, {1}, false},
        ClickCase{"Hotspot103", 103, true, true, {1}, false}, ClickCase{"Hotspot102", 102, true, false, {2}, false},
        ClickCase{"Hotspot104", 104, true, false, {2}, false}, ClickCase{"Hotspot111", 111, true, false, {4}, false},
        ClickCase{"Hotspot141", 141, true, false, {4}, false}, ClickCase{"Hotspot112", 112, true, false, {5}, false},
        ClickCase{"Hotspot142", 142, true, false, {5}, false}, ClickCase{"Hotspot201", 201, true, false, {9}, false},
        ClickCase{"Hotspot211", 211, true, false, {10}, false}, ClickCase{"Hotspot221", 221, true, false, {6}, false},
        ClickCase{"Hotspot222", 222, true, false, {7}, false}, ClickCase{"Hotspot223", 223, true, false, {8}, false},
        ClickCase{"Hotspot401", 401, true, false, {11}, false}, ClickCase{"Hotspot411", 411, true, false, {12}, false},
        ClickCase{"Hotspot421", 421, true, false, {13}, false}, ClickCase{"Hotspot431", 431, true, false, {14}, false},
        ClickCase{"Hotspot432", 432, true, false, {15}, false}, ClickCase{"Hotspot434", 434, true, false, {23}, false},
        ClickCase{"Hotspot442", 442, true, false, {19}, false}, ClickCase{"Hotspot500", 500, true, false, {27}, true},
        ClickCase{"Hotspot600", 600, true, false, {28}, true}, ClickCase{"Hotspot666", 666, true, false, {3}, true},
        ClickCase{"ClosedOverlay201", 201, false, true, {}, false},
        ClickCase{"ClosedOverlay666", 666, false, false, {}, false},
        ClickCase{"Hotspot433WithItem", 433, false, true, {17}, false},
        ClickCase{"Hotspot433WithItemOpen", 433, true, true, {17}, false},
        ClickCase{"Hotspot433Open", 433, true, false, {16}, true},
        ClickCase{"Hotspot433Closed", 433, false, false, {}, false},
        ClickCase{"Hotspot441Closed", 441, false, false, {18}, false},
        ClickCase{"Hotspot451Closed", 451, false, false, {20}, false},
        ClickCase{"Hotspot463Open", 463, true, true, {25}, false},
        ClickCase{"Hotspot461OpenWithItemRunsTwice", 461, true, true, {21, 21}, true},
        ClickCase{"Hotspot461Open", 461, true, false, {21}, true},
        ClickCase{"Hotspot461ClosedWithItem", 461, false, true, {21}, false},
        ClickCase{"Hotspot461Closed", 461, false, false, {}, false},
        ClickCase{"Hotspot470OpenWithItemRunsTwice", 470, true, true, {26, 26}, true},
        ClickCase{"Hotspot470ClosedWithItem", 470, false, true, {26}, false},
        ClickCase{"Hotspot462WithItem", 462, false, true, {22}, false},
        ClickCase{"Hotspot462Open", 462, true, false, {24}, false},
        ClickCase{"Hotspot462Closed", 462, false, false, {}, false},
        ClickCase{"AnotherNumber", 999, true, true, {}, false}),
    [](const testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

// Without the overlay only the three numbers that always answer, and the
// four item numbers with the item in use, run anything.
TEST(HotspotClickTest, WithoutTheOverlayOnlyTheAlwaysAndItemNumbersAnswer)
{
    // The sweep over 0 to 1000 catches a number that begins to answer by mistake, which a list of
    // chosen cases would miss. Only the codes are looked at here, not the restart flag.
    for (const bool holdsItem : {false, true}) {
        std::vector<int32_t> answering;
        for (int32_t number = 0; number <= 1000; ++number) {
            if (!HotspotClickFor(number, false, holdsItem).fCodes.empty()) answering.push_back(number);
        }
        // Both lists are in ascending order because the sweep collects them that way. Holding an
        // item adds 433, 461, 462 and 470 to the three that answer without one.
        const std::vector<int32_t> expected =
            holdsItem ? std::vector<int32_t>{433, 441, 451, 461, 462, 463, 470} : std::vector<int32_t>{441, 451, 463};
        EXPECT_EQ(answering, expected) << holdsItem;
    }
}

// --- The pointer over a hotspot.

struct PointerCase {
    const char* name;
    int32_t number;
    // The value given to the current inventory variable before the pointer update is sent.
    int32_t inventory;
    // The cursor object told to show; -1 for none, 0 the one without
    // definition.
    int32_t shown;
    // Whether the screen manager should be using the alternate pointer after the update. The cases
    // with value 9 expect it together with cursor object 0.
    bool alternate;
};

// This fixture also serves the plain tests below under the alias HotspotButtonTest. Those run
// without a parameter, so neither they nor the fixture's own constructor may call GetParam.
class HotspotPointerTest : public testing::TestWithParam<PointerCase> {
protected:
    // The headless machine becomes the platform host while the members are being initialised, and
    // the host it replaces is kept for the destructor. The screen manager and the world are made
    // afterwards in the body, when the new host is already in place.
    HotspotPointerTest() : fPreviousHost(SetPlatformHost(PlatformHost{nullptr, &fMachine, nullptr}))
    {
        fMachine.AddProgramCursor(kStandardPointerId);
        fMachine.AddProgramCursor(kAlternatePointerId);
        fScreen = std::make_unique<ScreenManager>();
        fWorld = std::make_unique<RuntimeWorld>();
        fWorld->fContext.fScreenManager = fScreen.get();
        fWorld->fContext.fRunQueue = &fWorld->fQueue;
        fInventory->SetInteger(0);
        RegisterCurrentInventoryVariable(fInventory.Get());
    }
    // The order matters. The inventory variable is unregistered while it still exists, the world
    // goes before the screen manager its context points to, and the old host returns while
    // fMachine is still alive, since members are destroyed only after this body.
    ~HotspotPointerTest() override
    {
        RegisterCurrentInventoryVariable(nullptr);
        fWorld.reset();
        fScreen.reset();
        SetPlatformHost(fPreviousHost);
    }

    // A live stand-in for the cursor object of the id (0: none).
    FakeObject* LiveCursor(int32_t id)
    {
        FakeObject* const cursor = fWorld->Make(kCursorObjectKind, id);
        // Object 0 plays the cursor without a definition, and the other ids report having one.
        cursor->fHasDefinition = id != 0;
        // Attaching goes through the queue, so the pump is needed before the object is live and
        // can be given commands.
        fWorld->fQueue.PostAttach(cursor);
        fWorld->Pump();
        return cursor;
    }

    // Must stay declared before fPreviousHost, whose initialiser hands the address of this machine
    // to the platform.
    HeadlessMachine fMachine;
    PlatformHost fPreviousHost;
    ObjectRef<KVVariable> fInventory{new KVVariable(), kAdoptRef};
    std::unique_ptr<ScreenManager> fScreen;
    std::unique_ptr<RuntimeWorld> fWorld;
};

TEST_P(HotspotPointerTest, ShowsTheCursorOfTheNumberAndTheItemInUse)
{
    const PointerCase& c = GetParam();
    // The four cursors that the cases can name are live in every case, so a command sent to the
    // wrong one would appear in the trace instead of being lost.
    for (const int32_t id : {0, 31931, 17492, 58095}) LiveCursor(id);
    fInventory->SetInteger(c.inventory);
    auto* const button = new HotspotButton(HotspotRecord(c.number, Rect(0, 0, 20, 20), 0, 100));
    fWorld->fQueue.PostAttach(button);
    fWorld->Pump();
    // Attaching the button may leave entries of its own, so the trace is emptied to hold only what
    // the pointer update causes.
    fWorld->fTrace.clear();
    // The view stage lies at (20, 90), so (25, 95) is the point (5, 5) of the button's 20 by 20
    // rectangle.
    fWorld->fQueue.PostPointerUpdate(1, Point(25, 95), button);
    fWorld->Pump();
    Trace expected;
    // For -1 the expected trace stays empty, which proves that no cursor object received a
    // command.
    if (c.shown >= 0) expected.push_back({"command 1", kCursorObjectKind, c.shown});
    EXPECT_EQ(fWorld->fTrace, expected);
    EXPECT_EQ(fScreen->UsesAlternatePointer(), c.alternate);
}

// Value 23 brings up 31931 over 433 and 461 and 58095 over 462, while 201 shows nothing. Numbers
// 441 and 463 show 17492 with value 4 and 23 alike. Value 9 overrides the number: 462 and 201 both
// go to cursor 0 and the alternate pointer.
INSTANTIATE_TEST_SUITE_P(
    Numbers, HotspotPointerTest,
    testing::Values(PointerCase{"TargetWithItem", 433, 23, 31931, false},
                    PointerCase{"Target461WithItem", 461, 23, 31931, false},
                    PointerCase{"Target470WithoutItem", 470, 4, -1, false},
                    PointerCase{"Always441", 441, 4, 17492, false}, PointerCase{"Always463", 463, 23, 17492, false},
                    PointerCase{"DoorWithItem", 462, 23, 58095, false},
                    PointerCase{"DoorUnderValue9", 462, 9, 0, true},
                    PointerCase{"OtherUnderValue9", 201, 9, 0, true},
                    PointerCase{"OtherWithItem", 201, 23, -1, false}),
    [](const testing::TestParamInfo<PointerCase>& info) { return std::string(info.param.name); });

// --- The button's life.

using HotspotButtonTest = HotspotPointerTest;

// The outline is the hotspot's rectangle at the origin, shown at the
// rectangle's corner moved by (20, 90) while the debug layer is shown and the
// button is up and not suspended.
TEST_F(HotspotButtonTest, TheOutlineStandsInTheDebugLayerWhileTheButtonIsUpAndNotSuspended)
{
    ElementList& debug = fScreen->LayerOf(ScreenManager::Layer::kDebug);
    // A new screen manager starts with the debug layer hidden, so without this toggle the outline
    // would not be added.
    fScreen->ToggleDebugLayer();
    auto* const button = new HotspotButton(HotspotRecord(201, Rect(10, 20, 60, 50), 0, 100));
    // Rect(10, 20, 60, 50) is 50 wide and 30 high, which gives the bounds (0, 0, 50, 30). Its
    // corner moves to (10 + 20, 20 + 90) = (30, 110), while the hit area keeps the rectangle
    // unmoved.
    EXPECT_EQ(button->Outline().GetBounds(), Rect(0, 0, 50, 30));
    EXPECT_EQ(button->OutlinePosition(), Point(30, 110));
    EXPECT_EQ(button->HitArea(), Rect(10, 20, 60, 50));
    fWorld->fQueue.PostAttach(button);
    fWorld->Pump();
    ASSERT_TRUE(debug.Contains(&button->Outline())) << "activation asks for show-state 1";
    // An outline of the same size shown at (30, 110) stands where the
    // button's does.
    ShapeElement probe;
    probe.SetBounds(Rect(0, 0, 50, 30));
    fScreen->ShowDebugElement(&probe, true, Point(30, 110));
    EXPECT_EQ(debug.ElementOrigin(&button->Outline()), debug.ElementOrigin(&probe));
    // The probe must leave the layer here, because it would otherwise count in the final
    // ElementCount and it lives only as long as this test body.
    fScreen->ShowDebugElement(&probe, false, Point(0, 0));
    // Value 1 takes the outline away, 0 brings it back and 2 takes it away again, so both
    // suspending values are tried on a visible outline.
    for (const int32_t pause : {1, 0, 2}) {
        fWorld->fQueue.PostPause(pause, button);
        fWorld->Pump();
        EXPECT_EQ(debug.Contains(&button->Outline()), pause == 0) << pause;
    }
    // Lifting the suspension first puts the outline back, so the empty layer afterwards is the
    // work of the detach and not of the last pause.
    fWorld->fQueue.PostPause(0, button);
    fWorld->fQueue.PostDetach(button);
    fWorld->Pump();
    EXPECT_EQ(debug.ElementCount(), 0u);
}

TEST_F(HotspotButtonTest, WithoutTheDebugLayerTheOutlineIsNeverShown)
{
    auto* const button = new HotspotButton(HotspotRecord(201, Rect(10, 20, 60, 50), 0, 100));
    fWorld->fQueue.PostAttach(button);
    fWorld->fQueue.PostPause(0, button);
    fWorld->Pump();
    // The button is attached and not suspended, so the hidden debug layer is the one condition
    // left to keep the outline out.
    EXPECT_EQ(fScreen->LayerOf(ScreenManager::Layer::kDebug).ElementCount(), 0u);
}

// The hit test takes the rectangle in the view stage's coordinates, and never
// for the right button's event.
TEST_F(HotspotButtonTest, TheHitTestTakesTheRectangleInTheViewStage)
{
    auto* const button = new HotspotButton(HotspotRecord(201, Rect(0, 0, 10, 10), 0, 100));
    fWorld->fQueue.PostAttach(button);
    fWorld->Pump();
    // The 10 by 10 rectangle covers x from 20 up to but not including 30 in the view stage, so
    // (20, 90) hits and (30, 90) just misses.
    EXPECT_EQ(fWorld->fTable.HitTest(Point(20, 90), kMouseDownEvent), button);
    EXPECT_EQ(fWorld->fTable.HitTest(Point(30, 90), kMouseDownEvent), nullptr);
    // The point is the one that hit above, so the miss comes from the event kind alone.
    EXPECT_EQ(fWorld->fTable.HitTest(Point(20, 90), kDoubleClickEvent), nullptr);
}

// A roll asks for the button's own pointer update (which asks the cursor of
// hotspot 441, not stored here, to show) unless an item is carried.
TEST_F(HotspotButtonTest, ARollAsksForTheButtonsPointerUnlessAnItemIsCarried)
{
    auto* const button = new HotspotButton(HotspotRecord(441, Rect(0, 0, 10, 10), 0, 100));
    fWorld->fQueue.PostAttach(button);
    fWorld->Pump();
    fWorld->fDeliveries.clear();
    fWorld->fQueue.PostRoll(button, Point(0, 0), Point(25, 95), 1);
    fWorld->Pump();
    // The roll leads to the pointer update, and that leads to a command. No cursor object was made
    // live here, so the command is recorded with kind -1 and id 0.
    const Trace rolled{{std::to_string(kRollEvent), kHotspotButtonKind, 0},
                       {std::to_string(kPointTargetEvent), kHotspotButtonKind, 0},
                       {std::to_string(kCommandEvent), -1, 0}};
    EXPECT_EQ(fWorld->fDeliveries, rolled);

    FakeObject* const carried = fWorld->Live(kCarriedItemKind, 1);
    // Clearing after the carried item is live keeps its own attach out of the list, so the single
    // roll below is the full answer to the second roll.
    fWorld->fDeliveries.clear();
    fWorld->fQueue.PostRoll(button, Point(0, 0), Point(25, 95), 1);
    fWorld->Pump();
    EXPECT_EQ(fWorld->fDeliveries, (Trace{{std::to_string(kRollEvent), kHotspotButtonKind, 0}}));
    fWorld->fQueue.PostDetach(carried);
    fWorld->Pump();
}

// A button that goes asks for a pointer update at (0, 0) with no target.
TEST_F(HotspotButtonTest, AButtonThatGoesAsksForThePointerToBeLookedAtAgain)
{
    (new HotspotButton(HotspotRecord(441, Rect(0, 0, 10, 10), 0, 100)))->Destroy();
    // The button was never attached and nothing is pumped, so the one queued event comes from
    // Destroy itself. The assertion also backs the cast to PointTargetEvent below.
    ASSERT_EQ(fWorld->QueuedKinds(), std::vector<int32_t>{kPointTargetEvent});
    ScreenEvent* const update = fWorld->fQueue.EventAt(0);
    EXPECT_EQ(update->GetTarget(), nullptr);
    EXPECT_EQ(update->Value(), 1);
    EXPECT_EQ(static_cast<PointTargetEvent*>(update)->GetPoint(), Point(0, 0));
}

}  // namespace
