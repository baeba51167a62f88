#pragma once

// The script callouts of the game flow that darken the screen between scenes,
// stop the environment sounds and stop the playing assets.
// (1) The fade holds the main thread for kFadeHoldMilliseconds through the
//     host's wait: a headless host moves its clock that far, and the timers
//     that fall due meanwhile still hand their expiries over. A request to
//     end the program ends the hold at once.
// (2) The asset player the fade names is skipped by the players' servicing
//     only while the screen is dark.

#include <cstdint>

class EventParamRef;
class EventQueue;
class KVAction;
class KVVariable;

// How long the screen stays dark after the fade.
inline constexpr uint32_t kFadeHoldMilliseconds = 2000;
// The standard colour the screen fades to.
inline constexpr uint32_t kFadeToBlackColour = 18;

// The body of FadeToBlack: the parameter of the action's trigger names the
// asset whose live player rests during the fade; without a trigger nothing
// happens at all.
void FadeToBlackFor(const EventParamRef& parameter, KVAction* action);
void FadeToBlack(const EventParamRef& parameter, KVAction* action);

// Ends every live asset player whose media element has an empty frame (a
// sound without a picture); players with a picture stay.
void StopEnvironmentSounds(EventQueue& queue);
// The callout: only for an action being run.
void StopEnvSounds(EventQueue& queue, KVAction* action);

// Hands the variable's boolean to StopAssetPlayers as its all flag; nothing
// without a variable.
void StopPlayAssets(KVVariable* variable, EventQueue& queue, KVAction* action);
