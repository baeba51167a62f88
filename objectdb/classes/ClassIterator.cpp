/*
 * Walks the objects of a class and, when deep, of its descendants, tree by tree, as one sequence.
 * A class path runs from the start class to the class being walked; ChooseTree picks the index
 * tree that serves a class, and OfferClass positions the cursor in it. Restart places the cursor
 * on a first tree through PlaceOnClass, and AdvanceClass moves on to a neighbouring class when a
 * tree runs out. The steps read shared Current... values, so they are set from the cursor's fields
 * around an operation. An index shared by several classes is narrowed by a class limit added to
 * the caller's select.
 */
#include "objectdb/classes/ClassIterator.h"

#include <vector>

#include "core/SavedValue.h"
#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/classes/ClassIndex.h"
#include "objectdb/classes/SubclassIndex.h"
#include "objectdb/indexes/IndexNode.h"
#include "objectdb/indexes/ObjectServices.h"
#include "objectdb/indexes/Select.h"
#include "objectdb/objects/Persist.h"
#include "objectdb/objects/ObjectDatabase.h"

namespace {

constexpr int32_t kSubclassIndexClass = 4;

// The databases and the tree context of an iterator, current for one
// operation.
class IteratorScope {
public:
    // Reads the cursor's fields once, at construction. Code that changes those fields, such as
    // AdvanceClass, leaves an existing scope outdated, so a new one is built before the next base
    // call.
    explicit IteratorScope(const CNeoClassCursor* cursor)
        : fDatabase(cursor->fDatabase),
          fIndexDatabase(&CurrentIndexDatabase, cursor->fIndexDatabase),
          fClass(&CurrentClassId, cursor->fCurrentClass),
          fIndexClass(&CurrentIndexClass, cursor->fCurrentIndexClass),
          fKeyTag(&CurrentKeyTag, cursor->fCurrentKeyTag) {}

    CurrentDatabaseScope fDatabase;
    SavedValue<ObjectDatabase*> fIndexDatabase;
    SavedValue<int32_t> fClass;
    SavedValue<int32_t> fIndexClass;
    SavedValue<uint32_t> fKeyTag;
};

// The direct subclasses of classId as entered in CurrentDatabase, in entry
// order.
std::vector<int32_t> DirectSubclasses(int32_t classId) {
    // The ids are gathered into a list of their own, so callers can recurse and load other nodes
    // without keeping this tree's leaves. It stays empty when the class is not entered or has no
    // subclasses.
    std::vector<int32_t> ids;
    int16_t i = 0;
    CNeoClass* leaf = CNeoClass::FindClassEntry(classId, i, false);
    if (leaf == nullptr) return ids;
    ObjectRef<CNeoIndexNode> holdLeaf(leaf);
    // A subclass tree can be known by its mark or by its loaded root alone; only when both are
    // missing is there nothing to read.
    if (leaf->Entry(i).fSubclassRootMark == 0 && leaf->Entry(i).fSubclassRoot == nullptr) return ids;
    SavedValue<int32_t> indexClass(&CurrentIndexClass, kSubclassIndexClass);
    CNeoIndexNode* root = leaf->GetSubclassRoot(i);
    ObjectRef<CNeoIndexNode> holdRoot(root);
    ObjectRef<CNeoIndexNode> node(root != nullptr ? root->FirstLeaf() : nullptr);
    while (node.Get() != nullptr) {
        if (auto* list = dynamic_cast<CNeoSubclass*>(node.Get())) {
            for (int16_t k = 0; k < list->Count(); ++k) ids.push_back(list->IDAt(k));
        }
        node.Assign(node->NextLeaf());
    }
    return ids;
}

}  // namespace

// What ChooseTree settles for one class. The node references keep the holder leaf and the root
// alive while the caller moves the cursor.
struct CNeoClassCursor::TreeChoice {
    // True when an index chosen for the select is used, so the key can be sought; false means that
    // slot 0 is scanned from end to end.
    bool fFound = false;
    int32_t fOwner = 0;
    // The entry that holds the chosen tree, and its slot.
    ObjectRef<CNeoIndexNode> fHolder;
    int16_t fHolderIndex = 0;
    int16_t fSlot = 0;
    int32_t fIndexClass = 0;
    uint32_t fKeyTag = kNeoNullTag;
    // The class to which the walk of a shared tree must be narrowed; 0 for no limit.
    int32_t fLimit = 0;
    ObjectRef<CNeoIndexNode> fRoot;

    // The cast holds because ChooseTree assigns only class-index leaves to fHolder.
    CNeoClass* Holder() const { return static_cast<CNeoClass*>(fHolder.Get()); }
};

// The base is told not to restart, because Restart needs the class path, start class and deep flag
// that are set only in this body. A classId of 0 leaves the path empty, and no class is then
// placed.
CNeoClassCursor::CNeoClassCursor(ObjectDatabase* database, int32_t classId, DatabaseSelect* select, bool deep,
                                 uint8_t direction, int32_t spare, bool restart)
    : CNeoCursor(database, nullptr, select, direction, spare, false) {
    CurrentDatabaseScope scope(database);
    fClassPath.Clear();
    if (classId != 0) fClassPath.Push(classId);
    fStartClass = classId;
    fCurrentClass = classId;
    fCurrentIndexClass = 0;
    fCurrentKeyTag = kNeoNullTag;
    fDeep = deep ? 1 : 0;
    // A lasting copy of the deep flag: Restart sets fDeep to 0 for a while, and AdvanceClass must
    // still know whether descendants belong to the walk.
    fWalksDeep = fDeep;
    if (restart) Restart();
}

CNeoClassCursor::~CNeoClassCursor() {
    fOwners.reset();
    if (fComposite != nullptr) {
        // The caller's select survives the composite.
        CNeoClassSelect* classSelect = CompositeClassSelect();
        // Puts the caller's select back into fSelect before the composite is deleted, so the base
        // part is not left pointing at it.
        if (CompositeInUse()) fSelect = fComposite->Count() > 1 ? fComposite->PartAt(0) : nullptr;
        // Takes out every part but the class select made here, so the caller's select is no longer
        // in the composite when that is deleted. Going from the last part down keeps the remaining
        // positions right during removal.
        for (int16_t k = static_cast<int16_t>(fComposite->Count() - 1); k >= 0; --k) {
            if (fComposite->PartAt(k) != classSelect) fComposite->RemovePart(k);
        }
        delete fComposite;
        fComposite = nullptr;
    }
}

// A composite may exist without being in use: lifting the limit keeps it for the next one and puts
// the caller's select back into fSelect.
bool CNeoClassCursor::CompositeInUse() const {
    return fComposite != nullptr && fSelect == static_cast<DatabaseSelect*>(fComposite);
}

// Relies on the order of parts: the class select is the last one, the caller's select, if there is
// one, is at 0.
CNeoClassSelect* CNeoClassCursor::CompositeClassSelect() const {
    if (fComposite == nullptr || fComposite->Count() == 0) return nullptr;
    return dynamic_cast<CNeoClassSelect*>(fComposite->PartAt(static_cast<int16_t>(fComposite->Count() - 1)));
}

// Answers the caller's own select and hides the composite. With a single part left, that part is
// the class select, so the answer is null.
DatabaseSelect* CNeoClassCursor::GetSelect() {
    if (CompositeInUse()) return fComposite->Count() > 1 ? fComposite->PartAt(0) : nullptr;
    return fSelect;
}

// While a limit is in force only part 0 is exchanged, so the class limit outlives the change of
// select. A null select then leaves the class select alone in the composite.
void CNeoClassCursor::SetSelect(DatabaseSelect* select) {
    if (!CompositeInUse()) {
        fSelect = select;
        return;
    }
    if (fComposite->Count() > 1) fComposite->RemovePart(0);
    if (select != nullptr) fComposite->AddPart(select, 0);
}

// A limit takes precedence over the path, so the answer can differ from the innermost class while
// one is in force.
int32_t CNeoClassCursor::CurrentClass() const {
    if (CompositeInUse()) {
        if (CNeoClassSelect* classSelect = CompositeClassSelect()) return classSelect->fClassId;
    }
    return fClassPath.Innermost();
}

// Narrows the walk to classId, or lifts the limit with 0. Nothing happens without a select, which
// fits ChooseTree: it sets a limit only for an index other than slot 0, and picks such an index
// only for a select.
void CNeoClassCursor::SetLimitClass(int32_t classId) {
    if (fSelect == nullptr) return;
    if (classId == 0) {
        if (CompositeInUse()) fSelect = fComposite->Count() > 1 ? fComposite->RemovePart(0) : nullptr;
        return;
    }
    if (fComposite != nullptr) {
        if (CNeoClassSelect* classSelect = CompositeClassSelect()) classSelect->fClassId = classId;
        if (!CompositeInUse()) {
            // Put in at 0, so that the class select stays last, where CompositeClassSelect looks
            // for it.
            fComposite->AddPart(fSelect, 0);
            fSelect = fComposite;
        }
        return;
    }
    auto* composite = new CNeoAndSelect();
    composite->AddPart(fSelect);
    composite->AddPart(new CNeoClassSelect(classId, fDeep != 0));
    fComposite = composite;
    fSelect = composite;
}

// The object is added through the database, not put into the tree under the cursor; the cursor is
// not moved and the null answer names no node.
CNeoIndexNode* CNeoClassCursor::InsertObject(CNeoPersist* object) {
    if (fDatabase != nullptr && object != nullptr) {
        CurrentDatabaseScope scope(fDatabase);
        fDatabase->AddObject(object, 1, 0);
    }
    return nullptr;
}

// Finds the tree through which the objects of class c are reached. False means that c is not
// entered or that its owner's shared index is refused by fOwners; true may still come with a null
// root, which callers must test. With placing, a shared index that c owns is limited to c when the
// iterator is not deep.
bool CNeoClassCursor::ChooseTree(int32_t c, bool add, bool placing, TreeChoice& choice) {
    int16_t i = 0;
    CNeoClass* leaf = nullptr;
    {
        SavedValue<int32_t> indexClass(&CurrentIndexClass, CNeoClass::kClassId);
        leaf = CNeoClass::FindClassEntry(c, i, false);
    }
    if (leaf == nullptr) return false;
    ObjectRef<CNeoIndexNode> holdLeaf(leaf);

    bool found = false;
    int16_t j = 0;
    int32_t owner = 0;
    if (fSelect != nullptr) {
        found = ChooseIndex(leaf, i, nullptr, fSelect, j, owner);
        // An owner whose shared index is (or was) walked: c's objects come
        // through it.
        if (found && fOwners != nullptr && !fOwners->Use(owner, add)) return false;
    }
    if (!found) {
        j = 0;
        owner = c;
    }
    choice.fHolder.Assign(leaf);
    choice.fHolderIndex = i;
    choice.fSlot = j;
    if (owner == c) {
        // A stale index is passed over: slot 0 is scanned instead, and found is cleared so that no
        // key is sought in it.
        if (leaf->Entry(i).fSlots[j].fStale != 0) {
            choice.fSlot = 0;
            found = false;
        }
    } else {
        const CNeoIndexSlot& mine = leaf->Entry(i).fSlots[j];
        int16_t ownerIndex = 0;
        CNeoClass* ownerLeaf = nullptr;
        {
            SavedValue<int32_t> indexClass(&CurrentIndexClass, CNeoClass::kClassId);
            ownerLeaf = CNeoClass::FindClassEntry(owner, ownerIndex, false);
        }
        // The same index can sit at different positions in the two entries, say slot 2 here and
        // slot 1 in the owner's, so it is matched by index class and key tag.
        const int16_t t = ownerLeaf != nullptr ? ownerLeaf->FindIndexSlot(ownerIndex, mine.fIndexClass, mine.fKeyTag)
                                               : int16_t{-1};
        // The test of t comes first because ownerLeaf may be null, which also gives -1. On failure
        // the holder remains c's own entry, with slot 0.
        if (t < 0 || ownerLeaf->Entry(ownerIndex).fSlots[t].fStale != 0) {
            choice.fSlot = 0;
            found = false;
            owner = c;
        } else {
            choice.fHolder.Assign(ownerLeaf);
            choice.fHolderIndex = ownerIndex;
            choice.fSlot = t;
        }
    }
    choice.fFound = found;
    choice.fOwner = owner;
    const CNeoIndexSlot slot = choice.Holder()->Entry(choice.fHolderIndex).fSlots[choice.fSlot];
    choice.fIndexClass = slot.fIndexClass;
    choice.fKeyTag = slot.fKeyTag;
    choice.fLimit = 0;
    if (choice.fSlot != 0) {
        // More than one use means that the tree also holds objects of other classes. For example,
        // if class 10 owns an index with 3 uses, placing a non-deep iterator on 10 sets the limit
        // to 10, while a deep one gets 0 and takes them all.
        const int16_t uses = IndexUseCount(choice.Holder(), choice.fHolderIndex, choice.fSlot);
        if (uses > 1) {
            if (owner != c) {
                choice.fLimit = CommonAncestor(fStartClass, owner, slot.fIndexClass, slot.fKeyTag, uses);
            } else if (placing && fDeep == 0) {
                choice.fLimit = c;
            }
        }
    }
    SavedValue<int32_t> indexClass(&CurrentIndexClass, slot.fIndexClass);
    SavedValue<uint32_t> keyTag(&CurrentKeyTag, slot.fKeyTag);
    // With create false, a slot without a tree gives a null root instead of a new tree.
    choice.fRoot.Assign(choice.Holder()->GetIndexRoot(choice.fHolderIndex, choice.fSlot, false));
    return true;
}

// Places the cursor on the root of the first usable tree for the current class, trying descendants
// when deep. On success the path ends at the class that was placed, while fCurrentClass is the
// class whose entry holds the tree.
bool CNeoClassCursor::PlaceOnClass() {
    const int32_t c = CurrentClass();
    if (c == 0) return false;
    {
        int16_t i = 0;
        SavedValue<int32_t> indexClass(&CurrentIndexClass, CNeoClass::kClassId);
        if (CNeoClass::FindClassEntry(c, i, false) == nullptr) return false;
    }
    // Backward order is the exact reverse of a class before its descendants, so descendants are
    // tried first here. Forward, they are tried at the end, and only when the class itself has no
    // usable tree.
    if (fDirection == 0 && fDeep != 0 && PlaceOnDescendants(c)) return true;
    TreeChoice choice;
    if (ChooseTree(c, true, true, choice)) {
        if (choice.fLimit != 0) SetLimitClass(choice.fLimit);
        SetPosition(nullptr, 0);
        if (choice.fRoot.Get() != nullptr) {
            {
                SavedValue<int32_t> indexClass(&CurrentIndexClass, choice.fIndexClass);
                SetPosition(choice.fRoot.Get(), 0);
            }
            fScanAll = choice.fFound ? 0 : 1;
            fCurrentClass = choice.Holder()->Entry(choice.fHolderIndex).fClassId;
            fCurrentKeyTag = choice.fKeyTag;
            const CNeoClassEntry& holder = choice.Holder()->Entry(choice.fHolderIndex);
            if (holder.fObjectsLocation.fObject.Get() != nullptr || holder.fObjectsLocation.fID != 0) {
                if (ObjectDatabase* database = choice.Holder()->ObjectsDatabase(choice.fHolderIndex)) {
                    fIndexDatabase = database;
                }
            }
            return true;
        }
        // A limit set for a class that could not be placed does not carry
        // over to the next try.
        SetLimitClass(0);
    }
    if (fDeep != 0 && fDirection == 1) return PlaceOnDescendants(c);
    return false;
}

// Recurses with PlaceOnClass. On success the path is left at the placed descendant; on failure it
// is back at c.
bool CNeoClassCursor::PlaceOnDescendants(int32_t c) {
    const std::vector<int32_t> children = DirectSubclasses(c);
    const auto count = static_cast<int>(children.size());
    for (int n = 0; n < count; ++n) {
        // With children 21, 22 and 23, direction 1 tries them in that order and direction 0 tries
        // 23, 22, 21.
        const int32_t child = children[static_cast<size_t>(fDirection == 1 ? n : count - 1 - n)];
        fClassPath.PopTo(c);
        fClassPath.Push(child);
        if (PlaceOnClass()) return true;
    }
    fClassPath.PopTo(c);
    return false;
}

// Tries to enter class c at its near end for the direction up. True means that a tree was entered,
// not that an entry suits the select; AdvanceClass settles that afterwards. The path holds c even
// when it is refused, as the offers to its children build on that.
bool CNeoClassCursor::OfferClass(int32_t c, int32_t parentId, uint8_t up, bool inWalkDirection) {
    if (fClassPath.Innermost() != c) {
        fClassPath.PopTo(parentId);
        fClassPath.Push(c);
    }
    TreeChoice choice;
    if (!ChooseTree(c, inWalkDirection, false, choice)) return false;
    if (choice.fRoot.Get() == nullptr) {
        SetPosition(nullptr, 0);
        return false;
    }
    SavedValue<int32_t> classScope(&CurrentClassId, choice.fOwner);
    // Names the class whose tree is walked, which for an inherited index is the owner and not c.
    fCurrentClass = choice.fOwner;
    fCurrentKeyTag = choice.fKeyTag;
    // Each class's entries are read in the database its own entry names, not
    // in the one of the class walked before.
    fIndexDatabase = choice.fSlot == 0 ? choice.Holder()->ObjectsDatabase(choice.fHolderIndex) : nullptr;
    // Called with 0 as well, which lifts a limit left by the class walked before.
    SetLimitClass(choice.fLimit);
    SavedValue<int32_t> indexClass(&CurrentIndexClass, choice.fIndexClass);
    SavedValue<uint32_t> keyTag(&CurrentKeyTag, choice.fKeyTag);
    CNeoIndexNode* root = choice.fRoot.Get();
    if (choice.fFound) {
        fScanAll = 0;
        SetPosition(root, 0);
        // While this is set AdvanceClass refuses at once, so a seek that runs off the tree can't
        // start a second change of class inside this one.
        SavedValue<bool> entering(&fEntering, true);
        SeekKey();
    } else {
        fScanAll = 1;
        if (up == 1) {
            SetPosition(root->FirstLeaf(), 0);
        } else {
            // Moving backward starts at the far end: a last leaf with 12 entries gives position
            // 11.
            CNeoIndexNode* last = root->LastLeaf();
            SetPosition(last, last != nullptr ? static_cast<int16_t>(last->Count() - 1) : int16_t{0});
        }
    }
    return true;
}

bool CNeoClassCursor::OfferPreOrder(int32_t c, int32_t parentId, uint8_t up, bool inWalkDirection) {
    if (OfferClass(c, parentId, up, inWalkDirection)) return true;
    for (int32_t child : DirectSubclasses(c)) {
        if (OfferPreOrder(child, c, up, inWalkDirection)) return true;
    }
    return false;
}

// The mirror image of OfferPreOrder. If 10 has children 21 and 22, and 22 has child 31, the offers
// go 31, 22, 21, 10.
bool CNeoClassCursor::OfferReversed(int32_t c, int32_t parentId, uint8_t up, bool inWalkDirection) {
    fClassPath.PopTo(parentId);
    fClassPath.Push(c);
    const std::vector<int32_t> children = DirectSubclasses(c);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (OfferReversed(*it, c, up, inWalkDirection)) return true;
    }
    // Failed offers leave deeper classes on the path; c must be innermost again so that OfferClass
    // doesn't push it a second time.
    fClassPath.PopTo(c);
    return OfferClass(c, parentId, up, inWalkDirection);
}

// Finds the next class from the innermost one on the path. If 10 has children 21 and 22, and 21
// has child 31, going forward from 31 climbs to 21 and offers 22; going backward from 22 offers
// 31, then 21, then 10.
bool CNeoClassCursor::NextClass(uint8_t up, bool inWalkDirection) {
    if (fClassPath.Empty()) return false;
    int32_t x = fClassPath.Innermost();
    if (up == 1) {
        // Only forward: going backward, the descendants of x come before x itself and have had
        // their turn.
        for (int32_t child : DirectSubclasses(x)) {
            if (OfferPreOrder(child, x, up, inWalkDirection)) return true;
        }
    }
    // Up the path, never above the start class.
    fClassPath.PopTo(x);
    while (fClassPath.Depth() > 1) {
        const int32_t parent = fClassPath.At(fClassPath.Depth() - 2);
        const std::vector<int32_t> siblings = DirectSubclasses(parent);
        // Stays -1 when x is not listed under the parent. Neither loop then offers anything; the
        // forward one needs its own test, as position + 1 would otherwise begin at the first
        // sibling.
        int position = -1;
        for (size_t k = 0; k < siblings.size(); ++k) {
            if (siblings[k] == x) position = static_cast<int>(k);
        }
        if (up == 1) {
            for (int k = position + 1; position >= 0 && k < static_cast<int>(siblings.size()); ++k) {
                if (OfferPreOrder(siblings[static_cast<size_t>(k)], parent, up, inWalkDirection)) return true;
            }
        } else {
            for (int k = position - 1; k >= 0; --k) {
                if (OfferReversed(siblings[static_cast<size_t>(k)], parent, up, inWalkDirection)) return true;
            }
        }
        fClassPath.PopTo(parent);
        if (up == 0) {
            const int32_t grandparent = fClassPath.Depth() > 1 ? fClassPath.At(fClassPath.Depth() - 2) : 0;
            // Going backward, a parent follows the last of its children's subtrees to be offered.
            // At the start class the grandparent is 0.
            if (OfferClass(parent, grandparent, up, inWalkDirection)) return true;
        }
        x = parent;
    }
    return false;
}

// Leaves the current tree for the next class in direction up. True means that a class was entered;
// Settle may still find no entry there, so callers check fValid and fState and call again if
// needed.
bool CNeoClassCursor::AdvanceClass(uint8_t up) {
    if (fEntering) return false;
    // A walk that ran out of classes one way stays over that way; only a move
    // back enters its last class again.
    if (fEndedUp == static_cast<int8_t>(up)) return false;
    CurrentDatabaseScope databaseScope(fDatabase);
    SavedValue<ObjectDatabase*> indexDatabase(&CurrentIndexDatabase, fIndexDatabase);
    const bool inWalkDirection = up == fWalkDirection;
    // Notes the owner of a shared index once it has been walked in the walk's own direction, so
    // that ChooseTree can refuse later classes whose objects come through the same tree.
    if (inWalkDirection && fCurrentClass != 0 &&
        IndexUseCount(fCurrentClass, fCurrentIndexClass, fCurrentKeyTag) > 1) {
        if (fOwners == nullptr) fOwners = std::make_unique<OwnerUseTable>();
        if (!fOwners->Contains(fCurrentClass)) fOwners->Append(fCurrentClass);
    }
    bool accepted = false;
    // No class is current, as after the walk has run out, so the innermost class on the path is
    // offered again before any neighbour.
    if (fCurrentClass == 0 && !fClassPath.Empty()) {
        const int32_t last = fClassPath.Innermost();
        const int32_t parent = fClassPath.Depth() > 1 ? fClassPath.At(fClassPath.Depth() - 2) : 0;
        accepted = OfferClass(last, parent, up, inWalkDirection);
    }
    // An iterator without deep never leaves its start class, also not while
    // Restart has cleared the deep flag.
    if (!accepted && fWalksDeep != 0) accepted = NextClass(up, inWalkDirection);
    if (!accepted) {
        if (up == 1) fClassPath.ClearPopped();
        // Together with fEndedUp this marks the end: another move the same way fails at once,
        // while a move back finds no current class and enters the last one again.
        fCurrentClass = 0;
        SetPosition(nullptr, 0);
        fValid = 0;
        fEndedUp = static_cast<int8_t>(up);
        return false;
    }
    fEndedUp = -1;
    SavedValue<int32_t> classScope(&CurrentClassId, fCurrentClass);
    // Taken from the node just reached, and needed before Settle, which runs with it as the
    // current index class.
    fCurrentIndexClass = fNode != nullptr ? fNode->ClassId() : 0;
    fState = kOnEntry;
    SavedValue<int32_t> indexClass(&CurrentIndexClass, fCurrentIndexClass);
    SavedValue<uint32_t> keyTag(&CurrentKeyTag, fCurrentKeyTag);
    Settle(up);
    return true;
}

// The scope lasts for this one call, so walks of several iterators can alternate without using
// each other's current values.
CNeoPersist* CNeoClassCursor::CurrentObject() {
    IteratorScope scope(this);
    return CNeoCursor::CurrentObject();
}

int32_t CNeoClassCursor::ForEach(CNeoCursorFunction function, void* data) {
    IteratorScope scope(this);
    return CNeoCursor::ForEach(function, data);
}

bool CNeoClassCursor::Skip(int32_t n) {
    IteratorScope scope(this);
    return CNeoCursor::Skip(n);
}

CNeoPersist* CNeoClassCursor::NextObject() {
    IteratorScope scope(this);
    // A step that stays in the leaf neither changes class nor meets a select:
    // the full step would land on the same entry under the same scopes.
    if (StepWithinLeaf()) return fNode->ObjectAt(fIndex);
    return CNeoCursor::NextObject();
}

CNeoPersist* CNeoClassCursor::PreviousObject() {
    IteratorScope scope(this);
    return CNeoCursor::PreviousObject();
}

CNeoIndexNode* CNeoClassCursor::RemoveCurrent() {
    CNeoPersist* current = CurrentObject();
    if (current == nullptr || fDatabase == nullptr) return nullptr;
    // Keeps the object alive while the database takes it out of its indexes.
    ObjectRef<CNeoPersist> hold(current);
    {
        IteratorScope scope(this);
        fDatabase->RemoveObject(current, 1);
    }
    // Moves on only if the removal left the cursor without a valid entry; otherwise a step here
    // would pass over an entry. The scope above has ended, as NextObject builds its own.
    if (!fValid) NextObject();
    return nullptr;
}

// Works in two stages: it first places the cursor on a class's tree, with descendants if deep,
// then lets the base restart within that tree.
void CNeoClassCursor::Restart() {
    {
        IteratorScope scope(this);
        fScanAll = 1;
        fWalkDirection = fDirection;
        fEndedUp = -1;
        fClassPath.Clear();
        if (fStartClass != 0) fClassPath.Push(fStartClass);
        // Owners noted in an earlier run would otherwise cause their classes to be refused in the
        // new one.
        fOwners.reset();
        fCurrentKeyTag = kNeoNullTag;
        // Must come before PlaceOnClass: with an old limit in force, CurrentClass would answer the
        // limit's class and not the start class.
        SetLimitClass(0);
        if (fDatabase != nullptr) PlaceOnClass();
    }
    // With the flag at 0, Step and SkipEntries stay in the placed tree during the base restart.
    // The old value returns when the method ends.
    SavedValue<uint8_t> deep(&fDeep, 0);
    if (fNode != nullptr) {
        CNeoIndexNode* first = nullptr;
        {
            IteratorScope scope(this);
            SavedValue<int32_t> indexClass(&CurrentIndexClass, fNode->FindRoot()->fID);
            first = fNode->FirstLeaf();
        }
        fCurrentIndexClass = first != nullptr ? first->ClassId() : 0;
    }
    // A fresh scope, because placing has changed the class, key tag and possibly the index
    // database since the first one was built.
    IteratorScope scope(this);
    CNeoCursor::Restart();
}

// Moves by d within the tree, and when that fails and the iterator is deep, on through further
// classes until one yields an entry. True only when the cursor ends on a valid entry.
bool CNeoClassCursor::Step(int d) {
    const uint8_t up = d > 0 ? 1 : 0;
    if (fNode == nullptr) {
        if (fDeep == 0 || !AdvanceClass(up)) return false;
        // Entering a class already lands on its first or last entry, and that counts as the step;
        // stepping again would miss it.
        if (fValid && fState == kOnEntry) return true;
    }
    bool stepped = false;
    {
        IteratorScope scope(this);
        stepped = StepPlain(d);
    }
    if (!stepped && fDeep != 0) {
        while (AdvanceClass(up)) {
            if (fValid && fState == kOnEntry) break;
        }
    }
    return fValid && fState == kOnEntry;
}

// Skips n entries, backward when n is negative, and returns how many could not be skipped, with
// the same sign. For example, skipping 5 with 2 left in the tree gives remainder 3; entering the
// next class uses 1, and the base skips the other 2 there.
int32_t CNeoClassCursor::SkipEntries(int32_t n) {
    if (fNode == nullptr && (fDeep == 0 || !AdvanceClass(n > 0 ? 1 : 0))) return n;
    if (n == 0) return 0;
    int32_t remainder = 0;
    {
        IteratorScope scope(this);
        remainder = CNeoCursor::SkipEntries(n);
    }
    while (remainder != 0 && fDeep != 0) {
        if (!AdvanceClass(remainder > 0 ? 1 : 0)) break;
        // Entering the next class's first (or last) entry is one entry of the way.
        remainder += remainder > 0 ? -1 : 1;
        if (remainder == 0) break;
        // Built anew on each round, since AdvanceClass has just changed the fields it copies.
        IteratorScope scope(this);
        remainder = CNeoCursor::SkipEntries(remainder);
    }
    return remainder;
}

// The holder owns its iterator, so nothing else may delete it while the holder has it.
ClassIteratorHolder::~ClassIteratorHolder() {
    delete fIterator;
    fIterator = nullptr;
}
