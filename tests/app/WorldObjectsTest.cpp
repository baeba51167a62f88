// The world's live objects on the test title, driven through the
// application's queue: the Set View execution replacing only the levels that
// change, GoToView twice in one turn, the parent links the node and location
// objects keep while they live, the title object without a title and the
// events its title fires, and the explorable area's rolls, pointer and
// outline.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/GameFlow.h"
#include "content/KVAction.h"
#include "content/KVAssetRef.h"
#include "content/KVCharView.h"
#include "content/KVCursor.h"
#include "content/KVIcons.h"
#include "content/KVNode.h"
#include "content/KVTitle.h"
#include "content/KVVariable.h"
#include "content/ParentLookups.h"
#include "game/CalloutTable.h"
#include "runtime/ActionRunner.h"
#include "runtime/CarriedItem.h"
#include "runtime/ExplorableAreaObject.h"
#include "runtime/GoToView.h"
#include "runtime/InventoryObjects.h"
#include "runtime/NodeObject.h"
#include "runtime/TitleObject.h"
#include "screens/LocationObject.h"
#include "screens/ScreenManager.h"
#include "tests/app/AppFixture.h"

namespace KESTRO_UNITY_ID {

// A place in the world: the ids of a node, location, view point and view.
struct Place {
    int32_t node = 0;
    int32_t location = 0;
    int32_t viewPoint = 0;
    int32_t view = 0;
};

class WorldObjectsTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
    }
    void TearDown() override
    {
        if (fStarted) {
            fApplication->SetDispatchObserver({});
            Finish();
        }
        AppFixture::TearDown();
    }

    // The title's opening is a callout.
    const CalloutDispatchScope fCallouts;

    void StartTitle(const Edits& edits = {})
    {
        Install(edits);
        Start();
        ASSERT_TRUE(StartUntil("SetUpCursors"));
        fStarted = true;
        fApplication->ProcessEventQueue();
        fApplication->SetDispatchObserver([this](ScreenEvent& event) {
            const RuntimeObject* const target = event.GetTarget();
            fEvents.push_back(event.GetKind());
            if (target == nullptr) return;
            const int32_t kind = target->GetKind();
            if (event.GetKind() == kActivationEvent && kind >= kNodeKind && kind <= kViewKind) fMade.push_back(kind);
            if (event.GetKind() == kDeactivationEvent && kind >= kNodeKind && kind <= kViewKind) fEnded.push_back(kind);
            if (event.GetKind() == kActivationEvent && kind == kActionRunnerKind) {
                ++fRunners;
                const auto* const runner = dynamic_cast<const ActionRunner*>(target);
                if (runner != nullptr && runner->GetAction() != nullptr &&
                    runner->GetAction()->GetActionKind() == KVAction::kSetView) {
                    ++fSetViews;
                }
            }
        });
    }
    void Forget()
    {
        fEvents.clear();
        fMade.clear();
        fEnded.clear();
        fRunners = 0;
        fSetViews = 0;
    }
    RuntimeObjectTable& Table() { return *fApplication->RuntimeObjects(); }
    EventQueue& Queue() { return *fApplication->RunQueue(); }

    // Opens a working copy of the template game and attaches its title's
    // object.
    void OpenGameWithTitle()
    {
    Path tmpl;
    Path temp;
    fApplication->TemplateGamePath(tmpl);
    fApplication->TempGamePath(temp);
    ASSERT_TRUE(fApplication->CopyToWorkingCopy(tmpl, temp));
    ASSERT_TRUE(fApplication->OpenSavedGame(temp));
    ObjectSelection titles = SelectClass(KVTitle::kClassId, fApplication->Database());
    ObjectRef<CNeoPersist> title(titles.NextObject(), kAdoptRef);
    ASSERT_FALSE(title.IsNull());
    Queue().PostAttach(new TitleObject(dynamic_cast<KVTitle*>(title.Get())));
    fApplication->ProcessEventQueue();
    // The opening files the place with a disc request, which a later turn
    // carries out.
    for (int turn = 0; turn < 4 && gPendingDiscRequest != nullptr; ++turn) fApplication->OnIdle();
    ASSERT_EQ(gPendingDiscRequest, nullptr);
    }

    // The view whose first asset has the file, with its owners as the
    // content lists them.
    Place PlaceShowing(const char* file)
    {
        Place place;
        ObjectSelection views = SelectClass(KVView::kClassId, fApplication->Database());
        while (CNeoPersist* const found = views.NextObject()) {
            ObjectRef<KVView> view(static_cast<KVView*>(found), kAdoptRef);
            ObjectRef<KVAssetRef> first = view->GetFirstAsset();
            if (first.IsNull() || std::string(first->GetFileName().Text()) != file) continue;
            GameDatabase* const database = fApplication->Database();
            place.view = view->fID;
            place.viewPoint = ParentViewPointId(database, KVView::kClassId, place.view);
            place.location = ParentLocationId(database, KVViewPoint::kClassId, place.viewPoint);
            place.node = ParentNodeId(database, KVLocaton::kClassId, place.location);
        }
        EXPECT_NE(place.view, 0) << "no view shows " << file;
        return place;
    }
    // Runs a Set View to the place and everything that follows.
    void SetView(const Place& place)
    {
        ObjectRef<KVAction> action(new KVAction(), kAdoptRef);
        action->SetViewId(place.view);
        action->SetViewPointId(place.viewPoint);
        action->SetLocationId(place.location);
        action->SetNodeId(place.node);
        auto* const runner = new ActionRunner();
        runner->SetAction(action.Get());
        Queue().PostAttach(runner);
        fApplication->ProcessEventQueue();
    }
    // The ids of the live objects of kinds 1 to 4.
    Place Live()
    {
        const auto id = [this](int32_t kind) {
            RuntimeObject* const object = Table().FirstOfKind(kind);
            return object != nullptr ? object->GetObjectId() : 0;
        };
        return {id(kNodeKind), id(kLocationKind), id(kViewPointKind), id(kViewKind)};
    }

    bool fStarted = false;
    std::vector<int32_t> fEvents;
    std::vector<int32_t> fMade;
    std::vector<int32_t> fEnded;
    int fRunners = 0;
    // The runners of Set View actions among them.
    int fSetViews = 0;
};

bool operator==(const Place& a, const Place& b)
{
    return a.node == b.node && a.location == b.location && a.viewPoint == b.viewPoint && a.view == b.view;
}

std::ostream& operator<<(std::ostream& out, const Place& place)
{
    return out << "{" << place.node << ", " << place.location << ", " << place.viewPoint << ", " << place.view << "}";
}

// From the pier facing north, a Set View to a place that takes (from the
// listed owners of to) the node, location and view point of the pier where
// keep says so: the levels that change are ended lowest first and made anew
// top first; the others stay the same objects.
struct SetViewCase {
    const char* name;
    const char* to;
    bool keepNode;
    bool keepLocation;
    bool keepViewPoint;
    std::vector<int32_t> ended;
    std::vector<int32_t> made;
};

class SetViewTest : public WorldObjectsTest, public testing::WithParamInterface<SetViewCase> {};

TEST_P(SetViewTest, OnlyTheLevelsThatChangeAreReplaced)
{
    const SetViewCase& c = GetParam();
    StartTitle();
    const Place pier = PlaceShowing("pier-north.pic");
    SetView(pier);
    ASSERT_EQ(Live(), pier);
    EXPECT_EQ(fMade, (std::vector<int32_t>{kNodeKind, kLocationKind, kViewPointKind, kViewKind}));
    std::vector<RuntimeObject*> before;
    for (int32_t kind = kNodeKind; kind <= kViewKind; ++kind) before.push_back(Table().FirstOfKind(kind));
    Forget();

    Place to = PlaceShowing(c.to);
    if (c.keepNode) to.node = pier.node;
    if (c.keepLocation) to.location = pier.location;
    if (c.keepViewPoint) to.viewPoint = pier.viewPoint;
    SetView(to);
    EXPECT_EQ(Live(), to);
    EXPECT_EQ(fEnded, c.ended);
    EXPECT_EQ(fMade, c.made);
    for (int32_t kind = kNodeKind; kind <= kViewKind; ++kind) {
        const bool kept = std::find(c.made.begin(), c.made.end(), kind) == c.made.end();
        EXPECT_EQ(Table().FirstOfKind(kind) == before[static_cast<size_t>(kind - kNodeKind)], kept) << kind;
    }
    // The last thing a Set View does is the pointer update.
    ASSERT_FALSE(fEvents.empty());
    const auto update = std::find(fEvents.rbegin(), fEvents.rend(), kPointTargetEvent);
    EXPECT_NE(update, fEvents.rend());
}

INSTANTIATE_TEST_SUITE_P(
    WorldObjects, SetViewTest,
    testing::Values(SetViewCase{"TheSameView", "pier-north.pic", true, true, true, {}, {}},
                    SetViewCase{"AnotherViewOfTheViewPoint", "lighthouse.pic", true, true, true, {kViewKind},
                                {kViewKind}},
                    SetViewCase{"AnotherViewPointOfTheLocation", "harbour-tide.mov", true, true, false,
                                {kViewKind, kViewPointKind}, {kViewPointKind, kViewKind}},
                    SetViewCase{"AnotherNode", "harbour-tide.mov", false, false, false,
                                {kViewKind, kViewPointKind, kLocationKind, kNodeKind},
                                {kNodeKind, kLocationKind, kViewPointKind, kViewKind}}),
    [](const testing::TestParamInfo<SetViewCase>& info) { return std::string(info.param.name); });

// Two calls in one turn post two Set View runners, which run in posting
// order: the second view is the one that stays, with the owners GoToView
// found for it. (The lighthouse's arrival runs its own actions on the way.)
TEST_F(WorldObjectsTest, GoToViewTwiceInOneTurnRunsBothInOrder)
{
    StartTitle();
    const Place pier = PlaceShowing("pier-north.pic");
    const Place lighthouse = PlaceShowing("lighthouse.pic");
    const Place office = PlaceShowing("harbour-tide.mov");
    SetView(pier);
    Forget();
    GoToView(lighthouse.view, Queue());
    GoToView(office.view, Queue());
    fApplication->ProcessEventQueue();
    EXPECT_EQ(fSetViews, 2);
    EXPECT_EQ(Live(), office);
    // The lighthouse came up and went again before the office's levels.
    EXPECT_EQ(fMade, (std::vector<int32_t>{kViewKind, kNodeKind, kLocationKind, kViewPointKind, kViewKind}));
    EXPECT_EQ(fEnded, (std::vector<int32_t>{kViewKind, kViewKind, kViewPointKind, kLocationKind, kNodeKind}));
}

// From activation to hide, the locations of a node link back to it, the view
// points of a location to it and its views to their view point; afterwards no
// link is left, and a list that was not loaded before is not loaded after.
TEST_F(WorldObjectsTest, TheNodeAndLocationLinkTheirChildrenWhileTheyLive)
{
    StartTitle();
    const Place pier = PlaceShowing("pier-north.pic");
    ObjectRef<KVNode> harbour = FindContent<KVNode>(pier.node);
    ObjectRef<KVLocaton> location = FindContent<KVLocaton>(pier.location);
    ObjectRef<KVViewPoint> pierEnd = FindContent<KVViewPoint>(pier.viewPoint);
    ObjectRef<KVView> north = FindContent<KVView>(pier.view);
    ObjectRef<KVView> lamp = FindContent<KVView>(PlaceShowing("lighthouse.pic").view);
    ASSERT_FALSE(harbour.IsNull() || location.IsNull() || pierEnd.IsNull() || north.IsNull() || lamp.IsNull());
    ASSERT_EQ(location->ViewPoints().fCursor, nullptr);

    auto* const node = new NodeObject(harbour.Get());
    auto* const place = new LocationObject(location.Get());
    Queue().PostAttach(node);
    Queue().PostAttach(place);
    fApplication->ProcessEventQueue();
    EXPECT_EQ(location->GetNode(), harbour.Get());
    EXPECT_EQ(pierEnd->GetLocation(), location.Get());
    EXPECT_EQ(north->GetViewPoint(), pierEnd.Get());
    EXPECT_EQ(lamp->GetViewPoint(), pierEnd.Get());
    EXPECT_EQ(location->ViewPoints().fCursor, nullptr);

    Queue().PostDetach(place);
    Queue().PostDetach(node);
    fApplication->ProcessEventQueue();
    EXPECT_EQ(Table().FirstOfKind(kNodeKind), nullptr);
    EXPECT_EQ(Table().FirstOfKind(kLocationKind), nullptr);
    EXPECT_EQ(location->GetNode(), nullptr);
    EXPECT_EQ(pierEnd->GetLocation(), nullptr);
    EXPECT_EQ(north->GetViewPoint(), nullptr);
    EXPECT_EQ(lamp->GetViewPoint(), nullptr);
    EXPECT_EQ(location->ViewPoints().fCursor, nullptr);
}

// A title object made without a title has no definition and fires nothing;
// the title's own opens the game on the pier.
TEST_F(WorldObjectsTest, OnlyATitleObjectWithItsTitleFiresItsActivation)
{
    StartTitle();
    Queue().PostAttach(new TitleObject());
    fApplication->ProcessEventQueue();
    ASSERT_NE(Table().FirstOfKind(kTitleKind), nullptr);
    EXPECT_EQ(Table().FirstOfKind(kTitleKind)->GetDefinition(), nullptr);
    EXPECT_EQ(fRunners, 0);
    EXPECT_EQ(Live(), Place());

    // With a game open, whose state lets every activation fire.
    OpenGameWithTitle();
    if (HasFatalFailure()) return;
    EXPECT_EQ(fRunners, 1);
    EXPECT_EQ(Live(), PlaceShowing("pier-north.pic"));
}

// The title and, here, the pier's view list the same Timer Expiration
// trigger for timer 7. The title object leaves timer expiries to the plain
// object, so only the view counts: one tick for an expiry of timer 7, none
// for another timer.
TEST_F(WorldObjectsTest, TimerSevenCountsOnTheViewThatWaitsForItNotOnTheTitle)
{
    StartTitle({{"[KVTriggerList pier-north-triggers]\nfItems = pier-click",
                 "[KVTriggerList pier-north-triggers]\nfItems = pier-click, timer-7-expires"}});
    OpenGameWithTitle();
    if (HasFatalFailure()) return;
    ObjectRef<KVVariable> ticks;
    ObjectSelection variables = SelectClass(KVVariable::kClassId, fApplication->Database());
    while (CNeoPersist* const found = variables.NextObject()) {
        ObjectRef<KVVariable> variable(static_cast<KVVariable*>(found), kAdoptRef);
        if (std::string(variable->GetName().Text()) == "TimerTicks") ticks = variable;
    }
    ASSERT_FALSE(ticks.IsNull());
    ASSERT_EQ(ticks->GetInteger(), 0);
    // The runners that the expiry sets going.
    const auto expire = [this](int32_t id) {
        auto* const runner = new ActionRunner();
        runner->SetTimerAction(id, 0, Milliseconds(500), false);
        Queue().PostAttach(runner);
        fApplication->ProcessEventQueue();
        Forget();
        fHost->Advance(500);
        for (int turn = 0; turn < 5; ++turn) fApplication->OnIdle();
        return fRunners;
    };
    EXPECT_EQ(expire(6), 0);
    EXPECT_EQ(ticks->GetInteger(), 0);
    EXPECT_EQ(expire(7), 1) << "the view's trigger alone";
    EXPECT_EQ(ticks->GetInteger(), 1);
}

// The title object fires the title's triggers for its activation, its
// deactivation, a click and its rolls only: a double-click, a move, a key, a
// drop or a timer's expiry reaching it fires nothing, though the title here
// lists a trigger for each.
TEST_F(WorldObjectsTest, TheTitleFiresOnlyItsRollsAmongTheEventsThatReachIt)
{
    std::string triggers;
    std::string names;
    for (const auto& [name, code] : {std::pair{"double-click", 1}, std::pair{"move", 2}, std::pair{"key", 3},
                                     std::pair{"roll-into", 4}, std::pair{"drop", 6}}) {
        names += std::string(", title-") + name;
        triggers += std::string("[KVTrigger title-") + name + "]\nfActionListId = timer-7-actions\nfEventType = " +
                    std::to_string(code) + "\n\n";
    }
    StartTitle({{"fItems = title-opens, timer-7-expires, title-preferences",
                 "fItems = title-opens, timer-7-expires, title-preferences" + names},
                {"[KVTrigger title-opens]", triggers + "[KVTrigger title-opens]"}});
    OpenGameWithTitle();
    if (HasFatalFailure()) return;
    RuntimeObject* const title = Table().FirstOfKind(kTitleKind);
    ASSERT_NE(title, nullptr);
    const Point at(300, 200);
    struct Reaching {
        const char* name;
        std::function<void()> deliver;
        int runners;
    };
    const std::vector<Reaching> cases{
        {"double-click",
         [&] {
             DoubleClickEvent event(title, at);
             title->OnDoubleClick(event, Queue());
         },
         0},
        {"move",
         [&] {
             MouseMoveEvent event(title, at, Point(290, 200));
             title->OnMouseMove(event, Queue());
         },
         0},
        {"key",
         [&] {
             KeyPressEvent event('a', 'A');
             title->OnKeyPress(event, Queue());
         },
         0},
        {"key command",
         [&] {
             KeyPressAltEvent event('A', title);
             title->OnKeyPressAlt(event, Queue());
         },
         0},
        {"drop",
         [&] {
             DropEvent event(nullptr, title, at);
             title->OnDrop(event, Queue());
         },
         0},
        {"timer 7",
         [&] {
             TimerEvent event(7);
             title->OnTimerExpired(event, Queue());
         },
         0},
        {"roll into",
         [&] {
             RollEvent event(title, Point(290, 200), at, 1);
             title->OnRoll(event, Queue());
         },
         1},
    };
    for (const Reaching& c : cases) {
        Forget();
        c.deliver();
        fApplication->ProcessEventQueue();
        EXPECT_EQ(fRunners, c.runners) << c.name;
    }
}

class ExplorableTest : public WorldObjectsTest {
protected:
    // The pier's view with its bollard; the bollard's rolls count a runner.
    ExplorableAreaObject* Bollard(const Edits& edits = {})
    {
        Edits all = edits;
        all.emplace_back("[KVTriggerList bollard-triggers]\nfItems = bollard-click",
                         "[KVTriggerList bollard-triggers]\nfItems = bollard-click, bollard-roll");
        all.emplace_back("[KVVariable timer-ticks]",
                         "[KVTrigger bollard-roll]\nfActionListId = timer-7-actions\nfEventType = 4\n\n"
                         "[KVVariable timer-ticks]");
        StartTitle(all);
        SetView(PlaceShowing("pier-north.pic"));
        Forget();
        return dynamic_cast<ExplorableAreaObject*>(Table().FirstOfKind(kExplorableAreaKind));
    }
    void Roll(ExplorableAreaObject* bollard)
    {
        Queue().PostRoll(bollard, Point(400, 320), Point(450, 320), 1);
        fApplication->ProcessEventQueue();
    }
    // The live cursor object that the pointer update shows: its cursor id,
    // -1 when none got the command.
    int32_t ShownCursor(ExplorableAreaObject* bollard)
    {
        int32_t shown = -1;
        fApplication->SetDispatchObserver([&shown](ScreenEvent& event) {
            const RuntimeObject* const target = event.GetTarget();
            if (event.GetKind() == kCommandEvent && event.Value() == 1 && target != nullptr &&
                target->GetKind() == kCursorObjectKind) {
                shown = target->GetObjectId();
            }
        });
        Queue().PostPointerUpdate(1, Point(450, 320), bollard);
        fApplication->ProcessEventQueue();
        fApplication->SetDispatchObserver({});
        return shown;
    }
};

TEST_F(ExplorableTest, RollingOverTheAreaFiresNothingWhileAnItemIsInHand)
{
    ExplorableAreaObject* const bollard = Bollard();
    ASSERT_NE(bollard, nullptr);
    Roll(bollard);
    EXPECT_EQ(fRunners, 1);
    Forget();
    auto* const carried = new CarriedItem(nullptr, Point());
    Queue().PostAttach(carried);
    fApplication->ProcessEventQueue();
    Roll(bollard);
    EXPECT_EQ(fRunners, 0);
    Queue().PostDetach(carried);
    fApplication->ProcessEventQueue();
}

// The pointer over the area is the cursor its rectangle names; a number that
// names no cursor shows the object that stands for no drawn pointer.
TEST_F(ExplorableTest, ThePointerOverTheAreaIsTheCursorItsRectangleNames)
{
    ExplorableAreaObject* const bollard = Bollard();
    ASSERT_NE(bollard, nullptr);
    const auto hand = static_cast<int32_t>(bollard->Explorable()->Bounds().CursorId());
    ASSERT_NE(hand, 0);
    EXPECT_EQ(ShownCursor(bollard), hand);
}

TEST_F(ExplorableTest, ARectangleNamingNoCursorShowsThePlainPointer)
{
    ExplorableAreaObject* const bollard =
        Bollard({{"fBounds = hand, 420, 300, 480, 360", "fBounds = 77, 420, 300, 480, 360"}});
    ASSERT_NE(bollard, nullptr);
    EXPECT_EQ(ShownCursor(bollard), 0);
}

// With the bollard's click answering the item in use (actions that test the
// title's in-hand variable for 3 and for 9) and its rectangle naming the
// arrow: with item 3 in use the pointer over it is the held key's hand, and
// nothing without a held icon; with item 9 it is the cursor object without
// cursor, and the screen takes its alternate system pointer.
TEST_F(ExplorableTest, ABollardAnsweringTheItemInUseShowsTheHeldIconsPointer)
{
    const std::string tests = "[KVAction act-bollard-held-3]\nfKind = 0x80\n"
                              "fRecord = <in-hand> 00000003 00 02 00 00   <timer-ticks> 00000001 00 02 03\n\n"
                              "[KVAction act-bollard-held-9]\nfKind = 0x80\n"
                              "fRecord = <in-hand> 00000009 00 02 00 00   <timer-ticks> 00000001 00 02 03\n\n";
    ExplorableAreaObject* const bollard =
        Bollard({{"fItems = act-show-notebook, act-bollard-set-view",
                  "fItems = act-show-notebook, act-bollard-set-view, act-bollard-held-3, act-bollard-held-9"},
                 {"[KVAction act-bollard-set-view]", tests + "[KVAction act-bollard-set-view]"},
                 {"fBounds = hand, 420, 300, 480, 360", "fBounds = arrow, 420, 300, 480, 360"}});
    ASSERT_NE(bollard, nullptr);
    ObjectRef<KVVariable> inHand;
    ObjectRef<KVInventory> key;
    ObjectSelection variables = SelectClass(KVVariable::kClassId, fApplication->Database());
    while (CNeoPersist* const found = variables.NextObject()) {
        ObjectRef<KVVariable> variable(static_cast<KVVariable*>(found), kAdoptRef);
        if (std::string(variable->GetName().Text()) == "InHand") inHand = variable;
    }
    ObjectSelection icons = SelectClass(KVInventory::kClassId, fApplication->Database());
    while (CNeoPersist* const found = icons.NextObject()) {
        ObjectRef<KVInventory> icon(static_cast<KVInventory*>(found), kAdoptRef);
        if (!icon->FindFirstCursor().IsNull()) key = icon;
    }
    ASSERT_FALSE(inHand.IsNull() || key.IsNull());
    const int32_t hand = key->FindFirstCursor()->fID;
    ASSERT_NE(hand, static_cast<int32_t>(bollard->Explorable()->Bounds().CursorId()));
    ::ScreenManager& screen = *fApplication->ScreenManager();
    inHand->SetInteger(0);
    RegisterCurrentInventoryVariable(inHand.Get());
    struct Registered {
        ~Registered()
        {
            ReleaseInventoryStatics();
            RegisterCurrentInventoryVariable(nullptr);
        }
    } registered;

    inHand->SetInteger(3);
    EXPECT_EQ(ShownCursor(bollard), -1) << "no icon held: nothing shown";
    SetHeldIcon(key.Get(), Queue());
    fApplication->ProcessEventQueue();
    EXPECT_EQ(ShownCursor(bollard), hand);
    EXPECT_FALSE(screen.UsesAlternatePointer());

    inHand->SetInteger(9);
    EXPECT_EQ(ShownCursor(bollard), 0);
    EXPECT_TRUE(screen.UsesAlternatePointer());
}

// With the debug layer shown, the outline stands at the area's corner while
// the area is active; suspending takes it away and resuming puts it back at
// the same place.
TEST_F(ExplorableTest, SuspendingTakesTheOutlineAwayAndResumingPutsItBack)
{
    ExplorableAreaObject* const bollard = Bollard();
    ASSERT_NE(bollard, nullptr);
    ::ScreenManager& screen = *fApplication->ScreenManager();
    ElementList& debug = screen.LayerOf(ScreenManager::Layer::kDebug);
    EXPECT_FALSE(debug.Contains(&bollard->Outline()));
    screen.ToggleDebugLayer();
    Queue().PostShowState(1, bollard);
    fApplication->ProcessEventQueue();
    ASSERT_TRUE(debug.Contains(&bollard->Outline()));
    EXPECT_EQ(bollard->OutlinePosition(), Point(420, 300));
    const Point shownAt = debug.ElementOrigin(&bollard->Outline());
    Queue().PostPause(1, bollard);
    fApplication->ProcessEventQueue();
    EXPECT_FALSE(debug.Contains(&bollard->Outline()));
    Queue().PostPause(0, bollard);
    fApplication->ProcessEventQueue();
    ASSERT_TRUE(debug.Contains(&bollard->Outline()));
    EXPECT_EQ(debug.ElementOrigin(&bollard->Outline()), shownAt);
}

}  // namespace
