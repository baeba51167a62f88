/*
 * Manages an owner's collection as a tree that is loaded only when needed: fRoot is the loaded
 * root, fRootMark its stored place and fCount the number of entries. Work on the tree starts from
 * GetRoot, which returns, fetches or creates the root, and runs with the current class and
 * database values set by PartScope. A new root enters through TakeRoot, so that fRootMark follows
 * it. Changes to the stored fields are reported to the owner through Changed, because the record
 * is saved among the owner's fields. AddObject settles the location from the first object, and
 * emptying the part through RemoveObject or Clear clears it.
 */
#include "objectdb/classes/PartRef.h"

#include "core/SavedValue.h"
#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/Format.h"
#include "objectdb/base/MetaClass.h"
#include "objectdb/classes/Location.h"
#include "objectdb/classes/PartCursor.h"
#include "objectdb/indexes/IndexNode.h"
#include "objectdb/indexes/ObjectServices.h"
#include "objectdb/indexes/Select.h"
#include "objectdb/objects/PersistentMemory.h"

namespace {

constexpr uint32_t kNullKeyTag = NeoCode("null");
constexpr uint32_t kIDKeyTag = NeoCode("ID  ");

// A key for object made by the key maker of CurrentIndexClass, or null.
DatabaseSelect* MakePartKey(CNeoPersist* object) {
    // A PartScope must be open, since it sets CurrentIndexClass to the part's list class; without
    // it the key would be made for whatever class was current. The caller owns the result.
    CNeoMetaClass* meta = CNeoMetaClass::FromClassId(CurrentIndexClass);
    if (meta == nullptr || meta->fKeyMaker == nullptr) return nullptr;
    return reinterpret_cast<DatabaseSelect*>(meta->fKeyMaker(CNeoPersist::kKeySelector, object, 0, 0));
}

// Deletes a key on every exit.
struct KeyHolder {
    explicit KeyHolder(DatabaseSelect* key) : fKey(key) {}
    ~KeyHolder() { delete fKey; }
    // A copied holder would delete the same key twice.
    KeyHolder(const KeyHolder&) = delete;
    KeyHolder& operator=(const KeyHolder&) = delete;
    DatabaseSelect* fKey;
};

}  // namespace

// --- PartScope ----------------------------------------------------------------

PartScope::PartScope(CNeoPartRef* part, bool objects)
    : fDatabase(CurrentDatabase),
      fIndexDatabase(CurrentIndexDatabase),
      fClassId(CurrentClassId),
      fIndexClass(CurrentIndexClass),
      fKeyTag(CurrentKeyTag),
      fObjects(objects) {
    if (objects) {
        // Both databases are found before any current value changes: OwnerDatabase falls back on
        // CurrentDatabase when there is no owner. If a lookup throws, the destructor does not run,
        // but there is nothing to restore yet.
        ObjectDatabase* owner = part->OwnerDatabase();
        ObjectDatabase* index = part->IndexDatabase();
        CurrentDatabase = owner;
        CurrentIndexDatabase = index;
        CurrentClassId = part->fElementClass;
    }
    CurrentIndexClass = part->fListClass;
    CurrentKeyTag = part->fKeyTag;
}

PartScope::~PartScope() {
    // Only what the constructor set is put back. Scopes may nest, as when AddObject calls a method
    // that opens its own, and must end in reverse order.
    if (fObjects) {
        CurrentDatabase = fDatabase;
        CurrentIndexDatabase = fIndexDatabase;
        CurrentClassId = fClassId;
    }
    CurrentIndexClass = fIndexClass;
    CurrentKeyTag = fKeyTag;
}

// --- CNeoPartRef --------------------------------------------------------------

CNeoPartRef::CNeoPartRef(CNeoPersist* owner, int32_t listClass, uint32_t keyTag, int32_t elementClass,
                         bool duplicates, bool sequence)
    : fElementClass(elementClass), fListClass(listClass), fKeyTag(keyTag), fOwner(owner) {
    if (duplicates) fFlags |= kDuplicates;
    if (sequence) fFlags |= kSequence;
    if (fListClass == kDefaultListClass && fKeyTag == kNullKeyTag) fKeyTag = kIDKeyTag;
    // The owner is held by a plain pointer. The part lives inside it, so a counted reference would
    // keep the owner alive for ever.
    fLocation.fHolder = owner;
}

CNeoPartRef::~CNeoPartRef() {
    DropRoot();
    fLocation.fObject.Reset();
}

ObjectDatabase* CNeoPartRef::OwnerDatabase() const {
    return (fOwner != nullptr ? fOwner->Database() : CurrentDatabase);
}

// The location is resolved with the owner's database current, as its ID is relative to that
// database. No location, or one that yields no database, means the objects live with the owner.
ObjectDatabase* CNeoPartRef::IndexDatabase() {
    if (fLocation.fID != 0 || !fLocation.fObject.IsNull()) {
        CurrentDatabaseScope scope(OwnerDatabase());
        if (CNeoContainerLocation* location = fLocation.Get()) {
            if (ObjectDatabase* database = location->GetCheckedDatabase()) return database;
        }
    }
    return OwnerDatabase();
}

void CNeoPartRef::Changed() {
    if (fOwner != nullptr) fOwner->ApplyStateEvent(CNeoPersist::kEventModified);
}

// Overwrites fRoot without releasing the former root, so callers must not count on this to free
// it. The mark is copied at once; a root that gets its mark later needs fRootMark updated again,
// as AddToFile does.
void CNeoPartRef::TakeRoot(CNeoIndexNode* replacement) {
    fRoot = replacement;
    replacement->fParent = fOwner;
    replacement->fID = fListClass;
    fRootMark = replacement->fMark;
}

void CNeoPartRef::DropRoot() {
    CNeoIndexNode* root = fRoot;
    if (root == nullptr) return;
    // The field is cleared before the release, so nothing that runs during it can find a dying
    // root here. Cutting fParent keeps a root that others still hold from pointing at the owner.
    // fRootMark stays, so GetRoot can load the tree again.
    fRoot = nullptr;
    root->fParent = nullptr;
    root->ReleaseRef();
}

void CNeoPartRef::ClearLocation() {
    fLocation.fObject.Reset();
    // Only the ID is stored, so dropping the cached object alone does not mark the owner as
    // modified.
    if (fLocation.fID != 0) {
        fLocation.fID = 0;
        Changed();
    }
}

void CNeoPartRef::KeepLocation(CNeoContainerLocation* location) {
    ObjectDatabase* owner = OwnerDatabase();
    // ID 0 stands for the owner's own database, so a location that names it is not kept.
    if (location == nullptr || location->TargetDatabase() == owner) {
        ClearLocation();
        return;
    }
    // The holder adopts the reference that LocationIn returns and releases it on each path out.
    ObjectRef<CNeoLocation> kept(location->LocationIn(owner), kAdoptRef);
    auto* container = dynamic_cast<CNeoContainerLocation*>(kept.Get());
    if (container == nullptr) {
        ClearLocation();
        return;
    }
    fLocation.Set(container);
    // Keeping the same location again leaves the owner unmodified.
    if (fLocation.fID != container->fID) {
        fLocation.fID = container->fID;
        Changed();
    }
}

void CNeoPartRef::NormaliseLocation() {
    CurrentDatabaseScope scope(OwnerDatabase());
    KeepLocation(fLocation.Get());
}

void CNeoPartRef::SetLocation(CNeoContainerLocation* location) {
    CurrentDatabaseScope scope(OwnerDatabase());
    KeepLocation(location);
}

int32_t CNeoPartRef::StoredLength(const CNeoFormat* format) {
    // The sum must match the fields that Read and Write handle. With marks, IDs and tags of 4
    // bytes, all optional fields stored and version 0x501, it is 4 + 4 + 4 + 4 + 4 + 2 + 4 = 26.
    int32_t length = 4 + format->fMarkSize;
    if (format->fPartClassStored) length += format->fIDSize;
    if (format->fPartKeyStored) length += format->fTagSize;
    if (format->fPartElementStored) length += format->fIDSize;
    if (format->fFormatVersion >= 0x500) length += 2;
    if (format->fFormatVersion >= 0x501) length += format->fIDSize;
    return length;
}

void CNeoPartRef::Read(CNeoStream* stream) {
    const CNeoFormat* format = FormatOrCurrent(stream != nullptr ? stream->Format() : nullptr);
    // Everything is read before anything changes, so that a short record
    // leaves the part as it was.
    const int32_t count = stream->ReadLong(kCountTag);
    uint32_t mark = 0;
    stream->ReadMark(mark, kNeoNullTag);
    // A format that does not store one of these fields gives its default: list class 11, key tag
    // "null", element class 1.
    const int32_t listClass = format->fPartClassStored ? stream->ReadInteger(kListClassTag) : kDefaultListClass;
    const uint32_t keyTag = format->fPartKeyStored ? stream->ReadUnsignedInteger(kKeyTagTag) : kNullKeyTag;
    const int32_t elementClass =
        format->fPartElementStored ? stream->ReadInteger(kElementClassTag) : kDefaultElementClass;
    // Starting from the present flags keeps kLocked, which is not stored. Flags 0x03 read with
    // sequence true and duplicates false give 0x01 | 0x04 = 0x05. Before version 0x500 all flags
    // stay as they are.
    uint8_t flags = fFlags;
    if (format->fFormatVersion >= 0x500) {
        const bool sequence = stream->ReadBoolean(kSequenceTag);
        const bool duplicates = stream->ReadBoolean(kDuplicatesTag);
        flags = static_cast<uint8_t>((flags & ~(kSequence | kDuplicates)) | (sequence ? kSequence : 0) |
                                     (duplicates ? kDuplicates : 0));
    }
    const bool hasLocation = format->fFormatVersion > 0x500;
    const int32_t locationID = hasLocation ? stream->ReadInteger(kLocationTag) : fLocation.fID;
    // A negative count is damage: lists take it as a position bound.
    if (count < 0) CNeoFailure::FailBadData();

    // The loaded root belongs to the old record. GetRoot fetches the new tree from the new mark
    // when it is first needed.
    DropRoot();
    if (hasLocation) fLocation.fObject.Reset();
    fCount = count;
    fRootMark = mark;
    fListClass = listClass;
    fKeyTag = keyTag;
    fElementClass = elementClass;
    fFlags = flags;
    fLocation.fID = locationID;
}

void CNeoPartRef::Write(CNeoStream* stream) {
    const CNeoFormat* format = FormatOrCurrent(stream != nullptr ? stream->Format() : nullptr);
    // The cached location may have been given another ID since it was kept, so the field is
    // brought up to date before it is written.
    if (!fLocation.fObject.IsNull() && fLocation.fObject->fID != fLocation.fID) {
        fLocation.fID = fLocation.fObject->fID;
        Changed();
    }
    // The order of the fields is the one Read expects; a change to either must be made in both,
    // and in StoredLength.
    stream->WriteLong(fCount, kCountTag);
    stream->WriteMark(fRootMark, kNeoNullTag);
    if (format->fPartClassStored) stream->WriteInteger(fListClass, kListClassTag);
    if (format->fPartKeyStored) stream->WriteUnsignedInteger(fKeyTag, kKeyTagTag);
    if (format->fPartElementStored) stream->WriteInteger(fElementClass, kElementClassTag);
    if (format->fFormatVersion >= 0x500) {
        stream->WriteBoolean(Sequence(), kSequenceTag);
        stream->WriteBoolean(Duplicates(), kDuplicatesTag);
    }
    if (format->fFormatVersion > 0x500) stream->WriteInteger(fLocation.fID, kLocationTag);
}

CNeoIndexNode* CNeoPartRef::GetRoot(bool create) {
    if (fRoot != nullptr) return fRoot;
    if (fRootMark != 0) {
        CurrentDatabaseScope scope(OwnerDatabase());
        SavedValue<int32_t> indexClass(&CurrentIndexClass, fListClass);
        // The fetched reference becomes the part's own, which DropRoot later releases.
        CNeoIndexNode* root = CNeoIndexNode::FetchNode(fListClass, fRootMark, nullptr, fListClass);
        root->fParent = fOwner;
        fRoot = root;
        return root;
    }
    if (!create) return nullptr;
    CNeoMetaClass* meta = CNeoMetaClass::FromClassId(fListClass);
    CNeoPersist* made = meta != nullptr && meta->fFactory != nullptr ? meta->fFactory() : nullptr;
    auto* root = dynamic_cast<CNeoIndexNode*>(made);
    if (root == nullptr) {
        // The factory made something that is not an index node; it is released before the failure
        // is raised.
        if (made != nullptr) made->ReleaseRef();
        CNeoFailure::Fail(CNeoFailure::kMemoryExhausted);
    }
    root->SetLeaf(true);
    root->SetRoot(true);
    root->fParent = fOwner;
    root->fID = fListClass;
    // A stored owner needs a stored root, as its record names the tree by mark. fRoot is set only
    // after this succeeds, so a failure leaves the part without a half-made tree.
    if (fOwner != nullptr && fOwner->fMark != 0) {
        try {
            CurrentDatabaseScope scope(OwnerDatabase());
            root->AddToFile();
        } catch (...) {
            root->fParent = nullptr;
            root->ReleaseRef();
            throw;
        }
    }
    fRoot = root;
    fRootMark = root->fMark;
    Changed();
    return root;
}

void CNeoPartRef::AddObject(CNeoPersist* object) {
    if (object == nullptr) return;
    ObjectRef<CNeoPersist> holdObject(object);
    PartScope scope(this, true);
    CNeoIndexNode* root = GetRoot(true);
    ObjectRef<CNeoPersist> holdRoot(root);
    ObjectDatabase* owner = OwnerDatabase();
    // Only an empty part takes its location from the object's database; later objects do not move
    // it.
    if (fCount == 0) {
        ObjectDatabase* home = object->Database();
        if (home != nullptr && home != owner) {
            KeepLocation(dynamic_cast<CNeoContainerLocation*>(home->GetLocation()));
            // The scope chose the index database before the location was known, so it is chosen
            // again. The scope's destructor still restores the value from before the call.
            CurrentIndexDatabase = IndexDatabase();
        }
    }
    if (object->fMark == 0 && owner != nullptr) {
        CNeoIndexNode* last = root->LastLeaf();
        if (last != nullptr && last->fMark != 0 && !last->ApplyDescends()) owner->AddObject(object, 1, 0);
    }
    CNeoIndexNode* leaf = nullptr;
    int16_t index = 0;
    if (Sequence()) {
        // A sequence always appends. The index is read after InsertionLeaf because that may answer
        // a leaf other than the last one.
        leaf = CNeoIndexNode::InsertionLeaf(root->LastLeaf(), root, CurrentIndexClass);
        index = leaf->Count();
    } else {
        KeyHolder key(MakePartKey(object));
        int32_t relation = 0;
        int32_t result = 0;
        leaf = root->Search(key.fKey, index, relation, result);
        // Without a leaf there was nothing to compare with, so the relation must not pass for a
        // match.
        if (leaf == nullptr) relation = 0;
        leaf = CNeoIndexNode::InsertionLeaf(leaf, root, CurrentIndexClass);
        // Relation 2 is an exact match. Without kDuplicates the call ends here, with the count and
        // the owner unchanged.
        if (relation == 2 && !Duplicates()) return;
    }
    // A non-null answer is the tree's new root. The count goes up only after the insertion, so an
    // exception leaves it as it was.
    if (CNeoIndexNode* replacement = leaf->InsertObject(index, object)) TakeRoot(replacement);
    Changed();
    ++fCount;
}

void CNeoPartRef::RemoveObject(CNeoPersist* object) {
    if (object == nullptr) return;
    ObjectRef<CNeoPersist> holdObject(object);
    {
        PartScope scope(this, true);
        CNeoIndexNode* root = GetRoot(false);
        if (root == nullptr) return;
        ObjectRef<CNeoPersist> holdRoot(root);
        KeyHolder key(MakePartKey(object));
        if (Sequence()) {
            // The cursor is not restarted, since SeekObject places it. One call removes one entry,
            // even when the object is listed more than once.
            CNeoPartCursor cursor(CurrentDatabase, this, nullptr, 1, 0, false);
            if (cursor.SeekObject(key.fKey, object)) RemoveAt(cursor.fNode, cursor.fIndex, object);
        } else {
            int16_t index = 0;
            CNeoIndexNode* leaf = root->FindExact(key.fKey, index);
            if (leaf != nullptr) RemoveAt(leaf, index, object);
        }
    }
    // The inner block has ended, so the tree's scope and references are gone before the location
    // that named the objects' database is dropped.
    if (fCount == 0) {
        fLocation.Drop();
        ClearLocation();
    }
}

void CNeoPartRef::InsertAt(CNeoPersist* object, CNeoIndexNode* node, int16_t index) {
    // Unlike AddObject, this makes no key search, no duplicate check and no choice of location;
    // the caller answers for the position.
    PartScope scope(this, true);
    if (node == nullptr) {
        CNeoIndexNode* root = GetRoot(true);
        node = root->Leaf() ? root : root->FirstLeaf();
        index = 0;
    }
    ObjectRef<CNeoPersist> holdNode(node);
    if (CNeoIndexNode* replacement = node->InsertObject(index, object)) TakeRoot(replacement);
    Changed();
    ++fCount;
}

void CNeoPartRef::RemoveAt(CNeoIndexNode* node, int16_t index, CNeoPersist* object) {
    PartScope scope(this, true);
    // The root's own reference may go with an emptied tree; this one keeps it
    // alive until the part has let go of it.
    ObjectRef<CNeoPersist> holdRoot(fRoot);
    // Remembered because fRoot may be replaced through ReplaceChild while the tree removes the
    // entry.
    CNeoIndexNode* const oldRoot = fRoot;
    CNeoIndexNode* replacement = object != nullptr ? CNeoIndexNode::RemoveObjectAt(node, index, object)
                                                   : node->RemoveEntry(index);
    --fCount;
    if (replacement != nullptr && replacement != oldRoot) TakeRoot(replacement);
    // Removing the last entry of a single leaf takes the count from 1 to 0, cuts the root and sets
    // the mark to 0, so the next GetRoot(true) starts a new tree. If a root remains, its mark is
    // kept.
    if (fCount <= 0) {
        fCount = 0;
        if (fRoot != nullptr && fRoot == oldRoot && fRoot->Count() == 0) {
            // The emptied root gave up the part's reference when it left the
            // tree; only the link remains to be cut.
            fRoot->fParent = nullptr;
            fRoot = nullptr;
        }
        fRootMark = fRoot != nullptr ? fRoot->fMark : 0;
    }
    Changed();
}

void CNeoPartRef::Clear() {
    CNeoIndexNode* root = fRoot;
    // A tree that is stored but not loaded must be fetched first, or it could not be removed from
    // the file.
    if (root == nullptr && fRootMark != 0) root = GetRoot(false);
    // Noted before the fields are zeroed, so that clearing an empty part does not mark its owner
    // as modified.
    const bool changed = root != nullptr || fCount != 0 || fRootMark != 0;
    if (root != nullptr) {
        try {
            if (root->fMark != 0) {
                PartScope scope(this, false);
                ObjectRef<CNeoPersist> hold(root);
                root->RemoveFromFile();
            }
        } catch (...) {
            // Even when the removal fails, the part lets go of the tree and its mark before
            // passing the exception on.
            fRootMark = 0;
            DropRoot();
            throw;
        }
        fRootMark = 0;
        DropRoot();
    }
    fRootMark = 0;
    fCount = 0;
    fLocation.Drop();
    ClearLocation();
    if (changed) Changed();
}

void CNeoPartRef::CopyFrom(CNeoPartRef& other) {
    if (&other == this) return;
    Clear();
    fListClass = other.fListClass;
    fElementClass = other.fElementClass;
    fKeyTag = other.fKeyTag;
    fLocation.fID = other.fLocation.fID;
    // A stored source keeps its tree and its entries are copied one by one. A source tree without
    // a mark is moved instead, which leaves the source empty.
    if (other.fRootMark != 0) {
        struct Copy {
            CNeoPartRef* fTarget;
            static int32_t Visit(CNeoIndexNode* leaf, int16_t index, uintptr_t, void* data) {
                CNeoPartRef* target = static_cast<Copy*>(data)->fTarget;
                CNeoPersist* object = leaf->ObjectAt(index);
                if (object == nullptr) return 0;
                CNeoIndexNode* last = nullptr;
                int16_t at = 0;
                // Each object goes after the last entry, so the copy keeps the source's order. For
                // the first one there is no root, and InsertAt makes it from a null node.
                if (target->fRoot != nullptr) {
                    SavedValue<int32_t> indexClass(&CurrentIndexClass, target->fListClass);
                    last = target->fRoot->Leaf() ? target->fRoot : target->fRoot->LastLeaf();
                    at = last != nullptr ? last->Count() : int16_t{0};
                }
                target->InsertAt(object, last, at);
                return 0;
            }
        } copy{this};
        other.ForEach(&Copy::Visit, &copy);
    } else if (other.fRoot != nullptr) {
        CNeoIndexNode* root = other.fRoot;
        const int32_t count = other.fCount;
        // The root's reference moves to this part, so it is neither added nor released; clearing
        // the source's pointer keeps it from releasing the tree later.
        other.fRoot = nullptr;
        other.fCount = 0;
        other.Changed();
        fRoot = root;
        root->fParent = fOwner;
        root->fID = fListClass;
        fCount = count;
        if (root->fMark == 0) {
            CurrentDatabaseScope scope(OwnerDatabase());
            root->AddToFile();
        }
        fRootMark = root->fMark;
    }
    Changed();
}

CNeoPartCursor* CNeoPartRef::NewCursor(DatabaseSelect* select, uint8_t direction, int32_t spare) {
    CurrentDatabaseScope scope(OwnerDatabase());
    auto* cursor = new CNeoPartCursor(OwnerDatabase(), this, select, direction, spare, false);
    try {
        // If the first positioning fails, deleting the cursor also gives back its reference on the
        // owner.
        cursor->Restart();
    } catch (...) {
        delete cursor;
        throw;
    }
    return cursor;
}

int32_t CNeoPartRef::ForEach(CNeoCursorFunction function, void* data) {
    CNeoPartCursor cursor(OwnerDatabase(), this, nullptr, 1, 0, true);
    return cursor.ForEach(function, data);
}

int32_t CNeoPartRef::Apply(CNeoPersist::CNeoApplyFunction function, void* data, bool load, uintptr_t extra) {
    PartScope scope(this, true);
    CNeoIndexNode* root = fRoot;
    if (root == nullptr && load) root = GetRoot(false);
    if (root == nullptr) return 0;
    // Keeps the root alive even if the function makes the part let go of it.
    ObjectRef<CNeoPersist> hold(root);
    return root->Apply(function, 0, extra, data);
}

bool CNeoPartRef::ReplaceChild(CNeoPersist* old, CNeoPersist* replacement) {
    // Compares with the loaded root only; a tree that is stored but not loaded answers false.
    if (old == nullptr || old != fRoot) return false;
    auto* node = dynamic_cast<CNeoIndexNode*>(replacement);
    if (node != nullptr) {
        TakeRoot(node);
    } else {
        // Without a node to replace it, the part is left with no tree. The link is cut but the
        // reference is not released here.
        fRoot->fParent = nullptr;
        fRoot = nullptr;
        fRootMark = 0;
    }
    Changed();
    return true;
}

void CNeoPartRef::AddToFile() {
    if (Locked() || fRoot == nullptr) return;
    {
        CurrentDatabaseScope scope(OwnerDatabase());
        SavedValue<int32_t> indexClass(&CurrentIndexClass, fListClass);
        if (fRoot->fMark == 0) fRoot->AddToFile();
    }
    // Storing the root may have given it a mark, which the owner's record must now carry.
    if (fRootMark != fRoot->fMark) {
        fRootMark = fRoot->fMark;
        Changed();
    }
    NormaliseLocation();
}

void CNeoPartRef::RemoveFromFile() {
    if (Locked()) return;
    CNeoIndexNode* root = GetRoot(false);
    NormaliseLocation();
    if (fLocation.fObject.IsNull() && fLocation.fID == 0 && fCount > 0 && CurrentDatabase != nullptr) {
        CurrentDatabaseScope scope(OwnerDatabase());
        KeepLocation(dynamic_cast<CNeoContainerLocation*>(CurrentDatabase->GetLocation()));
    }
    if (root == nullptr) return;
    ObjectRef<CNeoPersist> hold(root);
    try {
        SavedValue<int32_t> indexClass(&CurrentIndexClass, fListClass);
        if (root->fMark != 0) root->RemoveFromFile();
    } catch (...) {
        // The mark is cleared on failure as well as on success. The root stays loaded in fRoot, so
        // a later AddToFile can store the tree again.
        fRootMark = 0;
        throw;
    }
    fRootMark = 0;
}

bool CNeoPartRef::Commit(CNeoStream* stream, bool force, bool compact, bool descend) {
    // Without force, a tree that is not loaded is left alone and the answer is false.
    if (fRoot == nullptr && force) GetRoot(false);
    if (fRoot == nullptr) return false;
    ObjectRef<CNeoPersist> hold(fRoot);
    bool answer = false;
    {
        PartScope scope(this, false);
        answer = fRoot->Commit(stream, force, compact, descend);
    }
    // Compacting can move the root. The owner then holds an outdated mark, so it is marked as
    // modified and the answer is true whatever the tree answered.
    if (compact && fRoot != nullptr && fRoot->fMark != fRootMark) {
        fRootMark = fRoot->fMark;
        Changed();
        return true;
    }
    return answer;
}

uint32_t CNeoPartRef::Resize(const CNeoFormat* before, const CNeoFormat* after) {
    CNeoIndexNode* root = GetRoot(false);
    if (root == nullptr) return 0;
    ObjectRef<CNeoPersist> hold(root);
    uint32_t position = 0;
    {
        PartScope scope(this, false);
        position = root->Resize(before, after);
    }
    // Position 0 gives no new place, so the old mark stays.
    if (position != 0 && position != fRootMark) {
        fRootMark = position;
        Changed();
    }
    return position;
}

bool CNeoPartRef::Purge(int32_t& amount) {
    if (fRoot == nullptr) return true;
    CNeoIndexNode* root = fRoot;
    bool purged = false;
    {
        PartScope scope(this, false);
        // A root that is purged gives up this part's reference and is gone.
        purged = root->Purge(amount);
    }
    // Only the pointer is cleared, since a second release would be one too many. fRootMark stays,
    // so the tree can be loaded again, and the owner is not modified.
    if (purged) fRoot = nullptr;
    // The cached location is given up only from pass 5 on, and only while amount is still above 0.
    if (amount > 0 && PersistentPurgePass > 4) fLocation.Drop();
    return purged;
}

// Lets go of memory only: the file, the count and fRootMark are untouched, and the owner is not
// marked as modified.
void CNeoPartRef::Forget() {
    fLocation.fObject.Reset();
    DropRoot();
    fLocation.fID = 0;
}

bool CNeoPartRef::SetLocked(bool flag) {
    const bool old = Locked();
    // The lock makes AddToFile and RemoveFromFile return at once; adding and removing objects does
    // not consult it. The old value lets a caller restore the earlier state.
    fFlags = static_cast<uint8_t>(flag ? (fFlags | kLocked) : (fFlags & ~kLocked));
    return old;
}
