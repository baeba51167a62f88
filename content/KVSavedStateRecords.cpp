#include "content/KVSavedStateRecords.h"

ConversationVisit* KVConversationHistory::Find(const CNeoPersist* conversation) {
    if (conversation == nullptr) return nullptr;
    const Position found = fItems.Find(ConversationVisit(conversation->fID, 0));
    return found != fItems.EndPosition() ? fItems.RefAtPosition(found) : nullptr;
}
