#include "content/KVIcons.h"

namespace {

// A row of KVIcon's record as the icon class C shows it. The member pointer
// names KVIcon's member, which the row makers can't take for C; KVIcon reads
// and writes the field itself.
template <class C, int32_t KVIcon::*M>
constexpr RecordRow<C> IconRow(const char* name, uint32_t tag, uint32_t fromDataVersion = 0)
{
    RecordRow<C> row;
    row.fInfo = FieldInfo{name, tag, FieldKind::kLong, fromDataVersion, true, true};
    row.fRead = [](C& object, CNeoStream* stream, uint32_t t) { object.*M = stream->ReadLong(t); };
    row.fWrite = [](C& object, CNeoStream* stream, uint32_t t) { stream->WriteLong(object.*M, t); };
    row.fLength = [](const CNeoFormat*) { return int32_t{4}; };
    row.fShow = [](C& object, const FieldInfo& field, FieldVisitor& visitor) {
        visitor.Number(field, int64_t{object.*M});
    };
    row.fSet = [](C& object, const FieldValue& value) {
        object.*M = static_cast<int32_t>(value.fNumber);
        return true;
    };
    return row;
}

template <class C>
constexpr RecordDescription<C, 7> kIconRecord{{
    IconRow<C, &KVIcon::fNameId>("fNameId", KVIcon::kNameTag),
    IconRow<C, &KVIcon::fFirstAssetListId>("fFirstAssetListId", KVIcon::kFirstAssetListTag),
    IconRow<C, &KVIcon::fSecondAssetListId>("fSecondAssetListId", KVIcon::kSecondAssetListTag),
    IconRow<C, &KVIcon::fFirstCursorId>("fFirstCursorId", KVIcon::kFirstCursorTag),
    IconRow<C, &KVIcon::fThirdAssetListId>("fThirdAssetListId", KVIcon::kThirdAssetListTag),
    IconRow<C, &KVIcon::fTriggerListId>("fTriggerListId", KVIcon::kTriggerListTag),
    IconRow<C, &KVIcon::fSecondCursorId>("fSecondCursorId", KVIcon::kSecondCursorTag,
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
