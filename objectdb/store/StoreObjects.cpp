// The object store's object, class and location operations: adding, finding
// and removing objects, entering classes, walks, copying into another
// database, and what a database knows of the locations of other databases.
#include <algorithm>

#include "core/SavedValue.h"
#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/MetaClass.h"
#include "objectdb/classes/ClassIndex.h"
#include "objectdb/classes/ClassIterator.h"
#include "objectdb/classes/ClassSearch.h"
#include "objectdb/classes/Location.h"
#include "objectdb/classes/PartCursor.h"
#include "objectdb/classes/Query.h"
#include "objectdb/indexes/Cursor.h"
#include "objectdb/indexes/FreeList.h"
#include "objectdb/indexes/IDKey.h"
#include "objectdb/indexes/ObjectServices.h"
#include "objectdb/store/ObjectStore.h"

namespace {

// The location a database's stream is at, as a container location.
CNeoContainerLocation* OwnLocation(CNeoObjectStore* database) {
    // The result is borrowed: callers use it without releasing it. It is null for a null database
    // and for a location of another kind, so each caller tests it.
    return database != nullptr ? dynamic_cast<CNeoContainerLocation*>(database->GetLocation()) : nullptr;
}

}  // namespace

// --- Objects ----------------------------------------------------------------

void CNeoObjectStore::AddObject(CNeoPersist* object, int32_t /*ignored*/, int32_t /*flags*/) {
    if (object == nullptr) return;
    // The CNeoClass calls take no store argument and work on the current database, so the scope
    // has to be in place before them. Other methods here open one for the same reason.
    CurrentDatabaseScope scope(this);
    ValueOnExit<uint8_t> headerChanged(&fHeaderChanged, 1);
    // A caller's nonzero ID is kept; CopyObject relies on this for its placeholder. NewIDs moves
    // fNextID, a header field, hence the changed mark.
    if (object->fID == 0) object->fID = NewIDs(1);
    CNeoClass::AddObject(object, nullptr);
    SpillChanges();
}

void CNeoObjectStore::AddForeignObject(CNeoPersist* object) {
    if (object == nullptr) return;
    // Asked before the scope opens: for an object without a holder, Database answers with the
    // current database, which here is still the caller's. Below the scope it would be this one.
    CNeoObjectStore* home = StoreOf(object->Database());
    CurrentDatabaseScope scope(this);
    ValueOnExit<uint8_t> headerChanged(&fHeaderChanged, 1);
    if (home != nullptr && home != this) {
        if (CNeoContainerLocation* location = OwnLocation(home)) {
            CNeoLocation* known = location->LocationIn(this);
            if (known != nullptr) known->ReleaseRef();
        }
    }
    CNeoClass::AddObject(object, home != this ? home : nullptr);
}

CNeoPersist* CNeoObjectStore::FindObject(int32_t classId, DatabaseSelect* key, bool deep, CNeoFindVisitor visitor,
                                         void* data, int16_t argument) {
    CurrentDatabaseScope scope(this);
    SpillChanges();
    return FindObjects(classId, key, deep, visitor, data, argument);
}

CNeoObjectStore* CNeoObjectStore::GetContainer(CNeoPersist* object) {
    CurrentDatabaseScope scope(this);
    // The store's own container is the default. A class entry overrides it when it has a loaded
    // location or at least an ID; an entry with neither counts as unset.
    LocationRef* reference = &fContainerLocation;
    // Keeps the class-index leaf while its entry's reference is in use.
    ObjectRef<CNeoPersist> leafHold;
    if (object != nullptr) {
        int16_t index = 0;
        CNeoClass* leaf = CNeoClass::FindClassEntry(object->ClassId(), index, false);
        if (leaf != nullptr) {
            leafHold.Assign(leaf);
            LocationRef& container = leaf->Entry(index).fContainer;
            if (!container.fObject.IsNull() || container.fID != 0) reference = &container;
        }
    }
    CNeoContainerLocation* location = reference->Get();
    return location != nullptr ? StoreOf(location->GetCheckedDatabase()) : nullptr;
}

void CNeoObjectStore::RemoveObject(CNeoPersist* object, int32_t flags) {
    if (object == nullptr) return;
    CNeoObjectStore* home = nullptr;
    {
        // An object without a holder belongs to this database.
        CurrentDatabaseScope scope(this);
        home = StoreOf(object->Database());
    }
    if (home != nullptr && home != this) {
        // The entry here goes first, then the object leaves its home. home was settled beforehand,
        // as the removal may change what Database answers. In the second call home is the current
        // database, so an object left without a holder counts as its own and the recursion ends.
        ForgetObject(object, flags);
        home->RemoveObject(object, flags);
        return;
    }
    CurrentDatabaseScope scope(this);
    ValueOnExit<uint8_t> headerChanged(&fHeaderChanged, 1);
    CNeoClass::RemoveObject(object);
}

void CNeoObjectStore::ForgetObject(CNeoPersist* object, int32_t /*flags*/) {
    if (object == nullptr) return;
    CurrentDatabaseScope scope(this);
    ValueOnExit<uint8_t> headerChanged(&fHeaderChanged, 1);
    CNeoClass::RemoveObject(object);
}

void CNeoObjectStore::RemoveTemporaryObjects(bool all) {
    CurrentDatabaseScope scope(this);
    SavedValue<int32_t> indexClass(&CurrentIndexClass, CNeoClass::kClassId);
    if (fClassIndexRoot == nullptr && fClassIndexRootMark == 0) return;
    ObjectRef<CNeoIndexNode> root(ClassIndexRoot(false));
    if (root.IsNull()) return;
    root->VisitLeaves(all ? 1 : 0);
}

void CNeoObjectStore::SetContainer(CNeoObjectStore* database, CNeoPersist* object, int32_t flags) {
    // The setting goes by the object's class, so it covers the other objects of that class too;
    // GetContainer looks it up the same way.
    if (object != nullptr) {
        CurrentDatabaseScope scope(this);
        CNeoClass::SetContainer(database, object->ClassId(), flags != 0);
        return;
    }
    if (database == nullptr || database == this) {
        fContainerLocation.Drop();
        fContainerLocation.fID = 0;
        return;
    }
    CNeoContainerLocation* location = OwnLocation(database);
    if (location == nullptr) return;
    CNeoLocation* known = location->LocationIn(this);
    if (known == nullptr) return;
    fContainerLocation.Set(known);
    fContainerLocation.fID = known->fID;
    // LocationIn hands over a reference. It is released last, after the store's reference is set
    // and the ID read, because it may be the one that keeps the object alive.
    known->ReleaseRef();
}

// --- Classes ----------------------------------------------------------------

bool CNeoObjectStore::EnterClass(CNeoMetaClass* metaclass) {
    if (metaclass == nullptr) return false;
    const int32_t classId = metaclass->fClassId;
    {
        CurrentDatabaseScope scope(this);
        // -1 means the class has no entry; 0 would be an entered class without objects. Returning
        // here keeps fClassCount from counting a class twice.
        if (CNeoClass::CountObjects(classId, false) != -1) return false;

        SavedValue<int32_t> indexClass(&CurrentIndexClass, CNeoClass::kClassId);
        CNeoClassEntry entry;
        entry.fClassId = classId;
        entry.fTemporary = metaclass->fSpare;
        const int16_t slots = std::clamp<int16_t>(metaclass->fIndexCount, 0, CNeoClassEntry::kMaxSlots);
        entry.fIndexCount = static_cast<uint8_t>(slots);
        for (int16_t j = 0; j < slots; ++j) {
            const CNeoMetaIndex& declared = metaclass->fIndexes[j];
            CNeoIndexSlot& slot = entry.fSlots[j];
            slot.fIndexClass = declared.fIndexClass;
            slot.fOwnerClass = declared.fOwnerClass;
            slot.fKeyTag = declared.fKeyTag;
        }

        ObjectRef<CNeoIndexNode> root(ClassIndexRoot(true));
        if (root.IsNull()) CNeoFailure::Fail(CNeoFailure::kMemoryExhausted);
        CNeoIDSelect key(classId);
        int16_t position = 0;
        int32_t outcome = 0;
        int32_t result = 0;
        CNeoIndexNode* leaf = root->Search(&key, position, outcome, result);
        if (leaf == nullptr) position = 0;
        leaf = CNeoIndexNode::InsertionLeaf(leaf, root.Get(), CNeoClass::kClassId);
        if (outcome != 2 || leaf->Count() == 0) {
            CNeoIndexNode* newRoot = leaf->InsertAt(position, &entry, 0);
            // An insertion can give back a new root; the store has to take it over or it would go
            // on searching from the old one.
            if (newRoot != nullptr) SetClassIndexRoot(newRoot, false);
        }

        // The owners of inherited indexes gain a user (counts not yet worked
        // out stay so). Done once the entry is in, so a failed insertion
        // leaves the counts as they were.
        for (int16_t j = 0; j < slots; ++j) {
            const CNeoIndexSlot& slot = entry.fSlots[j];
            if (slot.fOwnerClass == classId) continue;
            int16_t ownerIndex = 0;
            CNeoClass* owner = CNeoClass::FindClassEntry(slot.fOwnerClass, ownerIndex, false);
            if (owner == nullptr) continue;
            const int16_t k = owner->FindIndexSlot(ownerIndex, slot.fIndexClass, slot.fKeyTag);
            if (k < 0) continue;
            CNeoIndexSlot& shared = owner->Entry(ownerIndex).fSlots[k];
            // -1 marks a count not worked out. Adding to it would give 0, which reads as a known
            // count.
            if (shared.fUseCount != -1) ++shared.fUseCount;
        }

        for (int16_t p = 0; p < metaclass->fParentCount; ++p) {
            CNeoMetaClass* parent = metaclass->ParentMetaClass(p);
            if (parent == nullptr || parent->fClassId == 0) continue;
            const int32_t parentId = parent->fClassId;
            int16_t parentIndex = 0;
            CNeoClass* parentLeaf = CNeoClass::FindClassEntry(parentId, parentIndex, false);
            if (parentLeaf == nullptr) {
                // Entering the parent may in turn enter its parents, so the recursion climbs until
                // it meets an entered class or one without parents. Three new classes in a chain
                // raise fClassCount by 3, once per level. The lookup is repeated because the first
                // one found no leaf.
                if (CurrentDatabase != nullptr) StoreOf(CurrentDatabase)->EnterClass(parent);
                parentLeaf = CNeoClass::FindClassEntry(parentId, parentIndex, false);
            }
            if (parentLeaf == nullptr) CNeoFailure::FailBadData();
            parentLeaf->AddSubclass(parentIndex, classId);
        }
    }
    fHeaderChanged = 1;
    ++fClassCount;
    return true;
}

int32_t CNeoObjectStore::CountObjects(int32_t classId, int32_t flags) {
    CurrentDatabaseScope scope(this);
    // Class 0 stands for CNeoPersist. A class without an entry, which gives -1, is reported as 0,
    // so callers cannot tell it from an empty one.
    const int32_t count = CNeoClass::CountObjects(classId != 0 ? classId : CNeoPersist::kClassId, flags != 0);
    return count == -1 ? 0 : count;
}

void CNeoObjectStore::MarkClass(int32_t classId, uint8_t flag) {
    CurrentDatabaseScope scope(this);
    CNeoClass::MarkClass(classId, flag);
}

int32_t CNeoObjectStore::Apply(CNeoPersist::CNeoApplyFunction function, uintptr_t a, uintptr_t b, void* data) {
    CurrentDatabaseScope scope(this);
    // The low 16 bits of b decide whether roots not in memory are loaded: with b = 0x10000 they
    // are 0, and just the roots already there are walked.
    const bool fetch = (b & 0xFFFFu) != 0;
    {
        SavedValue<int32_t> indexClass(&CurrentIndexClass, CNeoClass::kClassId);
        CNeoIndexNode* node = fClassIndexRoot;
        if (node == nullptr && fetch && fClassIndexRootMark != 0) node = ClassIndexRoot(false);
        if (node != nullptr) {
            ObjectRef<CNeoIndexNode> hold(node);
            if (const int32_t answer = node->Apply(function, a, b, data); answer != 0) return answer;
        }
    }
    SavedValue<int32_t> indexClass(&CurrentIndexClass, CNeoFreeList::kClassId);
    CNeoIndexNode* node = fFreeListRoot;
    if (node == nullptr && fetch && fFreeListRootMark != 0) node = FreeListRoot();
    if (node == nullptr) return 0;
    ObjectRef<CNeoIndexNode> hold(node);
    return node->Apply(function, a, b, data);
}

CNeoPersist* CNeoObjectStore::ForEachObject(int32_t classId, bool deep, CNeoEntryVisitor visitor, void* data) {
    CurrentDatabaseScope scope(this);
    return CNeoClass::VisitObjects(nullptr, classId, 0, deep, visitor, data);
}

CNeoPersist* CNeoObjectStore::ScanObjects(int32_t classId, CNeoEntryVisitor visitor, void* data) {
    return ForEachObject(classId, true, visitor, data);
}

CNeoCursor* CNeoObjectStore::SearchSorted(uint32_t keyTag, int32_t classId, CNeoQuery*& query,
                                          DatabaseSelect* select, bool deep, int16_t direction, int32_t flags) {
    // Stays null unless a query has to be made for sorting, which tells the caller what stands
    // behind the cursor.
    query = nullptr;
    CurrentDatabaseScope scope(this);
    int16_t slot = 0;
    int32_t indexClass = 0;
    uint32_t indexKeyTag = 0;
    if (FindIndexForSelect(classId, select, slot, indexClass, indexKeyTag) == 0 || indexKeyTag == keyTag) {
        return NewClassIterator(classId, select, deep, direction, flags);
    }
    // The attribute's type names the index class that can sort by it.
    uint32_t type = kNeoNullTag;
    CNeoMetaClass* meta = CNeoMetaClass::FromClassId(classId);
    // The type comes from a throwaway object of the class, released at the end of the block. A
    // class without metaclass or factory leaves the null tag and fails below.
    if (CNeoPersist* probe = meta != nullptr && meta->fFactory != nullptr ? meta->fFactory() : nullptr) {
        ObjectRef<CNeoPersist> hold(probe, kAdoptRef);
        type = probe->AttributeType(keyTag);
    }
    if (type == kNeoNullTag) CNeoFailure::Fail(CNeoFailure::kUnhandledType);
    const int32_t sortClass = CNeoMetaClass::FindIndexClassByKeyTag(type);
    if (sortClass == 0) CNeoFailure::Fail(CNeoFailure::kUnhandledType);

    ObjectRef<CNeoQuery> made(new CNeoQuery(classId, deep, select, false), kAdoptRef);
    made->SetTemporary(true);
    made->AddPart(sortClass, keyTag);
    AddObject(made.Get(), 1, 0);
    made->Run();
    CNeoCursor* cursor = made->NewCursor(nullptr, static_cast<uint8_t>(direction), flags);
    query = made.Get();
    return cursor;
}

CNeoCursor* CNeoObjectStore::NewClassIterator(int32_t classId, DatabaseSelect* select, bool deep, int16_t direction,
                                              int32_t spare) {
    return new CNeoClassCursor(this, classId, select, deep, static_cast<uint8_t>(direction), spare, true);
}

int16_t CNeoObjectStore::FindSlotByKeyTag(int32_t classId, uint32_t keyTag) {
    CurrentDatabaseScope scope(this);
    return CNeoClass::FindSlotByKeyTag(classId, keyTag);
}

// --- Copying into another database --------------------------------------------

namespace {
struct CopyContext {
    CNeoObjectStore* fTarget;
};

CNeoPersist* CopyObject(CNeoIndexNode* leaf, int16_t index, uintptr_t /*zero*/, void* data) {
    auto* context = static_cast<CopyContext*>(data);
    CNeoPersist* object = leaf->ObjectAt(index);
    if (object == nullptr) return nullptr;
    ObjectRef<CNeoPersist> hold(object);
    // An entry whose object has another parent refers to an object stored elsewhere. It is entered
    // as foreign in the target too, not cloned.
    if (object->fParent != leaf) {
        context->fTarget->AddForeignObject(object);
        return nullptr;
    }
    // The clone joins the target under a placeholder ID, then takes over the
    // source object's contents, its ID included (which re-keys it there).
    ObjectRef<CNeoPersist> clone(object->Clone(), kAdoptRef);
    if (clone.IsNull()) return nullptr;
    // Being nonzero, the placeholder keeps AddObject from drawing an ID from the target. Each
    // clone gets its real ID before the next one is added.
    clone->fID = -1;
    context->fTarget->AddObject(clone.Get(), 0, 0);
    clone->CopyFrom(object);
    return nullptr;
}

CNeoPersist* CopyClass(CNeoIndexNode* leaf, int16_t index, int32_t /*parentId*/, void* data) {
    auto* classLeaf = static_cast<CNeoClass*>(leaf);
    const int32_t classId = classLeaf->Entry(index).fClassId;
    // The walk over classes reaches subclasses on their own, so deep is false; otherwise an object
    // would be copied again for each ancestor class.
    return CNeoClass::VisitObjects(nullptr, classId, 0, false, &CopyObject, data);
}

}  // namespace

void CNeoObjectStore::CopyInto(CNeoObjectStore* target) {
    if (target == nullptr || target == this) return;
    {
        CurrentDatabaseScope scope(this);
        SavedValue<int16_t> mode(&target->fMode, 1);
        CopyContext context{target};
        CNeoClass::VisitClasses(0, 0, true, false, &CopyClass, &context);
    }
    // The copies keep their IDs; IDs the target hands out later must not
    // meet them.
    if (target->fNextID < fNextID) {
        target->fNextID = fNextID;
        target->fHeaderChanged = 1;
    }
    target->Commit(false);
}

// --- Close modes ------------------------------------------------------------

uint16_t CNeoObjectStore::GetCloseMode(CNeoObjectStore* database) {
    // Without a database the mode is the store's own. With one, it is kept in this store's
    // location object inside that database; 0 also covers a location that is not known there.
    if (database == nullptr) return fReleaseFlags;
    CNeoContainerLocation* own = OwnLocation(this);
    if (own == nullptr) return 0;
    CNeoLocation* found = own->FindLocationIn(database);
    auto* known = dynamic_cast<CNeoContainerLocation*>(found);
    const uint16_t mode = known != nullptr ? known->fCloseMode : 0;
    if (found != nullptr) found->ReleaseRef();
    return mode;
}

void CNeoObjectStore::SetCloseMode(uint16_t mode, CNeoObjectStore* database) {
    if (database == nullptr) {
        fReleaseFlags = mode;
        return;
    }
    CNeoContainerLocation* own = OwnLocation(this);
    if (own == nullptr) return;
    CNeoLocation* found = own->LocationIn(database);
    ObjectRef<CNeoPersist> hold(found, kAdoptRef);
    auto* known = dynamic_cast<CNeoContainerLocation*>(found);
    // An unchanged mode returns before the modified event, so the location is not marked as
    // modified for nothing. hold gives the reference back on every way out.
    if (known == nullptr || known->fCloseMode == mode) return;
    known->fCloseMode = mode;
    // The location object belongs to the other database, so that one has to be current while the
    // change is noted.
    CurrentDatabaseScope scope(database);
    known->ApplyStateEvent(CNeoPersist::kEventModified);
}

// --- The location cache -----------------------------------------------------

namespace {
// The first position whose ID is not below id.
int32_t LowerBound(const CNeoLocationCacheEntry* entries, int32_t count, int32_t id) {
    // For IDs 3, 7, 9 and id 8: mid 1 holds 7, so lo becomes 2; mid 2 holds 9, so hi becomes 2,
    // and 2 is returned. For id 10 the result is 3, the count, so callers compare the position
    // with the count before reading.
    int32_t lo = 0;
    int32_t hi = count;
    while (lo < hi) {
        const int32_t mid = (lo + hi) / 2;
        if (entries[mid].fID < id) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo;
}

}  // namespace

void CNeoObjectStore::AddCachedLocation(CNeoContainerLocation* location) {
    if (location == nullptr) return;
    fLocationCount = std::clamp<int32_t>(fLocationCount, 0, kLocationCacheSize);
    const int32_t id = location->fID;
    int32_t position = LowerBound(fLocations, fLocationCount, id);
    if (position < fLocationCount && fLocations[position].fID == id) {
        ++fLocations[position].fUseCount;
        return;
    }
    if (fLocationCount == kLocationCacheSize) {
        // Entries without an object go first, then the first one without users, which is the
        // lowest ID and not the least recently used, as the array is sorted by ID.
        int32_t victim = -1;
        for (int32_t i = 0; i < fLocationCount && victim < 0; ++i) {
            if (fLocations[i].fObject.IsNull()) victim = i;
        }
        for (int32_t i = 0; i < fLocationCount && victim < 0; ++i) {
            if (fLocations[i].fUseCount == 0) victim = i;
        }
        // Every entry in use: the location is not cached; its holder keeps it.
        if (victim < 0) return;
        fLocations[victim].fObject.Reset();
        for (int32_t i = victim; i + 1 < fLocationCount; ++i) fLocations[i] = fLocations[i + 1];
        --fLocationCount;
        // The shift leaves the last entry twice; clearing the old place gives up the extra
        // reference.
        fLocations[fLocationCount].fObject.Reset();
        fLocations[fLocationCount].fUseCount = 0;
        fLocations[fLocationCount].fID = 0;
        // The removal may have moved the insertion point: id 8 among 3, 7, 9 belongs at 2, but at
        // 1 once 3 is gone.
        position = LowerBound(fLocations, fLocationCount, id);
    }
    for (int32_t i = fLocationCount; i > position; --i) fLocations[i] = fLocations[i - 1];
    fLocations[position].fUseCount = 1;
    fLocations[position].fID = id;
    fLocations[position].fObject.Assign(location);
    ++fLocationCount;
}

CNeoContainerLocation* CNeoObjectStore::GetCachedLocation(int32_t id) {
    fLocationCount = std::clamp<int32_t>(fLocationCount, 0, kLocationCacheSize);
    CurrentDatabaseScope scope(this);
    const int32_t position = LowerBound(fLocations, fLocationCount, id);
    if (position < fLocationCount && fLocations[position].fID == id) {
        CNeoLocationCacheEntry& entry = fLocations[position];
        if (entry.fObject.IsNull()) {
            CNeoContainerLocation* location = FetchContainerLocation(this, id);
            if (location == nullptr) return nullptr;
            // The entry adopts the fetched reference and AddRef below makes the caller's own. Each
            // hit also raises the use count, which ReleaseCachedLocation lowers separately.
            entry.fObject = ObjectRef<CNeoPersist>(location, kAdoptRef);
        }
        ++entry.fUseCount;
        entry.fObject->AddRef();
        return static_cast<CNeoContainerLocation*>(entry.fObject.Get());
    }
    CNeoContainerLocation* location = FetchContainerLocation(this, id);
    // On a miss the fetched reference goes to the caller, and adding counts the first use. With a
    // full cache of used entries the location is returned all the same.
    if (location != nullptr) AddCachedLocation(location);
    return location;
}

void CNeoObjectStore::ReleaseCachedLocation(int32_t id) {
    fLocationCount = std::clamp<int32_t>(fLocationCount, 0, kLocationCacheSize);
    const int32_t position = LowerBound(fLocations, fLocationCount, id);
    // Lowers the use count alone; the caller's object reference is a separate matter. Unknown IDs
    // and a count of 0 are ignored, so it cannot go negative.
    if (position < fLocationCount && fLocations[position].fID == id && fLocations[position].fUseCount > 0) {
        --fLocations[position].fUseCount;
    }
}

void CNeoObjectStore::DropUnusedLocations() {
    fLocationCount = std::clamp<int32_t>(fLocationCount, 0, kLocationCacheSize);
    for (int32_t i = 0; i < fLocationCount; ++i) {
        // The entry keeps its ID and place, so the order holds and a later GetCachedLocation
        // reloads the object into it.
        if (fLocations[i].fUseCount == 0) fLocations[i].fObject.Reset();
    }
}

// --- Free functions ---------------------------------------------------------

CNeoPersist* FindObject(CNeoObjectStore* database, int32_t classId, DatabaseSelect* key, bool deep,
                        CNeoFindVisitor visitor, void* data, int16_t argument) {
    // A null database means the current one; without either the result is null.
    CNeoObjectStore* target = database != nullptr ? database : StoreOf(CurrentDatabase);
    return target != nullptr ? target->FindObject(classId, key, deep, visitor, data, argument) : nullptr;
}
