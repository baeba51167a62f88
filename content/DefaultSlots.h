#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "objectdb/lists/RecordFields.h"

// The fixed set of three object ids that KVDefaultHotSpots and KVDefaultCursors
// keep. Slots are addressed by index only; nothing gives a slot a role.
//
// Stored record after the persistent prefix:
//   0  u32  fSlots[0]  (tag 101)
//   4  u32  fSlots[1]  (tag 102)
//   8  u32  fSlots[2]  (tag 103)
// All three are always stored, empty ones as 0: the array's size is its fixed
// room, not a count of filled slots.
template <class C>
class DefaultSlots : public DescribedPersist<C> {
public:
    static constexpr int32_t kSlotCount = 3;

    // 0 for an index outside 0..2.
    uint32_t SlotId(int32_t index) const { return InRange(index) ? fSlots[static_cast<size_t>(index)] : 0; }
    // An index outside 0..2 changes nothing and does not mark the object
    // changed.
    void SetSlotId(int32_t index, uint32_t id)
    {
        if (!InRange(index)) return;
        fSlots[static_cast<size_t>(index)] = id;
        this->ApplyStateEvent(CNeoPersist::kEventModified);
    }

    std::array<uint32_t, kSlotCount> fSlots{};

protected:
    static bool InRange(int32_t index) { return index >= 0 && index < kSlotCount; }

    // The row of slot I, tag 101 + I.
    template <size_t I>
    static constexpr RecordRow<C> SlotRow(const char* name)
    {
        CustomField<C> functions;
        functions.fRead = [](C& object, CNeoStream* stream, uint32_t tag) { object.fSlots[I] = stream->ReadULong(tag); };
        functions.fWrite = [](C& object, CNeoStream* stream, uint32_t tag) { stream->WriteULong(object.fSlots[I], tag); };
        functions.fLength = [](const CNeoFormat*) { return int32_t{4}; };
        functions.fShow = [](C& object, const FieldInfo& field, FieldVisitor& visitor) {
            visitor.Number(field, int64_t{object.fSlots[I]});
        };
        functions.fSet = [](C& object, const FieldValue& value) {
            object.fSlots[I] = static_cast<uint32_t>(value.fNumber);
            return true;
        };
        return Custom<C>(name, 101 + I, functions);
    }

    static constexpr std::array<RecordRow<C>, kSlotCount> SlotRows()
    {
        return {SlotRow<0>("fSlots[0]"), SlotRow<1>("fSlots[1]"), SlotRow<2>("fSlots[2]")};
    }
};
