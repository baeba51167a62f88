// The evidence icon: a click on the detail view's icon (mode 1) closes the
// detail and, by the inventory preference, hides the inventory panel or puts
// the inventory's items back; an icon of the evidence strip (mode 0) only
// closes the conversation box. With the detail open, the detail's icons take
// no show command but 0.

#include "runtime/EvidenceIconObject.h"

#include <string>

#include <gtest/gtest.h>

#include "app/DefaultPreferences.h"
#include "runtime/GadgetServices.h"
#include "screens/ScreenManager.h"
#include "tests/runtime/RuntimeFixtures.h"

namespace KESTRO_UNITY_ID {

using namespace runtime_fixtures;

// Drives evidence icons through a RuntimeWorld and checks three things: the calls the gadget
// services receive, the events left in the queue, and the state after a pump. The recorder writes
// into the world's own trace, so service calls made during a click land there in order, while
// posted events wait in the queue until Pump delivers them. The tests therefore read the queue
// before pumping. The installed services and the detail's open flag and point outlive a single
// test, so the fixture puts them back.
class InventoryModePreferences : public DefaultPreferences {
public:
    explicit InventoryModePreferences(char mode) : fMode(mode) {}
    char InventoryMode() const override { return fMode; }
    char fMode;
};

// Gadget services that record the evidence kit's and the box's closing.
class KitRecorder : public GadgetServices {
public:
    explicit KitRecorder(Trace& trace) : fTrace(trace) {}
    void ShowEvidenceDetail(bool shown, const Rect& rect, EventQueue&) override
    {
        // Logged as hidden just for shown false with an empty rect; false with a real rect would
        // be logged as shown and fail the comparison.
        fTrace.push_back({shown || !rect.IsEmpty() ? "detail shown" : "detail hidden", kEvidenceKitPanelKind, 0});
    }
    void CloseConversationBox(EventQueue&) override { fTrace.push_back({"box closed", kConversationBoxKind, 0}); }
    void CloseEvidenceKit(RuntimeObject& kit, EventQueue&) override
    {
        fTrace.push_back({"kit closed", kit.GetKind(), kit.GetObjectId()});
    }
    Trace& fTrace;
};

class EvidenceIconTest : public ::testing::Test {
protected:
    EvidenceIconTest() : fServices(fWorld.fTrace), fPrevious(InstallGadgetServices(&fServices)) {}
    // Runs after a failed ASSERT too, so the next test does not inherit a pointer to this
    // fixture's recorder or an open detail.
    ~EvidenceIconTest() override
    {
        InstallGadgetServices(fPrevious);
        SetEvidenceDetailOpen(0);
        SetEvidenceDetailPoint(Point());
    }

    // The attach is merely queued, so the pump is needed before the icon is live.
    EvidenceIconObject* LiveIcon(int32_t mode)
    {
        auto* const icon = new EvidenceIconObject(nullptr, mode);
        fWorld.fQueue.PostAttach(icon);
        fWorld.Pump();
        return icon;
    }

    // Each queued event as (event kind, target kind, target id).
    Trace Queued()
    {
        // Reads without consuming, so it must run before Pump. An event without a target is listed
        // as kind -1, id 0.
        Trace queued;
        for (uint32_t index = 0; index < fWorld.fQueue.Count(); ++index) {
            ScreenEvent* const event = fWorld.fQueue.EventAt(static_cast<int32_t>(index));
            RuntimeObject* const target = event->GetTarget();
            queued.push_back({std::to_string(event->GetKind()), target != nullptr ? target->GetKind() : -1,
                              target != nullptr ? target->GetObjectId() : 0});
        }
        return queued;
    }

    // Must stay declared before fServices, which binds a reference to its trace; fPrevious comes
    // last because its initializer installs the finished fServices.
    RuntimeWorld fWorld;
    KitRecorder fServices;
    GadgetServices* fPrevious;
};

struct ClickCase {
    const char* fName;
    int32_t fMode;
    char fInventoryMode;
    bool fBoxLive;
    Trace fServicesSee;
    Trace fQueued;
};

class EvidenceClickTest : public EvidenceIconTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(EvidenceClickTest, TheClickClosesWhatTheModeAndThePreferenceSay)
{
    const ClickCase& param = GetParam();
    InventoryModePreferences preferences(param.fInventoryMode);
    // The context keeps a pointer to this local, so it is cleared before the test body ends.
    fWorld.fContext.fPreferences = &preferences;
    EvidenceIconObject* const icon = LiveIcon(param.fMode);
    if (param.fBoxLive) fWorld.Live(kConversationBoxKind, 7);
    fWorld.Live(kLowerGadgetPanelKind, 17);
    fWorld.Live(kEvidenceKitPanelKind, 19);
    FakeObject* const items[] = {fWorld.Live(kInventoryItemKind, 161), fWorld.Live(kInventoryItemKind, 162)};
    // Drops whatever the setup traced, leaving the click's own calls.
    fWorld.fTrace.clear();

    MouseDownEvent click(icon, Point(5, 5));
    // Called directly rather than through the queue, so the queue then holds just what the handler
    // posted.
    icon->OnMouseClick(click, fWorld.fQueue);

    EXPECT_EQ(fWorld.fTrace, param.fServicesSee);
    EXPECT_EQ(Queued(), param.fQueued);
    // Without a holder the icon is not picked up.
    fWorld.Pump();
    EXPECT_EQ(fWorld.fTable.FirstOfKind11(), nullptr);
    // Taken off the screen, the items give back the elements they were shown with.
    for (FakeObject* item : items) fWorld.fQueue.PostDetach(item);
    fWorld.Pump();
    fWorld.fContext.fPreferences = nullptr;
}

// Trace entries hold the event kind as text, converted here as Queued converts it.
const std::string kCommand = std::to_string(kCommandEvent);
const std::string kElement = std::to_string(kElementEvent);

// The ids match the objects set live in the test. In V the click queues an element event for 161
// and then 162 and no command for panel 17; in H it queues that one command and leaves the items
// alone.
INSTANTIATE_TEST_SUITE_P(
    Clicks, EvidenceClickTest,
    ::testing::Values(
        ClickCase{"StripIconClosesTheBoxOnly", 0, 'V', true, {{"box closed", kConversationBoxKind, 0}}, {}},
        ClickCase{"StripIconWithoutABox", 0, 'H', false, {}, {}},
        ClickCase{"DetailIconHidesThePanelInH", 1, 'H', false,
                  {{"detail hidden", kEvidenceKitPanelKind, 0}},
                  {{kCommand, kLowerGadgetPanelKind, 17}}},
        ClickCase{"DetailIconPutsTheItemsBackInV", 1, 'V', true,
                  {{"box closed", kConversationBoxKind, 0},
                   {"detail hidden", kEvidenceKitPanelKind, 0},
                   {"kit closed", kEvidenceKitPanelKind, 19}},
                  {{kElement, kInventoryItemKind, 161}, {kElement, kInventoryItemKind, 162}}}),
    [](const auto& info) { return std::string(info.param.fName); });

TEST_F(EvidenceIconTest, WithTheDetailOpenADetailIconTakesOnlyCommandZero)
{
    ScreenManager screen;
    fWorld.fContext.fScreenManager = &screen;
    SetEvidenceDetailPoint(Point(200, 150));
    EvidenceIconObject* const detail = LiveIcon(1);
    EvidenceIconObject* const strip = LiveIcon(0);
    ASSERT_EQ(detail->StripOrigin(), Point(200, 150));
    EXPECT_EQ(strip->StripOrigin(), std::nullopt);

    SetEvidenceDetailOpen(1);
    // The second argument picks the mode: 1 reaches the detail icon, 0 the strip icon.
    ShowEvidenceIcons(1, 1, fWorld.fQueue);
    ShowEvidenceIcons(1, 0, fWorld.fQueue);
    // Both commands are queued even with the detail open; the detail icon turns its own down on
    // delivery, which shows after the pump.
    EXPECT_EQ(Queued(), (Trace{{kCommand, kEvidenceIconKind, 0}, {kCommand, kEvidenceIconKind, 0}}));
    EXPECT_EQ(fWorld.fQueue.EventAt(0)->GetTarget(), detail);
    EXPECT_EQ(fWorld.fQueue.EventAt(1)->GetTarget(), strip);
    fWorld.Pump();
    // The strip's icon took its place; the detail's was left out.
    EXPECT_EQ(strip->GetState(), 1);
    EXPECT_EQ(detail->GetState(), 0);

    // The same command now gets through, so the open flag alone made the difference.
    SetEvidenceDetailOpen(0);
    ShowEvidenceIcons(1, 1, fWorld.fQueue);
    fWorld.Pump();
    EXPECT_EQ(detail->GetState(), 1);
    EXPECT_EQ(Point(detail->HitRect().left, detail->HitRect().top), Point(200, 150));
    // The screen manager is a local that ends before the fixture's world does.
    fWorld.fContext.fScreenManager = nullptr;
}

TEST_F(EvidenceIconTest, AHeldIconIsPickedUpAndDroppedOnNothingLeavesTheScreen)
{
    EvidenceIconObject* const icon = LiveIcon(0);
    FakeObject* const holder = fWorld.Live(kEvidenceKitPanelKind, 19);
    // The holder link is what lets the press pick the icon up; the click test leaves it out and
    // gets no carried item.
    icon->SetHolderLink(holder);
    icon->SetHitRect(Rect(20, 400, 60, 440));
    // Posted without a target: (30, 410) lies inside the hit rect of 20 to 60 by 400 to 440, so
    // the press finds the icon by position.
    fWorld.fQueue.PostMouseDown(Point(30, 410), nullptr);
    fWorld.Pump();
    auto* const carried = dynamic_cast<CarriedItem*>(fWorld.fTable.FirstOfKind11());
    ASSERT_NE(carried, nullptr);
    EXPECT_EQ(carried->SourceObject(), icon);
    fWorld.fDeliveries.clear();

    fWorld.fQueue.PostMouseUp(Point(300, 200), nullptr);
    fWorld.Pump();
    EXPECT_EQ(fWorld.fTable.FirstOfKind11(), nullptr);
    // Looks the icon up in the table instead of using the old pointer, since the drop has taken it
    // off.
    EXPECT_EQ(fWorld.fTable.FirstOfKind(kEvidenceIconKind), nullptr);
}

}  // namespace
