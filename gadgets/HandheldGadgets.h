#pragma once

// The hand-held gadgets: binoculars, camera, flashlight, gun and night
// vision. A gadget's click puts it in the player's hand (the current-inventory
// variable) and opens its panel (kind 24), closing the one open before; the
// gun's panel is the state overlay, under which the action scenes' hotspots
// take their commands. Some gadgets make a character in view react two
// seconds later. The inventory button's click puts everything away.
// (1) Only one kind-24 panel is open: a click closes the open one before it
//     opens its own; a click with the value already in hand does nothing.
// (2) The reaction is handed to the idle turn through the timer hand-over's
//     wait table; a timer that cannot start hands it over at once.

#include <cstdint>

#include "runtime/GadgetOverlayPanel.h"

class EventQueue;
class RuntimeObject;

enum class Gadget : int32_t { kBinoculars = 0, kCamera = 1, kFlashlight = 2, kGun = 3, kNightVision = 4 };

// The night-vision panel: the gadget overlay over the view band.
class NightVisionPanel : public GadgetOverlayPanel {
public:
    NightVisionPanel();
};

// How long after a gadget click a character reacts.
inline constexpr uint32_t kGadgetReactionDelayMs = 2000;
// The value of the inventory button that also puts the shown media away.
inline constexpr int32_t kPutAwayShownValue = 14;
// What a put-away over shown media sets true and plays.
inline constexpr int32_t kPutAwayShownVariableId = 5277;
inline constexpr int32_t kPutAwayShownSequenceId = 75688;

// The common click of a gadget's icon with the gadget's inventory value.
void GadgetClick(Gadget gadget, int32_t value, EventQueue& queue);
// The inventory's own click with an inventory value: like a gadget's click,
// with a plain rectangle in place of a gadget's panel. Nothing when the
// value is the current one.
void SwitchInventoryItem(int32_t value, EventQueue& queue);
// The reaction slot of an inventory value: 2 for 2 and 8, 3 for 13, -1 for
// any other value.
int32_t GadgetReactionSlot(int32_t value);
// Schedules the first enabled character in view that carries an asset in the
// value's reaction slot to play it two seconds from now, kept as the sound
// and timer that StopSoundAndTimer takes back. Nothing without one.
void GadgetReaction(int32_t value, EventQueue& queue);
// Puts the inventory items back: every item (all nonzero) or all but the
// held icon's.
void PutBackHeldObject(int32_t all, EventQueue& queue);
// The inventory button's click with its inventory value.
void PutAllAway(int32_t value, EventQueue& queue);
// Closes the open kind-24 panel, hiding it first when it is shown; answers
// whether one was open.
bool CloseOpenPanel(EventQueue& queue);
