#pragma once

#include <cstdint>

#include "content/StoredField.h"
#include "core/ObjectRef.h"
#include "core/String.h"
#include "objectdb/lists/RecordFields.h"

// A navigation link: the way out of a view. It names the view a click leads
// to, the hot spot whose rectangle is clicked and whose cursor is shown, and
// the trigger list that gives the link its script.
//
// Stored record after the persistent prefix:
//   0  u32  fDestViewId     (tag 101)
//   4  u32  fHotSpotId      (tag 102)
//   8  u32  fTriggerListId  (tag 103)
// fView, the view whose list holds the link, is held in memory only and is
// null after loading until the runtime sets it.

class GameDatabase;
class KVHotSpot;
class KVTriggerList;
class KVView;

class KVNav : public DescribedPersist<KVNav> {
public:
    static constexpr int32_t kClassId = 51;
    static const RecordShape& Record();

    KVNav() = default;

    uint32_t GetDestViewId() const { return fDestViewId; }
    uint32_t GetHotSpotId() const { return fHotSpotId; }
    uint32_t GetTriggerListId() const { return fTriggerListId; }
    void SetDestViewId(uint32_t id) { SetStoredField(this, fDestViewId, id); }
    void SetHotSpotId(uint32_t id) { SetStoredField(this, fHotSpotId, id); }
    void SetTriggerListId(uint32_t id) { SetStoredField(this, fTriggerListId, id); }

    // The objects the ids name, in database or the current one, counted for
    // the caller; null for id 0, a missing object or no database.
    ObjectRef<KVView> GetDestView(GameDatabase* database = nullptr) const;
    ObjectRef<KVHotSpot> GetHotSpot(GameDatabase* database = nullptr) const;
    ObjectRef<KVTriggerList> GetTriggerList(GameDatabase* database = nullptr) const;

    // The holding view, uncounted for the caller.
    CNeoPersist* GetView() const { return fView.Get(); }
    // Assigning the view already held changes nothing.
    void SetView(CNeoPersist* view) { fView.Assign(view); }

    // The hot spot's name; for a nameless hot spot its cursor's name, the
    // destination with the places that hold it, and the rectangle. "" without
    // a hot spot. Lookups in the current database.
    SafeString& GetText(SafeString& out) const;

    // The three stored ids are equal; fView is not compared.
    bool Equals(const KVNav& other) const;
    bool Greater(const KVNav&) const { return false; }

    uint32_t fDestViewId = 0;
    uint32_t fHotSpotId = 0;
    uint32_t fTriggerListId = 0;
    ObjectRef<CNeoPersist> fView;
};
