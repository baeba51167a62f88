// The inventory's list objects over stored inventory icons: the held icon and
// its cursor object, clicks and double-clicks by the inventory preference,
// the inventory-shown word, the rebuild of missing list objects, the timed
// show of a new item on the manual clock, item 17451 rebuilding the row, and
// the release of the inventory statics.

#include "runtime/InventoryObjects.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/DefaultPreferences.h"
#include "content/KVCursor.h"
#include "content/KVEnabled.h"
#include "content/KVIcons.h"
#include "content/KVVariable.h"
#include "runtime/CursorObject.h"
#include "runtime/GadgetServices.h"
#include "runtime/RegisteredVariables.h"
#include "runtime/TimerHandOver.h"
#include "screens/EnabledTable.h"
#include "tests/content/WorldTestSupport.h"
#include "tests/platform/PlatformTestHost.h"
#include "tests/runtime/RuntimeFixtures.h"

namespace KESTRO_UNITY_ID {

using namespace runtime_fixtures;

// Preferences that answer the inventory mode the test sets.
class InventoryModePreferences final : public DefaultPreferences {
public:
    bool SkipIntro() const override { return true; }
    char SaveGameOnExit() const override { return 'N'; }
    char InventoryMode() const override { return fMode; }

    // The world's context holds a pointer to this object, so a test can change the mode after the
    // world is built, and code that asks again gets the new answer.
    char fMode = 'H';
};

// Gadget services that write what was asked of them into the trace.
class RecordingGadgets final : public GadgetServices {
public:
    explicit RecordingGadgets(Trace& trace) : fTrace(trace) {}
    void ReturnHeldObject(RuntimeObject& inventory, EventQueue&) override { Note("return held", inventory); }
    void ShowHeldObjects(RuntimeObject& inventory, bool shown, EventQueue&) override
    {
        Note(shown ? "show held" : "hide held", inventory);
    }
    void ClearCurrentItem(RuntimeObject& inventory) override { Note("clear current", inventory); }
    void ShowEvidenceDetail(bool shown, const Rect&, EventQueue&) override
    {
        // A call that names no inventory object is traced with kind -1 and id 0, which is why the
        // expected traces hold entries such as {"hide detail", -1, 0}.
        fTrace.push_back({shown ? "show detail" : "hide detail", -1, 0});
    }
    void CloseConversationBox(EventQueue&) override { fTrace.push_back({"close box", -1, 0}); }

private:
    // Kind and id are copied at the time of the call, so an entry stays good after the object it
    // names has gone.
    void Note(const std::string& what, RuntimeObject& inventory)
    {
        fTrace.push_back({what, inventory.GetKind(), inventory.GetObjectId()});
    }
    Trace& fTrace;
};

// One queued event as the tests compare it: its kind, value and target id.
struct Queued {
    int32_t fKind;
    int32_t fValue;
    int32_t fTargetId;
    // Kind, value and target id must all match. Vectors of these compare element by element, so an
    // expected list also fixes the order in which events were queued.
    bool operator==(const Queued&) const = default;
};

// GoogleTest prints a mismatch through this operator. It is found by argument lookup, so it has to
// stay in the namespace of Queued.
std::ostream& operator<<(std::ostream& out, const Queued& queued)
{
    return out << "{" << queued.fKind << ", " << queued.fValue << ", " << queued.fTargetId << "}";
}

// Fixture that joins a fresh runtime world to the recording gadget services, the settable mode and
// the manual clock. The held icon, the shown word and the installed gadget services live outside
// the fixture, so the destructor puts them back, or one test's state would reach the next.
class InventoryObjectsTest : public WorldFixture {
protected:
    InventoryObjectsTest() : fGadgets(fGadgetTrace), fPreviousGadgets(InstallGadgetServices(&fGadgets))
    {
        // The state store must be writable because Disable adds its enable records there.
        EXPECT_TRUE(fDatabase->OpenState(GameDatabase::kModeReadWrite));
        FreshWorld();
    }
    ~InventoryObjectsTest() override
    {
        // The held icon and the shown word outlast a world, so they are cleared explicitly. The
        // world then goes before the enabled table is unloaded, because its context points to that
        // table, and the earlier gadget services return last, so a call made while the world goes
        // still reaches the recorder.
        ReleaseInventoryStatics();
        SetInventoryShownValue(0);
        fWorld.reset();
        fEnabled.Unload();
        InstallGadgetServices(fPreviousGadgets);
    }

    // A new table and queue, with nothing live and the enabled table empty.
    void FreshWorld()
    {
        // The old world is destroyed before the next is built. Assigning the new one straight away
        // would construct it first, and two worlds would exist for a moment.
        fWorld.reset();
        fEnabled.Unload();
        fGadgetTrace.clear();
        fWorld = std::make_unique<RuntimeWorld>();
        // The context gets plain pointers to fixture members. They are declared before fWorld and
        // so outlive it.
        fWorld->fContext.fPreferences = &fPreferences;
        fWorld->fContext.fTimerHandOver = &fHandOver;
        fWorld->fContext.fEnabledTable = &fEnabled;
    }
    ObjectRef<KVCursor> StoredCursor() { return Add(new KVCursor()); }
    ObjectRef<KVInventory> StoredIcon(const KVCursor* cursor = nullptr)
    {
        ObjectRef<KVInventory> icon = Add(new KVInventory());
        // Without a cursor the icon keeps the cursor id it was constructed with, which is enough
        // for the tests that look only at items and clicks.
        if (cursor != nullptr) icon->SetFirstCursorId(cursor->fID);
        return icon;
    }
    // Loads enable records that switch the icons off.
    void Disable(const std::vector<int32_t>& ids)
    {
        for (const int32_t id : ids) {
            auto* const record = new KVEnabled();
            record->fTargetClass = static_cast<uint8_t>(KVInventory::kClassId);
            record->fTargetId = id;
            record->SetEnabled(false);
            // The guard takes over the reference the record was created with and lets go of it at
            // the end of the turn.
            ObjectRef<KVEnabled> held(record, kAdoptRef);
            fDatabase->StateStore().AddObject(record, 1, 0);
        }
        // The table is loaded once, after the last record is in the store. A fatal assertion
        // leaves only this helper, not the calling test, and it needs the helper to return void.
        ASSERT_TRUE(fEnabled.Load(fDatabase.get()));
    }
    InventoryListObject* LiveItem(KVInventory* icon)
    {
        auto* const item = new InventoryListObject(icon);
        fWorld->fQueue.PostAttach(item);
        // Pumping delivers the attach, so the item is already in the table when the pointer is
        // returned.
        fWorld->Pump();
        return item;
    }
    // The ids of the live cursor objects, in the order they became live.
    std::vector<int32_t> LiveCursorIds()
    {
        std::vector<int32_t> ids;
        for (RuntimeObject* object : fWorld->fTable.Snapshot(kCursorObjectKind)) ids.push_back(object->GetObjectId());
        return ids;
    }
    std::vector<int32_t> LiveItemIds()
    {
        std::vector<int32_t> ids;
        // The lookup goes by kind, so a FakeObject made with kInventoryItemKind is listed beside
        // real list objects. Some tests below rely on that.
        for (RuntimeObject* object : fWorld->fTable.Snapshot(kInventoryItemKind)) ids.push_back(object->GetObjectId());
        return ids;
    }
    // The queued events of the kinds, first to last.
    std::vector<Queued> QueuedOf(std::initializer_list<int32_t> kinds)
    {
        std::vector<Queued> events;
        for (uint32_t index = 0; index < fWorld->fQueue.Count(); ++index) {
            ScreenEvent* const event = fWorld->fQueue.EventAt(static_cast<int32_t>(index));
            // Events of other kinds are skipped, not removed. The queue is only read here, so a
            // test can still pump or clear it afterwards.
            if (std::find(kinds.begin(), kinds.end(), event->GetKind()) == kinds.end()) continue;
            RuntimeObject* const target = event->GetTarget();
            // An event without a target is reported with id 0.
            events.push_back({event->GetKind(), event->Value(), target != nullptr ? target->GetObjectId() : 0});
        }
        return events;
    }
    // Takes the records whose timers are due and answers what they queued.
    std::vector<Queued> AfterMilliseconds(uint32_t milliseconds)
    {
        // The clock moves on from where the last call left it, so calls with 499 and then 1 end at
        // 500 milliseconds. Events queued before the call would be counted too, so the queue
        // should be empty on entry.
        fHost.Timers().Advance(milliseconds);
        fHandOver.ServiceWaitTable(fWorld->fQueue);
        // The events are copied before the pump, which delivers them and so takes them out of the
        // queue.
        std::vector<Queued> queued = QueuedOf({kActivationEvent, kCommandEvent});
        fWorld->Pump();
        return queued;
    }

    // Members are built in this order and destroyed in reverse: the host with its timers comes
    // before the hand-over that is serviced from them, and the world, declared last, is the first
    // to go.
    PlatformTestHost fHost;
    TimerHandOver fHandOver;
    InventoryModePreferences fPreferences;
    EnabledTable fEnabled;
    // The trace must stand before fGadgets, which binds a reference to it, and fGadgets before
    // fPreviousGadgets, whose initializer installs it and keeps what was installed before.
    Trace fGadgetTrace;
    RecordingGadgets fGadgets;
    GadgetServices* fPreviousGadgets;
    std::unique_ptr<RuntimeWorld> fWorld;
};

TEST_F(InventoryObjectsTest, TheHeldIconsCursorObjectIsKeptForAnIconWithTheSameCursor)
{
    ObjectRef<KVCursor> first = StoredCursor();
    ObjectRef<KVCursor> second = StoredCursor();
    ObjectRef<KVInventory> a = StoredIcon(first.Get());
    ObjectRef<KVInventory> b = StoredIcon(first.Get());
    ObjectRef<KVInventory> c = StoredIcon(second.Get());
    SetHeldIcon(a.Get(), fWorld->fQueue);
    fWorld->Pump();
    ASSERT_EQ(LiveCursorIds(), (std::vector<int32_t>{first->fID}));
    RuntimeObject* const made = fWorld->fTable.FirstOfKind(kCursorObjectKind);
    // A cursor object made for a held icon carries keep flag 0, unlike the standing one in the
    // next test, which is made with 1. This one may therefore be replaced when the held icon's
    // cursor changes.
    EXPECT_EQ(static_cast<CursorObject*>(made)->KeepFlag(), 0);

    SetHeldIcon(b.Get(), fWorld->fQueue);
    // This is checked before any pump, so it shows that nothing was even queued, although the held
    // icon itself has changed from a to b.
    EXPECT_TRUE(fWorld->QueuedKinds().empty()) << "the same cursor: nothing posted";
    EXPECT_EQ(GetHeldIcon(), b.Get());
    EXPECT_EQ(fWorld->fTable.FirstOfKind(kCursorObjectKind), made);

    SetHeldIcon(c.Get(), fWorld->fQueue);
    fWorld->Pump();
    EXPECT_EQ(LiveCursorIds(), (std::vector<int32_t>{second->fID}));
    EXPECT_EQ(GetHeldIcon(), c.Get());

    SetHeldIcon(c.Get(), fWorld->fQueue);
    EXPECT_TRUE(fWorld->QueuedKinds().empty()) << "already held: nothing";
}

TEST_F(InventoryObjectsTest, AStandingCursorObjectOfStartUpStaysWhenTheHeldIconChanges)
{
    ObjectRef<KVCursor> standing = StoredCursor();
    ObjectRef<KVCursor> other = StoredCursor();
    fWorld->fQueue.PostAttach(new CursorObject(standing.Get(), 1));
    fWorld->Pump();
    // The temporary reference ends with this statement. The held icon keeps a reference of its
    // own, which the release test at the end counts.
    SetHeldIcon(StoredIcon(standing.Get()).Get(), fWorld->fQueue);
    EXPECT_TRUE(fWorld->QueuedKinds().empty()) << "a cursor object already stands for the cursor";
    SetHeldIcon(StoredIcon(other.Get()).Get(), fWorld->fQueue);
    fWorld->Pump();
    // The standing object, with keep flag 1, stays live beside the new one. With flag 0 the list
    // would hold just the second cursor, as in the test before.
    EXPECT_EQ(LiveCursorIds(), (std::vector<int32_t>{standing->fID, other->fID}));
}

TEST_F(InventoryObjectsTest, AClickPicksAnIconOnlyWhileThePanelLivesAndNeverTheHeldOne)
{
    ObjectRef<KVInventory> a = StoredIcon();
    ObjectRef<KVInventory> b = StoredIcon();
    InventoryListObject* const itemA = LiveItem(a.Get());
    InventoryListObject* const itemB = LiveItem(b.Get());
    // The same event, aimed at itemA, is later handed to itemB as well. That call still picks b,
    // so the choice follows the item whose handler runs and not the event's target.
    MouseDownEvent click(itemA, Point(5, 5));

    itemA->OnMouseClick(click, fWorld->fQueue);
    EXPECT_EQ(fGadgetTrace, (Trace{{"close box", -1, 0}})) << "no panel: the box closes, nothing is picked";
    EXPECT_EQ(GetHeldIcon(), nullptr);

    fWorld->Live(kLowerGadgetPanelKind, 900);
    fGadgetTrace.clear();
    itemA->OnMouseClick(click, fWorld->fQueue);
    // The box is closed before the held object is returned, and the trace comparison fixes that
    // order. The return is asked for although no icon was held yet.
    EXPECT_EQ(fGadgetTrace, (Trace{{"close box", -1, 0}, {"return held", kLowerGadgetPanelKind, 900}}));
    EXPECT_EQ(GetHeldIcon(), a.Get());

    fGadgetTrace.clear();
    itemA->OnMouseClick(click, fWorld->fQueue);
    // The check for the held icon comes before anything else, so not even the conversation box is
    // closed.
    EXPECT_TRUE(fGadgetTrace.empty()) << "the held icon: nothing at all";
    EXPECT_EQ(GetHeldIcon(), a.Get());

    itemB->OnMouseClick(click, fWorld->fQueue);
    EXPECT_EQ(GetHeldIcon(), b.Get());
}

struct DoubleClickCase {
    const char* fName;
    char fMode;
    // State 1 stands for an open panel and 0 for a closed one. It is set on the live panel before
    // the double-click.
    int32_t fPanelState;
    Trace fGadgets;
    std::vector<Queued> fQueued;
};

class InventoryDoubleClickTest : public InventoryObjectsTest, public testing::WithParamInterface<DoubleClickCase> {};

// The conversation box and the evidence detail close in both modes. Mode H then sends command 0 to
// panel 900, but only if its state is 1; with state 0 nothing is queued. Mode V sends the panel no
// command and asks the gadget services to show the held objects instead.
TEST_P(InventoryDoubleClickTest, ClosesThePanelInModeHAndShowsTheItemsOtherwise)
{
    const DoubleClickCase& c = GetParam();
    fPreferences.fMode = c.fMode;
    InventoryListObject* const item = LiveItem(StoredIcon().Get());
    FakeObject* const panel = fWorld->Live(kLowerGadgetPanelKind, 900);
    panel->SetState(c.fPanelState);
    // What the set-up may have queued is dropped, so the comparison sees only what the
    // double-click adds.
    fWorld->fQueue.DeleteAll();
    DoubleClickEvent click(item, Point(5, 5));
    item->OnDoubleClick(click, fWorld->fQueue);
    EXPECT_EQ(fGadgetTrace, c.fGadgets);
    EXPECT_EQ(QueuedOf({kCommandEvent}), c.fQueued);
}

const Trace kClosed{{"close box", -1, 0}, {"hide detail", -1, 0}};

INSTANTIATE_TEST_SUITE_P(
    Modes, InventoryDoubleClickTest,
    testing::Values(DoubleClickCase{"HOpenPanel", 'H', 1, kClosed, {{kCommandEvent, 0, 900}}},
                    DoubleClickCase{"HClosedPanel", 'H', 0, kClosed, {}},
                    DoubleClickCase{"V", 'V', 1,
                                    {{"close box", -1, 0},
                                     {"hide detail", -1, 0},
                                     {"show held", kLowerGadgetPanelKind, 900}},
                                    {}}),
    [](const testing::TestParamInfo<DoubleClickCase>& info) { return std::string(info.param.fName); });

// The cases use (50, 50) as a point inside this area and (400, 400) as one outside it.
const Rect kKitArea(0, 0, 200, 200);

struct RollOutCase {
    const char* fName;
    char fMode;
    bool fKit;
    Point fPoint;
    bool fHeld;
    Trace fGadgets;
    bool fHighlighted;
};

class InventoryRollOutTest : public InventoryObjectsTest, public testing::WithParamInterface<RollOutCase> {};

TEST_P(InventoryRollOutTest, TheHeldIconStaysHighlightedAndTheKitKeepsItsRolls)
{
    const RollOutCase& c = GetParam();
    fPreferences.fMode = c.fMode;
    ObjectRef<KVInventory> icon = StoredIcon();
    InventoryListObject* const item = LiveItem(icon.Get());
    fWorld->Live(kLowerGadgetPanelKind, 900);
    // NoKit rolls out to the same (50, 50) as IntoTheKit yet loses its highlight, so it is the
    // live kit panel that keeps it, not the position alone.
    if (c.fKit) fWorld->Live(kEvidenceKitPanelKind, 950, kKitArea);
    if (c.fHeld) SetHeldIcon(icon.Get(), fWorld->fQueue);
    // The last argument tells a roll in (1) from a roll out (0), and the two points are where the
    // pointer came from and where it went. Both points here lie outside the kit's area, so the kit
    // rule does not interfere.
    RollEvent into(item, Point(300, 300), Point(310, 310), 1);
    item->OnRoll(into, fWorld->fQueue);
    // This must hold first, or the cases that expect no highlight at the end would pass without
    // the roll out having done anything.
    ASSERT_TRUE(item->IsHighlighted()) << "a roll in highlights";
    fGadgetTrace.clear();
    RollEvent out(item, Point(310, 310), c.fPoint, 0);
    item->OnRoll(out, fWorld->fQueue);
    EXPECT_EQ(fGadgetTrace, c.fGadgets);
    EXPECT_EQ(item->IsHighlighted(), c.fHighlighted);
}

// Expected in one case only: mode H with a live kit and a point outside it. Mode V with the kit,
// and mode H without one, clear the highlight but ask nothing of the gadget services.
const Trace kCleared{{"clear current", kLowerGadgetPanelKind, 900}};

// A roll out to a point inside the kit's area is no roll at all: the
// highlight stays.
INSTANTIATE_TEST_SUITE_P(
    Rolls, InventoryRollOutTest,
    testing::Values(RollOutCase{"IntoTheKit", 'H', true, Point(50, 50), false, {}, true},
                    RollOutCase{"OutsideTheKitH", 'H', true, Point(400, 400), false, kCleared, false},
                    RollOutCase{"OutsideTheKitV", 'V', true, Point(400, 400), false, {}, false},
                    RollOutCase{"NoKit", 'H', false, Point(50, 50), false, {}, false},
                    RollOutCase{"HeldIcon", 'V', false, Point(400, 400), true, {}, true}),
    [](const testing::TestParamInfo<RollOutCase>& info) { return std::string(info.param.fName); });

struct ShownCase {
    const char* fName;
    char fMode;
    int32_t fValue;
    // The command each of two items gets, by item (state 0 and state 1).
    std::vector<Queued> fQueued;
};

class InventoryShownTest : public InventoryObjectsTest, public testing::WithParamInterface<ShownCase> {};

// An item already in the wanted state gets no command: showing in mode V reaches just the item of
// state 0, and hiding reaches just the item of state 1. Showing in mode H changes the word and
// queues no command.
TEST_P(InventoryShownTest, TheShownWordShowsItemsOnlyInModeVAndHidesThemInAnyMode)
{
    const ShownCase& c = GetParam();
    fPreferences.fMode = c.fMode;
    InventoryListObject* const hidden = LiveItem(StoredIcon().Get());
    InventoryListObject* const shown = LiveItem(StoredIcon().Get());
    hidden->SetState(0);
    shown->SetState(1);
    // The word starts at the opposite value, so the call below is a real change. Starting at the
    // same value, it would do nothing, as the end of this test shows.
    SetInventoryShownValue(c.fValue == 0 ? 1 : 0);
    fWorld->fQueue.DeleteAll();
    SetInventoryShown(c.fValue, &fWorld->fQueue);
    EXPECT_EQ(InventoryShownValue(), c.fValue);
    std::vector<Queued> expected;
    // The case is constant, so each entry is copied before its placeholder target is exchanged for
    // a real id. For HHide, {kCommandEvent, 0, 1} becomes command 0 for the item of state 1.
    for (Queued queued : c.fQueued) {
        queued.fTargetId = queued.fTargetId == 0 ? hidden->GetObjectId() : shown->GetObjectId();
        expected.push_back(queued);
    }
    EXPECT_EQ(QueuedOf({kCommandEvent}), expected);
    fWorld->fQueue.DeleteAll();
    SetInventoryShown(c.fValue, &fWorld->fQueue);
    EXPECT_TRUE(fWorld->QueuedKinds().empty()) << "the same value again: nothing";
}

// The target id 0 names the item of state 0, 1 the item of state 1.
INSTANTIATE_TEST_SUITE_P(Modes, InventoryShownTest,
                         testing::Values(ShownCase{"HShowOnlyRecords", 'H', 1, {}},
                                         ShownCase{"HHide", 'H', 0, {{kCommandEvent, 0, 1}}},
                                         ShownCase{"VShow", 'V', 1, {{kCommandEvent, 1, 0}}},
                                         ShownCase{"VHide", 'V', 0, {{kCommandEvent, 0, 1}}}),
                         [](const testing::TestParamInfo<ShownCase>& info) { return std::string(info.param.fName); });

class InventoryModeTest : public InventoryObjectsTest, public testing::WithParamInterface<char> {};

TEST_P(InventoryModeTest, TheRefreshMakesTheMissingItemsOfEnabledIconsOnceAnItemLives)
{
    const char mode = GetParam();
    fPreferences.fMode = mode;
    ObjectRef<KVInventory> live = StoredIcon();
    ObjectRef<KVInventory> missing = StoredIcon();
    ObjectRef<KVInventory> off = StoredIcon();
    Disable({off->fID});
    RefreshInventoryObjects(fWorld->fQueue);
    EXPECT_TRUE(fWorld->QueuedKinds().empty()) << "no item lives: nothing";
    LiveItem(live.Get());
    RefreshInventoryObjects(fWorld->fQueue);
    // Only the missing icon gets an object: the live one has its item and the third is switched
    // off. Mode V also sends the new item command 1 to show it; mode H only attaches it.
    std::vector<Queued> expected{{kActivationEvent, 0, missing->fID}};
    if (mode == 'V') expected.push_back({kCommandEvent, 1, missing->fID});
    EXPECT_EQ(QueuedOf({kActivationEvent, kCommandEvent}), expected);
    fWorld->Pump();
    EXPECT_EQ(LiveItemIds(), (std::vector<int32_t>{live->fID, missing->fID}));
    // The new item became live in the pump, so a second refresh finds nothing to add. Refreshing
    // again is harmless once the queue has been delivered.
    RefreshInventoryObjects(fWorld->fQueue);
    EXPECT_TRUE(fWorld->QueuedKinds().empty()) << "every enabled icon has its item";
}

TEST_F(InventoryObjectsTest, ANewItemOpensTheClosedPanelShowsAfterHalfASecondAndClosesItASecondLater)
{
    auto* const shown = new FakeObject(fWorld->fTrace, kInventoryItemKind, 1);
    auto* const notShown = new FakeObject(fWorld->fTrace, kInventoryItemKind, 2);
    for (RuntimeObject* object : {static_cast<RuntimeObject*>(shown), static_cast<RuntimeObject*>(notShown)}) {
        fWorld->fQueue.PostAttach(object);
    }
    fWorld->Pump();
    // States are set by hand after the attach. Item 1 counts as shown and item 2 does not, so only
    // item 1 should be told to hide when the panel opens.
    shown->SetState(1);
    notShown->SetState(0);
    auto* const panel = new FakeObject(fWorld->fTrace, kLowerGadgetPanelKind, 900);
    fWorld->fQueue.PostAttach(panel);
    fWorld->Pump();
    // Attached, the panel is up for good; its state word 0 is the closed bar.
    ASSERT_TRUE(panel->IsShown());
    panel->SetState(0);
    auto* const added = new FakeObject(fWorld->fTrace, kInventoryItemKind, 3);

    AddInventoryObject(added, panel, fWorld->fQueue);
    // Item 1 gets command 0 and then panel 900 gets command 1. The added item is not in the queue
    // yet; its attach waits for the timer.
    EXPECT_EQ(QueuedOf({kActivationEvent, kCommandEvent}),
              (std::vector<Queued>{{kCommandEvent, 0, 1}, {kCommandEvent, 1, 900}}))
        << "the panel opens empty";
    fWorld->Pump();
    // At 499 milliseconds nothing is due; one more makes 500, and item 3 is attached and shown.
    // The closing wait then runs from there: 999 bring nothing, and the next one closes panel 900,
    // 1500 milliseconds after the add. The last call shows that no timer repeats.
    EXPECT_TRUE(AfterMilliseconds(499).empty());
    EXPECT_EQ(AfterMilliseconds(1), (std::vector<Queued>{{kActivationEvent, 0, 3}, {kCommandEvent, 1, 3}}));
    EXPECT_TRUE(AfterMilliseconds(999).empty());
    EXPECT_EQ(AfterMilliseconds(1), (std::vector<Queued>{{kCommandEvent, 0, 900}}));
    EXPECT_TRUE(AfterMilliseconds(5000).empty());
}

TEST_F(InventoryObjectsTest, WithoutTimersANewItemShowsInTheOpenedPanelAtOnce)
{
    fWorld->fContext.fTimerHandOver = nullptr;
    auto* const panel = new FakeObject(fWorld->fTrace, kLowerGadgetPanelKind, 900);
    fWorld->fQueue.PostAttach(panel);
    fWorld->Pump();
    panel->SetState(0);
    auto* const added = new FakeObject(fWorld->fTrace, kInventoryItemKind, 3);

    AddInventoryObject(added, panel, fWorld->fQueue);
    // With no hand-over to wait on, the opening, the attach and the show go into one queue in that
    // order, and no closing command for the panel follows them.
    EXPECT_EQ(QueuedOf({kActivationEvent, kCommandEvent}),
              (std::vector<Queued>{{kCommandEvent, 1, 900}, {kActivationEvent, 0, 3}, {kCommandEvent, 1, 3}}));
    fWorld->Pump();
    EXPECT_EQ(LiveItemIds(), std::vector<int32_t>{3});
}

TEST_F(InventoryObjectsTest, ANewItemInAnOpenPanelShowsAtOnce)
{
    auto* const panel = new FakeObject(fWorld->fTrace, kLowerGadgetPanelKind, 900);
    fWorld->fQueue.PostAttach(panel);
    fWorld->Pump();
    panel->SetState(1);
    auto* const added = new FakeObject(fWorld->fTrace, kInventoryItemKind, 3);
    AddInventoryObject(added, panel, fWorld->fQueue);
    // The panel is already open, so it gets no command 1. The wait below shows that it is not
    // closed later either.
    EXPECT_EQ(QueuedOf({kActivationEvent, kCommandEvent}),
              (std::vector<Queued>{{kActivationEvent, 0, 3}, {kCommandEvent, 1, 3}}));
    fWorld->Pump();
    EXPECT_TRUE(AfterMilliseconds(2000).empty());
}

TEST_P(InventoryModeTest, ItemResetRebuildsTheRowFromTheEnabledIcons)
{
    const char mode = GetParam();
    fPreferences.fMode = mode;
    ObjectRef<KVInventory> kept = StoredIcon();
    ObjectRef<KVInventory> off = StoredIcon();
    auto* const resetIcon = new KVInventory();
    // The id is set before the icon is stored, so that it is stored under the fixed reset id.
    resetIcon->fID = kInventoryResetItemId;
    Add(resetIcon);
    Disable({off->fID});
    InventoryListObject* const old = LiveItem(kept.Get());
    FakeObject* const panel = fWorld->Live(kLowerGadgetPanelKind, 900);
    // Unlike the panel, the reset object is only made here and not yet live; the call under test
    // attaches it, as the first activation event expected below shows.
    FakeObject* const reset = fWorld->Make(kInventoryItemKind, kInventoryResetItemId);
    fWorld->fQueue.DeleteAll();

    AddInventoryObject(reset, panel, fWorld->fQueue);
    EXPECT_EQ(fGadgetTrace, (Trace{{"return held", kLowerGadgetPanelKind, 900}}));
    // The old item goes, the reset item comes, then one new item per enabled
    // icon but the reset item's own.
    std::vector<Queued> expected{{kCommandEvent, 0, kept->fID},
                                 {kDeactivationEvent, 0, kept->fID},
                                 {kActivationEvent, 0, kInventoryResetItemId},
                                 {kActivationEvent, 0, kept->fID}};
    // In mode H the reset item is also told to hide, after the new items have been attached. Mode
    // V sends no such command.
    if (mode == 'H') expected.push_back({kCommandEvent, 0, kInventoryResetItemId});
    EXPECT_EQ(QueuedOf({kActivationEvent, kDeactivationEvent, kCommandEvent}), expected);
    fWorld->Pump();
    // The old item and its replacement share the id of the kept icon, so the ids could not tell
    // whether the object was exchanged. The pointer can.
    EXPECT_FALSE(fWorld->fTable.Contains(old));
    EXPECT_EQ(LiveItemIds(), (std::vector<int32_t>{kInventoryResetItemId, kept->fID}));
    EXPECT_TRUE(AfterMilliseconds(2000).empty()) << "no timed show";
}

// This serves both tests written on InventoryModeTest, the refresh and the reset, so each runs
// once per mode. The name is built as a string of one character, H or V.
INSTANTIATE_TEST_SUITE_P(Modes, InventoryModeTest, testing::Values('H', 'V'),
                         [](const testing::TestParamInfo<char>& info) { return std::string(1, info.param); });

// The held icon goes with the inventory's statics, the variable with the
// registered variables; each once only.
TEST_F(InventoryObjectsTest, ReleasingTheStaticsLetsGoOfTheVariableAndTheHeldIcon)
{
    ObjectRef<KVVariable> variable(new KVVariable(), kAdoptRef);
    variable->SetInteger(4);
    RegisterCurrentInventoryVariable(variable.Get());
    ObjectRef<KVInventory> icon = StoredIcon();
    SetHeldIcon(icon.Get(), fWorld->fQueue);
    // The counts are taken after registering and holding, so they include the references under
    // test, and each release must lower its count by exactly one.
    const int32_t variableCount = variable->fRefCnt;
    const int32_t iconCount = icon->fRefCnt;
    ReleaseInventoryStatics();
    EXPECT_EQ(GetHeldIcon(), nullptr);
    EXPECT_EQ(icon->fRefCnt, iconCount - 1);
    TheRegisteredVariables().Release();
    EXPECT_EQ(CurrentInventoryVariable(), nullptr);
    EXPECT_EQ(variable->fRefCnt, variableCount - 1);
    // The second round must leave both counts alone. The fixture's destructor relies on this,
    // since it releases the inventory statics again after this test.
    ReleaseInventoryStatics();
    TheRegisteredVariables().Release();
    EXPECT_EQ(variable->fRefCnt, variableCount - 1) << "released once only";
    EXPECT_EQ(icon->fRefCnt, iconCount - 1) << "released once only";
}

}  // namespace
