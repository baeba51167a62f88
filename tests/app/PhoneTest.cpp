// The phone on the test title: what a dialled number, a typed key and a
// pressed button run, the book of names, and the terminal's pending e-mail
// queue. The title is given the action lists the phone runs, each with one
// action for a trigger of its own, and the numbers the phone knows; a run
// shows as the runners it posts, named by their trigger.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "content/EventArgs.h"
#include "content/GameDatabase.h"
#include "content/KVAction.h"
#include "content/KVAssetRef.h"
#include "content/KVAssetRefList.h"
#include "content/KVIFaceLayout.h"
#include "content/KVGameState.h"
#include "content/KVInterfaceItem.h"
#include "content/KVSavedStateRecords.h"
#include "content/KVTrigger.h"
#include "content/KVVariable.h"
#include "media/AssetPlaying.h"
#include "media/FillElement.h"
#include "objectdb/base/FailureFrame.h"
#include "runtime/ActionRunner.h"
#include "runtime/ChapterProgress.h"
#include "runtime/ClipObject.h"
#include "runtime/InterfaceItem.h"
#include "runtime/InterfaceItemOperations.h"
#include "runtime/GameControl.h"
#include "runtime/PendingEmailQueue.h"
#include "runtime/PhoneLogic.h"
#include "runtime/RegisteredVariables.h"
#include "runtime/RuntimeContext.h"
#include "runtime/Triggers.h"
#include "screens/EnabledTable.h"
#include "screens/ScreenEvent.h"
#include "tests/app/AppFixture.h"
#include "tests/app/TitleTexts.h"

namespace KESTRO_UNITY_ID {

namespace fs = std::filesystem;

// The action list and trigger pairs the phone runs, the list first.
struct TitlePair {
    int32_t fList;
    int32_t fTrigger;
};
constexpr TitlePair kDigitPairs[10] = {{43274, 43276}, {43238, 43240}, {43242, 43244}, {43246, 43248},
                                       {43250, 43252}, {43254, 43256}, {43258, 43260}, {43262, 43264},
                                       {43266, 43268}, {43270, 43272}};
constexpr TitlePair kEnter{57171, 57172};
constexpr TitlePair kFallback[4] = {{67405, 67407}, {67410, 67412}, {67415, 67422}, {67451, 67453}};
constexpr TitlePair kConnect{78788, 78790};
constexpr TitlePair kLongDistance{83303, 83305};
constexpr int32_t kToneAssets[] = {58629, 58630, 58631, 58632, 58633, 58634, 58635, 58636, 58637};
constexpr int32_t kGuardVariable = 2623;
constexpr int32_t kNodeVariable = 2624;

// A text asset's descriptor field: its length's digit count, the length and
// the text.
std::string TextField(const std::string& text)
{
    const std::string length = std::to_string(text.size());
    return "\\x0" + std::to_string(length.size()) + length + text;
}

std::string TextAssetSection(const std::string& label, int32_t id, const std::string& text)
{
    return "[KVAssetRef " + label + "]\nfID = " + std::to_string(id) + "\nfDescriptor = \"" + TextField(text)
           + "\\x010\\x010\\x010\\x0210\\x0210\\x03300\\x0240\"\nfFlags = 4\n\n";
}

std::string PairSections(const TitlePair& pair)
{
    const std::string list = std::to_string(pair.fList);
    return "[KVActionList phone-list-" + list + "]\nfID = " + list + "\nfItems = phone-act-" + list + "\n\n"
           + "[KVTrigger phone-trigger-" + list + "]\nfID = " + std::to_string(pair.fTrigger)
           + "\nfActionListId = phone-list-" + list + "\nfEventType = 0\n\n" + "[KVAction phone-act-" + list
           + "]\nfKind = 2\nfRecord = 00000064 09 00\n\n";
}

// In ascending order of the fixed ids, so that no id the store hands out
// meets one given later.
AppFixture::Edits PhoneContent()
{
    std::string added;
    for (const int32_t tone : kToneAssets) added += TextAssetSection("tone-" + std::to_string(tone), tone, "tone");
    for (int32_t digit = 1; digit <= 9; ++digit) added += PairSections(kDigitPairs[digit]);
    added += PairSections(kDigitPairs[0]);
    added += PairSections(kEnter);
    added += TextAssetSection("number-0", 67269, "2065550101");
    added += TextAssetSection("number-1", 67271, "5550123");
    for (int index : {0, 1, 2}) added += PairSections(kFallback[index]);
    added += TextAssetSection("number-11", 67443, "5550199");
    added += PairSections(kFallback[3]);
    added += PairSections(kConnect);
    added += PairSections(kLongDistance);
    added += TextAssetSection("number-12", 83868, "18005550000");
    added += "[KVVariable phone-allowed]\nfID = 2623\nfName = PhoneAllowed\nfType = 2\nfValue = 1\n\n"
             "[KVVariable phone-node]\nfID = 2624\nfName = CurNode\nfType = 1\nfValue = 2\n\n"
             "[KVEnabled phone-display-enabled]\nfTargetId = phone-display\nfTargetClass = 79\nfEnabled = 1\n\n";
    const std::string last = "[KVAssetRefList email-answer-texts]\nfItems = email-welcome, email-tide, email-storm\n";
    return {{last, last + "\n" + added}};
}

class PhoneTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        Install(PhoneContent());
        Start();
        ASSERT_TRUE(StartUntil("PlayIntro"));
        fHost->Script().SetQuitWhenEmpty(false);
        // What start-up posted goes live, so that the queue holds only what
        // a test posts.
        fApplication->ProcessEventQueue();
        ObjectRef<KVVariable> node = FindContent<KVVariable>(kNodeVariable);
        ASSERT_FALSE(node.IsNull());
        RegisterCurrentNode(node.Get());
    }
    void TearDown() override
    {
        PhoneReleaseBook();
        PhoneResetKeptState();
        PhoneReleaseTones();
        TheRegisteredVariables().Release();
        SetCurrentForwardedObject(0);
        if (fApplication != nullptr && fApplication->RuntimeObjects() != nullptr) {
            DestroyLiveObjects();
            Finish();
        }
        AppFixture::TearDown();
    }

    EventQueue& Queue() { return *fApplication->RunQueue(); }

    // The triggers of the runners queued, in order; the queue is emptied.
    std::vector<int32_t> TakeRuns()
    {
        std::vector<int32_t> triggers;
        EventQueue& queue = Queue();
        for (uint32_t index = 0; index < queue.Count(); ++index) {
            auto* const runner = dynamic_cast<ActionRunner*>(queue.EventAt(static_cast<int32_t>(index))->GetTarget());
            if (runner == nullptr) continue;
            KVAction* const action = runner->GetAction();
            triggers.push_back(action != nullptr && action->GetTrigger() != nullptr ? action->GetTrigger()->fID : 0);
            runner->Destroy();
        }
        queue.DeleteAll();
        return triggers;
    }

    void SetVariable(int32_t id, int32_t value)
    {
        ObjectRef<KVVariable> variable = FindContent<KVVariable>(id);
        ASSERT_FALSE(variable.IsNull()) << id;
        variable->SetInteger(value);
    }

    std::vector<int32_t> Dial(const char* number)
    {
        fResult1 = -1;
        fResult2 = -1;
        PhoneDial(SafeString(number), fResult1, fResult2, Queue());
        return TakeRuns();
    }

    int32_t fResult1 = -1;
    int32_t fResult2 = -1;
};

using Runs = std::vector<int32_t>;

// An action list runs for its trigger whichever of the two ids comes first;
// a pair that does not name both, or a list without actions, runs nothing.
TEST_F(PhoneTest, AnActionListRunsForItsTriggerInEitherOrder)
{
    RunActionList(kEnter.fTrigger, kEnter.fList, Queue());
    EXPECT_EQ(TakeRuns(), Runs{kEnter.fTrigger});
    RunActionList(kEnter.fList, kEnter.fTrigger, Queue());
    EXPECT_EQ(TakeRuns(), Runs{kEnter.fTrigger});
    RunActionList(kEnter.fTrigger, kEnter.fTrigger + 1000, Queue());
    EXPECT_EQ(TakeRuns(), Runs{}) << "no list has the id";
    RunActionList(kEnter.fTrigger, kConnect.fTrigger, Queue());
    EXPECT_EQ(TakeRuns(), Runs{}) << "two triggers";
}

// The dialling rules, by the number's length and its last character.
struct DialCase {
    const char* fName;
    const char* fNumber;
    int32_t fTrigger;
    int32_t fResult1;
    int32_t fResult2;
};

constexpr int32_t kNone = -1;
const DialCase kDialCases[] = {
        // Numbers of the table: whole, or the local seven digits of one with
        // the area code.
        DialCase{"TableNumber", "5550123", kConnect.fTrigger, 67331, 67333},
        DialCase{"TableNumberWithAreaCode", "2065550101", kConnect.fTrigger, 67324, 67326},
        DialCase{"LocalPartOfAreaCodeNumber", "5550101", kConnect.fTrigger, 67324, 67326},
        DialCase{"ElevenDigitTableNumber", "18005550000", kConnect.fTrigger, 83863, 83865},
        // The last seven of a number without the area code match nothing:
        // its last character decides.
        DialCase{"LocalPartOfOtherNumber", "5550000", kFallback[2].fTrigger, kNone, kNone},
        // Twelve or more, and ten without the area code, before any other.
        DialCase{"Twelve", "206555010122", kFallback[2].fTrigger, kNone, kNone},
        DialCase{"Thirteen", "2065550101333", kFallback[2].fTrigger, kNone, kNone},
        DialCase{"TenWithoutAreaCode", "5550123000", kLongDistance.fTrigger, kNone, kNone},
        // Seven, ten (with the area code) and eleven by the last character.
        DialCase{"SevenEndingIn1", "5559991", kFallback[1].fTrigger, kNone, kNone},
        DialCase{"SevenEndingIn3", "5559993", kFallback[0].fTrigger, kNone, kNone},
        DialCase{"SevenEndingIn6", "5559996", kFallback[3].fTrigger, kNone, kNone},
        DialCase{"SevenEndingIn8", "5559998", kFallback[3].fTrigger, kNone, kNone},
        DialCase{"SevenEndingIn9", "5559999", kFallback[3].fTrigger, kNone, kNone},
        DialCase{"SevenEndingIn0", "5559990", kFallback[2].fTrigger, kNone, kNone},
        DialCase{"SevenEndingIn2", "5559992", kFallback[2].fTrigger, kNone, kNone},
        DialCase{"SevenEndingIn4", "5559994", kFallback[2].fTrigger, kNone, kNone},
        DialCase{"SevenEndingIn5", "5559995", kFallback[2].fTrigger, kNone, kNone},
        DialCase{"SevenEndingIn7", "5559997", kFallback[2].fTrigger, kNone, kNone},
        DialCase{"SevenEndingInNoDigit", "555999#", kFallback[0].fTrigger, kNone, kNone},
        DialCase{"TenEndingIn1", "2065559991", kFallback[1].fTrigger, kNone, kNone},
        DialCase{"TenEndingIn8", "2065559998", kFallback[3].fTrigger, kNone, kNone},
        DialCase{"TenEndingInNoDigit", "206555999*", kFallback[0].fTrigger, kNone, kNone},
        DialCase{"ElevenEndingIn3", "12065559993", kFallback[0].fTrigger, kNone, kNone},
        DialCase{"ElevenEndingIn4", "12065559994", kFallback[2].fTrigger, kNone, kNone},
        // Any other length.
        DialCase{"Empty", "", kFallback[1].fTrigger, kNone, kNone},
        DialCase{"One", "3", kFallback[1].fTrigger, kNone, kNone},
        DialCase{"Eight", "55512340", kFallback[1].fTrigger, kNone, kNone},
        DialCase{"Nine", "555123403", kFallback[1].fTrigger, kNone, kNone},
};

// One application serves the whole table: a dial changes nothing the next
// one reads.
TEST_F(PhoneTest, ADialledNumberRunsWhatItCallsFor)
{
    for (const DialCase& dial : kDialCases) {
        SCOPED_TRACE(dial.fName);
        EXPECT_EQ(Dial(dial.fNumber), Runs{dial.fTrigger});
        EXPECT_EQ(fResult1, dial.fResult1);
        EXPECT_EQ(fResult2, dial.fResult2);
    }
}

// The guarded number answers only from node 2 on and while its variable is
// true; otherwise it runs the second fallback.
struct GuardCase {
    const char* fName;
    int32_t fNode;
    int32_t fAllowed;
    bool fAnswers;
};

TEST_F(PhoneTest, TheGuardedNumberAnswersOnlyWhenAllowed)
{
    const GuardCase cases[] = {{"Allowed", 2, 1, true},
                               {"LaterNode", 5, 1, true},
                               {"EarlyNode", 1, 1, false},
                               {"NotAllowed", 2, 0, false}};
    for (const GuardCase& guard : cases) {
        SCOPED_TRACE(guard.fName);
        SetVariable(kNodeVariable, guard.fNode);
        SetVariable(kGuardVariable, guard.fAllowed);
        if (guard.fAnswers) {
            EXPECT_EQ(Dial("5550199"), Runs{kConnect.fTrigger});
            EXPECT_EQ(fResult1, 74576);
            EXPECT_EQ(fResult2, 74580);
        } else {
            EXPECT_EQ(Dial("5550199"), Runs{kFallback[2].fTrigger});
            EXPECT_EQ(fResult1, kNone);
        }
    }
}

TEST_F(PhoneTest, WithoutARegisteredNodeTheGuardedNumberRunsTheFallback)
{
    TheRegisteredVariables().Release();
    EXPECT_EQ(CurrentNodeValue(), 0);
    EXPECT_EQ(Dial("5550199"), Runs{kFallback[2].fTrigger});
}

// Typed keys: Enter, the digits and the keypad's digits run their pairs;
// every other key runs nothing.
struct KeyCase {
    const char* fName;
    int32_t fKey;
    Runs fTriggers;
};

TEST_F(PhoneTest, ATypedKeyRunsItsPair)
{
    const KeyCase cases[] = {{"Enter", 13, {kEnter.fTrigger}},
                             {"Digit0", '0', {kDigitPairs[0].fTrigger}},
                             {"Digit1", '1', {kDigitPairs[1].fTrigger}},
                             {"Digit5", '5', {kDigitPairs[5].fTrigger}},
                             {"Digit9", '9', {kDigitPairs[9].fTrigger}},
                             {"Keypad0", 0x60, {kDigitPairs[0].fTrigger}},
                             {"Keypad1", 0x61, {kDigitPairs[1].fTrigger}},
                             {"Keypad9", 0x69, {kDigitPairs[9].fTrigger}},
                             {"BelowKeypad", 0x5F, {}},
                             {"AboveKeypad", 0x6A, {}},
                             {"Letter", 'A', {}},
                             {"Tab", 9, {}}};
    for (const KeyCase& key : cases) {
        SCOPED_TRACE(key.fName);
        KVTrigger trigger;
        EventArgs args;
        args.Set(EventParamRef(1), key.fKey);
        trigger.SetEventArgs(args);
        KVAction action;
        action.SetTrigger(&trigger);
        PhoneKey(EventParamRef(1), action, Queue());
        EXPECT_EQ(TakeRuns(), key.fTriggers);
        action.SetTrigger(nullptr);
    }
}

// Digit buttons add to the number up to 13 digits; other keys add nothing.
TEST_F(PhoneTest, ButtonsDialUpToThirteenDigits)
{
    SafeString number;
    PhoneOpen(number, Queue());
    EXPECT_STREQ(number.Text(), "");
    for (const char key : std::string("2065550101#*a")) PhonePressButton(key, number, 0, Queue());
    EXPECT_STREQ(number.Text(), "2065550101");
    for (const char key : std::string("12345")) PhonePressButton(key, number, 0, Queue());
    EXPECT_STREQ(number.Text(), "2065550101123") << "the thirteenth digit is the last";
    PhoneClearNumber(number, Queue());
    EXPECT_STREQ(number.Text(), "");
    EXPECT_TRUE(TakeRuns().empty());
}

// With the phone's layout open, the display shows the empty display in
// standard colour 18, the dialled number in the phone's colour, and a name of
// the book as that name's asset.
TEST_F(PhoneTest, TheDisplayShowsTheNumberAndTheNames)
{
    int32_t phoneLayout = 0;
    ObjectSelection layouts = SelectClass(KVIFaceLayout::kClassId, fApplication->Database());
    while (CNeoPersist* const found = layouts.NextObject()) {
        ObjectRef<KVIFaceLayout> layout(static_cast<KVIFaceLayout*>(found), kAdoptRef);
        if (layout->HasItem(kPhoneDisplayItemId)) phoneLayout = layout->fID;
    }
    ASSERT_NE(phoneLayout, 0);
    auto* const runner = new ActionRunner();
    runner->SetInterfaceAction(phoneLayout, 0);
    Queue().PostAttach(runner);
    fApplication->ProcessEventQueue();
    InterfaceItem* const display = FindInterfaceItem(kPhoneDisplayItemId);
    ASSERT_NE(display, nullptr);

    SafeString number;
    PhoneOpen(number, Queue());
    fApplication->ProcessEventQueue();
    EXPECT_EQ(display->DisplayColour(), Color::FromStandard(18));
    PhonePressButton('7', number, 0, Queue());
    fApplication->ProcessEventQueue();
    EXPECT_EQ(display->DisplayColour(), kPhoneTextColour);

    PhoneOpenBook(number, Queue());
    fApplication->ProcessEventQueue();
    ObjectRef<KVInterfaceItem> book = FindContent<KVInterfaceItem>(kPhoneBookItemId);
    ASSERT_FALSE(book.IsNull());
    ObjectRef<KVAssetRefList> names = book->GetAssetRefList();
    ASSERT_FALSE(names.IsNull());
    std::vector<int32_t> nameIds;
    WalkStoredList(names->Items(), [&nameIds](KVAssetRef& name) {
        nameIds.push_back(name.fID);
        return true;
    });
    ASSERT_EQ(nameIds.size(), 3u);
    ASSERT_NE(display->Media(), nullptr);
    EXPECT_EQ(display->Media()->GetObjectId(), nameIds[static_cast<size_t>(PhoneBookIndex())]);
    EXPECT_EQ(display->DisplayColour(), kPhoneTextColour);
    PhoneClearNumber(number, Queue());
    fApplication->ProcessEventQueue();
    EXPECT_EQ(display->DisplayColour(), Color::FromStandard(18));
}

// A key tone that notes what is asked of it, by the order it was built in.
class RecordingTone : public FillElement {
public:
    RecordingTone(std::vector<std::string>& trace, size_t index) : fTrace(trace), fIndex(std::to_string(index)) {}
    ~RecordingTone() override { fTrace.push_back("delete " + fIndex); }
    void Play(int32_t) override { fTrace.push_back("play " + fIndex); }
    void Stop() override { fTrace.push_back("stop " + fIndex); }
    void GoToStart() override { fTrace.push_back("rewind " + fIndex); }
    void SetActive(bool active) override { fTrace.push_back((active ? "active " : "inactive ") + fIndex); }

private:
    std::vector<std::string>& fTrace;
    std::string fIndex;
};

// Builds recording tones and notes the asset of each.
class RecordingTones final : public AssetPlayers {
public:
    explicit RecordingTones(std::vector<std::string>& trace) : fTrace(trace) {}
    void ServiceAssetPlayers() override {}
    SoundVolume MusicVolume() override { return SoundVolume(100); }
    DisplayElement* BuildFill(const KVAssetRef&) override { return nullptr; }
    DisplayElement* BuildPictureSequence(const KVAssetRef&) override { return nullptr; }
    DisplayElement* BuildPaintedFill(const KVAssetRef&) override { return nullptr; }
    DisplayElement* BuildMovie(const KVAssetRef& asset, const ScaledTime&, const ScaledTime&, bool*, int32_t*,
                               DisplayElement**, bool*) override
    {
        fAssets.push_back(asset.fID);
        return new RecordingTone(fTrace, fAssets.size() - 1);
    }
    SafeString ReadTextFile(const KVAssetRef&, int32_t) override { return SafeString(); }

    std::vector<int32_t> fAssets;

private:
    std::vector<std::string>& fTrace;
};

// Each digit has a tone of its own (0 and 9 share their asset); a dialled
// digit stops the tone playing and starts its own from the start, and the
// tones go when the phone closes.
TEST_F(PhoneTest, EachDialledDigitPlaysItsToneFromTheStart)
{
    using Lines = std::vector<std::string>;
    Lines trace;
    RecordingTones tones(trace);
    AssetPlayers* const previous = CurrentRuntimeContext().fAssetPlayers;
    CurrentRuntimeContext().fAssetPlayers = &tones;
    SafeString number;
    PhoneOpen(number, Queue());
    EXPECT_EQ(tones.fAssets,
              (std::vector<int32_t>{58637, 58629, 58630, 58631, 58632, 58633, 58634, 58635, 58636, 58637}));
    EXPECT_EQ(trace, (Lines{"stop 0", "stop 1", "stop 2", "stop 3", "stop 4", "stop 5", "stop 6", "stop 7", "stop 8",
                            "stop 9"}))
        << "a tone waits for its key";

    trace.clear();
    PhonePressButton('4', number, 0, Queue());
    EXPECT_EQ(trace, (Lines{"rewind 4", "play 4"}));
    trace.clear();
    PhonePressButton('9', number, 0, Queue());
    PhonePressButton('#', number, 0, Queue());
    EXPECT_EQ(trace, (Lines{"stop 4", "inactive 4", "rewind 9", "play 9"}));
    trace.clear();
    PhoneReleaseTones();
    EXPECT_EQ(trace, (Lines{"stop 9", "delete 0", "delete 1", "delete 2", "delete 3", "delete 4", "delete 5",
                            "delete 6", "delete 7", "delete 8", "delete 9"}));
    CurrentRuntimeContext().fAssetPlayers = previous;
}

// The book shows the name at the kept index with its number; flipping goes
// round the book both ways, and the first digit after a name replaces its
// number.
TEST_F(PhoneTest, TheBookFlipsRoundAndADigitReplacesTheNamesNumber)
{
    SafeString number;
    PhoneOpen(number, Queue());
    PhoneFlipBook(false, number, Queue());
    EXPECT_EQ(PhoneBookIndex(), 0) << "no name is shown before the book opens";
    PhoneOpenBook(number, Queue());
    EXPECT_EQ(PhoneBookCount(), 3);
    EXPECT_TRUE(PhoneNameShown());
    const int32_t first = PhoneBookIndex();
    const char* const numbers[] = {"2065550101", "2065550177", "2065550123"};
    EXPECT_STREQ(number.Text(), numbers[first]);
    PhoneFlipBook(true, number, Queue());
    EXPECT_EQ(PhoneBookIndex(), (first + 2) % 3);
    EXPECT_STREQ(number.Text(), numbers[(first + 2) % 3]);
    PhoneFlipBook(false, number, Queue());
    PhoneFlipBook(false, number, Queue());
    EXPECT_EQ(PhoneBookIndex(), (first + 1) % 3);
    EXPECT_STREQ(number.Text(), numbers[(first + 1) % 3]);

    // A full number still takes the first digit after a name.
    for (const char key : std::string("123")) PhonePressButton(key, number, 0, Queue());
    EXPECT_STREQ(number.Text(), "123");
    EXPECT_FALSE(PhoneNameShown());
    PhoneFlipBook(false, number, Queue());
    EXPECT_EQ(PhoneBookIndex(), (first + 1) % 3) << "no name shown, no flip";
    EXPECT_STREQ(number.Text(), "123");
}

// A pressed button's item is switched off only once its release time has
// passed, by a runner that the idle turn posts; a button of no item switches
// nothing.
TEST_F(PhoneTest, APressedButtonsItemGoesOffAfterItsReleaseTime)
{
    const EnabledEntry* const entry =
        fApplication->EnabledTable()->FindEntry(KVInterfaceItem::kClassId, kPhoneDisplayItemId);
    ASSERT_NE(entry, nullptr);
    std::vector<std::pair<int32_t, bool>> switched;
    ActionHooks hooks = CurrentActionHooks();
    hooks.fRunEnableAction = [&switched](ActionRunner& runner, ScreenEvent&, EventQueue&) {
        switched.emplace_back(runner.GetAction()->GetEnableRecordId(), runner.GetAction()->IsEnable());
    };
    ActionHooksScope scope(hooks);

    SafeString number;
    PhonePressButton('5', number, 0, Queue());
    PhonePressButton('#', number, kPhoneDisplayItemId, Queue());
    EXPECT_STREQ(number.Text(), "5");
    EXPECT_EQ(Queue().Count(), 0u) << "nothing runs at the press";
    fHost->Advance(50);
    fApplication->OnIdle();
    fApplication->ProcessEventQueue();
    EXPECT_TRUE(switched.empty());
    fHost->Advance(50);
    fApplication->OnIdle();
    fApplication->ProcessEventQueue();
    EXPECT_EQ(switched, (std::vector<std::pair<int32_t, bool>>{{entry->RecordId(), false}}));
}

// The pending e-mail queue: the open item chooses the interface item whose
// assets may be queued, and the positions chosen queue them in their order.
struct EmailCase {
    const char* fName;
    int32_t fCurrentItem;
    std::vector<int32_t> fPositions;
    std::vector<std::string> fPending;
};

class PendingEmailTest : public PhoneTest, public testing::WithParamInterface<EmailCase> {};

TEST_P(PendingEmailTest, QueuesTheChosenAnswersOfTheOpenItem)
{
    // A saved game other than the new-game copy, so that a game state is
    // bound.
    GameDatabase& database = *fApplication->Database();
    ASSERT_EQ(CNeoFailure::Try([&] { database.StateStore().Close(false); }), 0);
    fs::copy_file(User() / "Kestro.gam", User() / "Other.gam");
    ASSERT_TRUE(fApplication->OpenSavedGame(Path(String("U:\\Other.gam"))));
    ASSERT_EQ(PendingEmailTexts(*fApplication), (std::vector<std::string>{"Storm warning"}));

    SetCurrentForwardedObject(GetParam().fCurrentItem);
    QueueEmailsForSelection(GetParam().fPositions);
    std::vector<std::string> expected{"Storm warning"};
    expected.insert(expected.end(), GetParam().fPending.begin(), GetParam().fPending.end());
    EXPECT_EQ(PendingEmailTexts(*fApplication), expected);
}

INSTANTIATE_TEST_SUITE_P(
    App, PendingEmailTest,
    testing::Values(EmailCase{"ChosenInTheirOrder", 55585, {2, 0}, {"Storm warning", "Welcome to the harbour"}},
                    EmailCase{"OneChoice", 55585, {1}, {"Tide at noon"}},
                    EmailCase{"PositionsPastTheListAddNothing", 55585, {3, -1, 1}, {"Tide at noon"}},
                    EmailCase{"NoItemOpen", 0, {0, 1}, {}},
                    EmailCase{"ItemNotInTheTable", 55600, {0}, {}},
                    EmailCase{"RowWithoutItsInterfaceItem", 55592, {0}, {}}),
    [](const testing::TestParamInfo<EmailCase>& info) { return std::string(info.param.fName); });

}  // namespace
