// The text object and the flash text: their activation, their show and flash
// through the screen manager, and the area of their text.
#include "runtime/TextObject.h"

#include "runtime/CaptionText.h"
#include "runtime/RuntimeContext.h"
#include "screens/EventQueue.h"
#include "screens/ScreenEvent.h"
#include "screens/ScreenManager.h"

// Shows text elements through the screen manager: activation posts a show state of 1, a command
// event passes its value on, and destruction hides a text whose state is not 0. Without a screen
// manager the showing and hiding steps do nothing.
TextObject::~TextObject()
{
    if (GetState() == 0) return;
    if (ScreenManager* const screen = CurrentRuntimeContext().fScreenManager) screen->ShowTextObject(*this, 0);
}

void TextObject::OnActivate(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObject::OnActivate(event, queue);
    if (CaptionText* const caption = CurrentRuntimeContext().fCaptionText) caption->Cancel(&queue);
    queue.PostShowState(1, this);
}

void TextObject::OnCommand(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObject::OnCommand(event, queue);
    if (ScreenManager* const screen = CurrentRuntimeContext().fScreenManager) screen->ShowTextObject(*this, event.Value());
}

std::optional<Rect> TextObject::HitArea() const { return TextObjectArea(*this); }

Rect TextObjectArea(const TextObject& object)
{
    Rect area = object.Text().Frame();
    Point offset = object.TextPosition();
    // The whole area shifts and keeps its size: a frame from (0,0) to (100,20) at position (50,60)
    // gives (51,61) to (151,81) with a shadow.
    if (object.Text().GetShadow() == 1) offset = Point(offset.x + 1, offset.y + 1);
    area.Offset(offset);
    return area;
}

void FlashText::OnActivate(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObject::OnActivate(event, queue);
    queue.PostShowState(1, this);
}

// The detach is posted even without a screen manager, and goes through the queue because this
// object is still running its own method.
void FlashText::OnCommand(ScreenEvent& event, EventQueue& queue)
{
    if (ScreenManager* const screen = CurrentRuntimeContext().fScreenManager) screen->FlashElement(*this, event.Value());
    queue.PostDetach(this);
}
