/*
 * Describes how character views and explorable spots are stored, and turns the ids they hold into
 * objects. Both classes refer to other objects by plain id, so a lookup passes the id and the
 * caller's database to a shared finder and hands back the result. The text methods build on such
 * lookups: a character view goes by its character's name, an explorable by its cursor's, and the
 * rectangle edges are written by the same helper.
 */
#include "content/KVCharView.h"

#include "content/GameDatabase.h"
#include "content/IdListClasses.h"
#include "content/KVCharacter.h"
#include "content/KVConversation.h"
#include "content/KVCursor.h"
#include "content/KVIdeaMap.h"
#include "content/ObjectText.h"

const RecordShape& KVCharView::Record()
{
    // The rows stand in stored order, so moving or inserting one shifts the bytes of those after
    // it. fBounds takes 12 bytes, for example, which puts fConversationListId at 4 + 12 = 16.
    static constexpr RecordDescription<KVCharView, 6> kRecord{{
        Long<&KVCharView::fCharacterId>("fCharacterId", 101),
        Value<&KVCharView::fBounds>("fBounds", 102),
        Long<&KVCharView::fConversationListId>("fConversationListId", 103),
        Long<&KVCharView::fIdeaMapListId>("fIdeaMapListId", 104),
        Long<&KVCharView::fAssetListId>("fAssetListId", 105),
        Long<&KVCharView::fTriggerListId>("fTriggerListId", 106),
    }};
    return kRecord;
}

bool KVCharView::Equals(const KVCharView& other) const
{
    return fCharacterId == other.fCharacterId && fBounds.Equals(other.fBounds) &&
           fConversationListId == other.fConversationListId && fIdeaMapListId == other.fIdeaMapListId &&
           fAssetListId == other.fAssetListId && fTriggerListId == other.fTriggerListId;
}

SafeString& KVCharView::GetText(SafeString& out) const
{
    ObjectRef<KVCharacter> character = FindCharacter();
    if (!character.IsNull()) {
        out = character->GetName();
        return out;
    }
    // Reached for id 0 as well as for a character that can't be found; the rectangle then helps to
    // tell such views apart.
    SafeString text("No char specified (Rect ");
    AppendEdges(text, fBounds.Bounds());
    text.AppendText(")");
    out = text;
    return out;
}

ObjectRef<KVCharacter> KVCharView::FindCharacter(GameDatabase* database) const
{
    return FindContent<KVCharacter>(static_cast<int32_t>(fCharacterId), database);
}

ObjectRef<KVConversationList> KVCharView::FindConversationList(GameDatabase* database) const
{
    return FindContent<KVConversationList>(static_cast<int32_t>(fConversationListId), database);
}

ObjectRef<KVAssetRef> KVCharView::GetFirstAsset(GameDatabase* database) const
{
    return FirstAssetOf(fAssetListId, database);
}

ObjectRef<KVTriggerList> KVCharView::GetTriggerList(GameDatabase* database) const
{
    return FindTriggerList(fTriggerListId, database);
}

ObjectRef<KVIdeaMapList> FindIdeaMapListOf(const KVCharView* charView, GameDatabase* database)
{
    // Callers may pass a view pointer they haven't checked: null gives an empty reference before
    // the id is read.
    if (charView == nullptr) return {};
    return FindContent<KVIdeaMapList>(static_cast<int32_t>(charView->fIdeaMapListId), database);
}

const RecordShape& KVExplorable::Record()
{
    static constexpr RecordDescription<KVExplorable, 2> kRecord{{
        Value<&KVExplorable::fBounds>("fBounds", 101),
        Long<&KVExplorable::fTriggerListId>("fTriggerListId", 102),
    }};
    return kRecord;
}

SafeString& KVExplorable::GetText(SafeString& out) const
{
    SafeString text;
    ObjectRef<CNeoPersist> cursor = fBounds.FindCursor();
    // The cursor comes back as a general object, so the cast decides whether it has a name to
    // show. A missing cursor casts to null too, and the text then starts with " (Rect: ".
    if (const auto* named = dynamic_cast<const KVCursor*>(cursor.Get())) text = named->GetName();
    // The colon after "Rect" is this text's alone.
    text.AppendText(" (Rect: ");
    AppendEdges(text, fBounds.Bounds());
    text.AppendText(")");
    out = text;
    return out;
}

ObjectRef<KVTriggerList> KVExplorable::GetTriggerList(GameDatabase* database) const
{
    return FindTriggerList(fTriggerListId, database);
}
