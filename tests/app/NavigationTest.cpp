// Navigation links on the test title: a click moves to the link's
// destination with the transition its cursor gives and replaces only the
// view, a link into another node or to a disabled level moves nothing, and
// the arrow keys click the explorable area or else the best placed link whose
// cursor shows their direction, or beep when none does.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "content/EnabledQuery.h"
#include "content/KVAssetRef.h"
#include "content/KVNode.h"
#include "content/KVView.h"
#include "content/KVViewPoint.h"
#include "runtime/ActionRunner.h"
#include "runtime/ClipObject.h"
#include "runtime/GoToView.h"
#include "runtime/Kind4Object.h"
#include "runtime/RegisteredAssets.h"
#include "screens/NavObject.h"
#include "tests/app/AppFixture.h"

namespace KESTRO_UNITY_ID {

// The lighthouse door's hotspot, whose cursor the tests replace.
constexpr const char* kDoorBounds = "fBounds = hand, 280, 120, 360, 260";
const Rect kDoorArea(280, 120, 360, 260);

class NavigationTest : public AppFixture {
protected:
    void TearDown() override
    {
        if (fStarted) {
            ForgetNavBeep();
            Finish();
        }
        AppFixture::TearDown();
    }

    // Starts the title with the door's cursor replaced and stands at the view
    // that shows the file.
    void StandAt(const char* file, const std::string& doorCursor = "hand")
    {
        Install({{kDoorBounds, "fBounds = " + doorCursor + ", 280, 120, 360, 260"}});
        Start();
        ASSERT_TRUE(StartUntil("SetUpCursors"));
        fStarted = true;
        fApplication->ProcessEventQueue();
        GoToView(ViewShowing(file), Queue());
        fApplication->ProcessEventQueue();
        ASSERT_EQ(LiveViewId(), ViewShowing(file));
    }

    // Starts the title with the edits made and stands at the view of the name.
    void StandAtNamed(const char* name, const Edits& edits = {})
    {
        Install(edits);
        Start();
        ASSERT_TRUE(StartUntil("SetUpCursors"));
        fStarted = true;
        fApplication->ProcessEventQueue();
        GoToView(ViewNamed(name), Queue());
        fApplication->ProcessEventQueue();
        ASSERT_EQ(LiveViewId(), ViewNamed(name));
    }

    // The id of the view of the name.
    int32_t ViewNamed(const char* name)
    {
        ObjectSelection views = SelectClass(KVView::kClassId, fApplication->Database());
        while (CNeoPersist* const found = views.NextObject()) {
            ObjectRef<KVView> view(static_cast<KVView*>(found), kAdoptRef);
            const SafeString viewName = view->GetName(fApplication->Database());
            if (viewName.Text() != nullptr && std::string(viewName.Text()) == name)
                return view->fID;
        }
        ADD_FAILURE() << "no view is named " << name;
        return 0;
    }

    // The live link whose hotspot shows the cursor.
    NavObject* LinkWithCursor(int32_t cursor)
    {
        for (RuntimeObject* object : Table().Snapshot(kNavKind)) {
            auto* const link = dynamic_cast<NavObject*>(object);
            if (link != nullptr && link->CursorId() == cursor)
                return link;
        }
        ADD_FAILURE() << "no live link shows the cursor " << cursor;
        return nullptr;
    }

    // Presses the key with the runner's player maker replaced by one that
    // records the assets it is asked to play.
    std::vector<int32_t> PressRecordingBeeps(int32_t key)
    {
        std::vector<int32_t> played;
        ActionHooks hooks = CurrentActionHooks();
        hooks.fMakeAssetPlayer = [&played](KVAssetRef& asset, bool, const std::optional<Point>&) -> RuntimeObject* {
            played.push_back(asset.fID);
            return nullptr;
        };
        ActionHooksScope scope(hooks);
        fApplication->HandleKey(key, 0);
        fApplication->ProcessEventQueue();
        return played;
    }

    // The id of the view whose first asset has the file.
    int32_t ViewShowing(const char* file)
    {
        ObjectSelection views = SelectClass(KVView::kClassId, fApplication->Database());
        while (CNeoPersist* const found = views.NextObject()) {
            ObjectRef<KVView> view(static_cast<KVView*>(found), kAdoptRef);
            ObjectRef<KVAssetRef> first = view->GetFirstAsset();
            if (!first.IsNull() && std::string(first->GetFileName().Text()) == file) return view->fID;
        }
        ADD_FAILURE() << "no view shows " << file;
        return 0;
    }

    EventQueue& Queue() { return *fApplication->RunQueue(); }
    RuntimeObjectTable& Table() { return *fApplication->RuntimeObjects(); }
    Kind4Object* LiveView() { return dynamic_cast<Kind4Object*>(Table().FirstOfKind(kViewKind)); }
    int32_t LiveViewId()
    {
        const RuntimeObject* const view = Table().FirstOfKind(kViewKind);
        return view != nullptr ? view->GetObjectId() : 0;
    }
    NavObject* OnlyLink()
    {
        const std::vector<RuntimeObject*> links = Table().Snapshot(kNavKind);
        EXPECT_EQ(links.size(), 1U);
        return links.empty() ? nullptr : dynamic_cast<NavObject*>(links.front());
    }

    bool fStarted = false;
};

struct TransitionCase {
    const char* name;
    const char* cursor;
    int32_t transition;
};

class NavTransitionTest : public NavigationTest, public testing::WithParamInterface<TransitionCase> {};

// The pier's door leads to the lighthouse, another view of the same view
// point: only the view is replaced, and the new one comes with the
// transition of the door's cursor, the door's rectangle and the click point.
TEST_P(NavTransitionTest, AClickReplacesTheViewWithTheCursorsTransition)
{
    const TransitionCase& c = GetParam();
    StandAt("pier-north.pic", c.cursor);
    NavObject* const door = OnlyLink();
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->HitArea(), kDoorArea);
    RuntimeObject* const viewPoint = Table().FirstOfKind(kViewPointKind);
    RuntimeObject* const location = Table().FirstOfKind(kLocationKind);
    Queue().PostMouseDown(Point(300, 200), door);
    fApplication->ProcessEventQueue();
    EXPECT_EQ(LiveViewId(), ViewShowing("lighthouse.pic"));
    ASSERT_NE(LiveView(), nullptr);
    EXPECT_EQ(LiveView()->TransitionType(), c.transition);
    EXPECT_EQ(LiveView()->Area(), kDoorArea);
    EXPECT_EQ(LiveView()->Point(), Point(300, 200));
    EXPECT_EQ(Table().FirstOfKind(kViewPointKind), viewPoint);
    EXPECT_EQ(Table().FirstOfKind(kLocationKind), location);
}

INSTANTIATE_TEST_SUITE_P(Navigation, NavTransitionTest,
                         testing::Values(TransitionCase{"Hand", "hand", 0}, TransitionCase{"Left", "284", 1},
                                         TransitionCase{"Right", "285", 2}, TransitionCase{"Forward", "286", 3},
                                         TransitionCase{"Back", "287", 0}),
                         [](const testing::TestParamInfo<TransitionCase>& info) { return std::string(info.param.name); });

// The office's link leads to the pier, in another node: nothing moves.
TEST_F(NavigationTest, ALinkIntoAnotherNodeMovesNothing)
{
    StandAt("harbour-tide.mov");
    NavObject* const back = OnlyLink();
    ASSERT_NE(back, nullptr);
    RuntimeObject* const view = Table().FirstOfKind(kViewKind);
    Queue().PostMouseDown(Point(300, 460), back);
    fApplication->ProcessEventQueue();
    EXPECT_EQ(Table().FirstOfKind(kViewKind), view);
}

// An arrow key's direction, what the door's cursor is, and whether the key
// moves to the lighthouse or beeps.
struct KeyCase {
    const char* name;
    int32_t key;
    const char* cursor;
    bool moves;
    int32_t transition;
};

class NavKeyTest : public NavigationTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(NavKeyTest, AnArrowKeyClicksTheLinkOfItsDirectionOrBeeps)
{
    const KeyCase& c = GetParam();
    StandAt("pier-north.pic", c.cursor);
    std::vector<const KVAssetRef*> beeps;
    ActionHooks hooks = CurrentActionHooks();
    hooks.fMakeAssetPlayer = [&beeps](KVAssetRef& asset, bool, const std::optional<Point>&) -> RuntimeObject* {
        beeps.push_back(&asset);
        return nullptr;
    };
    ActionHooksScope scope(hooks);
    ObjectRef<KVAssetRef> sound = LiveView()->View()->GetFirstAsset();
    ASSERT_FALSE(sound.IsNull());
    RegisterNavBeepAsset(sound->fID, Queue());
    fApplication->ProcessEventQueue();
    fApplication->HandleKey(c.key, 0);
    fApplication->ProcessEventQueue();
    if (c.moves) {
        EXPECT_EQ(LiveViewId(), ViewShowing("lighthouse.pic"));
        ASSERT_NE(LiveView(), nullptr);
        EXPECT_EQ(LiveView()->TransitionType(), c.transition);
        EXPECT_TRUE(beeps.empty());
    } else {
        EXPECT_EQ(LiveViewId(), ViewShowing("pier-north.pic"));
        ASSERT_EQ(beeps.size(), 1U);
        EXPECT_EQ(beeps.front(), sound.Get());
    }
}

INSTANTIATE_TEST_SUITE_P(Navigation, NavKeyTest,
                         testing::Values(KeyCase{"LeftToALeftLink", 37, "284", true, 1},
                                         KeyCase{"RightToARightLink", 39, "285", true, 2},
                                         KeyCase{"UpToAForwardLink", 38, "286", true, 3},
                                         KeyCase{"DownToABackLink", 40, "287", true, 0},
                                         KeyCase{"RightToALeftLinkBeeps", 39, "284", false, 0},
                                         KeyCase{"LeftToAPlainLinkBeeps", 37, "hand", false, 0}),
                         [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// The arrow keys' keys.
constexpr int32_t kLeftKey = 37;
constexpr int32_t kUpKey = 38;
constexpr int32_t kRightKey = 39;
constexpr int32_t kDownKey = 40;
// The beep the title holds at the id start-up registers.
constexpr int32_t kTitleBeep = 62422;

// A key pressed at a view of the office as the title has it, and the view it
// leads to with the transition, or null for the beep.
struct OfficeKeyCase {
    const char* name;
    const char* from;
    int32_t key;
    const char* to;
    int32_t transition;
};

class OfficeKeyTest : public NavigationTest, public testing::WithParamInterface<OfficeKeyCase> {};

TEST_P(OfficeKeyTest, TheTitlesLinksAnswerTheArrowKeysAndTheRestBeep)
{
    const OfficeKeyCase& c = GetParam();
    StandAtNamed(c.from);
    const std::vector<int32_t> played = PressRecordingBeeps(c.key);
    if (c.to == nullptr) {
        EXPECT_EQ(LiveViewId(), ViewNamed(c.from));
        EXPECT_EQ(played, std::vector<int32_t>{kTitleBeep});
        return;
    }
    EXPECT_TRUE(played.empty());
    EXPECT_EQ(LiveViewId(), ViewNamed(c.to));
    ASSERT_NE(LiveView(), nullptr);
    EXPECT_EQ(LiveView()->TransitionType(), c.transition);
}

INSTANTIATE_TEST_SUITE_P(Navigation, OfficeKeyTest,
                         testing::Values(OfficeKeyCase{"DeskLeft", "Desk", kLeftKey, "West", 1},
                                         OfficeKeyCase{"DeskRight", "Desk", kRightKey, "Window", 2},
                                         OfficeKeyCase{"DeskUp", "Desk", kUpKey, "Window", 3},
                                         OfficeKeyCase{"DeskDownBeeps", "Desk", kDownKey, nullptr, 0},
                                         OfficeKeyCase{"WindowDown", "Window", kDownKey, "Desk", 0},
                                         OfficeKeyCase{"WindowLeftBeeps", "Window", kLeftKey, nullptr, 0}),
                         [](const testing::TestParamInfo<OfficeKeyCase>& info) {
                             return std::string(info.param.name);
                         });

// The desk's hot spots as the title has them: the left edge leads west, the
// right edge and the top to the window.
constexpr const char* kDeskLeftEdge = "fBounds = 284, 0, 120, 80, 360";
constexpr const char* kDeskRightEdge = "fBounds = 285, 560, 120, 640, 360";
constexpr const char* kDeskTop = "fBounds = 286, 240, 60, 400, 200";

// Two of the desk's links made to show one direction, the key of it, and the
// view the better placed link leads to.
struct TwoLinksCase {
    const char* name;
    AppFixture::Edits edits;
    int32_t key;
    const char* to;
};

class TwoLinksTest : public NavigationTest, public testing::WithParamInterface<TwoLinksCase> {};

TEST_P(TwoLinksTest, TheKeyClicksTheBetterPlacedLink)
{
    const TwoLinksCase& c = GetParam();
    StandAtNamed("Desk", c.edits);
    const std::vector<int32_t> played = PressRecordingBeeps(c.key);
    EXPECT_TRUE(played.empty());
    EXPECT_EQ(LiveViewId(), ViewNamed(c.to));
}

// The left edge is listed before the top, which comes before the right edge.
INSTANTIATE_TEST_SUITE_P(
    Navigation, TwoLinksTest,
    testing::Values(
        TwoLinksCase{"LeftFurtherLeftListedFirst", {{kDeskTop, "fBounds = 284, 240, 60, 400, 200"}}, kLeftKey, "West"},
        TwoLinksCase{
            "LeftFurtherLeftListedLater",
            {{kDeskLeftEdge, "fBounds = 284, 300, 120, 380, 360"}, {kDeskTop, "fBounds = 284, 240, 60, 400, 200"}},
            kLeftKey,
            "Window"},
        TwoLinksCase{"LeftTieGoesToTheLater", {{kDeskTop, "fBounds = 284, 0, 60, 400, 200"}}, kLeftKey, "Window"},
        TwoLinksCase{
            "RightFurtherRightListedFirst", {{kDeskLeftEdge, "fBounds = 285, 0, 120, 700, 360"}}, kRightKey, "West"},
        TwoLinksCase{
            "RightFurtherRightListedLater", {{kDeskLeftEdge, "fBounds = 285, 0, 120, 80, 360"}}, kRightKey, "Window"},
        TwoLinksCase{
            "UpNearerTheCentreListedFirst", {{kDeskLeftEdge, "fBounds = 286, 280, 200, 360, 280"}}, kUpKey, "West"},
        TwoLinksCase{
            "UpNearerTheCentreListedLater", {{kDeskLeftEdge, "fBounds = 286, 0, 120, 80, 360"}}, kUpKey, "Window"},
        TwoLinksCase{
            "DownNearerTheCentre",
            {{kDeskLeftEdge, "fBounds = 287, 280, 200, 360, 280"}, {kDeskTop, "fBounds = 287, 240, 60, 400, 200"}},
            kDownKey,
            "West"},
        // The left edge moved to as far from the centre as the top, once
        // across and once along.
        TwoLinksCase{"UpTieGoesToTheLater", {{kDeskLeftEdge, "fBounds = 286, 400, 200, 460, 280"}}, kUpKey, "Window"},
        TwoLinksCase{
            "DownTieGoesToTheLater",
            {{kDeskLeftEdge, "fBounds = 287, 280, 300, 360, 400"}, {kDeskTop, "fBounds = 287, 240, 60, 400, 200"}},
            kDownKey,
            "Window"}),
    [](const testing::TestParamInfo<TwoLinksCase>& info) { return std::string(info.param.name); });

// The pier's bollard, put on the desk with the cursor given: a click on it
// turns to the lighthouse.
struct DeskAreaCase {
    const char* name;
    const char* cursor;
    int32_t key;
    const char* to;
};

class DeskAreaTest : public NavigationTest, public testing::WithParamInterface<DeskAreaCase> {};

TEST_P(DeskAreaTest, AnExplorableAreaOfTheDirectionGoesBeforeTheLinks)
{
    const DeskAreaCase& c = GetParam();
    StandAtNamed("Desk", {{"[KVView chair-desk]\nfNameCode = chair-desk-name\n",
                           "[KVView chair-desk]\nfNameCode = chair-desk-name\nfExplorableListId = "
                           "pier-explorables\n"},
                          {"fBounds = hand, 420, 300, 480, 360",
                           std::string("fBounds = ") + c.cursor + ", 420, 300, 480, 360"}});
    ASSERT_EQ(Table().Snapshot(kExplorableAreaKind).size(), 1U);
    const std::vector<int32_t> played = PressRecordingBeeps(c.key);
    EXPECT_TRUE(played.empty());
    EXPECT_EQ(LiveViewId(), ViewNamed(c.to));
}

INSTANTIATE_TEST_SUITE_P(Navigation, DeskAreaTest,
                         testing::Values(DeskAreaCase{"BeforeALinkOfTheDirection", "284", kLeftKey, "Lighthouse"},
                                         DeskAreaCase{"WhereNoLinkIs", "287", kDownKey, "Lighthouse"},
                                         DeskAreaCase{"OfAnotherDirection", "285", kLeftKey, "West"}),
                         [](const testing::TestParamInfo<DeskAreaCase>& info) { return std::string(info.param.name); });

// Enabled states that disable one object.
class OneDisabled : public EnabledStates {
public:
    OneDisabled(int32_t classId, int32_t objectId) : fClassId(classId), fObjectId(objectId) {}
    bool IsEnabled(int32_t classId, int32_t objectId) override { return classId != fClassId || objectId != fObjectId; }

private:
    int32_t fClassId;
    int32_t fObjectId;
};

// Which level of the window's place is disabled while the desk's right edge
// is clicked: 0 the view, 1 its view point, 2 the location, 3 the node, -1
// none.
struct DisabledLevelCase {
    const char* name;
    int32_t level;
};

class DisabledLevelTest : public NavigationTest, public testing::WithParamInterface<DisabledLevelCase> {};

TEST_P(DisabledLevelTest, ALinkToADisabledLevelMovesNothing)
{
    const DisabledLevelCase& c = GetParam();
    StandAtNamed("Desk");
    ObjectRef<KVView> window = FindContent<KVView>(ViewNamed("Window"), fApplication->Database());
    ASSERT_FALSE(window.IsNull());
    KVViewPoint* const viewPoint = window->GetViewPoint();
    ASSERT_NE(viewPoint, nullptr);
    KVLocaton* const location = viewPoint->GetLocation();
    ASSERT_NE(location, nullptr);
    const CNeoPersist* const levels[] = {window.Get(), viewPoint, location, location->GetNode()};
    ASSERT_NE(levels[3], nullptr);
    const CNeoPersist* const off = c.level >= 0 ? levels[c.level] : nullptr;
    OneDisabled states(off != nullptr ? off->ClassId() : 0, off != nullptr ? off->fID : 0);
    EnabledStates* const previous = InstallEnabledStates(&states);
    NavObject* const link = LinkWithCursor(285);
    RuntimeObject* const desk = Table().FirstOfKind(kViewKind);
    if (link != nullptr)
        Queue().PostMouseDown(Point(600, 200), link);
    fApplication->ProcessEventQueue();
    InstallEnabledStates(previous);
    if (c.level < 0) {
        EXPECT_EQ(LiveViewId(), window->fID);
    } else {
        EXPECT_EQ(Table().FirstOfKind(kViewKind), desk);
    }
}

INSTANTIATE_TEST_SUITE_P(Navigation, DisabledLevelTest,
                         testing::Values(DisabledLevelCase{"NoneDisabled", -1}, DisabledLevelCase{"View", 0},
                                         DisabledLevelCase{"ViewPoint", 1}, DisabledLevelCase{"Location", 2},
                                         DisabledLevelCase{"Node", 3}),
                         [](const testing::TestParamInfo<DisabledLevelCase>& info) {
                             return std::string(info.param.name);
                         });

// Start-up holds the title's beep; stopping it ends its media object and lets
// go of it, so that a key with no link beeps no more.
TEST_F(NavigationTest, StoppingTheBeepEndsItsMediaAndLetsGoOfIt)
{
    StandAtNamed("Desk");
    ClipObject* const beep = NavBeep();
    ASSERT_NE(beep, nullptr);
    ASSERT_NE(beep->Asset(), nullptr);
    EXPECT_EQ(beep->Asset()->fID, kTitleBeep);
    StopNavBeep(Queue());
    EXPECT_EQ(NavBeep(), nullptr);
    fApplication->ProcessEventQueue();
    const std::vector<RuntimeObject*> media = Table().Snapshot(kMediaObjectKind);
    EXPECT_EQ(std::find(media.begin(), media.end(), beep), media.end());
    EXPECT_TRUE(PressRecordingBeeps(kDownKey).empty());
    EXPECT_EQ(LiveViewId(), ViewNamed("Desk"));
}

}  // namespace KESTRO_UNITY_ID
