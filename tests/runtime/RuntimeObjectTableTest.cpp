// The runtime object table: the suspended state and the order of what
// entering and leaving it posts, and its lookups.

#include "runtime/RuntimeObjectTable.h"

#include <gtest/gtest.h>

#include "content/KVAction.h"
#include "runtime/ActionRunner.h"
#include "tests/runtime/RuntimeFixtures.h"

namespace KESTRO_UNITY_ID {

using namespace runtime_fixtures;

// The queued events as (event kind, target kind) pairs.
std::vector<std::pair<int32_t, int32_t>> Queued(RuntimeWorld& world)
{
    // The queue is read by index and left as it is, so a test can still pump it afterwards. An
    // event without a target is given the kind -1.
    std::vector<std::pair<int32_t, int32_t>> queued;
    for (uint32_t index = 0; index < world.fQueue.Count(); ++index) {
        const ScreenEvent* const event = world.fQueue.EventAt(static_cast<int32_t>(index));
        queued.emplace_back(event->GetKind(), event->GetTarget() != nullptr ? event->GetTarget()->GetKind() : -1);
    }
    return queued;
}

TEST(RuntimeObjectTableTest, EnteringPausesFirstAndLeavingTakesTheLayoutDownFirst)
{
    RuntimeWorld world;
    // Live pumps after posting, so the queue is empty again before SetSuspended and the lists
    // below hold nothing but what that call posts.
    world.Live(kNavKind, 1);
    world.Live(kCursorObjectKind, 2);
    world.Live(kMainMenuKind, 3);

    world.fTable.SetSuspended(1, world.fQueue);
    EXPECT_TRUE(world.fTable.IsSuspended());
    // The nav object is suspended first, then the point target is posted with no target of its
    // own, and last comes an action runner that brings up the interface layout. The cursor and
    // main menu objects get no suspend event.
    EXPECT_EQ(Queued(world), (std::vector<std::pair<int32_t, int32_t>>{
                                 {kSuspendEvent, kNavKind},
                                 {kPointTargetEvent, -1},
                                 {kActivationEvent, kActionRunnerKind},
                             }));
    // Index 2 is the activation in the list above, whose target kind was compared there; the cast
    // relies on that kind.
    const auto* const show = static_cast<const ActionRunner*>(world.fQueue.EventAt(2)->GetTarget());
    ASSERT_NE(show->GetAction(), nullptr);
    EXPECT_EQ(show->GetAction()->GetActionKind(), KVAction::kInterface);
    EXPECT_EQ(show->GetAction()->GetInterfaceLayoutId(), 62952);
    EXPECT_EQ(show->GetAction()->GetInterfaceVerb(), 0);
    // Delivering the entering events empties the queue, so the next list shows the leaving ones
    // alone.
    world.Pump();

    world.fTable.SetSuspended(0, world.fQueue);
    EXPECT_FALSE(world.fTable.IsSuspended());
    // The order is turned round on leaving: the runner that takes the layout down is queued ahead
    // of the event for the nav object, and no point target is posted.
    EXPECT_EQ(Queued(world), (std::vector<std::pair<int32_t, int32_t>>{
                                 {kActivationEvent, kActionRunnerKind},
                                 {kSuspendEvent, kNavKind},
                             }));
    const auto* const hide = static_cast<const ActionRunner*>(world.fQueue.EventAt(0)->GetTarget());
    ASSERT_NE(hide->GetAction(), nullptr);
    // The verb tells the two runners apart: 0 when entering, 1 when leaving.
    EXPECT_EQ(hide->GetAction()->GetInterfaceVerb(), 1);
    world.Pump();
}

TEST(RuntimeObjectTableTest, ResumingWakesOnlyThePlayersThatWereSuspended)
{
    RuntimeWorld world;
    // Both players are live, but the pause with value 1 goes to the first one alone, which leaves
    // the second running.
    FakeObject* const paused = world.Live(kAssetPlayerKind, 1);
    world.Live(kAssetPlayerKind, 2);
    world.fQueue.PostPause(1, paused);
    world.Pump();

    // Value 0 resumes. One event for two live players shows that the running one is passed over.
    SuspendRuntimeObjects(world.fTable, 0, world.fQueue);
    ASSERT_EQ(world.fQueue.Count(), 1u);
    EXPECT_EQ(world.fQueue.EventAt(0)->GetTarget(), paused);
    EXPECT_EQ(world.fQueue.EventAt(0)->Value(), 0);
    world.Pump();

    // The pump above has woken the first player, so both are running again and value 1 posts an
    // event for each of the two.
    SuspendRuntimeObjects(world.fTable, 1, world.fQueue);
    EXPECT_EQ(world.fQueue.Count(), 2u);
    world.Pump();
}

TEST(RuntimeObjectTableTest, PanelModeAndLookups)
{
    RuntimeWorld world;
    // With no rectangle object live the table answers 8. Once object 24 is live its own mode is
    // answered; the mode is set after activation, so the table must read it at the time of the
    // call.
    EXPECT_EQ(world.fTable.PanelMode(), 8);
    world.Live(kRectangleKind, 24)->fMode = 3;
    EXPECT_EQ(world.fTable.PanelMode(), 3);

    FakeObject* const item = world.Live(kInterfaceItemKind, 31);
    // A fake answers a null definition until this flag is set.
    item->fHasDefinition = true;
    EXPECT_EQ(world.fTable.FindInterfaceItemById(31), item);
    EXPECT_EQ(world.fTable.FindInterfaceItemById(32), nullptr);

    // The two cursor objects differ in having a definition: object 0 has none and is the default
    // pointer, while object 7 has one and must not be picked.
    FakeObject* const pointer = world.Live(kCursorObjectKind, 0);
    world.Live(kCursorObjectKind, 7)->fHasDefinition = true;
    EXPECT_EQ(world.fTable.DefaultPointerObject(), pointer);
}

TEST(RuntimeObjectTableTest, ContainsForgetsAnObjectOnceItIsReleased)
{
    RuntimeWorld world;
    FakeObject* const object = world.Live(kNavKind, 1);
    EXPECT_TRUE(world.fTable.Contains(object));
    EXPECT_TRUE(world.fTable.ContainsInKind(object, kNavKind));
    EXPECT_FALSE(world.fTable.ContainsInKind(object, kViewKind));
    // PostDetach just queues the release; the object leaves the table during the pump. From then
    // on the pointer may be compared but not followed, because the release destroys the object.
    world.fQueue.PostDetach(object);
    world.Pump();
    EXPECT_FALSE(world.fTable.Contains(object));
}

}  // namespace

namespace KESTRO_UNITY_ID {

TEST(RuntimeObjectTableTest, HasAKindOnlyWhileOneOfItsObjectsIsLive)
{
    RuntimeWorld world;
    EXPECT_FALSE(world.fTable.HasKind(kNavKind));
    RuntimeObject* const nav = world.Live(kNavKind, 1);
    EXPECT_TRUE(world.fTable.HasKind(kNavKind));
    EXPECT_FALSE(world.fTable.HasKind(kMainMenuKind));
    EXPECT_EQ(RuntimeObject::DefinitionFor(nav), nav->Definition());
    // The static form takes a null object and answers null, so a caller need not test the pointer
    // first.
    EXPECT_EQ(RuntimeObject::DefinitionFor(nullptr), nullptr);
    // Remove takes the object out without destroying it. It is added back at the end because the
    // world's destructor destroys what it finds in the table, and the object would otherwise leak.
    world.fTable.Remove(nav);
    EXPECT_FALSE(world.fTable.HasKind(kNavKind));
    world.fTable.Add(nav);
}

}  // namespace
