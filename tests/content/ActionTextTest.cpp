// What reads a whole action against a small world: its text form, the
// description of an enable record's target with its place, the text forms of
// links, character views, explorables and interface items, and which objects
// an action refers to.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/KVAction.h"
#include "content/KVAssetCategory.h"
#include "content/KVAssetRef.h"
#include "content/KVAssetRefList.h"
#include "content/KVCharView.h"
#include "content/KVCharacter.h"
#include "content/KVConversation.h"
#include "content/KVCursor.h"
#include "content/KVEnabled.h"
#include "content/KVHotSpot.h"
#include "content/KVIFaceLayout.h"
#include "content/KVIcons.h"
#include "content/KVInterfaceItem.h"
#include "content/KVName.h"
#include "content/KVNav.h"
#include "content/KVNode.h"
#include "content/KVTitle.h"
#include "content/KVTrigger.h"
#include "content/KVVariable.h"
#include "content/KVView.h"
#include "content/KVViewPoint.h"
#include "tests/content/WorldTestSupport.h"

namespace KESTRO_UNITY_ID {

// An operand is a number and a kind that says how to read it. Int(5) is the value 5, while Var(5)
// is the variable whose id is 5.
Operand Int(int32_t value) { return Operand(value, Operand::kInteger); }
Operand Var(int32_t id) { return Operand(id, Operand::kVariable); }
// The index counts the arguments of the trigger's event, so its name depends on the event type:
// index 0 is Key for a key press and XCoord for a mouse click.
Operand Event(int32_t index) { return Operand(index, Operand::kEventParam); }
Operand List(int32_t id) { return Operand(id, Operand::kAssetList); }

// A node "Island", its location "Dock", view point "Pier" and view "Lookout",
// linked as the runtime links live objects; variables A and B of the title;
// an asset list "first", "second", "third"; a layout "Menu"; an enable record
// for the view. Objects a case makes are kept alive in fKeep, so that their
// links stay.
class World : public WorldFixture {
public:
    World() {
        // Comes first, as the variables and the enable record below go into the state store. A
        // constructor cannot use the fatal form of the check.
        EXPECT_TRUE(fDatabase->OpenState(GameDatabase::kModeReadWrite));
        fNode = Add(new KVNode("Island", ""));
        fLocation = Add(new KVLocaton("Dock", ""));
        fViewPoint = Add(new KVViewPoint("Pier", ""));
        fView = Add(new KVView());
        fView->SetName("Lookout");
        // Each object is linked to the one above it: view to view point, view point to location,
        // location to node. Descriptions of a place follow these links upwards, so cutting one
        // shortens the text.
        fLocation->SetNode(fNode.Get());
        fViewPoint->SetLocation(fLocation.Get());
        fView->SetViewPoint(fViewPoint.Get());
        fA = TitleVariable("A");
        fB = TitleVariable("B");
        fList = Add(new KVAssetRefList());
        // Three names, so that "first ... third" shows that the middle one is left out.
        for (const char* name : {"first", "second", "third"}) {
            ObjectRef<KVAssetRef> asset = Add(new KVAssetRef());
            asset->SetName(name);
            fList->Items().Add(*asset.Get());
            // Filled in the same order as the list, so Asset(i) is the list's entry i.
            fAssets.push_back(asset);
        }
        fLayout = Add(new KVIFaceLayout());
        fLayout->SetNameId(NameId("Menu"));
        fEnabled = ObjectRef<KVEnabled>(new KVEnabled(), kAdoptRef);
        // The enable record lives in the state store, unlike the view it points at, which is in
        // the content store.
        fDatabase->StateStore().AddObject(fEnabled.Get(), 1, 0);
        fEnabled->SetTarget(fView.Get());
    }

    // Makes a variable that text forms show as "Title::A". It goes into the state store, which
    // gives it the id that Var needs.
    ObjectRef<KVVariable> TitleVariable(const char* name) {
        ObjectRef<KVVariable> variable(new KVVariable(), kAdoptRef);
        fDatabase->StateStore().AddObject(variable.Get(), 1, 0);
        variable->SetName(name);
        // Makes the title the owner by its class alone; no single title object is named.
        variable->fOwnerClass = KVTitle::kClassId;
        return variable;
    }

    // A new KVName holding text.
    static uint32_t NameId(const char* text) {
        const String name(text);
        return SetNameTexts(NameDatabase(nullptr), &name, nullptr, 0);
    }

    // Adds object to the content store and keeps it alive for the test.
    template <class T>
    T* Keep(T* object) {
        // Add's own reference ends with this statement, so a second one is stored. Holding it as
        // CNeoPersist lets one vector keep objects of all classes, and the raw pointer returned
        // stays good as long as the fixture.
        fKeep.push_back(ObjectRef<CNeoPersist>(Add(object).Get()));
        return object;
    }

    // The ids are what operands and records store, so a case passes these rather than the objects.
    int32_t A() const { return fA->fID; }
    int32_t B() const { return fB->fID; }
    int32_t ViewId() const { return fView->fID; }
    int32_t NodeId() const { return fNode->fID; }
    int32_t LocationId() const { return fLocation->fID; }
    int32_t ViewPointId() const { return fViewPoint->fID; }
    int32_t LayoutId() const { return fLayout->fID; }
    int32_t EnabledId() const { return fEnabled->fID; }
    KVVariable* VariableA() { return fA.Get(); }
    KVView* View() { return fView.Get(); }
    KVNode* Node() { return fNode.Get(); }
    KVLocaton* Location() { return fLocation.Get(); }
    KVViewPoint* ViewPoint() { return fViewPoint.Get(); }
    // The index is not checked and must be below 3, the number of assets the constructor makes.
    KVAssetRef* Asset(size_t index = 0) { return fAssets[index].Get(); }
    KVAssetRefList* AssetList() { return fList.Get(); }
    KVIFaceLayout* Layout() { return fLayout.Get(); }
    KVEnabled* Enabled() { return fEnabled.Get(); }

    // A character view of "Ann" in the view.
    KVCharView* AnnInTheView() {
        auto* ann = Keep(new KVCharacter("Ann", ""));
        auto* charView = Keep(new KVCharView());
        // The character is referred to by id, so it has to be in the store to be found, while the
        // view is linked by pointer. Each call makes a new character and a new character view.
        charView->SetCharacterId(static_cast<uint32_t>(ann->fID));
        charView->SetView(fView.Get());
        return charView;
    }
    KVCursor* Cursor(const char* name) { return Keep(new KVCursor(name, "")); }
    // A view that no store holds: its id is 0.
    KVView* UnsavedView() {
        auto* view = new KVView();
        // Kept alive like the others but never added to a store. The reference takes over the
        // count the new object starts with.
        fKeep.push_back(ObjectRef<CNeoPersist>(view, kAdoptRef));
        return view;
    }

protected:
    ObjectRef<KVNode> fNode;
    ObjectRef<KVLocaton> fLocation;
    ObjectRef<KVViewPoint> fViewPoint;
    ObjectRef<KVView> fView;
    ObjectRef<KVVariable> fA;
    ObjectRef<KVVariable> fB;
    ObjectRef<KVAssetRefList> fList;
    std::vector<ObjectRef<KVAssetRef>> fAssets;
    ObjectRef<KVIFaceLayout> fLayout;
    ObjectRef<KVEnabled> fEnabled;
    // Declared last and so destroyed first: what a case made is released before the world it links
    // to.
    std::vector<ObjectRef<CNeoPersist>> fKeep;
};

class AssetListOperandTest : public World {};

// The first and the last name; a walk already on the list stays where it was.
TEST_F(AssetListOperandTest, ShowsFirstAndLastAndLeavesTheWalkWhereItWas) {
    // The list holds its position itself, so a reader that moves it disturbs whoever is walking
    // the list. The test puts a walk on the middle entry and then asks for the text.
    RefListCursorScope walk(&AssetList()->Items());
    AssetList()->Items().ToIndex(1);
    SafeString text;
    // Getting this text means visiting both ends of the list, away from entry 1.
    EXPECT_STREQ(List(AssetList()->fID).GetText(text, KVTrigger::kMouseClick).Text(), "first ... third");
    // The position must be put back, not left at the last entry.
    EXPECT_EQ(AssetList()->Items().CurrentIndex(), 1);

    ObjectRef<KVAssetRefList> single = Add(new KVAssetRefList());
    single->Items().Add(*Asset(1));
    // With one entry, first and last are the same, and the name is shown once without the dots.
    EXPECT_STREQ(List(single->fID).GetText(text, KVTrigger::kMouseClick).Text(), "second");
    ObjectRef<KVAssetRefList> empty = Add(new KVAssetRefList());
    // The string still holds "second" from the call before, so an empty list must clear it and not
    // just add nothing.
    EXPECT_STREQ(List(empty->fID).GetText(text, KVTrigger::kMouseClick).Text(), "");

    EXPECT_EQ(List(AssetList()->fID).GetFirstAsset().Get(), Asset(0));
    EXPECT_TRUE(List(empty->fID).GetFirstAsset().IsNull());
    // An id that names no list gives a null reference, the same answer as an empty list.
    EXPECT_TRUE(List(987654).GetFirstAsset().IsNull());
}

// Needs no world: these conversions work on the operand's number and kind alone.
TEST(OperandReferences, LocalsAndEventArgumentsGoByTheirCodes) {
    Operand operand;
    operand.SetLocal(LocalVariable(kCharacterLocal, 3));
    // A local is packed into one number with its kind in the ten-thousands: a character local with
    // index 3 is 20000 + 3 = 20003. Reading it back must split it the same way.
    EXPECT_EQ(operand, Operand(20003, Operand::kLocal));
    EXPECT_EQ(operand.GetLocal(), LocalVariable(kCharacterLocal, 3));
    operand.SetEventParam(EventParamRef(4));
    // The event argument goes in as its bare index, and the operand's kind changes with it.
    // Otherwise 4 would still be read as a local.
    EXPECT_EQ(operand, Operand(4, Operand::kEventParam));
    EXPECT_EQ(operand.GetEventParam().GetIndex(), 4u);
}

// --- The action's text form.

struct ActionTextCase {
    const char* fName;
    // Fills a new action, which starts as a statement with no record. The setters change its kind
    // as they are called, so few cases set the kind themselves.
    std::function<void(KVAction&, World&)> fBuild;
    // Matters only where an operand is an event argument, whose name is looked up by event type.
    uint32_t fEventType;
    const char* fText;
};

class ActionTextTest : public World, public testing::WithParamInterface<ActionTextCase> {};

TEST_P(ActionTextTest, ShowsWhatTheActionDoes) {
    const ActionTextCase& c = GetParam();
    ObjectRef<KVAction> action(new KVAction(), kAdoptRef);
    c.fBuild(*action.Get(), *this);
    // Starts with text in it to show that GetText replaces what is there and does not add to it.
    SafeString text("left over");
    // Compares addresses: the call must give back the caller's own string, so that it can be used
    // within an expression.
    EXPECT_EQ(&action->GetText(text, c.fEventType), &text);
    EXPECT_STREQ(text.Text(), c.fText);
}

// The expected texts also pin down the spacing. A part that cannot be found is empty but keeps the
// blank before it, as in "Display " without a layout, while levels missing from a view leave no
// gap.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ActionTextTest,
    testing::Values(
        ActionTextCase{"ConditionThenStatement",
                       [](KVAction& a, World& w) {
                           auto& t = w;
                           a.SetStatementLeft(Var(t.B()));
                           // Operator 3 is "+=". Setting no operator leaves 0, which shows as "=".
                           a.SetStatementOperator(3);
                           a.SetStatementRight(Int(1));
                           // The condition is set after the statement but lies in front of it in
                           // the record, so the statement's fields have to move up by 12 bytes and
                           // still read "Title::B += 1".
                           a.SetConditionLeft(Var(t.A()));
                           a.SetConditionRight(Int(3));
                       },
                       KVTrigger::kMouseClick, "If Title::A = 3 then Title::B += 1"},
        ActionTextCase{"IncrementShowsNoRightSide",
                       [](KVAction& a, World& w) {
                           a.SetStatementLeft(Var(w.B()));
                           a.SetStatementOperator(1);
                           // Set on purpose and not shown: "++" takes no right side, even when the
                           // record holds one.
                           a.SetStatementRight(Int(5));
                       },
                       KVTrigger::kMouseClick, "Title::B ++"},
        ActionTextCase{"EventArgumentNamedByTheEventType",
                       [](KVAction& a, World& w) {
                           a.SetStatementLeft(Var(w.B()));
                           // Argument 0 reads Event::Key because the case's event is a key press.
                           // The callout case below uses the same index with a mouse click and
                           // gets Event::XCoord.
                           a.SetStatementRight(Event(0));
                       },
                       KVTrigger::kKeyPress, "Title::B = Event::Key"},
        ActionTextCase{"PeriodicTimerStart",
                       [](KVAction& a, World&) {
                           // No kind is set here: the timer's setter turns the new statement into
                           // a timer. The verb is left at 0, "Start".
                           a.SetTimerId(2);
                           // The text shows the bare count of milliseconds, 1500, with no unit.
                           a.SetTimerDuration(Milliseconds(1500));
                           a.SetTimerPeriodic(true);
                       },
                       KVTrigger::kMouseClick, "Start Timer 2 expires: 1500 (periodic)"},
        ActionTextCase{"TimerStopShowsNoDuration",
                       [](KVAction& a, World&) {
                           a.SetTimerId(2);
                           a.SetTimerDuration(Milliseconds(1500));
                           a.SetTimerPeriodic(true);
                           // Verb 1 is "Stop". Duration and period stay in the record, but a
                           // stopped timer shows neither.
                           a.SetTimerVerb(1);
                       },
                       KVTrigger::kMouseClick, "Stop Timer 2"},
        ActionTextCase{"AssetListFirstAndLast",
                       [](KVAction& a, World& w) {
                           // The second argument says whether the asset has a position. False
                           // gives the plain asset kind, so the text ends after the names.
                           a.SetAssetList(List(w.AssetList()->fID), false);
                           a.SetAssetVerb(2);
                       },
                       KVTrigger::kMouseClick, "Play/Display (loop) first ... third"},
        ActionTextCase{"PositionedAsset",
                       [](KVAction& a, World& w) {
                           // True gives the positioned kind, which has room for the point set
                           // below.
                           a.SetAssetList(List(w.AssetList()->fID), true);
                           a.SetAssetVerb(0);
                           // A negative coordinate must keep its sign: each is stored in 16 bits,
                           // where -3 is 0xFFFD.
                           a.SetPosition(Point(-3, 40));
                       },
                       KVTrigger::kMouseClick, "Preload first ... third at -3, 40"},
        ActionTextCase{"VerbPastTheTableShowsNothing",
                       [](KVAction& a, World&) {
                           // List 0 names no list and verb 9 is past the table, whose last entry
                           // is 4. Both parts are empty, and only the blank between them is left.
                           a.SetAssetList(List(0), false);
                           a.SetAssetVerb(9);
                       },
                       KVTrigger::kMouseClick, " "},
        ActionTextCase{"CalloutWithoutArguments", [](KVAction& a, World&) { a.SetFunctionName("Beep"); },
                       KVTrigger::kMouseClick, "Beep()"},
        ActionTextCase{"CalloutArgumentsJoinedBare",
                       [](KVAction& a, World&) {
                           a.SetFunctionName("Go");
                           // Set before the arguments, as it gives the record room for them: 16 +
                           // 5 * 2 = 26 bytes.
                           a.SetArgumentCount(2);
                           a.SetArgument(0, Int(1));
                           // The arguments are joined by a comma with no blank after it.
                           a.SetArgument(1, Event(0));
                       },
                       KVTrigger::kMouseClick, "Go(1,Event::XCoord)"},
        ActionTextCase{"SetViewEveryLevel",
                       [](KVAction& a, World& w) {
                           auto& t = w;
                           // The ids are set in another order than they are shown. The text runs
                           // from the node down to the view.
                           a.SetViewId(t.ViewId());
                           a.SetNodeId(t.NodeId());
                           a.SetLocationId(t.LocationId());
                           a.SetViewPointId(t.ViewPointId());
                       },
                       KVTrigger::kMouseClick, "Set view Island Dock Pier Lookout"},
        ActionTextCase{"SetViewWithoutNodeAndLocation",
                       [](KVAction& a, World& w) {
                           auto& t = w;
                           a.SetViewId(t.ViewId());
                           // Node and location stay unset and are left out without extra blanks.
                           // They are not filled in from the links either, although the view point
                           // is linked to Dock.
                           a.SetViewPointId(t.ViewPointId());
                       },
                       KVTrigger::kMouseClick, "Set view Pier Lookout"},
        ActionTextCase{"InterfaceUnshow",
                       [](KVAction& a, World& w) {
                           a.SetInterfaceLayoutId(w.LayoutId());
                           // Verb 1 is "Unshow"; the layout contributes its name, "Menu".
                           a.SetInterfaceVerb(1);
                       },
                       KVTrigger::kMouseClick, "Unshow Menu"},
        ActionTextCase{"InterfaceWithoutLayout", [](KVAction& a, World&) { a.SetInterfaceVerb(0); },
                       KVTrigger::kMouseClick, "Display "},
        ActionTextCase{"EnableDescribesTheTarget",
                       [](KVAction& a, World& w) {
                           // The action names the enable record, not the view. The text goes on
                           // from the record to its target and takes that target's whole
                           // description.
                           a.SetEnableRecordId(w.EnabledId());
                           a.SetEnable(true);
                       },
                       KVTrigger::kMouseClick, "Enable View: Island,Dock,Pier,Lookout"},
        ActionTextCase{"DisableWithoutRecord", [](KVAction& a, World&) { a.SetEnableRecordId(987654); },
                       KVTrigger::kMouseClick, "Disable "},
        ActionTextCase{"NoKindShowsNothingEvenWithACondition",
                       [](KVAction& a, World&) {
                           a.SetConditionLeft(Int(1));
                           // Set last, so the condition is already in place when the kind becomes
                           // one that does not exist. The text is then wholly empty, without even
                           // an "If".
                           a.SetKind(9);
                       },
                       KVTrigger::kMouseClick, ""}),
    [](const testing::TestParamInfo<ActionTextCase>& info) { return std::string(info.param.fName); });

// --- Descriptions of enable targets, and the text forms they use.

struct DescriptionCase {
    const char* fName;
    // Makes the target and points the record at it; answers the object
    // whose id "{id}" in the text stands for, or null.
    std::function<CNeoPersist*(KVEnabled&, World&)> fTarget;
    // May contain "{id}" once, for an id that is known only when the test runs.
    const char* fText;
};

class EnabledDescriptionTest : public World, public testing::WithParamInterface<DescriptionCase> {};

// Puts the object's id in place of the first "{id}". With id 12, "DB ID: {id}L: 1" becomes "DB ID:
// 12L: 1". A text without the mark, or a null object, is left as it is.
std::string Expected(const char* text, const CNeoPersist* object) {
    std::string expected = text;
    const size_t at = expected.find("{id}");
    // The 4 is the length of "{id}".
    if (at != std::string::npos && object != nullptr) expected.replace(at, 4, std::to_string(object->fID));
    return expected;
}

TEST_P(EnabledDescriptionTest, LabelPlaceAndText) {
    const DescriptionCase& c = GetParam();
    // A local record that no store holds, which is why GetDescription is handed the database to
    // find the target in.
    KVEnabled enabled;
    // Must run before the description is asked for, as it makes the target and points the record
    // at it.
    CNeoPersist* shown = c.fTarget(enabled, *this);
    // The old text matters most for the cases that expect nothing: they must clear the string, not
    // leave it alone.
    SafeString text("left over");
    EXPECT_EQ(&enabled.GetDescription(text, fDatabase.get()), &text);
    EXPECT_EQ(std::string(text.Text()), Expected(c.fText, shown));
}

// The target of e: the object of the world or a new one kept alive.
CNeoPersist* Target(KVEnabled& e, CNeoPersist* object) {
    // The record keeps its target by class and id, so the object must have been added to a store
    // before it is passed in.
    e.SetTarget(object);
    return object;
}

// A description is the class's label, then the place from the node down, then the target's own
// text, joined by commas. The place reaches up only as far as the links do, so a cut link drops
// everything above it. A target with no label, or one that is not found, gives an empty text.
INSTANTIATE_TEST_SUITE_P(
    Classes, EnabledDescriptionTest,
    testing::Values(
        DescriptionCase{"Title",
                        [](KVEnabled& e, World& w) {
                            return Target(e, w.Keep(new KVTitle("Kestro", "")));
                        },
                        "Title: Kestro"},
        DescriptionCase{"Node", [](KVEnabled& e, World& w) { return Target(e, w.Node()); },
                        "Node: Island"},
        DescriptionCase{"LocationInItsNode",
                        [](KVEnabled& e, World& w) { return Target(e, w.Location()); },
                        "Location: Island,Dock"},
        DescriptionCase{"LocationWhoseNodeIsNotLive",
                        [](KVEnabled& e, World& w) {
                            // Cuts the topmost link: the text starts at the location, with no
                            // empty part or comma before it.
                            w.Location()->SetNode(nullptr);
                            return Target(e, w.Location());
                        },
                        "Location: Dock"},
        DescriptionCase{"ViewPoint",
                        [](KVEnabled& e, World& w) { return Target(e, w.ViewPoint()); },
                        "ViewPoint: Island,Dock,Pier"},
        DescriptionCase{"ViewWhoseViewPointHasNoLocation",
                        [](KVEnabled& e, World& w) {
                            // The node is reached only through the location, so cutting this one
                            // link takes both Island and Dock out of the text.
                            w.ViewPoint()->SetLocation(nullptr);
                            return Target(e, w.View());
                        },
                        "View: Pier,Lookout"},
        DescriptionCase{"Character",
                        [](KVEnabled& e, World& w) {
                            return Target(e, w.Keep(new KVCharacter("Ann", "")));
                        },
                        "Char: Ann"},
        DescriptionCase{"PlayerHasNoLabel",
                        [](KVEnabled& e, World& w) {
                            // The player has a name, "Me", but its class has no label, and without
                            // one not even the name is shown.
                            return Target(e, w.Keep(new KVPlayer("Me", "")));
                        },
                        ""},
        DescriptionCase{"CharViewInTheView",
                        [](KVEnabled& e, World& w) { return Target(e, w.AnnInTheView()); },
                        "CharView: Island,Dock,Pier,Lookout,Ann"},
        DescriptionCase{"CharViewWithoutCharacter",
                        [](KVEnabled& e, World& w) {
                            // Has neither character nor view: there is no place to show, and the
                            // rectangle stands in for the missing name.
                            auto* charView = w.Keep(new KVCharView());
                            // The rectangle's order is left, top, right, bottom, as the expected
                            // text shows.
                            charView->SetBounds(IdRect(Rect(0, 90, 140, 330), 0));
                            return Target(e, charView);
                        },
                        "CharView: No char specified (Rect L: 0 T: 90 R: 140 B: 330)"},
        DescriptionCase{"ConversationOfACharView",
                        [](KVEnabled& e, World& w) {
                            auto& t = w;
                            auto* conversation = t.Keep(new KVConversation());
                            conversation->SetNameId(World::NameId("Hello"));
                            // The longest chain: the conversation leads to the character view,
                            // which gives both the name Ann and, through its view, the four levels
                            // of the place.
                            conversation->SetCharView(t.AnnInTheView());
                            return Target(e, conversation);
                        },
                        "Conversation: Island,Dock,Pier,Lookout,Ann,Hello"},
        DescriptionCase{"NavWithANamedHotSpot",
                        [](KVEnabled& e, World& w) {
                            auto& t = w;
                            auto* hotSpot = t.Keep(new KVHotSpot());
                            // The link has no name of its own and shows the hot spot's.
                            hotSpot->SetNameId(World::NameId("Door"));
                            auto* nav = t.Keep(new KVNav());
                            nav->SetHotSpotId(static_cast<uint32_t>(hotSpot->fID));
                            // The place comes from the view the link is on; the hot spot gives
                            // only the name.
                            nav->SetView(t.View());
                            return Target(e, nav);
                        },
                        "Nav: Island,Dock,Pier,Lookout,Door"},
        DescriptionCase{"AssetWithItsCategory",
                        [](KVEnabled& e, World& w) {
                            auto& t = w;
                            auto* other = t.Keep(new KVAssetCategory());
                            // A second category with another number, so that taking the first
                            // category found would show "Speech" and fail.
                            other->SetCategoryNumber(2);
                            other->SetNameId(World::NameId("Speech"));
                            auto* category = t.Keep(new KVAssetCategory());
                            category->SetCategoryNumber(3);
                            category->SetNameId(World::NameId("Music"));
                            // The asset names its category by the category's number, 3, not by its
                            // id.
                            t.Asset()->SetCategoryNumber(3);
                            return Target(e, t.Asset());
                        },
                        "Asset: first (Music)"},
        DescriptionCase{"AssetWhoseCategoryIsMissing",
                        [](KVEnabled& e, World& w) {
                            // No category has number 7: the parentheses are left out along with
                            // the name.
                            w.Asset()->SetCategoryNumber(7);
                            return Target(e, w.Asset());
                        },
                        "Asset: first"},
        DescriptionCase{"ExplorableWithItsCursor",
                        [](KVEnabled& e, World& w) {
                            auto& t = w;
                            auto* explorable = t.Keep(new KVExplorable());
                            // The id stored with the rectangle is the cursor's, and the cursor's
                            // name is what the explorable shows after its place.
                            explorable->SetBounds(IdRect(Rect(1, 2, 3, 4), static_cast<uint32_t>(t.Cursor("Hand")->fID)));
                            explorable->SetView(t.View());
                            return Target(e, explorable);
                        },
                        "Explorable: Island,Dock,Pier,Lookout,Hand (Rect: L: 1 T: 2 R: 3 B: 4)"},
        DescriptionCase{"HotSpot",
                        [](KVEnabled& e, World& w) {
                            auto* hotSpot = w.Keep(new KVHotSpot());
                            // A hot spot is described by its name alone, with no place before it.
                            hotSpot->SetNameId(World::NameId("Door"));
                            return Target(e, hotSpot);
                        },
                        "HotSpot: Door"},
        DescriptionCase{"Cursor", [](KVEnabled& e, World& w) { return Target(e, w.Cursor("Hand")); },
                        "Cursor: Hand"},
        DescriptionCase{"EvidenceIcon",
                        [](KVEnabled& e, World& w) {
                            auto* icon = w.Keep(new KVEvidenceIcon());
                            // Both icon classes show their name in the same way; the label is what
                            // differs.
                            icon->SetNameId(static_cast<int32_t>(World::NameId("Key")));
                            return Target(e, icon);
                        },
                        "EvidenceIcon: Key"},
        DescriptionCase{"InventoryIcon",
                        [](KVEnabled& e, World& w) {
                            auto* icon = w.Keep(new KVInventory());
                            icon->SetNameId(static_cast<int32_t>(World::NameId("Key")));
                            return Target(e, icon);
                        },
                        "InventoryIcon: Key"},
        DescriptionCase{"InterfaceItemWithoutAssets",
                        [](KVEnabled& e, World& w) {
                            auto* item = w.Keep(new KVInterfaceItem());
                            // The -1 shows that edges keep their sign. The expected text has no
                            // blank between the id and "L:".
                            item->SetBounds(IdRect(Rect(-1, 2, 3, 4), 0));
                            // Passing the item on lets the test put its id where the expected text
                            // has "{id}".
                            return Target(e, item);
                        },
                        "InterfaceItem: DB ID: {id}L: -1 T: 2 R: 3 B: 4"},
        DescriptionCase{"MissingTarget",
                        [](KVEnabled& e, World&) -> CNeoPersist* {
                            // Class and id are written straight into the record, as there is no
                            // object to hand to SetTarget. Without a target even the label "View:
                            // " must be missing.
                            e.fTargetClass = KVView::kClassId;
                            e.fTargetId = 987654;
                            return nullptr;
                        },
                        ""}),
    [](const testing::TestParamInfo<DescriptionCase>& info) { return std::string(info.param.fName); });

struct OwnTextCase {
    const char* fName;
    // Makes the object; answers its text form and the object "{id}" names.
    std::function<SafeString(World&, CNeoPersist*&)> fText;
    const char* fExpected;
};

class OwnTextTest : public World, public testing::WithParamInterface<OwnTextCase> {};

TEST_P(OwnTextTest, TextForm) {
    CNeoPersist* shown = nullptr;
    // Has to run before Expected is called, because it also fills in the object whose id that call
    // uses.
    const SafeString text = GetParam().fText(*this, shown);
    EXPECT_EQ(std::string(text.Text()), Expected(GetParam().fExpected, shown));
}

// A link on a nameless hot spot over (260, 90, 380, 330) with the cursor named
// cursor (none for null), leading to destination (0 for none).
SafeString NavText(World& t, const char* cursor, int32_t destination) {
    // The hot spot is left nameless on purpose: a name would be the whole text and hide the
    // cursor, destination and rectangle.
    auto* hotSpot = t.Keep(new KVHotSpot());
    hotSpot->SetRect(Rect(260, 90, 380, 330));
    // With no cursor the text starts with the blank that would have followed the cursor's name.
    if (cursor != nullptr) hotSpot->Bounds().SetCursorId(static_cast<uint32_t>(t.Cursor(cursor)->fID), hotSpot);
    auto* nav = t.Keep(new KVNav());
    nav->SetHotSpotId(static_cast<uint32_t>(hotSpot->fID));
    // The id is stored as given. One that names no view, such as 987654, leaves out the "(Dest:
    // ...)" part.
    nav->SetDestViewId(static_cast<uint32_t>(destination));
    SafeString text;
    // GetText answers with a reference to the local string, and returning by value copies it
    // before it goes away.
    return nav->GetText(text);
}

// These call the objects' own text forms, without the label and place that a description adds.
INSTANTIATE_TEST_SUITE_P(
    Classes, OwnTextTest,
    testing::Values(
        OwnTextCase{"NavWithoutHotSpot",
                    [](World& w, CNeoPersist*&) {
                        SafeString text("left over");
                        // A link without a hot spot must clear the old text and show nothing, not
                        // even an empty rectangle.
                        return w.Keep(new KVNav())->GetText(text);
                    },
                    ""},
        OwnTextCase{"NavOnANamedHotSpotIsTheName",
                    [](World& w, CNeoPersist*&) {
                        auto& t = w;
                        auto* hotSpot = t.Keep(new KVHotSpot());
                        // Given a rectangle to show that the name replaces it: the text is "Door"
                        // and no more.
                        hotSpot->SetRect(Rect(260, 90, 380, 330));
                        hotSpot->SetNameId(World::NameId("Door"));
                        auto* nav = t.Keep(new KVNav());
                        nav->SetHotSpotId(static_cast<uint32_t>(hotSpot->fID));
                        SafeString text;
                        return nav->GetText(text);
                    },
                    "Door"},
        OwnTextCase{"NavCursorDestinationAndRectangle",
                    [](World& w, CNeoPersist*&) {
                        auto& t = w;
                        // The destination is shown with its whole place, following the same links
                        // upwards as the descriptions do.
                        return NavText(t, "Arrow", t.ViewId());
                    },
                    "Arrow (Dest: Island,Dock,Pier,Lookout) (Rect L: 260 T: 90 R: 380 B: 330)"},
        OwnTextCase{"NavWithoutCursorOrDestination",
                    [](World& w, CNeoPersist*&) { return NavText(w, nullptr, 987654); },
                    " (Rect L: 260 T: 90 R: 380 B: 330)"},
        OwnTextCase{"NavDestinationWithoutViewPoint",
                    [](World& w, CNeoPersist*&) {
                        auto& t = w;
                        // With its view point gone the destination shows only its own name,
                        // "Lookout".
                        t.View()->SetViewPoint(nullptr);
                        return NavText(t, nullptr, t.ViewId());
                    },
                    " (Dest: Lookout) (Rect L: 260 T: 90 R: 380 B: 330)"},
        OwnTextCase{"CharViewOfACharacterWithoutName",
                    [](World& w, CNeoPersist*&) {
                        auto& t = w;
                        // The character exists but has no name, which is not the same as having
                        // none: the text is empty, without the "No char specified" of the other
                        // case.
                        auto* nameless = t.Keep(new KVCharacter());
                        auto* charView = t.Keep(new KVCharView());
                        charView->SetCharacterId(static_cast<uint32_t>(nameless->fID));
                        // Must not appear, as the rectangle is shown only when no character is
                        // given.
                        charView->SetBounds(IdRect(Rect(0, 90, 140, 330), 0));
                        SafeString text("left over");
                        return charView->GetText(text);
                    },
                    ""},
        OwnTextCase{"ExplorableWithoutCursor",
                    [](World& w, CNeoPersist*&) {
                        auto* explorable = w.Keep(new KVExplorable());
                        // No cursor has this id, so the text starts with a blank followed by the
                        // rectangle.
                        explorable->SetBounds(IdRect(Rect(1, 2, 3, 4), 987654));
                        SafeString text;
                        return explorable->GetText(text);
                    },
                    " (Rect: L: 1 T: 2 R: 3 B: 4)"},
        OwnTextCase{"InterfaceItemStartsWithItsFirstAsset",
                    [](World& w, CNeoPersist*& shown) {
                        auto& t = w;
                        auto* item = t.Keep(new KVInterfaceItem());
                        // The list gives the name of its first asset, "first", in front of the id;
                        // an item without a list starts at "DB ID".
                        item->SetAssetListId(static_cast<uint32_t>(t.AssetList()->fID));
                        item->SetBounds(IdRect(Rect(1, 2, 3, 4), 0));
                        // Handed back so that the test can put the item's id into the expected
                        // text.
                        shown = item;
                        SafeString text;
                        return item->GetText(text);
                    },
                    "first DB ID: {id}L: 1 T: 2 R: 3 B: 4"}),
    [](const testing::TestParamInfo<OwnTextCase>& info) { return std::string(info.param.fName); });

// --- What an action refers to.

struct RefersCase {
    const char* fName;
    std::function<void(KVAction&, World&)> fBuild;
    // Called after the action is built, so an object made here cannot already be in what the
    // action names.
    std::function<CNeoPersist*(World&)> fObject;
    bool fRefers;
};

class ActionRefersToTest : public World, public testing::WithParamInterface<RefersCase> {};

TEST_P(ActionRefersToTest, ByKindAndOperands) {
    const RefersCase& c = GetParam();
    ObjectRef<KVAction> action(new KVAction(), kAdoptRef);
    c.fBuild(*action.Get(), *this);
    // Both answers are tested, so that neither a RefersTo that always says yes nor one that always
    // says no could pass.
    EXPECT_EQ(action->RefersTo(c.fObject(*this)), c.fRefers);
}

// The kind decides what class an id belongs to: the view's id in an enable record does not name
// the view. An asset action refers both to its list and to the assets in it. A Set View action
// with no record reads its view id as 0, which matches a view that was never stored. A node is not
// reported even when the record holds its id.
INSTANTIATE_TEST_SUITE_P(
    Classes, ActionRefersToTest,
    testing::Values(
        RefersCase{"SetViewNamesTheView", [](KVAction& a, World& w) { a.SetViewId(w.ViewId()); },
                   [](World& w) -> CNeoPersist* { return w.View(); }, true},
        RefersCase{"EnableWithTheViewsIdIsNoView",
                   [](KVAction& a, World& w) { a.SetEnableRecordId(w.ViewId()); },
                   [](World& w) -> CNeoPersist* { return w.View(); }, false},
        RefersCase{"AssetOfTheList",
                   [](KVAction& a, World& w) { a.SetAssetList(List(w.AssetList()->fID), false); },
                   [](World& w) -> CNeoPersist* { return w.Asset(2); }, true},
        RefersCase{"AssetOutsideTheList",
                   [](KVAction& a, World& w) { a.SetAssetList(List(w.AssetList()->fID), true); },
                   [](World& w) -> CNeoPersist* { return w.Keep(new KVAssetRef()); }, false},
        RefersCase{"PositionedAssetNamesTheList",
                   [](KVAction& a, World& w) { a.SetAssetList(List(w.AssetList()->fID), true); },
                   [](World& w) -> CNeoPersist* { return w.AssetList(); }, true},
        RefersCase{"EnableRecord",
                   [](KVAction& a, World& w) { a.SetEnableRecordId(w.EnabledId()); },
                   [](World& w) -> CNeoPersist* { return w.Enabled(); }, true},
        RefersCase{"InterfaceLayout",
                   [](KVAction& a, World& w) { a.SetInterfaceLayoutId(w.LayoutId()); },
                   [](World& w) -> CNeoPersist* { return w.Layout(); }, true},
        RefersCase{"VariableAsCalloutArgument",
                   [](KVAction& a, World& w) {
                       a.SetArgumentCount(2);
                       a.SetArgument(0, Int(1));
                       // The variable is the second argument, after an integer, so a search that
                       // stopped at the first would miss it.
                       a.SetArgument(1, Var(w.A()));
                   },
                   [](World& w) -> CNeoPersist* { return w.VariableA(); }, true},
        RefersCase{"VariableOnTheConditionsRight",
                   [](KVAction& a, World& w) {
                       // A timer names no object itself, so the variable can be found only through
                       // the condition.
                       a.SetTimerId(1);
                       a.SetConditionRight(Var(w.A()));
                   },
                   [](World& w) -> CNeoPersist* { return w.VariableA(); }, true},
        RefersCase{"VariableOnTheStatementsRight",
                   [](KVAction& a, World& w) { a.SetStatementRight(Var(w.A())); },
                   [](World& w) -> CNeoPersist* { return w.VariableA(); }, true},
        RefersCase{"LocalWithTheVariablesNumber",
                   [](KVAction& a, World& w) {
                       // Same number as the variable's id but another operand kind: the number
                       // alone must not count as a reference.
                       a.SetStatementLeft(Operand(w.A(), Operand::kLocal));
                   },
                   [](World& w) -> CNeoPersist* { return w.VariableA(); }, false},
        RefersCase{"IntegerWithTheVariablesNumber",
                   [](KVAction& a, World& w) {
                       a.SetFunctionName("Go");
                       a.SetArgumentCount(1);
                       // An integer that happens to equal the variable's id is just a value.
                       a.SetArgument(0, Int(w.A()));
                   },
                   [](World& w) -> CNeoPersist* { return w.VariableA(); }, false},
        RefersCase{"SetViewWithoutRecordNamesViewZero", [](KVAction& a, World&) { a.fKind = KVAction::kSetView; },
                   [](World& w) -> CNeoPersist* { return w.UnsavedView(); },
                   true},
        RefersCase{"NodeIsNeverNamed",
                   [](KVAction& a, World& w) { a.SetNodeId(w.NodeId()); },
                   [](World& w) -> CNeoPersist* { return w.Node(); }, false}),
    [](const testing::TestParamInfo<RefersCase>& info) { return std::string(info.param.fName); });

}  // namespace
