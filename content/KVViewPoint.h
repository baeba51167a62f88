#pragma once

#include <cstdint>

#include "content/IdRect.h"
#include "content/IdListClasses.h"
#include "content/KVName.h"
#include "content/KVView.h"
#include "content/StoredField.h"
#include "core/ObjectRef.h"
#include "objectdb/lists/ObjectRefList.h"
#include "objectdb/lists/RecordFields.h"

// A place within a location from which the player looks around: its views, a
// position on the location's plan, a name and a trigger list. fLocation is
// counted and never stored; assigning the location already held changes
// nothing.
//
// Stored record after the persistent prefix:
//   part reference  fViews          (101)
//   s16 x, s16 y    fPosition       (102)
//   u32             fNameId         (103)
//   u32             fTriggerListId  (104)

class GameDatabase;
class KVLocaton;

class KVViewPoint : public DescribedPersist<KVViewPoint>, public NamedObject<KVViewPoint> {
public:
    static constexpr int32_t kClassId = 42;
    static const RecordShape& Record();

    KVViewPoint();
    // Named on database, or on the current one when none is given.
    KVViewPoint(const String& name, const String& secondText, GameDatabase* database = nullptr);
    ~KVViewPoint() override;

    ObjectRefList<KVView>& Views() { return fViews; }

    const PackedPoint& GetPosition() const { return fPosition; }
    void SetPosition(const Point& position) { SetStoredField(this, fPosition, position); }

    uint32_t GetTriggerListId() const { return fTriggerListId; }
    void SetTriggerListId(uint32_t id) { SetStoredField(this, fTriggerListId, id); }
    // Counted for the caller; null for id 0, a missing list or no database.
    ObjectRef<KVTriggerList> GetTriggerList(GameDatabase* database = nullptr) const
    {
        return FindTriggerList(fTriggerListId, database);
    }

    KVLocaton* GetLocation() const { return fLocation.Get(); }
    void SetLocation(KVLocaton* location);

    // The same views in the same order, the same position and trigger list,
    // equal names on the current database.
    bool Equals(KVViewPoint& other);
    bool Greater(const KVViewPoint&) const { return false; }

    ObjectRefList<KVView> fViews;
    PackedPoint fPosition;
    uint32_t fNameId = 0;
    uint32_t fTriggerListId = 0;
    ObjectRef<KVLocaton> fLocation;
};
