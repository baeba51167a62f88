#pragma once

#include <cstdint>
#include <vector>

#include "content/EmbeddedBlob.h"
#include "content/Operand.h"
#include "core/Milliseconds.h"
#include "core/ObjectRef.h"
#include "core/Rect.h"
#include "core/String.h"
#include "objectdb/lists/RecordFields.h"

class GameDatabase;
class KVIFaceLayout;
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
// (3) A record read from a file is empty or has the size its kind, condition
//     and argument count give: one of another size is damaged and fails the
//     read as bad data. In memory a kind changed in place may still leave a
//     record of another size, and no access reaches past its end: a field
//     that does not fit reads as its default and a setter whose field does
//     not fit writes nothing; byte-order steps turn only what fits.
// (4) Every setter that writes marks the action changed and hands the bytes
//     back to fRecord, so that they are written with the action.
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
    // A copy of the record's bytes in file order (loading them first): what
    // the record description shows. Empty without a record.
    std::vector<uint8_t> RecordInFileOrder() const;

    // Changes the kind (the condition flag stays) and rebuilds the record: the
    // same kind with a record keeps it; another size gives a zero-filled
    // record of the new kind's size behind the kept condition; Asset to
    // 3D Sound keeps the list and the verb. Leaving Asset or 3D Sound gives up
    // the action's asset list, but only for an action that belongs to a
    // store: an action built in memory may name a list that stored content
    // shares.
    void SetKind(uint8_t kind);
    // Adds a zero condition in front of the kind's part, or removes it.
    void SetHasCondition(bool flag);

    // --- The condition; the setters add one first.
    Operand GetConditionLeft() const;
    Operand GetConditionRight() const;
    uint8_t GetConditionOperator() const;
    void SetConditionLeft(const Operand& operand);
    void SetConditionRight(const Operand& operand);
    void SetConditionOperator(uint8_t code);
    // True without a condition; else the operator's comparison over the
    // trigger's locals and event arguments (null: none), false for an
    // operator past "or".
    bool TestCondition(KVTrigger* trigger) const;

    // --- Statement; the setters make the action one first.
    Operand GetStatementLeft() const;
    Operand GetStatementRight() const;
    uint8_t GetStatementOperator() const;
    void SetStatementLeft(const Operand& operand);
    void SetStatementRight(const Operand& operand);
    void SetStatementOperator(uint8_t code);
    // Applies the statement for the running trigger (null: none); nothing for
    // another kind or an operator past "%=".
    void ExecuteStatement(KVTrigger* trigger) const;

    // --- Asset and 3D Sound.
    Operand GetAssetOperand() const;
    // Makes the action a 3D Sound (positioned) or an Asset action, then
    // writes the list.
    void SetAssetList(const Operand& list, bool positioned);
    // 1, "Play/Display (once)", without a record.
    uint8_t GetAssetVerb() const;
    // Keeps the kind: the caller has made the action an asset action.
    void SetAssetVerb(uint8_t verb);
    Point GetPosition() const;
    void SetPosition(const Point& position);

    // --- Timer; the setters make the action one first.
    Milliseconds GetTimerDuration() const;
    void SetTimerDuration(const Milliseconds& duration);
    uint8_t GetTimerId() const;
    void SetTimerId(uint8_t id);
    uint8_t GetTimerVerb() const;
    // The periodic bit stays.
    void SetTimerVerb(uint8_t verb);
    bool IsTimerPeriodic() const;
    void SetTimerPeriodic(bool periodic);

    // --- Enable; the setters make the action one first.
    int32_t GetEnableRecordId() const;
    // Also clears the reserved word.
    void SetEnableRecordId(int32_t id);
    bool IsEnable() const;
    void SetEnable(bool enable);

    // --- Set View; the setters make the action one first.
    int32_t GetViewId() const;
    int32_t GetNodeId() const;
    int32_t GetLocationId() const;
    int32_t GetViewPointId() const;
    void SetViewId(int32_t id);
    void SetNodeId(int32_t id);
    void SetLocationId(int32_t id);
    void SetViewPointId(int32_t id);

    // --- Interface; the setters make the action one first.
    // From database (null: the current one); null when missing.
    ObjectRef<KVIFaceLayout> GetInterfaceLayout(GameDatabase* database = nullptr) const;
    // The id that record names, found or not.
    int32_t GetInterfaceLayoutId() const;
    void SetInterfaceLayoutId(int32_t id);
    uint8_t GetInterfaceVerb() const;
    void SetInterfaceVerb(uint8_t verb);

    // --- Callout; the setters make the action one first.
    // At most the 15 bytes of the field, up to a NUL.
    SafeString GetFunctionName() const;
    // Spaces removed, then at most 14 characters, NUL-terminated.
    void SetFunctionName(const String& name);
    // 0 when the record is too short for the count it holds.
    uint8_t GetArgumentCount() const;
    // Resizes the record for count arguments, keeping the bytes that fit;
    // the caller then sets every argument again. Nothing above 255.
    void SetArgumentCount(uint32_t count);
    // The default operand, and no write, for an index at or past the count.
    Operand GetArgument(uint32_t index) const;
    void SetArgument(uint32_t index, const Operand& operand);

    // Whether the action names object: a view, asset, asset list, enable
    // record, interface layout by kind, a variable by any of its operands.
    bool RefersTo(CNeoPersist* object) const;
    // Hands the asset list of an Asset or 3D Sound action to reference
    // maintenance to delete; true when a list was deleted.
    bool ReleaseAssetList(GameDatabase* database);

    // One line that shows what the action does; eventType names the event
    // arguments its operands read.
    SafeString& GetText(SafeString& out, uint32_t eventType) const;

    EmbeddedBlob fRecord;
    uint8_t fKind = kStatement;
    ObjectRef<KVTrigger> fTrigger;

private:
    // The reversal over bytes of size held by the record.
    void SwapBytes(uint8_t* bytes, uint32_t size) const;

    // The record's bytes, loaded when needed (loading changes nothing the
    // action shows); null without any.
    uint8_t* RecordBytes() const;
    uint32_t PartStart() const { return HasCondition() ? kConditionSize : 0; }
    // The width bytes at offset of the record, or null when they do not all
    // lie inside it.
    uint8_t* FieldAt(uint32_t offset, uint32_t width) const;
    template <class T>
    T PartValue(uint32_t at, T fallback) const;
    // Writes the value when it fits; true when it did.
    template <class T>
    bool PutPartValue(uint32_t at, T value);
    Operand OperandAt(uint32_t dataAt, uint32_t kindAt) const;
    bool PutOperand(uint32_t dataAt, uint32_t kindAt, const Operand& operand);
    // Marks the action changed and hands the record's bytes back to fRecord.
    void Changed();
    // The record becomes bytes (Allocate'd, or null for none) of count.
    void ReplaceRecord(void* bytes, uint32_t count);
    // The asset list of an asset action goes to reference maintenance, when
    // the action belongs to a store.
    void GiveUpAssetList();
};

// The names of the codes of the action record; "" for a code past the table.
SafeString ActionKindName(uint32_t kind);
SafeString ConditionOperatorName(uint32_t code);
SafeString StatementOperatorName(uint32_t code);
SafeString AssetVerbName(uint32_t verb);
SafeString TimerVerbName(uint32_t verb);
SafeString InterfaceVerbName(uint32_t verb);
