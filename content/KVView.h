#pragma once

#include <cstdint>

#include "content/IdListClasses.h"
#include "content/StoredField.h"
#include "core/ObjectRef.h"
#include "core/String.h"
#include "objectdb/lists/RecordFields.h"

// One picture of the world seen from a view point, and the ids of what belongs
// to it: its assets, character views, navigation links, explorables and
// triggers. Its name is a compass direction or a free name:
// (1) fNameCode 0 is no name, 1 to 8 a direction (ViewDirectionNames), 9 and
//     above the id of a KVName. The game's stores hand out ids from 256 on,
//     so a KVName made for a view never gets an id that reads as a direction.
// (2) SetName picks a direction only for a view without a second name; a view
//     with a second name always holds a KVName.
// (3) fViewPoint is counted and never stored; assigning the view point already
//     held changes nothing.
//
// Stored record after the persistent prefix:
//   s32  fNameCode          (101)
//   u32  fAssetListId       (102)
//   u32  fCharViewListId    (103)
//   u32  fNavListId         (104)
//   u32  fExplorableListId  (105)
//   u32  fTriggerListId     (106)

class GameDatabase;
class KVViewPoint;

// "" then the eight directions from north, clockwise.
extern const char* const ViewDirectionNames[9];

class KVView : public DescribedPersist<KVView> {
public:
    static constexpr int32_t kClassId = 43;
    static const RecordShape& Record();
    // GetDirection of a view with a free name.
    static constexpr int32_t kFreeName = 10;

    KVView();
    // The code is set and the view marked changed.
    explicit KVView(int32_t nameCode);
    // SetName, then SetSecondName when the second text is not empty.
    KVView(const String& name, const String& secondText, GameDatabase* database = nullptr);
    ~KVView() override;

    int32_t GetNameCode() const { return fNameCode; }
    // Makes or removes no KVName.
    void SetNameCode(int32_t code) { SetStoredField(this, fNameCode, code); }
    // The code for a direction (and for 0 and codes below it), else kFreeName.
    int32_t GetDirection() const { return fNameCode < 9 ? fNameCode : kFreeName; }

    // Null databases mean the current game database.
    SafeString GetName(GameDatabase* database = nullptr) const;
    SafeString GetSecondName(GameDatabase* database = nullptr) const;
    void SetName(const String& text, GameDatabase* database = nullptr);
    // Nothing for an empty text.
    void SetSecondName(const String& text, GameDatabase* database = nullptr);

    uint32_t GetAssetListId() const { return fAssetListId; }
    void SetAssetListId(uint32_t id) { SetStoredField(this, fAssetListId, id); }
    uint32_t GetCharViewListId() const { return fCharViewListId; }
    void SetCharViewListId(uint32_t id) { SetStoredField(this, fCharViewListId, id); }
    uint32_t GetNavListId() const { return fNavListId; }
    void SetNavListId(uint32_t id) { SetStoredField(this, fNavListId, id); }
    uint32_t GetExplorableListId() const { return fExplorableListId; }
    void SetExplorableListId(uint32_t id) { SetStoredField(this, fExplorableListId, id); }
    uint32_t GetTriggerListId() const { return fTriggerListId; }
    void SetTriggerListId(uint32_t id) { SetStoredField(this, fTriggerListId, id); }

    // The lists by id, counted for the caller; null for id 0, a missing object
    // or no database.
    ObjectRef<KVAssetRefList> GetAssetList(GameDatabase* database = nullptr) const;
    // The first asset of the asset list; null also for an empty list.
    ObjectRef<KVAssetRef> GetFirstAsset(GameDatabase* database = nullptr) const
    {
        return FirstAssetOf(fAssetListId, database);
    }
    ObjectRef<KVCharViewList> GetCharViewList(GameDatabase* database = nullptr) const;
    ObjectRef<KVNav_List> GetNavList(GameDatabase* database = nullptr) const;
    ObjectRef<KVExplorableList> GetExplorableList(GameDatabase* database = nullptr) const;
    ObjectRef<KVTriggerList> GetTriggerList(GameDatabase* database = nullptr) const
    {
        return FindTriggerList(fTriggerListId, database);
    }

    // All six stored values 0, the view not marked changed.
    void ClearIds();

    KVViewPoint* GetViewPoint() const { return fViewPoint.Get(); }
    void SetViewPoint(KVViewPoint* viewPoint);

    // Equal names (on the current database) and the five list ids.
    bool Equals(const KVView& other) const;
    bool Greater(const KVView&) const { return false; }

    int32_t fNameCode = 0;
    uint32_t fAssetListId = 0;
    uint32_t fCharViewListId = 0;
    uint32_t fNavListId = 0;
    uint32_t fExplorableListId = 0;
    uint32_t fTriggerListId = 0;
    ObjectRef<KVViewPoint> fViewPoint;

private:
    // The name (and the second text, when given) into the view's KVName, made
    // when the view has none; nothing without a database.
    void StoreNameTexts(const String& name, const String* secondText, GameDatabase* database);
};
