#pragma once

// The enable action: switches one content object on or off for the rest of
// the game through its entry in the enabled table, and makes the change
// visible at once, class by class.
// (1) A missing enable record, a target without an entry or a flag that is
//     already the action's changes nothing at all: no event is posted.
// (2) A target that is not on screen only changes its entry; its runtime
//     object is made the next time its view, layout or panel is built.
// (3) A character view being enabled is made unselected; a conversation
//     being enabled becomes a listed topic item only while the live
//     conversation box offers it, shown at once when the box is.
// (4) Action, emotion, evidence and idea icons are made through the runner's
//     hooks (fMakeIcon); without a maker an enabled icon only changes its
//     entry. An idea icon being enabled is made and shown only while the
//     conversation box is up and its character takes the icon; otherwise it
//     only changes its entry.
// (5) An inventory item enabled while no inventory panel lives only changes
//     its entry.

#include <cstdint>

class ActionRunner;
class CNeoPersist;
class EventQueue;
class KVCharView;
class KVIdeaIcon;
class RuntimeObject;
class ScreenEvent;

// Performs the enable action the runner holds.
void RunEnableAction(ActionRunner& runner, ScreenEvent& event, EventQueue& queue);

// The per-class operations, each for the target object id.
void EnableNav(ActionRunner& runner, int32_t id, EventQueue& queue);
void EnableCharView(ActionRunner& runner, int32_t id, EventQueue& queue);
void EnableConversation(ActionRunner& runner, int32_t id, EventQueue& queue);
void EnableExplorable(ActionRunner& runner, int32_t id, EventQueue& queue);
void EnableAssetRef(ActionRunner& runner, int32_t id, EventQueue& queue);
void DisableAssetRef(ActionRunner& runner, int32_t id, EventQueue& queue);
void EnableActionIcon(ActionRunner& runner, int32_t id, EventQueue& queue);
void EnableEmotionIcon(ActionRunner& runner, int32_t id, EventQueue& queue);
void EnableEvidenceIcon(ActionRunner& runner, int32_t id, EventQueue& queue);
void DisableEvidenceIcon(ActionRunner& runner, int32_t id, EventQueue& queue);
void EnableIdeaIcon(ActionRunner& runner, int32_t id, EventQueue& queue);
void DisableIdeaIcon(ActionRunner& runner, int32_t id, EventQueue& queue);
void EnableInventoryItem(ActionRunner& runner, int32_t id, EventQueue& queue);
void DisableInventoryItem(ActionRunner& runner, int32_t id, EventQueue& queue);
void EnableInterfaceItem(ActionRunner& runner, int32_t id, EventQueue& queue);
void DisableInterfaceItem(ActionRunner& runner, int32_t id, EventQueue& queue);

// In the live objects of the kind, the first one standing for definition:
// a command event 0 when it shows a state, then its deactivation. Nothing
// when there is none.
void DeactivateInList(const CNeoPersist& definition, int32_t kind, EventQueue& queue);

// Whether the character's idea maps hold an enabled idea icon: the given one,
// or with none any. False without the character object, the character or its
// idea map list. The list's cursor is left where it was.
bool CharacterHasIdea(const RuntimeObject* characterObject, const KVCharView* character, const KVIdeaIcon* icon);
