#pragma once

#include "collections/Collection.h"

#include <cstdint>
#include <cstring>

// One node of a LinkedList. The stored word comes first, so a node's address is also
// the address of its word (the place a List hands to RefAt). The word is kept as raw
// bytes so that a by-value List may hand out the element living in it as its own type.
class ListNode {
public:
    explicit ListNode(StoredWord word) { SetWord(word); }

    StoredWord Word() const
    {
        StoredWord word;
        std::memcpy(&word, fValue, sizeof word);
        return word;
    }
    void SetWord(StoredWord word) { std::memcpy(fValue, &word, sizeof word); }
    void* Place() { return fValue; }
    const void* Place() const { return fValue; }

    alignas(StoredWord) unsigned char fValue[sizeof(StoredWord)];
    ListNode* fNext = nullptr;
    ListNode* fPrev = nullptr;
};

// A doubly linked list of stored words with a built-in cursor (fCurrent, a node of this
// list or null). It never looks inside the words; releasing them is the List's business.
// Every insertion makes the new node current. Removing the current node clears the
// cursor; removing another node leaves it.
class LinkedList {
public:
    LinkedList() = default;
    ~LinkedList();
    LinkedList(const LinkedList&) = delete;
    LinkedList& operator=(const LinkedList&) = delete;

    // Insertions answer false only when no node could be allocated; the list is then
    // unchanged.
    bool AddTail(StoredWord word);
    bool AddHead(StoredWord word);
    // Without a current node the new node goes to the tail, as InsertAt does in front
    // of a missing node.
    bool InsertAfterCurrent(StoredWord word);
    bool InsertBeforeCurrent(StoredWord word);
    // In front of the node at the index; an index at or past the end appends.
    bool InsertAt(uint32_t index, StoredWord word);
    // Links a node that belongs to no list between two neighbours of this one (null
    // prev makes it the head, null next the tail).
    bool LinkBetween(ListNode* node, ListNode* prev, ListNode* next);

    // Removals free the node; they answer false (or null) where there is no node.
    bool RemoveFirst();
    bool RemoveLast();
    bool RemoveCurrent();
    bool RemoveAt(uint32_t index);
    // Answers the node that followed the removed one.
    ListNode* Remove(ListNode* node);
    bool RemoveNode(ListNode* node);
    // From the tail; true when the list held any node.
    bool RemoveAll();

    // Null when out of range; the walk starts from the nearer end.
    ListNode* NodeAt(uint32_t index) const;
    ListNode* SeekTo(uint32_t index);
    // Nodes before the cursor; -1 without one.
    int32_t CurrentIndex() const;
    void Rewind() { fCurrent = fHead; }
    void CursorToTail() { fCurrent = fTail; }
    // Steps the cursor; stepping off an end, or from none, leaves it null.
    ListNode* Advance();
    ListNode* CursorPrev();
    ListNode* SetCurrent(ListNode* node)
    {
        fCurrent = node;
        return node;
    }

    ListNode* Current() const { return fCurrent; }
    ListNode* First() const { return fHead; }
    ListNode* Last() const { return fTail; }
    uint32_t Count() const { return fCount; }
    bool IsEmpty() const { return fCount == 0; }
    bool HasCurrent() const { return fCurrent != nullptr; }
    static ListNode* NextNode(const ListNode* node) { return node != nullptr ? node->fNext : nullptr; }
    static ListNode* PrevNode(const ListNode* node) { return node != nullptr ? node->fPrev : nullptr; }

    // Exchanges the two nodes' words; links and cursor stay.
    void Swap(ListNode* a, ListNode* b);
    // Moves every node of other behind this tail; other ends empty with no cursor,
    // this cursor stays.
    void Append(LinkedList& other);

    static ListNode* NewNode(StoredWord word);
    static void DeleteNode(ListNode* node);

private:
    bool LinkNew(StoredWord word, ListNode* prev, ListNode* next);
    void Unlink(ListNode* node);

    uint32_t fCount = 0;
    ListNode* fHead = nullptr;
    ListNode* fTail = nullptr;
    ListNode* fCurrent = nullptr;
};
