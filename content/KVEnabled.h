#pragma once

#include <cstdint>

#include "core/String.h"
#include "objectdb/lists/RecordFields.h"

// The saved switch state of one content object: its class and id and one
// flag. An object without a record counts as enabled.
//
// Record after the persistent prefix, big-endian; the stored order is the
// tags', not the members':
//   0  u32  fTargetId     (tag 101)
//   4  u8   fEnabled      (tag 102)  0 disabled, else enabled
//   5  u8   fTargetClass  (tag 103)  class id of the target, 39..92
class GameDatabase;

class KVEnabled : public DescribedPersist<KVEnabled> {
public:
    static constexpr int32_t kClassId = 70;
    static const RecordShape& Record();
    // The attribute by which a store orders and selects the records: the
    // target's class.
    static constexpr uint32_t kTargetClassAttribute = 103;

    KVEnabled() = default;

    // Answers the target class for kTargetClassAttribute; every other
    // attribute is the base's.
    bool GetAttribute(uint32_t tag, uint32_t type, void* value) override;

    int32_t GetTargetId() const { return fTargetId; }
    uint8_t GetTargetClass() const { return fTargetClass; }
    // Points the record at object (null: nothing changes).
    void SetTarget(const CNeoPersist* object);
    // The target, from database (null: the current one); null for none.
    ObjectRef<CNeoPersist> GetTarget(GameDatabase* database = nullptr) const;
    bool IsEnabled() const { return fEnabled != 0; }
    void SetEnabled(bool flag);

    // The target as descriptions show it, into out: its class's label
    // ("View: "), the names of the places that hold it as far as the live
    // objects link them, outermost first, each followed by ",", and its own
    // text. "" for a missing target or a class without a label. database
    // (null: the current one) serves the target and the texts of the named
    // classes; places and the other texts come from the current one.
    SafeString& GetDescription(SafeString& out, GameDatabase* database = nullptr) const;

    int32_t fTargetId = 0;
    uint8_t fTargetClass = 0;
    uint8_t fEnabled = 0;
};
