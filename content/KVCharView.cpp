#include "content/KVCharView.h"

const RecordShape& KVCharView::Record()
{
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

const RecordShape& KVExplorable::Record()
{
    static constexpr RecordDescription<KVExplorable, 2> kRecord{{
        Value<&KVExplorable::fBounds>("fBounds", 101),
        Long<&KVExplorable::fTriggerListId>("fTriggerListId", 102),
    }};
    return kRecord;
}
