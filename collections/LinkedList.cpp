/*
 * Keeps a doubly linked chain of raw words in step with its head, tail, count and cursor.
 * Insertions choose two neighbours and meet in LinkBetween, while removals choose a node and meet
 * in Unlink, so the end pointers and the count are adjusted in those two places, and otherwise
 * only when Append moves a whole chain. Index-based calls first turn the index into a node through
 * NodeAt, which costs a walk.
 */
#include "collections/LinkedList.h"

#include <new>

LinkedList::~LinkedList()
{
    // Ends only because each Unlink lowers fCount, so the count must match the number of linked
    // nodes.
    while (fCount != 0) {
        RemoveLast();
    }
}

ListNode* LinkedList::NewNode(StoredWord word)
{
    // A failed allocation gives null instead of throwing; LinkBetween turns that into false before
    // it touches any link.
    return new (std::nothrow) ListNode(word);
}

void LinkedList::DeleteNode(ListNode* node)
{
    delete node;
}

bool LinkedList::LinkBetween(ListNode* node, ListNode* prev, ListNode* next)
{
    if (node == nullptr) {
        return false;
    }
    // prev and next must already be adjacent, or null at an end; this isn't checked, and nodes
    // between them would drop out of the chain.
    node->fPrev = prev;
    node->fNext = next;
    if (prev != nullptr) {
        prev->fNext = node;
    } else {
        fHead = node;
    }
    if (next != nullptr) {
        next->fPrev = node;
    } else {
        fTail = node;
    }
    ++fCount;
    fCurrent = node;
    return true;
}

bool LinkedList::LinkNew(StoredWord word, ListNode* prev, ListNode* next)
{
    return LinkBetween(NewNode(word), prev, next);
}

bool LinkedList::AddTail(StoredWord word)
{
    return LinkNew(word, fTail, nullptr);
}

bool LinkedList::AddHead(StoredWord word)
{
    return LinkNew(word, nullptr, fHead);
}

bool LinkedList::InsertAfterCurrent(StoredWord word)
{
    if (fCurrent == nullptr) {
        return AddTail(word);
    }
    return LinkNew(word, fCurrent, fCurrent->fNext);
}

bool LinkedList::InsertBeforeCurrent(StoredWord word)
{
    if (fCurrent == nullptr) {
        return AddTail(word);
    }
    return LinkNew(word, fCurrent->fPrev, fCurrent);
}

bool LinkedList::InsertAt(uint32_t index, StoredWord word)
{
    ListNode* next = NodeAt(index);
    if (next == nullptr) {
        return AddTail(word);
    }
    return LinkNew(word, next->fPrev, next);
}

void LinkedList::Unlink(ListNode* node)
{
    // Both neighbours are joined around the node, and the cursor is taken off it, before it is
    // freed, so nothing in the list still points to it.
    if (node->fPrev != nullptr) {
        node->fPrev->fNext = node->fNext;
    } else {
        fHead = node->fNext;
    }
    if (node->fNext != nullptr) {
        node->fNext->fPrev = node->fPrev;
    } else {
        fTail = node->fPrev;
    }
    if (fCurrent == node) {
        fCurrent = nullptr;
    }
    DeleteNode(node);
    --fCount;
}

ListNode* LinkedList::Remove(ListNode* node)
{
    if (node == nullptr) {
        return nullptr;
    }
    // Read before Unlink frees the node.
    ListNode* next = node->fNext;
    Unlink(node);
    return next;
}

bool LinkedList::RemoveNode(ListNode* node)
{
    if (node == nullptr) {
        return false;
    }
    Unlink(node);
    return true;
}

bool LinkedList::RemoveFirst()
{
    return RemoveNode(fHead);
}

bool LinkedList::RemoveLast()
{
    return RemoveNode(fTail);
}

bool LinkedList::RemoveCurrent()
{
    return RemoveNode(fCurrent);
}

bool LinkedList::RemoveAt(uint32_t index)
{
    return RemoveNode(NodeAt(index));
}

bool LinkedList::RemoveAll()
{
    bool hadNodes = fCount != 0;
    while (fCount != 0) {
        RemoveLast();
    }
    return hadNodes;
}

ListNode* LinkedList::NodeAt(uint32_t index) const
{
    if (fCount == 0) {
        return nullptr;
    }
    if (index == 0) {
        return fHead;
    }
    // Unsigned: with 3 nodes, index 2 gives 1, while index 5 wraps to a huge value and doesn't
    // match.
    if (fCount - index == 1) {
        return fTail;
    }
    // With 5 nodes, index 3 is above 2, so the walk counts 4, 3 from the tail. An index past the
    // end also comes here, matches nothing and yields null after a full walk.
    if (index > (fCount >> 1)) {
        uint32_t running = fCount - 1;
        for (ListNode* node = fTail; node != nullptr; node = node->fPrev, --running) {
            if (running == index) {
                return node;
            }
        }
        return nullptr;
    }
    uint32_t running = 0;
    for (ListNode* node = fHead; node != nullptr; node = node->fNext, ++running) {
        if (running == index) {
            return node;
        }
    }
    return nullptr;
}

ListNode* LinkedList::SeekTo(uint32_t index)
{
    fCurrent = NodeAt(index);
    return fCurrent;
}

int32_t LinkedList::CurrentIndex() const
{
    if (fCurrent == nullptr) {
        return -1;
    }
    int32_t index = 0;
    // Counts predecessors: from the third node it passes two, giving 2.
    for (const ListNode* node = fCurrent->fPrev; node != nullptr; node = node->fPrev) {
        ++index;
    }
    return index;
}

ListNode* LinkedList::Advance()
{
    if (fCurrent != nullptr) {
        fCurrent = fCurrent->fNext;
    }
    return fCurrent;
}

ListNode* LinkedList::CursorPrev()
{
    if (fCurrent != nullptr) {
        fCurrent = fCurrent->fPrev;
    }
    return fCurrent;
}

void LinkedList::Swap(ListNode* a, ListNode* b)
{
    if (a == nullptr || b == nullptr || a == b) {
        return;
    }
    StoredWord wordA = a->Word();
    StoredWord wordB = b->Word();
    if (wordA == wordB) {
        return;
    }
    a->SetWord(wordB);
    b->SetWord(wordA);
}

void LinkedList::Append(LinkedList& other)
{
    // Appending a list to itself would link its tail to its own head and then clear it.
    if (&other == this || other.fCount == 0) {
        return;
    }
    if (fTail != nullptr) {
        fTail->fNext = other.fHead;
        other.fHead->fPrev = fTail;
    } else {
        fHead = other.fHead;
    }
    fTail = other.fTail;
    fCount += other.fCount;
    // The nodes now belong to this list; other must let go of them or its destructor would free
    // them too.
    other.fHead = nullptr;
    other.fTail = nullptr;
    other.fCurrent = nullptr;
    other.fCount = 0;
}
