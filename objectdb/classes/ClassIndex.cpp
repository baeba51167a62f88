/*
 * Keeps the index of a database's classes: per class an entry with its object count, its index
 * trees, its list of subclasses and the locations tied to it. Adding or removing an object finds
 * the class's entry, updates the tree of each usable slot, at the owner's entry when the index is
 * inherited, and stores any new root back there. Tree code reads its context from globals such as
 * CurrentIndexClass and CurrentKeyTag, so these are set around tree calls and restored afterwards.
 * Class walks go from an entry to its subclass list and back to the entries named there. Tree
 * calls can move entries, so several methods look them up again.
 */
#include "objectdb/classes/ClassIndex.h"

#include <cstring>
#include <iterator>
#include <memory>

#include "core/SavedValue.h"
#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/Format.h"
#include "objectdb/base/MetaClass.h"
#include "objectdb/base/ValueConversion.h"
#include "objectdb/classes/ClassIterator.h"
#include "objectdb/classes/Location.h"
#include "objectdb/classes/SubclassIndex.h"
#include "objectdb/indexes/Cursor.h"
#include "objectdb/indexes/ObjectServices.h"
#include "objectdb/indexes/Select.h"
#include "objectdb/objects/PersistentMemory.h"

namespace {

constexpr uint32_t kIDTag = CNeoPersist::kIDAttribute;
// Class hierarchies are a few levels deep; a walk deeper than this is going
// round a cycle that a damaged subclass list made.
constexpr int kMaxWalkDepth = 256;

// The initializer runs the registration while static objects are set up. The comma expression
// supplies the true that the constant needs, and a repeated call does no harm because
// RegisterClassIndexClass first looks whether the class ID is taken.
[[maybe_unused]] const bool sClassIndexRegistered = (RegisterClassIndexClass(), true);

// The layout parameters of a format; a missing descriptor stands for the one
// we write.
struct Layout {
    // These defaults apply as a whole when LayoutOf gets a null format. They describe four-byte
    // marks, IDs and tags, and as many entries and slots as the node has in memory.
    uint32_t fVersion = ObjectDatabase::kCurrentFormatVersion;
    int32_t fMark = 4;
    int32_t fID = 4;
    int32_t fTag = 4;
    int32_t fEntries = CNeoClass::kCapacity;
    int32_t fSlots = CNeoClassEntry::kMaxSlots;
};

// StoredLength, Read and Write take their layout from here, so the reserved length and the bytes
// that are streamed follow the same version tests. A change to one of the three has to be made in
// the other two.
Layout LayoutOf(const CNeoFormat* format) {
    Layout layout;
    if (format == nullptr) return layout;
    layout.fVersion = format->fFormatVersion;
    layout.fMark = format->fMarkSize;
    layout.fID = format->fIDSize;
    layout.fTag = format->fTagSize;
    layout.fEntries = format->fClassEntriesPerNode;
    layout.fSlots = format->fSlotsPerClassEntry;
    return layout;
}

// A tree counts as present when it has a place in the file or is loaded. Testing the mark alone
// would overlook a root that has no file space yet, and testing the pointer alone would overlook a
// tree not read so far.
bool HasTree(const CNeoIndexSlot& slot) { return slot.fRootMark != 0 || slot.fRoot != nullptr; }

// Counts the depth of nested class walks for one scope.
class WalkDepth {
public:
    // The count is taken back before the failure is raised, because a constructor left by an
    // exception gets no destructor call. Should the failure call return instead, fEntered keeps
    // the destructor from lowering the count a second time, and callers test Entered() to stop.
    WalkDepth() {
        if (++sDepth > kMaxWalkDepth) {
            --sDepth;
            fEntered = false;
            CNeoFailure::FailBadData();
        }
    }
    ~WalkDepth() {
        if (fEntered) --sDepth;
    }
    // A copy would lower the shared count once more in its own destructor.
    WalkDepth(const WalkDepth&) = delete;
    WalkDepth& operator=(const WalkDepth&) = delete;
    bool Entered() const { return fEntered; }

private:
    // The counter is shared by the nested walks of classes, subclass lists and objects, so their
    // levels add up. One level of hierarchy takes two counts, one in VisitClasses and one in
    // VisitSubclassEntries: starting from zero, a chain of 128 classes reaches 256, and the next
    // class below it fails.
    static int sDepth;
    bool fEntered = true;
};
int WalkDepth::sDepth = 0;

// A new empty node of an index class, made by its factory; fails with 28532
// when the class makes none.
CNeoIndexNode* NewIndexNode(int32_t indexClass) {
    // The new node's reference belongs to the caller. A factory that answers an object of some
    // other kind has that object released here, since nobody else holds it. The cast of a null
    // pointer gives null, so a missing class, a missing factory and a wrong kind end in the same
    // failure.
    CNeoMetaClass* meta = CNeoMetaClass::FromClassId(indexClass);
    CNeoPersist* made = meta != nullptr && meta->fFactory != nullptr ? meta->fFactory() : nullptr;
    auto* node = dynamic_cast<CNeoIndexNode*>(made);
    if (node == nullptr) {
        if (made != nullptr) made->ReleaseRef();
        CNeoFailure::Fail(CNeoFailure::kUnregisteredClass);
    }
    return node;
}

// Gives a new node file space; a failure releases it first.
void PlaceNewNode(CNeoIndexNode* node) {
    // The parent is cleared before the release so that the node does not go away while still
    // linked to a parent that has not taken it into a slot. After a failure the caller's pointer
    // must not be used again.
    CNeoFailure::Guard([&] { node->AddToFile(); },
                       [&] {
                           node->fParent = nullptr;
                           node->ReleaseRef();
                       });
}

// The location of database as the current database knows it (added there
// when missing), counted for the caller; null when it has none.
CNeoContainerLocation* LocationHere(ObjectDatabase* database) {
    // The answer carries a reference, which callers take over with kAdoptRef. If the current
    // database's location turns out to be of another kind, the reference received with it is given
    // back here before null is answered.
    auto* own = database != nullptr ? dynamic_cast<CNeoContainerLocation*>(database->GetLocation()) : nullptr;
    if (own == nullptr) return nullptr;
    CNeoLocation* here = own->LocationIn(CurrentDatabase);
    auto* location = dynamic_cast<CNeoContainerLocation*>(here);
    if (location == nullptr && here != nullptr) here->ReleaseRef();
    return location;
}

// Whether the index class keeps its keys through the objects themselves.
bool ListIndex(int32_t indexClass) {
    // The answer decides between two ways of updating a tree: a plain-list index has the object
    // present its keys one by one through PartHook, other indexes work with one key per object.
    CNeoMetaClass* meta = CNeoMetaClass::FromClassId(indexClass);
    return meta != nullptr && meta->fPlainList != 0;
}

// The key of object made by the key maker of CurrentIndexClass, or null.
DatabaseSelect* MakeIndexKey(CNeoPersist* object) {
    // Relies on CurrentIndexClass being set to the index at hand, as UpdateSlotTree does before it
    // runs its step. The select belongs to the caller; RemoveObject puts it into a unique_ptr.
    CNeoMetaClass* meta = CNeoMetaClass::FromClassId(CurrentIndexClass);
    if (meta == nullptr || meta->fKeyMaker == nullptr) return nullptr;
    return reinterpret_cast<DatabaseSelect*>(meta->fKeyMaker(CNeoPersist::kKeySelector, object, 0, 0));
}

// What the objects of a list index hand their keys to.
struct ListKeyContext {
    // fRoot is the root the update began with. fNewRoot stays null until a step answers a
    // different root, so a null there at the end tells the caller that the slot needs no change.
    CNeoIndexNode* fRoot;
    CNeoIndexNode* fNewRoot;
    bool fInsert;
};

// a: the key select of one of the object's keys.
int32_t ListKeyStep(CNeoPersist* object, uintptr_t a, uintptr_t /*b*/, void* data) {
    // Called once per key. The search starts at the latest root, not the first one: if an object
    // has three keys and inserting the first splits the root, the second and third must be
    // searched from the new root or they would miss part of the tree. Returning 0 lets the object
    // go on to its next key.
    auto* context = static_cast<ListKeyContext*>(data);
    auto* key = reinterpret_cast<DatabaseSelect*>(a);
    CNeoIndexNode* root = context->fNewRoot != nullptr ? context->fNewRoot : context->fRoot;
    if (key == nullptr || root == nullptr) return 0;
    int16_t index = 0;
    int32_t outcome = 0;
    int32_t result = 0;
    CNeoIndexNode* leaf = root->Search(key, index, outcome, result);
    CNeoIndexNode* answer = nullptr;
    if (context->fInsert) {
        // Outcome 2 is an exact match. An insertion then has nothing to do, so handing the same
        // key over twice leaves one entry; a removal needs the match and skips a key that is not
        // in the tree.
        if (outcome == 2) return 0;
        // When the search names no leaf, the object goes into the root itself at position 0.
        answer = (leaf != nullptr ? leaf : root)->InsertObject(leaf != nullptr ? index : int16_t{0}, object);
    } else {
        if (outcome != 2 || leaf == nullptr) return 0;
        answer = CNeoIndexNode::RemoveObjectAt(leaf, index, object);
    }
    if (answer != nullptr) context->fNewRoot = answer;
    return 0;
}

// The owner's entry and slot of an index of a class entry: the entry itself
// unless the index is inherited. False when missing or stale.
bool OwnerSlot(CNeoClass* node, int16_t i, int16_t k, CNeoClass*& ownerNode, int16_t& ownerIndex,
               int16_t& ownerSlot) {
    // The node answered is not counted; UpdateSlotTree takes its own hold on it. On true,
    // ownerIndex and ownerSlot are valid in ownerNode, which can be a different leaf from node.
    const CNeoClassEntry& entry = node->Entry(i);
    const CNeoIndexSlot& slot = entry.fSlots[k];
    if (slot.fOwnerClass == 0 || slot.fStale != 0) return false;
    ownerNode = node;
    ownerIndex = i;
    ownerSlot = k;
    // An inherited index keeps its tree in the entry of the class that declared it. For example,
    // class 20 with a slot whose owner is class 10 leads to the entry of class 10 and there to the
    // slot with the same index class and key tag, which may sit at another slot number.
    if (slot.fOwnerClass != entry.fClassId) {
        ownerNode = CNeoClass::FindClassEntry(slot.fOwnerClass, ownerIndex, false);
        if (ownerNode == nullptr) return false;
        ownerSlot = ownerNode->FindIndexSlot(ownerIndex, slot.fIndexClass, slot.fKeyTag);
        if (ownerSlot < 0) return false;
    }
    // Staleness is tested at both ends: the slot in the class's own entry above, and here the
    // owner's slot. A stale tree is left alone because UpdateIndexes builds it anew from the
    // objects.
    return ownerNode->Entry(ownerIndex).fSlots[ownerSlot].fStale == 0;
}

// Enters the object into, or takes it out of, the tree of index slot k of
// entry i (the owner's tree when the index is inherited) and hands a new root
// to the owner. A list index takes each of the object's keys; any other index
// goes through keyStep (root) -> new root or null.
template <typename KeyStep>
void UpdateSlotTree(CNeoClass* node, int16_t i, int16_t k, CNeoPersist* object, bool insert, KeyStep&& keyStep) {
    // Order matters here: the owner is found first, then the index class and key tag are made
    // current, and only then is the root loaded and the tree changed, since loading, comparing and
    // key making depend on those globals.
    CNeoClass* ownerNode = nullptr;
    int16_t ownerIndex = 0;
    int16_t ownerSlot = 0;
    if (!OwnerSlot(node, i, k, ownerNode, ownerIndex, ownerSlot)) return;
    ObjectRef<CNeoPersist> holdOwner(ownerNode);
    // The descriptor is copied because changing the tree can replace the root and mark in the slot
    // itself.
    const CNeoIndexSlot slot = ownerNode->Entry(ownerIndex).fSlots[ownerSlot];
    SavedValue<int32_t> indexClass(&CurrentIndexClass, slot.fIndexClass);
    SavedValue<uint32_t> keyTag(&CurrentKeyTag, slot.fKeyTag);
    // Inserting may create a missing root. A removal passes false, and a missing root then means
    // that there is nothing to take out.
    CNeoIndexNode* root = ownerNode->GetIndexRoot(ownerIndex, ownerSlot, insert);
    if (root == nullptr) return;
    ObjectRef<CNeoPersist> holdRoot(root);
    CNeoIndexNode* answer = nullptr;
    if (ListIndex(slot.fIndexClass)) {
        ListKeyContext keys{root, nullptr, insert};
        object->PartHook(&ListKeyStep, slot.fKeyTag, &keys);
        answer = keys.fNewRoot;
    } else {
        answer = keyStep(root);
    }
    // With keep false, a root emptied by the removal is dropped from slot and file. A null answer
    // means the root stayed the same node, so the owner's record needs no change.
    if (answer != nullptr) ownerNode->SetIndexRoot(ownerIndex, ownerSlot, answer, false);
}

// --- Visitors ---------------------------------------------------------------

CNeoPersist* AddObjectCount(CNeoIndexNode* leaf, int16_t position, int32_t /*parentId*/, void* data) {
    auto* classLeaf = static_cast<CNeoClass*>(leaf);
    *static_cast<int32_t*>(data) += static_cast<int32_t>(classLeaf->Entry(position).fObjectCount);
    return nullptr;
}

CNeoPersist* SetContainerOf(CNeoIndexNode* leaf, int16_t position, int32_t /*parentId*/, void* data) {
    // Used as a visitor and also called directly by SetContainer. A null location clears the
    // reference and gives ID 0. The node is marked modified only when the stored ID differs, so
    // setting the same container again causes no write of the leaf.
    auto* classLeaf = static_cast<CNeoClass*>(leaf);
    auto* location = static_cast<CNeoPersist*>(data);
    LocationRef& container = classLeaf->Entry(position).fContainer;
    const int32_t id = location != nullptr ? location->fID : 0;
    container.Set(location);
    if (container.fID != id) {
        container.fID = id;
        classLeaf->ApplyStateEvent(CNeoPersist::kEventModified);
    }
    return nullptr;
}

CNeoPersist* UpdateDescendant(CNeoIndexNode* leaf, int16_t position, int32_t /*parentId*/, void* data) {
    // The flag behind data is raised and not lowered here, so a change in one descendant stays
    // known until the end of the walk.
    auto* classLeaf = static_cast<CNeoClass*>(leaf);
    const int32_t classId = classLeaf->Entry(position).fClassId;
    // The walk reaches every descendant itself.
    if (CNeoClass::UpdateIndexes(classId, false)) *static_cast<bool*>(data) = true;
    return nullptr;
}

// The build of one index tree for UpdateIndexes.
struct BuildContext {
    BuildContext(const CNeoMetaIndex& index, ObjectDatabase* database)
        : fIndex(index), fRemaining(index.fUseCount), fDatabase(database) {}

    // fRoot stands for the reference that came with the node's creation and that later passes to
    // the slot. fHold is a second reference for the time of the build, and the commit hook has to
    // follow each new root.
    void TakeRoot(CNeoIndexNode* root) {
        fRoot = root;
        // A purge through the commit hook must not take the partial tree's
        // root from under the build.
        fHold.Assign(root);
        *fDatabase->CommitHookSlot() = root;
    }

    // A copy of the declaration, so the build does not depend on the metaclass's table while
    // objects are being read.
    CNeoMetaIndex fIndex;
    int32_t fRemaining;
    CNeoIndexNode* fRoot = nullptr;
    ObjectRef<CNeoPersist> fHold;
    ObjectDatabase* fDatabase;
};

void BuildInsert(BuildContext& context, CNeoPersist* object) {
    // The root is made on the first object. A class without objects thus finishes with a null
    // fRoot, and UpdateIndexes leaves its slot without a tree instead of giving file space to an
    // empty node.
    SavedValue<int32_t> indexClass(&CurrentIndexClass, context.fIndex.fIndexClass);
    SavedValue<uint32_t> keyTag(&CurrentKeyTag, context.fIndex.fKeyTag);
    if (context.fRoot == nullptr) {
        CNeoIndexNode* root = NewIndexNode(context.fIndex.fIndexClass);
        // Index roots carry their index class as fID, just as GetIndexRoot gives it to the roots
        // it creates.
        root->fID = context.fIndex.fIndexClass;
        PlaceNewNode(root);
        context.TakeRoot(root);
    }
    CNeoIndexNode* answer = nullptr;
    if (ListIndex(context.fIndex.fIndexClass)) {
        ListKeyContext keys{context.fRoot, nullptr, true};
        object->PartHook(&ListKeyStep, context.fIndex.fKeyTag, &keys);
        answer = keys.fNewRoot;
    } else {
        answer = CNeoIndexNode::InsertObjectByKey(context.fRoot, object);
    }
    // An insertion that split the root answers the new one. It must be taken over at once, because
    // the next object is inserted starting from context.fRoot.
    if (answer != nullptr) context.TakeRoot(answer);
}

CNeoPersist* BuildFromClass(CNeoIndexNode* leaf, int16_t position, int32_t /*parentId*/, void* data) {
    // Called for the class itself and its descendants. Classes whose metaclass lacks this index,
    // or has one of the same kind from a different owner, are passed over, as their objects do not
    // belong in the tree.
    auto* context = static_cast<BuildContext*>(data);
    auto* classLeaf = static_cast<CNeoClass*>(leaf);
    const int32_t classId = classLeaf->Entry(position).fClassId;
    CNeoMetaClass* meta = CNeoMetaClass::FromClassId(classId);
    if (meta == nullptr) return nullptr;
    const int16_t k = meta->FindIndex(context->fIndex.fIndexClass, context->fIndex.fKeyTag);
    if (k < 0 || meta->fIndexes[k].fOwnerClass != context->fIndex.fOwnerClass) return nullptr;
    // CountObjects answers -1 for a class without an entry, so the test for more than 0 covers
    // both that case and an empty class, and no iterator is made for them.
    if (CNeoClass::CountObjects(classId, false) > 0) {
        ClassIteratorHolder iterator(context->fDatabase->NewClassIterator(classId, nullptr, false, 1, 0));
        if (iterator.fIterator != nullptr) {
            // A new iterator stands on the first object.
            for (CNeoPersist* object = iterator.fIterator->CurrentObject(); object != nullptr;
                 object = iterator.fIterator->NextObject()) {
                ObjectRef<CNeoPersist> hold(object);
                BuildInsert(*context, object);
            }
        }
    }
    // The last user ends the walk.
    if (context->fRemaining > 0 && --context->fRemaining == 0) return leaf;
    return nullptr;
}

// Gives the slots of an entry read without key tags the tags of the indexes
// they hold: "ID  " for the ID index, else the tag of the index that the
// class's metaclass declares at that position with the same index class.
// Slots it cannot name keep "null". True when a slot changed.
bool NameSlotKeys(CNeoClassEntry& entry) {
    // Slots are matched by position as well as index class. If slot 2 holds index class X and the
    // metaclass declares X at position 3, the slot keeps its null tag. A tag already present is
    // left as it is.
    const CNeoMetaClass* meta = CNeoMetaClass::FromClassId(entry.fClassId);
    bool changed = false;
    for (int16_t k = 0; k < entry.fIndexCount && k < CNeoClassEntry::kMaxSlots; ++k) {
        CNeoIndexSlot& slot = entry.fSlots[k];
        if (slot.fKeyTag != kNeoNullTag) continue;
        uint32_t tag = kNeoNullTag;
        if (slot.fIndexClass == CNeoMetaClass::kIDIndexClass) {
            tag = kIDTag;
        } else if (meta != nullptr && k < meta->fIndexCount && meta->fIndexes[k].fIndexClass == slot.fIndexClass) {
            tag = meta->fIndexes[k].fKeyTag;
        }
        if (tag == kNeoNullTag) continue;
        slot.fKeyTag = tag;
        changed = true;
    }
    return changed;
}

}  // namespace

// The lookup makes the call repeatable: once the class ID is known, no second metaclass is created
// for it.
void RegisterClassIndexClass() {
    if (CNeoMetaClass::FromClassId(CNeoClass::kClassId) == nullptr) {
        (void)new CNeoMetaClass(CNeoClass::kClassId, 0, "CNeoClass", &CNeoClass::NewEmpty, nullptr,
                                CNeoMetaClass::kNullTag);
    }
}

// --- Construction -----------------------------------------------------------

CNeoClass::CNeoClass(int16_t count) : CNeoArrayNode(count, true, nullptr), fDatabase(CurrentDatabase) {
    // The holder is the node to be marked modified when a location's ID changes. Copying an entry
    // copies the holder with it, which is why Read, SetEntry and AdoptEntry set it to this again.
    fID = kRootId;
    for (CNeoClassEntry& entry : fEntries) {
        entry.fObjectsLocation.fHolder = this;
        entry.fContainer.fHolder = this;
    }
}

CNeoClass::~CNeoClass() {
    // The entries below fCount own one reference to each loaded root; entries behind them own
    // none. Pointer and parent link are cleared before the release, so a root that goes away here
    // is no longer reachable from the entry.
    for (int16_t i = 0; i < fCount; ++i) {
        CNeoClassEntry& entry = fEntries[i];
        for (CNeoIndexSlot& slot : entry.fSlots) {
            CNeoIndexNode* root = slot.fRoot;
            if (root == nullptr) continue;
            slot.fRoot = nullptr;
            root->fParent = nullptr;
            root->ReleaseRef();
        }
        if (CNeoIndexNode* root = entry.fSubclassRoot) {
            entry.fSubclassRoot = nullptr;
            root->fParent = nullptr;
            root->ReleaseRef();
        }
    }
    // The location references let go of their objects with the entries.
}

CNeoPersist* CNeoClass::NewEmpty() { return new CNeoClass(0); }

// The caller receives the reference. The node already has file space when it is answered; if that
// cannot be given, PlaceNewNode has released it and the failure passes on.
CNeoClass* CNeoClass::New(int16_t count) {
    auto* node = new CNeoClass(count);
    PlaceNewNode(node);
    return node;
}

// --- Stored form ------------------------------------------------------------

int32_t CNeoClass::StoredLength(const CNeoFormat* format) {
    // Reserves the most a node can take, although later formats write just the slots in use. With
    // four-byte fields, version 0x501 needs 7 + 4 + 8 + 8 = 27 bytes per entry and 16 per slot;
    // six slots make 27 + 96 = 123, and 16 entries 1968 bytes on top of the base part. Version
    // 0x200 comes to 20 + 6 * 12 = 92 per entry.
    const Layout layout = LayoutOf(format);
    const bool f200 = layout.fVersion == 0x200;
    int32_t entry = 7 + layout.fID + 2 * layout.fMark;
    if (layout.fVersion >= 0x501) entry += 2 * layout.fID;
    if (f200) entry += 1;
    int32_t slot = layout.fID + layout.fMark;
    if (layout.fVersion >= 0x301) slot += layout.fID;
    if (layout.fVersion >= 0x400) slot += layout.fTag;
    if (f200) slot += 4;
    return CNeoArrayNode::StoredLength(format) + layout.fEntries * (entry + layout.fSlots * slot);
}

void CNeoClass::Read(CNeoStream* stream, uint32_t tag) {
    // What was cached belongs to the record that is read over.
    for (int16_t i = 0; i < kCapacity; ++i) {
        // Roots are released for entries below the old count only. What lies behind it is not
        // owned, so its pointers are just cleared; releasing them would take a reference that
        // belongs to someone else.
        CNeoClassEntry& entry = fEntries[i];
        for (CNeoIndexSlot& slot : entry.fSlots) {
            CNeoIndexNode* root = slot.fRoot;
            slot.fRoot = nullptr;
            if (root == nullptr || i >= fCount) continue;
            root->fParent = nullptr;
            root->ReleaseRef();
        }
        CNeoIndexNode* root = entry.fSubclassRoot;
        entry.fSubclassRoot = nullptr;
        if (root != nullptr && i < fCount) {
            root->fParent = nullptr;
            root->ReleaseRef();
        }
        // Assigning a fresh entry also clears the holder pointers, so they have to be set again
        // right after it.
        entry = CNeoClassEntry();
        entry.fObjectsLocation.fHolder = this;
        entry.fContainer.fHolder = this;
    }
    // The base class reads the stored count into fCount. It is set back to 0 straight away, so a
    // failure among the entries leaves an empty node and not one with half-read slots.
    fCount = 0;
    CNeoArrayNode::Read(stream, tag);
    const int16_t count = fCount;
    // Entries become visible only once all of them were read.
    fCount = 0;
    if (count == 0) return;

    // The entries are read into a local array and copied when all have arrived. The order of the
    // reads below is the stored order and must match Write field by field.
    const Layout layout = LayoutOf(stream->GetReadFormat());
    const bool f200 = layout.fVersion == 0x200;
    CNeoClassEntry read[kCapacity];
    for (int16_t i = 0; i < count; ++i) {
        CNeoClassEntry& entry = read[i];
        entry.fTemporary = stream->ReadBoolean(kNeoNullTag) ? 1 : 0;
        // Location IDs exist from version 0x501 on. For earlier formats both stay 0, which
        // ObjectsDatabase takes as no location.
        if (layout.fVersion >= 0x501) {
            entry.fObjectsLocation.fID = stream->ReadLong(kIDTag);
            entry.fContainer.fID = stream->ReadLong(kIDTag);
        }
        entry.fSubclassCount = static_cast<uint8_t>(stream->ReadChar(kNeoNullTag));
        entry.fIndexCount = static_cast<uint8_t>(stream->ReadChar(kNeoNullTag));
        // Version 0x200 has one more byte here, and a long in each slot further down. They are
        // read and dropped to keep the stream in step; Write puts zeros in their places.
        if (f200) (void)stream->ReadChar(kNeoNullTag);
        entry.fClassId = stream->ReadLong(kNeoNullTag);
        entry.fObjectCount = stream->ReadULong(kNeoNullTag);
        stream->ReadMark(entry.fSubclassRootMark, kNeoNullTag);
        if (f200) {
            (void)stream->ReadLong(kNeoNullTag);
        } else {
            stream->ReadMark(entry.fReservedMark, kNeoNullTag);
        }
        // Version 0x200 stores a fixed number of slots, later ones just those in use. With six
        // slots stored and an index count of 2, version 0x200 reads six and the last four are
        // cleared below, while a later version reads two.
        const int32_t stored = f200 ? layout.fSlots : entry.fIndexCount;
        // The slots fill an array of six; in format 0x200 the index count
        // must also lie within the slots stored.
        if (entry.fIndexCount > CNeoClassEntry::kMaxSlots || stored > CNeoClassEntry::kMaxSlots ||
            stored < entry.fIndexCount) {
            CNeoFailure::FailBadData();
        }
        for (int32_t k = 0; k < stored; ++k) {
            CNeoIndexSlot& slot = entry.fSlots[k];
            slot.fIndexClass = stream->ReadLong(kNeoNullTag);
            stream->ReadMark(slot.fRootMark, kNeoNullTag);
            if (f200) (void)stream->ReadLong(kNeoNullTag);
            // Where no owner is stored, the class itself is taken as the owner, so OwnerSlot
            // treats the index as the class's own. Where no tag is stored, the null tag stands in
            // until Resize names the slot.
            slot.fOwnerClass = layout.fVersion >= 0x301 ? stream->ReadLong(kNeoNullTag) : entry.fClassId;
            slot.fKeyTag = layout.fVersion >= 0x400 ? stream->ReadULong(kNeoNullTag) : kNeoNullTag;
        }
        // Slots beyond the index count hold nothing.
        for (int32_t k = entry.fIndexCount; k < CNeoClassEntry::kMaxSlots; ++k) entry.fSlots[k] = CNeoIndexSlot();
    }
    // The copies bring along the holder pointers of the local array's entries, so each is pointed
    // at this node again. fCount is set last and makes the entries visible together.
    for (int16_t i = 0; i < count; ++i) {
        CNeoClassEntry& entry = fEntries[i];
        const CNeoClassEntry& source = read[i];
        entry = source;
        entry.fObjectsLocation.fHolder = this;
        entry.fContainer.fHolder = this;
    }
    fCount = static_cast<uint8_t>(count);
}

void CNeoClass::Write(CNeoStream* stream, uint32_t tag) {
    // Both limits are checked before the first byte goes out, so a node that does not fit the
    // format fails without leaving a partly written record.
    const Layout layout = LayoutOf(stream->GetWriteFormat());
    const bool f200 = layout.fVersion == 0x200;
    // The record must stay inside the space StoredLength reserves.
    if (fCount > layout.fEntries) CNeoFailure::Fail(CNeoFailure::kNoFormat);
    for (int16_t i = 0; i < fCount; ++i) {
        if (fEntries[i].fIndexCount > layout.fSlots) CNeoFailure::Fail(CNeoFailure::kNoFormat);
    }
    // The IDs are brought up to date before the base class starts writing, because a change marks
    // the node modified and the new ID must be the one that reaches the stream.
    if (layout.fVersion >= 0x501) {
        for (int16_t i = 0; i < fCount; ++i) {
            RefreshLocation(fEntries[i].fObjectsLocation);
            RefreshLocation(fEntries[i].fContainer);
        }
    }
    CNeoArrayNode::Write(stream, tag);
    for (int16_t i = 0; i < fCount; ++i) {
        const CNeoClassEntry& entry = fEntries[i];
        stream->WriteBoolean(entry.fTemporary != 0, kNeoNullTag);
        if (layout.fVersion >= 0x501) {
            stream->WriteLong(entry.fObjectsLocation.fID, kIDTag);
            stream->WriteLong(entry.fContainer.fID, kIDTag);
        }
        stream->WriteChar(static_cast<char>(entry.fSubclassCount), kNeoNullTag);
        stream->WriteChar(static_cast<char>(entry.fIndexCount), kNeoNullTag);
        if (f200) stream->WriteChar(0, kNeoNullTag);
        stream->WriteLong(entry.fClassId, kNeoNullTag);
        stream->WriteULong(entry.fObjectCount, kNeoNullTag);
        stream->WriteMark(entry.fSubclassRootMark, kNeoNullTag);
        if (f200) {
            stream->WriteLong(static_cast<int32_t>(entry.fReservedMark), kNeoNullTag);
        } else {
            stream->WriteMark(entry.fReservedMark, kNeoNullTag);
        }
        // Version 0x200 gets its full number of slots, those beyond the index count written as
        // zeros, because its readers expect a fixed entry size.
        const int32_t stored = f200 ? layout.fSlots : entry.fIndexCount;
        for (int32_t k = 0; k < stored; ++k) {
            const CNeoIndexSlot empty;
            const CNeoIndexSlot& slot = k < entry.fIndexCount ? entry.fSlots[k] : empty;
            stream->WriteLong(k < entry.fIndexCount ? slot.fIndexClass : 0, kNeoNullTag);
            stream->WriteMark(k < entry.fIndexCount ? slot.fRootMark : 0, kNeoNullTag);
            if (f200) stream->WriteLong(0, kNeoNullTag);
            if (layout.fVersion >= 0x301) stream->WriteLong(slot.fOwnerClass, kNeoNullTag);
            if (layout.fVersion >= 0x400) stream->WriteULong(slot.fKeyTag, kNeoNullTag);
        }
    }
}

void CNeoClass::RefreshLocation(LocationRef& location) {
    // A location object can receive its ID after the reference was set. The stored ID is then
    // taken from the object, and the node marked modified so that the new ID gets written. Without
    // a loaded object the stored ID stands.
    if (location.fObject.IsNull() || location.fObject->fID == location.fID) return;
    location.fID = location.fObject->fID;
    ApplyStateEvent(kEventModified);
}

// --- Tree walks of the node ---------------------------------------------------

bool CNeoClass::Commit(CNeoStream* stream, bool force, bool compact, bool descend) {
    // Trees are committed before the node's own record, since compacting can move their roots and
    // the new marks must be in the record when it is written. A busy node answers false at once.
    if (Busy()) return false;
    ObjectRef<CNeoPersist> hold(this);
    bool result = false;
    if (descend) {
        for (int16_t i = 0; i < fCount; ++i) {
            SavedValue<int32_t> classId(&CurrentClassId, fEntries[i].fClassId);
            // Without force, a subclass tree that is not loaded is left on disk unread. Force
            // loads it through GetSubclassRoot so that it takes part as well.
            if (fEntries[i].fSubclassRootMark != 0 && (fEntries[i].fSubclassRoot != nullptr || force)) {
                SavedValue<int32_t> indexClass(&CurrentIndexClass, CNeoSubclass::kClassId);
                CNeoIndexNode* root = GetSubclassRoot(i);
                if (root != nullptr) {
                    ObjectRef<CNeoPersist> holdRoot(root);
                    const uint32_t before = root->fMark;
                    if (root->Commit(stream, force, compact, descend)) result = true;
                    // The mark is compared with its value before the commit. If a root moved from
                    // 4096 to 2048, say, the entry must take 2048, or it would point at space that
                    // the compaction has given up.
                    if (compact && root->fMark != before) {
                        result = true;
                        fEntries[i].fSubclassRootMark = root->fMark;
                        ApplyStateEvent(kEventModified);
                    }
                }
            }
            for (int16_t k = 0; k < fEntries[i].fIndexCount; ++k) {
                CNeoIndexSlot& slot = fEntries[i].fSlots[k];
                SavedValue<int32_t> indexClass(&CurrentIndexClass, slot.fIndexClass);
                SavedValue<uint32_t> keyTag(&CurrentKeyTag, slot.fKeyTag);
                CNeoIndexNode* root = slot.fRoot;
                // The same rule as for subclass lists: index trees in memory take part, others
                // only when force has them loaded.
                if (root == nullptr && force) root = GetIndexRoot(i, k, false);
                if (root == nullptr) continue;
                ObjectRef<CNeoPersist> holdRoot(root);
                const uint32_t before = root->fMark;
                if (root->Commit(stream, force, compact, descend)) result = true;
                if (compact && root->fMark != before) {
                    result = true;
                    fEntries[i].fSlots[k].fRootMark = root->fMark;
                    ApplyStateEvent(kEventModified);
                }
            }
        }
    }
    // The IDs go into the record; a change must be known before it is written.
    for (int16_t i = 0; i < fCount; ++i) {
        RefreshLocation(fEntries[i].fObjectsLocation);
        RefreshLocation(fEntries[i].fContainer);
    }
    if (CNeoPersist::Commit(stream, force, compact, descend)) result = true;
    return result;
}

// Children come first and the node itself last, and the first nonzero answer ends the walk. With a
// null function the loaded children are still passed through, but the node itself is not, and the
// result is 0.
int32_t CNeoClass::Apply(CNeoApplyFunction function, uintptr_t a, uintptr_t b, void* data) {
    ObjectRef<CNeoPersist> hold(this);
    // The low 16 bits of b say whether unloaded trees are to be read: 0x10001 fetches them,
    // 0x10000 visits only what is in memory.
    const bool fetch = (b & 0xFFFFu) != 0;
    for (int16_t i = 0; i < fCount; ++i) {
        SavedValue<int32_t> classId(&CurrentClassId, fEntries[i].fClassId);
        for (int16_t k = 0; k < fEntries[i].fIndexCount; ++k) {
            ObjectDatabase* objects = nullptr;
            // Slot 0 is the ID index, and its objects may live in another database, named by the
            // entry's objects location. Other slots get null.
            if (k == 0) objects = ObjectsDatabase(i);
            SavedValue<ObjectDatabase*> indexDatabase(&CurrentIndexDatabase, objects);
            const CNeoIndexSlot& slot = fEntries[i].fSlots[k];
            SavedValue<int32_t> indexClass(&CurrentIndexClass, slot.fIndexClass);
            SavedValue<uint32_t> keyTag(&CurrentKeyTag, slot.fKeyTag);
            CNeoIndexNode* root = slot.fRoot;
            if (root == nullptr && fetch) root = GetIndexRoot(i, k, false);
            if (root == nullptr) continue;
            ObjectRef<CNeoPersist> holdRoot(root);
            const int32_t answer = root->Apply(function, a, b, data);
            if (answer != 0) return answer;
        }
        CNeoIndexNode* subclasses = fEntries[i].fSubclassRoot;
        SavedValue<int32_t> indexClass(&CurrentIndexClass, CNeoSubclass::kClassId);
        if (subclasses == nullptr && fetch) subclasses = GetSubclassRoot(i);
        if (subclasses != nullptr) {
            ObjectRef<CNeoPersist> holdRoot(subclasses);
            const int32_t answer = subclasses->Apply(function, a, b, data);
            if (answer != 0) return answer;
        }
    }
    if (function != nullptr) return CNeoPersist::Apply(function, a, b, data);
    return 0;
}

// Unlinks the child without releasing a reference and without touching the stored mark, so the
// tree can be fetched again later. A match in a subclass list ends the search; slot matches go on,
// since the same root may be named by several slots.
void CNeoClass::ReleaseChild(PersistentObject* child) {
    if (child == nullptr) return;
    for (int16_t i = 0; i < fCount; ++i) {
        CNeoClassEntry& entry = fEntries[i];
        if (entry.fSubclassRoot == child) {
            child->fParent = nullptr;
            entry.fSubclassRoot = nullptr;
            return;
        }
        for (CNeoIndexSlot& slot : entry.fSlots) {
            if (slot.fRoot != child) continue;
            child->fParent = nullptr;
            slot.fRoot = nullptr;
            slot.fUseCount = -1;
        }
    }
}

// Works like ReleaseChild but for everything one entry has loaded: links are cut in both
// directions, and references and marks are left as they are.
void CNeoClass::ReleaseEntry(int16_t index) {
    if (index < 0 || index >= kCapacity) return;
    CNeoClassEntry& entry = fEntries[index];
    if (CNeoIndexNode* root = entry.fSubclassRoot) {
        root->fParent = nullptr;
        entry.fSubclassRoot = nullptr;
    }
    for (CNeoIndexSlot& slot : entry.fSlots) {
        if (slot.fRoot == nullptr) continue;
        slot.fRoot->fParent = nullptr;
        slot.fRoot = nullptr;
        slot.fUseCount = -1;
    }
}

bool CNeoClass::ReplaceChild(CNeoPersist* old, CNeoPersist* replacement) {
    // Unloaded roots are null too: a null old would hand every one of them
    // the replacement.
    if (old == nullptr) return false;
    // A replacement that is null or not an index node clears the matching places and sets their
    // marks to 0.
    auto* node = dynamic_cast<CNeoIndexNode*>(replacement);
    bool subclassMatch[kCapacity] = {};
    bool slotMatch[kCapacity][CNeoClassEntry::kMaxSlots] = {};
    bool any = false;
    // The matches are noted before ReleaseChild runs, because that call clears the very pointers
    // being compared. Afterwards there would be no telling which places the old node had.
    for (int16_t i = 0; i < fCount; ++i) {
        if (fEntries[i].fSubclassRoot == old) subclassMatch[i] = any = true;
        for (int16_t k = 0; k < CNeoClassEntry::kMaxSlots; ++k) {
            if (fEntries[i].fSlots[k].fRoot == old) slotMatch[i][k] = any = true;
        }
    }
    if (!any) return false;
    ReleaseChild(old);
    const uint32_t mark = node != nullptr ? node->fMark : 0;
    for (int16_t i = 0; i < fCount; ++i) {
        if (subclassMatch[i]) {
            fEntries[i].fSubclassRoot = node;
            fEntries[i].fSubclassRootMark = mark;
        }
        for (int16_t k = 0; k < CNeoClassEntry::kMaxSlots; ++k) {
            if (!slotMatch[i][k]) continue;
            fEntries[i].fSlots[k].fRoot = node;
            fEntries[i].fSlots[k].fRootMark = mark;
        }
    }
    ApplyStateEvent(kEventModified);
    return true;
}

bool CNeoClass::Revert() {
    // Loaded trees are let go and their marks kept, so later access reads them from the file
    // again. Each pointer is cleared before the release, so the entry no longer names a root whose
    // last reference may be going.
    for (int16_t i = 0; i < fCount; ++i) {
        CNeoClassEntry& entry = fEntries[i];
        for (CNeoIndexSlot& slot : entry.fSlots) {
            if (CNeoIndexNode* root = slot.fRoot) {
                root->fParent = nullptr;
                slot.fRoot = nullptr;
                root->ReleaseRef();
            }
        }
        // The ID is taken from the location object before the object is let go, since the ID is
        // what remains to find the location by.
        RefreshLocation(entry.fObjectsLocation);
        entry.fObjectsLocation.fObject.Reset();
        RefreshLocation(entry.fContainer);
        entry.fContainer.fObject.Reset();
        if (CNeoIndexNode* root = entry.fSubclassRoot) {
            root->fParent = nullptr;
            entry.fSubclassRoot = nullptr;
            root->ReleaseRef();
        }
    }
    return CNeoPersist::Revert();
}

uint32_t CNeoClass::Resize(const CNeoFormat* before, const CNeoFormat* after) {
    // Trees are resized before the node's own record, and a nonzero answer is the root's new mark,
    // which is entered here. Unlike Commit, this loads the trees that are not in memory, because a
    // change of format affects their stored nodes too.
    ObjectRef<CNeoPersist> hold(this);
    const uint32_t afterVersion = LayoutOf(after).fVersion;
    // Formats before 0x400 store no key tags: their slots were read as "null",
    // a tag no object answers. Written so, the index could never be kept up to
    // date again; the slots take the keys their indexes are declared with.
    const bool nameKeys = LayoutOf(before).fVersion < 0x400 && afterVersion >= 0x400;
    bool changed = false;
    for (int16_t i = 0; i < fCount; ++i) {
        SavedValue<int32_t> classId(&CurrentClassId, fEntries[i].fClassId);
        if (nameKeys && NameSlotKeys(fEntries[i])) changed = true;
        if (fEntries[i].fSubclassRootMark != 0) {
            SavedValue<int32_t> indexClass(&CurrentIndexClass, CNeoSubclass::kClassId);
            CNeoIndexNode* root = GetSubclassRoot(i);
            if (root != nullptr) {
                ObjectRef<CNeoPersist> holdRoot(root);
                const uint32_t mark = root->Resize(before, after);
                if (mark != 0) {
                    fEntries[i].fSubclassRootMark = mark;
                    changed = true;
                }
            }
        }
        for (int16_t k = 0; k < fEntries[i].fIndexCount; ++k) {
            const CNeoIndexSlot& slot = fEntries[i].fSlots[k];
            // Such formats have no place for the owner class.
            if (afterVersion <= 0x300 && slot.fOwnerClass != fEntries[i].fClassId) {
                // Roots of earlier entries may already have moved. Marking the node modified
                // before failing keeps their new marks from being lost.
                if (changed) ApplyStateEvent(kEventModified);
                CNeoFailure::Fail(CNeoFailure::kNoFormat);
            }
            SavedValue<int32_t> indexClass(&CurrentIndexClass, slot.fIndexClass);
            SavedValue<uint32_t> keyTag(&CurrentKeyTag, slot.fKeyTag);
            CNeoIndexNode* root = GetIndexRoot(i, k, false);
            if (root == nullptr) continue;
            ObjectRef<CNeoPersist> holdRoot(root);
            const uint32_t mark = root->Resize(before, after);
            if (mark != 0) {
                fEntries[i].fSlots[k].fRootMark = mark;
                changed = true;
            }
        }
    }
    const uint32_t answer = CNeoPersist::Resize(before, after);
    if (changed) ApplyStateEvent(kEventModified);
    return answer;
}

// Frees memory from the children until amount is used up. The node may go itself only after a full
// round in which no child stayed, because a child in memory still refers to it as parent.
bool CNeoClass::Purge(int32_t& amount) {
    if (Busy()) return false;
    const int16_t count = fCount;
    const int16_t start = fPurgePosition < count ? static_cast<int16_t>(fPurgePosition) : int16_t{0};
    bool allGone = true;
    int16_t position = start;
    // The round starts where the last one stopped and wraps at the end: with four entries and a
    // start at 2 the order is 2, 3, 0, 1. Stopping early stores the current position, so entries
    // at the front are not the first to be purged each time.
    for (int16_t step = 0; step < count; ++step) {
        CNeoClassEntry& entry = fEntries[position];
        for (CNeoIndexSlot& slot : entry.fSlots) {
            CNeoIndexNode* root = slot.fRoot;
            if (root == nullptr) continue;
            // A true answer means the root has gone, so its pointer is cleared here without a
            // release.
            if (root->Purge(amount)) {
                slot.fRoot = nullptr;
            } else {
                allGone = false;
            }
            if (amount <= 0) {
                fPurgePosition = static_cast<uint8_t>(position);
                return false;
            }
        }
        if (CNeoIndexNode* root = entry.fSubclassRoot) {
            if (root->Purge(amount)) {
                entry.fSubclassRoot = nullptr;
            } else {
                allGone = false;
            }
            if (amount <= 0) {
                fPurgePosition = static_cast<uint8_t>(position);
                return false;
            }
        }
        // Location objects are held on to until the purge has reached its later passes. As in
        // Revert, their IDs are saved first.
        if (amount > 0 && PersistentPurgePass > 4) {
            RefreshLocation(entry.fObjectsLocation);
            entry.fObjectsLocation.fObject.Reset();
            RefreshLocation(entry.fContainer);
            entry.fContainer.fObject.Reset();
        }
        position = static_cast<int16_t>(position + 1 == count ? 0 : position + 1);
    }
    fPurgePosition = static_cast<uint8_t>(start);
    if (allGone) return CNeoPersist::Purge(amount);
    return false;
}

// --- Node protocol ------------------------------------------------------------

void* CNeoClass::EntryAt(int16_t index) {
    // The bound is the capacity and not the count, so the place just behind the last entry can be
    // addressed as well.
    if (index < 0 || index >= kCapacity) return nullptr;
    return &fEntries[index];
}

bool CNeoClass::GetEntryAttribute(int16_t index, uint32_t tag, uint32_t type, void* value) {
    // For the ID tag an entry answers its class ID, the same tag FindClassEntry puts into its
    // search select. An index outside the array gives 0. Other tags are left to the base class.
    if (tag != kIDTag) return CNeoArrayNode::GetEntryAttribute(index, tag, type, value);
    const int32_t classId = index >= 0 && index < kCapacity ? fEntries[index].fClassId : 0;
    if (type == kValueLong || type == kValueULong) {
        std::memcpy(value, &classId, sizeof classId);
    } else {
        ConvertValue(&classId, kValueLong, value, type);
    }
    return true;
}

void CNeoClass::AdoptEntry(int16_t index) {
    // Completes a move begun by SetEntry: the copied roots still name the old node as parent and
    // are pointed at this one here. Both steps are needed before the old node may change or go
    // away.
    if (index < 0 || index >= kCapacity) return;
    CNeoClassEntry& entry = fEntries[index];
    if (entry.fSubclassRootMark != 0 && entry.fSubclassRoot != nullptr) entry.fSubclassRoot->fParent = this;
    for (CNeoIndexSlot& slot : entry.fSlots) {
        if (slot.fRoot != nullptr) slot.fRoot->fParent = this;
    }
    entry.fObjectsLocation.fHolder = this;
    entry.fContainer.fHolder = this;
}

void CNeoClass::SetEntry(int16_t index, const void* entry, int /*copy*/) {
    if (index < 0 || index >= kCapacity || entry == nullptr) return;
    // The source's location IDs are brought up to date on the source first.
    auto& source = *static_cast<CNeoClassEntry*>(const_cast<void*>(entry));
    // A plain copy of pointers: the roots get no additional reference, so source and target name
    // the same trees until the vacated source is cleared, as SetCount does. The last parameter is
    // not used.
    CNeoClassEntry& target = fEntries[index];
    if (&source == &target) return;
    for (LocationRef* location : {&source.fObjectsLocation, &source.fContainer}) {
        if (location->fObject.IsNull() || location->fObject->fID == location->fID) continue;
        location->fID = location->fObject->fID;
        if (location->fHolder != nullptr) location->fHolder->ApplyStateEvent(kEventModified);
    }
    target.fClassId = source.fClassId;
    target.fObjectCount = source.fObjectCount;
    target.fTemporary = source.fTemporary;
    target.fObjectsLocation.fObject = source.fObjectsLocation.fObject;
    target.fObjectsLocation.fID = source.fObjectsLocation.fID;
    target.fObjectsLocation.fHolder = this;
    target.fContainer.fObject = source.fContainer.fObject;
    target.fContainer.fID = source.fContainer.fID;
    target.fContainer.fHolder = this;
    target.fSubclassCount = source.fSubclassCount;
    target.fSubclassRootMark = source.fSubclassRootMark;
    target.fSubclassRoot = source.fSubclassRoot;
    target.fIndexCount = source.fIndexCount;
    for (int16_t k = 0; k < CNeoClassEntry::kMaxSlots; ++k) target.fSlots[k] = source.fSlots[k];
    target.fReservedMark = source.fReservedMark;
}

void CNeoClass::SetCount(int16_t count) {
    // Going from five entries to three clears the pointers of entries 3 and 4. No root is
    // released, since that reference is now held by the moved entry and releasing it here would
    // free a tree still in use. Growing the count clears nothing.
    const int16_t old = fCount;
    CNeoArrayNode::SetCount(count);
    // A vacated entry is a copy of one that moved: its roots now belong to
    // the moved entry, its location references are duplicates.
    for (int16_t i = count < 0 ? int16_t{0} : count; i < old && i < kCapacity; ++i) {
        CNeoClassEntry& entry = fEntries[i];
        entry.fObjectsLocation.fObject.Reset();
        entry.fContainer.fObject.Reset();
        entry.fSubclassRoot = nullptr;
        for (CNeoIndexSlot& slot : entry.fSlots) slot.fRoot = nullptr;
    }
}

int32_t CNeoClass::VisitLeaves(int32_t all) {
    // Gets rid of temporary content in two ways. A class marked temporary loses its trees as a
    // whole, whatever all says. With all nonzero, the other classes are searched object by object
    // for temporary ones. The answer is 1 when such a single removal reported a result; dropping
    // whole trees does not set it.
    ObjectRef<CNeoPersist> hold(this);
    int32_t answer = 0;
    for (int16_t i = 0; i < fCount; ++i) {
        CNeoClassEntry& entry = fEntries[i];
        if (entry.fTemporary == 0 && all == 0) continue;
        if (entry.fIndexCount == 0 || !HasTree(entry.fSlots[0])) continue;
        if (entry.fTemporary != 0) {
            // The slots keep their descriptors and lose just root and mark, so the class stays in
            // the index with a count of 0 and can take objects again.
            for (int16_t k = 0; k < entry.fIndexCount; ++k) DropSlotTree(i, k);
            fEntries[i].fObjectCount = 0;
            ApplyStateEvent(kEventModified);
            continue;
        }
        ObjectDatabase* database = CurrentDatabase;
        if (database == nullptr) continue;
        const int32_t classId = entry.fClassId;
        ClassIteratorHolder iterator(database->NewClassIterator(classId, nullptr, false, 1, 0));
        CNeoCursor* cursor = iterator.fIterator;
        if (cursor == nullptr) continue;
        // A new iterator stands on the first object.
        CNeoPersist* object = cursor->CurrentObject();
        while (object != nullptr) {
            if (!object->Temporary()) {
                object = cursor->NextObject();
                continue;
            }
            // The hold keeps the removed object alive until the comparison below. Otherwise its
            // address might be used again, and a different object could look like the same one. If
            // the cursor still stands on the removed object, the loop ends instead of trying again
            // forever.
            ObjectRef<CNeoPersist> holdObject(object);
            if (cursor->RemoveCurrent() != nullptr) answer = 1;
            CNeoPersist* next = cursor->CurrentObject();
            // The removal leaves the cursor on the following object.
            object = next != object ? next : nullptr;
        }
    }
    return answer;
}

// --- Entries and slots ----------------------------------------------------------

namespace {

// Where the last classes looked up lay in a class index that is one leaf (the
// usual case: a file holds a few dozen classes), a slot per class. An entry
// is answered from here only while the leaf is still its database's root and
// the entry at the place still holds the class: class ids are unique in the
// index, so that is the entry a search would find. The leaf is only compared,
// never followed.
struct ClassEntryPlace {
    // A null root matches no lookup, because FindClassEntry has returned before the comparison
    // when there is no root.
    const CNeoIndexNode* fRoot = nullptr;
    int32_t fClassId = 0;
    int16_t fIndex = -1;
};
ClassEntryPlace sClassEntryPlaces[8];

ClassEntryPlace& PlaceOf(int32_t classId) {
    // The cast makes the remainder nonnegative for a negative ID too. Classes 3 and 11 share place
    // 3, and the later one simply overwrites the earlier, which costs a search and nothing else.
    return sClassEntryPlaces[static_cast<uint32_t>(classId) % std::size(sClassEntryPlaces)];
}

}  // namespace

// The node answered is not counted, so callers that go on to load or change trees take a hold on
// it first. The index is valid until entries move. create applies to the root of the class index
// only: a class without an entry still gives null, and callers enter it through EnterClass.
CNeoClass* CNeoClass::FindClassEntry(int32_t classId, int16_t& index, bool create) {
    ObjectDatabase* database = CurrentDatabase;
    if (database == nullptr) return nullptr;
    SavedValue<int32_t> indexClass(&CurrentIndexClass, kClassId);
    CNeoIndexNode* root = database->ClassIndexRoot(create);
    if (root == nullptr) return nullptr;
    ClassEntryPlace& place = PlaceOf(classId);
    // Every condition is tested again on the live leaf, so an entry that moved or left since the
    // place was noted falls through to the search.
    if (place.fRoot == root && place.fClassId == classId) {
        auto* leaf = NodeOfClass<CNeoClass>(root);
        if (leaf != nullptr && leaf->Leaf() && place.fIndex < leaf->fCount &&
            leaf->fEntries[place.fIndex].fClassId == classId) {
            index = place.fIndex;
            return leaf;
        }
    }
    ObjectRef<CNeoPersist> hold(root);
    CNeoLongSelect select(kIDTag, classId);
    int16_t position = 0;
    int32_t outcome = 0;
    int32_t result = 0;
    CNeoIndexNode* leaf = root->Search(&select, position, outcome, result);
    // Only outcome 2, an exact match, is accepted; otherwise the position is merely where the
    // search ended.
    if (outcome != 2 || leaf == nullptr) return nullptr;
    auto* node = NodeOfClass<CNeoClass>(leaf);
    if (node == nullptr || position < 0 || position >= node->fCount) return nullptr;
    index = position;
    // The place is noted only while the root is itself the leaf. In a deeper index the entry can
    // be in any leaf, and comparing the root would prove nothing about it.
    if (node == root && node->Leaf() && node->fEntries[position].fClassId == classId) place = {root, classId, position};
    return node;
}

int32_t CNeoClass::IndexClassOf(int32_t classId, int16_t j) {
    // Answers 0 both for a class without an entry and for a slot number outside the slots in use.
    int16_t i = 0;
    CNeoClass* node = FindClassEntry(classId, i, false);
    if (node == nullptr || j < 0 || j >= node->fEntries[i].fIndexCount) return 0;
    return node->fEntries[i].fSlots[j].fIndexClass;
}

int16_t CNeoClass::FindIndexSlot(int16_t i, int32_t indexClass, uint32_t keyTag) {
    // Compares index class and key tag together, as two slots may share one of them. The search
    // covers the slots in use, so an empty slot is not found by a zero index class.
    if (i < 0 || i >= fCount) return -1;
    const CNeoClassEntry& entry = fEntries[i];
    for (int16_t k = 0; k < entry.fIndexCount; ++k) {
        if (entry.fSlots[k].fIndexClass == indexClass && entry.fSlots[k].fKeyTag == keyTag) return k;
    }
    return -1;
}

int16_t CNeoClass::FindSlotByKeyTag(int32_t classId, uint32_t keyTag) {
    // The null tag marks slots read from formats without key tags. Several slots can carry it, so
    // it identifies none of them.
    if (keyTag == kNeoNullTag) return -1;
    int16_t i = 0;
    CNeoClass* node = FindClassEntry(classId, i, false);
    if (node == nullptr) return -1;
    const CNeoClassEntry& entry = node->fEntries[i];
    for (int16_t k = 0; k < entry.fIndexCount; ++k) {
        if (entry.fSlots[k].fKeyTag == keyTag) return k;
    }
    return -1;
}

CNeoIndexNode* CNeoClass::GetIndexRoot(int16_t i, int16_t j, bool create) {
    // The root answered belongs to the slot, and callers that change the tree take their own hold.
    // Slots up to the maximum are accepted here, not only those below the index count.
    if (i < 0 || i >= fCount || j < 0 || j >= CNeoClassEntry::kMaxSlots) return nullptr;
    if (fEntries[i].fSlots[j].fRoot != nullptr) return fEntries[i].fSlots[j].fRoot;
    ObjectRef<CNeoPersist> hold(this);
    const int32_t indexClass = fEntries[i].fSlots[j].fIndexClass;
    const uint32_t mark = fEntries[i].fSlots[j].fRootMark;
    CNeoIndexNode* root = nullptr;
    if (mark != 0) {
        root = FetchNode(indexClass, mark, this, indexClass);
    } else if (create) {
        root = NewIndexNode(indexClass);
        root->fParent = this;
        root->fID = indexClass;
        PlaceNewNode(root);
    }
    if (root == nullptr) return nullptr;
    // Reading or placing a node can change this one in the meantime. If the entry no longer
    // exists, the new root has no slot to go to and is released.
    if (i >= fCount) {
        root->fParent = nullptr;
        root->ReleaseRef();
        return nullptr;
    }
    // keep is true because a newly created root has no entries yet; with false SetIndexRoot would
    // throw it away at once.
    SetIndexRoot(i, j, root, true);
    return fEntries[i].fSlots[j].fRoot;
}

void CNeoClass::SetIndexRoot(int16_t i, int16_t j, CNeoIndexNode* root, bool keep) {
    // Takes over the caller's reference to root. An unchanged mark means the record is still
    // right, so just the pointer is set and the node is not marked modified.
    if (root == nullptr || i < 0 || i >= fCount || j < 0 || j >= CNeoClassEntry::kMaxSlots) return;
    CNeoIndexSlot& slot = fEntries[i].fSlots[j];
    if (slot.fRootMark == root->fMark) {
        slot.fRoot = root;
        return;
    }
    // Three cases for a new mark: a root with entries is recorded, an empty one is recorded if
    // keep asks for it, and an empty one without keep is dropped. Removing the last object of a
    // class thus also gives back the space of its tree.
    if (root->Count() != 0 || keep) {
        slot.fRoot = root;
        slot.fRootMark = root->fMark;
    } else {
        // The slot is cleared before the root leaves the file, so it does not name space that is
        // being given back. Adopting the reference lets the root go at the end of the block, also
        // when the removal fails.
        slot.fRoot = nullptr;
        slot.fRootMark = 0;
        root->fParent = nullptr;
        ObjectRef<CNeoPersist> drop(root, kAdoptRef);
        if (root->fMark != 0) root->RemoveFromFile();
    }
    ApplyStateEvent(kEventModified);
}

CNeoIndexNode* CNeoClass::GetSubclassRoot(int16_t i) {
    // Like GetIndexRoot, but it does not create a missing list; AddSubclass does that. The entry
    // is checked again after the fetch, because reading the node may have changed this one.
    if (i < 0 || i >= fCount) return nullptr;
    CNeoClassEntry& entry = fEntries[i];
    if (entry.fSubclassRoot != nullptr) return entry.fSubclassRoot;
    if (entry.fSubclassRootMark == 0) return nullptr;
    ObjectRef<CNeoPersist> hold(this);
    SavedValue<int32_t> indexClass(&CurrentIndexClass, CNeoSubclass::kClassId);
    // The root is fetched with the ID of the class whose list it is, and VisitSubclassEntries
    // takes the parent ID it reports from the root's fID.
    CNeoIndexNode* root = FetchNode(CNeoSubclass::kClassId, entry.fSubclassRootMark, this, entry.fClassId);
    if (root == nullptr) return nullptr;
    if (i >= fCount) {
        root->fParent = nullptr;
        root->ReleaseRef();
        return nullptr;
    }
    fEntries[i].fSubclassRoot = root;
    return root;
}

ObjectDatabase* CNeoClass::ObjectsDatabase(int16_t i) {
    if (i < 0 || i >= fCount) return nullptr;
    LocationRef& location = fEntries[i].fObjectsLocation;
    // Neither an object nor an ID means that no location was recorded, and null is answered
    // without a lookup. Null also comes back when the location cannot be found.
    if (location.fObject.IsNull() && location.fID == 0) return nullptr;
    location.fHolder = this;
    CNeoContainerLocation* object = location.Get();
    return object != nullptr ? object->GetCheckedDatabase() : nullptr;
}

void CNeoClass::DropSlotTree(int16_t i, int16_t j) {
    // Gives back the file space of a slot's whole tree. The tree has to be loaded for that even if
    // nothing else needs it. Index class, owner and key tag stay in the slot, so callers that want
    // it gone have to clear it afterwards.
    CNeoIndexSlot& slot = fEntries[i].fSlots[j];
    if (!HasTree(slot)) return;
    // Giving up the tree may read the objects its entries hold.
    SavedValue<int32_t> classId(&CurrentClassId, fEntries[i].fClassId);
    SavedValue<int32_t> indexClass(&CurrentIndexClass, slot.fIndexClass);
    SavedValue<uint32_t> keyTag(&CurrentKeyTag, slot.fKeyTag);
    CNeoIndexNode* root = GetIndexRoot(i, j, false);
    CNeoIndexSlot& loaded = fEntries[i].fSlots[j];
    // The slot forgets the tree before the space is given back, so a failure in the removal leaves
    // no slot naming a partly removed tree.
    loaded.fRoot = nullptr;
    loaded.fRootMark = 0;
    ApplyStateEvent(kEventModified);
    if (root == nullptr) return;
    root->fParent = nullptr;
    // The slot's reference goes also when giving back the space fails.
    ObjectRef<CNeoPersist> drop(root, kAdoptRef);
    root->RemoveFromFile();
}

// --- Class-index operations ---------------------------------------------------

int32_t CNeoClass::CountObjects(int32_t classId, bool deep) {
    // A class without an entry gives -1, an entry without objects 0. With deep, the counts of the
    // descendants are added: a class with 3 objects and subclasses with 2 and 5 answers 10.
    int16_t i = 0;
    CNeoClass* node = FindClassEntry(classId, i, false);
    if (node == nullptr) return -1;
    ObjectRef<CNeoPersist> hold(node);
    int32_t count = static_cast<int32_t>(node->fEntries[i].fObjectCount);
    if (deep && node->fEntries[i].fSubclassRootMark != 0) {
        CNeoIndexNode* subclasses = node->GetSubclassRoot(i);
        ObjectRef<CNeoPersist> holdRoot(subclasses);
        VisitSubclassEntries(subclasses, true, 0, &AddObjectCount, &count);
    }
    return count;
}

void CNeoClass::MarkClass(int32_t classId, uint8_t value) {
    int16_t i = 0;
    CNeoClass* node = FindClassEntry(classId, i, false);
    if (node == nullptr) return;
    CNeoClassEntry& entry = node->fEntries[i];
    // The first nonzero value stays. Later calls change nothing, and the mark cannot be taken back
    // here. VisitLeaves drops the trees of a class marked this way.
    if (entry.fTemporary != 0 || value == 0) return;
    entry.fTemporary = value;
    node->ApplyStateEvent(kEventModified);
}

void CNeoClass::SetContainer(ObjectDatabase* database, int32_t classId, bool deep) {
    // The location is found before the entry is looked up, because adding it to the current
    // database can move entries of the class index. A null database, or the current one, leaves
    // the location null and so clears the container.
    ObjectRef<CNeoPersist> location;
    if (database != nullptr && database != CurrentDatabase) {
        location = ObjectRef<CNeoPersist>(LocationHere(database), kAdoptRef);
    }
    int16_t i = 0;
    CNeoClass* node = FindClassEntry(classId, i, false);
    if (node == nullptr) {
        CNeoMetaClass* meta = CNeoMetaClass::FromClassId(classId);
        if (meta == nullptr || CurrentDatabase == nullptr) return;
        // A registered class that is not in the index yet is entered first, so a container can be
        // set before the class has objects.
        CurrentDatabase->EnterClass(meta);
        node = FindClassEntry(classId, i, false);
        if (node == nullptr) return;
    }
    ObjectRef<CNeoPersist> hold(node);
    SetContainerOf(node, i, 0, location.Get());
    if (deep && node->fEntries[i].fSubclassRootMark != 0) {
        CNeoIndexNode* subclasses = node->GetSubclassRoot(i);
        ObjectRef<CNeoPersist> holdRoot(subclasses);
        VisitSubclassEntries(subclasses, true, 0, &SetContainerOf, location.Get());
    }
}

namespace {

// One entry of a class walk: the visitor, then with deep the subclasses.
CNeoPersist* VisitClassEntry(CNeoClass* leaf, int16_t position, int32_t parentId, bool forward, bool deep,
                             CNeoFindVisitor visitor, void* data) {
    // The hold covers the visitor as well as the subclass walk that follows, since either can
    // change the index around this leaf.
    ObjectRef<CNeoPersist> hold(leaf);
    {
        SavedValue<int32_t> classId(&CurrentClassId, leaf->Entry(position).fClassId);
        CNeoPersist* answer = visitor(leaf, position, parentId, data);
        if (answer != nullptr) return answer;
    }
    // The position is tested again because the visitor may have taken entries out of the leaf.
    if (!deep || position >= leaf->fCount || leaf->Entry(position).fSubclassRootMark == 0) return nullptr;
    CNeoIndexNode* subclasses = leaf->GetSubclassRoot(position);
    ObjectRef<CNeoPersist> holdRoot(subclasses);
    return CNeoClass::VisitSubclassEntries(subclasses, forward, 0, visitor, data);
}

}  // namespace

CNeoPersist* CNeoClass::VisitClasses(int32_t classId, int32_t parentId, bool forward, bool deep,
                                     CNeoFindVisitor visitor, void* data) {
    // With a class ID the walk covers that class, with 0 the whole index, leaf by leaf in the
    // wanted direction. A visitor that answers an object ends the walk, and the answer is passed
    // up through all levels. parentId is what the visitor gets for the classes visited at this
    // level; below them it is the ID of the parent class.
    ObjectDatabase* database = CurrentDatabase;
    if (database == nullptr || visitor == nullptr) return nullptr;
    WalkDepth depth;
    if (!depth.Entered()) return nullptr;
    SavedValue<int32_t> indexClass(&CurrentIndexClass, kClassId);
    CNeoIndexNode* root = database->ClassIndexRoot(false);
    if (root == nullptr) return nullptr;
    ObjectRef<CNeoPersist> holdRoot(root);
    if (classId != 0) {
        int16_t i = 0;
        CNeoClass* node = FindClassEntry(classId, i, false);
        if (node == nullptr) return nullptr;
        return VisitClassEntry(node, i, parentId, forward, deep, visitor, data);
    }
    CNeoIndexNode* leaf = forward ? root->FirstLeaf() : root->LastLeaf();
    while (leaf != nullptr) {
        ObjectRef<CNeoPersist> holdLeaf(leaf);
        auto* node = NodeOfClass<CNeoClass>(leaf);
        if (node == nullptr) CNeoFailure::FailBadData();
        if (forward) {
            for (int16_t i = 0; i < node->fCount; ++i) {
                CNeoPersist* answer = VisitClassEntry(node, i, parentId, forward, deep, visitor, data);
                if (answer != nullptr) return answer;
            }
            leaf = leaf->NextLeaf();
        } else {
            for (int16_t i = static_cast<int16_t>(node->fCount - 1); i >= 0; --i) {
                // A visitor may have shortened the leaf while the loop counts down, so positions
                // now behind the end are passed over.
                if (i >= node->fCount) continue;
                CNeoPersist* answer = VisitClassEntry(node, i, parentId, forward, deep, visitor, data);
                if (answer != nullptr) return answer;
            }
            leaf = leaf->PreviousLeaf();
        }
    }
    return nullptr;
}

CNeoPersist* CNeoClass::VisitSubclassEntries(CNeoIndexNode* subclassRoot, bool forward, int32_t after,
                                             CNeoFindVisitor visitor, void* data) {
    // Goes through one class's list and hands each subclass to VisitClasses with deep set, which
    // in turn comes back here for that subclass's own list. The two call each other until a class
    // has no list.
    if (subclassRoot == nullptr) return nullptr;
    WalkDepth depth;
    if (!depth.Entered()) return nullptr;
    SavedValue<int32_t> indexClass(&CurrentIndexClass, CNeoSubclass::kClassId);
    ObjectRef<CNeoPersist> holdRoot(subclassRoot);
    const int32_t parentId = subclassRoot->fID;
    CNeoIndexNode* leaf = forward ? subclassRoot->FirstLeaf() : subclassRoot->LastLeaf();
    while (leaf != nullptr) {
        ObjectRef<CNeoPersist> holdLeaf(leaf);
        auto* node = dynamic_cast<CNeoSubclass*>(leaf);
        if (node == nullptr) CNeoFailure::FailBadData();
        const int16_t count = node->Count();
        for (int16_t n = 0; n < count; ++n) {
            const int32_t subclass = node->IDAt(forward ? n : static_cast<int16_t>(count - 1 - n));
            // Resumes a walk behind a given subclass. With the list 5, 7, 9 and after 7, going
            // forward visits 9 and going backward visits 5. Once the ID is met, after becomes 0
            // and the rest is visited; an ID that is not in the list leaves nothing to visit.
            if (after != 0) {
                if (subclass == after) after = 0;
                continue;
            }
            CNeoPersist* answer = VisitClasses(subclass, parentId, forward, true, visitor, data);
            if (answer != nullptr) return answer;
        }
        leaf = forward ? leaf->NextLeaf() : leaf->PreviousLeaf();
    }
    return nullptr;
}

CNeoPersist* CNeoClass::VisitObjects(CNeoPersist* object, int32_t classId, int16_t indexNumber, bool deep,
                                     CNeoEntryVisitor visitor, void* data) {
    // A given object decides the class and is handed to VisitFrom as the starting point. It plays
    // no part in the subclasses, whose objects are walked without a start.
    if (object != nullptr) classId = object->ClassId();
    WalkDepth depth;
    if (!depth.Entered()) return nullptr;
    int16_t i = 0;
    CNeoClass* node = FindClassEntry(classId, i, false);
    if (node == nullptr) return nullptr;
    ObjectRef<CNeoPersist> hold(node);
    CNeoPersist* answer = nullptr;
    {
        CNeoIndexNode* root = node->GetIndexRoot(i, indexNumber, false);
        // A class without a tree at this index still has its subclasses walked when deep is set,
        // since their objects may be kept in trees of their own.
        if (root == nullptr && !deep) return nullptr;
        if (root != nullptr) {
            ObjectRef<CNeoPersist> holdRoot(root);
            SavedValue<int32_t> currentClass(&CurrentClassId, classId);
            // The objects of the ID index may lie in another database, so that database is made
            // current for the index while its entries are resolved.
            ObjectDatabase* objects = indexNumber == 0 ? node->ObjectsDatabase(i) : nullptr;
            SavedValue<ObjectDatabase*> indexDatabase(&CurrentIndexDatabase, objects);
            answer = CNeoIndexNode::VisitFrom(root, object, visitor, data);
        }
    }
    if (answer != nullptr || !deep) return answer;
    // The walk may have moved the entry.
    node = FindClassEntry(classId, i, false);
    if (node == nullptr || node->fEntries[i].fSubclassRootMark == 0) return nullptr;
    ObjectRef<CNeoPersist> holdNode(node);
    CNeoIndexNode* subclasses = node->GetSubclassRoot(i);
    ObjectRef<CNeoPersist> holdRoot(subclasses);
    return VisitSubclasses(subclasses, indexNumber, visitor, data);
}

bool CNeoClass::UpdateIndexes(int32_t classId, bool deep) {
    // Brings the stored slots into line with the indexes the metaclass declares, from slot 1 on;
    // slot 0 is left alone. Slots that match are kept with their trees, others are removed, and
    // missing or stale ones are built from the objects. The answer tells whether anything changed.
    bool changed = false;
    ObjectDatabase* database = CurrentDatabase;
    CNeoMetaClass* meta = CNeoMetaClass::FromClassId(classId);
    int16_t i = 0;
    CNeoClass* node = FindClassEntry(classId, i, false);
    if (node == nullptr || meta == nullptr || database == nullptr) return false;
    ObjectRef<CNeoPersist> hold(node);
    const uint32_t writeVersion = LayoutOf(database->GetWriteFormat()).fVersion;
    int16_t m = node->fEntries[i].fIndexCount;
    const int16_t n = meta->fIndexCount < CNeoClassEntry::kMaxSlots ? meta->fIndexCount : CNeoClassEntry::kMaxSlots;

    // u moves on when slot u is right. With slots A, B, C stored and A, C declared, B is dropped
    // at u = 1, C moves down and matches on the next turn without a rebuild. With A, C stored and
    // A, B, C declared, C is dropped at u = 1, then B and C are both built.
    for (int16_t u = 1; u < n;) {
        const CNeoMetaIndex declared = meta->fIndexes[u];
        // Formats before 0x301 have no field for the owner, so an inherited index would be read
        // back as the class's own.
        if (declared.fOwnerClass != classId && writeVersion < 0x301) CNeoFailure::Fail(CNeoFailure::kNoFormat);
        CNeoClassEntry& entry = node->fEntries[i];
        if (u < m) {
            CNeoIndexSlot& slot = entry.fSlots[u];
            slot.fUseCount = declared.fUseCount;
            const bool same = slot.fIndexClass == declared.fIndexClass && slot.fKeyTag == declared.fKeyTag;
            if (same && slot.fStale == 0) {
                ++u;
                continue;
            }
            changed = true;
            if (HasTree(slot)) node->DropSlotTree(i, u);
            if (!same) {
                // The slots behind move down one place and bring their roots along, then the
                // vacated last one is cleared so that no root is named twice. The loop continues
                // with the same u and compares the slot that has just arrived.
                for (int16_t k = u; k + 1 < m; ++k) entry.fSlots[k] = entry.fSlots[k + 1];
                --m;
                entry.fSlots[m] = CNeoIndexSlot();
                entry.fIndexCount = static_cast<uint8_t>(m);
                node->ApplyStateEvent(kEventModified);
                continue;
            }
        }
        changed = true;
        BuildContext build(declared, database);
        // A use count of 0 builds no tree; the slot is still entered with its descriptor. A
        // positive count ends the walk after that many classes using the index, while a negative
        // one does not run out, so the walk covers all descendants.
        if (declared.fUseCount != 0) {
            // The commit hook names the partial root during the build and is set back to null on
            // leaving the block, by whichever way.
            ValueOnExit<CNeoPersist*> hook(database->CommitHookSlot(), nullptr);
            CNeoFailure::Guard(
                [&] {
                    SavedValue<uint32_t> keyTag(&CurrentKeyTag, declared.fKeyTag);
                    VisitClasses(classId, 0, true, true, &BuildFromClass, &build);
                },
                [&] {
                    if (build.fRoot == nullptr) return;
                    // Undoes a failed build: the hook is cleared first, then the partial tree
                    // leaves the file. The removal runs inside Try so that a second failure there
                    // does not replace the first, which is the one the caller should see.
                    CNeoIndexNode* partial = build.fRoot;
                    build.fRoot = nullptr;
                    *database->CommitHookSlot() = nullptr;
                    SavedValue<int32_t> indexClass(&CurrentIndexClass, declared.fIndexClass);
                    ObjectRef<CNeoPersist> drop(partial, kAdoptRef);
                    CNeoFailure::Try([&] {
                        if (partial->fMark != 0) partial->RemoveFromFile();
                    });
                    build.fHold.Reset();
                });
        }
        CNeoClassEntry& target = node->fEntries[i];
        CNeoIndexSlot& slot = target.fSlots[u];
        // The slot is reset before the new root goes in. A mark left over from earlier could
        // otherwise equal the new root's mark and make SetIndexRoot skip recording it.
        slot = CNeoIndexSlot();
        slot.fIndexClass = declared.fIndexClass;
        slot.fOwnerClass = declared.fOwnerClass;
        slot.fKeyTag = declared.fKeyTag;
        slot.fUseCount = declared.fUseCount;
        node->ApplyStateEvent(kEventModified);
        // Slots are filled without gaps: u is at most m here, so a new one extends the count by
        // exactly one.
        if (u >= m) {
            m = static_cast<int16_t>(u + 1);
            target.fIndexCount = static_cast<uint8_t>(m);
        }
        // The creation reference passes from the build to the slot, and fRoot is cleared so that
        // it has one owner. The build's second hold is let go after that.
        if (build.fRoot != nullptr) {
            build.fRoot->fID = declared.fIndexClass;
            build.fRoot->fParent = node;
            node->SetIndexRoot(i, u, build.fRoot, false);
            build.fRoot = nullptr;
        }
        build.fHold.Reset();
        slot.fStale = 0;
        ++u;
    }

    // Slot 0, the ID index, stays whatever the metaclass lists.
    const int16_t keep = n > 1 ? n : int16_t{1};
    // Slots beyond the declared ones are removed: five stored and three declared drops slots 3 and
    // 4. The trees go first, because DropSlotTree needs the descriptors that the second loop
    // clears.
    if (m > keep) {
        for (int16_t k = keep; k < m; ++k) node->DropSlotTree(i, k);
        CNeoClassEntry& entry = node->fEntries[i];
        for (int16_t k = keep; k < m; ++k) entry.fSlots[k] = CNeoIndexSlot();
        m = keep;
        entry.fIndexCount = static_cast<uint8_t>(m);
        node->ApplyStateEvent(kEventModified);
        changed = true;
    }

    // UpdateDescendant calls back with deep false, as this walk already reaches the lower levels.
    // With true there, classes further down would be handled again for each level above them.
    if (deep && node->fEntries[i].fSubclassRootMark != 0) {
        CNeoIndexNode* subclasses = node->GetSubclassRoot(i);
        ObjectRef<CNeoPersist> holdRoot(subclasses);
        VisitSubclassEntries(subclasses, true, 0, &UpdateDescendant, &changed);
    }
    return changed;
}

// --- The class-index part of adding and removing objects ----------------------

void CNeoClass::AddObject(CNeoPersist* object, ObjectDatabase* home) {
    ObjectDatabase* database = CurrentDatabase;
    if (object == nullptr || database == nullptr) return;
    // A class seen for the first time is entered through its metaclass and then looked up again,
    // since EnterClass does not hand back the place. An object whose class is not registered fails
    // here, before anything is changed.
    const int32_t classId = object->ClassId();
    int16_t i = 0;
    CNeoClass* node = FindClassEntry(classId, i, false);
    if (node == nullptr) {
        CNeoMetaClass* meta = CNeoMetaClass::FromClassId(classId);
        if (meta == nullptr) CNeoFailure::Fail(CNeoFailure::kUnregisteredClass);
        database->EnterClass(meta);
        node = FindClassEntry(classId, i, false);
        if (node == nullptr) CNeoFailure::FailBadData();
    }

    if (home != nullptr && home != database) {
        const CNeoClassEntry& entry = node->fEntries[i];
        // The home database is recorded once, with the first object that comes from elsewhere.
        // Later objects find the location known and leave it as it is.
        const bool known = !entry.fObjectsLocation.fObject.IsNull() || entry.fObjectsLocation.fID != 0;
        const bool external = entry.fIndexCount > 0 && entry.fSlots[0].fIndexClass == 18;
        if (!known && !external) {
            ObjectRef<CNeoPersist> location(LocationHere(home), kAdoptRef);
            // Adding the location to this database may have moved the entry.
            node = FindClassEntry(classId, i, false);
            if (node == nullptr) CNeoFailure::FailBadData();
            if (!location.IsNull()) {
                LocationRef& reference = node->fEntries[i].fObjectsLocation;
                // The ID is set along with the object so that the entry is complete at once and
                // does not wait for RefreshLocation.
                reference.Set(location.Get());
                reference.fID = location->fID;
                node->ApplyStateEvent(kEventModified);
            }
        }
    }
    ObjectRef<CNeoPersist> hold(node);

    for (int16_t k = 0; k < node->fEntries[i].fIndexCount; ++k) {
        UpdateSlotTree(node, i, k, object, true,
                       [&](CNeoIndexNode* root) { return CNeoIndexNode::InsertObjectByKey(root, object); });
    }
    // The count goes up after the trees have taken the object, so a failure in one of them leaves
    // the count as it was.
    ++node->fEntries[i].fObjectCount;
    node->ApplyStateEvent(kEventModified);
}

void CNeoClass::RemoveObject(CNeoPersist* object) {
    // An object whose class has no entry is not in the index, and nothing happens. Otherwise the
    // object leaves the slots' trees, and the last object of a class also takes the objects
    // location with it.
    if (object == nullptr || CurrentDatabase == nullptr) return;
    const int32_t classId = object->ClassId();
    int16_t i = 0;
    CNeoClass* node = FindClassEntry(classId, i, false);
    if (node == nullptr) return;
    ObjectRef<CNeoPersist> hold(node);
    // A count already 0 belongs to a damaged entry; it stays 0.
    if (node->fEntries[i].fObjectCount > 0) --node->fEntries[i].fObjectCount;
    node->ApplyStateEvent(kEventModified);
    SavedValue<int32_t> currentClass(&CurrentClassId, classId);
    const bool own = object->Database() == CurrentDatabase;

    // The slots are taken from the last to the first, so the ID index in slot 0 goes last and the
    // object can still be found by its ID while the other trees are changed. The count is read
    // again on each turn because a removal may change the entry.
    for (int16_t k = static_cast<int16_t>(node->fEntries[i].fIndexCount - 1); k >= 0; --k) {
        if (k >= node->fEntries[i].fIndexCount) continue;
        if (k == 0 && own) {
            const CNeoIndexSlot& slot = node->fEntries[i].fSlots[0];
            SavedValue<int32_t> indexClass(&CurrentIndexClass, slot.fIndexClass);
            SavedValue<uint32_t> keyTag(&CurrentKeyTag, slot.fKeyTag);
            // An object of this database has its leaf in the ID index as parent, so its position
            // is read from there without a search. An object from another database takes the
            // general way below, by its key.
            auto* leaf = dynamic_cast<CNeoIndexNode*>(object->fParent);
            if (leaf == nullptr) continue;
            ObjectRef<CNeoPersist> holdLeaf(leaf);
            const int16_t position = leaf->IndexOfObject(object);
            if (position < 0) continue;
            CNeoIndexNode* answer = CNeoIndexNode::RemoveObjectAt(leaf, position, object);
            if (answer != nullptr) node->SetIndexRoot(i, 0, answer, false);
            continue;
        }
        UpdateSlotTree(node, i, k, object, false, [&](CNeoIndexNode* root) -> CNeoIndexNode* {
            // The key is made from the object's present values. They must still be those it was
            // entered with, or FindExact does not find it and the entry stays in the tree.
            std::unique_ptr<DatabaseSelect> key(MakeIndexKey(object));
            if (key == nullptr) return nullptr;
            int16_t position = 0;
            CNeoIndexNode* leaf = root->FindExact(key.get(), position);
            key.reset();
            return leaf != nullptr ? CNeoIndexNode::RemoveObjectAt(leaf, position, object) : nullptr;
        });
    }

    // Holders of the object may have moved the entry.
    node = FindClassEntry(classId, i, false);
    if (node == nullptr || node->fEntries[i].fObjectCount != 0) return;
    // With the last object gone, the class no longer depends on where its objects were. Clearing
    // the location lets AddObject record a different home for the next one.
    LocationRef& location = node->fEntries[i].fObjectsLocation;
    if (location.fObject.IsNull() && location.fID == 0) return;
    location.fHolder = node;
    location.Drop();
    location.fID = 0;
    node->ApplyStateEvent(kEventModified);
}

void CNeoClass::AddSubclass(int16_t i, int32_t subclassId) {
    // Looks for the entry's list and creates it on the first subclass. The new root and its mark
    // are recorded before the append, so the list is reachable from the entry even if the append
    // fails.
    if (i < 0 || i >= fCount) return;
    ObjectRef<CNeoPersist> hold(this);
    SavedValue<int32_t> indexClass(&CurrentIndexClass, CNeoSubclass::kClassId);
    CNeoIndexNode* root = GetSubclassRoot(i);
    if (root == nullptr) {
        root = NewSubclassNode(0, fMark != 0, this, fEntries[i].fClassId);
        if (root == nullptr) return;
        fEntries[i].fSubclassRoot = root;
        fEntries[i].fSubclassRootMark = root->fMark;
        ApplyStateEvent(kEventModified);
    }
    // A null answer means the root is still the same node. Otherwise the entry takes the new root
    // and mark, and an empty one is dropped with its file space, the rule SetIndexRoot follows for
    // index slots with keep false.
    CNeoIndexNode* answer = AppendSubclass(root, subclassId);
    if (answer != nullptr) {
        CNeoClassEntry& entry = fEntries[i];
        if (answer->Count() != 0) {
            entry.fSubclassRoot = answer;
            entry.fSubclassRootMark = answer->fMark;
        } else {
            entry.fSubclassRoot = nullptr;
            entry.fSubclassRootMark = 0;
            answer->fParent = nullptr;
            ObjectRef<CNeoPersist> drop(answer, kAdoptRef);
            if (answer->fMark != 0) answer->RemoveFromFile();
        }
        ApplyStateEvent(kEventModified);
    }
    // fSubclassCount is stored next to the list, and this is where it is kept in step with the
    // append. A change to how lists are filled has to look after both.
    ++fEntries[i].fSubclassCount;
    ApplyStateEvent(kEventModified);
}
