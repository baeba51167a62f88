// Navigation links on the test title: a click moves to the link's
// destination with the transition its cursor gives and replaces only the
// view, a link into another node moves nothing, and the arrow keys click the
// link whose cursor shows their direction or beep when none does.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "content/KVAssetRef.h"
#include "content/KVView.h"
#include "runtime/ActionRunner.h"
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

}  // namespace
