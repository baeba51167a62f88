/*
 * Gives the icon classes their shared behaviour: ContentIcon reads the stored record, then
 * resolves the ids in it to names, asset lists, cursors and a trigger list, searching the database
 * on each call. One record description template serves all five classes, instantiated here for the
 * rest of the program. KVDefaultCursors resolves its slots the same way and can drop a cursor's id
 * from them.
 */
#include "content/KVIcons.h"

#include "content/GameDatabase.h"
#include "content/KVCursor.h"
#include "content/KVName.h"

namespace {

// The fields are KVIcon's, but a description is typed by the class it describes, so each icon
// class gets its own instance of this table. The last row carries a data version because older
// records lack that field.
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

ContentIcon::ContentIcon(const String& name, const String& secondText, GameDatabase* database)
{
    // The name goes first: if this creates a KVName, its id is in fNameId before the second call,
    // so both texts end up in the same KVName.
    SetName(name, database);
    SetSecondName(secondText, database);
}

void ContentIcon::Read(CNeoStream* stream, uint32_t tag)
{
    KVIcon::Read(stream, tag);
    // An older record stores no second cursor, so the icon has none. Keeping
    // the one in memory would let a revert of an icon read from an older
    // file keep a change it should discard.
    const CNeoFormat* format = stream != nullptr ? stream->GetReadFormat() : nullptr;
    // Must follow the base read, which could otherwise overwrite the 0. A version 3 record clears
    // the id, a version 4 record keeps what was read; with no stream or no format the field stays
    // as KVIcon::Read left it.
    if (format != nullptr && format->fDataVersion < kSecondCursorDataVersion) fSecondCursorId = 0;
}

SafeString ContentIcon::GetName(GameDatabase* database) const
{
    return GetNameText(NameDatabase(database), static_cast<uint32_t>(fNameId));
}

SafeString ContentIcon::GetSecondName(GameDatabase* database) const
{
    return GetSecondNameText(NameDatabase(database), static_cast<uint32_t>(fNameId));
}

void ContentIcon::SetName(const String& text, GameDatabase* database)
{
    StoreName(&SetNameText, text, database);
}

void ContentIcon::SetSecondName(const String& text, GameDatabase* database)
{
    StoreName(&SetSecondNameText, text, database);
}

void ContentIcon::StoreName(void (*set)(GameDatabase*, const String&, CNeoPersist*, uint32_t*), const String& text,
                            GameDatabase* database)
{
    // The name function gets the address of a local unsigned copy. Writing the copy back is what
    // keeps the id of a newly created KVName; if the function leaves it alone, fNameId just gets
    // its old value again.
    auto id = static_cast<uint32_t>(fNameId);
    set(NameDatabase(database), text, this, &id);
    fNameId = static_cast<int32_t>(id);
}

ObjectRef<KVAssetRefList> ContentIcon::GetFirstAssetRefList(GameDatabase* database) const
{
    return FindContent<KVAssetRefList>(fFirstAssetListId, database);
}

ObjectRef<KVAssetRefList> ContentIcon::GetSecondAssetRefList(GameDatabase* database) const
{
    return FindContent<KVAssetRefList>(fSecondAssetListId, database);
}

ObjectRef<KVAssetRefList> ContentIcon::GetThirdAssetRefList(GameDatabase* database) const
{
    return FindContent<KVAssetRefList>(fThirdAssetListId, database);
}

ObjectRef<KVAssetRef> ContentIcon::GetFirstListAsset(GameDatabase* database) const
{
    return FirstAssetOf(static_cast<uint32_t>(fFirstAssetListId), database);
}

ObjectRef<KVAssetRef> ContentIcon::GetSecondListAsset(GameDatabase* database) const
{
    return FirstAssetOf(static_cast<uint32_t>(fSecondAssetListId), database);
}

ObjectRef<KVAssetRef> ContentIcon::GetThirdListAsset(GameDatabase* database) const
{
    return FirstAssetOf(static_cast<uint32_t>(fThirdAssetListId), database);
}

ObjectRef<KVCursor> ContentIcon::FindFirstCursor(GameDatabase* database) const
{
    return FindContent<KVCursor>(fFirstCursorId, database);
}

ObjectRef<KVCursor> ContentIcon::FindSecondCursor(GameDatabase* database) const
{
    return FindContent<KVCursor>(fSecondCursorId, database);
}

ObjectRef<KVTriggerList> ContentIcon::GetTriggerList(GameDatabase* database) const
{
    return FindTriggerList(static_cast<uint32_t>(fTriggerListId), database);
}

template <class C>
const RecordShape& IconClass<C>::Record()
{
    // Defined in this file, not in the header, because kIconRecord is visible only here.
    return kIconRecord<C>;
}

// The header declares these instantiations extern, so other files link to the ones made here. A
// further icon class needs its line in both places, or its Record() is undefined at link time.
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

ObjectRef<KVCursor> KVDefaultCursors::FindCursor(int32_t index, GameDatabase* database) const
{
    // SlotId answers 0 for an index outside the set, and id 0 finds nothing.
    return FindContent<KVCursor>(static_cast<int32_t>(SlotId(index)), database);
}

void KVDefaultCursors::ForgetCursor(const CNeoPersist* cursor)
{
    if (cursor == nullptr) return;
    const auto id = static_cast<uint32_t>(cursor->fID);
    // Goes through all slots without stopping at a match, since one cursor may fill several: slots
    // 5, 9, 5 become 0, 9, 0 when cursor 5 is forgotten, and FindCursor then answers null for the
    // first and last.
    for (uint32_t& slot : fSlots) {
        if (slot == id) slot = 0;
    }
    ApplyStateEvent(kEventModified);
}
