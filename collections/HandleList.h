#pragma once

#include "collections/List.h"
#include "collections/OrderedList.h"

#include <concepts>
#include <cstdint>

// What a handle list may hold: an object that answers its 32-bit ordering key (the
// items of an interface item list answer their layer).
template <typename Object>
concept HandleListObject = requires(const Object& object) {
    { object.OrderingKey() } -> std::convertible_to<uint32_t>;
};

// A small polymorphic holder of one object, which it does not own.
template <typename Object>
class ObjectHandle {
public:
    ObjectHandle() = default;
    explicit ObjectHandle(Object* object) : fObject(object) {}
    ObjectHandle(const ObjectHandle& other) : fObject(other.fObject) {}
    ObjectHandle& operator=(const ObjectHandle& other)
    {
        fObject = other.fObject;
        return *this;
    }
    virtual ~ObjectHandle() = default;

    Object* fObject = nullptr;
};

// A List that owns its handles: each stored word points to a heap copy of the handle
// that was added, deleted when it leaves the list. The objects themselves are never
// deleted by the list.
//
// Handles order by their objects' keys (unsigned); that order is what ElementsEqual
// and ElementGreater give, so sorting, IsSorted and Equals compare keys. Search and
// removal (Find, IndexOf and through them Contains, Remove, RemoveEvery) match the
// object itself instead: several objects may share a key, and removing one must not
// take another's handle.
template <typename Object>
    requires HandleListObject<Object>
class HandleList : public List<ObjectHandle<Object>> {
public:
    using Handle = ObjectHandle<Object>;
    static_assert(!kStoredByValue<Handle>, "a HandleList keeps heap copies of its handles");

    HandleList() = default;
    ~HandleList() override = default;

    // A handle without an object orders as key 0.
    static uint32_t KeyOf(const Handle* handle)
    {
        if (handle == nullptr || handle->fObject == nullptr) {
            return 0;
        }
        return static_cast<uint32_t>(handle->fObject->OrderingKey());
    }

    bool ElementsEqual(const Handle* a, const Handle* b) const override { return KeyOf(a) == KeyOf(b); }
    bool ElementGreater(const Handle* a, const Handle* b) const override { return KeyOf(a) > KeyOf(b); }

    // The first handle of the same object, or the end; the cursor does not move.
    Position Find(const Handle& handle) override
    {
        for (Position p = this->FirstPosition(); p != this->EndPosition(); p = this->NextPosition(p)) {
            if (SameObject(handle, p)) {
                return p;
            }
        }
        return this->EndPosition();
    }
    int32_t IndexOf(const Handle& handle) override
    {
        int32_t index = 0;
        for (Position p = this->FirstPosition(); p != this->EndPosition(); p = this->NextPosition(p)) {
            if (SameObject(handle, p)) {
                return index;
            }
            ++index;
        }
        return -1;
    }

private:
    bool SameObject(const Handle& handle, Position p)
    {
        const Handle* stored = this->RefAtPosition(p);
        return stored != nullptr && stored->fObject == handle.fObject;
    }
};

// A HandleList kept in key order (OrderedList.h); its shared default element is a
// handle without an object.
template <typename Object>
    requires HandleListObject<Object>
class SortedHandleList : public OrderedList<HandleList<Object>> {
public:
    SortedHandleList() = default;
    ~SortedHandleList() override = default;
};
