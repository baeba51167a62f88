#pragma once

// The orphan reports: each files one orphaned asset list, trigger list, view
// or nav under a node, in a location named after the report, so that anyone
// browsing the world tree finds it. Nothing is printed.
//
// (1) The report location is the node's first location whose name is the
//     heading, compared with case; a walk that meets a location it cannot
//     fetch stops there, as not found. A new one is appended to the node.
// (2) A new location gets a view point "Filler"; a found one files into its
//     first view point, and files nothing when it has none (the trigger-list
//     report makes its own view point each time).
// (3) Ids are written in signed decimal after the text: "Nav # 12".

class GameDatabase;
class KVAssetRefList;
class KVNav;
class KVNode;
class KVTriggerList;
class KVView;

// A new view "Asset List # id" whose asset list id is the list's.
void ReportOrphanedAssetList(GameDatabase* database, KVAssetRefList* list, KVNode* node);
// A new view point "Trigger List # id" whose trigger list id is the list's.
void ReportOrphanedTriggerList(GameDatabase* database, KVTriggerList* list, KVNode* node);
// The view itself, listed in the report's view point.
void ReportOrphanedView(GameDatabase* database, KVView* view, KVNode* node);
// A new view "Nav # id" with a new nav list that holds the nav.
void ReportOrphanedNav(GameDatabase* database, KVNav* nav, KVNode* node);
