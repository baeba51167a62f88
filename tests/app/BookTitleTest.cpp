// The book and the flow callouts on the test title: its flow actions show the
// book's layout, open the book on its three pages and turn it forward, draw
// into two variables with their bounds the wrong way round and fade the items
// back in; taking the layout down closes the book.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "content/KVAssetRef.h"
#include "content/KVVariable.h"
#include "core/RandomGenerator.h"
#include "gadgets/BookViewer.h"
#include "runtime/ActionRunner.h"
#include "runtime/ClipObject.h"
#include "runtime/InterfaceItem.h"
#include "runtime/InterfaceItemOperations.h"
#include "runtime/Triggers.h"
#include "tests/app/GameLogicTitleFixture.h"
#include "tests/app/TitleTexts.h"

namespace KESTRO_UNITY_ID {

// The title's fixed ids.
constexpr int32_t kFlowActions = 212;
constexpr int32_t kFlowTrigger = 213;
constexpr int32_t kDrawVariable = 214;
constexpr int32_t kRangeVariable = 215;

class BookTitleTest : public GameLogicTitleFixture {
protected:
    void TearDown() override
    {
        ProgramSeeds::UseClock();
        GameLogicTitleFixture::TearDown();
    }

    int32_t Integer(int32_t id)
    {
        ObjectRef<KVVariable> variable = FindContent<KVVariable>(id);
        EXPECT_FALSE(variable.IsNull()) << id;
        return variable.IsNull() ? -99 : variable->GetInteger();
    }
};

TEST_F(BookTitleTest, TheFlowActionsOpenAndTurnTheBookAndDrawWithinTheSwappedBounds)
{
    ProgramSeeds::Inject(1);
    RunActionList(kFlowTrigger, kFlowActions, *fApplication->RunQueue());
    fApplication->ProcessEventQueue();

    EXPECT_EQ(BookViewer::PageCount(), 3u);
    EXPECT_EQ(BookViewer::Spread(), 2);
    // The third page on the left; the right page keeps the second.
    EXPECT_EQ(ItemShownText(BookViewer::kLeftPage), "The third page.");
    EXPECT_EQ(ItemShownText(BookViewer::kRightPage), "The second page.");
    EXPECT_NE(ItemShownText(BookViewer::kPreviousButton), "(gone)") << "shown again by the turn";
    EXPECT_NE(ItemShownText(BookViewer::kNextButton), "(gone)");

    const int32_t drawn = Integer(kDrawVariable);
    EXPECT_TRUE(drawn == -1 || drawn == 0) << drawn;
    const int32_t ranged = Integer(kRangeVariable);
    EXPECT_TRUE(ranged >= 1 && ranged <= 9) << ranged;

    // Taking the book's layout down closes the book.
    auto* const takeDown = new ActionRunner();
    takeDown->SetInterfaceAction(BookViewer::kBookLayout, 1);
    fApplication->RunQueue()->PostAttach(takeDown);
    fApplication->ProcessEventQueue();
    EXPECT_EQ(BookViewer::PageCount(), 0u);
    EXPECT_EQ(BookViewer::BookFont(), nullptr);
}

}  // namespace
