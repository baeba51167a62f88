#pragma once

#include <cstdint>

class CNeoPersist;

// Makes a new, empty object of a class (reference count 1, owned by the
// caller); null for abstract classes.
using CNeoFactory = CNeoPersist* (*)();
// An index class's key maker: (request, object or select, two arguments it
// ignores) -> answer. The answer of "ngky" is a key object's address.
using CNeoKeyMaker = uintptr_t (*)(uint32_t request, void* subject, uintptr_t, uintptr_t);

// The part of a class description that the select descriptors share.
class MetaClassBase {
public:
    static constexpr int kNameCapacity = 256;

    MetaClassBase(int32_t id, int32_t parentId, const char* name, CNeoFactory factory);
    virtual ~MetaClassBase() = default;
    MetaClassBase(const MetaClassBase&) = delete;
    MetaClassBase& operator=(const MetaClassBase&) = delete;

    virtual MetaClassBase* MetaClassFor(int32_t id) const = 0;
    virtual MetaClassBase* ParentMetaClass(int16_t index) = 0;

    const char* Name() const { return fName; }

    CNeoFactory fFactory;
    int16_t fParentCount;
    int32_t fClassId;
    int32_t fParentId;  // 0 without a parent
    char fName[kNameCapacity];
};

// One index that the database keeps for a class's objects.
struct CNeoMetaIndex {
    int32_t fIndexClass = 0;
    int32_t fOwnerClass = 0;  // the class that defines it; a subclass's entry names its ancestor
    uint32_t fKeyTag = 0;
    int16_t fUseCount = 0;
};

// The run-time description of a stored class, registered under its class id.
// Files store class ids only; reading an object asks the registry for the
// metaclass of the stored id and calls its factory.
class CNeoMetaClass : public MetaClassBase {
public:
    static constexpr int32_t kFirstClassId = -45;
    static constexpr int32_t kLastClassId = 100;
    static constexpr int32_t kTableSize = kLastClassId - kFirstClassId + 1;
    static constexpr int16_t kMaxIndexes = 6;

    static constexpr uint32_t kNullTag = 0x6E756C6C;  // "null"
    static constexpr uint32_t kIDTag = 0x49442020;    // "ID  "
    static constexpr int32_t kIDIndexClass = 7;

    // Builds the metaclass and registers it; a metaclass registered under the
    // same id before loses one reference. An id outside -45..100 is not
    // entered in the registry.
    CNeoMetaClass(int32_t id, int32_t parentId, const char* name, CNeoFactory factory, CNeoKeyMaker keyMaker,
                  uint32_t keyTag);
    ~CNeoMetaClass() override;

    CNeoMetaClass* MetaClassFor(int32_t id) const override;
    // The parent's metaclass; a parent that is not registered (or parent id 0)
    // gets an "Unknown" metaclass registered for it. Null for an id outside
    // the table or when that metaclass cannot be made.
    CNeoMetaClass* ParentMetaClass(int16_t index) override;
    virtual uint32_t KeyTag() const;

    static CNeoMetaClass* FromClassId(int32_t id);
    // Enters meta under its id, adding the registry's reference; the
    // metaclass registered there before loses one. The constructor does this.
    static void Register(CNeoMetaClass* meta);
    // The id of the first registered root class (no parent, not class 1) in
    // id order whose key tag is keyTag, or 0.
    static int32_t FindIndexClassByKeyTag(uint32_t keyTag);

    bool InheritsFrom(int32_t classId) const;
    int16_t FindIndex(int32_t indexClassId, uint32_t keyTag) const;
    void AddIndex(int32_t indexClassId, uint32_t keyTag, int32_t ownerClassId, bool propagate);
    void RemoveIndex(int32_t indexClassId, uint32_t keyTag, bool propagate);

    // Holders besides the registry.
    void Retain();
    // Drops one reference; the last one destroys the metaclass.
    void Release();

    CNeoKeyMaker fKeyMaker = nullptr;
    uint8_t fPlainList = 0;
    uint8_t fSpare = 0;
    uint16_t fRefCnt = 0;
    int16_t fIndexCount = 0;
    CNeoMetaIndex fIndexes[kMaxIndexes];

private:
    void SetIndex(int16_t position, int32_t indexClassId, uint32_t keyTag, int32_t ownerClassId);
    // Lowers the use count of the owner's entry for an index; an entry that
    // reaches 0 is removed.
    static void DropOwnerUse(int32_t ownerClassId, int32_t indexClassId, uint32_t keyTag);
    void LowerUse(int16_t position);
    void RemoveAt(int16_t position);
};

// Drops the registry's reference of every registered metaclass (destroying
// those that nobody else holds) and empties the registry. Run at the end.
void ReleaseAllMetaClasses();
