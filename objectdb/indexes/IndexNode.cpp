/*
 * Shared behaviour of the nodes that make up the database's index trees: neutral answers for the
 * node protocol, fetching nodes from the file, walking leaves, and the array node that inserts and
 * removes entries. An insertion searches for a leaf and puts the entry in; a full node splits and
 * hands a sibling to its parent, which can put a new root on top. A removal shifts entries down,
 * then rebalances, collapses or drops the node. Both answer a node when the top of the tree
 * changed. A root's fID names its tree, while below the root fID is the node's position in its
 * parent. The globals CurrentDatabase, CurrentIndexClass and CurrentClassId have to fit the tree
 * being worked on.
 */
#include "objectdb/indexes/IndexNode.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "core/DebugCheck.h"
#include "core/SavedValue.h"
#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/MetaClass.h"
#include "objectdb/base/ValueConversion.h"
#include "objectdb/file/ContainerStream.h"
#include "objectdb/indexes/Cursor.h"
#include "objectdb/indexes/FreeList.h"
#include "objectdb/indexes/Inode.h"
#include "objectdb/indexes/KeyIndex.h"
#include "objectdb/indexes/LoadedObjects.h"
#include "objectdb/indexes/ObjectServices.h"
#include "objectdb/indexes/Select.h"
#include "objectdb/objects/ObjectDatabase.h"

namespace {

// The fID of the class index's root. A root without a holder is recognised by this number when it
// moves or runs empty, and the database is then told through SetClassIndexRoot.
constexpr int32_t kClassIndexId = 3;

// Releases a node made here when what follows fails, so that a failure leaves
// nothing half-built behind.
class NewNodeGuard {
public:
    explicit NewNodeGuard(CNeoPersist* node) : fNode(node) {}
    ~NewNodeGuard() {
        // The parent link is cleared before the release because FetchNode sets it early: a node
        // that failed to load was never an entry of that parent.
        if (fNode != nullptr) {
            fNode->fParent = nullptr;
            fNode->ReleaseRef();
        }
    }
    NewNodeGuard(const NewNodeGuard&) = delete;
    NewNodeGuard& operator=(const NewNodeGuard&) = delete;
    // Passes the reference on to the caller; called as the last step before the node is returned.
    void Keep() { fNode = nullptr; }

    CNeoPersist* fNode;
};

// Holds the reference of a node made for a tree until a parent has taken it
// in: a failure before that releases it. One that a parent took (its holder
// set) belongs to the parent even when the failure came later.
class OrphanGuard {
public:
    explicit OrphanGuard(CNeoPersist* node) : fNode(node) {}
    ~OrphanGuard() {
        if (fNode != nullptr && fNode->fParent == nullptr) fNode->ReleaseRef();
    }
    OrphanGuard(const OrphanGuard&) = delete;
    OrphanGuard& operator=(const OrphanGuard&) = delete;
    void Keep() { fNode = nullptr; }

private:
    CNeoPersist* fNode;
};

CNeoIndexNode* AsNode(CNeoPersist* object) { return dynamic_cast<CNeoIndexNode*>(object); }

// A new empty node from the factory of classId; fails with 28532 when the class
// is not registered or does not make index nodes.
CNeoIndexNode* MakeNodeOfClass(int32_t classId) {
    CNeoMetaClass* meta = CNeoMetaClass::FromClassId(classId);
    CNeoIndexNode* node = nullptr;
    if (meta != nullptr && meta->fFactory != nullptr) {
        CNeoPersist* made = meta->fFactory();
        node = AsNode(made);
        // A factory that made some other kind of object still handed over a reference, which has
        // to go back before the failure is raised.
        if (node == nullptr && made != nullptr) made->ReleaseRef();
    }
    if (node == nullptr) CNeoFailure::Fail(CNeoFailure::kUnregisteredClass);
    return node;
}

// A key made by a key maker for object (request "ngky"), or null.
DatabaseSelect* MakeKeyFor(CNeoPersist* object) {
    // The key maker comes from CurrentIndexClass, not from the object's own class, so that global
    // must name the index being searched. The callers also set CurrentClassId to the object's
    // class first. The key belongs to the caller, who deletes it.
    CNeoMetaClass* meta = CNeoMetaClass::FromClassId(CurrentIndexClass);
    if (meta == nullptr || meta->fKeyMaker == nullptr) return nullptr;
    return reinterpret_cast<DatabaseSelect*>(meta->fKeyMaker(NeoCode("ngky"), object, 0, 0));
}

}  // namespace

// --- CNeoIndexNode ----------------------------------------------------------

CNeoIndexNode::CNeoIndexNode(CNeoPersist* holder) {
    fParent = holder;
    fCursors = nullptr;
    SetLocalCode(1);
}

CNeoIndexNode::~CNeoIndexNode() = default;

uint32_t CNeoIndexNode::AttributeTag(int16_t& index) {
    // The base class goes first and uses up its share of index; what is left selects one of the
    // two tags here. A remainder of 1 gives kEntryTag, and a remainder of 3 is passed on as 1 for
    // a derived class to continue with.
    const uint32_t tag = CNeoPersist::AttributeTag(index);
    if (tag != kNeoNullTag) return tag;
    if (index == 0) return kCountTag;
    if (index == 1) return kEntryTag;
    index = static_cast<int16_t>(index - 2);
    return kNeoNullTag;
}

bool CNeoIndexNode::AttributeName(uint32_t tag, char* name, size_t size) {
    const char* text = tag == kCountTag ? "fCount" : tag == kEntryTag ? "fEntry" : nullptr;
    if (text == nullptr) return CNeoPersist::AttributeName(tag, name, size);
    // A null name or a size of 0 only asks whether the tag is known. A short buffer gets a cut but
    // terminated text: with size 4, "fCount" becomes "fCo".
    if (name != nullptr && size > 0) {
        std::strncpy(name, text, size - 1);
        name[size - 1] = '\0';
    }
    return true;
}

uint32_t CNeoIndexNode::AttributeType(uint32_t tag) {
    if (tag == kCountTag) return kValueLong;
    if (tag == kEntryTag) return kValuePtr;
    return CNeoPersist::AttributeType(tag);
}

// From here on come the answers of a node that has no entries of its own to offer: null, false, 0
// or no action. Node classes override what they support.
CNeoIndexNode* CNeoIndexNode::InsertFromStream(int16_t, CNeoStream*, int) { return nullptr; }
void CNeoIndexNode::WriteEntryTo(int16_t, CNeoStream*) {}
// Goes straight to the removal. CNeoArrayNode overrides this to move cursors off the entry first.
CNeoIndexNode* CNeoIndexNode::RemoveEntry(int16_t index) { return RemoveAt(index); }

CNeoIndexNode* CNeoIndexNode::Search(DatabaseSelect*, int16_t& index, int32_t& outcome, int32_t& result) {
    // Null with outcome 1 is the answer for an empty tree too; InsertObjectByKey then starts at
    // index 0 of the root. FindExact accepts only outcome 2.
    index = 0;
    outcome = 1;
    result = 1;
    return nullptr;
}

int16_t CNeoIndexNode::IndexOfObject(CNeoPersist*) { return -1; }

bool CNeoIndexNode::GetEntryAttribute(int16_t index, uint32_t tag, uint32_t type, void* value) {
    CNeoPersist* object = ObjectAt(index);
    return object != nullptr && object->GetAttribute(tag, type, value);
}

// A node without children is both ends of its own subtree, which is where the descents in NextLeaf
// and PreviousLeaf come to rest.
CNeoIndexNode* CNeoIndexNode::FirstLeaf() { return this; }
CNeoIndexNode* CNeoIndexNode::LastLeaf() { return this; }
CNeoIndexNode* CNeoIndexNode::NextChild(int16_t) { return nullptr; }
CNeoPersist* CNeoIndexNode::ObjectAt(int16_t) { return nullptr; }
CNeoIndexNode* CNeoIndexNode::PreviousChild(int16_t) { return nullptr; }
int32_t CNeoIndexNode::NodeHook(uintptr_t, uintptr_t, uintptr_t, uintptr_t) { return 0; }
CNeoIndexNode* CNeoIndexNode::InsertObject(int16_t, CNeoPersist*) { return nullptr; }
// False means the entries' objects are not the node's to act on: Apply does not visit them, and
// RemoveObjectAt neither releases them nor takes them out of the file.
bool CNeoIndexNode::ApplyDescends() { return false; }
int32_t CNeoIndexNode::VisitLeaves(int32_t) { return 0; }
void CNeoIndexNode::AdoptEntry(int16_t) {}
void CNeoIndexNode::SetEntry(int16_t, const void*, int) {}
void CNeoIndexNode::CopyEntry(int16_t, const void*, int) {}
CNeoPersist* CNeoIndexNode::CachedObjectAt(int16_t) { return nullptr; }
CNeoIndexNode* CNeoIndexNode::FindID(int32_t, int16_t&) { return nullptr; }
bool CNeoIndexNode::FirstID(int32_t&) { return false; }

CNeoIndexNode* CNeoIndexNode::ParentNode() const {
    // A holder that is not an index node, such as an object that keeps a tree, gives null here, so
    // climbing ends at the tree's top.
    CNeoPersist* holder = fParent != nullptr ? fParent->AsPersist() : nullptr;
    return holder != nullptr ? holder->AsIndexNode() : nullptr;
}

CNeoIndexNode* CNeoIndexNode::FindRoot() {
    CNeoIndexNode* node = this;
    // Ends at the root bit, or at the last node that has a parent node above it. The answer is
    // therefore never null, even for a node cut loose from its tree.
    while (!node->Root()) {
        CNeoIndexNode* parent = node->ParentNode();
        if (parent == nullptr) break;
        node = parent;
    }
    return node;
}

CNeoIndexNode* CNeoIndexNode::NewSibling(bool addToFile) {
    // The sibling has this node's class, so entries can move between the two. It comes back empty
    // and without a parent; the caller links it in.
    CNeoIndexNode* node = MakeNodeOfClass(ClassId());
    if (node == nullptr) return nullptr;
    NewNodeGuard guard(node);
    if (addToFile) node->AddToFile();
    guard.Keep();
    return node;
}

CNeoInode* CNeoIndexNode::NewRoot(bool addToFile) {
    // Only the bare inner node is made here. InsertAt gives it the old root's holder and fID, its
    // first child and the root bit.
    auto* node = new CNeoInode();
    NewNodeGuard guard(node);
    if (addToFile) node->AddToFile();
    guard.Keep();
    return node;
}

void CNeoIndexNode::MoveEntries(int16_t from, CNeoIndexNode* dest, int16_t destIndex, int16_t n, int direction) {
    if (n <= 0 || dest == nullptr) return;
    // The direction matters when source and destination overlap in one node. To open a gap,
    // entries 2 to 4 go to 3 to 5 from the last one down; going upwards would overwrite entry 3
    // before it was copied. Closing a gap needs the opposite order. Counts are left to the caller,
    // who must set them around the move.
    if (direction >= 0) {
        for (int16_t i = 0; i < n; ++i) {
            dest->SetEntry(static_cast<int16_t>(destIndex + i), EntryAt(static_cast<int16_t>(from + i)), 0);
            dest->AdoptEntry(static_cast<int16_t>(destIndex + i));
        }
    } else {
        for (int16_t i = static_cast<int16_t>(n - 1); i >= 0; --i) {
            dest->SetEntry(static_cast<int16_t>(destIndex + i), EntryAt(static_cast<int16_t>(from + i)), 0);
            dest->AdoptEntry(static_cast<int16_t>(destIndex + i));
        }
    }
    // Cursors follow their entries: with from 2, n 3 and destIndex 3, a cursor at 4 ends at 5. The
    // next cursor is read beforehand, since SetPosition may take this one off the node's list.
    CNeoCursor* cursor = fCursors;
    while (cursor != nullptr) {
        CNeoCursor* next = cursor->fNext;
        if (cursor->fIndex >= from && cursor->fIndex < from + n) {
            cursor->SetPosition(dest, static_cast<int16_t>(destIndex + (cursor->fIndex - from)));
        }
        cursor = next;
    }
}

CNeoIndexNode* CNeoIndexNode::PreviousLeaf() {
    // A root has no neighbours, and its fID is the tree's ID, so it must not be used as a position
    // in a parent.
    if (Root()) return nullptr;
    CNeoIndexNode* parent = ParentNode();
    if (parent == nullptr) return nullptr;
    CNeoIndexNode* previous = parent->PreviousChild(static_cast<int16_t>(fID));
    if (previous != nullptr && !previous->Leaf()) previous = previous->LastLeaf();
    return previous;
}

CNeoIndexNode* CNeoIndexNode::NextLeaf() {
    if (Root()) return nullptr;
    CNeoIndexNode* parent = ParentNode();
    if (parent == nullptr) return nullptr;
    CNeoIndexNode* next = parent->NextChild(static_cast<int16_t>(fID));
    if (next != nullptr && !next->Leaf()) next = next->FirstLeaf();
    return next;
}

CNeoIndexNode* CNeoIndexNode::FindExact(DatabaseSelect* select, int16_t& index) {
    int32_t outcome = 0;
    int32_t result = 0;
    CNeoIndexNode* node = Search(select, index, outcome, result);
    // Only outcome 2 is an exact match. On null, index still holds whatever Search put there and
    // must not be taken for a found entry.
    return outcome == 2 ? node : nullptr;
}

CNeoIndexNode* CNeoIndexNode::FetchNode(int32_t classId, uint32_t mark, CNeoPersist* parent, int32_t position) {
    ObjectDatabase* database = CurrentDatabase;
    CNeoContainerStream* stream = database != nullptr ? database->GetStream() : nullptr;
    // Nodes are fetched with their database current.
    if (KESTRO_NEVER(stream == nullptr)) CNeoFailure::Fail(CNeoFailure::kBadData);
    RecordReadScope reading;
    // A node of an ID index is read alone, at the length of the longer of the
    // two kinds it may be; other trees' nodes come with a window.
    uint32_t length = 0;
    if (classId == CNeoIDIndex::kClassId) {
        const CNeoFormat* format = stream->GetReadFormat();
        length = static_cast<uint32_t>(std::max(CNeoIDIndex::RecordLength(format), CNeoInode::RecordLength(format)));
    }
    stream->Prefetch(mark, length);
    stream->SetMark(mark);
    uint8_t flags[2] = {0, 0};
    stream->ReadBytes(flags, 2, kNeoNullTag);

    CNeoIndexNode* node = nullptr;
    // The top bit of the first byte tells the two kinds apart before a node exists: when set, the
    // record is a leaf of classId; when clear, it is an inner node, whatever classId says.
    if ((flags[0] & 0x80) != 0) {
        node = MakeNodeOfClass(classId);
        if (node == nullptr) return nullptr;
    } else {
        node = new CNeoInode();
        stream->KeepLonger(mark);
    }
    NewNodeGuard guard(node);
    // Set ahead of Read, so the node already knows its place while it loads. If loading or the
    // root check fails, the guard cuts the parent link and releases the node.
    node->fMark = mark;
    node->fParent = parent;
    node->fID = position;
    node->Read(stream, NeoCode("obj "));
    // The stored root bit must agree with how the node was reached: a child
    // of an inner node is no root, a node that a holder keeps is its tree's
    // root. Insertions split and join by that bit, and a damaged one would
    // make them hang nodes under a holder or lose them.
    if (node->Root() == (NodeOfClass<CNeoInode>(parent) != nullptr)) CNeoFailure::FailBadData();
    guard.Keep();
    return node;
}

CNeoIndexNode* CNeoIndexNode::RemoveObjectAt(CNeoIndexNode* node, int16_t index, CNeoPersist* object) {
    if (node == nullptr) return nullptr;
    // The removal can drop the tree's reference to the node, so it is held until the answer is
    // back.
    ObjectRef<CNeoPersist> hold(node);
    if (node->ApplyDescends()) {
        node->ReleaseEntry(index);
        if (object != nullptr) {
            // The entry's reference is ours from here, and goes even when
            // taking the object out of the file fails (a damaged record).
            ObjectRef<CNeoPersist> entryReference(object, kAdoptRef);
            // An object that still has a holder after the entry let go of it is in use elsewhere
            // and keeps its record.
            if (object->fParent == nullptr) object->RemoveFromFile();
        }
    }
    // Until now the entry was emptied but still counted; this closes its slot and passes on the
    // node that the removal answers, if any.
    return node->RemoveEntry(index);
}

CNeoIndexNode* CNeoIndexNode::InsertObjectByKey(CNeoIndexNode* root, CNeoPersist* object) {
    if (root == nullptr || object == nullptr) return nullptr;
    // Set for the whole insertion, because both making the key and comparing it with entries may
    // depend on the class of the object.
    SavedValue<int32_t> classScope(&CurrentClassId, object->ClassId());
    DatabaseSelect* key = MakeKeyFor(object);
    if (key == nullptr) return nullptr;
    int16_t index = 0;
    int32_t outcome = 0;
    int32_t result = 0;
    CNeoIndexNode* leaf = nullptr;
    try {
        leaf = root->Search(key, index, outcome, result);
    } catch (...) {
        delete key;
        throw;
    }
    delete key;
    // Search names no node for an empty tree, so the object becomes entry 0 of the root. The
    // outcome is not looked at: an object whose key is already present goes in at the index found.
    if (leaf == nullptr) index = 0;
    leaf = InsertionLeaf(leaf, root, CurrentIndexClass);
    return leaf->InsertObject(index, object);
}

CNeoIndexNode* CNeoIndexNode::InsertionLeaf(CNeoIndexNode* found, CNeoIndexNode* root, int32_t leafClassId) {
    // Without a found node the root itself must be the leaf. An inner node or a leaf of another
    // class is refused, since its entries have a different form from the one about to be inserted.
    CNeoIndexNode* leaf = found != nullptr ? found : root;
    if (leaf == nullptr || dynamic_cast<CNeoInode*>(leaf) != nullptr || leaf->ClassId() != leafClassId) {
        CNeoFailure::FailBadData();
    }
    return leaf;
}

CNeoPersist* CNeoIndexNode::VisitFrom(CNeoIndexNode* root, CNeoPersist* start, CNeoEntryVisitor visitor, void* data) {
    if (root == nullptr || visitor == nullptr) return nullptr;
    // The tree is named by its root's fID, so root must really be the top node; in a lower node
    // fID would be a mere position.
    SavedValue<int32_t> indexScope(&CurrentIndexClass, root->fID);
    CNeoIndexNode* leaf = nullptr;
    int16_t index = 0;
    if (start != nullptr) {
        // The search begins at the node that holds start rather than at the root. An object that
        // is not held by an index node has no place in the tree, and the walk answers null.
        CNeoIndexNode* holder = dynamic_cast<CNeoIndexNode*>(start->fParent);
        SavedValue<int32_t> classScope(&CurrentClassId, start->ClassId());
        DatabaseSelect* key = MakeKeyFor(start);
        if (holder == nullptr || key == nullptr) {
            // Either condition can bring us here, so the key may be null, which delete accepts.
            delete key;
            return nullptr;
        }
        int32_t outcome = 0;
        int32_t result = 0;
        try {
            leaf = holder->Search(key, index, outcome, result);
        } catch (...) {
            delete key;
            throw;
        }
        delete key;
    } else {
        leaf = root->FirstLeaf();
    }
    while (leaf != nullptr) {
        // A visitor that loads objects can start a purge: the leaf and the nodes
        // above it stay held so the walk never steps from a freed node.
        std::vector<ObjectRef<CNeoPersist>> path;
        // The path is rebuilt for each leaf and let go at the end of each round, so one chain from
        // leaf to root is held at a time, not the whole tree.
        for (CNeoIndexNode* node = leaf; node != nullptr; node = node->Root() ? nullptr : node->ParentNode()) {
            path.emplace_back(node);
        }
        // The count is read again at each step because the visitor may change the leaf. The first
        // object a visitor answers ends the walk and is the result.
        for (; index < leaf->Count(); ++index) {
            CNeoPersist* found = visitor(leaf, index, 0, data);
            if (found != nullptr) return found;
        }
        if (leaf->Root()) break;
        CNeoIndexNode* parent = leaf->ParentNode();
        if (parent == nullptr) break;
        CNeoIndexNode* next = parent->NextChild(static_cast<int16_t>(leaf->fID));
        if (next != nullptr && !next->Leaf()) next = next->FirstLeaf();
        leaf = next;
        index = 0;
    }
    return nullptr;
}

void CNeoIndexNode::ReportEmptyRoot() {
    // A root without a holder is known only to the database, which is told by fID; other IDs need
    // no report. A root with a holder is replaced by null there. RemoveAt calls this before the
    // node leaves the file and gives up its reference.
    if (fParent == nullptr) {
        if (CurrentDatabase == nullptr) return;
        if (fID == CNeoFreeList::kRootId) {
            CurrentDatabase->SetFreeListRoot(nullptr);
        } else if (fID == kClassIndexId) {
            CurrentDatabase->SetClassIndexRoot(nullptr, false);
        }
        return;
    }
    if (CNeoPersist* holder = fParent != nullptr ? fParent->AsPersist() : nullptr) holder->ReplaceChild(this, nullptr);
}

// --- CNeoArrayNode ----------------------------------------------------------

CNeoArrayNode::CNeoArrayNode(int16_t count, bool leaf, CNeoPersist* holder) : CNeoIndexNode(holder) {
    // The count is kept in one byte, so no node class may have a capacity above 255; the ID list's
    // 32 fits well.
    fCount = static_cast<uint8_t>(count);
    fPurgePosition = 0;
    SetLeaf(leaf);
}

// Covers just the part in front of the entries. A class that stores entries adds their space in
// its own override.
int32_t CNeoArrayNode::StoredLength(const CNeoFormat* format) { return NodePrefixLength(format); }

bool CNeoArrayNode::GetAttribute(uint32_t tag, uint32_t type, void* value) {
    if (tag == kCountTag) {
        // The byte is widened first, so that the copy or conversion starts from a true long value.
        const int32_t count = fCount;
        if (type == kValueLong) {
            std::memcpy(value, &count, sizeof count);
        } else {
            ConvertValue(&count, kValueLong, value, type);
        }
        return true;
    }
    if (tag == kEntryTag) {
        void* entry = EntryAt(0);
        if (type == kValuePtr) {
            std::memcpy(value, &entry, sizeof entry);
        } else {
            ConvertValue(&entry, kValuePtr, value, type);
        }
        return true;
    }
    return CNeoPersist::GetAttribute(tag, type, value);
}

bool CNeoArrayNode::SetAttribute(uint32_t tag, uint32_t type, const void* value) {
    if (tag == kCountTag) {
        int16_t count = 0;
        if (type == kValueShor) {
            std::memcpy(&count, value, sizeof count);
        } else {
            ConvertValue(value, type, &count, kValueShor);
        }
        // A count beyond the entry array would expose entries that hold nothing.
        if (count < 0 || count > Capacity()) CNeoFailure::Fail(CNeoFailure::kBadData);
        SetCount(count);
        return true;
    }
    // Entries cannot be replaced through an attribute; that would bypass the ownership and cursor
    // handling of insertion and removal.
    if (tag == kEntryTag) return false;
    return CNeoPersist::SetAttribute(tag, type, value);
}

void CNeoArrayNode::Read(CNeoStream* stream, uint32_t tag) {
    CNeoPersist::Read(stream, tag);
    fPurgePosition = 0;
    // Zeroed before the stored count is checked, so a refused record leaves a node with no entries
    // instead of a stale count.
    fCount = 0;
    const int16_t stored = stream->ReadShort(kCountTag);
    // The entries that follow fill an array of Capacity() entries; a larger
    // count is a damaged record, refused before any entry is read.
    if (stored < 0 || stored > Capacity()) CNeoFailure::FailBadData();
    fCount = static_cast<uint8_t>(stored);
}

void CNeoArrayNode::Write(CNeoStream* stream, uint32_t tag) {
    CNeoPersist::Write(stream, tag);
    stream->WriteShort(static_cast<int16_t>(fCount), kCountTag);
}

void CNeoArrayNode::ReleaseChild(PersistentObject* child) {
    CNeoPersist* object = child != nullptr ? child->AsPersist() : nullptr;
    // An object that is not among the entries gives -1 and is ignored.
    const int16_t position = object != nullptr ? IndexOfObject(object) : int16_t{-1};
    if (position >= 0) ReleaseEntry(position);
}

void CNeoArrayNode::AddToFile() {
    // A node never takes an object ID: AddToFile assigns one only while fID is 0.
    SavedValue<int32_t> id(&fID, 1);
    CNeoPersist::AddToFile();
}

int32_t CNeoArrayNode::Apply(CNeoApplyFunction function, uintptr_t a, uintptr_t b, void* data) {
    if (ApplyDescends()) {
        for (int16_t i = 0; i < fCount; ++i) {
            // When the low 16 bits of b are zero, only objects already in memory are visited and
            // nothing is loaded for the call. Thus b = 0x10000 skips uncached entries, while b = 1
            // reaches them through ObjectAt.
            if (CachedObjectAt(i) == nullptr && (b & 0xFFFF) == 0) continue;
            CNeoPersist* object = ObjectAt(i);
            if (object == nullptr) continue;
            const int32_t answer = object->Apply(function, a, b, data);
            if (answer != 0) return answer;
        }
    }
    // The node comes after its entries' objects, and a non-zero answer from one of those ends the
    // call before the node is reached.
    if (function != nullptr) return CNeoPersist::Apply(function, a, b, data);
    return 0;
}

void CNeoArrayNode::MoveTo(uint32_t position) {
    CNeoPersist::MoveTo(position);
    // Only a stored root without a holder has to report its new place, for the database itself
    // keeps track of those roots. Nodes below a parent or holder are left to it.
    if (fMark == 0 || fParent != nullptr || CurrentDatabase == nullptr) return;
    if (fID == kClassIndexId) {
        CurrentDatabase->SetClassIndexRoot(this, false);
    } else if (fID == CNeoFreeList::kRootId) {
        CurrentDatabase->SetFreeListRoot(this);
    }
}

void CNeoArrayNode::SetCount(int16_t count) {
    // The purge position must stay inside the entries in use, so it starts over when the count
    // drops to it or below. The entries themselves are not touched; callers shift or release them.
    if (fPurgePosition >= count) fPurgePosition = 0;
    fCount = static_cast<uint8_t>(count);
    ApplyStateEvent(kEventModified);
}

CNeoIndexNode* CNeoArrayNode::Search(DatabaseSelect* select, int16_t& index, int32_t& outcome, int32_t& result) {
    // No select means "the first entry": index 0 as a match, or no node when there are no entries.
    if (select == nullptr) {
        index = 0;
        if (fCount == 0) {
            outcome = 1;
            result = 1;
            return nullptr;
        }
        outcome = 2;
        result = 2;
        return this;
    }
    return SearchEntries(
        [&](int16_t at, int32_t& answer) { return select->Compare(this, static_cast<uint16_t>(at), answer); }, index,
        outcome, result);
}

void CNeoArrayNode::DropEmptySibling(CNeoIndexNode* sibling) {
    // Leaves no entries to the sibling, so that taking it out of the tree cannot touch those that
    // stayed in the full node. The parent gives up its entry first, then the record goes, then the
    // reference; the caller must not use the sibling afterwards.
    sibling->SetCount(0);
    // The caller finds the tree's root afresh, so the answer is not needed.
    if (CNeoIndexNode* parent = sibling->ParentNode()) (void)parent->RemoveEntry(static_cast<int16_t>(sibling->fID));
    sibling->fParent = nullptr;
    if (sibling->fMark != 0) sibling->RemoveFromFile();
    sibling->ReleaseRef();
}

CNeoIndexNode* CNeoArrayNode::InsertAt(int16_t index, const void* entry, int copy) {
    // An index equal to fCount is allowed and appends.
    if (KESTRO_NEVER(index < 0 || index > fCount)) CNeoFailure::Fail(CNeoFailure::kBadData);
    const int16_t cap = Capacity();
    CNeoIndexNode* result = nullptr;
    CNeoIndexNode* target = this;
    int16_t at = index;
    ObjectRef<CNeoPersist> hold(this);

    if (fCount >= cap) {
        // Noted before anything changes: the old root's ID is needed to undo a new root, and the
        // old root itself to tell whether the top has changed.
        CNeoIndexNode* const oldRoot = FindRoot();
        ObjectRef<CNeoPersist> holdRoot(oldRoot != this ? oldRoot : nullptr);
        const int32_t rootId = oldRoot->fID;
        const bool freeList = rootId == CNeoFreeList::kRootId;
        // New nodes go into the file only when this one is there, so a tree kept in memory stays
        // in memory.
        const bool stored = fMark != 0;
        PersistentObject* const holder = fParent;
        CNeoIndexNode* rootResult = nullptr;
        CNeoInode* newRoot = nullptr;
        bool abandon = false;
        bool lostWhileParentTook = false;
        {
            // In the free-space list, making nodes takes file space from the
            // list itself; the node must not be purged or merged meanwhile.
            NodeBusyScope listBusy(this, freeList);
            if (Root()) {
                newRoot = NewRoot(stored);
                // Making the new root can use up the free list's own entries. With none left there
                // is nothing to split, and the unused root is dropped.
                if (fCount == 0) {
                    if (newRoot->fMark != 0) newRoot->RemoveFromFile();
                    newRoot->ReleaseRef();
                    newRoot = nullptr;
                    abandon = true;
                } else {
                    // The new root takes over the holder and the tree's ID. This node becomes its
                    // child 0, so its fID changes from a tree ID to a position.
                    newRoot->fParent = fParent;
                    newRoot->fID = fID;
                    newRoot->ApplyStateEvent(kEventModified);
                    SetRoot(false);
                    fID = 0;
                    CNeoIndexNode* r = nullptr;
                    {
                        NodeBusyScope busy(this);
                        r = newRoot->InsertObject(0, this);
                    }
                    newRoot->SetRoot(true);
                    rootResult = r != nullptr ? r : newRoot;
                }
            }
            if (!abandon) {
                const int16_t count = fCount;
                // Appending keeps this node full and starts an empty sibling, so entries arriving
                // in ascending order leave full nodes behind. Otherwise the split is even: with 32
                // entries, index 32 gives half 32 and moves nothing, while index 10 gives half 16
                // and moves 16 entries.
                const int16_t half = index == count ? count : static_cast<int16_t>((count + 1) / 2);
                CNeoIndexNode* sibling = NewSibling(stored);
                // Making the sibling took entries from this node, so it has room again and needs
                // no split. The sibling goes, and so does a root added above.
                if (fCount < cap) {
                    sibling->SetCount(0);
                    if (sibling->fMark != 0) sibling->RemoveFromFile();
                    sibling->ReleaseRef();
                    if (newRoot != nullptr) {
                        // Emptied first, so that releasing the new root leaves this node alone;
                        // then the node gets back its holder, root bit and tree ID.
                        newRoot->SetCount(0);
                        if (newRoot->fMark != 0) newRoot->RemoveFromFile();
                        newRoot->fParent = nullptr;
                        newRoot->ReleaseRef();
                        newRoot = nullptr;
                        fParent = holder;
                        SetRoot(true);
                        fID = rootId;
                        rootResult = nullptr;
                    }
                    abandon = true;
                } else {
                    CNeoIndexNode* parent = ParentNode();
                    {
                        // Outlives the busy mark, which is taken off after a
                        // failure has let the sibling go.
                        ObjectRef<CNeoPersist> holdSibling(sibling);
                        OrphanGuard orphan(sibling);
                        NodeBusyScope siblingBusy(sibling);
                        // The sibling goes right behind this node. The parent may be full and
                        // split in turn, which can change this node's parent and position.
                        CNeoIndexNode* r = parent->InsertObject(static_cast<int16_t>(fID + 1), sibling);
                        orphan.Keep();
                        // A root answered by the parent lies above the one made here, so it takes
                        // precedence.
                        result = r != nullptr ? r : rootResult;
                        // The parent's own split can also draw on the free list, so the count is
                        // checked once more before entries move.
                        if (fCount < cap) {
                            lostWhileParentTook = true;
                        } else {
                            // The sibling's count is set before its entries arrive, and this
                            // node's is cut only after they have left, so both ends of the move
                            // lie within the counts.
                            sibling->SetCount(static_cast<int16_t>(fCount - half));
                            NodeBusyScope busy(this);
                            MoveEntries(half, sibling, 0, static_cast<int16_t>(fCount - half), +1);
                            sibling->ApplyStateEvent(kEventModified);
                            SetCount(half);
                        }
                    }
                    if (lostWhileParentTook) {
                        // The sibling is in the tree but got none of this
                        // node's entries: it leaves again, and the tree's root
                        // is whatever that leaves at the top.
                        DropEmptySibling(sibling);
                        abandon = true;
                        // Removing the sibling may have collapsed levels, so the top is looked up
                        // again and answered only if it is a different node from before.
                        CNeoIndexNode* top = FindRoot();
                        result = top != oldRoot ? top : nullptr;
                    } else if (index < half) {
                        target = this;
                        sibling->ApplyStateEvent(kEventModified);
                    } else {
                        target = sibling;
                        // With half 16, index 20 becomes entry 4 of the sibling, and index 16 its
                        // entry 0.
                        at = static_cast<int16_t>(index - half);
                        ApplyStateEvent(kEventModified);
                    }
                }
            }
        }
        if (abandon) {
            if (!Leaf()) return nullptr;
            // The node lost entries in the meantime, so the given index no longer marks the same
            // place; the entry goes behind the last one.
            at = fCount;
            if (fParent == nullptr) {
                // Only our own hold is left: the holder let the node go and
                // takes it back as its root with a reference of its own.
                if (fRefCnt == 1) AddRef();
                SetRoot(true);
                fID = rootId;
                result = this;
            }
        }
    }

    {
        NodeBusyScope busy(target);
        // The count grows first so that the last slot is in use when the tail moves up. Inserting
        // at 2 among 5 entries makes the count 6 and moves entries 2 to 4 to 3 to 5, cursors
        // included.
        target->SetCount(static_cast<int16_t>(target->Count() + 1));
        const int16_t n = target->Count();
        if (at < n - 1) target->MoveEntries(at, target, static_cast<int16_t>(at + 1), static_cast<int16_t>(n - at - 1), -1);
        target->SetEntry(at, entry, copy);
        target->AdoptEntry(at);
    }
    if (fCount != 1 && at <= fPurgePosition && fPurgePosition < fCount - 1) ++fPurgePosition;
    target->ApplyStateEvent(kEventModified);
    return result;
}

CNeoIndexNode* CNeoArrayNode::LeaveParent() {
    CNeoIndexNode* parent = ParentNode();
    CNeoIndexNode* result = nullptr;
    if (parent != nullptr) {
        ObjectRef<CNeoPersist> holdParent(parent);
        result = parent->RemoveEntry(static_cast<int16_t>(fID));
    }
    // Losing this node can leave the free list with another root. Without a holder to record it,
    // the database has to be told here.
    if (result != nullptr && result->Root() && result->fParent == nullptr && result->fID == CNeoFreeList::kRootId &&
        CurrentDatabase != nullptr) {
        CurrentDatabase->SetFreeListRoot(result);
    }
    // The parent's entry is already gone, so the link is cut before the record and the reference
    // go. The caller must hold the node, or it could be freed here.
    fParent = nullptr;
    if (fMark != 0) RemoveFromFile();
    ReleaseRef();
    return result;
}

CNeoIndexNode* CNeoArrayNode::RemoveAt(int16_t index) {
    if (index < 0 || index >= fCount) return nullptr;
    // The node may give up its tree reference below and is still used after that.
    ObjectRef<CNeoPersist> hold(this);
    CNeoIndexNode* result = nullptr;
    bool handled = false;
    {
        NodeBusyScope busy(this);
        // Released before the shift, which overwrites the slot. Removing entry 1 of 5 moves
        // entries 2 to 4 to 1 to 3 and leaves a count of 4.
        ReleaseEntry(index);
        if (index < fCount - 1) {
            MoveEntries(static_cast<int16_t>(index + 1), this, index, static_cast<int16_t>(fCount - index - 1), +1);
        }
        SetCount(static_cast<int16_t>(fCount - 1));
        if (index <= fPurgePosition && fPurgePosition != 0) --fPurgePosition;
    }
    // Below half full the parent evens things out: with a capacity of 32 the limit is 16, so 15
    // entries trigger it. An empty node is dealt with further down. A busy parent is in the middle
    // of its own change and must not be rearranged.
    if (!Root() && fCount != 0 && fCount < (Capacity() + 1) / 2) {
        auto* parent = dynamic_cast<CNeoInode*>(fParent);
        if (parent != nullptr && !parent->Busy()) {
            CNeoIndexNode* r = parent->RebalanceChild(static_cast<int16_t>(fID));
            if (r != nullptr) result = r;
        }
    }
    // Tested after rebalancing, which may have changed the count. An inner node with fewer than
    // two children separates nothing, so it is collapsed, and the steps for an empty node are
    // skipped.
    if (fCount < 2 && !Leaf()) {
        if (auto* inner = dynamic_cast<CNeoInode*>(this)) {
            CNeoIndexNode* r = inner->CollapseInner();
            if (r != nullptr) result = r;
            handled = true;
        }
    }
    if (fCount == 0 && !handled) {
        if (!Root()) {
            CNeoIndexNode* r = LeaveParent();
            if (r != nullptr) result = r;
            handled = true;
        } else {
            // The holder or database forgets the root while its fID and parent link are still
            // intact, as the report relies on both.
            ReportEmptyRoot();
            if (fMark != 0) RemoveFromFile();
            ReleaseRef();
        }
    }
    if (!handled) ApplyStateEvent(kEventModified);
    return result;
}

CNeoIndexNode* CNeoArrayNode::RemoveEntry(int16_t index) {
    ObjectRef<CNeoPersist> hold(this);
    CNeoIndexNode* node = this;
    int16_t at = index;
    ObjectRef<CNeoPersist> holdNode;
    if (fCursors != nullptr) {
        // Other cursors on this entry have to step off before it goes, and that can move entries
        // between nodes. This cursor stays on the entry, so its node and index tell afterwards
        // where the entry is now.
        CNeoNodeCursor follower(CurrentDatabase, this, index);
        bool stuck = false;
        CNeoCursor* cursor = fCursors;
        while (cursor != nullptr) {
            CNeoCursor* next = cursor->fNext;
            if (cursor != &follower && cursor->fNode == this && cursor->fIndex == index &&
                cursor->fState != CNeoCursor::kNoTree) {
                if (cursor->StepOffEntry()) {
                    stuck = true;
                    break;
                }
            }
            cursor = next;
        }
        if (stuck) {
            // A cursor could not step off, so the cursors are all detached from the node. The list
            // head is cleared first and each link read in advance, because detaching changes the
            // cursor.
            CNeoCursor* each = fCursors;
            fCursors = nullptr;
            while (each != nullptr) {
                CNeoCursor* next = each->fNext;
                each->DetachFromNode();
                each = next;
            }
        } else if (follower.fNode != nullptr) {
            // The entry may now be in another node, which is held because the follower ends with
            // this block while the removal is still to come.
            node = follower.fNode;
            at = follower.fIndex;
            holdNode.Assign(node);
        }
    }
    return node->RemoveAt(at);
}
