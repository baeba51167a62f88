#pragma once

#include <cstddef>
#include <cstdint>

#include "core/ObjectRef.h"
#include "objectdb/file/Stream.h"

class CNeoFormat;
class CNeoIndexNode;
class ObjectDatabase;
class DatabaseSelect;

// The link of a loaded object in one of its database's lists of loaded
// objects (LoadedObjects.h), in the order they were linked or given a second
// chance. Linked only while an index keeps the object in memory; destruction
// unlinks it.
class LoadedLink {
public:
    LoadedLink() = default;
    LoadedLink(const LoadedLink&) = delete;
    LoadedLink& operator=(const LoadedLink&) = delete;
    ~LoadedLink() { Unlink(); }

    bool Linked() const { return fNextLoaded != nullptr; }
    void Unlink() {
        if (fNextLoaded == nullptr) return;
        fPreviousLoaded->fNextLoaded = fNextLoaded;
        fNextLoaded->fPreviousLoaded = fPreviousLoaded;
        fPreviousLoaded = nullptr;
        fNextLoaded = nullptr;
    }
    // Unlinks this and links it in right before next.
    void LinkBefore(LoadedLink* next) {
        Unlink();
        fNextLoaded = next;
        fPreviousLoaded = next->fPreviousLoaded;
        fPreviousLoaded->fNextLoaded = this;
        next->fPreviousLoaded = this;
    }

    LoadedLink* fPreviousLoaded = nullptr;
    LoadedLink* fNextLoaded = nullptr;
};

// The base of every object that can live in a database file: the database's own
// structures (index nodes, the class index, the free list, blobs, locations) and
// every content class. Class id 1, "CNeoPersist", abstract.
//
// Stored record at fMark: the two stored flag bytes, each bit-reversed by the
// stream (fLeaf is bit 7 of the first byte in the file), then fVersion as a
// big-endian 32-bit value when the format stores versions, then the fields of
// each derived class, base first. No class id, length or ID precedes it.
class CNeoPersist : public PersistentObject, public StoredObject, public LoadedLink {
public:
    static constexpr int32_t kClassId = 1;
    static constexpr int16_t kAttributeCount = 14;

    // Change states (fDirty).
    enum : uint8_t { kClean = 0, kNew = 1, kChanged = 2, kRemoved = 3 };
    // Change events.
    enum : int { kEventRevert = 0, kEventPlaced = 1, kEventModified = 2, kEventRemoved = 3 };
    // Actions of a table cell on the database's changed-object count.
    enum : uint8_t { kCountKeep = 0, kCountAdd = 1, kCountSubtract = 2, kCountKeepState = 3 };
    // Planes of the change-state table: whether the object has a file position.
    enum : int { kPlaneNotStored = 0, kPlaneStored = 1 };

    struct StateCell {
        uint8_t fAction;
        uint8_t fState;
    };
    // [plane][state][event]. In the "not stored" plane the even events are
    // ignored by ApplyStateEvent; their cells keep everything.
    static const StateCell ChangeStateTable[2][4][4];

    // Stream tags and attribute tags.
    static constexpr uint32_t kFlagsTag = NeoCode("NPfl");
    static constexpr uint32_t kVersionTag = NeoCode("vers");
    static constexpr uint32_t kObjectTag = NeoCode("obj ");
    static constexpr uint32_t kKeySelector = NeoCode("ngky");
    static constexpr uint32_t kIDAttribute = NeoCode("ID  ");
    static constexpr uint32_t kLeafAttribute = NeoCode("NPlf");
    static constexpr uint32_t kRootAttribute = NeoCode("NPrt");
    static constexpr uint32_t kTemporaryAttribute = NeoCode("NPtm");
    static constexpr uint32_t kLocalAttribute = NeoCode("NPlo");
    static constexpr uint32_t kBusyAttribute = NeoCode("NPbz");
    static constexpr uint32_t kBool1Attribute = NeoCode("NPb1");
    static constexpr uint32_t kBool2Attribute = NeoCode("NPb2");
    static constexpr uint32_t kBool3Attribute = NeoCode("NPb3");
    static constexpr uint32_t kDirtyAttribute = NeoCode("NPdy");
    static constexpr uint32_t kVersionAttribute = NeoCode("NPvr");
    static constexpr uint32_t kMarkAttribute = NeoCode("mard");
    static constexpr uint32_t kRefCntAttribute = NeoCode("NPrc");
    static constexpr uint32_t kParentAttribute = NeoCode("NPpr");
    // The complement of "mard": the negated file position, for descending order.
    static constexpr uint32_t kNegatedMarkAttribute = ~NeoCode("mard");
    // A value type that only the file-position attributes answer in.
    static constexpr uint32_t kMarkType = NeoCode("mark");

    using CNeoApplyFunction = int32_t (*)(CNeoPersist* object, uintptr_t a, uintptr_t b, void* data);

    CNeoPersist();
    ~CNeoPersist() override;

    CNeoPersist* AsPersist() final { return this; }
    // This object as a node of the database's trees, or null: asked on every
    // step of a walk up or down a tree, where a dynamic_cast cost more than
    // the step.
    virtual CNeoIndexNode* AsIndexNode() { return nullptr; }

    // Every persistent class is allocated through the persistent memory budget;
    // the sized delete gives each class's own size back.
    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size);
    static void* AllocateMemory(size_t size);
    static void ReleaseMemory(void* block, size_t size);

    // --- Virtual operations, in slot order.
    // A new object of this object's class (its metaclass's factory) that took
    // over this one's contents; owned by the caller.
    virtual CNeoPersist* Clone();
    virtual int32_t ClassId() const;
    // The holder's database when there is a holder, else the current one.
    virtual ObjectDatabase* Database();
    virtual int32_t StoredLength(const CNeoFormat* format);
    // The length of the record's own part in format (the flags and version).
    static int32_t RecordPrefixLength(const CNeoFormat* format);
    // The tag at index while index < 14; else takes 14 off index and answers "null".
    virtual uint32_t AttributeTag(int16_t& index);
    // Writes the name of a tag of the table (at most size - 1 characters); false
    // for other tags.
    virtual bool AttributeName(uint32_t tag, char* name, size_t size);
    virtual uint32_t AttributeType(uint32_t tag);
    // The key of this object for its class's first index, owned by the caller;
    // null when the class has no key maker for it.
    virtual DatabaseSelect* MakeKey();
    // False for a tag this class does not answer; failures of the conversion
    // (27502, 28787) are raised.
    virtual bool GetAttribute(uint32_t tag, uint32_t type, void* value);
    virtual bool SetAttribute(uint32_t tag, uint32_t type, const void* value);
    // Writes the object when needed; answers whether it moved in the file.
    virtual bool Commit(CNeoStream* stream, bool force, bool compact, bool descend);
    virtual void Read(CNeoStream* stream, uint32_t tag);
    virtual void Write(CNeoStream* stream, uint32_t tag);
    virtual int32_t Apply(CNeoApplyFunction function, uintptr_t a, uintptr_t b, void* data);
    virtual void ReleaseEntry(int16_t index);
    virtual bool ReplaceChild(CNeoPersist* old, CNeoPersist* replacement);
    virtual void AddToFile();
    virtual void PartHook(CNeoApplyFunction function, uint32_t keyTag, void* data);
    virtual void MoveTo(uint32_t position);
    virtual void RemoveFromFile();
    // Abandons changes; true when the object is still stored and referenced
    // more than once.
    virtual bool Revert();
    virtual void SetID(int32_t id);
    virtual void CopyFrom(CNeoPersist* other);
    // Moves the record when the two lengths take a different number of 8-byte
    // units; answers the new position, or 0.
    virtual uint32_t Resize(const CNeoFormat* oldFormat, const CNeoFormat* newFormat);
    virtual bool CanPurge(int32_t amount);
    // amount: bytes still wanted, set to 0 once the pass has freed enough.
    virtual bool Purge(int32_t& amount);

    // --- Not virtual.
    // Writes the record at fMark as Commit does, busy meanwhile: the part of a
    // commit that the database may leave for later (CNeoObjectStore::DeferRecord).
    void WriteRecord(CNeoStream* stream);
    void ApplyStateEvent(int event);
    void SetTemporary(bool flag);
    uint32_t StoredMark() const override { return fMark; }

    // Flag accessors. fStoredFlags[0]: bit 0 fLeaf, bit 1 fRoot, bit 2 fTemporary.
    // fStateWord: bits 0-1 the local code, bits 2-3 the change state.
    bool Leaf() const { return (fStoredFlags[0] & kLeafBit) != 0; }
    bool Root() const { return (fStoredFlags[0] & kRootBit) != 0; }
    bool Temporary() const { return (fStoredFlags[0] & kTemporaryBit) != 0; }
    void SetLeaf(bool flag) { SetBit(fStoredFlags[0], kLeafBit, flag); }
    void SetRoot(bool flag) { SetBit(fStoredFlags[0], kRootBit, flag); }
    // The local code: the two low bits of the local word.
    uint32_t LocalCode() const { return fStateWord & 3u; }
    void SetLocalCode(uint32_t code) { fStateWord = static_cast<uint8_t>((fStateWord & ~3u) | (code & 3u)); }
    bool Local() const { return LocalCode() == 1; }
    bool Busy() const { return (fStateFlags & kBusyBit) != 0; }
    void SetBusy(bool flag) { SetBit(fStateFlags, kBusyBit, flag); }
    bool Bool1() const { return (fStateFlags & kBool1Bit) != 0; }
    bool Bool2() const { return (fStateFlags & kBool2Bit) != 0; }
    bool Bool3() const { return (fStateFlags & kBool3Bit) != 0; }
    void SetBool1(bool flag) { SetBit(fStateFlags, kBool1Bit, flag); }
    void SetBool2(bool flag) { SetBit(fStateFlags, kBool2Bit, flag); }
    void SetBool3(bool flag) { SetBit(fStateFlags, kBool3Bit, flag); }
    // Used since purging last looked at it (LoadedObjects.h): the only
    // bookkeeping that a use of a loaded object costs.
    void MarkUsed() { fStateFlags = static_cast<uint8_t>(fStateFlags | kUsedBit); }
    // Whether it was used, clearing the mark.
    bool TakeUsed() {
        const bool used = (fStateFlags & kUsedBit) != 0;
        fStateFlags = static_cast<uint8_t>(fStateFlags & ~kUsedBit);
        return used;
    }
    // The change state, 0..3.
    uint8_t Dirty() const { return static_cast<uint8_t>((fStateWord >> 2) & 3u); }
    void SetDirty(uint8_t state) {
        fStateWord = static_cast<uint8_t>((fStateWord & ~0xCu) | ((uint32_t{state} & 3u) << 2));
    }
    // The two stored flag bytes as one value, first byte low.
    uint16_t StoredFlags() const { return static_cast<uint16_t>(fStoredFlags[0] | (fStoredFlags[1] << 8)); }

    static constexpr uint8_t kLeafBit = 0x01;
    static constexpr uint8_t kRootBit = 0x02;
    static constexpr uint8_t kTemporaryBit = 0x04;
    static constexpr uint8_t kBusyBit = 0x02;
    static constexpr uint8_t kBool1Bit = 0x04;
    static constexpr uint8_t kBool2Bit = 0x08;
    static constexpr uint8_t kBool3Bit = 0x10;
    static constexpr uint8_t kUsedBit = 0x40;

    // Every loaded object pays for these: the small fields share one word.
    int32_t fID = 0;
    int32_t fVersion = 1;
    uint32_t fMark = 0;
    uint8_t fStoredFlags[2] = {kLeafBit | kRootBit, 0};
    uint8_t fStateFlags = 0;
    uint8_t fStateWord = 0;
    // fParent and fRefCnt come from PersistentObject.

private:
    static void SetBit(uint8_t& byte, uint8_t bit, bool flag) {
        byte = static_cast<uint8_t>(flag ? (byte | bit) : (byte & ~bit));
    }
};

// Marks an object busy for a scope; the earlier mark comes back at its end.
class NodeBusyScope {
public:
    explicit NodeBusyScope(CNeoPersist* object, bool active = true)
        : fObject(active ? object : nullptr), fWasBusy(object != nullptr && object->Busy()) {
        if (fObject != nullptr) fObject->SetBusy(true);
    }
    ~NodeBusyScope() {
        if (fObject != nullptr) fObject->SetBusy(fWasBusy);
    }
    NodeBusyScope(const NodeBusyScope&) = delete;
    NodeBusyScope& operator=(const NodeBusyScope&) = delete;

    CNeoPersist* fObject;
    bool fWasBusy;
};

// How many state events (ApplyStateEvent) have happened: every change that a
// commit must write comes with one. What was read off loaded objects while it
// had a value is as true as it was while the value has not moved on.
extern uint32_t StateEventCount;

// Whether a format stores object versions; a missing format does not.
bool VersionsStored(const CNeoFormat* format);

// Registers class 1 when it is not registered (it registers itself at start-up;
// a test that empties the registry puts it back this way).
void RegisterPersistClass();
