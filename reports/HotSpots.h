#pragma once

// Hot spots: a nav's clickable area, the standard hot spots that several
// navs share, the three entries of each KVDefaultHotSpots, and the areas
// that character views, explorables and interface items carry themselves.
//
// Deleting a standard hot spot takes it out of the standard lists and gives
// every nav that used it a private copy of its area.

#include <cstdint>

class CNeoPersist;
class GameDatabase;
class IdRect;
class KVCharView;
class KVDefaultHotSpots;
class KVExplorable;
class KVHotSpot;
class KVInterfaceItem;
class KVNav;
class KVStdHotSpotList;

// Whether the hot spot is an entry of any standard hot spot list.
bool IsStandardHotSpot(GameDatabase* database, KVHotSpot* hotSpot);

bool AttachHotSpotToNav(GameDatabase* database, KVHotSpot* hotSpot, KVNav* nav);
bool SetNavHotSpot(GameDatabase* database, KVHotSpot* hotSpot, KVNav* nav);
bool AddHotSpotToStdList(GameDatabase* database, KVHotSpot* hotSpot, KVStdHotSpotList* list);
bool AppendHotSpotToStdList(GameDatabase* database, KVHotSpot* hotSpot, KVStdHotSpotList* list);
bool SetDefaultHotSpot(GameDatabase* database, KVHotSpot* hotSpot, KVDefaultHotSpots* defaults, int32_t index);
// Entry index becomes 0 in defaults, or in every KVDefaultHotSpots when it
// is null, whatever it named; nothing for a null hot spot.
void ClearDefaultHotSpot(GameDatabase* database, KVHotSpot* hotSpot, KVDefaultHotSpots* defaults, int32_t index);

bool SetCharViewArea(GameDatabase* database, const IdRect& area, KVCharView* charView);
bool SetExplorableArea(GameDatabase* database, const IdRect& area, KVExplorable* explorable);
bool SetInterfaceItemArea(GameDatabase* database, const IdRect& area, KVInterfaceItem* item);
void ResetCharViewArea(GameDatabase* database, KVCharView* charView);
void ResetExplorableArea(GameDatabase* database, KVExplorable* explorable);
void ResetInterfaceItemArea(GameDatabase* database, KVInterfaceItem* item);

// From list, or from every standard list when list is null.
void RemoveHotSpotFromStdLists(GameDatabase* database, KVHotSpot* hotSpot, KVStdHotSpotList* list);
// From every hot spot list that is not a standard one, and from the
// entries of every KVDefaultHotSpots that name it (they become 0): a nav's
// own hot spot leaves them when the nav deletes it.
void RemoveHotSpotFromLists(GameDatabase* database, KVHotSpot* hotSpot);
void DeleteStdHotSpot(GameDatabase* database, KVHotSpot* hotSpot, KVStdHotSpotList* list);
// The name record and the hot spot's records go; it stays stored.
void DeleteHotSpotContents(GameDatabase* database, KVHotSpot* hotSpot);
void DeleteStdHotSpotList(GameDatabase* database, KVStdHotSpotList* list);
void DeleteStdHotSpotListContents(GameDatabase* database, KVStdHotSpotList* list);
void DeleteDefaultHotSpots(GameDatabase* database, KVDefaultHotSpots* defaults);
void DeleteDefaultHotSpotsContents(GameDatabase* database, KVDefaultHotSpots* defaults);
