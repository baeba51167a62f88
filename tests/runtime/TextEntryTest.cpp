// The typed fields of the gadget screens: the shared key filter as a table,
// the login screen, the password book and the lookup line with long and
// empty texts, the SBase entry's slots and caret over its 31 slots, the
// journal's spreads, and running a stored action list from native code.
// The interface items and asset texts are a recording fake; variables and
// action lists live in an open database.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "content/EventArgs.h"
#include "content/KVAction.h"
#include "content/KVAssetRef.h"
#include "content/KVAssetRefList.h"
#include "content/KVInterfaceItem.h"
#include "content/KVTrigger.h"
#include "content/KVVariable.h"
#include "core/Color.h"
#include "core/Font.h"
#include "runtime/ActionRunner.h"
#include "runtime/JournalPages.h"
#include "runtime/SBaseEntry.h"
#include "runtime/TextEntry.h"
#include "runtime/TextEntryServices.h"
#include "runtime/Triggers.h"
#include "tests/content/WorldTestSupport.h"
#include "tests/runtime/RecordingTextEntryServices.h"
#include "tests/runtime/RuntimeFixtures.h"

namespace KESTRO_UNITY_ID {

using text_entry_fixtures::Calls;
using text_entry_fixtures::RecordingServices;

using namespace runtime_fixtures;

using text_entry_fixtures::kKeyArgument;
using text_entry_fixtures::TypedKey;

// --- The key filter.

struct FilterCase {
    const char* name;
    std::string before;
    // The longest text that still accepts a character. It does not limit deleting, which works on
    // a text at or past this length.
    uint32_t maximum;
    int32_t key;
    std::string after;
    // The filter's return value. It tells whether the key was accepted, not whether the text
    // changed: a backspace on an empty text is taken and leaves it empty.
    int32_t taken;
};

class FilterTypedKeyTest : public testing::TestWithParam<FilterCase> {};

// The key reaches the filter through the action's trigger, not as a plain argument, so TypedKey
// builds an action for each row. The text is edited in place.
TEST_P(FilterTypedKeyTest, EditsTheTextByTheKey)
{
    const FilterCase& row = GetParam();
    SafeString text(row.before.c_str());
    const TypedKey key(row.key);
    EXPECT_EQ(FilterTypedKey(kKeyArgument, key.Action(), text, row.maximum), row.taken);
    EXPECT_EQ(std::string(text.Text()), row.after);
}

// The dot deletes just as key 8 does and is never entered as a character. Only the low byte of a
// key counts: 0x161 becomes 0x61, the letter a, and is stored as A. Upper-casing also covers bytes
// with the top bit set, so 0xE9 becomes 0xC9, while 0xDF has no upper case and stays.
INSTANTIATE_TEST_SUITE_P(
    Keys, FilterTypedKeyTest,
    testing::Values(FilterCase{"Digit", "A", 5, '7', "A7", 1}, FilterCase{"LowerLetterUpperCased", "A", 5, 'b', "AB", 1},
                    FilterCase{"UpperLetter", "", 5, 'Z', "Z", 1}, FilterCase{"Space", "A", 5, ' ', "A ", 1},
                    FilterCase{"Brackets", "A", 5, '(', "A(", 1}, FilterCase{"Comma", "A", 5, ',', "A,", 1},
                    FilterCase{"Dash", "A", 5, '-', "A-", 1}, FilterCase{"Closing", "A", 5, ')', "A)", 1},
                    FilterCase{"Refused229", "AB", 5, 229, "AB", 0},
                    FilterCase{"Refused229AtMaximum", "ABCDE", 5, 229, "ABCDE", 0},
                    FilterCase{"BackspaceDeletes", "AB", 5, 8, "A", 1}, FilterCase{"DotDeletes", "AB", 5, '.', "A", 1},
                    FilterCase{"BackspaceAtMaximum", "ABCDE", 5, 8, "ABCD", 1},
                    FilterCase{"DotAtMaximum", "ABCDE", 5, '.', "ABCD", 1},
                    FilterCase{"DotPastMaximum", "ABCDEF", 5, '.', "ABCDE", 1},
                    FilterCase{"LetterAtMaximum", "ABCDE", 5, 'F', "ABCDE", 0},
                    FilterCase{"BackspaceOnEmpty", "", 5, 8, "", 1}, FilterCase{"Exclamation", "A", 5, '!', "A", 0},
                    FilterCase{"Asterisk", "A", 5, '*', "A", 0}, FilterCase{"Return", "A", 5, 13, "A", 0},
                    FilterCase{"Tab", "A", 5, 9, "A", 0},
                    FilterCase{"TopBitLetterUpperCased", "A", 5, 0xE9, "A\xC9", 1},
                    FilterCase{"TopBitPairUpperCased", "A", 5, 0x9A, "A\x8A", 1},
                    FilterCase{"TopBitWithoutUpperCase", "A", 5, 0xDF, "A\xDF", 1},
                    FilterCase{"TopBitSign", "A", 5, 0xA7, "A\xA7", 1},
                    FilterCase{"LowByteDecides", "A", 5, 0x161, "AA", 1},
                    FilterCase{"TopBitAtMaximum", "ABCDE", 5, 0xE9, "ABCDE", 0}),
    [](const testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

// The key is read from the action's trigger. An action without one, or no action at all, counts as
// a refused key and leaves the text alone.
TEST(FilterTypedKeyWithoutTrigger, TakesNothing)
{
    SafeString text("AB");
    const ObjectRef<KVAction> action(new KVAction(), kAdoptRef);
    EXPECT_EQ(FilterTypedKey(kKeyArgument, action.Get(), text, 5), 0);
    EXPECT_EQ(FilterTypedKey(kKeyArgument, nullptr, text, 5), 0);
    EXPECT_STREQ(text.Text(), "AB");
}


// --- The SBase entry.

class SBaseEntryTest : public testing::Test {
protected:
    // Members are constructed before this body runs, so the recording services are already
    // installed when the entry opens. The calls of the opening are taken here, and each test
    // starts with an empty record.
    SBaseEntryTest() { OpenSBaseEntry(fWorld.fQueue); fServices.Take(); }
    // Returns only the calls caused by this one key, because taking the calls also empties the
    // record.
    Calls Press(int32_t key)
    {
        const TypedKey typed(key);
        SBaseEntryKeyPress(kKeyArgument, typed.Action(), fWorld.fQueue);
        return fServices.Take();
    }
    // Builds the recorded line for a slot index. Index 0 is item 55838, so showing the first slot
    // reads "show 55838".
    static std::string Slot(const char* what, uint32_t index)
    {
        return std::string(what) + " " + std::to_string(kSBaseSlotItems[index]);
    }
    // The caret keeps its height of 200 and moves only sideways: 170 for an empty entry and 10
    // more for each character.
    static std::string Caret(int32_t x) { return "place 64444 " + std::to_string(x) + ",200"; }

    RuntimeWorld fWorld;
    RecordingServices fServices;
    // Installs the recorder for the life of the fixture. It is declared last, so it is destroyed
    // before the recorder and the world.
    TextEntryServicesScope fScope{fServices};
};

TEST_F(SBaseEntryTest, SlotsAndCaretFollowTheLengthOverAllThirtyOneSlots)
{
    // Character 1 shows slot 0 and puts the caret at 180; character 30 shows slot 29 and puts it
    // at 470. The 31st fills the last slot, and the caret is no longer placed.
    for (uint32_t length = 1; length <= 31; ++length) {
        Calls expected{Slot("show", length - 1)};
        if (length <= 30) expected.push_back(Caret(170 + 10 * static_cast<int32_t>(length)));
        EXPECT_EQ(Press('A'), expected) << "character " << length;
    }
    EXPECT_EQ(Press('B'), Calls{}) << "a 32nd character is refused and changes nothing";
    EXPECT_EQ(CurrentSBaseEntry().fText.Length(), 31u);
    // The length is unsigned, so a condition of at least 0 would hold forever; the loop ends by
    // the break once 0 has been checked. The first pass hides slot 30 and brings the caret back at
    // 470, the last hides slot 0 and puts it at 170.
    for (uint32_t length = 30;; --length) {
        Calls expected{Slot("hide", length)};
        if (length <= 30) expected.push_back(Caret(170 + 10 * static_cast<int32_t>(length)));
        EXPECT_EQ(Press(8), expected) << "deleting down to " << length;
        if (length == 0) break;
    }
    EXPECT_EQ(CurrentSBaseEntry().fShownSlots, 0u);
}

TEST_F(SBaseEntryTest, RefusedKeysStillPlaceTheCaret)
{
    // The caret is placed after every key while the text has at most 30 characters, whether or not
    // the key was taken. Only at 31 characters does a refused key cause no call at all.
    EXPECT_EQ(Press(229), Calls{Caret(170)});
    EXPECT_EQ(Press(8), Calls{Caret(170)}) << "backspace on an empty entry";
    EXPECT_EQ(Press('1'), (Calls{Slot("show", 0), Caret(180)}));
    EXPECT_EQ(Press('!'), Calls{Caret(180)});
}

TEST_F(SBaseEntryTest, OpeningHidesEverySlotAndFocusesTheEntry)
{
    Press('A');
    Press('B');
    // This is the item of the first slot, and it has a definition too. It could therefore take the
    // focus, which makes the check below show that the focus goes by id and not to the first item
    // found.
    FakeObject* const other = fWorld.Live(kInterfaceItemKind, 55838);
    FakeObject* const entry = fWorld.Live(kInterfaceItemKind, kSBaseFocusItem);
    other->fHasDefinition = true;
    entry->fHasDefinition = true;
    OpenSBaseEntry(fWorld.fQueue);
    Calls expected;
    // Slots that were never shown are hidden as well: two characters were typed, yet every slot of
    // the table gets a call, in table order.
    for (uint32_t index = 0; index < kSBaseSlotItems.size(); ++index) expected.push_back(Slot("hide", index));
    EXPECT_EQ(fServices.Take(), expected) << "all 31 slots, and no caret";
    EXPECT_EQ(fWorld.fTable.FocusObject(), entry);
    EXPECT_EQ(CurrentSBaseEntry().fText.Length(), 0u);
    EXPECT_EQ(CurrentSBaseEntry().fShownSlots, 0u);
}

TEST(SBaseSlotTable, SkipsOneIdInTheMiddle)
{
    EXPECT_EQ(kSBaseSlotItems[16], 55870);
    EXPECT_EQ(kSBaseSlotItems[17], 55874);
    // Neighbouring ids are 2 apart except between index 16 and 17, where 55872 is left out. A
    // slot's item must therefore be looked up in the table and not computed from the first id.
    for (size_t index = 1; index < kSBaseSlotItems.size(); ++index) {
        EXPECT_EQ(kSBaseSlotItems[index] - kSBaseSlotItems[index - 1], index == 17 ? 4 : 2);
    }
}

// --- The focus.

TEST(SetFocusedItem, FocusesTheItemOfTheIdUntilAnItemWithoutDefinition)
{
    // The order in which the items are made matters: the one without a definition stands between
    // 20 and 40, so a walk for 40 meets it first.
    RuntimeWorld world;
    FakeObject* const first = world.Live(kInterfaceItemKind, 10);
    FakeObject* const second = world.Live(kInterfaceItemKind, 20);
    FakeObject* const bare = world.Live(kInterfaceItemKind, 30);
    FakeObject* const behind = world.Live(kInterfaceItemKind, 40);
    first->fHasDefinition = true;
    second->fHasDefinition = true;
    behind->fHasDefinition = true;
    SetFocusedItem(20);
    EXPECT_EQ(world.fTable.FocusObject(), second);
    SetFocusedItem(40);
    EXPECT_EQ(world.fTable.FocusObject(), second) << "the walk stops at the item without definition";
    SetFocusedItem(99);
    EXPECT_EQ(world.fTable.FocusObject(), second) << "no item has the id";
    // Once the item in between has a definition, the walk gets past it and reaches 40, which it
    // could not find before.
    bare->fHasDefinition = true;
    SetFocusedItem(40);
    EXPECT_EQ(world.fTable.FocusObject(), behind);
    // The id 0 takes the focus away, unlike an unknown id such as 99, which leaves it where it
    // was.
    SetFocusedItem(0);
    EXPECT_EQ(world.fTable.FocusObject(), nullptr);
}

// --- The journal.

class JournalTest : public testing::Test {
protected:
    // The journal is reached through CurrentJournal and not held by the fixture, so its entries
    // would otherwise remain for the next test.
    ~JournalTest() override { ClearJournalEntries(); }
    // Names the entries e0, e1 and so on, so that a recorded call tells by its text which entry
    // landed on which page.
    void Entries(uint32_t count)
    {
        std::vector<std::string> names;
        for (uint32_t index = 0; index < count; ++index) names.push_back("e" + std::to_string(index));
        fServices.SetAssets(names);
    }
    // A negative entry stands for a page with nothing on it. Such a page is expected to be emptied
    // by an explicit empty text, so that it does not keep what it showed before.
    static std::string Page(int32_t item, int32_t entry)
    {
        return entry < 0 ? "text " + std::to_string(item) + " ''"
                         : "asset " + std::to_string(item) + " e" + std::to_string(entry);
    }
    // The left page comes first, and both pages are set on each redraw, even when one of them is
    // empty.
    static Calls Spread(int32_t left, int32_t right)
    {
        return {Page(kJournalLeftPage, left), Page(kJournalRightPage, right)};
    }

    EventQueue fQueue;
    RecordingServices fServices;
    TextEntryServicesScope fScope{fServices};
};

struct OpenCase {
    uint32_t count;
    // 1 opens the first spread, 0 the last.
    int32_t atStart;
    int32_t left;
    int32_t right;
};

class JournalOpenTest : public JournalTest, public testing::WithParamInterface<OpenCase> {};

TEST_P(JournalOpenTest, ShowsTheFirstOrLastSpread)
{
    const OpenCase& row = GetParam();
    Entries(row.count);
    OpenJournal(row.atStart, fQueue);
    EXPECT_EQ(fServices.Take(), Spread(row.left, row.right));
    EXPECT_EQ(CurrentJournal().fEntryCount, row.count);
}

// A spread starts at an even entry. The last one for five entries starts at 4 and has an empty
// right page; for four entries it starts at 2 and is full. With one entry or none, both ways of
// opening give the same spread.
INSTANTIATE_TEST_SUITE_P(Spreads, JournalOpenTest,
                         testing::Values(OpenCase{0, 1, -1, -1}, OpenCase{0, 0, -1, -1}, OpenCase{1, 1, 0, -1},
                                         OpenCase{1, 0, 0, -1}, OpenCase{2, 0, 0, 1}, OpenCase{4, 1, 0, 1},
                                         OpenCase{4, 0, 2, 3}, OpenCase{5, 1, 0, 1}, OpenCase{5, 0, 4, -1}));

TEST_F(JournalTest, TurnsTwoPagesAtATimeAndTellsTheEnds)
{
    Entries(5);
    OpenJournal(0, fQueue);
    fServices.Take();
    int32_t atFirst = -1;
    int32_t atLast = -1;
    // A first argument of 1 turns towards the front and 0 towards the end. Opened at its end, the
    // journal of five starts at page 4, so this call leads to page 2.
    FlipJournal(1, atFirst, atLast, fQueue);
    EXPECT_EQ(fServices.Take(), Spread(2, 3));
    EXPECT_EQ(atFirst, 0);
    EXPECT_EQ(atLast, 0) << "page 2 of five is below count - 2";
    FlipJournal(1, atFirst, atLast, fQueue);
    EXPECT_EQ(fServices.Take(), Spread(0, 1));
    EXPECT_EQ(atFirst, 1);
    FlipJournal(1, atFirst, atLast, fQueue);
    EXPECT_EQ(fServices.Take(), Spread(0, 1)) << "the first spread stays";
    EXPECT_EQ(atFirst, 1);
    EXPECT_EQ(atLast, 0);
    // Two turns lead from page 0 over 2 to 4. The last-spread flag is set there because 4 is not
    // below 5 - 2 = 3.
    FlipJournal(0, atFirst, atLast, fQueue);
    FlipJournal(0, atFirst, atLast, fQueue);
    fServices.Take();
    EXPECT_EQ(atFirst, 0);
    EXPECT_EQ(atLast, 1);
    FlipJournal(0, atFirst, atLast, fQueue);
    EXPECT_EQ(fServices.Take(), Spread(4, -1)) << "the last spread stays";
    EXPECT_EQ(atLast, 1);
}

TEST_F(JournalTest, ASingleSpreadNeverTurns)
{
    Entries(2);
    OpenJournal(1, fQueue);
    fServices.Take();
    // Neither 7 nor 8 is a value the flip reports, so finding them unchanged shows that it
    // returned before writing its outputs.
    int32_t atFirst = 7;
    int32_t atLast = 8;
    FlipJournal(0, atFirst, atLast, fQueue);
    FlipJournal(1, atFirst, atLast, fQueue);
    EXPECT_EQ(fServices.Take(), Calls{});
    EXPECT_EQ(atFirst, 7);
    EXPECT_EQ(atLast, 8);
}

TEST_F(JournalTest, OpeningCollectsTheEntriesAfresh)
{
    Entries(4);
    OpenJournal(1, fQueue);
    Entries(1);
    OpenJournal(0, fQueue);
    fServices.Take();
    // One entry and not five: the second opening replaces the four collected by the first.
    EXPECT_EQ(CurrentJournal().fEntries.size(), 1u);
    ClearJournalEntries();
    EXPECT_TRUE(CurrentJournal().fEntries.empty());
}

// --- The login screen, the password book and the lookup line, over a
// saved-state store that holds their variables.

constexpr int32_t kRemember = 4946;
// The password book raises this count by one for each wrong attempt. It is separate from the
// login's count below.
constexpr int32_t kBookAttempts = 5326;
// Raised only when the name is right and the password wrong; a successful login sets it back to 0.
constexpr int32_t kLoginFailures = 5327;

class TextEntryScreenTest : public WorldFixture {
protected:
    TextEntryScreenTest()
    {
        // The state store must be open before any variable is added to it. A gtest ASSERT returns
        // from the function and cannot be used in a constructor, hence EXPECT.
        EXPECT_TRUE(fDatabase->OpenState(GameDatabase::kModeReadWrite));
        // Asset id to text. 57905 and 68915 are the login's name and password, 68913 and 68910 the
        // book's. 92074 goes with the password 92076, while the names 92078, 92083 and 92085 share
        // the password 92087.
        fServices.fTexts = {{57905, "Harbour Master"}, {68915, "lantern"},  {68913, "keeper"},
                            {68910, "tide"},           {92074, "OTHER"},    {92078, "SECOND"},
                            {92083, "THIRD"},          {92085, "FOURTH"},   {92076, "SECRET"},
                            {92087, "SHARED"}};
        // The variable into which the login and book checks write their outcome, 1 for success and
        // 0 for failure.
        fResult = AddVariable(1, KVVariable::kBoolean, 0);
        // The remembering of a first successful login is tracked per run and not per fixture, so
        // each test begins a run of its own.
        BeginTextEntryRun();
    }
    ~TextEntryScreenTest() override
    {
        for (uint32_t index = 0; index < fWorld.fQueue.Count(); ++index) {
            ScreenEvent* const event = fWorld.fQueue.EventAt(static_cast<int32_t>(index));
            // Runners still waiting in the queue were never attached and are deleted here. This
            // has to come before the events go, since the events lead to them. For any other
            // target the cast gives null, and deleting null does nothing.
            if (event->GetKind() == kActivationEvent) delete dynamic_cast<ActionRunner*>(event->GetTarget());
        }
        fWorld.fQueue.DeleteAll();
    }

    // A variable with a fixed id in the saved-state store.
    ObjectRef<KVVariable> AddVariable(int32_t id, uint8_t type, int32_t value)
    {
        GameStore& store = fDatabase->StateStore();
        ObjectRef<KVVariable> variable(new KVVariable(), kAdoptRef);
        const int32_t next = store.NewIDs(0);
        // Takes enough new ids that the wanted one is among those handed out. If the next id is 2
        // and 4946 is wanted, 4945 ids are taken, which covers 2 to 4946.
        if (id >= next) store.NewIDs(id - next + 1);
        variable->fID = id;
        store.AddObject(variable.Get(), 1, 0);
        variable->SetType(type);
        variable->SetInteger(value);
        return variable;
    }
    // Not part of the constructor, because one test needs the login screen without its variables.
    // A test that opens or checks the login has to call this first.
    void LoginVariables(bool remember)
    {
        fRemember = AddVariable(kRemember, KVVariable::kBoolean, remember ? 1 : 0);
        fFailures = AddVariable(kLoginFailures, KVVariable::kInteger, 0);
        fAttempts = AddVariable(kBookAttempts, KVVariable::kInteger, 0);
    }
    // Sends one key to a field by its number: 1 and 2 are the login's name and password, 3 and 4
    // the book's, 5 the lookup line. The result holds only the calls caused by this key.
    Calls Key(int32_t field, int32_t key)
    {
        const TypedKey typed(key);
        TextEntryKey(field, kKeyArgument, fWorld.fQueue, typed.Action());
        return fServices.Take();
    }
    void Type(int32_t field, const std::string& text)
    {
        // The cast keeps characters with the top bit from turning into negative keys. Key takes
        // the recorded calls each time, so nothing from the typing is left in the record
        // afterwards.
        for (const char c : text) Key(field, static_cast<unsigned char>(c));
    }
    static std::string Place(int32_t caret, int32_t x, int32_t y)
    {
        return "place " + std::to_string(caret) + " " + std::to_string(x) + "," + std::to_string(y);
    }

    RuntimeWorld fWorld;
    RecordingServices fServices;
    TextEntryServicesScope fScope{fServices};
    ObjectRef<KVVariable> fResult;
    ObjectRef<KVVariable> fRemember;
    ObjectRef<KVVariable> fFailures;
    ObjectRef<KVVariable> fAttempts;
};

TEST_F(TextEntryScreenTest, LoginOpensEmptyOnTheNameField)
{
    LoginVariables(false);
    FakeObject* const nameItem = fWorld.Live(kInterfaceItemKind, 50747);
    nameItem->fHasDefinition = true;
    // Left in place to show that opening the screen clears what an earlier visit typed.
    CurrentTextEntry().fName = SafeString("LEFT OVER");
    InitTextEntryScreen('C', fWorld.fQueue);
    // The caret's height tells the field: 227 is the name's row and 288 the password's. 260 is the
    // position in front of the first character.
    EXPECT_EQ(fServices.Take(), (Calls{"text 50811 ''", "text 50828 ''", Place(64485, 260, 227)}));
    EXPECT_EQ(CurrentTextEntry().fField, TextField::kLoginName);
    EXPECT_EQ(CurrentTextEntry().fName.Length(), 0u);
    EXPECT_EQ(fWorld.fTable.FocusObject(), nameItem);
}

TEST_F(TextEntryScreenTest, ARememberedOrHintedNameIsPresetUpperCased)
{
    // The first pass sets only the remember variable and the second only the hints, so each is
    // shown to be enough by itself.
    for (const bool hints : {false, true}) {
        fServices.fHints = hints;
        // The variables have fixed ids and may be added only once, so the second pass reuses those
        // of the first.
        if (fRemember.IsNull()) LoginVariables(true);
        fRemember->SetBoolean(hints ? 0 : 1);
        InitLoginScreen(fWorld.fQueue);
        // With the name filled in, the caret goes straight to the empty password.
        EXPECT_EQ(fServices.Take(), (Calls{"text 50811 'HARBOUR MASTER'", "text 50828 ''", Place(64485, 260, 288)}))
            << "hints " << hints;
        EXPECT_EQ(CurrentTextEntry().fField, TextField::kLoginPassword);
    }
}

TEST_F(TextEntryScreenTest, LoginWithoutItsVariableOrNameShowsNothing)
{
    InitLoginScreen(fWorld.fQueue);
    EXPECT_EQ(fServices.Take(), Calls{}) << "no variable 4946";
    // The variables now exist and the name is to be remembered, so the missing name asset is the
    // only reason left for showing nothing.
    LoginVariables(true);
    fServices.fTexts.erase(57905);
    InitLoginScreen(fWorld.fQueue);
    EXPECT_EQ(fServices.Take(), Calls{}) << "no name asset";
}

TEST_F(TextEntryScreenTest, ALoginNameStopsAtTwentyThreeCharactersWithTheCaretBehindIt)
{
    LoginVariables(false);
    InitLoginScreen(fWorld.fQueue);
    fServices.Take();
    // Fills the name to one below its limit, so the next key is the last one accepted. 23
    // characters put the caret at 260 + 23 * 10 = 490.
    Type(1, std::string(22, 'a'));
    EXPECT_EQ(Key(1, 'b'), (Calls{"text 50811 '" + std::string(22, 'A') + "B'", Place(64485, 260 + 230, 227)}));
    EXPECT_EQ(Key(1, 'c'), (Calls{"text 50811 '" + std::string(22, 'A') + "B'", Place(64485, 260 + 230, 227)}))
        << "a 24th character is refused; the caret stays behind the 23rd";
    EXPECT_EQ(CurrentTextEntry().fName.Length(), 23u);
    fServices.Take();
    ShowTextCaret(SafeString(std::string(24, 'X').c_str()), 64485, fWorld.fQueue);
    EXPECT_EQ(fServices.Take(), Calls{}) << "a text longer than 23 characters never moves the caret";
}

TEST_F(TextEntryScreenTest, ThePasswordShowsAsOneStarPerCharacter)
{
    LoginVariables(false);
    InitLoginScreen(fWorld.fQueue);
    // Tab moves from the name to the password, which is then the selected field for the typing
    // below.
    Key(1, 9);
    fServices.Take();
    Type(2, std::string(30, 'x'));
    // Of 30 typed characters 23 are kept. The real text and its stars are separate strings that
    // must stay equally long, also after the deletion below.
    EXPECT_EQ(std::string(CurrentTextEntry().fPassword.Text()), std::string(23, 'X'));
    EXPECT_EQ(std::string(CurrentTextEntry().fMasked.Text()), std::string(23, '*'));
    EXPECT_EQ(Key(2, 8), (Calls{"text 50828 '" + std::string(22, '*') + "'", Place(64485, 260 + 220, 288)}));
    EXPECT_EQ(CurrentTextEntry().fMasked.Length(), CurrentTextEntry().fPassword.Length());
}

TEST_F(TextEntryScreenTest, TabAndClicksMoveBetweenPartnerFields)
{
    LoginVariables(false);
    InitLoginScreen(fWorld.fQueue);
    Type(1, "AB");
    fServices.Take();
    EXPECT_EQ(Key(1, 9), Calls{Place(64485, 260, 288)});
    EXPECT_EQ(CurrentTextEntry().fField, TextField::kLoginPassword);
    // The caret returns to the end of the name and not to its start: two characters give 260 + 20
    // = 280.
    EXPECT_EQ(Key(2, 9), Calls{Place(64485, 280, 227)}) << "back to the name with the caret after it";
    EXPECT_EQ(CurrentTextEntry().fField, TextField::kLoginName);
    TextEntryClick(1, fWorld.fQueue);
    EXPECT_EQ(fServices.Take(), Calls{}) << "the name field is already selected";
    // Fields work in pairs, and a click moves only to the partner of the selected field. A click
    // on the selected field or on one of another pair causes no call.
    TextEntryClick(3, fWorld.fQueue);
    EXPECT_EQ(fServices.Take(), Calls{}) << "the book's field is no partner of the login name";
    TextEntryClick(2, fWorld.fQueue);
    EXPECT_EQ(fServices.Take(), Calls{Place(64485, 260, 288)});
    TextEntryClick(1, fWorld.fQueue);
    EXPECT_EQ(fServices.Take(), Calls{Place(64485, 280, 227)});
}

TEST_F(TextEntryScreenTest, ReturnRunsTheScreensScript)
{
    // Both fields of a screen run the same script, so Return works wherever the caret stands.
    // Numbers 0 and 6 lie outside the fields and do nothing.
    EXPECT_EQ(Key(1, 13), Calls{"run 39477 39475"});
    EXPECT_EQ(Key(2, 13), Calls{"run 39477 39475"});
    EXPECT_EQ(Key(3, 13), Calls{"run 39586 39584"});
    EXPECT_EQ(Key(4, 13), Calls{"run 39586 39584"});
    EXPECT_EQ(Key(0, 'A'), Calls{});
    EXPECT_EQ(Key(6, 'A'), Calls{});
}

TEST_F(TextEntryScreenTest, ThePasswordBookOpensOnItsNameAndKeepsItsLengths)
{
    InitTextEntryScreen('P', fWorld.fQueue);
    EXPECT_EQ(fServices.Take(), (Calls{"text 51351 'KEEPER'", "text 51352 ''", Place(64489, 264 + 60, 134)}));
    EXPECT_EQ(CurrentTextEntry().fField, TextField::kBookName);
    // The name already holds the six letters of KEEPER, so only 15 of the 30 characters fit before
    // the limit of 21.
    Type(3, std::string(30, 'q'));
    EXPECT_EQ(CurrentTextEntry().fName.Length(), 21u);
    Key(3, 9);
    EXPECT_EQ(CurrentTextEntry().fField, TextField::kBookPassword);
    Type(4, std::string(30, 'q'));
    EXPECT_EQ(CurrentTextEntry().fPassword.Length(), 17u);
    EXPECT_EQ(std::string(CurrentTextEntry().fMasked.Text()), std::string(17, '*'));
    // A letter that names no screen leaves the typed texts alone. The password still has its 17
    // characters at the end, after this call and after the opening that failed for want of a name.
    InitTextEntryScreen('X', fWorld.fQueue);
    fServices.fTexts.erase(68913);
    fServices.Take();
    InitPasswordBook(fWorld.fQueue);
    EXPECT_EQ(fServices.Take(), Calls{}) << "no book name asset";
    EXPECT_EQ(CurrentTextEntry().fPassword.Length(), 17u);
}

TEST_F(TextEntryScreenTest, ThePasswordBookCountsEveryAttemptAndLocksAfterThree)
{
    LoginVariables(false);
    InitPasswordBook(fWorld.fQueue);
    // The first three wrong attempts give one message, the fourth and later ones another. The
    // count goes on rising after the change.
    const std::vector<int32_t> expected{67487, 67487, 67487, 89627, 89627};
    for (size_t attempt = 0; attempt < expected.size(); ++attempt) {
        Type(4, "wrong");
        fServices.Take();
        CheckPasswordBook(fResult.Get(), fWorld.fQueue);
        const Calls calls = fServices.Take();
        ASSERT_FALSE(calls.empty());
        // Only the first call is compared, because the message may be followed by the calls that
        // redraw the book.
        EXPECT_EQ(calls.front(), "layout " + std::to_string(expected[attempt])) << "attempt " << attempt + 1;
        EXPECT_EQ(fAttempts->GetInteger(), static_cast<int32_t>(attempt) + 1);
        EXPECT_EQ(fResult->GetBoolean(), 0);
    }
    Key(3, 9);
    Type(4, "TiDe");
    // The sixth check has the right password and succeeds, although the attempts before it already
    // brought the other message.
    CheckPasswordBook(fResult.Get(), fWorld.fQueue);
    EXPECT_EQ(fResult->GetBoolean(), 1) << "compared without regard to case";
    EXPECT_EQ(CurrentTextEntry().fPassword.Length(), 0u) << "the book opens afresh";
}

TEST_F(TextEntryScreenTest, FailedLoginsWithTheRightNameLockTheThirdTime)
{
    LoginVariables(false);
    InitLoginScreen(fWorld.fQueue);
    // The login changes its message on the third failure, one attempt earlier than the book does.
    const std::vector<int32_t> expected{67487, 67487, 67500};
    for (size_t attempt = 0; attempt < expected.size(); ++attempt) {
        // Name and password are typed in full each time, since a failed check leaves the fields
        // empty. Leftover text would be added to and make the name wrong.
        Type(1, "harbour master");
        Key(1, 9);
        Type(2, "wrong");
        fServices.Take();
        CheckLogin(fResult.Get(), fWorld.fQueue);
        const Calls calls = fServices.Take();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.front(), "layout " + std::to_string(expected[attempt]));
        EXPECT_EQ(fFailures->GetInteger(), static_cast<int32_t>(attempt) + 1);
    }
    // The count stands at 3 here. It must neither rise for an unknown name nor be reset by it.
    Type(1, "nobody");
    CheckLogin(fResult.Get(), fWorld.fQueue);
    EXPECT_EQ(fFailures->GetInteger(), 3) << "a wrong name does not count";
    Type(1, "Harbour Master");
    Key(1, 9);
    Type(2, "LANTERN");
    fServices.Take();
    // The right pair is accepted even after three failures, and the success clears their count.
    CheckLogin(fResult.Get(), fWorld.fQueue);
    EXPECT_EQ(fServices.Take(), Calls{}) << "a success leaves the screen as it is";
    EXPECT_EQ(fResult->GetBoolean(), 1);
    EXPECT_EQ(fFailures->GetInteger(), 0);
    EXPECT_EQ(fRemember->GetBoolean(), 1) << "the name is remembered from now on";
}

TEST_F(TextEntryScreenTest, OnlyTheRunsFirstSuccessfulLoginRemembersTheName)
{
    LoginVariables(false);
    // Each use must start with the remember variable at 0. With 1 the screen would open with the
    // name filled in, and the typed name would be added behind it.
    const auto logIn = [this] {
        InitLoginScreen(fWorld.fQueue);
        Type(1, "Harbour Master");
        Key(1, 9);
        Type(2, "LANTERN");
        CheckLogin(fResult.Get(), fWorld.fQueue);
        EXPECT_EQ(fResult->GetBoolean(), 1);
    };
    logIn();
    ASSERT_EQ(fRemember->GetBoolean(), 1);
    fRemember->SetBoolean(0);  // a new game in the same run
    logIn();
    EXPECT_EQ(fRemember->GetBoolean(), 0) << "a later success in the same run writes nothing";
    // Only a new run makes the next success count as a first one again; opening the screen anew
    // does not.
    BeginTextEntryRun();
    logIn();
    EXPECT_EQ(fRemember->GetBoolean(), 1) << "the next run's first success remembers it again";
}

struct AlternativeCase {
    const char* name;
    const char* password;
    // The item of the layout call that answers this pair.
    int32_t item;
};

class AlternativeLoginTest : public TextEntryScreenTest, public testing::WithParamInterface<AlternativeCase> {};

TEST_P(AlternativeLoginTest, AnswersWithItsOwnMessage)
{
    LoginVariables(false);
    InitLoginScreen(fWorld.fQueue);
    Type(1, GetParam().name);
    Key(1, 9);
    Type(2, GetParam().password);
    fServices.Take();
    // Starts from 1, so that the 0 expected below has to be written by the check and cannot be
    // left over. These pairs get an answer of their own but do not count as a login.
    fResult->SetBoolean(1);
    CheckLogin(fResult.Get(), fWorld.fQueue);
    const Calls calls = fServices.Take();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "layout " + std::to_string(GetParam().item));
    EXPECT_EQ(fResult->GetBoolean(), 0);
    EXPECT_EQ(CurrentTextEntry().fName.Length(), 0u) << "the screen opens afresh";
}

// Names are typed in lower case and match the upper-case assets. The password shared by three
// names does not fit the name other, so that pair gets the plain failure message, as does an empty
// name with an empty password.
INSTANTIATE_TEST_SUITE_P(Pairs, AlternativeLoginTest,
                         testing::Values(AlternativeCase{"other", "secret", 92089},
                                         AlternativeCase{"second", "shared", 92097},
                                         AlternativeCase{"third", "shared", 92105},
                                         AlternativeCase{"fourth", "shared", 92113},
                                         AlternativeCase{"other", "shared", 67487},
                                         AlternativeCase{"", "", 67487}));

TEST_F(TextEntryScreenTest, ALoginWithoutItsAssetsDoesNothing)
{
    LoginVariables(false);
    fServices.fTexts.erase(92087);
    // With every asset present, empty fields would bring the failure message. One missing text is
    // enough to end the check before it shows or counts anything.
    CheckLogin(fResult.Get(), fWorld.fQueue);
    EXPECT_EQ(fServices.Take(), Calls{});
    EXPECT_EQ(fFailures->GetInteger(), 0);
}

TEST_F(TextEntryScreenTest, TheLookupLineRunsTheScriptOfTheMatchingWord)
{
    std::vector<std::string> words;
    // Two words more than the script table has rows. WORD25 belongs to the last row, while WORD26
    // and WORD27 match a word but have no script to run.
    for (int index = 0; index < 28; ++index) words.push_back("WORD" + std::to_string(index));
    fServices.SetAssets(words);
    const auto lookup = [&](const std::string& typed) {
        // Empties the line first, so that each lookup stands alone and a leftover from the one
        // before cannot spoil the word.
        CurrentTextEntry().fLookup = SafeString("");
        Type(5, typed);
        // Return performs the lookup, and the result holds only its calls, since those of the
        // typing were already taken.
        return Key(5, 13);
    };
    EXPECT_EQ(lookup("word0"), Calls{"run 71961 71960"}) << "lower case matches upper case";
    EXPECT_EQ(lookup("word3"), Calls{"run 82109 82108"});
    EXPECT_EQ(lookup("word25"), Calls{"run 86643 86642"});
    EXPECT_EQ(lookup("word26"), Calls{}) << "no row past the table";
    EXPECT_EQ(lookup("word27"), Calls{});
    EXPECT_EQ(lookup("nothing"), Calls{});
    EXPECT_EQ(CurrentTextEntry().fLookup.Length(), 0u) << "the line is emptied";
    EXPECT_EQ(lookup(""), Calls{}) << "an empty line";
    Type(5, std::string(60, 'z'));
    // The line keeps 50 of the 60 characters.
    EXPECT_EQ(CurrentTextEntry().fLookup.Length(), 50u);
}

// --- Running a stored action list.

TEST_F(TextEntryScreenTest, RunActionListPostsOneRunnerPerActionForTheTrigger)
{
    ObjectRef<KVAction> first = Add(new KVAction());
    ObjectRef<KVAction> second = Add(new KVAction());
    ObjectRef<KVActionList> list = Add(new KVActionList());
    list->Items().Add(*first.Get());
    list->Items().Add(*second.Get());
    ObjectRef<KVTrigger> trigger = Add(new KVTrigger());
    const auto queued = [&] {
        std::vector<std::pair<int32_t, KVTrigger*>> runs;
        for (uint32_t index = 0; index < fWorld.fQueue.Count(); ++index) {
            // Relies on each queued event having a runner as its target; any other target would
            // make the cast null and the next line would follow it.
            auto* const runner = dynamic_cast<ActionRunner*>(fWorld.fQueue.EventAt(static_cast<int32_t>(index))->GetTarget());
            // The action's id and trigger are read before the runner is deleted. The runners were
            // never attached, so they are deleted here, and the events are dropped after them.
            runs.emplace_back(runner->GetAction()->fID, runner->GetAction()->GetTrigger());
            delete runner;
        }
        fWorld.fQueue.DeleteAll();
        return runs;
    };
    // One runner per action, in list order, each with its action bound to the trigger that was
    // passed.
    const std::vector<std::pair<int32_t, KVTrigger*>> expected{{first->fID, trigger.Get()},
                                                               {second->fID, trigger.Get()}};
    RunActionList(trigger->fID, list->fID, fWorld.fQueue);
    EXPECT_EQ(queued(), expected);
    RunActionList(list->fID, trigger->fID, fWorld.fQueue);
    EXPECT_EQ(queued(), expected) << "a swapped pair is tried the other way round";
    // No action list has this id in either order of the pair, so nothing may be posted.
    RunActionList(trigger->fID, 99999, fWorld.fQueue);
    EXPECT_TRUE(queued().empty());
    ObjectRef<KVActionList> empty = Add(new KVActionList());
    RunActionList(trigger->fID, empty->fID, fWorld.fQueue);
    EXPECT_TRUE(queued().empty()) << "an empty action list";
}

}  // namespace
