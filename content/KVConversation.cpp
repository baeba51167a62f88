/*
 * Lays out the stored records of conversations and conversation lists, and resolves the list ids a
 * conversation holds. The conversation record has grown: the rows for the second and fourth asset
 * lists and for the counted flag carry the data version they start from, and Resize gives the flag
 * its value when an older file is converted. The flag has a hand-written row because its stored
 * byte differs from the 0 or 1 kept in memory.
 */
#include "content/KVConversation.h"

#include "content/GameDatabase.h"
#include "content/IdListClasses.h"

namespace {

// The stream's boolean: 255 for true, and any non-zero byte reads as true.
constexpr RecordRow<KVConversation> CountedRow()
{
    CustomField<KVConversation> functions;
    functions.fRead = [](KVConversation& object, CNeoStream* stream, uint32_t tag) {
        // Reduces the boolean to exactly 1 or 0. IsCounted depends on that, since it tests for 1
        // and not for non-zero.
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
        // Goes through SetCounted and not straight to the field, so a value set by way of the
        // record also marks the conversation changed.
        object.SetCounted(value.fNumber != 0 ? 1 : 0);
        return true;
    };
    return Custom<KVConversation>("fCounted", 107, functions, KVConversation::kCountedDataVersion);
}

}  // namespace

const RecordShape& KVConversation::Record()
{
    // The first four rows fill 16 bytes, and the rows of later versions come after them. An older
    // record is therefore the front part of a newer one, and its fields keep their offsets.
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

KVConversation::KVConversation(const String& name, const String& secondText, GameDatabase* database)
    : KVConversation()
{
    SetNames(name, secondText, database);
}

ObjectRef<KVAssetRefList> KVConversation::GetFirstAssetRefList(GameDatabase* database) const
{
    return FindContent<KVAssetRefList>(static_cast<int32_t>(fFirstAssetListId), database);
}

ObjectRef<KVAssetRefList> KVConversation::GetSecondAssetRefList(GameDatabase* database) const
{
    return FindContent<KVAssetRefList>(static_cast<int32_t>(fSecondAssetListId), database);
}

ObjectRef<KVAssetRefList> KVConversation::GetThirdAssetRefList(GameDatabase* database) const
{
    return FindContent<KVAssetRefList>(static_cast<int32_t>(fThirdAssetListId), database);
}

ObjectRef<KVAssetRefList> KVConversation::GetFourthAssetRefList(GameDatabase* database) const
{
    return FindContent<KVAssetRefList>(static_cast<int32_t>(fFourthAssetListId), database);
}

ObjectRef<KVTriggerList> KVConversation::GetTriggerList(GameDatabase* database) const
{
    return FindTriggerList(fTriggerListId, database);
}

ObjectRef<KVAssetRef> KVConversation::GetFirstListAsset(GameDatabase* database) const
{
    return FirstAssetOf(fFirstAssetListId, database);
}

ObjectRef<KVAssetRef> KVConversation::GetSecondListAsset(GameDatabase* database) const
{
    return FirstAssetOf(fSecondAssetListId, database);
}

ObjectRef<KVAssetRef> KVConversation::GetThirdListAsset(GameDatabase* database) const
{
    return FirstAssetOf(fThirdAssetListId, database);
}

ObjectRef<KVAssetRef> KVConversation::GetFourthListAsset(GameDatabase* database) const
{
    return FirstAssetOf(fFourthAssetListId, database);
}

bool KVConversation::Equals(const KVConversation& other) const
{
    // The name ids are left out on purpose of the text comparison: different ids with equal texts
    // still match. The names come last, so a difference in any id or in the flag ends the test
    // before a name is looked up.
    return fFirstAssetListId == other.fFirstAssetListId && fSecondAssetListId == other.fSecondAssetListId &&
           fThirdAssetListId == other.fThirdAssetListId && fFourthAssetListId == other.fFourthAssetListId &&
           fTriggerListId == other.fTriggerListId && fCounted == other.fCounted &&
           GetName().Equals(other.GetName());
}

uint32_t KVConversation::Resize(const CNeoFormat* before, const CNeoFormat* after)
{
    // Without both formats there are no versions to compare, so nothing is changed and 0 is
    // returned.
    if (before == nullptr || after == nullptr) return 0;
    const uint32_t moved = DescribedPersist::Resize(before, after);
    // A file of data version 3 has no counted byte, so the flag is set to 1 here and not left at
    // what the object held before. From version 4 on the stored byte stands.
    if (before->fDataVersion < kCountedDataVersion) fCounted = 1;
    return moved;
}

const RecordShape& KVConversationList::Record()
{
    static constexpr RecordDescription<KVConversationList, 1> kRecord{
        {RefList<&KVConversationList::fItems>("fItems", 101)}};
    return kRecord;
}
