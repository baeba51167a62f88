/*
 * Keeps one action as a packed byte record plus a kind byte, and edits, describes and stores it,
 * tests its condition and executes statements. A flag beside the kind says that a condition stands
 * in front of the kind's own part. Getters reach the bytes through FieldAt, which answers null for
 * a field the record does not hold, so they fall back to defaults. Most setters first call
 * SetKind, which provides a block of the right size, then write their field and call Changed.
 * Memory holds machine order and the file big-endian; Read and Write turn the fields between them.
 */
#include "content/KVAction.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "content/GameDatabase.h"
#include "content/KVAssetRefList.h"
#include "content/KVEnabled.h"
#include "content/KVIFaceLayout.h"
#include "content/KVName.h"
#include "content/KVNode.h"
#include "content/KVTrigger.h"
#include "content/KVVariable.h"
#include "content/KVView.h"
#include "content/KVViewPoint.h"
#include "content/ReferenceMaintenance.h"
#include "content/TriggerOperandScope.h"
#include "objectdb/base/FailureFrame.h"

namespace {

// The position in each of these tables is the stored code, so entries may not be reordered. Kind 3
// is "Enable" and has its size at the same position in kPartSizes.
constexpr std::array<const char*, 8> kKindNames = {"Statement", "Asset",        "Timer",        "Enable",
                                                   "Set View",  "Interface",    "C++ Function", "3D Sound"};
constexpr std::array<const char*, 8> kConditionOperators = {"=", "!=", ">", "<", ">=", "<=", "and", "or"};
constexpr std::array<const char*, 8> kStatementOperators = {"=", "++", "--", "+=", "-=", "*=", "/=", "%="};
constexpr std::array<const char*, 5> kAssetVerbs = {"Preload", "Play/Display (once)", "Play/Display (loop)",
                                                    "Stop/Unshow", "Unload"};
constexpr std::array<const char*, 2> kTimerVerbs = {"Start", "Stop"};
constexpr std::array<const char*, 2> kInterfaceVerbs = {"Display", "Unshow"};
// The kind parts' sizes without arguments, kinds 0 to 7.
constexpr std::array<uint32_t, 8> kPartSizes = {11, 5, 6, 9, 16, 5, 16, 10};
// A callout part: 15 bytes of name, the argument count, then the arguments'
// data (4 bytes each) and kinds (1 byte each).
constexpr uint32_t kArgumentCountOffset = 15;
// With n arguments the kinds start at 16 + 4 * n, so their place depends on the count.
constexpr uint32_t kArgumentsOffset = 16;
// The callout name's field; the name itself keeps one byte for its NUL.
constexpr uint32_t kFunctionNameField = 15;
constexpr uint32_t kFunctionNameLength = 14;
// Offsets of a condition or statement: the two data, the two kinds, the
// operator.
constexpr uint32_t kLeftData = 0;
// These offsets serve twice: from the start of the record for a condition, and from the start of
// the part for a statement.
constexpr uint32_t kRightData = 4;
constexpr uint32_t kLeftKind = 8;
constexpr uint32_t kRightKind = 9;
constexpr uint32_t kOperator = 10;
// The timer's verb and its periodic flag share one byte: 0x81 is verb 1 with the flag set.
constexpr uint8_t kTimerPeriodic = 0x80;
constexpr uint8_t kTimerVerbMask = 0x7F;
// The codes of "++" and "--" in kStatementOperators, the two operators that take no right operand.
constexpr uint8_t kIncrement = 1;
constexpr uint8_t kDecrement = 2;
constexpr uint8_t kLastOperator = 7;

// A block of count zero bytes for a new record; null for none.
uint8_t* ZeroBlock(uint32_t count) {
    if (count == 0) return nullptr;
    // The block comes from the blob's own allocator because ReplaceRecord hands it to the blob; no
    // caller here frees it.
    auto* block = static_cast<uint8_t*>(EmbeddedBlob::Allocate(count));
    std::memset(block, 0, count);
    return block;
}

// The display name for a code, or an empty string for a code past the end of the table, so damaged
// codes can still be shown.
template <size_t N>
SafeString NameIn(const std::array<const char*, N>& names, uint32_t code) {
    return code < N ? SafeString(names[code]) : SafeString();
}

// The fields live in memory in the machine's order and in the file
// big-endian; on a big-endian machine the two agree and nothing turns.
void Reverse(uint8_t* bytes, uint32_t size, uint32_t at, uint32_t width) {
    if constexpr (std::endian::native == std::endian::big) return;
    // Comparing width with size - at avoids an overflow of at + width, and the first test keeps
    // the subtraction from wrapping. A field that does not fit is left alone: 4 bytes at offset 4
    // of a 5-byte record are not turned.
    if (at > size || width > size - at) return;
    std::reverse(bytes + at, bytes + at + width);
}

// Fails the read of an action whose record has size bytes where its kind,
// condition and argument count give fitting, saying so. The failure keeps the
// message's address, so the text lives in a buffer of its own.
[[noreturn]] void FailMisfitRecord(uint8_t kind, bool condition, uint32_t count, uint32_t size, uint32_t fitting) {
    static char message[128];
    // A kind past the table has no name and no size, so its number is shown instead.
    if (kind >= kKindNames.size()) {
        std::snprintf(message, sizeof message, "action record of %u byte%s, where kind %u takes none", size,
                      size == 1 ? "" : "s", unsigned{kind});
    } else {
        // For an Asset record of 12 bytes without a condition the text reads: action record of 12
        // bytes, where kind "Asset" takes 5.
        char with[48] = "";
        if (kind == KVAction::kCallout) {
            std::snprintf(with, sizeof with, " with %s%u argument%s", condition ? "a condition and " : "", count,
                          count == 1 ? "" : "s");
        } else if (condition) {
            std::snprintf(with, sizeof with, " with a condition");
        }
        std::snprintf(message, sizeof message, "action record of %u byte%s, where kind \"%s\"%s takes %u", size,
                      size == 1 ? "" : "s", kKindNames[kind], with, fitting);
    }
    CNeoFailure::FailBadData(message);
}

// The record's row shows its bytes as the file holds them, whatever order
// memory keeps them in.
constexpr RecordRow<KVAction> ShownInFileOrder(RecordRow<KVAction> row) {
    // The row's own way of showing is replaced, so a visitor sees the same bytes on machines of
    // either byte order.
    row.fShow = [](KVAction& action, const FieldInfo& field, FieldVisitor& visitor) {
        const std::vector<uint8_t> bytes = action.RecordInFileOrder();
        visitor.Bytes(field, bytes);
    };
    return row;
}

}  // namespace

// Only the byte record and the kind are described, and so stored; the trigger link is not among
// them.
const RecordShape& KVAction::Record() {
    static constexpr RecordDescription<KVAction, 2> kRecord{
        {
            ShownInFileOrder(Blob<&KVAction::fRecord>("fRecord", 101)),
            Byte<&KVAction::fKind>("fKind", 102),
        },
        true};
    return kRecord;
}

KVAction::KVAction() : fRecord(this) {}

// The base is built afresh and the trigger link is not taken over, so the copy does not pass for
// the original object. A copied asset action names the same list id; no new list is made.
KVAction::KVAction(const KVAction& other) : DescribedPersist(), fRecord(this), fKind(other.fKind) {
    fRecord.Assign(other.fRecord);
    ApplyStateEvent(kEventModified);
}

// Replaces the content only: this action keeps its own identity in the store and its own trigger
// link.
KVAction& KVAction::operator=(const KVAction& other) {
    if (this == &other) return *this;
    fRecord.Assign(other.fRecord);
    fKind = other.fKind;
    ApplyStateEvent(kEventModified);
    return *this;
}

KVAction::~KVAction() = default;

// The base read fills the record and the kind. The size is then checked while the bytes are still
// in file order, which works because the argument count is a single byte, and only a fitting
// record is turned to machine order.
void KVAction::Read(CNeoStream* stream, uint32_t tag) {
    if (stream == nullptr || stream->GetReadFormat() == nullptr) return;
    DescribedPersist::Read(stream, tag);
    // A record of another size than its kind's is damaged: its fields cannot
    // be told where they lie, so the action is not read at all rather than
    // read as bytes from the wrong places or as a part of its fields.
    const uint32_t size = fRecord.GetSize();
    // An empty record is accepted whatever its kind; getters then answer their fallbacks.
    if (size != 0) {
        const uint8_t kind = GetActionKind();
        // In a record too short to hold the count this gives 0. The fitting size is then at least
        // 16, so the short record is still refused.
        const uint32_t count = kind == kCallout ? PartValue<uint8_t>(kArgumentCountOffset, 0) : 0;
        const uint32_t fitting = RecordSize(kind, HasCondition(), count);
        if (size != fitting) FailMisfitRecord(kind, HasCondition(), count, size, fitting);
    }
    SwapRecordBytes();
}

// The record is turned in place, so between the two turns the getters would read wrong values;
// nothing may use the action's fields in that time.
void KVAction::Write(CNeoStream* stream, uint32_t tag) {
    if (stream == nullptr || stream->GetWriteFormat() == nullptr) return;
    // Bytes not in memory are the file's and stay there: only those in
    // memory are turned to file order, and back again, also when the write
    // fails.
    auto* bytes = static_cast<uint8_t*>(fRecord.fBytes.Bytes());
    const uint32_t size = fRecord.GetSize();
    const auto turn = [&] {
        if (bytes != nullptr) SwapBytes(bytes, size);
    };
    turn();
    CNeoFailure::Guard([&] { DescribedPersist::Write(stream, tag); }, turn);
    turn();
}

SafeString KVAction::GetKindName() const { return ActionKindName(GetActionKind()); }

// The link is not part of the stored record, so the action is not marked modified.
void KVAction::SetTrigger(KVTrigger* trigger) { fTrigger.Assign(trigger); }

// The number of bytes a record must have. A callout with 2 arguments and no condition takes 16 + 5
// * 2 = 26. An unknown kind gives 0 even with a condition, so Read refuses bytes under such a
// kind. The argument count matters for callouts only.
uint32_t KVAction::RecordSize(uint8_t kind, bool condition, uint32_t argumentCount) {
    if (kind >= kPartSizes.size()) return 0;
    uint32_t size = kPartSizes[kind];
    if (kind == kCallout) size += 5 * argumentCount;
    return size + (condition ? kConditionSize : 0);
}

void KVAction::SwapRecordBytes() {
    const uint32_t size = fRecord.GetSize();
    if (size == 0) return;
    auto* bytes = static_cast<uint8_t*>(fRecord.GetDataPtr());
    if (bytes != nullptr) SwapBytes(bytes, size);
}

// Turns a copy and leaves the record itself in machine order. The result is empty when there are
// no bytes.
std::vector<uint8_t> KVAction::RecordInFileOrder() const {
    const uint8_t* bytes = RecordBytes();
    if (bytes == nullptr) return {};
    std::vector<uint8_t> copy(bytes, bytes + fRecord.GetSize());
    SwapBytes(copy.data(), static_cast<uint32_t>(copy.size()));
    return copy;
}

// Turns each field wider than one byte, in either direction. Applying it twice restores the
// record, because what it steers by, fKind and the argument count, are single bytes that it never
// moves. It must therefore run while fKind still describes these bytes. Any new wide field needs a
// line here, or it will be stored in machine order.
void KVAction::SwapBytes(uint8_t* bytes, uint32_t size) const {
    const uint32_t part = HasCondition() ? kConditionSize : 0;
    switch (GetActionKind()) {
        case kStatement:
        case kEnable:
            Reverse(bytes, size, part, 4);
            Reverse(bytes, size, part + 4, 4);
            break;
        case kAsset:
        case kTimer:
        case kInterface:
            Reverse(bytes, size, part, 4);
            break;
        case kSetView:
            for (uint32_t at = 0; at < 16; at += 4) Reverse(bytes, size, part + at, 4);
            break;
        case kCallout:
            // The count is read only if its byte lies inside the record. Should it promise more
            // arguments than fit, Reverse skips those beyond the end.
            if (part + kArgumentCountOffset < size) {
                const uint32_t count = bytes[part + kArgumentCountOffset];
                for (uint32_t i = 0; i < count; ++i) Reverse(bytes, size, part + kArgumentsOffset + 4 * i, 4);
            }
            break;
        case kPositionedAsset:
            // The list id takes bytes 0 to 3 and the verb byte 4; x and y are the shorts at 6 and
            // 8. Byte 5 is neither read nor turned.
            Reverse(bytes, size, part, 4);
            Reverse(bytes, size, part + 6, 2);
            Reverse(bytes, size, part + 8, 2);
            break;
        default:
            break;
    }
    if (HasCondition()) {
        Reverse(bytes, size, 0, 4);
        Reverse(bytes, size, 4, 4);
    }
}

// GetDataPtr is not const, so the cast lets const getters use it. The pointer leads into the
// current block and must not be used after ReplaceRecord has put in another.
uint8_t* KVAction::RecordBytes() const {
    if (fRecord.GetSize() == 0) return nullptr;
    return static_cast<uint8_t*>(const_cast<EmbeddedBlob&>(fRecord).GetDataPtr());
}

// The one bounds check behind the getters and setters. The offset counts from the start of the
// record, not of the part, and null means that the field does not fit or that there are no bytes.
uint8_t* KVAction::FieldAt(uint32_t offset, uint32_t width) const {
    const uint32_t size = fRecord.GetSize();
    if (offset > size || width > size - offset) return nullptr;
    uint8_t* bytes = RecordBytes();
    return bytes != nullptr ? bytes + offset : nullptr;
}

// Reads a field of the kind's part; at counts from the part's start, so an offset stays the same
// with or without a condition. The copy by memcpy is needed because packed fields may lie at
// unaligned addresses. The kind is not checked: a getter used on another kind reads that kind's
// bytes.
template <class T>
T KVAction::PartValue(uint32_t at, T fallback) const {
    const uint8_t* field = FieldAt(PartStart() + at, sizeof(T));
    if (field == nullptr) return fallback;
    T value;
    std::memcpy(&value, field, sizeof value);
    return value;
}

// The counterpart of PartValue. It never enlarges the record, and its false tells the setter that
// nothing was written and Changed is not due.
template <class T>
bool KVAction::PutPartValue(uint32_t at, T value) {
    uint8_t* field = FieldAt(PartStart() + at, sizeof(T));
    if (field == nullptr) return false;
    std::memcpy(field, &value, sizeof value);
    return true;
}

// Both offsets count from the start of the record, unlike those of PartValue, so callers add
// PartStart for anything in the part. If either piece is missing the result is a default operand,
// never half of one.
Operand KVAction::OperandAt(uint32_t dataAt, uint32_t kindAt) const {
    const uint8_t* data = FieldAt(dataAt, 4);
    const uint8_t* kind = FieldAt(kindAt, 1);
    if (data == nullptr || kind == nullptr) return Operand();
    int32_t datum = 0;
    std::memcpy(&datum, data, sizeof datum);
    return Operand(datum, *kind);
}

// Both places are checked before the first write, so data and kind change together or not at all.
bool KVAction::PutOperand(uint32_t dataAt, uint32_t kindAt, const Operand& operand) {
    uint8_t* data = FieldAt(dataAt, 4);
    uint8_t* kind = FieldAt(kindAt, 1);
    if (data == nullptr || kind == nullptr) return false;
    const int32_t datum = operand.GetData();
    std::memcpy(data, &datum, sizeof datum);
    *kind = static_cast<uint8_t>(operand.GetKind());
    return true;
}

// Called after bytes were edited in place. It marks the action modified and, if there are bytes,
// also passes them to the blob as its data.
void KVAction::Changed() {
    ApplyStateEvent(kEventModified);
    if (uint8_t* bytes = RecordBytes()) fRecord.SetData(bytes, fRecord.GetSize());
}

// Gives the block to the blob, so the caller must not free or keep it. Null with a count of 0
// stands for an empty record.
void KVAction::ReplaceRecord(void* bytes, uint32_t count) {
    fRecord.AdoptData(bytes, count);
    ApplyStateEvent(kEventModified);
}

// SetKind calls this while the old kind and record are still in place, since the list's id is read
// from that record.
void KVAction::GiveUpAssetList() {
    // An action in no store is one the runtime or a callout built; the list it
    // names belongs to stored content, which must not lose it.
    if (fParent == nullptr) return;
    GameDatabase* database = CurrentGameDatabase();
    ObjectRef<KVAssetRefList> list = GetAssetOperand().GetAssetRefList(database);
    if (!list.IsNull()) CurrentReferenceMaintenance().DeleteOwnedAssetList(database, list.Get(), this);
}

// Changes the kind and gives the record the size that goes with it, keeping the condition. The
// order matters: whatever is needed from the old part is read first, then the kind changes, then
// the block is replaced. An action that already has this kind and has bytes is left untouched,
// which lets setters call this every time.
void KVAction::SetKind(uint8_t kind) {
    kind &= kKindMask;
    const uint8_t current = GetActionKind();
    if (current == kind && RecordBytes() != nullptr) return;

    int32_t keptList = 0;
    uint8_t keptVerb = 0;
    // Asset and 3D Sound keep the list id at 0 and the verb at 4, so going from the first to the
    // second carries both over. Any other change away from an asset kind gives the list up.
    if (current == kAsset && kind == kPositionedAsset) {
        keptList = PartValue<int32_t>(0, 0);
        keptVerb = PartValue<uint8_t>(4, 0);
    } else if (current == kAsset || current == kPositionedAsset) {
        GiveUpAssetList();
    }

    // Only the kind is exchanged; the condition flag in the same byte stays.
    fKind = static_cast<uint8_t>((fKind & kConditionFlag) | kind);
    Changed();

    const uint32_t size = RecordSize(kind, HasCondition(), 0);
    if (size == fRecord.GetSize()) return;
    uint8_t* block = ZeroBlock(size);
    if (HasCondition()) {
        // The condition lies at the start of the record under every kind, so it moves to the same
        // place. The minimum guards both blocks: an unknown kind has size 0 and a null block, and
        // then nothing is copied.
        const uint32_t kept = std::min({kConditionSize, size, fRecord.GetSize()});
        if (const uint8_t* condition = FieldAt(0, kept); condition != nullptr && kept != 0) {
            std::memcpy(block, condition, kept);
        }
    }
    ReplaceRecord(block, size);
    // The new block is zeroed, so the carried values are written again. The position that a 3D
    // Sound adds starts as (0, 0).
    if (keptList != 0) {
        PutPartValue<int32_t>(0, keptList);
        PutPartValue<uint8_t>(4, keptVerb);
        Changed();
    }
}

// Adds or removes the condition in front of the part. The part's bytes are saved, a zeroed block
// of the new size is made, and the part is put back at its new start. A callout with one argument
// thus keeps its 21 bytes, only shifted. A new condition is all zero, which makes its operator
// code 0, "=".
void KVAction::SetHasCondition(bool flag) {
    if (flag == HasCondition()) return;
    const uint32_t count = GetActionKind() == kCallout ? GetArgumentCount() : 0;
    // Both the argument count and the old start depend on the flag, so they are taken before it
    // changes.
    const uint32_t oldStart = PartStart();
    fKind = static_cast<uint8_t>(flag ? (fKind | kConditionFlag) : (fKind & ~kConditionFlag));
    Changed();

    const uint32_t oldSize = fRecord.GetSize();
    // The part is copied out because its old block goes away with ReplaceRecord.
    std::vector<uint8_t> part;
    if (oldSize > oldStart) {
        if (const uint8_t* bytes = FieldAt(oldStart, oldSize - oldStart)) part.assign(bytes, bytes + oldSize - oldStart);
    }
    const uint32_t newStart = PartStart();
    const uint32_t size = RecordSize(GetActionKind(), flag, count);
    uint8_t* block = ZeroBlock(size);
    if (size > newStart && !part.empty()) {
        std::memcpy(block + newStart, part.data(), std::min<size_t>(part.size(), size - newStart));
    }
    ReplaceRecord(block, size);
}

// The condition starts at offset 0 of the record, so no part start is added. Without the flag
// those bytes belong to the part, hence the test.
Operand KVAction::GetConditionLeft() const {
    return HasCondition() ? OperandAt(kLeftData, kLeftKind) : Operand();
}

Operand KVAction::GetConditionRight() const {
    return HasCondition() ? OperandAt(kRightData, kRightKind) : Operand();
}

// Answers 0, the code of "=", both for no condition and for a record too short to hold one.
uint8_t KVAction::GetConditionOperator() const {
    if (!HasCondition()) return 0;
    const uint8_t* code = FieldAt(kOperator, 1);
    return code != nullptr ? *code : 0;
}

// Creates the condition when there is none. Later calls find the flag set, so the two operands and
// the operator may be set in any order.
void KVAction::SetConditionLeft(const Operand& operand) {
    SetHasCondition(true);
    if (PutOperand(kLeftData, kLeftKind, operand)) Changed();
}

void KVAction::SetConditionRight(const Operand& operand) {
    SetHasCondition(true);
    if (PutOperand(kRightData, kRightKind, operand)) Changed();
}

void KVAction::SetConditionOperator(uint8_t code) {
    SetHasCondition(true);
    if (uint8_t* field = FieldAt(kOperator, 1)) {
        *field = code;
        Changed();
    }
}

// An action without a condition always passes. The result is only an answer: ExecuteStatement does
// not ask for it, so the caller has to test before executing.
bool KVAction::TestCondition(KVTrigger* trigger) const {
    if (!HasCondition()) return true;
    TriggerOperandScope scope(trigger);
    // Without a trigger the comparisons take locals and event arguments as
    // missing, which is not quite the same as reading them as 0.
    OperandScope* running = trigger != nullptr ? &scope : nullptr;
    return Operand::Compare(GetConditionOperator(), GetConditionLeft(), GetConditionRight(), running);
}

// Same layout as a condition, shifted by the part's start. Nothing checks that the kind is a
// statement; callers do that.
Operand KVAction::GetStatementLeft() const {
    return OperandAt(PartStart() + kLeftData, PartStart() + kLeftKind);
}

Operand KVAction::GetStatementRight() const {
    return OperandAt(PartStart() + kRightData, PartStart() + kRightKind);
}

uint8_t KVAction::GetStatementOperator() const { return PartValue<uint8_t>(kOperator, 0); }

// SetKind turns any other action into a statement first, which discards the old part but keeps the
// condition.
void KVAction::SetStatementLeft(const Operand& operand) {
    SetKind(kStatement);
    if (PutOperand(PartStart() + kLeftData, PartStart() + kLeftKind, operand)) Changed();
}

void KVAction::SetStatementRight(const Operand& operand) {
    SetKind(kStatement);
    if (PutOperand(PartStart() + kRightData, PartStart() + kRightKind, operand)) Changed();
}

void KVAction::SetStatementOperator(uint8_t code) {
    SetKind(kStatement);
    if (PutPartValue<uint8_t>(kOperator, code)) Changed();
}

// Does nothing for other kinds or for codes above 7. For "++" and "--" the right operand stays a
// default one, whatever bytes the record holds there. Without a trigger no scope is passed on.
void KVAction::ExecuteStatement(KVTrigger* trigger) const {
    if (GetActionKind() != kStatement) return;
    const uint8_t code = GetStatementOperator();
    if (code > kLastOperator) return;
    const Operand left = GetStatementLeft();
    Operand right;
    if (code != kIncrement && code != kDecrement) right = GetStatementRight();
    TriggerOperandScope scope(trigger);
    Operand::Execute(static_cast<StatementOperator>(code), left, right, trigger != nullptr ? &scope : nullptr);
}

Operand KVAction::GetAssetOperand() const {
    Operand operand;
    operand.SetAssetList(PartValue<int32_t>(0, 0));
    return operand;
}

// A change of kind happens before the new id is written, so the old part is settled first. If the
// kind already matches, the new id simply replaces the old.
void KVAction::SetAssetList(const Operand& list, bool positioned) {
    SetKind(positioned ? kPositionedAsset : kAsset);
    if (PutPartValue<int32_t>(0, list.GetData())) Changed();
}

// The fallback 1, "Play/Display (once)", applies only when the byte is missing; a freshly zeroed
// record answers 0, "Preload".
uint8_t KVAction::GetAssetVerb() const { return PartValue<uint8_t>(4, 1); }

// Does not choose a kind, unlike its neighbours: both asset kinds keep the verb at byte 4. Call
// SetAssetList first, or byte 4 of some other part is overwritten.
void KVAction::SetAssetVerb(uint8_t verb) {
    if (PutPartValue<uint8_t>(4, verb)) Changed();
}

// The test covers both shorts at once, so the answer is a whole position or the default point.
Point KVAction::GetPosition() const {
    if (FieldAt(PartStart() + 6, 4) == nullptr) return Point();
    return Point(PartValue<int16_t>(6, 0), PartValue<int16_t>(8, 0));
}

// Coordinates are cut to 16 bits: an x of 70000 is kept as 4464.
void KVAction::SetPosition(const Point& position) {
    SetKind(kPositionedAsset);
    if (FieldAt(PartStart() + 6, 4) == nullptr) return;
    PutPartValue<int16_t>(6, static_cast<int16_t>(position.x));
    PutPartValue<int16_t>(8, static_cast<int16_t>(position.y));
    Changed();
}

Milliseconds KVAction::GetTimerDuration() const { return Milliseconds(PartValue<uint32_t>(0, 0)); }

void KVAction::SetTimerDuration(const Milliseconds& duration) {
    SetKind(kTimer);
    if (PutPartValue<uint32_t>(0, duration.Value())) Changed();
}

uint8_t KVAction::GetTimerId() const { return PartValue<uint8_t>(4, 0); }

void KVAction::SetTimerId(uint8_t id) {
    SetKind(kTimer);
    if (PutPartValue<uint8_t>(4, id)) Changed();
}

uint8_t KVAction::GetTimerVerb() const { return PartValue<uint8_t>(5, 0) & kTimerVerbMask; }

// Keeps the periodic flag that is already set, and strips the top bit from the verb so that it
// cannot set the flag.
void KVAction::SetTimerVerb(uint8_t verb) {
    SetKind(kTimer);
    const uint8_t periodic = PartValue<uint8_t>(5, 0) & kTimerPeriodic;
    if (PutPartValue<uint8_t>(5, static_cast<uint8_t>((verb & kTimerVerbMask) | periodic))) Changed();
}

bool KVAction::IsTimerPeriodic() const { return (PartValue<uint8_t>(5, 0) & kTimerPeriodic) != 0; }

void KVAction::SetTimerPeriodic(bool periodic) {
    SetKind(kTimer);
    const uint8_t byte = PartValue<uint8_t>(5, 0);
    // Clearing masks with 0x7F and setting adds 0x80, so the verb in the lower bits survives both.
    if (PutPartValue<uint8_t>(5, static_cast<uint8_t>(periodic ? (byte | kTimerPeriodic) : (byte & kTimerVerbMask)))) {
        Changed();
    }
}

int32_t KVAction::GetEnableRecordId() const { return PartValue<int32_t>(0, 0); }

// Writes the id and clears the 4 bytes after it. The second put stands before the || so that it
// runs whether or not the first succeeded.
void KVAction::SetEnableRecordId(int32_t id) {
    SetKind(kEnable);
    const bool wrote = PutPartValue<int32_t>(0, id);
    if (PutPartValue<int32_t>(4, 0) || wrote) Changed();
}

bool KVAction::IsEnable() const { return PartValue<uint8_t>(8, 0) != 0; }

void KVAction::SetEnable(bool enable) {
    SetKind(kEnable);
    if (PutPartValue<uint8_t>(8, enable ? 1 : 0)) Changed();
}

// A Set View part is four ids in a row, at 0, 4, 8 and 12. Each setter changes its own and leaves
// the other three.
int32_t KVAction::GetViewId() const { return PartValue<int32_t>(0, 0); }
int32_t KVAction::GetNodeId() const { return PartValue<int32_t>(4, 0); }
int32_t KVAction::GetLocationId() const { return PartValue<int32_t>(8, 0); }
int32_t KVAction::GetViewPointId() const { return PartValue<int32_t>(12, 0); }

void KVAction::SetViewId(int32_t id) {
    SetKind(kSetView);
    if (PutPartValue<int32_t>(0, id)) Changed();
}

void KVAction::SetNodeId(int32_t id) {
    SetKind(kSetView);
    if (PutPartValue<int32_t>(4, id)) Changed();
}

void KVAction::SetLocationId(int32_t id) {
    SetKind(kSetView);
    if (PutPartValue<int32_t>(8, id)) Changed();
}

void KVAction::SetViewPointId(int32_t id) {
    SetKind(kSetView);
    if (PutPartValue<int32_t>(12, id)) Changed();
}

// The reference is empty when no layout has the id, so callers must test it.
ObjectRef<KVIFaceLayout> KVAction::GetInterfaceLayout(GameDatabase* database) const {
    return FindContent<KVIFaceLayout>(GetInterfaceLayoutId(), database);
}

int32_t KVAction::GetInterfaceLayoutId() const { return PartValue<int32_t>(0, 0); }

void KVAction::SetInterfaceLayoutId(int32_t id) {
    SetKind(kInterface);
    if (PutPartValue<int32_t>(0, id)) Changed();
}

uint8_t KVAction::GetInterfaceVerb() const { return PartValue<uint8_t>(4, 0); }

void KVAction::SetInterfaceVerb(uint8_t verb) {
    SetKind(kInterface);
    if (PutPartValue<uint8_t>(4, verb)) Changed();
}

// The length comes from the first NUL within the 15 bytes of the field, or within what is left of
// a shorter record, so the search never leaves the record.
SafeString KVAction::GetFunctionName() const {
    const uint32_t size = fRecord.GetSize();
    const uint32_t start = PartStart();
    if (size <= start) return SafeString();
    // A damaged name without its NUL ends with its field.
    const uint32_t room = std::min(kFunctionNameField, size - start);
    const auto* field = reinterpret_cast<const char*>(FieldAt(start, room));
    if (field == nullptr) return SafeString();
    uint32_t length = 0;
    while (length < room && field[length] != 0) ++length;
    SafeString name;
    name.AssignBytes(field, length);
    return name;
}

// Spaces are dropped and at most 14 characters kept: "Open The Big Door Now" becomes
// "OpenTheBigDoor". The argument count right after the field is not touched.
void KVAction::SetFunctionName(const String& name) {
    SetKind(kCallout);
    char* field = reinterpret_cast<char*>(FieldAt(PartStart(), kFunctionNameField));
    if (field == nullptr) return;
    uint32_t length = 0;
    for (uint32_t i = 0; i < name.Length() && length < kFunctionNameLength; ++i) {
        const char ch = *name.CharAt(static_cast<int32_t>(i));
        if (ch != ' ') field[length++] = ch;
    }
    field[length] = 0;
    // The field's last byte is always NUL, also after a short name; bytes between the two NULs
    // keep what they held.
    field[kFunctionNameLength] = 0;
    Changed();
}

// Trusts the stored count only if the record is long enough for all of them. A count of 3 needs 16
// + 15 = 31 bytes without a condition; in a record of 26 the answer is 0.
uint8_t KVAction::GetArgumentCount() const {
    const uint8_t count = PartValue<uint8_t>(kArgumentCountOffset, 0);
    return RecordSize(kCallout, HasCondition(), count) <= fRecord.GetSize() ? count : 0;
}

// Sizes the record for count arguments. Choose the count before setting arguments, since the place
// of every kind byte depends on it. The count is kept in one byte, so more than 255 is refused,
// though the action has become a callout by then.
void KVAction::SetArgumentCount(uint32_t count) {
    SetKind(kCallout);
    if (count > 255 || RecordBytes() == nullptr) return;
    const uint32_t size = RecordSize(kCallout, HasCondition(), count);
    const uint32_t oldSize = fRecord.GetSize();
    if (size != oldSize) {
        uint8_t* block = ZeroBlock(size);
        if (const uint8_t* old = RecordBytes()) std::memcpy(block, old, std::min(size, oldSize));
        ReplaceRecord(block, size);
    }
    if (PutPartValue<uint8_t>(kArgumentCountOffset, static_cast<uint8_t>(count))) Changed();
}

Operand KVAction::GetArgument(uint32_t index) const {
    const uint32_t count = GetArgumentCount();
    if (index >= count) return Operand();
    const uint32_t start = PartStart() + kArgumentsOffset;
    // Data and kinds are two separate runs. With 3 arguments and no condition, argument 1 has its
    // data at 16 + 4 = 20 and its kind at 16 + 12 + 1 = 29.
    return OperandAt(start + 4 * index, start + 4 * count + index);
}

// Does not add arguments: an index beyond the count set by SetArgumentCount is ignored.
void KVAction::SetArgument(uint32_t index, const Operand& operand) {
    SetKind(kCallout);
    const uint32_t count = GetArgumentCount();
    if (index >= count) return;
    const uint32_t start = PartStart() + kArgumentsOffset;
    if (PutOperand(start + 4 * index, start + 4 * count + index, operand)) Changed();
}

// Tells whether this action names object by id. The object's class decides which field is
// compared, and the kind must match too, because the same bytes mean something else under another
// kind. Classes not listed answer false.
bool KVAction::RefersTo(CNeoPersist* object) const {
    if (object == nullptr) return false;
    const uint8_t kind = GetActionKind();
    const bool assets = kind == kAsset || kind == kPositionedAsset;
    const int32_t id = object->fID;
    switch (object->ClassId()) {
        case KVView::kClassId:
            return kind == kSetView && GetViewId() == id;
        // An asset is named only indirectly, through the action's list, so the list is fetched
        // from the current database and its ids are searched.
        case KVAssetRef::kClassId: {
            if (!assets) return false;
            ObjectRef<KVAssetRefList> list = GetAssetOperand().GetAssetRefList(CurrentGameDatabase());
            if (list.IsNull()) return false;
            std::vector<int32_t> ids;
            list->fItems.CollectIds(ids);
            return std::find(ids.begin(), ids.end(), id) != ids.end();
        }
        case KVAssetRefList::kClassId:
            return assets && GetAssetOperand().GetData() == id;
        case KVEnabled::kClassId:
            return kind == kEnable && GetEnableRecordId() == id;
        case KVIFaceLayout::kClassId:
            return kind == kInterface && PartValue<int32_t>(0, 0) == id;
        case KVVariable::kClassId: {
            // An operand's data is a variable's id only when its kind says so; otherwise an equal
            // number would be taken for a reference.
            const auto names = [id](const Operand& operand) {
                return operand.GetKind() == Operand::kVariable && operand.GetData() == id;
            };
            // Any kind of action can carry a condition, so this comes before the tests by kind.
            if (HasCondition() && (names(GetConditionLeft()) || names(GetConditionRight()))) return true;
            if (kind == kStatement) return names(GetStatementLeft()) || names(GetStatementRight());
            if (kind == kCallout) {
                const uint32_t count = GetArgumentCount();
                for (uint32_t i = 0; i < count; ++i) {
                    if (names(GetArgument(i))) return true;
                }
            }
            return false;
        }
        default:
            return false;
    }
}

// Works on the database the caller gives and, unlike GiveUpAssetList, does not ask whether the
// action has a parent. False means that there was no list or that it was not deleted.
bool KVAction::ReleaseAssetList(GameDatabase* database) {
    const uint8_t kind = GetActionKind();
    if (kind != kAsset && kind != kPositionedAsset) return false;
    ObjectRef<KVAssetRefList> list = GetAssetOperand().GetAssetRefList(database);
    if (list.IsNull()) return false;
    return CurrentReferenceMaintenance().DeleteOwnedAssetList(database, list.Get(), this);
}

namespace {

void AppendOperand(SafeString& text, const Operand& operand, uint32_t eventType) {
    SafeString part;
    text.Append(operand.GetText(part, eventType));
}

void AppendNumber(SafeString& text, int32_t value) { text.AppendText(std::to_string(value).c_str()); }
void AppendUnsigned(SafeString& text, uint32_t value) { text.AppendText(std::to_string(value).c_str()); }

// The name of the world object of class T with id in the current database,
// and a space; nothing when it is missing.
template <class T>
void AppendNameOf(SafeString& text, int32_t id) {
    // The space comes with the name, so missing objects leave no gap between the remaining names.
    ObjectRef<T> object = FindContent<T>(id);
    if (object.IsNull()) return;
    text.Append(object->GetName());
    text.AppendText(" ");
}

}  // namespace

// Describes the action in words, the condition first. A periodic timer 3 of 500 gives "Start Timer
// 3 expires: 500 (periodic)". The text is built aside and out replaced at the end, and an unknown
// kind gives an empty text.
SafeString& KVAction::GetText(SafeString& out, uint32_t eventType) const {
    SafeString text;
    const uint8_t kind = GetActionKind();
    if (kind <= kPositionedAsset && HasCondition()) {
        text = "If ";
        AppendOperand(text, GetConditionLeft(), eventType);
        text.AppendText(" ");
        text.Append(ConditionOperatorName(GetConditionOperator()));
        text.AppendText(" ");
        AppendOperand(text, GetConditionRight(), eventType);
        text.AppendText(" then ");
    }
    switch (kind) {
        case kStatement: {
            const uint8_t code = GetStatementOperator();
            AppendOperand(text, GetStatementLeft(), eventType);
            text.AppendText(" ");
            text.Append(StatementOperatorName(code));
            // An increment ends after its operator, since its right operand is not used when the
            // statement executes.
            if (code != kIncrement && code != kDecrement) {
                text.AppendText(" ");
                AppendOperand(text, GetStatementRight(), eventType);
            }
            break;
        }
        case kAsset:
        case kPositionedAsset:
            text.Append(AssetVerbName(GetAssetVerb()));
            text.AppendText(" ");
            AppendOperand(text, GetAssetOperand(), eventType);
            if (kind == kPositionedAsset) {
                const Point position = GetPosition();
                text.AppendText(" at ");
                AppendNumber(text, position.x);
                text.AppendText(", ");
                AppendNumber(text, position.y);
            }
            break;
        case kTimer:
            text.Append(TimerVerbName(GetTimerVerb()));
            text.AppendText(" Timer ");
            AppendUnsigned(text, GetTimerId());
            // Only "Start", verb 0, makes use of the duration, so "Stop" shows just the timer's
            // id.
            if (GetTimerVerb() == 0) {
                text.AppendText(" expires: ");
                AppendUnsigned(text, GetTimerDuration().Value());
                if (IsTimerPeriodic()) text.AppendText(" (periodic)");
            }
            break;
        case kEnable: {
            text.AppendText(IsEnable() ? "Enable " : "Disable ");
            ObjectRef<KVEnabled> record = FindContent<KVEnabled>(GetEnableRecordId());
            if (!record.IsNull()) {
                SafeString description;
                text.Append(record->GetDescription(description));
            }
            break;
        }
        case kSetView: {
            text.AppendText("Set view ");
            // Goes from node to location to view point and ends with the view, the one name
            // without a space after it.
            AppendNameOf<KVNode>(text, GetNodeId());
            AppendNameOf<KVLocaton>(text, GetLocationId());
            AppendNameOf<KVViewPoint>(text, GetViewPointId());
            ObjectRef<KVView> view = FindContent<KVView>(GetViewId());
            if (!view.IsNull()) text.Append(view->GetName());
            break;
        }
        case kInterface: {
            text.Append(InterfaceVerbName(GetInterfaceVerb()));
            text.AppendText(" ");
            ObjectRef<KVIFaceLayout> layout = GetInterfaceLayout();
            if (!layout.IsNull()) text.Append(layout->GetName());
            break;
        }
        case kCallout: {
            text.Append(GetFunctionName());
            text.AppendText("(");
            const uint32_t count = GetArgumentCount();
            for (uint32_t i = 0; i < count; ++i) {
                if (i != 0) text.AppendText(",");
                AppendOperand(text, GetArgument(i), eventType);
            }
            text.AppendText(")");
            break;
        }
        default:
            text = "";
            break;
    }
    out = text;
    return out;
}

// These names are safe for any code: TimerVerbName(2) is empty because that table ends at 1.
SafeString ActionKindName(uint32_t kind) { return NameIn(kKindNames, kind); }
SafeString ConditionOperatorName(uint32_t code) { return NameIn(kConditionOperators, code); }
SafeString StatementOperatorName(uint32_t code) { return NameIn(kStatementOperators, code); }
SafeString AssetVerbName(uint32_t verb) { return NameIn(kAssetVerbs, verb); }
SafeString TimerVerbName(uint32_t verb) { return NameIn(kTimerVerbs, verb); }
SafeString InterfaceVerbName(uint32_t verb) { return NameIn(kInterfaceVerbs, verb); }
