#pragma once

#include <cstdint>

class CNeoPersist;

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
    // This object as the object database's stored object, or null. Asked for
    // every object added or written, where a dynamic_cast up the holder chain
    // cost more than the rest of the work.
    virtual CNeoPersist* AsPersist() { return nullptr; }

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

// Marks the constructor of ObjectRef that takes over a count the caller owns.
struct AdoptRef {};
inline constexpr AdoptRef kAdoptRef{};

// A counted reference to a persistent object: while not null it owns one count
// of the object.
template <class T = PersistentObject>
class ObjectRef {
public:
    ObjectRef() = default;
    // Takes one count of object.
    explicit ObjectRef(T* object) : fObject(object) {
        if (fObject != nullptr) fObject->AddRef();
    }
    // Takes over a count that the caller already owns; adds none.
    ObjectRef(T* object, AdoptRef) : fObject(object) {}
    ObjectRef(const ObjectRef& other) : ObjectRef(other.fObject) {}
    ObjectRef& operator=(const ObjectRef& other) {
        Assign(other.fObject);
        return *this;
    }
    ~ObjectRef() { Reset(); }

    T* Get() const { return fObject; }
    T* Object() const { return fObject; }
    T* operator->() const { return fObject; }
    bool IsNull() const { return fObject == nullptr; }

    // Holds object instead; the same pointer changes nothing. The new object is
    // counted before the old one is released, so that an object reachable only
    // through the old one survives.
    void Assign(T* object) {
        if (object == fObject) return;
        if (object != nullptr) object->AddRef();
        T* const old = fObject;
        fObject = object;
        ReleaseObject(old);
    }
    void Assign(const ObjectRef& other) { Assign(other.fObject); }

    // Drops the count (see PersistentObject::ReleaseRef) and clears the pointer.
    void Reset() {
        T* const old = fObject;
        fObject = nullptr;
        ReleaseObject(old);
    }
    void Release() { Reset(); }

    // The release of a possibly null object.
    static void ReleaseObject(T* object) {
        if (object != nullptr) object->ReleaseRef();
    }

    friend bool operator==(const ObjectRef& a, const ObjectRef& b) { return a.fObject == b.fObject; }
    friend bool operator==(const ObjectRef& a, const T* b) { return a.fObject == b; }

private:
    T* fObject = nullptr;
};
