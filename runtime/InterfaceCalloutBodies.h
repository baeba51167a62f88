#pragma once

// The native bodies of the script callouts that act on interface items and
// interface screens, the isolation-chamber status rule, and the start-up
// registration of the built-in asset ids. Each body takes its arguments in
// the script's order, then the event queue of the running action and the
// action.
// (1) A body does nothing when an object it needs is missing; nothing is
//     reported.
// (2) A variable is written only when its value changes.

#include <array>
#include <cstdint>

#include "core/Color.h"
#include "core/Font.h"

class EventParamRef;
class EventQueue;
class KVAction;
class KVVariable;

void SetItemFocusBody(int32_t itemId, EventQueue& queue, KVAction* action);
// The item id is the named value of the running trigger's event arguments;
// nothing without a trigger.
void RelocateItemFromEvent(int32_t left, int32_t top, int32_t right, int32_t bottom, const EventParamRef& argument,
                           EventQueue& queue, KVAction* action);
void RelocateItemById(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t itemId, EventQueue& queue,
                      KVAction* action);
// 1 when the object that took the last press is the interface item of that
// id, else 0; a pressed interface item without definition leaves the value.
void IsItemHeldBody(int32_t itemId, KVVariable* variable, EventQueue& queue, KVAction* action);
// Posts a new main menu screen.
void ReturnFromHelpBody(EventQueue& queue, KVAction* action);
// Runs the page-turn action list on behalf of its trigger.
void PageTurnSoundBody(EventQueue& queue, KVAction* action);
void SetItemTextBody(int32_t itemId, int32_t assetId, char colour, char style, int32_t size, char wrap,
                     char alignment, EventQueue& queue, KVAction* action);
void ScrollTextListBody(int32_t itemId, int32_t assetId, char colour, char style, int32_t size, EventQueue& queue,
                        KVAction* action);
void SBaseInitBody(EventQueue& queue, KVAction* action);
void SBaseKeyPressBody(const EventParamRef& argument, EventQueue& queue, KVAction* action);
void MSKeyPressedBody(const EventParamRef& argument, EventQueue& queue, KVAction* action);
// Reads the eleven Boolean values, applies UpdateIsoChamberState and writes
// back the changed ones; nothing when any variable is missing.
void IsoChamberStatBody(const std::array<KVVariable*, 11>& variables, EventQueue& queue, KVAction* action);
// Cancels the queued activations and shows of the node, location, view point
// and view objects, closes the navigation links and explorable areas and
// fades the screen to black.
void AlienBlastBody(EventQueue& queue);
// The second and third words of the gun-asset record.
void RegisterGunAssets(int32_t first, int32_t second);

// The text callouts' letters: colour 'w' standard colour 0, 'k' or 'x' the
// layout blue (scripts use both), any other ('b', upper case letters)
// standard colour 18; style 'H' bold Arial at the size, anything else
// Courier New; wrap 'y' 1, else 0; alignment 'c' 0, 'r' 2, else 1.
Color CalloutTextColour(char letter);
Font CalloutTextFont(char style, int32_t size);
int32_t CalloutWrapWord(char letter);
int32_t CalloutAlignmentWord(char letter);

// The isolation chamber: s0, s1 and s2 are read, s3 ... s10 written.
void UpdateIsoChamberState(std::array<int32_t, 11>& state);

// Stores the current-language text of the asset in the variable as a String;
// nothing when either is missing.
void CopyAssetTextToVariable(int32_t assetId, int32_t variableId);

// The page-turn sound's action list and trigger.
inline constexpr int32_t kPageTurnActionList = 92463;
inline constexpr int32_t kPageTurnTrigger = 92468;
// The layouts whose opening leaves the other interface kinds as they are.
inline constexpr std::array<int32_t, 23> kBuiltInLayoutExceptions = {
    37197, 40403, 40440, 49738, 49781, 49783, 49785, 50460, 52242, 53263, 53268, 57255,
    60115, 62952, 81530, 72504, 57082, 84328, 84370, 58553, 32600, 32660, 61792};
// The language asset and the variable that gets its text.
inline constexpr int32_t kLanguageTextAsset = 69098;
inline constexpr int32_t kLanguageTextVariable = 3997;

// Run once by start-up: registers the gun, flashlight, camera, overlay,
// binocular and beep assets and the hint icon, empties the layout exception
// list and adds kBuiltInLayoutExceptions, and copies the language text.
void RegisterBuiltInAssets(EventQueue& queue);
