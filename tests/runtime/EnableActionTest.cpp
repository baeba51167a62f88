// Tests of the enable action: the table entry it changes and, class by
// class, the events it posts for what stands on the screen.
#include "runtime/EnableAction.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/DefaultPreferences.h"
#include "content/IdListClasses.h"
#include "content/KVAction.h"
#include "content/KVAssetRef.h"
#include "content/KVAssetRefList.h"
#include "content/KVCharView.h"
#include "content/KVEnabled.h"
#include "content/KVIFaceLayout.h"
#include "content/KVIcons.h"
#include "content/KVIdeaMap.h"
#include "content/KVInterfaceItem.h"
#include "content/KVNav.h"
#include "content/KVView.h"
#include "runtime/ActionRunner.h"
#include "runtime/GadgetServices.h"
#include "runtime/InterfaceItem.h"
#include "runtime/InterfaceLayoutObject.h"
#include "runtime/InventoryObjects.h"
#include "screens/EnabledTable.h"
#include "tests/content/WorldTestSupport.h"
#include "tests/runtime/RuntimeFixtures.h"

namespace KESTRO_UNITY_ID {

using namespace runtime_fixtures;

// The live view object: a stand-in whose definition is the stored view.
class EnableViewStandIn : public FakeObject {
public:
    // The object carries the id of the stored view, so TakeQueued finds the name "view" for events
    // aimed at it.
    EnableViewStandIn(Trace& trace, KVView* view) : FakeObject(trace, kViewKind, view->fID), fView(view) {}
    CNeoPersist* GetDefinition() const override { return fView; }

private:
    KVView* fView;
};

// The content objects a case names.
enum class Target {
    kNav,
    // Stored, but in no list of the test's view, so changing it must leave the screen alone.
    // kCharViewElsewhere plays the same part for character views.
    kNavElsewhere,
    kExplorable,
    kCharView,
    kCharViewElsewhere,
    kFirstAsset,
    kSecondAsset,
    kActionIcon,
    kEmotionIcon,
    kEvidenceIcon,
    kIdeaIcon,
    kInterfaceItem,
    kSecondIdeaIcon,
    kUnmappedIdeaIcon,
    kInventoryItem,
    // The inventory item stored under the fixed id kInventoryResetItemId; enabling it rebuilds the
    // whole row instead of adding one item.
    kResetItem,
};

// A live object before the action: the content object it stands for (or
// another of the kind) and its screen state.
struct LiveObject {
    int32_t kind;
    std::optional<Target> target;  // none: another object of the kind
    // 1 stands for on screen, 0 for live but hidden. The cases turn on it: a shown object gets
    // "command 0" before its "detach", a hidden one is only detached.
    int32_t state;
};

// One run of the action: the target's entry starts as before, the action asks for flag, and posted
// lists the events expected, in queue order and in the wording of TakeQueued.
struct EnableCase {
    const char* name;
    Target target;
    bool before;
    bool flag;
    std::vector<LiveObject> live;
    std::vector<std::string> posted;
};

// Id of live objects that are not the target. It is named "other" in fNames, so an event that
// reaches a neighbour shows up in the expected lists.
constexpr int32_t kOtherId = 999;

// A test goes through a fixed order: Record stores the entries and loads the table, LiveView and
// Live put objects up, TakeQueued drops what the setup posted, RunEnable performs the action, and
// a second TakeQueued tells what it posted. Content is stored in the constructor, so ids are known
// before the first step.
class EnableActionTest : public WorldFixture {
protected:
    EnableActionTest()
    {
        // Record later adds its entries to the state store, which therefore has to be open for
        // writing. EXPECT is used because a gtest ASSERT returns from its function and cannot
        // stand in a constructor.
        EXPECT_TRUE(fDatabase->OpenState(GameDatabase::kModeReadWrite));
        ObjectRef<KVAssetRefList> assets = Add(new KVAssetRefList());
        ObjectRef<KVNav_List> navs = Add(new KVNav_List());
        ObjectRef<KVExplorableList> explorables = Add(new KVExplorableList());
        ObjectRef<KVCharViewList> charViews = Add(new KVCharViewList());
        ObjectRef<KVAssetRef> first = Add(new KVAssetRef());
        ObjectRef<KVAssetRef> second = Add(new KVAssetRef());
        // The order counts: the view shows its first enabled asset, so swapping these two would
        // turn the asset cases round.
        assets->Items().Add(*first.Get());
        assets->Items().Add(*second.Get());
        ObjectRef<KVNav> nav = Add(new KVNav());
        navs->Items().Add(*nav.Get());
        ObjectRef<KVExplorable> explorable = Add(new KVExplorable());
        explorables->Items().Add(*explorable.Get());
        fView = Add(new KVView());
        // The view names its lists by id, so a list is added to the database before its id is read
        // here.
        fView->SetAssetListId(static_cast<uint32_t>(assets->fID));
        fView->SetNavListId(static_cast<uint32_t>(navs->fID));
        fView->SetExplorableListId(static_cast<uint32_t>(explorables->fID));
        ObjectRef<KVCharView> charView = Add(new KVCharView());
        charViews->Items().Add(*charView.Get());
        fView->SetCharViewListId(static_cast<uint32_t>(charViews->fID));
        Name(Target::kNav, KVNav::kClassId, nav->fID, "nav");
        // Created on the spot and put in no list, which is what makes this nav foreign to the
        // view.
        Name(Target::kNavElsewhere, KVNav::kClassId, Add(new KVNav())->fID, "nav elsewhere");
        Name(Target::kExplorable, KVExplorable::kClassId, explorable->fID, "explorable");
        Name(Target::kCharView, KVCharView::kClassId, charView->fID, "char view");
        Name(Target::kCharViewElsewhere, KVCharView::kClassId, Add(new KVCharView())->fID, "char view elsewhere");
        Name(Target::kFirstAsset, KVAssetRef::kClassId, first->fID, "first asset");
        Name(Target::kSecondAsset, KVAssetRef::kClassId, second->fID, "second asset");
        Name(Target::kActionIcon, KVActionIcon::kClassId, Add(new KVActionIcon())->fID, "action icon");
        Name(Target::kEmotionIcon, KVEmotionIcon::kClassId, Add(new KVEmotionIcon())->fID, "emotion icon");
        Name(Target::kEvidenceIcon, KVEvidenceIcon::kClassId, Add(new KVEvidenceIcon())->fID, "evidence icon");
        Name(Target::kIdeaIcon, KVIdeaIcon::kClassId, Add(new KVIdeaIcon())->fID, "idea icon");
        Name(Target::kInterfaceItem, KVInterfaceItem::kClassId, Add(new KVInterfaceItem())->fID, "item");
        Name(Target::kSecondIdeaIcon, KVIdeaIcon::kClassId, Add(new KVIdeaIcon())->fID, "second idea icon");
        Name(Target::kUnmappedIdeaIcon, KVIdeaIcon::kClassId, Add(new KVIdeaIcon())->fID, "unmapped idea icon");
        Name(Target::kInventoryItem, KVInventory::kClassId, Add(new KVInventory())->fID, "inventory item");
        auto* const reset = new KVInventory();
        // Set before the object is stored, since the action tells the reset item by this id and
        // not by its class, which is that of an ordinary item.
        reset->fID = kInventoryResetItemId;
        Name(Target::kResetItem, KVInventory::kClassId, Add(reset)->fID, "reset item");
        // The view and the neighbours are only ever looked up by id when events are described, so
        // they get a name but no Target.
        fNames[fView->fID] = "view";
        fNames[kOtherId] = "other";

        fWorld = std::make_unique<RuntimeWorld>();
        fWorld->fContext.fEnabledTable = &fEnabled;
        // The makers below stand in for the real view parts: each returns a fake object with the
        // kind and id of its content, which TakeQueued can then name. This one also notes whether
        // the character was asked for as selected.
        fWorld->fContext.fViewParts.fCharView = [this](KVCharView& made, bool selected) -> RuntimeObject* {
            fMadeSelected = selected;
            return fWorld->Make(kCharacterKind, made.fID);
        };
        fWorld->fContext.fViewParts.fNav = [this](KVNav& made) -> RuntimeObject* {
            return fWorld->Make(kNavKind, made.fID);
        };
        fWorld->fContext.fViewParts.fExplorable = [this](KVExplorable& made) -> RuntimeObject* {
            return fWorld->Make(kExplorableAreaKind, made.fID);
        };
        // RunEnable calls the action directly; fRunEnableAction serves the runner that is pumped
        // through the queue. One maker covers the icon classes, as the kind comes in as an
        // argument.
        ActionHooks hooks;
        hooks.fRunEnableAction = &RunEnableAction;
        hooks.fMakeIcon = [this](int32_t kind, CNeoPersist& icon) -> RuntimeObject* {
            return fWorld->Make(kind, icon.fID);
        };
        // The hooks capture this fixture and use fWorld, so the destructor ends the scope before
        // the world.
        fHooks = std::make_unique<ActionHooksScope>(hooks);
    }
    ~EnableActionTest() override
    {
        // Objects that were posted but not delivered must be destroyed while queue and table still
        // exist. The world goes next, and the enabled table last, because the world's context
        // points at it.
        TakeQueued();
        fHooks.reset();
        fWorld.reset();
        fEnabled.Unload();
    }

    // Fills both maps: target to class and id for making actions, id to name for describing
    // events. Names are keyed by id alone, so two named objects must not share an id, even across
    // classes.
    void Name(Target target, int32_t classId, int32_t id, const char* name)
    {
        fTargets[target] = {classId, id};
        fNames[id] = name;
    }
    // The lookup throws std::out_of_range for a target that was not given to Name.
    int32_t IdOf(Target target) { return fTargets.at(target).second; }

    // Gives the targets enable records with these flags and loads the table.
    void Record(const std::map<Target, bool>& flags)
    {
        // Targets left out of flags get no entry at all, which is different from a disabled one;
        // WithoutAnEntryNothingChanges relies on that.
        for (const auto& [target, flag] : flags) {
            ObjectRef<KVEnabled> record(new KVEnabled(), kAdoptRef);
            fDatabase->StateStore().AddObject(record.Get(), 1, 0);
            // The record keeps the class in one byte, while EntryOf asks the table with the full
            // class id.
            record->fTargetClass = static_cast<uint8_t>(fTargets.at(target).first);
            record->fTargetId = fTargets.at(target).second;
            record->SetEnabled(flag);
        }
        // Loaded once all records are in the store, so a test passes every target it needs in a
        // single call. A failed ASSERT leaves only this method, not the test that called it.
        ASSERT_TRUE(fEnabled.Load(fDatabase.get()));
    }
    // Asks the loaded table, the thing the action changes, and not the stored records.
    bool EntryOf(Target target)
    {
        return fEnabled.IsEnabled(fTargets.at(target).first, fTargets.at(target).second);
    }

    void LiveView() { fWorld->fQueue.PostAttach(new EnableViewStandIn(fWorld->fTrace, fView.Get())); fWorld->Pump(); }
    // Without a target the object takes kOtherId. The state word is written directly, with no show
    // command, so the object counts as shown or hidden from the start.
    FakeObject* Live(const LiveObject& live)
    {
        FakeObject* const object = fWorld->Live(live.kind, live.target ? IdOf(*live.target) : kOtherId);
        object->SetState(live.state);
        return object;
    }

    // Runs an enable action of the target as a runner does, without pumping
    // what it posts.
    void RunEnable(Target target, bool flag)
    {
        // The runner lives on the stack and enters neither queue nor table, so TakeQueued has
        // nothing of it to describe or destroy.
        ActionRunner runner;
        runner.SetEnableAction(fTargets.at(target).first, IdOf(target), flag);
        // SetEnableAction leaves the runner without an action when the target has no entry, so
        // this stops a test that forgot to Record its target.
        ASSERT_NE(runner.GetAction(), nullptr);
        // The event points at the runner and is declared after it, so it is destroyed first.
        ActivationEvent event(&runner);
        RunEnableAction(runner, event, fWorld->fQueue);
    }

    // Describes and empties the queue; objects posted and never delivered go
    // with their events.
    std::vector<std::string> TakeQueued()
    {
        // Walks the queue by index without delivering anything, so the result shows what was
        // posted and not what those events would do. Each event becomes a verb and a name, such as
        // "command 0 nav", and the queue is empty afterwards.
        std::vector<std::string> posted;
        std::vector<RuntimeObject*> unposted;
        EventQueue& queue = fWorld->fQueue;
        for (uint32_t index = 0; index < queue.Count(); ++index) {
            ScreenEvent* const event = queue.EventAt(static_cast<int32_t>(index));
            RuntimeObject* const target = event->GetTarget();
            std::string verb;
            switch (event->GetKind()) {
            case kActivationEvent: verb = "attach"; break;
            case kDeactivationEvent: verb = "detach"; break;
            case kCommandEvent: verb = "command " + std::to_string(event->Value()); break;
            case kShowEvent: verb = "show"; break;
            case kHideEvent: verb = "hide"; break;
            // An element event with value 0 greys its target; other values lift the grey again.
            case kElementEvent: verb = event->Value() == 0 ? "grey" : "ungrey"; break;
            default: verb = "event " + std::to_string(event->GetKind()); break;
            }
            // Runners are recognised by kind because fNames holds no name for them.
            if (target != nullptr && target->GetKind() == kActionRunnerKind) {
                posted.push_back(verb + " runner");
            } else {
                // An event without a target is looked up as id 0. An id that has no name is
                // written as "?", so an unexpected target fails the comparison instead of passing
                // unseen.
                const auto name = fNames.find(target != nullptr ? target->GetObjectId() : 0);
                posted.push_back(verb + " " + (name != fNames.end() ? name->second : "?"));
            }
            // An attached object enters the table when its event is delivered. Until then the
            // table does not own it, so it is collected here; one already in the table is left to
            // the table.
            if (event->GetKind() == kActivationEvent && target != nullptr && !fWorld->fTable.Contains(target)) {
                unposted.push_back(target);
            }
        }
        // The events point at the objects destroyed below, so they go first.
        queue.DeleteAll();
        // After the walk: later events of the queue may name these objects.
        for (RuntimeObject* const object : unposted) object->Destroy();
        return posted;
    }

    ObjectRef<KVView> fView;
    // Class id first, then object id.
    std::map<Target, std::pair<int32_t, int32_t>> fTargets;
    std::map<int32_t, std::string> fNames;
    // The world's context points at this table, so it is unloaded only after the world has ended.
    EnabledTable fEnabled;
    std::unique_ptr<RuntimeWorld> fWorld;
    std::unique_ptr<ActionHooksScope> fHooks;
    // The selected argument of the last call to the character view maker.
    bool fMadeSelected = false;
};

// Runs the table of cases below against a view that is live in each of them.
class EnableClassTest : public EnableActionTest, public testing::WithParamInterface<EnableCase> {};

TEST_P(EnableClassTest, ChangesTheEntryAndPostsWhatShowsIt)
{
    const EnableCase& c = GetParam();
    // Only the target gets a record. In AssetBehindAnEnabledOneIsNotShown the first asset thus has
    // no entry and still counts as enabled.
    Record({{c.target, c.before}});
    LiveView();
    for (const LiveObject& live : c.live) Live(live);
    // Drops what the setup left in the queue, so the comparison sees the action's own events.
    TakeQueued();

    RunEnable(c.target, c.flag);
    EXPECT_EQ(TakeQueued(), c.posted);
    // Checked in every case, also where nothing is posted: the entry changes whether or not the
    // object has a place on screen.
    EXPECT_EQ(EntryOf(c.target), c.flag);
}

// Read a case as target, entry before, flag asked, live objects, events.
// ShownNavIsTakenOffAndEnded has the nav in state 1, giving "command 0 nav" and "detach nav",
// while the second nav gets nothing. A shown evidence icon takes its neighbour down first and
// brings it back after the detach; a shown idea icon leaves the neighbour up and only sends it
// "command 1". Hidden icons of both kinds are just detached. Enabling the first asset wraps the
// view's hide and show in commands 0 and 1; disabling the second posts hide and show alone.
INSTANTIATE_TEST_SUITE_P(
    PerClass, EnableClassTest,
    testing::Values(
        EnableCase{"NavOfTheViewIsMade", Target::kNav, false, true, {}, {"attach nav"}},
        EnableCase{"NavOfAnotherViewOnlyChangesTheEntry", Target::kNavElsewhere, false, true, {}, {}},
        EnableCase{"ShownNavIsTakenOffAndEnded", Target::kNav, true, false,
                   {{kNavKind, Target::kNav, 1}, {kNavKind, std::nullopt, 1}}, {"command 0 nav", "detach nav"}},
        EnableCase{"NavNotShownIsEnded", Target::kNav, true, false, {{kNavKind, Target::kNav, 0}}, {"detach nav"}},
        EnableCase{"ExplorableOfTheViewIsMade", Target::kExplorable, false, true, {}, {"attach explorable"}},
        EnableCase{"ExplorableIsEnded", Target::kExplorable, true, false,
                   {{kExplorableAreaKind, Target::kExplorable, 0}}, {"detach explorable"}},
        EnableCase{"CharViewOfTheViewIsMade", Target::kCharView, false, true, {}, {"attach char view"}},
        EnableCase{"CharViewOfAnotherViewOnlyChangesTheEntry", Target::kCharViewElsewhere, false, true, {}, {}},
        EnableCase{"ShownCharViewIsTakenOffAndEnded", Target::kCharView, true, false,
                   {{kCharacterKind, Target::kCharView, 1}, {kCharacterKind, std::nullopt, 1}},
                   {"command 0 char view", "detach char view"}},
        EnableCase{"ActionIconIsMade", Target::kActionIcon, false, true, {}, {"attach action icon"}},
        EnableCase{"ShownActionIconIsTakenOffAndEnded", Target::kActionIcon, true, false,
                   {{kActionIconKind, Target::kActionIcon, 1}}, {"command 0 action icon", "detach action icon"}},
        EnableCase{"HiddenEmotionIconIsShownAgain", Target::kEmotionIcon, false, true,
                   {{kEmotionIconKind, Target::kEmotionIcon, 0}}, {"command 1 emotion icon"}},
        EnableCase{"MissingEmotionIconIsMadeAndShown", Target::kEmotionIcon, false, true,
                   {{kEmotionIconKind, std::nullopt, 1}}, {"attach emotion icon", "command 1 emotion icon"}},
        EnableCase{"EmotionIconIsEnded", Target::kEmotionIcon, true, false,
                   {{kEmotionIconKind, Target::kEmotionIcon, 0}}, {"detach emotion icon"}},
        EnableCase{"EvidenceIconIsMade", Target::kEvidenceIcon, false, true, {}, {"attach evidence icon"}},
        EnableCase{"ShownEvidenceIconLaysTheStripOutAgain", Target::kEvidenceIcon, true, false,
                   {{kEvidenceIconKind, std::nullopt, 1}, {kEvidenceIconKind, Target::kEvidenceIcon, 1}},
                   {"command 0 other", "command 0 evidence icon", "detach evidence icon", "command 1 other"}},
        EnableCase{"HiddenEvidenceIconIsOnlyEnded", Target::kEvidenceIcon, true, false,
                   {{kEvidenceIconKind, std::nullopt, 1}, {kEvidenceIconKind, Target::kEvidenceIcon, 0}},
                   {"detach evidence icon"}},
        EnableCase{"ShownIdeaIconLeavesTheOthersShown", Target::kIdeaIcon, true, false,
                   {{kIdeaIconKind, Target::kIdeaIcon, 1}, {kIdeaIconKind, std::nullopt, 1}},
                   {"command 0 idea icon", "detach idea icon", "command 1 other"}},
        EnableCase{"HiddenIdeaIconIsOnlyEnded", Target::kIdeaIcon, true, false,
                   {{kIdeaIconKind, Target::kIdeaIcon, 0}, {kIdeaIconKind, std::nullopt, 1}}, {"detach idea icon"}},
        // The view shows its first enabled asset: a second one enabled behind
        // an enabled first changes nothing on screen.
        EnableCase{"AssetBehindAnEnabledOneIsNotShown", Target::kSecondAsset, false, true, {}, {}},
        EnableCase{"FirstAssetReShowsTheView", Target::kFirstAsset, false, true, {},
                   {"command 0 view", "hide view", "show view", "command 1 view"}},
        EnableCase{"DisabledAssetReShowsTheView", Target::kSecondAsset, true, false, {},
                   {"hide view", "show view"}}),
    [](const testing::TestParamInfo<EnableCase>& info) { return std::string(info.param.name); });

TEST_F(EnableActionTest, AnEnabledCharacterViewIsMadeUnselected)
{
    Record({{Target::kCharView, false}});
    LiveView();
    TakeQueued();
    // Starts as true, so the false expected below can only come from the maker having been called
    // with false.
    fMadeSelected = true;
    RunEnable(Target::kCharView, true);
    EXPECT_EQ(TakeQueued(), std::vector<std::string>{"attach char view"});
    EXPECT_FALSE(fMadeSelected);
}

// An action that finds its object already in that state does nothing at all,
// not even a deactivation, whatever the class.
struct UnchangedCase {
    const char* name;
    Target target;
    int32_t kind;
    // Serves both as the recorded entry and as the flag asked for, so the action has nothing to
    // change.
    bool flag;
};

class EnableUnchangedTest : public EnableActionTest, public testing::WithParamInterface<UnchangedCase> {};

TEST_P(EnableUnchangedTest, PostsNothing)
{
    const UnchangedCase& c = GetParam();
    Record({{c.target, c.flag}});
    LiveView();
    // A live object is put up even where the entry is disabled. Without it a needless "detach"
    // could not appear, and the test would pass for the wrong reason.
    Live({c.kind, c.target, 1});
    TakeQueued();
    // Compared with the value after the action, so the check is that the action did not mark the
    // table as changed, whatever loading left there.
    const bool changedBefore = fEnabled.HasChanges();

    RunEnable(c.target, c.flag);
    EXPECT_EQ(TakeQueued(), std::vector<std::string>{});
    EXPECT_EQ(EntryOf(c.target), c.flag);
    EXPECT_EQ(fEnabled.HasChanges(), changedBefore);
}

// Both directions are covered: enabling what is enabled and disabling what is disabled. The asset
// case uses a live asset player that carries the asset's id.
INSTANTIATE_TEST_SUITE_P(
    PerClass, EnableUnchangedTest,
    testing::Values(UnchangedCase{"DisabledNav", Target::kNav, kNavKind, false},
                    UnchangedCase{"EnabledNav", Target::kNav, kNavKind, true},
                    UnchangedCase{"DisabledExplorable", Target::kExplorable, kExplorableAreaKind, false},
                    UnchangedCase{"DisabledActionIcon", Target::kActionIcon, kActionIconKind, false},
                    UnchangedCase{"EnabledEmotionIcon", Target::kEmotionIcon, kEmotionIconKind, true},
                    UnchangedCase{"DisabledEvidenceIcon", Target::kEvidenceIcon, kEvidenceIconKind, false},
                    UnchangedCase{"DisabledIdeaIcon", Target::kIdeaIcon, kIdeaIconKind, false},
                    UnchangedCase{"EnabledAsset", Target::kFirstAsset, kAssetPlayerKind, true}),
    [](const testing::TestParamInfo<UnchangedCase>& info) { return std::string(info.param.name); });

TEST_F(EnableActionTest, AssetEnabledWhileASetViewWaitsOnlyChangesTheEntry)
{
    // The same start as FirstAssetReShowsTheView, which expects four events for the view. The
    // queued set-view action is the only difference.
    Record({{Target::kFirstAsset, false}});
    LiveView();
    auto* const setView = new ActionRunner();
    ObjectRef<KVAction> action(new KVAction(), kAdoptRef);
    action->SetKind(KVAction::kSetView);
    // Names the very view that is live and that lists the asset.
    action->SetViewId(fView->fID);
    setView->SetAction(action.Get());
    // Left undelivered, so the action finds it waiting in the queue. TakeQueued then destroys the
    // runner, as it has not reached the table.
    fWorld->fQueue.PostAttach(setView);

    RunEnable(Target::kFirstAsset, true);
    EXPECT_EQ(TakeQueued(), std::vector<std::string>{"attach runner"});
    EXPECT_TRUE(EntryOf(Target::kFirstAsset));
}

TEST_F(EnableActionTest, AssetDisabledWhileAViewOpensOnlyChangesTheEntry)
{
    // Counterpart of DisabledAssetReShowsTheView: there the view is hidden and shown again, here
    // an attach of the same view is already waiting and no such pair is posted.
    Record({{Target::kSecondAsset, true}});
    LiveView();
    // A second object for the same view, not pumped, so at this point one is live and one is still
    // on its way.
    fWorld->fQueue.PostAttach(new EnableViewStandIn(fWorld->fTrace, fView.Get()));

    RunEnable(Target::kSecondAsset, false);
    EXPECT_EQ(TakeQueued(), std::vector<std::string>{"attach view"});
    EXPECT_FALSE(EntryOf(Target::kSecondAsset));
}

TEST_F(EnableActionTest, WithoutAnEntryNothingChanges)
{
    // Another nav gets the record, so the table is loaded and holds an entry, just none for the
    // nav asked for below.
    Record({{Target::kNavElsewhere, false}});
    LiveView();
    TakeQueued();
    ActionRunner runner;
    runner.SetEnableAction(KVNav::kClassId, IdOf(Target::kNav), false);
    // The first way to have no entry: the runner ends up without an action.
    EXPECT_EQ(runner.GetAction(), nullptr);
    // An action naming a record that is gone changes nothing either.
    ObjectRef<KVAction> action(new KVAction(), kAdoptRef);
    // The second way: there is an action, but its record id matches nothing stored, so the run
    // must post nothing and leave the table unchanged.
    action->SetEnableRecordId(987654);
    action->SetEnable(false);
    runner.SetAction(action.Get());
    ActivationEvent event(&runner);
    RunEnableAction(runner, event, fWorld->fQueue);
    EXPECT_EQ(TakeQueued(), std::vector<std::string>{});
    EXPECT_FALSE(fEnabled.HasChanges());
}

// An enabled idea icon goes into a shown conversation box only when the
// box's character takes it; otherwise only the entry changes.
class BoxCharacter : public GadgetServices {
public:
    // Answers the same for whatever box is asked about; null stands for a box without a character.
    RuntimeObject* FindCharacterOfBox(RuntimeObject&) override { return fCharacter; }
    bool AcceptsIcon(RuntimeObject&, RuntimeObject& icon) override
    {
        // Noted before answering, so a test can tell an icon that was refused from one that was
        // never offered.
        fAsked.push_back(icon.GetObjectId());
        return fAccepts;
    }

    RuntimeObject* fCharacter = nullptr;
    bool fAccepts = false;
    std::vector<int32_t> fAsked;
};

// The fields follow the conditions in turn: a live box, the box on screen, a character for it, and
// that character taking the icon. Failing one of them leaves posted empty.
struct IdeaEnableCase {
    const char* name;
    bool box;
    bool boxShown;
    bool character;
    bool accepts;
    std::vector<std::string> posted;
};

class EnableIdeaIconTest : public EnableActionTest, public testing::WithParamInterface<IdeaEnableCase> {
protected:
    // fServices is declared before fPrevious and so already exists when its address is installed
    // here. The destructor puts the former services back before the base fixture ends the world.
    EnableIdeaIconTest() : fPrevious(InstallGadgetServices(&fServices)) {}
    ~EnableIdeaIconTest() override { InstallGadgetServices(fPrevious); }

    BoxCharacter fServices;
    GadgetServices* fPrevious;
};

TEST_P(EnableIdeaIconTest, MakesTheIconForTheBoxCharacterThatTakesIt)
{
    const IdeaEnableCase& c = GetParam();
    Record({{Target::kIdeaIcon, false}});
    LiveView();
    if (c.box) {
        // Live, the box is up either way; its state word says whether it
        // is on screen.
        RuntimeObject* const box = fWorld->Live(kConversationBoxKind, kOtherId);
        box->SetState(c.boxShown ? 1 : 0);
    }
    // Made independently of the box, so NoBox has a willing character and still expects no icon.
    if (c.character) fServices.fCharacter = fWorld->Live(kCharacterKind, kOtherId);
    fServices.fAccepts = c.accepts;
    TakeQueued();

    RunEnable(Target::kIdeaIcon, true);
    // A refused icon is deleted at once: the address checker sees it leak
    // otherwise.
    EXPECT_EQ(TakeQueued(), c.posted);
    // Holds in all five cases: the entry is enabled even when no icon reaches the screen.
    EXPECT_TRUE(EntryOf(Target::kIdeaIcon));
    // The character is asked exactly once, and only for a shown box that has one. Refused and
    // Taken therefore both expect the icon's id in fAsked, the other cases an empty list.
    const bool asked = c.box && c.boxShown && c.character;
    EXPECT_EQ(fServices.fAsked, asked ? std::vector<int32_t>{IdOf(Target::kIdeaIcon)} : std::vector<int32_t>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EnableIdeaIconTest,
    testing::Values(IdeaEnableCase{"NoBox", false, false, true, true, {}},
                    IdeaEnableCase{"HiddenBox", true, false, true, true, {}},
                    IdeaEnableCase{"NoCharacter", true, true, false, true, {}},
                    IdeaEnableCase{"Refused", true, true, true, false, {}},
                    IdeaEnableCase{"Taken", true, true, true, true, {"attach idea icon", "command 1 idea icon"}}),
    [](const testing::TestParamInfo<IdeaEnableCase>& info) { return std::string(info.param.name); });

// Takes the whole path that RunEnable skips: the runner is posted, its attach is delivered by the
// pump, and it reaches RunEnableAction through the installed hooks.
TEST_F(EnableActionTest, ARunnerPerformsItsEnableActionThroughTheHooks)
{
    Record({{Target::kNav, true}});
    LiveView();
    Live({kNavKind, Target::kNav, 0});
    TakeQueued();
    auto* const runner = new ActionRunner();
    runner->SetEnableAction(KVNav::kClassId, IdOf(Target::kNav), false);
    fWorld->fQueue.PostAttach(runner);
    fWorld->fTrace.clear();
    // The pump also delivers what the action posts, so the nav is out of the table afterwards and
    // not merely marked for a detach.
    fWorld->Pump();
    EXPECT_FALSE(EntryOf(Target::kNav));
    EXPECT_EQ(fWorld->fTable.Snapshot(kNavKind), std::vector<RuntimeObject*>{});
    // The runner ends by itself once its action is done.
    EXPECT_EQ(fWorld->fTable.Snapshot(kActionRunnerKind), std::vector<RuntimeObject*>{});
}

// Two live layouts, of which only the second lists the item.
class EnableInterfaceItemTest : public EnableActionTest {
protected:
    EnableInterfaceItemTest()
    {
        // Taken by reference to the pointer, so the loop fills fLayouts itself. The layouts go
        // straight into the table without an event, which leaves the queue empty for these tests.
        for (auto*& layout : fLayouts) {
            layout = new InterfaceLayoutObject(Add(new KVIFaceLayout()).Get());
            fWorld->fTable.Add(layout);
        }
        // The first layout stays without the item and shows that the action picks the layout by
        // its listed ids.
        fLayouts[1]->AddItemId(IdOf(Target::kInterfaceItem));
    }
    // Copies the members into a vector, which gtest can compare and print.
    std::vector<RuntimeObject*> Members(InterfaceLayoutObject& layout)
    {
        std::vector<RuntimeObject*> members;
        List<RuntimeObject*>& list = *layout.LayoutMembers();
        for (uint32_t index = 0; index < list.Count(); ++index) {
            members.push_back(*list.RefAtIndex(static_cast<int32_t>(index)));
        }
        return members;
    }

    InterfaceLayoutObject* fLayouts[2] = {};
};

TEST_F(EnableInterfaceItemTest, AnEnabledItemJoinsTheLayoutThatListsIt)
{
    Record({{Target::kInterfaceItem, false}});
    RunEnable(Target::kInterfaceItem, true);
    EXPECT_EQ(Members(*fLayouts[0]), std::vector<RuntimeObject*>{});
    // The item is a member as soon as the action has run, while its attach is still queued. The
    // ASSERT guards front() below, which needs a non-empty vector.
    ASSERT_EQ(Members(*fLayouts[1]).size(), 1u);
    EXPECT_EQ(Members(*fLayouts[1]).front()->GetObjectId(), IdOf(Target::kInterfaceItem));
    EXPECT_EQ(TakeQueued(), std::vector<std::string>{"attach item"});
    // TakeQueued destroyed the undelivered item, and an item that ends takes itself out of its
    // layout, so no dangling member stays behind.
    EXPECT_EQ(Members(*fLayouts[1]), std::vector<RuntimeObject*>{});
}

TEST_F(EnableInterfaceItemTest, ADisabledItemLeavesItsLayoutAndEnds)
{
    Record({{Target::kInterfaceItem, true}});
    auto* const item = new InterfaceItem(Find<KVInterfaceItem>(IdOf(Target::kInterfaceItem)).Get());
    fWorld->fTable.Add(item);
    fLayouts[1]->AddMember(item);
    RunEnable(Target::kInterfaceItem, false);
    // Membership ends within the action; it does not wait for the detach to be delivered.
    EXPECT_EQ(Members(*fLayouts[1]), std::vector<RuntimeObject*>{});
    EXPECT_EQ(TakeQueued(), std::vector<std::string>{"detach item"});
    // Still in the table, because the detach was only described and dropped by TakeQueued, not
    // delivered.
    EXPECT_TRUE(fWorld->fTable.Contains(item));
}

TEST_F(EnableInterfaceItemTest, WithoutALayoutListingItNothingIsMade)
{
    Record({{Target::kInterfaceItem, false}});
    // Taken out of the table before it is destroyed, so the table holds no pointer to an ended
    // layout. The remaining layout is live but does not list the item.
    fWorld->fTable.Remove(fLayouts[1]);
    fLayouts[1]->Destroy();
    RunEnable(Target::kInterfaceItem, true);
    EXPECT_EQ(TakeQueued(), std::vector<std::string>{});
    EXPECT_TRUE(EntryOf(Target::kInterfaceItem));
}

// A character whose idea maps name the first and the second idea icon.
struct IdeaCase {
    const char* name;
    bool firstEnabled;
    bool secondEnabled;
    std::optional<Target> asked;  // none: any icon
    bool expected;
};

class CharacterHasIdeaTest : public EnableActionTest, public testing::WithParamInterface<IdeaCase> {
protected:
    // Maps two of the three idea icons; kUnmappedIdeaIcon stays out. The character is one of its
    // own, not the one in the view's list.
    CharacterHasIdeaTest()
    {
        ObjectRef<KVIdeaMapList> maps = Add(new KVIdeaMapList());
        for (const Target icon : {Target::kIdeaIcon, Target::kSecondIdeaIcon}) {
            ObjectRef<KVIdeaMap> map = Add(new KVIdeaMap());
            map->SetIdeaIconId(static_cast<uint32_t>(IdOf(icon)));
            maps->Items().Add(*map.Get());
        }
        fCharacter = Add(new KVCharView());
        fCharacter->SetIdeaMapListId(static_cast<uint32_t>(maps->fID));
    }

    ObjectRef<KVCharView> fCharacter;
};

TEST_P(CharacterHasIdeaTest, AnswersForEnabledMappedIcons)
{
    const IdeaCase& c = GetParam();
    // The two mapped icons get entries, each with its own flag, so a case can enable one without
    // the other.
    Record({{Target::kIdeaIcon, c.firstEnabled}, {Target::kSecondIdeaIcon, c.secondEnabled}});
    FakeObject* const character = fWorld->Live(kCharacterKind, fCharacter->fID);
    // An empty reference gives a null pointer, which CharacterHasIdea takes as a question about
    // any icon.
    ObjectRef<KVIdeaIcon> asked = c.asked ? Find<KVIdeaIcon>(IdOf(*c.asked)) : ObjectRef<KVIdeaIcon>();
    EXPECT_EQ(CharacterHasIdea(character, fCharacter.Get(), asked.Get()), c.expected);
    // Without a live character or without its definition the answer is no, whichever icon is asked
    // for.
    EXPECT_FALSE(CharacterHasIdea(nullptr, fCharacter.Get(), asked.Get()));
    EXPECT_FALSE(CharacterHasIdea(character, nullptr, asked.Get()));
}

// With the first icon disabled and the second enabled, asking for the first gives false, for the
// second true, and for any icon true. An unmapped icon gives false even with both mapped ones
// enabled.
INSTANTIATE_TEST_SUITE_P(
    Maps, CharacterHasIdeaTest,
    testing::Values(IdeaCase{"EnabledIconAsked", true, false, Target::kIdeaIcon, true},
                    IdeaCase{"DisabledIconAsked", false, true, Target::kIdeaIcon, false},
                    IdeaCase{"SecondIconAsked", false, true, Target::kSecondIdeaIcon, true},
                    IdeaCase{"UnmappedIconAsked", true, true, Target::kUnmappedIdeaIcon, false},
                    IdeaCase{"AnyIconWithOneEnabled", false, true, std::nullopt, true},
                    IdeaCase{"AnyIconWithAllDisabled", false, false, std::nullopt, false}),
    [](const testing::TestParamInfo<IdeaCase>& info) { return std::string(info.param.name); });

// No idea map list is set on this character, so even the question for any icon is answered with
// no. The table needs no entries for that, hence no Record.
TEST_F(EnableActionTest, ACharacterWithoutIdeaMapsHasNoIdea)
{
    ObjectRef<KVCharView> character = Add(new KVCharView());
    FakeObject* const object = fWorld->Live(kCharacterKind, character->fID);
    EXPECT_FALSE(CharacterHasIdea(object, character.Get(), nullptr));
}

// Preferences that keep the inventory in view ('V') or show it on demand.
class EnableModePreferences : public DefaultPreferences {
public:
    explicit EnableModePreferences(char mode) : fMode(mode) {}
    char InventoryMode() const override { return fMode; }

private:
    char fMode;
};

// A live inventory panel, open on screen (its state word set); the inventory
// preference set by the test.
class EnableInventoryTest : public EnableActionTest {
protected:
    // The context keeps a plain pointer, so the fixture owns the preferences. The panel gets a
    // name so that an event sent to it would read "panel" and not "?".
    void LivePanel(char mode)
    {
        fPreferences = std::make_unique<EnableModePreferences>(mode);
        fWorld->fContext.fPreferences = fPreferences.get();
        FakeObject* const panel = fWorld->Live(kLowerGadgetPanelKind, kPanelId);
        panel->SetState(1);
        fNames[kPanelId] = "panel";
    }

    // Different from kOtherId, so events for the panel and for a neighbouring item can be told
    // apart.
    static constexpr int32_t kPanelId = 998;
    std::unique_ptr<Preferences> fPreferences;
};

TEST_F(EnableInventoryTest, AnItemEnabledIntoAnOpenPanelShowsAtOnce)
{
    Record({{Target::kInventoryItem, false}});
    // 'H' is the on-demand mode in these tests; the open panel is what makes the new item show at
    // once.
    LivePanel('H');
    TakeQueued();
    RunEnable(Target::kInventoryItem, true);
    EXPECT_EQ(TakeQueued(), (std::vector<std::string>{"attach inventory item", "command 1 inventory item"}));
}

// Same start as the test above but for the panel: with no row to join, no item object is made.
TEST_F(EnableInventoryTest, WithoutAPanelAnItemOnlyChangesItsEntry)
{
    Record({{Target::kInventoryItem, false}});
    RunEnable(Target::kInventoryItem, true);
    EXPECT_EQ(TakeQueued(), std::vector<std::string>{});
    EXPECT_TRUE(EntryOf(Target::kInventoryItem));
}

TEST_F(EnableInventoryTest, TheResetItemRebuildsTheRowFromTheEnabledItems)
{
    Record({{Target::kResetItem, false}});
    LivePanel('H');
    // Live but with no stored item behind it, so the rebuild ends it and does not make it again.
    fWorld->Live(kInventoryItemKind, kOtherId);
    TakeQueued();
    RunEnable(Target::kResetItem, true);
    // The old row goes first, then objects are attached for the reset item and for the stored
    // inventory item, which has no record here and still gets in. The reset item itself is then
    // commanded off.
    EXPECT_EQ(TakeQueued(), (std::vector<std::string>{"command 0 other", "detach other", "attach reset item",
                                                      "attach inventory item", "command 0 reset item"}));
}

struct InventoryDisableCase {
    const char* name;
    // Handed to LivePanel as the inventory preference: 'V' or 'H'.
    char mode;
    std::vector<std::string> posted;
};

class InventoryDisableTest : public EnableInventoryTest, public testing::WithParamInterface<InventoryDisableCase> {};

TEST_P(InventoryDisableTest, TakesTheItemOffAndLaysTheRowOutByTheMode)
{
    const InventoryDisableCase& c = GetParam();
    Record({{Target::kInventoryItem, true}});
    LivePanel(c.mode);
    // A shown neighbour, added ahead of the target, makes visible whether the rest of the row is
    // touched.
    Live({kInventoryItemKind, std::nullopt, 1});
    Live({kInventoryItemKind, Target::kInventoryItem, 1});
    TakeQueued();
    RunEnable(Target::kInventoryItem, false);
    EXPECT_EQ(TakeQueued(), c.posted);
}

// On demand, only the disabled item is taken off and ended. Kept in view, the row is laid out
// again: both items get "command 0", the disabled one is detached, and the neighbour comes back
// with "command 1" and is then greyed.
INSTANTIATE_TEST_SUITE_P(
    Modes, InventoryDisableTest,
    testing::Values(InventoryDisableCase{"OnDemand", 'H', {"command 0 inventory item", "detach inventory item"}},
                    InventoryDisableCase{"KeptInView",
                                         'V',
                                         {"command 0 other", "command 0 inventory item", "detach inventory item",
                                          "command 1 other", "grey other"}}),
    [](const testing::TestParamInfo<InventoryDisableCase>& info) { return std::string(info.param.name); });

}  // namespace
