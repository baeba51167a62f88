// The telephone gadget's logic.
#include "runtime/PhoneLogic.h"

#include <array>
#include <memory>
#include <vector>

#include "content/EventArgs.h"
#include "content/GameDatabase.h"
#include "content/KVAction.h"
#include "content/KVAssetRef.h"
#include "content/KVInterfaceItem.h"
#include "content/KVVariable.h"
#include "core/Font.h"
#include "core/ObjectRef.h"
#include "media/AssetPlaying.h"
#include "media/DisplayElement.h"
#include "platform/Timer.h"
#include "runtime/ActionRunner.h"
#include "runtime/ChapterProgress.h"
#include "runtime/InterfaceItemOperations.h"
#include "runtime/RuntimeContext.h"
#include "runtime/TimerHandOver.h"
#include "runtime/Triggers.h"
#include "screens/ScreenEvent.h"

namespace {

// An action list and the trigger it runs for, as the content pairs them.
struct PhoneActionPair {
    int32_t fFirst;
    int32_t fSecond;
};

// One number the phone knows: the asset whose text is the number and the
// two results handed back to the dialling callout.
struct PhoneDiallingEntry {
    int32_t fNumberAsset;
    int32_t fResult1;
    int32_t fResult2;
};

// Indexed by digit: key 3 sounds asset 58631.
constexpr std::array<int32_t, 10> kPhoneToneAssets{58637, 58629, 58630, 58631, 58632,
                                                  58633, 58634, 58635, 58636, 58637};
// PhoneDial tries the rows from the top and stops at the first match.
constexpr std::array<PhoneDiallingEntry, 13> kPhoneDiallingTable{{
    {67269, 67324, 67326},
    {67271, 67331, 67333},
    {67273, 67338, 67340},
    {67275, 67345, 67347},
    {67277, 67352, 67354},
    {67279, 67361, 67363},
    {67281, 67368, 67370},
    {67283, 67375, 67377},
    {67287, 67382, 67384},
    {67285, 67389, 67391},
    {67289, 67398, 67400},
    {67443, 74576, 74580},
    {83868, 83863, 83865},
}};
// Entry 11's number answers only once the story allows it.
constexpr int32_t kGuardedNumberAsset = 67443;
constexpr int32_t kGuardedNumberVariable = 2623;
constexpr int32_t kGuardedNumberNode = 2;
// PhoneDial picks from these by index, so their order is part of its rules; index 2 also answers
// numbers that are too long and the guarded number while it is refused.
constexpr std::array<PhoneActionPair, 4> kPhoneFallbackPairs{{
    {67405, 67407},
    {67410, 67412},
    {67415, 67422},
    {67451, 67453},
}};
constexpr PhoneActionPair kPhoneConnectPair{78788, 78790};
constexpr PhoneActionPair kPhoneLongDistancePair{83303, 83305};
constexpr PhoneActionPair kPhoneEnterPair{57171, 57172};
constexpr int32_t kPhoneEnterKey = 13;
constexpr int32_t kPhoneKeypadZero = 0x60;
constexpr const char* kPhoneAreaCode = "206";
constexpr uint32_t kPhoneLocalLength = 7;
constexpr uint32_t kPhoneBookNumberLength = 10;
constexpr int32_t kPhoneReleaseDelay = 100;

Font gPhoneFont;
std::vector<ObjectRef<KVAssetRef>> gPhoneBook;
int32_t gPhoneBookCount = 0;
int32_t gPhoneBookIndex = 0;
// 1 from the showing of a book entry until the first digit pressed after it or
// PhoneResetKeptState. It decides whether the book can be flipped and whether a digit starts a new
// number.
int32_t gNameShown = 0;
// Owned here, one slot per digit: PhoneOpen fills them and PhoneReleaseTones deletes them. A slot
// is null when its tone could not be built.
std::array<DisplayElement*, 10> gKeyTones{};
// Points at one of the elements in gKeyTones and owns nothing, so it must be cleared before they
// are deleted.
DisplayElement* gPlayingTone = nullptr;

void RunPhonePair(const PhoneActionPair& pair, EventQueue& queue) { RunActionList(pair.fFirst, pair.fSecond, queue); }

// The key's digit pair: 43274 for 0, 43238 plus 4 per digit from 1.
PhoneActionPair PhoneDigitPair(int32_t digit)
{
    // Digit 1 gives 43238 and 43240, digit 9 gives 43270 and 43272, and 0 follows them with 43274
    // and 43276.
    const int32_t first = digit == 0 ? 43274 : 43238 + 4 * (digit - 1);
    return {first, first + 2};
}

SafeString PhoneAssetText(const KVAssetRef* asset)
{
    SafeString text;
    const RuntimeContext& context = CurrentRuntimeContext();
    if (asset == nullptr || context.fMediaSettings == nullptr || context.fAssetPlayers == nullptr) return text;
    GetAssetText(text, *context.fMediaSettings, *context.fAssetPlayers, asset, 1);
    return text;
}

bool StartsWithAreaCode(const String& text) { return CompareText(text.Mid(0, 3).Text(), kPhoneAreaCode) == 0; }

void ShowEmptyPhoneDisplay(EventQueue& queue)
{
    ShowAssetInObject(kPhoneDisplayItemId, SafeString(), queue, Color::FromStandard(18),
                      Font::FromKind(Font::kCourierNewKind), 0, 1, 0);
}

void ShowPhoneNumber(const SafeString& number, EventQueue& queue)
{
    ShowAssetInObject(kPhoneDisplayItemId, number, queue, kPhoneTextColour, gPhoneFont, 0, 1, 0);
}

// Shows the book's entry at index as the number display.
void ShowPhoneBookEntry(int32_t index, SafeString& number, EventQueue& queue)
{
    // The index is not checked here; both callers compare it with the size of the book first.
    KVAssetRef* const asset = gPhoneBook[static_cast<size_t>(index)].Get();
    gNameShown = 1;
    ShowFetchedAssetInItem(kPhoneDisplayItemId, asset, queue, kPhoneTextColour, gPhoneFont, 0, 1, 0);
    const SafeString text = PhoneAssetText(asset);
    // Only the last ten characters become the number to dial, so a name written before it is
    // dropped; a text of ten characters or fewer is taken whole.
    number = text.Length() > kPhoneBookNumberLength ? SafeString(text.Right(kPhoneBookNumberLength)) : text;
}

void PlayKeyTone(int32_t digit)
{
    // The last tone is cut off first, so two quick keys do not sound together.
    if (gPlayingTone != nullptr) {
        gPlayingTone->Stop();
        gPlayingTone->SetActive(false);
    }
    // The digit must be from 0 to 9, as the array is indexed without a check.
    gPlayingTone = gKeyTones[static_cast<size_t>(digit)];
    if (gPlayingTone == nullptr) return;
    // Pressing the same key twice picks the same element, which has to be wound back to sound from
    // its beginning again.
    gPlayingTone->GoToStart();
    gPlayingTone->Play(1);
}

// Hands the idle turn a runner that switches the item off once the release
// delay has passed.
void ReleasePhoneButtonLater(int32_t itemId)
{
    TimerHandOver* const handOver = CurrentRuntimeContext().fTimerHandOver;
    if (handOver == nullptr) return;
    auto* const runner = new ActionRunner();
    runner->SetEnableAction(KVInterfaceItem::kClassId, itemId, false);
    auto record = std::make_unique<WaitRecord>();
    record->fObject = std::make_unique<Timer>(Milliseconds(kPhoneReleaseDelay), false);
    record->fEvents.emplace();
    record->fEvents->push_back(new ActivationEvent(runner));
    // A refused record, or one still waiting at shut-down, ends the runner.
    record->fMadeObjects.push_back(runner);
    // Taken before the record is moved away, since the timer is still needed below; moving the
    // record does not move the timer itself.
    Timer* const timer = record->fObject.get();
    const int32_t handle = handOver->AddWaitRecord(std::move(record));
    // Handle 0 means the record was refused, and its timer may be gone with it, so the pointer
    // must not be used.
    if (handle == 0) return;
    // A timer that cannot run hands the record over at once.
    if (!timer->Start()) handOver->RegisterWaitObject(handle);
}

}  // namespace

void PhoneOpen(SafeString& number, EventQueue& queue)
{
    // Made on the first opening and kept for later ones until PhoneReleaseFont drops it.
    if (!gPhoneFont.IsValid()) gPhoneFont.SetKind(Font::kCourierNewKind, 15, false, false, 0);
    ShowEmptyPhoneDisplay(queue);
    number = SafeString();
    // Deletes the tones of an earlier opening, whose pointers the loop below would otherwise
    // overwrite. It also leaves every slot null if the function returns early.
    PhoneReleaseTones();
    const RuntimeContext& context = CurrentRuntimeContext();
    if (context.fAssetPlayers == nullptr) return;
    for (size_t digit = 0; digit < gKeyTones.size(); ++digit) {
        ObjectRef<KVAssetRef> asset = FindContent<KVAssetRef>(kPhoneToneAssets[digit]);
        // A missing asset silences only its own key.
        if (asset.IsNull()) continue;
        // The builder starts what it builds; a tone waits for its key.
        DisplayElement* const tone = context.fAssetPlayers->BuildMovie(*asset.Get(), ScaledTime(1000, 0),
                                                                        ScaledTime(1000, 0), nullptr, nullptr,
                                                                        nullptr, nullptr);
        if (tone != nullptr) tone->Stop();
        gKeyTones[digit] = tone;
    }
}

void PhoneOpenBook(SafeString& number, EventQueue& queue)
{
    number = SafeString();
    // Emptied first, so that the book holds only the entries enabled at this opening.
    PhoneReleaseBook();
    CollectEnabledItemAssets(gPhoneBook, kPhoneBookItemId);
    gPhoneBookCount = static_cast<int32_t>(gPhoneBook.size());
    if (gPhoneBook.empty()) {
        ShowEmptyPhoneDisplay(queue);
        return;
    }
    // The index is kept from earlier openings while the book may have become shorter: with index 4
    // and three entries nothing is shown and the number stays empty.
    if (gPhoneBookIndex < 0 || gPhoneBookIndex >= gPhoneBookCount) return;
    ShowPhoneBookEntry(gPhoneBookIndex, number, queue);
}

void PhoneFlipBook(bool backwards, SafeString& number, EventQueue& queue)
{
    // Flipping works only while an entry is on the display, and a book of one entry has nowhere to
    // go.
    if (gNameShown != 1 || gPhoneBookCount < 2) return;
    // Going back adds the count less one, which keeps the sum from turning negative. With five
    // entries, back from 0 gives 4 % 5 = 4, and forward from 4 gives 5 % 5 = 0.
    gPhoneBookIndex = (gPhoneBookIndex + (backwards ? gPhoneBookCount - 1 : 1)) % gPhoneBookCount;
    // PhoneReleaseBook empties the list but leaves the count as it was, so the list's own size is
    // checked before it is indexed.
    if (gPhoneBookIndex < static_cast<int32_t>(gPhoneBook.size())) ShowPhoneBookEntry(gPhoneBookIndex, number, queue);
}

void PhoneReleaseFont()
{
    if (gPhoneFont.IsValid()) gPhoneFont = Font();
}

void PhoneKey(const EventParamRef& param, KVAction& action, EventQueue& queue)
{
    // A key only runs the action list of its digit or of Enter; the number is not touched here.
    // Other keys do nothing.
    const int32_t key = GetTriggerEventValue(param, action.GetTrigger());
    if (key == kPhoneEnterKey) {
        RunPhonePair(kPhoneEnterPair, queue);
    } else if (key >= '0' && key <= '9') {
        RunPhonePair(PhoneDigitPair(key - '0'), queue);
    } else if (key >= kPhoneKeypadZero && key <= kPhoneKeypadZero + 9) {
        // The keypad's digits have key codes 0x60 to 0x69, apart from those of the top row: 0x65
        // is digit 5 and runs the pair 43254 and 43256.
        RunPhonePair(PhoneDigitPair(key - kPhoneKeypadZero), queue);
    }
}

void PhonePressButton(int32_t key, SafeString& number, int32_t itemId, EventQueue& queue)
{
    // A shown book entry lets a digit in even when the number is full, because that digit replaces
    // the entry instead of adding to it.
    if (key >= '0' && key <= '9' && (number.Length() < kPhoneNumberLength || gNameShown == 1)) {
        if (gNameShown == 1) {
            gNameShown = 0;
            number = SafeString();
        }
        number.AppendChar(static_cast<char>(key));
        ShowPhoneNumber(number, queue);
        PlayKeyTone(key - '0');
    }
    // Outside the digit test, so that a button is switched off again even when its digit was
    // refused or its key is no digit. Item 0 asks for no release.
    if (itemId != 0) ReleasePhoneButtonLater(itemId);
}

void PhoneClearNumber(SafeString& number, EventQueue& queue)
{
    ShowEmptyPhoneDisplay(queue);
    // gNameShown stays as it is, so after an entry is cleared the book can still be flipped.
    number = SafeString();
}

// Settles a number in a fixed order: too long, long distance, guarded, known, and last a fallback
// chosen by its final digit. The two results are written only when a table row matches; on every
// other path the caller's values stay, so they should be set before the call.
void PhoneDial(const SafeString& number, int32_t& result1, int32_t& result2, EventQueue& queue)
{
    const uint32_t length = number.Length();
    if (length >= 12) {
        RunPhonePair(kPhoneFallbackPairs[2], queue);
        return;
    }
    // Ten digits that do begin with the area code go on to the table.
    if (length == 10 && !StartsWithAreaCode(number)) {
        RunPhonePair(kPhoneLongDistancePair, queue);
        return;
    }
    ObjectRef<KVAssetRef> guarded = FindContent<KVAssetRef>(kGuardedNumberAsset);
    // An allowed guarded number is not connected here; it falls through to the table, which has a
    // row for the same asset.
    if (!guarded.IsNull() && CompareText(number.Text(), AssetTextOrSpace(kGuardedNumberAsset).Text()) == 0) {
        ObjectRef<KVVariable> allowed = FindContent<KVVariable>(kGuardedNumberVariable);
        if (allowed.IsNull()) return;
        // Both conditions must hold: the current node value is at least 2 and the variable is
        // true.
        if (CurrentNodeValue() < kGuardedNumberNode || allowed->GetBoolean() == 0) {
            RunPhonePair(kPhoneFallbackPairs[2], queue);
            return;
        }
    }
    for (const PhoneDiallingEntry& entry : kPhoneDiallingTable) {
        const SafeString text = AssetTextOrSpace(entry.fNumberAsset);
        // An entry whose number is missing matches nothing, not even an
        // empty number.
        if (text.IsEmpty()) continue;
        // A stored number with the area code also answers to its last seven digits alone, so a
        // local call needs no code. A stored number with another beginning must be dialled in
        // full.
        const bool local = StartsWithAreaCode(text)
                           && CompareText(text.Right(kPhoneLocalLength).Text(), number.Text()) == 0;
        if (CompareText(text.Text(), number.Text()) == 0 || local) {
            result1 = entry.fResult1;
            result2 = entry.fResult2;
            RunPhonePair(kPhoneConnectPair, queue);
            return;
        }
    }
    // Stands for every length other than 7, 10 and 11, such as an empty number or three digits.
    size_t fallback = 1;
    // The test also keeps length - 1 from wrapping round on an empty number.
    if (length == 7 || length == 10 || length == 11) {
        // A seven-digit unknown number ending in 8, for example, takes index 3 and runs the pair
        // 67451 and 67453.
        switch (number.Text()[length - 1]) {
        case '1':
            fallback = 1;
            break;
        case '6':
        case '8':
        case '9':
            fallback = 3;
            break;
        case '0':
        case '2':
        case '4':
        case '5':
        case '7':
            fallback = 2;
            break;
        default:
            // '3' and every character that is no digit.
            fallback = 0;
            break;
        }
    }
    RunPhonePair(kPhoneFallbackPairs[fallback], queue);
}

void PhoneReleaseTones()
{
    // Stopped and forgotten before the loop, which deletes the element it points at.
    if (gPlayingTone != nullptr) gPlayingTone->Stop();
    gPlayingTone = nullptr;
    for (DisplayElement*& tone : gKeyTones) {
        delete tone;
        // Nulling each slot lets this be called again, or before any opening, without harm.
        tone = nullptr;
    }
}

// Leaves the index and the count alone, so the next opening returns to the same entry.
void PhoneReleaseBook() { gPhoneBook.clear(); }

void PhoneResetKeptState()
{
    // Resets only the plain values; the entries, the tones and the font each have their own
    // release.
    gPhoneBookIndex = 0;
    gPhoneBookCount = 0;
    gNameShown = 0;
}

bool PhoneNameShown() { return gNameShown == 1; }
int32_t PhoneBookIndex() { return gPhoneBookIndex; }
// The count of the last opening, which stays after PhoneReleaseBook, while PhoneBookNamesHeld
// drops to 0.
int32_t PhoneBookCount() { return gPhoneBookCount; }
size_t PhoneBookNamesHeld() { return gPhoneBook.size(); }
