// The test title's registration actions run by name in a game: the chapter
// node and the node-4 group registered, the node-4 done flag written, the
// view-state variable reset, and the hint icon, hints, glow and navigation
// beep handed to native code.

#include <gtest/gtest.h>

#include <cstdint>

#include "content/KVIcons.h"
#include "content/KVVariable.h"
#include "runtime/HintState.h"
#include "runtime/RegisteredAssets.h"
#include "runtime/Triggers.h"
#include "tests/app/CalloutTitleFixture.h"

namespace KESTRO_UNITY_ID {

// The title's fixed ids.
constexpr int32_t kRegistrationActions = 250;
constexpr int32_t kRegistrationTrigger = 251;
constexpr int32_t kNode4DoneVariable = 254;
constexpr int32_t kViewStateVariable = 255;
constexpr int32_t kHintIconId = 56185;

using RegistrationTitleTest = CalloutTitleFixture;

TEST_F(RegistrationTitleTest, TheTitlesRegistrationsReachNativeCode)
{
    RunActionList(kRegistrationTrigger, kRegistrationActions, *fApplication->RunQueue());
    fApplication->ProcessEventQueue();

    const ObjectRef<KVVariable> done = FindContent<KVVariable>(kNode4DoneVariable);
    ASSERT_FALSE(done.IsNull());
    EXPECT_EQ(done->GetBoolean(), 1) << "node 4 with its condition set is done";
    const ObjectRef<KVVariable> viewState = FindContent<KVVariable>(kViewStateVariable);
    ASSERT_FALSE(viewState.IsNull());
    EXPECT_EQ(viewState->GetType(), KVVariable::kCharacter);
    EXPECT_EQ(viewState->GetCharacter(), 0);

    ASSERT_NE(HintIconDefinition(), nullptr);
    EXPECT_EQ(HintIconDefinition()->fID, kHintIconId);
    EXPECT_NE(HintTriggerId(), 0);
    EXPECT_NE(HintActionListId(), 0);
    EXPECT_TRUE(HintGlowing());
    EXPECT_EQ(HintCounter(), 2);
    EXPECT_NE(NavBeep(), nullptr);
}

}  // namespace
