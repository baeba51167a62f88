#pragma once

#include <cstdint>
#include <memory>

#include "objectdb/classes/ClassSearch.h"
#include "objectdb/indexes/Cursor.h"

class CNeoAndSelect;
class CNeoClass;
class CNeoClassSelect;

// The cursor over the stored objects of a class and, with deep, of all its
// descendants, one class after the other in the order of the class index's
// walk. Within a class it walks the tree of the index that serves its select
// best, or the class's ID index; a shared (inherited) index is walked once
// for all the classes that use it, limited to the right classes by a class
// select combined with the caller's select.
//
// Every operation runs with the cursor's databases current and the context
// globals set to the tree it walks; all are restored afterwards.
class CNeoClassCursor final : public CNeoCursor {
public:
    static constexpr uint32_t kKind = NeoCode("Indx");

    // spare is not used. restart: Restart at once.
    CNeoClassCursor(ObjectDatabase* database, int32_t classId, DatabaseSelect* select, bool deep,
                    uint8_t direction, int32_t spare, bool restart);
    // The caller's select is never destroyed.
    ~CNeoClassCursor() override;

    uint32_t GetCursorKind() override { return kKind; }
    // The caller's select (never the composite made for a limit).
    DatabaseSelect* GetSelect() override;
    int32_t GetObjectClass() override { return fStartClass; }
    int32_t GetIndexClass() override { return fCurrentIndexClass; }
    void SetSelect(DatabaseSelect* select) override;
    // Adds the object to the cursor's database; it takes its place in the
    // walk where its key puts it. Answers null.
    CNeoIndexNode* InsertObject(CNeoPersist* object) override;
    // Moves to the next class in the walk (up 1) or the previous one (up 0)
    // that has a tree for the chosen index and an entry the select accepts.
    bool AdvanceClass(uint8_t up) override;
    CNeoPersist* CurrentObject() override;
    int32_t ForEach(CNeoCursorFunction function, void* data) override;
    bool Skip(int32_t n) override;
    CNeoPersist* NextObject() override;
    CNeoPersist* PreviousObject() override;
    // Removes the current object from the database; the cursor goes on to
    // the following object. Answers null.
    CNeoIndexNode* RemoveCurrent() override;
    void Restart() override;
    bool Step(int d) override;
    int32_t SkipEntries(int32_t n) override;

    // The class the walk is limited to when a limit is in force, else the
    // innermost class of the path.
    int32_t CurrentClass() const;
    // Limits the walk to classId (and its descendants when the class select
    // takes subclasses); 0 drops the limit. Nothing happens without a select.
    void SetLimitClass(int32_t classId);
    // Places the cursor on CurrentClass() (or, with deep, a descendant);
    // answers whether it did.
    bool PlaceOnClass();

    int32_t fStartClass = 0;
    uint8_t fDeep = 0;
    ClassPath fClassPath;
    std::unique_ptr<OwnerUseTable> fOwners;
    uint8_t fWalkDirection = 1;
    // Owned; its first part is the caller's select while it is in use.
    CNeoAndSelect* fComposite = nullptr;
    int32_t fCurrentClass = 0;
    int32_t fCurrentIndexClass = 0;
    uint32_t fCurrentKeyTag = kNeoNullTag;

private:
    struct TreeChoice;

    bool CompositeInUse() const;
    // The class select inside the composite; null without a composite.
    CNeoClassSelect* CompositeClassSelect() const;
    // The tree for class c (the steps PlaceOnClass and the per-class step
    // share); false when c is passed over or not entered.
    bool ChooseTree(int32_t c, bool add, bool placing, TreeChoice& choice);
    // PlaceOnClass on each descendant of c in walk order; the first placed.
    bool PlaceOnDescendants(int32_t c);
    // The per-class step: enters c's tree (parentId: c's parent on the path).
    bool OfferClass(int32_t c, int32_t parentId, uint8_t up, bool inWalkDirection);
    // c, then its descendants, in pre-order; the first that accepts.
    bool OfferPreOrder(int32_t c, int32_t parentId, uint8_t up, bool inWalkDirection);
    // c's descendants from the last back, then c: the reverse of the pre-order.
    bool OfferReversed(int32_t c, int32_t parentId, uint8_t up, bool inWalkDirection);
    // The classes after (up 1) or before (up 0) the end of the path.
    bool NextClass(uint8_t up, bool inWalkDirection);

    // The deep flag the iterator was made with (Restart clears fDeep for a
    // while).
    uint8_t fWalksDeep = 0;
    // Set while a class is being entered, so that a key search that finds
    // nothing there does not move on to other classes from inside the move.
    bool fEntering = false;
    // The direction (up) in which the walk ran out of classes; -1 while it
    // has not.
    int8_t fEndedUp = -1;
};

// Deletes the class iterator it holds when it goes.
class ClassIteratorHolder {
public:
    explicit ClassIteratorHolder(CNeoCursor* iterator) : fIterator(iterator) {}
    virtual ~ClassIteratorHolder();
    ClassIteratorHolder(const ClassIteratorHolder&) = delete;
    ClassIteratorHolder& operator=(const ClassIteratorHolder&) = delete;

    CNeoCursor* fIterator;
};
