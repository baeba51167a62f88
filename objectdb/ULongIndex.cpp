/*
 * Keeps objects in an index ordered by an unsigned 32-bit key and then by ID, and builds the keys
 * that search it. An entry gets in either from an object, whose key attribute is read at that
 * moment, or from a stream holding the stored ID and key; both ways end in the inherited InsertAt.
 * ULongKeyMaker turns an object into the matching search key. The entries hold no key tag, so
 * CurrentKeyTag must already name the indexed attribute when an object is inserted, a key is made
 * or an entry's attribute is asked for.
 */
#include "objectdb/ULongIndex.h"

#include <cstring>

#include "core/SavedValue.h"
#include "objectdb/FailureFrame.h"
#include "objectdb/Format.h"
#include "objectdb/MetaClass.h"
#include "objectdb/ObjectServices.h"
#include "objectdb/ValueConversion.h"

namespace {

// The flag exists only so that its initialiser runs the registration during static initialisation.
[[maybe_unused]] const bool sRegistered = [] {
    RegisterULongIndexClass();
    return true;
}();

int32_t IDSize(const CNeoFormat* format) { return format != nullptr ? format->fIDSize : 4; }

// Writes a 32-bit value held as sourceType at out as type; "long" and "ul~g"
// take the bits as they are.
void Answer32(const void* source, uint32_t sourceType, uint32_t type, void* out) {
    // Both types are 32 bits wide, so a copy loses nothing and out needs no alignment. Key
    // 0x80000000 asked for as "long" reads as -2147483648.
    if (type == kValueLong || type == kValueULong) {
        std::memcpy(out, source, sizeof(uint32_t));
    } else {
        ConvertValue(source, sourceType, out, type);
    }
}

// The object's CurrentKeyTag attribute as "ul~g"; false when it has none or
// the value does not convert.
bool ReadKey(CNeoPersist* object, uint32_t& key) {
    bool readable = false;
    // A failure raised while the attribute is read or converted ends here and leaves readable
    // false, so callers see it just like a missing attribute.
    CNeoFailure::Try([&] { readable = object->GetAttribute(CurrentKeyTag, kValueULong, &key); });
    return readable;
}

}  // namespace

void RegisterULongIndexClass() {
    // The pointer is not kept because the constructor enters the object in the class registry,
    // which then holds the reference.
    new CNeoMetaClass(CNeoULongIndex::kClassId, 0, "CNeoULongIndex", &CNeoULongIndex::New, &ULongKeyMaker,
                      CNeoULongIndex::kKeyTag);
}

uintptr_t ULongKeyMaker(uint32_t request, void* subject, uintptr_t, uintptr_t) {
    if (request == kMakeKeyRequest) {
        auto* object = static_cast<CNeoPersist*>(subject);
        if (object == nullptr) return 0;
        uint32_t value = 0;
        if (!ReadKey(object, value)) return 0;
        // The key goes through a DatabaseSelect pointer before it becomes an integer, so a caller
        // casting the number back to that type gets the right address.
        DatabaseSelect* key = new CNeoULongKey(CurrentKeyTag, value, object->fID);
        return reinterpret_cast<uintptr_t>(key);
    }
    if (request == kCanSearchRequest) {
        auto* select = static_cast<DatabaseSelect*>(subject);
        // With no condition at all, or one directly on the key attribute, the answer is yes. Other
        // conditions are judged by AnalyseKey against the key tag and then the ID, the order in
        // which CNeoULongKey holds its parts.
        if (select == nullptr || select->Kind() == CurrentKeyTag) return 1;
        const uint32_t tags[3] = {CurrentKeyTag, DatabaseSelect::kIDKind, kNeoNullTag};
        return static_cast<uintptr_t>(CNeoAndSelect::AnalyseKey(select, tags));
    }
    return 0;
}

// --- CNeoULongKey -----------------------------------------------------------

CNeoULongKey::CNeoULongKey(uint32_t value, int32_t id) : CNeoULongKey(CurrentKeyTag, value, id) {}

// The value part must be added before the ID part, because that order makes the ID decide only
// between equal values.
CNeoULongKey::CNeoULongKey(uint32_t keyTag, uint32_t value, int32_t id) : fValuePart(keyTag, value), fIDPart(id) {
    AddPart(&fValuePart);
    AddPart(&fIDPart);
    fLeadingCount = 2;
}

CNeoULongKey::~CNeoULongKey() {
    // The two parts live inside the key: take them out before the composite
    // destroys what it holds.
    for (int16_t i = fCount - 1; i >= 0; --i) {
        // Going from the last part down keeps the positions still to be visited valid after a
        // removal. Parts added by others stay for the composite to deal with.
        if (fParts[i] == &fValuePart || fParts[i] == &fIDPart) RemovePart(i);
    }
}

// --- CNeoULongIndex ---------------------------------------------------------

CNeoULongIndex::CNeoULongIndex() : CNeoArrayNode(0, true, nullptr) {}

CNeoPersist* CNeoULongIndex::New() { return new CNeoULongIndex(); }

int32_t CNeoULongIndex::StoredLength(const CNeoFormat* format) {
    // Room is counted for all 32 entries however many are in use, so a node's record does not grow
    // as it fills. With 4-byte IDs that is 32 * (4 + 4) = 256 bytes after the node record.
    return CNeoArrayNode::StoredLength(format) + kCapacity * (IDSize(format) + 4);
}

void CNeoULongIndex::Read(CNeoStream* stream, uint32_t tag) {
    CNeoArrayNode::Read(stream, tag);
    for (int16_t i = 0; i < fCount; ++i) {
        fEntries[i].fID = stream->ReadInteger(kNeoNullTag);
        fEntries[i].fKey = stream->ReadULong(kNeoNullTag);
    }
}

void CNeoULongIndex::Write(CNeoStream* stream, uint32_t tag) {
    CNeoArrayNode::Write(stream, tag);
    // Only the entries in use are written, although StoredLength counts room for all of them.
    for (int16_t i = 0; i < fCount; ++i) WriteEntryTo(i, stream);
}

CNeoIndexNode* CNeoULongIndex::InsertFromStream(int16_t index, CNeoStream* stream, int /*mode*/) {
    CNeoULongEntry entry;
    // The ID comes before the key, as WriteEntryTo puts them.
    entry.fID = stream->ReadInteger(kNeoNullTag);
    entry.fKey = stream->ReadULong(kNeoNullTag);
    return InsertAt(index, &entry, 0);
}

void CNeoULongIndex::WriteEntryTo(int16_t index, CNeoStream* stream) {
    if (index < 0 || index >= fCount) return;
    stream->WriteInteger(fEntries[index].fID, kNeoNullTag);
    stream->WriteULong(fEntries[index].fKey, kNeoNullTag);
}

// Entries hold IDs and no object pointers, so the answer is -1 for every object.
int16_t CNeoULongIndex::IndexOfObject(CNeoPersist* /*object*/) { return -1; }

void* CNeoULongIndex::EntryAt(int16_t index) { return &fEntries[index]; }

bool CNeoULongIndex::GetEntryAttribute(int16_t index, uint32_t tag, uint32_t type, void* value) {
    if (index < 0 || index >= fCount) return false;
    // The key and the ID are answered from the entry itself; any other tag has to fetch the object
    // first.
    if (tag == CurrentKeyTag) {
        Answer32(&fEntries[index].fKey, kValueULong, type, value);
        return true;
    }
    if (tag == DatabaseSelect::kIDKind) {
        Answer32(&fEntries[index].fID, kValueLong, type, value);
        return true;
    }
    CNeoPersist* object = ObjectAt(index);
    return object != nullptr && object->GetAttribute(tag, type, value);
}

CNeoPersist* CNeoULongIndex::ObjectAt(int16_t index) {
    if (index < 0 || index >= fCount) return nullptr;
    return FetchObjectById(&fEntries[index].fID);
}

CNeoIndexNode* CNeoULongIndex::InsertObject(int16_t index, CNeoPersist* object) {
    if (object == nullptr) return nullptr;
    SavedValue<int32_t> indexClass(&CurrentIndexClass, kClassId);
    CNeoULongEntry entry;
    entry.fID = object->fID;
    uint32_t key = 0;
    // An object without a readable key is entered under 0, among those whose key really is 0.
    // Reading into a separate variable keeps a value left behind by a failed read out of the
    // entry.
    entry.fKey = ReadKey(object, key) ? key : 0;
    return InsertAt(index, &entry, 0);
}

void CNeoULongIndex::SetEntry(int16_t index, const void* entry, int /*copy*/) {
    // An entry is two plain numbers and owns nothing, so the copy argument makes no difference.
    fEntries[index] = *static_cast<const CNeoULongEntry*>(entry);
}

void CNeoULongIndex::CopyEntry(int16_t index, const void* entry, int /*copy*/) {
    fEntries[index] = *static_cast<const CNeoULongEntry*>(entry);
}
