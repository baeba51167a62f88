/*
 * Walks and edits a part's tree by running the general cursor operations inside a PartScope, which
 * sets the current database and class values for the length of the call. Restart loads the root
 * and decides whether the select can narrow the scan; the moving calls then work from fNode and
 * fIndex. Insertions and removals go through fPart, so its count, root and root mark stay in step
 * with the tree. ReplaceRoot passes a changed root on to the part.
 */
#include "objectdb/classes/PartCursor.h"

#include "core/ObjectRef.h"
#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/base/MetaClass.h"
#include "objectdb/classes/PartRef.h"
#include "objectdb/indexes/IndexNode.h"
#include "objectdb/indexes/Select.h"
#include "objectdb/objects/Persist.h"
#include "objectdb/objects/ObjectDatabase.h"

CNeoPartCursor::CNeoPartCursor(ObjectDatabase* database, CNeoPartRef* part, DatabaseSelect* select,
                               uint8_t direction, int32_t spare, bool restart)
    : CNeoCursor(database, nullptr, select, direction, spare, false), fPart(part) {
    fIndexDatabase = part->IndexDatabase();
    if (part->fOwner != nullptr) part->fOwner->AddRef();
    // A constructor that throws never reaches its own destructor, so the catch block must itself
    // leave the node and give back the owner reference taken above.
    if (restart) {
        try {
            Restart();
        } catch (...) {
            SetPosition(nullptr, 0);
            if (part->fOwner != nullptr) part->fOwner->ReleaseRef();
            throw;
        }
    }
}

CNeoPartCursor::~CNeoPartCursor() {
    // Leaving the node needs none of the part's context, and a destructor
    // must not reach for the part's other database.
    SetPosition(nullptr, 0);
    // The part is embedded in its owner, so this release may destroy the part too; fPart must not
    // be used after it here.
    if (fPart->fOwner != nullptr) fPart->fOwner->ReleaseRef();
}

uint32_t CNeoPartCursor::GetCursorKind() { return kKind; }
int32_t CNeoPartCursor::GetObjectClass() { return fPart->fElementClass; }
int32_t CNeoPartCursor::GetIndexClass() { return fPart->fListClass; }

CNeoIndexNode* CNeoPartCursor::InsertObject(CNeoPersist* object) {
    PartScope scope(fPart, true);
    if (fNode != nullptr) {
        // The part chooses the place from the key or the end of the sequence; the cursor's own
        // position plays no role.
        fPart->AddObject(object);
    } else if (fPart->GetRoot(false) == nullptr) {
        fPart->AddObject(object);
        // The first object creates the tree, so the cursor has to start again to stand in it.
        Restart();
    }
    return nullptr;
}

CNeoPersist* CNeoPartCursor::CurrentObject() {
    PartScope scope(fPart, true);
    return CNeoCursor::CurrentObject();
}

int32_t CNeoPartCursor::ForEach(CNeoCursorFunction function, void* data) {
    PartScope scope(fPart, true);
    return CNeoCursor::ForEach(function, data);
}

bool CNeoPartCursor::Skip(int32_t n) {
    PartScope scope(fPart, true);
    return CNeoCursor::Skip(n);
}

bool CNeoPartCursor::HasCurrentEntry() {
    PartScope scope(fPart, true);
    return CNeoCursor::HasCurrentEntry();
}

CNeoPersist* CNeoPartCursor::NextObject() {
    PartScope scope(fPart, true);
    return CNeoCursor::NextObject();
}

CNeoPersist* CNeoPartCursor::PreviousObject() {
    PartScope scope(fPart, true);
    return CNeoCursor::PreviousObject();
}

CNeoIndexNode* CNeoPartCursor::RemoveCurrent() {
    PartScope scope(fPart, true);
    // The base versions are called directly because the scope is already open; the overrides would
    // only open it again.
    if (!CNeoCursor::HasCurrentEntry()) return nullptr;
    ObjectRef<CNeoPersist> object(CNeoCursor::CurrentObject());
    CNeoMetaClass* meta = CNeoMetaClass::FromClassId(fPart->fListClass);
    if (meta != nullptr && meta->fPlainList != 0 && !object.IsNull()) {
        fPart->RemoveObject(object.Get());
    } else {
        // Removal by position needs no object: a null one makes RemoveAt drop just the entry at
        // fIndex.
        fPart->RemoveAt(fNode, fIndex, nullptr);
    }
    return nullptr;
}

void CNeoPartCursor::Restart() {
    PartScope scope(fPart, true);
    // A sequence keeps insertion order, so a select cannot narrow the walk and all entries must be
    // scanned. In a keyed part fScanAll becomes 0 only if the list class's key maker answers
    // nonzero for the select.
    if (fSelect == nullptr || fPart->Sequence()) {
        fScanAll = 1;
    } else {
        CNeoMetaClass* meta = CNeoMetaClass::FromClassId(fPart->fListClass);
        const bool narrows = meta != nullptr && meta->fKeyMaker != nullptr &&
                             meta->fKeyMaker(NeoCode("ncsp"), fSelect, 0, 0) != 0;
        fScanAll = narrows ? 0 : 1;
    }
    SetPosition(fPart->GetRoot(false), 0);
    CNeoCursor::Restart();
}

bool CNeoPartCursor::ReplaceRoot(CNeoIndexNode* old, CNeoIndexNode* replacement) {
    CNeoPersist* owner = fPart->fOwner;
    // When the owner is in the file, the new root needs a mark before the part takes it, because
    // TakeRoot copies fMark into the stored fRootMark.
    if (owner != nullptr && owner->fMark != 0 && replacement != nullptr && replacement->fMark == 0) {
        CurrentDatabaseScope scope(fDatabase);
        replacement->AddToFile();
    }
    return fPart->ReplaceChild(old, replacement);
}

bool CNeoPartCursor::Step(int d) {
    PartScope scope(fPart, true);
    if (fNode == nullptr) {
        fState = kNoTree;
        return false;
    }
    return CNeoCursor::Step(d);
}

int32_t CNeoPartCursor::SkipEntries(int32_t n) {
    PartScope scope(fPart, true);
    return CNeoCursor::SkipEntries(n);
}

void CNeoPartCursor::Insert(CNeoPersist* object, bool before) {
    if (object == nullptr) return;
    PartScope scope(fPart, true);
    CNeoIndexNode* node = fNode;
    // With the cursor on entry 3, inserting before uses index 3 and inserting after uses index 4.
    int16_t index = before ? fIndex : static_cast<int16_t>(fIndex + 1);
    const bool restart = node == nullptr;
    if (restart) {
        CNeoIndexNode* root = fPart->GetRoot(true);
        node = root->Leaf() ? root : root->FirstLeaf();
        index = 0;
    }
    // An object without a mark is added to the database first when the leaf is already stored and
    // does not descend to its objects.
    if (object->fMark == 0 && node->fMark != 0 && !node->ApplyDescends() && fDatabase != nullptr) {
        fDatabase->AddObject(object, 1, 0);
    }
    fPart->InsertAt(object, node, index);
    if (restart) Restart();
}

// Reads the leaves from first to last, since a sequence cannot be searched by key. The first match
// wins, and without one the position stays as it was.
bool CNeoPartCursor::SeekObject(DatabaseSelect* key, CNeoPersist* object) {
    PartScope scope(fPart, true);
    CNeoIndexNode* root = fPart->GetRoot(false);
    if (root == nullptr) return false;
    ObjectRef<CNeoPersist> holdRoot(root);
    for (CNeoIndexNode* leaf = root->FirstLeaf(); leaf != nullptr; leaf = leaf->NextLeaf()) {
        for (int16_t i = 0; i < leaf->Count(); ++i) {
            int32_t outcome = 0;
            const bool match = key != nullptr ? key->Compare(leaf, static_cast<uint16_t>(i), outcome) == 2
                                              : leaf->ObjectAt(i) == object;
            if (match) {
                SetPosition(leaf, i);
                fState = kOnEntry;
                fValid = 1;
                return true;
            }
        }
        // A root that is a leaf is the whole tree. Its fParent is the owner, not an index node, so
        // it is not asked for a next leaf.
        if (leaf == root) break;
    }
    return false;
}
