#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

// One element as a List keeps it: the element itself for by-value instances, or the
// address of a heap copy for owning instances. Pointer-wide, so no pointer is ever cut.
using StoredWord = uintptr_t;

// Names one element of one container; each container's EndPosition names none.
// A List uses node addresses (0 is the end), the array levels use indexes (-1 is the end).
using Position = uintptr_t;

// True when an element of type T fits in a stored word and may be copied bit for bit,
// so that a List keeps it by value. Other element types are kept as heap copies.
template <typename T>
inline constexpr bool kStoredByValue =
    sizeof(T) <= sizeof(StoredWord) && alignof(T) <= alignof(StoredWord)
    && std::is_trivially_copyable_v<T>;

// The default comparison key of an element: a scalar's value taken unsigned (an
// address as a number), or a record's leading 32 bits, which is how records compare
// unless their instance overrides ElementsEqual and ElementGreater (padding and the
// fields behind the first one never take part).
template <typename T>
StoredWord LeadingWord(const T* element)
{
    if constexpr (std::is_pointer_v<T>) {
        return reinterpret_cast<StoredWord>(*element);
    } else if constexpr (std::is_enum_v<T>) {
        return static_cast<StoredWord>(
            static_cast<std::make_unsigned_t<std::underlying_type_t<T>>>(*element));
    } else if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
        return static_cast<StoredWord>(static_cast<std::make_unsigned_t<T>>(*element));
    } else if constexpr (std::is_scalar_v<T>) {
        StoredWord word = 0;
        std::memcpy(&word, static_cast<const void*>(element),
                    sizeof(T) < sizeof(StoredWord) ? sizeof(T) : sizeof(StoredWord));
        return word;
    } else {
        uint32_t word = 0;
        std::memcpy(&word, static_cast<const void*>(element),
                    sizeof(T) < sizeof(word) ? sizeof(T) : sizeof(word));
        return word;
    }
}

// The root of every container: 13 virtual operations. Counts are unsigned 32-bit.
// See Sequence.h for how elements, places and positions travel.
template <typename T>
class Collection {
public:
    using Element = T;

    Collection() = default;
    Collection(const Collection&) = default;
    Collection& operator=(const Collection&) = default;
    virtual ~Collection() = default;

    virtual bool IsEmpty() const = 0;
    virtual bool IsFull() const { return false; }
    virtual uint32_t Count() const = 0;
    virtual bool CanGrow() const { return true; }
    // Asks for room for n elements.
    virtual bool SetCapacity(uint32_t) { return false; }
    // The number of elements, unless a level reports its capacity instead.
    virtual uint32_t Size() const { return Count(); }
    virtual bool Add(const T& element) = 0;
    // Removes every element, last first; true when there was anything to remove.
    virtual bool RemoveAll() = 0;

    // Element hooks. Unwrap makes the stored word for the caller's element;
    // ReleaseElement disposes of a stored word that leaves the container; RefAt and
    // ValueAt turn the address of a place (a stored word in a List, a buffer slot in
    // an array) into the element handed to callers.
    virtual StoredWord Unwrap(const T& element) const
    {
        return reinterpret_cast<StoredWord>(&element);
    }
    virtual void ReleaseElement(StoredWord) const {}
    virtual T* RefAt(void* place) const { return static_cast<T*>(place); }
    virtual const T* ValueAt(const void* place) const { return static_cast<const T*>(place); }
};
