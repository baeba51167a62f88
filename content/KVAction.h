#pragma once

#include <cstdint>

#include "content/EmbeddedBlob.h"
#include "core/ObjectRef.h"
#include "core/String.h"
#include "objectdb/lists/RecordFields.h"

class KVTrigger;

// One step of the script: a record of one of eight kinds, optionally guarded
// by a condition, held as one small byte record in fRecord.
//
// Record after the persistent prefix, big-endian:
//   0  blob  fRecord  (tag 101)  the action record's reference (mark, count)
//   8  u8    fKind    (tag 102)  low 7 bits the kind, 0x80 a condition leads
// The action record's bytes lie apart from the record; their multi-byte
// fields are big-endian in the file and in machine order in memory.
//
// The action record: the condition (when fKind has 0x80), then the kind's
// part; offsets from the start of the part, multi-byte fields as above:
//   0 statement  0 s32 left datum, 4 s32 right datum, 8 u8 left kind,
//                9 u8 right kind, 10 u8 operator                     11 bytes
//   1 asset      0 s32 asset list, 4 u8 verb                          5
//   2 timer      0 u32 milliseconds, 4 u8 timer id, 5 u8 verb | 0x80 periodic  6
//   3 enable     0 s32 enable record, 4 s32 reserved (0), 8 u8 enable  9
//   4 set view   0 s32 view, 4 s32 node, 8 s32 location, 12 s32 view point  16
//   5 interface  0 s32 layout, 4 u8 verb                              5
//   6 callout    0 15 bytes name (NUL-terminated), 15 u8 count n,
//                16 n x s32 argument data, 16 + 4n n x u8 argument kinds  16 + 5n
//   7 3D sound   0 s32 asset list, 4 u8 verb, 5 reserved, 6 s16 x, 8 s16 y  10
//   8 and above: no part
//
// (1) The record's bytes in memory are in machine order at all times, except
//     inside Write, which turns them to file order and back around its one
//     write of them (also when that write fails).
// (2) Reading an action loads its record's bytes and turns them to machine
//     order at once, so bytes in memory are never in file order.
// (3) No byte-order step reaches past the record's end, whatever its size:
//     a record shorter than its kind says (a damaged file) has only the fields
//     that fit turned.
class KVAction : public DescribedPersist<KVAction> {
public:
    static constexpr int32_t kClassId = 65;
    static const RecordShape& Record();

    enum ActionKind : uint8_t {
        kStatement = 0,
        kAsset = 1,
        kTimer = 2,
        kEnable = 3,
        kSetView = 4,
        kInterface = 5,
        kCallout = 6,
        kPositionedAsset = 7,  // "3D Sound"
    };
    static constexpr uint8_t kConditionFlag = 0x80;
    static constexpr uint8_t kKindMask = 0x7F;
    // The condition that leads the record when kConditionFlag is set:
    //   0 s32 left datum, 4 s32 right datum, 8 u8 left kind, 9 u8 right kind,
    //   10 u8 operator, 11 reserved
    static constexpr uint32_t kConditionSize = 12;

    // Kind 0 without condition, an empty record, no trigger.
    KVAction();
    // The other's record bytes and kind, marked changed; no trigger.
    KVAction(const KVAction& other);
    // The same copy into this action; nothing when other is this action.
    KVAction& operator=(const KVAction& other);
    ~KVAction() override;

    void Read(CNeoStream* stream, uint32_t tag) override;
    void Write(CNeoStream* stream, uint32_t tag) override;

    uint8_t GetActionKind() const { return fKind & kKindMask; }
    bool HasCondition() const { return (fKind & kConditionFlag) != 0; }
    SafeString GetKindName() const;

    // The trigger the action runs for; never stored.
    KVTrigger* GetTrigger() const { return fTrigger.Get(); }
    // Holds a counted reference; the trigger held before is released.
    void SetTrigger(KVTrigger* trigger);

    // The bytes of a record of the kind: 11, 5, 6, 9, 16, 5, 16 + 5 per
    // argument and 10 for kinds 0 to 7, 0 for others; 12 more with a condition.
    static uint32_t RecordSize(uint8_t kind, bool condition, uint32_t argumentCount);

    // Reverses the byte order of every multi-byte field of the record in
    // place (loading it first); twice restores it.
    void SwapRecordBytes();

    EmbeddedBlob fRecord;
    uint8_t fKind = kStatement;
    ObjectRef<KVTrigger> fTrigger;

private:
    // The reversal over bytes of size held by the record.
    void SwapBytes(uint8_t* bytes, uint32_t size) const;
};

// The names of the codes of the action record; "" for a code past the table.
SafeString ActionKindName(uint32_t kind);
SafeString ConditionOperatorName(uint32_t code);
SafeString StatementOperatorName(uint32_t code);
SafeString AssetVerbName(uint32_t verb);
SafeString TimerVerbName(uint32_t verb);
SafeString InterfaceVerbName(uint32_t verb);
