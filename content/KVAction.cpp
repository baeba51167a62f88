#include "content/KVAction.h"

#include <algorithm>
#include <array>
#include <bit>

#include "content/KVTrigger.h"
#include "objectdb/base/FailureFrame.h"

namespace {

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
constexpr uint32_t kArgumentsOffset = 16;

template <size_t N>
SafeString NameIn(const std::array<const char*, N>& names, uint32_t code) {
    return code < N ? SafeString(names[code]) : SafeString();
}

// The fields live in memory in the machine's order and in the file
// big-endian; on a big-endian machine the two agree and nothing turns.
void Reverse(uint8_t* bytes, uint32_t size, uint32_t at, uint32_t width) {
    if constexpr (std::endian::native == std::endian::big) return;
    if (at > size || width > size - at) return;
    std::reverse(bytes + at, bytes + at + width);
}

}  // namespace

const RecordShape& KVAction::Record() {
    static constexpr RecordDescription<KVAction, 2> kRecord{
        {
            Blob<&KVAction::fRecord>("fRecord", 101),
            Byte<&KVAction::fKind>("fKind", 102),
        },
        true};
    return kRecord;
}

KVAction::KVAction() : fRecord(this) {}

KVAction::KVAction(const KVAction& other) : DescribedPersist(), fRecord(this), fKind(other.fKind) {
    fRecord.Assign(other.fRecord);
    ApplyStateEvent(kEventModified);
}

KVAction& KVAction::operator=(const KVAction& other) {
    if (this == &other) return *this;
    fRecord.Assign(other.fRecord);
    fKind = other.fKind;
    ApplyStateEvent(kEventModified);
    return *this;
}

KVAction::~KVAction() = default;

void KVAction::Read(CNeoStream* stream, uint32_t tag) {
    if (stream == nullptr || stream->GetReadFormat() == nullptr) return;
    DescribedPersist::Read(stream, tag);
    SwapRecordBytes();
}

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

void KVAction::SetTrigger(KVTrigger* trigger) { fTrigger.Assign(trigger); }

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
            if (part + kArgumentCountOffset < size) {
                const uint32_t count = bytes[part + kArgumentCountOffset];
                for (uint32_t i = 0; i < count; ++i) Reverse(bytes, size, part + kArgumentsOffset + 4 * i, 4);
            }
            break;
        case kPositionedAsset:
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

SafeString ActionKindName(uint32_t kind) { return NameIn(kKindNames, kind); }
SafeString ConditionOperatorName(uint32_t code) { return NameIn(kConditionOperators, code); }
SafeString StatementOperatorName(uint32_t code) { return NameIn(kStatementOperators, code); }
SafeString AssetVerbName(uint32_t verb) { return NameIn(kAssetVerbs, verb); }
SafeString TimerVerbName(uint32_t verb) { return NameIn(kTimerVerbs, verb); }
SafeString InterfaceVerbName(uint32_t verb) { return NameIn(kInterfaceVerbs, verb); }
