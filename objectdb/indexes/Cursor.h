#pragma once

#include <cstdint>

#include "objectdb/file/Stream.h"

class CNeoIndexNode;
class ObjectDatabase;
class CNeoPersist;
class DatabaseSelect;

// Called by ForEach for each entry: (leaf, index, 0, data); a non-zero answer
// ends the walk.
using CNeoCursorFunction = int32_t (*)(CNeoIndexNode* leaf, int16_t index, uintptr_t zero, void* data);

// Walks the entries of a tree in order, optionally filtered by a select, and
// hands out the objects the entries refer to. The leaf it stands in keeps it
// on its cursor list, so that a removal can move it off the entry first.
class CNeoCursor {
public:
    enum : int16_t { kOnEntry = 0, kOffBackwardEnd = 1, kOffForwardEnd = 2, kNoTree = 3 };
    static constexpr uint32_t kKind = NeoCode("iter");

    // direction 1: Restart goes to the lowest entry and StepBackward moves to
    // higher entries; 0 the reverse. The fifth argument is not used.
    CNeoCursor(ObjectDatabase* database, CNeoIndexNode* node, DatabaseSelect* select, uint8_t direction,
               int32_t spare, bool restart);
    virtual ~CNeoCursor();
    CNeoCursor(const CNeoCursor&) = delete;
    CNeoCursor& operator=(const CNeoCursor&) = delete;

    virtual uint32_t GetCursorKind();
    virtual DatabaseSelect* GetSelect();
    virtual int32_t GetObjectClass();
    virtual int32_t GetIndexClass();
    virtual bool ReservedQuery();
    virtual void SetSelect(DatabaseSelect* select);
    // Inserts object after the current entry; the tree's new root or null.
    virtual CNeoIndexNode* InsertObject(CNeoPersist* object);
    virtual bool AdvanceClass(uint8_t direction);
    virtual CNeoPersist* CurrentObject();
    virtual int32_t ForEach(CNeoCursorFunction function, void* data);
    virtual bool Skip(int32_t n);
    virtual bool HasCurrentEntry();
    virtual CNeoPersist* NextObject();
    virtual CNeoPersist* PreviousObject();
    // Removes the current entry from its node; the tree's new root or null.
    virtual CNeoIndexNode* RemoveCurrent();
    virtual void Restart();
    virtual bool ReplaceRoot(CNeoIndexNode* old, CNeoIndexNode* replacement);
    virtual bool Step(int d);
    virtual int32_t SkipEntries(int32_t n);

    // The entry after a step the way StepForward (StepBackward) goes, or null.
    void* StepForward();
    void* StepBackward();
    // The node's entry at the index, or null unless valid and on an entry.
    void* CurrentEntry();
    // Moves to node and index, keeping the nodes' cursor lists and the
    // reference on the node; an inner node is replaced by its first or last
    // leaf. A null node detaches the cursor.
    void SetPosition(CNeoIndexNode* node, int16_t index);
    // One entry in node order, across leaves; sets an end state at the end.
    void StepEntry(int d);
    // Places a freshly positioned cursor on an accepted entry.
    void Settle(uint8_t d);
    void SeekKey();
    // Before a removal of the entry under the cursor: tries to move off it;
    // true when it could not.
    bool StepOffEntry();

    // Leaves the node without touching its cursor list (the node empties the
    // list itself): no node, index 0, state 3.
    void DetachFromNode();

    // The process-wide count of cursors made.
    static uint32_t sSerial;

    uint8_t fDirection = 1;
    uint8_t fScanAll = 1;
    uint8_t fValid = 0;
    int16_t fState = kOnEntry;
    int16_t fIndex = 0;
    uint32_t fSerial = 0;
    DatabaseSelect* fSelect = nullptr;
    ObjectDatabase* fDatabase = nullptr;
    ObjectDatabase* fIndexDatabase = nullptr;
    CNeoIndexNode* fNode = nullptr;
    CNeoCursor* fNext = nullptr;
    CNeoCursor* fPrevious = nullptr;
    int32_t fSpare1 = 0;
    int32_t fSpare2 = 0;

protected:
    // The entry test: true when the select accepts the entry under the
    // cursor (no select accepts all); keepLooking tells whether a later entry
    // may still match.
    bool Accepts(bool& keepLooking);
    // The plain Step, which Settle uses also in subclasses that replace Step.
    bool StepPlain(int d);
    // The step StepBackward takes when it stays in the leaf the cursor
    // stands on and no select has to be asked, as most steps of a walk do:
    // moves to that neighbouring entry and answers true. Else changes nothing
    // and answers false, and the full step is needed.
    bool StepWithinLeaf();
    // Whether the index names an entry of the node.
    bool OnEntry() const;
    // The end state a step of d runs into.
    int16_t EndState(int d) const;
    // SeekKey on a given root.
    void SeekKeyIn(CNeoIndexNode* tree);
    // Entries in the subtree of node.
    static int32_t SubtreeCount(CNeoIndexNode* node);
};

// The temporary cursor a node uses while it removes an entry under cursors.
class CNeoNodeCursor : public CNeoCursor {
public:
    CNeoNodeCursor(ObjectDatabase* database, CNeoIndexNode* node, int16_t index);
    ~CNeoNodeCursor() override;
};
