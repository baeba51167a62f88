#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "collections/Sequence.h"
#include "objectdb/classes/PartRef.h"
#include "objectdb/objects/Persist.h"

class CNeoObjectStore;
class CNeoPartCursor;

// The body shared by every ObjectRefList: a list of persistent objects kept in
// a sequence part (an ID list stored apart from the owner) and walked with a
// part cursor that a RefListCursorScope opens. Indexes are 0-based over the
// whole list, -1 meaning none. Nothing is cached: every positional access
// restarts the cursor and skips forward. Every operation runs with the
// owner's database current.
//
// Positional operations need an open cursor; without one they do nothing and
// answer 0, null or -1. Count, IsEmpty and Add work without a cursor.
class ObjectRefListBase {
public:
    // The part: owner, list class 11, key tag "null" (which becomes "ID  "),
    // no duplicates flag.
    explicit ObjectRefListBase(CNeoPersist* owner, int32_t elementClass = CNeoPartRef::kDefaultElementClass,
                               bool sequence = true);
    virtual ~ObjectRefListBase();
    ObjectRefListBase(const ObjectRefListBase&) = delete;
    ObjectRefListBase& operator=(const ObjectRefListBase&) = delete;

    // The database of the part's owner, or none.
    CNeoObjectStore* OwnerDatabase() const;

    int32_t ObjectCount() const { return fPart.fCount; }
    // Opens a cursor, standing on the first entry, when none is open, and
    // answers whether one is open afterwards (false when opening failed; the
    // failure is the last one recorded). A caller that opened the cursor
    // closes it: the cursor keeps the owner alive, so an owner is never
    // destroyed with its list's cursor still open. A RefListCursorScope
    // made meanwhile borrows the cursor.
    bool OpenCursor();
    void CloseCursor();
    // Stands the open cursor on the entry at index and answers true when the
    // index lies in the list; otherwise (-1, past the end, an empty list)
    // closes the cursor and answers false, so a walk that runs off the end
    // leaves no cursor behind.
    bool SeekOrClose(int32_t index);
    // The IDs of the entries in list order, read from the part's nodes: no
    // object is loaded, so IDs of objects that no longer exist are there too.
    // A cursor that is open stays where it was.
    void CollectIds(std::vector<int32_t>& ids);
    // The object of the element class with the ID, looked up where the
    // list's entries are resolved; uncounted, as CurrentObject. Null when
    // there is none. Needs no cursor.
    CNeoPersist* ObjectWithId(int32_t id);
    // Appends object (null: false). An open cursor then stands on it.
    bool AddObject(CNeoPersist* object);
    // Removes every entry, opening a cursor for the length of the call when
    // none is open; true when there was anything to remove.
    bool RemoveAllObjects();

    bool HasCurrentObject();
    void ToFirstObject();
    void ToLastObject();
    void ToNextObject();
    void ToPreviousObject();
    // An index outside the list leaves no current entry.
    void ToObjectIndex(int32_t index);
    // The object at the cursor, uncounted: a caller that keeps it takes a
    // reference. Null without a cursor or a current entry.
    CNeoPersist* CurrentObject();
    int32_t CurrentObjectIndex();

    // Insert object (null: false); the new entry becomes current. Without a
    // current entry both append.
    bool InsertObjectAfterCurrent(CNeoPersist* object);
    bool InsertObjectBeforeCurrent(CNeoPersist* object);
    // An index at or past the end appends.
    bool InsertObjectAt(int32_t index, CNeoPersist* object);
    bool AddObjectHead(CNeoPersist* object);
    bool AddObjectTail(CNeoPersist* object);

    // Leaves no current entry.
    bool RemoveCurrentObject();
    // The object current before the removal of another entry stays current;
    // removing the current entry leaves none. False for an index outside the
    // list, which changes nothing.
    bool RemoveObjectAtIndex(int32_t index);
    // The object at index; the current entry stays as it was (or none).
    CNeoPersist* PeekObject(int32_t index);
    // Exchanges the entries at the two indexes through two removals and two
    // insertions; the current index is kept while it is still in the list.
    void SwapObjects(int32_t a, int32_t b);

    // No current entry afterwards.
    void ClearPosition();
    void RestorePosition(int32_t saved);

    CNeoPartRef fPart;
    // Owned; open only while a RefListCursorScope (or the list itself) walks.
    CNeoPartCursor* fCursor = nullptr;

private:
    friend class RefListCursorScope;

    // Opens the cursor when none is open; a failure passes on.
    void MakeCursor();
    // Inserts object so that it ends at index (0 .. count) and stands on it.
    bool InsertObjectAtIndex(int32_t index, CNeoPersist* object);
};

// Opens the list's cursor for the length of a walk when the list has none;
// a scope on a list that already has a cursor borrows it and leaves it open.
class RefListCursorScope {
public:
    explicit RefListCursorScope(ObjectRefListBase* list);
    virtual ~RefListCursorScope();
    RefListCursorScope(const RefListCursorScope&) = delete;
    RefListCursorScope& operator=(const RefListCursorScope&) = delete;

    ObjectRefListBase* fList = nullptr;
    bool fCreated = false;
};

// The sequence interface over a list of persistent objects of class E (or its
// subclasses), embedded in the persistent object that owns it. Elements are
// the objects themselves: *Ref and *Value operations hand out the object at
// that place (an object of another class reads as null), element arguments
// are the objects to store. The list neither copies nor releases objects; two
// elements are equal when they have the same persistent ID, and none orders
// after another unless an instance says otherwise. Positions are indexes,
// EndPosition Position(-1).
template <typename E>
class ObjectRefList : public Sequence<E>, public ObjectRefListBase {
    static_assert(std::is_base_of_v<CNeoPersist, E>, "ObjectRefList elements are persistent objects");

public:
    explicit ObjectRefList(CNeoPersist* owner, int32_t elementClass = CNeoPartRef::kDefaultElementClass,
                           bool sequence = true)
        : ObjectRefListBase(owner, elementClass, sequence) {}
    ~ObjectRefList() override = default;

    // The current object, null when it is not an E.
    E* CurrentObject() { return Cast(ObjectRefListBase::CurrentObject()); }

    bool IsEmpty() const override { return Count() == 0; }
    uint32_t Count() const override { return static_cast<uint32_t>(ObjectCount()); }
    bool Add(const E& element) override { return AddObject(Object(element)); }
    bool RemoveAll() override { return RemoveAllObjects(); }

    StoredWord Unwrap(const E& element) const override { return reinterpret_cast<StoredWord>(&element); }
    void ReleaseElement(StoredWord) const override {}
    E* RefAt(void* place) const override { return static_cast<E*>(place); }
    const E* ValueAt(const void* place) const override { return static_cast<const E*>(place); }

    bool HasCurrent() const override { return Self().HasCurrentObject(); }
    void ToFirst() override { ToFirstObject(); }
    void ToLast() override { ToLastObject(); }
    Position ToNext() override
    {
        ToNextObject();
        return CurrentPosition();
    }
    Position ToPrevious() override
    {
        ToPreviousObject();
        return CurrentPosition();
    }
    Position ToIndex(int32_t index) override
    {
        ToObjectIndex(index);
        return CurrentPosition();
    }
    E* CurrentRef() override { return CurrentObject(); }
    const E* CurrentValue() override { return CurrentObject(); }
    int32_t CurrentIndex() const override { return Self().CurrentObjectIndex(); }

    bool AddHead(const E& element) override { return AddObjectHead(Object(element)); }
    bool AddTail(const E& element) override { return AddObjectTail(Object(element)); }
    bool InsertAfterCurrent(const E& element) override { return InsertObjectAfterCurrent(Object(element)); }
    bool InsertBeforeCurrent(const E& element) override { return InsertObjectBeforeCurrent(Object(element)); }
    bool InsertAt(int32_t index, const E& element) override { return InsertObjectAt(index, Object(element)); }

    bool RemoveFirst() override { return RemoveObjectAtIndex(0); }
    bool RemoveLast() override { return RemoveObjectAtIndex(IndexOfPosition(LastPosition())); }
    bool RemoveCurrent() override { return RemoveCurrentObject(); }
    bool RemoveAtIndex(int32_t index) override { return RemoveObjectAtIndex(index); }

    Position EndPosition() const override { return kEnd; }
    Position FirstPosition() const override { return Count() != 0 ? 0 : kEnd; }
    Position LastPosition() const override { return Count() != 0 ? PositionOf(ObjectCount() - 1) : kEnd; }
    Position CurrentPosition() const override { return PositionOf(CurrentIndex()); }
    Position NextPosition(Position p) const override
    {
        const int32_t index = IndexOfPosition(p);
        if (index == -1) return kEnd;
        return static_cast<uint32_t>(index) < static_cast<uint32_t>(IndexOfPosition(LastPosition()))
                   ? PositionOf(index + 1)
                   : kEnd;
    }
    Position PreviousPosition(Position p) const override
    {
        const int32_t index = IndexOfPosition(p);
        return index > 0 ? PositionOf(index - 1) : kEnd;
    }
    E* RefAtPosition(Position p) override { return Cast(PeekObject(IndexOfPosition(p))); }
    const E* ValueAtPosition(Position p) override { return RefAtPosition(p); }
    E* RefAtIndex(int32_t index) override { return RefAtPosition(PositionOf(index)); }
    const E* ValueAtIndex(int32_t index) override { return Cast(PeekObject(index)); }
    void Swap(Position p, Position q) override { SwapObjects(IndexOfPosition(p), IndexOfPosition(q)); }
    Position SetCurrentPosition(Position p) override { return ToIndex(IndexOfPosition(p)); }
    Position RemoveAtPosition(Position p) override
    {
        const int32_t index = IndexOfPosition(p);
        RemoveObjectAtIndex(index);
        if (IsEmpty() || index == -1 || static_cast<uint32_t>(index) > static_cast<uint32_t>(ObjectCount() - 1)) {
            return kEnd;
        }
        return p;
    }

    bool ElementsEqual(const E* a, const E* b) const override
    {
        if (a == nullptr || b == nullptr) return a == b;
        return a->fID == b->fID;
    }
    bool ElementGreater(const E*, const E*) const override { return false; }

protected:
    static constexpr Position kEnd = static_cast<Position>(-1);

    static Position PositionOf(int32_t index) { return index < 0 ? kEnd : static_cast<Position>(index); }
    // -1 for the end and for positions no list can reach.
    static int32_t IndexOfPosition(Position p) { return p <= 0x7FFFFFFF ? static_cast<int32_t>(p) : -1; }

    static CNeoPersist* Object(const E& element) { return const_cast<E*>(&element); }
    static E* Cast(CNeoPersist* object)
    {
        if constexpr (std::is_same_v<E, CNeoPersist>) {
            return object;
        } else {
            return dynamic_cast<E*>(object);
        }
    }

    // The cursor walks even for the const queries.
    ObjectRefListBase& Self() const { return const_cast<ObjectRefList&>(*this); }
};
