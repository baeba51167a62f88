#pragma once

// Sorting and the sortedness test of every Sequence. Both go only through the
// sequence's virtual operations (positions, RefAtPosition, Swap, ElementsEqual,
// ElementGreater), so one body serves lists, arrays and every element type, and an
// instance changes the order by overriding the two comparisons.

#include "collections/Collection.h"

#include <cstdint>

template <typename T>
class Sequence;

namespace sort_detail {

// Whether the element at a position stays on its side of the pivot. The left scan
// compares it as the first operand, the right scan as the second.
template <typename T>
bool StaysLeft(Sequence<T>& s, Position element, Position pivot, bool descending)
{
    const T* a = s.RefAtPosition(element);
    const T* p = s.RefAtPosition(pivot);
    if (descending) {
        return s.ElementGreater(a, p) || s.ElementsEqual(a, p);
    }
    return !s.ElementGreater(a, p);
}

template <typename T>
bool StaysRight(Sequence<T>& s, Position element, Position pivot, bool descending)
{
    const T* a = s.RefAtPosition(element);
    const T* p = s.RefAtPosition(pivot);
    if (descending) {
        return s.ElementGreater(p, a) || s.ElementsEqual(p, a);
    }
    return !s.ElementGreater(p, a);
}

template <typename T>
Position StepForward(Sequence<T>& s, Position from, uint32_t steps)
{
    for (uint32_t k = 0; k < steps; ++k) {
        from = s.NextPosition(from);
    }
    return from;
}

} // namespace sort_detail

// Sorts the `count` elements from `first` to `last` in place. The pivot is always the
// range's last element. Equal elements stay on the side where the scans meet them
// (not stable). The smaller part recurses and the larger one loops, which bounds the
// depth by the logarithm of the count. Positions stay valid: Swap exchanges elements
// and never relinks.
template <typename T>
void QuickSortList(Sequence<T>& s, Position first, Position last, uint32_t count, bool descending)
{
    using namespace sort_detail;
    Position f = first;
    Position pivot = last;
    uint32_t n = count;
    while (n > 1) {
        uint32_t i = 0;
        Position left = f;
        uint32_t j = n - 1;
        Position right = pivot; // passes the pivot at its first step: it equals itself
        bool swapped = false;
        while (j > i) {
            // After a swap the element now at `left` came from the right scan and the
            // one at `right` from the left scan; in any consistent order each scan
            // passes them, so they are passed without asking again. An order that is
            // not consistent (one that finds no element greater than another, say)
            // would otherwise swap the same pair for ever.
            if (swapped) {
                ++i;
                left = s.NextPosition(left);
            }
            while (j > i && StaysLeft(s, left, pivot, descending)) {
                ++i;
                left = s.NextPosition(left);
            }
            if (j > i) {
                if (swapped) {
                    --j;
                    right = s.PreviousPosition(right);
                }
                while (j > i && StaysRight(s, right, pivot, descending)) {
                    --j;
                    right = s.PreviousPosition(right);
                }
            }
            swapped = j > i;
            if (swapped) {
                s.Swap(left, right);
            }
        }
        if (left != pivot) {
            s.Swap(left, pivot);
        }
        // The pivot now stands at `left`, index i: i elements before it, m from it on.
        uint32_t m = n - i;
        if (i == 0) {
            // The pivot ordered first and now stands first, in its final place. A pass
            // over the same range would leave it there and sort the rest, so the rest
            // is sorted straight away: the same result for a consistent order, and an
            // end for an inconsistent one, which could swap the two back for ever.
            f = s.NextPosition(left);
            n = m - 1;
        } else if (m < i) {
            if (m > 1) {
                QuickSortList(s, left, StepForward(s, left, m - 1), m, descending);
            }
            pivot = s.PreviousPosition(left);
            n = i;
        } else {
            if (i > 1) {
                QuickSortList(s, f, StepForward(s, f, i - 1), i, descending);
            }
            f = left;
            n = m;
        }
    }
}

// True when no neighbouring pair is out of the given order.
template <typename T>
bool IsSequenceSorted(Sequence<T>& s, bool descending)
{
    if (s.Count() <= 1) {
        return true;
    }
    Position p = s.FirstPosition();
    Position q = s.NextPosition(p);
    while (q != s.EndPosition()) {
        const T* a = s.RefAtPosition(p);
        const T* b = s.RefAtPosition(q);
        if (descending) {
            if (!s.ElementsEqual(a, b) && !s.ElementGreater(a, b)) {
                return false;
            }
        } else if (s.ElementGreater(a, b)) {
            return false;
        }
        p = q;
        q = s.NextPosition(q);
    }
    return true;
}
