/*
 * Implements the leaf nodes of two object indexes: one ordered by object ID that caches the
 * objects it points to, and one ordered by a 32-bit key that stores just key and ID. An ID entry
 * moves between two states, unloaded (ID and mark) and loaded (object pointer plus one reference).
 * LoadedObject makes the first change; Purge, Revert, ReleaseEntry and the destructor undo it. A
 * non-zero mark says the object's record lies in the index's own file, and commit, resize and
 * removal act on those entries alone, handling the objects before the node so that its record
 * carries their final marks. Insertion goes through the base class's InsertAt, whose non-null
 * answer is a new tree root the caller must take over.
 */
#include "objectdb/indexes/KeyIndex.h"

#include <cstring>
#include <type_traits>

#include "core/SavedValue.h"
#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/Format.h"
#include "objectdb/base/MetaClass.h"
#include "objectdb/base/ValueConversion.h"
#include "objectdb/indexes/LoadedObjects.h"
#include "objectdb/indexes/Select.h"
#include "objectdb/objects/ObjectDatabase.h"
#include "objectdb/objects/PersistentMemory.h"

namespace {

// Initialised for its side effect: running the lambda registers both classes, and the value itself
// is not read.
[[maybe_unused]] const bool sKeyIndexRegistered = [] {
    RegisterKeyIndexClasses();
    return true;
}();


// Long and unsigned long share the same 32 bits, so these are copied unchanged: -1 asked for as
// kValueULong arrives as 0xFFFFFFFF. Other types go through ConvertValue.
void AnswerLong(int32_t value, uint32_t type, void* out) {
    if (type == kValueLong || type == kValueULong) {
        std::memcpy(out, &value, sizeof value);
    } else {
        ConvertValue(&value, kValueLong, out, type);
    }
}

// Gives a cached object back: it leaves the node and the entry's reference
// goes.
void DropObject(CNeoPersist* object, CNeoPersist* node) {
    if (object == nullptr) return;
    // The holder is cleared just when it is this node, since the object may be held by another.
    // With a null node, as CopyEntry passes, the parent stays as it is and one reference goes.
    if (object->fParent == node) object->fParent = nullptr;
    object->ReleaseRef();
}

// The answer of both key makers to "ncsp" for an index keyed by wanted.
uintptr_t CanSearch(uint32_t wanted, DatabaseSelect* select) {
    // No select, or one of the index's own kind, can be searched at once. Anything else is
    // analysed against the tags the index orders by, the key first and then the ID, with
    // kNeoNullTag closing the list. For the ID index the second slot is blanked, so the ID is not
    // listed twice.
    if (select == nullptr || select->Kind() == wanted) return 1;
    uint32_t tags[3] = {wanted, DatabaseSelect::kIDKind, kNeoNullTag};
    if (wanted == DatabaseSelect::kIDKind) tags[1] = kNeoNullTag;
    return static_cast<uintptr_t>(CNeoAndSelect::AnalyseKey(select, tags));
}

}  // namespace

void RegisterKeyIndexClasses() {
    new CNeoMetaClass(CNeoIDIndex::kClassId, 0, "CNeoIDIndex", &CNeoIDIndex::New, &IDKeyMaker, kNeoNullTag);
    new CNeoMetaClass(CNeoLongIndex::kClassId, 0, "CNeoLongIndex", &CNeoLongIndex::New, &LongKeyMaker,
                      CNeoLongIndex::kKeyTag);
}

uintptr_t LongKeyMaker(uint32_t request, void* subject, uintptr_t, uintptr_t) {
    if (request == kMakeKeyRequest) {
        auto* object = static_cast<CNeoPersist*>(subject);
        if (object == nullptr) return 0;
        int32_t value = 0;
        bool readable = false;
        // A value that does not convert to "long" is no key.
        CNeoFailure::Try([&] { readable = object->GetAttribute(CurrentKeyTag, kValueLong, &value); });
        if (!readable) return 0;
        // The key carries the object's ID beside the value, so entries with equal values still
        // have an order among themselves.
        DatabaseSelect* key = new CNeoLongKey(CurrentKeyTag, value, object->fID);
        return reinterpret_cast<uintptr_t>(key);
    }
    if (request == kCanSearchRequest) return CanSearch(CurrentKeyTag, static_cast<DatabaseSelect*>(subject));
    return 0;
}

// --- CNeoIDIndex ------------------------------------------------------------

CNeoIDIndex::CNeoIDIndex() : CNeoArrayNode(0, true, nullptr) {}

CNeoIDIndex::~CNeoIDIndex() {
    // Entries past the count are stale copies left by moves; only the live
    // ones hold references.
    for (int16_t i = 0; i < fCount && i < kCapacity; ++i) {
        CNeoPersist* object = fEntries[i].fObject;
        // The slot is emptied before the reference goes, so nothing that runs during the release
        // can reach the object through this entry.
        fEntries[i].fObject = nullptr;
        if (object != nullptr) {
            object->fParent = nullptr;
            object->ReleaseRef();
        }
    }
}

CNeoPersist* CNeoIDIndex::New() { return new CNeoIDIndex(); }

// Room is reserved for all 32 entries whatever fCount is, so a leaf can fill up without outgrowing
// its record. With 4-byte marks and 4-byte IDs that is 32 * (4 + 4) = 256 bytes after the prefix.
int32_t CNeoIDIndex::RecordLength(const CNeoFormat* format) {
    return NodePrefixLength(format) + kCapacity * (MarkSizeOf(format) + IDSizeOf(format));
}

int32_t CNeoIDIndex::StoredLength(const CNeoFormat* format) { return RecordLength(format); }

void CNeoIDIndex::Read(CNeoStream* stream, uint32_t tag) {
    // The base part comes first because it supplies fCount, which bounds the loops below.
    CNeoArrayNode::Read(stream, tag);
    // A transient stream carries IDs without marks. The entries get mark 0, so their objects are
    // later looked up by ID rather than read from a file position.
    if (stream->IsTransient()) {
        for (int16_t i = 0; i < fCount; ++i) {
            CNeoIDEntry& entry = fEntries[i];
            entry.fObject = nullptr;
            entry.fMark = 0;
            entry.fID = stream->ReadInteger(kNeoNullTag);
        }
        return;
    }
    uint32_t marks[kCapacity];
    int32_t ids[kCapacity];
    stream->ReadMarkIntegerPairs(marks, ids, fCount);
    for (int16_t i = 0; i < fCount; ++i) fEntries[i] = CNeoIDEntry(ids[i], nullptr, marks[i]);
}

void CNeoIDIndex::WriteStoredEntry(CNeoIDEntry& entry, CNeoStream* stream) {
    // An object without a mark here is found again by its ID, so the entry takes the object's
    // present ID before it is written.
    if (entry.fObject != nullptr && entry.fMark == 0) entry.fID = entry.fObject->fID;
    // Reading expects a mark from each stream that is not transient, so this test and the one in
    // Read and InsertFromStream must agree, or the IDs after it are read from the wrong place.
    if (stream->IsRandomAccess()) stream->WriteMark(entry.fMark, kNeoNullTag);
    stream->WriteInteger(entry.fID, kNeoNullTag);
}

void CNeoIDIndex::Write(CNeoStream* stream, uint32_t tag) {
    CNeoArrayNode::Write(stream, tag);
    for (int16_t i = 0; i < fCount; ++i) WriteStoredEntry(fEntries[i], stream);
}

// Returns the entry's object without giving the caller a reference; the one reference belongs to
// the entry. A caller that needs the object beyond the entry's life must add its own, as
// InsertFromStream does around RemoveEntry. Objects of another database (mark 0) are not touched.
CNeoPersist* CNeoIDIndex::LoadedObject(int16_t index) {
    if (!HasEntry(index)) return nullptr;
    CNeoIDEntry& entry = fEntries[index];
    if (entry.fObject != nullptr) {
        if (entry.fMark != 0) TouchLoadedObject(entry.fObject);
        return entry.fObject;
    }
    CNeoPersist* object = ResolveIndexEntry(&entry, this);
    if (object != nullptr && entry.fMark != 0) TouchLoadedObject(object);
    return object;
}

bool CNeoIDIndex::Commit(CNeoStream* stream, bool force, bool compact, bool descend) {
    if (Busy()) return false;
    bool answer = false;
    if (descend) {
        // Loading and committing objects can run code that lets go of this node, so a reference is
        // held until the loop is done.
        ObjectRef<CNeoPersist> hold(this);
        for (int16_t i = 0; i < fCount; ++i) {
            CNeoIDEntry& entry = fEntries[i];
            if (entry.fMark == 0) continue;
            // An object that is not in memory has no changes to write, so it is loaded just for a
            // forced commit.
            if (entry.fObject == nullptr && !force) continue;
            CNeoPersist* object = LoadedObject(i);
            if (object == nullptr) continue;
            ObjectDatabase* database = CurrentDatabase;
            SavedValue<CNeoPersist*> candidate(database != nullptr ? database->DeferCandidateSlot() : nullptr, object);
            if (object->Commit(stream, force, compact, descend)) {
                // A commit may have moved the record. The entry takes the new position and the
                // node is marked modified, so that its own commit below writes the new mark.
                entry.fMark = object->fMark;
                ApplyStateEvent(kEventModified);
                answer = true;
            }
        }
    }
    // The leaf's own record may wait too: leaves lie among their objects'
    // records, and written with them in file order they close the gaps.
    ObjectDatabase* database = CurrentDatabase;
    SavedValue<CNeoPersist*> candidate(database != nullptr ? database->DeferCandidateSlot() : nullptr, this);
    // The base call stands to the left of the || so that it runs even when answer is already true.
    return CNeoArrayNode::Commit(stream, force, compact, descend) || answer;
}

// Cuts the link between entry and object but releases no reference, unlike DropObject. The ID and
// mark stay, so LoadedObject can fetch the object again.
void CNeoIDIndex::ReleaseEntry(int16_t index) {
    if (!HasEntry(index)) return;
    CNeoIDEntry& entry = fEntries[index];
    CNeoPersist* object = entry.fObject;
    if (object == nullptr) return;
    // The holder is cleared when entry and node are both in the file or both outside it. In a
    // stored node, an object with mark 0 belongs elsewhere and keeps its holder.
    if ((entry.fMark != 0) == (fMark != 0)) object->fParent = nullptr;
    entry.fObject = nullptr;
}

// The node gets its place first, then each cached object that has none; the entry's mark can be
// filled in only after the object's AddToFile has set it. Objects that already have a mark are
// left alone, and so are their entries.
void CNeoIDIndex::AddToFile() {
    CNeoArrayNode::AddToFile();
    for (int16_t i = 0; i < fCount; ++i) {
        CNeoIDEntry& entry = fEntries[i];
        CNeoPersist* object = entry.fObject;
        if (object == nullptr || object->fMark != 0) continue;
        object->AddToFile();
        entry.fMark = object->fMark;
    }
}

// Removing an object's record needs the object itself, so unloaded ones are read in first. Each
// mark is zeroed once its record is gone, and the node's own record goes last, after the entries
// that lead to the objects have been used.
void CNeoIDIndex::RemoveFromFile() {
    ObjectRef<CNeoPersist> hold(this);
    for (int16_t i = 0; i < fCount; ++i) {
        if (fEntries[i].fMark == 0) continue;
        CNeoPersist* object = LoadedObject(i);
        if (object != nullptr) object->RemoveFromFile();
        fEntries[i].fMark = 0;
    }
    CNeoArrayNode::RemoveFromFile();
}

// Cached objects are given back before the base class reverts the node. Read sets fObject to null
// without releasing it, so a reference still held at that point would be lost.
bool CNeoIDIndex::Revert() {
    for (int16_t i = 0; i < fCount; ++i) {
        CNeoIDEntry& entry = fEntries[i];
        CNeoPersist* object = entry.fObject;
        if (object == nullptr) continue;
        entry.fObject = nullptr;
        if (entry.fMark != 0 && object->fParent == this) object->fParent = nullptr;
        object->ReleaseRef();
    }
    return CNeoArrayNode::Revert();
}

uint32_t CNeoIDIndex::Resize(const CNeoFormat* before, const CNeoFormat* after) {
    ObjectRef<CNeoPersist> hold(this);
    bool changed = false;
    for (int16_t i = 0; i < fCount; ++i) {
        if (fEntries[i].fMark == 0) continue;
        CNeoPersist* object = LoadedObject(i);
        if (object == nullptr) continue;
        // Resize answers the object's new mark, or 0 when the entry can keep the one it has. New
        // marks make the node modified, since they are part of its record.
        const uint32_t moved = object->Resize(before, after);
        if (moved != 0) {
            fEntries[i].fMark = moved;
            changed = true;
        }
    }
    if (changed) ApplyStateEvent(kEventModified);
    return CNeoArrayNode::Resize(before, after);
}

// Frees cached objects until amount, the memory still wanted, drops to 0 or below. The walk starts
// at fPurgePosition and wraps round: with 5 entries and a start of 3 it visits 3, 4, 0, 1, 2. An
// early stop stores the current position, so the next call goes on from there instead of freeing
// the first entries over and over.
bool CNeoIDIndex::Purge(int32_t& amount) {
    if (Busy()) return false;
    const int16_t count = fCount;
    const int16_t start = fPurgePosition < count ? static_cast<int16_t>(fPurgePosition) : int16_t{0};
    int16_t freed = 0;
    for (int16_t n = 0; n < count; ++n) {
        const auto i = static_cast<int16_t>((start + n) % count);
        CNeoIDEntry& entry = fEntries[i];
        CNeoPersist* object = entry.fObject;
        bool entryFreed = false;
        if (object == nullptr) {
            // An entry that is already empty counts as freed, because freed is compared with count
            // to learn whether the leaf holds no objects at all.
            entryFreed = true;
        } else if (entry.fMark != 0) {
            if (object->CanPurge(amount)) {
                PersistentObject* const parent = object->fParent;
                // Both links are cut before Purge, because the object may be gone when it returns
                // true and must not be used after that. If it declines, both are put back.
                object->fParent = nullptr;
                // The object deletes itself when it agrees; the entry keeps
                // an object that declines.
                entry.fObject = nullptr;
                if (object->Purge(amount)) {
                    entryFreed = true;
                } else {
                    entry.fObject = object;
                    object->fParent = parent;
                }
            }
        } else {
            // With mark 0 the ID is the one way back to the object, so it is refreshed before the
            // pointer goes.
            entry.fID = object->fID;
            entry.fObject = nullptr;
            DropObject(object, this);
            entryFreed = true;
        }
        if (entryFreed) {
            ++freed;
            if (amount <= 0) {
                fPurgePosition = static_cast<uint8_t>(i);
                return false;
            }
        }
    }
    fPurgePosition = static_cast<uint8_t>(start);
    // The node itself may go when no entry holds an object any more, and then not before a later
    // purge pass. Earlier passes give up objects but keep the leaf.
    if (freed == count && PersistentPurgePass > 1) return CNeoArrayNode::Purge(amount);
    return false;
}

// Reads one entry in the form WriteEntryTo writes: mark, ID, then the whole object when the ID is
// not 0. Mode 2 replaces the entry at index; otherwise the entry is inserted. The answer is the
// new root, or null when the root stays.
CNeoIndexNode* CNeoIDIndex::InsertFromStream(int16_t index, CNeoStream* stream, int mode) {
    uint32_t mark = 0;
    if (!stream->IsTransient()) stream->ReadMark(mark, kNeoNullTag);
    const int32_t id = stream->ReadInteger(kNeoNullTag);
    CNeoPersist* object = nullptr;
    if (id != 0) {
        // The stream names the object's class by its list tag. The range is checked before the
        // registry is asked, and a class without a factory fails here, before anything in the node
        // has changed.
        const auto classId = static_cast<int32_t>(stream->GetListTag());
        CNeoMetaClass* meta = classId != 0 && classId >= CNeoMetaClass::kFirstClassId &&
                                      classId <= CNeoMetaClass::kLastClassId
                                  ? CNeoMetaClass::FromClassId(classId)
                                  : nullptr;
        if (meta == nullptr || meta->fFactory == nullptr) CNeoFailure::Fail(CNeoFailure::kUnregisteredClass);
        object = CNeoFailure::FailIfNull(meta->fFactory());
        CNeoFailure::Guard(
            [&] {
                // The object starts with no place in the file; AddToFile below gives it one, and
                // the entry then takes that mark in place of the one read from the stream.
                object->fMark = 0;
                object->fParent = nullptr;
                object->Read(stream, kAllTag);
                object->SetLocalCode(2);
            },
            [&] {
                object->fParent = nullptr;
                object->ReleaseRef();
            });
    }
    // From here the new object is the entry's (or ours to drop on failure).
    ObjectRef<CNeoPersist> hold(this);
    CNeoIDEntry entry{id, object, mark};
    CNeoIndexNode* answer = nullptr;
    CNeoFailure::Guard(
        [&] {
            if (mode == 2 && index >= 0 && index < fCount) {
                CNeoPersist* old = LoadedObject(index);
                if (old != nullptr) old->RemoveFromFile();
                if (object != nullptr) {
                    object->AddToFile();
                    // The entry must find the record where the object now is.
                    entry.fMark = object->fMark;
                }
                CNeoIDEntry& slot = fEntries[index];
                // The slot is read after LoadedObject, which may just have cached the old object
                // in it. DropObject then gives back that reference, once the new entry is in
                // place.
                CNeoPersist* replaced = slot.fObject;
                slot = entry;
                AdoptEntry(index);
                ApplyStateEvent(kEventModified);
                DropObject(replaced, this);
                return;
            }
            if (index > 0 && index < fCount) {
                // Entries from index on whose IDs are not above the new one make way, which keeps
                // the leaf in ID order. With IDs 1, 5, 7, 12, index 1 and new ID 7, the entries 5
                // and 7 go and the leaf becomes 1, 7, 12. The index does not advance, because each
                // removal moves the next entry into it.
                while (index < fCount && fEntries[index].fID <= id) {
                    CNeoPersist* gone = fEntries[index].fObject;
                    // An extra reference keeps the object usable across RemoveEntry. Afterwards
                    // DropObject gives back the entry's reference and ReleaseRef this one.
                    if (gone != nullptr) gone->AddRef();
                    CNeoIndexNode* root = RemoveEntry(index);
                    if (root != nullptr) answer = root;
                    // The entry's reference goes with the entry.
                    if (gone != nullptr) {
                        DropObject(gone, this);
                        gone->ReleaseRef();
                    }
                }
            }
            if (object != nullptr) {
                object->AddToFile();
                entry.fMark = object->fMark;
            }
            CNeoIndexNode* root = InsertAt(index, &entry, 0);
            if (root != nullptr) answer = root;
        },
        [&] {
            if (object != nullptr) {
                // If an entry already holds the object, the reference belongs to that entry and
                // must stay. Otherwise the object is taken out of the file again and released
                // here.
                bool held = false;
                for (int16_t i = 0; i < fCount; ++i) held = held || fEntries[i].fObject == object;
                if (!held) {
                    if (object->fMark != 0) object->RemoveFromFile();
                    object->fParent = nullptr;
                    object->ReleaseRef();
                }
            }
        });
    return answer;
}

void CNeoIDIndex::WriteEntryTo(int16_t index, CNeoStream* stream) {
    if (!HasEntry(index)) return;
    WriteStoredEntry(fEntries[index], stream);
    // An ID of 0 tells InsertFromStream that no object follows, so nothing more may be written for
    // it.
    if (fEntries[index].fID == 0) return;
    CNeoPersist* object = LoadedObject(index);
    if (object != nullptr) object->Write(stream, kAllTag);
}

CNeoIndexNode* CNeoIDIndex::Search(DatabaseSelect* select, int16_t& index, int32_t& outcome, int32_t& result) {
    int32_t id = 0;
    if (select == nullptr || !select->WantsID(id)) return CNeoArrayNode::Search(select, index, outcome, result);
    return SearchEntries(
        [&](int16_t at, int32_t& answer) {
            // The outcome describes the entry as seen from the wanted ID: for 20, the entries 10,
            // 20 and 30 answer kLess, kEqual and kGreater. No object is loaded for this.
            const int32_t entry = fEntries[at].fID;
            answer = entry == id ? DatabaseSelect::kEqual : entry < id ? DatabaseSelect::kLess : DatabaseSelect::kGreater;
            return answer;
        },
        index, outcome, result);
}

// Binary search over the entry IDs, which must be ascending. Looking for 12 in 3, 8, 12, 20 tries
// position 1 (8, too low), then position 2, and finds it. In an empty leaf hi starts at -1 and the
// answer is null; index is written just on a hit.
CNeoIndexNode* CNeoIDIndex::FindID(int32_t id, int16_t& index) {
    int16_t lo = 0;
    int16_t hi = static_cast<int16_t>(fCount - 1);
    while (lo <= hi) {
        const auto mid = static_cast<int16_t>((lo + hi) / 2);
        const int32_t entry = fEntries[mid].fID;
        if (entry == id) {
            index = mid;
            return this;
        }
        if (entry < id) {
            lo = static_cast<int16_t>(mid + 1);
        } else {
            hi = static_cast<int16_t>(mid - 1);
        }
    }
    return nullptr;
}

bool CNeoIDIndex::FirstID(int32_t& id) {
    if (fCount == 0) return false;
    id = fEntries[0].fID;
    return true;
}

// Compares cached pointers and loads nothing, so an object whose entry is currently unloaded gives
// -1 even when its ID is in the leaf.
int16_t CNeoIDIndex::IndexOfObject(CNeoPersist* object) {
    if (object == nullptr) return -1;
    // The entries lie in ID order, so the object's own ID finds its entry in
    // a few steps; an entry that holds the object under another ID is still
    // found by looking at every entry.
    int16_t at = -1;
    if (FindID(object->fID, at) != nullptr && fEntries[at].fObject == object) return at;
    for (int16_t i = 0; i < fCount; ++i) {
        if (fEntries[i].fObject == object) return i;
    }
    return -1;
}

void* CNeoIDIndex::EntryAt(int16_t index) { return &fEntries[index]; }

bool CNeoIDIndex::GetEntryAttribute(int16_t index, uint32_t tag, uint32_t type, void* value) {
    if (!HasEntry(index)) return false;
    // The ID is answered from the entry, which spares loading the object; any other tag needs the
    // object itself.
    if (tag == DatabaseSelect::kIDKind) {
        AnswerLong(fEntries[index].fID, type, value);
        return true;
    }
    CNeoPersist* object = LoadedObject(index);
    return object != nullptr && object->GetAttribute(tag, type, value);
}

CNeoPersist* CNeoIDIndex::ObjectAt(int16_t index) { return LoadedObject(index); }

// Unlike ObjectAt, this loads nothing: null can mean an unloaded entry as well as an index out of
// range.
CNeoPersist* CNeoIDIndex::CachedObjectAt(int16_t index) {
    return HasEntry(index) ? fEntries[index].fObject : nullptr;
}

CNeoIndexNode* CNeoIDIndex::InsertObject(int16_t index, CNeoPersist* object) {
    if (object == nullptr) return nullptr;
    // CurrentIndexClass names this index's class while the insertion runs and gets its earlier
    // value back on return.
    SavedValue<int32_t> indexClass(&CurrentIndexClass, kClassId);
    bool placed = false;
    // A stored leaf needs the object's mark for the entry, so an object without a record is added
    // to the file first. The flag placed remembers this, so a failed insertion undoes just what
    // was done here.
    if (fMark != 0 && object->fMark == 0) {
        object->fParent = this;
        object->AddToFile();
        placed = true;
    }
    // A mark means something only within its own database. An object of another database is
    // entered with mark 0 even if it has a mark there, and is later found by ID.
    const bool local = object->Database() == CurrentDatabase;
    CNeoIDEntry entry{object->fID, object, local ? object->fMark : 0u};
    // This reference becomes the entry's once InsertAt succeeds; on failure it is given back.
    object->AddRef();
    CNeoIndexNode* answer = nullptr;
    CNeoFailure::Guard([&] { answer = InsertAt(index, &entry, 0); },
                       [&] {
                           if (placed) {
                               object->RemoveFromFile();
                               object->fParent = nullptr;
                           }
                           object->ReleaseRef();
                       });
    if (local && object->fMark != 0) TouchLoadedObject(object);
    return answer;
}

// Makes this leaf the holder of an entry's object, as is needed after an entry arrives from
// another node. An object with mark 0 keeps the holder it has.
void CNeoIDIndex::AdoptEntry(int16_t index) {
    if (!HasEntry(index)) return;
    CNeoIDEntry& entry = fEntries[index];
    if (entry.fObject != nullptr && entry.fMark != 0) entry.fObject->fParent = this;
}

void CNeoIDIndex::SetEntry(int16_t index, const void* entry, int copy) {
    if (copy != 0) {
        CopyEntry(index, entry, copy);
        return;
    }
    // A plain move: pointer and reference pass to this slot with no count changed, so the source
    // must not release them too. What the slot held before is overwritten without a release.
    fEntries[index] = *static_cast<const CNeoIDEntry*>(entry);
}

void CNeoIDIndex::CopyEntry(int16_t index, const void* entry, int /*copy*/) {
    // Working on a local copy keeps an object loaded just for cloning out of the caller's entry.
    // That is also why its reference has to be dropped here, after Clone or when Clone fails.
    CNeoIDEntry source = *static_cast<const CNeoIDEntry*>(entry);
    CNeoPersist* original = source.fObject;
    bool loadedHere = false;
    if (original == nullptr && source.fID != 0) {
        original = ResolveIndexEntry(&source, nullptr);
        loadedHere = original != nullptr;
    }
    if (original == nullptr) {
        // With no object to clone, the ID alone is kept. The mark is set to 0, since the source's
        // record is not this entry's own.
        fEntries[index] = CNeoIDEntry{source.fID, nullptr, 0};
        return;
    }
    CNeoPersist* copy = nullptr;
    CNeoFailure::Guard([&] { copy = original->Clone(); },
                       [&] {
                           if (loadedHere) DropObject(original, nullptr);
                       });
    if (loadedHere) DropObject(original, nullptr);
    if (copy == nullptr) return;
    // In a stored leaf the clone needs a record of its own before the entry is filled, because the
    // entry takes its ID and mark from the clone and not from the source.
    if (fMark != 0) {
        copy->fParent = this;
        CNeoFailure::Guard([&] { copy->AddToFile(); },
                           [&] {
                               copy->fParent = nullptr;
                               copy->ReleaseRef();
                           });
    }
    fEntries[index] = CNeoIDEntry{copy->fID, copy, copy->fMark};
}

// --- CNeoScalarIndex, CNeoLongIndex ----------------------------------------

namespace {

// The signedness of Key picks the value type, so the one template converts attributes for both
// indexes.
template <typename Key>
constexpr uint32_t kKeyValueType = std::is_signed_v<Key> ? kValueLong : kValueULong;

template <typename Key>
Key ReadKeyValue(CNeoStream* stream) {
    if constexpr (std::is_signed_v<Key>) {
        return stream->ReadLong(kNeoNullTag);
    } else {
        return stream->ReadULong(kNeoNullTag);
    }
}

template <typename Key>
void WriteKeyValue(CNeoStream* stream, Key key) {
    if constexpr (std::is_signed_v<Key>) {
        stream->WriteLong(key, kNeoNullTag);
    } else {
        stream->WriteULong(key, kNeoNullTag);
    }
}

// Writes a 32-bit value held as sourceType at out as type; "long" and "ul~g"
// take the bits as they are.
void Answer32(const void* source, uint32_t sourceType, uint32_t type, void* out) {
    if (type == kValueLong || type == kValueULong) {
        std::memcpy(out, source, sizeof(uint32_t));
    } else {
        ConvertValue(source, sourceType, out, type);
    }
}

}  // namespace

template <typename Key>
CNeoScalarIndex<Key>::CNeoScalarIndex() : CNeoArrayNode(0, true, nullptr) {}

// Like the ID leaf, this reserves the space of a full node; the 4 is the size of the key.
template <typename Key>
int32_t CNeoScalarIndex<Key>::StoredLength(const CNeoFormat* format) {
    return CNeoArrayNode::StoredLength(format) + kCapacity * (IDSizeOf(format) + 4);
}

template <typename Key>
void CNeoScalarIndex<Key>::Read(CNeoStream* stream, uint32_t tag) {
    CNeoArrayNode::Read(stream, tag);
    for (int16_t i = 0; i < fCount; ++i) {
        // ID before key: WriteEntryTo writes them in this order, and InsertFromStream depends on
        // it too.
        fEntries[i].fID = stream->ReadInteger(kNeoNullTag);
        fEntries[i].fKey = ReadKeyValue<Key>(stream);
    }
}

template <typename Key>
void CNeoScalarIndex<Key>::Write(CNeoStream* stream, uint32_t tag) {
    CNeoArrayNode::Write(stream, tag);
    for (int16_t i = 0; i < fCount; ++i) WriteEntryTo(i, stream);
}

// The stream holds no object here, just ID and key, so there is nothing to create or add to the
// file and the mode makes no difference.
template <typename Key>
CNeoIndexNode* CNeoScalarIndex<Key>::InsertFromStream(int16_t index, CNeoStream* stream, int /*mode*/) {
    Entry entry;
    entry.fID = stream->ReadInteger(kNeoNullTag);
    entry.fKey = ReadKeyValue<Key>(stream);
    return InsertAt(index, &entry, 0);
}

template <typename Key>
void CNeoScalarIndex<Key>::WriteEntryTo(int16_t index, CNeoStream* stream) {
    if (index < 0 || index >= fCount) return;
    stream->WriteInteger(fEntries[index].fID, kNeoNullTag);
    WriteKeyValue(stream, fEntries[index].fKey);
}

// Entries hold no object pointers to compare, so the answer is -1 for any object, including one
// whose ID is in the leaf.
template <typename Key>
int16_t CNeoScalarIndex<Key>::IndexOfObject(CNeoPersist* /*object*/) {
    return -1;
}

template <typename Key>
void* CNeoScalarIndex<Key>::EntryAt(int16_t index) {
    return &fEntries[index];
}

template <typename Key>
bool CNeoScalarIndex<Key>::GetEntryAttribute(int16_t index, uint32_t tag, uint32_t type, void* value) {
    if (index < 0 || index >= fCount) return false;
    // Key and ID come straight from the entry. Any other tag costs a lookup of the object by ID,
    // and answers false when there is none.
    if (tag == CurrentKeyTag) {
        Answer32(&fEntries[index].fKey, kKeyValueType<Key>, type, value);
        return true;
    }
    if (tag == DatabaseSelect::kIDKind) {
        Answer32(&fEntries[index].fID, kValueLong, type, value);
        return true;
    }
    CNeoPersist* object = ObjectAt(index);
    return object != nullptr && object->GetAttribute(tag, type, value);
}

template <typename Key>
CNeoPersist* CNeoScalarIndex<Key>::ObjectAt(int16_t index) {
    if (index < 0 || index >= fCount) return nullptr;
    return FetchObjectById(&fEntries[index].fID);
}

template <typename Key>
CNeoIndexNode* CNeoScalarIndex<Key>::InsertObject(int16_t index, CNeoPersist* object) {
    if (object == nullptr) return nullptr;
    // Set before the attribute is read, so that the whole insertion, and not just InsertAt, runs
    // under this index's class.
    SavedValue<int32_t> indexClass(&CurrentIndexClass, ClassId());
    Entry entry;
    entry.fID = object->fID;
    Key key = 0;
    bool readable = false;
    // A value that does not convert to the key's type enters as 0.
    CNeoFailure::Try([&] { readable = object->GetAttribute(CurrentKeyTag, kKeyValueType<Key>, &key); });
    // The flag decides, not the variable, so whatever a failed conversion left in key is ignored.
    // Such objects are grouped under key 0 and told apart by their IDs. The entry takes no
    // reference to the object.
    entry.fKey = readable ? key : 0;
    return InsertAt(index, &entry, 0);
}

// Entries are plain values that own nothing, so moving and copying are the same assignment and the
// copy argument can be ignored.
template <typename Key>
void CNeoScalarIndex<Key>::SetEntry(int16_t index, const void* entry, int /*copy*/) {
    fEntries[index] = *static_cast<const Entry*>(entry);
}

template <typename Key>
void CNeoScalarIndex<Key>::CopyEntry(int16_t index, const void* entry, int /*copy*/) {
    fEntries[index] = *static_cast<const Entry*>(entry);
}

// The header declares these two instantiations extern, so the member definitions above are
// compiled here for all users. Another key type needs a line both here and in the header.
template class CNeoScalarIndex<int32_t>;
template class CNeoScalarIndex<uint32_t>;

CNeoPersist* CNeoLongIndex::New() { return new CNeoLongIndex(); }
