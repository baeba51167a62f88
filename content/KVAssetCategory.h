#pragma once

#include <cstdint>

#include "content/KVName.h"
#include "content/StoredField.h"
#include "objectdb/lists/RecordFields.h"

// A name for a group of assets. Assets keep the category's number, not its
// id, and find it by walking the categories.
//
// Stored record after the persistent prefix:
//   0  u32  fNameId          (101)  its KVName, 0 none
//   4  u8   fCategoryNumber  (102)  the number assets name it by; 0 is never found
class KVAssetCategory : public DescribedPersist<KVAssetCategory> {
public:
    static constexpr int32_t kClassId = 60;
    static const RecordShape& Record();

    KVAssetCategory() = default;
    // One KVName holds both texts.
    KVAssetCategory(const String& name, const String& secondName, GameDatabase* database = nullptr)
    {
        SetName(name, database);
        SetSecondName(secondName, database);
    }

    uint32_t GetNameId() const { return fNameId; }
    void SetNameId(uint32_t id) { SetStoredField(this, fNameId, id); }
    uint8_t GetCategoryNumber() const { return fCategoryNumber; }
    void SetCategoryNumber(uint8_t number) { SetStoredField(this, fCategoryNumber, number); }

    SafeString GetName(GameDatabase* database = nullptr) const { return GetNameText(NameDatabase(database), fNameId); }
    SafeString GetSecondName(GameDatabase* database = nullptr) const
    {
        return GetSecondNameText(NameDatabase(database), fNameId);
    }
    void SetName(const String& text, GameDatabase* database = nullptr)
    {
        SetNameText(NameDatabase(database), text, this, &fNameId);
    }
    void SetSecondName(const String& text, GameDatabase* database = nullptr)
    {
        SetSecondNameText(NameDatabase(database), text, this, &fNameId);
    }

    // Same name text (second texts aside) and same number.
    bool Equals(const KVAssetCategory& other) const;
    bool Less(const KVAssetCategory& other) const { return fCategoryNumber < other.fCategoryNumber; }

    uint32_t fNameId = 0;
    uint8_t fCategoryNumber = 0;
};
