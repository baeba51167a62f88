// The SBase entry: its typed text, its row of slot items and its caret.
#include "runtime/SBaseEntry.h"

#include "core/Rect.h"
#include "runtime/TextEntry.h"
#include "runtime/TextEntryServices.h"

namespace {

constexpr uint32_t kSBaseLongest = 31;
// The caret follows the text up to this length and stays there after.
constexpr uint32_t kSBaseLongestCaret = 30;
constexpr int32_t kSBaseCaretLeft = 170;
constexpr int32_t kSBaseCaretTop = 200;
constexpr int32_t kSBaseSlotWidth = 10;

}  // namespace

SBaseEntryState& CurrentSBaseEntry()
{
    static SBaseEntryState state;
    return state;
}

void OpenSBaseEntry(EventQueue& queue)
{
    SBaseEntryState& state = CurrentSBaseEntry();
    state.fShownSlots = 0;
    state.fText = SafeString("");
    TextEntryServices& services = CurrentTextEntryServices();
    for (const int32_t slot : kSBaseSlotItems) services.EnableItem(slot, false, queue);
    SetFocusedItem(kSBaseFocusItem);
}

void SBaseEntryKeyPress(const EventParamRef& argument, const KVAction* action, EventQueue& queue)
{
    SBaseEntryState& state = CurrentSBaseEntry();
    // Taken or not, the slots and the caret are brought up to date.
    FilterTypedKey(argument, action, state.fText, kSBaseLongest);
    TextEntryServices& services = CurrentTextEntryServices();
    const uint32_t length = state.fText.Length();
    if (length <= kSBaseLongest && length > state.fShownSlots) {
        services.EnableItem(kSBaseSlotItems[state.fShownSlots], true, queue);
        ++state.fShownSlots;
    }
    if (state.fShownSlots >= 1 && length < state.fShownSlots) {
        --state.fShownSlots;
        services.EnableItem(kSBaseSlotItems[state.fShownSlots], false, queue);
    }
    if (length <= kSBaseLongestCaret) {
        services.PlaceItem(kSBaseCaretItem,
                           Point(kSBaseCaretLeft + kSBaseSlotWidth * static_cast<int32_t>(length), kSBaseCaretTop),
                           queue);
    }
}
