#pragma once

// Conventions of the container template (every level and instance follows them):
//
// - One class template per level, the element type as parameter: Collection<T>
//   (Collection.h), Sequence<T> (here), then the concrete levels List<T> (List.h) and
//   the array levels. An instance for an element type is the template itself, or a
//   class derived from a level that overrides the hooks it needs. Every operation is
//   virtual and the bodies here call the others virtually, so an override made by a
//   lower level or an instance takes effect everywhere. Declare overrides with
//   `override`; the signatures below are the ones to match.
// - Elements pass in by const reference (Add, AddTail, Find, Remove ...) and come back
//   as addresses. *Ref operations (RefAt, CurrentRef, RefAtPosition, At, FirstRef ...)
//   give a modifiable T*; *Value operations (ValueAt, CurrentValue, ValueAtPosition,
//   operator[], FirstValue ...) give a read-only const T*. Both are the same address
//   unless a level hands out something else for reads (the ordered level's shared
//   default element, which therefore cannot be written). Null means no element there.
// - Hooks: Unwrap(element) -> StoredWord, ReleaseElement(word), RefAt(place),
//   ValueAt(place) (Collection.h). A place is the address where one element is kept:
//   a List node's stored word, an array's buffer slot. List<T> picks its own hooks:
//   by value when kStoredByValue<T> (the word holds the element's bytes and RefAt
//   gives the word's address), otherwise owning (the word holds a heap copy made with
//   new T(element), deleted by ReleaseElement, and RefAt gives the copy's address).
//   The array levels keep T itself in each slot and never call Unwrap or ReleaseElement.
// - C++ runs a destructor with the dynamic type of its own level, so a level that
//   overrides ReleaseElement (or anything its base destructor empties through) must
//   empty the container in its own destructor first; List<T> does it for its hooks.
// - Positions (Position, Collection.h): List<T> uses node addresses, 0 = EndPosition;
//   the array levels use indexes, EndPosition = Position(-1) (all bits set).
// - Indexes are int32_t, -1 meaning none; counts are uint32_t.
// - ElementsEqual(a, b) and ElementGreater(a, b) take element addresses; the default
//   compares LeadingWord (Collection.h) unsigned: a scalar's whole value, a record's
//   first 32 bits. Every search, comparison and sort goes through them; instances
//   with signed keys, pointer-wide first fields or other keys override both.
// - ToFirst and ToLast answer nothing; ToNext, ToPrevious and ToIndex answer the new
//   current position.

#include "collections/Collection.h"
#include "collections/Sort.h"

#include <cstdint>
#include <type_traits>

// The ordered interface: the 13 operations of Collection and 61 more, with one cursor
// (the current element, or none). Every insertion makes the new element current.
template <typename T>
class Sequence : public Collection<T> {
public:
    using Collection<T>::Count;
    using Collection<T>::IsEmpty;
    using Collection<T>::RemoveAll;

    Sequence() = default;
    Sequence(const Sequence&) = default;
    Sequence& operator=(const Sequence&) = default;
    ~Sequence() override = default;

    // Moves the cursor to the index.
    virtual const T* operator[](int32_t index) { return SeekValue(index); }
    // Leaves the cursor alone.
    virtual T* At(int32_t index) { return RefAtIndex(index); }
    // Answers the element that was current, then steps.
    virtual T* operator++(int)
    {
        T* element = CurrentRef();
        ToNext();
        return element;
    }
    virtual Position operator++() { return ToNext(); }
    virtual T* operator--(int)
    {
        T* element = CurrentRef();
        ToPrevious();
        return element;
    }
    virtual Position operator--() { return ToPrevious(); }

    virtual Sequence& Assign(Sequence& other)
    {
        if (&other != this) {
            RemoveAll();
            AppendAll(other);
        }
        return *this;
    }
    // Adds other's elements through AddTail, so the cursor ends on the last one added;
    // stops at the first that is refused. other's cursor is not touched. Appending a
    // container to itself copies the elements it held when the call began.
    virtual Sequence& AppendAll(Sequence& other)
    {
        if (&other == this) {
            AppendOwnElements();
            return *this;
        }
        for (Position p = other.FirstPosition(); p != other.EndPosition(); p = other.NextPosition(p)) {
            T* element = other.RefAtPosition(p);
            if (element == nullptr || !AddTail(*element)) {
                break;
            }
        }
        return *this;
    }

    virtual bool HasCurrent() const = 0;
    virtual void ToFirst() = 0;
    virtual void ToLast() = 0;
    virtual Position ToNext() = 0;
    virtual Position ToPrevious() = 0;
    virtual Position ToIndex(int32_t index) = 0;

    virtual T* FirstRef()
    {
        ToFirst();
        return CurrentRef();
    }
    virtual const T* FirstValue()
    {
        ToFirst();
        return CurrentValue();
    }
    virtual T* LastRef()
    {
        ToLast();
        return CurrentRef();
    }
    virtual const T* LastValue()
    {
        ToLast();
        return CurrentValue();
    }
    virtual T* NextRef()
    {
        ToNext();
        return CurrentRef();
    }
    virtual const T* NextValue()
    {
        ToNext();
        return CurrentValue();
    }
    virtual T* PreviousRef()
    {
        ToPrevious();
        return CurrentRef();
    }
    virtual const T* PreviousValue()
    {
        ToPrevious();
        return CurrentValue();
    }
    // Null without a current element.
    virtual T* CurrentRef() = 0;
    virtual const T* CurrentValue() = 0;
    virtual T* SeekRef(int32_t index)
    {
        ToIndex(index);
        return CurrentRef();
    }
    virtual const T* SeekValue(int32_t index)
    {
        ToIndex(index);
        return CurrentValue();
    }
    virtual int32_t CurrentIndex() const = 0;

    virtual bool AddHead(const T& element) = 0;
    virtual bool AddTail(const T& element) = 0;
    virtual bool InsertAfterCurrent(const T& element) = 0;
    virtual bool InsertBeforeCurrent(const T& element) = 0;
    // An index at or past the end appends.
    virtual bool InsertAt(int32_t index, const T& element) = 0;

    virtual bool RemoveFirst() = 0;
    virtual bool RemoveLast() = 0;
    // The cursor goes to none.
    virtual bool RemoveCurrent() = 0;
    // The cursor ends on the element that followed the removed one.
    virtual bool RemoveCurrentMoveNext()
    {
        Position p = CurrentPosition();
        ToNext();
        RemoveAtPosition(p);
        return p != EndPosition();
    }
    // The cursor ends on the element that preceded the removed one.
    virtual bool RemoveCurrentMovePrevious()
    {
        Position p = CurrentPosition();
        ToPrevious();
        RemoveAtPosition(p);
        return p != EndPosition();
    }
    virtual bool RemoveAtIndex(int32_t index) = 0;

    virtual Position EndPosition() const = 0;
    virtual Position FirstPosition() const = 0;
    virtual Position LastPosition() const = 0;
    virtual Position CurrentPosition() const = 0;
    virtual Position NextPosition(Position p) const = 0;
    virtual Position PreviousPosition(Position p) const = 0;
    virtual T* RefAtPosition(Position p) = 0;
    virtual const T* ValueAtPosition(Position p) = 0;
    // Cursor unchanged.
    virtual T* RefAtIndex(int32_t index) = 0;
    virtual const T* ValueAtIndex(int32_t index) = 0;
    // Exchanges the two elements; positions keep their places.
    virtual void Swap(Position p, Position q) = 0;
    virtual Position SetCurrentPosition(Position p) = 0;
    // Answers the position that now follows the removed element.
    virtual Position RemoveAtPosition(Position p) = 0;

    // Same count and pairwise ElementsEqual; neither cursor moves.
    virtual bool Equals(Sequence& other)
    {
        if (Count() != other.Count()) {
            return false;
        }
        if (IsEmpty() && other.IsEmpty()) {
            return true;
        }
        Position q = other.FirstPosition();
        for (Position p = FirstPosition(); p != EndPosition(); p = NextPosition(p)) {
            if (q == other.EndPosition()
                || !ElementsEqual(RefAtPosition(p), other.RefAtPosition(q))) {
                return false;
            }
            q = other.NextPosition(q);
        }
        return true;
    }
    virtual bool Contains(const T& element) { return Find(element) != EndPosition(); }
    // The first matching position, or the end; the cursor does not move. The probe is
    // ElementsEqual's first argument.
    virtual Position Find(const T& element)
    {
        if (IsEmpty()) {
            return EndPosition();
        }
        for (Position p = FirstPosition(); p != EndPosition(); p = NextPosition(p)) {
            if (ElementsEqual(&element, RefAtPosition(p))) {
                return p;
            }
        }
        return EndPosition();
    }
    virtual int32_t IndexOf(const T& element)
    {
        if (IsEmpty()) {
            return -1;
        }
        int32_t index = 0;
        for (Position p = FirstPosition(); p != EndPosition(); p = NextPosition(p), ++index) {
            if (ElementsEqual(&element, RefAtPosition(p))) {
                return index;
            }
        }
        return -1;
    }
    // Removes the first matching element.
    virtual bool Remove(const T& element)
    {
        int32_t index = IndexOf(element);
        if (index == -1) {
            return false;
        }
        return RemoveAtIndex(index);
    }
    // Removes every matching element; true when there was one.
    virtual bool RemoveEvery(const T& element)
    {
        bool removed = Remove(element);
        if (removed) {
            while (Remove(element)) {
            }
        }
        return removed;
    }
    // In-place quicksort through positions and Swap (Sort.h).
    virtual void Sort(bool descending)
    {
        uint32_t count = Count();
        Position last = LastPosition();
        Position first = FirstPosition();
        QuickSortList(*this, first, last, count, descending);
    }
    virtual bool IsSorted(bool descending) { return IsSequenceSorted(*this, descending); }
    virtual bool ElementsEqual(const T* a, const T* b) const
    {
        return LeadingWord(a) == LeadingWord(b);
    }
    // True when a orders after b.
    virtual bool ElementGreater(const T* a, const T* b) const
    {
        return LeadingWord(a) > LeadingWord(b);
    }

private:
    // AppendAll onto itself: a snapshot of the count bounds the walk, and each element
    // is copied out first because adding may move the place it lives in.
    void AppendOwnElements()
    {
        uint32_t count = Count();
        Position p = FirstPosition();
        for (uint32_t k = 0; k < count && p != EndPosition(); ++k) {
            T* element = RefAtPosition(p);
            if (element == nullptr) {
                break;
            }
            bool added;
            if constexpr (std::is_copy_constructible_v<T>) {
                T copy(*element);
                added = AddTail(copy);
            } else {
                added = AddTail(*element);
            }
            if (!added) {
                break;
            }
            p = NextPosition(p);
        }
    }
};
