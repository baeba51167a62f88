#pragma once

// Hands values from other threads to the main thread in the order they were
// stored. Timer callbacks store; the idle turn takes.
// (1) Store never drops a value and never waits for the main thread: it
//     links a node onto an atomic list head with compare-and-swap.
// (2) Every other operation belongs to the main thread. Each first moves what
//     was stored so far, oldest first, behind what it moved before, in one
//     atomic exchange; so a removal sees every value stored before it began
//     and none is lost or taken twice.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <vector>

template <typename T>
class HandOver {
public:
    HandOver() = default;
    HandOver(const HandOver&) = delete;
    HandOver& operator=(const HandOver&) = delete;
    ~HandOver() { FreeNodes(fHead.exchange(nullptr, std::memory_order_acquire)); }

    // Any thread.
    void Store(const T& value)
    {
        Node* const node = new Node{value, fHead.load(std::memory_order_relaxed)};
        while (!fHead.compare_exchange_weak(node->fNext, node, std::memory_order_release,
                                            std::memory_order_relaxed)) {
        }
    }

    // Main thread: every value stored so far, oldest first; the hand-over is
    // empty afterwards.
    std::vector<T> TakeAll()
    {
        Collect();
        std::vector<T> taken;
        taken.swap(fTaken);
        return taken;
    }

    // Main thread: removes every value stored so far that matches; answers
    // how many went.
    template <typename Predicate>
    size_t RemoveIf(Predicate matches)
    {
        Collect();
        const auto end = std::remove_if(fTaken.begin(), fTaken.end(), matches);
        const size_t removed = static_cast<size_t>(fTaken.end() - end);
        fTaken.erase(end, fTaken.end());
        return removed;
    }

    // Main thread: whether a value stored so far matches.
    template <typename Predicate>
    bool AnyOf(Predicate matches)
    {
        Collect();
        return std::any_of(fTaken.begin(), fTaken.end(), matches);
    }

    // Main thread: how many values wait.
    size_t Count()
    {
        Collect();
        return fTaken.size();
    }

private:
    struct Node {
        T fValue;
        Node* fNext;
    };

    void Collect()
    {
        Node* newestFirst = fHead.exchange(nullptr, std::memory_order_acquire);
        const size_t start = fTaken.size();
        while (newestFirst != nullptr) {
            Node* const next = newestFirst->fNext;
            fTaken.push_back(newestFirst->fValue);
            delete newestFirst;
            newestFirst = next;
        }
        std::reverse(fTaken.begin() + static_cast<std::ptrdiff_t>(start), fTaken.end());
    }

    static void FreeNodes(Node* node)
    {
        while (node != nullptr) {
            Node* const next = node->fNext;
            delete node;
            node = next;
        }
    }

    std::atomic<Node*> fHead{nullptr};
    std::vector<T> fTaken;
};
