/*
 * Stores the state of a running game: the current place, the ids of records such as notes and
 * email, flags, a view movie and five lists. Plain numbers use ready-made rows, while the flag
 * bytes, the tint switch and the activation mode have hand-written ones. The lists are kept as
 * packed bytes in blobs: a Store method packs a whole list into its blob and the matching Load
 * method unpacks it, through one pair of templates. Both directions must agree on entry size and
 * field order.
 */
#include "content/KVGameState.h"

#include <array>
#include <cstddef>

#include "content/GameDatabase.h"

namespace {

// The classes of the place ids.
constexpr int32_t kNodeClassId = 40;
constexpr int32_t kLocationClassId = 41;
constexpr int32_t kViewPointClassId = 42;
constexpr int32_t kViewClassId = 43;

// Three bytes of fFlags from offset, shown as three numbers.
template <size_t Offset>
constexpr RecordRow<KVGameState> FlagBytes(const char* name, uint32_t tag) {
    CustomField<KVGameState> field;
    field.fRead = [](KVGameState& state, CNeoStream* stream, uint32_t t) {
        // The row knows only an offset into fFlags, not a member, so the bytes are reached through
        // a raw pointer. This relies on the three bytes lying side by side from Offset on.
        auto* bytes = reinterpret_cast<uint8_t*>(&state.fFlags) + Offset;
        // Each byte goes under its own tag, so a row uses up three: the one given 121 takes 121 to
        // 123, which is why the tint switch has 124. The row given 125 likewise runs to 127, and
        // the next field starts at 128.
        for (uint32_t i = 0; i < 3; ++i) bytes[i] = static_cast<uint8_t>(stream->ReadChar(t + i));
    };
    field.fWrite = [](KVGameState& state, CNeoStream* stream, uint32_t t) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&state.fFlags) + Offset;
        for (uint32_t i = 0; i < 3; ++i) stream->WriteChar(static_cast<char>(bytes[i]), t + i);
    };
    field.fLength = [](const CNeoFormat*) { return int32_t{3}; };
    field.fShow = [](KVGameState& state, const FieldInfo& info, FieldVisitor& visitor) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&state.fFlags) + Offset;
        const std::array<int32_t, 3> numbers = {bytes[0], bytes[1], bytes[2]};
        visitor.Numbers(info, numbers);
    };
    field.fSet = [](KVGameState& state, const FieldValue& value) {
        auto* bytes = reinterpret_cast<uint8_t*>(&state.fFlags) + Offset;
        for (size_t i = 0; i < 3; ++i) {
            // Takes the listed numbers in order and fills the places past their end with the
            // single number. With 7 as the only listed number and fNumber 0, the bytes become 7,
            // 0, 0.
            bytes[i] = static_cast<uint8_t>(i < value.fNumbers.size() ? value.fNumbers[i] : value.fNumber);
        }
        return true;
    };
    return Custom<KVGameState>(name, tag, field);
}

constexpr RecordRow<KVGameState> TintOn() {
    CustomField<KVGameState> field;
    field.fRead = [](KVGameState& state, CNeoStream* stream, uint32_t t) {
        state.fFlags.fTintOn = static_cast<uint8_t>(stream->ReadChar(t));
    };
    field.fWrite = [](KVGameState& state, CNeoStream* stream, uint32_t t) {
        stream->WriteChar(static_cast<char>(state.fFlags.fTintOn), t);
    };
    field.fLength = [](const CNeoFormat*) { return int32_t{1}; };
    field.fShow = [](KVGameState& state, const FieldInfo& info, FieldVisitor& visitor) {
        visitor.Number(info, state.fFlags.fTintOn);
    };
    field.fSet = [](KVGameState& state, const FieldValue& value) {
        state.fFlags.fTintOn = static_cast<uint8_t>(value.fNumber);
        return true;
    };
    return Custom<KVGameState>("fTintOn", 124, field);
}

// Stored in 16 bits and read back sign-extended into its 32.
constexpr RecordRow<KVGameState> ActivationMode() {
    CustomField<KVGameState> field;
    field.fRead = [](KVGameState& state, CNeoStream* stream, uint32_t t) {
        // The cast to int16_t carries the sign into the wider field: a stored 0xFFFF becomes
        // 0xFFFFFFFF there, where the plain unsigned value would give 0x0000FFFF.
        state.fActivationMode = static_cast<int16_t>(stream->ReadUShort(t));
    };
    field.fWrite = [](KVGameState& state, CNeoStream* stream, uint32_t t) {
        stream->WriteUShort(static_cast<uint16_t>(state.fActivationMode), t);
    };
    field.fLength = [](const CNeoFormat*) { return int32_t{2}; };
    field.fShow = [](KVGameState& state, const FieldInfo& info, FieldVisitor& visitor) {
        // Shown cut to 16 bits, so the number seen is the one a save and load would bring back:
        // 70000 in memory shows as 4464.
        visitor.Number(info, static_cast<int16_t>(state.fActivationMode));
    };
    field.fSet = [](KVGameState& state, const FieldValue& value) {
        state.fActivationMode = static_cast<int16_t>(value.fNumber);
        return true;
    };
    field.fSigned = true;
    return Custom<KVGameState>("fActivationMode", 133, field);
}

// The arrays' fields, little-endian.
void PutLittle(uint8_t*& at, uint32_t value, size_t width) {
    // Shifting puts the low byte first whatever the machine's own byte order: 0x01020304 with
    // width 4 goes out as 04 03 02 01. at is a reference to the caller's pointer, so it ends up on
    // the next field.
    for (size_t i = 0; i < width; ++i) *at++ = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetLittle(const uint8_t*& at, size_t width) {
    uint32_t value = 0;
    // Each byte is widened to 32 bits before it is shifted. width may be at most 4, as a fifth
    // byte would need a shift by 32, which is undefined for this type.
    for (size_t i = 0; i < width; ++i) value |= uint32_t{*at++} << (8 * i);
    return value;
}

// Writes 4 + 4 + 1 = 9 bytes without padding. That sum is the Size given to the templates for
// TimedEntry, so a new field has to change both, and the matching Get too.
void Put(uint8_t*& at, const TimedEntry& entry) {
    PutLittle(at, static_cast<uint32_t>(entry.fId), 4);
    PutLittle(at, entry.fMilliseconds, 4);
    PutLittle(at, entry.fFlag, 1);
}

// 4 + 1 = 5 bytes, the Size used for FlaggedEntry.
void Put(uint8_t*& at, const FlaggedEntry& entry) {
    PutLittle(at, static_cast<uint32_t>(entry.fId), 4);
    PutLittle(at, entry.fFlag, 1);
}

void Put(uint8_t*& at, int32_t id) { PutLittle(at, static_cast<uint32_t>(id), 4); }

// Must read the fields in the order and widths in which Put writes them, since the bytes carry no
// tags of their own.
void Get(const uint8_t*& at, TimedEntry& entry) {
    entry.fId = static_cast<int32_t>(GetLittle(at, 4));
    entry.fMilliseconds = GetLittle(at, 4);
    entry.fFlag = static_cast<uint8_t>(GetLittle(at, 1));
}

void Get(const uint8_t*& at, FlaggedEntry& entry) {
    entry.fId = static_cast<int32_t>(GetLittle(at, 4));
    entry.fFlag = static_cast<uint8_t>(GetLittle(at, 1));
}

void Get(const uint8_t*& at, int32_t& id) { id = static_cast<int32_t>(GetLittle(at, 4)); }

// Replaces the content of body with the entries of list, packed end to end. Size must equal the
// number of bytes Put writes for one T: a smaller one would make the loop write past the buffer, a
// larger one would leave unset bytes at its end.
template <class T, uint32_t Size>
void StoreRecords(EmbeddedBlob& body, Sequence<T>& list) {
    const uint32_t count = list.Count();
    if (count == 0) {
        // An empty list still has to reach the blob, or the entries of an earlier store would stay
        // and be loaded again.
        body.SetData(nullptr, 0);
        return;
    }
    // The buffer is sized once for the whole list: three timers need 3 * 9 = 27 bytes.
    auto* bytes = static_cast<uint8_t*>(EmbeddedBlob::Allocate(count * Size));
    uint8_t* at = bytes;
    for (Position p = list.FirstPosition(); p != list.EndPosition(); p = list.NextPosition(p)) {
        Put(at, *list.RefAtPosition(p));
    }
    // The buffer came from the blob's own allocator and is handed over here, so this function
    // neither frees it nor uses it afterwards.
    body.AdoptData(bytes, count * Size);
}

// Adds the stored entries to list without clearing it, so a caller who wants only those must pass
// an empty list.
template <class T, uint32_t Size>
void LoadRecords(EmbeddedBlob& body, Sequence<T>& list) {
    // No count is stored; it follows from the size, rounded down. With 9-byte entries, 20 bytes
    // give 2 entries and the last 2 bytes are ignored.
    const uint32_t count = body.GetSize() / Size;
    if (count == 0) return;
    const auto* at = static_cast<const uint8_t*>(body.GetDataPtr());
    if (at == nullptr) return;
    for (uint32_t i = 0; i < count; ++i) {
        T entry{};
        Get(at, entry);
        list.Add(entry);
    }
}

}  // namespace

const RecordShape& KVGameState::Record() {
    static constexpr RecordDescription<KVGameState, 29> kRecord{{
        Long<&KVGameState::fNodeId>("fNodeId", 101),
        Long<&KVGameState::fLocationId>("fLocationId", 102),
        Long<&KVGameState::fViewPointId>("fViewPointId", 103),
        Long<&KVGameState::fViewId>("fViewId", 104),
        Long<&KVGameState::fHistoryId>("fHistoryId", 105),
        Long<&KVGameState::fNotesId>("fNotesId", 106),
        Long<&KVGameState::fEmailId>("fEmailId", 107),
        Long<&KVGameState::fEmailReadId>("fEmailReadId", 108),
        Long<&KVGameState::fEmailPendingId>("fEmailPendingId", 109),
        Long<&KVGameState::fDisc>("fDisc", 110),
        Long<&KVGameState::fPhotoCount>("fPhotoCount", 111),
        Long<&KVGameState::fRunActionListId>("fRunActionListId", 112),
        Long<&KVGameState::fRunTriggerId>("fRunTriggerId", 113),
        Long<&KVGameState::fFocusHighlight>("fFocusHighlight", 114),
        Long<&KVGameState::fTypistValue>("fTypistValue", 115),
        Blob<&KVGameState::fPlayingAssets>("fPlayingAssets", 116),
        Blob<&KVGameState::fInventoryIds>("fInventoryIds", 117),
        Blob<&KVGameState::fEvidenceEntries>("fEvidenceEntries", 118),
        Blob<&KVGameState::fEvidenceIds>("fEvidenceIds", 119),
        Blob<&KVGameState::fTimers>("fTimers", 120),
        FlagBytes<offsetof(Flags, fFlowModes)>("fFlowModes", 121),
        TintOn(),
        FlagBytes<offsetof(Flags, fTint)>("fTint", 125),
        Long<&KVGameState::fViewMovieId>("fViewMovieId", 128),
        Byte<&KVGameState::fViewMovieFlag>("fViewMovieFlag", 129),
        Long<&KVGameState::fViewMovieTime>("fViewMovieTime", 130),
        Long<&KVGameState::fOpenCharViewId>("fOpenCharViewId", 131),
        Long<&KVGameState::fOpenLayoutId>("fOpenLayoutId", 132),
        ActivationMode(),
    }};
    return kRecord;
}

KVGameState::KVGameState()
    : fPlayingAssets(this), fInventoryIds(this), fEvidenceEntries(this), fEvidenceIds(this), fTimers(this) {}

ObjectRef<CNeoPersist> KVGameState::GetNode(GameDatabase* database) const {
    // The place is found by class number and comes back as a general object, so a caller who needs
    // its concrete class has to cast it.
    return FindContentObject(kNodeClassId, fNodeId, database);
}

ObjectRef<CNeoPersist> KVGameState::GetLocation(GameDatabase* database) const {
    return FindContentObject(kLocationClassId, fLocationId, database);
}

ObjectRef<CNeoPersist> KVGameState::GetViewPoint(GameDatabase* database) const {
    return FindContentObject(kViewPointClassId, fViewPointId, database);
}

ObjectRef<CNeoPersist> KVGameState::GetView(GameDatabase* database) const {
    return FindContentObject(kViewClassId, fViewId, database);
}

ObjectRef<KVConversationHistory> KVGameState::GetConversationHistory(GameDatabase* database) const {
    return FindContent<KVConversationHistory>(fHistoryId, database);
}

ObjectRef<KVPDANotes> KVGameState::GetPDANotes(GameDatabase* database) const {
    return FindContent<KVPDANotes>(fNotesId, database);
}

ObjectRef<KVEmail> KVGameState::GetEmail(GameDatabase* database) const {
    return FindContent<KVEmail>(fEmailId, database);
}

ObjectRef<KVEmailRead> KVGameState::GetEmailRead(GameDatabase* database) const {
    return FindContent<KVEmailRead>(fEmailReadId, database);
}

ObjectRef<KVEmailPending> KVGameState::GetEmailPending(GameDatabase* database) const {
    return FindContent<KVEmailPending>(fEmailPendingId, database);
}

// The 9 is the packed size, not sizeof, which may count padding. Each Load method further down
// must name the same type, size and blob as its Store method.
void KVGameState::StorePlayingAssets(Sequence<TimedEntry>& list) { StoreRecords<TimedEntry, 9>(fPlayingAssets, list); }
void KVGameState::StoreTimers(Sequence<TimedEntry>& list) { StoreRecords<TimedEntry, 9>(fTimers, list); }
void KVGameState::StoreEvidenceEntries(Sequence<FlaggedEntry>& list) {
    StoreRecords<FlaggedEntry, 5>(fEvidenceEntries, list);
}
void KVGameState::StoreInventoryIds(Sequence<int32_t>& list) { StoreRecords<int32_t, 4>(fInventoryIds, list); }
void KVGameState::StoreEvidenceIds(Sequence<int32_t>& list) { StoreRecords<int32_t, 4>(fEvidenceIds, list); }
void KVGameState::LoadPlayingAssets(Sequence<TimedEntry>& list) { LoadRecords<TimedEntry, 9>(fPlayingAssets, list); }
void KVGameState::LoadTimers(Sequence<TimedEntry>& list) { LoadRecords<TimedEntry, 9>(fTimers, list); }
void KVGameState::LoadEvidenceEntries(Sequence<FlaggedEntry>& list) {
    LoadRecords<FlaggedEntry, 5>(fEvidenceEntries, list);
}
void KVGameState::LoadInventoryIds(Sequence<int32_t>& list) { LoadRecords<int32_t, 4>(fInventoryIds, list); }
void KVGameState::LoadEvidenceIds(Sequence<int32_t>& list) { LoadRecords<int32_t, 4>(fEvidenceIds, list); }

void KVGameState::SetDisc(uint32_t disc) {
    // Only 1 to 7 are accepted. Any other number, 0 included, leaves the earlier disc in place,
    // and the caller isn't told.
    if (disc < 1 || disc > 7) return;
    Set(fDisc, disc);
}

void KVGameState::SetFlags(const Flags& flags) {
    // All flags are replaced at once, so a caller who wants to change one should start from a copy
    // of the current set.
    fFlags = flags;
    ApplyStateEvent(kEventModified);
}

void KVGameState::SetViewMovie(int32_t id, uint32_t time, uint8_t flag) {
    fViewMovieId = id;
    fViewMovieTime = time;
    fViewMovieFlag = flag;
    // Raised once, after all three movie fields hold their new values, so they change as one step.
    ApplyStateEvent(kEventModified);
}
