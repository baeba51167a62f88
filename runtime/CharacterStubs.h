#pragma once

// The conversation box's free operations that the character calls, as the
// box declares them; stand-ins until the box's own file provides them.

class EventQueue;
class KVCharView;
class RuntimeObject;

// When a box lives: a hide command for it when it is shown, then its
// deactivation.
void CloseConversationBox(EventQueue& queue);
// The live character (kind 6) whose view names the box's conversation list;
// null for none.
RuntimeObject* FindCharacterOfBox(RuntimeObject& box);
// Whether any conversation of the view's list is enabled.
bool HasEnabledConversation(KVCharView* view);
