#pragma once

// Names main-thread objects by 32-bit handles that can cross a timer's user
// value: a slot and the slot's generation. Once an object is removed its
// handle resolves to nothing, even after the slot was given to another
// object, so a late callback can never reach the newer one.
// (1) Handles are positive; 0 and negative values never resolve.
// (2) Main thread only; other threads only carry handles.

#include <cstdint>
#include <vector>

template <typename T>
class HandleTable {
public:
    // A handle for the object; 0 when every slot is taken.
    int32_t Add(T* object)
    {
        for (uint32_t slot = 0; slot < fSlots.size(); ++slot) {
            if (fSlots[slot].fObject == nullptr) return Fill(slot, object);
        }
        if (fSlots.size() >= kSlotCount) return 0;
        fSlots.push_back(Slot{});
        return Fill(static_cast<uint32_t>(fSlots.size() - 1), object);
    }

    // The object named by the handle, or null when it was removed.
    T* Resolve(int32_t handle) const
    {
        const Slot* const slot = Find(handle);
        return slot != nullptr ? slot->fObject : nullptr;
    }

    // Forgets the object the handle names; a stale handle changes nothing.
    void Remove(int32_t handle)
    {
        if (Slot* const slot = const_cast<Slot*>(Find(handle))) slot->fObject = nullptr;
    }

    // Forgets every object. The generations stay, so no handle given out
    // before resolves again.
    void RemoveAll()
    {
        for (Slot& slot : fSlots) slot.fObject = nullptr;
    }

private:
    static constexpr uint32_t kSlotBits = 16;
    static constexpr uint32_t kSlotCount = (1u << kSlotBits) - 1;
    static constexpr uint32_t kGenerationMask = 0x7FFF;

    struct Slot {
        T* fObject = nullptr;
        uint32_t fGeneration = 0;
    };

    int32_t Fill(uint32_t slot, T* object)
    {
        Slot& entry = fSlots[slot];
        entry.fGeneration = (entry.fGeneration + 1) & kGenerationMask;
        entry.fObject = object;
        return static_cast<int32_t>((entry.fGeneration << kSlotBits) | (slot + 1));
    }

    const Slot* Find(int32_t handle) const
    {
        if (handle <= 0) return nullptr;
        const uint32_t word = static_cast<uint32_t>(handle);
        const uint32_t slot = (word & kSlotCount) - 1;
        if ((word & kSlotCount) == 0 || slot >= fSlots.size()) return nullptr;
        const Slot& entry = fSlots[slot];
        if (entry.fObject == nullptr || entry.fGeneration != (word >> kSlotBits)) return nullptr;
        return &entry;
    }

    std::vector<Slot> fSlots;
};
