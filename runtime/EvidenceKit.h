#pragma once

// The evidence kit: its icons (evidence icons of mode 1 made here; mode 0
// ones come from a restored layout), the detail strip over the item the
// pointer rests on, and the kit-shown flag.
// (1) Each step is skipped when what it needs is missing: no icon of the id,
//     no enabled-state entry, no held item of the id, no inventory bar, no
//     detail strip.

#include <cstdint>

#include "core/Rect.h"

class EventQueue;

namespace EvidenceKit {

// Hides the shown mode-1 icons, sets the kit-shown flag and shows (nonzero)
// or hides every mode-0 icon.
void DisplayIcons(int32_t show, EventQueue& queue);
// Enables the evidence icon of the id and makes a new mode-1 icon for it.
void EnableIcon(int32_t id, EventQueue& queue);
// Closes the detail strip; unless the inventory stays in view, hides the
// inventory bar and every shown item but the one in hand.
void IconClicked(EventQueue& queue);
// Opens the detail strip over the held item of the id on entering; on leaving
// closes it unless the pointer is still over the strip. Nothing for the
// object in hand.
void RollOver(int32_t id, int32_t entering, EventQueue& queue);
// Opens (nonzero flag) the detail strip along the top of the rectangle,
// pinning the inventory bar, or closes the open strip.
void ShowDetail(int32_t flag, const Rect& rect, EventQueue& queue);

}  // namespace EvidenceKit
