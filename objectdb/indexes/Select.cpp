/*
 * Compares index entries, or a single object, with search conditions, and reads and writes them
 * through streams. A simple condition fetches an attribute, orders it against its own value and
 * puts the result through its match mask; AND and OR conditions own their parts and combine the
 * parts' answers. A comparison's return value tells whether the entry matches, its outcome how the
 * leading parts compared. Reading, writing and size counting have to change together. A ring of
 * class records, filled during static initialisation, leads from a stored tag to the factory for
 * its condition.
 */
#include "objectdb/indexes/Select.h"

#include <algorithm>
#include <utility>

#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/ValueConversion.h"
#include "objectdb/indexes/IndexNode.h"
#include "objectdb/indexes/ObjectServices.h"
#include "objectdb/objects/Persist.h"

namespace {

constexpr uint32_t kMatchAllTag = NeoCode("mach");
constexpr uint32_t kValueTag = NeoCode("obj2");
constexpr uint32_t kReorderTag = NeoCode("opti");

// The result places the entry relative to the value: entry 3 against value 5 gives kLess. T
// decides the order: the bits 0xFFFFFFFF come below 1 as int32_t but above it as uint32_t.
template <typename T>
int32_t RawResult(T entry, T value) {
    if (entry == value) return DatabaseSelect::kEqual;
    return entry < value ? DatabaseSelect::kLess : DatabaseSelect::kGreater;
}

// The object an entry refers to, or the subject itself for a subject index.
CNeoPersist* EntryObject(CNeoPersist* subject, uint16_t index) {
    if (subject == nullptr) return nullptr;
    if ((index & DatabaseSelect::kSubjectIndex) != 0) return subject;
    return static_cast<CNeoIndexNode*>(subject)->ObjectAt(static_cast<int16_t>(index));
}

}  // namespace

// --- DatabaseSelect -------------------------------------------------------

DatabaseSelect::DatabaseSelect(uint32_t kind) : fKind(kind) {}

int32_t DatabaseSelect::StoredSize() const { return 9; }

// Class tag, mask and kind, the list count, the "matches everything" boolean.
int32_t DatabaseSelect::WrittenSize() const { return 15; }

void DatabaseSelect::ReadFrom(CNeoStream* /*stream*/, uint32_t kind, uint32_t matchMask) {
    fKind = kind;
    fMatchMask = matchMask;
}

void DatabaseSelect::WriteTo(CNeoStream* stream) {
    stream->BeginSelect(fKind, this);
    stream->EndSelect();
}

// A bit shared by raw and mask is a match. A miss has to answer a direction, also for an equal
// entry when the mask leaves out kEqual: with mask kGreater and value 5, entry 6 matches and entry
// 5 answers kLess; with mask kLess, entry 5 answers kGreater. Returning raw there would make the
// miss look like a match.
int32_t DatabaseSelect::MaskCode(int32_t raw, uint32_t matchMask) {
    if ((static_cast<uint32_t>(raw) & matchMask) != 0) return kEqual;
    if ((matchMask & kEqual) != 0) return raw;
    return (matchMask & kLess) != 0 ? kGreater : kLess;
}

// --- DatabaseSelect2 ------------------------------------------------------

void DatabaseSelect2::ReadFrom(CNeoStream* stream, uint32_t kind, uint32_t matchMask) {
    DatabaseSelect::ReadFrom(stream, kind, matchMask);
    const bool matchesAll = stream->ReadBoolean(kMatchAllTag);
    fFlags = static_cast<uint8_t>(matchesAll ? (fFlags | kMatchesAll) : (fFlags & ~kMatchesAll));
    if (!matchesAll) ReadValue(stream);
}

// The value has to be counted under the same condition as WriteTo writes it, or size and bytes
// would differ.
int32_t DatabaseSelect2::WrittenSize() const {
    const bool value = !MatchesEverything() && fMatchMask != kMatchAllMask;
    return DatabaseSelect::WrittenSize() + (value ? ValueSize() : 0);
}

void DatabaseSelect2::WriteTo(CNeoStream* stream) {
    stream->BeginSelect(ClassTag(), this);
    // The header's boolean is also true for mask 7; a value written behind it
    // then would never be read back and would shift everything after it.
    if (!MatchesEverything() && fMatchMask != kMatchAllMask) WriteValue(stream);
    stream->EndSelect();
}

// The select's kind is also the tag of the attribute to fetch. A null subject leaves value
// untouched, so callers have to set it beforehand.
bool DatabaseSelect2::FetchValue(CNeoPersist* subject, uint16_t index, uint32_t type, void* value) const {
    if (subject == nullptr) return false;
    if ((index & kSubjectIndex) != 0) return subject->GetAttribute(fKind, type, value);
    return static_cast<CNeoIndexNode*>(subject)->GetEntryAttribute(static_cast<int16_t>(index), fKind, type, value);
}

int32_t DatabaseSelect2::Finish(int32_t raw, int32_t& outcome) const {
    const int32_t code = MaskCode(raw, fMatchMask);
    outcome = code;
    return code;
}

// --- CNeoLongSelect, CNeoIDSelect, CNeoULongSelect -----------------------

int32_t CNeoLongSelect::Compare(CNeoPersist* subject, uint16_t index, int32_t& outcome) {
    int32_t raw = kEqual;
    if (!MatchesEverything()) {
        int32_t entry = 0;
        FetchValue(subject, index, kValueLong, &entry);
        raw = RawResult(entry, fValue);
    }
    return Finish(raw, outcome);
}

void CNeoLongSelect::ReadValue(CNeoStream* stream) { fValue = stream->ReadLong(kValueTag); }

void CNeoLongSelect::WriteValue(CNeoStream* stream) { stream->WriteLong(fValue, kValueTag); }

CNeoIDSelect::CNeoIDSelect(int32_t id) : CNeoLongSelect(kIDKind, id) { SetID(id); }

// ID 0 stands for every object: it sets kMatchesAll, and Compare then fetches nothing. Another ID
// clears the flag, so a select can be set again.
void CNeoIDSelect::SetID(int32_t id) {
    fValue = id;
    fFlags = static_cast<uint8_t>(id == 0 ? (fFlags | kMatchesAll) : (fFlags & ~kMatchesAll));
}

// Answers an ID only when the select asks for exactly that one; a wider mask, a set kMatchesAll or
// another kind gives false and leaves id as it was.
bool CNeoIDSelect::WantsID(int32_t& id) const {
    if (fKind != kIDKind || fMatchMask != kEqual || MatchesEverything()) return false;
    id = fValue;
    return true;
}

void CNeoIDSelect::ReadValue(CNeoStream* stream) { fValue = stream->ReadInteger(kValueTag); }

void CNeoIDSelect::WriteValue(CNeoStream* stream) { stream->WriteInteger(fValue, kValueTag); }

int32_t CNeoULongSelect::Compare(CNeoPersist* subject, uint16_t index, int32_t& outcome) {
    int32_t raw = kEqual;
    if (!MatchesEverything()) {
        uint32_t entry = 0;
        FetchValue(subject, index, kValueULong, &entry);
        raw = RawResult(entry, fValue);
    }
    return Finish(raw, outcome);
}

void CNeoULongSelect::ReadValue(CNeoStream* stream) { fValue = stream->ReadULong(kValueTag); }

void CNeoULongSelect::WriteValue(CNeoStream* stream) { stream->WriteULong(fValue, kValueTag); }

// --- CNeoCompositeSelect --------------------------------------------------

CNeoCompositeSelect::~CNeoCompositeSelect() {
    for (int16_t i = 0; i < fCount; ++i) delete fParts[i];
}

int32_t CNeoCompositeSelect::StoredSize() const {
    int32_t size = 15;
    for (int16_t i = 0; i < fCount; ++i) size += fParts[i]->StoredSize();
    return size;
}

// The compound header (12), the list count, the parts, the "opti" boolean.
int32_t CNeoCompositeSelect::WrittenSize() const {
    int32_t size = 15;
    for (int16_t i = 0; i < fCount; ++i) size += fParts[i]->WrittenSize();
    return size;
}

void CNeoCompositeSelect::ReadFrom(CNeoStream* stream, uint32_t kind, uint32_t matchMask) {
    DatabaseSelect::ReadFrom(stream, kind, matchMask);
    const int16_t count = stream->GetListCount();
    // The count comes from the stream, so it is checked before a part is read; parts already held
    // use up room too.
    if (count < 0 || count > kMaxParts - fCount) CNeoFailure::FailBadData();
    for (int16_t i = 0; i < count; ++i) {
        StreamSelect* read = stream->ReadSelect(kNeoNullTag);
        // A select of another class has no owner yet and is deleted before the failure. Parts
        // added earlier belong to the composite, whose destructor deletes them.
        auto* part = dynamic_cast<DatabaseSelect*>(read);
        if (part == nullptr) {
            delete read;
            CNeoFailure::FailBadData();
        }
        AddPart(part);
    }
    SetReorderable(stream->ReadBoolean(kReorderTag));
}

void CNeoCompositeSelect::WriteTo(CNeoStream* stream) {
    stream->BeginCompound(fKind);
    stream->BeginList();
    for (int16_t i = 0; i < fCount; ++i) fParts[i]->WriteTo(stream);
    stream->EndList();
    stream->WriteBoolean(IsReorderable(), kReorderTag);
    stream->EndCompound();
}

DatabaseSelect* CNeoCompositeSelect::PrimarySelect() {
    return fCount > 0 ? fParts[0]->PrimarySelect() : this;
}

DatabaseSelect* CNeoCompositeSelect::PartAt(int16_t position) const {
    return position >= 0 && position < fCount ? fParts[position] : nullptr;
}

// Takes over the part when it answers true. A full composite fails before anything changes, so the
// part is then still the caller's. A position outside 0 to fCount appends. Inserting C at 1 into
// A, B gives A, C, B, shifting from the end so that no pointer is overwritten before it has moved.
bool CNeoCompositeSelect::AddPart(DatabaseSelect* part, int16_t position) {
    if (part == nullptr) return false;
    if (fCount >= kMaxParts) CNeoFailure::Fail(CNeoFailure::kBadData);
    if (position < 0 || position > fCount) position = fCount;
    for (int16_t i = fCount; i > position; --i) fParts[i] = fParts[i - 1];
    fParts[position] = part;
    ++fCount;
    return true;
}

// The caller owns the part from here on, as the composite's destructor no longer sees it. Later
// parts move down by one.
DatabaseSelect* CNeoCompositeSelect::RemovePart(int16_t position) {
    if (position < 0 || position >= fCount) return nullptr;
    DatabaseSelect* part = fParts[position];
    for (int16_t i = position; i + 1 < fCount; ++i) fParts[i] = fParts[i + 1];
    --fCount;
    fParts[fCount] = nullptr;
    return part;
}

void CNeoCompositeSelect::SwapParts(int16_t first, int16_t second) {
    if (first < 0 || first >= fCount || second < 0 || second >= fCount) return;
    std::swap(fParts[first], fParts[second]);
}

void CNeoCompositeSelect::SetReorderable(bool reorderable) {
    fFlags = static_cast<uint8_t>(reorderable ? (fFlags | kReorderable) : (fFlags & ~kReorderable));
}

// --- CNeoOrSelect, CNeoAndSelect ------------------------------------------

int32_t CNeoOrSelect::Compare(CNeoPersist* subject, uint16_t index, int32_t& outcome) {
    int32_t code = 0;
    for (int16_t i = 0; i < fCount; ++i) {
        int32_t partOutcome = 0;
        code = fParts[i]->Compare(subject, index, partOutcome);
        // Outcome follows the first part even when a later one matches: with exact parts 5 and 9,
        // entry 9 ends with code kEqual while outcome is kGreater.
        if (i == 0) outcome = code;
        if (code == kEqual) break;
    }
    return MaskCode(code, fMatchMask);
}

int32_t CNeoAndSelect::Compare(CNeoPersist* subject, uint16_t index, int32_t& outcome) {
    const int16_t leading = std::max<int16_t>(fLeadingCount, 1);
    int32_t code = kEqual;
    for (int16_t i = 0; i < fCount; ++i) {
        int32_t partOutcome = 0;
        code = fParts[i]->Compare(subject, index, partOutcome);
        // Only leading parts write outcome, so it places the entry in the order of the leading
        // keys. When these are equal and a later part fails, outcome stays kEqual although the
        // failing code goes into the return value. Without parts, outcome is not written.
        if (i < leading) outcome = code;
        if (code != kEqual) break;
    }
    return MaskCode(code, fMatchMask);
}

// Lines the parts up with a list of key tags ending in kNeoNullTag, and leaves their count in
// fLeadingCount for Compare. For tags A, B and parts of kinds B, A, a reorderable select is
// swapped to A, B and gives 2; a fixed one gives 0.
int16_t CNeoAndSelect::CountUsableParts(const uint32_t* tags) {
    int16_t used = 0;
    for (const uint32_t* tag = tags; tag != nullptr && *tag != kNeoNullTag && used < fCount; ++tag) {
        int16_t found = -1;
        for (int16_t i = used; i < fCount && found < 0; ++i) {
            DatabaseSelect* part = fParts[i];
            auto* andPart = dynamic_cast<CNeoAndSelect*>(part);
            // A nested AND fits when it can use the tags from this one on. It counts as one part
            // here, and the call sets its own leading count and may reorder it.
            if (part->Kind() == *tag || (andPart != nullptr && andPart->CountUsableParts(tag) > 0)) found = i;
        }
        if (found < 0) break;
        if (found != used) {
            if (!IsReorderable()) break;
            SwapParts(used, found);
        }
        ++used;
    }
    fLeadingCount = used;
    return used;
}

int16_t CNeoAndSelect::AnalyseKey(DatabaseSelect* select, const uint32_t* tags) {
    auto* andSelect = dynamic_cast<CNeoAndSelect*>(select);
    return andSelect != nullptr ? andSelect->CountUsableParts(tags) : 0;
}

// --- CNeoRangeSelect, CNeoLongKey -----------------------------------------

CNeoRangeSelect::CNeoRangeSelect(DatabaseSelect* low, DatabaseSelect* high) {
    // Overwriting the masks makes both bounds inclusive. For 10 to 20, entry 10 satisfies both
    // parts, while entry 25 satisfies the low one and gets kGreater from the high one. A null
    // bound adds no part.
    if (low != nullptr) low->fMatchMask = kEqual | kGreater;
    if (high != nullptr) high->fMatchMask = kLess | kEqual;
    AddPart(low);
    AddPart(high);
}

void CNeoRangeSelect::ReadFrom(CNeoStream* stream, uint32_t /*kind*/, uint32_t /*matchMask*/) {
    stream->EndReadObject(nullptr, kNeoNullTag);
}

void CNeoRangeSelect::WriteTo(CNeoStream* stream) {
    stream->WriteSelectPair(PartAt(0), PartAt(1), kNeoNullTag);
}

// Each part: its kind, then its own stored form.
int32_t CNeoRangeSelect::WrittenSize() const {
    int32_t size = 0;
    for (int16_t i = 0; i < Count(); ++i) size += 4 + PartAt(i)->WrittenSize();
    return size;
}

CNeoLongKey::CNeoLongKey(int32_t value, int32_t id) : CNeoLongKey(CurrentKeyTag, value, id) {}

CNeoLongKey::CNeoLongKey(uint32_t keyTag, int32_t value, int32_t id)
    : fValuePart(keyTag, value), fIDPart(id) {
    AddPart(&fValuePart);
    AddPart(&fIDPart);
    // With both parts leading, the ID decides the outcome among equal values: for value 5 and ID
    // 9, an entry with value 5 and ID 12 gives kGreater. CountUsableParts replaces this count when
    // it is called.
    fLeadingCount = 2;
}

CNeoLongKey::~CNeoLongKey() {
    // The two parts live inside the key: take them out before the composite
    // destroys what it holds.
    for (int16_t i = fCount - 1; i >= 0; --i) {
        // Going backwards keeps the positions still to visit unchanged when RemovePart closes a
        // gap. Other parts added to the key stay in and are deleted by the composite.
        if (fParts[i] == &fValuePart || fParts[i] == &fIDPart) RemovePart(i);
    }
}

// --- CNeoObjectSelect, CNeoClassSelect ------------------------------------

CNeoObjectSelect::CNeoObjectSelect(CNeoPersist* object) : DatabaseSelect2(kObjectKind), fObject(object) {
    if (fObject != nullptr) fObject->AddRef();
}

CNeoObjectSelect::~CNeoObjectSelect() {
    if (fObject != nullptr) fObject->ReleaseRef();
}

int32_t CNeoObjectSelect::Compare(CNeoPersist* subject, uint16_t index, int32_t& outcome) {
    int32_t raw = kEqual;
    if (!MatchesEverything()) {
        CNeoPersist* entry = EntryObject(subject, index);
        if (entry != fObject) {
            // The order is that of addresses, so it means nothing beyond this run of the program.
            // An entry without an object is null and comes out as kLess.
            raw = reinterpret_cast<uintptr_t>(entry) < reinterpret_cast<uintptr_t>(fObject) ? kLess : kGreater;
        }
    }
    return Finish(raw, outcome);
}

CNeoClassSelect::CNeoClassSelect(int32_t classId, bool subclasses)
    : DatabaseSelect2(kClassKind), fClassId(classId), fSubclasses(subclasses ? 1 : 0) {}

int32_t CNeoClassSelect::Compare(CNeoPersist* subject, uint16_t index, int32_t& outcome) {
    // 0 is none of the three codes: classes have no order, so a miss gives no direction. The match
    // mask is not applied.
    int32_t code = 0;
    // An entry whose object can't be had is of no class.
    if (CNeoPersist* entry = EntryObject(subject, index)) {
        const int32_t classId = entry->ClassId();
        if (classId == fClassId) {
            code = kEqual;
        } else if (fSubclasses != 0) {
            const CNeoMetaClass* meta = CNeoMetaClass::FromClassId(classId);
            if (meta != nullptr && meta->InheritsFrom(fClassId)) code = kEqual;
        }
    }
    outcome = code;
    return code;
}

// --- SelectClassRecord ----------------------------------------------------

namespace {

// A plain pointer that is null before any dynamic initialisation and needs no destruction, so
// records can link themselves in at start and be deleted at exit.
SelectClassRecord* sRing = nullptr;

DatabaseSelect* NewLongSelect() { return new CNeoLongSelect(); }
DatabaseSelect* NewULongSelect() { return new CNeoULongSelect(); }

// Both the long and the ID record make a CNeoLongSelect: a stored ID select
// reads back as a long select of kind "ID  ", which compares the same.
[[maybe_unused]] const bool sSelectRegistered = [] {
    new SelectClassRecord(DatabaseSelect::kLongTag, -7, "CNeoLongSelect", &NewLongSelect);
    new SelectClassRecord(DatabaseSelect::kIDKind, static_cast<int32_t>(DatabaseSelect::kLongTag), "CNeoIDSelect",
                          &NewLongSelect);
    new SelectClassRecord(DatabaseSelect::kULongTag, -8, "CNeoULongSelect", &NewULongSelect);
    CNeoStream::SetSelectFactory(&SelectClassRecord::StreamFactory);
    return true;
}();

// The records live until the program ends.
struct RecordsAtExit {
    ~RecordsAtExit() { SelectClassRecord::DestroyAll(); }
} sRecordsAtExit;

}  // namespace

// Links the record in just before sRing, which is the ring's end. Find therefore meets older
// records first, and a tag registered twice answers with the earlier record.
SelectClassRecord::SelectClassRecord(uint32_t tag, int32_t related, const char* name, SelectFactory factory)
    : MetaClassBase(static_cast<int32_t>(tag), related, name, nullptr), fSelectFactory(factory) {
    if (sRing == nullptr) {
        fNext = fPrevious = this;
        sRing = this;
    } else {
        fNext = sRing;
        fPrevious = sRing->fPrevious;
        fPrevious->fNext = this;
        sRing->fPrevious = this;
    }
}

SelectClassRecord::~SelectClassRecord() {
    if (fNext == this) {
        if (sRing == this) sRing = nullptr;
        return;
    }
    fPrevious->fNext = fNext;
    fNext->fPrevious = fPrevious;
    if (sRing == this) sRing = fNext;
}

SelectClassRecord* SelectClassRecord::MetaClassFor(int32_t tag) const { return Find(static_cast<uint32_t>(tag)); }

SelectClassRecord* SelectClassRecord::ParentMetaClass(int16_t index) {
    if (index < 0 || index >= fParentCount) return nullptr;
    return Find(static_cast<uint32_t>(fParentId));
}

SelectClassRecord* SelectClassRecord::Find(uint32_t tag) {
    SelectClassRecord* record = sRing;
    if (record == nullptr) return nullptr;
    do {
        if (record->Tag() == tag) return record;
        record = record->fNext;
    } while (record != sRing);
    return nullptr;
}

DatabaseSelect* SelectClassRecord::NewSelect(uint32_t tag) {
    SelectClassRecord* record = Find(tag);
    return record != nullptr && record->fSelectFactory != nullptr ? record->fSelectFactory() : nullptr;
}

StreamSelect* SelectClassRecord::StreamFactory(uint32_t tag) {
    DatabaseSelect* select = NewSelect(tag);
    // Composite, object and class selects have no record: a stored select of
    // such a class (or a damaged tag) is data this system can't read.
    if (select == nullptr) CNeoFailure::FailBadData();
    return select;
}

// Each destructor moves sRing on to the next record, and the last one sets it to null, which ends
// the loop. Records have to come from new.
void SelectClassRecord::DestroyAll() {
    while (sRing != nullptr) delete sRing;
}
