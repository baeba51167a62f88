#pragma once

#include <cstdint>

#include "objectdb/indexes/IndexNode.h"
#include "objectdb/classes/Location.h"

class CNeoFormat;
class CNeoMetaClass;

// One index of a class entry. An inherited index (owner class not the entry's
// class) keeps its objects in the owner's tree, not in a tree of this entry.
struct CNeoIndexSlot {
    int32_t fIndexClass = 0;
    int32_t fOwnerClass = 0;
    uint32_t fRootMark = 0;  // 0: no tree yet
    uint32_t fKeyTag = 0x6E756C6C;  // "null"
    // The loaded root: fParent is the class-index node, fID the index class.
    // Holds the node's one reference on it.
    CNeoIndexNode* fRoot = nullptr;
    // How many classes store objects in this index; -1 until computed.
    int16_t fUseCount = -1;
    // The owner changed: passed over by adds, removals and searches until
    // UpdateIndexes rebuilds it.
    uint8_t fStale = 0;
};

// The record of one class entered into a database, in memory.
struct CNeoClassEntry {
    static constexpr int16_t kMaxSlots = 6;

    int32_t fClassId = 0;  // the key of the class index
    uint32_t fObjectCount = 0;  // objects of exactly this class
    uint8_t fTemporary = 0;
    // The database in which the objects of slot 0 are looked up when they are
    // not in this one; holder: the class-index node.
    LocationRef fObjectsLocation;
    // The database that receives new objects of the class.
    LocationRef fContainer;
    uint8_t fSubclassCount = 0;
    uint32_t fSubclassRootMark = 0;
    // The loaded subclass root (fParent the class-index node, fID the class
    // id); holds the node's one reference on it.
    CNeoIndexNode* fSubclassRoot = nullptr;
    uint8_t fIndexCount = 0;
    CNeoIndexSlot fSlots[kMaxSlots];
    uint32_t fReservedMark = 0;
};

// A leaf of a database's class index (class 3): up to 16 class entries in
// rising class-id order. The root has fID 3, no fParent, and is kept by the
// database.
//
// Stored record: the node prefix and count, then each entry: temporary
// boolean, objects-location ID and container ID (format 0x501), subclass
// count, index count, a zero byte (0x200), class id, object count, subclass
// root mark, reserved mark, then the slots: index class, root mark, a zero
// long (0x200), owner class (0x301 on), key tag (0x400 on). Format 0x200
// stores all of its 4 slots whatever the index count.
class CNeoClass : public CNeoArrayNode {
public:
    static constexpr int32_t kClassId = 3;
    static constexpr int32_t kRootId = 3;
    static constexpr int16_t kCapacity = 16;

    // Empty entries; no file space. The node records CurrentDatabase.
    explicit CNeoClass(int16_t count = 0);
    ~CNeoClass() override;

    // The registered factory: an empty node.
    static CNeoPersist* NewEmpty();
    // A node with count entries, given file space at once.
    static CNeoClass* New(int16_t count);

    // --- CNeoPersist
    int32_t ClassId() const override { return kClassId; }
    ObjectDatabase* Database() override { return fDatabase; }
    int32_t StoredLength(const CNeoFormat* format) override;
    bool Commit(CNeoStream* stream, bool force, bool compact, bool descend) override;
    // A stored count, index count or format that does not fit fails with
    // 28787 and leaves the node empty.
    void Read(CNeoStream* stream, uint32_t tag) override;
    void Write(CNeoStream* stream, uint32_t tag) override;
    int32_t Apply(CNeoApplyFunction function, uintptr_t a, uintptr_t b, void* data) override;
    void ReleaseChild(PersistentObject* child) override;
    void ReleaseEntry(int16_t index) override;
    bool ReplaceChild(CNeoPersist* old, CNeoPersist* replacement) override;
    bool Revert() override;
    uint32_t Resize(const CNeoFormat* before, const CNeoFormat* after) override;
    bool Purge(int32_t& amount) override;

    // --- Node protocol
    void* EntryAt(int16_t index) override;
    // "ID  ": the entry's class id.
    bool GetEntryAttribute(int16_t index, uint32_t tag, uint32_t type, void* value) override;
    int16_t Capacity() override { return kCapacity; }
    // Drops the index trees of temporary classes (and, with all, the objects
    // flagged temporary of the other classes).
    int32_t VisitLeaves(int32_t all) override;
    void AdoptEntry(int16_t index) override;
    // Copies a CNeoClassEntry; the location references are counted.
    void SetEntry(int16_t index, const void* entry, int copy) override;
    // Entries left behind by a lower count let go of their copies.
    void SetCount(int16_t count) override;

    CNeoClassEntry& Entry(int16_t index) { return fEntries[index]; }

    // --- Entries and slots.
    // The leaf and position holding classId's entry in CurrentDatabase's
    // class index, or null; with create the root is made when missing.
    static CNeoClass* FindClassEntry(int32_t classId, int16_t& index, bool create);
    // The index class of slot j of classId's entry; 0 when not entered.
    static int32_t IndexClassOf(int32_t classId, int16_t j);
    // The first slot of entry i with that index class and key tag, or -1.
    int16_t FindIndexSlot(int16_t i, int32_t indexClass, uint32_t keyTag);
    // The first slot of classId's entry keyed by keyTag; -1 when the class is
    // not entered, no slot has it, or keyTag is "null".
    static int16_t FindSlotByKeyTag(int32_t classId, uint32_t keyTag);
    // The root of slot j's tree: loaded, fetched, or (with create) made.
    CNeoIndexNode* GetIndexRoot(int16_t i, int16_t j, bool create);
    // Puts a tree's (new) root into slot j; an empty root with keep false
    // gives up its file space and the slot's reference instead.
    void SetIndexRoot(int16_t i, int16_t j, CNeoIndexNode* root, bool keep);
    // Entry i's subclass root, loaded when needed; null without one.
    CNeoIndexNode* GetSubclassRoot(int16_t i);
    // The database holding the objects of entry i's slot 0 when its objects
    // location is set (opened with the database ID check); null otherwise or
    // when the location can't be had.
    ObjectDatabase* ObjectsDatabase(int16_t i);

    // --- Class-index operations on CurrentDatabase.
    // -1 when the class is not entered; with deep its descendants count too.
    static int32_t CountObjects(int32_t classId, bool deep);
    // Sets the temporary flag while it is 0.
    static void MarkClass(int32_t classId, uint8_t value);
    // New objects of the class (and with deep of its descendants) go to
    // database; null or CurrentDatabase: to this one.
    static void SetContainer(ObjectDatabase* database, int32_t classId, bool deep);
    // Pre-order walk of the entries: classId 0 walks every class in key order
    // (forward rising); otherwise that class, with deep its descendants.
    // visitor(leaf, position, parentId, data) runs with CurrentClassId at the
    // entry's class; its first non-null answer ends the walk.
    static CNeoPersist* VisitClasses(int32_t classId, int32_t parentId, bool forward, bool deep,
                                     CNeoFindVisitor visitor, void* data);
    // VisitClasses (deep) of each class listed in a subclass tree, after the
    // id after when it is not 0.
    static CNeoPersist* VisitSubclassEntries(CNeoIndexNode* subclassRoot, bool forward, int32_t after,
                                             CNeoFindVisitor visitor, void* data);
    // The class visit: the entries of index indexNumber of the class (of
    // object, from object's own entry on), then with deep of each subclass.
    static CNeoPersist* VisitObjects(CNeoPersist* object, int32_t classId, int16_t indexNumber, bool deep,
                                     CNeoEntryVisitor visitor, void* data);
    // Brings the class's slots in step with its metaclass's indexes, building
    // new and stale index trees; whether anything changed.
    static bool UpdateIndexes(int32_t classId, bool deep);

    // --- The class-index part of the database's object operations.
    // Enters object into its class's indexes (entering the class first) and
    // counts it. home: the database the object is stored in when that is not
    // CurrentDatabase, else null.
    static void AddObject(CNeoPersist* object, ObjectDatabase* home);
    // Takes object out of its class's indexes and uncounts it; nothing when
    // the class is not entered.
    static void RemoveObject(CNeoPersist* object);
    // Appends subclassId to the subclass tree of entry i (a new tree when it
    // has none) and counts it.
    void AddSubclass(int16_t i, int32_t subclassId);

    CNeoClassEntry fEntries[kCapacity];
    ObjectDatabase* fDatabase = nullptr;

private:
    // Gives up slot j's tree (file space and reference), leaving the slot
    // without a tree.
    void DropSlotTree(int16_t i, int16_t j);
    // Brings a loaded location object's ID into its reference; a changed ID
    // gives this node change event 2.
    void RefreshLocation(LocationRef& location);
};

// Registers class 3 ("CNeoClass") when it is not registered.
void RegisterClassIndexClass();
