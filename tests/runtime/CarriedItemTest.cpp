// The carried item: an idea icon taken in the hand follows it, the grab
// offset under the pointer, and stops following when the item is let go;
// items from other sources move nothing.

#include "runtime/CarriedItem.h"

#include <gtest/gtest.h>

#include "media/ElementGroup.h"
#include "media/StageElement.h"
#include "tests/runtime/RuntimeFixtures.h"

namespace KESTRO_UNITY_ID {

using namespace runtime_fixtures;

// A recording icon that shows its elements in a group of its own.
class GroupedIcon : public FakeObject {
public:
    GroupedIcon(Trace& trace, int32_t kind) : FakeObject(trace, kind, 1) {}
    DisplayElement* GetElementOwner() override { return &fStage; }
    StageElement fStage;
};

struct CarryCase {
    const char* fName;
    int32_t fSourceKind;  // -1: no source
    bool fFollows;
};

// A pointer the test moves, in place of the platform's while it lives.
struct MovedPointer {
    MovedPointer() { SetPointerSource([this] { return fAt; }); }
    ~MovedPointer() { SetPointerSource(nullptr); }
    MovedPointer(const MovedPointer&) = delete;
    MovedPointer& operator=(const MovedPointer&) = delete;
    Point fAt;
};

class CarriedItemTest : public ::testing::TestWithParam<CarryCase> {};

TEST_P(CarriedItemTest, OnlyAnIdeaIconFollowsTheHandWhileTheItemLives)
{
    const CarryCase& param = GetParam();
    MovedPointer pointer;
    RuntimeWorld world;
    auto* const icon = new GroupedIcon(world.fTrace, param.fSourceKind);
    icon->fStage.MoveTo(Point(7, 9));
    if (param.fSourceKind >= 0) {
        world.fQueue.PostAttach(icon);
        world.Pump();
    }
    world.fTrace.clear();
    const Point grab(12, 5);
    auto* const carried = new CarriedItem(param.fSourceKind >= 0 ? icon : nullptr, grab);
    world.fQueue.PostAttach(carried);
    world.Pump();
    ASSERT_EQ(world.fTable.FirstOfKind11(), carried);

    // The composition's turn moves the group: by the pointer's way from the
    // grab point, or not at all.
    pointer.fAt = Point(40, 25);
    icon->fStage.Task(Milliseconds(0));
    EXPECT_EQ(icon->fStage.Position(), param.fFollows ? Point(28, 20) : Point(7, 9));

    world.fQueue.PostDetach(carried);
    world.Pump();
    EXPECT_EQ(world.fTable.FirstOfKind11(), nullptr);
    const Point letGo = icon->fStage.Position();
    pointer.fAt = Point(90, 70);
    icon->fStage.Task(Milliseconds(0));
    EXPECT_EQ(icon->fStage.Position(), letGo) << "let go, the icon no longer follows";
    // The item owns nothing: its source outlives it untouched.
    EXPECT_EQ(world.fTrace, Trace{});
    if (param.fSourceKind < 0) delete icon;
}

TEST(CarriedItemSourceTest, AnIdeaIconEndedBeforeTheItemIsNotTouchedWhenTheItemGoes)
{
    RuntimeWorld world;
    auto* const icon = new GroupedIcon(world.fTrace, kIdeaIconKind);
    world.fQueue.PostAttach(icon);
    world.Pump();
    auto* const carried = new CarriedItem(icon, Point(12, 5));
    world.fQueue.PostAttach(carried);
    world.Pump();
    world.fTrace.clear();

    world.fQueue.PostDetach(icon);
    world.fQueue.PostDetach(carried);
    world.Pump();
    EXPECT_EQ(world.fTrace, (Trace{{"destroyed", kIdeaIconKind, 1}}));
    EXPECT_EQ(world.fTable.FirstOfKind11(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Sources, CarriedItemTest,
                         ::testing::Values(CarryCase{"IdeaIcon", kIdeaIconKind, true},
                                           CarryCase{"EvidenceIcon", kEvidenceIconKind, false},
                                           CarryCase{"InventoryItem", kInventoryItemKind, false},
                                           CarryCase{"NoSource", -1, false}),
                         [](const auto& info) { return std::string(info.param.fName); });

TEST(CarriedItemMembersTest, TheMovedWordIsWhatTheItemValueReads)
{
    CarriedItem item;
    EXPECT_EQ(item.SourceObject(), nullptr);
    EXPECT_EQ(item.Offset(), Point());
    EXPECT_EQ(item.ItemValue(), 0);
    item.SetMoved(1);
    item.SetOffset(Point(3, 4));
    EXPECT_EQ(item.ItemValue(), 1);
    EXPECT_EQ(item.Offset(), Point(3, 4));
}

}  // namespace
