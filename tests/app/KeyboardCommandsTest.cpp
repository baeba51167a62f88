// The keyboard commands on the test title: which keys become key events for
// the focused object and which navigate, what Escape opens, that a paused
// game only resumes on a key, and the Alt shortcuts, some of which act only
// while Shift is held too.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "content/KVVariable.h"
#include "host/HostEvent.h"
#include "host/VirtualKeys.h"
#include "runtime/ActionRunner.h"
#include "runtime/ChapterProgress.h"
#include "runtime/GameControl.h"
#include "runtime/RegisteredAssets.h"
#include "runtime/RegisteredVariables.h"
#include "runtime/SubliminalMessages.h"
#include "tests/app/AppFixture.h"
#include "tests/app/LiveFakes.h"
#include "tests/runtime/RecordingSession.h"
#include "tests/runtime/RuntimeFixtures.h"

namespace KESTRO_UNITY_ID {

using namespace runtime_fixtures;
using game_control_fixtures::kOwnSave;
using game_control_fixtures::RecordingSession;
namespace vk = kestro::host::vk;

// (character, key) of a key event.
using KeyEvent = std::pair<int32_t, int32_t>;
using KeyEvents = std::vector<KeyEvent>;

// The title with the variable the debug counters line reads, before the
// saved state's version variable so that no other object's id moves.
const AppFixture::Edits kWithCounterVariable{
    {"[KVVariable save-version]",
     "[KVVariable asta]\nfID = 1411\nfName = Asta\nfType = 1\nfValue = 7\n\n[KVVariable save-version]"}};

// Tests start the title with StartGame, call HandleKey or HandleShortcut directly, and then look
// at the queue, the trace, the beep count or the screen. StartGame is not part of SetUp because a
// test may pass edits of the title, which have to be in place before the application starts. The
// helpers that read the queue differ in their effect: DeliveredKeys runs it afterwards,
// QueuedPresses leaves it alone and TakeQueuedMenus destroys the menus it finds.
class KeyboardCommandsTest : public AppFixture {
protected:
    void StartGame(const Edits& edits = {}) {
        Install(edits);
        Start();
        fHost->Script().SetQuitWhenEmpty(false);
        ASSERT_TRUE(StartUntil("SetUpCursors"));
        fStarted = true;
        fApplication->ProcessEventQueue();
        // Key navigation that finds no way beeps; the beeps are counted.
        ActionHooks hooks = CurrentActionHooks();
        // The other hooks stay as they were. The asset player hook makes no player and returns
        // null, so a beep leaves only its count behind.
        hooks.fMakeAssetPlayer = [this](KVAssetRef&, bool, const std::optional<Point>&) -> RuntimeObject* {
            ++fBeeps;
            return nullptr;
        };
        fHooks = std::make_unique<ActionHooksScope>(hooks);
        // This object has the focus in each test, so a delivered key event appears in the trace as
        // "key" with id 8. The trace is cleared last, which keeps the entries of the start itself
        // out of the comparisons.
        fText = Live(kTextObjectKind, 8, std::nullopt);
        fApplication->RuntimeObjects()->SetFocusObject(fText);
        fTrace.clear();
    }
    void TearDown() override {
        // The hook captures this fixture, so it is taken out before anything else is torn down.
        fHooks.reset();
        SetNameEntryFlag(0);
        // Tests register variables that are members of this fixture. They have to be let go here,
        // before the members are destroyed.
        TheRegisteredVariables().Release();
        // False when the start failed or was never reached; there is then no running game to take
        // down, but the base fixture still has to be.
        if (fStarted) {
            // The settings may still be bound to fHint, which ends with the fixture.
            if (Preferences* const preferences = fApplication->Settings()) preferences->BindVariable(nullptr);
            DestroyLiveObjects();
            ForgetNavBeep();
            Finish();
        }
        AppFixture::TearDown();
    }

    FakeObject* Live(int32_t kind, int32_t id, std::optional<Rect> area) {
        return MakeLiveFake(*fApplication, fTrace, kind, id, area);
    }

    // The key events the pending input and the run queue hold, in order; the
    // queue is then delivered.
    KeyEvents DeliveredKeys() {
        // Without the flush, keys still waiting as pending input would be missing from the count
        // below.
        fApplication->FlushPendingInput();
        EventQueue& queue = Queue();
        KeyEvents keys;
        for (int32_t i = 0; i < static_cast<int32_t>(queue.Count()); ++i) {
            const ScreenEvent* const event = queue.EventAt(i);
            // The kind check is what makes the cast below valid, since the queue also holds events
            // of other classes.
            if (event->GetKind() != kKeyPressEvent) continue;
            const auto& key = static_cast<const KeyPressEvent&>(*event);
            keys.emplace_back(key.Character(), key.Key());
        }
        // Reading through EventAt removes nothing, so the events collected above are still
        // delivered here and reach the trace.
        fApplication->ProcessEventQueue();
        return keys;
    }

    // The points of the mouse presses without target the run queue holds.
    std::vector<Point> QueuedPresses() {
        std::vector<Point> points;
        for (int32_t i = 0; i < static_cast<int32_t>(Queue().Count()); ++i) {
            const ScreenEvent* const event = Queue().EventAt(i);
            if (event->GetKind() == kMouseDownEvent && event->GetTarget() == nullptr)
                points.push_back(static_cast<const PointerEvent&>(*event).GetPoint());
        }
        return points;
    }

    // The main menus queued for their first activation; each is destroyed.
    int TakeQueuedMenus() {
        int menus = 0;
        for (int32_t i = 0; i < static_cast<int32_t>(Queue().Count()); ++i) {
            ScreenEvent* const event = Queue().EventAt(i);
            RuntimeObject* const target = event->GetTarget();
            // The null check has to come before the target's kind is read, since events without a
            // target also stand in the queue.
            if (event->GetKind() != kActivationEvent || target == nullptr || target->GetKind() != kMainMenuKind)
                continue;
            ++menus;
            // The events for the menu are voided before it is destroyed; otherwise the queue would
            // keep an event that points at a deleted object.
            Queue().VoidEventsFor(target);
            target->Destroy();
        }
        return menus;
    }

    // Sets both keys each time, so passing false releases a key held earlier. HandleShortcut takes
    // only the key, so tests supply the modifiers through the machine's key state.
    void HoldKeys(bool shift, bool alt) {
        fHost->TestMachine().SetKeyDown(vk::kShift, shift);
        fHost->TestMachine().SetKeyDown(vk::kMenu, alt);
    }

    EventQueue& Queue() { return *fApplication->RunQueue(); }
    RuntimeObjectTable& Table() { return *fApplication->RuntimeObjects(); }
    ScreenManager& Screen() { return *fApplication->ScreenManager(); }

    Trace fTrace;
    FakeObject* fText = nullptr;
    bool fStarted = false;
    int fBeeps = 0;
    std::unique_ptr<ActionHooksScope> fHooks;
    // The current node and the subliminal variables the counters line reads,
    // registered by a test and let go in TearDown.
    KVVariable fNode;
    KVVariable fLoss;
    KVVariable fParanoia;
    KVVariable fTrack;
    // The hint feature's variable, bound by a test and let go in TearDown.
    KVVariable fHint;
};

// One call of HandleKey and its expected result. Either key or character is zero in each case.
// Empty events together with zero beeps mean that the key was ignored altogether.
struct KeyCase {
    const char* name;
    int32_t key;
    int32_t character;
    bool nameEntry;
    KeyEvents events;
    int beeps;  // key navigation found no way and beeped
};

class HandleKeyTest : public KeyboardCommandsTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(HandleKeyTest, KeysBecomeKeyEventsOrNavigate) {
    const KeyCase& c = GetParam();
    StartGame();
    // Set after the start and put back to 0 by TearDown, as the flag lives outside the fixture.
    SetNameEntryFlag(c.nameEntry ? 1 : 0);
    fApplication->HandleKey(c.key, c.character);
    EXPECT_EQ(DeliveredKeys(), c.events);
    EXPECT_EQ(fBeeps, c.beeps);
    // A case expects at most one key event, so the trace is either empty or the single entry of
    // the focused text object.
    const Trace delivered = c.events.empty() ? Trace{} : Trace{{"key", kTextObjectKind, 8}};
    EXPECT_EQ(fTrace, delivered) << "key events reach the focused object";
}

// The keys from KeyWithBitSevenSet (160 is 128 + 32) to Space are dropped when they come as key
// codes; the character 'q' in the first case shows the way text gets in. While a name is typed,
// Up, Down and Escape turn into key events, but Right still navigates and beeps. Escape without
// name entry has its own tests below.
INSTANTIATE_TEST_SUITE_P(
    Keys, HandleKeyTest,
    testing::Values(KeyCase{"Character", 0, 'q', false, {{'q', 0}}, 0},
                    KeyCase{"F1", vk::kF1, 0, false, {{0, vk::kF1}}, 0},
                    KeyCase{"Delete", vk::kDelete, 0, false, {{0, vk::kDelete}}, 0},
                    KeyCase{"KeyWithBitSevenSet", 160, 0, false, {}, 0},
                    KeyCase{"OemKey", vk::kOem1, 0, false, {}, 0},
                    KeyCase{"LetterComesAsCharacter", 'Q', 0, false, {}, 0},
                    KeyCase{"DigitComesAsCharacter", '5', 0, false, {}, 0},
                    KeyCase{"KeypadDigitComesAsCharacter", vk::kNumpad0 + 9, 0, false, {}, 0},
                    KeyCase{"KeypadMinusComesAsCharacter", vk::kSubtract, 0, false, {}, 0},
                    KeyCase{"ReturnComesAsCharacter", vk::kReturn, 0, false, {}, 0},
                    KeyCase{"BackspaceComesAsCharacter", vk::kBack, 0, false, {}, 0},
                    KeyCase{"SpaceComesAsCharacter", vk::kSpace, 0, false, {}, 0},
                    KeyCase{"UpNavigates", vk::kUp, 0, false, {}, 1},
                    KeyCase{"DownNavigates", vk::kDown, 0, false, {}, 1},
                    KeyCase{"LeftNavigates", vk::kLeft, 0, false, {}, 1},
                    KeyCase{"UpWhileANameIsTyped", vk::kUp, 0, true, {{0, vk::kUp}}, 0},
                    KeyCase{"DownWhileANameIsTyped", vk::kDown, 0, true, {{0, vk::kDown}}, 0},
                    KeyCase{"RightNavigatesWhileANameIsTyped", vk::kRight, 0, true, {}, 1},
                    KeyCase{"EscapeWhileANameIsTyped", vk::kEscape, 0, true, {{0, vk::kEscape}}, 0}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// The 'q' would normally become a key event, as the Character case above shows. Here it is used up
// by the resume, and only the key after it has its usual effect.
TEST_F(KeyboardCommandsTest, TheFirstKeyAfterAPauseOnlyResumes) {
    StartGame();
    Table().SetSuspended(1, Queue());
    fApplication->HandleKey(0, 'q');
    EXPECT_FALSE(Table().IsSuspended());
    EXPECT_EQ(DeliveredKeys(), KeyEvents{});
    fApplication->HandleKey(vk::kLeft, 0);
    EXPECT_EQ(fBeeps, 1) << "the next key acts again";
}

TEST_F(KeyboardCommandsTest, EscapeOpensTheMenuThroughALiveCornerButton) {
    StartGame();
    FakeObject* const button = Live(kMenuCornerButtonKind, 3, std::nullopt);
    fApplication->HandleKey(vk::kEscape, 0);
    EXPECT_TRUE(IsResumeAvailable());
    // Has to come before DeliveredKeys, which runs the queue and would activate the new menu.
    EXPECT_EQ(TakeQueuedMenus(), 1);
    EXPECT_EQ(DeliveredKeys(), KeyEvents{});
    // Looked at only after DeliveredKeys has run the queue.
    EXPECT_TRUE(button->IsSuspended()) << "the live objects are paused under the menu";
}

// An active corner button and a close item are live as well, so both of the other things Escape
// can do would be possible. The live main menu has to rule out both.
TEST_F(KeyboardCommandsTest, EscapeDoesNothingWhileTheMainMenuIsLive) {
    StartGame();
    Live(kMainMenuKind, 4, std::nullopt);
    Live(kMenuCornerButtonKind, 3, std::nullopt);
    Live(kInterfaceItemKind, 50464, Rect(100, 100, 200, 160));
    // Taken after the objects are made, so that only events added by Escape could change the
    // count.
    const int32_t queued = static_cast<int32_t>(Queue().Count());
    fApplication->HandleKey(vk::kEscape, 0);
    EXPECT_EQ(static_cast<int32_t>(Queue().Count()), queued);
    EXPECT_FALSE(Table().IsSuspended());
    EXPECT_EQ(DeliveredKeys(), KeyEvents{});
}

// The items are made live in the listed order, each as an id and its area. The presses are the
// points expected in the queue, empty when no item may be pressed.
struct EscapeItemCase {
    const char* name;
    bool pausedButton;  // a corner button is live but paused
    std::vector<std::pair<int32_t, Rect>> items;
    std::vector<Point> presses;
};

class EscapeItemTest : public KeyboardCommandsTest, public testing::WithParamInterface<EscapeItemCase> {};

TEST_P(EscapeItemTest, WithoutAnActiveCornerButtonEscapePressesACloseItem) {
    const EscapeItemCase& c = GetParam();
    StartGame();
    // A paused corner button has to count as none, so that Escape goes on to the items instead of
    // opening the menu.
    if (c.pausedButton) Live(kMenuCornerButtonKind, 3, std::nullopt)->MarkSuspended();
    for (const auto& [id, area] : c.items) Live(kInterfaceItemKind, id, area);
    fApplication->HandleKey(vk::kEscape, 0);
    EXPECT_EQ(QueuedPresses(), c.presses);
    EXPECT_EQ(TakeQueuedMenus(), 0);
    // The press has been checked in the queue and is dropped there, so its delivery plays no part
    // in this test.
    Queue().DeleteAll();
}

// The press lands in the middle of the item: for Rect(100, 100, 200, 160) that is ((100 + 200) /
// 2, (100 + 160) / 2) = (150, 130). In the first case item 70 is passed over although it is listed
// first, and 49841 is pressed rather than 50464. The second case shows that 50464 is pressed when
// it is the only one.
INSTANTIATE_TEST_SUITE_P(
    Items, EscapeItemTest,
    testing::Values(
        EscapeItemCase{"NoButtonFirstCloseItem", false,
                       {{70, Rect(0, 0, 20, 20)}, {49841, Rect(100, 100, 200, 160)}, {50464, Rect(0, 0, 40, 40)}},
                       {Point(150, 130)}},
        EscapeItemCase{"PausedButtonOtherCloseItem", true, {{50464, Rect(300, 10, 340, 30)}}, {Point(320, 20)}},
        EscapeItemCase{"NoCloseItem", false, {{70, Rect(0, 0, 20, 20)}}, {}}),
    [](const testing::TestParamInfo<EscapeItemCase>& info) { return std::string(info.param.name); });

// Which modifiers are held, and whether the debug shortcuts are then expected to act.
struct ShiftCase {
    const char* name;
    bool shift;
    bool alt;
    bool acts;
};

class ShiftShortcutTest : public KeyboardCommandsTest, public testing::WithParamInterface<ShiftCase> {};

TEST_P(ShiftShortcutTest, DebugShortcutsActOnlyWithShiftAndAlt) {
    const ShiftCase& c = GetParam();
    StartGame(kWithCounterVariable);
    HoldKeys(c.shift, c.alt);
    // Four different values, one of them negative, so that a mix-up between the variables would
    // show in the message.
    fNode.SetInteger(4);
    fLoss.SetInteger(3);
    fParanoia.SetInteger(-2);
    fTrack.SetInteger(12);
    RegisterCurrentNode(&fNode);
    SetSubliminalVariables(&fLoss, &fParanoia, &fTrack);
    // The caption has to be showing beforehand, or its going away could not be seen.
    fApplication->GetCaptionText()->SetActive(1);

    fApplication->HandleShortcut('F');
    fApplication->HandleShortcut('H');
    fApplication->HandleShortcut('I');
    fApplication->HandleShortcut('J');
    EXPECT_EQ(Screen().IsFrameTimingShown(), c.acts);
    EXPECT_EQ(Screen().IsDebugLayerShown(), c.acts);
    EXPECT_EQ(fApplication->GetCaptionText()->IsShowing(), !c.acts);
    // The 4, 3, -2 and 12 come from the variables set above; Asta's 7 comes from the edit in
    // kWithCounterVariable. When the shortcuts do not act, no message at all may appear.
    const std::vector<std::string> shown =
        c.acts ? std::vector<std::string>{"CurrNode = 4; Asta = 7\nLoss = 3; Paranoia = -2; XTrack = 12"}
               : std::vector<std::string>{};
    EXPECT_EQ(Messages(), shown);

    // Without both modifiers these presses do nothing either, so the two expectations below hold
    // in every case.
    fApplication->HandleShortcut('F');
    fApplication->HandleShortcut('H');
    EXPECT_FALSE(Screen().IsFrameTimingShown()) << "a second press toggles back";
    EXPECT_FALSE(Screen().IsDebugLayerShown());
}

INSTANTIATE_TEST_SUITE_P(Modifiers, ShiftShortcutTest,
                         testing::Values(ShiftCase{"ShiftAndAlt", true, true, true},
                                         ShiftCase{"AltOnly", false, true, false},
                                         ShiftCase{"ShiftOnly", true, false, false}),
                         [](const testing::TestParamInfo<ShiftCase>& info) { return std::string(info.param.name); });

// Starts the title without the edit that adds the variable. Shift and Alt are both held, so the
// modifiers cannot be the reason that no message comes.
TEST_F(KeyboardCommandsTest, TheCountersLineNeedsItsVariable) {
    StartGame();
    HoldKeys(true, true);
    fApplication->HandleShortcut('I');
    EXPECT_EQ(Messages(), std::vector<std::string>{});
}

// The state before Alt+P and the expected one after it. The value of buttonPaused matters only
// when button is true.
struct PauseCase {
    const char* name;
    bool suspended;
    bool button;         // a corner button is live
    bool buttonPaused;   // ... and paused itself
    bool suspendedAfter;
};

class PauseShortcutTest : public KeyboardCommandsTest, public testing::WithParamInterface<PauseCase> {};

TEST_P(PauseShortcutTest, AltPPausesOnlyAGameInPlayAndResumesAPausedOne) {
    const PauseCase& c = GetParam();
    StartGame();
    if (c.button) {
        FakeObject* const button = Live(kMenuCornerButtonKind, 3, std::nullopt);
        if (c.buttonPaused) button->MarkSuspended();
    }
    // Comes after the button is made, so in the Paused case the button was already live when the
    // game was paused.
    if (c.suspended) Table().SetSuspended(1, Queue());
    fApplication->HandleShortcut('P');
    EXPECT_EQ(Table().IsSuspended(), c.suspendedAfter);
    // Delivers what the pause or resume left in the queue before the objects are taken down.
    fApplication->ProcessEventQueue();
}

// Pausing needs a corner button that is live and not itself paused: InPlay pauses, NoButton and
// PausedButton stay as they are. Resuming has no such condition, as PausedWithoutButton shows.
INSTANTIATE_TEST_SUITE_P(States, PauseShortcutTest,
                         testing::Values(PauseCase{"InPlay", false, true, false, true},
                                         PauseCase{"Paused", true, true, false, false},
                                         PauseCase{"PausedWithoutButton", true, false, false, false},
                                         PauseCase{"NoButton", false, false, false, false},
                                         PauseCase{"PausedButton", false, true, true, false}),
                         [](const testing::TestParamInfo<PauseCase>& info) { return std::string(info.param.name); });

// Replaces the game session by one that records the calls made to it. The replacement happens
// after StartGame, so the start still runs with the session that was there before.
class SessionShortcutTest : public KeyboardCommandsTest {
protected:
    void TearDown() override {
        // The recording session is a member of this fixture, so the earlier session goes back in
        // before the fixture ends.
        InstallGameSession(fPreviousSession);
        ResetGameControl();
        KeyboardCommandsTest::TearDown();
    }
    void UseRecordingSession() { fPreviousSession = InstallGameSession(&fSession); }

    RecordingSession fSession;
    GameSession* fPreviousSession = nullptr;
};

TEST_F(SessionShortcutTest, AltSSavesInPlaceIntoThePlayersOwnGame) {
    StartGame();
    UseRecordingSession();
    fSession.fPreference = 'Y';
    fSession.fUnsaved = true;
    SetGameOpen(1);
    SetGameStarted(1);
    SetCurrentGamePath(kOwnSave);
    fApplication->HandleShortcut('S');
    // The order counts: the state is captured first, then written to the player's file, and the
    // sequence call comes last.
    EXPECT_EQ(fSession.fCalls, (std::vector<std::string>{"capture", "save U:\\Mine.k", "sequence"}));
    EXPECT_TRUE(IsGameOpen()) << "saving in place keeps the game open";
    // Saving in place leaves no request behind that would take the player out of the game.
    EXPECT_EQ(gPendingFlowRequest, nullptr);
}

TEST_F(SessionShortcutTest, AltSDoesNothingWhileTheSaveScreenShows) {
    StartGame();
    UseRecordingSession();
    fSession.fPreference = 'Y';
    SetGameOpen(1);
    SetGameStarted(1);
    SetCurrentGamePath(kOwnSave);
    // The name entry flag is what stands for the save screen here. The game is open, started and
    // has the player's own path, as in the test above, so the flag has to hold the save back.
    SetNameEntryFlag(1);
    fApplication->HandleShortcut('S');
    EXPECT_TRUE(fSession.fCalls.empty());
}

TEST_F(SessionShortcutTest, AltXPausesClearsTheScreenAndQuits) {
    StartGame();
    UseRecordingSession();
    FakeObject* const item = Live(kInterfaceItemKind, 70, Rect(0, 0, 20, 20));
    fApplication->HandleShortcut('X');
    // The test itself never runs the queue, so HandleShortcut must have done so.
    EXPECT_TRUE(item->IsSuspended()) << "the pause was delivered before the quit";
    EXPECT_EQ(Screen().ViewMode(), 1);
    // An assertion that ends the test, because the next line reads through the pointer.
    ASSERT_NE(gPendingFlowRequest, nullptr);
    EXPECT_EQ(gPendingFlowRequest->Value(), GameRequest::kQuit);
}

// Goes through the host's event script instead of calling HandleShortcut, so it covers the path
// from the window to the shortcut. The corner button is there because Alt+P pauses only with one
// live.
TEST_F(KeyboardCommandsTest, AKeyPressedWithAltReachesTheShortcutsOnceFromTheWindow) {
    StartGame();
    Live(kMenuCornerButtonKind, 3, std::nullopt);
    fTrace.clear();
    // Both the press and the release carry the Alt modifier. If the release reached the shortcut
    // too, the second Alt+P would resume the game and the check for a pause would fail.
    for (const kestro::host::HostEventType type :
         {kestro::host::HostEventType::KeyDown, kestro::host::HostEventType::KeyUp}) {
        kestro::host::HostEvent event;
        event.type = type;
        event.virtualKey = 'P';
        event.modifiers = kestro::host::kModAlt;
        fHost->Script().Push(event);
    }
    // The condition is never true, so it is the 10 that ends the run.
    fApplication->RunUntil([] { return false; }, 10);
    EXPECT_TRUE(Table().IsSuspended()) << "the release does not resume";
    EXPECT_EQ(std::count(fTrace.begin(), fTrace.end(), Call{"key", kTextObjectKind, 8}), 0)
        << "no key event for the focused object";
}

// The expected level is the digit times eleven: '5' gives 5 * 11 = 55, and '9' gives 99.
struct VolumeCase {
    int32_t key;
    int32_t volume;
};

class VolumeShortcutTest : public KeyboardCommandsTest, public testing::WithParamInterface<VolumeCase> {};

TEST_P(VolumeShortcutTest, AnAltDigitSetsTheGameVolumeInElevenths) {
    StartGame();
    // 40 is not the expected level of any case, so every digit, '0' included, has to change it.
    fApplication->Settings()->SetGameVolume(SoundVolume(40));
    fApplication->HandleShortcut(GetParam().key);
    EXPECT_EQ(fApplication->Settings()->GameVolume().Level(), GetParam().volume);
    EXPECT_EQ(fApplication->Settings()->DialogVolume().Level(), SoundVolume::kMax) << "only the game volume";
}

INSTANTIATE_TEST_SUITE_P(Digits, VolumeShortcutTest,
                         testing::Values(VolumeCase{'0', 0}, VolumeCase{'1', 11}, VolumeCase{'5', 55},
                                         VolumeCase{'9', 99}),
                         [](const testing::TestParamInfo<VolumeCase>& info) {
                             // The difference of the two characters is the digit itself, so '5'
                             // yields the name Digit5.
                             return "Digit" + std::to_string(info.param.key - '0');
                         });

// The title with the language asset, whose text names the content's language.
AppFixture::Edits WithLanguage(const std::string& language) {
    // The marker line is replaced by the new asset followed by the same marker, which puts the
    // asset in front of the list and keeps the list. The language is preceded by its length, so
    // "english" goes in as 7english and "french" as 6french.
    return {{"[KVAssetRefList pier-north-assets]",
             "[KVAssetRef language]\nfID = 69098\nfDescriptor = \"\\x01" + std::to_string(language.size()) +
                 language + "\\x03255\\x03255\\x03200\\x0210\\x03400\\x03630\\x03460\"\nfFlags = 4\n\n"
                 "[KVAssetRefList pier-north-assets]"}};
}

// The evidence strip of mode 1 starts lower while captions show.
constexpr int32_t kEvidenceStrip = 5;
constexpr int32_t kEvidenceStripWithCaptions = 422;
constexpr int32_t kEvidenceStripPlain = 418;

// The preference is given as a pointer to its getter, so one test body can read any of them. With
// toggles false the key must leave the preference unchanged.
struct ToggleCase {
    const char* name;
    int32_t key;
    const char* language;
    bool (Preferences::*preference)() const;
    bool toggles;
};

class ToggleShortcutTest : public KeyboardCommandsTest, public testing::WithParamInterface<ToggleCase> {};

TEST_P(ToggleShortcutTest, AnAltKeyTogglesItsPreference) {
    const ToggleCase& c = GetParam();
    StartGame(WithLanguage(c.language));
    Preferences& preferences = *fApplication->Settings();
    const bool before = (preferences.*c.preference)();
    fApplication->HandleShortcut(c.key);
    // For a key that toggles, the value must be the opposite of before: false != true gives true.
    // For one that does not, comparing with false gives back before itself.
    EXPECT_EQ((preferences.*c.preference)(), before != c.toggles);
    fApplication->HandleShortcut(c.key);
    EXPECT_EQ((preferences.*c.preference)(), before) << "a second press toggles back";
}

// The last two cases use the same key and preference and differ only in the content's language: C
// switches captions in English and leaves them alone in French.
INSTANTIATE_TEST_SUITE_P(
    Preferences, ToggleShortcutTest,
    testing::Values(ToggleCase{"Subliminal", 'M', "english", &Preferences::SubliminalMessages, true},
                    ToggleCase{"Rollover", 'R', "english", &Preferences::RolloverText, true},
                    ToggleCase{"Transitions", 'T', "english", &Preferences::Transitions, true},
                    ToggleCase{"Video", 'V', "english", &Preferences::HighQualityVideo, true},
                    ToggleCase{"Hints", 'A', "french", &Preferences::Veyrance, true},
                    ToggleCase{"CaptionsInEnglish", 'C', "english", &Preferences::ClosedCaptioning, true},
                    ToggleCase{"CaptionsInFrench", 'C', "french", &Preferences::ClosedCaptioning, false}),
    [](const testing::TestParamInfo<ToggleCase>& info) { return std::string(info.param.name); });

TEST_F(KeyboardCommandsTest, AltCLaysTheScreenOutForCaptionsAtOnce) {
    StartGame(WithLanguage("english"));
    // With French content the key would do nothing, and the strip checks below would fail for the
    // wrong reason.
    ASSERT_EQ(fApplication->GetLanguage(), Application::kEnglish);
    fApplication->HandleShortcut('C');
    ASSERT_TRUE(fApplication->Settings()->ClosedCaptioning());
    // Read before the queue is run, which is what shows that the layout changes within
    // HandleShortcut.
    EXPECT_EQ(Screen().Strip(kEvidenceStrip).fOrigin.y, kEvidenceStripWithCaptions);
    fApplication->HandleShortcut('C');
    EXPECT_EQ(Screen().Strip(kEvidenceStrip).fOrigin.y, kEvidenceStripPlain);
    fApplication->ProcessEventQueue();
}

TEST_F(KeyboardCommandsTest, AltAWritesTheHintFeatureIntoItsVariableAndBringsTheHintIcon) {
    // Set before StartGame, so that the application starts with this preference.
    fPreferences.hints = true;
    StartGame();
    fHint.SetBoolean(0);
    // From here on a change of the preference is also written to fHint; TearDown undoes the
    // binding.
    fApplication->Settings()->BindVariable(&fHint);
    const bool before = fApplication->Settings()->Veyrance();
    fApplication->HandleShortcut('A');
    EXPECT_EQ(fHint.GetBoolean() != 0, !before);
    // The icon is looked for only after a turn of the queue, whereas the variable was already
    // checked right after the key.
    fApplication->ProcessEventQueue();
    EXPECT_NE(Table().FirstOfKind(kHintIconKind), nullptr);
    fApplication->HandleShortcut('A');
    EXPECT_EQ(fHint.GetBoolean() != 0, before);
}

TEST_F(KeyboardCommandsTest, OtherAltKeysDoNothing) {
    StartGame();
    // Both modifiers are held, so no key can be ignored merely for want of Shift.
    HoldKeys(true, true);
    // '1' + 200 is 249, a code far above the digits that must not be mistaken for one of the
    // shortcuts.
    for (const int32_t key : {int32_t{'B'}, int32_t{'Z'}, int32_t{vk::kF1}, int32_t{vk::kMenu}, int32_t{'1'} + 200}) {
        fApplication->HandleShortcut(key);
    }
    EXPECT_FALSE(Table().IsSuspended());
    EXPECT_EQ(gPendingFlowRequest, nullptr);
    EXPECT_EQ(Messages(), std::vector<std::string>{});
    EXPECT_EQ(DeliveredKeys(), KeyEvents{});
}

}  // namespace
