/*
 * Gives an owner's list of object references access by position: walking, inserting, removing and
 * swapping. The part holds the entries, and one optional cursor holds the current position.
 * Without an open cursor the moving methods do nothing and the inserting and removing ones answer
 * false, while AddObject, CollectIds and ObjectWithId work without it. Edits by index remember the
 * position as a number, move the shared cursor to do their work, then set it again from that
 * number.
 */
#include "objectdb/lists/ObjectRefList.h"

#include "core/ObjectRef.h"
#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/ValueConversion.h"
#include "objectdb/classes/PartCursor.h"
#include "objectdb/indexes/IndexNode.h"
#include "objectdb/indexes/ObjectServices.h"
#include "objectdb/indexes/Select.h"
#include "objectdb/store/ObjectStore.h"

ObjectRefListBase::ObjectRefListBase(CNeoPersist* owner, int32_t elementClass, bool sequence)
    : fPart(owner, CNeoPartRef::kDefaultListClass, NeoCode("null"), elementClass, false, sequence) {}

ObjectRefListBase::~ObjectRefListBase() {
    if (fCursor != nullptr) {
        // The owner is going away with a walk still open: the cursor must not
        // release its reference on an owner that is being destroyed.
        CNeoPersist* owner = fPart.fOwner;
        fPart.fOwner = nullptr;
        delete fCursor;
        fCursor = nullptr;
        // Put back because the part's own destructor runs after this body.
        fPart.fOwner = owner;
    }
}

CNeoObjectStore* ObjectRefListBase::OwnerDatabase() const {
    return fPart.fOwner != nullptr ? StoreOf(fPart.fOwner->Database()) : nullptr;
}

void ObjectRefListBase::MakeCursor() {
    if (fCursor != nullptr) return;
    CurrentDatabaseScope scope(OwnerDatabase());
    fCursor = fPart.NewCursor(nullptr, 1, -1);
}

// Turns a failure while making the cursor into false, where MakeCursor lets it through to the
// caller.
bool ObjectRefListBase::OpenCursor() {
    if (fCursor != nullptr) return true;
    return CNeoFailure::Try([&] { MakeCursor(); }) == 0 && fCursor != nullptr;
}

void ObjectRefListBase::CloseCursor() {
    delete fCursor;
    fCursor = nullptr;
}

// Lets a walk end itself: the first index outside the list closes the cursor. The answer depends
// on the index alone, so the cursor must be open beforehand for a move to happen.
bool ObjectRefListBase::SeekOrClose(int32_t index) {
    if (index >= 0 && index < ObjectCount()) {
        ToObjectIndex(index);
        return true;
    }
    CloseCursor();
    return false;
}

void ObjectRefListBase::CollectIds(std::vector<int32_t>& ids) {
    ids.clear();
    CurrentDatabaseScope scope(OwnerDatabase());
    // An ID list answers the ID from the entry itself; a list of another
    // class would ask the object, which the walk then loads.
    fPart.ForEach(
        [](CNeoIndexNode* leaf, int16_t index, uintptr_t, void* data) -> int32_t {
            int32_t id = 0;
            // An entry that can't answer its ID is left out, so ids may be shorter than the list.
            if (leaf->GetEntryAttribute(index, DatabaseSelect::kIDKind, kValueLong, &id)) {
                static_cast<std::vector<int32_t>*>(data)->push_back(id);
            }
            return 0;
        },
        &ids);
}

CNeoPersist* ObjectRefListBase::ObjectWithId(int32_t id) {
    CurrentDatabaseScope scope(OwnerDatabase());
    PartScope context(&fPart, true);
    return FetchObjectById(&id);
}

bool ObjectRefListBase::AddObject(CNeoPersist* object) {
    if (object == nullptr) return false;
    CurrentDatabaseScope scope(OwnerDatabase());
    fPart.AddObject(object);
    if (fCursor != nullptr) ToLastObject();
    return true;
}

bool ObjectRefListBase::RemoveAllObjects() {
    const bool empty = ObjectCount() == 0;
    // Removal walks by index, which needs a cursor.
    RefListCursorScope walk(this);
    ToFirstObject();
    while (ObjectCount() != 0) {
        // The later entries close up after each removal, so index 0 is the next one to go.
        // Stopping at a refused removal keeps the loop from running forever.
        if (!RemoveObjectAtIndex(0)) break;
    }
    return !empty;
}

bool ObjectRefListBase::HasCurrentObject() {
    if (fCursor == nullptr) return false;
    CurrentDatabaseScope scope(OwnerDatabase());
    return fCursor->CurrentEntry() != nullptr;
}

void ObjectRefListBase::ToFirstObject() {
    if (fCursor == nullptr) return;
    CurrentDatabaseScope scope(OwnerDatabase());
    fCursor->Restart();
}

void ObjectRefListBase::ToLastObject() {
    if (fCursor == nullptr) return;
    CurrentDatabaseScope scope(OwnerDatabase());
    const int32_t count = ObjectCount();
    ToFirstObject();
    // Restart already stands on the first entry, so five entries need a skip of 4, and none or one
    // needs no skip.
    if (count > 1) fCursor->Skip(count - 1);
}

void ObjectRefListBase::ToNextObject() {
    if (fCursor == nullptr || !HasCurrentObject()) return;
    CurrentDatabaseScope scope(OwnerDatabase());
    // The cursor's directions run opposite to the list's: StepBackward leads to the next entry and
    // StepForward to the previous one.
    fCursor->StepBackward();
}

void ObjectRefListBase::ToPreviousObject() {
    if (fCursor == nullptr || !HasCurrentObject()) return;
    CurrentDatabaseScope scope(OwnerDatabase());
    fCursor->StepForward();
}

void ObjectRefListBase::ToObjectIndex(int32_t index) {
    if (fCursor == nullptr) return;
    // As unsigned, -1 becomes 0xFFFFFFFF, so one test rejects both negative and too large indexes.
    // Either leaves no current entry.
    if (static_cast<uint32_t>(index) < static_cast<uint32_t>(ObjectCount())) {
        CurrentDatabaseScope scope(OwnerDatabase());
        ToFirstObject();
        if (index != 0) fCursor->Skip(index);
    } else {
        ClearPosition();
    }
}

CNeoPersist* ObjectRefListBase::CurrentObject() {
    if (fCursor == nullptr) return nullptr;
    CurrentDatabaseScope scope(OwnerDatabase());
    if (!HasCurrentObject()) return nullptr;
    return fCursor->CurrentObject();
}

// The cursor knows only its leaf and the place in it, so the index is found by adding up the
// leaves before it. With leaves of 10 and 8 entries ahead and the cursor at place 3 of the third,
// the answer is 10 + 8 + 3 = 21. The cost grows with the number of leaves.
int32_t ObjectRefListBase::CurrentObjectIndex() {
    if (fCursor == nullptr) return -1;
    CurrentDatabaseScope scope(OwnerDatabase());
    if (!HasCurrentObject()) return -1;
    CNeoIndexNode* here = fCursor->fNode;
    PartScope context(&fPart, true);
    CNeoIndexNode* root = fPart.GetRoot(false);
    if (root == nullptr || here == nullptr) return -1;
    ObjectRef<CNeoPersist> holdRoot(root);
    int32_t before = 0;
    CNeoIndexNode* leaf = root->Leaf() ? root : root->FirstLeaf();
    while (leaf != nullptr && leaf != here) {
        before += leaf->Count();
        // A root that is itself the leaf has no neighbours to search, so the cursor's node is not
        // in this list.
        if (leaf == root) return -1;
        leaf = leaf->NextLeaf();
    }
    if (leaf == nullptr) return -1;
    return before + fCursor->fIndex;
}

// Needs an open cursor, which both InsertObject...Current methods check before calling. Insert's
// flag puts the new entry before (true) or after (false) the cursor's entry. An index past the end
// appends: with three entries and index 7, the cursor goes to 2, the object is inserted after it,
// and index becomes 3.
bool ObjectRefListBase::InsertObjectAtIndex(int32_t index, CNeoPersist* object) {
    CurrentDatabaseScope scope(OwnerDatabase());
    const int32_t count = ObjectCount();
    if (count == 0) {
        ToFirstObject();
        fCursor->Insert(object, true);
    } else if (index < count) {
        ToObjectIndex(index);
        fCursor->Insert(object, true);
    } else {
        index = count;
        ToObjectIndex(count - 1);
        fCursor->Insert(object, false);
    }
    // Where the cursor ends after an insertion depends on splits; stand on
    // the new entry by its index.
    ToObjectIndex(index);
    return true;
}

bool ObjectRefListBase::InsertObjectAfterCurrent(CNeoPersist* object) {
    if (object == nullptr || fCursor == nullptr) return false;
    const int32_t current = CurrentObjectIndex();
    return InsertObjectAtIndex(current == -1 ? ObjectCount() : current + 1, object);
}

bool ObjectRefListBase::InsertObjectBeforeCurrent(CNeoPersist* object) {
    if (object == nullptr || fCursor == nullptr) return false;
    const int32_t current = CurrentObjectIndex();
    // Without a current entry this appends too, rather than inserting at the head.
    return InsertObjectAtIndex(current == -1 ? ObjectCount() : current, object);
}

bool ObjectRefListBase::InsertObjectAt(int32_t index, CNeoPersist* object) {
    if (object == nullptr) return false;
    if (index == 0) {
        ToFirstObject();
        return InsertObjectBeforeCurrent(object);
    }
    // An index past the end clears the position here, and the insertion then appends. With three
    // entries, index 3 stands on entry 2 and inserts after it; index 9 finds no entry 8 and also
    // ends up at 3.
    ToObjectIndex(index - 1);
    return InsertObjectAfterCurrent(object);
}

bool ObjectRefListBase::AddObjectHead(CNeoPersist* object) {
    if (object == nullptr) return false;
    ToFirstObject();
    return InsertObjectBeforeCurrent(object);
}

bool ObjectRefListBase::AddObjectTail(CNeoPersist* object) {
    if (object == nullptr) return false;
    ToLastObject();
    return InsertObjectAfterCurrent(object);
}

bool ObjectRefListBase::RemoveCurrentObject() {
    if (fCursor == nullptr) return false;
    CurrentDatabaseScope scope(OwnerDatabase());
    if (!HasCurrentObject()) return false;
    fCursor->RemoveCurrent();
    // No entry is current after a removal; callers that want to keep their place must save it
    // first.
    ClearPosition();
    return true;
}

bool ObjectRefListBase::RemoveObjectAtIndex(int32_t index) {
    int32_t current = CurrentObjectIndex();
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(ObjectCount())) return false;
    bool removed = false;
    ToObjectIndex(index);
    if (HasCurrentObject()) removed = RemoveCurrentObject();
    if (index == current) return removed;
    // Entries after the removed one move down: with 5 current, removing 2 makes it 4. With none
    // current, -1 becomes -2, which RestorePosition rejects as out of range, so the position stays
    // clear.
    if (static_cast<uint32_t>(index) < static_cast<uint32_t>(current)) --current;
    RestorePosition(current);
    return removed;
}

// Borrows the shared cursor for one read, so it answers null when none is open or the index is out
// of range.
CNeoPersist* ObjectRefListBase::PeekObject(int32_t index) {
    const int32_t saved = CurrentObjectIndex();
    ToObjectIndex(index);
    CNeoPersist* object = CurrentObject();
    RestorePosition(saved);
    return object;
}

void ObjectRefListBase::SwapObjects(int32_t a, int32_t b) {
    const int32_t saved = CurrentObjectIndex();
    if (a == b) return;
    const int32_t lo = static_cast<uint32_t>(a) < static_cast<uint32_t>(b) ? a : b;
    const int32_t hi = lo == a ? b : a;
    // The removals drop the part's references; the two objects must live on
    // until they are inserted again.
    ObjectRef<CNeoPersist> low(PeekObject(lo));
    ObjectRef<CNeoPersist> high(PeekObject(hi));
    if (low.IsNull() || high.IsNull()) return;
    // The higher entry goes first so that lo still names the right one; the insertions run the
    // other way round. Swapping 1 and 3 in A B C D gives A B C, A C, A D C, then A D C B. The
    // restored position is an index, so it may now show the other object.
    RemoveObjectAtIndex(hi);
    RemoveObjectAtIndex(lo);
    InsertObjectAt(lo, high.Get());
    InsertObjectAt(hi, low.Get());
    RestorePosition(saved);
}

// Clears the position by going to the first entry and stepping off the front. An empty list has no
// entry after Restart, so the step is left out.
void ObjectRefListBase::ClearPosition() {
    if (fCursor == nullptr) return;
    CurrentDatabaseScope scope(OwnerDatabase());
    fCursor->Restart();
    if (fCursor->CurrentEntry() != nullptr) fCursor->StepForward();
}

// A saved index that no longer fits, such as 4 in a list now three long, clears the position
// instead of moving to the nearest entry.
void ObjectRefListBase::RestorePosition(int32_t saved) {
    if (saved != -1 && ObjectCount() != 0 && static_cast<uint32_t>(saved) < static_cast<uint32_t>(ObjectCount())) {
        ToObjectIndex(saved);
    } else {
        ClearPosition();
    }
}

RefListCursorScope::RefListCursorScope(ObjectRefListBase* list) : fList(list) {
    // A cursor that was already open belongs to someone else: fCreated is not set for it, so
    // nested scopes leave it open and only the scope that made the cursor closes it.
    if (list == nullptr || list->fCursor != nullptr) return;
    list->MakeCursor();
    fCreated = true;
}

RefListCursorScope::~RefListCursorScope() {
    if (fList != nullptr && fCreated) fList->CloseCursor();
    fList = nullptr;
}
