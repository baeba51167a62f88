#pragma once

// Member lists: the navs, explorables and character views a view lists, and
// the idea maps a character view lists. The owner keeps the list's id, 0
// when it has none; a list is made on the first add and deleted when a
// deletion through the owner leaves it empty.
//
// (1) The four families are one facility over a table of their classes and
//     accessors; they differ where these functions say so.
// (2) Deleting a member deletes what it holds: a nav its private hot spot
//     (never a standard one), which leaves the hot spot lists and default
//     hot spot entries that name it, and trigger list; an explorable its trigger list; a character view its
//     idea maps with their conversations, its asset list (the asset refs
//     stay; a list another owner shares stays with it), its conversation
//     list and trigger list; an idea map its conversation. The member's own
//     records go too.
// (3) A walk that deletes every member of a list drops an entry whose
//     object cannot be fetched, so it always ends.

#include <cstdint>

class GameDatabase;
class KVCharView;
class KVCharViewList;
class KVExplorable;
class KVExplorableList;
class KVIdeaMap;
class KVIdeaMapList;
class KVNav;
class KVNav_List;
class KVView;

// --- Navs of a view.
// Makes and attaches the view's list when it has none, then enters the nav
// and appends it.
bool AddNavToView(GameDatabase* database, KVNav* nav, KVView* view);
// Nothing when the view has no list; else the nav leaves the list and is
// deleted, and a list left empty is deleted.
void DeleteNavFromView(GameDatabase* database, KVNav* nav, KVView* view);
bool AddNavToList(GameDatabase* database, KVNav* nav, KVNav_List* list);
bool AttachNavList(GameDatabase* database, KVNav_List* list, KVView* view);
// list may be null.
void DeleteNavFromList(GameDatabase* database, KVNav* nav, KVNav_List* list);
// view may be null.
void DeleteNavListOfView(GameDatabase* database, KVNav_List* list, KVView* view);
void DeleteNavContents(GameDatabase* database, KVNav* nav);
void DeleteNavListContents(GameDatabase* database, KVNav_List* list);
bool AppendNavToList(GameDatabase* database, KVNav* nav, KVNav_List* list);
bool SetViewNavList(GameDatabase* database, KVNav_List* list, KVView* view);
void RemoveNavFromList(GameDatabase* database, KVNav* nav, KVNav_List* list);
void ClearViewNavList(GameDatabase* database, KVNav_List* list, KVView* view);

// --- Explorables of a view: as navs, but deleting from a list needs the
// list, and deleting the list of a view needs the view.
bool AddExplorableToView(GameDatabase* database, KVExplorable* explorable, KVView* view);
void DeleteExplorableFromView(GameDatabase* database, KVExplorable* explorable, KVView* view);
bool AddExplorableToList(GameDatabase* database, KVExplorable* explorable, KVExplorableList* list);
bool AttachExplorableList(GameDatabase* database, KVExplorableList* list, KVView* view);
void DeleteExplorableFromList(GameDatabase* database, KVExplorable* explorable, KVExplorableList* list);
void DeleteExplorableListOfView(GameDatabase* database, KVExplorableList* list, KVView* view);
void DeleteExplorableContents(GameDatabase* database, KVExplorable* explorable);
void DeleteExplorableListContents(GameDatabase* database, KVExplorableList* list);
bool AppendExplorableToList(GameDatabase* database, KVExplorable* explorable, KVExplorableList* list);
bool SetViewExplorableList(GameDatabase* database, KVExplorableList* list, KVView* view);
void RemoveExplorableFromList(GameDatabase* database, KVExplorable* explorable, KVExplorableList* list);
void ClearViewExplorableList(GameDatabase* database, KVExplorableList* list, KVView* view);

// --- Character views of a view: as explorables.
bool AddCharViewToView(GameDatabase* database, KVCharView* charView, KVView* view);
void DeleteCharViewFromView(GameDatabase* database, KVCharView* charView, KVView* view);
bool AddCharViewToList(GameDatabase* database, KVCharView* charView, KVCharViewList* list);
bool AttachCharViewList(GameDatabase* database, KVCharViewList* list, KVView* view);
void DeleteCharViewFromList(GameDatabase* database, KVCharView* charView, KVCharViewList* list);
void DeleteCharViewListOfView(GameDatabase* database, KVCharViewList* list, KVView* view);
void DeleteCharViewContents(GameDatabase* database, KVCharView* charView);
void DeleteCharViewListContents(GameDatabase* database, KVCharViewList* list);
bool AppendCharViewToList(GameDatabase* database, KVCharView* charView, KVCharViewList* list);
bool SetViewCharViewList(GameDatabase* database, KVCharViewList* list, KVView* view);
void RemoveCharViewFromList(GameDatabase* database, KVCharView* charView, KVCharViewList* list);
void ClearViewCharViewList(GameDatabase* database, KVCharViewList* list, KVView* view);

// --- Idea maps of a character view: the idea map is entered before the
// list is made (and stays entered when that fails); deleting one through a
// character view without a list still deletes it.
bool AddIdeaMapToCharView(GameDatabase* database, KVIdeaMap* ideaMap, KVCharView* charView);
bool AppendIdeaMapToCharView(GameDatabase* database, KVIdeaMap* ideaMap, KVCharView* charView);
void DeleteIdeaMapFromCharView(GameDatabase* database, KVIdeaMap* ideaMap, KVCharView* charView);
// The entry leaves the character view's list, and a list left empty is
// deleted; the idea map stays.
void RemoveIdeaMapFromCharView(GameDatabase* database, KVIdeaMap* ideaMap, KVCharView* charView);
bool AttachIdeaMapList(GameDatabase* database, KVIdeaMapList* list, KVCharView* charView);
// Touches no list.
void DeleteIdeaMap(GameDatabase* database, KVIdeaMap* ideaMap);
void DeleteIdeaMapListOfCharView(GameDatabase* database, KVIdeaMapList* list, KVCharView* charView);
void DeleteIdeaMapContents(GameDatabase* database, KVIdeaMap* ideaMap);
void DeleteIdeaMapListContents(GameDatabase* database, KVIdeaMapList* list);
bool AppendIdeaMapToList(GameDatabase* database, KVIdeaMap* ideaMap, KVIdeaMapList* list);
bool SetCharViewIdeaMapList(GameDatabase* database, KVIdeaMapList* list, KVCharView* charView);
void RemoveIdeaMapFromList(GameDatabase* database, KVIdeaMap* ideaMap, KVIdeaMapList* list);
void ClearCharViewIdeaMapList(GameDatabase* database, KVIdeaMapList* list, KVCharView* charView);
