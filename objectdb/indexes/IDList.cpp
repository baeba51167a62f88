/*
 * Implements a leaf node whose entries are bare object IDs, in memory and in its stored record.
 * Inserting an object or an entry from a stream comes down to an ID passed to InsertAt. Objects
 * are fetched by ID only when one is asked for, or when an attribute other than the ID is read.
 */
#include "objectdb/indexes/IDList.h"

#include "core/SavedValue.h"
#include "objectdb/base/Format.h"
#include "objectdb/base/MetaClass.h"
#include "objectdb/base/ValueConversion.h"
#include "objectdb/indexes/IDKey.h"
#include "objectdb/indexes/ObjectServices.h"

namespace {

CNeoPersist* NewIDList() { return new CNeoIDList(); }

[[maybe_unused]] const bool sIDListRegistered = [] {
    RegisterIDListClass();
    return true;
}();

}  // namespace

void RegisterIDListClass() {
    new CNeoMetaClass(CNeoIDList::kClassId, 0, "CNeoIDList", &NewIDList, &IDKeyMaker, kNeoNullTag);
}

CNeoIDList::CNeoIDList() : CNeoArrayNode(0, true, nullptr) {}

// Counts room for kCapacity IDs whatever fCount is, so filling the list does not change this part
// of the length.
int32_t CNeoIDList::StoredLength(const CNeoFormat* format) {
    const int32_t idSize = IDSizeOf(format);
    return CNeoArrayNode::StoredLength(format) + kCapacity * idSize;
}

void CNeoIDList::Read(CNeoStream* stream, uint32_t tag) {
    CNeoArrayNode::Read(stream, tag);
    for (int16_t i = 0; i < fCount && i < kCapacity; ++i) fEntries[i] = stream->ReadInteger(kNeoNullTag);
}

void CNeoIDList::Write(CNeoStream* stream, uint32_t tag) {
    // The base part goes first because Read needs fCount before it can take in the IDs.
    CNeoArrayNode::Write(stream, tag);
    for (int16_t i = 0; i < fCount && i < kCapacity; ++i) stream->WriteInteger(fEntries[i], kNeoNullTag);
}

// Entries hold IDs and not pointers, so there is no child to let go of.
void CNeoIDList::ReleaseChild(PersistentObject* /*child*/) {}

CNeoIndexNode* CNeoIDList::InsertFromStream(int16_t index, CNeoStream* stream, int /*mode*/) {
    const int32_t id = stream->ReadInteger(kNeoNullTag);
    return InsertAt(index, &id, 0);
}

void CNeoIDList::WriteEntryTo(int16_t index, CNeoStream* stream) { stream->WriteInteger(IDAt(index), kNeoNullTag); }

int16_t CNeoIDList::IndexOfObject(CNeoPersist* /*object*/) { return -1; }

void* CNeoIDList::EntryAt(int16_t index) { return &fEntries[index]; }

bool CNeoIDList::GetEntryAttribute(int16_t index, uint32_t tag, uint32_t type, void* value) {
    // The ID is answered from the entry itself, without loading the object. An index outside the
    // entries still answers true, with ID 0.
    if (tag == DatabaseSelect::kIDKind) {
        const int32_t id = IDAt(index);
        if (type == kValueLong || type == kValueULong) {
            *static_cast<int32_t*>(value) = id;
        } else {
            ConvertValue(&id, kValueLong, value, type);
        }
        return true;
    }
    CNeoPersist* object = ObjectAt(index);
    return object != nullptr && object->GetAttribute(tag, type, value);
}

CNeoPersist* CNeoIDList::ObjectAt(int16_t index) {
    if (index < 0 || index >= fCount) return nullptr;
    return FetchObjectById(&fEntries[index]);
}

// The object must not be null, as its fID is read directly; only that ID is stored.
CNeoIndexNode* CNeoIDList::InsertObject(int16_t index, CNeoPersist* object) {
    SavedValue<int32_t> indexClass(&CurrentIndexClass, kClassId);
    return InsertAt(index, &object->fID, 0);
}

void CNeoIDList::SetEntry(int16_t index, const void* entry, int copy) {
    // Both paths store the same integer; a non-zero copy goes through CopyEntry.
    if (copy != 0) {
        CopyEntry(index, entry, copy);
        return;
    }
    fEntries[index] = *static_cast<const int32_t*>(entry);
}

void CNeoIDList::CopyEntry(int16_t index, const void* entry, int /*copy*/) {
    fEntries[index] = *static_cast<const int32_t*>(entry);
}

// Answers 0 outside the entries in use, which WriteEntryTo then writes as the ID.
int32_t CNeoIDList::IDAt(int16_t index) { return index >= 0 && index < fCount ? fEntries[index] : 0; }
