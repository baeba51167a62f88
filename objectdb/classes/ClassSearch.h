#pragma once

#include <cstdint>
#include <vector>

#include "objectdb/objects/ObjectDatabase.h"

class CNeoAndSelect;
class CNeoClass;
class CNeoIndexNode;
class CNeoPersist;
class DatabaseSelect;

// The chain of classes from the class a walk started at to the class it is
// in. Popping only counts: a popped class stays in place until the next push
// overwrites it, so a walk that pops and pushes back the same class loses
// nothing. Not limited to a depth: class hierarchies of any depth are walked.
class ClassPath {
public:
    // Classes in the path (not counting popped ones).
    int Depth() const { return static_cast<int>(fIds.size()) - fPopped; }
    bool Empty() const { return Depth() <= 0; }
    // The innermost class; 0 for an empty path.
    int32_t Innermost() const { return Empty() ? 0 : fIds[static_cast<size_t>(Depth() - 1)]; }
    // The class at depth (0 the outermost).
    int32_t At(int depth) const { return fIds[static_cast<size_t>(depth)]; }
    void Push(int32_t id);
    void Pop();
    void Clear();
    // Whether id is one of the classes in the path.
    bool Contains(int32_t id) const;
    // Cuts the path to the classes it shares, from the outermost on, with other.
    void KeepCommonPrefix(const ClassPath& other);
    // Pops until parentId is innermost; pops everything when it is not in
    // the path.
    void PopTo(int32_t parentId);
    void ClearPopped();
    int Popped() const { return fPopped; }

    std::vector<int32_t> fIds;
    int fPopped = 0;
};

// The owners of shared (inherited) indexes that a deep search or walk has
// already scanned, with how many classes used each. Owners are released in
// the reverse order of their addition.
class OwnerUseTable {
public:
    struct Entry {
        int32_t fOwner;
        int16_t fUses;
    };

    bool Contains(int32_t id) const;
    // add: an owner listed gets one more use (false); true when it is not
    // listed (nothing is appended). Not add: one use fewer (false while uses
    // remain; at 0 the last entry is dropped and true is answered); true when
    // not listed.
    bool Use(int32_t id, bool add);
    // Appends id with one use.
    void Append(int32_t id);
    int Count() const { return static_cast<int>(fEntries.size()); }

    std::vector<Entry> fEntries;
};

// Receives the objects a collecting search finds (FindObjects with data and
// no visitor); each arrives with one reference added for the list.
class FoundObjectList {
public:
    virtual ~FoundObjectList() = default;
    virtual void AppendObject(CNeoPersist* object) = 0;
};

// --- Searches of the class index of CurrentDatabase. They work on the class
// entries and walks of the class index (CNeoClass) and restore the context
// globals they switch, also when a failure passes.

// The use count of the slot of classId's entry with indexClass and keyTag
// (computed when not yet known); -1 when the class or the slot is missing.
int16_t IndexUseCount(int32_t classId, int32_t indexClass, uint32_t keyTag);
// The use count of slot j of entry i of a class-index leaf, computed when -1:
// how many classes (the entry's own and its descendants that inherit it from
// that class) store objects in that index. Slot 0 is never computed.
int16_t IndexUseCount(CNeoClass* leaf, int16_t i, int16_t j);

// Chooses the index of entry i that serves select best, by the index classes'
// key makers ("ncsp"). With owners, slots without an owner are passed over
// and an owner already listed is not chosen. Answers whether one was chosen;
// j and owner take the best slot and its owner class whenever one scored.
bool ChooseIndex(CNeoClass* leaf, int16_t i, OwnerUseTable* owners, DatabaseSelect* select, int16_t& j,
                 int32_t& owner);

// The deepest class, from start down, that is an ancestor of (or is) every
// class using owner's index (indexClass, keyTag); users -1 takes the index's
// use count. 0 when users is 0.
int32_t CommonAncestor(int32_t start, int32_t owner, int32_t indexClass, uint32_t keyTag, int16_t users);

// Which index a search of classId with select would use: j, indexClass and
// keyTag take the slot (slot 0, 7, "ID  " to begin with). Answers classId
// without a select; with one, the chosen slot's owner class, or 0 when the
// class is not entered or no index scores the select.
int32_t FindIndexForSelect(int32_t classId, DatabaseSelect* select, int16_t& j, int32_t& indexClass,
                           uint32_t& keyTag);

// The objects of classId (with deep, of its descendants too) that select
// accepts (all without a select). With a visitor, its first non-null answer
// ends the search and is answered. Without one, each object is fetched with
// one reference added: with data (a FoundObjectList) every one is appended
// and null answered; without data the first one is answered.
CNeoPersist* FindObjects(int32_t classId, DatabaseSelect* select, bool deep, CNeoFindVisitor visitor, void* data,
                         int16_t argument);

// Visits the entries around position of leaf (found by a search with select)
// that select accepts, backwards then forwards across leaves, as FindObjects
// does with the entries it finds.
CNeoPersist* VisitMatches(CNeoIndexNode* leaf, int16_t position, DatabaseSelect* select, CNeoFindVisitor visitor,
                          void* data, int16_t argument);
