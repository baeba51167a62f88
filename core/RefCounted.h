#pragma once

#include <cstdint>

// The counted base of engine objects that several owners share. An object starts
// with count 0; every holder that takes it adds one, and the holder whose release
// brings the count back to 0 deletes it. The creator holds no count of its own.
// Counts are plain: only the main thread touches them.
class RefCounted {
public:
    RefCounted() = default;
    virtual ~RefCounted() = default;
    // A copy is a new object that nobody holds yet; assignment keeps the count.
    RefCounted(const RefCounted&) {}
    RefCounted& operator=(const RefCounted&) { return *this; }

    // These take a possibly null object.
    // Adds one count; answers the object.
    static RefCounted* AddRef(RefCounted* object);
    // Drops one count; true when it became 0. A count already 0 stays 0 (false).
    static bool ReleaseRef(RefCounted* object);
    static uint32_t Count(const RefCounted* object);
    // The shared flag; 1 for no object.
    static uint32_t IsShared(const RefCounted* object);
    static void SetShared(RefCounted* object, uint32_t flag);

    uint32_t fRefCount = 0;
    // Set by the creator: holders then share the object even where they would take
    // a private copy.
    uint32_t fShared = 0;
};

// The inner holder of a CountedRef: owns one count of fTarget.
class CountedPtr {
public:
    CountedPtr() = default;
    // Takes one count of target.
    explicit CountedPtr(RefCounted* target);
    CountedPtr(const CountedPtr& other);
    CountedPtr& operator=(const CountedPtr& other);
    virtual ~CountedPtr();

    // Drops the count; when it was the last, deletes the target and clears
    // fTarget. Otherwise fTarget stays as it was, so a holder that goes on living
    // clears it itself.
    virtual void Release();

    RefCounted* Target() const { return fTarget; }

    RefCounted* fTarget = nullptr;
};

// A counted reference to a shared engine object; copies share the target.
class CountedRef {
public:
    CountedRef() = default;
    // Takes one count of target.
    explicit CountedRef(RefCounted* target);
    CountedRef(const CountedRef& other);
    explicit CountedRef(const CountedPtr& pointer);
    virtual ~CountedRef();

    CountedRef& operator=(const CountedRef& other) { return Assign(other); }
    // Lets go of the own target and takes other's; nothing when other is this.
    CountedRef& Assign(const CountedRef& other);

    RefCounted* Target() const { return fPointer.fTarget; }
    bool SameTarget(const CountedRef& other) const { return Target() == other.Target(); }
    bool IsNull() const { return Target() == nullptr; }

private:
    CountedPtr fPointer;
};

// A one-pointer holder for a class whose RefCounted part is not its first base:
// it counts through that base and deletes through the object's own destructor.
template <typename T>
class TailCountedPtr {
public:
    TailCountedPtr() = default;
    explicit TailCountedPtr(T* target) : fTarget(target) { RefCounted::AddRef(Counted()); }
    TailCountedPtr(const TailCountedPtr& other) : fTarget(other.fTarget) {
        RefCounted::AddRef(Counted());
    }
    TailCountedPtr& operator=(const TailCountedPtr& other) {
        if (this != &other && fTarget != other.fTarget) {
            T* const next = other.fTarget;
            RefCounted::AddRef(next);
            Release();
            fTarget = next;
        }
        return *this;
    }
    virtual ~TailCountedPtr() { Release(); }

    // As CountedPtr::Release.
    virtual void Release() {
        if (fTarget != nullptr && RefCounted::ReleaseRef(Counted())) {
            delete fTarget;
            fTarget = nullptr;
        }
    }

    T* Target() const { return fTarget; }

    T* fTarget = nullptr;

private:
    RefCounted* Counted() const { return fTarget; }
};

// Owns one object outright (no count), deleting it singly or as an array.
template <typename T>
class OwnedPtr {
public:
    OwnedPtr() = default;
    OwnedPtr(T* object, bool isArray) : fObject(object), fIsArray(isArray ? 1 : 0) {}
    OwnedPtr(const OwnedPtr&) = delete;
    OwnedPtr& operator=(const OwnedPtr&) = delete;
    ~OwnedPtr() {
        if (fObject != nullptr) {
            if (fIsArray != 0) {
                delete[] fObject;
            } else {
                delete fObject;
            }
        }
        fObject = nullptr;
    }

    T* Object() const { return fObject; }

    T* fObject = nullptr;
    uint32_t fIsArray = 0;
};
