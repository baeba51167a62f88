#pragma once

// Conversations: attached to idea maps, listed by character views, recorded
// in the saved game's history, and deleted with what they own (their name
// record, the asset lists of tags 102 and 104 unless another owner shares
// them, their trigger list and their records; the lists of tags 103 and 105
// stay). A conversation deleted through one idea map or conversation list
// that another list or idea map still holds only leaves the first one.

#include <cstdint>

class GameDatabase;
class KVCharView;
class KVConversation;
class KVConversationHistory;
class KVConversationList;
class KVIdeaMap;

bool AttachNewConversationToIdeaMap(GameDatabase* database, KVConversation* conversation, KVIdeaMap* ideaMap);
bool AttachConversationToIdeaMap(GameDatabase* database, KVConversation* conversation, KVIdeaMap* ideaMap);
void DetachConversationFromIdeaMap(GameDatabase* database, bool detach, KVIdeaMap* ideaMap);
bool InsertNewConversation(GameDatabase* database, KVConversation* conversation, KVConversationList* list,
                           int32_t position);
bool InsertConversation(GameDatabase* database, KVConversation* conversation, KVConversationList* list,
                        int32_t position);
void RemoveConversationEntry(GameDatabase* database, KVConversation* conversation, KVConversationList* list);
bool AttachNewConversationList(GameDatabase* database, KVConversationList* list, KVCharView* charView);
bool AttachConversationList(GameDatabase* database, KVConversationList* list, KVCharView* charView);
void DetachConversationList(GameDatabase* database, bool detach, KVCharView* charView);

// The idea map's conversation id becomes 0, then the conversation goes
// unless another holds it.
void DeleteIdeaMapConversation(GameDatabase* database, KVConversation* conversation, KVIdeaMap* ideaMap);
// The entry leaves the list, then the conversation goes unless another holds
// it.
void DeleteListedConversation(GameDatabase* database, KVConversation* conversation, KVConversationList* list);
void DeleteConversation(GameDatabase* database, KVConversation* conversation);
// The char view's id becomes 0, every conversation goes, then the list.
void DeleteOwnedConversationList(GameDatabase* database, KVConversationList* list, KVCharView* charView);
// Every entry leaves the list, and its conversation goes unless another
// holds it; the list stays.
void RemoveAllConversations(GameDatabase* database, KVConversationList* list);
// Deletes what the conversation owns; the conversation stays.
void ReleaseConversationParts(GameDatabase* database, KVConversation* conversation);

bool RecordConversationInHistory(GameDatabase* database, KVConversation* conversation,
                                 KVConversationHistory* history);
void ForgetConversationInHistory(GameDatabase* database, KVConversation* conversation,
                                 KVConversationHistory* history);
