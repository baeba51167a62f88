// The phone's callouts by name on the test title, whose phone book (item
// 45309) holds three names, each ending in its number: what the display-text
// variable holds after each callout, and that a variable a callout leaves as
// it was is not written.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "content/GameDatabase.h"
#include "content/KVAction.h"
#include "content/KVVariable.h"
#include "game/CalloutTable.h"
#include "runtime/PhoneLogic.h"
#include "runtime/RuntimeKinds.h"
#include "screens/ScreenEvent.h"
#include "tests/app/CalloutTitleFixture.h"
#include "tests/runtime/RuntimeFixtures.h"

namespace KESTRO_UNITY_ID {

// Runs the phone's callouts the way the title does, by function name with operands, and reads the
// result back from one stored text variable. Each test puts its variables in the open game's state
// store with their dirty marks cleared, dispatches callouts that refer to them by id, then
// compares the display text and the mark. The phone's names, tones and kept state live outside the
// fixture, so they are dropped after each test, before the application is torn down.
class PhoneCalloutsTitleTest : public CalloutTitleFixture {
protected:
    void TearDown() override
    {
        // Without these resets, the name index and shown-name state of one test would carry into
        // the next, and the tests that expect the first name after the menu opens would depend on
        // their order.
        PhoneReleaseBook();
        PhoneReleaseTones();
        PhoneResetKeptState();
        CalloutTitleFixture::TearDown();
    }

    // A variable of the open game, unmarked.
    ObjectRef<KVVariable> Stored(int32_t integer, const char* text = nullptr, char character = 0)
    {
        // The variable joins the store before its value is set, and the mark is cleared last, so a
        // mark seen later comes from a callout and not from this setup. Text wins over a
        // character, and a character over the integer.
        ObjectRef<KVVariable> variable(new KVVariable(), kAdoptRef);
        fApplication->Database()->StateStore().AddObject(variable.Get(), 1, 0);
        if (text != nullptr) {
            variable->SetString(text);
        } else if (character != 0) {
            variable->SetCharacter(static_cast<int8_t>(character));
        } else {
            variable->SetInteger(integer);
        }
        variable->SetDirty(0);
        return variable;
    }
    static Operand Var(const ObjectRef<KVVariable>& variable) { return Operand(variable->fID, Operand::kVariable); }
    static Operand Int(int32_t value) { return Operand(value, Operand::kInteger); }

    void Run(const char* name, std::initializer_list<Operand> arguments)
    {
        ObjectRef<KVAction> action(new KVAction(), kAdoptRef);
        action->SetKind(KVAction::kCallout);
        action->SetFunctionName(String(name));
        action->SetArgumentCount(static_cast<uint32_t>(arguments.size()));
        uint32_t index = 0;
        for (const Operand& argument : arguments) action->SetArgument(index++, argument);
        DispatchCallout(action.Get(), fApplication->RunQueue());
        // Whatever the callout posted is handled before the caller looks at any variable.
        fApplication->ProcessEventQueue();
    }
    void Press(char key)
    {
        // Each key gets a new character variable, and the check below shows that the callout only
        // reads it.
        ObjectRef<KVVariable> button = Stored(0, nullptr, key);
        Run("PhoneButton", {Var(button), Var(fDisplay), Int(0)});
        EXPECT_EQ(button->Dirty(), 0);
    }

    // The display text, and whether the last callouts marked it.
    std::string Display()
    {
        SafeString text;
        fDisplay->GetString(text);
        return std::string(text.CharPtr(0), text.Length());
    }
    // Reads the mark and clears it, so each call answers only for the callouts since the previous
    // one.
    bool TakeMarked()
    {
        const bool marked = fDisplay->Dirty() != 0;
        fDisplay->SetDirty(0);
        return marked;
    }

    ObjectRef<KVVariable> fDisplay;
};

TEST_F(PhoneCalloutsTitleTest, ADigitAfterTheMenuReplacesTheShownNamesNumber)
{
    // The starting 555 must vanish when the menu opens. After that, 7 replaces the whole number of
    // the name, while 3 is appended because no name is shown any more.
    fDisplay = Stored(0, "555");
    Run("PhoneMenuInit", {Var(fDisplay)});
    EXPECT_EQ(Display(), "2065550101") << "the last ten characters of the first name";
    EXPECT_TRUE(TakeMarked());
    Press('7');
    EXPECT_EQ(Display(), "7");
    Press('3');
    EXPECT_EQ(Display(), "73");
}

TEST_F(PhoneCalloutsTitleTest, FlippingGoesRoundTheNamesOnlyWhileANameIsShown)
{
    fDisplay = Stored(0, "");
    Run("PhoneMenuInit", {Var(fDisplay)});
    // A zero flips forward, from the first name to the second. The two flips with 1 then go back
    // to the first and on round to the third.
    Run("PhoneFlipName", {Int(0), Var(fDisplay)});
    EXPECT_EQ(Display(), "2065550177");
    Run("PhoneFlipName", {Int(1), Var(fDisplay)});
    Run("PhoneFlipName", {Int(1), Var(fDisplay)});
    EXPECT_EQ(Display(), "2065550123") << "back round from the first to the last";
    TakeMarked();

    Press('4');
    EXPECT_EQ(Display(), "4");
    TakeMarked();
    Run("PhoneFlipName", {Int(0), Var(fDisplay)});
    EXPECT_EQ(Display(), "4") << "typed digits are not flipped over";
    EXPECT_FALSE(TakeMarked());
}

TEST_F(PhoneCalloutsTitleTest, AFullNumberTakesNoMoreDigits)
{
    fDisplay = Stored(0, "");
    Run("PhoneInit", {Var(fDisplay)});
    EXPECT_FALSE(TakeMarked()) << "already empty";
    // Thirteen presses type 0 to 9 and then 0, 1, 2, which fills the number. The 5 that follows
    // must neither change the text nor mark it.
    for (int digit = 0; digit < 13; ++digit) Press(static_cast<char>('0' + digit % 10));
    EXPECT_EQ(Display(), "0123456789012");
    TakeMarked();
    Press('5');
    EXPECT_EQ(Display(), "0123456789012");
    EXPECT_FALSE(TakeMarked());
}

TEST_F(PhoneCalloutsTitleTest, AnUnknownNumberLeavesTheConversationVariables)
{
    fDisplay = Stored(0, "5550000");
    // The values 11 and 12 differ from each other and from zero, so a reset or a swap would show.
    ObjectRef<KVVariable> list = Stored(11);
    ObjectRef<KVVariable> trigger = Stored(12);
    Run("PhoneSend", {Var(fDisplay), Var(list), Var(trigger)});
    EXPECT_EQ(list->GetInteger(), 11);
    EXPECT_EQ(trigger->GetInteger(), 12);
    EXPECT_EQ(list->Dirty(), 0);
    EXPECT_EQ(trigger->Dirty(), 0);
    EXPECT_EQ(Display(), "5550000");
    EXPECT_FALSE(TakeMarked());

    // Without its third variable the callout does nothing.
    Run("PhoneSend", {Var(fDisplay), Var(list), Int(0)});
    EXPECT_EQ(list->Dirty(), 0);
}

// Releasing the button on the hang-up object lets go of the names; a release
// on any other object keeps them.
TEST_F(PhoneCalloutsTitleTest, TheHangUpObjectsReleaseLetsGoOfTheNames)
{
    fDisplay = Stored(0, "");
    Run("PhoneMenuInit", {Var(fDisplay)});
    ASSERT_EQ(PhoneBookNamesHeld(), 3U);
    runtime_fixtures::Trace trace;
    // The other object comes first: once the hang-up object has released the names, the count
    // could no longer show that they were kept.
    for (const int32_t id : {15298, kPhoneHangUpObjectId}) {
        runtime_fixtures::FakeObject object(trace, kInterfaceItemKind, id);
        MouseUpEvent release(&object, Point(10, 10));
        object.OnMouseUp(release, *fApplication->RunQueue());
        EXPECT_EQ(PhoneBookNamesHeld(), id == kPhoneHangUpObjectId ? 0U : 3U) << id;
    }
}

}  // namespace KESTRO_UNITY_ID
