#pragma once

// Asset lists and their owners: the classes that keep the id of a
// KVAssetRefList in one of their fields, and the operations that attach,
// fill, empty and delete such lists.
//
// (1) Each operation serves every owner through one table of the owner
//     classes' accessors, keyed by class id and tag. A conversation (tags
//     102 to 105) and the icon classes (tags 102, 103, 105) name their list
//     by tag; every other owner takes tag 0. An owner with a tag outside its
//     set has no list and no field. A row writes only the field of its own
//     class.
// (2) An action owns the list its asset operand names, while it is an Asset
//     or 3D Sound action. Attaching makes it an Asset action; clearing keeps
//     its kind with list id 0.
// (3) Asset refs are never deleted here. A list left empty by a removal
//     through its owner is deleted and the owner's field cleared.
// (4) Owners may share one list. Deleting it through one owner clears that
//     owner's field; the list itself goes once no owner's field, of any tag,
//     names it, so no owner is left naming a list that is gone. A removal
//     through each owner of a shared list in turn deletes it with the last.

#include <cstdint>

#include "core/ObjectRef.h"

class CNeoPersist;
class GameDatabase;
class KVAssetRef;
class KVAssetRefList;
class KVCursor;

// Whether owner has an asset list field for tag.
bool HasAssetListField(CNeoPersist* owner, uint32_t tag = 0);
// The owner's list, or null (none, a tag outside its set, an id that names
// nothing).
ObjectRef<KVAssetRefList> GetOwnerAssetList(GameDatabase* database, CNeoPersist* owner, uint32_t tag = 0);
ObjectRef<KVAssetRefList> FetchAssetRefList(KVCursor* cursor, GameDatabase* database);

// Enters the list in the content store, then stores its id in the owner.
bool AttachNewAssetList(GameDatabase* database, KVAssetRefList* list, CNeoPersist* owner, uint32_t tag = 0);
bool AttachAssetList(GameDatabase* database, KVAssetRefList* list, CNeoPersist* owner, uint32_t tag = 0);
// The owner's field becomes 0.
void DetachAssetList(GameDatabase* database, CNeoPersist* owner, uint32_t tag = 0);

// Appends the asset ref to the owner's list, making and attaching one when
// the owner has none.
bool AddAssetRefToOwner(GameDatabase* database, KVAssetRef* assetRef, CNeoPersist* owner, uint32_t tag = 0);
// Removes the asset ref's entry; a list left empty is deleted (rules 3, 4).
void RemoveAssetRefFromOwner(GameDatabase* database, KVAssetRef* assetRef, CNeoPersist* owner, uint32_t tag = 0);
// Clears the owner's field (when an owner is given), empties the list and
// deletes it, unless another owner still names it (rule 4).
void DeleteOwnedAssetList(GameDatabase* database, KVAssetRefList* list, CNeoPersist* owner, uint32_t tag = 0);

bool InsertAssetRef(GameDatabase* database, KVAssetRef* assetRef, KVAssetRefList* list, int32_t position);
void RemoveAssetRefEntry(GameDatabase* database, KVAssetRef* assetRef, KVAssetRefList* list);
// Removes every entry and unlinks the list's own records; the list stays.
void EmptyAssetList(GameDatabase* database, KVAssetRefList* list);
// EmptyAssetList, then the list leaves the content store.
void DeleteAssetList(GameDatabase* database, KVAssetRefList* list);
