#pragma once

#include <cstdint>

// The count and cursor of every array: two 32-bit words. fIndex is kNoIndex
// (all bits set) when the cursor is on no element; every operation keeps it
// either kNoIndex or below fCount. Index comparisons are unsigned, so kNoIndex
// behaves as the largest index.
class IndexCursor {
public:
    static constexpr uint32_t kNoIndex = 0xFFFFFFFFu;

    explicit IndexCursor(uint32_t count = 0) : fCount(count), fIndex(kNoIndex) {}

    bool IsEmpty() const { return fCount == 0; }
    bool HasCurrent() const { return fIndex != kNoIndex; }
    uint32_t Index() const { return fIndex; }
    uint32_t Count() const { return fCount; }

    void SetCount(uint32_t count)
    {
        fCount = count;
        if (fIndex != kNoIndex && fIndex >= count) {
            fIndex = count - 1; // kNoIndex when the count is 0
        }
    }

    uint32_t Set(uint32_t index)
    {
        fIndex = (index == kNoIndex || index < fCount) ? index : kNoIndex;
        return fIndex;
    }

    uint32_t ToFirst() { return fIndex = FirstIndex(); }
    uint32_t ToLast() { return fIndex = LastOrNone(); }

    uint32_t Next()
    {
        fIndex = (fCount != 0 && fIndex < fCount - 1) ? fIndex + 1 : kNoIndex;
        return fIndex;
    }

    uint32_t Previous()
    {
        fIndex = (fIndex < fCount && fIndex != 0) ? fIndex - 1 : kNoIndex;
        return fIndex;
    }

    // The index to remove from the end; 0 when empty.
    uint32_t LastIndex() const { return fCount == 0 ? 0 : fCount - 1; }
    uint32_t LastOrNone() const { return fCount == 0 ? kNoIndex : fCount - 1; }
    uint32_t FirstIndex() const { return fCount == 0 ? kNoIndex : 0; }

    // kNoIndex from the last index on, and always on an empty array.
    uint32_t NextIndex(uint32_t index) const
    {
        if (index == kNoIndex || fCount == 0) {
            return kNoIndex;
        }
        return index < fCount - 1 ? index + 1 : kNoIndex;
    }

    uint32_t PreviousIndex(uint32_t index) const
    {
        return (index == kNoIndex || index == 0) ? kNoIndex : index - 1;
    }

    uint32_t fCount;
    uint32_t fIndex;
};
