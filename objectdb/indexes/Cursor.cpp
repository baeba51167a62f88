/*
 * Walks the entries of an index tree leaf by leaf, optionally filtered by a select. A cursor holds
 * a counted reference to its current leaf and is linked into that leaf's cursor list; SetPosition
 * keeps both in step. Seeking goes from the root through SeekKeyIn to a leaf, and Settle then
 * finds the first accepted entry. Steps run from StepForward or StepBackward through Step and
 * StepPlain to StepEntry. The state tells whether the cursor is on an entry or past an end, while
 * fValid tells whether the select accepted the entry, so both must be tested before an entry is
 * used.
 */
#include "objectdb/indexes/Cursor.h"

#include <cstdlib>

#include "core/SavedValue.h"
#include "objectdb/base/CurrentDatabaseScope.h"
#include "objectdb/indexes/IndexNode.h"
#include "objectdb/indexes/ObjectServices.h"
#include "objectdb/indexes/Select.h"
#include "objectdb/objects/Persist.h"

namespace {

// The databases a cursor works in, current for one operation.
class CursorScope {
public:
    // Both settings last as long as this object, so a method declares its scope before the first
    // call that may need the current databases.
    explicit CursorScope(const CNeoCursor* cursor)
        : fDatabase(cursor->fDatabase), fIndexDatabase(&CurrentIndexDatabase, cursor->fIndexDatabase) {}

    CurrentDatabaseScope fDatabase;
    SavedValue<ObjectDatabase*> fIndexDatabase;
};

// Puts a select's match mask back, also when a failure passes.
class MaskScope {
public:
    MaskScope(DatabaseSelect* select, uint32_t mask) : fSelect(select), fSaved(select != nullptr ? select->MatchMask() : 0) {
        if (fSelect != nullptr) fSelect->SetMatchMask(mask);
    }
    ~MaskScope() { Restore(); }
    MaskScope(const MaskScope&) = delete;
    MaskScope& operator=(const MaskScope&) = delete;
    // Restoring twice does no harm, as the same saved mask is set again.
    void Restore() {
        if (fSelect != nullptr) fSelect->SetMatchMask(fSaved);
    }

    DatabaseSelect* fSelect;
    uint32_t fSaved;
};

}  // namespace

uint32_t CNeoCursor::sSerial = 0;

// The node is set before the restart because Restart finds the tree through fNode. The serial is
// incremented first, so the first cursor gets 1.
CNeoCursor::CNeoCursor(ObjectDatabase* database, CNeoIndexNode* node, DatabaseSelect* select, uint8_t direction,
                       int32_t /*spare*/, bool restart)
    : fDirection(direction), fSerial(++sSerial), fSelect(select), fDatabase(database) {
    CursorScope scope(this);
    if (node != nullptr) SetPosition(node, 0);
    if (restart) Restart();
}

// Moving to a null node unlinks the cursor from its leaf's list and gives up its reference.
CNeoCursor::~CNeoCursor() { SetPosition(nullptr, 0); }

uint32_t CNeoCursor::GetCursorKind() { return kKind; }
DatabaseSelect* CNeoCursor::GetSelect() { return fSelect; }
int32_t CNeoCursor::GetObjectClass() { return 0; }
int32_t CNeoCursor::GetIndexClass() { return 0; }
bool CNeoCursor::ReservedQuery() { return false; }
void CNeoCursor::SetSelect(DatabaseSelect* select) { fSelect = select; }
bool CNeoCursor::AdvanceClass(uint8_t) { return false; }
bool CNeoCursor::ReplaceRoot(CNeoIndexNode*, CNeoIndexNode*) { return false; }

bool CNeoCursor::OnEntry() const { return fNode != nullptr && fIndex >= 0 && fIndex < fNode->Count(); }

// The end depends on the direction as well as on the step: with fDirection 1, a step of +1 runs
// off the backward end and -1 off the forward end; with fDirection 0 it is the other way round.
int16_t CNeoCursor::EndState(int d) const {
    return fDirection == (d > 0 ? 1 : 0) ? kOffBackwardEnd : kOffForwardEnd;
}

CNeoIndexNode* CNeoCursor::InsertObject(CNeoPersist* object) {
    CursorScope scope(this);
    if (fNode == nullptr) return nullptr;
    // The extra reference keeps the node alive until the call returns, even if the insertion makes
    // this cursor let go of it.
    ObjectRef<CNeoPersist> hold(fNode);
    // The new object goes into the slot after the current entry: from index 3 it is inserted at 4.
    return fNode->InsertObject(static_cast<int16_t>(fIndex + 1), object);
}

CNeoPersist* CNeoCursor::CurrentObject() {
    CursorScope scope(this);
    if (!fValid || fState != kOnEntry || !OnEntry()) return nullptr;
    return fNode->ObjectAt(fIndex);
}

void* CNeoCursor::CurrentEntry() {
    if (!fValid || fState != kOnEntry || !OnEntry()) return nullptr;
    return fNode->EntryAt(fIndex);
}

bool CNeoCursor::HasCurrentEntry() { return fValid && fState == kOnEntry && OnEntry(); }

// StepBackward is the move that follows fDirection, towards higher entries when it is 1, and so
// gives the next object.
CNeoPersist* CNeoCursor::NextObject() {
    CursorScope scope(this);
    return StepBackward() != nullptr ? CurrentObject() : nullptr;
}

CNeoPersist* CNeoCursor::PreviousObject() {
    CursorScope scope(this);
    return StepForward() != nullptr ? CurrentObject() : nullptr;
}

CNeoIndexNode* CNeoCursor::RemoveCurrent() {
    CursorScope scope(this);
    if (!HasCurrentEntry()) return nullptr;
    ObjectRef<CNeoPersist> hold(fNode);
    return fNode->RemoveEntry(fIndex);
}

// Drops the node without mending the cursor list: the neighbours' links and the node's fCursors
// stay as they are, so the caller has to deal with those. A caller that walks the list must take
// fNext before this call clears it.
void CNeoCursor::DetachFromNode() {
    CNeoIndexNode* node = fNode;
    fNext = nullptr;
    fPrevious = nullptr;
    fNode = nullptr;
    fIndex = 0;
    fState = kNoTree;
    if (node != nullptr) node->ReleaseRef();
}

// Moves the cursor to a leaf and index. An inner node is replaced by its first or last leaf,
// depending on fDirection, and the index passed in is then ignored. State and fValid are left
// alone, so callers set them afterwards.
void CNeoCursor::SetPosition(CNeoIndexNode* node, int16_t index) {
    ObjectRef<CNeoPersist> holdNode(node);
    if (node != nullptr && !node->Leaf()) {
        SavedValue<int32_t> indexClass(&CurrentIndexClass, node->FindRoot()->fID);
        if (fDirection == 1) {
            node = node->FirstLeaf();
            index = 0;
        } else {
            node = node->LastLeaf();
            index = node != nullptr ? static_cast<int16_t>(node->Count() - 1) : int16_t{0};
        }
    }
    if (node != fNode) {
        CNeoIndexNode* old = fNode;
        if (node != nullptr) {
            // The new node gains its reference before the old one loses its own.
            node->AddRef();
            fNode = node;
        } else {
            fNode = nullptr;
        }
        if (old != nullptr) {
            // A cursor without a predecessor is the head of the old node's list, so the list head
            // must move on instead.
            if (fPrevious != nullptr) {
                fPrevious->fNext = fNext;
            } else if (old->fCursors == this) {
                old->fCursors = fNext;
            }
            if (fNext != nullptr) fNext->fPrevious = fPrevious;
        }
        fNext = nullptr;
        fPrevious = nullptr;
        if (node != nullptr) {
            fNext = node->fCursors;
            if (fNext != nullptr) fNext->fPrevious = this;
            node->fCursors = this;
        }
        // The release comes last because it may be the final reference, and the unlinking above
        // still writes to the old node.
        if (old != nullptr) old->ReleaseRef();
    }
    fIndex = index;
}

// Moves by one entry in node order, whatever the select says. At an end only the state changes;
// node and index stay on the last entry, which lets a later step in the opposite direction come
// back to it.
void CNeoCursor::StepEntry(int d) {
    if (fNode == nullptr) {
        fState = kNoTree;
        return;
    }
    if (d <= 0) {
        if (fIndex > 0) {
            // An index left beyond the leaf's count, as after removals, is pulled back to the last
            // entry: index 7 with 5 entries becomes 4.
            fIndex = static_cast<int16_t>(fIndex > fNode->Count() ? fNode->Count() - 1 : fIndex - 1);
            return;
        }
        CNeoIndexNode* previous = fNode->PreviousLeaf();
        if (previous != nullptr && previous->Count() > 0) {
            SetPosition(previous, static_cast<int16_t>(previous->Count() - 1));
            return;
        }
    } else {
        if (fIndex < fNode->Count() - 1) {
            ++fIndex;
            return;
        }
        CNeoIndexNode* next = fNode->NextLeaf();
        if (next != nullptr && next->Count() > 0) {
            SetPosition(next, 0);
            return;
        }
    }
    fState = EndState(d);
}

// Answers whether the select takes the current entry, and through keepLooking whether entries
// beyond a refused one are still worth trying. Without a select every entry is taken. The caller
// must have checked OnEntry first.
bool CNeoCursor::Accepts(bool& keepLooking) {
    keepLooking = true;
    if (fSelect == nullptr) return true;
    int32_t outcome = 0;
    const int32_t code = fSelect->Compare(fNode, static_cast<uint16_t>(fIndex), outcome);
    keepLooking = outcome == 2;
    return code == 2;
}

// Steps until an entry is accepted or the walk ends. A refused entry ends it unless fScanAll is
// set or Accepts asks to go on. If the tree simply runs out after an accepted entry, fValid stays
// 1, and StepForward and StepBackward rely on that to return to the entry.
bool CNeoCursor::StepPlain(int d) {
    if (fNode == nullptr) {
        fState = kNoTree;
        return false;
    }
    if (fState == kOnEntry) StepEntry(d);
    while (fState == kOnEntry) {
        if (!OnEntry()) {
            fState = EndState(d);
            fValid = 0;
            break;
        }
        bool keepLooking = false;
        if (Accepts(keepLooking)) {
            fValid = 1;
            break;
        }
        // The cursor now stands on an entry the select refuses.
        fValid = 0;
        if (fScanAll || keepLooking) {
            StepEntry(d);
        } else {
            fState = EndState(d);
        }
    }
    return fValid && fState == kOnEntry;
}

// A short cut for moving inside one leaf in the direction of StepBackward, with no database scope
// and no select. False means the cursor has not moved, and an ordinary step is needed.
bool CNeoCursor::StepWithinLeaf() {
    if (!fValid || fState != kOnEntry || fNode == nullptr || fSelect != nullptr) return false;
    const int16_t count = fNode->Count();
    if (fIndex < 0 || fIndex >= count) return false;
    if (fDirection == 1) {
        if (fIndex == count - 1) return false;
        ++fIndex;
    } else {
        if (fIndex == 0) return false;
        --fIndex;
    }
    return true;
}

bool CNeoCursor::Step(int d) {
    CursorScope scope(this);
    return StepPlain(d);
}

void* CNeoCursor::StepForward() {
    const int d = fDirection == 1 ? -1 : +1;
    if (fState == kOnEntry) return Step(d) ? CurrentEntry() : nullptr;
    if (fState == kOffBackwardEnd) {
        fState = kOnEntry;
        // The cursor ran off the end while still standing on an accepted entry, so coming back
        // yields that entry without moving.
        if (fValid) return CurrentEntry();
        // The walk ended on a refused entry, so refused ones have to be passed over until an
        // accepted one turns up; the flag is restored on return.
        SavedValue<uint8_t> scanAll(&fScanAll, 1);
        return Step(d) ? CurrentEntry() : nullptr;
    }
    return nullptr;
}

void* CNeoCursor::StepBackward() {
    const int d = fDirection == 1 ? +1 : -1;
    if (fState == kOnEntry) return Step(d) ? CurrentEntry() : nullptr;
    if (fState == kOffForwardEnd) {
        fState = kOnEntry;
        if (fValid) return CurrentEntry();
        SavedValue<uint8_t> scanAll(&fScanAll, 1);
        return Step(d) ? CurrentEntry() : nullptr;
    }
    return nullptr;
}

// Finds the entry where iteration should start, from a position near it. Here d is a direction
// flag like fDirection, not a step of +1 or -1.
void CNeoCursor::Settle(uint8_t d) {
    if (fNode == nullptr) {
        fState = kNoTree;
        return;
    }
    bool keepLooking = false;
    if (fScanAll) {
        if (OnEntry() && Accepts(keepLooking)) {
            fValid = 1;
        } else {
            fValid = 0;
            StepPlain(d == 1 ? +1 : -1);
        }
        return;
    }
    fValid = OnEntry() && Accepts(keepLooking);
    const int back = d == 1 ? -1 : +1;
    if (fValid) {
        // Backs up through the run of accepted entries. For keys 3, 5, 5, 5, 8, a select for 5 and
        // direction 1, a start at index 2 backs up to 1 and then meets the refused 0; the scan
        // below returns to index 1.
        while (StepPlain(back)) {
        }
    }
    // Backing up normally finishes in an end state, which must be cleared or the next StepPlain
    // would do nothing.
    fState = kOnEntry;
    if (!fValid) {
        SavedValue<uint8_t> scanAll(&fScanAll, 1);
        StepPlain(-back);
    }
}

void CNeoCursor::Restart() {
    CursorScope scope(this);
    if (fNode == nullptr) {
        fScanAll = 0;
        return;
    }
    CNeoIndexNode* tree = fNode->FindRoot();
    // The tree is held because SetPosition(nullptr, 0) gives up the cursor's own reference before
    // the search begins.
    ObjectRef<CNeoPersist> holdTree(tree);
    SavedValue<int32_t> indexClass(&CurrentIndexClass, tree->fID);
    SetPosition(nullptr, 0);
    fState = kOnEntry;
    fValid = 0;
    if (!fScanAll) {
        SeekKeyIn(tree);
        return;
    }
    for (;;) {
        if (fDirection == 1) {
            SetPosition(tree->FirstLeaf(), 0);
        } else {
            CNeoIndexNode* last = tree->LastLeaf();
            SetPosition(last, last != nullptr ? static_cast<int16_t>(last->Count() - 1) : int16_t{0});
        }
        Settle(fDirection);
        // Goes on only while nothing was accepted and AdvanceClass supplies another tree; the base
        // version answers false, so a plain cursor makes one pass.
        if (fValid || !AdvanceClass(fDirection) || fNode == nullptr) break;
        tree = fNode->FindRoot();
        holdTree.Assign(tree);
    }
}

void CNeoCursor::SeekKey() {
    if (fNode == nullptr) return;
    CNeoIndexNode* tree = fNode->FindRoot();
    ObjectRef<CNeoPersist> holdTree(tree);
    SavedValue<int32_t> indexClass(&CurrentIndexClass, tree->fID);
    SeekKeyIn(tree);
}

void CNeoCursor::SeekKeyIn(CNeoIndexNode* tree) {
    DatabaseSelect* primary = fSelect != nullptr ? fSelect->PrimarySelect() : nullptr;
    int16_t index = 0;
    int32_t outcome = 0;
    int32_t result = 0;
    CNeoIndexNode* leaf = nullptr;
    {
        // The search looks for the key itself, so the mask is narrowed to equality. The block ends
        // before the result is judged, since the test below and Settle need the select's real
        // mask.
        MaskScope mask(primary, DatabaseSelect::kEqual);
        leaf = tree->Search(fSelect, index, outcome, result);
    }
    // A near miss counts as a hit when the select wants that side: a mask of 6 takes equal or
    // greater, so a result of 4 becomes 2 and Settle runs.
    if (result != 2 && primary != nullptr && (primary->MatchMask() & static_cast<uint32_t>(result)) != 0) result = 2;
    if (leaf == nullptr) {
        // An empty tree: the cursor keeps its root and stands on no entry.
        SetPosition(tree, 0);
        fValid = 0;
        return;
    }
    // The index is brought into the leaf; an empty leaf gives -1 here, which the next line turns
    // into 0.
    if (index > leaf->Count() - 1) index = static_cast<int16_t>(leaf->Count() - 1);
    if (index < 0) index = 0;
    SetPosition(leaf, index);
    fState = kOnEntry;
    if (result == 2 || result == 0) Settle(fDirection);
    while (!fValid) {
        if (!AdvanceClass(fDirection)) break;
    }
}

// Counts the leaf entries below a node by visiting the whole subtree, so the cost grows with its
// size. A child that is not an index node counts as 0.
int32_t CNeoCursor::SubtreeCount(CNeoIndexNode* node) {
    if (node == nullptr) return 0;
    if (node->Leaf()) return node->Count();
    int32_t total = 0;
    for (int16_t i = 0; i < node->Count(); ++i) total += SubtreeCount(dynamic_cast<CNeoIndexNode*>(node->ObjectAt(i)));
    return total;
}

// Moves n entries in node order without asking the select, and returns the signed number it could
// not pass, 0 on success. Whole subtrees are passed by their counts while climbing, then the
// target's subtree is descended.
int32_t CNeoCursor::SkipEntries(int32_t n) {
    CursorScope scope(this);
    if (fNode == nullptr || n == 0) return n;
    const int32_t target = fIndex + n;
    if (target >= 0 && target < fNode->Count()) {
        fIndex = static_cast<int16_t>(target);
        return 0;
    }
    // Entries still to pass beyond the edge of the current leaf.
    int32_t remaining = n > 0 ? target - (fNode->Count() - 1) : -target;
    CNeoIndexNode* node = fNode;
    while (!node->Root()) {
        CNeoIndexNode* parent = node->ParentNode();
        if (parent == nullptr) break;
        // Below the root, fID serves as the node's slot in its parent.
        const int16_t position = static_cast<int16_t>(node->fID);
        const int16_t count = parent->Count();
        for (int16_t j = static_cast<int16_t>(n > 0 ? position + 1 : position - 1); j >= 0 && j < count;
             j = static_cast<int16_t>(n > 0 ? j + 1 : j - 1)) {
            auto* sub = dynamic_cast<CNeoIndexNode*>(parent->ObjectAt(j));
            const int32_t size = SubtreeCount(sub);
            // An equal size is not passed over, because the target is then the far entry of this
            // subtree.
            if (remaining > size) {
                remaining -= size;
                continue;
            }
            // The target lies in sub: its offset from sub's first entry.
            int32_t offset = n > 0 ? remaining - 1 : size - remaining;
            while (sub != nullptr && !sub->Leaf()) {
                CNeoIndexNode* next = nullptr;
                for (int16_t k = 0; k < sub->Count(); ++k) {
                    auto* child = dynamic_cast<CNeoIndexNode*>(sub->ObjectAt(k));
                    const int32_t childSize = SubtreeCount(child);
                    if (offset < childSize) {
                        next = child;
                        break;
                    }
                    offset -= childSize;
                }
                sub = next;
            }
            if (sub == nullptr) break;
            SetPosition(sub, static_cast<int16_t>(offset));
            return 0;
        }
        node = parent;
    }
    fState = (n > 0) != (fDirection == 1) ? kOffForwardEnd : kOffBackwardEnd;
    return n > 0 ? remaining : -remaining;
}

bool CNeoCursor::Skip(int32_t n) {
    CursorScope scope(this);
    if (n == 0) return true;
    // When every entry matches, counting subtrees gives the same result as stepping, without
    // comparing each entry.
    if (fSelect == nullptr || (fSelect->fFlags & DatabaseSelect::kMatchesAll) != 0) {
        return SkipEntries(fDirection == 1 ? n : -n) == 0;
    }
    const bool forwardInNodeOrder = (n > 0) == (fDirection == 1);
    if (fState == kOffForwardEnd && forwardInNodeOrder) {
        StepBackward();
    } else if (fState == kOffBackwardEnd && !forwardInNodeOrder) {
        StepForward();
    }
    const int d = forwardInNodeOrder ? +1 : -1;
    const int32_t wanted = std::abs(n);
    int32_t taken = 0;
    while (taken < wanted) {
        if (Step(d)) ++taken;
        if (fState != kOnEntry) break;
    }
    return taken == wanted;
}

// Calls the function from the current entry onwards in the cursor's direction. A nonzero answer
// stops the walk, is returned, and leaves the cursor on that entry.
int32_t CNeoCursor::ForEach(CNeoCursorFunction function, void* data) {
    CursorScope scope(this);
    if (function == nullptr) return 0;
    if (fState == kOffForwardEnd) StepBackward();
    const int d = fDirection == 1 ? +1 : -1;
    while (fState == kOnEntry && OnEntry()) {
        const int32_t answer = function(fNode, fIndex, 0, data);
        if (answer != 0) return answer;
        Step(d);
    }
    return 0;
}

// Moves the cursor away from its current entry, trying the iteration direction first and the other
// one next. True means no other entry could be reached, so the cursor still points at the same
// node and index.
bool CNeoCursor::StepOffEntry() {
    const uint8_t wasValid = fValid;
    const int16_t index = fIndex;
    CNeoIndexNode* const node = fNode;
    auto same = [&] { return fNode == node && fIndex == index; };
    auto atEnd = [&] { return fState == kOffBackwardEnd || fState == kOffForwardEnd; };
    StepBackward();
    if (same() || atEnd()) {
        // After running off the end from an accepted entry, the first StepForward only returns to
        // that entry; a second is needed to leave it.
        const bool twice = wasValid && atEnd();
        StepForward();
        if (twice) StepForward();
    }
    // No accepted neighbour was found, so any adjacent entry will do, and fValid is cleared
    // because the select has not approved it.
    if (same()) {
        fState = kOnEntry;
        StepEntry(fDirection == 1 ? +1 : -1);
        if (same()) {
            fState = kOnEntry;
            StepEntry(fDirection == 1 ? -1 : +1);
        }
        const bool stuck = same();
        fValid = 0;
        return stuck;
    }
    if (!wasValid) fValid = 0;
    return false;
}

// The base gets no node and no restart, so no seek takes place and the given index is kept when
// node is a leaf. The entry is marked valid without a select; CurrentObject and CurrentEntry still
// check the index against the leaf's count.
CNeoNodeCursor::CNeoNodeCursor(ObjectDatabase* database, CNeoIndexNode* node, int16_t index)
    : CNeoCursor(database, nullptr, nullptr, 1, 0, false) {
    SetPosition(node, index);
    fState = kOnEntry;
    fValid = 1;
}

CNeoNodeCursor::~CNeoNodeCursor() = default;
