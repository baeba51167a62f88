// The two search terminals over a fake of the interface items that keeps what
// each item shows: the ING terminal's entry and caret, its name, telephone
// and code searches with their failures, the locked record and the cook's
// record; and the media search's keywords, search order and caret. Variables
// live in an open saved-state store.

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "content/EventArgs.h"
#include "content/KVAction.h"
#include "content/KVAssetRef.h"
#include "content/KVTrigger.h"
#include "content/KVVariable.h"
#include "core/Color.h"
#include "core/Font.h"
#include "gadgets/MediaSearchScreen.h"
#include "gadgets/TextEntryForm.h"
#include "runtime/ActionRunner.h"
#include "runtime/PendingEmailQueue.h"
#include "runtime/SubliminalMessages.h"
#include "runtime/TextEntryServices.h"
#include "screens/ScreenEvent.h"
#include "tests/content/WorldTestSupport.h"
#include "tests/core/FakeCoreEnvironment.h"
#include "tests/runtime/RecordingTextEntryServices.h"
#include "tests/runtime/RuntimeFixtures.h"

namespace KESTRO_UNITY_ID {

using runtime_fixtures::RuntimeWorld;
using text_entry_fixtures::kKeyArgument;
using text_entry_fixtures::TypedKey;

// Builds the expected text for the searches that give the entry back or echo it, since both
// terminals show typed letters in capitals.
std::string Upper(std::string text)
{
    // The step through unsigned char is needed because toupper is undefined for negative values,
    // which a plain char may hold.
    for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return text;
}

// One asset of an item's list: its id and its text.
struct FakeAsset {
    int32_t fId;
    std::string fText;
};

// Keeps the last thing each item was told: its text, whether it is shown,
// where it was placed; and the readout, the scripts run and the content.
class ScreenServices final : public TextEntryServices {
public:
    // A null text is kept as "", so an item that was cleared still differs from one that was never
    // told anything, which Shown reports as "<never>".
    void ShowText(int32_t itemId, const String& text, EventQueue&, const Color&, const Font&, int32_t, int32_t,
                  int32_t) override
    {
        fShown[itemId] = text.Text() != nullptr ? text.Text() : "";
    }
    void ShowAsset(int32_t itemId, KVAssetRef* asset, EventQueue&, const Color&, const Font&, int32_t, int32_t,
                   int32_t) override
    {
        // An asset that List did not make has no entry in fTextOf, so the lookup adds one and the
        // item shows "".
        fShown[itemId] = fTextOf[asset];
    }
    // Keeps the asset id and not its text, so tests can check the readout without giving that
    // asset a text in fTexts.
    void ShowTextInReadout(int32_t assetId, EventQueue&, const Color&, const Font&) override { fReadout = assetId; }
    void PlaceItem(int32_t itemId, const Point& point, EventQueue&) override { fPlaced[itemId] = point; }
    void EnableItem(int32_t itemId, bool flag, EventQueue&) override { fEnabled[itemId] = flag; }
    // Layout items share fEnabled with plain items, so Enabled answers for both kinds.
    void ShowLayoutAndEnableItem(int32_t itemId, EventQueue&) override { fEnabled[itemId] = true; }
    void RunActionList(int32_t triggerId, int32_t actionListId, EventQueue&) override
    {
        // Calls are appended in the order they arrive, so comparing against a Runs value checks
        // the order of the scripts as well as their ids.
        fRuns.push_back({triggerId, actionListId});
    }
    // This fake has no notion of a disabled asset: whatever List gave an item counts as enabled.
    bool CollectEnabledAssets(std::vector<ObjectRef<KVAssetRef>>& list, int32_t itemId) override
    {
        return CollectAssets(list, itemId);
    }
    // Appends to the caller's list without clearing it. The answer is false for an item that was
    // never given a list, and otherwise tells whether the caller's list holds anything after the
    // append.
    bool CollectAssets(std::vector<ObjectRef<KVAssetRef>>& list, int32_t itemId) override
    {
        const auto found = fLists.find(itemId);
        if (found == fLists.end()) return false;
        list.insert(list.end(), found->second.begin(), found->second.end());
        return !list.empty();
    }
    // An id missing from fTexts gives no value, which differs from an empty text; erasing an entry
    // is how a test makes an asset go missing.
    std::optional<SafeString> AssetText(int32_t assetId) override
    {
        const auto found = fTexts.find(assetId);
        if (found == fTexts.end()) return std::nullopt;
        return SafeString(found->second.c_str());
    }
    SafeString TextOf(KVAssetRef& asset) override { return SafeString(fTextOf[&asset].c_str()); }
    // Every character is ten pixels wide.
    int32_t TextWidth(const String& text, const Font&) override { return 10 * static_cast<int32_t>(text.Length()); }
    bool HintsOn() override { return false; }

    // The item's asset list, as text assets.
    void List(int32_t itemId, const std::vector<FakeAsset>& assets)
    {
        std::vector<ObjectRef<KVAssetRef>>& list = fLists[itemId];
        list.clear();
        for (const FakeAsset& asset : assets) {
            // The new object's first reference is taken over, not added to. The copy pushed into
            // fLists then keeps the asset alive after this local goes, so the raw pointer used as
            // the key in fTextOf stays valid while the list stands.
            ObjectRef<KVAssetRef> made(new KVAssetRef(), kAdoptRef);
            made->fID = asset.fId;
            made->SetKind(4);
            fTextOf[made.Get()] = asset.fText;
            list.push_back(made);
        }
    }
    std::string Shown(int32_t itemId) const
    {
        const auto found = fShown.find(itemId);
        return found == fShown.end() ? "<never>" : found->second;
    }
    // An item that was never mentioned counts as not enabled. A test that something gets hidden
    // must therefore show it first, or it would pass without anything happening.
    bool Enabled(int32_t itemId) const
    {
        const auto found = fEnabled.find(itemId);
        return found != fEnabled.end() && found->second;
    }
    // Hands over the runs and leaves the list empty, so each check sees just the scripts run since
    // the last call.
    std::vector<std::pair<int32_t, int32_t>> TakeRuns() { return std::exchange(fRuns, {}); }

    std::map<int32_t, std::string> fShown;
    std::map<int32_t, bool> fEnabled;
    std::map<int32_t, Point> fPlaced;
    std::vector<std::pair<int32_t, int32_t>> fRuns;
    // Starts without a value, so a readout set to asset 0, as after a reset, can be told from one
    // never touched.
    std::optional<int32_t> fReadout;
    std::map<int32_t, std::string> fTexts;
    std::map<int32_t, std::vector<ObjectRef<KVAssetRef>>> fLists;
    // Keyed by the asset's address; the references in fLists keep those addresses in use.
    std::map<const KVAssetRef*, std::string> fTextOf;
};

using Runs = std::vector<std::pair<int32_t, int32_t>>;
// These ids come from the media search but are also expected of the ING terminal, so the tests
// hold both terminals to the same found and failed scripts.
const std::pair<int32_t, int32_t> kFound{MediaSearchScreen::kFoundTrigger, MediaSearchScreen::kFoundList};
const std::pair<int32_t, int32_t> kFailed{MediaSearchScreen::kFailedTrigger, MediaSearchScreen::kFailedList};

class SearchTerminalFixture : public WorldFixture {
protected:
    // The store must be open for writing before AddVariable can put variables into it.
    SearchTerminalFixture() { EXPECT_TRUE(fDatabase->OpenState(GameDatabase::kModeReadWrite)); }
    // Both terminals keep their state in statics, which would otherwise carry over into the next
    // test. The subliminal variables are set back to null because they were handed over as raw
    // pointers to variables a test holds.
    ~SearchTerminalFixture() override
    {
        TextEntryForm::ResetKeptState();
        MediaSearchScreen::ResetKeptState();
        SetCurrentForwardedObject(0);
        SetSubliminalVariables(nullptr, nullptr, nullptr);
        for (uint32_t index = 0; index < fWorld.fQueue.Count(); ++index) {
            ScreenEvent* const event = fWorld.fQueue.EventAt(static_cast<int32_t>(index));
            // The runners are deleted here through their events, so this loop has to come before
            // DeleteAll. For a target of another type the cast gives null, and deleting null does
            // nothing.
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
        // Moves the store's id counter past the chosen id, so a later new object cannot be given
        // the same one. With next at 100 and id 9001 it asks for 8902 ids, 100 to 9001. An id
        // below next needs nothing, so variables can be added in any order.
        if (id >= next) store.NewIDs(id - next + 1);
        variable->fID = id;
        store.AddObject(variable.Get(), 1, 0);
        variable->SetType(type);
        variable->SetInteger(value);
        return variable;
    }

    EventQueue& Queue() { return fWorld.fQueue; }

    FakeCoreEnvironment fEnvironment;
    RuntimeWorld fWorld;
    ScreenServices fServices;
    // Declared after fServices, so it is built later and destroyed earlier, and the scope does not
    // outlast the fake it refers to.
    TextEntryServicesScope fScope{fServices};
};

// --- The ING terminal.

// Records 0, 3 and 13 have names; record 0's result list starts with the
// asset that its attachments are filed under.
class IngTest : public SearchTerminalFixture {
protected:
    IngTest()
    {
        // Row 0 can be searched with N or P, row 3 with N alone; the failed search for "orson
        // teller" under P depends on that difference.
        Person(0, "NP", {"ada lovelace", "countess"}, {{37564, "Ada"}, {37565, "London"}});
        Person(3, "N", {"ORSON TELLER"}, {{37576, "Orson"}});
        Person(13, "NP", {"locked away"}, {{37610, "Hidden"}});
        fServices.fTexts = {{TextEntryForm::kNotFoundText, "NOT FOUND"},
                            {TextEntryForm::kLockedText, "LOCKED"},
                            {TextEntryForm::kCookMessage, "COOK"},
                            {TextEntryForm::kSecondCodeMessage, "SECOND CODE"},
                            {TextEntryForm::kFirstCodeText, "x741"},
                            {TextEntryForm::kSecondCodeText, "Q9"}};
        // Eleven numbers have ten digits and the last has eleven, so matching on the last ten
        // digits is tried too. The loop below runs to the size of the form's table, so this array
        // needs at least as many entries as that table.
        const char* const numbers[] = {"2065550101", "2065550102", "2065550103", "2065550104", "2065550105",
                                       "2065550106", "2065550107", "2065550108", "2065550109", "2065550110",
                                       "2065550111", "12065550112"};
        for (size_t row = 0; row < TextEntryForm::kPhoneNumbers.size(); ++row) {
            fServices.fTexts[TextEntryForm::kPhoneNumbers[row].fNumberAsset] = numbers[row];
        }
    }

    // Fills both lists of a record. The name list begins with the letters it may be searched
    // under, followed by the names: row 0 becomes "NP", "ada lovelace", "countess". The first
    // result is the asset RecordAsset reports once the record is found.
    void Person(size_t row, const std::string& letters, const std::vector<std::string>& names,
                const std::vector<FakeAsset>& results)
    {
        std::vector<FakeAsset> list{{1, letters}};
        for (const std::string& name : names) list.push_back({2, name});
        fServices.List(TextEntryForm::kRecords[row].fNameListItem, list);
        fServices.List(TextEntryForm::kRecords[row].fResultListItem, results);
    }
    // Sends one key press for each character, so "\b" and "\r" in the text act as the backspace
    // and return keys.
    void Type(const std::string& text)
    {
        for (const char c : text) {
            const TypedKey key(static_cast<unsigned char>(c));
            TextEntryForm::KeyPress(kKeyArgument, key.Action(), Queue());
        }
    }
    // Typing adds to what the entry already holds, so the entry should be empty beforehand; a
    // successful search leaves it so, a failed one does not.
    void Search(const std::string& text, char mode, char letter = 'N')
    {
        Type(text);
        // Drops scripts run by the key presses, so the runs a test takes afterwards belong to the
        // search.
        fServices.TakeRuns();
        TextEntryForm::Search(mode, letter, Queue());
    }
    bool RecordVisible(size_t row) const
    {
        return fServices.Enabled(TextEntryForm::kRecords[row].fRecordItem);
    }
    // Throws if the caret was never placed, which fails the test instead of comparing a made-up
    // point.
    Point Caret() const { return fServices.fPlaced.at(TextEntryForm::kCaretItem); }
};

TEST_F(IngTest, TheEntryTakesThirtyCharactersAndTheCaretFollowsIt)
{
    Type("abc");
    EXPECT_STREQ(TextEntryForm::Entry().Text(), "ABC");
    EXPECT_EQ(fServices.Shown(TextEntryForm::kEntryItem), "ABC");
    EXPECT_EQ(Caret(), Point(332 + 30, 252));

    // Three characters are already there, so 27 of the 40 are accepted and the rest are ignored.
    Type(std::string(40, 'w'));
    EXPECT_EQ(TextEntryForm::Entry().Length(), 30u);
    EXPECT_EQ(Caret(), Point(332 + 300, 252));
    // The period removes a character just as backspace does: 30 goes down to 28 after the two
    // keys.
    Type("\b.");
    EXPECT_EQ(TextEntryForm::Entry().Length(), 28u);
    EXPECT_EQ(Caret(), Point(332 + 280, 252));
    // Two more backspaces than characters, so the last two meet an empty entry and must leave the
    // caret at its start.
    Type(std::string(30, '\b'));
    EXPECT_TRUE(TextEntryForm::Entry().IsEmpty());
    EXPECT_EQ(Caret(), Point(332, 252));
}

TEST_F(IngTest, TheReturnKeyRunsTheScriptAndLeavesTheEntry)
{
    // Uses Type and not Search, because Search would throw away the run that the return key
    // causes.
    Type("ab\r");
    EXPECT_EQ(fServices.TakeRuns(), (Runs{{TextEntryForm::kReturnTrigger, TextEntryForm::kReturnList}}));
    EXPECT_STREQ(TextEntryForm::Entry().Text(), "AB");
}

TEST_F(IngTest, ANameTypedInCapitalsFindsItsRecord)
{
    // Matches the second name of row 0, so the search has to look beyond the first, and under P,
    // the second of its letters.
    Search("Countess", 'N', 'P');
    EXPECT_EQ(fServices.TakeRuns(), Runs{kFound});
    EXPECT_TRUE(RecordVisible(0));
    EXPECT_TRUE(fServices.Enabled(TextEntryForm::kRecords[0].fLayoutItem));
    EXPECT_EQ(fServices.Shown(TextEntryForm::kValueItems[0]), "Ada");
    EXPECT_EQ(fServices.Shown(TextEntryForm::kValueItems[1]), "London");
    EXPECT_EQ(fServices.fReadout, TextEntryForm::kDefaultRecordText) << "row 0 names no text";
    EXPECT_TRUE(fServices.Enabled(TextEntryForm::kLabelItems[7]));
    EXPECT_TRUE(fServices.Enabled(TextEntryForm::kRecordButton));
    EXPECT_EQ(TextEntryForm::RecordAsset(), 37564);
    EXPECT_TRUE(TextEntryForm::Entry().IsEmpty());
    EXPECT_EQ(Caret(), Point(332, 252));
}

// Each search that finds nothing: the failure script, the message, the
// record hidden and the entry given back as typed.
struct FailedSearchCase {
    // Becomes the end of the test's name, so it has to be unique in the list and made of letters,
    // digits or underscores.
    const char* name;
    std::string typed;
    char mode;
    char letter;
    // Adds the unlock variable with the value 0. A record locked this way fails with a message,
    // while a missing variable ends the search with no answer at all.
    bool unlockVariable;
    std::string message;
};

class IngFailedSearchTest : public IngTest, public testing::WithParamInterface<FailedSearchCase> {};

TEST_P(IngFailedSearchTest, ShowsTheMessageAndGivesTheEntryBack)
{
    const FailedSearchCase& c = GetParam();
    if (c.unlockVariable) AddVariable(TextEntryForm::kUnlockVariable, KVVariable::kBoolean, 0);
    // Shows a record first, so the checks below prove that the failure hides it. The success also
    // empties the entry, leaving it free for the text of the case.
    Search("ada lovelace", 'N', 'N');
    ASSERT_TRUE(RecordVisible(0));
    Search(c.typed, c.mode, c.letter);
    EXPECT_EQ(fServices.TakeRuns(), Runs{kFailed});
    EXPECT_EQ(fServices.Shown(TextEntryForm::kMessageItem), c.message);
    EXPECT_FALSE(RecordVisible(0));
    EXPECT_FALSE(fServices.Enabled(TextEntryForm::kLabelItems[0]));
    EXPECT_EQ(fServices.Shown(TextEntryForm::kValueItems[0]), "");
    EXPECT_FALSE(fServices.Enabled(TextEntryForm::kRecordButton));
    EXPECT_EQ(TextEntryForm::Entry().Text(), Upper(c.typed));
}

// Most cases come close to a match. "20655501011" begins with the first number in the table, so it
// would be found if the extra digit were dropped; "x7-41" is the first code under Z, though it is
// found under G; and "ada lovelace" fails just because of its mode.
INSTANTIATE_TEST_SUITE_P(
    Searches, IngFailedSearchTest,
    testing::Values(FailedSearchCase{"UnknownName", "nobody", 'N', 'N', false, "NOT FOUND"},
                    FailedSearchCase{"NameWithoutTheLetter", "orson teller", 'N', 'P', false, "NOT FOUND"},
                    FailedSearchCase{"LockedRecord", "locked away", 'N', 'N', true, "LOCKED"},
                    FailedSearchCase{"NineDigits", "206555010", 'P', 'N', false, "NOT FOUND"},
                    FailedSearchCase{"ElevenDigits", "20655501011", 'P', 'N', false, "NOT FOUND"},
                    FailedSearchCase{"UnknownNumber", "(999) 555-0101", 'P', 'N', false, "NOT FOUND"},
                    FailedSearchCase{"CodeWithTheOtherLetter", "x7-41", 'L', 'Z', false, "NOT FOUND"},
                    FailedSearchCase{"OtherMode", "ada lovelace", 'Q', 'N', false, "NOT FOUND"}),
    [](const testing::TestParamInfo<FailedSearchCase>& info) { return std::string(info.param.name); });

TEST_F(IngTest, TheLockedRecordWithoutItsVariableEndsTheSearchWithNoAnswer)
{
    Search("Locked Away", 'N');
    EXPECT_EQ(fServices.TakeRuns(), Runs{});
    // The entry is left in small letters here, unlike the capitals that an ordinary failure gives
    // back.
    EXPECT_STREQ(TextEntryForm::Entry().Text(), "locked away");
    EXPECT_FALSE(RecordVisible(13));
}

TEST_F(IngTest, TheUnlockedRecordIsFound)
{
    // Together with the two tests of a missing variable and of the value 0, this covers the three
    // states of the lock.
    AddVariable(TextEntryForm::kUnlockVariable, KVVariable::kBoolean, 1);
    Search("locked away", 'N');
    EXPECT_EQ(fServices.TakeRuns(), Runs{kFound});
    EXPECT_TRUE(RecordVisible(13));
}

// A number typed with punctuation is searched without it, by its last ten
// digits against the table's numbers.
TEST_F(IngTest, ATelephoneNumberWithPunctuationFindsItsRecord)
{
    Search("(206) 555-0105", 'P');
    EXPECT_EQ(fServices.TakeRuns(), Runs{kFound});
    EXPECT_TRUE(RecordVisible(3)) << "the fifth number names record 3";
    EXPECT_EQ(TextEntryForm::RecordAsset(), 37576);
}

TEST_F(IngTest, TheSpecialNumbersShowTheirMessagesAndNoRecord)
{
    fServices.fTexts[TextEntryForm::kSpecialCallMessage] = "CALLED";
    fServices.fTexts[TextEntryForm::kSpecialLineMessage] = "LINE";
    ObjectRef<KVVariable> called = AddVariable(TextEntryForm::kSpecialCallVariable, KVVariable::kBoolean, 0);
    // Leaves a record on the screen, so the zero asset and the disabled button below are changes
    // made by the special number.
    Search("ada lovelace", 'N');

    Search("206 555 0111", 'P');
    // The special call's own script must run before the common found script.
    EXPECT_EQ(fServices.TakeRuns(),
              (Runs{{TextEntryForm::kSpecialCallTrigger, TextEntryForm::kSpecialCallList}, kFound}));
    EXPECT_EQ(fServices.Shown(TextEntryForm::kMessageItem), "CALLED");
    EXPECT_EQ(called->GetBoolean(), 1);
    EXPECT_EQ(TextEntryForm::RecordAsset(), 0);
    EXPECT_FALSE(TextEntryForm::RecordShown());
    EXPECT_FALSE(fServices.Enabled(TextEntryForm::kRecordButton));

    Search("2065550112", 'P');
    EXPECT_EQ(fServices.TakeRuns(), Runs{kFound}) << "the last ten digits of an eleven-digit number";
    EXPECT_EQ(fServices.Shown(TextEntryForm::kMessageItem), "LINE");
}

TEST_F(IngTest, AMissingNumberAssetEndsTheTelephoneSearch)
{
    // Removes the third number while the one searched for, the fifth, is still there. The search
    // goes through the table in order and gives up at the gap, so it never reaches the match.
    fServices.fTexts.erase(TextEntryForm::kPhoneNumbers[2].fNumberAsset);
    Search("2065550105", 'P');
    EXPECT_EQ(fServices.TakeRuns(), Runs{kFailed});
    EXPECT_FALSE(RecordVisible(3));
}

TEST_F(IngTest, TheFirstCodeRaisesParanoiaOnce)
{
    ObjectRef<KVVariable> loss = AddVariable(9001, KVVariable::kInteger, 0);
    ObjectRef<KVVariable> paranoia = AddVariable(9002, KVVariable::kInteger, 5);
    ObjectRef<KVVariable> track = AddVariable(9003, KVVariable::kInteger, 0);
    SetSubliminalVariables(loss.Get(), paranoia.Get(), track.Get());
    ObjectRef<KVVariable> found = AddVariable(TextEntryForm::kFirstCodeVariable, KVVariable::kBoolean, 0);
    fServices.fTexts[TextEntryForm::kFirstCodeMessage] = "FIRST CODE";
    // The second round finds the code again, with the same script and message, but must not add to
    // paranoia: it goes from 5 to 7 and stays there, not on to 9.
    for (int time = 0; time < 2; ++time) {
        Search("X7 41", 'L', 'G');
        EXPECT_EQ(fServices.TakeRuns(), Runs{kFound});
        EXPECT_EQ(fServices.Shown(TextEntryForm::kMessageItem), "FIRST CODE");
    }
    EXPECT_EQ(paranoia->GetInteger(), 7);
    EXPECT_EQ(found->GetBoolean(), 1);
    EXPECT_FALSE(fServices.Enabled(TextEntryForm::kRecordButton));
}

TEST_F(IngTest, TheSecondCodeShowsItsMessage)
{
    Search("q9", 'L', 'Z');
    EXPECT_EQ(fServices.TakeRuns(), Runs{kFound});
    EXPECT_EQ(fServices.Shown(TextEntryForm::kMessageItem), "SECOND CODE");
    EXPECT_TRUE(TextEntryForm::Entry().IsEmpty());
}

TEST_F(IngTest, TheCooksRecordRunsItsScriptOnlyTheFirstTime)
{
    // Without its variable the cook's record is not shown, and the check of the runs further down
    // shows that no script ran either.
    TextEntryForm::DisplayCook(Queue());
    EXPECT_FALSE(RecordVisible(TextEntryForm::kCookRow)) << "no cook variable";
    ObjectRef<KVVariable> cook = AddVariable(TextEntryForm::kCookVariable, KVVariable::kBoolean, 0);
    for (int time = 0; time < 2; ++time) {
        // Forgets what the last call enabled, so the record counts as visible just when this call
        // shows it.
        fServices.fEnabled.clear();
        TextEntryForm::DisplayCook(Queue());
        EXPECT_TRUE(RecordVisible(TextEntryForm::kCookRow));
    }
    EXPECT_EQ(fServices.TakeRuns(), (Runs{{TextEntryForm::kCookTrigger, TextEntryForm::kCookList}}));
    // With the variable set, the message takes the place of the record.
    cook->SetBoolean(1);
    fServices.fEnabled.clear();
    TextEntryForm::DisplayCook(Queue());
    EXPECT_EQ(fServices.Shown(TextEntryForm::kMessageItem), "COOK");
    EXPECT_FALSE(RecordVisible(TextEntryForm::kCookRow));
}

TEST_F(IngTest, ResetClearsTheScreenButKeepsTheRecordToForward)
{
    Search("ada lovelace", 'N');
    // Gives the reset something to clear, since the successful search has already emptied the
    // entry.
    Type("XY");
    TextEntryForm::Reset(Queue());
    EXPECT_FALSE(RecordVisible(0));
    EXPECT_TRUE(TextEntryForm::Entry().IsEmpty());
    EXPECT_EQ(fServices.Shown(TextEntryForm::kEntryItem), "");
    EXPECT_EQ(fServices.fReadout, 0);
    EXPECT_EQ(Caret(), Point(332, 252));
    EXPECT_EQ(TextEntryForm::RecordAsset(), 37564);
}

struct StripCase {
    const char* name;
    std::string text;
    std::string stripped;
};

// Needs none of the terminal's fixture, because the function works on the string it is given.
class StripPhonePunctuationTest : public testing::TestWithParam<StripCase> {};

TEST_P(StripPhonePunctuationTest, RemovesSpacesBracketsAndDashesOnly)
{
    SafeString text(GetParam().text.c_str());
    TextEntryForm::StripPhonePunctuation(text);
    EXPECT_STREQ(text.Text(), GetParam().stripped.c_str());
}

// The comma and the period stay, so "20,5." comes back unchanged, while "( - )" shrinks to an
// empty text.
INSTANTIATE_TEST_SUITE_P(Texts, StripPhonePunctuationTest,
                         testing::Values(StripCase{"Empty", "", ""}, StripCase{"Plain", "2065550101", "2065550101"},
                                         StripCase{"Punctuated", " (206) 555-0101 ", "2065550101"},
                                         StripCase{"OnlyPunctuation", "( - )", ""},
                                         StripCase{"OthersKept", "20,5.", "20,5."}),
                         [](const testing::TestParamInfo<StripCase>& info) { return std::string(info.param.name); });

// --- The media search.

class MediaSearchTest : public SearchTerminalFixture {
protected:
    // In each list the first asset is the record itself and the others are its keywords. "tide" is
    // filed under items 0 and 4 in different case, to test the search order, and item 1 has a
    // record with no keywords. The remaining record items have no list.
    MediaSearchTest()
    {
        fServices.List(MediaSearchScreen::kRecordItems[0], {{55591, "Harbour log"}, {2, "tide"}, {3, "harbour"}});
        fServices.List(MediaSearchScreen::kRecordItems[1], {{55592, "Lone record"}});
        fServices.List(MediaSearchScreen::kRecordItems[4], {{55585, "Storm report"}, {4, "TIDE"}, {5, "storm"}});
    }
    void Find(const std::string& text)
    {
        for (const char c : text) {
            const TypedKey key(static_cast<unsigned char>(c));
            MediaSearchScreen::KeyPress(kKeyArgument, key.Action(), Queue());
        }
        // Drops the runs of the key presses, so a test sees those of the search alone.
        fServices.TakeRuns();
        MediaSearchScreen::Search(Queue());
    }
    Point Caret() const { return fServices.fPlaced.at(MediaSearchScreen::kCaretItem); }
};

struct MediaCase {
    const char* name;
    std::string typed;
    // The asset id expected to be forwarded, or 0 when the search should fail; the expected
    // script, readout and button all follow from it.
    int32_t record;
};

class MediaFindTest : public MediaSearchTest, public testing::WithParamInterface<MediaCase> {};

TEST_P(MediaFindTest, FindsTheFirstRecordFiledUnderTheWord)
{
    const MediaCase& c = GetParam();
    // Puts in an unrelated id, so a failed search has to clear it to 0 and a successful one has to
    // replace it.
    SetCurrentForwardedObject(12345);
    Find(c.typed);
    EXPECT_EQ(CurrentForwardedObject(), c.record);
    EXPECT_EQ(fServices.TakeRuns(), Runs{c.record != 0 ? kFound : kFailed});
    EXPECT_EQ(fServices.fReadout, c.record != 0 ? c.record : MediaSearchScreen::kNotFoundText);
    EXPECT_EQ(fServices.Enabled(MediaSearchScreen::kRecordButton), c.record != 0);
    EXPECT_EQ(fServices.Shown(MediaSearchScreen::kEchoItem), Upper(c.typed));
}

// "Tide" matches two records and must give 55591, whose item comes first. "harbour log" and "lone
// record" are the texts of records, not keywords, so they find nothing.
INSTANTIATE_TEST_SUITE_P(
    Words, MediaFindTest,
    testing::Values(MediaCase{"Keyword", "storm", 55585}, MediaCase{"SharedKeywordFindsTheFirst", "Tide", 55591},
                    MediaCase{"RecordTextIsNoKeyword", "harbour log", 0},
                    MediaCase{"OnlyAssetIsNoKeyword", "lone record", 0}, MediaCase{"EmptyText", "", 0}),
    [](const testing::TestParamInfo<MediaCase>& info) { return std::string(info.param.name); });

TEST_F(MediaSearchTest, TheEchoShowsTheTypedTextAndTheEntryEmpties)
{
    Find("storm");
    EXPECT_EQ(fServices.Shown(MediaSearchScreen::kEchoItem), "STORM");
    EXPECT_EQ(fServices.Shown(MediaSearchScreen::kEntryItem), "");
    EXPECT_TRUE(MediaSearchScreen::SearchText().IsEmpty());
    EXPECT_EQ(Caret(), Point(377, 50));
}

TEST_F(MediaSearchTest, TheEntryTakesTwentyFiveCharacters)
{
    MediaSearchScreen::Init(Queue());
    EXPECT_EQ(Caret(), Point(377, 50));
    // Five keys more than fit: 25 are kept, which puts the caret 250 pixels from its start.
    for (int key = 0; key < 30; ++key) {
        const TypedKey typed('k');
        MediaSearchScreen::KeyPress(kKeyArgument, typed.Action(), Queue());
    }
    EXPECT_EQ(MediaSearchScreen::SearchText().Length(), 25u);
    EXPECT_EQ(Caret(), Point(377 + 250, 50));
    const TypedKey enter(13);
    MediaSearchScreen::KeyPress(kKeyArgument, enter.Action(), Queue());
    // No runs were taken earlier in this test, so this also shows that neither Init nor the letter
    // keys ran a script.
    EXPECT_EQ(fServices.TakeRuns(), (Runs{{MediaSearchScreen::kReturnTrigger, MediaSearchScreen::kReturnList}}));
}

TEST_F(MediaSearchTest, TheRecordWithTheExtraAssetEnablesIt)
{
    Find("harbour");
    ASSERT_EQ(Queue().Count(), 1u);
    // The queued event must target a runner; the fixture's destructor frees it if it is still
    // waiting when the test ends.
    auto* const runner = dynamic_cast<ActionRunner*>(Queue().EventAt(0)->GetTarget());
    ASSERT_NE(runner, nullptr);
    Find("storm");
    EXPECT_EQ(Queue().Count(), 1u) << "another record enables nothing";
}

TEST_F(MediaSearchTest, InitForgetsTheForwardedRecord)
{
    // A successful search comes first, so there is a forwarded record and an enabled button for
    // Init to take away.
    Find("storm");
    MediaSearchScreen::Init(Queue());
    EXPECT_EQ(CurrentForwardedObject(), 0);
    EXPECT_FALSE(fServices.Enabled(MediaSearchScreen::kRecordButton));
}

}  // namespace
