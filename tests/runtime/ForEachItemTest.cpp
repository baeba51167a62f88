// Tests of the pause broadcast an interface layout sends to the world: which
// live objects it reaches, in which order, with which value.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "runtime/InterfaceLayoutObject.h"
#include "runtime/RuntimeKinds.h"
#include "tests/runtime/RuntimeFixtures.h"

namespace KESTRO_UNITY_ID {

using runtime_fixtures::RuntimeWorld;

// (event kind, value, target kind, target id) of each queued event.
struct Posted {
    int32_t fEvent;
    int32_t fValue;
    int32_t fKind;
    int32_t fId;
    bool operator==(const Posted&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Posted& p)
{
    return out << "{" << p.fEvent << ", " << p.fValue << ", " << p.fKind << ", " << p.fId << "}";
}

TEST(ForEachItemTest, PausesTheFirstViewThenCharactersExplorablesNavsAndHotspotButtons)
{
    RuntimeWorld world;
    // Filed in an order unlike the broadcast's, with kinds it passes over.
    const std::vector<std::pair<int32_t, int32_t>> live{
        {kHotspotButtonKind, 90}, {kNavKind, 50}, {kViewKind, 40}, {kViewKind, 41}, {kExplorableAreaKind, 20},
        {kCharacterKind, 60},     {kCharacterKind, 61}, {kInterfaceLayoutKind, 70}, {kNavKind, 51}};
    for (const auto& [kind, id] : live) world.Live(kind, id);
    ASSERT_TRUE(world.fQueue.IsEmpty());

    ForEachItem(world.fTable, 9, world.fQueue);
    std::vector<Posted> posted;
    for (uint32_t index = 0; index < world.fQueue.Count(); ++index) {
        ScreenEvent* const event = world.fQueue.EventAt(static_cast<int32_t>(index));
        RuntimeObject* const target = event->GetTarget();
        posted.push_back({event->GetKind(), event->Value(), target->GetKind(), target->GetObjectId()});
    }
    const int32_t pause = kSuspendEvent;
    EXPECT_EQ(posted, (std::vector<Posted>{{pause, 9, kViewKind, 40},
                                           {pause, 9, kCharacterKind, 60},
                                           {pause, 9, kCharacterKind, 61},
                                           {pause, 9, kExplorableAreaKind, 20},
                                           {pause, 9, kNavKind, 50},
                                           {pause, 9, kNavKind, 51},
                                           {pause, 9, kHotspotButtonKind, 90}}))
        << "only the first view is paused";
}

TEST(ForEachItemTest, AnEmptyWorldPostsNothing)
{
    RuntimeWorld world;
    ForEachItem(world.fTable, 1, world.fQueue);
    EXPECT_TRUE(world.fQueue.IsEmpty());
}

}  // namespace
