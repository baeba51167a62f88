#pragma once

#include <cstdint>

#include "content/StoredField.h"
#include "core/String.h"
#include "objectdb/lists/RecordFields.h"

// One piece of the game's media: a file or a clip of it (with a version per
// language), a resource, a text with its colour and box, or a coloured
// rectangle. The content sits in one packed text, the descriptor, whose layout
// follows the kind.
//
// Stored record after the persistent prefix:
//   0   text  fDescriptor           (101)
//   +0  u32   fNameAndLocales       (102)  bits 0-23 KVName id, 24-31 locale marks 8-15
//   +4  u32   fTriggersAndLocales   (103)  bits 0-23 KVTriggerList id, 24-30 locale
//                                          marks 1-7, 31 the common-version mark
//   +8  u8    fFlags                (104)  bits 0-2 the kind, 3-7 presentation flags
//   +9  u8    fCategoryNumber       (105)  the KVAssetCategory's number, 0 none
// The two ids share their words with the marks: every setter of an id keeps
// bits 24-31.
class KVAssetRef : public DescribedPersist<KVAssetRef> {
public:
    static constexpr int32_t kClassId = 53;
    static const RecordShape& Record();

    // Kind of a new asset: nothing in the descriptor.
    static constexpr uint8_t kNewKind = 6;
    static constexpr uint8_t kKindMask = 0x07;
    static constexpr uint32_t kIdMask = 0x00FFFFFF;

    KVAssetRef() = default;

    const SafeString& Descriptor() const { return fDescriptor; }

    uint8_t GetKind() const { return fFlags & kKindMask; }
    // Replaces the kind (higher bits of kind are ORed into the flags) and
    // empties the descriptor, whose layout follows the kind; does not mark the
    // asset changed.
    void SetKind(uint8_t kind);
    bool IsResource() const { return GetKind() == 0; }
    bool IsFileBased() const { return GetKind() == 1 || GetKind() == 3; }

    uint32_t GetNameId() const { return fNameAndLocales & kIdMask; }
    uint32_t GetTriggerListId() const { return fTriggersAndLocales & kIdMask; }
    // Bits of id above the 24 an id has are dropped, not spilled into the
    // marks.
    void SetNameId(uint32_t id) { SetStoredField(this, fNameAndLocales, KeepMarks(fNameAndLocales, id)); }
    void SetTriggerListId(uint32_t id) { SetStoredField(this, fTriggersAndLocales, KeepMarks(fTriggersAndLocales, id)); }

    uint8_t GetCategoryNumber() const { return fCategoryNumber; }
    void SetCategoryNumber(uint8_t number) { SetStoredField(this, fCategoryNumber, number); }

    // The defaults of every field but the descriptor; does not mark changed.
    void ResetFields();

    SafeString fDescriptor;
    uint32_t fNameAndLocales = 0;
    uint32_t fTriggersAndLocales = 0;
    uint8_t fFlags = kNewKind;
    uint8_t fCategoryNumber = 0;

private:
    static uint32_t KeepMarks(uint32_t word, uint32_t id) { return (word & ~kIdMask) | (id & kIdMask); }
};
