// The login screen on the test title through the game's own services: the
// expected name read from the title's text asset when hints are on, the
// fields' widths in the field font, and a login that succeeds writing the
// title's variables.

#include <gtest/gtest.h>

#include <string>

#include "content/GameDatabase.h"
#include "content/KVVariable.h"
#include "runtime/TextEntry.h"
#include "tests/app/AppFixture.h"

namespace KESTRO_UNITY_ID {

class TextEntryTitleTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        Install();
        Start();
        fPreferences.hints = true;
        ASSERT_TRUE(StartUntil("SetUpCursors"));
        fStarted = true;
        fApplication->ProcessEventQueue();
    }
    void TearDown() override
    {
        if (fStarted) {
            DestroyLiveObjects();
            Finish();
        }
        AppFixture::TearDown();
    }
    EventQueue& Queue() { return *fApplication->RunQueue(); }

    bool fStarted = false;
};

TEST_F(TextEntryTitleTest, HintsPresetTheTitlesLoginNameAndALoginSucceeds)
{
    InitTextEntryScreen('C', Queue());
    EXPECT_STREQ(CurrentTextEntry().fName.Text(), "HARBOUR MASTER");
    EXPECT_EQ(CurrentTextEntry().fField, TextField::kLoginPassword);

    CurrentTextEntry().fPassword = SafeString("LANTERN");
    CheckLogin(nullptr, Queue());
    ObjectRef<KVVariable> remember = FindContent<KVVariable>(4946);
    ObjectRef<KVVariable> failures = FindContent<KVVariable>(5327);
    ASSERT_FALSE(remember.IsNull());
    ASSERT_FALSE(failures.IsNull());
    EXPECT_EQ(remember->GetBoolean(), 1);
    EXPECT_EQ(failures->GetInteger(), 0);
}

TEST_F(TextEntryTitleTest, TextsAreMeasuredInTheFieldFont)
{
    EXPECT_EQ(TextEntryWidth(SafeString("")), 0);
    const int32_t one = TextEntryWidth(SafeString("W"));
    EXPECT_GT(one, 0);
    EXPECT_GT(TextEntryWidth(SafeString("WWWW")), one);
}

}  // namespace
