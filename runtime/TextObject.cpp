// The text object: a text element at a position, shown through the screen
// manager's text layer.

#include "runtime/TextObject.h"

#include "app/Application.h"
#include "runtime/RuntimeContext.h"
#include "screens/EventQueue.h"
#include "screens/ScreenEvent.h"
#include "screens/ScreenManager.h"

void TextObject::OnActivate(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObject::OnActivate(event, queue);
    Application* const application = TheApplication();
    if (application != nullptr && application->GetCaptionText() != nullptr) {
        application->GetCaptionText()->Cancel(nullptr);
    }
    queue.PostShowState(1, this);
}

void TextObject::OnCommand(ScreenEvent& event, EventQueue& queue)
{
    RuntimeObject::OnCommand(event, queue);
    if (ScreenManager* const screen = CurrentRuntimeContext().fScreenManager) screen->ShowTextObject(*this, event.Value());
}

Rect TextObjectArea(const TextObject& object)
{
    Rect area = object.Text().Frame();
    area.Offset(object.TextPosition());
    if (object.Text().GetShadow() == 1) area.Offset(::Point(1, 1));
    return area;
}
