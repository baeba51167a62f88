// Stand-ins for the topic items' operations that the conversation box calls
// until the topic items provide them.
#include "runtime/ConversationBox.h"

TextListBox* NewTopicsList() { return nullptr; }

TextListBox* RaisedTopicsList() { return nullptr; }

bool IsTopicListed(RuntimeObject&) { return false; }
