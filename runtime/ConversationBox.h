#pragma once

// The conversation box (kind 7): the framed panel over a character that lists
// the topics the player may raise, and the free operations around it.
// (1) The box's top always stands at 285 and its frame stays inside 20..620;
//     a box over an anchor of the frame's width is centred on it.
// (2) Showing and hiding reach every topic item (kind 8) with the same code
//     before the screen manager lays the box out or takes it away.

#include <cstdint>

#include "core/Rect.h"
#include "runtime/RuntimeObject.h"
#include "screens/ScreenManager.h"

class KVCharView;
class KVConversationList;

class ConversationBox : public TriggeredObject, public ConversationBoxParts {
public:
    // Binds the list with no trigger list and places the box over the anchor.
    ConversationBox(KVConversationList* list, const Rect& anchor);

    int32_t GetKind() const override { return kConversationBoxKind; }
    // Cancels the caption text, fires Object Activation, posts a topic item
    // for every enabled conversation and then a show command for itself.
    void OnActivate(ScreenEvent& event, EventQueue& queue) override;
    // The root's deactivation, then a deactivation for every topic item.
    void OnDeactivate(ScreenEvent& event, EventQueue& queue) override;
    // A click on the close button closes the box.
    void OnMouseClick(ScreenEvent& event, EventQueue& queue) override;
    // Roll Into and Roll Out Of fire only while nothing is carried.
    void OnRoll(ScreenEvent& event, EventQueue& queue) override;
    // Shows the cursor object that stands for no drawn pointer.
    void OnPointTarget(ScreenEvent& event, EventQueue& queue) override;
    // Shows (nonzero code) or hides the box, its topics and the ideas.
    void OnCommand(ScreenEvent& event, EventQueue& queue) override;

    std::optional<Point> Position() const override { return fPosition; }
    void SetPosition(const Point& position) { fPosition = position; }
    int32_t CurrentTopic() const { return fCurrentTopic; }
    KVConversationList* Conversations() const;

    // What the screen manager lays out.
    Point BoxOrigin() const override { return fPosition; }
    TextListBox* NewTopicsList() override;
    TextListBox* RaisedTopicsList() override;
    DisplayElement* DialogGraphic(int32_t number) override;
    bool HasListedTopic() override;
    int32_t CountNewTopics() override;
    void SetCurrentTopic(int32_t index) override { fCurrentTopic = index; }
    int32_t Shown() const override { return GetState(); }
    void SetShown(int32_t shown) override { SetState(shown); }
    using TriggeredObject::SetShown;

private:
    Point fPosition;
    int32_t fCurrentTopic = 0;
};

// Centres the box over the anchor by the width of dialog graphic 3, keeps it
// inside 20..620 and puts its top at 285; without graphic 3 the position
// stays.
void PlaceConversationBox(ConversationBox& box, const Rect& anchor);
// The box's left edge for a frame of width w over the anchor.
int32_t ConversationBoxLeft(const Rect& anchor, int32_t width);

// When a box lives: a hide command for it when it is shown, then its
// deactivation.
void CloseConversationBox(EventQueue& queue);
// The topics of the box not yet raised in the game state's history and not
// disabled in the enabled table.
int32_t CountNewTopics(ConversationBox& box);
// The live character (kind 6) whose view names the box's conversation list;
// null for none.
RuntimeObject* FindCharacterOfBox(RuntimeObject& box);
// Whether any conversation of the view's list is enabled.
bool HasEnabledConversation(KVCharView* view);

// The DisplayDBox callout's body: a nonzero id starts the conversation of the
// first live character with that definition id; 0 closes the live box.
void DisplayDialogBox(int32_t objectId, EventQueue& queue);
