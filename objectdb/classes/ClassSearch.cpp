/*
 * Finds the stored objects of a class, and optionally of its descendants, by walking the class
 * index and searching one index tree for each class it does not pass over. FindObjects keeps the
 * state of one search in a SearchContext on its stack, and SearchClass receives that context for
 * each class walked. ChooseIndex picks a slot by score, IndexUseCount and CommonAncestor tell how
 * far a shared tree must be narrowed, and matches go through VisitMatches or, when no index
 * serves, through FilterEntry. The owner table in the context links the steps: a shared tree
 * scanned for one class must be listed before its other users are reached, or their objects would
 * be found twice.
 */
#include "objectdb/classes/ClassSearch.h"

#include <algorithm>

#include "core/SavedValue.h"
#include "objectdb/base/FailureFrame.h"
#include "objectdb/base/MetaClass.h"
#include "objectdb/classes/ClassIndex.h"
#include "objectdb/indexes/IDKey.h"
#include "objectdb/indexes/IndexNode.h"
#include "objectdb/indexes/ObjectServices.h"
#include "objectdb/indexes/Select.h"

namespace {

// CurrentIndexClass takes this value while IndexUseCount walks a tree of subclass entries.
constexpr int32_t kClassIndexClass = 3;

// Stops a class walk; never dereferenced.
CNeoPersist* StopWalk(void* data) { return static_cast<CNeoPersist*>(data); }

// The score of an index class's key maker for select ("ncsp"), with
// CurrentIndexClass and CurrentKeyTag set for that index by the caller.
uint8_t ScoreOf(int32_t indexClass, DatabaseSelect* select) {
    CNeoMetaClass* meta = CNeoMetaClass::FromClassId(indexClass);
    // Zero can never win in ChooseIndex, which needs a score above a best that starts at 0, so a
    // class without a key maker is simply passed over.
    if (meta == nullptr || meta->fKeyMaker == nullptr) return 0;
    return static_cast<uint8_t>(meta->fKeyMaker(kCanSearchRequest, select, 0, 0));
}

// The entry whose slots are being counted, together with the leaf and position that FindIndexSlot
// needs to search that same entry.
struct UseCountContext {
    CNeoClassEntry* fEntry;
    CNeoClass* fLeaf;
    int16_t fIndex;
};

// Adds one descendant's uses to the counts of the entry above it. It answers null in every case so
// that the walk reaches all descendants.
CNeoPersist* CountDescendantUses(CNeoIndexNode* node, int16_t position, int32_t, void* data) {
    auto* context = static_cast<UseCountContext*>(data);
    auto* leaf = dynamic_cast<CNeoClass*>(node);
    if (leaf == nullptr) return nullptr;
    const CNeoClassEntry& descendant = leaf->Entry(position);
    CNeoClassEntry& entry = *context->fEntry;
    for (int16_t k = 1; k < descendant.fIndexCount; ++k) {
        const CNeoIndexSlot& slot = descendant.fSlots[k];
        // An index inherited from some other class says nothing about this entry's own trees.
        if (slot.fOwnerClass != entry.fClassId) continue;
        // The slot is matched by index class and key tag, so the descendant's k need not equal the
        // position in the counted entry.
        const int16_t own = context->fLeaf->FindIndexSlot(context->fIndex, slot.fIndexClass, slot.fKeyTag);
        if (own >= 0) ++entry.fSlots[own].fUseCount;
    }
    return nullptr;
}

// The state of one CommonAncestor walk: the index looked for, the users still to be met, the path
// to the class being visited, and the part of the path shared by the users met so far.
struct AncestorContext {
    int32_t fOwner;
    int32_t fIndexClass;
    uint32_t fKeyTag;
    int16_t fUsers;
    ClassPath fCommon;
    ClassPath fPath;
};

// Narrows fCommon with each class that uses the index. If users are met at paths 1-2-4 and 1-2-5,
// fCommon goes from 1-2-4 to 1-2, and CommonAncestor answers 2.
CNeoPersist* FindUsers(CNeoIndexNode* node, int16_t position, int32_t parentId, void* data) {
    auto* context = static_cast<AncestorContext*>(data);
    auto* leaf = dynamic_cast<CNeoClass*>(node);
    if (leaf == nullptr) return nullptr;
    const CNeoClassEntry& entry = leaf->Entry(position);
    // The path must be cut back to the parent before the push; otherwise a sibling visited earlier
    // would appear as an ancestor of this class.
    context->fPath.PopTo(parentId);
    context->fPath.Push(entry.fClassId);
    bool user = false;
    for (int16_t k = 1; k < entry.fIndexCount && !user; ++k) {
        const CNeoIndexSlot& slot = entry.fSlots[k];
        user = slot.fIndexClass == context->fIndexClass && slot.fKeyTag == context->fKeyTag &&
               slot.fOwnerClass == context->fOwner;
    }
    if (!user) return nullptr;
    // The first user supplies its whole path, since a common prefix with an empty path would stay
    // empty.
    if (context->fCommon.Empty()) {
        context->fCommon = context->fPath;
    } else {
        context->fCommon.KeepCommonPrefix(context->fPath);
    }
    --context->fUsers;
    // Once every counted user has been met, further classes cannot change the prefix, so the walk
    // ends early.
    return context->fUsers < 1 ? StopWalk(context) : nullptr;
}

// One search of FindObjects.
struct SearchContext {
    DatabaseSelect* fSelect = nullptr;
    int16_t fArgument = 0;
    CNeoFindVisitor fVisitor = nullptr;
    void* fData = nullptr;
    int32_t fStartClass = 0;
    OwnerUseTable fOwners;
    CNeoAndSelect* fComposite = nullptr;
    CNeoClassSelect* fClassSelect = nullptr;
    bool fDeep = false;

    // The composite limited to limit, made on first need.
    DatabaseSelect* LimitedSelect(int32_t limit) {
        // The caller's select goes in first because the destructor looks for it at part 0 to take
        // it out before the delete. One composite serves the whole search, and later classes only
        // change the limit inside it.
        if (fComposite == nullptr) {
            auto* composite = new CNeoAndSelect();
            auto* classSelect = new CNeoClassSelect(limit, fDeep);
            composite->AddPart(fSelect);
            composite->AddPart(classSelect);
            fComposite = composite;
            fClassSelect = classSelect;
        }
        fClassSelect->fClassId = limit;
        fClassSelect->fSubclasses = fDeep ? 1 : 0;
        return fComposite;
    }
    ~SearchContext() {
        if (fComposite == nullptr) return;
        // The caller's select survives the composite.
        if (fComposite->Count() > 0 && fComposite->PartAt(0) == fSelect) fComposite->RemovePart(0);
        delete fComposite;
    }
};

// What a search does with one matching entry.
CNeoPersist* VisitEntry(CNeoIndexNode* leaf, int16_t position, CNeoFindVisitor visitor, void* data,
                        int16_t argument) {
    // The answer decides whether the search goes on. Without a visitor, the added reference passes
    // to the list, and null keeps the search going, or to the caller, and the object itself ends
    // it.
    if (visitor != nullptr) return visitor(leaf, position, argument, data);
    CNeoPersist* object = leaf->ObjectAt(position);
    if (object == nullptr) return nullptr;
    object->AddRef();
    if (data != nullptr) {
        static_cast<FoundObjectList*>(data)->AppendObject(object);
        return nullptr;
    }
    return object;
}

// The select is carried apart from the search because SearchClass may have replaced the caller's
// select with the limited composite.
struct FilterContext {
    SearchContext* fSearch;
    DatabaseSelect* fSelect;
};

CNeoPersist* FilterEntry(CNeoIndexNode* leaf, int16_t position, uintptr_t, void* data) {
    auto* filter = static_cast<FilterContext*>(data);
    if (filter->fSelect != nullptr) {
        int32_t outcome = 0;
        // The test uses the answer of Compare, not outcome: this walk is not guided by a key, so
        // the whole select must accept the entry.
        if (filter->fSelect->Compare(leaf, static_cast<uint16_t>(position), outcome) != DatabaseSelect::kEqual) {
            return nullptr;
        }
    }
    SearchContext* search = filter->fSearch;
    return VisitEntry(leaf, position, search->fVisitor, search->fData, search->fArgument);
}

// Searches one class in four steps: choose a slot, find the entry that holds its tree, narrow the
// select if other classes share the tree, then search by key or filter every entry. Null lets the
// class walk continue.
CNeoPersist* SearchClass(CNeoIndexNode* node, int16_t i, int32_t, void* data) {
    auto* search = static_cast<SearchContext*>(data);
    auto* leaf = NodeOfClass<CNeoClass>(node);
    if (leaf == nullptr) return nullptr;
    ObjectRef<CNeoPersist> holdLeaf(leaf);
    const int32_t c = leaf->Entry(i).fClassId;

    bool found = false;
    int16_t j = 0;
    int32_t owner = 0;
    if (search->fSelect != nullptr) {
        found = ChooseIndex(leaf, i, &search->fOwners, search->fSelect, j, owner);
        // An owner already listed: c's objects come through its shared index.
        if (!found && !search->fOwners.Use(owner, true)) return nullptr;
    }
    // With no usable index, the class's own slot 0 is walked in full and each entry is tested
    // against the select.
    if (!found) {
        j = 0;
        owner = c;
    }

    CNeoClass* holder = leaf;
    int16_t holderIndex = i;
    int16_t t = j;
    ObjectRef<CNeoPersist> holdHolder;
    // An inherited index has its tree in the owner's entry, so the slot is looked up again there;
    // its position t may differ from j. If it is missing or stale, the search falls back to slot 0
    // of c.
    if (owner != c) {
        const CNeoIndexSlot& mine = leaf->Entry(i).fSlots[j];
        int16_t ownerIndex = 0;
        CNeoClass* ownerLeaf = CNeoClass::FindClassEntry(owner, ownerIndex, false);
        const int16_t slot = ownerLeaf != nullptr ? ownerLeaf->FindIndexSlot(ownerIndex, mine.fIndexClass, mine.fKeyTag)
                                                  : int16_t{-1};
        if (slot < 0 || ownerLeaf->Entry(ownerIndex).fSlots[slot].fStale != 0) {
            found = false;
            owner = c;
            j = 0;
            t = 0;
        } else {
            holder = ownerLeaf;
            holderIndex = ownerIndex;
            t = slot;
            holdHolder.Assign(ownerLeaf);
        }
    } else if (leaf->Entry(i).fSlots[j].fStale != 0) {
        j = 0;
        t = 0;
        found = false;
    }

    const CNeoIndexSlot slot = holder->Entry(holderIndex).fSlots[t];
    CNeoIndexNode* root = nullptr;
    {
        SavedValue<int32_t> indexClass(&CurrentIndexClass, slot.fIndexClass);
        SavedValue<uint32_t> keyTag(&CurrentKeyTag, slot.fKeyTag);
        root = holder->GetIndexRoot(holderIndex, t, false);
    }
    if (root == nullptr) return nullptr;
    ObjectRef<CNeoPersist> holdRoot(root);

    // From here on the current class is the owner of the tree, which for an inherited index is not
    // c.
    SavedValue<int32_t> classScope(&CurrentClassId, owner);
    DatabaseSelect* select = search->fSelect;
    if (t != 0) {
        // A count above 1 means the tree also holds objects of other classes. A deep search lists
        // the owner so that later users are skipped. If c owns the tree, a deep search needs no
        // limit, as all its users are c or descendants, while a shallow one is limited to c. If an
        // ancestor owns it, the limit is the common ancestor of the users found from the start
        // class down, which keeps out users elsewhere under the owner.
        const int16_t uses = IndexUseCount(holder, holderIndex, t);
        if (uses > 1) {
            int32_t limit = 0;
            if (search->fDeep) search->fOwners.Append(owner);
            if (!search->fDeep && owner == c) limit = c;
            if (owner != c) limit = CommonAncestor(search->fStartClass, owner, slot.fIndexClass, slot.fKeyTag, uses);
            if (limit != 0 && select != nullptr) select = search->LimitedSelect(limit);
        }
    }

    CNeoPersist* answer = nullptr;
    if (found) {
        SavedValue<ObjectDatabase*> indexDatabase(&CurrentIndexDatabase,
                                                   t == 0 ? holder->ObjectsDatabase(holderIndex) : nullptr);
        SavedValue<int32_t> indexClass(&CurrentIndexClass, slot.fIndexClass);
        SavedValue<uint32_t> keyTag(&CurrentKeyTag, slot.fKeyTag);
        int16_t position = 0;
        int32_t outcome = 0;
        int32_t result = 0;
        CNeoIndexNode* matching = root->Search(select, position, outcome, result);
        // An equal outcome means that the key part matches; VisitMatches then tests the whole
        // select on this entry and its neighbours.
        if (matching != nullptr && outcome == DatabaseSelect::kEqual) {
            answer = VisitMatches(matching, position, select, search->fVisitor, search->fData, search->fArgument);
        }
    } else {
        SavedValue<uint32_t> keyTag(&CurrentKeyTag, slot.fKeyTag);
        FilterContext filter{search, select};
        answer = CNeoIndexNode::VisitFrom(root, nullptr, &FilterEntry, &filter);
    }
    if (search->fVisitor == nullptr && search->fData != nullptr && search->fDeep) return nullptr;
    return answer;
}

}  // namespace

// --- ClassPath ---------------------------------------------------------------

void ClassPath::Push(int32_t id) {
    // Popped classes are cut off before the new one is added: with 1, 2, 3 stored and one popped,
    // pushing 4 leaves 1, 2, 4.
    fIds.resize(static_cast<size_t>(std::max(Depth(), 0)));
    fIds.push_back(id);
    fPopped = 0;
}

void ClassPath::Pop() {
    // Popping an empty path does nothing, so fPopped never exceeds the number of stored classes
    // through this call.
    if (!Empty()) ++fPopped;
}

void ClassPath::Clear() {
    fIds.clear();
    fPopped = 0;
}

// Brings popped classes back into the path: with 1, 2, 3 stored and one popped, the depth goes
// from 2 to 3 again.
void ClassPath::ClearPopped() { fPopped = 0; }

bool ClassPath::Contains(int32_t id) const {
    // The bound is Depth, so a popped class that is still stored does not count as contained.
    for (int k = 0; k < Depth(); ++k) {
        if (At(k) == id) return true;
    }
    return false;
}

void ClassPath::KeepCommonPrefix(const ClassPath& other) {
    int shared = 0;
    const int limit = std::min(Depth(), other.Depth());
    while (shared < limit && At(shared) == other.At(shared)) ++shared;
    // This also discards popped classes, so ClearPopped cannot bring them back afterwards.
    fIds.resize(static_cast<size_t>(shared));
    fPopped = 0;
}

void ClassPath::PopTo(int32_t parentId) {
    while (!Empty() && Innermost() != parentId) Pop();
}

// --- OwnerUseTable -----------------------------------------------------------

bool OwnerUseTable::Contains(int32_t id) const {
    for (const Entry& entry : fEntries) {
        if (entry.fOwner == id) return true;
    }
    return false;
}

// Adding and releasing must balance. An owner appended and then used twice more has 3 uses, so the
// first two releases answer false and the third answers true.
bool OwnerUseTable::Use(int32_t id, bool add) {
    for (Entry& entry : fEntries) {
        if (entry.fOwner != id) continue;
        if (add) {
            ++entry.fUses;
            return false;
        }
        if (--entry.fUses > 0) return false;
        // The last entry is removed, not the matched one by position, so id must be the owner
        // appended most recently when its uses run out.
        fEntries.pop_back();
        return true;
    }
    return true;
}

void OwnerUseTable::Append(int32_t id) { fEntries.push_back({id, 1}); }

// --- Searches ---------------------------------------------------------------

int16_t IndexUseCount(CNeoClass* leaf, int16_t i, int16_t j) {
    if (leaf == nullptr || i < 0 || i >= leaf->Count()) return -1;
    ObjectRef<CNeoPersist> hold(leaf);
    CNeoClassEntry& entry = leaf->Entry(i);
    if (j < 0 || j >= entry.fIndexCount) return -1;
    // A count other than -1 is already known and is answered without a walk.
    if (j == 0 || entry.fSlots[j].fUseCount != -1) return entry.fSlots[j].fUseCount;
    // One walk fills the counts of all slots after 0, so they are all reset first. An index the
    // class owns starts at 1 for the class itself, and an inherited one at 0. An owned index
    // inherited by two descendants ends at 3.
    for (int16_t k = 1; k < entry.fIndexCount; ++k) {
        entry.fSlots[k].fUseCount = entry.fSlots[k].fOwnerClass == entry.fClassId ? 1 : 0;
    }
    if (entry.fSubclassRootMark != 0 || entry.fSubclassRoot != nullptr) {
        CNeoIndexNode* subclasses = leaf->GetSubclassRoot(i);
        ObjectRef<CNeoPersist> holdSubclasses(subclasses);
        UseCountContext context{&entry, leaf, i};
        SavedValue<int32_t> indexClass(&CurrentIndexClass, kClassIndexClass);
        CNeoClass::VisitSubclassEntries(subclasses, true, 0, &CountDescendantUses, &context);
    }
    return entry.fSlots[j].fUseCount;
}

int16_t IndexUseCount(int32_t classId, int32_t indexClass, uint32_t keyTag) {
    int16_t i = 0;
    CNeoClass* leaf = CNeoClass::FindClassEntry(classId, i, false);
    if (leaf == nullptr) return -1;
    ObjectRef<CNeoPersist> hold(leaf);
    const int16_t j = leaf->FindIndexSlot(i, indexClass, keyTag);
    if (j < 0) return -1;
    return IndexUseCount(leaf, i, j);
}

// Tries the slots in order with the AND select's reorder bit off and, if that falls short, once
// more with it on. The best score carries over, so a slot in the second pass must beat the first
// pass to replace its choice.
bool ChooseIndex(CNeoClass* leaf, int16_t i, OwnerUseTable* owners, DatabaseSelect* select, int16_t& j,
                 int32_t& owner) {
    if (leaf == nullptr || i < 0 || i >= leaf->Count()) return false;
    ObjectRef<CNeoPersist> hold(leaf);
    CNeoAndSelect* andSelect =
        select != nullptr && select->Kind() == DatabaseSelect::kAndKind ? dynamic_cast<CNeoAndSelect*>(select) : nullptr;
    const bool retry = andSelect != nullptr && (andSelect->fFlags & DatabaseSelect::kReorderable) != 0;
    // The score that is good enough to stop at. For a select that is not an AND it is 0, so the
    // first slot with any score is taken.
    const int required = andSelect != nullptr ? andSelect->fLeadingCount : 0;
    uint8_t best = 0;
    bool found = false;
    bool everFound = false;
    int16_t chosen = 0;
    int32_t chosenOwner = 0;
    uint8_t last = 0;
    if (owners != nullptr) owner = 0;

    // Puts the AND select's reorder bit back, also when a key maker fails.
    struct ReorderScope {
        CNeoAndSelect* fSelect;
        bool fRetry;
        void Set(bool on) {
            if (fSelect != nullptr) fSelect->SetReorderable(on);
        }
        ~ReorderScope() { Set(fRetry); }
    } reorder{andSelect, retry};

    for (int pass = 0; pass < 2; ++pass) {
        // The second pass runs only for a reorderable select whose last score was below the
        // target. A first pass that broke off at the target therefore never leads to a second.
        if (pass == 1 && !(retry && last < required)) break;
        reorder.Set(pass == 1 && retry);
        const CNeoClassEntry& entry = leaf->Entry(i);
        for (int16_t k = 0; k < entry.fIndexCount; ++k) {
            const CNeoIndexSlot& slot = entry.fSlots[k];
            if (owners != nullptr) {
                owner = slot.fOwnerClass;
                if (slot.fOwnerClass == 0) continue;
            }
            uint8_t score = 0;
            {
                // Key makers read the index they are asked about from these globals, so both must
                // be set before each score is taken.
                SavedValue<int32_t> indexClass(&CurrentIndexClass, slot.fIndexClass);
                SavedValue<uint32_t> keyTag(&CurrentKeyTag, slot.fKeyTag);
                score = ScoreOf(slot.fIndexClass, select);
            }
            last = score;
            if (score <= best) continue;
            best = score;
            chosen = k;
            chosenOwner = slot.fOwnerClass;
            if (owners != nullptr || chosenOwner != 0) found = everFound = true;
            // With a target of 2 and scores 1, 2, 3, the second slot ends the loop and the third
            // is not scored.
            if (best >= required) break;
        }
    }
    reorder.Set(retry);
    if (found) {
        // The score reached becomes the target that the next call with this select reads, so in a
        // class walk it carries over from one class to the next.
        if (andSelect != nullptr && retry) andSelect->fLeadingCount = best;
        // The choice is refused, but j and owner are still filled in below; SearchClass uses that
        // owner to recognise a class whose shared tree was already scanned.
        if (owners != nullptr && owners->Contains(chosenOwner)) found = false;
    }
    if (everFound) {
        j = chosen;
        owner = chosenOwner;
    }
    return found;
}

int32_t CommonAncestor(int32_t start, int32_t owner, int32_t indexClass, uint32_t keyTag, int16_t users) {
    if (users == -1) users = IndexUseCount(owner, indexClass, keyTag);
    if (users <= 0) return 0;
    AncestorContext context{owner, indexClass, keyTag, users, {}, {}};
    // Only classes from start down are visited, while users may include classes elsewhere under
    // the owner. The count then never reaches zero and the walk simply runs to its end. With no
    // user below start, the path stays empty and 0 is answered.
    CNeoClass::VisitClasses(start, 0, true, true, &FindUsers, &context);
    return context.fCommon.Innermost();
}

int32_t FindIndexForSelect(int32_t classId, DatabaseSelect* select, int16_t& j, int32_t& indexClass,
                           uint32_t& keyTag) {
    j = 0;
    indexClass = CNeoMetaClass::kIDIndexClass;
    keyTag = DatabaseSelect::kIDKind;
    if (select == nullptr) return classId;
    int16_t i = 0;
    CNeoClass* leaf = CNeoClass::FindClassEntry(classId, i, false);
    if (leaf == nullptr) return 0;
    ObjectRef<CNeoPersist> hold(leaf);
    int16_t chosen = 0;
    int32_t owner = 0;
    // The slot is chosen into locals, so a failed choice leaves the outputs at their slot 0
    // defaults.
    if (!ChooseIndex(leaf, i, nullptr, select, chosen, owner)) return 0;
    const CNeoIndexSlot& slot = leaf->Entry(i).fSlots[chosen];
    j = chosen;
    indexClass = slot.fIndexClass;
    keyTag = slot.fKeyTag;
    return owner;
}

CNeoPersist* FindObjects(int32_t classId, DatabaseSelect* select, bool deep, CNeoFindVisitor visitor, void* data,
                         int16_t argument) {
    // The table of scanned owners lives only as long as this call, so each search starts with none
    // listed.
    SearchContext search;
    search.fSelect = select;
    search.fArgument = argument;
    search.fVisitor = visitor;
    search.fData = data;
    search.fStartClass = classId;
    search.fDeep = deep;
    // The context's end destroys the composite (sparing the caller's select)
    // also when a failure passes.
    return CNeoClass::VisitClasses(classId, 0, true, deep, &SearchClass, &search);
}

// Compare gives two results: outcome for the key part, which bounds the run of neighbouring
// matches, and its answer for the whole select. Matches at 3 to 6 with position 5 are visited as
// 5, 4, 3 and then 6, so visitors must not expect key order.
CNeoPersist* VisitMatches(CNeoIndexNode* leaf, int16_t position, DatabaseSelect* select, CNeoFindVisitor visitor,
                          void* data, int16_t argument) {
    if (leaf == nullptr || select == nullptr) return nullptr;
    ObjectRef<CNeoIndexNode> node(leaf);
    int16_t at = position;
    // Backwards from the found entry, while the key part still matches.
    while (node.Get() != nullptr && at >= 0 && at < node->Count()) {
        CNeoIndexNode* current = node.Get();
        int32_t outcome = 0;
        const int32_t code = select->Compare(current, static_cast<uint16_t>(at), outcome);
        if (outcome != DatabaseSelect::kEqual) break;
        // An entry whose key part matches but which the rest of the select rejects is passed over
        // without ending the run.
        if (code == DatabaseSelect::kEqual) {
            if (CNeoPersist* answer = VisitEntry(current, at, visitor, data, argument)) return answer;
        }
        if (at > 0) {
            --at;
            continue;
        }
        CNeoIndexNode* previous = current->PreviousLeaf();
        node.Assign(previous);
        // Going back enters a leaf at its last entry. Without a previous leaf, or with an empty
        // one, at becomes -1 and the loop ends.
        at = previous != nullptr ? static_cast<int16_t>(previous->Count() - 1) : int16_t{-1};
    }
    // Then forwards from the entry after it.
    node.Assign(leaf);
    // The found entry was handled by the backward pass, so starting one further on keeps it from
    // being visited twice.
    at = static_cast<int16_t>(position + 1);
    while (node.Get() != nullptr) {
        CNeoIndexNode* current = node.Get();
        // This also covers a found entry that was the last of its leaf: the forward pass then
        // begins in the next leaf.
        if (at >= current->Count()) {
            CNeoIndexNode* next = current->NextLeaf();
            if (next == nullptr || next->Count() == 0) break;
            node.Assign(next);
            at = 0;
            continue;
        }
        int32_t outcome = 0;
        const int32_t code = select->Compare(current, static_cast<uint16_t>(at), outcome);
        if (outcome != DatabaseSelect::kEqual && code != DatabaseSelect::kEqual) break;
        if (outcome == DatabaseSelect::kEqual && code == DatabaseSelect::kEqual) {
            if (CNeoPersist* answer = VisitEntry(current, at, visitor, data, argument)) return answer;
        }
        ++at;
    }
    return nullptr;
}
