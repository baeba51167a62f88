#pragma once

#include <cstdint>

#include "content/KVAction.h"
#include "content/KVName.h"
#include "objectdb/lists/ObjectRefList.h"
#include "objectdb/lists/RecordFields.h"

// A named, reusable action, and the one list of them a content store keeps.
//
// KVStdAction record after the persistent prefix, big-endian:
//   0  u32  fNameId    (tag 101)  the KVName holding the name and second text
//   4  u32  fNumber    (tag 102)  kept and copied, read by nothing
//   8  u32  fActionId  (tag 104)  the KVAction it stands for
// There never was a tag 103: the record is 12 bytes.
class GameDatabase;

class KVStdAction : public DescribedPersist<KVStdAction>, public NamedObject<KVStdAction> {
public:
    static constexpr int32_t kClassId = 84;
    static const RecordShape& Record();

    KVStdAction() = default;
    // Named in database (null: the current one); the name makes the KVName
    // and the second text goes into the same one.
    KVStdAction(const String& name, const String& secondText, GameDatabase* database = nullptr);

    int32_t GetNumber() const { return fNumber; }
    void SetNumber(int32_t number);
    int32_t GetActionId() const { return fActionId; }
    void SetActionId(int32_t id);
    // The action, from database (null: the current one); null for none.
    ObjectRef<KVAction> GetAction(GameDatabase* database = nullptr) const;

    // Equal when all three fields are.
    bool operator==(const KVStdAction& other) const;

    uint32_t fNameId = 0;
    int32_t fNumber = 0;
    int32_t fActionId = 0;
};

// The standard actions of a content store. Record: the list's part reference
// (tag 101).
class KVStdActionList : public DescribedPersist<KVStdActionList> {
public:
    static constexpr int32_t kClassId = 85;
    static const RecordShape& Record();

    KVStdActionList() : fItems(this) {}

    ObjectRefList<KVStdAction>& Items() { return fItems; }

    ObjectRefList<KVStdAction> fItems;
};
