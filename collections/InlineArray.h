#pragma once

#include "collections/FixedArray.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

// An element that a timer callback may store into a table slot while the main thread
// reads and clears the table: word-sized, copied bit for bit, and stored atomically
// without a lock.
template <typename T>
concept SharedSlotElement = std::is_trivially_copyable_v<T> && sizeof(T) <= sizeof(StoredWord)
                            && std::atomic_ref<T>::is_always_lock_free;

namespace inline_array_detail {

template <typename T>
constexpr size_t SlotAlignment()
{
    if constexpr (SharedSlotElement<T>) {
        return std::atomic_ref<T>::required_alignment;
    } else {
        return alignof(T);
    }
}

} // namespace inline_array_detail

// A FixedArray whose buffer of N elements lies inside the object. It starts with no
// elements; every slot starts as a default element (zero for words).
//
// The ten-entry tables that multimedia-timer callbacks fill are InlineArrays of
// words. The callback runs on the timer thread while the idle turn reads and clears
// the same slots on the main thread, so both sides reach the slots through the
// Atomic operations below, never through the Sequence operations: those also move the
// cursor and the count, which belong to the main thread alone. The main thread counts
// the entries in (operator[]) before any timer that writes them is started.
template <typename T, uint32_t N>
class InlineArray : public FixedArray<T> {
    static_assert(N != 0, "an InlineArray holds at least one element");

public:
    InlineArray() : FixedArray<T>(nullptr, 0, 0)
    {
        this->fItems = fBuffer;
        this->fCapacity = N;
    }
    InlineArray(const InlineArray&) = delete;
    InlineArray& operator=(const InlineArray&) = delete;
    // Removes the elements one by one from the end, each vacated slot becoming a
    // default element, before the buffer goes.
    ~InlineArray() override
    {
        while (!this->IsEmpty()) {
            if (!this->RemoveAtIndex(static_cast<int32_t>(this->fCursor.LastIndex()))) {
                break;
            }
        }
    }

    // The element in the slot at the index; a default element past the capacity.
    T LoadAtomic(uint32_t index) const
        requires SharedSlotElement<T>
    {
        if (index >= N) {
            return T{};
        }
        return std::atomic_ref<T>(const_cast<T&>(fBuffer[index])).load(std::memory_order_acquire);
    }
    // Stores into the slot at the index; nothing past the capacity.
    void StoreAtomic(uint32_t index, T value)
        requires SharedSlotElement<T>
    {
        if (index < N) {
            std::atomic_ref<T>(fBuffer[index]).store(value, std::memory_order_release);
        }
    }
    // Stores the value only when the slot still holds `expected` (the table's free
    // mark), so two writers never take the same slot; true when it stored.
    bool StoreAtomicIf(uint32_t index, T expected, T value)
        requires SharedSlotElement<T>
    {
        if (index >= N) {
            return false;
        }
        return std::atomic_ref<T>(fBuffer[index])
            .compare_exchange_strong(expected, value, std::memory_order_acq_rel,
                                     std::memory_order_acquire);
    }

private:
    alignas(inline_array_detail::SlotAlignment<T>()) T fBuffer[N]{};
};
