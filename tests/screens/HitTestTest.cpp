// The hit test step by step: which object each step finds, the order of the
// steps, and the rules that end a search.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "screens/HitTest.h"
#include "tests/runtime/RuntimeFixtures.h"

namespace KESTRO_UNITY_ID {

using namespace runtime_fixtures;

// The whole 640 by 480 screen; the right and bottom edges lie outside, so the last point is (639,
// 479).
const Rect kEverywhere(0, 0, 640, 480);

// Returns 0 when nothing is found, so objects in these tests need ids other than 0 to be told
// apart from a miss.
int32_t IdAt(RuntimeWorld& world, const Point& point, int32_t eventKind = kMouseDownEvent)
{
    RuntimeObject* const found = world.fTable.HitTest(point, eventKind);
    return found != nullptr ? found->GetObjectId() : 0;
}

TEST(HitTestTest, TheMainMenuTakesEveryPointEvenOverHotspotButtons)
{
    RuntimeWorld world;
    world.Live(kHotspotButtonKind, 29, Rect(0, 0, 600, 240));
    // Made after the button and given no area, yet it must win at both far corners and in the
    // middle.
    world.Live(kMainMenuKind, 25);
    for (const Point& point : {Point(0, 0), Point(320, 200), Point(639, 479)}) {
        EXPECT_EQ(IdAt(world, point), 25) << point.x << "," << point.y;
    }
}

TEST(HitTestTest, ASuspendedWinnerAnswersNothingEvenOverALaterCandidate)
{
    RuntimeWorld world;
    FakeObject* const button = world.Live(kHotspotButtonKind, 29, Rect(0, 0, 600, 240));
    world.Live(kExplorableAreaKind, 20, kEverywhere);
    // Shows first that the button wins while running; its area holds the point once the stage's
    // offset is taken off, (100, 100) becoming (80, 10).
    EXPECT_EQ(IdAt(world, Point(100, 100)), 29);

    world.fQueue.PostPause(1, button);
    // The pause is only queued until the pump runs. Afterwards the answer is 0 and not 20: the
    // suspended button still wins its step and ends the search.
    world.Pump();
    EXPECT_EQ(IdAt(world, Point(100, 100)), 0);
}

TEST(HitTestTest, AnInactiveCandidateHandsTheSearchToTheNextStepNotTheNextObject)
{
    RuntimeWorld world;
    // Two hotspot buttons over the point: the first is only shown.
    FakeObject* const shownOnly = world.Make(kHotspotButtonKind, 1, Rect(0, 0, 600, 240));
    // Shown but not activated, which makes it a candidate that cannot take the hit.
    world.fQueue.PostShow(shownOnly);
    world.Pump();
    world.Live(kHotspotButtonKind, 2, Rect(0, 0, 600, 240));
    world.Live(kExplorableAreaKind, 20, kEverywhere);

    // An answer of 2 would mean the walk went on to the second button. 20 means the whole button
    // step was given up and a later step answered.
    EXPECT_EQ(IdAt(world, Point(100, 100)), 20);
}

struct BandCase {
    const char* fName;
    Point fPoint;
    int32_t fExpected;
};

class HitBandTest : public ::testing::TestWithParam<BandCase> {};

// One object per band, each covering the whole screen: the point's row picks
// the band.
TEST_P(HitBandTest, TheRowPicksTheBand)
{
    RuntimeWorld world;
    world.Live(kIdeaIconKind, 12, kEverywhere);
    world.Live(kExplorableAreaKind, 20, kEverywhere);
    world.Live(kActionIconKind, 14, kEverywhere);
    EXPECT_EQ(IdAt(world, GetParam().fPoint), GetParam().fExpected);
}

// The middle band runs from row 90 to row 329, 240 rows in all; the cases sit on both sides of
// each edge.
INSTANTIATE_TEST_SUITE_P(Rows, HitBandTest,
                         ::testing::Values(BandCase{"Row89IsAbove", Point(300, 89), 12},
                                           BandCase{"Row90IsIn", Point(300, 90), 20},
                                           BandCase{"Row329IsIn", Point(300, 329), 20},
                                           BandCase{"Row330IsBelow", Point(300, 330), 14}),
                         [](const auto& info) { return std::string(info.param.fName); });

TEST(HitTestTest, HotspotButtonsTakeThePointRelativeToTheStageAndNeverARightClick)
{
    RuntimeWorld world;
    world.Live(kHotspotButtonKind, 29, Rect(0, 0, 10, 10));
    // The button's own corner (0, 0) is found at (20, 90) on the screen. Being 10 wide, it ends at
    // x = 29, so (30, 90) misses.
    EXPECT_EQ(IdAt(world, Point(20, 90)), 29);
    EXPECT_EQ(IdAt(world, Point(29, 99)), 29);
    EXPECT_EQ(IdAt(world, Point(30, 90)), 0);
    // The same point that was hit by a mouse press finds nothing for this event kind, so the step
    // depends on the event as well as the place.
    EXPECT_EQ(IdAt(world, Point(20, 90), kDoubleClickEvent), 0);
}

struct MemberCase {
    const char* fName;
    std::vector<uint32_t> fKeys;  // layer keys of the members, in layout order
    int32_t fExpected;            // 1-based member id, 0 for none
};

class LayoutGroupTest : public ::testing::TestWithParam<MemberCase> {};

TEST_P(LayoutGroupTest, TheSmallestUnsignedKeyWinsAndTheEarlierOnEqualKeys)
{
    RuntimeWorld world;
    FakeObject* const layout = world.Live(kInterfaceLayoutKind, 300);
    layout->fHasMembers = true;
    // Ids count from 1 in layout order, which makes the found id the member's position and leaves
    // 0 for a miss.
    int32_t id = 1;
    for (uint32_t key : GetParam().fKeys) {
        // All members share one area, so only the key and the order can decide between them.
        FakeObject* const member = world.Live(kInterfaceItemKind, id++, Rect(100, 100, 200, 200));
        member->fLayerKey = key;
        layout->fMembers.AddTail(member);
    }
    EXPECT_EQ(IdAt(world, Point(150, 150)), GetParam().fExpected);
}

// Read as signed, 0x80000000 would be negative and beat 5, and 0xFFFFFFFF would be -1 and beat 0.
// The expected ids, 2 and 1, hold only for an unsigned comparison.
INSTANTIATE_TEST_SUITE_P(
    Keys, LayoutGroupTest,
    ::testing::Values(MemberCase{"SmallerKeyLater", {30, 10}, 2}, MemberCase{"EqualKeys", {10, 10}, 1},
                      MemberCase{"KeysAreUnsigned", {0x80000000u, 5}, 2},
                      MemberCase{"TopBitLosesToZero", {0, 0xFFFFFFFFu}, 1}),
    [](const auto& info) { return std::string(info.param.fName); });

TEST(HitTestTest, LayoutsAreAskedLastFirstAndANullMemberEndsTheStep)
{
    RuntimeWorld world;
    FakeObject* const older = world.Live(kInterfaceLayoutKind, 301);
    FakeObject* const newer = world.Live(kInterfaceLayoutKind, 302);
    FakeObject* const first = world.Live(kInterfaceItemKind, 1, Rect(100, 100, 200, 200));
    FakeObject* const second = world.Live(kInterfaceItemKind, 2, Rect(100, 100, 200, 200));
    older->fHasMembers = true;
    newer->fHasMembers = true;
    older->fMembers.AddTail(first);
    newer->fMembers.AddTail(second);
    // Both layouts have a member under the point; the one made last is asked first, so its member
    // 2 wins over member 1.
    EXPECT_EQ(IdAt(world, Point(150, 150)), 2);

    // The null comes before the newer layout's real member. The answer 20 shows that neither that
    // member nor the older layout is looked at any more, while the later steps still run.
    newer->fMembers.AddHead(nullptr);
    world.Live(kExplorableAreaKind, 20, kEverywhere);
    EXPECT_EQ(IdAt(world, Point(150, 150)), 20);
}

TEST(HitTestTest, PanelModesDecideWhereAPanelTakesHits)
{
    struct Case {
        int32_t fMode;
        int32_t fInFront;  // what a point in the band finds with an area object behind
    };
    // Modes 1, 2, 5 and 6 put the panel in front of the area object; 3, 4, 7 and 8 leave the point
    // to the object.
    const Case cases[] = {{1, 24}, {2, 24}, {3, 20}, {4, 20}, {5, 24}, {6, 24}, {7, 20}, {8, 20}};
    for (const Case& c : cases) {
        RuntimeWorld world;
        world.Live(kRectangleKind, 24, kEverywhere)->fMode = c.fMode;
        // Covers only the left half of the band, so (100, 200) lies on both objects and (400, 200)
        // on the panel alone.
        world.Live(kExplorableAreaKind, 20, Rect(0, 90, 320, 330));
        EXPECT_EQ(IdAt(world, Point(100, 200)), c.fInFront) << "mode " << c.fMode;
        // Mode 7 panels take the band after the view's own objects.
        EXPECT_EQ(IdAt(world, Point(400, 200)), c.fMode == 7 || c.fInFront == 24 ? 24 : 0) << "mode " << c.fMode;
    }
}

// The view's height, when there is a view, and whether a point on the hint
// icon finds it: a view 400 high covers the icon, and the point goes on to
// the idea icon behind it.
struct HintUnderViewCase {
    const char* fName;
    std::optional<int32_t> fViewHeight;
    bool fFindsHintIcon;
};

class HintUnderViewTest : public ::testing::TestWithParam<HintUnderViewCase> {};

TEST_P(HintUnderViewTest, OnlyAViewExactly400HighHidesTheHintIcon)
{
    const HintUnderViewCase& c = GetParam();
    RuntimeWorld world;
    // The top is fixed at 40, so (580, 50) lies inside the view at each tested height. What
    // changes the answer is the height, not whether the view covers the point.
    if (c.fViewHeight) world.Live(kViewKind, 4, Rect(20, 40, 620, 40 + *c.fViewHeight));
    world.Live(kHintIconKind, 34, Rect(560, 20, 620, 80));
    world.Live(kIdeaIconKind, 12, kEverywhere);
    EXPECT_EQ(IdAt(world, Point(580, 50)), c.fFindsHintIcon ? 34 : 12);
}

// 399 and 401 both leave the icon reachable, which rules out a comparison such as "at least 400".
INSTANTIATE_TEST_SUITE_P(Heights, HintUnderViewTest,
                         ::testing::Values(HintUnderViewCase{"NoView", std::nullopt, true},
                                           HintUnderViewCase{"PlayArea240", 240, true},
                                           HintUnderViewCase{"Height399", 399, true},
                                           HintUnderViewCase{"Height400", 400, false},
                                           HintUnderViewCase{"Height401", 401, true}),
                         [](const auto& info) { return std::string(info.param.fName); });

TEST(HitTestTest, AViewObjectWithoutAreaEndsItsKindsWalk)
{
    RuntimeWorld world;
    // Made without an area. It stops the walk over its kind before character 2, which covers the
    // point, and the search goes on to the next kind.
    world.Live(kCharacterKind, 1);
    world.Live(kCharacterKind, 2, kEverywhere);
    world.Live(kNavKind, 5, kEverywhere);
    EXPECT_EQ(IdAt(world, Point(300, 200)), 5);
}

// Stands in for the box's geometry. The three item lookups ignore the point and return whatever
// their field holds at that moment, so a test can tell which one was used; the frame and the tab
// are real rectangles, the tab lying inside the frame.
class FakeBoxAreas : public ConversationBoxAreas {
public:
    int32_t ItemAtForRelease(const Point&) override { return fReleaseItem; }
    int32_t ItemAtForPress(const Point&) override { return fPressItem; }
    int32_t ItemAt(const Point&) override { return fItem; }
    bool InBoxFrame(const Point& point) override { return Rect(100, 200, 400, 330).Contains(point); }
    bool InBoxRightTab(const Point& point) override { return Rect(215, 205, 400, 330).Contains(point); }
    bool MarkLayerShown() override { return fMarkShown; }

    int32_t fReleaseItem = 0;
    int32_t fPressItem = 0;
    int32_t fItem = 0;
    bool fMarkShown = false;
};

TEST(HitTestTest, TheConversationBoxGivesItsTopicsByTheEventsOwnLookup)
{
    RuntimeWorld world;
    FakeBoxAreas areas;
    world.fTable.SetConversationBoxAreas(&areas);
    world.Live(kConversationBoxKind, 7)->SetState(1);
    world.Live(kTopicItemKind, 81)->fHasDefinition = true;
    world.Live(kTopicItemKind, 82)->fHasDefinition = true;
    areas.fPressItem = 82;
    areas.fReleaseItem = 81;

    EXPECT_EQ(IdAt(world, Point(150, 250), kMouseDownEvent), 82);
    EXPECT_EQ(IdAt(world, Point(150, 250), kMouseUpEvent), 81);
    // fItem was left at 0, and neither the press item nor the release item answers a move, so the
    // box itself is found.
    EXPECT_EQ(IdAt(world, Point(150, 250), kMouseMoveEvent), 7);
    // Left of the frame, which starts at x = 100, so the queued press item does not count.
    EXPECT_EQ(IdAt(world, Point(50, 250), kMouseDownEvent), 0);
    areas.fMarkShown = true;
    // The first point of the right tab, also inside the frame. With the mark layer shown it finds
    // nothing, although the press lookup would still give 82.
    EXPECT_EQ(IdAt(world, Point(215, 205), kMouseDownEvent), 0);
}

}  // namespace
