#pragma once

#include <cstdint>

#include "content/DefaultSlots.h"
#include "objectdb/lists/RecordFields.h"
#include "objectdb/objects/KVIcon.h"

// The five icon classes: actions, emotions, pieces of evidence, ideas and
// inventory items. They share KVIcon's stored record, which KVIcon reads and
// writes itself; they differ in nothing but their class ids. Their record
// descriptions only show those fields:
//   0   fNameId             (101)
//   4   fFirstAssetListId   (102)
//   8   fSecondAssetListId  (103)
//   12  fFirstCursorId      (104)
//   16  fThirdAssetListId   (105)
//   20  fTriggerListId      (106)
//   24  fSecondCursorId     (107, data version 4 on)
template <class C>
class IconClass : public DescribedPersist<C, KVIcon> {
public:
    static const RecordShape& Record();
};

class KVActionIcon : public IconClass<KVActionIcon> {
public:
    static constexpr int32_t kClassId = 71;
};

class KVEmotionIcon : public IconClass<KVEmotionIcon> {
public:
    static constexpr int32_t kClassId = 72;
};

class KVEvidenceIcon : public IconClass<KVEvidenceIcon> {
public:
    static constexpr int32_t kClassId = 73;
};

class KVIdeaIcon : public IconClass<KVIdeaIcon> {
public:
    static constexpr int32_t kClassId = 74;
};

class KVInventory : public IconClass<KVInventory> {
public:
    static constexpr int32_t kClassId = 75;
};

// KVIcons.cpp holds the one record description of each icon class.
extern template class IconClass<KVActionIcon>;
extern template class IconClass<KVEmotionIcon>;
extern template class IconClass<KVEvidenceIcon>;
extern template class IconClass<KVIdeaIcon>;
extern template class IconClass<KVInventory>;

// Three KVCursor ids, the twin of KVDefaultHotSpots.
class KVDefaultCursors : public DefaultSlots<KVDefaultCursors> {
public:
    static constexpr int32_t kClassId = 62;
    static const RecordShape& Record();

    // Clears every slot that holds cursor's id (no cursor: nothing), then
    // marks the object changed whether or not a slot held it.
    void ForgetCursor(const CNeoPersist* cursor);
};
