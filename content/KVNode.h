#pragma once

#include <cstdint>

#include "content/GameDatabase.h"
#include "content/IdListClasses.h"
#include "content/KVName.h"
#include "content/KVViewPoint.h"
#include "content/StoredField.h"
#include "core/ObjectRef.h"
#include "objectdb/lists/ObjectRefList.h"
#include "objectdb/lists/RecordFields.h"

// The two middle levels of a title's world: a node lists its locations, a
// location its view points. Both keep a name and a trigger list; a location
// also keeps an asset list and a flag byte. The counted references fNode (a
// location's node, set while the game runs) and fRef (a node's, set by
// nothing in the engine) are never stored; assigning the object already held
// changes nothing. The class name "KVLocaton" is stored so spelt.
//
// Stored record of KVLocaton after the persistent prefix:
//   part reference  fViewPoints     (101)
//   u32             fNameId         (102)
//   u32             fAssetListId    (103)
//   u32             fTriggerListId  (104)
//   u8              fFlag           (105)
//
// Stored record of KVNode after the persistent prefix:
//   part reference  fLocations      (101)
//   u32             fNameId         (102)
//   u32             fTriggerListId  (103)

class GameDatabase;
class KVNode;

class KVLocaton : public DescribedPersist<KVLocaton>, public NamedObject<KVLocaton> {
public:
    static constexpr int32_t kClassId = 41;
    static const RecordShape& Record();

    KVLocaton();
    // Named on database, or on the current one when none is given.
    KVLocaton(const String& name, const String& secondText, GameDatabase* database = nullptr);
    ~KVLocaton() override;

    ObjectRefList<KVViewPoint>& ViewPoints() { return fViewPoints; }

    uint32_t GetAssetListId() const { return fAssetListId; }
    void SetAssetListId(uint32_t id) { SetStoredField(this, fAssetListId, id); }
    // Counted for the caller; null for id 0, a missing list or no database.
    ObjectRef<KVAssetRefList> GetAssetList(GameDatabase* database = nullptr) const
    {
        return FindContent<KVAssetRefList>(static_cast<int32_t>(fAssetListId), database);
    }
    // Null also for an empty list.
    ObjectRef<KVAssetRef> GetFirstAsset(GameDatabase* database = nullptr) const
    {
        return FirstAssetOf(fAssetListId, database);
    }

    uint32_t GetTriggerListId() const { return fTriggerListId; }
    void SetTriggerListId(uint32_t id) { SetStoredField(this, fTriggerListId, id); }
    ObjectRef<KVTriggerList> GetTriggerList(GameDatabase* database = nullptr) const
    {
        return FindTriggerList(fTriggerListId, database);
    }

    uint8_t GetFlag() const { return fFlag; }
    void SetFlag(uint8_t flag) { SetStoredField(this, fFlag, flag); }

    KVNode* GetNode() const { return fNode.Get(); }
    void SetNode(KVNode* node);

    // The same view points in the same order, equal names on the current
    // database, the same asset list, trigger list and flag.
    bool Equals(KVLocaton& other);
    bool Greater(const KVLocaton&) const { return false; }

    ObjectRefList<KVViewPoint> fViewPoints;
    uint32_t fNameId = 0;
    uint32_t fAssetListId = 0;
    uint32_t fTriggerListId = 0;
    ObjectRef<KVNode> fNode;
    uint8_t fFlag = 0;
};

class KVNode : public DescribedPersist<KVNode>, public NamedObject<KVNode> {
public:
    static constexpr int32_t kClassId = 40;
    static const RecordShape& Record();

    KVNode();
    // Named on database, or on the current one when none is given.
    KVNode(const String& name, const String& secondText, GameDatabase* database = nullptr);
    ~KVNode() override;

    ObjectRefList<KVLocaton>& Locations() { return fLocations; }

    uint32_t GetTriggerListId() const { return fTriggerListId; }
    void SetTriggerListId(uint32_t id) { SetStoredField(this, fTriggerListId, id); }
    // Counted for the caller; null for id 0, a missing list or no database.
    ObjectRef<KVTriggerList> GetTriggerList(GameDatabase* database = nullptr) const
    {
        return FindTriggerList(fTriggerListId, database);
    }

    CNeoPersist* GetRef() const { return fRef.Get(); }
    void SetRef(CNeoPersist* object) { fRef.Assign(object); }

    ObjectRefList<KVLocaton> fLocations;
    uint32_t fNameId = 0;
    uint32_t fTriggerListId = 0;
    ObjectRef<CNeoPersist> fRef;
};
