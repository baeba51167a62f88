#pragma once

#include <cstdint>

#include "objectdb/indexes/Cursor.h"
#include "objectdb/objects/Persist.h"
#include "objectdb/classes/Location.h"

class CNeoFormat;
class CNeoIndexNode;
class CNeoPartCursor;
class CNeoStream;
class DatabaseSelect;

// A collection of persistent objects that an owner keeps as a separately stored
// tree (the "part"): the owner embeds this record and stores it among its own
// fields. The tree's leaves are of the list class (ID lists by default) and
// keep key order, or insertion order for sequence parts. The objects may live
// in another database, named by a location kept relative to the owner's.
class CNeoPartRef {
public:
    static constexpr uint32_t kTypeTag = NeoCode("part");
    static constexpr uint32_t kCountTag = NeoCode("NPTc");
    static constexpr uint32_t kListClassTag = NeoCode("NPTl");
    static constexpr uint32_t kKeyTagTag = NeoCode("NPlt");
    static constexpr uint32_t kElementClassTag = NeoCode("NPTo");
    static constexpr uint32_t kSequenceTag = NeoCode("NPrn");
    static constexpr uint32_t kDuplicatesTag = NeoCode("NPdu");
    static constexpr uint32_t kLocationTag = NeoCode("ID  ");
    static constexpr int32_t kDefaultListClass = 11;
    static constexpr int32_t kDefaultElementClass = 1;

    enum : uint8_t { kLocked = 0x01, kDuplicates = 0x02, kSequence = 0x04 };

    // A list of class 11 given key tag "null" gets "ID  ".
    explicit CNeoPartRef(CNeoPersist* owner, int32_t listClass = kDefaultListClass,
                         uint32_t keyTag = NeoCode("null"), int32_t elementClass = kDefaultElementClass,
                         bool duplicates = false, bool sequence = false);
    virtual ~CNeoPartRef();
    CNeoPartRef(const CNeoPartRef&) = delete;
    CNeoPartRef& operator=(const CNeoPartRef&) = delete;

    // The root's Apply when the root is loaded or load asks for it; else 0.
    virtual int32_t Apply(CNeoPersist::CNeoApplyFunction function, void* data, bool load, uintptr_t extra);

    // The stored record, in place among the owner's fields; its layout follows
    // the stream's format.
    void Read(CNeoStream* stream);
    void Write(CNeoStream* stream);
    static int32_t StoredLength(const CNeoFormat* format);

    // The loaded root; else the stored root is loaded; else, with create, a new
    // empty leaf of the list class (failure 12 when none can be made). Null
    // when there is no root and create is false.
    CNeoIndexNode* GetRoot(bool create);
    void AddObject(CNeoPersist* object);
    void RemoveObject(CNeoPersist* object);
    // Sequence parts: inserts object at index of node (a null node: the first
    // leaf, made when the part has no tree yet, at 0).
    void InsertAt(CNeoPersist* object, CNeoIndexNode* node, int16_t index);
    // Removes entry index of node; with an object, the node gives it up too.
    void RemoveAt(CNeoIndexNode* node, int16_t index, CNeoPersist* object);
    void Clear();
    void CopyFrom(CNeoPartRef& other);
    // A part cursor on the first entry, owned by the caller.
    CNeoPartCursor* NewCursor(DatabaseSelect* select, uint8_t direction, int32_t spare);
    int32_t ForEach(CNeoCursorFunction function, void* data);
    // The owner's answer to a tree whose root changed; true when old was the
    // root.
    bool ReplaceChild(CNeoPersist* old, CNeoPersist* replacement);
    void AddToFile();
    void RemoveFromFile();
    bool Commit(CNeoStream* stream, bool force, bool compact, bool descend);
    uint32_t Resize(const CNeoFormat* before, const CNeoFormat* after);
    bool Purge(int32_t& amount);
    // Drops the cached location and the loaded root and clears the location ID.
    void Forget();
    // Answers the old value.
    bool SetLocked(bool flag);
    void SetLocation(CNeoContainerLocation* location);

    bool Locked() const { return (fFlags & kLocked) != 0; }
    bool Duplicates() const { return (fFlags & kDuplicates) != 0; }
    bool Sequence() const { return (fFlags & kSequence) != 0; }
    // The database the part's objects live in.
    ObjectDatabase* IndexDatabase();
    ObjectDatabase* OwnerDatabase() const;

    uint8_t fFlags = 0;
    uint32_t fTypeTag = kTypeTag;
    int32_t fElementClass = kDefaultElementClass;
    int32_t fCount = 0;
    uint32_t fRootMark = 0;
    int32_t fListClass = kDefaultListClass;
    uint32_t fKeyTag = NeoCode("null");
    LocationRef fLocation;
    CNeoIndexNode* fRoot = nullptr;
    CNeoPersist* fOwner = nullptr;

private:
    void Changed();
    // Takes replacement as the root (the reference moves with it).
    void TakeRoot(CNeoIndexNode* replacement);
    // Lets go of the loaded root: its holder link and this part's reference.
    void DropRoot();
    // Clears the location reference and its ID.
    void ClearLocation();
    // Keeps location relative to the owner's database, or clears the
    // reference when it names that database.
    void KeepLocation(CNeoContainerLocation* location);
    void NormaliseLocation();
};

// The context values of a part's tree for one operation; the earlier values
// come back on every exit.
class PartScope {
public:
    // objects: also makes the part's object database CurrentIndexDatabase and
    // the owner's database current.
    PartScope(CNeoPartRef* part, bool objects);
    ~PartScope();
    PartScope(const PartScope&) = delete;
    PartScope& operator=(const PartScope&) = delete;

private:
    ObjectDatabase* fDatabase;
    ObjectDatabase* fIndexDatabase;
    int32_t fClassId;
    int32_t fIndexClass;
    uint32_t fKeyTag;
    bool fObjects;
};
