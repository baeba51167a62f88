#include "content/KVIcons.h"

namespace {

template <class C>
constexpr RecordDescription<C, 7> kIconRecord{{
    BaseLong<C, &KVIcon::fNameId>("fNameId", KVIcon::kNameTag),
    BaseLong<C, &KVIcon::fFirstAssetListId>("fFirstAssetListId", KVIcon::kFirstAssetListTag),
    BaseLong<C, &KVIcon::fSecondAssetListId>("fSecondAssetListId", KVIcon::kSecondAssetListTag),
    BaseLong<C, &KVIcon::fFirstCursorId>("fFirstCursorId", KVIcon::kFirstCursorTag),
    BaseLong<C, &KVIcon::fThirdAssetListId>("fThirdAssetListId", KVIcon::kThirdAssetListTag),
    BaseLong<C, &KVIcon::fTriggerListId>("fTriggerListId", KVIcon::kTriggerListTag),
    BaseLong<C, &KVIcon::fSecondCursorId>("fSecondCursorId", KVIcon::kSecondCursorTag,
                                          KVIcon::kSecondCursorDataVersion),
}};

}  // namespace

template <class C>
const RecordShape& IconClass<C>::Record()
{
    return kIconRecord<C>;
}

template class IconClass<KVActionIcon>;
template class IconClass<KVEmotionIcon>;
template class IconClass<KVEvidenceIcon>;
template class IconClass<KVIdeaIcon>;
template class IconClass<KVInventory>;

const RecordShape& KVDefaultCursors::Record()
{
    static constexpr RecordDescription<KVDefaultCursors, kSlotCount> kRecord{SlotRows()};
    return kRecord;
}

void KVDefaultCursors::ForgetCursor(const CNeoPersist* cursor)
{
    if (cursor == nullptr) return;
    const auto id = static_cast<uint32_t>(cursor->fID);
    for (uint32_t& slot : fSlots) {
        if (slot == id) slot = 0;
    }
    ApplyStateEvent(kEventModified);
}
