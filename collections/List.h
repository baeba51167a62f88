#pragma once

#include "collections/LinkedList.h"
#include "collections/Sequence.h"

#include <cstring>
#include <new>

// The linked concrete level: a Sequence over one LinkedList. A position is a node's
// address (0 is the end) and stays valid until its element is removed. Elements that
// fit a stored word are kept in it by value; larger ones are owned as heap copies
// (see Sequence.h). Every removal hands the element's word to ReleaseElement before
// the node goes, so an owned copy is freed exactly once.
template <typename T>
class List : public Sequence<T> {
public:
    List() = default;
    List(const List&) = delete;
    List& operator=(const List&) = delete;
    // Empties through this level's RemoveLast, so elements go through this level's hooks.
    ~List() override
    {
        while (!fList.IsEmpty()) {
            RemoveLast();
        }
    }

    bool IsEmpty() const override { return fList.IsEmpty(); }
    uint32_t Count() const override { return fList.Count(); }
    bool Add(const T& element) override { return this->AddTail(element); }
    bool RemoveAll() override
    {
        bool hadElements = !this->IsEmpty();
        while (!this->IsEmpty()) {
            if (!this->RemoveLast()) {
                break;
            }
        }
        return hadElements;
    }

    StoredWord Unwrap(const T& element) const override
    {
        if constexpr (kStoredByValue<T>) {
            StoredWord word = 0;
            std::memcpy(&word, static_cast<const void*>(&element), sizeof(T));
            return word;
        } else {
            return reinterpret_cast<StoredWord>(new (std::nothrow) T(element));
        }
    }
    void ReleaseElement(StoredWord word) const override
    {
        if constexpr (!kStoredByValue<T>) {
            delete reinterpret_cast<T*>(word);
        }
    }
    T* RefAt(void* place) const override
    {
        if constexpr (kStoredByValue<T>) {
            return std::launder(static_cast<T*>(place));
        } else {
            return reinterpret_cast<T*>(WordIn(place));
        }
    }
    const T* ValueAt(const void* place) const override
    {
        if constexpr (kStoredByValue<T>) {
            return std::launder(static_cast<const T*>(place));
        } else {
            return reinterpret_cast<const T*>(WordIn(place));
        }
    }

    bool HasCurrent() const override { return fList.HasCurrent(); }
    void ToFirst() override { fList.Rewind(); }
    void ToLast() override { fList.CursorToTail(); }
    Position ToNext() override { return PositionOf(fList.Advance()); }
    Position ToPrevious() override { return PositionOf(fList.CursorPrev()); }
    Position ToIndex(int32_t index) override
    {
        return PositionOf(fList.SeekTo(static_cast<uint32_t>(index)));
    }

    T* CurrentRef() override { return RefAtNode(fList.Current()); }
    const T* CurrentValue() override { return ValueAtNode(fList.Current()); }
    int32_t CurrentIndex() const override { return fList.CurrentIndex(); }

    bool AddHead(const T& element) override
    {
        return StoreWith(element, [this](StoredWord word) { return fList.AddHead(word); });
    }
    bool AddTail(const T& element) override
    {
        return StoreWith(element, [this](StoredWord word) { return fList.AddTail(word); });
    }
    // Without a current element both insertions at the cursor append.
    bool InsertAfterCurrent(const T& element) override
    {
        return StoreWith(element, [this](StoredWord word) { return fList.InsertAfterCurrent(word); });
    }
    bool InsertBeforeCurrent(const T& element) override
    {
        return StoreWith(element, [this](StoredWord word) { return fList.InsertBeforeCurrent(word); });
    }
    bool InsertAt(int32_t index, const T& element) override
    {
        return StoreWith(element, [this, index](StoredWord word) {
            return fList.InsertAt(static_cast<uint32_t>(index), word);
        });
    }

    bool RemoveFirst() override { return ReleaseAndRemove(fList.First()); }
    bool RemoveLast() override { return ReleaseAndRemove(fList.Last()); }
    bool RemoveCurrent() override { return ReleaseAndRemove(fList.Current()); }
    bool RemoveAtIndex(int32_t index) override
    {
        return ReleaseAndRemove(fList.NodeAt(static_cast<uint32_t>(index)));
    }

    Position EndPosition() const override { return 0; }
    Position FirstPosition() const override { return PositionOf(fList.First()); }
    Position LastPosition() const override { return PositionOf(fList.Last()); }
    Position CurrentPosition() const override { return PositionOf(fList.Current()); }
    Position NextPosition(Position p) const override
    {
        return PositionOf(LinkedList::NextNode(NodeOf(p)));
    }
    Position PreviousPosition(Position p) const override
    {
        return PositionOf(LinkedList::PrevNode(NodeOf(p)));
    }
    T* RefAtPosition(Position p) override { return RefAtNode(NodeOf(p)); }
    const T* ValueAtPosition(Position p) override { return ValueAtNode(NodeOf(p)); }
    T* RefAtIndex(int32_t index) override
    {
        return RefAtNode(fList.NodeAt(static_cast<uint32_t>(index)));
    }
    const T* ValueAtIndex(int32_t index) override
    {
        return ValueAtNode(fList.NodeAt(static_cast<uint32_t>(index)));
    }
    void Swap(Position p, Position q) override { fList.Swap(NodeOf(p), NodeOf(q)); }
    Position SetCurrentPosition(Position p) override
    {
        return PositionOf(fList.SetCurrent(NodeOf(p)));
    }
    Position RemoveAtPosition(Position p) override
    {
        ListNode* node = NodeOf(p);
        if (node == nullptr) {
            return 0;
        }
        this->ReleaseElement(node->Word());
        return PositionOf(fList.Remove(node));
    }

protected:
    static ListNode* NodeOf(Position p) { return reinterpret_cast<ListNode*>(p); }
    static Position PositionOf(const ListNode* node) { return reinterpret_cast<Position>(node); }

    // Stores the element's word through one of the linked list's insertions. A word of
    // 0 from an owning Unwrap means its copy could not be made; a word whose node
    // cannot be made is released again. Either way nothing is added.
    template <typename Link>
    bool StoreWith(const T& element, Link link)
    {
        StoredWord word = this->Unwrap(element);
        if (!kStoredByValue<T> && word == 0) {
            return false;
        }
        if (!link(word)) {
            this->ReleaseElement(word);
            return false;
        }
        return true;
    }

    bool ReleaseAndRemove(ListNode* node)
    {
        if (node == nullptr) {
            return false;
        }
        this->ReleaseElement(node->Word());
        return fList.RemoveNode(node);
    }

    T* RefAtNode(ListNode* node) const
    {
        return node != nullptr ? this->RefAt(node->Place()) : nullptr;
    }
    const T* ValueAtNode(const ListNode* node) const
    {
        return node != nullptr ? this->ValueAt(node->Place()) : nullptr;
    }

    LinkedList fList;

private:
    static StoredWord WordIn(const void* place)
    {
        StoredWord word;
        std::memcpy(&word, place, sizeof word);
        return word;
    }
};
