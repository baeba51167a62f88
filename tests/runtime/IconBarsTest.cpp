// The icon bars and the hand: selecting, deselecting and returning the
// object in hand by the inventory preference, the inventory bar's shows and
// rolls, the evidence kit's strip pinning the bar and its roll out, and the
// evidence kit's icons, clicks and rolls.

#include "runtime/IconBars.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/DefaultPreferences.h"
#include "content/KVEnabled.h"
#include "content/KVIcons.h"
#include "content/KVVariable.h"
#include "runtime/EvidenceIconObject.h"
#include "runtime/EvidenceKit.h"
#include "runtime/Inventory.h"
#include "runtime/InventoryObjects.h"
#include "runtime/RegisteredVariables.h"
#include "screens/EnabledTable.h"
#include "tests/content/WorldTestSupport.h"
#include "tests/runtime/RuntimeFixtures.h"

namespace KESTRO_UNITY_ID {

using namespace runtime_fixtures;

// The fixture's context holds a pointer to this object, so a test can switch fMode halfway and the
// next call sees the new mode.
class BarPreferences final : public DefaultPreferences {
public:
    bool SkipIntro() const override { return true; }
    char SaveGameOnExit() const override { return 'N'; }
    char InventoryMode() const override { return fMode; }

    char fMode = 'H';
};

// One queued event: its kind, value and target id.
struct Posted {
    int32_t fKind;
    int32_t fValue;
    // Zero stands both for an event without a target and for a target whose own id is 0, such as
    // the bars and the strip. Lists of expected events cannot tell these apart.
    int32_t fTargetId;
    bool operator==(const Posted&) const = default;
};

// GoogleTest finds this operator when a comparison fails and prints the events as readable triples
// instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Posted& posted)
{
    return out << "{" << posted.fKind << ", " << posted.fValue << ", " << posted.fTargetId << "}";
}

// Any id other than 0 would do, as long as events sent to the panel stay distinct from those sent
// to the bars.
constexpr int32_t kPanelId = 900;

class IconBarsTest : public WorldFixture {
protected:
    // The context gets the test's own preferences and enabled table. The shown value is set to 1
    // because the inventory bar ignores rolls while it is 0. EXPECT is used since GoogleTest's
    // ASSERT macros return from the function, which a constructor does not allow.
    IconBarsTest()
    {
        EXPECT_TRUE(fDatabase->OpenState(GameDatabase::kModeReadWrite));
        fWorld.fContext.fPreferences = &fPreferences;
        fWorld.fContext.fEnabledTable = &fEnabled;
        SetInventoryShownValue(1);
    }
    // The held icon, the registered variables and the shown and detail values outlive a test, so
    // they are reset here to keep one test from changing the next. Letting go of the held icon is
    // given the queue and may post to it, so the queue is emptied once before and once after.
    ~IconBarsTest() override
    {
        fWorld.fQueue.DeleteAll();
        SetHeldIcon(nullptr, fWorld.fQueue);
        fWorld.fQueue.DeleteAll();
        ReleaseInventoryStatics();
        TheRegisteredVariables().Release();
        SetInventoryShownValue(0);
        SetEvidenceDetailOpen(0);
        fEnabled.Unload();
    }

    KVInventory* StoredIcon()
    {
        // The reference kept in fIcons holds the icon for the whole test, so the plain pointer
        // returned stays valid even when the vector grows.
        fIcons.push_back(Add(new KVInventory()));
        return fIcons.back().Get();
    }
    InventoryListObject* LiveItem(KVInventory* icon, int32_t state = 1)
    {
        auto* const item = new InventoryListObject(icon);
        Attach(item);
        // The state is set after the attach has been pumped, so it replaces whatever state
        // attaching left behind. LiveBar and LiveEvidence keep the same order.
        item->SetState(state);
        return item;
    }
    template <class T>
    T* Attach(T* object)
    {
        // The pump delivers everything waiting in the queue, not just this attach, so a test that
        // wants to inspect queued events must take them before attaching something else.
        fWorld.fQueue.PostAttach(object);
        fWorld.Pump();
        return object;
    }
    InventoryBar* LiveBar(int32_t pinned, int32_t state)
    {
        InventoryBar* const bar = Attach(new InventoryBar(InventoryBar::Bounds(), pinned));
        bar->SetState(state);
        return bar;
    }
    FakeObject* LivePanel()
    {
        // A fake rectangle object in state 1 counts as the open panel. Returning the object in
        // hand depends on finding one.
        FakeObject* const panel = fWorld.Live(kRectangleKind, kPanelId);
        panel->SetState(1);
        return panel;
    }
    // The queued events, first to last, taking them off the queue.
    std::vector<Posted> TakePosted()
    {
        // The events are read without being delivered, so their targets do not change. The queue
        // is emptied only after the copies are made, and a second call therefore reports only what
        // was posted since.
        std::vector<Posted> events;
        for (uint32_t index = 0; index < fWorld.fQueue.Count(); ++index) {
            ScreenEvent* const event = fWorld.fQueue.EventAt(static_cast<int32_t>(index));
            RuntimeObject* const target = event->GetTarget();
            events.push_back({event->GetKind(), event->Value(), target != nullptr ? target->GetObjectId() : 0});
        }
        fWorld.fQueue.DeleteAll();
        return events;
    }
    // OnRoll is called directly and not through the queue, so the roll itself is not among the
    // events that TakePosted returns afterwards.
    void Roll(RuntimeObject& target, const Point& previous, const Point& point, int32_t enter)
    {
        RollEvent roll(&target, previous, point, enter);
        target.OnRoll(roll, fWorld.fQueue);
    }

    RuntimeWorld fWorld;
    BarPreferences fPreferences;
    EnabledTable fEnabled;
    std::vector<ObjectRef<KVInventory>> fIcons;
};

TEST_F(IconBarsTest, TheBarsAnswerTheirKindsAndBounds)
{
    const IdeaBar ideas(IdeaBar::Bounds(), 1);
    EXPECT_EQ(ideas.GetKind(), kUpperGadgetPanelKind);
    EXPECT_EQ(ideas.ItemKind(), kIdeaIconKind);
    EXPECT_EQ(ideas.Area(), Rect(0, 12, 500, 80));
    EXPECT_EQ(InventoryBar(InventoryBar::Bounds(), 0).Area(), Rect(0, 420, 640, 480));
    // The strip keeps the left and right edges and takes the two rows just above the rectangle: a
    // top of 300 gives 298 to 300.
    EXPECT_EQ(EvidenceKitPanel::StripOver(Rect(10, 300, 90, 360)), Rect(10, 298, 90, 300));
    for (const char mode : {'H', 'V'}) {
        fPreferences.fMode = mode;
        PostIconBars(fWorld.fQueue);
        fWorld.Pump();
        ASSERT_NE(LiveInventoryBar(), nullptr);
        // Only the inventory bar follows the mode: it is pinned in V and free in H, while the
        // upper bar is pinned in both.
        EXPECT_EQ(LiveInventoryBar()->IsPinned(), mode == 'V' ? 1 : 0);
        EXPECT_EQ(static_cast<GadgetPanel*>(fWorld.fTable.FirstOfKind(kUpperGadgetPanelKind))->IsPinned(), 1);
        // Both bars are removed before the next mode, or FirstOfKind could find the bars of the
        // round before. They are taken out of the table before they are destroyed, so it keeps no
        // pointer to them.
        for (const int32_t kind : {kUpperGadgetPanelKind, kLowerGadgetPanelKind}) {
            RuntimeObject* const bar = fWorld.fTable.FirstOfKind(kind);
            fWorld.fTable.Remove(bar);
            bar->Destroy();
        }
    }
}

struct SelectCase {
    const char* fName;
    char fMode;
    int32_t fBarState;
    // An open panel also means that a second item is in hand, since the test sets both together.
    bool fPanelOpen;
    bool fKnownId;
    // Expected with the item's id for -1.
    std::vector<Posted> fExpected;
};

class SelectTest : public IconBarsTest, public testing::WithParamInterface<SelectCase> {};

TEST_P(SelectTest, TakesTheItemIntoViewAndMovesThePointerOverIt)
{
    const SelectCase& c = GetParam();
    fPreferences.fMode = c.fMode;
    KVInventory* const icon = StoredIcon();
    KVInventory* const held = StoredIcon();
    LiveItem(icon);
    LiveItem(held);
    LiveBar(0, c.fBarState);
    if (c.fPanelOpen) {
        LivePanel();
        SetHeldIcon(held, fWorld.fQueue);
    }
    // Making the objects live and setting the held icon may leave events behind. They are dropped
    // so that only those of Select are compared.
    fWorld.fQueue.DeleteAll();
    Inventory::Select(c.fKnownId ? icon->fID : 12345, fWorld.fQueue);
    std::vector<Posted> expected = c.fExpected;
    for (Posted& posted : expected) {
        if (posted.fTargetId == -1) posted.fTargetId = icon->fID;
        if (posted.fTargetId == -2) posted.fTargetId = held->fID;
    }
    EXPECT_EQ(TakePosted(), expected);
    // The hand ends empty when the panel was open and the id known. An unknown id leaves the held
    // item where it was, and with no panel nothing was in hand to begin with.
    EXPECT_EQ(GetHeldIcon(), c.fPanelOpen && c.fKnownId ? nullptr : (c.fPanelOpen ? held : nullptr));
}

// A hidden bar is told to show before the pointer moves over the item. A bar already shown in V
// gets no command, and the item receives an element event instead. With the panel open, the held
// item is hidden and the panel closed first, and the pointer move comes last.
INSTANTIATE_TEST_SUITE_P(
    Cases, SelectTest,
    testing::Values(SelectCase{"UnknownId", 'H', 0, true, false, {}},
                    SelectCase{"HiddenBar", 'H', 0, false, true, {{kCommandEvent, 1, 0}, {kMouseMoveEvent, 0, -1}}},
                    SelectCase{"ShownBarInViewMode", 'V', 1, false, true, {{kElementEvent, 1, -1}, {kMouseMoveEvent, 0, -1}}},
                    SelectCase{"OpenPanelReturnsTheHeldItemFirst",
                               'H',
                               1,
                               true,
                               true,
                               {{kCommandEvent, 0, -2},
                                {kCommandEvent, 0, kPanelId},
                                {kDeactivationEvent, 0, kPanelId},
                                {kMouseMoveEvent, 0, -1}}}),
    [](const testing::TestParamInfo<SelectCase>& info) { return std::string(info.param.fName); });

TEST_F(IconBarsTest, DeselectReturnsTheHeldObjectForZeroOrItsIdOnly)
{
    KVInventory* const held = StoredIcon();
    KVInventory* const other = StoredIcon();
    InventoryListObject* const item = LiveItem(held);
    LiveBar(0, 1);
    // The id that must change nothing comes first. Each round sets up the panel, the hand and the
    // highlight again, so the rounds do not depend on one another.
    for (const int32_t id : {other->fID, 0, held->fID}) {
        LivePanel();
        SetHeldIcon(held, fWorld.fQueue);
        item->SetHighlight(1);
        fWorld.Pump();
        Inventory::Deselect(id, fWorld.fQueue);
        const bool returned = id != other->fID;
        // The hand and the highlight change at once, during Deselect. The panel goes only when its
        // events are delivered, which is why it is checked after the pump.
        EXPECT_EQ(GetHeldIcon(), returned ? nullptr : held) << id;
        EXPECT_EQ(item->IsHighlighted(), !returned) << id;
        fWorld.Pump();
        EXPECT_EQ(fWorld.fTable.FirstOfKind(kRectangleKind) == nullptr, returned) << id;
        // After the round that returns nothing the panel is still live, so it is removed by hand
        // to leave the next round with a single panel.
        if (!returned) {
            RuntimeObject* const panel = fWorld.fTable.FirstOfKind(kRectangleKind);
            fWorld.fTable.Remove(panel);
            panel->Destroy();
        }
    }
}

TEST_F(IconBarsTest, ReturningNeedsAnOpenPanelAndHidesTheItemOnlyOnAnUnpinnedBarInH)
{
    KVInventory* const held = StoredIcon();
    LiveItem(held);
    InventoryBar* const bar = LiveBar(0, 1);
    SetHeldIcon(held, fWorld.fQueue);
    // Delivers what SetHeldIcon posted, so that the empty queue checked below speaks for
    // ReturnHeldObject alone.
    fWorld.Pump();
    Inventory::ReturnHeldObject(bar, fWorld.fQueue);
    EXPECT_EQ(GetHeldIcon(), held) << "no open panel";
    EXPECT_TRUE(TakePosted().empty());

    LivePanel();
    // With the bar pinned, the held item gets no hide command, and just the two events that close
    // the panel are posted. The SelectCase with an open panel shows the unpinned counterpart,
    // where {kCommandEvent, 0, -2} comes first.
    bar->SetPinned(1);
    Inventory::ReturnHeldObject(bar, fWorld.fQueue);
    EXPECT_EQ(TakePosted(), (std::vector<Posted>{{kCommandEvent, 0, kPanelId}, {kDeactivationEvent, 0, kPanelId}}));
    EXPECT_EQ(GetHeldIcon(), nullptr);
}

TEST_F(IconBarsTest, TheInventoryBarShowsEveryItemAndHidesAllButTheOneInHand)
{
    KVInventory* const held = StoredIcon();
    KVInventory* const other = StoredIcon();
    LiveItem(held);
    LiveItem(other);
    InventoryBar* const bar = LiveBar(0, 0);
    SetHeldIcon(held, fWorld.fQueue);
    fWorld.Pump();
    CommandEvent show(1, bar);
    bar->OnCommand(show, fWorld.fQueue);
    // Showing sends a command to both items, although they are already in state 1 and one of them
    // is in hand.
    EXPECT_EQ(TakePosted(), (std::vector<Posted>{{kCommandEvent, 1, held->fID}, {kCommandEvent, 1, other->fID}}));
    EXPECT_EQ(bar->GetState(), 1);
    CommandEvent hide(0, bar);
    bar->OnCommand(hide, fWorld.fQueue);
    // Hiding passes over the held item. The bar's own state changes inside OnCommand, before the
    // commands to the items are delivered.
    EXPECT_EQ(TakePosted(), (std::vector<Posted>{{kCommandEvent, 0, other->fID}}));
    EXPECT_EQ(bar->GetState(), 0);
}

struct BarRollCase {
    const char* fName;
    char fMode;
    // Whether the current inventory variable takes another value between its registration and the
    // roll.
    bool fVariableChanged;
    int32_t fEnter;
    Point fPrevious;
    Point fPoint;
    // Expected with the item's id for -1 and the bar for 0.
    std::vector<Posted> fExpected;
};

class InventoryBarRollTest : public IconBarsTest, public testing::WithParamInterface<BarRollCase> {};

TEST_P(InventoryBarRollTest, FollowsThePreferenceAndTheCurrentInventory)
{
    const BarRollCase& c = GetParam();
    fPreferences.fMode = c.fMode;
    KVInventory* const icon = StoredIcon();
    LiveItem(icon);
    // The bar starts in the state opposite to the one the roll should bring: hidden before the
    // pointer enters, shown before it leaves. In V it starts pinned.
    InventoryBar* const bar = LiveBar(c.fMode == 'V' ? 1 : 0, c.fEnter != 0 ? 0 : 1);
    LivePanel();
    SetHeldIcon(icon, fWorld.fQueue);
    fWorld.Pump();
    ObjectRef<KVVariable> variable(new KVVariable(), kAdoptRef);
    variable->SetInteger(4);
    RegisterCurrentInventoryVariable(variable.Get());
    // The change must follow the registration. The variable is registered with 4 and then set to
    // 9, so the roll meets a value other than the registered one.
    if (c.fVariableChanged) variable->SetInteger(9);
    Roll(*bar, c.fPrevious, c.fPoint, c.fEnter);
    std::vector<Posted> expected = c.fExpected;
    for (Posted& posted : expected) {
        if (posted.fTargetId == -1) posted.fTargetId = icon->fID;
    }
    std::vector<Posted> posted = TakePosted();
    // Pointer updates are left out of the comparison, because the cases list only what happens to
    // the bar, the items and the panel.
    std::erase_if(posted, [](const Posted& event) { return event.fKind == kPointTargetEvent; });
    EXPECT_EQ(posted, expected);
}

// The bar covers y from 420 to 480, so y 200 lies well above it and y 450 inside it.
const Point kAbove(300, 200);
const Point kOnBar(300, 450);

// In H the bar itself is shown or hidden. In V it stays, and the item gets an element event with 1
// on entering and 0 on leaving. After a change of the variable, leaving does nothing, while
// entering first returns the held item, then closes the panel and shows the bar.
INSTANTIATE_TEST_SUITE_P(
    Cases, InventoryBarRollTest,
    testing::Values(BarRollCase{"InByH", 'H', false, 1, kAbove, kOnBar, {{kCommandEvent, 1, 0}}},
                    BarRollCase{"OutByH", 'H', false, 0, kOnBar, kAbove, {{kCommandEvent, 0, 0}}},
                    BarRollCase{"InByVHidesTheItemsAndStays", 'V', false, 1, kAbove, kOnBar, {{kElementEvent, 1, -1}}},
                    BarRollCase{"OutByVShowsTheItemsAndStays", 'V', false, 0, kOnBar, kAbove, {{kElementEvent, 0, -1}}},
                    BarRollCase{"ChangedVariableOut", 'H', true, 0, kOnBar, kAbove, {}},
                    BarRollCase{"ChangedVariableInFromOutsideReturnsTheHeldItem",
                                'H',
                                true,
                                1,
                                kAbove,
                                kOnBar,
                                {{kCommandEvent, 0, -1},
                                 {kCommandEvent, 0, kPanelId},
                                 {kDeactivationEvent, 0, kPanelId},
                                 {kCommandEvent, 1, 0}}}),
    [](const testing::TestParamInfo<BarRollCase>& info) { return std::string(info.param.fName); });

TEST_F(IconBarsTest, AnInactiveInventoryIgnoresRolls)
{
    InventoryBar* const bar = LiveBar(0, 0);
    SetInventoryShownValue(0);
    // The same roll shows the bar in the case InByH, so the shown value of 0 is what silences it
    // here.
    Roll(*bar, kAbove, kOnBar, 1);
    EXPECT_TRUE(TakePosted().empty());
}

class DetailPinTest : public IconBarsTest, public testing::WithParamInterface<char> {};

TEST_P(DetailPinTest, TheOpenStripPinsTheBarAndOnlyHLetsItGo)
{
    fPreferences.fMode = GetParam();
    InventoryBar* const bar = LiveBar(GetParam() == 'V' ? 1 : 0, 1);
    // The rectangle's top of 430 puts the strip at y 428 to 430, and its left top corner becomes
    // the detail point (40, 430).
    EvidenceKit::ShowDetail(1, Rect(40, 430, 100, 470), fWorld.fQueue);
    fWorld.Pump();
    auto* const strip = dynamic_cast<EvidenceKitPanel*>(fWorld.fTable.FirstOfKind(kEvidenceKitPanelKind));
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->Area(), Rect(40, 428, 100, 430));
    EXPECT_EQ(strip->GetState(), 1);
    EXPECT_EQ(strip->IsPinned(), 0);
    EXPECT_EQ(EvidenceDetailPoint(), Point(40, 430));
    // Opening the strip pins the bar in either mode, even in H where it started free.
    EXPECT_EQ(bar->IsPinned(), 1);
    EvidenceKit::ShowDetail(0, Rect(), fWorld.fQueue);
    fWorld.Pump();
    EXPECT_EQ(fWorld.fTable.FirstOfKind(kEvidenceKitPanelKind), nullptr);
    // Closing undoes the pin in H only. In V the bar was pinned before the strip opened and stays
    // so.
    EXPECT_EQ(bar->IsPinned(), GetParam() == 'V' ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, DetailPinTest, testing::Values('H', 'V'),
                         [](const testing::TestParamInfo<char>& info) { return std::string(1, info.param); });

TEST_F(IconBarsTest, LeavingTheStripClosesTheKitAndHidesTheBarInH)
{
    KVInventory* const icon = StoredIcon();
    InventoryListObject* const item = LiveItem(icon);
    // The item's area starts at y 429 and so overlaps the strip's lower row. The point (50, 429)
    // lies on both, which the highlight check at the end needs.
    item->SetHitRect(Rect(40, 429, 80, 470));
    item->SetHighlight(1);
    InventoryBar* const bar = LiveBar(0, 1);
    EvidenceKit::ShowDetail(1, Rect(40, 430, 100, 470), fWorld.fQueue);
    fWorld.Pump();
    RuntimeObject* const strip = fWorld.fTable.FirstOfKind(kEvidenceKitPanelKind);
    auto* const evidence = Attach(new EvidenceIconObject(nullptr, 1));
    evidence->SetState(1);
    // The roll counts as leaving by its flag, yet its new point is still inside the strip, so
    // nothing may close.
    Roll(*strip, Point(50, 200), Point(50, 429), 0);
    EXPECT_TRUE(TakePosted().empty()) << "still on the strip: nothing";

    Roll(*strip, Point(50, 429), Point(50, 200), 0);
    // The first two events close the strip, and the other two hide the evidence icon and the bar.
    // The targets all have id 0, so the list proves the kinds, values and count but not which
    // object gets which command.
    EXPECT_EQ(TakePosted(), (std::vector<Posted>{{kCommandEvent, 0, 0},
                                                  {kDeactivationEvent, 0, 0},
                                                  {kCommandEvent, 0, 0},
                                                  {kCommandEvent, 0, 0}}));
    EXPECT_EQ(bar->IsPinned(), 0);
    EXPECT_TRUE(item->IsHighlighted()) << "an unpinned bar keeps the highlight";

    fPreferences.fMode = 'V';
    bar->SetPinned(1);
    // The events of the roll before were taken off undelivered, so the strip and the evidence icon
    // are still live for this second exit. In V the bar gets no hide command, which leaves three
    // events instead of four, and the item under the previous point loses its highlight.
    Roll(*strip, Point(50, 429), Point(50, 450), 0);
    EXPECT_EQ(TakePosted().size(), 3u) << "over the bar: the items stay as they are";
    EXPECT_FALSE(item->IsHighlighted()) << "the item under the strip";
}

class EvidenceKitTest : public IconBarsTest {
protected:
    KVEvidenceIcon* StoredEvidence()
    {
        fEvidence.push_back(Add(new KVEvidenceIcon()));
        return fEvidence.back().Get();
    }
    // Mode 1 marks an icon of the kit itself. Icons of mode 0 follow the show value instead, as
    // the display test below relies on.
    EvidenceIconObject* LiveEvidence(int32_t mode, int32_t state)
    {
        EvidenceIconObject* const icon = Attach(new EvidenceIconObject(StoredEvidence(), mode));
        icon->SetState(state);
        return icon;
    }

    std::vector<ObjectRef<KVEvidenceIcon>> fEvidence;
};

TEST_F(EvidenceKitTest, DisplayingHidesTheShownKitIconsAndShowsOrHidesTheOthers)
{
    EvidenceIconObject* const shown = LiveEvidence(1, 1);
    LiveEvidence(1, 0);
    EvidenceIconObject* const restored = LiveEvidence(0, 0);
    for (const int32_t show : {1, 0}) {
        EvidenceKit::DisplayIcons(show, fWorld.fQueue);
        // The shown kit icon is told to hide in both rounds, the hidden one gets nothing, and the
        // icon of mode 0 receives the round's own value. Nothing is delivered between the rounds,
        // so the second starts from the same states.
        EXPECT_EQ(TakePosted(), (std::vector<Posted>{{kCommandEvent, 0, shown->GetObjectId()},
                                                      {kCommandEvent, show, restored->GetObjectId()}}));
        EXPECT_EQ(IsEvidenceDetailOpen(), show != 0);
    }
}

TEST_F(EvidenceKitTest, EnablingTwiceMakesTwoKitIconsAndEnablesTheEntry)
{
    KVEvidenceIcon* const evidence = StoredEvidence();
    auto* const record = new KVEnabled();
    record->fTargetClass = static_cast<uint8_t>(KVEvidenceIcon::kClassId);
    record->fTargetId = evidence->fID;
    record->SetEnabled(false);
    ObjectRef<KVEnabled> held(record, kAdoptRef);
    // The record has to be in the state store before Load reads the table, and it starts disabled
    // so that the later check proves EnableIcon's work.
    fDatabase->StateStore().AddObject(record, 1, 0);
    ASSERT_TRUE(fEnabled.Load(fDatabase.get()));
    ASSERT_FALSE(fEnabled.IsEnabled(KVEvidenceIcon::kClassId, evidence->fID));

    // Repeated calls are not merged: two calls for the same id give two icons. The third call uses
    // an id for which nothing is stored and adds none.
    EvidenceKit::EnableIcon(evidence->fID, fWorld.fQueue);
    EvidenceKit::EnableIcon(evidence->fID, fWorld.fQueue);
    EvidenceKit::EnableIcon(evidence->fID + 1000, fWorld.fQueue);
    fWorld.Pump();
    EXPECT_TRUE(fEnabled.IsEnabled(KVEvidenceIcon::kClassId, evidence->fID));
    const std::vector<RuntimeObject*> icons = fWorld.fTable.Snapshot(kEvidenceIconKind);
    ASSERT_EQ(icons.size(), 2u);
    for (RuntimeObject* icon : icons) {
        // Both icons share the one stored definition, compared here by address, and both belong to
        // the kit with mode 1.
        EXPECT_EQ(icon->GetDefinition(), evidence);
        EXPECT_EQ(static_cast<EvidenceIconObject*>(icon)->GetMode(), 1);
    }
}

TEST_F(EvidenceKitTest, RollsOpenTheStripOverTheItemAndLeaveItOpenWhileThePointerIsOnIt)
{
    KVInventory* const held = StoredIcon();
    KVInventory* const icon = StoredIcon();
    // The two areas lie side by side, x 0 to 40 for the held item and 40 to 80 for the other, so
    // the strip's edges show which item it was opened for.
    LiveItem(held)->SetHitRect(Rect(0, 430, 40, 470));
    LiveItem(icon)->SetHitRect(Rect(40, 430, 80, 470));
    SetHeldIcon(held, fWorld.fQueue);
    fWorld.Pump();
    EvidenceKit::RollOver(held->fID, 1, fWorld.fQueue);
    EXPECT_TRUE(TakePosted().empty()) << "the object in hand";

    EvidenceKit::RollOver(icon->fID, 1, fWorld.fQueue);
    fWorld.Pump();
    RuntimeObject* const strip = fWorld.fTable.FirstOfKind(kEvidenceKitPanelKind);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->HitArea(), Rect(40, 428, 80, 430));

    // Leaving the item is judged by where the pointer is now, taken from the world. At (50, 429)
    // it rests on the strip, which must stay open to be reached; at (50, 200) it is off and the
    // strip closes.
    fWorld.fPointer = Point(50, 429);
    EvidenceKit::RollOver(icon->fID, 0, fWorld.fQueue);
    EXPECT_TRUE(TakePosted().empty()) << "the pointer is on the strip";
    fWorld.fPointer = Point(50, 200);
    EvidenceKit::RollOver(icon->fID, 0, fWorld.fQueue);
    fWorld.Pump();
    EXPECT_EQ(fWorld.fTable.FirstOfKind(kEvidenceKitPanelKind), nullptr);
}

class KitIconClickTest : public EvidenceKitTest, public testing::WithParamInterface<char> {};

TEST_P(KitIconClickTest, AClickClosesTheStripAndInHHidesTheBarAndAllButTheHeldItem)
{
    fPreferences.fMode = GetParam();
    KVInventory* const held = StoredIcon();
    KVInventory* const icon = StoredIcon();
    KVInventory* const hidden = StoredIcon();
    LiveItem(held);
    LiveItem(icon);
    // This item is already in state 0, so it must not appear among the hide commands, just as the
    // held one must not.
    LiveItem(hidden, 0);
    LiveBar(0, 1);
    SetHeldIcon(held, fWorld.fQueue);
    EvidenceKit::ShowDetail(1, Rect(40, 430, 100, 470), fWorld.fQueue);
    fWorld.Pump();
    EvidenceKit::IconClicked(fWorld.fQueue);
    // The strip's hide and deactivation come first in both modes. H adds the bar and then the one
    // item that is shown and not in hand, which makes four events against two in V.
    std::vector<Posted> expected = {{kCommandEvent, 0, 0}, {kDeactivationEvent, 0, 0}};
    if (GetParam() == 'H') expected.insert(expected.end(), {{kCommandEvent, 0, 0}, {kCommandEvent, 0, icon->fID}});
    EXPECT_EQ(TakePosted(), expected);
}

INSTANTIATE_TEST_SUITE_P(Modes, KitIconClickTest, testing::Values('H', 'V'),
                         [](const testing::TestParamInfo<char>& info) { return std::string(1, info.param); });

}  // namespace
