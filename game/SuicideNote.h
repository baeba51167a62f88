#pragma once

// The suicide note page: one of three handwritten texts, drawn anew each
// time the page is shown, in the handwriting face in black, inside the
// interface item a parameter of the firing event names.
// (1) Nothing is shown for an action without a trigger, for an id no live
//     item has, or for a note that is not a text.

#include <array>
#include <cstdint>

#include "content/EventArgs.h"

class EventQueue;
class KVAction;

inline constexpr std::array<int32_t, 3> kSuicideNoteAssets = {62868, 62870, 62872};
inline constexpr const char* kSuicideNoteFace = "BreviltHand";
inline constexpr int32_t kSuicideNoteSize = 14;

void ShowSuicideNote(const EventParamRef& param, EventQueue& queue, const KVAction& action);
