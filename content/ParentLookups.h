#pragma once

#include <cstdint>

#include "core/ObjectRef.h"

// The world graph is stored downwards only: a container keeps the ids of its
// children. These lookups go upwards, from a child to the container whose
// list holds it.
// (1) A child's own container reference, when the runtime has set it, is the
//     answer; otherwise every container of the class in the content store is
//     searched, in the store's order, and the first that lists the child wins.
// (2) A search never stores what it found into the child, never loads the
//     elements of the lists it reads and never moves their cursors.
// (3) The lists that views and character views keep by id are looked up in
//     the database searched, the current game database when none is given.
// (4) Nothing is reported: no child, an id that is not there or a child that
//     nothing lists gives null or 0. Found objects are counted for the caller.

class CNeoPersist;
class GameDatabase;
class KVCharView;
class KVConversation;
class KVEnabled;
class KVExplorable;
class KVIFaceLayout;
class KVInterfaceItem;
class KVLocaton;
class KVNav;
class KVNode;
class KVVariable;
class KVView;
class KVViewPoint;

ObjectRef<KVNode> FindNodeOfLocation(GameDatabase* database, KVLocaton* location);
ObjectRef<KVLocaton> FindLocationOfViewPoint(GameDatabase* database, KVViewPoint* viewPoint);
ObjectRef<KVViewPoint> FindViewPointOfView(GameDatabase* database, KVView* view);
ObjectRef<KVView> FindViewOfNav(GameDatabase* database, KVNav* nav);
ObjectRef<KVView> FindViewOfExplorable(GameDatabase* database, KVExplorable* explorable);
ObjectRef<KVView> FindViewOfCharView(GameDatabase* database, KVCharView* charView);
ObjectRef<KVCharView> FindCharViewOfConversation(GameDatabase* database, KVConversation* conversation);
// An item keeps no reference to its layout: this one always searches.
ObjectRef<KVIFaceLayout> FindLayoutOfItem(GameDatabase* database, KVInterfaceItem* item);

// The same from ids, for callers that have no objects: the container's id, or
// 0 when classId is not the one accepted, the child is not in the content
// store or nothing lists it. ParentViewId takes a character view (45), a
// navigation link (51) or an explorable (55).
int32_t ParentNodeId(GameDatabase* database, int32_t classId, int32_t id);
int32_t ParentLocationId(GameDatabase* database, int32_t classId, int32_t id);
int32_t ParentViewPointId(GameDatabase* database, int32_t classId, int32_t id);
int32_t ParentViewId(GameDatabase* database, int32_t classId, int32_t id);

// The first enable record of the saved-state store that targets object, and
// the first variable there that object owns (class and id both equal).
ObjectRef<KVEnabled> FindEnabledRecord(GameDatabase* database, const CNeoPersist* object);
int32_t EnabledRecordId(GameDatabase* database, const CNeoPersist* object);
ObjectRef<KVVariable> FindOwnedVariable(GameDatabase* database, const CNeoPersist* object);
int32_t OwnedVariableId(GameDatabase* database, const CNeoPersist* object);
