#pragma once

// The world tree: a title lists its nodes, a node its locations, a location
// its view points, a view point its views. Children are added, inserted at a
// position, removed, and deleted with everything below them.
//
// (1) Insertion by position: -1 appends, 0 puts the child first, p gives it
//     index p; a position past the end answers 0 and changes nothing.
// (2) Deleting a view also deletes every nav, anywhere in the content, that
//     leads to it (and a nav list left empty), and the actions that set the
//     view. A view's name field of 9 or less is a direction, not a record.
// (3) The walks that delete every child restart at the first entry and drop
//     an entry whose object cannot be fetched, so they always end.

#include <cstdint>

#include "reports/Referrers.h"

class GameDatabase;
class KVLocaton;
class KVNode;
class KVTitle;
class KVView;
class KVViewPoint;

bool AddViewToViewPoint(GameDatabase* database, KVView* view, KVViewPoint* viewPoint);
bool AddViewPointToLocation(GameDatabase* database, KVViewPoint* viewPoint, KVLocaton* location);
bool AddLocationToNode(GameDatabase* database, KVLocaton* location, KVNode* node);
bool AddNodeToTitle(GameDatabase* database, KVNode* node, KVTitle* title);

bool InsertViewInViewPoint(GameDatabase* database, KVView* view, KVViewPoint* viewPoint, int32_t position);
bool InsertViewPointInLocation(GameDatabase* database, KVViewPoint* viewPoint, KVLocaton* location,
                               int32_t position);
bool InsertLocationInNode(GameDatabase* database, KVLocaton* location, KVNode* node, int32_t position);
bool InsertNodeInTitle(GameDatabase* database, KVNode* node, KVTitle* title, int32_t position);

void RemoveViewFromViewPoint(GameDatabase* database, KVView* view, KVViewPoint* viewPoint);
void RemoveViewPointFromLocation(GameDatabase* database, KVViewPoint* viewPoint, KVLocaton* location);
void RemoveLocationFromNode(GameDatabase* database, KVLocaton* location, KVNode* node);
void RemoveNodeFromTitle(GameDatabase* database, KVNode* node, KVTitle* title);

// The container may be null.
void DeleteView(GameDatabase* database, KVView* view, KVViewPoint* viewPoint);
void DeleteViewWithReferrers(GameDatabase* database, KVView* view, KVViewPoint* viewPoint, ReferrerList& referrers);
void DeleteViewPoint(GameDatabase* database, KVViewPoint* viewPoint, KVLocaton* location);
void DeleteLocation(GameDatabase* database, KVLocaton* location, KVNode* node);
void DeleteNode(GameDatabase* database, KVNode* node, KVTitle* title);

// Everything below the child and its own records; the child stays stored.
void DeleteViewContents(GameDatabase* database, KVView* view, ReferrerList& referrers);
void DeleteViewPointContents(GameDatabase* database, KVViewPoint* viewPoint);
void DeleteLocationContents(GameDatabase* database, KVLocaton* location);
void DeleteNodeContents(GameDatabase* database, KVNode* node);

// Appends without entering the view in a store.
bool AppendViewToViewPoint(GameDatabase* database, KVView* view, KVViewPoint* viewPoint);
