#pragma once

#include "collections/FixedArray.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>

// A FixedArray that owns a heap buffer and grows it. Every buffer is made with each
// slot a default element (zero for words) and freed with its elements destroyed.
//
// fGrowBy: 0 never grows; kAutoGrow (-1) grows by Count / 8, at least 4 and at most
// 1,024 elements; any other value is the number of elements added per growth. A
// growth makes the capacity that step larger, or index + 1 when that is more. A size
// that does not fit in 32 bits is never asked for: the growth is refused.
//
// InsertAt, ToIndex and ValueAtIndex (and so operator[], SeekValue and
// ValueAtPosition) grow the array to reach an index at or past the capacity, so
// callers size tables by writing to them: an index far out takes memory for every
// place up to it. ToIndex grows only the capacity, so the cursor still goes to none
// past the count; ValueAtIndex then counts the places in as zero elements. With
// fGrowBy 0 these keep the FixedArray answers (none, null, false). RefAtIndex and At
// never grow: past the capacity they answer null.
template <typename T>
class Array : public FixedArray<T> {
public:
    static constexpr int32_t kAutoGrow = -1;

    // The buffer is installed only when the capacity is not 0 and holds the initial
    // count; otherwise the array starts with no buffer and no elements and grows on
    // its first insertion.
    Array(uint32_t capacity, uint32_t initialCount, int32_t growBy)
        : FixedArray<T>(nullptr, 0, 0), fGrowBy(growBy)
    {
        if (capacity == 0 || initialCount > capacity) {
            return;
        }
        T* items = NewBuffer(capacity);
        if (items != nullptr) {
            this->fItems = items;
            this->fCapacity = capacity;
            this->fCursor.SetCount(initialCount);
        }
    }
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;
    ~Array() override { delete[] this->fItems; }

    bool CanGrow() const override { return fGrowBy != 0; }

    // False for an unchanged capacity and when the new buffer cannot be had, leaving
    // the array as it was. A capacity below the count drops the elements from there on,
    // and the cursor with them when it was on one.
    bool SetCapacity(uint32_t capacity) override
    {
        if (capacity == this->fCapacity) {
            return false;
        }
        T* items = nullptr;
        if (capacity != 0) {
            items = NewBuffer(capacity);
            if (items == nullptr) {
                return false;
            }
        }
        uint32_t keep = this->Count() < capacity ? this->Count() : capacity;
        uint32_t index = this->fCursor.fIndex;
        if (index != IndexCursor::kNoIndex && index >= keep) {
            index = IndexCursor::kNoIndex;
        }
        for (uint32_t k = 0; k < keep; ++k) {
            items[k] = this->fItems[k];
        }
        delete[] this->fItems;
        this->fItems = items;
        this->fCapacity = capacity;
        this->fCursor.fIndex = index;
        this->fCursor.SetCount(keep);
        return true;
    }

    // Makes room first: for the index when it lies at or past the capacity, or for one
    // more element when the array is full. False when that room cannot be had.
    bool InsertAt(int32_t index, const T& element) override
    {
        uint32_t at = static_cast<uint32_t>(index);
        T value(element); // growing frees the buffer the element may live in
        if (at >= this->fCapacity) {
            if (!GrowFor(at)) {
                return false;
            }
        } else if (this->Count() == this->fCapacity) {
            if (!GrowFor(this->fCapacity)) {
                return false;
            }
        }
        return FixedArray<T>::InsertAt(index, value);
    }

    // When the growth cannot be had the cursor goes to none, as past the count.
    Position ToIndex(int32_t index) override
    {
        uint32_t at = static_cast<uint32_t>(index);
        if (at >= this->fCapacity) {
            GrowFor(at);
        }
        return FixedArray<T>::ToIndex(index);
    }

    // Null when the growth cannot be had.
    const T* ValueAtIndex(int32_t index) override
    {
        uint32_t at = static_cast<uint32_t>(index);
        if (at >= this->fCapacity) {
            GrowFor(at);
        }
        return FixedArray<T>::ValueAtIndex(index);
    }

protected:
    // The growth rule: room for index `at`, that is for at + 1 elements.
    bool GrowFor(uint32_t at)
    {
        // A negative index names no place: growing for it would ask for
        // gigabytes.
        if (fGrowBy == 0 || at > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) {
            return false;
        }
        uint64_t step;
        if (fGrowBy == kAutoGrow) {
            step = this->Count() / 8;
            if (step <= 4) {
                step = 4;
            } else if (step >= 1024) {
                step = 1024;
            }
        } else {
            step = static_cast<uint32_t>(fGrowBy);
        }
        uint64_t capacity = static_cast<uint64_t>(this->fCapacity) + step;
        uint64_t needed = static_cast<uint64_t>(at) + 1;
        if (capacity < needed) {
            capacity = needed;
        }
        if (capacity > std::numeric_limits<uint32_t>::max()) {
            return false;
        }
        return SetCapacity(static_cast<uint32_t>(capacity));
    }

    static T* NewBuffer(uint32_t capacity)
    {
        if (capacity > std::numeric_limits<size_t>::max() / sizeof(T)) {
            return nullptr;
        }
        return new (std::nothrow) T[capacity]();
    }

    int32_t fGrowBy;
};
