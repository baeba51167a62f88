#include "content/KVConversation.h"

namespace {

// The stream's boolean: 255 for true, and any non-zero byte reads as true.
constexpr RecordRow<KVConversation> CountedRow()
{
    CustomField<KVConversation> functions;
    functions.fRead = [](KVConversation& object, CNeoStream* stream, uint32_t tag) {
        object.fCounted = stream->ReadBoolean(tag) ? 1 : 0;
    };
    functions.fWrite = [](KVConversation& object, CNeoStream* stream, uint32_t tag) {
        stream->WriteBoolean(object.fCounted != 0, tag);
    };
    functions.fLength = [](const CNeoFormat*) { return int32_t{1}; };
    functions.fShow = [](KVConversation& object, const FieldInfo& field, FieldVisitor& visitor) {
        visitor.Number(field, int64_t{object.fCounted});
    };
    functions.fSet = [](KVConversation& object, const FieldValue& value) {
        object.SetCounted(value.fNumber != 0 ? 1 : 0);
        return true;
    };
    return Custom<KVConversation>("fCounted", 107, functions, KVConversation::kCountedDataVersion);
}

}  // namespace

const RecordShape& KVConversation::Record()
{
    static constexpr RecordDescription<KVConversation, 7> kRecord{{
        Long<&KVConversation::fNameId>("fNameId", 101),
        Long<&KVConversation::fFirstAssetListId>("fFirstAssetListId", 102),
        Long<&KVConversation::fThirdAssetListId>("fThirdAssetListId", 104),
        Long<&KVConversation::fTriggerListId>("fTriggerListId", 106),
        Long<&KVConversation::fSecondAssetListId>("fSecondAssetListId", 103, kListsDataVersion),
        Long<&KVConversation::fFourthAssetListId>("fFourthAssetListId", 105, kListsDataVersion),
        CountedRow(),
    }};
    return kRecord;
}

uint32_t KVConversation::Resize(const CNeoFormat* before, const CNeoFormat* after)
{
    if (before == nullptr || after == nullptr) return 0;
    const uint32_t moved = DescribedPersist::Resize(before, after);
    if (before->fDataVersion < kCountedDataVersion) fCounted = 1;
    return moved;
}

const RecordShape& KVConversationList::Record()
{
    static constexpr RecordDescription<KVConversationList, 1> kRecord{
        {RefList<&KVConversationList::fItems>("fItems", 101)}};
    return kRecord;
}
