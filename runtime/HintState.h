#pragma once

// The hint feature's state, one for the program: the trigger and action list
// of the current hints, a guard that keeps the list's members loaded, and the
// glow of the hint icon. The script names the hints and the glow; a click on
// the hint icon runs the next hint or goes to the glow's view.
// (1) The trigger and the action list are counted references, released when
//     replaced, by ResetHints and at shut-down.
// (2) The guard lets go of the members it loaded before the list it belongs
//     to is released.
// (3) While the player's hint preference is off, UpdateHintIcon makes no icon
//     and leaves the grey effect as it is.

#include <cstdint>

class EventQueue;
class HintIcon;
class KVActionList;
class KVTrigger;

// The hints become the action list with that id, evaluated for the trigger
// with that id; an action list id of 0 clears them. A nonzero id that names
// no action list keeps the trigger it fetched and changes nothing else, with
// no update; otherwise the hint icon is updated.
void SetHintList(int32_t triggerId, int32_t actionListId, EventQueue& queue);
// 0 glow off and value 0; 1 glow on and value 0; 2 or more glow on and the
// value kept (a view to go to); a negative value changes nothing. The live
// hint icon is highlighted while it glows.
void SetHintGlow(int32_t value);
// Keeps the value as it is and highlights the live hint icon when it is
// above 0 (a saved state coming back).
void SetHintCounter(int32_t value);
// No hints, no highlight, no glow.
void ClearHints(EventQueue& queue);
// Lets go of the hint list, its trigger and the hint icon's definition; no
// glow. For a new game and at shut-down.
void ResetHints();

// Whether the icon glows or some action of the list passes its condition for
// the hint trigger; the list's position stays as it was.
bool HintAvailable();
// Makes the hint icon when none is live and grey effect match HintAvailable.
void UpdateHintIcon(EventQueue& queue);
// Makes the screen agree with the player's hint preference: on, as
// UpdateHintIcon; off, the live hint icon and every live action icon are
// hidden and ended through the queue.
void ApplyVeyranceSetting(EventQueue& queue);
// Runs the hints from the list's position on, up to and including the first
// action that is not a statement whose condition holds, and leaves the
// position after it (wrapping round).
void GiveNextHint(EventQueue& queue);
// Goes to the view the glow value names; nothing for a value of 0.
void GoToHintView(EventQueue& queue);

// The first live hint icon; null without one.
HintIcon* LiveHintIcon();

// What a saved game keeps: the ids (0 when unset) and the glow value.
int32_t HintActionListId();
int32_t HintTriggerId();
int32_t HintCounter();
bool HintGlowing();
KVActionList* HintActionList();
KVTrigger* HintTrigger();
