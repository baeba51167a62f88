#pragma once

#include "collections/IndexCursor.h"
#include "collections/Sequence.h"

#include <cstdint>

// An array over a buffer that its owner supplies and keeps: the array never frees it.
// Elements sit side by side in the buffer and are numbered by index; positions are
// indexes and the end position is Position(-1).
//
// Access rules that keep every index inside the buffer:
// - RefAtIndex and ValueAtIndex answer null at or past the capacity; CurrentRef and
//   CurrentValue answer null without a current element.
// - ValueAtIndex (and so operator[] and SeekValue) past the count, but inside the
//   capacity, raises the count to reach the index: owners that keep a fixed number
//   of entries count them in this way. The slot reached keeps what it holds (in the
//   buffers that arrays make, a default element unless a caller stored into it
//   through RefAtIndex); the slots between the old count and it become default
//   elements (zero), as do those that InsertAt passes over. An owner whose buffer
//   already holds elements gives their count at construction.
// - RemoveAtIndex and Swap act only on indexes below the count.
template <typename T>
class FixedArray : public Sequence<T> {
public:
    // Installs the buffer only when it is not null, the capacity is not 0 and the
    // count does not exceed it; otherwise the array has no buffer, no capacity and
    // no elements.
    FixedArray(T* items, uint32_t count, uint32_t capacity)
    {
        if (items != nullptr && capacity != 0 && count <= capacity) {
            fItems = items;
            fCapacity = capacity;
            fCursor.SetCount(count);
        }
    }
    FixedArray(const FixedArray&) = delete;
    FixedArray& operator=(const FixedArray&) = delete;
    ~FixedArray() override = default;

    bool IsEmpty() const override { return fCursor.IsEmpty(); }
    bool IsFull() const override { return this->CanGrow() ? false : Count() == fCapacity; }
    uint32_t Count() const override { return fCursor.fCount; }
    bool CanGrow() const override { return false; }
    bool SetCapacity(uint32_t) override { return false; }
    // For arrays the capacity, not the count.
    uint32_t Size() const override { return fCapacity; }
    bool Add(const T& element) override { return this->AddTail(element); }
    bool RemoveAll() override
    {
        bool hadElements = !IsEmpty();
        while (!IsEmpty()) {
            if (!this->RemoveAtIndex(static_cast<int32_t>(fCursor.LastIndex()))) {
                break;
            }
        }
        return hadElements;
    }

    bool HasCurrent() const override { return fCursor.HasCurrent(); }
    void ToFirst() override { fCursor.ToFirst(); }
    void ToLast() override { fCursor.ToLast(); }
    Position ToNext() override { return PositionOfIndex(fCursor.Next()); }
    Position ToPrevious() override { return PositionOfIndex(fCursor.Previous()); }
    Position ToIndex(int32_t index) override
    {
        return PositionOfIndex(fCursor.Set(static_cast<uint32_t>(index)));
    }

    T* CurrentRef() override
    {
        if (!fCursor.HasCurrent()) {
            return nullptr;
        }
        return this->RefAt(&fItems[fCursor.fIndex]);
    }
    const T* CurrentValue() override
    {
        if (!fCursor.HasCurrent()) {
            return nullptr;
        }
        return this->ValueAt(&fItems[fCursor.fIndex]);
    }
    // Reads (and so extends the count) before it moves the cursor.
    const T* SeekValue(int32_t index) override
    {
        const T* element = this->ValueAtIndex(index);
        this->ToIndex(index);
        return element;
    }
    int32_t CurrentIndex() const override { return static_cast<int32_t>(fCursor.fIndex); }

    bool AddHead(const T& element) override { return this->InsertAt(0, element); }
    bool AddTail(const T& element) override
    {
        return this->InsertAt(static_cast<int32_t>(Count()), element);
    }
    bool InsertAfterCurrent(const T& element) override
    {
        if (!fCursor.HasCurrent()) {
            return false;
        }
        return this->InsertAt(static_cast<int32_t>(fCursor.fIndex + 1), element);
    }
    bool InsertBeforeCurrent(const T& element) override
    {
        if (!fCursor.HasCurrent()) {
            return false;
        }
        return this->InsertAt(static_cast<int32_t>(fCursor.fIndex), element);
    }
    // Below the count the elements from the index on move up one place; a full array
    // refuses rather than lose its last element. At or past the count the count rises
    // to reach the index and the slots between become default elements.
    bool InsertAt(int32_t index, const T& element) override
    {
        uint32_t at = static_cast<uint32_t>(index);
        if (at >= fCapacity) {
            return false;
        }
        uint32_t count = Count();
        if (at < count && count >= fCapacity) {
            return false;
        }
        T value(element); // the element may live in this buffer
        if (at < count) {
            for (uint32_t k = count; k > at; --k) {
                fItems[k] = fItems[k - 1];
            }
            fCursor.SetCount(count + 1);
        } else {
            ClearSlots(count, at);
            fCursor.SetCount(at + 1);
        }
        fItems[at] = value;
        this->ToIndex(index);
        return true;
    }

    bool RemoveFirst() override { return this->RemoveAtIndex(0); }
    bool RemoveLast() override
    {
        return this->RemoveAtIndex(static_cast<int32_t>(fCursor.LastIndex()));
    }
    bool RemoveCurrent() override
    {
        return this->RemoveAtIndex(static_cast<int32_t>(fCursor.fIndex));
    }
    // False, changing nothing, for an index at or past the count (-1 among them).
    // The vacated last slot becomes a default element; ReleaseElement is not called.
    bool RemoveAtIndex(int32_t index) override
    {
        uint32_t at = static_cast<uint32_t>(index);
        uint32_t count = Count();
        if (at >= count) {
            return false;
        }
        for (uint32_t k = at; k + 1 < count; ++k) {
            fItems[k] = fItems[k + 1];
        }
        fItems[count - 1] = T{};
        if (fCursor.fIndex == at) {
            fCursor.fIndex = IndexCursor::kNoIndex;
        } else if (fCursor.fIndex != IndexCursor::kNoIndex && fCursor.fIndex > at) {
            --fCursor.fIndex;
        }
        fCursor.SetCount(count - 1);
        return true;
    }

    Position EndPosition() const override { return kEnd; }
    Position FirstPosition() const override { return PositionOfIndex(fCursor.FirstIndex()); }
    Position LastPosition() const override { return PositionOfIndex(fCursor.LastOrNone()); }
    Position CurrentPosition() const override { return PositionOfIndex(fCursor.fIndex); }
    Position NextPosition(Position p) const override
    {
        return PositionOfIndex(fCursor.NextIndex(IndexOfPosition(p)));
    }
    Position PreviousPosition(Position p) const override
    {
        return PositionOfIndex(fCursor.PreviousIndex(IndexOfPosition(p)));
    }
    T* RefAtPosition(Position p) override
    {
        return this->RefAtIndex(static_cast<int32_t>(IndexOfPosition(p)));
    }
    const T* ValueAtPosition(Position p) override
    {
        return this->ValueAtIndex(static_cast<int32_t>(IndexOfPosition(p)));
    }
    // Past the count (but inside the capacity) the slot is reached without counting it.
    T* RefAtIndex(int32_t index) override
    {
        uint32_t at = static_cast<uint32_t>(index);
        if (at >= fCapacity) {
            return nullptr;
        }
        return this->RefAt(&fItems[at]);
    }
    const T* ValueAtIndex(int32_t index) override
    {
        uint32_t at = static_cast<uint32_t>(index);
        if (at >= fCapacity) {
            return nullptr;
        }
        uint32_t count = Count();
        if (at >= count) {
            ClearSlots(count, at);
            fCursor.SetCount(at + 1);
        }
        return this->ValueAt(&fItems[at]);
    }
    void Swap(Position p, Position q) override
    {
        uint32_t a = IndexOfPosition(p);
        uint32_t b = IndexOfPosition(q);
        if (a == b || a >= Count() || b >= Count()) {
            return;
        }
        T held(fItems[a]);
        fItems[a] = fItems[b];
        fItems[b] = held;
    }
    Position SetCurrentPosition(Position p) override
    {
        return this->ToIndex(static_cast<int32_t>(IndexOfPosition(p)));
    }
    // Answers p, which now names the follower, or the end when nothing follows.
    Position RemoveAtPosition(Position p) override
    {
        uint32_t at = IndexOfPosition(p);
        if (!this->RemoveAtIndex(static_cast<int32_t>(at))) {
            return kEnd;
        }
        if (IsEmpty() || at > fCursor.LastIndex()) {
            return kEnd;
        }
        return p;
    }

protected:
    static constexpr Position kEnd = static_cast<Position>(-1);

    static Position PositionOfIndex(uint32_t index)
    {
        return index == IndexCursor::kNoIndex ? kEnd : static_cast<Position>(index);
    }
    // Positions that no index can name count as the end.
    static uint32_t IndexOfPosition(Position p)
    {
        return p >= IndexCursor::kNoIndex ? IndexCursor::kNoIndex : static_cast<uint32_t>(p);
    }

    // Makes the slots from `from` up to (not including) `to` default elements.
    void ClearSlots(uint32_t from, uint32_t to)
    {
        for (uint32_t k = from; k < to; ++k) {
            fItems[k] = T{};
        }
    }

    IndexCursor fCursor;
    T* fItems = nullptr;
    uint32_t fCapacity = 0;
};
