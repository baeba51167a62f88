#pragma once

#include "collections/Sequence.h"

#include <cstdint>

// The ordered level: a List (or an instance of it) that keeps its elements in order as
// they are added. Order is the instance's ElementGreater; fDescending picks the
// direction. Every insertion goes to Add, so the list is always in order: Sort and
// Swap do nothing and InsertAt ignores its index.
//
// By-value reads (the *Value operations) are gated by fValueAccess: while it is 0
// they answer the shared default element and leave the cursor where it is. The
// owners that build ordered lists leave it 0 and read through the *Ref operations,
// which always reach the elements. The shared default element is handed out
// read-only (const), so no caller can change what every other caller reads.
template <typename Base>
class OrderedList : public Base {
public:
    using T = typename Base::Element;

    OrderedList() = default;
    // Empties through the most derived hooks before the lower levels run.
    ~OrderedList() override
    {
        while (!this->IsEmpty()) {
            if (!this->RemoveLast()) {
                break;
            }
        }
    }

    // Ascending: at the tail when the last element does not order after it (so an
    // element equal to the last goes behind it), else in front of the first element
    // that is not below it. Descending: at the tail when the last element orders
    // after it, else in front of the first element that does not order after it.
    // Walks the cursor; the new element becomes current.
    bool Add(const T& element) override
    {
        if (this->IsEmpty()) {
            return Base::AddHead(element);
        }
        const Position last = this->LastPosition();
        const T* lastElement = this->RefAtPosition(last);
        if (fDescending == 0) {
            if (!this->ElementGreater(lastElement, &element)) {
                return Base::AddTail(element);
            }
            Base::ToFirst();
            while (this->CurrentPosition() != last && this->ElementGreater(&element, this->CurrentRef())) {
                Base::ToNext();
            }
        } else {
            if (this->ElementGreater(lastElement, &element)) {
                return Base::AddTail(element);
            }
            Base::ToFirst();
            while (this->CurrentPosition() != last && this->ElementGreater(this->CurrentRef(), &element)) {
                Base::ToNext();
            }
        }
        return Base::InsertBeforeCurrent(element);
    }

    bool AddHead(const T& element) override { return Add(element); }
    bool AddTail(const T& element) override { return Add(element); }
    bool InsertAfterCurrent(const T& element) override { return Add(element); }
    bool InsertBeforeCurrent(const T& element) override { return Add(element); }
    bool InsertAt(int32_t, const T& element) override { return Add(element); }

    const T* FirstValue() override { return fValueAccess != 0 ? Base::FirstValue() : &SharedDefault(); }
    const T* LastValue() override { return fValueAccess != 0 ? Base::LastValue() : &SharedDefault(); }
    const T* NextValue() override { return fValueAccess != 0 ? Base::NextValue() : &SharedDefault(); }
    const T* PreviousValue() override
    {
        return fValueAccess != 0 ? Base::PreviousValue() : &SharedDefault();
    }
    const T* CurrentValue() override
    {
        return fValueAccess != 0 ? Base::CurrentValue() : &SharedDefault();
    }
    const T* SeekValue(int32_t index) override
    {
        return fValueAccess != 0 ? Base::SeekValue(index) : &SharedDefault();
    }
    const T* ValueAtPosition(Position p) override
    {
        return fValueAccess != 0 ? Base::ValueAtPosition(p) : &SharedDefault();
    }
    const T* ValueAtIndex(int32_t index) override
    {
        return fValueAccess != 0 ? Base::ValueAtIndex(index) : &SharedDefault();
    }

    void Swap(Position, Position) override {}
    void Sort(bool) override {}

    // One default-built element per instance, made on first use and destroyed at exit.
    static const T& SharedDefault()
    {
        static const T element{};
        return element;
    }

    uint32_t fValueAccess = 0;
    uint32_t fDescending = 0;
};
