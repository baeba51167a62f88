#pragma once

// The SBase entry: a one-line field whose typed characters show as a row of
// 31 slot items, one per character, with a caret item that follows the row.
// Only the length of the typed text is shown.
// (1) After every key, slots 0 to length - 1 are the ones shown: a key
//     changes the length by at most one, and the shown count follows it.
// (2) The text and the count live for the whole run; only OpenSBaseEntry
//     resets them.

#include <array>
#include <cstdint>

#include "core/String.h"

class EventParamRef;
class EventQueue;
class KVAction;

// The slot items, slot 0 first.
inline constexpr std::array<int32_t, 31> kSBaseSlotItems{
    55838, 55840, 55842, 55844, 55846, 55848, 55850, 55852, 55854, 55856, 55858,
    55860, 55862, 55864, 55866, 55868, 55870, 55874, 55876, 55878, 55880, 55882,
    55884, 55886, 55888, 55890, 55892, 55894, 55896, 55898, 55900};
inline constexpr int32_t kSBaseFocusItem = 55825;
inline constexpr int32_t kSBaseCaretItem = 64444;

// The typed text and the number of slot items shown.
struct SBaseEntryState {
    SafeString fText;
    uint32_t fShownSlots = 0;
};

SBaseEntryState& CurrentSBaseEntry();

// The body of SBaseInit: empties the entry, hides every slot and gives the
// focus to the entry's item. The caret stays where it is.
void OpenSBaseEntry(EventQueue& queue);
// The body of SBaseKeyPress: the key of the action's trigger event named by
// argument edits the text; the slots and the caret follow its length.
void SBaseEntryKeyPress(const EventParamRef& argument, const KVAction* action, EventQueue& queue);
