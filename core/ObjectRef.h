#pragma once

#include <cstdint>

// What the counted references need of a persistent object; the object database's
// CNeoPersist builds on it. The in-memory copy of a stored object lives while its
// 16-bit count is above 0; when the last reference goes, the holder that keeps it
// in memory (fParent) is told and the copy is deleted. The stored object stays.
class PersistentObject {
public:
    PersistentObject() = default;
    PersistentObject(const PersistentObject&) = delete;
    PersistentObject& operator=(const PersistentObject&) = delete;
    virtual ~PersistentObject() { fParent = nullptr; }

    // Called by a child whose count reached 0, just before the child is deleted.
    // The base lets go of the child (clears its fParent).
    virtual void ReleaseChild(PersistentObject* child);

    // The count saturates: at 65535 it is pinned, neither raised nor lowered, and
    // the object is never deleted, so that a count too large for the word can't
    // wrap round to a deletion while holders remain.
    static constexpr uint16_t kPinnedCount = 0xFFFF;

    // One count more.
    void AddRef();
    // One count less; at 0 tells fParent and deletes the object. A count already
    // 0 is left alone and nothing is deleted.
    void ReleaseRef();

    // The holder that keeps this object in memory, or null.
    PersistentObject* fParent = nullptr;
    uint16_t fRefCnt = 1;
};

// A counted reference to a persistent object: holding one owns one count of it.
class ObjectRef {
public:
    ObjectRef() = default;
    // Takes one count of object.
    explicit ObjectRef(PersistentObject* object);
    ObjectRef(const ObjectRef& other);
    ObjectRef& operator=(const ObjectRef& other);
    ~ObjectRef();

    // Drops the count (see PersistentObject::ReleaseRef) and clears the pointer.
    void Release();

    PersistentObject* Object() const { return fObject; }
    bool IsNull() const { return fObject == nullptr; }

    // The release of a possibly null object.
    static void ReleaseObject(PersistentObject* object);

private:
    PersistentObject* fObject = nullptr;
};
