// The switch that stops and restarts the typing of both caption texts: the
// shown string goes at the next update and no new one comes while stopped;
// a restart goes on with the next string one tick later; a caption that does
// not run is left alone.

#include <gtest/gtest.h>

#include "content/KVVariable.h"
#include "screens/CaptionTextSwitch.h"
#include "tests/app/CaptionFixture.h"

namespace KESTRO_UNITY_ID {

class CaptionTextSwitchTest : public CaptionFixture {
protected:
    void TextOnWith(int32_t value) {
        KVVariable variable;
        variable.SetBoolean(value);
        TextOn(&variable, Queue());
    }
};

TEST_F(CaptionTextSwitchTest, TextOnZeroStopsTheTypingAndAnotherValueGoesOnOneTickLater) {
    Captions().SetActive(1);
    Step(4500);
    ASSERT_EQ(Captions().GetCurrentId(), 4);
    ASSERT_FALSE(ShownText().empty());
    TextOnWith(0);
    Step(100);
    EXPECT_EQ(CaptionObject(), nullptr);
    Step(9000);
    EXPECT_EQ(CaptionObject(), nullptr);
    EXPECT_TRUE(Captions().IsShowing());
    TextOnWith(1);
    Step(4400);
    EXPECT_EQ(CaptionObject(), nullptr);
    Step(100);
    EXPECT_EQ(Captions().GetCurrentId(), 5);
    EXPECT_FALSE(ShownText().empty());
}

TEST_F(CaptionTextSwitchTest, TextOnWithoutAVariableChangesNothing) {
    Captions().SetActive(1);
    Step(4500);
    TextOn(nullptr, Queue());
    Step(1000);
    EXPECT_FALSE(ShownText().empty());
    EXPECT_TRUE(Captions().TickTimer().IsRunning());
}

class CaptionTextSwitchFlagTest : public CaptionFixture, public testing::WithParamInterface<int32_t> {};

TEST_P(CaptionTextSwitchFlagTest, ACaptionThatDoesNotRunIsLeftAlone) {
    SetCaptionTextsRunning(GetParam(), Queue());
    for (CaptionText* caption : {fApplication->GetCaptionText(), fApplication->GetSecondCaptionText()}) {
        EXPECT_FALSE(caption->IsShowing());
        EXPECT_FALSE(caption->IsPending());
        EXPECT_FALSE(caption->TickTimer().IsRunning());
    }
}

TEST_P(CaptionTextSwitchFlagTest, BothRunningCaptionsFollowTheFlag) {
    fPreferences.subliminal = true;
    Captions().SetActive(1);
    Subliminal().SetActive(1);
    SetCaptionTextsRunning(0, Queue());
    SetCaptionTextsRunning(GetParam(), Queue());
    for (CaptionText* caption : {fApplication->GetCaptionText(), fApplication->GetSecondCaptionText()}) {
        EXPECT_TRUE(caption->IsShowing());
        EXPECT_EQ(caption->TickTimer().IsRunning(), GetParam() != 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Flags, CaptionTextSwitchFlagTest, testing::Values(0, 1));

}  // namespace
